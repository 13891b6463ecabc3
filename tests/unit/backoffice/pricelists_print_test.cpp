// The dealer list's body (report "015") on a work table of demo accounts: the start page, forms
// across numbered down each column, the month totals and the footer's counts by state.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "backoffice/pricelists.h"
#include "backoffice/procs.h"
#include "format_lines.h"
#include "masters/items_utils.h"
#include "print/output.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "support/demo_firm.h"
#include "support/format_printing.h"

namespace {

using xb::Value;

using designertest::addSubDetail;

class DealerListPrint : public kxtest::DemoFirm {
protected:
    void SetUp() override {
        DemoFirm::SetUp();
        if (HasFatalFailure()) return;
        term = std::make_unique<xb::HeadlessTerminal>();
        for (const char* t : {"master", "customer", "area", "area1", "crforms", "chforms", "cvforms"}) open(t);
        kxtest::startFormatPrinting();
        kx::registerBackofficeProcs();
    }
    void TearDown() override {
        xb::Var("SPAGE").setPublic(Value::num(1));
        kxtest::endFormatPrinting();
        term.reset();
        DemoFirm::TearDown();
    }
    // The work table mast holding the account codes in list order.
    static void dealerListRows(const std::vector<std::string>& codes) {
        ASSERT_TRUE(xb::dbCreate("C:\\MASTWK", {{"MCE", 'C', 5, 0}}));
        ASSERT_TRUE(xb::dbUseArea(true, "C:\\MASTWK", "mast", 0));
        for (const std::string& c : codes) {
            ASSERT_TRUE(xb::dbAppend());
            xb::fieldPut("MCE", Value::str(c));
        }
        xb::dbCommit();
        xb::dbGoTop();
    }
    // Format 015A: the page in the header, serial and name a line, the state counts at the end;
    // across forms side by side.
    static void dealerListFormat(const std::string& detail, int across) {
        designertest::writeFormat("015A", "'P'+H003", detail, "TRIM(B031)");
        xb::dbSelectArea("crforms");
        for (xb::dbGoTop(); !xb::eof() && xb::fieldGet("FCO").s() + xb::fieldGet("FNO").s() != "015A";) xb::dbSkip();
        ASSERT_FALSE(xb::eof());
        ASSERT_TRUE(xb::dbRLock());
        xb::fieldPut("FCOL", Value::num(across));
        xb::fieldPut("FBR", Value::num(1.5, 2));  // the page breaks past row 9
        xb::dbCommit();
        xb::dbUnlock();
    }
    // A sub detail (the group footer) of one line in the format 015A.
    static void subDetail(const std::string& line) { addSubDetail("015A", line); }
    std::vector<std::string> print() {
        std::vector<std::string> out = designertest::printThroughEngine(root, "015A");
        for (std::string& l : out) l = xb::alltrim(l);
        return out;
    }
    std::unique_ptr<xb::HeadlessTerminal> term;
};

// Pages 1 and 2 are counted and thrown away: the list opens on page 3 with the serials that
// page holds; the counts at the end are over every listed account.
TEST_F(DealerListPrint, StartPageThreePrintsFromPageThree) {
    std::vector<std::string> codes;
    for (int i = 0; i < 9; ++i) codes.insert(codes.end(), {"S0001", "S0002", "C0001"});
    dealerListRows(codes);
    // A month total of the first account: its credits and debits shown on each of its lines.
    open("cash2");
    xb::dbSelectArea("cash2");
    ASSERT_TRUE(xb::dbAppend());
    for (const auto& [name, v] : {std::pair{"CTE", "0"}, {"CDE", "S0001"}, {"DTE", "202604"}})
        xb::fieldPut(name, Value::str(v));
    xb::fieldPut("CRAT", Value::num(500, 2));
    xb::fieldPut("DRAT", Value::num(1250.5, 2));
    xb::dbCommit();
    xb::dbUnlock();
    dealerListFormat("ALLTRIM(C023)+' '+TRIM(C002)+' '+ALLTRIM(C025)+' '+ALLTRIM(C026)", 1);
    xb::Var("SPAGE").setPublic(Value::num(3));
    std::vector<std::string> want = {"P3"};
    const char* names[] = {"SHREE GANESH STORES", "KAVERI DISTRIBUTORS", "DECCAN SUPPLIERS"};
    for (int serial = 19; serial <= 27; ++serial)
        want.push_back(std::to_string(serial) + " " + names[(serial - 19) % 3] +
                       ((serial - 19) % 3 == 0 ? " 500.00 1250.50" : " 0.00 0.00"));
    want.push_back("(R:MAHARASHTRA=18) (T:KARNATAKA=9)");
    EXPECT_EQ(print(), want) << term->dump();
}

// Two forms across: the serials run down the first column, then the second.
TEST_F(DealerListPrint, TwoFormsAcrossNumberDownEachColumn) {
    std::vector<std::string> codes;
    for (int i = 0; i < 7; ++i) codes.insert(codes.end(), {"S0001", "S0002", "C0001"});
    dealerListRows(codes);
    dealerListFormat("PADR(ALLTRIM(C023)+' '+LEFT(C002,6),12)", 2);
    const std::vector<std::string> want = {"P1",
                                           "1 SHREE     10 SHREE",
                                           "2 KAVERI    11 KAVERI",
                                           "3 DECCAN    12 DECCAN",
                                           "4 SHREE     13 SHREE",
                                           "5 KAVERI    14 KAVERI",
                                           "6 DECCAN    15 DECCAN",
                                           "7 SHREE     16 SHREE",
                                           "8 KAVERI    17 KAVERI",
                                           "9 DECCAN    18 DECCAN",
                                           "P2",
                                           "19 SHREE",
                                           "20 KAVERI",
                                           "21 DECCAN",
                                           "(R:MAHARASHTRA=14) (T:KARNATAKA=7)"};
    EXPECT_EQ(print(), want) << term->dump();
}

// Sorted by state and name, each state is a group: its footer sums the opening balances and
// running balances of its accounts; each line shows the cash received and the account's CSV code.
TEST_F(DealerListPrint, AGroupFooterFollowsEachStateOfTheSortKey) {
    xb::dbSelectArea("master");
    for (const auto& [code, opening, balance] :
         {std::tuple{"S0001", 1000.0, 1500.0}, {"S0002", 200.0, 0.0}, {"C0001", -50.0, 25.5}}) {
        ASSERT_TRUE(xb::dbSeek(Value::str(code), 0)) << code;
        ASSERT_TRUE(xb::dbRLock());
        xb::fieldPut("MOB", Value::num(opening, 2));
        xb::fieldPut("MCB", Value::num(balance, 2));
        xb::dbCommit();
        xb::dbUnlock();
    }
    // An unknown code is left out; the name alone makes no groups.
    const std::vector<kx::DealerListRow> byName = kx::dealerListRows({"S0001", "ZZZZZ", "C0001"}, {0});
    ASSERT_EQ(byName.size(), 2u);
    EXPECT_EQ(byName[0].code, "C0001");
    EXPECT_EQ(byName[0].group, "");
    ASSERT_TRUE(kx::writeDealerListRows(kx::dealerListRows({"S0001", "C0001", "S0002"}, {2, 0})));
    dealerListFormat("ALLTRIM(C023)+' '+TRIM(C002)+' '+ALLTRIM(C039)+' '+C042", 1);
    subDetail("'G '+ALLTRIM(D019)+' '+ALLTRIM(D024)");
    const std::vector<std::string> want = {"P1",
                                           "1 DECCAN SUPPLIERS 0.00 A067048001",
                                           "2 SHREE GANESH STORES 0.00 A083048001",
                                           "G 950.00 1525.50",
                                           "3 KAVERI DISTRIBUTORS 0.00 A083048002",
                                           "G 200.00 0.00",
                                           "(R:MAHARASHTRA=2) (T:KARNATAKA=1)"};
    EXPECT_EQ(print(), want) << term->dump();
}

// The built-in list: which accounts each kind takes from the starting letter on, its titles, and
// the heading rows "AC1" with a row "AC2" an account.
TEST_F(DealerListPrint, TheBuiltInListByKindWithItsTitles) {
    struct Case {
        int kind;
        std::vector<std::string> picked;
        const char* from;
        std::vector<std::string> codes;  // the listed codes (kind 1: those of the demo parties)
        const char* title;
    };
    const Case cases[] = {
        {0, {"S0002", "C0001"}, "", {"C0001", "S0002"}, "Dealer's List:Schedule wise:"},
        {1, {}, "", {"C0001", "S0002", "S0001"}, "Dealer's List"},
        {1, {}, "S", {"S0001"}, "Dealer's List"},
        {2, {"ZZZZZ"}, "", {}, "Dealers List :AREA: "},
    };
    for (const Case& c : cases) {
        std::vector<std::string> got = kx::builtInDealers(c.kind, c.picked, c.from);
        if (c.kind == 1)
            std::erase_if(
                got, [](const std::string& code) { return code != "S0001" && code != "S0002" && code != "C0001"; });
        EXPECT_EQ(got, c.codes) << c.kind << " " << c.from;
        EXPECT_EQ(kx::dealerListTitle(c.kind), c.title);
    }
    const std::vector<std::string> lines = kxtest::printToFile(root, "dealers.prn", [] {
        kx::OPRINT("0");
        kx::printBuiltInDealers(0, {"C0001", "S0002"});
        kx::OPRINT("1");
    });
    auto has = [&](const std::string& text) {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.find(text) != std::string::npos; });
    };
    EXPECT_TRUE(has("Dealer's List:Schedule wise:"));
    EXPECT_TRUE(has("Page : 1"));
    EXPECT_TRUE(has("   1 DECCAN SUPPLIERS"));
    EXPECT_TRUE(has("   2 KAVERI DISTRIBUTORS"));
}

