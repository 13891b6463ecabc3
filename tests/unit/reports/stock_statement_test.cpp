// The stock statement on a manufacturer's copy of the demo firm (item 00003, cost price 940.00,
// decimals 0; goods heads G0002 sales and G0004 purchases feeding stock head 00001): the rows of
// the builder and the values of format 025.
#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <tuple>

#include "core/fields.h"
#include "core/taxheads.h"
#include "print/bodies.h"
#include "print/output.h"
#include "print/section.h"
#include "reports/engine.h"
#include "reports/stock_closing.h"
#include "reports/stock_ledger.h"
#include "reports/stock_statement.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "unit/accounts/stock_fixture.h"

namespace {

using xb::Value;

std::string var(const char* name) {
    const xb::Value* v = xb::findMemvar(name);
    return v && v->isStr() ? xb::alltrim(v->s()) : std::string();
}

// Each print variable named holds its text.
void expectVars(std::initializer_list<std::pair<const char*, const char*>> expected) {
    for (const auto& [name, value] : expected) EXPECT_EQ(var(name), value) << name;
}

class StockStatement : public kxtest::StockSet {
protected:
    void SetUp() override {
        StockSet::SetUp();
        if (HasFatalFailure()) return;
        kx::declarePrintRunState();
        kx::rs::PMANF.set(Value::str("0"));
        setItem("00003", "NODC", Value::num(0));
    }
    // The date of the n-th day of the year (1 April is 1).
    std::string on(int n) const { return xb::dateToDtos(xb::dateFromDtos(yearStart) + n - 1); }
    void voucherOf(int n, const char* activity, const char* movement, double qty, double rate = 0,
                   const char* item = "00003") {
        stockVoucher(on(n));
        stockLine(activity, movement, item, qty, rate);
        ASSERT_EQ(post(), "");
    }
    void purchase(const char* key, int n, double qty, double amount, const char* goods = "G0004") {
        add("pbtemp", {{"BBN", Value::str(key)},
                       {"BDE", Value::str(on(n))},
                       {"BNK2", Value::str("P")},
                       {"BNK", Value::num(1)},
                       {"BSC", Value::str("C0001")}});
        add("pbills", {{"BBN", Value::str(key)},
                       {"ENT", Value::str("001")},
                       {"BIC", Value::str("00003")},
                       {"BGC", Value::str(goods)},
                       {"BQY", Value::num(qty)},
                       {"BAT", Value::num(amount)},
                       {"BDE", Value::str(on(n))}});
    }
    void sale(const char* key, int n, double qty, double amount) {
        add("bills", {{"BBN", Value::str(key)},
                      {"ENT", Value::str("001")},
                      {"BIC", Value::str("00003")},
                      {"BGC", Value::str("G0002")},
                      {"BQY", Value::num(qty)},
                      {"BAT", Value::num(amount)},
                      {"BDE", Value::str(on(n))}});
    }
    // A bill line of item 00003 (sales G0002, purchases G0004) of qty at rate with more fields.
    void line(const char* table, const char* key, int n, double qty, double rate, kxtest::Fields more = {}) {
        kxtest::Fields f = {
            {"BBN", Value::str(key)},        {"ENT", Value::str("001")},
            {"BIC", Value::str("00003")},    {"BGC", Value::str(std::string(table) == "bills" ? "G0002" : "G0004")},
            {"BQY", Value::num(qty)},        {"BPE", Value::num(rate)},
            {"BAT", Value::num(qty * rate)}, {"BDE", Value::str(on(n))}};
        f.insert(f.end(), more.begin(), more.end());
        add(table, f);
    }
    // The worked example's April.
    void april() {
        voucherOf(1, "N", "0", 10, 900.00);
        purchase("z000001", 5, 20, 19000.00);
        sale("x000001", 10, 15, 18750.00);
        voucherOf(12, "I", "1", 3);
        sale("x000002", 20, 8, 10000.00);
        purchase("z000002", 25, 10, 10000.00);
    }
    kx::stock::StatementOptions options(int last, kx::stock::Period p = kx::stock::Period::Summary) const {
        kx::stock::StatementOptions o;
        o.start = on(1);
        o.last = on(last);
        o.items = {"00003"};
        o.values = true;
        o.period = p;
        return o;
    }
    // The program keeps the items in work area 3, where the stored formulas read them: the set's
    // items move there, and the table the set opened there to a free area.
    void itemsInTheFormulasArea() {
        xb::dbSelectArea(3);
        const std::string held = xb::used() ? xb::lower(xb::aliasName()) : std::string();
        if (held == "product") return;
        if (!held.empty()) xb::dbCloseArea();
        if (xb::areaOf("product") != 0) {
            xb::dbSelectArea(std::string_view("product"));
            xb::dbCloseArea();
        }
        open("product");  // a new table takes the lowest free area
        ASSERT_EQ(xb::areaOf("product"), 3);
        if (!held.empty()) open(held);
    }
    static void print(const kx::stock::StatementOptions& o, std::vector<kx::stock::StatementRow> rows) {
        kx::stock::setStatementRows(std::move(rows), o);
        kx::stock::REPO025();
    }
};

TEST_F(StockStatement, TheWorkedExampleSummaryWithFirstInFirstOutValues) {
    april();
    const kx::stock::StatementOptions o = options(30);
    const auto rows = kx::stock::buildStatement(o);
    ASSERT_EQ(rows.size(), 1u);
    print(o, rows);
    expectVars({
        {"C012", "10"},       {"C013", "30"},       {"C014", "0"},        {"C017", "23"},       {"C018", "3"},
        {"C020", "14"},       {"C022", "13160.00"}, {"C023", "28750.00"}, {"C024", "29000.00"}, {"C162", "1250.00"},
        {"C251", "9000.00"},  {"C252", "29000.00"}, {"C256", "21350.00"}, {"C257", "2850.00"},  {"C258", "24200.00"},
        {"C259", "13800.00"}, {"C261", "900.00"},   {"C262", "966.67"},   {"C266", "928.26"},   {"C269", "985.71"},
        {"C274", "7400.00"},  {"C275", "34.66%"},   {"B020", "14"},       {"B256", "21350.00"}, {"B275", "34.66%"},
        {"C005", "00003"},    {"C126", "Y"},
    });
}

TEST_F(StockStatement, MonthWiseTheSecondMonthOpensWithTheFirstsClosing) {
    april();
    sale("x000003", 35, 4, 5000.00);
    const kx::stock::StatementOptions o = options(61, kx::stock::Period::MonthWise);
    const auto rows = kx::stock::buildStatement(o);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].closing(), 14);
    EXPECT_EQ(rows[1].opening, 14);
    EXPECT_EQ(rows[1].sales, 4);
    EXPECT_EQ(rows[1].closing(), 10);
    EXPECT_DOUBLE_EQ(rows[1].saleValue, 3800.00);
    print(o, {rows[1]});
    EXPECT_EQ(var("C012"), "14");
    EXPECT_EQ(var("C020"), "10");
    EXPECT_EQ(var("C256"), "3800.00");
}

TEST_F(StockStatement, WhatGoesIntoTheOpeningAndWhatStaysOut) {
    struct Case {
        const char* name;
        int start;
        double opening, purchases, issues, closing;
    } cases[] = {
        // A purchase before the start is only in the opening.
        {"purchase before the start", 6, 30, 10, -3, 14},
        {"from the year start", 1, 10, 30, -3, 14},
    };
    april();
    // A row without stock effect changes nothing.
    voucherOf(15, "I", "2", 7);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kx::stock::StatementOptions o = options(30);
        o.start = on(c.start);
        const auto rows = kx::stock::buildStatement(o);
        ASSERT_EQ(rows.size(), 1u);
        const double sold = c.start == 1 ? 23 : 23;
        EXPECT_EQ(rows[0].opening, c.opening);
        EXPECT_EQ(rows[0].purchases, c.purchases);
        EXPECT_EQ(rows[0].issues, c.issues);
        EXPECT_EQ(rows[0].sales, sold);
        EXPECT_EQ(rows[0].closing(), c.closing);
    }
}

TEST_F(StockStatement, ItemsScopeAndNoSales) {
    voucherOf(1, "N", "0", 10, 900.00);
    struct Case {
        kx::stock::Scope scope;
        size_t rows;
    } cases[] = {
        {kx::stock::Scope::NonZero, 1},  // the opening counts
        {kx::stock::Scope::Moving, 0},   // no movement in the period
    };
    for (const Case& c : cases) {
        kx::stock::StatementOptions o = options(30);
        o.scope = c.scope;
        EXPECT_EQ(kx::stock::buildStatement(o).size(), c.rows);
    }
    kx::stock::StatementOptions o = options(30);
    print(o, kx::stock::buildStatement(o));
    EXPECT_EQ(var("C162"), "");
    EXPECT_EQ(var("C266"), "");
    EXPECT_EQ(var("C275"), "");
}

kx::stock::LedgerOptions ledgerOptions(const std::string& start, const std::string& last) {
    kx::stock::LedgerOptions o;
    o.start = start;
    o.last = last;
    o.items = {"00003"};
    return o;
}

