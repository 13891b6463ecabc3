// The help-desk form (Alt-H) on the demo firm: every refusal of the form asks its field again,
// the types are looked up in the program folder's xmaster by code or picked from the list of the
// kind's types whose names begin with the letters typed, and on YES
// kelmit gets one argument whose fields cannot shift (a "|" typed becomes a blank); "No" sends
// nothing.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/split.h"
#include "print/helpdesk.h"
#include "runtime/sys/paths.h"
#include "runtime/vars/procs.h"
#include "screen_harness.h"
#include "support/demo_firm.h"
#include "ui_fixture.h"

namespace {

namespace fs = std::filesystem;
using xb::Value;

// Fixture on the demo firm with a customer code, edition "A" and L_NET true. The environment maps
// drive C to the test root and sends the kelmit call into standin.log.
class HelpDesk : public kxtest::DemoFirm {
protected:
    void SetUp() override {
        DemoFirm::SetUp();
        // Nothing is set up after a fatal failure in the demo firm.
        if (HasFatalFailure()) return;
        ::setenv("KX_DRIVE_C", root.c_str(), 1);
        ::setenv("KX_STANDIN_LOG", (root / "standin.log").c_str(), 1);
        // The first field sent is "K0042", taken from this padded code.
        kx::rs::MCUSTCODE.set(Value::str("K0042A7   "));
        kx::rs::MVL.set(Value::str("A"));
        kx::rs::L_NET.set(Value::logic(true));
    }
    void TearDown() override {
        ::unsetenv("KX_STANDIN_LOG");
        DemoFirm::TearDown();
    }
    // Reads the log whole as raw bytes. A log that was never written gives an empty string,
    // because the stream fails to open and yields no bytes.
    std::string log() const {
        std::ifstream in(root / "standin.log", std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
};

// Checks every row of every recorded screen, because a refusal message is gone from the final
// screen once the field is asked again.
bool seen(const std::vector<kxtest::Shot>& shots, const std::string& text) {
    for (const kxtest::Shot& s : shots)
        for (const std::string& r : s.rows)
            if (r.find(text) != std::string::npos) return true;
    return false;
}

TEST_F(HelpDesk, TheFormRefusesEachBadAnswerAndSendsTheCallFieldByField) {
    kxtest::ScreenHarness h;
    kxtest::KeyRecorder rec(h.term());
    // Each refusal is dismissed with Enter and the field is asked again. Ctrl-Y clears refused
    // text that stays in the field, and ten digits fill the mobile field and end it without Enter.
    ASSERT_TRUE(h.run({{"mobile: too short", "98200{Enter}"},
                       {"refused", "{Enter}"},
                       {"mobile: ten digits fill the field and end it", "{Ctrl-Y}9820012345"},
                       {"firm name: blank", "{Enter}"},
                       {"refused", "{Enter}"},
                       {"firm name, a | typed", "SAI|TRADERS{Enter}"},
                       {"city: blank", "{Enter}"},
                       {"refused", "{Enter}"},
                       {"city", "PUNE{Enter}"},
                       {"state: blank", "{Enter}"},
                       {"refused", "{Enter}"},
                       {"state", "MAHARASHTRA{Enter}"},
                       {"contact: blank", "{Enter}"},
                       {"refused", "{Enter}"},
                       {"contact", "RAVI{Enter}"},
                       {"email: blank", "{Enter}"},
                       {"refused", "{Enter}"},
                       {"email without @", "ravi.example{Enter}"},
                       {"refused", "{Enter}"},
                       {"email", "{Ctrl-Y}ravi@sai.example{Enter}"},
                       {"business type unknown", "C9999{Enter}"},
                       {"refused", "{Enter}"},
                       {"business type by its first letters: the list of business types", "{Ctrl-Y}TRA{Enter}"},
                       {"Esc in the list: the field is asked again", "{Esc}"},
                       {"business type Others", "{Ctrl-Y}C0000{Enter}"},
                       {"issue type unknown", "E9999{Enter}"},
                       {"refused", "{Enter}"},
                       {"issue type by its first letters: the list of issue types", "{Ctrl-Y}GST{Enter}"},
                       {"the list: GST RETURNS", "{Down}{Enter}"},
                       {"description: blank", "{Enter}"},
                       {"refused", "{Enter}"},
                       {"description", "Return|file fails{Enter}"},
                       {"line 2", "on upload{Enter}"},
                       {"line 3", "{Enter}"},
                       {"line 4", "{Enter}"},
                       {"confirm: YES", "{Left}{Enter}"}},
                      [] { xb::callProc("HELPDESK"); }))
        << h.stoppedAt() << h.dump();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    // Each message, spelt as the screens show it, must appear on at least one recorded screen.
    for (const char* told :
         {"Invalid mobile no.", "Inalid firm name:", "Inalid city name:", "Inalid state name:", "Inalid Contact name:",
          "Inalid email id:", "Invalid email id ", " Such business type does not exist", " Such issue type not exist",
          "Inalid description:", "Register Your Call", "We would get back to you at the earliest"})
        EXPECT_TRUE(seen(rec.shots, told)) << told;
    // The look-up lists only the types of the field's kind whose names begin with the letters.
    bool businessListed = false, issueListed = false;
    // The bottom-row prompt marks a look-up list. Rows 6 and 7 hold its first matches, and rows 5
    // to 21 must not show a type of another kind or another first letter.
    for (const kxtest::Shot& s : rec.shots) {
        if (s.has(23, "<ENTER>=Select Business type")) {
            businessListed = true;
            EXPECT_NE(s.rows[6].find("TRADING"), std::string::npos) << s.rows[6];
            EXPECT_NE(s.rows[7].find("TRANSPORT"), std::string::npos) << s.rows[7];
            for (int r = 5; r < 22; ++r)
                for (const char* other : {"MANUFACTURING", "SERVICES", "Others", "INSTALLATION"})
                    EXPECT_EQ(s.rows[size_t(r)].find(other), std::string::npos) << r << " " << other;
        }
        if (s.has(23, "<ENTER>=Select Issue type")) {
            issueListed = true;
            EXPECT_NE(s.rows[6].find("GST RETURNS"), std::string::npos) << s.rows[6];
        }
    }
    EXPECT_TRUE(businessListed);
    EXPECT_TRUE(issueListed);
    const std::string line = log();
    // The log line is "kelmit", a tab, the argument and a newline, so substr(7, size-8) keeps only
    // the argument.
    ASSERT_EQ(line.rfind("kelmit\t", 0), 0u) << line;
    ASSERT_EQ(line.back(), '\n');
    // The entry takes text in capitals.
    const std::vector<std::string> f = kx::split(line.substr(7, line.size() - 8), '|');
    EXPECT_EQ(f, (std::vector<std::string>{"K0042", "9820012345", "SAI TRADERS", "PUNE", "MAHARASHTRA", "RAVI",
                                           "RAVI@SAI.EXAMPLE", "0", "2", "RETURN FILE FAILS ON UPLOAD", "A", "Y"}));
}

TEST_F(HelpDesk, NoSendsNothing) {
    kxtest::ScreenHarness h;
    // All answers are valid in one string, and the final Enter on the confirmation takes No,
    // unlike the Left then Enter that chose YES above, so nothing is logged.
    ASSERT_TRUE(
        h.run("9820012345SAI TRADERS{Enter}PUNE{Enter}MAHARASHTRA{Enter}RAVI{Enter}"
              "ravi@sai.example{Enter}C0001{Enter}E0001{Enter}Bills{Enter}{Enter}{Enter}{Enter}{Enter}",
              [] { xb::callProc("HELPDESK"); }))
        << h.dump();
    EXPECT_EQ(h.keysLeft(), 0u);
    EXPECT_EQ(log(), "");
}

TEST(HelpDeskLine, AFieldHoldingABarCannotShiftTheOthers) {
    // helpDeskLine trims each field, turns a bar into a blank and keeps empty fields, so four
    // fields always give three bars: " K0042" becomes "K0042" and "c  " becomes "c".
    EXPECT_EQ(kx::helpDeskLine({" K0042", "a|b", "", "c  "}), "K0042|a b||c");
}

}  // namespace
