// The main menu through the whole program: choice by letter and by arrows, the rights check, the
// dispatch by name, the clean-shutdown flag, the exit box and the hand-over round trip.
#include <fcntl.h>
#include <gtest/gtest.h>

#include "main_fixture.h"
#include "startup/menu.h"

namespace {

using namespace maintest;

class Menu : public MainTree {
protected:
    void SetUp() override {
        MainTree::SetUp();
        for (const char* n : {"NRPRG1", "MRPRG2", "LASTPRG", "MAPRG1", "MAPRG3", "TBPRG1", "AUTOBACK"})
            xb::registerProc(n, stubProc);
    }
    // A fresh process for the next program start in the same test.
    void restart() {
        xb::dbCloseAll();
        xb::clearMemvars();
        xb::settings() = xb::Settings{};
        xb::clearTypeahead();
        kx::setHandOverTrusted(false);
        xb::changeDosDir("C:\\KX");
        rec->shots.clear();
    }
    std::vector<std::string> calls() const { return Kit::get().calls; }
};

constexpr const char* kAdmin = "0adm{Enter}";
constexpr const char* kOperator = "1op1{Enter}";
constexpr const char* kLeave = "{Esc}{Esc}Y";

TEST_F(Menu, LetterChoosesTheRowTheIndexFindsFirst) {
    setMenuRow("s01", 'A', {{"DPRG", "NRPRG1"}, {"PX2", ""}});
    setMenuRow("s01", 'B', {{"ND", "A.Second A row"}, {"DPRG", "MRPRG2"}});
    setMenuRow("s01", 'C', {{"DPRG", "MRPRG2"}, {"PX2", ""}});
    EXPECT_EQ(runMain({"A"}, std::string(kAdmin) + "SA" + "Q" + "C" + kLeave), 0);
    EXPECT_EQ(calls(), (std::vector<std::string>{"NRPRG1()", "MRPRG2()"}))
        << "a letter that begins no row does nothing";
}

TEST_F(Menu, ArrowsWrapAroundAtBothEnds) {
    setMenuRow("s01", 'A', {{"DPRG", "NRPRG1"}, {"PX2", ""}});
    setMenuRow("s01", 'N', {{"DPRG", "LASTPRG"}});
    setMenuRow("o01", 'B', {{"DPRG", "TBPRG1"}});
    setMenuRow("d01", 'A', {{"DPRG", "MRPRG2"}});
    // Top bar: Left on Despatch (the first) goes to Others (the last), Right on Others back to
    // Despatch. Sub menu: Up on the first row goes to the last, Down on the last to the first.
    EXPECT_EQ(runMain({"A"}, std::string(kAdmin) + "{Left}{Enter}B{Esc}" + "{Right}{Enter}{Enter}{Esc}" +
                                 "S{Up}{Enter}{Down}{Enter}" + kLeave),
              0);
    EXPECT_EQ(calls(), (std::vector<std::string>{"TBPRG1()", "MRPRG2()", "LASTPRG()", "NRPRG1()"}));
}

TEST_F(Menu, RightsRefuseOrPassTheRow) {
    setMenuRow("s01", 'A', {{"DPRG", "NRPRG1"}, {"PX2", ""}});
    setMenuRow("f01", 'A', {{"DPRG", "MRPRG2"}});
    setMenuRow("f01", 'B', {{"DPRG", "TBPRG1"}, {"PX1", "D"}});
    // The operator has rights rows for the statements menu only.
    EXPECT_EQ(runMain({"A"}, std::string(kOperator) + "SA{Esc}" + "FA" + "B" + kLeave), 0);
    EXPECT_EQ(calls(), (std::vector<std::string>{"NRPRG1()", "TBPRG1()"}));
    ASSERT_EQ(boxTexts().size(), 1u);
    EXPECT_EQ(boxTexts()[0], "Un-authorised Accessing");
    EXPECT_EQ(Kit::get().boxes[0].row, 23);
}

TEST_F(Menu, DispatchArgumentsAndTheCleanShutdownFlag) {
    setMenuRow("s01", 'A', {{"DPRG", "MAPRG1"}, {"PX2", ""}});
    setMenuRow("s01", 'B', {{"DPRG", "MAPRG3"}});
    setMenuRow("s01", 'C', {{"DPRG", "NRPRG1"}, {"PX2", ""}});
    setMenuRow("s01", 'D', {{"DPRG", "*"}, {"PX2", ""}});  // a row whose module is not built
    EXPECT_EQ(runMain({"A"}, std::string(kAdmin) + "SABC" + "D" + kLeave), 0);
    EXPECT_EQ(calls(), (std::vector<std::string>{"MAPRG1(Y)", "MAPRG3()", "NRPRG1()"}));
    EXPECT_EQ(Kit::get().flags, (std::vector<std::string>{"A", "A", "Y"}));
    ASSERT_EQ(boxTexts().size(), 1u);
    EXPECT_EQ(boxTexts()[0], "Incomplete Module ::Press any key to acknowledge");
    EXPECT_EQ(firmFlag(), "Y");
}

TEST_F(Menu, ExitBoxAnswers) {
    // Any other key returns to the top menu; "C" backs up, then ends; "Y" ends.
    fs::copy_file(fs::path(KX_BINARY_DIR) / "tools" / "rar", machine / "rar.exe", fs::copy_options::overwrite_existing);
    EXPECT_EQ(runMain({"A"}, std::string(kAdmin) + "{Esc}x" + "{Esc}C"), 0);
    EXPECT_TRUE(calls().empty()) << "the backup is the program's own, not a procedure found by name";
    EXPECT_TRUE(boxTexts().empty()) << boxTexts().front();
    size_t archives = 0;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.path().extension() == ".rar") ++archives;
    EXPECT_EQ(archives, 1u) << "C made the backup";
    bool sawBox = false;
    for (const Shot& s : rec->shots)
        if (s.has("Press <C> to proceed for backup , <Y>=to exit") && s.has("You are likely to exit from software."))
            sawBox = true;
    EXPECT_TRUE(sawBox);
    for (const Shot& s : rec->shots) EXPECT_FALSE(s.has("working on LAN"));
    restart();
    Kit::get().calls.clear();
    EXPECT_EQ(runMain({"A"}, std::string(kAdmin) + "{Esc}y"), 0);
    EXPECT_TRUE(calls().empty());
}

