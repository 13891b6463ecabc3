// GSTR-2: the rows of the purchase bills by the return's rules, and the HSN summary.
#include <gtest/gtest.h>

#include "core/csv.h"
#include "r1_fixture.h"
#include "rc_fixture.h"
#include "returns/gstr2.h"

namespace {

using rctest::firm;

// A line whose item gives input tax credit.
kx::RcLine line(double taxable, double igst, double cgst, double sgst, const char* hsn, double qty,
                const char* group = "1") {
    // The 18 passed through here is the rate that comes back as "18.00" at the end of row keys and
    // as 18 in column 5. Every line built here gives credit, so a test that wants an ineligible
    // line must clear itc afterwards, as RuleCases does.
    kx::RcLine l = rctest::line(taxable, igst, cgst, sgst, group, 18, hsn, qty);
    l.itc = true;
    return l;
}

// Builds one purchase bill from the party code, bill key, GSTIN, party type and document type. The
// name, pos "27", number "DS-101" and date stay fixed, and doc defaults to "0", the plain invoice
// of RuleCases.
kx::RcBill purchase(const char* party, const char* key, const char* gstin, const char* type,
                    std::vector<kx::RcLine> lines, const char* doc = "0") {
    kx::RcBill b;
    b.purchase = true;
    b.key = key;
    // Both dates are yyyymmdd text, and the sheet shows this one as "12-Apr-2026" in column 3.
    b.date = b.billDate = "20260412";
    b.docType = doc;
    b.partyCode = party;
    b.partyType = type;
    b.gstin = gstin;
    b.name = "DECCAN SUPPLIERS";
    b.ca2 = "PUNE";
    b.pos = "27";
    b.number = "DS-101";
    b.lines = std::move(lines);
    return b;
}

double num(const kx::RcRow* r, int col) { return rctest::cell(r, col); }

TEST(Gstr2Rows, DemoPurchasesHandChecked) {
    kx::Gstr2Rows g(firm(), "20260430", 8);
    g.add(purchase("C0001", "z000001", "27AAGCD7788K1ZV", "0", {line(3100, 0, 279, 279, "84716060", 10)}));
    g.add(purchase("C0002", "z000002", "33AACCV4321R1Z3", "1", {line(16400, 2952, 0, 0, "85285200", 2, "0")}));
    g.finish();
    // Invoice rows are keyed by party code, bill key and the rate with two decimals: "C0001" +
    // "z000001" + "18.00".
    const kx::RcRow* deccan = g.rows().find("HDR10", "C0001z00000118.00");
    ASSERT_NE(deccan, nullptr);
    EXPECT_EQ(deccan->text.at(1), "27AAGCD7788K1ZV");
    EXPECT_EQ(deccan->text.at(2), "DS-101");
    EXPECT_EQ(deccan->text.at(3), "12-Apr-2026");
    struct Cell {
        int col;
        double want;
    };
    // Deccan's value of 3658 is 3100 taxable plus 279 CGST plus 279 SGST. Column 12 holds the 558
    // of both together, and column 7 stays 0 because the bill has no IGST.
    for (const Cell& c : {Cell{4, 3658}, {5, 18}, {6, 3100}, {7, 0}, {8, 279}, {9, 279}, {12, 558}, {13, 0}, {14, 0}})
        EXPECT_DOUBLE_EQ(num(deccan, c.col), c.want) << c.col;
    const kx::RcRow* vellore = g.rows().find("HDR10", "C0002z00000218.00");
    // Vellore's line is all IGST: 16400 + 2952 = 19352, and the whole 2952 reaches column 12.
    for (const Cell& c : {Cell{4, 19352}, {6, 16400}, {7, 2952}, {12, 2952}, {13, 0}})
        EXPECT_DOUBLE_EQ(num(vellore, c.col), c.want) << c.col;
    // The HSN summary has one row per code here, and the test expects 84716060 before 85285200,
    // numbered 1 and 2 in column 1.
    const auto hsn = g.rows().of("HDR97");
    ASSERT_EQ(hsn.size(), 2u);
    EXPECT_EQ(hsn[0]->text.at(2), "84716060");
    EXPECT_EQ(hsn[0]->text.at(4), "NOS");
    // Column 5 carries the quantity (10 for this code, 2 for the other), and columns 6 and 7 carry
    // the value and the taxable amount.
    for (const Cell& c : {Cell{1, 1}, {5, 10}, {6, 3658}, {7, 3100}, {9, 279}, {10, 279}})
        EXPECT_DOUBLE_EQ(num(hsn[0], c.col), c.want) << c.col;
    EXPECT_EQ(hsn[1]->text.at(2), "85285200");
    for (const Cell& c : {Cell{1, 2}, {5, 2}, {6, 19352}, {7, 16400}, {8, 2952}})
        EXPECT_DOUBLE_EQ(num(hsn[1], c.col), c.want) << c.col;
}

TEST(Gstr2Rows, RuleCases) {
    struct Case {
        const char* name;
        const char* type;
        const char* doc;
        const char* code;
    };
    // Each case is one party type and one document type. The type-8 credit note gives HDR38, not
    // the HDR51 of a type-8 invoice, so the credit-note rule wins there. TDS goes to HDR60 only
    // for a type-9 party.
    const Case cases[] = {
        {"invoice", "0", "0", "HDR10"},
        {"credit note of a type 8 party: rule 9 first", "8", "1", "HDR38"},
        {"type 8 invoice", "8", "0", "HDR51"},
        {"import", "6", "0", "HDR24"},
        {"debit note of a registered party", "0", "4", "HDR33"},
        {"amendment of a registered party", "1", "3", "HDR15"},
        {"amendment of an unregistered party", "2", "3", "HDR17"},
        {"TDS of a type 9 party", "9", "5", "HDR60"},
        {"TDS", "0", "5", "HDR58"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kx::RcBill b = purchase("C1", "z1", "27AAGCD7788K1ZV", c.type, {line(1000, 0, 90, 90, "84716060", 1)}, c.doc);
        EXPECT_EQ(kx::gstr2Code(b, b.lines[0]), c.code);
    }
    kx::Gstr2Rows g(firm(), "20260430", 8);
    // With itc cleared, the 90 + 90 tax leaves column 12 at 0 and shows up in columns 14 and 15
    // instead.
    kx::RcLine ineligible = line(1000, 0, 90, 90, "84716060", 1);
    ineligible.itc = false;
    g.add(purchase("C1", "z1", "27AAGCD7788K1ZV", "0", {ineligible}));
    g.add(purchase("C2", "z2", "29AAFCK5017M1Z7", "9", {line(500, 90, 0, 0, "84716060", 1)}, "5"));
    g.add(purchase("C3", "z3", "27AAGCD7788K1ZV", "8", {line(200, 0, 18, 18, "84716060", 1)}, "1"));
    g.add(
        purchase("C4", "z4", "", "2", {line(300, 0, 0, 0, "07133100", 1, "7"), line(50, 0, 0, 0, "07133100", 1, "9")}));
    g.add(purchase("C5", "z5", "", "A", {line(400, 0, 0, 0, "07133100", 1, "8")}));
    g.finish();
    const kx::RcRow* r = g.rows().find("HDR10", "C1z118.00");
    EXPECT_DOUBLE_EQ(num(r, 12), 0);
    EXPECT_DOUBLE_EQ(num(r, 14), 90);
    EXPECT_DOUBLE_EQ(num(r, 15), 90);
    // The TDS row is found by GSTIN alone, and 500 taxable plus 90 IGST gives 590 in column 4.
    const kx::RcRow* tds = g.rows().find("HDR60", "29AAFCK5017M1Z7");  // keyed by GSTIN
    EXPECT_DOUBLE_EQ(num(tds, 4), 590);
    EXPECT_DOUBLE_EQ(num(tds, 5), 90);
    const kx::RcRow* note = g.rows().find("HDR38", "C3z318.00");
    EXPECT_DOUBLE_EQ(num(note, 9), 200);  // shown positive
    EXPECT_DOUBLE_EQ(num(note, 11), 18);
    // Both unregistered lines of C4 land in one HDR46 row, with group "7" in column 4 and group
    // "9" in column 5.
    const kx::RcRow* intra = g.rows().find("HDR46");
    EXPECT_DOUBLE_EQ(num(intra, 4), 300);
    EXPECT_DOUBLE_EQ(num(intra, 5), 50);
    // Party type "A" with group "8" fills HDR45 with the 400 in both columns 2 and 3.
    const kx::RcRow* inter = g.rows().find("HDR45");
    EXPECT_DOUBLE_EQ(num(inter, 2), 400);  // composition supplier
    EXPECT_DOUBLE_EQ(num(inter, 3), 400);
}

TEST(Gstr2Rows, SheetWithoutBillsHasItsHeadings) {
    kx::Gstr2Rows g(firm(), "20260430", 8);
    g.finish();
    // Even with no bills, the sheet built from the shipped GSTR2 layout opens with the form title
    // and still carries the 17-column heading row.
    const auto lines =
        kx::readCsvText(kx::rowCodedSheet(g.rows(), r1test::shippedLayout("GSTR2"), "MAIN", kx::gstr2Order()));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0][0], "Form GSTR-2");
    bool heads = false;
    for (const auto& l : lines) heads = heads || (l.size() == 17 && l[0] == "GSTIN of supplier");
    EXPECT_TRUE(heads);
}

}  // namespace
