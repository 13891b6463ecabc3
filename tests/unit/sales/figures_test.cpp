// The sales and purchase figures of a period over a small fixture of bills written straight into
// the demo firm's tables: series-wise (credit, cash, pending), item-wise with the bill counted once
// per item, by salesman, item format 2 with the "Other amount" row, and the work table tcash1.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "billing/saving.h"
#include "billing/tablesets.h"
#include "core/fields.h"
#include "core/locking.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "print/output.h"
#include "runtime/dbf/dbf.h"
#include "runtime/out/printer.h"
#include "runtime/sys/files.h"
#include "runtime/value/strings.h"
#include "runtime/vars/procs.h"
#include "sales/figures.h"
#include "sales/procs.h"
#include "support/demo_firm.h"

namespace {

using kx::fnum;
using kx::ftext;
using xb::Value;

class Figures : public kxtest::DemoFirm {
protected:
    void SetUp() override {
        DemoFirm::SetUp();
        // The tables that the base setup opens are used below, so a fatal failure there ends this
        // setup at once.
        if (HasFatalFailure()) return;
        kx::registerSalesProcs();
        // The value of MVL decides which figure letters exist: "A" gives "ISWF", as
        // OnlyEditionsAAndKHaveFigures checks, so every test here starts with that set.
        kx::rs::MVL.set(Value::str("A"));
        kx::rs::MVL0.set(Value::str(" "));
        std::string why;
        ASSERT_TRUE(kx::openSaleTables(&why)) << why;
        kx::indexBillTables();
        // Credit bill A: 2 x 00004 @ 450 and 1 x 00003 @ 100 (salesman 1), 1,000.00 in all.
        bill("9000001", "A", "20260510", "0", "", 1000, {{"00004", 2, 900, "1"}, {"00003", 1, 100, "2"}});
        // Cash bill A: 1 x 00004 @ 450 and 1 x 00004 @ 450, 918.00 (18.00 of bottom charges).
        bill("9000002", "A", "20260511", "1", "", 918, {{"00004", 1, 450, "1"}, {"00004", 1, 450, "1"}});
        // Pending bill B: 3 x 00003 @ 100.
        bill("9000003", "B", "20260512", "0", "1", 300, {{"00003", 3, 300, "2"}});
        // Outside the range.
        bill("9000004", "A", "20260601", "0", "", 500, {{"00004", 1, 500, "1"}});
    }
    // One bill line. The amount is the line's whole amount, not the rate: 2 x 00004 @ 450 is
    // written as 900. The salesman goes into BGQ.
    struct Line {
        const char* item;
        double qty, amount;
        const char* salesman;
    };
    // Writes the header into btemp, then one row per line into bills with the same BBN and date.
    // Each ADDREC is followed by a commit and UN_LOCK. From the fixture's comments, BCE "0" is
    // credit, BCE "1" is cash and BCE1 "1" is pending.
    static void bill(const std::string& key, const std::string& series, const std::string& date, const std::string& bce,
                     const std::string& bce1, double total, const std::vector<Line>& lines) {
        xb::dbSelectArea(std::string_view("btemp"));
        kx::ADDREC();
        xb::fieldPut("BBN", Value::str(key));
        xb::fieldPut("BTI", Value::str(series));
        xb::fieldPut("BDE", Value::str(date));
        xb::fieldPut("BCE", Value::str(bce));
        xb::fieldPut("BCE1", Value::str(bce1));
        xb::fieldPut("BTOT", Value::num(total, 2));
        xb::dbCommit();
        kx::UN_LOCK();
        // Lines are numbered within each bill and padded to three digits, so ENT runs "001", "002"
        // and so on.
        int ent = 0;
        for (const Line& l : lines) {
            xb::dbSelectArea(std::string_view("bills"));
            kx::ADDREC();
            xb::fieldPut("BBN", Value::str(key));
            xb::fieldPut("ENT", Value::str(xb::padl(std::to_string(++ent), 3, '0')));
            xb::fieldPut("BIC", Value::str(l.item));
            xb::fieldPut("BQY", Value::num(l.qty, 3));
            xb::fieldPut("BAT", Value::num(l.amount, 2));
            xb::fieldPut("BGQ", Value::str(l.salesman));
            xb::fieldPut("BDE", Value::str(date));
            xb::dbCommit();
            kx::UN_LOCK();
        }
    }
    // Keys come back padded, so they are right-trimmed before comparing. The result is nullptr
    // when no row matches, which is why the tests assert before they dereference.
    static const kx::FigureRow* row(const std::vector<kx::FigureRow>& rows, const std::string& key) {
        for (const kx::FigureRow& r : rows)
            if (xb::rtrim(r.key) == key) return &r;
        return nullptr;
    }
};

TEST_F(Figures, SeriesWiseSplitsCreditCashAndPending) {
    // The June bill falls outside the range. Series A takes credit 1000 and cash 918, for a total
    // of 1918, with 2 bills and 2+2 lines. Series B has only the pending 300.
    const std::vector<kx::FigureRow> rows = kx::gatherFigures({false, 'S', "20260501", "20260531"});
    ASSERT_EQ(rows.size(), 2u);
    const kx::FigureRow* a = row(rows, "A0000");
    const kx::FigureRow* b = row(rows, "B0000");
    ASSERT_TRUE(a && b);
    EXPECT_DOUBLE_EQ(a->credit, 1000);
    EXPECT_DOUBLE_EQ(a->cash, 918);
    EXPECT_DOUBLE_EQ(a->pending, 0);
    EXPECT_DOUBLE_EQ(a->total, 1918);
    EXPECT_EQ(a->bills, 2);
    EXPECT_EQ(a->lines, 4);
    EXPECT_DOUBLE_EQ(b->credit, 0);
    EXPECT_DOUBLE_EQ(b->pending, 300);
    EXPECT_DOUBLE_EQ(b->total, 300);
    // The work table keeps the rows.
    xb::dbSelectArea(std::string_view("tcash1"));
    // tcash1 holds one record per gathered row, and its first record is series A.
    EXPECT_EQ(xb::lastRec(), 2u);
    xb::dbGoTop();
    EXPECT_DOUBLE_EQ(fnum("TOTAL"), 1918);
}

TEST_F(Figures, ItemsCountABillOncePerItem) {
    // For 00004: qty 2+1+1=4, amount 900+450+450=1800 and 3 lines, but only 2 bills, because bill
    // 9000002's two lines of 00004 count once. For 00003: qty 1+3=4 and amount 100+300=400.
    const std::vector<kx::FigureRow> rows = kx::gatherFigures({false, 'I', "20260501", "20260531"});
    ASSERT_EQ(rows.size(), 2u);
    const kx::FigureRow* four = row(rows, "00004");
    const kx::FigureRow* three = row(rows, "00003");
    ASSERT_TRUE(four && three);
    EXPECT_DOUBLE_EQ(four->qty, 4);
    EXPECT_DOUBLE_EQ(four->amount, 1800);
    EXPECT_EQ(four->lines, 3);
    EXPECT_EQ(four->bills, 2);
    EXPECT_DOUBLE_EQ(three->qty, 4);
    EXPECT_DOUBLE_EQ(three->amount, 400);
    EXPECT_EQ(three->bills, 2);
    // Rows in name order.
    EXPECT_LE(rows[0].name, rows[1].name);
}

TEST_F(Figures, SalesmenAndTheOtherAmount) {
    const std::vector<kx::FigureRow> men = kx::gatherFigures({false, 'W', "20260501", "20260531"});
    ASSERT_EQ(men.size(), 2u);
    ASSERT_TRUE(row(men, "a1000") && row(men, "a2000"));
    EXPECT_DOUBLE_EQ(row(men, "a1000")->amount, 1800);
    EXPECT_DOUBLE_EQ(row(men, "a2000")->amount, 400);
    // Format 2: the bills' totals (2,218.00) exceed the lines (2,200.00) by the bottom charges.
    const std::vector<kx::FigureRow> f = kx::gatherFigures({false, 'F', "20260501", "20260531"});
    // Two item rows plus the "Other amount" row. That row carries 1000+918+300=2218 less the
    // lines' 2200, which is 18.
    ASSERT_EQ(f.size(), 3u);
    EXPECT_EQ(f.back().name, "Other amount");
    EXPECT_DOUBLE_EQ(f.back().amountTax, 18);
    const std::vector<std::string> text = kx::figureText({false, 'F', "20260501", "20260531"}, f);
    // The title shows the asked dates as dd/mm/yyyy.
    EXPECT_EQ(text.front(), "Sales figures w.e.f. 01/05/2026 to 31/05/2026");
    EXPECT_NE(text[4].find("Other amount"), std::string::npos);
}

TEST_F(Figures, OnlyEditionsAAndKHaveFigures) {
    // Only MVL "A" and "K" yield letters; any other value yields an empty string.
    EXPECT_EQ(kx::figureLetters(false), "ISWF");
    kx::rs::MVL.set(Value::str("K"));
    EXPECT_EQ(kx::figureLetters(false), "ISG");
    kx::rs::MVL.set(Value::str("X"));
    EXPECT_EQ(kx::figureLetters(false), "");
}

// The summary printed into a text file through the heading rows of sys3: the firm, the title and
// the columns under "S01" (series-wise) or "s01", each row, then the totals between rules.
TEST_F(Figures, TheSummaryPrintsThroughItsHeadingRows) {
    // Both the series-wise and the item-wise summaries must meet the same layout checks.
    for (const char letter : {'S', 'I'}) {
        SCOPED_TRACE(letter);
        const kx::FigureAsk ask{false, letter, "20260501", "20260531"};
        const std::vector<std::string> text = kx::figureText(ask, kx::gatherFigures(ask));
        // These settings send the print into the file named in MFNAME. They are put back after
        // printing, so the second letter's run starts from the same state.
        kx::rs::SCN1.set(Value::logic(true));
        kx::rs::MFNAME.set(Value::str(firm + "\\figures.txt"));
        kx::rs::PCONTROL.set(Value::str("1"));
        kx::OPRINT("0");
        kx::printFigures(ask, text);
        kx::OPRINT("1");
        xb::setPrinterTo("");
        kx::rs::SCN1.set(Value::logic(false));
        kx::rs::PCONTROL.set(Value::str("0"));
        const std::string printed = xb::memoRead(firm + "\\figures.txt");
        std::vector<std::string> lines;
        // Splits on '\n', strips a trailing '\r' and right blanks, and drops empty lines. The
        // indices below therefore count only lines that carry text.
        for (size_t at = 0; at < printed.size();) {
            size_t end = printed.find('\n', at);
            if (end == std::string::npos) end = printed.size();
            std::string l = printed.substr(at, end - at);
            if (!l.empty() && l.back() == '\r') l.pop_back();
            l = xb::rtrim(l);
            if (!l.empty()) lines.push_back(l);
            at = end + 1;
        }
        const std::string rule(80, '-');
        ASSERT_GE(lines.size(), text.size() + 4);
        EXPECT_NE(lines[0].find("DEMO TRADERS"), std::string::npos);
        EXPECT_NE(lines[1].find(text[0]), std::string::npos);
        EXPECT_NE(lines[1].find("Page : 1"), std::string::npos);
        EXPECT_EQ(lines[2], rule);
        EXPECT_EQ(lines[3], xb::rtrim(text[1]));
        EXPECT_EQ(lines[4], rule);
        // Row i of the text sits three lines lower in print, because text[0] is printed inside the
        // title line and a rule sits both before and after text[1].
        for (size_t i = 2; i + 1 < text.size(); ++i) EXPECT_EQ(lines[i + 3], xb::rtrim(text[i]));
        EXPECT_EQ(lines[text.size() + 2], rule);
        EXPECT_EQ(lines[text.size() + 3], xb::rtrim(text.back()));
    }
}

}  // namespace
