// The activity list's work tables: rows of a row head + column head + period, the activity and
// shift columns of the rows' time codes, the grand totals and shares, month-to-date and
// year-to-date quantities.
#include <cmath>
#include <string>
#include <vector>

#include "accounts/issue_sheet.h"
#include "core/fields.h"
#include "core/runstate.h"
#include "stock_fixture.h"

namespace {

using xb::Value;

class ActivityList : public kxtest::StockSet {
protected:
    void SetUp() override {
        StockSet::SetUp();
        if (HasFatalFailure()) return;
        // Time codes: R0001 with no activity column, R0002 in activity 3 of shift 2, R0003 out of range.
        add("area1", {{"ACE", Value::str("R0001")}, {"ANE", Value::str("MORNING")}, {"IAMT", Value::num(0)}});
        add("area1", {{"ACE", Value::str("R0002")},
                      {"ANE", Value::str("EVENING")},
                      {"IAMT", Value::num(3)},
                      {"ANE2", Value::str("2")}});
        add("area1", {{"ACE", Value::str("R0003")},
                      {"ANE", Value::str("NIGHT")},
                      {"IAMT", Value::num(30)},
                      {"ANE2", Value::str("7")}});
    }
    // An issue of the item from stock head 00001, posted, its godown rows given the time code.
    void issue(const std::string& date, const char* item, double qty, const char* time, double rate = 0) {
        stockVoucher(date);
        stockLine("I", "1", item, qty, rate);
        ASSERT_EQ(post(), "");
        // The rows of the voucher just posted: the highest key.
        xb::dbSelectArea(std::string_view("godown"));
        std::string last;
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip(1))
            if (!xb::deleted() && kx::ftext("GVR") > last && kx::ftext("GVR")[0] == 's') last = kx::ftext("GVR");
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip(1)) {
            if (xb::deleted() || kx::ftext("GVR") != last) continue;
            kx::RECLOCK();
            xb::fieldPut("TIME", Value::str(time));
            xb::dbCommit();
            kx::UN_LOCK();
        }
    }
    // The rows of a work table: row head, column head + period, date, quantity, then each
    // activity or shift column that holds a quantity.
    static std::string whole(double v) { return std::to_string(std::lround(v)); }
    static std::vector<std::string> rows(const char* alias) {
        std::vector<std::string> out;
        xb::dbSelectArea(std::string_view(alias));
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip(1)) {
            std::string r = kx::ftextTrim("IIC") + "|" + kx::ftextTrim("IIC1") + "|" + kx::ftextTrim("ENTDT") + " " +
                            whole(kx::fnum("QTD"));
            for (int i = 1; i <= 24; ++i)
                if (const double q = kx::fnum("QTP" + std::to_string(i)); q != 0)
                    r += " a" + std::to_string(i) + "=" + whole(q) + "(" +
                         whole(kx::fnum("QTP" + std::to_string(i) + "P")) + "%)";
            for (int i = 1; i <= 4; ++i)
                if (const double q = kx::fnum("QTS" + std::to_string(i)); q != 0)
                    r += " s" + std::to_string(i) + "=" + whole(q);
            out.push_back(r);
        }
        return out;
    }
    // The key of the stock voucher posted last.
    static std::string lastVoucher() {
        xb::dbSelectArea(std::string_view("godown"));
        std::string last;
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip(1))
            if (!xb::deleted() && kx::ftext("GVR") > last && kx::ftext("GVR")[0] == 's') last = kx::ftext("GVR");
        return xb::alltrim(last);
    }
    std::string monthStart() const { return std::max(yearStart, day.substr(0, 6) + "01"); }
};

