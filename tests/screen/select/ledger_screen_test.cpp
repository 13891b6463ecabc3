// The ledger screens on a firm whose books a real cash receipt wrote: the F5 look at a party's
// months and days, an unknown account refused, the ledger menu's general ledger with its period
// checks, and the run state put back on the way out.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <utility>

#include "accounts/procs.h"
#include "accounts/ventry.h"
#include "core/copies.h"
#include "core/runstate_firm.h"
#include "core/workareas.h"
#include "print/mail.h"
#include "runtime/out/printer.h"
#include "runtime/value/numbers.h"
#include "runtime/value/settings.h"
#include "screen_harness.h"
#include "select/interest.h"
#include "select/ledger.h"
#include "select/ledgerprint.h"
#include "select/ledgerview.h"
#include "select/procs.h"
#include "support/local_servers.h"
#include "ui_fixture.h"
#include "unit/accounts/settlement_fixture.h"
#include "unit/select/ledger_print_fixture.h"

namespace {

using xb::Value;

// Fixture of every ledger test. On top of the party books it registers the select procedures,
// posts a 2500 receipt dated dayOf(0), clears NOEJECT and sets O_PRG to "3". Many tests end by
// checking that O_PRG reads "3" again, so the value set here is the run state each run must hand
// back.
class LedgerScreen : public kxtest::PartyBooks {
protected:
    void SetUp() override {
        // The base's SetUp runs first, and the fixture stops on its fatal failure, because the
        // receipt below is written into the books the base prepares.
        PartyBooks::SetUp();
        if (HasFatalFailure()) return;
        kx::registerSelectProcs();
        // This 2500 is the figure the screens are checked for: "Cr     2500.00" in the look, "C/F:
        // 2500.00 Cr" in the general ledger, and a closing of 2500 when a removal is refused.
        receipt(2500, dayOf(0));
        // Set public and false so EscOnTheWayInWritesNothing can check that a run left on the way
        // in did not turn it on.
        xb::Var("NOEJECT").setPublic(Value::logic(false));
        // The run state the tests expect back after KRPRG5 or MRP5A returns, whichever way the run
        // ended.
        kx::rs::O_PRG.setPublic(Value::str("3"));
    }
};

// Whether any recorded shot shows text on one of its xb::kRows rows. The search goes row by row
// through Shot::has, so a text split over two rows is not found. No shots gives false.
bool seen(const std::vector<kxtest::Shot>& shots, const std::string& text) {
    for (const auto& s : shots)
        for (int r = 0; r < xb::kRows; ++r)
            if (s.has(r, text)) return true;
    return false;
}

// The menu's general ledger of the party for the year so far on screen, with the answers to the
// voucher numbers and types, then the answers given.
std::vector<kxtest::Answer> generalLedger(std::vector<kxtest::Answer> then, bool numbersAndTypes = false,
                                          const char* lineOf = "{Enter}", const char* contra = "{Enter}") {
    // One answer serves both "voucher nos" and "voucher type": Right then Enter takes the second
    // choice of each, and Enter alone keeps the offered one.
    const char* const choice = numbersAndTypes ? "{Right}{Enter}" : "{Enter}";
    // Tests insert extra answers by index, so the order matters. With menu at 0, account 1, first
    // date 2, last date 3 and output 4, inserting at begin()+4 puts an answer before "output:
    // VIEW", and begin()+6 puts one before "line of ledger". "P9001" has no Enter after it because
    // the account field fills and moves on by itself.
    std::vector<kxtest::Answer> keys = {{"menu: General ledger", "{Down}{Enter}"},
                                        {"account: the field fills", "P9001"},
                                        {"first date", "{Enter}"},
                                        {"last date", "{Enter}"},
                                        {"output: VIEW", "{Enter}"},
                                        {"report: Ledger", "{Enter}"},
                                        {"line of ledger", lineOf},
                                        {"voucher nos", choice},
                                        {"voucher type", choice},
                                        {"contra a/c s", contra},
                                        {"payment details", "{Enter}"}};
    // The caller's answers follow "payment details", so they go to the browse and to the menu
    // after it.
    keys.insert(keys.end(), then.begin(), then.end());
    return keys;
}

// MRP5A is the F5 look, called here with no menu around it. The keys open the first month's days
// and then leave both levels.
TEST_F(LedgerScreen, HotKeyShowsTheMonthsAndDaysOfTheParty) {
    kxtest::ScreenHarness h;
    kxtest::KeyRecorder rec(h.term());
    const bool ran = h.run({{"account: the field fills", "P9001"},
                            {"option: Ledger Summary", "{Right}{Enter}"},
                            {"months: open the first", "{Enter}"},
                            {"days", "{Esc}"},
                            {"months", "{Esc}"}},
                           [] { kx::MRP5A(); });
    EXPECT_TRUE(ran) << h.stoppedAt();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_TRUE(seen(rec.shots, "Months")) << "level A";
    // dayOf gives a date as YYYYMMDD, so its first six characters are year and month. A dayOf(0)
    // of "20240415" makes "Dates of 202404", the heading of the days level.
    EXPECT_TRUE(seen(rec.shots, "Dates of " + dayOf(0).substr(0, 6))) << "level B";
    EXPECT_TRUE(seen(rec.shots, "Cr     2500.00"));
    // The look hands O_PRG back as SetUp set it.
    EXPECT_EQ(kx::rs::O_PRG.text(), "3");
}

// The head can be found by letters of its name, which opens the list of heads, or by the user code
// set just before, which goes straight to the head. Both must reach the party's receipt.
TEST_F(LedgerScreen, LettersAndUserCodeFindTheHead) {
    ASSERT_TRUE(userCode("P9001", "JOM"));
    struct Case {
        const char* label;
        std::vector<kxtest::Answer> head;
        bool listed;
    } cases[] = {
        {"letters of its name", {{"head: letters", "PAR{Enter}"}, {"list: the first match", "{Enter}"}}, true},
        {"its user code", {{"head: user code", "JOM{Enter}"}}, false},
    };
    // Each case gets its own harness and recorder, so the shots of the letters case cannot satisfy
    // the checks of the user-code case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        kxtest::ScreenHarness h;
        kxtest::KeyRecorder rec(h.term());
        std::vector<kxtest::Answer> keys = c.head;
        keys.insert(keys.end(), {{"option: Ledger Summary", "{Right}{Enter}"},
                                 {"months: open the first", "{Enter}"},
                                 {"days", "{Esc}"},
                                 {"months", "{Esc}"}});
        const bool ran = h.run(keys, [] { kx::MRP5A(); });
        EXPECT_TRUE(ran) << h.stoppedAt();
        EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
        EXPECT_FALSE(seen(rec.shots, "Account code does not exist"));
        // The list of heads starts at the first name the letters begin.
        bool atMatch = false;
        // The list is taken as standing at the match when one shot has the "PCode" heading on row
        // 5 and the party on row 6 just under it. The user-code case never opens the list, so it
        // must stay false there.
        for (const auto& s : rec.shots) atMatch = atMatch || (s.has(5, "PCode") && s.has(6, "PARTY P9001"));
        EXPECT_EQ(atMatch, c.listed);
        EXPECT_TRUE(seen(rec.shots, "Cr     2500.00"));
    }
}

// An account that does not exist is refused. The message waits for a key, here a space, and Esc at
// the account asked again ends the look.
TEST_F(LedgerScreen, UnknownAccountIsRefused) {
    kxtest::ScreenHarness h;
    kxtest::KeyRecorder rec(h.term());
    const bool ran = h.run({{"account: the field fills", "ZZZZZ"}, {"message", " "}, {"account again", "{Esc}"}},
                           [] { kx::MRP5A(); });
    EXPECT_TRUE(ran) << h.stoppedAt();
    EXPECT_TRUE(seen(rec.shots, " Account code does not exist"));
}

// The menu's general ledger with every offered answer opens the browse at the balance brought
// forward and carries the receipt forward as the closing credit.
TEST_F(LedgerScreen, GeneralLedgerFromTheMenu) {
    kxtest::ScreenHarness h;
    kxtest::KeyRecorder rec(h.term());
    const bool ran = h.run(generalLedger({{"browse", "{Esc}"}, {"menu", "{Esc}"}}), [] { kx::KRPRG5(); });
    EXPECT_TRUE(ran) << h.stoppedAt();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_TRUE(seen(rec.shots, "BALANCE B/F"));
    EXPECT_TRUE(seen(rec.shots, "C/F:    2500.00 Cr"));
    EXPECT_EQ(kx::rs::O_PRG.text(), "3");
}

// ledgerPeriodError(from, to, yearStart, yearEnd) returns "" for an accepted period and the
// message text otherwise. The year here runs from 1 Apr 2024 to 31 Mar 2025.
TEST(LedgerPeriod, Refusals) {
    const int32_t d1 = xb::dateEncode(2024, 4, 1), d2 = xb::dateEncode(2025, 3, 31);
    struct Case {
        int32_t from, to;
        const char* message;
    };
    // The cases show the following. A last date one day past the year's end is still accepted. A
    // first date before the year, or past it (d2+2 against d2), gives " Beyond the financial year"
    // with its leading blank. A last date two days past the end gives "Beyond the financial
    // year:". A first date after the last, within the year, gives "Starting date exceeds ending
    // date:". The d2+2 case shows that the year check on the first date is made before the order
    // check.
    for (const Case& c :
         {Case{d1, d2, ""}, Case{d1, d2 + 1, ""}, Case{d1 - 1, d2, " Beyond the financial year"},
          Case{d2 + 2, d2, " Beyond the financial year"}, Case{d1, d2 + 2, "Beyond the financial year:"},
          Case{d1 + 5, d1 + 4, "Starting date exceeds ending date:"}})
        EXPECT_EQ(kx::ledgerPeriodError(c.from, c.to, d1, d2), c.message);
}

}  // namespace

