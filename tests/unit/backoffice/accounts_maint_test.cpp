// Account maintenance: accounts moved to another group take the first free code of the group and
// carry their postings and day totals along; a goods account cannot leave "G" and an expense
// account moved into "G" turns its miscellaneous lines into purchase and sales lines; a merge sums
// the openings and adds day totals of the same day into one row; the rewrites refuse to start
// while another copy has the firm open; party types follow the GSTIN's state.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "backoffice/accounts_maint.h"
#include "core/copies.h"
#include "core/fields.h"
#include "core/folders.h"
#include "core/inuse.h"
#include "core/locking.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "runtime/dbf/dbf.h"
#include "runtime/sys/files.h"
#include "runtime/sys/paths.h"
#include "runtime/value/strings.h"
#include "support/demo_firm.h"

namespace {

using kx::fnum;
using kx::ftext;
using kx::ftextTrim;
using xb::Value;

class AccountMaint : public kxtest::DemoFirm {
protected:
    void SetUp() override {
        DemoFirm::SetUp();
        if (HasFatalFailure()) return;
        for (const char* t : {"master", "customer", "trans", "cash1", "cash2", "btemp", "pbtemp"}) open(t);
    }
    static bool has(const std::string& code) {
        xb::dbSelectArea(std::string_view("master"));
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (!xb::deleted() && ftextTrim("MCE") == code) return true;
        return false;
    }
    static void account(const std::string& code, double opening = 0) {
        if (!has(code)) addAccount(code, "MAINT " + code);
        set("master", "MCE", code, {{"MOB", Value::num(opening, 2)}, {"MCB", Value::num(opening, 2)}});
    }
    // Writes fields into the live row of table whose field holds key.
    static void set(const char* table, const char* field, const std::string& key,
                    const std::vector<std::pair<const char*, Value>>& values) {
        xb::dbSelectArea(std::string_view(table));
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (!xb::deleted() && ftextTrim(field) == key) break;
        ASSERT_FALSE(xb::eof()) << table << " " << key;
        kx::RECLOCK();
        for (const auto& [f, v] : values) xb::fieldPut(f, v);
        xb::dbCommit();
        kx::UN_LOCK();
    }
    static void row(const char* table, const std::vector<std::pair<const char*, Value>>& values) {
        xb::dbSelectArea(std::string_view(table));
        kx::ADDREC();
        for (const auto& [f, v] : values) xb::fieldPut(f, v);
        xb::dbCommit();
        kx::UN_LOCK();
    }
    static void dayTotal(const std::string& code, const std::string& date, double cr, double dr) {
        row("cash1", {{"CTE", Value::str("0")},
                      {"CDE", Value::str(code)},
                      {"DTE", Value::str(date)},
                      {"CRAT", Value::num(cr, 2)},
                      {"DRAT", Value::num(dr, 2)}});
    }
    // The live rows of table whose field holds code: the values of the fields asked, joined.
    static std::vector<std::string> rowsOf(const char* table, const char* field, const std::string& code,
                                           const std::vector<const char*>& show) {
        std::vector<std::string> out;
        xb::dbSelectArea(std::string_view(table));
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
            if (xb::deleted() || ftextTrim(field) != code) continue;
            std::string line;
            for (const char* f : show) {
                const Value v = xb::fieldGet(f);
                line += (line.empty() ? "" : " ") + (v.isNum() ? std::to_string(long(v.n())) : xb::alltrim(v.s()));
            }
            out.push_back(line);
        }
        return out;
    }
};

