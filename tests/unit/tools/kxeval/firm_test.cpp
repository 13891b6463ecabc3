// kxeval --firm on the demo tree the setup tool makes: the lines run as a script on the open firm
// (the procedures that write the books among them), the firm's in-use entries go at the end, and
// a refusal of the opening ends the run with its text.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/demo_firm.h"

namespace {

namespace fs = std::filesystem;

struct Outcome {
    int code = -1;
    std::string out, err;
};

std::string readAll(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

class KxevalFirm : public ::testing::Test {
protected:
    fs::path tmp, tree;
    fs::path driveAs, pwdAs;  // drive C: and the shell's PWD as named (default: the tree, unset)
    void SetUp() override {
        tmp = fs::temp_directory_path() / ("kx_kxeval_firm_" + std::to_string(::getpid()));
        fs::remove_all(tmp);
        fs::create_directories(tmp);
        tree = kxtest::demoTreeCopy(true);
    }
    void TearDown() override {
        fs::remove_all(tmp);
        fs::remove_all(tree);
    }

    // Runs kxeval with args in the demo tree's program folder (drive C: the tree, edition A, a
    // single machine), the lines on its standard input.
    Outcome kxeval(const std::vector<std::string>& args, const std::vector<std::string>& lines) {
        const fs::path in = tmp / "in.txt", out = tmp / "out.txt", err = tmp / "err.txt";
        {
            std::ofstream f(in);
            for (const auto& l : lines) f << l << '\n';
        }
        const std::string tool = (fs::path(KX_BINARY_DIR) / "tools" / "kxeval").string();
        const std::string folder = (tree / "kx").string();
        const std::string drive = driveAs.empty() ? tree.string() : driveAs.string();
        Outcome r;
        const pid_t pid = ::fork();
        if (pid == 0) {
            const int fi = ::open(in.c_str(), O_RDONLY);
            const int fo = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int fe = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (fi < 0 || fo < 0 || fe < 0 || ::chdir(folder.c_str()) != 0) ::_exit(120);
            ::dup2(fi, 0);
            ::dup2(fo, 1);
            ::dup2(fe, 2);
            ::setenv("KX_DRIVE_C", drive.c_str(), 1);
            if (pwdAs.empty())
                ::unsetenv("PWD");
            else
                ::setenv("PWD", pwdAs.c_str(), 1);
            ::setenv("m_vl", "A", 1);
            ::unsetenv("l_n");
            std::vector<char*> argv{const_cast<char*>(tool.c_str())};
            for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(tool.c_str(), argv.data());
            ::_exit(121);
        }
        int st = 0;
        ::waitpid(pid, &st, 0);
        r.code = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
        r.out = readAll(out);
        r.err = readAll(err);
        return r;
    }

    // The firm and node lists of sysmain's "u0" row, read through a plain kxeval session.
    std::string inUseLists() {
        const Outcome r = kxeval({}, {R"(DBUSEAREA(.T., , "C:\KX\sysmain", "sm", .T.), DBSETINDEX("C:\KX\sysmain"))",
                                      R"(DBSEEK("u0"), ALLTRIM(sm->MCN3) + "|" + ALLTRIM(sm->MCN2))"});
        return r.out;
    }
    size_t copiesLeft() const {
        size_t n = 0;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(tree / "kx" / "copies", ec)) n += e.is_regular_file() ? 1 : 0;
        return n;
    }
};

TEST_F(KxevalFirm, OpensTheFirmAndRunsTheLinesAsAScriptOnIt) {
    const std::string before = inUseLists();
    const Outcome r =
        kxeval({"--firm", "A"}, {
                                    "XDI",
                                    "MUCODE + \"|\" + CN",
                                    R"(DBUSEAREA(.T., , XDI + "\cash1", "cash1", .T.), DBSETINDEX(XDI + "\cde1"))",
                                    R"(DBUSEAREA(.T., , XDI + "\cash2", "cash2", .T.), DBSETINDEX(XDI + "\cde2"))",
                                    R"(RP1("0", "0", "E0001", DTOS(DATE()), 100, 0, "A"))",
                                    R"(cash1->(DBSEEK("0E0001" + DTOS(DATE()))), cash1->CRAT)",
                                    R"(DBUSEAREA(.T., , ZDI + "\sysmain", "sm", .T.), DBSETINDEX(ZDI + "\sysmain"))",
                                    R"(DBSEEK("u0"), ",cA" $ sm->MCN3)",
                                });
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    std::vector<std::string> lines;
    std::istringstream s(r.out);
    for (std::string l; std::getline(s, l);) lines.push_back(l);
    ASSERT_EQ(lines.size(), 8u) << r.out;
    EXPECT_EQ(lines[0].rfind("C:\\KX\\A", 0), 0u) << lines[0];  // the firm folder under the data root
    EXPECT_EQ(lines[1].rfind("0|DEMO TRADERS", 0), 0u) << lines[1];
    EXPECT_EQ(lines[5], "       100.00");
    EXPECT_EQ(lines[7], ".T.");  // registered in use while the lines run
    // The in-use entries and the running copy's file go at the end of input.
    EXPECT_EQ(inUseLists(), before);
    EXPECT_EQ(copiesLeft(), 0u);
}

// A refusal ends the run before the first line: the opening's text (a warning box's, or the
// error it raised) on standard error, a non-zero exit, nothing left registered.
TEST_F(KxevalFirm, ARefusalEndsTheRunWithItsText) {
    const std::string before = inUseLists();
    struct Case {
        const char* what;
        std::string letter;
        std::vector<std::string> spoil;  // script lines that spoil the demo tree first
        std::string expected;            // the start of the text
        bool noPrinterTable = false;     // the machine's printer table removed first
    };
    const Case cases[] = {
        {"no such firm", "Q", {}, "Firm Q does not exist in C:\\KX\\sysmain\n"},
        {"last run ended without a clean shutdown",
         "A",
         {R"(DBUSEAREA(.T., , "C:\KX\sysmain", "sm", .T.), DBGOTO(2), sm->VN == "cA")",
          R"(DBRLOCK(), FIELDPUT(FIELDPOS("CH2"), "N"), DBCOMMIT(), DBCLOSEAREA())"},
         "Premature previous shutdown : execute rebuilding from ZEB64.EXE\n"},
        {"no backup options",
         "A",
         {R"(DBUSEAREA(.T., , "C:\KX\sysmain", "sm", .T.), DBGOTO(2), sm->VN == "cA")",
          R"(DBRLOCK(), FIELDPUT(FIELDPOS("BACKUP"), ""), DBCOMMIT(), DBCLOSEAREA())"},
         "Plz define Backup Options in ZEB64->Firms Mgmts.->Define BusinessUnit\n"},
        {"no printer",
         "A",
         {R"(DBUSEAREA(.T., , "C:\cntr_dir\cntr_qzt.dat", "pr", .T.), DBGOTOP(), DBRLOCK())",
          R"(FIELDPUT(FIELDPOS("PRNCODES"), ""), DBCOMMIT(), DBCLOSEAREA())"},
         "Printer(s) not defined,plz define first in Dorvu->Define Printers\n"},
        {"printer table missing", "A", {}, "DBFNTX/1001 Open error", true},
    };
    // In this order: each case keeps the spoils of those before it, whose refusals come later in
    // the opening.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.spoil.empty()) {
            ASSERT_EQ(kxeval({"--script"}, c.spoil).code, 0);
        }
        if (c.noPrinterTable) fs::remove(tree / "cntr_dir" / "cntr_qzt.dat");
        const Outcome r = kxeval({"--firm", c.letter}, {"XDI"});
        EXPECT_NE(r.code, 0);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.rfind("kxeval: " + c.expected, 0), 0u) << r.err;
        EXPECT_EQ(inUseLists(), before);
        EXPECT_EQ(copiesLeft(), 0u);
    }
}

