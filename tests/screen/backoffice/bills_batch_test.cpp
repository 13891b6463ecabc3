// Batch work on the demo firm's sales bills: a bill recalculated with unchanged masters posts the
// same rows; moved to a 12 % head it keeps its stored total with "RoundOff" (the difference in
// EZ100) or stores the new one with "Grand total"; the line amounts by discount kind; removal with
// stock makes one "Misc.Issues" voucher a bill and leaves each item's stock as it was, a bill
// another node holds staying; a series move is refused when the number is taken; printing to files;
// the demo's purchase recalculated and removed; the menu left before the window changes nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "backoffice/bills_batch.h"
#include "backoffice/recalc.h"
#include "billing/charges.h"
#include "billing/reload.h"
#include "billing/roundoff.h"
#include "billing/saving.h"
#include "billing/tablesets.h"
#include "core/fields.h"
#include "core/folders.h"
#include "core/libstate.h"
#include "core/locking.h"
#include "core/narration.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/workareas.h"
#include "masters/chargeheads.h"
#include "nodes_fixture.h"
#include "runtime/dbf/dbf.h"
#include "runtime/sys/files.h"
#include "runtime/sys/paths.h"
#include "runtime/term/keys.h"
#include "runtime/value/dates.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "sales/claims.h"
#include "screen_harness.h"
#include "support/demo_firm.h"
#include "tools/dorvu/billforms.h"

namespace {

using kx::fnum;
using kx::ftext;
using xb::Value;

class BillBatch : public kxtest::DemoFirm {
public:
    static std::multiset<std::string> batchRowsOf(const char* alias) { return batchRows(alias); }
    static double batchStockOf(const std::string& item) { return batchStock(item); }

protected:
    int year = 0;
    std::string day(int n) const { return xb::dateToDtos(xb::dateEncode(year, 4, n)); }

    void SetUp() override {
        DemoFirm::SetUp();
        if (HasFatalFailure()) return;
        kx::rs::F_GSTSYS.set(Value::str("1"));
        kx::rs::XVN.set(Value::str("cA"));
        std::string why;
        ASSERT_TRUE(kx::openSaleTables(&why)) << why;
        kx::indexBillTables();
        kx::rs::MVL.set(Value::str("A"));
        kx::rs::M_RO.set(Value::str(" "));
        int m = 0, d = 0;
        xb::dateDecode(xb::today(), year, m, d);
        if (m < 4) --year;
    }

