// The designer's writes to the format tables: line numbers kept within the index's four digits,
// removed lines reused, two nodes adding lines to one section, and the replacement of a format
// from master tables.
#include <stdexcept>
#include <string>
#include <vector>

#include "backoffice/designer.h"
#include "backoffice/designer_store.h"
#include "backoffice/procs.h"
#include "format_lines.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "support/demo_firm.h"
#include "support/nodes.h"
#include "support/tables.h"

namespace {

using xb::Value;
namespace ds = kx::designer;

// Fixture on the demo firm that opens the three format tables for every test; a test that closes
// all areas must call openFormatTables again before reading them.
class DesignerStore : public kxtest::DemoFirm {
protected:
    void SetUp() override {
        DemoFirm::SetUp();
        openFormatTables();
    }
    void openFormatTables() {
        open("crforms");
        open("chforms");
        open("cvforms");
    }
    // Writes a new line: record number 0 makes writeLine add a record rather than rewrite one, as
    // the running-total test shows by the non-zero record it gets back.
    static void line(const std::string& nn, int seq, const std::string& nd1) {
        ds::LineFields f;
        f.seq = seq;
        f.expression = nd1;
        ds::writeLine(0, nn, f);
    }
    // Gives the section's lines as "seq:expression" strings in sequence order, which is the form
    // every expectation below compares against.
    static std::vector<std::string> lines(const std::string& nn) { return designertest::sectionLines(nn); }
};

TEST_F(DesignerStore, ANewLinePastTheLastNumberRenumbersTheSectionFirst) {
    struct Case {
        std::vector<int> seqs;
        int next;
        std::vector<std::string> after;
    };
    // The next number is the last plus 5 while that stays below 9000. Otherwise the section is
    // first renumbered 5, 10, … in its old order. Example: {10, 8995} would need 9000, so its
    // lines become 5:L10 and 10:L8995, and the next number is 15. An empty section starts at 5.
    const Case cases[] = {
        {{}, 5, {}},
        {{5, 10}, 15, {"5:L5", "10:L10"}},
        {{10, 8990}, 8995, {"10:L10", "8990:L8990"}},
        {{10, 8995}, 15, {"5:L10", "10:L8995"}},
        {{8999}, 10, {"5:L8999"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each case gets its own section, "000AA", "000AB" and so on, so no case sees another
        // case's lines.
        const std::string nn = "000A" + std::string(1, char('A' + n++));
        for (int s : c.seqs) line(nn, s, "L" + std::to_string(s));
        EXPECT_EQ(ds::nextLineSeq(nn), c.next) << nn;
        EXPECT_EQ(lines(nn), c.after) << nn;
    }
}

TEST_F(DesignerStore, ARemovedLineRecordIsTakenBackBeforeAppending) {
    line("000AH", 5, "ONE");
    line("000AH", 10, "TWO");
    xb::dbSelectArea("chforms");
    // The record count is taken while both lines exist, so it is the size the table must keep
    // after the removed record is reused.
    const uint32_t records = xb::lastRec();
    xb::dbSetOrder(1);
    // Order 1 puts the section's lowest sequence first, so this is the "ONE" line, as the check
    // after removal confirms.
    ASSERT_TRUE(xb::dbSeek(Value::str("000AH"), 0));
    const uint32_t first = xb::recNo();
    ds::removeLine(first);
    EXPECT_EQ(lines("000AH"), std::vector<std::string>{"10:TWO"});
    // A line for a different section still takes the freed record, so the table does not grow.
    line("000AD", 5, "THREE");
    xb::dbSelectArea("chforms");
    EXPECT_EQ(xb::lastRec(), records);
    EXPECT_EQ(lines("000AD"), std::vector<std::string>{"5:THREE"});
    // With no freed record left, this line appends, and the count rises by exactly one.
    line("000AD", 10, "FOUR");
    xb::dbSelectArea("chforms");
    EXPECT_EQ(xb::lastRec(), records + 1);
}

TEST_F(DesignerStore, TwoNodesAddingLinesToOneSectionBothKeepTheirs) {
    line("000AH", 5, "FIRST");
    // The areas are closed so that each node opens its own in the setup callback.
    xb::dbCloseAll();
    kxtest::runNodes(
        2, [&](int) { openFormatTables(); },
        [&](int n) {
            for (int i = 0; i < 15; ++i) {
                ds::LineFields f;
                // Each node takes the next number and writes separately, so both may pick the same
                // number. The test only requires that neither line is lost.
                f.seq = ds::nextLineSeq("000AH");
                f.expression = "N" + std::to_string(n) + "L" + std::to_string(i);
                if (ds::writeLine(0, "000AH", f) == 0) throw std::runtime_error("a line was not written");
            }
        });
    openFormatTables();
    const std::vector<std::string> all = lines("000AH");
    // 31 is the one FIRST line plus 15 lines from each of the two nodes.
    EXPECT_EQ(all.size(), 31u);
    for (int n = 0; n < 2; ++n)
        for (int i = 0; i < 15; ++i) {
            const std::string want = "N" + std::to_string(n) + "L" + std::to_string(i);
            // Each node's expression must appear exactly once, whatever number it ended up under.
            EXPECT_EQ(std::count_if(all.begin(), all.end(),
                                    [&](const std::string& s) { return s.substr(s.find(':') + 1) == want; }),
                      1)
                << want;
        }
}

TEST_F(DesignerStore, TwoNodesInsertingFormatsTakeLettersOfTheirOwn) {
    // Writes the built-in format "1" of set "000", whose H section holds one line that each
    // inserted copy must carry.
    xb::dbSelectArea("crforms");
    ASSERT_TRUE(xb::dbAppend());
    xb::fieldPut("FCO", Value::str("000"));
    xb::fieldPut("FNO", Value::str("1"));
    xb::fieldPut("FNA", Value::str("BUILT IN"));
    xb::dbCommit();
    xb::dbUnlock();
    line("0001H", 5, "H001");
    xb::dbCloseAll();
    kxtest::runNodes(
        2, [&](int) { openFormatTables(); },
        [&](int n) {
            // Each node inserts four copies of format "0001". A zero result means no free letter
            // was found.
            for (int i = 0; i < 4; ++i)
                if (ds::insertFormat("0001", "NODE " + std::to_string(n), true) == 0)
                    throw std::runtime_error("no letter");
        });
    openFormatTables();
    std::vector<std::string> letters;
    xb::dbSelectArea("crforms");
    xb::dbSetOrder(1);
    xb::dbSeek(Value::str("000"), 0);
    for (; !xb::eof() && xb::fieldGet("FCO").s() == "000"; xb::dbSkip()) letters.push_back(xb::fieldGet("FNO").s());
    // The eight inserts share letters A to H with no letter taken twice, and they sort after the
    // built-in "1".
    EXPECT_EQ(letters, (std::vector<std::string>{"1", "A", "B", "C", "D", "E", "F", "G", "H"}));
    for (const char* l : {"A", "B", "C", "D", "E", "F", "G", "H"})
        EXPECT_EQ(lines(std::string("000") + l + "H"), std::vector<std::string>{"5:H001"}) << l;
}

TEST_F(DesignerStore, ReplacingFromMastersTakesTheMastersRowLinesAndLetterVariables) {
    // The firm's format 000B with a line and a variable of its letter and one shared.
    auto formatRow = [](const std::string& key, const std::string& name, const std::string& ptr, double width) {
        ASSERT_TRUE(xb::dbAppend());
        xb::fieldPut("FCO", Value::str(key.substr(0, 3)));
        xb::fieldPut("FNO", Value::str(key.substr(3, 1)));
        xb::fieldPut("FNA", Value::str(name));
        xb::fieldPut("PTR", Value::str(ptr));
        xb::fieldPut("FWD", Value::num(width));
        xb::dbCommit();
    };
    // Every variable row is filed under "0001H". FNO0 holds the letter the variable belongs to.
    auto variableRow = [](const std::string& fvn, const std::string& fno0) {
        ASSERT_TRUE(xb::dbAppend());
        xb::fieldPut("FNO", Value::str("0001H"));
        xb::fieldPut("FVN", Value::str(fvn));
        xb::fieldPut("FNO0", Value::str(fno0));
        xb::dbCommit();
    };
    xb::dbSelectArea("crforms");
    formatRow("000B", "MINE", "1", 8);
    line("000BH", 5, "OLD");
    xb::dbSelectArea("cvforms");
    variableRow("H501", "B");
    variableRow("H001", "1");
    xb::dbUnlockAll();

    // The masters: format 000M with two lines and a variable of its letter.
    kxtest::createTable("C:\\KX", "NRFORMS_", kxtest::tableFields("crforms"), {});
    formatRow("000M", "MASTER", "2", 13.5);
    kxtest::createTable("C:\\KX", "NHFORMS_", kxtest::tableFields("chforms"), {});
    for (const char* t : {"NEW1", "NEW2"}) {
        ASSERT_TRUE(xb::dbAppend());
        xb::fieldPut("NN", Value::str("000MH"));
        xb::fieldPut("SEQ", Value::num(std::string(t) == "NEW1" ? 5 : 10));
        xb::fieldPut("ND1", Value::str(t));
        xb::dbCommit();
    }
    kxtest::createTable("C:\\KX", "NVFORMS_", kxtest::tableFields("cvforms"), {});
    variableRow("H777", "M");

    ds::FormatCopy copy;
    {
        // The masters carry no index: read as the designer reads them.
        copy = ds::readFormat("000M", "NRFORMS_", "NHFORMS_", "NVFORMS_");
    }
    ASSERT_FALSE(copy.row.empty());
    // Copies the master row, lines and letter variables onto 000B, dropping what 000B had.
    ds::replaceFormat("000B", copy);

    xb::dbSelectArea("crforms");
    xb::dbSetOrder(1);
    ASSERT_TRUE(xb::dbSeek(Value::str("000B"), 0));
    EXPECT_EQ(xb::alltrim(xb::fieldGet("FNA").s()), "MASTER");
    EXPECT_EQ(xb::fieldGet("FWD").n(), 13.5);
    EXPECT_EQ(xb::fieldGet("PTR").s(), "1");  // the output kind stays
    // The old line "OLD" is gone, and the master's two lines take its place with their sequence
    // numbers.
    EXPECT_EQ(lines("000BH"), (std::vector<std::string>{"5:NEW1", "10:NEW2"}));
    std::vector<std::string> vars;
    xb::dbSelectArea("cvforms");
    xb::dbSeek(Value::str("0001H"), 0);
    for (; !xb::eof() && xb::fieldGet("FNO").s() == "0001H"; xb::dbSkip())
        vars.push_back(xb::alltrim(xb::fieldGet("FVN").s()) + "/" + xb::fieldGet("FNO0").s());
    // H501/B, the target's own variable, is dropped. H777 arrives with its letter rewritten from M
    // to B, and the shared H001/1 is kept.
    EXPECT_EQ(vars, (std::vector<std::string>{"H001/1", "H777/B"}));
}

// RPLFORM by name: one format's row settings, lines and letter variables onto another of the
// firm; a system-supplied target or a missing source changes nothing.
// A final-account line's running total: a name is kept; a record number naming another line (a
// copied line) becomes the line's own number, so two lines never add into one total by accident.
TEST_F(DesignerStore, AFinalAccountLineKeepsItsRunningTotalUnderItsOwnNumber) {
    // Rewrites record rec when it is non-zero, otherwise adds a line. It always marks the line as
    // keeping a running total under the given name.
    auto write = [](uint32_t rec, const std::string& total) {
        ds::LineFields f;
        f.seq = 5;
        f.expression = "H021";
        f.keepsTotal = true;
        f.runningTotal = total;
        return ds::writeLine(rec, "0211H", f);
    };
    auto stored = [](uint32_t rec) {
        xb::dbSelectArea(std::string_view("chforms"));
        xb::dbGoTo(rec);
        return xb::alltrim(xb::fieldGet("UVAR").s());
    };
    const uint32_t named = write(0, "NETP");
    ASSERT_NE(named, 0u);
    EXPECT_EQ(stored(named), "NETP");
    // The named line's record number padded to five digits, for example record 12 gives "00012". A
    // copied line would carry this text.
    const std::string namedNo = xb::strZero(double(named), 5);
    // A total that names another line's record is replaced by this line's own number.
    const uint32_t copied = write(0, namedNo);
    ASSERT_NE(copied, 0u);
    const std::string own = xb::strZero(double(copied), 5);
    EXPECT_EQ(stored(copied), own);
    // Rewriting the line with its own number leaves that number as it is.
    EXPECT_EQ(stored(write(copied, own)), own);  // its own number stays
    EXPECT_EQ(stored(named), "NETP");
}

TEST_F(DesignerStore, RplformCopiesOneFormatOntoAnother) {
    // Registers the procedures so that callProc can find RPLFORM by name.
    kx::registerBackofficeProcs();
    xb::dbSelectArea("crforms");
    // B differs from C in FLN (12 against 11) and in PTR (2 against 1), so the checks can tell
    // which fields were copied.
    for (const char* key : {"000B", "000C", "0001"}) {
        ASSERT_TRUE(xb::dbAppend());
        xb::fieldPut("FCO", Value::str("000"));
        xb::fieldPut("FNO", Value::str(std::string(1, key[3])));
        xb::fieldPut("FNA", Value::str(key));
        xb::fieldPut("PTR", Value::str(key[3] == 'B' ? "2" : "1"));
        xb::fieldPut("FLN", Value::num(key[3] == 'B' ? 12 : 11, 2));
        xb::dbCommit();
    }
    xb::dbUnlockAll();
    line("000BH", 5, "NEW1");
    line("000BH", 10, "NEW2");
    line("000CH", 5, "OLD");
    line("0001H", 5, "SYSTEM");
    // Calls RPLFORM with source and target keys and returns its logical result.
    const auto rplform = [](const char* from, const char* to) {
        xb::ArgList args;
        args.add(Value::str(from));
        args.add(Value::str(to));
        xb::Args a = args.args();
        return xb::callProc("RPLFORM", a).l();
    };
    EXPECT_TRUE(rplform("000B", "000C"));
    EXPECT_EQ(lines("000CH"), (std::vector<std::string>{"5:NEW1", "10:NEW2"}));
    xb::dbSelectArea("crforms");
    xb::dbSetOrder(1);
    ASSERT_TRUE(xb::dbSeek(Value::str("000C"), 0));
    // FLN is taken from B, while the target's PTR of "1" is kept.
    EXPECT_EQ(xb::fieldGet("FLN").n(), 12);
    EXPECT_EQ(xb::fieldGet("PTR").s(), "1");  // the output kind stays
    // A target whose letter is a system letter is refused, and its lines stay untouched.
    EXPECT_FALSE(rplform("000B", "0001"));
    EXPECT_EQ(lines("0001H"), std::vector<std::string>{"5:SYSTEM"});
    // A source that does not exist returns false, and C keeps the lines copied in earlier.
    EXPECT_FALSE(rplform("000Z", "000C"));
    EXPECT_EQ(lines("000CH"), (std::vector<std::string>{"5:NEW1", "10:NEW2"}));
}

TEST(DesignerLetters, SystemAndFreeLetters) {
    // Digits 1 to 9 and the listed punctuation are system letters. Letters, '0', '$' and space are
    // free.
    for (char c : std::string("123456789!@#%~^&*()-_+={}<>")) EXPECT_TRUE(kx::systemFormatLetter(c)) << c;
    for (char c : std::string("AZ0$ ")) EXPECT_FALSE(kx::systemFormatLetter(c)) << c;
}

}  // namespace
