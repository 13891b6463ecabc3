// Enquiries, quotations and orders driven by key scripts: a new customer order typed from the kind
// menu to the save, Del with Y and with X on the list, F9 on an order, the eighth line of the "@"
// variant refused, and Esc in the line list leaving the tables as they were.
#include <memory>
#include <string>
#include <vector>

#include "accounts/shots.h"
#include "backoffice/orders.h"
#include "core/fields.h"
#include "core/libstate.h"
#include "core/numbering.h"
#include "core/runstate.h"
#include "core/runstate_main.h"
#include "orders_seed.h"
#include "print/section.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/dates.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "sales/billutils.h"
#include "screen_harness.h"
#include "support/demo_firm.h"
#include "support/tables.h"
#include "ui_fixture.h"

namespace {

using xb::Value;

// Fixture for the order screens: each test starts from the demo firm with the print run state
// declared, and holds today's date as a DTOS string (year, month, day, as in "20250131" style),
// which the tests compare against stored entry dates and pass to the seeding helper.
class OrderScreens : public kxtest::DemoFirm {
protected:
    // Returning after a fatal failure in DemoFirm::SetUp keeps the print state and the date from
    // being set up on a firm that did not load; each test body then runs only if the base setup
    // succeeded.
    void SetUp() override {
        DemoFirm::SetUp();
        if (HasFatalFailure()) return;
        kx::declarePrintRunState();
        today = xb::dateToDtos(xb::today());
    }
    // Searches the whole final screen dump, so a text anywhere on screen counts; it cannot tell
    // which row held it, which is why row-specific checks use h.row instead.
    static bool shows(const kxtest::ScreenHarness& h, const std::string& text) {
        return h.dump().find(text) != std::string::npos;
    }
    // The live rows of the customer orders as "key/line item qty flag".
    static std::vector<std::string> orderRows() {
        // The customer-order kind (4) is the one every seed and load in this file uses; t is
        // constructed before the "order" area is selected and read, the same order of steps the
        // tests follow before loadOrderEntry and readLongText.
        kx::OrderTables t(*kx::orderKind(4));
        std::vector<std::string> out;
        xb::dbSelectArea(std::string_view("order"));
        xb::dbSetOrder(2);
        // Rows marked deleted are skipped, so a Del that only marks a row still drops it here; a
        // row prints as OEN "/" OREC1, the trimmed item, the quantity through strNum(…, 12, 2)
        // trimmed (10 gives "10.00") and FLG, e.g. "a0000001/001 00003 10.00 1".
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (!xb::deleted())
                out.push_back(xb::fieldGet("OEN").s() + "/" + xb::fieldGet("OREC1").s() + " " +
                              xb::alltrim(xb::fieldGet("OPC").s()) + " " +
                              xb::alltrim(xb::strNum(xb::fieldGet("OQY").n(), 12, 2)) + " " + xb::fieldGet("FLG").s());
        // An empty vector means no live line of any customer order remains, which the refusal and
        // deletion tests check.
        return out;
    }
    // A saved customer order of S0001 dated today with one line an item (quantity 1, 2, 3 ...).
    void seedOrder(const std::vector<std::string>& items) {
        // Each item gets the next quantity and a rate of 10: {"00001", "00002", "00003"} seeds
        // lines of 1, 2 and 3 units, which the Del test's expected rows "2.00" and "3.00" depend
        // on.
        std::vector<orderstest::SeedLine> lines;
        double q = 0;
        for (const std::string& i : items) lines.push_back({i, ++q, 10});
        // The helper returns an empty string on success; comparing to "" shows any message it
        // returns in the failure, and ASSERT stops the test before a screen runs on an unseeded
        // table.
        ASSERT_EQ(orderstest::seedCustomerOrder(today, lines, "SEEDED"), "");
    }
    // From the kind menu to the list of customer orders from today.
    static std::vector<kxtest::Answer> toTheList(std::initializer_list<kxtest::Answer> then) {
        // Every script built here begins with these two answers, kind D and today's date; tests
        // that call toTheList({}) and insert at begin() + 2 place their keys right after them and
        // before the two closing Escs.
        std::vector<kxtest::Answer> out = {{"kind: D=Customer orders.", "{Enter}"}, {"date: today", "{Enter}"}};
        out.insert(out.end(), then);
        out.push_back({"the list: leave", "{Esc}"});
        out.push_back({"kind: leave", "{Esc}"});
        return out;
    }
    std::string today;
};

// The line form asks its last fields (serial, confirmation) inside its box, never on the box's
// bottom row; the line list of a purchase order names each of its keys, F9 on the key row and F5
// and F6 on row 23.
TEST_F(OrderScreens, LineFormsAndListsStayInsideTheirBoxes) {
    kxtest::ScreenHarness h;
    // The recorder keeps a shot of the screen at each key read, so labels shown only briefly,
    // later overwritten, can still be checked.
    kxtest::KeyRecorder rec{h.term()};
    const std::vector<kxtest::Answer> order = {{"kind: D=Customer orders.", "{Enter}"},
                                               {"date: today", "{Enter}"},
                                               {"the list: add", "{Enter}"},
                                               {"date, series, number: as offered", "{Enter}{Enter}{Enter}"},
                                               {"party", "S0001{Enter}"},
                                               {"reference", "{Enter}"},
                                               {"lines: add", "{Enter}"},
                                               {"item, extra detail, quantity", "00003{Enter}{Enter}10{Enter}"},
                                               {"rate and its base, account, discount", "{Enter}{Enter}{Enter}{Enter}"},
                                               {"destination: none, consignee: the party", "{Enter}{Enter}"},
                                               {"start and last date", "{Enter}{Enter}"},
                                               {"serial", "S1{Enter}"}};
    // The script ends at the confirmation field, which waits for a key, so run reports false and
    // the screen is left as the form shows it.
    EXPECT_FALSE(h.run(order, [] { kx::EDPRG1(); }));
    EXPECT_NE(h.row(21).find("Confirm :"), std::string::npos) << h.dump();
    // Serial must appear on row 21 in at least one shot, while neither label may ever appear on
    // row 22 in any shot; row 22 is taken as the box's bottom row.
    bool serial = false;
    for (const kxtest::Shot& s : rec.shots) {
        serial = serial || s.has(21, "Serial  :");
        for (const char* label : {"Serial", "Confirm"}) EXPECT_FALSE(s.has(22, label)) << label;
    }
    EXPECT_TRUE(serial);

    // Drops the customer-order shots before the purchase-order run.
    rec.shots.clear();
    // On the kind menu Enter alone picks D, {Down} moves to E and {Up} to C (used for quotations
    // below); the purchase-order party is C0001, and the script stops in the line list, whose key
    // rows are then read.
    const std::vector<kxtest::Answer> purchaseOrder = {{"kind: E=Purchase orders.", "{Down}{Enter}"},
                                                       {"date: today", "{Enter}"},
                                                       {"the list: add", "{Enter}"},
                                                       {"date, series, number: as offered", "{Enter}{Enter}{Enter}"},
                                                       {"party", "C0001{Enter}"},
                                                       {"reference", "{Enter}"}};
    EXPECT_FALSE(h.run(purchaseOrder, [] { kx::EDPRG1(); }));
    EXPECT_NE(h.row(24).find("<F9>=Terms"), std::string::npos) << h.dump();
    for (const char* key : {"<F5>=By Spl group", "<F6>=Orderable:SO-PO-OPNG"})
        EXPECT_NE(h.row(23).find(key), std::string::npos) << key << "\n" << h.dump();
}

// Types one line of 10 units of item 00003 with every other field as offered, and checks both the
// raw row and the loaded entry.
TEST_F(OrderScreens, ANewOrderIsTypedAndSaved) {
    kxtest::ScreenHarness h;
    ASSERT_TRUE(h.run(toTheList({{"the list: add", "{Enter}"},
                                 {"date, series, number: as offered", "{Enter}{Enter}{Enter}"},
                                 {"party", "S0001{Enter}"},
                                 {"reference", "PO-77{Enter}"},
                                 {"lines: add", "{Enter}"},
                                 {"item", "00003{Enter}"},
                                 {"extra detail", "{Enter}"},
                                 {"quantity", "10{Enter}"},
                                 {"rate: the item's on the first unit, account: its head, no discount",
                                  "{Enter}{Enter}{Enter}{Enter}"},
                                 {"destination: none, consignee: the party", "{Enter}{Enter}"},
                                 {"start and last date", "{Enter}{Enter}"},
                                 {"serial, confirm", "{Enter}{Enter}"},
                                 {"lines: finish", "{F3}"}}),
                      [] { kx::EDPRG1(); }))
        << h.stoppedAt() << h.dump();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    // In the empty demo the first entry key is "a0000001", its line is "001" and its flag "1"; the
    // F9 test shows "0" marks an order executed.
    EXPECT_EQ(orderRows(), (std::vector<std::string>{"a0000001/001 00003 10.00 1"}));
    kx::OrderTables t(*kx::orderKind(4));
    kx::OrderEntry e;
    // Loading by the entry key reads back what the screen saved: the rate offered was the item's
    // 1250 and the account its head G0002.
    ASSERT_TRUE(kx::loadOrderEntry(*kx::orderKind(4), "a0000001", e));
    EXPECT_EQ(e.party, "S0001");
    EXPECT_EQ(e.number, 1);
    EXPECT_EQ(e.date, today);
    EXPECT_EQ(e.lines[0].rate, 1250);
    EXPECT_EQ(e.lines[0].account, "G0002");
    // Text "01" of the entry holds the reference typed on the header.
    EXPECT_EQ(e.texts["01"], "PO-77");
}

TEST_F(OrderScreens, DelWithYRemovesTheLineAndWithXTheEntry) {
    // Seeds three lines (items 00001 to 00003, quantities 1 to 3); {Down} moves from the list's
    // first row onto the order's first line.
    seedOrder({"00001", "00002", "00003"});
    kxtest::ScreenHarness h;
    ASSERT_TRUE(h.run(toTheList({{"the list: the first row", "{Down}{Del}"}, {"delete: this line", "Y"}}),
                      [] { kx::EDPRG1(); }))
        << h.stoppedAt() << h.dump();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_EQ(orderRows(), (std::vector<std::string>{"a0000001/002 00002 2.00 1", "a0000001/003 00003 3.00 1"}));
    // The second Del on the new first line, answered X, removes the whole entry instead of the
    // line.
    ASSERT_TRUE(h.run(toTheList({{"the list: the first row", "{Down}{Del}"}, {"delete: the entry", "X"}}),
                      [] { kx::EDPRG1(); }))
        << h.stoppedAt() << h.dump();
    EXPECT_TRUE(orderRows().empty());
    kx::OrderTables t(*kx::orderKind(4));
    // Key "a000000101" is the entry key plus text "01", the slot that held the reference in the
    // save test; it reads empty once the entry is gone.
    EXPECT_EQ(kx::readLongText("a000000101"), "");
}

// F9 toggles the execution flag: Y turns FLG from 1 to 0, a second F9 on the executed order asks
// to remove the flag, and Y turns it back to 1.
TEST_F(OrderScreens, F9MarksTheOrderExecutedAndBack) {
    seedOrder({"00003"});
    kxtest::ScreenHarness h;
    ASSERT_TRUE(h.run(toTheList({{"the list: F9 on the order", "{Down}{F9}"}, {"treated as executed", "Y"}}),
                      [] { kx::EDPRG1(); }))
        << h.stoppedAt() << h.dump();
    EXPECT_EQ(orderRows(), (std::vector<std::string>{"a0000001/001 00003 1.00 0"}));
    // The script ends at the question, which waits for a key.
    EXPECT_FALSE(
        h.run({{"kind: D=Customer orders.", "{Enter}"}, {"date: today", "{Enter}"}, {"the list: F9", "{Down}{F9}"}},
              [] { kx::EDPRG1(); }));
    EXPECT_TRUE(shows(h, "Order already executed ,press <Y> to remove execution flag")) << h.dump();
    // A fresh harness runs the full script that answers the question with Y.
    kxtest::ScreenHarness again;
    ASSERT_TRUE(again.run(toTheList({{"the list: F9 on the order", "{Down}{F9}"}, {"remove the flag", "Y"}}),
                          [] { kx::EDPRG1(); }))
        << again.stoppedAt() << again.dump();
    EXPECT_EQ(orderRows(), (std::vector<std::string>{"a0000001/001 00003 1.00 1"}));
}

TEST_F(OrderScreens, TheEighthLineOfTheVariantIsRefused) {
    // The "@" variant is set before seeding and running; seven lines are seeded so the order
    // already holds seven when opened.
    kx::rs::MVLX1.set(Value::str("@"));
    seedOrder({"00001", "00002", "00003", "00004", "00001", "00002", "00003"});
    kxtest::ScreenHarness h;
    // The script ends at the refusal, which waits for a key.
    EXPECT_FALSE(h.run(
        {{"kind: D=Customer orders.", "{Enter}"},
         {"date: today", "{Enter}"},
         {"the list: the order", "{Down}{Enter}"},
         {"date, series, number, party, reference", "{Enter}{Enter}{Enter}{Enter}{Enter}"},
         {"terms: contract, inspection, payment, days, penalty, price", "{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}"},
         {"lines: add an eighth", "{Enter}"}},
        [] { kx::EDPRG1(); }));
    EXPECT_TRUE(shows(h, "Beyond the item limit i.e. 7")) << h.dump() << h.stoppedAt();
}

TEST_F(OrderScreens, EscInTheLinesLeavesTheTablesAsTheyWere) {
    // Takes the live rows before the edit so the check after Esc compares against exactly what was
    // seeded.
    seedOrder({"00003"});
    const std::vector<std::string> before = orderRows();
    kxtest::ScreenHarness h;
    // The line is deleted in the lines list, then Esc with Y leaves without saving, so the removal
    // must not reach the table.
    ASSERT_TRUE(h.run(toTheList({{"the list: the order", "{Down}{Enter}"},
                                 {"date, series, number, party, reference", "{Enter}{Enter}{Enter}{Enter}{Enter}"},
                                 {"lines: remove the line", "{Down}{Del}"},
                                 {"lines: leave", "{Esc}"},
                                 {"exit without saving", "Y"}}),
                      [] { kx::EDPRG1(); }))
        << h.stoppedAt() << h.dump();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_EQ(orderRows(), before);
}

// F8: the bills that executed the order line, and none for another line.
TEST_F(OrderScreens, F8ListsTheBillsOfTheOrderLine) {
    seedOrder({"00003", "00004"});
    // A bill row is appended directly; its OREC1 "a0000001001" is the entry key plus line "001",
    // linking it to the first seeded line (item 00003) and not to the second.
    open("bills");
    ASSERT_TRUE(xb::dbAppend());
    const std::pair<const char*, Value> fields[] = {
        {"BBN", Value::str("0000101")}, {"BIC", Value::str("00003")}, {"BQY", Value::num(4)},
        {"BPE", Value::num(1250)},      {"BDE", Value::str(today)},   {"OREC1", Value::str("a0000001001")}};
    for (const auto& [f, v] : fields) xb::fieldPut(f, v);
    // Committed, unlocked and closed before the screens run.
    xb::dbCommit();
    xb::dbUnlock();
    xb::dbCloseArea();
    kxtest::ScreenHarness h;
    // The script ends in the history, which waits for a key.
    EXPECT_FALSE(
        h.run({{"kind: D=Customer orders.", "{Enter}"}, {"date: today", "{Enter}"}, {"the list: F8", "{Down}{F8}"}},
              [] { kx::EDPRG1(); }));
    EXPECT_TRUE(shows(h, "Item despatch history")) << h.dump();
    EXPECT_TRUE(shows(h, "0000101")) << h.dump();
    kxtest::ScreenHarness other;
    // {Down}{Down} reaches the second line, item 00004, which no bill references, so the history
    // reports no entry.
    EXPECT_FALSE(other.run(
        {{"kind: D=Customer orders.", "{Enter}"}, {"date: today", "{Enter}"}, {"the list: F8", "{Down}{Down}{F8}"}},
        [] { kx::EDPRG1(); }));
    EXPECT_TRUE(shows(other, "No entry found:")) << other.dump();
}

// F2 in the lines of a customer order offers the other kinds; its own cannot be chosen.
TEST_F(OrderScreens, PreviousReferencesCannotChooseTheKindInHand) {
    seedOrder({"00003"});
    kxtest::ScreenHarness h;
    // {Down} three times lands on the customer-order kind itself; choosing it is refused and the
    // menu stays, so the run returns false.
    EXPECT_FALSE(h.run({{"kind: D=Customer orders.", "{Enter}"},
                        {"date: today", "{Enter}"},
                        {"the list: the order", "{Down}{Enter}"},
                        {"date, series, number, party, reference", "{Enter}{Enter}{Enter}{Enter}{Enter}"},
                        {"lines: F2", "{F2}"},
                        {"the kinds: its own, then again", "{Down}{Down}{Down}{Enter}"}},
                       [] { kx::EDPRG1(); }));
    // The kind in hand is shown as a row of x's instead of its label, so "4=Customer orders" is
    // absent while its neighbours 3 and 6 are listed.
    EXPECT_TRUE(shows(h, "xxxxxxxxxxxx")) << h.dump();
    EXPECT_TRUE(shows(h, "3=Quotations")) << h.dump();
    EXPECT_FALSE(shows(h, "4=Customer orders")) << h.dump();
    EXPECT_TRUE(shows(h, "6=Purchase requests")) << h.dump();
}

// The rate of a line is given on its second unit (RTY "1"), and a percent discount of 10 taken
// into the rate when asked: 1250.00 becomes 1125.00 with no discount left. Client variant "k"
// also offers the discount on the bulk unit.
TEST_F(OrderScreens, TheRateBaseAndADiscountTakenIntoTheRate) {
    kx::rs::MVLX.set(Value::str("k"));
    kxtest::ScreenHarness h;
    kxtest::KeyRecorder rec(h.term());
    // {Down} on the rate-base pick moves to the second unit (stored as RTY "1"); {Ctrl-Y} clears
    // the discount field before 10 is typed; Y puts the discount into the rate.
    ASSERT_TRUE(h.run(toTheList({{"the list: add", "{Enter}"},
                                 {"date, series, number: as offered", "{Enter}{Enter}{Enter}"},
                                 {"party", "S0001{Enter}"},
                                 {"reference", "{Enter}"},
                                 {"lines: add", "{Enter}"},
                                 {"item", "00003{Enter}"},
                                 {"extra detail", "{Enter}"},
                                 {"quantity", "10{Enter}"},
                                 {"rate: the item's", "{Enter}"},
                                 {"rate on the second unit", "{Down}{Enter}"},
                                 {"account: its head", "{Enter}"},
                                 {"discount 10", "{Ctrl-Y}10{Enter}"},
                                 {"discount base: percent", "{Enter}"},
                                 {"into the rate", "Y"},
                                 {"destination: none, consignee: the party", "{Enter}{Enter}"},
                                 {"start and last date", "{Enter}{Enter}"},
                                 {"serial, confirm", "{Enter}{Enter}"},
                                 {"lines: finish", "{F3}"}}),
                      [] { kx::EDPRG1(); }))
        << h.stoppedAt() << h.dump();
    kx::rs::MVLX.set(Value::str(""));
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_TRUE(kxtest::shownAtAKey(rec, "Pickup option for base of rate"));
    EXPECT_TRUE(kxtest::shownAtAKey(rec, "Bulk Unit"));
    // The shots prove both the rate-base pick and its "Bulk Unit" choice, shown under variant "k",
    // were on screen at a key.
    EXPECT_TRUE(kxtest::shownAtAKey(rec, "Press <Y> to apply the discount in Rate"));
    kx::OrderTables t(*kx::orderKind(4));
    kx::OrderEntry e;
    ASSERT_TRUE(kx::loadOrderEntry(*kx::orderKind(4), "a0000001", e));
    ASSERT_EQ(e.lines.size(), 1u);
    // A 10 percent discount taken into a rate of 1250: 1250 x (1 - 10/100) = 1125, and the
    // discount itself is stored as 0.
    EXPECT_DOUBLE_EQ(e.lines[0].rate, 1125);
    EXPECT_DOUBLE_EQ(e.lines[0].discount, 0);
    EXPECT_EQ(xb::alltrim(e.lines[0].rateBase), "1");
}

// F2 "6=Purchase requests": the party's purchase request is read (and left as it was) and its
// line joins the order being typed.
TEST_F(OrderScreens, PreviousReferencesTakeAPurchaseRequest) {
    open("order4a");
    xb::dbSelectArea(std::string_view("order4a"));
    ASSERT_TRUE(xb::dbAppend());
    for (const auto& [f, v] : std::vector<std::pair<const char*, Value>>{{"OEN", Value::str("f0000001")},
                                                                         {"OREC1", Value::str("001")},
                                                                         {"OOD", Value::str(today)},
                                                                         {"VTYPE", Value::str("A")},
                                                                         {"VNO", Value::num(1)},
                                                                         {"OBC", Value::str("S0001")},
                                                                         {"OPC", Value::str("00004")},
                                                                         {"OQY", Value::num(5)},
                                                                         {"OPE", Value::num(450)},
                                                                         {"FLG", Value::str("1")}})
        xb::fieldPut(f, v);
    xb::dbCommit();
    xb::dbUnlock();
    xb::dbCloseArea();
    kxtest::ScreenHarness h;
    // {Down 5} on the F2 menu reaches kind 6, purchase requests; {Down}{Enter} takes the first
    // listed request, and F3 saves the order with the request's line.
    ASSERT_TRUE(h.run(toTheList({{"the list: add", "{Enter}"},
                                 {"date, series, number: as offered", "{Enter}{Enter}{Enter}"},
                                 {"party", "S0001{Enter}"},
                                 {"reference", "{Enter}"},
                                 {"lines: F2", "{F2}"},
                                 {"the kinds: purchase requests", "{Down 5}{Enter}"},
                                 {"the requests: the first", "{Down}{Enter}"},
                                 {"lines: finish", "{F3}"}}),
                      [] { kx::EDPRG1(); }))
        << h.stoppedAt() << h.dump();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    kx::OrderTables t(*kx::orderKind(4));
    kx::OrderEntry e;
    ASSERT_TRUE(kx::loadOrderEntry(*kx::orderKind(4), "a0000001", e));
    ASSERT_EQ(e.lines.size(), 1u);
    EXPECT_EQ(xb::alltrim(e.lines[0].item), "00004");
    EXPECT_DOUBLE_EQ(e.lines[0].qty, 5);
    // The new line's link is the request's OEN plus OREC1, "f0000001" + "001".
    EXPECT_EQ(xb::alltrim(e.lines[0].link), "f0000001001");
    open("order4a");
    xb::dbSelectArea(std::string_view("order4a"));
    int rows = 0;
    // Counting live rows of order4a shows the request still has exactly its one line after being
    // taken.
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) rows += !xb::deleted();
    EXPECT_EQ(rows, 1);
}

