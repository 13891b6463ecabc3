// Reopening saved purchases on the demo firm: a purchase loaded back, reversed for an edit and
// saved unchanged leaves every table as it was, for a table of purchases (plain, challan, bottom
// charges, a tax-form row, a lot item, the line fields only purchases have); what the reload puts
// in the variables and work tables.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "billing/purreload.h"
#include "billing/saving.h"
#include "billing/tablesets.h"
#include "core/fields.h"
#include "core/locking.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "masters/chargeheads.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "support/demo_firm.h"
#include "support/tables.h"

namespace {

using kx::fnum;
using kx::ftext;
using xb::Value;

using Fields = std::vector<std::pair<const char*, Value>>;

void put(const char* alias, const Fields& fields) {
    xb::dbSelectArea(std::string_view(alias));
    xb::dbAppend();
    for (const auto& [f, v] : fields) xb::fieldPut(xb::fieldPos(f), v);
    xb::dbCommit();
}

// One purchase of the round-trip table.
struct Case {
    const char* name;
    const char* challan;  // BCE1
    bool charges;         // a freight row counted in the total
    bool form;            // a tax-form ("6") row
    bool lot;             // the second line of a lot item
    bool extra;           // the line fields purchases alone keep
    bool maker;           // the second line's manufacturer's details
};

const Case kCases[] = {
    {"plain", " ", false, false, false, false, false},
    {"challan", "1", false, false, false, false, false},
    {"bottom charges", " ", true, false, false, false, false},
    {"tax-form row", " ", true, true, false, false, false},
    {"lot item", " ", false, false, true, false, false},
    {"purchase-only line fields", " ", false, false, false, true, false},
    {"manufacturer's details", " ", false, false, false, false, true},
};

// The manufacturer's details of a work line: the fields of the details table.
Fields makerDetails(const char* maker, double qty) {
    return {{"IDMARK", Value::str("MK-7")},  {"EXSUBHD", Value::str("8539.50")},  {"MFRNAME", Value::str(maker)},
            {"MFRINV", Value::str("EX/55")}, {"MFRDATE", Value::str("20261130")}, {"MFRTIME", Value::str("10:30")},
            {"MFRQTY", Value::num(qty, 3)},  {"MFRASSV", Value::num(2900, 2)},    {"MFRDUTY", Value::num(290, 2)},
            {"MFRCESS", Value::num(5.8, 2)}, {"MFRHCESS", Value::num(2.9, 2)},    {"MFRADDL", Value::num(116, 2)},
            {"MFRRATE", Value::str("N")}};
}

// The live rows of the details table of purchase key: line, manufacturer and quantity.
std::set<std::string> makerRows(const std::string& key) {
    std::set<std::string> out;
    xb::dbSelectArea(kx::kMakerTable);
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (!xb::deleted() && ftext("BBN") == key)
            out.insert(ftext("ENT") + ":" + xb::alltrim(ftext("MFRNAME")) + ":" + std::to_string(int(fnum("MFRQTY"))));
    return out;
}

class PurchaseReload : public kxtest::DemoFirm {
protected:
    std::string day;

