// Passing files left by a writer that was stopped on the way (".~NAME.<process>.<n>" beside
// NAME) are removed by a later whole write of the same name, when they are long unwritten: over
// an hour by a process no longer running, over a day by any; one a lock is held on stays, as do
// the passing files of other names and of a running writer.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <string>

#include "runtime/sys/files.h"
#include "sys_test_util.h"

namespace fs = std::filesystem;

namespace {

class PassingFiles : public xbtest::TempDrive {
protected:
    // A process number no process has: a child that has ended and been reaped.
    static pid_t endedProcess() {
        const pid_t pid = ::fork();
        if (pid == 0) ::_exit(0);
        int status = 0;
        ::waitpid(pid, &status, 0);
        return pid;
    }
    // A passing file last written secondsAgo.
    void leave(const std::string& name, long secondsAgo) {
        put("out/" + name, "part of a file");
        const struct timespec when[2] = {{std::time(nullptr) - secondsAgo, 0}, {std::time(nullptr) - secondsAgo, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, (root / "out" / name).c_str(), when, 0), 0);
    }
};

TEST_F(PassingFiles, AWholeWriteRemovesThoseLongLeftByStoppedWriters) {
    const std::string ended = std::to_string(endedProcess());
    const std::string running = std::to_string(::getppid());
    constexpr long kHour = 3600, kDay = 24 * kHour;
    const struct {
        std::string name;
        long secondsAgo;
        bool stays;
    } cases[] = {
        {".~B2B_04.CSV." + ended + ".0", 2 * kHour, false},    // a stopped writer's, long left
        {".~b2b_04.csv." + ended, 2 * kHour, false},           // a print file's, in other case
        {".~B2B_04.CSV." + ended + ".3", 10 * 60, true},       // a stopped writer's, but lately written
        {".~B2B_04.CSV." + running + ".1", 2 * kHour, true},   // a running writer's
        {".~B2B_04.CSV." + running + ".2", 2 * kDay, false},   // a day unwritten, whoever's
        {".~B2B_04.CSV.x" + ended, 2 * kDay, true},            // not a process number
        {".~B2B_04.CSV." + ended + ".tmp", 2 * kDay, true},    // not a count of writes
        {".~HSN_04.CSV." + ended + ".0", 2 * kDay, true},      // another file's
        {".~B2B_04.CSV.BAK." + ended + ".0", 2 * kDay, true},  // another file's, longer name
    };
    for (const auto& c : cases) leave(c.name, c.secondsAgo);
    put("out/B2B_04.CSV", "the earlier file");
    ASSERT_TRUE(xb::memoWrit("C:\\OUT\\B2B_04.CSV", "the new file", false));
    EXPECT_EQ(slurp(root / "out" / "B2B_04.CSV"), "the new file");
    for (const auto& c : cases) EXPECT_EQ(fs::exists(root / "out" / c.name), c.stays) << c.name;
    // The write's own passing file is gone too.
    size_t left = 0;
    for (const auto& e : fs::directory_iterator(root / "out")) left += e.path().filename().string().rfind(".~", 0) == 0;
    EXPECT_EQ(left, 6u);
}

// A passing file a lock is held on is another writer's at work: it stays however old it is.
TEST_F(PassingFiles, OneUnderALockStays) {
    const std::string name = ".~BILL.PRN." + std::to_string(endedProcess()) + ".0";
    leave(name, 3 * 24 * 3600);
    int ready[2], done[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(done), 0);
    const pid_t holder = ::fork();
    if (holder == 0) {
        ::close(ready[0]);
        ::close(done[1]);
        const int fd = ::open((root / "out" / name).c_str(), O_RDWR);
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        const char said = fd >= 0 && ::fcntl(fd, F_SETLK, &lock) == 0 ? '1' : '0';
        (void)!::write(ready[1], &said, 1);
        char c;
        (void)!::read(done[0], &c, 1);
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(done[0]);
    char said = 0;
    ASSERT_EQ(::read(ready[0], &said, 1), 1);
    ASSERT_EQ(said, '1');
    EXPECT_TRUE(xb::memoWrit("C:\\OUT\\BILL.PRN", "printed", false));
    EXPECT_TRUE(fs::exists(root / "out" / name));
    ::close(done[1]);
    int status = 0;
    ::waitpid(holder, &status, 0);
    ::close(ready[0]);
    // The lock let go, the next write removes it.
    EXPECT_TRUE(xb::memoWrit("C:\\OUT\\BILL.PRN", "printed again", false));
    EXPECT_FALSE(fs::exists(root / "out" / name));
}

}  // namespace