// Bad input in a new order: each answer is refused with its message, and nothing is stored. (An
// unknown party, item or account code opens the look-up's list instead.)
TEST_F(OrderScreens, BadInputIsRefusedAndStoresNothing) {
    // The header stops before the number field; toLine continues from the number through the extra
    // detail, so each case's keys start at the field under test.
    const std::vector<kxtest::Answer> header = {{"kind: D=Customer orders.", "{Enter}"},
                                                {"date: today", "{Enter}"},
                                                {"the list: add", "{Enter}"},
                                                {"date, series", "{Enter}{Enter}"}};
    const std::vector<kxtest::Answer> toLine = {{"number", "{Enter}"},    {"party", "S0001{Enter}"},
                                                {"reference", "{Enter}"}, {"lines: add", "{Enter}"},
                                                {"item", "00003{Enter}"}, {"extra detail", "{Enter}"}};
    const struct {
        const char* what;
        std::vector<kxtest::Answer> keys;
        const char* message;
    } cases[] = {
        {"a date outside the year",
         {{"kind", "{Enter}"}, {"date", "{Enter}"}, {"add", "{Enter}"}, {"date", "{Ctrl-Y}01011990"}},
         "Invalid date"},
        {"a zero number", {{"number", "{Ctrl-Y}0{Enter}"}}, "Invalid voucher no.:"},
        {"a negative quantity", {{"quantity", "-5{Enter}"}}, "Invalid quantity:"},
        {"a negative rate", {{"quantity", "10{Enter}"}, {"rate", "{Ctrl-Y}-1{Enter}"}}, "Invalid rate:"},
        {"a negative discount",
         {{"quantity, rate, its base, account", "10{Enter}{Enter}{Enter}{Enter}"}, {"discount", "-2{Enter}"}},
         "Invalid discount:"},
    };
    // Each case runs in a fresh harness and must leave no live order row, so a refused answer
    // stores nothing even after the script stops.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<kxtest::Answer> script;
        if (std::string(c.what) == "a date outside the year") {
            script = c.keys;
        } else {
            script = header;
            if (std::string(c.what) != "a zero number") script.insert(script.end(), toLine.begin(), toLine.end());
            script.insert(script.end(), c.keys.begin(), c.keys.end());
        }
        kxtest::ScreenHarness h;
        // The script ends at the refusal, which waits for a key.
        EXPECT_FALSE(h.run(script, [] { kx::EDPRG1(); }));
        EXPECT_TRUE(shows(h, c.message)) << h.dump() << h.stoppedAt();
        EXPECT_TRUE(orderRows().empty());
    }
}

