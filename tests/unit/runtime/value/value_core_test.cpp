/*
 * Checks the core Value type: dates kept as day numbers and converted to and from eight-digit DTOS
 * text, copies of an array that share the same elements while copies of a text are separate, and
 * the default width of numbers.
 */
#include <gtest/gtest.h>

#include "runtime/value/value.h"

namespace {

TEST(ValueCore, DatesRoundTripThroughDtos) {
    struct Case {
        const char* dtos;
        bool valid;
    } cases[] = {
        {"20240229", true},  {"20230229", false}, {"19000101", true},  {"99991231", true},
        {"00000101", false}, {"2024013 ", false}, {"        ", false}, {"20241301", false},
    };
    for (auto& c : cases) {
        int32_t j = xb::dateFromDtos(c.dtos);
        EXPECT_EQ(j != 0, c.valid) << c.dtos;
        if (c.valid) {
            EXPECT_EQ(xb::dateToDtos(j), c.dtos);
        }
    }
    EXPECT_EQ(xb::dateToDtos(0), "        ");
    EXPECT_EQ(xb::dateFromDtos("20240301") - xb::dateFromDtos("20240228"), 2);
}

// The write through b shows up in a. The append to t's text does not reach s.
TEST(ValueCore, CopiesShareArraysAndOwnText) {
    xb::Value a = xb::Value::array(2);
    xb::Value b = a;
    b.a().items[0] = xb::Value::str("x");
    EXPECT_EQ(a.a().items[0].s(), "x");
    xb::Value s = xb::Value::str("\xBA\xB3");
    xb::Value t = s;
    t.sref() += "!";
    EXPECT_EQ(s.s(), "\xBA\xB3");
    EXPECT_EQ(t.s(), "\xBA\xB3!");
}

TEST(ValueCore, DefaultNumberWidth) {
    // Ten integer places, or twenty past ten digits, plus a point and the decimals: 1 decimal
    // gives 12. numw keeps the width it is given.
    EXPECT_EQ(xb::Value::num(5).width(), 10);
    EXPECT_EQ(xb::Value::num(1.5, 1).width(), 12);
    EXPECT_EQ(xb::Value::num(12345678901.0).width(), 20);
    EXPECT_EQ(xb::Value::numw(3, 6, 2).width(), 6);
}

}  // namespace
