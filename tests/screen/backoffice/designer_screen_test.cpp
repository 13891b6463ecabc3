// The print-format designer driven by key scripts: the format list's keys, the settings form, the
// line form of a section and the preview.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "backoffice/designer.h"
#include "core/errhandler.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "print/section.h"
#include "runtime/dbf/dbf.h"
#include "runtime/sys/files.h"
#include "runtime/value/strings.h"
#include "screen_harness.h"
#include "support/demo_firm.h"
#include "support/tables.h"
#include "unit/backoffice/format_lines.h"

namespace {

using xb::Value;

// Fixture over the demo firm with the three format tables open: crforms holds one row per format,
// chforms the lines of each section and cvforms the variables. The helpers write rows straight
// into these tables before the designer runs, and read them back after it.
class Designer : public kxtest::DemoFirm {
protected:
    // The base SetUp must come first; the three tables are opened after it so they stay open under
    // their own aliases while DFORMAT runs.
    void SetUp() override {
        DemoFirm::SetUp();
        open("crforms");
        open("chforms");
        open("cvforms");
        kx::declarePrintRunState();
        kx::ERRORSYS();
        kx::rs::F_EDITOR.set(Value::str("1"));
    }
    // The key is split as code and letter, so "000A" stores FCO "000" and FNO "A". A key shorter
    // than three characters throws std::out_of_range; one of exactly three stores an empty FNO.
    // The defaults of length 11 and break 10 keep the break inside the page. alias lets the same
    // helper fill NRFORMS, whose fields are copied from crforms.
    static void format(const std::string& key, double length = 11, double brk = 10, const char* alias = "crforms") {
        xb::dbSelectArea(alias);
        // An ASSERT in a void helper ends only the helper on failure; the calling test goes on and
        // fails on its own checks.
        ASSERT_TRUE(xb::dbAppend());
        xb::fieldPut("FCO", Value::str(key.substr(0, 3)));
        xb::fieldPut("FNO", Value::str(key.substr(3, 1)));
        xb::fieldPut("FNA", Value::str("FORMAT " + key));
        xb::fieldPut("ACT", Value::str("Y"));
        xb::fieldPut("PTR", Value::str("1"));
        xb::fieldPut("FWD", Value::num(8));
        xb::fieldPut("FLN", Value::num(length));
        xb::fieldPut("FBR", Value::num(brk));
        xb::fieldPut("FHD1", Value::str("H"));
        xb::fieldPut("FHD2", Value::str("F"));
        xb::fieldPut("FHD3", Value::str("D"));
        xb::dbCommit();
        xb::dbUnlock();
    }
    // nn is the format key plus a section letter, as "000AH"; NR is always 1. sectionLines later
    // reads the line back as "seq:ND1".
    static void line(const std::string& nn, int seq, const std::string& nd1) {
        xb::dbSelectArea("chforms");
        ASSERT_TRUE(xb::dbAppend());
        xb::fieldPut("NN", Value::str(nn));
        xb::fieldPut("SEQ", Value::num(seq));
        xb::fieldPut("NR", Value::num(1));
        xb::fieldPut("ND1", Value::str(nd1));
        xb::dbCommit();
        xb::dbUnlock();
    }
    // fno's first three characters are the report code that variables() matches. FNO0 names the
    // format letter that owns the variable; the tests use "1" for a variable shared by every
    // format of the code.
    static void variable(const std::string& fno, const std::string& fvn, const std::string& fno0,
                         const std::string& type = "C", int size = 10, int dec = 0) {
        xb::dbSelectArea("cvforms");
        ASSERT_TRUE(xb::dbAppend());
        xb::fieldPut("FNO", Value::str(fno));
        xb::fieldPut("FVN", Value::str(fvn));
        xb::fieldPut("FVT", Value::str(type));
        xb::fieldPut("FVS", Value::num(size));
        xb::fieldPut("FVD", Value::num(dec));
        xb::fieldPut("FNO0", Value::str(fno0));
        xb::dbCommit();
        xb::dbUnlock();
    }
    // Makes the format of key a positioned one (output kind "A").
    static void positioned(const std::string& key) {
        ASSERT_TRUE(hasFormat(key));
        xb::dbRLock();
        xb::fieldPut("PTR", Value::str("A"));
        xb::dbCommit();
        xb::dbUnlock();
    }
    // The second test rejects a seek that stops on a record with a different key. On success the
    // area stays on the record, and callers read its fields straight away.
    static bool hasFormat(const std::string& key) {
        xb::dbSelectArea("crforms");
        xb::dbSetOrder(1);
        return xb::dbSeek(Value::str(key), 0) && xb::fieldGet("FCO").s() + xb::fieldGet("FNO").s() == key;
    }
    static std::vector<std::string> lines(const std::string& nn) { return designertest::sectionLines(nn); }
    // The variables of the report code as "FVN/FNO0".
    static std::vector<std::string> variables(const std::string& code) {
        std::vector<std::string> out;
        xb::dbSelectArea("cvforms");
        xb::dbSetOrder(1);
        xb::dbSeek(Value::str(code), 0);
        for (; !xb::eof() && xb::fieldGet("FNO").s().compare(0, 3, code) == 0; xb::dbSkip())
            out.push_back(xb::alltrim(xb::fieldGet("FVN").s()) + "/" + xb::fieldGet("FNO0").s());
        return out;
    }
    // The answers from the list to the form of a new line of the first format's header, then rest.
    static std::vector<kxtest::Answer> newHeaderLine(std::vector<kxtest::Answer> rest) {
        std::vector<kxtest::Answer> all = {{"the list: the format", "{Enter}"},
                                           {"settings unchanged", "{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}Y"},
                                           {"section menu: Header", "{Enter}"},
                                           {"lines: add", "{Enter}"}};
        all.insert(all.end(), rest.begin(), rest.end());
        return all;
    }
    static bool shows(const kxtest::ScreenHarness& h, const std::string& text) {
        return h.dump().find(text) != std::string::npos;
    }
};

// All 26 letters of code 000 are taken. The first script stops at the refusal, so run returns
// false and the message is looked for in the dump. The second run acknowledges it and leaves, and
// the count shows no 27th row was added.
TEST_F(Designer, InsertWithEveryLetterTakenIsRefused) {
    for (char l = 'A'; l <= 'Z'; ++l) format(std::string("000") + l);
    kxtest::ScreenHarness h;
    EXPECT_FALSE(h.run({{"the list", "{Ins}"}, {"insert?", "Y"}}, [] { kx::DFORMAT(); }));
    EXPECT_TRUE(shows(h, "Exceeds the limit of format allowed")) << h.dump();
    ASSERT_TRUE(h.run({{"the list", "{Ins}"}, {"insert?", "Y"}, {"the message", "x"}, {"leave", "{Esc}"}}, [] {
        kx::DFORMAT();
    })) << h.stoppedAt();
    xb::dbSelectArea("crforms");
    int count = 0;
    // A bool adds as 0 or 1, so count is the number of rows whose code is "000".
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) count += xb::fieldGet("FCO").s() == "000";
    EXPECT_EQ(count, 26);
}

