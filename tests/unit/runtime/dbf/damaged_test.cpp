// Damaged index, memo and table files made from the bytes of sound ones: each is a clear run-time
// error (EG_CORRUPTION from DBFNTX), never a memory fault, an endless walk, rows twice or a write
// over other data.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "dbf_test_util.h"
#include "runtime/err/error.h"

namespace {

using dbftest::TempDrive;
using xb::Value;

uint32_t rd32(const std::string& b, size_t at) {
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
}
uint16_t rd16(const std::string& b, size_t at) { return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8); }
void wr32(std::string& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = char(v >> (8 * i));
}
void wr16(std::string& b, size_t at, uint16_t v) {
    b[at] = char(v);
    b[at + 1] = char(v >> 8);
}

// An index file's pages, for patching: the item offsets and the children of one page.
struct NtxBytes {
    std::string b;
    uint32_t root() const { return rd32(b, 4); }
    uint16_t count(uint32_t page) const { return rd16(b, page); }
    size_t slot(uint32_t page, int k) const { return page + 2 + 2 * size_t(k); }
    size_t item(uint32_t page, int k) const { return page + rd16(b, slot(page, k)); }
    uint32_t child(uint32_t page, int k) const { return rd32(b, item(page, k)); }
    void setChild(uint32_t page, int k, uint32_t to) { wr32(b, item(page, k), to); }
};

class DbfDamaged : public TempDrive {
protected:
    // A table of n names (name(i)) with an index on them, closed; the bytes of its index file.
    template <class F>
    NtxBytes indexedNames(const std::string& table, int n, F name) {
        dbftest::makeNames(("C:\\" + table).c_str(), n, name);
        EXPECT_TRUE(xb::dbCreateIndex("C:\\" + table, "NAME"));
        xb::dbCloseAll();
        std::string file = table + ".ntx";
        std::transform(file.begin(), file.end(), file.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        return NtxBytes{readBytes(file)};
    }
};

// Reads the table through the index every way: a walk down and up (each bounded: a loop must be
// caught, not waited out), a seek, and an insert. Fills `rows` with what the walk down returned.
void useIndex(std::vector<uint32_t>& rows) {
    for (xb::dbGoTop(); !xb::eof() && rows.size() < 1000; xb::dbSkip(1)) rows.push_back(xb::recNo());
    int up = 0;
    for (xb::dbGoBottom(); !xb::bof() && up < 1000; xb::dbSkip(-1)) ++up;
    xb::dbSeek(Value::str("N5"));
    xb::dbAppend();
    xb::fieldPut("NAME", Value::str("A0"));
    xb::dbCommit();
}

TEST_F(DbfDamaged, DamagedIndexPagesRaiseCorruption) {
    const NtxBytes good = indexedNames("DI", 300, [](int i) { return "N" + std::to_string(i * 7919 % 1000); });
    const uint32_t root = good.root();
    ASSERT_GT(good.count(root), 3);
    const uint32_t leaf = good.child(root, 0);
    ASSERT_NE(leaf, 0u);
    ASSERT_EQ(good.child(leaf, 0), 0u);
    auto patched = [&](auto fn) {
        NtxBytes n = good;
        fn(n);
        return n.b;
    };
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        // The slot an insert takes next (after the last item) points past the page's end.
        {"free item offset past the page",
         patched([&](NtxBytes& n) { wr16(n.b, n.slot(leaf, n.count(leaf) + 1), 1020); })},
        {"two items in one place",
         patched([&](NtxBytes& n) { wr16(n.b, n.slot(leaf, 1), rd16(n.b, n.slot(leaf, 0))); })},
        {"items overlapping",
         patched([&](NtxBytes& n) { wr16(n.b, n.slot(leaf, 1), uint16_t(rd16(n.b, n.slot(leaf, 0)) + 3)); })},
        {"item offset inside the offsets", patched([&](NtxBytes& n) { wr16(n.b, n.slot(leaf, 2), 6); })},
        {"a leaf item with a child", patched([&](NtxBytes& n) { n.setChild(leaf, 3, n.child(root, 2)); })},
        {"a page that points to itself", patched([&](NtxBytes& n) { n.setChild(root, 0, root); })},
        // The right-most child is the root again: each descent is short, the walk starts over.
        {"the last child back to the root", patched([&](NtxBytes& n) { n.setChild(root, n.count(root), root); })},
        {"a leaf's children back to the root", patched([&](NtxBytes& n) {
             for (int k = 0; k <= n.count(leaf); ++k) n.setChild(leaf, k, root);
         })},
        // Two parents' items lead to one page: its rows would come twice.
        {"two items share a child page", patched([&](NtxBytes& n) { n.setChild(root, 1, n.child(root, 0)); })},
        {"a later child page twice", patched([&](NtxBytes& n) { n.setChild(root, 0, n.child(root, 1)); })},
        {"half page of nothing", patched([&](NtxBytes& n) { wr16(n.b, 20, 0); })},
    };
    for (auto& c : cases) {
        writeBytes("di.ntx", c.bytes);
        ASSERT_TRUE(xb::dbUseArea(false, "C:\\DI", "", 0)) << c.what;
        std::vector<uint32_t> rows;
        dbftest::expectCorruption(c.what, [&] {
            ASSERT_TRUE(xb::dbSetIndex("C:\\DI"));
            useIndex(rows);
        });
        // Whatever the walk returned before it stopped, it returned no row twice.
        EXPECT_EQ(std::set<uint32_t>(rows.begin(), rows.end()).size(), rows.size()) << c.what;
        xb::dbCloseAll();
    }
}

