// Enquiries, quotations and orders on the demo firm: keys and numbers of new entries, the saved
// rows and texts, removal with Y and X, the executed flag, an enquiry to several suppliers, the
// specification lines of the "@" variant, the line account of an inter-state party, two nodes
// saving at once, and the orderable quantity of purchase orders.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "backoffice/orders.h"
#include "core/fields.h"
#include "core/libstate.h"
#include "core/numbering.h"
#include "core/runstate.h"
#include "runtime/dbf/dbf.h"
#include "runtime/sys/paths.h"
#include "runtime/value/strings.h"
#include "sales/billutils.h"
#include "support/demo_firm.h"
#include "support/nodes.h"

namespace {

using xb::Value;

// One row of an order table as the test reads it.
struct OrdersRow {
    uint32_t rec = 0;
    std::string key, line, item, flag, party, taken;
    double number = 0, qty = 0, executed = 0, rate = 0;
};

class Orders : public kxtest::DemoFirm {
protected:
    void SetUp() override {
        DemoFirm::SetUp();
        if (HasFatalFailure()) return;
        openOrderTables();
        year = xb::dateToDtos(kx::rs::DATE1.value().j()).substr(0, 4);
    }
    void TearDown() override {
        tables.reset();
        DemoFirm::TearDown();
    }
    void openOrderTables() {
        tables = std::make_unique<kx::OrderTables>(*kx::orderKind(5));
        ASSERT_TRUE(tables->ok());
        extra = std::make_unique<kx::OrderTables>(*kx::orderKind(2));
        ASSERT_TRUE(extra->ok());
        // Quotations and customer orders keep raw-material rows.
        quotes = std::make_unique<kx::OrderTables>(*kx::orderKind(3));
        ASSERT_TRUE(quotes->ok());
    }
    // A day of the firm's first month, "yyyy04dd".
    std::string day(int d) const { return year + "04" + (d < 10 ? "0" : "") + std::to_string(d); }

    static kx::OrderEntryLine line(const std::string& item, double qty, double rate, double discount = 0) {
        kx::OrderEntryLine l;
        l.item = item;
        l.qty = qty;
        l.rate = rate;
        l.discount = discount;
        l.account = "G0002";
        return l;
    }
    // A new entry as the screen opens it: the provisional key and number.
    kx::OrderEntry fresh(int pch1, const std::string& party, const std::string& date) {
        kx::OrderEntry e;
        e.pch1 = pch1;
        e.party = party;
        e.date = date;
        e.key = kx::nextEntryKey(*kx::orderKind(pch1));
        kx::rs::MFILE.set(Value::str(kx::orderKind(pch1)->table));
        e.number = kx::ADDNUM(e.series, e.date, "o");
        return e;
    }
    static std::vector<OrdersRow> rows(const char* table) {
        std::vector<OrdersRow> out;
        xb::dbSelectArea(std::string_view(table));
        xb::dbSetOrder(2);
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
            if (xb::deleted()) continue;
            OrdersRow r;
            r.rec = xb::recNo();
            r.key = xb::fieldGet("OEN").s();
            r.line = xb::fieldGet("OREC1").s();
            r.item = xb::alltrim(xb::fieldGet("OPC").s());
            r.flag = xb::fieldGet("FLG").s();
            r.party = xb::alltrim(xb::fieldGet("OBC").s());
            r.taken = xb::alltrim(xb::fieldGet("SUPLO").s());
            r.number = xb::fieldGet("VNO").n();
            r.qty = xb::fieldGet("OQY").n();
            r.executed = xb::fieldGet("OEX").n();
            r.rate = xb::fieldGet("OPE").n();
            out.push_back(r);
        }
        return out;
    }
    // A stock day total of an item: quantity in (negative: out).
    static void stockOn(const std::string& item, const std::string& date, double qty) {
        xb::dbSelectArea(std::string_view("stock1"));
        ASSERT_TRUE(xb::dbAppend());
        xb::fieldPut("CTE", Value::str("0"));
        xb::fieldPut("CDE", Value::str(item));
        xb::fieldPut("CDE1", Value::str("G0002"));
        xb::fieldPut("DTE", Value::str(date));
        xb::fieldPut(qty >= 0 ? "CRAT" : "DRAT", Value::num(qty >= 0 ? qty : -qty));
        xb::dbCommit();
        xb::dbUnlock();
    }
    static void itemValue(const std::string& item, const char* field, const Value& v) {
        xb::dbSelectArea(std::string_view("product"));
        xb::dbSetOrder(1);
        ASSERT_TRUE(xb::dbSeek(Value::str(item), 0));
        ASSERT_TRUE(xb::dbRLock());
        xb::fieldPut(field, v);
        xb::dbCommit();
        xb::dbUnlock();
    }
    static void itemNumber(const std::string& item, const char* field, double v) {
        itemValue(item, field, Value::num(v));
    }
    // A row appended to the table (open under its name) with the texts of fields.
    static void appendTexts(const char* table, const std::vector<std::pair<const char*, std::string>>& fields) {
        xb::dbSelectArea(std::string_view(table));
        ASSERT_TRUE(xb::dbAppend());
        for (const auto& [f, v] : fields) xb::fieldPut(f, Value::str(v));
        xb::dbCommit();
        xb::dbUnlock();
    }
    static void minimumOrder(const std::string& item, double qty) { itemNumber(item, "ODQTY", qty); }
    // A saved entry of one line; its first row's record.
    uint32_t saved(int pch1, const std::string& party, const std::string& date, const std::string& item, double qty,
                   double executed = 0) {
        kx::OrderEntry e = fresh(pch1, party, date);
        kx::OrderEntryLine l = line(item, qty, 100);
        l.executed = executed;
        e.lines = {l};
        const kx::OrderSaved s = kx::saveOrderEntry(e, false);
        EXPECT_TRUE(s.why.empty()) << s.why;
        for (const OrdersRow& r : rows(kx::orderKind(pch1)->table))
            if (r.key == e.key) return r.rec;
        return 0;
    }