// A break of 12 against a length of 11 is refused, and the stored break stays at the 10 written by
// format().
TEST_F(Designer, PageBreakBeyondTheLengthIsRefused) {
    format("000A", 11, 10);
    kxtest::ScreenHarness h;
    EXPECT_FALSE(h.run({{"the list: the format", "{Enter}"},
                        {"pickup method", "{Enter}"},
                        {"width", "{Enter}"},
                        {"length", "{Enter}"},
                        {"break: beyond the length", "12{Enter}"}},
                       [] { kx::DFORMAT(); }));
    EXPECT_TRUE(shows(h, "Page break exceeds the page length")) << h.dump();
    ASSERT_TRUE(hasFormat("000A"));
    EXPECT_EQ(xb::fieldGet("FBR").n(), 10);
}

// No lines exist in the header, so the sequence offered is 5. The expression is stored as typed,
// quotes included.
TEST_F(Designer, ANewLineOfAnEmptySectionIsNumberedFive) {
    format("000A");
    kxtest::ScreenHarness h;
    ASSERT_TRUE(h.run(newHeaderLine({{"seq offered", "{Enter}"},
                                     {"row plus", "{Enter}"},
                                     {"position", "{Enter}"},
                                     {"expression", "\"HELLO\"{Enter}"},
                                     {"condition", "{Enter}"},
                                     {"confirm", "Y"},
                                     {"lines: leave", "{Esc}"},
                                     {"menu: leave", "{Esc}"},
                                     {"list: leave", "{Esc}"}}),
                      [] { kx::DFORMAT(); }))
        << h.stoppedAt();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_EQ(lines("000AH"), std::vector<std::string>{"5:\"HELLO\""});
}