namespace {

// The receipt's line is the second of the browse (after B/F).
const std::vector<kxtest::Answer> kRemoveReceipt =
    generalLedger({{"browse: the receipt", "{Down}{Del}"}, {"remove?", "Y"}});

// With the delete right (Z_DEL "Y"), Del on the receipt's browse line and Y remove the voucher
// from the books, not just from the screen.
TEST_F(LedgerScreen, DelReversesTheVoucherThroughTheBooks) {
    kx::rs::Z_DEL.setPublic(Value::str("Y"));
    auto keys = kRemoveReceipt;
    keys.push_back({"browse again", "{Esc}"});
    keys.push_back({"menu", "{Esc}"});
    kxtest::ScreenHarness h;
    const bool ran = h.run(keys, [] { kx::KRPRG5(); });
    EXPECT_TRUE(ran) << h.stoppedAt();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    // Each posting row of the party must be deleted. Rows of other accounts may stay live.
    for (const auto& row : all("trans")) EXPECT_TRUE(row.deleted || row.text("TCE") != "P9001");
    // The totals follow: nothing left in the party's or the cash account's months.
    EXPECT_DOUBLE_EQ(kx::ledger::months("P9001").closing, 0);
    EXPECT_DOUBLE_EQ(kx::ledger::months("ACASH").closing, 0);
}

// Z_DEL "N" takes the right away. Del then shows "Un-authorised handling", which waits for a key
// (the space), and the party's closing stays at the receipt's 2500.
TEST_F(LedgerScreen, DelWithoutTheRightIsRefused) {
    kx::rs::Z_DEL.setPublic(Value::str("N"));
    auto keys = kRemoveReceipt;
    keys.push_back({"refusal", " "});
    keys.push_back({"browse again", "{Esc}"});
    keys.push_back({"menu", "{Esc}"});
    kxtest::ScreenHarness h;
    kxtest::KeyRecorder rec(h.term());
    const bool ran = h.run(keys, [] { kx::KRPRG5(); });
    EXPECT_TRUE(ran) << h.stoppedAt();
    EXPECT_TRUE(seen(rec.shots, "Un-authorised handling"));
    EXPECT_DOUBLE_EQ(kx::ledger::months("P9001").closing, 2500);
}

}  // namespace

namespace {

TEST_F(LedgerScreen, HotKeyInVoucherEntryKeepsTheTypedLines) {
    // The voucher entry needs the add, change and delete rights set to "Y" before it runs.
    for (const xb::Var* v : {&kx::rs::Z_ADD, &kx::rs::Z_CHG, &kx::rs::Z_DEL}) v->setPublic(Value::str("Y"));
    for (const xb::Var* v : {&kx::rs::Z_DATE1, &kx::rs::Z_DATE2, &kx::rs::Z_VOU}) v->setPublic(Value::str(""));
    // KTPRG1, the voucher entry, is one of the accounts procedures. The F5 binding names MRP5A,
    // which the select procedures registered in SetUp provide.
    kx::registerAccountsProcs();
    // The hot key is bound by procedure name. The last check reads the binding back to make sure
    // the look did not leave F5 unbound.
    xb::setKey(xb::K_F5, Value::str("MRP5A"));  // as the start of the program binds it
    kxtest::ScreenHarness h;
    kxtest::KeyRecorder rec(h.term());
    // A credit of 100 to the party is typed on the first line, then F5 on the second line runs the
    // look on top of the entry. After the look a blank account finishes the voucher, and Diff YES
    // makes it a cash voucher.
    const bool ran = h.run({{"date: today", "{Enter}"},
                            {"series", "{Enter}"},
                            {"number: a new voucher", "{Enter}"},
                            {"account: the field fills", "P9001"},
                            {"credit", "{Enter}"},
                            {"amount", "100{Enter}"},
                            {"narration", "RECEIVED{Enter}"},
                            {"second line: F5", "{F5}"},
                            {"F5 account: the field fills", "P9001"},
                            {"option: Ledger Summary", "{Right}{Enter}"},
                            {"months", "{Esc}"},
                            {"blank account: finish", "{Enter}"},
                            {"Diff: YES, a cash voucher", "{Enter}"},
                            {"voucher type: as its lines make it", "{Enter}"},
                            {"date: leave", "{Esc}"}},
                           [] { kx::KTPRG1(); });
    EXPECT_TRUE(ran) << h.stoppedAt();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_TRUE(seen(rec.shots, "Months"));
    // The line typed before F5 was saved with the voucher.
    double received = 0;
    for (const auto& row : all("trans"))
        if (!row.deleted && row.text("TCE") == "P9001") received += row.num("TAT");
    // 2600 is the 2500 receipt from SetUp plus the 100 typed before F5. So the first line outlived
    // the look and was saved.
    EXPECT_DOUBLE_EQ(received, 2600);
    // setKey with an empty value returns the binding it finds. "MRP5A" there means F5 was bound
    // again after the look.
    EXPECT_EQ(xb::setKey(xb::K_F5, Value()).s(), "MRP5A") << "bound again after the look";
}

}  // namespace

namespace {

// Ledger Details over the offered period lists the entries. Enter on the receipt opens its voucher
// rows (level D), where the party's row shows the cash-receipt type "Crec".
TEST_F(LedgerScreen, EntriesOpenTheVoucherBehindALine) {
    kxtest::ScreenHarness h;
    kxtest::KeyRecorder rec(h.term());
    const bool ran = h.run({{"account: the field fills", "P9001"},
                            {"option: Ledger Details", "{Enter}"},
                            {"first date", "{Enter}"},
                            {"last date", "{Enter}"},
                            {"entries: open the receipt", "{Enter}"},
                            {"voucher rows", "{Esc}"},
                            {"entries", "{Esc}"}},
                           [] { kx::MRP5A(); });
    EXPECT_TRUE(ran) << h.stoppedAt();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_TRUE(seen(rec.shots, "A/c name")) << "level D";
    EXPECT_TRUE(seen(rec.shots, "Crec")) << "the party's row of a cash receipt";
}

}  // namespace

namespace {

// Without the settlements' own pending-bill list, F5's pending bills show the entries with each
// bill's settlement, the unpaid one marked.
TEST_F(LedgerScreen, PendingBillsShowTheSettlementOfEachBill) {
    // For the life of withoutList, BILLPEND is given as nullptr, so F5's pending bills must show
    // their own list of entries. The last check confirms no "Incomplete Module" message came of
    // it. The bill of 1234.50 dated dayOf(0) is the one expected as "<Unpaid>".
    const kxtest::ProcStub withoutList("BILLPEND", nullptr);
    bill("0000091", dayOf(0), 1234.5);
    kxtest::ScreenHarness h;
    kxtest::KeyRecorder rec(h.term());
    const bool ran = h.run({{"account: the field fills", "P9001"},
                            {"option: Pending Bills", "{Right}{Right}{Enter}"},
                            {"entries", "{Esc}"}},
                           [] { kx::MRP5A(); });
    EXPECT_TRUE(ran) << h.stoppedAt();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_TRUE(seen(rec.shots, "<Unpaid>"));
    // The unpaid bill's line is marked by "*" before its date. A dayOf(0) of "20240415" gives
    // "*15/".
    EXPECT_TRUE(seen(rec.shots, "*" + dayOf(0).substr(6, 2) + "/"));
    EXPECT_FALSE(seen(rec.shots, "Incomplete Module :BILLPEND"));
}

// F5's pending bills open the settlements' list of the party's bills.
TEST_F(LedgerScreen, PendingBillsOpenTheSettlementsList) {
    // With the accounts procedures registered, BILLPEND is found, and Pending Bills opens its
    // list, whose "OBals:" line is checked below.
    kx::registerAccountsProcs();
    kxtest::ScreenHarness h;
    kxtest::KeyRecorder rec(h.term());
    const bool ran = h.run(
        {{"account: the field fills", "P9001"}, {"option: Pending Bills", "{Right}{Right}{Enter}"}, {"list", "{Esc}"}},
        [] { kx::MRP5A(); });
    EXPECT_TRUE(ran) << h.stoppedAt();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_TRUE(seen(rec.shots, "OBals:")) << "the list of the party's pending bills";
    EXPECT_FALSE(seen(rec.shots, "Incomplete Module :BILLPEND"));
}

// F4 on a pending bill opens its bill-wise settlement and comes back to the list.
TEST_F(LedgerScreen, PendingBillsF4OpensTheBillsSettlement) {
    kx::registerAccountsProcs();
    // The receipt leaves the party in credit: its list is of purchase bills.
    bill("0000009", dayOf(1), 1000, "0", "pbtemp");
    kxtest::ScreenHarness h;
    kxtest::KeyRecorder rec(h.term());
    const bool ran = h.run({{"account: the field fills", "P9001"},
                            {"option: Pending Bills", "{Right}{Right}{Enter}"},
                            {"list: the bill's payments", "{Down}{Down}{Down}{F4}"},
                            {"settlement: leave", "{Esc}"},
                            {"exit without updation", "Y"},
                            {"list again", "{Esc}"}},
                           [] { kx::MRP5A(); });
    EXPECT_TRUE(ran) << h.stoppedAt();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_TRUE(seen(rec.shots, "Status of bill no: ")) << "the bill-wise settlement";
    // A shot counts only when it shows the list without the settlement and some shot before it
    // showed the settlement. So the list shown before F4 does not count, and lists > 0 proves the
    // return.
    int lists = 0;
    bool inSettlement = false;
    for (const auto& s : rec.shots) {
        bool list = false, settlement = false;
        for (int r = 0; r < xb::kRows; ++r) {
            list = list || s.has(r, "OBals:");
            settlement = settlement || s.has(r, "Status of bill no: ");
        }
        if (settlement) inSettlement = true;
        if (list && !settlement && inSettlement) ++lists;
    }
    EXPECT_GT(lists, 0) << "the list shown again after the settlement";
}

}  // namespace

