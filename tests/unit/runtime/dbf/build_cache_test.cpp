// Index builds from a sorted run of the keys put entries where inserts put them; shared readers
// that keep index pages see what other processes write the moment it is written.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <set>

#include "dbf_test_util.h"
#include "runtime/dbf/dbf_internal.h"
#include "runtime/err/error.h"

namespace {

using dbftest::spawn;
using dbftest::TempDrive;
using xb::Value;

class DbfBuildCache : public TempDrive {};

std::vector<uint32_t> walkRecs() {
    std::vector<uint32_t> v;
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip(1)) v.push_back(xb::recNo());
    return v;
}

// The sort against a plain comparison sort, on keys of every length class (under eight bytes,
// eight, past eight and past sixteen), with runs of equal keys and shared leading bytes, bytes
// 0x00 and 0xFF, both directions, and counts on both sides of the sort's switch points.
TEST(DbfKeySort, OrdersAsAComparisonSortWithTiesByRecord) {
    std::mt19937 rng(5);
    struct Case {
        size_t n, kl;
        int alphabet;   // distinct byte values
        size_t common;  // leading bytes every key shares
    };
    const Case cases[] = {{0, 4, 4, 0},       {1, 10, 4, 0},     {47, 3, 2, 0},      {300, 8, 3, 0},
                          {5000, 9, 10, 1},   {5000, 17, 3, 12}, {70000, 10, 10, 1}, {70000, 12, 4, 4},
                          {20000, 40, 2, 30}, {3000, 1, 256, 0}, {5000, 40, 10, 0},  {70000, 30, 8, 2},
                          {3000, 25, 6, 0}};
    for (const Case& c : cases)
        for (bool desc : {false, true}) {
            std::vector<char> keys(c.n * c.kl);
            for (size_t i = 0; i < c.n; ++i)
                for (size_t b = 0; b < c.kl; ++b) {
                    int v = b < c.common ? 'Q' : int(rng() % unsigned(c.alphabet));
                    keys[i * c.kl + b] = char(c.alphabet == 256 ? v : (v % 2 ? 0xFF - v : v));
                }
            std::vector<uint32_t> want(c.n);
            for (size_t i = 0; i < c.n; ++i) want[i] = uint32_t(i);
            std::stable_sort(want.begin(), want.end(), [&](uint32_t a, uint32_t b) {
                int r = std::memcmp(&keys[a * c.kl], &keys[b * c.kl], c.kl);
                return desc ? r > 0 : r < 0;
            });
            std::vector<uint32_t> got(c.n);
            xb::dbf::sortKeyOrder(keys.data(), c.n, c.kl, desc, got.data());
            EXPECT_EQ(got, want) << "n " << c.n << " length " << c.kl << (desc ? " descending" : "");
        }
}

// The key of a number field read straight from its text is the key made from its value, and text
// the short way cannot take goes the long way.
TEST(DbfKeySort, NumberKeysFromTheFieldTextAsFromTheValue) {
    struct Case {
        const char* text;
        int dec;
        bool direct;
    };
    const Case cases[] = {{"    12.50", 2, true},         {"   -12.50", 2, true},       {"0012.50", 2, true},
                          {"-012.50", 2, true},           {"     0.00", 2, true},       {"    -0.00", 2, false},
                          {"      -0", 0, false},         {"     1234", 0, true},       {"    -1234", 0, true},
                          {"         ", 2, false},        {"   12.5 ", 2, false},       {"  1.2.3", 1, false},
                          {" 12,50", 2, false},           {"*********", 2, false},      {"   -.50", 2, false},
                          {"1234567890123456", 0, false}, {"123456789012345", 0, true}, {"  -999999.999", 3, true},
                          {"        .5", 1, false}};
    for (const Case& c : cases) {
        int len = int(std::strlen(c.text));
        std::string viaValue(size_t(len), '?'), direct(size_t(len), '?');
        xb::dbf::numberKey(xb::dbf::parseNumber(c.text, len), len, c.dec, viaValue.data());
        bool took = xb::dbf::numberKeyFromText(c.text, len, c.dec, direct.data());
        EXPECT_EQ(took, c.direct) << '"' << c.text << '"';
        if (took) {
            EXPECT_EQ(direct, viaValue) << '"' << c.text << '"';
        }
    }
}

