// The goods receipt register.
#include "reports/goods_receipt.h"

#include <algorithm>
#include <vector>

#include "core/fields.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/workareas.h"
#include "print/diskf.h"
#include "print/heading.h"
#include "print/output.h"
#include "reports/balance_dialog.h"
#include "reports/register_vars.h"
#include "runtime/dbf/dbf.h"
#include "runtime/out/printer.h"
#include "runtime/term/screen.h"
#include "runtime/value/dates.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "ui/steps.h"
#include "ui/ui.h"

namespace kx::goods_receipt {

using reg::lookUp;
using reg::setVar;
using reg::slashed;
using xb::Value;

namespace {

// Prints the goods receipt register. ask gathers the period, the output (printer or disk file) and
// the per-date eject choice into Options. print runs a Register, whose run walks pbtemp's "pbde"
// order and calls bill for each undeleted row; bill fills the public variables P2 to P21 and
// prints them through the report heading "XB1". pageHead prints "AB1" with the title and page
// number. Every heading is chosen through the public variable HDR, and all printing shares the
// printer row row_, which line and PHEAD move forward.
const xb::Var HDR{"HDR"};
// The line width in characters; the dashed rule and the "Contd." column (132 - 6 = 126 spaces
// before it) come from it.
constexpr int kWidth = 132;

class Register {
public:
    // Keeps a reference to the options, so they must outlive the Register; print holds both on its
    // stack.
    explicit Register(const Options& o) : o_(o) {}
    void run();

private:
    // PHEAD takes row_ by reference, so the row after the heading comes back in row_ for the next
    // output.
    void heading(const char* key) {
        HDR.setPublic(Value::str(key));
        std::string font = "A";
        bool abort = false;
        PHEAD(false, font, kWidth, row_, abort);
    }
    // The "AB1" heading reads HD1 and SSPG, so both are set before it prints; page 3 gives SSPG
    // "Page: 3".
    void pageHead() {
        setVar("HD1", title_);
        setVar("SSPG", "Page: " + std::to_string(page_));
        heading("AB1");
    }
    // After printing at row_, column 0, row_ becomes the printer's row plus one, so the next line
    // goes below whatever was printed.
    void line(const std::string& text) {
        xb::printerPos(int(row_), 0);
        xb::printerOut(text);
        row_ = xb::prow() + 1;
    }
    void bill();