namespace {

// Adds, for the clearance tests, a reader of the clearance dates kept on the party's posting rows.
class LedgerClearance : public LedgerScreen {
protected:
    // The receipt's rows of the party in the posting table: their clearance dates.
    std::vector<std::string> clearances() {
        std::vector<std::string> out;
        // TDE1 right-trimmed per live row of the party, so an uncleared row gives "". The
        // receipt's single row makes a one-element vector.
        for (const auto& row : all("trans"))
            if (!row.deleted && row.text("TCE") == "P9001") out.push_back(xb::rtrim(row.text("TDE1")));
        return out;
    }
};

// Interest calc is three Downs in the menu, and its run offers Clearance date entry two Downs
// further. In the browse, Down passes the first line to the receipt, and Enter at the date takes
// the offered date.
const std::vector<kxtest::Answer> kClearanceEntry = {{"menu: Interest calc", "{Down}{Down}{Down}{Enter}"},
                                                     {"account: the field fills", "P9001"},
                                                     {"first date", "{Enter}"},
                                                     {"last date", "{Enter}"},
                                                     {"output: VIEW", "{Enter}"},
                                                     {"run: Clearance date entry", "{Down}{Down}{Enter}"},
                                                     {"browse: the receipt", "{Down}{Enter}"},
                                                     {"clearance date: as offered", "{Enter}"}};

// A receipt already cleared on dayOf(3) shows that date in the list. Confirming the offered date
// again asks to remove the clearance, and Y leaves the row uncleared.
TEST_F(LedgerClearance, ConfirmedAgainIsRemoved) {
    kx::ledger::Line receipt;
    // The receipt's line is the one whose link starts with "Dt" (rfind at 0 is a prefix test). If
    // more than one line matched, the last would be taken.
    for (const auto& ln : kx::ledger::build({"P9001"}, d1, dayOf(30)).lines)
        if (ln.link.rfind("Dt", 0) == 0) receipt = ln;
    // The clearance is set through the ledger's own routine, and the next check confirms it
    // reached the posting row before any key is typed.
    ASSERT_TRUE(kx::ledger::setClearance(receipt, dayOf(3)));
    ASSERT_EQ(clearances(), std::vector<std::string>{dayOf(3)});
    auto keys = kClearanceEntry;
    keys.push_back({"remove?", "Y"});
    keys.push_back({"browse", "{Esc}"});
    keys.push_back({"menu", "{Esc}"});
    kxtest::ScreenHarness h;
    kxtest::KeyRecorder rec(h.term());
    const bool ran = h.run(keys, [] { kx::KRPRG5(); });
    EXPECT_TRUE(ran) << h.stoppedAt();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_TRUE(seen(rec.shots, "Select entry to define clearance date of bank voucher"));
    // shownDate gives the date as the screen prints it, and the cleared line shows it after a
    // colon.
    EXPECT_TRUE(seen(rec.shots, ":" + kx::ledger::shownDate(dayOf(3)))) << "the cleared line shows its date";
    EXPECT_EQ(clearances(), std::vector<std::string>{""});
}

// An uncleared receipt takes the offered date, which is the receipt's own date dayOf(0), and it is
// written to TDE1 of the voucher row.
TEST_F(LedgerClearance, StoredOnTheVoucherRow) {
    auto keys = kClearanceEntry;
    keys.push_back({"browse", "{Esc}"});
    keys.push_back({"menu", "{Esc}"});
    kxtest::ScreenHarness h;
    const bool ran = h.run(keys, [] { kx::KRPRG5(); });
    EXPECT_TRUE(ran) << h.stoppedAt();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_EQ(clearances(), std::vector<std::string>{dayOf(0)});
}

}  // namespace

namespace {

// Interest tests open the rate table after the base SetUp, so generalRate can add rows to it.
class LedgerInterest : public LedgerScreen {
protected:
    void SetUp() override {
        LedgerScreen::SetUp();
        if (HasFatalFailure()) return;
        open("irate");
    }
    // One rate row of the "irate" table, in force from the date "from". The refusal in
    // NoGeneralRateOnTheFirstDateIsRefused asks for "interest rate for all parties", which shows
    // this row is the rate the run takes for every party.
    void generalRate(const std::string& from, double rate) {
        add("irate", {{"BBN", Value::str("iL0000i")},
                      {"NDATE", Value::str(from)},
                      {"NRE", Value::num(rate, 2)},
                      {"ANRE", Value::str("2")},
                      {"NRE2", Value::num(365)}});
    }
    // The voucher lines of the party and the interest account: entry, account, side.
    std::vector<std::string> voucherLines() {
        std::vector<std::string> lines;
        for (const auto& row : all("trans"))
            if (!row.deleted && (row.text("TCE") == "E0001" || row.text("TCE") == "P9001"))
                lines.push_back(row.text("ENT") + row.text("TCE") + (row.num("TAT") > 0 ? "+" : "-"));
        std::sort(lines.begin(), lines.end());
        return lines;
    }
};

// The interest run up to its report question. Index 5 is the sheet-or-list choice, which the list
// tests overwrite. Inserting at begin()+4 puts an answer before "output: VIEW".
const std::vector<kxtest::Answer> kInterestSheet = {{"menu: Interest calc", "{Down}{Down}{Down}{Enter}"},
                                                    {"account: the field fills", "P9001"},
                                                    {"first date", "{Enter}"},
                                                    {"last date", "{Enter}"},
                                                    {"output: VIEW", "{Enter}"},
                                                    {"run: Interest sheet", "{Enter}"},
                                                    {"entries: BOTH", "{Enter}"}};

// The entry-wise sheet seen and left without a voucher, then the menu left.
const std::vector<kxtest::Answer> kSheetSeenNoVoucher = {{"report: Entry-wise", "{Enter}"},
                                                         {"grace: as per due dates", "{Enter}"},
                                                         {"sheet", "{Esc}"},
                                                         {"voucher?", "N"},
                                                         {"menu", "{Esc}"}};

// The keys from the entry-wise sheet to its interest voucher, the interest account answered by
// account, then the menu left.
std::vector<kxtest::Answer> sheetToVoucher(const std::vector<kxtest::Answer>& account) {
    // The sheet is seen, then left with Esc. Y asks for the voucher, whose series is taken as
    // offered, and then the caller's answers pick the interest account.
    std::vector<kxtest::Answer> keys = kInterestSheet;
    keys.insert(keys.end(), {{"report: Entry-wise", "{Enter}"},
                             {"grace: as per due dates", "{Enter}"},
                             {"sheet", "{Esc}"},
                             {"voucher?", "Y"},
                             {"series", "{Enter}"}});
    keys.insert(keys.end(), account.begin(), account.end());
    // The posted message waits for a key (the space), then Esc leaves the menu.
    keys.insert(keys.end(), {{"posted", " "}, {"menu", "{Esc}"}});
    return keys;
}

// With an 18% rate from the year's first day, the entry-wise sheet shows the receipt's calculation
// with "(18.00*". Leaving it offers the voucher, which N declines.
TEST_F(LedgerInterest, SheetOfTheReceiptAtTheGeneralRate) {
    generalRate(d1, 18);
    auto keys = kInterestSheet;
    keys.insert(keys.end(), kSheetSeenNoVoucher.begin(), kSheetSeenNoVoucher.end());
    kxtest::ScreenHarness h;
    kxtest::KeyRecorder rec(h.term());
    const bool ran = h.run(keys, [] { kx::KRPRG5(); });
    EXPECT_TRUE(ran) << h.stoppedAt();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_TRUE(seen(rec.shots, "Intr. Calc:"));
    EXPECT_TRUE(seen(rec.shots, "(18.00*"));
    EXPECT_TRUE(seen(rec.shots, "Press <Y> to convert interest amount into voucher"));
}

// Z_VOU is emptied before the voucher is made. The result has three rows: the receipt's party row,
// the interest voucher's party row as entry 001, and its E0001 row as entry 002 with a negative
// amount.
TEST_F(LedgerInterest, SheetTurnedIntoAVoucher) {
    kx::rs::Z_VOU.setPublic(Value::str(""));
    generalRate(d1, 18);
    const auto keys = sheetToVoucher({{"interest account: the field fills", "E0001"}});
    kxtest::ScreenHarness h;
    const bool ran = h.run(keys, [] { kx::KRPRG5(); });
    EXPECT_TRUE(ran) << h.stoppedAt();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    // The receipt's line, then the interest voucher: the party credited, the interest account debited.
    EXPECT_EQ(voucherLines(), (std::vector<std::string>{"001P9001+", "001P9001+", "002E0001-"}));
}

// The interest account asked by search letters: they open the list of the heads at the first
// name they begin, and the head chosen there takes the voucher.
TEST_F(LedgerInterest, InterestAccountFoundByItsLetters) {
    // The letters open the list of heads at the first name that begins with them. A FREIGHT row on
    // row 6 shows where it stood, and Enter takes that head for the voucher, which comes out as in
    // the test above.
    kx::rs::Z_VOU.setPublic(Value::str(""));
    generalRate(d1, 18);
    const auto keys =
        sheetToVoucher({{"interest account: letters", "FRE{Enter}"}, {"list: the first match", "{Enter}"}});
    kxtest::ScreenHarness h;
    kxtest::KeyRecorder rec(h.term());
    const bool ran = h.run(keys, [] { kx::KRPRG5(); });
    EXPECT_TRUE(ran) << h.stoppedAt();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_FALSE(seen(rec.shots, "Such account not exists"));
    bool atMatch = false;
    for (const auto& s : rec.shots) atMatch = atMatch || s.has(6, "FREIGHT");
    EXPECT_TRUE(atMatch);
    EXPECT_EQ(voucherLines(), (std::vector<std::string>{"001P9001+", "001P9001+", "002E0001-"}));
}

// The interest list of the party: its row numbered with its interest, Enter showing its sheet,
// leaving confirmed, Del taking the party off (the list then ends).
TEST_F(LedgerInterest, ListShowsThePartysSheetAndDelTakesItOff) {
    // The same run with the list chosen in place of the sheet. N to "confirm exit" keeps the list
    // open, so Del can then take the party off. The list then ends by itself and only the menu's
    // Esc is left.
    generalRate(d1, 18);
    std::vector<kxtest::Answer> keys = kInterestSheet;
    keys[5] = {"run: Interest list", "{Down}{Enter}"};
    for (const kxtest::Answer& a : std::vector<kxtest::Answer>{{"report: Entry-wise", "{Enter}"},
                                                               {"grace: as per due dates", "{Enter}"},
                                                               {"list: the party's sheet", "{Enter}"},
                                                               {"sheet", "{Esc}"},
                                                               {"list: leave", "{Esc}"},
                                                               {"confirm exit: no", "N"},
                                                               {"list: remove the party", "{Del}"},
                                                               {"remove?", "Y"},
                                                               {"menu", "{Esc}"}})
        keys.push_back(a);
    kxtest::ScreenHarness h;
    kxtest::KeyRecorder rec(h.term());
    const bool ran = h.run(keys, [] { kx::KRPRG5(); });
    EXPECT_TRUE(ran) << h.stoppedAt();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_TRUE(seen(rec.shots, "Intr. Calc: w.e.f." + kx::ledger::shownDate(d1)));
    EXPECT_TRUE(seen(rec.shots, "1. PARTY P9001:"));
    EXPECT_TRUE(seen(rec.shots, "Select party to see further details"));
    EXPECT_TRUE(seen(rec.shots, "(18.00*")) << "the party's sheet";
    EXPECT_TRUE(seen(rec.shots, "Press <Y> to confirm exit "));
    EXPECT_TRUE(seen(rec.shots, "Press <Y> to remove party from interest sheet"));
}

// A date-wise interest list: the party's row with its date-wise interest; the list's tables hold
// the row (its rate in DRAT) and the party's date-wise lines, and Enter shows the date-wise sheet
// from them.
TEST_F(LedgerInterest, DateWiseListShowsThePartysDateWiseSheet) {
    // The date-wise report of the list. F7 makes the vouchers here, so leaving the sheet must not
    // offer one, and Y confirms leaving the list.
    generalRate(d1, 18);
    std::vector<kxtest::Answer> keys = kInterestSheet;
    keys[5] = {"run: Interest list", "{Down}{Enter}"};
    for (const kxtest::Answer& a : std::vector<kxtest::Answer>{{"report: Date-wise", "{Right}{Enter}"},
                                                               {"list: the party's date-wise sheet", "{Enter}"},
                                                               {"sheet", "{Esc}"},
                                                               {"list: leave", "{Esc}"},
                                                               {"confirm exit", "Y"},
                                                               {"menu", "{Esc}"}})
        keys.push_back(a);
    kxtest::ScreenHarness h;
    kxtest::KeyRecorder rec(h.term());
    const bool ran = h.run(keys, [] { kx::KRPRG5(); });
    EXPECT_TRUE(ran) << h.stoppedAt();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_TRUE(seen(rec.shots, "Select party to see further details")) << "the list, not the sheet alone";
    EXPECT_TRUE(seen(rec.shots, "1. PARTY P9001:"));
    EXPECT_TRUE(seen(rec.shots, "Date          Balance        Days  Bal. x Days   Interest")) << "the date-wise sheet";
    EXPECT_TRUE(seen(rec.shots, "Interest :")) << "the party's interest under its sheet";
    EXPECT_FALSE(seen(rec.shots, "Press <Y> to convert interest amount into voucher")) << "F7 makes the vouchers";
    // The list's work tables.
    const std::string ydi = xb::rtrim(kx::rs::YDI.text());
    for (const char* t : {"vcash000", "vcash001"}) {
        if (xb::areaOf(t) == 0) {
            ASSERT_TRUE(xb::dbUseArea(true, ydi + "\\" + t, t, 0)) << t;
        }
    }
    xb::dbSelectArea(std::string_view("vcash000"));
    xb::dbGoTop();
    ASSERT_FALSE(xb::eof());
    EXPECT_EQ(xb::alltrim(xb::fieldGet("FLINK").s()), "P9001");
    // The party's row keeps the 18% rate in DRAT and the computed interest in CRAT.
    EXPECT_EQ(xb::fieldGet("DRAT").n(), 18);
    EXPECT_GT(xb::fieldGet("CRAT").n(), 0);
    xb::dbSelectArea(std::string_view("vcash001"));
    int lines = 0;
    double interest = 0;
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        EXPECT_EQ(xb::alltrim(xb::fieldGet("FLINK").s()), "P9001");
        interest += xb::fieldGet("QU3").n();
        ++lines;
    }
    EXPECT_GT(lines, 0);
    xb::dbSelectArea(std::string_view("vcash000"));
    // The QU3 values of the party's date-wise lines add up to the interest in CRAT within 0.005,
    // half the smallest amount of two decimals.
    EXPECT_NEAR(interest, xb::fieldGet("CRAT").n(), 0.005) << "the lines add up to the party's interest";
}

