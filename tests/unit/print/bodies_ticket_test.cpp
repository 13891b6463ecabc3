// The kitchen order ticket through the report driver: one ticket a stock group on a page each, or
// one ticket; the lines of the current KOT marked printed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bodies_fixture.h"
#include "core/fields.h"
#include "support/tables.h"

namespace {

using bodytest::Bodies;
using xb::Value;

class Ticket : public Bodies {
protected:
    void SetUp() override {
        Bodies::SetUp();
        if (HasFatalFailure()) return;
        kxtest::createTable(firm, "tbill", kxtest::tableFields("tbill"), {});
        // Two stock groups: the keyboard and the mouse in group G1, the monitor in G2.
        for (const auto& [item, group] : {std::pair{"00003", "G1"}, {"00004", "G1"}, {"00001", "G2"}}) {
            xb::dbSelectArea("product");
            xb::dbSetOrder(1);
            ASSERT_TRUE(xb::dbSeek(Value::str(item), 0)) << item;
            ASSERT_TRUE(xb::dbRLock());
            xb::fieldPut("IGP3", Value::str(group));
            xb::dbCommit();
            xb::dbUnlock();
        }
        for (const auto& [code, name] : {std::pair{"G1", "INPUT DEVICES"}, {"G2", "DISPLAYS"}})
            append("area1", {{"ACE", Value::str(code)}, {"ANE", Value::str(name)}});
        // KOT 12: three lines from the two groups; a line of KOT 11 printed before.
        const struct {
            const char* item;
            double qty;
            int kot;
        } lines[] = {{"00003", 2, 12}, {"00001", 1, 12}, {"00004", 3, 12}, {"00004", 5, 11}};
        int ent = 0;
        for (const auto& l : lines)
            append("tbill", {{"BBN", Value::str("A000012")},
                             {"ENT", Value::str("00" + std::to_string(++ent))},
                             {"BIC", Value::str(l.item)},
                             {"BQY", Value::num(l.qty, 3)},
                             {"KOT", Value::num(l.kot)}});
        kx::body::setVar("MBTI", "A");
        for (const char* v : {"MBNK", "MKOT"}) {
            xb::declarePublic(v);
            *xb::findMemvar(v) = Value::num(12);
        }
        kx::body::setVar("MBDE", "20250410");
    }
};

TEST_F(Ticket, OneTicketAStockGroupOnItsOwnPage) {
    const std::string ticketNo = kx::body::codeBookName("8A") + "-12/12";
    struct Case {
        const char* letter;
        bool byGroup;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"B",
         true,
         {"PAGE 1 " + ticketNo + " INPUT DEVICES", "1 WIRELESS KEYBOARD", "2 OPTICAL MOUSE", "LAST 2",
          "PAGE 2 " + ticketNo + " DISPLAYS", "1 " + kx::seekText("product", "00001", "IIN"), "LAST 1"}},
        {"C",
         false,
         {"PAGE 1 " + ticketNo, "1 WIRELESS KEYBOARD", "2 " + kx::seekText("product", "00001", "IIN"),
          "3 OPTICAL MOUSE", "LAST 3"}},
    };
    for (const Case& k : cases) {
        const std::string key = std::string("062") + k.letter;
        format("062", k.letter, 11, 11);
        line(key + "H", std::string("'PAGE '+H004+' '+H005+' '+H012") + (k.byGroup ? "+H013+H014" : ""));
        line(key + "C", "C001+' '+C002");
        line(key + "B", "'LAST '+B001");
        std::vector<std::string> got;
        for (const std::string& l : nonEmpty(print(key))) got.push_back(xb::rtrim(l));
        EXPECT_EQ(got, k.lines) << k.letter;
    }
    // The lines of KOT 12 are marked printed, the line of KOT 11 is not.
    xb::dbSelectArea("tbill");
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        EXPECT_EQ(kx::ftextTrim("PFLAG"), xb::fieldGet("KOT").n() == 12 ? "A" : "") << kx::ftext("ENT");
}

// With no line of the current KOT a ticket prints its header and footer only, and no line of the
// bill is marked.
TEST_F(Ticket, NoLineOfTheKotPrintsTheHeaderAndFooterOnly) {
    *xb::findMemvar("MKOT") = Value::num(13);
    format("062", "D", 11, 11);
    line("062DH", "'HEAD'+H013");
    line("062DC", "C001+' '+C002");
    line("062DB", "'LAST '+B001");
    EXPECT_EQ(nonEmpty(print("062D")), (std::vector<std::string>{"HEAD", "LAST 0"}));
    xb::dbSelectArea("tbill");
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) EXPECT_EQ(kx::ftextTrim("PFLAG"), "");
}

}  // namespace
