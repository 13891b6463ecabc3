// The export dump: record texts cut into 100-character rows under one serial, values as the text
// carries them, each linked master written once and sought on its key whatever the order in
// force, a structure row for every table, the dump put in place only when whole, and an outside
// reader (Perl's XBase) reading it back.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "backoffice/dump.h"
#include "backoffice/procs.h"
#include "core/fields.h"
#include "core/locking.h"
#include "runtime/dbf/dbf.h"
#include "runtime/sys/files.h"
#include "runtime/sys/paths.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "support/demo_firm.h"

namespace {

using xb::Value;

// One row of a dump.
struct DumpTestRow {
    std::string fname, type, ent, seq, text;
};

std::vector<DumpTestRow> dumpTestRows(const std::string& dosFile) {
    std::vector<DumpTestRow> rows;
    const int caller = xb::currentArea();
    if (!xb::dbUseArea(true, dosFile, "DUMPREAD", 1, true)) return rows;
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        rows.push_back(
            {kx::ftextTrim("FNAME"), kx::ftext("RECTYPE"), kx::ftext("ENT"), kx::ftext("SEQ"), kx::ftextRtrim("DUMP")});
    xb::dbCloseArea();
    xb::dbSelectArea(caller);
    return rows;
}

kx::dump::DictField dumpTestField(const char* name, char type, int len, int dec) {
    kx::dump::DictField f;
    f.name = name;
    f.type = type;
    f.len = len;
    f.dec = dec;
    return f;
}

// The values of the dictionary's field kinds as the record text carries them.
TEST(DumpText, ValuesAsTheRecordTextCarriesThem) {
    struct Case {
        Value v;
        kx::dump::DictField f;
        std::string want;
    };
    const kx::dump::DictField c = dumpTestField("A", 'C', 10, 0), n = dumpTestField("B", 'N', 12, 2),
                              d = dumpTestField("C", 'D', 8, 0), l = dumpTestField("D", 'L', 1, 0);
    const std::vector<Case> cases = {
        {Value::str("ABC   "), c, "ABC"},
        {Value::str("A~B"), c, "A~~B"},
        {Value::str("~"), c, "~~"},
        {Value::num(1234.5), n, "1234.50"},
        {Value::num(-7), n, "-7.00"},
        {Value::date(xb::dateFromDtos("20240705")), d, "20240705"},
        {Value::date(xb::dateFromDtos("18991231")), d, "18991231"},
        {Value::date(0), d, ""},
        {Value::logic(true), l, "T"},
    };
    for (const Case& k : cases) EXPECT_EQ(kx::dump::fieldText(k.v, k.f), k.want) << k.want;
}

TEST(DumpText, LotNames) {
    const std::map<std::string, bool> cases = {{"N1", true},   {"LOT_7", true}, {"a1", false},
                                               {"A-1", false}, {"", false},     {"A 1", false}};
    for (const auto& [lot, ok] : cases) EXPECT_EQ(kx::dump::lotNameOk(lot), ok) << lot;
}

class DumpWriting : public kxtest::DemoFirm {
protected:
    void SetUp() override {
        DemoFirm::SetUp();
        if (HasFatalFailure()) return;
        for (const char* t : {"master", "customer", "area", "product", "bprod", "trans", "nara", "bpaid"}) open(t);
        kx::registerBackofficeProcs();
        dict = kx::dump::loadDictionary();
        ASSERT_TRUE(dict.count("CNTRDUMP")) << "the dictionary of the demo tree";
        target = firm + "\\EXP\\N1.DBF";
    }
    // The DOS name of a file of the firm folder.
    std::filesystem::path host(const std::string& dos) const { return xb::hostPath(dos); }