// The list numbers the parties with interest in turn and leaves out a party with none.
TEST_F(LedgerInterest, ListNumbersThePartiesWithInterest) {
    // P9002 has a 1000 receipt on the year's first day, while P9003 has no entries and so earns no
    // interest. Called with P9001, P9003, P9002, the list keeps two rows, and P9002 is numbered 2,
    // not 3.
    generalRate(d1, 18);
    party("P9002", 0);
    party("P9003", 0);
    receipt(1000, d1, "P9002");
    // The last date is today or the year's last day (DATE2), whichever comes first, as YYYYMMDD.
    const std::string last = xb::dateToDtos(std::min(xb::today(), kx::rs::DATE2.value().j()));
    const auto rows = kx::interest::list({"P9001", "P9003", "P9002"}, {d1, last, '2', '0', 0});
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].text.rfind("1. PARTY P9001:", 0), 0u) << rows[0].text;
    EXPECT_EQ(rows[1].text.rfind("2. PARTY P9002:", 0), 0u) << rows[1].text;
    EXPECT_GT(rows[0].interest, rows[1].interest) << "2500 earns more than 1000 over the same days";
    EXPECT_GT(rows[1].interest, 0);
}

// F7 on the list turns the party's interest into its voucher.
TEST_F(LedgerInterest, ListTurnedIntoVouchers) {
    // F7 on the list makes the party's voucher, with the same three rows as the sheet's voucher.
    kx::rs::Z_VOU.setPublic(Value::str(""));
    generalRate(d1, 18);
    std::vector<kxtest::Answer> keys = kInterestSheet;
    keys[5] = {"run: Interest list", "{Down}{Enter}"};
    for (const kxtest::Answer& a : std::vector<kxtest::Answer>{{"report: Entry-wise", "{Enter}"},
                                                               {"grace: as per due dates", "{Enter}"},
                                                               {"list: vouchers", "{F7}"},
                                                               {"voucher?", "Y"},
                                                               {"series", "{Enter}"},
                                                               {"interest account: the field fills", "E0001"},
                                                               {"posted", " "},
                                                               {"menu", "{Esc}"}})
        keys.push_back(a);
    kxtest::ScreenHarness h;
    const bool ran = h.run(keys, [] { kx::KRPRG5(); });
    EXPECT_TRUE(ran) << h.stoppedAt();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_EQ(voucherLines(), (std::vector<std::string>{"001P9001+", "001P9001+", "002E0001-"}));
}

TEST_F(LedgerInterest, NoGeneralRateOnTheFirstDateIsRefused) {
    // The only rate starts on dayOf(5), so no rate covers the first date. The run is refused, and
    // the message names that first date, d1.
    generalRate(dayOf(5), 18);
    auto keys = kInterestSheet;
    for (const kxtest::Answer& a :
         std::vector<kxtest::Answer>{{"refusal", " "}, {"run again: leave", "{Esc}"}, {"menu", "{Esc}"}})
        keys.push_back(a);
    kxtest::ScreenHarness h;
    kxtest::KeyRecorder rec(h.term());
    const bool ran = h.run(keys, [] { kx::KRPRG5(); });
    EXPECT_TRUE(ran) << h.stoppedAt();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_TRUE(seen(rec.shots, "Define interest rate for all parties on or before " + kx::ledger::shownDate(d1)));
}

}  // namespace

namespace {

// A single account's ledger records the last date it ran to; the next run starts the day after.
TEST_F(LedgerScreen, NextRunStartsTheDayAfterTheLast) {
    // The last run is set to dayOf(9), so the general ledger must start at dayOf(10).
    kx::ledger::setLedgerRunTo("P9001", dayOf(9));
    const std::vector<kxtest::Answer> keys = generalLedger({{"browse: the opening only", "{Esc}"}, {"menu", "{Esc}"}});
    kxtest::ScreenHarness h;
    kxtest::KeyRecorder rec(h.term());
    const bool ran = h.run(keys, [] { kx::KRPRG5(); });
    EXPECT_TRUE(ran) << h.stoppedAt();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    // The date is shown with its century.
    const bool century = xb::settings().century;
    xb::settings().century = true;
    const std::string start = xb::dtoc(xb::dateFromDtos(dayOf(10)));
    xb::settings().century = century;
    EXPECT_TRUE(seen(rec.shots, "Start Dt: " + start)) << start;
    // After the run, the stored last date is today or the year's end, whichever comes first.
    const int32_t last = std::min(xb::today(), kx::rs::DATE2.value().j());
    EXPECT_EQ(kx::ledger::ledgerRunTo("P9001"), xb::dateToDtos(last));
}

}  // namespace

namespace {

TEST_F(LedgerScreen, VoucherNumbersAndTypesWhenChosen) {
    kxtest::ScreenHarness h;
    kxtest::KeyRecorder rec(h.term());
    // Taking the second choice for voucher numbers and types adds ":Crec:Vno.:" to the receipt's
    // line.
    const bool ran = h.run(generalLedger({{"browse", "{Esc}"}, {"menu", "{Esc}"}}, true), [] { kx::KRPRG5(); });
    EXPECT_TRUE(ran) << h.stoppedAt();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_TRUE(seen(rec.shots, ":Crec:Vno.:"));
}

}  // namespace

namespace {

// The page number found when the statement body last ran. Each test that checks it resets it to 0
// before its run.
int statementPage = 0;
// Registered as REPO016, the procedure the statement format calls. It keeps the current page PG
// and prints one line, so a run leaves a trace of the page it started on.
Value statementBody(xb::Args&) {
    statementPage = int(kx::prs::PG.number());
    xb::qout("STATEMENT");
    return {};
}

// The account statement's format is not viewed: VIEW asks for a disk file, and the statement
// starts on the page asked, which the account keeps for the ledger index.
TEST_F(LedgerScreen, TheStatementFormatTurnsViewIntoADiskFile) {
    // The print run state and the statement format must be in place before the run, so the general
    // ledger takes the statement path.
    ledgertest::printRunState(root);
    ledgertest::statementFormat();
    xb::registerProc("REPO016", statementBody);
    statementPage = 0;
    kxtest::ScreenHarness h;
    kxtest::KeyRecorder rec(h.term());
    // "Ctrl-Y" empties the offered value before the new one is typed. Page 3 is asked, and the
    // file named LEDP gets the output in place of the screen.
    const bool ran = h.run({{"menu: General ledger", "{Down}{Enter}"},
                            {"account: the field fills", "P9001"},
                            {"first date", "{Enter}"},
                            {"last date", "{Enter}"},
                            {"output: VIEW", "{Enter}"},
                            {"page eject: YES", "{Enter}"},
                            {"page numbers: Yes", "{Right}{Enter}"},
                            {"starting page", "{Ctrl-Y}3{Enter}"},
                            {"file name", "{Ctrl-Y}LEDP{Enter}"},
                            {"file type: PRN", "{Enter}"},
                            {"menu", "{Esc}"}},
                           [] { kx::KRPRG5(); });
    // REPO016 is unregistered right after the run, before any check can stop the test, so no later
    // test reaches this body.
    xb::registerProc("REPO016", nullptr);
    EXPECT_TRUE(ran) << h.stoppedAt();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_TRUE(seen(rec.shots, "File Name"));
    EXPECT_EQ(statementPage, 3);
    // The start page is kept on the account for the ledger index, along with a last run date.
    EXPECT_EQ(kx::ledger::ledgerPage("P9001"), 3);
    EXPECT_EQ(kx::ledger::ledgerRunTo("P9001").empty(), false);
    EXPECT_EQ(kx::rs::O_PRG.text(), "3");
}

}  // namespace