TEST(DealerListPages, SerialsAndRecordsPerColumn) {
    struct Case {
        int page, index, column, perColumn, across, serial;
    };
    const Case cases[] = {
        {1, 1, 1, 9, 2, 1}, {1, 1, 2, 9, 2, 10}, {1, 9, 2, 9, 2, 18}, {2, 1, 1, 9, 2, 19}, {3, 4, 3, 5, 3, 44}};
    for (const Case& c : cases)
        EXPECT_EQ(kx::dealerSerial(c.page, c.index, c.column, c.perColumn, c.across), c.serial) << c.page << c.index;
    EXPECT_EQ(kx::dealerRecordsPerColumn(60, 6, 3), 18);
    EXPECT_EQ(kx::dealerRecordsPerColumn(60, 6, 1), 55);
    EXPECT_EQ(kx::dealerRecordsPerColumn(5, 8, 2), 1);
}

// The price list's body (report "018") on the demo items: prices raised by the conversion factor,
// GST on the list price, the stock from the month totals or by godown from the day totals, the
// quantity to reorder and its value.
class PriceListPrint : public kxtest::DemoFirm {
protected:
    void SetUp() override {
        DemoFirm::SetUp();
        if (HasFatalFailure()) return;
        term = std::make_unique<xb::HeadlessTerminal>();
        for (const char* t :
             {"product", "master", "area", "area1", "stock1", "stock2", "crforms", "chforms", "cvforms"})
            open(t);
        kxtest::startFormatPrinting();
        kx::registerBackofficeProcs();
        // 00003 (1250.00, cost 940.00) with a list price of 1500.00, reorder level 100 and a
        // minimum order of 10; 00004 (450.00, cost 310.00) the same levels.
        for (const char* item : {"00003", "00004"}) {
            xb::dbSelectArea("product");
            ASSERT_TRUE(xb::dbSeek(Value::str(item), 0));
            ASSERT_TRUE(xb::dbRLock());
            if (std::string(item) == "00003") xb::fieldPut("IPE3", Value::num(1500, 2));
            xb::fieldPut("REO", Value::num(100, 3));
            xb::fieldPut("ODQTY", Value::num(10, 3));
            xb::dbCommit();
            xb::dbUnlock();
        }
        // Month totals: 75 of 00003, 95 of 00004.
        xb::dbSelectArea("stock2");
        for (const auto& [item, qty] : {std::pair{"00003", 75.0}, {"00004", 95.0}}) {
            ASSERT_TRUE(xb::dbAppend());
            for (const auto& [name, v] : {std::pair{"CTE", "0"}, {"CDE", item}, {"CDE1", "G0002"}, {"DTE", "202604"}})
                xb::fieldPut(name, Value::str(v));
            xb::fieldPut("CRAT", Value::num(qty, 3));
            xb::dbCommit();
            xb::dbUnlock();
        }
        // Godown day totals of 00003: MAIN 40 in and 5 out, SHOP 20, STORE 10 in and out, MAIN 7
        // more after the stock date.
        xb::dbSelectArea("area1");
        for (const auto& [code, name] : {std::pair{"D0001", "MAIN"}, {"D0002", "SHOP"}, {"D0003", "STORE"}}) {
            ASSERT_TRUE(xb::dbAppend());
            xb::fieldPut("ACE", Value::str(code));
            xb::fieldPut("ANE", Value::str(name));
            xb::dbCommit();
            xb::dbUnlock();
        }
        xb::dbSelectArea("stock1");
        struct Day {
            const char *godown, *date;
            double in, out;
        };
        for (const Day& d : {Day{"D0001", "20260410", 40, 5}, Day{"D0002", "20260411", 20, 0},
                             Day{"D0003", "20260412", 10, 10}, Day{"D0001", "20260520", 7, 0}}) {
            ASSERT_TRUE(xb::dbAppend());
            for (const auto& [name, v] : {std::pair{"CTE", "7"}, {"CDE", "00003"}, {"CDE1", "G0002"}})
                xb::fieldPut(name, Value::str(v));
            xb::fieldPut("GOD", Value::str(d.godown));
            xb::fieldPut("DTE", Value::str(d.date));
            xb::fieldPut("CRAT", Value::num(d.in, 3));
            xb::fieldPut("DRAT", Value::num(d.out, 3));
            xb::dbCommit();
            xb::dbUnlock();
        }
    }
    void TearDown() override {
        kx::setPriceListHeading({});
        kxtest::endFormatPrinting();
        term.reset();
        DemoFirm::TearDown();
    }
    std::vector<std::string> print(const kx::PriceListChoice& c, const std::string& detail,
                                   const std::string& sub = {}) {
        EXPECT_TRUE(kx::writePriceListRows(kx::priceListRows(c)));
        kx::PriceListHeading h;
        h.percent = c.percent;
        h.godownWise = c.godownWise();
        kx::setPriceListHeading(h);
        if (!formatWritten) {
            designertest::writeFormat("018A", "'P'+H003", detail, "'T '+ALLTRIM(B047)");
            if (!sub.empty()) addSubDetail("018A", sub);
        }
        formatWritten = true;
        std::vector<std::string> out = designertest::printThroughEngine(root, "018A");
        for (std::string& l : out) l = xb::alltrim(l);
        return out;
    }
    bool formatWritten = false;  // a test prints through one format of its own detail line
    std::unique_ptr<xb::HeadlessTerminal> term;
};

