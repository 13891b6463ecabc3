// Tables: structure, field round trips, the bytes on disk, ZAP, PACK, COPY TO, APPEND FROM and
// damaged files.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "dbf_test_util.h"
#include "runtime/err/error.h"
#include "runtime/expr/expr.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "runtime/vars/procs.h"

namespace {

using dbftest::TempDrive;
using xb::FieldDef;
using xb::Value;

class DbfTable : public TempDrive {};

const std::vector<FieldDef> kAll = {
    {"NAME", 'C', 12, 0}, {"AMT", 'N', 10, 2},  {"QTY", 'N', 5, 0},     {"DT", 'D', 8, 0},
    {"OK", 'L', 1, 0},    {"NOTE", 'M', 10, 0}, {"LONGC", 'C', 300, 0}, {"HUGE", 'C', 2000, 0},
};

TEST_F(DbfTable, StructureReadsBackAsCreated) {
    ASSERT_TRUE(xb::dbCreate("C:\\T1", kAll));
    ASSERT_TRUE(xb::dbUseArea(false, "C:\\T1", "", 0));
    auto s = xb::dbStruct();
    ASSERT_EQ(s.size(), kAll.size());
    for (size_t i = 0; i < s.size(); ++i) {
        EXPECT_EQ(s[i].name, kAll[i].name);
        EXPECT_EQ(s[i].type, kAll[i].type);
        EXPECT_EQ(s[i].len, kAll[i].len);
        EXPECT_EQ(s[i].dec, kAll[i].dec);
    }
    EXPECT_EQ(xb::fieldCount(), 8);
    EXPECT_EQ(xb::fieldPos("amt"), 2);
    EXPECT_EQ(xb::fieldPos("nope"), 0);
    EXPECT_EQ(xb::fieldName(4), "DT");
    EXPECT_EQ(xb::recSize(), 1 + 12 + 10 + 5 + 8 + 1 + 10 + 300 + 2000);
    EXPECT_TRUE(std::filesystem::exists(host("t1.dbf")));
    EXPECT_TRUE(std::filesystem::exists(host("t1.dbt")));
    EXPECT_EQ(xb::aliasName(), "T1");
}

TEST_F(DbfTable, EveryFieldTypeRoundTrips) {
    ASSERT_TRUE(xb::dbCreate("C:\\T2", kAll));
    ASSERT_TRUE(xb::dbUseArea(false, "C:\\T2", "", 0));
    std::string memo(1500, 'm');
    memo += "\r\nend\xB3";
    struct Row {
        std::string name;
        double amt;
        double qty;
        int32_t dt;
        bool ok;
        std::string note;
    } rows[] = {
        {"ALPHA \xBA", 1234.5, 7, xb::dateEncode(2024, 2, 29), true, memo},
        {"", -99.99, -42, 0, false, ""},
        {"ZED", 0, 0, xb::dateEncode(1999, 12, 31), false, "short"},
    };
    for (auto& r : rows) {
        ASSERT_TRUE(xb::dbAppend());
        EXPECT_TRUE(xb::fieldPut("NAME", Value::str(r.name)));
        EXPECT_TRUE(xb::fieldPut("AMT", Value::num(r.amt, 2)));
        EXPECT_TRUE(xb::fieldPut("QTY", Value::num(r.qty)));
        EXPECT_TRUE(xb::fieldPut("DT", Value::date(r.dt)));
        EXPECT_TRUE(xb::fieldPut("OK", Value::logic(r.ok)));
        EXPECT_TRUE(xb::fieldPut("NOTE", Value::memo(r.note)));
        EXPECT_TRUE(xb::fieldPut("LONGC", Value::str(std::string(290, 'L'))));
        EXPECT_TRUE(xb::fieldPut("HUGE", Value::str(std::string(2500, 'H'))));
    }
    xb::dbCloseArea();
    ASSERT_TRUE(xb::dbUseArea(false, "C:\\T2", "", 0));
    EXPECT_EQ(xb::lastRec(), 3u);
    int i = 0;
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip(1), ++i) {
        const Row& r = rows[i];
        std::string name = r.name;
        name.resize(12, ' ');
        EXPECT_EQ(xb::fieldGet("NAME").s(), name);
        Value amt = xb::fieldGet("AMT");
        EXPECT_DOUBLE_EQ(amt.n(), r.amt);
        EXPECT_EQ(amt.rawWidth(), 10);
        EXPECT_EQ(amt.dec(), 2);
        EXPECT_DOUBLE_EQ(xb::fieldGet("QTY").n(), r.qty);
        EXPECT_EQ(xb::fieldGet("DT").j(), r.dt);
        EXPECT_EQ(xb::fieldGet("OK").l(), r.ok);
        EXPECT_EQ(xb::fieldGet("NOTE").s(), r.note);
        EXPECT_EQ(xb::fieldGet("NOTE").type(), xb::Type::Memo);
        EXPECT_EQ(xb::fieldGet("LONGC").s(), std::string(290, 'L') + std::string(10, ' '));
        EXPECT_EQ(xb::fieldGet("HUGE").s(), std::string(2000, 'H'));
        // The same bytes read in place, by position; a field of another type reads "".
        EXPECT_EQ(xb::fieldView(1), name);
        EXPECT_EQ(xb::fieldView(7), std::string(290, 'L') + std::string(10, ' '));
        for (const int other : {0, 2, 4, 5, 6, 9}) EXPECT_EQ(xb::fieldView(other), "") << other;
        // Numbers read without a value: as the value reads, for every field and out of range.
        for (int pos = 0; pos <= 10; ++pos) EXPECT_EQ(xb::fieldNumber(pos), xb::fieldGet(pos).n()) << pos;
        EXPECT_DOUBLE_EQ(xb::fieldNumber(2), r.amt);
    }
    EXPECT_EQ(i, 3);
    EXPECT_EQ(xb::fieldView(1), std::string(12, ' '));  // the phantom record past the end
    EXPECT_EQ(xb::fieldNumber(2), 0.0);
}