namespace {

// Date-wise lines sum the day's entries into one line; entry-wise keeps each.
TEST_F(LedgerScreen, DateWiseLinesSumTheDay) {
    // A second receipt of 500 on the same day gives the day two entries: 2500 and 500, 3000 in
    // all.
    receipt(500, dayOf(0));
    struct Case {
        const char* lineOf;
        bool summed;
    };
    for (const Case& c : {Case{"{Enter}", false}, Case{"{Right}{Enter}", true}}) {
        // Without this reset, the second case would start the day after the first case's run and
        // show no entries.
        kx::ledger::setLedgerRunTo("P9001", "");  // each run from the year's start
        kxtest::ScreenHarness h;
        kxtest::KeyRecorder rec(h.term());
        const bool ran =
            h.run(generalLedger({{"browse", "{Esc}"}, {"menu", "{Esc}"}}, false, c.lineOf), [] { kx::KRPRG5(); });
        EXPECT_TRUE(ran) << h.stoppedAt();
        EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
        const std::string date = kx::ledger::shownDate(dayOf(0));
        // Entry-wise shows the 2500 line, date-wise does not. Both carry forward 3000.
        EXPECT_EQ(seen(rec.shots, "    2500.00"), !c.summed) << c.lineOf;
        EXPECT_TRUE(seen(rec.shots, "C/F:    3000.00 Cr"));
        if (c.summed) {
            // A summed line's text is the date followed by 34 blanks.
            EXPECT_TRUE(seen(rec.shots, date + std::string(34, ' '))) << "the date alone as the line's text";
        }
    }
}

}  // namespace

namespace {

// The closing entries are asked for a profit-and-loss account only; chosen, the balance goes to
// the profit and loss account and nothing is carried forward.
TEST_F(LedgerScreen, ClosingEntriesAskedForAProfitAndLossAccount) {
    // MPAL "P" makes the account a profit-and-loss one, so closing entries are asked. The answer
    // is inserted at begin()+6, before "line of ledger".
    kx::rs::MPAL.setPublic(Value::str("P"));
    std::vector<kxtest::Answer> keys = generalLedger({{"browse", "{Esc}"}, {"menu", "{Esc}"}});
    keys.insert(keys.begin() + 6, {"closing entries: Yes", "{Right}{Enter}"});
    kxtest::ScreenHarness h;
    kxtest::KeyRecorder rec(h.term());
    const bool ran = h.run(keys, [] { kx::KRPRG5(); });
    EXPECT_TRUE(ran) << h.stoppedAt();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_TRUE(seen(rec.shots, "Closing Entries:"));
    EXPECT_TRUE(seen(rec.shots, ": Transfer to P. &  L. a/c : "));
    EXPECT_TRUE(seen(rec.shots, "C/F:       0.00 Cr"));
}

}  // namespace

namespace {

// Contra a/c s is asked; a cash receipt has no line on the other side (the cash book takes it), so
// its ledger is as without the option.
TEST_F(LedgerScreen, ContraAccountsAskedAndACashReceiptHasNone) {
    kxtest::ScreenHarness h;
    kxtest::KeyRecorder rec(h.term());
    // The fourth answer of generalLedger chooses Contra a/c s. The receipt's line shows no cash
    // contra, and the closing is the same as without the option.
    const bool ran = h.run(generalLedger({{"browse", "{Esc}"}, {"menu", "{Esc}"}}, false, "{Enter}", "{Right}{Enter}"),
                           [] { kx::KRPRG5(); });
    EXPECT_TRUE(ran) << h.stoppedAt();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_TRUE(seen(rec.shots, "Contra a/c s:"));
    EXPECT_FALSE(seen(rec.shots, "       2500.00 CASH"));
    EXPECT_TRUE(seen(rec.shots, "C/F:    2500.00 Cr"));
}

}  // namespace

namespace {

// An interest run whose last date is the year's end takes one day more unless Y is pressed: the
// sheet runs to the day after the year's end.
TEST_F(LedgerInterest, LastDateAtTheYearsEndMovesOneDayOn) {
    generalRate(d1, 18);
    // The year ends today: the last date offered is the year's end.
    const int32_t end = xb::today();
    kx::rs::DATE2.setPublic(Value::date(end));
    struct Case {
        const char* key;
        int32_t to;
    };
    // A blank answer moves the last date one day on (end + 1). Y keeps the year's end.
    for (const Case& c : {Case{" ", end + 1}, Case{"Y", end}}) {
        std::vector<kxtest::Answer> keys = kInterestSheet;
        // The question comes after the last date and before the output, at index 4 of
        // kInterestSheet.
        keys.insert(keys.begin() + 4, {"include the last date?", c.key});
        keys.insert(keys.end(), kSheetSeenNoVoucher.begin(), kSheetSeenNoVoucher.end());
        kxtest::ScreenHarness h;
        kxtest::KeyRecorder rec(h.term());
        const bool ran = h.run(keys, [] { kx::KRPRG5(); });
        EXPECT_TRUE(ran) << h.stoppedAt();
        EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
        EXPECT_TRUE(seen(rec.shots, " to  " + kx::ledger::shownDate(xb::dateToDtos(c.to)))) << c.key;
    }
}

// A party without any month totals: its summary is "Nil entry".
TEST_F(LedgerScreen, SummaryOfAPartyWithoutEntriesIsNil) {
    // P9002 is a party with an opening of 0 and no entries. Its summary shows "Nil entry", which
    // waits for the space.
    party("P9002", 0);
    kxtest::ScreenHarness h;
    kxtest::KeyRecorder rec(h.term());
    const bool ran =
        h.run({{"account: the field fills", "P9002"}, {"option: Ledger Summary", "{Right}{Enter}"}, {"message", " "}},
              [] { kx::MRP5A(); });
    EXPECT_TRUE(ran) << h.stoppedAt();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_TRUE(seen(rec.shots, "Nil entry"));
}

}  // namespace

namespace {

// The general ledger of several heads from the pick list (the head left blank): every head's
// ledger in turn with "Press <E> to exit,Any key to next head" between two, E ending the run; or,
// consolidated, one ledger of all under the common name.
std::vector<kxtest::Answer> severalHeads(const char* pick, std::vector<kxtest::Answer> then) {
    // A blank head opens the pick list, and "pick" is typed there. The caller's answers follow the
    // report choice, starting with the consolidation question.
    std::vector<kxtest::Answer> keys = {{"menu: General ledger", "{Down}{Enter}"},
                                        {"head left blank: the pick list", "{Enter}"},
                                        {"pick list", pick},
                                        {"first date", "{Enter}"},
                                        {"last date", "{Enter}"},
                                        {"output: VIEW", "{Enter}"},
                                        {"report: Ledger", "{Enter}"}};
    keys.insert(keys.end(), then.begin(), then.end());
    return keys;
}

// Counts the runs of shots that follow one another and show text, so one message kept on screen
// over several shots counts once. For shots without, with, with, without, with, the result is 2.
int timesSeen(const std::vector<kxtest::Shot>& shots, const std::string& text) {
    int n = 0;
    bool before = false;
    for (const auto& s : shots) {
        bool here = false;
        for (int r = 0; r < xb::kRows; ++r) here = here || s.has(r, text);
        if (here && !before) ++n;
        before = here;
    }
    return n;
}

TEST_F(LedgerScreen, EveryHeadInTurnUntilE) {
    // MTRADE and MPAL are emptied before the several-heads run.
    kx::rs::MTRADE.setPublic(Value::str(""));
    kx::rs::MPAL.setPublic(Value::str(""));
    kxtest::ScreenHarness h;
    kxtest::KeyRecorder rec(h.term());
    const bool ran = h.run(severalHeads("A", {{"consolidation: No", "{Enter}"},
                                              {"show bill nos (sales accounts among the heads)", "{Enter}"},
                                              {"line of ledger", "{Enter}"},
                                              {"voucher nos", "{Enter}"},
                                              {"voucher type", "{Enter}"},
                                              {"contra a/c s", "{Enter}"},
                                              {"payment details", "{Enter}"},
                                              {"first head's browse", "{Esc}"},
                                              {"next head?", " "},
                                              {"second head's browse", "{Esc}"},
                                              {"next head? E ends", "E"},
                                              {"menu", "{Esc}"}}),
                           [] { kx::KRPRG5(); });
    EXPECT_TRUE(ran) << h.stoppedAt();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    // The question is shown after each of the two browses. The first gets a space to go on, the
    // second gets E.
    EXPECT_EQ(timesSeen(rec.shots, "Press <E> to exit,Any key to next head"), 2);
    std::set<std::string> headings;
    // Row 1 of a browse holds "Ledger: " and the head's name. Two different rows mean two heads
    // were browsed.
    for (const auto& shot : rec.shots)
        if (shot.has(1, "Ledger: ")) headings.insert(shot.rows[1]);
    EXPECT_EQ(headings.size(), 2u) << "two heads browsed, then E ended the run";
    // A run over several heads does not record a last date on P9001.
    EXPECT_TRUE(kx::ledger::ledgerRunTo("P9001").empty()) << "several heads keep no last date";
    EXPECT_EQ(kx::rs::O_PRG.text(), "3");
}

TEST_F(LedgerScreen, SeveralHeadsConsolidatedUnderACommonName) {
    kx::rs::MTRADE.setPublic(Value::str(""));
    kx::rs::MPAL.setPublic(Value::str(""));
    kxtest::ScreenHarness h;
    kxtest::KeyRecorder rec(h.term());
    // Consolidated, one browse covers all the heads picked, under the common name given. The
    // question between heads never shows.
    const bool ran = h.run(severalHeads("{Enter}{Enter}G", {{"consolidation: Yes", "{Right}{Enter}"},
                                                            {"common name", "TWO HEADS{Enter}"},
                                                            {"line of ledger: month-wise", "{Right}{Right}{Enter}"},
                                                            {"voucher nos", "{Enter}"},
                                                            {"voucher type", "{Enter}"},
                                                            {"contra a/c s", "{Enter}"},
                                                            {"payment details", "{Enter}"},
                                                            {"the one browse", "{Esc}"},
                                                            {"menu", "{Esc}"}}),
                           [] { kx::KRPRG5(); });
    EXPECT_TRUE(ran) << h.stoppedAt();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_TRUE(seen(rec.shots, "Ledger consolidation:"));
    EXPECT_TRUE(seen(rec.shots, "Ledger: TWO HEADS w.e.f."));
    EXPECT_FALSE(seen(rec.shots, "Press <E> to exit,Any key to next head"));
}

// A pick of more than 4045 heads is refused before anything is asked.
TEST_F(LedgerScreen, MoreThan4045HeadsAreRefused) {
    {
        // The heads are added inside their own block, so m ends before the run. The Q prefix and
        // four digits give codes Q0000 to Q4045.
        kx::areas::OpenIfNeeded m("MASTER", "mce", "mne");
        ASSERT_TRUE(xb::dbSelectArea("MASTER"));
        // 4046 heads is one past the limit of 4045 even before the heads the books already had.
        // "A" then picks them all.
        for (int i = 0; i < 4046; ++i) {
            ASSERT_TRUE(xb::dbAppend());
            xb::fieldPut("MCE", Value::str("Q" + xb::strZero(i, 4)));
            xb::fieldPut("MNE", Value::str("HEAD " + std::to_string(i)));
        }
        xb::dbCommit();
        xb::dbUnlock();
    }
    kxtest::ScreenHarness h;
    kxtest::KeyRecorder rec(h.term());
    const bool ran = h.run({{"menu: General ledger", "{Down}{Enter}"},
                            {"head left blank: the pick list", "{Enter}"},
                            {"pick list: all", "A"},
                            {"refused", " "},
                            {"menu", "{Esc}"}},
                           [] { kx::KRPRG5(); });
    EXPECT_TRUE(ran) << h.stoppedAt();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_TRUE(seen(rec.shots, "Please do not select more than 4045 ledger in one time"));
    // Refused before the dates: "Start Dt:" never shows.
    EXPECT_FALSE(seen(rec.shots, "Start Dt:"));
}

}  // namespace