    kx::dump::Dictionary dict;
    std::string target;
};

// A record text of 250 characters is three rows "001" to "003" of one serial; the next record
// takes the next serial.
TEST_F(DumpWriting, ALongRecordTakesThreeRowsOfOneSerial) {
    dict["T250"] = {dumpTestField("A", 'C', 100, 0), dumpTestField("B", 'C', 100, 0), dumpTestField("C", 'C', 48, 0)};
    const std::string table = firm + "\\t250";
    ASSERT_TRUE(xb::dbCreate(table, {{"A", 'C', 100, 0}, {"B", 'C', 100, 0}, {"C", 'C', 48, 0}}));
    ASSERT_TRUE(xb::dbUseArea(true, table, "T250", 0));
    xb::dbAppend();
    xb::fieldPut("A", Value::str(std::string(100, 'a')));
    xb::fieldPut("B", Value::str(std::string(100, 'b')));
    xb::fieldPut("C", Value::str(std::string(48, 'c')));
    kx::dump::Writer w(dict);
    std::string why;
    ASSERT_TRUE(w.open(target, &why)) << why;
    ASSERT_EQ(w.recordText("T250").size(), 250u);
    std::vector<std::string> tables;
    w.record("T250", 'D', tables);
    w.record("T250", 'D', tables);
    ASSERT_TRUE(w.finish(&why)) << why;
    const std::vector<DumpTestRow> rows = dumpTestRows(target);
    ASSERT_EQ(rows.size(), 6u);
    const char* seqs[] = {"001", "002", "003"};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(rows[i].fname, "T250");
        EXPECT_EQ(rows[i].type, "D");
        EXPECT_EQ(rows[i].ent, i < 3 ? "00000001" : "00000002");
        EXPECT_EQ(rows[i].seq, seqs[i % 3]);
    }
    EXPECT_EQ(rows[0].text, std::string(100, 'a'));
    EXPECT_EQ(rows[1].text, "~" + std::string(99, 'b'));
    EXPECT_EQ(rows[2].text, "b~" + std::string(48, 'c'));
}

// Accounts that point to one area export that area once, sought on its key even when the area
// table stands in another order; every table of the dump has its structure row; the folder of
// the dump is made when missing.
TEST_F(DumpWriting, ALinkedMasterOnceAndAStructureRowForEveryTable) {
    xb::dbSelectArea("area");
    kx::ADDREC();
    xb::fieldPut("ACE", Value::str("09001"));
    xb::fieldPut("ANE", Value::str("NORTH ZONE"));
    xb::dbCommit();
    kx::UN_LOCK();
    xb::dbSetOrder(2);  // by name: the dump seeks on the code all the same
    xb::dbGoTop();
    const std::vector<std::string> codes = {"S0001", "C0001", "A0001"};
    xb::dbSelectArea("master");
    xb::dbSetOrder(1);
    for (const std::string& c : codes) {
        ASSERT_TRUE(xb::dbSeek(Value::str(c), 0)) << c;
        kx::RECLOCK();
        xb::fieldPut("CA3", Value::str("09001"));
        xb::dbCommit();
        kx::UN_LOCK();
    }
    ASSERT_FALSE(std::filesystem::exists(host(firm) / "exp"));
    kx::dump::Writer w(dict);
    std::string why;
    ASSERT_TRUE(w.open(target, &why)) << why;
    std::vector<std::string> tables;
    for (const std::string& c : codes) ASSERT_TRUE(kx::EXMAST1(c, tables)) << c;
    EXPECT_FALSE(kx::EXMAST1("ZZ999", tables));
    w.masters(tables);
    ASSERT_TRUE(w.finish(&why)) << why;
    const std::vector<DumpTestRow> rows = dumpTestRows(target);
    std::map<std::string, int> areaRows, structures;
    int accounts = 0;
    for (const DumpTestRow& r : rows) {
        if (r.type == "M" && r.fname == "AREA" && r.seq == "001") ++areaRows[r.text.substr(0, 5)];
        if (r.type == "D" && r.fname == "MASTER" && r.seq == "001") ++accounts;
        if (r.type == "H" && r.seq == "001") ++structures[r.fname];
    }
    EXPECT_EQ(accounts, 3);
    EXPECT_EQ(areaRows["09001"], 1);
    for (const std::string& t : tables) EXPECT_EQ(structures[t], 1) << t;
    for (const char* t : {"MASTER", "CUSTOMER", "AREA"}) EXPECT_EQ(structures[t], 1) << t;
    // The structure text: name, type, length and decimals of each field.
    for (const DumpTestRow& r : rows)
        if (r.type == "H" && r.fname == "AREA" && r.seq == "001") {
            EXPECT_EQ(r.text.substr(0, 12), "ACE,C,5,0~AN");
        }
}