    // The live raw-material rows: "key+line kind item" each, in record order.
    static std::vector<std::string> rawRowsNow() {
        std::vector<std::string> out;
        xb::dbSelectArea(std::string_view("rawfile"));
        xb::dbSetOrder(0);
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (!xb::deleted())
                out.push_back(xb::alltrim(xb::fieldGet("OEN").s()) + " " + xb::fieldGet("ACT").s() + " " +
                              xb::alltrim(xb::fieldGet("IIC").s()));
        std::sort(out.begin(), out.end());
        return out;
    }
    static kx::RawRow raw(const std::string& item, double composition) {
        kx::RawRow r;
        r.item = item;
        r.composition = composition;
        r.price = 100;
        return r;
    }

    std::unique_ptr<kx::OrderTables> tables, extra, quotes;
    std::string year;
};

TEST_F(Orders, TheWorkedOrderSavesTwoOutstandingRowsWithItsTexts) {
    EXPECT_EQ(kx::nextEntryKey(*kx::orderKind(4)), "a0000001") << "the first entry of an empty table";
    kx::OrderEntry e = fresh(4, "S0001", day(10));
    e.texts["01"] = "PO-77 DT 09/04";
    e.texts["02"] = "Please supply at the earliest.";
    e.lines = {line("00003", 10, 1250), line("00004", 20, 449.90, 5)};
    const kx::OrderSaved s = kx::saveOrderEntry(e, false);
    ASSERT_TRUE(s.why.empty()) << s.why;
    EXPECT_FALSE(s.numberMoved);
    const std::vector<OrdersRow> r = rows("order");
    ASSERT_EQ(r.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(r[i].key, "a0000001");
        EXPECT_EQ(r[i].line, i == 0 ? "001" : "002");
        EXPECT_EQ(r[i].flag, "1");
        EXPECT_EQ(r[i].executed, 0);
        EXPECT_EQ(r[i].number, 1);
        EXPECT_EQ(r[i].party, "S0001");
    }
    EXPECT_EQ(r[1].rate, 449.90);
    EXPECT_EQ(kx::readLongText("a000000101"), "PO-77 DT 09/04");
    EXPECT_EQ(kx::readLongText("a000000102"), "Please supply at the earliest.");

    kx::OrderEntry back;
    ASSERT_TRUE(kx::loadOrderEntry(*kx::orderKind(4), "a0000001", back));
    ASSERT_EQ(back.lines.size(), 2u);
    EXPECT_EQ(back.lines[1].discount, 5);
    EXPECT_EQ(back.texts["01"], "PO-77 DT 09/04");

    // Edited: the lines are written again under the same key and number.
    back.lines.pop_back();
    back.lines[0].executed = 10;
    ASSERT_TRUE(kx::saveOrderEntry(back, true).why.empty());
    const std::vector<OrdersRow> after = rows("order");
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].key, "a0000001");
    EXPECT_EQ(after[0].flag, "0") << "nothing outstanding";
    EXPECT_EQ(kx::nextEntryKey(*kx::orderKind(4)), "a0000002");
}