// F4: the four status lines of the order, written back unless left with Esc.
TEST_F(OrderScreens, F4WritesTheStatusLines) {
    // F4 on the order edits its status lines; the first run stores "PART DESPATCHED" as status 1
    // and Enters through 2 to 4.
    seedOrder({"00003"});
    kxtest::ScreenHarness h;
    ASSERT_TRUE(h.run(toTheList({{"the list: F4 on the order", "{Down}{F4}"},
                                 {"status 1", "PART DESPATCHED{Enter}"},
                                 {"status 2 to 4", "{Enter}{Enter}{Enter}"}}),
                      [] { kx::EDPRG1(); }))
        << h.stoppedAt() << h.dump();
    // The second run keeps status 1, types CHANGED into status 2 and leaves with Esc, so nothing
    // of it is written back.
    ASSERT_TRUE(h.run(toTheList({{"the list: F4 on the order", "{Down}{F4}"},
                                 {"status 1: kept", "{Enter}"},
                                 {"status 2, then Esc", "CHANGED{Enter}{Esc}"}}),
                      [] { kx::EDPRG1(); }))
        << h.stoppedAt() << h.dump();
    kx::OrderTables t(*kx::orderKind(4));
    // Status lines are read as entry key plus "25" and "26": status 1 kept its text and status 2
    // stayed empty.
    EXPECT_EQ(kx::readLongText("a000000125"), "PART DESPATCHED");
    EXPECT_EQ(kx::readLongText("a000000126"), "") << "left with Esc";
}

