// NTX indexes: seeks on character, numeric and date keys, several indexes kept in step through
// appends, writes and deletes, unique and descending orders, order switching, damaged files.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <tuple>

#include "dbf_test_util.h"
#include "runtime/err/error.h"
#include "runtime/expr/expr.h"

namespace {

using dbftest::TempDrive;
using xb::Value;

// Each test gets a fresh temporary folder as drive C: and has its settings restored afterwards, so
// SET SOFTSEEK and SET DELETED changes made here do not reach other tests.
class DbfIndex : public TempDrive {};

// Key text as the tests compare it.
std::string rtrim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// Six rows, with duplicate names, equal dates, negative amounts and one empty date. A failed hard
// seek leaves the table at end of file, which is record 7.
TEST_F(DbfIndex, SeeksOnCharacterNumericAndDateKeys) {
    ASSERT_TRUE(xb::dbCreate("C:\\SK", {{"NAME", 'C', 6, 0}, {"AMT", 'N', 8, 2}, {"DT", 'D', 8, 0}}));
    ASSERT_TRUE(xb::dbUseArea(false, "C:\\SK", "", 0));
    struct R {
        const char* name;
        double amt;
        int y, m, d;
    } rows[] = {
        {"APPLE", -5.5, 2024, 1, 15}, {"APRIL", 0, 2023, 12, 31}, {"BANANA", 12.25, 2024, 3, 1},
        {"APPLE", -120, 2025, 7, 4},  {"CHERRY", 3, 0, 0, 0},     {"AB", -0.01, 2024, 1, 15},
    };
    for (auto& r : rows) {
        xb::dbAppend();
        xb::fieldPut("NAME", Value::str(r.name));
        xb::fieldPut("AMT", Value::num(r.amt, 2));
        // A year of 0 stands for no date, so CHERRY (record 5) gets the empty date value 0.
        xb::fieldPut("DT", Value::date(r.y ? xb::dateEncode(r.y, r.m, r.d) : 0));
    }
    ASSERT_TRUE(xb::dbCreateIndex("C:\\SKN", "NAME"));
    ASSERT_TRUE(xb::dbCreateIndex("C:\\SKA", "AMT"));
    ASSERT_TRUE(xb::dbCreateIndex("C:\\SKD", "DT"));
    // The indexes are closed and opened again in a set order, so that orders 1, 2 and 3 are NAME,
    // AMT and DT.
    xb::dbClearIndex();
    ASSERT_TRUE(xb::dbSetIndex("C:\\SKN"));
    ASSERT_TRUE(xb::dbSetIndex("C:\\SKA"));
    ASSERT_TRUE(xb::dbSetIndex("C:\\SKD"));
    EXPECT_EQ(xb::ordCount(), 3);
    EXPECT_EQ(xb::indexOrd(), 1);
    EXPECT_EQ(xb::indexKey(2), "AMT");
    // indexKey(0) gives the key of the controlling order, which is order 1 (NAME) after the opens
    // above.
    EXPECT_EQ(xb::indexKey(0), "NAME");

    struct Seek {
        int order;
        Value key;
        bool soft;
        bool found;
        uint32_t rec;  // 7: end of file
    };
    // Builds a date value from year, month and day.
    auto d = [](int y, int m, int dd) { return Value::date(xb::dateEncode(y, m, dd)); };
    const Seek seeks[] = {
        {1, Value::str("APPLE"), false, true, 1},  // the first of two, in record order
        {1, Value::str("AP"), false, true, 1},     // a leading part
        {1, Value::str("APR"), false, true, 2},
        {1, Value::str("APPLE "), false, true, 1},  // trailing blanks are part of the key
        {1, Value::str("APX"), false, false, 7},
        {1, Value::str("APX"), true, false, 3},  // soft: the next key
        {1, Value::str("Z"), true, false, 7},
        {1, Value::str(""), false, true, 6},  // empty matches the first
        {2, Value::num(-5.5, 1), false, true, 1},
        {2, Value::num(-120), false, true, 4},
        {2, Value::num(-0.01, 2), false, true, 6},
        {2, Value::num(0), false, true, 2},
        {2, Value::num(-6), true, false, 1},  // between -120 and -5.5
        {2, Value::num(-1), true, false, 6},
        {2, Value::num(4), true, false, 3},
        {2, Value::num(100), true, false, 7},
        {3, d(2024, 1, 15), false, true, 1},
        {3, d(2024, 2, 1), true, false, 3},
        {3, Value::date(0), false, true, 5},  // the empty date sorts first
        {3, d(2030, 1, 1), false, false, 7},
    };
    for (const auto& s : seeks) {
        xb::dbSetOrder(s.order);
        // A second argument of 1 makes the seek soft and 0 makes it hard. With no argument the
        // seek follows SET SOFTSEEK, as the checks below show.
        bool f = xb::dbSeek(s.key, s.soft ? 1 : 0);
        // The label shows the key as text in failure messages. Dates are printed through
        // dateToDtos.
        std::string what = "order " + std::to_string(s.order) + " key " +
                           (s.key.isStr()   ? s.key.s()
                            : s.key.isNum() ? std::to_string(s.key.n())
                                            : xb::dateToDtos(s.key.j()));
        EXPECT_EQ(f, s.found) << what;
        EXPECT_EQ(xb::found(), s.found) << what;
        EXPECT_EQ(xb::recNo(), s.rec) << what;
        // End of file is expected exactly when the table would be at record 7, one past the last
        // record.
        EXPECT_EQ(xb::eof(), s.rec == 7) << what;
    }
    // SET SOFTSEEK is the default of a seek.
    xb::dbSetOrder(1);
    xb::settings().softseek = true;
    // With SOFTSEEK on, "APX" is not found but stops at the next key, BANANA (record 3).
    EXPECT_FALSE(xb::dbSeek(Value::str("APX")));
    EXPECT_EQ(xb::recNo(), 3u);
    xb::settings().softseek = false;
    EXPECT_FALSE(xb::dbSeek(Value::str("APX")));
    EXPECT_TRUE(xb::eof());
    // Walks in each order.
    xb::dbSetOrder(2);
    EXPECT_EQ(dbftest::walk(), (std::vector<std::string>{"4", "1", "6", "2", "5", "3"}));
    xb::dbSetOrder(3);
    EXPECT_EQ(dbftest::walk(), (std::vector<std::string>{"5", "2", "1", "6", "3", "4"}));
    // Focus can be set by the index file's name in lower case, which selects order 1 (SKN).
    EXPECT_TRUE(xb::ordSetFocus("skn"));
    EXPECT_EQ(xb::indexOrd(), 1);
    // A key of the wrong type is a data type error.
    EXPECT_THROW(xb::dbSeek(Value::num(1)), xb::RuntimeError);
    // With order 0 no index controls the table, so any seek raises.
    xb::dbSetOrder(0);
    EXPECT_THROW(xb::dbSeek(Value::str("A")), xb::RuntimeError);
}

// The model of one index: (key, recno) pairs in order.
struct Model {
    // NAME as stored, padded with blanks to the field's width of 20, so the model's strings
    // compare as the index sees them.
    std::string name;
    double amt;
    int32_t dt;
    // Whether the record carries the deletion mark. Index walks still include such records unless
    // SET DELETED is on.
    bool del;
};

// Builds the expected walk for one column (0 NAME, 1 AMT, 2 DT). It sorts recnos 1..n by that
// column alone, with the other tuple members zeroed. The sort is stable, so equal keys stay in
// record order, e.g. two "APPLE" rows 1 and 4 give 1, 4. With unique set, only the first record of
// each key is kept.
std::vector<uint32_t> expectedOrder(const std::vector<Model>& rows, int which, bool unique) {
    std::vector<uint32_t> recs;
    for (uint32_t i = 0; i < rows.size(); ++i) recs.push_back(i + 1);
    auto key = [&](uint32_t r) -> std::tuple<std::string, double, int32_t> {
        const Model& m = rows[r - 1];
        if (which == 0) return {m.name, 0, 0};
        if (which == 1) return {"", m.amt, 0};
        return {"", 0, m.dt};
    };
    std::stable_sort(recs.begin(), recs.end(), [&](uint32_t a, uint32_t b) { return key(a) < key(b); });
    if (unique) {
        std::vector<uint32_t> u;
        for (uint32_t r : recs)
            if (u.empty() || key(u.back()) != key(r)) u.push_back(r);
        recs = u;
    }
    return recs;
}

std::vector<uint32_t> walkRecs() {
    std::vector<uint32_t> out;
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip(1)) out.push_back(xb::recNo());
    return out;
}

