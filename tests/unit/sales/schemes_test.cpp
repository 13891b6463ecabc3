// Schemes on bill lines on the demo firm: the scheme table of the bill's party (its own, its
// area's, the all-dealers one), thresholds by quantity over the row's minimum items, discounts by
// kind, free goods as the line's free quantity or a line of their own, and the recalculated bill.
#include <string>
#include <vector>

#include "billing/charges.h"
#include "sales/schemes.h"
#include "unit/sales/sale_fixture.h"

namespace {

// The fields of one scheme row, as scheme() writes them. The defaults give an all-dealers row
// (scope C0000) for item 00004 with threshold type "1". Tests override only what they need through
// designated initializers. items become the row's minimum items in scheme0.
struct Row {
    std::string scope = "C0000", sigf = "0", sigc = "00004", sst = "1";
    double sre = 0, smv = 0;
    std::vector<std::string> items = {};
    // As the tests use them, san "0" marks a credit-note row that the bill does not apply, and
    // smv1 "1" makes smv a minimum amount instead of a quantity.
    std::string sre1 = "0", figc = "", smv1 = "0", san = "1";
};

// Each test bills party S0001 with PFREE "0", so free goods go on a line of their own unless a
// case sets PFREE itself.
class SchemeLines : public SaleEntry {
protected:
    void SetUp() override {
        SaleEntry::SetUp();
        if (HasFatalFailure()) return;
        kx::rs::CCH.set(Value::str("s"));
        kx::rs::MBSC.set(Value::str("S0001"));
        kx::rs::PFREE.set(Value::str("0"));
    }
    // ent is a function-level static, so it keeps growing across every test in the process. That
    // gives each scheme row a fresh ENT, which its scheme0 item rows share. The validity dates,
    // 20260401 to 20270331, contain the fixture's bill date of 20260415.
    static void scheme(const Row& r) {
        static int ent = 100;
        ++ent;
        xb::dbSelectArea("scheme");
        kx::ADDREC();
        const std::pair<const char*, std::string> texts[] = {
            {"SSC", "0"},        {"SCC", r.scope},     {"SIGF", r.sigf}, {"SIGC", r.sigc},
            {"SST", r.sst},      {"SRE1", r.sre1},     {"FIGC", r.figc}, {"SAN", r.san},
            {"SVY", "20260401"}, {"SVY0", "20270331"}, {"SMV1", r.smv1}, {"IIN", "SCHEME"}};
        for (const auto& [f, v] : texts) xb::fieldPut(f, Value::str(v));
        xb::fieldPut("SRE", Value::num(r.sre, 4));
        xb::fieldPut("SMV", Value::num(r.smv, 0));
        xb::fieldPut("ENT", Value::num(ent, 0));
        xb::dbCommit();
        xb::dbUnlock();
        xb::dbSelectArea("scheme0");
        for (const std::string& item : r.items) {
            kx::ADDREC();
            xb::fieldPut("ENT", Value::num(ent, 0));
            xb::fieldPut("SITC", Value::str(item));
            xb::dbCommit();
            xb::dbUnlock();
        }
    }
    // Deleted rows stay in the table, which is why got() skips them.
    static void clear(const char* alias) {
        xb::dbSelectArea(alias);
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
            kx::RECLOCK();
            xb::dbDelete();
            xb::dbCommit();
            xb::dbUnlock();
        }
    }
    struct Got {
        std::string item;
        double qty, rate, bsd;
        std::string kind;
        double free, bat;
    };
    // Collects tbill's live lines in record order, so a scheme's free line comes after the lines
    // it was given for.
    static std::vector<Got> got() {
        std::vector<Got> out;
        xb::dbSelectArea("tbill");
        xb::dbSetOrder(0);
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (!xb::deleted())
                out.push_back({kx::ftextTrim("BIC"), fnum("BQY"), fnum("BPE"), fnum("BSD"), kx::ftextTrim("BSD1"),
                               fnum("FREE"), fnum("BAT")});
        return out;
    }
    // Rows of thresholds 10 (5 %) and 20 (8 %) counting 00004 by quantity.
    static void twoLevels() {
        scheme({.sre = 5, .smv = 10, .items = {"00004"}});
        scheme({.sre = 8, .smv = 20, .items = {"00004"}});
    }
};

// 25 units reach both thresholds, and the higher, 20, gives 8 %. 25 × 450 = 11250, less 8 % =
// 10350.00. CGST and SGST at 9 % are 931.50 each, so the invoice is 10350 + 1863 = 12213.00.
TEST_F(SchemeLines, TheHighestThresholdReachedGivesItsDiscount) {
    twoLevels();
    line("00004", 25, 450, "G0002");
    kx::HIKE1();
    const std::vector<Got> g = got();
    ASSERT_EQ(g.size(), 1u);
    EXPECT_DOUBLE_EQ(g[0].bsd, 8);
    EXPECT_EQ(g[0].kind, "0");
    EXPECT_DOUBLE_EQ(g[0].bat, 10350.00);
    // The bill with CGST and SGST 9 % each on the discounted line.
    group("s", "CS");
    kx::OTHR1B(kKey, "3");
    const kx::BottomTotals t = kx::computeBottomRows("s", kKey);
    EXPECT_DOUBLE_EQ(t.heads.at('C'), 931.50);
    EXPECT_DOUBLE_EQ(t.heads.at('S'), 931.50);
    EXPECT_DOUBLE_EQ(kx::rs::INV_AMT.number(), 12213.00);
}

