#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "runtime/sys/paths.h"
#include "sys_test_util.h"

namespace fs = std::filesystem;

namespace {

class DosPaths : public xbtest::TempDrive {
protected:
    void SetUp() override {
        TempDrive::SetUp();
        put("kx/data/a1/master.dbf");
        put("kx/data/a1/Bills.DBF");
        put("Mixed/Case.Txt");
        put("longnames/a very long file name.text");
        // Names that differ only in case.
        put("dup/NAME.TXT");
        put("dup/name.txt");
        put("dup/Name.txt");
        put("dup2/Abc.txt");
        put("dup2/ABC.TXT");
        put("dup2/aBC.txt");
        put("ddrive/sub/f.txt");
    }
};

struct PathCase {
    std::string dos;
    bool forCreate;
    const char* host;  // relative to the drive root; nullptr: the empty path (failure)
};

TEST_F(DosPaths, ResolvesFromTheRoot) {
    const std::vector<PathCase> cases = {
        {"C:\\KX\\DATA\\A1\\MASTER.DBF", false, "kx/data/a1/master.dbf"},
        {"c:/kx/data/a1/master.dbf", false, "kx/data/a1/master.dbf"},
        {"C:\\Kx/Data\\a1/Master.Dbf", false, "kx/data/a1/master.dbf"},
        {"\\KX\\DATA\\A1\\MASTER.DBF", false, "kx/data/a1/master.dbf"},  // no drive
        {"KX\\DATA\\A1\\MASTER.DBF", false, "kx/data/a1/master.dbf"},    // relative to C:\ .
        {"C:KX\\DATA\\A1\\MASTER.DBF", false, "kx/data/a1/master.dbf"},
        {"  C:\\KX\\DATA\\A1\\MASTER.DBF   ", false, "kx/data/a1/master.dbf"},
        {"C:\\KX\\DATA\\A1\\BILLS.DBF", false, "kx/data/a1/Bills.DBF"},  // host keeps its spelling
        {"C:\\KX\\DATA\\A1\\bills.dbf", true, "kx/data/a1/Bills.DBF"},   // existing: not renamed
        {"C:\\MIXED\\CASE.TXT", false, "Mixed/Case.Txt"},
        {"C:\\KX\\DATA\\..\\DATA\\.\\A1\\\\MASTER.DBF", false, "kx/data/a1/master.dbf"},
        {"C:\\..\\..\\KX", false, "kx"},       // never above the root
        {"C:\\KX\\DATA\\", false, "kx/data"},  // trailing backslash
        {"C:\\", false, ""},
        {"C:", false, ""},
        {"C:\\LONGNAMES\\A VERY LONG FILE NAME.TEXT", false, "longnames/a very long file name.text"},
        // Missing components: as written, or lower case when creating.
        {"C:\\KX\\DATA\\A1\\NEW.DBF", false, "kx/data/a1/NEW.DBF"},
        {"C:\\KX\\DATA\\A1\\NEW.DBF", true, "kx/data/a1/new.dbf"},
        {"C:\\KX\\NEWDIR\\Sub\\F.TXT", true, "kx/newdir/sub/f.txt"},
        {"C:\\KX\\DATA\\A1\\MASTER.DBF\\X", false, "kx/data/a1/master.dbf/X"},
        // Names that differ only in case on the host: exact spelling, else the lower-case
        // spelling, else the byte-wise smallest.
        {"C:\\DUP\\NAME.TXT", false, "dup/NAME.TXT"},
        {"C:\\DUP\\Name.txt", false, "dup/Name.txt"},
        {"C:\\DUP\\nAmE.tXt", false, "dup/name.txt"},
        {"C:\\DUP2\\abc.TXT", false, "dup2/ABC.TXT"},
        {"C:\\DUP2\\aBC.txt", false, "dup2/aBC.txt"},
        // Failures.
        {"D:\\X", false, nullptr},                     // unmapped drive
        {"1:\\X", false, nullptr},                     // not a drive letter
        {std::string("C:\\A\0B", 6), false, nullptr},  // a NUL byte
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dos);
        fs::path got = xb::hostPath(c.dos, c.forCreate);
        if (c.host == nullptr) {
            EXPECT_TRUE(got.empty()) << got;
        } else {
            fs::path want = std::string(c.host).empty() ? root : root / c.host;
            EXPECT_EQ(got, want);
        }
    }
}

