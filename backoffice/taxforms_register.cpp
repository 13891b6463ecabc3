// The registers of a form type (MFPRG2) and the statement of one form (MFPRG1B): the rows gathered
// into the node's work table wforms and printed through the user format of the report or the
// built-in layout.
#include <algorithm>
#include <string>
#include <vector>

#include "backoffice/designer_internal.h"
#include "backoffice/designer_store.h"
#include "backoffice/taxforms.h"
#include "backoffice/taxforms_internal.h"
#include "core/dates_text.h"
#include "core/fields.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/workareas.h"
#include "print/diskf.h"
#include "print/format.h"
#include "print/heading.h"
#include "print/output.h"
#include "print/section.h"
#include "print/words.h"
#include "reports/engine.h"
#include "runtime/dbf/dbf.h"
#include "runtime/out/printer.h"
#include "runtime/term/keys.h"
#include "runtime/term/screen.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "runtime/value/value.h"
#include "runtime/vars/memvar.h"
#include "ui/picklist.h"
#include "ui/ui.h"

namespace kx {

// Sets SCN1 false first, so a printer run never keeps the disk flag of an earlier one. For disk,
// the dialogue gets the trimmed PCONTROL and fills file. Only a finished dialogue that gives a
// name turns SCN1 on and stores that name in MFNAME. Without disk the result is always true.
bool taxforms::openOutput(bool disk, std::string& file) {
    rs::SCN1.set(xb::Value::logic(false));
    if (disk) {
        bool opened = true;
        std::string control = xb::alltrim(rs::PCONTROL.text()), pdf;
        DISKF(file, opened, control, pdf);
        // Esc in the dialogue and an empty name both end the print, with SCN1 left false.
        if (!opened || file.empty()) return false;
        rs::SCN1.set(xb::Value::logic(true));
        rs::MFNAME.set(xb::Value::str(file));
    }
    return true;
}

namespace taxforms {

namespace {

using xb::Value;

// Memory variables set for the printing: HDR before each heading, TF_TITLE and TF_SEQ once for
// each register.
const xb::Var HDR{"HDR"}, TF_TITLE{"TF_TITLE"}, TF_SEQ{"TF_SEQ"};

// Declares the name public and then assigns it; each value handed to the printing goes this way.
void putPublic(const xb::Var& v, const Value& value) {
    xb::declarePublic(v.name());
    v.set(value);
}

// Both tables are indexed by the same clamped sequence number. For example, sequence 2 opens
// wforms on "BOOKN+FFN" and names it "FORM NO.-WISE", while an out-of-range 7 falls to 3.
const char* const kSequenceKeys[] = {"PNAME+FPC", "FBD", "BOOKN+FFN", "FFD"};
const char* const kSequenceWords[] = {"PARTYWISE", "BILL DATE-WISE", "FORM NO.-WISE", "FORM DATE-WISE"};

// Whether the current row of forms belongs to the register.
bool inRegister(const RegisterOptions& o) {
    // The type is padded or cut to one character to match FFT. FAN is "1" for purchase forms and
    // "0" for sales forms.
    if (text("FFT") != xb::padr(o.type, 1) || text("FAN") != (o.purchase ? "1" : "0")) return false;
    const std::string d = xb::alltrim(text(o.byFormDate ? "FFD" : "FBD"));
    // Dates are compared as "yyyymmdd" strings, which sort like the dates, and both ends are
    // included. A row whose chosen date field is blank never belongs.
    return !d.empty() && d >= o.from && d <= o.to;
}

// The page of the default layout: heading, lines, page totals and "Contd." at each page end.
class RegisterPage {
public:
    explicit RegisterPage(const RegisterOptions& o) : o_(o) {
        // PCONTROL "2" writes each line followed by CR LF, with no positioning, no page breaks and
        // no page totals. The break row is 55 for PRNTYPE "1" or PCONTROL "3", and 60 otherwise.
        csv_ = xb::alltrim(rs::PCONTROL.text()) == "2";
        breakAt_ = xb::alltrim(rs::PRNTYPE.text()) == "1" || xb::alltrim(rs::PCONTROL.text()) == "3" ? 55 : 60;
    }
    bool heading() {
        // HDR is "b05" for the summary register and "a05" for the detail register, set again
        // before every heading.
        putPublic(HDR, Value::str(o_.summary ? "b05" : "a05"));
        std::string font = "A";
        bool abort = false;
        // PHEAD moves row_ past the heading; false is returned when it sets abort.
        PHEAD(false, font, 80, row_, abort);
        return !abort;
    }
    void line(const std::string& l, double amount) {
        // The break is tested before a line is written. With breakAt_ 60, lines go on rows up to
        // 60. The next line then puts the page total on row 61 and "Contd." on row 62 before the
        // eject.
        if (!csv_ && row_ > breakAt_) {
            out(int(row_), "Page Totals:" + xb::space(31) + MAKESTR(pageTotal_, 13, 2));
            out(int(row_) + 1, xb::space(70) + "Contd.");
            xb::eject();
            // Each new page raises PG before its heading; pageTotal_ restarts at 0 while total_
            // keeps running.
            prs::PG.set(Value::num(prs::PG.number() + 1));
            row_ = 0;
            pageTotal_ = 0;
            heading();
        }
        out(int(row_), l);
        ++row_;
        pageTotal_ += amount;
        total_ += amount;
    }
    void end() {
        out(int(row_), std::string(80, '-'));
        out(int(row_) + 1, "Total:" + xb::space(37) + MAKESTR(total_, 13, 2));
        row_ += 2;
    }

private:
    void out(int r, const std::string& l) {
        if (csv_) {
            xb::printerOut(l + "\r\n");
            return;
        }
        // Only the printer form positions the line; in CSV the row argument is ignored.
        xb::printerPos(r, 0);
        xb::printerOut(l);
    }
    const RegisterOptions& o_;
    bool csv_ = false;
    // row_ is the next printer row, moved by PHEAD and by each line.
    double row_ = 0, breakAt_ = 60, pageTotal_ = 0, total_ = 0;
};

std::string detailLine() {
    // Columns of 24, 7, 8, 13, 15 and 8 characters, joined by single spaces, add up to exactly 80,
    // the heading's width.
    return xb::padr(text("PNAME"), 24) + " " + xb::padr(text("FBN"), 7) + " " + shortDate(text("FBD")) + " " +
           MAKESTR(xb::fieldGet("FBA").n(), 13, 2) + " " + xb::padr(text("FFN"), 15) + " " + shortDate(text("FFD"));
}

}  // namespace

// Rows are copied out of forms first. They are written after wforms is created with the same
// fields, so the register reads only wforms. Picked records are visited by number and still tested
// against the options; without picks, every record is read in natural order. Returns the number of
// rows written, or 0 when forms or wforms cannot be had.
int gatherRegister(const RegisterOptions& o, const std::vector<uint32_t>* picked) {
    std::vector<designer::Row> rows;
    {
        areas::Keep keep;
        if (!keep.select("forms")) return 0;
        auto take = [&] { rows.push_back(designer::currentRow()); };
        if (picked) {
            for (uint32_t rec : *picked) {
                xb::dbGoTo(rec);
                // A picked record is left out when it is past the end, deleted, or outside the
                // register's type, activity or dates.
                if (!xb::eof() && !xb::deleted() && inRegister(o)) take();
            }
        } else {
            xb::dbSetOrder(0);
            for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
                if (inRegister(o)) take();
        }
    }
    // The field list holds c_str pointers into names, so the names must outlive openWorkTable;
    // being static, they do. All names are pushed before any pointer is taken, so growth of the
    // vector cannot move a string under a pointer.
    static std::vector<std::string> names;
    std::vector<WorkField> fields;
    {
        areas::Keep keep;
        keep.select("forms");
        names.clear();
        const std::vector<xb::FieldDef> defs = xb::dbStruct();
        for (const xb::FieldDef& d : defs) names.push_back(d.name);
        for (size_t i = 0; i < defs.size(); ++i)
            fields.push_back({names[i].c_str(), defs[i].type, defs[i].len, defs[i].dec});
    }
    // Read after the Keep scope has restored the caller's area. wforms stays selected for the
    // appends, and the caller is selected again afterwards unless it was area 0.
    const int caller = xb::currentArea();
    if (!openWorkTable("wforms", fields, "wforms", kSequenceKeys[std::clamp(o.sequence, 0, 3)])) {
        if (caller) xb::dbSelectArea(caller);
        return 0;
    }
    for (const designer::Row& r : rows) {
        xb::dbAppend();
        for (const auto& [name, value] : r) xb::fieldPut(name, value);
    }
    xb::dbCommit();
    if (caller) xb::dbSelectArea(caller);
    return int(rows.size());
}

void printRegister(const RegisterOptions& o) {
    const std::string name = formTypeName(o.type);
    std::string title =
        "STATEMENT OF TAX FORM:(" + name + ")" + " w.e.f." + shortDate(o.from) + " to " + shortDate(o.to);
    bool pending = true, entered = true;
    areas::Keep keep;
    if (!keep.select("wforms")) return;
    xb::dbSetOrder(1);
    // Each row clears one flag: FMD "0" clears pending, and any other value clears entered. So
    // pending stays true only when no row has FMD "0", and entered only when every row has it.
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) (text("FMD") == "0" ? pending : entered) = false;
    // A mix of rows adds nothing. An empty wforms would keep both flags true, which the record
    // count rules out.
    if (xb::lastRec() > 0 && (pending || entered)) title += std::string("   ") + (pending ? "PENDINGS" : "ENTERED");
    putPublic(TF_TITLE, Value::str(title));
    putPublic(TF_SEQ, Value::str(kSequenceWords[std::clamp(o.sequence, 0, 3)]));
    // Page numbering restarts at 1 for each register.
    prs::PG.set(Value::num(1));
    RegisterPage page(o);
    WARN(23, "Printing in progress press <P> to stop print");
    // An abort at the first heading prints no lines and no totals.
    if (!page.heading()) return;
    xb::dbGoTop();
    if (!o.summary) {
        for (; !xb::eof(); xb::dbSkip()) page.line(detailLine(), xb::fieldGet("FBA").n());
    } else {
        // One line a form: its bills counted and added.
        while (!xb::eof()) {
            const std::string key = text("BOOKN") + text("FFN");
            const std::string form = text("FFN"), date = text("FFD"), party = text("PNAME");
            double amount = 0;
            int bills = 0;
            // The inner loop stops on the next form's first row, so the outer loop goes on from
            // there without skipping it.
            for (; !xb::eof() && text("BOOKN") + text("FFN") == key; xb::dbSkip()) {
                amount += xb::fieldGet("FBA").n();
                ++bills;
            }
            page.line(xb::padr(form, 15) + " " + shortDate(date) + " " + xb::padr(party, 25) + " " + MAKESTR(bills, 5) +
                          " " + MAKESTR(amount, 13, 2),
                      amount);
        }
    }
    page.end();
}

// The quantity of a bill: the sum of its lines' quantities (sales or purchase lines).
double billQuantity(bool purchase, const std::string& bill) {
    areas::Keep keep;
    // An empty bill, or a table that cannot be selected, gives 0. Otherwise the whole table is
    // read in natural order, deleted lines are skipped and BBN is trimmed before the comparison.
    if (bill.empty() || !keep.select(purchase ? "pbills" : "bills")) return 0;
    keep.keep(xb::currentArea());
    xb::dbSetOrder(0);
    double q = 0;
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (!xb::deleted() && xb::alltrim(text("BBN")) == bill) q += xb::fieldGet("BQY").n();
    return q;
}

namespace {

// "(CST No." + the central number + ")" and "(SST No." + the state number + ")", each only when
// the number is there.
std::string taxNumbers(const std::string& central, const std::string& state) {
    std::string t;
    // For example, central " 27AB " with state "" gives "(CST No.27AB)"; when both are present
    // they are joined by two spaces.
    if (!xb::alltrim(central).empty()) t = "(CST No." + xb::alltrim(central) + ")";
    if (!xb::alltrim(state).empty()) t += (t.empty() ? "" : "  ") + ("(SST No." + xb::alltrim(state) + ")");
    return t;
}

}  // namespace

void printStatement(bool withQuantity) {
    // The current record's fields are read before any other area is selected; they name the form
    // for the whole statement.
    const std::string activity = text("FAN"), party = text("FPC"), type = text("FFT"), number = text("FFN");
    std::string partyName;
    {
        areas::Keep keep;
        if (keep.select("master")) {
            xb::dbSetOrder(1);
            // The party name comes from master order 1 sought on FPC, and stays "" when the party
            // is not found.
            if (xb::dbSeek(Value::str(party), 0)) partyName = xb::alltrim(text("MNE"));
        }
    }
    const std::string firm = xb::alltrim(rs::CN.text());
    // The tax numbers: the GSTIN as the central number, the TIN as the state number; the party's
    // from its customer row, the firm's GSTIN (the firm keeps no TIN).
    std::string partyNumbers;
    {
        areas::OpenIfNeeded customers("CUSTOMER", "ccc");
        // The central number is cut to 15 characters; the state number is not.
        partyNumbers =
            taxNumbers(xb::left(seekText("customer", party, "CDL"), 15), seekText("customer", party, "CDL1"));
    }
    const std::string firmNumbers = taxNumbers(xb::left(xb::alltrim(rs::CN3.text()), 15), "");
    // A purchase form: the party sold and the firm bought; a sales form the reverse.
    const bool purchase = activity == "1";
    for (const char* name : {"TF_SELLER", "TF_BUYER", "TF_FORM", "TF_SELLNO", "TF_BUYNO"}) xb::declarePublic(name);
    xb::assignMemvar("TF_SELLER", Value::str(purchase ? partyName : firm));
    xb::assignMemvar("TF_BUYER", Value::str(purchase ? firm : partyName));
    xb::assignMemvar("TF_SELLNO", Value::str(purchase ? partyNumbers : firmNumbers));
    xb::assignMemvar("TF_BUYNO", Value::str(purchase ? firmNumbers : partyNumbers));
    xb::assignMemvar("TF_FORM",
                     Value::str(formTypeName(type) + " :" + xb::alltrim(number) + " Dtd:" + shortDate(text("FFD"))));
    std::vector<std::string> lines;
    double total = 0;
    {
        areas::Keep keep;
        keep.select("forms");
        // Order 2 is sought on FAN+FPC and walked while that key holds, so only this party's forms
        // of the same activity are seen. Rows with another form type or number are skipped.
        xb::dbSetOrder(2);
        xb::dbSeek(Value::str(activity + party), 0);
        for (; !xb::eof() && text("FAN") + text("FPC") == activity + party; xb::dbSkip()) {
            if (text("FFT") != type || text("FFN") != number) continue;
            lines.push_back(xb::padr(text("FBN"), 8) + shortDate(text("FBD")) + " " +
                            MAKESTR(xb::fieldGet("FBA").n(), 13, 2) + " " + MAKESTR(xb::fieldGet("FOA").n(), 13, 2) +
                            " " + xb::left(xb::alltrim(text("FBP")), 30));
            // With withQuantity, a second line gives the bill's summed quantity to 3 decimals, for
            // sales or purchase lines by the form's activity.
            if (withQuantity)
                lines.push_back(xb::space(8) +
                                "Quantity :" + MAKESTR(billQuantity(purchase, xb::alltrim(text("FBN"))), 13, 3));
            // The total adds FOA, not FBA, and is the figure later written in words.
            total += xb::fieldGet("FOA").n();
        }
    }
    putPublic(HDR, Value::str("X5a"));
    std::string font = "A";
    double row = 0;
    bool abort = false;
    PHEAD(false, font, 80, row, abort);
    for (const std::string& l : lines) {
        // Here the break comes at row 60 itself, with a rule and "contd." at column 70. There are
        // no page totals, and PG is not raised.
        if (row >= 60) {
            xb::printerPos(int(row), 0);
            xb::printerOut(std::string(80, '-'));
            xb::printerPos(int(row) + 1, 70);
            xb::printerOut("contd.");
            xb::eject();
            row = 0;
            PHEAD(false, font, 80, row, abort);
        }
        xb::printerPos(int(row++), 0);
        xb::printerOut(l);
    }
    ENG();
    std::string words;
    // WORD0 puts the total into words, which are printed after "RUPEES" below the total line.
    WORD0(words, total);
    xb::printerPos(int(row), 0);
    xb::printerOut(std::string(80, '-'));
    xb::printerPos(int(row) + 1, 0);
    xb::printerOut("Total:" + xb::space(32) + MAKESTR(total, 13, 2));
    xb::printerPos(int(row) + 2, 0);
    xb::printerOut("RUPEES" + words);
}

}  // namespace taxforms

