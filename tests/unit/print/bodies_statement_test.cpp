// The account statement's optional work on a small fixture of the demo firm: the bill's
// sub-detail lines picked by the format's conditions, the product groups of the party, the stock
// summary and the quantities of a bill entry (REPO016A).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bodies_fixture.h"
#include "select/ledgerprint.h"
#include "support/tables.h"

namespace {

using bodytest::Bodies;
using xb::Value;

class Statement : public Bodies {
protected:
    void SetUp() override {
        Bodies::SetUp();
        if (HasFatalFailure()) return;
        for (const char* t : {"btemp", "bills", "pbtemp", "pbills", "customer", "nara1"})
            if (xb::areaOf(t) == 0) open(t);
        kxtest::createTable(firm, "ttrans2", kxtest::tableFields("ttrans2"), {});
        addAccount("S0999", "PARTY P");
        // Three product groups: the keyboard in G1, the mouse in G2, the monitor in G3.
        const struct {
            const char* item;
            const char* group;
            double ipe3, nt2, igp6;
        } items[] = {{"00003", "G1", 50, 2, 10}, {"00004", "G2", 25, 1, 5}, {"00001", "G3", 0, 1, 1}};
        for (const auto& i : items) {
            xb::dbSelectArea("product");
            xb::dbSetOrder(1);
            ASSERT_TRUE(xb::dbSeek(Value::str(i.item), 0)) << i.item;
            ASSERT_TRUE(xb::dbRLock());
            xb::fieldPut("IGP3", Value::str(i.group));
            xb::fieldPut("IPE3", Value::num(i.ipe3, 4));
            xb::fieldPut("NT2", Value::num(i.nt2, 4));
            xb::fieldPut("IGP6", Value::num(i.igp6, 4));
            xb::fieldPut("NODC", Value::num(0));
            xb::dbCommit();
            xb::dbUnlock();
        }
        for (const auto& [code, name] : {std::pair{"G1", "INPUT"}, {"G2", "POINTING"}, {"G3", "DISPLAY"}})
            append("area1", {{"ACE", Value::str(code)}, {"ANE", Value::str(name)}});
        // A sale bill of 10 April: 2 keyboards at 300.00, 4 mice at 100.00, two charges, 1180.00.
        append("btemp", {{"BBN", Value::str("0000099")},
                         {"BTI", Value::str("A")},
                         {"BNK", Value::num(99)},
                         {"BDE", Value::str("20250410")},
                         {"BSC", Value::str("S0999")},
                         {"BCE", Value::str("0")},
                         {"BTOT", Value::num(1180, 2)}});
        const struct {
            const char* ent;
            const char* item;
            double qty, rate;
        } lines[] = {{"001", "00003", 2, 300}, {"002", "00004", 4, 100}};
        for (const auto& l : lines)
            append("bills", {{"BBN", Value::str("0000099")},
                             {"ENT", Value::str(l.ent)},
                             {"BIC", Value::str(l.item)},
                             {"BQY", Value::num(l.qty, 3)},
                             {"BPE", Value::num(l.rate, 6)},
                             {"BAT", Value::num(l.qty * l.rate, 2)},
                             {"BGC", Value::str("S0999")}});
        for (const auto& [bdc, amount] : {std::pair{"3A", 100.0}, {"3B", 80.0}})
            append("nara1",
                   {{"BBN", Value::str("s0000099")}, {"BDC", Value::str(bdc)}, {"BNET", Value::num(amount, 2)}});
        // The ledger's detail rows of the bill: its quantities.
        for (const auto& l : lines)
            append("ttrans2", {{"TDE", Value::str("20250410")},
                               {"TTE", Value::str("n")},
                               {"TCE", Value::str("S0999")},
                               {"TVR", Value::str("s0000099")},
                               {"DIC", Value::str(l.item)},
                               {"DQY", Value::num(l.qty, 3)}});
        kx::body::setVar("MDATE1", "20250401");
        kx::body::setVar("MDATE2", "20250430");
        // The ledger: opening 1000.00 Dr and the sale bill.
        kx::ledger::Ledger led;
        const auto entry = [](const char* date, const char* link, const char* source, double debit) {
            kx::ledger::Line ln;
            ln.date = date;
            ln.link = link;
            ln.source = source;
            ln.account = "S0999";
            ln.debit = debit;
            return ln;
        };
        led.lines = {entry("^^^^", "O", "", 1000), entry("20250410", "Ds0000099", "0000099", 1180),
                     entry("zzzzzzzz", "F", "", 2180)};
        led.lines.front().account.clear();
        led.lines.back().account.clear();
        ASSERT_TRUE(kx::ledger::writeWorkTables(led, "S0999"));
    }
    // A line with a condition (the chforms field NZERO1).
    static void conditionalLine(const std::string& nn, const std::string& nd1, const std::string& condition) {
        line(nn, nd1);
        xb::dbSelectArea("chforms");
        ASSERT_TRUE(xb::dbRLock());
        xb::fieldPut("NZERO1", Value::str(condition));
        xb::dbCommit();
        xb::dbUnlock();
    }
    std::vector<std::string> printed(const std::string& key) {
        std::vector<std::string> out = nonEmpty(print(key));
        kx::OPRINT("1");
        return out;
    }
};

// The format's conditions pick the sub-detail lines by D010: the total alone; or the items, the
// sales accounts and the charges.
TEST_F(Statement, SubDetailLinesOfABillEntry) {
    struct Case {
        const char* letter;
        std::vector<std::pair<std::string, std::string>> sub;  // text, condition
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"B", {{"'T '+D014", "D010='T'"}, {"'X '+D011+D017+D002", "D010='X'"}}, {"Sales", "T      1180.00"}},
        {"C",
         {{"'N '+D002+D004+D006", "D010='N'"}, {"'S '+D017+D018", "D010='S'"}, {"'Y '+D012+' '+D011", "D010='Y'"}},
         {"Sales", "N 00003           2      600.00", "N 00004           4      400.00", "S PARTY P     1000.00",
          xb::rtrim("Y      100.00 " + kx::body::codeBookName("3A")),
          xb::rtrim("Y       80.00 " + kx::body::codeBookName("3B"))}},
    };
    for (const Case& k : cases) {
        const std::string key = std::string("016") + k.letter;
        format("016", k.letter, 11, 11);
        line(key + "C", "C003");
        for (const auto& [text, condition] : k.sub) conditionalLine(key + "D", text, condition);
        EXPECT_EQ(printed(key), k.lines) << k.letter;
    }
}