namespace {

// The entries level of an account holds up to 4095 rows: past 4040 the list is shown and told
// incomplete when closed; past 4095 it is not shown at all.
TEST_F(LedgerScreen, EntriesPastTheLevelsRowsAreRefused) {
    // Adds count rows of 1.00 for the party on dayOf(1). Their TVR numbers run from "from", so the
    // second call goes on where the first stopped (T9004050 on) and no voucher number repeats.
    auto addVouchers = [&](int from, int count) {
        kx::areas::OpenIfNeeded t("TRANS", "tce");
        ASSERT_TRUE(xb::dbSelectArea("TRANS"));
        for (int i = from; i < from + count; ++i) {
            ASSERT_TRUE(xb::dbAppend());
            xb::fieldPut("TVR", Value::str("T9" + xb::strZero(i, 6)));
            xb::fieldPut("ENT", Value::str("001"));
            xb::fieldPut("TCE", Value::str("P9001"));
            xb::fieldPut("TDE", Value::str(dayOf(1)));
            xb::fieldPut("TTE", Value::str("0"));
            xb::fieldPut("TAT", Value::num(1, 2));
        }
        xb::dbCommit();
        xb::dbUnlock();
    };
    struct Case {
        int add;
        std::vector<kxtest::Answer> keys;
        bool listed, incomplete, refused;
    };
    const std::vector<kxtest::Answer> details = {{"account: the field fills", "P9001"},
                                                 {"option: Ledger Details", "{Enter}"},
                                                 {"first date", "{Enter}"},
                                                 {"last date", "{Enter}"}};
    // The cases build on each other and run in order. The first adds 4050 rows, past 4040 but
    // under 4095, so the list shows and is told incomplete when closed. The second adds 50 more,
    // past 4095, so it is refused and nothing is listed.
    std::vector<Case> cases = {{4050, {{"entries", "{Esc}"}, {"told", " "}}, true, true, false},
                               {50, {{"refused", " "}}, false, false, true}};
    for (Case& c : cases) {
        // The first case starts the numbering at 0 and the second at 4050, where the first ended.
        addVouchers(c.add == 4050 ? 0 : 4050, c.add);
        std::vector<kxtest::Answer> keys = details;
        keys.insert(keys.end(), c.keys.begin(), c.keys.end());
        kxtest::ScreenHarness h;
        kxtest::KeyRecorder rec(h.term());
        const bool ran = h.run(keys, [] { kx::MRP5A(); });
        EXPECT_TRUE(ran) << h.stoppedAt();
        EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
        EXPECT_EQ(seen(rec.shots, "Particulars :"), c.listed) << c.add;
        EXPECT_EQ(seen(rec.shots, "Incomplete loading of entries:shorten period"), c.incomplete) << c.add;
        EXPECT_EQ(seen(rec.shots, "See the report for a less period"), c.refused) << c.add;
        EXPECT_EQ(kx::rs::O_PRG.text(), "3");
    }
}

}  // namespace

namespace {

// A printed ledger in the built-in layout asks its page length (none or less refused) and the
// report; the bills reports are the bills report's, called by name.
TEST_F(LedgerScreen, PrintedLedgerAsksPageLengthAndReport) {
    kxtest::ScreenHarness h;
    kxtest::KeyRecorder rec(h.term());
    // PRINTER output asks the page length. 0 is refused with " Invalid no.", which the space
    // clears, and 11 is kept in MPGL. Only bills is then the second report.
    const bool ran = h.run({{"menu: General ledger", "{Down}{Enter}"},
                            {"account: the field fills", "P9001"},
                            {"first date", "{Enter}"},
                            {"last date", "{Enter}"},
                            {"output: PRINTER", "{Right}{Enter}"},
                            {"page length: none", "{Ctrl-Y}0{Enter}"},
                            {"refused", " "},
                            {"page length: 11 inches", "{Ctrl-Y}11{Enter}"},
                            {"report: Only bills: the account has no bills, nothing prints", "{Right}{Enter}"},
                            {"menu", "{Esc}"}},
                           [] { kx::KRPRG5(); });
    EXPECT_TRUE(ran) << h.stoppedAt();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_TRUE(seen(rec.shots, "Pg Len:"));
    EXPECT_TRUE(seen(rec.shots, " Invalid no."));
    EXPECT_EQ(xb::Var("MPGL").number(), 11);
    EXPECT_TRUE(seen(rec.shots, "Report:"));
    // YN4 holds "B" for the report chosen, Only bills.
    EXPECT_EQ(xb::Var("YN4").text(), "B");
    // Only bills is printed by the bills report, called by name. Finding it is shown by the
    // absence of the "Incomplete Module" message.
    EXPECT_FALSE(seen(rec.shots, "Incomplete Module :MRP7"));
    EXPECT_EQ(kx::rs::O_PRG.text(), "3");
}

// A statement whose body numbers its entries asks the first entry number when printed.
TEST_F(LedgerScreen, TheStatementNumberingItsEntriesAsksTheFirst) {
    ledgertest::printRunState(root);
    ledgertest::statementFormat();
    {
        kx::areas::OpenIfNeeded f("chforms", "chforms");
        ASSERT_TRUE(xb::dbSelectArea("chforms"));
        ASSERT_TRUE(xb::dbAppend());
        xb::fieldPut("NN", Value::str("016AD"));
        xb::fieldPut("ND1", Value::str("C024"));
        xb::dbCommit();
        xb::dbUnlock();
    }
    xb::registerProc("REPO016", statementBody);
    kxtest::ScreenHarness h;
    kxtest::KeyRecorder rec(h.term());
    // With page numbers declined, the entry number is asked. -1 is refused, and 41 is accepted.
    const bool ran = h.run({{"menu: General ledger", "{Down}{Enter}"},
                            {"account: the field fills", "P9001"},
                            {"first date", "{Enter}"},
                            {"last date", "{Enter}"},
                            {"output: DISK-FILE", "{Right}{Right}{Enter}"},
                            {"page eject: YES", "{Enter}"},
                            {"page numbers: No", "{Enter}"},
                            {"entry number: -1", "{Ctrl-Y}-1{Enter}"},
                            {"refused", " "},
                            {"entry number: 41", "{Ctrl-Y}41{Enter}"},
                            {"file name", "{Ctrl-Y}LEDN{Enter}"},
                            {"file type: PRN", "{Enter}"},
                            {"menu", "{Esc}"}},
                           [] { kx::KRPRG5(); });
    xb::registerProc("REPO016", nullptr);
    EXPECT_TRUE(ran) << h.stoppedAt();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_TRUE(seen(rec.shots, "Ent.No:"));
    EXPECT_TRUE(seen(rec.shots, " Invalid no."));
    // The number goes to MC024, and FC024 turns true.
    EXPECT_EQ(xb::Var("MC024").number(), 41);
    EXPECT_TRUE(xb::Var("FC024").isTrue());
    // No page length is asked, because the statement keeps its own.
    EXPECT_FALSE(seen(rec.shots, "Pg Len:")) << "the statement keeps its own page length";
}

}  // namespace

namespace {

// Esc at the head, on the pick list or at the first date ends the ledger with nothing written and
// the run state put back.
TEST_F(LedgerScreen, EscOnTheWayInWritesNothing) {
    // Three ways out: Esc at the head, Esc on the pick list after a blank head, and Esc at the
    // first date after the head.
    const std::vector<std::vector<kxtest::Answer>> ways = {
        {{"head: Esc", "{Esc}"}},
        {{"head left blank", "{Enter}"}, {"pick list: Esc", "{Esc}"}},
        {{"head", "P9001"}, {"first date: Esc", "{Esc}"}},
    };
    for (const auto& way : ways) {
        std::vector<kxtest::Answer> keys = {{"menu: General ledger", "{Down}{Enter}"}};
        keys.insert(keys.end(), way.begin(), way.end());
        keys.push_back({"menu", "{Esc}"});
        // NOEJECT is set false again before each way, so each way is checked on its own.
        xb::Var("NOEJECT").setPublic(Value::logic(false));
        kxtest::ScreenHarness h;
        const bool ran = h.run(keys, [] { kx::KRPRG5(); });
        EXPECT_TRUE(ran) << h.stoppedAt();
        EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
        // Nothing written: the party has no last run date.
        EXPECT_TRUE(kx::ledger::ledgerRunTo("P9001").empty()) << way.back().label;
        EXPECT_EQ(kx::rs::O_PRG.text(), "3") << way.back().label;
        EXPECT_FALSE(xb::Var("NOEJECT").isTrue()) << way.back().label;
    }
}

}  // namespace