    const Options& o_;
    // The printer row of the next output, a double because PHEAD moves it by reference.
    double row_ = 0;
    int page_ = 1;
    // title_ is the page-head title; date_ is the BDE of the last bill printed, empty before the
    // first bill, which lets bill tell the first date from a change of date.
    std::string title_, date_;
};

// The bill pbtemp stands on, in three rows; after row 60 the page goes on under a new head.
void Register::bill() {
    const std::string bde = ftext("BDE");
    // Every new date updates date_, but only with dayEject does it start a page: the eject is
    // skipped for the first date (date_ still empty), then page_ restarts at 1 under a title
    // carrying that date.
    if (bde != date_) {
        if (o_.dayEject && !date_.empty()) {
            xb::eject();
            row_ = 0;
        }
        date_ = bde;
        if (o_.dayEject) {
            page_ = 1;
            title_ = " DAILY GOODS RECEIPT SHEET Dated:" + slashed(bde);
            pageHead();
        }
    }
    // Past row 60 the page closes with a rule and "Contd.", and the next page takes page_ + 1
    // under the page head; the max keeps the bill rows at row 9 or lower even when the head used
    // fewer rows.
    if (row_ > 60) {
        line(std::string(kWidth, '-'));
        line(std::string(kWidth - 6, ' ') + "Contd.");
        xb::eject();
        row_ = 0;
        ++page_;
        pageHead();
        row_ = std::max(row_, 9.0);
    }
    const std::string party = xb::alltrim(ftext("BSC")), series = xb::alltrim(ftext("BNK2"));
    const std::string number = xb::alltrim(xb::strNum(fnum("BNK"), 10, 0));
    // The series is shown only when it is not empty, "%%" or "%": series "B" with number 123 gives
    // P3 "  B-123" (padded left to 7), while an excluded series gives "    123".
    const bool ownSeries = !series.empty() && series != "%%" && series != "%";
    // Gives the ANE name of the area coded in the field, or "" for a blank field, so no empty code
    // is looked up.
    auto area = [](const char* field) {
        const std::string code = xb::alltrim(ftext(field));
        return code.empty() ? std::string() : xb::alltrim(lookUp("area", code, "ANE"));
    };
    setVar("P2", slashed(bde));
    setVar("P3", xb::padl(ownSeries ? series + "-" + number : number, 7));
    setVar("P4", xb::left(xb::alltrim(lookUp("master", party, "MNE")), 30));
    // CUSTOMER is searched with the party code padded to 5 characters.
    setVar("P14", xb::alltrim(seekText("CUSTOMER", xb::padr(party, 5), "CA1")));
    setVar("P5", xb::alltrim(ftext("Q12")));
    setVar("P6", xb::strNum(fnum("BTOT"), 10, 2));
    setVar("P13", slashed(xb::alltrim(ftext("BNK1"))));
    setVar("P7", area("Q1"));
    setVar("P9", area("Q11"));
    setVar("P16", area("Q2"));
    // Each pair copies one bill field, trimmed, into one public variable.
    const std::pair<const char*, const char*> details[] = {{"P8", "Q10"}, {"P10", "Q3"}, {"P11", "Q7"}, {"P12", "Q13"},
                                                           {"P17", "Q9"}, {"P18", "Q8"}, {"P20", "Q5"}};
    for (const auto& [var, field] : details) setVar(var, xb::alltrim(ftext(field)));
    setVar("P19", slashed(xb::alltrim(ftext("Q4"))));
    setVar("P21", slashed(xb::alltrim(ftext("Q14"))));
    // The bill's tax forms: its "6" + form letter bottom rows, named from the code book.
    std::string forms;
    {
        // The bottom rows in nara1 carry the bill's BBN prefixed with "x", so the seek and the
        // loop both start and stop on that key.
        const std::string key = "x" + ftext("BBN");
        areas::Keep keep;
        if (keep.select("nara1")) {
            xb::dbSetOrder(1);
            for (xb::dbSeek(Value::str(key), 1); !xb::eof() && ftext("BBN") == key; xb::dbSkip()) {
                const std::string bdc = ftext("BDC");
                // A row counts only when it is undeleted and its BDC starts with "6" and has a
                // second character, which is the form letter.
                if (xb::deleted() || bdc.size() < 2 || bdc[0] != '6') continue;
                // The form is named by sysfirm's VV for "6" + letter, or by the bare letter when
                // unnamed; "C" unnamed and "F" named "X" give forms "C,X" and P15 ":C,X", and a
                // bill with no forms gives ":".
                const std::string name = xb::alltrim(lookUp("sysfirm", "6" + bdc.substr(1, 1), "VV"));
                forms += (forms.empty() ? "" : ",") + (name.empty() ? bdc.substr(1, 1) : name);
            }
        }
    }
    setVar("P15", ":" + forms);
    heading("XB1");
}

void Register::run() {
    // MFNAME and SCN1 tell the output layer whether a disk file is being written; SCN1 is cleared
    // again at the end.
    rs::MFNAME.set(Value::str(o_.file));
    rs::SCN1.set(Value::logic(!o_.file.empty()));
    OPRINT("0");
    title_ = " GOODS RECEIPT REGISTER w.e.f.:" + slashed(o_.from) + " to " + slashed(o_.to);
    row_ = 0;
    // Without dayEject the single period title heads the first page here; with it, bill prints
    // each date's head on that date's first bill.
    if (!o_.dayEject) pageHead();
    {
        areas::Keep keep;
        // With no pbtemp or no "pbde" order, only the closing rule is printed.
        if (keep.select("pbtemp") && xb::ordSetFocus("pbde")) {
            // The loop stops at the first BDE past o_.to, so the order must sort BDE as "yyyymmdd"
            // text.
            xb::dbSeek(Value::str(o_.from), 1);
            for (; !xb::eof() && ftext("BDE") <= o_.to; xb::dbSkip())
                if (!xb::deleted()) bill();
        }
    }
    line(std::string(kWidth, '-'));
    xb::eject();
    OPRINT("1");
    // A disk file is shown with DVIEW once the output is closed.
    if (!o_.file.empty()) DVIEW(o_.file);
    rs::SCN1.set(Value::logic(false));
}

using steps::Step;

// Runs three dialog steps through steps::run and returns false when the dialog is left or no disk
// file is accepted. Both dates start at DATE1 and DATE2 and must lie inside that range.
bool ask(Options& o) {
    namespace bd = balance_dialog;
    const std::string y1 = bd::ymdOf(rs::DATE1.value()), y2 = bd::ymdOf(rs::DATE2.value());
    Value first = rs::DATE1.value(), last = rs::DATE2.value();
    int output = 0, eject = 1;
    BOX(11, 20, 15, 70);
    constexpr int L = 22, A = 40;
    std::vector<std::function<Step()>> s;
    s.push_back([&]() -> Step {
        for (;;) {
            xb::dispOutAt(11, L, "Start Date");
            xb::dispOutAt(12, L, "Last Date");
            WARN(23, "Enter start date from which Goods register to be print");
            // A true return from the start-date field leaves the step backwards; from the
            // last-date field it asks again from the start date.
            if (steps::dateField(11, A, first)) return Step::Back;
            if (!bd::inYear(first, y1, y2)) continue;
            WARN(23, "Enter Last date upto Goods register to be print");
            if (steps::dateField(12, A, last) || !bd::inYear(last, y1, y2)) continue;
            // Compared as "yyyymmdd" text, where string order is date order.
            if (bd::ymdOf(last) < bd::ymdOf(first)) {
                BWARN(23, "Last date exeeds the start date");
                continue;
            }
            return Step::Next;
        }
    });
    s.push_back([&] {
        return steps::choose(13, L, A, "Output?:", "Pickup output,To select= " + rs::E.text(), {"PRINTER", "DISK   "},
                             output);
    });
    s.push_back([&] {
        return steps::choose(14, L, A, "Page eject", "Press <Y> if page eject on date change", {"Y", "N"}, eject);
    });
    if (!steps::run(s)) return false;
    o.from = bd::ymdOf(first);
    o.to = bd::ymdOf(last);
    // "Y" is choice 0, so dayEject is on only for "Y"; the starting value 1 preselects "N". Output
    // choice 1 is "DISK".
    o.dayEject = eject == 0;
    if (output == 1) {
        bool ok = false;
        std::string control = rs::PCONTROL.text(), pdf;
        // DISKF proposes "GOODSREG" and fills o.file; a refused file ends the dialog with nothing
        // printed.
        DISKF(o.file, ok, control, pdf, "GOODSREG");
        if (!ok) return false;
    }
    return true;
}

}  // namespace

void print(const Options& o) {
    Register r(o);
    r.run();
}

void MRPRG8() {
    // The firm tables the register reads, open for the run where the program has not opened them.
    const areas::OpenIfNeeded bills("pbtemp", "pbde"), rows("nara1", "nara1"), parties("master", "mce"),
        customers("customer", "ccc"), places("area", "ace"), codes("sysfirm", "sysfirm");
    Options o;
    if (!ask(o)) return;
    // The message depends on whether the run goes to the printer or to a file.
    WARN(23, o.file.empty() ? "Printing in progress press <P> to stop print" : "Processing ");
    print(o);
}

namespace {
// Makes MRPRG8 callable by name, with the PROC_NOT_FROM_TEXT flag.
const xb::ProcDef kGoodsReceiptProcDefs[] = {
    {"MRPRG8", xb::adapt<MRPRG8>, xb::PROC_NOT_FROM_TEXT},
};
}  // namespace

const xb::ProcTable kGoodsReceiptProcs = kGoodsReceiptProcDefs;

}  // namespace kx::goods_receipt
