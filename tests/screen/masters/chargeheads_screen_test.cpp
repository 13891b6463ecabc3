// The charge-head screen reached from the code book: a new head through the confirmation, going
// back one question, the refusals that keep a question open and leave every table as it was, the
// caution of a saved head (ACCEPT rewrites the saved bills and ends the program), and the
// conversion that merges a head into another.
#include <string>
#include <vector>

#include "core/fields.h"
#include "core/locking.h"
#include "core/runstate_firm.h"
#include "masters/chargeheads.h"
#include "masters/codebook.h"
#include "masters/procs.h"
#include "runtime/err/error.h"
#include "runtime/value/strings.h"
#include "ui/pickers.h"
#include "ui/procs.h"
#include "ui_fixture.h"

namespace {

using kx::ftext;
using xb::Value;

// Each test drives the GRO proc through the harness with scripted answers, then reads the stored
// rows back by key or compares whole tables.
class ChargeHeadScreen : public kxtest::UiTest {
protected:
    // Registers the picker, code-book and charge-head procs and makes seven tables. It seeds
    // sysmain row cA with CH2 "Y" and account E0001, and sets ZDI, YDI, XVN and MVL in the run
    // state before any test calls GRO.
    ChargeHeadScreen() {
        xb::registerProcs(kx::kPickerProcs);
        xb::registerProcs(kx::kCodeBookProcs);
        xb::registerProcs(kx::kChargeHeadProcs);
        useDataFolder();
        for (const char* t : {"sysmain", "sysfirm", "customer", "nara1", "nara3", "master", "fixchrg"}) makeTable(t);
        // The VN of cA equals the XVN set below. The accept test expects this row's CH2 to have
        // become "N".
        xb::dbSelectArea("sysmain");
        addRow({{"VN", Value::str("cA")}, {"CH2", Value::str("Y")}});
        xb::dbSelectArea("master");
        addRow({{"MCE", Value::str("E0001")}, {"MNE", Value::str("FREIGHT")}});
        kx::rs::ZDI.set(Value::str("C:"));
        kx::rs::YDI.set(Value::str("C:"));
        kx::rs::XVN.set(Value::str("cA"));
        kx::rs::MVL.set(Value::str("A"));
    }

