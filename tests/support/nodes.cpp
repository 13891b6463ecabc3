/*
 * Runs test code in forked processes. runNodes holds its nodes at one pipe whose read end reaches
 * end of file only once every write end is closed, so all bodies start together. LockProbe keeps
 * one forked process that answers each byte sent on one pipe with a lock try's result on the
 * other, and watchPostings routes billing's account-row observer to the watched probe through a
 * static pointer.
 */
#include "nodes.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <vector>

#include "billing/posting.h"
#include "runtime/dbf/dbf.h"

namespace kxtest {

void runNodes(int nodes, const std::function<void(int)>& prepare, const std::function<void(int)>& body) {
    int gate[2];
    ASSERT_EQ(::pipe(gate), 0);
    std::vector<pid_t> kids;
    for (int n = 0; n < nodes; ++n) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // The node leaves through _exit, which skips atexit handlers, so it never removes the
            // program's demo folder; its status is 1 on a throw or on any test failure recorded in
            // this process.
            int rc = 0;
            try {
                prepare(n);
                ::close(gate[1]);
                char c;
                // read returns 0 only after the parent and every node have closed their write ends
                // of the gate.
                while (::read(gate[0], &c, 1) > 0) {
                }  // every node starts when the gate closes
                body(n);
                xb::dbCloseAll();
            } catch (const std::exception& e) {
                std::fprintf(stderr, "node %d: %s\n", n + 1, e.what());
                rc = 2;
            }
            ::_exit(rc || ::testing::Test::HasFailure() ? 1 : 0);
        }
        kids.push_back(pid);
    }
    ::close(gate[0]);
    ::close(gate[1]);
    for (pid_t p : kids) {
        int st = 0;
        ASSERT_EQ(::waitpid(p, &st, 0), p);
        EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << "a node did not end cleanly";
    }
}

namespace {
LockProbe*& watching() {
    static LockProbe* p = nullptr;
    return p;
}
void askAtPosting(const std::string&, const std::string&, const std::string&) {
    if (LockProbe* p = watching()) {
        ++p->asked;
        if (p->otherNodeGetsTheLock()) ++p->taken;
    }
}
}  // namespace

LockProbe::LockProbe(const std::string& table) {
    int ask[2], answer[2];
    if (::pipe(ask) != 0 || ::pipe(answer) != 0) {
        ADD_FAILURE() << "pipe";
        return;
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        ADD_FAILURE() << "fork";
        return;
    }
    if (pid == 0) {
        // The node keeps only its two pipe ends; closing its copy of ask's write end lets the read
        // loop below see end of file once finish closes ask_.
        for (int fd = 3; fd < 1024; ++fd)
            if (fd != ask[0] && fd != answer[1]) ::close(fd);
        char c = xb::dbUseArea(true, table, "lockprobe", 1) ? 'r' : 'x';
        // The node says it has the table open before it is asked anything, so that its
        // opening never meets what the test does next.
        if (::write(answer[1], &c, 1) != 1 || c != 'r') ::_exit(3);
        // Each byte asked gets one lock try, released at once, and a reply of '1' when the lock
        // was got, '0' otherwise.
        while (::read(ask[0], &c, 1) == 1) {
            const bool got = xb::fLock();
            if (got) xb::dbUnlock();
            c = got ? '1' : '0';
            if (::write(answer[1], &c, 1) != 1) ::_exit(4);
        }
        ::_exit(0);
    }
    ::close(ask[0]);
    ::close(answer[1]);
    ask_ = ask[1];
    answer_ = answer[0];
    pid_ = pid;
    char c = 0;
    if (::read(answer_, &c, 1) != 1 || c != 'r') ADD_FAILURE() << "the other node could not open " << table;
}

LockProbe::~LockProbe() {
    stopWatching();
    finish();
}

bool LockProbe::otherNodeGetsTheLock() {
    char c = 't';
    if (ask_ < 0 || ::write(ask_, &c, 1) != 1 || ::read(answer_, &c, 1) != 1) {
        ADD_FAILURE() << "the other node does not answer";
        return false;
    }
    return c == '1';
}

bool LockProbe::finish() {
    // All three are reset, so later calls, the destructor's among them, return false at once; exit
    // codes 3 and 4 count as unclean.
    if (pid_ < 0) return false;
    ::close(ask_);  // the node ends
    int status = 0;
    ::waitpid(pid_, &status, 0);
    ::close(answer_);
    pid_ = ask_ = answer_ = -1;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void LockProbe::watchPostings() {
    watching() = this;
    kx::setAccountRowObserver(askAtPosting);
}

void LockProbe::stopWatching() {
    // Only the probe being watched clears the observer, so destroying another probe leaves it in
    // place.
    if (watching() != this) return;
    kx::setAccountRowObserver(nullptr);
    watching() = nullptr;
}

}  // namespace kxtest
