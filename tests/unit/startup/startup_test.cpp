// The start-up of the main program: its refusals, the command line and the notice screen.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <ctime>

#include "main_fixture.h"

namespace {

using namespace maintest;

// Holds the byte count that fakeSpace returns once it is installed as the free-space probe. The
// disk-space case sets it to 99 MB, just under the 100 MB its refusal box asks for.
int64_t g_space = 0;
int64_t fakeSpace() { return g_space; }

class Startup : public MainTree {
protected:
    // Pins TZ to UTC after the base set-up, so the file dates that stamp writes and runningVersion
    // reads come out the same on any machine.
    void SetUp() override {
        MainTree::SetUp();
        ::setenv("TZ", "UTC", 1);
        ::tzset();
    }
    // Drops TZ and re-reads the zone before the base tear-down, so later tests see the host's zone
    // again.
    void TearDown() override {
        ::unsetenv("TZ");
        ::tzset();
        MainTree::TearDown();
    }
    // The version the screens show: the volume and the date (dd/mm/yy, UTC here) of the running
    // program's own file, read apart from the code under test.
    static std::string runningVersion(const char* volume) {
        struct stat st {};
        // /proc/self/exe is the running test binary. If stat fails, st stays zeroed and the
        // version shows the epoch date.
        EXPECT_EQ(::stat("/proc/self/exe", &st), 0);
        std::tm tm{};
        gmtime_r(&st.st_mtime, &tm);
        char buf[32];
        // For example, an mtime of 1 May 2024 with volume "3" gives "Vol-3(01/05/24)". tm_mon
        // counts from 0, hence the +1, and tm_year % 100 leaves two year digits.
        std::snprintf(buf, sizeof buf, "Vol-%s(%02d/%02d/%02d)", volume, tm.tm_mday, tm.tm_mon + 1, tm.tm_year % 100);
        return buf;
    }
    // Gives a file the last-write time of noon on a day.
    static void stamp(const fs::path& p, int y, int m, int d) {
        // Opening the ofstream creates the file, or empties it if it already exists.
        std::ofstream(p).flush();
        std::tm tm{};
        tm.tm_year = y - 1900;
        tm.tm_mon = m - 1;
        tm.tm_mday = d;
        tm.tm_hour = 12;
        const auto tp = std::chrono::system_clock::from_time_t(timegm(&tm));
        // timegm reads tm as UTC. The file clock may have another epoch, so the distance from
        // system_clock's now is added to the file clock's now. The drift between the two now()
        // calls is far below the day-level dates that get checked.
        fs::last_write_time(p, fs::file_time_type::clock::now() + (tp - std::chrono::system_clock::now()));
    }
};

// For each case: a fresh fixture, the case's preparation, its queued answers, then the program.
// The program must exit with 0 after showing exactly the listed boxes, all on row 12, and must
// never reach the log-in screen.
TEST_F(Startup, RefusalsShowTheirBoxAndEnd) {
    struct Case {
        const char* what;
        std::function<void(Startup&)> prepare;
        std::vector<std::string> answers;
        std::vector<std::string> boxes;
    };
    // Shared by two cases. In the case with answers "n" then "y", the box appears once for each
    // answer, so the list holds it twice.
    const std::string launchA = "Execute the program by typing AKovra64 on command prompt,<Y>=To proceed";
    const std::vector<Case> cases = {
        {"m_vl unset", [](Startup&) { ::unsetenv("m_vl"); }, {}, {"Check  set m_vl=A or K in c:\\autoexec.bat "}},
        {"m_vl B", [](Startup&) { ::setenv("m_vl", "B", 1); }, {}, {"Check  set m_vl=A or K in c:\\autoexec.bat "}},
        {"single machine without d_t", [](Startup&) { ::unsetenv("d_t"); }, {"n", "y"}, {launchA, launchA}},
        {"edition K single machine",
         [](Startup&) {
             ::setenv("m_vl", "K", 1);
             ::setenv("d_t", "Y", 1);
         },
         {"Y"},
         {"Execute the program by typing KKovra64 on command prompt,<Y>=To proceed"}},
        {"LAN node launched as a single machine",
         [](Startup& t) {
             ::setenv("l_n", "y", 1);
             ::setenv("ydi", "C:\\NODE1", 1);
             fs::create_directories(t.dir / "node1");
         },
         {"Y"},
         {"Execute the program by typing ANET64on command prompt,<Y>=To proceed"}},
        {"disk space",
         [](Startup&) {
             // 99 × 1024 × 1024 = 103,809,024 bytes. Installing fakeSpace makes start-up read this
             // figure instead of the real disk.
             g_space = 99LL * 1024 * 1024;
             kx::setFreeSpaceProbe(fakeSpace);
         },
         {"q", "Y"},
         {"Insufficient space on hard disk ,make minimum 100 MB availlable,<Y>=To quit",
          "Insufficient space on hard disk ,make minimum 100 MB availlable,<Y>=To quit"}},
        {"archiver",
         [](Startup& t) { fs::remove(t.machine / "rar.exe"); },
         {},
         {"Plz copy c:\\Program Files\\WinRar\\rar.exe into c:\\cntr_dir"}},
        {"version question answered no",
         [](Startup& t) {
             fs::create_directories(t.dir / "prog");
             xb::changeDosDir("C:\\PROG");
             // The program-folder copy is dated 01/05/24 and the home copy 02/06/24. These differ,
             // so the question appears, and the answer "n" ends the start.
             stamp(t.dir / "prog" / "kx_a.exe", 2024, 5, 1);
             stamp(t.home / "kx_a.exe", 2024, 6, 2);
         },
         {"n"},
         {"KovraMorvex.EAA version of C:\\PROG (01/05/24) differs with C:\\KX (02/06/24)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Tearing down before setting up gives every case a fresh tree and environment. The first
        // pass also discards the fixture's own set-up.
        TearDown();
        SetUp();
        c.prepare(*this);
        Kit::get().answers.assign(c.answers.begin(), c.answers.end());
        // Only the version case, chosen by "version" in its label, passes the second argument
        // "C:\KX" that names the folder to compare against.
        const std::vector<std::string> args = std::string(c.what).find("version") != std::string::npos
                                                  ? std::vector<std::string>{"A", "C:\\KX"}
                                                  : std::vector<std::string>{"A"};
        EXPECT_EQ(runMain(args, ""), 0);
        EXPECT_EQ(boxTexts(), c.boxes);
        for (const Box& b : Kit::get().boxes) EXPECT_EQ(b.row, 12);
        EXPECT_TRUE(rec->shots.empty()) << "no log-in prompt";
        EXPECT_EQ(text("MUCODE"), " ");
    }
}

TEST_F(Startup, NoVersionQuestionForEqualDatesOrAMissingFile) {
    fs::create_directories(dir / "prog");
    // Pass 0 has equal dates, pass 1 has no home copy at all, and pass 2 has differing dates
    // answered "Y". Only pass 2 shows a box.
    for (int pass = 0; pass < 3; ++pass) {
        SCOPED_TRACE(pass);
        TearDown();
        SetUp();
        fs::create_directories(dir / "prog");
        xb::changeDosDir("C:\\PROG");
        stamp(dir / "prog" / "kx_a.exe", 2024, 5, 1);
        if (pass == 0) stamp(home / "kx_a.exe", 2024, 5, 1);  // equal dates
        if (pass == 2) {                                      // differing, answered "Y"
            stamp(home / "kx_a.exe", 2024, 6, 2);
            Kit::get().answers = {"Y"};
        }
        // The key script "{Esc}" leaves the log-in screen that follows a start without refusal.
        EXPECT_EQ(runMain({"A", "C:\\KX"}, "{Esc}"), 0);  // on to the log-in, left with Esc
        EXPECT_EQ(boxTexts().size(), pass == 2 ? 1u : 0u);
        // The version is the running program's, not the program folder's file.
        EXPECT_EQ(text("P_VER"), runningVersion("3"));
        // The program-folder file's own stamp must not leak into P_VER.
        EXPECT_NE(text("P_VER"), "Vol-3(01/05/24)");
        ASSERT_FALSE(rec->shots.empty());
        EXPECT_TRUE(rec->shots.back().has("Enter user code"));
    }
}

TEST_F(Startup, CommandLineArguments) {
    struct Case {
        std::vector<std::string> args;
        const char *cmp, *xvn, *zdi, *mode;
    };
    // "b" becomes XVN "B" while CMP keeps the case as typed. "DATA" and "\DATA" both gain the
    // "C:\" prefix. A third argument "NOQTY" sets ZQTYFLG to "noqty" and leaves ZDI at C:\KX. With
    // no arguments, CMP and XVN are "0".
    const Case cases[] = {
        {{}, "0", "0", "C:\\KX", ""},
        {{"b"}, "b", "B", "C:\\KX", ""},
        {{"A", "C:\\DATA"}, "A", "A", "C:\\DATA", ""},
        {{"A", "DATA"}, "A", "A", "C:\\DATA", ""},
        {{"A", "\\DATA"}, "A", "A", "C:\\DATA", ""},
        {{"A", "C:\\DATA", "NOQTY"}, "A", "A", "C:\\KX", "noqty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.size());
        TearDown();
        SetUp();
        ::unsetenv("d_t");  // the launch-mode refusal ends the start after the arguments are taken
        Kit::get().answers = {"Y"};
        EXPECT_EQ(runMain(c.args, ""), 0);
        EXPECT_EQ(text("CMP"), c.cmp);
        EXPECT_EQ(text("XVN"), c.xvn);
        EXPECT_EQ(text("ZDI"), c.zdi);
        EXPECT_EQ(text("C_ZDI"), "C:\\KX");
        EXPECT_EQ(text("YDI"), "C:\\KX");
        EXPECT_EQ(text("ZQTYFLG"), c.mode);
        // MPATH is padded to 20 characters: "C:\KX" is 5 characters plus 15 blanks.
        EXPECT_EQ(text("MPATH"), "C:\\KX               ");
    }
}

TEST_F(Startup, EnvironmentIntoTheRunState) {
    ::setenv("m_vl", "kab", 1);
    ::setenv("d_t", "X", 1);
    ::setenv("irpt", "y2YNYNYY", 1);
    ::setenv("x_cl", "q", 1);
    ::setenv("m_black", "y", 1);
    EXPECT_EQ(runMain({"A"}, "{Esc}"), 0);
    // Each character of m_vl "kab" lands upper-cased in MVL, MVL0 and MVL00. The eight characters
    // of irpt "y2YNYNYY" go, in order, to IRPT through I_PROD.
    const std::pair<const char*, std::string> want[] = {
        {"MVL", "K"},
        {"MVL0", "A"},
        {"MVL00", "B"},
        {"DENTRY", "01"},
        {"APPTYPE", "egr"},
        {"TPIC", "999999.999"},
        {"TPIC0", "'999999.999'"},
        {"THR", "ksub"},
        {"X_CL", "Q"},
        {"IRPT", "Y"},
        {"IPASS", "2"},
        {"IPURP", "Y"},
        {"I_GOD", "N"},
        {"I_SALE", "Y"},
        {"I_SALM", "N"},
        {"I_PART", "Y"},
        {"I_PROD", "Y"},
        {"D_T", "X"},
        {"P_VER", runningVersion("2")},
        {"COLR1", "W+/BG+,BG+/N, , ,W+/BG+"},
        {"GM", ":Press any key to acknowledge"},
    };
    // On failure the variable's name follows the message, since the loop would otherwise not say
    // which pair failed.
    for (const auto& [name, value] : want) EXPECT_EQ(text(name), value) << name;
    EXPECT_FALSE(xb::findMemvar("M_MON")->l());
    EXPECT_EQ(xb::findMemvar("TNODC")->n(), 3);
    EXPECT_EQ(xb::findMemvar("QMAX")->n(), 9999999999.99);
}

TEST_F(Startup, NoticeOnlyOnAPlainStart) {
    // "x" dismisses the notice and "{Esc}" then leaves the log-in. So the first shot is the notice
    // and the second is the log-in screen.
    EXPECT_EQ(runMain({}, "x{Esc}"), 0);
    ASSERT_GE(rec->shots.size(), 2u);
    const Shot& notice = rec->shots[0];
    EXPECT_TRUE(notice.has("NOTICE"));
    EXPECT_TRUE(notice.has("!DISCLAIMER!"));
    EXPECT_TRUE(notice.has("Reports generated by the software may be errorneous due to"));
    EXPECT_TRUE(notice.has("loss including financial, caused by the same."));
    // Rows count from 0, so this is the 24th screen row.
    EXPECT_NE(notice.rows[23].find("Any key to proceed"), std::string::npos);
    EXPECT_TRUE(rec->shots[1].has("User-code: "));
    EXPECT_FALSE(rec->shots[1].has("DISCLAIMER"));

    TearDown();
    SetUp();
    // A start given the argument "A" must skip the notice on every screen.
    EXPECT_EQ(runMain({"A"}, "{Esc}"), 0);
    for (const Shot& s : rec->shots) EXPECT_FALSE(s.has("DISCLAIMER"));
}

TEST_F(Startup, FrameAndKeyHelp) {
    EXPECT_EQ(runMain({"A"}, "{Esc}"), 0);
    ASSERT_FALSE(rec->shots.empty());
    const Shot& s = rec->shots[0];
    // Rows and columns count from 0. The 9-character title starts at column 35 of the second row.
    EXPECT_EQ(s.rows[1].substr(35, 9), "Main Menu");
    EXPECT_EQ(s.rows[1].substr(0, 3), "\xB0\xB0\xB0");
    EXPECT_EQ(s.rows[2], std::string(80, '\xB1'));
    EXPECT_EQ(s.rows[10][0], '\xB2');
    EXPECT_EQ(s.rows[10][79], '\xB2');
    EXPECT_NE(s.rows[21].find("KovraMorvex"), std::string::npos);
    EXPECT_EQ(s.rows[20].substr(65, 5), "Date:");
    // From column 65 to the end, row 22 holds exactly the version string.
    EXPECT_EQ(s.rows[22].substr(65), runningVersion("3"));
    EXPECT_EQ(xb::rtrim(s.rows[24]),
              "Backup (Alt-B)\xB3[Use\x1A\x1B&\x11\xC4\xD9 Or first letter to select choice ; 'ESC'= EXIT");
}

TEST(Folders, AddDriveAndFileDates) {
    // Folders has no fixture, so the runtime and its DOS state are set up here before ADDDRIVE
    // runs.
    xb::initRuntime();
    xb::reloadDosState();
    EXPECT_EQ(kx::ADDDRIVE("C:\\X"), "C:\\X");
    EXPECT_EQ(kx::ADDDRIVE("DATA", "D"), "D:\\DATA");
    EXPECT_EQ(kx::ADDDRIVE("\\DATA", "D"), "D:\\DATA");
    // Without a drive argument, the letter comes from the current DOS state, so only the part
    // after it is checked.
    EXPECT_EQ(kx::ADDDRIVE("DATA").substr(1), ":\\DATA");
    // A file that does not exist dates as 1 January 1900.
    EXPECT_EQ(kx::FILEUPDT("C:\\no\\such\\file.exe"), xb::dateEncode(1900, 1, 1));
}

}  // namespace