// A dump dropped before it is whole leaves the older file as it was and no temporary file.
TEST_F(DumpWriting, AnUnfinishedDumpLeavesTheOldFile) {
    ASSERT_TRUE(xb::makeDir(firm + "\\EXP"));
    std::ofstream(host(firm + "\\EXP") / "n1.dbf") << "old";
    {
        kx::dump::Writer w(dict);
        std::string why;
        ASSERT_TRUE(w.open(target, &why)) << why;
        std::vector<std::string> tables;
        ASSERT_TRUE(kx::EXMAST1("S0001", tables));
    }
    std::ifstream in(host(target));
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "old");
    size_t files = 0;
    for (const auto& e : std::filesystem::directory_iterator(host(firm + "\\EXP"))) {
        (void)e;
        ++files;
    }
    EXPECT_EQ(files, 1u);
}

// Without a dump open the exporters write nothing; a voucher with its lines exports through the
// name the batch modules call.
TEST_F(DumpWriting, ExportersCalledByName) {
    std::vector<std::string> tables;
    EXPECT_FALSE(kx::EXMAST1("S0001", tables));
    const std::string voucher = "v0000001";
    for (const char* line : {"001", "002"}) {
        xb::dbSelectArea("trans");
        kx::ADDREC();
        xb::fieldPut("TVR", Value::str(voucher));
        xb::fieldPut("ENT", Value::str(line));
        xb::fieldPut("TCE", Value::str(std::string(line) == "001" ? "A0001" : "S0001"));
        xb::dbCommit();
        kx::UN_LOCK();
    }
    kx::dump::Writer w(dict);
    std::string why;
    ASSERT_TRUE(w.open(target, &why)) << why;
    xb::ArgList args{Value::str(voucher), Value::array()};
    xb::Args a = args.args();
    const Value ok = xb::callProc("EXVOUCH1", a);
    ASSERT_TRUE(ok.isLogic() && ok.l());
    w.masters(tables);
    ASSERT_TRUE(w.finish(&why)) << why;
    int lines = 0, accounts = 0;
    for (const DumpTestRow& r : dumpTestRows(target)) {
        if (r.type == "D" && r.fname == "TRANS" && r.seq == "001") ++lines;
        if (r.type == "M" && r.fname == "MASTER" && r.seq == "001") ++accounts;
    }
    EXPECT_EQ(lines, 2);
    EXPECT_EQ(accounts, 2);
}

// The first rows of each kind and table of a dump: "D:ORDER" -> count.
std::map<std::string, int> dumpTestCounts(const std::string& dosFile) {
    std::map<std::string, int> n;
    for (const DumpTestRow& r : dumpTestRows(dosFile))
        if (r.seq == "001") ++n[r.type + ":" + r.fname];
    return n;
}

// An order entry exports its lines; an item its bill-of-material rows; the party and the item
// they point to follow once each.
TEST_F(DumpWriting, OrderLinesAndItemRows) {
    open("order");
    for (const char* line : {"001", "002"}) {
        xb::dbSelectArea("order");
        kx::ADDREC();
        const std::pair<const char*, const char*> f[] = {{"OEN", "a0000007"}, {"OREC1", line},  {"OOD", "20240705"},
                                                         {"VTYPE", "A"},      {"OBC", "S0001"}, {"OPC", "00003"}};
        for (const auto& [name, v] : f) xb::fieldPut(name, Value::str(v));
        xb::dbCommit();
        kx::UN_LOCK();
    }
    xb::dbSelectArea("bprod");
    kx::ADDREC();
    xb::fieldPut("ACT0", Value::str("a"));
    xb::fieldPut("IIC", Value::str("00003"));
    xb::fieldPut("IIC1", Value::str("00001"));
    xb::dbCommit();
    kx::UN_LOCK();
    kx::dump::Writer w(dict);
    std::string why;
    ASSERT_TRUE(w.open(target, &why)) << why;
    std::vector<std::string> tables;
    ASSERT_TRUE(kx::EXORDER1("order", "a0000007", tables));
    EXPECT_FALSE(kx::EXORDER1("order", "a0000099", tables));
    EXPECT_FALSE(kx::EXORDER1("orderx", "a0000007", tables));
    ASSERT_TRUE(kx::EXPROD1("00003", tables));
    w.masters(tables);
    ASSERT_TRUE(w.finish(&why)) << why;
    std::map<std::string, int> n = dumpTestCounts(target);
    EXPECT_EQ(n["D:ORDER"], 2);
    EXPECT_EQ(n["D:PRODUCT"], 1);
    EXPECT_EQ(n["D:BPROD"], 1);
    EXPECT_GE(n["M:MASTER"], 1);
    EXPECT_EQ(n["M:PRODUCT"], 1) << "two lines on one item";
    for (const char* t : {"ORDER", "PRODUCT", "BPROD", "MASTER"}) EXPECT_EQ(n[std::string("H:") + t], 1) << t;
}