// The first field reached is the width, because a positioned format has no pickup method. The kind
// must still be "A" after saving, and the width 9.
TEST_F(Designer, APositionedFormatKeepsItsKindThroughTheSettings) {
    format("000A");
    positioned("000A");
    kxtest::ScreenHarness h;
    ASSERT_TRUE(h.run({{"the list: the format", "{Enter}"},
                       {"width: no pickup method first", "{Ctrl-Y}9{Enter}"},
                       {"length, break, active, footer", "{Enter}{Enter}{Enter}{Enter}"},
                       {"confirm", "Y"},
                       {"menu: leave", "{Esc}"},
                       {"list: leave", "{Esc}"}},
                      [] { kx::DFORMAT(); }))
        << h.stoppedAt();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    ASSERT_TRUE(hasFormat("000A"));
    EXPECT_EQ(xb::fieldGet("PTR").s(), "A");
    EXPECT_EQ(xb::fieldGet("FWD").n(), 9);
}

// For kind "A" the position field takes millimetres, and 12.5 is stored in NC of the new line.
TEST_F(Designer, APositionedLineTakesItsDistanceFromTheLeftInMillimetres) {
    format("000A");
    positioned("000A");
    kxtest::ScreenHarness h;
    ASSERT_TRUE(h.run({{"the list: the format", "{Enter}"},
                       {"settings unchanged", "{Enter}{Enter}{Enter}{Enter}{Enter}Y"},
                       {"section menu: Header", "{Enter}"},
                       {"lines: add", "{Enter}"},
                       {"seq offered", "{Enter}"},
                       {"row plus", "{Enter}"},
                       {"millimetres from the left", "{Ctrl-Y}12.5{Enter}"},
                       {"expression", "\"HELLO\"{Enter}"},
                       {"condition", "{Enter}"},
                       {"confirm", "Y"},
                       {"lines: leave", "{Esc}"},
                       {"menu: leave", "{Esc}"},
                       {"list: leave", "{Esc}"}},
                      [] { kx::DFORMAT(); }))
        << h.stoppedAt();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    xb::dbSelectArea("chforms");
    xb::dbGoTop();
    ASSERT_FALSE(xb::eof());
    EXPECT_EQ(xb::fieldGet("NN").s(), "000AH");
    EXPECT_DOUBLE_EQ(xb::fieldGet("NC").n(), 12.5);
}

// H002 belongs to letter B, so the F4 list shows only H001. A new variable is given the number
// H501 and the owner A, and is listed after H001 (two Downs). The second pick, H001, is appended
// with a "+", giving "H501+H001". H002/B is left alone.
TEST_F(Designer, F4AddsAVariableOfTheSectionToTheExpression) {
    format("000A");
    variable("0001H", "H001", "1");
    variable("0001H", "H002", "B");  // another format's own variable: not listed
    kxtest::ScreenHarness h;
    ASSERT_TRUE(h.run(newHeaderLine({{"seq, row plus, position", "{Enter}{Enter}{Enter}"},
                                     {"expression: the variables", "{F4}"},
                                     {"the list: a new variable", "{Enter}"},
                                     {"its description", "PARTY NAME{Enter}"},
                                     {"type, size", "{Enter}{Enter}"},
                                     {"expression, okay", "{Enter}Y"},
                                     {"the list: H501 after H001", "{Down 2}{Enter}"},
                                     {"expression: the variables again", "{F4}"},
                                     {"the list: H001", "{Down}{Enter}"},
                                     {"expression taken", "{Enter}"},
                                     {"condition", "{Enter}"},
                                     {"confirm", "Y"},
                                     {"leave", "{Esc}{Esc}{Esc}"}}),
                      [] { kx::DFORMAT(); }))
        << h.stoppedAt() << h.dump();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_EQ(lines("000AH"), std::vector<std::string>{"5:H501+H001"});
    EXPECT_EQ(variables("000"), (std::vector<std::string>{"H001/1", "H002/B", "H501/A"}));
}