// A scan sees the records a walk in natural order sees (SET DELETED and the filter observed),
// each as its stored bytes, records written but not yet flushed included, for a table held alone
// and one held shared (read through its mapping), across several read blocks; the record pointer
// stays where it was.
TEST_F(DbfTable, ScanSeesTheRecordsAWalkSees) {
    ASSERT_TRUE(xb::dbCreate("C:\\T9", {{"CODE", 'C', 4, 0}, {"AMT", 'N', 8, 2}}));
    ASSERT_TRUE(xb::dbUseArea(false, "C:\\T9", "", 0));
    constexpr int kRows = 45000;  // past two blocks of 256 KB of 13-byte records
    for (int n = 1; n <= kRows; ++n) {
        ASSERT_TRUE(xb::dbAppend());
        xb::fieldPut("CODE", Value::str("C" + std::to_string(n % 7)));
        xb::fieldPut("AMT", Value::num(n * 0.5, 2));
    }
    for (const uint32_t r : {2u, 25000u}) {
        xb::dbGoTo(r);
        xb::dbDelete();
    }
    xb::dbGoTo(5);
    xb::fieldPut("CODE", Value::str("HOT"));  // held in memory, not yet written
    struct Seen {
        uint32_t rec;
        std::string code;
        double amt;
        bool operator==(const Seen&) const = default;
    };
    const xb::FieldSlice code = xb::fieldSlice("CODE"), amt = xb::fieldSlice("AMT"), none = xb::fieldSlice("NOPE");
    EXPECT_EQ(code.len, 4u);
    EXPECT_EQ(amt.type, 'N');
    EXPECT_EQ(none.len, 0u);
    for (const bool shared : {false, true}) {
        if (shared) {
            xb::dbCloseArea();
            ASSERT_TRUE(xb::dbUseArea(false, "C:\\T9", "", 1));
        }
        const struct {
            bool deleted;
            const char* filter;
        } cases[] = {{false, ""}, {true, ""}, {false, "AMT < 10 .OR. CODE = 'HOT'"}, {true, "CODE = 'C3'"}};
        for (const auto& c : cases) {
            xb::settings().deleted = c.deleted;
            ASSERT_TRUE(xb::dbSetFilter(c.filter));
            std::vector<Seen> walked, scanned;
            for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
                walked.push_back({xb::recNo(), xb::fieldGet("CODE").s(), xb::fieldGet("AMT").n()});
            xb::dbGoTo(17);
            xb::scanRecords([&](uint32_t rec, std::string_view r) {
                EXPECT_EQ(none.in(r), "");
                EXPECT_EQ(none.num(r), 0.0);
                scanned.push_back({rec, std::string(code.in(r)), amt.num(r)});
                return true;
            });
            EXPECT_EQ(xb::recNo(), 17u);
            EXPECT_GT(walked.size(), 2u) << c.filter;
            EXPECT_TRUE(scanned == walked) << shared << " " << c.deleted << " " << c.filter << ": " << scanned.size()
                                           << " against " << walked.size();
            // The walk ends when the visitor says so.
            int visits = 0;
            xb::scanRecords([&](uint32_t, std::string_view) { return ++visits < 3; });
            EXPECT_EQ(visits, 3);
        }
        ASSERT_TRUE(xb::dbSetFilter(""));
    }
}

