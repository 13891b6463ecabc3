// The broker reports on the worked example: the rows each kind gathers into vcash, the built-in
// layouts' figures, and the bills left out (other brokers, no broker, outside the period).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/fields.h"
#include "core/runstate.h"
#include "reports/broker.h"
#include "reports/broker_report.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "support/analysis_firm.h"

namespace {

using kx::broker::Kind;
using xb::Value;

struct Got {
    std::string part, vtr, iic;
    double qty, amount;
};

std::vector<Got> rows() {
    std::vector<Got> out;
    xb::dbSelectArea(std::string_view("vcash"));
    xb::dbSetOrder(0);
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        out.push_back(
            {kx::ftextRtrim("PART"), kx::ftextRtrim("VTR"), kx::ftextRtrim("IIC"), kx::fnum("DRAT"), kx::fnum("CRAT")});
    return out;
}

std::string readAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class BrokerReport : public kxtest::AnalysisFirm {
protected:
    kx::broker::Request request(Kind kind, const std::string& code, int toMonth = 6, int toDay = 30) const {
        kx::broker::Request r;
        r.kind = kind;
        r.code = code;
        r.from = date(4, 1);
        r.to = date(toMonth, toDay);
        return r;
    }
};

TEST_F(BrokerReport, EachKindGathersItsRows) {
    struct Want {
        std::string partOrVtr;  // the item or broker code of a totals row (PART 6-10), the bill key of a bill row
        double qty, amount;
    };
    struct Case {
        const char* what;
        Kind kind;
        std::string code;
        std::vector<Want> want;
    };
    const Case cases[] = {
        {"Dalal-Item(s) of H0001", Kind::DalalItems, "H0001", {{"00004", 10, 4500}, {"00003", 6, 7500}}},
        {"Dalal-Bill(s) of H0001", Kind::DalalBills, "H0001", {{"s" + april5, 14, 9500}, {"s" + may12, 2, 2500}}},
        // The cash bill of S0004 has no broker: no row under a blank name.
        {"Item-Dalal(s) of 00003", Kind::ItemDalals, "00003", {{"H0001", 6, 7500}}},
        {"Item-Bill(s) of 00003", Kind::ItemBills, "00003", {{"s" + april5, 4, 5000}, {"s" + may12, 2, 2500}}},
        {"a broker without bills", Kind::DalalItems, "H0002", {}},
    };
    for (const Case& c : cases) {
        const long n = kx::broker::gather(request(c.kind, c.code));
        const std::vector<Got> got = rows();
        ASSERT_EQ(n, long(c.want.size())) << c.what;
        ASSERT_EQ(got.size(), c.want.size()) << c.what;
        const bool bills = c.kind == Kind::DalalBills || c.kind == Kind::ItemBills;
        for (size_t i = 0; i < got.size(); ++i) {
            const std::string key = bills ? got[i].vtr : xb::rtrim(xb::substr(got[i].part, 6, 5));
            EXPECT_EQ(key, c.want[i].partOrVtr) << c.what << " row " << i;
            EXPECT_DOUBLE_EQ(got[i].qty, c.want[i].qty) << c.what << " row " << i;
            EXPECT_DOUBLE_EQ(got[i].amount, c.want[i].amount) << c.what << " row " << i;
            if (bills) {
                EXPECT_EQ(got[i].iic, "H0001") << c.what;
                EXPECT_EQ(got[i].part.rfind("Bill:", 0), 0u) << got[i].part;
                EXPECT_NE(got[i].part.find("::"), std::string::npos) << got[i].part;
            }
        }
    }
}

// A period that ends before May keeps only the bill of 5 April.
TEST_F(BrokerReport, ThePeriodBoundsTheBills) {
    EXPECT_EQ(kx::broker::gather(request(Kind::DalalBills, "H0001", 5, 11)), 1);
    EXPECT_EQ(rows().at(0).vtr, "s" + april5);
}

// The built-in layouts print each row and the totals: 16 and 12000.00 for H0001's items.
TEST_F(BrokerReport, BuiltInLayoutsPrintTheRowsAndTotals) {
    struct Case {
        Kind kind;
        std::string code;
        std::vector<std::string> want;
    };
    const Case cases[] = {
        {Kind::DalalItems,
         "H0001",
         {"Dalal:RAMESH DALAL w.e.f. ", "OPTICAL MOUSE", "WIRELESS KEYBOARD", "16.000", "12000.00", "Product name"}},
        {Kind::DalalBills,
         "H0001",
         {"DALAL:RAMESH DALAL w.e.f. ", "9500.00", "2500.00", "12000.00", "Bill Particulars"}},
        {Kind::ItemDalals, "00003", {"Item:WIRELESS KEYBOARD", "RAMESH DALAL:PUNE", "7500.00", "Dalal name"}},
        {Kind::ItemBills, "00003", {"ITEM:WIRELESS KEYBOARD", "5000.00", "2500.00", "7500.00"}},
    };
    for (const Case& c : cases) {
        const kx::broker::Request r = request(c.kind, c.code);
        ASSERT_GE(kx::broker::gather(r), 1);
        kx::broker::printBuiltIn(r, "C:\\DALAL.TXT");
        const std::string out = readAll(root / "dalal.txt");
        for (const std::string& w : c.want) EXPECT_NE(out.find(w), std::string::npos) << w << "\n" << out;
    }
}

// The run state the bodies of 066 and 067 read.
TEST_F(BrokerReport, RunStateForTheNumberedFormats) {
    kx::broker::setRunState(request(Kind::ItemDalals, "00003"));
    EXPECT_EQ(xb::Var("MOPT").text(), "2");
    EXPECT_EQ(xb::Var("QBIC").text(), "00003");
    EXPECT_EQ(xb::Var("QBSC").text(), "");
    EXPECT_EQ(xb::Var("MDATE1").text(), date(4, 1));
    EXPECT_EQ(xb::Var("MDATE2").text(), date(6, 30));
}

// The rows gathered are the rows the bodies of formats 066 and 067 print.
TEST_F(BrokerReport, TheBodiesPrintTheGatheredRows) {
    auto var = [](const char* name) {
        const Value* v = xb::findMemvar(name);
        return v && v->isStr() ? xb::alltrim(v->s()) : std::string();
    };
    const kx::broker::Request items = request(Kind::DalalItems, "H0001");
    ASSERT_EQ(kx::broker::gather(items), 2);
    kx::broker::setRunState(items);
    kx::broker::REPO067();
    EXPECT_EQ(var("H007"), "RAMESH DALAL");
    EXPECT_EQ(var("C002"), "WIRELESS KEYBOARD");  // the last row
    EXPECT_EQ(var("B006"), "16.000");
    EXPECT_EQ(var("B008"), "12000.00");

    const kx::broker::Request bills = request(Kind::DalalBills, "H0001");
    ASSERT_EQ(kx::broker::gather(bills), 2);
    kx::broker::setRunState(bills);
    kx::broker::REPO066();
    EXPECT_EQ(var("C004"), "SHREE GANESH STORES");
    EXPECT_EQ(var("C013"), "WIRELESS KEYBOARD");  // the first line of the bill of 12 May
    EXPECT_EQ(var("B010"), "7500.00");            // the first lines: 5000.00 and 2500.00
}

}  // namespace
