// The dealer list's body (report "015") on a work table of demo accounts: the start page, forms
// across numbered down each column, the month totals and the footer's counts by state.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "backoffice/pricelists.h"
#include "backoffice/procs.h"
#include "format_lines.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "support/demo_firm.h"
#include "support/format_printing.h"

namespace {

using xb::Value;

class DealerListPrint : public kxtest::DemoFirm {
protected:
    void SetUp() override {
        DemoFirm::SetUp();
        if (HasFatalFailure()) return;
        term = std::make_unique<xb::HeadlessTerminal>();
        for (const char* t : {"master", "customer", "area", "area1", "crforms", "chforms", "cvforms"}) open(t);
        kxtest::startFormatPrinting();
        kx::registerBackofficeProcs();
    }
    void TearDown() override {
        xb::Var("SPAGE").setPublic(Value::num(1));
        kxtest::endFormatPrinting();
        term.reset();
        DemoFirm::TearDown();
    }
    // The work table mast holding the account codes in list order.
    static void dealerListRows(const std::vector<std::string>& codes) {
        ASSERT_TRUE(xb::dbCreate("C:\\MASTWK", {{"MCE", 'C', 5, 0}}));
        ASSERT_TRUE(xb::dbUseArea(true, "C:\\MASTWK", "mast", 0));
        for (const std::string& c : codes) {
            ASSERT_TRUE(xb::dbAppend());
            xb::fieldPut("MCE", Value::str(c));
        }
        xb::dbCommit();
        xb::dbGoTop();
    }
    // Format 015A: the page in the header, serial and name a line, the state counts at the end;
    // across forms side by side.
    static void dealerListFormat(const std::string& detail, int across) {
        designertest::writeFormat("015A", "'P'+H003", detail, "TRIM(B031)");
        xb::dbSelectArea("crforms");
        for (xb::dbGoTop(); !xb::eof() && xb::fieldGet("FCO").s() + xb::fieldGet("FNO").s() != "015A";) xb::dbSkip();
        ASSERT_FALSE(xb::eof());
        ASSERT_TRUE(xb::dbRLock());
        xb::fieldPut("FCOL", Value::num(across));
        xb::fieldPut("FBR", Value::num(1.5, 2));  // the page breaks past row 9
        xb::dbCommit();
        xb::dbUnlock();
    }
    std::vector<std::string> print() {
        std::vector<std::string> out = designertest::printThroughEngine(root, "015A");
        for (std::string& l : out) l = xb::alltrim(l);
        return out;
    }
    std::unique_ptr<xb::HeadlessTerminal> term;
};

// Pages 1 and 2 are counted and thrown away: the list opens on page 3 with the serials that
// page holds; the counts at the end are over every listed account.
TEST_F(DealerListPrint, StartPageThreePrintsFromPageThree) {
    std::vector<std::string> codes;
    for (int i = 0; i < 9; ++i) codes.insert(codes.end(), {"S0001", "S0002", "C0001"});
    dealerListRows(codes);
    // A month total of the first account: its credits and debits shown on each of its lines.
    open("cash2");
    xb::dbSelectArea("cash2");
    ASSERT_TRUE(xb::dbAppend());
    for (const auto& [name, v] : {std::pair{"CTE", "0"}, {"CDE", "S0001"}, {"DTE", "202604"}})
        xb::fieldPut(name, Value::str(v));
    xb::fieldPut("CRAT", Value::num(500, 2));
    xb::fieldPut("DRAT", Value::num(1250.5, 2));
    xb::dbCommit();
    xb::dbUnlock();
    dealerListFormat("ALLTRIM(C023)+' '+TRIM(C002)+' '+ALLTRIM(C025)+' '+ALLTRIM(C026)", 1);
    xb::Var("SPAGE").setPublic(Value::num(3));
    std::vector<std::string> want = {"P3"};
    const char* names[] = {"SHREE GANESH STORES", "KAVERI DISTRIBUTORS", "DECCAN SUPPLIERS"};
    for (int serial = 19; serial <= 27; ++serial)
        want.push_back(std::to_string(serial) + " " + names[(serial - 19) % 3] +
                       ((serial - 19) % 3 == 0 ? " 500.00 1250.50" : " 0.00 0.00"));
    want.push_back("(R:MAHARASHTRA=18) (T:KARNATAKA=9)");
    EXPECT_EQ(print(), want) << term->dump();
}

// Two forms across: the serials run down the first column, then the second.
TEST_F(DealerListPrint, TwoFormsAcrossNumberDownEachColumn) {
    std::vector<std::string> codes;
    for (int i = 0; i < 7; ++i) codes.insert(codes.end(), {"S0001", "S0002", "C0001"});
    dealerListRows(codes);
    dealerListFormat("PADR(ALLTRIM(C023)+' '+LEFT(C002,6),12)", 2);
    const std::vector<std::string> want = {"P1",
                                           "1 SHREE     10 SHREE",
                                           "2 KAVERI    11 KAVERI",
                                           "3 DECCAN    12 DECCAN",
                                           "4 SHREE     13 SHREE",
                                           "5 KAVERI    14 KAVERI",
                                           "6 DECCAN    15 DECCAN",
                                           "7 SHREE     16 SHREE",
                                           "8 KAVERI    17 KAVERI",
                                           "9 DECCAN    18 DECCAN",
                                           "P2",
                                           "19 SHREE",
                                           "20 KAVERI",
                                           "21 DECCAN",
                                           "(R:MAHARASHTRA=14) (T:KARNATAKA=7)"};
    EXPECT_EQ(print(), want) << term->dump();
}

TEST(DealerListPages, SerialsAndRecordsPerColumn) {
    struct Case {
        int page, index, column, perColumn, across, serial;
    };
    const Case cases[] = {
        {1, 1, 1, 9, 2, 1}, {1, 1, 2, 9, 2, 10}, {1, 9, 2, 9, 2, 18}, {2, 1, 1, 9, 2, 19}, {3, 4, 3, 5, 3, 44}};
    for (const Case& c : cases)
        EXPECT_EQ(kx::dealerSerial(c.page, c.index, c.column, c.perColumn, c.across), c.serial) << c.page << c.index;
    EXPECT_EQ(kx::dealerRecordsPerColumn(60, 6, 3), 18);
    EXPECT_EQ(kx::dealerRecordsPerColumn(60, 6, 1), 55);
    EXPECT_EQ(kx::dealerRecordsPerColumn(5, 8, 2), 1);
}

}  // namespace
