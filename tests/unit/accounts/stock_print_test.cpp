// The stock checklist's rows in the node's work table tgodown (period, cancelled vouchers, the
// three orders and the cost-centre split), its period checks, and the lines a godown transfer
// takes from purchase bills.
#include <string>
#include <vector>

#include "accounts/stock.h"
#include "accounts/stock_print.h"
#include "stock_fixture.h"

namespace {

using kxtest::Seen;
using xb::Value;

class StockChecklistRows : public kxtest::StockSet {
protected:
    std::string dayPlus(int n) const { return xb::dateToDtos(xb::dateFromDtos(day) + n); }
    // The rows of tgodown in its index order: key + line, item, quantity, then what is asked.
    static std::vector<std::string> workRows(const char* extra = nullptr) {
        std::vector<std::string> out;
        xb::dbSelectArea(std::string_view("TGODOWN"));
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip(1)) {
            std::string r = kx::ftextTrim("GVR") + "/" + kx::ftextTrim("ENT") + " " + kx::ftextTrim("GPC") + " " +
                            std::to_string(int(kx::fnum("GQY")));
            if (extra) r += " [" + kx::ftextRtrim(extra) + "]";
            out.push_back(r);
        }
        return out;
    }
};

TEST_F(StockChecklistRows, ThePeriodsRowsInEachOrder) {
    stockVoucher(dayPlus(1));
    stockLine("R", "0", "00003", 5, 0, "00001", {{"DES", Value::str("FIRST")}});
    stockLine("I", "1", "00004", 1);
    ASSERT_EQ(post(), "");  // s0000001, the day after
    stockVoucher(day);
    stockLine("R", "0", "00004", 2);
    ASSERT_EQ(post(), "");  // s0000002, the day
    stockVoucher(day);
    stockLine("R", "0", "00003", 9);
    ASSERT_EQ(post(), "");  // s0000003, cancelled
    kx::RGOD("s0000003");
    stockVoucher(dayPlus(3));
    stockLine("R", "0", "00001", 4);
    ASSERT_EQ(post(), "");  // s0000004, after the period

    kx::StockChecklist c;
    c.from = day;
    c.to = dayPlus(1);
    ASSERT_EQ(kx::buildStockChecklist(c), 3);
    EXPECT_EQ(workRows(),
              (std::vector<std::string>{"s0000002/001 00004 2", "s0000001/001 00003 5", "s0000001/002 00004 1"}));

    // By stock head and item name (OPTICAL MOUSE before WIRELESS KEYBOARD), then date; the
    // description kept before the key.
    c.order = kx::ChecklistOrder::Specific;
    c.keys = {kx::ChecklistKey::StockHead, kx::ChecklistKey::Alphabetic};
    ASSERT_EQ(kx::buildStockChecklist(c), 3);
    EXPECT_EQ(workRows(),
              (std::vector<std::string>{"s0000002/001 00004 2", "s0000001/002 00004 1", "s0000001/001 00003 5"}));
    xb::dbSelectArea(std::string_view("TGODOWN"));
    xb::dbGoBottom();
    EXPECT_EQ(kx::ftext("GNN").substr(0, 35), std::string("FIRST") + std::string(25, ' ') + "00001");
    EXPECT_EQ(xb::rtrim(kx::ftext("GNN").substr(35)), "WIRELESS KEYBOARD");
}

TEST_F(StockChecklistRows, ByCostCentreOneRowAShare) {
    stockLine("I", "1", "00003", 10);
    stockLine("I", "1", "00004", 3);
    ASSERT_EQ(post(), "");  // s0000001
    for (const auto& [centre, qty] : {std::pair{"C0002", 6.0}, std::pair{"C0001", 4.0}})
        add("bpaid", {{"TVR", Value::str("I0000001")},
                      {"ENT", Value::str("001")},
                      {"BILLCODE", Value::str("P")},
                      {"BBN0", Value::str(centre)},
                      {"TAT", Value::num(-qty)}});
    open("area");
    add("area", {{"ACE", Value::str("C0001")}, {"ANE", Value::str("PLANT ONE")}});
    add("area", {{"ACE", Value::str("C0002")}, {"ANE", Value::str("ASSEMBLY SHOP")}});

    kx::StockChecklist c;
    c.from = c.to = day;
    c.order = kx::ChecklistOrder::CostCentre;
    ASSERT_EQ(kx::buildStockChecklist(c), 2) << "the line without shares is left out";
    EXPECT_EQ(workRows("COSTC"), (std::vector<std::string>{"s0000001/001 00003 6 [ASSEMBLY SC0002]",
                                                           "s0000001/001 00003 4 [PLANT ONE C0001]"}));
}