// A changed rate becomes the item's master price when asked and answered Y, only with the price
// rights.
TEST_F(OrderScreens, AChangedRateMayBecomeTheMasterPrice) {
    const struct {
        const char* rights;
        const char* answer;
        double price;
    } cases[] = {{"Y", "Y", 1300}, {"Y", "N", 1250}, {"N", "", 1250}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.rights) + c.answer);
        // Both rights flags get the same value for each case.
        kx::rs::Z_RATE.set(Value::str(c.rights));
        kx::rs::Z_ITM.set(Value::str(c.rights));
        std::vector<kxtest::Answer> lines = {{"the list: add", "{Enter}"},
                                             {"date, series, number", "{Enter}{Enter}{Enter}"},
                                             {"party, reference", "S0001{Enter}{Enter}"},
                                             {"lines: add", "{Enter}"},
                                             {"item, extra, quantity", "00003{Enter}{Enter}10{Enter}"},
                                             {"rate on the first unit", "{Ctrl-Y}1300{Enter}{Enter}"}};
        // The question's answer is added only when the case has one; an extra key would be read by
        // the next field.
        if (*c.answer) lines.push_back({"master rate?", c.answer});
        lines.push_back({"account, discount, destination, consignee, dates, serial, confirm",
                         "{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}"});
        lines.push_back({"lines: finish", "{F3}"});
        std::vector<kxtest::Answer> script = toTheList({});
        // The lines go after the kind and date answers that toTheList puts first, and before its
        // two Escs.
        script.insert(script.begin() + 2, lines.begin(), lines.end());
        kxtest::ScreenHarness h;
        ASSERT_TRUE(h.run(script, [] { kx::EDPRG1(); })) << h.stoppedAt() << h.dump();
        EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
        kx::OrderTables t(*kx::orderKind(4));
        // IPE1 of item 00003 holds the price after the save, 1300 or 1250 per case.
        EXPECT_EQ(kx::seekNumber("product", "00003", "IPE1"), c.price);
        xb::dbSelectArea(std::string_view("product"));
        xb::dbSetOrder(1);
        // Writes 1250 back into IPE1 so each case starts from the same master price regardless of
        // what the previous case stored.
        ASSERT_TRUE(xb::dbSeek(Value::str("00003"), 0));
        ASSERT_TRUE(xb::dbRLock());
        xb::fieldPut("IPE1", Value::num(1250));
        xb::dbCommit();
        xb::dbUnlock();
    }
}

