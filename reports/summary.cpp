// The summary's dialog: the format, what it gathers, the period, the output, the summary head and
// line, the order, the sub-totals and the bills and vouchers to process, remembered per format;
// the summary gathered and printed.
#include "reports/summary.h"

#include <cctype>
#include <cstdio>
#include <functional>

#include "core/fields.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/runstate_main.h"
#include "core/workareas.h"
#include "print/diskf.h"
#include "print/format.h"
#include "print/section.h"
#include "reports/engine.h"
#include "reports/register.h"
#include "reports/register_vars.h"
#include "reports/settings.h"
#include "reports/summary_fixed.h"
#include "returns/tdsinf.h"
#include "runtime/dbf/dbf.h"
#include "runtime/out/printer.h"
#include "runtime/term/keys.h"
#include "runtime/term/screen.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "select/selection.h"
#include "ui/picklist.h"
#include "ui/steps.h"
#include "ui/ui.h"

namespace kx {

using xb::Value;

namespace sum {

// Gives a date or string value as "yyyymmdd" text: a date becomes its dtos form, or "" when it is
// blank (zero day number); a string is trimmed; any other type gives "".
std::string ymd(const Value& v) {
    if (v.isDate()) return v.j() ? xb::dateToDtos(v.j()) : std::string();
    return v.isStr() ? xb::alltrim(v.s()) : std::string();
}

// Sets a public memory variable, which the format and the gathering read by name.
void put(const std::string& name, Value v) { xb::setPublic(name, std::move(v)); }

// Lets DISKF take the file name for a disk output under the "SUMMARY" name, then clears the
// printer target. Returns whether a disk file was chosen; the dialog's last step ends the dialog
// when it is false.
bool askDiskFile(std::string& file) {
    bool disk = false;
    std::string control = rs::PCONTROL.text(), pdf;
    DISKF(file, disk, control, pdf, "SUMMARY");
    xb::setPrinterTo("");
    return disk;
}

}  // namespace sum

namespace {

using steps::Step;
using sum::put;
using sum::ymd;

// The options of a picker with the code each stands for.
struct Choice {
    const char* text;
    char code;
};

// Edition A needs both MVL and MVL0 to be "A", trimmed and in any case.
bool editionA() {
    return xb::upper(xb::alltrim(rs::MVL.text())) == "A" && xb::upper(xb::alltrim(rs::MVL0.text())) == "A";
}

// The codes, not the positions, are what the settings store. The cost-centre head '6' shows only
// when I_COSTC is "1". Waiters 'A' and SeriesWise 'B' show only in edition A without cost centres,
// so '6' never appears in the same list as 'A' or 'B'.
std::vector<Choice> headChoices() {
    std::vector<Choice> c = {{"Goods head  ", '0'}, {"Tax head    ", '1'}, {"Dealer-wise ", '2'},
                             {"Item-wise   ", '3'}, {"Stock Group", '4'},  {"Other Group", '5'}};
    // Firms that keep cost centres sum up by them.
    if (xb::alltrim(rs::I_COSTC.text()) == "1") c.push_back({"Cost centre", '6'});
    if (editionA() && xb::alltrim(rs::I_COSTC.text()) != "1") {
        c.push_back({"Waiters", 'A'});
        c.push_back({"SeriesWise", 'B'});
    }
    return c;
}

// The further summary lines behind "More......". In edition A, code 'D' is added with a label that
// follows the head: "Products" for head 'A', "Waiters" for head '3', else "Account Heads".
std::vector<Choice> moreChoices(char head) {
    std::vector<Choice> c = {{"Rate base", '5'},  {"Godown", '6'},      {"Goods Adlg", '7'},
                             {"Goods splg", '8'}, {"Stock Group", '9'}, {"Other group", 'A'}};
    if (editionA()) c.push_back({head == 'A' ? "Products" : head == '3' ? "Waiters" : "Account Heads", 'D'});
    return c;
}

// Returns 0 for a code not in the list, so a stored code that the current list lacks starts the
// picker on its first option.
int positionOf(const std::vector<Choice>& c, char code) {
    for (size_t i = 0; i < c.size(); ++i)
        if (c[i].code == code) return int(i);
    return 0;
}

std::vector<std::string> texts(const std::vector<Choice>& c) {
    std::vector<std::string> t;
    for (const Choice& x : c) t.push_back(x.text);
    return t;
}

// What the format asks for, from its page head and row band.
struct FormatScan {
    bool sales = false, purchases = false, vouchers = false;
    bool tdsColumns = false;
    sum::Options options;
};

// Whether the text names a variable of one of the two-letter prefixes followed by two digits.
bool anyCode(const std::string& text, std::initializer_list<const char*> prefixes) {
    // Checks every occurrence of each prefix, not only the first. "at + 3 < size" makes sure two
    // characters follow the prefix. For example, "CE05" gives at 0, 3 < 4, and the digits '0' and
    // '5', so it is true; "CEX1" is false.
    for (const char* p : prefixes)
        for (size_t at = text.find(p); at != std::string::npos; at = text.find(p, at + 1))
            if (at + 3 < text.size() && std::isdigit(static_cast<unsigned char>(text[at + 2])) &&
                std::isdigit(static_cast<unsigned char>(text[at + 3])))
                return true;
    return false;
}

// The page-head band and row band come from the format's FHD1 and FHD3 suffixes, "H" and "C" when
// these are blank. Each flag is set when its code text appears anywhere in that band.
FormatScan scanFormat(const std::string& key) {
    WARN(23, "Loading files ! please wait");
    FormatScan f;
    const std::string headBand = xb::alltrim(reg::lookUp("crforms", key, "FHD1"));
    const std::string rowBand = xb::alltrim(reg::lookUp("crforms", key, "FHD3"));
    const std::string head = reg::bandText(key + (headBand.empty() ? "H" : headBand));
    const std::string rows = reg::bandText(key + (rowBand.empty() ? "C" : rowBand));
    auto in = [](const std::string& text, std::initializer_list<const char*> codes) {
        for (const char* c : codes)
            if (text.find(c) != std::string::npos) return true;
        return false;
    };
    f.sales = in(head, {"H022", "H031"});
    f.purchases = in(head, {"H023", "H030"});
    f.vouchers = in(head, {"H024", "H029"});
    // A format whose head names none of the three kinds gathers sales, purchases and vouchers
    // alike.
    if (!f.sales && !f.purchases && !f.vouchers) f.sales = f.purchases = f.vouchers = true;
    sum::Options& o = f.options;
    o.wantSales = f.sales;
    o.wantPurchases = f.purchases;
    o.wantVouchers = f.vouchers;
    o.salesCharges = in(head, {"H007", "H008", "H009", "H010", "H034"});
    o.purchaseCharges = in(head, {"H011", "H012", "H013", "H014", "H015", "H033", "H034"});
    o.billNumbers = in(head, {"H139"});
    o.classList = in(head, {"H071"});
    o.vatSlots = in(head, {"H037"});
    o.stockGroups = in(head, {"H025"});
    o.otherGroups = in(head, {"H026"});
    o.cash = in(head, {"H290"}) || in(rows, {"C290"});
    o.contraSales = in(head, {"H031"});
    o.contraPurchases = in(head, {"H030"});
    o.contraVouchers = in(head, {"H029"});
    o.negativeDropped = in(rows, {"C103"});
    o.tdsDetails = in(rows, {"C117"});
    f.tdsColumns = in(rows, {"C061", "C109", "C125", "C117"});
    // The slot, class and cumulative values of the bottom rows: their columns, totals and codes.
    const std::string totals = reg::bandText(key + xb::alltrim(reg::lookUp("crforms", key, "FHD2")));
    // Slots are needed for the class list, the VAT slots or H072 in the head, or for any two-digit
    // CE, BE, CF, CH, BF or BH code in the rows or the totals band.
    o.slots =
        o.classList || o.vatSlots || in(head, {"H072"}) || anyCode(rows + totals, {"CE", "BE", "CF", "CH", "BF", "BH"});
    // Each number is tried as a column and as a bottom code. For example, 61 gives "C061" and
    // "B061", and either one in the rows or totals band sets the slots.
    for (int n : {61,  62,  63,  64,  65,  66,  104, 105, 106, 107, 109, 110, 111, 112, 113, 114, 115, 116,
                  129, 130, 131, 132, 133, 134, 161, 162, 163, 164, 165, 166, 191, 192, 204, 205, 206, 207,
                  209, 210, 211, 212, 213, 214, 215, 216, 231, 232, 233, 234, 261, 262, 263, 264}) {
        char c[8], b[8];
        std::snprintf(c, sizeof c, "C%03d", n);
        std::snprintf(b, sizeof b, "B%03d", n);
        if (in(rows + totals, {c, b})) o.slots = true;
    }
    return f;
}

// Holds the dialog's answers. output, sequence, subTotal, eject, store, sales, purchases and
// vouchers are positions in their pickers. head and line are Choice codes. d1 and d2 are the
// period's dates.
struct Summary {
    std::string key;  // the format key ("" the default format)
    Value d1, d2;
    int output = 0, sequence = 0, subTotal = 1, eject = 0, store = 0, sales = 0, purchases = 0, vouchers = 0;
    char head = '0', line = '2';
    FormatScan scan;
    std::string file;
    bool deflt = false;  // the default format was chosen