// An index entry naming a record the table does not have (past its end, or record 0) is a damaged
// index: a walk in index order raises rather than ending early, read exclusive or shared. Rows
// another process added after this one read the count are no damage: the count is read again.
TEST_F(DbfDamaged, AnEntryNamingARecordPastTheEndRaises) {
    const NtxBytes good = indexedNames("RP", 2000, [](int i) { return "N" + std::to_string(10000 + i); });
    const uint32_t leaf = good.child(good.root(), 0);
    ASSERT_EQ(good.child(leaf, 0), 0u);
    const struct {
        const char* what;
        uint32_t page;
        int item;
        uint32_t rec;
    } cases[] = {
        {"a leaf entry naming record 2001", leaf, 5, 2001},
        {"a leaf entry naming record 0", leaf, 5, 0},
        {"a leaf entry naming record 70000", leaf, 5, 70000},
        {"an inner entry naming record 2001", good.root(), 0, 2001},
    };
    for (const auto& c : cases) {
        NtxBytes n = good;
        wr32(n.b, n.item(c.page, c.item) + 4, c.rec);
        writeBytes("rp.ntx", n.b);
        for (int shared = 0; shared <= 1; ++shared) {
            SCOPED_TRACE(std::string(c.what) + (shared ? ", shared" : ", exclusive"));
            ASSERT_TRUE(xb::dbUseArea(false, "C:\\RP", "", shared));
            ASSERT_TRUE(xb::dbSetIndex("C:\\RP"));
            size_t rows = 0;
            dbftest::expectCorruption("a walk down", [&] {
                for (xb::dbGoTop(); !xb::eof(); xb::dbSkip(1)) ++rows;
            });
            EXPECT_LT(rows, 2000u);
            dbftest::expectCorruption("a walk up", [&] {
                for (xb::dbGoBottom(); !xb::bof(); xb::dbSkip(-1)) ++rows;
            });
            xb::dbCloseAll();
        }
    }
    // Sound again: a process holding the table shared walks on into rows another one added.
    writeBytes("rp.ntx", good.b);
    ASSERT_TRUE(xb::dbUseArea(false, "C:\\RP", "", 1));
    ASSERT_TRUE(xb::dbSetIndex("C:\\RP"));
    xb::dbGoBottom();
    ASSERT_EQ(xb::recNo(), 2000u);
    const pid_t pid = dbftest::spawn([] {
        // In an area of its own: the parent's, inherited, is left alone.
        if (!xb::dbUseArea(true, "C:\\RP", "RP2", 1) || !xb::dbSetIndex("C:\\RP")) return 10;
        for (int i = 0; i < 3; ++i) {
            if (!xb::dbAppend()) return 11;
            xb::fieldPut("NAME", Value::str("Z" + std::to_string(i)));
        }
        xb::dbCommit();
        return 0;
    });
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::vector<uint32_t> after;
    for (xb::dbSkip(1); !xb::eof(); xb::dbSkip(1)) after.push_back(xb::recNo());
    EXPECT_EQ(after, (std::vector<uint32_t>{2001, 2002, 2003}));
    EXPECT_TRUE(xb::dbSeek(Value::str("Z1")));
    EXPECT_EQ(xb::recNo(), 2002u);
}