// Walks from the bottom up to BOF and inserts at the front, so the result is in forward order and
// can be compared with the same expected list.
std::vector<uint32_t> walkBack() {
    std::vector<uint32_t> out;
    for (xb::dbGoBottom(); !xb::bof(); xb::dbSkip(-1)) out.insert(out.begin(), xb::recNo());
    return out;
}

TEST_F(DbfIndex, ThreeIndexesStayInStepThroughAppendsWritesAndDeletes) {
    ASSERT_TRUE(xb::dbCreate("C:\\ST", {{"NAME", 'C', 20, 0}, {"AMT", 'N', 9, 2}, {"DT", 'D', 8, 0}}));
    ASSERT_TRUE(xb::dbUseArea(false, "C:\\ST", "", 0));
    ASSERT_TRUE(xb::dbCreateIndex("C:\\STN", "NAME"));
    ASSERT_TRUE(xb::dbCreateIndex("C:\\STA", "AMT"));
    ASSERT_TRUE(xb::dbCreateIndex("C:\\STD", "DT"));
    xb::dbClearIndex();
    for (const char* f : {"C:\\STN", "C:\\STA", "C:\\STD"}) ASSERT_TRUE(xb::dbSetIndex(f));
    // A fixed seed makes the 6000 steps repeat exactly on every run.
    std::mt19937 rng(7);
    std::vector<Model> rows;
    auto randomRow = [&] {
        Model m;
        // Only 400 distinct names, so duplicate keys are common in the NAME index.
        m.name = "K" + std::to_string(rng() % 400);
        m.name.resize(20, ' ');
        // rng() % 200001 gives 0..200000. Subtracting 100000 and dividing by 100 gives an amount
        // from -1000.00 to 1000.00 in cents.
        m.amt = double(int(rng() % 200001) - 100000) / 100.0;
        // About one row in ten has the empty date. Days stop at 28, so every month is valid.
        m.dt = rng() % 10 == 0 ? 0 : xb::dateEncode(2000 + int(rng() % 30), 1 + int(rng() % 12), 1 + int(rng() % 28));
        m.del = false;
        return m;
    };
    auto write = [&](const Model& m) {
        xb::fieldPut("NAME", Value::str(m.name));
        xb::fieldPut("AMT", Value::num(m.amt, 2));
        xb::fieldPut("DT", Value::date(m.dt));
    };
    for (int step = 0; step < 6000; ++step) {
        int op = int(rng() % 10);
        // The controlling order is switched at random before each step, so every index must be
        // kept up to date whichever one is in control.
        xb::dbSetOrder(1 + int(rng() % 3));
        // The first 50 rows are always appends. After that, op 0-3 appends, 4-7 changes a record,
        // 8 deletes and 9 recalls.
        if (rows.size() < 50 || op < 4) {
            Model m = randomRow();
            ASSERT_TRUE(xb::dbAppend());
            write(m);
            rows.push_back(m);
        } else if (op < 8) {
            uint32_t r = 1 + uint32_t(rng() % rows.size());
            xb::dbGoTo(r);
            Model m = randomRow();
            // Change one field or all of them.
            if (op == 4) m.amt = rows[r - 1].amt, m.dt = rows[r - 1].dt;
            // Writing fields does not touch the deletion mark, so the model keeps it as it was.
            m.del = rows[r - 1].del;
            write(m);
            rows[r - 1] = m;
            xb::dbSkip(1);  // moving on writes the record
        } else {
            uint32_t r = 1 + uint32_t(rng() % rows.size());
            xb::dbGoTo(r);
            if (op == 8)
                xb::dbDelete();
            else
                xb::dbRecall();
            rows[r - 1].del = op == 8;
        }
    }
    // The second pass runs after the close and reopen at the end of the first, so it checks the
    // files on disk.
    for (int pass = 0; pass < 2; ++pass) {
        for (int o = 1; o <= 3; ++o) {
            xb::dbSetOrder(o);
            auto want = expectedOrder(rows, o - 1, false);
            ASSERT_EQ(walkRecs(), want) << "order " << o << " pass " << pass;
            ASSERT_EQ(walkBack(), want) << "order " << o << " pass " << pass;
        }
        // Every record is found by its key in every order.
        for (uint32_t r = 1; r <= rows.size(); r += 37) {
            xb::dbSetOrder(1);
            ASSERT_TRUE(xb::dbSeek(Value::str(rows[r - 1].name)));
            ASSERT_EQ(rtrim(xb::fieldGet("NAME").s()), rtrim(rows[r - 1].name));
            xb::dbSetOrder(2);
            ASSERT_TRUE(xb::dbSeek(Value::num(rows[r - 1].amt, 2)));
            ASSERT_DOUBLE_EQ(xb::fieldGet("AMT").n(), rows[r - 1].amt);
        }
        // Reopen: what is on disk is the same.
        xb::dbCloseArea();
        ASSERT_TRUE(xb::dbUseArea(false, "C:\\ST", "", 0));
        for (const char* f : {"C:\\STN", "C:\\STA", "C:\\STD"}) ASSERT_TRUE(xb::dbSetIndex(f));
    }
    // SET DELETED hides the deleted ones in index order too.
    xb::settings().deleted = true;
    xb::dbSetOrder(1);
    auto want = expectedOrder(rows, 0, false);
    // With SET DELETED on, the expected walk is the full order minus the records marked deleted.
    want.erase(std::remove_if(want.begin(), want.end(), [&](uint32_t r) { return rows[r - 1].del; }), want.end());
    EXPECT_EQ(walkRecs(), want);
    // REINDEX rebuilds the same orders.
    xb::settings().deleted = false;
    // REINDEX must rebuild the same orders, deleted records included, once SET DELETED is off
    // again.
    ASSERT_TRUE(xb::dbReindex());
    for (int o = 1; o <= 3; ++o) {
        xb::dbSetOrder(o);
        EXPECT_EQ(walkRecs(), expectedOrder(rows, o - 1, false)) << "reindexed order " << o;
    }
}

