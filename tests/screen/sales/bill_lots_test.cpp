// Lots on sale lines: an item kept by lot takes its lot rows in the lot dialog (Enter adds a row,
// Del removes one, F3 finishes, Esc leaves them as they were); the line's quantity is their sum; a
// row cannot draw more than its lot has left ("Lot balance is only " + what is left); saving the
// bill posts each row to its lot, and changing the bill gives back what it drew first. Two nodes
// saving bills on one lot at once: only what the lot holds is drawn.
#include <filesystem>
#include <string>
#include <vector>

#include "accounts/lots.h"
#include "accounts/packing.h"
#include "core/folders.h"
#include "core/numbering.h"
#include "nodes_fixture.h"
#include "runtime/sys/paths.h"
#include "sales/driver.h"
#include "sales_fixture.h"
#include "support/nodes.h"

namespace {

using xb::Value;

class BillLots : public kxtest::SalesScreen {
protected:
    std::string l1, l2;  // the lot numbers of L1 and L2

    void SetUp() override {
        SalesScreen::SetUp();
        if (HasFatalFailure()) return;
        xb::dbSelectArea("product");
        kx::SETORDER("IIC");
        ASSERT_TRUE(xb::dbSeek(Value::str("00003"), 0));
        kx::RECLOCK();
        xb::fieldPut("LOTDTL", Value::str("1"));
        xb::dbCommit();
        kx::UN_LOCK();
        l1 = receiveLot("L1", 10, "p0000001001");
        l2 = receiveLot("L2", 10, "p0000001002");
    }
    // A lot of qty of 00003 received as a purchase line (owner) would receive it; its number.
    std::string receiveLot(const std::string& text, double qty, const std::string& owner) {
        xb::dbSelectArea("tpacking");
        xb::dbZap();
        xb::dbAppend();
        xb::fieldPut("RECT", Value::num(1));
        xb::fieldPut("ACT", Value::str("R"));
        xb::fieldPut("IIC", Value::str("00003"));
        xb::fieldPut("LOTDS", Value::str(text));
        xb::fieldPut("IQY", Value::num(qty));
        xb::dbCommit();
        kx::ADDPACK(owner, 1, "P0001", "", "", "G0002", day);
        xb::dbSelectArea("tpacking");
        xb::dbZap();
        xb::dbSelectArea("packing");
        xb::dbSetOrder(1);
        EXPECT_TRUE(xb::dbSeek(Value::str(owner), 0));
        return kx::ftext("LOTNO");
    }
    // The balance of a lot (its receipt row) and what the issue rows of the bill's line draw on it.
    static double lotBalance(const std::string& lot) {
        xb::dbSelectArea("packing");
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (!xb::deleted() && kx::ftext("LOTNO") == lot && kx::ftext("ACT") == "R") return kx::fnum("IBAL");
        return -1;
    }
    static double drawnBy(const std::string& owner, const std::string& lot) {
        double q = 0;
        xb::dbSelectArea("packing");
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (!xb::deleted() && kx::ftext("ROEN") == owner && kx::ftext("LOTNO") == lot && kx::ftext("ACT") == "I")
                q += kx::fnum("IQY");
        return q;
    }
    size_t billsOfDay() const {
        size_t n = 0;
        xb::dbSelectArea("btemp");
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (!xb::deleted() && xb::alltrim(kx::ftext("BDE")) == day && kx::ftext("BBN") != "0000000") ++n;
        return n;
    }
    static double lineQty(const std::string& key) {
        xb::dbSelectArea("bills");
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (!xb::deleted() && kx::ftext("BBN") == key) return kx::fnum("BQY");
        return 0;
    }
    // The keys that add a lot row drawing qty from the lot of text.
    static std::vector<kxtest::Answer> lotRow(const std::string& text, const std::string& qty) {
        return {{"lots: add a row", "{Enter}"},
                {"lot " + text, text + "{Enter}"},
                {"quantity", qty + "{Enter}"},
                {"confirm entries", "Y"}};
    }
    // A new bill of S0001 with one line of 00003 whose lot keys are lots, finished with F4.
    std::vector<kxtest::Answer> lotBill(const std::vector<kxtest::Answer>& lots) {
        std::vector<kxtest::Answer> s = toTheGrid("S0001");
        s.insert(s.end(), {{"grid: a new item", "{Home}{Enter}"}, {"item", "00003"}, {"goods", "{Enter}"}});
        s.insert(s.end(), lots.begin(), lots.end());
        return s;
    }
    // The worked bill: one line of 3 from L1 and 2 from L2.
    std::vector<kxtest::Answer> workedBill() {
        std::vector<kxtest::Answer> s = lotBill({});
        for (const auto& [text, qty] : {std::pair{"L1", "3"}, std::pair{"L2", "2"}}) {
            const auto keys = lotRow(text, qty);
            s.insert(s.end(), keys.begin(), keys.end());
        }
        s.push_back({"lots: finish", "{F3}"});
        finish(s);
        return s;
    }
    static void finish(std::vector<kxtest::Answer>& s) {
        s.insert(s.end(), {{"rate, master rate kept, discount", "{Enter}N{Enter}"},
                           {"grid: F4 finishes", "{F4}"},
                           {"list", "{Esc}"},
                           {"billing date", "{Esc}"}});
    }
    // A pending challan of S0001 whose one line draws its lots (lot text and quantity), picked into a
    // new bill from the header and saved: the challan's number, the bill's key.
    std::pair<double, std::string> lotsChallanIntoBill(const std::vector<std::pair<std::string, std::string>>& draws) {
        std::vector<kxtest::Answer> s = lotBill({});
        for (const auto& [text, qty] : draws) {
            const auto keys = lotRow(text, qty);
            s.insert(s.end(), keys.begin(), keys.end());
        }
        s.push_back({"lots: finish", "{F3}"});
        finish(s);
        run(s);
        const std::string challan = newestKey();
        xb::dbSelectArea("btemp");
        kx::SETORDER("BBN");
        if (!xb::dbSeek(Value::str(challan), 0)) return {0, ""};
        const double number = kx::fnum("BNK");
        kx::RECLOCK();
        xb::fieldPut("BCE1", Value::str("1"));
        xb::dbCommit();
        kx::UN_LOCK();
        run({{"billing date", "{Enter}"},
             {"list: a new bill", "{Home}{Enter}"},
             {"date, document", "{Enter}{Enter}"},
             {"party", "S0001"},
             {"payment: pending", "{Down}{Down}{Enter}"},
             {"challans: the one", "G"},
             {"all its items", "N"},
             {"series, number", "{Enter}{Enter}"},
             {"grid: F4 finishes", "{F4}"},
             {"list", "{Esc}"},
             {"billing date", "{Esc}"}});
        return {number, newestKey()};
    }
};

// 3 of L1 and 2 of L2 make a line of 5: the bill saves them as two issue rows of the line and the
// lots keep 7 and 8; counting the lots afresh from their rows gives the same balances.
TEST_F(BillLots, TwoLotRowsMakeTheLineAndPostToTheirLots) {
    run(workedBill());
    const std::string key = newestKey();
    ASSERT_FALSE(key.empty()) << h.dump();
    EXPECT_EQ(lineQty(key), 5);
    EXPECT_EQ(drawnBy("q" + key + "001", l1), 3);
    EXPECT_EQ(drawnBy("q" + key + "001", l2), 2);
    EXPECT_EQ(lotBalance(l1), 7);
    EXPECT_EQ(lotBalance(l2), 8);
    kx::refreshItemLots("00003");
    EXPECT_EQ(lotBalance(l1), 7);
    EXPECT_EQ(lotBalance(l2), 8);
    EXPECT_TRUE(shown("Define packing/lot/sno. details of product")) << h.dump();
}

// A row drawing more than its lot has left is refused with what is left, and nothing is saved when
// the bill is then left; the lots keep all they had.
TEST_F(BillLots, ARowOverItsLotIsRefusedWithTheLotBalance) {
    std::vector<kxtest::Answer> s = lotBill({{"lots: add a row", "{Enter}"},
                                             {"lot L1", "L1{Enter}"},
                                             {"quantity over the lot", "11{Enter}"},
                                             {"the refusal", " "},
                                             {"lot prompt again: leave", "{Esc}"},
                                             {"lots: leave", "{Esc}"},
                                             {"goods: back to the item, leave the line", "{Esc}{Esc}"},
                                             {"grid: leave without saving", "{Esc}Y"},
                                             {"list", "{Esc}"},
                                             {"billing date", "{Esc}"}});
    const std::string before = newestKey();
    run(s);
    EXPECT_TRUE(shown("Lot balance is only 10")) << h.dump();
    EXPECT_EQ(newestKey(), before);
    EXPECT_EQ(lotBalance(l1), 10);
    xb::dbSelectArea("tpacking");
    size_t rows = 0;
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (!xb::deleted()) ++rows;
    EXPECT_EQ(rows, 0u) << "a line left keeps no lot rows";
}

// A saved bill changed: a row removed and Esc in the dialog leaves the line's lots as they were;
// then L1's row raised from 3 to 9 is taken, the bill's own 3 given back (L1 has 7 left to others),
// and the lots end at 1 and 8.
TEST_F(BillLots, ChangingTheBillGivesBackWhatItDrewAndEscKeepsTheRows) {
    run(workedBill());
    const std::string key = newestKey();
    ASSERT_FALSE(key.empty());
    rec.shots.clear();
    std::vector<kxtest::Answer> change = {{"billing date", "{Enter}"},
                                          {"list: the bill", "{End}{Enter}"},
                                          {"date, document, party", "{Enter}{Enter}{Enter}"},
                                          {"payment, series, number", "{Enter}{Enter}{Enter}"},
                                          {"grid: the line", "{Home}{Down}{Enter}"},
                                          {"item, goods", "{Enter}{Enter}"},
                                          {"lots: remove L1's row, then leave", "{Del}{Esc}"},
                                          {"goods, item: the line left", "{Esc}{Esc}"},
                                          {"grid: the line again", "{Home}{Down}{Enter}"},
                                          {"item, goods", "{Enter}{Enter}"},
                                          {"lots: remove L1's row", "{Del}"}};
    const auto keys = lotRow("L1", "9");
    change.insert(change.end(), keys.begin(), keys.end());
    change.push_back({"lots: finish", "{F3}"});
    finish(change);
    run(change);
    EXPECT_FALSE(shown("Lot balance is only")) << h.dump();
    EXPECT_EQ(lineQty(key), 11);
    EXPECT_EQ(drawnBy("q" + key + "001", l1), 9);
    EXPECT_EQ(lotBalance(l1), 1);
    EXPECT_EQ(lotBalance(l2), 8);
}

// A pending challan whose line drew 3 of L1 and 2 of L2, or all L2 has left, picked into a bill:
// the bill's line takes the lot rows with it (the challan's own draws counted as given back, so a
// lot the challan emptied still serves its line), the save consumes the challan, and each lot has
// given once.
TEST_F(BillLots, AChallansLotLineTakesItsLotsIntoTheBill) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> draws;
        double line, fromL1, fromL2;
    };
    const Case cases[] = {{"3 of L1 and 2 of L2", {{"L1", "3"}, {"L2", "2"}}, 5, 3, 2},
                          {"the whole of L2 left", {{"L2", "8"}}, 8, 0, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double drawn1 = 10 - lotBalance(l1), drawn2 = 10 - lotBalance(l2);
        const size_t before = billsOfDay();
        rec.shots.clear();
        const auto [number, key] = lotsChallanIntoBill(c.draws);
        EXPECT_FALSE(shown("Lots to be given in the line of item")) << h.dump();
        EXPECT_FALSE(shown("Issue qty exceeds")) << h.dump();
        // The challan went, and the bill (which may take the key the challan gave up) holds its line.
        EXPECT_EQ(billsOfDay(), before + 1) << h.dump();
        EXPECT_EQ(lineQty(key), c.line);
        xb::dbSelectArea("bills");
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (!xb::deleted() && kx::ftext("BBN") == key) {
                EXPECT_EQ(kx::fnum("CHLN"), number) << "the line came from the challan";
            }
        EXPECT_EQ(drawnBy("q" + key + "001", l1), c.fromL1);
        EXPECT_EQ(drawnBy("q" + key + "001", l2), c.fromL2);
        EXPECT_EQ(lotBalance(l1), 10 - drawn1 - c.fromL1);
        EXPECT_EQ(lotBalance(l2), 10 - drawn2 - c.fromL2);
        // The bill is a pending bill itself: it is made a credit bill so that the next case's
        // pick offers only its own challan.
        xb::dbSelectArea("btemp");
        kx::SETORDER("BBN");
        ASSERT_TRUE(xb::dbSeek(Value::str(key), 0));
        kx::RECLOCK();
        xb::fieldPut("BCE1", Value::str(" "));
        xb::dbCommit();
        kx::UN_LOCK();
    }
}

