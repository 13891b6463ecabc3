// Navigation: the BOF/EOF/FOUND table on an empty table, a one-record table and a filtered table
// with deleted records, in natural and index order; SET DELETED; filters.
#include <gtest/gtest.h>

#include "dbf_test_util.h"
#include "runtime/err/error.h"
#include "runtime/expr/expr.h"
#include "runtime/vars/procs.h"

namespace {

using dbftest::TempDrive;
using xb::Value;

// Adds nothing to TempDrive; the subclass only gives these navigation tests their own suite name.
class DbfNavigation : public TempDrive {};

// One navigation call and the state expected after it: op picks the call, arg is the key for seek
// and soft, n is the skip count or the goto record, and rec, bof, eof and found are what recNo(),
// bof(), eof() and found() must report afterwards.
struct Step {
    const char* op;  // top, bottom, goto, skip, seek, soft
    const char* arg;
    long n;
    uint32_t rec;
    bool bof, eof, found;
};

// Runs the steps in order on the current area without resetting anything between them, so each
// step's expectations depend on where the previous steps left the pointer.
void run(const std::vector<Step>& steps, const char* label) {
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        std::string op = s.op;
        // An op that matches none of the names makes no call, so that step only checks the state
        // left by the step before it.
        if (op == "top")
            xb::dbGoTop();
        else if (op == "bottom")
            xb::dbGoBottom();
        else if (op == "goto")
            xb::dbGoTo(uint32_t(s.n));
        else if (op == "skip")
            xb::dbSkip(s.n);
        else if (op == "seek")
            xb::dbSeek(Value::str(s.arg), 0);
        else if (op == "soft")
            xb::dbSeek(Value::str(s.arg), 1);
        // The label and step index go into every failure message so a failing row in the table can
        // be found.
        std::string where = std::string(label) + " step " + std::to_string(i) + " " + op;
        EXPECT_EQ(xb::recNo(), s.rec) << where;
        EXPECT_EQ(xb::bof(), s.bof) << where;
        EXPECT_EQ(xb::eof(), s.eof) << where;
        EXPECT_EQ(xb::found(), s.found) << where;
    }
}

// A table of the runtime's own (the system's tables are unknown here): rows CODE "C1".., N 1..
void makeNumbered(const char* name, int rows) {
    // ASSERT_TRUE in a void helper returns only from the helper, so a failed create or open skips
    // the appends and the test then fails on its own checks.
    ASSERT_TRUE(xb::dbCreate(name, {{"CODE", 'C', 4, 0}, {"N", 'N', 3, 0}}));
    ASSERT_TRUE(xb::dbUseArea(false, name, "", 0));
    for (int i = 1; i <= rows; ++i) {
        // Each fieldPut writes to the record just appended, so record i holds CODE "Ci" and N i.
        xb::dbAppend();
        xb::fieldPut("CODE", Value::str("C" + std::to_string(i)));
        xb::fieldPut("N", Value::num(i));
    }
}

// With no records the pointer sits on record 1 (LASTREC()+1). Every move reports that record, and
// only a skip away from it clears one flag: skip 1 leaves eof alone set, and skip -1 leaves bof
// alone set.
TEST_F(DbfNavigation, EmptyTable) {
    makeNumbered("C:\\E0", 0);
    const std::vector<Step> natural = {
        {"top", "", 0, 1, true, true, false},    {"skip", "", 1, 1, false, true, false},
        {"skip", "", -1, 1, true, false, false}, {"bottom", "", 0, 1, true, true, false},
        {"goto", "", 1, 1, true, true, false},   {"skip", "", 0, 1, true, true, false},
    };
    run(natural, "natural");
    ASSERT_TRUE(xb::dbCreateIndex("C:\\E0", "CODE"));
    // The indexed run repeats every natural step under the CODE index, then adds seeks, which on
    // an empty table set eof and leave found false.
    std::vector<Step> indexed = natural;
    indexed.push_back({"seek", "C1", 0, 1, true, true, false});
    indexed.push_back({"soft", "C1", 0, 1, true, true, false});
    run(indexed, "indexed");
}

