// The checks of stock-voucher entry on the demo firm (rights, dates, lines), the claim of a
// voucher by one LAN node at a time, loading a voucher for an edit, and production vouchers made
// from a day's sales.
#include <filesystem>

#include "accounts/stock.h"
#include "core/runstate_main.h"
#include "runtime/sys/paths.h"
#include "stock_fixture.h"

namespace {

using kxtest::Seen;
using xb::Value;

// Adds nothing to kxtest::StockSet; each test below builds its rows through the inherited helpers
// and reads them back with live or all.
class StockEntryChecks : public kxtest::StockSet {};

TEST_F(StockEntryChecks, RightsOfTheUser) {
    struct Case {
        const char* add;
        const char* from;
        const char* to;
        const char* series;
        kx::StockAction action;
        const char* voucherSeries;
        std::string want;
    };
    const std::string d = day;
    const Case cases[] = {
        {"Y", "", "", "", kx::StockAction::Add, "A", ""},
        {"N", "", "", "", kx::StockAction::Add, "A", "Un-authorised handling"},
        {"N", "", "", "", kx::StockAction::Change, "A", ""},
        {"Y", "29991231", "", "", kx::StockAction::Add, "A", "Un-authorised handling"},
        {"Y", "", "19000101", "", kx::StockAction::Add, "A", "Un-authorised handling"},
        {"Y", "", "", "B", kx::StockAction::Add, "A", "Voucher series not allowed"},
        {"Y", "", "", "AB", kx::StockAction::Add, "A", ""},
    };
    // Case by case: with the add right "N", an Add is refused but a Change passes, since Z_CHG
    // stays "Y". A date window starting after the day, or ending before it, refuses the entry. A
    // series list "B" refuses voucher series "A", while "AB" and an empty list accept it.
    for (const Case& c : cases) {
        // The rights are run-state values shared by all calls, so every one is set again for each
        // case; otherwise a date window or series list from the previous case would still be in
        // force.
        kx::rs::Z_ADD.set(Value::str(c.add));
        kx::rs::Z_CHG.set(Value::str("Y"));
        kx::rs::Z_DATE1.set(Value::str(c.from));
        kx::rs::Z_DATE2.set(Value::str(c.to));
        kx::rs::Z_SVOU.set(Value::str(c.series));
        EXPECT_EQ(kx::stockRightsRefusal(c.action, d, c.voucherSeries), c.want)
            << c.add << " " << c.from << " " << c.to << " " << c.series;
    }
}

TEST_F(StockEntryChecks, DatesAndLines) {
    EXPECT_EQ(kx::stockDateRefusal(day), "");
    EXPECT_EQ(kx::stockDateRefusal("19990101"), "Invalid date ");
    struct Case {
        kx::StockLineInput in;
        std::string want;
    };
    // Each input gives the activity, item, stock head, an empty field, the quantity and the cost
    // price. Zero and negative quantities get the same text. Activity "N" with price 0 is refused
    // on the price, while "R" with price 0 passes.
    const Case cases[] = {
        {{"R", "00003", "00001", "", 5, 0}, ""},
        {{"Z", "00003", "00001", "", 5, 0}, "Invalid activity code:Z"},
        {{"R", "09999", "00001", "", 5, 0}, "Such product not exists"},
        {{"R", "00003", "G0002", "", 5, 0}, "Only Stock a/c code permissible"},
        {{"R", "00003", "09999", "", 5, 0}, "Not a valid stock code:09999"},
        {{"R", "00003", "00001", "", 0, 0}, "Invalid quantity:"},
        {{"R", "00003", "00001", "", -1, 0}, "Invalid quantity:"},
        {{"R", "00003", "00001", "", 5, -1}, "Invalid cost price "},
        {{"N", "00003", "00001", "", 5, 0}, "Invalid cost price "},
    };
    // Every case is checked against the year's first day, so the "N" line's refusal there comes
    // from its price and not from its date.
    for (const Case& c : cases) EXPECT_EQ(kx::stockLineRefusal(c.in, yearStart), c.want) << c.want;
    // On a later day, an "N" line with a valid price of 10 still fails with the opening-quantity
    // text. The check is skipped when the fixture's day is the year's start, because the two calls
    // would then not differ.
    if (day != yearStart) {
        EXPECT_EQ(kx::stockLineRefusal({"N", "00003", "00001", "", 5, 10}, day).rfind("Opening quantity should", 0),
                  0u);
    }
    // Only D0001 is given a row. D0009 has the same shape but no row, and X0001 and the empty code
    // get the short " Invalid name" text. The messages are compared exactly, including their
    // leading spaces and spelling.
    add("area1", {{"ACE", Value::str("D0001")}, {"ANE", Value::str("MAIN GODOWN")}});
    const std::pair<const char*, std::string> godowns[] = {{"D0001", ""},
                                                           {"D0009", "Such godown/shop/barnch name does not exists"},
                                                           {"X0001", " Invalid name"},
                                                           {"", " Invalid name"}};
    for (const auto& [code, want] : godowns) EXPECT_EQ(kx::godownRefusal(code), want) << code;
    EXPECT_EQ(kx::defaultStockHead("00003"), "00001");
    // Consumption is an outgoing movement, "1", the same digit the issue lines below are given.
    const kx::Activity a = kx::activityOf("C");
    EXPECT_EQ(a.name, "CONSUMPT");
    EXPECT_EQ(a.movement, "1");
}

// A line of the stock buffer changed, or removed.
void putLine(uint32_t rec, const char* field, const Value& v) {
    // The area is picked by name on every call, because the case lambdas run after stockLine and
    // the current area is not known there.
    xb::dbSelectArea(std::string_view("trans2"));
    xb::dbGoTo(rec);
    xb::fieldPut(field, v);
    // Committed so the changed field is on the table before transferBalanceRefusal reads the
    // buffer.
    xb::dbCommit();
}
void dropLine(uint32_t rec) {
    xb::dbSelectArea(std::string_view("trans2"));
    xb::dbGoTo(rec);
    // The record is only marked deleted, so the other lines keep their record numbers, which the
    // cases still hold.
    xb::dbDelete();
}

// A godown transfer pairs a line with its copy of the opposite movement; the voucher is finished
// only while every pair balances.
TEST_F(StockEntryChecks, ATransferPairMustBalance) {
    // The message names the item of the pair that fails, so the case that changes the receipt to
    // 00003 expects 00003 in it.
    const std::string unbalanced = "Godown transfer of item 00004 does not balance: nothing saved";
    struct Case {
        const char* name;
        // This is a plain function pointer, so the lambdas below must not capture anything. They
        // get the two record numbers as arguments instead.
        void (*change)(uint32_t issue, uint32_t receipt);
        std::string want;
    };
    const Case cases[] = {
        {"as made", [](uint32_t, uint32_t) {}, ""},
        {"the receipt removed", [](uint32_t, uint32_t r) { dropLine(r); }, unbalanced},
        {"the issue removed", [](uint32_t i, uint32_t) { dropLine(i); }, unbalanced},
        {"the receipt's quantity changed", [](uint32_t, uint32_t r) { putLine(r, "DQY", Value::num(3)); }, unbalanced},
        {"the receipt's item changed", [](uint32_t, uint32_t r) { putLine(r, "DIC", Value::str("00003")); },
         "Godown transfer of item 00003 does not balance: nothing saved"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case so that every case starts from the same three fresh lines, with
        // nothing left over from the change made before.
        emptyStockBuffer();
        // This line is never paired, and the "as made" case shows that an unpaired line does not
        // count against the balance.
        stockLine("R", "0", "00003", 10);  // a line of no transfer
        const uint32_t issue = stockLine("I", "1", "00004", 4);
        const uint32_t receipt = stockLine("R", "0", "00004", 4, 0, "00001", {{"DET", Value::str("D0001")}});
        EXPECT_TRUE(kx::pairTransferLines(issue, receipt));
        c.change(issue, receipt);
        EXPECT_EQ(kx::transferBalanceRefusal(), c.want);
    }
    // A copy of the same movement, or of a line already in a transfer, is no pair.
    emptyStockBuffer();
    const uint32_t issue = stockLine("I", "1", "00004", 4);
    // A second issue is the same movement as the first and is refused. The first receipt then
    // pairs with it. A further receipt is refused because the issue is already in a transfer.
    EXPECT_FALSE(kx::pairTransferLines(issue, stockLine("I", "1", "00004", 4)));
    EXPECT_TRUE(kx::pairTransferLines(issue, stockLine("R", "0", "00004", 4)));
    EXPECT_FALSE(kx::pairTransferLines(issue, stockLine("R", "0", "00004", 4)));
    // The refused copies stay unpaired, so the one pair that was made still balances.
    EXPECT_EQ(kx::transferBalanceRefusal(), "");
    emptyStockBuffer();
}

TEST_F(StockEntryChecks, AVoucherIsClaimedByOneNodeAtATime) {
    // The claim is made in the name of the node in YDI; both node directories exist before either
    // claims.
    const std::string n1 = firm + "\\N1", n2 = firm + "\\N2";
    for (const std::string& n : {n1, n2}) std::filesystem::create_directories(xb::hostPath(n, true));
    kx::rs::YDI.set(Value::str(n1));
    EXPECT_EQ(kx::claimStockVoucher("s0000001"), "");
    kx::rs::YDI.set(Value::str(n2));
    const std::string why = kx::claimStockVoucher("s0000001");
    EXPECT_EQ(why.rfind("stock voucher is being modified/viewed at another node :", 0), 0u) << why;
    // The refusal names the holder, N1, so a user can tell which node has the voucher.
    EXPECT_NE(why.find("N1"), std::string::npos) << why;
    // The claim is held per voucher: N2 is refused s0000001 but can still take s0000002.
    EXPECT_EQ(kx::claimStockVoucher("s0000002"), "") << "another voucher";
    kx::rs::YDI.set(Value::str(n1));
    // The release is made with N1 current again, so it gives up N1's claims; N2's claim on
    // s0000002 stands.
    kx::releaseStockVouchers();
    kx::rs::YDI.set(Value::str(n2));
    EXPECT_EQ(kx::claimStockVoucher("s0000001"), "") << "given up by its holder";
    // N2 now holds both vouchers; releasing them leaves no claim behind.
    kx::releaseStockVouchers();
}

TEST_F(StockEntryChecks, AnEditLoadsTheVoucherWithItsSoldLots) {
    // Lot detail is turned on for 00003, so its receipt and issue lines carry lot rows.
    setItem("00003", "LOTDTL", Value::str("1"));
    const uint32_t l = stockLine("R", "0", "00003", 10, 0, "00001", {{"DES", Value::str("IN")}});
    lotRow(l, "R", 10, "00003", "LOT A");
    stockLine("I", "1", "00004", 2);
    ASSERT_EQ(post(), "");
    const uint32_t i = stockLine("I", "1", "00003", 4);
    // The issue takes 4 from lot "00000001", the number the receipt's lot gets on posting, as the
    // replacement check below confirms.
    lotRow(i, "I", 4, "00003", "00000001");
    stockVoucher(day);
    ASSERT_EQ(post(), "");

    // The receipt voucher cannot be cancelled once its lot has been issued from, while the issuing
    // voucher can.
    EXPECT_EQ(kx::cancellationRefusal("s0000001"), "Items of stock voucher already sold ,cancellation dis-allowed");
    EXPECT_EQ(kx::cancellationRefusal("s0000002"), "");
    ASSERT_EQ(kx::loadStockVoucher("s0000001"), 2);
    const auto lines = all("trans2");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text("TVR"), "s0000001");
    EXPECT_EQ(lines[0].num("DQY"), 10);
    // SOLD carries the 4 issued from the line's lot, next to its own quantity of 10.
    EXPECT_EQ(lines[0].num("SOLD"), 4);
    const auto lots = all("tpacking");
    ASSERT_EQ(lots.size(), 1u);
    EXPECT_EQ(lots[0].text("HDF4"), "Y");
    // The loaded lot row points back to its line through RECT, holding the line's record number in
    // the buffer.
    EXPECT_EQ(lots[0].num("RECT"), lines[0].rec);
    EXPECT_EQ(kx::lineRemovalRefusal(lines[0].rec), "Item 00003 already sold ,cancellation dis-allowed");
    // Any change of quantity is refused while part of the lot is sold, even a rise to 12; keeping
    // 10 is accepted.
    EXPECT_EQ(kx::quantityChangeRefusal(lines[0].rec, 12), "Some qty of item lots has been sold");
    EXPECT_EQ(kx::quantityChangeRefusal(lines[0].rec, 10), "");
    // The 00004 line has no lot, so it may be removed.
    EXPECT_EQ(kx::lineRemovalRefusal(lines[1].rec), "");

    // Posted again under its key, the lot keeps its number and its issue.
    voucher("O", day);
    // STVR names the voucher being replaced, so the buffer is posted again under s0000001 and does
    // not get a new key.
    kx::rs::STVR.set(Value::str("s0000001"));
    ASSERT_EQ(kx::replaceStockVoucher(), "");
    std::vector<Seen> receipts;
    for (Seen& s : live("packing"))
        if (s.text("ACT") == "R") receipts.push_back(std::move(s));
    ASSERT_EQ(receipts.size(), 1u);
    EXPECT_EQ(receipts[0].text("LOTNO"), "00000001");
    // The lot keeps its balance after replacement: 10 received minus the 4 issued leaves 6.
    EXPECT_EQ(receipts[0].num("IBAL"), 6);
}

TEST_F(StockEntryChecks, ProductionVouchersFromADaysSalesByRecipe) {
    // Recipe of product 00001: 0.5 of 00003 with ACT "0" and 2 of 00004 with ACT "2". Only the
    // first row yields a consumption row in the checks below.
    open("bprod");
    add("bprod", {{"ACT0", Value::str("a")},
                  {"IIC", Value::str("00001")},
                  {"IIC1", Value::str("00003")},
                  {"QTY", Value::num(0.5)},
                  {"ACT", Value::str("0")}});
    add("bprod", {{"ACT0", Value::str("a")},
                  {"IIC", Value::str("00001")},
                  {"IIC1", Value::str("00004")},
                  {"QTY", Value::num(2)},
                  {"ACT", Value::str("2")}});
    // Two sale bills of 00001 on the day, with quantities of 3 and 4, so the production quantity
    // is 7.
    for (const auto& [key, qty] : {std::pair{"x000001", 3.0}, std::pair{"x000002", 4.0}})
        add("bills", {{"BBN", Value::str(key)},
                      {"ENT", Value::str("001")},
                      {"BIC", Value::str("00001")},
                      {"BGC", Value::str("G0002")},
                      {"BQY", Value::num(qty)},
                      {"BDE", Value::str(day)}});
    // The second run must reverse the first automatic voucher. The row count stays at 2 and the
    // stock stays at 7 and -3.5 instead of doubling.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        EXPECT_EQ(kx::productionFromSales({"x000001", "x000002"}, day), 1);
        const auto rows = live("godown");
        ASSERT_EQ(rows.size(), 2u) << "the earlier automatic voucher is reversed";
        EXPECT_EQ(rows[0].text("GOC") + rows[0].text("GPC"), "B00001");
        EXPECT_EQ(rows[0].num("GQY"), 7);
        EXPECT_EQ(rows[0].text("GPD"), "P");
        EXPECT_EQ(rows[0].text("GSH"), "00001");
        EXPECT_EQ(rows[0].text("P_FLG"), "Y");
        EXPECT_EQ(rows[1].text("GOC") + rows[1].text("GPC"), "C00003");
        // Consumption of the raw item follows the recipe: 7 produced × 0.5 = 3.5 of 00003.
        EXPECT_DOUBLE_EQ(rows[1].num("GQY"), 3.5);
        EXPECT_EQ(rows[1].text("GAF"), "1");
        EXPECT_EQ(xb::rtrim(rows[1].text("GNN")), "By consumption");
    }
    EXPECT_EQ(stockOf("stock1", "1", "00001"), 7);
    EXPECT_DOUBLE_EQ(stockOf("stock1", "1", "00003"), -3.5);
}

}  // namespace