// Two accounts into group M, whose codes M0001 to M0003 are taken, get M0004 and M0005; one into
// S, where SZ001 is free, gets SZ001; their day totals and postings follow.
TEST_F(AccountMaint, GroupChangeTakesTheFirstFreeCodes) {
    for (const char* c : {"M0001", "M0002", "M0003"}) account(c);
    for (const char* c : {"E0091", "E0092", "E0093"}) account(c);
    dayTotal("E0091", "20250410", 0, 300);
    row("trans", {{"TCE", Value::str("E0092")}, {"TTE", Value::str("0")}, {"TAT", Value::num(-40, 2)}});
    struct Case {
        const char* from;
        char group;
        const char* to;
    };
    const Case cases[] = {{"E0091", 'M', "M0004"}, {"E0092", 'M', "M0005"}, {"E0093", 'S', "SZ001"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        std::string to;
        EXPECT_EQ(kx::moveAccountToGroup(c.from, c.group, &to), "");
        EXPECT_EQ(to, c.to);
        EXPECT_TRUE(has(c.to));
        EXPECT_FALSE(has(c.from));
    }
    EXPECT_EQ(rowsOf("cash1", "CDE", "M0004", {"DTE", "DRAT"}), (std::vector<std::string>{"20250410 300"}));
    EXPECT_TRUE(rowsOf("cash1", "CDE", "E0091", {"DTE"}).empty());
    EXPECT_EQ(rowsOf("trans", "TCE", "M0005", {"TTE", "TAT"}), (std::vector<std::string>{"0 -40"}));
    EXPECT_EQ(rowsOf("master", "MCE", "SZ001", {"SCHN", "ACCN"}), (std::vector<std::string>{"36 1"}));
}

// The cash and round-off accounts never move and a goods account stays in "G"; an expense account
// moved into "G" turns its voucher kind "0" lines into purchase ("2", debits) and sales ("1",
// credits) lines.
TEST_F(AccountMaint, GroupChangeRefusalsAndGoodsLines) {
    account("E0094");
    row("trans", {{"TCE", Value::str("E0094")}, {"TTE", Value::str("0")}, {"TAT", Value::num(-100, 2)}});
    row("trans", {{"TCE", Value::str("E0094")}, {"TTE", Value::str("0")}, {"TAT", Value::num(60, 2)}});
    row("trans", {{"TCE", Value::str("E0094")}, {"TTE", Value::str("5")}, {"TAT", Value::num(10, 2)}});
    for (const char* c : {"ACASH", "EZ100", "G0001"}) {
        SCOPED_TRACE(c);
        EXPECT_EQ(kx::moveAccountToGroup(c, 'E'), "Invalid group change:");
        EXPECT_TRUE(has(c));
    }
    std::string to;
    ASSERT_EQ(kx::moveAccountToGroup("E0094", 'G', &to), "");
    EXPECT_EQ(rowsOf("trans", "TCE", to, {"TTE", "TAT"}), (std::vector<std::string>{"2 -100", "1 60", "5 10"}));
}

// Merging 1,000.00 Dr into 500.00 Dr leaves 1,500.00 Dr and one day-total row a day; the cash,
// round-off and TZ006 accounts cannot be merged away, nor an account into itself, nor a goods
// account into another group.
TEST_F(AccountMaint, MergeSumsOpeningsAndDayTotals) {
    account("S0091", -1000);
    account("S0092", -500);
    dayTotal("S0091", "20250410", 0, 1000);
    dayTotal("S0091", "20250411", 200, 0);
    dayTotal("S0092", "20250410", 0, 500);
    row("btemp", {{"BBN", Value::str("9999991")}, {"BSC", Value::str("S0091")}});
    ASSERT_EQ(kx::mergeAccounts("S0091", "S0092"), "");
    EXPECT_FALSE(has("S0091"));
    EXPECT_EQ(rowsOf("master", "MCE", "S0092", {"MOB", "MCB"}), (std::vector<std::string>{"-1500 -1500"}));
    EXPECT_EQ(rowsOf("cash1", "CDE", "S0092", {"DTE", "CRAT", "DRAT"}),
              (std::vector<std::string>{"20250410 0 1500", "20250411 200 0"}));
    EXPECT_TRUE(rowsOf("cash1", "CDE", "S0091", {"DTE"}).empty());
    EXPECT_EQ(rowsOf("btemp", "BSC", "S0092", {"BBN"}), (std::vector<std::string>{"9999991"}));
    struct Case {
        const char* from;
        const char* to;
        const char* why;
    };
    const Case cases[] = {
        {"TZ006", "S0092", "Not a changeable a/c code"}, {"ACASH", "S0092", "Not a changeable a/c code"},
        {"EZ100", "S0092", "Not a changeable a/c code"}, {"S0092", "S0092", "Not a changeable a/c code"},
        {"G0001", "S0092", "Invalid group change:"},     {"S0099", "S0092", "Such a/c code does not exists"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        EXPECT_EQ(kx::mergeAccounts(c.from, c.to), c.why);
    }
    EXPECT_EQ(rowsOf("master", "MCE", "S0092", {"MOB"}), (std::vector<std::string>{"-1500"}));

    // A stock account merged: the goods accounts that named it in their CA2 name the survivor.
    ASSERT_TRUE(has("00001"));
    account("00002");
    EXPECT_EQ(kx::mergeAccounts("00001", "S0092"), "Invalid group change:");
    ASSERT_EQ(kx::mergeAccounts("00001", "00002"), "");
    EXPECT_EQ(rowsOf("master", "MCE", "G0003", {"CA2"}), (std::vector<std::string>{"T0001      00002"}));
    EXPECT_EQ(rowsOf("master", "MCE", "G0001", {"CA2"}), (std::vector<std::string>{"T0001      00002"}));
}

// A tax account moved into "T" takes the new code into the CA2 of the goods accounts whose CA2
// begins with it.
TEST_F(AccountMaint, TaxAccountMovedIntoTaxGroup) {
    account("E0098");
    set("master", "MCE", "G0003", {{"CA2", Value::str("E0098      00001")}});
    std::string to;
    ASSERT_EQ(kx::moveAccountToGroup("E0098", 'T', &to), "");
    EXPECT_EQ(to, "TZ001");
    EXPECT_EQ(rowsOf("master", "MCE", "G0003", {"CA2"}), (std::vector<std::string>{"TZ001      00001"}));
}

// Another live copy of the machine with the firm open refuses the rewrites; once it has ended they
// may start.
TEST_F(AccountMaint, AnotherLiveCopyRefusesTheRewrites) {
    EXPECT_EQ(kx::otherCopiesRefusal(), "");
    int toParent[2], toChild[2];
    ASSERT_EQ(::pipe(toParent), 0);
    ASSERT_EQ(::pipe(toChild), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(toParent[0]);
        ::close(toChild[1]);
        const bool ok = kx::registerCopy();
        kx::setCopyFirm(kx::rs::XVN.text());
        (void)!::write(toParent[1], ok ? "1" : "0", 1);
        char c;
        (void)!::read(toChild[0], &c, 1);
        kx::endCopy();
        ::_exit(0);
    }
    ::close(toParent[1]);
    ::close(toChild[0]);
    char ok = 0;
    ASSERT_EQ(::read(toParent[0], &ok, 1), 1);
    EXPECT_EQ(ok, '1');
    EXPECT_EQ(kx::otherCopiesRefusal(), "Other copies are running: close them first");
    ::close(toChild[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(kx::otherCopiesRefusal(), "");

    // A LAN node: the in-use register lists another node while the firm is in use.
    kx::rs::XVN.set(Value::str("cA"));
    ASSERT_EQ(kx::otherCopiesRefusal(), "");
    ASSERT_TRUE(xb::dbSelectArea(std::string_view("sysmain")));
    xb::dbSetOrder(1);
    if (!xb::dbSeek(Value::str("u0"), 0)) {
        kx::ADDREC();
        xb::fieldPut("VN", Value::str("u0"));
    }
    kx::RECLOCK();
    xb::fieldPut("MCN2", Value::str("," + kx::nodeNumber() + ",7"));
    xb::fieldPut("MCN3", Value::str(",cA"));
    xb::dbCommit();
    kx::UN_LOCK();
    EXPECT_EQ(kx::otherCopiesRefusal(), "Other copies are running: close them first");
    xb::dbSelectArea(std::string_view("sysmain"));
    ASSERT_TRUE(xb::dbSeek(Value::str("u0"), 0));
    kx::RECLOCK();
    xb::fieldPut("MCN2", Value::str("," + kx::nodeNumber()));
    xb::dbCommit();
    kx::UN_LOCK();
    EXPECT_EQ(kx::otherCopiesRefusal(), "");
}

}  // namespace

namespace {

// Party types from GSTINs: with the firm's GSTIN of its own state, an unregistered party ("2" or
// "5") of the firm's state becomes "0", a registered one of another state "1" with that state's
// letter, a composition dealer ("3") stays; a firm GSTIN of another state stops before any change.
class AccountMaintGstin : public AccountMaint {
protected:
    void SetUp() override {
        AccountMaint::SetUp();
        // The firm row is found by the open firm's key.
        kx::rs::XVN.set(Value::str("cA"));
    }
    // The firm's state: its letter and two-digit code from the code book.
    std::pair<std::string, std::string> firmState() {
        std::string letter;
        kx::onFirmRow([&] { letter = ftextTrim("FI_STATE"); });
        std::string code;
        xb::dbSelectArea(std::string_view("sysfirm"));
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (!xb::deleted() && ftext("VN").substr(0, 2) == "x" + letter) code = xb::left(ftextTrim("CHB"), 2);
        return {letter, code};
    }
    void firmGstin(const std::string& g) {
        kx::onFirmRow([&] {
            xb::fieldPut("MCN3", Value::str(g));
            xb::dbCommit();
        });
    }
    void partyWith(const std::string& code, const std::string& pvat, const std::string& gstin) {
        account(code);
        set("master", "MCE", code, {{"PVAT", Value::str(pvat)}, {"DIST", Value::str(" ")}});
        row("customer", {{"CCC", Value::str(code)}, {"CDL", Value::str(gstin)}});
    }
};

TEST_F(AccountMaintGstin, PartyTypesFromGstins) {
    const auto [letter, code] = firmState();
    ASSERT_EQ(code.size(), 2u) << "the demo firm's state row";
    const std::string other = code == "27" ? "29" : "27", otherLetter = other == "27" ? "R" : "T";
    firmGstin(code + "AAAAA0000A1Z5");
    struct Case {
        const char* party;
        const char* pvat;
        std::string gstin;
        const char* pvatAfter;
        std::string distAfter;
    };
    const Case cases[] = {
        {"S0081", "2", code + "ABCDE1234F1Z5", "0", letter},
        {"S0082", "5", code + "ABCDE1234F2Z5", "0", letter},
        {"S0083", "0", other + "ABCDE1234F3Z5", "1", otherLetter},
        {"S0084", "3", code + "ABCDE1234F4Z5", "3", ""},
        {"S0085", "2", "URP", "2", ""},
    };
    for (const Case& c : cases) partyWith(c.party, c.pvat, c.gstin);
    // A firm GSTIN of another state: nothing changes.
    firmGstin(other + "AAAAA0000A1Z5");
    EXPECT_EQ(kx::setPartyTypes(), "GSTIN of firm does not match state,correct in Dv64->FirmMgmt->Define Buss.");
    for (const Case& c : cases)
        EXPECT_EQ(rowsOf("master", "MCE", c.party, {"PVAT"}), (std::vector<std::string>{c.pvat})) << c.party;
    firmGstin(code + "AAAAA0000A1Z5");
    EXPECT_EQ(kx::setPartyTypes(), "");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.party);
        xb::dbSelectArea(std::string_view("master"));
        ASSERT_TRUE(has(c.party));
        for (xb::dbGoTop(); !xb::eof() && ftextTrim("MCE") != c.party; xb::dbSkip()) {
        }
        EXPECT_EQ(ftextTrim("PVAT"), c.pvatAfter);
        EXPECT_EQ(ftextTrim("DIST"), c.distAfter);
    }
}

}  // namespace

namespace {

// Openings against last year's closings on a three-account fixture: a party whose opening equals
// its closing (its name holding a comma, quoted), a capital account with its share of last year's
// result, an expense account of a group that carries nothing forward and is missing this year, and
// a new party of this year.
class AccountMaintCompare : public AccountMaint {
protected:
    std::string prev = "C:\\KX\\PREVYR";
    static void zapAndFill(const std::string& file,
                           const std::vector<std::vector<std::pair<const char*, Value>>>& rows) {
        ASSERT_TRUE(xb::dbUseArea(true, file, "fill", 0));
        xb::dbZap();
        for (const auto& r : rows) {
            xb::dbAppend();
            for (const auto& [f, v] : r) xb::fieldPut(f, v);
        }
        xb::dbCommit();
        xb::dbCloseArea();
    }
    void SetUp() override {
        AccountMaint::SetUp();
        if (HasFatalFailure()) return;
        const std::filesystem::path host = root / "kx" / "prevyr", firmHost = xb::hostPath(firm);
        std::filesystem::create_directories(host);
        for (const char* t : {"master.dbf", "cash2.dbf", "sysfirm.dbf"})
            std::filesystem::copy_file(firmHost / t, host / t, std::filesystem::copy_options::overwrite_existing);
        zapAndFill(prev + "\\master",
                   {{{"MCE", Value::str("S0091")},
                     {"MNE", Value::str("RAM, SONS")},
                     {"CA2", Value::str("PUNE")},
                     {"MOB", Value::num(-1000, 2)}},
                    {{"MCE", Value::str("20001")},
                     {"MNE", Value::str("CAPITAL")},
                     {"MOB", Value::num(10000, 2)},
                     {"MTR", Value::num(50, 4)}},
                    {{"MCE", Value::str("E0091")}, {"MNE", Value::str("RENT")}, {"MOB", Value::num(0, 2)}}});
        zapAndFill(prev + "\\cash2",
                   {{{"CTE", Value::str("0")}, {"CDE", Value::str("S0091")}, {"DRAT", Value::num(500, 2)}},
                    {{"CTE", Value::str("0")}, {"CDE", Value::str("E0091")}, {"DRAT", Value::num(300, 2)}},
                    {{"CTE", Value::str("1")}, {"CDE", Value::str("S0091")}, {"DRAT", Value::num(99, 2)}}});
        zapAndFill(prev + "\\sysfirm", {{{"VN", Value::str("gE")}, {"CH1", Value::str("1")}},
                                        {{"VN", Value::str("gS")}, {"CH1", Value::str("2")}},
                                        {{"VN", Value::str("g2")}, {"CH1", Value::str("2")}}});
        // This year: the party and the capital account, and a new party.
        xb::dbSelectArea(std::string_view("master"));
        kx::FILELOCK();
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) xb::dbDelete();
        xb::dbCommit();
        kx::UN_LOCK();
        row("master", {{"MCE", Value::str("S0091")},
                       {"MNE", Value::str("RAM, SONS")},
                       {"CA2", Value::str("PUNE")},
                       {"MOB", Value::num(-1500, 2)}});
        row("master", {{"MCE", Value::str("20001")}, {"MNE", Value::str("CAPITAL")}, {"MOB", Value::num(10500, 2)}});
        row("master", {{"MCE", Value::str("S0092")}, {"MNE", Value::str("NEW \"ONE\"")}, {"MOB", Value::num(-200, 2)}});
        row("master", {{"MCE", Value::str("S0093")}, {"MNE", Value::str("NIL")}});
    }
    static std::string file(const std::string& host) {
        std::ifstream in(host, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

std::string compareName(const std::string& n) { return xb::padr(n, 40); }
std::string compareAdd(const std::string& a) { return xb::padr(a, 35); }

TEST_F(AccountMaintCompare, OpeningsAgainstLastYearsClosings) {
    const std::string out = kx::folders::xdi() + "\\Opngbal.csv";
    const std::string head =
        "SnO,AccCode,AccountName,BriefAdd,Current Name,Current Add,Previous Closg Bals,Current Opng Bals,Differs\r\n";
    const std::string ram = "\"" + compareName("RAM, SONS") + "\"", cap = compareName("CAPITAL");
    const std::string rent = compareName("RENT"), blank = compareAdd("");
    const std::string capRow =
        "20001," + cap + "," + blank + "," + cap + "," + blank + ",     11000.00 Cr,     10500.00 Cr,Yes\r\n";
    const std::string rentRow =
        "E0091," + rent + "," + blank + ",Missing in current year,..,         0.00 Cr,..,Yes\r\n";
    const std::string ramRow = "S0091," + ram + "," + compareAdd("PUNE") + "," + ram + "," + compareAdd("PUNE") +
                               ",      1500.00 Dr,      1500.00 Dr, \r\n";
    const std::string tail = "\r\nAccounts  in Current year not found in previous year \r\n\r\n";
    std::string quoted;
    for (char c : compareName("NEW \"ONE\"")) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    const std::string newRow = "S0092,\"" + quoted + "\"," + blank + ",       200.00 Dr\r\n";
    const std::string nilRow = "S0093," + compareName("NIL") + "," + blank + ",         0.00 Cr\r\n";
    // Only the differing rows: the capital account and the missing one; the new party with an opening.
    ASSERT_EQ(kx::compareOpenings(prev, 2000, false, out), "");
    EXPECT_EQ(file(xb::hostPath(out)), head + "1, " + capRow + "2, " + rentRow + tail + "1, " + newRow + "\r\n\r\n");
    // All: every account of last year, every new one.
    ASSERT_EQ(kx::compareOpenings(prev, 2000, true, out), "");
    EXPECT_EQ(file(xb::hostPath(out)), head + "1, " + ramRow + "2, " + capRow + "3, " + rentRow + tail + "1, " +
                                           newRow + "2, " + nilRow + "\r\n\r\n");
    EXPECT_EQ(kx::compareOpenings("C:\\KX\\NOSUCH", 0, true, out), "Previous year not linked to current year");
}

}  // namespace

namespace {

class AccountMaintLists : public AccountMaint {
protected:
    void SetUp() override {
        AccountMaint::SetUp();
        if (HasFatalFailure()) return;
        for (const char* t : {"area", "area1", "bills", "pbills", "godown"}) open(t);
    }
};

// Godowns and areas merged: the bill lines, godown rows and accounts move and the old row goes; a
// wrong kind, a missing row and a row merged into itself are refused and change nothing.
TEST_F(AccountMaintLists, GodownsAndAreasMerged) {
    for (const char* g : {"D0091", "D0092"}) row("area1", {{"ACE", Value::str(g)}, {"ANE", Value::str("GODOWN")}});
    for (const char* a : {"00091", "00092"}) row("area", {{"ACE", Value::str(a)}, {"ANE", Value::str("AREA")}});
    row("bills", {{"BBN", Value::str("9999991")}, {"BED", Value::str("D0091")}});
    row("pbills", {{"BBN", Value::str("9999992")}, {"BED", Value::str("D0091")}});
    row("godown", {{"GDE", Value::str("s9999991")}, {"BED", Value::str("D0091")}});
    account("S0095");
    set("master", "MCE", "S0095", {{"CA3", Value::str("00091")}});
    struct Case {
        bool godowns;
        const char* from;
        const char* to;
        const char* why;
    };
    const Case refused[] = {
        {true, "D0091", "D0091", "Invalid godown name "},
        {true, "00091", "D0092", " Invalid name"},
        {true, "D0099", "D0092", "Such godown/shop/barnch name does not exists"},
        {false, "00091", "00091", " Invalid area name "},
        {false, "D0091", "00092", " Invalid name"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(std::string(c.from) + ">" + c.to);
        EXPECT_EQ(c.godowns ? kx::mergeGodowns(c.from, c.to) : kx::mergeAreas(c.from, c.to), c.why);
    }
    EXPECT_EQ(rowsOf("area1", "ACE", "D0091", {"ACE"}).size(), 1u);
    EXPECT_EQ(rowsOf("area", "ACE", "00091", {"ACE"}).size(), 1u);
    ASSERT_EQ(kx::mergeGodowns("D0091", "D0092"), "");
    EXPECT_EQ(rowsOf("bills", "BED", "D0092", {"BBN"}), (std::vector<std::string>{"9999991"}));
    EXPECT_EQ(rowsOf("pbills", "BED", "D0092", {"BBN"}), (std::vector<std::string>{"9999992"}));
    EXPECT_EQ(rowsOf("godown", "BED", "D0092", {"GDE"}), (std::vector<std::string>{"s9999991"}));
    EXPECT_TRUE(rowsOf("area1", "ACE", "D0091", {"ACE"}).empty());
    ASSERT_EQ(kx::mergeAreas("00091", "00092"), "");
    EXPECT_EQ(rowsOf("master", "MCE", "S0095", {"CA3"}), (std::vector<std::string>{"00092"}));
    EXPECT_TRUE(rowsOf("area", "ACE", "00091", {"ACE"}).empty());
}

// A removed or merged-away account is recalled by its code unless a live account holds it; idle
// accounts are removed with their party rows, one with an opening is named and kept, goods
// accounts are left alone; fields of a base account are copied to others, never its code,
// opening or balance.
TEST_F(AccountMaintLists, RecallRemoveAndCopyFields) {
    account("S0096");
    account("S0097", -250);
    row("customer", {{"CCC", Value::str("S0096")}, {"CDL", Value::str("X")}});
    const std::vector<std::string> kept = kx::removeIdleAccounts({"S0096", "S0097", "G0001"});
    EXPECT_EQ(kept, (std::vector<std::string>{"MAINT S0097: not removed"}));
    EXPECT_FALSE(has("S0096"));
    EXPECT_TRUE(rowsOf("customer", "CCC", "S0096", {"CCC"}).empty());
    EXPECT_TRUE(has("S0097"));
    EXPECT_TRUE(has("G0001"));
    EXPECT_EQ(kx::recallAccount("S0096"), "");
    EXPECT_TRUE(has("S0096"));
    EXPECT_EQ(kx::recallAccount("S0096"), "A/c code S0096 already exists,recalling can't be possible");
    EXPECT_EQ(kx::recallAccount("S0098"), "Such a/c code does not exists");

    std::vector<std::string> offered;
    for (const auto& [label, field] : kx::copyableFields()) offered.push_back(field);
    for (const char* f : {"PRIT", "CITY", "CA3"})
        EXPECT_NE(std::find(offered.begin(), offered.end(), f), offered.end()) << f;
    for (const char* f : {"MCE", "MOB", "MCB", "LEFT(MCE,1)"})
        EXPECT_EQ(std::find(offered.begin(), offered.end(), f), offered.end()) << f;
    set("master", "MCE", "S0097", {{"PRIT", Value::str("3")}, {"CITY", Value::str("PUNE")}});
    kx::copyAccountFields("S0097", {"S0096"}, {"PRIT", "CITY"});
    EXPECT_EQ(rowsOf("master", "MCE", "S0096", {"PRIT", "CITY", "MOB"}), (std::vector<std::string>{"3 PUNE 0"}));
}

}  // namespace
