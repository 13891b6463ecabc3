// The e-invoice request of bills from their work rows.
#include "print/einvoice.h"

#include <cctype>
#include <set>

#include "masters/party.h"
#include "runtime/value/strings.h"

namespace kx {

std::string portalNumber(std::string_view printed) {
    std::string out;
    for (char c : printed)
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '/' || c == '-') out += c;
    return out;
}

bool portalNumberOk(std::string_view n) {
    if (n.empty() || n.size() > 16 || !std::isalnum(static_cast<unsigned char>(n[0]))) return false;
    return portalNumber(n) == n;
}

bool eInvoiceNumberOk(std::string_view n) { return portalNumberOk(n) && n[0] != '0'; }

std::string refusedNumberText(const std::string& number) {
    return "Invoice number not accepted by the portal: " + number;
}

std::string eInvoiceSupplyType(const EInvoiceSupply& s) {
    const bool paid = xb::rtrim(s.exportType) == "0";
    if (xb::rtrim(s.supplyType) == "2") return paid ? "EXPWP" : "EXPWOP";
    if (xb::rtrim(s.gstin).size() != 15) return "";
    const std::string party = xb::rtrim(s.partyType);
    if (party == "7" || party == "C") return paid ? "SEZWP" : "SEZWOP";
    if (xb::rtrim(s.supplyType) == "4") return "DEXP";
    return "B2B";
}

std::string unregisteredPartyText(const std::string& partyName) {
    return "E-invoice not applicable to unregistered party " + xb::rtrim(partyName);
}

std::vector<std::string> eInvoiceFields() {
    std::vector<std::string> f = {"MREPORT", "SREPORT", "SUBPART", "SUMMHEAD", "RDATE",
                                  "BBN",     "ENT",     "BED",     "BBH",      "BGSTIN"};
    for (int i = 1; i <= 85; ++i) f.push_back("COL" + std::to_string(i));
    for (int i = 1; i <= 36; ++i) f.push_back("JCOL" + std::to_string(i));
    return f;
}

std::string eInvoiceText(std::string_view text) {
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
    pin = xb::alltrim(pin);
    if (gstin.empty()) errors.push_back("GSTIN  must be defined of seller in firms-mgmt");
    if (code.empty())
        errors.push_back("Statecode must be defined of seller in firms-mgmt");
    else if (code.size() != 2 || !std::isdigit(static_cast<unsigned char>(code[0])) ||
             !std::isdigit(static_cast<unsigned char>(code[1])) || code == "00")
        errors.push_back("Invalid statecode of " + name + " ");
    else if (!gstin.empty() && !partyGstinOk(gstin, code))
        errors.push_back("Invalid gstin of " + name);
    if (eInvoiceText(seller.address).empty()) errors.push_back("address  must be defined of seller in firms-mgmt");
    if (pin.empty()) errors.push_back("PIN  must be defined of seller in firms-mgmt");
    const std::vector<std::string> fields = eInvoiceFields();
    std::vector<std::string> row(fields.size());
    const std::pair<const char*, std::string> cells[] = {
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
    for (const auto& [field, value] : cells)
        if (const int f = rows.field(field); f >= 0) row[static_cast<size_t>(f)] = value;
    rows.add(std::move(row));
}

JsonWriter::Json eInvoiceJson(const JsonTable& rows, std::vector<JsonTemplateRow> templateRows) {
    const std::string prefix = "IRN1 MAIN ";
    std::string keyExpr;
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
        if (xb::padr(rows.at(r, mreport), 5) + xb::padr(rows.at(r, sreport), 5) != prefix ||
            xb::rtrim(rows.at(r, subpart)).substr(0, 5) != "DTL01")
            continue;
        const std::string key = prefix + "DTL01" + xb::rtrim(rows.at(r, bbn));
        if (!done.insert(key).second) continue;
        for (auto& doc : w.build("START", key, prefix, false, keyExpr, rows.name())) out.push_back(std::move(doc));
    }
    return out;
}

}  // namespace kx
