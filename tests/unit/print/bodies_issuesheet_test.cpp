// The item issue sheet through the report driver over a tprod fixture: page numbers, month-wise
// rows, sub-footers per column head and row head, the footer from the grand totals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bodies_fixture.h"
#include "support/tables.h"

namespace {

using bodytest::Bodies;
using xb::Value;

class IssueSheet : public Bodies {
protected:
    void SetUp() override {
        Bodies::SetUp();
        if (HasFatalFailure()) return;
        for (const char* t : {"tprod", "tprod1", "tprod2"}) kxtest::createTable(firm, t, kxtest::tableFields(t), {});
    }
    // A row of tprod: row head, column head, names, the date and a quantity in activity 1.
    static void row(const std::string& iic, const std::string& iic1, const std::string& iin, const std::string& iin1,
                    double qty, double amount) {
        append("tprod", {{"IIC", Value::str(iic)},
                         {"IIC1", Value::str(iic1)},
                         {"IIN", Value::str(iin)},
                         {"IIN1", Value::str(iin1)},
                         {"ENTDT", Value::str("20250410")},
                         {"QTP1", Value::num(qty, 3)},
                         {"QBP1", Value::num(qty * 2, 3)},
                         {"QTD", Value::num(qty, 3)},
                         {"QBD", Value::num(qty * 2, 3)},
                         {"AMT", Value::num(amount, 2)}});
    }
};

// Seventy rows on pages of six lines: twelve pages numbered 1 to 12.
TEST_F(IssueSheet, TwelvePagesNumberedOneToTwelve) {
    for (int i = 0; i < 70; ++i) row("00003", "00001", "WIRELESS KEYBOARD", "STOCK", 1, 10);
    format("017", "B", 2, 1);
    line("017BH", "'PAGE '+H003");
    line("017BC", "C001+C002");
    std::vector<std::string> pages;
    for (const std::string& l : nonEmpty(print("017B")))
        if (l.rfind("PAGE ", 0) == 0) pages.push_back(l.substr(5));
    std::vector<std::string> want;
    for (int p = 1; p <= 12; ++p) want.push_back(std::to_string(p));
    EXPECT_EQ(pages, want);
}

// Month-wise rows read "Apr'" + the year; a sub-footer after each column head and each row head;
// the footer from tprod1.
TEST_F(IssueSheet, MonthWiseRowsSubFootersAndTotals) {
    row("00003", "00001", "WIRELESS KEYBOARD", "STOCK IN HAND", 2, 200);
    row("00003", "00002", "WIRELESS KEYBOARD", "SHOWROOM", 3, 300);
    row("00004", "00001", "OPTICAL MOUSE", "STOCK IN HAND", 4, 100);
    append("tprod1", {{"QBP1", Value::num(18, 3)}, {"QBD", Value::num(18, 3)}, {"AMT", Value::num(600, 2)}});
    kx::body::setVar("MSUMTYPE", "2");
    kx::body::setVar("MSUBT1", "1");
    kx::body::setVar("MSUBT", "1");
    format("017", "C", 11, 11);
    line("017CC", "C131+' '+C002+' '+C004+C121");
    line("017CF", "'SUB '+B130+B029+B122");
    line("017CB", "'HEADS '+C001+B001+B122");
    const std::vector<std::string> want = {
        "Apr'2025 WIRELESS KEYBOARD      2.000    100.00",
        "SUB STOCK IN HAND     4.000      200.00",
        "Apr'2025 WIRELESS KEYBOARD      3.000    100.00",
        "SUB SHOWROOM     6.000      300.00",
        "SUB WIRELESS KEYBOARD    10.000      500.00",
        "Apr'2025 OPTICAL MOUSE      4.000     25.00",
        "SUB STOCK IN HAND     8.000      100.00",
        "SUB OPTICAL MOUSE     8.000      100.00",
        "HEADS 2    18.000      600.00",
    };
    EXPECT_EQ(nonEmpty(print("017C")), want);
    // The work tables are closed at the end.
    EXPECT_EQ(xb::areaOf("tprod"), 0);
}

// The month-to-date and year-to-date quantities of a row whose column head is blank (a voucher
// without a party, by party) come from tprod2's rows of that blank head, month by month less the
// months that follow.
TEST_F(IssueSheet, ToDateQuantitiesOfABlankColumnHead) {
    append("tprod", {{"IIC", Value::str("00003")},
                     {"IIC1", Value::str("     20250400")},
                     {"IIN", Value::str("WIRELESS KEYBOARD")},
                     {"ENTDT", Value::str("20250401")},
                     {"QTD", Value::num(2, 3)}});
    append("tprod", {{"IIC", Value::str("00003")},
                     {"IIC1", Value::str("     20250500")},
                     {"IIN", Value::str("WIRELESS KEYBOARD")},
                     {"ENTDT", Value::str("20250501")},
                     {"QTD", Value::num(3, 3)}});
    append("tprod2", {{"IIC", Value::str("00003")}, {"IIC1", Value::str("     Y")}, {"QTD", Value::num(7, 3)}});
    append("tprod2", {{"IIC", Value::str("00003")}, {"IIC1", Value::str("     M")}, {"QTD", Value::num(3, 3)}});
    kx::body::setVar("MSUMTYPE", "2");
    format("017", "E", 11, 11);
    line("017EH", "'TO DATE'+IF(.F.,C135+C136,'')");
    line("017EC", "C131+' '+C135+' '+C136");
    EXPECT_EQ(nonEmpty(print("017E")), (std::vector<std::string>{"TO DATE", "Apr'2025      0.000      4.000",
                                                                 "May'2025      3.000      7.000"}));
}

// Empty work tables: the header and the footer only.
TEST_F(IssueSheet, EmptyWorkTablesPrintTheHeaderAndFooterOnly) {
    format("017", "D", 11, 11);
    line("017DH", "'HEAD'");
    line("017DC", "C002");
    line("017DB", "'HEADS '+C001");
    EXPECT_EQ(nonEmpty(print("017D")), (std::vector<std::string>{"HEAD", "HEADS 0"}));
}

}  // namespace
