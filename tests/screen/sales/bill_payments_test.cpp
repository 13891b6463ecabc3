// Payments of sales bills through the module as the menu calls it: an E-PMT bill received in a
// bank account, kept in that account when reopened and saved; the refusals of the account; the
// cash received on a counter bill (F2) and set back to unpaid; the accounting entries of a bill
// from its lines (F4, then F5).
#include <filesystem>
#include <map>
#include <string>

#include "billing/spotpay.h"
#include "core/narration.h"
#include "runtime/sys/paths.h"
#include "sales/driver.h"
#include "sales/payments.h"
#include "sales_fixture.h"

namespace {

using kx::fnum;
using kx::ftext;
using xb::Value;

class BillPayments : public kxtest::SalesScreen {
protected:
    void SetUp() override {
        SalesScreen::SetUp();
        if (HasFatalFailure()) return;
        // The base setup may stop with a fatal failure; returning then keeps M_BS from being set
        // on a fixture that was never readied.
        kx::rs::M_BS.set(Value::str("A"));
    }
    // Rewrites GP1 of one account in master, found by code under the MCE order and locked before
    // the write. An ASSERT in this void helper ends only the helper, so the calling test goes on
    // after a failed seek.
    static void accountType(const std::string& code, const char* gp1) {
        xb::dbSelectArea("master");
        kx::SETORDER("MCE");
        ASSERT_TRUE(xb::dbSeek(Value::str(code), 0));
        kx::RECLOCK();
        xb::fieldPut("GP1", Value::str(gp1));
        xb::dbCommit();
        xb::dbUnlock();
    }
    // Answers for a new bill to party S0001 with two of item 00003, ending on F4 in the grid. The
    // payment keys are answer 4, so callers that insert at begin()+5 put their answers between the
    // payment and the series. Callers add the Esc answers for the list and billing date.
    std::vector<kxtest::Answer> newBill(const std::string& payment) {
        return {{"billing date", "{Enter}"},
                {"list: a new bill", "{Home}{Enter}"},
                {"date, document", "{Enter}{Enter}"},
                {"party", "S0001"},
                {"payment", payment},
                {"series, number", "{Enter}{Enter}"},
                {"grid: a new item", "{Home}{Enter}"},
                {"item", "00003"},
                {"goods, quantity", "{Enter}2{Enter}"},
                {"rate, master rate kept, discount", "{Enter}N{Enter}"},
                {"grid: F4 finishes, nothing printed", "{F4}"}};
    }
};

TEST_F(BillPayments, EpmtBillIsReceivedInTheBankAndKeepsItWhenReopenedAndSaved) {
    seriesOption(77, '1');
    // Balances are read before the run so each check compares against the start. A spot payment
    // lowers the bank by the bill total and leaves the party where it was.
    const double bank = balance("A0001"), cash = balance("ACASH"), party = balance("S0001");
    std::vector<kxtest::Answer> script = newBill("{Down}{Down}{Down}{Enter}");
    // E0001 is typed first to draw the " e-pmt code does not exist" refusal, "x" dismisses it, and
    // A0001 is then accepted.
    script.insert(script.begin() + 5,
                  {{"an account outside the list", "E0001"}, {"its refusal", "x"}, {"the bank", "A0001"}});
    script.push_back({"list", "{Esc}"});
    script.push_back({"billing date", "{Esc}"});
    run(script);
    EXPECT_TRUE(shown(" e-pmt code does not exist"));
    const std::string key = newestKey();
    // newestKey is the bill just saved; onBill positions on it so fnum and ftext read its fields.
    ASSERT_TRUE(onBill(key));
    const double total = fnum("BTOT");
    ASSERT_GT(total, 0);
    EXPECT_EQ(ftext("EPMTFLAG"), "1");
    EXPECT_EQ(kx::storedSpotPayAccount(key), "A0001");
    EXPECT_NEAR(balance("A0001"), bank - total, 0.001);
    EXPECT_NEAR(balance("S0001"), party, 0.001) << "the bill is paid on the spot";

    // Reopened and saved as it stands: the payment stays with the bank.
    run({{"billing date", "{Enter}"},
         {"list: the bill", "{Enter}"},
         {"date, document, party", "{Enter}{Enter}{Enter}"},
         {"payment: E-PMT kept, its account", "{Enter}{Enter}"},
         {"series, number", "{Enter}{Enter}"},
         {"grid: F4 finishes", "{F4}"},
         {"list", "{Esc}"},
         {"billing date", "{Esc}"}});
    // A second save leaves the payment with A0001 at the same amount and leaves ACASH unchanged,
    // so reopening neither posts the payment twice nor moves it to cash.
    EXPECT_EQ(kx::storedSpotPayAccount(key), "A0001");
    EXPECT_NEAR(balance("A0001"), bank - total, 0.001);
    EXPECT_NEAR(balance("ACASH"), cash, 0.001);
    EXPECT_NEAR(balance("S0001"), party, 0.001);
}

// A spot payment that cannot be posted here (its settlement buffer cannot be opened in the work
// folder): the save is refused with the file's name, the grid comes back, and nothing is saved.
TEST_F(BillPayments, EpmtThatCannotBePostedLeavesTheBillUnsaved) {
    seriesOption(77, '1');
    const std::string before = newestKey();
    const double bank = balance("A0001"), party = balance("S0001");
    // The tbpaid area is closed first so its file can be removed from the host folder.
    if (const int open = xb::areaOf("tbpaid")) {
        xb::dbSelectArea(open);
        xb::dbCloseArea();
    }
    const std::string buffer = xb::rtrim(kx::rs::YDI.text()) + "\\tbpaid.dbf";
    const std::filesystem::path host = xb::hostPath(buffer, true);
    // A folder is made where the buffer file would be, so opening it fails and the save must be
    // refused.
    std::filesystem::remove(host);
    std::filesystem::create_directories(host);
    std::vector<kxtest::Answer> script = newBill("{Down}{Down}{Down}{Enter}");
    // Only the bank is typed after the payment. The refusal's "x", the Esc from the grid and the
    // "Y" to leave without saving follow the F4.
    script.insert(script.begin() + 5, {{"the bank", "A0001"}});
    script.push_back({"the refusal", "x"});
    script.push_back({"grid again: left", "{Esc}"});
    script.push_back({"without saving", "Y"});
    script.push_back({"list", "{Esc}"});
    script.push_back({"billing date", "{Esc}"});
    run(script);
    EXPECT_TRUE(shown("Unable to open " + buffer + ": the bill is not saved"));
    // An unchanged newestKey shows that no bill was added.
    EXPECT_EQ(newestKey(), before) << "no bill saved";
    EXPECT_NEAR(balance("A0001"), bank, 0.001);
    EXPECT_NEAR(balance("S0001"), party, 0.001);
}

TEST_F(BillPayments, EpmtWithoutABankAccountGoesBackToThePaymentChoice) {
    seriesOption(77, '1');
    // With A0001's GP1 set to "0", the E-PMT choice is refused with the message checked below.
    // Three Ups then pick the first payment choice, which the bill stores as BCE "0".
    accountType("A0001", "0");
    std::vector<kxtest::Answer> script = newBill("{Down}{Down}{Down}{Enter}");
    script.insert(script.begin() + 5, {{"the refusal", "x"}, {"credit instead", "{Up}{Up}{Up}{Enter}"}});
    script.push_back({"list", "{Esc}"});
    script.push_back({"billing date", "{Esc}"});
    run(script);
    EXPECT_TRUE(shown("Atleast one bank or e-pmt service provider must be defined"));
    ASSERT_TRUE(onBill(newestKey()));
    EXPECT_NE(ftext("EPMTFLAG"), "1");
    EXPECT_EQ(ftext("BCE"), "0");
}

TEST_F(BillPayments, CashReceivedOnACounterBillPaysItAndCanBeSetBack) {
    struct Case {
        const char* name;
        const char* received;  // keys of the amount
        const char* message;   // the message after it ("" none)
    };
    // The bill is 2 × 1000 = 2000. "100" is short and "9000" refunds 9000 − 2000 = 7000, which is
    // the amount in the third message. Enter accepts the whole total and draws no message.
    const Case cases[] = {
        {"the whole total", "{Enter}", ""},
        {"short", "100{Enter}", "Insufficient cash received,Press any key to proceed"},
        {"more than the total", "9000{Enter}", "Cash refunded: 7000.00 ,Press any key to proceed"},
    };
    kx::rs::MVL0.set(Value::str("A"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Screens are cleared per case so shown() sees only this case's run.
        rec.shots.clear();
        const double party = balance("S0001"), cash = balance("ACASH");
        const std::string key = saveBill("S0001", "0", {{"00003", 2, 1000}});
        ASSERT_TRUE(onBill(key));
        const double total = fnum("BTOT");
        ASSERT_NEAR(total, 2000, 0.001);
        std::vector<kxtest::Answer> script = {{"billing date", "{Enter}"},
                                              {"F2 on the last bill", "{F2}"},
                                              {"the account: cash", "{Enter}"},
                                              {"the amount", c.received}};
        // A case has a message only when its text is not empty, and only then is the "x" that
        // dismisses it typed.
        if (*c.message) script.push_back({"the message", "x"});
        script.push_back({"print flag", "Y"});
        script.push_back({"list", "{Esc}"});
        script.push_back({"billing date", "{Esc}"});
        run(script);
        if (*c.message) {
            EXPECT_TRUE(shown(c.message));
        }
        ASSERT_TRUE(onBill(key));
        EXPECT_EQ(ftext("BCS"), "0");
        EXPECT_EQ(ftext("EPMTFLAG"), "1");
        EXPECT_EQ(ftext("PFLAG"), "A");
        EXPECT_EQ(kx::storedSpotPayAccount(key), "ACASH");
        // Every case, even the short one, records the full total: the party is unchanged and ACASH
        // drops by 2000.
        EXPECT_NEAR(balance("S0001"), party, 0.001) << "the party is paid the total";
        EXPECT_NEAR(balance("ACASH"), cash - total, 0.001);

        // Set back to unpaid: the payment goes.
        run({{"billing date", "{Enter}"},
             {"F2 on the paid bill", "{F2}"},
             {"specify pending", "Y"},
             {"list", "{Esc}"},
             {"billing date", "{Esc}"}});
        // Setting the bill back restores BCS "1", clears EPMTFLAG and empties the "000" narration
        // of "m" + key. The party ends at party − total, as for an unpaid bill, and ACASH returns
        // to its start.
        EXPECT_TRUE(shown("Cash already realised,Press <Y> to specify pending"));
        ASSERT_TRUE(onBill(key));
        EXPECT_EQ(ftext("BCS"), "1");
        EXPECT_NE(ftext("EPMTFLAG"), "1");
        EXPECT_EQ(kx::readNarration("m" + key, "000"), "");
        EXPECT_NEAR(balance("S0001"), party - total, 0.001);
        EXPECT_NEAR(balance("ACASH"), cash, 0.001);
    }
}

TEST_F(BillPayments, TheCounterTakesTheCashAfterTheSave) {
    struct Case {
        const char* finish;
        bool printed;  // the output choice is offered
    };
    kx::rs::MVL0.set(Value::str("A"));
    bool billedBefore = false;
    for (const Case& c : {Case{"+", false}, Case{"-", true}}) {
        SCOPED_TRACE(c.finish);
        rec.shots.clear();
        std::vector<kxtest::Answer> script = typedBill(c.finish);
        // The counter's header asks the members at the table after the number, and a party
        // billed already on the date is billed again on "Y".
        script.insert(script.begin() + 5, {"members at the table", "{Enter}"});
        // The first iteration bills S0001 on the date, so the second one meets the "billed
        // previously" question. Inserting at begin()+4 after the insert at begin()+5 keeps the
        // members answer after it.
        if (billedBefore) script.insert(script.begin() + 4, {"billed previously: again", "Y"});
        billedBefore = true;
        script.insert(script.end(), {{"cash received", "5000{Enter}"}, {"the change", "x"}});
        if (c.printed) script.push_back({"output choice: ignore", "{Esc}"});
        script.push_back({"list", "{Esc}"});
        script.push_back({"billing date", "{Esc}"});
        run(script);
        EXPECT_TRUE(shown("Cash received:"));
        // A refund of 2050 on 5000 received means the typed bill comes to 2950 in both cases.
        EXPECT_TRUE(shown("Cash refunded: 2050.00 ,Press any key to proceed"));
        // The bill number line appears only when the output choice is offered, which happens for
        // the "-" finish.
        EXPECT_EQ(shown("Bill No: A-"), c.printed);
    }
}

TEST_F(BillPayments, SettingAPaidBillBackNeedsThePrintRight) {
    kx::rs::MVL0.set(Value::str("A"));
    const std::string key = saveBill("S0001", "0", {{"00003", 2, 1000}});
    run({{"billing date", "{Enter}"},
         {"F2", "{F2}"},
         {"cash", "{Enter}"},
         {"amount", "{Enter}"},
         {"print flag", "N"},
         {"list", "{Esc}"},
         {"billing date", "{Esc}"}});
    // Z_PRN "N" and MUCODE "1" are set only after the bill is paid, so the payment itself runs
    // without them.
    kx::rs::Z_PRN.set(Value::str("N"));
    kx::rs::MUCODE.set(Value::str("1"));
    run({{"billing date", "{Enter}"},
         {"F2 on the paid bill", "{F2}"},
         {"specify pending", "Y"},
         {"refused", "x"},
         {"list", "{Esc}"},
         {"billing date", "{Esc}"}});
    EXPECT_TRUE(shown("Un-authorised handling"));
    ASSERT_TRUE(onBill(key));
    // The refusal leaves the bill paid: BCS stays "0" and EPMTFLAG stays "1".
    EXPECT_EQ(ftext("BCS"), "0");
    EXPECT_EQ(ftext("EPMTFLAG"), "1");
}

TEST_F(BillPayments, ACounterUserWithoutThePaidRightSeesTheUnpaidBills) {
    kx::rs::MVL0.set(Value::str("A"));
    const std::string paid = saveBill("S0001", "0", {{"00003", 2, 1000}});
    saveBill("S0002", "0", {{"00003", 1, 1000}});
    ASSERT_TRUE(onBill(paid));
    // The first bill is marked paid by writing BCS "0" straight into its record rather than
    // through F2.
    kx::RECLOCK();
    xb::fieldPut("BCS", Value::str("0"));
    xb::dbCommit();
    xb::dbUnlock();
    for (const char* right : {"Y", "N"}) {
        SCOPED_TRACE(right);
        rec.shots.clear();
        kx::rs::Z_PAID.set(Value::str(right));
        run({{"billing date", "{Enter}"}, {"list", "{Esc}"}, {"billing date", "{Esc}"}});
        EXPECT_TRUE(shown("KAVERI DISTRIBUTORS"));
        // S0001 is the party of the paid bill. Its name is listed only when Z_PAID is "Y", while
        // the unpaid S0002 bill shows either way.
        EXPECT_EQ(shown("SHREE GANESH STORES"), std::string(right) == "Y");
    }
}

TEST_F(BillPayments, TheLinesShowTheBillsAccountingEntries) {
    // Lines of 2 × 1000 and 1 × 500 give 2500. It is credited to G0002 and debited to S0001, so
    // the two postings differ by 0.
    const std::string key = saveBill("S0001", "0", {{"00003", 2, 1000}, {"00001", 1, 500}});
    const std::vector<kx::BillPosting> p = kx::billPostings(key);
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0].account, "G0002");
    EXPECT_NEAR(p[0].credit, 2500, 0.001);
    EXPECT_EQ(p[1].account, "S0001");
    EXPECT_NEAR(p[1].debit, 2500, 0.001);
    EXPECT_NEAR(kx::postingsDifference(p), 0, 0.001);
    run({{"billing date", "{Enter}"},
         {"F4 on the bill", "{F4}"},
         {"F5: the voucher", "{F5}"},
         {"entries", "{Esc}"},
         {"lines", "{Esc}"},
         {"list", "{Esc}"},
         {"billing date", "{Esc}"}});
    // The F5 screen shows the same accounts, the amount and a difference of 0.00 in its title.
    EXPECT_TRUE(shown("Observe accounting entries of bill Diff:0.00"));
    EXPECT_TRUE(shown("G0002-SALES LOCAL 18%"));
    EXPECT_TRUE(shown("S0001-SHREE GANESH STORES"));
    EXPECT_TRUE(shown("2500.00"));
}

}  // namespace
