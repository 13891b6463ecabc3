// Two LAN nodes save sales bills of one series into the same firm at once, some paid on the
// spot: every key and number is taken once, every bill is whole, and the party's balance and
// totals are the sums of the bills; the lines' order is executed by every line.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "billing/posting.h"
#include "billing/saving.h"
#include "billing/tablesets.h"
#include "core/fields.h"
#include "core/libstate.h"
#include "core/locking.h"
#include "core/narration.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "masters/chargeheads.h"
#include "runtime/dbf/dbf.h"
#include "runtime/sys/paths.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "support/demo_firm.h"
#include "support/nodes.h"

namespace {

namespace fs = std::filesystem;
using kx::fnum;
using kx::ftext;
using xb::Value;

class SavingNodes : public kxtest::DemoFirm {
protected:
    void openSet(const std::string& work) {
        kx::rs::YDI.set(Value::str(work));
        kx::rs::F_GSTSYS.set(Value::str("1"));
        std::string why;
        ASSERT_TRUE(kx::openSaleTables(&why)) << why;
        kx::rs::MVL.set(Value::str("A"));
        kx::rs::M_RO.set(Value::str(" "));
    }
    // One bill of node n, number i: two lines and a counted freight row; every fifth paid on the
    // spot. With a supplier the bill is a consignment sale of the supplier's goods.
    static void saveBill(int n, int i, const std::string& day, const char* supplier = nullptr,
                         const std::string& order = {}) {
        kx::rs::SBBN.set(Value::str("0000000"));
        kx::rs::FONCE.set(Value::num(0));
        kx::rs::CCH.set(Value::str("s"));
        xb::assignMemvar("XCW", Value::str("N"));
        xb::assignMemvar("MBDE", Value::str(day));
        xb::assignMemvar("MBTI", Value::str("A"));
        xb::assignMemvar("MBNK", Value::num(0));
        xb::assignMemvar("MBSC", Value::str("S0001"));
        xb::assignMemvar("MBCE", Value::str("0"));
        xb::assignMemvar("MBTE", Value::str("2"));
        xb::assignMemvar("MEPMTFLAG", Value::str(i % 5 == 0 ? "1" : " "));
        xb::assignMemvar("EPMT_AC", Value::str("ACASH"));
        xb::assignMemvar("MSALER", Value::str(supplier ? "2" : "0"));
        for (const char* t : {"tbill", "nara3"}) {
            xb::dbSelectArea(std::string_view(t));
            xb::dbZap();
        }
        const double base = 100 + i % 13 + n * 0.5;
        int ent = 0;
        for (const char* item : {"00002", "00004"}) {
            xb::dbSelectArea("tbill");
            xb::dbAppend();
            xb::fieldPut("BBN", Value::str("0000000"));
            xb::fieldPut("ENT", Value::str(std::string("00") + char('1' + ent++)));
            xb::fieldPut("BIC", Value::str(item));
            xb::fieldPut("BQY", Value::num(1, 3));
            xb::fieldPut("BGC", Value::str("G0002"));
            xb::fieldPut("BAT", Value::num(base, 2));
            if (supplier) xb::fieldPut("SUPL", Value::str(supplier));
            // The first line takes the order line given.
            if (!order.empty() && ent == 1) xb::fieldPut("OREC1", Value::str(order));
            xb::dbCommit();
        }
        xb::dbSelectArea("nara3");
        xb::dbAppend();
        xb::fieldPut("BBN", Value::str("s0000000"));
        xb::fieldPut("BDC", Value::str("3F"));
        xb::fieldPut("BOA", Value::str("          0"));
        xb::fieldPut("BNET", Value::num(1.35, 2));
        xb::dbCommit();
        if (!kx::ETBILL()) throw std::runtime_error("a bill was refused");
    }
    static double balance(const std::string& account) {
        xb::dbSelectArea("master");
        xb::dbSetOrder(1);
        return xb::dbSeek(Value::str(account), 0) ? fnum("MCB") : 0;
    }
    // What Perl's XBase module (a reader no one here wrote) finds wrong in the tables and
    // indexes of the host folder dir: every record of every table and every key of every index
    // read. One line a fault; "no peer" when the module is missing.
    static std::vector<std::string> peerFaults(const fs::path& dir) {
        if (std::system("perl -MXBase -MXBase::Index -e 1 >/dev/null 2>&1") != 0) return {"no peer"};
        const fs::path script = dir / "peer_check.pl";
        std::ofstream(script) << R"(use strict; use XBase; use XBase::Index;
my $d = shift; my $n = 0;
opendir(my $h, $d) or die "no folder $d";
for my $f (sort readdir $h) {
    my $p = "$d/$f";
    if ($f =~ /\.dbf$/i) {
        my $t = XBase->new($p);
        if (!$t) { print "table $f: ", XBase->errstr, "\n"; next; }
        for my $r (0 .. $t->last_record) {
            my @v = $t->get_record($r);
            if (!@v) { print "table $f record $r: ", $t->errstr, "\n"; last; }
        }
        $t->close; $n++;
    } elsif ($f =~ /\.ntx$/i) {
        my $i = XBase::Index->new($p, type => 'C');
        if (!$i) { print "index $f: ", XBase::Index->errstr, "\n"; next; }
        $i->prepare_select; my $k = 0; $k++ while $i->fetch; $n++;
    }
}
print STDERR "$n files read\n";
)";
        std::vector<std::string> faults;
        FILE* p = ::popen(("perl '" + script.string() + "' '" + dir.string() + "' 2>/dev/null").c_str(), "r");
        if (!p) return {"perl did not start"};
        char buf[1024];
        while (std::fgets(buf, sizeof buf, p)) faults.emplace_back(buf);
        if (::pclose(p) != 0) faults.emplace_back("perl ended in error");
        fs::remove(script);
        return faults;
    }
    // The net movement (CRAT - DRAT, or with value CRAT1 - DRAT1) of the rows of a totals table
    // of kind and code (an item's code with its goods account) dated date.
    static double net(const char* alias, const std::string& kind, const std::string& code, const std::string& date,
                      bool value = false) {
        double n = 0;
        xb::dbSelectArea(std::string_view(alias));
        const bool items = std::string_view(alias).rfind("stock", 0) == 0;
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (ftext("CTE") == kind && ftext("CDE") + (items ? ftext("CDE1") : std::string()) == code &&
                xb::rtrim(ftext("DTE")) == date)
                n += value ? fnum("CRAT1") - fnum("DRAT1") : fnum("CRAT") - fnum("DRAT");
        return n;
    }
    // The movements that the saved bills and vouchers of the firm make, by account or item
    // (balances "MCB" + account, day totals "0" + code, stock values "V" + code).
    static std::map<std::string, double> savedMovements() {
        std::map<std::string, double> m;
        std::map<std::string, double> lines;
        xb::dbSelectArea("bills");
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
            lines[ftext("BBN")] += fnum("BAT");
            m["0" + ftext("BGC")] += fnum("BAT");
            m["0" + ftext("BIC") + ftext("BGC")] -= fnum("BQY");
            m["V" + ftext("BIC") + ftext("BGC")] -= fnum("BAT");
        }
        std::map<std::string, double> freight;
        xb::dbSelectArea("nara1");
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (ftext("BBN")[0] == 's' && ftext("BDC") == "3F") freight[ftext("BBN").substr(1)] += fnum("BNET");
        xb::dbSelectArea("btemp");
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
            const std::string key = ftext("BBN");
            m["0S0001"] -= fnum("BTOT");
            m["MCBS0001"] -= fnum("BTOT");
            m["0E0001"] += freight[key];
            m["0EZ100"] += fnum("BTOT") - lines[key] - freight[key];
        }
        xb::dbSelectArea("trans");
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
            m["0" + ftext("TCE")] += fnum("TAT");
            m["MCB" + ftext("TCE")] += fnum("TAT");
        }
        return m;
    }
    // What the books hold of the same (totals of today and of this month, which must agree).
    static std::map<std::string, double> bookedMovements(const std::string& day) {
        std::map<std::string, double> m;
        for (const char* a : {"S0001", "ACASH", "G0002", "E0001", "EZ100", "C0001"}) {
            m["0" + std::string(a)] = net("cash1", "0", a, day);
            EXPECT_NEAR(net("cash2", "0", a, day.substr(0, 6)), m["0" + std::string(a)], 0.001) << a;
        }
        for (const char* a : {"S0001", "ACASH", "C0001"}) m["MCB" + std::string(a)] = balance(a);
        for (const char* item : {"00002G0002", "00004G0002"}) {
            m["0" + std::string(item)] = net("stock1", "0", item, day);
            m["V" + std::string(item)] = net("stock1", "0", item, day, true);
            EXPECT_NEAR(net("stock2", "0", item, day.substr(0, 6)), m["0" + std::string(item)], 0.001) << item;
            EXPECT_NEAR(net("stock2", "0", item, day.substr(0, 6), true), m["V" + std::string(item)], 0.001) << item;
        }
        return m;
    }
    // Every bill of the firm is whole or (markAllowed) carries a save mark, or is a header row a
    // save appended before it wrote its key.
    static void expectWholeOrMarked(bool markAllowed) {
        std::map<std::string, int> lines;
        xb::dbSelectArea("bills");
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) ++lines[ftext("BBN")];
        xb::dbSelectArea("btemp");
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
            if (kx::isSaveMark(ftext("LN_OPN")) || xb::alltrim(ftext("BBN")).empty()) {
                EXPECT_TRUE(markAllowed) << "[" << ftext("BBN") << "]";
                continue;
            }
            EXPECT_EQ(ftext("LN_OPN"), " ") << ftext("BBN");
            EXPECT_EQ(lines[ftext("BBN")], 2) << ftext("BBN");
        }
    }
    // After the removal of the half-saved bills: none is marked, and the totals and balances are
    // what the saved bills and vouchers make on top of start.
    static void expectBooksOfSavedBills(const std::map<std::string, double>& start, const std::string& day) {
        expectWholeOrMarked(false);
        std::map<std::string, double> want = savedMovements();
        for (const auto& [what, was] : start) want[what] += was;
        const std::map<std::string, double> booked = bookedMovements(day);
        for (const auto& [what, amount] : booked) EXPECT_NEAR(amount, want[what], 0.001) << what;
    }
    // No live voucher line names the bill key as its invoice.
    static void expectNoVoucherLineNames(const std::string& key) {
        xb::dbSelectArea("trans");
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (!xb::deleted() && ftext("TVR") != "00000000") {
                EXPECT_NE(xb::rtrim(ftext("INVNO")), key) << ftext("TVR") << " " << ftext("TCE");
            }
    }
    // A node of work folder work saves bill 1, then (armed: the observer that stops it set) bill
    // i, of the supplier's goods with one, and is stopped inside the save; the half-saved bill
    // left is then removed, which leaves the books what the saved bills and vouchers make on top
    // of start.
    void killedAndMended(const std::string& work, const std::map<std::string, double>& start, const std::string& day,
                         int i, const char* supplier, const std::function<void()>& armed) {
        xb::dbCloseAll();
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            try {
                openSet(work);
                saveBill(0, 1, day, supplier);
                armed();
                saveBill(0, i, day, supplier);
            } catch (const std::exception& e) {
                std::fprintf(stderr, "saving node: %s\n", e.what());
            }
            ::_exit(1);
        }
        int st = 0;
        ASSERT_EQ(::waitpid(pid, &st, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(st) && WTERMSIG(st) == SIGKILL) << "the node was not stopped at the point";

        EXPECT_TRUE(kx::indexesSound());
        openSet(firm);
        expectWholeOrMarked(true);
        const std::vector<std::string> removed = kx::removeHalfSavedBills().keys;
        ASSERT_EQ(removed.size(), 1u);
        expectBooksOfSavedBills(start, day);
        expectNoVoucherLineNames(removed[0]);
    }
    // Makes the work folder of a node that saves bills with spot payments; what the books hold
    // before it saves (bookedMovements), all tables closed.
    // The work folders of nodes sales nodes, each made with the work tables a node keeps.
    std::vector<std::string> salesNodeFolders(int nodes) const {
        std::vector<std::string> out;
        for (int n = 0; n < nodes; ++n) {
            out.push_back(firm + "\\N" + std::to_string(n + 1));
            const fs::path host = xb::hostPath(out.back(), true);
            fs::create_directories(host);
            for (const char* t : {"trans2.dbf", "tbpaid.dbf"})
                fs::copy_file(fs::path(xb::hostPath(firm, true)) / t, host / t, fs::copy_options::overwrite_existing);
        }
        return out;
    }
    std::map<std::string, double> startNode(const std::string& work, const std::string& day) {
        openSet(firm);
        std::map<std::string, double> start = bookedMovements(day);
        xb::dbCloseAll();
        const fs::path host = xb::hostPath(work, true);
        fs::create_directories(host);
        for (const char* t : {"trans2.dbf", "tbpaid.dbf"})
            fs::copy_file(fs::path(xb::hostPath(firm, true)) / t, host / t, fs::copy_options::overwrite_existing);
        return start;
    }
};