    // Runs proc GRO with "3", the code and the mode under the harness; an empty code and mode "N"
    // are the defaults. The heads it stores appear in sysfirm keyed "3" plus their letter, e.g.
    // "3D".
    bool gro(const std::vector<kxtest::Answer>& answers, const std::string& code = "", const std::string& mode = "N") {
        return h.run(answers, [&] { xb::callProc("GRO", {Value::str("3"), Value::str(code), Value::str(mode)}); });
    }
    // Seeks on order 1 and leaves the found record current, so the ftext and fnum calls that
    // follow read that row.
    bool row(const char* alias, const std::string& key) {
        xb::dbSelectArea(alias);
        xb::dbSetOrder(1);
        return xb::dbSeek(Value::str(key), 0);
    }
    // Looks only at row 23, the line where the prompts and refusals checked in these tests appear.
    bool warned(const std::string& text) const {
        for (const auto& s : rec.shots)
            if (s.has(23, text)) return true;
        return false;
    }
    // A sales head as the screen stores it.
    static void head(char letter, const char* name, double seq, char unit, double rate) {
        // Stores a head directly through storeChargeHead, without going through the screen. An
        // ASSERT in this void helper returns only from the helper, and the calling test carries on
        // with the failure recorded.
        kx::ChargeHead c;
        c.letter = letter;
        c.name = name;
        c.seq = seq;
        c.unit = unit;
        c.rate = rate;
        ASSERT_TRUE(kx::storeChargeHead(c));
    }
    // Every record of a table as text, deleted ones too: what "left as it was" compares.
    static std::string contents(const char* alias) {
        // Pads every field with padText, so a change in any field's width or text shows, and lists
        // deleted records with '*' because it walks by record number.
        xb::dbSelectArea(alias);
        std::string out;
        for (uint32_t r = 1; r <= xb::lastRec(); ++r) {
            xb::dbGoTo(r);
            out += xb::deleted() ? "*" : " ";
            for (int f = 1; f <= xb::fieldCount(); ++f) out += xb::padText(xb::fieldGet(f));
            out += "\n";
        }
        return out;
    }
};

// The answers of a new PERCENT discount head "D" of 1.5% on the base value, up to the last
// question before the confirmation.
std::vector<kxtest::Answer> newDiscount() {
    // 23 answers. Each label serves only as failure text; the keys are what the harness types. The
    // code "D" has no Enter. {Down} moves a pick list off its first choice, e.g. from NET to
    // PERCENT in the unit list.
    return {{"code", "D"},
            {"column serial", "1{Enter}"},
            {"name", "DISCOUNT{Enter}"},
            {"sequence", "5{Enter}"},
            {"brief name", "DISC{Enter}"},
            {"status: Excl-Sale", "{Enter}"},
            {"unit: PERCENT", "{Down}{Enter}"},
            {"add or less: Less", "{Down}{Enter}"},
            {"rate", "1.5{Enter}"},
            {"cumulative figures: none", "{Enter}"},
            {"value base: Base Value", "{Down}{Enter}"},
            {"items: All", "{Enter}"},
            {"account type: NotFix", "{Enter}"},
            {"less percentage", "{Enter}"},
            {"declaration form", "{Enter}"},
            {"GST: Not charge", "{Enter}"},
            {"chargeable in the invoice", "{Enter}"},
            {"nature: General", "{Enter}"},
            {"printed", "{Enter}"},
            {"group type: none", "{Enter}"},
            {"adjusted in: invoice amount", "{Enter}"},
            {"expense groups", "{Enter}"},
            {"rounding: No", "{Enter}"}};
}

// Confirms with Y, which returns the screen to the code question, and Esc there ends GRO.
TEST_F(ChargeHeadScreen, ANewPercentHeadIsStoredOnConfirmation) {
    auto keys = newDiscount();
    keys.push_back({"confirm", "Y"});
    keys.push_back({"code again: leave", "{Esc}"});
    ASSERT_TRUE(gro(keys)) << h.stoppedAt() << "\n" << h.dump();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    // The head itself sits in sysfirm under "3D": name in VV, brief name in MCN2, and the sequence
    // answer 5 in SEQ.
    ASSERT_TRUE(row("sysfirm", "3D"));
    EXPECT_EQ(xb::rtrim(ftext("VV")), "DISCOUNT");
    EXPECT_EQ(xb::rtrim(ftext("MCN2")), "DISC");
    EXPECT_EQ(kx::fnum("SEQ"), 5);
    EXPECT_EQ(kx::fnum("CHA"), 1);
    // Its settings sit in customer under "aaaa" plus the letter.
    ASSERT_TRUE(row("customer", "aaaaD"));
    const std::string ca4 = ftext("CA4"), ca5 = ftext("CA5");
    // CA4 is read by position. Characters 0 to 4 hold "TZ001", 5 to 14 hold the rate right-aligned
    // with four places ("    1.5000" for 1.5), and 15 to 17 hold three one-character flags.
    EXPECT_EQ(ca4.substr(0, 5), "TZ001");
    EXPECT_EQ(ca4.substr(5, 10), "    1.5000");
    EXPECT_EQ(ca4.substr(15, 3), "101");  // PERCENT, Excl-Sale, base value
    // Position 20 of CA5 records the Less answer, which was picked with {Down}.
    EXPECT_EQ(ca5.substr(20, 1), "1");    // less
    // The prompt of the code question is expected on row 23 in some shot of the run.
    EXPECT_TRUE(warned("Enter alphabet code for Misc.charging/Discount,? for asc-value"));
}

// Three new heads differ only in the value base and, for the single case, in the other head and
// initial amount. Head A is stored first so the single case can pick it and store its key "3A" in
// OTHRCODE.
TEST_F(ChargeHeadScreen, TheValueBaseAndTheOtherHeadAreStoredAsPicked) {
    head('A', "FREIGHT", 10, '0', 200);
    struct Case {
        const char* what;
        const char* code;
        std::vector<kxtest::Answer> base;   // from the value base to the items
        std::vector<kxtest::Answer> other;  // from the group type to the adjusted-in question
        // The 1-based position 18 is read below as substr(17, 1): the third flag, which was "1"
        // for Base Value in the first test.
        const char* kind;                   // CA4 position 18
        const char* othrcode;
        const char* formula;
        // Read as substr(21, 10): ten characters, two decimals, right-aligned, e.g. "   1000.00"
        // for 1000.
        const char* initial;  // CA5 positions 22-31
    } cases[] = {
        {"other head by formula",
         "G",
         {{"value base: Other head", "{Down}{Down}{Down}{Enter}"},
          {"Single or Formula: Formula", "{Down}{Enter}"},
          {"formula", "E_A*2{Enter}"}},
         {},
         "7",
         "vz",
         "E_A*2",
         "      0.00"},
        {"a single other head",
         "H",
         {{"value base: Other head", "{Down}{Down}{Down}{Enter}"}, {"Single or Formula: Single", "{Enter}"}},
         {{"other head", "A"}, {"initial amount", "1000{Enter}"}},
         "3",
         "3A",
         "",
         "   1000.00"},
        {"final value on the taxable amount",
         "J",
         {{"value base: Final Value", "{Down}{Down}{Enter}"}, {"final on: TaxableAmt", "{Down}{Enter}"}},
         {},
         "8",
         "vz",
         "",
         "      0.00"},
    };
    // SCOPED_TRACE labels every failure inside the loop with the case, because the checks carry no
    // message of their own.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The sequence "950" has no Enter: the label records that three digits fill the field and
        // move on.
        std::vector<kxtest::Answer> keys = {{"code", c.code},
                                            {"column serial", "1{Enter}"},
                                            {"name", "GST{Enter}"},
                                            {"sequence: three digits fill the field", "950"},
                                            {"brief name", "{Enter}"},
                                            {"status: Excl-Sale", "{Enter}"},
                                            {"unit: PERCENT", "{Down}{Enter}"},
                                            {"add or less", "{Enter}"},
                                            {"rate", "9{Enter}"},
                                            {"cumulative", "{Enter}"}};
        // The base answers go right after "cumulative". The other-head answers go after "group
        // type", so the scripted order follows the screen's order of questions.
        keys.insert(keys.end(), c.base.begin(), c.base.end());
        for (const char* label : {"items", "account type", "less percentage", "declaration", "GST", "chargeable",
                                  "nature", "printed", "group type"})
            keys.push_back({label, "{Enter}"});
        keys.insert(keys.end(), c.other.begin(), c.other.end());
        for (const char* label : {"adjusted in", "expense groups", "rounding"}) keys.push_back({label, "{Enter}"});
        keys.push_back({"confirm", "Y"});
        keys.push_back({"code again: leave", "{Esc}"});
        ASSERT_TRUE(gro(keys)) << h.stoppedAt() << "\n" << h.dump();
        EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
        ASSERT_TRUE(row("customer", std::string("aaaa") + c.code));
        EXPECT_EQ(ftext("CA4").substr(17, 1), c.kind);
        EXPECT_EQ(xb::rtrim(ftext("OTHRCODE")), c.othrcode);
        // The formula is read from the first 30 characters of CA6, trimmed, and is empty when no
        // formula was asked.
        EXPECT_EQ(xb::rtrim(ftext("CA6").substr(0, 30)), c.formula);
        EXPECT_EQ(ftext("CA5").substr(21, 10), c.initial);
    }
}