// Record 2 plays the end record here: goto 5 and goto 0 both land on it with bof and eof set, and
// skip -1 from there goes back to record 1.
TEST_F(DbfNavigation, OneRecordTable) {
    makeNumbered("C:\\E1", 1);
    const std::vector<Step> natural = {
        {"top", "", 0, 1, false, false, false},    {"skip", "", 1, 2, false, true, false},
        {"skip", "", 1, 2, false, true, false},    {"skip", "", -1, 1, false, false, false},
        {"skip", "", -1, 1, true, false, false},   {"skip", "", -1, 1, true, false, false},
        {"bottom", "", 0, 1, false, false, false}, {"goto", "", 5, 2, true, true, false},
        {"skip", "", -1, 1, false, false, false},  {"goto", "", 0, 2, true, true, false},
        {"skip", "", 1, 2, false, true, false},
    };
    run(natural, "natural");
    ASSERT_TRUE(xb::dbCreateIndex("C:\\E1", "CODE"));
    std::vector<Step> indexed = natural;
    // "C" finds C1 as a prefix of the key; a missing "C2" leaves the pointer at eof on record 2; a
    // soft seek of "A" stops on the next key, C1, with found false; skip -1 from eof returns to
    // record 1.
    const std::vector<Step> seeks = {
        {"seek", "C1", 0, 1, false, false, true}, {"seek", "C", 0, 1, false, false, true},
        {"seek", "C2", 0, 2, false, true, false}, {"soft", "C2", 0, 2, false, true, false},
        {"soft", "A", 0, 1, false, false, false}, {"seek", "A", 0, 2, false, true, false},
        {"skip", "", -1, 1, false, false, false},
    };
    indexed.insert(indexed.end(), seeks.begin(), seeks.end());
    run(indexed, "indexed");
}

// Records 1..6; 2 and 5 deleted, SET DELETED ON; the filter hides 3. Visible: 1, 4, 6.
TEST_F(DbfNavigation, FilteredTableWithDeletedRecords) {
    // Six records, C1..C6; the next lines delete 2 and 5 before SET DELETED and the filter take
    // effect.
    makeNumbered("C:\\F6", 6);
    xb::dbGoTo(2);
    xb::dbDelete();
    xb::dbGoTo(5);
    xb::dbDelete();
    xb::settings().deleted = true;
    ASSERT_TRUE(xb::dbSetFilter("N <> 3"));
    EXPECT_EQ(xb::dbFilter(), "N <> 3");
    // goto 3 lands on the hidden record 3 anyway, and skip 1 from it goes on to 4. Skips of -10
    // and 10 stop at record 1 with bof set and at record 7 (eof) respectively, not erroring.
    const std::vector<Step> natural = {
        {"top", "", 0, 1, false, false, false},   {"skip", "", 1, 4, false, false, false},
        {"skip", "", 1, 6, false, false, false},  {"skip", "", 1, 7, false, true, false},
        {"skip", "", -1, 6, false, false, false}, {"skip", "", -2, 1, false, false, false},
        {"skip", "", -1, 1, true, false, false},  {"bottom", "", 0, 6, false, false, false},
        {"goto", "", 3, 3, false, false, false},  {"skip", "", 1, 4, false, false, false},
        {"skip", "", -10, 1, true, false, false}, {"skip", "", 10, 7, false, true, false},
    };
    run(natural, "natural");
    // The third argument is false (not unique) and the fourth is true, so visible records come in
    // the order 6, 4, 1.
    ASSERT_TRUE(xb::dbCreateIndex("C:\\F6D", "CODE", false, true));  // descending: 6 4 1
    // seek "C5" fails because record 5 is deleted, and the soft seek stops on the next key in
    // descending order, C4. seek "C3" fails because the filter hides it, while soft "C" matches C6
    // as a prefix and sets found.
    const std::vector<Step> indexed = {
        {"top", "", 0, 6, false, false, false},   {"skip", "", 1, 4, false, false, false},
        {"skip", "", 1, 1, false, false, false},  {"skip", "", 1, 7, false, true, false},
        {"skip", "", -1, 1, false, false, false}, {"bottom", "", 0, 1, false, false, false},
        {"skip", "", -5, 6, true, false, false},  {"seek", "C4", 0, 4, false, false, true},
        {"seek", "C5", 0, 7, false, true, false}, {"soft", "C5", 0, 4, false, false, false},
        {"seek", "C3", 0, 7, false, true, false}, {"soft", "C", 0, 6, false, false, true},
    };
    run(indexed, "indexed");
    // Everything filtered away.
    ASSERT_TRUE(xb::dbSetFilter(".F."));
    // When no record passes the filter, top and bottom both go to record 7 with bof and eof set,
    // and skip -1 leaves only bof set.
    const std::vector<Step> none = {
        {"top", "", 0, 7, true, true, false},
        {"skip", "", -1, 7, true, false, false},
        {"bottom", "", 0, 7, true, true, false},
    };
    run(none, "all filtered");
    xb::dbClearFilter();
    EXPECT_EQ(xb::dbFilter(), "");
    xb::settings().deleted = false;
    // The descending index is still the controlling order, so the walk with SET DELETED OFF runs 6
    // down to 1, and with it ON drops the deleted 5 and 2.
    EXPECT_EQ(dbftest::walk(), (std::vector<std::string>{"6", "5", "4", "3", "2", "1"}));
    xb::settings().deleted = true;
    EXPECT_EQ(dbftest::walk(), (std::vector<std::string>{"6", "4", "3", "1"}));
}