// The raw-material formula and despatch schedule of the lines of quotations and customer orders
// are saved with the entry under entry key + line number, read back with it, follow their line
// when an earlier line is removed, and go with the line or the whole entry.
TEST_F(Orders, RawMaterialRowsFollowTheLinesOfTheEntry) {
    struct Case {
        int pch1;
        const char* key;
    };
    for (const Case c : {Case{4, "a0000001"}, Case{3, "d0000001"}}) {
        SCOPED_TRACE(c.key);
        const std::string k = c.key;
        kx::OrderEntry e = fresh(c.pch1, "S0001", day(10));
        kx::OrderEntryLine a = line("00003", 10, 1250), b = line("00004", 20, 450);
        a.formula = {raw("00001", 60), raw("00002", 40)};
        kx::RawRow part;
        part.part = 10;
        a.schedule = {part};
        b.formula = {raw("00001", 100)};
        e.lines = {a, b};
        ASSERT_TRUE(kx::saveOrderEntry(e, false).why.empty());
        ASSERT_EQ(e.key, k);
        EXPECT_EQ(rawRowsNow(),
                  (std::vector<std::string>{k + "001 A 00001", k + "001 A 00002", k + "001 B ", k + "002 A 00001"}));
        kx::OrderEntry back;
        ASSERT_TRUE(kx::loadOrderEntry(*kx::orderKind(c.pch1), k, back));
        ASSERT_EQ(back.lines.size(), 2u);
        ASSERT_EQ(back.lines[0].formula.size(), 2u);
        EXPECT_EQ(back.lines[0].formula[1].composition, 40);
        ASSERT_EQ(back.lines[0].schedule.size(), 1u);
        EXPECT_EQ(back.lines[0].schedule[0].part, 10);
        // The first line removed in the entry: the second becomes line 001 with its rows.
        back.lines.erase(back.lines.begin());
        back.lines[0].lineNo = "001";
        ASSERT_TRUE(kx::saveOrderEntry(back, true).why.empty());
        EXPECT_EQ(rawRowsNow(), (std::vector<std::string>{k + "001 A 00001"}));
        // A second entry, then Y on one of its lines and X on the first entry.
        kx::OrderEntry two = fresh(c.pch1, "S0001", day(11));
        two.lines = {b, b};
        ASSERT_TRUE(kx::saveOrderEntry(two, false).why.empty());
        std::vector<uint32_t> second, first;
        for (const OrdersRow& r : rows(kx::orderKind(c.pch1)->table))
            (r.key == two.key ? second : first).push_back(r.rec);
        ASSERT_EQ(second.size(), 2u);
        kx::removeOrderRows(*kx::orderKind(c.pch1), {second[1]}, false);
        kx::removeOrderRows(*kx::orderKind(c.pch1), first, true);
        EXPECT_EQ(rawRowsNow(), (std::vector<std::string>{two.key + "001 A 00001"}));
        kx::removeOrderRows(*kx::orderKind(c.pch1), {second[0]}, true);
        EXPECT_TRUE(rawRowsNow().empty());
    }
}

// A line's hire days, the "@" pieces and length and the agent's commission are saved and read back.
TEST_F(Orders, HireDaysPiecesLengthAndCommissionAreKept) {
    kx::OrderEntry e = fresh(4, "S0001", day(10));
    kx::OrderEntryLine l = line("00003", 10, 1250);
    l.days = 7;
    l.pieces = 12;
    l.length = 36.5;
    l.extra = std::string("40     20     5      3      ");
    l.commission = 2.5;
    l.commissionBase = "1";
    l.commissionOn = "2";
    e.lines = {l};
    ASSERT_TRUE(kx::saveOrderEntry(e, false).why.empty());
    kx::OrderEntry back;
    ASSERT_TRUE(kx::loadOrderEntry(*kx::orderKind(4), e.key, back));
    ASSERT_EQ(back.lines.size(), 1u);
    const kx::OrderEntryLine& b = back.lines[0];
    EXPECT_EQ(b.days, 7);
    EXPECT_EQ(b.pieces, 12);
    EXPECT_EQ(b.length, 36.5);
    EXPECT_EQ(b.extra, l.extra);
    EXPECT_EQ(b.commission, 2.5);
    EXPECT_EQ(b.commissionBase, "1");
    EXPECT_EQ(b.commissionOn, "2");
}

