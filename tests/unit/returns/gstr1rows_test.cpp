// The GSTR-1 work rows of a period, built from bills as the return reads them.
#include <gtest/gtest.h>

#include "r1_fixture.h"
#include "returns/gstr1rows.h"

namespace {

using kx::Gstr1Rows;
using kx::R1Bill;
using kx::R1Firm;
using kx::R1Line;

using r1test::firm;
using r1test::line;

// bill(key, serial, section, party, gstin, lines, doc)
R1Bill bill(const char* key, long serial, const char* section, const char* party, const char* gstin,
            std::vector<R1Line> lines, const char* doc = "0") {
    return r1test::bill(key, serial, section, gstin, std::move(lines), doc, party);
}

const char* kHome = "27AABCS1429B1ZU";
const char* kOther = "29AAFCK5017M1Z7";

TEST(Gstr1Rows, SectionRowsOfSmallPeriods) {
    struct Case {
        const char* what;
        std::vector<R1Bill> bills;
        const char* section;
        size_t rows;                        // detail rows of the section
        std::vector<std::pair<int, double>> head;  // summary cells
        std::vector<std::pair<int, std::string>> first;  // cells of the first detail row
    };
    R1Bill zero = bill("0000002", 2, "B2B", "S0001", kHome, {line(100, 18, 0, 9, 9)});
    zero.headerTotal = 0;
    R1Bill credit = bill("0000003", 3, "CDNR", "S0001", kHome, {line(-100, 18, 0, -9, -9)}, "1");
    credit.refKey = "0000001";
    credit.refDate = "20240401";
    R1Bill again = credit;
    again.key = "0000004";
    again.refKey = "0000009";
    const std::vector<Case> cases = {
        {"two lines at one rate form one row, a third rate a second",
         {bill("0000001", 1, "B2B", "S0001", kHome, {line(100, 18, 0, 9, 9), line(50, 18, 0, 4.5, 4.5), line(200, 5, 0, 5, 5)})},
         "B2B", 2, {{1, 1}, {3, 1}, {5, 387}, {12, 350}},
         {{1, kHome}, {3, "1"}, {4, "5-Apr-2024"}, {5, "387.00"}, {11, "5.00"}, {12, "200.00"}, {63, "0501"},
          {64, "05-04-2024"}, {71, "1"}}},
        {"a bill with header total 0 counts only in DOCS", {zero}, "B2B", 0, {}, {}},
        {"a credit note's negative line is C, amounts below zero", {credit}, "CDNR", 1,
         {{1, 1}, {3, 1}, {5, 1}, {9, -118}, {12, -100}},
         {{7, "C"}, {9, "118.00"}, {12, "-100.00"}, {51, "0.00"}, {52, "-9.00"}, {53, "-9.00"}, {54, "0.00"}}},
        {"a party met first in B2B is not counted again in CDNR",
         {bill("0000001", 1, "B2B", "S0001", kHome, {line(100, 18, 0, 9, 9)}), credit, again}, "CDNR", 2,
         {{1, 0}, {3, 2}, {5, 2}}, {}},
        {"IGST to a same-state GSTIN splits into halves",
         {bill("0000001", 1, "B2B", "S0001", kHome, {line(100, 18, 18.01)})}, "B2B", 1, {},
         {{51, "0.00"}, {52, "9.01"}, {53, "9.01"}}},
        {"CGST and SGST to another state's GSTIN join as IGST",
         {bill("0000001", 1, "B2B", "S0002", kOther, {line(100, 18, 0, 9, 9)})}, "B2B", 1, {},
         {{51, "18.00"}, {52, "0.00"}, {53, "0.00"}, {70, "1"}, {71, "0"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Gstr1Rows rows(firm());
        for (const R1Bill& b : c.bills) EXPECT_EQ(rows.add(b), "");
        rows.finish();
        const auto d = rows.details(c.section);
        ASSERT_EQ(d.size(), c.rows);
        for (auto [col, v] : c.head) {
            ASSERT_NE(rows.summary(c.section), nullptr);
            EXPECT_DOUBLE_EQ(rows.summary(c.section)->n(col), v) << "summary cell " << col;
        }
        for (auto [col, v] : c.first) EXPECT_EQ(d.front()->txt(col), v) << "cell " << col;
    }
}

TEST(Gstr1Rows, ZeroTotalBillIsCancelledInDocs) {
    Gstr1Rows rows(firm());
    R1Bill b = bill("0000001", 1, "B2B", "S0001", kHome, {line(100, 18, 0, 9, 9)});
    b.headerTotal = 0;
    rows.add(b);
    rows.finish();
    EXPECT_EQ(rows.summary("B2B"), nullptr);
    EXPECT_TRUE(rows.details("HSN").empty());
    ASSERT_EQ(rows.details("DOCS").size(), 1u);
    EXPECT_EQ(rows.details("DOCS")[0]->n(5), 1);
}

TEST(Gstr1Rows, DocsSpanCountsMissingNumbersAsCancelled) {
    Gstr1Rows rows(firm());
    for (long n = 1; n <= 10; ++n) {
        if (n == 4 || n == 7) continue;
        char key[8];
        std::snprintf(key, sizeof key, "%07ld", n);
        rows.add(bill(key, n, "B2B", "S0001", kHome, {line(100, 18, 0, 9, 9)}));
    }
    R1Bill note = bill("0000011", 1, "CDNR", "S0001", kHome, {line(100, 18, 0, 9, 9)}, "1");
    rows.add(note);
    rows.finish();
    const auto d = rows.details("DOCS");
    ASSERT_EQ(d.size(), 2u);
    const kx::R1Row* inv = d[0]->text.at(1) == "Invoices for outward supply" ? d[0] : d[1];
    EXPECT_EQ(inv->n(4), 10);
    EXPECT_EQ(inv->n(7), 8);
    EXPECT_EQ(inv->n(5), 2);
    EXPECT_EQ(inv->n(63), 8);
    EXPECT_EQ(inv->txt(2), "1");
    EXPECT_EQ(inv->txt(3), "10");
    EXPECT_EQ(rows.summary("DOCS")->n(4), 11);
    EXPECT_EQ(rows.summary("DOCS")->n(5), 2);
}

TEST(Gstr1Rows, UnregisteredPartyWithGstinStopsTheRun) {
    Gstr1Rows rows(firm());
    R1Bill b = bill("0000001", 1, "B2CL", "S0003", kOther, {line(100, 18, 18)});
    b.partyType = "5";
    b.name = "NAVRANG TRADING CO";
    b.ca2 = "AHMEDABAD";
    EXPECT_EQ(rows.add(b), "NAVRANG TRADING CO,AHMEDABAD Unregistered with GSTIN");
    EXPECT_TRUE(rows.details("DOCS").empty());
}

TEST(Gstr1Rows, HsnRowsByGrouping) {
    struct Case {
        const char* grouping;
        size_t rows;
        const char* text;  // description of the 18% row
    };
    const std::vector<Case> cases = {
        {"0", 3, "LAPTOP-18-NOS"}, {"1", 2, "LAPTOP-18"}, {"2", 1, "LAPTOP"}, {"3", 2, "LAPTOP-NOS"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.grouping);
        Gstr1Rows rows(firm(c.grouping));
        R1Line pcs = line(100, 18, 18);
        pcs.uqc = "PCS";
        rows.add(bill("0000001", 1, "B2B", "S0001", kOther, {line(100, 18, 18), line(100, 5, 5), pcs}));
        rows.finish();
        const auto d = rows.details("HSN");
        ASSERT_EQ(d.size(), c.rows);
        bool found = false;
        for (const kx::R1Row* r : d) found = found || r->txt(2) == c.text;
        EXPECT_TRUE(found);
        EXPECT_EQ(rows.summary("HSN")->n(1), 1);
        EXPECT_DOUBLE_EQ(rows.summary("HSN")->n(6), 300);
    }
}

TEST(Gstr1Rows, HsnCutToSizeWithApostropheAndCreditSubtracts) {
    R1Firm f = firm();
    f.hsnSize = 4;
    Gstr1Rows rows(f);
    rows.add(bill("0000001", 1, "B2B", "S0001", kHome, {line(1000, 18, 0, 90, 90, "07133100")}));
    R1Bill note = bill("0000002", 2, "CDNR", "S0001", kHome, {line(400, 18, 0, 36, 36, "07133100")}, "1");
    rows.add(note);
    rows.finish();
    const auto d = rows.details("HSN");
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0]->txt(1), "'0713");
    EXPECT_EQ(d[0]->txt(62), "0713");
    EXPECT_EQ(d[0]->txt(6), "600.00");
    EXPECT_EQ(d[0]->txt(8), "54.00");
}

TEST(Gstr1Rows, ReverseChargePurchaseCarriesTheFirmsGstin) {
    Gstr1Rows rows(firm());
    R1Bill b = bill("0000001", 1, "B2B", "P0001", kHome, {line(100, 18, 0, 9, 9)});
    b.reverseCharge = true;
    rows.add(b);
    rows.finish();
    const auto d = rows.details("B2B");
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0]->txt(1), "27AAAPD1234D1ZK");
    EXPECT_EQ(d[0]->txt(7), "Y");
    EXPECT_EQ(d[0]->txt(9), "Regular");
}

TEST(Gstr1Rows, ExemptLinesByKind) {
    Gstr1Rows rows(firm());
    R1Line nil = line(300, 0, 0);
    nil.taxGroup = "7";
    R1Line ex = line(200, 0, 0);
    ex.taxGroup = "8";
    R1Bill b = bill("0000001", 1, "EXEMP", "S0001", kHome, {nil, ex});
    b.headerTotal = 500;
    rows.add(b);
    rows.finish();
    const auto d = rows.details("EXEMP");
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0]->txt(1), "Intra-State supplies to registered persons");
    EXPECT_EQ(d[0]->txt(2), "300.00");
    EXPECT_EQ(d[0]->txt(3), "200.00");
    EXPECT_EQ(d[0]->txt(61), "INTRAB2B");
}

}  // namespace
