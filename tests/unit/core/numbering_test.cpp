// Bill and voucher numbering.
#include <gtest/gtest.h>

#include "core/numbering.h"
#include "runtime/err/error.h"
#include "runtime/value/strings.h"
#include "runtime/vars/procs.h"
#include "table_fixture.h"

namespace {

using xb::Value;

// The fixture sets a financial year from 1 April 2024 to 31 March 2025 in DATE1 and DATE2, edition
// A and style "0". It adds code-book rows in sysfirm and an empty btemp for bills.
class Numbering : public kxtest::TableTest {
protected:
    void SetUp() override {
        TableTest::SetUp();
        // An April-March year.
        xb::assignMemvar("DATE1", Value::date(xb::dateEncode(2024, 4, 1)));
        xb::assignMemvar("DATE2", Value::date(xb::dateEncode(2025, 3, 31)));
        xb::assignMemvar("MVL", Value::str("A"));
        xb::assignMemvar("F_BNO", Value::str("0"));
        makeTable("sysfirm");
        series("8A", "Retail", " ", "000");  // per financial year
        series("8M", "M", " ", "010");       // per month
        series("8D", "D", " ", "020");       // per day
        series("8N", "N", " ", "090");       // never restarts
        series("8B", "BX", " ", "000");      // a short series text is printed
        series("8S", "S", " ST", "000");     // S and T share a counter
        series("8T", "T", " ST", "000");
        series("8U", "U", " UVW", "000");  // three letters share one
        series("kB", "Bank", " ", "000");
        makeTable("btemp");
    }
    // VN joins the book letter, passed to ADDNUM as its third argument, with the series letter. VV
    // is the text printed, VV1 lists the letters sharing a counter, and CH5 sets when numbering
    // restarts.
    static void series(const char* vn, const char* vv, const char* vv1, const char* ch5) {
        xb::dbSelectArea(std::string_view("sysfirm"));
        addRow({{"VN", Value::str(vn)}, {"VV", Value::str(vv)}, {"VV1", Value::str(vv1)}, {"CH5", Value::str(ch5)}});
    }
    int keys_ = 0;
    // Each bill gets a fresh seven-digit BBN from keys_ ("0000001", "0000002", ...), with its
    // series, number, YYYYMMDD date and stored series text.
    void bill(const char* bti, double bnk, const char* bde, const char* bnk3 = "") {
        xb::dbSelectArea(std::string_view("btemp"));
        char key[32];
        std::snprintf(key, sizeof key, "%07d", ++keys_);
        addRow({{"BBN", Value::str(key)},
                {"BTI", Value::str(bti)},
                {"BNK", Value::num(bnk)},
                {"BDE", Value::str(bde)},
                {"BNK3", Value::str(bnk3)}});
    }
};

TEST_F(Numbering, NextNumberInEachNumberingPeriod) {
    bill("A", 1, "20230501");
    bill("A", 2, "20240210");
    bill("A", 3, "20240320");
    for (int i = 1; i <= 5; ++i) bill("A", i, i < 5 ? "20240601" : "20241215");
    bill("M", 1, "20240410");
    bill("M", 2, "20240420");
    bill("M", 1, "20240505");
    bill("D", 1, "20240410");
    bill("D", 2, "20240410");
    bill("D", 1, "20240411");
    bill("N", 5, "20230101");
    bill("N", 6, "20240101");
    // Order 3 and a known record are set so the test can check that ADDNUM restores both.
    xb::dbSetOrder(3);
    xb::dbGoTop();
    uint32_t rec = xb::recNo();

    const struct {
        const char* series;
        const char* date;
        double want;
    } cases[] = {
        {"A", "20250215", 6},                        // February: the year begun last April
        {"A", "20240320", 4},                        // March 2024 belongs to the year before
        {"A", "20240401", 6}, {"A", "20250401", 1},  // a new year with no bill yet
        {"M", "20240425", 3}, {"M", "20240515", 2}, {"M", "20240601", 1}, {"D", "20240410", 3},
        {"D", "20240411", 2}, {"D", "20240412", 1}, {"N", "20300101", 7},  // never restarts
        {"Z", "20240601", 1},                                              // no code-book row, no bills
    };
    // Traces: series A has five bills dated in 2024–25, so the next is 6. The 2023–24 bills reach
    // 3, so March 2024 gives 4. M has April at 2 giving 3, May at 1 giving 2, and June empty
    // giving 1. N's highest bill is 6, so it gives 7 in any year. Every result is also left in
    // MBNK.
    for (const auto& c : cases) {
        EXPECT_EQ(kx::ADDNUM(c.series, c.date, "8"), c.want) << c.series << " " << c.date;
        EXPECT_EQ(xb::findMemvar("MBNK")->n(), c.want);
    }
    // The table is left as it was.
    EXPECT_EQ(xb::indexOrd(), 3);
    EXPECT_EQ(xb::recNo(), rec);
}

TEST_F(Numbering, SharedCountersAndTheNumberCheck) {
    bill("S", 7, "20240601");
    bill("T", 9, "20240602");
    bill("U", 3, "20240601");
    bill("V", 8, "20240601");
    bill("W", 5, "20240601");
    // T's bill in 2023–24 lies outside the current year, so the shared S/T counter starts from T-9
    // and gives 10 for both.
    bill("T", 30, "20230601");  // last year: does not count
    EXPECT_EQ(kx::ADDNUM("S", "20240701", "8"), 10);
    EXPECT_EQ(kx::ADDNUM("T", "20240701", "8"), 10);
    // U, V and W share a counter whose highest bill is V-8, so both give 9. V has no code-book row
    // of its own.
    EXPECT_EQ(kx::ADDNUM("U", "20240701", "8"), 9);
    EXPECT_EQ(kx::ADDNUM("V", "20240701", "8"), 9);

    uint32_t rec = 0;
    // CHKNUM is true when the number is already used by the counter in the date's period, and rec
    // gets that bill's record. V-8 is not on S's counter, and T-30 counts only in 2023–24.
    EXPECT_TRUE(kx::CHKNUM("S", "20240701", "8", 9, &rec));  // T-9 shares S's counter
    xb::dbSelectArea(std::string_view("btemp"));
    xb::dbGoTo(rec);
    EXPECT_EQ(xb::fieldGet("BTI").s(), "T");
    EXPECT_FALSE(kx::CHKNUM("S", "20240701", "8", 8));
    EXPECT_FALSE(kx::CHKNUM("T", "20240701", "8", 30));  // used in another year
    EXPECT_TRUE(kx::CHKNUM("T", "20230701", "8", 30));
    EXPECT_FALSE(kx::CHKNUM("A", "20240701", "8", 1));

    // By name, with the flag and record number by reference.
    Value found = Value::logic(false), recno = Value::num(0);
    xb::ArgList args{Value::str("U"), Value::str("20240701"), Value::str("8"), Value::num(5)};
    args.addRef(found);
    args.addRef(recno);
    xb::callProc("CHKNUM", std::move(args));
    EXPECT_TRUE(found.l());
    EXPECT_GT(recno.n(), 0);
}

TEST_F(Numbering, TableNotOpenIsAnError) {
    EXPECT_THROW(kx::ADDNUM("A", "20240601", "y"), xb::RuntimeError);  // machine is not open
}

// Book "k" numbers vouchers from trans by VTYPE, VNO and TDE. It leaves the result in MVNO, so 41
// gives 42.
TEST_F(Numbering, VouchersGoToMvno) {
    makeTable("trans");
    addRow({{"VTYPE", Value::str("B")}, {"VNO", Value::num(41)}, {"TDE", Value::str("20240501")}});
    EXPECT_EQ(kx::ADDNUM("B", "20240601", "k"), 42);
    EXPECT_EQ(xb::findMemvar("MVNO")->n(), 42);
    EXPECT_TRUE(kx::CHKNUM("B", "20240601", "k", 41));
}

// In edition K with style 5, btemp is reopened with five indexes attached in a fixed order.
TEST_F(Numbering, StoredSeriesTextNumbering) {
    // Style "5" in edition K: bills are numbered by their stored series text, order 5 of btemp.
    xb::assignMemvar("MVL", Value::str("K"));
    xb::assignMemvar("F_BNO", Value::str("5"));
    xb::dbSelectArea(std::string_view("btemp"));
    xb::dbCloseArea();
    ASSERT_TRUE(xb::dbUseArea(true, "C:\\FIRM\\btemp", "btemp", 1));
    // The fifth key puts the stored series text first and the number as eight digits, for example
    // 4 as "10000004".
    const char* keys[] = {"BBN", "BBN", "BDE", "BTI", "BNK3+STR(BNK+10000000,8)"};
    for (int i = 0; i < 5; ++i) {
        std::string f = "C:\\FIRM\\b5_" + std::to_string(i);
        ASSERT_TRUE(xb::dbCreateIndex(f, keys[i]));
    }
    xb::dbClearIndex();
    for (int i = 0; i < 5; ++i) xb::dbSetIndex("C:\\FIRM\\b5_" + std::to_string(i));
    bill("A", 4, "20240601", "GST/24");
    bill("A", 9, "20240601", "GST/23");
    // GST/24's only bill is 4, so the next is 5, and GST/25 has no bill, so it starts at 1. Number
    // 4 belongs to GST/24, so the GST/23 check for 4 fails.
    EXPECT_EQ(kx::ADDNUM("GST/24", "20240701", "8"), 5);
    EXPECT_EQ(kx::ADDNUM("GST/25", "20240701", "8"), 1);
    xb::dbSelectArea(std::string_view("btemp"));
    EXPECT_TRUE(kx::CHKNUM("GST/23", "20240701", "8", 9));
    EXPECT_FALSE(kx::CHKNUM("GST/23", "20240701", "8", 4));
}

TEST_F(Numbering, PrintedNumberInEveryStyle) {
    const struct {
        const char* style;
        const char* bti;
        double bnk;
        const char* bnk3;
        bool csv, text;
        const char* want;
    } cases[] = {
        {"0", "A", 42, "", false, false, "A-42"},
        {"0", "A", 42, "", false, true, "Retail-42"},
        {"0", "B", 7, "", false, false, "BX-7"},
        {"0", "*", 5, "", false, false, "*-5"},
        {"0", "A", 42, "", true, false, "A-42"},
        {"1", "A", 75, "", false, false, "2/25"},
        {"1", "A", 50, "", false, false, "1/50"},
        {"1", "A", 75, "", true, false, "'2/25"},
        {"2", "A", 200, "", false, false, "2/100"},
        {"2", "A", 201, "", false, false, "3/1"},
        {"3", "A", 75, "", false, false, "2/75"},
        {"4", "A", 150, "", false, false, "2/150"},
        {"5", "A", 42, "GST/24", false, false, "GST/24-42"},
    };
    // BILLN formats the current btemp record's number in the style F_BNO names. In style 1, 75
    // becomes "2/25" and 50 becomes "1/50", and in style 2, 201 becomes "3/1". The csv flag adds a
    // leading apostrophe in style 1 but not to "A-42".
    for (const auto& c : cases) {
        xb::assignMemvar("F_BNO", Value::str(c.style));
        bill(c.bti, c.bnk, "20240601", c.bnk3);
        Value v = Value::str("");
        kx::BILLN(v, c.csv, c.text);
        EXPECT_EQ(v.s(), c.want) << "style " << c.style << " number " << c.bnk;
    }
    // The GST-return form.
    xb::assignMemvar("F_BNO", Value::str("0"));
    // The GST-return form joins series, the year 2024–25 as 2425, and the number padded to five
    // digits.
    xb::assignMemvar("MVLX1", Value::str("$"));
    xb::assignMemvar("O_PRG", Value::str("gst"));
    bill("A", 42, "20240601");
    Value v;
    kx::BILLN(v);
    EXPECT_EQ(v.s(), "A2425-00042");
}

// Given a purchase bill key, BILLN prints the number prefixed by BNK2 and a dash. With "%%" or an
// empty BNK2 the number stands alone. Each call leaves PBTEMP selected.
TEST_F(Numbering, PurchaseBillNumbers) {
    // The key order second, as the purchase routines attach it (the index list's second order is
    // the date: a clash it notes).
    makeTableWith("pbtemp", {{"pbbn1", "BBN"}, {"pbbn", "BBN"}});
    const struct {
        const char* bnk2;
        const char* want;
    } cases[] = {
        {"IN", "IN-123"},
        {"%%", "123"},
        {"", "123"},
        {"*", "*-123"},
    };
    int n = 0;
    for (const auto& c : cases) {
        char key[32];
        std::snprintf(key, sizeof key, "%07d", ++n);
        addRow({{"BBN", Value::str(key)}, {"BNK2", Value::str(c.bnk2)}, {"BNK", Value::num(123)}});
        Value v = Value::str(key);
        kx::BILLN(v);
        EXPECT_EQ(v.s(), c.want) << c.bnk2;
        EXPECT_EQ(xb::aliasName(), "PBTEMP");
    }
    // Key 0000002 is the "%%" row, so the csv flag adds an apostrophe before the bare number.
    Value v = Value::str("0000002");
    kx::BILLN(v, true);
    EXPECT_EQ(v.s(), "'123");
}

// The purchase sets put the date second and the key third, the voucher set the party + status
// second: the key order is found by its key wherever the set puts it.
TEST_F(Numbering, PurchaseBillNumberInEverySetsOrder) {
    const kxtest::IndexList sets[] = {
        {{"pbsc", "BSC"}, {"pbde", "BDE"}, {"pbbn1", "BBN"}},
        {{"pbsc", "BSC"}, {"pbte1", "BSC+BTE"}, {"pbbn1", "BBN"}},
    };
    // In either set the key order is third, yet the lookup finds it by its BBN key and restores
    // order 1 afterwards.
    for (const auto& set : sets) {
        xb::dbCloseAll();
        makeTableWith("pbtemp", set);
        addRow({{"BBN", Value::str("0000007")},
                {"BNK2", Value::str("IN")},
                {"BNK", Value::num(55)},
                {"BSC", Value::str("C0001")},
                {"BDE", Value::str("20240601")}});
        addRow({{"BBN", Value::str("0000003")},
                {"BNK2", Value::str("IN")},
                {"BNK", Value::num(12)},
                {"BSC", Value::str("C0001")},
                {"BDE", Value::str("20240501")}});
        xb::dbSetOrder(1);
        Value v = Value::str("0000007");
        kx::BILLN(v);
        EXPECT_EQ(v.s(), "IN-55") << set[1].first;
        EXPECT_EQ(xb::indexOrd(), 1) << "the caller's order stays";
    }
}

// The sizes from VV and VV1 join into 10, 20, 30, 45, 60. SIZETOCHRG gives the smallest listed
// size not below the input, so 25 gives 30 and 31 gives 45. Above the largest size, or with no
// matching row, the input comes back unchanged.
TEST_F(Numbering, SizeRuleOfTheCodeBook) {
    series(
        "\x97"
        "1",
        "10,20,30", ",45,60", "000");  // VV then VV1: one list of sizes
    const struct {
        double size;
        double want;
    } cases[] = {{5, 10}, {25, 30}, {30, 30}, {31, 45}, {61, 61}};
    for (const auto& c : cases)
        EXPECT_EQ(kx::SIZETOCHRG(c.size,
                                 "\x97"
                                 "1"),
                  c.want)
            << c.size;
    EXPECT_EQ(kx::SIZETOCHRG(25,
                             "\x97"
                             "2"),
              25)
        << "no such row";
}

TEST_F(Numbering, SeriesTextsAndJoinedNumbers) {
    // GETBILLNO prints the series letter or, with the flag, its VV text. Series "1" comes back
    // with a leading apostrophe. GETBNO finds a bill by key, while text starting with "@" yields
    // the nine characters after it.
    bill("A", 42, "20240601");
    EXPECT_EQ(kx::GETBILLNO("A", Value::num(42), false), "A-42");
    EXPECT_EQ(kx::GETBILLNO("A", Value::num(42), true), "Retail-42");
    EXPECT_EQ(kx::GETBILLNO("1", Value::num(42), false), "'1-42");
    EXPECT_EQ(kx::GETBNO("0000001", false), "A-42");
    EXPECT_EQ(kx::GETBNO("0000001", true), "Retail-42");
    EXPECT_EQ(kx::GETBNO("@ABC123456789"), "ABC123456");

    // JOIN_BNO puts the character codes of a two-letter series ahead of a six-digit number: "AB"
    // gives 65 and 66, so 6566 × 10^6 + 42 = 6566000042. A blank series leaves only the number.
    EXPECT_DOUBLE_EQ(kx::JOIN_BNO("AB", 42), 6566000042.0);
    EXPECT_DOUBLE_EQ(kx::JOIN_BNO("  ", 42), 42);
    const struct {
        const char* series;
        double number;
        const char* back;
    } trips[] = {
        {"AB", 42, "AB"}, {"ab", 999999, "AB"}, {"Z9", 0, "Z9"}, {"X", 17, "X "}, {"", 500, "  "},
    };
    // PARSE_BNO reverses the join, with the series in upper case, a single letter padded with a
    // space and an empty series as two spaces.
    for (const auto& t : trips) {
        double n = -1;
        std::string s;
        kx::PARSE_BNO(kx::JOIN_BNO(t.series, t.number), n, s);
        EXPECT_EQ(n, t.number) << t.series;
        EXPECT_EQ(s, t.back) << t.series;
    }
}

// A run reads each series' code-book row once: a change made meanwhile (by another node) is seen
// by the next run, and by no run at all when none is alive.
TEST_F(Numbering, ARunReadsEachSeriesOnce) {
    // Changes a series' VV directly in sysfirm under a record lock, scanning in natural order and
    // then restoring the order.
    auto retitle = [](const char* vn, const char* vv) {
        xb::dbSelectArea(std::string_view("sysfirm"));
        const int order = xb::indexOrd();
        xb::dbSetOrder(0);
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (xb::alltrim(xb::fieldGet("VN").s()) == vn && xb::rLock()) {
                xb::fieldPut("VV", Value::str(vv));
                xb::dbCommit();
                xb::dbUnlock();
            }
        xb::dbSetOrder(order);
    };
    EXPECT_EQ(kx::GETBILLNO("A", Value::num(7), true), "Retail-7");
    {
        // A SeriesRun keeps each code-book row as first read during its life. Series A stays
        // "Retail" after the change, while B is read when first asked for.
        kx::SeriesRun run;
        EXPECT_EQ(kx::GETBILLNO("A", Value::num(7), true), "Retail-7");
        retitle("8A", "Counter");
        EXPECT_EQ(kx::GETBILLNO("A", Value::num(8), true), "Retail-8");  // as the run read it
        EXPECT_EQ(kx::GETBILLNO("B", Value::num(1), true), "BX-1");      // another series: read now
        {
            // A nested run reads afresh and sees "Counter". Once it ends, the outer run's earlier
            // reading applies again.
            kx::SeriesRun inner;
            EXPECT_EQ(kx::GETBILLNO("A", Value::num(9), true), "Counter-9");
        }
        EXPECT_EQ(kx::GETBILLNO("A", Value::num(9), true), "Retail-9");
        EXPECT_EQ(kx::seriesInfo('8', "S").shared, "ST");
    }
    // With no run alive, every call reads the code book, so the change is seen.
    EXPECT_EQ(kx::GETBILLNO("A", Value::num(10), true), "Counter-10");
    kx::SeriesRun next;
    EXPECT_EQ(kx::GETBILLNO("A", Value::num(11), true), "Counter-11");
}

}  // namespace