TEST_F(SavingNodes, TwoNodesSaveFiveHundredBillsEachAtOnce) {
    constexpr int kNodes = 2, kEach = 500;
    const std::string day = xb::dateToDtos(xb::today());
    openSet(firm);
    const double before = balance("S0001");
    xb::dbCloseAll();

    const std::vector<std::string> work = salesNodeFolders(kNodes);
    kxtest::runNodes(
        kNodes, [&](int n) { openSet(work[size_t(n)]); },
        [&](int n) {
            for (int i = 0; i < kEach; ++i) saveBill(n, i, day);
        });

    openSet(firm);
    std::set<std::string> keys;
    std::set<double> numbers;
    double billed = 0, spot = 0;
    xb::dbSelectArea("btemp");
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        EXPECT_TRUE(keys.insert(ftext("BBN")).second) << ftext("BBN");
        EXPECT_TRUE(numbers.insert(fnum("BNK")).second) << fnum("BNK");
        EXPECT_EQ(ftext("LN_OPN"), " ") << ftext("BBN");
        billed += fnum("BTOT");
        if (ftext("EPMTFLAG") == "1") spot += fnum("BTOT");
    }
    EXPECT_EQ(keys.size(), size_t(kNodes * kEach));
    ASSERT_FALSE(numbers.empty());
    EXPECT_EQ(*numbers.begin(), 1);
    EXPECT_EQ(*numbers.rbegin(), double(kNodes * kEach));

    std::map<std::string, int> lines, rows;
    xb::dbSelectArea("bills");
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) ++lines[ftext("BBN")];
    xb::dbSelectArea("nara1");
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (ftext("BBN")[0] == 's') ++rows[ftext("BBN").substr(1)];
    for (const std::string& k : keys) {
        EXPECT_EQ(lines[k], 2) << k;
        EXPECT_EQ(rows[k], 1) << k;
    }

    std::map<std::string, int> voucherRows;
    double paid = 0;
    xb::dbSelectArea("trans");
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        ++voucherRows[ftext("TVR")];
        if (ftext("TCE") == "S0001") paid += fnum("TAT");
    }
    EXPECT_EQ(voucherRows.size(), size_t(kNodes * kEach / 5));
    for (const auto& [k, n] : voucherRows) EXPECT_EQ(n, 2) << k;
    EXPECT_NEAR(paid, spot, 0.001);

    // No posting lost: the balance and the day and month totals are the sums of the bills.
    EXPECT_NEAR(balance("S0001") - before, spot - billed, 0.001);
    double dayNet = 0, monthNet = 0;
    xb::dbSelectArea("cash1");
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (ftext("CTE") == "0" && ftext("CDE") == "S0001" && xb::rtrim(ftext("DTE")) == day)
            dayNet += fnum("CRAT") - fnum("DRAT");
    xb::dbSelectArea("cash2");
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (ftext("CTE") == "0" && ftext("CDE") == "S0001" && xb::rtrim(ftext("DTE")) == day.substr(0, 6))
            monthNet += fnum("CRAT") - fnum("DRAT");
    EXPECT_NEAR(dayNet, spot - billed, 0.001);
    EXPECT_NEAR(monthNet, spot - billed, 0.001);
}

}  // namespace

