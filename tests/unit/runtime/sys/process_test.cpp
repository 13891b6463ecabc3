/*
 * Tests the process runner: finding host programs from DOS or bare names, running them with
 * arguments passed verbatim, redirecting standard input and output to DOS paths, reporting exit
 * codes, signals and start failures, splitting command lines, and looking up environment names
 * without regard to case. The Programs fixture builds on TempDrive, which maps a fresh temporary
 * folder as drive C:, and adds small shell scripts under cntr_dir plus a kx/work folder, so every
 * DOS path in these tests resolves under root.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "runtime/sys/env.h"
#include "runtime/sys/files.h"
#include "runtime/sys/paths.h"
#include "runtime/sys/process.h"
#include "sys_test_util.h"

namespace fs = std::filesystem;

namespace {

// Three scripts get an execute bit through script; notexec is written by put alone and so has
// none.
class Programs : public xbtest::TempDrive {
protected:
    void SetUp() override {
        // The base SetUp must run first, because it creates root and maps it as C:, which the
        // writes below go into.
        TempDrive::SetUp();
        // A stand-in that prints each argument in brackets, and one more line with its folder.
        script("cntr_dir/echoargs", "for a in \"$@\"; do printf '[%s]' \"$a\"; done; echo; pwd");
        // Writes one line to standard error and exits with 7, for exit-code and stderr-merging
        // checks.
        script("cntr_dir/fail7", "echo oops >&2; exit 7");
        // Copies standard input to standard output, for the stdinFile and stdinText tests.
        script("cntr_dir/catin", "cat");
        // It has a shebang line but no execute bit, so findProgram and runProgram treat it as not
        // found.
        put("cntr_dir/notexec", "#!/bin/sh\nexit 0\n");
        // This is the run folder and output target; DOS names such as OUT.TXT land here in lower
        // case.
        fs::create_directories(root / "kx/work");
    }
    void TearDown() override {
        // Closes handles left open through fOpen before the base removes the folder.
        xb::fCloseAll();
        TempDrive::TearDown();
    }
    // Prefixes a /bin/sh shebang and sets mode 0755 so the file can be executed.
    void script(const std::string& rel, const std::string& body) {
        put(rel, "#!/bin/sh\n" + body + "\n");
        ::chmod((root / rel).c_str(), 0755);
    }
};

TEST_F(Programs, FindsProgramsByDosPathOrPath) {
    struct Case {
        const char* name;
        const char* host;  // relative to root; "" for not found; "PATH" for found on PATH
    };
    const std::vector<Case> cases = {
        {"C:\\CNTR_DIR\\ECHOARGS", "cntr_dir/echoargs"},
        {"c:/cntr_dir/EchoArgs.exe", "cntr_dir/echoargs"},  // the DOS ending is dropped
        {"\\CNTR_DIR\\FAIL7.BAT", "cntr_dir/fail7"},
        {"C:\\CNTR_DIR\\NOTEXEC", ""},  // not executable
        {"C:\\CNTR_DIR", ""},           // a folder
        {"C:\\CNTR_DIR\\NONE.EXE", ""},
        {"Q:\\TOOL.EXE", ""},
        {"echoargs", ""},  // bare names: PATH only
        {"sh", "PATH"},
        {"SH.EXE", "PATH"},
        {"", ""},
    };
    for (const auto& c : cases) {
        fs::path got = xb::findProgram(c.name);
        // For PATH hits only the file name is checked, because the folder holding sh varies by
        // host.
        if (std::string(c.host) == "PATH") {
            EXPECT_FALSE(got.empty()) << c.name;
            EXPECT_EQ(got.filename(), "sh") << c.name;
        } else if (*c.host == 0) {
            EXPECT_TRUE(got.empty()) << c.name << " -> " << got;
        } else {
            EXPECT_EQ(got, root / c.host) << c.name;
        }
    }
}

// Arguments that a shell would split, expand or glob, and an empty one, must arrive byte for byte;
// echoargs brackets each one so the boundaries show.
TEST_F(Programs, ArgumentsReachTheProgramUntouched) {
    const std::vector<std::string> args = {"a b", "|", "&;", "$HOME", "*", "c:\\x\\y.txt", "", "\"q\""};
    xb::RunOptions opt;
    opt.stdoutFile = "C:\\KX\\WORK\\OUT.TXT";
    // workDir is unset on the first run, so the program must start in this current DOS directory.
    ASSERT_TRUE(xb::changeDosDir("C:\\KX\\WORK"));
    xb::RunResult r = xb::runProgram("C:\\CNTR_DIR\\ECHOARGS.EXE", args, opt);
    EXPECT_TRUE(r.started) << r.error;
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.exitCode, 0);
    // New output file in lower case; the program ran in the current DOS directory.
    EXPECT_EQ(slurp(root / "kx/work/out.txt"),
              "[a b][|][&;][$HOME][*][c:\\x\\y.txt][][\"q\"]\n" + (root / "kx/work").string() + "\n");

    // Appending, and another folder to run in.
    opt.appendStdout = true;
    opt.workDir = "C:\\CNTR_DIR";
    // The name carries no .EXE this time; appendStdout keeps the first run's output in place.
    r = xb::runProgram("C:\\CNTR_DIR\\ECHOARGS", {"again"}, opt);
    EXPECT_TRUE(r.ok()) << r.error;
    std::string out = slurp(root / "kx/work/out.txt");
    EXPECT_NE(out.find("[again]\n" + (root / "cntr_dir").string() + "\n"), std::string::npos) << out;
    // rfind from position 0 is a starts-with test: the first run's line must still open the file.
    EXPECT_EQ(out.rfind("[a b]", 0), 0u);
}

TEST_F(Programs, ExitCodesSignalsAndFailures) {
    xb::RunOptions opt;
    opt.stdoutFile = "C:\\KX\\WORK\\ERR.TXT";
    // stderrToStdout sends fail7's standard-error line into ERR.TXT.
    opt.stderrToStdout = true;
    xb::RunResult r = xb::runProgram("C:\\CNTR_DIR\\FAIL7", {}, opt);
    EXPECT_TRUE(r.started);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.exitCode, 7);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(slurp(root / "kx/work/err.txt"), "oops\n");

    // The shell kills itself with signal 9: it started, but ok() is false and error holds a
    // description.
    r = xb::runProgram("sh", {"-c", "kill -9 $$"});
    EXPECT_TRUE(r.started);
    EXPECT_EQ(r.signal, 9);
    EXPECT_FALSE(r.ok());
    EXPECT_FALSE(r.error.empty());

    // Each case must fail before any program starts, with errorPart found in error. Missing
    // programs, a missing output folder, a missing input file and a missing work folder all count.
    struct Missing {
        const char* program;
        xb::RunOptions opt;
        const char* errorPart;
    };
    xb::RunOptions badOut;
    badOut.stdoutFile = "C:\\KX\\NOPE\\OUT.TXT";
    xb::RunOptions badIn;
    badIn.stdinFile = "C:\\KX\\WORK\\NONE.TXT";
    xb::RunOptions badDir;
    badDir.workDir = "C:\\KX\\NOPE";
    const std::vector<Missing> cases = {
        {"C:\\CNTR_DIR\\RAR.EXE", {}, "Program not found: C:\\CNTR_DIR\\RAR.EXE"},
        {"no-such-program-kx", {}, "Program not found: no-such-program-kx"},
        {"C:\\CNTR_DIR\\NOTEXEC", {}, "Program not found"},
        {"C:\\CNTR_DIR\\ECHOARGS", badOut, "C:\\KX\\NOPE\\OUT.TXT"},
        {"C:\\CNTR_DIR\\ECHOARGS", badIn, "C:\\KX\\WORK\\NONE.TXT"},
        {"C:\\CNTR_DIR\\ECHOARGS", badDir, "C:\\KX\\NOPE"},
    };
    for (const auto& c : cases) {
        r = xb::runProgram(c.program, {}, c.opt);
        EXPECT_FALSE(r.started) << c.program;
        EXPECT_FALSE(r.ok());
        EXPECT_NE(r.error.find(c.errorPart), std::string::npos) << r.error;
    }
    // A failed output open must not create the missing folder.
    EXPECT_FALSE(fs::exists(root / "kx/nope"));
}

TEST_F(Programs, StandardInputAndHandlesNotInherited) {
    ASSERT_TRUE(xb::memoWrit("C:\\KX\\WORK\\IN.TXT", "fed in", false));
    xb::RunOptions opt;
    opt.stdinFile = "C:\\KX\\WORK\\IN.TXT";
    opt.stdoutFile = "C:\\KX\\WORK\\OUT.TXT";
    EXPECT_TRUE(xb::runProgram("C:\\CNTR_DIR\\CATIN", {}, opt).ok());
    EXPECT_EQ(slurp(root / "kx/work/out.txt"), "fed in");

    // The probe checks /proc/$$/fd/<h> from inside the child shell. An exit code of 1 from test -e
    // means no descriptor with that number reached the program.
    int h = xb::fOpen("C:\\KX\\WORK\\IN.TXT");
    ASSERT_GE(h, 0);
    std::string probe = "test -e /proc/$$/fd/" + std::to_string(h);
    xb::RunResult r = xb::runProgram("sh", {"-c", probe});
    EXPECT_TRUE(r.started);
    EXPECT_EQ(r.exitCode, 1) << "handle " << h << " leaked into the program";
}

// A text for standard input reaches the program through no file; a program that reads none of it
// (and ends) costs the caller nothing.
TEST_F(Programs, StandardInputText) {
    xb::RunOptions opt;
    opt.stdinText = "secret text\n";
    opt.stdoutFile = "C:\\KX\\WORK\\OUT.TXT";
    EXPECT_TRUE(xb::runProgram("C:\\CNTR_DIR\\CATIN", {}, opt).ok());
    EXPECT_EQ(slurp(root / "kx/work/out.txt"), "secret text\n");
    // 1 << 20 is 1048576 bytes, none of which fail7 reads; clearing stdoutFile leaves its output
    // unredirected.
    opt.stdinText = std::string(1 << 20, 'x');
    opt.stdoutFile.clear();
    const xb::RunResult r = xb::runProgram("C:\\CNTR_DIR\\FAIL7", {}, opt);
    EXPECT_TRUE(r.started);
    EXPECT_EQ(r.exitCode, 7);
}

// The splits show the quoting rules. Runs of spaces separate words, double quotes group text and
// vanish even mid-word, a backslash before a quote gives a literal quote, and "" is an empty
// argument.
TEST_F(Programs, CommandLines) {
    struct Split {
        const char* line;
        std::vector<std::string> words;
    };
    const std::vector<Split> splits = {
        {"corvel.exe \"stopservice| |qztservice\"", {"corvel.exe", "stopservice| |qztservice"}},
        {"  rar.exe a -ep c:\\bk\\a.rar  c:\\kx\\t.dbf ", {"rar.exe", "a", "-ep", "c:\\bk\\a.rar", "c:\\kx\\t.dbf"}},
        {"x \"say \\\"hi\\\"\" \"\"", {"x", "say \"hi\"", ""}},
        {"a\"b c\"d", {"ab cd"}},
        {"", {}},
    };
    for (const auto& s : splits) EXPECT_EQ(xb::splitArgs(s.line), s.words) << s.line;

    ASSERT_TRUE(xb::changeDosDir("C:\\KX\\WORK"));
    // An unquoted > sends standard output to a DOS path relative to the current directory, here
    // C:\KX\WORK\MES, stored in lower case. ;rm is an ordinary argument.
    xb::RunResult r = xb::runCommandLine("C:\\CNTR_DIR\\ECHOARGS.EXE \"a b\" ;rm c:\\x > MES");
    EXPECT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(slurp(root / "kx/work/mes"), "[a b][;rm][c:\\x]\n" + (root / "kx/work").string() + "\n");
    // >> appends to the same file instead of replacing it.
    r = xb::runCommandLine("C:\\CNTR_DIR\\ECHOARGS.EXE more >>mes");
    EXPECT_TRUE(r.ok()) << r.error;
    EXPECT_NE(slurp(root / "kx/work/mes").find("[more]"), std::string::npos);
    // A quoted ">" is an argument like any other.
    xb::RunOptions opt;
    // A relative stdoutFile also resolves against the current DOS directory.
    opt.stdoutFile = "OUT2.TXT";
    r = xb::runCommandLine("C:\\CNTR_DIR\\ECHOARGS.EXE \">\" mes2", opt);
    EXPECT_TRUE(r.ok()) << r.error;
    // "[>][mes2]\n" is 3 + 6 + 1 = 10 characters, the whole first line; the second line is the
    // folder.
    EXPECT_EQ(slurp(root / "kx/work/out2.txt").substr(0, 10), "[>][mes2]\n");
    EXPECT_FALSE(fs::exists(root / "kx/work/mes2"));

    // A line of blanks names no program, so nothing starts and error is set.
    r = xb::runCommandLine("   ");
    EXPECT_FALSE(r.started);
    EXPECT_FALSE(r.error.empty());
}

// For names that differ only in case, an exact match wins, then the all-upper one, else the
// byte-wise smallest. Between kXt_Mix and KxT_mix, 'K' (0x4B) sorts before 'k' (0x6B), giving
// upper-K. Empty names and names containing = give "".
TEST(Environment, NamesIgnoreCase) {
    ::setenv("KXT_M_VL", "A", 1);
    ::setenv("kxt_dup", "exact", 1);
    ::setenv("KXT_DUP", "upper", 1);
    ::setenv("kXt_Mix", "lower-k", 1);
    ::setenv("KxT_mix", "upper-K", 1);
    struct Case {
        const char* name;
        const char* value;
    };
    const std::vector<Case> cases = {
        {"KXT_M_VL", "A"},
        {"kxt_m_vl", "A"},
        {"Kxt_M_Vl", "A"},
        {"kxt_dup", "exact"},
        {"KXT_DUP", "upper"},
        {"Kxt_Dup", "upper"},
        {"kxt_mix", "upper-K"},  // neither exact nor upper: the byte-wise smallest name
        {"kxt_none", ""},
        {"", ""},
        {"A=B", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(xb::getEnv(c.name), c.value) << c.name;
    // Removes the test's variables so later tests see none of them.
    for (const char* n : {"KXT_M_VL", "kxt_dup", "KXT_DUP", "kXt_Mix", "KxT_mix"}) ::unsetenv(n);
}

}  // namespace
