// The Format-1 statements of the analysis on the worked example: the rows of each statement, the
// month-wise rows, "No entry found" territory, purchases, and the printed file with the grand total
// and a cash value above 100000.00 printed whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/dates_text.h"
#include "core/fields.h"
#include "core/runstate.h"
#include "reports/analysis.h"
#include "reports/register_vars.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/strings.h"
#include "support/analysis_firm.h"

namespace {

using kx::analysis::Statement;
using xb::Value;

// Reads the file in binary mode, so the searched text below must match the bytes exactly as
// written, spaces and line ends included.
std::string readAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class Analysis : public kxtest::AnalysisFirm {
protected:
    // Every test starts from this request, covering date(4, 1) through date(6, 30) with dealer
    // S0001, item 00003 and area 00001, and then changes only the fields it is about.
    kx::analysis::Request request(Statement s) const {
        kx::analysis::Request r;
        r.statement = s;
        r.from = date(4, 1);
        r.to = date(6, 30);
        r.dealer = "S0001";
        r.item = "00003";
        r.area = "00001";
        return r;
    }
};

// Area/Product(s) gives the keyboard 7 units for 8750, one more unit (1250) than Dealer/Product(s)
// gives S0001 alone: 7500 + 1250 = 8750, and that 1250 is also its cash.
TEST_F(Analysis, EachStatementSumsItsRows) {
    struct Want {
        std::string text;
        double qty, value, cash;
    };
    struct Case {
        const char* what;
        Statement statement;
        std::string item;  // "" keeps 00003
        std::vector<Want> want;
    };
    const Case cases[] = {
        {"Dealer/Product(s) of S0001",
         Statement::DealerProducts,
         "",
         {{"WIRELESS KEYBOARD", 6, 7500, 0}, {"OPTICAL MOUSE", 10, 4500, 0}}},
        {"Area/Product(s) of 00001: S0004's cash bill counts as cash",
         Statement::AreaProducts,
         "",
         {{"WIRELESS KEYBOARD", 7, 8750, 1250}, {"OPTICAL MOUSE", 10, 4500, 0}}},
        {"Product/Dealer(s) of 00003",
         Statement::ProductDealers,
         "",
         {{"SHREE GANESH STORES", 6, 7500, 0}, {"RAJU ELECTRONICS", 1, 1250, 1250}}},
        {"Product/Area(s) of 00004",
         Statement::ProductAreas,
         "00004",
         {{"MUMBAI CITY", 10, 4500, 0}, {"PUNE CITY", 5, 2249.5, 0}}},
        {"Dealer/Product of S0001 with 00003: a row a bill",
         Statement::DealerProduct,
         "",
         {{"Bill no.", 4, 5000, 0}, {"Bill no.", 2, 2500, 0}}},
        {"Dealer/Product of S0001 with an item it never bought", Statement::DealerProduct, "00002", {}},
    };
    for (const Case& c : cases) {
        kx::analysis::Request r = request(c.statement);
        // An empty item keeps the 00003 that request() set.
        if (!c.item.empty()) r.item = c.item;
        const std::vector<kx::analysis::Row> rows = kx::analysis::gather(r);
        // ASSERT_EQ ends the whole test on a wrong row count, so the loop below never indexes past
        // either vector and later cases are skipped.
        ASSERT_EQ(rows.size(), c.want.size()) << c.what;
        for (size_t i = 0; i < rows.size(); ++i) {
            // rfind(text, 0) == 0 tests only that the row text begins with the wanted text,
            // because a bill row goes on past "Bill no." with its number and date.
            EXPECT_EQ(rows[i].text.rfind(c.want[i].text, 0), 0u) << c.what << ": " << rows[i].text;
            EXPECT_DOUBLE_EQ(rows[i].qty, c.want[i].qty) << c.what << " row " << i;
            EXPECT_DOUBLE_EQ(rows[i].value, c.want[i].value) << c.what << " row " << i;
            EXPECT_DOUBLE_EQ(rows[i].cash, c.want[i].cash) << c.what << " row " << i;
        }
    }
}

// Month-wise the Dealer/Product rows are April and May; vcash holds the rows as gathered.
TEST_F(Analysis, MonthWiseRowsAndTheWorkTable) {
    kx::analysis::Request r = request(Statement::DealerProduct);
    r.monthWise = true;
    const std::vector<kx::analysis::Row> rows = kx::analysis::gather(r);
    // Last two digits of the year, so 2026 gives "26" and the month rows read "April'26" and
    // "May'26".
    const std::string yy = std::to_string(year).substr(2);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].text, "April'" + yy);
    EXPECT_EQ(rows[1].text, "May'" + yy);
    // The two month rows carry the same values as the two bill rows of the first test: 4 units for
    // 5000 in April and 2 units for 2500 in May.
    EXPECT_DOUBLE_EQ(rows[0].value, 5000);
    EXPECT_DOUBLE_EQ(rows[1].value, 2500);
    // The vcash table keeps a record per gathered row: PART holds the text, CRAT the quantity and
    // DRAT the value.
    xb::dbSelectArea(std::string_view("vcash"));
    xb::dbGoTop();
    EXPECT_EQ(kx::ftextRtrim("PART"), "April'" + yy);
    EXPECT_DOUBLE_EQ(kx::fnum("CRAT"), 4);
    EXPECT_DOUBLE_EQ(kx::fnum("DRAT"), 5000);
}