// A tree reached through a symbolic link (the drive named through it, the working folder the
// real one, or the reverse) opens the firm in its own folder.
TEST_F(KxevalFirm, OpensTheFirmOfATreeReachedThroughALink) {
    const fs::path link = tmp / "work";
    fs::create_directory_symlink(tree, link);
    struct Case {
        const char* what;
        fs::path drive, pwd;
    };
    const Case cases[] = {
        {"drive through the link", link, {}},
        {"drive through the link, the shell in it", link, link / "kx"},
        {"real drive, the shell through the link", tree, link / "kx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        driveAs = c.drive;
        pwdAs = c.pwd;
        const Outcome r = kxeval({"--firm", "A"}, {"XDI", "ZDI"});
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out.rfind("C:\\KX\\A", 0), 0u) << r.out;
        EXPECT_NE(r.out.find("\nC:\\KX"), std::string::npos) << r.out;
    }
}

// Without --firm the lines stay stored text: the posting primitive is refused.
TEST_F(KxevalFirm, WithoutAFirmTheLinesStayStoredText) {
    const Outcome r = kxeval({}, {R"(RP1("0", "0", "E0001", "20260401", 100, 0, "A"))"});
    EXPECT_EQ(r.out, "ERROR 12 Function not allowed in an expression\n");
}

}  // namespace
