// The format list: one column up to 21 entries and a second from the 22nd, Tab between active
// and all formats, F2 changing ACT; the copies box and the heading editor of a chosen format.
#include <string>
#include <vector>

#include "core/runstate_firm.h"
#include "print/format.h"
#include "print/section.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/strings.h"
#include "screen_harness.h"
#include "support/demo_firm.h"

namespace {

using xb::Value;

// Fixture that opens crforms, chforms and customer, declares the print run state and sets MUCODE
// to "0" before any list is shown.
class FormatList : public kxtest::DemoFirm {
protected:
    void SetUp() override {
        DemoFirm::SetUp();
        open("crforms");
        open("chforms");
        open("customer");
        kx::declarePrintRunState();
        kx::rs::MUCODE.set(Value::str("0"));
    }
    // Appends one format under code 011 with the letter as FNO. The name defaults to "FORMAT "
    // plus the letter, and the list shows it as name:letter:TXT:ACT.
    void format(char letter, const std::string& act, const std::string& name = "") {
        xb::dbSelectArea("crforms");
        ASSERT_TRUE(xb::dbAppend());
        xb::fieldPut("FCO", Value::str("011"));
        xb::fieldPut("FNO", Value::str(std::string(1, letter)));
        xb::fieldPut("FNA", Value::str(name.empty() ? std::string("FORMAT ") + letter : name));
        xb::fieldPut("ACT", Value::str(act));
        xb::fieldPut("PTR", Value::str("0"));
        xb::fieldPut("FHD1", Value::str("H"));
        // The row is committed and unlocked before the screen under test reads it.
        xb::dbCommit();
        xb::dbUnlock();
    }
    // Adds one chforms line keyed 011AH with the given ND1 text. The copies test expects PH401 to
    // be set once this line is present.
    void headerLine(const std::string& nd1) {
        xb::dbSelectArea("chforms");
        ASSERT_TRUE(xb::dbAppend());
        xb::fieldPut("NN", Value::str("011AH"));
        xb::fieldPut("SEQ", Value::num(5));
        xb::fieldPut("NR", Value::num(1));
        xb::fieldPut("ND1", Value::str(nd1));
        xb::dbCommit();
        xb::dbUnlock();
    }
    // Reads ACT by seeking 011 plus the letter in order 1 of crforms.
    std::string act(char letter) {
        xb::dbSelectArea("crforms");
        xb::dbSetOrder(1);
        xb::dbSeek(Value::str(std::string("011") + letter), 0);
        return xb::fieldGet("ACT").s();
    }
    // Searches the whole last screen the harness holds, not one row.
    bool shows(const kxtest::ScreenHarness& h, const std::string& text) {
        return h.dump().find(text) != std::string::npos;
    }
};

TEST_F(FormatList, TabAndF2) {
    format('A', "Y");
    format('B', "Y");
    format('C', "N");
    kxtest::ScreenHarness h;
    std::string key = "011";
    // An empty script ends the run while the list is shown, so run returns false and the screen
    // can be read.
    EXPECT_FALSE(h.run("", [&] { kx::RFORMAT(key); }));
    EXPECT_TRUE(shows(h, "FORMAT A:A:TXT:Y"));
    // At first only active formats are listed, so C with ACT "N" is absent.
    EXPECT_FALSE(shows(h, "FORMAT C:C:TXT:N"));
    EXPECT_NE(h.row(23).find("Select format"), std::string::npos);

    // Tab: every format; F2 on C with "Y" makes it active; Enter takes it.
    key = "011";
    // Tab lists every format, where C is third. After F2 and Y, Tab goes back to active formats,
    // where C is now also third, so Down 2 lands on it.
    ASSERT_TRUE(h.run({{"all formats", "{Tab}"},
                       {"to C", "{Down 2}"},
                       {"activate", "{F2}"},
                       {"answer", "Y"},
                       {"back to active ones, C now among them", "{Down 2}{Enter}"}},
                      [&] { kx::RFORMAT(key); }))
        << h.stoppedAt();
    EXPECT_EQ(act('C'), "Y");
    // The chosen letter is appended to the key passed in, so "011" becomes "011C"; HDR1 is that
    // key plus "H".
    EXPECT_EQ(key, "011C");
    EXPECT_EQ(kx::prs::HDR1.text(), "011CH");
}

TEST_F(FormatList, TheTwentySecondEntryStartsTheSecondColumn) {
    // Creates 25 active formats, A to Y.
    for (int i = 0; i < 25; ++i) format(char('A' + i), "Y");
    kxtest::ScreenHarness h;
    std::string key = "011";
    EXPECT_FALSE(h.run("", [&] { kx::RFORMAT(key); }));
    // text(row, column, length): entries 1 to 21 fill rows 2 to 22 at column 2, and entry 22, V,
    // starts the second column at row 2, column 41.
    EXPECT_EQ(h.text(2, 2, 16), "FORMAT A:A:TXT:Y");
    EXPECT_EQ(h.text(22, 2, 16), "FORMAT U:U:TXT:Y");
    EXPECT_EQ(h.text(2, 41, 16), "FORMAT V:V:TXT:Y");
    // Right from A moves across to the same row of the second column, which is V.
    ASSERT_TRUE(h.run("{Right}{Enter}", [&] { kx::RFORMAT(key); }));
    EXPECT_EQ(key, "011V");
}

TEST_F(FormatList, CopiesAndTheHeadingOfAFormat) {
    format('A', "Y");
    format('B', "Y");
    headerLine("H401+H400");
    kx::rs::SCN1.set(Value::logic(false));
    kxtest::ScreenHarness h;
    std::string key = "011";
    // Esc on the copies box keeps one copy and Esc on the heading writes nothing, so no 011AH row
    // appears in customer.
    ASSERT_TRUE(h.run({{"the list", "{Enter}"}, {"copies: Esc keeps one", "{Esc}"}, {"heading: Esc keeps it", "{Esc}"}},
                      [&] { kx::RFORMAT(key); }))
        << h.stoppedAt();
    EXPECT_EQ(xb::getMemvar("PH401").n(), 1);
    xb::dbSelectArea("customer");
    xb::dbSetOrder(1);
    EXPECT_FALSE(xb::dbSeek(Value::str("011AH"), 0));

    const std::string heading = std::string(35, 'a') + std::string(35, 'b') + std::string(35, 'c') +
                                "DDD";  // 139: the 140th would end the field
    // Typing 3 copies sets PH401 to 3, and the heading typed is stored on a 011AH row of customer.
    ASSERT_TRUE(h.run({{"the list", "{Enter}"}, {"copies", "3{Enter}"}, {"heading", heading + "{Enter}"}}, [&] {
        kx::RFORMAT(key);
    })) << h.stoppedAt();
    EXPECT_EQ(h.keysLeft(), 0u);
    EXPECT_EQ(xb::getMemvar("PH401").n(), 3);
    xb::dbSelectArea("customer");
    ASSERT_TRUE(xb::dbSeek(Value::str("011AH"), 0));
    // The heading is stored in 35-character pieces across CA1, CA4 and CA5, with the remainder in
    // CA6, padded, so it is right-trimmed before the check.
    EXPECT_EQ(xb::fieldGet("CA1").s(), std::string(35, 'a'));
    EXPECT_EQ(xb::fieldGet("CA4").s(), std::string(35, 'b'));
    EXPECT_EQ(xb::fieldGet("CA5").s(), std::string(35, 'c'));
    EXPECT_EQ(xb::rtrim(xb::fieldGet("CA6").s()), "DDD");
}

}  // namespace
