// The dialogs of the final accounts.
#include "reports/finals_dialog.h"

#include <algorithm>
#include <functional>

#include "core/dates_text.h"
#include "core/fields.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/workareas.h"
#include "print/diskf.h"
#include "reports/balances.h"
#include "reports/closing.h"
#include "reports/finals.h"
#include "runtime/dbf/dbf.h"
#include "runtime/term/keys.h"
#include "runtime/term/screen.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "ui/picklist.h"
#include "ui/ui.h"
#include "ui/ui_runstate.h"

namespace kx::finals {

using xb::Value;

// Sizes the box to the widest option and clamps it to rows 23 and columns 78. For example, three
// options of width 7 at row 10, col 28 give top = min(11, 19) = 11 and left = min(28, 69) = 28, so
// the box spans rows 11 to 15 and columns 28 to 36. The area under the box is saved before drawing
// and restored after the choice.
int pickOption(int row, int col, const std::string& prompt, const std::vector<std::string>& options, int first) {
    size_t width = 0;
    for (const std::string& o : options) width = std::max(width, o.size());
    const int top = std::min(row + 1, 23 - int(options.size()) - 1);
    const int left = std::min(col, 78 - int(width) - 2);
    const std::string saved = xb::saveScreen(top, left, top + int(options.size()) + 1, left + int(width) + 1);
    BOX(top, left, top + int(options.size()) + 1, left + int(width) + 1);
    const int got = chooseOption(top + 1, left + 1, prompt, options, first);
    xb::restScreen(top, left, top + int(options.size()) + 1, left + int(width) + 1, saved);
    return got;
}

// Every value goes through setPublic, whatever the name.
void putVar(const std::string& name, Value v) { xb::setPublic(name, std::move(v)); }

// Stores the caller's area number in WIND_AREA before vcash2 is selected, so the window code can
// still find the caller's table. vcash2 is emptied and refilled with one NU row per record number
// in marked, which the list shows as already marked. After WIND the whole screen is restored. When
// "A" was used, recs stays empty. Otherwise it gets every nonzero NU left in vcash2, so rows
// holding 0 are skipped.
bool pickRecords(const std::string& code, bool& all, std::vector<uint32_t>& recs, const std::vector<uint32_t>& marked) {
    areas::Keep keep;
    const std::string screen = xb::saveScreen();
    // The caller's table, for the codes that list it.
    rs::WIND_AREA.setPublic(Value::num(xb::currentArea()));
    // vcash2 is opened only when no area holds it; a failed open leaves nothing changed on screen.
    if (xb::areaOf("vcash2") == 0 && !openVcash2()) return false;
    xb::dbSelectArea("vcash2");
    xb::dbZap();
    for (uint32_t r : marked) {
        xb::dbAppend();
        xb::fieldPut("NU", Value::num(double(r)));
    }
    if (!SAREA(code)) return false;
    keep.keep(xb::currentArea());
    WindCall w;
    w.fl = code;
    w.ystart = rs::WIND_YSTART.text();
    // A non-empty start text makes the start hard; an empty one leaves the list free.
    w.hard = !w.ystart.empty();
    WIND(w);
    xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, screen);
    if (w.k == xb::K_ESC) return false;
    all = w.alll;
    recs.clear();
    if (!all && xb::dbSelectArea("vcash2"))
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (xb::fieldGet("NU").n() != 0) recs.push_back(uint32_t(xb::fieldGet("NU").n()));
    return true;
}

