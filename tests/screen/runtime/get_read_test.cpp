// Field editing through READ on the headless terminal.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "runtime/term/get.h"
#include "runtime/value/dates.h"
#include "screen_harness.h"

namespace {

using kxtest::ScreenHarness;
using xb::Value;

// Drives field editing and READ on a headless terminal by feeding key scripts through
// ScreenHarness, then checking the edited variables, the screen text and attributes, and what
// readModal and lastKey report. FnBlock wraps a std::function as a code block, so lambdas can
// serve as VALID checks and SET KEY procedures, and block() turns one into a Value. readOne puts a
// single Get at row 5, column 10 and returns the variable after the read, while Form lays three
// fields on rows 2 to 4 for moving between them. GetFixture sets dd/mm/yy dates with no century
// and an epoch of 1950 before each test. Tests that change confirm, READEXIT, key bindings or the
// key filter set them back before they end.
class FnBlock : public xb::CodeBlock {
public:
    explicit FnBlock(std::function<Value(std::span<Value>)> f) : f_(std::move(f)) {}
    // The arguments go to the wrapped function as they come: VALID hands the value being checked
    // in a[0], and the SET KEY test reads the variable's name from index 2.
    Value call(std::span<Value> a) override { return f_(a); }

private:
    std::function<Value(std::span<Value>)> f_;
};
Value block(std::function<Value(std::span<Value>)> f) { return Value::block(std::make_shared<FnBlock>(std::move(f))); }

// Reads one field at (5, 10) and returns the variable afterwards.
Value readOne(ScreenHarness& h, Value v, const std::string& pic, std::string_view keys, bool* ok = nullptr) {
    // h.run returns false when the key script runs out before the lambda returns. The Get is built
    // on v inside the lambda and v is what comes back, so the test sees the edit through v.
    bool done = h.run(keys, [&] {
        std::vector<xb::Get> gets;
        gets.emplace_back(5, 10, v, pic, "V");
        xb::readModal(gets);
    });
    // ok may be null when the caller does not care whether the read finished.
    if (ok) *ok = done;
    return v;
}

struct GetFixture : ::testing::Test {
    ScreenHarness h;
    GetFixture() {
        // Two-digit years go through the epoch, so a typed 24 is read as 2024; for example, 150324
        // becomes 20240315.
        xb::settings().dateFormat = "dd/mm/yy";
        xb::settings().century = false;
        xb::settings().epoch = 1950;
    }
};

TEST_F(GetFixture, TextFieldsInOverwriteAndInsertMode) {
    struct Case {
        const char* value;
        const char* pic;
        const char* keys;
        const char* want;
    } cases[] = {
        {"ABCDE", "", "xy{Enter}", "xyCDE"},
        {"ABCDE", "@!", "xy{Enter}", "XYCDE"},
        {"ABCDE", "", "{Ins}Z{Enter}", "ZABCD"},     // insert pushes the rest right
        {"ABCDE", "", "{End}{BS}{Enter}", "ABCE "},  // End stands on the last letter of a full field
        {"ABCDE", "", "{Right}{Del}{Enter}", "ACDE "},
        {"ABCDE", "", "{Right 2}{Ctrl-Y}{Enter}", "AB   "},
        {"ABCDE", "", "{Right}{Right}{Left}q{Enter}", "AqCDE"},
        {"ABCDE", "", "{Home}{End}z", "ABCDz"},
        {"AB   ", "", "{End}c{Enter}", "ABc  "},
        {"ABCDE", "@K", "q{Enter}", "q    "},  // @K: the first key clears
        {"ABCDE", "@K", "{Right}q{Enter}", "AqCDE"},
        {"12345", "@R 99-999", "9876{Enter}", "98765"},  // literal shown, not kept
        {"AB-CD", "XX-XX", "1234", "12-34"},
        {"abc", "!!!", "xyz", "XYZ"},                 // typing past the end leaves
        {"ABC", "AAA", "1a2b3c", "abc"},              // letters only
        {"ABCDE", "", "xy{Esc}", "ABCDE"},            // Esc drops the changes
        {"ABCDE", "", "xy{Ctrl-U}{Enter}", "ABCDE"},  // undo
        {"ABCDE", "", "{Ctrl-Right}q", "ABCDq"},
        {"AB DE", "", "{Ctrl-Right}q{Enter}", "AB qE"},
    };
    // Each case gets a fresh harness, so leftover keys or screen contents from one case cannot
    // reach the next. keysLeft of zero proves the whole script was used, even in the cases that
    // leave by typing past the field's end instead of pressing Enter.
    for (const auto& c : cases) {
        ScreenHarness hh;
        bool ok = false;
        Value v = readOne(hh, Value::str(c.value), c.pic, c.keys, &ok);
        EXPECT_TRUE(ok) << c.keys;
        EXPECT_EQ(v.s(), c.want) << c.value << " " << c.pic << " " << c.keys;
        EXPECT_EQ(hh.keysLeft(), 0u) << c.keys;
    }
}

TEST_F(GetFixture, NumbersTypedOverAPictureWithADecimalPoint) {
    struct Case {
        double value;
        const char* pic;
        const char* keys;
        double want;
        const char* shown;
    } cases[] = {
        {0, "999999.99", "12.5{Enter}", 12.5, "    12.50"},
        {0, "999999.99", "12{Enter}", 12, "    12.00"},
        {0, "999999.99", ".75{Enter}", 0.75, "     0.75"},
        {123.45, "999999.99", "7{Enter}", 7, "     7.00"},  // the first digit clears
        {123.45, "999999.99", "{Enter}", 123.45, "   123.45"},
        {123.45, "999999.99", "{Right}{Right}{Right}{Right}8{Enter}", 183.45, "   183.45"},  // moved first: no clearing
        {0, "999999.99", "-7.25{Enter}", -7.25, "    -7.25"},
        {0, "99,999.99", "1234.5{Enter}", 1234.5, " 1,234.50"},
        {5, "9999", "42{Enter}", 42, "  42"},
        {0, "999.99", "12.345", 12.34, " 12.34"},  // typed past the end: leaves
    };
    // Each value starts with two decimals. The shown text is compared over its own width at the
    // field's place, so the picture's leading spaces and grouping comma are checked too: 1234.5
    // under 99,999.99 reads " 1,234.50".
    for (const auto& c : cases) {
        ScreenHarness hh;
        xb::settings().dateFormat = "dd/mm/yy";
        Value v = readOne(hh, Value::num(c.value, 2), c.pic, c.keys);
        EXPECT_NEAR(v.n(), c.want, 1e-9) << c.pic << " " << c.keys;
        EXPECT_EQ(hh.text(5, 10, int(std::string(c.shown).size())), c.shown) << c.keys;
    }
    // Without a picture the field takes the number's width and decimals.
    Value n = readOne(h, Value::numw(3.5, 8, 2), "", "42.1{Enter}");
    EXPECT_NEAR(n.n(), 42.1, 1e-9);
    EXPECT_EQ(n.rawWidth(), 8);
    EXPECT_EQ(h.text(5, 10, 8), "   42.10");
}

TEST_F(GetFixture, DatesWithAndWithoutCentury) {
    // With century off, six digits fill dd/mm/yy: 150324 becomes 15 March 2024, shown as 15/03/24.
    Value d = readOne(h, Value::date(0), "", "150324{Enter}");
    EXPECT_EQ(xb::dateToDtos(d.j()), "20240315");
    EXPECT_EQ(h.text(5, 10, 8), "15/03/24");
    // With century on, the field is ten characters wide and takes a four-digit year, so 1999 is
    // kept as typed rather than passed through the epoch.
    xb::settings().century = true;
    ScreenHarness h2;
    Value d2 = readOne(h2, Value::date(xb::dateFromDtos("20240101")), "", "15031999{Enter}");
    EXPECT_EQ(xb::dateToDtos(d2.j()), "19990315");
    EXPECT_EQ(h2.text(5, 10, 10), "15/03/1999");
    // A blank date is the empty date.
    ScreenHarness h3;
    // Ctrl-Y blanks the field, and a blank date is stored as the empty date, 0.
    Value d3 = readOne(h3, Value::date(xb::dateFromDtos("20240101")), "", "{Ctrl-Y}{Enter}");
    EXPECT_EQ(d3.j(), 0);
}

TEST_F(GetFixture, AnImpossibleDateIsRefusedAndValidChecksTheRest) {
    // 31/02 is not a date: the field stays; Ctrl-Y and a good date leave it.
    Value d = readOne(h, Value::date(0), "", "310224{Ctrl-Y}290224");
    EXPECT_EQ(xb::dateToDtos(d.j()), "20240229");
    EXPECT_EQ(h.keysLeft(), 0u);
    // VALID refuses a date before 2024 until a later one is typed.
    ScreenHarness h2;
    Value v = Value::date(0);
    int validCalls = 0;
    // 01/01/23 fills the field but fails VALID, so the read stays. Home goes back to the start,
    // and 010124 typed over it passes and ends the read. That makes two VALID calls, one per
    // attempt to leave.
    bool done = h2.run("010123{Home}010124", [&] {
        std::vector<xb::Get> gets;
        gets.emplace_back(5, 10, v, "", "V");
        gets[0].valid(block([&](std::span<Value> a) {
            ++validCalls;
            return Value::logic(a[0].j() >= xb::dateFromDtos("20240101"));
        }));
        EXPECT_TRUE(xb::readModal(gets));
    });
    EXPECT_TRUE(done);
    EXPECT_EQ(validCalls, 2);
    EXPECT_EQ(xb::dateToDtos(v.j()), "20240101");
}

TEST_F(GetFixture, Logicals) {
    struct Case {
        bool value;
        const char* pic;
        const char* keys;
        bool want;
        const char* shown;
    } cases[] = {
        {false, "", "T", true, "T"},        {true, "", "n{Enter}", false, "F"}, {false, "Y", "y", true, "Y"},
        {true, "Y", "x{Enter}", true, "Y"}, {true, "L", "f", false, "F"},
    };
    // With no picture the field shows T or F, and with Y it shows Y or N. A key that is not an
    // answer, such as x, leaves the value as it was.
    for (const auto& c : cases) {
        ScreenHarness hh;
        Value v = readOne(hh, Value::logic(c.value), c.pic, c.keys);
        EXPECT_EQ(v.l(), c.want) << c.keys;
        EXPECT_EQ(hh.text(5, 10, 1), c.shown) << c.keys;
    }
}

// Three fields on rows 2 to 4; returns what the read returned.
struct Form {
    // Each value is three letters long, so typing three letters fills a field.
    Value a = Value::str("aaa"), b = Value::str("bbb"), c = Value::str("ccc");
    std::vector<xb::Get> gets;
    Form() {
        gets.emplace_back(2, 5, a, "", "A");
        gets.emplace_back(3, 5, b, "", "B");
        gets.emplace_back(4, 5, c, "", "C");
    }
};

TEST_F(GetFixture, ReadMovesBetweenFieldsAndEndsOnItsKeys) {
    {  // Enter past the last field ends the read.
        ScreenHarness hh;
        Form f;
        bool upd = false;
        // x overwrites a's first letter, and the second Enter passes b unchanged. z edits c, and
        // the last Enter, past the last field, ends the read with lastKey 13.
        EXPECT_TRUE(hh.run("x{Enter}{Enter}z{Enter}", [&] { upd = xb::readModal(f.gets); }));
        EXPECT_TRUE(upd);
        EXPECT_TRUE(xb::updated());
        EXPECT_EQ(f.a.s() + f.b.s() + f.c.s(), "xaabbbzcc");
        EXPECT_EQ(xb::lastKey(), 13);
    }
    {  // Up on the first field stays there without READEXIT; Down past the last stays too.
        ScreenHarness hh;
        // READEXIT is shared state that a later block switches on, so it is set off here
        // explicitly.
        xb::readExit(0);
        Form f;
        EXPECT_TRUE(hh.run("{Up}q{Down}{Down}{Down}r{PgDn}", [&] { xb::readModal(f.gets); }));
        EXPECT_EQ(f.a.s(), "qaa");
        EXPECT_EQ(f.c.s(), "rcc");
    }
    {  // With READEXIT on, Up on the first field ends the read.
        ScreenHarness hh;
        xb::readExit(1);
        Form f;
        bool upd = true;
        // Nothing was changed before Up, so readModal returns false.
        EXPECT_TRUE(hh.run("{Up}", [&] { upd = xb::readModal(f.gets); }));
        EXPECT_FALSE(upd);
        EXPECT_EQ(xb::lastKey(), xb::K_UP);
        xb::readExit(0);
    }
    {  // Esc ends the read and drops the field being edited; fields left before keep theirs.
        ScreenHarness hh;
        Form f;
        // y typed in b is dropped by Esc, but readModal still returns true because a was changed.
        EXPECT_TRUE(hh.run("x{Enter}y{Esc}", [&] { EXPECT_TRUE(xb::readModal(f.gets)); }));
        EXPECT_EQ(f.a.s(), "xaa");
        EXPECT_EQ(f.b.s(), "bbb");
    }
    {  // PgUp keeps the field and ends the read; a field nobody changed leaves UPDATED() false.
        ScreenHarness hh;
        Form f;
        EXPECT_TRUE(hh.run("{Down}k{PgUp}", [&] { xb::readModal(f.gets); }));
        EXPECT_EQ(f.b.s(), "kbb");
        ScreenHarness h2;
        Form g;
        EXPECT_TRUE(h2.run("{PgDn}", [&] { EXPECT_FALSE(xb::readModal(g.gets)); }));
        EXPECT_FALSE(xb::updated());
    }
    {  // WHEN false skips a field in the direction of travel.
        ScreenHarness hh;
        Form f;
        // Enter from a skips b and lands on c, where z is typed. Up from c skips b back to a,
        // where y is typed. Enter skips b again, and the final Enter on c ends the read.
        f.gets[1].when([](xb::Get&) { return false; });
        EXPECT_TRUE(hh.run("{Enter}z{Up}y{Enter}{Enter}", [&] { xb::readModal(f.gets); }));
        EXPECT_EQ(f.a.s(), "yaa");
        EXPECT_EQ(f.b.s(), "bbb");
        EXPECT_EQ(f.c.s(), "zcc");
    }
    {  // Typing past the end moves on unless SET CONFIRM is on.
        ScreenHarness hh;
        // With confirm on, a full field does not move on: z is not taken, so a stays wxy. In the
        // second form BS and q still edit the full field, giving wxq.
        xb::settings().confirm = true;
        Form f;
        EXPECT_TRUE(hh.run("wxyz{Enter}{PgDn}", [&] { xb::readModal(f.gets); }));
        EXPECT_EQ(f.a.s(), "wxy");
        ScreenHarness h2;
        Form g;
        EXPECT_TRUE(h2.run("wxyz{BS}q{Enter}{PgDn}", [&] { xb::readModal(g.gets); }));
        EXPECT_EQ(g.a.s(), "wxq");
        EXPECT_EQ(f.b.s(), "bbb");
        xb::settings().confirm = false;
    }
}

TEST_F(GetFixture, TheActiveFieldIsDrawnEnhanced) {
    // The fifth colour pair, W+/B, colours unselected fields (0x1F), and the second, N/W, colours
    // the active one (0x70).
    xb::setColor("W/N,N/W,N,N,W+/B");
    Value a = Value::str("one"), b = Value::str("two");
    bool done = h.run("{Down}", [&] {
        std::vector<xb::Get> gets;
        gets.emplace_back(2, 5, a, "", "A");
        gets.emplace_back(3, 5, b, "", "B");
        // The single Down exhausts the script inside readModal. Catching KeysExhausted there lets
        // the screen be checked mid-read, and rethrowing makes h.run return false.
        try {
            xb::readModal(gets);
        } catch (const xb::KeysExhausted&) {
            EXPECT_EQ(h.attr(2, 5), 0x1F);  // unselected
            EXPECT_EQ(h.attr(3, 5), 0x70);  // enhanced: the active field
            EXPECT_EQ(h.cursorRow(), 3);
            EXPECT_EQ(h.cursorCol(), 5);
            throw;
        }
    });
    EXPECT_FALSE(done);
    EXPECT_EQ(h.row(3), "     two");
}

TEST_F(GetFixture, ASetKeyProcedureFiresDuringRead) {
    Value a = Value::str("abc"), b = Value::num(0, 2);
    std::string seenVar, seenValue;
    xb::KeyBindings saved = xb::saveKeyBindings();
    // The procedure runs on each F2, so the values seen are those of the last call, made on field
    // B.
    xb::setKey(xb::K_F2, block([&](std::span<Value> args) {
                   seenVar = args.size() > 2 ? args[2].s() : "";
                   seenValue = a.s();        // the field was stored before the procedure ran
                   b = Value::num(99.5, 2);  // the procedure may change a variable of the read
                   xb::dispOutAt(0, 0, "HOT");
                   return Value();
               }));
    // X overwrites a's first letter and the first F2 fires on A. Enter moves to B, where the
    // second F2 sets b to 99.5, which the field shows as "  99.50". The last Enter ends the read.
    bool done = h.run("X{F2}{Enter}{F2}{Enter}", [&] {
        std::vector<xb::Get> gets;
        gets.emplace_back(2, 5, a, "", "A");
        gets.emplace_back(3, 5, b, "9999.99", "B");
        xb::readModal(gets);
    });
    xb::restoreKeyBindings(saved);
    EXPECT_TRUE(done);
    EXPECT_EQ(seenVar, "B");
    EXPECT_EQ(seenValue, "Xbc");
    EXPECT_EQ(a.s(), "Xbc");
    EXPECT_NEAR(b.n(), 99.5, 1e-9);
    EXPECT_EQ(h.row(0), "HOT");
    EXPECT_EQ(h.text(3, 5, 7), "  99.50");
}

TEST_F(GetFixture, ScrollingFieldShowsItsWindow) {
    // @S8 shows a 20-character field through an 8-wide window. After twelve letters and Enter, the
    // field at rest shows its first eight.
    Value v = Value::str(std::string(20, ' '));
    bool done = h.run("abcdefghijkl{Enter}", [&] {
        std::vector<xb::Get> gets;
        gets.emplace_back(1, 0, v, "@S8", "S");
        xb::readModal(gets);
    });
    EXPECT_TRUE(done);
    EXPECT_EQ(v.s(), "abcdefghijkl        ");
    EXPECT_EQ(h.row(1), "abcdefgh");
}

}  // namespace