TEST_F(DbfNavigation, MemoTextGrowsAndShrinks) {
    ASSERT_TRUE(xb::dbCreate("C:\\MM", {{"NOTE", 'M', 10, 0}}));
    // The memo text is written and read back in 512-byte blocks, which the file size check at the
    // end counts.
    ASSERT_TRUE(xb::dbUseArea(false, "C:\\MM", "", 1));
    ASSERT_TRUE(xb::dbAppend());
    xb::fieldPut("NOTE", Value::memo("short"));
    // Read before any rewrite, and only compared after the table is reopened.
    std::string first = xb::fieldGet("NOTE").s();
    // 1200 bytes take three blocks, so the text goes to new blocks at the end of the file.
    xb::fieldPut("NOTE", Value::memo(std::string(1200, 'g')));  // no longer fits its block
    // "tiny" is written into the three blocks the long text took, so the file does not grow.
    xb::fieldPut("NOTE", Value::memo("tiny"));                  // fits where it is
    xb::dbCommit();
    ASSERT_TRUE(xb::dbAppend());
    // 511 bytes plus the end mark come to 512 or more, so this takes two blocks. Total: header 1 +
    // 1 + 3 + 2 = 7 blocks.
    xb::fieldPut("NOTE", Value::memo(std::string(511, 'x')));  // with its end mark: two blocks
    xb::dbUnlock();
    xb::dbCloseAll();
    // Reopening puts the pointer on record 1, so the checks below read what reached the files.
    ASSERT_TRUE(xb::dbUseArea(false, "C:\\MM", "", 1));
    EXPECT_EQ(first, "short");
    EXPECT_EQ(xb::fieldGet("NOTE").s(), "tiny");
    xb::dbSkip(1);
    EXPECT_EQ(xb::fieldGet("NOTE").s(), std::string(511, 'x'));
    // Header block, "short" (1 block), the 1200 bytes (3 blocks, now "tiny"), the 511 (2 blocks).
    EXPECT_EQ(std::filesystem::file_size(host("mm.dbt")), size_t(512 * 7));
}

TEST_F(DbfNavigation, LocateAndContinue) {
    makeNumbered("C:\\LC", 6);
    xb::dbGoTo(4);
    xb::dbDelete();
    xb::settings().deleted = true;
    // The first even N not deleted is record 2; CONTINUE then skips the deleted 4 and finds 6, and
    // a further CONTINUE ends at eof with found false.
    EXPECT_TRUE(xb::dbLocate("N % 2 == 0"));
    EXPECT_EQ(xb::recNo(), 2u);
    EXPECT_TRUE(xb::found());
    EXPECT_TRUE(xb::dbContinue());
    EXPECT_EQ(xb::recNo(), 6u);  // 4 is deleted
    EXPECT_FALSE(xb::dbContinue());
    EXPECT_TRUE(xb::eof());
    EXPECT_FALSE(xb::found());
    xb::dbGoTo(3);
    // false searches from the top, finding record 1. true searches only from record 3 on, where
    // every N is 3 or more, so nothing matches.
    EXPECT_TRUE(xb::dbLocate("N < 3", false));  // from the top
    EXPECT_EQ(xb::recNo(), 1u);
    xb::dbGoTo(3);
    EXPECT_FALSE(xb::dbLocate("N < 3", true));  // the rest only
}

TEST_F(DbfNavigation, BadFilterIsASyntaxErrorAndKeepsTheOldOne) {
    makeNumbered("C:\\BF", 3);
    ASSERT_TRUE(xb::dbSetFilter("N > 1"));
    // The failed expression raises RuntimeError, and the filter and the records it shows stay as
    // they were.
    EXPECT_THROW(xb::dbSetFilter("N >"), xb::RuntimeError);
    EXPECT_EQ(xb::dbFilter(), "N > 1");
    EXPECT_EQ(dbftest::walk(), (std::vector<std::string>{"2", "3"}));
}