namespace {

std::string enterText() { return "<Enter>"; }

// Runs the fields in order: each is skipped while not shown; Esc goes one shown field back and
// leaves on the first. A field's ask returns +1 to go on, 0 to be asked again, -1 on Esc.
struct Chain {
    struct Field {
        std::function<bool()> shown;
        std::function<int()> ask;
    };
    std::vector<Field> fields;
    // i is the current field and dir the direction of the last move. A hidden field is stepped
    // over in that direction, so Esc skips back over hidden fields to the previous shown one. For
    // example, with fields 0 shown, 1 hidden and 2 shown, Esc at 2 moves to 1, skips it, and asks
    // 0; Esc at 0 makes i = -1 and returns false. A field with no shown test is always shown.
    bool run() {
        int i = 0;
        int dir = 1;
        while (i < int(fields.size())) {
            if (i < 0) return false;
            if (fields[size_t(i)].shown && !fields[size_t(i)].shown()) {
                i += dir;
                continue;
            }
            const int r = fields[size_t(i)].ask();
            // A 0 keeps i unchanged, so the same field is asked again.
            if (r == 0) continue;
            dir = r;
            i += r;
        }
        return true;
    }
};

// GETS edits v in place, so a refused date stays in the field. The refusal is shown with BWARN,
// and 0 makes the chain ask the same field again.
int askDate(int row, int col, Value& v, const std::string& prompt, const std::function<std::string()>& check) {
    WARN(23, prompt);
    GetsField f;
    f.row = row;
    f.col = col;
    GETS(v, f);
    if (f.esc) return -1;
    if (const std::string why = check(); !why.empty()) {
        BWARN(23, why);
        return 0;
    }
    return 1;
}

}  // namespace

// Turns the dtos strings of the date and of the year's bounds into day numbers before the year
// check.
std::string dateRefusal(const std::string& date) {
    return trial::dateError(xb::dateFromDtos(date), xb::dateFromDtos(closing::yearStart()),
                            xb::dateFromDtos(closing::yearEnd()));
}

StockOption defaultStockOption(const std::string& date) {
    return closing::hasPriceTable(date) ? StockOption::AsEntered : StockOption::Calculate;
}

