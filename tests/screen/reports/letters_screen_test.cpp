// The letters and labels dialogs: a letter-head code that is no letter head refused, the label
// counts and distances out of range refused, Esc leaving with nothing written.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "pending_screen_fixture.h"
#include "print/section.h"
#include "reports/letters.h"
#include "reports/procs.h"
#include "runtime/out/printer.h"
#include "runtime/value/settings.h"
#include "runtime/vars/memvar.h"
#include "screen_harness.h"
#include "select/procs.h"

namespace {

using xb::Value;

// Adds one check to the pending-bills screen fixture: whether the letters or labels dialogs left
// an output file behind in the firm's root directory.
class LettersScreen : public kxtest::PendingScreenBase {
protected:
    // Looks only at the entries directly inside root, not in its subdirectories, and returns on
    // the first name that begins with LETTERS, letters, LABELS or labels; the match is
    // case-sensitive, so only these two spellings of each prefix count.
    bool anyFileWritten() const {
        for (const auto& e : std::filesystem::directory_iterator(root)) {
            const std::string n = e.path().filename().string();
            if (n.starts_with("LETTERS") || n.starts_with("letters") || n.starts_with("LABELS") ||
                n.starts_with("labels"))
                return true;
        }
        return false;
    }
};

// X0001 is typed at the letter head after "Specific" and must be refused; the later test shows
// E0001 being taken there. Esc at the re-asked field then leaves the dialog.
TEST_F(LettersScreen, ALetterHeadCodeMustBeginWithE) {
    const bool ran = h.run({{"parties: ALL", "{Enter}"},
                            {"alphabets", "{Enter}"},
                            {"start", "{Enter}"},
                            {"last", "{Enter}"},
                            {"output: PRINTER", "{Enter}"},
                            {"format: Specific", "{Right}{Enter}"},
                            {"letter head: a body's code", "X0001{Enter}"},
                            {"refusal", "x"},
                            {"letter head: Esc leaves", "{Esc}"}},
                           [] { kx::letters::MRPRG11(); });
    EXPECT_TRUE(ran) << h.stoppedAt();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    // The refusal line is matched with its leading space and its acknowledge prompt, as the
    // message box draws it.
    EXPECT_TRUE(seen(" Invalid LETTER HEAD file:Press any key to acknowledge"));
    EXPECT_FALSE(anyFileWritten());
}

// Every earlier field keeps its default. The Esc comes at the letter choice, the last field before
// any party is picked, and nothing may be written.
TEST_F(LettersScreen, EscAtAnyFieldLeavesTheLettersWithNothingWritten) {
    const bool ran = h.run({{"parties: ALL", "{Enter}"},
                            {"alphabets", "{Enter}"},
                            {"start", "{Enter}"},
                            {"last", "{Enter}"},
                            {"output", "{Enter}"},
                            {"format", "{Enter}"},
                            {"letter: Esc leaves", "{Esc}"}},
                           [] { kx::letters::MRPRG11(); });
    EXPECT_TRUE(ran) << h.stoppedAt();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    // The menu title on screen shows that the letter choice was reached before the Esc.
    EXPECT_TRUE(seen("BALANCE CONFIRMATION"));
    EXPECT_FALSE(anyFileWritten());
}

// The "across" field takes one digit and so needs no Enter. 5 is refused and 3 moves on to the
// distance, where 13 with Enter is refused. Esc then steps back to "across", and a second Esc
// leaves.
TEST_F(LettersScreen, LabelCountsAndDistancesOutOfRangeAreRefused) {
    const bool ran = h.run({{"across: 5 (one digit fills the field)", "5"},
                            {"refusal", "x"},
                            {"across: 3", "3"},
                            {"distance: 13 inches", "13{Enter}"},
                            {"refusal", "x"},
                            {"distance: Esc back to across", "{Esc}"},
                            {"across: Esc leaves", "{Esc}"}},
                           [] { kx::letters::MRPRG12(); });
    EXPECT_TRUE(ran) << h.stoppedAt();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_TRUE(seen("LABEL PRINT MENU"));
    EXPECT_TRUE(seen(" Invalid no.:Press any key to acknowledge"));
    EXPECT_TRUE(seen(" Invalid distance:Press any key to acknowledge"));
    EXPECT_FALSE(anyFileWritten());
}

// The letters of all parties whose names begin with the letters typed at "Alphabets": only
// GUPTA SUPPLIERS gets the confirmation request.
TEST_F(LettersScreen, AlphabetsKeepThePartiesWhoseNamesBeginWithThem) {
    ::setenv("KX_DRIVE_C", root.c_str(), 1);
    // With these run-state values the print goes to C:\letters.prn. The KX_DRIVE_C setting above
    // places that file under root, where it is read back as root/letters.prn, so the file's
    // contents can be checked.
    kx::rs::PRNTYPE.set(Value::str("0"));
    kx::rs::PCONTROL.set(Value::str("1"));
    kx::rs::F_ASKPRN.set(Value::str("0"));
    kx::rs::MPRINTER.set(Value::str("C:\\letters.prn"));
    // "gup" at Alphabets must keep GUPTA SUPPLIERS and drop SHARMA TRADERS. The other fields keep
    // their defaults, and N at the statement question prints the letters alone.
    const bool ran = h.run({{"parties: ALL", "{Enter}"},
                            {"alphabets", "gup{Enter}"},
                            {"start", "{Enter}"},
                            {"last", "{Enter}"},
                            {"output: PRINTER", "{Enter}"},
                            {"format: Default", "{Enter}"},
                            {"letter: BALANCE CONFIRMATION", "{Down}{Down}{Down}{Enter}"},
                            {"parties: all", "A"},
                            {"statement: no", "N"}},
                           [] { kx::letters::MRPRG11(); });
    // The printer file is closed before it is read, so the whole print is on disk for the checks
    // below.
    xb::closePrinterFiles();
    EXPECT_TRUE(ran) << h.stoppedAt();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    // The file is read whole in binary mode, so its bytes are searched exactly as printed.
    std::ifstream in(root / "letters.prn", std::ios::binary);
    const std::string printed{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_NE(printed.find("GUPTA SUPPLIERS"), std::string::npos);
    // The absence of the other party proves that the Alphabets filter, and not the party pick
    // list, chose who gets the letter.
    EXPECT_EQ(printed.find("SHARMA TRADERS"), std::string::npos);
}

// "Specific" with a letter head and a letter body of the code lists: the bill reminder prints the
// head, the table of bills and the body, in that order, where "Incomplete Module :LHEAD" stood; the
// amount in words needs no report printed before it.
TEST_F(LettersScreen, SpecificPrintsTheHeadTheTableAndTheBody) {
    ::setenv("KX_DRIVE_C", root.c_str(), 1);
    kx::rs::PRNTYPE.set(Value::str("0"));
    kx::rs::PCONTROL.set(Value::str("1"));
    kx::rs::F_ASKPRN.set(Value::str("0"));
    kx::rs::MPRINTER.set(Value::str("C:\\letters.prn"));
    // Both code tables are opened. Each of the two codes, E0001 as the head and X0001 as the body,
    // is appended to both, with the code repeated in ANE.
    for (const char* t : {"area", "area1"}) open(t);
    for (const auto& [code, text] : {std::pair{"E0001", "c>>SHARMA & SONS LETTER HEAD"},
                                     std::pair{"X0001", "Kindly treat this as most urgent."}}) {
        for (const char* t : {"area", "area1"}) {
            xb::dbSelectArea(std::string_view(t));
            ASSERT_TRUE(xb::dbAppend());
            xb::fieldPut("ACE", Value::str(code));
            xb::fieldPut("ANE", Value::str(code));
            // Only area1 has the ANE1 field, which holds the text the print is expected to carry.
            if (std::string_view(t) == "area1") xb::fieldPut("ANE1", Value::str(text));
            xb::dbCommit();
            xb::dbUnlock();
        }
    }
    // "sha" at Alphabets keeps the SHARMA party. E0001 and X0001 each fill their field, so they
    // are typed without Enter.
    const bool ran = h.run({{"parties: ALL", "{Enter}"},
                            {"alphabets", "sha{Enter}"},
                            {"start", "{Enter}"},
                            {"last", "{Enter}"},
                            {"output: PRINTER", "{Enter}"},
                            {"format: Specific", "{Right}{Enter}"},
                            {"letter head (the code fills the field)", "E0001"},
                            {"letter body", "X0001"},
                            {"letter: BILLS", "{Enter}"},
                            {"parties: all", "A"}},
                           [] { kx::letters::MRPRG11(); });
    xb::closePrinterFiles();
    // The last screen's rows are joined into one string, shown only if the run fails.
    std::string last;
    if (!rec.shots.empty())
        for (const std::string& r : rec.shots.back().rows) last += r + "\n";
    EXPECT_TRUE(ran) << h.stoppedAt() << last;
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    // The letter-head step must now print and not show the unfinished-module notice.
    EXPECT_FALSE(seen("Incomplete Module"));
    std::ifstream in(root / "letters.prn", std::ios::binary);
    const std::string printed{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The three texts are found by their first positions in the print. The two EXPECT_LT checks
    // below require them in the order head, table, body.
    const size_t head = printed.find("SHARMA & SONS LETTER HEAD"), table = printed.find("Balance B/F"),
                 body = printed.find("Kindly treat this as most urgent.");
    ASSERT_NE(head, std::string::npos) << printed;
    ASSERT_NE(table, std::string::npos) << printed;
    ASSERT_NE(body, std::string::npos) << printed;
    EXPECT_LT(head, table);
    EXPECT_LT(table, body);
}

}  // namespace