// Esc at the sequence goes back to the name. Enter there keeps "DISCOUNT", and the new sequence 7,
// not 5, must be what is stored.
TEST_F(ChargeHeadScreen, EscGoesBackOneQuestionAndTheAnswersStay) {
    std::vector<kxtest::Answer> keys = {{"code", "D"},
                                        {"column serial", "1{Enter}"},
                                        {"name", "DISCOUNT{Enter}"},
                                        {"sequence: back to the name", "{Esc}"},
                                        {"name kept", "{Enter}"},
                                        {"sequence", "7{Enter}"}};
    auto rest = newDiscount();
    // Skipping the first four answers of newDiscount (code, column serial, name, sequence) resumes
    // the script at the brief name.
    keys.insert(keys.end(), rest.begin() + 4, rest.end());
    keys.push_back({"confirm", "Y"});
    keys.push_back({"code again: leave", "{Esc}"});
    ASSERT_TRUE(gro(keys)) << h.stoppedAt();
    ASSERT_TRUE(row("sysfirm", "3D"));
    EXPECT_EQ(xb::rtrim(ftext("VV")), "DISCOUNT");
    EXPECT_EQ(kx::fnum("SEQ"), 7);
}

// "?" lets the code be typed as a character code. 49 must be refused with the typed value still on
// row 5, and 70, the character code of 'F', accepted and shown as "F(70)".
TEST_F(ChargeHeadScreen, ACharacterCodeBelowFiftyIsRefusedWithTheValueKept) {
    ASSERT_TRUE(gro({{"code: by its character code", "?"},
                     {"character code 49", "49{Enter}"},
                     {"the refusal", " "},
                     {"character code 70", "70{Enter}"},
                     {"column serial: leave", "{Esc}"},
                     {"code again: leave", "{Esc}"}}))
        << h.stoppedAt();
    // Both must appear on the same shot, which proves that the refusal left 49 in the field rather
    // than clearing it.
    bool kept = false;
    for (const auto& s : rec.shots)
        if (s.has(23, "Invalid no.") && s.has(5, "49")) kept = true;
    EXPECT_TRUE(kept);
    bool shown = false;
    for (const auto& s : rec.shots)
        if (s.has(5, "F(70)")) shown = true;
    EXPECT_TRUE(shown);
}