TEST_F(StockStatement, ItemLedgerTwoOfTheWorkedExample) {
    april();
    const kx::stock::LedgerOptions o = ledgerOptions(on(1), on(30));
    const auto ledgers = kx::stock::buildLedgers(o);
    ASSERT_EQ(ledgers.size(), 1u);
    const kx::stock::Ledger& l = ledgers[0];
    EXPECT_EQ(l.openingText, "BALANCE  B/F");
    EXPECT_EQ(l.opening, 10);
    ASSERT_EQ(l.lines.size(), 5u);
    const double balances[] = {30, 15, 12, 4, 14}, values[] = {28000.00, 14250.00, 11400.00, 3800.00, 13800.00};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(l.lines[i].balance, balances[i]) << i;
        EXPECT_DOUBLE_EQ(l.lines[i].value, values[i]) << i;
    }
    kx::stock::setLedgers(ledgers, o);
    kx::stock::REPO027();
    expectVars({
        {"H009", "10"},
        {"H016", "9000.00"},
        {"H017", "900.00"},
        {"C019", "14"},
        {"C103", "13800.00"},
        {"B122", "21350.00"},
        {"B121", "928.26"},
        {"B123", "28750.00"},
        {"B124", "3"},
        {"B125", "950.00"},
        {"B127", "14"},
        {"B128", "985.71"},
        {"B129", "13800.00"},
        {"B130", "7400.00"},
        {"B131", "34.66"},
        {"C002", "P"},
        {"C015", "Purch-Qty"},
    });
}

TEST_F(StockStatement, ItemLedgerTwoStartedLaterAndWithoutSales) {
    april();
    const auto later = kx::stock::buildLedgers(ledgerOptions(on(11), on(30)));
    ASSERT_EQ(later.size(), 1u);
    EXPECT_EQ(later[0].openingText, "BALANCE (O:10) + (R:20) + (I:15) B/F");
    EXPECT_EQ(later[0].opening, 15);
    EXPECT_DOUBLE_EQ(later[0].openingValue, 14250.00);
    // Before the first sale the ledger has no sale figures.
    const kx::stock::LedgerOptions o = ledgerOptions(on(1), on(9));
    kx::stock::setLedgers(kx::stock::buildLedgers(o), o);
    kx::stock::REPO027();
    EXPECT_EQ(var("B121"), "");
    EXPECT_EQ(var("B131"), "");
    EXPECT_EQ(var("B127"), "30");
}

// The closing stock table of the valuation: 00003 at 14 x 950.00 and 00004 at 20 x 310.00 in 00001.
TEST_F(StockStatement, TheTransferStoresTheHeadsTotals) {
    const std::string file = firm + "\\stock4";
    std::filesystem::remove(xb::hostPath(file + ".dbf"));
    EXPECT_FALSE(kx::stock::hasStock4());
    kxtest::createTable(firm, "stock4", kxtest::tableFields("stock4"), {});
    xb::dbCloseArea();
    EXPECT_FALSE(kx::stock::hasStock4()) << "an empty table is no valuation";
    open("stock4", "STOCK4");
    for (const auto& [item, qty, rate] : {std::tuple{"00003", 14.0, 950.0}, std::tuple{"00004", 20.0, 310.0}})
        add("STOCK4", {{"CDE", Value::str(item)},
                       {"CDE1", Value::str("00001")},
                       {"DTE", Value::str(on(30))},
                       {"CRAT", Value::num(qty)},
                       {"DRAT", Value::num(rate)}});
    EXPECT_TRUE(kx::stock::hasStock4());
    bool cancelled = true;
    const auto totals = kx::stock::stock4Totals(' ', cancelled);
    EXPECT_FALSE(cancelled);
    ASSERT_EQ(totals.count("00001"), 1u);
    const kx::closing::HeadTotal& t = totals.at("00001");
    EXPECT_EQ(t.qty, 34);
    EXPECT_DOUBLE_EQ(t.value, 19500.00);
    EXPECT_DOUBLE_EQ(t.rate, 573.53);
    // The commission heads only: 00001 is a trading head.
    EXPECT_TRUE(kx::stock::stock4Totals('C', cancelled).empty());
    // Stored twice, the table reads the same.
    for (int i = 0; i < 2; ++i)
        kx::closing::storeHeadTotals(totals, on(30),
                                     i == 0 ? kx::closing::HeadStore::Zeroed : kx::closing::HeadStore::Merge);
    int rows = 0;
    for (const kxtest::Seen& r : live("cstock"))
        if (r.text("CTE") == "1" && r.text("ISH") == "00001" && r.text("DTE") == on(30)) {
            ++rows;
            EXPECT_EQ(r.num("QTY"), 34);
            EXPECT_DOUBLE_EQ(r.num("AMT"), 19500.00);
            EXPECT_DOUBLE_EQ(r.num("RATE"), 573.53);
        }
    EXPECT_EQ(rows, 1);
    xb::dbSelectArea("STOCK4");
    xb::dbCloseArea();
}

TEST_F(StockStatement, TheOpeningStockOfTheYear) {
    april();
    const auto totals = kx::stock::openingTotals();
    ASSERT_EQ(totals.count("00001"), 1u);
    EXPECT_EQ(totals.at("00001").qty, 10);
    EXPECT_DOUBLE_EQ(totals.at("00001").value, 9000.00);
}

// A receipt and an issue on one day list the receipt first; merged month-wise the month is one
// line of its receipts and issues.
TEST_F(StockStatement, ItemLedgerTwoOrderAndMerging) {
    april();
    voucherOf(25, "I", "1", 3);  // the same day as the purchase of 10; voucher rows are read first
    struct Case {
        kx::stock::LedgerDetail detail;
        size_t lines;
        double firstIn, firstOut, lastBalance;
    } cases[] = {
        {kx::stock::LedgerDetail::Entries, 6, 20, 0, 11},
        {kx::stock::LedgerDetail::MonthWise, 1, 30, 29, 11},
    };
    for (const Case& c : cases) {
        kx::stock::LedgerOptions o = ledgerOptions(on(1), on(30));
        o.detail = c.detail;
        const auto ledgers = kx::stock::buildLedgers(o);
        ASSERT_EQ(ledgers.size(), 1u);
        const auto& lines = ledgers[0].lines;
        ASSERT_EQ(lines.size(), c.lines);
        EXPECT_EQ(lines[0].in, c.firstIn);
        EXPECT_EQ(lines[0].out, c.firstOut);
        EXPECT_EQ(lines.back().balance, c.lastBalance);
        if (c.detail == kx::stock::LedgerDetail::Entries) {
            EXPECT_EQ(lines[4].move.kind, 'P');  // the receipt of the 25th before its sale
            EXPECT_EQ(lines[5].move.kind, 'V');
        }
    }
}

// Business "F": a sale return of 2 shows among the receipts (C016) and not among the issues (C019).
TEST_F(StockStatement, ReturnsOfBusinessFGoBackToTheirSide) {
    april();
    sale("x000009", 22, -2, -2500.00);
    struct Case {
        const char* business;
        const char *c016, *c019, *c017;
    } cases[] = {
        {"F", "32", "26", "21"},
        {"0", "30", "24", "21"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.business);
        kx::rs::MFCODE.set(Value::str(c.business));
        const kx::stock::StatementOptions o = options(30);
        print(o, kx::stock::buildStatement(o));
        EXPECT_EQ(var("C016"), c.c016);
        EXPECT_EQ(var("C019"), c.c019);
        EXPECT_EQ(var("C017"), c.c017);
        EXPECT_EQ(var("C020"), "16");
    }
    kx::rs::MFCODE.set(Value::str(""));
}

// Free quantities (the free fields of a sale, a line without rate), bags (EXQT), the excise
// figures of the sales and the cumulative figures from day 4 of a statement from day 11.
TEST_F(StockStatement, FreeQuantitiesBagsExciseAndCumulativeFigures) {
    voucherOf(1, "N", "0", 10, 900.00);
    line("pbills", "z000001", 2, 6, 100, {{"EXQT", Value::num(2)}});  // before the cumulative start
    line("pbills", "z000002", 5, 4, 0, {{"EXQT", Value::num(1)}});    // free, cumulative
    line("bills", "x000001", 6, 3, 50, {{"FREE", Value::num(1)}});    // 4 out, 1 free, cumulative
    line("bills", "x000002", 15, 5, 50,
         {{"FREE", Value::num(2)},
          {"FREE1", Value::num(1)},
          {"EXQT", Value::num(1)},
          {"EVALUE", Value::num(250)},
          {"EXAMT", Value::num(30)},
          {"EDCESS", Value::num(3)},
          {"HEDCESS", Value::num(1)},
          {"ADDUTY", Value::num(2)},
          {"EXRATE", Value::num(12)}});
    line("pbills", "z000003", 20, 10, 0, {{"EXQT", Value::num(3)}});
    kx::stock::StatementOptions o = options(30);
    o.start = on(11);
    o.cumulative = on(4);
    o.values = false;
    print(o, kx::stock::buildStatement(o));
    expectVars({
        {"C012", "16"},     {"C013", "10"},     {"C017", "8"},     {"C020", "18"},   {"C137", "16"},
        {"C138", "4"},      {"C139", "0"},      {"C140", "20"},    {"C141", "4"},    {"C142", "4"},
        {"C143", "0"},      {"C144", "4"},      {"C145", "16"},    {"C111", "3"},    {"C112", "10"},
        {"C113", "3"},      {"C114", "10"},     {"C117", "3"},     {"C118", "3"},    {"C119", "0"},
        {"C120", "6"},      {"C121", "1"},      {"C122", "0"},     {"C123", "1"},    {"C124", "5"},
        {"C131", "0.00"},   {"C132", "250.00"}, {"C133", "30.00"}, {"C134", "3.00"}, {"C135", "12.00"},
        {"C136", "250.00"}, {"C146", "1.00"},   {"C147", "2.00"},  {"B137", "16"},   {"B114", "10"},
        {"B124", "5"},      {"B132", "250.00"},
    });
    EXPECT_EQ(var("H011"), xb::alltrim(kx::body::slashedDate(on(4))));
}

