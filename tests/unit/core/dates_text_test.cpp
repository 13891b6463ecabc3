// Dates, text and number conversions.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/corelib.h"
#include "core/dates_text.h"
#include "core/procs.h"
#include "runtime/term/format.h"
#include "runtime/value/dates.h"
#include "runtime/value/settings.h"
#include "runtime/vars/memvar.h"
#include "runtime/vars/procs.h"

namespace {

using xb::Value;

// The encoded day of 5 January 2024, which both the DTC cases and the by-name DTC call compare
// against.
const int32_t kJan5 = xb::dateEncode(2024, 1, 5);

// Writes a value as its type letter and text, "C:" plus the string or "D:" plus the eight-digit
// date, so one comparison checks both the type and the content; any other type shows only its
// letter, so a number's value is never compared.
std::string show(const Value& v) {
    switch (v.type()) {
    case xb::Type::Char:
        return "C:" + v.s();
    case xb::Type::Date:
        return "D:" + xb::dateToDtos(v.j());
    default:
        return std::string(1, v.typeLetter());
    }
}

// One DTC case: the value handed in, the action number and the show() text expected afterwards.
struct DtcCase {
    Value in;
    int action;
    std::string want;
};

// DTC rewrites its argument in place: action 0 turns eight-digit text into a date, action 1 turns
// a date into that text (the empty date into eight blanks), and actions 2 and 3 write dd/mm/yyyy
// and dd/mm/yy, while texts such as "A0000000" come back unchanged.
TEST(Dates, DtcConvertsInPlaceForEachAction) {
    const DtcCase cases[] = {
        {Value::date(kJan5), 1, "C:20240105"},
        {Value::date(0), 1, "C:        "},
        {Value::str("20240105"), 1, "C:20240105"},  // a text is left alone by action 1
        {Value::str("20240105"), 0, "D:20240105"},
        {Value::str("        "), 0, "D:        "},  // blank text: the empty date
        {Value::str(" 2024010"), 0, "D:        "},
        {Value::str("A0000000"), 0, "C:A0000000"},  // markers stay texts
        {Value::str(")"), 0, "C:)"},
        {Value::str("C9999999"), 0, "C:C9999999"},
        {Value::str("20240105"), 2, "C:05/01/2024"},
        {Value::str("20240105"), 3, "C:05/01/24"},
        {Value::str("(0000000"), 2, "C:(0000000"},
        {Value::str("B9999999"), 3, "C:B9999999"},
        {Value::str("        "), 2, "C:  /  /    "},
        {Value::date(kJan5), 2, "C:05/01/2024"},
    };
    for (const auto& c : cases) {
        // A copy, because DTC changes what it is given and the case table is const.
        Value v = c.in;
        kx::DTC(v, c.action);
        EXPECT_EQ(show(v), c.want) << show(c.in) << " action " << c.action;
    }
}

// Text is first cut or blank-padded to eight characters, so "2024010599" reads as 5 January 2024
// and "2024" as the empty date; unlike DTC, action 1 on anything but a date gives eight blanks.
TEST(Dates, Dtc0ReturnsWithSeparatorAndPadsTheText) {
    const struct {
        Value in;
        int action;
        const char* sep;
        std::string want;
    } cases[] = {
        {Value::str("20240105"), 2, "-", "C:05-01-2024"},
        {Value::str("20240105"), 3, ".", "C:05.01.24"},
        {Value::str("20240105"), 2, "/", "C:05/01/2024"},
        {Value::str("2024010599"), 0, "/", "D:20240105"},  // cut to eight characters
        {Value::str("2024"), 2, "/", "C:  /  /    "},      // padded: no date
        {Value::str("20240105"), 1, "/", "C:        "},    // not a date: eight blanks
        {Value::num(5), 1, "/", "C:        "},
        {Value::date(kJan5), 1, "/", "C:20240105"},
        {Value::str("A0000000"), 3, "-", "C:A0000000"},
    };
    for (const auto& c : cases) {
        Value in = c.in;
        Value out = kx::DTC0(in, c.action, c.sep);
        EXPECT_EQ(show(out), c.want) << show(c.in) << " action " << c.action;
        EXPECT_EQ(show(in), show(c.in)) << "DTC0 must not change its argument";
    }
}

// Day without a leading zero, the month's three-letter English name and the four-digit year; a
// blank date gives the empty string.
TEST(Dates, DtformatWritesDayMonthNameYear) {
    EXPECT_EQ(kx::DTFORMAT("20240105"), "5-Jan-2024");
    EXPECT_EQ(kx::DTFORMAT("20241231"), "31-Dec-2024");
    EXPECT_EQ(kx::DTFORMAT("19990910"), "10-Sep-1999");
    EXPECT_EQ(kx::DTFORMAT("        "), "");
}

// A two-digit year typed into a date field lands in the hundred years from fifty before today.
TEST(Dates, TwoDigitYearsLandInTheHundredYearsAroundToday) {
    struct Case {
        int todayYear;
        const char* typed;
        const char* dtos;
    } const cases[] = {
        {2026, "01/04/26", "20260401"}, {2026, "31/03/27", "20270331"},   {2026, "15/08/00", "20000815"},
        {2026, "29/02/24", "20240229"}, {2026, "31/12/75", "20751231"},   {2026, "01/01/76", "19760101"},
        {2026, "05/01/99", "19990105"}, {2026, "01/04/2026", "20260401"}, {2026, "01/04/1926", "19260401"},
        {2050, "01/04/99", "20990401"}, {2050, "01/04/00", "20000401"},   {2099, "01/04/49", "20490401"},
        {2000, "01/04/49", "20490401"}, {2000, "01/04/50", "19500401"},
    };
    for (const Case& c : cases) {
        // Only the year of today counts, so mid-June stands for it: in 2026 the years run from
        // 1976 to 2075, so "75" reads as 2075 and "76" as 1976; in 2000 they run from 1950 to
        // 2049. Four-digit years are taken as typed.
        const int epoch = kx::dateEntryEpoch(xb::dateEncode(c.todayYear, 6, 15));
        EXPECT_EQ(xb::dateToDtos(xb::ctodFormat(c.typed, "dd/mm/yy", epoch)), c.dtos)
            << c.typed << " in " << c.todayYear;
    }
}

// The programs' start-up puts their date fields on that window: this year's "yy" is this year.
TEST(Dates, DateFieldsReadThisYearsTwoDigitsAsThisYear) {
    // The settings are copied whole and put back at the end; this test has no ASSERT, so a failed
    // check still reaches the restore.
    xb::Settings saved = xb::settings();
    xb::settings().century = false;
    // With century off this sets the day-first two-digit format and puts entry on today's window.
    kx::useDisplayDates();
    EXPECT_EQ(xb::settings().dateFormat, "dd/mm/yy");
    const int year = xb::dateYear(xb::today());
    char typed[16];
    // Built from the real clock: in 2026 this types "15/06/26", which must read as 2026, and the
    // next one "27" as 2027, both inside the window.
    std::snprintf(typed, sizeof typed, "15/06/%02d", year % 100);
    EXPECT_EQ(xb::dateYear(xb::termfmt::ctod(typed, xb::termfmt::dateFormat())), year);
    std::snprintf(typed, sizeof typed, "15/06/%02d", (year + 1) % 100);
    EXPECT_EQ(xb::dateYear(xb::ctod(typed)), year + 1);
    xb::settings().century = true;
    // With century on, the same call widens the format to four-digit years.
    kx::useDisplayDates();
    EXPECT_EQ(xb::termfmt::dateFormat(), "dd/mm/yyyy");
    xb::settings() = saved;
}

// Trailing blanks of the whole text are cut before splitting and every empty piece is kept, so
// empty or all-blank text gives one empty piece rather than none.
TEST(Text, Split0KeepsEmptyParts) {
    using V = std::vector<std::string>;
    const struct {
        const char* text;
        const char* sep;
        V want;
    } cases[] = {
        {"a|b|", "|", V{"a", "b", ""}},
        {"", "|", V{""}},
        {"    ", "|", V{""}},
        {"|a", "|", V{"", "a"}},
        {"a||b", "|", V{"a", "", "b"}},
        {"a |b   ", "|", V{"a ", "b"}},  // trailing blanks of the text go, inner ones stay
        {"abc", "|", V{"abc"}},
        {"1,2,3", ",", V{"1", "2", "3"}},
    };
    for (const auto& c : cases) EXPECT_EQ(kx::SPLIT0(c.text, c.sep), c.want) << c.text;
}

TEST(Text, CleaningRoutines) {
    // The capital "A" is replaced too, and the line end and trailing blanks are dropped; in the
    // next case the last comma becomes a blank that the trim then cuts.
    EXPECT_EQ(kx::CHR_REPL("a-b\r\nA  ", "a", "x"), "x-bx");
    EXPECT_EQ(kx::CHR_REPL("AB,CD,", ",", " "), "AB CD");
    // Commas and the tab go, leaving "abc " whose trailing blank is cut; in the next case the
    // inner blanks and byte 0x0E are kept.
    EXPECT_EQ(kx::CHR_REMOVE("a,b\t,c ,", ","), "abc");  // tab (9) is a control character
    EXPECT_EQ(kx::CHR_REMOVE("a, b ,c\x0E", ","), "a b c\x0E");
    EXPECT_EQ(kx::REMSPLCHRW("A&B/C", {"&", "/"}), "A B C");
    // Letters only, digits and blanks dropped, then padded or cut to the width; width 0 neither
    // pads nor cuts.
    EXPECT_EQ(kx::GETALPHA("a1B c", 5), "aBc  ");
    EXPECT_EQ(kx::GETALPHA("abcdef", 3), "abc");
    EXPECT_EQ(kx::GETALPHA("a1b", 0), "ab");
    // Digits only: the minus sign goes with the rest.
    EXPECT_EQ(kx::GETNUMBER("a1-2 3x"), "123");
    // Lowercase letters and the blank go, capitals, digits and the underscore stay, and the name
    // is filled to its width with zeros: "Z9_" becomes "Z9_000".
    EXPECT_EQ(kx::GETNAME("aZ 9_x", 6), "Z9_000");
    EXPECT_EQ(kx::GETNAME("ABCDEFGH", 4), "ABCD");
    // An exact comparison: a trailing blank or a shorter text counts as different.
    EXPECT_TRUE(kx::STRCOMP("ab", "ab"));
    EXPECT_FALSE(kx::STRCOMP("ab", "ab "));
    EXPECT_FALSE(kx::STRCOMP("ab", "a"));
}

TEST(Numbers, MakestrDropsDecimalsOnlyWhenTheyDoNotFit) {
    const struct {
        double n;
        int w, d;
        std::string want;
    } cases[] = {
        {12345678.5, 10, 2, "  12345679"},
        {9999999.99, 10, 2, "9999999.99"},   // the largest that fits with decimals
        {9999999.994, 10, 2, "  10000000"},  // above the largest: no decimals
        {9999999.995, 10, 2, "  10000000"},
        {10000000, 10, 2, "  10000000"},
        {-999999.99, 10, 2, "-999999.99"},  // one place less for a negative number
        {-1000000.5, 10, 2, "  -1000001"},
        {12.5, 5, 1, " 12.5"},
        {1.005, 6, 2, "  1.01"},  // rounds half away on the written digits
        {-2.5, 4, 0, "  -3"},
        {0, 6, 2, "  0.00"},
        {12345678901.0, 10, 2, "**********"},  // does not fit at all
    };
    for (const auto& c : cases) EXPECT_EQ(kx::MAKESTR(c.n, c.w, c.d), c.want) << c.n;
    // With no decimals given, 12.5 is rounded to a whole 13.
    EXPECT_EQ(kx::MAKESTR(12.5, 5), "   13");
    // The Value form takes its decimals from the value and writes 13 characters here.
    EXPECT_EQ(kx::MAKESTR(Value::num(12.5, 2)), "        12.50");
}

// The cut goes toward zero, so -12.349 gives -12.34, not -12.35.
TEST(Numbers, RoundlowerCutsWithoutRounding) {
    const struct {
        double n;
        int d;
        double want;
    } cases[] = {
        {12.349, 2, 12.34},
        {-12.349, 2, -12.34},
        {12.999, 0, 12},
        {0.30000000000000004, 1, 0.3},
        {2.675, 2, 2.67},
        {1.2345671, 6, 1.234567},
        {1.23456789, 7, 1.23456789},       // more than six decimals: unchanged
        {123456789.129, 2, 123456789.12},  // large amounts are cut, not lost
        {9999999999.99, 1, 9999999999.9},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(kx::ROUNDLOWER(c.n, c.d), c.want) << c.n;
}

// Memory variables are cleared before and after so none is left from or leaks into another test;
// each word is stored with a leading blank, W00 being a single blank.
TEST(Numbers, EngSetsTheNumberWords) {
    xb::clearMemvars();
    kx::ENG();
    const struct {
        const char* name;
        const char* word;
    } cases[] = {
        {"W00", " "},         {"W01", " ONE"},    {"W11", " ELEVEN"}, {"W14", " FORTEEN"},
        {"W19", " NINETEEN"}, {"W20", " TWENTY"}, {"W40", " FORTY"},  {"W90", " NINETY"},
    };
    for (const auto& c : cases) {
        const Value* v = xb::findMemvar(c.name);
        ASSERT_NE(v, nullptr) << c.name;
        EXPECT_EQ(v->s(), c.word) << c.name;
    }
    // No variable is stored for 21.
    EXPECT_EQ(xb::findMemvar("W21"), nullptr);
    xb::clearMemvars();
}

// Feet and inches are written as feet.inches: INCH_DEC turns 5.06 into 5 + 6/12 = 5.5 and rounds
// to two places, so one inch gives 5.08; DEC_INCH rounds 5.99 feet, 11.88 inches, up to twelve,
// which carries into a sixth foot.
TEST(FeetInches, ConversionsBothWays) {
    const struct {
        const char* what;
        double (*fn)(double);
        double in, want;
    } cases[] = {
        {"INCH_DEC", kx::INCH_DEC, 5.01, 5.08}, {"INCH_DEC", kx::INCH_DEC, 5.06, 5.5},
        {"INCH_DEC", kx::INCH_DEC, 5.6, 5.5},  // "60" above "11": six inches
        {"INCH_DEC", kx::INCH_DEC, 5.11, 5.92}, {"INCH_DEC", kx::INCH_DEC, 5.12, 5.08},
        {"INCH_DEC", kx::INCH_DEC, 7, 7},       {"FT_DEC", kx::FT_DEC, 5.06, 5.5},
        {"FT_DEC", kx::FT_DEC, 5.01, 5.1},      {"FT_DEC", kx::FT_DEC, 5.11, 5.9},
        {"DEC_FT", kx::DEC_FT, 5.5, 5.6},       {"DEC_FT", kx::DEC_FT, 5.25, 5.3},
        {"DEC_INCH", kx::DEC_INCH, 5.5, 5.6},   {"DEC_INCH", kx::DEC_INCH, 5.25, 5.3},
        {"DEC_INCH", kx::DEC_INCH, 5.08, 5.01},  // one inch, not ten
        {"DEC_INCH", kx::DEC_INCH, 5.99, 6},     // twelve inches make the next foot
    };
    for (const auto& c : cases) EXPECT_NEAR(c.fn(c.in), c.want, 1e-9) << c.what << " " << c.in;

    // Unit "1" reads feet.inches, 5 × 12 + 6 = 66; unit "2" reads decimal feet, 5.5 × 12 = 66; the
    // other units shown pass the number through both ways.
    EXPECT_DOUBLE_EQ(kx::TO_INCH(5.06, "1"), 66);
    EXPECT_DOUBLE_EQ(kx::TO_INCH(5.6, "1"), 66);
    EXPECT_DOUBLE_EQ(kx::TO_INCH(5.5, "2"), 66);
    for (const char* unit : {"0", "3", "4", "9"}) {
        EXPECT_DOUBLE_EQ(kx::TO_INCH(5.5, unit), 5.5) << unit;
        EXPECT_DOUBLE_EQ(kx::FROM_INCH(66, unit), 66) << unit;
    }
    EXPECT_DOUBLE_EQ(kx::FROM_INCH(66, "1"), 5.6);
    EXPECT_DOUBLE_EQ(kx::FROM_INCH(66, "2"), 5.5);
    // Every inch count survives the way through the feet-and-inch form.
    for (int i = 0; i < 12; ++i) {
        // Each count from 60 to 71 comes back exactly; the decimal way passes INCH_DEC's two-place
        // rounding, hence the 0.005 allowance.
        double ftIn = kx::FROM_INCH(60 + i, "1");
        EXPECT_DOUBLE_EQ(kx::TO_INCH(ftIn, "1"), 60 + i) << i << " inches as " << ftIn;
        EXPECT_NEAR(kx::INCH_DEC(kx::DEC_INCH(5 + i / 12.0)), 5 + i / 12.0, 0.005) << i;
    }
}

// The procedures as stored text calls them: by name, with by-reference slots.
TEST(Procs, ConversionsAreCallableByName) {
    // Registered so that callProc finds these procedures by name.
    xb::registerProcs(kx::kCoreLibProcs);
    Value v = Value::str("20240105");
    // DTC's first argument goes by reference, so the call turns v itself from text into a date.
    xb::ArgList byRef;
    byRef.addRef(v);
    byRef.add(Value::num(0));
    xb::callProc("DTC", std::move(byRef));
    ASSERT_TRUE(v.isDate());
    EXPECT_EQ(v.j(), kJan5);

    Value r = xb::callProc("DTC0", {Value::str("20240105"), Value::num(2), Value::str("-")});
    EXPECT_EQ(r.s(), "05-01-2024");
    r = xb::callProc("DTC0", {Value::str("20240105"), Value::num(2)});
    EXPECT_EQ(r.s(), "05/01/2024");

    r = xb::callProc("SPLIT0", {Value::str("a|b|"), Value::str("|")});
    ASSERT_TRUE(r.isArray());
    ASSERT_EQ(r.a().items.size(), 3u);
    EXPECT_EQ(r.a().items[2].s(), "");

    // SPLIT fills the array passed by reference as its second argument; the separator comes third.
    Value list = Value::array();
    xb::ArgList split;
    split.add(Value::str("x,y"));
    split.addRef(list);
    split.add(Value::str(","));
    xb::callProc("SPLIT", std::move(split));
    ASSERT_EQ(list.a().items.size(), 2u);
    EXPECT_EQ(list.a().items[1].s(), "y");

    r = xb::callProc("MAKESTR", {Value::num(12.5, 1), Value::num(5)});
    EXPECT_EQ(r.s(), "   13");
    // The result carries the two decimals asked for, not the three of the argument.
    r = xb::callProc("ROUNDLOWER", {Value::num(12.349, 3), Value::num(2)});
    EXPECT_DOUBLE_EQ(r.n(), 12.34);
    EXPECT_EQ(r.dec(), 2);
}

}  // namespace