    void settings(const std::string& mode);
    bool dialog();
    void run();
};

// The answers as SETTINGS stores them under the format key, or "D057" for the default format.
void Summary::settings(const std::string& mode) {
    // Every answer goes to SETTINGS as text, and the last one is always "0".
    Value out = Value::str(std::to_string(output)), hd = Value::str(std::string(1, head)),
          ln = Value::str(std::string(1, line)), sq = Value::str(std::to_string(sequence)),
          st = Value::str(std::to_string(subTotal)), sa = Value::str(std::to_string(sales)),
          pu = Value::str(std::to_string(purchases)), vo = Value::str(std::to_string(vouchers)),
          ej = Value::str(std::to_string(eject)), detail = Value::str("0");
    // The same list serves both modes. Run calls mode "1" only when "StoreSettings" was Yes. After
    // mode "0", the values are parsed back into the fields below.
    SETTINGS(mode, key.empty() ? "D057" : key, {&d1, &d2, &out, &hd, &ln, &sq, &st, &sa, &pu, &vo, &ej, &detail});
    // Any other mode leaves the fields as they are.
    if (mode != "0") return;
    // Takes only a single digit from 0 to the given most; anything else leaves the field
    // unchanged. For example, a stored "2" for the output, whose most is 1, keeps the current
    // output.
    auto digit = [](const Value& v, int most, int& to) {
        const std::string t = v.isStr() ? xb::alltrim(v.s()) : std::string();
        if (t.size() == 1 && t[0] >= '0' && t[0] - '0' <= most) to = t[0] - '0';
    };
    // Takes any single character, so the code is not checked against the picker's list; positionOf
    // then falls back to the first option.
    auto letter = [](const Value& v, char& to) {
        const std::string t = v.isStr() ? xb::alltrim(v.s()) : std::string();
        if (t.size() == 1) to = t[0];
    };
    digit(out, 1, output);
    letter(hd, head);
    letter(ln, line);
    digit(sq, 1, sequence);
    digit(st, 1, subTotal);
    digit(sa, 2, sales);
    digit(pu, 2, purchases);
    digit(vo, 2, vouchers);
    digit(ej, 1, eject);
}

// Selective: the pick list of the code; false after Esc.
bool pickList(int code, const std::string& from, const std::string& to) {
    // The pick list reads the summary's period from YMDATE1 and YMDATE2.
    put("YMDATE1", Value::str(from));
    put("YMDATE2", Value::str(to));
    int count = 0;
    std::vector<uint32_t> recs;
    WIND4(code, count, "", &recs);
    // The pick list counts as cancelled when its last key was Esc.
    return xb::lastKey() != xb::K_ESC;
}

// Runs the steps in order through steps::run: Back goes to the step before, Skip passes over a
// step, and End stops the dialog. The step lambdas capture this object and the locals by
// reference.
bool Summary::dialog() {
    // The firm's period dates. The summary must fall within them, as periodFault checks.
    const std::string y1 = ymd(rs::DATE1.value()), y2 = ymd(rs::DATE2.value());
    const std::string today = xb::dateToDtos(xb::today());
    std::vector<std::function<Step()>> s;
    const std::string pick = "To select= " + rs::E.text();
    s.push_back([&]() -> Step {  // the format, and what it gathers
        // An empty choice ends the dialog. "DEFAULT", "DEF" or any key not starting with "057"
        // clears the key and sets deflt, which MRPRG2 reads to run the fixed-layout summaries.
        std::string chosen = "057";
        RFORMAT(chosen, true);
        if (chosen.empty()) return Step::End;
        if (chosen == "DEFAULT" || chosen == "DEF" || xb::left(chosen, 3) != "057") {
            key.clear();
            deflt = true;
            return Step::End;
        }
        key = chosen;
        // The scan must come first: the sales, purchase and voucher steps read its flags. The
        // default period then runs to today or the last date, whichever is earlier; plain string
        // comparison works on "yyyymmdd". Stored settings loaded next may replace these dates.
        scan = scanFormat(key);
        d1 = Value::date(xb::dateFromDtos(y1));
        d2 = Value::date(xb::dateFromDtos(std::min(today, y2)));
        settings("0");
        BOX(6, 30, 20, 76, "N", "Y");
        xb::dispOutAt(6, 32, " " + key + ":" + xb::left(reg::lookUp("crforms", key, "FNA"), 30) + " ");
        return Step::Next;
    });
    s.push_back([&]() -> Step {  // the period
        xb::dispOutAt(7, 32, "Start Date");
        xb::dispOutAt(8, 32, "Last Date");
        // Esc on the start date goes back to the step before. Esc on the last date returns to the
        // start date. A period that periodFault rejects shows the fault, and both dates are
        // entered again.
        for (;;) {
            WARN(23, "Enter start date of the summary");
            if (steps::dateField(7, 46, d1)) return Step::Back;
            WARN(23, "Enter last date of the summary");
            if (steps::dateField(8, 46, d2)) continue;
            const std::string fault = sum::periodFault(ymd(d1), ymd(d2), y1, y2);
            if (fault.empty()) return Step::Next;
            BWARN(23, fault + rs::GM.text());
        }
    });
    s.push_back([&]() -> Step {
        return steps::choose(9, 32, 46, "Output?", "Pickup output device," + pick, {"PRINTER  ", "DISK-FILE"}, output);
    });
    s.push_back([&]() -> Step {
        const std::vector<Choice> heads = headChoices();
        int at = positionOf(heads, head);
        const Step r = steps::choose(10, 32, 46, "Summary head:", "Pickup summarizing head," + pick, texts(heads), at);
        // Only the picked code is kept, so the head stays valid when the options differ on another
        // run.
        if (r == Step::Next) head = heads[size_t(at)].code;
        return r;
    });
    s.push_back([&]() -> Step {
        std::vector<Choice> lines = {
            {"Date wise", '0'}, {"Month wise", '1'}, {"Consolidated", '2'}, {"Quarterly ", '3'}};
        // "Goods head" and "More......" are offered only when the head is not the goods head '0'.
        if (head != '0') {
            lines.push_back({"Goods head ", '4'});
            lines.push_back({"More......", '*'});
        }
        const std::vector<Choice> more = moreChoices(head);
        // A line code outside "01234" came from the further list, so the picker opens on
        // "More......". For example, head '3' with line '6' (Godown) gives position 5.
        const bool further = head != '0' && std::string("01234").find(line) == std::string::npos;
        int at = further ? int(lines.size()) - 1 : positionOf(lines, line);
        const std::string help = "Pickup subtotal line of summarizing head," + pick;
        for (;;) {
            xb::dispOutAt(11, 46, xb::space(30));
            const Step r = steps::choose(11, 32, 46, "Summary line:", help, texts(lines), at);
            if (r != Step::Next) return r;
            if (lines[size_t(at)].code != '*') {
                line = lines[size_t(at)].code;
                return Step::Next;
            }
            int second = positionOf(more, line);
            // Esc in the further list returns to the first list of lines.
            if (steps::choose(11, 32, 46, "Summary line:", help, texts(more), second) != Step::Next) continue;
            line = more[size_t(second)].code;
            return Step::Next;
        }
    });
    s.push_back([&]() -> Step {
        return steps::choose(12, 32, 46, "Sequence:", "Pickup the order of the rows," + pick,
                             {"Summary head", "Summary line"}, sequence);
    });
    s.push_back([&]() -> Step {
        return steps::choose(13, 32, 46, "Sub Total:", "Wish you print subtotal after each group," + pick,
                             {"Yes", "No "}, subTotal);
    });
    auto kind = [&](int row, const char* label, const bool& asked, int& answer, int code, bool withNone) {
        // asked and answer are held as pointers to members, so each step reads the scan that the
        // first step set and writes its own answer. A kind the format does not gather is skipped.
        // Answering "Selective" (1) opens the pick list of the code (31 sales, 32 purchases, 33
        // vouchers), and Esc there ends the dialog.
        return [&, row, label, asked = &asked, answerAt = &answer, code, withNone]() -> Step {
            if (!*asked) return Step::Skip;
            std::vector<std::string> opts = {"Process all", "Selective  "};
            if (withNone) opts.push_back("No Process ");
            const Step r = steps::choose(row, 32, 46, label, "Pickup the entries to process," + pick, opts, *answerAt);
            if (r != Step::Next || *answerAt != 1) return r;
            if (!pickList(code, ymd(d1), ymd(d2))) return Step::End;
            return Step::Next;
        };
    };
    s.push_back(kind(14, "Sales:", scan.sales, sales, 31, true));
    s.push_back(kind(15, "Purchase:", scan.purchases, purchases, 32, true));
    s.push_back(kind(16, "Voucher:", scan.vouchers, vouchers, 33, true));
    s.push_back([&]() -> Step {
        return steps::choose(17, 32, 46, "Page eject:", "Wish you a new page for each group," + pick, {"No ", "Yes"},
                             eject);
    });
    s.push_back([&]() -> Step {
        return steps::choose(18, 32, 46,
                             "StoreSettings:", "Wish you store settings of this output format for future use," + pick,
                             {"No ", "Yes"}, store);
    });
    s.push_back([&]() -> Step {  // the file
        file.clear();
        // The file is asked only for the disk output (1). Cancelling the file ends the dialog.
        if (output != 1) return Step::Next;
        return sum::askDiskFile(file) ? Step::Next : Step::End;
    });
    return steps::run(s);
}

void Summary::run() {
    // The GST system is on for a last date after 30 June 2017, as text: "20170701" > "20170630"
    // gives "1".
    rs::F_GSTSYS.set(Value::str(ymd(d2) > "20170630" ? "1" : "0"));
    if (store == 1) settings("1");
    // The format reads the answers from these public variables: MSEQ the head, MSEQ1 the line,
    // MSEQ2 the sequence, MSEQ7 the sub-total, MSEQ8 the eject, and MDATE1 and MDATE2 the period.
    put("MSEQ", Value::str(std::string(1, head)));
    put("MSEQ1", Value::str(std::string(1, line)));
    put("MSEQ2", Value::str(std::to_string(sequence)));
    put("MSEQ7", Value::str(std::to_string(subTotal)));
    put("MSEQ8", Value::str(std::to_string(eject)));
    put("MDATE1", Value::str(ymd(d1)));
    put("MDATE2", Value::str(ymd(d2)));
    // TDSINF runs only for the dealer-wise head when the rows show TDS columns.
    if (head == '2' && scan.tdsColumns) TDSINF();
    sum::Options o = scan.options;
    o.head = head;
    o.line = line;
    o.from = ymd(d1);
    o.to = ymd(d2);
    o.sales = sales;
    o.purchases = purchases;
    o.vouchers = vouchers;
    // The gathering takes the format's flags together with the head, line, period and process
    // answers.
    sum::gather(o);
    rs::MFNAME.set(Value::str(file));
    // SCN1 tells the printing whether a disk file was named in MFNAME.
    rs::SCN1.set(Value::logic(!file.empty()));
    A_PRINT3(key);
}

}  // namespace

void MRPRG2() {
    // The guard is given sum::closeWorkTables for the gathered work tables.
    reg::ReportGuard guard(sum::closeWorkTables);
    // The bill, voucher and master tables the pick lists and the gathering read, open for the run.
    reg::RegisterTables saleTables(false);
    reg::RegisterTables purchaseTables(true);
    reg::RegisterTables others(std::vector<std::string>{"trans", "cash1"});
    Summary s;
    if (!s.dialog()) {
        // The default format: the fixed-layout summaries.
        if (s.deflt) MRPRG2O();
        return;
    }
    s.run();
    // keepMessage is set only after a run, and only for the printer output (0).
    guard.keepMessage = s.output == 0;
}

namespace {

// Maps each procedure name to its adapted function, with every entry flagged PROC_NOT_FROM_TEXT.
const xb::ProcDef kSummaryProcDefs[] = {
    {"MRPRG2", xb::adapt<MRPRG2>, xb::PROC_NOT_FROM_TEXT},   {"REPO057", xb::adapt<REPO057>, xb::PROC_NOT_FROM_TEXT},
    {"MRPRG2O", xb::adapt<MRPRG2O>, xb::PROC_NOT_FROM_TEXT}, {"RPRG2O", xb::adapt<RPRG2O>, xb::PROC_NOT_FROM_TEXT},
    {"RPR2", xb::adapt<RPR2>, xb::PROC_NOT_FROM_TEXT},       {"D_OPN", xb::adapt<D_OPN>, xb::PROC_NOT_FROM_TEXT},
    {"PRPRG2", xb::adapt<PRPRG2>, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

const xb::ProcTable kSummaryProcs = kSummaryProcDefs;

}  // namespace kx
