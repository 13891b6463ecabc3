// The message line and the warning box as the layers below the screen kit reach them: through the
// kit that is installed, and without one (a tool) on the standard error stream, never waiting for
// a key.
#include <gtest/gtest.h>

#include "core/firm_internal.h"
#include "core/screenkit.h"
#include "runtime/term/headless.h"
#include "runtime/term/screen.h"
#include "ui/procs.h"
#include "unit/core/recording_kit.h"

namespace {

// Puts back the kit that was installed before the test.
class KitRestored : public ::testing::Test {
protected:
    kx::ScreenKit* saved = kx::screenKit();
    xb::HeadlessTerminal term;  // an empty key script: any wait for a key throws
    ~KitRestored() override { kx::setScreenKit(saved); }
};

TEST_F(KitRestored, WithoutAKitTheTextGoesToStandardErrorAndNoKeyIsAwaited) {
    kx::setScreenKit(nullptr);
    ::testing::internal::CaptureStderr();
    kx::firm::message(23, "Stage:-1");
    EXPECT_EQ(kx::firm::box(23, "Printer(s) not defined"), "");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Stage:-1\nPrinter(s) not defined\n");
    EXPECT_EQ(xb::screen().rowText(23).find("Stage"), std::string::npos) << "no box of its own";
}

TEST_F(KitRestored, TheInstalledKitShowsAndAnswers) {
    std::vector<std::string> warns, boxes;
    std::deque<std::string> answers{"Y"};
    kxtest::RecordingKit kit(warns, boxes, answers);
    kx::setScreenKit(&kit);
    kx::firm::message(23, "Checking");
    EXPECT_EQ(kx::firm::box(23, "Proceed?"), "Y");
    EXPECT_EQ(warns, std::vector<std::string>{"Checking"});
    EXPECT_EQ(boxes, std::vector<std::string>{"Proceed?"});
}

TEST_F(KitRestored, TheScreenKitInstallsItselfWhenItRegisters) {
    kx::setScreenKit(nullptr);
    kx::registerUiProcs();
    ASSERT_NE(kx::screenKit(), nullptr);
    term.type("y");
    EXPECT_EQ(kx::firm::box(23, "Proceed?"), "y");
    EXPECT_EQ(term.keysLeft(), 0u);
}

}  // namespace