    void SetUp() override {
        DemoFirm::SetUp();
        if (HasFatalFailure()) return;
        kx::rs::F_GSTSYS.set(Value::str("1"));
        std::string why;
        ASSERT_TRUE(kx::openPurchaseTables(&why)) << why;
        if (xb::areaOf("packing") == 0) open("packing");
        kx::rs::MVL.set(Value::str("A"));
        kx::rs::M_RO.set(Value::str(" "));
        day = xb::dateToDtos(xb::today());
    }
    void newPurchase(const Case& c) {
        kx::declareBillVariables(true);
        kx::rs::SBBN.set(Value::str("z000000"));
        kx::rs::FONCE.set(Value::num(0));
        xb::assignMemvar("XCW", Value::str("N"));
        xb::assignMemvar("MBDE", Value::str(day));
        xb::assignMemvar("MVTYPE", Value::str("A"));
        xb::assignMemvar("MVNO", Value::num(0));
        xb::assignMemvar("MBSC", Value::str("C0001"));
        xb::assignMemvar("MBCE", Value::str("0"));
        xb::assignMemvar("MBCE1", Value::str(c.challan));
        xb::assignMemvar("MBNK1", Value::str("20261201"));
        xb::assignMemvar("MBNK", Value::num(4711));
        for (const char* t : {"tbill", "nara3", "tpacking"}) {
            xb::dbSelectArea(std::string_view(t));
            xb::dbZap();
        }
        Fields first = {{"BBN", Value::str("z000000")}, {"ENT", Value::str("001")},   {"BIC", Value::str("00002")},
                        {"BQY", Value::num(5, 3)},      {"BPE", Value::num(8200, 2)}, {"BAT", Value::num(41000, 2)},
                        {"BGC", Value::str("G0004")}};
        if (c.extra)
            for (auto f : Fields{{"VAT", Value::num(12.5, 2)},
                                 {"VATB", Value::num(100, 2)},
                                 {"IMPORT", Value::num(3000, 2)},
                                 {"NCHARG1", Value::num(40, 2)},
                                 {"NCHARG2", Value::num(60, 2)},
                                 {"EPRATE1", Value::num(1.25, 5)}})
                first.push_back(f);
        put("tbill", first);
        Fields second = {{"BBN", Value::str("z000000")}, {"ENT", Value::str("002")},  {"BIC", Value::str("00004")},
                         {"BQY", Value::num(10, 3)},     {"BPE", Value::num(310, 2)}, {"BAT", Value::num(3100, 2)},
                         {"BGC", Value::str("G0004")}};
        if (c.maker)
            for (auto f : makerDetails("ACME WORKS", 10)) second.push_back(f);
        put("tbill", second);
        if (c.lot) {
            xb::dbSelectArea("product");
            kx::SETORDER("IIC");
            ASSERT_TRUE(xb::dbSeek(Value::str("00004"), 0));
            kx::RECLOCK();
            xb::fieldPut("LOTDTL", Value::str("1"));
            xb::dbCommit();
            kx::UN_LOCK();
            put("tpacking", {{"RECT", Value::num(2)},
                             {"ACT", Value::str("R")},
                             {"IIC", Value::str("00004")},
                             {"LOTNO", Value::str("00000077")},
                             {"IQY", Value::num(10)},
                             {"IBAL", Value::num(10)}});
        }
        if (c.charges)
            put("nara3", {{"BBN", Value::str("xz000000")},
                          {"BDC", Value::str("2F")},
                          {"BOA", Value::str("          2")},
                          {"BNET", Value::num(200, 2)}});
        if (c.form)
            put("nara3", {{"BBN", Value::str("xz000000")},
                          {"BDC", Value::str("6Z")},
                          {"BOA", Value::str("44300")},
                          {"BGC", Value::str("B0007")}});
    }
};

constexpr const char* kTables[] = {"pbtemp", "pbills", "pbmfr",  "nara1",  "forms", "packing",
                                   "cash1",  "cash2",  "stock1", "stock2", "master"};

TEST_F(PurchaseReload, SavedUnchangedLeavesEveryTable) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        newPurchase(c);
        ASSERT_TRUE(kx::PNTBILL());
        const std::string key = kx::rs::SBBN.text();
        std::map<std::string, std::multiset<std::string>> was;
        for (const char* t : kTables) was[t] = kxtest::liveRows(t);
        size_t lots = 0;
        for (const std::string& r : was["packing"]) lots += r.find("ROEN=p" + key + "002;") != std::string::npos;
        EXPECT_EQ(lots, c.lot ? 1u : 0u);

        // Another bill in hand before the reload: nothing of it may stay.
        newPurchase(kCases[0]);
        xb::dbSelectArea("pbtemp");
        kx::SETORDER("BBN");
        ASSERT_TRUE(xb::dbSeek(Value::str(key), 0));
        const uint32_t head = xb::recNo();
        kx::PURADD();
        EXPECT_EQ(kx::rs::SBBN.text(), key);
        EXPECT_EQ(kx::rs::FONCE.number(), head);
        EXPECT_EQ(xb::rtrim(kx::rs::XCW.text()), "O");
        EXPECT_EQ(kx::rs::MBCE1.text(), c.challan);
        xb::dbSelectArea("tbill");
        EXPECT_EQ(xb::lastRec(), 2u);
        xb::dbGoTo(1);
        EXPECT_EQ(ftext("BBN"), key);
        EXPECT_DOUBLE_EQ(fnum("VAT"), c.extra ? 12.5 : 0);
        EXPECT_DOUBLE_EQ(fnum("EPRATE1"), c.extra ? 1.25 : 0);
        xb::dbGoTo(2);
        EXPECT_EQ(xb::alltrim(ftext("MFRNAME")), c.maker ? "ACME WORKS" : "") << "the details come back with the line";
        EXPECT_EQ(makerRows(key).size(), c.maker ? 1u : 0u);
        xb::dbSelectArea("nara3");
        EXPECT_EQ(xb::lastRec(), (c.charges ? 1u : 0u) + (c.form ? 1u : 0u));
        xb::dbSelectArea("tpacking");
        EXPECT_EQ(xb::lastRec(), c.lot ? 1u : 0u);

        kx::PNRBILL(false);
        ASSERT_TRUE(kx::PNTBILL());
        EXPECT_EQ(kx::rs::SBBN.text(), key);
        for (const char* t : kTables) {
            SCOPED_TRACE(t);
            EXPECT_EQ(kxtest::liveRows(t), was[t]);
        }
    }
}

