// Stock vouchers posted into godown on the demo firm: keys and numbers, the item's day and month
// totals with their godown rows, transfers between heads, reversal and reuse of the freed rows,
// cost-centre shares, bags narrations, yield ratios and the audit log.
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/narration.h"
#include "core/runstate.h"
#include "runtime/sys/paths.h"
#include "stock_fixture.h"

namespace {

using kxtest::Seen;
using xb::Value;

class Godown : public kxtest::StockSet {};

// Every live godown row's key, in record order.
std::vector<std::string> keys(const std::vector<Seen>& rows) {
    std::vector<std::string> out;
    for (const Seen& r : rows) out.push_back(r.text("GVR"));
    return out;
}

// Keys are "s" and a seven-digit serial one past the highest live key: an empty table starts at
// s0000001, s0999999 is followed by s1000000, and a live s9999999 leaves no key at all.
TEST_F(Godown, KeysCountOnFromTheHighestLiveKeyInAllSevenDigits) {
    stockLine("R", "0", "00003", 10);
    ASSERT_EQ(post(), "");
    EXPECT_EQ(kx::rs::STVR.text(), "s0000001") << "the first voucher of an empty table";

    // A voucher already at serial 999999: the next keys go on to 1000000 and 1000001.
    add("godown", {{"GVR", Value::str("s0999999")},
                   {"ENT", Value::str("001")},
                   {"GPC", Value::str("00003")},
                   {"GSH", Value::str("00001")},
                   {"GDE", Value::str(day)},
                   {"VTYPE", Value::str("A")},
                   {"VNO", Value::num(50)}});
    for (const char* want : {"s1000000", "s1000001"}) {
        stockVoucher(day);
        stockLine("R", "0", "00003", 1);
        ASSERT_EQ(post(), "");
        EXPECT_EQ(kx::rs::STVR.text(), want);
    }
    // The highest key taken: a clear refusal and nothing posted.
    add("godown", {{"GVR", Value::str("s9999999")},
                   {"ENT", Value::str("001")},
                   {"GPC", Value::str("00003")},
                   {"GSH", Value::str("00001")},
                   {"GDE", Value::str(day)}});
    const size_t before = live("godown").size();
    stockVoucher(day);
    stockLine("R", "0", "00003", 1);
    EXPECT_EQ(post(), "Stock voucher keys are used up");
    EXPECT_EQ(live("godown").size(), before);
}

TEST_F(Godown, ATableWhoseVouchersWereAllCancelledPostsItsNextVoucherOnTheFreedRows) {
    stockLine("R", "0", "00003", 10);
    stockLine("I", "1", "00004", 4);
    ASSERT_EQ(post(), "");
    // The reversal marks both rows deleted without removing them, so all still sees 2 rows while
    // live sees none.
    kx::RGOD("s0000001");
    EXPECT_TRUE(live("godown").empty());
    EXPECT_EQ(all("godown").size(), 2u);

    stockVoucher(day);
    stockLine("R", "0", "00003", 7);
    // With no live key left, the next key is s0000001 again, and its single line reuses one of the
    // two freed rows instead of adding a third.
    ASSERT_EQ(post(), "") << "freed rows only: no corruption stop";
    EXPECT_EQ(kx::rs::STVR.text(), "s0000001");
    EXPECT_EQ(all("godown").size(), 2u) << "a freed row was reused";
    EXPECT_EQ(keys(live("godown")), std::vector<std::string>{"s0000001"});
}

TEST_F(Godown, ANewVoucherTakesTheNextNumberWhenItsNumberWasUsed) {
    stockLine("R", "0", "00003", 1);
    ASSERT_EQ(post(), "");
    // Number 1 is already taken by the first voucher, so posting moves this one to 2 and leaves
    // that value in MVNO.
    stockVoucher(day);  // number 1 proposed again, as a second node would have it
    stockLine("R", "0", "00003", 1);
    ASSERT_EQ(post(), "");
    EXPECT_EQ(kx::rs::MVNO.number(), 2);
    const auto rows = live("godown");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].num("VNO"), 1);
    EXPECT_EQ(rows[1].num("VNO"), 2);
    EXPECT_EQ(rows[1].text("VTYPE"), "A");
}