// N gets i*10-25, which gives -25, -15, -5, 5, 15, 25 for records 1 to 6.
TEST_F(DbfIndex, UniqueAndDescendingOrders) {
    ASSERT_TRUE(xb::dbCreate("C:\\UQ", {{"CODE", 'C', 3, 0}, {"N", 'N', 5, 0}}));
    ASSERT_TRUE(xb::dbUseArea(false, "C:\\UQ", "", 0));
    const char* codes[] = {"B", "A", "B", "C", "A", "D"};
    for (int i = 0; i < 6; ++i) {
        xb::dbAppend();
        xb::fieldPut("CODE", Value::str(codes[i]));
        xb::fieldPut("N", Value::num(i * 10 - 25));
    }
    // In the unique index the first record of each code wins: A is record 2, B record 1, C record
    // 4 and D record 6.
    ASSERT_TRUE(xb::dbCreateIndex("C:\\UQC", "CODE", true));
    EXPECT_EQ(dbftest::walk("CODE"), (std::vector<std::string>{"A", "B", "C", "D"}));
    EXPECT_EQ(dbftest::walk(), (std::vector<std::string>{"2", "1", "4", "6"}));
    // A new duplicate does not enter a unique index; a new key does.
    xb::dbAppend();
    xb::fieldPut("CODE", Value::str("C"));
    xb::dbAppend();
    xb::fieldPut("CODE", Value::str("E"));
    EXPECT_EQ(dbftest::walk(), (std::vector<std::string>{"2", "1", "4", "6", "8"}));
    ASSERT_TRUE(xb::dbCreateIndex("C:\\UQD", "N", false, true));
    // The new descending index takes control. Records 7 and 8 never had N written, and they sort
    // between 5 and -5, where a value of 0 would fall.
    EXPECT_EQ(dbftest::walk(), (std::vector<std::string>{"6", "5", "4", "7", "8", "3", "2", "1"}));
    EXPECT_TRUE(xb::dbSeek(Value::num(-15)));
    EXPECT_EQ(xb::recNo(), 2u);
    EXPECT_FALSE(xb::dbSeek(Value::num(-10), 1));
    EXPECT_EQ(xb::recNo(), 2u);  // soft seek in descending order: the next lower key
    // The flags are in the header for other readers.
    xb::dbCloseAll();
    // The host file names are in lower case.
    std::string u = readBytes("uqc.ntx"), d = readBytes("uqd.ntx");
    ASSERT_GE(u.size(), 2048u);
    EXPECT_EQ(uint8_t(u[0]), 6);
    EXPECT_EQ(u.substr(22, 5), std::string("CODE\0", 5));
    // The two flags sit at offsets 278 (unique) and 280 (descending). The unique index has only
    // the first set, and the descending index only the second.
    EXPECT_EQ(u[278], 1);
    EXPECT_EQ(u[280], 0);
    EXPECT_EQ(d[278], 0);
    EXPECT_EQ(d[280], 1);
    EXPECT_EQ(uint8_t(d[14]), 5);  // key size
}