// An index built whole walks as the same index kept up record by record: equal keys by record
// number, descending keys reversed, a unique index with the first record of each key.
TEST_F(DbfBuildCache, ABuiltIndexWalksAsOneKeptByInserts) {
    ASSERT_TRUE(
        xb::dbCreate("C:\\BLD", {{"CODE", 'C', 6, 0}, {"AMT", 'N', 10, 2}, {"DT", 'D', 8, 0}, {"NAME", 'C', 30, 0}}));
    struct Key {
        const char* expr;
        bool unique, descend;
    };
    const Key keys[] = {{"CODE", false, false},       {"CODE", true, false},
                        {"CODE", false, true},        {"CODE", true, true},
                        {"AMT", false, false},        {"AMT", false, true},
                        {"DT", false, false},         {"NAME + CODE", false, false},
                        {"UPPER(NAME)", true, false}, {"STR(AMT, 12, 3) + DTOS(DT)", false, true}};
    ASSERT_TRUE(xb::dbUseArea(false, "C:\\BLD", "", 0));
    // Kept by inserts: made on the empty table, then the records appended.
    for (size_t k = 0; k < std::size(keys); ++k)
        ASSERT_TRUE(xb::dbCreateIndex("C:\\INS" + std::to_string(k), keys[k].expr, keys[k].unique, keys[k].descend));
    xb::dbClearIndex();
    for (size_t k = 0; k < std::size(keys); ++k) ASSERT_TRUE(xb::dbSetIndex("C:\\INS" + std::to_string(k)));
    std::mt19937 rng(9);
    for (int i = 0; i < 4000; ++i) {
        ASSERT_TRUE(xb::dbAppend());
        xb::fieldPut("CODE", Value::str("C" + std::to_string(rng() % 300)));
        xb::fieldPut("AMT", Value::num(double(int(rng() % 20001) - 10000) / 4.0, 2));
        xb::fieldPut("DT", Value::date(rng() % 9 ? xb::dateEncode(2020 + int(rng() % 3), 1 + int(rng() % 12), 1) : 0));
        xb::fieldPut("NAME", Value::str(std::string(rng() % 2 ? "customer name " : "Customer Name ") +
                                        std::to_string(rng() % 40)));
    }
    std::vector<std::vector<uint32_t>> inserted;
    for (size_t k = 0; k < std::size(keys); ++k) {
        xb::dbSetOrder(int(k + 1));
        inserted.push_back(walkRecs());
    }
    for (size_t k = 0; k < std::size(keys); ++k) {
        ASSERT_TRUE(xb::dbCreateIndex("C:\\BLT" + std::to_string(k), keys[k].expr, keys[k].unique, keys[k].descend));
        EXPECT_EQ(walkRecs(), inserted[k])
            << keys[k].expr << (keys[k].unique ? " unique" : "") << (keys[k].descend ? " descending" : "");
    }
    // Later inserts and changes go into the built pages as into any others.
    xb::dbClearIndex();
    for (size_t k = 0; k < std::size(keys); ++k) ASSERT_TRUE(xb::dbSetIndex("C:\\BLT" + std::to_string(k)));
    for (int i = 0; i < 600; ++i) {
        ASSERT_TRUE(xb::dbAppend());
        xb::fieldPut("CODE", Value::str("C" + std::to_string(rng() % 300)));
        xb::fieldPut("AMT", Value::num(double(i % 50), 2));
        xb::dbGoTo(uint32_t(1 + rng() % 4000));
        xb::fieldPut("CODE", Value::str("C" + std::to_string(rng() % 300)));
        xb::fieldPut("NAME", Value::str("renamed"));
    }
    std::vector<std::vector<uint32_t>> kept;
    for (size_t k = 0; k < std::size(keys); ++k) {
        xb::dbSetOrder(int(k + 1));
        kept.push_back(walkRecs());
    }
    ASSERT_TRUE(xb::dbReindex());
    // (A unique index kept up by changes holds only the records whose key was free when they
    // were written: a rebuild differs there by design.)
    for (size_t k = 0; k < std::size(keys); ++k) {
        xb::dbSetOrder(int(k + 1));
        if (!keys[k].unique) {
            EXPECT_EQ(walkRecs(), kept[k]) << keys[k].expr;
        }
    }
}

