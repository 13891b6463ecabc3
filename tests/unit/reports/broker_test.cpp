// The broker report bodies over vcash rows a test writes: the bill numbers, the unit factor of
// edition K and the totals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "pending_fixture.h"
#include "print/section.h"
#include "reports/broker.h"
#include "reports/engine.h"
#include "runtime/dbf/dbf.h"
#include "runtime/out/printer.h"
#include "runtime/term/headless.h"
#include "runtime/vars/memvar.h"
#include "support/format_printing.h"
#include "ui/picklist.h"
#include "unit/print/format_rows.h"

namespace {

using xb::Value;

// A missing variable or a non-string one gives the empty string, so the body results are compared
// as trimmed text.
std::string var(const char* name) {
    const xb::Value* v = xb::findMemvar(name);
    return v && v->isStr() ? xb::alltrim(v->s()) : std::string();
}

// Fixture with two products, two bills in PBTEMP with their PBILLS lines, the vcash work table and
// the public variables the REPO bodies read; each test fills vcash itself.
class BrokerBodies : public kxtest::PendingBills {
protected:
    void SetUp() override {
        PendingBills::SetUp();
        if (HasFatalFailure()) return;
        kx::declarePrintRunState();
        for (const char* t : {"bills", "pbills", "product"}) open(t, xb::upper(t));
        put("PRODUCT", {{"IIC", Value::str("I0001")},
                        {"IIN", Value::str("WHEAT")},
                        {"PDCODE", Value::str("WH")},
                        {"UT1", Value::str("KG")},
                        {"UNIT", Value::str("QTL")},
                        {"IQU", Value::num(0, 4)}});
        put("PRODUCT", {{"IIC", Value::str("I0002")},
                        {"IIN", Value::str("RICE")},
                        {"PDCODE", Value::str("RC")},
                        {"UT1", Value::str("KG")},
                        {"UNIT", Value::str("BAG")},
                        {"IQU", Value::num(2, 4)}});
        bill("PBTEMP", "0000011", 12, 5, 2360, "C0001");
        // A BNK2 of B gives bill 11 the number B-12 below; bill 12 shows as plain 13.
        setField("PBTEMP", "0000011", "BNK2", Value::str("B"));
        bill("PBTEMP", "0000012", 13, 4, 1180, "C0001");
        setField("PBTEMP", "0000012", "BAG", Value::num(4, 0));
        line("PBILLS", "0000011", "I0001", 20, 2000, 360);
        line("PBILLS", "0000012", "I0002", 10, 1000, 180);
        // vcash is indexed on VTR; the tests zap it and write their own rows.
        ASSERT_TRUE(kx::openWorkTable("vcash",
                                      {{"PART", 'C', 60, 0},
                                       {"VTR", 'C', 8, 0},
                                       {"IIC", 'C', 5, 0},
                                       {"QU1", 'N', 12, 3},
                                       {"QU2", 'N', 12, 3},
                                       {"DRAT", 'N', 13, 2},
                                       {"CRAT", 'N', 13, 2}},
                                      "vcash", "VTR"));
        xb::Var("MOPT").setPublic(Value::str("1"));
        xb::Var("QBSC").setPublic(Value::str("H0001"));
        xb::Var("QBIC").setPublic(Value::str("I0002"));
        xb::Var("MDATE1").setPublic(Value::str(kxtest::ymd(30)));
        xb::Var("MDATE2").setPublic(Value::str(kxtest::ymd(0)));
    }
    void TearDown() override {
        // The edition test changes MVL, so it is set back to A before the base tear-down.
        kx::rs::MVL.set(Value::str("A"));
        PendingBills::TearDown();
    }
    static void line(const char* alias, const char* key, const char* item, double qty, double amt, double tax) {
        put(alias, {{"BBN", Value::str(key)},
                    {"BIC", Value::str(item)},
                    {"BQY", Value::num(qty, 3)},
                    {"BAT", Value::num(amt, 2)},
                    {"BAX", Value::num(tax, 2)}});
    }
    static void row(std::initializer_list<std::pair<const char*, Value>> values) { put("VCASH", values); }
};

TEST_F(BrokerBodies, BillsOfABrokerShowTheSeriesAndTotals) {
    struct Case {
        std::vector<double> lines;  // record numbers of pbills
        std::string c002, c009, b009, b010, b011, b012;
    } cases[] = {
        {{1}, "B-12", "20.00", "20.00", "2000.00", "360.00", "2360.00"},
        {{2}, "13", "10.00", "10.00", "1000.00", "180.00", "1180.00"},
        {{1, 2}, "13", "10.00", "30.00", "3000.00", "540.00", "3540.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.c002 + " " + std::to_string(c.lines.size()));
        xb::dbSelectArea("vcash");
        xb::dbZap();
        for (double rec : c.lines)
            row({{"VTR", Value::str(rec == 1 ? "p0000011" : "p0000012")}, {"QU2", Value::num(rec, 0)}});
        kx::broker::REPO066();
        EXPECT_EQ(var("C001"), std::to_string(c.lines.size()));
        EXPECT_EQ(var("C002"), c.c002);
        EXPECT_EQ(var("C004"), "GUPTA SUPPLIERS");
        EXPECT_EQ(var("C009"), c.c009);
        EXPECT_EQ(var("C013"), c.lines.back() == 1 ? "WHEAT" : "RICE");
        EXPECT_EQ(var("B009"), c.b009);
        EXPECT_EQ(var("B010"), c.b010);
        EXPECT_EQ(var("B011"), c.b011);
        // Totals over both lines: quantity 20 + 10 = 30, amount 2000 + 1000 = 3000, tax 360 + 180
        // = 540, bill 3540.
        EXPECT_EQ(var("B012"), c.b012);
        EXPECT_EQ(var("H007"), "RAM AGENT");
        EXPECT_EQ(var("C007"), "");  // bags only in edition K
    }
}

TEST_F(BrokerBodies, ItemTotalsScaleByTheUnitFactorInEditionK) {
    struct Case {
        const char* edition;
        const char* opt;
        std::string c005, c007, b005, b006;
    } cases[] = {
        {"A", "0", "7.000", "KG", "12.000", "12.000"},    // factor 1 outside edition K
        {"K", "0", "7.000", "BAG", "17.000", "12.000"},   // I0001 has factor 0: its quantity as it is
        {"K", "2", "14.000", "BAG", "24.000", "12.000"},  // item kind: the report's item I0002, factor 2
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.edition) + c.opt);
        kx::rs::MVL.set(Value::str(c.edition));
        xb::Var("MOPT").setPublic(Value::str(c.opt));
        xb::dbSelectArea("vcash");
        xb::dbZap();
        const bool items = std::string(c.opt) == "0";
        // The first row is item I0002 (factor 2) in the item kind, and a party in the other kind.
        row({{"PART", Value::str(std::string("     ") + (items ? "I0002" : "S0001"))},
             {"QU1", Value::num(2, 0)},
             {"DRAT", Value::num(5, 2)},
             {"CRAT", Value::num(500, 2)}});
        row({{"PART", Value::str(std::string("     ") + (items ? "I0001" : "C0001"))},
             {"QU1", Value::num(3, 0)},
             {"DRAT", Value::num(7, 2)},
             {"CRAT", Value::num(700, 2)}});
        kx::broker::REPO067();
        EXPECT_EQ(var("C005"), c.c005);
        EXPECT_EQ(var("C006"), "7.000");
        // For items C007 shows the product's UNIT in edition K and its UT1 otherwise.
        EXPECT_EQ(var("C007"), items ? (std::string(c.edition) == "K" ? "QTL" : "KG") : c.c007);
        EXPECT_EQ(var("C002"), items ? "WHEAT" : "GUPTA SUPPLIERS:DELHI");
        EXPECT_EQ(var("B004"), "5");
        // Edition A sums DRAT as it is, 5 + 7 = 12. In K with opt 0 it gives 5 × 2 + 7 = 17, since
        // factor 0 leaves I0001's 7 as it is; with opt 2 both rows take I0002's factor: 12 × 2 =
        // 24.
        EXPECT_EQ(var("B005"), c.b005);
        EXPECT_EQ(var("B006"), c.b006);
        // B004 is the QU1 total 2 + 3 = 5, and B008 is the CRAT total 500 + 700 = 1200.
        EXPECT_EQ(var("B008"), "1200.00");
    }
}

