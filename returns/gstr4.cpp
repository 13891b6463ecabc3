// GSTR4: the GSTR-4 return of a quarter.
#include "returns/gstr4.h"

#include <cmath>

#include "print/gststates.h"
#include "returns/gstr2.h"
#include "returns/gstr3b.h"
#include "returns/procs.h"
#include "runtime/value/strings.h"
#include "runtime/vars/procs.h"

namespace kx {

using xb::Value;

namespace {

// True only for a one-character party type found in the list; an empty type never matches, and the
// space in a list admits a party type of one space.
bool typeInGstr4(const RcBill& b, const char* types) {
    return b.partyType.size() == 1 && std::string(types).find(b.partyType[0]) != std::string::npos;
}

}  // namespace

// The tests run in order and the first that holds wins, so a note with reference type "1" goes to
// HDR30 before the plain HDR26 test. Example: document "5", base "1" and party type "0" give
// HDR60. The same line with party type "9" falls to HDR14, as does a document "3" line whose party
// type is in neither list and whose base is not "2" or "3".
std::string gstr4Code(const RcBill& b, const RcLine& l) {
    const std::string& d = b.docType;
    if (d == "4" && b.refType == "1") return "HDR30";
    if (d == "4") return "HDR26";
    if (d == "1") return "HDR28";
    if (d == "3" && typeInGstr4(b, "014678 9A")) return "HDR16";
    if (d == "3" && typeInGstr4(b, "235")) return "HDR18";
    if (l.pbase == "2" || l.pbase == "3") return "HDR20";
    if (d == "5" && b.partyType != "9") return "HDR60";
    return "HDR14";
}

Gstr4Rows::Gstr4Rows(RcFirm firm, const std::string& to) : firm_(std::move(firm)) {
    // The year goes in as text behind a leading apostrophe; the month name comes from the same
    // last date.
    rows_.row("HDR03").text[8] = "'" + to.substr(0, 4);
    rows_.row("HDR04").text[8] = monthName(to);
    rows_.row("HDR05").text[3] = firm_.gstin;
    rows_.row("HDR06").text[3] = firm_.name;
}

void Gstr4Rows::add(const RcBill& b) {
    if (b.purchase) return purchase(b);
    // The composition sales: turnover and the tax on it, half and half, rounded line by line.
    for (const RcLine& l : b.lines) {
        RcRow& r = rows_.row("HDR34", rateKey(l.rate));
        r.num[1] = r1round(l.rate);
        // Each half of the tax is rounded from the unsigned amount before the bill's sign is
        // applied. Example: 1000.00 at 1% gives 1000.00 in cell 2 and 5.00 in each of cells 3 and
        // 4.
        const double tax = b.signedAmount(r1round(std::fabs(l.amount) * l.rate / 100 / 2));
        r.add(2, b.signedAmount(l.amount));
        r.add(3, tax);
        r.add(4, tax);
    }
}

void Gstr4Rows::purchase(const RcBill& b) {
    double value = 0;
    // The bill's value over all its lines, taxed or not, with every tax; each row of the bill
    // shows this whole value.
    for (const RcLine& l : b.lines) value += l.taxableWithSpread + l.igst + l.cgst + l.sgst + l.cess;
    // The mapped place name when there is one, else the bill's own code.
    const std::string pos = gstPlaceOfSupply(b.pos).empty() ? b.pos : gstPlaceOfSupply(b.pos);
    for (const RcLine& l : b.lines) {
        if (!l.taxed()) continue;
        const std::string code = gstr4Code(b, l);
        const bool note = code == "HDR26" || code == "HDR28" || code == "HDR30";
        // Notes show unsigned amounts; the other rows take the bill's sign.
        auto amount = [&](double v) { return note ? std::fabs(v) : b.signedAmount(v); };
        if (code == "HDR60") {
            // One row per supplier GSTIN across bills: the taxes add up, while the value cell is
            // set again by each bill.
            RcRow& r = rows_.row(code, b.gstin);
            r.text[1] = b.gstin;
            r.num[2] = r1round(amount(value));
            r.add(3, amount(l.cgst));
            r.add(4, amount(l.sgst));
            continue;
        }
        // Keyed by party, bill and rate, so the lines of one bill at one rate share a row.
        RcRow& r = rows_.row(code, b.partyCode + b.key + rateKey(l.rate));
        r.text[1] = b.gstin;
        r.num[8] = r1round(l.rate);
        r.add(9, amount(l.taxableWithSpread));
        r.add(10, amount(l.igst));
        r.add(11, amount(l.cgst));
        r.add(12, amount(l.sgst));
        r.add(13, amount(l.cess));
        // Notes carry the reference number and date, the GSTIN, the bill number and date in cells
        // 2 to 6, the value in 7 and the place in 14; invoices use cells 2 to 7.
        if (note) {
            r.text[2] = b.refNumber;
            r.text[3] = rcDate(b.refDate);
            r.text[4] = b.gstin;
            r.text[5] = b.number;
            r.text[6] = rcDate(b.billDate);
            r.num[7] = r1round(amount(value));
            r.text[14] = pos;
        } else {
            r.text[2] = b.number;
            r.text[3] = rcDate(b.billDate);
            r.num[4] = r1round(amount(value));
            r.text[5] = pos;
            r.text[6] = b.reverseCharge ? "Yes" : "No";
            r.text[7] = "Regular";
        }
    }
}

void Gstr4Rows::finish() {
    // Each listed code gets a row even when no bill added one, so the sheet shows it.
    for (const char* code : {"HDR01", "HDR08", "HDR09", "HDR12", "HDR13", "HDR24", "HDR25", "HDR32", "HDR33", "HDR38",
                             "HDR45", "HDR47", "HDR51", "HDR53", "HDR56", "HDR59", "HDR77", "HDR78"})
        rows_.ensure(code);
    for (const std::string& code : rowCodes(64, 67)) rows_.ensure(code);
    for (const std::string& code : rowCodes(72, 75)) rows_.ensure(code);
    for (const std::string& code : rowCodes(82, 85)) rows_.ensure(code);
    for (const std::string& code : rowCodes(90, 93)) rows_.ensure(code);
}

const std::vector<std::string>& gstr4Order() {
    // Built once, on the first call.
    static const std::vector<std::string> order = [] {
        std::vector<std::string> o = {"HDR01", "HDR99"};
        for (const std::string& c : rowCodes(2, 98)) o.push_back(c);
        return o;
    }();
    return order;
}

std::string GSTR4(const std::string& folderIn, const std::string& from, const std::string& to) {
    const std::string folder = xb::alltrim(folderIn);
    const RcFirm firm = rcFirm();
    // The rows must be finished after the last bill and before they are written.
    Gstr4Rows rows(firm, to);
    walkRcBills(from, to, firm, [&](const RcBill& b) { rows.add(b); });
    rows.finish();
    return writeRowCodedReturn(folder, to, "GSTR4", "GSTR4", "GSTR-4", rows.rows(), gstr4Order());
}

namespace {

Value pGSTR4(xb::Args& a) {
    // A missing or non-text argument becomes an empty string; the dates are trimmed here and the
    // folder inside GSTR4.
    auto txt = [&](size_t i) { return a.count() > i && a[i].isStr() ? a.text(i) : std::string(); };
    return Value::str(GSTR4(txt(0), xb::alltrim(txt(1)), xb::alltrim(txt(2))));
}

// The one procedure this file registers, GSTR4, handled by pGSTR4.
const xb::ProcDef kGstr4ProcDefs[] = {
    {"GSTR4", pGSTR4, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

const xb::ProcTable kGstr4Procs = kGstr4ProcDefs;

}  // namespace kx