// The list's search by item goes to the item's first voucher on or after the date; cancelled
// vouchers are not found.
TEST_F(StockEntryChecks, TheSearchByItemFindsTheFirstVoucherOnOrAfterTheDate) {
    auto dayPlus = [&](int n) { return xb::dateToDtos(xb::dateFromDtos(day) + n); };
    // The vouchers are posted out of date order, so s0000002 is the earliest by date even though
    // its key is higher. s0000003 is cancelled after posting.
    stockVoucher(dayPlus(2));
    stockLine("R", "0", "00003", 5);
    stockLine("R", "0", "00004", 1);
    ASSERT_EQ(post(), "");  // s0000001
    stockVoucher(day);
    stockLine("R", "0", "00003", 2);
    ASSERT_EQ(post(), "");  // s0000002
    stockVoucher(dayPlus(4));
    stockLine("R", "0", "00004", 3);
    ASSERT_EQ(post(), "");  // s0000003
    kx::RGOD("s0000003");
    struct Case {
        const char* item;
        int from;
        std::string date, key;
    };
    // Trace for 00003: from the day, it finds s0000002; from +1, it finds s0000001 at +2; from +3,
    // it finds nothing. 00004's only voucher after +2 is the cancelled one, so it is not found.
    const Case cases[] = {
        {"00003", 0, day, "s0000002"},
        {"00003", 1, dayPlus(2), "s0000001"},
        {"00004", 0, dayPlus(2), "s0000001"},
        {"00003", 3, "", ""},
        {"00004", 3, "", ""},  // its voucher of that day was cancelled
    };
    for (const Case& c : cases) {
        const kx::StockRowFound f = kx::firstStockRowOfItem(c.item, dayPlus(c.from));
        EXPECT_EQ(f.date, c.date) << c.item << " from +" << c.from;
        EXPECT_EQ(f.key, c.key) << c.item << " from +" << c.from;
        // A miss leaves date and key empty and explains itself as "Item … not found".
        if (c.date.empty()) {
            EXPECT_EQ(f.why.rfind("Item ", 0), 0u) << f.why;
            EXPECT_EQ(f.why.substr(f.why.size() - 10), " not found") << f.why;
        }
    }
    EXPECT_EQ(kx::firstStockRowOfItem("99999", day).why, "Item 99999 not found");
}

