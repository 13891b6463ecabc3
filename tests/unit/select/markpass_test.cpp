// The marking passes of the selection menus over the sale bills, and the day-total checks.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "runtime/value/strings.h"
#include "sales_fixture.h"
#include "select/selection.h"
#include "select/selmenu.h"
#include "support/nodes.h"
#include "support/tables.h"

namespace {

using seltest::Line;
using xb::Value;

// Every test here starts from a firm with the charge table nara1 and party R0000. The helpers add
// bill headers, their lines in "bills" and charges in nara1, then run a builder and read back the
// bill keys it left.
class MarkPasses : public seltest::SalesFirm {
protected:
    void SetUp() override {
        SalesFirm::SetUp();
        makeTable("nara1");
        party("R0000", "0", "20240101");
        kx::VR00();
    }
    // A bill with lines of the given amounts (BAT) and items, and its total.
    static uint32_t amounts(const char* bbn, const char* date, double total, const std::vector<double>& bat,
                            const char* item = "I0001") {
        // The header total is given apart from the lines, so a test can make the two disagree. The
        // returned record number is the header's, and the period test uses it as a btemp record.
        const uint32_t rec = bill(bbn, date, "R0000", "0", total, {});
        sel("bills");
        int n = 0;
        for (double a : bat)
            addRow({{"BBN", Value::str(bbn)},
                    {"ENT", Value::str("00" + std::to_string(++n))},
                    {"BIC", Value::str(item)},
                    {"BGC", Value::str("G0001")},
                    {"BAT", Value::num(a, 2)}});
        return rec;
    }
    // Each charge sits in nara1 under the bill key with "s" in front, on expense head E0001. As
    // bill 0000005 shows, CHARGX "1" marks a charge that the difference pass leaves out of the
    // sum, while the default " " is counted.
    static void charge(const char* bbn, double amount, const char* counted = " ") {
        sel("nara1");
        addRow({{"BBN", Value::str(std::string("s") + bbn)},
                {"BDC", Value::str("3A")},
                {"BGC", Value::str("E0001")},
                {"BNET", Value::num(amount, 2)},
                {"CHARGX", Value::str(counted)}});
    }
    // The bill keys the sale headers show after the sales builder.
    static std::vector<std::string> shown() {
        // MRP5XX is run first and btemp is then read from top to bottom, so the result is whatever
        // that builder left in btemp, in its order.
        kx::MRP5XX();
        sel("btemp");
        std::vector<std::string> out;
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) out.push_back(xb::alltrim(xb::fieldGet("BBN").s()));
        return out;
    }
    // Every record of "bills" from 1 to lastRec() is asked in turn, so the set holds line record
    // numbers, not bill keys.
    static std::set<uint32_t> markedLines(const char* option) {
        std::set<uint32_t> out;
        sel("bills");
        for (uint32_t r = 1; r <= xb::lastRec(); ++r)
            if (kx::hasMark("bills", r, option)) out.insert(r);
        return out;
    }
};

TEST_F(MarkPasses, JvDiffersTakesADifferenceAboveOneRupeeAndMarksAllTheLines) {
    amounts("0000001", "20240501", 101.01, {60, 40});  // differs by 1.01
    amounts("0000002", "20240502", 100.99, {60, 40});  // by 0.99
    amounts("0000003", "20240503", 101.00, {60, 40});  // by exactly 1.00
    amounts("0000004", "20240504", 150.00, {100});     // lines and counted charges agree
    charge("0000004", 50);
    amounts("0000005", "20240505", 100.00, {100});  // a shown-only charge is not counted
    charge("0000005", 50, "1");
    amounts("0000006", "20240506", 100.00, {100});  // the charge is missing from the total
    charge("0000006", 50);
    // The count is of bills, not lines. Bill 0000001 is over by 1.01 and bill 0000006 lacks its
    // 50.00 charge. Bills 0000002 (0.99) and 0000003 (exactly 1.00) stay out, and 0000004 and
    // 0000005 balance once the charge marked "1" is left out.
    EXPECT_EQ(kx::markJvDiffers("COMP_G"), 2);
    set("COMP_G", "Y");
    EXPECT_EQ(shown(), (std::vector<std::string>{"0000001", "0000006"}));
    // Lines are appended in bill order: two each for bills 0000001 to 0000003 (records 1 to 6),
    // then one each for 0000004 to 0000006 (records 7 to 9). Marking every line of 0000001 and
    // 0000006 therefore gives 1, 2 and 9.
    EXPECT_EQ(markedLines("COMP_G"), (std::set<uint32_t>{1, 2, 9}));
}