// The choices of godowns, stock heads, parties, activities and series keep a movement or leave it
// out; the first-in first-out values still come from every movement of the item.
TEST_F(StockStatement, TheChoicesKeepOrLeaveOutMovements) {
    april();
    struct Case {
        const char* name;
        kx::stock::MoveChoice choice;
        size_t rows;
        double opening, purchases, sales, issues;
    } cases[] = {
        {"the item's head", {.heads = {"00001"}}, 1, 10, 30, 23, -3},
        {"another head", {.heads = {"00002"}}, 0, 0, 0, 0, 0},
        {"sales only", {.activities = {"s"}}, 1, 0, 0, 23, 0},
        {"openings and purchases", {.activities = {"N", "p"}}, 1, 10, 30, 0, 0},
        {"the supplier", {.parties = {"C0001"}}, 1, 0, 30, 0, 0},
        {"another godown", {.godowns = {"D0009"}}, 0, 0, 0, 0, 0},
        {"stock series B", {.stockSeries = "B"}, 1, 0, 30, 23, 0},
        {"sale series X", {.saleSeries = "X"}, 1, 10, 30, 0, -3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kx::stock::StatementOptions o = options(30);
        o.choice = c.choice;
        const auto rows = kx::stock::buildStatement(o);
        ASSERT_EQ(rows.size(), c.rows);
        if (rows.empty()) continue;
        EXPECT_EQ(rows[0].opening, c.opening);
        EXPECT_EQ(rows[0].purchases, c.purchases);
        EXPECT_EQ(rows[0].sales, c.sales);
        EXPECT_EQ(rows[0].issues, c.issues);
        if (c.sales != 0) {
            EXPECT_DOUBLE_EQ(rows[0].saleValue, 21350.00);
        }
    }
    // Item Ledger-2 passes the same choices.
    kx::stock::LedgerOptions l = ledgerOptions(on(1), on(30));
    l.choice.activities = {"s"};
    const auto ledgers = kx::stock::buildLedgers(l);
    ASSERT_EQ(ledgers.size(), 1u);
    EXPECT_EQ(ledgers[0].opening, 0);
    ASSERT_EQ(ledgers[0].lines.size(), 2u);
    EXPECT_DOUBLE_EQ(ledgers[0].lines[0].valueOut, 13750.00);
}

// "Mixed unit": a line's quantities as whole units and the remainder in bulk units (IGP6 12: 13.5
// is 13 and 6); the totals stay in the first unit.
TEST_F(StockStatement, MixedUnitWritesWholeUnitsAndRemainder) {
    april();
    sale("x000003", 22, 0.5, 625.00);
    setItem("00003", "IGP6", Value::num(12));
    setItem("00003", "NODC", Value::num(1));
    kx::stock::StatementOptions o = options(30);
    o.unit = 4;
    print(o, kx::stock::buildStatement(o));
    expectVars({{"C012", "10.0"}, {"C013", "30.0"}, {"C017", "23.6"}, {"C020", "13.6"}, {"B020", "13.5"}});
}

// The bottom charges of the bills counted in the statement, summed by charge code: a bill outside
// the period stays out.
TEST_F(StockStatement, BottomChargesOfTheStatementsBills) {
    april();
    sale("x000009", 40, 1, 1250.00);
    if (xb::areaOf("nara1") == 0) open("nara1");
    const struct {
        const char *bill, *kind, *sub;
        double amount;
    } charges[] = {{"sx000001", "3A", "0", 100},
                   {"sx000001", "3B", "0", 20},
                   {"sx000002", "3A", "0", 50},
                   {"sx000009", "3A", "0", 1000},
                   {"xz000001", "2F", "0", 30}};
    for (const auto& c : charges)
        add("nara1", {{"BBN", Value::str(c.bill)},
                      {"BDC", Value::str(c.kind)},
                      {"SUBT", Value::str(c.sub)},
                      {"BNET", Value::num(c.amount)}});
    const kx::stock::StatementOptions o = options(30);
    kx::stock::StatementBills bills;
    auto rows = kx::stock::buildStatement(o, &bills);
    EXPECT_EQ(bills.sales, (std::set<std::string>{"x000001", "x000002"}));
    EXPECT_EQ(bills.purchases, (std::set<std::string>{"z000001", "z000002"}));
    kx::stock::setStatementRows(std::move(rows), o, bills);
    kx::stock::REPO025();
    expectVars({{"B181", "150.00"}, {"B182", "20.00"}, {"B183", ""}, {"B201", "30.00"}, {"B202", ""}});
    EXPECT_EQ(var("B171"), xb::alltrim(kx::body::codeBookName("3A")));
    EXPECT_EQ(var("B191"), xb::alltrim(kx::body::codeBookName("2F")));
}

// Price-table values: the item's rows of the day before the start and of the last date; from the
// year start the opening total is the stock head's stored opening, once however many rows the
// head has.
TEST_F(StockStatement, PriceTableValuesAndTheOpeningOfTheYear) {
    april();
    sale("x000003", 35, 4, 5000.00);
    const std::string yearEve = xb::dateToDtos(xb::dateFromDtos(on(1)) - 1);
    const struct {
        const char *kind, *item;
        std::string date;
        double rate, amount;
    } prices[] = {{"0", "00003", on(10), 950, 15200},
                  {"0", "00003", on(30), 985.71, 13800},
                  {"1", "00000", yearEve, 900, 9000},
                  {"0", "00003", on(61), 950, 9500}};
    for (const auto& p : prices)
        add("cstock", {{"CTE", Value::str(p.kind)},
                       {"IIC", Value::str(p.item)},
                       {"ISH", Value::str("00001")},
                       {"DTE", Value::str(p.date)},
                       {"RATE", Value::num(p.rate)},
                       {"AMT", Value::num(p.amount)}});
    kx::stock::StatementOptions o = options(30);
    o.start = on(11);
    o.priceTable = true;
    print(o, kx::stock::buildStatement(o));
    expectVars({{"C158", "950.00"},
                {"C159", "15200.00"},
                {"C160", "985.71"},
                {"C161", "13800.00"},
                {"B159", "15200.00"},
                {"B161", "13800.00"}});
    // Month-wise from the year start: two rows of the head, its opening counted once.
    o = options(61, kx::stock::Period::MonthWise);
    o.priceTable = true;
    print(o, kx::stock::buildStatement(o));
    expectVars({{"B159", "9000.00"}, {"B161", "19000.00"}});
}

// Item Ledger-2 in edition A: the extra quantity (EXQT) out, in and running, and the excise
// columns of sales with and without duty and of a purchase with duty, with their totals.
TEST_F(StockStatement, ItemLedgerTwoExtraQuantityAndExcise) {
    voucherOf(1, "N", "0", 10, 900.00);
    line("pbills", "z000001", 5, 20, 950, {{"EXQT", Value::num(4)}, {"EXAMT", Value::num(100)}});
    line("bills", "x000001", 10, 15, 1250,
         {{"EXQT", Value::num(3)},
          {"EVALUE", Value::num(18000)},
          {"EXAMT", Value::num(1800)},
          {"EDCESS", Value::num(36)},
          {"HEDCESS", Value::num(18)},
          {"ADDUTY", Value::num(5)}});
    line("bills", "x000002", 20, 8, 1250, {{"EXQT", Value::num(1)}});
    const kx::stock::LedgerOptions o = ledgerOptions(on(1), on(30));
    const auto ledgers = kx::stock::buildLedgers(o);
    ASSERT_EQ(ledgers.size(), 1u);
    ASSERT_EQ(ledgers[0].lines.size(), 3u);
    const std::vector<std::vector<std::pair<const char*, const char*>>> lines = {
        {{"C030", "4"}, {"C029", ""}, {"C031", "4"}, {"C013", "19000.00"}, {"C037", "20"}, {"C015A", "PPur.Qty(CV)"}},
        {{"C029", "3"},
         {"C031", "1"},
         {"C009", "18000.00"},
         {"C010", "1800.00"},
         {"C011", "36.00"},
         {"C043", "18.00"},
         {"C044", "5.00"},
         {"C035", "15"},
         {"C012", ""},
         {"C015A", "SSl.Qty(Exc)"}},
        {{"C029", "1"}, {"C031", "0"}, {"C012", "10000.00"}, {"C036", "8"}, {"C009", ""}, {"C015A", "SQty(NotExc)"}},
    };
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        kx::stock::Ledger one = ledgers[0];
        one.lines = {ledgers[0].lines[i]};
        kx::stock::setLedgers({one}, o);
        kx::stock::REPO027();
        for (const auto& [name, value] : lines[i]) EXPECT_EQ(var(name), value) << name;
    }
    kx::stock::setLedgers(ledgers, o);
    kx::stock::REPO027();
    expectVars({{"H013", "0"},
                {"B001", "18000.00"},
                {"B002", "1800.00"},
                {"B003", "36.00"},
                {"B004", "10000.00"},
                {"B005", "0.00"},
                {"B006", "19000.00"},
                {"B020", "18.00"},
                {"B021", "5.00"},
                {"B007", "Sl.Qty(Exc)  Qty(NotExc)"},
                {"B008", "Pur.Qty(CV)"}});
}

