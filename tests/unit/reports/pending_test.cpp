// Pending bills: the bills of a small firm settled bill-wise, aged and charged interest as on a
// date; the intr_d limits; the built-in list and the work table unpaid.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/dates_text.h"
#include "core/workareas.h"
#include "pending_fixture.h"
#include "print/section.h"
#include "reports/pending.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/dates.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "ui/picklist.h"

namespace {

using kx::pending::Bill;
using kx::pending::Limits;
using kx::pending::Options;
using kxtest::PendingBills;
using kxtest::ymd;
using xb::Value;

// The four values of a gathered bill that the tests check: its invoice number, the amount still
// pending, its status text and its age in days.
struct Expect {
    std::string invno;
    double pending;
    std::string status;
    long days;
};

// Compares bill by bill in order. Any difference in count stops the check before the loop, so the
// loop never indexes past the end of got. Each failure is labelled with the expected invoice
// number.
void expectBills(const std::vector<Bill>& got, const std::vector<Expect>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(want[i].invno);
        EXPECT_EQ(got[i].invno, want[i].invno);
        EXPECT_DOUBLE_EQ(got[i].pending, want[i].pending);
        EXPECT_EQ(got[i].status, want[i].status);
        EXPECT_EQ(got[i].days, want[i].days);
    }
}

// The fixture's bills as the default options gather them: A-1 unpaid, 60 days old, and A-2 partly
// paid, 20 days old.
TEST_F(PendingBills, WorkedExampleListsTwoBillsWithTheirAgeAndInterest) {
    const std::vector<Bill> bills = kx::pending::gather(options());
    expectBills(bills, {{"A-1", 10000, "2", 60}, {"A-2", 3000, "1", 20}});
    const Limits l = kx::pending::limitsInUse();
    // Both figures fit 24 % a year over 365 days: 10000 × 24 % × 60 / 365 = 394.52 and 3000 × 24 %
    // × 20 / 365 = 39.45.
    EXPECT_DOUBLE_EQ(kx::pending::interest(bills[0].pending, bills[0].days, l.rate), 394.52);
    EXPECT_DOUBLE_EQ(kx::pending::interest(bills[1].pending, bills[1].days, l.rate), 39.45);
    // The party's balance rides on its first bill: −(10000 + 3000).
    EXPECT_DOUBLE_EQ(bills[0].balance, -13000);
    EXPECT_DOUBLE_EQ(bills[0].fbal, 0);

    // The age-wise style adds each bill's days and ends the list with the amounts by age bucket.
    kx::pending::ListStyle ageWise;
    ageWise.ageWise = true;
    const std::vector<std::string> lines = kx::pending::builtInLines(bills, l, ageWise);
    // In the bucket line, A-2's 20 days fall in 16-30 and A-1's 60 days in 46 and above; the empty
    // buckets print 0.
    const std::vector<std::string> want = {
        std::string(55, '='),
        xb::padr("SHARMA TRADERS:JAIPUR", 53, '-') + "13000.00 Dr",
        "A-1        " + xb::dtoc(xb::today() - 60) + "   10000.00 Unpaid 60 Days",
        "A-2        " + xb::dtoc(xb::today() - 20) + "    3000.00 PP:5000.00 20 Days",
        std::string(14, '*') + " TOTAL:-13000.00 Dr",
        "0-15:0 16-30:3000 31-45:0 46>:10000",
    };
    EXPECT_EQ(lines, want);
}