namespace {

// A node killed while it saves bills in a loop, at several moments: every table opens with its
// indexes, every bill is whole or carries the save mark, and after the removal of the half-saved
// bills none is marked, every bill left is whole and the totals and balances are what the saved
// bills and vouchers make, also when a bill stopped before its party was posted.
TEST_F(SavingNodes, KilledNodeLeavesWholeOrMarkedBills) {
    const std::string day = xb::dateToDtos(xb::today());
    const std::string work = firm + "\\N1";
    const std::map<std::string, double> start = startNode(work, day);
    const fs::path host = xb::hostPath(work, true);
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        xb::dbCloseAll();
        // The node's own line table may be cut by the kill; the set makes it anew.
        for (const char* f : {"tbill.dbf", "tbill.ntx"}) fs::remove(host / f);
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            try {
                openSet(work);
                ::close(ready[0]);
                for (int i = 0;; ++i) {
                    saveBill(0, i, day);
                    if (i == 2) (void)!::write(ready[1], "x", 1);
                }
            } catch (const std::exception& e) {
                std::fprintf(stderr, "saving node: %s\n", e.what());
            }
            ::_exit(1);
        }
        ::close(ready[1]);
        char c;
        ASSERT_EQ(::read(ready[0], &c, 1), 1);  // a few bills are saved
        ::close(ready[0]);
        ::usleep(useconds_t(3000 + round * 7000));
        ::kill(pid, SIGKILL);
        int st = 0;
        ASSERT_EQ(::waitpid(pid, &st, 0), pid);