// The ledger on the built-in layout printed into a disk file: its lines.
// pageRows: the page length the firm sets (0: the output's own).
std::vector<std::string> builtInLines(const std::filesystem::path& root, const kx::stock::Ledger& l,
                                      const kx::stock::LedgerOptions& o, double pageRows = 0) {
    kx::rs::PCONTROL.set(Value::str("1"));
    kx::rs::SCN1.set(Value::logic(true));
    kx::rs::MFNAME.set(Value::str("C:\\LEDGER.TXT"));
    kx::OPRINT("0");
    if (pageRows > 0) kx::rs::PGBREAK.set(Value::num(pageRows));
    kx::prs::PG.setPublic(Value::num(1));
    kx::stock::printBuiltInLedger(l, o);
    kx::OPRINT("1");
    kx::rs::SCN1.set(Value::logic(false));
    std::ifstream in(root / "ledger.txt");
    std::vector<std::string> lines;
    for (std::string t; std::getline(in, t);) {
        while (!t.empty() && (t.back() == '\r' || t.back() == '\f')) t.pop_back();
        if (!t.empty() && t.front() == '\f') t.erase(0, 1);
        lines.push_back(t);
    }
    return lines;
}

// The last figure of a printed line.
std::string lastFigure(const std::string& line) {
    const size_t end = line.find_last_not_of(' ');
    if (end == std::string::npos) return {};
    const size_t start = line.find_last_of(' ', end);
    return line.substr(start == std::string::npos ? 0 : start + 1,
                       end - (start == std::string::npos ? 0 : start + 1) + 1);
}

// The lines of the ledger's body: between the heading's closing rule and the rule before "Total:".
std::vector<std::string> bodyOf(const std::vector<std::string>& lines) {
    std::vector<std::string> body;
    int rules = 0;
    for (const std::string& l : lines) {
        if (l.rfind("--------", 0) == 0) {
            ++rules;
            continue;
        }
        if (rules == 2) body.push_back(l);
    }
    return body;
}

