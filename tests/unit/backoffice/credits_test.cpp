// Scheme credit notes per bill on the demo firm: a saved bill of 100 x 00004 at 450.00 earns an
// item row of 2 % on its base amount and a bill row of 1 % on its total; a bill is given its
// credit once, also when two nodes add it at once; the note becomes a journal voucher settled
// against the bill, which its cancellation takes back; payment rows earn on each payment.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backoffice/credits.h"
#include "backoffice/schemes.h"
#include "core/fields.h"
#include "core/locking.h"
#include "core/narration.h"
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

// The rows of a firm table as "field=value" texts of the fields asked, live rows only.
std::vector<std::string> creditsRows(const char* alias, const std::vector<const char*>& fields,
                                     const std::string& match = {}) {
    std::vector<std::string> out;
    xb::dbSelectArea(std::string_view(alias));
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        if (xb::deleted()) continue;
        std::string line;
        for (const char* f : fields) {
            const Value v = xb::fieldGet(f);
            line += (line.empty() ? "" : " ") + (v.isNum() ? xb::alltrim(xb::strNum(v.n(), 13, 2)) : xb::rtrim(v.s()));
        }
        if (match.empty() || line.find(match) != std::string::npos) out.push_back(line);
    }
    return out;
}

// The note becomes a journal voucher of the general series: the party with the note's total, the
// scheme account with minus it, settled against the bill; Del with Y reverses the voucher and
// frees the note and its lines, Del with D the voucher alone.
TEST_F(SchemeCredits, TheNoteBecomesAJournalSettledAgainstTheBillAndIsCancelled) {
    ASSERT_TRUE(kx::addBillCredit(kBill, "20260415", nullptr));
    xb::dbSelectArea(std::string_view("cbtemp"));
    xb::dbGoTop();
    const uint32_t rec = xb::recNo();
    const std::string tvr = kx::postCreditVoucher(rec, "A");
    ASSERT_FALSE(tvr.empty());
    EXPECT_EQ(kx::postCreditVoucher(rec, "A"), "") << "a note is posted once";
    xb::dbSelectArea(std::string_view("cbtemp"));
    xb::dbGoTo(rec);
    EXPECT_EQ(kx::ftextTrim("TVR"), tvr);
    for (const char* t : {"trans", "bpaid", "nara"}) open(t);
    EXPECT_EQ(creditsRows("trans", {"TVR", "ENT", "TCE", "TAT", "TDE"}, tvr),
              (std::vector<std::string>{tvr + " 001 S0001 1431.00 20260415", tvr + " 002 E0002 -1431.00 20260415"}));
    for (const char* ent : {"001", "002"})
        EXPECT_EQ(xb::rtrim(kx::readNarration(tvr, ent)), "Scheme discount on bill no.:A-901");
    EXPECT_EQ(creditsRows("bpaid", {"TVR", "BILLCODE", "BBN", "TAT"}, tvr),
              (std::vector<std::string>{tvr + " A " + kBill + " 1431.00"}));

    kx::cancelCreditNote(rec, false);  // D: the voucher alone
    EXPECT_TRUE(creditsRows("trans", {"TVR"}, tvr).empty());
    EXPECT_TRUE(creditsRows("bpaid", {"TVR"}, tvr).empty());
    EXPECT_EQ(note().notes, 1);
    xb::dbSelectArea(std::string_view("cbtemp"));
    xb::dbGoTo(rec);
    EXPECT_EQ(kx::ftextTrim("TVR"), "");

    const std::string again = kx::postCreditVoucher(rec, "A");
    ASSERT_FALSE(again.empty());
    kx::cancelCreditNote(rec, true);  // Y: voucher, lines and note
    EXPECT_TRUE(creditsRows("trans", {"TVR"}, again).empty());
    EXPECT_TRUE(creditsRows("bpaid", {"TVR"}, again).empty());
    const Note n = note();
    EXPECT_EQ(n.notes, 0);
    EXPECT_TRUE(n.lines.empty());
    std::string told;
    EXPECT_TRUE(kx::addBillCredit(kBill, "20260416", &told)) << "a freed bill earns again: " << told;
}

// Two nodes making the voucher of one note at once: one voucher, one settlement.
TEST_F(SchemeCredits, TwoNodesPostingOneNoteMakeOneVoucher) {
    ASSERT_TRUE(kx::addBillCredit(kBill, "20260415", nullptr));
    xb::dbCloseAll();
    kxtest::runNodes(
        2,
        [&](int) {
            for (const char* t : {"btemp", "bills", "product", "master"}) open(t);
            ASSERT_TRUE(kx::openCreditTables());
        },
        [&](int) { kx::postCreditVoucher(1, "A"); });
    for (const char* t : {"btemp", "bills", "product", "master", "trans", "bpaid"}) open(t);
    ASSERT_TRUE(kx::openCreditTables());
    EXPECT_EQ(creditsRows("trans", {"TCE", "TAT"}, "S0001 1431.00").size(), 1u);
    EXPECT_EQ(creditsRows("bpaid", {"BBN", "TAT"}, kBill).size(), 1u);
}