// The functions as stored text calls them.
TEST_F(DbfNavigation, FunctionFormsFromText) {
    makeNumbered("C:\\FX", 3);
    // DBSETFILTER returns NIL, and DBFILTER() later gives back the text passed as its second
    // argument.
    EXPECT_TRUE(xb::evalText("DBSETFILTER({|| N >= 2}, 'N >= 2')").isNil());
    EXPECT_EQ(xb::evalText("DBFILTER()").s(), "N >= 2");
    xb::evalText("DBGOTOP()");
    // Record 1 has N 1 and is hidden, so the top is record 2.
    EXPECT_EQ(xb::evalText("RECNO()").n(), 2);
    xb::evalText("DBSKIP(5)");
    EXPECT_TRUE(xb::evalText("EOF()").l());
    // LASTREC() and RECCOUNT() both count all 3 records, not just the ones the filter shows.
    EXPECT_EQ(xb::evalText("LASTREC()").n(), 3);
    EXPECT_EQ(xb::evalText("RECCOUNT()").n(), 3);
    xb::evalText("DBCLEARFILTER()");
    xb::evalText("DBGOTO(1)");
    xb::evalText("DBDELETE()");
    EXPECT_TRUE(xb::evalText("DELETED()").l());
    xb::evalText("DBRECALL()");
    EXPECT_FALSE(xb::evalText("DELETED()").l());
    // A character field reads back padded to its width of 4.
    EXPECT_EQ(xb::evalText("FX->CODE").s(), "C1  ");
    xb::evalText("FX->CODE := 'ZZ'");
    EXPECT_EQ(xb::fieldGet("CODE").s(), "ZZ  ");
    xb::evalText("FIELDPUT(2, 42)");
    EXPECT_EQ(xb::evalText("N").n(), 42);
    EXPECT_EQ(xb::evalText("FIELDNAME(2)").s(), "N");
    EXPECT_EQ(xb::evalText("FIELDPOS('code')").n(), 1);
    EXPECT_EQ(xb::evalText("FCOUNT()").n(), 2);
    EXPECT_EQ(xb::evalText("ALIAS()").s(), "FX");
    EXPECT_EQ(xb::evalText("SELECT('FX')").n(), 1);
    EXPECT_TRUE(xb::evalText("USED()").l());
    // The second block acts as a condition: record 1 (N set to 42 above) is left alone, while
    // record 3 goes from 3 to 103.
    xb::evalText("DBEVAL({|| FIELDPUT(2, N + 100)}, {|| RECNO() > 1})");
    xb::dbGoTo(3);
    EXPECT_EQ(xb::fieldGet("N").n(), 103);
    // Indexes and areas from text.
    EXPECT_THROW(xb::evalText("DBCREATEINDEX('C:\\FXI', 'CODE')"), xb::RuntimeError);  // writes a file
    ASSERT_TRUE(xb::dbCreateIndex("C:\\FXI", "CODE"));
    xb::evalText("DBCLEARINDEX()");
    EXPECT_EQ(xb::evalText("INDEXORD()").n(), 0);
    EXPECT_TRUE(xb::evalText("ORDLISTADD('C:\\FXI')").l());
    EXPECT_EQ(xb::evalText("INDEXKEY(1)").s(), "CODE");
    EXPECT_EQ(xb::evalText("INDEXORD()").n(), 1);
    EXPECT_TRUE(xb::evalText("DBSEEK('C2')").l());
    EXPECT_TRUE(xb::evalText("FOUND()").l());
    EXPECT_EQ(xb::evalText("RECNO()").n(), 2);
    // ORDSETFOCUS returns the name of the order that was active before the switch, then natural
    // order (0) takes over.
    EXPECT_EQ(xb::evalText("ORDSETFOCUS(0)").s(), "FXI");
    EXPECT_EQ(xb::evalText("INDEXORD()").n(), 0);
    // Opening the same table again shared fails while this area holds it exclusive, and NETERR()
    // reports the failure.
    EXPECT_FALSE(xb::evalText("DBUSEAREA(.T., , 'C:\\FX', 'FX2', .T.)").l());  // we hold it exclusive
    EXPECT_TRUE(xb::evalText("NETERR()").l());
    xb::evalText("DBSELECTAREA('FX')");
    EXPECT_EQ(xb::evalText("SELECT()").n(), 1);
    Value st = xb::evalText("DBSTRUCT()");
    ASSERT_TRUE(st.isArray());
    ASSERT_EQ(st.a().items.size(), 2u);
    // Indexes are zero-based: in the second field's entry, index 1 is the type 'N' and index 2 the
    // width 3.
    EXPECT_EQ(st.a().items[1].a().items[1].s(), "N");
    EXPECT_EQ(st.a().items[1].a().items[2].n(), 3);
}

}  // namespace