// Purchases are read from the purchase bills: a cash purchase of 3 x 00003 from S0001 on 7 April;
// scheme-wise, a row a scheme from the scheme lines the purchase earns from the purchase side's
// credit-note rows (2 % of 2820.00).
TEST_F(Analysis, PurchasesAreReadFromThePurchaseBills) {
    // Each table is opened only when no area has that alias yet.
    if (!xb::areaOf("pbtemp")) open("pbtemp");
    if (!xb::areaOf("pbills")) open("pbills");
    // ASSERT_TRUE inside this void lambda returns only from the lambda, so a failed append skips
    // the field writes and the test goes on.
    auto put = [](const char* alias, std::initializer_list<std::pair<const char*, Value>> values) {
        xb::dbSelectArea(std::string_view(alias));
        ASSERT_TRUE(xb::dbAppend());
        for (const auto& [f, v] : values) xb::fieldPut(f, v);
        xb::dbCommit();
        xb::dbUnlock();
    };
    // BCE "1" marks the bill as cash, and BNK2 "B" with BNK 12 come back as "B-12" in the bill row
    // text below.
    put("pbtemp", {{"BBN", Value::str("z000001")},
                   {"BDE", Value::str(date(4, 7))},
                   {"BSC", Value::str("S0001")},
                   {"BCE", Value::str("1")},
                   {"BNK", Value::num(12, 0)},
                   {"BNK2", Value::str("B")}});
    // 3 units at 940.00 make the line amount of 2820.00.
    put("pbills", {{"BBN", Value::str("z000001")},
                   {"ENT", Value::str("001")},
                   {"BIC", Value::str("00003")},
                   {"BQY", Value::num(3, 3)},
                   {"BPE", Value::num(940, 2)},
                   {"BAT", Value::num(2820, 2)}});
    kx::analysis::Request r = request(Statement::DealerProducts);
    r.purchase = true;
    const std::vector<kx::analysis::Row> rows = kx::analysis::gather(r);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].text, "WIRELESS KEYBOARD");
    EXPECT_DOUBLE_EQ(rows[0].qty, 3);
    EXPECT_DOUBLE_EQ(rows[0].value, 2820);
    // The cash figure equals the whole value because the only purchase bill is a cash bill.
    EXPECT_DOUBLE_EQ(rows[0].cash, 2820);
    r.statement = Statement::DealerProduct;
    const std::vector<kx::analysis::Row> bills = kx::analysis::gather(r);
    ASSERT_EQ(bills.size(), 1u);
    EXPECT_EQ(bills[0].text, "Bill no.B-12 Dated:" + kx::reg::slashed(date(4, 7)));

    if (!xb::areaOf("scheme")) open("scheme");
    // SRE is 2 with four decimals; 2 % of 2820.00 gives 56.40, and the scheme row takes its
    // quantity of 3 from the purchase line.
    put("scheme", {{"SSC", Value::str("1")},
                   {"SCC", Value::str("C0000")},
                   {"SIGF", Value::str("0")},
                   {"SIGC", Value::str("00003")},
                   {"SST", Value::str("1")},
                   {"SAN", Value::str("0")},
                   {"FBASE", Value::str("0")},
                   {"SVY", Value::str(date(4, 1))},
                   {"SVY0", Value::str(date(6, 30))},
                   {"IIN", Value::str("MONSOON REBATE")},
                   {"SRE", Value::num(2, 4)}});
    r.statement = Statement::DealerProducts;
    r.products = kx::analysis::Products::Scheme;
    const std::vector<kx::analysis::Row> schemes = kx::analysis::gather(r);
    ASSERT_EQ(schemes.size(), 1u);
    EXPECT_EQ(schemes[0].text, "MONSOON REBATE");
    EXPECT_DOUBLE_EQ(schemes[0].qty, 3);
    EXPECT_DOUBLE_EQ(schemes[0].value, 56.40);
    EXPECT_DOUBLE_EQ(schemes[0].cash, 56.40);
}