// Head A is stored before the snapshots so that the modify case has a head to open. Only sysfirm,
// customer, nara1 and nara3 are compared; master and fixchrg are not.
TEST_F(ChargeHeadScreen, BadInputLeavesEveryTableAsItWas) {
    head('A', "FREIGHT", 10, '0', 200);
    const std::string book = contents("sysfirm"), settings = contents("customer"), rows = contents("nara1"),
                      bill = contents("nara3");
    struct Case {
        const char* what;
        std::vector<kxtest::Answer> keys;
        // nullptr marks the Esc-only cases. The others expect this text on row 23.
        const char* message;
    } cases[] = {
        {"Esc before the confirmation",
         {{"code", "D"},
          {"column serial", "1{Enter}"},
          {"name", "X{Enter}"},
          {"sequence", "{Esc}"},
          {"name", "{Esc}"},
          {"column serial", "{Esc}"},
          {"code", "{Esc}"}},
         nullptr},
        {"sequence 0",
         {{"code", "D"},
          {"column serial", "1{Enter}"},
          {"name", "X{Enter}"},
          {"sequence 0", "0{Enter}"},
          {"the refusal", " "},
          {"sequence", "{Esc}"},
          {"name", "{Esc}"},
          {"column serial", "{Esc}"},
          {"code", "{Esc}"}},
         "Invalid no."},
        {"negative column serial",
         {{"code", "D"},
          {"column serial", "-1{Enter}"},
          {"the refusal", " "},
          {"column serial", "{Esc}"},
          {"code", "{Esc}"}},
         "Invalid no."},
        {"a name outside 0 to z",
         {{"code", "D"},
          {"column serial", "1{Enter}"},
          {"name", "~X{Enter}"},
          {"the refusal", " "},
          {"name", "{Esc}"},
          {"column serial", "{Esc}"},
          {"code", "{Esc}"}},
         "only ALPHABETS+NUMERALS permissible"},
        {"an account that does not exist",
         {{"code", "D"},
          {"column serial", "1{Enter}"},
          {"name", "X{Enter}"},
          {"sequence", "5{Enter}"},
          {"brief name", "{Enter}"},
          {"status: Excl-Sale", "{Enter}"},
          {"unit: NET", "{Enter}"},
          {"add or less", "{Enter}"},
          {"rate", "10{Enter}"},
          {"cumulative", "{Enter}"},
          {"items", "{Enter}"},
          {"account type: Fix", "{Up}{Enter}"},
          {"account", "ZZ999{Enter}"},
          {"the refusal", " "},
          {"account", "{Esc}"},
          {"account type", "{Esc}"},
          {"items", "{Esc}"},
          {"cumulative", "{Esc}"},
          {"rate", "{Esc}"},
          {"add or less", "{Esc}"},
          {"unit", "{Esc}"},
          {"status", "{Esc}"},
          {"brief name", "{Esc}"},
          {"sequence", "{Esc}"},
          {"name", "{Esc}"},
          {"column serial", "{Esc}"},
          {"code", "{Esc}"}},
         "Such account not exists"},
        {"Esc while modifying a head",
         {{"code", "A"}, {"modify", "{Enter}"}, {"column serial", "{Esc}"}, {"code", "{Esc}"}},
         nullptr},
    };
    // The snapshots were taken once, before the loop, so a write in any case also fails every
    // later case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rec.shots.clear();
        // Each case walks back with Esc question by question to the code, where Esc ends GRO. A "
        // " answer dismisses a refusal before the question is answered again.
        ASSERT_TRUE(gro(c.keys)) << h.stoppedAt() << "\n" << h.dump();
        EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
        if (c.message) {
            EXPECT_TRUE(warned(c.message));
        }
        EXPECT_EQ(contents("sysfirm"), book);
        EXPECT_EQ(contents("customer"), settings);
        EXPECT_EQ(contents("nara1"), rows);
        EXPECT_EQ(contents("nara3"), bill);
    }
}