namespace {

class StockLineFacts : public kxtest::StockSet {};

// The sale orders a line of client variant "@" may take: the party's lines of the item with a
// quantity left, dated up to the voucher's day.
TEST_F(StockLineFacts, ThePartysOutstandingOrderLinesOfTheItem) {
    open("order");
    const std::string later = xb::dateToDtos(xb::dateFromDtos(day) + 1);
    struct Row {
        const char *oen, *line, *party, *item, *flg;
        double ordered, executed;
        std::string date;
    };
    // Only the first and last rows pass every filter. The others differ by being fully executed,
    // another item, another party, a later date, FLG "0", or order key "00000000".
    for (const Row& r : {Row{"s0000001", "001", "00020", "00003", "1", 10, 4, day},
                         Row{"s0000001", "002", "00020", "00003", "1", 5, 5, day},    // executed
                         Row{"s0000002", "001", "00020", "00004", "1", 5, 0, day},    // another item
                         Row{"s0000003", "001", "00021", "00003", "1", 5, 0, day},    // another party
                         Row{"s0000004", "001", "00020", "00003", "1", 5, 0, later},  // ordered later
                         Row{"s0000005", "001", "00020", "00003", "0", 5, 0, day},    // closed
                         Row{"00000000", "001", "00020", "00003", "1", 5, 0, day},    // freed
                         Row{"s0000006", "003", "00020", "00003", "1", 8, 0, day}})
        add("order", {{"OEN", Value::str(r.oen)},
                      {"OREC1", Value::str(r.line)},
                      {"OBC", Value::str(r.party)},
                      {"OPC", Value::str(r.item)},
                      {"FLG", Value::str(r.flg)},
                      {"OQY", Value::num(r.ordered)},
                      {"OEX", Value::num(r.executed)},
                      {"OOD", Value::str(r.date)},
                      {"VTYPE", Value::str("A")},
                      {"VNO", Value::num(7)}});
    std::vector<std::string> got;
    for (const kx::SaleOrderLine& o : kx::pendingSaleOrders("00020", "00003", day))
        got.push_back(o.ref + " " + std::to_string(int(o.outstanding)));
    // Each reference is order key plus line, and outstanding is ordered minus executed: 10 - 4 = 6
    // for the first line and 8 for the last.
    EXPECT_EQ(got, (std::vector<std::string>{"s0000001001 6", "s0000006003 8"}));
    // On the later day, the order dated then also qualifies, which makes three lines.
    EXPECT_EQ(kx::pendingSaleOrders("00020", "00003", later).size(), 3u);
    EXPECT_TRUE(kx::pendingSaleOrders("", "00003", day).empty());
}

// A dairy's milk line moves the fat and solids-not-fat units of the item's formulas on its godown
// row, with the line's sign, and the reversal takes them back; a production line proposes what
// the milk line gives through the product's recipe formula.
TEST_F(StockLineFacts, ADairysMilkFiguresFollowTheItemsFormulas) {
    // MFCODE "9" turns the milk figures on; with "1" at the end of the test, milkUnits gives no
    // fat.
    kx::rs::MFCODE.setPublic(Value::str("9"));
    open("area");
    // Trace with the line below: fat 4.5 × 1.00049 ≈ 4.502, and SNF 30 / 4 + 0.2 × 4.502 + 0.36 ≈
    // 8.76, matching the expected figures.
    for (const auto& [key, text] :
         {std::pair{"#0001", "i_1 * 1.00049"}, std::pair{"#0002", "i_2 / 4 + 0.2 * i_5 + 0.36"},
          std::pair{"#0006", "i_5 * i_0 / 3"}})
        add("area", {{"ACE", Value::str(key)}, {"ANE", Value::str(text)}});
    setItem("00003", "PBASE1", Value::str("0"));
    setItem("00003", "FAT_EXPR", Value::str("#0001"));
    setItem("00003", "SNF_EXPR", Value::str("#0002"));
    open("bprod");
    add("bprod", {{"ACT0", Value::str("a")},
                  {"IIC", Value::str("00004")},
                  {"IIC1", Value::str("00003")},
                  {"RAW_EXPR", Value::str("#0006")}});

    // The program keeps the items in work area 3, where the stored formulas read them.
    // (The table the fixture opened there is not used by stock vouchers.)
    xb::dbSelectArea(3);
    // Whatever the fixture left in area 3 is checked to be none of the stock tables and then
    // closed, so the formulas can open the items there.
    if (xb::used()) {
        ASSERT_NE(xb::upper(xb::aliasName()), "PRODUCT");
        for (const char* t : {"GODOWN", "STOCK1", "STOCK2", "PACKING", "TRANS2", "TPACKING", "AREA", "BPROD"})
            ASSERT_NE(xb::upper(xb::aliasName()), t);
        xb::dbCloseArea();
    }
    stockLine("R", "0", "00003", 10, 0, "00001", {{"BQY1", Value::num(4.5)}, {"BQY2", Value::num(30)}});
    EXPECT_DOUBLE_EQ(kx::proposedProduction("00004"), 15.007);  // 4.502 x 10 / 3
    // 00003 is never a product in bprod, so nothing is proposed for it.
    EXPECT_EQ(kx::proposedProduction("00003"), 0) << "no recipe row";
    ASSERT_EQ(post(), "");
    // Sums the units on the stock1 rows of movement code "7" for item 00003, so the posting and
    // the reversal can both be compared with it.
    auto units = [&](const char* field) {
        double sum = 0;
        for (const Seen& s : live("stock1"))
            if (s.text("CTE") == "7" && s.text("CDE") == "00003") sum += s.num(field);
        return sum;
    };
    EXPECT_DOUBLE_EQ(units("FATS"), 4.502);
    EXPECT_DOUBLE_EQ(units("SNFS"), 8.76);
    kx::RGOD("s0000001");
    // The reversal takes back exactly what the posting added, leaving both sums at 0.
    EXPECT_DOUBLE_EQ(units("FATS"), 0);
    EXPECT_DOUBLE_EQ(units("SNFS"), 0);
    // The item table opened for the formulas is closed again after the reversal, so it holds no
    // work area once the call is done.
    EXPECT_EQ(xb::areaOf("FPRODUCT"), 0) << "the items opened for the formulas are closed again";

    kx::rs::MFCODE.setPublic(Value::str("1"));
    EXPECT_DOUBLE_EQ(kx::milkUnits("00003", 10, 4.5, 30).fats, 0);
}

}  // namespace