TEST_F(DbfTable, BytesOnDiskFollowTheFormat) {
    ASSERT_TRUE(
        xb::dbCreate("C:\\T3", {{"NAME", 'C', 4, 0}, {"AMT", 'N', 7, 2}, {"DT", 'D', 8, 0}, {"OK", 'L', 1, 0}}));
    ASSERT_TRUE(xb::dbUseArea(false, "C:\\T3", "", 0));
    ASSERT_TRUE(xb::dbAppend());
    xb::fieldPut("NAME", Value::str("AB"));
    xb::fieldPut("AMT", Value::num(-3.456, 3));
    xb::fieldPut("DT", Value::date(xb::dateEncode(2023, 4, 5)));
    xb::fieldPut("OK", Value::logic(true));
    ASSERT_TRUE(xb::dbAppend());
    xb::dbDelete();
    xb::dbCommit();  // header and records reach the file while the table stays open
    std::string b = readBytes("t3.dbf");
    xb::dbCloseArea();
    EXPECT_EQ(readBytes("t3.dbf"), b);
    ASSERT_GE(b.size(), 32u);
    EXPECT_EQ(uint8_t(b[0]), 0x03);
    EXPECT_EQ(uint8_t(b[4]), 2);  // record count in the header
    int hdr = uint8_t(b[8]) | uint8_t(b[9]) << 8;
    int rl = uint8_t(b[10]) | uint8_t(b[11]) << 8;
    EXPECT_EQ(rl, 1 + 4 + 7 + 8 + 1);
    EXPECT_EQ(b[32 + 11], 'C');
    EXPECT_EQ(uint8_t(b[64 + 16]), 7);
    EXPECT_EQ(uint8_t(b[64 + 17]), 2);
    EXPECT_EQ(uint8_t(b[hdr - 2]), 0x0D);
    EXPECT_EQ(b.substr(size_t(hdr), size_t(rl)), " AB    -3.4620230405T");
    EXPECT_EQ(b.substr(size_t(hdr + rl), size_t(rl)), "*" + std::string(20, ' '));
    EXPECT_EQ(b.size(), size_t(hdr + 2 * rl + 1));
    EXPECT_EQ(b.back(), '\x1A');
}

TEST_F(DbfTable, BadValuesRaiseAndLeaveTheRecord) {
    ASSERT_TRUE(xb::dbCreate("C:\\T4", {{"NAME", 'C', 4, 0}, {"AMT", 'N', 5, 1}}));
    ASSERT_TRUE(xb::dbUseArea(false, "C:\\T4", "", 0));
    ASSERT_TRUE(xb::dbAppend());
    xb::fieldPut("AMT", Value::num(12.5, 1));
    try {
        xb::fieldPut("AMT", Value::str("x"));
        FAIL() << "no error";
    } catch (const xb::RuntimeError& e) {
        EXPECT_EQ(e.error().genCode, xb::EG_DATATYPE);
        EXPECT_EQ(e.error().subSystem, "DBFNTX");
    }
    try {
        xb::fieldPut("AMT", Value::num(123456.0));
        FAIL() << "no error";
    } catch (const xb::RuntimeError& e) {
        EXPECT_EQ(e.error().genCode, xb::EG_DATAWIDTH);
    }
    EXPECT_DOUBLE_EQ(xb::fieldGet("AMT").n(), 12.5);
    EXPECT_THROW(xb::dbCreate("C:\\BAD", {{"1X", 'C', 3, 0}}), xb::RuntimeError);
    EXPECT_THROW(xb::dbCreate("C:\\BAD", {{"A", 'Q', 3, 0}}), xb::RuntimeError);
    EXPECT_THROW(xb::dbCreate("C:\\BAD", {{"A", 'C', 3, 0}, {"a", 'C', 3, 0}}), xb::RuntimeError);
}