TEST_F(MarkPasses, OnlyTheBillsOfThePeriodAreVisited) {
    const uint32_t before = amounts("0000001", "20240401", 10, {10}, "I0002");
    amounts("0000002", "20240601", 10, {10}, "I0002");
    amounts("0000003", "20240602", 10, {10}, "I0001");
    const uint32_t after = amounts("0000004", "20240901", 10, {10}, "I0001");
    // Marks of an earlier pass on bills outside the period stay as they were.
    kx::setMark("btemp", before, "IW_1", true);
    kx::setMark("btemp", after, "IW_1", false);
    set("DR_1", "20240501");
    set("DR_2", "20240831");
    // Only bill 0000002 lies inside 1 May to 31 August with item I0002; bill 0000001 has the same
    // item but falls in April.
    EXPECT_EQ(kx::markSaleLines("IW_1", [](const kx::MarkLine& l) { return l.item == "I0002"; }), 1);
    EXPECT_TRUE(kx::hasMark("btemp", before, "IW_1"));
    EXPECT_FALSE(kx::hasMark("btemp", after, "IW_1"));
    set("IW_1", "I0002");
    EXPECT_EQ(shown(), (std::vector<std::string>{"0000002"}));
    // With no dates the pass covers the firm's year.
    set("DR_1", "");
    set("DR_2", "");
    EXPECT_EQ(kx::markSaleLines("IW_1", [](const kx::MarkLine& l) { return l.item == "I0001"; }), 2);
    // Bills 0000003 and 0000004 carry I0001. shown() returns them although IW_1 still holds
    // "I0002", so the builder goes by the marks this pass left.
    EXPECT_EQ(shown(), (std::vector<std::string>{"0000003", "0000004"}));
}

TEST_F(MarkPasses, TwoOptionsMarkedOneAfterTheOtherNarrowTogether) {
    amounts("0000001", "20240501", 50, {10}, "I0002");  // the item, and differs
    amounts("0000002", "20240502", 10, {10}, "I0002");  // the item only
    amounts("0000003", "20240503", 50, {10}, "I0001");  // differs only
    kx::markSaleLines("IW_1", [](const kx::MarkLine& l) { return l.item == "I0002"; });
    set("IW_1", "I0002");
    kx::markJvDiffers("COMP_G");
    set("COMP_G", "Y");
    // The builder keeps only bills marked for every option set. That leaves bill 0000001, with
    // item I0002 and a total of 50 against lines of 10.
    EXPECT_EQ(shown(), (std::vector<std::string>{"0000001"}));
    // Goods-group and sales-man choices, which once shared a flag with these, narrow the same way.
    kx::markSaleLines("SM_1", [](const kx::MarkLine& l) { return l.item == "I0001"; });
    set("SM_1", "A");
    // SM_1 marks only bill 0000003's I0001 line, which the earlier two choices already excluded,
    // so no bill passes all three.
    EXPECT_TRUE(shown().empty());
}

TEST_F(MarkPasses, SaleExpenseMarksTheBillsCarryingTheHead) {
    amounts("0000001", "20240501", 60, {10});
    charge("0000001", 50);
    amounts("0000002", "20240502", 10, {10});
    // The head list is comma separated and E0001 is second in it; only bill 0000001 has a charge
    // on a listed head.
    EXPECT_EQ(kx::markSaleCharges("SE_1", "E0002,E0001"), 1);
    set("SE_1", "E0002,E0001");
    EXPECT_EQ(shown(), (std::vector<std::string>{"0000001"}));
    // The mark goes on the charge row, nara1 record 1, not on a bill line.
    EXPECT_TRUE(kx::hasMark("nara1", 1, "SE_1"));
}