// One row per gathered bill: BTE holds the status, BTOT1 the pending amount, NDAYS the age, BNAME
// the party's name and city.
TEST_F(PendingBills, UnpaidHoldsOneRowABill) {
    const std::vector<Bill> bills = kx::pending::gather(options());
    ASSERT_TRUE(kx::pending::writeUnpaid(bills));
    ASSERT_TRUE(xb::dbSelectArea("unpaid"));
    // Index 1 is read so the rows come out in sort-key order, not in the order they were appended.
    xb::dbSetOrder(1);
    std::vector<std::string> rows;
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        rows.push_back(xb::rtrim(xb::fieldGet("INVNO").s()) + "|" + xb::fieldGet("BTE").s() + "|" +
                       xb::alltrim(xb::strNum(xb::fieldGet("BTOT1").n(), 13, 2)) + "|" +
                       xb::alltrim(xb::strNum(xb::fieldGet("NDAYS").n(), 5, 0)) + "|" +
                       xb::rtrim(xb::fieldGet("BNAME").s()));
    EXPECT_EQ(rows, (std::vector<std::string>{"A-1|2|10000.00|60|SHARMA TRADERS:JAIPUR",
                                              "A-2|1|3000.00|20|SHARMA TRADERS:JAIPUR"}));
}

// Every field of a row of unpaid holds its bill's value, texts cut to their fields and blank ones
// left blank; the rows of the next firm of a consolidation are added to those there, and the
// index, made once the rows are in, orders them all by sort key, date and key.
TEST_F(PendingBills, UnpaidRowsHoldTheirBillsAndAreIndexedBySortKey) {
    // One set of party texts is shared by every bill of the party through the pointer; MEHTA's
    // bill later drops it to show what an absent set gives.
    auto texts = std::make_shared<kx::pending::PartyTexts>();
    texts->name = "SHARMA TRADERS";
    texts->city = "JAIPUR";
    texts->area = "00001";
    texts->areaName = "NORTH";
    texts->cucode = "SH-1";
    // The blank second line must stay blank, and the 40-character fourth line is cut to its field:
    // ADD4 reads back as 35 characters.
    texts->address = {"12 MAIN ROAD", "", "NEAR THE FORT", std::string(40, 'X')};
    texts->opening = -250.5;
    // Builds a bill with every field set. The status is "0" for a negative pending amount and "1"
    // otherwise, so the row's BTE can be checked against it.
    auto bill = [&](const char* letter, const char* seq, const char* key, const char* date, double pending) {
        Bill b;
        b.firm = letter;
        b.party = "S0001";
        b.key = key;
        b.date = date;
        b.status = pending < 0 ? "0" : "1";
        b.agent = "H0001";
        b.due = "20240615";
        b.refDate = b.due;
        b.series = "AB";
        b.invno = std::string("A-") + key;
        b.name = "(" + std::string(letter) + ") SHARMA TRADERS:JAIPUR";
        b.seq = seq;
        b.agentName = "RAM AGENT:AJMER";
        b.orders = "PO-7 PO-9";
        b.of = texts;
        b.total = 1234.56;
        b.notes = -34.56;
        b.pending = pending;
        b.balance = -13000;
        b.fbal = -11800.25;
        b.bags = 3;
        b.quantity = 12.125;
        b.number = 77;
        b.days = 45;
        return b;
    };
    ASSERT_TRUE(kx::pending::writeUnpaid({bill("A", "SHARMA TRADS0001", "0000009", "20240502", 1200),
                                          bill("A", "AGARWAL    S0002", "0000004", "20240501", 99.99),
                                          Bill{}}));  // a party's balance alone: no row
    Bill mehta = bill("B", "MEHTA      S0003", "0000002", "20240401", 5);
    mehta.of = nullptr;
    mehta.balance = -200;
    // The true argument adds the second firm's rows to those already in the table; the four rows
    // read back come from both calls.
    ASSERT_TRUE(kx::pending::writeUnpaid({bill("B", "SHARMA TRADS0001", "0000001", "20240601", 7), mehta}, true));
    ASSERT_TRUE(xb::dbSelectArea("unpaid"));
    // The index is built over sort key, date and key.
    EXPECT_EQ(xb::indexKey(), "SEQ+BDE+BBN");
    std::vector<std::string> order;
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        order.push_back(xb::fieldGet("BCE").s() + xb::rtrim(xb::fieldGet("BBN").s()));
    // Worked order: AGARWAL's key sorts before MEHTA's, and both before the two SHARMA rows. Those
    // two share a key and are ordered by date, 20240502 before 20240601.
    EXPECT_EQ(order, (std::vector<std::string>{"A0000004", "B0000002", "A0000009", "B0000001"}));

    // The index's first row is AGARWAL's, since its sort key is the lowest.
    xb::dbGoTop();  // AGARWAL's row
    const struct {
        const char* field;
        std::string value;
    } fields[] = {{"BSC", "S0001"},
                  {"BBN", "0000004"},
                  {"BDE", "20240501"},
                  {"BTE", "1"},
                  {"BTOT", "1234.56"},
                  {"DB_CRAMT", "-34.56"},
                  {"BTOT1", "99.99"},
                  {"BAG", "3"},
                  {"BSC1", "H0001"},
                  {"D6", "20240615"},
                  {"QYTOT", "12.125"},
                  {"BNAME", "(A) SHARMA TRADERS:JAIPUR"},
                  {"EFLAG", "S"},
                  {"BNK", "77"},
                  {"BNK2", "AB"},
                  {"BCE", "A"},
                  {"SEQ", "AGARWAL    S0002"},
                  {"INVNO", "A-0000004"},
                  {"CA2", "JAIPUR"},
                  {"ADD1", "12 MAIN ROAD"},
                  {"ADD2", ""},
                  {"ADD3", "NEAR THE FORT"},
                  {"ADD4", std::string(35, 'X')},
                  {"ACE", "00001"},
                  {"ANE", "NORTH"},
                  {"DNAME", "RAM AGENT:AJMER"},
                  {"OBAL", "-250.50"},
                  {"CBAL", "-13000.00"},
                  {"FBAL", "-11800.25"},
                  {"NDAYS", "45"},
                  {"DUEDT", "20240615"},
                  {"CUCODE", "SH-1"},
                  {"ORDNO", "PO-7 PO-9"}};
    // Turns a field into text as the report would show it. A string is right-trimmed; a number is
    // formatted with the field's own width and decimals and then trimmed, so −250.5 reads as
    // "-250.50".
    auto shown = [](const char* field) {
        const Value v = xb::fieldGet(field);
        const xb::FieldDef d = xb::fieldInfo(xb::fieldPos(field));
        return v.isStr() ? xb::rtrim(v.s()) : xb::alltrim(xb::strNum(v.n(), d.len, d.dec));
    };
    for (const auto& f : fields) EXPECT_EQ(shown(f.field), f.value) << f.field;
    // MEHTA's row, written after a row of SHARMA's: its party has no texts, and its own figures.
    xb::dbSkip();
    EXPECT_EQ(shown("BBN"), "0000002");
    for (const char* field : {"CA2", "ADD1", "ADD3", "ADD4", "ACE", "ANE", "CUCODE"})
        EXPECT_EQ(shown(field), "") << field;
    // With no party texts the opening balance is 0, while CBAL still takes the bill's own balance
    // of −200.
    EXPECT_EQ(shown("OBAL"), "0.00");
    EXPECT_EQ(shown("CBAL"), "-200.00");
    EXPECT_EQ(shown("BTOT1"), "5.00");
    EXPECT_EQ(shown("BTE"), "1");
    // BNAME comes from the bill itself, not from the party texts, so MEHTA's row keeps the name
    // the lambda gave it.
    EXPECT_EQ(shown("BNAME"), "(B) SHARMA TRADERS:JAIPUR");
}

