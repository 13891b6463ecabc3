// The paged report viewer: eighteen lines a page, PgDn 17 records on and PgUp 15 back, the ends of
// the table, Enter making a line the top of the page, the ledger drill-down of code "8" and an
// empty work table.
#include <string>
#include <vector>

#include "runtime/value/strings.h"
#include "ui/picklist.h"
#include "ui/procs.h"
#include "ui_fixture.h"

namespace {

using xb::Value;

std::vector<std::string>& ledgerCalls() {
    static std::vector<std::string> v;
    return v;
}
Value ledgerStub(xb::Args& a) {
    ledgerCalls().push_back(a[0].isStr() ? a[0].s() : "?");
    return {};
}

class ViewerTest : public kxtest::UiTest {
protected:
    ViewerTest() {
        xb::registerProcs(kx::kPickListProcs);
        useDataFolder();
        xb::declarePublic("CN", Value::str("DEMO TRADERS"));
        ledgerCalls().clear();
    }
    // The work table "mast" with n rows "ROW 01".. and balances 10, 20, ..: the code, name and
    // balance of an account, as a schedule gathers them.
    void work(int n) {
        makeOddTable("mast", {{"MCE", 'C', 5, 0}, {"MNE", 'C', 20, 0}, {"MCB", 'N', 10, 2}}, {});
        for (int i = 1; i <= n; ++i)
            addRow({{"MCE", Value::str("A" + xb::padl(std::to_string(i), 4, '0'))},
                    {"MNE", Value::str("ROW " + xb::padl(std::to_string(i), 2, '0'))},
                    {"MCB", Value::num(10.0 * i, 2)}});
        xb::dbGoTop();
    }
    // The name shown on a screen row of a shot.
    static std::string nameAt(const kxtest::Shot& s, int row) { return xb::rtrim(s.text(row, 6, 6)); }
    bool view(const std::string& keys, const std::string& code = "A") {
        return h.run(keys, [&] { kx::SVIEW(code, "Accounts", "2024-25"); });
    }
};

TEST_F(ViewerTest, PagesMoveSeventeenOnAndFifteenBack) {
    work(40);
    ASSERT_TRUE(view("{PgDn}{PgDn}{PgUp}{Esc}"));
    ASSERT_EQ(rec.shots.size(), 4u);
    const kxtest::Shot& first = rec.shots[0];
    EXPECT_EQ(nameAt(first, 4), "ROW 01");
    EXPECT_EQ(nameAt(first, 21), "ROW 18");  // eighteen lines
    EXPECT_EQ(first.text(1, 0, 30), "DEMO TRADERS  Accounts listing");
    EXPECT_EQ(first.text(3, 0, 26),
              "Code\xBA"
              "Account Name\xBA"
              "Balances");
    EXPECT_EQ(first.ch(2, 0), 0xDC);
    EXPECT_EQ(first.text(4, 0, 12), "A0001\xBAROW 01");
    EXPECT_TRUE(first.has(22, "Total Dr: "));
    const std::string help = "              PGUP=Pre. page         PGDN=Next page        ESC=Exit          ";
    EXPECT_EQ(first.rows[24].substr(0, help.size()), help);
    EXPECT_EQ(nameAt(rec.shots[1], 4), "ROW 18");  // the old last line is the new first
    EXPECT_EQ(nameAt(rec.shots[2], 4), "ROW 35");
    EXPECT_EQ(nameAt(rec.shots[2], 9), "ROW 40");  // the end of the table
    EXPECT_EQ(nameAt(rec.shots[2], 10), "");
    EXPECT_EQ(nameAt(rec.shots[3], 4), "ROW 20");  // 15 back
    // Esc clears the screen and leaves the table where the last page began.
    EXPECT_EQ(h.row(4), "");
    EXPECT_EQ(h.row(24), "");
    EXPECT_EQ(xb::recNo(), 20u);
}

TEST_F(ViewerTest, TheEndsOfTheTable) {
    work(20);
    // PgUp on the first page stays there; PgDn past the end shows the last sixteen records.
    ASSERT_TRUE(view("{PgUp}{PgDn}{PgDn}{Esc}"));
    ASSERT_EQ(rec.shots.size(), 4u);
    EXPECT_EQ(nameAt(rec.shots[1], 4), "ROW 01");
    EXPECT_EQ(nameAt(rec.shots[2], 4), "ROW 18");
    EXPECT_EQ(nameAt(rec.shots[2], 6), "ROW 20");
    EXPECT_EQ(nameAt(rec.shots[3], 4), "ROW 05");
    EXPECT_EQ(nameAt(rec.shots[3], 19), "ROW 20");
    EXPECT_EQ(nameAt(rec.shots[3], 20), "");
}

TEST_F(ViewerTest, EnterMakesTheLineTheTopAndCodeEightOpensTheLedger) {
    work(30);
    ASSERT_TRUE(view("{Down}{Down}{Enter}{Esc}"));
    EXPECT_EQ(nameAt(rec.shots[3], 4), "ROW 03");
    EXPECT_TRUE(ledgerCalls().empty());

    // Code "8" with the drill-down on: the account of the line is found and its ledger shown.
    kxtest::ProcStub stub("MRP5B", ledgerStub);
    makeTable("master");
    addRow({{"MCE", Value::str("A0004")}, {"MNE", Value::str("FOURTH")}});
    xb::declarePublic("YN2", Value::str("0"));
    xb::declarePublic("TMMOB1", Value::num(150, 2));
    xb::declarePublic("TMMOB2", Value::num(75, 2));
    xb::declarePublic("TMMCB1", Value::num(40, 2));
    xb::declarePublic("TMMCB2", Value::num(20, 2));
    xb::dbSelectArea("mast");
    xb::dbGoTop();
    rec.shots.clear();
    ASSERT_TRUE(view("{Down}{Down}{Down}{Enter}{Esc}", "8"));
    EXPECT_EQ(ledgerCalls(), (std::vector<std::string>{"A0004"}));
    EXPECT_EQ(nameAt(rec.shots.back(), 4), "ROW 04");
    EXPECT_EQ(xb::aliasName(xb::currentArea()), "MAST");
    // The four totals: openings, then closings.
    EXPECT_TRUE(rec.shots.front().has(24,
                                      "      150.00\xBA       75.00\xBAT O T A L               \xBA"
                                      "       40.00\xBA       20.00"));
}

TEST_F(ViewerTest, AnEmptyTableShowsTheFrameAndEscLeaves) {
    work(0);
    ASSERT_TRUE(view("x{Esc}", "6"));
    const kxtest::Shot& s = rec.shots.front();
    EXPECT_EQ(s.text(3, 0, 42),
              "Code\xBA"
              "Customer Name\xBA"
              "Oldest bill\xBA"
              "Balances-Dr");
    EXPECT_EQ(xb::rtrim(s.rows[4]), "");
    EXPECT_EQ(h.keysLeft(), 0u);
}

}  // namespace