TEST_F(MarkPasses, TwoNodesMarkingDifferentItemsAtOnceEachGetTheirOwnBills) {
    // Forty bills alternate items: odd keys carry I0001 and even keys I0002, twenty of each.
    for (int i = 1; i <= 40; ++i) {
        const std::string bbn = xb::padl(std::to_string(i), 7, '0');
        amounts(bbn.c_str(), "20240601", 10, {10}, i % 2 ? "I0001" : "I0002");
    }
    xb::dbCloseAll();
    auto open = [](const std::string& name) {
        ASSERT_TRUE(xb::dbUseArea(true, "C:\\FIRM\\" + name, name, 1)) << name;
        // Every index from tableIndexes is attached, then order 1 is chosen. A failed ASSERT
        // returns from this lambda at once and skips the rest.
        for (const auto& ix : kxtest::tableIndexes(name)) ASSERT_TRUE(xb::dbSetIndex("C:\\FIRM\\" + ix.first));
        xb::dbSetOrder(1);
    };
    kxtest::runNodes(
        2,
        [&](int) {
            for (const char* t : {"master", "product", "btemp", "bills", "nara1"}) open(t);
        },
        [&](int n) {
            // Node 0 marks I0001 and node 1 marks I0002, each with its own IW_1 value, and both
            // run ten rounds of marking and building at once.
            const std::string mine = n == 0 ? "I0001" : "I0002";
            set("IW_1", mine);
            for (int round = 0; round < 10; ++round) {
                kx::markSaleLines("IW_1", [&](const kx::MarkLine& l) { return l.item == mine; });
                const std::vector<std::string> seen = shown();
                // Twenty is exactly one item's share of the forty bills; any other count means the
                // other node's marks got in.
                if (seen.size() != 20)
                    throw std::runtime_error("node " + std::to_string(n) + " saw another node's bills");
                for (const std::string& b : seen)
                    if ((std::stoi(b) % 2 == 1) != (n == 0)) throw std::runtime_error("a bill of the other item");
            }
        });
}

// --- day totals ------------------------------------------------------------------------------------

class DayTotals : public MarkPasses {
protected:
    // One cash entry of account B0001 and one stock entry of item I0001 (group G0001), both dated
    // 10 June, plus accounts with openings of 500 and 0, give the cases something to find.
    void SetUp() override {
        MarkPasses::SetUp();
        makeTable("cash1");
        addRow({{"CTE", Value::str("0")}, {"CDE", Value::str("B0001")}, {"DTE", Value::str("20240610")}});
        makeTable("stock1");
        addRow({{"CTE", Value::str("0")},
                {"CDE", Value::str("I0001")},
                {"CDE1", Value::str("G0001")},
                {"DTE", Value::str("20240610")}});
        account("B0002", "OPENING", 500);
        account("B0003", "NOTHING", 0);
    }
};

TEST_F(DayTotals, AnswersByTheRangeAndPutsBackTheCallersTable) {
    // Each case runs CHKITEM for an item or CHKTRANS for an account over from..to. The 10 June
    // entry is found by any range holding that day, even 10 to 10, and missed by ranges ending on
    // the 9th or starting on the 11th. The opening flag lets B0002's 500 count but not B0003's 0.
    struct Case {
        bool item;
        const char* code;
        bool opening;
        const char* from;
        const char* to;
        const char* want;
    } cases[] = {
        {false, "B0001", false, "20240601", "20240630", "Y"},
        {false, "B0001", false, "20240611", "20240630", "N"},
        {false, "B0001", false, "20240501", "20240609", "N"},
        {false, "B0002", true, "20240601", "20240630", "Y"},  // an opening balance counts
        {false, "B0002", false, "20240601", "20240630", "N"},
        {false, "B0003", true, "20240601", "20240630", "N"},
        {true, "I0001", false, "20240610", "20240610", "Y"},
        {true, "I0001", false, "20240611", "20240630", "N"},
        {true, "I0002", false, "20240601", "20240630", "N"},
    };
    // The day totals closed: each check opens and closes them again.
    for (const char* t : {"cash1", "stock1"}) {
        sel(t);
        // With both tables closed, each check has to open them itself; areaOf returning 0
        // afterwards shows it closed them again.
        xb::dbCloseArea();
    }
    sel("btemp");
    amounts("0000001", "20240501", 10, {10});
    amounts("0000002", "20240502", 10, {10});
    // amounts() leaves "bills" selected, so btemp is selected again before its order and record
    // are set.
    sel("btemp");
    xb::dbSetOrder(2);
    xb::dbGoTo(1);
    sel("master");
    xb::dbSetOrder(1);
    xb::dbGoTo(2);
    // The caller's state to be restored is btemp current at order 2, record 1, and master at order
    // 1, record 2; each case checks all of it.
    sel("btemp");
    for (const Case& c : cases) {
        const std::string got =
            c.item ? kx::CHKITEM(c.code, c.from, c.to) : kx::CHKTRANS(c.code, c.opening, c.from, c.to);
        EXPECT_EQ(got, c.want) << c.code << " " << c.from;
        EXPECT_EQ(xb::aliasName(xb::currentArea()), "BTEMP");
        EXPECT_EQ(xb::indexOrd(), 2);
        EXPECT_EQ(xb::recNo(), 1u);
        EXPECT_EQ(xb::areaOf("cash1"), 0);
        EXPECT_EQ(xb::areaOf("stock1"), 0);
        sel("master");
        EXPECT_EQ(xb::indexOrd(), 1);
        EXPECT_EQ(xb::recNo(), 2u);
        sel("btemp");
    }
}

}  // namespace

