// Scheme credit notes per bill on the demo firm: a saved bill of 100 x 00004 at 450.00 earns an
// item row of 2 % on its base amount and a bill row of 1 % on its total; a bill is given its
// credit once, also when two nodes add it at once; the note becomes a journal voucher settled
// against the bill, which its cancellation takes back; payment rows earn on each payment.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "accounts/settlement.h"
#include "backoffice/credit_screen.h"
#include "backoffice/credits.h"
#include "backoffice/procs.h"
#include "backoffice/schemes.h"
#include "core/fields.h"
#include "core/locking.h"
#include "core/narration.h"
#include "runtime/dbf/dbf.h"
#include "runtime/term/headless.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "sales/schemes.h"
#include "support/demo_firm.h"
#include "support/format_printing.h"
#include "support/nodes.h"
#include "unit/backoffice/credits_fixture.h"
#include "unit/backoffice/format_lines.h"

namespace {

using xb::Value;

using creditstest::kBill;

class SchemeCredits : public creditstest::CreditFirm {};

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
        for (const kx::SchemeCredit& l : kx::billCredits(kBill)) got += l.name;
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
    // Paid parts without a document, keyed by their dates as the bill-wise dialog writes them.
    for (const auto& [date, amount] : {std::pair<const char*, double>{"20260521", 2000}, {"20260410", 1000}}) {
        const kx::SettlementRow part = kx::withoutVoucher("A", date, amount);
        put("bpaid", {{"TVR", part.tvr}, {"ENT", part.ent}, {"BILLCODE", "A"}, {"BBN", kBill}}, {{"TAT", amount}});
    }
    std::vector<std::string> got;
    for (const kx::SchemeCredit& l : kx::billCredits(kBill))
        got.push_back(l.kind + " " + l.paidOn + " " + std::to_string(int(l.days)) + " " +
                      xb::alltrim(xb::strNum(l.rate, 8, 2)) + " " + xb::alltrim(xb::strNum(l.amount, 12, 2)) + " " +
                      l.voucher);
    // In date order; the row's minimum is 30 days: the part paid after 9 days does not reach it,
    // the part paid after 50 days earns 2 - 0.05 x 20 = 1 %.
    EXPECT_EQ(got,
              (std::vector<std::string>{"P 20260511 40 1.50 150.00 T0000077", "P 20260521 50 1.00 20.00 x0260521"}));
}

// The print of the notes through a user format of report "068": party by party with its footer,
// the notes counted in C001 and the groups in C024, the first scheme line on the detail line
// (C011), and the grand footer.
class CreditList : public SchemeCredits {
protected:
    void SetUp() override {
        SchemeCredits::SetUp();
        if (HasFatalFailure()) return;
        term = std::make_unique<xb::HeadlessTerminal>();
        for (const char* t : {"area", "crforms", "chforms", "cvforms"}) open(t);
        kxtest::startFormatPrinting();
        kx::registerBackofficeProcs();
    }
    void TearDown() override {
        kxtest::endFormatPrinting();
        term.reset();
        SchemeCredits::TearDown();
    }
    std::unique_ptr<xb::HeadlessTerminal> term;
    // The notes of the bill of S0001 and of a second bill, of S0002 (10 x 00004 at 450.00 on
    // 2 April, 5310.00: 90.00 + 53.10), both processed on 15 April.
    static void twoNotes() {
        put("btemp", {{"BBN", "0009002"}, {"BSC", "S0002"}, {"BDE", "20260402"}, {"BTI", "A"}},
            {{"BTOT", 5310}, {"BNK", 902}});
        put("bills", {{"BBN", "0009002"}, {"ENT", "001"}, {"BIC", "00004"}, {"BDE", "20260402"}, {"BSC", "S0002"}},
            {{"BQY", 10}, {"BPE", 450}, {"BAT", 4500}});
        ASSERT_TRUE(kx::addBillCredit(kBill, "20260415", nullptr));
        ASSERT_TRUE(kx::addBillCredit("0009002", "20260415", nullptr));
    }
};