        EXPECT_TRUE(kx::indexesSound());
        xb::dbCloseAll();
        for (const std::string& fault : peerFaults(xb::hostPath(firm, true))) {
            if (fault == "no peer") break;
            ADD_FAILURE() << fault;
        }
        openSet(firm);
        expectWholeOrMarked(true);
        if (round == 0) {
            // A whole bill taken back to where its save stopped after its lines and bottom row
            // were posted, before its party and round-off were: the party's totals and balance
            // lack it, its header its total.
            std::string key;
            xb::dbSelectArea("btemp");
            for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
                if (!kx::isSaveMark(ftext("LN_OPN"))) key = ftext("BBN");
            ASSERT_FALSE(key.empty());
            xb::dbSetOrder(2);
            ASSERT_TRUE(xb::dbSeek(Value::str(key), 0));
            const double total = fnum("BTOT");
            kx::RECLOCK();
            xb::fieldPut("LN_OPN", Value::str(kx::saveMark()));
            xb::fieldPut("BTOT", Value::num(0, 2));
            xb::dbCommit();
            kx::UN_LOCK();
            double posted = 0;
            xb::dbSelectArea("bills");
            for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
                if (ftext("BBN") == key) posted += fnum("BAT");
            xb::dbSelectArea("nara1");
            for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
                if (ftext("BBN") == "s" + key) posted += fnum("BNET");
            const double ro = total - posted;
            kx::RP1("1", "0", "S0001", day, -total, 0, "A");
            kx::RP1("1", "0", "EZ100", day, ro, 0, "A");
            kx::RP1("1", "4", "EZ100", day, ro, 0, "A");
            xb::dbSelectArea("master");
            xb::dbSetOrder(1);
            ASSERT_TRUE(xb::dbSeek(Value::str("S0001"), 0));
            kx::RECLOCK();
            xb::fieldPut("MCB", Value::num(fnum("MCB") + total, 2));
            xb::dbCommit();
            kx::UN_LOCK();
        }
        kx::removeHalfSavedBills();
        expectBooksOfSavedBills(start, day);
    }
}

