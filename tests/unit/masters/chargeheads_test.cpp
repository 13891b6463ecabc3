// Charge heads on the demo firm: the packed settings texts, the bottom rows a head group puts into
// the bill (order by sequence, the voucher row, the keep flag), the adjustment rows rebuilt on
// every pass, the rewrite of saved bills, the conversion and merge of heads, and the end of the
// program that asks for the rebuild.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "core/fields.h"
#include "core/locking.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "masters/chargeheads.h"
#include "runtime/dbf/dbf.h"
#include "runtime/err/error.h"
#include "runtime/term/headless.h"
#include "runtime/term/keys.h"
#include "runtime/value/strings.h"
#include "runtime/vars/procs.h"
#include "support/demo_firm.h"

namespace {

using kx::ChargeHead;
using kx::ftext;
using xb::Value;

// Each test gets a fresh demo firm from DemoFirm with the charge tables open and the current bill
// fixed, so every routine under test writes the bottom rows of one known bill and the helpers read
// them back.
class ChargeHeads : public kxtest::DemoFirm {
protected:
    // Warnings that wait for a key get one.
    xb::HeadlessTerminal term{{.onEmpty = xb::HeadlessTerminal::OnEmpty::ReturnKey, .emptyKey = ' '}};

    void SetUp() override {
        DemoFirm::SetUp();
        // A fatal failure in the base setup leaves no firm on disk, so opening tables would only
        // add confusing failures.
        if (HasFatalFailure()) return;
        for (const char* t : {"customer", "nara1", "master", "fixchrg"}) open(t);
        // The bill's work table, exclusive as the entry modules open it.
        ASSERT_TRUE(xb::dbUseArea(true, firm + "\\nara3", "nara3", 0));
        // bottomRows filters on the bill number "s0000001", which is CCH "s" followed by SBBN
        // "0000001"; changing either value here means changing that filter and the BBN written by
        // the tests.
        kx::rs::XVN.set(Value::str("cA"));
        kx::rs::SBBN.setPublic(Value::str("0000001"));
        kx::rs::CCH.setPublic(Value::str("s"));
        kx::rs::MBCE.setPublic(Value::str("0"));
        // MBSC is the party code the voucher row and the adjustment row without an ADJCODE are
        // expected to carry ("S0001" in the later tests).
        kx::rs::MBSC.setPublic(Value::str("S0001"));
        kx::rs::WBGC.setPublic(Value::str("G0002"));
        // Both amounts start at zero with two decimals; the adjustment test sets its own invoice
        // amount before it checks the deductions.
        kx::rs::INV_AMT.setPublic(Value::num(0, 2));
        kx::rs::WBOA.setPublic(Value::num(0, 2));
    }

