// The voucher entry screen on the demo firm: a cash receipt keyed and saved, a voucher left
// unsaved without a byte of the books changed, and an add refused without the right.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "accounts/procs.h"
#include "accounts/ventry.h"
#include "core/narration.h"
#include "entry_fixture.h"
#include "runtime/sys/paths.h"
#include "screen_harness.h"

namespace {

using kxtest::Seen;
using xb::Value;

// Adds to the EntryBooks base a byte snapshot of the firm's tables and a shared run of keys; each
// test drives KTPRG1 through a ScreenHarness and then reads the tables back to check what the
// screen saved.
class VoucherEntry : public kxtest::EntryBooks {
protected:
    // The bytes of the firm's books.
    std::map<std::string, std::string> books() const {
        // Each listed table's .dbf file is read whole, in binary, under its table name, so two
        // snapshots can be compared byte for byte; a file that cannot be opened reads as an empty
        // string rather than failing.
        std::map<std::string, std::string> out;
        for (const char* t : {"trans", "bpaid", "btemp", "pbtemp", "master", "cash1", "cash2", "duehundi"}) {
            std::ifstream in(xb::hostPath(firm + "\\" + t + ".dbf"), std::ios::binary);
            out[t] = std::string(std::istreambuf_iterator<char>(in), {});
        }
        return out;
    }
    // The keys of one cash receipt of 100.00 from the party up to its narration.
    static std::vector<kxtest::Answer> receiptLine() {
        // The keys stop at the narration so that each test can add its own ending, either saving
        // the voucher or leaving it unsaved.
        return {{"date: today", "{Enter}"},
                {"series", "{Enter}"},
                {"the list: <Add Voucher>", "{Enter}"},
                {"account: the field fills", "P9001"},
                {"credit", "{Enter}"},
                {"amount", "100{Enter}"},
                {"narration", "RECEIVED{Enter}"}};
    }
};

// Finishes the shared keys the saving way, then checks for exactly one trans line for P9001:
// amount 100, TTE1 "1", VTYPE "A", its narration found under the voucher's TVR and entry "001",
// and a balance of 100.
TEST_F(VoucherEntry, ACashReceiptIsKeyedAndSaved) {
    kxtest::ScreenHarness h;
    auto keys = receiptLine();
    keys.push_back({"blank account: finish", "{Enter}"});
    keys.push_back({"Diff: YES, a cash voucher", "{Enter}"});
    keys.push_back({"voucher type: as its lines make it", "{Enter}"});
    keys.push_back({"date: leave", "{Esc}"});
    // keysLeft() of 0 shows that every answer was used; if one was not, stoppedAt() tells where
    // the screen stopped.
    const bool ran = h.run(keys, [] { kx::KTPRG1(); });
    EXPECT_TRUE(ran) << h.stoppedAt();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    const auto lines = where("trans", "TCE", "P9001");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_DOUBLE_EQ(lines[0].num("TAT"), 100);
    EXPECT_EQ(lines[0].text("TTE1"), "1");
    EXPECT_EQ(lines[0].text("VTYPE"), "A");
    // Trailing blanks are trimmed from the narration read back before it is compared.
    EXPECT_EQ(xb::rtrim(kx::readNarration(lines[0].text("TVR"), "001")), "RECEIVED");
    EXPECT_DOUBLE_EQ(balance("P9001"), 100);
}

// Keys a whole line, then presses Esc at the next account and answers Y to exit without saving;
// the eight tables must match their bytes from before the run.
TEST_F(VoucherEntry, LeavingUnsavedChangesNothing) {
    const auto before = books();
    kxtest::ScreenHarness h;
    auto keys = receiptLine();
    keys.push_back({"account: leave", "{Esc}"});
    keys.push_back({"exit without save", "Y"});
    keys.push_back({"date: leave", "{Esc}"});
    h.run(keys, [] { kx::KTPRG1(); });
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    const auto after = books();
    // == is used instead of EXPECT_EQ so that a failure prints only the table's name, not its
    // bytes; at() throws if a table is missing from the second snapshot.
    for (const auto& [t, b] : before) EXPECT_TRUE(after.at(t) == b) << t;
}

// First the screen refuses a new voucher while Z_ADD is "N". Then voucherRefusal is checked
// directly, one right at a time, each call judging the rights as set so far.
TEST_F(VoucherEntry, RefusalsOfRightsAndAccounts) {
    kx::rs::Z_ADD.set(Value::str("N"));
    kxtest::ScreenHarness h;
    h.run({{"date", "{Enter}"}, {"series", "{Enter}"}, {"new", "{Enter}"}, {"refused", "x"}, {"leave", "{Esc}"}},
          [] { kx::KTPRG1(); });
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    // Z_ADD is still "N" here, so the add is refused whatever the date.
    EXPECT_EQ(kx::voucherRefusal('A', dayOf(3)), "Un-authorised handling");
    kx::rs::Z_ADD.set(Value::str("Y"));
    kx::rs::Z_DATE1.set(Value::str(dayOf(5)));
    // With Z_ADD back to "Y" and Z_DATE1 at dayOf(5), a voucher at dayOf(3) is still refused but
    // one at dayOf(6) passes.
    EXPECT_EQ(kx::voucherRefusal('A', dayOf(3)), "Un-authorised handling");
    EXPECT_EQ(kx::voucherRefusal('A', dayOf(6)), "");
    kx::rs::Z_STK.setPublic(Value::str("N"));
    // The third argument "Y" marks the voucher as locked, and such a voucher is refused while
    // Z_STK is "N".
    EXPECT_EQ(kx::voucherRefusal('D', dayOf(6), "Y"), "Un-authorised handling") << "a locked voucher needs Z_STK";
    kx::rs::Z_STK.setPublic(Value::str("Y"));
    EXPECT_EQ(kx::voucherRefusal('D', dayOf(6), "Y"), "");
    kx::rs::Z_CHG.set(Value::str("N"));
    EXPECT_EQ(kx::voucherRefusal('C', dayOf(6)), "Un-authorised handling");
    kx::rs::Z_VOU.set(Value::str("BC"));
    // With Z_VOU at "BC", series A is refused and series C is allowed.
    EXPECT_EQ(kx::seriesRefusal("A"), "Voucher series not allowed");
    EXPECT_EQ(kx::seriesRefusal("C"), "");
    // None of the refused attempts may leave a line in trans.
    EXPECT_TRUE(where("trans", "TCE", "P9001").empty());

    // Accounts a line may not name.
    kx::rs::Z_VOU.set(Value::str(""));
    kx::rs::Z_DATE1.set(Value::str(""));
    // Each account is refused on entry; "x" acknowledges the message, Esc leaves the lines and Y
    // exits without saving. The message only labels a failure.
    for (const auto& [account, message] : std::vector<std::pair<const char*, const char*>>{
             {"ACASH", "Cash head need not to be specified"}, {"ZZZZZ", "Such account not exists"}}) {
        kxtest::ScreenHarness s;
        s.run({{"date", "{Enter}"},
               {"series", "{Enter}"},
               {"new", "{Enter}"},
               {"account: the field fills", account},
               {"refused", "x"},
               {"leave lines", "{Esc}"},
               {"exit", "Y"},
               {"leave", "{Esc}"}},
              [] { kx::KTPRG1(); });
        EXPECT_EQ(s.keysLeft(), 0u) << message << " " << s.stoppedAt();
    }
}

// The kind is picked at the end, proposed as the lines make it; a kind the lines do not bear out
// is questioned (sales or purchase without a goods line may be accepted with A; miscellaneous
// with a goods line goes back to the lines).
TEST_F(VoucherEntry, TheKindIsPickedAtTheEnd) {
    // Adds a sysfirm row and a goods account G9001 for the cases below to book against.
    add("sysfirm", {{"VN", Value::str("gG")}, {"CH1", Value::str("0")}});
    add("master", {{"MCE", Value::str("G9001")}, {"MNE", Value::str("SALES OF GOODS")}});
    // Each case gives the line's account, the keys at the voucher-type pick, the keys after it,
    // the message expected (empty for none) and the TTE expected.
    const struct {
        const char* account;
        const char* pick;
        std::vector<kxtest::Answer> after;
        const char* said;
        const char* kind;  // the saved voucher's TTE, nullptr when nothing is saved
    } cases[] = {
        {"G9001", "{Enter}", {}, "", "1"},
        {"P9001",
         "{Down}{Enter}",
         {{"accepted anyway", "A"}},
         "Voucher may be wrong:Please check:Press <A> to accept anyway",
         "1"},
        {"G9001",
         "{Up}{Enter}",
         {{"told", "x"}, {"leave the lines", "{Esc}"}, {"exit without save", "Y"}},
         "Voucher may be wrong:Please check",
         nullptr},
    };
    // Case 1 accepts the proposed kind for a goods line. Case 2 picks another kind for a party
    // line and accepts the warning with A. Case 3 picks a kind that goods lines do not bear, and
    // is sent back to the lines and left unsaved.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.account) + " " + c.pick);
        // The cases share the same books, and the first and third both book G9001, so the count is
        // taken before each run.
        const size_t before = where("trans", "TCE", c.account).size();
        std::vector<kxtest::Answer> keys = {{"date: today", "{Enter}"},
                                            {"series", "{Enter}"},
                                            {"the list: <Add Voucher>", "{Enter}"},
                                            {"account", c.account},
                                            {"credit", "{Enter}"},
                                            {"amount", "100{Enter}"},
                                            {"narration", "SOLD{Enter}"},
                                            {"blank account: finish", "{Enter}"},
                                            {"Diff: YES, a cash voucher", "{Enter}"},
                                            {"voucher type", c.pick}};
        keys.insert(keys.end(), c.after.begin(), c.after.end());
        keys.push_back({"date: leave", "{Esc}"});
        kxtest::ScreenHarness h;
        // The recorder keeps the screen at every key, so a message shown only for a moment can
        // still be found after the run.
        kxtest::KeyRecorder rec(h.term());
        EXPECT_TRUE(h.run(keys, [] { kx::KTPRG1(); })) << h.stoppedAt();
        EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
        // An empty said means the case expects no message to check.
        if (*c.said) {
            EXPECT_TRUE(kxtest::shownAtAKey(rec, c.said));
        }
        const auto lines = where("trans", "TCE", c.account);
        if (!c.kind) {
            EXPECT_EQ(lines.size(), before) << "nothing saved";
            continue;
        }
        ASSERT_EQ(lines.size(), before + 1);
        EXPECT_EQ(lines.back().text("TTE"), c.kind);
    }
}

