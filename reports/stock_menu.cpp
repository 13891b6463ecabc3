// The stock statements' menu of the reports program (NRPRG6) and the statement's dialog.
#include <algorithm>

#include "core/dates_text.h"
#include "core/fields.h"
#include "core/libstate.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/workareas.h"
#include "print/bodies.h"
#include "print/format.h"
#include "print/output.h"
#include "reports/ask.h"
#include "reports/engine.h"
#include "reports/finals_dialog.h"
#include "reports/stock_ledger.h"
#include "reports/stock_statement.h"
#include "runtime/dbf/dbf.h"
#include "runtime/term/keys.h"
#include "runtime/term/screen.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "select/selection.h"
#include "ui/picklist.h"
#include "ui/steps.h"
#include "ui/ui.h"
#include "ui/ui_runstate.h"

namespace kx::stock {

namespace {

using steps::Step;
using xb::Value;

std::string enterText() { return "<Enter>"; }

// The items marked on the item pick list (list "05"): empty with every item; false on Esc.
bool pickItems(std::set<std::string>& items) {
    areas::Keep keep;
    const bool k = xb::upper(xb::left(xb::alltrim(rs::MVL.text()), 1)) == "K";
    areas::OpenIfNeeded p("PRODUCT", k ? "kiic" : "xiic", "xiin");
    rs::WIND_YSTART.setPublic(Value::str(""));
    bool all = false;
    std::vector<uint32_t> recs;
    if (!finals::pickRecords("5", all, recs)) return false;
    items.clear();
    if (all) return true;
    if (!SAREA("5")) return false;
    keep.keep(xb::currentArea());
    for (uint32_t r : recs) {
        xb::dbGoTo(r);
        if (!xb::eof() && !xb::deleted()) items.insert(xb::padr(ftextTrim("IIC"), 5));
    }
    return !items.empty();
}

// Whether the chosen format prints first-in first-out values.
bool formatAsksValues(const std::string& key) {
    areas::OpenIfNeeded c("chforms", "chforms");
    const FormatNames n = scanFormatNames(key.substr(0, 4), "", "", "", "");
    for (const std::string& name : variableNamesIn(n.all)) {
        const int num = std::atoi(name.substr(1).c_str());
        if (name == "H100" ||
            (name[0] == 'C' && (num == 274 || (num >= 251 && num <= 259) || (num >= 261 && num <= 269))))
            return true;
    }
    return false;
}

enum class Out { Printer = 0, Disk = 1, View = 2 };

struct Dialog {
    Value start, last;
    int consolidate = 0, scope = 0, unit = 0, period = 0, output = 0;
};

// A date of the dialog: refused outside the year, before the start for the last date.
Step askDate(int row, const char* prompt, const char* help, Value& v, const Value* start) {
    xb::dispOutAt(row, 12, prompt);
    for (;;) {
        WARN(23, help);
        if (steps::dateField(row, 30, v)) return Step::Back;
        const std::string ymd = xb::dateToDtos(v.j());
        if (!finals::dateRefusal(ymd).empty()) {
            BWARN(23, "Beyond the financial year:Press any key to acknowledge");
            continue;
        }
        if (start && v.j() < start->j()) {
            BWARN(23, "Starting date exceeds ending date:Press any key to acknowledge");
            continue;
        }
        return Step::Next;
    }
}

// The dialog rows B and C share; ledger asks Item Ledger-2's variants.
bool askStatement(Dialog& d, bool ledger) {
    const int32_t yStart = ask::runDate(rs::DATE1), yEnd = ask::runDate(rs::DATE2);
    d.start = Value::date(yStart);
    d.last = Value::date(std::min(xb::today(), yEnd ? yEnd : xb::today()));
    BOX(8, 10, 17, 72);
    const std::string help = "To select= " + enterText();
    return steps::run({
        [&] { return askDate(9, "Start Date:", "Enter starting date for Stock stmt./Ledger", d.start, nullptr); },
        [&] { return askDate(10, "Last Date :", "Enter ending date for Stock stmt./Ledger", d.last, &d.start); },
        [&] {
            return steps::choose(11, 12, 30, "Avoid stk heads:",
                                 "Wish you consolidate the various stock heads of item,To select= " + enterText(),
                                 {"No ", "Yes"}, d.consolidate);
        },
        [&] {
            return steps::choose(12, 12, 30, "Items-scope    :", help,
                                 {ledger ? "All selective " : "Non zero items", "Moving items  ", "All items     "},
                                 d.scope);
        },
        [&] {
            return steps::choose(13, 12, 30, "Reporting qty:", help, {"First unit ", "Bulk unit  ", "Second unit"},
                                 d.unit);
        },
        [&] {
            return steps::choose(14, 12, 30, "Qty details:", help,
                                 {ledger ? "Entry-wise" : "Summary   ", "Date-wise ", "Month-wise"}, d.period);
        },
        [&] {
            return steps::choose(15, 12, 30, "Output         :", help, {"Printer  ", "Disk-file", "View      "},
                                 d.output);
        },
    });
}

// The output the dialog chose: a disk file (its name asked), the view file or the printer; false
// when the file name was left.
bool chooseOutput(int output, const std::string& proposed) {
    if (Out(output) == Out::Disk) {
        std::string file;
        return finals::askDiskFile(file, proposed);
    }
    if (Out(output) == Out::View) {
        rs::MFNAME.set(Value::str(xb::rtrim(rs::YDI.text()) + "\\qq.prn"));
        rs::SCN1.set(Value::logic(true));
    } else {
        rs::MFNAME.set(Value::str(""));
        rs::SCN1.set(Value::logic(false));
    }
    return true;
}

// Row B: the stock statement through format 025.
void statement() {
    StatementOptions o;
    if (!pickItems(o.items)) return;
    std::string key = "025";
    RFORMAT(key);
    if (key.size() < 4) return;
    Dialog d;
    if (!askStatement(d, false)) return;
    o.start = xb::dateToDtos(d.start.j());
    o.last = xb::dateToDtos(d.last.j());
    o.consolidate = d.consolidate == 1;
    o.scope = Scope(d.scope);
    o.unit = d.unit + 1;
    o.period = Period(d.period);
    o.values = formatAsksValues(key);
    if (!chooseOutput(d.output, "STOCK")) return;
    WARN(23, "Processing:=");
    setStatementRows(buildStatement(o), o);
    A_PRINT3(key);
    setStatementRows({}, o);
}

// Row C: Item Ledger-2 through format 027; the ledgers print into one output, closed here.
void ledger() {
    LedgerOptions o;
    if (!pickItems(o.items)) return;
    std::string key = "027";
    RFORMAT(key);
    if (key.size() < 4) return;
    Dialog d;
    if (!askStatement(d, true)) return;
    o.start = xb::dateToDtos(d.start.j());
    o.last = xb::dateToDtos(d.last.j());
    o.consolidate = d.consolidate == 1;
    o.moving = d.scope == 1;
    o.unit = d.unit + 1;
    o.detail = LedgerDetail(d.period);
    if (!chooseOutput(d.output, "LEDGER")) return;
    WARN(23, "Processing item stock,please do not interrupt");
    setLedgers(buildLedgers(o), o);
    const std::string file = xb::alltrim(rs::MFNAME.text());
    A_PRINT3(key);
    setLedgers({}, o);
    OPRINT("1");
    if (rs::SCN1.isTrue()) DVIEW(xb::alltrim(rs::MFNAME.text()).empty() ? file : xb::alltrim(rs::MFNAME.text()));
    rs::SCN1.set(Value::logic(false));
}

}  // namespace

void NRPRG6() {
    const std::string screen = xb::saveScreen(0, 0, 24, 79);
    int choice = 1;
    for (;;) {
        Value menu = Value::array();
        const char* const rows[] = {"A.Item Ledger-1", "B.Stock stmt.  ", "C.Item Ledger-2"};
        const int cols[] = {12, 32, 50};
        for (int i = 0; i < 3; ++i)
            menu.a().items.push_back(Value::str("13|" + std::to_string(cols[i]) + "|" + rows[i] + "|"));
        BOX(12, 10, 14, 68);
        const int got = MENUCH(menu, choice, false);
        if (got == 0) break;
        choice = got;
        const std::string menuScreen = xb::saveScreen(0, 0, 24, 79);
        if (got == 2)
            statement();
        else if (got == 3)
            ledger();
        else
            MRP8X();
        xb::restScreen(0, 0, 24, 79, menuScreen);
    }
    VR00();
    xb::restScreen(0, 0, 24, 79, screen);
}

namespace {

const xb::ProcDef kProcs[] = {
    {"NRPRG6", xb::adapt<NRPRG6>, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

const xb::ProcTable kStockMenuProcs = kProcs;

}  // namespace kx::stock
