// The start-up of the two subroutine programs, the back-office program and the reports program:
// the launch mode, the hand-over line and its seal, the log-in, the rights of the row it runs and
// the line it hands back. Every case runs for both programs.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include "core/copies.h"
#include "main_fixture.h"
#include "startup/reports_start.h"

namespace {

using namespace maintest;

const std::vector<std::string> kRow = {"cA", "u1", "s01M", " ", "", "", "", "f_salimp", "", ""};

// A subroutine program: its flag file, the reader its lines are sealed for, the other program's.
struct Program {
    const char* name;
    kx::FlagFile file;
    const char* reader;
    const char* flagName;  // as the program folder holds it
    const char* otherReader;
};
const Program kBackOffice{"kx_a0", kx::FlagFile::BackOffice, "B", "aexitno1.flg", "Y"};
const Program kReports{"kx_a00", kx::FlagFile::Reports, "Y", "aexitno2.flg", "B"};

class ReportsStart : public MainTree, public ::testing::WithParamInterface<Program> {
protected:
    void SetUp() override {
        MainTree::SetUp();
        xb::registerProc("TESTRPT", stubProc);
        setMenuRow("s01", 'M', {{"DPRG", "TESTRPT"}, {"PX2", GetParam().reader}});
    }
    // Runs the program with the key script; the exit code, or -1 when it still waited for a key
    // at the end of the script. The reports program runs the start-up as kx_a00 calls it.
    int runReports(std::string_view script, const std::vector<std::string>& args = {}) {
        term->type(script);
        try {
            if (GetParam().file == kx::FlagFile::Reports)
                kx::reportsMain(args);
            else
                kx::reportsMain(args, GetParam().file, GetParam().reader);
        } catch (const xb::QuitRequest& q) {
            return q.code;
        } catch (const xb::KeysExhausted&) {
            return -1;
        }
        return -2;
    }
    // Writes the program's flag file the way kx_a does: the fields sealed for the program.
    std::string handOver(const std::vector<std::string>& fields) {
        const std::string line = kx::sealedLine(fields, GetParam().reader);
        EXPECT_TRUE(kx::writeFlagFile("C:\\KX", "A", GetParam().file, line));
        return readFile(flag());
    }
    // Writes the program's flag file with a line as it stands.
    void writeLine(const std::string& line) { kx::writeFlagFile("C:\\KX", "A", GetParam().file, line); }
    fs::path flag() const { return home / GetParam().flagName; }
    bool shown(const std::string& text) const {
        for (const Shot& s : rec->shots)
            if (s.has(text)) return true;
        for (const std::string& b : boxTexts())
            if (b.find(text) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> calls() const { return Kit::get().calls; }
    // The line handed back, read as kx_a reads it.
    kx::HandOverLine handedBack() { return kx::readHandOver("C:\\KX", "A", {GetParam().file}, "A"); }
};

INSTANTIATE_TEST_SUITE_P(BothPrograms, ReportsStart, ::testing::Values(kBackOffice, kReports),
                         [](const ::testing::TestParamInfo<Program>& i) { return std::string(i.param.name); });

TEST_P(ReportsStart, RefusedWithoutTheLaunchModeOrAHandOverLine) {
    struct Case {
        const char* what;
        const char* dt;  // nullptr: unset
        int fields;      // 0: no flag file
    };
    const Case cases[] = {
        {"launch mode Z", "Z", 10},        {"launch mode unset", nullptr, 10},   {"no flag file", "X", 0},
        {"a line of nine fields", "X", 9}, {"a line of eleven fields", "X", 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Kit::get() = Kit{};
        fs::remove(flag());
        if (c.dt)
            ::setenv("d_t", c.dt, 1);
        else
            ::unsetenv("d_t");
        if (c.fields) {
            std::vector<std::string> f = kRow;
            f.resize(size_t(c.fields), "x");
            if (c.fields == 10)
                handOver(f);
            else
                writeLine(kx::joinTilde(f));
        }
        xb::dbCloseAll();
        xb::clearMemvars();
        EXPECT_EQ(runReports(""), 0);
        EXPECT_EQ(boxTexts(), std::vector<std::string>{"Subroutine program can't be executed independently"});
        EXPECT_TRUE(calls().empty());
        if (c.dt && std::string(c.dt) == "X") {
            EXPECT_FALSE(fs::exists(flag())) << "a line was written back";
        }
    }
}

TEST_P(ReportsStart, LowerCaseLaunchModeAndASealedLineRunTheRowWithoutALogIn) {
    ::setenv("d_t", "x", 1);
    const std::string read = handOver(kRow);
    EXPECT_EQ(runReports(""), 0);
    EXPECT_EQ(calls(), std::vector<std::string>{"TESTRPT()"});
    EXPECT_FALSE(shown("Pass-word"));
    EXPECT_EQ(text("MUCODE"), "1");
    EXPECT_EQ(text("SCN"), "s01");
    // The line goes back into the program folder, sealed for kx_a, which takes it once.
    ASSERT_TRUE(fs::exists(flag()));
    EXPECT_FALSE(fs::exists(home / "a2223" / GetParam().flagName));
    const kx::HandOverLine h = handedBack();
    ASSERT_TRUE(h.found);
    EXPECT_TRUE(h.trusted);
    for (size_t n : {1u, 2u, 3u, 4u, 6u, 8u}) EXPECT_EQ(h.field(n), kRow[n - 1]) << n;
}

TEST_P(ReportsStart, UnsealedStaleOrReplayedLinesAskThePassword) {
    struct Case {
        const char* what;
        std::function<std::string()> write;
    };
    const Case cases[] = {
        {"unsealed",
         [&] {
             writeLine(kx::plainLine(kRow));
             return readFile(flag());
         }},
        {"stale",
         [&] {
             kx::setSealClock(1000000000);
             const std::string b = handOver(kRow);
             kx::setSealClock(0);
             return b;
         }},
        {"replayed",
         [&] {
             const std::string b = handOver(kRow);
             EXPECT_TRUE(kx::readHandOver("C:\\KX", "A", {GetParam().file}, GetParam().reader).trusted);
             std::ofstream(flag(), std::ios::binary) << b;
             return b;
         }},
        {"sealed for kx_a",
         [&] {
             writeLine(kx::sealedLine(kRow, "A"));
             return readFile(flag());
         }},
        {"sealed for the other subroutine program",
         [&] {
             writeLine(kx::sealedLine(kRow, GetParam().otherReader));
             return readFile(flag());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Kit::get() = Kit{};
        xb::dbCloseAll();
        xb::clearMemvars();
        rec->shots.clear();
        const std::string read = c.write();
        EXPECT_EQ(runReports("{Esc}"), 0);
        EXPECT_TRUE(shown("Enter user's pass-word"));
        EXPECT_TRUE(calls().empty()) << "the row ran without a log-in";
        // Esc: the line goes back byte for byte as it came.
        ASSERT_TRUE(fs::exists(flag()));
        EXPECT_EQ(readFile(flag()), read);
    }
    // The right password runs the row.
    Kit::get() = Kit{};
    xb::dbCloseAll();
    xb::clearMemvars();
    writeLine(kx::plainLine(kRow));
    EXPECT_EQ(runReports("op1{Enter}"), 0);
    EXPECT_EQ(calls(), std::vector<std::string>{"TESTRPT()"});
}

TEST_P(ReportsStart, RightsOfTheRow) {
    // The operator has rights rows for the statements menu only: none for the despatch menu.
    std::vector<std::string> row = kRow;
    row[2] = "d01A";
    struct Case {
        const char* what;
        const char* px1;
        bool runs;
    };
    const Case cases[] = {{"no rights", "", false}, {"PX1 D", "D", true}, {"PX1 E", "E", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Kit::get() = Kit{};
        setMenuRow("d01", 'A', {{"DPRG", "TESTRPT"}, {"PX2", GetParam().reader}, {"PX1", c.px1}});
        xb::clearMemvars();
        handOver(row);
        EXPECT_EQ(runReports(""), 0);
        EXPECT_EQ(calls().size(), c.runs ? 1u : 0u);
        bool refused = false;
        for (const Box& b : Kit::get().boxes) refused = refused || (b.row == 23 && b.text == "Un-authorised Accessing");
        EXPECT_EQ(refused, !c.runs);
        const kx::HandOverLine h = handedBack();
        ASSERT_TRUE(h.found) << "the line was not written back";
        EXPECT_EQ(h.field(2), "u1");
        EXPECT_EQ(h.field(3), "d01A");
    }
}

TEST_P(ReportsStart, RowsNotBuiltOrNotThereSayIncompleteAndHandBack) {
    struct Case {
        const char* what;
        const char* key;
    };
    setMenuRow("s01", 'N', {{"DPRG", "*"}});
    // A row handed over to this program before its procedure is built here.
    setMenuRow("s01", 'L', {{"DPRG", "NOTBUILT"}, {"PX2", GetParam().reader}});
    const Case cases[] = {{"a star row", "s01N"}, {"a key not in the menu", "s01Z"}, {"a procedure not built", "s01L"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Kit::get() = Kit{};
        xb::clearMemvars();
        std::vector<std::string> f = kRow;
        f[2] = c.key;
        handOver(f);
        EXPECT_EQ(runReports(""), 0);
        EXPECT_TRUE(calls().empty());
        EXPECT_EQ(boxTexts(), std::vector<std::string>{"Incomplete Module::Press any key to acknowledge"});
        const kx::HandOverLine h = handedBack();
        ASSERT_TRUE(h.found);
        EXPECT_EQ(h.field(3), c.key);
    }
}

TEST_P(ReportsStart, ARowThatEndsTheProgramStillHandsTheLineBack) {
    xb::registerProc("TESTRPT", [](xb::Args&) -> Value { xb::quit(); });
    handOver(kRow);
    EXPECT_EQ(runReports(""), 0);
    const kx::HandOverLine h = handedBack();
    ASSERT_TRUE(h.found);
    EXPECT_TRUE(h.trusted);
    EXPECT_EQ(h.field(3), "s01M");
}

TEST_P(ReportsStart, DefaultsByEdition) {
    struct Case {
        const char* mvl;
        double tnodc;
        const char *tpic, *apptype, *thr, *dentry;
    };
    const Case cases[] = {{"A", 2, "9999999.99", "eaa", "asub", ""},
                          {"AA", 2, "9999999.99", "eaa", "asub", "01"},
                          {"K", 3, "999999.999", "egr", "ksub", ""},
                          {"E", 3, "999999.999", "egr", "esub", ""},
                          {"T", 3, "999999.999", "egr", "osub", ""}};
    ::setenv("d_t", "Z", 1);  // the defaults are made before the launch mode is checked
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mvl);
        ::setenv("m_vl", c.mvl, 1);
        xb::clearMemvars();
        EXPECT_EQ(runReports(""), 0);
        EXPECT_EQ(xb::getMemvar("TNODC").n(), c.tnodc);
        EXPECT_EQ(text("TPIC"), c.tpic);
        EXPECT_EQ(text("TPIC0"), std::string("'") + c.tpic + "'");
        EXPECT_EQ(text("APPTYPE"), c.apptype);
        EXPECT_EQ(text("THR"), c.thr);
        EXPECT_EQ(text("DENTRY"), c.dentry);
        EXPECT_DOUBLE_EQ(xb::getMemvar("QMAX").n(), 9999999999.99);
        EXPECT_EQ(xb::getMemvar("MFLN").n(), 36);
        EXPECT_EQ(text("MPRINTER"), "lpt1");
        EXPECT_EQ(text("PRNTYPE"), "0");
        EXPECT_EQ(text("GM"), ":Press any key to acknowledge");
        EXPECT_EQ(text("YONC"), "B");
        EXPECT_EQ(xb::getMemvar("PH401").n(), 1);
        EXPECT_EQ(text("F_EDITOR"), "0");
        EXPECT_EQ(text("PCONTROL"), "0");
        EXPECT_EQ(text("YDI0"), "c:\\cntr_dir");
    }
    // The machine folder from the environment.
    ::setenv("ydi0", "D:\\MACHINE", 1);
    xb::clearMemvars();
    EXPECT_EQ(runReports(""), 0);
    EXPECT_EQ(text("YDI0"), "D:\\MACHINE");
    ::unsetenv("ydi0");
}

// The row runs with the firm flagged as inside entry work and clears the flag when it ends in
// order; the program killed in the middle of the row (a real process, SIGKILL) leaves the flag, so
// that the next start of kx_a asks for the rebuild, as after a kill of kx_a inside an entry module.
TEST_P(ReportsStart, AKilledRowLeavesTheFirmFlaggedForTheRebuild) {
    ::setenv("d_t", "x", 1);
    handOver(kRow);
    EXPECT_EQ(runReports(""), 0);
    EXPECT_EQ(Kit::get().flags, std::vector<std::string>{"A"}) << "the flag while the row ran";
    EXPECT_EQ(firmFlag(), "Y") << "cleared by a row that ended in order";

    xb::registerProc("TESTKILL", [](xb::Args&) -> Value {
        ::raise(SIGKILL);
        return Value();
    });
    setMenuRow("s01", 'M', {{"DPRG", "TESTKILL"}, {"PX2", GetParam().reader}});
    handOver(kRow);
    xb::dbCloseAll();
    xb::clearMemvars();
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        runReports("");
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the row was not killed";
    EXPECT_EQ(firmFlag(), "A");
    EXPECT_EQ(kx::flagMeaning(firmFlag(), "cA", kx::otherCopies()), kx::FlagMeaning::Crash)
        << "the next start asks for the rebuild";
}

}  // namespace