// F4 in the lines: the items picked in the item window get a line each with the common values.
TEST_F(OrderScreens, F4InTheLinesAddsTheItemsPicked) {
    kxtest::ScreenHarness h;
    ASSERT_TRUE(h.run(toTheList({{"the list: add", "{Enter}"},
                                 {"date, series, number", "{Enter}{Enter}{Enter}"},
                                 {"party, reference", "S0001{Enter}{Enter}"},
                                 {"lines: the item window", "{F4}"},
                                 {"the window: the first item and the next, proceed", "{Enter}{Down}{Enter}G"},
                                 {"quantity", "3{Enter}"},
                                 {"account, discount, serial, validity", "{Enter}{Enter}{Enter}{Enter}{Enter}"},
                                 {"lines: finish", "{F3}"}}),
                      [] { kx::EDPRG1(); }))
        << h.stoppedAt() << h.dump();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    const std::vector<std::string> rows = orderRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], "a0000001/001 00001 3.00 1");
    // Characters 13 to 18 of the second row, its item code and the space after it, are left out:
    // "a0000001/002 " is 13 characters, so substr(19) starts at "3.00 1" and only the first item,
    // 00001, is pinned.
    EXPECT_EQ(rows[1].substr(0, 13) + rows[1].substr(19), "a0000001/002 3.00 1") << rows[1];
}