// LOTDISP from the bill's lines (F4 in the list, Enter on the line) shows each lot drawn and where
// it came from; from the purchase line that received L1 it names the sale that issued it.
TEST_F(BillLots, TheLotsOfASaleLineAndTheSalesOfAPurchasedLotAreShown) {
    run(workedBill());
    const std::string key = newestKey();
    ASSERT_FALSE(key.empty());
    rec.shots.clear();
    run({{"billing date", "{Enter}"},
         {"list: F4 on the bill", "{End}{F4}"},
         {"lines: Enter on the line", "{Enter}"},
         {"the lots: any key", " "},
         {"lines: leave", "{Esc}"},
         {"list", "{Esc}"},
         {"billing date", "{Esc}"}});
    EXPECT_TRUE(shown("Lot no.: " + l1 + "  L1")) << h.dump();
    EXPECT_TRUE(shown("Lot no.: " + l2 + "  L2")) << h.dump();
    EXPECT_TRUE(shown("Received: p0000001001")) << h.dump();
    EXPECT_TRUE(shown("Press any key to proceed")) << h.dump();

    // The purchase line that received L1 (its row of pbills) names the sale.
    xb::dbSelectArea("btemp");
    kx::SETORDER("BBN");
    ASSERT_TRUE(xb::dbSeek(Value::str(key), 0));
    const std::string number = kx::GETBILLNO(kx::ftextTrim("BTI"), Value::num(kx::fnum("BNK")));
    xb::dbSelectArea("pbills");
    xb::dbAppend();
    xb::fieldPut("BBN", Value::str("0000001"));
    xb::fieldPut("ENT", Value::str("001"));
    xb::fieldPut("BIC", Value::str("00003"));
    xb::fieldPut("BQY", Value::num(10, 3));
    xb::dbCommit();
    rec.shots.clear();
    EXPECT_TRUE(h.run({{"the lots: any key", " "}}, [] { kx::LOTDISP(); })) << h.stoppedAt();
    EXPECT_TRUE(shown("(" + number + ":")) << h.dump();
    EXPECT_TRUE(shown(":3) ")) << h.dump();
}

