// A reader and writer that no one here wrote (Perl's XBase module) reads our tables and indexes,
// and we read a table it writes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <sstream>

#include "dbf_test_util.h"

namespace {

using dbftest::TempDrive;
using xb::Value;

// Runs a Perl script against the temp drive and compares its view of our files with what we wrote.
class DbfPeer : public TempDrive {
protected:
    void SetUp() override {
        TempDrive::SetUp();
        // A nonzero status means perl or one of the two modules failed to load, so the test is
        // skipped rather than failed.
        if (std::system("perl -MXBase -MXBase::Index -e 1 >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "Perl's XBase module is not installed (libdbd-xbase-perl)";
    }
    // Writes the script to peer.pl, runs it with the temp directory as its first argument, and
    // returns its output lines without trailing CR/LF. Stderr is merged in so a die message shows
    // up as the last line. If popen fails the result is empty, which callers catch with
    // ASSERT_FALSE(out.empty()).
    std::vector<std::string> perl(const std::string& script) {
        std::string path = host("peer.pl");
        {
            std::ofstream f(path);
            f << script;
        }
        std::string cmd = "perl '" + path + "' '" + dir + "' 2>&1";
        std::vector<std::string> lines;
        FILE* p = popen(cmd.c_str(), "r");
        if (!p) return lines;
        char buf[4096];
        while (std::fgets(buf, sizeof buf, p)) {
            std::string l(buf);
            while (!l.empty() && (l.back() == '\n' || l.back() == '\r')) l.pop_back();
            lines.push_back(l);
        }
        pclose(p);
        return lines;
    }
};

// Splits on '|' and keeps empty fields, e.g. "R|0||x" gives {"R","0","","x"}. Even an empty string
// yields one field, so f[0] always exists.
std::vector<std::string> split(const std::string& s) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : s) {
        if (c == '|') {
            out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    out.push_back(cur);
    return out;
}

// What we wrote to each record, kept in record order so the peer's R lines can be matched by
// position.
struct Row {
    std::string name;
    double amt;
    int32_t dt;
    bool ok;
    std::string note;
    bool del;
};

TEST_F(DbfPeer, ReadsOurTablesAndIndexesAndWritesOneWeRead) {
    ASSERT_TRUE(xb::dbCreate(
        "C:\\PEER",
        {{"NAME", 'C', 10, 0}, {"AMT", 'N', 9, 2}, {"DT", 'D', 8, 0}, {"OK", 'L', 1, 0}, {"NOTE", 'M', 10, 0}}));
    ASSERT_TRUE(xb::dbUseArea(false, "C:\\PEER", "", 0));
    ASSERT_TRUE(xb::dbCreateIndex("C:\\PNAME", "NAME"));
    ASSERT_TRUE(xb::dbCreateIndex("C:\\PAMT", "AMT"));
    ASSERT_TRUE(xb::dbCreateIndex("C:\\PDT", "DT"));
    xb::dbClearIndex();
    for (const char* f : {"C:\\PNAME", "C:\\PAMT", "C:\\PDT"}) ASSERT_TRUE(xb::dbSetIndex(f));
    // A fixed seed makes the rows, and so any failure, repeat from run to run.
    std::mt19937 rng(11);
    std::vector<Row> rows;
    // Enough rows for trees of several levels (a 10-byte key holds 50 to a page).
    for (int i = 0; i < 3000; ++i) {
        Row r;
        r.name = "N" + std::to_string(rng() % 5000);
        // rng() % 2000001 is 0..2000000; minus 1000000 and over 100 gives -10000.00..10000.00, and
        // "-10000.00" just fits the 9,2 field.
        r.amt = double(int(rng() % 2000001) - 1000000) / 100.0;
        // Days stop at 28 so every year and month gives a valid date.
        r.dt = xb::dateEncode(1990 + int(rng() % 40), 1 + int(rng() % 12), 1 + int(rng() % 28));
        r.ok = rng() % 2;
        // Every 500th row gets 600 to 606 copies of one letter, more than one memo block. The
        // others get "memo i" when i is a multiple of 3, and an empty memo otherwise.
        r.note =
            i % 500 == 0 ? std::string(600 + i % 7, char('a' + i % 26)) : (i % 3 ? "" : "memo " + std::to_string(i));
        r.del = rng() % 13 == 0;
        xb::dbAppend();
        xb::fieldPut("NAME", Value::str(r.name));
        xb::fieldPut("AMT", Value::num(r.amt, 2));
        xb::fieldPut("DT", Value::date(r.dt));
        xb::fieldPut("OK", Value::logic(r.ok));
        xb::fieldPut("NOTE", Value::memo(r.note));
        if (r.del) xb::dbDelete();
        rows.push_back(r);
    }
    // Some keys change after the build, so the peer sees pages we split and joined.
    for (int i = 0; i < 800; ++i) {
        uint32_t rec = uint32_t(1 + rng() % rows.size());
        xb::dbGoTo(rec);
        rows[rec - 1].amt = -rows[rec - 1].amt;
        rows[rec - 1].name = "M" + std::to_string(rng() % 100);
        xb::fieldPut("AMT", Value::num(rows[rec - 1].amt, 2));
        xb::fieldPut("NAME", Value::str(rows[rec - 1].name));
    }
    // Keyed by ordName, which the comparison below expects as the upper-case file name (PNAME,
    // PAMT, PDT). Orders 1..3 follow the dbSetIndex calls.
    std::map<std::string, std::vector<uint32_t>> ours;
    for (int o = 1; o <= 3; ++o) {
        xb::dbSetOrder(o);
        std::vector<uint32_t> v;
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip(1)) v.push_back(xb::recNo());
        ours[xb::ordName(o)] = v;
    }
    // Closing the areas before the peer reads its files.
    xb::dbCloseAll();

    auto out = perl(R"(
use strict; use XBase; use XBase::Index;
my $d = shift;
my $t = XBase->new("$d/peer.dbf") or die XBase->errstr;
for my $i (0 .. $t->last_record) {
    my ($del, @v) = $t->get_record($i, "NAME", "AMT", "DT", "OK", "NOTE");
    $v[4] = length($v[4] // '') . ':' . substr($v[4] // '', 0, 12);
    print join('|', 'R', $del, map { $_ // '' } @v), "\n";
}
for my $n ("pname", "pamt", "pdt") {
    my $x = XBase::Index->new("$d/$n.ntx", dbf => $t) or die XBase::Index->errstr;
    $x->prepare_select;
    while (my ($k, $r) = $x->fetch) { print "K|$n|$k|$r\n"; }
}
my $w = XBase->create(name => "$d/fromperl.dbf",
    field_names => ["CODE", "QTY", "WHEN", "FLAG", "TEXT"],
    field_types => ["C", "N", "D", "L", "M"],
    field_lengths => [6, 8, 8, 1, 10], field_decimals => [0, 3, 0, 0, 0]) or die XBase->errstr;
$w->set_record(0, "abc", -12.345, "20240229", 1, "perl memo text") or die $w->errstr;
$w->set_record(1, "zz", 7, "19991231", 0, "") or die $w->errstr;
$w->set_record(2, "gone", 0, "", undef, "x" x 700) or die $w->errstr;
$w->delete_record(2);
$w->close;
print "DONE\n";
)");
    ASSERT_FALSE(out.empty());
    // A script that died leaves its message, not DONE, as the last line, which is printed on
    // failure.
    ASSERT_EQ(out.back(), "DONE") << out.back();
    size_t ri = 0;
    std::map<std::string, std::vector<std::pair<std::string, uint32_t>>> keys;
    for (const auto& line : out) {
        auto f = split(line);
        // R lines arrive in record order, so the n-th one is compared with rows[n-1].
        if (f[0] == "R") {
            ASSERT_LT(ri, rows.size());
            const Row& r = rows[ri++];
            ASSERT_EQ(f.size(), 7u) << line;
            EXPECT_EQ(f[1], r.del ? "1" : "0") << line;
            // The character field comes back padded with spaces to 10.
            std::string name = f[2];
            while (!name.empty() && name.back() == ' ') name.pop_back();
            EXPECT_EQ(name, r.name) << line;
            EXPECT_NEAR(std::stod(f[3]), r.amt, 1e-9) << line;
            EXPECT_EQ(f[4], xb::dateToDtos(r.dt)) << line;
            EXPECT_EQ(f[5], r.ok ? "1" : "0") << line;
            // The memo is compared as length and first 12 characters, e.g. "memo 3" as "6:memo 3".
            EXPECT_EQ(f[6], std::to_string(r.note.size()) + ":" + r.note.substr(0, 12)) << line;
        } else if (f[0] == "K") {
            keys[f[1]].push_back({f[2], uint32_t(std::stoul(f[3]))});
        }
    }
    EXPECT_EQ(ri, rows.size());
    // The peer walks each index in the order we walk it, with the keys we wrote.
    for (const char* n : {"pname", "pamt", "pdt"}) {
        std::string up = n;
        for (char& c : up) c = char(std::toupper(uint8_t(c)));
        const auto& k = keys[n];
        // Each index holds one key per record, deleted ones included.
        ASSERT_EQ(k.size(), rows.size()) << n;
        std::vector<uint32_t> recs;
        for (auto& e : k) recs.push_back(e.second);
        EXPECT_EQ(recs, ours[up]) << n;
        // Each key must also equal the value of the record it points to, checked per index type.
        for (auto& [key, rec] : k) {
            const Row& r = rows[rec - 1];
            if (up == "PNAME") {
                std::string t = key;
                while (!t.empty() && t.back() == ' ') t.pop_back();
                EXPECT_EQ(t, r.name);
            } else if (up == "PAMT") {
                EXPECT_NEAR(std::stod(key), r.amt, 1e-9) << key;
            } else {
                EXPECT_EQ(key, xb::dateToDtos(r.dt));
            }
        }
    }
    // What the peer wrote.
    ASSERT_TRUE(xb::dbUseArea(false, "C:\\FROMPERL", "", 0));
    // The peer wrote three records, with the third deleted; the checks below confirm each field.
    EXPECT_EQ(xb::lastRec(), 3u);
    xb::dbGoTo(1);
    // CODE reads back padded to its width of 6; QTY keeps the 3 decimals of its field definition.
    EXPECT_EQ(xb::fieldGet("CODE").s(), "abc   ");
    EXPECT_DOUBLE_EQ(xb::fieldGet("QTY").n(), -12.345);
    EXPECT_EQ(xb::fieldGet("QTY").dec(), 3);
    EXPECT_EQ(xb::fieldGet("WHEN").j(), xb::dateEncode(2024, 2, 29));
    EXPECT_TRUE(xb::fieldGet("FLAG").l());
    EXPECT_EQ(xb::fieldGet("TEXT").s(), "perl memo text");
    EXPECT_FALSE(xb::deleted());
    xb::dbGoTo(2);
    EXPECT_DOUBLE_EQ(xb::fieldGet("QTY").n(), 7);
    EXPECT_FALSE(xb::fieldGet("FLAG").l());
    EXPECT_EQ(xb::fieldGet("TEXT").s(), "");
    xb::dbGoTo(3);
    EXPECT_TRUE(xb::deleted());
    // The empty date the peer wrote reads back as 0.
    EXPECT_EQ(xb::fieldGet("WHEN").j(), 0);
    EXPECT_EQ(xb::fieldGet("TEXT").s(), std::string(700, 'x'));
    // And we can add to it and index it.
    ASSERT_TRUE(xb::dbAppend());
    xb::fieldPut("CODE", Value::str("new"));
    ASSERT_TRUE(xb::dbCreateIndex("C:\\FPCODE", "CODE"));
    // The appended "new" sorts between "gone" and "zz", and the deleted "gone" is still listed.
    EXPECT_EQ(dbftest::walk("CODE"), (std::vector<std::string>{"abc", "gone", "new", "zz"}));
}

// Indexes built whole (character, number and date keys with runs of equal keys, unique and
// descending ones, trees of three levels) read in our order by the peer.
TEST_F(DbfPeer, ReadsIndexesBuiltWhole) {
    ASSERT_TRUE(xb::dbCreate("C:\\PB", {{"NAME", 'C', 10, 0}, {"AMT", 'N', 9, 2}, {"DT", 'D', 8, 0}}));
    ASSERT_TRUE(xb::dbUseArea(false, "C:\\PB", "", 0));
    std::mt19937 rng(17);
    // Names drawn from 3000 values and dates always on the 1st give long runs of equal keys across
    // 20000 rows.
    for (int i = 0; i < 20000; ++i) {
        xb::dbAppend();
        xb::fieldPut("NAME", Value::str("N" + std::to_string(rng() % 3000)));
        xb::fieldPut("AMT", Value::num(double(int(rng() % 200001) - 100000) / 100.0, 2));
        xb::fieldPut("DT", Value::date(xb::dateEncode(1990 + int(rng() % 40), 1 + int(rng() % 12), 1)));
    }
    struct Built {
        const char* file;
        const char* key;
        bool unique, descend;
    };
    const Built built[] = {{"bname", "NAME", false, false}, {"bamt", "AMT", false, false}, {"bdt", "DT", false, false},
                           {"bnameu", "NAME", true, false}, {"bamtd", "AMT", false, true}, {"bdtud", "DT", true, true}};
    std::map<std::string, std::vector<uint32_t>> ours;
    for (const Built& b : built) {
        // Each new index becomes the controlling order, so the walk right after it records that
        // index's order.
        ASSERT_TRUE(xb::dbCreateIndex(std::string("C:\\") + b.file, b.key, b.unique, b.descend));
        std::vector<uint32_t> v;
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip(1)) v.push_back(xb::recNo());
        ours[b.file] = v;
    }
    xb::dbCloseAll();
    auto out = perl(R"(
use strict; use XBase; use XBase::Index;
my $d = shift;
my $t = XBase->new("$d/pb.dbf") or die XBase->errstr;
for my $n ("bname", "bamt", "bdt", "bnameu", "bamtd", "bdtud") {
    my $x = XBase::Index->new("$d/$n.ntx", dbf => $t) or die XBase::Index->errstr;
    $x->prepare_select;
    while (my ($k, $r) = $x->fetch) { print "K|$n|$r\n"; }
}
print "DONE\n";
)");
    ASSERT_FALSE(out.empty());
    ASSERT_EQ(out.back(), "DONE") << out.back();
    std::map<std::string, std::vector<uint32_t>> theirs;
    for (const auto& line : out) {
        auto f = split(line);
        if (f[0] == "K") theirs[f[1]].push_back(uint32_t(std::stoul(f[2])));
    }
    for (const Built& b : built) {
        EXPECT_FALSE(ours[b.file].empty()) << b.file;
        EXPECT_EQ(theirs[b.file], ours[b.file]) << b.file;
    }
    // A unique index keeps one record per key, and there are at most 3000 distinct names.
    EXPECT_LT(ours["bnameu"].size(), 20000u);
}

}  // namespace