// A publisher's purchase order starts at the publisher (the first five characters of the stock
// group's name) of the first customer-order line not yet taken; none when every line is taken.
TEST_F(Orders, APublishersOrderStartsAtThePublisherOfTheFirstLineToOrder) {
    EXPECT_EQ(kx::publisherParty(), "") << "no customer order";
    appendTexts("area1", {{"ACE", "C0009"}, {"ANE", "S0002 PUBLISHERS"}});
    itemValue("00004", "IGP3", Value::str("C0009"));
    const uint32_t first = saved(4, "S0001", day(10), "00004", 5);
    EXPECT_EQ(kx::publisherParty(), "S0002");
    xb::dbSelectArea(std::string_view("order"));
    xb::dbGoTo(first);
    ASSERT_TRUE(xb::dbRLock());
    xb::fieldPut("SUPLO", Value::str("Y"));
    xb::dbCommit();
    xb::dbUnlock();
    EXPECT_EQ(kx::publisherParty(), "") << "the line is taken";
}

// Two entries opened with one provisional key and number: the second save takes the next ones and
// says its number moved; a number typed by hand is kept.
TEST_F(Orders, ProvisionalKeysAndNumbersMoveAtTheSave) {
    kx::OrderEntry a = fresh(4, "S0001", day(10)), b = fresh(4, "S0001", day(10));
    ASSERT_EQ(a.key, b.key);
    a.lines = b.lines = {line("00003", 1, 1250)};
    ASSERT_FALSE(kx::saveOrderEntry(a, false).numberMoved);
    const kx::OrderSaved s = kx::saveOrderEntry(b, false);
    EXPECT_TRUE(s.numberMoved);
    EXPECT_EQ(b.key, "a0000002");
    EXPECT_EQ(b.number, 2);
    kx::OrderEntry c = fresh(4, "S0001", day(10));
    c.number = 50;
    c.numberTyped = true;
    c.lines = {line("00003", 1, 1250)};
    EXPECT_FALSE(kx::saveOrderEntry(c, false).numberMoved);
    EXPECT_EQ(c.number, 50);
    EXPECT_EQ(kx::entryNumberUsedOn(*kx::orderKind(4), "A", 50, day(11)), day(10));
    EXPECT_EQ(kx::entryNumberUsedOn(*kx::orderKind(4), "A", 50, day(11), c.key), "") << "its own number";
    EXPECT_EQ(kx::entryNumberRefusal(0), "Invalid voucher no.:");
}

// Edition K numbers entries through orders 6 (next number) and 7 (number check) of the order table,
// which its tree keeps: a provisional number taken twice moves at the second save, and a number
// typed by hand is found used.
TEST_F(Orders, EditionKNumbersEntriesThroughOrdersSixAndSeven) {
    tables.reset();
    extra.reset();
    quotes.reset();
    for (const char* s : {"", "4"}) {
        const std::string table = std::string("order") + s;
        ASSERT_TRUE(xb::dbUseArea(true, firm + "\\" + table, table, 1));
        for (const char* ix : {"ovnx", "ovnc"})
            ASSERT_TRUE(xb::dbCreateIndex(firm + "\\" + ix + s, "VTYPE+STR(10000000+VNO,8)"));
        xb::dbCloseArea();
    }
    // The tree's item table stays open on its own index.
    extra = std::make_unique<kx::OrderTables>(*kx::orderKind(2));
    kx::rs::MVL.set(Value::str("K"));
    tables = std::make_unique<kx::OrderTables>(*kx::orderKind(4));
    ASSERT_TRUE(tables->ok());
    kx::OrderEntry a = fresh(4, "S0001", day(10)), b = fresh(4, "S0001", day(10));
    EXPECT_EQ(a.number, 1);
    a.lines = b.lines = {line("00003", 1, 1250)};
    EXPECT_FALSE(kx::saveOrderEntry(a, false).numberMoved);
    EXPECT_TRUE(kx::saveOrderEntry(b, false).numberMoved);
    EXPECT_EQ(b.number, 2);
    EXPECT_EQ(fresh(4, "S0002", day(11)).number, 3);
    EXPECT_EQ(kx::entryNumberUsedOn(*kx::orderKind(4), "A", 2, day(11)), day(10));
    kx::rs::MVL.set(Value::str("A"));
}