    // The header record of a bill key (btemp current), 0 when there is none.
    static uint32_t batchHeader(const std::string& key) {
        xb::dbSelectArea("btemp");
        kx::SETORDER("BBN");
        return xb::dbSeek(Value::str(key), 0) ? xb::recNo() : 0;
    }
    static kx::BillBatchOutcome batchRun(kx::BillBatchOp op, const std::vector<std::string>& keys, bool roundOff = true,
                                         bool stock = false, const std::string& series = {}) {
        kx::BillBatchRequest r;
        r.op = op;
        r.roundOff = roundOff;
        r.stock = stock;
        r.series = series;
        std::vector<uint32_t> recs;
        for (const std::string& k : keys) recs.push_back(batchHeader(k));
        return kx::runBillBatch(r, recs);
    }
    static double batchTotal(const std::string& key) { return batchHeader(key) ? fnum("BTOT") : -1; }
    static double batchBalance(const std::string& account) {
        xb::dbSelectArea("master");
        xb::dbSetOrder(1);
        return xb::dbSeek(Value::str(account), 0) ? fnum("MCB") : 0;
    }
    // The day total (credit, debit) of kind + account.
    static std::pair<double, double> batchPosting(const std::string& kind, const std::string& code,
                                                  const std::string& date) {
        xb::dbSelectArea("cash1");
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (!xb::deleted() && ftext("CTE") == kind && ftext("CDE") == xb::padr(code, 5) &&
                xb::rtrim(ftext("DTE")) == date)
                return {fnum("CRAT"), fnum("DRAT")};
        return {0, 0};
    }
    // The bill's GST rows (nara1 "3" rows with an amount), their amounts.
    static std::multiset<double> batchGstRows(const std::string& key) {
        std::multiset<double> out;
        xb::dbSelectArea("nara1");
        for (uint32_t r = 1; r <= xb::lastRec(); ++r) {
            xb::dbGoTo(r);
            if (!xb::deleted() && ftext("BBN") == "s" + key && ftext("BDC").compare(0, 1, "3") == 0 &&
                !xb::alltrim(ftext("GSTGROUP")).empty() && fnum("BNET") != 0)
                out.insert(fnum("BNET"));
        }
        return out;
    }
    // The live rows of a table as text (stamps left out).
    static std::multiset<std::string> batchRows(const char* alias) {
        std::multiset<std::string> out;
        xb::dbSelectArea(std::string_view(alias));
        for (uint32_t r = 1; r <= xb::lastRec(); ++r) {
            xb::dbGoTo(r);
            if (xb::deleted()) continue;
            std::string row;
            for (int i = 1; i <= xb::fieldCount(); ++i) {
                const std::string name = xb::fieldName(i);
                if (name == "UPDT" || name == "UPTM" || name == "LTDT") continue;
                const Value v = xb::fieldGet(i);
                row += name + "=" + (v.isStr() ? xb::rtrim(v.s()) : v.isNum() ? std::to_string(v.n()) : "") + ";";
            }
            out.insert(row);
        }
        return out;
    }
    // An item's stock: the quantity in less out of its bill and stock-voucher rows.
    static double batchStock(const std::string& item) {
        double q = 0;
        xb::dbSelectArea("stock1");
        for (uint32_t r = 1; r <= xb::lastRec(); ++r) {
            xb::dbGoTo(r);
            if (!xb::deleted() && (ftext("CTE") == "0" || ftext("CTE") == "1") && ftext("CDE").compare(0, 5, item) == 0)
                q += fnum("CRAT") - fnum("DRAT");
        }
        return q;
    }
    static void batchPut(const char* alias, const std::string& key, const char* field, const Value& v) {
        xb::dbSelectArea(std::string_view(alias));
        for (uint32_t r = 1; r <= xb::lastRec(); ++r) {
            xb::dbGoTo(r);
            if (!xb::deleted() && ftext("BBN") == key) {
                kx::RECLOCK();
                xb::fieldPut(field, v);
                xb::dbCommit();
                kx::UN_LOCK();
            }
        }
    }
    static void batchItemPut(const std::string& item, const char* field, const Value& v) {
        xb::dbSelectArea("product");
        xb::dbSetOrder(1);
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (ftext("IIC") == item) {
                kx::RECLOCK();
                xb::fieldPut(field, v);
                xb::dbCommit();
                kx::UN_LOCK();
            }
    }
    static void batchItemHead(const std::string& item, const std::string& head) {
        batchItemPut(item, "SGSTSALE", Value::str(head));
    }
};

// 10 x 20.00 less a flat 50 on the 18 % local head: 150.00, CGST and SGST 13.50, 177.00. Saved again
// with unchanged masters it posts the same rows; on the 12 % head "RoundOff" keeps 177.00 with
// 9.00 to EZ100, "Grand total" stores 168.00.
TEST_F(BillBatch, RecalculationWorkedExample) {
    const double before = batchBalance("S0001");
    const std::string key = dorvu::saveSaleBill("S0001", day(5), {{"00003", 10, 20, "G0002"}});
    ASSERT_FALSE(key.empty());
    ASSERT_DOUBLE_EQ(batchTotal(key), 236.00);
    batchPut("bills", key, "BSD", Value::num(50, 2));
    batchPut("bills", key, "BSD1", Value::str("1"));
    auto o = batchRun(kx::BillBatchOp::Recalc, {key}, false);
    ASSERT_EQ(o.done, 1) << (o.refused.empty() ? "" : o.refused[0].second);
    EXPECT_DOUBLE_EQ(batchTotal(key), 177.00);
    EXPECT_EQ(batchGstRows(key), (std::multiset<double>{13.50, 13.50}));
    EXPECT_NEAR(before - batchBalance("S0001"), 177.00, 0.001);

    const char* const tables[] = {"btemp", "bills", "nara1", "cash1", "cash2", "stock1", "stock2", "master"};
    std::map<std::string, std::multiset<std::string>> was;
    for (const char* t : tables) was[t] = batchRows(t);
    for (const bool roundOff : {false, true}) {
        SCOPED_TRACE(roundOff ? "RoundOff" : "Grand total");
        o = batchRun(kx::BillBatchOp::Recalc, {key}, roundOff);
        ASSERT_EQ(o.done, 1);
        for (const char* t : tables) EXPECT_EQ(batchRows(t), was[t]) << t;
    }

    batchItemHead("00003", "G0010");  // SALES LOCAL 12%
    o = batchRun(kx::BillBatchOp::Heads, {key}, true);
    ASSERT_EQ(o.done, 1) << (o.refused.empty() ? "" : o.refused[0].second);
    EXPECT_DOUBLE_EQ(batchTotal(key), 177.00);
    EXPECT_EQ(batchGstRows(key), (std::multiset<double>{9.00, 9.00}));
    EXPECT_EQ(batchPosting("0", "EZ100", day(5)), std::make_pair(9.00, 0.00));
    EXPECT_NEAR(before - batchBalance("S0001"), 177.00, 0.001);
    xb::dbSelectArea("bills");
    kx::SETORDER("BBN");
    ASSERT_TRUE(xb::dbSeek(Value::str(key), 0));
    EXPECT_EQ(xb::rtrim(ftext("BGC")), "G0010");

    o = batchRun(kx::BillBatchOp::Heads, {key}, false);
    ASSERT_EQ(o.done, 1);
    EXPECT_DOUBLE_EQ(batchTotal(key), 168.00);
    EXPECT_EQ(batchGstRows(key), (std::multiset<double>{9.00, 9.00}));
    EXPECT_EQ(batchPosting("0", "EZ100", day(5)), std::make_pair(0.00, 0.00));
    EXPECT_NEAR(before - batchBalance("S0001"), 168.00, 0.001);
}

// A bill drawing 6 of a lot of 10 is recalculated: what its saved copy draws is given back by the
// reversal, so the check before anything is erased does not count it twice; the lot keeps one
// issue of 6 and its balance of 4.
TEST_F(BillBatch, RecalculationOfABillDrawingMostOfALot) {
    const std::string key = dorvu::saveSaleBill("S0001", day(5), {{"00004", 6, 20, "G0002"}});
    ASSERT_FALSE(key.empty());
    batchItemPut("00004", "LOTDTL", Value::str("1"));
    ASSERT_NE(xb::areaOf("packing"), 0);
    xb::dbSelectArea("packing");
    const std::pair<const char*, Value> receipt[] = {
        {"ROEN", Value::str("s0000001001")}, {"LOTNO", Value::str("00000001")}, {"ACT", Value::str("R")},
        {"IIC", Value::str("00004")},        {"IQY", Value::num(10)},           {"IBAL", Value::num(4)}};
    const std::pair<const char*, Value> issue[] = {{"ROEN", Value::str("q" + key + "001")},
                                                   {"LOTNO", Value::str("00000001")},
                                                   {"ACT", Value::str("I")},
                                                   {"IIC", Value::str("00004")},
                                                   {"IQY", Value::num(6)}};
    for (const auto& row :
         {std::vector(std::begin(receipt), std::end(receipt)), std::vector(std::begin(issue), std::end(issue))}) {
        ASSERT_TRUE(xb::dbAppend());
        for (const auto& [f, v] : row) xb::fieldPut(f, v);
        xb::dbCommit();
        xb::dbUnlock();
    }
    const auto o = batchRun(kx::BillBatchOp::Recalc, {key});
    ASSERT_EQ(o.done, 1) << (o.refused.empty() ? "" : o.refused[0].second);
    std::vector<std::string> lot;
    xb::dbSelectArea("packing");
    for (uint32_t r = 1; r <= xb::lastRec(); ++r) {
        xb::dbGoTo(r);
        if (!xb::deleted() && ftext("LOTNO") == "00000001")
            lot.push_back(xb::rtrim(ftext("ACT")) + "/" + xb::rtrim(ftext("ROEN")) + "/" +
                          std::to_string(int(fnum("IQY"))) + "/" + std::to_string(int(fnum("IBAL"))));
    }
    std::sort(lot.begin(), lot.end());
    EXPECT_EQ(lot, (std::vector<std::string>{"I/q" + key + "001/6/0", "R/s0000001001/10/4"}));
}

// The line amount of 10 x 20.00 by discount kind: percent, flat, per unit, per bulk unit (12 a
// bulk unit).
TEST_F(BillBatch, LineAmountsByDiscountKind) {
    xb::dbSelectArea("product");
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (ftext("IIC") == "00003") {
            kx::RECLOCK();
            xb::fieldPut("IGP6", Value::num(12));
            xb::dbCommit();
            kx::UN_LOCK();
        }
    struct Case {
        const char* kind;
        double disc, amount;
    } const cases[] = {{" ", 10, 180.00}, {"0", 25, 150.00}, {"1", 50, 150.00}, {"2", 5, 150.00}, {"3", 1, 80.00}};
    kx::rs::SBBN.set(Value::str("0000001"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        xb::dbSelectArea("tbill");
        xb::dbZap();
        xb::dbAppend();
        xb::fieldPut("BBN", Value::str("0000001"));
        xb::fieldPut("BIC", Value::str("00003"));
        xb::fieldPut("BQY", Value::num(10, 3));
        xb::fieldPut("BPE", Value::num(20, 2));
        xb::fieldPut("BSD", Value::num(c.disc, 2));
        xb::fieldPut("BSD1", Value::str(c.kind));
        xb::dbCommit();
        EXPECT_DOUBLE_EQ(kx::BILLCALC(), c.amount);
        xb::dbSelectArea("tbill");
        xb::dbGoTop();
        EXPECT_DOUBLE_EQ(fnum("BAT"), c.amount);
    }
}

// Two bills removed with their stock: a voucher each, consecutive, "Misc.Issues", each item's
// stock as before, the party's balance back by both totals; a bill another node holds stays.
TEST_F(BillBatch, RemovalWithStockMakesAVoucherABill) {
    const double balance = batchBalance("S0001");
    const std::string first =
        dorvu::saveSaleBill("S0001", day(5), {{"00002", 2, 9800, "G0002"}, {"00004", 3, 450, "G0002"}});
    const std::string second = dorvu::saveSaleBill("S0001", day(6), {{"00001", 1, 42000, "G0002"}});
    const std::string held = dorvu::saveSaleBill("S0001", day(7), {{"00004", 1, 450, "G0002"}});
    ASSERT_FALSE(first.empty() || second.empty() || held.empty());
    const double heldTotal = batchTotal(held);
    std::map<std::string, double> stock;
    for (const char* item : {"00001", "00002", "00004"}) stock[item] = batchStock(item);

    // Another node holds the third bill (its process gone without letting it go).
    kxtest::OtherNode other([held](const std::function<void()>& ready) {
        const std::string work = "C:\\KX\\NODE7";
        std::filesystem::create_directories(xb::hostPath(work, true));
        kx::rs::YDI.set(Value::str(work));
        if (!kx::claimBill(held).empty()) throw std::runtime_error("the other node could not claim the bill");
        ready();
    });
    other.start();
    ASSERT_TRUE(other.finish());

    const auto o = batchRun(kx::BillBatchOp::Remove, {first, second, held}, true, true);
    EXPECT_EQ(o.done, 2);
    ASSERT_EQ(o.refused.size(), 1u);
    EXPECT_EQ(o.refused[0].first, held);
    EXPECT_EQ(o.refused[0].second, "Bill is being modified/viewed at another node no. : 7");
    EXPECT_EQ(kx::batchSummary(o), "2 done, 1 refused");
    EXPECT_EQ(o.vouchers, (std::vector<std::string>{"s0000001", "s0000002"}));
    EXPECT_EQ(batchHeader(first), 0u);
    EXPECT_EQ(batchHeader(second), 0u);
    EXPECT_NE(batchHeader(held), 0u);
    EXPECT_NEAR(batchBalance("S0001") - balance, -heldTotal, 0.001) << "only the held bill stays on the party";

    std::map<std::string, std::vector<std::string>> rows;  // voucher: its items
    kx::areas::OpenIfNeeded godown("GODOWN", "gvr");
    xb::dbSelectArea("GODOWN");
    for (uint32_t r = 1; r <= xb::lastRec(); ++r) {
        xb::dbGoTo(r);
        if (xb::deleted()) continue;
        rows[ftext("GVR")].push_back(xb::rtrim(ftext("GPC")));
        EXPECT_EQ(xb::rtrim(ftext("GNN")), "Misc.Issues");
        EXPECT_EQ(ftext("GOC"), "I");
    }
    EXPECT_EQ(rows, (std::map<std::string, std::vector<std::string>>{{"s0000001", {"00002", "00004"}},
                                                                     {"s0000002", {"00001"}}}));
    for (const auto& [item, qty] : stock) EXPECT_NEAR(batchStock(item), qty, 0.0001) << item;
}

// Printing through the firm's active format: a file a bill named series_number with the kind's
// extension in the work folder (no "tpath" folder stored), or every bill into one text.
TEST_F(BillBatch, PrintingToFilesABillOrOneFile) {
    const std::string first = dorvu::saveSaleBill("S0001", day(5), {{"00004", 1, 450, "G0002"}});
    const std::string second = dorvu::saveSaleBill("S0002", day(6), {{"00002", 1, 9800, "G0002"}});
    ASSERT_FALSE(first.empty() || second.empty());
    ASSERT_EQ(kx::activeBillFormat(false), "001A");
    kx::BillBatchRequest r;
    r.op = kx::BillBatchOp::Print;
    r.print.to = "3";
    r.print.control = "1";
    r.print.format = kx::activeBillFormat(false);
    const std::vector<uint32_t> recs = {batchHeader(first), batchHeader(second)};
    auto o = kx::runBillBatch(r, recs);
    EXPECT_EQ(o.done, 2) << (o.refused.empty() ? "" : o.refused[0].second);
    std::vector<std::string> texts;
    for (const char* name : {"A_1.txt", "A_2.txt"}) {
        const std::string text = xb::memoRead(kx::folders::ydi() + "\\" + name);
        EXPECT_FALSE(text.empty()) << name;
        texts.push_back(text);
    }
    EXPECT_NE(texts[0].find("SHREE GANESH"), std::string::npos);
    r.print.to = "1";
    o = kx::runBillBatch(r, recs);
    EXPECT_EQ(o.done, 2);
    EXPECT_NE(r.print.text.find("SHREE GANESH"), std::string::npos);
    EXPECT_NE(r.print.text.find("KAVERI"), std::string::npos);
    EXPECT_LT(r.print.text.find("SHREE GANESH"), r.print.text.find("KAVERI")) << "in bill order";
}

// A-n moves to series B when B has no n, its number kept; the bill whose number B holds stays as
// it was.
TEST_F(BillBatch, SeriesMoveRefusedWhenTheNumberIsTaken) {
    xb::dbSelectArea("sysfirm");
    kx::ADDREC();
    xb::fieldPut("VN", Value::str("8B"));
    xb::fieldPut("VV", Value::str("B"));
    xb::fieldPut("CH5", Value::str(" 0 "));
    xb::fieldPut("DOCTYPE", Value::str("0"));
    xb::dbCommit();
    kx::UN_LOCK();
    const std::string b1 = dorvu::saveSaleBill("S0001", day(5), {{"00004", 1, 450, "G0002"}}, "0", "B");
    const std::string a1 = dorvu::saveSaleBill("S0001", day(5), {{"00004", 2, 450, "G0002"}});
    const std::string a2 = dorvu::saveSaleBill("S0001", day(6), {{"00004", 3, 450, "G0002"}});
    ASSERT_FALSE(b1.empty() || a1.empty() || a2.empty());
    batchHeader(a1);
    const double n1 = fnum("BNK");
    batchHeader(a2);
    const double n2 = fnum("BNK");
    batchHeader(b1);
    ASSERT_EQ(fnum("BNK"), n1) << "B's first bill has A's first number";

    const std::map<std::string, std::multiset<std::string>> was = {{"btemp", batchRows("btemp")},
                                                                   {"bills", batchRows("bills")}};
    auto o = batchRun(kx::BillBatchOp::Series, {a1}, true, false, "B");
    EXPECT_EQ(o.done, 0);
    ASSERT_EQ(o.refused.size(), 1u);
    EXPECT_NE(o.refused[0].second.find("already specified"), std::string::npos) << o.refused[0].second;
    EXPECT_EQ(batchRows("btemp"), was.at("btemp"));
    EXPECT_EQ(batchRows("bills"), was.at("bills"));

    o = batchRun(kx::BillBatchOp::Series, {a2}, true, false, "B");
    EXPECT_EQ(o.done, 1) << (o.refused.empty() ? "" : o.refused[0].second);
    ASSERT_NE(batchHeader(a2), 0u);
    EXPECT_EQ(xb::rtrim(ftext("BTI")), "B");
    EXPECT_EQ(fnum("BNK"), n2);
    EXPECT_DOUBLE_EQ(fnum("BTOT"), 1593.00);
}

}  // namespace

namespace {

// The demo's purchase z000001 (10 OPTICAL MOUSE @ 310.00 on PURCHASE LOCAL 18%, 3,658.00): saved
// again unchanged it posts the same rows; on the 12 % head "RoundOff" keeps 3,658.00 with 186.00
// in EZ100 and "Grand total" stores 3,472.00; removed with its stock it leaves a "Misc.receipts"
// voucher and the item's stock as it was.
// The demo firm with its saved bills, on GST.
class BillBatchSaved : public kxtest::DemoFirm {
protected:
    void SetUp() override {
        withSavedBills = true;
        DemoFirm::SetUp();
        if (HasFatalFailure()) return;
        kx::rs::F_GSTSYS.set(Value::str("1"));
    }
};

class BillBatchPurchase : public BillBatchSaved {
protected:
    void SetUp() override {
        BillBatchSaved::SetUp();
        if (HasFatalFailure()) return;
        std::string why;
        ASSERT_TRUE(kx::openPurchaseTables(&why)) << why;
        kx::indexBillTables();
        kx::rs::MVL.set(Value::str("A"));
    }
    static kx::BillBatchOutcome purchaseRun(kx::BillBatchOp op, bool roundOff, bool stock = false) {
        kx::BillBatchRequest r;
        r.purchase = true;
        r.op = op;
        r.roundOff = roundOff;
        r.stock = stock;
        return kx::runBillBatch(r, {purchaseHeader()});
    }
    static uint32_t purchaseHeader() {
        xb::dbSelectArea("pbtemp");
        kx::SETORDER("BBN");
        return xb::dbSeek(Value::str("z000001"), 0) ? xb::recNo() : 0;
    }
    static double purchaseTotal() { return purchaseHeader() ? fnum("BTOT") : -1; }
    static double purchaseDayEz100() {
        double net = 0;
        xb::dbSelectArea("cash1");
        for (uint32_t r = 1; r <= xb::lastRec(); ++r) {
            xb::dbGoTo(r);
            if (!xb::deleted() && ftext("CDE") == "EZ100" && ftext("CTE") == "0") net += fnum("DRAT") - fnum("CRAT");
        }
        return net;
    }
    static void purchaseHeads(const std::string& head) {
        xb::dbSelectArea("product");
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (ftext("IIC") == "00004") {
                kx::RECLOCK();
                xb::fieldPut("SGSTPURCH", Value::str(head));
                xb::dbCommit();
                kx::UN_LOCK();
            }
    }
};

TEST_F(BillBatchPurchase, RecalculationAndRemovalWithStock) {
    ASSERT_DOUBLE_EQ(purchaseTotal(), 3658.00);
    const double ez100 = purchaseDayEz100();
    std::map<std::string, std::multiset<std::string>> was;
    const char* const tables[] = {"pbtemp", "pbills", "nara1", "cash1", "cash2", "stock1", "stock2", "master"};
    for (const char* t : tables) was[t] = BillBatch::batchRowsOf(t);
    for (const bool roundOff : {true, false}) {
        SCOPED_TRACE(roundOff ? "RoundOff" : "Grand total");
        const auto o = purchaseRun(kx::BillBatchOp::Recalc, roundOff);
        ASSERT_EQ(o.done, 1) << (o.refused.empty() ? "" : o.refused[0].second);
        for (const char* t : tables) EXPECT_EQ(BillBatch::batchRowsOf(t), was[t]) << t;
    }

    purchaseHeads("G0012");  // PURCHASE LOCAL 12%
    auto o = purchaseRun(kx::BillBatchOp::Heads, true);
    ASSERT_EQ(o.done, 1) << (o.refused.empty() ? "" : o.refused[0].second);
    EXPECT_DOUBLE_EQ(purchaseTotal(), 3658.00);
    EXPECT_NEAR(purchaseDayEz100() - ez100, 186.00, 0.001);
    o = purchaseRun(kx::BillBatchOp::Heads, false);
    ASSERT_EQ(o.done, 1);
    EXPECT_DOUBLE_EQ(purchaseTotal(), 3472.00);
    EXPECT_NEAR(purchaseDayEz100(), ez100, 0.001);

    const double stock = BillBatch::batchStockOf("00004");
    o = purchaseRun(kx::BillBatchOp::Remove, true, true);
    ASSERT_EQ(o.done, 1) << (o.refused.empty() ? "" : o.refused[0].second);
    EXPECT_EQ(purchaseHeader(), 0u);
    ASSERT_EQ(o.vouchers.size(), 1u);
    EXPECT_NEAR(BillBatch::batchStockOf("00004"), stock, 0.0001);
    kx::areas::OpenIfNeeded godown("GODOWN", "gvr");
    xb::dbSelectArea("GODOWN");
    kx::SETORDER("GVR");
    ASSERT_TRUE(xb::dbSeek(Value::str(o.vouchers[0]), 0));
    EXPECT_EQ(xb::rtrim(ftext("GNN")), "Misc.receipts");
    EXPECT_EQ(ftext("GOC"), "R");
}

// The batch menu of sales bills by key script: anything but Y at the warning ends, Esc at the
// start date or in the window ends with every table as it was, and Esc in the window or at the
// form empties the selection memory.
class BillBatchScreen : public BillBatchSaved {
protected:
    // The bytes of the firm's bill, posting and stock tables.
    std::map<std::string, std::string> batchScreenTables() const {
        std::map<std::string, std::string> out;
        for (const char* t : {"btemp", "bills", "nara1", "cash1", "cash2", "stock1", "master", "godown"}) {
            std::ifstream in(xb::hostPath(firm + "\\" + t + ".dbf", false), std::ios::binary);
            std::ostringstream s;
            s << in.rdbuf();
            out[t] = s.str();
        }
        return out;
    }
};

TEST_F(BillBatchScreen, LeavingBeforeTheWindowChangesNothing) {
    struct Case {
        const char* name;
        std::vector<kxtest::Answer> keys;
        bool memoryReset;
    };
    const std::vector<Case> cases = {
        {"N at the warning", {{"menu: C.Recalc Sale Bills.", "{Down}{Down}{Enter}"}, {"warning", "N"}}, false},
        {"Esc at the start date",
         {{"menu: B.Remove multiple bills.", "{Down}{Enter}"}, {"warning", "Y"}, {"start date", "{Esc}"}},
         true},
        {"Esc in the window",
         {{"menu: C.Recalc Sale Bills.", "{Down}{Down}{Enter}"},
          {"warning", "Y"},
          {"start date", "{Enter}"},
          {"bill difference", "{Enter}"},
          {"confirm", "{Enter}"},
          {"window", "{Esc}"}},
         true},
    };
    const auto before = batchScreenTables();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        xb::assignMemvar("UNP_B", Value::str("Y"));  // a choice of the selection memory
        kxtest::ScreenHarness h;
        h.run(c.keys, [] { kx::EXSALE(); });
        EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
        EXPECT_FALSE(h.exhausted()) << h.stoppedAt();
        EXPECT_EQ(batchScreenTables(), before);
        EXPECT_EQ(xb::findMemvar("UNP_B") ? xb::findMemvar("UNP_B")->s() : std::string("?"), c.memoryReset ? "" : "Y");
    }
}

// The printing form asks the file kind of files bill to bill on a row of its own, inside the box
// (columns 14 to 70), not over its border.
TEST_F(BillBatchScreen, TheFileKindIsAskedInsideTheForm) {
    kxtest::ScreenHarness h;
    EXPECT_FALSE(h.run({{"menu: A.Multiple bills printing.", "{Enter}"},
                        {"start date", "{Enter}"},
                        {"device: Files(BillToBill)", "{Down}{Down}{Down}{Enter}"}},
                       [] { kx::EXSALE(); }));
    const size_t at = h.row(13).find("File Format");
    EXPECT_EQ(at, 16u) << h.dump();
    for (int r = 10; r <= 17; ++r) EXPECT_EQ(xb::rtrim(h.row(r)).size(), 71u) << r << "\n" << h.dump();
}

}  // namespace