// F2A names the list of the key pressed at the expression: F3 the character pitches, F4 the
// section's variables.
TEST_F(Designer, TheKeysAtTheExpressionOpenTheirLists) {
    // Each run stops with its list open, so run returns false and the list's title is looked for
    // on the screen.
    format("000A");
    const std::pair<const char*, const char*> cases[] = {{"{F3}", "Character pitches"}, {"{F4}", "Variables"}};
    for (const auto& [key, title] : cases) {
        kxtest::ScreenHarness h;
        EXPECT_FALSE(h.run(newHeaderLine({{"seq, row plus, position", "{Enter}{Enter}{Enter}"}, {"the list", key}}),
                           [] { kx::DFORMAT(); }));
        EXPECT_TRUE(shows(h, title)) << key << h.dump();
    }
}

// A line of a final-account format (021 to 023) names the variable whose running total it keeps,
// stored in UVAR; a text that is no variable name is refused.
TEST_F(Designer, AFinalAccountLineNamesItsRunningTotal) {
    // The format first in the list: the demo's formats go.
    xb::dbSelectArea("crforms");
    // The whole file is locked so every demo format can be deleted. This leaves 021A as the first
    // row, which newHeaderLine's first Enter opens.
    ASSERT_TRUE(xb::fLock());
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) xb::dbDelete();
    xb::dbCommit();
    xb::dbUnlock();
    format("021A");
    // Keys up to the running-total field; the one asked only for codes 021 to 023.
    const auto upToTheTotal = [](const char* total) {
        return newHeaderLine({{"seq, row plus, position", "{Enter}{Enter}{Enter}"},
                              {"expression", "\"SALES\"{Enter}"},
                              {"condition", "{Enter}"},
                              {"running total", total}});
    };
    {
        // "A+B" is not a variable name: the refusal is shown with the field's label, and no line
        // is stored.
        kxtest::ScreenHarness h;
        EXPECT_FALSE(h.run(upToTheTotal("A+B{Enter}"), [] { kx::DFORMAT(); }));
        EXPECT_TRUE(shows(h, "Running total:")) << h.dump();
        EXPECT_TRUE(shows(h, "Invalid variable name")) << h.dump();
        EXPECT_TRUE(lines("021AH").empty());
    }
    kxtest::ScreenHarness h;
    // A valid name typed in lower case is stored upper-cased as "C001".
    std::vector<kxtest::Answer> keys = upToTheTotal("c001{Enter}");
    keys.insert(keys.end(),
                {{"confirm", "Y"}, {"lines: leave", "{Esc}"}, {"menu: leave", "{Esc}"}, {"list: leave", "{Esc}"}});
    ASSERT_TRUE(h.run(keys, [] { kx::DFORMAT(); })) << h.stoppedAt();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    ASSERT_EQ(lines("021AH"), std::vector<std::string>{"5:\"SALES\""});
    xb::dbSelectArea("chforms");
    // chforms' current order finds the line by its NN key, "021AH".
    ASSERT_TRUE(xb::dbSeek(Value::str("021AH"), 0));
    EXPECT_EQ(xb::alltrim(xb::fieldGet("UVAR").s()), "C001");
}

// Four digits fill the field, so the entry is taken without Enter; 9000 is one past the highest
// sequence allowed.
TEST_F(Designer, SequenceNumbersAbove8999AreRefused) {
    format("000A");
    kxtest::ScreenHarness h;
    EXPECT_FALSE(h.run(newHeaderLine({{"seq: too high, the field full", "9000"}}), [] { kx::DFORMAT(); }));
    EXPECT_TRUE(shows(h, "Invalid sequence no.")) << h.dump();
    EXPECT_TRUE(lines("000AH").empty());
}

// Code "000" with letter "1" marks a system format. Enter, Del and F3 each show the same refusal
// on a single reused harness, and Del acknowledged at the end must leave the row and its line in
// place.
TEST_F(Designer, SystemFormatsKeepTheirSettingsLinesAndRow) {
    format("0001");
    line("0001H", 5, "\"TITLE\"");
    kxtest::ScreenHarness h;
    for (const char* key : {"{Enter}", "{Del}", "{F3}"}) {
        EXPECT_FALSE(h.run(std::string(key), [] { kx::DFORMAT(); })) << key;
        EXPECT_TRUE(shows(h, "System supplied format,changes not allowed")) << key << h.dump();
    }
    ASSERT_TRUE(h.run({{"list", "{Del}"}, {"message", "x"}, {"leave", "{Esc}"}}, [] { kx::DFORMAT(); }))
        << h.stoppedAt();
    EXPECT_TRUE(hasFormat("0001"));
    EXPECT_EQ(lines("0001H"), std::vector<std::string>{"5:\"TITLE\""});
}