// Client variant MVLX "L": a line's quantity is asked in the code-book unit of the item's first
// unit (row "9" + its first letter), a changed rate becomes the master price per that row's factor,
// and a subscription item (IVC "3" or "4") goes to a subscriber account; elsewhere as before.
TEST_F(Orders, ClientVariantLAsksTheCodeBookUnitAndTheSubscriber) {
    const std::string unit = xb::alltrim(kx::seekText("product", "00004", "UT1"));
    ASSERT_FALSE(unit.empty());
    appendTexts("sysfirm", {{"VN", "9" + unit.substr(0, 1)}, {"VV", "DOZEN"}, {"VV1", "12"}});
    itemValue("00004", "IVC", Value::str("3"));
    struct Case {
        const char *mvlx, *item, *prompt;
        double master;
        const char* group;
    };
    const std::string plain = "Enter quantity of item in " + unit;
    const Case cases[] = {
        {"", "00004", plain.c_str(), 1200.5, "G"},
        {"L", "00004", "Enter quantity of item In DOZEN", 100.04, "L"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mvlx);
        kx::rs::MVLX.set(Value::str(c.mvlx));
        EXPECT_EQ(kx::orderQuantityPrompt(c.item), c.prompt);
        EXPECT_DOUBLE_EQ(kx::masterRateOf(c.item, 1200.5), c.master);
        EXPECT_STREQ(kx::lineAccountGroup(c.item), c.group);
    }
    // An item that is no subscription keeps the goods account under the variant.
    EXPECT_STREQ(kx::lineAccountGroup("00003"), "G");
    kx::rs::MVLX.set(Value::str(""));
}

TEST_F(Orders, YRemovesThePickedLineAndXTheWholeEntryWithItsTexts) {
    kx::OrderEntry e = fresh(4, "S0001", day(10));
    e.texts["01"] = "REF";
    e.lines = {line("00001", 1, 1), line("00002", 2, 2), line("00003", 3, 3)};
    ASSERT_TRUE(kx::saveOrderEntry(e, false).why.empty());
    std::vector<OrdersRow> r = rows("order");
    ASSERT_EQ(r.size(), 3u);
    kx::removeOrderRows(*kx::orderKind(4), {r[1].rec}, false);
    r = rows("order");
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].item + r[1].item, "0000100003");
    EXPECT_EQ(kx::readLongText("a000000101"), "REF") << "the entry keeps its texts";
    kx::removeOrderRows(*kx::orderKind(4), {r[0].rec}, true);
    EXPECT_TRUE(rows("order").empty());
    EXPECT_EQ(kx::readLongText("a000000101"), "");
}

TEST_F(Orders, F9TogglesTheExecutedFlag) {
    saved(4, "S0001", day(10), "00003", 5);
    kx::setExecuted(*kx::orderKind(4), "a0000001", true);
    EXPECT_EQ(rows("order")[0].flag, "0");
    kx::setExecuted(*kx::orderKind(4), "a0000001", false);
    EXPECT_EQ(rows("order")[0].flag, "1");
}

TEST_F(Orders, AnEnquiryToThreeSuppliersWritesThreeEntries) {
    kx::OrderEntry e = fresh(2, "C0001", day(12));
    e.moreSuppliers = {"S0001", "E0002"};
    e.texts["01"] = "ENQ";
    e.lines = {line("00003", 4, 0), line("00004", 8, 0)};
    const kx::OrderSaved s = kx::saveOrderEntry(e, false);
    ASSERT_EQ(s.keys, (std::vector<std::string>{"e0000001", "e0000002", "e0000003"}));
    EXPECT_EQ(s.numbers, (std::vector<double>{1, 2, 3}));
    const std::vector<OrdersRow> r = rows("order3");
    ASSERT_EQ(r.size(), 6u);
    const char* parties[] = {"C0001", "S0001", "E0002"};
    for (size_t i = 0; i < r.size(); ++i) {
        EXPECT_EQ(r[i].party, parties[i / 2]);
        EXPECT_EQ(r[i].item, i % 2 ? "00004" : "00003");
        EXPECT_EQ(r[i].number, double(i / 2 + 1));
    }
    EXPECT_EQ(kx::readLongText("e000000301"), "ENQ");
}