TEST_F(Menu, InterruptedRunAsksForARebuild) {
    {
        xb::dbSelectArea(0);
        ASSERT_TRUE(xb::dbUseArea(false, "C:\\KX\\sysmain", "sm", 0));
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (xb::rtrim(xb::fieldGet("VN").s()) == "cA") xb::fieldPut("CH2", Value::str("A"));
        xb::dbCloseAll();
    }
    EXPECT_EQ(runMain({"A"}, std::string(kAdmin) + "xY"), 0);
    ASSERT_FALSE(rec->shots.empty());
    const Shot& s = rec->shots.back();
    EXPECT_NE(s.rows[23].find("Premature previous shutdown :"), std::string::npos);
    EXPECT_NE(s.rows[24].find("Execute rebuilding from ZEB64.EXE ,Press <Y> to acknowledge"), std::string::npos);
    EXPECT_EQ(readFile(home / "autilyes.flg"), "\r\ncA~u0~o01L~ ~0~~0~f_salimp~0");
}

// Another copy's file in the register of running copies: inside entry work of firm A or not,
// alive (its lock held here, on a description of its own) or dead (no lock).
struct OtherCopy {
    bool inside;
    bool live;
};

class Copies : public Menu {
protected:
    void TearDown() override {
        for (int fd : fds) ::close(fd);
        Menu::TearDown();
    }
    fs::path addCopy(const OtherCopy& c, int n) {
        fs::create_directories(home / "copies");
        const fs::path p = home / "copies" / ("9" + std::to_string(n) + "_test.run");
        std::ofstream(p) << (c.inside ? "AcA" : "YcA") << " pid 9\n";
        if (c.live) {
            const int fd = ::open(p.c_str(), O_RDWR);
            struct flock fl {};
            fl.l_type = F_WRLCK;
            fl.l_whence = SEEK_SET;
            EXPECT_EQ(::fcntl(fd, F_OFD_SETLK, &fl), 0);
            fds.push_back(fd);
        }
        return p;
    }
    void setFlag(const char* flag) {
        xb::dbSelectArea(0);
        ASSERT_TRUE(xb::dbUseArea(false, "C:\\KX\\sysmain", "sm", 0));
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (xb::rtrim(xb::fieldGet("VN").s()) == "cA") xb::fieldPut("CH2", Value::str(flag));
        xb::dbCloseAll();
    }
    std::vector<int> fds;
};

