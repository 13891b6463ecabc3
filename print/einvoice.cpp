// The e-invoice request of bills from their work rows.
#include "print/einvoice.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <set>

#include "masters/party.h"
#include "runtime/value/strings.h"

namespace kx {

// Builds the e-invoice request. addEInvoiceSeller and addEInvoiceBill check the firm's and each
// bill's data and append work rows to a JsonTable, then eInvoiceJson passes those rows to the
// template writer, which builds one JSON document per bill. The other functions clean text and
// document numbers the way the portal takes them and decide the supply type. Faults are collected
// in an errors vector rather than stopping at the first one, so a run reports them all; a bill
// with faults adds no rows, while the seller's row is always added.
std::string portalNumber(std::string_view printed) {
    std::string out;
    for (char c : printed)
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '/' || c == '-') out += c;
    return out;
}

// Length and first character are checked on the raw text, then cleaning must change nothing. For
// example, "A/12-3" passes, "A 12" fails because the blank is dropped, "/12" fails on its first
// character, and a 17-character number fails on length.
bool portalNumberOk(std::string_view n) {
    if (n.empty() || n.size() > 16 || !std::isalnum(static_cast<unsigned char>(n[0]))) return false;
    return portalNumber(n) == n;
}

// For example, "012" passes portalNumberOk but fails here.
bool eInvoiceNumberOk(std::string_view n) { return portalNumberOk(n) && n[0] != '0'; }

std::string refusedNumberText(const std::string& number) {
    return "Invoice number not accepted by the portal: " + number;
}

// An EXPTYPE of "0" or "1" wins. Otherwise the kept entry counts only for SUPLTYPE "2": ("", "1",
// "2") gives "1", ("", "1", "4") gives "", and (" 0", "1", "2") gives "0" after trimming.
std::string statedExportType(std::string_view expType, std::string_view kept, std::string_view supplyType) {
    const std::string stored = xb::alltrim(expType), entry = xb::alltrim(kept);
    if (stored == "0" || stored == "1") return stored;
    return xb::alltrim(supplyType) == "2" && (entry == "0" || entry == "1") ? entry : std::string();
}

std::string eInvoiceSupplyType(const EInvoiceSupply& s) {
    const std::string stated = xb::alltrim(s.exportType);
    // paid is true when "0" is stated, or when "1" is not stated and the bill carries IGST. For
    // example, exportType "" with IGST makes an export "EXPWP".
    const bool paid = stated == "0" || (stated != "1" && s.igst);
    if (xb::rtrim(s.supplyType) == "2") return paid ? "EXPWP" : "EXPWOP";
    // Exports are typed before this GSTIN test, so an export to a party without a 15-character
    // GSTIN still gets a type. Any other bill to such a party gets "", which addEInvoiceBill
    // reports as an unregistered party.
    if (xb::rtrim(s.gstin).size() != 15) return "";
    const std::string party = xb::rtrim(s.partyType);
    // A special-zone party type is tested before SUPLTYPE "4", so a deemed export to such a party
    // becomes SEZWP or SEZWOP.
    if (party == "7" || party == "C") return paid ? "SEZWP" : "SEZWOP";
    if (xb::rtrim(s.supplyType) == "4") return "DEXP";
    return "B2B";
}

std::string unregisteredPartyText(const std::string& partyName) {
    return "E-invoice not applicable to unregistered party " + xb::rtrim(partyName);
}

// Ten fixed fields, then COL1..COL85 and JCOL1..JCOL36, 131 in all; each work row is sized to this
// list.
std::vector<std::string> eInvoiceFields() {
    std::vector<std::string> f = {"MREPORT", "SREPORT", "SUBPART", "SUMMHEAD", "RDATE",
                                  "BBN",     "ENT",     "BED",     "BBH",      "BGSTIN"};
    for (int i = 1; i <= 85; ++i) f.push_back("COL" + std::to_string(i));
    for (int i = 1; i <= 36; ++i) f.push_back("JCOL" + std::to_string(i));
    return f;
}

namespace {

using Cell = std::pair<const char*, std::string>;

// A state's GST code: two digits, not "00".
bool twoDigitState(const std::string& code) {
    // For example, "07" passes, while "7", "0A" and "00" fail.
    return code.size() == 2 && std::isdigit(static_cast<unsigned char>(code[0])) &&
           std::isdigit(static_cast<unsigned char>(code[1])) && code != "00";
}

// Puts the cells into a work row of rows by their fields' names.
template <size_t N>
void setCells(const JsonTable& rows, std::vector<std::string>& row, const Cell (&cells)[N]) {
    // A name the table lacks gives a negative index and is skipped. The row must have at least as
    // many cells as rows has fields.
    for (const auto& [field, value] : cells)
        if (const int f = rows.field(field); f >= 0) row[static_cast<size_t>(f)] = value;
}

}  // namespace