// Month-wise, two issues of one item in one month make one row keyed with that month and the
// sum; a time code whose IAMT is 0, a blank code and a code out of range all count in activity
// column 1 and shift 1; IAMT 3 with shift "2" in activity 3 and shift 2.
TEST_F(ActivityList, MonthWiseRowsAndTheColumnsOfTheTimeCodes) {
    issue(monthStart(), "00003", 2, "R0001");
    issue(day, "00003", 3, "R0002");
    issue(day, "00003", 4, "");
    issue(day, "00004", 1, "R0003");
    kx::IssueSheet s;
    s.from = monthStart();
    s.to = day;
    s.rowHead = kx::SheetHead::Item;
    s.columnHead = kx::SheetHead::StockAccount;
    s.summary = kx::SheetSummary::Month;
    ASSERT_EQ(kx::buildIssueSheet(s), 2);
    const std::string month = day.substr(0, 6);
    EXPECT_EQ(rows("TPROD"),
              (std::vector<std::string>{
                  "00003|00001" + month.substr(0, 5) + "|" + month + "01 9 a1=6(86%) a3=3(100%) s1=6 s2=3",
                  "00004|00001" + month.substr(0, 5) + "|" + month + "01 1 a1=1(14%) s1=1",
              }));
    EXPECT_EQ(rows("TPROD1"), (std::vector<std::string>{"|| 10 a1=7(0%) a3=3(0%) s1=7 s2=3"}));
    xb::dbSelectArea(std::string_view("TPROD"));
    xb::dbGoTop();
    EXPECT_EQ(kx::ftextTrim("IIN"), "WIRELESS KEYBOARD");
}

TEST(ActivityListColumns, AnUnknownTimeCodeCountsInTheFirstColumns) {
    const kx::SheetColumns c = kx::sheetColumns("");
    EXPECT_EQ(c.activity, 1);
    EXPECT_EQ(c.shift, 1);
}

// Consolidated, by date and by entry; values at the line's rate; the month-to-date and
// year-to-date rows count what came before the start date too.
TEST_F(ActivityList, ConsolidatedValuesAndToDateRows) {
    if (yearStart >= day) GTEST_SKIP() << "the demo day is the first of the year";
    issue(yearStart, "00003", 5, "", 10);
    issue(day, "00003", 2, "", 12.5);
    kx::IssueSheet s;
    s.from = s.to = day;
    s.rowHead = kx::SheetHead::Item;
    s.columnHead = kx::SheetHead::Godown;
    s.values = s.monthToDate = s.yearToDate = true;
    ASSERT_EQ(kx::buildIssueSheet(s), 1);
    xb::dbSelectArea(std::string_view("TPROD"));
    xb::dbGoTop();
    EXPECT_DOUBLE_EQ(kx::fnum("QTD"), 2);
    EXPECT_DOUBLE_EQ(kx::fnum("AMT"), 25);
    EXPECT_EQ(xb::right(kx::ftext("IIC1"), 5), "00000");
    double year = 0;
    xb::dbSelectArea(std::string_view("TPROD2"));
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip(1))
        if (xb::right(kx::ftextTrim("IIC1"), 1) == "Y") year += kx::fnum("QTD");
    EXPECT_DOUBLE_EQ(year, 7);
}