// A free-page list that leads to a page in use (the root, or a page with items) is not followed:
// the pages a split needs come from the end of the file, and every key stays findable.
TEST_F(DbfDamaged, AFreeListIntoLivePagesIsNotFollowed) {
    auto name = [](int i) { return "N" + std::to_string(1000 + i); };
    const NtxBytes good = indexedNames("FL", 300, name);
    for (int target = 0; target < 2; ++target) {
        SCOPED_TRACE(target ? "a leaf" : "the root");
        NtxBytes n = good;
        wr32(n.b, 8, target ? n.child(n.root(), 1) : n.root());
        writeBytes("fl.ntx", n.b);
        ASSERT_TRUE(xb::dbUseArea(false, "C:\\FL", "", 0));
        ASSERT_TRUE(xb::dbSetIndex("C:\\FL"));
        // Keys that all fall in one leaf: it splits over and over.
        for (int i = 0; i < 200; ++i) {
            xb::dbAppend();
            xb::fieldPut("NAME", Value::str("M" + std::to_string(1000 + i)));
        }
        xb::dbCommit();
        std::vector<std::string> names = dbftest::walk("NAME");
        ASSERT_EQ(names.size(), 500u);
        EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
        for (int i = 0; i < 300; i += 7) EXPECT_TRUE(xb::dbSeek(Value::str("N" + std::to_string(1000 + i)))) << i;
        for (int i = 0; i < 200; i += 7) EXPECT_TRUE(xb::dbSeek(Value::str("M" + std::to_string(1000 + i)))) << i;
        xb::dbCloseAll();
        ASSERT_TRUE(xb::dbUseArea(false, "C:\\FL", "", 0));
        xb::dbZap();
        for (int i = 0; i < 300; ++i) {
            xb::dbAppend();
            xb::fieldPut("NAME", Value::str(name(i)));
        }
        xb::dbCloseAll();
    }
}

