/*
 * Tests the array helpers on runtime Values: building, growing, deleting, inserting, scanning,
 * evaluating, sorting, copying and cloning. Arrays are shared by reference, so a helper given one
 * Value changes every copy of it. nums builds number arrays, and show renders one as
 * comma-separated text for compact checks.
 */
#include <gtest/gtest.h>

#include "runtime/value/arrays.h"
#include "value_test_util.h"

namespace {

using xb::Value;

Value nums(std::initializer_list<double> v) {
    std::vector<Value> items;
    for (double d : v) items.push_back(Value::num(d));
    return Value::array(std::move(items));
}

// Numbers show truncated to whole values, NIL as NIL, strings as written and any other type by its
// type letter.
std::string show(const Value& a) {
    std::string s;
    for (const auto& v : a.a().items) {
        if (!s.empty()) s += ",";
        if (v.isNil())
            s += "NIL";
        else if (v.isNum())
            s += std::to_string(long(v.n()));
        else if (v.isStr())
            s += v.s();
        else
            s += v.typeLetter();
    }
    return s;
}

TEST(Arrays, BuildGrowShrink) {
    Value a = xb::arrayNew({2, 3});
    ASSERT_EQ(a.a().items.size(), 2u);
    EXPECT_EQ(a.a().items[1].a().items.size(), 3u);
    Value b = a;
    xb::aadd(b, Value::str("x"));
    // b = a shares the array, so aadd through b grows a, and asize through a shrinks b.
    EXPECT_EQ(a.a().items.size(), 3u);  // shared by reference
    xb::asize(a, 1);
    EXPECT_EQ(b.a().items.size(), 1u);
    Value c = nums({1, 2, 3, 4});
    // adel removes item 2, keeps the length and pads the end with NIL. ains then shifts the rest
    // right and drops the last item.
    EXPECT_EQ(show(xb::adel(c, 2)), "1,3,4,NIL");
    EXPECT_EQ(show(xb::ains(c, 1)), "NIL,1,3,4");
    EXPECT_EQ(show(xb::ains(c, 9)), "NIL,1,3,4");  // out of range: unchanged
}

TEST(Arrays, AscanByValueAndBlock) {
    valuetest::SettingsGuard g;
    Value a = Value::array({Value::str("APPLE"), Value::num(5), Value::str("AP"), Value::date(7)});
    EXPECT_EQ(xb::ascan(a, Value::str("AP")), 1);  // = rule: "APPLE" = "AP"
    // The third argument starts the search at item 2; a count of 0, as two lines down, searches
    // nothing and gives 0.
    EXPECT_EQ(xb::ascan(a, Value::str("AP"), 2), 3);
    EXPECT_EQ(xb::ascan(a, Value::num(5)), 2);
    EXPECT_EQ(xb::ascan(a, Value::date(7)), 4);
    EXPECT_EQ(xb::ascan(a, Value::str("Z")), 0);
    EXPECT_EQ(xb::ascan(a, Value::str("AP"), 1, 0), 0);
    xb::settings().exact = true;
    // With exact on, AP no longer matches APPLE, and the search finds item 3.
    EXPECT_EQ(xb::ascan(a, Value::str("AP")), 3);
    Value blk = valuetest::block([](std::span<Value> args) { return Value::logic(args[0].isNum()); });
    // The block gets each item, and its first true result wins; item 2 is the only number.
    EXPECT_EQ(xb::ascan(a, blk), 2);
}

TEST(Arrays, AevalAsortAcopyAclone) {
    Value a = nums({3, 1, 2});
    double sum = 0;
    long lastIndex = 0;
    Value blk = valuetest::block([&](std::span<Value> args) {
        sum += args[0].n();
        lastIndex = long(args[1].n());
        return Value();
    });
    // aeval passes each item and its 1-based index, so the last index seen is 3.
    xb::aeval(a, blk);
    EXPECT_EQ(sum, 6);
    EXPECT_EQ(lastIndex, 3);
    EXPECT_EQ(show(xb::asort(a)), "1,2,3");
    Value desc = valuetest::block([](std::span<Value> args) { return Value::logic(args[0].n() > args[1].n()); });
    // The block returns true when its first argument should come first, which gives descending
    // order.
    EXPECT_EQ(show(xb::asort(a, 1, -1, desc)), "3,2,1");
    // A block that is not a strict order must not break the sort.
    Value loose = valuetest::block([](std::span<Value> args) { return Value::logic(args[0].n() <= args[1].n()); });
    Value big = Value::array(0);
    for (int i = 0; i < 200; ++i) xb::aadd(big, Value::num(i % 7));
    xb::asort(big, 1, -1, loose);
    EXPECT_EQ(big.a().items.size(), 200u);
    Value t = Value::array({Value::str("b"), Value::str("a"), Value::str("\xB3"), Value::str("C")});
    EXPECT_EQ(show(xb::asort(t)), "C,a,b,\xB3");
    Value part = nums({5, 4, 3, 2, 1});
    // Start 2 and count 3 sort only items 2 to 4.
    EXPECT_EQ(show(xb::asort(part, 2, 3)), "5,2,3,4,1");

    Value dst = nums({0, 0, 0, 0});
    // Copies two items from source item 2 into target positions 3 and 4.
    EXPECT_EQ(show(xb::acopy(nums({1, 2, 3}), dst, 2, 2, 3)), "0,0,2,3");
    Value nested = Value::array({Value::num(1), nums({2, 3})});
    Value clone = xb::aclone(nested);
    clone.a().items[1].a().items[0] = Value::num(9);
    EXPECT_EQ(nested.a().items[1].a().items[0].n(), 2);  // deep copy
}

}  // namespace
