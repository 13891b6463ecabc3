// The main program's first refusals as the screen shows them, through the real warning box:
// the edition letter and the launch mode, both before any table is touched.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "core/conv.h"
#include "core/corelib.h"
#include "core/firm.h"
#include "runtime/dbf/dbf.h"
#include "runtime/err/error.h"
#include "runtime/runtime.h"
#include "runtime/sys/paths.h"
#include "runtime/term/headless.h"
#include "runtime/term/keys.h"
#include "runtime/term/screen.h"
#include "runtime/value/settings.h"
#include "runtime/vars/memvar.h"
#include "runtime/vars/procs.h"
#include "startup/mainprog.h"
#include "system/system.h"
#include "ui/ui.h"

namespace {

// Keeps the screen rows as they stood at each key taken.
class Shots : public xb::KeySource {
public:
    explicit Shots(xb::HeadlessTerminal& t) : term_(t) { xb::setKeySource(this); }
    ~Shots() override { xb::setKeySource(&term_); }
    bool poll(int timeoutMs, xb::KeyEvent& ev) override {
        const bool got = term_.poll(timeoutMs, ev);
        if (got && ev.code != 0) {
            std::vector<std::string> rows;
            for (int r = 0; r < xb::kRows; ++r) rows.push_back(xb::screen().rowText(r));
            shots.push_back(rows);
        }
        return got;
    }
    std::vector<std::vector<std::string>> shots;

private:
    xb::HeadlessTerminal& term_;
};

class MainStartScreen : public ::testing::Test {
protected:
    void SetUp() override {
        kx::registerSystemProcs();
        xb::clearMemvars();
        xb::settings() = xb::Settings{};
        xb::setErrorBlock(nullptr);
        for (const char* v : {"m_vl", "d_t", "l_n", "x_cl", "irpt", "ydi", "m_black"}) ::unsetenv(v);
    }
    void TearDown() override {
        xb::setErrorBlock(nullptr);
        xb::dbCloseAll();
        xb::clearMemvars();
        for (const char* v : {"m_vl", "d_t"}) ::unsetenv(v);
    }
    // Runs MAIN with the keys; true when it ended the program.
    static bool run(xb::HeadlessTerminal& t, std::string_view keys) {
        t.type(keys);
        try {
            kx::MAIN({"A"});
        } catch (const xb::QuitRequest&) {
            return true;
        } catch (const xb::KeysExhausted&) {
        }
        return false;
    }
    static std::string trimmed(const std::string& s) {
        const size_t e = s.find_last_not_of(' ');
        return e == std::string::npos ? std::string() : s.substr(0, e + 1);
    }
};

TEST_F(MainStartScreen, EditionLetterBoxOnRowTwelve) {
    xb::HeadlessTerminal t;
    Shots s(t);
    ::setenv("m_vl", "B", 1);
    EXPECT_TRUE(run(t, "x"));
    ASSERT_EQ(s.shots.size(), 1u);
    const auto& rows = s.shots[0];
    EXPECT_NE(rows[12].find("Check  set m_vl=A or K in c:\\autoexec.bat"), std::string::npos) << rows[12];
    // The box frames rows 11 to 13; nothing else is on the cleared screen.
    EXPECT_NE(trimmed(rows[11]), "");
    EXPECT_NE(trimmed(rows[13]), "");
    EXPECT_EQ(trimmed(rows[5]), "");
    EXPECT_EQ(trimmed(rows[20]), "");
    EXPECT_EQ(t.keysLeft(), 0u);
}

TEST_F(MainStartScreen, LaunchModeBoxRepeatsUntilYes) {
    xb::HeadlessTerminal t;
    Shots s(t);
    ::setenv("m_vl", "A", 1);
    EXPECT_TRUE(run(t, "nqY"));
    ASSERT_EQ(s.shots.size(), 3u);
    for (const auto& rows : s.shots)
        EXPECT_NE(rows[12].find("Execute the program by typing AKovra64 on command prompt,<Y>=To proceed"),
                  std::string::npos)
            << rows[12];
    EXPECT_EQ(t.keysLeft(), 0u);
}

}  // namespace