std::string eInvoiceText(std::string_view text) {
    // Inner blanks stay: "A.B. & Co." becomes "AB  Co".
    static constexpr std::string_view kDropped = "&,.+*%!'()\\/-:\"";
    std::string out;
    for (char c : text)
        if (kDropped.find(c) == std::string_view::npos) out += c;
    return xb::alltrim(out);
}

void addEInvoiceSeller(JsonTable& rows, const EInvoiceSeller& seller, std::vector<std::string>& errors) {
    const std::string gstin = xb::alltrim(seller.gstin), code = xb::alltrim(seller.stateCode);
    const std::string name = eInvoiceText(seller.name);
    std::string pin = seller.pin;
    for (char& c : pin)
        if (c == ',') c = ' ';
    // Commas become blanks before trimming, so a PIN made only of commas counts as missing.
    pin = xb::alltrim(pin);
    if (gstin.empty()) errors.push_back("GSTIN  must be defined of seller in firms-mgmt");
    // The GSTIN is checked against the state code only when both are present and the code is
    // valid, so a bad code does not also raise a GSTIN fault.
    if (code.empty())
        errors.push_back("Statecode must be defined of seller in firms-mgmt");
    else if (!twoDigitState(code))
        errors.push_back("Invalid statecode of " + name + " ");
    else if (!gstin.empty() && !partyGstinOk(gstin, code))
        errors.push_back("Invalid gstin of " + name);
    if (eInvoiceText(seller.address).empty()) errors.push_back("address  must be defined of seller in firms-mgmt");
    if (pin.empty()) errors.push_back("PIN  must be defined of seller in firms-mgmt");
    const std::vector<std::string> fields = eInvoiceFields();
    std::vector<std::string> row(fields.size());
    // The cleaned firm name fills both the legal and the trade name. COL8 stays empty, and
    // customerCode is not written to the row.
    const Cell cells[] = {
        {"MREPORT", "IRN1 "},
        {"SREPORT", "MAIN "},
        {"SUBPART", "HDR01"},
        {"COL2", gstin},
        {"COL4", name},
        {"COL6", name},
        {"COL7", eInvoiceText(seller.address)},
        {"COL9", eInvoiceText(seller.city)},
        {"COL10", pin},
        {"COL11", code},
        {"COL12", eInvoiceText(seller.phone)},
        {"COL13", xb::alltrim(seller.email)},
    };
    setCells(rows, row, cells);
    rows.add(std::move(row));
}

namespace {

std::string jsonAmount(double v, int dec = 2) {
    char buf[32];
    // The amount is right-aligned in 13 characters with dec decimals, and magnitudes below 1e-7
    // print as zero, so "-0.00" never appears. For example, 1234.5 gives "      1234.50".
    std::snprintf(buf, sizeof buf, "%13.*f", dec, std::fabs(v) < 0.0000001 ? 0.0 : v);
    return buf;
}

}  // namespace