// A credit is used up over the bills in order, each taking the smaller of its balance and what is
// left.
TEST(SchemeCreditSettlement, ACreditIsSpreadOverTheOpenBillsInOrder) {
    const struct {
        std::vector<kx::Settled> open;
        double credit;
        std::vector<std::pair<std::string, double>> settled;
    } cases[] = {
        {{{"B1", 300}, {"B2", 400}}, 500, {{"B1", 300}, {"B2", 200}}},
        {{{"B1", 300}, {"B2", 400}}, 200, {{"B1", 200}}},
        {{{"B1", 0}, {"B2", 400}}, 500, {{"B2", 400}}},
        {{{"B1", 300}}, 0, {}},
    };
    for (const auto& c : cases) {
        std::vector<std::pair<std::string, double>> got;
        for (const kx::Settled& s : kx::settleCredit(c.open, c.credit)) got.emplace_back(s.bill, s.amount);
        EXPECT_EQ(got, c.settled) << "credit " << c.credit;
    }
}

// Two item rows of one item with minimums 100 and 50 (measured by quantity): the first row whose
// minimum the bill reaches, the higher first.
TEST_F(SchemeCredits, TheHighestMinimumReachedDecides) {
    kx::SchemeRow high;
    high.sigf = "0", high.sigc = "00004", high.sst = "1", high.fbase = "0", high.san = "0", high.sah = "E0002";
    high.svy = "20260401", high.svy0 = "20270331", high.smv1 = "0", high.mincal = "0", high.items = {"00004"};
    kx::SchemeRow low = high;
    high.iin = "MIN 100", high.sre = 3, high.smv = 100;
    low.iin = "MIN 50", low.sre = 2, low.smv = 50;
    kx::saveSchemeScope("0", "C0000", "ALL", {low, high});
    const struct {
        double qty;
        const char* row;
    } cases[] = {{70, "MIN 50"}, {120, "MIN 100"}, {40, ""}};
    for (const auto& c : cases) {
        xb::dbSelectArea(std::string_view("bills"));
        xb::dbGoTop();
        kx::RECLOCK();
        xb::fieldPut("BQY", Value::num(c.qty, 3));
        xb::dbCommit();
        kx::UN_LOCK();
        std::string got;
        for (const kx::CreditLine& l : kx::billCredits(kBill)) got += l.name;
        EXPECT_EQ(got, c.row) << "quantity " << c.qty;
    }
}

// A payment row measured in days: the rate falls by LSRE a day beyond the row's minimum days; the
// payment's line keeps its days, date, voucher and the row's rates.
TEST_F(SchemeCredits, APaymentEarnsAtTheRateOfItsDays) {
    kx::SchemeRow pay;
    pay.sigf = "2", pay.sigc = "", pay.sst = "1", pay.fbase = "2", pay.san = "0", pay.sah = "E0002";
    pay.iin = "EARLY PAYMENT", pay.sre = 2, pay.lsre = 0.05, pay.smv1 = "4", pay.smv = 30;
    pay.svy = "20260401", pay.svy0 = "20270331";
    kx::saveSchemeScope("0", "C0000", "ALL", {pay});
    EXPECT_DOUBLE_EQ(kx::paymentRate(pay, 40), 1.5);
    EXPECT_DOUBLE_EQ(kx::paymentRate(pay, 20), 2.5);
    EXPECT_DOUBLE_EQ(kx::paymentRate(pay, 100), 0);
    for (const char* t : {"trans", "bpaid"}) open(t);
    put("trans", {{"TVR", "T0000077"}, {"ENT", "001"}, {"TCE", "S0001"}, {"TDE", "20260511"}}, {{"TAT", 10000}});
    put("bpaid", {{"TVR", "T0000077"}, {"ENT", "001"}, {"BILLCODE", "A"}, {"BBN", kBill}}, {{"TAT", 10000}});
    put("bpaid", {{"TVR", "x20260410"}, {"ENT", "001"}, {"BILLCODE", "A"}, {"BBN", kBill}}, {{"TAT", 1000}});
    std::vector<std::string> got;
    for (const kx::CreditLine& l : kx::billCredits(kBill))
        got.push_back(l.kind + " " + l.payDate + " " + std::to_string(int(l.days)) + " " +
                      xb::alltrim(xb::strNum(l.rate, 8, 2)) + " " + xb::alltrim(xb::strNum(l.amount, 12, 2)) + " " +
                      l.voucher);
    // The row's minimum is 30 days: the payment after 9 days does not reach it.
    EXPECT_EQ(got, (std::vector<std::string>{"P 20260511 40 1.50 150.00 T0000077"}));
}

}  // namespace