// An index built over an existing file takes the file over in place: a smaller index leaves no
// tail of the old one, a build that fails half way leaves no index to open (neither the old one
// nor a part of the new), and a file another process has open is not built over.
TEST_F(DbfBuildCache, ABuildOverAnOldIndexFileReplacesItWhole) {
    ASSERT_TRUE(xb::dbCreate("C:\\BIG", {{"CODE", 'C', 8, 0}}));
    ASSERT_TRUE(xb::dbCreate("C:\\SMALL", {{"CODE", 'C', 8, 0}}));
    ASSERT_TRUE(xb::dbUseArea(false, "C:\\BIG", "", 0));
    for (int i = 0; i < 3000; ++i) {
        xb::dbAppend();
        xb::fieldPut("CODE", Value::str("B" + std::to_string(i)));
    }
    ASSERT_TRUE(xb::dbCreateIndex("C:\\OVER", "CODE"));
    xb::dbCloseAll();
    ASSERT_TRUE(xb::dbUseArea(false, "C:\\SMALL", "", 0));
    for (const char* c : {"s3", "s1", "s2"}) {
        xb::dbAppend();
        xb::fieldPut("CODE", Value::str(c));
    }
    ASSERT_TRUE(xb::dbCreateIndex("C:\\OVER", "CODE"));
    EXPECT_EQ(readBytes("over.ntx").size(), 2048u);  // the header and one page
    EXPECT_EQ(dbftest::walk("CODE"), (std::vector<std::string>{"s1", "s2", "s3"}));
    xb::dbCloseAll();

    ASSERT_TRUE(xb::dbUseArea(false, "C:\\BIG", "", 0));
    ASSERT_TRUE(xb::dbCreateIndex("C:\\OVER", "CODE"));
    EXPECT_THROW(xb::dbCreateIndex("C:\\OVER", "IIF(RECNO() = 2500, CODE + 1, CODE)"), xb::RuntimeError);
    xb::dbCloseAll();
    ASSERT_TRUE(xb::dbUseArea(false, "C:\\BIG", "", 0));
    try {
        xb::dbSetIndex("C:\\OVER");
        ADD_FAILURE() << "the index of a failed build opened";
    } catch (const xb::RuntimeError& e) {
        EXPECT_EQ(e.error().genCode, xb::EG_CORRUPTION);
    }
    xb::dbCloseAll();

    ASSERT_TRUE(xb::dbUseArea(false, "C:\\SMALL", "ONE", 1));
    ASSERT_TRUE(xb::dbCreateIndex("C:\\OVER", "CODE"));
    ASSERT_TRUE(xb::dbUseArea(true, "C:\\SMALL", "TWO", 1));
    try {
        xb::dbCreateIndex("C:\\OVER", "CODE");
        ADD_FAILURE() << "an index open elsewhere was built over";
    } catch (const xb::RuntimeError& e) {
        EXPECT_EQ(e.error().genCode, xb::EG_CREATE);
    }
    xb::dbSelectArea("ONE");
    EXPECT_EQ(dbftest::walk("CODE"), (std::vector<std::string>{"s1", "s2", "s3"}));
}

std::string codeOf(int i) {
    char b[16];
    std::snprintf(b, sizeof b, "K%06d", i);
    return b;
}

void makeIndexed(int rows, int step) {
    ASSERT_TRUE(xb::dbCreate("C:\\SH", {{"CODE", 'C', 8, 0}, {"N", 'N', 8, 0}}));
    ASSERT_TRUE(xb::dbUseArea(false, "C:\\SH", "", 0));
    for (int i = 0; i < rows; ++i) {
        xb::dbAppend();
        xb::fieldPut("CODE", Value::str(codeOf(i * step)));
        xb::fieldPut("N", Value::num(i * step));
    }
    ASSERT_TRUE(xb::dbCreateIndex("C:\\SHC", "CODE"));
    xb::dbCloseAll();
}