    // A sales head stored as the screen stores it.
    static ChargeHead head(char letter, double seq, char unit = '1', double rate = 1.5) {
        // Kind '3' is the prefix that later tests seek in sysfirm (e.g. "3A"), and the settings
        // row of the head is sought in customer as "aaaa" plus the letter.
        ChargeHead h;
        h.kind = '3';
        h.letter = letter;
        h.name = std::string("HEAD ") + letter;
        h.seq = seq;
        h.unit = unit;
        h.rate = rate;
        return h;
    }
    static void store(const ChargeHead& h) {
        // ASSERT inside a void helper returns only from the helper, so a refused store prints its
        // reason but the calling test goes on.
        std::string why;
        ASSERT_TRUE(kx::storeChargeHead(h, &why)) << why;
    }
    // A row of nara1 (group rows and saved bill rows).
    static void nara1Row(const std::string& bbn, const std::string& bdc, const std::string& bgc,
                         const std::string& boa = "") {
        // Group rows use BBN "aaaaaaaa" with BDC as the group code and BGC as the head letter;
        // saved bill rows use a bill number with BDC as kind plus letter. The row is committed and
        // unlocked so later seeks and routines see it.
        xb::dbSelectArea("nara1");
        kx::ADDREC();
        xb::fieldPut("BBN", Value::str(bbn));
        xb::fieldPut("BDC", Value::str(bdc));
        xb::fieldPut("BGC", Value::str(bgc));
        xb::fieldPut("BOA", Value::str(boa));
        xb::dbCommit();
        xb::dbUnlock();
    }
    // bgc and truck are right-trimmed, but boa is kept untrimmed because the tests compare its
    // padded text; rec lets the keep-flag test show that rows were reused in place.
    struct Bottom {
        std::string bdc, boa, bgc, sitem, truck;
        double bnet;
        uint32_t rec;
    };
    // The bill's bottom rows in the table's present order.
    static std::vector<Bottom> bottomRows() {
        std::vector<Bottom> out;
        xb::dbSelectArea("nara3");
        // The rows come in the order the selected area presents, so any check of sequence order
        // depends on how the routine under test left nara3.
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (ftext("BBN") == "s0000001")
                out.push_back({ftext("BDC"), ftext("BOA"), xb::rtrim(ftext("BGC")), ftext("SITEM"),
                               xb::rtrim(ftext("TRUCK")), kx::fnum("BNET"), xb::recNo()});
        return out;
    }
    static bool seekIn(const char* alias, const std::string& key) {
        xb::dbSelectArea(alias);
        // The first index is selected on each call, so the seek does not depend on whatever order
        // a routine left active; on success the record pointer stays on the found row for ftext.
        xb::dbSetOrder(1);
        return xb::dbSeek(Value::str(key), 0);
    }
};

// Settings are packed into fixed columns: in CA4 the rate fills columns 5 to 14, the unit 15 and
// the less percent 19 to 28; in CA5 the cumulative flag is at 19, the initial amount at 21 to 30
// and the adjusted-in code at 31.
TEST_F(ChargeHeads, SettingsTextsKeepEveryPieceInItsPlace) {
    struct Case {
        char unit;
        double rate;
        const char* rateText;
    } cases[] = {{'1', 12.5, "   12.5000"}, {'0', 12.5, "     12.50"}, {'3', 7, "      7.00"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rateText);
        ChargeHead h = head('T', 10, c.unit, c.rate);
        h.cumulative = 'G';
        h.initial = 5000;
        h.adjustedIn = '3';
        h.lessPct = 2.5;
        store(h);
        ASSERT_TRUE(seekIn("customer", "aaaaT"));
        const std::string ca4 = ftext("CA4"), ca5 = ftext("CA5");
        // The packed text must be exactly 35 characters, so every offset below stays fixed.
        ASSERT_EQ(ca4.size(), 35u);
        EXPECT_EQ(ca4.substr(5, 10), c.rateText);
        EXPECT_EQ(ca4.substr(15, 1), std::string(1, c.unit));
        EXPECT_EQ(ca4.substr(19, 10), "    2.5000");
        EXPECT_EQ(ca5.substr(19, 1), "G");
        EXPECT_EQ(ca5.substr(21, 10), "   5000.00");
        EXPECT_EQ(ca5.substr(31, 1), "3");
        // Reading the head back must parse the same columns, so a change to the packed layout has
        // to change both sides.
        const ChargeHead back = kx::readChargeHead('3', 'T');
        EXPECT_TRUE(back.found && back.settled);
        EXPECT_EQ(back.rate, c.rate);
        EXPECT_EQ(back.initial, 5000);
        EXPECT_EQ(back.cumulative, 'G');
    }
}

// OTHRCODE is "3" plus the other letter for base '3' and "v" plus the other letter for bases '7',
// '6' and '1'; the base itself sits in column 17 of CA4.
TEST_F(ChargeHeads, OtherHeadBasesStoreTheirCodes) {
    struct Case {
        char base, other;
        const char* othrcode;
    } cases[] = {{'7', 'z', "vz"}, {'3', 'B', "3B"}, {'6', 'G', "vG"}, {'1', 'z', "vz"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.othrcode);
        ChargeHead h = head('F', 10);
        h.base = c.base;
        h.other = c.other;
        if (c.base == '7') h.formula = "E_A*2";
        store(h);
        ASSERT_TRUE(seekIn("customer", "aaaaF"));
        EXPECT_EQ(xb::rtrim(ftext("OTHRCODE")), c.othrcode);
        EXPECT_EQ(ftext("CA4").substr(17, 1), std::string(1, c.base));
        // Only base '7' keeps a formula, in the first 30 characters of CA6; the other bases leave
        // that part blank.
        EXPECT_EQ(xb::rtrim(ftext("CA6").substr(0, 30)), c.base == '7' ? "E_A*2" : "");
    }
}

TEST_F(ChargeHeads, AGroupAppliedTwiceLeavesOneRowPerHeadInSequenceOrder) {
    // The GST head comes at 950: with the sequence taken as 100 + SEQ in three characters it
    // would overflow and come first.
    ChargeHead gst = head('G', 950, '1', 9);
    gst.base = '8';
    store(gst);
    ChargeHead disc = head('A', 10, '1', 1.5);
    disc.less = '1';
    store(disc);
    store(head('B', 20, '0', 200));
    // The group D lists the heads in the order G, A, B, and CHARG3 returns that list, while the
    // rows are expected in sequence order: A (10), B (20), G (950).
    for (char c : std::string("GAB")) nara1Row("aaaaaaaa", "D", std::string(1, c));
    // A tax-form row is never touched.
    xb::dbSelectArea("nara3");
    xb::dbAppend();
    xb::fieldPut("BBN", Value::str("s0000001"));
    xb::fieldPut("BDC", Value::str("6F"));
    xb::dbCommit();

    // The second call must find the rows from the first and leave one row per head, so the count
    // stays at 4.
    EXPECT_EQ(kx::CHARG3("s", "D"), "GAB");
    EXPECT_EQ(kx::CHARG3("s", "D"), "GAB");
    std::vector<Bottom> rows = bottomRows();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].bdc, "3A");
    EXPECT_EQ(rows[1].bdc, "3B");
    EXPECT_EQ(rows[2].bdc, "3G");
    // The 6F row appended first comes last, after the charge rows, and is left as it was.
    EXPECT_EQ(rows[3].bdc, "6F");
    // BOA is a ten-wide amount, one status character and a last character that matches the head's
    // unit in both rows; head A has less set, so its rate 1.5 becomes -1.50.
    EXPECT_EQ(rows[0].boa,
              "     -1.50"
              "0"
              "1");  // less: the rate negated
    EXPECT_EQ(rows[1].boa,
              "    200.00"
              "0"
              "0");
    EXPECT_EQ(rows[0].bgc, "TZ001");
    EXPECT_TRUE(kx::rs::FCHARG3.isTrue());

    // With the keep flag the rows are overwritten in place, each for selected lines.
    xb::dbSelectArea("nara3");
    const uint32_t before = xb::lastRec();
    Value list;
    xb::ArgList args{Value::str("s"), Value::str("D"), Value::logic(true)};
    args.addRef(list);
    xb::Args a = args.args();
    xb::callProc("CHARG3", a);
    EXPECT_EQ(list.s(), "GAB");
    const std::vector<Bottom> kept = bottomRows();
    ASSERT_EQ(kept.size(), 4u);
    xb::dbSelectArea("nara3");
    // No new record was appended, and the three charge rows keep their record numbers, so the
    // existing rows were overwritten.
    EXPECT_EQ(xb::lastRec(), before);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(kept[i].rec, rows[i].rec);
        EXPECT_EQ(kept[i].sitem, "1");
    }
    // Keys the headless terminal still holds are dropped so they cannot answer a prompt later.
    xb::clearTypeahead();
}