namespace {

// Each report code with totals shows them on its total row from the caller's run-state totals;
// a code without totals shows the band and the paging keys.
TEST_F(ViewerTest, EachReportCodeShowsItsTotals) {
    struct Case {
        const char* code;
        int row;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {"A", 22, {"Total Dr:       150.00  Total Cr:        75.00         75.00Dr"}},
        {"6", 22, {"      250.00"}},
        {"c", 22, {"TOTALS:      250.00", "      125.00"}},
        {"h", 22, {"T o t a l   S t o c k Rs:      250.00"}},
        {"B", 22, {"Total :      250.00", "Avg PR:      125.00", "Avg SR:      150.00", "Batta:       75.00"}},
        {"i", 22, {"Total ltr:      250.00", "Avg Rate::      125.00"}},
        {"l", 22, {"T o t a l   Amount Rs:      250.00"}},
        {"o", 22, {"Diff(pcs):      250.00"}},
        {"7", 24, {"       10.00\xBA        5.00\xBAT O T A L", "        4.00\xBA        2.00"}},
        {"\x9F", 22, {"      300.00", "      400.00", "      500.00"}},
        {"1", 24, {"PGUP=Pre. page         PGDN=Next page        ESC=Exit"}},
    };
    xb::declarePublic("V_", Value::str("\xBA"));
    for (const auto& [name, value] : std::initializer_list<std::pair<const char*, double>>{{"DRTOT", 150},
                                                                                           {"CRTOT", 75},
                                                                                           {"TCB", 250},
                                                                                           {"TCB1", 125},
                                                                                           {"TMMOB1", 10},
                                                                                           {"TMMOB2", 5},
                                                                                           {"TMMCB1", 4},
                                                                                           {"TMMCB2", 2},
                                                                                           {"GBAT", 300},
                                                                                           {"GGSTBASE", 400},
                                                                                           {"GTAX", 500}})
        xb::declarePublic(name, Value::num(value, 2));
    work(3);
    for (const Case& c : cases) {
        xb::dbGoTop();
        rec.shots.clear();
        ASSERT_TRUE(view("{Esc}", c.code)) << c.code;
        ASSERT_FALSE(rec.shots.empty());
        const kxtest::Shot& s = rec.shots.front();
        for (const std::string& t : c.texts)
            EXPECT_TRUE(s.has(c.row, t)) << c.code << ": " << t << "\n" << s.rows[size_t(c.row)];
        if (c.row == 22) {
            EXPECT_FALSE(s.has(24, "T O T A L")) << c.code << ": the paging keys on row 24";
        }
    }
}

// The highlighted line's message goes on row 23, for the stock ledger (code B) on the key row.
TEST_F(ViewerTest, TheStockLedgerShowsALinesMessageOnTheKeyRow) {
    work(3);
    xb::declarePublic("U11", Value::str("Opening stock of the item"));
    for (const auto& [code, row] : {std::pair<const char*, int>{"B", 24}, {"A", 23}}) {
        xb::dbGoTop();
        rec.shots.clear();
        ASSERT_TRUE(view("{Esc}", code)) << code;
        ASSERT_FALSE(rec.shots.empty());
        const kxtest::Shot& s = rec.shots.front();
        EXPECT_TRUE(s.has(row, "Opening stock of the item")) << code << "\n" << s.rows[size_t(row)];
        EXPECT_FALSE(s.has(row == 24 ? 23 : 24, "Opening stock of the item")) << code;
    }
}

// The stock ledger (code B) keeps a running balance from MCASH: each line adds its credit (its
// debit in variant "G"), less its batta when the ledger is by days or months or X6 is "1" or "2";
// a balance line adds nothing; a new page starts from the lines before it.
TEST_F(ViewerTest, TheStockLedgerKeepsARunningBalance) {
    struct Case {
        const char* what;
        const char* variant;
        const char* yq;
        const char* x6;
        std::vector<std::pair<int, std::string>> firstPage, secondPage;  // row, balance at its end
    };
    // Rows: "Opening BALANCE" (credit 999, adds nothing), then 24 lines of credit 10, debit 4,
    // batta 1 (every fifth line an issue: credit -10, debit -4).
    const Case cases[] = {
        {"credits",
         " ",
         " ",
         " ",
         {{4, "   100.00"}, {5, "   110.00"}, {21, "   210.00"}},
         {{4, "   210.00"}, {5, "   220.00"}, {11, "   260.00"}}},
        {"less the batta by days",
         " ",
         "D",
         " ",
         {{5, "   109.00"}, {21, "   193.00"}},
         {{4, "   193.00"}, {11, "   236.00"}}},
        {"less the batta with X6",
         " ",
         " ",
         "2",
         {{5, "   109.00"}, {21, "   193.00"}},
         {{4, "   193.00"}, {11, "   236.00"}}},
        {"debits in variant G",
         "G",
         " ",
         " ",
         {{5, "   104.00"}, {21, "   144.00"}},
         {{4, "   144.00"}, {11, "   164.00"}}},
    };
    xb::declarePublic("V_", Value::str("\xBA"));
    xb::declarePublic("MCASH", Value::num(100, 2));
    makeOddTable("vcash",
                 {{"PART", 'C', 30, 0},
                  {"CRAT", 'N', 13, 2},
                  {"DRAT", 'N', 13, 2},
                  {"QU", 'N', 12, 3},
                  {"QU1", 'N', 12, 3},
                  {"QU2", 'N', 12, 3},
                  {"QU3", 'N', 12, 3}},
                 {});
    addRow({{"PART", Value::str("Opening BALANCE")}, {"CRAT", Value::num(999, 2)}});
    for (int i = 1; i <= 24; ++i) {
        const double sign = i % 5 == 0 ? -1 : 1;
        addRow({{"PART", Value::str("LINE " + xb::padl(std::to_string(i), 2, '0'))},
                {"CRAT", Value::num(10 * sign, 2)},
                {"DRAT", Value::num(4 * sign, 2)},
                {"QU2", Value::num(1, 3)}});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& [name, value] : {std::pair{"MVL00", c.variant}, {"YQ", c.yq}, {"X6", c.x6}}) {
            xb::declarePublic(name);
            xb::assignMemvar(name, Value::str(value));
        }
        xb::dbGoTop();
        rec.shots.clear();
        ASSERT_TRUE(view("{PgDn}{Esc}", "B"));
        ASSERT_EQ(rec.shots.size(), 2u);
        const auto check = [](const kxtest::Shot& s, const std::vector<std::pair<int, std::string>>& rows) {
            for (const auto& [row, bal] : rows)
                EXPECT_EQ(xb::rtrim(s.rows[size_t(row)]).substr(xb::rtrim(s.rows[size_t(row)]).size() - 9), bal)
                    << "row " << row << ": " << s.rows[size_t(row)];
        };
        check(rec.shots[0], c.firstPage);
        check(rec.shots[1], c.secondPage);
    }
    EXPECT_TRUE(rec.shots[0].has(4, "Opening BAL\xBA")) << "the particulars first";
}

