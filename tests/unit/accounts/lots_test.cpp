// Lots of stock vouchers on the demo firm: lot numbers, balances of receipts after issues, the
// check of an issue against its lot before anything is written, removal with the voucher in
// every edition, and the rules of the lot dialog.
#include <cstdlib>

#include "core/runstate.h"
#include "core/runstate_main.h"
#include "stock_fixture.h"

namespace {

using kxtest::Seen;
using xb::Value;

class Lots : public kxtest::StockSet {
protected:
    void SetUp() override {
        StockSet::SetUp();
        if (HasFatalFailure()) return;
        setItem("00003", "LOTDTL", Value::str("1"));
    }
    // The live packing rows of a kind.
    static std::vector<Seen> lots(const char* act) {
        std::vector<Seen> out;
        for (Seen& s : live("packing"))
            if (s.text("ACT") == act) out.push_back(std::move(s));
        return out;
    }
    // Posts a voucher of one receipt line with a lot of qty (and pieces).
    void receive(double qty, const char* text, double pcs = 0) {
        stockVoucher(day);
        const uint32_t l = stockLine("R", "0", "00003", qty);
        lotRow(l, "R", qty, "00003", text, pcs);
        ASSERT_EQ(post(), "");
    }
    // Posts a voucher of one issue line drawing qty from lot.
    std::string issue(double qty, const char* lot, double pcs = 0) {
        stockVoucher(day);
        const uint32_t l = stockLine("I", "1", "00003", qty);
        lotRow(l, "I", qty, "00003", lot, pcs);
        return post();
    }
};

TEST_F(Lots, ReceiptsTakeConsecutiveNumbersAndIssuesLowerTheBalanceAndPieces) {
    receive(10, "LOT A", 20);
    receive(4, "LOT B");
    auto r = lots("R");
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].text("LOTNO"), "00000001");
    EXPECT_EQ(r[1].text("LOTNO"), "00000002");
    EXPECT_EQ(r[0].text("ROEN"), "s0000001001");
    EXPECT_EQ(r[0].text("GSH"), "00001");
    EXPECT_EQ(r[0].num("IBAL"), 10);

    ASSERT_EQ(issue(3, "00000001", 6), "");
    EXPECT_EQ(lots("R")[0].num("IBAL"), 7);
    EXPECT_EQ(lots("R")[0].num("IPCS"), 14);
    ASSERT_EQ(issue(2, "00000001", 4), "");
    EXPECT_EQ(lots("R")[0].num("IBAL"), 5);
    EXPECT_EQ(lots("R")[0].num("IPCS"), 10);
    const auto is = lots("I");
    ASSERT_EQ(is.size(), 2u);
    EXPECT_EQ(is[0].num("P_REC"), r[0].rec);
    EXPECT_EQ(is[1].text("ROEN"), "s0000004001");
}

// A receipt row loaded for a change is taken back on saving only while it is still free or the
// owner's: one another node reused meanwhile (here LOT B's) is left alone and the line takes a
// new lot.
TEST_F(Lots, AReceiptLoadedFromARowNowAnothersTakesANewLot) {
    receive(10, "LOT A");
    receive(4, "LOT B");
    const uint32_t other = lots("R")[1].rec;
    stockVoucher(day);
    const uint32_t l = stockLine("R", "0", "00003", 5);
    lotRow(l, "R", 5, "00003", "LOT C");
    xb::dbSelectArea("tpacking");
    xb::dbGoTo(xb::lastRec());
    xb::fieldPut("P_REC1", Value::num(other));
    xb::fieldPut("LOTNO", Value::str("00000001"));
    xb::dbCommit();
    ASSERT_EQ(post(), "");
    const auto r = lots("R");
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[1].rec, other);
    EXPECT_EQ(r[1].text("ROEN"), "s0000002001");
    EXPECT_EQ(r[1].text("LOTNO"), "00000002");
    EXPECT_EQ(r[1].num("IQY"), 4);
    EXPECT_EQ(r[2].text("LOTNO"), "00000003");
    EXPECT_EQ(r[2].num("IQY"), 5);
}

TEST_F(Lots, AnIssueBeyondTheLotsBalanceIsRefusedBeforeAnythingIsWritten) {
    receive(10, "LOT A");
    ASSERT_EQ(issue(6, "00000001"), "");
    const size_t rows = live("godown").size();
    const double stock = stockOf("stock1", "1", "00003");
    EXPECT_EQ(issue(6, "00000001"), "Issue qty exceeds 00000001");
    EXPECT_EQ(live("godown").size(), rows);
    EXPECT_EQ(stockOf("stock1", "1", "00003"), stock);
    EXPECT_EQ(lots("I").size(), 1u);
    EXPECT_EQ(lots("R")[0].num("IBAL"), 4);
}

