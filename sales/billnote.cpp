/*
 * Lets the user pick the bill a debit, credit or amendment note refers to, and keeps that choice
 * in a NoteRef. noteBills reads the party's bills from btemp or pbtemp into display lines sorted
 * by date. askNoteRef shows those lines under an <OldBill> entry. For document types "1", "3" and
 * "4" it then asks the reason and, for an outside bill, its number, date, type and state. The
 * BILLNOTE procedure fills askNoteRef either from its reference arguments or from the header
 * memvars, and writes the confirmed NoteRef back the same way.
 */
#include "sales/billnote.h"

#include <algorithm>

#include "accounts/packing.h"
#include "core/dates_text.h"
#include "core/fields.h"
#include "core/workareas.h"
#include "masters/areas_kit.h"
#include "runtime/dbf/dbf.h"
#include "runtime/term/keys.h"
#include "runtime/term/screen.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "sales/billutils.h"
#include "sales/purchase_kit.h"
#include "ui/ui.h"

namespace kx {

using xb::Value;

namespace {

// First entry of the pick list, padded to 44 columns; choosing it means the note refers to a bill
// outside the system.
constexpr const char* kOldBill = "<OldBill>";
// The code-book kinds of the reasons of debit and credit notes and of the states.
constexpr const char* kNoteReasons = "\x9A";
constexpr const char* kStates = "x";

// Turns a bill's eight-character date text into the display text that DTC0 gives with mode 2.
std::string dmy(const std::string& d) { return DTC0(Value::str(d), 2).s(); }

}  // namespace

// The index is the numeric document type: for sales, type "3" shows as "Amend"; for purchases,
// type "4" shows as "TDS/TCS". Both lists are function statics, so the returned reference stays
// valid.
const std::vector<std::string>& noteDocNames(bool purchase) {
    static const std::vector<std::string> sales = {"Sales", "CrNote", "Refund", "Amend", "DbNote"};
    static const std::vector<std::string> purchases = {"Purch", "DbNote", "Advance", "Amend", "TDS/TCS"};
    return purchase ? purchases : sales;
}

std::vector<NoteBill> noteBills(const std::string& party, bool purchase) {
    std::vector<NoteBill> out;
    areas::Keep keep;
    // An empty list comes back when the table cannot be selected.
    if (!keep.select(purchase ? "PBTEMP" : "BTEMP")) return out;
    // The table's filter is dropped for the scan so no list filter can hide bills, and it is put
    // back afterwards; order 0 reads in record order.
    const std::string filter = xb::dbFilter();
    xb::dbClearFilter();
    xb::dbSetOrder(0);
    const std::vector<std::string>& names = noteDocNames(purchase);
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        if (xb::deleted() || ftext("BSC") != party || fnum("BTOT") == 0) continue;
        const std::string key = ftext("BBN");
        // A key made only of zeros, or an empty key, is skipped.
        if (key.find_first_not_of('0') == std::string::npos) continue;
        NoteBill b{key, ftext("BDE").substr(0, 8), ftext("DOCTYPE"), {}};
        // A non-numeric or negative document type becomes 0; a type past the end of the list gives
        // an empty name.
        const size_t t = size_t(std::max(0, std::atoi(b.docType.c_str())));
        // Example: series "S", number 45 and total 1200 give "S-45" padded to 12, the date,
        // "1200.00" right-aligned in 13, and the type's name.
        b.line = xb::padr(xb::alltrim(ftext("BTI")) + "-" + xb::alltrim(MAKESTR(fnum("BNK"), 10, 0)), 12) + " " +
                 dmy(b.date) + " " + MAKESTR(fnum("BTOT"), 13, 2) + " " + (t < names.size() ? names[t] : "");
        out.push_back(b);
    }
    if (!filter.empty()) xb::dbSetFilter(filter);
    // Dates compare as text; stable_sort keeps record order among bills of the same date.
    std::stable_sort(out.begin(), out.end(), [](const NoteBill& a, const NoteBill& b) { return a.date < b.date; });
    return out;
}

std::string outsideBillRef(const std::string& number, std::string& why) {
    const std::string n = xb::alltrim(number);
    if (n.empty()) {
        why = "Invalid bill no:";
        return {};
    }
    why.clear();
    return "@" + xb::left(n, 10);
}