TEST_F(DbfTable, ZapPackCopyAndAppend) {
    ASSERT_TRUE(xb::dbCreate("C:\\SRC", {{"CODE", 'C', 3, 0}, {"N", 'N', 4, 0}, {"X", 'C', 2, 0}}));
    ASSERT_TRUE(xb::dbUseArea(false, "C:\\SRC", "", 0));
    for (int i = 1; i <= 6; ++i) {
        xb::dbAppend();
        xb::fieldPut("CODE", Value::str("C" + std::to_string(i)));
        xb::fieldPut("N", Value::num(i));
        if (i % 3 == 0) xb::dbDelete();
    }
    ASSERT_TRUE(xb::dbCopyTo("C:\\CPY", {"CODE", "N"}, "N > 1"));
    ASSERT_TRUE(xb::dbCopyTo("C:\\ALL"));
    ASSERT_TRUE(xb::dbPack());
    EXPECT_EQ(xb::lastRec(), 4u);
    EXPECT_EQ(dbftest::walk("CODE"), (std::vector<std::string>{"C1", "C2", "C4", "C5"}));
    xb::dbCloseArea();

    ASSERT_TRUE(xb::dbUseArea(false, "C:\\CPY", "", 0));
    EXPECT_EQ(xb::fieldCount(), 2);
    EXPECT_EQ(dbftest::walk("CODE"), (std::vector<std::string>{"C2", "C3", "C4", "C5", "C6"}));
    xb::dbGoTo(2);
    EXPECT_TRUE(xb::deleted());  // the deleted mark travels with the record
    ASSERT_TRUE(xb::dbZap());
    EXPECT_EQ(xb::lastRec(), 0u);
    EXPECT_TRUE(xb::eof() && xb::bof());
    ASSERT_TRUE(xb::dbAppendFrom("C:\\ALL", {}, "N <= 2"));
    EXPECT_EQ(dbftest::walk("CODE"), (std::vector<std::string>{"C1", "C2"}));
    xb::dbCloseArea();
    EXPECT_EQ(readBytes("cpy.dbf").size(), size_t(32 + 2 * 32 + 2 + 2 * 8 + 1));
}