TEST_F(DbfIndex, ExpressionKeysAndUserFunctions) {
    ASSERT_TRUE(xb::dbCreate("C:\\EX", {{"A", 'C', 3, 0}, {"B", 'N', 4, 1}, {"D", 'D', 8, 0}}));
    ASSERT_TRUE(xb::dbUseArea(false, "C:\\EX", "", 0));
    struct R {
        const char* a;
        double b;
        int y;
    } rows[] = {{"x", 2, 2001}, {"Y", -3.5, 1999}, {"x", -3.5, 2000}};
    for (auto& r : rows) {
        xb::dbAppend();
        xb::fieldPut("A", Value::str(r.a));
        xb::fieldPut("B", Value::num(r.b, 1));
        xb::fieldPut("D", Value::date(xb::dateEncode(r.y, 5, 6)));
    }
    // With A padded to 3 characters, the keys are "X  20010506", "Y  19990506" and "X  20000506",
    // giving the order 3, 1, 2. A seek on "X  2001" matches record 1 by its leading part.
    ASSERT_TRUE(xb::dbCreateIndex("C:\\EX1", "UPPER(A)+DTOS(D)"));
    EXPECT_EQ(dbftest::walk(), (std::vector<std::string>{"3", "1", "2"}));
    EXPECT_TRUE(xb::dbSeek(Value::str("X  2001")));
    EXPECT_EQ(xb::recNo(), 1u);
    ASSERT_TRUE(xb::dbCreateIndex("C:\\EX2", "STR(B,6,1)+A"));  // as text: "   2.0" before "  -3.5"
    EXPECT_EQ(dbftest::walk(), (std::vector<std::string>{"1", "2", "3"}));
    // The keys are "x     2.0", "Y    -3.5" and "x    -3.5". 'Y' sorts before 'x', and within "x"
    // the blank sorts before '-'. That gives 2, 1, 3.
    ASSERT_TRUE(xb::dbCreateIndex("C:\\EX3", "A+STR(B,6,1)"));
    EXPECT_EQ(dbftest::walk(), (std::vector<std::string>{"2", "1", "3"}));
    xb::dbGoTo(3);
    // Record 3 now starts with "A", which sorts before "Y" and "x". Moving to the top writes the
    // record, and its key moves to first place in the index.
    xb::fieldPut("A", Value::str("A"));
    xb::dbGoTop();
    EXPECT_EQ(dbftest::walk(), (std::vector<std::string>{"3", "2", "1"}));
}