// F6 on the party field of a quotation finds the party by item among the quotations (ORDER4):
// the item asked, its quotations listed, the one taken offered again in the field.
TEST_F(OrderScreens, F6OnAQuotationsPartyFindsThePartyByItem) {
    {
        // A quotation (kind 3) is saved directly rather than typed: MFILE is set to "order2"
        // before ADDNUM gives the next number of series "A" for today, and an empty why means the
        // save succeeded.
        kx::OrderTables t(*kx::orderKind(3));
        kx::OrderEntry q;
        q.pch1 = 3;
        q.party = "S0001";
        q.date = today;
        kx::rs::MFILE.set(Value::str("order2"));
        q.number = kx::ADDNUM("A", today, "o");
        kx::OrderEntryLine l;
        l.item = "00003";
        l.qty = 5;
        l.rate = 1200;
        l.account = "G0002";
        q.lines.push_back(l);
        ASSERT_EQ(kx::saveOrderEntry(q, false).why, "");
    }
    kxtest::ScreenHarness h;
    kxtest::KeyRecorder rec(h.term());
    // The script ends at the party field offered again, which waits.
    EXPECT_FALSE(h.run({{"kind: C=Quotations.", "{Up}{Enter}"},
                        {"date: today", "{Enter}"},
                        {"the list: add", "{Enter}"},
                        {"date, series, number: as offered", "{Enter}{Enter}{Enter}"},
                        {"party: search by items", "{F6}"},
                        {"item", "00003{Enter}"},
                        {"the quotation of the item", "{Enter}"}},
                       [] { kx::EDPRG1(); }));
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt() << h.dump();
    EXPECT_NE(h.row(7).find("S0001"), std::string::npos) << h.dump();
    EXPECT_TRUE(kxtest::shownAtAKey(rec, "<F6>=Search by items"));
    EXPECT_TRUE(kxtest::shownAtAKey(rec, "Quotations of item"));
}

