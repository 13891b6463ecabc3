/*
 * Checks the text functions that work byte by byte: the bounds of SUBSTR, LEFT and RIGHT,
 * searching and replacing, case changes, padding and trimming that leave bytes above 127 alone,
 * EMPTY on every value type, and breaking memos into lines. Positions are 1-based, and counts out
 * of range shrink to what the text has instead of failing. Last come the row text types: ShortText
 * keeps a text up to its size inline and longer ones elsewhere, and copies of a SharedText share
 * one text.
 */
#include <gtest/gtest.h>

#include "runtime/value/short_text.h"
#include "runtime/value/strings.h"
#include "value_test_util.h"

namespace {

using xb::Value;

TEST(Strings, SubstrLeftRight) {
    // When has is false no count was passed and the slice runs to the end. A start of 0 acts as 1,
    // and a negative start counts from the end (-2 gives "EF"). A start before the text is cut
    // back to it. A start past the end or a negative count gives an empty text, and a count longer
    // than the rest stops at the end.
    struct Case {
        const char* s;
        long start;
        long count;
        bool has;
        const char* want;
    } cases[] = {
        {"ABCDEF", 2, 3, true, "BCD"},
        {"ABCDEF", 0, 2, true, "AB"},
        {"ABCDEF", -2, 0, false, "EF"},
        {"ABCDEF", -10, 2, true, "AB"},
        {"ABCDEF", 7, 1, true, ""},
        {"ABCDEF", 3, -1, true, ""},
        {"ABCDEF", 5, 10, true, "EF"},
        {"A\xBA"
         "B",
         2, 1, true, "\xBA"},
    };
    for (auto& c : cases) EXPECT_EQ(xb::substr(c.s, c.start, c.count, c.has), c.want) << c.s << c.start;
    EXPECT_EQ(xb::left("ABC", 2), "AB");
    EXPECT_EQ(xb::left("ABC", -1), "");
    EXPECT_EQ(xb::right("ABC", 2), "BC");
    EXPECT_EQ(xb::right("ABC", 9), "ABC");
}

TEST(Strings, SearchAndReplace) {
    // AT gives the 1-based position of the first match and RAT that of the last. An empty search
    // text, like no match, gives 0.
    EXPECT_EQ(xb::at("CD", "ABCDCD"), 3);
    EXPECT_EQ(xb::rat("CD", "ABCDCD"), 5);
    EXPECT_EQ(xb::at("", "ABC"), 0);
    EXPECT_EQ(xb::at("X", "ABC"), 0);
    // Without a replacement the matches are deleted. The fourth argument is the first match to
    // replace and the fifth is how many. A replacement that contains the search text is not
    // searched again, so "aaa" becomes six a's.
    EXPECT_EQ(xb::strtran("a.b.c", "."), "abc");
    EXPECT_EQ(xb::strtran("a.b.c.d", ".", "-", 2), "a.b-c-d");
    EXPECT_EQ(xb::strtran("a.b.c.d", ".", "-", 1, 2), "a-b-c.d");
    EXPECT_EQ(xb::strtran("aaa", "a", "aa"), "aaaaaa");
    EXPECT_EQ(xb::strtran("\xB3x\xB3", "\xB3", "|"), "|x|");
    // STUFF replaces the given number of bytes from the start with the insert. A start just past
    // the end appends, and a delete count past the end cuts the rest.
    EXPECT_EQ(xb::stuff("ABCDEF", 2, 3, "xy"), "AxyEF");
    EXPECT_EQ(xb::stuff("ABC", 4, 0, "D"), "ABCD");
    EXPECT_EQ(xb::stuff("ABC", 2, 10, ""), "A");
}

TEST(Strings, CaseTrimPadKeepHighBytes) {
    // upper and lower change only ASCII letters, so the bytes in hi pass through unchanged.
    const std::string hi = "\x80\x9A\xBA\xE9\xFF";
    EXPECT_EQ(xb::upper("ab\x81z" + hi), "AB\x81Z" + hi);
    EXPECT_EQ(xb::lower("AB\x9AZ" + hi), "ab\x9Az" + hi);
    EXPECT_EQ(xb::padr(hi, 7), hi + "  ");
    EXPECT_EQ(xb::padl("ab", 4, '\xC4'),
              "\xC4\xC4"
              "ab");
    // The extra pad byte of an odd gap goes to the right in padc. padl, like padr, cuts from the
    // right when the text is longer than the width.
    EXPECT_EQ(xb::padc("ab", 5, '*'), "*ab**");
    EXPECT_EQ(xb::padr("abcdef", 3), "abc");
    EXPECT_EQ(xb::padl("abcdef", 3), "abc");
    EXPECT_EQ(xb::padr("x", 0), "");
    EXPECT_EQ(xb::alltrim("  a b  "), "a b");
    EXPECT_EQ(xb::ltrim("  a "), "a ");
    EXPECT_EQ(xb::rtrim("  a "), "  a");
    // rtrim removes only the trailing blank and stops at the high byte.
    EXPECT_EQ(xb::rtrim("a\xFF "), "a\xFF");
    EXPECT_EQ(xb::replicate("\xCD", 3), "\xCD\xCD\xCD");
    EXPECT_EQ(xb::replicate("ab", 0), "");
    EXPECT_EQ(xb::space(3), "   ");
    EXPECT_EQ(xb::space(-1), "");
    EXPECT_EQ(xb::chr(186), "\xBA");
    // chr uses the code modulo 256, so 321 gives 'A'.
    EXPECT_EQ(xb::chr(256 + 65), "A");
    EXPECT_EQ(xb::asc("\xBA"), 186);
    EXPECT_EQ(xb::asc(""), 0);
    // The is-tests look only at the first byte, and a high byte is not a letter. An empty text is
    // not upper case.
    EXPECT_TRUE(xb::isAlpha("a1"));
    EXPECT_FALSE(xb::isAlpha("\x80"));
    EXPECT_TRUE(xb::isDigit("1a"));
    EXPECT_TRUE(xb::isUpper("Ab"));
    EXPECT_TRUE(xb::isLower("aB"));
    EXPECT_FALSE(xb::isUpper(""));
    // padText turns a number into its STR text without the leading blanks.
    EXPECT_EQ(xb::padText(Value::num(12.5, 2)), "12.50");
}

TEST(Strings, Empty) {
    // Blanks, tabs, CR and LF make a text empty, while a high byte does not. A zero number is
    // empty whatever its decimals, as are date 0, false, an array of no elements and an empty
    // memo.
    struct Case {
        Value v;
        bool empty;
    } cases[] = {
        {Value(), true},
        {Value::str(""), true},
        {Value::str(" \t\r\n"), true},
        {Value::str(" a"), false},
        {Value::str("\xFF"), false},
        {Value::num(0, 2), true},
        {Value::num(0.001, 3), false},
        {Value::date(0), true},
        {Value::date(2451545), false},
        {Value::logic(false), true},
        {Value::logic(true), false},
        {Value::array(0), true},
        {Value::array(1), false},
        {Value::memo(""), true},
    };
    for (auto& c : cases) EXPECT_EQ(xb::isEmpty(c.v), c.empty) << c.v.typeLetter();
}

TEST(Strings, MemoLines) {
    // Lines wrap at word breaks with their trailing blank kept, and memoline pads each line to the
    // width. A line past the last is all blanks.
    std::string memo = "The quick brown fox\r\njumps";
    EXPECT_EQ(xb::mlcount(memo, 10), 3);
    EXPECT_EQ(xb::memoline(memo, 10, 1), "The quick ");
    EXPECT_EQ(xb::memoline(memo, 10, 2), "brown fox ");
    EXPECT_EQ(xb::memoline(memo, 10, 3), "jumps     ");
    EXPECT_EQ(xb::memoline(memo, 10, 4), "          ");
    EXPECT_EQ(xb::mlcount(""), 0);
    // A word longer than the line is cut.
    EXPECT_EQ(xb::mlcount("abcdefghijkl", 5), 3);
    EXPECT_EQ(xb::memoline("abcdefghijkl", 5, 3), "kl   ");
    // Soft returns are ignored; HARDCR makes them hard.
    std::string soft = std::string("one\x8D\ntwo");
    EXPECT_EQ(xb::mlcount(soft, 20), 1);
    EXPECT_EQ(xb::hardcr(soft), "one\r\ntwo");
    EXPECT_EQ(xb::mlcount(xb::hardcr(soft), 20), 2);
    // The fourth argument is the tab size, so a tab at column 2 moves to column 5.
    EXPECT_EQ(xb::memoline("a\tb", 10, 1, 4), "a   b     ");
}

// Row texts: a short text kept inline up to its size and on the heap past it, never cut, through
// copies, moves and assignments between lengths; a shared text held once by every copy. Both
// compare and join as the std::string of the same text does.
TEST(RowTexts, ReadAndCompareAsTheirStrings) {
    // The lengths straddle the inline size 8: 0, 1, 5, exactly 8, 9 and 43.
    const std::string texts[] = {"", "A", "S0001", "20261215", "123456789", std::string(40, 'x') + "end"};
    for (const std::string& s : texts) {
        xb::ShortText<8> t = s;
        EXPECT_EQ(t.view(), s);
        EXPECT_EQ(t.size(), s.size());
        EXPECT_EQ(t.empty(), s.empty());
        xb::ShortText<8> copy = t, moved = std::move(copy);
        EXPECT_EQ(moved.str(), s);
        for (const std::string& other : texts) {
            xb::ShortText<8> u = other;
            // Every assignment is run between every pair of lengths, so a text moves inline to
            // outside and back in each direction.
            u = t;  // over a text of any length
            EXPECT_EQ(u.str(), s);
            u = std::string_view(other);
            EXPECT_EQ(u.str(), other);
            u = std::move(moved);
            EXPECT_EQ(u.str(), s);
            moved = u;
            EXPECT_EQ(t == other, s == other);
            EXPECT_EQ(t < other, s < other);
            EXPECT_EQ(other < t, other < s);
            EXPECT_EQ(t + other, s + other);
            EXPECT_EQ(other + t, other + s);
            EXPECT_EQ(t + "|" + xb::ShortText<8>(other), s + "|" + other);
        }
        // Copies of a SharedText point at the same bytes, which is checked by comparing c_str
        // pointers. The empty text is left out of that check.
        const xb::SharedText shared(s), again = shared;
        EXPECT_EQ(again.str(), s);
        EXPECT_EQ(again.empty(), s.empty());
        if (!s.empty()) {
            EXPECT_EQ(again.c_str(), shared.c_str());  // one text, held once
        }
        EXPECT_TRUE(shared == t);
        EXPECT_EQ(shared + "-", s + "-");
    }
    EXPECT_TRUE(xb::ShortText<8>(std::string_view()).empty());  // a view of nothing at all
    xb::SharedText owner("kept");
    {
        // a is taken from owner before owner is reassigned, and must still read "kept" afterward.
        const xb::SharedText a = owner;
        owner = xb::SharedText("other");
        EXPECT_EQ(a.str(), "kept");  // a copy outlives the one it was taken from
    }
    EXPECT_EQ(owner.str(), "other");
}

}  // namespace
