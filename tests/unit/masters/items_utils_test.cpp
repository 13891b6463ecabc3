// Item utilities on the demo firm with its saved bills: prices changed with rounding, items and
// groups merged with everything naming them (refused while another copy works in the firm, as a
// second process shows), fields copied from a base item, raw-material ratios and commission rules.
#include <gtest/gtest.h>
#include <unistd.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "core/copies.h"
#include "core/fields.h"
#include "core/locking.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "masters/items_utils.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/strings.h"
#include "support/demo_firm.h"
#include "support/nodes.h"
#include "support/tables.h"

namespace {

using xb::Value;

// withSavedBills asks the demo firm for saved sale and purchase bills, which the merge tests count
// and move.
class ItemUtils : public kxtest::DemoFirm {
protected:
    void SetUp() override {
        // It is set before DemoFirm::SetUp because the base builds the firm during that call.
        withSavedBills = true;
        DemoFirm::SetUp();
        if (HasFatalFailure()) return;
        kx::rs::XVN.set(Value::str("cA"));  // as the firm opening sets it
        for (const char* t : {"product", "bills", "pbills", "stock1", "stock2", "bprod", "area1", "fixcomm", "drate",
                              "packing", "order", "scheme"})
            open(t);
    }
    // The live rows of alias whose field (characters from..from+4) is code.
    static int rowsNaming(const char* alias, const char* field, const std::string& code, int from = 0) {
        xb::dbSelectArea(std::string_view(alias));
        int n = 0;
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            n += xb::substr(kx::ftext(field), from + 1, 5, true) == code ? 1 : 0;
        return n;
    }
    // The sum of a number field over the live rows of a totals table for an item.
    static double totalOf(const char* alias, const std::string& item, const char* field) {
        xb::dbSelectArea(std::string_view(alias));
        double sum = 0;
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (kx::ftext("CDE") == item) sum += kx::fnum(field);
        return sum;
    }
    // ASSERT inside this void helper ends only the helper; the test continues after a failed
    // append.
    static void append(const char* alias, const std::map<std::string, Value>& fields) {
        xb::dbSelectArea(std::string_view(alias));
        ASSERT_TRUE(xb::dbAppend());
        for (const auto& [f, v] : fields) xb::fieldPut(f, v);
        xb::dbCommit();
        xb::dbUnlock();
    }
    // The clean-shutdown flag of the firm's row.
    static std::string cleanFlag() {
        // The current area is put back afterwards, so callers can check the flag between steps;
        // "?" means the firm has no sysmain row.
        const int here = xb::currentArea();
        xb::dbSelectArea(std::string_view("sysmain"));
        const std::string flag = xb::dbLocate("VN = 'cA'") ? kx::ftext("CH2") : "?";
        xb::dbSelectArea(here);
        return flag;
    }
    static double price(const std::string& item, const char* field) {
        // Product keys are five characters wide, so the item is padded before the seek.
        return kx::seekNumber("product", xb::padr(item, 5), field);
    }
};

// The rounding figure is in hundredths: 94 raised 7.69 % is 101.2286, which rounds to 101.25 with
// 5, 101.23 with 1, 101.00 with 100, and also 101.00 with 0.
TEST_F(ItemUtils, PriceChangeRoundsToTheFigureGiven) {
    struct Case {
        double base, percent, rounding, want;
    } cases[] = {
        {94.00, 7.69, 5, 101.25}, {94.00, 7.69, 100, 101.00}, {94.00, 7.69, 1, 101.23},
        {94.00, 7.69, 0, 101.00}, {1250.00, 10, 1, 1375.00},  {100.00, -12.5, 10, 87.50},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(kx::changedPrice(c.base, c.percent, c.rounding), c.want)
            << c.base << " " << c.percent << "% rounding " << c.rounding;

    // Price list-1 of the keyboard (1250.00) raised 10 % into price list-2; the mouse untouched.
    EXPECT_EQ(kx::changeItemPrices({"00003"}, "IPE1", "IPE1A", 10, 100), 1);
    EXPECT_DOUBLE_EQ(price("00003", "IPE1A"), 1375.00);
    EXPECT_DOUBLE_EQ(price("00003", "IPE1"), 1250.00);
    EXPECT_DOUBLE_EQ(price("00004", "IPE1A"), 0);
}

// The mouse (00004) merged into the keyboard (00003): its sale and purchase lines of both calendar
// years, its recipe, price-table and commission rows take the keyboard's code; its day and month
// totals are added into the keyboard's; the mouse is gone and the firm is marked for the rebuild.
TEST_F(ItemUtils, MergingAnItemMovesEverythingNamingIt) {
    // A sale line of the mouse dated in the next calendar year.
    xb::dbSelectArea(std::string_view("bills"));
    // Every field of one mouse sale line is copied, and the copy is moved into a later year, so
    // the merge has to reach lines of both years.
    std::map<std::string, Value> line;
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (kx::ftext("BIC") == "00004") {
            for (const xb::FieldDef& f : xb::dbStruct()) line[f.name] = xb::fieldGet(f.name);
            break;
        }
    ASSERT_FALSE(line.empty()) << "the demo sells the mouse";
    line["BDE"] = Value::str("20280110");
    append("bills", line);
    // Rows naming the mouse are added to the recipe, price-rate, lot, order, scheme and commission
    // tables so that each move can be checked.
    append("bprod", {{"ACT0", Value::str("a")},
                     {"IIC", Value::str("00001")},
                     {"IIC1", Value::str("00004")},
                     {"QTY", Value::num(2)}});
    append("drate", {{"ACT", Value::str("1")},
                     {"BSC", Value::str("S0001")},
                     {"BIC", Value::str("OPTIC00004")},
                     {"BPE", Value::num(440)}});
    append("packing", {{"IIC", Value::str("00004")}, {"LOTNO", Value::str("L-7")}, {"ROEN", Value::str("z000001")}});
    append("order", {{"OPC", Value::str("00004")}, {"OEN", Value::str("o000001")}});
    append("scheme", {{"SSC", Value::str("0")},
                      {"SCC", Value::str("C0000")},
                      {"SIGF", Value::str("0")},
                      {"SIGC", Value::str("00004")},
                      {"FIGC", Value::str("00004")},
                      {"ENT", Value::num(1)}});
    // A scheme on a stock group whose code reads like the item's stays.
    append("scheme", {{"SSC", Value::str("0")},
                      {"SCC", Value::str("C0000")},
                      {"SIGF", Value::str("1")},
                      {"SIGC", Value::str("00004")},
                      {"ENT", Value::num(2)}});
    append("fixcomm", {{"ITMFIX", Value::str("0")},
                       {"ITMCODE", Value::str("OPTIC00004")},
                       {"WTRFIX", Value::str("1")},
                       {"WTRCODE", Value::str("**********")},
                       {"RATE", Value::num(2)}});

    // Counts of both items are taken before the merge; afterwards the keyboard must hold the sum.
    const int sales = rowsNaming("bills", "BIC", "00003") + rowsNaming("bills", "BIC", "00004");
    const int purchases = rowsNaming("pbills", "BIC", "00003") + rowsNaming("pbills", "BIC", "00004");
    ASSERT_GE(rowsNaming("bills", "BIC", "00004"), 2);
    ASSERT_GE(rowsNaming("pbills", "BIC", "00004"), 1);
    std::map<std::string, double> totals;
    for (const char* t : {"stock1", "stock2"})
        for (const char* f : {"CRAT", "DRAT", "CRAT1", "DRAT1"})
            totals[std::string(t) + f] = totalOf(t, "00003", f) + totalOf(t, "00004", f);
    // A nonzero stock total makes the later check of added totals meaningful.
    ASSERT_GT(totals["stock2DRAT"], 0);

    std::string why;
    // The merge moves from the first code to the second; on refusal why holds the reason.
    ASSERT_TRUE(kx::mergeCodes(kx::MergeKind::Item, "00004", "00003", &why)) << why;

    EXPECT_EQ(rowsNaming("bills", "BIC", "00004"), 0);
    EXPECT_EQ(rowsNaming("bills", "BIC", "00003"), sales) << "both years' lines moved";
    EXPECT_EQ(rowsNaming("pbills", "BIC", "00004"), 0);
    EXPECT_EQ(rowsNaming("pbills", "BIC", "00003"), purchases);
    EXPECT_EQ(rowsNaming("packing", "IIC", "00004"), 0) << "lots";
    EXPECT_EQ(rowsNaming("packing", "IIC", "00003"), 1);
    EXPECT_EQ(rowsNaming("order", "OPC", "00003"), 1) << "orders";
    EXPECT_EQ(rowsNaming("scheme", "FIGC", "00003"), 1) << "the free item";
    EXPECT_EQ(rowsNaming("scheme", "SIGC", "00003"), 1) << "the item-wise scheme";
    EXPECT_EQ(rowsNaming("scheme", "SIGC", "00004"), 1) << "the stock-group scheme";
    EXPECT_EQ(rowsNaming("bprod", "IIC1", "00004"), 0);
    EXPECT_EQ(rowsNaming("bprod", "IIC1", "00003"), 1);
    for (const char* alias : {"drate", "fixcomm"}) {
        const char* field = std::string_view(alias) == "drate" ? "BIC" : "ITMCODE";
        // These two tables keep a five-character prefix ahead of the code, so the code is read
        // from character 5 onward.
        EXPECT_EQ(rowsNaming(alias, field, "00004", 5), 0) << alias;
        xb::dbSelectArea(std::string_view(alias));
        xb::dbGoTop();
        EXPECT_EQ(kx::ftext(field), "WIREL00003") << alias << ": the new item's name and code";
    }
    for (const char* t : {"stock1", "stock2"}) {
        EXPECT_EQ(rowsNaming(t, "CDE", "00004"), 0) << t;
        for (const char* f : {"CRAT", "DRAT", "CRAT1", "DRAT1"})
            EXPECT_NEAR(totalOf(t, "00003", f), totals[std::string(t) + f], 0.001) << t << " " << f;
    }
    EXPECT_EQ(kx::seekText("product", "00004", "IIC"), "") << "the old item is gone";
    EXPECT_EQ(kx::seekText("product", "00003", "IIC"), "00003");
    EXPECT_EQ(cleanFlag(), "N") << "the rebuild is asked for";
}

TEST_F(ItemUtils, MergeRefusalsLeaveTheTablesAsTheyWere) {
    // Snapshots of the tables and the flag show that a refused merge changes nothing.
    const kxtest::Rows bills = kxtest::liveRows("bills"), items = kxtest::liveRows("product");
    const std::string flag = cleanFlag();
    struct Case {
        const char *from, *to, *why;
    } cases[] = {
        {"00004", "00004", "Old and new item are the same"},
        {"00009", "00003", "Not a valid Item code:00009"},
        {"00004", "", "Not a valid Item code:"},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_FALSE(kx::mergeCodes(kx::MergeKind::Item, c.from, c.to, &why)) << c.from << ">" << c.to;
        EXPECT_EQ(why, c.why);
    }
    EXPECT_EQ(kxtest::liveRows("bills"), bills);
    EXPECT_EQ(kxtest::liveRows("product"), items);
    EXPECT_EQ(cleanFlag(), flag) << "no rebuild asked for";
}

TEST_F(ItemUtils, MergingAStockGroupMovesItsItems) {
    append("area1", {{"ACE", Value::str("C0001")}, {"ANE", Value::str("COMPUTERS")}});
    append("area1", {{"ACE", Value::str("C0002")}, {"ANE", Value::str("PERIPHERALS")}});
    append("area1", {{"ACE", Value::str("L0001")}, {"ANE", Value::str("SMALL")}});
    // The product file is locked as a whole while every row is rewritten, and unlocked after the
    // commit.
    xb::dbSelectArea(std::string_view("product"));
    kx::FILELOCK();
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        // Items up to 00002 go to C0001 and the rest to C0002; every item has L0001 in IGP5.
        xb::fieldPut("IGP3", Value::str(kx::ftext("IIC") <= "00002" ? "C0001" : "C0002"));
        xb::fieldPut("IGP5", Value::str("L0001"));
    }
    xb::dbCommit();
    kx::UN_LOCK();
    std::string why;
    // The merge into L0001 is refused with the message shown.
    EXPECT_FALSE(kx::mergeCodes(kx::MergeKind::StockGroup, "C0001", "L0001", &why));
    EXPECT_EQ(why, "Such stock group does not exists");
    ASSERT_TRUE(kx::mergeCodes(kx::MergeKind::StockGroup, "C0001", "C0002", &why)) << why;
    const int items = int(kxtest::liveRows("product").size());
    EXPECT_EQ(rowsNaming("product", "IGP3", "C0002"), items);
    // The merge rewrites IGP3 only, so IGP5 still names L0001 on every item.
    EXPECT_EQ(rowsNaming("product", "IGP5", "L0001"), items) << "the other group stays";
    EXPECT_EQ(kx::seekText("area1", "C0001", "ACE"), "");
    EXPECT_EQ(kx::seekText("area1", "C0002", "ACE"), "C0002");
}

// Another copy of the programs working in the firm (a second process registered with the firm
// open) refuses the merge and nothing moves; once it has ended, the merge runs.
TEST_F(ItemUtils, AMergeWaitsForTheOtherNodesToLeave) {
    int up[2], done[2];
    ASSERT_EQ(::pipe(up), 0);
    ASSERT_EQ(::pipe(done), 0);
    const kxtest::Rows bills = kxtest::liveRows("bills");
    // Node 0 registers as a copy working in the firm and waits; node 1 tries the merge only once
    // the up pipe says node 0 is registered, then lets it end through the done pipe.
    kxtest::runNodes(
        2, [](int) {},
        [&](int n) {
            char c = 'x';
            if (n == 0) {
                ASSERT_TRUE(kx::registerCopy());
                kx::setCopyFirm(kx::rs::XVN.text());
                ASSERT_EQ(::write(up[1], &c, 1), 1);
                ASSERT_EQ(::read(done[0], &c, 1), 1);
                kx::endCopy();
                return;
            }
            ASSERT_EQ(::read(up[0], &c, 1), 1);
            std::string why;
            EXPECT_FALSE(kx::mergeCodes(kx::MergeKind::Item, "00004", "00003", &why));
            EXPECT_EQ(why, "Other nodes are working in this firm");
            EXPECT_EQ(kxtest::liveRows("bills"), bills);
            ASSERT_EQ(::write(done[1], &c, 1), 1);
        });
    // The pipes are closed so the descriptors do not carry into later tests.
    for (int fd : {up[0], up[1], done[0], done[1]}) ::close(fd);
    EXPECT_EQ(kxtest::liveRows("bills"), bills);
    EXPECT_EQ(kx::seekText("product", "00004", "IIC"), "00004");
    std::string why;
    // With the other copy gone, the same merge now runs and moves the lines.
    EXPECT_TRUE(kx::mergeCodes(kx::MergeKind::Item, "00004", "00003", &why)) << why;
    EXPECT_EQ(rowsNaming("bills", "BIC", "00004"), 0);
}

TEST_F(ItemUtils, ChangeMultipleFieldsCopiesOnlyTheFlaggedFields) {
    // Rows of the menu table naming an expression or no field of product are not offered.
    {
        const int here = xb::currentArea();
        ASSERT_TRUE(xb::dbUseArea(true, "C:\\KX\\sys2a", "SYS2A", 1));
        ASSERT_TRUE(xb::dbSetIndex("C:\\KX\\nn"));
        for (const auto& [caption, field, nr] : {std::tuple{"Twice the price", "IPE1*2", 71.0},
                                                 {"Party name", "MASTER->MNE", 72.0},
                                                 {"No such field", "NOFIELD", 73.0}}) {
            ASSERT_TRUE(xb::dbAppend());
            xb::fieldPut("NN", Value::str("i0A"));
            xb::fieldPut("ND", Value::str(caption));
            xb::fieldPut("ND1", Value::str(field));
            xb::fieldPut("NR", Value::num(nr));
        }
        xb::dbCommit();
        xb::dbCloseArea();
        xb::dbSelectArea(here);
    }
    const std::vector<kx::CopyableField> fields = kx::copyableItemFields();
    ASSERT_FALSE(fields.empty());
    xb::dbSelectArea(std::string_view("product"));
    // Every offered field must exist in product, since copyItemFields writes to it by name.
    for (const kx::CopyableField& f : fields) EXPECT_GT(xb::fieldPos(f.field), 0) << f.field;
    bool priceOffered = false;
    for (const kx::CopyableField& f : fields) {
        priceOffered = priceOffered || f.field == "IPE1";
        EXPECT_NE(f.caption, "Twice the price");
        EXPECT_NE(f.caption, "Party name");
        EXPECT_NE(f.caption, "No such field");
    }
    EXPECT_TRUE(priceOffered);

    // With no field flagged nothing is written and the count is 0; 00004 keeps its IPE1 of 450.
    EXPECT_EQ(kx::copyItemFields("00003", {"00003", "00004"}, {}), 0) << "no field flagged";
    EXPECT_DOUBLE_EQ(price("00004", "IPE1"), 450);
    // The base item in the target list is not counted, so three targets give 2; only IPE1 and IPE2
    // are copied.
    EXPECT_EQ(kx::copyItemFields("00003", {"00003", "00004", "00002"}, {"IPE1", "IPE2"}), 2);
    for (const char* item : {"00004", "00002"}) {
        EXPECT_DOUBLE_EQ(price(item, "IPE1"), 1250) << item;
        EXPECT_DOUBLE_EQ(price(item, "IPE2"), 940) << item;
    }
    EXPECT_EQ(kx::seekText("product", "00004", "IIN"), "OPTICAL MOUSE") << "a field not flagged stays";
}

TEST_F(ItemUtils, ARatioOfZeroCancelsTheRow) {
    kx::ItemPart p;
    p.kind = "a", p.item = "00001", p.part = "00004", p.act = "0", p.qty = 3;
    // A nonzero ratio stores one row for item 00001 with part 00004.
    ASSERT_TRUE(kx::storeItemPart(p));
    const std::vector<kx::ItemPart> before = kx::itemParts("a", "00001");
    ASSERT_EQ(before.size(), 1u);
    EXPECT_DOUBLE_EQ(before[0].qty, 3);

    kx::ItemPart fresh = p;
    fresh.part = "00003", fresh.qty = 0;
    // A new row with ratio 0 is refused and not stored, so the item keeps its one row.
    EXPECT_FALSE(kx::storeItemPart(fresh)) << "Ratio cancelled";
    ASSERT_EQ(kx::itemParts("a", "00001").size(), 1u) << "the item's rows stay";

    kx::ItemPart changed = before[0];
    changed.qty = 0;
    // Setting an existing row to 0 is refused too, but removes that row, leaving the item with no
    // parts.
    EXPECT_FALSE(kx::storeItemPart(changed));
    EXPECT_TRUE(kx::itemParts("a", "00001").empty()) << "a modified row of 0 is removed";
}

// The expense heads of an item's production cost: accounts of the trading (goods "G") and
// profit-and-loss (expenses "E") schedules and the stock heads ("0"); a party, a bank, a tax head
// or an unknown code is refused.
TEST_F(ItemUtils, ExpenseHeadsAreTradingOrProfitAndLossHeads) {
    const struct {
        const char* code;
        const char* refusal;
    } cases[] = {
        {"E0004", ""},
        {"G0001", ""},
        {"00001", ""},
        {"S0001", "Such account not exists"},
        {"A0001", "Such account not exists"},
        {"C0001", "Such account not exists"},
        {"ZZ999", "Such account not exists"},
        {"09999", "Such account not exists"},
        {"", "Such account not exists"},
    };
    // An empty result means the head is accepted; any other result is the refusal message.
    for (const auto& c : cases) EXPECT_EQ(kx::expenseHeadRefusal(c.code), c.refusal) << c.code;
}

TEST_F(ItemUtils, CommissionRulesKeepItemAndSalesman) {
    kx::CommissionRule one;
    one.item = "00003", one.allSalesmen = true, one.rate = 2.5, one.method = "1";
    // One rule is for item 00003 for every salesman and the other covers all items; they are
    // stored in the opposite order from the order expected back.
    kx::storeCommissionRule(one);
    kx::CommissionRule all;
    all.allItems = true, all.allSalesmen = true, all.rate = 1, all.method = "0";
    kx::storeCommissionRule(all);
    const std::vector<kx::CommissionRule> rules = kx::commissionRules();
    ASSERT_EQ(rules.size(), 2u);
    // Rules come back with the single-item rule first.
    EXPECT_FALSE(rules[0].allItems) << "one item before all items";
    EXPECT_EQ(rules[0].item, "00003");
    EXPECT_DOUBLE_EQ(rules[0].rate, 2.5);
    xb::dbSelectArea(std::string_view("fixcomm"));
    std::vector<std::string> keys;
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        keys.push_back(kx::ftext("ITMFIX") + kx::ftext("ITMCODE") + kx::ftext("WTRFIX") + kx::ftext("WTRCODE") +
                       kx::ftext("METHOD"));
    // The all-items rule is stored with ITMFIX "1" and stars as its code; the single-item rule
    // gets ITMFIX "0" and the name prefix before the code, and METHOD ends each key.
    EXPECT_EQ(keys, (std::vector<std::string>{"0WIREL000031**********1", "1**********1**********0"}));
}

}  // namespace
