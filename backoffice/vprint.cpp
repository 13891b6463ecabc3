// Voucher printing: the checklist's work table, its built-in layout, the notes and slips, and the
// menu procedure.
#include "backoffice/vprint.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "accounts/stock.h"
#include "backoffice/procs.h"
#include "core/dates_text.h"
#include "core/fields.h"
#include "core/folders.h"
#include "core/locking.h"
#include "core/narration.h"
#include "core/printfiles.h"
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
#include "runtime/expr/expr.h"
#include "runtime/out/printer.h"
#include "runtime/sys/files.h"
#include "runtime/term/screen.h"
#include "runtime/value/dates.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "select/selection.h"
#include "select/selmenu.h"
#include "ui/browse.h"
#include "ui/ui.h"

namespace kx {

namespace {

using xb::Value;

// Public variable HDR carries the key of the sys3 heading row that PHEAD prints; headingVprint
// sets it before every call, so the layout is picked by this variable and not by an argument.
const xb::Var HDRVprint{"HDR"};

// The printing of a heading row of sys3 at the printer's row; the row after it.
double headingVprint(const char* key, double row) {
    // Set before PHEAD runs, because PHEAD reads the row key from HDR.
    HDRVprint.setPublic(Value::str(key));
    std::string font = "A";
    bool abort = false;
    // PHEAD prints at row and moves row past what it printed, so the value returned is where the
    // next output starts; font and width stay fixed at "A" and 80 for every heading here.
    PHEAD(false, font, 80, row, abort);
    return row;
}

// The T_ and N_ values are published this way just before a headingVprint call, so the heading row
// printed next can show them.
void setText(const char* name, const std::string& text) { xb::Var(name).setPublic(Value::str(text)); }

// DTC0 mode 3 turns the stored date text into its printed form; a non-text result becomes "", so
// callers can concatenate it without checking.
std::string slashDateVprint(const std::string& ymd) {
    const Value v = DTC0(Value::str(ymd), 3);
    return v.isStr() ? v.s() : std::string();
}

// The key of the last duehundi row of a hundi line (voucher key + the line's 3-digit serial) whose
// due date passes the test; false when there is none.
template <class Test>
bool lastDueRow(const std::string& voucher, double serial, Test ok, std::string& due, double& rate) {
    // The serial is rounded and clamped to 0..999 so that it always fills exactly three digits:
    // serial 7.4 gives "007", and with the 8-wide voucher the TVRN key is 11 characters.
    char s[16];
    std::snprintf(s, sizeof s, "%03d", std::clamp(int(std::lround(serial)), 0, 999));
    const std::string key = xb::padr(voucher, 8) + s;
    areas::Keep keep;
    // DUEHUNDI is opened on tvrn only when it is not already open; the Keep above restores the
    // caller's selected area on return.
    areas::OpenIfNeeded dh("DUEHUNDI", "tvrn");
    if (!keep.select("DUEHUNDI")) return false;
    xb::dbSetOrder(1);
    bool found = false;
    // Every row of the key is visited and each passing row overwrites due and rate, so the last
    // passing row in index order wins: with rows due D1 < D2 < D3 and a test that passes D1 and
    // D2, the result is D2.
    for (xb::dbSeek(Value::str(key), 0); !xb::eof() && ftext("TVRN") == key; xb::dbSkip())
        if (ok(ftextTrim("DUEDT"))) {
            due = ftextTrim("DUEDT");
            rate = fnum("IRATE");
            found = true;
        }
    return found;
}

// The hundi posting of voucher whose line serial (IRATE) is serial: its amount and its due-date
// mark; false when there is none.
bool hundiPosting(const std::string& voucher, double serial, double& amount, std::string& paid, std::string& date) {
    areas::Keep keep;
    if (!keep.select("TRANS")) return false;
    // Order 2 of TRANS runs by voucher key, which the loop's TVR comparison depends on.
    xb::dbSetOrder(2);
    const std::string key = xb::padr(voucher, 8);
    for (xb::dbSeek(Value::str(key), 0); !xb::eof() && ftext("TVR") == key; xb::dbSkip())
        if (std::lround(fnum("IRATE")) == std::lround(serial)) {
            // The amount is taken without sign, and a non-empty DUEDT is what callers read as the
            // hundi being marked paid.
            amount = std::fabs(fnum("TAT"));
            paid = ftextTrim("DUEDT");
            date = ftext("TDE");
            return true;
        }
    return false;
}

// Index expressions for ftemp1. Every choice starts with TDE, so the list always runs date by date
// and the chosen order only applies within a date.
const char* orderKey(ListOrder o) {
    switch (o) {
    case ListOrder::VoucherWise:
        // 10000000+VNO makes the number fixed-width text so it sorts as a number: VNO 9 gives
        // "10000009", which comes before VNO 25's "10000025".
        return "TDE+VTYPE+STR(10000000+VNO,8)";
    case ListOrder::SeriesWise:
        return "TDE+VTYPE";
    case ListOrder::AccountWise:
        return "TDE+TCE";
    case ListOrder::AsEntered:
        break;
    }
    // AsEntered, and any value not listed, falls back to date then voucher key.
    return "TDE+TVR";
}

}  // namespace

std::string voucherPeriodRefusal(const std::string& from, const std::string& to) {
    // The texts are compared as strings, which follows date order for the DTOS texts dtos
    // produces; equal dates pass, and an empty start date is never refused.
    return from > to ? "Starting date exceeds ending date:" : std::string();
}

// Fills FTEMP with the trans rows the list asks for and leaves it selected, indexed and at its
// top; returns the number of rows written, or -1 when the table or its indexes cannot be made.
int fillVoucherList(const VoucherList& list) {
    areas::OpenIfNeeded trans("TRANS", "tde1", "tvr");
    std::vector<xb::FieldDef> fields;
    {
        areas::Keep keep;
        if (!keep.select("TRANS")) return -1;
        fields = xb::dbStruct();
    }
    // An FTEMP still open from an earlier list is closed before its file is created again, and the
    // area selected before is restored.
    if (const int open = xb::areaOf("FTEMP")) {
        const int here = xb::currentArea();
        xb::dbSelectArea(open);
        xb::dbCloseArea();
        xb::dbSelectArea(here);
    }
    const std::string file = folders::ydi() + "\\ftemp";
    // FTEMP takes the exact field layout of trans, so every row can be copied field by field by
    // name.
    if (!xb::dbCreate(file, fields)) return -1;
    // The rows to copy, read first so that the hundi look-ups may move trans.
    std::vector<std::vector<Value>> rows;
    std::vector<std::string> names;
    for (const xb::FieldDef& f : fields) names.push_back(f.name);
    const bool hundi = list.choice == VoucherChoice::Hundi, interest = list.choice == VoucherChoice::Interest;
    {
        areas::Keep keep;
        keep.select("TRANS");
        const std::string filter = xb::alltrim(list.selection);
        std::optional<xb::Expr> test;
        // The selection is compiled once; an empty selection means every row passes.
        if (!filter.empty()) test = xb::compile(filter);
        xb::dbSetOrder(1);
        // All and Selective start at the first row on or after the start date (soft seek) and stop
        // past the end date; Hundi and Interest scan the whole table with no date bound.
        const bool byDate = list.choice == VoucherChoice::All || list.choice == VoucherChoice::Selective;
        if (byDate)
            xb::dbSeek(Value::str(list.from), 1);
        else
            xb::dbGoTop();
        for (; !xb::eof(); xb::dbSkip()) {
            const std::string tde = ftext("TDE");
            // The break is correct only because order 1 runs by TDE.
            if (byDate && tde > list.to) break;
            if (ftext("TVR") == "00000000" || xb::deleted()) continue;
            const std::string type = ftextTrim("VTYPE");
            if (hundi && (type != "H" || !ftextTrim("DUEDT").empty())) continue;
            if (interest && type != "I") continue;
            if (test && !test->test()) continue;
            std::vector<Value> r;
            for (const std::string& n : names) r.push_back(xb::fieldGet(n));
            rows.push_back(std::move(r));
        }
    }
    // Values are found by the field's position in names, the same order in which each row was
    // read.
    auto at = [&names](const std::vector<Value>& r, const char* n) -> const Value& {
        return r[size_t(std::find(names.begin(), names.end(), n) - names.begin())];
    };
    // A value of another type reads as "" here and as 0 in num, so later code never needs to check
    // types.
    auto text = [&](const std::vector<Value>& r, const char* n) {
        const Value& v = at(r, n);
        return v.isStr() ? v.s() : std::string();
    };
    auto num = [&](const std::vector<Value>& r, const char* n) {
        const Value& v = at(r, n);
        return v.isNum() ? v.n() : 0.0;
    };

    // Area 0 selects a free work area for FTEMP.
    xb::dbSelectArea(0);
    if (!xb::dbUseArea(true, file, "FTEMP", 0)) return -1;
    int written = 0;
    for (const std::vector<Value>& r : rows) {
        std::string due;
        double rate = 0, hundiAmount = 0;
        if (hundi) {
            // The test accepts every date, so the hundi line's last due row gives the due date and
            // its rate.
            if (!lastDueRow(
                    text(r, "TVR"), num(r, "IRATE"), [](const std::string&) { return true; }, due, rate)) {
                // With no due row the list's own due date stands in and the rate is 0, so the line
                // always passes the test below.
                due = list.due;
                rate = 0;
            }
            // Hundi lines due after the asked due date are left out.
            if (due > list.due) continue;
        } else if (interest) {
            // An interest posting's DUEDT links it to its hundi line: the first 8 characters are
            // the voucher key and the next 3 the line serial, so a link of the voucher key plus
            // "005" gives serial 5; a link shorter than 11 characters gives serial 0.
            const std::string link = text(r, "DUEDT");
            const std::string voucher = link.substr(0, std::min<size_t>(8, link.size()));
            const double serial = link.size() >= 11 ? std::atof(link.substr(8, 3).c_str()) : 0;
            std::string paid, hundiDate;
            // When no hundi posting matches, the amount stays 0 and paid and hundiDate stay empty.
            hundiPosting(voucher, serial, hundiAmount, paid, hundiDate);
            const std::string own = text(r, "TDE");
            // The due date is the latest due row not after the interest posting's own date; with
            // none, the hundi posting's date is used.
            if (!lastDueRow(
                    voucher, serial, [&own](const std::string& d) { return d <= own; }, due, rate))
                due = hundiDate;
            // Matured drops interest whose due date is after the list's end date; Pending drops
            // interest whose hundi posting already carries a DUEDT mark.
            if (list.interest == InterestOption::Matured && due > list.to) continue;
            if (list.interest == InterestOption::Pending && !paid.empty()) continue;
        }
        xb::dbAppend();
        for (size_t i = 0; i < names.size(); ++i) xb::fieldPut(names[i], r[i]);
        // TVR2 receives the derived due date; for hundi lines IRATE, which held the serial, is
        // overwritten with the due row's rate, and for interest lines TAT0 holds the hundi amount.
        if (hundi || interest) {
            xb::fieldPut("TVR2", Value::str(due));
            if (hundi) xb::fieldPut("IRATE", Value::num(rate, 2));
            if (interest) xb::fieldPut("TAT0", Value::num(hundiAmount, 2));
        }
        ++written;
    }
    xb::dbCommit();
    // ftemp1 follows the chosen order and ftemp2 is always date plus voucher; both are made before
    // the list is printed.
    if (!xb::dbCreateIndex(folders::ydi() + "\\ftemp1", orderKey(list.order)) ||
        !xb::dbCreateIndex(folders::ydi() + "\\ftemp2", "TDE+TVR"))
        return -1;
    // Indexes are cleared and set again so that exactly these two are open, with ftemp1 as order
    // 1.
    xb::dbClearIndex();
    xb::dbSetIndex(folders::ydi() + "\\ftemp1");
    xb::dbSetIndex(folders::ydi() + "\\ftemp2");
    xb::dbSetOrder(1);
    xb::dbGoTop();
    return written;
}

void printDefaultChecklist(const std::string& from, const std::string& to) {
    // Printer type "1" or control "3" marks a short page, which moves the last body row from 60 to
    // 50.
    const bool shortPage = xb::alltrim(rs::PRNTYPE.text()) == "1" || xb::alltrim(rs::PCONTROL.text()) == "3";
    const double lastRow = 60 - (shortPage ? 10 : 0);
    const std::string rule(80, '-');
    // The page counter starts again at 1 for each checklist.
    prs::PG.set(Value::num(1));
    setText("T_PERIOD", slashDateVprint(from) + " - " + slashDateVprint(to));
    double row = headingVprint("T01", double(xb::prow()));
    areas::Keep keep;
    if (!keep.select("FTEMP")) return;
    // FTEMP's order 1 starts with TDE, so stopping past the end date ends the list; postings with
    // TTE "3" are not printed.
    for (xb::dbGoTop(); !xb::eof() && ftext("TDE") <= to; xb::dbSkip()) {
        if (ftextTrim("TTE") == "3") continue;
        // Page break: a rule and "contd." close the page, then a new page starts with its number
        // raised and the heading printed from row 0.
        if (row > lastRow) {
            xb::printerPos(int(row), 0);
            xb::printerOut(rule);
            xb::printerPos(int(row) + 1, 74);
            xb::printerOut("contd.");
            xb::eject();
            prs::PG.set(Value::num(prs::PG.number() + 1));
            row = headingVprint("T01", 0);
            // FTEMP is selected again because printing the heading can change the selected area.
            keep.select("FTEMP");
        }
        // The posting's values are read before the master look-up moves to another table.
        const std::string account = ftext("TCE"), tvr = ftext("TVR"), ent = ftext("ENT");
        const double amt = fnum("TAT");
        std::string name;
        {
            areas::Keep look;
            areas::OpenIfNeeded master("MASTER", "mce");
            if (look.select("MASTER")) {
                xb::dbSetOrder(1);
                // An account not found in MASTER prints with an empty name.
                if (xb::dbSeek(Value::str(account), 0)) name = ftextRtrim("MNE") + " " + ftextRtrim("CA2");
            }
        }
        setText("T_KEY", tvr);
        setText("T_ACC", account);
        setText("T_AMT", xb::strNum(std::fabs(amt), 10, 2));
        setText("T_DATE", slashDateVprint(ftext("TDE")));
        // A negative amount prints as Debit; the amount itself is shown without sign.
        setText("T_SIDE", amt < 0 ? " Debit" : "Credit");
        setText("T_NAME", xb::left(name, 44));
        row = headingVprint("T02", row);
        // The narration is broken into pieces of at most 55 characters; only the first carries the
        // label, and each piece uses a row.
        const std::vector<std::string> pieces = strBreak(readNarration(tvr, ent), 55);
        for (size_t i = 0; i < pieces.size(); ++i) {
            xb::printerPos(int(row), i == 0 ? 2 : 13);
            xb::printerOut(i == 0 ? "Description: " + pieces[i] : pieces[i]);
            ++row;
        }
        // Reselected because the heading and the narration read move away from FTEMP.
        keep.select("FTEMP");
    }
    // A closing rule follows the last posting before the page is ejected.
    xb::printerPos(int(row), 0);
    xb::printerOut(rule);
    xb::eject();
}

// --- notes and slips -----------------------------------------------------------------------------

namespace {

// One printed line of a note or slip: its text and its amount without sign.
struct NoteLine {
    std::string narration;
    double amount = 0;
};

// A document of the fixed layout: its heading texts, lines and footer, placed on the printer page.
class Document {
public:
    // Choice 2 makes a credit/debit note, any other choice a pay-in slip; the lines are read at
    // construction, so print only lays them out.
    Document(const std::string& voucher, int choice, const std::string& account, uint32_t rec)
        : voucher_(xb::padr(voucher, 8)), note_(choice == 2), party_(account) {
        read(rec);
    }
    void print();

private:
    void read(uint32_t rec);
    void head(int page);
    void at(int row, int col, const std::string& text) {
        xb::printerPos(row, col);
        xb::printerOut(text);
    }