// A save stopped right after it appended its header, before the key and the save mark were
// written with it, leaves a header row without a key: the removal gives it up and moves nothing.
TEST_F(SavingNodes, HeaderAppendedWithoutItsKeyIsGivenUp) {
    const std::string day = xb::dateToDtos(xb::today());
    openSet(firm);
    const std::map<std::string, double> start = bookedMovements(day);
    xb::dbSelectArea("btemp");
    const uint32_t rows = xb::lastRec();
    kx::ADDREC();
    xb::dbCommit();
    kx::UN_LOCK();
    ASSERT_EQ(xb::lastRec(), rows + 1);
    EXPECT_TRUE(kx::removeHalfSavedBills().keys.empty());
    expectBooksOfSavedBills(start, day);
    xb::dbSelectArea("btemp");
    xb::dbGoTo(rows + 1);
    EXPECT_TRUE(xb::deleted());
    EXPECT_EQ(ftext("BBN"), "0000000");
}

// A save stopped after its spot payment's voucher was posted, before the bill's narration named
// the voucher: the removal of the bill takes the voucher, its postings and its settlement.
TEST_F(SavingNodes, SpotPaymentPostedBeforeTheBillNamedItGoesWithTheBill) {
    const std::string day = xb::dateToDtos(xb::today());
    openSet(firm);
    const std::map<std::string, double> start = bookedMovements(day);
    saveBill(0, 5, day);  // paid on the spot
    const std::string key = xb::padr(kx::rs::SBBN.text(), 7);
    std::vector<std::string> kept(1);  // account, voucher key, series, number
    for (char c : kx::readNarration("m" + key, "000")) {
        if (c == ',')
            kept.emplace_back();
        else
            kept.back() += c;
    }
    ASSERT_EQ(kept.size(), 4u);
    ASSERT_FALSE(xb::alltrim(kept[1]).empty()) << "the voucher of the spot payment";
    xb::dbSelectArea("btemp");
    xb::dbSetOrder(2);
    ASSERT_TRUE(xb::dbSeek(Value::str(key), 0));
    kx::RECLOCK();
    xb::fieldPut("LN_OPN", Value::str(kx::saveMark()));
    xb::dbCommit();
    kx::UN_LOCK();
    kx::writeNarration("m" + key, "000", kept[0] + ",," + kept[2] + ",");

    EXPECT_EQ(kx::removeHalfSavedBills().keys, std::vector<std::string>{key});
    expectBooksOfSavedBills(start, day);
    expectNoVoucherLineNames(key);
    xb::dbSelectArea("bpaid");
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (!xb::deleted()) {
            EXPECT_NE(ftext("BBN"), key) << "a settlement of the removed bill";
        }
}

