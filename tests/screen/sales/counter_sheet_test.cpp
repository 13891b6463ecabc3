// The counter's retail sheet typed from the bill grid: F10 opens it, a printed opening is one cash
// bill of the "*" party with the cash received told, an ignored one leaves the sheet as it was;
// "!" loads the sheet's rows as lines; F6 (F9 at the counter) opens the common change.
#include <string>
#include <vector>

#include "sales/counter.h"
#include "sales_fixture.h"

namespace {

using kx::fnum;
using kx::ftext;
using xb::Value;

class CounterSheetScreen : public kxtest::SalesScreen {
protected:
    void SetUp() override {
        SalesScreen::SetUp();
        if (HasFatalFailure()) return;
        addAccount("L0001", "*CASH SALE");
        ASSERT_TRUE(kx::openRetailTable());
    }
    // The keys from the billing date to the grid of a new bill of S0001, then keys, then the bill
    // left unsaved and the module left.
    void inTheGrid(const std::vector<kxtest::Answer>& keys) {
        std::vector<kxtest::Answer> s = toTheGrid("S0001");
        if (kx::rs::MVL0.text() == "A") s.push_back({"members at the table", "{Enter}"});
        s.insert(s.end(), keys.begin(), keys.end());
        s.insert(
            s.end(),
            {{"grid: leave", "{Esc}"}, {"exit without saving", "Y"}, {"list", "{Esc}"}, {"billing date", "{Esc}"}});
        run(s);
        ASSERT_TRUE(kx::openRetailTable());
    }
    static int retailRows() {
        int n = 0;
        xb::dbSelectArea("retail");
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (!xb::deleted()) ++n;
        return n;
    }
    static double retailQty(const std::string& item, double rate) {
        xb::dbSelectArea("retail");
        xb::dbSetOrder(1);
        return xb::dbSeek(Value::str(kx::retailKey(item, rate)), 0) ? fnum("IQU") : -1;
    }
};

// 3 x 00004 at 450.00 printed: one cash bill of 1593.00 of the "*" party; the cash handed over
// is told as change or as short; the sheet's row back to what it held.
TEST_F(CounterSheetScreen, APrintedOpeningIsOneCashBill) {
    struct Case {
        const char* cash;
        const char* told;
    };
    const Case cases[] = {{"1600", "Cash refunded: 7.00 ,Press any key to proceed"},
                          {"1500", "Insufficient cash received,Press any key to proceed"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cash);
        rec.shots.clear();
        const std::string before = newestKey();
        inTheGrid({{"grid: F10", "{F10}"},
                   {"item", "00004"},
                   {"quantity", "3{Enter}"},
                   {"rate as offered", "{Enter}"},
                   {"item: leave", "{Esc}"},
                   {"Print", "{Down}{Enter}"},
                   {"series", "{Enter}"},
                   {"cash received", std::string(c.cash) + "{Enter}"},
                   {"told", "x"},
                   {"output choice: ignore", "{Esc}"}});
        EXPECT_TRUE(shown("Enter Rate in Rs. per unit qty")) << h.dump();
        EXPECT_TRUE(shown(c.told)) << h.dump();
        const std::string key = newestKey();
        ASSERT_NE(key, before);
        ASSERT_TRUE(onBill(key));
        EXPECT_EQ(kx::ftextTrim("BSC"), "L0001");
        EXPECT_EQ(kx::ftextTrim("BCE"), "1");
        EXPECT_DOUBLE_EQ(fnum("BTOT"), 1593.00);
        EXPECT_DOUBLE_EQ(retailQty("00004", 450), 0);
    }
}

// 2 at 10.00 ignored (or left with Esc at the choice) leaves the sheet as it was.
TEST_F(CounterSheetScreen, AnIgnoredOpeningLeavesTheSheet) {
    for (const char* leave : {"{Down}{Down}{Enter}", "{Esc}"}) {
        SCOPED_TRACE(leave);
        inTheGrid({{"grid: F10", "{F10}"},
                   {"item", "00003"},
                   {"quantity", "2{Enter}"},
                   {"rate", "10{Enter}"},
                   {"item: leave", "{Esc}"},
                   {"Ignore", leave}});
        EXPECT_EQ(retailRows(), 0);
    }
    // Saved, the quantity stays on the sheet.
    inTheGrid({{"grid: F10", "{F10}"},
               {"item", "00003"},
               {"quantity", "2{Enter}"},
               {"rate", "10{Enter}"},
               {"item: leave", "{Esc}"},
               {"Save", "{Enter}"}});
    EXPECT_DOUBLE_EQ(retailQty("00003", 10), 2);
}

// An unknown item or a negative rate is refused; the opening then ignored leaves the sheet empty.
TEST_F(CounterSheetScreen, BadInputLeavesTheSheet) {
    struct Case {
        const char* what;
        std::vector<kxtest::Answer> keys;
        const char* told;
    };
    const Case cases[] = {
        {"unknown item", {{"item: none such", "Q9999"}, {"told", "{Enter}"}}, "Not a valid item code:Q9999"},
        {"negative rate",
         {{"item", "00003"}, {"quantity", "2{Enter}"}, {"rate", "-5{Enter}"}, {"told", "{Enter}"}, {"rate", "{Esc}"}},
         " Invalid Rate"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rec.shots.clear();
        std::vector<kxtest::Answer> keys = {{"grid: F10", "{F10}"}};
        keys.insert(keys.end(), c.keys.begin(), c.keys.end());
        keys.insert(keys.end(), {{"item: leave", "{Esc}"}, {"Ignore", "{Esc}"}});
        inTheGrid(keys);
        EXPECT_TRUE(shown(c.told)) << h.dump();
        EXPECT_EQ(retailRows(), 0);
    }
}

// Esc at any field of the sheet, at its option list or at the series of the print, then the sheet
// ignored: no row is kept and no bill is made.
TEST_F(CounterSheetScreen, EscAtAnyFieldLeavesTheSheet) {
    const std::vector<kxtest::Answer> row = {{"item", "00003"}, {"quantity", "2{Enter}"}, {"rate", "10{Enter}"}};
    const std::vector<kxtest::Answer> ignore = {{"item: leave", "{Esc}"}, {"option list: Esc", "{Esc}"}};
    struct Case {
        const char* what;
        std::vector<kxtest::Answer> keys;
    };
    const Case cases[] = {
        {"Esc at the item", ignore},
        {"Esc at the quantity", {row[0], {"quantity: Esc", "{Esc}"}, ignore[0], ignore[1]}},
        {"Esc at the rate", {row[0], row[1], {"rate: Esc", "{Esc}"}, ignore[0], ignore[1]}},
        {"Esc at the option list", {row[0], row[1], row[2], ignore[0], ignore[1]}},
        {"Esc at the print's series",
         {row[0],
          row[1],
          row[2],
          ignore[0],
          {"Print", "{Down}{Enter}"},
          {"series: Esc", "{Esc}"},
          ignore[0],
          ignore[1]}},
    };
    const std::string before = newestKey();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<kxtest::Answer> keys = {{"grid: F10", "{F10}"}};
        keys.insert(keys.end(), c.keys.begin(), c.keys.end());
        inTheGrid(keys);
        EXPECT_EQ(retailRows(), 0);
        EXPECT_EQ(newestKey(), before);
    }
}

// "!" in the grid makes the sheet's rows lines of the bill at their rates; the sheet stays.
TEST_F(CounterSheetScreen, TheSheetsRowsBecomeLines) {
    kx::RetailOpening o;
    o.add("00004", "OPTICAL MOUSE", 2, 400);
    const std::string before = newestKey();
    std::vector<kxtest::Answer> s = toTheGrid("S0001");
    s.insert(s.end(), {{"grid: !", "!"}, {"grid: F4 finishes", "{F4}"}, {"list", "{Esc}"}, {"billing date", "{Esc}"}});
    run(s);
    const std::string key = newestKey();
    ASSERT_NE(key, before);
    std::vector<std::string> lines;
    xb::dbSelectArea("bills");
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (!xb::deleted() && ftext("BBN") == key)
            lines.push_back(kx::ftextTrim("BIC") + " " + std::to_string(int(fnum("BQY"))) + " " +
                            std::to_string(int(fnum("BPE"))));
    EXPECT_EQ(lines, (std::vector<std::string>{"00004 2 400"}));
    ASSERT_TRUE(kx::openRetailTable());
    EXPECT_DOUBLE_EQ(retailQty("00004", 400), 2);
}

// The common change is F6 in the grid, F9 at the counter.
TEST_F(CounterSheetScreen, TheCommonChangeKeyOfTheVariant) {
    struct Case {
        const char* variant;
        const char* key;
    };
    for (const Case& c : {Case{" ", "{F6}"}, Case{"A", "{F9}"}}) {
        SCOPED_TRACE(c.variant);
        rec.shots.clear();
        kx::rs::MVL0.set(Value::str(c.variant));
        inTheGrid({{"grid: common change", c.key}, {"head: leave", "{Esc}"}});
        EXPECT_TRUE(shown("Pickup head for common change,To select=")) << h.dump();
    }
}

}  // namespace
