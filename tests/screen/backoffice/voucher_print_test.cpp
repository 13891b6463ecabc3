// Voucher printing's questions on the demo firm, by key script: a period whose start is after its
// end is refused and the end asked again; Esc at a question leaves the tables as they were and no
// file behind.
#include <gtest/gtest.h>

#include <filesystem>

#include "accounts/shots.h"
#include "backoffice/vprint.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "runtime/value/dates.h"
#include "screen_harness.h"
#include "support/demo_firm.h"
#include "support/tables.h"
#include "ui_fixture.h"

namespace {

namespace fs = std::filesystem;

class VoucherPrintScreen : public kxtest::DemoFirm {
protected:
    // The files of the firm's folder (the work folder of a single machine) and their sizes.
    std::vector<std::string> files() const {
        std::vector<std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(root))
            if (e.is_regular_file() && e.path().filename() != "standin.log")
                out.push_back(e.path().string() + " " + std::to_string(e.file_size()));
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(VoucherPrintScreen, AStartAfterTheEndIsRefusedAndTheEndAskedAgain) {
    const std::vector<std::string> before = files();
    kxtest::ScreenHarness h;
    kxtest::KeyRecorder rec(h.term());
    // Dates as the program shows them; a start after today (the end proposed) is refused.
    xb::settings().dateFormat = "dd/mm/yy";
    xb::settings().century = false;
    const int32_t later = xb::today() + 1;
    std::string start;
    for (char c : xb::dtoc(later))
        if (c != '/') start += c;
    h.run({{"Voucher-LIST", "{Enter}"},
           {"start: tomorrow", start + "{Enter}"},
           {"end: today", "{Enter}"},
           {"the refusal", "x"},
           {"end again: leave", "{Esc}"}},
          [] { kx::MTPRG4(); });
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_TRUE(kxtest::shownAtAKey(rec, "Starting date exceeds ending date:"));
    // The last key was taken by the end date's question, asked again.
    ASSERT_FALSE(rec.shots.empty());
    bool asked = false;
    for (const std::string& r : rec.shots.back().rows)
        asked = asked || r.find("Enter ending date for checklist") != std::string::npos;
    EXPECT_TRUE(asked);
    EXPECT_EQ(files(), before);
}

TEST_F(VoucherPrintScreen, EscAtEachQuestionLeavesNoFileAndTheTablesAsTheyWere) {
    const std::vector<std::string> before = files();
    const std::vector<std::vector<kxtest::Answer>> scripts = {
        {{"the menu: leave", "{Esc}"}},
        {{"Voucher-LIST", "{Enter}"}, {"start: leave", "{Esc}"}},
        {{"Voucher-LIST", "{Enter}"},
         {"start", "{Enter}"},
         {"end", "{Enter}"},
         {"output: back", "{Esc}"},
         {"end: leave", "{Esc}"}},
        {{"Voucher-LIST", "{Enter}"},
         {"start", "{Enter}"},
         {"end", "{Enter}"},
         {"output: PRINTER", "{Enter}"},
         {"vouchers: back", "{Esc}"},
         {"output: back", "{Esc}"},
         {"end: leave", "{Esc}"}},
        {{"Cr/dr note", "{Down}{Enter}"}, {"start: leave", "{Esc}"}},
    };
    for (const auto& keys : scripts) {
        SCOPED_TRACE(keys.back().label);
        kxtest::ScreenHarness h;
        h.run(keys, [] { kx::MTPRG4(); });
        EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
        EXPECT_EQ(files(), before);
    }
}

}  // namespace