// Without a user format the ledger prints on the built-in layout: the heading, the opening, a line
// a movement with its running balance (and, for MVLX1 "+", its running value), the closing and the
// totals of receipts and issues.
TEST_F(StockStatement, ItemLedgerTwoOnTheBuiltInLayout) {
    april();
    const kx::stock::LedgerOptions o = ledgerOptions(on(1), on(30));
    const auto ledgers = kx::stock::buildLedgers(o);
    ASSERT_EQ(ledgers.size(), 1u);
    struct Case {
        const char* variant;
        const char* titles;
        std::vector<std::string> last;
    } cases[] = {
        {"", "Receipts     Issues    Balance", {"10", "30", "15", "12", "4", "14", "14"}},
        {"+",
         "Receipts     Issues    Balance        Value",
         {"9000.00", "28000.00", "14250.00", "11400.00", "3800.00", "13800.00", "13800.00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variant);
        kx::rs::MVLX1.set(Value::str(c.variant));
        const std::vector<std::string> lines = builtInLines(root, ledgers[0], o);
        ASSERT_GE(lines.size(), 6u);
        EXPECT_NE(lines[1].find("Stock Ledger: "), std::string::npos) << lines[1];
        EXPECT_NE(lines[1].find(" w.e.f."), std::string::npos) << lines[1];
        EXPECT_NE(lines[2].find("Page : 1"), std::string::npos) << lines[2];
        EXPECT_NE(lines[4].find(c.titles), std::string::npos) << lines[4];
        const std::vector<std::string> body = bodyOf(lines);
        ASSERT_EQ(body.size(), c.last.size());
        for (size_t i = 0; i < body.size(); ++i) EXPECT_EQ(lastFigure(body[i]), c.last[i]) << body[i];
        EXPECT_NE(body.front().find("BALANCE  B/F"), std::string::npos);
        EXPECT_NE(body[1].find(" By Inv: "), std::string::npos) << body[1];
        EXPECT_NE(body[2].find(" To B.no. "), std::string::npos) << body[2];
        EXPECT_NE(body.back().find("BALANCE C/F"), std::string::npos);
        std::string total;
        for (const std::string& l : lines)
            if (l.rfind("Total:", 0) == 0) total = l;
        std::istringstream figures(total.substr(6));
        std::string received, issued;
        figures >> received >> issued;
        EXPECT_EQ(received, "30") << total;
        EXPECT_EQ(issued, "26") << total;
    }
    kx::rs::MVLX1.set(Value::str(""));
}

// A ledger longer than the page: "Cumulative totals:" of the page and "Contd.", then the heading
// of the next page.
TEST_F(StockStatement, ItemLedgerTwoBuiltInLayoutBreaksItsPages) {
    april();
    for (int n = 13; n < 25; ++n) voucherOf(n, "I", "1", 1);
    const kx::stock::LedgerOptions o = ledgerOptions(on(1), on(30));
    const auto ledgers = kx::stock::buildLedgers(o);
    ASSERT_EQ(ledgers.size(), 1u);
    ASSERT_EQ(ledgers[0].lines.size(), 17u);
    // A page of 21 rows: 6 of heading, the rest lines.
    const std::vector<std::string> lines = builtInLines(root, ledgers[0], o, 21);
    std::string cumulative;
    bool contd = false, second = false;
    for (const std::string& l : lines) {
        if (l.rfind("Cumulative totals:", 0) == 0) cumulative = l;
        if (l.find("Contd.") != std::string::npos) contd = true;
        if (l.find("Page : 2") != std::string::npos) second = true;
    }
    EXPECT_TRUE(contd);
    EXPECT_TRUE(second);
    ASSERT_FALSE(cumulative.empty());
    std::istringstream figures(cumulative.substr(18));
    double received = 0, issued = 0;
    figures >> received >> issued;
    EXPECT_GT(received + issued, 0) << cumulative;
    EXPECT_LT(received + issued, 30 + 38) << cumulative;  // not yet every movement
}

// Lots of a lot item: the lot rows of each movement (vouchers by their key, purchases "p" and
// sales "q" + bill key + line) out, in and running, and the opening lots of a later start.
TEST_F(StockStatement, ItemLedgerTwoLotColumns) {
    setItem("00003", "LOTDTL", Value::str("1"));
    stockVoucher(on(1));
    const uint32_t rect = stockLine("N", "0", "00003", 10, 900.00);
    lotRow(rect, "R", 6, "00003", "LOT A");
    lotRow(rect, "R", 4, "00003", "LOT B");
    ASSERT_EQ(post(), "");
    purchase("z000001", 5, 20, 19000.00);
    sale("x000001", 10, 15, 18750.00);
    for (const auto& [owner, act] :
         {std::pair{"pz000001001", "R"}, std::pair{"pz000001001", "R"}, std::pair{"pz000001001", "R"},
          std::pair{"qx000001001", "I"}, std::pair{"qx000001001", "I"}})
        add("packing", {{"ROEN", Value::str(owner)}, {"ACT", Value::str(act)}, {"IIC", Value::str("00003")}});
    struct Case {
        int start;
        const char* h011;
        std::vector<std::vector<std::pair<const char*, const char*>>> lines;
    } cases[] = {
        {1, "2", {{{"C027", "3"}, {"C026", ""}, {"C028", "5"}}, {{"C027", ""}, {"C026", "2"}, {"C028", "3"}}}},
        {6, "5", {{{"C027", ""}, {"C026", "2"}, {"C028", "3"}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        const kx::stock::LedgerOptions o = ledgerOptions(on(c.start), on(30));
        const auto ledgers = kx::stock::buildLedgers(o);
        ASSERT_EQ(ledgers.size(), 1u);
        ASSERT_EQ(ledgers[0].lines.size(), c.lines.size());
        for (size_t i = 0; i < c.lines.size(); ++i) {
            kx::stock::Ledger one = ledgers[0];
            one.lines = {ledgers[0].lines[i]};
            kx::stock::setLedgers({one}, o);
            kx::stock::REPO027();
            EXPECT_EQ(var("H011"), c.h011);
            for (const auto& [name, value] : c.lines[i]) EXPECT_EQ(var(name), value) << name << " line " << i;
        }
    }
}

// A sale return shows "Sal-Return" with its amount in C040; from the tenth page on the page number
// prints in two places.
TEST_F(StockStatement, ItemLedgerTwoSaleReturnAndTheTenthPage) {
    april();
    sale("x000009", 22, -2, -2500.00);
    const kx::stock::LedgerOptions o = ledgerOptions(on(22), on(22));
    const auto ledgers = kx::stock::buildLedgers(o);
    ASSERT_EQ(ledgers.size(), 1u);
    ASSERT_EQ(ledgers[0].lines.size(), 1u);
    kx::prs::PG.setPublic(Value::num(10));
    kx::stock::setLedgers(ledgers, o);
    kx::stock::REPO027();
    kx::prs::PG.setPublic(Value::num(1));
    expectVars(
        {{"C015", "Sal-Return"}, {"C040", "2500.00"}, {"C039", ""}, {"C018", "2"}, {"C017", ""}, {"H003", "10"}});
}

// Item Ledger-1 enters a purchase on its challan date only when that is earlier than the bill
// date; the statement's rule (F_STKDT "1") takes the challan date whenever there is one.
TEST_F(StockStatement, ItemLedgerOneTakesAnEarlierChallanDateOnly) {
    struct Case {
        int challan;
        kx::stock::ChallanRule rule;
        int entered;
    } cases[] = {
        {12, kx::stock::ChallanRule::EarlierChallan, 10},
        {8, kx::stock::ChallanRule::EarlierChallan, 8},
        {12, kx::stock::ChallanRule::Challan, 12},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string key = "z00000" + std::to_string(++n);
        line("pbills", key.c_str(), 10, 5, 950, {{"CHLD", Value::str(on(c.challan))}});
        kx::stock::MoveQuery q;
        q.items = {"00003"};
        q.challan = c.rule;
        const auto moves = kx::stock::gatherMoves(q);
        ASSERT_EQ(moves.count("00003"), 1u);
        std::string date;
        for (const kx::stock::Move& m : moves.at("00003"))
            if (xb::rtrim(m.doc) == key) date = m.date;
        EXPECT_EQ(date, on(c.entered)) << c.challan;
    }
}

// Group ledgers: the items of a group in one ledger a stock head, their movements in date order
// (a day's receipts before its issues), named after the group.
TEST_F(StockStatement, ItemLedgerTwoGroupLedgers) {
    april();
    voucherOf(2, "N", "0", 20, 310.00, "00004");
    voucherOf(10, "I", "1", 5, 0, "00004");
    voucherOf(10, "R", "0", 4, 310.00, "00004");
    add("area1", {{"ACE", Value::str("S0001")}, {"ANE", Value::str("SOAPS")}});
    setItem("00003", "IGP3", Value::str("S0001"));
    setItem("00004", "IGP3", Value::str("S0001"));
    struct Case {
        int contents;
        size_t ledgers;
        std::vector<double> balances;  // of the first ledger
    } cases[] = {
        {1, 2, {30, 15, 12, 4, 14}},
        {2, 1, {50, 54, 39, 34, 31, 23, 33}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.contents);
        kx::stock::LedgerOptions o = ledgerOptions(on(1), on(30));
        o.items = {"00003", "00004"};
        o.contents = c.contents;
        const auto ledgers = kx::stock::buildLedgers(o);
        ASSERT_EQ(ledgers.size(), c.ledgers);
        std::vector<double> got;
        for (const auto& line : ledgers[0].lines) got.push_back(line.balance);
        EXPECT_EQ(got, c.balances);
    }
    kx::stock::LedgerOptions o = ledgerOptions(on(1), on(30));
    o.items = {"00003", "00004"};
    o.contents = 2;
    const auto ledgers = kx::stock::buildLedgers(o);
    ASSERT_EQ(ledgers.size(), 1u);
    const kx::stock::Ledger& l = ledgers[0];
    EXPECT_EQ(l.opening, 30);
    // The 10th: the receipt of 00004 before the sale of 00003 and the issue of 00004.
    ASSERT_EQ(l.lines.size(), 7u);
    EXPECT_EQ(l.lines[1].item, "00004");
    EXPECT_EQ(l.lines[1].in, 4);
    EXPECT_EQ(l.lines[2].item, "00003");
    EXPECT_EQ(l.lines[3].item, "00004");
    // Date-wise the 10th is one line.
    o.detail = kx::stock::LedgerDetail::DateWise;
    const auto byDate = kx::stock::buildLedgers(o);
    ASSERT_EQ(byDate.size(), 1u);
    ASSERT_EQ(byDate[0].lines.size(), 5u);
    EXPECT_EQ(byDate[0].lines[1].in, 4);
    EXPECT_EQ(byDate[0].lines[1].out, 20);
    o.detail = kx::stock::LedgerDetail::Entries;
    kx::stock::setLedgers(ledgers, o);
    kx::stock::REPO027();
    expectVars({{"H007", "SOAPS"}, {"H008", ""}, {"H009", "30.00"}, {"B127", "33.00"}});
}

// The built-in texts of bill lines entered on their challan dates carry the challan numbers.
TEST_F(StockStatement, ItemLedgerTwoBuiltInTextsNameTheChallan) {
    line("pbills", "z000001", 10, 5, 950, {{"CHLD", Value::str(on(8))}, {"CHLN", Value::num(77)}});
    line("bills", "x000001", 20, 2, 1250, {{"CHLD", Value::str(on(18))}, {"CHLN", Value::num(78)}});
    line("bills", "x000002", 21, 1, 1250);
    struct Case {
        kx::stock::ChallanRule rule;
        std::vector<std::string> challans;  // by line
    } cases[] = {
        {kx::stock::ChallanRule::Challan, {" Chln:77 ", " Chln:78:", ""}},
        {kx::stock::ChallanRule::BillDate, {"", "", ""}},
    };
    for (const Case& c : cases) {
        kx::stock::MoveQuery q;
        q.items = {"00003"};
        q.challan = c.rule;
        const auto moves = kx::stock::gatherMoves(q);
        ASSERT_EQ(moves.count("00003"), 1u);
        std::vector<std::string> got;
        for (const kx::stock::Move& m : moves.at("00003")) {
            kx::stock::LedgerLine l;
            l.move = m;
            l.date = m.date;
            const std::string text = kx::stock::builtInText(l, false);
            const size_t at = text.find(" Chln:");
            got.push_back(at == std::string::npos ? std::string() : text.substr(at, 9));
        }
        EXPECT_EQ(got, c.challans);
    }
}

// A stock kept by the second quantity (MVL00 "G"): bill lines count BQY1, a sale line of type "1"
// comes in; the built-in texts leave the party out and add the net quantity, unless viewed.
TEST_F(StockStatement, AStockKeptByTheSecondQuantity) {
    const Value kept = kx::rs::MVL00.get();
    kx::rs::MVL00.setPublic(Value::str("G"));
    line("pbills", "z000001", 5, 5, 100, {{"BQY1", Value::num(6)}});
    line("bills", "x000001", 10, 2, 150, {{"BQY1", Value::num(2.5)}});
    line("bills", "x000002", 11, 1, 150, {{"BQY1", Value::num(1.2)}, {"PTYPE", Value::str("1")}});
    kx::stock::LedgerOptions o = ledgerOptions(on(1), on(30));
    const auto ledgers = kx::stock::buildLedgers(o);
    ASSERT_EQ(ledgers.size(), 1u);
    const auto& lines = ledgers[0].lines;
    ASSERT_EQ(lines.size(), 3u);
    std::vector<double> quantities, nets;
    for (const auto& l : lines) {
        quantities.push_back(l.in - l.out);
        nets.push_back(l.netIn - l.netOut);
    }
    EXPECT_EQ(quantities, (std::vector<double>{6, -2.5, 1.2}));
    EXPECT_EQ(nets, (std::vector<double>{5, -2, 1}));
    const std::string text = kx::stock::builtInText(lines[0], false);
    EXPECT_NE(text.find(" NW:5"), std::string::npos) << text;
    EXPECT_EQ(text.find(','), std::string::npos) << "no party: " << text;
    EXPECT_EQ(kx::stock::builtInText(lines[0], false, true).find(" NW:"), std::string::npos);
    kx::rs::MVL00.setPublic(kept);
    const auto plain = kx::stock::buildLedgers(o);
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_EQ(plain[0].closing(), 2);
}

// Edition K's bag-weight items (BAGWT "1") add each bag's weight, BWT x KGFU (25 x 2), to the
// quantity of a stock voucher (BAGS) and of a bill line (its bags in BED); other items, edition A
// and a stock kept by the second quantity count the quantity alone; a line without stock (STOCK
// "2") stays at 0.
TEST_F(StockStatement, BagWeightItemsAddTheirBagsWeight) {
    const Value edition = kx::rs::MVL.get(), second = kx::rs::MVL00.get();
    setItem("00003", "BWT", Value::num(25, 3));
    setItem("00003", "KGFU", Value::num(2, 3));
    auto voucherRow = [this](const char* key, int n, const char* movement, const char* activity, double qty,
                             double bags, double qty1) {
        add("godown", {{"GVR", Value::str(key)},
                       {"ENT", Value::str("001")},
                       {"GDE", Value::str(on(n))},
                       {"GSH", Value::str("00001")},
                       {"GPC", Value::str("00003")},
                       {"GAF", Value::str(movement)},
                       {"GOC", Value::str(activity)},
                       {"GQY", Value::num(qty, 3)},
                       {"BQY1", Value::num(qty1, 3)},
                       {"BAGS", Value::num(bags)}});
    };
    voucherRow("s000091", 2, "0", "R", 10, 2, 7);
    voucherRow("s000092", 3, "1", "I", 3, 1, 2);
    line("pbills", "z000001", 5, 4, 100, {{"BED", Value::str("2")}, {"BQY1", Value::num(6)}});
    line("bills", "x000001", 6, 5, 150, {{"BED", Value::str("1")}, {"BQY1", Value::num(4)}});
    line("pbills", "z000002", 7, 4, 100, {{"BED", Value::str("2")}, {"STOCK", Value::str("2")}});
    const char* const docs[] = {"s000091", "s000092", "z000001", "x000001", "z000002"};
    struct Case {
        const char *what, *edition, *bagItem, *secondStock;
        std::vector<double> qty;  // by document above
        const char *purchases, *sales, *closing;
    } cases[] = {
        {"bag-weight item", "K", "1", "", {110, -53, 104, -55, 0}, "104", "55", "106"},
        {"other item", "K", " ", "", {10, -3, 4, -5, 0}, "4", "5", "6"},
        {"edition A", "A", "1", "", {10, -3, 4, -5, 0}, "4", "5", "6"},
        {"second quantity", "K", "1", "G", {7, -2, 6, -4, 0}, "6", "4", "7"},
    };
    for (const Case& c : cases) {
        kx::rs::MVL.set(Value::str(c.edition));
        kx::rs::MVL00.setPublic(Value::str(c.secondStock));
        setItem("00003", "BAGWT", Value::str(c.bagItem));
        kx::stock::MoveQuery q;
        q.items = {"00003"};
        const auto moves = kx::stock::gatherMoves(q);
        ASSERT_EQ(moves.count("00003"), 1u) << c.what;
        std::vector<double> got(std::size(docs), -999);
        for (const kx::stock::Move& m : moves.at("00003"))
            for (size_t i = 0; i < std::size(docs); ++i)
                if (xb::rtrim(m.doc) == docs[i]) got[i] = m.qty;
        EXPECT_EQ(got, c.qty) << c.what;
        kx::stock::StatementOptions o = options(30);
        o.values = false;
        print(o, kx::stock::buildStatement(o));
        expectVars({{"C013", c.purchases}, {"C017", c.sales}, {"C020", c.closing}});
    }
    kx::rs::MVL.set(edition);
    kx::rs::MVL00.setPublic(second);
}

// A dairy's fat and solids-not-fat units from the item's stored formulas: the statement's CM
// values and the ledger's opening, line and total values.
TEST_F(StockStatement, DairyFiguresOfTheStatementAndTheLedger) {
    const Value business = kx::rs::MFCODE.get();
    kx::rs::MFCODE.setPublic(Value::str("9"));
    if (xb::areaOf("area") == 0) open("area");
    for (const auto& [key, text] :
         {std::pair{"#0001", "i_1 * 1.00049"}, std::pair{"#0002", "i_2 / 4 + 0.2 * i_5 + 0.36"}})
        add("area", {{"ACE", Value::str(key)}, {"ANE", Value::str(text)}});
    setItem("00003", "PBASE1", Value::str("0"));
    setItem("00003", "FAT_EXPR", Value::str("#0001"));
    setItem("00003", "SNF_EXPR", Value::str("#0002"));
    itemsInTheFormulasArea();
    const struct {
        int day;
        const char *activity, *movement;
        double qty, fat, clr;
    } vouchers[] = {{1, "N", "0", 10, 4.5, 30}, {5, "R", "0", 10, 4.0, 28}, {12, "I", "1", 5, 4.5, 30}};
    for (const auto& v : vouchers) {
        stockVoucher(on(v.day));
        stockLine(v.activity, v.movement, "00003", v.qty, 0, "00001",
                  {{"BQY1", Value::num(v.fat)}, {"BQY2", Value::num(v.clr)}});
        ASSERT_EQ(post(), "");
    }
    kx::stock::StatementOptions so = options(30);
    so.values = false;
    print(so, kx::stock::buildStatement(so));
    expectVars({{"CM01", "4.502"},
                {"CM02", "8.760"},
                {"CM05", "4.002"},
                {"CM06", "8.160"},
                {"CM09", "4.502"},
                {"CM10", "8.760"},
                {"CM11", "4.002"},
                {"CM12", "8.160"},
                {"BM11", "4.002"}});
    const kx::stock::LedgerOptions o = ledgerOptions(on(1), on(30));
    const auto ledgers = kx::stock::buildLedgers(o);
    ASSERT_EQ(ledgers.size(), 1u);
    ASSERT_EQ(ledgers[0].lines.size(), 2u);
    EXPECT_NEAR(ledgers[0].lines[0].milkBalance[0], 8.504, 1e-9);
    kx::stock::setLedgers(ledgers, o);
    kx::stock::REPO027();
    expectVars({{"HM01", "4.502"},
                {"HM02", "8.760"},
                {"CM05", "0.000"},
                {"CM09", "4.502"},
                {"CM10", "8.760"},
                {"CM11", "4.002"},
                {"CM12", "8.160"},
                {"BM01", "4.502"},
                {"BM05", "4.002"},
                {"BM06", "8.160"},
                {"BM09", "4.502"},
                {"BM11", "4.002"},
                {"BM12", "8.160"}});
    kx::rs::MFCODE.setPublic(business);
}

// "Date-by-Date": one statement a day of the period, each opening with the stock of its morning.
TEST_F(StockStatement, DateByDateOneStatementADay) {
    april();
    kx::stock::StatementOptions o = options(12);
    o.start = on(10);
    o.byDate = true;
    const auto runs = kx::stock::statementRuns(o);
    ASSERT_EQ(runs.size(), 3u);
    struct Case {
        int day;
        double opening, sales, issues, closing, saleValue;
    } cases[] = {
        {10, 30, 15, 0, 15, 13750.00},
        {11, 15, 0, 0, 15, 0},
        {12, 15, 0, -3, 12, 0},
    };
    for (size_t i = 0; i < runs.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.day);
        EXPECT_EQ(runs[i].start, on(c.day));
        EXPECT_EQ(runs[i].last, on(c.day));
        const auto rows = kx::stock::buildStatement(runs[i]);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].opening, c.opening);
        EXPECT_EQ(rows[0].sales, c.sales);
        EXPECT_EQ(rows[0].issues, c.issues);
        EXPECT_EQ(rows[0].closing(), c.closing);
        EXPECT_DOUBLE_EQ(rows[0].saleValue, c.saleValue);
    }
    // Without "Date-by-Date" the period is one statement.
    o.byDate = false;
    ASSERT_EQ(kx::stock::statementRuns(o).size(), 1u);
    EXPECT_EQ(kx::stock::statementRuns(o)[0].start, on(10));
}

// Godowns: together, one statement a godown (H007 its name), or a row a godown (C125 its name,
// each opening from its own earlier movements).
TEST_F(StockStatement, GodownsTogetherApartAndAsRows) {
    add("area1", {{"ACE", Value::str("D0001")}, {"ANE", Value::str("MAIN STORE")}});
    add("area1", {{"ACE", Value::str("D0002")}, {"ANE", Value::str("BRANCH")}});
    line("pbills", "z000001", 2, 10, 100, {{"BED", Value::str("D0001")}});
    line("pbills", "z000002", 5, 6, 100, {{"BED", Value::str("D0002")}});
    line("bills", "x000001", 12, 4, 150, {{"BED", Value::str("D0001")}});
    line("bills", "x000002", 14, 1, 150, {{"BED", Value::str("D0002")}});
    kx::stock::StatementOptions o = options(30);
    o.start = on(3);
    o.values = false;
    o.choice.godowns = {"D0001", "D0002"};
    struct Row {
        std::string godown, name;
        double opening, purchases, sales, closing;
    };
    struct Case {
        const char* name;
        kx::stock::GodownSplit split;
        std::vector<Row> rows;
    } cases[] = {
        {"together", kx::stock::GodownSplit::Together, {{"", "", 10, 6, 5, 11}}},
        {"as rows",
         kx::stock::GodownSplit::AsRows,
         {{"D0002", "BRANCH", 0, 6, 1, 5}, {"D0001", "MAIN STORE", 10, 0, 4, 6}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        o.godowns = c.split;
        const auto runs = kx::stock::statementRuns(o);
        ASSERT_EQ(runs.size(), 1u);
        const auto rows = kx::stock::buildStatement(runs[0]);
        ASSERT_EQ(rows.size(), c.rows.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].godown, c.rows[i].godown) << i;
            EXPECT_EQ(rows[i].godownName, c.rows[i].name) << i;
            EXPECT_EQ(rows[i].opening, c.rows[i].opening) << i;
            EXPECT_EQ(rows[i].purchases, c.rows[i].purchases) << i;
            EXPECT_EQ(rows[i].sales, c.rows[i].sales) << i;
            EXPECT_EQ(rows[i].closing(), c.rows[i].closing) << i;
        }
        if (c.split == kx::stock::GodownSplit::AsRows) {
            print(runs[0], rows);
            EXPECT_EQ(var("C125"), "MAIN STORE");  // the last line
            EXPECT_EQ(var("B020"), "11");
        }
    }
    // Godown-wise: a statement a godown, each with its godown's name and movements only.
    o.godowns = kx::stock::GodownSplit::EachApart;
    const auto runs = kx::stock::statementRuns(o);
    ASSERT_EQ(runs.size(), 2u);
    const struct {
        const char *godown, *name;
        double closing;
    } apart[] = {{"D0001", "MAIN STORE", 6}, {"D0002", "BRANCH", 5}};
    for (size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(apart[i].godown);
        EXPECT_EQ(runs[i].godownName, apart[i].name);
        const auto rows = kx::stock::buildStatement(runs[i]);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].closing(), apart[i].closing);
        print(runs[i], rows);
        EXPECT_EQ(var("H007"), apart[i].name);
        EXPECT_EQ(var("C125"), "");
    }
}