// With adjustedIn '1' the head gets its own row 3V and a 3p row whose TRUCK holds the head letter
// and whose BGC is the party MBSC; their amounts add to zero, so 75 is cancelled by -75.
TEST_F(ChargeHeads, AHeadSettledByASeparateVoucherGetsTheRowThatCancelsIt) {
    ChargeHead h = head('V', 30, '0', 75);
    h.adjustedIn = '1';
    store(h);
    nara1Row("aaaaaaaa", "E", "V");
    kx::CHARG3("s", "E");
    const std::vector<Bottom> rows = bottomRows();
    ASSERT_EQ(rows.size(), 2u);
    // The order of the two rows is not fixed, so each is picked by its BDC.
    const Bottom& voucher = rows[0].bdc == "3p" ? rows[0] : rows[1];
    const Bottom& own = rows[0].bdc == "3p" ? rows[1] : rows[0];
    EXPECT_EQ(own.bdc, "3V");
    EXPECT_EQ(voucher.truck, "V");
    EXPECT_EQ(voucher.bgc, "S0001");
    EXPECT_EQ(std::stod(own.boa.substr(0, 10)) + std::stod(voucher.boa.substr(0, 10)), 0);
    xb::clearTypeahead();
}

TEST_F(ChargeHeads, AdjustmentRowsAreRebuiltSoThatASecondPassChangesNothing) {
    // Heads q and r are the adjustment heads ADJHEAD needs; without them it only sets its flag, as
    // the next test shows.
    store(head('q', 990, '0', 0));
    store(head('r', 991, '0', 0));
    // Each row gets the same BOA; BNET holds the amount and XVOU with ADJCODE decide whether and
    // to which account the row is adjusted.
    auto bottom = [](const char* bdc, double bnet, const char* xvou, const char* adjcode) {
        xb::dbSelectArea("nara3");
        xb::dbAppend();
        xb::fieldPut("BBN", Value::str("s0000001"));
        xb::fieldPut("BDC", Value::str(bdc));
        xb::fieldPut("BOA", Value::str("     10.00"
                                       "0"
                                       "0"));
        xb::fieldPut("BNET", Value::num(bnet, 2));
        xb::fieldPut("XVOU", Value::str(xvou));
        xb::fieldPut("ADJCODE", Value::str(adjcode));
        xb::dbCommit();
        return xb::recNo();
    };
    // Row A (100, adjusted to E0001) and row B (50, adjusted, no code, so the party S0001) are
    // adjusted; row C has XVOU "0" and is not.
    const uint32_t a = bottom("3A", 100, "3", "E0001");
    bottom("3B", 50, "3", "");
    bottom("3C", 20, "0", "");
    kx::rs::INV_AMT.set(Value::num(1000, 2));
    auto adjustments = [&] {
        std::vector<std::pair<std::string, double>> out;
        for (const Bottom& b : bottomRows())
            if (b.bdc == "3q") out.emplace_back(b.bgc, b.bnet);
        return out;
    };
    bool undefined = false;
    kx::ADJHEAD(undefined);
    EXPECT_FALSE(undefined);
    const auto once = adjustments();
    // Each adjusted row gives a 3q row with the negated amount; the invoice goes from 1000 to 1000
    // - 100 - 50 = 850.
    const std::vector<std::pair<std::string, double>> want = {{"E0001", -100}, {"S0001", -50}};
    EXPECT_EQ(once, want);
    EXPECT_EQ(kx::rs::INV_AMT.number(), 850);
    // The 3q rows are rebuilt, not added to, so a second pass gives the same rows and does not
    // take 150 off the invoice again.
    kx::ADJHEAD(undefined);
    EXPECT_EQ(adjustments(), want);
    EXPECT_EQ(kx::rs::INV_AMT.number(), 850);
    // A row no longer adjusted drops out, and its amount comes back to the invoice.
    xb::dbSelectArea("nara3");
    // After the loop the pointer is past the last row, so the row is reached by its saved record
    // number.
    xb::dbGoTo(a);
    xb::fieldPut("XVOU", Value::str("0"));
    kx::ADJHEAD(undefined);
    EXPECT_EQ(adjustments(), (std::vector<std::pair<std::string, double>>{{"S0001", -50}}));
    // Only B's -50 remains, so the invoice becomes 1000 - 50 = 950: A's 100 is back.
    EXPECT_EQ(kx::rs::INV_AMT.number(), 950);
}