// The answers that modify head A (a NET head) and take every answer as it stands.
std::vector<kxtest::Answer> modifyFreight() {
    // 20 answers that open head A for modification. Status moves to Incl-Sale with {Down} and the
    // rate becomes 250. The list has no value-base, account-type, declaration, less-percentage or
    // adjusted-in answers, so the harness expects GRO not to ask those when modifying head A.
    return {{"code", "A"},
            {"modify", "{Enter}"},
            {"column serial", "{Enter}"},
            {"name", "{Enter}"},
            {"sequence", "{Enter}"},
            {"brief name", "{Enter}"},
            {"status: Incl-Sale", "{Down}{Enter}"},
            {"unit", "{Enter}"},
            {"add or less", "{Enter}"},
            {"rate", "250{Enter}"},
            {"cumulative", "{Enter}"},
            {"items", "{Enter}"},
            {"GST", "{Enter}"},
            {"chargeable", "{Enter}"},
            {"nature", "{Enter}"},
            {"printed", "{Enter}"},
            {"group type", "{Enter}"},
            {"expense groups", "{Enter}"},
            {"rounding", "{Enter}"},
            {"confirm", "Y"}};
}

// A saved bill s0000007 charged with head 3A is added to nara1. The first run answers the caution
// with Enter, and the second with "accept", which must rewrite that bill and end the program.
TEST_F(ChargeHeadScreen, AcceptInSmallLettersRewritesSavedBillsAndEndsTheProgram) {
    head('A', "FREIGHT", 10, '0', 200);
    xb::dbSelectArea("nara1");
    addRow({{"BBN", Value::str("s0000007")},
            {"BDC", Value::str("3A")},
            {"BOA", Value::str("    200.00"
                               "0"
                               "0")}});
    // Enter stores only the head.
    auto keys = modifyFreight();
    keys.push_back({"caution: Enter", "{Enter}"});
    keys.push_back({"code again: leave", "{Esc}"});
    ASSERT_TRUE(gro(keys)) << h.stoppedAt() << "\n" << h.dump();
    ASSERT_TRUE(row("customer", "aaaaA"));
    // substr(5, 12) spans the rate in ten characters with two places, then the unit flag "0" for
    // NET and the status flag "1" for Incl-Sale.
    EXPECT_EQ(ftext("CA4").substr(5, 12),
              "    250.00"
              "0"
              "1");  // NET, Incl-Sale
    // The nara1 key is BBN followed by BDC, "s0000007" + "3A". After Enter its BOA must still read
    // as added.
    ASSERT_TRUE(row("nara1", "s00000073A"));
    EXPECT_EQ(ftext("BOA"),
              "    200.00"
              "0"
              "0");

    // Same modification, but the caution is answered "accept" in small letters, then " " clears
    // the message before GRO throws QuitRequest.
    keys = modifyFreight();
    keys.push_back({"caution: accept", "accept{Enter}"});
    keys.push_back({"the message", " "});
    bool quit = false;
    // The return value of gro is ignored because the run is expected to end by exception. quit
    // records whether QuitRequest arrived.
    try {
        gro(keys);
    } catch (const xb::QuitRequest&) {
        quit = true;
    }
    EXPECT_TRUE(quit) << h.stoppedAt();
    EXPECT_TRUE(warned("Execute recalculate Sales option in REWRITE of ZEB.EXE"));
    // Reopens nara1 by path under the "C:" folder set in the run state, rather than relying on the
    // area as the quit left it.
    ASSERT_TRUE(xb::dbUseArea(true, "C:\\nara1", "nara1", 1));
    ASSERT_TRUE(xb::dbLocate("BDC = '3A'"));
    // Only the eleventh character of BOA changes, from "0" to "1"; the amount part stays "
    // 200.00".
    EXPECT_EQ(ftext("BOA"),
              "    200.00"
              "1"
              "0");
    ASSERT_TRUE(xb::dbUseArea(true, "C:\\sysmain", "sysmain", 1));
    ASSERT_TRUE(xb::dbLocate("VN = 'cA'"));
    // CH2 of sysmain row cA goes from the seeded "Y" to "N".
    EXPECT_EQ(ftext("CH2"), "N");
}