TEST_F(Analysis, PrintedStatementCarriesTheGrandTotal) {
    const kx::analysis::Request r = request(Statement::DealerProducts);
    const std::vector<kx::analysis::Row> rows = kx::analysis::gather(r);
    // The file named C:\ANALYSIS.TXT is read back from the fixture's root as analysis.txt.
    kx::analysis::print(r, rows, "C:\\ANALYSIS.TXT");
    const std::string out = readAll(root / "analysis.txt");
    // The grand total of 16.0 and 12000.00 adds the two rows of the first case: 6 + 10 units and
    // 7500 + 4500.
    for (const char* want :
         {"Dealer:SHREE GANESH STORES", "Product name", "Total Sale", "Cash Sale", "Quantity", "WIRELESS KEYBOARD",
          "6.0      7500.00         0.00", "     Grand Total", "16.0     12000.00         0.00"})
        EXPECT_NE(out.find(want), std::string::npos) << want << "\n" << out;

    // A cash value of 123456.78 prints whole.
    kx::analysis::Row big{"00001", "LAPTOP", 1, 123456.78, 123456.78};
    kx::analysis::print(r, {big}, "C:\\ANALYSIS.TXT");
    const std::string again = readAll(root / "analysis.txt");
    EXPECT_NE(again.find("1.0    123456.78    123456.78"), std::string::npos) << again;
}