namespace {

// Scheme-wise is asked of the scheme-wise client in every format and of edition I in the built-in
// format only; the answer is kept, "N" when not asked.
TEST_F(LedgerScreen, SchemeWiseAskedUnderItsCondition) {
    struct Case {
        const char *mvlx1, *mvl0;
        bool statement, asked;
    };
    // The statement format is made once, on the first statement case. std::exchange returns the
    // old flag and sets it true. This relies on the statement cases coming last.
    bool formatMade = false;  // the statement cases come last
    int file = 0;
    // Cases: nothing set, so not asked. Scheme-wise client "u", asked. Edition "I", asked in the
    // built-in format. "I" with the statement, not asked. "u" with the statement, asked.
    for (const Case& c : {Case{"", "", false, false}, Case{"u", "", false, true}, Case{"", "I", false, true},
                          Case{"", "I", true, false}, Case{"u", "", true, true}}) {
        const std::string name = std::string(c.mvlx1) + "/" + c.mvl0 + (c.statement ? "/016" : "");
        kx::rs::MVLX1.setPublic(Value::str(c.mvlx1));
        kx::rs::MVL0.setPublic(Value::str(c.mvl0));
        // "?" is neither answer, so a YN6 left over from the last case cannot pass the check.
        xb::Var("YN6").setPublic(Value::str("?"));
        kx::ledger::setLedgerRunTo("P9001", "");
        std::vector<kxtest::Answer> keys;
        if (c.statement) {
            if (!std::exchange(formatMade, true)) {
                ledgertest::printRunState(root);
                ledgertest::statementFormat();
            }
            xb::registerProc("REPO016", statementBody);
            // Each statement case writes its own file, LEDS1 then LEDS2.
            keys = {{"menu: General ledger", "{Down}{Enter}"},
                    {"account: the field fills", "P9001"},
                    {"first date", "{Enter}"},
                    {"last date", "{Enter}"},
                    {"output: VIEW", "{Enter}"},
                    {"page eject: YES", "{Enter}"},
                    {"page numbers: No", "{Enter}"},
                    {"file name", "{Ctrl-Y}LEDS" + std::to_string(++file) + "{Enter}"},
                    {"file type: PRN", "{Enter}"},
                    {"menu", "{Esc}"}};
        } else {
            keys = generalLedger({{"browse", "{Esc}"}, {"menu", "{Esc}"}});
        }
        // In both key lists index 4 is the output question, so scheme-wise is asked just before
        // it.
        if (c.asked) keys.insert(keys.begin() + 4, {"scheme-wise: Yes", "{Enter}"});
        kxtest::ScreenHarness h;
        kxtest::KeyRecorder rec(h.term());
        const bool ran = h.run(keys, [] { kx::KRPRG5(); });
        xb::registerProc("REPO016", nullptr);
        EXPECT_TRUE(ran) << name << h.stoppedAt();
        EXPECT_EQ(h.keysLeft(), 0u) << name << h.stoppedAt();
        EXPECT_EQ(seen(rec.shots, "Scheme-wise:"), c.asked) << name;
        // Asked and answered Enter (Yes) keeps "Y". Not asked leaves "N".
        EXPECT_EQ(xb::Var("YN6").text(), c.asked ? "Y" : "N") << name;
    }
}

}  // namespace

namespace {

// The scheme-wise client's ledger with Scheme-wise Yes shows under the sales bill its quantities
// per scheme letter, and over all bills under the closing line; No shows none.
TEST_F(LedgerScreen, SchemeQuantitiesUnderTheBillWhenAsked) {
    // Scheme-wise client "u". Its sales bill S999001 gets two lines of 2.5 of an item whose IVC is
    // "Q".
    kx::rs::MVLX1.setPublic(Value::str("u"));
    bill("S999001", dayOf(1), 1180);
    {
        kx::areas::OpenIfNeeded b("BILLS", "bbn"), p("PRODUCT", "xiic");
        add("PRODUCT", {{"IIC", Value::str("Z9001")}, {"IVC", Value::str("Q")}});
        for (const char* ent : {"001", "002"})
            add("BILLS", {{"BBN", Value::str("S999001")},
                          {"ENT", Value::str(ent)},
                          {"BIC", Value::str("Z9001")},
                          {"BQY", Value::num(2.5, 3)}});
    }
    // Yes, the offered choice, shows "Q:5.000": the two lines' 2.5 + 2.5 under that letter. No
    // (Right, Enter) shows none.
    for (const bool yes : {true, false}) {
        // Reset so each run covers the year from its start and includes the bill of dayOf(1).
        kx::ledger::setLedgerRunTo("P9001", "");
        std::vector<kxtest::Answer> keys = generalLedger({{"browse", "{Esc}"}, {"menu", "{Esc}"}});
        keys.insert(keys.begin() + 4, {"scheme-wise", yes ? "{Enter}" : "{Right}{Enter}"});
        kxtest::ScreenHarness h;
        kxtest::KeyRecorder rec(h.term());
        const bool ran = h.run(keys, [] { kx::KRPRG5(); });
        EXPECT_TRUE(ran) << h.stoppedAt();
        EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
        EXPECT_EQ(seen(rec.shots, "  Scheme:(Q:5.000 ) "), yes);
    }
}

}  // namespace

namespace {

// In the second edition "A" the details of the quick ledger may show, for each sales bill of the
// party, its quantity of every item the party bought in the period, under the items' heading.
// Ledger Details first makes the party's opening bills add up to its opening balance: a party
// with a debit opening balance and no opening bills gets the balancing opening bill once, however
// often its ledger is seen; an account the account master keeps gets none.
TEST_F(LedgerScreen, DetailsPrepareTheOpeningBills) {
    // P9002 has an opening of -1000 and no opening bills. E0001 has -500.
    party("P9002", -1000);
    party("E0001", -500);
    // The keys of a code's live btemp rows marked "*" in OPNGFLG, each as "BBN=BTOT" with two
    // decimals, for example "…=1000.00".
    const auto balancing = [](const char* code) {
        std::vector<std::string> keys;
        for (const auto& b : all("btemp"))
            if (!b.deleted && b.text("BSC") == code && b.text("OPNGFLG") == "*")
                keys.push_back(b.text("BBN") + "=" + xb::alltrim(xb::strNum(b.num("BTOT"), 12, 2)));
        return keys;
    };
    std::vector<std::string> first;
    // Two rounds of the details look for both accounts. The second round must find the same single
    // bill as the first, not a second one.
    for (int run = 0; run < 2; ++run) {
        for (const char* code : {"P9002", "E0001"}) {
            SCOPED_TRACE(std::string(code) + " run " + std::to_string(run));
            kxtest::ScreenHarness h;
            const bool ran = h.run({{"account", code},
                                    {"option: Ledger Details", "{Enter}"},
                                    {"first date", "{Enter}"},
                                    {"last date", "{Enter}"},
                                    {"entries", "{Esc}"}},
                                   [] { kx::MRP5A(); });
            EXPECT_TRUE(ran) << h.stoppedAt();
        }
        const auto made = balancing("P9002");
        ASSERT_EQ(made.size(), 1u);
        // The balancing bill's total is 1000.00, the size of P9002's opening of -1000.
        EXPECT_EQ(made[0].substr(made[0].find('=')), "=1000.00");
        if (run == 0) first = made;
        EXPECT_EQ(made, first) << "made again on the second look";
        // E0001 gets no opening bill in either round.
        EXPECT_TRUE(balancing("E0001").empty());
    }
}

TEST_F(LedgerScreen, TheItemOptionShowsEachBillsQuantitiesOfTheItems) {
    // Edition "A" is the one that asks for the item line. Y to that question adds the quantity
    // columns.
    kx::rs::MVL0.setPublic(Value::str("A"));
    open("bills");
    open("product");
    // I0001 has no PDCODE and I0002 has "MS". Their units, PCS and BOXES, are printed above the
    // heading.
    add("product",
        {{"IIC", Value::str("I0001")}, {"IIN", Value::str("WIRELESS KEYBOARD")}, {"UT1", Value::str("PCS")}});
    add("product", {{"IIC", Value::str("I0002")},
                    {"IIN", Value::str("MOUSE")},
                    {"PDCODE", Value::str("MS")},
                    {"UT1", Value::str("BOXES")}});
    bill("0000001", dayOf(1), 1180);
    add("bills", {{"BBN", Value::str("0000001")},
                  {"ENT", Value::str("001")},
                  {"BIC", Value::str("I0001")},
                  {"BQY", Value::num(4)}});
    add("bills", {{"BBN", Value::str("0000001")},
                  {"ENT", Value::str("002")},
                  {"BIC", Value::str("I0002")},
                  {"BQY", Value::num(7)}});
    kxtest::ScreenHarness h;
    kxtest::KeyRecorder rec(h.term());
    const bool ran = h.run({{"account", "P9001"},
                            {"option: Ledger Details", "{Enter}"},
                            {"first date", "{Enter}"},
                            {"last date", "{Enter}"},
                            {"items: yes", "Y"},
                            {"entries", "{Esc}"}},
                           [] { kx::MRP5A(); });
    EXPECT_TRUE(ran) << h.stoppedAt();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_TRUE(seen(rec.shots, "Press <Y> to get sale item line in ledger description"));
    // The heading as checked: the first item by the first six letters of its name ("WIRELE"), the
    // second by its PDCODE padded with dots ("MS....").
    EXPECT_TRUE(seen(rec.shots, "Date       WIRELE MS.... ")) << "the items' heading";
    EXPECT_TRUE(std::any_of(rec.shots.begin(), rec.shots.end(), [](const kxtest::Shot& s) {
        // Row 3, from column 12, 13 characters: the two units over their columns.
        return s.text(3, 12, 13) == "PCS    BOXES ";
    })) << "each item's unit over its heading";
    const std::string d = dayOf(1);
    // The bill's line shows the date as DD/MM/YYYY, then 4 under I0001 and 7 under I0002, in the
    // order of the bill's entries.
    EXPECT_TRUE(seen(rec.shots, d.substr(6, 2) + "/" + d.substr(4, 2) + "/" + d.substr(0, 4) + "      4      7"))
        << "the bill's quantities under the items";
}

}  // namespace

