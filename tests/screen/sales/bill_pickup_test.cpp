// Documents picked into a sales bill: the party's order from the bill text (F9), pending challans
// consumed into the bill (from the header and with "#"), purchase lines copied with "@" and marked,
// the raw-material formula and schedule of an order line with its rate variation, the order's
// terms, a party found by item among the quotations, and the supplier's invoice number corrected.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "core/workareas.h"
#include "purchase_fixture.h"
#include "sales/billutils.h"
#include "sales/linefields.h"
#include "sales/lines.h"
#include "sales/pickup.h"
#include "sales_fixture.h"

namespace {

using xb::Value;

class BillPickup : public kxtest::SalesScreen {
protected:
    // An order line of S0001: entry oen, line rec, item, ordered and executed, rate, discount 5%.
    void pickupOrder(const std::string& oen, const std::string& lineNo, const std::string& item, double ordered,
                     double executed, double rate, double vno = 7) {
        xb::dbSelectArea("order");
        xb::dbAppend();
        for (const auto& [f, v] : std::vector<std::pair<const char*, Value>>{{"OEN", Value::str(oen)},
                                                                             {"OREC1", Value::str(lineNo)},
                                                                             {"OBC", Value::str("S0001")},
                                                                             {"OPC", Value::str(item)},
                                                                             {"OOD", Value::str(day)},
                                                                             {"VTYPE", Value::str("A")},
                                                                             {"VNO", Value::num(vno)},
                                                                             {"OQY", Value::num(ordered, 3)},
                                                                             {"OEX", Value::num(executed, 3)},
                                                                             {"OPE", Value::num(rate, 2)},
                                                                             {"DSE", Value::num(5, 2)},
                                                                             {"DSE1", Value::str("0")},
                                                                             {"OGS", Value::str("G0002")},
                                                                             {"FLG", Value::str("1")}})
            xb::fieldPut(f, v);
        xb::dbCommit();
    }
    static std::pair<double, std::string> pickupOrderState(const std::string& ref) {
        xb::dbSelectArea("order");
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (!xb::deleted() && kx::ftext("OEN") + kx::ftext("OREC1") == ref)
                return {kx::fnum("OEX"), kx::ftextTrim("FLG")};
        return {-1, ""};
    }
    // The work lines of the bill in hand: item, quantity, rate, amount, order reference.
    struct WorkLine {
        std::string item;
        double qty, rate, amount, tax;
        std::string order;
    };
    static std::vector<WorkLine> pickupWorkLines() {
        std::vector<WorkLine> out;
        xb::dbSelectArea("tbill");
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (!xb::deleted())
                out.push_back({kx::ftextTrim("BIC"), kx::fnum("BQY"), kx::fnum("BPE"), kx::fnum("BAT"),
                               kx::fnum("BAX") + kx::fnum("BAX1"), kx::ftextTrim("OREC1")});
        return out;
    }
    // A new bill of S0001 in hand with no lines (key 0000999).
    void pickupBillInHand() {
        startBill("S0001", "0");
        kx::rs::SBBN.set(Value::str("0000999"));
        xb::dbSelectArea("tbill");
        xb::dbZap();
    }
    // The saved lines of bill key: item and quantity.
    static std::vector<std::pair<std::string, double>> pickupSaved(const std::string& key) {
        std::vector<std::pair<std::string, double>> out;
        xb::dbSelectArea("bills");
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (!xb::deleted() && kx::ftext("BBN") == key) out.emplace_back(kx::ftextTrim("BIC"), kx::fnum("BQY"));
        return out;
    }
    // The lines of the pending bills (challans) of the day but the bill key, in key order.
    std::vector<std::pair<std::string, double>> pickupPendingLines(const std::string& except) {
        std::vector<std::string> keys;
        xb::dbSelectArea("btemp");
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (!xb::deleted() && kx::ftextTrim("BCE1") == "1" && kx::ftext("BBN") != except &&
                kx::ftext("BBN") != "0000000")
                keys.push_back(kx::ftext("BBN"));
        std::sort(keys.begin(), keys.end());
        std::vector<std::pair<std::string, double>> out;
        for (const std::string& k : keys)
            for (const auto& l : pickupSaved(k)) out.push_back(l);
        return out;
    }
    // A purchase of C0001: header key and one line of item, quantity and rate; the line's record.
    static uint32_t pickupPurchase(const std::string& key, const std::string& date, const std::string& item, double qty,
                                   double rate) {
        xb::dbSelectArea("pbtemp");
        xb::dbAppend();
        for (const auto& [f, v] : std::vector<std::pair<const char*, Value>>{{"BBN", Value::str(key)},
                                                                             {"BDE", Value::str(date)},
                                                                             {"BSC", Value::str("C0001")},
                                                                             {"BTI", Value::str("A")},
                                                                             {"BNK", Value::num(41)},
                                                                             {"BTOT", Value::num(qty * rate, 2)}})
            xb::fieldPut(f, v);
        xb::dbCommit();
        xb::dbSelectArea("pbills");
        xb::dbAppend();
        for (const auto& [f, v] : std::vector<std::pair<const char*, Value>>{{"BBN", Value::str(key)},
                                                                             {"ENT", Value::str("001")},
                                                                             {"BDE", Value::str(date)},
                                                                             {"BSC", Value::str("C0001")},
                                                                             {"BIC", Value::str(item)},
                                                                             {"BQY", Value::num(qty, 3)},
                                                                             {"BPE", Value::num(rate, 2)},
                                                                             {"BAT", Value::num(qty * rate, 2)},
                                                                             {"BGC", Value::str("G0001")}})
            xb::fieldPut(f, v);
        xb::dbCommit();
        return xb::recNo();
    }
};

// F9 on the bill text picks the party's order: a line of 00003 ordered 10 with 4 executed at
// 1200.00 less 5% gives a line of 6 at 6840.00 that carries the order and no line tax; the order's
// terms give the bill text and the payment condition; under MVLX1 "@" the rate moves by the raw
// materials' variation (all of it up from 100 to 105 at 2 a rupee: +10). Saving executes the
// order in full; picked again: "Order already executed", lines as they were.
TEST_F(BillPickup, AnOrderPickedFromTheBillTextBecomesTheLines) {
    struct Case {
        const char* name;
        const char* variant;
        const char* pick;                  // the order's line in the list
        std::vector<kxtest::Answer> keys;  // after F9 and the pick
        double rate, amount;
    };
    const Case cases[] = {
        {"the order as it stands", "", "G", {}, 1200, 6840},
        {"the rate varied by the raw materials", "@", "{Down}G", {{"formula: F3 takes it", "{F3}"}}, 1210, 6897},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string entry = *c.variant ? "a0000011" : "a0000001", ref = entry + "001";
        pickupOrder(entry, "001", "00003", 10, 4, 1200);
        kx::writeLongText(entry + "01", "PO-77 dated 01/04");
        kx::writeLongText(entry + "03", "30 days");
        if (*c.variant) {
            kx::areas::OpenIfNeeded raw("RAWFILE", "oen5");
            ASSERT_TRUE(kx::areas::select("RAWFILE"));
            xb::dbAppend();
            for (const auto& [f, v] : std::vector<std::pair<const char*, Value>>{{"OEN", Value::str(ref)},
                                                                                 {"ACT", Value::str("A")},
                                                                                 {"IIC", Value::str("00004")},
                                                                                 {"RAWC", Value::num(100, 2)},
                                                                                 {"PPR", Value::num(100, 4)},
                                                                                 {"NVAR", Value::num(2, 4)},
                                                                                 {"CPR", Value::num(105, 4)}})
                xb::fieldPut(f, v);
            xb::dbCommit();
        }
        kx::rs::MVLX1.set(Value::str(c.variant));
        pickupBillInHand();
        workLine("0000999", "001", "00004", 1, 450);  // a line the order replaces
        std::vector<kxtest::Answer> s = {{"bill text: F9", "{F9}"}, {"order lines: the one", c.pick}};
        s.insert(s.end(), c.keys.begin(), c.keys.end());
        s.push_back({"bill text as the order gave it", "{Enter}"});
        std::string text;
        bool back = false;
        EXPECT_TRUE(h.run(s, [&] { kx::askBillText(10, "Text", "Enter bill text", text, 60, back); }))
            << h.stoppedAt() << h.dump();
        EXPECT_EQ(xb::rtrim(text), "PO-77 dated 01/04");
        EXPECT_EQ(xb::alltrim(xb::Var{"MD10"}.text()), "30 days");
        const std::vector<WorkLine> lines = pickupWorkLines();
        ASSERT_EQ(lines.size(), 1u) << h.dump();
        EXPECT_EQ(lines[0].item, "00003");
        EXPECT_NEAR(lines[0].qty, 6, 1e-6);
        EXPECT_NEAR(lines[0].rate, c.rate, 1e-6);
        EXPECT_NEAR(lines[0].amount, c.amount, 0.001);
        EXPECT_NEAR(lines[0].tax, 0, 0.001);
        EXPECT_EQ(lines[0].order, ref);

        ASSERT_TRUE(kx::ETBILL());
        EXPECT_EQ(pickupOrderState(ref), std::make_pair(10.0, std::string("0")));

        rec.shots.clear();
        pickupBillInHand();
        workLine("0000999", "001", "00004", 1, 450);
        EXPECT_TRUE(h.run({{"order lines: the one", "G"}, {"told", "{Enter}"}}, [] { kx::ORDER(); })) << h.dump();
        EXPECT_TRUE(shown("Order already executed")) << h.dump();
        ASSERT_EQ(pickupWorkLines().size(), 1u);
        EXPECT_EQ(pickupWorkLines()[0].item, "00004");
    }
    kx::rs::MVLX1.set(Value::str(""));
}

// The same through the bill's header: F9 on the bill text of a new bill of S0001 takes the order;
// the bill saved with F4 holds the line of 6 at 6840.00 and the bill text, and the order is executed.
TEST_F(BillPickup, F9OnTheHeadersBillTextTakesTheOrder) {
    seriesOption(43, '0');  // the series asks the bill text
    pickupOrder("a0000005", "001", "00003", 10, 4, 1200);
    kx::writeLongText("a000000501", "PO-5");
    std::vector<kxtest::Answer> s = toTheGrid("S0001");
    s.insert(s.end(), {{"bill text: F9", "{F9}"},
                       {"order lines: the one", "G"},
                       {"bill text as the order gave it", "{Enter}"},
                       {"grid: F4 finishes", "{F4}"},
                       {"list", "{Esc}"},
                       {"billing date", "{Esc}"}});
    run(s);
    const std::string key = newestKey();
    EXPECT_EQ(pickupSaved(key), (std::vector<std::pair<std::string, double>>{{"00003", 6}})) << h.dump();
    xb::dbSelectArea("bills");
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (!xb::deleted() && kx::ftext("BBN") == key) {
            EXPECT_NEAR(kx::fnum("BAT"), 6840, 0.001);
        }
    ASSERT_TRUE(onBill(key));
    EXPECT_EQ(kx::ftextTrim("D10Q"), "PO-5");
    EXPECT_EQ(pickupOrderState("a0000005001"), std::make_pair(10.0, std::string("0")));
}

// Under MVLX1 "@" a line's order (ORDER2, from the line's item) takes the order rate plus the
// variation of its raw materials (all of one up from 100 to 105 at 2 a rupee: 1200 + 10).
TEST_F(BillPickup, ALinesOrderUnderAtTakesTheRawMaterialsVariation) {
    pickupOrder("a0000006", "001", "00003", 10, 4, 1200);
    {
        kx::areas::OpenIfNeeded raw("RAWFILE", "oen5");
        ASSERT_TRUE(kx::areas::select("RAWFILE"));
        xb::dbAppend();
        for (const auto& [f, v] : std::vector<std::pair<const char*, Value>>{{"OEN", Value::str("a0000006001")},
                                                                             {"ACT", Value::str("A")},
                                                                             {"IIC", Value::str("00004")},
                                                                             {"RAWC", Value::num(100, 2)},
                                                                             {"PPR", Value::num(100, 4)},
                                                                             {"NVAR", Value::num(2, 4)},
                                                                             {"CPR", Value::num(105, 4)}})
            xb::fieldPut(f, v);
        xb::dbCommit();
    }
    pickupBillInHand();
    kx::rs::MVLX1.set(Value::str("@"));
    std::string ref;
    EXPECT_TRUE(h.run({{"order list: the one", "{Enter}"}, {"formula: F3 takes it", "{F3}"}},
                      [&] { kx::ORDER2("00003", ref); }))
        << h.stoppedAt() << h.dump();
    kx::rs::MVLX1.set(Value::str(""));
    EXPECT_EQ(ref, "a0000006001");
    EXPECT_NEAR(kx::line::MBPE.number(), 1210, 1e-6);
}

// Removing a bill gives its order back what the line executed.
TEST_F(BillPickup, RemovingTheBillGivesTheOrderBack) {
    pickupOrder("a0000002", "001", "00003", 10, 0, 100);
    pickupBillInHand();
    EXPECT_TRUE(h.run({{"order lines: the one", "G"}}, [] { kx::ORDER(); })) << h.dump();
    ASSERT_TRUE(kx::ETBILL());
    const std::string key = kx::rs::SBBN.text();
    EXPECT_EQ(pickupOrderState("a0000002001"), std::make_pair(10.0, std::string("0")));
    kx::rs::FBBN.set(Value::array({Value::str(key)}));
    kx::rs::ITEMR.set(Value::array());
    kx::ERBILL(true);
    EXPECT_EQ(pickupOrderState("a0000002001"), std::make_pair(0.0, std::string("1")));
}

// Pending challans of the party become the bill's lines and are consumed by its save: two picked
// whole from the header of a new pending bill (both removed), or from the grid with "#" (a credit
// bill); picked item-wise, the challan keeps the line not taken. The bill holds the lines taken.
TEST_F(BillPickup, PendingChallansPickedAreConsumedIntoTheBill) {
    struct Case {
        const char* name;
        bool fromHeader;
        std::vector<kxtest::Answer> pick;
        std::vector<std::pair<std::string, double>> billed, left;
    };
    const Case cases[] = {
        {"two whole challans from the header",
         true,
         {{"challans: both", "{Enter}{Enter}G"}, {"all their items", "N"}},
         {{"00003", 2}, {"00004", 1}, {"00003", 5}},
         {}},
        {"two whole challans with # in the grid",
         false,
         {{"challans: all", "A"}, {"all their items", "N"}},
         {{"00003", 2}, {"00004", 1}, {"00003", 5}},
         {}},
        {"one line of the first challan, item-wise",
         false,
         {{"challans: the first", "G"}, {"item-wise", "Y"}, {"items: the second", "{Down}G"}},
         {{"00004", 1}},
         {{"00003", 2}, {"00003", 5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kxtest::noPendingDocuments("btemp");
        saveBill("S0001", "2", {{"00003", 2, 100}, {"00004", 1, 450}});
        saveBill("S0001", "2", {{"00003", 5, 100}});
        std::vector<kxtest::Answer> s = {{"billing date", "{Enter}"},
                                         {"list: a new bill", "{Home}{Enter}"},
                                         {"date, document", "{Enter}{Enter}"},
                                         {"party", "S0001"}};
        if (c.fromHeader) {
            s.push_back({"payment: pending", "{Down}{Down}{Enter}"});
            s.insert(s.end(), c.pick.begin(), c.pick.end());
            s.push_back({"series, number", "{Enter}{Enter}"});
        } else {
            s.push_back({"payment, series, number", "{Enter}{Enter}{Enter}"});
            s.push_back({"grid: challans", "#"});
            s.insert(s.end(), c.pick.begin(), c.pick.end());
        }
        s.insert(s.end(), {{"grid: F4 finishes", "{F4}"}, {"list", "{Esc}"}, {"billing date", "{Esc}"}});
        run(s);
        const std::string key = newestKey();
        EXPECT_EQ(pickupSaved(key), c.billed) << h.dump();
        EXPECT_EQ(pickupPendingLines(key), c.left);
    }
}

// A new bill holding picked challans that its save refuses (its goods account unknown) leaves the
// challans as they were: nothing is consumed before the bill can be saved.
TEST_F(BillPickup, ARefusedBillConsumesNoChallan) {
    kxtest::noPendingDocuments("btemp");
    const std::string challan = saveBill("S0001", "2", {{"00003", 2, 100}});
    pickupBillInHand();
    EXPECT_TRUE(h.run({{"challans: the one", "G"}, {"all its items", "N"}}, [] { kx::FCHALLAN(true); })) << h.dump();
    ASSERT_EQ(pickupWorkLines().size(), 1u);
    xb::dbSelectArea("tbill");
    xb::dbGoTop();
    kx::RECLOCK();
    xb::fieldPut("BGC", Value::str("G9999"));
    xb::dbCommit();
    kx::UN_LOCK();
    std::string why;
    EXPECT_FALSE(kx::saveBillInHand(false, why));
    EXPECT_EQ(why, "Such account not exists");
    EXPECT_EQ(pickupSaved(challan), (std::vector<std::pair<std::string, double>>{{"00003", 2}}));
}

// "@" copies lines of a purchase into the sale at the purchase's rate; saving marks the purchase and
// its line LCOPY "#". Esc in the list copies nothing.
TEST_F(BillPickup, APurchaseCopiedWithAtIsMarked) {
    const uint32_t line = pickupPurchase("z000901", day, "00004", 3, 310);
    std::vector<kxtest::Answer> s = toTheGrid("S0001");
    s.insert(s.end(), {{"grid: other bills", "@"},
                       {"purchases: left", "{Esc}"},
                       {"grid: other bills", "@"},
                       {"purchases: the one", "G"},
                       {"all its items", "N"},
                       {"goods: each item's own", "{Enter}"},
                       {"rate: the purchase rate", "{Enter}"},
                       {"discount", "{Enter}"},
                       {"summarise", "{Enter}"},
                       {"confirm", "{Enter}"},
                       {"grid: F4 finishes", "{F4}"},
                       {"list", "{Esc}"},
                       {"billing date", "{Esc}"}});
    run(s);
    const std::string key = newestKey();
    EXPECT_EQ(pickupSaved(key), (std::vector<std::pair<std::string, double>>{{"00004", 3}})) << h.dump();
    xb::dbSelectArea("bills");
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (!xb::deleted() && kx::ftext("BBN") == key) {
            EXPECT_NEAR(kx::fnum("BPE"), 310, 1e-6);
        }
    xb::dbSelectArea("pbtemp");
    kx::SETORDER("BBN");
    ASSERT_TRUE(xb::dbSeek(Value::str("z000901"), 0));
    EXPECT_EQ(kx::ftextTrim("LCOPY"), "#");
    xb::dbSelectArea("pbills");
    xb::dbGoTo(line);
    EXPECT_EQ(kx::ftextTrim("LCOPY"), "#");
}

// The raw-material formula finishes only at compositions of exactly 100 and the schedule only at
// parts of exactly the ordered quantity; a row's variation follows the current price.
TEST_F(BillPickup, TheFormulaAndScheduleTotalsAndTheRowsVariation) {
    const auto rowsOf = [](std::vector<double> parts, double kx::RawRow::*field) {
        std::vector<kx::RawRow> rows(parts.size());
        for (size_t i = 0; i < parts.size(); ++i) rows[i].*field = parts[i];
        return rows;
    };
    const auto formula = [&](std::vector<double> parts) { return rowsOf(parts, &kx::RawRow::composition); };
    const auto schedule = [&](std::vector<double> parts) { return rowsOf(parts, &kx::RawRow::part); };
    EXPECT_EQ(kx::compositionRefusal(formula({60, 40})), "");
    EXPECT_EQ(kx::compositionRefusal(formula({60, 30})), "Invalid total composion 90.00");
    EXPECT_EQ(kx::compositionRefusal(formula({})), "Invalid total composion 0.00");
    EXPECT_EQ(kx::scheduleRefusal(schedule({4, 6}), 10), "");
    EXPECT_EQ(kx::scheduleRefusal(schedule({4, 5}), 10), "Invalid qty scheduling of order, 9.000 of 10.000");
    kx::RawRow r;
    r.composition = 50;
    r.price = 100;
    r.perRupee = 2;
    EXPECT_EQ(kx::rawRowVariation(r), 0);  // no current price
    r.current = 110;
    EXPECT_NEAR(kx::rawRowVariation(r), 10, 1e-9);
    r.current = 95.5;
    EXPECT_NEAR(kx::rawRowVariation(r), -4.5, 1e-9);
}

// RAWPRG on the order entry's rows: two rows of 60 and 30 are refused at F3 until a third of 10 is
// added; the rows are written under the line's key. Esc writes nothing.
TEST_F(BillPickup, RawMaterialRowsAreWrittenWhenTheyTotal100) {
    const auto row = [](const char* item, const char* comp) {
        return std::vector<kxtest::Answer>{
            {"list: new row", "{End}{Enter}"}, {"raw material", item},
            {"print name", "{Enter}"},         {"composition", std::string(comp) + "{Enter}"},
            {"price", "100{Enter}"},           {"price date", "{Enter}"},
            {"variation", "1{Enter}"},         {"current price, date", "{Enter}{Enter}"}};
    };
    for (bool esc : {true, false}) {
        SCOPED_TRACE(esc ? "left with Esc" : "finished");
        const std::string ref = esc ? "a0000009001" : "a0000019001";
        rec.shots.clear();
        std::vector<kxtest::Answer> s = row("00003", "60");
        for (const auto& a : row("00004", "30")) s.push_back(a);
        s.insert(s.end(), {{"F3 refused", "{F3}"}, {"told", "{Enter}"}});
        for (const auto& a : row("00002", "10")) s.push_back(a);
        s.push_back({esc ? "Esc" : "F3", esc ? "{Esc}" : "{F3}"});
        double variation = -1;
        bool ok = true;
        EXPECT_TRUE(h.run(s, [&] { ok = kx::RAWPRG(ref, "rawfile", "A", 0, variation); })) << h.stoppedAt() << h.dump();
        EXPECT_TRUE(shown("Invalid total composion 90.00")) << h.dump();
        EXPECT_EQ(ok, !esc);
        EXPECT_EQ(kx::rawRows("rawfile", ref, "A").size(), esc ? 0u : 3u);
    }
}

// The order's terms: edited lines are kept under the entry + "01".."12"; shown, a key leaves them.
TEST_F(BillPickup, TheOrdersTermsAreKeptAsLongTexts) {
    std::vector<kxtest::Answer> s = {
        {"reference", "REF-9{Enter}"}, {"delivery", "{Enter}"}, {"payment", "15 days{Enter}"}};
    for (int i = 4; i <= 12; ++i) s.push_back({"line " + std::to_string(i), "{Enter}"});
    EXPECT_TRUE(h.run(s, [] { kx::TERMD("a0000003001", true); })) << h.stoppedAt() << h.dump();
    EXPECT_EQ(kx::readLongText("a000000301"), "REF-9");
    EXPECT_EQ(kx::readLongText("a000000303"), "15 days");
    rec.shots.clear();
    EXPECT_TRUE(h.run({{"shown", "{Enter}"}}, [] { kx::TERMD("a0000003", false); })) << h.dump();
    EXPECT_TRUE(shown("15 days")) << h.dump();
}

// The supplier's invoice number of a purchase: a number the supplier used on another purchase is
// refused and nothing is written; a free one is written with its series and date.
TEST_F(BillPickup, AnInvoiceNumberTheSupplierUsedIsRefused) {
    pickupPurchase("z000901", day, "00004", 1, 310);
    xb::dbSelectArea("pbtemp");
    kx::RECLOCK();
    xb::fieldPut("BNK", Value::num(500));
    xb::dbCommit();
    kx::UN_LOCK();
    pickupPurchase("z000902", day, "00004", 1, 310);
    xb::dbSelectArea("pbtemp");
    kx::SETORDER("BBN");
    ASSERT_TRUE(xb::dbSeek(Value::str("z000902"), 0));
    EXPECT_TRUE(h.run({{"series", "{Enter}"},
                       {"number taken", "500{Enter}"},
                       {"refused", "{Enter}"},
                       {"number free", "501{Enter}"},
                       {"date", "{Enter}"}},
                      [] { kx::INVNO(); }))
        << h.stoppedAt() << h.dump();
    EXPECT_TRUE(shown("Purchase bill no./Slip no. already entered on")) << h.dump();
    xb::dbSelectArea("pbtemp");
    kx::SETORDER("BBN");
    ASSERT_TRUE(xb::dbSeek(Value::str("z000902"), 0));
    EXPECT_EQ(kx::fnum("BNK"), 501);
}

// ORDER4: the party of a quotation found by its item.
TEST_F(BillPickup, APartyFoundByItemAmongTheQuotations) {
    {
        kx::areas::OpenIfNeeded o("ORDER2", "ood2");
        ASSERT_TRUE(kx::areas::select("ORDER2"));
        xb::dbAppend();
        xb::fieldPut("OEN", Value::str("d0000001"));
        xb::fieldPut("OBC", Value::str("S0001"));
        xb::fieldPut("OPC", Value::str("00004"));
        xb::fieldPut("OOD", Value::str(day));
        xb::dbCommit();
    }
    std::string party;
    EXPECT_TRUE(h.run({{"item", "00004"}, {"quotation", "{Enter}"}}, [&] { kx::ORDER4(party); }))
        << h.stoppedAt() << h.dump();
    EXPECT_EQ(party, "S0001");
}

}  // namespace