TEST_F(Copies, TheFlagOfALiveCopyIsNoCrashAndADeadCopysFlagStands) {
    enum Outcome { ToMenu, Rebuild, Wait };
    struct Case {
        const char* what;
        const char* flag;
        std::vector<OtherCopy> others;
        Outcome outcome;
        const char* flagAfter;  // after a master ran and the program ended
    };
    const std::vector<Case> cases = {
        {"a live copy inside a master", "A", {{true, true}}, ToMenu, "A"},
        {"a live copy that left the master since", "Y", {{false, true}}, ToMenu, "Y"},
        {"a dead copy inside, no other copy", "A", {{true, false}}, Rebuild, "A"},
        {"a dead copy inside and a live one inside", "A", {{true, false}, {true, true}}, Wait, "A"},
        {"a dead copy inside and a live one at the menu", "A", {{true, false}, {false, true}}, Wait, "A"},
        {"a flag not set by any copy, another copy running", "A", {{false, true}}, Wait, "A"},
        {"a dead copy's file after the rebuild", "Y", {{true, false}, {false, false}}, ToMenu, "Y"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        setMenuRow("s01", 'A', {{"DPRG", "MAPRG1"}, {"PX2", ""}});
        setFlag(c.flag);
        std::vector<fs::path> files;
        for (size_t i = 0; i < c.others.size(); ++i) files.push_back(addCopy(c.others[i], int(i)));
        const std::string keys = c.outcome == ToMenu ? std::string(kAdmin) + "SA" + kLeave : std::string(kAdmin) + "xY";
        EXPECT_EQ(runMain({"A"}, keys), 0);
        ASSERT_FALSE(rec->shots.empty());
        const Shot& last = rec->shots.back();
        EXPECT_EQ(fs::exists(home / "autilyes.flg"), c.outcome == Rebuild);
        if (c.outcome == ToMenu) {
            EXPECT_EQ(calls(), (std::vector<std::string>{"MAPRG1(Y)"}));
            EXPECT_EQ(Kit::get().flags, (std::vector<std::string>{"A"}));
        } else {
            EXPECT_TRUE(calls().empty());
            EXPECT_NE(last.rows[23].find("Premature previous shutdown :"), std::string::npos);
            EXPECT_NE(last.rows[24].find(c.outcome == Wait ? "Other copies are running: rebuild after they end"
                                                           : "Execute rebuilding from ZEB64.EXE"),
                      std::string::npos);
        }
        EXPECT_EQ(firmFlag(), c.flagAfter);
        // A clean start clears the files of dead copies; live ones stay; this copy's went at its end.
        for (size_t i = 0; i < files.size(); ++i)
            EXPECT_EQ(fs::exists(files[i]), c.others[i].live || std::string(c.flag) != "Y") << i;
    }
}

TEST_F(Copies, LeavingAMasterKeepsTheFlagOfACopyThatDiedMeanwhile) {
    // While this copy is inside the master, another copy (inside the same firm) is killed.
    xb::registerProc("MAPRG1", [](xb::Args& a) -> Value {
        fs::path copies = fs::path(xb::hostPath("C:\\KX\\COPIES"));
        std::ofstream(copies / "977_killed.run") << "AcA pid 977\n";
        return stubProc(a);
    });
    setMenuRow("s01", 'A', {{"DPRG", "MAPRG1"}, {"PX2", ""}});
    EXPECT_EQ(runMain({"A"}, std::string(kAdmin) + "SA" + kLeave), 0);
    EXPECT_EQ(Kit::get().flags, (std::vector<std::string>{"A"}));
    EXPECT_EQ(firmFlag(), "A");
    // The next start, alone, asks for the rebuild.
    restart();
    EXPECT_EQ(runMain({"A"}, std::string(kAdmin) + "xY"), 0);
    EXPECT_TRUE(fs::exists(home / "autilyes.flg"));
}

TEST_F(Menu, HotKeysOfTheKeyHelpActOnTheMenus) {
    setMenuRow("s01", 'A', {{"DPRG", "NRPRG1"}, {"PX2", ""}});
    // Alt-B on the top menu and in a sub menu makes the backup; Alt-H opens the help-desk form,
    // which Esc leaves; the menus go on (the sub-menu row is still chosen by Enter).
    EXPECT_EQ(runMain({"A"}, std::string(kAdmin) + "{Alt-B}" + "S{Alt-B}{Alt-H}{Esc}{Enter}" + kLeave), 0);
    EXPECT_EQ(calls(), (std::vector<std::string>{"AUTOBACK()", "AUTOBACK()", "NRPRG1()"}));
    bool shown = false;
    for (const Shot& s : rec->shots) shown = shown || s.has("Register Your Call");
    EXPECT_TRUE(shown);
}

TEST_F(Menu, HandOverToTheReportsProgramAndBack) {
    setMenuRow("s01", 'C', {{"DPRG", "NRPRG3"}, {"PX2", "Y"}});
    xb::registerProc("NRPRG3", stubProc);
    // kx_a hands the row over and quits.
    EXPECT_EQ(runMain({"A"}, std::string(kOperator) + "SC"), 0);
    EXPECT_TRUE(calls().empty());
    ASSERT_TRUE(fs::exists(home / "aexitno2.flg"));
    const std::string written = readFile(home / "aexitno2.flg");
    // The reports program reads the line, runs the row and hands the same fields back, sealed for
    // kx_a.
    restart();
    kx::HandOverLine h = kx::readHandOver("C:\\KX", "A", {kx::FlagFile::Reports}, "Y");
    ASSERT_TRUE(h.found);
    EXPECT_TRUE(h.trusted);
    EXPECT_EQ(h.field(1), "cA");
    EXPECT_EQ(h.field(2), "u1");
    EXPECT_EQ(h.field(3), "s01C");
    EXPECT_EQ(h.field(4), " ");
    EXPECT_EQ(h.field(8), "f_salimp");
    ASSERT_TRUE(kx::writeFlagFile("C:\\KX", "A", kx::FlagFile::Reports, kx::sealedLine(h.fields, "A")));
    const std::string returned = readFile(home / "aexitno2.flg");
    // kx_a comes back: no prompts, no notice, no archiver check, the same firm and user and the
    // sub menu open on the row, not run again.
    restart();
    fs::remove(machine / "rar.exe");
    Kit::get().boxes.clear();
    EXPECT_EQ(runMain({}, ""), -1);
    EXPECT_TRUE(boxTexts().empty());
    EXPECT_FALSE(fs::exists(home / "aexitno2.flg"));
    EXPECT_EQ(text("MUCODE"), "1");
    EXPECT_EQ(text("XVN"), "cA");
    EXPECT_EQ(text("OF0"), "Y");
    EXPECT_EQ(text("C_LINE"), "");
    EXPECT_TRUE(calls().empty());
    for (const Shot& s : rec->shots) {
        EXPECT_FALSE(s.has("DISCLAIMER"));
        EXPECT_FALSE(s.has("Pass-word"));
    }
    const uint8_t bar = xb::colorStringAttr("W+/B,B/W+", xb::CLR_STANDARD);
    EXPECT_EQ(xb::screen().rowText(8).substr(4, 19), "C.Purchase Register");
    EXPECT_EQ(xb::screen().at(8, 4).attr, bar);
    EXPECT_NE(xb::screen().at(7, 4).attr, bar);

    // The same file once more: a replayed line asks for the password.
    restart();
    { std::ofstream(home / "aexitno2.flg", std::ios::binary) << returned; }
    EXPECT_EQ(runMain({}, "{Esc}"), 0);
    ASSERT_FALSE(rec->shots.empty());
    EXPECT_TRUE(rec->shots.back().has("Enter user's pass-word"));
    EXPECT_TRUE(rec->shots.back().has("Pass-word: "));

    // The line as kx_a wrote it, sealed for the reports program, does not log kx_a in either.
    restart();
    { std::ofstream(home / "aexitno2.flg", std::ios::binary) << written; }
    EXPECT_EQ(runMain({}, "{Esc}"), 0);
    ASSERT_FALSE(rec->shots.empty());
    EXPECT_TRUE(rec->shots.back().has("Enter user's pass-word"));
}

}  // namespace