bool askNoteRef(const std::string& party, const std::string& noteType, const std::string& docType,
                const std::string& date, bool purchase, NoteRef& ref) {
    (void)noteType;
    // The screen is saved first so that every exit, including Esc and No, restores it.
    const std::string screen = xb::saveScreen();
    const auto restore = [&] { xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, screen); };
    // Works on a copy: ref is overwritten only at the end, after every question has been
    // confirmed.
    NoteRef r = ref;
    // The party's bills up to the note, after the outside bill, in a list that scrolls.
    std::vector<NoteBill> bills = noteBills(party, purchase);
    // Bills dated after the note are dropped; with an empty note date, all of them stay.
    bills.erase(
        std::remove_if(bills.begin(), bills.end(), [&](const NoteBill& b) { return !date.empty() && b.date > date; }),
        bills.end());
    std::vector<std::string> options = {xb::padr(kOldBill, 44)};
    // first is the 1-based option shown selected; bill i sits at option i+2 because option 1 is
    // <OldBill>.
    int first = 1;
    for (size_t i = 0; i < bills.size(); ++i) {
        options.push_back(bills[i].line);
        // The bill already referred to wins; failing that, the first bill dated the same day as
        // the note is preselected.
        if (bills[i].key == xb::left(r.bill, 7) || (first == 1 && bills[i].date == date)) first = int(i) + 2;
    }
    // A reference starting with "@" is an outside bill, so <OldBill> is preselected.
    if (xb::left(r.bill, 1) == "@") first = 1;
    int cur = first - 1;
    WARN(23, "Select bill no for which db/cr note raised<ESC>= EXIT without updation");
    if (listBox("Select bill no for which db/cr note raised<ESC>= EXIT without updation", options, {}, cur) ==
        xb::K_ESC)
        return restore(), false;
    // Back to 1-based: option 1 is the outside bill, and option k is the bill at index k-2.
    const int chosen = cur + 1;
    const bool outside = chosen == 1;
    if (!outside) {
        const NoteBill& b = bills[size_t(chosen - 2)];
        r.bill = b.key;
        r.date = b.date;
        r.docType = b.docType;
    }
    // Only document types "1", "3" and "4" ask the reason and a confirmation. For other types the
    // picked bill is taken as is, and choosing <OldBill> leaves the reference unchanged.
    if (docType == "1" || docType == "3" || docType == "4") {
        bool back = false;
        constexpr int row = 14;
        xb::dispOutAt(row - 1, kit::kLabel, std::string(50, ' '));
        std::string reason = r.reason;
        // F1 opens the reason code book; the typed text is replaced only when the list returns a
        // choice.
        if (!askTextWithKey(row, "Reason", "Press <F1> for reason list", reason, 1, back, xb::K_F1,
                            codeBookListKey("<Select Reason>", kNoteReasons)))
            return restore(), false;
        r.reason = xb::upper(xb::alltrim(reason));
        if (outside) {
            // An existing outside reference prefills the number without its "@".
            std::string number = xb::left(r.bill, 1) == "@" ? xb::alltrim(r.bill.substr(1)) : std::string();
            // The question repeats until outsideBillRef accepts the number.
            for (;;) {
                if (!kit::askText(row + 1, "Old bill no", "Enter Old bill no", number, 10, back))
                    return restore(), false;
                std::string why;
                const std::string stored = outsideBillRef(number, why);
                if (why.empty()) {
                    r.bill = stored;
                    break;
                }
                BWARN(23, why);
            }
            for (;;) {
                xb::dispOutAt(row + 2, kit::kLabel, "Old bill date");
                WARN(23, "Enter Old bill date");
                Value d = Value::date(xb::dateFromDtos(r.date));
                GetsField f;
                f.row = row + 2;
                f.col = kit::kField;
                f.mode = "d";
                GETS(d, f);
                if (f.esc || f.back) return restore(), false;
                // A blank date is refused, and the loop repeats until a real date is entered.
                if (d.isDate() && d.j() != 0) {
                    r.date = xb::dateToDtos(d.j());
                    break;
                }
                BWARN(23, "Enter Old bill date");
            }
            const std::vector<std::string>& names = noteDocNames(purchase);
            // An empty type defaults to "0", the first name in the list.
            std::string t = r.docType.empty() ? "0" : r.docType;
            if (!kit::askOption(row + 3, "Document type", "Select document type,To select= &e ", names, t, back))
                return restore(), false;
            r.docType = t;
            std::string state = r.state;
            if (!askTextWithKey(row + 4, "State", "Press <F1> for State codes,<0> for home state", state, 2, back,
                                xb::K_F1, codeBookListKey("<Select State>", kStates)))
                return restore(), false;
            r.state = xb::alltrim(state);
        }
        // Option "0" is Yes; choosing No cancels the whole entry, just as Esc does.
        std::string yes = "0";
        if (!kit::askOption(row + 5, "Confirm", "Confirm entries,To select= &e ", {"Yes", "No "}, yes, back) ||
            yes != "0")
            return restore(), false;
    }
    restore();
    ref = r;
    return true;
}