// Deleting format B removes its row, its lines and the variables whose FNO0 is "B". H001, owned by
// "1", survives.
TEST_F(Designer, DeleteRemovesTheLettersLinesAndVariablesButNotTheSharedOnes) {
    format("000B");
    line("000BH", 5, "H001");
    variable("0001H", "H001", "1");
    variable("0001H", "H501", "B");
    kxtest::ScreenHarness h;
    ASSERT_TRUE(h.run({{"list", "{Del}"}, {"remove?", "Y"}, {"leave", "{Esc}"}}, [] { kx::DFORMAT(); }))
        << h.stoppedAt();
    EXPECT_FALSE(hasFormat("000B"));
    EXPECT_TRUE(lines("000BH").empty());
    EXPECT_EQ(variables("000"), std::vector<std::string>{"H001/1"});
}

// Only B exists, so Ins takes the first free letter, A. Repeat copies B's length 11, its header
// and detail lines, and each B-owned variable under A (H501/B gives H501/A). The shared H001/1 is
// not copied, and B keeps its own lines.
TEST_F(Designer, RepeatCopiesTheRowLinesAndLetterVariables) {
    format("000B");
    line("000BH", 5, "H001");
    line("000BH", 10, "H501");
    line("000BD", 5, "D001");
    variable("0001H", "H001", "1");
    variable("0001H", "H501", "B");
    kxtest::ScreenHarness h;
    ASSERT_TRUE(h.run(
        {{"list", "{Ins}"}, {"insert?", "Y"}, {"name", "{Ctrl-Y}COPY{Enter}"}, {"repeat", "Y"}, {"leave", "{Esc}"}},
        [] { kx::DFORMAT(); }))
        << h.stoppedAt();
    ASSERT_TRUE(hasFormat("000A"));
    EXPECT_EQ(xb::alltrim(xb::fieldGet("FNA").s()), "COPY");
    EXPECT_EQ(xb::fieldGet("FLN").n(), 11);
    EXPECT_EQ(lines("000AH"), (std::vector<std::string>{"5:H001", "10:H501"}));
    EXPECT_EQ(lines("000AD"), std::vector<std::string>{"5:D001"});
    EXPECT_EQ(lines("000BH").size(), 2u);
    EXPECT_EQ(variables("000"), (std::vector<std::string>{"H001/1", "H501/A", "H501/B"}));
}

// Preview fills each variable with a sample of its size. The C variable of size 20 prints exactly
// 20 X's, never 21. The N variable of size 10 with 2 decimals prints "9999999.99": 7 digits, the
// point and 2 decimals make 10.
TEST_F(Designer, PreviewPrintsSampleValues) {
    format("000A");
    line("000AH", 5, "H001");
    line("000AD", 5, "C007");
    variable("0001H", "H001", "1", "C", 20);
    variable("0001D", "C007", "1", "N", 10, 2);
    kxtest::ScreenHarness h;
    ASSERT_TRUE(h.run({{"list", "{F10}"}, {"the viewer", "{Esc}"}, {"leave", "{Esc}"}}, [] { kx::DFORMAT(); }))
        << h.stoppedAt();
    // The firm path uses backslashes and is mapped to a host path before the check.
    const std::filesystem::path file = xb::hostFileName(firm + "\\preview.txt");
    ASSERT_TRUE(std::filesystem::exists(file)) << file;
    std::ifstream in(file);
    std::stringstream all;
    all << in.rdbuf();
    EXPECT_NE(all.str().find(std::string(20, 'X')), std::string::npos) << all.str();
    EXPECT_EQ(all.str().find(std::string(21, 'X')), std::string::npos) << all.str();
    EXPECT_NE(all.str().find("9999999.99"), std::string::npos) << all.str();
}

