// The tax forms of a party: the list of its tax-form rows with the form entry, the rows of old
// bills, the removal of a form and the statement of one form.
#include "backoffice/taxforms.h"

#include <algorithm>

#include "backoffice/designer_internal.h"
#include "backoffice/procs.h"
#include "backoffice/taxforms_internal.h"
#include "core/dates_text.h"
#include "core/folders.h"
#include "core/locking.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/tables.h"
#include "core/workareas.h"
#include "runtime/dbf/dbf.h"
#include "runtime/term/keys.h"
#include "runtime/term/screen.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "runtime/value/value.h"
#include "ui/browse.h"
#include "ui/pickers.h"
#include "ui/picklist.h"
#include "ui/ui.h"
#include "ui/viewcode.h"

namespace kx {

namespace taxforms {

using xb::Value;

// Opens each listed table of the firm folder (folders::xdi()) under its alias with its index
// files, unless the alias is already open in some area. The area current after a successful
// openTable is recorded as the table's area, so the destructor closes only what this object
// opened. A failed table sets ok_ false, and the remaining tables are still tried.
FirmTables::FirmTables(std::initializer_list<std::pair<const char*, std::vector<const char*>>> tables) {
    const int caller = xb::currentArea();
    for (const auto& [alias, indexes] : tables) {
        // A table that is already open is neither reopened nor recorded, so the destructor never
        // closes an area it did not open.
        if (xb::areaOf(alias) != 0) continue;
        const std::string dir = folders::xdi();
        std::vector<std::string> files;
        for (const char* ix : indexes) files.push_back(dir + "\\" + ix);
        if (!openTable(0, dir + "\\" + alias, alias, files, true)) {
            ok_ = false;
            continue;
        }
        opened_.push_back(xb::currentArea());
    }
    // Each successful open leaves the new table current, so the caller's area is selected again
    // afterwards; a caller area of 0 means none was selected, and none is restored.
    if (caller) xb::dbSelectArea(caller);
}

// Closes the recorded areas in the order they were opened.
FirmTables::~FirmTables() {
    const int caller = xb::currentArea();
    for (int a : opened_) {
        xb::dbSelectArea(a);
        xb::dbCloseArea();
    }
    // The caller's area is reselected only when it was not one of the areas just closed.
    if (caller && std::find(opened_.begin(), opened_.end(), caller) == opened_.end()) xb::dbSelectArea(caller);
}

// Reads a field of the current area as text through designer::fieldText; the helpers below use it
// to read fields by name.
std::string text(const char* name) { return designer::fieldText(name); }

// Turns a stored "ccyymmdd" into "dd/mm/yy" from character positions 6–7, 4–5 and 2–3. A trimmed
// value of any other length, blank included, gives eight blanks, so a list column keeps its width.
std::string shortDate(const std::string& stored) {
    const std::string d = xb::alltrim(stored);
    if (d.size() != 8) return std::string(8, ' ');
    return d.substr(6, 2) + "/" + d.substr(4, 2) + "/" + d.substr(2, 2);
}

// Seeks "6" plus the type in order 1 of sysfirm and returns the trimmed VV. The VN check rejects a
// found row whose key is not exactly "6" plus the trimmed type. The result is empty when sysfirm
// cannot be selected or no row matches, and callers treat empty as an unknown type.
std::string formTypeName(const std::string& type) {
    areas::Keep keep;
    if (!keep.select("sysfirm")) return {};
    xb::dbSetOrder(1);
    if (!xb::dbSeek(Value::str("6" + type), 0) || xb::alltrim(text("VN")) != "6" + xb::alltrim(type)) return {};
    return xb::alltrim(text("VV"));
}

namespace {

// The nara1 row of a bill that keeps its form: correction code and party from the remark, the form
// number, the book as head, the form date and the flag "1".
void keepFormInBillRows(const std::string& activity, const std::string& bill, const std::string& type,
                        const FormEntry& form) {
    areas::Keep keep;
    if (!keep.select("nara1")) return;
    // The bill key is "x" for a purchase (activity "1") and "s" for anything else, followed by the
    // bill padded to 7; for example, sale bill "123" gives "s123    ". The kind is "6" plus the
    // type padded to one character.
    const std::string key = std::string(activity == "1" ? "x" : "s") + xb::padr(bill, 7);
    const std::string kind = "6" + xb::padr(type, 1);
    xb::dbSetOrder(1);
    // The file lock covers the seek and the possible append, so two entries for the same bill
    // cannot both append a row.
    FILELOCK();
    // An existing row is reused only when its BBN and BDC match exactly. Otherwise a new row is
    // appended carrying the key, the kind and SUBT "1", and the same seek finds it the next time.
    if (!(xb::dbSeek(Value::str(key + kind + "1"), 0) && text("BBN") == key && text("BDC") == kind)) {
        ADDREC();
        xb::fieldPut("BBN", Value::str(key));
        xb::fieldPut("BDC", Value::str(kind));
        xb::fieldPut("SUBT", Value::str("1"));
    }
    // The remark is padded to 10 characters and split into two halves of five. For example, remark
    // "ABC" gives FCORR "ABC  " and a blank BSC. The form number is cut to 12 characters.
    const std::string remark = xb::padr(form.remark, 10);
    xb::fieldPut("FCORR", Value::str(remark.substr(0, 5)));
    xb::fieldPut("BSC", Value::str(remark.substr(5, 5)));
    xb::fieldPut("BOA", Value::str(xb::left(form.number, 12)));
    xb::fieldPut("BGC", Value::str(form.book));
    xb::fieldPut("BDE", Value::str(form.date));
    xb::fieldPut("BVL", Value::str("1"));
    xb::dbCommit();
    UN_LOCK();
}

// Writes the form onto the current record of forms. With own set, the amounts and the remark are
// written as well; only the row being entered uses that, and the other bills keep their own
// amounts. FMD "0" marks the row as entered, which the list shows as "Entered".
void putForm(const FormEntry& form, bool own) {
    if (own) {
        xb::fieldPut("FBA", Value::num(form.billAmount));
        xb::fieldPut("FOA", Value::num(form.formAmount));
        xb::fieldPut("FBP", Value::str(form.remark));
    }
    xb::fieldPut("FFN", Value::str(form.number));
    xb::fieldPut("FFD", Value::str(form.date));
    xb::fieldPut("BOOKN", Value::str(form.book));
    xb::fieldPut("FMD", Value::str("0"));
}

}  // namespace

// The entered row is written first. Its activity, party and form type are then the test that every
// other row must pass before it gets the form.
void recordForm(uint32_t rec, const FormEntry& form, const std::vector<uint32_t>& others) {
    areas::Keep keep;
    if (!keep.select("forms")) return;
    xb::dbGoTo(rec);
    // When the entered row is past the end or deleted, nothing is recorded, including the other
    // rows.
    if (xb::eof() || xb::deleted()) return;
    const std::string activity = text("FAN"), party = text("FPC"), type = text("FFT");
    RECLOCK();
    putForm(form, true);
    xb::dbCommit();
    UN_LOCK();
    for (uint32_t r : others) {
        // The entered row may also be among the picked rows. It is skipped here so that putForm
        // without own cannot overwrite what was just written.
        if (r == rec) continue;
        // forms is selected again on each pass, because the previous pass worked in nara1 through
        // keepFormInBillRows.
        keep.select("forms");
        xb::dbGoTo(r);
        if (xb::eof() || xb::deleted()) continue;
        RECLOCK();
        // Read again under the lock: only a bill of the same party, form type and activity.
        const bool same = text("FAN") == activity && text("FPC") == party && text("FFT") == type;
        if (same) {
            putForm(form, false);
            // The form covers the whole of a bill attached to it.
            if (xb::fieldGet("FOA").n() == 0) xb::fieldPut("FOA", xb::fieldGet("FBA"));
        }
        // The bill is read while the record is still locked. The nara1 row is written after the
        // forms record is unlocked, so the record lock is not held while nara1 is file-locked.
        const std::string bill = text("FBN");
        xb::dbCommit();
        UN_LOCK();
        if (same) keepFormInBillRows(activity, bill, type, form);
    }
}

// Clears the form number, the date and the book, and sets FMD "1" so the row is pending again. The
// amounts and the remark are kept.
void clearForm(uint32_t rec) {
    areas::Keep keep;
    if (!keep.select("forms")) return;
    xb::dbGoTo(rec);
    if (xb::eof() || xb::deleted()) return;
    RECLOCK();
    xb::fieldPut("FFN", Value::str(""));
    xb::fieldPut("FFD", Value::str(""));
    xb::fieldPut("BOOKN", Value::str(""));
    xb::fieldPut("FMD", Value::str("1"));
    xb::dbCommit();
    UN_LOCK();
}

// The party's name comes from master (order 1), read before forms is selected; it is left blank
// when the party is not found.
void addOldBill(const std::string& activity, const std::string& party, const std::string& type, const std::string& bill,
                const std::string& date, double amount) {
    std::string name;
    {
        areas::Keep keep;
        if (keep.select("master")) {
            xb::dbSetOrder(1);
            if (xb::dbSeek(Value::str(party), 0)) name = xb::alltrim(text("MNE"));
        }
    }
    // The new row is pending (FMD "1") and has no form, so the list shows it as "Pending" until a
    // form is entered on it.
    areas::Keep keep;
    if (!keep.select("forms")) return;
    ADDREC();
    xb::fieldPut("FAN", Value::str(activity));
    xb::fieldPut("FPC", Value::str(party));
    xb::fieldPut("PNAME", Value::str(name));
    xb::fieldPut("FFT", Value::str(type));
    xb::fieldPut("FBN", Value::str(bill));
    xb::fieldPut("FBD", Value::str(date));
    xb::fieldPut("FBA", Value::num(amount));
    xb::fieldPut("FMD", Value::str("1"));
    xb::dbCommit();
    UN_LOCK();
}

}  // namespace taxforms

namespace {

using taxforms::shortDate;
using taxforms::text;
using xb::Value;

// --- the list of a party's rows ------------------------------------------------------------------

ViewLine formRowLine() {
    // Builds one list line from the current forms row at fixed columns. Dates go through
    // shortDate, and FMD "0" shows "Entered" while any other value shows "Pending".
    ViewLine l;
    l.text = DVIEW2({{0, viewField("FBN")},
                     {8, shortDate(viewField("FBD"))},
                     {17, viewField("FFT")},
                     {19, MAKESTR(viewFieldNum("FBA"), 12, 2)},
                     {32, viewFieldTrim("FFN")},
                     {48, shortDate(viewField("FFD"))},
                     {57, viewField("FMD") == "0" ? "Entered" : "Pending"},
                     {65, viewFieldTrim("FBP")}},
                    &l.seps);
    return l;
}
std::vector<std::string> formRowKeys() {
    return {"<Dels>=To remove form", "<F3>=To print ST form stmt.", "<OLD BILL>", "<F7>=Selective"};
}

// Ties the list line and the key help to table forms under the code that partyRows passes in c.fl.
const ViewCode kCodesTaxforms[] = {
    {.codes = "\xF4", .line = formRowLine, .source = "forms", .keys = formRowKeys},
};

// The bills of the party's pending rows with a blank remark get the names of their items.
void fillRemarks(const std::string& activity, const std::string& party) {
    // Record numbers are collected first and handled afterwards, because each row's work moves to
    // the bill, product and forms tables. Only pending rows with a blank remark are collected,
    // scanning order 2 from activity plus party for as long as FAN+FPC matches.
    const bool purchase = activity == "1";
    areas::Keep keep;
    if (!keep.select("forms")) return;
    xb::dbSetOrder(2);
    std::vector<uint32_t> recs;
    xb::dbSeek(Value::str(activity + party), 0);
    for (; !xb::eof() && text("FAN") + text("FPC") == activity + party; xb::dbSkip())
        if (text("FMD") == "1" && xb::alltrim(text("FBP")).empty()) recs.push_back(xb::recNo());
    for (uint32_t r : recs) {
        keep.select("forms");
        xb::dbGoTo(r);
        const std::string bill = text("FBN");
        std::string names;
        if (keep.select(purchase ? "pbills" : "bills")) {
            xb::dbSetOrder(1);
            xb::dbSeek(Value::str(bill), 0);
            for (; !xb::eof() && text("BBN") == bill; xb::dbSkip()) {
                // Sale lines with a blank or "0" BOD are passed over; every purchase line counts.
                if (!purchase && (xb::alltrim(text("BOD")).empty() || text("BOD") == "0")) continue;
                std::string item = text("BIC");
                if (keep.select("product")) {
                    xb::dbSetOrder(1);
                    if (xb::dbSeek(Value::str(item), 0)) item = xb::alltrim(text("IIN"));
                    keep.select(purchase ? "pbills" : "bills");
                }
                // The item code is replaced by the product's IIN when it is found, and names
                // already in the text are not added again; for example, items A, B, A give "A,B".
                if (names.find(item) == std::string::npos) names += (names.empty() ? "" : ",") + item;
            }
        }
        if (names.empty()) continue;
        keep.select("forms");
        xb::dbGoTo(r);
        RECLOCK();
        // Checked again under the lock, so a remark written meanwhile is kept; the joined names
        // are cut to 50 characters.
        if (xb::alltrim(text("FBP")).empty()) xb::fieldPut("FBP", Value::str(xb::left(names, 50)));
        xb::dbCommit();
        UN_LOCK();
    }
}

// The other rows the form goes on: picked in the tax-form window among the party's rows of the
// same form type and activity. Picking all of them is refused ("All option not allowed") and the
// window is offered again: a form goes on the bills chosen.
std::vector<uint32_t> pickBillsTaxforms(const std::string& activity, const std::string& party,
                                        const std::string& type) {
    // The window is fed from forms, filtered to the party's rows of this activity and form type in
    // order 2, and the picked record numbers are read from the NU field of vcash2. The result is
    // empty when vcash2 cannot be opened or the window is left with Esc.
    std::vector<uint32_t> recs;
    if (!openVcash2()) return recs;
    areas::Keep keep;
    const std::string filter = "FAN==\"" + activity + "\" .and. FPC==\"" + party + "\" .and. FFT==\"" + type + "\"";
    WindCall w;
    for (;;) {
        keep.select("forms");
        xb::dbSetFilter(filter);
        xb::dbSetOrder(2);
        w = WindCall();
        w.fl = "J";
        WIND(w);
        keep.select("forms");
        // The filter is cleared after each window, so forms is not left filtered for the list.
        xb::dbClearFilter();
        if (w.k == xb::K_ESC || !w.alll) break;
        BWARN(23, "All option not allowed" + rs::GM.text());
    }
    if (w.k == xb::K_ESC) return recs;
    if (keep.select("vcash2"))
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) recs.push_back(uint32_t(xb::fieldGet("NU").n()));
    return recs;
}

// Enter on a row: the form entry.
void formEntry(uint32_t rec, bool selective) {
    // Defaults: the stored book padded to 5 and the number padded to 15; the stored date, or today
    // when it is not 8 characters; a zero form amount becomes the bill amount. "Attach" starts on
    // "Selective" when the row was opened with F7.
    xb::dbSelectArea(std::string_view("forms"));
    xb::dbGoTo(rec);
    const std::string activity = text("FAN"), party = text("FPC"), type = text("FFT");
    Value book = Value::str(xb::padr(text("BOOKN"), 5)), number = Value::str(xb::padr(text("FFN"), 15));
    const std::string stored = xb::alltrim(text("FFD"));
    Value date = Value::date(stored.size() == 8 ? xb::dateFromDtos(stored) : xb::today());
    Value billAmount = xb::fieldGet("FBA"), formAmount = xb::fieldGet("FOA");
    if (formAmount.n() == 0) formAmount = billAmount;
    Value remark = Value::str(xb::padr(text("FBP"), 50)), ok = Value::str("Y");
    std::string attach = selective ? "1" : "0";
    BOX(6, 0, 20, 79);
    xb::dispOutAt(7, 2, "ST Form : " + type + " " + taxforms::formTypeName(type));
    xb::dispOutAt(11, 2, "Bill No.: " + text("FBN") + "   Bill Dt: " + shortDate(text("FBD")));
    // runForm receives the prompts as field numbers 0 to 7. The book prompt returns 0 on Esc or
    // back and 1 otherwise; it looks the code up in area order 1 and accepts a blank book.
    if (!designer::runForm(8, [&](int field) {
            int r = designer::kNotAsked;
            switch (field) {
            case 0: {
                xb::dispOutAt(8, 2, "Book No.:");
                WARN(23, "Enter book code or search letters");
                GetsField f;
                f.row = 8;
                f.col = 12;
                f.lookup = "Y";
                f.kind = "9";
                f.blankOk = true;
                areas::Keep keep;
                keep.select("area");
                xb::dbSetOrder(1);
                GETS(book, f);
                r = f.esc || f.back ? 0 : 1;
                break;
            }
            case 1:
                // Each validator returns true to reject the value and show its message: a blank
                // form number, a missing or zero date, or a bill amount of zero or less.
                r = designer::askField(
                    9, "Form No.:", "Enter TAX FORM no.", number, "'@!'",
                    [](const Value& v) { return xb::alltrim(v.s()).empty(); }, "Invalid tax form no");
                break;
            case 2:
                r = designer::askField(
                    10, "Date    :", "Enter TAX FORM Date:", date, "d",
                    [](const Value& v) { return !v.isDate() || v.j() == 0; }, "Invalid date");
                break;
            case 3:
                r = designer::askField(
                    12, "Bill Amt:", "Enter Actual amount of this bill", billAmount, "'9999999999.99'",
                    [](const Value& v) { return v.n() <= 0; }, " Invalid amount");
                break;
            case 4:
                r = designer::askField(13, "Form Amt:", "Enter TAX FORM amount of this bill", formAmount,
                                       "'9999999999.99'");
                break;
            case 5:
                r = designer::askField(14, "Desc:", "Enter Remark for this entry,If any", remark, "'@S50'");
                break;
            case 6:
                r = designer::askOption(15, "Attach :", "Attach this form to this bill or to selected bills",
                                        {"This bill", "Selective"}, attach);
                break;
            default:
                r = designer::askField(16, "Confirm:", "Confirm this entry", ok, "'!'");
                break;
            }
            return r;
        }))
        return;
    // Anything other than "Y" at the confirmation records nothing.
    if (ok.s() != "Y") return;
    std::vector<uint32_t> others;
    // With "Selective", Esc in the picking window gives no other rows, so only this row gets the
    // form.
    if (attach == "1") others = pickBillsTaxforms(activity, party, type);
    taxforms::FormEntry form;
    form.book = xb::alltrim(book.s());
    form.number = xb::alltrim(number.s());
    form.date = xb::dateToDtos(date.j());
    form.billAmount = billAmount.n();
    form.formAmount = formAmount.n();
    form.remark = xb::alltrim(remark.s());
    taxforms::recordForm(rec, form, others);
}

// The party asked for the list: true with the code, false after Esc.
bool askParty(std::string& party) {
    // Asks until the trimmed code is found in master order 1 with an equal MCE, or until Esc or
    // back, which returns false. A blank or unknown code shows a warning and asks again.
    Value code = Value::str(xb::padr(party, 5));
    for (;;) {
        xb::dispOutAt(5, 2, "Party :");
        WARN(23, "Enter Party code for TAX FORM Mgmt. or search letters");
        GetsField f;
        f.row = 5;
        f.col = 10;
        f.lookup = "Y";
        f.kind = "1";
        areas::Keep keep;
        keep.select("master");
        xb::dbSetOrder(1);
        GETS(code, f);
        if (f.esc || f.back) return false;
        const std::string c = xb::alltrim(code.s());
        if (!c.empty() && xb::dbSeek(Value::str(c), 0) && xb::alltrim(text("MCE")) == c) {
            party = c;
            return true;
        }
        BWARN(23, "Such account not exists" + rs::GM.text());
    }
}

// The list of the party's rows until Esc.
void partyRows(const std::string& activity, const std::string& party) {
    fillRemarks(activity, party);
    for (;;) {
        xb::dbSelectArea(std::string_view("forms"));
        xb::dbSetOrder(2);
        // With no row of the party, the table is moved past the last record, so the list opens at
        // end of file.
        if (!xb::dbSeek(Value::str(activity + party), 0)) xb::dbGoBottom(), xb::dbSkip();
        ViewCall c;
        c.fl = "\xF4";
        c.mes1 = "FORMS MGMT. " + party;
        c.mes2 = "Add Tax form entry";
        c.v2 = activity + party;
        c.co = "FAN+FPC";
        ADDKEYS(std::vector<int>{xb::K_DEL, xb::K_F3, xb::K_F7});
        // c.prg selects the action: "E" leaves the list, "N" adds an old bill, "O" means one of
        // the added keys (read from PROCKEY), and anything else opens the form entry on the
        // current row.
        VIEW(c);
        xb::dbSelectArea(std::string_view("forms"));
        if (c.prg == "E") return;
        if (c.prg == "N") {
            MFPRG1A(activity, party);
            continue;
        }
        // Past the end there is no row to act on, so the list is shown again.
        if (xb::eof()) continue;
        const uint32_t rec = xb::recNo();
        if (c.prg != "O") {
            formEntry(rec, false);
            continue;
        }
        switch (int(rs::PROCKEY.number())) {
        case xb::K_DEL:
            if (designer::confirmed("Press <Y> to confirm the removing of form")) taxforms::clearForm(rec);
            break;
        case xb::K_F3:
            MFPRG1B();
            break;
        case xb::K_F7:
            formEntry(rec, true);
            break;
        default:
            break;
        }
    }
}

}  // namespace