TEST_F(ChargeHeads, WithoutTheAdjustmentHeadsTheFlagIsSetAndNothingIsBuilt) {
    bool undefined = false;
    kx::ADJHEAD(undefined);
    // No adjustment heads exist in this test, so ADJHEAD reports them as undefined and writes no
    // bottom row.
    EXPECT_TRUE(undefined);
    EXPECT_TRUE(bottomRows().empty());
}

TEST_F(ChargeHeads, AcceptRewritesTheSavedRowsOfTheHeadOnly) {
    // Status '1', account E0001 and unit '3' are the settings the saved rows of head A should take
    // on.
    ChargeHead h = head('A', 10, '3', 4);
    h.status = '1';
    h.account = "E0001";
    h.base = '1';
    store(h);
    nara1Row("s0000007", "3A", "E0002",
             "      4.00"
             "0"
             "2");
    nara1Row("s0000008", "3A", "E0002",
             "      9.00"
             "0"
             "0");
    nara1Row("s0000009", "3B", "E0002",
             "      9.00"
             "0"
             "2");
    nara1Row("aaaaaaaa", "3", "A");
    // Only the two saved rows with BDC "3A" count; the 3B row and the group row with BDC "3" are
    // left alone.
    EXPECT_EQ(kx::rewriteSavedRows(h), 2);
    struct Want {
        const char* key;
        const char* boa;
        const char* bgc;
    } wants[] = {{"s00000073A",
                  "      4.00"
                  "1"
                  "3",
                  "E0001"},
                 {"s00000083A",
                  "      9.00"
                  "1"
                  "0",
                  "E0001"},
                 {"s00000093B",
                  "      9.00"
                  "0"
                  "2",
                  "E0002"}};
    for (const Want& w : wants) {
        SCOPED_TRACE(w.key);
        ASSERT_TRUE(seekIn("nara1", w.key));
        EXPECT_EQ(ftext("BOA"), w.boa);
        EXPECT_EQ(xb::rtrim(ftext("BGC")), w.bgc);
    }
    // The group row is sought as its BBN plus BDC; its head letter stays A.
    ASSERT_TRUE(seekIn("nara1", "aaaaaaaa3"));
    EXPECT_EQ(xb::rtrim(ftext("BGC")), "A");
}