TEST_F(Orders, SpecificationCodesOfTheVariant) {
    const struct {
        int line, i;
        const char* code;
    } cases[] = {{1, 1, "31"}, {1, 10, "40"}, {6, 10, "90"}, {7, 1, "91"}, {7, 9, "99"}, {7, 10, "A0"}};
    for (const auto& c : cases) EXPECT_EQ(kx::specificationCode(c.line, c.i), c.code) << c.line << "/" << c.i;

    kx::rs::MVLX1.set(Value::str("@"));
    kx::OrderEntry e = fresh(4, "S0001", day(10));
    for (int n = 0; n < kx::kVariantLines; ++n) {
        kx::OrderEntryLine l = line("00003", n + 1, 1);
        for (int i = 0; i < 10; ++i) l.specs[size_t(i)] = "SPEC " + std::to_string(n + 1) + "." + std::to_string(i + 1);
        e.lines.push_back(l);
    }
    ASSERT_TRUE(kx::saveOrderEntry(e, false).why.empty());
    EXPECT_EQ(kx::readLongText("a0000001A0"), "SPEC 7.10");
    kx::OrderEntry back;
    ASSERT_TRUE(kx::loadOrderEntry(*kx::orderKind(4), "a0000001", back));
    ASSERT_EQ(back.lines.size(), 7u);
    EXPECT_EQ(back.lines[6].specs[9], "SPEC 7.10");
    EXPECT_EQ(back.lines[0].specs[0], "SPEC 1.1");

    // An eighth line, from a previous reference say, is refused at the save.
    back.lines.push_back(line("00004", 1, 1));
    EXPECT_EQ(kx::saveOrderEntry(back, true).why, "Beyond the item limit i.e. 7");
    ASSERT_TRUE(kx::loadOrderEntry(*kx::orderKind(4), "a0000001", back));
    EXPECT_EQ(back.lines.size(), 7u) << "the entry as it was";
}

// The account of a line: the item's local head, the inter-state head for a party whose tax class
// is one of "15ABCDE" (a class equal to the whole text never occurs).
TEST_F(Orders, TheInterStateAccountByThePartysClass) {
    xb::dbSelectArea(std::string_view("master"));
    xb::dbSetOrder(1);
    ASSERT_TRUE(xb::dbSeek(Value::str("S0001"), 0));
    ASSERT_TRUE(xb::dbRLock());
    const struct {
        const char* pvat;
        const char* sale;
        const char* purchase;
    } cases[] = {{"0", "G0002", "G0004"}, {"1", "G0001", "G0003"}, {"E", "G0001", "G0003"}, {"9", "G0002", "G0004"}};
    for (const auto& c : cases) {
        xb::dbSelectArea(std::string_view("master"));
        xb::fieldPut("PVAT", Value::str(c.pvat));
        EXPECT_EQ(kx::orderLineAccount(4, "00003", "S0001"), c.sale) << c.pvat;
        EXPECT_EQ(kx::orderLineAccount(5, "00003", "S0001"), c.purchase) << c.pvat;
    }
    xb::dbSelectArea(std::string_view("master"));
    xb::dbUnlock();
}

TEST_F(Orders, APenaltyFormulaMustCompile) {
    const struct {
        const char* formula;
        bool ok;
    } cases[] = {{"w01*100", true}, {"MIN(w03*0.5,w05)", true}, {"w01*", false}, {"", false}, {"(w01", false}};
    for (const auto& c : cases)
        EXPECT_EQ(kx::penaltyFormulaRefusal(c.formula), c.ok ? "" : "Invalid penalty formula") << c.formula;
}

