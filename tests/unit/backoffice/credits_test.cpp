// Scheme credit notes per bill on the demo firm: a saved bill of 100 x 00004 at 450.00 earns an
// item row of 2 % on its base amount and a bill row of 1 % on its total; a bill is given its
// credit once, also when two nodes add it at once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backoffice/credits.h"
#include "backoffice/schemes.h"
#include "core/fields.h"
#include "core/locking.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "support/demo_firm.h"
#include "support/nodes.h"

namespace {

using xb::Value;

const std::string kBill = "0009001";

class SchemeCredits : public kxtest::DemoFirm {
protected:
    void SetUp() override {
        DemoFirm::SetUp();
        if (HasFatalFailure()) return;
        for (const char* t : {"btemp", "bills", "product", "master"}) open(t);
        ASSERT_TRUE(kx::openCreditTables());
        put("btemp", {{"BBN", kBill}, {"BSC", "S0001"}, {"BDE", "20260401"}, {"BTI", "A"}},
            {{"BTOT", 53100}, {"BNK", 901}});
        put("bills", {{"BBN", kBill}, {"ENT", "001"}, {"BIC", "00004"}, {"BDE", "20260401"}, {"BSC", "S0001"}},
            {{"BQY", 100}, {"BPE", 450}, {"BAT", 45000}});
        kx::SchemeRow item, bill;
        item.sigf = "0", item.sigc = "00004", item.sst = "1", item.fbase = "0", item.san = "0", item.sah = "E0002";
        item.iin = "ITEM 2", item.sre = 2, item.svy = "20260401", item.svy0 = "20270331";
        bill = item;
        bill.sigf = "3", bill.sigc = "", bill.fbase = "3", bill.iin = "BILL 1", bill.sre = 1;
        kx::saveSchemeScope("0", "C0000", "ALL", {item, bill});
    }
    static void put(const char* alias, const std::vector<std::pair<const char*, std::string>>& texts,
                    const std::vector<std::pair<const char*, double>>& nums) {
        xb::dbSelectArea(std::string_view(alias));
        kx::ADDREC();
        for (const auto& [f, v] : texts) xb::fieldPut(f, Value::str(v));
        for (const auto& [f, v] : nums) xb::fieldPut(f, Value::num(v, 2));
        xb::dbCommit();
        kx::UN_LOCK();
    }
    struct Note {
        int notes = 0;
        double total = 0;
        std::vector<std::string> lines;
    };
    static Note note() {
        Note n;
        xb::dbSelectArea(std::string_view("cbtemp"));
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (!xb::deleted() && kx::ftext("BBN") == kBill) ++n.notes, n.total += kx::fnum("BTOT");
        xb::dbSelectArea(std::string_view("cbills"));
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (!xb::deleted() && kx::ftext("BBN") == kBill)
                n.lines.push_back(kx::ftextTrim("SCHT") + " " + xb::alltrim(xb::strNum(kx::fnum("SCHA"), 13, 2)) + " " +
                                  kx::ftextTrim("SCHH"));
        return n;
    }
};

TEST_F(SchemeCredits, ABillEarnsItsItemAndBillLinesOnce) {
    std::string told;
    ASSERT_TRUE(kx::addBillCredit(kBill, "20260415", &told)) << told;
    Note n = note();
    EXPECT_EQ(n.notes, 1);
    EXPECT_DOUBLE_EQ(n.total, 1431.00);
    EXPECT_EQ(n.lines, (std::vector<std::string>{"A 900.00 E0002", "C 531.00 E0002"}));
    EXPECT_FALSE(kx::addBillCredit(kBill, "20260416", &told));
    EXPECT_EQ(told, "Scheme already given on bill no:A-901 on date 15/04/2026");
    EXPECT_EQ(note().lines.size(), 2u);
}

// Two nodes add the same bill at once: one note, its lines once.
TEST_F(SchemeCredits, TwoNodesAddingOneBillGiveItOnce) {
    xb::dbCloseAll();
    kxtest::runNodes(
        2,
        [&](int) {
            for (const char* t : {"btemp", "bills", "product", "master"}) open(t);
            ASSERT_TRUE(kx::openCreditTables());
        },
        [&](int) { kx::addBillCredit(kBill, "20260415", nullptr); });
    for (const char* t : {"btemp", "bills", "product", "master"}) open(t);
    ASSERT_TRUE(kx::openCreditTables());
    const Note n = note();
    EXPECT_EQ(n.notes, 1);
    EXPECT_EQ(n.lines.size(), 2u);
}

}  // namespace