// Neither line of 8 reaches 10 alone, but together they make 16. That reaches the 5 % row but not
// the 8 % one. Each line becomes 3600 less 5 % = 3420.00.
TEST_F(SchemeLines, LinesOfTheMinimumItemsCountTogether) {
    twoLevels();
    line("00004", 8, 450, "G0002");
    line("00004", 8, 450, "G0002");
    kx::HIKE1();
    for (const Got& l : got()) {
        EXPECT_DOUBLE_EQ(l.bsd, 5);
        EXPECT_DOUBLE_EQ(l.bat, 3420.00);
    }
}

// Each case clears both tables, so only its own row applies to a line of 3 × 450 = 1350.00. That
// is why a minimum amount of 1350 is reached and 1351 is not.
TEST_F(SchemeLines, ThresholdsAndTypes) {
    struct Case {
        const char* what;
        Row row;
        double bsd;
        const char* kind;
    } cases[] = {
        {"threshold 0 applies to every line", {.sst = "0", .sre = 2}, 2, "2"},
        {"per bulk unit", {.sst = "3", .sre = 1.5}, 1.5, "3"},
        {"a threshold without minimum items never applies", {.sre = 5, .smv = 1}, 0, ""},
        {"a minimum by amount", {.sre = 4, .smv = 1350, .items = {"00004"}, .smv1 = "1"}, 4, "0"},
        {"a minimum by amount not reached", {.sre = 4, .smv = 1351, .items = {"00004"}, .smv1 = "1"}, 0, ""},
        {"credit-note rows are not applied on the bill", {.sre = 5, .san = "0"}, 0, ""},
    };
    for (const Case& c : cases) {
        clear("scheme");
        clear("tbill");
        scheme(c.row);
        line("00004", 3, 450, "G0002");
        kx::HIKE1();
        const std::vector<Got> g = got();
        ASSERT_EQ(g.size(), 1u) << c.what;
        EXPECT_DOUBLE_EQ(g[0].bsd, c.bsd) << c.what;
        EXPECT_EQ(g[0].kind, c.kind) << c.what;
    }
}

// 00004 is put in group C0001. The item row needs 100 units, so 3 units fail it, and that failure
// keeps the group row's 7 % off the line as well.
TEST_F(SchemeLines, AnItemRowThatFailsBlocksTheGroupRows) {
    const std::string group = "C0001";
    xb::dbSelectArea("product");
    xb::dbSetOrder(1);
    ASSERT_TRUE(xb::dbSeek(Value::str("00004"), 0));
    kx::RECLOCK();
    xb::fieldPut("IGP3", Value::str(group));
    xb::dbCommit();
    xb::dbUnlock();
    scheme({.sre = 5, .smv = 100, .items = {"00004"}});
    scheme({.sigf = "1", .sigc = group, .sre = 7});
    line("00004", 3, 450, "G0002");
    kx::HIKE1();
    EXPECT_DOUBLE_EQ(got()[0].bsd, 0);
    // Without the item row the group row applies.
    clear("scheme");
    scheme({.sigf = "1", .sigc = group, .sre = 7});
    kx::HIKE1();
    EXPECT_DOUBLE_EQ(got()[0].bsd, 7);
}

// Free goods at 0.1 per unit on 25 units come to 2.5. Rounding "2" gives 2, and "1" and "3" give
// 3. With PFREE "1" and the same item, 2.5 goes into the line's FREE; otherwise the goods become a
// line of their own at rate 0. The billed line stays 25 × 450 = 11250.00 in every case.
TEST_F(SchemeLines, FreeGoods) {
    struct Case {
        const char* pfree;
        const char* figc;
        const char* rounding;
        double lineFree;
        double freeLine;  // quantity of the added line, 0 for none
    } cases[] = {
        {"0", "00003", "2", 0, 2},   {"0", "00003", "1", 0, 3}, {"0", "00003", "3", 0, 3},
        {"1", "00004", "0", 2.5, 0}, {"0", "00004", "2", 0, 2},
    };
    for (const Case& c : cases) {
        clear("scheme");
        clear("tbill");
        kx::rs::PFREE.set(Value::str(c.pfree));
        scheme({.sst = "2", .sre = 0.1, .sre1 = c.rounding, .figc = c.figc});
        line("00004", 25, 450, "G0002");
        kx::HIKE1();
        const std::vector<Got> g = got();
        const std::string what = std::string("PFREE ") + c.pfree + " item " + c.figc + " rounding " + c.rounding;
        ASSERT_EQ(g.size(), c.freeLine ? 2u : 1u) << what;
        EXPECT_DOUBLE_EQ(g[0].free, c.lineFree) << what;
        EXPECT_DOUBLE_EQ(g[0].bat, 11250.00) << what;
        if (c.freeLine) {
            EXPECT_EQ(g[1].item, c.figc) << what;
            EXPECT_DOUBLE_EQ(g[1].qty, c.freeLine) << what;
            EXPECT_DOUBLE_EQ(g[1].rate, 0) << what;
            EXPECT_DOUBLE_EQ(g[1].bat, 0) << what;
        }
    }
}