// With options(15), A-2 shows its full 5000 as unpaid instead of 3000 partly paid, and a third
// bill, A-3, is listed.
TEST_F(PendingBills, PaymentsAfterTheLastCreditDateAreIgnored) {
    const std::vector<Bill> bills = kx::pending::gather(options(15));
    expectBills(bills, {{"A-1", 10000, "2", 60}, {"A-2", 5000, "2", 20}, {"A-3", 3000, "2", 5}});
    const auto lines = kx::pending::builtInLines(bills, kx::pending::limitsInUse(), {});
    // The listed total is the three pending amounts: 10000 + 5000 + 3000 = 18000.
    EXPECT_EQ(lines.back(), "Diff:5000.00 TOTAL:-18000.00 Dr");
}

// A credit note of −1000 (bill 0000004) is settled against A-2. With options(0) it lowers A-2 from
// 3000 to 2000; with options(15) the list is the same as without the note.
TEST_F(PendingBills, ANoteUsedAsTheCreditCountsFromItsOwnDate) {
    bill("BTEMP", "0000004", 4, 12, -1000);
    settle("A", "0000002", "X0000004", 1000);
    expectBills(kx::pending::gather(options(0)), {{"A-1", 10000, "2", 60}, {"A-2", 2000, "1", 20}});
    expectBills(kx::pending::gather(options(15)),
                {{"A-1", 10000, "2", 60}, {"A-2", 5000, "2", 20}, {"A-3", 3000, "2", 5}});
}

