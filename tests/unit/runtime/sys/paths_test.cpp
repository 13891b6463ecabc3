#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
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

}  // namespace