bool addEInvoiceBill(JsonTable& rows, const EInvoiceBill& bill, int hsnSize, std::vector<std::string>& errors) {
    // errors may already hold faults from the seller or earlier bills, so this bill's faults are
    // found by comparing against this count.
    const size_t before = errors.size();
    const std::string name = eInvoiceText(bill.partyName), city = eInvoiceText(bill.city);
    const std::string number = portalNumber(bill.number);
    // A stored IRN longer than 5 characters is refused before any other check, with only this
    // message.
    if (xb::alltrim(bill.irn).size() > 5) {
        errors.push_back("IRN already entered " + xb::alltrim(bill.number) + " " + bill.date +
                         "to remove press * in Outward");
        return false;
    }
    const std::string supTyp = eInvoiceSupplyType(bill.supply);
    // An empty type stops the checks at once, so the bill gets only the unregistered-party
    // message.
    if (supTyp.empty()) {
        errors.push_back(unregisteredPartyText(bill.partyName));
        return false;
    }
    if (!eInvoiceNumberOk(number)) errors.push_back(refusedNumberText(xb::alltrim(bill.number)));
    // The request's names are strings of 3 characters at least: a name made only of the
    // characters the request drops has none left.
    if (name.empty())
        errors.push_back("Name of the buyer is empty after removing special characters: " + xb::alltrim(bill.number));
    else if (name.size() < 3)
        errors.push_back("Name of the buyer is shorter than 3 characters after removing special characters: " +
                         xb::alltrim(bill.number));
    if (city.size() < 3)
        errors.push_back("City of " + (name.empty() ? xb::alltrim(bill.number) : name) +
                         " must have 3 characters at least");
    const bool exportBill = supTyp.rfind("EXP", 0) == 0;
    const std::string gstin = exportBill ? "URP" : xb::alltrim(bill.supply.gstin);
    // Exports carry "URP" and state "96" and drop the PIN, so the party's GSTIN and PIN are not
    // checked for them.
    const std::string state = exportBill ? "96" : xb::alltrim(bill.stateCode);
    std::string pin = xb::alltrim(bill.pin);
    if (!exportBill && (pin.size() != 6 || pin < "100000" || pin > "999999" ||
                        pin.find_first_not_of("0123456789") != std::string::npos))
        errors.push_back("Invalid pin of " + name + " " + city);
    if (exportBill) pin.clear();
    std::string address1 = eInvoiceText(bill.address1);
    // The first address line falls back to the city, so the error arises only when both are empty.
    if (address1.empty()) address1 = city;
    if (address1.empty()) errors.push_back("Adress line1 must be defined for " + name + " " + city);
    if (!twoDigitState(state))
        errors.push_back("Invalid statecode of " + name + " ");
    else if (!exportBill && !partyGstinOk(gstin, state))
        errors.push_back("Invalid gstin of " + name);
    // With hsnSize 6, "84713010" is cut to "847130"; with 0, to "8471". Digits are checked only in
    // the kept part. hsns keeps one entry per line, in line order, for the rows below.
    const size_t cut = hsnSize > 0 ? static_cast<size_t>(hsnSize) : 4;
    std::vector<std::string> hsns;
    for (const EInvoiceLine& l : bill.lines) {
        std::string hsn = xb::alltrim(l.hsn).substr(0, std::min(cut, xb::alltrim(l.hsn).size()));
        if (hsn.empty() || hsn.find_first_not_of("0123456789") != std::string::npos)
            errors.push_back("Invalid HSN of " + eInvoiceText(l.name));
        hsns.push_back(hsn);
    }
    // Any fault of this bill, including a refused number, blocks all of its rows.
    if (errors.size() != before) return false;

    const bool credit = xb::alltrim(bill.docType) == "1";
    const std::string typ = credit ? "CRN" : xb::alltrim(bill.docType) == "4" ? "DBN" : "INV";
    // A credit note carries its amounts as positive figures.
    const auto a = [&](double v, int dec = 2) { return jsonAmount(credit ? std::fabs(v) : v, dec); };
    // Bill totals sum every line and repeat on each line's row; quantity cess is added into the
    // cess total.
    double taxable = 0, sgst = 0, cgst = 0, igst = 0, cess = 0;
    for (const EInvoiceLine& l : bill.lines) {
        taxable += l.taxable;
        sgst += l.sgst;
        cgst += l.cgst;
        igst += l.igst;
        cess += l.cess + l.qtyCess;
    }
    const std::vector<std::string> fields = eInvoiceFields();
    for (size_t i = 0; i < bill.lines.size(); ++i) {
        const EInvoiceLine& l = bill.lines[i];
        double gross = l.gross, discount = l.discount, charges = l.charges;
        // A taxable amount larger in size than the gross replaces it and clears discount and
        // charges: gross 100 with taxable 118 gives 118, 0 and 0.
        if (std::fabs(l.taxable) > std::fabs(gross)) {
            gross = l.taxable;
            discount = charges = 0;
        }
        const double qty = l.qty == 0 ? 0 : l.qty;
        // For example, a taxable 250 over quantity 4 gives a price of 62.500, and a zero quantity
        // gives 0.
        const double price = qty == 0 ? 0 : l.taxable / qty;
        const std::string kind = xb::alltrim(l.kind);
        std::vector<std::string> row(fields.size());
        const Cell cells[] = {
            {"MREPORT", "IRN1 "},
            {"SREPORT", "MAIN "},
            {"SUBPART", "DTL01"},
            {"BBN", bill.key},
            {"ENT", std::to_string(i + 1)},
            {"SUMMHEAD", xb::padr(bill.key, 10) + std::to_string(i + 1)},
            {"BGSTIN", gstin},
            {"COL1", supTyp},
            {"JCOL1", supTyp},
            {"COL2", "No"},
            {"JCOL2", "N"},
            {"COL4", "No"},
            {"JCOL4", "N"},
            {"COL5", credit         ? "Credit Note"
                     : typ == "DBN" ? "Debit Note"
                                    : "Tax Invoice"},
            {"JCOL5", typ},
            {"COL6", number},
            {"COL7", bill.date},
            {"COL8", gstin},
            {"COL9", name},
            {"COL10", name},
            {"COL12", address1},
            {"COL13", eInvoiceText(bill.address2)},
            {"COL14", city},
            {"COL15", pin},
            {"COL16", state},
            {"JCOL16", state},
            {"COL17", eInvoiceText(bill.phone)},
            {"COL18", xb::alltrim(bill.email)},
            {"COL33", std::to_string(i + 1)},
            {"COL34", eInvoiceText(l.name)},
            {"COL35", kind == "3" ? "Yes" : "No"},
            {"JCOL35", kind == "3" || kind == "2" ? "Y" : "N"},
            {"COL36", hsns[i]},
            {"JCOL36", hsns[i]},
            {"COL38", a(qty, 3)},
            {"COL40", xb::alltrim(l.unit).substr(0, 3)},
            {"COL41", a(price, 3)},
            {"COL42", a(gross)},
            {"COL43", a(discount)},
            {"COL44", a(charges)},
            {"COL45", a(l.taxable)},
            {"COL46", jsonAmount(l.gstRate, 3)},
            {"COL47", a(l.sgst)},
            {"COL48", a(l.cgst)},
            {"COL49", a(l.igst)},
            {"COL50", jsonAmount(l.cessRate, 3)},
            {"COL51", a(l.cess)},
            {"COL52", a(l.qtyCess)},
            {"COL57", a(l.taxable + l.sgst + l.cgst + l.igst + l.cess + l.qtyCess)},
            {"COL61", a(taxable)},
            {"COL62", a(sgst)},
            {"COL63", a(cgst)},
            {"COL64", a(igst)},
            {"COL65", a(cess)},
            {"COL66", jsonAmount(0)},
            {"COL67", jsonAmount(0)},
            {"COL68", jsonAmount(0)},
            {"COL69", jsonAmount(credit && bill.total < 0 ? -bill.roundOff : bill.roundOff)},
            {"COL70", a(bill.total)},
        };
        setCells(rows, row, cells);
        // Transport cells COL78..COL85 are filled only for bills with e-way details; otherwise
        // they stay empty.
        if (bill.hasTransport) {
            const EInvoiceTransport& t = bill.transport;
            const Cell carried[] = {
                {"COL78", xb::alltrim(t.id)},        {"COL79", eInvoiceText(t.name)},
                {"COL80", xb::alltrim(t.mode)},      {"COL81", std::to_string(t.distance)},
                {"COL82", xb::alltrim(t.docNo)},     {"COL83", xb::alltrim(t.docDate)},
                {"COL84", xb::alltrim(t.vehicleNo)}, {"COL85", xb::alltrim(t.vehicleType)},
            };
            setCells(rows, row, carried);
        }
        rows.add(std::move(row));
    }
    return true;
}