TEST_F(PriceListPrint, RaisedPricesTaxesStockAndReorder) {
    kx::PriceListChoice c;
    c.items = {"00003", "00004"};
    c.sortKeys = {6};
    c.percent = 10;
    // The figures as the body writes them: prices 10.2, the stock and the need 12 places, the value 11.2.
    auto line = [](std::vector<std::pair<double, int>> figures) {
        std::string out;
        for (const auto& [v, width] : figures) out += xb::strNum(v, width, width == 12 ? 0 : 2);
        return xb::alltrim(out);
    };
    const std::vector<std::string> want = {
        "P1", line({{1375, 10}, {1650, 10}, {148.50, 10}, {148.50, 10}, {1947, 10}, {75, 12}, {30, 12}, {28200, 11}}),
        line({{495, 10}, {0, 10}, {0, 10}, {0, 10}, {0, 10}, {95, 12}, {10, 12}, {3100, 11}}), "T 31300.00"};
    EXPECT_EQ(print(c, "C016+C018+C023+C024+C025+C026+C043+C047"), want) << term->dump();
}

// The order of the rows by the keys chosen, godown-wise stock up to the stock date from the day
// totals (a godown whose stock is 0, or not chosen, left out), special groups by group.
TEST_F(PriceListPrint, RowsByKeyGodownAndSpecialGroup) {
    kx::ItemPart member{"d", "W0001", "00004", "", "", "", 0, 0};
    ASSERT_TRUE(kx::storeItemPart(member));
    member.part = "00003";
    ASSERT_TRUE(kx::storeItemPart(member));
    struct Case {
        const char* what;
        kx::PriceListChoice choice;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {"by code", {{"00004", "00003"}, {}, {6}, 0, "", {}}, {"WIRELESS KEYBOARD  75", "OPTICAL MOUSE  95"}},
        {"alphabetic", {{"00003", "00004"}, {}, {0}, 0, "", {}}, {"OPTICAL MOUSE  95", "WIRELESS KEYBOARD  75"}},
        {"godown-wise to 30 April",
         {{"00003", "00004"}, {}, {7}, 0, "20260430", {}},
         {"WIRELESS KEYBOARD MAIN 35", "WIRELESS KEYBOARD SHOP 20"}},
        {"godown-wise, every date",
         {{"00003"}, {}, {7}, 0, "", {}},
         {"WIRELESS KEYBOARD MAIN 42", "WIRELESS KEYBOARD SHOP 20"}},
        {"the shop alone", {{"00003"}, {}, {7}, 0, "20260430", {"D0002"}}, {"WIRELESS KEYBOARD SHOP 20"}},
        {"special group by name", {{}, {"W0001"}, {}, 0, "", {}}, {"OPTICAL MOUSE  95", "WIRELESS KEYBOARD  75"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> want = {"P1"};
        want.insert(want.end(), c.rows.begin(), c.rows.end());
        std::vector<std::string> got = print(c.choice, "TRIM(C002)+' '+TRIM(C027)+' '+ALLTRIM(C026)");
        if (!got.empty()) got.pop_back();  // the footer
        EXPECT_EQ(got, want) << c.what << term->dump();
    }
}

// A format naming the supplier's variables prints the item's purchase history: one entry a
// supplier with its last bill and cost (a line without a cost and a return left out), the last entry on the
// line and valuing the reorder, each entry in the sub detail.
TEST_F(PriceListPrint, PurchaseHistoryBySupplier) {
    open("pbills");
    xb::dbSelectArea("pbills");
    struct Line {
        const char *bbn, *date, *supplier;
        double qty, amount;
    };
    for (const Line& l : {Line{"z000901", "20260405", "S0001", 10, 9000}, Line{"z000902", "20260410", "C0001", 5, 4750},
                          Line{"z000903", "20260420", "S0001", 4, 3700}, Line{"z000904", "20260425", "C0001", 2, 0},
                          Line{"z000905", "20260428", "C0001", -1, -1000}}) {
        ASSERT_TRUE(xb::dbAppend());
        for (const auto& [name, v] : {std::pair{"BBN", l.bbn}, {"BDE", l.date}, {"BSC", l.supplier}, {"BIC", "00003"}})
            xb::fieldPut(name, Value::str(v));
        xb::fieldPut("BQY", Value::num(l.qty, 3));
        xb::fieldPut("BAT", Value::num(l.amount, 2));
        xb::dbCommit();
        xb::dbUnlock();
    }
    const std::vector<kx::SupplierCost> history = kx::purchaseHistory("00003");
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[0].supplier + history[0].date, "S000120260420");
    EXPECT_DOUBLE_EQ(history[0].cost, 925);
    EXPECT_EQ(history[1].supplier + history[1].date, "C000120260410");
    EXPECT_DOUBLE_EQ(history[1].cost, 950);
    kx::PriceListChoice c;
    c.items = {"00003"};
    c.sortKeys = {6};
    const std::vector<std::string> want = {"P1", "DECCAN SUPPLIERS 950.00 10/04/2026 28500.00",
                                           "S SHREE GANESH STORES 20/04/2026 925.00",
                                           "S DECCAN SUPPLIERS 10/04/2026 950.00", "T 28500.00"};
    EXPECT_EQ(print(c, "ALLTRIM(C040)+' '+ALLTRIM(C042)+' '+C038+' '+ALLTRIM(C047)",
                    "'S '+ALLTRIM(D003)+' '+D001+' '+ALLTRIM(D005)"),
              want)
        << term->dump();
}

// The selection of the item and account lists (their F7) narrows the price list's items, also the
// members of a special group, and the dealer list's accounts.
TEST_F(PriceListPrint, TheListsFollowTheSelectionOfTheirLists) {
    kx::ItemPart member{"d", "W0001", "00004", "", "", "", 0, 0};
    ASSERT_TRUE(kx::storeItemPart(member));
    member.part = "00003";
    ASSERT_TRUE(kx::storeItemPart(member));
    xb::assignMemvar("ITEM_S", Value::str("00003"));
    xb::assignMemvar("CUST_S", Value::str("S0002"));
    std::vector<std::string> items, groupItems, accounts;
    for (const kx::PriceListRow& r : kx::priceListRows({{"00004", "00003"}, {}, {6}, 0, "", {}}))
        items.push_back(r.item);
    for (const kx::PriceListRow& r : kx::priceListRows({{}, {"W0001"}, {}, 0, "", {}})) groupItems.push_back(r.item);
    for (const kx::DealerListRow& r : kx::dealerListRows({"S0001", "S0002"}, {0})) accounts.push_back(r.code);
    xb::assignMemvar("ITEM_S", Value::str(""));
    xb::assignMemvar("CUST_S", Value::str(""));
    EXPECT_EQ(items, (std::vector<std::string>{"00003"}));
    EXPECT_EQ(groupItems, (std::vector<std::string>{"00003"}));
    EXPECT_EQ(accounts, (std::vector<std::string>{"S0002"}));
    EXPECT_EQ(kx::priceListRows({{"00004", "00003"}, {}, {6}, 0, "", {}}).size(), 2u);
}

}  // namespace
