#include "nodes.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <vector>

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
            int rc = 0;
            try {
                prepare(n);
                ::close(gate[1]);
                char c;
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

}  // namespace kxtest