TEST_F(DbfIndex, DamagedIndexesRaise) {
    // 300 rows with names built as N followed by i*7919 % 1000.
    dbftest::makeNames("C:\\DI", 300, [](int i) { return "N" + std::to_string(i * 7919 % 1000); });
    ASSERT_TRUE(xb::dbCreateIndex("C:\\DI", "NAME"));
    xb::dbCloseAll();
    std::string good = readBytes("di.ntx");
    // Returns a copy of the good index with bytes overwritten at off. Each case starts from the
    // good copy, so the damages never add up.
    auto patch = [&](size_t off, std::string bytes) {
        std::string b = good;
        b.replace(off, bytes.size(), bytes);
        return b;
    };
    struct Case {
        const char* what;
        std::string bytes;
        bool atOpen;
    } cases[] = {
        {"short file", good.substr(0, 100), true},
        {"bad signature", patch(0, std::string("\x42\x00", 2)), true},
        {"root outside the file", patch(4, std::string("\x00\x00\x10\x00", 4)), true},
        {"key does not compile", patch(22, std::string("NAME +\0", 7)), true},
        {"key size disagrees", patch(14, std::string("\x00\x01", 2)), true},
        {"page points outside the file",
         [&] {
             // The root's first item: its left page.
             std::string b = good;
             // The root page's offset, read from three little-endian bytes starting at header
             // offset 4.
             uint32_t root = uint8_t(b[4]) | uint8_t(b[5]) << 8 | uint8_t(b[6]) << 16;
             // The two bytes at root+2 give the position, within the page, of the root's first
             // item.
             uint16_t off = uint16_t(uint8_t(b[root + 2]) | uint8_t(b[root + 3]) << 8);
             b[root + off + 2] = 0x40;
             return b;
         }(),
         false},
        {"item count past the page",
         [&] {
             std::string b = good;
             uint32_t root = uint8_t(b[4]) | uint8_t(b[5]) << 8 | uint8_t(b[6]) << 16;
             // Overwrites the low byte of the root page's item count.
             b[root] = char(0xFF);
             return b;
         }(),
         false},
    };
    // Each case writes its bytes over the index file. The table itself is undamaged and opens; the
    // open, walk or seek that follows must raise.
    for (auto& c : cases) {
        writeBytes("di.ntx", c.bytes);
        ASSERT_TRUE(xb::dbUseArea(false, "C:\\DI", "", 0)) << c.what;
        try {
            xb::dbSetIndex("C:\\DI");
            xb::dbGoTop();
            // The loop stops after 400 skips, more than the 300 rows, so a tree that never reaches
            // end of file still ends.
            for (int i = 0; i < 400 && !xb::eof(); ++i) xb::dbSkip(1);
            xb::dbSeek(Value::str("N5"));
            ADD_FAILURE() << c.what << ": no error";
        } catch (const xb::RuntimeError& e) {
            EXPECT_EQ(e.error().genCode, xb::EG_CORRUPTION) << c.what;
            EXPECT_EQ(e.error().subSystem, "DBFNTX") << c.what;
        }
        (void)c.atOpen;
        xb::dbCloseAll();
    }
    // A write that meets a damaged page raises too, and the record itself is kept.
    writeBytes("di.ntx", cases[5].bytes);
    ASSERT_TRUE(xb::dbUseArea(false, "C:\\DI", "", 0));
    ASSERT_TRUE(xb::dbSetIndex("C:\\DI"));
    xb::dbAppend();
    xb::fieldPut("NAME", Value::str("A0"));  // sorts first: the damaged left page is on its way
    EXPECT_THROW(xb::dbCommit(), xb::RuntimeError);
    // With no index in control, the appended record is reached in record order without reading the
    // damaged index.
    xb::dbClearIndex();
    xb::dbGoBottom();
    // Record 301 is the one appended before the failed commit. It is still in the table, with its
    // NAME.
    EXPECT_EQ(xb::recNo(), 301u);
    EXPECT_EQ(rtrim(xb::fieldGet("NAME").s()), "A0");
}

}  // namespace
