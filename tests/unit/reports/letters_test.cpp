// Letters to the parties of the small firm of pending bills, written to a disk file; the label
// grid and its refusals.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/dates_text.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "pending_fixture.h"
#include "print/output.h"
#include "print/section.h"
#include "reports/letters.h"
#include "runtime/out/printer.h"
#include "runtime/term/headless.h"
#include "support/format_printing.h"

namespace {

using kx::letters::Kind;
using kxtest::ymd;
using xb::Value;

// Reads the printed file's bytes and splits them with the shared printedLines helper, which keeps
// these checks in step with the other print tests.
std::vector<std::string> linesOf(const std::filesystem::path& p) { return kxtest::printedLines(kxtest::readBytes(p)); }

// Searches for a substring rather than a whole line, so the checks ignore the padding before and
// after each printed fragment.
bool has(const std::vector<std::string>& lines, const std::string& text) {
    for (const std::string& l : lines)
        if (l.find(text) != std::string::npos) return true;
    return false;
}

class Letters : public kxtest::PendingBills {
protected:
    void SetUp() override {
        PendingBills::SetUp();
        if (HasFatalFailure()) return;
        // Sets up disk printing after the base fixture loads the pending bills, and only if that
        // loading did not fail.
        startDiskPrinting();
    }
    // The letters of the kind to the parties, in a disk file; its lines.
    std::vector<std::string> letters(Kind kind, const std::vector<std::string>& parties, int startBack = 365,
                                     bool statement = false, int* count = nullptr, const std::string& headCode = {},
                                     const std::string& bodyCode = {}) {
        // Routes this run's output to "C:\\LETTERS.TXT", which is read back as root /
        // "letters.txt". SCN1 is turned off again after the run so that no later print inherits
        // it.
        kx::rs::SCN1.set(Value::logic(true));
        kx::rs::MFNAME.set(Value::str("C:\\LETTERS.TXT"));
        kx::OPRINT("0");
        kx::letters::Run run;
        run.kind = kind;
        // ymd(n) is the date n days back. With the default of 365 the period covers the last year
        // and ends today.
        run.start = ymd(startBack);
        run.last = ymd(0);
        run.statement = statement;
        run.headCode = headCode;
        run.bodyCode = bodyCode;
        const int n = kx::letters::printLetters(run, parties);
        if (count) *count = n;
        kx::OPRINT("1");
        kx::rs::SCN1.set(Value::logic(false));
        return linesOf(root / "letters.txt");
    }
};

TEST_F(Letters, BillReminderListsTheUnpaidBillsUnderTheBalanceBroughtForward) {
    int count = 0;
    // Only S0001 gets a letter, so the count is 1. Its balance works out as B/F 2000 Cr, then A-1
    // 10000 Dr and A-2 5000 Dr: 15000 − 2000 = 13000 Dr, which is also spelled out in words.
    const auto out = letters(Kind::Bills, {"S0001", "C0001", "ACASH"}, 365, false, &count);
    EXPECT_EQ(count, 1);
    EXPECT_TRUE(has(out, "SUB:-PAYMENT OF OUR OUTSTANDING BILLS."));
    EXPECT_TRUE(has(out, xb::dtoc(xb::today() - 61) + "     Balance B/F       2000.00 Cr"));
    EXPECT_TRUE(has(out, "(It includes the deposits upto " + xb::dtoc(xb::today()) + ")"));
    EXPECT_TRUE(has(out, xb::dtoc(xb::today() - 60) + "     A-1              10000.00 Dr"));
    EXPECT_TRUE(has(out, xb::dtoc(xb::today() - 20) + "     A-2               5000.00 Dr"));
    EXPECT_FALSE(has(out, "A-3"));
    EXPECT_TRUE(has(out, "Balance :                   13000.00 Dr"));
    EXPECT_TRUE(has(out, "RUPEES THIRTEEN THOUSAND"));
    EXPECT_TRUE(has(out, "Awaitting your early and favourable response."));
    EXPECT_TRUE(has(out, "Auth. Sign."));
    EXPECT_FALSE(has(out, "GUPTA"));
}

TEST_F(Letters, AOnlyBillBeforeTheStartGivesTheBalanceBroughtForwardAlone) {
    // Forty days back, A-1 (60 days old) falls before the start and is absorbed into the balance
    // brought forward. A-2 (20 days old) is still listed.
    const auto out = letters(Kind::Bills, {"S0001"}, 40);
    EXPECT_TRUE(has(out, "A-2"));
    // The trailing space matches only the bill column "A-1 " and not some longer number that
    // starts with A-1.
    EXPECT_FALSE(has(out, "A-1 "));
    const auto older = letters(Kind::Bills, {"S0001"}, 10);
    EXPECT_TRUE(has(older, "Balance B/F"));
    EXPECT_FALSE(has(older, "A-1 "));
    EXPECT_FALSE(has(older, "A-2 "));
}

TEST_F(Letters, BalanceReminderGoesToDebitBalancesAndConfirmationToAll) {
    int count = 0;
    // The balance reminder goes only to S0001, which has a debit balance. The confirmation then
    // goes to both parties, including C0001 with its 4080.00 credit balance.
    auto out = letters(Kind::Balances, {"S0001", "C0001"}, 365, false, &count);
    EXPECT_EQ(count, 1);
    EXPECT_TRUE(has(out, "SUB:-PAYMENT OF OUR OUTSTANDING BALANCES."));
    EXPECT_TRUE(has(out, "May we call your attention to our outstanding amount for Rs. 13000.00/-"));
    EXPECT_TRUE(has(out, "SHARMA TRADERS"));
    EXPECT_FALSE(has(out, "GUPTA SUPPLIERS"));

    out = letters(Kind::Confirmation, {"S0001", "C0001"}, 365, true, &count);
    EXPECT_EQ(count, 2);
    EXPECT_TRUE(has(out, "SUB:-CONFIRMATION OF BALANCES AS ON :" + xb::dtoc(xb::today())));
    EXPECT_TRUE(has(out, "your account is showing a debit balance of"));
    EXPECT_TRUE(has(out, "your account is showing a Credit balance of"));
    EXPECT_TRUE(has(out, "Rs. 4080.00/-as on " + xb::dtoc(xb::today())));
    EXPECT_TRUE(has(out, "We confirm that the above stated Credit balance of Rs.4080.00/-"));
    EXPECT_TRUE(has(out, "(Signature with rubber stamp of dealer)"));
    EXPECT_TRUE(has(out, "An statement of Ledger is also detailed as under for your ready reference."));
    EXPECT_TRUE(has(out, "Particulars"));
}

// The index of the first line holding the text, or the lines' count.
size_t lineOf(const std::vector<std::string>& lines, const std::string& text) {
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].find(text) != std::string::npos) return i;
    return lines.size();
}