TEST_F(ChargeHeads, AMergeMovesBillsGroupsAndChargesAndLeavesOneHead) {
    store(head('A', 10));
    store(head('B', 20));
    nara1Row("s0000007", "3A", "E0002");
    nara1Row("aaaaaaaa", "D", "A");
    nara1Row("aaaaaaaa", "E", "B");
    xb::dbSelectArea("fixchrg");
    for (const char* row : {"0AC", "0AB", "1AC"}) {
        xb::dbAppend();
        xb::fieldPut("ENTTYPE", Value::str(std::string(1, row[0])));
        xb::fieldPut("CHRGCODE", Value::str(row + 1));
        xb::dbCommit();
    }
    // Merging A into B (last argument true) moves the saved row 3A to 3B, the group row D from A
    // to B, and removes the sysfirm entry and settings row of A.
    kx::convertChargeHead('3', 'A', 'B', true);
    EXPECT_FALSE(seekIn("nara1", "s00000073A"));
    EXPECT_TRUE(seekIn("nara1", "s00000073B"));
    ASSERT_TRUE(seekIn("nara1", "aaaaaaaaD"));
    EXPECT_EQ(xb::rtrim(ftext("BGC")), "B");
    EXPECT_FALSE(seekIn("customer", "aaaaA"));
    EXPECT_TRUE(seekIn("customer", "aaaaB"));
    EXPECT_FALSE(seekIn("sysfirm", "3A"));
    EXPECT_TRUE(seekIn("sysfirm", "3B"));
    std::vector<std::string> codes;
    xb::dbSelectArea("fixchrg");
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) codes.push_back(ftext("ENTTYPE") + xb::rtrim(ftext("CHRGCODE")));
    // In ENTTYPE 0 rows the letter A becomes B and a doubled letter is dropped ("AB" to "B"),
    // while the ENTTYPE 1 row keeps "AC".
    EXPECT_EQ(codes, (std::vector<std::string>{"0BC", "0B", "1AC"}));
    int settings = 0;
    xb::dbSelectArea("customer");
    // Counting settings rows for B shows the merge did not leave a second one.
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) settings += ftext("CCC").substr(0, 5) == "aaaaB";
    EXPECT_EQ(settings, 1);
}

TEST_F(ChargeHeads, AConversionToAFreeLetterRenamesTheHead) {
    store(head('A', 10));
    nara1Row("s0000007", "3A", "E0002");
    // With no merge the head is renamed: the saved row, the sysfirm entry with its name "HEAD A"
    // and the settings row all move to Z and nothing under A remains.
    kx::convertChargeHead('3', 'A', 'Z', false);
    EXPECT_TRUE(seekIn("nara1", "s00000073Z"));
    ASSERT_TRUE(seekIn("sysfirm", "3Z"));
    EXPECT_EQ(xb::rtrim(ftext("VV")), "HEAD A");
    EXPECT_TRUE(seekIn("customer", "aaaaZ"));
    EXPECT_FALSE(seekIn("sysfirm", "3A"));
    EXPECT_FALSE(seekIn("customer", "aaaaA"));
}

TEST_F(ChargeHeads, TheEndOfABulkChangeAsksForTheRebuild) {
    // The routine first marks the firm for the rebuild and then ends the program through
    // QuitRequest, so the test catches the throw and then reads the mark.
    EXPECT_THROW(kx::endForRebuild("Recalculate Sales in ZEB->option."), xb::QuitRequest);
    ASSERT_TRUE(xb::dbUseArea(true, "C:\\KX\\sysmain", "sysmain", 1));
    ASSERT_TRUE(xb::dbLocate("VN = 'cA'"));
    // CH2 of the firm's sysmain row "cA" is "N" afterwards.
    EXPECT_EQ(ftext("CH2"), "N");
}

