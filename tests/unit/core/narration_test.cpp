// The narration store.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "core/narration.h"
#include "runtime/sys/paths.h"
#include "runtime/value/numbers.h"
#include "runtime/vars/procs.h"
#include "support/folder_opens.h"
#include "table_fixture.h"

namespace {

using xb::Value;

// The fixture builds nara and then closes it, so the store must open it itself. It opens "other"
// as the caller's area and keeps its number in caller_.
class Narration : public kxtest::TableTest {
protected:
    void SetUp() override {
        TableTest::SetUp();
        makeTable("nara");
        xb::dbCloseAll();  // the store opens it itself
        ASSERT_TRUE(xb::dbCreate("C:\\FIRM\\other", {{"X", 'C', 1, 0}}));
        ASSERT_TRUE(xb::dbUseArea(true, "C:\\FIRM\\other", "other", 1));
        caller_ = xb::currentArea();
    }
    // Live rows of the table: (key, piece).
    static std::vector<std::pair<std::string, std::string>> rows(uint32_t* total = nullptr) {
        std::vector<std::pair<std::string, std::string>> out;
        int here = xb::currentArea();
        EXPECT_TRUE(xb::dbUseArea(true, "C:\\FIRM\\nara", "look", 1));
        for (uint32_t r = 1; r <= xb::lastRec(); ++r) {
            xb::dbGoTo(r);
            if (!xb::deleted())
                out.emplace_back(xb::fieldGet("TVR").s() + xb::fieldGet("ENT").s() + xb::fieldGet("SEQ").s(),
                                 xb::fieldGet("N1").s());
        }
        if (total) *total = xb::lastRec();
        xb::dbCloseArea();
        xb::dbSelectArea(here);
        return out;
    }
    // Cycles through the alphabet, so text(3) is "abc" and adjacent pieces differ.
    static std::string text(size_t n) {
        std::string s;
        for (size_t i = 0; i < n; ++i) s += char('a' + i % 26);
        return s;
    }
    // Rounds the length up to a multiple of 50 with spaces, as a read returns whole pieces. A
    // length of 51 becomes 100, and 0 stays 0.
    static std::string padded(const std::string& s) {
        std::string out = s;
        out.resize((s.size() + 49) / 50 * 50, ' ');
        return out;
    }
    int caller_ = 0;
};

// The pieces are 50 characters each, at most ten. 600 characters store ten pieces, and a read
// returns only the first 500.
TEST_F(Narration, PiecesOfFiftyUpToTen) {
    const struct {
        size_t len;
        size_t pieces;
    } cases[] = {{1, 1}, {50, 1}, {51, 2}, {500, 10}, {600, 10}};
    int ent = 0;
    for (const auto& c : cases) {
        std::string e = std::to_string(++ent);
        // The entry is right-aligned in three characters, so 1 becomes "  1" and the key prefix is
        // eleven characters.
        e.insert(0, 3 - e.size(), ' ');
        std::string t = text(c.len);
        kx::writeNarration("k0000001", e, t);
        EXPECT_EQ(xb::currentArea(), caller_) << "the caller's area is selected again";
        EXPECT_EQ(xb::areaOf("NARA"), 0) << "closed again by the call that opened it";
        std::string back = kx::readNarration("k0000001", e);
        EXPECT_EQ(back, padded(t.substr(0, 500))) << c.len;
        size_t n = 0;
        for (const auto& [key, piece] : rows())
            if (key.substr(0, 11) == "k0000001" + e) {
                // SEQ counts the pieces from 0 upward.
                EXPECT_EQ(key.substr(11), std::to_string(n)) << "pieces in order";
                ++n;
            }
        EXPECT_EQ(n, c.pieces) << c.len;
    }
}

// 120 characters take three rows (50, 50, 20). The blank text deletes all three.
TEST_F(Narration, EmptyTextDeletesAndFreedRowsAreReused) {
    kx::writeNarration("k0000001", "  1", text(120));  // three rows
    uint32_t total = 0;
    EXPECT_EQ(rows(&total).size(), 3u);
    EXPECT_EQ(total, 3u);

    kx::writeNarration("k0000001", "  1", "   ");  // blank: removes, writes nothing
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(kx::readNarration("k0000001", "  1"), "");

    kx::writeNarration("k0000002", "  1", text(20));
    // One row for 20 characters and two for 70 reuse exactly the three deleted rows.
    kx::writeNarration("k0000003", "  5", text(70));
    auto live = rows(&total);
    EXPECT_EQ(live.size(), 3u);
    EXPECT_EQ(total, 3u) << "freed rows are taken before the table grows";

    // 60 characters need two rows. One comes from the freed row and one is appended, giving four
    // in all.
    kx::writeNarration("k0000002", "  1", text(60));  // replaces: frees one, takes two
    EXPECT_EQ(rows(&total).size(), 4u);
    EXPECT_EQ(total, 4u);
    EXPECT_EQ(kx::readNarration("k0000002", "  1"), padded(text(60)));

    kx::deleteNarration("k0000003", "  5");
    EXPECT_EQ(kx::readNarration("k0000003", "  5"), "");
    EXPECT_EQ(kx::readNarration("k0000002", "  1"), padded(text(60)));
    EXPECT_EQ(rows().size(), 2u);
}

// The caller opens nara with its index and then selects its own area. NARA0 writes with "0" and
// reads with "1" into the reference argument, for key x1234567 and entry 3.
TEST_F(Narration, ByNameAndWithTheTableAlreadyOpen) {
    ASSERT_TRUE(xb::dbUseArea(true, "C:\\FIRM\\nara", "nara", 1));
    xb::dbSetIndex("C:\\FIRM\\nara");
    int nara = xb::currentArea();
    xb::dbSelectArea(caller_);

    Value t = Value::str("Being goods returned");
    xb::callProc("NARA0", {Value::str("0"), t, Value::str("x1234567"), Value::num(3)});
    Value back;
    xb::ArgList args{Value::str("1")};
    args.addRef(back);
    args.add(Value::str("x1234567"));
    args.add(Value::num(3));
    xb::callProc("NARA0", std::move(args));
    EXPECT_EQ(back.s(), padded("Being goods returned"));
    EXPECT_EQ(xb::areaOf("NARA"), nara) << "left open when it was open";
    EXPECT_EQ(xb::currentArea(), caller_);
}

// A run that reads and writes many narrations (a ledger, a book) holds the store open: nara and
// its index are opened once for the run, the caller's area stays selected, and the store is
// closed when the run ends; a store the caller had open is left open.
TEST_F(Narration, HeldOpenForARunItIsOpenedOnce) {
    // FolderOpens counts how often each file in the firm folder is opened while it lives.
    kxtest::FolderOpens opens(xb::hostPath("C:\\FIRM").string());
    ASSERT_TRUE(opens.ok());
    {
        // While held lives, every write and read reuses the area it opened, so each nara file is
        // opened once for all twenty entries.
        const kx::NarrationsOpen held;
        EXPECT_EQ(xb::currentArea(), caller_);
        EXPECT_NE(xb::areaOf("NARA"), 0);
        for (int n = 1; n <= 20; ++n) {
            // strZero pads the entry to three digits with zeros, so 1 becomes "001".
            const std::string ent = xb::strZero(double(n), 3);
            kx::writeNarration("k0000002", ent, text(size_t(n) * 10));
            EXPECT_EQ(kx::readNarration("k0000002", ent), padded(text(size_t(n) * 10)));
            EXPECT_EQ(xb::currentArea(), caller_);
        }
    }
    const std::map<std::string, int> taken = opens.taken();
    for (const char* file : {"nara.dbf", "nara.ntx"}) {
        const auto it = taken.find(file);
        EXPECT_EQ(it == taken.end() ? 0 : it->second, 1) << file;
    }
    EXPECT_EQ(xb::areaOf("NARA"), 0) << "closed when the run ends";

    ASSERT_TRUE(xb::dbUseArea(true, "C:\\FIRM\\nara", "NARA", 1));
    const int nara = xb::currentArea();
    xb::dbSelectArea(caller_);
    { const kx::NarrationsOpen held; }
    EXPECT_EQ(xb::areaOf("NARA"), nara) << "left open when it was open";
    EXPECT_EQ(xb::currentArea(), caller_);
}

}  // namespace