// The row heads and their order: a group head reads the edition's group chosen (IVC + "0000",
// a five-character stock group as it is; edition K's IIG); item rows follow the sort keys (the
// first group key names the field the body groups by); edition K's bulk is the quantity times the
// item's IQU; the vouchers picked alone count.
TEST_F(ActivityList, GroupsSortKeysBulkAndPickedVouchers) {
    issue(day, "00003", 2, "");
    const std::string first = lastVoucher();
    issue(day, "00004", 3, "");
    setItem("00003", "IVC", Value::str("B"));
    setItem("00004", "IVC", Value::str("A"));
    setItem("00003", "IGP3", Value::str("S0009"));
    setItem("00004", "IGP3", Value::str("S0001"));
    setItem("00003", "IIG", Value::str("K0002"));
    setItem("00004", "IIG", Value::str("K0001"));
    setItem("00003", "IQU", Value::num(2.5, 4));
    const Value edition = kx::rs::MVL.get();
    struct Case {
        const char* what;
        const char* edition;
        kx::SheetHead row;
        int group;
        std::vector<kx::SheetSortKey> keys;
        bool firstOnly;
        std::vector<std::string> rows;  // IIC, then QTD and QBD
    } cases[] = {
        {"group 0", "A", kx::SheetHead::Group, 0, {}, false, {"A0000 3 0", "B0000 2 0"}},
        {"stock group", "A", kx::SheetHead::Group, 1, {}, false, {"S0001 3 0", "S0009 2 0"}},
        {"by item code", "A", kx::SheetHead::Item, 0, {}, false, {"00003 2 0", "00004 3 0"}},
        {"by group 0", "A", kx::SheetHead::Item, 0, {kx::SheetSortKey::Group0}, false, {"00004 3 0", "00003 2 0"}},
        {"picked voucher", "A", kx::SheetHead::Item, 0, {}, true, {"00003 2 0"}},
        {"edition K group", "K", kx::SheetHead::Group, 0, {}, false, {"K0001 3 0", "K0002 2 5"}},
    };
    for (const Case& c : cases) {
        kx::rs::MVL.set(Value::str(c.edition));
        kx::IssueSheet s;
        s.from = s.to = day;
        s.rowHead = c.row;
        s.rowGroup = c.group;
        s.columnHead = kx::SheetHead::StockAccount;
        s.sortKeys = c.keys;
        if (c.firstOnly) s.vouchers = {first};
        ASSERT_EQ(kx::buildIssueSheet(s), int(c.rows.size())) << c.what;
        std::vector<std::string> got;
        xb::dbSelectArea(std::string_view("TPROD"));
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip(1))
            got.push_back(kx::ftextTrim("IIC") + " " + whole(kx::fnum("QTD")) + " " + whole(kx::fnum("QBD")));
        EXPECT_EQ(got, c.rows) << c.what;
    }
    kx::rs::MVL.set(edition);
    EXPECT_EQ(kx::sheetSortField({kx::SheetSortKey::Alphabetic, kx::SheetSortKey::Group0}), "GRP4");
    EXPECT_EQ(kx::sheetSortField({kx::SheetSortKey::UserCode}), "");
    EXPECT_EQ(kx::sheetGroupCode("B"), "B0000");
    EXPECT_EQ(kx::sheetGroupCode("S0009"), "S0009");
}

// Values by each costing of an issue of 15 after receipts of 10 at 100.00 and 10 at 130.00 before
// the period: first in, first out 1,650.00 (110.00 a unit), the item master's 90.00 a unit, the
// last purchase's 125.00 a unit (500.00 for 4); the issue's own rate is 0.
TEST_F(ActivityList, ValuesByEachCosting) {
    if (yearStart >= day) GTEST_SKIP() << "the demo day is the first of the year";
    for (const double rate : {100.0, 130.0}) {
        stockVoucher(yearStart);
        stockLine("R", "0", "00003", 10, rate);
        ASSERT_EQ(post(), "");
    }
    issue(day, "00003", 15, "");
    setItem("00003", "IPE2", Value::num(90, 2));
    add("pbills", {{"BBN", Value::str("z000009")},
                   {"ENT", Value::str("001")},
                   {"BIC", Value::str("00003")},
                   {"BQY", Value::num(4)},
                   {"BAT", Value::num(500)},
                   {"BDE", Value::str(yearStart)}});
    const struct {
        int costing;
        double amount;
    } cases[] = {{0, 1650}, {1, 1350}, {2, 1875}};
    for (const auto& c : cases) {
        kx::IssueSheet s;
        s.from = s.to = day;
        s.rowHead = kx::SheetHead::Item;
        s.columnHead = kx::SheetHead::Godown;
        s.values = true;
        s.costing = c.costing;
        ASSERT_EQ(kx::buildIssueSheet(s), 1) << c.costing;
        xb::dbSelectArea(std::string_view("TPROD"));
        xb::dbGoTop();
        EXPECT_DOUBLE_EQ(kx::fnum("AMT"), c.amount) << c.costing;
    }
}

}  // namespace