namespace {

// The edition "K" engine: a purchase saved again takes new records for its lines, where edition
// "A" takes the records its reversal freed.
TEST_F(BillBatchPurchase, EditionKTakesNoFreedRecordForPurchaseLines) {
    xb::dbSelectArea("pbills");
    const uint32_t records = xb::lastRec();
    size_t lines = 0;
    kx::SETORDER("BBN");
    for (xb::dbSeek(Value::str("z000001"), 0); !xb::eof() && ftext("BBN") == "z000001"; xb::dbSkip()) ++lines;
    ASSERT_GT(lines, 0u);
    ASSERT_EQ(purchaseRun(kx::BillBatchOp::Recalc, true).done, 1);
    xb::dbSelectArea("pbills");
    EXPECT_EQ(xb::lastRec(), records) << "edition A reuses the freed lines";
    kx::rs::MVL.set(Value::str("K"));
    const auto o = purchaseRun(kx::BillBatchOp::Recalc, true);
    kx::rs::MVL.set(Value::str("A"));
    ASSERT_EQ(o.done, 1) << (o.refused.empty() ? "" : o.refused[0].second);
    xb::dbSelectArea("pbills");
    EXPECT_EQ(xb::lastRec(), records + lines);
    EXPECT_DOUBLE_EQ(purchaseTotal(), 3658.00);
}

// Whether a sale is rounded to whole rupees: the edition "K" engine rounds whatever the variant when
// the round-off kind is "0", "3" or blank and the sale kind below "4"; edition "A" as before.
TEST(BillBatchEngine, RupeeRoundOffByEdition) {
    struct Case {
        const char *mvl, *mvlx, *ro, *saler;
        bool rounds;
    };
    const Case cases[] = {
        {"A", " ", " ", "0", true},  {"A", "S", " ", "0", false}, {"A", "M", "0", "0", false},
        {"K", " ", " ", "0", true},  {"K", "S", " ", "0", true},  {"K", "M", "3", "1", true},
        {"K", " ", "1", "0", false}, {"K", " ", " ", "4", false}, {"K", "S", "2", "0", false},
    };
    for (const Case& c : cases) {
        kx::rs::MVL.setPublic(Value::str(c.mvl));
        kx::rs::MVLX.setPublic(Value::str(c.mvlx));
        kx::rs::M_RO.setPublic(Value::str(c.ro));
        kx::rs::MSALER.setPublic(Value::str(c.saler));
        std::optional<kx::KEngineRun> engine;
        if (c.mvl[0] == 'K') engine.emplace();
        EXPECT_EQ(kx::saleRoundsOff(), c.rounds) << c.mvl << "/" << c.mvlx << "/" << c.ro << "/" << c.saler;
    }
    // Edition "K" outside its engine (the sale entry): only the variants that round.
    kx::rs::MVL.setPublic(Value::str("K"));
    kx::rs::M_RO.setPublic(Value::str(" "));
    kx::rs::MSALER.setPublic(Value::str("0"));
    kx::rs::MVLX.setPublic(Value::str("S"));
    EXPECT_FALSE(kx::saleRoundsOff());
    kx::rs::MVLX.setPublic(Value::str("D"));
    EXPECT_TRUE(kx::saleRoundsOff());
    kx::rs::MVL.setPublic(Value::str("A"));
    kx::rs::MVLX.setPublic(Value::str(" "));
}

// A firm that bills its own use to L0000 (I_SELF "2"): in edition "K" a line of negative amount
// posts kind "3" with its amount made positive and one of positive amount kind "4"; the account's
// day total (kind "0") takes the amounts as they are. Edition "A" posts both as kind "4".
TEST_F(BillBatch, EditionKPostsOwnUseLinesByTheirSign) {
    kx::rs::I_SELF.setPublic(Value::str("2"));
    addAccount("L0000", "OWN USE");
    for (const char* edition : {"A", "K"}) {
        SCOPED_TRACE(edition);
        kx::rs::MVL.set(Value::str(edition));
        const std::string date = day(edition[0] == 'A' ? 20 : 21);
        const std::string key = dorvu::saveSaleBill(
            "L0000", date, {{"00002", 1, 9800, "G0002"}, {"00004", -1, 450, "G0001"}, {"00004", 2, 100, "G0001"}});
        ASSERT_FALSE(key.empty());
        const auto kind3 = batchPosting("3", "G0001", date), kind4 = batchPosting("4", "G0001", date);
        const auto kind0 = batchPosting("0", "G0001", date);
        EXPECT_NEAR(kind0.first - kind0.second, 200 - 450, 0.001) << "the balance as the amounts are";
        if (edition[0] == 'K') {
            EXPECT_NEAR(kind3.first - kind3.second, 450, 0.001);
            EXPECT_NEAR(kind4.first - kind4.second, 200, 0.001);
            // Reversed and saved again by the same rule: the totals stay.
            ASSERT_EQ(batchRun(kx::BillBatchOp::Recalc, {key}).done, 1);
            EXPECT_EQ(batchPosting("3", "G0001", date), kind3);
            EXPECT_EQ(batchPosting("4", "G0001", date), kind4);
        } else {
            EXPECT_NEAR(kind3.first - kind3.second, 0, 0.001);
            EXPECT_NEAR(kind4.first - kind4.second, 200 - 450, 0.001);
        }
    }
    kx::rs::MVL.set(Value::str("A"));
}

}  // namespace

