// The review of the closing stock table stock4 on the demo firm: rows changed, deleted and removed
// with their quantity adjustment vouchers, the price table, the stock heads' totals as each caller
// stores them, the selection of the table's rows, the sheet and the claim of two reviewers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>

#include "core/dates_text.h"
#include "core/inuse.h"
#include "masters/firms.h"
#include "print/output.h"
#include "print/section.h"
#include "reports/closing.h"
#include "reports/stock_closing.h"
#include "runtime/dbf/dbf.h"
#include "runtime/sys/paths.h"
#include "runtime/vars/memvar.h"
#include "select/selection.h"
#include "support/nodes.h"
#include "ui/viewcode.h"
#include "unit/accounts/stock_fixture.h"

namespace {

using xb::Value;
using Strings = std::vector<std::string>;
using kxtest::Fields;

class StockReview : public kxtest::StockSet {
protected:
    void SetUp() override {
        StockSet::SetUp();
        if (HasFatalFailure()) return;
        kx::declarePrintRunState();
        kx::VR00();
        fresh();
        addAccount("00002", "TRANSFER STOCK");
        date = xb::dateToDtos(xb::dateFromDtos(yearStart) + 29);
        adjust = {"R", "I", "A", date};
    }
    // An empty stock4, open shared.
    void fresh() {
        if (xb::areaOf("STOCK4") > 0) {
            xb::dbSelectArea(std::string_view("STOCK4"));
            xb::dbCloseArea();
        }
        const std::string file = firm + "\\stock4";
        std::filesystem::remove(xb::hostPath(file + ".dbf"));
        kxtest::createTable(firm, "stock4", kxtest::tableFields("stock4"), {});
        xb::dbCloseArea();
        ASSERT_TRUE(xb::dbUseArea(true, file, "STOCK4", 1));
    }
    void TearDown() override {
        kx::VR00();
        StockSet::TearDown();
    }
    // A row of stock4 in head 00001 on the table's date.
    uint32_t row(const char* item, double qty, double rate = 10, const char* head = "00001", Fields more = {}) {
        Fields f = {{"CFLAG", Value::str("0")}, {"CDE", Value::str(item)},    {"CDE1", Value::str(head)},
                    {"DTE", Value::str(date)},  {"CRAT", Value::num(qty, 3)}, {"DRAT", Value::num(rate, 4)},
                    {"INAME", Value::str(item)}};
        f.insert(f.end(), more.begin(), more.end());
        return add("STOCK4", f);
    }
    // The live rows of stock4 as "item quantity" texts, in record order, through the selection.
    static Strings rows() {
        Strings out;
        xb::dbSelectArea(std::string_view("STOCK4"));
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            out.push_back(xb::alltrim(xb::fieldGet("CDE").s()) + " " +
                          xb::alltrim(kx::MAKESTR(xb::fieldGet("CRAT").n(), 12, 2)));
        return out;
    }
    // The adjustment rows of godown as "key activity movement item quantity" texts.
    static Strings vouchers() {
        Strings out;
        for (const kxtest::Seen& s : live("godown"))
            if (s.text("GNN").find("Qty Adj voucher") == 0) {
                EXPECT_EQ(s.text("GSC"), "L0000");
                EXPECT_EQ(s.text("VTYPE"), "A");
                out.push_back(s.text("GVR") + " " + xb::alltrim(s.text("GOC")) + " " + s.text("GAF") + " " +
                              xb::alltrim(s.text("GPC")) + " " + xb::alltrim(kx::MAKESTR(s.num("GQY"), 12, 2)));
            }
        return out;
    }
    double kindOne(const char* item) const { return stockOf("stock1", "1", xb::padr(item, 5)); }
    std::string date;
    kx::stock::Adjustment adjust;
};

// AUTOSTK at level 5 removes 5, 0 and -3 and keeps 5.01; -1 only 0 and below; 0 nothing; -2 is
// refused. With vouchers an issue of 5 and a receipt of 3 are posted and the totals move by them.
TEST_F(StockReview, SmallBalancesByLevel) {
    struct Case {
        double level;
        const Strings kept;
    } const cases[] = {
        {5, {"00004 5.01"}},
        {-1, {"00001 5.00", "00004 5.01"}},
        {0, {"00001 5.00", "00002 0.00", "00003 -3.00", "00004 5.01"}},
        {-2, {"00001 5.00", "00002 0.00", "00003 -3.00", "00004 5.01"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        fresh();
        row("00001", 5);
        row("00002", 0);
        row("00003", -3);
        row("00004", 5.01);
        kx::stock::removeSmallBalances(c.level, nullptr);
        EXPECT_EQ(rows(), c.kept);
    }
    EXPECT_EQ(kx::stock::smallBalanceRefusal(-2), "Invalid qty level");
    EXPECT_EQ(kx::stock::smallBalanceRefusal(-1), "");
    EXPECT_EQ(vouchers(), Strings{}) << "no voucher asked";

    fresh();
    row("00001", 5);
    row("00002", 0);
    row("00003", -3);
    row("00004", 5.01);
    const double before1 = kindOne("00001"), before3 = kindOne("00003");
    EXPECT_EQ(kx::stock::removeSmallBalances(5, &adjust), 3);
    EXPECT_EQ(rows(), Strings{"00004 5.01"});
    const Strings v = vouchers();
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[0].substr(9), "I 1 00001 5.00");
    EXPECT_EQ(v[1].substr(9), "R 0 00003 3.00");
    EXPECT_NE(v[0].substr(0, 8), v[1].substr(0, 8)) << "one voucher a row";
    EXPECT_DOUBLE_EQ(kindOne("00001") - before1, -5);
    EXPECT_DOUBLE_EQ(kindOne("00003") - before3, 3);
}

// Del of a row of 12 with an issue voucher: one issue of 12 under the next key, the kind "1"
// totals down by 12; without a voucher only the row goes. Changing a quantity with "N" at the
// voucher question changes only the table (and the item's cost).
TEST_F(StockReview, RowsChangedAndDeletedWithTheirVouchers) {
    const uint32_t twelve = row("00003", 12, 950);
    const uint32_t four = row("00004", 20, 310);
    const double before = kindOne("00003");
    const std::string next = [] {
        xb::dbSelectArea(std::string_view("godown"));
        return kx::nextStockKey();
    }();
    EXPECT_EQ(kx::stock::deleteStockRow(twelve, &adjust), "");
    EXPECT_EQ(vouchers(), Strings{next + " I 1 00003 12.00"});
    EXPECT_DOUBLE_EQ(kindOne("00003") - before, -12);
    EXPECT_EQ(rows(), Strings{"00004 20.00"});

    EXPECT_EQ(kx::stock::saveStockRow(four, "", "", 25, 320, nullptr), "");
    EXPECT_EQ(rows(), Strings{"00004 25.00"});
    EXPECT_EQ(vouchers().size(), 1u) << "no voucher";
    EXPECT_DOUBLE_EQ(kindOne("00004"), stockOf("stock1", "1", "00004"));
    // With a voucher the difference is received.
    EXPECT_EQ(kx::stock::saveStockRow(four, "", "", 27, 320, &adjust), "");
    EXPECT_EQ(vouchers().back().substr(9), "R 0 00004 2.00");
    // The same quantity posts nothing; a refused quantity changes nothing.
    EXPECT_EQ(kx::stock::saveStockRow(four, "", "", 27, 330, &adjust), "");
    EXPECT_EQ(vouchers().size(), 2u);
    EXPECT_EQ(kx::stock::saveStockRow(four, "", "", -1, 330, &adjust), "Invalid stock");
    EXPECT_EQ(kx::stock::saveStockRow(four, "", "", 1, -5, &adjust), "Invalid price:");
    EXPECT_EQ(rows(), Strings{"00004 27.00"});
    // A new entry: a stock head only, a known one.
    EXPECT_EQ(kx::stock::saveStockRow(0, "00001", "G0002", 1, 5, nullptr), "Only Stock a/c code permissible");
    EXPECT_EQ(kx::stock::saveStockRow(0, "00001", "09999", 1, 5, nullptr), "Not a valid a/c  code:");
    EXPECT_EQ(kx::stock::saveStockRow(0, "99999", "00001", 1, 5, nullptr), "Not a valid Item code:");
    EXPECT_EQ(kx::stock::saveStockRow(0, "00001", "00001", 2, 5, nullptr), "");
    EXPECT_EQ(rows(), (Strings{"00004 27.00", "00001 2.00"}));
}

// The worked example's table: 00003 at 14 x 950.00 and 00004 at 20 x 310.00. "Y" writes the item
// rows and the head row 34, 19500.00, 573.53 with the stored quantity 34 and zeroes the other heads;
// "X" twice leaves the same table.
TEST_F(StockReview, ThePriceTable) {
    row("00003", 14, 950);
    row("00004", 20, 310);
    kx::closing::HeadTotal other;
    other.qty = 7;
    other.value = 70;
    kx::closing::storeHeadTotals({{"00002", other}}, date, kx::closing::HeadStore::Merge);
    auto cstock = [&] {
        Strings out;
        for (const kxtest::Seen& r : live("cstock"))
            if (r.text("DTE") == date)
                out.push_back(r.text("CTE") + r.text("IIC") + r.text("ISH") + " " +
                              xb::alltrim(kx::MAKESTR(r.num("QTY"), 12, 2)) + " " +
                              xb::alltrim(kx::MAKESTR(r.num("AMT"), 12, 2)) + " " +
                              xb::alltrim(kx::MAKESTR(r.num("RATE"), 12, 2)));
        std::sort(out.begin(), out.end());
        return out;
    };
    auto stored = [](const char* head) {
        for (const kxtest::Seen& r : live("master"))
            if (xb::alltrim(r.text("MCE")) == head) return xb::alltrim(r.text("CA2").substr(0, 12));
        return std::string("?");
    };
    EXPECT_EQ(kx::stock::storePriceTable(true), "");
    const Strings all = {"00000300001 14.00 13300.00 950.00", "00000400001 20.00 6200.00 310.00",
                         "10000000001 34.00 19500.00 573.53", "10000000002 0.00 0.00 0.00"};
    EXPECT_EQ(cstock(), all);
    EXPECT_EQ(stored("00001"), "34.00");
    EXPECT_EQ(stored("00002"), "0.00");
    for (int i = 0; i < 2; ++i) EXPECT_EQ(kx::stock::storePriceTable(false), "");
    EXPECT_EQ(cstock(), all) << "X twice: the same table";
    // A negative quantity blocks the table.
    row("00001", -1);
    EXPECT_EQ(kx::stock::storePriceTable(true), "Remove negative quantity first before storing in stock table");
    EXPECT_EQ(cstock(), all);
}

// The heads' totals as each caller stores them: the valuation zeroes every other head, the
// transfer's "Y" the other heads' rows of the date only, its "X" neither.
TEST_F(StockReview, HeadTotalsAsEachCallerStoresThem) {
    kx::closing::HeadTotal t;
    t.qty = 34;
    t.value = 19500;
    t.rate = 573.53;
    kx::closing::HeadTotal other;
    other.qty = 7;
    other.value = 70;
    other.rate = 10;
    auto state = [&] {
        std::string ca2, amt;
        for (const kxtest::Seen& r : live("master"))
            if (xb::alltrim(r.text("MCE")) == "00002") ca2 = xb::alltrim(r.text("CA2").substr(0, 12));
        for (const kxtest::Seen& r : live("cstock"))
            if (r.text("CTE") == "1" && xb::alltrim(r.text("ISH")) == "00002" && r.text("DTE") == date)
                amt = xb::alltrim(kx::MAKESTR(r.num("AMT"), 12, 2));
        return ca2 + " " + amt;
    };
    struct Case {
        kx::closing::HeadStore how;
        const char* other;
    } const cases[] = {
        {kx::closing::HeadStore::Replace, "0.00 0.00"},
        {kx::closing::HeadStore::Zeroed, "7.00 0.00"},
        {kx::closing::HeadStore::Merge, "7.00 70.00"},
    };
    for (const Case& c : cases) {
        kx::closing::storeHeadTotals({{"00002", other}}, date, kx::closing::HeadStore::Merge);
        ASSERT_EQ(state(), "7.00 70.00");
        kx::closing::storeHeadTotals({{"00001", t}}, date, c.how);
        EXPECT_EQ(state(), c.other) << int(c.how);
    }
}

// Each selection narrows the table: the groups, items, stock heads, godowns and ranges.
TEST_F(StockReview, EachSelectionNarrowsTheTable) {
    row("00001", 5, 10, "00001",
        {{"GR1", Value::str("A")}, {"GR4", Value::str("C0001")}, {"GR5", Value::str("L0001")}});
    row("00002", 50, 20, "00002",
        {{"GR1", Value::str("B")}, {"GR4", Value::str("C0002")}, {"GOD", Value::str("00001")}});
    row("00003", 500, 30, "00001", {{"GR1", Value::str("AB")}, {"GR5", Value::str("L0012")}});
    struct Case {
        const char* var;
        Value value;
        Strings shown;
    };
    const std::vector<Case> cases = {
        {"COMP_I", Value::str("A"), {"00001 5.00"}},
        {"COMP_I", Value::str("B,AB"), {"00002 50.00", "00003 500.00"}},
        {"COMP_S", Value::str("C0002"), {"00002 50.00"}},
        {"COMP_G", Value::str("L0001"), {"00001 5.00"}},
        {"ITEM_S", Value::str("00001,00003"), {"00001 5.00", "00003 500.00"}},
        {"STK_G", Value::array({Value::str("00002")}), {"00002 50.00"}},
        {"SPL_B", Value::array({Value::str("00001")}), {"00002 50.00"}},
        {"BA_1", Value::num(10), {"00002 50.00"}},
        {"BV_1", Value::num(25), {"00003 500.00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.var);
        kx::VR00();
        xb::assignMemvar(c.var, c.value);
        if (std::string(c.var) == "BA_1") xb::assignMemvar("BA_2", Value::num(100));
        if (std::string(c.var) == "BV_1") xb::assignMemvar("BV_2", Value::num(30));
        kx::MRP5SS();
        EXPECT_EQ(rows(), c.shown);
    }
    EXPECT_EQ(kx::stock::rangeRefusal(100, 50), "Last figure exceeds than start figure");
    EXPECT_EQ(kx::stock::rangeRefusal(50, 100), "");
}

// The sheet: a group a stock head with its total; the quantities sheet one line a godown and item
// whatever the stock heads; the selection narrows it.
TEST_F(StockReview, TheClosingStockSheet) {
    row("00003", 14, 950, "00001", {{"GOD", Value::str("00001")}});
    row("00003", 6, 900, "00002", {{"GOD", Value::str("00001")}});
    row("00004", 20, 310, "00001", {{"GOD", Value::str("00001")}});
    auto print = [&](bool quantities) {
        const std::string file = firm + "\\sheet.txt";
        kx::rs::MFNAME.set(Value::str(file));
        kx::rs::SCN1.set(Value::logic(true));
        kx::OPRINT("0");
        kx::stock::printSheet(quantities, false, date);
        kx::OPRINT("1");
        kx::rs::SCN1.set(Value::logic(false));
        std::ifstream in(xb::hostPath(file));
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    };
    const std::string full = print(false);
    EXPECT_NE(full.find("CLOSING STOCK SHEET  As on :"), std::string::npos) << full;
    EXPECT_NE(full.find("C l o s i ng  s t o c k: ("), std::string::npos) << full;
    EXPECT_NE(full.find("13300.00"), std::string::npos) << full;
    EXPECT_NE(full.find("19500.00"), std::string::npos) << "the first head's total: " << full;
    EXPECT_NE(full.find("24900.00"), std::string::npos) << "the grand total: " << full;
    const std::string qty = print(true);
    EXPECT_NE(qty.find("20.00"), std::string::npos) << "00003 merged over its heads: " << qty;
    EXPECT_EQ(qty.find("14.00"), std::string::npos) << qty;
    EXPECT_EQ(qty.find("13300.00"), std::string::npos) << qty;
    xb::assignMemvar("ITEM_S", Value::str("00004"));
    kx::MRP5SS();
    const std::string narrowed = print(false);
    EXPECT_EQ(narrowed.find("13300.00"), std::string::npos) << narrowed;
    EXPECT_NE(narrowed.find("6200.00"), std::string::npos) << narrowed;
}

// Two reviewers on two nodes at once: one holds the table, the other is refused with its node;
// the valuation is refused while a review holds it.
TEST_F(StockReview, TwoReviewersOnTwoNodes) {
    const std::string answers = firm + "\\claim";
    kxtest::runNodes(
        2,
        [&](int n) {
            const std::string work = firm + "\\NODE" + std::to_string(n + 1);
            std::filesystem::create_directories(xb::hostPath(work));
            kx::rs::YDI.set(Value::str(work));
            xb::dbCloseAll();
        },
        [&](int n) {
            const std::string why = kx::closing::claimStock4();
            std::ofstream(xb::hostPath(answers + std::to_string(n + 1) + ".txt")) << why;
        });
    auto read = [&](int n) {
        std::ifstream in(xb::hostPath(answers + std::to_string(n) + ".txt"));
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    };
    const std::string first = read(1), second = read(2);
    const std::string refused = "Closing stock table is being modified at another node :";
    EXPECT_TRUE((first.empty() && second == refused + "1") || (second.empty() && first == refused + "2"))
        << first << "|" << second;
    EXPECT_EQ(kx::closing::valueFromTotals(date, '0', 0), kx::closing::RunResult::Busy);
    EXPECT_EQ(kx::closing::claimStock4().substr(0, refused.size()), refused);
    kx::removeClaim(kx::closing::kStock4ClaimKind, "stock4");
    EXPECT_EQ(kx::closing::claimStock4(), "");
    kx::closing::releaseStock4();
}

// F4 into firm B: a same item takes the rate as its cost; an item B lacks is copied whole; one of
// another name is, when asked, copied under B's next free code (its highest numeric code + 1, not
// the record count) with a link row, which the next run follows. A firm outside the user's firms
// is refused.
TEST_F(StockReview, TheCostMasterOfAnotherFirm) {
    const std::string b = "B0000";
    const std::filesystem::path from = xb::hostPath(firm), to = from.parent_path() / b;
    std::filesystem::copy(from, to, std::filesystem::copy_options::recursive);
    ASSERT_TRUE(xb::dbUseArea(true, "C:\\KX\\sysmain", "sysm_b", 1));
    xb::dbSetIndex("C:\\KX\\sysmain");
    ASSERT_TRUE(xb::dbAppend());
    xb::fieldPut("VN", Value::str("cB"));
    xb::fieldPut("DI", Value::str(b));
    xb::dbCommit();
    xb::dbCloseArea();
    // Firm B: 00001 freed, 00004 under another name.
    ASSERT_TRUE(xb::dbUseArea(true, "C:\\KX\\" + b + "\\product", "prod_b", 1));
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        const std::string code = xb::alltrim(xb::fieldGet("IIC").s());
        xb::rLock();
        if (code == "00001") {
            xb::fieldPut("IIC", Value::str("00000"));
            xb::dbDelete();
        }
        if (code == "00004") xb::fieldPut("IIN", Value::str("CORDLESS MOUSE"));
        xb::dbCommit();
        xb::dbUnlock();
    }
    xb::dbCloseArea();
    auto itemsOfB = [&] {
        Strings out;
        xb::dbUseArea(true, "C:\\KX\\" + b + "\\product", "prod_b", 1);
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (!xb::deleted())
                out.push_back(xb::alltrim(xb::fieldGet("IIC").s()) + " " + xb::alltrim(xb::fieldGet("IIN").s()) + " " +
                              xb::alltrim(kx::MAKESTR(xb::fieldGet("IPE2").n(), 12, 2)));
        xb::dbCloseArea();
        std::sort(out.begin(), out.end());
        return out;
    };
    const Strings before = itemsOfB();
    std::string highest;
    for (const std::string& i : before) highest = std::max(highest, i.substr(0, 5));
    const std::string next = xb::padl(std::to_string(std::atol(highest.c_str()) + 1), 5, '0');
    row("00001", 2, 41000);
    row("00003", 14, 950);
    row("00004", 20, 300);
    int asked = 0;
    auto yes = [&](const std::string& code, const std::string& own, const std::string& theirs) {
        ++asked;
        EXPECT_EQ(code, "00004");
        EXPECT_EQ(xb::alltrim(own), "OPTICAL MOUSE");
        EXPECT_EQ(xb::alltrim(theirs), "CORDLESS MOUSE");
        return true;
    };
    EXPECT_EQ(kx::stock::copyCosts('B', yes), 3);
    EXPECT_EQ(asked, 1);
    const Strings after = itemsOfB();
    auto has = [&](const std::string& line) { return std::find(after.begin(), after.end(), line) != after.end(); };
    EXPECT_TRUE(has("00001 " + xb::alltrim(kx::itemName("00001")) + " 41000.00")) << "copied whole";
    EXPECT_TRUE(has("00003 WIRELESS KEYBOARD 950.00"));
    EXPECT_TRUE(has("00004 CORDLESS MOUSE 310.00")) << "its own item kept";
    EXPECT_TRUE(has(next + " OPTICAL MOUSE 300.00")) << "under the next free code";
    EXPECT_EQ(after.size(), before.size() + 2);
    // The link is followed the next time: no question, no new item.
    xb::dbSelectArea(std::string_view("STOCK4"));
    xb::dbGoBottom();
    xb::rLock();
    xb::fieldPut("DRAT", Value::num(305, 4));
    xb::dbCommit();
    xb::dbUnlock();
    EXPECT_EQ(kx::stock::copyCosts('B', yes), 3);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(itemsOfB().size(), after.size());
    const Strings again = itemsOfB();
    EXPECT_NE(std::find(again.begin(), again.end(), next + " OPTICAL MOUSE 305.00"), again.end());

    EXPECT_EQ(kx::stock::costMasterRefusal('A'), "Target business unit must be another firm");
    kx::rs::TFIRMS.set(Value::str("A"));
    EXPECT_EQ(kx::stock::costMasterRefusal('B'), "Un-authorised Accessing");
    kx::rs::TFIRMS.set(Value::str("AB"));
    EXPECT_EQ(kx::stock::costMasterRefusal('B'), "");
    kx::rs::TFIRMS.set(Value::str(""));
    EXPECT_EQ(kx::stock::costMasterRefusal('Q'), "Not a valid business unit code:");
}

}  // namespace
