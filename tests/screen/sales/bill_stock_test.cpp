// The stock warning of a sale line typed through the sales module: a quantity above what the
// item's stock holds at the bill date (less what the bill's other lines already take) is warned
// of when the firm keeps the warning; <Y> takes it anyway and the bill saves, another key goes
// back to the quantity.
#include <string>
#include <vector>

#include "billing/posting.h"
#include "core/folders.h"
#include "core/taxheads.h"
#include "sales/driver.h"
#include "sales/lines.h"
#include "sales_fixture.h"

namespace {

using xb::Value;

const char* const kWarning = "Insufficient qty of item in godown/stk,Press  <Y> to accept any way";

// A line's quantity: the stock at the bill date (when ofStock) plus plus.
struct Qty {
    bool ofStock;
    double plus;
};

struct Case {
    const char* name;
    const char* warn;                 // the firm's MFI_WARN
    std::vector<Qty> lines;           // each line's quantity
    std::vector<const char*> answer;  // what is typed after each line's quantity
    bool warned, saved;
};

class BillStock : public kxtest::SalesScreen {
protected:
    // The quantities of the lines of 00003 on the newest bill of the day.
    std::vector<double> savedLines(const std::string& key) {
        std::vector<double> out;
        xb::dbSelectArea("bills");
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (!xb::deleted() && kx::ftext("BBN") == key) out.push_back(kx::fnum("BQY"));
        return out;
    }
};

TEST_F(BillStock, LinesOverTheStockAreWarnedOfAndTakenOnlyWithYes) {
    const Case cases[] = {
        {"a line over the stock, taken with Y", "1", {{true, 1}}, {"Y"}, true, true},
        {"a line taking the whole stock", "1", {{true, 0}}, {""}, false, true},
        {"the bill's other line counts as taken", "1", {{true, -1}, {false, 2}}, {"", "Y"}, true, true},
        {"a firm that keeps no warning", " ", {{true, 5}}, {""}, false, true},
        {"a line over the stock refused", "1", {{true, 1}}, {"N{Esc}{Esc}{Esc}"}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rec.shots.clear();
        kx::rs::MFI_WARN.set(Value::str(c.warn));
        const std::string before = newestKey();
        std::vector<kxtest::Answer> script = toTheGrid("S0001");
        // Each case starts from 30 of 00003 on its goods head today, as a purchase would post them.
        kx::RP1("0", "0", "00003G0002", day, 30 - kx::itemStock("00003", day), 0, "C");
        const double stock = kx::itemStock("00003", day);
        ASSERT_EQ(stock, 30);
        std::vector<double> typed;
        for (size_t i = 0; i < c.lines.size(); ++i) {
            const double q = (c.lines[i].ofStock ? stock : 0) + c.lines[i].plus;
            typed.push_back(q);
            script.push_back({"grid: a new item", "{Home}{Enter}"});
            script.push_back({"item", "00003"});
            if (i > 0) script.push_back({"item already entered: add it anyway", "Y"});
            script.push_back({"goods, quantity", "{Enter}" + std::to_string(int(q)) + "{Enter}"});
            if (*c.answer[i] != '\0') script.push_back({"the warning", c.answer[i]});
            if (c.saved) script.push_back({"rate, master rate kept, discount", "{Enter}N{Enter}"});
        }
        script.push_back(c.saved ? kxtest::Answer{"grid: F4 finishes", "{F4}"}
                                 : kxtest::Answer{"grid: leave without saving", "{Esc}Y"});
        script.push_back({"list", "{Esc}"});
        script.push_back({"billing date", "{Esc}"});
        run(script);
        EXPECT_EQ(shown(kWarning), c.warned);
        const std::string after = newestKey();
        if (!c.saved) {
            EXPECT_EQ(after, before);
            continue;
        }
        ASSERT_NE(after, before);
        EXPECT_EQ(savedLines(after).size(), typed.size());
    }
}

// A bill opened for change: what its saved line took comes back, so that raising the line from
// 20 to 25 of a stock of 30 is no shortage.
TEST_F(BillStock, ABillOpenedForChangeCountsItsOwnLineOnce) {
    kx::rs::MFI_WARN.set(Value::str("1"));
    kx::RP1("0", "0", "00003G0002", day, 30 - kx::itemStock("00003", day), 0, "C");
    const std::string key = saveBill("S0001", "0", {{"00003", 20, 100}});
    ASSERT_EQ(kx::itemStock("00003", day), 10);
    run({{"billing date", "{Enter}"},
         {"list: the bill", "{Enter}"},
         {"date, document, party", "{Enter}{Enter}{Enter}"},
         {"payment, series, number", "{Enter}{Enter}{Enter}"},
         {"grid: the line", "{Home}{Down}{Enter}"},
         {"item, goods", "{Enter}{Enter}"},
         {"quantity", "25{Enter}"},
         {"rate, master rate kept, discount", "{Enter}N{Enter}"},
         {"grid: F4 finishes", "{F4}"},
         {"list", "{Esc}"},
         {"billing date", "{Esc}"}});
    EXPECT_FALSE(shown(kWarning)) << h.dump();
    EXPECT_EQ(kx::itemStock("00003", day), 5);
}

// Where godowns are kept the stock is the godown's: 5 of 00003 in D0001 and 30 in D0002 warn of a
// line of 6 from D0001 and not of one of 5.
TEST_F(BillStock, WithGodownsTheLineGodownsStockCounts) {
    kx::rs::I_GOD.set(Value::str("Y"));
    kx::rs::MFI_WARN.set(Value::str("1"));
    for (const auto& [code, qty] : {std::pair{"D0001", 5.0}, std::pair{"D0002", 30.0}}) {
        addGodown(code, std::string("GODOWN ") + code);
        kx::rs::GOD_S.setPublic(Value::str(code));
        kx::RP1("0", "0", "00003G0002", day, qty, 0, "C");
    }
    const std::pair<const char*, bool> cases[] = {{"6", true}, {"5", false}};
    for (const auto& [qty, warned] : cases) {
        SCOPED_TRACE(qty);
        rec.shots.clear();
        std::vector<kxtest::Answer> script = toTheGrid("S0001");
        script.insert(script.end(), {{"grid: a new item", "{Home}{Enter}"},
                                     {"item", "00003"},
                                     {"the godown", "D0001"},
                                     {"goods, quantity", std::string("{Enter}") + qty + "{Enter}"}});
        if (warned)
            script.push_back({"the warning: back to the quantity, out of the line", "N{Esc}{Esc}{Esc}{Esc}"});
        else
            script.push_back({"rate, master rate kept, discount, out of the line", "{Esc}{Esc}{Esc}{Esc}{Esc}"});
        script.push_back({"grid: leave without saving", "{Esc}Y"});
        script.push_back({"list", "{Esc}"});
        script.push_back({"billing date", "{Esc}"});
        run(script);
        EXPECT_EQ(shown(kWarning), warned) << h.dump();
    }
}

// The other unsaved lines of the bill take their free units from the stock too, as the save does:
// a stock of 10 with a line of 6 and 2 free leaves 2, so that a line of 3 is warned of and one of
// 2 is not; a line's own free units count with its quantity.
TEST_F(BillStock, FreeUnitsOfTheOtherLinesCount) {
    kx::rs::MFI_WARN.set(Value::str("1"));
    kx::rs::I_GOD.set(Value::str("N"));
    kx::RP1("0", "0", "00003G0002", day, 10 - kx::itemStock("00003", day), 0, "C");
    ASSERT_EQ(kx::itemStock("00003", day), 10);
    startBill("S0001", "0");
    xb::dbSelectArea("tbill");
    xb::dbZap();
    const uint32_t first = workLine("", "001", "00003", 6, 100);
    struct FreeCase {
        const char* name;
        double free, free1, qty;
        bool short_;
    } cases[] = {
        {"6 + 2 free leave 2: 3 is short", 2, 0, 3, true},        {"6 + 2 free leave 2: 2 is not", 2, 0, 2, false},
        {"replacement units count too", 0, 2, 3, true},           {"no free units leave 4", 0, 0, 3, false},
        {"this line's 3 + 2 free are short of 4", 0, 0, 5, true},
    };
    for (const FreeCase& c : cases) {
        SCOPED_TRACE(c.name);
        xb::dbSelectArea("tbill");
        xb::dbGoTo(first);
        xb::fieldPut("FREE", Value::num(c.free, 1));
        xb::fieldPut("FREE1", Value::num(c.free1, 1));
        xb::dbCommit();
        EXPECT_EQ(kx::STOCKCH("00003", c.qty, "", "G0002", 0), c.short_);
    }
}

}  // namespace