namespace {

using taxforms::openOutput;
using taxforms::text;
using xb::Value;

// Prints through the report's user format by the back-office program's engine, which tells when the
// report's body is not built.
void printUserFormat(const std::string& key) { A_PRINT2(key); }

}  // namespace

// Opens forms with the indexes fbn, fan and fen, plus the three other form tables, and ends at
// once if any fails. It then asks the options, takes a format, lets the user pick forms from a
// filtered browse, fills wforms and prints.
void MFPRG2() {
    taxforms::FirmTables tables({{"forms", {"fbn", "fan", "fen"}},
                                 {"crforms", {"crforms"}},
                                 {"chforms", {"chforms"}},
                                 {"cvforms", {"cvforms"}}});
    if (!tables.ok()) return;
    taxforms::RegisterOptions o;
    const int32_t now = xb::today();
    Value from = Value::date(now), to = Value::date(now), type = Value::str(" ");
    std::string activity = "0", sequence = "0", detail = "0", output = "0", range = "0";
    xb::clearArea(1, 0, 22, xb::kCols - 1);
    BOX(4, 0, 14, 79);
    // The callback asks field n and returns kNotAsked for a field it skips. Each validator returns
    // true for a value to refuse: a blank date, a last date before the start, or a type that is
    // blank, "0" or has no name.
    if (!designer::runForm(8, [&](int field) {
            int r = designer::kNotAsked;
            switch (field) {
            case 0:
                r = designer::askField(
                    5, "From date :", "Enter start date from which TAX form stmt. to be print", from, "d",
                    [](const Value& v) { return !v.isDate() || v.j() == 0; }, "Invalid date");
                break;
            case 1:
                r = designer::askField(
                    6, "Last date :", "Enter Last date upto TAX form stmt. to be print", to, "d",
                    [&](const Value& v) { return !v.isDate() || v.j() < from.j(); }, "Last date exeeds the start date");
                break;
            case 2:
                r = designer::askField(
                    7, "Form type :", "Press <F1> for Tax Form Type list", type, "'!'",
                    [](const Value& v) {
                        const std::string t = xb::alltrim(v.s());
                        return t.empty() || t == "0" || taxforms::formTypeName(t).empty();
                    },
                    "Invalid tax form type:");
                break;
            case 3:
                r = designer::askOption(8, "Activity  :", "Select sales or purchase forms", {"Sales", "Purchase"},
                                        activity);
                break;
            case 4:
                r = designer::askOption(9, "Sequence:", "Select the order of the statement",
                                        {"Party-wise    ", "Bill date wise", "Form no. wise ", "Form date wise"},
                                        sequence);
                break;
            case 5:
                // Detail/Summary is asked only for the form-number sequence; otherwise detail
                // keeps "0".
                if (sequence == "2")
                    r = designer::askOption(10, "Detail/Summary:", "Select detail or summary", {"Detail   ", "Summary"},
                                            detail);
                break;
            case 6:
                r = designer::askOption(11, "Output?", "Select the output", {"PRINTER  ", "DISK-FILE"}, output);
                break;
            default:
                r = designer::askOption(12, "Date Range:", "Select the date the range applies to",
                                        {"Bill-Date", "Form-date"}, range);
                break;
            }
            return r;
        }))
        return;
    // The dates become "yyyymmdd" strings for inRegister and the browse filter. The sequence digit
    // becomes a number, so "3" gives 3.
    o.from = xb::dateToDtos(from.j());
    o.to = xb::dateToDtos(to.j());
    o.type = xb::alltrim(type.s());
    o.purchase = activity == "1";
    o.sequence = sequence[0] - '0';
    o.summary = sequence == "2" && detail == "1";
    o.byFormDate = range == "1";

    // "028" is the report's key. RFORMAT replaces it with the chosen format: "" on Esc, or
    // "DEFAULT"/"DEF" for the built-in layout.
    std::string key = "028";
    RFORMAT(key, true);
    if (key.empty()) return;

    WARN(23, "Loading files ! Please wait");
    std::vector<uint32_t> picked;
    bool all = true;
    // The browse shows forms filtered by type, activity and date range, and the filter is cleared
    // before forms is read again. Esc ends the run. When the user did not choose all, the record
    // numbers in vcash2's NU field become the picks, and an empty pick list means all.
    if (openVcash2()) {
        areas::Keep keep;
        keep.select("forms");
        const std::string dateField = o.byFormDate ? "FFD" : "FBD";
        xb::dbSetFilter("FFT==\"" + o.type + "\" .and. FAN==\"" + (o.purchase ? "1" : "0") + "\" .and. " + dateField +
                        ">=\"" + o.from + "\" .and. " + dateField + "<=\"" + o.to + "\"");
        WindCall w;
        w.fl = "J";
        WIND(w);
        keep.select("forms");
        xb::dbClearFilter();
        if (w.k == xb::K_ESC) return;
        if (!w.alll && keep.select("vcash2")) {
            for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) picked.push_back(uint32_t(xb::fieldGet("NU").n()));
            all = picked.empty();
        }
    }
    taxforms::gatherRegister(o, all ? nullptr : &picked);
    std::string file;
    // Output "1" is DISK-FILE. Esc at this point ends the run after wforms has been filled, with
    // nothing printed.
    if (!openOutput(output == "1", file)) return;
    if (key == "DEFAULT" || key == "DEF") {
        // OPRINT("0") and OPRINT("1") bracket the built-in print. The printer is then set to "",
        // and a chosen disk file is shown with DVIEW.
        OPRINT("0");
        taxforms::printRegister(o);
        OPRINT("1");
        xb::setPrinterTo("");
        if (!file.empty()) DVIEW(file);
    } else {
        printUserFormat(key);
    }
}

void MFPRG1B() {
    // The current forms record must carry a form number; otherwise a warning ending with GM is
    // shown.
    if (xb::alltrim(text("FFN")).empty()) {
        BWARN(23, "Tax form not entered" + rs::GM.text());
        return;
    }
    std::string key = "029";
    RFORMAT(key, true);
    if (key.empty()) return;
    // Only "P", in either case, prints; any other key goes to the disk-file dialogue.
    const std::string answer = xb::upper(BWARN(23, "Press <P> to print,any key to Diskfile"));
    // The quantity question is asked only when MVL is "K", since the && skips it otherwise.
    const bool withQuantity = xb::upper(xb::alltrim(rs::MVL.text())) == "K" &&
                              xb::upper(BWARN(23, "Press <Q> with quantity otherwise press any key")) == "Q";
    std::string file;
    if (!openOutput(answer != "P", file)) return;
    if (key != "DEFAULT" && key != "DEF") {
        printUserFormat(key);
        return;
    }
    OPRINT("0");
    taxforms::printStatement(withQuantity);
    OPRINT("1");
    xb::setPrinterTo("");
    if (!file.empty()) DVIEW(file);
}

}  // namespace kx
