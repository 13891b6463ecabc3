// The challan-bills statement: the challan links of nara1 against the bills made from them.
#include "reports/challans.h"

#include <array>
#include <cstdio>
#include <cstdlib>

#include "core/fields.h"
#include "core/locking.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/workareas.h"
#include "print/heading.h"
#include "print/output.h"
#include "reports/register_vars.h"
#include "runtime/dbf/dbf.h"
#include "runtime/out/printer.h"
#include "runtime/term/keys.h"
#include "runtime/term/screen.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "ui/browse.h"
#include "ui/picklist.h"
#include "ui/ui.h"
#include "ui/viewcode.h"

namespace kx::challans {

using reg::setVar;
using xb::Value;

namespace {

// The key each PHEAD call is given: heading() sets it public to "P43" for the page head or to
// "D43" for a statement row just before the call.
const xb::Var HDR{"HDR"};

// The link key of a challan number: "99" + the 7-digit text of 1000000 + number.
std::string linkKey(long number) { return "99" + std::to_string(1000000 + number); }

// The BBN of the number's first live link row ("" when none); nara1 selected on its challan order.
std::string linkOf(long number) {
    // The same text is both the seek key and the prefix each scanned row must carry; for challan
    // 42 it is "991000042".
    const std::string key = linkKey(number);
    xb::dbSeek(Value::str(key), 1);
    // Rows are walked while the start of BDC+BOA equals the key, so a deleted link row is passed
    // over and a later live row for the same number still counts.
    for (; !xb::eof() && xb::left(ftext("BDC") + ftext("BOA"), key.size()) == key; xb::dbSkip())
        if (!xb::deleted()) return xb::alltrim(ftext("BBN"));
    // No live row names the number; gather turns this empty text into "NOT".
    return {};
}

// Both the selection and the order must succeed; otherwise gather returns no rows and cancel
// returns false.
bool selectLinks(areas::Keep& keep) { return keep.select("nara1") && xb::ordSetFocus("nara2"); }

// A BBN of "AB12345678" gives "2345678"; a BBN of seven characters or fewer is kept whole.
std::string billKeyOf(const std::string& bbn) { return bbn.size() > 7 ? bbn.substr(bbn.size() - 7) : bbn; }

// What the statement shows of a billed challan; found false when the bill is gone.
struct Billed {
    // The text fields stay empty for an unbilled, cancelled or missing bill, so those rows print a
    // blank date, amount and party.
    bool found = false;
    std::string number, date, total, party;
};
Billed billed(const std::string& key) {
    Billed b;
    areas::Keep keep;
    // A missing btemp, a failed bbn1 order, no exact match or a deleted header each leave found
    // false.
    if (!keep.select("btemp") || !xb::ordSetFocus("bbn1") || !xb::dbSeek(Value::str(key), 0) || xb::deleted()) return b;
    b.found = true;
    const std::string number = xb::alltrim(xb::strNum(fnum("BNK"), 10, 0));
    // Only the last six digits of BNK are shown, right-aligned: 1234567 shows as "234567" and 42
    // as four spaces then "42".
    b.number = xb::padl(number.size() > 6 ? number.substr(number.size() - 6) : number, 6);
    b.date = reg::slashed(ftext("BDE"));
    b.total = xb::strNum(fnum("BTOT"), 9, 2);
    const std::string code = xb::alltrim(ftext("BSC"));
    // The MASTER name of the bill's BSC code, then CA1 from CUSTOMER keyed by that code padded to
    // five, cut to 43 characters.
    b.party = xb::left(xb::alltrim(reg::lookUp("master", code, "MNE")) + " " +
                           xb::alltrim(seekText("CUSTOMER", xb::padr(code, 5), "CA1")),
                       43);
    return b;
}

// These fill the bill-number field P2 for unbilled and cancelled challans.
constexpr const char* kNotBilled = "NOT BILLED**********************";
constexpr const char* kCancelled = "CANCELLED**********************";

void heading(const char* key, double& row) {
    HDR.setPublic(Value::str(key));
    std::string font = "A";
    bool abort = false;
    // row is passed by reference so each call continues from where the last one left it; abort is
    // not read afterwards.
    PHEAD(false, font, 80, row, abort);
}

}  // namespace

std::vector<Row> gather(long from, long to) {
    std::vector<Row> rows;
    areas::Keep keep;
    // No rows at all when nara1 cannot be selected; a from above to also gives none.
    if (!selectLinks(keep)) return rows;
    for (long n = from; n <= to; ++n) {
        const std::string bbn = linkOf(n);
        // One row per number of the inclusive range, in ascending order.
        rows.push_back({n, bbn.empty() ? std::string("NOT") : bbn == "CAN" ? bbn : billKeyOf(bbn)});
    }
    return rows;
}

bool cancel(long number) {
    areas::Keep keep;
    if (!selectLinks(keep)) return false;
    // The number is looked up only after FILELOCK, so the decision to append rests on the table as
    // it stands under the lock.
    FILELOCK();
    const std::string held = linkOf(number);
    if (held.empty()) {
        ADDREC();
        xb::fieldPut("BBN", Value::str("CAN"));
        xb::fieldPut("BDC", Value::str("99"));
        // BDC "99" and BOA "1000000 + number" rebuild linkKey, so linkOf finds this row later.
        xb::fieldPut("BOA", Value::str(std::to_string(1000000 + number)));
        xb::dbCommit();
    }
    UN_LOCK();
    // True when this call appended the row or the number already held "CAN"; a bill key in BBN
    // leaves the table untouched and gives false.
    return held.empty() || held == "CAN";
}

void print(std::vector<Row>& rows, long from, long to, const std::string& file) {
    rs::MFNAME.set(Value::str(file));
    // SCN1 is true only when a file name is given, and it is set false again after OPRINT("1").
    rs::SCN1.set(Value::logic(!file.empty()));
    OPRINT("0");
    setVar("HD1", "Challans-Bills stmt:Challan: " + std::to_string(from) + " To " + std::to_string(to));
    double row = 0;
    heading("P43", row);
    for (Row& r : rows) {
        Billed b;
        // Only billed rows are looked up; a bill no longer in btemp turns the row into "CAN" in
        // the caller's vector.
        if (r.bill != "NOT" && r.bill != "CAN") {
            b = billed(r.bill);
            if (!b.found) r.bill = "CAN";
        }
        if (r.bill == "NOT") b.number = kNotBilled;
        if (r.bill == "CAN") b.number = kCancelled;
        // P1 to P5 must be set before the "D43" heading below reads them.
        setVar("P1", std::to_string(r.number));
        setVar("P2", b.number);
        setVar("P3", b.date);
        setVar("P4", b.total);
        setVar("P5", b.party);
        // Past row 60 the page ends with "Contd." at column 74 and an eject; the page head is
        // printed again, and the body starts no higher than row 8.
        if (row > 60) {
            xb::printerPos(int(row), 0);
            xb::printerOut(std::string(74, ' ') + "Contd.");
            xb::eject();
            row = 0;
            heading("P43", row);
            row = std::max(row, 8.0);
        }
        heading("D43", row);
    }
    xb::printerPos(int(row), 0);
    // A 79-dash closing rule, then the final eject.
    xb::printerOut(std::string(79, '-'));
    xb::eject();
    OPRINT("1");
    rs::SCN1.set(Value::logic(false));
}

namespace {

// The dialog's answers; false when it was left.
bool ask(long& from, long& to, std::string& choice) {
    BOX(7, 20, 19, 60);
    // answer starts as "V", so confirming the last field unchanged views the statement.
    Value start = Value::num(0), end = Value::num(0), answer = Value::str("V");
    // at steps through the starting number, the ending number and the choice; a continue repeats
    // the current field, and Esc or back leaves on the first field but steps back one field on a
    // later one.
    for (int at = 0; at < 3;) {
        GetsField f;
        f.col = 40;
        if (at == 0) {
            xb::dispOutAt(9, 22, "Challan No:-1");
            WARN(23, "Enter starting Challan no.");
            f.row = 9;
            f.mode = "'999999'";
            GETS(start, f);
            if (f.esc || f.back) return false;
            // A negative start is refused, and the same field is asked again.
            if (start.n() < 0) {
                BWARN(23, "Invalid challan no.:" + rs::GM.text());
                continue;
            }
        } else if (at == 1) {
            xb::dispOutAt(11, 22, "Challan No:-2");
            WARN(23, "Enter ending Challan no.");
            f.row = 11;
            f.mode = "'999999'";
            // The ending number is raised to the start before it is edited, so the value offered
            // is never below it.
            if (end.n() < start.n()) end = start;
            GETS(end, f);
            if (f.esc || f.back) {
                --at;
                continue;
            }
            if (end.n() < start.n()) {
                BWARN(23, "Invalid challan no.:" + rs::GM.text());
                continue;
            }
        } else {
            xb::dispOutAt(13, 22, "Choice");
            WARN(23, "Press <P> to print ,Press <V> to view");
            f.row = 13;
            f.mode = "'!'";
            GETS(answer, f);
            if (f.esc || f.back) {
                --at;
                continue;
            }
        }
        ++at;
    }
    from = long(start.n());
    to = long(end.n());
    // Trimmed and upper-cased, so "p" counts as "P"; any other letter makes MRPRG6 stop.
    choice = xb::upper(xb::alltrim(answer.s()));
    return true;
}

// The view's line of a temp row: the challan, then its bill or what became of it.
ViewLine challanLine() {
    ViewLine l;
    const std::string bill = viewFieldTrim("BBN");
    // A bill missing from btemp also leaves found false; since its BBN is not "NOT", the row then
    // shows as cancelled, as print shows it.
    const Billed b = bill == "NOT" || bill == "CAN" ? Billed{} : billed(bill);
    // An unbilled or cancelled challan's text stands in the party's column, which is wide enough.
    if (!b.found)
        l.text = DVIEW2(
            {{0, viewFieldTrim("BOA")}, {8, ""}, {16, ""}, {27, ""}, {37, bill == "NOT" ? kNotBilled : kCancelled}},
            &l.seps);
    else
        l.text =
            DVIEW2({{0, viewFieldTrim("BOA")}, {8, b.number}, {16, b.date}, {27, b.total}, {37, b.party}}, &l.seps);
    return l;
}

// The columns match challanLine's offsets 0, 8, 16, 27 and 37; only five of the eight entries are
// given, and the rest are value-initialized.
constexpr std::array<ViewHead, 8> kChallanHeads = {
    {{0, "Challan"}, {8, "Bill No."}, {16, "Date"}, {27, "Amount"}, {37, "Customer Name & Address"}}};

// The browser's code "d" lays out the challan rows while the view is open; the row it had before
// comes back afterwards.
class ChallanCode {
public:
    // before_ is read before the new entry is registered, so the destructor puts back the entry
    // that was in place; when there was none, nothing is put back.
    ChallanCode() : before_(findViewCode("d")) {
        // Static, so the pointer handed to registerViewCodes stays valid after this object is
        // gone.
        static const ViewCode row{.codes = "d", .line = challanLine, .heads = kChallanHeads, .source = "temp"};
        registerViewCodes(ViewCodeTable(&row, 1));
    }
    ~ChallanCode() {
        if (before_) registerViewCodes(ViewCodeTable(before_, 1));
    }
    // Not copyable, so the earlier entry is restored once only.
    ChallanCode(const ChallanCode&) = delete;
    ChallanCode& operator=(const ChallanCode&) = delete;

private:
    const ViewCode* before_;
};

// The rows in the browser; an unbilled challan chosen and confirmed with Y is cancelled.
void view(const std::vector<Row>& rows, long from, long to) {
    areas::Keep keep;
    // BOA is the index key; BDC is created but left empty.
    if (!openWorkTable("temp", {{"BBN", 'C', 8, 0}, {"BDC", 'C', 2, 0}, {"BOA", 'C', 12, 0}}, "temp", "BOA")) return;
    for (const Row& r : rows) {
        ADDREC();
        xb::fieldPut("BBN", Value::str(r.bill));
        // Padded left to seven characters, so the text order of BOA matches numeric order for
        // numbers of up to seven digits.
        xb::fieldPut("BOA", Value::str(xb::padl(std::to_string(r.number), 7)));
    }
    xb::dbCommit();
    ChallanCode code;
    const std::string title = "Challans-Bills stmt:Challan: " + std::to_string(from) + " To " + std::to_string(to);
    for (;;) {
        ViewCall c;
        c.fl = "d";
        c.mes1 = "Select Challan no. for cancellation ";
        c.mes2 = "<Exit>";
        c.co = "BOA";
        c.heading = title;
        // v1 takes the current row's BOA before the view moves to the top.
        c.v1 = Value::str(ftext("BOA"));
        xb::dbGoTop();
        VIEW(c);
        // An exit of E, O or N, or the end of the table, closes the view; any other exit is a
        // pick.
        if (c.prg == "E" || c.prg == "O" || c.prg == "N" || xb::eof()) break;
        // Only an unbilled challan can be cancelled; picking any other row reopens the view.
        if (xb::alltrim(ftext("BBN")) != "NOT") continue;
        WARN(23, "Press <Y> if challan no. will be treated as cancelled");
        // Any key but Y, in either case, reopens the view unchanged.
        if (xb::upper(std::string(1, char(xb::inkeyWait(0)))) != "Y") continue;
        const long number = std::atol(xb::alltrim(ftext("BOA")).c_str());
        // BBN changes to "CAN" here only when cancel succeeds, so a number another node linked in
        // the meantime keeps showing "NOT".
        if (cancel(number)) {
            xb::fieldPut("BBN", Value::str("CAN"));
            xb::dbCommit();
        }
    }
    xb::dbCloseArea();
}

}  // namespace

void MRPRG6() {
    // The firm tables the statement reads, open for the run where the program has not opened them.
    const areas::OpenIfNeeded links("nara1", "nara1", "nara2"), bills("btemp", "bbn1"), parties("master", "mce"),
        customers("customer", "ccc");
    long from = 0, to = 0;
    std::string choice;
    if (!ask(from, to, choice)) return;
    // Leaving the dialog or answering anything but P or V ends with no output.
    if (choice != "P" && choice != "V") return;
    std::vector<Row> rows = gather(from, to);
    if (choice == "P") {
        // An empty file name sends the statement to the printer.
        print(rows, from, to, "");
        return;
    }
    view(rows, from, to);
}

namespace {
const xb::ProcDef kChallanProcDefs[] = {
    {"MRPRG6", xb::adapt<MRPRG6>, xb::PROC_NOT_FROM_TEXT},
};
}  // namespace

const xb::ProcTable kChallanProcs = kChallanProcDefs;

}  // namespace kx::challans
