// The closing-stock menu of the reports program and the processing dialog of its first row; the
// engine's entry points by name.
#include <algorithm>

#include "core/dates_text.h"
#include "core/fields.h"
#include "core/libstate.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/runstate_main.h"
#include "core/workareas.h"
#include "reports/closing.h"
#include "reports/finals_dialog.h"
#include "reports/stock_closing.h"
#include "runtime/dbf/dbf.h"
#include "runtime/term/keys.h"
#include "runtime/term/screen.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "select/selection.h"
#include "ui/pickers.h"
#include "ui/picklist.h"
#include "ui/ui.h"
#include "ui/ui_runstate.h"

namespace kx::closing {

using xb::Value;

namespace {

// Runs the closing-stock menu. MRPRG7 loops over four rows: it handles the first itself through
// processRow and passes the others to stock::closingMenuRow. processRow stops early when
// stock4Busy gives a reason. Otherwise it saves the screen and runs askProcess, which fills a
// ProcessChoice field by field: date, consolidated or godown-wise (with a godown pick list),
// costing method, percent and stock heads, then items and the old-file question. The filled choice
// then goes to process. The two pick helpers set the public WIND_YSTART before finals::pickRecords
// and reset it afterwards, and kClosingProcs exposes MRPRG7, MRPRG7B and MRPRG7C by name.
std::string enterText() { return "<Enter>"; }

// The godowns chosen on the pick list (area1 rows of kind "D"): codes and names; false on Esc.
bool pickGodowns(ProcessChoice& c) {
    areas::Keep keep;
    areas::OpenIfNeeded a("AREA1", "ace1", "ane1");
    if (!keep.select("AREA1")) return false;
    keep.keep(xb::currentArea());
    // The list is given "D" through WIND_YSTART only while it runs; it is set back to empty
    // whether or not anything was picked.
    rs::WIND_YSTART.setPublic(Value::str("D"));
    bool all = false;
    std::vector<uint32_t> recs;
    const bool picked = finals::pickRecords("9", all, recs);
    rs::WIND_YSTART.setPublic(Value::str(""));
    // AREA1 is selected again before rows are read; failing to select it counts the same as Esc.
    if (!picked || !keep.select("AREA1")) return false;
    auto take = [&] {
        const std::string ace = ftextTrim("ACE");
        // The first character of ACE, the kind letter, is dropped and the rest padded to five:
        // "D01" becomes "01   ". An empty ACE gives five blanks.
        const std::string code = xb::padr(ace.substr(std::min<size_t>(1, ace.size())), 5);
        c.godowns.push_back(code);
        c.godownNames[code] = ftextRtrim("ANE");
    };
    // With all chosen, every undeleted row from the seek on "D" is taken until ACE stops starting
    // with "D". Otherwise only the picked record numbers are read, skipping deleted rows and rows
    // past end.
    if (all) {
        xb::dbSetOrder(1);
        for (xb::dbSeek(Value::str("D"), 1); !xb::eof() && ftext("ACE").substr(0, 1) == "D"; xb::dbSkip())
            if (!xb::deleted()) take();
    } else {
        for (uint32_t r : recs) {
            xb::dbGoTo(r);
            if (!xb::eof() && !xb::deleted()) take();
        }
    }
    // Picking nothing counts as Esc, so the caller asks the option again.
    return !c.godowns.empty();
}

// The items chosen on the item pick list; false on Esc.
bool pickItems(ProcessChoice& c) {
    areas::Keep keep;
    // The item table with its code and name orders, for the list, when no area holds it.
    int opened = 0;
    // The item table is opened only when no area holds "product". Its area is kept in opened so
    // the Close guard shuts it on every return.
    if (xb::areaOf("product") == 0) {
        const std::string base = xb::rtrim(rs::XDI.text()) + "\\";
        if (xb::dbUseArea(true, base + "product", "PRODUCT", 1)) {
            opened = xb::currentArea();
            for (const char* ix : {"xiic", "xiin", "xiin1"}) xb::dbSetIndex(base + ix);
            xb::dbSetOrder(1);
        }
    }
    struct Close {
        int area;
        // Closes only an area this function opened, then reselects whatever area was current at
        // that moment.
        ~Close() {
            if (area == 0) return;
            const int here = xb::currentArea();
            xb::dbSelectArea(area);
            xb::dbCloseArea();
            xb::dbSelectArea(here);
        }
    } close{opened};
    // Unlike the godown list, the item list gets an empty WIND_YSTART.
    rs::WIND_YSTART.setPublic(Value::str(""));
    std::vector<uint32_t> recs;
    if (!finals::pickRecords("5", c.allItems, recs)) return false;
    // With all items chosen, items stays empty and only allItems records the choice.
    if (c.allItems) return true;
    if (!SAREA("5")) return false;
    keep.keep(xb::currentArea());
    for (uint32_t r : recs) {
        xb::dbGoTo(r);
        // Codes are trimmed and padded to five, and the set drops duplicates.
        if (!xb::eof() && !xb::deleted()) c.items.insert(xb::padr(ftextTrim("IIC"), 5));
    }
    return !c.items.empty();
}

// The processing dialog; false when left.
bool askProcess(ProcessChoice& c) {
    // The year bounds become day numbers. The default closing date is today, pulled back to the
    // year end when today is later.
    const int32_t yStart = xb::dateFromDtos(yearStart()), yEnd = xb::dateFromDtos(yearEnd());
    Value date = Value::date(std::min(xb::today(), yEnd));
    Value pct = Value::num(0, 2);
    const bool godowns = xb::alltrim(rs::I_GOD.text()) == "Y";
    const bool editionA = xb::left(xb::alltrim(rs::MVL.text()), 1) != "K";
    int option = 1, method = 1;
    std::vector<Value> heads = {Value::str("Y"), Value::str("Y"), Value::str("Y")};
    BOX(10, 10, 21, 70);
    int field = 0;
    // Fields 0 to 4 are asked in turn. Esc moves back one field, and going below 0 leaves the
    // dialog. A plain continue asks the same field again after a refusal. For example, Esc on the
    // costing field with godowns off goes to field 1, then on to 0.
    while (field < 5) {
        if (field < 0) return false;
        bool esc = false;
        switch (field) {
        case 0: {
            xb::dispOutAt(12, 12, "Closg.Dt:");
            WARN(23, "Enter Last date for closing stock stmt.");
            GetsField f;
            f.row = 12;
            f.col = 22;
            GETS(date, f);
            esc = f.esc;
            // A date outside the year is refused and asked again. Esc skips this check so the
            // dialog can still be left from here.
            if (!esc && (date.j() < yStart || date.j() > yEnd)) {
                BWARN(23, "Beyond the financial year:Press any key to acknowledge");
                continue;
            }
            break;
        }
        case 1: {
            // Without I_GOD "Y" the field is skipped and option stays 1 (Consolidated).
            if (!godowns) break;
            xb::dispOutAt(13, 12, "Option:");
            const int got = finals::pickOption(13, 22, " Pickup option  of closing stock,To select= " + enterText(),
                                               {"Consolidated", "Godown-wise"}, option);
            esc = got == 0;
            if (esc) break;
            option = got;
            xb::dispOutAt(13, 22, option == 1 ? "Consolidated" : "Godown-wise ");
            // Earlier godown picks are dropped on every answer, so changing back to Consolidated
            // leaves none.
            c.godowns.clear();
            c.godownNames.clear();
            if (option == 2 && !pickGodowns(c)) continue;
            break;
        }
        case 2: {
            xb::dispOutAt(14, 12, "Costing method:");
            const int got = finals::pickOption(14, 28, "Pickup ITEM COSTING METHOD,To select= " + enterText(),
                                               {"Fifo             ", "Lifo             ", "Last purchase    ",
                                                "Product Master   ", "Avg Purch Rt     ", "Prev. price table"},
                                               method);
            esc = got == 0;
            if (esc) break;
            method = got;
            // The method is stored as a digit counted from '0': row 1 gives '0' and row 6 gives
            // '5'.
            c.method = char('0' + got - 1);
            // Product Master asks for a rate unless MVL starts with "K". Rate 1 keeps the
            // ProductMaster code and rates 2 to 4 give '6', '7' and '8'. Esc on the rate asks the
            // costing method again.
            if (got == 4 && editionA) {
                const int price = finals::pickOption(14, 46, "Pickup rate for ITEM COSTING ,To select= " + enterText(),
                                                     {"Cost price", "S.price1", "S.Price2", "List Price"}, 1);
                if (price == 0) continue;
                c.method = price == 1 ? char(ProductMaster) : char('6' + price - 2);
            }
            // The previous price table is refused when priceTableRefusal gives a reason for the
            // chosen closing date.
            if (got == 6) {
                if (const std::string why = priceTableRefusal(xb::dateToDtos(date.j())); !why.empty()) {
                    BWARN(23, why + ":Press any key to acknowledge");
                    continue;
                }
            }
            // The trimmed name is followed by ten blanks so that it covers a longer name shown
            // earlier.
            xb::dispOutAt(14, 28,
                          xb::alltrim(std::vector<std::string>{"Fifo", "Lifo", "Last purchase", "Product Master",
                                                               "Avg Purch Rt", "Prev. price table"}[size_t(got - 1)]) +
                              std::string(10, ' '));
            break;
        }
        case 3: {
            xb::dispOutAt(15, 12, "Diff(+/-):");
            WARN(23, "Enter percent (+/-) applicable on stock price");
            GetsField f;
            f.row = 15;
            f.col = 28;
            f.mode = "'999.99'";
            GETS(pct, f);
            esc = f.esc;
            break;
        }
        case 4: {
            xb::dispOutAt(16, 12, "Stock heads:");
            // Each head starts as "Y". MLT_OPT updates heads and sets esc.
            MLT_OPT(16, 28, {"Trading & Manf.", "Commission stk", "Transfer stk"}, heads, 1, "C", &esc);
            break;
        }
        default:
            break;
        }
        if (esc) {
            --field;
            if (field == 1 && !godowns) --field;
            continue;
        }
        ++field;
    }
    // The choice is written to c only once all five fields are passed.
    c.date = xb::dateToDtos(date.j());
    c.godownWise = option == 2;
    // A non-numeric percent counts as 0.
    c.pct = pct.isNum() ? pct.n() : 0;
    for (int i = 0; i < 3; ++i)
        c.categories[i] = xb::upper(heads[size_t(i)].isStr() ? heads[size_t(i)].s() : "Y") != "N";
    WARN(23, "Loading files ! please wait");
    // Esc on the item list leaves the whole dialog instead of stepping back.
    if (!pickItems(c)) return false;
    // When an earlier closing stock exists, Y clears it, Esc abandons the run and any other key
    // updates it.
    const std::string old = stock4Date();
    if (!old.empty()) {
        const std::string k = BWARN(23, "Press <Y>=To clear old closing stock file of " +
                                            xb::dtoc(xb::dateFromDtos(old)) + ",Any key=To update");
        if (xb::lastKey() == xb::K_ESC) return false;
        c.clearOld = xb::upper(k) == "Y";
    }
    return true;
}

// The text of GM is added after the given reason.
void refuseBusy(const std::string& why) { BWARN(23, why + rs::GM.text()); }

// The screen is restored whether the dialog was left or the run went through.
void processRow() {
    // Refused before the first question while another node reviews the table.
    if (const std::string why = stock4Busy(); !why.empty()) {
        refuseBusy(why);
        return;
    }
    const std::string screen = xb::saveScreen(0, 0, 24, 79);
    WARN(23, "Specifying buffers please wait!");
    ProcessChoice c;
    if (askProcess(c)) {
        WARN(23, "Processing Stock, please wait!");
        // A Busy result shows the stock4Refusal reason instead of the warnings.
        if (process(c) == RunResult::Busy)
            refuseBusy(stock4Refusal());
        else
            showWarnings();
    }
    xb::restScreen(0, 0, 24, 79, screen);
}

// Returns DRATE when that memvar exists and is numeric, otherwise 0.
double runPercent() {
    const Value* v = xb::findMemvar("DRATE");
    return v && v->isNum() ? v->n() : 0;
}

// The date argument may be a date or text. The method is the first character of the second
// argument, Fifo when it is empty. Negative stock is asked through askNegativeStock. Returns true
// only on Done, and a Cancelled run calls VR00.
Value mrprg7bProc(xb::Args& a) {
    const Value& d = a[0];
    const std::string date = d.isDate() ? xb::dateToDtos(d.j()) : xb::alltrim(a.text(0));
    const std::string m = a.text(1);
    const RunResult r = valueFromTotals(date, m.empty() ? char(Fifo) : m[0], runPercent(), askNegativeStock);
    if (r == RunResult::Cancelled) VR00();
    if (r == RunResult::Busy) refuseBusy(stock4Refusal());
    return Value::logic(r == RunResult::Done);
}

Value mrprg7cProc(xb::Args&) { return Value::logic(openingStock() == RunResult::Done); }

}  // namespace

// Only C or c cancels; any other key bypasses the negative stock.
bool askNegativeStock(const std::string& item, const std::string& head) {
    const std::string k =
        BWARN(23, "Negative Stock for " + item + "  " + head + " Any key to bypass,<C>=Cancel option");
    return xb::upper(k) != "C";
}

void MRPRG7() {
    const std::string screen = xb::saveScreen(0, 0, 24, 79);
    // The quantity picture and decimals as they were at entry, put back on every way out.
    struct Restore {
        Value tpic = rs::TPIC.get(), tnodc = rs::TNODC.get();
        ~Restore() {
            rs::TPIC.set(tpic);
            rs::TNODC.set(tnodc);
        }
    } restore;
    // The last row chosen is kept so the menu reopens on it.
    int choice = 1;
    for (;;) {
        // Rows are rebuilt on each pass because the fourth row shows the year start date.
        const std::vector<std::string> rows = {
            "Process Closg. stock", "Modify Stock/Print", "Closing stock transfer to Trading a/c",
            "Opening stock of " + xb::dtoc(xb::dateFromDtos(yearStart())) + " to Trading a/c"};
        BOX(8, 20, 13, 68);
        const int got = chooseOption(9, 22, "SELECT CHOICE", rows, choice);
        // Esc leaves the menu, and so does a true result from closingMenuRow.
        if (got == 0) break;
        choice = got;
        if (got == 1)
            processRow();
        else if (stock::closingMenuRow(got, rows[size_t(got - 1)]))
            break;
    }
    // Restore's destructor runs after these lines, so TPIC and TNODC are put back once the screen
    // is restored.
    VR00();
    xb::restScreen(0, 0, 24, 79, screen);
}

namespace {

const xb::ProcDef kClosingProcDefs[] = {
    {"MRPRG7", xb::adapt<MRPRG7>, xb::PROC_NOT_FROM_TEXT},
    {"MRPRG7B", mrprg7bProc, xb::PROC_NOT_FROM_TEXT},
    {"MRPRG7C", mrprg7cProc, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

}  // namespace kx::closing

namespace kx {
const xb::ProcTable kClosingProcs = closing::kClosingProcDefs;
}  // namespace kx
