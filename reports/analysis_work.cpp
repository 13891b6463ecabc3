// The analysis statements' work table and their view.
#include "reports/analysis_work.h"

#include "core/dates_text.h"
#include "core/fields.h"
#include "core/numbering.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/taxheads.h"
#include "core/workareas.h"
#include "print/diskf.h"
#include "print/heading.h"
#include "print/output.h"
#include "reports/ask.h"
#include "reports/balance_dialog.h"
#include "reports/register_vars.h"
#include "runtime/dbf/dbf.h"
#include "runtime/out/printer.h"
#include "runtime/term/screen.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "ui/picklist.h"
#include "ui/ui.h"

namespace kx::analysis {

using xb::Value;

// The table is made afresh through openWorkTable under the alias and file name "vcash", indexed on
// the key expression given. The field widths set what a stored figure keeps: CRAT keeps 2
// decimals, DRAT, QU and QU1 keep 3, QU2 none and QU3 2.
bool openVcash(const std::string& key) {
    return openWorkTable("vcash",
                         {{"PART", 'C', 100, 0},
                          {"PART1", 'C', 40, 0},
                          {"CRAT", 'N', 15, 2},
                          {"DRAT", 'N', 15, 3},
                          {"QU", 'N', 15, 3},
                          {"QU1", 'N', 15, 3},
                          {"QU2", 'N', 10, 0},
                          {"QU3", 'N', 13, 2},
                          {"VTR", 'C', 8, 0},
                          {"IIC", 'C', 5, 0}},
                         "vcash", key);
}

// Appends a blank record to whatever area is selected and puts the pairs in list order. It neither
// selects vcash nor commits, so the caller must have vcash selected and commit itself.
void vcashRow(std::initializer_list<std::pair<const char*, xb::Value>> fields) {
    xb::dbAppend();
    for (const auto& [name, value] : fields) xb::fieldPut(name, value);
}

// vview is built anew on each call, so rows from an earlier view never stay behind. A text longer
// than 34 characters is cut to the PART width, and each figure is stored with the decimals of its
// column.
void view(const std::vector<ViewRow>& rows, const std::string& code, const std::string& title, int decA, int decB,
          int decC) {
    areas::Keep keep;
    // The viewer shows the fields of a table it has no columns for in order: the text and the
    // three figures.
    if (!openWorkTable("vview",
                       {{"PART", 'C', 34, 0}, {"QA", 'N', 12, decA}, {"QB", 'N', 13, decB}, {"QC", 'N', 14, decC}},
                       "vview", "PART"))
        return;
    // With the index order off, the rows are appended and then paged in record order, which is the
    // order of the vector, not sorted on PART.
    xb::dbSetOrder(0);
    for (const ViewRow& r : rows) {
        xb::dbAppend();
        xb::fieldPut("PART", Value::str(xb::left(r.text, 34)));
        xb::fieldPut("QA", Value::num(r.a, decA));
        xb::fieldPut("QB", Value::num(r.b, decB));
        xb::fieldPut("QC", Value::num(r.c, decC));
    }
    // The commit comes before the viewer reads the table, and the move to the top makes the view
    // open on the first row.
    xb::dbCommit();
    xb::dbGoTop();
    SVIEW(code, title, "");
    // vview is closed once the viewer returns, so it does not stay open after the view.
    xb::dbCloseArea();
}

// Esc on the start date gives Back. Esc on the last date only restarts the loop, so the labels are
// drawn again and the start date is asked once more with its current value. The dates are compared
// as "yyyymmdd" text, which is fixed in width and so sorts in date order.
steps::Step askPeriod(int row, int col, int at, const PeriodText& t, bool inYear, xb::Value& from, xb::Value& to) {
    namespace bd = balance_dialog;
    for (;;) {
        xb::dispOutAt(row, col, t.startLabel);
        xb::dispOutAt(row + 1, col, t.lastLabel);
        WARN(23, t.startPrompt);
        if (!ask::date(from, row, at, inYear)) return steps::Step::Back;
        WARN(23, t.lastPrompt);
        if (!ask::date(to, row + 1, at, inYear)) continue;
        if (bd::ymdOf(to) < bd::ymdOf(from)) {
            BWARN(23, std::string(t.refusal) + rs::GM.text());
            continue;
        }
        return steps::Step::Next;
    }
}

namespace {

// The columns of one look-up table: its alias, the index it opens with, the code and name fields,
// and the look-up kind handed to GETS.
struct CodeTable {
    const char *alias, *index, *codeField, *nameField, *lookupKind;
};
// The edition letter is the first letter of MVL, trimmed and upper-cased. Items use the kiic index
// and look-up "K" in edition K, and xiic with "I" in any other edition. Area leaves the switch and
// takes the AREA table, which has the same ACE and ANE fields as the area1 groups.
CodeTable tableOf(CodeKind kind) {
    const bool k = xb::upper(xb::left(xb::alltrim(rs::MVL.text()), 1)) == "K";
    switch (kind) {
    case CodeKind::Account:
        return {"MASTER", "mce", "MCE", "MNE", "1"};
    case CodeKind::Item:
        return {"PRODUCT", k ? "kiic" : "xiic", "IIC", "IIN", k ? "K" : "I"};
    case CodeKind::Group:
    case CodeKind::OtherGroup:
        return {"AREA1", "ace1", "ACE", "ANE", "9"};
    case CodeKind::Area:
        break;
    }
    return {"AREA", "ace", "ACE", "ANE", "9"};
}

}  // namespace

// f is not called at all when the alias is not open or has no order on BDE. The walk starts at the
// seek of from in that order and stops at the first header whose trimmed BDE sorts after to.
// Deleted headers are skipped, as are keys that are blank, that start with '*', or that are made
// of zeros only.
void eachBill(const char* alias, const std::string& from, const std::string& to,
              const std::function<void(const std::string& key)>& f) {
    areas::Keep keep;
    if (!keep.select(alias)) return;
    const int order = GETORDER("BDE", true);
    if (order == 0) return;
    xb::dbSetOrder(order);
    for (xb::dbSeek(Value::str(from), 1); !xb::eof() && ftextRtrim("BDE") <= to; xb::dbSkip()) {
        const std::string key = ftext("BBN");
        if (xb::deleted() || key.empty() || key[0] == '*' ||
            xb::alltrim(key).find_first_not_of('0') == std::string::npos)
            continue;
        f(key);
        // f may select other areas, so the header table is selected again before the skip moves to
        // the next header.
        xb::dbSelectArea(alias);
    }
}

// area_ stays 0 when the alias is not open, and then each() does nothing. The order is looked up
// once here, so each bill does not look it up again.
BillLines::BillLines(const char* alias, const char* order) : area_(xb::areaOf(alias)) {
    if (area_ == 0) return;
    areas::Keep keep;
    keep.keep(area_);
    xb::dbSelectArea(area_);
    order_ = GETORDER(order, true);
}

// The loop runs while BBN equals key exactly, untrimmed, so key must be given as the field stores
// it. When no order was found, the table's current order is used for the seek.
void BillLines::each(const std::string& key, const std::function<void()>& f) const {
    if (area_ == 0) return;
    const int caller = xb::currentArea();
    xb::dbSelectArea(area_);
    if (order_) xb::dbSetOrder(order_);
    for (xb::dbSeek(Value::str(key), 1); !xb::eof() && ftext("BBN") == key; xb::dbSkip()) {
        if (xb::deleted()) continue;
        f();
        // f may leave another area selected, so the lines table is selected again before the skip.
        xb::dbSelectArea(area_);
    }
    xb::dbSelectArea(caller);
}

// The fields are read from the selected area, so the bill header must be selected. For a purchase,
// BNK is formatted 10 wide with no decimals and then trimmed. For example, series "A" with BNK 42
// gives "A-42", and a blank series gives "42".
std::string billNumber(bool purchase, const std::string& key) {
    if (!purchase) return GETBNO(key);
    const std::string series = ftextTrim("BNK2"), number = xb::alltrim(MAKESTR(fnum("BNK"), 10, 0));
    return series.empty() ? number : series + "-" + number;
}

// MFNAME and SCN1 are set before OPRINT("0") opens the output, and SCN1 is cleared again at the
// end. row is the printer row, and PHEAD moves it on through its reference.
void printPages(const std::string& file, const Printout& p, size_t count, const std::function<void(size_t)>& fill,
                const std::function<void()>& finish) {
    rs::MFNAME.set(Value::str(file));
    rs::SCN1.set(Value::logic(!file.empty()));
    OPRINT("0");
    double row = 0;
    int page = 1;
    // Each layout is printed by placing its code in the public HDR and calling PHEAD at the
    // current row with a width of 80.
    auto heading = [&](const std::string& key) {
        xb::Var("HDR").setPublic(Value::str(key));
        std::string font = "A";
        bool abort = false;
        PHEAD(false, font, 80, row, abort);
    };
    auto head = [&] {
        reg::setVar("DPAGE", "Page: " + std::to_string(page));
        heading(p.head);
    };
    head();
    for (size_t i = 0; i < count; ++i) {
        // The break is checked before a row is filled, not after. If row reaches 61 after row i-1,
        // contd is put at row 61, the page is ejected, and the head is printed again on page 2
        // before row i. A row that starts at row 60 can therefore run past it, and the foot has no
        // break check at all.
        if (row > 60) {
            xb::printerPos(int(row), p.contdCol);
            xb::printerOut(p.contd);
            xb::eject();
            row = 0;
            ++page;
            head();
        }
        fill(i);
        // With layoutOf set, each row picks its own layout. Otherwise every row prints p.row.
        heading(p.layoutOf ? p.layoutOf(i) : p.row);
    }
    if (finish) finish();
    if (!p.foot.empty()) heading(p.foot);
    xb::eject();
    OPRINT("1");
    rs::SCN1.set(Value::logic(false));
}

// file holds the name taken in the dialog. The result is DISKF's ok flag.
bool askFile(std::string& file, const char* proposed) {
    bool ok = false;
    std::string control = rs::PCONTROL.text(), pdf;
    DISKF(file, ok, control, pdf, proposed);
    return ok;
}

// A factor of 0 becomes 1, so quantities multiplied by it are not wiped out. For example, NT2 of
// 12 gives 12, and NT2 of 0 gives 1.
double packFactor() {
    const std::string edition = xb::upper(xb::left(xb::alltrim(rs::MVL.text()), 1));
    const double f = fnum(edition == "K" ? "IQU" : edition == "A" ? "IGP6" : "NT2");
    return f == 0 ? 1 : f;
}

std::string lineGodown() {
    const bool a = xb::upper(xb::left(xb::alltrim(rs::MVL.text()), 1)) == "A";
    return a ? xb::left(ftext("BED"), 5) : ftext("GOD");
}

// The table is opened, when needed, before the blank check. The code is padded to 5 for the seek,
// and the name found is trimmed.
std::string nameOf(CodeKind kind, const std::string& code) {
    const CodeTable t = tableOf(kind);
    areas::OpenIfNeeded open(t.alias, t.index);
    if (xb::alltrim(code).empty()) return {};
    return xb::alltrim(seekText(t.alias, xb::padr(code, 5), t.nameField));
}

// The value is padded to 5 characters for GETS. On Esc or the back key, false is returned and code
// is left as it was.
bool askCode(CodeKind kind, int row, int col, const std::string& prompt, const std::string& refusal, std::string& code,
             const std::function<std::string(const std::string&)>& check) {
    const CodeTable t = tableOf(kind);
    areas::OpenIfNeeded open(t.alias, t.index);
    Value v = Value::str(xb::padr(code, 5));
    for (;;) {
        WARN(23, prompt);
        GetsField f;
        f.row = row;
        f.col = col;
        f.lookup = "Y";
        f.kind = t.lookupKind;
        if (kind == CodeKind::Area) f.group = "0";
        if (kind == CodeKind::Group) f.group = "C";
        if (kind == CodeKind::OtherGroup) f.group = "L";
        {
            areas::Keep keep;
            keep.select(t.alias);
            xb::dbSetOrder(1);
            GETS(v, f);
        }
        if (f.esc || f.back) return false;
        // The answer is trimmed and upper-cased: " ab" becomes "AB", which is sought as "AB   ".
        // check runs before the existence test, and an empty code is refused.
        const std::string c = xb::upper(xb::alltrim(v.isStr() ? v.s() : std::string()));
        if (check)
            if (const std::string why = check(c); !why.empty()) {
                BWARN(23, why + rs::GM.text());
                continue;
            }
        if (c.empty() || xb::alltrim(seekText(t.alias, xb::padr(c, 5), t.codeField)) != c) {
            BWARN(23, refusal + rs::GM.text());
            continue;
        }
        code = c;
        return true;
    }
}

}  // namespace kx::analysis