// Two nodes each save a bill drawing 6 of L1 (10) at once: the lot's lock makes the check and the
// posting one step, so one bill saves and the other is refused with nothing saved.
TEST_F(BillLots, TwoNodesDrawingSixFromOneLotOfTenSaveOnlyOne) {
    const size_t billsBefore = billsOfDay();
    xb::dbCloseAll();
    const auto workOf = [](int n) { return std::string("C:\\KX\\LOTN") + std::to_string(n + 1); };
    for (int n = 0; n < 2; ++n) std::filesystem::create_directories(xb::hostPath(workOf(n), true));
    kxtest::runNodes(
        2,
        [&](int n) {
            kx::rs::YDI.set(Value::str(workOf(n)));
            std::string why;
            ASSERT_TRUE(kx::openSaleTables(&why)) << why;
            kx::indexBillTables();
            startBill("S0001", "0");
            const uint32_t line = workLine("", "001", "00003", 6, 100);
            xb::dbSelectArea("tpacking");
            xb::dbAppend();
            xb::fieldPut("RECT", Value::num(line));
            xb::fieldPut("ACT", Value::str("I"));
            xb::fieldPut("IIC", Value::str("00003"));
            xb::fieldPut("LOTNO", Value::str(l1));
            xb::fieldPut("IQY", Value::num(6));
            xb::dbCommit();
        },
        [&](int n) {
            std::string why;
            const bool saved = kx::saveBillInHand(false, why);
            EXPECT_TRUE(saved || why == "Issue qty exceeds " + l1 + ": nothing saved") << n << ": " << why;
        });
    std::string why;
    ASSERT_TRUE(kx::openSaleTables(&why)) << why;
    size_t issues = 0;
    xb::dbSelectArea("packing");
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (!xb::deleted() && kx::ftext("ACT") == "I" && kx::ftext("LOTNO") == l1) ++issues;
    EXPECT_EQ(issues, 1u);
    EXPECT_EQ(billsOfDay(), billsBefore + 1);
    EXPECT_EQ(lotBalance(l1), 4);
}