TEST_F(DosPaths, RelativeToTheCurrentDirectoryOfEachDrive) {
    xb::setDriveMapping('D', root / "ddrive");
    ASSERT_TRUE(xb::changeDosDir("C:\\kx\\Data"));
    EXPECT_EQ(xb::currentDrive(), "C");
    EXPECT_EQ(xb::currentDosDir(), "\\KX\\DATA");
    EXPECT_EQ(xb::currentDosFolder(), "C:\\KX\\DATA");
    EXPECT_EQ(xb::hostPath("A1\\MASTER.DBF"), root / "kx/data/a1/master.dbf");
    EXPECT_EQ(xb::hostPath("..\\DATA\\A1\\MASTER.DBF"), root / "kx/data/a1/master.dbf");
    EXPECT_EQ(xb::hostPath(".\\a1"), root / "kx/data/a1");
    EXPECT_EQ(xb::fullDosPath("a1\\..\\a1\\x.dbf"), "C:\\KX\\DATA\\A1\\X.DBF");

    // Changing to D: keeps C:'s directory for "C:name" forms.
    ASSERT_TRUE(xb::changeDosDir("D:\\SUB"));
    EXPECT_EQ(xb::currentDrive(), "D");
    EXPECT_EQ(xb::currentDosDir(), "\\SUB");
    EXPECT_EQ(xb::currentDosDir('C'), "\\KX\\DATA");
    EXPECT_EQ(xb::hostPath("F.TXT"), root / "ddrive/sub/f.txt");
    EXPECT_EQ(xb::hostPath("C:A1\\MASTER.DBF"), root / "kx/data/a1/master.dbf");
    EXPECT_EQ(xb::fullDosPath("C:A1"), "C:\\KX\\DATA\\A1");

    // A missing folder leaves everything as it was.
    EXPECT_FALSE(xb::changeDosDir("\\NOWHERE"));
    EXPECT_FALSE(xb::changeDosDir("C:\\KX\\DATA\\A1\\MASTER.DBF"));  // a file, not a folder
    EXPECT_FALSE(xb::changeDosDir("E:\\"));                          // unmapped
    EXPECT_EQ(xb::currentDrive(), "D");
    EXPECT_EQ(xb::currentDosDir(), "\\SUB");

    EXPECT_TRUE(xb::changeDrive('c'));
    EXPECT_EQ(xb::currentDosDir(), "\\KX\\DATA");
    EXPECT_FALSE(xb::changeDrive('Q'));
    EXPECT_EQ(xb::currentDrive(), "C");
}

TEST_F(DosPaths, DosFormOfHostPaths) {
    xb::setDriveMapping('D', root / "ddrive");
    EXPECT_EQ(xb::dosPath(root / "kx/data/a1/master.dbf"), "C:\\KX\\DATA\\A1\\MASTER.DBF");
    EXPECT_EQ(xb::dosPath(root), "C:\\");
    EXPECT_EQ(xb::dosPath(root / "kx/data/"), "C:\\KX\\DATA");
    EXPECT_EQ(xb::dosPath(root / "ddrive/sub"), "D:\\SUB");  // the most specific mapping
    EXPECT_EQ(xb::dosPath(root / "ddrive/../kx"), "C:\\KX");
    EXPECT_EQ(xb::dosPath(root.parent_path()), "");             // under no drive
    EXPECT_EQ(xb::dosPath(fs::path(root.string() + "x")), "");  // a sibling with the same prefix
    EXPECT_TRUE(xb::driveMapped('d'));
    EXPECT_FALSE(xb::driveMapped('E'));
    EXPECT_EQ(xb::driveRoot('D'), root / "ddrive");
}

TEST_F(DosPaths, UnsetDriveCIsTheHostRoot) {
    xb::setDriveMapping('C', {});
    EXPECT_EQ(xb::hostPath("C:\\TMP"), fs::path("/tmp"));
    EXPECT_EQ(
        xb::dosPath(root / "kx"), "C:" + [&] {
            std::string s;
            for (char ch : (root / "kx").string()) s += ch == '/' ? '\\' : char(std::toupper(ch));
            return s;
        }());
}