// F9 pressed again applies the scheme again: the free line given the first time stays the only
// one, and a line keyed at rate 0 of another quantity is no free line of the scheme.
TEST_F(SchemeLines, AppliedTwiceGivesTheFreeLineOnce) {
    // The 00003 line keyed at rate 0 and quantity 5 must stay second and unchanged through every
    // run. Only the scheme's line of 2 follows it.
    scheme({.sst = "2", .sre = 0.1, .sre1 = "2", .figc = "00003"});
    line("00004", 25, 450, "G0002");
    line("00003", 5, 0, "G0002");
    for (int run = 1; run <= 3; ++run) {
        kx::HIKE1();
        const std::vector<Got> g = got();
        ASSERT_EQ(g.size(), 3u) << "run " << run;
        EXPECT_DOUBLE_EQ(g[1].qty, 5) << "run " << run;
        EXPECT_EQ(g[2].item, "00003") << "run " << run;
        EXPECT_DOUBLE_EQ(g[2].qty, 2) << "run " << run;
        EXPECT_DOUBLE_EQ(g[2].rate, 0) << "run " << run;
    }
}

// With no rows the scope is empty, and an all-dealers row gives C0000. A row for S0001's area
// R0001 then takes precedence, and S0001's own row, even a credit-note one, takes precedence over
// both. Document type "1" finds none of them.
TEST_F(SchemeLines, ThePartysTableThenItsAreasThenAllDealers) {
    putMaster("S0001", {{"CA3", "R0001"}});
    EXPECT_EQ(kx::schemeScope("0", "S0001"), "");
    scheme({.sre = 1});
    EXPECT_EQ(kx::schemeScope("0", "S0001"), "C0000");
    scheme({.scope = "R0001", .sre = 2});
    EXPECT_EQ(kx::schemeScope("0", "S0001"), "R0001");
    scheme({.scope = "S0001", .sre = 3, .san = "0"});
    EXPECT_EQ(kx::schemeScope("0", "S0001"), "S0001");
    EXPECT_EQ(kx::schemeScope("1", "S0001"), "");
    // A dealer with rows of his own never falls back, even when none is in invoice mode.
    line("00004", 3, 450, "G0002");
    // S0001's own table holds only a credit-note row, so no discount is given and neither the area
    // rows nor the all-dealers rows are used.
    kx::HIKE1();
    EXPECT_DOUBLE_EQ(got()[0].bsd, 0);
}

// The question on finishing the lines comes only to a firm that keeps invoice-mode rows on the
// sale side; Y applies them.
TEST_F(SchemeLines, TheSchemeQuestionOnlyWhereInvoiceSchemesAreKept) {
    line("00004", 3, 450, "G0002");
    scheme({.sre = 4, .san = "0"});                     // a credit-note row
    // The row is written and then given SSC "1" through dbGoBottom. Together with the credit-note
    // row above, this leaves no invoice-mode sale-side row, so no question is asked.
    scheme({.scope = "S0001", .sre = 4, .smv1 = "0"});  // purchase side below
    xb::dbSelectArea("scheme");
    xb::dbGoBottom();
    kx::RECLOCK();
    xb::fieldPut("SSC", Value::str("1"));
    xb::dbCommit();
    xb::dbUnlock();
    kx::askSchemes();
    EXPECT_FALSE(term.saw("Press <Y> to activate scheme table"));
    EXPECT_DOUBLE_EQ(got()[0].bsd, 0);
    // An all-dealers row with the defaults is the first invoice-mode sale-side row. Its arrival
    // brings the question: N leaves the discount at 0, and Y applies 6 %.
    scheme({.sre = 6});
    term.type("N");
    kx::askSchemes();
    EXPECT_TRUE(term.saw("Press <Y> to activate scheme table"));
    EXPECT_DOUBLE_EQ(got()[0].bsd, 0);
    term.type("Y");
    kx::askSchemes();
    EXPECT_DOUBLE_EQ(got()[0].bsd, 6);
}

// With no scheme table the message is shown and the line keeps no discount.
TEST_F(SchemeLines, NoTableIsTold) {
    line("00004", 3, 450, "G0002");
    kx::HIKE1();
    EXPECT_TRUE(term.saw("No scheme table found for this customer"));
    EXPECT_DOUBLE_EQ(got()[0].bsd, 0);
}

}  // namespace
