// The setup tool end to end: trees it makes are complete and readable by the Perl XBase peer,
// restructuring keeps every value, a re-index repairs a damaged index, users and passwords read
// back through CONV, bad input changes nothing, and the launch command follows the flag files.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/conv.h"
#include "core/procs.h"
#include "core/secrets.h"
#include "runtime/dbf/dbf.h"
#include "runtime/runtime.h"
#include "runtime/sys/paths.h"
#include "runtime/value/dates.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "runtime/vars/procs.h"
#include "startup/handover.h"
#include "tools/dorvu/dictionary.h"
#include "tools/dorvu/tree.h"

namespace fs = std::filesystem;

namespace {

struct Result {
    int code = -1;
    std::string out;
};

// Runs a shell command line built from fixed parts and temporary paths (no outside input).
Result sh(const std::string& cmd, const std::string& input = {}) {
    Result r;
    std::string line = cmd + " 2>&1";
    fs::path in;
    if (!input.empty()) {
        in = fs::temp_directory_path() / ("kx_setup_in_" + std::to_string(::getpid()));
        std::ofstream(in) << input;
        line += " < '" + in.string() + "'";
    }
    FILE* p = ::popen(line.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    const int st = ::pclose(p);
    r.code = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    if (!in.empty()) fs::remove(in);
    return r;
}

std::string q(const fs::path& p) { return "'" + p.string() + "'"; }

std::string readAll(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

class Setup : public ::testing::Test {
protected:
    fs::path tmp, root, data;
    std::string dorvu;

    void SetUp() override {
        xb::initRuntime();
        tmp = fs::temp_directory_path() / ("kx_setup_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(tmp);
        fs::create_directories(tmp);
        root = tmp / "kx";
        data = fs::path(KX_SOURCE_DIR) / "data";
        ::setenv("KX_SECRET_FILE", (tmp / "secret").c_str(), 1);
        dorvu = std::string(KX_BINARY_DIR) + "/tools/dorvu";
        xb::setDriveMapping('C', tmp);
    }
    void TearDown() override {
        xb::dbCloseAll();
        fs::remove_all(tmp);
    }

    Result run(const std::string& args, const std::string& input = {}) { return sh("'" + dorvu + "' " + args, input); }
    void makeTree() {
        Result r = run("init --root " + q(root) + " --data " + q(data));
        ASSERT_EQ(r.code, 0) << r.out;
        r = run("firm --root " + q(root) + " --data " + q(data) +
                " --letter A --name 'TEST FIRM' --folder a1 --from 20260401 --to 20270331");
        ASSERT_EQ(r.code, 0) << r.out;
    }
    // Opens a table of the tree through the table layer (C: is the temporary folder).
    void use(const std::string& dosName) {
        xb::dbCloseAll();
        ASSERT_TRUE(xb::dbUseArea(true, dosName, {}, 0)) << dosName;
    }
};

// --- CONV ---------------------------------------------------------------------------------------

TEST(Conv, RoundTripsEveryByteAtEveryPosition) {
    for (int key : {kx::kConvKeyName, kx::kConvKeyPassword, kx::kConvKeySlot, kx::kConvKeyRights, 200}) {
        for (int c = 0; c < 256; ++c) {
            const std::string plain(10, char(c));
            const std::string s = kx::scramble(plain, key);
            ASSERT_EQ(s.size(), 10u);
            EXPECT_EQ(kx::unscramble(s, key), plain) << "key " << key << " byte " << c;
        }
    }
}

TEST(Conv, ShiftIsPositionSquaredPlusKeyAndPadsToTen) {
    struct Case {
        std::string in;
        int key;
        std::string out;
    };
    const std::vector<Case> cases = {
        {"A", 0,
         std::string("B") + char(' ' + 4) + char(' ' + 9) + char(' ' + 16) + char(' ' + 25) + char(' ' + 36) +
             char(' ' + 49) + char(' ' + 64) + char(' ' + 81) + char(' ' + 100)},
        {"0123456789AB", 5, kx::scramble("0123456789", 5)},  // cut to ten
        {std::string(1, char(250)), 10, std::string(1, char((250 + 11) % 256)) + kx::scramble("", 10).substr(1)},
    };
    for (const auto& c : cases) EXPECT_EQ(kx::scramble(c.in, c.key), c.out) << c.in;
    // Printable text never scrambles into a blank or wraps past 255 with the system's keys.
    for (int key : {kx::kConvKeyName, kx::kConvKeyPassword, kx::kConvKeySlot, kx::kConvKeyRights})
        for (int c = 32; c < 127; ++c)
            for (unsigned char s : kx::scramble(std::string(10, char(c)), key)) EXPECT_GT(int(s), 32);
    // Unscrambling keeps a short field short (a five-character slot).
    EXPECT_EQ(kx::unscramble(kx::scramble(" 1   ", kx::kConvKeySlot).substr(0, 5), kx::kConvKeySlot), " 1   ");
}

TEST(Conv, RegisteredProcedureWorksOnTheCallersField) {
    xb::initRuntime();
    xb::registerProcs(kx::kConvProcs);
    xb::Value field = xb::Value::str("secret");
    xb::ArgList args;
    args.add(xb::Value::str("0"));
    args.addRef(field);
    args.add(xb::Value::num(kx::kConvKeyPassword));
    xb::callProc("conv", std::move(args));
    EXPECT_EQ(field.s(), kx::scramble("secret", kx::kConvKeyPassword));
    xb::ArgList back;
    back.add(xb::Value::str("1"));
    back.addRef(field);
    back.add(xb::Value::num(kx::kConvKeyPassword));
    xb::callProc("CONV", std::move(back));
    EXPECT_EQ(field.s(), "secret    ");
}

TEST(Conv, FirmSlotsAndRightsKeys) {
    EXPECT_EQ(kx::firmSlotNumber('0'), 1);
    EXPECT_EQ(kx::firmSlotNumber('A'), 11);
    EXPECT_EQ(kx::firmSlotNumber('a'), 11);
    EXPECT_EQ(kx::firmSlotNumber('Z'), 36);
    EXPECT_EQ(kx::firmSlotNumber('-'), 0);
    int width = 0;
    for (const auto& f : kx::kSlotFields) width += f.width;
    EXPECT_GE(width / kx::kSlotWidth, 36);  // a slot for every firm letter
    const std::string slot = kx::makeFirmSlot('1');
    ASSERT_EQ(slot.size(), 5u);
    EXPECT_NE(slot, "     ");  // a granted slot is never blank
    EXPECT_EQ(kx::unscramble(slot, kx::kConvKeySlot)[1], '1');
    const std::string key = kx::rightsRowKey('1', 'd', 'A');
    EXPECT_EQ(key.size(), 5u);
    EXPECT_EQ(key[0], 'u');
    EXPECT_EQ(key.substr(1), kx::scramble("1dA0", kx::kConvKeyRights).substr(0, 4));
    EXPECT_NE(kx::rightsRowKey('2', 'd', 'A'), key);
}

// --- the installation data ------------------------------------------------------------------------

// The names of an xBase expression: words not called as functions and not starting with a digit.
std::vector<std::string> namesIn(const std::string& expr) {
    std::vector<std::string> out;
    std::string word;
    for (size_t i = 0; i <= expr.size(); ++i) {
        const char c = i < expr.size() ? expr[i] : ' ';
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') {
            word += c;
            continue;
        }
        if (!word.empty() && c != '(' && !std::isdigit(static_cast<unsigned char>(word[0]))) out.push_back(word);
        word.clear();
    }
    return out;
}

TEST(Data, DictionaryAndMenusAreConsistent) {
    const fs::path dir = fs::path(KX_SOURCE_DIR) / "data";
    for (char ed : {'A', 'K'}) {
        const dorvu::Dictionary d(dir, ed);  // throws on a malformed row
        // Every table has fields, and every index key names fields of its table.
        std::map<std::string, std::set<std::string>> fieldsOf;
        for (auto f : {dorvu::Folder::Root, dorvu::Folder::Prog, dorvu::Folder::Firm, dorvu::Folder::Work}) {
            for (const auto* t : d.tables(f)) {
                EXPECT_FALSE(t->fields.empty()) << t->name;
                std::set<std::string>& names = fieldsOf[t->name];
                for (const auto& fd : t->fields) names.insert(fd.name);
                for (const auto& ix : d.indexes(t->name))
                    for (const std::string& w : namesIn(ix.key))
                        EXPECT_TRUE(names.count(w)) << t->name << " index " << ix.file << ": " << w;
            }
        }
        // Two kinds of rows: menu rows ("m01" the top menu, letter + "01" a sub menu) and the field
        // rows of entry screens (letter + digit + "A": one row a field, numbered from 1, with a
        // caption and the expression that yields the field's value on the screen's table).
        const std::map<std::string, std::string> screenTable = {
            {"d0A", "master"}, {"i0A", "product"}, {"s0A", "btemp"}, {"p0A", "pbtemp"}};
        const auto& m = d.menu();
        std::set<std::string> subs;
        std::map<std::string, std::set<char>> letters;
        std::map<std::string, std::set<int>> numbers;
        for (const auto& r : m.rows) {
            const std::string nn = m.at(r, "NN"), nd = m.at(r, "ND");
            ASSERT_FALSE(nd.empty());
            ASSERT_EQ(nn.size(), 3u) << nd;
            if (nn[2] == 'A') {
                const auto table = screenTable.find(nn);
                ASSERT_NE(table, screenTable.end()) << ed << " field rows of an unknown screen " << nn;
                const int nr = std::atoi(m.at(r, "NR").c_str()), width = std::atoi(m.at(r, "R1").c_str());
                EXPECT_TRUE(nr >= 1 && nr <= 80) << ed << " " << nn << " " << nd;
                EXPECT_TRUE(numbers[nn].insert(nr).second) << ed << " " << nn << " field " << nr << " given twice";
                EXPECT_LE(nd.size(), size_t(width > 0 ? width : 10)) << ed << " " << nn << " " << nd;
                EXPECT_TRUE(m.at(r, "DPRG").empty()) << ed << " " << nn << " " << nd << ": a field row runs nothing";
                for (const std::string& w : namesIn(m.at(r, "ND1")))
                    EXPECT_TRUE(fieldsOf[table->second].count(w)) << ed << " " << nn << " " << nd << ": " << w;
                continue;
            }
            ASSERT_EQ(nn.substr(1), "01") << ed << " " << nn << " " << nd;
            if (nn == "m01") {
                subs.insert(std::string(1, char(std::tolower(nd[0]))) + "01");
                continue;
            }
            EXPECT_TRUE(letters[nn].insert(nd[0]).second) << ed << " " << nn << " " << nd;
            const std::string dprg = m.at(r, "DPRG"), px2 = m.at(r, "PX2");
            EXPECT_FALSE(dprg.empty()) << nd;
            if (dprg == "*") {
                EXPECT_TRUE(px2.empty()) << nd << ": an unfinished row must not hand over";
            }
        }
        for (const auto& s : subs) EXPECT_TRUE(letters.count(s)) << "sub menu " << s << " has no rows";
        // The party and item screens list their fields without a gap; the options of a sales or
        // purchase series are rows at their positions, the positions between them without one.
        for (const auto& [nn, table] : screenTable) {
            ASSERT_FALSE(numbers[nn].empty()) << ed << " " << nn << " has no field rows";
            if (nn == "d0A" || nn == "i0A") {
                EXPECT_EQ(*numbers[nn].rbegin(), int(numbers[nn].size())) << ed << " " << nn;
            }
        }
    }
}

// --- trees --------------------------------------------------------------------------------------

TEST_F(Setup, NewTreeHasEveryTableAndIndexAndThePerlPeerReadsThem) {
    makeTree();
    const dorvu::Dictionary d(data, 'A');
    // The tables and index files expected in each folder, with their fields.
    struct Expect {
        fs::path file;
        std::string fields;
        bool index;
        std::string key;
    };
    std::vector<Expect> expect;
    auto add = [&](dorvu::Folder f, const fs::path& dir, std::vector<dorvu::Folder> from) {
        std::set<std::string> seen;
        for (auto tf : from)
            for (const auto* t : d.tables(tf)) {
                if (!seen.insert(t->file()).second) continue;
                std::string names;
                for (const auto& fd : t->fields) names += fd.name + ":" + fd.type + std::to_string(fd.len) + ",";
                expect.push_back({dir / t->file(), names, false, {}});
                if (tf == dorvu::Folder::Work && f == dorvu::Folder::Root) continue;
                for (const auto& ix : d.indexes(t->name))
                    expect.push_back({dir / (ix.file + ".ntx"), t->file(), true, ix.key});
            }
    };
    add(dorvu::Folder::Root, root, {dorvu::Folder::Root, dorvu::Folder::Work, dorvu::Folder::Prog});
    add(dorvu::Folder::Firm, root / "a1", {dorvu::Folder::Firm, dorvu::Folder::Work});
    ASSERT_GT(expect.size(), 300u);

    // One Perl run reads every table (field list) and every index (key count and key text).
    std::ostringstream script;
    script << "use XBase; use XBase::Index;\n";
    for (const auto& e : expect) {
        if (!e.index) {
            script << "{ my $t = XBase->new(q{" << e.file.string() << "}) or die XBase->errstr; "
                   << "print q{T " << e.file.string()
                   << " }, join(q{}, map { $_ . q{:} . $t->field_type($_) . $t->field_length($_) . q{,} } "
                      "$t->field_names), qq{\\n}; $t->close; }\n";
        } else {
            script << "{ my $i = XBase::Index->new(q{" << e.file.string()
                   << "}, type => q{C}) or die XBase::Index->errstr; "
                   << "$i->prepare_select; my $n = 0; $n++ while $i->fetch; print q{I " << e.file.string()
                   << " }, $n, q{ }, $i->{key_string}, qq{\\n}; }\n";
        }
    }
    const fs::path pl = tmp / "check.pl";
    std::ofstream(pl) << script.str();
    const Result r = sh("perl " + q(pl));
    ASSERT_EQ(r.code, 0) << r.out.substr(0, 2000);
    std::map<std::string, std::string> got;
    std::istringstream lines(r.out);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t a = line.find(' ', 2);
        if (line.size() > 2 && a != std::string::npos) got[line.substr(2, a - 2)] = line.substr(a + 1);
    }
    for (const auto& e : expect) {
        ASSERT_TRUE(got.count(e.file.string())) << "missing " << e.file;
        if (!e.index) {
            EXPECT_EQ(got[e.file.string()], e.fields) << e.file;
        } else {
            // A new index of an empty table has no keys; its key expression reads back.
            std::string key = e.key;
            for (char& c : key) c = char(std::toupper(static_cast<unsigned char>(c)));
            const std::string g = got[e.file.string()];
            EXPECT_EQ(g.substr(g.find(' ') + 1), key.substr(0, key.find(' '))) << e.file;
        }
    }
    // The installation secret was made owner-only.
    struct stat st {};
    ASSERT_EQ(::stat((tmp / "secret").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(readAll(tmp / "secret").size(), 65u);
}

TEST_F(Setup, RestructureAddsAndWidensFieldsAndKeepsEveryValue) {
    makeTree();
    // Records in the party table, one of them given up (deleted), one with a full-width address.
    use("C:\\kx\\a1\\customer.dbf");
    const std::vector<std::vector<std::string>> rows = {
        {"S0001", "14 RANADE ROAD", "27AABCS1429B1ZB"},
        {"S0002", std::string(35, 'X'), "29AAFCK5017M1ZQ"},
        {"00000", "GIVEN UP", ""},
    };
    for (const auto& r : rows) {
        ASSERT_TRUE(xb::dbAppend());
        xb::fieldPut("CCC", xb::Value::str(r[0]));
        xb::fieldPut("CA1", xb::Value::str(r[1]));
        xb::fieldPut("CDL", xb::Value::str(r[2]));
        xb::fieldPut("CTT", xb::Value::numw(1234.5, 10, 2));
        if (r[0] == "00000") xb::dbDelete();
    }
    xb::dbCloseAll();

    // A changed dictionary: CA1 widened to 50, a new field NEWFLD after it.
    const fs::path data2 = tmp / "data2";
    fs::copy(data, data2, fs::copy_options::recursive);
    {
        std::string text = readAll(data2 / "dictionary.csv");
        const std::string from = "customer,CA1,C,35,0,";
        const size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos);
        text.replace(at, from.size(), "customer,CA1,C,50,0,");
        const size_t eol = text.find('\n', at);
        text.insert(eol + 1, "customer,NEWFLD,N,8,2,,,,,,001,Y,firm,inferred,test field\n");
        // A work table grows too: its template in the data root and its copy in the firm.
        const size_t w = text.find("vcash2,NU,");
        ASSERT_NE(w, std::string::npos);
        text.insert(text.find('\n', w) + 1, "vcash2,MARK,C,1,0,,,,,,000,N,work,inferred,test field\n");
        std::ofstream(data2 / "dictionary.csv", std::ios::binary) << text;
        // A procedure landed: its menu row now names it.
        std::string menu = readAll(data2 / "menu_sys2a.csv");
        const std::string row = "a01,H.Employee Mgmt.,,14,4,Employees,,12,31,13,31,,,*,";
        const size_t m = menu.find(row);
        ASSERT_NE(m, std::string::npos);
        menu.replace(m + row.size() - 2, 1, "TSPRG2");
        std::ofstream(data2 / "menu_sys2a.csv", std::ios::binary) << menu;
    }
    const Result r = run("restructure --root " + q(root) + " --data " + q(data2) + " --firm A");
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("restructured customer.dbf (3 records)"), std::string::npos) << r.out;

    use("C:\\kx\\a1\\customer.dbf");
    ASSERT_EQ(xb::lastRec(), 3u);
    EXPECT_EQ(xb::fieldInfo(xb::fieldPos("CA1")).len, 50);
    ASSERT_GT(xb::fieldPos("NEWFLD"), 0);
    EXPECT_EQ(xb::fieldPos("NEWFLD"), xb::fieldPos("CA1") + 1);
    for (uint32_t i = 0; i < rows.size(); ++i) {
        xb::dbGoTo(i + 1);
        EXPECT_EQ(xb::fieldGet("CCC").s(), rows[i][0]);
        std::string ca1 = rows[i][1];
        ca1.resize(50, ' ');
        EXPECT_EQ(xb::fieldGet("CA1").s(), ca1);
        EXPECT_EQ(xb::fieldGet("CDL").s().substr(0, 15), rows[i][2].empty() ? std::string(15, ' ') : rows[i][2]);
        EXPECT_DOUBLE_EQ(xb::fieldGet("CTT").n(), 1234.5);
        EXPECT_DOUBLE_EQ(xb::fieldGet("NEWFLD").n(), 0.0);
        EXPECT_EQ(xb::deleted(), rows[i][0] == "00000");
    }
    for (const std::string t : {"C:\\kx\\vcash2.dbf", "C:\\kx\\a1\\vcash2.dbf"}) {
        use(t);
        EXPECT_GT(xb::fieldPos("MARK"), 0) << t;
    }
    // Nodes are told to copy the work tables again.
    use("C:\\kx\\nodflag.dbf");
    ASSERT_EQ(xb::lastRec(), 1u);
    EXPECT_NE(xb::fieldGet("VERSION").s(), std::string(8, ' '));
    // The menu table was reloaded from the installation data.
    use("C:\\kx\\sys2a.dbf");
    ASSERT_TRUE(xb::dbSetIndex("C:\\kx\\nnd.ntx"));
    ASSERT_TRUE(xb::dbSeek(xb::Value::str("a01H")));
    EXPECT_EQ(xb::fieldGet("DPRG").s().substr(0, 6), "TSPRG2");
    use("C:\\kx\\a1\\customer.dbf");
    // The table's index was rebuilt and finds every key.
    ASSERT_TRUE(xb::dbSetIndex("C:\\kx\\a1\\ccc.ntx"));
    EXPECT_TRUE(xb::dbSeek(xb::Value::str("S0002")));
    EXPECT_EQ(xb::recNo(), 2u);
    // While a program holds the table, a restructure refuses and leaves it alone.
    const Result busy = run("restructure --root " + q(root) + " --data " + q(data) + " --firm A");
    EXPECT_NE(busy.code, 0);
    EXPECT_NE(busy.out.find("in use"), std::string::npos) << busy.out;
    xb::dbCloseAll();

    // A second run finds nothing to do; a narrower dictionary never cuts stored values.
    const Result again = run("restructure --root " + q(root) + " --data " + q(data2) + " --firm A");
    EXPECT_EQ(again.code, 0);
    EXPECT_NE(again.out.find("\n0 tables changed"), std::string::npos) << again.out;
    const Result narrow = run("restructure --root " + q(root) + " --data " + q(data) + " --firm A");
    EXPECT_EQ(narrow.code, 0);
    use("C:\\kx\\a1\\customer.dbf");
    EXPECT_EQ(xb::fieldInfo(xb::fieldPos("CA1")).len, 50);
    xb::dbGoTo(2);
    EXPECT_EQ(xb::fieldGet("CA1").s().substr(0, 35), std::string(35, 'X'));
    EXPECT_GT(xb::fieldPos("NEWFLD"), 0);  // a field the dictionary no longer names stays
}

TEST_F(Setup, ReindexRepairsADamagedIndex) {
    makeTree();
    use("C:\\kx\\a1\\master.dbf");
    const std::vector<std::string> codes = {"S0003", "ACASH", "G0001", "S0001", "T0002"};
    for (const auto& c : codes) {
        ASSERT_TRUE(xb::dbAppend());
        xb::fieldPut("MCE", xb::Value::str(c));
        xb::fieldPut("MNE", xb::Value::str("NAME " + c));
    }
    xb::dbCloseAll();
    // The index does not know the new records; then it is overwritten with rubbish.
    const fs::path ntx = root / "a1" / "mce.ntx";
    {
        std::fstream f(ntx, std::ios::in | std::ios::out | std::ios::binary);
        const std::string junk(1500, '\xAB');
        f.seekp(0);
        f.write(junk.data(), std::streamsize(junk.size()));
    }
    const Result r = run("reindex --root " + q(root) + " --data " + q(data) + " --firm A");
    ASSERT_EQ(r.code, 0) << r.out;
    use("C:\\kx\\a1\\master.dbf");
    ASSERT_TRUE(xb::dbSetIndex("C:\\kx\\a1\\mce.ntx"));
    for (size_t i = 0; i < codes.size(); ++i) {
        EXPECT_TRUE(xb::dbSeek(xb::Value::str(codes[i]))) << codes[i];
        EXPECT_EQ(xb::recNo(), uint32_t(i + 1));
    }
    xb::dbGoTop();
    EXPECT_EQ(xb::fieldGet("MCE").s(), "ACASH");
    xb::dbCloseAll();
    const Result peer = sh("perl -MXBase::Index -e 'my $i = XBase::Index->new(q{" + ntx.string() +
                           "}, type => q{C}) or die; $i->prepare_select; my @k; while (my @r = $i->fetch) { push @k, "
                           "$r[0] } print qq{@k}'");
    EXPECT_EQ(peer.out, "ACASH G0001 S0001 S0003 T0002");
}

TEST_F(Setup, UsersAndPasswordsReadBackThroughConv) {
    makeTree();
    struct Case {
        char code;
        std::string name, password, firms;
    };
    const std::vector<Case> cases = {
        {'1', "RAVI KUMAR", "s3cret!", "A:1"},
        {'B', "A LONG NAME OF A USER", "0123456789", "A:0,Z:1"},
        {'1', "RAVI K", "changed", "A:0"},  // changing an existing user
    };
    for (const auto& c : cases) {
        const Result r = run("user --root " + q(root) + " --data " + q(data) + " --code " + c.code + " --name '" +
                                 c.name + "' --firms " + c.firms,
                             c.password + "\n");
        ASSERT_EQ(r.code, 0) << r.out;
        use("C:\\kx\\sysmain.dbf");
        int found = 0;
        for (uint32_t rec = 1; rec <= xb::lastRec(); ++rec) {
            xb::dbGoTo(rec);
            if (xb::fieldGet("VN").s() != std::string("u") + c.code) continue;
            ++found;
            std::string name = kx::unscramble(xb::fieldGet("VV").s().substr(0, 10), kx::kConvKeyName);
            std::string pass = kx::unscramble(xb::fieldGet("MCN7").s().substr(0, 10), kx::kConvKeyPassword);
            std::string wantName = c.name.substr(0, 10), wantPass = c.password;
            wantName.resize(10, ' ');
            wantPass.resize(10, ' ');
            EXPECT_EQ(name, wantName);
            EXPECT_EQ(pass, wantPass);
            // The slot of firm A carries the level; other slots stay blank.
            std::string slots;
            for (const auto& f : kx::kSlotFields) {
                std::string v = xb::fieldGet(f.name).s();
                v.resize(size_t(f.width), ' ');
                slots += v;
            }
            const size_t a = size_t(kx::firmSlotNumber('A') - 1) * 5;
            EXPECT_EQ(kx::unscramble(slots.substr(a, 5), kx::kConvKeySlot)[1], c.firms[2]);
            EXPECT_EQ(slots.substr(size_t(kx::firmSlotNumber('B') - 1) * 5, 5), "     ");
            // The stored password is never the typed one.
            EXPECT_EQ(xb::fieldGet("MCN7").s().find(c.password), std::string::npos);
        }
        EXPECT_EQ(found, 1) << c.code;
        xb::dbCloseAll();
        const Result chk =
            run("check-user --root " + q(root) + " --data " + q(data) + " --code " + c.code, c.password + "\n");
        EXPECT_EQ(chk.code, 0) << chk.out;
        EXPECT_EQ(chk.out.find(c.password), std::string::npos) << "the password is never shown";
    }
    // The administrator starts with the undefined marker, then gets a password.
    use("C:\\kx\\sysmain.dbf");
    for (uint32_t rec = 1; rec <= xb::lastRec(); ++rec) {
        xb::dbGoTo(rec);
        if (xb::fieldGet("VN").s() == "u0") {
            EXPECT_EQ(kx::unscramble(xb::fieldGet("MCN7").s().substr(0, 10), kx::kConvKeyPassword).substr(0, 8),
                      kx::kNoAdminPassword);
        }
    }
    xb::dbCloseAll();
    ASSERT_EQ(run("admin-password --root " + q(root) + " --data " + q(data), "adm1n\n").code, 0);
    EXPECT_EQ(run("check-user --root " + q(root) + " --data " + q(data) + " --code 0", "adm1n\n").code, 0);
    EXPECT_NE(run("check-user --root " + q(root) + " --data " + q(data) + " --code 0", "wrong\n").code, 0);
}

TEST_F(Setup, BadInputIsRefusedAndChangesNothing) {
    makeTree();
    const std::string before = readAll(root / "sysmain.dbf");
    const std::string base = " --root " + q(root) + " --data " + q(data);
    const std::vector<std::pair<std::string, std::string>> bad = {
        {"user" + base + " --code 1 --name X --firms A:1", "elevenchars\n"},
        {"user" + base + " --code 1 --name X --firms A:1", "has blank\n"},
        {"user" + base + " --code 0 --name X", "pw\n"},
        {"user" + base + " --code 1 --name X --firms A:7", "pw\n"},
        {"user" + base + " --code 1 --name X --firms A-1", "pw\n"},
        {"admin-password" + base, "\n"},
        {"firm" + base + " --letter A --name DUP --folder a2 --from 20260401 --to 20270331", ""},
        {"firm" + base + " --letter B --name B --folder a1 --from 20260401 --to 20270331", ""},
        {"firm" + base + " --letter C --name C --folder toolongname --from 20260401 --to 20270331", ""},
        {"firm" + base + " --letter C --name C --folder c1 --from 20270401 --to 20260331", ""},
        {"firm" + base + " --letter C --name C --folder c1 --from 20260401 --to 20270331 --state 99", ""},
        {"firm" + base +
             " --letter C --name C --folder c1 --from 20260401 --to 20270331 --state 27 --gstin 29AAFCK5017M1ZQ",
         ""},
        {"reindex" + base + " --firm Q", ""},
        {"nonsense" + base, ""},
    };
    for (const auto& [args, input] : bad) {
        const Result r = run(args, input);
        EXPECT_NE(r.code, 0) << args << "\n" << r.out;
        EXPECT_NE(r.out.find("dorvu: "), std::string::npos) << r.out;
    }
    EXPECT_EQ(readAll(root / "sysmain.dbf"), before);
    EXPECT_FALSE(fs::exists(root / "a2"));
    EXPECT_FALSE(fs::exists(root / "c1"));
}

TEST_F(Setup, AnswersTheUtilitiesFlagFile) {
    makeTree();
    // An interrupted run: the firm is marked, the index damaged, the flag file written.
    use("C:\\kx\\sysmain.dbf");
    for (uint32_t rec = 1; rec <= xb::lastRec(); ++rec) {
        xb::dbGoTo(rec);
        if (xb::fieldGet("VN").s() == "cA") xb::fieldPut("CH2", xb::Value::str("A"));
    }
    xb::dbCloseAll();
    std::ofstream(root / "a1" / "ace.ntx", std::ios::binary | std::ios::trunc) << "broken";
    std::ofstream(root / "autilyes.flg", std::ios::binary) << "\r\ncA~u1~o01L~ ~0~~0~f_salimp~0";
    const Result r = run("answer --prog " + q(root) + " --data " + q(data) + " --edition A");
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_FALSE(fs::exists(root / "autilyes.flg"));
    use("C:\\kx\\sysmain.dbf");
    bool seen = false;
    for (uint32_t rec = 1; rec <= xb::lastRec(); ++rec) {
        xb::dbGoTo(rec);
        if (xb::fieldGet("VN").s() == "cA") {
            seen = true;
            EXPECT_EQ(xb::fieldGet("CH2").s(), "Y");
        }
    }
    EXPECT_TRUE(seen);
    use("C:\\kx\\a1\\area.dbf");
    EXPECT_TRUE(xb::dbSetIndex("C:\\kx\\a1\\ace.ntx"));
    // A menu row's line sealed for the utilities program comes back sealed for kx_a, once.
    xb::dbCloseAll();
    const std::vector<std::string> fields = {"cA", "u1", "o01F", " ", "", "", "", "f_salimp", "", ""};
    ASSERT_TRUE(kx::writeFlagFileAt(root / "autilyes.flg", kx::FlagFile::Utilities, kx::sealedLine(fields, "U")));
    const Result sealed = run("answer --prog " + q(root) + " --data " + q(data) + " --edition A");
    ASSERT_EQ(sealed.code, 0) << sealed.out;
    ASSERT_TRUE(fs::exists(root / "autilyes.flg")) << "handed back";
    std::string back;
    {
        std::ifstream in(root / "autilyes.flg", std::ios::binary);
        back.assign(std::istreambuf_iterator<char>(in), {});
    }
    std::vector<std::string> got;
    std::stringstream split(back.substr(2));
    for (std::string f; std::getline(split, f, '~');) got.push_back(f);
    ASSERT_EQ(got.size(), 10u) << back;
    EXPECT_EQ(got[2], "o01F");
    EXPECT_TRUE(kx::checkSeal(got, "A", 0)) << back;
    EXPECT_FALSE(kx::checkSeal(got, "U", 0));
    fs::remove(root / "autilyes.flg");
    // A line without a firm changes nothing and is still taken away.
    std::ofstream(root / "autilyes.flg", std::ios::binary) << "\r\nrubbish";
    const Result bad = run("answer --prog " + q(root) + " --data " + q(data) + " --edition A");
    EXPECT_NE(bad.code, 0);
    EXPECT_FALSE(fs::exists(root / "autilyes.flg"));
}

// The rebuild a copy asks for on the demo tree, as the launch command runs it (drive C: mapped, the
// program folder given): the firm opens for the repair, its machine probe answers, and the run
// ends by saying the firm was rebuilt.
TEST_F(Setup, TheRebuildOfTheDemoFirmOpensItAndSaysItFinished) {
    const fs::path demo = tmp / "demo";
    ASSERT_EQ(run("demo " + q(demo) + " --data " + q(data)).code, 0);
    std::ofstream(demo / "kx" / "autilyes.flg", std::ios::binary) << "\r\ncA~u0~o01L~ ~0~~0~f_salimp~0";
    const Result r = sh("cd " + q(demo / "kx") + " && KX_DRIVE_C=" + q(demo) + " '" + dorvu + "' answer --prog " +
                        q(demo / "kx") + " --data " + q(data) + " --edition A 2>&1");
    ASSERT_EQ(r.code, 0) << r.out;
    for (const char* wrong : {".NET", "fenwick", "not looked for"})
        EXPECT_EQ(r.out.find(wrong), std::string::npos) << wrong << "\n" << r.out;
    EXPECT_NE(r.out.find("no half-saved bill"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.substr(r.out.rfind('\n', r.out.size() - 2) + 1), "firm A rebuilt\n") << r.out;
}

TEST_F(Setup, DemoTreeHasUsersRightsPrinterAndFirm) {
    const fs::path demo = tmp / "demo";
    const Result r = run("demo " + q(demo) + " --data " + q(data));
    ASSERT_EQ(r.code, 0) << r.out;
    xb::setDriveMapping('C', demo);
    EXPECT_EQ(run("check-user --root " + q(demo / "kx") + " --data " + q(data) + " --code 0", "demo\n").code, 0);
    EXPECT_EQ(run("check-user --root " + q(demo / "kx") + " --data " + q(data) + " --code 1", "demo1\n").code, 0);
    // The templates of the GSTR-2A and GSTR-4A comparison in the program folder.
    for (const char* t : {"gstr2tmp.csv", "gstr4tmp.csv"}) EXPECT_TRUE(fs::exists(demo / "kx" / t)) << t;
    use("C:\\cntr_dir\\cntr_qzt.dat");
    ASSERT_EQ(xb::lastRec(), 1u);
    EXPECT_NE(xb::fieldGet("PRNCODES").s().substr(0, 1), " ");
    EXPECT_NE(xb::fieldGet("PRNTHRU").s().substr(0, 1), " ");
    // The operator has rights rows for sales but not for final accounts.
    use("C:\\kx\\sysmain.dbf");
    // The data root's index finds every row the setup wrote (it writes them without the index open).
    ASSERT_TRUE(xb::dbSetIndex("C:\\kx\\sysmain"));
    for (const char* k : {"u0", "u1", "cA", "w1"}) EXPECT_TRUE(xb::dbSeek(xb::Value::str(k), 0)) << k;
    xb::dbSetOrder(0);
    std::string folder;
    for (uint32_t rec = 1; rec <= xb::lastRec(); ++rec) {
        xb::dbGoTo(rec);
        if (xb::fieldGet("VN").s() == "cA") folder = xb::fieldGet("DI").s();
    }
    ASSERT_FALSE(folder.empty());
    while (!folder.empty() && folder.back() == ' ') folder.pop_back();
    use("C:\\kx\\" + folder + "\\area.dbf");
    std::set<std::string> keys;
    for (uint32_t rec = 1; rec <= xb::lastRec(); ++rec) {
        xb::dbGoTo(rec);
        if (!xb::deleted()) keys.insert(xb::fieldGet("ACE").s());
    }
    EXPECT_TRUE(keys.count(kx::rightsRowKey('1', 'd', 'A')));
    EXPECT_FALSE(keys.count(kx::rightsRowKey('1', 'f', 'A')));
    EXPECT_FALSE(keys.count(kx::rightsRowKey('1', 'o', 'A')));
    // The firm's state is a code-book letter whose row carries the GST code.
    use("C:\\kx\\" + folder + "\\sysfirm.dbf");
    bool state = false;
    for (uint32_t rec = 1; rec <= xb::lastRec(); ++rec) {
        xb::dbGoTo(rec);
        if (xb::fieldGet("VN").s() == "xR") state = xb::fieldGet("CHB").s().substr(0, 2) == "27";
    }
    EXPECT_TRUE(state);
    // Parties in two states with GSTINs.
    use("C:\\kx\\" + folder + "\\customer.dbf");
    std::set<std::string> states;
    for (uint32_t rec = 1; rec <= xb::lastRec(); ++rec) {
        xb::dbGoTo(rec);
        states.insert(xb::fieldGet("CDL").s().substr(0, 2));
    }
    EXPECT_GE(states.size(), 2u);
    // Every party is settled bill by bill, multiple ticking, as a new party is.
    use("C:\\kx\\" + folder + "\\master.dbf");
    int parties = 0;
    for (uint32_t rec = 1; rec <= xb::lastRec(); ++rec) {
        xb::dbGoTo(rec);
        if (xb::fieldGet("GP1").s().substr(0, 1) != "B") continue;
        ++parties;
        EXPECT_EQ(xb::fieldGet("VREF").s(), "0") << xb::fieldGet("MCE").s();
    }
    EXPECT_GE(parties, 5);
    // The credit note of the 25th is R-1 of the return series: its line takes the laptop back in
    // and the note credits SHREE GANESH STORES, whose balance ends at 20,214.00 Dr (119,334.00 Dr
    // while the note was saved as a sale of series "A").
    const std::string firmDir = "C:\\kx\\" + folder + "\\";
    // Every live row of the table for which row() gives a text, those texts.
    const auto texts = [&](const char* table, const auto& row) {
        use(firmDir + table + ".dbf");
        std::multiset<std::string> out;
        for (uint32_t rec = 1; rec <= xb::lastRec(); ++rec) {
            xb::dbGoTo(rec);
            if (const std::string t = row(); !xb::deleted() && !t.empty()) out.insert(t);
        }
        return out;
    };
    const auto num = [](const char* f, int width, int dec) { return xb::strNum(xb::fieldGet(f).n(), width, dec); };
    using Texts = std::multiset<std::string>;
    EXPECT_EQ(texts("btemp",
                    [&] {
                        return xb::fieldGet("DOCTYPE").s() == "1" ? xb::fieldGet("BTI").s() + num("BNK", 2, 0) + " " +
                                                                        xb::fieldGet("BSC").s() + num("BTOT", 10, 2)
                                                                  : std::string();
                    }),
              (Texts{"R 1 S0001 -49560.00"}));
    EXPECT_EQ(texts("master", [&] { return xb::fieldGet("MCE").s() == "S0001" ? num("MCB", 10, 2) : std::string(); }),
              (Texts{" -20214.00"}));
    EXPECT_EQ(texts("stock2",
                    [&] {
                        return xb::fieldGet("CDE").s() + xb::fieldGet("CDE1").s() == "00001G0002"
                                   ? num("CRAT", 6, 3) + num("DRAT", 6, 3)
                                   : std::string();
                    }),
              (Texts{" 1.000 1.000"}));
    // The nth of the demo year's first month, "yyyymmdd".
    const auto firstMonthDay = [](int n) {
        int y = 0, m = 0, d = 0;
        xb::dateDecode(xb::today(), y, m, d);
        char b[16];
        std::snprintf(b, sizeof b, "%04d04%02d", m >= 4 ? y : y - 1, n);
        return std::string(b);
    };
    // The purchases of the 12th and the 18th, saved as purchase entry saves them: their supplier
    // invoices and totals, their GST rows, the suppliers credited (DECCAN SUPPLIERS from 25,000.00
    // Cr), the items marked for input tax credit as the item screen marks them.
    EXPECT_EQ(texts("pbtemp",
                    [&] {
                        return xb::fieldGet("BBN").s() + " " + xb::fieldGet("BSC").s() + " " +
                               xb::fieldGet("BNK2").s() + num("BNK", 5, 0) + " " + xb::fieldGet("BNK1").s() +
                               num("BTOT", 10, 2);
                    }),
              (Texts{"z000001 C0001 DS  101 " + firstMonthDay(12) + "   3658.00",
                     "z000002 C0002 VC 2201 " + firstMonthDay(18) + "  19352.00"}));
    EXPECT_EQ(texts("nara1",
                    [&] {
                        return xb::fieldGet("BBN").s()[0] == 'x'
                                   ? xb::fieldGet("BBN").s() + " " + xb::fieldGet("GSTGROUP").s() + num("BNET", 9, 2)
                                   : std::string();
                    }),
              (Texts{"xz000001 2   279.00", "xz000001 1   279.00", "xz000002 0  2952.00"}));
    EXPECT_EQ(texts("master",
                    [&] {
                        const std::string c = xb::fieldGet("MCE").s();
                        return c == "C0001" || c == "C0002" ? c + num("MCB", 10, 2) : std::string();
                    }),
              (Texts{"C0001  28658.00", "C0002  19352.00"}));
    EXPECT_EQ(texts("customer",
                    [&] {
                        return xb::fieldGet("CCC").s().rfind("C0002", 0) == 0
                                   ? xb::left(xb::fieldGet("CDL").s(), 15) + " " + xb::fieldGet("PIN").s()
                                   : std::string();
                    }),
              (Texts{"33AACCV4321R1Z3 632001"}));
    EXPECT_EQ(texts("product",
                    [&] {
                        const std::string mark = xb::alltrim(xb::fieldGet("ITCYES").s());
                        return mark.empty() ? mark : xb::alltrim(xb::fieldGet("IIC").s()) + mark;
                    }),
              (Texts{"00001Y", "00002Y", "00003Y", "00004Y"}));
    // The items take the purchases' GST as input tax credit: it is no added cost of their lines.
    EXPECT_EQ(texts("pbills",
                    [&] {
                        return xb::fieldGet("BBN").s() + " " + xb::fieldGet("BIC").s() + num("BAT", 10, 2) +
                               num("NRATE", 8, 2);
                    }),
              (Texts{"z000001 00004   3100.00    0.00", "z000002 00002  16400.00    0.00"}));
    // Every goods head feeds the stock head 00001 (characters 12-16 of CA2), its tax head kept.
    EXPECT_EQ(texts("master",
                    [&] {
                        const std::string c = xb::fieldGet("MCE").s(), ca2 = xb::fieldGet("CA2").s();
                        return c[0] == 'G' && ca2.substr(11, 5) != "00001" ? c + " " + ca2 : std::string();
                    }),
              Texts{});
    EXPECT_EQ(texts("master",
                    [&] {
                        const std::string c = xb::fieldGet("MCE").s();
                        return c == "G0006" || c == "G0017" ? c + " " + xb::rtrim(xb::fieldGet("CA2").s())
                                                            : std::string();
                    }),
              (Texts{"G0006 T0005      00001", "G0017 T0013      00001"}));
    // The credit note of the 25th settles the bill of the 5th at once, as its save on the screen
    // does: its row in bpaid, the bill's noted amount.
    EXPECT_EQ(texts("bpaid",
                    [&] {
                        return xb::fieldGet("BILLCODE").s() + " " + xb::fieldGet("BBN").s() + " " +
                               xb::fieldGet("TVR").s() + num("TAT", 10, 2);
                    }),
              (Texts{"Y 0000001 Y0000005 -49560.00"}));
    EXPECT_EQ(
        texts("btemp", [&] { return xb::fieldGet("BBN").s() == "0000001" ? num("DB_CRAMT", 10, 2) : std::string(); }),
        (Texts{" -49560.00"}));
}

// A program that holds the table of firm flags open for a moment (a copy reading the flags, one
// ending) delays the rebuild's write of the flag instead of failing it.
TEST_F(Setup, FirmFlagWaitsForAProgramHoldingTheTable) {
    makeTree();
    const dorvu::Tree t{root, root, {}};
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        xb::dbCloseAll();
        const bool opened = xb::dbUseArea(true, "C:\\KX\\SYSMAIN", "HOLD", 1);
        const char c = opened ? 'y' : 'n';
        (void)!::write(ready[1], &c, 1);
        ::usleep(600'000);
        ::_exit(0);
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);
    ASSERT_EQ(c, 'y');
    EXPECT_NO_THROW(dorvu::setFirmFlag(t, 'A', 'N'));
    int st = 0;
    ::waitpid(child, &st, 0);
    use("C:\\KX\\SYSMAIN");
    bool found = false;
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (xb::upper(xb::alltrim(xb::fieldGet("VN").s())) == "CA") {
            found = true;
            EXPECT_EQ(xb::fieldGet("CH2").s(), "N");
        }
    EXPECT_TRUE(found);
}

// --- the launch command ---------------------------------------------------------------------------

TEST_F(Setup, LaunchCommandFollowsTheFlagFiles) {
    // Stand-in programs that log their start and, the first time, ask for the reports program.
    const fs::path build = tmp / "build";
    fs::create_directories(build / "programs");
    fs::create_directories(build / "tools");
    const fs::path logf = tmp / "calls.log";
    const fs::path prog = tmp / "prog";
    fs::create_directories(prog);
    auto stub = [&](const fs::path& p, const std::string& body) {
        std::ofstream(p) << "#!/bin/sh\necho \"$(basename \"$0\") d_t=$d_t m_vl=$m_vl $*\" >> '" << logf.string()
                         << "'\n"
                         << body;
        fs::permissions(p, fs::perms::owner_all);
    };
    stub(build / "programs" / "kx_a",
         "n=$(grep -c '^kx_a ' '" + logf.string() +
             "')\n"
             "if [ \"$n\" = 1 ]; then printf '\\r\\nx' > aexitno2.flg; fi\n"
             "if [ \"$n\" = 2 ]; then rm -f aexitno2.flg; printf '\\r\\nx' > AUTILYES.FLG; fi\n"
             "if [ \"$n\" = 3 ]; then rm -f autilyes.flg; fi\nexit 0\n");
    stub(build / "programs" / "kx_a00", "printf '\\r\\nx' > aexitno2.flg\n");  // writes the line back
    stub(build / "tools" / "dorvu", "rm -f \"$5\"/[Aa][Uu][Tt][Ii][Ll][Yy][Ee][Ss].[Ff][Ll][Gg]\n");
    ::unsetenv("m_vl");
    const std::string launch = std::string(KX_SOURCE_DIR) + "/tools/launch.sh";
    const Result r = sh("cd " + q(prog) + " && bash '" + launch + "' --build " + q(build) + " --edition a -- X");
    ASSERT_EQ(r.code, 0) << r.out;
    std::istringstream calls(readAll(logf));
    std::vector<std::string> seq;
    std::string line;
    while (std::getline(calls, line)) seq.push_back(line);
    ASSERT_EQ(seq.size(), 5u) << readAll(logf);
    EXPECT_EQ(seq[0], "kx_a d_t=X m_vl=A X");
    EXPECT_EQ(seq[1], "kx_a00 d_t=X m_vl=A ");
    EXPECT_EQ(seq[2], "kx_a d_t=X m_vl=A X");
    EXPECT_EQ(seq[3].substr(0, 13), "dorvu d_t=X m");
    EXPECT_EQ(seq[4], "kx_a d_t=X m_vl=A X");
}

TEST_F(Setup, LaunchCommandTellsAFailedRebuildBeforeStartingAgain) {
    // The rebuild fails (its flag file taken, nothing mended): kx_a, started again at once, would only
    // ask for it again with the reason gone from the screen.
    const fs::path build = tmp / "build";
    fs::create_directories(build / "programs");
    fs::create_directories(build / "tools");
    const fs::path logf = tmp / "calls.log";
    const fs::path prog = tmp / "prog";
    fs::create_directories(prog);
    auto stub = [&](const fs::path& p, const std::string& body) {
        std::ofstream(p) << "#!/bin/sh\necho \"$(basename \"$0\")\" >> '" << logf.string() << "'\n" << body;
        fs::permissions(p, fs::perms::owner_all);
    };
    stub(build / "programs" / "kx_a",
         "if [ \"$(grep -c '^kx_a' '" + logf.string() + "')\" = 1 ]; then printf '\\r\\nx' > AUTILYES.FLG; fi\n");
    stub(build / "tools" / "dorvu", "rm -f \"$5\"/AUTILYES.FLG; echo 'cannot open the firm' >&2; exit 1\n");
    ::unsetenv("m_vl");
    const std::string launch = std::string(KX_SOURCE_DIR) + "/tools/launch.sh";
    const Result r = sh("cd " + q(prog) + " && bash '" + launch + "' --build " + q(build) + " --edition a -- X", "\n");
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("cannot open the firm"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("launch: the rebuild failed (above); press Enter to go on"), std::string::npos) << r.out;
    EXPECT_EQ(readAll(logf), "kx_a\ndorvu\nkx_a\n");
}

}  // namespace

// --- the GST unit quantity codes ------------------------------------------------------------------

// The "^" rows of a firm's code list as code -> how many live rows name it, and the check that
// each key finds its record through the list's code index.
std::map<std::string, int> uqcRows(const std::string& firmDir) {
    std::map<std::string, int> out;
    xb::dbCloseAll();
    EXPECT_TRUE(xb::dbUseArea(true, firmDir + "\\area.dbf", {}, 0));
    EXPECT_TRUE(xb::dbSetIndex(firmDir + "\\ace.ntx"));
    std::vector<std::pair<std::string, uint32_t>> keys;
    for (uint32_t rec = 1; rec <= xb::lastRec(); ++rec) {
        xb::dbGoTo(rec);
        const std::string ace = xb::fieldGet("ACE").s();
        if (xb::deleted() || ace[0] != '^') continue;
        std::string name = xb::fieldGet("ANE").s();
        name = name.substr(0, name.find_first_of(" -"));
        ++out[name];
        keys.emplace_back(ace, rec);
    }
    xb::dbSetOrder(1);
    for (const auto& [ace, rec] : keys) {
        EXPECT_TRUE(xb::dbSeek(xb::Value::str(ace), 0)) << ace;
        EXPECT_EQ(xb::recNo(), rec) << ace;
    }
    return out;
}

TEST_F(Setup, UnitQuantityCodesComeWithEveryFirmOnceAndRestructureAddsOnlyTheMissing) {
    const std::set<std::string> standard = {
        "BAG", "BAL", "BDL", "BKL", "BOU", "BOX", "BTL", "BUN", "CAN", "CBM", "CCM", "CMS", "CTN", "DOZ", "DRM",
        "GGK", "GMS", "GRS", "GYD", "KGS", "KLR", "KME", "LTR", "MLT", "MTR", "MTS", "NOS", "OTH", "PAC", "PCS",
        "PRS", "QTL", "ROL", "SET", "SQF", "SQM", "SQY", "TBS", "TGM", "THD", "TON", "TUB", "UGS", "UNT", "YDS"};
    makeTree();
    auto rows = uqcRows("C:\\kx\\a1");
    EXPECT_EQ(rows.size(), standard.size());
    for (const auto& code : standard) EXPECT_EQ(rows[code], 1) << code;

    // A tree made before the list: some codes gone, one kept by the user in a longer form.
    {
        xb::dbCloseAll();
        ASSERT_TRUE(xb::dbUseArea(true, "C:\\kx\\a1\\area.dbf", {}, 0));
        for (uint32_t rec = 1; rec <= xb::lastRec(); ++rec) {
            xb::dbGoTo(rec);
            const std::string name = xb::fieldGet("ANE").s();
            if (name.rfind("NOS", 0) == 0) xb::fieldPut("ANE", xb::Value::str("NOS-NUMBERS"));
            if (name.rfind("KGS", 0) == 0 || name.rfind("YDS", 0) == 0) {
                xb::fieldPut("ACE", xb::Value::str("00000"));
                xb::dbDelete();
            }
        }
        xb::dbCloseAll();
        ASSERT_EQ(run("reindex --root " + q(root) + " --data " + q(data) + " --firm A").code, 0);
    }
    rows = uqcRows("C:\\kx\\a1");
    EXPECT_EQ(rows.count("KGS"), 0u);
    xb::dbCloseAll();
    for (int pass = 0; pass < 2; ++pass) {  // the second run finds nothing to add
        const Result r = run("restructure --root " + q(root) + " --data " + q(data) + " --all-firms");
        ASSERT_EQ(r.code, 0) << r.out;
        EXPECT_EQ(r.out.find("2 unit quantity codes added") != std::string::npos, pass == 0) << r.out;
        rows = uqcRows("C:\\kx\\a1");
        EXPECT_EQ(rows.size(), standard.size());
        for (const auto& code : standard) EXPECT_EQ(rows[code], 1) << code;
        xb::dbCloseAll();
    }
}

// A tree kept before the party master asked the bill reference mode: restructure gives each party
// stored without one the default, and leaves alone a party's own mode and the accounts that are not
// parties (another type, or a group the account master keeps).
TEST_F(Setup, RestructureGivesEveryPartyWithoutABillReferenceModeTheDefault) {
    makeTree();
    struct Row {
        const char *code, *type, *vref, *after;
    } const rows[] = {
        {"S0001", "B", "", "0"}, {"C0001", "B", "", "0"}, {"S0002", "B", "2", "2"},
        {"A0001", "1", "", ""},  {"E0001", "B", "", ""},  {"G0001", "1", "", ""},
    };
    xb::dbCloseAll();
    ASSERT_TRUE(xb::dbUseArea(true, "C:\\kx\\a1\\master.dbf", {}, 0));
    const uint32_t first = xb::lastRec() + 1;  // the firm's own accounts come first
    for (const Row& r : rows) {
        ASSERT_TRUE(xb::dbAppend());
        xb::fieldPut("MCE", xb::Value::str(r.code));
        xb::fieldPut("GP1", xb::Value::str(r.type));
        xb::fieldPut("VREF", xb::Value::str(r.vref));
    }
    xb::dbCloseAll();
    for (int pass = 0; pass < 2; ++pass) {  // the second run finds none left
        const Result out = run("restructure --root " + q(root) + " --data " + q(data) + " --firm A");
        ASSERT_EQ(out.code, 0) << out.out;
        EXPECT_EQ(out.out.find("2 parties given the bill reference mode 0") != std::string::npos, pass == 0) << out.out;
        use("C:\\kx\\a1\\master.dbf");
        ASSERT_EQ(xb::lastRec(), first - 1 + std::size(rows));
        for (const Row& r : rows) {
            xb::dbGoTo(first + uint32_t(&r - rows));
            EXPECT_EQ(xb::rtrim(xb::fieldGet("VREF").s()), r.after) << r.code;
        }
        xb::dbCloseAll();
    }
}

// An edition K tree kept before the sales bills kept their copy mark and before the order tables
// had their numbering orders 6 and 7: restructure gives btemp and bills the field LCOPY with every
// stored value and record kept, and makes the order tables' missing index files; a second run
// finds nothing to do.
TEST_F(Setup, RestructureGivesAnOldTreeTheCopyMarkAndTheOrdersNumberingIndexes) {
    const fs::path old = tmp / "old";
    fs::copy(data, old, fs::copy_options::recursive);
    for (const char* name : {"dictionary.csv", "indexes.csv"}) {
        std::istringstream in(readAll(old / name));
        std::string text, l;
        while (std::getline(in, l))
            if (l.rfind("btemp,LCOPY,", 0) != 0 && l.rfind("bills,LCOPY,", 0) != 0 &&
                l.find(",ovnx") == std::string::npos && l.find(",ovnc") == std::string::npos)
                text += l + "\n";
        std::ofstream(old / name, std::ios::binary) << text;
    }
    Result r = run("init --root " + q(root) + " --data " + q(old) + " --edition K");
    ASSERT_EQ(r.code, 0) << r.out;
    r = run("firm --root " + q(root) + " --data " + q(old) +
            " --edition K --letter A --name 'TEST FIRM' --folder a1 --from 20260401 --to 20270331");
    ASSERT_EQ(r.code, 0) << r.out;
    const std::pair<const char*, const char*> bills[] = {{"btemp", "BSC"}, {"bills", "BIC"}};
    for (const auto& [table, field] : bills) {
        use(std::string("C:\\kx\\a1\\") + table + ".dbf");
        ASSERT_EQ(xb::fieldPos("LCOPY"), 0) << table;
        for (const char* key : {"0000001", "0000002"}) {
            ASSERT_TRUE(xb::dbAppend());
            xb::fieldPut("BBN", xb::Value::str(key));
            xb::fieldPut(field, xb::Value::str("S0001"));
        }
        xb::dbDelete();
        xb::dbCloseAll();
    }
    ASSERT_FALSE(fs::exists(root / "a1" / "ovnx.ntx"));
    r = run("restructure --root " + q(root) + " --data " + q(data) + " --edition K --firm A");
    ASSERT_EQ(r.code, 0) << r.out;
    for (const auto& [table, field] : bills) {
        use(std::string("C:\\kx\\a1\\") + table + ".dbf");
        ASSERT_GT(xb::fieldPos("LCOPY"), 0) << table;
        ASSERT_EQ(xb::lastRec(), 2u);
        for (uint32_t i = 1; i <= 2; ++i) {
            xb::dbGoTo(i);
            EXPECT_EQ(xb::fieldGet("BBN").s(), i == 1 ? "0000001" : "0000002");
            EXPECT_EQ(xb::fieldGet(field).s().substr(0, 5), "S0001");
            EXPECT_EQ(xb::fieldGet("LCOPY").s(), " ");
            EXPECT_EQ(xb::deleted(), i == 2);
        }
        xb::dbCloseAll();
    }
    for (const char* s : {"", "1", "2", "3", "4"})
        for (const char* ix : {"ovnx", "ovnc"})
            EXPECT_TRUE(fs::exists(root / "a1" / (std::string(ix) + s + ".ntx"))) << ix << s << "\n" << r.out;
    const Result again = run("restructure --root " + q(root) + " --data " + q(data) + " --edition K --firm A");
    EXPECT_EQ(again.code, 0);
    EXPECT_NE(again.out.find("\n0 tables changed"), std::string::npos) << again.out;
}

TEST(UqcData, EveryCodeOnceWithItsDescription) {
    const dorvu::Dictionary d(fs::path(KX_SOURCE_DIR) / "data");
    EXPECT_EQ(d.uqc().rows.size(), 45u);
    std::set<std::string> codes;
    for (const auto& r : d.uqc().rows) codes.insert(d.uqc().at(r, "CODE"));
    EXPECT_EQ(codes.size(), 45u);
    EXPECT_TRUE(codes.count("NOS"));
}

// The firm's mail and SMS settings: the address, host, port and alert flag in EMLPORT, the
// password and the SMS gateway sealed in the data root's secrets, in the clear in no file; bad
// settings are refused and change nothing.
TEST_F(Setup, MailAndSmsSettingsAreSealedAndBadOnesRefused) {
    makeTree();
    const std::string base = " --root " + q(root) + " --data " + q(data) + " --firm A";
    const std::string password = "Se|cret\"pw 1";
    const std::string sms = "https://sms.example/send?key=K3yK3y&to=@mobile@|&msg=@text@||||||||1";
    const std::vector<std::pair<std::string, std::string>> bad = {
        {"mail" + base + " --sender billing.example --host smtp.example", password + "\n"},
        {"mail" + base + " --sender 'a@b|c' --host smtp.example", password + "\n"},
        {"mail" + base + " --sender billing@x.example --host ''", password + "\n"},
        // A line end in the sender or the host would add a line to the mailer's file.
        {"mail" + base + " --sender 'billing@x.example\r\nRCPT TO:<x@evil.example>' --host smtp.example",
         password + "\n"},
        {"mail" + base + " --sender billing@x.example --host 'smtp.example\nx@evil.example'", password + "\n"},
        {"mail" + base + " --sender billing@x.example --host smtp.example --port 25x", password + "\n"},
        {"mail" + base + " --sender billing@x.example --host smtp.example --alert 2", password + "\n"},
        {"mail --root " + q(root) + " --data " + q(data) + " --firm Q --sender a@b.example --host h", password + "\n"},
        {"sms" + base, "a|b|c|d|e|f|g|h|i|j|k\n"},
    };
    const std::string before = readAll(root / "sysmain.dbf"), secretsBefore = readAll(root / "secrets.dbf");
    for (const auto& [args, input] : bad) {
        const Result r = run(args, input);
        EXPECT_NE(r.code, 0) << args << "\n" << r.out;
        EXPECT_NE(r.out.find("dorvu: "), std::string::npos) << r.out;
    }
    EXPECT_EQ(readAll(root / "sysmain.dbf"), before);
    EXPECT_EQ(readAll(root / "secrets.dbf"), secretsBefore);

    Result r =
        run("mail" + base + " --sender billing@x.example --host smtp.x.example --port 2525 --alert 1", password + "\n");
    ASSERT_EQ(r.code, 0) << r.out;
    r = run("sms" + base, sms + "\n");
    ASSERT_EQ(r.code, 0) << r.out;
    use("C:\\kx\\sysmain");
    bool found = false;
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (xb::alltrim(xb::fieldGet("VN").s()) == "cA") {
            found = true;
            EXPECT_EQ(xb::alltrim(xb::fieldGet("EMLPORT").s()), "billing@x.example|*|1|smtp.x.example|2525");
        }
    EXPECT_TRUE(found);
    xb::dbCloseAll();
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        if (!e.is_regular_file()) continue;
        const std::string text = readAll(e.path());
        EXPECT_EQ(text.find("Se|cret"), std::string::npos) << e.path();
        EXPECT_EQ(text.find("K3yK3y"), std::string::npos) << e.path();
    }
    EXPECT_EQ(r.out.find("K3yK3y"), std::string::npos) << r.out;
    xb::assignMemvar("ZDI", xb::Value::str("C:\\kx"));
    std::string plain;
    EXPECT_EQ(kx::readSecret("cA", "MAILPWD", plain), kx::SecretState::kFound);
    EXPECT_EQ(plain, password);
    EXPECT_EQ(kx::readSecret("cA", "SMS", plain), kx::SecretState::kFound);
    EXPECT_EQ(plain, sms);
    xb::dbCloseAll();
}