TEST_F(Lots, ACancelledVouchersLotsGoInEveryEditionAndAnEditKeepsOneIssueRowPerLot) {
    for (const char* edition : {"A", "K"}) {
        SCOPED_TRACE(edition);
        kx::rs::MVL.set(Value::str(edition));
        receive(10, "LOT A");
        const std::string receiptKey = kx::rs::STVR.text();
        ASSERT_EQ(issue(3, (lots("R").back().text("LOTNO")).c_str()), "");
        const std::string issueKey = kx::rs::STVR.text();
        const std::string lot = lots("R").back().text("LOTNO");

        // The issue voucher edited with the same lines: still one issue row of the lot.
        voucher("O", day);
        kx::rs::STVR.set(Value::str(issueKey));
        const uint32_t l = stockLine("I", "1", "00003", 3, 0, "00001", {{"TVR", Value::str(issueKey)}});
        lotRow(l, "I", 3, "00003", lot.c_str());
        ASSERT_EQ(kx::replaceStockVoucher(), "");
        emptyStockBuffer();
        size_t issues = 0;
        for (const Seen& s : lots("I")) issues += s.text("LOTNO") == lot;
        EXPECT_EQ(issues, 1u);

        kx::RGOD(issueKey);
        kx::RGOD(receiptKey);
        for (const Seen& s : live("packing")) EXPECT_NE(s.text("LOTNO"), lot) << "the cancelled voucher's lot stays";
    }
}

TEST_F(Lots, CheckingAReceiptSetsTheSoldFlagAndTheBalance) {
    receive(10, "LOT A", 5);
    xb::dbSelectArea(std::string_view("packing"));
    xb::dbSetOrder(2);
    ASSERT_TRUE(xb::dbSeek(Value::str("00000001"), 0));
    Value sold;
    kx::CHKPACK("00000001", sold);
    EXPECT_EQ(sold.s(), "N");
    ASSERT_EQ(issue(4, "00000001", 2), "");
    // A balance left stale by a stopped posting is mended by the check.
    xb::dbSelectArea(std::string_view("packing"));
    xb::dbSetOrder(2);
    ASSERT_TRUE(xb::dbSeek(Value::str("00000001"), 0));
    kx::RECLOCK();
    xb::fieldPut("IBAL", Value::num(10));
    xb::dbCommit();
    kx::UN_LOCK();
    kx::CHKPACK("00000001", sold);
    EXPECT_EQ(sold.s(), "Y");
    EXPECT_EQ(xb::fieldGet("IBAL").n(), 6);
    EXPECT_EQ(xb::fieldGet("IPCS").n(), 3);
}