// The point where a saving node stops: the n-th write (counted from 1) of a day or month row of
// an account once the kill is armed.
struct KillPoint {
    const char* table;  // CASH1 day rows, CASH2 month rows
    const char* account;
    int nth;
};
KillPoint g_killAt{};
int g_killCount = 0;

void killAtPoint(const std::string& alias, const std::string& account, const std::string&) {
    if (xb::upper(alias) == g_killAt.table && xb::rtrim(account) == g_killAt.account && ++g_killCount == g_killAt.nth)
        ::raise(SIGKILL);
}

// A node killed at chosen moments of saving a bill paid on the spot, while its voucher is being
// posted: the removal of the half-saved bill takes the voucher's rows and postings with it, so
// that the party, the cash account and their totals are what the saved bills and vouchers make.
TEST_F(SavingNodes, KilledInsideTheSpotPaymentLeavesBooksTheMendMakesWhole) {
    const std::string day = xb::dateToDtos(xb::today());
    const std::string work = firm + "\\N1";
    const std::map<std::string, double> start = startNode(work, day);
    // The bill's own postings write the party's rows once; its voucher writes the party's rows
    // again (line 001), then the cash account's (line 002).
    const KillPoint points[] = {
        {"CASH1", "S0001", 2},  // the voucher's party day row, before its month row and its line
        {"CASH2", "S0001", 2},  // the voucher's party posted, before its line is written
        {"CASH1", "ACASH", 1},  // the cash day row, before its month row
        {"CASH2", "ACASH", 1},  // the cash account posted, before its line is written
    };
    for (const KillPoint& point : points) {
        SCOPED_TRACE(std::string(point.table) + " " + point.account + " " + std::to_string(point.nth));
        killedAndMended(work, start, day, 5, nullptr, [&] {  // paid on the spot
            g_killAt = point;
            kx::setAccountRowObserver(killAtPoint);
        });
    }
}

// A consignment sale's save stopped after its voucher was posted, before the header named the
// voucher (the header holds the mark the save writes before the voucher): the removal of the bill
// takes the voucher and its postings.
TEST_F(SavingNodes, ConsignmentVoucherPostedBeforeTheBillNamedItGoesWithTheBill) {
    const std::string day = xb::dateToDtos(xb::today());
    openSet(firm);
    const std::map<std::string, double> start = bookedMovements(day);
    saveBill(0, 1, day, "C0001");
    const std::string key = xb::padr(kx::rs::SBBN.text(), 7);
    xb::dbSelectArea("btemp");
    xb::dbSetOrder(2);
    ASSERT_TRUE(xb::dbSeek(Value::str(key), 0));
    ASSERT_EQ(ftext("LTVR")[0], 'T') << "the consignment voucher";
    kx::RECLOCK();
    xb::fieldPut("LN_OPN", Value::str(kx::saveMark()));
    xb::fieldPut("LTVR", Value::str("T*"));
    xb::dbCommit();
    kx::UN_LOCK();

    EXPECT_EQ(kx::removeHalfSavedBills().keys, std::vector<std::string>{key});
    expectBooksOfSavedBills(start, day);
    expectNoVoucherLineNames(key);
}

