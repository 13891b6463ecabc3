// The GSTR-2A comparison: the portal's template read, the three passes and the list of mismatches.
#include <gtest/gtest.h>

#include "core/csv.h"
#include "returns/gstr2a.h"

namespace {

using kx::BookBill;
using kx::BookSupplier;
using kx::PortalRow;

// Three lines come before the data: a title, the section name and the column heads. Data therefore
// starts at row 4, as the date error in TemplateRules reports.
const std::string kHead =
    "title,,,,,,,,,,,,,\nB2B,,,,,,,,,,,,,\nGSTIN,name,no,type,date,value,pos,rc,rate,taxable,i,c,s,cess\n";

// The demo month's purchases and the four portal rows of the template.
const std::string kDemoRows =
    "27AAGCD7788K1ZV,DECCAN SUPPLIERS,DS101,R,12-04-2026,3658.00,27-Maharashtra,N,18,3100.00,0,279.00,279.00,0\n"
    "33AACCV4321R1Z3,\"VELLORE COMPONENTS, VELLORE\",VC2201,R,18/4/26,19355.00,33-Tamil Nadu,N,18,16400.00,2955.00,0,"
    "0,0\n"
    "24AAHFN7788Q1Z8,NILKANTH FABRICS,NF77,R,20-04-2026,1180.00,24-Gujarat,N,18,1000.00,180.00,0,0,0\n"
    "27AAGCD7788K1ZV,DECCAN SUPPLIERS,DS109,R,25-04-2026,590.00,27-Maharashtra,N,18,500.00,0,45.00,45.00,0\n";

// These are three suppliers from the books. S0001 has neither a bill nor a portal row, so it takes
// no part in the matching.
std::vector<BookSupplier> demoSuppliers() {
    return {{"S0001", "27AABCS1429B1ZA", "SHREE GANESH STORES"},
            {"C0001", "27AAGCD7788K1ZV", "DECCAN SUPPLIERS"},
            {"C0002", "33AACCV4321R1Z3", "VELLORE COMPONENTS"}};
}

std::vector<BookBill> demoBills() {
    // Each book bill carries a party code, an invoice number, a yyyymmdd date, the total tax and
    // an empty mark for compareGstr2a to fill. The 558 here is Deccan's 279 + 279.
    BookBill a{1, "C0001", "DS101", "20260412", 558, ""};
    BookBill b{2, "C0002", "VC2201", "20260418", 2952, ""};
    return {a, b};
}

TEST(Gstr2a, DemoMonthMarksAndMismatches) {
    std::vector<PortalRow> rows;
    // readPortalRows returns an empty string on success and otherwise an error text that names the
    // file. "F" serves only as that name.
    ASSERT_EQ(kx::readPortalRows(kHead + kDemoRows, false, "F", rows), "");
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[1].supplier, "VELLORE COMPONENTS, VELLORE");  // the quoted comma stays in its cell
    // The portal's "18/4/26" comes back as yyyymmdd.
    EXPECT_EQ(rows[1].date, "20260418");
    EXPECT_DOUBLE_EQ(rows[1].igst, 2955);
    std::vector<BookBill> bills = demoBills();
    kx::compareGstr2a(rows, demoSuppliers(), bills);
    std::string flags;
    for (const PortalRow& r : rows) flags += r.flag;
    // There is one flag per portal row. DS101's 558 equals the books' (Y). VC2201's 2955 is 3
    // above 2952 (T). The GSTIN 24AAHFN7788Q1Z8 belongs to no supplier (G). DS109's GSTIN is
    // known, but no bill has that number or date (I).
    EXPECT_EQ(flags, "YTGI");
    // Mark "1" goes to the bill that verified and "2" to the bill whose tax differs.
    EXPECT_EQ(bills[0].mark, "1");
    EXPECT_EQ(bills[1].mark, "2");
    const std::vector<std::vector<std::string>> out = kx::readCsvText(kx::gstr2aMismatches(rows));
    // The output is a heading line plus one line for each portal row not flagged Y, in portal
    // order, each ending with its reason in column 11.
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(kx::csvRow(out[0]), "INVDT,INVNO,GSTIN,supplier,INVAMT,TAXRATE,TAXABLE,igst,CGST,SGST,CESS");
    // The portal date is written back as "18/04/26", and the amounts are written with two
    // decimals.
    EXPECT_EQ(kx::csvRow(out[1]),
              "18/04/26,VC2201,33AACCV4321R1Z3,\"VELLORE COMPONENTS, VELLORE\",19355.00,18.00,"
              "16400.00,2955.00,0.00,0.00,0.00,Tax amount differs");
    EXPECT_EQ(out[2][1], "NF77");
    EXPECT_EQ(out[2][11], "GSTIN Not found in Supplier Master");
    EXPECT_EQ(out[3][1], "DS109");
    EXPECT_EQ(out[3][3], "DECCAN SUPPLIERS");
    EXPECT_EQ(out[3][11], "Not found in purchase invoices");
}

