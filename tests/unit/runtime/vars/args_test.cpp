// The typed reads of argument slots and the adapter that reads a C++ function's parameters from
// them: a slot not passed or of another type reads as the default, never as a stray value.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "runtime/vars/procs.h"

namespace {

using xb::Value;

TEST(Args, TypedReadsGiveTheDefaultForMissingAndOtherTypes) {
    xb::ArgList l{Value::str("ab "), Value::num(7.9), Value::logic(true), Value()};
    xb::Args a = l.args();
    struct Case {
        size_t slot;
        std::string text;
        double num;
        int integer;
        bool logic;
    };
    const Case cases[] = {
        {0, "ab ", -1, -1, false},  // text, untrimmed
        {1, "?", 7.9, 7, false},    // a number, truncated as an int
        {2, "?", -1, -1, true},     // a logical
        {3, "?", -1, -1, false},    // NIL passed
        {9, "?", -1, -1, false},    // not passed
    };
    for (const Case& c : cases) {
        EXPECT_EQ(a.text(c.slot, "?"), c.slot == 0 ? c.text : "?") << c.slot;
        EXPECT_EQ(a.num(c.slot, -1), c.num) << c.slot;
        EXPECT_EQ(a.integer(c.slot, -1), c.integer) << c.slot;
        EXPECT_EQ(a.logic(c.slot), c.logic) << c.slot;
    }
    EXPECT_EQ(a.text(1), "");
    EXPECT_EQ(a.integer(0), 0);
}

std::string joined;
std::string join(std::string_view s, int n, double d, bool b) {
    return std::string(s) + "|" + std::to_string(n) + "|" + std::to_string(d) + "|" + (b ? "T" : "F");
}
bool isEmpty(const std::string& s) { return s.empty(); }
int twice(int n) { return 2 * n; }
void remember(std::string_view s) { joined = std::string(s); }

TEST(Args, AdaptReadsTheParametersInOrderAndWrapsTheResult) {
    xb::ArgList full{Value::str("x"), Value::num(3), Value::num(1.5), Value::logic(true)};
    xb::Args a = full.args();
    EXPECT_EQ(xb::adapt<join>(a).s(), "x|3|1.500000|T");

    xb::ArgList wrong{Value::num(1), Value::str("3"), Value::logic(true), Value::num(1)};
    xb::Args w = wrong.args();
    EXPECT_EQ(xb::adapt<join>(w).s(), "|0|0.000000|F");

    xb::Args none;
    const Value e = xb::adapt<isEmpty>(none);
    ASSERT_TRUE(e.isLogic());
    EXPECT_TRUE(e.l());
    const Value t = xb::adapt<twice>(a);  // slot 0 holds text: the int reads as 0
    ASSERT_TRUE(t.isNum());
    EXPECT_EQ(t.n(), 0);

    EXPECT_TRUE(xb::adapt<remember>(a).isNil());
    EXPECT_EQ(joined, "x");
}

}  // namespace