// Stops a node at the n-th write of a day or month row of an account counted from the voucher's
// first row of the supplier C0001, whom only the consignment voucher posts.
bool g_inConsignment = false;
void killInsideConsignment(const std::string& alias, const std::string& account, const std::string&) {
    if (xb::rtrim(account) == "C0001") g_inConsignment = true;
    if (g_inConsignment && xb::upper(alias) == g_killAt.table && xb::rtrim(account) == g_killAt.account &&
        ++g_killCount == g_killAt.nth)
        ::raise(SIGKILL);
}

// A node killed at chosen moments of posting the consignment voucher of a sale: the removal of
// the half-saved bill takes the voucher's rows and postings with it, so that the supplier, the
// goods account and their totals are what the saved bills and vouchers make.
TEST_F(SavingNodes, KilledInsideTheConsignmentVoucherLeavesBooksTheMendMakesWhole) {
    const std::string day = xb::dateToDtos(xb::today());
    const std::string work = firm + "\\N1";
    const std::map<std::string, double> start = startNode(work, day);
    // The voucher posts the supplier (line 001), then the goods account (line 002) under kind
    // "0" and under the voucher's kind.
    const KillPoint points[] = {
        {"CASH1", "C0001", 1},  // the supplier's day row, before its month row and its line
        {"CASH2", "C0001", 1},  // the supplier posted, before its line is written
        {"CASH1", "G0002", 1},  // the goods account's first day row
        {"CASH2", "G0002", 2},  // the goods account posted, before its line is written
    };
    for (const KillPoint& point : points) {
        SCOPED_TRACE(std::string(point.table) + " " + point.account + " " + std::to_string(point.nth));
        killedAndMended(work, start, day, 2, "C0001", [&] {
            g_killAt = point;
            kx::setAccountRowObserver(killInsideConsignment);
        });
    }
}

}  // namespace

namespace {

// The same for purchase bills: "z" keys and purchase numbers each once, the supplier's balance
// and totals the sums of the bills.
TEST_F(SavingNodes, TwoNodesSaveFiveHundredPurchasesEachAtOnce) {
    constexpr int kNodes = 2, kEach = 500;
    const std::string day = xb::dateToDtos(xb::today());
    auto openPurchases = [&](const std::string& work) {
        kx::rs::YDI.set(Value::str(work));
        std::string why;
        ASSERT_TRUE(kx::openPurchaseTables(&why)) << why;
    };
    openPurchases(firm);
    const double before = balance("C0001");
    xb::dbCloseAll();

    auto workOf = [&](int n) { return firm + "\\P" + std::to_string(n + 1); };
    for (int n = 0; n < kNodes; ++n) fs::create_directories(xb::hostPath(workOf(n), true));
    kxtest::runNodes(
        kNodes, [&](int n) { openPurchases(workOf(n)); },
        [&](int n) {
            for (int i = 0; i < kEach; ++i) {
                kx::rs::SBBN.set(Value::str("z000000"));
                kx::rs::FONCE.set(Value::num(0));
                xb::assignMemvar("MBDE", Value::str(day));
                xb::assignMemvar("MVTYPE", Value::str("A"));
                xb::assignMemvar("MVNO", Value::num(0));
                xb::assignMemvar("MBSC", Value::str("C0001"));
                xb::assignMemvar("MBCE", Value::str("0"));
                xb::dbSelectArea("tbill");
                xb::dbZap();
                xb::dbAppend();
                xb::fieldPut("ENT", Value::str("001"));
                xb::fieldPut("BIC", Value::str("00002"));
                xb::fieldPut("BQY", Value::num(1, 3));
                xb::fieldPut("BGC", Value::str("G0004"));
                xb::fieldPut("BAT", Value::num(50 + i % 11 + n * 0.25, 2));
                xb::dbCommit();
                if (!kx::PNTBILL()) throw std::runtime_error("a purchase was refused");
            }
        });

    openPurchases(firm);
    std::set<std::string> keys;
    std::set<double> numbers;
    double billed = 0;
    xb::dbSelectArea("pbtemp");
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        EXPECT_EQ(ftext("BBN")[0], 'z');
        EXPECT_TRUE(keys.insert(ftext("BBN")).second) << ftext("BBN");
        EXPECT_TRUE(numbers.insert(fnum("VNO")).second) << fnum("VNO");
        billed += fnum("BTOT");
    }
    EXPECT_EQ(keys.size(), size_t(kNodes * kEach));
    ASSERT_FALSE(numbers.empty());
    EXPECT_EQ(*numbers.rbegin(), double(kNodes * kEach));
    std::map<std::string, int> lines;
    xb::dbSelectArea("pbills");
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) ++lines[ftext("BBN")];
    for (const std::string& k : keys) EXPECT_EQ(lines[k], 1) << k;
    EXPECT_NEAR(balance("C0001") - before, billed, 0.001);
    double dayNet = 0;
    xb::dbSelectArea("cash1");
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (ftext("CTE") == "0" && ftext("CDE") == "C0001" && xb::rtrim(ftext("DTE")) == day)
            dayNet += fnum("CRAT") - fnum("DRAT");
    EXPECT_NEAR(dayNet, billed, 0.001);
}

}  // namespace