// A record image made with the field slices and added whole is the record a blank record and a
// fieldPut of each field make, on disk and in its index; an image of another size adds nothing,
// and a value the field cannot take leaves the image as it was.
TEST_F(DbfTable, ARecordImageIsStoredAsFieldPutsStoreIt) {
    const std::vector<FieldDef> layout = {
        {"CODE", 'C', 5, 0}, {"AMT", 'N', 10, 2}, {"QTY", 'N', 5, 0}, {"NAME", 'C', 12, 0}, {"DT", 'D', 8, 0}};
    struct Row {
        std::string code;
        double amt, qty;
        std::string name;
    };
    const Row rows[] = {{"B2", 12.345, 7, "SECOND"},
                        {"A1", -3.5, 0, "A NAME LONGER THAN TWELVE"},
                        {"", 0, -12, ""},
                        {"C3", 9999999.99, 99999, "THIRD"}};
    for (const char* t : {"C:\\PUTS", "C:\\IMAGES"}) {
        ASSERT_TRUE(xb::dbCreate(t, layout));
        ASSERT_TRUE(xb::dbUseArea(true, t, "", 0));
        ASSERT_TRUE(xb::dbCreateIndex(std::string(t) + "X", "CODE+STR(AMT,10,2)"));
    }
    ASSERT_TRUE(xb::dbSelectArea("PUTS"));
    for (const Row& r : rows) {
        ASSERT_TRUE(xb::dbAppend());
        xb::fieldPut("CODE", Value::str(r.code));
        xb::fieldPut("AMT", Value::num(r.amt, 2));
        xb::fieldPut("QTY", Value::num(r.qty, 0));
        xb::fieldPut("NAME", Value::str(r.name));
    }
    ASSERT_TRUE(xb::dbSelectArea("IMAGES"));
    const xb::FieldSlice code = xb::fieldSlice("CODE"), amt = xb::fieldSlice("AMT"), qty = xb::fieldSlice("QTY"),
                         name = xb::fieldSlice("NAME"), dt = xb::fieldSlice("DT");
    EXPECT_EQ(amt.dec, 2u);
    const std::string blank(size_t(xb::recSize()), ' ');
    for (const Row& r : rows) {
        std::string image = blank;
        EXPECT_TRUE(code.putText(image, r.code));
        EXPECT_TRUE(amt.putNum(image, r.amt));
        EXPECT_TRUE(qty.putNum(image, r.qty));
        EXPECT_TRUE(name.putText(image, r.name));
        ASSERT_TRUE(xb::dbAppendRecord(image));
    }
    // What the image cannot take.
    std::string image = blank;
    EXPECT_FALSE(amt.putNum(image, 123456789.0));        // past the width
    EXPECT_FALSE(code.putNum(image, 1));                 // a number into a character field
    EXPECT_FALSE(amt.putText(image, "1"));               // a text into a number field
    EXPECT_FALSE(dt.putText(image, "20240101"));         // a date field takes neither
    EXPECT_FALSE(xb::FieldSlice().putText(image, "X"));  // a field the table lacks
    std::string shortImage(3, ' ');
    EXPECT_FALSE(name.putText(shortImage, "X"));
    EXPECT_EQ(image, blank);
    EXPECT_EQ(shortImage, "   ");
    EXPECT_FALSE(xb::dbAppendRecord(blank + " "));
    EXPECT_FALSE(xb::dbAppendRecord(""));
    EXPECT_EQ(xb::lastRec(), 4u);
    for (const char* alias : {"PUTS", "IMAGES"}) {
        ASSERT_TRUE(xb::dbSelectArea(alias));
        xb::dbCommit();
    }
    const std::vector<std::string> byIndex = dbftest::walk("CODE");
    EXPECT_EQ(byIndex, (std::vector<std::string>{"", "A1", "B2", "C3"}));
    ASSERT_TRUE(xb::dbSelectArea("PUTS"));
    EXPECT_EQ(dbftest::walk("CODE"), byIndex);
    xb::dbCloseAll();
    const std::string puts = readBytes("puts.dbf"), images = readBytes("images.dbf");
    ASSERT_EQ(puts.size(), images.size());
    EXPECT_EQ(puts.substr(4), images.substr(4));  // past the version and the date of the header

    // A table without an index, held alone or shared: the record added whole is current and
    // may be written on as any new record.
    for (const int shared : {0, 1}) {
        ASSERT_TRUE(xb::dbCreate("C:\\PLAINIMG", layout));
        ASSERT_TRUE(xb::dbUseArea(true, "C:\\PLAINIMG", "", shared));
        std::string row = blank;
        ASSERT_TRUE(code.putText(row, "Z9"));
        ASSERT_TRUE(xb::dbAppendRecord(row));
        ASSERT_TRUE(xb::dbAppendRecord(row));
        EXPECT_EQ(xb::recNo(), 2u);
        EXPECT_TRUE(xb::fieldPut("AMT", Value::num(5.25, 2)));
        xb::dbCommit();
        xb::dbCloseArea();
        ASSERT_TRUE(xb::dbUseArea(true, "C:\\PLAINIMG", "", 0));
        std::vector<std::string> got;
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            got.push_back(xb::rtrim(xb::fieldGet("CODE").s()) + "|" + xb::strNum(xb::fieldGet("AMT").n(), 5, 2));
        EXPECT_EQ(got, (std::vector<std::string>{"Z9| 0.00", "Z9| 5.25"})) << shared;
        xb::dbCloseArea();
    }
}

