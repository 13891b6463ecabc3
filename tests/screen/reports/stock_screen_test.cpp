// The stock menu's screens on a manufacturer's copy of the demo firm (item 00003, decimals 0,
// goods heads G0002 and G0004 feeding stock head 00001): Item Ledger-1 drilled from the month to
// its days to one day's entries, and the statement's dialog.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "print/bodies.h"
#include "print/section.h"
#include "reports/procs.h"
#include "reports/stock_ledger.h"
#include "reports/stock_statement.h"
#include "runtime/value/settings.h"
#include "runtime/vars/memvar.h"
#include "screen_harness.h"
#include "select/procs.h"
#include "ui_fixture.h"
#include "unit/accounts/stock_fixture.h"

namespace {

using xb::Value;

class StockScreens : public kxtest::StockSet {
protected:
    void SetUp() override {
        StockSet::SetUp();
        if (HasFatalFailure()) return;
        kx::registerReportsProcs();
        kx::registerSelectProcs();
        kx::declarePrintRunState();
        kx::rs::PMANF.set(Value::str("0"));
        setItem("00003", "NODC", Value::num(0));
        xb::settings().dateFormat = "dd/mm/yy";
    }
    std::string on(int n) const { return xb::dateToDtos(xb::dateFromDtos(yearStart) + n - 1); }
    void voucherOf(int n, const char* activity, const char* movement, double qty, double rate = 0) {
        stockVoucher(on(n));
        stockLine(activity, movement, "00003", qty, rate);
        ASSERT_EQ(post(), "");
    }
    void line(const char* table, const char* key, int n, double qty, double amount, const char* goods) {
        add(table, {{"BBN", Value::str(key)},
                    {"ENT", Value::str("001")},
                    {"BIC", Value::str("00003")},
                    {"BGC", Value::str(goods)},
                    {"BQY", Value::num(qty)},
                    {"BAT", Value::num(amount)},
                    {"BDE", Value::str(on(n))}});
    }
    void april() {
        voucherOf(1, "N", "0", 10, 900.00);
        line("pbills", "z000001", 5, 20, 19000.00, "G0004");
        line("bills", "x000001", 10, 15, 18750.00, "G0002");
        voucherOf(12, "I", "1", 3);
        line("bills", "x000002", 20, 8, 10000.00, "G0002");
        line("pbills", "z000002", 25, 10, 10000.00, "G0004");
    }
    bool seen(const std::string& text) const {
        for (const auto& s : rec.shots)
            for (int r = 0; r < xb::kRows; ++r)
                if (s.has(r, text)) return true;
        return false;
    }
    int screensWith(const std::string& text) const {
        int n = 0;
        for (const auto& s : rec.shots)
            for (int r = 0; r < xb::kRows; ++r)
                if (s.has(r, text)) {
                    ++n;
                    break;
                }
        return n;
    }
    void dump() const {
        if (!std::getenv("KX_DUMP")) return;
        for (const auto& sh : rec.shots) {
            for (int r = 0; r < xb::kRows; ++r) std::printf("%02d|%s\n", r, sh.rows[size_t(r)].c_str());
            std::printf("----\n");
        }
    }
    kxtest::ScreenHarness h;
    kxtest::KeyRecorder rec{h.term()};
};

TEST_F(StockScreens, ItemLedgerOneDrillsFromMonthsToDaysToEntries) {
    april();
    const bool ran = h.run({{"item", "{Ctrl-Y}00003{Enter}"},
                            {"month list: April", "{Enter}"},
                            {"day list: the first day", "{Enter}"},
                            {"entries of the day", "{Esc}"},
                            {"back on the days", "{Esc}"},
                            {"back on the months", "{Esc}"},
                            {"item again", "{Esc}"}},
                           kx::stock::MRP8X);
    dump();
    EXPECT_TRUE(ran) << h.stoppedAt();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_TRUE(seen("Select month for further details"));
    EXPECT_TRUE(seen("Select date for further details"));
    EXPECT_TRUE(seen("Select entry for further details"));
    // April: receipts 30, issues 26, from 10 to 14; the same at the day level; 5 April's entries.
    EXPECT_EQ(screensWith("Total receivd qty:          30"), 4);
    EXPECT_EQ(screensWith("Total issue qty:          26"), 4);
    EXPECT_EQ(screensWith("Balance C/F           14"), 4);
    EXPECT_TRUE(seen("05/04/26:"));
    EXPECT_TRUE(seen("Balance C/F           30"));
}

// Item Ledger-1: an item without stock is refused and acknowledged; an unknown item opens the item
// list, and Esc there leaves without a month list.
TEST_F(StockScreens, ItemLedgerOneRefusesUnknownAndNonStockItems) {
    april();
    setItem("00004", "PBASE", Value::str("3"));
    const bool ran = h.run({{"an item without stock", "{Ctrl-Y}00004{Enter}"},
                            {"acknowledged", "{Enter}"},
                            {"an unknown item", "{Ctrl-Y}99999{Enter}"},
                            {"the item list: leaves", "{Esc}"}},
                           kx::stock::MRP8X);
    dump();
    EXPECT_TRUE(ran) << h.stoppedAt();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_TRUE(seen("<Select Product or add New>"));
    EXPECT_TRUE(seen("Non stockable item"));
    EXPECT_FALSE(seen("Select month for further details"));
}

// Item Ledger-2 of a firm without a ledger format, to the viewer on the built-in layout: one ledger
// at a time, "P" showing the same first ledger again, any other key the next, "E" leaving.
TEST_F(StockScreens, ItemLedgerTwoOnTheBuiltInLayoutLedgerByLedger) {
    april();
    stockVoucher(on(2));
    stockLine("N", "0", "00004", 20, 310.00);
    ASSERT_EQ(post(), "");
    std::vector<kxtest::Answer> keys = {{"menu: C.Item Ledger-2", "{Right}{Right}{Enter}"}, {"every item", "A"}};
    for (const char* q : {"start", "last", "contents", "consolidate", "stock heads", "parties", "activities", "scope",
                          "unit", "details", "series"})
        keys.push_back({q, "{Enter}"});
    keys.push_back({"output: view", "{Right}{Right}{Enter}"});
    keys.push_back({"the first ledger", "{Esc}"});
    keys.push_back({"previous: the first again", "P"});
    keys.push_back({"the first ledger again", "{Esc}"});
    keys.push_back({"next", "{Enter}"});
    keys.push_back({"the second ledger", "{Esc}"});
    keys.push_back({"exit", "E"});
    keys.push_back({"menu: leaves", "{Esc}"});
    // The firm views print files in the program's own viewer (not an outside one).
    const Value editor = kx::rs::F_EDITOR.get();
    kx::rs::F_EDITOR.set(Value::str("1"));
    const bool ran = h.run(keys, kx::stock::NRPRG6);
    kx::rs::F_EDITOR.set(editor);
    dump();
    EXPECT_TRUE(ran) << h.stoppedAt();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_TRUE(seen("Press any key to see next ledger,<E> to exit,<P>=Prev.Ledger"));
    EXPECT_TRUE(seen("BALANCE  B/F"));
    EXPECT_TRUE(seen("BALANCE C/F"));
    EXPECT_GE(screensWith("Stock Ledger: "), 3);
}

// "Date-by-Date": before each next date the statement asks; "E" stops after the day printed, any
// other key goes on to the last date.
TEST_F(StockScreens, DateByDateAsksBeforeTheNextDate) {
    april();
    kx::stock::StatementOptions o;
    o.items = {"00003"};
    o.start = on(10);
    o.last = on(12);
    o.byDate = true;
    struct Case {
        const char* name;
        std::vector<kxtest::Answer> keys;
        int lastDay;
    } cases[] = {
        {"stopped", {{"exit", "E"}}, 10},
        {"every date", {{"next date", "X"}, {"next date", "X"}}, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool ran = h.run(c.keys, [&o] {
            kx::stock::setStatementRuns(kx::stock::statementRuns(o), false);
            kx::stock::REPO025();
        });
        dump();
        EXPECT_TRUE(ran) << h.stoppedAt();
        EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
        const xb::Value* h005 = xb::findMemvar("H005");
        ASSERT_TRUE(h005 && h005->isStr());
        EXPECT_EQ(xb::alltrim(h005->s()), xb::alltrim(kx::body::slashedDate(on(c.lastDay))));
    }
    EXPECT_TRUE(seen("Press <E> exit,any key to next date"));
}

// The statement's dialog: a date outside the year and an end before the start are refused and
// asked again, Esc steps back one question, and Esc on the first question and on the menu leave
// without a file.
// On the demo tree with its saved bills, which installs the firm's statement format "0251".
class StockDialog : public StockScreens {
protected:
    void SetUp() override {
        withSavedBills = true;
        StockScreens::SetUp();
    }
};

TEST_F(StockDialog, TheStatementDialogRefusesBadDatesAndStepsBack) {
    auto typed = [](const std::string& ymd) { return ymd.substr(6, 2) + ymd.substr(4, 2) + ymd.substr(0, 4); };
    const bool ran = h.run({{"menu: B.Stock stmt.", "{Right}{Enter}"},
                            {"every item", "A"},
                            {"start outside the year (a full date field is taken)", "{Ctrl-Y}01011990"},
                            {"acknowledged", "{Enter}"},
                            {"start", "{Ctrl-Y}" + typed(on(10))},
                            {"last before the start", "{Ctrl-Y}" + typed(on(5))},
                            {"acknowledged", "{Enter}"},
                            {"last", "{Ctrl-Y}" + typed(on(30))},
                            {"line contents: back to the last date", "{Esc}"},
                            {"last date kept", "{Enter}"},
                            {"line contents", "{Enter}"},
                            {"consolidate: back", "{Esc}"},
                            {"line contents: back", "{Esc}"},
                            {"last date: back", "{Esc}"},
                            {"start: leaves", "{Esc}"},
                            {"menu: leaves", "{Esc}"}},
                           kx::stock::NRPRG6);
    dump();
    EXPECT_TRUE(ran) << h.stoppedAt();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_TRUE(seen("Beyond the financial year:"));
    EXPECT_TRUE(seen("Starting date exceeds ending date:"));
    EXPECT_TRUE(seen("Wish you consolidate the various stock heads of item"));
    EXPECT_FALSE(seen("Making print-file"));
}

// The statement's choices: line contents and the index are asked; with godowns kept the godown question comes; a
// selective stock-head choice opens the account list (Esc on it asks again); parties and activities are kept whole;
// "Mixed unit" is offered; selective series ask the three series fields; Esc steps back through
// every question and leaves without a file.
TEST_F(StockDialog, TheChoicesOfTheStatementDialog) {
    kx::rs::I_GOD.set(Value::str("Y"));
    std::vector<kxtest::Answer> keys = {{"menu: B.Stock stmt.", "{Right}{Enter}"},
                                        {"every item", "A"},
                                        {"start", "{Enter}"},
                                        {"last", "{Enter}"},
                                        {"line contents: items", "{Enter}"},
                                        {"consolidate", "{Enter}"},
                                        {"godowns: all", "{Enter}"},
                                        {"stock heads: selective", "{Right}{Enter}"},
                                        {"account list left", "{Esc}"},
                                        {"stock heads: selective again", "{Enter}"},
                                        {"the first head marked", "{Enter}G"},
                                        {"parties: all", "{Enter}"},
                                        {"activities: all", "{Enter}"},
                                        {"scope", "{Enter}"},
                                        {"unit", "{Enter}"},
                                        {"details", "{Enter}"},
                                        {"statement: all dates", "{Enter}"},
                                        {"index on: none", "{Enter}"},
                                        {"series: selective", "{Right}{Enter}"},
                                        {"bill series", "Z{Enter}"},
                                        {"purchase series", "{Enter}"},
                                        {"stock series", "{Enter}"}};
    // Back from the output through every question to the menu.
    for (int i = 0; i < 19; ++i) keys.push_back({"back", "{Esc}"});
    const bool ran = h.run(keys, kx::stock::NRPRG6);
    dump();
    EXPECT_TRUE(ran) << h.stoppedAt();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    for (const char* text :
         {"line contents  :", "Index on :", "Godowns        :", "Stock-heads    :", "Account list  for selection",
          "Party/Dealers  :", "Stk Activities:", "Mixed unit", "Input series   :", "Bill  series: Z",
          "Purch series: ", "Stock series: ", "Output         :", "Statement:"})
        EXPECT_TRUE(seen(text)) << text;
    EXPECT_FALSE(seen("Making print-file"));
}

}  // namespace
