// The cross-tab analysis on the worked example: dealers by months, the entries kept by the option,
// the bands of day columns, the year letters of the period members and the firms read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/runstate.h"
#include "reports/analysis_crosstab.h"
#include "reports/analysis_work.h"
#include "runtime/dbf/dbf.h"
#include "runtime/term/screen.h"
#include "runtime/value/strings.h"
#include "support/analysis_firm.h"

namespace {

namespace ct = kx::crosstab;

class CrossTab : public kxtest::AnalysisFirm {
protected:
    ct::Request request(std::vector<kx::PickMember> dealers) const {
        ct::Request r;
        r.rowDim = ct::Dealers;
        r.colDim = ct::Months;
        r.rows = std::move(dealers);
        r.from = date(4, 1);
        r.to = date(6, 30);
        r.measure = ct::Measure::Amount;
        ct::WIND3B(ct::Months, r.from, r.to, r.cols);
        return r;
    }
    static std::vector<kx::PickMember> dealers(std::initializer_list<const char*> codes) {
        std::vector<kx::PickMember> out;
        for (const char* c : codes) out.push_back({c, c, ""});
        return out;
    }
    // The printed line of a row (its name first) and the cells of it, split at the bars.
    static std::vector<std::string> cellsOf(const std::vector<std::string>& lines, const std::string& name) {
        for (const std::string& l : lines)
            if (l.rfind(name, 0) == 0) {
                std::vector<std::string> cells;
                size_t at = l.find('\xB3');
                while (at != std::string::npos) {
                    const size_t next = l.find('\xB3', at + 1);
                    if (next == std::string::npos) break;
                    cells.push_back(l.substr(at + 1, next - at - 1));
                    at = next;
                }
                return cells;
            }
        return {};
    }
};

TEST_F(CrossTab, DealersByMonthsOnlyAmount) {
    const ct::Request r = request(dealers({"S0001", "S0002", "S0004"}));
    const ct::Table t = ct::build(r);
    ASSERT_EQ(t.cols.size(), 3u);
    const std::string yy = std::to_string(year);
    EXPECT_EQ(t.cols[0].name, "Apr'" + yy);
    EXPECT_EQ(t.cols[2].name, "Jun'" + yy);
    ASSERT_EQ(t.rows.size(), 3u);
    EXPECT_EQ(t.rows[0].code, "S0001");  // descending by amount
    EXPECT_EQ(t.rows[1].code, "S0002");
    EXPECT_EQ(t.rows[2].code, "S0004");
    const std::vector<std::string> ls = ct::lines(r, t);
    struct Want {
        const char* row;
        std::vector<std::string> cells;
    };
    const Want want[] = {
        {"S0001", {"    9500", "    2500", "   --   ", "   12000", "    4000"}},
        {"S0002", {"   --   ", "    2250", "   --   ", "    2250", "     750"}},
        {"S0004", {"   --   ", "   --   ", "    1250", "    1250", "     417"}},
    };
    for (const Want& w : want) EXPECT_EQ(cellsOf(ls, w.row), w.cells) << w.row;
    // The band's heading, and a dotted line of 136 after each row.
    EXPECT_NE(ls[1].find("Desc. of Dealers  (1)"), std::string::npos) << ls[1];
    EXPECT_NE(ls[1].find("  Total"), std::string::npos);
    EXPECT_NE(ls[1].find("   Avg."), std::string::npos);
    int dotted = 0;
    for (const std::string& l : ls) {
        EXPECT_LE(l.size(), 136u) << l;
        if (l == std::string(136, '.')) ++dotted;
    }
    EXPECT_EQ(dotted, 3);
}

TEST_F(CrossTab, EntriesKeptByTheOption) {
    struct Case {
        ct::Entries entries;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {ct::Entries::All, {"S0001", "S0002", "S0004", "S0003"}},
        {ct::Entries::NonZero, {"S0001", "S0002", "S0004"}},
        {ct::Entries::Zero, {"S0003"}},
    };
    for (const Case& c : cases) {
        ct::Request r = request(dealers({"S0001", "S0002", "S0003", "S0004"}));
        r.entries = c.entries;
        const ct::Table t = ct::build(r);
        std::vector<std::string> got;
        for (const ct::Member& m : t.rows) got.push_back(m.code);
        EXPECT_EQ(got, c.rows) << int(c.entries);
    }
}

// Thirteen day columns print in two bands, the second ending with the total and the average.
TEST_F(CrossTab, ThirteenDaysPrintInTwoBands) {
    ct::Request r = request(dealers({"S0001"}));
    r.colDim = ct::Days;
    r.cols.clear();
    r.from = date(4, 1);
    r.to = date(4, 13);
    ct::WIND3B(ct::Days, r.from, r.to, r.cols);
    ASSERT_EQ(r.cols.size(), 13u);
    EXPECT_EQ(r.cols[4].name, "05/04/" + std::to_string(year));
    const ct::Table t = ct::build(r);
    const std::vector<std::string> ls = ct::lines(r, t);
    std::vector<std::string> heads;
    for (const std::string& l : ls)
        if (l.rfind("Desc. of Dealers", 0) == 0) heads.push_back(l);
    ASSERT_EQ(heads.size(), 2u);
    EXPECT_EQ(heads[0].find("  Total"), std::string::npos);
    EXPECT_NE(heads[1].find("13/04/"), std::string::npos) << heads[1];
    EXPECT_NE(heads[1].find("  Total \xB3   Avg. \xB3"), std::string::npos) << heads[1];
    // 5 April's bill in the first band; the total in the second.
    EXPECT_EQ(cellsOf(ls, "S0001").at(4), "    9500");
}

// The year letter passes "Z" in 2026 and keeps the days of the period in order.
TEST_F(CrossTab, YearLettersKeepTheirOrder) {
    EXPECT_EQ(ct::yearLetter(2017), "R");
    EXPECT_EQ(ct::yearLetter(2025), "Z");
    EXPECT_EQ(ct::yearLetter(2026), "[");
    std::vector<kx::PickMember> months;
    ct::WIND3B(ct::Months, "20251101", "20260228", months);
    ASSERT_EQ(months.size(), 4u);
    for (size_t i = 1; i < months.size(); ++i) EXPECT_LT(months[i - 1].code, months[i].code);
    EXPECT_EQ(months[2].name, "Jan'2026");
    std::vector<kx::PickMember> total;
    ct::WIND3B(ct::OnlyTotal, "", "", total);
    ct::WIND3B(ct::OnlyTotal, "", "", total);
    ASSERT_EQ(total.size(), 1u);
    EXPECT_EQ(total[0].code, "00000");
    EXPECT_EQ(total[0].name, "Total all");
}

// Firms read one after the other: a firm whose folder is missing is told and left out.
TEST_F(CrossTab, FirmsOfAConsolidation) {
    ct::Request r = request(dealers({"S0001"}));
    r.firms = "AQ";
    term->type("{Enter}");
    const ct::Table t = ct::build(r);
    ASSERT_EQ(t.rows.size(), 1u);
    EXPECT_DOUBLE_EQ(t.rows[0].amount, 12000);
    EXPECT_EQ(term->keysLeft(), 0u);  // the warning on Q waited for its key
    // The firm's tables are closed again.
    EXPECT_EQ(xb::areaOf("XTHEAD"), 0);
}

// Area-wise: dealers by their area's name, then by name, the first of each area named with its area.
TEST_F(CrossTab, AreaWiseOrder) {
    ct::Request r = request(dealers({"S0002", "S0004", "S0001"}));
    for (kx::PickMember& m : r.rows) m.name = kx::analysis::nameOf(kx::analysis::CodeKind::Account, m.code);
    r.order = ct::Order::AreaWise;
    const ct::Table t = ct::build(r);
    std::vector<std::string> got;
    for (const ct::Member& m : t.rows) got.push_back(m.name);
    EXPECT_EQ(got, (std::vector<std::string>{"RAJU ELECTRONICS (00001)", "SHREE GANESH STORES",
                                             "KAVERI DISTRIBUTORS (00002)"}));
}

// Marketing entries are read from mktg and mktg1, not from the bills: the dealers' amounts, the
// responsible person as the broker, and in edition K the responses counted one an entry.
TEST_F(CrossTab, MarketingEntries) {
    open("mktg");
    open("mktg1");
    struct Entry {
        const char *key, *party, *resp;
        int month, day;
        std::vector<std::pair<const char*, double>> lines;  // item and amount
    };
    const Entry entries[] = {{"0000001", "S0001", "R0001", 4, 10, {{"00003", 300}, {"00004", 100}}},
                             {"0000002", "S0002", "R0001", 5, 15, {{"00003", 50}}},
                             {"0000003", "S0001", "R0002", 5, 16, {{"00004", 20}}}};
    for (const Entry& e : entries) {
        xb::dbSelectArea(std::string_view("mktg"));
        ASSERT_TRUE(xb::dbAppend());
        xb::fieldPut("BBN", xb::Value::str(e.key));
        xb::fieldPut("BDE", xb::Value::str(date(e.month, e.day)));
        xb::fieldPut("BSC", xb::Value::str(e.party));
        xb::fieldPut("RESP", xb::Value::str(e.resp));
        xb::dbCommit();
        xb::dbUnlock();
        int n = 0;
        for (const auto& [item, amount] : e.lines) {
            xb::dbSelectArea(std::string_view("mktg1"));
            ASSERT_TRUE(xb::dbAppend());
            xb::fieldPut("BBN", xb::Value::str(e.key));
            xb::fieldPut("ENT", xb::Value::str("00" + std::to_string(++n)));
            xb::fieldPut("BIC", xb::Value::str(item));
            xb::fieldPut("BQY", xb::Value::num(1, 3));
            xb::fieldPut("BAT", xb::Value::num(amount, 2));
            xb::dbCommit();
            xb::dbUnlock();
        }
    }
    // Edition K reads items through its own code order.
    xb::dbSelectArea(std::string_view("product"));
    ASSERT_TRUE(xb::dbCreateIndex(firm + "\\kiic", "IIC"));
    struct Case {
        const char* edition;
        int rowDim;
        std::vector<std::string> want;  // each row's cells: April, May, June, total
    };
    const Case cases[] = {
        {"A", ct::Dealers, {"S0001:400,20,0,420", "S0002:0,50,0,50"}},
        {"K", ct::Dalals, {"R0001:400,50,0,450", "R0002:0,20,0,20"}},
        {"K", ct::OtherGroup, {"R0001:1,1,0,2", "R0002:0,1,0,1"}},
    };
    for (const Case& c : cases) {
        kx::rs::MVL.set(xb::Value::str(c.edition));
        ct::Request r = request({});
        r.rowDim = c.rowDim;
        r.source = ct::Source::Marketing;
        const ct::Table t = ct::build(r);
        std::vector<std::string> got;
        for (const ct::Member& m : t.rows) {
            std::string cells = m.code + ":";
            for (const ct::Member& col : t.cols) {
                auto it = t.cells.find(m.code + col.code);
                cells += std::to_string(int(it == t.cells.end() ? 0 : it->second.amount)) + ",";
            }
            got.push_back(cells + std::to_string(int(m.amount)));
        }
        EXPECT_EQ(got, c.want) << c.edition << " rows " << c.rowDim;
    }
}

}  // namespace