// Past the page-break row the page-break section prints, the page ends, and the header comes again
// with the next page number before the next bill.
TEST_F(BrokerBodies, APageBreakPrintsItsSectionAndTheHeaderAgain) {
    auto term = std::make_unique<xb::HeadlessTerminal>();
    for (const char* t : {"crforms", "chforms", "cvforms"}) open(t);
    kxtest::startFormatPrinting();
    printtest::formatRow("066", "P", 11, 0.5);  // the page breaks past row 3
    printtest::formatLine("066PH", "'HEAD '+H003");
    printtest::formatLine("066PC", "'ROW '+C001");
    printtest::formatLine("066PP", "'--BREAK--'");
    printtest::formatLine("066PB", "'END '+B012");
    // Five rows of bill 11 make the END total 5 × 2360 = 11800.00.
    for (int i = 0; i < 5; ++i) row({{"VTR", Value::str("p0000011")}, {"QU2", Value::num(1, 0)}});
    const std::vector<std::string> out = kxtest::printToFile(root, "broker.out", [] { kx::A_PRINT3("066P"); });
    kxtest::endFormatPrinting();
    const std::vector<std::string> want = {
        "HEAD  1", "ROW 1", "ROW 2", "ROW 3", "--BREAK--", "HEAD  2", "ROW 4", "ROW 5", "END      11800.00"};
    EXPECT_EQ(out, want) << term->dump();
}

}  // namespace
