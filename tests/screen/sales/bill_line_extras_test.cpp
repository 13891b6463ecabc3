// The further fields of a sales line by the firm's variant and business: each asked in its place
// of the line entry and stored on the work line, with its refusals.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "accounts/stock.h"
#include "core/fields.h"
#include "core/formulas_areas.h"
#include "core/locking.h"
#include "print/output.h"
#include "runtime/sys/files.h"
#include "sales/linefields.h"
#include "sales/lines.h"
#include "sales_fixture.h"
#include "ui/browse.h"

namespace {

using xb::Value;

class BillLineExtras : public kxtest::SalesScreen {
protected:
    // A customer order line of S0001 for item 00003: 10 ordered, executed as given.
    void orderLine(const std::string& oen, double vno, double executed, const std::string& flag) {
        xb::dbSelectArea("order");
        xb::dbAppend();
        for (const auto& [f, v] : std::vector<std::pair<const char*, Value>>{{"OEN", Value::str(oen)},
                                                                             {"OREC1", Value::str("001")},
                                                                             {"OBC", Value::str("S0001")},
                                                                             {"OPC", Value::str("00003")},
                                                                             {"OOD", Value::str(day)},
                                                                             {"VTYPE", Value::str("A")},
                                                                             {"VNO", Value::num(vno)},
                                                                             {"OQY", Value::num(10)},
                                                                             {"OEX", Value::num(executed)},
                                                                             {"OPE", Value::num(77)},
                                                                             {"DSE", Value::num(5)},
                                                                             {"DSE1", Value::str("0")},
                                                                             {"OGS", Value::str("G0002")},
                                                                             {"RTY", Value::str("1")},
                                                                             {"FLG", Value::str(flag)}})
            xb::fieldPut(f, v);
        xb::dbCommit();
    }
    static void itemField(const char* field, const Value& v) { setItemField("00003", field, v); }
};

// A table of the fields: the variant set for the case, the keys after the item, and what the
// stored line holds.
TEST_F(BillLineExtras, EachVariantsFieldIsAskedAndStored) {
    const double rate = kx::itemRateFor("00003", "S0001", day);
    using Case = kxtest::LineFieldCase;
    const std::vector<kxtest::Answer> rateEnd = {{"rate, master rate kept, discount", "{Enter}N{Enter}"}};
    const auto with = kxtest::answersThen;
    const Case cases[] = {
        {"the KOT at the counter, after the amount in the box",
         {{&kx::rs::MVL0, "A"}},
         with(with({{"goods, qty", "{Enter}2{Enter}"}}, rateEnd),
              {{"KOT 0", "0{Enter}"}, {"refused", "{Enter}"}, {"KOT 7", "7{Enter}"}}),
         {},
         {{"KOT", 7}, {"BQY", 2}},
         "Invaild kot no."},
        {"gross and less others in production",
         {{&kx::rs::MVL0, "G"}},
         with({{"line type", "{Enter}"},
               {"goods, gross 10", "{Enter}10{Enter}"},
               {"less 12", "12{Enter}"},
               {"refused", "{Enter}"},
               {"less 3", "3{Enter}"},
               {"quantity 0: gross less others", "0{Enter}"}},
              rateEnd),
         {},
         {{"BQY1", 10}, {"BQY2", 3}, {"BQY", 7}},
         "Gross qty cannot be less than net qty"},
        {"days of a rent",
         {{&kx::rs::MFCODE, "h"}},
         with({{"goods, days 3", "{Enter}3{Enter}"}, {"quantity", "2{Enter}"}}, rateEnd),
         {},
         {{"BQY1", 3}, {"BQY", 2}, {"BAT", kx::areas::round(2 * rate * 3, 2)}}},
        {"free units",
         {{&kx::rs::PFREE, "1"}},
         with({{"goods, quantity", "{Enter}2{Enter}"},
               {"free for scheme (the field full ends it)", "1.5"},
               {"for replacement", "1{Enter}"}},
              rateEnd),
         {},
         {{"FREE", 1.5}, {"FREE1", 1}}},
        {"a consignment supplier",
         {{&kx::rs::MSALER, "2"}},
         with(with({{"goods, quantity", "{Enter}2{Enter}"}}, rateEnd),
              {{"supplier: cash", "ACASH"}, {"refused", "{Enter}"}, {"supplier", "C0001"}}),
         {{"SUPL", "C0001"}},
         {},
         "Cash in hand can't be a supplier"},
        {"the excise rate of business a",
         {{&kx::rs::MFCODE, "a"}},
         with(with({{"goods, quantity", "{Enter}2{Enter}"}}, rateEnd), {{"excise rate", "12.5{Enter}"}}),
         {},
         {{"EPRATE", 12.5}}},
        {"the extra unit",
         {},
         with(with({{"goods, quantity", "{Enter}2{Enter}"}}, rateEnd), {{"extra unit qty", "4{Enter}"}}),
         {},
         {{"EXQT", 4}}},
        {"the packing serial",
         {{&kx::rs::MFCODE, "F"}, {&kx::rs::MVLX1, "s"}},
         {{"goods, quantity", "{Enter}2{Enter}"},
          {"rate, discount", "{Enter}{Enter}"},
          {"packing: the next serial", "{Enter}"}},
         {{"BBH3", "1"}},
         {}},
        {"other particulars where the firm keeps them",
         {{&kx::rs::I_PART, "Y"}},
         with(with({{"goods, quantity", "{Enter}2{Enter}"}}, rateEnd), {{"other particulars", "SEALED BOX 4{Enter}"}}),
         {{"BBH1", "SEALED BOX 4"}},
         {},
         "Enter other particulars of item"},
        {"other particulars under MVLX1 D",
         {{&kx::rs::MVLX1, "D"}},
         with(with({{"goods, quantity", "{Enter}2{Enter}"}}, rateEnd), {{"other particulars", "NOTE{Enter}"}}),
         {{"BBH1", "NOTE"}},
         {}},
        {"other particulars under MVLX G",
         {{&kx::rs::MVLX, "G"}},
         {{"goods, quantity", "{Enter}2{Enter}"},
          {"rate, discount", "{Enter}{Enter}"},
          {"other particulars", "G{Enter}"}},
         {{"BBH1", "G"}},
         {}},
        {"a manufacturer's line of 0 already supplied",
         {{&kx::rs::PMANF, "0"}},
         with({{"goods, quantity 0", "{Enter}0{Enter}"}, {"already supplied", "A"}}, rateEnd),
         {{"BBH1", "A.S."}},
         {{"BQY", 0}},
         "<Y>= to cancel item entry,<A>=already supplied,Any key=not supplied"},
        {"a manufacturer's line of 0 not supplied",
         {{&kx::rs::PMANF, "0"}},
         with({{"goods, quantity 0", "{Enter}0{Enter}"}, {"not supplied", "N"}}, rateEnd),
         {{"BBH1", ""}},
         {{"BQY", 0}},
         "Any key=not supplied"},
        {"a line of 0 under variant 8 already supplied",
         {{&kx::rs::MVL0, "8"}},
         with({{"goods, quantity 0", "{Enter}0{Enter}"}, {"already supplied", "A"}}, rateEnd),
         {{"BBH1", "A.S."}},
         {{"BQY", 0}},
         "<A>=already supplied"},
        {"other particulars left to stand by the series' option 20",
         {{&kx::rs::I_PART, "Y"}},
         with({{"goods, quantity", "{Enter}2{Enter}"}}, rateEnd),
         {{"BBH1", ""}},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rec.shots.clear();
        startBill("S0001", "1");
        for (const auto& [var, value] : c.vars) var->setPublic(Value::str(value));
        const bool extraUnit = std::string(c.name) == "the extra unit";
        itemField("EXTU", Value::str(extraUnit ? "BOX" : ""));
        if (std::string(c.name).find("option 20") != std::string::npos) optionInHand(20, 1);
        kx::rs::SBBN.set(Value::str("0000999"));
        xb::dbSelectArea("tbill");
        xb::dbZap();
        typeNewLine("00003", c.keys);
        for (const auto& [var, value] : c.vars) var->setPublic(Value::str(""));
        if (*c.message) {
            EXPECT_TRUE(shown(c.message)) << h.dump();
        }
        expectLineHolds(1, c);
    }
    itemField("EXTU", Value::str(""));
}

// A line of an item the party has on order takes the order: its reference, rate, discount and
// goods account; the order list starts at the order the bill text names; an order executed in
// full is taken only on "Q"; a line holding an order asks before picking again.
TEST_F(BillLineExtras, TheLineTakesThePartysOrderOfTheItem) {
    orderLine("s0000001", 1, 0, "1");
    orderLine("s0000002", 2, 10, "0");
    startBill("S0001", "1");
    xb::assignMemvar("MBON", Value::str("2"));
    kx::rs::SBBN.set(Value::str("0000999"));
    xb::dbSelectArea("tbill");
    xb::dbZap();
    bool written = false;
    EXPECT_TRUE(h.run({{"item", "00003"},
                       {"order list: at order 2 (executed)", "{Enter}"},
                       {"executed: not accepted", "N"},
                       {"order 1", "{Up}{Enter}"},
                       {"goods, quantity", "{Enter}2{Enter}"},
                       {"rate, master rate kept, discount, its kind", "{Enter}N{Enter}{Enter}"}},
                      [&] { written = kx::KLINE(0); }))
        << h.stoppedAt() << "\n"
        << h.dump();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    ASSERT_TRUE(written);
    EXPECT_TRUE(shown("Select sales order for this bill")) << h.dump();
    EXPECT_TRUE(shown("Sales order already executed:Press <Q> to ACCEPT any way")) << h.dump();
    xb::dbSelectArea("tbill");
    xb::dbGoTo(1);
    EXPECT_EQ(kx::ftext("OREC1"), "s0000001001");
    EXPECT_NEAR(kx::fnum("BPE"), 77, 0.001);
    EXPECT_NEAR(kx::fnum("BSD"), 5, 0.001);
    EXPECT_EQ(kx::ftextTrim("BSD1"), "0");
    EXPECT_EQ(kx::ftextTrim("ERATE"), "1");
    EXPECT_NEAR(kx::fnum("BAT"), kx::areas::round(2 * 77 * 0.95, 2), 0.001);

    // Changing the line: the order held is kept on any answer but "Y"; Esc in the list leaves
    // the order as it was.
    rec.shots.clear();
    EXPECT_TRUE(h.run({{"item kept", "{Enter}"},
                       {"reselect: no", "N"},
                       {"goods, quantity", "{Enter}{Enter}"},
                       {"rate, master rate kept, discount, its kind", "{Enter}N{Enter}{Enter}"}},
                      [&] { written = kx::KLINE(1); }))
        << h.stoppedAt() << "\n"
        << h.dump();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_TRUE(shown("Order no:A-1 already selected,Press <Y> to reselect")) << h.dump();
    xb::dbSelectArea("tbill");
    xb::dbGoTo(1);
    EXPECT_EQ(kx::ftext("OREC1"), "s0000001001");
}

// The line box's last choice says where the grid's bar goes next: "New Entry" the new-item line,
// "This Item" the line just entered, "Next Item" the line after it (the new-item line after the
// last); Esc leaves the bar on the last line as before. The series' option 24 at 1 or 2 takes
// "New Entry" unasked; at 9 the question is left.
TEST_F(BillLineExtras, TheLastChoiceSendsTheGridsBar) {
    const std::vector<kxtest::Answer> typed = {{"goods, quantity", "{Enter}2{Enter}"},
                                               {"rate, master rate kept, discount", "{Enter}N{Enter}"}};
    const struct {
        const char* name;
        double option;
        uint32_t line;     // the line changed (0: a third line)
        const char* keys;  // at the choice ("": not asked)
        int gch;           // the grid's starting line (1: the new-item line)
    } cases[] = {
        {"new line: New Entry", 0, 0, "{Enter}", 1},
        {"new line: This Item", 0, 0, "{Down}{Enter}", 4},
        {"new line: Next Item, none after it", 0, 0, "{Down}{Down}{Enter}", 1},
        {"new line: Esc", 0, 0, "{Esc}", 4},
        {"option 1", 1, 0, "", 1},
        {"option 2", 2, 0, "", 1},
        {"option 9", 9, 0, "", 4},
        {"first line changed: New Entry", 0, 1, "{Enter}", 1},
        {"first line changed: This Item", 0, 1, "{Down}{Enter}", 2},
        {"first line changed: Next Item", 0, 1, "{Down}{Down}{Enter}", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startBill("S0001", "1");
        kx::rs::SBBN.set(Value::str("0000999"));
        xb::dbSelectArea("tbill");
        xb::dbZap();
        optionInHand(14, 1);  // the item may stand on several lines unasked
        optionInHand(24, 9);
        typeNewLine("00003", typed);
        typeNewLine("00003", typed);
        optionInHand(24, c.option);
        std::vector<kxtest::Answer> keys;
        if (c.line == 0)
            keys = kxtest::answersThen({{"item", "00003"}}, typed);
        else
            keys = {{"item kept", "{Enter}"},
                    {"goods, quantity kept", "{Enter}{Enter}"},
                    {"rate, master rate kept, discount", "{Enter}N{Enter}"}};
        if (*c.keys) keys.push_back({"the last choice", c.keys});
        rec.shots.clear();
        bool written = false;
        EXPECT_TRUE(h.run(keys, [&] { written = kx::KLINE(c.line); })) << h.stoppedAt() << "\n" << h.dump();
        EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
        EXPECT_TRUE(written);
        // The list of the three places covers the middle of the help line.
        EXPECT_EQ(shown("for next entry, &e= To select"), *c.keys != 0) << h.dump();
        kx::ViewCall v;
        xb::dbSelectArea("tbill");
        xb::dbGoTop();
        kx::placeGridBar(v, 3);
        EXPECT_EQ(v.gch, c.gch);
        EXPECT_EQ(xb::recNo(), 1u);  // three lines stand on the grid's first page
        // The choice is taken once: the grid after another key starts on the last line.
        kx::placeGridBar(v, 3);
        EXPECT_EQ(v.gch, 4);
    }
}

}  // namespace

namespace {

class BillKot : public kxtest::SalesScreen {};

// At the counter F6 in the grid prints the kitchen order ticket of the current KOT (on the
// built-in layout when the firm has no ticket format), marks its lines printed and saves the bill
// without taking cash or printing the bill; a printed line is changed only by user "0" where the
// series says so ("KOT item has been printed").
TEST_F(BillKot, F6PrintsTheTicketAndSavesTheBill) {
    kx::rs::MVL0.set(Value::str("A"));
    kx::takePrinterNotice();
    std::vector<kxtest::Answer> script = toTheGrid("S0001");
    script.insert(script.end(), {{"members at the table", "{Enter}"},
                                 {"grid: a new item", "{Home}{Enter}"},
                                 {"item", "00003"},
                                 {"goods, quantity", "{Enter}2{Enter}"},
                                 {"rate, master rate kept, discount", "{Enter}N{Enter}"},
                                 {"KOT 4", "4{Enter}"},
                                 {"grid: F6 prints the KOT", "{F6}"},
                                 {"list", "{Esc}"},
                                 {"billing date", "{Esc}"}});
    run(script);
    EXPECT_FALSE(shown("Cash received:")) << h.dump();
    const std::string key = newestKey();
    ASSERT_FALSE(key.empty());
    xb::dbSelectArea("bills");
    kx::SETORDER("BBN+ENT");
    ASSERT_TRUE(xb::dbSeek(Value::str(key), 0));
    EXPECT_NEAR(kx::fnum("KOT"), 4, 0.001);
    EXPECT_EQ(kx::ftext("PFLAG"), "A");
    const std::string notice = kx::takePrinterNotice();
    const std::string file = notice.substr(notice.rfind(' ') + 1);
    ASSERT_FALSE(file.empty()) << notice;
    const std::string printed = xb::memoRead(file);
    EXPECT_NE(printed.find("K.O.T. No.:"), std::string::npos) << notice << "\n" << printed;
    EXPECT_NE(printed.find("WIRELESS KEYBOARD"), std::string::npos) << printed;
    kx::rs::MVL0.set(Value::str(""));
}

}  // namespace
