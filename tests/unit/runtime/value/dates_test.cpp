/*
 * Checks date text and date parts, clock texts, and the settings store with its listeners. Dates
 * are int32 values built by dateEncode, with 0 as the empty date. ctod and dtoc convert through
 * the current date format, century flag and epoch. Tests that change settings hold a SettingsGuard
 * for their length.
 */
#include <gtest/gtest.h>

#include "runtime/value/dates.h"
#include "runtime/value/setfn.h"
#include "value_test_util.h"

namespace {

using xb::Value;

// Shorthand for dateEncode from year, month and day.
int32_t ymd(int y, int m, int d) { return xb::dateEncode(y, m, d); }

TEST(Dates, DtocUnderFormatAndCentury) {
    valuetest::SettingsGuard g;
    int32_t d = ymd(2024, 1, 5);
    EXPECT_EQ(xb::dtoc(d), "01/05/24");  // the runtime's default format is mm/dd/yy
    xb::setPut(xb::SET_DATEFORMAT, Value::str("dd/mm/yy"));
    EXPECT_EQ(xb::dtoc(d), "05/01/24");
    // The empty date prints as blanks in the shape of the format.
    EXPECT_EQ(xb::dtoc(0), "  /  /  ");
    xb::setCentury(true);
    EXPECT_EQ(xb::dtoc(d), "05/01/2024");
    EXPECT_EQ(xb::dtoc(0), "  /  /    ");
    // setCentury widens the year letters of the stored format, so setGet reads back dd/mm/yyyy.
    EXPECT_EQ(xb::setGet(xb::SET_DATEFORMAT).s(), "dd/mm/yyyy");
    xb::setCentury(false);
    EXPECT_EQ(xb::dtoc(ymd(1999, 12, 31)), "31/12/99");
    // A format with four year letters turns the century on.
    xb::setPut(xb::SET_DATEFORMAT, Value::str("dd-mm-yyyy"));
    EXPECT_TRUE(xb::settings().century);
    EXPECT_EQ(xb::dtoc(d), "05-01-2024");
}

// For a two-digit year, epoch starts a 100-year window: under 1950, 49 becomes 2049 and 50 becomes
// 1950, while under 1900, 24 is 1924. Invalid text, days the month lacks and empty text all give
// the empty date, whose dtos is eight blanks.
TEST(Dates, CtodInvalidEmptyAndTwoDigitYears) {
    valuetest::SettingsGuard g;
    xb::setPut(xb::SET_DATEFORMAT, Value::str("dd/mm/yy"));
    struct Case {
        const char* text;
        int epoch;
        const char* dtos;
    } cases[] = {
        {"05/01/24", 1900, "19240105"}, {"05/01/24", 1950, "20240105"},
        {"05/01/49", 1950, "20490105"}, {"05/01/50", 1950, "19500105"},
        {"31/12/99", 1950, "19991231"}, {"05/01/2024", 1900, "20240105"},  // four digits are taken as written
        {"5/1/24", 1900, "19240105"},   {"29/02/23", 1950, "        "},    // not a leap year
        {"29/02/24", 1950, "20240229"}, {"31/04/24", 1950, "        "},
        {"00/01/24", 1950, "        "}, {"01/13/24", 1950, "        "},
        {"  /  /  ", 1950, "        "}, {"", 1950, "        "},
        {"ab/cd/ef", 1950, "        "}, {"12/05", 1950, "        "},
    };
    for (auto& c : cases) {
        xb::settings().epoch = c.epoch;
        EXPECT_EQ(xb::dateToDtos(xb::ctod(c.text)), c.dtos) << c.text << " epoch " << c.epoch;
    }
    // Under mm/dd/yy the same text reads the other way round.
    xb::setPut(xb::SET_DATEFORMAT, Value::str("mm/dd/yy"));
    xb::settings().epoch = 1950;
    // Under mm/dd/yy, 01/05/24 is January 5, and 13 is no month, so that text gives the empty
    // date.
    EXPECT_EQ(xb::dateToDtos(xb::ctod("01/05/24")), "20240105");
    EXPECT_EQ(xb::dateToDtos(xb::ctod("13/05/24")), "        ");
}

TEST(Dates, PartsAndNames) {
    int32_t d = ymd(2024, 1, 5);  // a Friday
    EXPECT_EQ(xb::dateDay(d), 5);
    EXPECT_EQ(xb::dateMonth(d), 1);
    EXPECT_EQ(xb::dateYear(d), 2024);
    // dateDow counts Sunday as 1, so Friday is 6. The empty date gives 0, empty names and year 0.
    EXPECT_EQ(xb::dateDow(d), 6);
    EXPECT_EQ(xb::cdow(d), "Friday");
    EXPECT_EQ(xb::cmonth(d), "January");
    EXPECT_EQ(xb::dateDow(ymd(2000, 1, 2)), 1);  // Sunday
    EXPECT_EQ(xb::dateDow(0), 0);
    EXPECT_EQ(xb::cdow(0), "");
    EXPECT_EQ(xb::cmonth(0), "");
    EXPECT_EQ(xb::dateYear(0), 0);
}

// Only the shape is checked, since the values depend on when the test runs: eight characters as
// hh:mm:ss, and seconds within one day.
TEST(Dates, ClockTexts) {
    std::string t = xb::timeText();
    ASSERT_EQ(t.size(), 8u);
    EXPECT_EQ(t[2], ':');
    EXPECT_EQ(t[5], ':');
    double s = xb::secondsOfDay();
    EXPECT_GE(s, 0);
    EXPECT_LT(s, 86400);
    EXPECT_GT(xb::today(), ymd(2020, 1, 1));
}

// setPut returns the value from before the change, and a logical setting also accepts the text
// off.
TEST(Settings, SetReturnsTheOldValue) {
    valuetest::SettingsGuard g;
    EXPECT_EQ(xb::setGet(xb::SET_DECIMALS).n(), 2);
    EXPECT_EQ(xb::setGet(xb::SET_EPOCH).n(), 1900);
    EXPECT_EQ(xb::setGet(xb::SET_DATEFORMAT).s(), "mm/dd/yy");
    EXPECT_FALSE(xb::setPut(xb::SET_EXACT, Value::logic(true)).l());
    EXPECT_TRUE(xb::settings().exact);
    EXPECT_TRUE(xb::setPut(xb::SET_EXACT, Value::str("off")).l());
    EXPECT_FALSE(xb::settings().exact);
    EXPECT_EQ(xb::setPut(xb::SET_DECIMALS, Value::num(4)).n(), 2);
    EXPECT_EQ(xb::settings().decimals, 4);
    EXPECT_EQ(xb::setPut(xb::SET_DECIMALS, Value::str("x")).n(), 4);  // wrong type: unchanged
    EXPECT_EQ(xb::settings().decimals, 4);
    // The old value is the default color string, and setting a single pair replaces the whole
    // string.
    EXPECT_EQ(xb::setPut(xb::SET_COLOR, Value::str("W+/B")).s(), "W/N,N/W,N,N,N/W");
    EXPECT_EQ(xb::setGet(xb::SET_COLOR).s(), "W+/B");
    // An unknown id returns NIL.
    EXPECT_TRUE(xb::setGet(999).isNil());
    struct Case {
        int id;
        char type;
    } ids[] = {
        {1, 'L'},  {2, 'L'},  {3, 'N'},  {4, 'C'},  {5, 'N'},  {6, 'C'},  {7, 'C'},  {8, 'L'},  {9, 'L'},
        {10, 'L'}, {11, 'L'}, {12, 'L'}, {14, 'N'}, {15, 'C'}, {16, 'N'}, {17, 'L'}, {18, 'L'}, {19, 'C'},
        {20, 'C'}, {23, 'L'}, {24, 'C'}, {25, 'N'}, {26, 'L'}, {27, 'L'}, {28, 'L'}, {29, 'L'}, {30, 'L'},
        {32, 'L'}, {33, 'L'}, {35, 'L'}, {36, 'N'}, {37, 'L'}, {39, 'N'},
    };
    // Each listed id reads back as a value of its type letter: L for logical, N for numeric, C for
    // text.
    for (auto& c : ids) EXPECT_EQ(xb::setGet(c.id).typeLetter(), c.type) << c.id;
}

int g_heard = 0;
// Counts only SET_PRINTFILE changes, so other settings reaching the listener do not affect the
// check.
void listener(int id, const Value&) {
    if (id == xb::SET_PRINTFILE) ++g_heard;
}

TEST(Settings, ListenersHearChanges) {
    valuetest::SettingsGuard g;
    xb::addSetListener(listener);
    // The listener stays added after the test, so the check measures the change from before rather
    // than an absolute count.
    int before = g_heard;
    xb::setPut(xb::SET_PRINTFILE, Value::str("out.prn"));
    EXPECT_EQ(g_heard, before + 1);
}

}  // namespace