JsonWriter::Json eInvoiceJson(const JsonTable& rows, std::vector<JsonTemplateRow> templateRows) {
    const std::string prefix = "IRN1 MAIN ";
    std::string keyExpr;
    // The key expression comes from the first "IRN1 MAIN " START row that has seek keys; without
    // such a row, JsonTemplateError is thrown before anything is built.
    for (const JsonTemplateRow& r : templateRows)
        if (r.report + r.section == prefix && r.group == "START" && !r.seekKeys.empty()) {
            keyExpr = r.seekKeys;
            break;
        }
    if (keyExpr.empty()) throw JsonTemplateError("the JSON template has no rows of IRN1 (group START)");
    JsonWriter w(std::move(templateRows));
    w.addTable(rows);
    w.setNullWhenBlank(true);
    const int mreport = rows.field("MREPORT"), sreport = rows.field("SREPORT"), subpart = rows.field("SUBPART"),
              bbn = rows.field("BBN");
    JsonWriter::Json out = JsonWriter::Json::array();
    std::set<std::string> done;
    for (size_t r = 0; r < rows.size(); ++r) {
        // Only DTL01 rows under IRN1 and MAIN lead to documents, so the seller's HDR01 row is
        // passed over here.
        if (xb::padr(rows.at(r, mreport), 5) + xb::padr(rows.at(r, sreport), 5) != prefix ||
            xb::rtrim(rows.at(r, subpart)).substr(0, 5) != "DTL01")
            continue;
        const std::string key = prefix + "DTL01" + xb::rtrim(rows.at(r, bbn));
        // Each bill key is built once, at its first line, so a bill of three lines yields one
        // document.
        if (!done.insert(key).second) continue;
        // Every document the writer builds for the key is appended to the array in turn.
        for (auto& doc : w.build("START", key, prefix, false, keyExpr, rows.name())) out.push_back(std::move(doc));
    }
    return out;
}

}  // namespace kx
