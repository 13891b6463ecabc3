// GSTR-4: the composition tax of the sales and the rows of the purchase bills by the return's rules.
#include <gtest/gtest.h>

#include "core/csv.h"
#include "r1_fixture.h"
#include "rc_fixture.h"
#include "returns/gstr4.h"

namespace {

// Tests the GSTR-4 rows. Sales of a composition party are taxed line by line at each line's rate.
// Purchase bills get a row code from party type, document type, purchase base and reference type.
// An empty return still gives a sheet that starts with the title. The helpers fix the party code
// C1, the bill key z000001 and the date, so the purchase row keys found through rows().find are
// predictable. A Gstr4Rows is filled with add and then finished.
kx::RcBill bill(bool purchase, const char* type, std::vector<kx::RcLine> lines, const char* doc = "0") {
    kx::RcBill b;
    b.purchase = purchase;
    b.key = "z000001";
    b.partyCode = "C1";
    b.date = b.billDate = "20260410";
    b.docType = doc;
    b.partyType = type;
    b.gstin = "27AAGCD7788K1ZV";
    b.pos = "27";
    b.number = "DS-101";
    b.lines = std::move(lines);
    return b;
}

// A sale line with no IGST, CGST or SGST, group "1" and the given rate; amount is also set to the
// value passed.
kx::RcLine sale(double amount, double rate) {
    kx::RcLine l = rctest::line(amount, 0, 0, 0, "1", rate);
    l.amount = amount;
    return l;
}

// Reads numeric column col of a row found in the rows.
double num(const kx::RcRow* r, int col) { return rctest::cell(r, col); }

TEST(Gstr4Rows, CompositionTaxRoundedLineByLine) {
    kx::Gstr4Rows g(rctest::firm(), "20260630");
    g.add(bill(false, "2", {sale(1000, 5)}));
    g.add(bill(false, "2", {sale(10.10, 1), sale(10.10, 1)}));  // 0.0505 a line: 0.05 each, not 0.10
    g.finish();
    // HDR34 rows are found by the rate written as text.
    const kx::RcRow* five = g.rows().find("HDR34", " 5.00");
    // 5 % of 1000 is 25, expected in both columns 3 and 4.
    EXPECT_DOUBLE_EQ(num(five, 2), 1000);
    EXPECT_DOUBLE_EQ(num(five, 3), 25);
    EXPECT_DOUBLE_EQ(num(five, 4), 25);
    // The taxable value 20.2 is 10.10 + 10.10, while the tax column holds the sum of the amounts
    // already rounded per line.
    const kx::RcRow* one = g.rows().find("HDR34", " 1.00");
    EXPECT_DOUBLE_EQ(num(one, 2), 20.2);
    EXPECT_DOUBLE_EQ(num(one, 3), 0.1);
}

TEST(Gstr4Rows, PurchaseRules) {
    struct Case {
        const char* name;
        const char* type;
        const char* doc;
        const char* pbase;
        const char* ref;
        const char* code;
    };
    // The bills differ only in these four inputs, so each code rests on them: document type "4"
    // gives HDR30 with reference "1" but HDR26 without, and TDS ("5") gives HDR60 unless the party
    // type is "9".
    const Case cases[] = {
        {"invoice", "0", "0", "0", "", "HDR14"},
        {"debit note against an invoice of type 1", "0", "4", "0", "1", "HDR30"},
        {"debit note", "0", "4", "0", "", "HDR26"},
        {"credit note", "0", "1", "0", "", "HDR28"},
        {"amendment of a registered supplier", "1", "3", "0", "", "HDR16"},
        {"amendment of an unregistered supplier", "5", "3", "0", "", "HDR18"},
        {"services", "0", "0", "3", "", "HDR20"},
        {"TDS", "0", "5", "0", "", "HDR60"},
        {"TDS of a type 9 party", "9", "5", "0", "", "HDR14"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // pbase and refType are set after building the bill, on its single line and header.
        kx::RcBill b = bill(true, c.type, {rctest::line(1000, 0, 90, 90, "1")}, c.doc);
        b.lines[0].pbase = c.pbase;
        b.refType = c.ref;
        EXPECT_EQ(kx::gstr4Code(b, b.lines[0]), c.code);
    }
    // Both bills share party C1 and key z000001, so only the row code (HDR14 or HDR28) tells them
    // apart.
    kx::Gstr4Rows g(rctest::firm(), "20260630");
    kx::RcBill reverse = bill(true, "0", {rctest::line(1000, 0, 90, 90, "1")});
    reverse.reverseCharge = true;
    g.add(reverse);
    g.add(bill(true, "0", {rctest::line(500, 0, 45, 45, "1")}, "1"));
    // The key is the party code, then the bill key, then the rate text.
    const kx::RcRow* r = g.rows().find("HDR14", "C1z00000118.00");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->text.at(6), "Yes");
    EXPECT_EQ(r->text.at(7), "Regular");
    // Column 4 is the value with tax, 1000 + 90 + 90 = 1180, and column 11 holds one tax head, 90.
    EXPECT_DOUBLE_EQ(num(r, 4), 1180);
    EXPECT_DOUBLE_EQ(num(r, 11), 90);
    EXPECT_DOUBLE_EQ(num(g.rows().find("HDR28", "C1z00000118.00"), 9), 500);  // a note shown positive
}

TEST(Gstr4Rows, SheetBeginsWithTheTitleAndTheLastRow) {
    kx::Gstr4Rows g(rctest::firm(), "20260630");
    g.finish();
    // The sheet is laid out from the MAIN section of the shipped GSTR4 layout in gstr4Order, then
    // parsed back as CSV.
    const auto lines =
        kx::readCsvText(kx::rowCodedSheet(g.rows(), r1test::shippedLayout("GSTR4"), "MAIN", kx::gstr4Order()));
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0][0], "Form GSTR-4");
    EXPECT_EQ(lines[1], std::vector<std::string>{""});  // HDR99: no rows
}

}  // namespace