// Another node holds a predefined-charge row while the conversion runs: the conversion waits for
// it and keeps what the other node wrote.
TEST_F(ChargeHeads, ConversionRewritesPredefinedChargesUnderRecordLocks) {
    // The row is committed and unlocked before the fork, so the child can take its lock.
    store(head('A', 10));
    xb::dbSelectArea("fixchrg");
    xb::dbAppend();
    xb::fieldPut("ENTTYPE", Value::str("0"));
    xb::fieldPut("CHRGCODE", Value::str("AC"));
    xb::dbCommit();
    const uint32_t rec = xb::recNo();
    xb::dbUnlock();
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    // The pipe makes the parent start the conversion only after the child holds the lock and has
    // read "AC".
    if (child == 0) {
        // A node of its own: the table opened again.
        xb::dbCloseAll();
        open("fixchrg");
        xb::dbGoTo(rec);
        const bool locked = xb::rLock();
        const std::string seen = xb::rtrim(ftext("CHRGCODE"));
        (void)!::write(ready[1], "x", 1);
        ::usleep(300000);
        xb::fieldPut("CHRGCODE", Value::str(seen + "X"));
        xb::dbCommit();
        xb::dbUnlock();
        ::_exit(locked ? 0 : 1);
    }
    char c;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    kx::convertChargeHead('3', 'A', 'K', false);
    int st = 0;
    ::waitpid(child, &st, 0);
    ASSERT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
    xb::dbSelectArea("fixchrg");
    xb::dbGoTo(rec);
    // The conversion read the child's "ACX" and changed A to K, giving "KCX".
    EXPECT_EQ(xb::rtrim(ftext("CHRGCODE")), "KCX");
}

}  // namespace

namespace {

TEST_F(ChargeHeads, TheCashDepositKeepsOneRowWhoseAmountChanges) {
    // Without a head on the cash account there is nothing to keep the deposit in.
    term.type("500{Enter}");
    kx::CASHADV();
    EXPECT_TRUE(bottomRows().empty());

    // Head K on ACASH with less set holds the deposit as a negative row: 500 becomes BNET -500 and
    // BOA "   -500.00".
    ChargeHead cash = head('K', 40, '0', 0);
    cash.account = "ACASH";
    cash.less = '1';
    store(cash);
    term.type("500{Enter}");
    kx::CASHADV();
    std::vector<Bottom> rows = bottomRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].bdc, "3K");
    EXPECT_EQ(rows[0].bgc, "ACASH");
    EXPECT_EQ(rows[0].bnet, -500);
    EXPECT_EQ(rows[0].boa,
              "   -500.00"
              "0"
              "0");
    // A second deposit of 750 changes the same row's amount instead of adding a row.
    term.type("750{Enter}");
    kx::CASHADV();
    rows = bottomRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].bnet, -750);
}

TEST_F(ChargeHeads, RemovingAllRowsKeepsTheTaxFormRows) {
    store(head('A', 10));
    nara1Row("aaaaaaaa", "D", "A");
    // A sysfirm row "hD" with a name is added before CHARG1 runs.
    xb::dbSelectArea("sysfirm");
    kx::ADDREC();
    xb::fieldPut("VN", Value::str("hD"));
    xb::fieldPut("VV", Value::str("BILL HEADS"));
    xb::dbCommit();
    xb::dbUnlock();
    // The group asked by its code.
    term.type("D");
    kx::CHARG1();
    xb::clearTypeahead();
    ASSERT_EQ(bottomRows().size(), 1u);
    xb::dbSelectArea("nara3");
    xb::dbAppend();
    xb::fieldPut("BBN", Value::str("s0000001"));
    xb::fieldPut("BDC", Value::str("6F"));
    xb::dbCommit();
    // CHARG4 removes the charge rows but keeps the 6F row, and leaves ZNW as "X".
    kx::CHARG4();
    xb::clearTypeahead();
    const std::vector<Bottom> rows = bottomRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].bdc, "6F");
    EXPECT_EQ(kx::rs::ZNW.text(), "X");
}

}  // namespace