// The first letter of a reference picks where the date comes from: "T" a voucher, "X" a note, "x"
// the date written in the reference itself.
TEST_F(PendingBills, SettlementRowsTakeTheirDateFromTheirReference) {
    bill("BTEMP", "0000009", 9, 12, -1000);
    struct Case {
        std::string reference, date;
    } cases[] = {
        {"T0000001", ymd(10)},             // the voucher's date
        {"T0000077", ""},                  // no such voucher: skipped
        {"X0000009", ymd(12)},             // the sale-side note's own date
        {"X0000077", ""},                  // no such note
        {"x" + ymd(4).substr(1), ymd(4)},  // a date reference
    };
    // A reference that finds nothing gives an empty date, and the test expects such rows to be
    // skipped.
    for (const Case& c : cases) EXPECT_EQ(kx::pending::paymentDate(c.reference), c.date) << c.reference;
}

// A due-date limit of ymd(30) keeps A-1 but leaves out A-2, whose 20 days fall short of it.
TEST_F(PendingBills, DueDatesLeaveOutAndAgeBills) {
    Options o = options();
    o.due = ymd(30);
    expectBills(kx::pending::gather(o), {{"A-1", 10000, "2", 60}});
    // A-1 gets a due date of ymd(40); with age by due date its days become 40 instead of the 60
    // counted from its bill date.
    setField("BTEMP", "0000001", "D6", Value::str(ymd(40)));
    o = options();
    o.dueDateAge = true;
    expectBills(kx::pending::gather(o), {{"A-1", 10000, "2", 40}, {"A-2", 3000, "1", 20}});
}

// Purchase bills of C0001. A payment of 400 against the second bill of 1000 leaves 600 pending,
// status "1"; the first bill stays unpaid with status "2".
TEST_F(PendingBills, PayablesListPurchaseBills) {
    bill("PBTEMP", "0000001", 7, 30, 4080, "C0001");
    bill("PBTEMP", "0000002", 8, 10, 1000, "C0001");
    settle("B", "0000002", "T0000001", 400);
    Options o = options();
    o.payables = true;
    const std::vector<Bill> bills = kx::pending::gather(o);
    expectBills(bills, {{"7", 4080, "2", 30}, {"8", 600, "1", 10}});
    const auto lines = kx::pending::builtInLines(bills, kx::pending::limitsInUse(), {});
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_NE(lines[2].find(" Cr-Unpd"), std::string::npos) << lines[2];
    EXPECT_NE(lines[3].find(" CP:1000.00"), std::string::npos) << lines[3];
}

TEST_F(PendingBills, DalalWiseSortsByAgent) {
    account("B0001", "ANAND STORES", 0, "KOTA");
    bill("BTEMP", "0000005", 5, 8, 700, "B0001");
    // D14 gives bill 0000001 the agent H0001.
    setField("BTEMP", "0000001", "D14", Value::str("H0001"));
    Options o = options();
    o.sequence = kx::pending::Sequence::DalalWise;
    const std::vector<Bill> bills = kx::pending::gather(o);
    ASSERT_EQ(bills.size(), 3u);
    // The bill without an agent sorts first; the agent's bill carries the agent's name.
    EXPECT_EQ(bills[0].invno, "A-5");
    EXPECT_EQ(bills[2].agentName, "RAM AGENT:AJMER");
    // The sort key starts with the first five letters of the agent's name, "RAM A", then the
    // agent's code.
    EXPECT_EQ(bills[2].seq.substr(0, 10), "RAM AH0001");
}