namespace {

// Two copies whose work tables share one folder (a tree without work folders of their own): the
// second copy's sale set is refused with the work table the first holds, not ended by an error.
TEST_F(SavingNodes, WorkTablesHeldByAnotherCopyAreARefusal) {
    xb::dbCloseAll();
    int ready[2], release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(ready[0]);
        ::close(release[1]);
        int rc = 0;
        try {
            openSet(firm);
        } catch (...) {
            rc = 2;
        }
        char c = 'r';
        (void)!::write(ready[1], &c, 1);
        (void)!::read(release[0], &c, 1);
        ::_exit(rc);
    }
    ::close(ready[1]);
    ::close(release[0]);
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    kx::rs::YDI.set(Value::str(firm));
    std::string why;
    bool opened = true;
    EXPECT_NO_THROW(opened = kx::openSaleTables(&why));
    EXPECT_FALSE(opened);
    EXPECT_EQ(why, firm + "\\nara3");
    ::close(release[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    xb::dbCloseAll();
    why.clear();
    EXPECT_TRUE(kx::openSaleTables(&why)) << why << ": free again once the other copy ended";
}

// Bills of two nodes at once taking lines of one customer order: the order line's executed quantity
// is the sum of the lines saved, and its flag turns "0" once nothing is left.
TEST_F(SavingNodes, TwoNodesExecutingOneOrderLineAddUp) {
    constexpr int kNodes = 2, kEach = 40;
    const std::string day = xb::dateToDtos(xb::today());
    openSet(firm);
    xb::dbSelectArea("order");
    xb::dbAppend();
    for (const auto& [f, v] : {std::pair<const char*, Value>{"OEN", Value::str("a0000001")},
                               {"OREC1", Value::str("001")},
                               {"OBC", Value::str("S0001")},
                               {"OPC", Value::str("00002")},
                               {"OQY", Value::num(kNodes * kEach, 3)},
                               {"FLG", Value::str("1")}})
        xb::fieldPut(f, v);
    xb::dbCommit();
    xb::dbCloseAll();
    const std::vector<std::string> work = salesNodeFolders(kNodes);
    kxtest::runNodes(
        kNodes, [&](int n) { openSet(work[size_t(n)]); },
        [&](int n) {
            for (int i = 0; i < kEach; ++i) saveBill(n, i, day, nullptr, "a0000001001");
        });
    openSet(firm);
    xb::dbSelectArea("order");
    xb::dbGoTop();
    ASSERT_FALSE(xb::eof());
    EXPECT_NEAR(fnum("OEX"), kNodes * kEach, 1e-6);
    EXPECT_EQ(xb::rtrim(ftext("FLG")), "0");
}

}  // namespace