namespace {

Value billnoteProc(xb::Args& a) {
    // When argument 1 is present the full interface is used, working on the by-reference arguments
    // 3 to 7.
    if (a.has(1)) {
        NoteRef r{a.text(3), a.text(4), a.text(5), a.text(6), a.text(7)};
        const std::string date = pkit::vtext("MBDE"), docType = pkit::vtext("MDOCTYPE");
        // Purchase mode is chosen by the alias open in work area 13.
        const bool purchase = xb::upper(xb::aliasName(13)) == "PBTEMP";
        const bool ok = askNoteRef(a.text(1), a.text(2), docType, xb::alltrim(date), purchase, r);
        a[0] = Value::logic(ok);
        if (ok) {
            // The reference arguments are written back only on confirmation, so Esc leaves the
            // caller's values.
            a[3] = Value::str(r.bill);
            a[4] = Value::str(r.reason);
            a[5] = Value::str(r.date);
            a[6] = Value::str(r.docType);
            a[7] = Value::str(r.state);
        }
        return Value::logic(ok);
    }
    // The header being entered.
    // A note of a document type "1" to "4", or any bill of a return series (type "1").
    const std::string docType = xb::alltrim(pkit::vtext("MDOCTYPE"));
    // Example: "3" counts as a note, while "5" or "12" do not.
    const bool note = docType.size() == 1 && docType >= "1" && docType <= "4";
    // Other headers go on only when MSALER is "1"; otherwise the result is false and nothing is
    // asked.
    if (!note && xb::alltrim(pkit::vtext("MSALER")) != "1") return Value::logic(false);
    NoteRef r{pkit::vtext("MREF_INV"), pkit::vtext("MREASON"), pkit::vtext("MREF_DT"), pkit::vtext("MPDOCTYPE"),
              pkit::vtext("MPSTATE")};
    const bool purchase = xb::upper(xb::aliasName(13)) == "PBTEMP";
    // Without a note type argument, purchases default to "D" and sales to "C".
    const std::string type = !a.text(0).empty() ? a.text(0) : (purchase ? "D" : "C");
    if (!askNoteRef(xb::alltrim(pkit::vtext("MBSC")), type, docType, xb::alltrim(pkit::vtext("MBDE")), purchase, r))
        return Value::logic(false);
    // Pairs each header memvar with the NoteRef field it receives; all five are assigned, and only
    // after askNoteRef returned true.
    const std::pair<const char*, const std::string*> vars[] = {{"MREF_INV", &r.bill},
                                                               {"MREASON", &r.reason},
                                                               {"MREF_DT", &r.date},
                                                               {"MPDOCTYPE", &r.docType},
                                                               {"MPSTATE", &r.state}};
    for (const auto& [name, value] : vars) xb::assignMemvar(name, Value::str(*value));
    return Value::logic(true);
}

// Registers BILLNOTE so that it can be called by name.
const xb::ProcDef kBillNoteProcDefs[] = {
    {"BILLNOTE", billnoteProc, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

const xb::ProcTable kBillNoteProcs = kBillNoteProcDefs;

}  // namespace kx