void registerTaxFormViewCodes() {
    // The static initialiser runs registerViewCodes only on the first call, so repeated menu calls
    // register the codes once.
    static const bool registered = (registerViewCodes(kCodesTaxforms), true);
    (void)registered;
}

void MFPRG1() {
    registerTaxFormViewCodes();
    // forms, master, area and nara1 are needed, and the procedure returns when any of them cannot
    // be opened.
    taxforms::FirmTables tables({{"forms", {"fbn", "fan", "fen"}},
                                 {"master", {"mce"}},
                                 {"area", {"ace"}},
                                 {"nara1", {"nara1", "nara2", "nara2a"}}});
    if (!tables.ok()) return;
    // Read only for the remarks of pending rows: a table missing leaves the remark blank.
    const taxforms::FirmTables lines({{"bills", {"bbn"}},
                                      {"pbills", {"pbbn"}},
                                      {"product", {xb::alltrim(rs::MVL.text()) == "K" ? "kiic" : "xiic"}}});
    xb::clearArea(1, 0, 22, xb::kCols - 1);
    WARN(1, "FORMS MGMT. ");
    std::string activity = "0", party;
    // The activity and the party keep the last choice as the default for the next round; 0 from
    // the action prompt leaves the procedure.
    for (;;) {
        if (designer::askOption(4, "Action:", "Select forms of sales or of purchases", {"SALES   ", "PURCHASE"},
                                activity) == 0)
            return;
        if (!askParty(party)) continue;
        partyRows(activity, party);
        xb::clearArea(4, 0, 22, xb::kCols - 1);
    }
}