TEST_F(Godown, TotalsOfKindOneWithTheirGodownRowsAndAnExactReversal) {
    const std::string god = "D0001";
    stockLine("R", "0", "00003", 10, 940, "00001", {{"DET", Value::str(god)}});
    stockLine("I", "1", "00004", 4, 0, "00001", {{"DET", Value::str(god)}});
    // The movement "2" line is stored as row 003 but posts no totals, so item 00004 stands at -4
    // from the issue alone, not -7.
    stockLine("X", "2", "00004", 3, 0, "00001", {{"DET", Value::str(god)}});
    ASSERT_EQ(post(), "");

    const auto rows = live("godown");
    ASSERT_EQ(rows.size(), 3u) << "the movement \"2\" line is stored";
    EXPECT_EQ(rows[0].text("ENT") + rows[1].text("ENT") + rows[2].text("ENT"), "001002003");
    EXPECT_EQ(rows[1].text("GAF"), "1");
    EXPECT_EQ(rows[0].text("GOD"), god);
    EXPECT_EQ(rows[0].num("GPE"), 940);
    EXPECT_EQ(rows[0].text("GDE"), day);

    EXPECT_EQ(stockOf("stock1", "1", "00003"), 10);
    EXPECT_EQ(stockOf("stock2", "1", "00003"), 10);
    EXPECT_EQ(stockOf("stock1", "1", "00004"), -4) << "the movement \"2\" line posts nothing";
    EXPECT_EQ(stockOf("stock2", "1", "00004"), -4);
    double godownRow = 0;
    // Godown rows are the CTE "7" rows of stock1; their CRAT - DRAT for item 00004 in D0001 gives
    // the -4 issued.
    for (const Seen& s : live("stock1"))
        if (s.text("CTE") == "7" && s.text("CDE") == "00004" && s.text("GOD") == god)
            godownRow += s.num("CRAT") - s.num("DRAT");
    EXPECT_EQ(godownRow, -4);
    EXPECT_EQ(where("product", "IIC", "00003")[0].text("LTDT"), day);

    // The exact reversal brings the day, month and godown totals of both items back to 0, and each
    // godown row is left deleted with its key blanked to "00000000".
    kx::RGOD("s0000001");
    for (const char* item : {"00003", "00004"}) {
        EXPECT_EQ(stockOf("stock1", "1", item), 0) << item;
        EXPECT_EQ(stockOf("stock2", "1", item), 0) << item;
        EXPECT_EQ(stockOf("stock1", "7", item), 0) << item;
    }
    for (const Seen& s : all("godown")) {
        EXPECT_TRUE(s.deleted);
        EXPECT_EQ(s.text("GVR"), "00000000");
    }
}

TEST_F(Godown, ATransferRowPostsKindZeroOutOfTheGoodsHeadAndIntoTheStockHead) {
    // A line with TDE1 "P" and a goods head in DCC moves 6 out of G0004 and into stock head 00001
    // as kind "0" totals, and the row keeps GFLAG and GOODS.
    stockLine("R", "0", "00003", 6, 0, "00001", {{"TDE1", Value::str("P")}, {"DCC", Value::str("G0004")}});
    ASSERT_EQ(post(), "");
    EXPECT_EQ(stockOf("stock1", "0", "00003", "G0004"), -6);
    EXPECT_EQ(stockOf("stock1", "0", "00003", "00001"), 6);
    EXPECT_EQ(stockOf("stock1", "1", "00003"), 0) << "no kind \"1\" posting for a transfer row";
    EXPECT_EQ(live("godown")[0].text("GFLAG"), "P");
    EXPECT_EQ(live("godown")[0].text("GOODS"), "G0004");
}

TEST_F(Godown, AnItemThatKeepsNoStockPostsNoTotals) {
    // With PBASE "3" the voucher line is still stored, but neither stock1 nor stock2 gets a total
    // for the item.
    setItem("00004", "PBASE", Value::str("3"));
    stockLine("R", "0", "00004", 5);
    ASSERT_EQ(post(), "");
    EXPECT_EQ(live("godown").size(), 1u);
    EXPECT_EQ(stockOf("stock1", "1", "00004"), 0);
    EXPECT_EQ(stockOf("stock2", "1", "00004"), 0);
}

TEST_F(Godown, CostCentreSharesGoUnderTheVoucherLineAndLeaveWithTheReversal) {
    {
        xb::dbSelectArea(std::string_view("master"));
        xb::dbSetOrder(1);
        // Stock head 00001 is found by a seek on master's first order and marked for cost centres,
        // with the record locked around the write and committed before the unlock.
        ASSERT_TRUE(xb::dbSeek(Value::str("00001"), 0));
        kx::RECLOCK();
        xb::fieldPut("COSTC", Value::str("1"));
        xb::dbCommit();
        kx::UN_LOCK();
    }
    const uint32_t line = stockLine("I", "1", "00004", 4);
    // The share is tied to the voucher line by BTOT1, which holds the record number that stockLine
    // returned.
    add("tbpaid2", {{"BTOT1", Value::num(line)}, {"TAT", Value::num(4)}, {"BBN", Value::str("K0001")}});
    ASSERT_EQ(post(), "");
    const auto shares = where("bpaid", "TVR", "I0000001");
    ASSERT_EQ(shares.size(), 1u);
    EXPECT_EQ(shares[0].text("ENT"), "001");
    EXPECT_EQ(shares[0].text("BILLCODE"), "P");
    kx::RGOD("s0000001");
    EXPECT_TRUE(where("bpaid", "TVR", "I0000001").empty());
}