class DumpBills : public DumpWriting {
protected:
    DumpBills() { withSavedBills = true; }
};

// A saved sale exports its header and every line; its party and items follow as masters.
TEST_F(DumpBills, ASaleWithItsLines) {
    for (const char* t : {"btemp", "bills"}) open(t);
    xb::dbSelectArea("btemp");
    xb::dbGoTop();
    ASSERT_FALSE(xb::eof()) << "the demo has saved sales";
    const std::string bill = kx::ftext("BBN"), party = kx::ftextTrim("BSC");
    int lines = 0;
    xb::dbSelectArea("bills");
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (kx::ftext("BBN") == bill) ++lines;
    ASSERT_GT(lines, 0);
    kx::dump::Writer w(dict);
    std::string why;
    ASSERT_TRUE(w.open(target, &why)) << why;
    std::vector<std::string> tables;
    ASSERT_TRUE(kx::EXSALE1(bill, tables));
    EXPECT_FALSE(kx::EXSALE1("9999999", tables));
    w.masters(tables);
    ASSERT_TRUE(w.finish(&why)) << why;
    std::map<std::string, int> n = dumpTestCounts(target);
    EXPECT_EQ(n["D:BTEMP"], 1);
    EXPECT_EQ(n["D:BILLS"], lines);
    EXPECT_GE(n["M:PRODUCT"], 1);
    bool partyThere = false;
    for (const DumpTestRow& r : dumpTestRows(target))
        if (r.type == "M" && r.fname == "MASTER" && r.seq == "001" && r.text.rfind(party + "~", 0) == 0)
            partyThere = true;
    EXPECT_TRUE(partyThere) << party;
}

// Perl's XBase, a reader no one here wrote, opens the dump and reads every row back.
TEST_F(DumpWriting, AnOutsideReaderReadsTheDump) {
    if (std::system("perl -MXBase -e 1 >/dev/null 2>&1") != 0) GTEST_SKIP() << "Perl's XBase is not installed";
    kx::dump::Writer w(dict);
    std::string why;
    ASSERT_TRUE(w.open(target, &why)) << why;
    std::vector<std::string> tables;
    ASSERT_TRUE(kx::EXMAST1("S0001", tables));
    w.masters(tables);
    ASSERT_TRUE(w.finish(&why)) << why;
    const size_t rows = dumpTestRows(target).size();
    const std::filesystem::path script = root / "dump_read.pl";
    std::ofstream(script) << "use strict; use XBase; my $t = XBase->new(shift) or die XBase->errstr;\n"
                             "my $n = 0; for my $r (0 .. $t->last_record) { my @v = $t->get_record($r, "
                             "'FNAME', 'RECTYPE', 'ENT', 'SEQ', 'DUMP'); die $t->errstr unless @v; $n++ }\n"
                             "print join(',', $t->field_names), \"\\n$n\\n\";\n";
    const std::string cmd = "perl '" + script.string() + "' '" + host(target).string() + "' 2>&1";
    FILE* p = ::popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[256];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    EXPECT_EQ(::pclose(p), 0) << out;
    EXPECT_EQ(out, "FNAME,RECTYPE,ENT,SEQ,DUMP\n" + std::to_string(rows) + "\n");
}

}  // namespace