// The first run stops at the error, showing it. The second acknowledges it once with x and goes on
// to the condition; the expression is kept exactly as typed.
TEST_F(Designer, AnExpressionErrorIsToldOnceAndEditingGoesOn) {
    format("000A");
    kxtest::ScreenHarness h;
    EXPECT_FALSE(h.run(newHeaderLine({{"seq, row plus, position", "{Enter}{Enter}{Enter}"},
                                      {"expression", "NOSUCHVAR+NOSUCHVAR2{Enter}"}}),
                       [] { kx::DFORMAT(); }));
    EXPECT_TRUE(shows(h, "Invalid expression,variable,press any key acknowledge")) << h.dump();
    ASSERT_TRUE(h.run(newHeaderLine({{"seq, row plus, position", "{Enter}{Enter}{Enter}"},
                                     {"expression: told once", "NOSUCHVAR+NOSUCHVAR2{Enter}x"},
                                     {"condition", "{Enter}"},
                                     {"confirm", "Y"},
                                     {"leave", "{Esc}{Esc}{Esc}"}}),
                      [] { kx::DFORMAT(); }))
        << h.stoppedAt();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_EQ(lines("000AH"), std::vector<std::string>{"5:NOSUCHVAR+NOSUCHVAR2"});
}

// Master copies of the three tables are made in C:\KX with the same fields as the firm's tables.
// NRFORMS holds format 000M with its own name, width and one header line.
TEST_F(Designer, ReplacingFromTheMasterFilesOfTheProgramFolder) {
    format("000A");
    line("000AH", 5, "OLD");
    xb::dbSelectArea("crforms");
    // The record of 000A is kept so crforms can be put back on it before the designer starts;
    // making the master tables changes the selected area.
    const uint32_t here = xb::recNo();
    kxtest::createTable("C:\\KX", "NRFORMS", kxtest::tableFields("crforms"), {});
    format("000M", 11, 10, "NRFORMS");
    xb::dbRLock();
    xb::fieldPut("FNA", Value::str("MASTER LEDGER"));
    xb::fieldPut("FWD", Value::num(13.5));
    xb::dbCommit();
    kxtest::createTable("C:\\KX", "NHFORMS", kxtest::tableFields("chforms"), {});
    // Appends to NHFORMS, the table createTable has just made, with no select in between.
    ASSERT_TRUE(xb::dbAppend());
    xb::fieldPut("NN", Value::str("000MH"));
    xb::fieldPut("SEQ", Value::num(5));
    xb::fieldPut("ND1", Value::str("\"FROM MASTER\""));
    xb::dbCommit();
    kxtest::createTable("C:\\KX", "NVFORMS", kxtest::tableFields("cvforms"), {});
    // All three master tables are closed so that the designer opens them itself from the names it
    // offers.
    for (const char* t : {"NRFORMS", "NHFORMS", "NVFORMS"}) {
        xb::dbSelectArea(t);
        xb::dbCloseArea();
    }
    xb::dbSelectArea("crforms");
    xb::dbGoTo(here);
    kxtest::ScreenHarness h;
    // F3 replaces the highlighted format, 000A, with the first master format: name, width and
    // lines come from 000M, while the key stays 000A.
    ASSERT_TRUE(h.run({{"list", "{F3}"},
                       {"update?", "Y"},
                       {"the three files offered", "{Enter}{Enter}{Enter}"},
                       {"confirm", "Y"},
                       {"the master formats: the first", "{Enter}"},
                       {"leave", "{Esc}"}},
                      [] { kx::DFORMAT(); }))
        << h.stoppedAt() << h.dump();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    ASSERT_TRUE(hasFormat("000A"));
    EXPECT_EQ(xb::alltrim(xb::fieldGet("FNA").s()), "MASTER LEDGER");
    EXPECT_EQ(xb::fieldGet("FWD").n(), 13.5);
    EXPECT_EQ(lines("000AH"), std::vector<std::string>{"5:\"FROM MASTER\""});
}

// The first file named does not exist, so after the message nothing is replaced: the old line and
// the name "FORMAT 000A" remain.
TEST_F(Designer, ReplacingFromAMissingMasterFileChangesNothing) {
    format("000A");
    line("000AH", 5, "H001");
    kxtest::ScreenHarness h;
    ASSERT_TRUE(h.run({{"list", "{F3}"},
                       {"update?", "Y"},
                       {"file-1: missing", "{Ctrl-Y}C:\\KX\\NOFILE.DBF{Enter}"},
                       {"file-2, file-3", "{Enter}{Enter}"},
                       {"confirm", "Y"},
                       {"the message", "x"},
                       {"leave", "{Esc}"}},
                      [] { kx::DFORMAT(); }))
        << h.stoppedAt();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_EQ(lines("000AH"), std::vector<std::string>{"5:H001"});
    ASSERT_TRUE(hasFormat("000A"));
    EXPECT_EQ(xb::alltrim(xb::fieldGet("FNA").s()), "FORMAT 000A");
}

}  // namespace