// Memo files: a header whose next free block lies past the file's end (near 2^32: an append would
// make a huge sparse file, then wrap round onto the first memo), a memo without its end mark, and
// memo fields whose block number is no number.
TEST_F(DbfDamaged, DamagedMemoFilesRaiseAndWriteNothing) {
    ASSERT_TRUE(xb::dbCreate("C:\\MM", {{"NAME", 'C', 10, 0}, {"NOTE", 'M', 10, 0}}));
    ASSERT_TRUE(xb::dbUseArea(false, "C:\\MM", "", 0));
    const std::string first(700, 'a'), second = "second memo";
    xb::dbAppend();
    xb::fieldPut("NOTE", Value::memo(first));
    xb::dbAppend();
    xb::fieldPut("NOTE", Value::memo(second));
    xb::dbCloseAll();
    const std::string dbt = readBytes("mm.dbt"), dbf = readBytes("mm.dbf");
    const size_t hdrLen = rd16(dbf, 8), recLen = rd16(dbf, 10);
    const size_t lastMemo = 512 * size_t(std::stoul(dbf.substr(hdrLen + recLen + 11, 10)));
    ASSERT_EQ(dbt.substr(lastMemo, second.size()), second);
    struct Case {
        const char* what;
        std::string dbt, dbf;
        bool onWrite;  // the damage shows when a memo is written (else when the last is read)
    } cases[] = {
        {"next block near 2^32",
         [&] {
             std::string b = dbt;
             wr32(b, 0, 0xFFFFFFF0u);
             return b;
         }(),
         dbf, true},
        {"next block past the end",
         [&] {
             std::string b = dbt;
             wr32(b, 0, uint32_t(dbt.size() / 512 + 3));
             return b;
         }(),
         dbf, true},
        {"a memo without its end mark", dbt.substr(0, lastMemo + second.size()), dbf, false},
        {"a memo whose end mark is gone",
         [&] {
             std::string b = dbt;
             for (size_t i = lastMemo; i < b.size(); ++i)
                 if (b[i] == 0x1A) b[i] = 'x';
             return b;
         }(),
         dbf, false},
        {"negative block number", dbt,
         [&] {
             std::string b = dbf;
             b.replace(hdrLen + recLen + 11, 10, "        -3");
             return b;
         }(),
         false},
        {"block number past 2^32", dbt,
         [&] {
             std::string b = dbf;
             b.replace(hdrLen + recLen + 11, 10, "9999999999");
             return b;
         }(),
         false},
    };
    for (auto& c : cases) {
        writeBytes("mm.dbt", c.dbt);
        writeBytes("mm.dbf", c.dbf);
        ASSERT_TRUE(xb::dbUseArea(false, "C:\\MM", "", 0)) << c.what;
        dbftest::expectCorruption(c.what, [&] {
            xb::dbGoTo(2);
            if (c.onWrite) {
                xb::dbGoTo(1);
                xb::fieldPut("NOTE", Value::memo(std::string(2000, 'b')));  // longer: new blocks
                xb::dbCommit();
            } else {
                (void)xb::fieldGet("NOTE");
            }
        });
        xb::dbCloseAll();
        // Nothing was written: the memo file is as it was.
        EXPECT_EQ(readBytes("mm.dbt"), c.dbt) << c.what;
    }
}

