// Several LAN nodes of a test at once: forked processes that each prepare (open their tables),
// wait at one gate until every node is forked, then run their part together.
#pragma once

#include <functional>

namespace kxtest {

// Runs body(n) for n in [0, nodes) in forked processes released together; prepare(n) runs in the
// node before the gate. A node ends cleanly unless body throws or a test expectation fails in it;
// the test fails for every node that does not.
void runNodes(int nodes, const std::function<void(int)>& prepare, const std::function<void(int)>& body);

}  // namespace kxtest