// A node's own work table keeps its file's length across a ZAP while it is open, its new rows
// written over the old bytes; a process stopped meanwhile leaves a table that opens with the rows
// it counted, and closing the table cuts its file after its last row, as a ZAP of any table does.
TEST_F(DbfTable, AZappedWorkTableKeepsItsFileUntilClosed) {
    const std::vector<FieldDef> layout = {{"CODE", 'C', 6, 0}, {"N", 'N', 6, 0}};
    auto fill = [](int from, int to) {
        for (int i = from; i <= to; ++i) {
            ASSERT_TRUE(xb::dbAppend());
            xb::fieldPut("CODE", Value::str("R" + std::to_string(i)));
            xb::fieldPut("N", Value::num(i));
        }
        xb::dbCommit();
    };
    for (const char* t : {"C:\\WORK", "C:\\PLAIN"}) {
        ASSERT_TRUE(xb::dbCreate(t, layout));
        ASSERT_TRUE(xb::dbUseArea(true, t, "", 0));
        if (std::string_view(t).ends_with("WORK")) xb::dbSetWorkTable();
        fill(1, 500);
        ASSERT_TRUE(xb::dbZap());
        fill(1, 3);
    }
    const size_t full = 32 + 2 * 32 + 2 + 500 * 13 + 1, three = 32 + 2 * 32 + 2 + 3 * 13 + 1;
    EXPECT_EQ(readBytes("work.dbf").size(), full);
    EXPECT_EQ(readBytes("plain.dbf").size(), three);
    // The work table's file as a process stopped now would leave it.
    writeBytes("stopped.dbf", readBytes("work.dbf"));
    ASSERT_TRUE(xb::dbUseArea(true, "C:\\STOPPED", "", 0));
    EXPECT_EQ(xb::lastRec(), 3u);
    EXPECT_EQ(dbftest::walk("CODE"), (std::vector<std::string>{"R1", "R2", "R3"}));
    xb::dbCloseArea();
    ASSERT_TRUE(xb::dbSelectArea("WORK"));
    EXPECT_EQ(dbftest::walk("CODE"), (std::vector<std::string>{"R1", "R2", "R3"}));
    xb::dbCloseAll();
    const std::string work = readBytes("work.dbf"), plain = readBytes("plain.dbf");
    EXPECT_EQ(work.size(), three);
    EXPECT_EQ(work.substr(4), plain.substr(4));
    EXPECT_EQ(work.back(), '\x1A');
}

// A ZAP to a new layout leaves the file open in the area as a table dbCreate would make of it,
// and what was compiled against the old layout finds the new fields; a memo field on either side
// leaves the table as it was.
TEST_F(DbfTable, AZapToANewLayoutMakesTheOpenFileANewTable) {
    const std::vector<FieldDef> narrow = {{"CODE", 'C', 5, 0}, {"AMT", 'N', 10, 2}};
    const std::vector<FieldDef> wide = {{"NAME", 'C', 20, 0}, {"CODE", 'C', 12, 0}, {"QTY", 'N', 6, 0}};
    ASSERT_TRUE(xb::dbCreate("C:\\ZA", narrow));
    ASSERT_TRUE(xb::dbUseArea(true, "C:\\ZA", "", 0));
    for (const char* code : {"B", "A", "C"}) {
        ASSERT_TRUE(xb::dbAppend());
        xb::fieldPut("CODE", Value::str(code));
        xb::fieldPut("AMT", Value::num(12.5));
    }
    ASSERT_TRUE(xb::dbCreateIndex("C:\\ZA", "CODE"));
    const xb::Expr code = xb::compile("CODE");
    EXPECT_EQ(code.eval().s(), "A    ");
    ASSERT_TRUE(xb::dbZapAs(wide));
    EXPECT_EQ(xb::lastRec(), 0u);
    EXPECT_TRUE(xb::eof());
    EXPECT_EQ(xb::indexOrd(), 0);
    ASSERT_EQ(xb::fieldCount(), 3);
    EXPECT_EQ(xb::fieldInfo(xb::fieldPos("CODE")).len, 12);
    ASSERT_TRUE(xb::dbAppend());
    xb::fieldPut("CODE", Value::str("LONGER CODE"));
    xb::fieldPut("QTY", Value::num(7));
    EXPECT_EQ(code.eval().s(), "LONGER CODE ");
    xb::dbCloseArea();
    ASSERT_TRUE(xb::dbCreate("C:\\ZB", wide));
    ASSERT_TRUE(xb::dbUseArea(true, "C:\\ZB", "", 0));
    ASSERT_TRUE(xb::dbAppend());
    xb::fieldPut("CODE", Value::str("LONGER CODE"));
    xb::fieldPut("QTY", Value::num(7));
    xb::dbCloseArea();
    EXPECT_EQ(readBytes("za.dbf"), readBytes("zb.dbf"));

    for (const bool memoBefore : {false, true}) {
        SCOPED_TRACE(memoBefore ? "a memo field before" : "a memo field asked");
        const std::vector<FieldDef> withMemo = {{"CODE", 'C', 5, 0}, {"NOTE", 'M', 10, 0}};
        ASSERT_TRUE(xb::dbCreate("C:\\ZM", memoBefore ? withMemo : narrow));
        ASSERT_TRUE(xb::dbUseArea(true, "C:\\ZM", "", 0));
        ASSERT_TRUE(xb::dbAppend());
        xb::fieldPut("CODE", Value::str("KEPT"));
        EXPECT_FALSE(xb::dbZapAs(memoBefore ? wide : withMemo));
        EXPECT_EQ(xb::lastRec(), 1u);
        EXPECT_EQ(xb::fieldGet("CODE").s(), "KEPT ");
        xb::dbCloseArea();
    }
}

