// GSTR3B: the GSTR-3B return of a period.
#include "returns/gstr3b.h"

#include <cmath>
#include <cstdio>

#include "core/outside.h"
#include "print/gststates.h"
#include "returns/procs.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "runtime/vars/procs.h"
#include "ui/ui.h"

namespace kx {

using xb::Value;

namespace {

// Exact text equality with any entry; an empty list gives false.
bool in(const std::string& v, std::initializer_list<const char*> list) {
    for (const char* x : list)
        if (v == x) return true;
    return false;
}

const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};

}  // namespace

// The month comes from characters 5 and 6 of "yyyymmdd". Text shorter than 6 characters, or a
// month outside 1 to 12, gives "".
std::string monthName(const std::string& ymd) {
    const int month = ymd.size() >= 6 ? std::atoi(ymd.substr(4, 2).c_str()) : 0;
    return month >= 1 && month <= 12 ? kMonths[month - 1] : "";
}

// Rounds the rate and prints it 5 wide with 2 decimals, so 18 gives "18.00" and 5 gives " 5.00".
// Equal rates make equal keys.
std::string rateKey(double rate) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%5.2f", r1round(rate));
    return buf;
}

Gstr3bRows::Gstr3bRows(RcFirm firm, const std::string& to, bool gstr3) : firm_(std::move(firm)), gstr3_(gstr3) {
    rows_.row("HDR02").text[8] = "'" + to.substr(0, 4);
    rows_.row("HDR03").text[8] = monthName(to);
    rows_.row("HDR04").text[3] = firm_.gstin;
    rows_.row("HDR05").text[3] = firm_.name;
}

void Gstr3bRows::add(const RcBill& b) {
    if (b.purchase)
        purchase(b);
    else
        sale(b);
}

namespace {

// A party the return takes as unregistered for inter-State supplies: types "5", "A" and "E", and
// "1" before its GSTIN date.
bool unregisteredParty(const RcBill& b) {
    // Types "5", "A" and "E" always count. Type "1" counts while the bill date, compared as text,
    // is before the GSTIN date.
    return in(b.partyType, {"5", "A", "E"}) || (b.partyType == "1" && b.date < b.gstinDate);
}

}  // namespace

bool zeroRatedSale(const RcBill& b) { return b.supplyType == "2" || b.partyType == "7" || b.partyType == "C"; }

// Each line goes to the supply rows by kind. The taxes of taxed lines also sum into column 3 of
// HDR40 to HDR43.
void Gstr3bRows::sale(const RcBill& b) {
    const bool unregistered = unregisteredParty(b);
    const bool interState = b.pos != firm_.homeState;
    const bool zeroRated = zeroRatedSale(b);
    for (const RcLine& l : b.lines) {
        const double taxable = b.signedAmount(l.taxable), igst = b.signedAmount(l.igst);
        const double cgst = b.signedAmount(l.cgst), sgst = b.signedAmount(l.sgst), cess = b.signedAmount(l.cess);
        // Exports and supplies to units in special zones are 3.1(b), with their IGST when paid.
        if (zeroRated && (l.taxed() || !in(l.taxGroup, {"7", "8", "9"}))) {
            RcRow& z = rows_.row("HDR10");
            z.add(3, 0);
            z.add(4, taxable);
            z.add(5, igst);
            z.add(6, cgst);
            z.add(7, sgst);
            z.add(8, cess);
            if (!l.taxed()) continue;
            rows_.row("HDR40").add(3, igst);
            rows_.row("HDR41").add(3, cgst);
            rows_.row("HDR42").add(3, sgst);
            rows_.row("HDR43").add(3, cess);
            continue;
        }
        if (!l.taxed()) {
            // Group "0" goes to HDR10, groups 7 and 8 to HDR11, and any other group to HDR13. Only
            // the taxable amount is summed; the tax columns get zero.
            const char* code = l.taxGroup == "0" ? "HDR10" : in(l.taxGroup, {"7", "8"}) ? "HDR11" : "HDR13";
            RcRow& r = rows_.row(code);
            r.add(3, 0);
            r.add(4, taxable);
            for (int c : {5, 6, 7, 8}) r.add(c, 0);
            continue;
        }
        const std::string rate = rateKey(l.rate);
        RcRow& r = rows_.row("HDR09", rate);
        r.num[3] = r1round(l.rate);
        r.add(4, taxable);
        r.add(5, igst);
        r.add(6, cgst);
        r.add(7, sgst);
        r.add(8, cess);
        rows_.row("HDR40").add(3, igst);
        rows_.row("HDR41").add(3, cgst);
        rows_.row("HDR42").add(3, sgst);
        rows_.row("HDR43").add(3, cess);
        // Only inter-State lines to parties counted as unregistered go on. They fill rows keyed by
        // place of supply and rate: HDR60 for composition parties (type A), HDR61 for UIN holders
        // (type E), and HDR16 otherwise.
        if (!unregistered || !interState) continue;
        const char* code = b.partyType == "A" ? "HDR60" : b.partyType == "E" ? "HDR61" : "HDR16";
        const char* text = b.partyType == "A"   ? "Supplies made to composition taxable persons"
                           : b.partyType == "E" ? "Supplies made to UIN holders"
                                                : "Supplies made to unregistered persons";
        RcRow& u = rows_.row(code, b.pos + rate);
        u.text[2] = text;
        u.text[3] = gstPlaceOfSupply(b.pos);
        if (u.text[3].empty()) u.text[3] = b.pos;
        u.num[4] = r1round(l.rate);
        u.add(5, taxable);
        u.add(6, igst);
    }
}