    // Voucher key padded to 8, so it compares equal to TVR.
    std::string voucher_;
    bool note_;
    // The account whose postings a note lists; for a slip, the account whose postings are left
    // out.
    std::string party_;
    // True unless a picked posting of a note is negative; chooses title, wording and which side of
    // the postings is listed.
    bool credit_ = true;
    // Date of the voucher's last posting read, and the reference number printed in place of the
    // voucher's number.
    std::string date_, reference_;
    std::vector<NoteLine> lines_;
    // start_ is the page row where this document begins; row_ is the row the heading prints at.
    int start_ = 0, row_ = 0;
};

void Document::read(uint32_t rec) {
    areas::Keep keep;
    areas::OpenIfNeeded trans("TRANS", "tde1", "tvr");
    if (!keep.select("TRANS")) return;
    // For a note picked from a record, party, side and voucher come from that posting and replace
    // the values passed in.
    if (note_ && rec > 0) {
        xb::dbGoTo(rec);
        party_ = ftext("TCE");
        credit_ = fnum("TAT") >= 0;
        voucher_ = ftext("TVR");
        // TVR2 is used as the reference only when it reads as a positive number.
        if (std::atof(ftextTrim("TVR2").c_str()) > 0) reference_ = ftextTrim("TVR2");
    }
    xb::dbSetOrder(2);
    for (xb::dbSeek(Value::str(voucher_), 0); !xb::eof() && ftext("TVR") == voucher_; xb::dbSkip()) {
        const double amt = fnum("TAT");
        date_ = ftext("TDE");
        const bool mine = xb::rtrim(ftext("TCE")) == xb::rtrim(party_);
        // A note takes the party's postings on the picked side (credit: amounts above 0, debit:
        // below 0); a slip takes the other accounts' positive postings. For a slip of a voucher
        // with the party at -500 and two cheque lines at +300 and +200, the two cheque lines are
        // printed.
        const bool take = note_ ? mine && (credit_ ? amt > 0 : amt < 0) : !mine && amt > 0;
        if (!take) continue;
        std::string text = xb::rtrim(readNarration(voucher_, ftext("ENT")));
        if (!note_) {
            std::string name, ca2;
            areas::Keep look;
            areas::OpenIfNeeded master("MASTER", "mce");
            const std::string code = ftext("TCE");
            if (look.select("MASTER")) {
                xb::dbSetOrder(1);
                if (xb::dbSeek(Value::str(code), 0)) name = ftextRtrim("MNE"), ca2 = ftextRtrim("CA2");
            }
            // Slip lines add the account's name and CA2, and the whole text is cut at 110
            // characters.
            text = xb::left(text + "::" + name + "," + ca2, 110);
        }
        lines_.push_back({text, std::fabs(amt)});
    }
}

// Fills the heading texts for a page and prints heading C01 at row_; name and address come from
// MASTER and CUSTOMER by the party code and stay empty when not found.
void Document::head(int page) {
    std::string name, ca1, ca4, ca5, ca6;
    {
        areas::Keep look;
        areas::OpenIfNeeded master("MASTER", "mce"), customer("CUSTOMER", "ccc");
        if (look.select("MASTER")) {
            xb::dbSetOrder(1);
            if (xb::dbSeek(Value::str(party_), 0)) name = ftextRtrim("MNE");
        }
        if (look.select("CUSTOMER")) {
            xb::dbSetOrder(1);
            if (xb::dbSeek(Value::str(party_), 0)) {
                ca1 = ftextRtrim("CA1"), ca4 = ftextRtrim("CA4");
                ca5 = ftextRtrim("CA5"), ca6 = ftextRtrim("CA6");
            }
        }
    }
    // A party code starting with L or M switches the wording to a letter to the party ("your
    // account").
    const bool letter = !party_.empty() && (party_[0] == 'L' || party_[0] == 'M');
    const std::string word = credit_ ? "Credited " : "Debited ";
    const std::string title = !note_ ? "PAY-IN-SLIP" : credit_ ? "CREDIT NOTE" : "DEBIT NOTE";
    const std::string sentence = !note_   ? "Kindly accept the cheques for clearing as detailled below:"
                                 : letter ? "We have " + word + "your account as detailed below:"
                                          : "The following amount is " + word + " as detailed below:";
    // Without a reference the number is characters 6 to 8 of the voucher key. Pages after the
    // first show only the last digit of their number (page 12 shows "2"); page 1 shows a space.
    const std::string number = "No." + (reference_.empty() ? voucher_.substr(5, 3) : reference_) +
                               " Dated:" + slashDateVprint(date_) + "   " +
                               (page > 1 ? std::to_string(page % 10) : std::string(" "));
    const std::string left[] = {xb::rtrim(rs::CN1.text()), xb::rtrim(rs::CN2.text()),
                                "Phones:(O)" + xb::rtrim(rs::CN10.text()) + " (R)" + xb::rtrim(rs::CN11.text()),
                                number};
    const std::string right[] = {"To: " + name, "    " + ca1, "    " + ca4, "    " + ca5};
    // The title is centred in 96 columns: "CREDIT NOTE" has 11 characters, so (96-11)/2 = 42
    // spaces go before it.
    setText("N_TITLE", xb::space(long(96 - title.size()) / 2) + title);
    setText("N_FIRM", xb::rtrim(rs::CN.text()));
    // Each of N_HEAD1..N_HEAD4 is the left text padded or cut to 60 columns, a "|", and the
    // matching right-hand text.
    for (int i = 0; i < 4; ++i)
        setText(("N_HEAD" + std::to_string(i + 1)).c_str(), xb::padr(xb::left(left[i], 60), 60) + "|" + right[i]);
    setText("N_SENT", sentence + "     " + ca6);
    row_ = int(headingVprint("C01", row_));
}

void Document::print() {
    ENG();  // the number words of the total
    const int here = xb::prow();
    // A document begun while the printer is on rows 21 to 49 uses the lower half of the page from
    // row 36; otherwise it starts at row 0. With the printer at row 40 it starts at 40.
    start_ = here >= 21 && here <= 49 ? 36 : 0;
    if (start_ > 0 && here > start_) start_ = here;  // never backwards on the page
    row_ = start_;
    int page = 1;
    head(page);
    // Body lines run from 11 to 28 rows below the start, 47 to 64 for a lower-half document.
    int bodyEnd = start_ + 28;
    int row = start_ + 11;
    double total = 0;
    int serial = 0;
    // A continued page closes with a rule and "Contd.", then starts at the top with a new heading
    // and body rows 12 to 28.
    auto nextPage = [&] {
        at(row, 0, std::string(96, '-'));
        at(row + 1, 90, "Contd.");
        xb::eject();
        ++page;
        start_ = 0;
        row_ = 0;
        head(page);
        bodyEnd = 28;
        row = 12;
    };
    for (const NoteLine& l : lines_) {
        if (row > bodyEnd) nextPage();
        const std::string s = xb::strNum(++serial, 2, 0);
        total += l.amount;
        setText("N_AMT", xb::strNum(l.amount, 13, 2));
        if (note_) {
            // A note line shows its first 50 characters padded with dashes to 75 columns, then
            // ">", with the amount on the same row.
            setText("N_TEXT", xb::padr(s + ". " + xb::left(l.narration, 50), 75, '-') + ">");
            row = int(headingVprint("C2C", row));
            setText("N_AMT", "");
            // Continuation rows carry 50 characters each and no amount, up to 200 characters: a
            // 130-character narration prints 0-49, then 50-99 and 100-129.
            for (size_t from = 50; from < std::min<size_t>(l.narration.size(), 200); from += 50) {
                if (row > bodyEnd) nextPage();
                setText("N_TEXT", "    " + l.narration.substr(from, 50));
                row = int(headingVprint("C2C", row));
            }
        } else {
            // A slip line prints its whole text on one row through layout C02.
            setText("N_TEXT", s + ". " + l.narration);
            row = int(headingVprint("C02", row));
        }
    }
    // With few lines the footer still starts at the body's end, so it sits in the same place on
    // every document.
    row = std::max(row, bodyEnd);
    std::string words;
    // WORD0 writes the total in words, which the ENG call at the start prepares for.
    WORD0(words, total);
    const bool letter = !party_.empty() && (party_[0] == 'L' || party_[0] == 'M');
    setText("N_AMT", xb::strNum(total, 13, 2));
    setText("N_WORDS", xb::left("RUPEES" + words, 120));
    setText("N_SIGN", !note_ ? std::string(76, ' ') + "Authorised Signatory"
                      : letter
                          ? "Please acknowledge the receipt of above.                            Authorised Signatory"
                          : "Receipt by                                                         Authorised Signatory");
    // After the footer and 4 more rows, a document ending past row 50 ejects the page; otherwise
    // the printer moves to row 35, so the next document begins in the lower half at row 36.
    row = int(headingVprint("C03", row)) + 4;
    if (row > 50) {
        xb::eject();
    } else {
        while (xb::prow() < 35) xb::printerPos(xb::prow() + 1, 0);
    }
}

}  // namespace

void MTPRG(const std::string& voucher, int choice, const std::string& account, uint32_t rec) {
    // The document is read and printed at once; MTPRG4 brackets it with OPRINT.
    Document(voucher, choice, account, rec).print();
}

// --- the menu procedure --------------------------------------------------------------------------

namespace {

// A date asked at row, col; false on Esc, back on the back key.
bool askDateVprint(int row, int col, const std::string& prompt, Value& v, bool& back) {
    // The "d" kind makes askStockField ask for a date; back is set when the back key is used.
    return askStockField(row, col, prompt, v, back, "d");
}

// A value that is not a date, or a blank date (julian 0), gives "".
std::string dtos(const Value& v) { return v.isDate() && v.j() ? xb::dateToDtos(v.j()) : std::string(); }

// The tables voucher printing reads, opened when not open and closed again at the end.
struct Tables {
    // Each table is opened only when not already open and closed again when the Tables object
    // goes, which MTPRG4 holds across one menu action.
    areas::OpenIfNeeded trans{"TRANS", "tde1", "tvr"}, nara{"NARA", "nara"}, master{"MASTER", "mce"},
        customer{"CUSTOMER", "ccc"}, sysfirm{"SYSFIRM", "sysfirm"}, duehundi{"DUEHUNDI", "tvrn"},
        crforms{"CRFORMS", "crforms"}, chforms{"CHFORMS", "chforms"}, cvforms{"CVFORMS", "cvforms"};
};

// The area selected before is restored unless it was the area closed.
void closeArea(const char* alias) {
    if (const int a = xb::areaOf(alias)) {
        const int here = xb::currentArea();
        xb::dbSelectArea(a);
        xb::dbCloseArea();
        if (here != a) xb::dbSelectArea(here);
    }
}

// The two work tables this printing makes: FTEMP for the lists and TEMP_0 for each format print.
void closeWork() {
    closeArea("FTEMP");
    closeArea("TEMP_0");
}

// The postings of one print in the node's work table temp_0 (the layout of trans), made afresh
// and left open for the voucher format's body; false when it cannot be made.
bool fillTemp0(const std::vector<std::vector<Value>>& rows, const std::vector<std::string>& names) {
    std::vector<xb::FieldDef> fields;
    {
        areas::Keep keep;
        if (!keep.select("TRANS")) return false;
        fields = xb::dbStruct();
    }
    // TEMP_0 is closed before its file is created again, so each print starts with only its own
    // postings.
    closeArea("TEMP_0");
    const std::string file = folders::ydi() + "\\temp_0";
    if (!xb::dbCreate(file, fields)) return false;
    areas::Keep keep;
    xb::dbSelectArea(0);
    if (!xb::dbUseArea(true, file, "TEMP_0", 0)) return false;
    for (const std::vector<Value>& r : rows) {
        xb::dbAppend();
        // A row shorter than names fills only its leading fields.
        for (size_t i = 0; i < names.size() && i < r.size(); ++i) xb::fieldPut(names[i], r[i]);
    }
    xb::dbCommit();
    return true;
}

// The current row of the selected table as values of the named fields.
std::vector<Value> rowOf(const std::vector<std::string>& names) {
    std::vector<Value> r;
    for (const std::string& n : names) r.push_back(xb::fieldGet(n));
    return r;
}

// The field names of trans.
std::vector<std::string> postingFields() {
    std::vector<std::string> names;
    areas::Keep keep;
    if (!keep.select("TRANS")) return names;
    for (const xb::FieldDef& f : xb::dbStruct()) names.push_back(f.name);
    return names;
}

// One print of the voucher format key over the postings of temp_0, the voucher key in STVR. A file
// output is the file named before; its text is returned ("" for the printer).
std::string printVoucherFormat(const std::string& key, const std::string& voucher, bool toFile,
                               const std::string& file) {
    // The voucher format reads the voucher key from STVR and the output choice from SCN1 and
    // MFNAME.
    xb::Var("STVR").setPublic(Value::str(voucher));
    rs::SCN1.set(Value::logic(toFile));
    rs::MFNAME.set(Value::str(file));
    A_PRINT2(key);
    // TEMP_0 is closed after each print so that the next fillTemp0 can make it again.
    closeArea("TEMP_0");
    if (!toFile) return {};
    // The file is read by MFNAME as it stands after the print.
    return xb::memoRead(xb::alltrim(rs::MFNAME.text()));
}

}  // namespace

// The disk-file dialogue for a file proposed by name; false when it was left.
bool diskFileOutput(const std::string& proposed) {
    std::string file, control = xb::alltrim(rs::PCONTROL.text()), pdf;
    bool disk = false;
    // DISKF fills the file name, whether disk output was chosen, and the printer control.
    DISKF(file, disk, control, pdf, proposed);
    // The printer destination is reset after the dialogue, whatever the answer.
    xb::setPrinterTo("");
    if (!disk) return false;
    rs::SCN1.set(Value::logic(true));
    rs::MFNAME.set(Value::str(file));
    rs::PCONTROL.set(Value::str(control));
    return true;
}

// The output of a list: printer, the view file or a disk file asked by name. False when left.
bool chooseListOutput(int row, int col, const std::string& proposed) {
    // 1 is the printer, 2 the view file, 3 a disk file, and 0 comes back on Esc.
    const int out =
        chooseOption(row, col, "Pickup output option,To select= \x11\xd9 ", {"PRINTER", "VIEW   ", "DISK   "}, 1);
    if (out == 0) return false;
    // Only printer output leaves SCN1 false; view and disk both write a file.
    rs::SCN1.set(Value::logic(out != 1));
    // The view file's name is set here; a disk file's name is set by the disk dialogue below.
    rs::MFNAME.set(Value::str(out == 2 ? viewPrintFile() : std::string()));
    if (out == 2) rs::PCONTROL.set(Value::str("0"));
    // For disk output the result is the dialogue's, so leaving the file dialogue counts as leaving
    // the output choice.
    return out != 3 || diskFileOutput(proposed);
}

namespace {

// Cheques through the user format key: each line of the list in turn is the only posting of
// temp_0 and prints through the voucher format; a file output holds every cheque in list order.
void printCheques(const std::string& key) {
    // The output choice is read before the loop because each format print sets SCN1 and MFNAME
    // again.
    const bool toFile = rs::SCN1.isTrue();
    const std::string file = xb::alltrim(rs::MFNAME.text());
    const std::vector<std::string> names = postingFields();
    std::vector<std::vector<Value>> lines;
    {
        areas::Keep keep;
        if (!keep.select("FTEMP")) return;
        // Order 1 is the list's chosen sequence, voucher-wise for cheques.
        xb::dbSetOrder(1);
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (!xb::deleted()) lines.push_back(rowOf(names));
    }
    const size_t tvr = size_t(std::find(names.begin(), names.end(), "TVR") - names.begin());
    std::string all, printed = file;
    for (const std::vector<Value>& line : lines) {
        if (!fillTemp0({line}, names)) {
            BWARN(23, "Work table temp_0 cannot be made");
            return;
        }
        // Each cheque's text is appended to all; a missing TVR field gives an empty key.
        all += printVoucherFormat(key, tvr < line.size() ? line[tvr].s() : std::string(), toFile, file);
        // The name after the last print is the file the joined text is written to.
        printed = xb::alltrim(rs::MFNAME.text());
    }
    rs::SCN1.set(Value::logic(false));
    if (!toFile || printed.empty()) return;
    // The joined text of every cheque replaces the file's contents, which is then viewed.
    xb::memoWrit(printed, all, false);
    DVIEW(printed);
}

void voucherList(bool cheques) {
    // Format 013 is the voucher list and 014 the cheque list; RFORMAT may change the key, and an
    // empty key leaves.
    std::string key = cheques ? "014" : "013";
    RFORMAT(key, true);
    key = xb::alltrim(key);
    if (key.empty()) return;
    const bool builtIn = key == "DEFAULT" || key == "DEF";
    xb::clearArea(3, 0, 22, 79);
    BOX(4, 20, 17, 79);
    xb::dispOutAt(5, 22, "Start date:");
    xb::dispOutAt(6, 22, "upto:");
    // The start date defaults to DATE1 or today; the end date is today, or DATE2 when that is
    // earlier.
    Value d1 = rs::DATE1.value().isDate() ? rs::DATE1.value() : Value::date(xb::today());
    Value d2 = Value::date(xb::today());
    if (rs::DATE2.value().isDate() && rs::DATE2.value().j() < d2.j()) d2 = rs::DATE2.value();
    VoucherList list;
    Value due = Value::date(xb::today());
    int step = 0;
    // Cheques are listed voucher-wise from all vouchers or a selection (the default).
    int vouchers = cheques ? 2 : 1, option = 2, order = cheques ? 1 : 4;
    // Steps 0-5 ask start date, end date, output, vouchers, the vouchers' extra question and the
    // sequence; Esc or back on a step returns to the one before, and Esc on either date leaves.
    while (step < 6) {
        bool back = false;
        switch (step) {
        case 0:
            if (!askDateVprint(5, 34, "Enter starting date for voucher check list", d1, back)) return;
            step = 1;
            break;
        case 1:
            if (!askDateVprint(6, 34, "Enter ending date for checklist", d2, back)) return;
            if (back) {
                step = 0;
                break;
            }
            // A start after the end is refused and the end date is asked again.
            if (const std::string why = voucherPeriodRefusal(dtos(d1), dtos(d2)); !why.empty()) {
                BWARN(23, why);
                break;
            }
            step = 2;
            break;
        case 2:
            xb::dispOutAt(7, 22, "Printer/View/Diskfile?");
            if (!chooseListOutput(8, 34, "vouchers")) {
                step = 1;
                break;
            }
            step = 3;
            break;
        case 3:
            xb::dispOutAt(11, 22, "Vouchers:");
            vouchers = chooseOption(
                11, 34, "Option to process entries,To select= \x11\xd9 ",
                cheques ? std::vector<std::string>{"All vouchers", "Selective"}
                        : std::vector<std::string>{"All vouchers", "Selective", "Hundi vouchers", "Interest vouchers"},
                vouchers);
            // Esc restores the default choice and goes back to the output question.
            if (vouchers == 0) {
                vouchers = cheques ? 2 : 1;
                step = 2;
                break;
            }
            step = 4;
            break;
        case 4:
            // Selective runs MRP5Z before its filter is built; Hundi asks its due date and
            // Interest its report type first; All keeps no selection.
            if (vouchers == 2) {
                MRP5Z();
                list.selection = buildPostingFilter().header;
            } else if (vouchers == 3) {
                xb::dispOutAt(15, 22, "Due Date");
                if (!askDateVprint(15, 34, "Enter last due date for hundi checklist", due, back)) {
                    step = 3;
                    break;
                }
                list.selection = buildPostingFilter().header;
            } else if (vouchers == 4) {
                xb::dispOutAt(15, 22, "Option?");
                option = chooseOption(15, 34, "Pickup report type,To select= \x11\xd9 ",
                                      {"Date matured", "All          ", "Intr.Pending"}, option);
                if (option == 0) {
                    option = 2;
                    step = 3;
                    break;
                }
                list.selection = buildPostingFilter().header;
            }
            step = 5;
            break;
        case 5:
            // Cheques skip the sequence question and keep order 1, voucher-wise.
            if (cheques) {
                step = 6;
                break;
            }
            xb::dispOutAt(16, 22, "Sequence:");
            order = chooseOption(16, 34, "Pickup voucher list sequence,To select= \x11\xd9 ",
                                 {"Voucher wise", "Series wise", "A/c wise", "As entered"}, order);
            if (order == 0) {
                order = 4;
                step = 3;
                break;
            }
            step = 6;
            break;
        }
    }
    list.from = dtos(d1);
    list.to = dtos(d2);
    list.due = dtos(due);
    // The menu numbers map to the enums by position: vouchers 1-4 to All, Selective, Hundi,
    // Interest, and order 1-4 to VoucherWise, SeriesWise, AccountWise, AsEntered.
    list.choice = VoucherChoice(vouchers - 1);
    // Report type 1 is Matured, 3 Pending and 2 All.
    list.interest = option == 1 ? InterestOption::Matured : option == 3 ? InterestOption::Pending : InterestOption::All;
    list.order = ListOrder(order - 1);
    WARN(23, "Loading files! please wait");
    if (fillVoucherList(list) < 0) {
        BWARN(23, "Work table ftemp cannot be made");
        return;
    }
    // SDATE, EDATE and DDATE are published for the user formats to read.
    xb::Var("SDATE").setPublic(d1);
    xb::Var("EDATE").setPublic(d2);
    xb::Var("DDATE").setPublic(due);
    // A user cheque format prints each cheque through TEMP_0; any other user format prints over
    // FTEMP directly.
    if (!builtIn && cheques) {
        printCheques(key);
        return;
    }
    if (!builtIn) {
        A_PRINT2(key);
        return;
    }
    // The file name is taken before printing so the view afterwards opens the file that was
    // written.
    const std::string file = xb::alltrim(rs::MFNAME.text());
    // OPRINT("0") and OPRINT("1") bracket the built-in checklist's printing.
    OPRINT("0");
    WARN(23, "Printing in progress press <P> to stop print");
    printDefaultChecklist(list.from, list.to);
    OPRINT("1");
    if (rs::SCN1.isTrue()) DVIEW(file);
    rs::SCN1.set(Value::logic(false));
}

// Notes and pay-in slips of the vouchers picked in the browser from a start date: choice 2 prints
// the credit or debit note of the posting picked, choice 3 the pay-in slip of its voucher.
void notesAndSlips(int choice) {
    // Notes and slips use format 014, the same as the cheque form.
    std::string key = "014";
    RFORMAT(key, true);
    key = xb::alltrim(key);
    if (key.empty()) return;
    const bool builtIn = key == "DEFAULT" || key == "DEF";
    xb::clearArea(3, 0, 22, 79);
    BOX(4, 20, 8, 60);
    xb::dispOutAt(5, 22, "Start Date");
    Value start = Value::date(xb::today());
    for (;;) {
        bool back = false;
        // Esc or the back key on the start date leaves.
        if (!askDateVprint(5, 34, "Enter starting date for voucher selection", start, back) || back) return;
        // A start before DATE1 is refused and asked again.
        if (rs::DATE1.value().isDate() && start.isDate() && start.j() < rs::DATE1.value().j()) {
            BWARN(23, "Beyond the financial year:");
            continue;
        }
        break;
    }
    for (;;) {
        areas::Keep keep;
        if (!keep.select("TRANS")) return;
        xb::dbSetOrder(1);
        // The browser opens at the first posting on or after the start date.
        xb::dbSeek(Value::str(dtos(start)), 1);
        ViewCall c;
        c.fl = "Q";
        c.mes1 = "Select voucher to print";
        c.co = "TDE";
        VIEW(c);
        // "E" ends the selection; "N", or a browse ending past the last row, opens the browser
        // again.
        if (c.prg == "E") return;
        if (c.prg == "N" || xb::eof()) continue;  // the browser's first line adds nothing here
        const uint32_t rec = xb::recNo();
        const std::string voucher = ftext("TVR"), account = ftext("TCE");
        const std::string answer = xb::upper(BWARN(23, "Press <Y> to print,<D> to disk"));
        // D asks for a disk file and leaving that dialogue ends the selection; Y prints; any other
        // key returns to the browser.
        if (answer == "D") {
            if (!diskFileOutput(choice == 2 ? "note" : "slip")) return;
        } else if (answer == "Y") {
            rs::SCN1.set(Value::logic(false));
        } else {
            continue;
        }
        const std::string file = xb::alltrim(rs::MFNAME.text());
        // With a user format every live posting of the picked voucher goes to TEMP_0 and prints
        // through that format, whatever the choice.
        if (!builtIn) {
            // Every posting of the voucher through the voucher format.
            const std::vector<std::string> names = postingFields();
            std::vector<std::vector<Value>> postings;
            {
                areas::Keep rows;
                rows.select("TRANS");
                SETORDER("TVR");
                for (xb::dbSeek(Value::str(voucher), 0); !xb::eof() && ftext("TVR") == voucher; xb::dbSkip())
                    if (!xb::deleted()) postings.push_back(rowOf(names));
            }
            if (!fillTemp0(postings, names)) {
                BWARN(23, "Work table temp_0 cannot be made");
                return;
            }
            const bool toFile = rs::SCN1.isTrue();
            printVoucherFormat(key, voucher, toFile, file);
            if (toFile) DVIEW(xb::alltrim(rs::MFNAME.text()));
            rs::SCN1.set(Value::logic(false));
            continue;
        }
        OPRINT("0");
        // The built-in layout prints a note for choice 2 and a pay-in slip for choice 3.
        MTPRG(voucher, choice, account, rec);
        OPRINT("1");
        if (rs::SCN1.isTrue()) DVIEW(file);
        rs::SCN1.set(Value::logic(false));
    }
}

}  // namespace

void MTPRG4() {
    const std::string screen = xb::saveScreen();
    xb::clearArea(3, 0, 22, 79);
    BOX(5, 30, 10, 50);
    // 1 and 4 print lists (4 the cheque list), 2 and 3 notes and slips; 0 is Esc.
    const int choice = chooseOption(6, 32, "Select option to print",
                                    {"Voucher-LIST", "Cr/dr note", "Voucher form", "Cheque  form"}, 1);
    if (choice == 0) {
        xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, screen);
        return;
    }
    WARN(23, "Loading files! please wait");
    {
        Tables tables;
        if (choice == 1 || choice == 4)
            voucherList(choice == 4);
        else
            notesAndSlips(choice);
        // The work tables are closed while the block's tables are still held, before Tables closes
        // what it opened.
        closeWork();
    }
    xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, screen);
}

namespace {

xb::Value pMTPRG(xb::Args& a) {
    // Arguments: voucher, choice (2, a note, when absent), account and record number (0 when
    // absent, so the voucher and account passed are used as they are).
    MTPRG(a.text(0), a.has(1) ? a.integer(1) : 2, a.text(2), a.has(3) ? uint32_t(a.num(3)) : 0);
    return xb::Value();
}

// Both procedures are registered with PROC_NOT_FROM_TEXT.
const xb::ProcDef kVoucherPrintProcDefs[] = {
    {"MTPRG4", xb::adapt<MTPRG4>, xb::PROC_NOT_FROM_TEXT},
    {"MTPRG", pMTPRG, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

// The table through which these procedures are registered.
const xb::ProcTable kVoucherPrintProcs = kVoucherPrintProcDefs;

}  // namespace kx