// The bulk pick: common values, the item's general discount folded into the rate, and purchase
// orders by the re-order level against the stock.
TEST_F(Orders, BulkPickGivesALineAnItem) {
    itemNumber("00003", "GDISC", 10);
    kx::BulkValues v;
    v.qty = 2;
    v.discount = -1;
    v.applyInRate = true;
    v.start = day(1);
    v.last = day(30);
    v.stockDate = day(10);
    std::vector<kx::OrderEntryLine> lines = kx::bulkLines(4, "S0001", {"00003", "00004"}, v, 3);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rate, 1125);
    EXPECT_EQ(lines[0].discount, 0);
    EXPECT_EQ(lines[1].rate, 450);
    EXPECT_EQ(lines[0].qty, 2);
    EXPECT_EQ(lines[0].account, "G0002");
    EXPECT_EQ(lines[0].lineNo, "004");
    EXPECT_EQ(lines[1].serial, "5*");
    EXPECT_EQ(lines[1].last, day(30));
    EXPECT_TRUE(kx::bulkLines(1, "S0001", {"00003"}, v, 0)[0].account.empty()) << "an enquiry has no account";

    itemNumber("00003", "REO", 20);
    minimumOrder("00003", 10);
    stockOn("00003", day(2), 12);
    v.rule = '0';
    v.discount = 0;
    lines = kx::bulkLines(5, "C0001", {"00003", "00004"}, v, 0);
    ASSERT_EQ(lines.size(), 1u) << "the mouse has no re-order level";
    EXPECT_EQ(lines[0].qty, 10) << "20 - 12 = 8, rounded up to the minimum order";
    EXPECT_EQ(lines[0].account, "G0004");

    const struct {
        double qty, discount;
        const char *start, *last, *why;
    } refusals[] = {{0, 0, "", "", "Invalid quantity:"},
                    {1, -2, "", "", "Invalid discount:"},
                    {1, 0, "20240505", "20240504", "Start date can not exceeds the ending date"},
                    {1, -1, "20240504", "20240504", ""}};
    for (const auto& r : refusals) {
        kx::BulkValues b;
        b.qty = r.qty;
        b.discount = r.discount;
        b.start = r.start;
        b.last = r.last;
        EXPECT_EQ(kx::bulkValuesRefusal(b), r.why);
    }
}

TEST_F(Orders, MinimumOrderQuantityRoundsTheNeed) {
    const struct {
        double need, minimum, want;
    } cases[] = {{4, 10, 10}, {25, 10, 30}, {30, 10, 30}, {23, 10, 30}, {7, 0, 7}, {0.5, 2.5, 2.5}, {5.1, 2.5, 7.5}};
    for (const auto& c : cases) EXPECT_EQ(kx::roundToMinimumOrder(c.need, c.minimum), c.want) << c.need;
}

// Customer orders of 00003 for 10 and 30, stock 12, an open purchase order of 5: need 23, ordered
// 30 with a minimum of 10. An order before the date is neither counted nor marked; a purchase order
// fully executed does not reduce the need (a publisher's does); the marks come with the save.
TEST_F(Orders, OrderableQuantityByDates) {
    const uint32_t a = saved(4, "S0001", day(5), "00003", 10);
    const uint32_t b = saved(4, "S0001", day(6), "00003", 30);
    const uint32_t old = saved(4, "S0001", day(1), "00003", 500);
    saved(5, "C0001", day(7), "00003", 5);
    saved(5, "C0001", day(7), "00003", 8, 8);
    stockOn("00003", day(3), 15);
    stockOn("00003", day(4), -3);
    stockOn("00003", day(20), 100);
    EXPECT_EQ(kx::ISTOCK00("00003", day(10)), 12);

    std::vector<uint32_t> taken;
    std::vector<kx::OrderEntryLine> lines = kx::orderableByDates({a, b, old}, day(2), day(10), "C0001", taken);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].qty, 23);
    EXPECT_EQ(lines[0].item, "00003");
    EXPECT_EQ(lines[0].account, "G0004");
    EXPECT_EQ(lines[0].lineNo, "001");
    EXPECT_EQ(taken, (std::vector<uint32_t>{a, b}));

    kx::rs::MFCODE.set(Value::str("8"));
    EXPECT_EQ(kx::orderableByDates({a, b}, day(2), day(10), "C0001", taken)[0].qty, 15) << "a publisher";
    kx::rs::MFCODE.set(Value::str(""));

    minimumOrder("00003", 10);
    lines = kx::orderableByDates({a, b, old}, day(2), day(10), "C0001", taken);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].qty, 30);
    for (const OrdersRow& r : rows("order")) EXPECT_EQ(r.taken, "") << "no mark before the save";

    kx::OrderEntry po = fresh(5, "C0001", day(10));
    po.lines = lines;
    po.takenOrderRows = taken;
    ASSERT_TRUE(kx::saveOrderEntry(po, false).why.empty());
    for (const OrdersRow& r : rows("order")) EXPECT_EQ(r.taken, r.rec == old ? "" : "Y") << r.rec;

    // Stock beyond the need drops the line.
    EXPECT_TRUE(kx::orderableByDates({a}, day(2), day(25), "C0001", taken).empty());
}