void Gstr3bRows::purchase(const RcBill& b) {
    // An empty party state counts as home State. For GSTR-3 (gstr3_ true), an inter-State purchase
    // also needs a party counted as unregistered.
    const bool untaxedParty = in(b.partyType, {"3", "A"});
    const bool otherState = !b.partyState.empty() && b.partyState != firm_.homeState;
    const bool interState = gstr3_ ? otherState && unregisteredParty(b) : otherState;
    for (const RcLine& l : b.lines) {
        const double igst = b.signedAmount(l.igst), cgst = b.signedAmount(l.cgst);
        const double sgst = b.signedAmount(l.sgst), cess = b.signedAmount(l.cess);
        // Groups A, C and D are skipped. In GSTR-3B a group 9 line goes to HDR36 and any other to
        // HDR35; GSTR-3 swaps the two. Column 3 takes inter-State amounts and column 4 the rest.
        if (untaxedParty || !l.taxed()) {
            if (in(l.taxGroup, {"A", "C", "D"})) continue;
            const bool nonGst = l.taxGroup == "9";
            RcRow& r = rows_.row(nonGst != gstr3_ ? "HDR36" : "HDR35");
            r.add(3, interState ? b.signedAmount(l.taxable) : 0);
            r.add(4, interState ? 0 : b.signedAmount(l.taxable));
            continue;
        }
        auto taxes = [&](RcRow& r, int first) {
            r.add(first, igst);
            r.add(first + 1, cgst);
            r.add(first + 2, sgst);
            r.add(first + 3, cess);
        };
        // HDR20 totals all tax. HDR40 to HDR43 put each tax in its own column, 4 to 7, beside the
        // sales taxes held in column 3.
        taxes(rows_.row("HDR20"), 3);
        rows_.row("HDR40").add(4, igst);
        rows_.row("HDR41").add(5, cgst);
        rows_.row("HDR42").add(6, sgst);
        rows_.row("HDR43").add(7, cess);
        // Reverse charge comes first, then doc type "5", then pbase. In GSTR-3B the types A1 and
        // A2 both fall in HDR25, as two rows keyed by type.
        const std::string type = b.reverseCharge               ? "A3"
                                 : b.docType == "5"            ? "A4"
                                 : in(l.pbase, {"", "0", "1"}) ? "A1"
                                                               : "A2";
        const char* itcRow = type == "A3"   ? "HDR23"
                             : type == "A4" ? "HDR24"
                             : !gstr3_      ? "HDR25"
                             : type == "A1" ? "HDR21"
                                            : "HDR22";
        taxes(rows_.row(itcRow, type), 3);
        // Reverse-charge lines are also summed by rate into HDR12: taxable in column 4 and the
        // taxes in columns 5 to 8.
        if (!b.reverseCharge) continue;
        RcRow& r = rows_.row("HDR12", rateKey(l.rate));
        r.num[3] = r1round(l.rate);
        r.add(4, b.signedAmount(l.taxable));
        taxes(r, 5);
    }
}

void Gstr3bRows::finish() {
    // The headings of the sheet, and the rows it shows even without bills.
    for (const char* code : {"HDR01", "HDR06", "HDR07", "HDR08", "HDR14", "HDR15", "HDR17", "HDR18", "HDR19", "HDR33",
                             "HDR34", "HDR37", "HDR38", "HDR39", "HDR44", "HDR45", "HDR24", "HDR21", "HDR22"})
        rows_.ensure(code);
    // GSTR-3 always shows HDR25, and GSTR-3B shows HDR62.
    rows_.ensure(gstr3_ ? "HDR25" : "HDR62");
    for (const std::string& code : rowCodes(26, 32)) rows_.ensure(code);
    for (const std::string& code : rowCodes(40, 43)) rows_.ensure(code);
    for (const std::string& code : rowCodes(46, 59)) rows_.ensure(code);
}