// The account field takes a user code or the first letters of a name, as the bill's party does.
TEST_F(VoucherEntry, TheAccountIsFoundByUserCodeOrName) {
    // Gives P9001 the user code "PAR". The first way types that code; the second types "PART" and
    // takes the entry the list offers.
    ASSERT_TRUE(userCode("P9001", "PAR"));
    for (const std::vector<kxtest::Answer>& account :
         {std::vector<kxtest::Answer>{{"the user code", "PAR{Enter}"}},
          std::vector<kxtest::Answer>{{"letters of the name", "PART{Enter}"}, {"the list: take it", "{Enter}"}}}) {
        SCOPED_TRACE(account.front().label);
        const size_t before = where("trans", "TCE", "P9001").size();
        std::vector<kxtest::Answer> keys = {
            {"date: today", "{Enter}"}, {"series", "{Enter}"}, {"the list: <Add Voucher>", "{Enter}"}};
        keys.insert(keys.end(), account.begin(), account.end());
        // Both ways share the same rest of the voucher after the account, up to leaving at the
        // date.
        for (const kxtest::Answer& a : std::vector<kxtest::Answer>{{"credit", "{Enter}"},
                                                                   {"amount", "100{Enter}"},
                                                                   {"narration", "RECEIVED{Enter}"},
                                                                   {"blank account: finish", "{Enter}"},
                                                                   {"Diff: YES, a cash voucher", "{Enter}"},
                                                                   {"voucher type", "{Enter}"},
                                                                   {"date: leave", "{Esc}"}})
            keys.push_back(a);
        kxtest::ScreenHarness h;
        EXPECT_TRUE(h.run(keys, [] { kx::KTPRG1(); })) << h.stoppedAt();
        EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
        EXPECT_EQ(where("trans", "TCE", "P9001").size(), before + 1);
    }
}

}  // namespace