TEST(LotRules, PickQuantityAndSlab) {
    struct Case {
        kx::LotPick pick;
        std::string want;
    };
    const Case cases[] = {
        {{"D0001", "00001", "D0001", "00001", true, false, 0}, ""},
        {{"D0002", "00001", "D0001", "00001", true, false, 0}, "Lot exists in other godown D0002"},
        {{"D0002", "00001", "D0001", "00001", false, false, 0}, ""},
        {{"", "00002", "", "00001", false, false, 0}, "Lot exists in other stock head:00002 Bl:00001"},
        {{"", "00001", "", "00001", false, true, 1}, "Only one lot is permissible "},
        {{"", "00001", "", "00001", false, true, 0}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(kx::lotPickRefusal(c.pick), c.want) << c.want;

    EXPECT_EQ(kx::issueQtyRefusal(6, 4, 0), "Issue qty exceeds");
    EXPECT_EQ(kx::issueQtyRefusal(6, 4, 2), "") << "the row's own former quantity counts";
    EXPECT_DOUBLE_EQ(kx::slabQuantity("0", 120, 60), 50);
    EXPECT_DOUBLE_EQ(kx::slabQuantity("0", 120, 60, 2), 100);
    EXPECT_DOUBLE_EQ(kx::slabQuantity("4", 2, 3), 6);
    EXPECT_TRUE(kx::isLotKept("1"));
    EXPECT_TRUE(kx::isLotKept("3"));
    EXPECT_FALSE(kx::isLotKept("2"));
}

// A slab's side is charged at the smallest size of its rule not below it; a weighed lot's tare
// must leave a net weight.
TEST(LotRules, ChargeableSizeAndTare) {
    struct Case {
        double side;
        const char* rule;
        double want;
    };
    const Case cases[] = {
        {110, "12,24,36,48,60,72,84,96,108,120,132", 120},
        {120, "12,24,36,48,60,72,84,96,108,120,132", 120},
        {50, "60, 48 ,72", 60},    // in any order, spaces allowed
        {140, "60,120", 140},      // above every size: as measured
        {50, "", 50},              // no rule
        {50, "abc,,0,-5,55", 55},  // what is not a size is passed over
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(kx::chargeableSize(c.side, c.rule), c.want) << c.side << " " << c.rule;
    EXPECT_EQ(kx::tareRefusal(10, 2.5), "");
    EXPECT_EQ(kx::tareRefusal(10, 10), "Invalid tare wt ");
    EXPECT_EQ(kx::tareRefusal(2, 3), "Invalid tare wt ");
}

// A slab dealer counting plates (business "e", client variant "x") posts every row as a lot of
// its own: the issue takes a new number and its own quantity as balance, and the lot it names
// keeps its balance; other firms link the issue to its lot.
TEST_F(Lots, PlateRowsArePostedEachAsItsOwnLot) {
    struct Case {
        const char *business, *variant;
        const char* issueLot;
        double issueBalance, receiptBalance, issueLink;
    };
    const Case cases[] = {{"e", "x", "00000002", 3, 10, 0}, {"e", "", "00000001", 0, 7, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.business) + c.variant);
        kx::rs::MFCODE.set(Value::str(c.business));
        kx::rs::X_CL.set(Value::str(c.variant));
        receive(10, "SLAB A", 4);
        const auto received = lots("R");
        const std::string lot = received.back().text("LOTNO");
        ASSERT_EQ(issue(3, lot.c_str(), 1), "");
        const auto is = lots("I");
        ASSERT_FALSE(is.empty());
        const Seen& row = is.back();
        // Lot numbers run on from those of earlier cases.
        const long first = std::atol(lot.c_str()) - 1;
        EXPECT_EQ(std::atol(row.text("LOTNO").c_str()) - first, std::atol(c.issueLot));
        EXPECT_EQ(row.num("IBAL"), c.issueBalance);
        EXPECT_EQ(row.num("P_REC"), c.issueLink ? double(received.back().rec) : 0.0);
        EXPECT_EQ(lots("R").back().num("IBAL"), c.receiptBalance);
    }
    kx::rs::MFCODE.set(Value::str(""));
    kx::rs::X_CL.set(Value::str(""));
}

// Before a vehicle is picked the balances of all the item's lots are counted afresh from their
// receipts and issues: a balance left stale is mended, other items' lots are left alone.
TEST_F(Lots, AnItemsLotBalancesAreRecounted) {
    receive(10, "CH-1", 2);
    receive(5, "CH-2");
    ASSERT_EQ(issue(4, "00000001", 1), "");
    setItem("00004", "LOTDTL", Value::str("1"));
    stockVoucher(day);
    lotRow(stockLine("R", "0", "00004", 6), "R", 6, "00004", "OTHER");
    ASSERT_EQ(post(), "");
    xb::dbSelectArea(std::string_view("packing"));
    for (uint32_t r = 1; r <= xb::lastRec(); ++r) {
        xb::dbGoTo(r);
        kx::RECLOCK();
        xb::fieldPut("IBAL", Value::num(0));
        xb::fieldPut("IPCS", Value::num(0));
        xb::dbCommit();
        kx::UN_LOCK();
    }
    kx::refreshItemLots("00003");
    std::vector<std::string> got;
    for (const Seen& s : lots("R"))
        got.push_back(s.text("IIC") + " " + std::to_string(int(s.num("IBAL"))) + " " +
                      std::to_string(int(s.num("IPCS"))));
    EXPECT_EQ(got, (std::vector<std::string>{"00003 6 1", "00003 5 0", "00004 0 0"}));
}

// The size rules are code-book rows of code 151: the rule text is VV and VV1 joined.
TEST_F(Lots, TheSizeRuleOfACode) {
    add("sysfirm", {{"VN", Value::str(std::string(1, char(0x97)) + "1")},
                    {"VV", Value::str("12,24,36,48,60,72,84,96,108,")},
                    {"VV1", Value::str("120,132")}});
    EXPECT_EQ(kx::sizeRuleText("1"), "12,24,36,48,60,72,84,96,108," + std::string(12, ' ') + "120,132");
    EXPECT_EQ(kx::sizeRuleText("2"), "");
    EXPECT_EQ(kx::sizeRuleText(""), "");
}

}  // namespace
