// A change of a saved bill killed (a real process, SIGKILL) at each moment of its save, then the
// rebuild's repair: what the change moves outside the bill is as before or as after, as the bill
// is. A sale in transit keeps its purchases marked with its key and its items' and party's last
// transaction dates follow its date; a credit note keeps its one mark on its invoice, of its
// total; a purchase keeps its order's executed quantity and its line's manufacturer's details at
// its line's quantity; a new bill made from two challans is whole with the challans gone, or
// absent with the challans as they were.
// The saved copy of a bill being changed is on the disk before its header is marked.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "billing/posting.h"
#include "billing/purreload.h"
#include "billing/reload.h"
#include "billing/saving.h"
#include "billing/tablesets.h"
#include "core/fields.h"
#include "core/locking.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "runtime/dbf/dbf.h"
#include "runtime/sys/files.h"
#include "runtime/sys/paths.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "sales/claims.h"
#include "sales/driver.h"
#include "sales/purchase.h"
#include "sales/simplebill.h"
#include "support/demo_firm.h"
#include "unit/billing/kill_moments.h"

namespace {

namespace fs = std::filesystem;
using kx::fnum;
using kx::ftext;
using xb::Value;

class RepairKill : public kxtest::DemoFirm {
protected:
    bool purchases = false;  // the node opens the purchase set (with the sale set)
    void SetUp() override {
        withSavedBills = true;
        DemoFirm::SetUp();
        if (HasFatalFailure()) return;
        asNode();
    }
    void asNode() { kxtest::openAsNode(firm, "NODE1", purchases); }
    // Runs prepare then save in a node of its own (a child process), killed at moment killAt of
    // the save (0: not killed); the moments the save counted (-1: refused).
    long inANode(const std::function<void()>& prepare, const std::function<bool()>& save, long killAt, bool& killed) {
        const long n = kxtest::inAProcess(
            [&]() -> long {
                asNode();
                prepare();
                kxtest::KillMoments::arm(killAt);
                return save() ? kxtest::KillMoments::counted : -1;
            },
            killed);
        asNode();
        return n;
    }
    // The sale of key loaded for change as the sales entry loads it, then tweak on the bill in hand.
    static void loadSale(const std::string& key, const std::function<void()>& tweak) {
        kxtest::loadSaleForChange(key);
        tweak();
    }
    static bool saveSale() {
        std::string why;
        return kx::saveBillInHand(true, why);
    }
    // A field of the row of alias whose order ord holds key ("?" when there is none).
    static std::string field(const char* alias, const char* ord, const std::string& key, const char* name) {
        xb::dbSelectArea(alias);
        kx::SETORDER(ord);
        return xb::dbSeek(Value::str(key), 0) ? ftext(name) : std::string("?");
    }
    static void put(const char* alias, const char* ord, const std::string& key, const char* name, const Value& v) {
        xb::dbSelectArea(alias);
        kx::SETORDER(ord);
        ASSERT_TRUE(xb::dbSeek(Value::str(key), 0)) << alias << " " << key;
        kx::RECLOCK();
        xb::fieldPut(name, v);
        xb::dbCommit();
        kx::UN_LOCK();
    }
    static std::string firstLineOf(const char* lines, const std::string& key, const char* name) {
        return field(lines, "BBN+ENT", key, name);
    }
    // A number field of the row of alias whose order ord holds key (0 when there is none).
    static double number(const char* alias, const char* ord, const std::string& key, const char* name) {
        xb::dbSelectArea(alias);
        kx::SETORDER(ord);
        return xb::dbSeek(Value::str(key), 0) ? fnum(name) : 0;
    }
    // The repair as the rebuild runs it; no bill removed, none left marked, no copy left.
    void repairKeepingBill(const std::string& key, const char* header = "btemp") {
        const kx::HalfSavedRemoval r = kx::removeHalfSavedBills();
        EXPECT_TRUE(r.keys.empty()) << "a bill was removed";
        EXPECT_EQ(field(header, "BBN", key, "LN_OPN"), " ");
        EXPECT_TRUE(xb::directory(firm + "\\*.kep").empty());
    }
    std::string day(int back) const { return xb::dateToDtos(xb::today() - back); }
    void billFromTwoChallans(bool purchase);
    static bool isSaveMarked(const std::string& key) { return kx::isSaveMark(field("btemp", "BBN", key, "LN_OPN")); }
};

// A sale in transit that sold the purchase z000001 has its first line's amount and its date
// changed (each run a day later): after a kill at any moment and the repair, the purchase names
// the sale, and the items' and the party's last transaction dates are those before the change
// when the bill is as before, raised to its new date when it is as changed.
TEST_F(RepairKill, ASaleInTransitKeepsItsPurchasesAndLastDates) {
    const int base = 100;  // days back of the bill's first date
    kx::SimpleBill b;
    b.party = "S0001";
    b.date = day(base);
    b.lines = {{"00003", 2, 100, "G0002"}, {"00004", 1, 50, "G0002"}};
    std::string why;
    const std::string key = kx::saveSimpleBill(b, why);
    ASSERT_FALSE(key.empty()) << why;
    put("btemp", "BBN", key, "D12", Value::str("1"));
    put("btemp", "BBN", key, "D10C", Value::str("z000001"));
    put("pbtemp", "BBN", "z000001", "ESALE", Value::str(key));
    auto lastDates = [&] {
        return field("product", "IIC", "00003", "LTDT") + "|" + field("product", "IIC", "00004", "LTDT") + "|" +
               field("master", "MCE", "S0001", "LTDT");
    };
    auto change = [&](double amount, const std::string& date) {
        return [=] {
            loadSale(key, [=] {
                xb::assignMemvar("MBDE", Value::str(date));
                kxtest::setFirstWorkLine("BAT", Value::num(amount, 2));
            });
        };
    };
    bool killed = false;
    const long moments = inANode(change(300, day(base - 1)), saveSale, 0, killed);
    ASSERT_GT(moments, 5) << "the change was not saved";
    EXPECT_EQ(field("pbtemp", "BBN", "z000001", "ESALE"), key);
    EXPECT_EQ(lastDates(), day(base - 1) + "|" + day(base - 1) + "|" + day(base - 1));
    for (long at = 1; at <= moments; ++at) {
        SCOPED_TRACE("killed at moment " + std::to_string(at) + " of " + std::to_string(moments));
        const std::string was = lastDates(), date = day(base - 1 - int(at));
        const double amount = 300 + double(at);
        inANode(change(amount, date), saveSale, at, killed);
        ASSERT_TRUE(killed) << "the change was not stopped at the moment";
        repairKeepingBill(key);
        const bool changed = number("bills", "BBN+ENT", key, "BAT") == amount;
        EXPECT_EQ(xb::rtrim(field("btemp", "BBN", key, "BDE")), changed ? date : day(base - int(at)))
            << "the header and the lines are of one change";
        EXPECT_EQ(field("pbtemp", "BBN", "z000001", "ESALE"), key) << "the purchase lost its sale";
        EXPECT_EQ(xb::rtrim(field("btemp", "BBN", key, "D10C")), "z000001");
        EXPECT_EQ(lastDates(), changed ? date + "|" + date + "|" + date : was);
        if (HasFailure()) return;
        if (!changed) {  // the next run starts from a bill of the date it expects
            inANode(change(amount, day(base - 1 - int(at))), saveSale, 0, killed);
            ASSERT_FALSE(killed);
        }
    }
}

// The demo's credit note R-1 (on A-1) changed, killed at each moment: one mark of the note on
// A-1, of the note's total, and A-1's credited amount the same.
TEST_F(RepairKill, ACreditNoteKeepsItsOneMarkOnItsInvoice) {
    std::string note, invoice;
    xb::dbSelectArea("btemp");
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (ftext("DOCTYPE") == "1") note = ftext("BBN"), invoice = xb::padr(xb::alltrim(ftext("REF_INV")), 7);
    ASSERT_FALSE(note.empty()) << "the demo has a credit note";
    auto marks = [&] {
        std::vector<std::pair<std::string, double>> out;
        xb::dbSelectArea("bpaid");
        xb::dbSetOrder(0);
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (ftext("TVR") == "Y" + note) out.emplace_back(ftext("BBN"), fnum("TAT"));
        return out;
    };
    auto check = [&] {
        const double total = number("btemp", "BBN", note, "BTOT");
        const auto m = marks();
        ASSERT_EQ(m.size(), 1u) << "the note's marks on its invoice";
        EXPECT_EQ(m[0].first, invoice);
        EXPECT_NEAR(m[0].second, total, 0.005);
        EXPECT_NEAR(number("btemp", "BBN", invoice, "DB_CRAMT"), total, 0.005);
    };
    check();
    auto change = [&](double amount) {
        return [=] { loadSale(note, [=] { kxtest::setFirstWorkLine("BAT", Value::num(amount, 2)); }); };
    };
    bool killed = false;
    const long moments = inANode(change(-41000), saveSale, 0, killed);
    ASSERT_GT(moments, 5) << "the change was not saved";
    check();
    for (long at = 1; at <= moments; ++at) {
        SCOPED_TRACE("killed at moment " + std::to_string(at) + " of " + std::to_string(moments));
        inANode(change(-41000 - double(at)), saveSale, at, killed);
        ASSERT_TRUE(killed) << "the change was not stopped at the moment";
        repairKeepingBill(note);
        check();
        if (HasFailure()) return;
    }
}

// The demo's purchase z000001 executes 10 of our order's 100: its first line's quantity changed
// (each run one more) with the line's manufacturer's details, killed at each moment: the order's
// executed quantity is the line's, and so is the quantity of the line's one row of details.
class RepairKillPurchase : public RepairKill {
protected:
    void SetUp() override {
        purchases = true;
        RepairKill::SetUp();
    }
};

TEST_F(RepairKillPurchase, APurchaseKeepsItsOrderExecutedAndItsLinesDetailsAsItsLine) {
    const std::string key = "z000001", order = "P0000001";
    const std::string item = firstLineOf("pbills", key, "BIC");
    xb::dbSelectArea("order4");
    ASSERT_TRUE(xb::dbAppend());
    xb::fieldPut("OEN", Value::str(order));
    xb::fieldPut("OREC1", Value::str("001"));
    xb::fieldPut("OBC", Value::str("C0001"));
    xb::fieldPut("OPC", Value::str(item));
    xb::fieldPut("OQY", Value::num(100, 3));
    xb::fieldPut("OEX", Value::num(10, 3));
    xb::fieldPut("FLG", Value::str("1"));
    xb::dbCommit();
    kx::UN_LOCK();
    put("pbills", "BBN+ENT", key, "OREC1", Value::str(order + "001"));
    auto executed = [&] { return number("order4", "OEN+OREC1", order + "001", "OEX"); };
    auto lineQty = [&] { return number("pbills", "BBN+ENT", key, "BQY"); };
    // The quantities of the rows of the line's manufacturer's details.
    auto details = [&] {
        std::vector<double> qty;
        xb::dbSelectArea(kx::kMakerTable);
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (!xb::deleted() && ftext("BBN") == key) {
                EXPECT_EQ(ftext("ENT"), "001");
                EXPECT_EQ(xb::alltrim(ftext("MFRNAME")), "ACME WORKS");
                qty.push_back(fnum("MFRQTY"));
            }
        return qty;
    };
    ASSERT_DOUBLE_EQ(lineQty(), 10);
    ASSERT_DOUBLE_EQ(executed(), 10);
    auto change = [&](double qty) {
        return [=] {
            kxtest::loadPurchaseForChange(key);
            kxtest::setFirstWorkLine("BQY", Value::num(qty, 3));
            kxtest::setFirstWorkLine("MFRNAME", Value::str("ACME WORKS"));
            kxtest::setFirstWorkLine("MFRQTY", Value::num(qty, 3));
        };
    };
    bool killed = false;
    const long moments = inANode(change(11), kx::savePurchase, 0, killed);
    ASSERT_GT(moments, 5) << "the change was not saved";
    EXPECT_DOUBLE_EQ(lineQty(), 11);
    EXPECT_DOUBLE_EQ(executed(), 11);
    EXPECT_EQ(details(), std::vector<double>{11});
    for (long at = 1; at <= moments; ++at) {
        SCOPED_TRACE("killed at moment " + std::to_string(at) + " of " + std::to_string(moments));
        const double was = lineQty(), qty = 11 + double(at);
        inANode(change(qty), kx::savePurchase, at, killed);
        ASSERT_TRUE(killed) << "the change was not stopped at the moment";
        repairKeepingBill(key, "pbtemp");
        EXPECT_TRUE(lineQty() == was || lineQty() == qty) << lineQty();
        EXPECT_DOUBLE_EQ(executed(), lineQty()) << "the order's executed quantity is not its line's";
        EXPECT_EQ(field("order4", "OEN+OREC1", order + "001", "FLG"), "1");
        EXPECT_EQ(details(), std::vector<double>{lineQty()}) << "the line's details are not the line's";
        if (HasFailure()) return;
    }
}

// A new bill made from two challans of one party (sales of S0001, or purchases of C0001), killed
// at each moment of its save: after the repair either the bill is whole and the challans are
// gone, or the bill is absent and the challans are as they were, with the party's totals, the
// ledger and the stock agreeing with the bills; so too when the named copies are lost and only
// the node's journal holds them.
void RepairKill::billFromTwoChallans(bool purchase) {
    const std::string party = purchase ? "C0001" : "S0001", goods = purchase ? "G0004" : "G0002";
    auto bill = [&](const std::vector<std::pair<std::string, double>>& items, int back, double number) {
        kx::SimpleBill b;
        b.purchase = purchase;
        b.party = party;
        b.date = day(back);
        b.invoiceSeries = "DC";
        b.invoiceNumber = number;
        for (const auto& [item, qty] : items) b.lines.push_back({item, qty, item == "00003" ? 100.0 : 50.0, goods});
        return b;
    };
    std::vector<std::string> challans;
    for (const auto& items : {std::vector<std::pair<std::string, double>>{{"00003", 2}},
                              std::vector<std::pair<std::string, double>>{{"00004", 1}, {"00003", 1}}}) {
        ASSERT_EQ(kx::holdSimpleBill(bill(items, 3, double(challans.size() + 1))), "");
        xb::assignMemvar("MBCE", Value::str("2"));  // a challan: a pending bill
        std::string why;
        const std::string key = kx::saveHeldBill(purchase, why);
        ASSERT_FALSE(key.empty()) << why;
        ASSERT_EQ(field(purchase ? "pbtemp" : "btemp", "BBN", key, "BCE1"), "1") << "a challan is a pending bill";
        challans.push_back(key);
    }
    std::vector<uint32_t> lines;
    xb::dbSelectArea(purchase ? "pbills" : "bills");
    kx::SETORDER("BBN+ENT");
    for (const std::string& c : challans)
        for (xb::dbSeek(Value::str(c), 0); !xb::eof() && ftext("BBN") == c; xb::dbSkip()) lines.push_back(xb::recNo());
    auto books = [&] { return purchase ? kxtest::booksLessPurchases(party) : kxtest::booksLessSales(party); };
    const std::map<std::string, std::string> before = kxtest::salesNow(purchase);
    const std::map<std::string, double> booksBefore = books();
    // The bill in hand: the challans' lines, the challans listed as consumed.
    auto prepare = [&] {
        EXPECT_EQ(kx::holdSimpleBill(bill({{"00003", 2}, {"00004", 1}, {"00003", 1}}, 1, 900)), "");
        Value fbbn = Value::array(), itemr = Value::array();
        for (const std::string& c : challans) fbbn.a().items.push_back(Value::str(c));
        for (uint32_t r : lines) itemr.a().items.push_back(Value::num(double(r)));
        kx::rs::FBBN.set(fbbn);
        kx::rs::ITEMR.set(itemr);
    };
    auto save = [&] {
        std::string why;
        return purchase ? kx::savePurchase() : kx::saveBillInHand(false, why);
    };
    // The firm as it is now, put back before each run.
    const fs::path folder = xb::hostPath(firm), kept = root / "kept_firm";
    xb::dbCloseAll();
    fs::copy(folder, kept, fs::copy_options::recursive);
    auto fresh = [&] {
        xb::dbCloseAll();
        fs::remove_all(folder);
        fs::copy(kept, folder, fs::copy_options::recursive);
        asNode();
    };
    asNode();
    bool killed = false;
    const long moments = inANode(prepare, save, 0, killed);
    ASSERT_GT(moments, 5) << "the bill was not saved";
    const std::map<std::string, std::string> after = kxtest::salesNow(purchase);
    ASSERT_EQ(after.size(), before.size() - 1) << "one bill made of two challans";
    for (const std::string& c : challans)
        EXPECT_NE(after.count(c) ? after.at(c) : std::string(), before.at(c)) << "the challan was not consumed";
    EXPECT_EQ(books(), booksBefore);
    int whole = 0, back = 0;
    for (long at = 1; at <= moments; ++at) {
        SCOPED_TRACE("killed at moment " + std::to_string(at) + " of " + std::to_string(moments));
        fresh();
        inANode(prepare, save, at, killed);
        ASSERT_TRUE(killed) << "the save was not stopped at the moment";
        // Every other run the named copies are lost (a power cut): the node's journal serves.
        if (at % 2)
            for (const xb::DirEntry& e : xb::directory(firm + "\\*.kep")) xb::fErase(firm + "\\" + e.name);
        // The repair in a process of its own, as the rebuild runs it.
        kxtest::inAProcess(
            [&]() -> long {
                asNode();
                kx::removeHalfSavedBills();
                return 0;
            },
            killed);
        asNode();
        EXPECT_TRUE(xb::directory(firm + "\\*.kep").empty());
        EXPECT_TRUE(xb::directory(firm + "\\*.kej").empty());
        const std::map<std::string, std::string> now = kxtest::salesNow(purchase);
        if (now == before) {
            ++back;
        } else {
            ++whole;
            EXPECT_EQ(now, after) << "neither the challans as they were nor the bill whole";
        }
        EXPECT_EQ(books(), booksBefore) << "the totals disagree with the bills";
        if (HasFailure()) return;
    }
    EXPECT_GT(back, 0);
    EXPECT_GT(whole, 0);
}

TEST_F(RepairKill, ABillFromTwoChallansIsWholeOrTheChallansAreBack) { billFromTwoChallans(false); }
TEST_F(RepairKillPurchase, APurchaseFromTwoChallansIsWholeOrTheChallansAreBack) { billFromTwoChallans(true); }

// The saved copy of a bill being changed is whole on the disk, under its own name, when the
// change marks the header (the first row it writes).
TEST_F(RepairKill, TheSavedCopyIsOnTheDiskBeforeTheHeaderIsMarked) {
    static std::string copyAtMark, journalAtMark;
    static std::string copyFile, journalFile;
    static bool seen = false;
    kx::SimpleBill b;
    b.party = "S0001";
    b.date = day(2);
    b.lines = {{"00003", 2, 100, "G0002"}};
    std::string why;
    const std::string key = kx::saveSimpleBill(b, why);
    ASSERT_FALSE(key.empty()) << why;
    copyFile = xb::hostPath(firm + "\\s" + key + ".kep").string();
    journalFile.clear();
    seen = false;
    loadSale(key, [] {});
    kx::setBillRowObserver([](const char* alias) {
        if (seen) return;
        seen = true;
        EXPECT_EQ(xb::lower(alias), "btemp") << "the header's mark is the change's first row";
        std::ifstream in(copyFile, std::ios::binary);
        copyAtMark.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        for (const auto& e : fs::directory_iterator(fs::path(copyFile).parent_path()))
            if (e.path().extension() == ".kej") journalFile = e.path().string();
        std::ifstream journal(journalFile, std::ios::binary);
        journalAtMark.assign(std::istreambuf_iterator<char>(journal), std::istreambuf_iterator<char>());
        EXPECT_FALSE(fs::exists(copyFile + ".part"));
    });
    EXPECT_TRUE(saveSale());
    kx::setBillRowObserver(nullptr);
    EXPECT_TRUE(seen);
    EXPECT_EQ(copyAtMark.rfind("KEPT\t" + key, 0), 0u) << copyAtMark;
    EXPECT_NE(copyAtMark.find("\nEND\t"), std::string::npos) << "the copy was not whole";
    EXPECT_EQ(journalAtMark.substr(0, copyAtMark.size()), copyAtMark) << "the node's journal holds the copy";
    EXPECT_FALSE(fs::exists(copyFile)) << "the copy outlived the whole save";
}

// A change killed while its reversal is under way, its named copy then lost (as a power cut loses
// a name that had not reached the disk): the repair puts the bill back from the node's journal.
TEST_F(RepairKill, TheJournalPutsBackABillWhoseNamedCopyWasLost) {
    kx::SimpleBill b;
    b.party = "S0001";
    b.date = day(2);
    b.lines = {{"00003", 2, 100, "G0002"}, {"00004", 1, 50, "G0002"}};
    std::string why;
    const std::string key = kx::saveSimpleBill(b, why);
    ASSERT_FALSE(key.empty()) << why;
    const double total = number("btemp", "BBN", key, "BTOT");
    const auto change = [&] { loadSale(key, [] { kxtest::setFirstWorkLine("BAT", Value::num(999, 2)); }); };
    bool killed = false;
    inANode(change, saveSale, 4, killed);
    ASSERT_TRUE(killed);
    ASSERT_TRUE(isSaveMarked(key)) << "the change was stopped after the header was marked";
    fs::remove(xb::hostPath(firm + "\\s" + key + ".kep"));
    repairKeepingBill(key);
    EXPECT_DOUBLE_EQ(number("bills", "BBN+ENT", key, "BAT"), 200);
    EXPECT_DOUBLE_EQ(number("btemp", "BBN", key, "BTOT"), total);
}

}  // namespace
