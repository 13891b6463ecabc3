// Purchases typed through the purchase module as the menu calls it and saved: the GST of a
// home-state and an other-state supplier in the bottom rows, the postings, the supplier's balance,
// the stock in, and a challan that moves stock without postings.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "purchase_fixture.h"
#include "sales/linefields.h"

namespace {

using kx::fnum;
using kx::ftext;
using xb::Value;

struct Case {
    const char* name;
    const char* pay;    // the payment picker's keys
    const char* pvat;   // the supplier's tax class
    const char* goods;  // the lines' purchase account
    std::vector<std::pair<const char*, double>> taxHeads;
    double total;
    bool posts;  // a challan posts nothing to the accounts
};

class PurchaseWorked : public kxtest::PurchaseScreen {
protected:
    // Debit less credit of account under kind in cash1 on the day.
    double debit(const std::string& account, const char* kind) const {
        double n = 0;
        xb::dbSelectArea("cash1");
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (ftext("CTE") == kind && ftext("CDE") == xb::padr(account, 5) && xb::rtrim(ftext("DTE")) == day)
                n += fnum("DRAT") - fnum("CRAT");
        return n;
    }
    // Quantity and value of item in, on the day (bills' item rows).
    std::pair<double, double> stockIn(const std::string& item) const {
        double q = 0, v = 0;
        xb::dbSelectArea("stock1");
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (ftext("CTE") == "0" && ftext("CDE").starts_with(item) && xb::rtrim(ftext("DTE")) == day) {
                q += fnum("CRAT") - fnum("DRAT");
                v += fnum("CRAT1") - fnum("DRAT1");
            }
        return {q, v};
    }
};

// 5 x 00002 at 8200 and 10 x 00004 at 310 = 44100.00 with 18% GST.
TEST_F(PurchaseWorked, GstPostingsAndStock) {
    const Case cases[] = {
        {"home state", "{Enter}", "0", "G0004", {{"T0002", 3969.00}, {"T0003", 3969.00}}, 52038.00, true},
        {"other state", "{Enter}", "1", "G0003", {{"T0001", 7938.00}}, 52038.00, true},
        {"challan", "{Right}{Right}{Enter}", "0", "G0004", {{"T0002", 0}, {"T0003", 0}}, 52038.00, false},
    };
    int invoice = 500;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setAccount("C0001", "PVAT", c.pvat);
        const double mcb = balance("C0001");
        std::map<std::string, double> before;
        for (const char* a : {c.goods, "T0001", "T0002", "T0003", "C0001"})
            for (const char* kind : {"0", "3"}) before[std::string(a) + kind] = debit(a, kind);
        const auto stock2 = stockIn("00002"), stock4 = stockIn("00004");
        const std::string previous = lastKey();

        std::vector<kxtest::Answer> script = {{"billing date", "{Enter}"}, {"list: a new purchase", "{Home}{Enter}"}};
        for (auto& a : header("C0001", std::to_string(++invoice), c.pay)) script.push_back(a);
        for (auto& a : line("00002", "5")) script.push_back(a);
        for (auto& a : line("00004", "10")) script.push_back(a);
        script.push_back({"grid: F4 finishes", "{F4}"});
        script.push_back({"list", "{Esc}"});
        script.push_back({"billing date", "{Esc}"});
        runModule(script);

        const std::string key = lastKey();
        ASSERT_NE(key, previous) << "a purchase was saved";
        xb::dbSelectArea("pbtemp");
        kx::SETORDER("BBN");
        ASSERT_TRUE(xb::dbSeek(Value::str(key), 0));
        EXPECT_EQ(xb::alltrim(ftext("BSC")), "C0001");
        EXPECT_NEAR(fnum("BTOT"), c.total, 0.001);
        EXPECT_EQ(ftext("BCE1"), c.posts ? " " : "1");
        EXPECT_EQ(fnum("BNK"), invoice);

        const auto change = [&](const std::string& a, const char* kind) { return debit(a, kind) - before[a + kind]; };
        for (const char* kind : {"0", "3"}) {
            SCOPED_TRACE(kind);
            EXPECT_NEAR(change(c.goods, kind), c.posts ? 44100.00 : 0, 0.001);
            for (const auto& [head, amount] : c.taxHeads) EXPECT_NEAR(change(head, kind), amount, 0.001) << head;
        }
        EXPECT_NEAR(change("C0001", "0"), c.posts ? -c.total : 0, 0.001);
        EXPECT_NEAR(balance("C0001"), mcb + (c.posts ? c.total : 0), 0.001);
        EXPECT_NEAR(balance("C0001"), kx::BALS("C0001"), 0.001);
        const auto after2 = stockIn("00002"), after4 = stockIn("00004");
        EXPECT_NEAR(after2.first - stock2.first, 5, 0.001);
        EXPECT_NEAR(after2.second - stock2.second, 41000.00, 0.001);
        EXPECT_NEAR(after4.first - stock4.first, 10, 0.001);
        EXPECT_NEAR(after4.second - stock4.second, 3100.00, 0.001);
    }
}

}  // namespace