// Purchase lines that carry no stock join the checklist when the format prints bill dates: rows
// "P" + bill of activity "p" going out, the supplier's invoice in the description, one row a
// cost-centre share unless the format prints the bottom rows; lines kept in stock, outside the
// period or of an erased bill stay out.
TEST_F(StockChecklistRows, PurchasesWithoutStockAddedAndSplitByCostCentre) {
    stockLine("R", "0", "00003", 5);
    ASSERT_EQ(post(), "");  // s0000001
    add("pbtemp", {{"BBN", Value::str("z000001")},
                   {"BDE", Value::str(day)},
                   {"BNK2", Value::str("AB")},
                   {"BNK", Value::num(77)}});
    struct Line {
        const char *bill, *ent, *item, *stock;
        double qty, rate;
        std::string date;
    };
    for (const Line& l :
         {Line{"z000001", "001", "00004", "1", 10, 50, day}, Line{"z000001", "002", "00003", "0", 3, 9, day},
          Line{"z000002", "001", "00004", "1", 4, 5, dayPlus(2)}, Line{"*000003", "001", "00004", "1", 6, 5, day}})
        add("pbills", {{"BBN", Value::str(l.bill)},
                       {"ENT", Value::str(l.ent)},
                       {"BIC", Value::str(l.item)},
                       {"BGC", Value::str("G0002")},
                       {"BSC", Value::str("00020")},
                       {"STOCK", Value::str(l.stock)},
                       {"BQY", Value::num(l.qty)},
                       {"BPE", Value::num(l.rate)},
                       {"BDE", Value::str(l.date)}});
    for (const auto& [centre, amount] : {std::pair{"C0001", 300.0}, std::pair{"C0002", 200.0}})
        add("bpaid", {{"TVR", Value::str("Pz000001")},
                      {"ENT", Value::str("001")},
                      {"BILLCODE", Value::str("P")},
                      {"BBN0", Value::str(centre)},
                      {"TAT", Value::num(amount)}});
    open("area");
    add("area", {{"ACE", Value::str("C0001")}, {"ANE", Value::str("PLANT ONE")}});
    add("area", {{"ACE", Value::str("C0002")}, {"ANE", Value::str("ASSEMBLY SHOP")}});

    kx::StockChecklist c;
    c.from = c.to = day;
    ASSERT_EQ(kx::buildStockChecklist(c), 1) << "without the bill date no purchase row";
    c.purchases = true;
    c.splitPurchases = false;
    ASSERT_EQ(kx::buildStockChecklist(c), 2);
    EXPECT_EQ(workRows("GOC"), (std::vector<std::string>{"Pz000001/001 00004 10 [p]", "s0000001/001 00003 5 [R]"}));
    xb::dbSelectArea(std::string_view("TGODOWN"));
    xb::dbGoTop();
    EXPECT_EQ(kx::ftextTrim("GAF"), "1");
    EXPECT_EQ(kx::fnum("GPE"), 50);
    EXPECT_EQ(kx::ftextTrim("GSC"), "00020");
    EXPECT_EQ(xb::rtrim(kx::ftext("GNN")), "AB-77 " + xb::dtoc(xb::dateFromDtos(day)));

    c.splitPurchases = true;
    ASSERT_EQ(kx::buildStockChecklist(c), 3);
    EXPECT_EQ(workRows("COSTC"),
              (std::vector<std::string>{"Pz000001/001 00004 6 [PLANT ONE C0001]",
                                        "Pz000001/001 00004 4 [ASSEMBLY SC0002]", "s0000001/001 00003 5 []"}));
    c.order = kx::ChecklistOrder::CostCentre;
    ASSERT_EQ(kx::buildStockChecklist(c), 2) << "the voucher line without shares is left out";
    EXPECT_EQ(workRows("COSTC"), (std::vector<std::string>{"Pz000001/001 00004 4 [ASSEMBLY SC0002]",
                                                           "Pz000001/001 00004 6 [PLANT ONE C0001]"}));
    // A longer period takes the second bill's line; the erased bill never counts.
    c.order = kx::ChecklistOrder::Entry;
    c.to = dayPlus(2);
    ASSERT_EQ(kx::buildStockChecklist(c), 4);
}

TEST_F(StockChecklistRows, ThePeriodIsWithinTheYearAndInOrder) {
    const std::string first = yearStart;
    const std::string before = xb::dateToDtos(xb::dateFromDtos(first) - 1);
    struct Case {
        std::string from, to, want;
    };
    const Case cases[] = {
        {first, day, ""},
        {day, day, ""},
        {before, day, "Invalid date "},
        {first, "", "Invalid date "},
        {dayPlus(1), day, "Last date exceeds the start date"},
    };
    for (const Case& c : cases) EXPECT_EQ(kx::checklistPeriodRefusal(c.from, c.to), c.want) << c.from << ".." << c.to;
}

// The godown transfer by purchase sheet: each item line of the bills picked becomes a line of the
// activity and godown, its stock head the one its goods head feeds.
TEST_F(StockChecklistRows, PurchaseLinesBecomeTransferLines) {
    for (const auto& [bill, ent, item, qty, rate] :
         {std::tuple{"z000001", "001", "00003", 10.0, 900.0}, std::tuple{"z000001", "002", "00004", 4.0, 300.0},
          std::tuple{"z000002", "001", "00001", 1.0, 36000.0}, std::tuple{"z000001", "003", "", 0.0, 0.0}})
        add("pbills", {{"BBN", Value::str(bill)},
                       {"ENT", Value::str(ent)},
                       {"BIC", Value::str(item)},
                       {"BGC", Value::str("G0002")},
                       {"BQY", Value::num(qty)},
                       {"BPE", Value::num(rate)},
                       {"BDE", Value::str(day)}});
    kx::Activity a = kx::activityOf("R");
    ASSERT_FALSE(a.code.empty());
    EXPECT_EQ(kx::addPurchaseLines({"z000001"}, a, "D0001", day), 2);
    std::vector<std::string> got;
    for (const Seen& s : live("trans2"))
        got.push_back(s.text("TTE") + xb::rtrim(s.text("DDT")) + " " + s.text("DIC") + " " + s.text("TCE") + " " +
                      s.text("DET") + " " + std::to_string(int(s.num("DQY"))) + " " +
                      std::to_string(int(s.num("GPE"))) + " " + s.text("TDE"));
    EXPECT_EQ(got,
              (std::vector<std::string>{"R0 00003 00001 D0001 10 900 " + day, "R0 00004 00001 D0001 4 300 " + day}));
}

}  // namespace