TEST_F(Orders, OrderableQuantityByGroup) {
    const uint32_t a = saved(4, "S0001", day(5), "00003", 10);
    saved(4, "S0001", day(6), "00004", 4);
    {
        // One line already taken into a purchase order.
        xb::dbSelectArea(std::string_view("order"));
        xb::dbGoTo(a);
        ASSERT_TRUE(xb::dbRLock());
        xb::fieldPut("SUPLO", Value::str("Y"));
        xb::dbCommit();
        xb::dbUnlock();
    }
    saved(4, "S0001", day(6), "00003", 6);
    saved(5, "C0001", day(7), "00003", 3);
    const std::string group = xb::alltrim(xb::padr(
        [] {
            xb::dbSelectArea(std::string_view("product"));
            xb::dbSetOrder(1);
            xb::dbSeek(Value::str("00003"), 0);
            return xb::fieldGet("IGP3").s();
        }(),
        5));
    std::vector<uint32_t> taken;
    const std::vector<kx::OrderEntryLine> lines = kx::orderableByGroup(group, "C0001", taken);
    std::map<std::string, kx::OrderEntryLine> byItem;
    for (const kx::OrderEntryLine& l : lines) byItem[l.item] = l;
    ASSERT_TRUE(byItem.count("00003"));
    EXPECT_EQ(byItem["00003"].soQty, 10);
    EXPECT_EQ(byItem["00003"].coQty, 6);
    EXPECT_EQ(byItem["00003"].poQty, 3);
    EXPECT_EQ(byItem["00003"].noQty, 0);
    EXPECT_EQ(byItem["00003"].qty, 13);
    EXPECT_GE(taken.size(), 2u);
    kx::clearTakenMarks(*kx::orderKind(4), {a});
    for (const OrdersRow& r : rows("order")) EXPECT_EQ(r.taken, "");

    // A purchase order saved with only the mouse marks only the mouse's customer-order line.
    ASSERT_TRUE(byItem.count("00004"));
    kx::OrderEntry po = fresh(5, "C0001", day(10));
    po.lines = {byItem["00004"]};
    po.takenOrderRows = taken;
    ASSERT_TRUE(kx::saveOrderEntry(po, false).why.empty());
    for (const OrdersRow& r : rows("order")) EXPECT_EQ(r.taken, r.item == "00004" ? "Y" : "") << r.item;
}

// Two nodes save new orders at once from the same provisional key and number: every key and every
// number is taken once.
TEST_F(Orders, TwoNodesSavingAtOnceTakeDistinctKeysAndNumbers) {
    constexpr int kNodes = 2, kEach = 15;
    tables.reset();
    extra.reset();
    xb::dbCloseAll();
    auto workOf = [&](int n) { return firm + "\\N" + std::to_string(n + 1); };
    for (int n = 0; n < kNodes; ++n) std::filesystem::create_directories(xb::hostPath(workOf(n), true));
    auto reopen = [&] {
        ASSERT_TRUE(xb::dbUseArea(true, firm + "\\sysfirm", "sysfirm", 1));
        ASSERT_TRUE(xb::dbSetIndex(firm + "\\sysfirm"));
        openOrderTables();
    };
    kxtest::runNodes(
        kNodes,
        [&](int n) {
            reopen();
            kx::rs::YDI.set(Value::str(workOf(n)));
        },
        [&](int n) {
            for (int i = 0; i < kEach; ++i) {
                kx::OrderEntry e = fresh(4, n ? "S0001" : "C0001", day(10));
                e.lines = {line("00003", 1 + i, 1250), line("00004", 2, 449.9)};
                const kx::OrderSaved s = kx::saveOrderEntry(e, false);
                EXPECT_TRUE(s.why.empty()) << s.why;
            }
        });
    reopen();
    std::map<std::string, std::set<double>> numbersOfKey;
    std::map<std::string, int> linesOfKey;
    for (const OrdersRow& r : rows("order")) {
        numbersOfKey[r.key].insert(r.number);
        ++linesOfKey[r.key];
    }
    EXPECT_EQ(numbersOfKey.size(), size_t(kNodes * kEach));
    std::set<double> numbers;
    for (const auto& [key, nums] : numbersOfKey) {
        ASSERT_EQ(nums.size(), 1u) << key;
        EXPECT_TRUE(numbers.insert(*nums.begin()).second) << "number " << *nums.begin() << " twice";
        EXPECT_EQ(linesOfKey[key], 2) << key;
    }
}

}  // namespace