namespace {

// "/" in the purchase grid adds the items marked in the item list as purchase lines of one
// quantity and rate, each on its item's purchase account of the supplier's state and marked "A",
// and the purchase saves them; Esc at the common quantity adds none.
TEST_F(PurchaseWorked, SeveralItemsFromTheListBecomePurchaseLines) {
    struct Pick {
        const char* name;
        const char* answers;  // quantity, rate, discount, account
        int lines;
    };
    const Pick cases[] = {
        {"two items of one quantity and rate", "3{Enter}50{Enter}0{Enter}{Enter}", 2},
        {"Esc at the quantity", "{Esc}", 0},
    };
    int invoice = 900;
    for (const Pick& c : cases) {
        SCOPED_TRACE(c.name);
        rec.shots.clear();
        const std::string previous = lastKey();
        std::vector<kxtest::Answer> script = {{"billing date", "{Enter}"}, {"list: a new purchase", "{Home}{Enter}"}};
        for (auto& a : header("C0001", std::to_string(++invoice))) script.push_back(a);
        script.push_back({"grid: several items", "/"});
        script.push_back({"item list: the first two marked", "{Enter}{Enter}G"});
        script.push_back({"common answers", c.answers});
        if (c.lines == 0)
            for (auto& a : line("00004", "2")) script.push_back(a);
        script.push_back({"grid: F4 finishes", "{F4}"});
        script.push_back({"list", "{Esc}"});
        script.push_back({"billing date", "{Esc}"});
        runModule(script);
        EXPECT_TRUE(shown("Enter common quantity of items")) << h.dump();
        const std::string key = lastKey();
        ASSERT_NE(key, previous) << "a purchase was saved";
        int picked = 0;
        xb::dbSelectArea("pbills");
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
            if (xb::deleted() || ftext("BBN") != key || ftext("CREF") != "A") continue;
            ++picked;
            const std::string item = xb::alltrim(ftext("BIC"));
            SCOPED_TRACE(item);
            EXPECT_NEAR(fnum("BQY"), 3, 0.001);
            EXPECT_NEAR(fnum("BPE"), 50, 0.001);
            EXPECT_NEAR(fnum("BAT"), 150, 0.001);
            const std::string goods = ftext("BGC");
            xb::dbSelectArea("product");
            kx::SETORDER("IIC");
            ASSERT_TRUE(xb::dbSeek(Value::str(item), 0));
            EXPECT_EQ(goods, ftext("SGSTPURCH"));
            xb::dbSelectArea("pbills");
        }
        EXPECT_EQ(picked, c.lines) << h.dump();
    }
}

}  // namespace