// A purchased lot a sale already draws on: changing the purchase and saving it keeps the lot's
// receipt (record and number), so the sale's issue row still finds its lot.
TEST_F(PurchaseReload, ASoldLotKeepsItsNumberWhenThePurchaseIsSavedAgain) {
    newPurchase(kCases[4]);
    ASSERT_TRUE(kx::PNTBILL());
    const std::string key = kx::rs::SBBN.text();
    const std::string owner = xb::padr("p" + key + "002", 11);
    xb::dbSelectArea("packing");
    uint32_t receipt = 0;
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (!xb::deleted() && ftext("ROEN") == owner) receipt = xb::recNo();
    ASSERT_NE(receipt, 0u);
    xb::dbGoTo(receipt);
    const std::string lot = ftext("LOTNO");
    // A sale draws 4 of the 10.
    put("packing", {{"ROEN", Value::str("qz999999001")},
                    {"ACT", Value::str("I")},
                    {"IIC", Value::str("00004")},
                    {"LOTNO", Value::str(lot)},
                    {"P_REC", Value::num(receipt)},
                    {"IQY", Value::num(4)}});
    const uint32_t sale = xb::recNo();
    xb::dbGoTo(receipt);
    kx::RECLOCK();
    xb::fieldPut("IBAL", Value::num(6));
    xb::dbCommit();
    kx::UN_LOCK();

    xb::dbSelectArea("pbtemp");
    kx::SETORDER("BBN");
    ASSERT_TRUE(xb::dbSeek(Value::str(key), 0));
    kx::PURADD();
    xb::dbSelectArea("tpacking");
    ASSERT_EQ(xb::lastRec(), 1u);
    xb::dbGoTo(1);
    EXPECT_NEAR(fnum("P_REC1"), receipt, 0.1);
    EXPECT_EQ(ftext("HDF4"), "Y");
    // The purchase's first line changes rate.
    xb::dbSelectArea("tbill");
    xb::dbGoTo(1);
    xb::fieldPut("BPE", Value::num(8100, 2));
    xb::fieldPut("BAT", Value::num(40500, 2));
    xb::dbCommit();
    kx::PNRBILL(false);
    ASSERT_TRUE(kx::PNTBILL());

    xb::dbSelectArea("packing");
    xb::dbGoTo(receipt);
    EXPECT_FALSE(xb::deleted());
    EXPECT_EQ(ftext("ROEN"), owner);
    EXPECT_EQ(ftext("LOTNO"), lot);
    EXPECT_NEAR(fnum("IBAL"), 6, 0.001);
    size_t receipts = 0;
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        receipts += !xb::deleted() && ftext("LOTNO") == lot && ftext("ACT") == "R";
    EXPECT_EQ(receipts, 1u) << "one receipt of the sold lot";
    xb::dbGoTo(sale);
    EXPECT_EQ(ftext("LOTNO"), lot);
    EXPECT_NEAR(fnum("P_REC"), receipt, 0.1);
}

// The line work table holds every field of a purchase line and of its manufacturer's details.
TEST_F(PurchaseReload, LineTableHoldsEveryPurchaseField) {
    for (const char* table : {"pbills", kx::kMakerTable}) {
        xb::dbSelectArea(table);
        const std::vector<xb::FieldDef> fields = xb::dbStruct();
        xb::dbSelectArea("tbill");
        for (const xb::FieldDef& f : fields) EXPECT_GT(xb::fieldPos(f.name), 0) << table << "." << f.name;
    }
}

// The manufacturer's details of a purchase's lines are written and given up with the lines: one
// row a line that holds them, keyed by the purchase and the line, through a new save, an edit
// that keeps them, one that changes them, one that moves them to another line and a cancellation.
TEST_F(PurchaseReload, TheLinesManufacturerDetailsGoWithTheLines) {
    newPurchase(kCases[6]);
    ASSERT_TRUE(kx::PNTBILL());
    const std::string key = kx::rs::SBBN.text();
    EXPECT_EQ(makerRows(key), (std::set<std::string>{"002:ACME WORKS:10"})) << "saved with its line";
    // Each step changes the purchase in hand after its reload and saves it again (edit), or
    // reverses it (cancel).
    struct Step {
        const char* name;
        std::function<void()> change;
        bool cancel;
        std::set<std::string> rows;
    };
    const auto onLine = [](uint32_t rec, const Fields& fields) {
        xb::dbSelectArea("tbill");
        xb::dbGoTo(rec);
        for (const auto& [f, v] : fields) xb::fieldPut(f, v);
        xb::dbCommit();
    };
    const Step steps[] = {
        {"an edit that keeps them", [] {}, false, {"002:ACME WORKS:10"}},
        {"their quantity changed",
         [&] {
             onLine(2, {{"MFRQTY", Value::num(9, 3)}});
         },
         false,
         {"002:ACME WORKS:9"}},
        {"moved to the first line",
         [&] {
             Fields blank;
             xb::dbSelectArea("tbill");
             for (const char* f : kx::kMakerFields)
                 blank.emplace_back(f, xb::fieldInfo(xb::fieldPos(f)).type == 'N' ? Value::num(0, 2) : Value::str(""));
             onLine(2, blank);
             onLine(1, makerDetails("BETA MILLS", 5));
         },
         false,
         {"001:BETA MILLS:5"}},
        {"cancelled", [] {}, true, {}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        xb::dbSelectArea("pbtemp");
        kx::SETORDER("BBN");
        ASSERT_TRUE(xb::dbSeek(Value::str(key), 0));
        kx::PURADD();
        s.change();
        kx::PNRBILL(s.cancel);
        if (!s.cancel) {
            ASSERT_TRUE(kx::PNTBILL());
        }
        EXPECT_EQ(makerRows(key), s.rows);
    }
}

}  // namespace