namespace {

// Selecting a bill's bottom rows (nara3) on an order it already has open reuses that index: after
// each write the bill engine makes (a bill saved, reloaded, its charges worked out again, a row
// appended, re-keyed, deleted and recalled, the rows removed, the table emptied) the selection on
// either order still walks every row once, in key order, each under its present key.
TEST_F(BillBatch, BottomRowOrderFollowsEveryWriteOfTheEngine) {
    const auto keyOf = [](bool seq) {
        return ftext("BBN") + (seq ? ftext("BDC").substr(0, 1) + xb::strNum(fnum("SEQ"), 3, 0) : ftext("BDC"));
    };
    const auto current = [&](bool seq, const std::string& step) {
        ASSERT_TRUE(kx::selectBottomRows(seq ? kx::kBottomRowOrder : "BBN+BDC"));
        std::multiset<std::pair<std::string, uint32_t>> walked, stored;
        std::vector<std::string> keys;
        for (; !xb::eof(); xb::dbSkip()) {
            walked.insert({keyOf(seq), xb::recNo()});
            keys.push_back(keyOf(seq));
        }
        xb::dbSetOrder(0);
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) stored.insert({keyOf(seq), xb::recNo()});
        EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end())) << step;
        EXPECT_EQ(walked, stored) << step;
        EXPECT_FALSE(stored.empty() && step != "emptied" && step != "removed") << step;
    };
    const std::string work = "s0000001";
    for (const bool seq : {true, false}) {
        SCOPED_TRACE(seq ? "by sequence" : "by code");
        const auto step = [&](const std::string& name, const std::function<void()>& write) {
            kx::selectBottomRows(seq ? kx::kBottomRowOrder : "BBN+BDC");
            write();
            current(seq, name);
        };
        std::string key;
        step("saved", [&] { key = dorvu::saveSaleBill("S0001", day(24), {{"00004", 2, 450, "G0002"}}); });
        ASSERT_FALSE(key.empty());
        step("reloaded", [&] {
            kx::declareBillVariables(false);
            ASSERT_NE(batchHeader(key), 0u);
            kx::MODBILL();
        });
        step("worked out again", [&] {
            kx::OTHR1B(xb::padr(kx::rs::SBBN.text(), 7), "3");
            kx::recalculateBill("s", xb::padr(kx::rs::SBBN.text(), 7));
            kx::ECALC1();
        });
        step("appended", [&] {
            ASSERT_TRUE(xb::dbAppend());
            xb::fieldPut("BBN", Value::str(work));
            xb::fieldPut("BDC", Value::str("3A"));
            xb::fieldPut("SEQ", Value::num(5));
            xb::dbCommit();
        });
        step("re-keyed", [&] {
            xb::dbGoBottom();
            xb::fieldPut("SEQ", Value::num(999));
            xb::fieldPut("BDC", Value::str("3Z"));
            xb::dbGoTop();
            xb::fieldPut("BBN", Value::str("s9999999"));
            xb::dbCommit();
        });
        step("deleted and recalled", [&] {
            xb::dbGoTop();
            xb::dbDelete();
            xb::dbSkip();
            xb::dbDelete();
            xb::dbRecall();
            xb::dbCommit();
        });
        step("removed", [] {
            kx::CHARG4();
            xb::clearTypeahead();  // the Enter it leaves for the bottom screen
        });
        step("emptied", [] { xb::dbZap(); });
    }
}

