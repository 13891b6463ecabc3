// The lines of a voucher in the entry: a line changed or removed from the line list, a made line
// refused there, the discount heads kept by F9, the pending mark, cost centres and tax deduction
// inside the entry, and the number a new voucher was saved under.
#include "accounts/procs.h"
#include "accounts/ventry.h"
#include "accounts/voucher_summary.h"
#include "core/narration.h"
#include "core/runstate_firm.h"
#include "core/taxheads.h"
#include "entry_fixture.h"
#include "runtime/value/dates.h"
#include "runtime/value/numbers.h"
#include "screen_harness.h"
#include "shots.h"

namespace {

using xb::Value;

class VoucherLines : public kxtest::EntryBooks {
protected:
    static std::vector<kxtest::Answer> start() {
        return {{"date: today", "{Enter}"}, {"series", "{Enter}"}, {"the list: <Add Voucher>", "{Enter}"}};
    }
    // A line of the account (5 characters fill the field), credit or debit, amount, narration.
    static void keyed(std::vector<kxtest::Answer>& keys, const std::string& account, bool credit,
                      const std::string& amount, const std::string& text) {
        // The account code is the whole answer with no Enter, because five characters fill the
        // field and move on by themselves.
        keys.push_back({"account " + account, account});
        // Credit is the first choice of the side, so Enter alone takes it; a debit needs one Down
        // first. A credit is stored with a positive TAT and a debit with a negative one, as the
        // tests below check.
        keys.push_back({"side", credit ? "{Enter}" : "{Down}{Enter}"});
        keys.push_back({"amount", amount + "{Enter}"});
        keys.push_back({"narration", text + "{Enter}"});
    }
    // Ends a voucher whose lines need not balance: a blank account closes the lines, Enter on
    // "Diff: YES" accepts the difference, and the voucher type is left as the lines make it.
    static void cashFinish(std::vector<kxtest::Answer>& keys) {
        keys.push_back({"blank account: finish", "{Enter}"});
        keys.push_back({"Diff: YES", "{Enter}"});
        keys.push_back({"voucher type: as its lines make it", "{Enter}"});
    }
};

// One credit line of 100 is reopened from the line list and its amount changed to 250, so one row
// must remain, not two. The number shown after saving must match the VNO stored on that row.
TEST_F(VoucherLines, ALineIsChangedFromTheListAndTheSavedNumberIsShown) {
    auto keys = start();
    keyed(keys, "P9001", true, "100", "FIRST");
    // Up from the new-line prompt moves into the list of lines already keyed; Down and Enter then
    // open the only line there.
    keys.push_back({"the line list", "{Up}"});
    keys.push_back({"the line", "{Down}{Enter}"});
    keys.push_back({"side kept", "{Enter}"});
    keys.push_back({"amount changed", "250{Enter}"});
    keys.push_back({"narration kept", "{Enter}"});
    // Esc leaves the line list and returns to keying new lines, where cashFinish's blank account
    // ends the voucher.
    keys.push_back({"back to new lines", "{Esc}"});
    cashFinish(keys);
    kxtest::ScreenHarness h;
    // The recorder is attached before run, so every screen shown at a key is kept for shownAtAKey
    // to search afterwards, including messages that vanish before the run ends.
    kxtest::KeyRecorder rec(h.term());
    // After a save, the entry goes back to its date prompt, and Esc there is what makes KTPRG1
    // return.
    keys.push_back({"date: leave", "{Esc}"});
    EXPECT_TRUE(h.run(keys, [] { kx::KTPRG1(); })) << h.stoppedAt();
    // No keys left proves every answer was consumed in order; stoppedAt names the answer where
    // keying stopped, for the failure message.
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    const auto lines = where("trans", "TCE", "P9001");
    ASSERT_EQ(lines.size(), 1u);
    // 250 rather than 100, on the single row, shows the change replaced the amount instead of
    // adding a line.
    EXPECT_DOUBLE_EQ(lines[0].num("TAT"), 250);
    // ENT is the three-digit entry number of the line in its voucher, so the first line is "001".
    EXPECT_EQ(lines[0].text("ENT"), "001");
    // VNO is formatted seven wide with no decimals and trimmed, so a number 5 becomes "5". That
    // gives the message "Voucher saved as no. A-5", where "A" is the series.
    const std::string number = xb::alltrim(xb::strNum(lines[0].num("VNO"), 7, 0));
    EXPECT_TRUE(kxtest::shownAtAKey(rec, "Voucher saved as no. A-" + number));
}

// Removing the only line leaves an empty voucher, so leaving the lines asks whether to exit
// without saving and nothing is posted. The run's result is not checked; the test checks only that
// all keys were used and that no row exists.
TEST_F(VoucherLines, ALineRemovedLeavesNothingToSave) {
    auto keys = start();
    keyed(keys, "P9001", true, "100", "GONE");
    keys.push_back({"the line list", "{Up}"});
    // Del on the line asks for confirmation, and the "Y" that follows removes it.
    keys.push_back({"remove the line", "{Down}{Del}"});
    keys.push_back({"confirm", "Y"});
    keys.push_back({"leave the lines", "{Esc}"});
    keys.push_back({"exit without save", "Y"});
    keys.push_back({"date: leave", "{Esc}"});
    kxtest::ScreenHarness h;
    h.run(keys, [] { kx::KTPRG1(); });
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_TRUE(where("trans", "TCE", "P9001").empty());
}

TEST_F(VoucherLines, TheDeductionOfAnExpenseLineMakesItsPairAndAMadeLineCannotBeOpened) {
    // The expense head has GDISC set and BANK naming L9001; the checks below show that the
    // deduction taken on its line is posted to L9001.
    add("master", {{"MCE", Value::str("E9001")},
                   {"MNE", Value::str("CONTRACT CHARGES")},
                   {"GDISC", Value::str("1")},
                   {"BANK", Value::str("L9001")}});
    add("master", {{"MCE", Value::str("L9001")}, {"MNE", Value::str("TAX DEDUCTED PAYABLE")}});
    auto keys = start();
    keyed(keys, "P9001", true, "1000", "BILL PAID");
    keyed(keys, "E9001", false, "1000", "CONTRACT WORK");
    // After the expense line, the deduction screen asks its party and takes the default series,
    // number, date and base, which is 1000. A rate of 2 gives a deduction of 20, which is accepted
    // and confirmed. Later in the list, three Downs reach a line the entry made, and opening it is
    // refused.
    for (const kxtest::Answer& a : std::vector<kxtest::Answer>{{"party", "P9001"},
                                                               {"series", "{Enter}"},
                                                               {"number", "{Enter}"},
                                                               {"date", "{Enter}"},
                                                               {"base", "{Enter}"},
                                                               {"rate", "2{Enter}"},
                                                               {"deducted", "{Enter}"},
                                                               {"confirm", "Y"},
                                                               {"the line list", "{Up}"},
                                                               {"the made line", "{Down}{Down}{Down}{Enter}"},
                                                               {"refused", "x"},
                                                               {"back", "{Esc}"},
                                                               {"blank account: a journal", "{Enter}"},
                                                               {"voucher type: as its lines make it", "{Enter}"},
                                                               {"date: leave", "{Esc}"}})
        keys.push_back(a);
    kxtest::ScreenHarness h;
    kxtest::KeyRecorder rec(h.term());
    EXPECT_TRUE(h.run(keys, [] { kx::KTPRG1(); })) << h.stoppedAt();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    // A made line cannot be opened from the list; the refusal message is kept by the recorder.
    EXPECT_TRUE(kxtest::shownAtAKey(rec, "Entry can't be changed here"));
    const auto head = where("trans", "TCE", "L9001");
    ASSERT_EQ(head.size(), 1u);
    // A base of 1000 at a rate of 2 gives 20 on the head named by BANK.
    EXPECT_DOUBLE_EQ(head[0].num("TAT"), 20);
    const auto party = where("trans", "TCE", "P9001");
    ASSERT_EQ(party.size(), 2u);
    // The party has its keyed credit of 1000 and a made debit of 20, which net to 980. The voucher
    // stays balanced: credits of 1000 and 20 against debits of 1000 and 20.
    EXPECT_DOUBLE_EQ(party[0].num("TAT") + party[1].num("TAT"), 980);
    const auto expense = where("trans", "TCE", "E9001");
    ASSERT_EQ(expense.size(), 1u);
    // The expense row keeps the deducted amount in ETAT0 and the party it was deducted for in
    // EBSC.
    EXPECT_DOUBLE_EQ(expense[0].num("ETAT0"), 20);
    EXPECT_EQ(expense[0].text("EBSC"), "P9001");
    EXPECT_EQ(expense[0].text("TTE1"), "0") << "a journal: no cash side";
}

TEST_F(VoucherLines, CostCentresAndThePendingMarkAreAskedInsideTheEntry) {
    open("area");
    // The area table holds the cost centre that the share is keyed to; ANE1 is stored padded as
    // the field holds it.
    add("area", {{"ACE", Value::str("Z9001")}, {"ANE", Value::str("NORTH WING")}, {"ANE1", Value::str("      1")}});
    // COSTC set on the head makes its line ask for cost-centre shares inside the entry.
    add("master", {{"MCE", Value::str("E9002")}, {"MNE", Value::str("REPAIRS")}, {"COSTC", Value::str("1")}});
    add("master", {{"MCE", Value::str("C9001")}, {"MNE", Value::str("DEBTOR KIND")}});
    auto keys = start();
    keyed(keys, "E9002", false, "300", "REPAIRS");
    // One share is added to centre Z9001, taking the whole line amount, and F3 accepts the share
    // list.
    for (const kxtest::Answer& a : std::vector<kxtest::Answer>{
             {"add a share", "{Enter}"}, {"centre", "Z9001"}, {"share: all", "{Enter}"}, {"accept", "{F3}"}})
        keys.push_back(a);
    keyed(keys, "C9001", false, "200", "ADVANCE");
    // Yes is the second choice of the pending question, so one Down is needed before Enter.
    keys.push_back({"Mark as pending: Yes", "{Down}{Enter}"});
    // The credit of 500 equals the debits of 300 and 200, so the blank account ends a balanced
    // journal and no difference is asked.
    keyed(keys, "P9001", true, "500", "FUNDS");
    keys.push_back({"blank account: a journal", "{Enter}"});
    keys.push_back({"voucher type: as its lines make it", "{Enter}"});
    keys.push_back({"date: leave", "{Esc}"});
    kxtest::ScreenHarness h;
    EXPECT_TRUE(h.run(keys, [] { kx::KTPRG1(); })) << h.stoppedAt();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    std::vector<kxtest::Seen> shares;
    // Only live bpaid rows with BILLCODE "P" are the cost-centre shares; other rows in the table
    // are ignored.
    for (kxtest::Seen& s : all("bpaid"))
        if (!s.deleted && s.text("BILLCODE") == "P") shares.push_back(std::move(s));
    ASSERT_EQ(shares.size(), 1u);
    EXPECT_EQ(shares[0].text("BBN0"), "Z9001");
    // The share carries the full debit of the repairs line, negative like the line's own TAT.
    EXPECT_DOUBLE_EQ(shares[0].num("TAT"), -300);
    const auto advance = where("trans", "TCE", "C9001");
    ASSERT_EQ(advance.size(), 1u);
    // The pending mark shows in the first two characters of TVR2 on the advance line.
    EXPECT_EQ(advance[0].text("TVR2").substr(0, 2), "A*") << "marked pending: a bill made for it";
    const auto bill = where("btemp", "BSC", "C9001");
    ASSERT_EQ(bill.size(), 1u);
    // The pending line leaves one bill in btemp for its account, with its amount of 200 as the
    // total.
    EXPECT_DOUBLE_EQ(bill[0].num("BTOT"), 200);
}

TEST_F(VoucherLines, F9KeepsTheDiscountHeads) {
    // The customer table is opened because the discount-heads screen works with it.
    open("customer");
    add("master", {{"MCE", Value::str("E9003")}, {"MNE", Value::str("RATE DIFF")}});
    auto keys = start();
    // F9 at the first account field opens the discount heads; four heads are keyed, each filling
    // its field with five characters.
    keys.push_back({"discount heads", "{F9}"});
    for (const char* head : {"E9003", "E9003", "E9003", "E9003"}) keys.push_back({"head", head});
    keys.push_back({"leave the lines", "{Esc}"});
    keys.push_back({"exit", "Y"});
    keys.push_back({"date: leave", "{Esc}"});
    kxtest::ScreenHarness h;
    h.run(keys, [] { kx::KTPRG1(); });
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    // Reading the heads back proves F9 kept them after leaving without a voucher; two of the four
    // are checked.
    const kx::DiscountHeads heads = kx::discountHeads();
    EXPECT_EQ(heads.rateReceipts, "E9003");
    EXPECT_EQ(heads.discPayments, "E9003");
}

TEST_F(VoucherLines, TheSummaryShowsTheDaysVouchersBySeries) {
    // A posted receipt of 100 on the fixture's day gives the summary something to list in series
    // "A".
    receipt(100, day);
    kxtest::ScreenHarness h;
    kxtest::KeyRecorder rec(h.term());
    // F9 at the entry's first prompt opens the summary. It takes today as both ends of the range
    // and groups by series; after the list is left, printing is declined.
    h.run({{"the summary from the entry", "{F9}"},
           {"from: today", "{Enter}"},
           {"to: today", "{Enter}"},
           {"by series", "{Enter}"},
           {"leave the list", "{Esc}"},
           {"no print", "N"},
           {"date: leave", "{Esc}"}},
          [] { kx::KTPRG1(); });
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_TRUE(kxtest::shownAtAKey(rec, "Srs:-A"));
    EXPECT_TRUE(kxtest::shownAtAKey(rec, "Voucher figures w.e.f. "));
}

// F6: each line keyed becomes a voucher of its own against the bank head, with consecutive keys
// and numbers; a balanced voucher is refused.
TEST_F(VoucherLines, F6MakesEachLineAVoucherAgainstTheBank) {
    // GP1 set puts B9001 among the heads that chequeHeads lists.
    add("master", {{"MCE", Value::str("B9001")}, {"MNE", Value::str("TEST BANK")}, {"GP1", Value::str("1")}});
    party("P9002", 0);
    // The bank head is picked on screen by its place in that list, so its index is the number of
    // Downs needed to reach it.
    const auto heads = kx::chequeHeads();
    size_t at = 0;
    while (at < heads.size() && heads[at].first != "B9001") ++at;
    // If B9001 were missing, "at" would equal the size and the Downs would be wrong, so the test
    // stops here.
    ASSERT_LT(at, heads.size());
    auto keys = start();
    // The two lines do not balance, a credit of 100 against a debit of 30, which is what lets F6
    // make a voucher of each.
    keyed(keys, "P9001", true, "100", "CHEQUE 12.");
    keyed(keys, "P9002", false, "30", "CHEQUE 13.");
    keys.push_back({"cheques", "{F6}"});
    // The lambda builds one Down per place before the bank head; for example, at 2 it gives
    // "{Down}{Down}{Enter}".
    keys.push_back({"the bank head", [&] {
                        std::string d;
                        for (size_t i = 0; i < at; ++i) d += "{Down}";
                        return d;
                    }() + "{Enter}"});
    keys.push_back({"date: leave", "{Esc}"});
    kxtest::ScreenHarness h;
    kxtest::KeyRecorder rec(h.term());
    EXPECT_TRUE(h.run(keys, [] { kx::KTPRG1(); })) << h.stoppedAt();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    std::vector<kxtest::Seen> rows;
    for (kxtest::Seen& s : all("trans"))
        if (!s.deleted && (s.text("TCE") == "P9001" || s.text("TCE") == "P9002" || s.text("TCE") == "B9001"))
            rows.push_back(std::move(s));
    // Each party line comes with its bank row, so the table holds four rows in order: party, bank,
    // party, bank.
    ASSERT_EQ(rows.size(), 4u);
    const std::string k1 = rows[0].text("TVR"), k2 = rows[2].text("TVR");
    EXPECT_EQ(rows[1].text("TVR"), k1);
    EXPECT_EQ(rows[3].text("TVR"), k2);
    // A key is one letter followed by its number, so substr(1) of "T0000900" is 900 and the next
    // voucher's key must give 901.
    EXPECT_EQ(std::stol(k2.substr(1)), std::stol(k1.substr(1)) + 1) << "consecutive keys";
    EXPECT_DOUBLE_EQ(rows[2].num("VNO"), rows[0].num("VNO") + 1) << "consecutive numbers";
    // Each bank row takes the opposite of its party line, so every made voucher balances by
    // itself.
    const std::pair<const char*, double> expected[] = {{"P9001", 100}, {"B9001", -100}, {"P9002", -30}, {"B9001", 30}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(rows[i].text("TCE"), expected[i].first) << i;
        EXPECT_DOUBLE_EQ(rows[i].num("TAT"), expected[i].second) << i;
        // Within each voucher, the party line is entry 001 and its bank row is entry 002.
        EXPECT_EQ(rows[i].text("ENT"), i % 2 ? "002" : "001") << i;
        EXPECT_EQ(rows[i].text("TTE1"), "0") << "balanced: no cash side";
    }
    EXPECT_TRUE(kxtest::shownAtAKey(rec, "Vouchers saved as no. A-"));

    // Lines that balance leave no room for a bank head: nothing is posted.
    auto journal = start();
    keyed(journal, "P9001", true, "100", "TRANSFER");
    keyed(journal, "P9002", false, "100", "TRANSFER");
    journal.push_back({"cheques", "{F6}"});
    // Lines that balance leave no difference for a bank head, so F6 shows its refusal and the key
    // dismisses it.
    journal.push_back({"refused", "x"});
    journal.push_back({"leave the lines", "{Esc}"});
    journal.push_back({"exit without save", "Y"});
    journal.push_back({"date: leave", "{Esc}"});
    kxtest::ScreenHarness j;
    kxtest::KeyRecorder jr(j.term());
    j.run(journal, [] { kx::KTPRG1(); });
    EXPECT_EQ(j.keysLeft(), 0u) << j.stoppedAt();
    EXPECT_TRUE(kxtest::shownAtAKey(jr, "Journal voucher : no room for bank name"));
    // Still only the two bank rows of the first part: the refused F6 posted nothing.
    EXPECT_EQ(where("trans", "TCE", "B9001").size(), 2u);
}

// Edition K, second letter "C": an insurance expense asks its policy, a code of the coded list in
// group "M" that must exist, and a budget.
TEST_F(VoucherLines, AnInsuranceLineKeepsItsPolicyAndBudget) {
    open("area1");
    // The coded list area1 holds the policy codes; M0001 is in group "M" and exists there.
    add("area1", {{"ACE", Value::str("M0001")}, {"ANE", Value::str("FIRE POLICY")}});
    add("master", {{"MCE", Value::str("E9301")}, {"MNE", Value::str("INSURANCE PREMIUM")}});
    // The edition letters K and C make the insurance line ask for its policy and budget.
    kx::rs::MVL.setPublic(Value::str("K"));
    kx::rs::MVL0.setPublic(Value::str("C"));
    auto keys = start();
    keyed(keys, "E9301", false, "500", "PREMIUM");
    // M0002 is in group "M" but is not in the list; A0001 is in the list's form but not in group
    // "M". Each is refused with its own message before M0001 is accepted and a budget of 1200 is
    // keyed.
    for (const kxtest::Answer& a : std::vector<kxtest::Answer>{{"a policy not in the list", "M0002"},
                                                               {"refused", "x"},
                                                               {"not a policy code", "A0001"},
                                                               {"refused", "x"},
                                                               {"the policy", "M0001"},
                                                               {"budget", "1200{Enter}"}})
        keys.push_back(a);
    keyed(keys, "P9001", true, "500", "PREMIUM PAID BY PARTY");
    keys.push_back({"blank account: a journal", "{Enter}"});
    keys.push_back({"voucher type: as its lines make it", "{Enter}"});
    keys.push_back({"date: leave", "{Esc}"});
    kxtest::ScreenHarness h;
    kxtest::KeyRecorder rec(h.term());
    EXPECT_TRUE(h.run(keys, [] { kx::KTPRG1(); })) << h.stoppedAt();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_TRUE(kxtest::shownAtAKey(rec, "Such policy does not exists"));
    EXPECT_TRUE(kxtest::shownAtAKey(rec, " Invalid policy no."));
    const auto line = where("trans", "TCE", "E9301");
    ASSERT_EQ(line.size(), 1u);
    // The policy is kept in DCC and the budget in TAT0 of the expense line.
    EXPECT_EQ(line[0].text("DCC"), "M0001");
    EXPECT_DOUBLE_EQ(line[0].num("TAT0"), 1200);
    // Another edition asks nothing: the party line above kept no policy.
    const auto party = where("trans", "TCE", "P9001");
    ASSERT_EQ(party.size(), 1u);
    EXPECT_EQ(xb::alltrim(party[0].text("DCC")), "");
}

// A credit on a bank account asks its receipt number: one already on another voucher is refused
// with that voucher's date, one on another line of this voucher as such; the narration says the
// number.
TEST_F(VoucherLines, AReceiptNumberMustBeNew) {
    add("master", {{"MCE", Value::str("B9001")}, {"MNE", Value::str("TEST BANK")}, {"GP1", Value::str("1")}});
    kx::rs::M_BS.set(Value::str("ABCS"));  // the bank's group "B" is a balance-sheet group
    // A voucher already posted dated dayOf(2) holds receipt number 77 on the bank, so keying 77
    // again must be refused with that date.
    add("trans", {{"TVR", Value::str("T0000900")},
                  {"ENT", Value::str("001")},
                  {"TDE", Value::str(dayOf(2))},
                  {"TCE", Value::str("B9001")},
                  {"RNO", Value::num(77)}});
    auto keys = start();
    // The receipt number is asked after the amount of a bank credit. 77 clashes with the posted
    // voucher; 78 is accepted for the first line and then refused on the second line of the same
    // voucher, which takes 79 instead.
    for (const kxtest::Answer& a : std::vector<kxtest::Answer>{{"account", "B9001"},
                                                               {"credit", "{Enter}"},
                                                               {"amount", "100{Enter}"},
                                                               {"a number used before", "77{Enter}"},
                                                               {"refused", "x"},
                                                               {"a new number",
                                                                "\x19"
                                                                "78{Enter}"},
                                                               {"narration: the number", "{Enter}"},
                                                               {"account", "B9001"},
                                                               {"credit", "{Enter}"},
                                                               {"amount", "50{Enter}"},
                                                               {"the number of the first line",
                                                                "\x19"
                                                                "78{Enter}"},
                                                               {"refused", "x"},
                                                               {"the next one",
                                                                "\x19"
                                                                "79{Enter}"},
                                                               {"narration", "{Enter}"}})
        keys.push_back(a);
    cashFinish(keys);
    keys.push_back({"date: leave", "{Esc}"});
    kxtest::ScreenHarness h;
    kxtest::KeyRecorder rec(h.term());
    EXPECT_TRUE(h.run(keys, [] { kx::KTPRG1(); })) << h.stoppedAt();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_TRUE(kxtest::shownAtAKey(
        rec, "R.no.    77 already entered: on dated:" + xb::dtoc(xb::dateFromDtos(dayOf(2))) + ": "));
    EXPECT_TRUE(kxtest::shownAtAKey(rec, "R.no.    78 already entered: in this voucher"));
    std::vector<double> numbers;
    for (const kxtest::Seen& s : where("trans", "TCE", "B9001"))
        if (s.text("TVR") != "T0000900") {
            numbers.push_back(s.num("RNO"));
            // With the narration left blank, each line's narration states its own receipt number,
            // such as "BY RECEIPT NO.: 78".
            EXPECT_EQ(xb::rtrim(kx::readNarration(s.text("TVR"), s.text("ENT"))),
                      "BY RECEIPT NO.: " + std::to_string(int(s.num("RNO"))));
        }
    EXPECT_EQ(numbers, (std::vector<double>{78, 79}));
}

// A cash payment beyond the cash balance of its date is refused and nothing is posted.
TEST_F(VoucherLines, APaymentBeyondTheCashBalanceIsRefused) {
    // The test needs the cash in hand on the day to fall short of the payment; BALS is negated
    // here before the comparison.
    ASSERT_LT(-kx::BALS("ACASH", day), 9999999) << "the cash in hand stays below the payment";
    auto keys = start();
    keyed(keys, "P9001", false, "9999999", "PAID");
    cashFinish(keys);
    // The refusal comes after the voucher is finished, and its key dismisses it before leaving
    // without saving.
    keys.push_back({"refused", "x"});
    keys.push_back({"leave the lines", "{Esc}"});
    keys.push_back({"exit without save", "Y"});
    keys.push_back({"date: leave", "{Esc}"});
    kxtest::ScreenHarness h;
    kxtest::KeyRecorder rec(h.term());
    h.run(keys, [] { kx::KTPRG1(); });
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_TRUE(kxtest::shownAtAKey(rec, "Transactions exceed cash balance"));
    EXPECT_TRUE(where("trans", "TCE", "P9001").empty());
}

// A line of a hundi-payment series picks the open hundi it settles; posting closes that hundi.
TEST_F(VoucherLines, AHundiPaymentLineSettlesTheHundiPicked) {
    // A sysfirm setting row that the hundi series needs before its lines can be keyed.
    add("sysfirm", {{"VN", Value::str("kB")}, {"CH1", Value::str("2")}});
    // An open hundi of -500 under key T0000050 is the one the payment line will settle.
    openHundi("T0000050", dayOf(1), -500);
    party("P9002", 0);
    std::vector<kxtest::Answer> keys = {{"date: today", "{Enter}"},
                                        {"series: hundi payments", "B"},
                                        {"the list: <Add Voucher>", "{Enter}"},
                                        {"account", "P9001"},
                                        {"debit", "{Down}{Enter}"},
                                        {"the open hundi", "{Down}{Enter}"},
                                        {"amount", "500{Enter}"},
                                        {"narration", "HUNDI PAID{Enter}"},
                                        {"account", "P9002"},
                                        {"credit", "{Enter}"},
                                        {"amount", "500{Enter}"},
                                        {"narration", "HUNDI PAID{Enter}"},
                                        {"blank account: a journal", "{Enter}"},
                                        {"voucher type: as its lines make it", "{Enter}"},
                                        {"date: leave", "{Esc}"}};
    kxtest::ScreenHarness h;
    EXPECT_TRUE(h.run(keys, [] { kx::KTPRG1(); })) << h.stoppedAt();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    const auto hundi = where("trans", "TVR", "T0000050");
    ASSERT_EQ(hundi.size(), 1u);
    // Settling the hundi writes the paying voucher's key and entry into the hundi's DUEDT.
    EXPECT_EQ(xb::alltrim(hundi[0].text("DUEDT")), "T0000050001") << "closed by the payment";
    EXPECT_EQ(where("trans", "TCE", "P9002").size(), 1u);
}

// A line of a party in a hundi-issue series keeps the hundi's due dates; they reach duehundi only
// when the voucher is posted, under its key, and go with it when it is cancelled. A voucher left
// unsaved leaves none behind.
TEST_F(VoucherLines, HundiDueDatesArePostedUnderTheVoucherKey) {
    open("duehundi");
    // Only live rows count, because a removed duehundi row may stay in the table marked as
    // deleted.
    const auto live = [](const char* alias) {
        std::vector<kxtest::Seen> out;
        for (auto& r : all(alias))
            if (!r.deleted) out.push_back(r);
        return out;
    };
    add("sysfirm", {{"VN", Value::str("kC")}, {"CH1", Value::str("1")}});
    add("sysfirm", {{"VN", Value::str("gP")}, {"CH1", Value::str("2")}});
    // A credit party line in the hundi-issue series asks its due dates: one is added, due on the
    // voucher date, at the given rate.
    const auto hundiLine = [](std::vector<kxtest::Answer>& keys, const std::string& rate) {
        keys.push_back({"account", "P9001"});
        keys.push_back({"credit", "{Enter}"});
        keys.push_back({"due dates: add", "{Enter}"});
        keys.push_back({"due: the voucher date", "{Enter}"});
        keys.push_back({"rate", rate + "{Enter}"});
        keys.push_back({"due dates: leave", "{Esc}"});
        keys.push_back({"amount", "1000{Enter}"});
        keys.push_back({"narration", "HUNDI{Enter}"});
    };
    std::vector<kxtest::Answer> keys = {
        {"date: today", "{Enter}"}, {"series: hundi issue", "C"}, {"the list: <Add Voucher>", "{Enter}"}};
    // The first voucher, at rate 3, is left unsaved, so no due date may reach duehundi.
    hundiLine(keys, "3");
    keys.push_back({"leave the lines", "{Esc}"});
    keys.push_back({"exit without save", "Y"});
    keys.push_back({"date: leave", "{Esc}"});
    kxtest::ScreenHarness left;
    EXPECT_TRUE(left.run(keys, [] { kx::KTPRG1(); })) << left.stoppedAt();
    EXPECT_EQ(left.keysLeft(), 0u) << left.stoppedAt();
    EXPECT_TRUE(live("duehundi").empty()) << "nothing before posting";

    keys = {{"date: today", "{Enter}"}, {"series: hundi issue", "C"}, {"the list: <Add Voucher>", "{Enter}"}};
    // The second voucher, at rate 2, is posted; a rate of 2 on the saved row shows it came from
    // this voucher and not from the unsaved one.
    hundiLine(keys, "2");
    cashFinish(keys);
    keys.push_back({"date: leave", "{Esc}"});
    kxtest::ScreenHarness h;
    EXPECT_TRUE(h.run(keys, [] { kx::KTPRG1(); })) << h.stoppedAt();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    const auto lines = where("trans", "TCE", "P9001");
    ASSERT_EQ(lines.size(), 1u);
    const std::string key = lines[0].text("TVR");
    const auto due = live("duehundi");
    ASSERT_EQ(due.size(), 1u);
    // A due date is filed under the voucher key followed by its entry number, here "001".
    EXPECT_EQ(due[0].text("TVRN"), key + "001");
    EXPECT_EQ(due[0].text("DUEDT"), xb::dateToDtos(xb::today()));
    EXPECT_DOUBLE_EQ(due[0].num("IRATE"), 2);

    // Cancelling the voucher must take its due dates with it.
    kx::cancelVoucher(key);
    EXPECT_TRUE(live("duehundi").empty()) << "cancelled with its voucher";
}

// A new line proposes the amount that balances the voucher: Enter takes it, a typed amount
// replaces it from its first digit.
TEST_F(VoucherLines, ANewLineProposesTheBalancingAmount) {
    party("P9002", 0);
    party("P9003", 0);
    auto keys = start();
    keyed(keys, "P9001", true, "250", "RECEIVED");
    keys.push_back({"account P9002", "P9002"});
    keys.push_back({"debit", "{Down}{Enter}"});
    // After a credit of 250, the new line proposes 250, so Enter alone balances the voucher.
    keys.push_back({"amount: the 250 proposed", "{Enter}"});
    keys.push_back({"narration", "PAID{Enter}"});
    // The voucher balances here, so this line's 40 is keyed over an empty proposal, and the next
    // line proposes 40.
    keyed(keys, "P9003", true, "40", "TYPED OVER NOTHING");
    keys.push_back({"account P9002", "P9002"});
    keys.push_back({"debit", "{Down}{Enter}"});
    // Typing 30 replaces the proposed 40 from its first digit, not appending to it; the 10 still
    // open is taken as the difference by cashFinish.
    keys.push_back({"amount: 40 proposed, 30 typed over it", "30{Enter}"});
    keys.push_back({"narration", "PAID{Enter}"});
    cashFinish(keys);
    keys.push_back({"date: leave", "{Esc}"});
    kxtest::ScreenHarness h;
    EXPECT_TRUE(h.run(keys, [] { kx::KTPRG1(); })) << h.stoppedAt();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    const auto paid = where("trans", "TCE", "P9002");
    ASSERT_EQ(paid.size(), 2u);
    // The two debits of 250 and 30 net to -280, and the smaller of them, -250, must be the
    // proposal taken by Enter.
    EXPECT_DOUBLE_EQ(paid[0].num("TAT") + paid[1].num("TAT"), -280);
    EXPECT_DOUBLE_EQ(std::min(paid[0].num("TAT"), paid[1].num("TAT")), -250);
}

}  // namespace
