// Whole files, table copies and tables as text: what the modules and the stored formats read and
// write by name.
#include "core/fileutil.h"

#include <deque>
#include <fstream>

#include "core/procs.h"
#include "recording_kit.h"
#include "runtime/err/error.h"
#include "runtime/expr/expr.h"
#include "runtime/sys/files.h"
#include "runtime/value/dates.h"
#include "table_fixture.h"

namespace {

namespace fs = std::filesystem;

// The path the stored-text guard hides, read through the callback at each call; empty unless a
// test sets it, and cleared after each test.
fs::path g_hidden;

class FileUtil : public kxtest::TableTest {
protected:
    void SetUp() override {
        TableTest::SetUp();
        xb::registerProcs(kx::kFileUtilProcs);
        // Installed once per process although SetUp runs for every test; the callback reads
        // g_hidden when called, so each test's value still applies.
        static bool once = (xb::hideFromStoredText([] { return g_hidden; }), true);
        (void)once;
        // The kit records the warnings and boxes shown, so tests compare their texts; TearDown
        // uninstalls it before the fixture frees it.
        kit_ = std::make_unique<kxtest::RecordingKit>(warns_, boxes_, answers_);
        kx::setScreenKit(kit_.get());
    }
    void TearDown() override {
        kx::setScreenKit(nullptr);
        g_hidden.clear();
        TableTest::TearDown();
    }
    void put(const std::string& name, const std::string& bytes) {
        std::ofstream(dir_ / "firm" / name, std::ios::binary) << bytes;
    }
    std::string host(const std::string& name) {
        std::ifstream in(dir_ / "firm" / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    std::vector<std::string> warns_, boxes_;
    std::deque<std::string> answers_;
    std::unique_ptr<kxtest::RecordingKit> kit_;
};

TEST_F(FileUtil, ReadsWholeFilesAndTheirLines) {
    struct Case {
        std::string bytes;
        std::string whole;
        std::vector<std::string> lines;
    };
    // READFILE drops NUL bytes and the blanks after the last line end, keeping those before it;
    // AREADFILE splits on CR LF, CR or LF, skips empty lines but keeps one of blanks, and an empty
    // file gives no lines.
    const Case cases[] = {
        {std::string("ab\0c  \r\n  ", 10), "abc  \r\n", {"abc  ", "  "}},
        {"first\r\n\r\nsecond\r\n", "first\r\n\r\nsecond\r\n", {"first", "second"}},
        {"one\rtwo\nthree", "one\rtwo\nthree", {"one", "two", "three"}},
        {"", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.whole);
        put("in.txt", c.bytes);
        EXPECT_EQ(kx::READFILE("C:\\FIRM\\IN.TXT"), c.whole);
        EXPECT_EQ(kx::AREADFILE("C:\\FIRM\\IN.TXT"), c.lines);
    }
}

// The program ends through its normal exit (the runtime's quit, which unwinds to the program's
// main), after the reason was shown.
TEST_F(FileUtil, AFileThatCannotBeOpenedEndsTheProgramWithItsReason) {
    // Dos error 2 for a missing file in an existing folder, 3 when the folder itself is missing.
    EXPECT_THROW(kx::READFILE("C:\\FIRM\\NONE.TXT"), xb::QuitRequest);
    EXPECT_THROW(kx::AREADFILE("C:\\NOWHERE\\NONE.TXT"), xb::QuitRequest);
    EXPECT_EQ(boxes_, (std::vector<std::string>{"Open file C:\\FIRM\\NONE.TXT error Dos error 2",
                                                "Open file C:\\NOWHERE\\NONE.TXT error Dos error 3"}));
}

TEST_F(FileUtil, WritesTheTrimmedTextAndSaysWhenItCannot) {
    // Blanks at both ends are cut, so eight bytes are written, as fileSizeOrZero confirms below.
    EXPECT_TRUE(kx::WRITFILE("C:\\FIRM\\OUT.TXT", "  line one  "));
    EXPECT_EQ(host("out.txt"), "line one");
    // a folder stands where the file should go: refused, and said
    fs::create_directories(dir_ / "firm" / "busy");
    EXPECT_FALSE(kx::WRITFILE("C:\\FIRM\\BUSY", "x"));
    ASSERT_FALSE(warns_.empty());
    EXPECT_NE(warns_.back().find("Unable to write C:\\FIRM\\BUSY"), std::string::npos);
    EXPECT_TRUE(fs::is_directory(dir_ / "firm" / "busy"));
    EXPECT_EQ(kx::fileSizeOrZero("C:\\FIRM\\OUT.TXT"), 8);
    // A missing file counts as size zero rather than as an error.
    EXPECT_EQ(xb::callProc("FILESIZE", {xb::Value::str("C:\\FIRM\\NONE.TXT")}).n(), 0);
}

// NAME C10, QTY N8.2 holding "ABC" 1.5 and "XY" 12, chr(23) shown as "~" and chr(24) as "^".
std::string shown(std::string s) {
    for (char& c : s) c = c == '\x17' ? '~' : c == '\x18' ? '^' : c;
    return s;
}

// Each field is written as name, type, width and decimals joined by chr(23), fields joined by "!",
// then a "$" and the records, values joined by chr(23) and records by chr(24); numbers carry their
// decimals, 1.5 as "1.50", and texts lose their padding.
TEST_F(FileUtil, TablesBecomeTextAndTextBecomesTheSameTable) {
    ASSERT_TRUE(xb::dbCreate("C:\\FIRM\\SMALL", {{"NAME", 'C', 10, 0}, {"QTY", 'N', 8, 2}}));
    ASSERT_TRUE(xb::dbUseArea(true, "C:\\FIRM\\SMALL", "SMALL"));
    for (auto [name, qty] : {std::pair{"ABC", 1.5}, {"XY", 12.0}}) {
        xb::dbAppend();
        xb::fieldPut("NAME", xb::Value::str(name));
        xb::fieldPut("QTY", xb::Value::num(qty));
    }
    xb::dbCommit();
    EXPECT_EQ(shown(kx::DBFTOSTR("C:\\FIRM\\SMALL")), "NAME~C~10~0!QTY~N~8~2$ABC~1.50^XY~12.00");

    ASSERT_TRUE(xb::dbCreate("C:\\FIRM\\WIDE",
                             {{"CODE", 'C', 5, 0}, {"AMT", 'N', 12, 2}, {"ON", 'D', 8, 0}, {"OK", 'L', 1, 0}}));
    ASSERT_TRUE(xb::dbUseArea(true, "C:\\FIRM\\WIDE", "WIDE"));
    xb::dbAppend();
    xb::fieldPut("CODE", xb::Value::str("A0001"));
    xb::fieldPut("AMT", xb::Value::num(-1234.5));
    xb::fieldPut("ON", xb::Value::date(xb::ctod("01/04/24")));
    xb::fieldPut("OK", xb::Value::logic(true));
    xb::dbAppend();
    xb::fieldPut("CODE", xb::Value::str("B"));
    xb::dbCommit();
    // The two extra texts travel inside the table text and come back through STRTODBF's
    // out-arguments.
    const std::string text = kx::DBFTOSTR("C:\\FIRM\\WIDE", std::string("first"), std::string("second"));
    std::string e1, e2;
    ASSERT_TRUE(kx::STRTODBF("C:\\FIRM\\COPY", text, &e1, &e2));
    EXPECT_EQ(e1, "first");
    EXPECT_EQ(e2, "second");
    ASSERT_TRUE(xb::dbUseArea(true, "C:\\FIRM\\COPY", "COPY"));
    EXPECT_EQ(xb::dbStruct().size(), 4u);
    EXPECT_EQ(xb::fieldInfo(2).len, 12);
    EXPECT_EQ(xb::fieldInfo(2).dec, 2);
    EXPECT_EQ(xb::lastRec(), 2u);
    xb::dbGoTop();
    EXPECT_EQ(xb::fieldGet("CODE").s(), "A0001");
    EXPECT_DOUBLE_EQ(xb::fieldGet("AMT").n(), -1234.5);
    EXPECT_EQ(xb::fieldGet("ON").j(), xb::ctod("01/04/24"));
    EXPECT_TRUE(xb::fieldGet("OK").l());
    xb::dbSkip();
    // The second record had only CODE set: the copy pads it to width five and its logical field
    // reads false.
    EXPECT_EQ(xb::fieldGet("CODE").s(), "B    ");
    EXPECT_FALSE(xb::fieldGet("OK").l());
    // the caller's table stays selected through both
    EXPECT_EQ(xb::aliasName(), "COPY");
}

TEST_F(FileUtil, AMissingTableGivesNothingAndLeavesTheCallersTablesOpen) {
    ASSERT_TRUE(xb::dbCreate("C:\\FIRM\\KEEP", {{"A", 'C', 1, 0}}));
    ASSERT_TRUE(xb::dbUseArea(true, "C:\\FIRM\\KEEP", "KEEP"));
    EXPECT_EQ(kx::DBFTOSTR("C:\\FIRM\\NONE"), "");
    ASSERT_FALSE(warns_.empty());
    EXPECT_EQ(warns_.back(), "C:\\FIRM\\NONE .not. found");
    // The caller's table is still open and selected although the requested one was missing.
    EXPECT_TRUE(xb::used());
    EXPECT_EQ(xb::aliasName(), "KEEP");
}

TEST_F(FileUtil, MalformedTableTextIsRefusedAndCreatesNothing) {
    const std::string S = "\x17";
    const struct {
        std::string text;
        const char* why;
    } cases[] = {
        {"NAME" + S + "X" + S + "10" + S + "0$", "Unknown field type"},
        {"NAME" + S + "C" + S + "0" + S + "0$", "Bad width"},
        {"NAME" + S + "C" + S + "300" + S + "0$", "Bad width"},
        {"QTY" + S + "N" + S + "8" + S + "7$", "Bad width"},
        {"QTY" + S + "N" + S + "x" + S + "0$", "Bad width"},
        {"A" + S + "C" + S + "1" + S + "0!A" + S + "C" + S + "1" + S + "0$", "appears twice"},
        {"1A" + S + "C" + S + "1" + S + "0$", "Bad field name"},
        {"TOOLONGNAME1" + S + "C" + S + "1" + S + "0$", "Bad field name"},
        {"A" + S + "C" + S + "1$", "Bad field description"},
        {"A" + S + "C" + S + "1" + S + "0$x" + S + "y", "more values than fields"},
        {"", "no fields"},
    };
    // Each refusal gives its reason and leaves no table file: an unknown type, a zero or 300
    // width, seven decimals in eight places, a width that is not a number, a repeated or badly
    // formed name, a field of three parts, a record with too many values, and empty text.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        std::string why;
        EXPECT_FALSE(kx::STRTODBF("C:\\FIRM\\BAD", c.text, nullptr, nullptr, &why));
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
        EXPECT_FALSE(fs::exists(dir_ / "firm" / "bad.dbf"));
    }
}

TEST_F(FileUtil, AnOpenTableIsNeverReplaced) {
    ASSERT_TRUE(xb::dbCreate("C:\\FIRM\\HELD", {{"A", 'C', 3, 0}}));
    ASSERT_TRUE(xb::dbUseArea(true, "C:\\FIRM\\HELD", "HELD", 1));
    xb::dbAppend();
    xb::fieldPut("A", xb::Value::str("old"));
    xb::dbCommit();
    std::string why;
    // HELD is open in area 1, so writing a new table over it is refused and its one record stays.
    EXPECT_FALSE(kx::STRTODBF("C:\\FIRM\\HELD",
                              "B\x17"
                              "C\x17"
                              "2\x17"
                              "0$zz",
                              nullptr, nullptr, &why));
    EXPECT_NE(why.find("is in use"), std::string::npos);
    xb::dbGoTop();
    EXPECT_EQ(xb::fieldGet("A").s(), "old");
    EXPECT_EQ(xb::lastRec(), 1u);
}

TEST_F(FileUtil, AppendsEveryRecordByFieldName) {
    ASSERT_TRUE(xb::dbCreate("C:\\FIRM\\SRC", {{"CODE", 'C', 4, 0}, {"ONLY", 'C', 2, 0}, {"QTY", 'N', 6, 1}}));
    ASSERT_TRUE(xb::dbCreate("C:\\FIRM\\DST", {{"QTY", 'N', 6, 1}, {"CODE", 'C', 4, 0}, {"MINE", 'C', 2, 0}}));
    ASSERT_TRUE(xb::dbUseArea(true, "C:\\FIRM\\DST", "DST", 1));
    xb::dbAppend();
    xb::fieldPut("CODE", xb::Value::str("OLD"));
    xb::dbCommit();
    ASSERT_TRUE(xb::dbUseArea(true, "C:\\FIRM\\SRC", "SRC", 1));
    for (int i = 1; i <= 3; ++i) {
        xb::dbAppend();
        xb::fieldPut("CODE", xb::Value::str("C" + std::to_string(i)));
        xb::fieldPut("ONLY", xb::Value::str("zz"));
        xb::fieldPut("QTY", xb::Value::num(i * 1.5));
    }
    xb::dbCommit();
    // Starting on record 2 shows that every source record is taken and that the record pointer and
    // selected area are put back.
    xb::dbGoTo(2);
    // Fields match by name whatever their order: CODE and QTY are copied, ONLY has no place in DST
    // and MINE is left blank.
    EXPECT_TRUE(kx::APPENDFILE("DST", "SRC"));
    EXPECT_EQ(xb::aliasName(), "SRC");
    EXPECT_EQ(xb::recNo(), 2u);
    xb::dbSelectArea("DST");
    ASSERT_EQ(xb::lastRec(), 4u);
    xb::dbGoTo(4);
    EXPECT_EQ(xb::fieldGet("CODE").s(), "C3  ");
    EXPECT_DOUBLE_EQ(xb::fieldGet("QTY").n(), 4.5);
    EXPECT_EQ(xb::fieldGet("MINE").s(), "  ");
    // An alias with no open table gives false.
    EXPECT_FALSE(kx::APPENDFILE("DST", "NOTOPEN"));
}

TEST_F(FileUtil, IdentifiersAndFieldsAndHeads) {
    // The two conversions undo each other, as the round trip of "sB123" shows.
    EXPECT_EQ(kx::CSV_ID("cA001"), "A099065001");
    EXPECT_EQ(kx::SYSTEM_ID("A099065001"), "cA001");
    EXPECT_EQ(kx::SYSTEM_ID(kx::CSV_ID("sB123")), "sB123");
    makeTable("master");
    EXPECT_TRUE(kx::GETFIELD("mce"));
    EXPECT_FALSE(kx::GETFIELD("NOSUCH"));
    std::string version = "x";
    EXPECT_FALSE(kx::WINDOWXP(&version));
    const xb::Value heads = xb::callProc("GETHEADS", {xb::Value::str("H1"), xb::Value::num(3)});
    ASSERT_TRUE(heads.isArray());
    ASSERT_EQ(heads.a().items.size(), 1u);
}

// Stored text reads files but writes none, and never reads the hidden secret.
TEST_F(FileUtil, StoredTextReadsButNeverWritesNorReachesTheSecret) {
    put("notes.txt", "inside ");
    fs::create_directories(dir_ / "keep");
    std::ofstream(dir_ / "keep" / "key") << "sealing key";
    g_hidden = dir_ / "keep" / "key";
    // Each error raised while this scope lives gets the default answer, so a refused call inside
    // evalText yields a value instead of ending the test; WRITFILE's is not a logical value and no
    // file appears.
    xb::ErrorBlockScope answer([](xb::Error&) { return xb::ErrorAnswer::byDefault(); });
    // The file's trailing blank is cut.
    EXPECT_EQ(xb::evalText(R"(READFILE("C:\FIRM\NOTES.TXT"))").s(), "inside");
    // The hidden key reads as empty from stored text through each of the three reading procedures.
    EXPECT_EQ(xb::evalText(R"(READFILE("C:\KEEP\KEY"))").s(), "");
    EXPECT_EQ(xb::evalText(R"(LEN(AREADFILE("C:\KEEP\KEY")))").n(), 0);
    EXPECT_EQ(xb::evalText(R"(DBFTOSTR("C:\KEEP\KEY"))").s(), "");
    EXPECT_FALSE(xb::evalText(R"(WRITFILE("C:\FIRM\W.TXT", "x"))").isLogic());
    EXPECT_FALSE(fs::exists(dir_ / "firm" / "w.txt"));
    // C++ code reads where it must
    EXPECT_EQ(kx::READFILE("C:\\KEEP\\KEY"), "sealing key");
}

}  // namespace