// The passes on small cases: the portal's tax against the books' by invoice number, then by date.
TEST(Gstr2a, PassCases) {
    struct Case {
        const char* what;
        double portalTax;
        std::vector<BookBill> bills;
        char flag;
        std::string marks;  // the bills' marks joined, "-" for none
    };
    // Each case is matched against a single portal invoice X1 dated 20260405. A number match
    // verifies when the taxes differ by at most 1.00 and is told at 1.01. A bill with another
    // number but the same date verifies when the gap is 1.5. Two such bills with equal tax leave
    // the row unmatched and both bills unmarked.
    const std::vector<Case> cases = {
        {"a difference of exactly 1.00 verifies", 101, {{1, "C0001", "X1", "20260405", 100, ""}}, 'Y', "1"},
        {"1.01 apart is told", 101.01, {{1, "C0001", "X1", "20260405", 100, ""}}, 'T', "2"},
        {"another number of the same date within 2", 101.5, {{1, "C0001", "Y7", "20260405", 100, ""}}, 'Y', "1"},
        {"two bills of that date with equal tax stay not found",
         100,
         {{1, "C0001", "Y7", "20260405", 100, ""}, {2, "C0001", "Y8", "20260405", 100, ""}},
         'I',
         "--"},
        {"another date", 100, {{1, "C0001", "Y7", "20260406", 100, ""}}, 'I', "-"},
        {"the invoice under a supplier of another GSTIN", 100, {{1, "C0009", "X1", "20260405", 100.5, ""}}, 'G', "-"},
    };
    for (const Case& c : cases) {
        PortalRow r;
        r.gstin = "27AAGCD7788K1ZV";
        r.number = "X1";
        r.date = "20260405";
        // Splitting the tax into equal CGST and SGST makes the two add back up to portalTax.
        r.cgst = r.sgst = c.portalTax / 2;
        std::vector<PortalRow> rows = {r};
        std::vector<BookBill> bills = c.bills;
        kx::compareGstr2a(rows, {{"C0001", "27AAGCD7788K1ZV", "DECCAN SUPPLIERS"}}, bills);
        std::string marks;
        for (const BookBill& b : bills) marks += b.mark.empty() ? "-" : b.mark;
        EXPECT_EQ(rows[0].flag, c.flag) << c.what;
        EXPECT_EQ(marks, c.marks) << c.what;
    }
}

TEST(Gstr2a, TemplateRules) {
    std::string ymd;
    // Day/month/two-digit year with slashes and day-month-four-digit year with dashes are both
    // read, and "21" becomes 2021.
    EXPECT_TRUE(kx::portalDate("5/4/21", ymd));
    EXPECT_EQ(ymd, "20210405");
    EXPECT_TRUE(kx::portalDate("12-04-2026", ymd));
    EXPECT_EQ(ymd, "20260412");
    // Refused here: month 13, day 0, the year 2015, only two parts, letters, and empty text.
    for (const char* bad : {"31/13/2024", "0/4/2024", "5/4/2015", "5-4", "a/b/c", ""})
        EXPECT_FALSE(kx::portalDate(bad, ymd)) << bad;
    std::vector<PortalRow> rows;
    // Two lines are too few for the three heading lines, and the message ends with the file name
    // exactly as given.
    EXPECT_EQ(kx::readPortalRows("a\nb\n", false, "C:\\X\\gstr2tmp.csv", rows),
              "Invalid no. of rows in C:\\X\\gstr2tmp.csv");
    // A lone data line of three cells fails the column count. In the mixed text below, a
    // three-cell line that follows a full one is passed over instead.
    EXPECT_EQ(kx::readPortalRows(kHead + "27AAGCD7788K1ZV,X,1\n", false, "F", rows), "Invalid no. of columns in F");
    // The row number is padded to width 6 in the message.
    EXPECT_EQ(kx::readPortalRows(kHead + "27AAGCD7788K1ZV,X,1,R,31/13/2024,1,,,18,1,0,0,0,0\n", false, "F", rows),
              "Invalid invoice date format on row no.      4 in F");
    // Short lines, "-total" lines and empty GSTINs are passed over.
    const std::string mixed = kHead +
                              "27AAGCD7788K1ZV,X,1,R,5/4/26,1,,,18,1,0,0,0,0\n"
                              "27AAGCD7788K1ZV,X,2\n"
                              "27AAGCD7788K1ZV,X,INV-Total,R,5/4/26,1,,,18,1,0,0,0,0\n"
                              ",X,3,R,5/4/26,1,,,18,1,0,0,0,0\n";
    ASSERT_EQ(kx::readPortalRows(mixed, false, "F", rows), "");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].number, "1");
    // GSTR-4A: GSTIN in column 3, number 5, date 7, value and rate 9.
    ASSERT_EQ(
        kx::readPortalRows(kHead + "1,DECCAN SUPPLIERS,27AAGCD7788K1ZV,R,DS101,27,12-04-2026,N,18,3100,0,279,279,0\n",
                           true, "F", rows),
        "");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].gstin, "27AAGCD7788K1ZV");
    EXPECT_EQ(rows[0].number, "DS101");
    EXPECT_EQ(rows[0].date, "20260412");
    EXPECT_DOUBLE_EQ(rows[0].tax(), 558);
}

}  // namespace