// F9 in the item lines edits the letter texts "02"-"15" of the entry, saved with it; Esc on the
// first text line keeps the texts as they were.
TEST_F(OrderScreens, F9InTheLinesEditsTheLetterTextsSavedWithTheEntry) {
    std::vector<kxtest::Answer> keys = {{"the list: add", "{Enter}"},
                                        {"date, series, number: as offered", "{Enter}{Enter}{Enter}"},
                                        {"party", "S0001{Enter}"},
                                        {"reference", "PO-78{Enter}"},
                                        {"lines: the texts", "{F9}"},
                                        {"line 02", "DELIVERY WITHIN 7 DAYS{Enter}"},
                                        {"line 03", "FREIGHT PAID{Enter}"},
                                        {"lines 04-15", "{Enter 12}"},
                                        {"lines: the texts again, Esc", "{F9}{Esc}"},
                                        {"lines: add", "{Enter}"},
                                        {"item", "00003{Enter}"},
                                        {"extra detail", "{Enter}"},
                                        {"quantity", "10{Enter}"},
                                        {"rate, its base, account, discount", "{Enter}{Enter}{Enter}{Enter}"},
                                        {"destination, consignee", "{Enter}{Enter}"},
                                        {"start and last date", "{Enter}{Enter}"},
                                        {"serial, confirm", "{Enter}{Enter}"},
                                        {"lines: finish", "{F3}"}};
    kxtest::ScreenHarness h;
    kxtest::KeyRecorder rec(h.term());
    std::vector<kxtest::Answer> script = toTheList({});
    // The keys sit between toTheList's kind and date answers and its closing Escs.
    script.insert(script.begin() + 2, keys.begin(), keys.end());
    ASSERT_TRUE(h.run(script, [] { kx::EDPRG1(); })) << h.stoppedAt() << h.dump();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_TRUE(kxtest::shownAtAKey(rec, "Terms & conditions"));
    EXPECT_TRUE(kxtest::shownAtAKey(rec, "Line 15:"));
    kx::OrderTables t(*kx::orderKind(4));
    kx::OrderEntry e;
    ASSERT_TRUE(kx::loadOrderEntry(*kx::orderKind(4), "a0000001", e));
    // Text "01" still holds the reference while "02" and "03" keep the letter texts; "04" was
    // passed with Enter and reads empty.
    EXPECT_EQ(e.texts["01"], "PO-78");
    EXPECT_EQ(e.texts["02"], "DELIVERY WITHIN 7 DAYS");
    EXPECT_EQ(e.texts["03"], "FREIGHT PAID");
    EXPECT_EQ(e.texts["04"], "");
}

}  // namespace