// A reader holding cached pages of a shared index, and its place in a walk, while another
// process adds keys that split those pages: its next seeks find every key, and the walk goes on
// from where it was and meets every key once.
TEST_F(DbfBuildCache, ACachedReaderSeesPagesAnotherProcessSplit) {
    makeIndexed(3000, 2);
    ASSERT_TRUE(xb::dbUseArea(false, "C:\\SH", "R", 1));
    ASSERT_TRUE(xb::dbSetIndex("C:\\SHC"));
    EXPECT_EQ(walkRecs().size(), 3000u);  // every page cached
    xb::dbGoTop();
    for (int i = 0; i < 1000; ++i) xb::dbSkip(1);
    ASSERT_EQ(xb::fieldGet("CODE").s(), codeOf(2000) + " ");
    pid_t pid = spawn([] {
        if (!xb::dbUseArea(true, "C:\\SH", "W", 1) || !xb::dbSetIndex("C:\\SHC")) return 10;
        for (int i = 0; i < 3000; ++i) {
            if (!xb::dbAppend()) return 11;
            xb::fieldPut("CODE", Value::str(codeOf(i * 2 + 1)));
            xb::fieldPut("N", Value::num(i * 2 + 1));
            xb::dbUnlock();
        }
        xb::dbCloseArea();
        return 0;
    });
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    // The walk goes on: 2001 was added after the place it was at.
    std::vector<std::string> rest;
    for (xb::dbSkip(1); !xb::eof(); xb::dbSkip(1)) rest.push_back(xb::fieldGet("CODE").s());
    ASSERT_EQ(rest.size(), 4000u - 1);
    for (size_t i = 0; i < rest.size(); ++i) ASSERT_EQ(rest[i], codeOf(int(i) + 2001) + " ") << i;
    for (int i = 0; i < 6000; i += 7) {
        ASSERT_TRUE(xb::dbSeek(Value::str(codeOf(i)))) << i;
        EXPECT_EQ(xb::fieldGet("N").n(), i);
    }
    std::set<uint32_t> seen;
    std::vector<uint32_t> all = walkRecs();
    seen.insert(all.begin(), all.end());
    EXPECT_EQ(all.size(), 6000u);
    EXPECT_EQ(seen.size(), 6000u);
}

// A read that began on cached pages and needs a page from the file after another writer changed
// the index starts again under the lock, on the changed index.
TEST_F(DbfBuildCache, AReadMeetingAChangeHalfWayStartsAgain) {
    makeIndexed(3000, 2);
    ASSERT_TRUE(xb::dbUseArea(true, "C:\\SH", "R", 1));
    ASSERT_TRUE(xb::dbSetIndex("C:\\SHC"));
    int r = xb::currentArea();
    xb::dbGoTop();  // the root and the first pages only
    ASSERT_TRUE(xb::dbUseArea(true, "C:\\SH", "W", 1));
    ASSERT_TRUE(xb::dbSetIndex("C:\\SHC"));
    int w = xb::currentArea();
    xb::dbf::Ntx& xr = *xb::dbf::areaAt(r)->orders[0];
    xb::dbf::Ntx& xw = *xb::dbf::areaAt(w)->orders[0];
    xr.beginRead();
    // The read runs without the lock, so the writer is not held up.
    ASSERT_EQ(xw.file.conflictLen(xb::dbf::kLockBase, 1), 0u);
    xb::dbSelectArea(w);
    for (int i = 0; i < 400; ++i) {
        ASSERT_TRUE(xb::dbAppend());
        xb::fieldPut("CODE", Value::str(codeOf(5999 - 2 * i)));
        xb::dbUnlock();
    }
    std::string last = codeOf(5999);
    xb::dbf::Ntx::Cursor c;
    EXPECT_THROW(xr.seek(c, last.data(), int(last.size()), 0), xb::dbf::Ntx::Stale);
    EXPECT_NE(xw.file.conflictLen(xb::dbf::kLockBase, 1), 0u);  // now under the lock
    ASSERT_TRUE(xr.seek(c, last.data(), int(last.size()), 0));
    EXPECT_EQ(std::string(xr.keyOf(c), 7), last);
    xr.endRead();
    xb::dbSelectArea(r);
    EXPECT_EQ(walkRecs().size(), 3400u);
    EXPECT_TRUE(xb::dbSeek(Value::str(codeOf(5201))));
}

}  // namespace