// Lots of a lot item: a purchase into L1 and L2 before the start, a voucher issue of 5 from L1 and
// a sale of 2 from L3 never received; the issue and closing lot rows; netted, the -2 of L3 is taken
// from L1.
TEST_F(StockStatement, LotRowsOfTheStatement) {
    setItem("00003", "LOTDTL", Value::str("1"));
    line("pbills", "z000001", 2, 8, 100);
    const struct {
        const char *owner, *lot, *act, *text;
        double qty;
    } packs[] = {{"pz000001001", "00000001", "R", "L1", 5},
                 {"pz000001001", "00000002", "R", "L2", 3},
                 {"qx000001001", "00000003", "I", "L3", 2}};
    for (const auto& p : packs)
        add("packing", {{"ROEN", Value::str(p.owner)},
                        {"LOTNO", Value::str(p.lot)},
                        {"ACT", Value::str(p.act)},
                        {"IIC", Value::str("00003")},
                        {"LOTDS", Value::str(p.text)},
                        {"IQY", Value::num(p.qty)},
                        {"EDT", Value::str(on(2))},
                        {"GSH", Value::str("00001")}});
    line("bills", "x000001", 10, 2, 150);
    stockVoucher(on(12));
    const uint32_t rect = stockLine("I", "1", "00003", 5);
    lotRow(rect, "I", 5, "00003", "00000001");
    ASSERT_EQ(post(), "");
    kx::stock::StatementOptions o = options(30);
    o.start = on(5);
    o.values = false;
    o.lots = true;
    const auto rows = kx::stock::buildStatement(o);
    ASSERT_EQ(rows.size(), 1u);
    ASSERT_EQ(rows[0].lots.count("00000001"), 1u);
    const auto& l1 = rows[0].lots.at("00000001").qty;
    EXPECT_EQ(l1[kx::stock::LotOpening], 5);
    EXPECT_EQ(l1[kx::stock::LotIssue], -5);
    EXPECT_EQ(l1[kx::stock::LotClosing], 0);
    EXPECT_EQ(rows[0].lots.at("00000003").qty[kx::stock::LotSale], -2);
    struct Case {
        bool net;
        std::vector<double> closing;  // by lot number
    } cases[] = {
        {false, {0, 3, -2}},
        {true, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.net);
        const auto lots = kx::stock::statementLots({&rows[0]}, c.net);
        std::vector<double> got;
        for (const auto& [number, f] : lots) got.push_back(f.qty[kx::stock::LotClosing]);
        EXPECT_EQ(got, c.closing);
    }
    // Closing lots of -2, 5 and 3 netted leave 3 and 3.
    kx::stock::StatementRow three;
    three.lots["00000001"].qty[kx::stock::LotClosing] = -2;
    three.lots["00000002"].qty[kx::stock::LotClosing] = 5;
    three.lots["00000003"].qty[kx::stock::LotClosing] = 3;
    std::vector<double> left;
    for (const auto& [number, f] : kx::stock::statementLots({&three}, true))
        if (f.qty[kx::stock::LotClosing] != 0) left.push_back(f.qty[kx::stock::LotClosing]);
    EXPECT_EQ(left, (std::vector<double>{3, 3}));
    // Printed, each column lists its own lots: the second lot line holds only the opening's L2.
    o.netLots = true;
    print(o, rows);
    expectVars({{"D012", "L2"}, {"D212", "3.000"}, {"D018", ""}, {"D220", ""}, {"C018", "5"}, {"C020", "1"}});
}