TEST_F(CreditList, NotesPrintPartyByPartyWithTheirFirstSchemeLine) {
    twoNotes();
    designertest::writeFormat("068A", "'NOTES'", "C024+' '+C001+' '+C002+' '+C021+C012+C011+' '+C015+C018",
                              "B006+' '+B012+B020");
    std::vector<std::string> printed = designertest::printThroughEngine(root, "068A");
    for (std::string& l : printed) l = xb::alltrim(l);
    // Parties in name order: S0002 (JAYANAGAR) before S0001 (DADAR); 90.00 + 53.10 and
    // 900.00 + 531.00.
    EXPECT_EQ(printed, (std::vector<std::string>{"NOTES", "1 1 A-902 Sale      143.10       90.00 ITEM 2     10.00",
                                                 "JAYANAGAR, BENGALURU 143.10    5310.00",
                                                 "2 1 A-901 Sale     1431.00      900.00 ITEM 2    100.00",
                                                 "DADAR, MUMBAI 1431.00   53100.00", "Total: 1574.10   58410.00"}))
        << term->dump();
}

// A sub detail line a scheme line: a detail line naming C011 carries the first scheme line
// itself, and the sub detail starts with the second; without C011 every scheme line is a sub
// detail line.
TEST_F(CreditList, TheFirstSchemeLineMovesUpWhenTheDetailNamesC011) {
    twoNotes();
    const struct {
        const char* detail;
        std::vector<std::string> printed;
    } cases[] = {
        {"C002+' '+C015",
         {"NOTES", "A-902 ITEM 2", "-ITEM 2       90.00 N", "-BILL 1       53.10 Y", "END", "A-901 ITEM 2",
          "-ITEM 2      900.00 N", "-BILL 1      531.00 Y", "END", "END"}},
        {"C002+' '+C015+C011",
         {"NOTES", "A-902 ITEM 2       90.00", "-BILL 1       53.10 Y", "END", "A-901 ITEM 2      900.00",
          "-BILL 1      531.00 Y", "END", "END"}},
    };
    char letter = 'A';
    for (const auto& c : cases) {
        const std::string key = std::string("068") + letter++;
        designertest::writeFormat(key, "'NOTES'", c.detail, "'END'");
        designertest::addSubDetail(key, "'-'+D006+D005+' '+D015");
        std::vector<std::string> printed = designertest::printThroughEngine(root, key);
        for (std::string& l : printed) l = xb::alltrim(l);
        EXPECT_EQ(printed, c.printed) << c.detail;
    }
}

// The grand footer: always without page ejects between groups; with them only over more than one
// group (C024 counts the groups).
TEST_F(CreditList, TheGrandFooterWithPageEjectsNeedsMoreThanOneGroup) {
    twoNotes();
    designertest::writeFormat("068A", "'NOTES'", "C024+' '+C001+' '+C002", "B006+' '+B012");
    const struct {
        bool partyWise, eject;
        std::vector<std::string> printed;
    } cases[] = {
        {false, false, {"NOTES", "1 1 A-901", "1 2 A-902", "15/04/2026 1574.10", "Total: 1574.10"}},
        {false, true, {"NOTES", "1 1 A-901", "1 2 A-902", "15/04/2026 1574.10"}},
        {true,
         true,
         {"NOTES", "1 1 A-902", "JAYANAGAR, BENGALURU 143.10", "NOTES", "2 1 A-901", "DADAR, MUMBAI 1431.00", "NOTES",
          "Total: 1574.10"}},
    };
    for (const auto& c : cases) {
        kx::chooseCreditPrint({"20260401", "20260430", c.partyWise, true, c.eject});
        std::vector<std::string> printed = designertest::printThroughEngine(root, "068A");
        for (std::string& l : printed) l = xb::alltrim(l);
        EXPECT_EQ(printed, c.printed) << "party-wise " << c.partyWise << ", eject " << c.eject;
    }
    kx::chooseCreditPrint({});
}

}  // namespace