// The defaults are a blank type, a 7-character blank bill, today's date and a zero amount.
void MFPRG1A(const std::string& activity, const std::string& party) {
    Value type = Value::str(" "), bill = Value::str(xb::space(7)), date = Value::date(xb::today()),
          amount = Value::num(0), ok = Value::str("Y");
    BOX(8, 0, 15, 79);
    if (!designer::runForm(5, [&](int field) {
            int r = designer::kNotAsked;
            switch (field) {
            case 0:
                r = designer::askField(
                    9, "ST Form :", "Press <F1> for Tax Form Type list", type, "'!'",
                    [](const Value& v) {
                        const std::string t = xb::alltrim(v.s());
                        // The type is refused when blank, when it is "0", or when formTypeName
                        // finds no name for it.
                        return t.empty() || t == "0" || taxforms::formTypeName(t).empty();
                    },
                    "Invalid tax form type:");
                break;
            case 1:
                r = designer::askField(
                    10, "Bill No.:", "Enter Bill no. of OLD bill,<P> for pending", bill, "'@!'",
                    [](const Value& v) { return xb::alltrim(v.s()).empty(); }, "Invalid bill no.");
                break;
            case 2:
                r = designer::askField(11, "Bill Dt:", "Enter Date of above bill", date, "d");
                break;
            case 3:
                r = designer::askField(
                    12, "Bill Amt:", "Enter Actual amount of this bill", amount, "'9999999999.99'",
                    [](const Value& v) { return v.n() < 0; }, " Invalid amount");
                break;
            default:
                r = designer::askField(13, "If okay?:", "Press <Y> if okay?", ok, "'!'");
                break;
            }
            return r;
        }))
        return;
    if (ok.s() != "Y") return;
    // A date that is missing or zero is stored as an empty string.
    taxforms::addOldBill(activity, party, xb::alltrim(type.s()), xb::alltrim(bill.s()),
                         date.isDate() && date.j() ? xb::dateToDtos(date.j()) : std::string(), amount.n());
}

namespace {

const xb::ProcDef kTaxFormProcDefs[] = {
    {"MFPRG1", xb::adapt<MFPRG1>, xb::PROC_NOT_FROM_TEXT},
    {"MFPRG2", xb::adapt<MFPRG2>, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

const xb::ProcTable kTaxFormProcs = kTaxFormProcDefs;

}  // namespace kx