TEST_F(DbfTable, ATableInUseIsNotCreatedOver) {
    ASSERT_TRUE(xb::dbCreate("C:\\INUSE", {{"A", 'C', 1, 0}}));
    ASSERT_TRUE(xb::dbUseArea(false, "C:\\INUSE", "", 1));
    xb::dbAppend();
    xb::dbUnlock();
    try {
        xb::dbCreate("C:\\INUSE", {{"B", 'N', 2, 0}});
        FAIL() << "no error";
    } catch (const xb::RuntimeError& e) {
        EXPECT_EQ(e.error().genCode, xb::EG_CREATE);
    }
    EXPECT_EQ(xb::lastRec(), 1u);
    EXPECT_EQ(xb::fieldName(1), "A");
}

TEST_F(DbfTable, ZapAndPackNeedExclusiveUse) {
    ASSERT_TRUE(xb::dbCreate("C:\\SH", {{"A", 'C', 1, 0}}));
    ASSERT_TRUE(xb::dbUseArea(false, "C:\\SH", "", 1));
    try {
        xb::dbZap();
        FAIL();
    } catch (const xb::RuntimeError& e) {
        EXPECT_EQ(e.error().genCode, xb::EG_SHARED);
    }
}

// Damaged files: each is a clear run-time error, never a crash, and no area is left open.
TEST_F(DbfTable, DamagedTablesRaiseCorruption) {
    dbftest::makeNames("C:\\GOOD", 5, [](int i) { return "R" + std::to_string(i); });
    xb::dbCloseArea();
    std::string good = readBytes("good.dbf");
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty file", ""},
        {"short header", good.substr(0, 20)},
        {"truncated records", good.substr(0, good.size() - 25)},
        {"count larger than the file",
         [&] {
             std::string b = good;
             b[4] = 50;
             return b;
         }()},
        {"record length disagrees",
         [&] {
             std::string b = good;
             b[10] = 99;
             return b;
         }()},
        {"header length too small",
         [&] {
             std::string b = good;
             b[8] = 10;
             b[9] = 0;
             return b;
         }()},
    };
    for (auto& c : cases) {
        writeBytes("bad.dbf", c.bytes);
        dbftest::expectCorruption(c.what, [] { xb::dbUseArea(false, "C:\\BAD", "", 0); });
        EXPECT_FALSE(xb::used()) << c.what;
    }
    // A file longer than its count (a writer stopped before the header) opens.
    writeBytes("bad.dbf", good + std::string(11, 'x'));
    ASSERT_TRUE(xb::dbUseArea(false, "C:\\BAD", "", 0));
    EXPECT_EQ(xb::lastRec(), 5u);
}