// A and B are both stored. Converting A to B meets the existing CARTAGE head, and "M" merges the
// two, after which GRO must end with QuitRequest.
TEST_F(ChargeHeadScreen, AHeadMergedIntoAnotherEndsTheProgramWithOneHeadLeft) {
    head('A', "FREIGHT", 10, '0', 200);
    head('B', "CARTAGE", 20, '0', 50);
    bool quit = false;
    try {
        gro({{"code", "A"},
             {"convert", "Y"},
             {"new code", "B"},
             {"confirm the new code", "Y"},
             {"merge", "M"},
             {"the message", " "}});
    } catch (const xb::QuitRequest&) {
        quit = true;
    }
    EXPECT_TRUE(quit) << h.stoppedAt();
    EXPECT_TRUE(warned("Code already defined for CARTAGE <M>=To merge codes"));
    EXPECT_TRUE(warned("Recalculate Sales in ZEB->option."));
    ASSERT_TRUE(xb::dbUseArea(true, "C:\\sysfirm", "sysfirm", 1));
    // Locate checks with .NOT. DELETED(): 3A must have no live record, while 3B keeps one.
    EXPECT_FALSE(xb::dbLocate("VN = '3A' .AND. .NOT. DELETED()"));
    EXPECT_TRUE(xb::dbLocate("VN = '3B' .AND. .NOT. DELETED()"));
}

// A blank new code must return to the convert question, not convert. Enter there then takes the
// modify path, where Esc at the column serial and at the code ends GRO.
TEST_F(ChargeHeadScreen, ABlankNewCodeReturnsToTheQuestion) {
    head('A', "FREIGHT", 10, '0', 200);
    ASSERT_TRUE(gro({{"code", "A"},
                     {"convert", "Y"},
                     {"new code: blank", "{Enter}"},
                     {"the question again: modify", "{Enter}"},
                     {"column serial: leave", "{Esc}"},
                     {"code again: leave", "{Esc}"}}))
        << h.stoppedAt();
    int asked = 0;
    // Each bool adds 0 or 1, counting the shots whose row 23 holds the convert prompt. Exactly two
    // are expected, and 3A must still be found afterwards.
    for (const auto& s : rec.shots) asked += s.has(23, "<Y>=To convert in new code");
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(row("sysfirm", "3A"));
}

}  // namespace