// A letter-head text of area1 (open) under the code.
void letterText(const char* code, const char* text) {
    xb::dbSelectArea(std::string_view("area1"));
    ASSERT_TRUE(xb::dbAppend());
    xb::fieldPut("ACE", Value::str(code));
    xb::fieldPut("ANE1", Value::str(text));
    xb::dbCommit();
    xb::dbUnlock();
}

// "Specific": the letter head, the table under the head rows "h26" (no firm-name row), the foot
// "w26", then the letter body; the default letter keeps "p26" and "f26" and neither text.
TEST_F(Letters, SpecificPrintsTheHeadTheTableAndTheBodyInOrder) {
    open("area1");
    letterText("E0001", "c>>OUR OWN LETTER HEAD");
    letterText("X0001", "We look forward to your reply.");
    const auto out = letters(Kind::Bills, {"S0001"}, 365, false, nullptr, "E0001", "X0001");
    // Each index is the first match, so the chain of EXPECT_LT calls below checks the order: head,
    // subject, table, bill, foot, signature, body.
    const size_t head = lineOf(out, "OUR OWN LETTER HEAD"), subject = lineOf(out, "SUB:-PAYMENT OF OUR OUTSTANDING"),
                 table = lineOf(out, "Balance B/F"), bill = lineOf(out, "A-2 "), foot = lineOf(out, "Balance :"),
                 sign = lineOf(out, "Auth. Sign."), body = lineOf(out, "We look forward to your reply.");
    EXPECT_LT(head, subject);
    EXPECT_LT(subject, table);
    EXPECT_LT(table, bill);
    EXPECT_LT(bill, foot);
    EXPECT_LT(foot, sign);
    EXPECT_LT(sign, body);
    EXPECT_LT(body, out.size());
    // "h26" has no firm-name row: the firm's name stands only in "For " + name at the foot.
    EXPECT_GT(lineOf(out, xb::rtrim(kx::rs::CN.text())), foot);

    const auto plain = letters(Kind::Bills, {"S0001"});
    // Without a head code, the firm name prints before the subject, and neither custom text
    // appears.
    EXPECT_LT(lineOf(plain, xb::rtrim(kx::rs::CN.text())), lineOf(plain, "SUB:-PAYMENT OF OUR OUTSTANDING"));
    EXPECT_EQ(lineOf(plain, "OUR OWN LETTER HEAD"), plain.size());
    EXPECT_EQ(lineOf(plain, "We look forward to your reply."), plain.size());

    // The other letters: the head before their own rows, the body after them.
    const auto balance = letters(Kind::Balances, {"S0001"}, 365, false, nullptr, "E0001", "X0001");
    EXPECT_LT(lineOf(balance, "OUR OWN LETTER HEAD"), lineOf(balance, "SUB:-PAYMENT OF OUR OUTSTANDING BALANCES."));
    EXPECT_LT(lineOf(balance, "SUB:-PAYMENT OF OUR OUTSTANDING BALANCES."),
              lineOf(balance, "We look forward to your reply."));
    EXPECT_LT(lineOf(balance, "We look forward to your reply."), balance.size());
}