TEST(PendingLimits, IntrDPartsTakeTheirDefaultsWhenMissingOrWrong) {
    struct Case {
        const char* text;
        int l1, l2, l3;
        double rate;
        std::array<std::string, 4> labels;
    } cases[] = {
        {"", 15, 30, 45, 24, {"0-15:", " 16-30:", " 31-45:", " 46>:"}},
        {"01002003000018", 10, 20, 30, 18, {"0-10:", " 11-20:", " 21-30:", " 31>:"}},
        {"000020abc", 15, 20, 45, 24, {"0-15:", " 16-20:", " 21-45:", " 46>:"}},
        {"050020030", 15, 30, 45, 24, {"0-15:", " 16-30:", " 31-45:", " 46>:"}},
        {"010020060 12.5", 10, 20, 60, 12.5, {"0-10:", " 11-20:", " 21-60:", " 61>:"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The text holds three 3-digit limits followed by the rate: "01002003000018" gives 10, 20,
        // 30 and 18. The cases show that a zero or non-numeric part takes its default (15, 30, 45,
        // rate 24), and that limits out of rising order ("050020030") all revert to the defaults.
        const Limits l = kx::pending::parseLimits(c.text);
        EXPECT_EQ(l.l1, c.l1);
        EXPECT_EQ(l.l2, c.l2);
        EXPECT_EQ(l.l3, c.l3);
        EXPECT_DOUBLE_EQ(l.rate, c.rate);
        // The labels run from 0 to l1, then l1+1 to l2, then l2+1 to l3, then above l3.
        EXPECT_EQ(kx::pending::bucketLabels(l), c.labels);
    }
    const Limits l = kx::pending::parseLimits("01002003000018");
    // At 18 %: 10000 × 18 % × 60 / 365 = 295.89 and 3000 × 18 % × 20 / 365 = 29.59.
    EXPECT_DOUBLE_EQ(kx::pending::interest(10000, 60, l.rate), 295.89);
    EXPECT_DOUBLE_EQ(kx::pending::interest(3000, 20, l.rate), 29.59);
    // With the default limits, a bucket's top limit counts in that bucket: 15 days is bucket 0, 20
    // days bucket 1, 60 days bucket 3.
    EXPECT_EQ(kx::pending::bucketOf(60, Limits{}), 3);
    EXPECT_EQ(kx::pending::bucketOf(20, Limits{}), 1);
    EXPECT_EQ(kx::pending::bucketOf(15, Limits{}), 0);
}

}  // namespace

namespace {

// Gives the trimmed text of a memory variable, or "" when it is missing or not a string.
std::string var(const char* name) {
    const xb::Value* v = xb::findMemvar(name);
    return v && v->isStr() ? xb::alltrim(v->s()) : std::string();
}

// The bodies over unpaid fill the variables of their bands (no format: nothing is printed).
TEST_F(PendingBills, BodiesFillTheirBandsFromUnpaid) {
    kx::declarePrintRunState();
    kx::ENG();  // the number words, as the engine sets them
    ASSERT_TRUE(kx::pending::writeUnpaid(kx::pending::gather(options())));
    xb::Var("KP_SEQ").setPublic(Value::str("1"));
    // C012 and B002 hold the sum of both bills' interest, 394.52 + 39.45 = 433.97. The D variables
    // hold A-2's values because it is the last bill through the line band.
    kx::pending::REPO019();
    struct Case {
        const char* name;
        std::string value;
    } list[] = {
        {"C001", "SHARMA TRADERS"},
        {"C004", "13000.00 Dr"},
        {"C011", "13000.00"},
        {"C012", "433.97"},
        {"C013", "2"},
        {"D004", "3000.00"},
        {"D010", ""},
        {"D011", "3000.00"},
        {"D005", "P.Paid"},
        {"D006", "20"},
        {"D007", "39.45"},
        {"F015", "0"},
        {"F016", "3000"},
        {"F018", "10000"},
        {"B001", "13000.00"},
        {"B002", "433.97"},
        {"B004", "2"},
        {"B009", "10000"},
        {"H007", "0-15"},
        {"H010", "> 45"},
    };
    for (const Case& c : list) EXPECT_EQ(var(c.name), c.value) << c.name;

    // The second body overwrites some of the same names, so H007, H010 and C001 now hold its own
    // values.
    kx::pending::REPO020();
    struct Case020 {
        const char* name;
        std::string value;
    } list020[] = {{"H007", "SHARMA TRADERS"}, {"H008", "JAIPUR"}, {"H010", "13000.00 Dr"}, {"C001", "A-2"},
                   {"C004", "3000.00"},        {"C005", "P.Paid"}, {"B001", "13000.00"},    {"B004", "2"}};
    for (const Case020& c : list020) EXPECT_EQ(var(c.name), c.value) << c.name;
}

}  // namespace

namespace {

// The list's total, shown in the viewer's totals band: the pending amounts of the bills, a
// purchase bill's taken off, a settled bill's 0 counted as nothing.
TEST(PendingTotal, SumsThePendingAmountsPurchasesTakenOff) {
    auto bill = [](double pending, bool purchase) {
        kx::pending::Bill b;
        b.pending = pending;
        b.purchase = purchase;
        return b;
    };
    struct Case {
        std::vector<kx::pending::Bill> bills;
        double total;
    } cases[] = {
        {{}, 0},
        {{bill(25782, false), bill(297360, false), bill(6900, false), bill(5214, false)}, 335256.00},
        {{bill(1592, false), bill(0, false), bill(3622, false)}, 5214.00},
        {{bill(100.10, false), bill(0.20, false), bill(50, true)}, 50.30},
        {{bill(3658, true), bill(19352, true)}, -23010.00},
    };
    // Worked examples: 1592 + 0 + 3622 = 5214; 100.10 + 0.20 − 50 = 50.30; two purchases only:
    // −(3658 + 19352) = −23010.
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(kx::pending::pendingTotal(c.bills), c.total);
}

}  // namespace

// A work table left by another report (or copied from the installation) with a narrower text
// field is made again at the layout's width: the list's party lines are not cut.
TEST_F(PendingBills, AWorkTableNarrowerThanTheLayoutIsMadeAgain) {
    // This first opening leaves a table whose PART field is only 60 wide.
    ASSERT_TRUE(kx::openWorkTable("vcash", {{"PART", 'C', 60, 0}, {"FLINK", 'C', 20, 0}}, "vcash", "FLINK"));
    // 87 characters long: too wide for 60, but it fits in 100.
    const std::string line = std::string(53, '-') + "25782.00 Dr" + std::string(20, ' ') + "END";
    // Asking for a width of 100 over the narrower table makes the table again at 100, so the full
    // line survives the write.
    ASSERT_TRUE(kx::openWorkTable("vcash", {{"PART", 'C', 100, 0}, {"FLINK", 'C', 20, 0}}, "vcash", "FLINK"));
    EXPECT_EQ(xb::fieldInfo(xb::fieldPos("PART")).len, 100);
    ASSERT_TRUE(xb::dbAppend());
    xb::fieldPut("PART", Value::str(line));
    EXPECT_EQ(xb::rtrim(xb::fieldGet("PART").s()), line);
    // A wider table serves a narrower layout as it is.
    ASSERT_TRUE(kx::openWorkTable("vcash", {{"PART", 'C', 60, 0}, {"FLINK", 'C', 20, 0}}, "vcash", "FLINK"));
    EXPECT_EQ(xb::fieldInfo(xb::fieldPos("PART")).len, 100);
}