// A sale moved into a consignment series (type "2") by the edition "K" engine, then recalculated
// while the run state holds another series' kind: each time its consignment voucher is posted
// (again), the supplier credited and the goods account debited with the line's amount, each line
// reading "By Consignment bill No.:" + the series' name (its row's 20 characters, not the hide
// flag after them) + "-" + the number, in the voucher series the series row names.
TEST_F(BillBatch, EditionKConsignmentVoucherPostedWithItsNarration) {
    xb::dbSelectArea("sysfirm");
    kx::ADDREC();
    for (const auto& [f, v] : {std::pair{"VN", "8C"},
                               {"VV", "CONSIGNMENT         0"},
                               {"CH1", "2"},
                               {"CH5", " 0 "},
                               {"DOCTYPE", "0"},
                               {"DI", "A"}})
        xb::fieldPut(f, Value::str(v));
    xb::dbCommit();
    kx::UN_LOCK();
    const std::string key = dorvu::saveSaleBill("S0001", day(23), {{"00004", 2, 450, "G0002"}});
    ASSERT_FALSE(key.empty());
    xb::dbSelectArea("bills");
    kx::SETORDER("BBN+ENT");
    ASSERT_TRUE(xb::dbSeek(Value::str(key), 0));
    ASSERT_TRUE(xb::rLock());
    xb::fieldPut("SUPL", Value::str("C0001"));  // the goods came from C0001
    xb::dbCommit();
    kx::UN_LOCK();
    const double number = batchHeader(key) ? fnum("BNK") : 0;
    const std::string text = "By Consignment bill No.:CONSIGNMENT-" + std::to_string(static_cast<long>(number));
    for (const auto op : {kx::BillBatchOp::Series, kx::BillBatchOp::Recalc}) {
        SCOPED_TRACE(op == kx::BillBatchOp::Series ? "moved" : "recalculated");
        kx::rs::MSALER.setPublic(Value::str("0"));
        kx::rs::MVL.set(Value::str("K"));
        const auto o = batchRun(op, {key}, true, false, op == kx::BillBatchOp::Series ? "C" : "");
        kx::rs::MVL.set(Value::str("A"));
        ASSERT_EQ(o.done, 1) << (o.refused.empty() ? "" : o.refused[0].second);
        ASSERT_NE(batchHeader(key), 0u);
        const std::string tvr = xb::rtrim(ftext("LTVR"));
        ASSERT_EQ(tvr.substr(0, 1), "T") << "the consignment voucher is posted";
        std::map<std::string, double> amounts;
        std::set<std::string> texts, series;
        std::vector<std::string> lines;
        xb::dbSelectArea("trans");
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (!xb::deleted() && xb::rtrim(ftext("TVR")) == tvr) {
                amounts[ftext("TCE")] += fnum("TAT");
                series.insert(ftext("VTYPE"));
                lines.push_back(ftext("ENT"));
            }
        for (const std::string& ent : lines) texts.insert(xb::rtrim(kx::readNarration(tvr, ent)));
        EXPECT_EQ(amounts, (std::map<std::string, double>{{"C0001", 900}, {"G0002", -900}}));
        EXPECT_EQ(texts, std::set<std::string>{text});
        EXPECT_EQ(series, std::set<std::string>{"A"});
    }
}