// A group line lists the lots of the group's lot items; with businesses "a" and "e" or variant "@",
// and with business "g", a lot line carries the particulars of its closing lot's receipt.
TEST_F(StockStatement, LotsOfGroupLinesAndTheParticularsOfClosingLots) {
    add("area1", {{"ACE", Value::str("S0001")}, {"ANE", Value::str("SOAPS")}});
    for (const char* item : {"00003", "00004"}) {
        setItem(item, "LOTDTL", Value::str("1"));
        setItem(item, "IGP3", Value::str("S0001"));
    }
    setItem("00003", "PDI", Value::str("1"));
    line("pbills", "z000001", 2, 8, 100, {{"EXAMT", Value::num(80)}});
    const std::string engine = "ENGINE-000000000000000001", battery = "BATTERY-000000000009";
    add("packing", {{"ROEN", Value::str("pz000001001")},
                    {"LOTNO", Value::str("00000001")},
                    {"ACT", Value::str("R")},
                    {"IIC", Value::str("00003")},
                    {"LOTDS", Value::str("L1")},
                    {"LOTDS1", Value::str(engine + battery)},
                    {"IQY", Value::num(8)},
                    {"EDT", Value::str(on(2))},
                    {"GSC", Value::str("C0001")},
                    {"OOEN", Value::str("o0000001001")},
                    {"RDG1", Value::num(66)},
                    {"RDG2", Value::num(30)},
                    {"WSN", Value::str("  7")},
                    {"KEYNO", Value::str("K-12")},
                    {"FREIGHT", Value::num(1250.5)},
                    {"FACTTOWN", Value::str("S0001")}});
    // Statement rows of the two items, each closing with a lot.
    auto row = [&](const char* item, const char* lot, const char* text, double closing) {
        kx::stock::StatementRow r;
        r.item = item;
        r.head = "00001";
        r.date = "00000000";
        r.facts = kx::stock::itemFacts(item);
        r.opening = closing;
        r.lots[lot].text = text;
        r.lots[lot].qty[kx::stock::LotOpening] = closing;
        r.lots[lot].qty[kx::stock::LotClosing] = closing;
        return r;
    };
    kx::stock::StatementOptions o = options(30);
    o.values = false;
    o.lots = true;
    o.contents = 2;
    print(o, {row("00003", "00000001", "L1", 8), row("00004", "00000002", "L2", 4)});
    expectVars({{"C002", "SOAPS"}, {"D020", "L2"}, {"D220", "4.000"}, {"D012", "L2"}});

    const Value business = kx::rs::MFCODE.get(), variant = kx::rs::MVLX1.get();
    const std::string party = xb::rtrim(kx::seekText("MASTER", "C0001", "MNE"));
    struct Case {
        const char *business, *variant;
        std::vector<std::pair<const char*, std::string>> expected;
    } cases[] = {
        {"a",
         "",
         {{"D221", party},
          {"D223", "o0000001001"},
          {"D224", xb::dtoc(xb::dateFromDtos(on(2)))},
          {"D225", "10.00000"},
          {"D226", "80.00"},
          {"D259", "5.60"},
          {"D260", "2.60"},
          {"D261", "Ft.Inch*Ft.Inch=Ft"},
          {"D257", ""}}},
        {"1", "@", {{"D221", party}, {"D226", "80.00"}, {"D236", ""}}},
        {"g",
         "",
         {{"D257", "7"},
          {"D233", "L1"},
          {"D234", engine},
          {"D235", battery},
          {"D236", "K-12"},
          {"D239", "SOAPS"},
          {"D242", "1250.50"},
          {"D221", ""}}},
    };
    o.contents = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.business + std::string(c.variant));
        kx::rs::MFCODE.setPublic(Value::str(c.business));
        kx::rs::MVLX1.setPublic(Value::str(c.variant));
        for (const auto& [name, value] : c.expected) kx::body::setVar(name, "");
        print(o, {row("00003", "00000001", "L1", 8)});
        for (const auto& [name, value] : c.expected) EXPECT_EQ(var(name), value) << name;
    }
    kx::rs::MFCODE.setPublic(business);
    kx::rs::MVLX1.setPublic(variant);
}