// The worked credit bill typed as an operator would, in one script, where godowns, free goods, the
// other particulars and the stock warning are kept: 00003 from D0001 on two lot rows (3 of L1 and 2
// of L2), 8 x 00004 with 2 free for the scheme and its M.R.P. raised to 550 (more than D0001
// holds: warned, taken with Y), and 00004 again at rate 0 for a net 333.33. The saved bill and
// lines hold every field typed, the lots and the godown's stock move, and the totals come to the
// paisa.
TEST_F(BillLots, TheWorkedCreditBillTypedAsOneScript) {
    for (const xb::Var* v : {&kx::rs::I_GOD, &kx::rs::I_PART}) v->set(Value::str("Y"));
    kx::rs::MFI_WARN.set(Value::str("1"));
    kx::rs::PFREE.set(Value::str("1"));
    setItemField("00004", "MRP", Value::num(500, 2));
    setItemField("00003", "MRP", Value::num(0, 2));
    addGodown("D0001", "MAIN GODOWN");
    // The lots lie in D0001, with 5 of 00004.
    xb::dbSelectArea("packing");
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        kx::RECLOCK();
        xb::fieldPut("GOD", Value::str("D0001"));
        xb::dbCommit();
        kx::UN_LOCK();
    }
    kx::rs::GOD_S.setPublic(Value::str("D0001"));
    kx::RP1("0", "0", "00004G0002", day, 5, 0, "C");
    const double held = kx::itemStock("00004", day);

    std::vector<kxtest::Answer> s = toTheGrid("S0001");
    s.insert(s.end(),
             {{"grid: a new item", "{Home}{Enter}"}, {"item", "00003"}, {"godown", "D0001"}, {"goods", "{Enter}"}});
    for (const auto& [text, qty] : {std::pair{"L1", "3"}, std::pair{"L2", "2"}}) {
        const auto keys = lotRow(text, qty);
        s.insert(s.end(), keys.begin(), keys.end());
    }
    s.insert(s.end(), {{"lots: finish", "{F3}"},
                       {"no free units", "{Enter}{Enter}"},
                       {"rate, master rate kept, discount", "{Enter}N{Enter}"},
                       {"other particulars", "TWO LOTS{Enter}"},
                       {"grid: a new item", "{Home}{Enter}"},
                       {"item", "00004"},
                       {"godown", "D0001"},
                       {"goods, quantity 8", "{Enter}8{Enter}"},
                       {"the stock warning: take it", "Y"},
                       {"free for the scheme", "2{Enter}"},
                       {"the warning again with the free units: take it", "Y"},
                       {"free for replacement", "{Enter}"},
                       {"rate, master rate kept, discount", "{Enter}N{Enter}"},
                       {"other particulars", "WITH FREE{Enter}"},
                       {"M.R.P. 550", "550{Enter}"},
                       {"the item's M.R.P. kept", "N"},
                       {"grid: a new item", "{Home}{Enter}"},
                       {"item", "00004"},
                       {"item already entered: add it anyway", "Y"},
                       {"godown", "D0001"},
                       {"goods, quantity 1", "{Enter}1{Enter}"},
                       {"the stock warning: take it", "Y"},
                       {"no free units", "{Enter}{Enter}"},
                       {"rate 0, zero price taken, discount", "0{Enter}Y{Enter}"},
                       {"net amount (the decimals full end it)", "333.33"},
                       {"other particulars", "{Enter}"},
                       {"M.R.P. as it stands", "{Enter}"},
                       {"grid: F4 finishes", "{F4}"},
                       {"list", "{Esc}"},
                       {"billing date", "{Esc}"}});
    const std::string before = newestKey();
    run(s);
    const std::string key = newestKey();
    ASSERT_NE(key, before) << h.dump();
    EXPECT_TRUE(shown("Insufficient qty of item in godown/stk,Press  <Y> to accept any way")) << h.dump();

    // The bill: a credit bill of S0001; 6250.00 + 3600.00 + 333.33 taxable, 9% CGST and SGST of
    // each line (562.50 + 324.00 + 30.00), 12016.33 rounded to 12016.00.
    ASSERT_TRUE(onBill(key));
    EXPECT_EQ(kx::ftextTrim("BSC"), "S0001");
    EXPECT_EQ(kx::ftextTrim("BCE"), "0");
    EXPECT_NEAR(kx::fnum("BTOT"), 12016.00, 0.001);
    struct Saved {
        const char* item;
        double qty, rate, amount, cgst, freeScheme, freeReplacement, mrp;
        const char* other;
    };
    const Saved lines[] = {{"00003", 5, 1250, 6250.00, 562.50, 0, 0, 0, "TWO LOTS"},
                           {"00004", 8, 450, 3600.00, 324.00, 2, 0, 550, "WITH FREE"},
                           {"00004", 1, 333.33, 333.33, 30.00, 0, 0, 500, ""}};
    xb::dbSelectArea("bills");
    kx::SETORDER("BBN+ENT");
    ASSERT_TRUE(xb::dbSeek(Value::str(key), 0));
    for (const Saved& l : lines) {
        SCOPED_TRACE(l.item);
        ASSERT_EQ(kx::ftext("BBN"), key);
        EXPECT_EQ(kx::ftextTrim("BIC"), l.item);
        EXPECT_EQ(kx::ftextTrim("BED"), "D0001");
        EXPECT_EQ(kx::ftextTrim("BGC"), "G0002");
        EXPECT_EQ(kx::ftextTrim("BBH1"), l.other);
        for (const auto& [f, v] : {std::pair{"BQY", l.qty},
                                   {"BPE", l.rate},
                                   {"BAT", l.amount},
                                   {"CGST", l.cgst},
                                   {"SGST", l.cgst},
                                   {"FREE", l.freeScheme},
                                   {"FREE1", l.freeReplacement},
                                   {"MRP", l.mrp}})
            EXPECT_NEAR(kx::fnum(f), v, 0.001) << f;
        xb::dbSkip();
    }
    EXPECT_TRUE(xb::eof() || kx::ftext("BBN") != key) << "three lines";

    // The lots: L1 down 3, L2 down 2; D0001 gives the 9 + 2 free of 00004.
    EXPECT_EQ(drawnBy("q" + key + "001", l1), 3);
    EXPECT_EQ(drawnBy("q" + key + "001", l2), 2);
    EXPECT_EQ(lotBalance(l1), 7);
    EXPECT_EQ(lotBalance(l2), 8);
    EXPECT_NEAR(kx::itemStock("00004", day), held - 11, 0.001);
    for (const xb::Var* v : {&kx::rs::I_GOD, &kx::rs::I_PART, &kx::rs::MFI_WARN, &kx::rs::PFREE})
        v->set(Value::str(""));
}

}  // namespace
