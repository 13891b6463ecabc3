// GSTR2: the GSTR-2 return of a period.
#include "returns/gstr2.h"

#include <cmath>

#include "print/gststates.h"
#include "returns/gstr3b.h"
#include "returns/procs.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "runtime/vars/procs.h"

namespace kx {

using xb::Value;

namespace {

// True only when the bill's party type is exactly one character and that character appears in
// types. For example, with types "014" a party type "1" matches, "3" does not, and an empty or
// two-character type never matches.
bool typeIn(const RcBill& b, const char* types) {
    return b.partyType.size() == 1 && std::string(types).find(b.partyType[0]) != std::string::npos;
}

// The four codes whose rows hold notes. In add() their amounts are written as absolute values and
// laid out with the reference number and date first.
bool noteRow(const std::string& code) {
    return code == "HDR33" || code == "HDR36" || code == "HDR38" || code == "HDR40";
}

}  // namespace

// Reorders an 8-character "yyyymmdd" text into day, month abbreviation and year, e.g. "20260412"
// gives "12-Apr-2026". Text of any other length, or a month outside 1 to 12, comes back unchanged;
// the day and year digits are not checked.
std::string rcDate(const std::string& ymd) {
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    if (ymd.size() != 8) return ymd;
    const int m = std::atoi(ymd.substr(4, 2).c_str());
    if (m < 1 || m > 12) return ymd;
    return ymd.substr(6, 2) + "-" + months[m - 1] + "-" + ymd.substr(0, 4);
}

// The rules are tried in order and the first that holds decides. A doc type "3" bill with a line
// of pbase "2" is HDR19 whatever its party type. A doc type "4" bill of party type "6" is HDR36
// before its refType is looked at. A bill no rule catches lands in HDR10.
std::string gstr2Code(const RcBill& b, const RcLine& l) {
    const std::string& d = b.docType;
    if ((l.pbase == "2" || l.pbase == "3") && d == "3") return "HDR19";
    if (d == "3" && typeIn(b, "014")) return "HDR15";
    if (d == "3" && typeIn(b, "235")) return "HDR17";
    if (d == "0" && b.partyType == "6") return "HDR24";
    if (d == "0" && b.partyType == "7") return "HDR26";
    if (d == "4" && typeIn(b, "0123458")) return "HDR33";
    if (d == "4" && typeIn(b, "67")) return "HDR36";
    if (d == "4" && b.refType == "1") return "HDR40";
    // Every doc type "1" bill stops here, whatever its party type.
    if (d == "1") return "HDR38";
    if (d == "0" && b.partyType == "8") return "HDR51";
    if (d == "1" && b.partyType == "8") return "HDR53";  // never reached: rule 9 takes these
    if (d == "5" && b.partyType == "9") return "HDR60";
    if (d == "5") return "HDR58";
    return "HDR10";
}

// An hsnSize of zero or less falls back to 8 characters. The heading rows take the year of `to`
// behind a leading quote, so a spreadsheet keeps it as text, then its month name, and the firm's
// GSTIN and name.
Gstr2Rows::Gstr2Rows(RcFirm firm, const std::string& to, int hsnSize)
    : firm_(std::move(firm)), hsnSize_(hsnSize > 0 ? hsnSize : 8) {
    rows_.row("HDR03").text[8] = "'" + to.substr(0, 4);
    rows_.row("HDR04").text[8] = monthName(to);
    rows_.row("HDR05").text[3] = firm_.gstin;
    rows_.row("HDR06").text[3] = firm_.name;
}

void Gstr2Rows::add(const RcBill& b) {
    // Sales bills add nothing to this return.
    if (!b.purchase) return;
    // The bill's full value is taxable plus every tax, summed over all its lines before the loop.
    // It is summed first because each tax row of the bill reports this same invoice value.
    double value = 0;
    for (const RcLine& l : b.lines) value += l.taxableWithSpread + l.igst + l.cgst + l.sgst + l.cess;
    // The place of supply is shown by its name when gstPlaceOfSupply knows the code, else as the
    // raw code.
    const std::string pos = gstPlaceOfSupply(b.pos).empty() ? b.pos : gstPlaceOfSupply(b.pos);
    for (const RcLine& l : b.lines) {
        // The rows of a line: its HSN row always, then its row by tax.
        std::string hsn = l.hsn.substr(0, size_t(hsnSize_));
        // HSN rows are keyed by the cut HSN and the rate. Lines of one HSN at two rates make two
        // rows, and lines of the same HSN and rate from any bill sum into one row.
        RcRow& h = rows_.row("HDR97", hsn + "|" + rateKey(l.rate));
        // A leading quote keeps a spreadsheet from dropping the leading zero of an HSN such as
        // "0401".
        h.text[2] = !hsn.empty() && hsn[0] == '0' ? "'" + hsn : hsn;
        h.text[3] = l.hsnText.substr(0, 15) + "(" + r1num(l.rate) + ")";
        h.text[4] = l.uqc;
        h.add(5, b.signedAmount(l.qty));
        h.add(6, b.signedAmount(l.taxableWithSpread + l.igst + l.cgst + l.sgst + l.cess));
        h.add(7, b.signedAmount(l.taxableWithSpread));
        h.add(8, b.signedAmount(l.igst));
        h.add(9, b.signedAmount(l.cgst));
        h.add(10, b.signedAmount(l.sgst));
        h.add(11, b.signedAmount(l.cess));
        // An untaxed line only feeds the exempt summary: HDR46 for party types 0, 2, 4 and 3, else
        // HDR45. The amount goes to column 2 for party types 3 or A, and to columns 3, 4 and 5 by
        // tax group (4 or 8, 7, 9). It then skips the tax rows.
        if (!l.taxed()) {
            RcRow& r = rows_.row(typeIn(b, "0243") ? "HDR46" : "HDR45");
            const double v = b.signedAmount(l.taxableWithSpread);
            r.add(2, typeIn(b, "3A") ? v : 0);
            r.add(3, l.taxGroup == "4" || l.taxGroup == "8" ? v : 0);
            r.add(4, l.taxGroup == "7" ? v : 0);
            r.add(5, l.taxGroup == "9" ? v : 0);
            continue;
        }
        const std::string code = gstr2Code(b, l);
        const bool tds = code == "HDR58" || code == "HDR60";
        // TDS rows are keyed by the GSTIN alone, so each deductor gets one row. Other rows are
        // keyed by party, bill key and rate, so a bill with two rates fills two rows.
        RcRow& r = rows_.row(code, tds ? b.gstin : b.partyCode + b.key + rateKey(l.rate));
        r.text[1] = b.gstin;
        r.text[17] = b.name + ":" + b.ca2;
        // Because eligible is 1 or 0, the products below send each tax either to the eligible ITC
        // total or to the ineligible per-tax columns, never to both.
        const double eligible = l.itc ? 1 : 0;
        // Notes show their amounts positive.
        auto amount = [&](double v) { return noteRow(code) ? std::fabs(v) : b.signedAmount(v); };
        const double igst = amount(l.igst), cgst = amount(l.cgst), sgst = amount(l.sgst), cess = amount(l.cess);
        if (tds) {
            // Value columns are assigned rather than added, so they hold the last value written
            // while the tax columns keep summing.
            r.num[2] = r.num[4] = r1round(amount(value));
            r.add(5, igst);
            r.add(6, cgst);
            r.add(7, sgst);
            continue;
        }
        r.text[2] = b.number;
        r.text[3] = rcDate(b.billDate);
        r.num[5] = r1round(l.rate);
        // IGST-only layout: IGST and cess, then the eligible total of both in column 9 and the
        // ineligible IGST and cess in columns 10 and 11.
        if (code == "HDR26" || code == "HDR28") {
            r.num[6] = r1round(amount(value));
            r.add(7, igst);
            r.add(8, cess);
            r.add(9, eligible * (igst + cess));
            r.add(10, (1 - eligible) * igst);
            r.add(11, (1 - eligible) * cess);
        } else if (code == "HDR53" || code == "HDR55") {
            const double t[] = {igst, cgst, sgst, cess};
            for (int i = 0; i < 4; ++i) {
                r.add(4 + i, t[i]);
                r.add(8 + i, (1 - eligible) * t[i]);
            }
        } else if (noteRow(code)) {
            r.text[2] = b.refNumber;
            r.text[3] = rcDate(b.refDate);
            r.text[4] = b.gstin;
            r.text[5] = b.number;
            r.text[6] = rcDate(b.billDate);
            r.num[7] = r1round(amount(value));
            r.num[8] = r1round(l.rate);
            r.add(9, amount(l.taxableWithSpread));
            const double t[] = {igst, cgst, sgst, cess};
            for (int i = 0; i < 4; ++i) {
                r.add(10 + i, t[i]);
                r.add(16 + i, (1 - eligible) * t[i]);
            }
            r.text[14] = pos;
            r.add(15, eligible * (igst + cgst + sgst + cess));
            r.num.erase(5);
        } else {
            // Default layout: value in column 4, taxable in 6, the taxes in 7 to 10, the place of
            // supply as text 11, the eligible total in 12, and the ineligible taxes in 13 to 16.
            r.num[4] = r1round(amount(value));
            r.add(6, amount(l.taxableWithSpread));
            const double t[] = {igst, cgst, sgst, cess};
            for (int i = 0; i < 4; ++i) {
                r.add(7 + i, t[i]);
                r.add(13 + i, (1 - eligible) * t[i]);
            }
            r.text[11] = pos;
            r.add(12, eligible * (igst + cgst + sgst + cess));
        }
    }
}

// Numbers the HSN rows 1, 2, 3 in the order rows_.of gives them, looking each one up again through
// row() to get a writable row. It then ensures the fixed rows so they appear even for a period
// with no bills.
void Gstr2Rows::finish() {
    int n = 0;
    for (const RcRow* r : rows_.of("HDR97")) rows_.row("HDR97", r->key).num[1] = ++n;
    for (const char* code : {"HDR01", "HDR08", "HDR09", "HDR14", "HDR23", "HDR44", "HDR50", "HDR57", "HDR96"})
        rows_.ensure(code);
    for (const char* code : {"HDR32", "HDR67", "HDR69", "HDR72", "HDR74"}) rows_.ensure(code);
    for (const std::string& code : rowCodes(78, 85)) rows_.ensure(code);
    for (const std::string& code : rowCodes(88, 93)) rows_.ensure(code);
}

// Built once on first call and shared by later calls.
const std::vector<std::string>& gstr2Order() {
    static const std::vector<std::string> order = rowCodes(1, 100);
    return order;
}

// The memvar MHSNSIZE sets the HSN width when it is numeric, else 8. Every bill of the period goes
// through add() before finish(), and finish() runs before the sheet is written.
std::string GSTR2(const std::string& folderIn, const std::string& from, const std::string& to) {
    const std::string folder = xb::alltrim(folderIn);
    const RcFirm firm = rcFirm();
    const Value size = xb::Var{"MHSNSIZE"}.value();
    Gstr2Rows rows(firm, to, size.isNum() ? int(size.n()) : 8);
    walkRcBills(from, to, firm, [&](const RcBill& b) { rows.add(b); });
    rows.finish();
    return writeRowCodedReturn(folder, to, "GSTR2", "GSTR2", "GSTR-2", rows.rows(), gstr2Order());
}

namespace {

Value pGSTR2(xb::Args& a) {
    // A missing or non-string argument becomes an empty string, and the two dates are trimmed.
    auto txt = [&](size_t i) { return a.count() > i && a[i].isStr() ? a.text(i) : std::string(); };
    return Value::str(GSTR2(txt(0), xb::alltrim(txt(1)), xb::alltrim(txt(2))));
}

const xb::ProcDef kGstr2ProcDefs[] = {
    {"GSTR2", pGSTR2, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

const xb::ProcTable kGstr2Procs = kGstr2ProcDefs;

}  // namespace kx
