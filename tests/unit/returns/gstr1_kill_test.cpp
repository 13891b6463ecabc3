// GSTR-1 killed at each write into its folder: the run goes in a child process that is killed
// (SIGKILL) at its n-th write to a file of the return's folder, half of that write's bytes on the
// disk, for every n the whole run makes. After each kill every file of the folder is the earlier
// run's whole file, the new run's whole file, or not there: never empty or a part.
//
// The writes are counted by this program's own write(): the C library's, for every caller of it
// in the program (the runtime's files, streams of the C++ library), passes through it, and while
// a child is armed it looks at the folder of each file written to.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "gstr1run_fixture.h"

namespace {

// The folder whose writes are counted ("" while no child is armed), the writes met so far and the
// write the process is killed at.
char gFolder[PATH_MAX] = "";
std::atomic<long> gWrites{0};
long gKillAt = 0;

// True when the file open as fd lies in gFolder.
bool inFolder(int fd) {
    char link[64], path[PATH_MAX];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = ::readlink(link, path, sizeof path - 1);
    if (n <= 0) return false;
    path[n] = 0;
    const size_t len = std::strlen(gFolder);
    return std::strncmp(path, gFolder, len) == 0 && path[len] == '/';
}

}  // namespace

extern "C" ssize_t write(int fd, const void* bytes, size_t n) {
    if (gFolder[0] != 0 && inFolder(fd) && ++gWrites == gKillAt) {
        ::syscall(SYS_write, fd, bytes, n / 2);
        ::kill(::getpid(), SIGKILL);
    }
    return ::syscall(SYS_write, fd, bytes, n);
}

namespace {

namespace fs = std::filesystem;
using Files = std::map<std::string, std::string>;

class Gstr1Kill : public r1test::Gstr1Run {
protected:
    // The files of the return's folder by name (passing files left out).
    Files files() const {
        Files found;
        for (const auto& e : fs::directory_iterator(dir_ / "out")) {
            const std::string name = e.path().filename().string();
            if (name.rfind(".~", 0) != 0) found[name] = read(e.path());
        }
        return found;
    }
    void restore(const Files& f) const {
        for (const auto& e : fs::directory_iterator(dir_ / "out")) fs::remove_all(e.path());
        for (const auto& [name, bytes] : f) std::ofstream(dir_ / "out" / name, std::ios::binary) << bytes;
    }
    // Runs the return in a child killed at its killAt-th write into the folder (0: never); the
    // writes it made into the folder when it ran to its end, -1 when it was killed.
    long runKilledAt(long killAt) {
        int up[2];
        EXPECT_EQ(::pipe(up), 0);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(up[0]);
            r1test::RecordedBoxes boxes;
            const std::string folder = fs::canonical(dir_ / "out").string();
            gKillAt = killAt;
            gWrites = 0;
            std::snprintf(gFolder, sizeof gFolder, "%s", folder.c_str());
            run();
            gFolder[0] = 0;
            const long made = gWrites;
            (void)!::write(up[1], &made, sizeof made);
            ::_exit(0);
        }
        ::close(up[1]);
        long made = -1;
        if (::read(up[0], &made, sizeof made) != sizeof made) made = -1;
        ::close(up[0]);
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_EQ(made < 0, WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << killAt;
        return made;
    }
};

TEST_F(Gstr1Kill, EveryFileIsTheEarlierOrTheNewWholeAfterAKillAtEachWrite) {
    // The earlier run: one bill. The new run: two more, one of them to an unregistered party, so
    // that the sections' files and the JSON differ from the earlier ones.
    sale("0000001", 1, "20240405", "R0000", 1000);
    ASSERT_GE(runKilledAt(0), 1);
    const Files earlier = files();
    ASSERT_FALSE(earlier.empty());
    sale("0000002", 2, "20240410", "U2HOM", 500);
    sale("0000003", 3, "20240412", "R0000", 2500);
    // Each file as the new run writes it whole: the JSON run removes the sections it holds once
    // it is made, the CSV run keeps them.
    Files whole;
    std::map<std::string, std::pair<long, Files>> runs;
    for (const char* mhead : {"2", "1"}) {
        set("MHEAD", mhead);
        restore(earlier);
        const long writes = runKilledAt(0);
        ASSERT_GE(writes, long(kx::gstr1Sections().size()) + 1);  // each section, the list, and so on
        runs[mhead] = {writes, files()};
        for (const auto& [name, bytes] : files()) whole[name] = bytes;
    }
    for (const auto& [mhead, run] : runs) {
        SCOPED_TRACE("MHEAD " + mhead);
        set("MHEAD", mhead);
        for (long n = 1; n <= run.first; ++n) {
            SCOPED_TRACE(n);
            restore(earlier);
            ASSERT_EQ(runKilledAt(n), -1);
            for (const auto& [name, bytes] : files()) {
                const bool wasEarlier = earlier.count(name) && earlier.at(name) == bytes;
                const bool isNew = whole.count(name) && whole.at(name) == bytes;
                EXPECT_TRUE(wasEarlier || isNew) << name << " holds " << bytes.size() << " bytes";
            }
        }
        // Run to its end after the kills, the folder holds the new run's files.
        restore(earlier);
        EXPECT_EQ(runKilledAt(0), run.first);
        EXPECT_EQ(files(), run.second);
    }
}

}  // namespace