namespace {

using namespace maintest;

TEST_F(Menu, UtilitiesRowComesBackToTheSameRowAsTheOthers) {
    // Others, F: the rebuild utility (rights not checked, handed to the utilities program), sealed
    // for it.
    EXPECT_EQ(runMain({"A"}, std::string(kOperator) + "OF"), 0);
    const std::string written = readFile(home / "autilyes.flg");
    restart();
    kx::HandOverLine h = kx::readHandOver("C:\\KX", "A", {kx::FlagFile::Utilities}, "U");
    ASSERT_TRUE(h.found);
    EXPECT_TRUE(h.trusted);
    EXPECT_EQ(h.field(1), "cA");
    EXPECT_EQ(h.field(2), "u1");
    EXPECT_EQ(h.field(3), "o01F");
    // The utilities program hands the fields back sealed for kx_a: the same firm, user and row,
    // no password.
    ASSERT_TRUE(kx::writeFlagFile("C:\\KX", "A", kx::FlagFile::Utilities, kx::sealedLine(h.fields, "A")));
    restart();
    fs::remove(machine / "rar.exe");
    EXPECT_EQ(runMain({}, ""), -1);
    EXPECT_EQ(text("OF0"), "U");
    EXPECT_EQ(text("MUCODE"), "1");
    EXPECT_EQ(text("XVN"), "cA");
    for (const Shot& s : rec->shots) {
        EXPECT_FALSE(s.has("DISCLAIMER"));
        EXPECT_FALSE(s.has("Pass-word"));
    }
    EXPECT_FALSE(fs::exists(home / "autilyes.flg"));
    // The line as kx_a wrote it (sealed for the utilities program) asks for the password.
    restart();
    { std::ofstream(home / "autilyes.flg", std::ios::binary) << written; }
    EXPECT_EQ(runMain({}, "op1{Enter}"), -1);
    ASSERT_FALSE(rec->shots.empty());
    EXPECT_TRUE(rec->shots[0].has("Pass-word: "));
}

}  // namespace