bool askTrading(TradingDialog& d) {
    TradingChoice& c = d.choice;
    const int32_t yStart = xb::dateFromDtos(closing::yearStart()), yEnd = xb::dateFromDtos(closing::yearEnd());
    // The last date starts at today, but never past the year end.
    Value from = Value::date(yStart), to = Value::date(std::min(xb::today(), yEnd));
    // Each choice is a 1-based position in its option list, later cast to an enum, so list order
    // must match the enum values. A value of 0 for opening or closingOpt means no default has been
    // worked out yet.
    int opening = 0, closingOpt = 0, output = 2, kind = 1, qty = 2, unit = 2, method = 1, entries = 1;
    Value pct = Value::num(0, 2);
    // Ten spaces give each series field a width of 10 for GETS.
    Value series[4] = {Value::str(std::string(10, ' ')), Value::str(std::string(10, ' ')),
                       Value::str(std::string(10, ' ')), Value::str(std::string(10, ' '))};
    const std::vector<std::string> stockOpts = {"Calculate closing stock", "Closing stock as entered",
                                                "Without stock heads"};
    const std::vector<std::string> methods = {"FIFO",           "LIFO",           "Last purchase",
                                              "Product Master", "Avg Purch Rate", "Prev.PriceTable"};
    BOX(4, 4, 21, 75);
    // Blanks the 46 columns from column 28 first, so a shorter new value leaves no trace of the
    // old one.
    auto label = [](int row, const std::string& text, const std::string& value = {}) {
        xb::dispOutAt(row, 6, text);
        xb::dispOutAt(row, 28, std::string(46, ' '));
        xb::dispOutAt(row, 28, value);
    };
    auto startYmd = [&] { return xb::dateToDtos(from.j()); };
    auto endYmd = [&] { return xb::dateToDtos(to.j()); };
    auto openingCalc = [&] { return opening == 1; };
    auto closingCalc = [&] { return closingOpt == 1 && opening != 3; };
    // Starts the pick on the last choice, or on 1 when nothing is chosen yet. Esc returns -1.
    // Otherwise the choice is stored and its text is written beside the title.
    auto option = [&](int row, const std::string& title, const std::string& prompt,
                      const std::vector<std::string>& opts, int& chosen) {
        label(row, title);
        const int got = pickOption(row, 28, prompt, opts, chosen < 1 ? 1 : chosen);
        if (got == 0) return -1;
        chosen = got;
        label(row, title, opts[size_t(got - 1)]);
        return 1;
    };
    Chain ch;
    ch.fields = {
        {nullptr,
         [&] {
             label(6, "Start date:");
             return askDate(6, 28, from, "Enter start date for Trading A/c", [&] {
                 return dateRefusal(startYmd()).empty() ? std::string()
                                                        : dateRefusal(startYmd()) + ":Press any key to acknowledge";
             });
         }},
        {nullptr,
         [&] {
             // The default is taken for the day before the start, and only on the first visit, so
             // a choice survives going back.
             if (opening == 0) opening = int(defaultStockOption(balances::dayBefore(startYmd())));
             return option(
                 7, "Opening stock:", "Pickup option to get closing stk for the date " + balances::slashed(startYmd()),
                 stockOpts, opening);
         }},
        {nullptr,
         [&] {
             label(8, "Last date :");
             return askDate(8, 28, to, "Enter Last date for Trading A/c", [&] {
                 if (const std::string e = dateRefusal(endYmd()); !e.empty())
                     return e + ":Press any key to acknowledge";
                 // This refusal carries no acknowledge suffix, unlike the year refusal above.
                 if (to.j() < from.j()) return std::string("Last date exceeds than start date");
                 return std::string();
             });
         }},
        {[&] { return opening != 3; },
         [&] {
             if (closingOpt == 0) closingOpt = int(defaultStockOption(endYmd()));
             return option(9, "Closing stock:",
                           "Pickup option to process stk for the date " + balances::slashed(endYmd()) +
                               " ,and transfer to trading a/c",
                           stockOpts, closingOpt);
         }},
        {nullptr,
         [&] {
             return option(10, "Output To :", "Press <SPACE BAR> to change the OPTION,To select= " + enterText(),
                           {"PRINTER", "VIEW   ", "DISK   "}, output);
         }},
        {[&] { return output != 2; },
         [&] {
             return option(11, "Option    :", "Press <SPACE BAR> to change the OPTION,To select= " + enterText(),
                           {"Consolidated   ", "Stock head wise", "With P.& L. heads", "Specific format"}, kind);
         }},
        {[&] { return output != 2 && kind == 2; },
         [&] {
             return option(12, "Quantity           :", "Print quantities", {"Yes", "No."}, qty);
         }},
        {[&] { return output != 2 && kind == 2 && qty == 1; },
         [&] {
             return option(13, "Unit               :", "Unit of the quantities", {"Bulk unit", "First Unit"}, unit);
         }},
        {[&] { return openingCalc() || closingCalc(); },
         [&] {
             const int r =
                 option(14, "Costing method:", "Pickup ITEM COSTING METHOD,To select= " + enterText(), methods, method);
             if (r != 1 || method != 6) return r;
             // The price table must be there for each date the valuation reads it.
             std::vector<std::string> dates;
             // The day before the start is checked only when the start lies after the year start.
             if (openingCalc() && startYmd() > closing::yearStart()) dates.push_back(balances::dayBefore(startYmd()));
             if (closingCalc()) dates.push_back(endYmd());
             for (const std::string& dt : dates)
                 if (const std::string why = closing::priceTableRefusal(dt); !why.empty()) {
                     BWARN(23, why + ":Press any key to acknowledge");
                     // A missing price table refuses the method and asks it again.
                     return 0;
                 }
             return 1;
         }},
        {[&] { return openingCalc() || closingCalc(); },
         [&] {
             label(15, "Diff(+/-):");
             WARN(23, "Enter percent (+/-) applicable on stock price");
             GetsField f;
             f.row = 15;
             f.col = 28;
             f.mode = "'999.99'";
             GETS(pct, f);
             return f.esc ? -1 : 1;
         }},
        {nullptr,
         [&] {
             return option(16, "Entries              :", "Entries of all series or of chosen series",
                           {"All", "Serieswise"}, entries);
         }},
    };
    const char* const seriesPrompts[4] = {
        "Sale series   :", "Purchase series   :", "Voucher series   :", "Stock vouchers:"};
    // Each series field captures its own s by value, so each lambda keeps its own index. All four
    // are shown only for the series-wise choice.
    for (int s = 0; s < 4; ++s)
        ch.fields.push_back({[&] { return entries == 2; },
                             [&, s] {
                                 label(17 + s, seriesPrompts[s]);
                                 GetsField f;
                                 f.row = 17 + s;
                                 f.col = 28;
                                 GETS(series[s], f);
                                 return f.esc ? -1 : 1;
                             }});
    // On Esc from the first field nothing is written to d.
    if (!ch.run()) return false;
    // Removes spaces and commas, so "S, P ,X   " becomes "SPX"; a value that is not a string gives
    // "".
    auto letters = [](const Value& v) {
        std::string out;
        for (char x : v.isStr() ? v.s() : std::string())
            if (x != ' ' && x != ',') out += x;
        return out;
    };
    c.start = startYmd();
    c.end = endYmd();
    c.opening = StockOption(opening);
    c.closing = opening == 3 ? StockOption::Without : StockOption(closingOpt);
    // Turns the method's position into a character: FIFO gives '0' and Prev.PriceTable gives '5'.
    c.method = char('0' + method - 1);
    c.pct = pct.isNum() ? pct.n() : 0;
    c.seriesWise = entries == 2;
    if (c.seriesWise) {
        c.sales = letters(series[0]);
        c.purchases = letters(series[1]);
        c.vouchers = letters(series[2]);
        c.stockVouchers = letters(series[3]);
    }
    d.output = Output(output);
    d.kind = output == 2 ? TradingKind::Consolidated : TradingKind(kind);
    // With the defaults of 2, hidden quantity and unit questions give false.
    d.quantities = qty == 1;
    d.bulkUnit = unit == 1;
    return true;
}

