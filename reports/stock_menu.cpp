// The stock statements' menu of the reports program (NRPRG6) and the statement's dialog.
#include <algorithm>
#include <functional>

#include "core/dates_text.h"
#include "core/fields.h"
#include "core/libstate.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/workareas.h"
#include "print/bodies.h"
#include "print/format.h"
#include "print/output.h"
#include "print/section.h"
#include "reports/ask.h"
#include "reports/engine.h"
#include "reports/finals_dialog.h"
#include "reports/stock_ledger.h"
#include "reports/stock_statement.h"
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
#include "ui/ui_runstate.h"

namespace kx::stock {

namespace {

using steps::Step;
using xb::Value;

std::string enterTextStockMenu() { return "<Enter>"; }

// The items marked on the item pick list (list "05"): empty with every item; false on Esc.
bool pickItems(std::set<std::string>& items) {
    areas::Keep keep;
    const bool k = editionK();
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

// What the chosen format prints beyond the plain quantities.
struct FormatNeeds {
    bool values = false;      // first-in first-out values
    bool cumulative = false;  // cumulative figures
    bool charges = false;     // the bottom charges of the bills
    bool priceTable = false;  // price-table values
    bool details = false;     // free quantities, bags, excise figures
    bool lots = false;        // lot lines
    bool netLots = false;     // negative lots netted
    bool gstCodes = false;    // HSN and unit quantity codes in the heading
};

FormatNeeds formatNeeds(const std::string& key) {
    areas::OpenIfNeeded c("chforms", "chforms");
    const FormatNames n = scanFormatNames(key.substr(0, 4), "", "", "", "");
    FormatNeeds needs;
    for (const std::string& name : variableNamesIn(n.all)) {
        const int num = std::atoi(name.substr(1).c_str());
        if (name == "H100" ||
            (name[0] == 'C' && (num == 274 || (num >= 251 && num <= 259) || (num >= 261 && num <= 269))))
            needs.values = true;
        if (name[0] == 'C' && ((num >= 137 && num <= 139) || (num >= 142 && num <= 145))) needs.cumulative = true;
        if (name == "B171" || name == "B172" || name == "B191" || name == "B192") needs.charges = true;
        if ((name[0] == 'C' || name[0] == 'B') &&
            ((num >= 111 && num <= 124) || (num >= 127 && num <= 136) || (num >= 146 && num <= 157)))
            needs.details = true;
        if ((name[0] == 'C' && num >= 158 && num <= 161) || name == "B159" || name == "B161") needs.priceTable = true;
        if (name == "D012" || name == "D013" || name == "D014" || name == "D017" || name == "D018" || name == "D020")
            needs.lots = true;
        if (name == "D021") needs.netLots = true;
        // Dairy fat and solids-not-fat units are read with the other details.
        if (name.compare(0, 2, "CM") == 0 || name.compare(0, 2, "BM") == 0) needs.details = true;
    }
    // HSN or unit quantity codes in the format: the GST codes of every line, with values.
    if (FormatNames::has(n.all, "HN01") || FormatNames::has(n.all, "HN02")) needs.gstCodes = needs.values = true;
    return needs;
}

// The codes of the rows picked on a pick list (list code) of the table under alias, its rows
// narrowed by filter; empty when every row was taken. False on Esc.
bool pickCodes(const char* alias, const std::string& list, const std::string& ystart, const std::string& filter,
               const std::function<std::string()>& code, std::set<std::string>& out) {
    areas::Keep keep;
    if (!keep.select(alias)) return false;
    keep.keep(xb::currentArea());
    if (!filter.empty()) xb::dbSetFilter(filter);
    rs::WIND_YSTART.setPublic(Value::str(ystart));
    bool all = false;
    std::vector<uint32_t> recs;
    const bool picked = finals::pickRecords(list, all, recs);
    rs::WIND_YSTART.setPublic(Value::str(""));
    keep.select(alias);
    out.clear();
    if (picked && !all)
        for (uint32_t r : recs) {
            xb::dbGoTo(r);
            if (!xb::eof() && !xb::deleted()) out.insert(code());
        }
    if (!filter.empty()) xb::dbClearFilter();
    return picked && (all || !out.empty());
}

enum class Out { Printer = 0, Disk = 1, View = 2 };

struct Dialog {
    Value cumulative, start, last;
    bool askCumulative = false;
    int contents = 0, indexOn = 0, subTotals = 0, eject = 0;
    int consolidate = 0, godowns = 0, heads = 0, parties = 0, activities = 0, scope = 0, unit = 0, period = 0,
        series = 0, output = 0;
    int godownSplit = 0, byDate = 0;  // statement: godown-wise or godowns as rows; Date-by-Date
    Value saleSeries = Value::str("     "), purchaseSeries = Value::str("     "), stockSeries = Value::str("     ");
    MoveChoice choice;
};

// A date of the dialog: refused outside the year, before the cumulative start for the start and
// before the start for the last date.
Step askDate(int row, const char* prompt, const char* help, Value& v, const Value* start,
             const Value* cumulative = nullptr) {
    xb::dispOutAt(row, 12, prompt);
    for (;;) {
        WARN(23, help);
        if (steps::dateField(row, std::max(30, 13 + int(std::string(prompt).size())), v)) return Step::Back;
        const std::string ymd = xb::dateToDtos(v.j());
        if (!finals::dateRefusal(ymd).empty()) {
            BWARN(23, "Beyond the financial year:Press any key to acknowledge");
            continue;
        }
        if (cumulative && v.j() < cumulative->j()) {
            BWARN(23, "Cumulative starting date exceeds starting date:Press any key to acknowledge");
            continue;
        }
        if (start && v.j() < start->j()) {
            BWARN(23, "Starting date exceeds ending date:Press any key to acknowledge");
            continue;
        }
        return Step::Next;
    }
}

bool godownsKeptStockMenu() {
    const std::string x = xb::alltrim(rs::MVLX.text());
    return xb::alltrim(rs::I_GOD.text()) == "Y" || x == "I" || x == "V" || x == "H" ||
           xb::alltrim(rs::MVLX1.text()) == "c";
}

// "All active" or "Selective " with the pick list of the selective choice; a pick list left with
// Esc asks again.
Step askChoice(int row, const char* prompt, int& choice, const std::function<bool()>& pick,
               std::vector<std::string> options = {"All active", "Selective "}) {
    for (;;) {
        const Step s = steps::choose(row, 12, 30, prompt, "To select= " + enterTextStockMenu(), options, choice);
        if (s != Step::Next || choice == 0 || pick()) return s;
    }
}

// A series field of 5 letters.
Step askSeries(int row, const char* prompt, Value& v) {
    xb::dispOutAt(row, 44, prompt);
    GetsField f;
    f.row = row;
    f.col = 44 + int(std::string(prompt).size());
    GETS(v, f);
    return f.esc || f.back ? Step::Back : Step::Next;
}

// The dialog rows B and C share; ledger asks Item Ledger-2's variants.
bool askStatement(Dialog& d, bool ledger) {
    const int32_t yStart = ask::runDate(rs::DATE1), yEnd = ask::runDate(rs::DATE2);
    d.cumulative = Value::date(yStart);
    d.start = Value::date(yStart);
    d.last = Value::date(std::min(xb::today(), yEnd ? yEnd : xb::today()));
    BOX(3, 10, 22, 74);
    const std::string help = "To select= " + enterTextStockMenu();
    const bool k = editionK();
    const std::string groupNames[3] = {k ? "Group2-name      " : "Stock-group      ",
                                       k ? "Group1-name      " : "Other-group      ",
                                       k ? "Group3-name      " : "Group0-name      "};
    auto master = [](const std::string& filter, std::set<std::string>& out) {
        areas::OpenIfNeeded m("MASTER", "mce", "mne");
        return pickCodes(
            "MASTER", "2", "", filter, [] { return ftextTrim("MCE"); }, out);
    };
    return steps::run({
        [&] {
            if (!d.askCumulative) return Step::Skip;
            return askDate(4, "Start Date for cumulative figures:", "Enter cumulative starting date for Stock stmt. ",
                           d.cumulative, nullptr);
        },
        [&] {
            return askDate(5, "Start Date:", "Enter starting date for Stock stmt./Ledger", d.start, nullptr,
                           d.askCumulative ? &d.cumulative : nullptr);
        },
        [&] { return askDate(6, "Last Date :", "Enter ending date for Stock stmt./Ledger", d.last, &d.start); },
        [&] {
            return steps::choose(
                7, 12, 30, "line contents  :", ledger ? std::string("Pickup process method of stock ledger") : help,
                k ? std::vector<std::string>{"Indl. Item ", "Group2-name", "Group1-name", "Group3-name"}
                  : std::vector<std::string>{"Indl. Item ", "Stock-group", "Other-group", "Group0-name"},
                d.contents);
        },
        [&] {
            return steps::choose(
                8, 12, 30, "Avoid stk heads:",
                "Wish you consolidate the various stock heads of item,To select= " + enterTextStockMenu(),
                {"No ", "Yes"}, d.consolidate);
        },
        [&] {
            if (!godownsKeptStockMenu()) return Step::Skip;
            return askChoice(9, "Godowns        :", d.godowns, [&] {
                areas::OpenIfNeeded a("AREA1", "ace1", "ane1");
                // A godown's code is its whole area1 code, as the stock rows and bill lines keep it.
                return pickCodes(
                    "AREA1", "9", "D", "", [] { return ftextTrim("ACE"); }, d.choice.godowns);
            });
        },
        [&] {
            // A selective statement: one statement a godown, or one with a row a godown.
            if (ledger || !godownsKeptStockMenu() || d.godowns == 0) return Step::Skip;
            return steps::choose(9, 44, 50, "Stmt:", help, {"Godown-wise report", "Report with godown"}, d.godownSplit);
        },
        [&] {
            return askChoice(10, "Stock-heads    :", d.heads,
                             [&] { return master("LEFT(MCE,1)==\"0\"", d.choice.heads); });
        },
        [&] {
            return askChoice(11, "Party/Dealers  :", d.parties,
                             [&] { return master("!LEFT(MCE,1)$\"0G\"", d.choice.parties); });
        },
        [&] {
            return askChoice(
                12, "Stk Activities:", d.activities,
                [&] {
                    areas::OpenIfNeeded f("SYSFIRM", "sysfirm");
                    return pickCodes(
                        "SYSFIRM", "0", "", "LEFT(VN,1)==\"5\"",
                        [] { return xb::alltrim(xb::substr(ftext("VN"), 2, 1, true)); }, d.choice.activities);
                },
                ledger ? std::vector<std::string>{"All active", "Selective "}
                       : std::vector<std::string>{"All active", "Selective ", "HideDisplay"});
        },
        [&] {
            return steps::choose(13, 12, 30, "Items-scope    :", help,
                                 {ledger ? "All selective " : "Non zero items", "Moving items  ", "All items     "},
                                 d.scope);
        },
        [&] {
            // "Mixed unit" outside edition K for individual items only.
            std::vector<std::string> units = {"First unit ", "Bulk unit  ", "Second unit"};
            if (!k && d.contents == 0) units.push_back("Mixed unit ");
            if (d.unit >= int(units.size())) d.unit = 0;
            return steps::choose(14, 12, 30, "Reporting qty:", help, units, d.unit);
        },
        [&] {
            return steps::choose(15, 12, 30, "Qty details:", help,
                                 {ledger ? "Entry-wise" : "Summary   ", "Date-wise ", "Month-wise"}, d.period);
        },
        [&] {
            if (ledger) return Step::Skip;
            return steps::choose(15, 44, 55, "Statement:", help, {"All dates summary", "Date-by-Date    "}, d.byDate);
        },
        [&] {
            if (ledger || d.contents != 0) return Step::Skip;
            return steps::choose(16, 12, 30, "Index on :", help,
                                 {"None             ", "Alphabetic       ", "Numeric user code", "User code        ",
                                  groupNames[0], groupNames[1], groupNames[2], "Code wise        "},
                                 d.indexOn);
        },
        [&] {
            // Sub-totals where the order starts with a group (edition A) or quantities go by date or month.
            const bool groupFirst = !k && d.contents == 0 && d.indexOn >= 4 && d.indexOn <= 6;
            if (ledger || !(groupFirst || d.period != 0)) {
                d.subTotals = 0;
                return Step::Skip;
            }
            return steps::choose(17, 12, 30, " Sub total:", help, {"No ", "Yes"}, d.subTotals);
        },
        [&] {
            if (ledger || d.subTotals == 0) return Step::Skip;
            return steps::choose(17, 44, 52, "Eject:", help, {"No ", "Yes"}, d.eject);
        },
        [&] {
            return steps::choose(18, 12, 30, "Input series   :", help, {"All active", "Selective "}, d.series);
        },
        [&] { return d.series == 0 ? Step::Skip : askSeries(18, "Bill  series: ", d.saleSeries); },
        [&] { return d.series == 0 ? Step::Skip : askSeries(19, "Purch series: ", d.purchaseSeries); },
        [&] { return d.series == 0 ? Step::Skip : askSeries(20, "Stock series: ", d.stockSeries); },
        [&] {
            return steps::choose(21, 12, 30, "Output         :", help, {"Printer  ", "Disk-file", "View      "},
                                 d.output);
        },
    });
}

// The choices the dialog made: every list of a choice left at "All active" is emptied.
MoveChoice choiceOf(const Dialog& d) {
    MoveChoice c = d.choice;
    if (d.godowns == 0) c.godowns.clear();
    if (d.heads == 0) c.heads.clear();
    if (d.parties == 0) c.parties.clear();
    // "HideDisplay" counts every activity; the chosen ones are only hidden in the built-in layout.
    if (d.activities != 1) c.activities.clear();
    if (d.series != 0) {
        c.saleSeries = xb::alltrim(d.saleSeries.s());
        c.purchaseSeries = xb::alltrim(d.purchaseSeries.s());
        c.stockSeries = xb::alltrim(d.stockSeries.s());
    }
    return c;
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
    // Without a user format the statement prints through the built-in layout.
    const bool builtIn = key == "DEF" || key == "DEFAULT";
    if (key.size() < 4 && !builtIn) return;
    const FormatNeeds needs = builtIn ? FormatNeeds() : formatNeeds(key);
    Dialog d;
    d.askCumulative = needs.cumulative;
    if (!askStatement(d, false)) return;
    o.start = xb::dateToDtos(d.start.j());
    o.last = xb::dateToDtos(d.last.j());
    if (needs.cumulative) o.cumulative = xb::dateToDtos(d.cumulative.j());
    o.choice = choiceOf(d);
    o.consolidate = d.consolidate == 1;
    o.contents = d.contents + 1;
    if (d.contents == 0 && d.indexOn > 0) o.indexOn = {d.indexOn};
    o.subTotals = d.subTotals == 1;
    o.eject = o.subTotals && d.eject == 1;
    o.scope = Scope(d.scope);
    o.unit = d.unit + 1;
    o.period = Period(d.period);
    o.values = needs.values;
    o.priceTable = needs.priceTable;
    o.details = needs.details;
    o.lots = needs.lots;
    o.netLots = needs.netLots;
    o.gstCodes = needs.gstCodes;
    o.byDate = d.byDate == 1;
    if (d.godowns == 1 && godownsKeptStockMenu())
        o.godowns = d.godownSplit == 0 ? GodownSplit::EachApart : GodownSplit::AsRows;
    if (d.activities == 2) o.hidden = d.choice.activities;
    if (!chooseOutput(d.output, "STOCK")) return;
    if (builtIn) {
        const std::string file = xb::alltrim(rs::MFNAME.text());
        WARN(23, "Printing in progress:Press P to stop printing");
        OPRINT("0");
        printStatementLayout(statementRuns(o));
        OPRINT("1");
        if (rs::SCN1.isTrue()) DVIEW(file);
        rs::SCN1.set(Value::logic(false));
        return;
    }
    WARN(23, "Processing:=");
    setStatementRuns(statementRuns(o), needs.charges);
    A_PRINT3(key);
    setStatementRows({}, o);
}

// The ledgers on the built-in layout: into the printer or the disk file one after another, each
// from a new page; to the viewer one at a time, each followed by the question of the next.
void builtInLedgers(const std::vector<Ledger>& ledgers, const LedgerOptions& o, bool view) {
    const std::string file = xb::alltrim(rs::MFNAME.text());
    auto open = [&] {
        rs::MFNAME.set(Value::str(file));
        rs::SCN1.set(Value::logic(!file.empty()));
        OPRINT("0");
        prs::PG.setPublic(Value::num(1));
    };
    auto close = [&] {
        xb::eject();
        OPRINT("1");
        if (rs::SCN1.isTrue()) DVIEW(file);
        rs::SCN1.set(Value::logic(false));
    };
    if (!view) {
        open();
        for (size_t i = 0; i < ledgers.size(); ++i) {
            if (i > 0) {
                xb::eject();
                prs::PG.set(Value::num(prs::PG.number() + 1));
            }
            printBuiltInLedger(ledgers[i], o);
        }
        return close();
    }
    for (size_t i = 0; i < ledgers.size();) {
        open();
        printBuiltInLedger(ledgers[i], o);
        close();
        const std::string k = xb::upper(BWARN(23, "Press any key to see next ledger,<E> to exit,<P>=Prev.Ledger"));
        if (k == "E") break;
        if (k == "P")
            i = i > 0 ? i - 1 : 0;
        else
            ++i;
    }
}

// Row C: Item Ledger-2 through format 027, or the built-in layout when the firm has no format of
// it; the ledgers print into one output, closed here.
void ledger() {
    LedgerOptions o;
    if (!pickItems(o.items)) return;
    std::string key = "027";
    RFORMAT(key);
    if (key.empty()) return;
    const bool builtIn = key.size() < 4;
    Dialog d;
    if (!askStatement(d, true)) return;
    o.start = xb::dateToDtos(d.start.j());
    o.last = xb::dateToDtos(d.last.j());
    o.choice = choiceOf(d);
    o.consolidate = d.consolidate == 1;
    o.moving = d.scope == 1;
    o.unit = d.unit + 1;
    o.detail = LedgerDetail(d.period);
    o.contents = d.contents + 1;
    o.view = Out(d.output) == Out::View;
    if (!chooseOutput(d.output, "LEDGER")) return;
    WARN(23, "Processing item stock,please do not interrupt");
    if (builtIn) return builtInLedgers(buildLedgers(o), o, o.view);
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

const xb::ProcDef kStockMenuProcDefs[] = {
    {"NRPRG6", xb::adapt<NRPRG6>, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

const xb::ProcTable kStockMenuProcs = kStockMenuProcDefs;

}  // namespace kx::stock