const std::vector<std::string>& gstr3bOrder() {
    // HDR59, HDR62, HDR14 to HDR16, HDR60 and HDR61 are placed right after HDR13, and the run from
    // HDR17 to HDR58 follows. This puts HDR59 and HDR62 ahead of their numeric place.
    static const std::vector<std::string> order = [] {
        std::vector<std::string> o = rowCodes(1, 13);
        for (const char* c : {"HDR59", "HDR62", "HDR14", "HDR15", "HDR16", "HDR60", "HDR61"}) o.emplace_back(c);
        for (const std::string& c : rowCodes(17, 58)) o.push_back(c);
        return o;
    }();
    return order;
}

const std::vector<std::string>& gstr3Order() {
    static const std::vector<std::string> order = rowCodes(1, 163);
    return order;
}

std::string GSTR3(const std::string& folderIn, const std::string& from, const std::string& to) {
    const std::string folder = xb::alltrim(folderIn);
    const RcFirm firm = rcFirm();
    // The third argument true makes the rows follow the GSTR-3 rules in purchase() and finish().
    Gstr3bRows rows(firm, to, true);
    walkRcBills(from, to, firm, [&](const RcBill& b) { rows.add(b); });
    rows.finish();
    return writeRowCodedReturn(folder, to, "GSTR3", "GSTR3", "GSTR-3", rows.rows(), gstr3Order());
}

std::string GSTR3B(const std::string& folderIn, const std::string& from, const std::string& to) {
    const std::string folder = xb::alltrim(folderIn);
    const RcFirm firm = rcFirm();
    Gstr3bRows rows(firm, to);
    walkRcBills(from, to, firm, [&](const RcBill& b) { rows.add(b); });
    rows.finish();

    // MM is characters 5 and 6 of `to`, or "00" when `to` is shorter, e.g. "20260430" gives
    // GST3B_04.csv.
    const std::string mm = to.size() >= 6 ? to.substr(4, 2) : std::string("00");
    const std::string file = folder + "\\GST3B_" + mm + ".csv";
    const std::string head = rcVar("MHEAD");
    std::vector<std::string> box = {"Important !", "GSTR-3B is prepared in the path & name " + file};
    // When the sheet cannot be written, the box shows the failure, and that message is also the
    // return value.
    if (!writeReturnText(file, rowCodedSheet(rows.rows(), readLayout("GST3B"), "MAIN", gstr3bOrder()))) {
        box[1] = "Cannot write " + file;
        box.push_back("Press <Y> to accept message");
        returnBox(box);
        return box[1];
    }
    std::string note;
    // A converter that fails or leaves no file is told; the sheet stays, and so does an earlier
    // file of the converter, which it replaces only with a whole one.
    auto convert = [&](const char* program, const std::vector<std::string>& args, const std::string& made) {
        std::string why;
        const bool ran = runOutside(program, args, &why, true);
        if (ran && returnFileThere(made)) {
            box.push_back("and " + made);
            return true;
        }
        note = std::string(program) + " failed (" + (why.empty() ? std::string("no file made") : why) + ")";
        WARN(23, note);
        box.push_back(note + "; the CSV sheet stays");
        return false;
    };
    // An MHEAD of "0" converts the sheet to a spreadsheet file. "2" makes a JSON file and, only
    // when that worked and MUPLOAD is "0", hands it to cormant.exe. Any other MHEAD leaves only
    // the CSV.
    if (head == "0") {
        convert("sextant.exe", {file}, folder + "\\GST3B_" + mm + ".xlsx");
    } else if (head == "2") {
        const std::string json = folder + "\\GSTR3B_" + mm + to.substr(0, 4) + ".json";
        const std::string gstin = firm.gstin;
        if (convert("halyard.exe", {"2", to + "|" + file + "|" + gstin}, json) && rcVar("MUPLOAD") == "0") {
            std::string why;
            if (!runOutside("cormant.exe", {json, to}, &why, true)) {
                note = "cormant.exe failed (" + why + ")";
                box.push_back(note);
            }
        }
    }
    box.push_back("Press <Y> to accept message");
    returnBox(box);
    // The last failure note wins; without one, the message naming the prepared file is returned.
    return note.empty() ? box[1] : note;
}

namespace {

Value pGSTR3B(xb::Args& a) {
    // A missing or non-string argument becomes an empty string, and the two dates are trimmed.
    auto txt = [&](size_t i) { return a.count() > i && a[i].isStr() ? a.text(i) : std::string(); };
    return Value::str(GSTR3B(txt(0), xb::alltrim(txt(1)), xb::alltrim(txt(2))));
}

Value pGSTR3(xb::Args& a) {
    auto txt = [&](size_t i) { return a.count() > i && a[i].isStr() ? a.text(i) : std::string(); };
    return Value::str(GSTR3(txt(0), xb::alltrim(txt(1)), xb::alltrim(txt(2))));
}

const xb::ProcDef kGstr3bProcDefs[] = {
    {"GSTR3B", pGSTR3B, xb::PROC_NOT_FROM_TEXT},
    {"GSTR3", pGSTR3, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

const xb::ProcTable kGstr3bProcs = kGstr3bProcDefs;

}  // namespace kx
