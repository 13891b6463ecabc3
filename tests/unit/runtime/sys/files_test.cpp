/*
 * Exercises the runtime's DOS-style file functions on a temporary mapped drive: wildcard matching,
 * file lookup through the current directory, SET DEFAULT and SET PATH, directory rows, memo read
 * and write, erase and rename, low-level handles, folder creation, copying and disk space. The
 * Files fixture builds a small tree with put and forces TZ to UTC so file times set with touch
 * come back as the same dates and times. Most failing calls are followed by fError checks: in
 * these cases a missing file gives 2, a missing folder 3, a folder or protected target 5, a bad
 * handle 6 and an unmapped drive 15. TearDown closes every handle, clears SET DEFAULT and SET
 * PATH, and restores TZ.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "runtime/sys/files.h"
#include "runtime/sys/paths.h"
#include "runtime/value/settings.h"
#include "runtime/value/value.h"
#include "sys_test_util.h"

namespace fs = std::filesystem;

namespace {

class Files : public xbtest::TempDrive {
protected:
    void SetUp() override {
        TempDrive::SetUp();
        const char* tz = std::getenv("TZ");
        // The old value and whether TZ existed at all are both kept, so TearDown can unset TZ
        // instead of leaving it empty.
        oldTz = tz ? tz : "";
        hadTz = tz != nullptr;
        ::setenv("TZ", "UTC", 1);
        ::tzset();
        // The contents have distinct lengths (11 and 10 bytes) that the size checks in
        // DirectoryRows rely on.
        put("kx/data/a1/master.dbf", "MASTERBYTES");
        put("kx/data/a1/Bills.DBF", "0123456789");
        put("kx/data/a1/notes.txt", "hello");
        put("kx/data/a1/README", "r");
        // A dot-name file is only listed when the "h" attribute is asked for.
        put("kx/data/a1/.hidden", "h");
        // A folder whose name contains a dot, so masks like "SUB.*" could match it if folders were
        // accepted.
        fs::create_directories(root / "kx/data/a1/sub.dir");
        put("kx/prog/sys2a.dbf", "menu");
    }
    void TearDown() override {
        xb::fCloseAll();
        xb::settings().defaultDir.clear();
        xb::settings().path.clear();
        if (hadTz)
            ::setenv("TZ", oldTz.c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
        TempDrive::TearDown();
    }
    // Sets a host file's last-write time to the given UTC moment.
    void touch(const std::string& rel, int y, int mo, int d, int h, int mi, int s) {
        struct tm t {};
        t.tm_year = y - 1900;
        t.tm_mon = mo - 1;
        t.tm_mday = d;
        t.tm_hour = h;
        t.tm_min = mi;
        t.tm_sec = s;
        struct timespec ts[2];
        // timegm reads the fields as UTC whatever TZ says, and the access and write times are set
        // alike.
        ts[0].tv_sec = ts[1].tv_sec = ::timegm(&t);
        ts[0].tv_nsec = ts[1].tv_nsec = 0;
        ASSERT_EQ(::utimensat(AT_FDCWD, (root / rel).c_str(), ts, 0), 0);
    }
    std::string oldTz;
    bool hadTz = false;
};

TEST(Wildcards, DosMatching) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    };
    // Matching ignores case. "*.*" also matches names without a dot, "?" stands for exactly one
    // character, and an empty pattern matches only an empty name.
    const std::vector<Case> cases = {
        {"*.*", "master.dbf", true},
        {"*.*", "README", true},
        {"*", "a.b.c", true},
        {"*.DBF", "master.dbf", true},
        {"*.dbf", "Bills.DBF", true},
        {"*.DBF", "notes.txt", false},
        {"MAST*.*", "master", true},
        {"M?STER.DBF", "master.dbf", true},
        {"M?STER.DBF", "mster.dbf", false},
        {"???.TXT", "abc.txt", true},
        {"???.TXT", "abcd.txt", false},
        {"*.D*", "x.dbt", true},
        {"A*B*C", "aXXbYYc", true},
        {"A*B*C", "aXXbYY", false},
        {"NOTES.TXT", "notes.txt", true},
        {"NOTES", "notes.txt", false},
        {"", "", true},
        {"", "a", false},
    };
    for (const auto& c : cases) EXPECT_EQ(xb::wildMatch(c.pattern, c.name), c.match) << c.pattern << " vs " << c.name;
}

TEST_F(Files, FileWithAndWithoutWildcards) {
    struct Case {
        const char* mask;
        bool found;
    };
    const std::vector<Case> cases = {
        {"C:\\KX\\DATA\\A1\\MASTER.DBF", true},
        {"c:/kx/data/a1/bills.dbf", true},
        {"C:\\KX\\DATA\\A1\\*.DBF", true},
        {"C:\\KX\\DATA\\A1\\M?STER.*", true},
        {"C:\\KX\\DATA\\A1\\*.NTX", false},
        {"C:\\KX\\DATA\\A1\\SUB.DIR", false},  // a folder is not a file
        {"C:\\KX\\DATA\\A1\\SUB.*", false},
        {"C:\\KX\\DATA\\A1", false},
        {"C:\\KX\\NOWHERE\\*.*", false},
        {"D:\\MASTER.DBF", false},  // unmapped drive
        {"", false},
        {"MASTER.DBF", false},  // not in C:\ (the current directory)
    };
    for (const auto& c : cases) EXPECT_EQ(xb::fileExists(c.mask), c.found) << c.mask;

    // Bare names: the current directory, then SET DEFAULT, then SET PATH.
    ASSERT_TRUE(xb::changeDosDir("C:\\KX\\DATA\\A1"));
    EXPECT_TRUE(xb::fileExists("master.dbf"));
    EXPECT_TRUE(xb::fileExists("*.txt"));
    // SYS2A.DBF lives in kx/prog, which is neither the current directory nor on any search list
    // yet.
    EXPECT_FALSE(xb::fileExists("SYS2A.DBF"));
    // The entries are separated by semicolons, and a missing folder in the list is passed over.
    xb::settings().path = "C:\\NONE;C:\\KX\\PROG";
    EXPECT_TRUE(xb::fileExists("SYS2A.DBF"));
    EXPECT_TRUE(xb::fileExists("SYS2?.DBF"));
    // memoRead finds a bare name through SET PATH as fileExists does.
    EXPECT_EQ(xb::memoRead("sys2a.dbf"), "menu");
    xb::settings().path.clear();
    xb::settings().defaultDir = "C:\\KX\\PROG\\";
    EXPECT_TRUE(xb::fileExists("SYS2A.DBF"));
    EXPECT_FALSE(xb::fileExists("MASTER.DBF"));
    // With a path in it, the name resolves from the current folder A1 to kx/data/prog, which does
    // not exist, and SET DEFAULT is not tried.
    EXPECT_FALSE(xb::fileExists("..\\PROG\\MASTER.DBF"));  // a path is not looked up in SET DEFAULT
    EXPECT_TRUE(xb::fileExists("..\\A1\\MASTER.DBF"));
}

TEST_F(Files, DirectoryRows) {
    touch("kx/data/a1/master.dbf", 2024, 3, 31, 23, 59, 58);
    touch("kx/data/a1/Bills.DBF", 1999, 12, 1, 0, 0, 1);
    ::chmod((root / "kx/data/a1/Bills.DBF").c_str(), 0444);

    auto names = [](const std::vector<xb::DirEntry>& rows) {
        std::string s;
        for (const auto& r : rows) s += r.name + "|";
        return s;
    };
    struct Case {
        const char* mask;
        const char* attrs;
        const char* names;
    };
    // Rows sort byte-wise, so upper case comes before lower case and ".hidden" comes first. A
    // trailing backslash lists the folder. Attribute letters are accepted in either case. A folder
    // named without wildcards yields its own row only when "D" is given.
    const std::vector<Case> cases = {
        {"C:\\KX\\DATA\\A1\\*.*", "", "Bills.DBF|README|master.dbf|notes.txt|"},
        {"C:\\KX\\DATA\\A1\\", "", "Bills.DBF|README|master.dbf|notes.txt|"},
        {"C:\\KX\\DATA\\A1\\*.DBF", "", "Bills.DBF|master.dbf|"},
        {"C:\\KX\\DATA\\A1\\*.*", "D", "Bills.DBF|README|master.dbf|notes.txt|sub.dir|"},
        {"C:\\KX\\DATA\\A1\\*.*", "hd", ".hidden|Bills.DBF|README|master.dbf|notes.txt|sub.dir|"},
        {"C:\\KX\\DATA\\A1\\MASTER.DBF", "", "master.dbf|"},
        {"C:\\KX\\DATA\\A1", "", ""},  // a folder without "D"
        {"C:\\KX\\DATA\\A1", "D", "a1|"},
        {"C:\\KX\\NOWHERE\\*.*", "", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(names(xb::directory(c.mask, c.attrs)), c.names) << c.mask;

    EXPECT_TRUE(xb::directory("C:\\KX\\NOWHERE\\*.*").empty());
    // An empty listing from a missing folder leaves error 3.
    EXPECT_EQ(xb::fError(), 3);

    auto rows = xb::directory("C:\\KX\\DATA\\A1\\*.*", "D");
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0].name, "Bills.DBF");
    EXPECT_EQ(rows[0].size, 10);
    // The date and time come from the write time set by touch, read in UTC.
    EXPECT_EQ(rows[0].date, xb::dateEncode(1999, 12, 1));
    EXPECT_EQ(rows[0].time, "00:00:01");
    // The read-only file shows "RA". A writable file shows only "A", and a folder shows "D" with
    // size 0.
    EXPECT_EQ(rows[0].attributes, "RA");
    EXPECT_EQ(rows[2].name, "master.dbf");
    EXPECT_EQ(rows[2].size, 11);
    EXPECT_EQ(rows[2].date, xb::dateEncode(2024, 3, 31));
    EXPECT_EQ(rows[2].time, "23:59:58");
    EXPECT_EQ(rows[2].attributes, "A");
    EXPECT_EQ(rows[4].name, "sub.dir");
    EXPECT_EQ(rows[4].size, 0);
    EXPECT_EQ(rows[4].attributes, "D");

    // The same facts one file at a time; missing files.
    EXPECT_EQ(xb::fileSize("C:\\KX\\DATA\\A1\\MASTER.DBF"), 11);
    EXPECT_EQ(xb::fileDate("C:\\KX\\DATA\\A1\\MASTER.DBF"), xb::dateEncode(2024, 3, 31));
    EXPECT_EQ(xb::fileTime("C:\\KX\\DATA\\A1\\MASTER.DBF"), "23:59:58");
    // The failure values differ by call: -1 for a size, 0 for a date and an empty string for a
    // time.
    EXPECT_EQ(xb::fileSize("C:\\KX\\DATA\\A1\\NONE.DBF"), -1);
    EXPECT_EQ(xb::fError(), 2);
    EXPECT_EQ(xb::fileDate("C:\\KX\\NOPE\\NONE.DBF"), 0);
    EXPECT_EQ(xb::fError(), 3);
    EXPECT_EQ(xb::fileTime("C:\\KX\\DATA\\A1\\NONE.DBF"), "");
}

TEST_F(Files, MemoReadAndWrite) {
    // The explicit length keeps the bytes after the embedded NUL, which the literal alone would
    // cut off.
    const std::string text = std::string("line 1\r\nline \xBA 2\r\n\0end", 21);
    ASSERT_TRUE(xb::memoWrit("C:\\KX\\DATA\\A1\\NEW.TXT", text));
    // Made in lower case, ends with the end-of-file byte, read back without it.
    EXPECT_TRUE(fs::exists(root / "kx/data/a1/new.txt"));
    // The default write adds a trailing 0x1A byte, and memoRead removes it, so the text
    // round-trips.
    EXPECT_EQ(slurp(root / "kx/data/a1/new.txt"), text + "\x1A");
    EXPECT_EQ(xb::memoRead("c:\\kx\\data\\a1\\New.Txt"), text);

    // Writing over a file whose host name has another case replaces that file.
    ASSERT_TRUE(xb::memoWrit("C:\\KX\\DATA\\A1\\bills.dbf", "xyz", false));
    EXPECT_EQ(slurp(root / "kx/data/a1/Bills.DBF"), "xyz");
    EXPECT_FALSE(fs::exists(root / "kx/data/a1/bills.dbf"));

    // Failures leave things as they were and say why.
    EXPECT_FALSE(xb::memoWrit("C:\\KX\\NOPE\\X.TXT", "x"));
    EXPECT_EQ(xb::fError(), 3);
    EXPECT_FALSE(fs::exists(root / "kx/nope"));
    EXPECT_FALSE(xb::memoWrit("C:\\KX\\DATA\\A1\\SUB.DIR", "x"));
    EXPECT_EQ(xb::fError(), 5);
    EXPECT_EQ(xb::memoRead("C:\\KX\\DATA\\A1\\NONE.TXT"), "");
    EXPECT_EQ(xb::fError(), 2);
    EXPECT_EQ(xb::memoRead("C:\\KX\\DATA\\A1\\SUB.DIR"), "");
    EXPECT_EQ(xb::fError(), 5);
    // An unmapped drive fails with 15 before any file is touched.
    EXPECT_EQ(xb::memoRead("Z:\\X.TXT"), "");
    EXPECT_EQ(xb::fError(), 15);
    // No temporary files are left behind.
    for (const auto& e : fs::directory_iterator(root / "kx/data/a1"))
        EXPECT_EQ(e.path().filename().string().rfind(".~", 0), std::string::npos) << e.path();
}

TEST_F(Files, EraseAndRename) {
    struct EraseCase {
        const char* name;
        int result;
        int error;
    };
    // The cases run in order, so the second erase of NOTES.TXT finds it already gone.
    const std::vector<EraseCase> erases = {
        {"C:\\KX\\DATA\\A1\\NOTES.TXT", 0, 0},
        {"C:\\KX\\DATA\\A1\\NOTES.TXT", -1, 2},  // already gone
        {"C:\\KX\\NOPE\\NOTES.TXT", -1, 3},
        {"C:\\KX\\DATA\\A1\\SUB.DIR", -1, 5},  // folders are not erased
        {"Q:\\X", -1, 15},
    };
    for (const auto& c : erases) {
        EXPECT_EQ(xb::fErase(c.name), c.result) << c.name;
        EXPECT_EQ(xb::fError(), c.error) << c.name;
    }
    EXPECT_FALSE(fs::exists(root / "kx/data/a1/notes.txt"));
    EXPECT_TRUE(fs::is_directory(root / "kx/data/a1/sub.dir"));

    // Rename: refused onto an existing name, the source stays.
    EXPECT_EQ(xb::fRename("C:\\KX\\DATA\\A1\\README", "C:\\KX\\DATA\\A1\\MASTER.DBF"), -1);
    EXPECT_EQ(xb::fError(), 5);
    EXPECT_EQ(slurp(root / "kx/data/a1/master.dbf"), "MASTERBYTES");
    EXPECT_TRUE(fs::exists(root / "kx/data/a1/README"));

    EXPECT_EQ(xb::fRename("C:\\KX\\DATA\\A1\\README", "C:\\KX\\DATA\\A1\\READ.ME"), 0);
    // A newly created target name is made in lower case on the host.
    EXPECT_TRUE(fs::exists(root / "kx/data/a1/read.me"));
    EXPECT_FALSE(fs::exists(root / "kx/data/a1/README"));
    // Into another folder, and a name that differs only in case.
    EXPECT_EQ(xb::fRename("C:\\KX\\DATA\\A1\\READ.ME", "C:\\KX\\PROG\\ReadMe.Txt"), 0);
    EXPECT_EQ(slurp(root / "kx/prog/readme.txt"), "r");
    // A rename that changes only case succeeds and leaves the single host file readme.txt.
    EXPECT_EQ(xb::fRename("C:\\KX\\PROG\\README.TXT", "C:\\KX\\PROG\\readme.TXT"), 0);
    EXPECT_TRUE(fs::exists(root / "kx/prog/readme.txt"));

    EXPECT_EQ(xb::fRename("C:\\KX\\DATA\\A1\\NONE", "C:\\KX\\DATA\\A1\\X"), -1);
    EXPECT_EQ(xb::fError(), 2);
    // A missing target folder fails with 3 and leaves the source where it was.
    EXPECT_EQ(xb::fRename("C:\\KX\\PROG\\README.TXT", "C:\\KX\\NOPE\\X"), -1);
    EXPECT_EQ(xb::fError(), 3);
    EXPECT_TRUE(fs::exists(root / "kx/prog/readme.txt"));
}

TEST_F(Files, LowLevelHandles) {
    int h = xb::fCreate("C:\\KX\\DATA\\A1\\LOW.BIN");
    ASSERT_GE(h, 0);
    EXPECT_EQ(xb::fError(), 0);
    EXPECT_TRUE(fs::exists(root / "kx/data/a1/low.bin"));
    EXPECT_EQ(xb::fWrite(h, std::string_view("abc\0def", 7), 7), 7);
    // Only the requested count is written: "XY" of "XYZ", so the file holds 9 bytes.
    EXPECT_EQ(xb::fWrite(h, "XYZ", 2), 2);
    EXPECT_EQ(xb::fSeek(h, 0, xb::FS_END), 9);
    EXPECT_EQ(xb::fSeek(h, 0), 0);
    // fReadStr stops at the NUL byte and returns "abc". The position moves only past those 3
    // bytes.
    EXPECT_EQ(xb::fReadStr(h, 100), "abc");
    EXPECT_EQ(xb::fSeek(h, 0, xb::FS_RELATIVE), 3);  // just after the text returned
    std::string buf;
    EXPECT_EQ(xb::fRead(h, buf, 100), 6);
    EXPECT_EQ(buf, std::string("\0defXY", 6));
    // Asking for a huge count at end of file returns 0 bytes read.
    EXPECT_EQ(xb::fRead(h, buf, 1000000000000LL), 0);  // at the end; no huge buffer
    EXPECT_EQ(xb::fSeek(h, -2, xb::FS_END), 7);
    // A move to before the start of the file fails with -1 and error 25.
    EXPECT_EQ(xb::fSeek(h, -100, xb::FS_RELATIVE), -1);
    EXPECT_EQ(xb::fError(), 25);
    EXPECT_TRUE(xb::fClose(h));
    // A closed handle is no longer valid, so the second close reports error 6.
    EXPECT_FALSE(xb::fClose(h));
    EXPECT_EQ(xb::fError(), 6);

    // Handles the runtime did not hand out never reach the host: standard input stays open.
    EXPECT_FALSE(xb::fClose(0));
    EXPECT_EQ(xb::fError(), 6);
    EXPECT_NE(::fcntl(0, F_GETFD), -1);
    EXPECT_EQ(xb::fWrite(1, "x"), 0);
    EXPECT_EQ(xb::fError(), 6);
    EXPECT_EQ(xb::fRead(12345, buf, 3), 0);
    EXPECT_EQ(xb::fError(), 6);

    // Open modes.
    int r = xb::fOpen("c:\\kx\\data\\a1\\Low.Bin");
    ASSERT_GE(r, 0);
    // The default open mode is read-only, so the write returns 0 with error 6.
    EXPECT_EQ(xb::fWrite(r, "zz"), 0);  // opened for reading
    EXPECT_EQ(xb::fError(), 6);
    EXPECT_EQ(xb::fRead(r, buf, 3), 3);
    EXPECT_EQ(buf, std::string("abc"));
    // A second handle on the same file opens while r is still open. Its write of "Q" at offset 0
    // replaces the 'a'.
    int w = xb::fOpen("C:\\KX\\DATA\\A1\\LOW.BIN", xb::FO_READWRITE | 64);
    ASSERT_GE(w, 0);
    EXPECT_EQ(xb::fWrite(w, "Q"), 1);
    EXPECT_TRUE(xb::fClose(w));
    EXPECT_TRUE(xb::fClose(r));
    EXPECT_EQ(slurp(root / "kx/data/a1/low.bin"), std::string("Qbc\0defXY", 9));

    struct OpenCase {
        const char* name;
        int mode;
        int error;
    };
    const std::vector<OpenCase> fails = {
        {"C:\\KX\\DATA\\A1\\NONE.BIN", xb::FO_READ, 2},
        {"C:\\KX\\NOPE\\NONE.BIN", xb::FO_READWRITE, 3},
        {"C:\\KX\\DATA\\A1\\SUB.DIR", xb::FO_READ, 5},
        {"Q:\\NONE.BIN", xb::FO_READ, 15},
    };
    for (const auto& c : fails) {
        EXPECT_EQ(xb::fOpen(c.name, c.mode), -1) << c.name;
        EXPECT_EQ(xb::fError(), c.error) << c.name;
    }
    // fCreate in a missing folder fails with 3, as the open cases do.
    EXPECT_EQ(xb::fCreate("C:\\KX\\NOPE\\NEW.BIN"), -1);
    EXPECT_EQ(xb::fError(), 3);

    // FCREATE truncates; a read-only file cannot be created over (when not running as root).
    h = xb::fCreate("C:\\KX\\DATA\\A1\\LOW.BIN");
    ASSERT_GE(h, 0);
    EXPECT_TRUE(xb::fClose(h));
    EXPECT_EQ(fs::file_size(root / "kx/data/a1/low.bin"), 0u);
    // Attribute 1 makes the new file read-only, yet the creating handle may still write to it.
    h = xb::fCreate("C:\\KX\\DATA\\A1\\RO.BIN", 1);
    ASSERT_GE(h, 0);
    EXPECT_EQ(xb::fWrite(h, "ok"), 2);  // the handle that made it may write
    EXPECT_TRUE(xb::fClose(h));
    // Root ignores permission bits, so the refusal is only checked for other users.
    if (::geteuid() != 0) {
        EXPECT_EQ(xb::fCreate("C:\\KX\\DATA\\A1\\RO.BIN"), -1);
        EXPECT_EQ(xb::fError(), 5);
    }
}

TEST_F(Files, MakeDirAndCopy) {
    // Both missing levels, B2 and WORK, are created, in lower case.
    EXPECT_TRUE(xb::makeDir("C:\\KX\\DATA\\B2\\WORK"));
    EXPECT_TRUE(fs::is_directory(root / "kx/data/b2/work"));
    EXPECT_TRUE(xb::makeDir("c:\\Kx\\Data\\B2\\"));                // exists already
    // A path through a regular file cannot be made. Only a nonzero error is required here.
    EXPECT_FALSE(xb::makeDir("C:\\KX\\DATA\\A1\\MASTER.DBF\\X"));  // a file in the way
    EXPECT_NE(xb::fError(), 0);
    EXPECT_FALSE(xb::makeDir("Q:\\X"));
    EXPECT_EQ(xb::fError(), 15);

    touch("kx/data/a1/master.dbf", 2020, 1, 2, 3, 4, 5);
    // One file into a folder keeps its name and its date, as DOS copy does.
    EXPECT_EQ(xb::copyFiles("C:\\KX\\DATA\\A1\\MASTER.DBF", "C:\\KX\\DATA\\B2"), 1);
    EXPECT_EQ(slurp(root / "kx/data/b2/master.dbf"), "MASTERBYTES");
    EXPECT_EQ(xb::fileDate("C:\\KX\\DATA\\B2\\MASTER.DBF"), xb::dateEncode(2020, 1, 2));
    EXPECT_EQ(xb::fileTime("C:\\KX\\DATA\\B2\\MASTER.DBF"), "03:04:05");
    // To a new name, then over it.
    EXPECT_EQ(xb::copyFiles("C:\\KX\\DATA\\A1\\NOTES.TXT", "C:\\KX\\DATA\\B2\\COPY.TXT"), 1);
    EXPECT_EQ(slurp(root / "kx/data/b2/copy.txt"), "hello");
    // The existing copy.txt is found regardless of case and overwritten.
    EXPECT_EQ(xb::copyFiles("C:\\KX\\DATA\\A1\\MASTER.DBF", "C:\\KX\\DATA\\B2\\copy.TXT"), 1);
    EXPECT_EQ(slurp(root / "kx/data/b2/copy.txt"), "MASTERBYTES");
    // Wildcards: files only, into a folder.
    EXPECT_EQ(xb::copyFiles("C:\\KX\\DATA\\A1\\*.*", "C:\\KX\\DATA\\B2\\WORK\\"), 4);
    EXPECT_EQ(xb::directory("C:\\KX\\DATA\\B2\\WORK\\").size(), 4u);
    // Several sources with a file name as target fail with -1 and error 3.
    EXPECT_EQ(xb::copyFiles("C:\\KX\\DATA\\A1\\*.DBF", "C:\\KX\\DATA\\B2\\ONE.DBF"), -1);
    EXPECT_EQ(xb::fError(), 3);
    // A mask matching nothing copies 0 files and sets error 2.
    EXPECT_EQ(xb::copyFiles("C:\\KX\\DATA\\A1\\*.NTX", "C:\\KX\\DATA\\B2"), 0);
    EXPECT_EQ(xb::fError(), 2);

    // Errors.
    EXPECT_EQ(xb::copyFiles("C:\\KX\\DATA\\A1\\NONE.DBF", "C:\\KX\\DATA\\B2"), -1);
    EXPECT_EQ(xb::fError(), 2);
    EXPECT_EQ(xb::copyFiles("C:\\KX\\DATA\\A1\\MASTER.DBF", "C:\\KX\\NOPE\\X.DBF"), -1);
    EXPECT_EQ(xb::fError(), 3);
    // Copying a file onto itself through its folder is refused with error 5, and its contents stay
    // intact.
    EXPECT_EQ(xb::copyFiles("C:\\KX\\DATA\\A1\\MASTER.DBF", "C:\\KX\\DATA\\A1"), -1);  // onto itself
    EXPECT_EQ(xb::fError(), 5);
    EXPECT_EQ(slurp(root / "kx/data/a1/master.dbf"), "MASTERBYTES");
}

TEST_F(Files, DiskSpace) {
    // The drive can be given as a letter or a number, and 0 means the current drive.
    EXPECT_GT(xb::diskSpace('C'), 0);
    EXPECT_GT(xb::diskSpace(3), 0);
    EXPECT_GT(xb::diskSpace(0), 0);  // the current drive
    EXPECT_EQ(xb::diskSpace('Q'), -1);
    EXPECT_EQ(xb::fError(), 15);
    EXPECT_EQ(xb::diskSpace(27), -1);
    // D is mapped, but to a host folder that does not exist, so it reports -1 as an unmapped drive
    // does.
    xb::setDriveMapping('D', root / "missing");
    EXPECT_EQ(xb::diskSpace('D'), -1);
}

}  // namespace