bool askOutput(Output& out) {
    BOX(9, 20, 13, 60);
    xb::dispOutAt(10, 22, "Printer/View/Diskfile?");
    // The pick starts on the current output; Esc leaves out unchanged.
    int chosen = int(out);
    const int got = chooseOption(10, 46, "Press <SPACE BAR> to change the OPTION,To select= " + enterText(),
                                 {"PRINTER", "VIEW   ", "DISK   "}, chosen);
    if (got == 0) return false;
    out = Output(got);
    return true;
}

bool askDiskFile(std::string& file, const std::string& proposed) {
    bool disk = false;
    std::string control, pdf;
    // Only the file name and the disk flag are used; control and pdf are dropped.
    DISKF(file, disk, control, pdf, proposed);
    if (!disk) return false;
    rs::MFNAME.set(Value::str(file));
    rs::SCN1.set(Value::logic(true));
    return true;
}

bool pickAccounts(const std::vector<ListAccount>& list, TradingChoice& c) {
    std::string classes;
    for (const ListAccount& a : list)
        if (classes.find(a.code[0]) == std::string::npos) classes += a.code[0];
    areas::Keep keep;
    areas::OpenIfNeeded m("MASTER", "mce", "mne");
    if (!keep.select("MASTER")) return false;
    keep.keep(xb::currentArea());
    xb::dbSetFilter("LEFT(MCE,1)$\"" + classes + "\"");
    // An empty start text gives a list with no hard start.
    rs::WIND_YSTART.setPublic(Value::str(""));
    bool all = false;
    std::vector<uint32_t> recs;
    const bool picked = pickRecords("2", all, recs);
    keep.select("MASTER");
    // MASTER is selected again before its filter is cleared, since the pick list moved the
    // selection.
    xb::dbClearFilter();
    if (!picked) return false;
    c.allPicked = all;
    c.picked.clear();
    if (all) return true;
    for (uint32_t r : recs) {
        xb::dbGoTo(r);
        // Deleted records and records past the end are skipped. MCE is trimmed and padded to 5 so
        // it compares equal to the list's codes.
        if (!xb::eof() && !xb::deleted()) c.picked.insert(xb::padr(ftextTrim("MCE"), 5));
    }
    if (c.picked.empty()) return false;
    // allPicked is set again when every listed account was marked one by one, just as if "A" had
    // been used.
    c.allPicked = std::all_of(list.begin(), list.end(), [&](const ListAccount& a) { return c.picked.count(a.code); });
    return true;
}

}  // namespace kx::finals