namespace {

// The text of the disk files under the tree whose name begins with name.
std::string diskFile(const std::filesystem::path& root, const std::string& name) {
    // Walks the tree under root and returns the whole content of the first regular file whose
    // upper-cased name begins with name, or "" when none does. Iteration order is unspecified,
    // which is why each test uses its own prefix.
    for (const auto& e : std::filesystem::recursive_directory_iterator(root))
        if (e.is_regular_file() && xb::upper(e.path().filename().string()).rfind(name, 0) == 0) {
            std::ifstream in(e.path(), std::ios::binary);
            return std::string(std::istreambuf_iterator<char>(in), {});
        }
    return {};
}

// Each print choice of the ledger menu reaches its print: the general and the Mahajani ledger and
// the two bills reports, each to a disk file.
TEST_F(LedgerScreen, EveryPrintChoiceReachesItsPrint) {
    // Every case writes to a file with its own prefix, LEDGA to LEDGD, so diskFile finds the
    // output of that case.
    ledgertest::printRunState(root);
    bill("B000001", dayOf(1), 1180);
    struct Case {
        const char* name;
        const char* menu;
        std::vector<kxtest::Answer> report;
        const char* file;
        const char* printed;
    };
    // The general ledger and the two bills reports start from the general ledger menu entry (one
    // Down) and differ in their report choice. The Mahajani ledger is the menu entry two Downs
    // down and has no report question.
    const Case cases[] = {
        {"general ledger",
         "{Down}{Enter}",
         {{"report: Ledger", "{Enter}"}, {"eject", "{Enter}"}, {"numbers", "{Enter}"}},
         "LEDGA",
         "T.Total:"},
        {"Mahajani ledger",
         "{Down}{Down}{Enter}",
         {{"eject", "{Enter}"}, {"numbers", "{Enter}"}},
         "LEDGB",
         "BALANCE C/F"},
        {"only bills", "{Down}{Enter}", {{"report: Only bills", "{Right}{Enter}"}}, "LEDGC", "BILLS DETAILS w.e.f. "},
        {"bills detail", "{Down}{Enter}", {{"report: Bills detail", "{Right}{Right}{Enter}"}}, "LEDGD", "Total:"},
    };
    for (const Case& c : cases) {
        std::vector<kxtest::Answer> keys = {{"menu", c.menu},
                                            {"account", "P9001"},
                                            {"first date", "{Enter}"},
                                            {"last date", "{Enter}"},
                                            {"output: DISK-FILE", "{Right}{Right}{Enter}"},
                                            {"page length", "{Enter}"}};
        keys.insert(keys.end(), c.report.begin(), c.report.end());
        keys.push_back({"file name", std::string("{Ctrl-Y}") + c.file + "{Enter}"});
        keys.push_back({"file type: PRN", "{Enter}"});
        keys.push_back({"menu", "{Esc}"});
        // Reset so every case covers the year from its first day and includes the bill.
        kx::ledger::setLedgerRunTo("P9001", "");  // each run from the year's first day
        kxtest::ScreenHarness h;
        const bool ran = h.run(keys, [] { kx::KRPRG5(); });
        EXPECT_TRUE(ran) << c.name << " " << h.stoppedAt();
        EXPECT_EQ(h.keysLeft(), 0u) << c.name << " " << h.stoppedAt();
        const std::string out = diskFile(root, c.file);
        // A text that is found only in the print of the report chosen shows the choice reached its
        // own print.
        EXPECT_NE(out.find(c.printed), std::string::npos) << c.name << "\n" << out;
    }
}

}  // namespace

namespace {

// The interest run's output asked after the period: the entry-wise sheet, the list and the
// date-wise sheet each reach their print in a disk file, the sheets then offering the voucher
// (left at its series: none is made).
TEST_F(LedgerInterest, EveryInterestPrintReachesItsPrint) {
    // Files INTSA to INTSD keep the four outputs apart.
    ledgertest::printRunState(root);
    generalRate(d1, 18);
    struct Case {
        const char* name;
        std::vector<kxtest::Answer> run;
        const char* file;
        std::vector<const char*> printed;
    };
    const Case cases[] = {
        {"interest sheet",
         {{"run: Interest sheet", "{Enter}"},
          {"entries: BOTH", "{Enter}"},
          {"report: Entry-wise", "{Enter}"},
          {"grace: as per due dates", "{Enter}"}},
         "INTSA",
         {"Total interest:", "  Rate @18.00", "Balance B/F"}},
        {"interest list",
         {{"run: Interest list", "{Down}{Enter}"},
          {"entries: BOTH", "{Enter}"},
          {"report: Entry-wise", "{Enter}"},
          {"grace: as per due dates", "{Enter}"}},
         "INTSB",
         {"INTEREST LIST", "1. PARTY P9001:", "Total interest:"}},
        {"date-wise",
         {{"run: Interest sheet", "{Enter}"}, {"entries: BOTH", "{Enter}"}, {"report: Date-wise", "{Right}{Enter}"}},
         "INTSC",
         {"Int Rate: 18.00 %", "Total interest:"}},
        {"date-wise interest list",
         {{"run: Interest list", "{Down}{Enter}"},
          {"entries: BOTH", "{Enter}"},
          {"report: Date-wise", "{Right}{Enter}"}},
         "INTSD",
         {"INTEREST LIST", "1. PARTY P9001:", "Total interest:"}},
    };
    for (const Case& c : cases) {
        std::vector<kxtest::Answer> keys = {{"menu: Interest calc", "{Down}{Down}{Down}{Enter}"},
                                            {"account", "P9001"},
                                            {"first date", "{Enter}"},
                                            {"last date", "{Enter}"},
                                            {"output: DISK-FILE", "{Right}{Right}{Enter}"},
                                            {"page length", "{Enter}"},
                                            {"eject", "{Enter}"},
                                            {"numbers", "{Enter}"}};
        keys.insert(keys.end(), c.run.begin(), c.run.end());
        keys.push_back({"file name", std::string("{Ctrl-Y}") + c.file + "{Enter}"});
        keys.push_back({"file type: PRN", "{Enter}"});
        // The cases without "list" in their name are the sheets. They alone offer the voucher
        // after the print, where Esc at the series makes none.
        const bool sheet = std::string(c.name).find("list") == std::string::npos;
        if (sheet) {
            keys.push_back({"voucher?", "Y"});
            keys.push_back({"series: leave", "{Esc}"});
        }
        keys.push_back({"menu", "{Esc}"});
        kxtest::ScreenHarness h;
        kxtest::KeyRecorder rec(h.term());
        const bool ran = h.run(keys, [] { kx::KRPRG5(); });
        EXPECT_TRUE(ran) << c.name << " " << h.stoppedAt();
        EXPECT_EQ(h.keysLeft(), 0u) << c.name << " " << h.stoppedAt();
        // The voucher question was answered ahead of the print's end: its box tells it was asked.
        EXPECT_EQ(seen(rec.shots, "Voucher Srs :"), sheet) << c.name;
        const std::string out = diskFile(root, c.file);
        for (const char* want : c.printed) EXPECT_NE(out.find(want), std::string::npos) << c.name << "\n" << out;
    }
    // Only the receipt's party row remains, so no run made a voucher.
    EXPECT_EQ(voucherLines(), (std::vector<std::string>{"001P9001+"})) << "no voucher was asked for";
}

// F3 on the ledger on screen prints the ledger shown to the printer.
TEST_F(LedgerScreen, F3PrintsTheLedgerShown) {
    ledgertest::printRunState(root);
    // F3 in the browse prints the ledger on screen. The output is looked for under the tree in a
    // file whose name begins with PORT.
    const std::vector<kxtest::Answer> keys =
        generalLedger({{"browse: print", "{F3}"}, {"browse", "{Esc}"}, {"menu", "{Esc}"}});
    kxtest::ScreenHarness h;
    kxtest::KeyRecorder rec(h.term());
    const bool ran = h.run(keys, [] { kx::KRPRG5(); });
    EXPECT_TRUE(ran) << h.stoppedAt();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_TRUE(seen(rec.shots, "<F3>=To print"));
    const std::string out = diskFile(root, "PORT");
    EXPECT_NE(out.find("T.Total:"), std::string::npos) << out;
    EXPECT_NE(out.find("Balance C/F "), std::string::npos) << out;
}

}  // namespace

namespace {

// "Send Email": the ledger goes to the party as its own mail ("led" + code), the file type asked
// for it, the file not shown, the mail sent through the mail sender.
TEST_F(LedgerScreen, TheLedgerGoesByMail) {
    ledgertest::printRunState(root);
    ::setenv("KX_DRIVE_C", root.c_str(), 1);
    kxtest::MailServer smtp(root / "smtp", "");
    // A port of 0 means the local server did not start, and the test cannot go on without it.
    ASSERT_NE(smtp.port(), 0) << "the local SMTP server did not start";
    kx::rs::XVN.set(Value::str("cA"));
    // The firm row's EMLPORT holds the sender settings as fields joined by "|". The last two are
    // the local host and the port of the server just started.
    kx::onFirmRow([&] {
        xb::fieldPut("EMLPORT", Value::str("billing@demo.example|*|0|127.0.0.1|" + std::to_string(smtp.port())));
        xb::dbCommit();
    });
    // A customer row keyed by the party code carries the party's mail address in CGM, which the
    // mail is sent to. The area is closed again before the run.
    open("customer", "cu");
    xb::dbAppend();
    xb::fieldPut("CCC", Value::str("P9001"));
    xb::fieldPut("CGM", Value::str("p9001@party.example"));
    xb::dbCommit();
    xb::dbCloseArea();
    kxtest::ScreenHarness h;
    kxtest::KeyRecorder rec(h.term());
    const bool ran = h.run({{"menu: General ledger", "{Down}{Enter}"},
                            {"account", "P9001"},
                            {"first date", "{Enter}"},
                            {"last date", "{Enter}"},
                            {"output: Send Email", "{Right 3}{Enter}"},
                            {"page length", "{Enter}"},
                            {"report: Ledger", "{Enter}"},
                            {"eject", "{Enter}"},
                            {"numbers", "{Enter}"},
                            {"file type: PRN", "{Enter}"},
                            {"menu", "{Esc}"}},
                           [] { kx::KRPRG5(); });
    EXPECT_TRUE(ran) << h.stoppedAt();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_TRUE(seen(rec.shots, "File Type"));
    // The file is not shown: the file view never opens.
    EXPECT_FALSE(seen(rec.shots, "File View service"));
    const std::string folder = kx::mailFolder();
    std::ifstream in(xb::hostPath(folder + "\\email.txt"), std::ios::binary);
    std::string first, mail;
    // The first line of email.txt is skipped, and the second is the party's mail. It starts with
    // the address, then the attachment path in the mail folder, then a subject beginning "Ledger
    // w.e.f.:".
    std::getline(in, first);
    std::getline(in, mail);
    EXPECT_EQ(mail.rfind("p9001@party.example|" + folder + "\\ledP9001.prn|Ledger w.e.f.:", 0), 0u) << mail;
    EXPECT_NE(mail.find(" (PARTY P9001)|Dear Sir,^^Please find above ledger statement as attachment.^^For "),
              std::string::npos)
        << mail;
    EXPECT_NE(diskFile(root, "LEDP9001").find("T.Total:"), std::string::npos);
    // Exactly one message reached the server. Its To header is the party's address, and its
    // attachment ledP9001.prn holds the printed ledger's "T.Total:".
    ASSERT_EQ(smtp.count(), 1);
    EXPECT_NE(smtp.message(1).find("\r\nTo: p9001@party.example\r\n"), std::string::npos);
    EXPECT_NE(kxtest::mimeAttachment(smtp.message(1), "ledP9001.prn").find("T.Total:"), std::string::npos);
}

}  // namespace