// Purchase bills are headers in pbtemp and lines in pbills, each line with a detail text in BBH.
// purchasesShown runs MRP5YY and reads pbtemp's keys as shown() does for sales.
class PurchaseMarks : public MarkPasses {
protected:
    // A purchase bill of one supplier with lines of the given amounts, items and details.
    static void purchase(const char* bbn, const char* date, const char* supplier, double total,
                         const std::vector<std::tuple<double, const char*, const char*>>& lines) {
        sel("pbtemp");
        addRow({{"BBN", Value::str(bbn)},
                {"BDE", Value::str(date)},
                {"BSC", Value::str(supplier)},
                {"BTOT", Value::num(total, 2)}});
        sel("pbills");
        int n = 0;
        for (const auto& [amount, item, detail] : lines)
            addRow({{"BBN", Value::str(bbn)},
                    {"ENT", Value::str("00" + std::to_string(++n))},
                    {"BIC", Value::str(item)},
                    {"BBH", Value::str(detail)},
                    {"BAT", Value::num(amount, 2)}});
    }

    static std::vector<std::string> purchasesShown() {
        kx::MRP5YY();
        sel("pbtemp");
        std::vector<std::string> out;
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) out.push_back(xb::alltrim(xb::fieldGet("BBN").s()));
        return out;
    }
};

// The purchase menu's passes mark purchase bills as the sales menu marks sale bills, and the
// purchase builder narrows by them, by supplier and by the bill's amount.
TEST_F(PurchaseMarks, PurchaseBillsAreMarkedAndNarrowedLikeSaleBills) {
    makeTable("pbtemp");
    makeTable("pbills");
    purchase("0000001", "20240501", "R0000", 101.01, {{60, "I0001", "RED CLOTH"}, {40, "I0001", ""}});
    purchase("0000002", "20240502", "S0009", 250.00, {{250, "I0002", "BLUE"}});
    purchase("0000003", "20240503", "S0009", 100.99, {{100, "I0001", "DARK RED"}});
    struct Case {
        const char* label;
        std::function<int()> pass;
        std::vector<std::pair<const char*, const char*>> memory;
        std::vector<std::string> shown;
    };
    // Bill 0000001 is 101.01 against lines of 100, over one rupee, while 0000003 differs by only
    // 0.99. "RED" is in the details of 0000001 and 0000003. Supplier S0009 has 0000002 and
    // 0000003, and that case needs no pass.
    const std::vector<Case> cases = {
        {"JV differs", [] { return kx::markPurchaseJvDiffers("COMP_G"); }, {{"COMP_G", "Y"}}, {"0000001"}},
        {"item",
         [] { return kx::markPurchaseLines("IW_1", [](const kx::MarkLine& l) { return l.item == "I0002"; }); },
         {{"IW_1", "I0002"}},
         {"0000002"}},
        {"other item detail",
         [] {
             return kx::markPurchaseLines(
                 "I_DTL", [](const kx::MarkLine& l) { return l.detail.find("RED") != std::string::npos; });
         },
         {{"I_DTL", "RED"}},
         {"0000001", "0000003"}},
        {"supplier", nullptr, {{"CS_1", "S0009"}}, {"0000002", "0000003"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case expects only its own narrowing, and VR00 runs first, as in SetUp, before the
        // case sets its memory values.
        kx::VR00();
        if (c.pass) {
            // Each pass returns how many bills it marked, which here equals how many the builder
            // shows.
            EXPECT_EQ(c.pass(), int(c.shown.size()));
        }
        for (const auto& [var, value] : c.memory) set(var, value);
        EXPECT_EQ(purchasesShown(), c.shown);
        // The sale bills are not touched by a purchase pass.
        EXPECT_TRUE(markedLines(c.memory.front().first).empty());
    }
    kx::VR00();
    xb::assignMemvar("BA_1", Value::num(200, 2));
    xb::assignMemvar("BA_2", Value::num(300, 2));
    // Only bill 0000002, at 250.00, lies within 200 to 300; the others are near 101 and 100.
    EXPECT_EQ(purchasesShown(), (std::vector<std::string>{"0000002"}));
}