namespace {

TEST_F(GetFixture, ClearGetsFromAHotKeyEndsTheRead) {
    Value a = Value::str("abc"), b = Value::str("def");
    xb::KeyBindings saved = xb::saveKeyBindings();
    // readKill called from a hot key ends the read as CLEAR GETS would, without a further key.
    xb::setKey(xb::K_F10, block([](std::span<Value>) {
                   xb::readKill();
                   return Value();
               }));
    bool done = h.run("x{F10}", [&] {
        std::vector<xb::Get> gets;
        gets.emplace_back(2, 5, a, "", "A");
        gets.emplace_back(3, 5, b, "", "B");
        EXPECT_TRUE(xb::readModal(gets));  // the typed x was stored before the key's procedure
    });
    xb::restoreKeyBindings(saved);
    EXPECT_TRUE(done);
    EXPECT_EQ(a.s(), "xbc");
    EXPECT_EQ(h.keysLeft(), 0u);
}

TEST_F(GetFixture, CopyAndPasteThroughTheKeyFilter) {
    // Ctrl-C copies the active field, Ctrl-V types the clipboard; PgDn and Ins keep their work.
    xb::setKeyFilter([](xb::KeyEvent& ev) {
        if (!(ev.shift & xb::KS_CTRL)) return false;
        if (ev.code == xb::K_CTRL_C && xb::activeGet()) {
            xb::setClipboardText(xb::activeGet()->buffer());
            return true;
        }
        if (ev.code == xb::K_CTRL_V) {
            xb::keyboardAdd(xb::clipboardText());
            return true;
        }
        return false;
    });
    Value a = Value::str("HELLO"), b = Value::str("     ");
    bool done = h.run("{Ctrl-C}{Down}{Ctrl-V}{PgDn}", [&] {
        std::vector<xb::Get> gets;
        gets.emplace_back(2, 5, a, "", "A");
        gets.emplace_back(3, 5, b, "", "B");
        xb::readModal(gets);
    });
    // The filter is reset so later tests do not see it.
    xb::setKeyFilter({});
    EXPECT_TRUE(done);
    EXPECT_EQ(b.s(), "HELLO");
}

TEST_F(GetFixture, ExtraExitKeysLeaveLikeEnter) {
    Value a = Value::str("abc"), b = Value::str("def");
    bool done = h.run("x{Ctrl-Enter}y{Ctrl-Enter}", [&] {
        std::vector<xb::Get> gets;
        gets.emplace_back(2, 5, a, "", "A");
        gets.emplace_back(3, 5, b, "", "B");
        // Ctrl-Enter is made an exit key on each field: on a it moves to b, and on b, the last
        // field, it ends the read.
        gets[0].exitKeys({xb::K_CTRL_ENTER});
        gets[1].exitKeys({xb::K_CTRL_ENTER});
        xb::readModal(gets);
    });
    EXPECT_TRUE(done);
    EXPECT_EQ(a.s() + b.s(), "xbcyef");
    EXPECT_EQ(xb::lastKey(), xb::K_CTRL_ENTER);
}

TEST_F(GetFixture, NumbersAtRestShowTheirWholePicture) {
    Value a = Value::num(0, 2), b = Value::num(5, 2);
    bool done = h.run("{Enter}{Enter}", [&] {
        std::vector<xb::Get> gets;
        // Once both fields are left, @Z shows a zero as all blanks and @B shows 5 left-aligned as
        // "5.00   ".
        gets.emplace_back(2, 5, a, "@Z 9999.99", "A");
        gets.emplace_back(3, 5, b, "@B 9999.99", "B");
        xb::readModal(gets);
    });
    EXPECT_TRUE(done);
    EXPECT_EQ(h.text(2, 5, 7), "       ");
    EXPECT_EQ(h.text(3, 5, 7), "5.00   ");
}

}  // namespace