// A balance shows its side: a schedule's line with " Dr" or " Cr", outstandings asked both ways
// (PCH1 3) with the debit and the credit in columns of their own.
TEST_F(ViewerTest, ABalanceShowsItsSide) {
    struct Case {
        const char* code;
        double pch1;
        std::vector<std::pair<int, std::string>> texts;
    };
    const Case cases[] = {
        {"A",
         0,
         {{4,
           "A0001\xBA"
           "BANK"},
          {4, "1250.50 Dr"},
          {5, "900.00 Cr"}}},
        {"6",
         3,
         {{3,
           "Balances-Dr\xBA"
           "Balances-Cr"},
          {4, "\xBA     1250.50\xBA            "},
          {5, "\xBA            \xBA      900.00"}}},
    };
    work(0);
    addRow({{"MCE", Value::str("A0001")}, {"MNE", Value::str("BANK")}, {"MCB", Value::num(-1250.5, 2)}});
    addRow({{"MCE", Value::str("K0001")}, {"MNE", Value::str("CAPITAL")}, {"MCB", Value::num(900, 2)}});
    for (const Case& c : cases) {
        xb::assignMemvar("PCH1", Value::num(c.pch1));
        xb::dbGoTop();
        rec.shots.clear();
        ASSERT_TRUE(view("{Esc}", c.code)) << c.code;
        const kxtest::Shot& s = rec.shots.front();
        for (const auto& [row, text] : c.texts) EXPECT_TRUE(s.has(row, text)) << c.code << ": " << s.rows[size_t(row)];
    }
}

}  // namespace