// The statement under a balance letter names its bills as the letter does: "To Bill no. " and the
// number (edition "A": " Thr:" and the order references), "To Invoice no. " with the series, the
// number and " Dtd. " and the date.
TEST_F(Letters, TheStatementNamesItsBills) {
    kx::rs::MVL.set(Value::str("A"));
    // Adds bill 4711 of series "P", dated 30 days back, so the statement has an invoice to name
    // alongside bill A-1.
    put("PBTEMP", {{"BBN", Value::str("z000001")},
                   {"BNK", Value::num(4711, 0)},
                   {"BNK2", Value::str("P")},
                   {"BDE", Value::str(kxtest::ymd(30))},
                   {"BSC", Value::str("S0001")},
                   {"BCE", Value::str("0")},
                   {"BTOT", Value::num(700, 2)}});
    const auto out = letters(Kind::Confirmation, {"S0001"}, 365, true);
    std::string all;
    // Joins all lines so that a failure shows the whole printed statement.
    for (const std::string& l : out) all += l + "\n";
    EXPECT_TRUE(has(out, "To Bill no. A-1 Thr:")) << all;
    EXPECT_TRUE(has(out, "To Invoice no. P-4711 Dtd. " + xb::dtoc(xb::today() - 30))) << all;

    // Under edition "K" the same bills print without " Thr:" and without the series prefix.
    kx::rs::MVL.set(Value::str("K"));
    const auto k = letters(Kind::Confirmation, {"S0001"}, 365, true);
    EXPECT_TRUE(has(k, "To Bill no. A-1"));
    EXPECT_FALSE(has(k, "Thr:"));
    EXPECT_TRUE(has(k, "To Invoice no. 4711 Dtd. "));
}

TEST_F(Letters, LabelsStandInTheirGrid) {
    kx::rs::SCN1.set(Value::logic(true));
    kx::rs::MFNAME.set(Value::str("C:\\LABELS.TXT"));
    kx::OPRINT("0");
    kx::letters::Grid g;
    // Three labels across and one row down. The names are expected at columns 3, 40 and 77, each
    // 37 characters after the one before.
    g.across = 3;
    g.width = 3.7;
    g.down = 1;
    kx::letters::printLabels(g, {"S0001", "C0001", "H0001", "S0001"});
    kx::OPRINT("1");
    kx::rs::SCN1.set(Value::logic(false));
    const auto out = linesOf(root / "labels.txt");
    ASSERT_GE(out.size(), 1u);
    EXPECT_EQ(out[0].find("SHARMA TRADERS"), 3u);
    EXPECT_EQ(out[0].find("GUPTA SUPPLIERS"), 40u);
    EXPECT_EQ(out[0].find("RAM AGENT"), 77u);
    // One row of labels a page: the fourth label begins the next page.
    size_t page2 = 0;
    for (size_t i = 1; i < out.size(); ++i)
        if (out[i].find("SHARMA TRADERS") != std::string::npos) page2 = i;
    EXPECT_GT(page2, 0u);
}

TEST(LabelGrid, FiguresOutOfRangeAreRefused) {
    struct Case {
        kx::letters::Grid g;
        std::string error;
    } cases[] = {
        {{2, 8, 3.7, 1.5}, ""},
        {{5, 8, 3.7, 1.5}, " Invalid no."},
        {{0, 8, 3.7, 1.5}, " Invalid no."},
        {{2, 13, 3.7, 1.5}, " Invalid no."},
        {{2, 8, 0, 1.5}, " Invalid distance"},
        {{2, 8, 13, 1.5}, " Invalid distance"},
        {{1, 8, 0, 1.5}, ""},
        {{2, 8, 3.7, 13}, " Invalid distance"},
    };
    for (const Case& c : cases) EXPECT_EQ(kx::letters::gridError(c.g), c.error) << c.g.across << " " << c.g.width;
}

TEST(LetterWords, AmountInWordsIsCutAfterEightyCharacters) {
    // Calls ENG before wordsLines. 98765432.10 in words needs two lines, and the first is held to
    // 81 characters at most.
    kx::ENG();
    const auto lines = kx::letters::wordsLines(98765432.10);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0].starts_with("RUPEES"));
    EXPECT_LE(lines[0].size(), 81u);
}

}  // namespace