// C148 the receipts by the business code's quantity (BQY1 with business "G"); the GST codes of the
// item and the GST figures of its sales.
TEST_F(StockStatement, BusinessReceiptsAndTheGstFigures) {
    add("godown", {{"GVR", Value::str("s0000099")},
                   {"ENT", Value::str("001")},
                   {"GDE", Value::str(on(3))},
                   {"GSH", Value::str("00001")},
                   {"GPC", Value::str("00003")},
                   {"GQY", Value::num(5)},
                   {"BQY1", Value::num(4)},
                   {"GAF", Value::str("0")},
                   {"GOC", Value::str("R")}});
    line("bills", "x000001", 10, 2, 150,
         {{"GSTBASE", Value::num(280)}, {"CGST", Value::num(7)}, {"IGST", Value::num(0)}});
    line("bills", "x000002", 11, 1, 100, {{"TAXB", Value::num(-10)}, {"IGST", Value::num(9)}});
    struct Case {
        const char* business;
        const char* c148;
    } cases[] = {{"G", "4"}, {"0", "5"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.business);
        kx::rs::MVL0.set(Value::str(c.business));
        kx::stock::StatementOptions o = options(30);
        o.values = false;
        const auto rows = kx::stock::buildStatement(o);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].receipts, 5);
        EXPECT_DOUBLE_EQ(rows[0].gstBase, 370);
        EXPECT_DOUBLE_EQ(rows[0].cgst, 7);
        EXPECT_DOUBLE_EQ(rows[0].igst, 9);
        print(o, rows);
        EXPECT_EQ(var("C148"), c.c148);
        EXPECT_EQ(var("B148"), c.c148);
    }
    kx::rs::MVL0.set(Value::str(""));
    std::string unit;
    double factor = 1;
    EXPECT_EQ(var("CN01"), kx::GETHSNCODE("00003"));
    EXPECT_EQ(var("CN02"), kx::GETUQC("00003", unit, factor));
}

// The built-in layout: a line an activity of the item (purchases, the issue voucher, sales) with
// the running balance, "--do--" on the later lines and the period's sales at the end; a hidden
// activity is left out while the balance still counts it.
TEST_F(StockStatement, TheBuiltInLayoutListsEachActivity) {
    april();
    const std::string issueName = xb::alltrim(kx::body::codeBookName("5I"));
    struct Case {
        const char* name;
        std::set<std::string> hidden;
        std::vector<std::string> closings;  // the closing of each printed line
    } cases[] = {
        {"all shown", {}, {"40", "37", "14"}},
        {"issues hidden", {"I"}, {"40", "14"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kx::stock::StatementOptions o = options(30);
        o.values = false;
        o.hidden = c.hidden;
        kx::rs::PCONTROL.set(Value::str("1"));
        kx::rs::SCN1.set(Value::logic(true));
        kx::rs::MFNAME.set(Value::str("C:\\LAYOUT.TXT"));
        kx::OPRINT("0");
        kx::stock::printStatementLayout(kx::stock::statementRuns(o));
        kx::OPRINT("1");
        kx::rs::SCN1.set(Value::logic(false));
        std::ifstream in(root / "layout.txt");
        std::vector<std::string> lines, closings;
        bool issueShown = false;
        for (std::string l; std::getline(in, l);) {
            if (!l.empty() && l.back() == '\r') l.pop_back();
            lines.push_back(l);
            if (l.size() > 70 && (l.find("PURCHASE(") != std::string::npos || l.find("SALES(") != std::string::npos ||
                                  (!issueName.empty() && l.find(xb::left(issueName, 15)) == 21)))
                closings.push_back(xb::alltrim(l.substr(63, 8)));
            if (!issueName.empty() && l.find(xb::left(issueName, 15)) == 21) issueShown = true;
        }
        EXPECT_EQ(closings, c.closings);
        EXPECT_EQ(issueShown, c.hidden.empty());
        auto has = [&lines](const std::string& text) {
            return std::any_of(lines.begin(), lines.end(),
                               [&text](const std::string& l) { return l.find(text) != std::string::npos; });
        };
        EXPECT_TRUE(has("STOCK STATEMENT FROM "));
        EXPECT_TRUE(has("Particulars          Activity        Opening Receipts   Issues  Closing  Rep.Qty"));
        EXPECT_TRUE(has("1." + xb::left(xb::alltrim(kx::stock::itemFacts("00003").name), 10)));
        EXPECT_TRUE(has("--do--"));
        EXPECT_TRUE(has("SALES(28750.00)"));
        EXPECT_TRUE(has("Total sales of above period:    28750.00"));
    }
}

// On the demo tree with its saved bills, which installs the firm's statement format "0251"
// (totals band "Total").
class StockStatementPrinted : public StockStatement {
protected:
    void SetUp() override {
        withSavedBills = true;
        StockStatement::SetUp();
        if (HasFatalFailure()) return;
        april();
        voucherOf(1, "N", "0", 20, 310.00, "00004");
        if (xb::areaOf("area1") == 0) open("area1");
        add("area1", {{"ACE", Value::str("S0001")}, {"ANE", Value::str("SOAPS")}});
        add("area1", {{"ACE", Value::str("S0002")}, {"ANE", Value::str("OILS")}});
    }
    // The statement of items 00003 and 00004 through "0251" into a print file: its lines.
    std::vector<std::string> printed(kx::stock::StatementOptions o) {
        o.items = {"00003", "00004"};
        kx::stock::setStatementRows(kx::stock::buildStatement(o), o);
        kx::rs::PCONTROL.set(Value::str("1"));
        kx::rs::SCN1.set(Value::logic(true));
        kx::rs::MFNAME.set(Value::str("C:\\STOCK.TXT"));
        kx::A_PRINT3("0251");
        std::ifstream in(root / "stock.txt");
        std::vector<std::string> lines;
        for (std::string l; std::getline(in, l);) {
            if (!l.empty() && l.back() == '\r') l.pop_back();
            lines.push_back(l);
        }
        return lines;
    }
    static std::vector<std::string> starting(const std::vector<std::string>& lines, const std::string& text) {
        std::vector<std::string> out;
        for (const std::string& l : lines)
            if (l.rfind(text, 0) == 0) out.push_back(l);
        return out;
    }
    // The last figure of a line (the closing).
    static std::string closingOf(const std::string& line) {
        const size_t at = line.find_last_not_of(' ');
        return line.substr(line.find_last_of(' ', at) + 1, at - line.find_last_of(' ', at));
    }
};

// Group lines: both items of the stock group "SOAPS" make one line of 2 decimals; individual items
// ordered by the stock group with sub-totals: a "Total" after each group and one for the statement.
TEST_F(StockStatementPrinted, GroupLinesAndSubTotals) {
    setItem("00003", "IGP3", Value::str("S0001"));
    setItem("00004", "IGP3", Value::str("S0001"));
    kx::stock::StatementOptions o = options(30);
    o.values = false;
    const auto rows = kx::stock::buildStatement([&] {
        auto each = o;
        each.items = {"00003", "00004"};
        return each;
    }());
    ASSERT_EQ(rows.size(), 2u);
    const double closing = rows[0].closing() + rows[1].closing();
    o.contents = 2;
    auto lines = printed(o);
    // The columns are headed.
    EXPECT_EQ(
        starting(lines, "Particulars                Opening Purchase  Receipt    Sales    Issue   Closing").size(), 1u);
    const auto soaps = starting(lines, "SOAPS");
    ASSERT_EQ(soaps.size(), 1u);
    const std::string groupClosing = closingOf(soaps[0]);
    EXPECT_EQ(std::stod(groupClosing), closing) << soaps[0];
    EXPECT_EQ(groupClosing.substr(groupClosing.size() - 3, 1), ".") << "2 decimals: " << soaps[0];

    setItem("00004", "IGP3", Value::str("S0002"));
    o.contents = 1;
    o.indexOn = {4};
    o.subTotals = true;
    lines = printed(o);
    const auto totals = starting(lines, "Total");
    ASSERT_EQ(totals.size(), 3u);
    // OILS (00004) comes first: its sub-total is its own closing.
    const auto& oil = rows[0].item == "00004" ? rows[0] : rows[1];
    EXPECT_EQ(std::stod(closingOf(totals[0])), oil.closing());
    EXPECT_EQ(std::stod(closingOf(totals[2])), closing);
}

TEST(StockUnits, WholeUnitsAndRemainder) {
    EXPECT_EQ(kx::stock::UNIT1XX(2.5, 12), "2.6");
    EXPECT_EQ(kx::stock::UNIT1XX(3, 0), "3.0");
}

}  // namespace