// The product groups of the party (STKQTY): H033 names the third group and is empty for a party
// of two; the stock summary (ISUMM): closing = opening + purchased + received - sold - issued, its
// value at IPE3.
TEST_F(Statement, ProductGroupsAndTheStockSummary) {
    xb::declarePublic("STKQTY", Value::str("Y"));
    format("016", "D", 11, 11);
    line("016DH", "'['+H033+']'+H015");
    conditionalLine("016DC", "C061+C067+C069", "H041='Y'");
    // Two groups: the sale's items only.
    std::vector<std::string> two = printed("016D");
    ASSERT_FALSE(two.empty());
    EXPECT_EQ(two[0], "[]       INPUT      POINTING");
    // A receipt of 10 keyboards before the period and an issue of a monitor in it: three groups.
    append("godown", {{"GVR", Value::str("s0000050")},
                      {"ENT", Value::str("001")},
                      {"GDE", Value::str("20250301")},
                      {"GPC", Value::str("00003")},
                      {"GQY", Value::num(10, 3)},
                      {"GAF", Value::str("0")},
                      {"GOC", Value::str("R")},
                      {"GSC", Value::str("S0999")}});
    append("godown", {{"GVR", Value::str("s0000051")},
                      {"ENT", Value::str("001")},
                      {"GDE", Value::str("20250415")},
                      {"GPC", Value::str("00001")},
                      {"GQY", Value::num(1, 3)},
                      {"GAF", Value::str("1")},
                      {"GOC", Value::str("I")},
                      {"GSC", Value::str("S0999")}});
    const std::vector<std::string> three = printed("016D");
    const std::vector<std::string> want = {
        "[DISPLAY]       INPUT      POINTING       DISPLAY",
        "[DISPLAY]       INPUT      POINTING       DISPLAY",
        "00001          -1        0.00",
        "00003           8      400.00",
        "00004          -4     -100.00",
    };
    EXPECT_EQ(three, want);
}

// A bill entry's quantities from the ledger's detail rows: in the stock unit, the second unit
// (NT2) and bulk (IGP6), per item and per group; added into MC017..MC019.
TEST_F(Statement, TheQuantitiesOfABillEntry) {
    xb::declarePublic("MC017", Value::num(1));
    const kx::StatementQty q = kx::REPO016A("20250410nS0999s0000099");
    EXPECT_DOUBLE_EQ(q.qty, 6);
    EXPECT_DOUBLE_EQ(q.second, 8);  // 2 x 2 + 4 x 1
    EXPECT_DOUBLE_EQ(q.bulk, 40);   // 2 x 10 + 4 x 5
    EXPECT_EQ(xb::alltrim(xb::findMemvar("C017")->s()), "6");
    EXPECT_EQ(xb::findMemvar("C020")->s(), "(WIRELESS KEYBOARD:2.000) (OPTICAL MOUSE:4.000) ");
    EXPECT_EQ(xb::findMemvar("C021")->s(), "(INPUT:2.000) (POINTING:4.000) ");
    EXPECT_DOUBLE_EQ(xb::findMemvar("MC017")->n(), 7);
    EXPECT_DOUBLE_EQ(xb::findMemvar("MC018")->n(), 8);
    EXPECT_DOUBLE_EQ(xb::findMemvar("MC019")->n(), 40);
    // A format naming C017 runs it for each sale entry and sums the quantities in the footer.
    format("016", "E", 11, 11);
    line("016EC", "C003+C017");
    line("016EB", "'SOLD'+B004+B005+B006");
    EXPECT_EQ(printed("016E"),
              (std::vector<std::string>{"Sales          6", "SOLD       6.000       8.000      40.000"}));
}

}  // namespace