// Memo files whose damage used to read as text: end marks gone, so that one memo runs on into the
// next, and memo fields of bytes that are no block number (read as no memo). Each raises; a sound
// memo of several blocks still reads whole.
TEST_F(DbfDamaged, MemosRunningIntoTheNextOrWithoutABlockNumberRaise) {
    ASSERT_TRUE(xb::dbCreate("C:\\MR", {{"NAME", 'C', 10, 0}, {"NOTE", 'M', 10, 0}}));
    ASSERT_TRUE(xb::dbUseArea(false, "C:\\MR", "", 0));
    const std::string memos[] = {"first memo", std::string(700, 'b'), "third memo"};
    for (const auto& m : memos) {
        xb::dbAppend();
        xb::fieldPut("NOTE", Value::memo(m));
    }
    xb::dbCloseAll();
    const std::string dbt = readBytes("mr.dbt"), dbf = readBytes("mr.dbf");
    const size_t hdrLen = rd16(dbf, 8), recLen = rd16(dbf, 10);
    auto field = [&](uint32_t r) { return hdrLen + (r - 1) * recLen + 11; };
    auto startOf = [&](uint32_t r) { return 512 * size_t(std::stoul(dbf.substr(field(r), 10))); };
    // The end marks of record r's memo replaced by `with` (cut out when empty).
    auto unmarked = [&](uint32_t r, const std::string& with) {
        std::string b = dbt;
        const size_t at = startOf(r) + memos[r - 1].size();
        EXPECT_EQ(b.substr(at, 2), "\x1A\x1A");
        return with.empty() ? b.erase(at, 2) : b.replace(at, 2, with);
    };
    auto pointer = [&](const std::string& text) { return std::string(dbf).replace(field(1), 10, text); };
    struct Case {
        const char* what;
        std::string dbt, dbf;
        uint32_t read;
    } cases[] = {
        {"end marks blanked", unmarked(1, "  "), dbf, 1},
        {"end marks zeroed", unmarked(1, std::string(2, '\0')), dbf, 1},
        {"end marks cut out", unmarked(1, ""), dbf, 1},
        {"a memo of two blocks unmarked", unmarked(2, "xx"), dbf, 2},
        {"every end mark gone",
         [&] {
             std::string b = dbt;
             std::replace(b.begin(), b.end(), '\x1A', ' ');
             return b;
         }(),
         dbf, 1},
        {"pointer of 0xFF bytes", dbt, pointer(std::string(10, '\xFF')), 1},
        {"pointer ending in 0xFF", dbt, pointer("         \xFF"), 1},
        {"pointer starting with 0xFF", dbt, pointer("\xFF        1"), 1},
        {"pointer with 0xFF after its digits", dbt, pointer("        1\xFF"), 1},
    };
    for (const auto& c : cases) {
        writeBytes("mr.dbt", c.dbt);
        writeBytes("mr.dbf", c.dbf);
        for (int shared = 0; shared <= 1; ++shared) {
            SCOPED_TRACE(std::string(c.what) + (shared ? ", shared" : ", exclusive"));
            ASSERT_TRUE(xb::dbUseArea(false, "C:\\MR", "", shared));
            dbftest::expectCorruption(c.what, [&] {
                xb::dbGoTo(c.read);
                (void)xb::fieldGet("NOTE");
            });
            xb::dbCloseAll();
        }
        EXPECT_EQ(readBytes("mr.dbt"), c.dbt) << c.what;
    }
    writeBytes("mr.dbt", dbt);
    writeBytes("mr.dbf", dbf);
    ASSERT_TRUE(xb::dbUseArea(false, "C:\\MR", "", 1));
    for (uint32_t r = 1; r <= 3; ++r) {
        xb::dbGoTo(r);
        EXPECT_EQ(xb::fieldGet("NOTE").s(), memos[r - 1]) << r;
    }
}

// Table headers whose length lies about the field list it holds.
TEST_F(DbfDamaged, TableHeadersThatDisagreeWithTheirFieldsRaise) {
    dbftest::makeNames("C:\\HL", 5, [](int i) { return "R" + std::to_string(i); });
    xb::dbCloseAll();
    const std::string good = readBytes("hl.dbf");
    const uint16_t hdrLen = rd16(good, 8);
    ASSERT_EQ(uint8_t(good[hdrLen - 2]), 0x0D);
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"no end mark after the fields",
         [&] {
             std::string b = good;
             b[hdrLen - 2] = ' ';
             return b;
         }()},
        {"header longer than the fields (records shifted)",
         [&] {
             std::string b = good;
             wr16(b, 8, uint16_t(hdrLen + 22));
             wr32(b, 4, 2);  // so the count still fits the file
             return b;
         }()},
        {"header a field longer than the fields",
         [&] {
             std::string b = good;
             wr16(b, 8, uint16_t(hdrLen + 32));
             wr32(b, 4, 2);
             return b;
         }()},
    };
    for (auto& c : cases) {
        writeBytes("bad.dbf", c.bytes);
        dbftest::expectCorruption(c.what, [] { xb::dbUseArea(false, "C:\\BAD", "", 0); });
        EXPECT_FALSE(xb::used()) << c.what;
    }
    // A header with one byte after the end mark or none (as other programs write it) opens.
    std::string one = good;
    one.erase(hdrLen - 1, 1);
    wr16(one, 8, uint16_t(hdrLen - 1));
    writeBytes("bad.dbf", one);
    ASSERT_TRUE(xb::dbUseArea(false, "C:\\BAD", "", 0));
    EXPECT_EQ(dbftest::walk("NAME"), (std::vector<std::string>{"R0", "R1", "R2", "R3", "R4"}));
}

}  // namespace