// The start: mappings come from KX_DRIVE_<letter>; the current directory is the DOS form of the
// working directory when a mapped drive holds it, else C:\ .
TEST_F(DosPaths, StartStateFromTheEnvironment) {
    fs::path oldCwd = fs::current_path();
    struct Case {
        const char* cwd;  // relative to root, or nullptr for "/"
        const char* drive;
        const char* dir;
    };
    const std::vector<Case> cases = {
        {"kx/data/a1", "C", "\\KX\\DATA\\A1"},
        {"ddrive/sub", "E", "\\SUB"},
        {"ddrive", "E", "\\"},
        {nullptr, "C", "\\"},
    };
    ::setenv("KX_DRIVE_C", root.c_str(), 1);
    ::setenv("KX_DRIVE_E", (root / "ddrive").c_str(), 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cwd ? c.cwd : "/");
        fs::current_path(c.cwd ? root / c.cwd : fs::path("/"));
        xb::reloadDosState();
        EXPECT_EQ(xb::currentDrive(), c.drive);
        EXPECT_EQ(xb::currentDosDir(), c.dir);
        EXPECT_EQ(xb::currentDosFolder(), std::string(c.drive) + ":" + c.dir);
        EXPECT_EQ(xb::driveRoot('E'), root / "ddrive");
    }
    ::setenv("KX_DRIVE_C", "", 1);  // empty: C: is the host root
    xb::reloadDosState();
    EXPECT_EQ(xb::driveRoot('C'), fs::path("/"));
    ::unsetenv("KX_DRIVE_C");
    ::unsetenv("KX_DRIVE_E");
    fs::current_path(oldCwd);
    xb::reloadDosState();
    xb::setDriveMapping('C', root);
}

