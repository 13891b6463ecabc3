// Several LAN nodes of a test at once: forked processes that each prepare (open their tables),
// wait at one gate until every node is forked, then run their part together.
#pragma once

#include <functional>
#include <string>

namespace kxtest {

// Runs body(n) for n in [0, nodes) in forked processes released together; prepare(n) runs in the
// node before the gate. A node ends cleanly unless body throws or a test expectation fails in it;
// the test fails for every node that does not.
void runNodes(int nodes, const std::function<void(int)>& prepare, const std::function<void(int)>& body);

// Another node, a forked process with the table (a DBF path) open shared on its own: asked, it
// tries the table's lock once and lets it go. The descriptors it inherited are let go without
// touching their locks, so the test may close and open its own tables while the node runs.
class LockProbe {
public:
    explicit LockProbe(const std::string& table);
    ~LockProbe();
    LockProbe(const LockProbe&) = delete;
    LockProbe& operator=(const LockProbe&) = delete;
    // True when the other node got the table's lock.
    bool otherNodeGetsTheLock();
    // Ends the node; true when it ended cleanly.
    bool finish();
    // While watching, each row of the account totals a posting writes asks the node once
    // (billing's account-row observer): the times asked and the times the node got the lock.
    void watchPostings();
    void stopWatching();
    int asked = 0, taken = 0;

private:
    int ask_ = -1, answer_ = -1;
    int pid_ = -1;
};

}  // namespace kxtest