TEST_F(DbfTable, MissingTableIsAnOpenErrorAndSetsNetErr) {
    try {
        xb::dbUseArea(false, "C:\\NOSUCH", "", 0);
        FAIL();
    } catch (const xb::RuntimeError& e) {
        EXPECT_EQ(e.error().genCode, xb::EG_OPEN);
    }
    EXPECT_TRUE(xb::netErr());
    EXPECT_FALSE(xb::used());
}

// A table that is not there is no network failure: the handler is told the file and the reason
// with NETERR() still false (a handler that asks NETERR() offers no pointless retry), and the
// caller sees NETERR() once the open has failed.
TEST_F(DbfTable, MissingTableIsToldAsAFileNotANetworkFailure) {
    for (const char* dos : {"C:\\NOSUCH", "C:\\NOFOLDER\\NOSUCH"}) {
        SCOPED_TRACE(dos);
        std::vector<xb::Error> seen;
        std::vector<bool> netErrSeen;
        {
            xb::ErrorBlockScope scope([&](xb::Error& e) {
                seen.push_back(e);
                netErrSeen.push_back(xb::netErr());
                return xb::ErrorAnswer::byDefault();
            });
            EXPECT_FALSE(xb::dbUseArea(true, dos, "", 1));
        }
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_FALSE(netErrSeen[0]);
        EXPECT_EQ(seen[0].genCode, xb::EG_OPEN);
        EXPECT_EQ(seen[0].osCode, ENOENT);
        EXPECT_NE(xb::lower(seen[0].filename).find("nosuch.dbf"), std::string::npos) << seen[0].filename;
        EXPECT_TRUE(xb::netErr());
        EXPECT_FALSE(xb::used());
    }
}

TEST_F(DbfTable, WorkAreasAliasesAndLetters) {
    ASSERT_TRUE(xb::dbCreate("C:\\AA", {{"A", 'C', 2, 0}}));
    ASSERT_TRUE(xb::dbCreate("C:\\BB", {{"B", 'N', 3, 0}}));
    ASSERT_TRUE(xb::dbUseArea(true, "C:\\AA", "", 0));
    EXPECT_EQ(xb::currentArea(), 1);
    ASSERT_TRUE(xb::dbUseArea(true, "C:\\BB", "OTHER", 0));
    EXPECT_EQ(xb::currentArea(), 2);
    EXPECT_EQ(xb::areaOf("other"), 2);
    EXPECT_EQ(xb::areaOf("aa"), 1);
    EXPECT_EQ(xb::areaOf("c"), 3);
    EXPECT_EQ(xb::areaOf("j"), 10);
    EXPECT_EQ(xb::areaOf("k"), 0);
    EXPECT_TRUE(xb::dbSelectArea("a"));
    EXPECT_EQ(xb::aliasName(), "AA");
    EXPECT_EQ(xb::aliasName(2), "OTHER");
    EXPECT_TRUE(xb::dbSelectArea(5));
    EXPECT_FALSE(xb::used());
    EXPECT_EQ(xb::aliasName(), "");
    // An alias in use elsewhere is refused.
    EXPECT_THROW(xb::dbUseArea(false, "C:\\AA", "", 0), xb::RuntimeError);
    EXPECT_FALSE(xb::used());
    xb::dbSelectArea(0);
    EXPECT_EQ(xb::currentArea(), 3);
    // Field handles follow their alias and the tables opened and closed under them.
    static const xb::Field b("B", "OTHER");
    xb::dbSelectArea("OTHER");
    xb::dbAppend();
    xb::fieldPut("B", Value::num(7));
    xb::dbSelectArea("AA");
    EXPECT_EQ(b.num(), 7);
    EXPECT_TRUE(b.put(Value::num(8)));
    xb::dbSelectArea("OTHER");
    xb::dbCloseArea();
    xb::dbSelectArea(7);
    ASSERT_TRUE(xb::dbUseArea(false, "C:\\BB", "OTHER", 0));
    xb::dbGoTop();
    xb::dbSelectArea(1);
    EXPECT_EQ(b.num(), 8);
    xb::Field a("A");
    EXPECT_EQ(a.str(), "  ");
    xb::dbCloseAll();
    EXPECT_EQ(xb::areaOf("other"), 0);
    EXPECT_THROW(b.get(), xb::RuntimeError);
}

}  // namespace
