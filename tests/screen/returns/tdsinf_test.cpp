// The tax deposit details screen on the demo firm: four parts a month from 2011, one text a month
// and quarter before; Y stores the rows, anything else keeps the table, Esc changes nothing.
#include <map>
#include <string>
#include <vector>

#include "core/runstate_firm.h"
#include "returns/tdsinf.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "screen_harness.h"
#include "support/demo_firm.h"
#include "support/nodes.h"
#include "ui_fixture.h"

namespace {

using xb::Value;

class TdsInf : public kxtest::DemoFirm {
protected:
    void SetUp() override {
        DemoFirm::SetUp();
        year(2024);
    }
    static void year(int y) {
        kx::rs::DATE1.set(Value::date(xb::dateEncode(y, 4, 1)));
        kx::rs::DATE2.set(Value::date(xb::dateEncode(y + 1, 3, 31)));
    }
    bool run(const std::vector<kxtest::Answer>& answers) {
        shown.clear();
        kxtest::KeyRecorder rec(h.term());
        const bool done = h.run(answers, [] { kx::TDSINF(); });
        for (const auto& shot : rec.shots)
            for (const auto& r : shot.rows) shown += r + "\n";
        return done;
    }
    // The live "n00" rows of area: key -> text.
    std::map<std::string, std::string> stored() {
        xb::dbCloseAll();
        open("area");
        std::map<std::string, std::string> out;
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (const std::string k = xb::alltrim(xb::fieldGet("ACE").s()); !xb::deleted() && k.rfind("n00", 0) == 0)
                out[k] = xb::rtrim(xb::fieldGet("ANE").s());
        xb::dbCloseAll();
        return out;
    }
    static std::string runState(const char* name) {
        const xb::Var v{name};
        return v.exists() && v.value().isStr() ? xb::rtrim(v.value().s()) : std::string("<none>");
    }
    // Enter on the fields left of n.
    static std::vector<kxtest::Answer> enters(int n) {
        std::string keys;
        for (int i = 0; i < n; ++i) keys += "{Enter}";
        return {{"the other fields", keys}};
    }
    static std::vector<kxtest::Answer> with(std::vector<kxtest::Answer> a, const std::vector<kxtest::Answer>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }

    kxtest::ScreenHarness h;
    std::string shown;
};

TEST_F(TdsInf, FromTwentyElevenFourPartsAMonth) {
    const auto answers = with({{"Apr BSR code", "0510308{Enter}"},
                               {"Apr deposit date", "07/05/24{Enter}"},
                               {"Apr challan", "00011{Enter}"},
                               {"Apr receipt", "QRR1{Enter}"}},
                              with(enters(44), {{"store", "Y"}}));
    ASSERT_TRUE(run(answers)) << h.stoppedAt();
    const auto rows = stored();
    ASSERT_EQ(rows.size(), 12u);
    EXPECT_EQ(rows.begin()->first, "n0001");
    EXPECT_EQ(rows.rbegin()->first, "n0012");
    EXPECT_EQ(rows.at("n0004"), "0510308   07/05/24  00011     QRR1");
    EXPECT_EQ(rows.at("n0005"), "");
    EXPECT_EQ(runState("NO4"), "0510308   07/05/24  00011     QRR1");
    // The stored parts come back as the fields' values.
    ASSERT_TRUE(run(with(enters(48), {{"store", "N"}}))) << h.stoppedAt();
    for (const char* head : {"Month", "Bank-BSR-Code", "Date-of-Deposit", "Challan-Sno", "QuarterlyReturnReceiptNo"})
        EXPECT_NE(shown.find(head), std::string::npos) << head;
    EXPECT_NE(shown.find("Apr:   0510308"), std::string::npos) << shown;
    EXPECT_EQ(runState("NO4"), "0510308   07/05/24  00011     QRR1");
}

TEST_F(TdsInf, BeforeTwentyElevenATextAMonthAndQuarter) {
    year(2009);
    const auto answers =
        with({{"Apr", "05/05/09 CH 12{Enter}"}},
             with(enters(11), with({{"Qtr-1", "RCPT 0071{Enter}"}}, with(enters(3), {{"store", "Y"}}))));
    ASSERT_TRUE(run(answers)) << h.stoppedAt();
    EXPECT_NE(shown.find("Enter Date & challan no. of deposit of tax into central govt. a/c"), std::string::npos);
    const auto rows = stored();
    ASSERT_EQ(rows.size(), 16u);
    EXPECT_EQ(rows.at("n0004"), "05/05/09 CH 12");
    EXPECT_EQ(rows.at("n0013"), "RCPT 0071");
    EXPECT_EQ(runState("NO13"), "RCPT 0071");
}

// Esc leaves the table and the run state as they were; an answer other than Y stores nothing but
// leaves the texts in the run state.
TEST_F(TdsInf, EscAndNoStoreNothing) {
    ASSERT_TRUE(run({{"Apr BSR code", "0510308{Esc}"}})) << h.stoppedAt();
    EXPECT_TRUE(stored().empty());
    EXPECT_EQ(runState("NO4"), "<none>");
    ASSERT_TRUE(run(with({{"Apr BSR code", "0510308{Enter}"}}, with(enters(47), {{"store", "N"}})))) << h.stoppedAt();
    EXPECT_TRUE(stored().empty());
    EXPECT_EQ(runState("NO4"), "0510308");
}

// Two nodes store the details at once: every month's row is there once, with one node's text.
TEST_F(TdsInf, TwoNodesStoreTogether) {
    xb::dbCloseAll();
    kxtest::runNodes(
        2, [this](int) { open("area"); },
        [](int node) {
            for (int n = 1; n <= 12; ++n) kx::storeTdsEntry(n, "NODE" + std::to_string(node));
        });
    xb::dbCloseAll();
    open("area");
    std::map<std::string, int> count;
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (const std::string k = xb::alltrim(xb::fieldGet("ACE").s()); !xb::deleted() && k.rfind("n00", 0) == 0) {
            ++count[k];
            EXPECT_EQ(xb::alltrim(xb::fieldGet("ANE").s()).rfind("NODE", 0), 0u) << k;
        }
    xb::dbCloseAll();
    ASSERT_EQ(count.size(), 12u);
    for (const auto& [k, c] : count) EXPECT_EQ(c, 1) << k;
}

}  // namespace