namespace {

// One of our purchase orders to C0001: 10 of 00002 at 3000, entry 00000001 line 001, dated today.
void ourOrder(const std::string& day) {
    xb::dbSelectArea("order4");
    xb::dbAppend();
    for (const auto& [f, v] : std::vector<std::pair<const char*, std::string>>{{"OEN", "00000001"},
                                                                               {"OREC1", "001"},
                                                                               {"OBC", "C0001"},
                                                                               {"OPC", "00002"},
                                                                               {"OOD", day},
                                                                               {"VTYPE", "A"},
                                                                               {"FLG", "1"}})
        xb::fieldPut(f, Value::str(v));
    xb::fieldPut("VNO", Value::num(1));
    xb::fieldPut("OQY", Value::num(10, 3));
    xb::fieldPut("OPE", Value::num(3000, 2));
    xb::dbCommit();
}

std::pair<double, std::string> orderExecuted() {
    xb::dbSelectArea("order4");
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (!xb::deleted() && ftext("OEN") == "00000001") return {fnum("OEX"), ftext("FLG")};
    return {-1, ""};
}

// The worked purchase: a line of 00002 takes our order, 7 at rate 0 for a net 1000 gives the rate
// 142.857143; F10 notes the line's challan; the save executes 7 of the order and the deletion
// gives them back. A challan no. of 0 and a net amount below 0 are refused on the way.
TEST_F(PurchaseWorked, OurOrderANetAmountAndTheLinesChallan) {
    ourOrder(day);
    EXPECT_TRUE(kx::openOrderOf("C0001", "00002", day, true));
    EXPECT_FALSE(kx::openOrderOf("C0001", "00002", day, false)) << "a sale lists no purchase orders";
    const std::string previous = lastKey();
    std::vector<kxtest::Answer> script = {{"billing date", "{Enter}"}, {"list: a new purchase", "{Home}{Enter}"}};
    for (auto& a : header("C0001", "701")) script.push_back(a);
    script.insert(script.end(), {{"grid: a new item", "{Home}{Enter}"},
                                 {"item", "00002"},
                                 {"our purchase order taken", "{Enter}"},
                                 {"purchase account, quantity", "{Enter}7{Enter}"},
                                 {"rate 0, taken", "0{Enter}Y"},
                                 {"discount", "0{Enter}"},
                                 {"a net amount below 0", "-5{Enter}"},
                                 {"its refusal", "x"},
                                 {"the net amount", "1000{Enter}"},
                                 {"grid: the line's challan", "{End}{F10}"},
                                 {"series: one character fills it", "c"},
                                 {"a challan no. of 0", "0{Enter}"},
                                 {"its refusal", "x"},
                                 {"no., date", "77{Enter}{Enter}"},
                                 {"grid: F4 finishes", "{F4}"},
                                 {"list", "{Esc}"},
                                 {"billing date", "{Esc}"}});
    runModule(script);
    EXPECT_TRUE(shown("Select our purchase order no.")) << h.dump();
    EXPECT_TRUE(shown("Enter net amount of item purchased"));
    EXPECT_TRUE(shown(" Invalid amount"));
    EXPECT_TRUE(shown("Invalid challan no."));
    const std::string key = lastKey();
    ASSERT_NE(key, previous) << "a purchase was saved";
    xb::dbSelectArea("pbills");
    kx::SETORDER("BBN+ENT");
    ASSERT_TRUE(xb::dbSeek(Value::str(key), 0));
    EXPECT_NEAR(fnum("BPE"), 142.857143, 0.0000005);
    EXPECT_NEAR(fnum("BAT"), 1000.00, 0.001);
    EXPECT_EQ(ftext("OREC1"), "00000001001");
    EXPECT_EQ(ftext("CREF"), "C");
    EXPECT_EQ(fnum("CHLN"), 77);
    EXPECT_EQ(ftext("CHLD"), day);
    EXPECT_EQ(orderExecuted(), (std::pair<double, std::string>{7, "1"}));

    runModule(module({{"list: the purchase, deleted", "{End}{Del}Y"}}));
    EXPECT_EQ(orderExecuted(), (std::pair<double, std::string>{0, "1"}));
}

}  // namespace