// A sale of a variant that keeps paise (MVLX "S"), recalculated with "Grand total": edition "A"
// keeps the paise, the edition "K" engine rounds the total to whole rupees into EZ100.
TEST_F(BillBatch, EditionKEngineRoundsToRupees) {
    kx::rs::MVLX.setPublic(Value::str("S"));
    const std::string key = dorvu::saveSaleBill("S0001", day(22), {{"00004", 3, 449.75, "G0002"}});
    ASSERT_FALSE(key.empty());
    const double exact = batchTotal(key);
    ASSERT_NE(exact, std::round(exact)) << "a total with paise";
    ASSERT_EQ(batchRun(kx::BillBatchOp::Recalc, {key}, false).done, 1);
    EXPECT_DOUBLE_EQ(batchTotal(key), exact) << "edition A";
    kx::rs::MVL.set(Value::str("K"));
    const auto o = batchRun(kx::BillBatchOp::Recalc, {key}, false);
    kx::rs::MVL.set(Value::str("A"));
    kx::rs::MVLX.setPublic(Value::str(" "));
    ASSERT_EQ(o.done, 1) << (o.refused.empty() ? "" : o.refused[0].second);
    EXPECT_DOUBLE_EQ(batchTotal(key), std::round(exact));
    const auto ez = batchPosting("0", "EZ100", day(22));
    EXPECT_NEAR(std::fabs(ez.first - ez.second), std::fabs(std::round(exact) - exact), 0.001);
}

}  // namespace