// Products by group (00003 and 00004 in stock group C0001): the rows of each group followed by
// their "  (Total)" row, the statements of one product taking the group's items; month-wise
// Product/Dealer(s) totals each dealer's months; scheme-wise rows from the bills' scheme lines.
// The grand total counts no total row twice.
TEST_F(Analysis, GroupsSchemesAndTheirTotals) {
    xb::dbSelectArea(std::string_view("product"));
    // Order 0 walks the records in their stored order, so every product record is visited.
    xb::dbSetOrder(0);
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        const std::string code = xb::alltrim(xb::fieldGet("IIC").s());
        if (code != "00003" && code != "00004") continue;
        ASSERT_TRUE(xb::dbRLock());
        xb::fieldPut("IGP3", Value::str("C0001"));
        xb::dbCommit();
        xb::dbUnlock();
    }
    if (!xb::areaOf("area1")) open("area1");
    if (!xb::areaOf("cbills")) open("cbills");
    auto put = [](const char* alias, std::initializer_list<std::pair<const char*, Value>> values) {
        xb::dbSelectArea(std::string_view(alias));
        ASSERT_TRUE(xb::dbAppend());
        for (const auto& [f, v] : values) xb::fieldPut(f, v);
        xb::dbCommit();
        xb::dbUnlock();
    };
    // The group row of C0001 supplies the name printed in "INPUT DEVICES  (Total)".
    put("area1", {{"ACE", Value::str("C0001")}, {"ANE", Value::str("INPUT DEVICES")}});
    // One scheme line of 1 unit on each of the two bills, at 100 and 50, sums to the "DIWALI
    // OFFER|2|150.0" row.
    for (const std::string& bill : {april5, may12})
        put("cbills", {{"BBN", Value::str(bill)},
                       {"SCHT", Value::str("A")},
                       {"SCHN", Value::str("DIWALI OFFER")},
                       {"SCHQ", Value::num(1, 3)},
                       {"SCHA", Value::num(bill == april5 ? 100 : 50, 2)}});
    struct Case {
        const char* what;
        Statement statement;
        kx::analysis::Products products;
        bool monthWise;
        std::string item;
        std::vector<std::string> want;  // "text|qty|value", value with one decimal
    };
    // Group-wise, the total row adds the group's items: 6 + 10 = 16 units and 7500 + 4500 = 12000.
    // Product/Dealer(s) of the group joins both items for a dealer into one row, which gives the
    // same 16 and 12000.
    const Case cases[] = {
        {"Dealer/Product(s) of S0001 group-wise",
         Statement::DealerProducts,
         kx::analysis::Products::Group,
         false,
         "00003",
         {"WIRELESS KEYBOARD|6|7500.0", "OPTICAL MOUSE|10|4500.0", "INPUT DEVICES  (Total)|16|12000.0"}},
        {"Product/Dealer(s) of group C0001",
         Statement::ProductDealers,
         kx::analysis::Products::Group,
         false,
         "C0001",
         {"SHREE GANESH STORES|16|12000.0", "KAVERI DISTRIBUTORS|5|2249.5", "RAJU ELECTRONICS|1|1250.0"}},
        {"Product/Dealer(s) of 00003 month-wise",
         Statement::ProductDealers,
         kx::analysis::Products::Individual,
         true,
         "00003",
         {"SHREE GANESH STORES April'", "SHREE GANESH STORES May'", "SHREE GANESH STORES  (Total)|6|7500.0",
          "RAJU ELECTRONICS June'", "RAJU ELECTRONICS  (Total)|1|1250.0"}},
        {"Dealer/Product(s) of S0001 scheme-wise",
         Statement::DealerProducts,
         kx::analysis::Products::Scheme,
         false,
         "00003",
         {"DIWALI OFFER|2|150.0"}},
    };
    for (const Case& c : cases) {
        kx::analysis::Request r = request(c.statement);
        r.products = c.products;
        // IGP3 is the product field that was set to C0001 at the start of this test.
        r.groupField = "IGP3";
        r.monthWise = c.monthWise;
        r.item = c.item;
        // withTotals places the total rows after the gathered rows; gather alone returns none.
        const std::vector<kx::analysis::Row> rows = kx::analysis::withTotals(r, kx::analysis::gather(r));
        ASSERT_EQ(rows.size(), c.want.size()) << c.what;
        for (size_t i = 0; i < rows.size(); ++i) {
            // Trimmed MAKESTR output gives a quantity with no decimals and a value with one, e.g.
            // 2249.5 becomes "2249.5" and 12000 becomes "12000.0".
            const std::string got = rows[i].text + "|" + xb::alltrim(kx::MAKESTR(rows[i].qty, 10, 0)) + "|" +
                                    xb::alltrim(kx::MAKESTR(rows[i].value, 12, 1));
            const std::string& want = c.want[i];  // a month row: its text's beginning
            // A want with no '|' is a month row, matched only by its start because its text ends
            // in the year.
            if (want.find('|') == std::string::npos)
                EXPECT_EQ(got.rfind(want, 0), 0u) << c.what << ": " << got;
            else
                EXPECT_EQ(got, want) << c.what;
        }
    }
    kx::analysis::Request r = request(Statement::DealerProducts);
    r.products = kx::analysis::Products::Group;
    r.groupField = "IGP3";
    // Rows come straight from gather, so print sets out the group total row itself.
    kx::analysis::print(r, kx::analysis::gather(r), "C:\\ANALYSIS.TXT");
    const std::string out = readAll(root / "analysis.txt");
    EXPECT_NE(out.find("INPUT DEVICES  (Total)" + std::string(18, ' ') + "16.0     12000.00"), std::string::npos)
        << out;
    // The grand total equals the single group's total of 16.0 and 12000.00, not double it.
    EXPECT_NE(out.find("     Grand Total                        16.0     12000.00"), std::string::npos) << out;
}

}  // namespace