// A data tree reached through a symbolic link: the working folder the system finds is the real
// one, while the drive may be named through the link (or the reverse, or the shell's PWD names
// the link): each start takes the same DOS folder.
TEST_F(DosPaths, StartThroughASymbolicLink) {
    const fs::path oldCwd = fs::current_path();
    const std::string oldPwd = std::getenv("PWD") ? std::getenv("PWD") : "";
    const fs::path link = root.string() + "_link";  // beside the tree: a link to it
    fs::create_directory_symlink(root, link);
    fs::create_directory_symlink(root / "kx/data", root / "datalink");  // a link inside the drive
    struct Case {
        const char* what;
        fs::path drive;  // KX_DRIVE_C
        fs::path cwd;    // where the process starts (the system sees its real place)
        fs::path pwd;    // the shell's PWD ("" unset)
        const char* dir;
    };
    const std::vector<Case> cases = {
        {"drive through the link, real working folder", link, root / "kx/data/a1", "", "\\KX\\DATA\\A1"},
        {"drive through the link, PWD through it", link, root / "kx/data/a1", link / "kx/data/a1", "\\KX\\DATA\\A1"},
        {"real drive, PWD through the link", root, root / "kx/data", link / "kx/data", "\\KX\\DATA"},
        {"a link inside the drive", root, root / "kx/data/a1", root / "datalink/a1", "\\DATALINK\\A1"},
        {"a PWD that is another folder", root, root / "kx/data/a1", root / "kx", "\\KX\\DATA\\A1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ::setenv("KX_DRIVE_C", c.drive.c_str(), 1);
        fs::current_path(c.cwd);
        if (c.pwd.empty())
            ::unsetenv("PWD");
        else
            ::setenv("PWD", c.pwd.c_str(), 1);
        xb::reloadDosState();
        EXPECT_EQ(xb::currentDosFolder(), std::string("C:") + c.dir);
        // The current folder is the working folder, and a host path on either side of the link
        // has the one DOS form.
        EXPECT_TRUE(fs::equivalent(xb::hostPath("."), c.cwd));
        EXPECT_EQ(xb::dosPath(root / "kx/data/a1/master.dbf"), "C:\\KX\\DATA\\A1\\MASTER.DBF");
        EXPECT_EQ(xb::dosPath(link / "kx/data/a1/master.dbf"), "C:\\KX\\DATA\\A1\\MASTER.DBF");
    }
    ::unsetenv("KX_DRIVE_C");
    if (oldPwd.empty())
        ::unsetenv("PWD");
    else
        ::setenv("PWD", oldPwd.c_str(), 1);
    fs::current_path(oldCwd);
    xb::reloadDosState();
    xb::setDriveMapping('C', root);
    fs::remove(link);
}

// The names of a folder are read once and kept while the folder is unchanged; whatever another
// copy makes, renames or removes in it is seen at the next look, within the same moment too.
TEST_F(DosPaths, KeptNamesFollowTheFolder) {
    const fs::path dir = root / "kept";
    fs::create_directory(dir);
    // The folder's time set well back: its names, once read, are kept.
    auto ageFolder = [&](time_t secondsAgo) {
        struct timespec t[2];
        ::clock_gettime(CLOCK_REALTIME, &t[0]);
        t[0].tv_sec -= secondsAgo;
        t[1] = t[0];
        ASSERT_EQ(::utimensat(AT_FDCWD, dir.c_str(), t, 0), 0);
    };
    auto resolve = [](const char* dos) { return xb::hostPath(dos).filename().string(); };
    ageFolder(60);
    EXPECT_EQ(resolve("C:\\KEPT\\REPORT.TXT"), "REPORT.TXT");  // none yet: as written
    put("kept/Report.Txt");                                    // made by another copy
    EXPECT_EQ(resolve("C:\\KEPT\\REPORT.TXT"), "Report.Txt");
    ageFolder(60);
    EXPECT_EQ(resolve("C:\\KEPT\\REPORT.TXT"), "Report.Txt");  // from the kept names
    fs::rename(dir / "Report.Txt", dir / "Ledger.TXT");
    EXPECT_EQ(resolve("C:\\KEPT\\REPORT.TXT"), "REPORT.TXT");
    EXPECT_EQ(resolve("C:\\KEPT\\ledger.txt"), "Ledger.TXT");
    // Removed and the folder's time put back as it was (a change within one tick of its clock):
    // the kept name that is gone is not given.
    ageFolder(60);
    EXPECT_EQ(resolve("C:\\KEPT\\LEDGER.TXT"), "Ledger.TXT");
    struct stat before;
    ASSERT_EQ(::stat(dir.c_str(), &before), 0);
    fs::remove(dir / "Ledger.TXT");
    put("kept/LEDGER.txt");
    struct timespec same[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, dir.c_str(), same, 0), 0);
    EXPECT_EQ(resolve("C:\\KEPT\\LEDGER.TXT"), "LEDGER.txt");  // not the name that went
    fs::remove(dir / "LEDGER.txt");
    ASSERT_EQ(::utimensat(AT_FDCWD, dir.c_str(), same, 0), 0);
    EXPECT_EQ(resolve("C:\\KEPT\\Ledger.Txt"), "Ledger.Txt");
    // A name made in a folder whose time the change left as it was, read within a moment of it:
    // such a folder is read again at each look.
    put("kept/Fresh.Txt");
    EXPECT_EQ(resolve("C:\\KEPT\\FRESH.TXT"), "Fresh.Txt");
    put("kept/Other.Txt");
    struct stat now;
    ASSERT_EQ(::stat(dir.c_str(), &now), 0);
    put("kept/Third.Txt");
    struct timespec keep[2] = {now.st_atim, now.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, dir.c_str(), keep, 0), 0);
    EXPECT_EQ(resolve("C:\\KEPT\\OTHER.TXT"), "Other.Txt");
    EXPECT_EQ(resolve("C:\\KEPT\\THIRD.TXT"), "Third.Txt");
    // Made by another process that looks names up in the folder too, itself started from this
    // one (it takes the changes it is told of for itself alone).
    EXPECT_EQ(resolve("C:\\KEPT\\MADE.TXT"), "MADE.TXT");
    const pid_t child = ::fork();
    if (child == 0) {
        std::ofstream(dir / "Made.Txt") << "x";
        ::_exit(xb::hostPath("C:\\KEPT\\NONE.TXT").filename() == "NONE.TXT" ? 0 : 1);
    }
    int status = -1;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(resolve("C:\\KEPT\\MADE.TXT"), "Made.Txt");
    // The folder put in another's place under its name.
    fs::rename(dir, root / "kept.old");
    fs::create_directory(dir);
    put("kept/MADE.txt");
    EXPECT_EQ(resolve("C:\\KEPT\\made.TXT"), "MADE.txt");
}

}  // namespace