TEST_F(Godown, TheBagsNarrationIsStoredAndTheDescriptionCutTo15) {
    kx::rs::MVL.set(Value::str("A"));
    setItem("00003", "HVQTY", Value::str("5"));
    xb::assignMemvar("AD_BAG", Value::array({Value::str("10 BAGS OF 50 KG EACH")}));
    stockLine("R", "0", "00003", 500, 0, "00001", {{"DES", Value::str("RECEIVED FROM THE MILL AT NIGHT")}});
    ASSERT_EQ(post(), "");
    const auto rows = live("godown");
    ASSERT_EQ(rows.size(), 1u);
    // GNN keeps the first 15 characters of the description, "RECEIVED FROM T".
    EXPECT_EQ(xb::rtrim(rows[0].text("GNN")), "RECEIVED FROM T");
    EXPECT_EQ(xb::rtrim(kx::readNarration("s0000001", "001")), "10 BAGS OF 50 KG EACH");
    kx::RGOD("s0000001");
    // The bags narration from AD_BAG is stored under the key and line; after the reversal the same
    // key and line read back empty.
    EXPECT_EQ(xb::rtrim(kx::readNarration("s0000001", "001")), "") << "a reused key carries nothing";
}

TEST_F(Godown, AProductionVoucherAveragesTheYieldRatiosOfTheMonthAndTheYear) {
    xb::assignMemvar("MGTY", Value::str("X"));
    xb::assignMemvar("PROD", Value::logic(true));
    const int32_t j = xb::dateFromDtos(yearStart);
    // Forty days after the year start falls in another month, so the two later vouchers share a
    // month apart from the first.
    const std::string other = xb::dateToDtos(j + 40);  // another month
    stockVoucher(yearStart);
    stockLine("B", "0", "00003", 10, 0, "00001", {{"RATIO", Value::num(2)}});
    ASSERT_EQ(post(), "");
    stockVoucher(other);
    stockLine("B", "0", "00003", 10, 0, "00001", {{"RATIO", Value::num(4)}});
    ASSERT_EQ(post(), "");
    stockVoucher(other);
    stockLine("B", "0", "00003", 10, 0, "00001", {{"RATIO", Value::num(6)}});
    ASSERT_EQ(post(), "");
    const auto rows = live("godown");
    ASSERT_EQ(rows.size(), 3u);
    // Every row carries the year's average of the ratios 2, 4 and 6, (2 + 4 + 6) / 3 = 4; the two
    // rows of the later month carry (4 + 6) / 2 = 5, and the first month's row carries its own 2.
    for (const Seen& r : rows) {
        EXPECT_EQ(r.text("GTY"), "X");
        EXPECT_DOUBLE_EQ(r.num("YRATIO"), 4) << r.text("GVR");
    }
    EXPECT_DOUBLE_EQ(rows[1].num("MRATIO"), 5);
    EXPECT_DOUBLE_EQ(rows[2].num("MRATIO"), 5);
    EXPECT_DOUBLE_EQ(rows[0].num("MRATIO"), 2) << "the first month's own average";
    xb::assignMemvar("PROD", Value::logic(false));
}

TEST_F(Godown, PostingAndReversalGoToTheAuditLog) {
    const std::string file = firm + "\\back\\dtaudit.txt";
    kx::rs::DATELOG.set(Value::str(file));
    stockLine("R", "0", "00003", 10);
    ASSERT_EQ(post(), "");
    kx::RGOD("s0000001");
    std::ifstream in(xb::hostPath(file), std::ios::binary);
    // The whole log is read as bytes; posting must have written an "|A|" entry for the key and the
    // reversal a "|D|" entry.
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    EXPECT_NE(text.find("|A|s0000001"), std::string::npos) << text;
    EXPECT_NE(text.find("|D|s0000001"), std::string::npos) << text;
}

TEST_F(Godown, StockByGodownAndStockHeadUpToADate) {
    const int32_t j = xb::dateFromDtos(yearStart);
    stockVoucher(xb::dateToDtos(j + 1));
    stockLine("R", "0", "00003", 10, 0, "00001", {{"DET", Value::str("D0001")}});
    stockLine("R", "0", "00003", 5, 0, "00001", {{"DET", Value::str("D0002")}});
    ASSERT_EQ(post(), "");
    stockVoucher(xb::dateToDtos(j + 5));
    stockLine("I", "1", "00003", 4, 0, "00001", {{"DET", Value::str("D0001")}});
    stockLine("I", "1", "00003", 5, 0, "00001", {{"DET", Value::str("D0002")}});
    ASSERT_EQ(post(), "");

    // Day j + 1 puts 10 into D0001 and 5 into D0002, and day j + 5 takes 4 and 5 out, so only
    // D0001 with 6 is listed. Up to day j + 2 only the receipts count, giving 10 + 5 = 15 over two
    // rows.
    auto rows = kx::godownStock("00003");
    ASSERT_EQ(rows.size(), 1u) << "a godown whose stock is 0 is left out";
    EXPECT_EQ(rows[0].godown, "D0001");
    EXPECT_EQ(rows[0].stockHead, "00001");
    EXPECT_EQ(rows[0].qty, 6);
    rows = kx::godownStock("00003", xb::dateToDtos(j + 2));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].qty + rows[1].qty, 15);
}

}  // namespace
