// The grid keys of the sales bill that open a procedure of their own: F8 the price table (PTABLE)
// and, at the counter, F7 one discount for every line (ADISC). Each opens its picker or question;
// Esc there leaves the bill's lines and price table as they were.
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "billing/tablesets.h"
#include "sales/lines.h"
#include "sales_fixture.h"

namespace {

using xb::Value;

class BillGridKeys : public kxtest::SalesScreen {
protected:
    static void setMrp(double mrp) { setItemField("00003", "MRP", Value::num(mrp, 2)); }
    static double saved(const std::string& key, const char* field) {
        xb::dbSelectArea("bills");
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (!xb::deleted() && kx::ftext("BBN") == key) return kx::fnum(field);
        return -1;
    }
    static double savedRate(const std::string& key) { return saved(key, "BPE"); }
};

// F8 in the grid opens the price tables; "M.R.P." makes the bill's new lines take the item's M.R.P.
// as their rate, and Esc in the picker keeps the party's table.
TEST_F(BillGridKeys, F8PicksThePriceTableOfTheBillsNewLines) {
    setMrp(123.45);
    struct Case {
        const char* name;
        const char* picker;  // the keys typed in the price tables
        double rate;         // the rate the new line is saved with
    };
    const double partyRate = kx::itemRateFor("00003", "S0001", day);
    ASSERT_NE(partyRate, 123.45);
    const Case cases[] = {
        {"M.R.P. picked", "{Down}{Down}{Down}{Down}{Down}{Enter}", 123.45},
        {"the picker left with Esc", "{Esc}", partyRate},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rec.shots.clear();
        std::vector<kxtest::Answer> s = toTheGrid("S0001");
        s.insert(s.end(), {{"grid: F8", "{F8}"},
                           {"price tables", c.picker},
                           {"grid: a new item", "{Home}{Enter}"},
                           {"item", "00003"},
                           {"goods, quantity", "{Enter}2{Enter}"},
                           {"rate, master rate kept, discount", "{Enter}N{Enter}"},
                           {"M.R.P. kept", "{Enter}"},
                           {"grid: F4 finishes", "{F4}"},
                           {"list", "{Esc}"},
                           {"billing date", "{Esc}"}});
        run(s);
        EXPECT_TRUE(shown("Price List-1")) << h.dump();
        EXPECT_TRUE(shown("M.R.P.")) << h.dump();
        EXPECT_NEAR(savedRate(newestKey()), c.rate, 0.001) << h.dump();
    }
}

// ADISC gives every line of the bill in hand one discount: 10% on 2 x 100 and 3 x 50 leaves 180 and
// 135; Esc at the question leaves the lines as they were.
TEST_F(BillGridKeys, OneDiscountForEveryLineOrNoneOnEsc) {
    struct Case {
        const char* name;
        const char* keys;
        double first, second;
    };
    const Case cases[] = {{"10 percent", "10{Enter}", 180, 135}, {"Esc", "{Esc}", 200, 150}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startBill("S0001", "1");
        kx::rs::SBBN.set(Value::str("0000999"));
        xb::dbSelectArea("tbill");
        xb::dbZap();
        workLine("0000999", "001", "00003", 2, 100);
        workLine("0000999", "002", "00004", 3, 50);
        EXPECT_TRUE(h.run({{"the discount", c.keys}}, [] { kx::ADISC(); })) << h.stoppedAt();
        std::vector<double> amounts;
        xb::dbSelectArea("tbill");
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (!xb::deleted()) amounts.push_back(kx::fnum("BAT"));
        EXPECT_EQ(amounts, (std::vector<double>{c.first, c.second}));
    }
}

// Line fields past the discount: a line at rate 0 takes its net amount (the rate becomes the amount
// over the quantity); a line of an item with an M.R.P. asks it, and a changed one may be written to
// the item.
TEST_F(BillGridKeys, NetAmountAtRateZeroAndTheLinesMrp) {
    struct Case {
        const char* name;
        double mrp;  // the item's M.R.P. before
        std::vector<kxtest::Answer> keys;
        double rate, amount, lineMrp, itemMrp;
    };
    const Case cases[] = {
        {"rate 0 and a net amount of 250 for 2",
         0,
         {{"rate 0, zero price taken, discount", "0{Enter}Y{Enter}"}, {"net amount", "250{Enter}"}},
         125,
         250,
         0,
         0},
        {"M.R.P. 500 changed to 550 and written to the item",
         500,
         {{"rate, master rate kept, discount", "{Enter}N{Enter}"}, {"M.R.P.", "550{Enter}"}, {"update the item", "Y"}},
         -1,
         -1,
         550,
         550},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setMrp(c.mrp);
        std::vector<kxtest::Answer> s = toTheGrid("S0001");
        s.insert(s.end(),
                 {{"grid: a new item", "{Home}{Enter}"}, {"item", "00003"}, {"goods, quantity", "{Enter}2{Enter}"}});
        s.insert(s.end(), c.keys.begin(), c.keys.end());
        s.insert(s.end(), {{"grid: F4 finishes", "{F4}"}, {"list", "{Esc}"}, {"billing date", "{Esc}"}});
        run(s);
        const std::string key = newestKey();
        if (c.rate >= 0) {
            EXPECT_NEAR(saved(key, "BPE"), c.rate, 0.001) << h.dump();
            EXPECT_NEAR(saved(key, "BAT"), c.amount, 0.001) << h.dump();
        }
        EXPECT_NEAR(saved(key, "MRP"), c.lineMrp, 0.001);
        xb::dbSelectArea("product");
        kx::SETORDER("IIC");
        ASSERT_TRUE(xb::dbSeek(Value::str("00003"), 0));
        EXPECT_NEAR(kx::fnum("MRP"), c.itemMrp, 0.001);
    }
}

// "/" in the grid adds the items marked in the item list as lines of one quantity, rate (0: each
// item's own), discount with its base and how it shows, goods account (blank: each item's own),
// each marked "A"; Esc in the list adds nothing.
TEST_F(BillGridKeys, SeveralItemsFromTheListBecomeLinesOfOneQuantity) {
    struct Case {
        const char* name;
        const char* rate;          // typed
        const char* disc;          // typed, with the base and the showing when asked
        const char* goods;         // typed: the common goods account
        double common;             // the common rate, 0: each item's own
        double discount;           // the line's discount, -1: the item's general discount
        double netFactor = 1;      // the rate taken net of a discount into it
        const char* account = "";  // the lines' goods account, "": each item's own
    };
    const Case cases[] = {
        {"each item's own rate", "0", "0", "{Enter}", 0, 0},
        {"a common rate and discount shown apart", "75", "10{Enter}{Enter}", "{Enter}", 75, 10},
        {"each item's general discount", "0", "-1", "{Enter}", 0, -1},
        {"a discount taken into the rate", "75", "10{Enter}{Enter}{Down}", "{Enter}", 75, 0, 0.9},
        {"a common goods account", "0", "0", "G0001", 0, 0, 1, "G0001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rec.shots.clear();
        std::vector<kxtest::Answer> s = toTheGrid("S0001");
        s.insert(s.end(), {{"grid: several items", "/"},
                           {"item list: the first two marked", "{Enter}{Enter}G"},
                           {"common quantity", "2{Enter}"},
                           {"common rate", std::string(c.rate) + "{Enter}"},
                           {"common discount, its base and showing", std::string(c.disc) + "{Enter}"},
                           {"common goods account", c.goods},
                           {"grid: F4 finishes", "{F4}"},
                           {"list", "{Esc}"},
                           {"billing date", "{Esc}"}});
        run(s);
        EXPECT_TRUE(shown("Enter common quantity of items")) << h.dump();
        const std::string key = newestKey();
        int lines = 0;
        xb::dbSelectArea("bills");
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
            if (xb::deleted() || kx::ftext("BBN") != key) continue;
            ++lines;
            const std::string item = kx::ftextTrim("BIC");
            SCOPED_TRACE(item);
            const double rate = (c.common > 0 ? c.common : kx::itemRateFor(item, "S0001", day)) * c.netFactor;
            EXPECT_EQ(kx::ftext("CREF"), "A");
            EXPECT_NEAR(kx::fnum("BQY"), 2, 0.001);
            EXPECT_NEAR(kx::fnum("BPE"), rate, 0.001);
            const double d = c.discount < 0 ? kx::itemFacts(item).discount : c.discount;
            EXPECT_NEAR(kx::fnum("BSD"), d, 0.001);
            EXPECT_NEAR(kx::fnum("BAT"), std::round(2 * rate * (100 - d)) / 100, 0.011);
            if (*c.account) {
                EXPECT_EQ(kx::ftextTrim("BGC"), c.account);
            }
        }
        EXPECT_EQ(lines, 2) << h.dump();
    }
}

// Each key of the grid opens its screen, list or word, and leaving it with Esc (or a key where it
// only tells) leaves the bill's line as it was: the bill saves its one line of 2 x 00003.
TEST_F(BillGridKeys, EachKeyOpensItsScreenAndEscLeavesTheLine) {
    // A pending challan of the party for "#".
    const std::string challan = saveBill("S0001", "2", {{"00004", 1, 450}});
    ASSERT_TRUE(onBill(challan));
    kx::RECLOCK();
    xb::fieldPut("BCE1", Value::str("1"));
    xb::dbCommit();
    kx::UN_LOCK();
    struct Case {
        const char* name;
        std::vector<kxtest::Answer> keys;
        const char* shows;
    };
    const Case cases[] = {
        {"F8 the price tables", {{"grid: F8", "{F8}"}, {"left", "{Esc}"}}, "Price List-1"},
        {"/ the item list", {{"grid: /", "/"}, {"left", "{Esc}"}}, "Items list"},
        {"\\ a special group", {{"grid: \\", "\\"}, {"left", "{Esc}"}}, "Enter Special group names"},
        {"# the party's challans", {{"grid: #", "#"}, {"left", "{Esc}"}}, "Challans"},
        {"@ the bills of the other side", {{"grid: @", "@"}, {"left", "{Esc}"}}, "No entry found:"},
        {"F9 the scheme table", {{"grid: F9", "{F9}"}, {"told", " "}}, "No scheme table found for this customer"},
        {"F6 the common change", {{"grid: F6", "{F6}"}, {"left", "{Esc}"}}, "Pickup head for common change"},
        {"F10 the retail sheet",
         {{"grid: F10", "{F10}"}, {"row left, the sheet ignored", "{Esc}{Esc}"}},
         "Retail sheet"},
        {"! the retail sheet's rows", {{"grid: !", "!"}, {"told", " "}}, "No item in retail sheet"},
        {"F7 the by-products", {{"grid: F7", "{F7}"}, {"told", " "}}, "Purity not defined in impure item Note:1"},
    };
    // One bill goes through every key in turn, then is saved.
    std::vector<kxtest::Answer> s = toTheGrid("S0001");
    s.insert(s.end(), {{"grid: a new item", "{Home}{Enter}"},
                       {"item", "00003"},
                       {"goods, quantity", "{Enter}2{Enter}"},
                       {"rate, master rate kept, discount", "{Enter}N{Enter}"}});
    for (const Case& c : cases) s.insert(s.end(), c.keys.begin(), c.keys.end());
    s.insert(s.end(), {{"grid: F4 finishes", "{F4}"}, {"list", "{Esc}"}, {"billing date", "{Esc}"}});
    run(s);
    for (const Case& c : cases) EXPECT_TRUE(shown(c.shows)) << c.name;
    const std::string key = newestKey();
    ASSERT_NE(key, challan);
    const double rate = kx::itemRateFor("00003", "S0001", day);
    int lines = 0;
    xb::dbSelectArea("bills");
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        if (xb::deleted() || kx::ftext("BBN") != key) continue;
        ++lines;
        EXPECT_EQ(kx::ftextTrim("BIC"), "00003");
        EXPECT_NEAR(kx::fnum("BQY"), 2, 0.001);
        EXPECT_NEAR(kx::fnum("BPE"), rate, 0.001);
        EXPECT_NEAR(kx::fnum("BAT"), 2 * rate, 0.001);
    }
    EXPECT_EQ(lines, 1) << h.dump();
}

TEST_F(BillGridKeys, EscInTheItemListAddsNoLine) {
    startBill("S0001", "1");
    kx::rs::SBBN.set(Value::str("0000999"));
    xb::dbSelectArea("tbill");
    xb::dbZap();
    bool added = true;
    EXPECT_TRUE(h.run({{"item list", "{Enter}{Esc}"}}, [&] { added = kx::I_WIND(); })) << h.stoppedAt();
    EXPECT_FALSE(added);
    xb::dbSelectArea("tbill");
    EXPECT_EQ(xb::lastRec(), 0u);
}

}  // namespace

namespace {

using xb::Value;

class BillByProducts : public kxtest::SalesScreen {
protected:
    // A bprod row of the impure item: its component, kind and quantity formula.
    void recipeRow(const std::string& item, const std::string& component, const std::string& act,
                   const std::string& expr) {
        xb::dbSelectArea("bprod");
        kx::ADDREC();
        xb::fieldPut("ACT0", Value::str("a"));
        xb::fieldPut("IIC", Value::str(item));
        xb::fieldPut("IIC1", Value::str(component));
        xb::fieldPut("ACT", Value::str(act));
        xb::fieldPut("RAW_EXPR", Value::str(expr));
        xb::dbCommit();
        kx::UN_LOCK();
    }
    struct Line {
        std::string item, form;
        double qty, rate;
        bool operator==(const Line&) const = default;
        friend std::ostream& operator<<(std::ostream& o, const Line& l) {
            return o << l.item << " " << l.form << " " << l.qty << " @ " << l.rate;
        }
    };
    static std::vector<Line> workLines() {
        std::vector<Line> out;
        xb::dbSelectArea("tbill");
        xb::dbSetOrder(0);
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (!xb::deleted())
                out.push_back({kx::ftextTrim("BIC"), kx::ftextTrim("BOD"), kx::fnum("BQY"), kx::fnum("BPE")});
        return out;
    }
};

// F7 away from the counter adds the by-products of the bill's one impure item: 10 units of 80%
// purity give 8 units of a by-product without a formula and one unit at the formula's rate
// (10 x 80 / 100 = 8) of one with it, both with form letter "Z"; consumed rows add nothing.
// A bill of two lines, a line without its purity or an item without by-products adds nothing.
TEST_F(BillByProducts, TheImpureItemsByProductsBecomeLines) {
    xb::dbSelectArea("area");
    kx::ADDREC();
    xb::fieldPut("ACE", Value::str("F0009"));
    xb::fieldPut("ANE", Value::str("i_0 * i_1 / 100"));
    xb::dbCommit();
    kx::UN_LOCK();
    recipeRow("00003", "00004", "1", "");
    recipeRow("00003", "00002", "1", "F0009");
    recipeRow("00003", "00001", "0", "");
    struct Case {
        const char* name;
        const char* item;
        const char* purity;
        bool twoLines;
        const char* message;  // "" when lines are added
    };
    const Case cases[] = {
        {"two lines", "00003", "80", true, "Permissible Only for one item"},
        {"no purity", "00003", "", false, "Purity not defined in impure item Note:1"},
        {"no by-products", "00004", "80", false, "By Product of impure item not defined in Raw Material"},
        {"by-products of 80 percent", "00003", "80", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rec.shots.clear();
        startBill("S0001", "1");
        kx::rs::SBBN.set(Value::str("0000999"));
        xb::dbSelectArea("tbill");
        xb::dbZap();
        xb::dbGoTo(workLine("0000999", "001", c.item, 10, 100));
        xb::fieldPut("BBH", Value::str(c.purity));
        xb::dbCommit();
        if (c.twoLines) workLine("0000999", "002", "00004", 1, 50);
        const std::vector<Line> before = workLines();
        bool added = false;
        std::vector<kxtest::Answer> keys;
        if (*c.message) keys.push_back({"the refusal", "{Enter}"});
        EXPECT_TRUE(h.run(keys, [&] { added = kx::AUTOITEM(); })) << h.stoppedAt();
        if (*c.message) {
            EXPECT_FALSE(added);
            EXPECT_TRUE(shown(c.message)) << h.dump();
            EXPECT_EQ(workLines(), before);
            continue;
        }
        EXPECT_TRUE(added);
        std::vector<Line> want = before;
        want.push_back({"00004", "Z", 8, kx::itemRateFor("00004", "S0001", day)});
        want.push_back({"00002", "Z", 1, 8});
        EXPECT_EQ(workLines(), want);
    }
}

// F7 in the grid of a bill away from the counter opens the by-products; with no line it refuses.
TEST_F(BillByProducts, F7InTheGridAsksForTheOneImpureItem) {
    std::vector<kxtest::Answer> s = toTheGrid("S0001");
    s.insert(s.end(), {{"grid: F7", "{F7}"},
                       {"the refusal", "{Enter}"},
                       {"grid: Esc", "{Esc}"},
                       {"exit without saving", "Y"},
                       {"list", "{Esc}"},
                       {"billing date", "{Esc}"}});
    run(s);
    EXPECT_TRUE(shown("Permissible Only for one item")) << h.dump();
}

}  // namespace

namespace {

using xb::Value;

class BillItemHistory : public kxtest::SalesScreen {};

// F4 at a line's quantity shows the party's earlier lines of the item in the viewer (this year;
// no previous year linked), and the line goes on with its quantity; an item the party never took
// says so and the line goes on too.
TEST_F(BillItemHistory, F4AtTheQuantityShowsThePartysLinesOfTheItem) {
    saveBill("S0001", "0", {{"00003", 7, 123.5}});
    struct Case {
        const char* name;
        const char* item;
        const char* viewer;             // the keys that leave the viewer or the message
        std::vector<const char*> seen;  // texts shown
    };
    const Case cases[] = {
        {"an item the party took",
         "00003",
         "{Esc}",
         {"Item history of", "7.000", "123.50", "Previous year files not linked"}},
        {"an item the party never took", "00004", "{Enter}", {"No entry found:"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rec.shots.clear();
        kx::rs::O_DI.setPublic(Value::str(" "));
        std::vector<kxtest::Answer> s = toTheGrid("S0001");
        s.insert(s.end(), {{"grid: a new item", "{Home}{Enter}"},
                           {"item", c.item},
                           {"goods, the history", "{Enter}{F4}"},
                           {"the history left", c.viewer},
                           {"quantity", "2{Enter}"},
                           {"rate, master rate kept, discount", "{Enter}N{Enter}"},
                           {"grid: F4 finishes", "{F4}"},
                           {"list", "{Esc}"},
                           {"billing date", "{Esc}"}});
        run(s);
        for (const char* t : c.seen) EXPECT_TRUE(shown(t)) << t << "\n" << h.dump();
        const std::string key = newestKey();
        xb::dbSelectArea("bills");
        bool saved = false;
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (!xb::deleted() && kx::ftext("BBN") == key)
                saved = kx::ftextTrim("BIC") == c.item && kx::fnum("BQY") == 2;
        EXPECT_TRUE(saved) << h.dump();
    }
}

}  // namespace

namespace {

using xb::Value;

class BillSpecialGroup : public kxtest::SalesScreen {
protected:
    void SetUp() override {
        SalesScreen::SetUp();
        xb::dbSelectArea("area1");
        kx::ADDREC();
        xb::fieldPut("ACE", Value::str("W0001"));
        xb::fieldPut("ANE", Value::str("TEA SET"));
        xb::dbCommit();
        kx::UN_LOCK();

        for (const auto& [item, qty] : {std::pair{"00003", 2.0}, std::pair{"00004", 0.0}}) {
            xb::dbSelectArea("bprod");
            kx::ADDREC();
            xb::fieldPut("ACT0", Value::str("d"));
            xb::fieldPut("IIC", Value::str("W0001"));
            xb::fieldPut("IIC1", Value::str(item));
            xb::fieldPut("QTY", Value::num(qty, 6));
            xb::dbCommit();
            kx::UN_LOCK();
        }
    }
    struct Line {
        std::string item, ref;
        double qty, rate;
        bool operator==(const Line&) const = default;
        friend std::ostream& operator<<(std::ostream& o, const Line& l) {
            return o << l.item << " " << l.ref << " " << l.qty << " @ " << l.rate;
        }
    };
    std::vector<Line> savedLines(const std::string& key) {
        std::vector<Line> out;
        xb::dbSelectArea("bills");
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (!xb::deleted() && kx::ftext("BBN") == key)
                out.push_back({kx::ftextTrim("BIC"), kx::ftextTrim("CHREF"), kx::fnum("BQY"), kx::fnum("BPE")});
        return out;
    }
};

// "\" in the grid asks a special group; its items become lines with their quantity in the group
// (none: one) at their own rate, CHREF the loading's sequence digit + the group; a second loading
// takes the next digit. Esc at the group adds nothing; "@" (lines of other bills) left with Esc
// leaves the lines as they were.
TEST_F(BillSpecialGroup, TheGroupsItemsBecomeLinesAndEscAddsNone) {
    struct Case {
        const char* name;
        std::vector<kxtest::Answer> keys;
        std::vector<std::pair<const char*, double>> lines;  // item, quantity; refs in load order
        int loads;
    };
    const Case cases[] = {
        {"one loading", {{"grid: special group", "\\"}, {"group", "W0001"}}, {{"00003", 2}, {"00004", 1}}, 1},
        {"two loadings",
         {{"grid: special group", "\\"}, {"group", "W0001"}, {"grid: again", "\\"}, {"group", "W0001"}},
         {{"00003", 2}, {"00004", 1}, {"00003", 2}, {"00004", 1}},
         2},
        {"Esc at the group, then one loading",
         {{"grid: special group", "\\"},
          {"group left", "{Esc}"},
          {"grid: other bills", "@"},
          {"the purchases left", "{Esc}"},
          {"grid: special group", "\\"},
          {"group", "W0001"}},
         {{"00003", 2}, {"00004", 1}},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rec.shots.clear();
        std::vector<kxtest::Answer> s = toTheGrid("S0001");
        s.insert(s.end(), c.keys.begin(), c.keys.end());
        s.insert(s.end(), {{"grid: F4 finishes", "{F4}"}, {"list", "{Esc}"}, {"billing date", "{Esc}"}});
        run(s);
        std::vector<Line> want;
        for (size_t i = 0; i < c.lines.size(); ++i) {
            const auto& [item, qty] = c.lines[i];
            const int load = c.loads == 1 ? 1 : int(i / 2) + 1;
            want.push_back({item, std::to_string(load) + "W0001", qty, kx::itemRateFor(item, "S0001", day)});
        }
        EXPECT_EQ(savedLines(newestKey()), want) << h.dump();
    }
}

}  // namespace

namespace {

using xb::Value;

class BillLineFields : public kxtest::SalesScreen {};

// The line fields of the firm's variant, each in its place in the line entry: the salesman where
// salesmen are kept (an unknown code refused, F1 lists them; after the amount in the box, after
// the godown in the scrolling row), the line type in production (a purchase line goes in
// negative), on sale or under warranty on a workshop job card (a warranty line is free and asks no
// rate), the quality slip under variant "Y" (0 and a slip already on the bill refused), and the
// particulars in the box unless the series lets them stand.
TEST_F(BillLineFields, TheVariantsFieldsAreAskedAndStored) {
    xb::dbSelectArea("sysfirm");
    for (const auto& [code, name] : {std::pair{"aK", "KUMAR"}, {"aS", "RAMESH"}}) {
        kx::ADDREC();
        xb::fieldPut("VN", Value::str(code));
        xb::fieldPut("VV", Value::str(name));
        xb::dbCommit();
        kx::UN_LOCK();
    }
    struct Case {
        const char* name;
        std::vector<std::pair<const xb::Var*, const char*>> vars;
        std::vector<kxtest::Answer> keys;  // after the item
        const char* salesman;
        const char* type;
        const char* warranty;
        const char* slip;
        double qty, rate;
        bool particularsAsked = false;  // the series' option 19 at 0
    };
    const double rate = kx::itemRateFor("00003", "S0001", day);
    const std::vector<kxtest::Answer> plainEnd = {{"goods, quantity", "{Enter}2{Enter}"},
                                                  {"rate, master rate kept, discount", "{Enter}N{Enter}"}};
    const auto with = [&](std::vector<kxtest::Answer> first, const std::vector<kxtest::Answer>& rest) {
        first.insert(first.end(), rest.begin(), rest.end());
        return first;
    };
    const Case cases[] = {
        {"salesman after the amount",
         {{&kx::rs::I_SALM, "Y"}},
         with(plainEnd, {{"salesman X", "X"}, {"refused", "{Enter}"}, {"salesman S", "S"}}),
         "S",
         "",
         "",
         "",
         2,
         rate},
        {"salesman from the list",
         {{&kx::rs::I_SALM, "Y"}},
         with(plainEnd, {{"salesman: F1", "{F1}"}, {"list: the second", "{Down}{Enter}"}}),
         "S",
         "",
         "",
         "",
         2,
         rate},
        {"the list left, then a salesman typed",
         {{&kx::rs::I_SALM, "Y"}},
         with(plainEnd, {{"salesman: F1", "{F1}"}, {"list left", "{Esc}"}, {"salesman K", "K"}}),
         "K",
         "",
         "",
         "",
         2,
         rate},
        {"salesman in the scrolling row, no particulars",
         {{&kx::rs::I_SALM, "Y"}, {&kx::rs::I_SCRL, "1"}},
         with({{"salesman S", "S"}}, {{"quantity", "2{Enter}"}, {"rate", "{Enter}"}}),
         "S",
         "",
         "",
         "",
         2,
         rate,
         true},
        {"particulars in the box",
         {},
         with(plainEnd, {{"particulars", "LOOSE 3{Enter}"}}),
         "",
         "",
         "",
         "LOOSE 3",
         2,
         rate,
         true},
        {"a purchase line in production",
         {{&kx::rs::MVL0, "G"}},
         {{"line type: PURCHASE", "{Down}{Enter}"},
          {"goods, gross and less others none", "{Enter}{Enter}{Enter}"},
          {"quantity", "2{Enter}"},
          {"rate, master rate kept, discount", "{Enter}N{Enter}"}},
         "",
         "1",
         "",
         "",
         -2,
         rate},
        {"a warranty line of a job card",
         {{&kx::rs::MFCODE, "g"}, {&kx::rs::MSALER, "2"}},
         {{"goods, quantity", "{Enter}2{Enter}"}, {"warranty", "{Down}{Enter}"}, {"discount", "{Enter}"}},
         "",
         "",
         "1",
         "",
         2,
         0},
        {"a quality slip",
         {{&kx::rs::MVLX, "Y"}},
         with(plainEnd, {{"salesman blank", "{Enter}"},
                         {"slip 0", "0{Enter}"},
                         {"refused", "{Enter}"},
                         {"slip 12345, on the bill", "12345"},
                         {"refused", "{Enter}"},
                         {"slip 777", "777{Enter}"}}),
         "",
         "",
         "",
         "777",
         2,
         rate},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rec.shots.clear();
        startBill("S0001", "1");
        for (const auto& [var, value] : c.vars) var->setPublic(Value::str(value));
        if (c.particularsAsked) particularsAsked();
        kx::rs::SBBN.set(Value::str("0000999"));
        xb::dbSelectArea("tbill");
        xb::dbZap();
        xb::dbGoTo(workLine("0000999", "001", "00004", 1, 450));
        xb::fieldPut("BBH", Value::str("12345"));
        xb::dbCommit();
        typeNewLine("00003", c.keys);
        for (const auto& [var, value] : c.vars) var->setPublic(Value::str(var == &kx::rs::I_SALM ? "N" : ""));
        xb::dbSelectArea("tbill");
        xb::dbGoTo(2);
        ASSERT_FALSE(xb::eof());
        EXPECT_EQ(kx::ftextTrim("BIC"), "00003");
        EXPECT_EQ(kx::ftextTrim("BGQ"), c.salesman);
        EXPECT_EQ(kx::ftextTrim("PTYPE"), c.type);
        EXPECT_EQ(kx::ftextTrim("WARRANTY"), c.warranty);
        if (*c.slip) {
            EXPECT_EQ(kx::ftextTrim("BBH"), c.slip);
        }
        EXPECT_NEAR(kx::fnum("BQY"), c.qty, 0.001);
        EXPECT_NEAR(kx::fnum("BPE"), c.rate, 0.001);
    }
    EXPECT_TRUE(shown("Slip no:12345 already billed"));
}

// Where the firm enters lines in the scrolling row, the fields of the line-entry box are not asked:
// the goods account, discount, less others, free units, particulars (or the quality slip),
// supplier, excise rate and packing keep what the line has (a new line's packing its next serial,
// its godown the bill's last line's); lines copied from bills of the other side are gone over in
// the box.
TEST_F(BillLineFields, TheScrollingRowAsksNoBoxField) {
    using Case = kxtest::LineFieldCase;
    const std::vector<kxtest::Answer> scrollEnd = {{"quantity", "2{Enter}"}, {"rate", "{Enter}"}};
    const std::string goods = kx::goodsHeadFor("00003", "S0001");
    const Case cases[] = {
        {"no goods account, no discount", {}, scrollEnd, {{"BGC", goods}, {"BSD1", ""}}, {{"BQY", 2}, {"BSD", 0}}},
        {"no free units", {{&kx::rs::PFREE, "1"}}, scrollEnd, {}, {{"FREE", 0}, {"FREE1", 0}}},
        {"no less others in production",
         {{&kx::rs::MVL0, "G"}},
         {{"line type", "{Enter}"},
          {"gross 10", "10{Enter}"},
          {"quantity 0: the gross", "0{Enter}"},
          {"rate", "{Enter}"}},
         {},
         {{"BQY1", 10}, {"BQY2", 0}, {"BQY", 10}}},
        {"no consignment supplier", {{&kx::rs::MSALER, "2"}}, scrollEnd, {{"SUPL", ""}}, {}},
        {"no excise rate", {{&kx::rs::MFCODE, "a"}}, scrollEnd, {}, {{"EPRATE", 0}}},
        {"the packing serial not asked",
         {{&kx::rs::MFCODE, "F"}, {&kx::rs::MVLX1, "s"}},
         {{"quantity", "2{Enter}"}, {"rate", "{Enter}"}},
         {{"BBH3", "2"}},
         {}},
        {"no quality slip",
         {{&kx::rs::MVLX, "Y"}},
         kxtest::answersThen({{"salesman blank", "{Enter}"}}, scrollEnd),
         {{"BBH", ""}},
         {}},
        {"the godown of the last line", {{&kx::rs::I_GOD, "Y"}}, scrollEnd, {{"BED", "D0009"}}, {}},
        {"the KOT here, before the quantity",
         {{&kx::rs::MVL0, "A"}},
         kxtest::answersThen({{"KOT 5", "5{Enter}"}}, scrollEnd),
         {},
         {{"KOT", 5}, {"BQY", 2}}},
        {"no other particulars", {{&kx::rs::I_PART, "Y"}}, scrollEnd, {{"BBH1", ""}}, {}},
        {"copied lines: the box again",
         {},
         {{"goods, quantity", "{Enter}2{Enter}"},
          {"rate, discount 5", "{Enter}5{Enter}"},
          {"discount kind", "{Enter}"},
          {"particulars", "LOOSE{Enter}"}},
         {{"BBH", "LOOSE"}},
         {{"BSD", 5}},
         "",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rec.shots.clear();
        startBill("S0001", "1");
        kx::rs::I_SCRL.setPublic(Value::str("1"));
        for (const auto& [var, value] : c.vars) var->setPublic(Value::str(value));
        kx::rs::R_FBBN.set(c.copied ? Value::array({Value::str("p000001")}) : Value::array());
        particularsAsked();
        kx::rs::SBBN.set(Value::str("0000999"));
        xb::dbSelectArea("tbill");
        xb::dbZap();
        xb::dbGoTo(workLine("0000999", "001", "00004", 1, 450));
        xb::fieldPut("BED", Value::str("D0009"));
        xb::fieldPut("BBH3", Value::str("1"));
        xb::dbCommit();
        typeNewLine("00003", c.keys);
        for (const auto& [var, value] : c.vars) var->setPublic(Value::str(""));
        kx::rs::I_SCRL.setPublic(Value::str("0"));
        kx::rs::R_FBBN.set(Value::array());
        expectLineHolds(2, c);
        EXPECT_EQ(kx::ftextTrim("BIC"), "00003");
    }
}

// Before GST a purchase line of production, and a dairy's line of a formula-priced item, take the
// goods head and the CLR and fat rates of the item's last purchase line up to the bill date; a
// sales line, and any line under GST, keep the item's own head.
TEST_F(BillLineFields, BeforeGstTheLastPurchaseGivesTheHeadAndRates) {
    xb::dbSelectArea("pbills");
    for (const auto& [date, head, clr, fat] : {std::tuple{"20170401", "G0003", 1.1, 2.1},
                                               {"20170501", "G0004", 1.5, 2.25},
                                               {"20170701", "G0001", 9.0, 9.0}}) {
        xb::dbAppend();
        xb::fieldPut("BBN", Value::str("p000001"));
        xb::fieldPut("BIC", Value::str("00003"));
        xb::fieldPut("BDE", Value::str(date));
        xb::fieldPut("BGC", Value::str(head));
        xb::fieldPut("BQY", Value::num(10, 3));
        xb::fieldPut("CLRRATE", Value::num(clr, 4));
        xb::fieldPut("FATRATE", Value::num(fat, 4));
    }
    xb::dbCommit();
    struct Case {
        const char* name;
        std::vector<std::pair<const xb::Var*, const char*>> vars;
        bool beforeGst, dairy;
        std::vector<kxtest::Answer> keys;  // after the item
        bool takesThePurchase;
    };
    const std::vector<kxtest::Answer> rateEnd = {{"quantity", "2{Enter}"},
                                                 {"rate, master rate kept, discount", "{Enter}N{Enter}"}};
    const auto with = [&](std::vector<kxtest::Answer> first) {
        first.insert(first.end(), rateEnd.begin(), rateEnd.end());
        return first;
    };
    const std::vector<kxtest::Answer> purchase = {{"line type: PURCHASE", "{Down}{Enter}"},
                                                  {"goods, gross and less others none", "{Enter}{Enter}{Enter}"}};
    const Case cases[] = {
        {"a purchase line in production", {{&kx::rs::MVL0, "G"}}, true, false, with(purchase), true},
        {"a sales line in production",
         {{&kx::rs::MVL0, "G"}},
         true,
         false,
         with({{"line type: SALES", "{Enter}"}, {"goods, gross and less others none", "{Enter}{Enter}{Enter}"}}),
         false},
        {"a purchase line under GST", {{&kx::rs::MVL0, "G"}}, false, false, with(purchase), false},
        {"a purchase line turned back into a sale",
         {{&kx::rs::MVL0, "G"}},
         true,
         false,
         with({{"line type: PURCHASE", "{Down}{Enter}"},
               {"goods: back to the type", "{Esc}"},
               {"line type: SALES", "{Up}{Enter}"},
               {"goods, gross and less others none", "{Enter}{Enter}{Enter}"}}),
         false},
        {"a dairy's line",
         {{&kx::rs::MFCODE, "9"}},
         true,
         true,
         with({{"goods, fats, CLR", "{Enter}{Enter}{Enter}"}}),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startBill("S0001", "1");
        for (const auto& [var, value] : c.vars) var->setPublic(Value::str(value));
        kx::rs::F_GSTSYS.set(Value::str(c.beforeGst ? "0" : "1"));
        if (c.beforeGst) xb::assignMemvar("MBDE", Value::str("20170601"));
        if (c.dairy) setItemField("00003", "PBASE1", Value::str("0"));
        kx::rs::SBBN.set(Value::str("0000998"));
        xb::dbSelectArea("tbill");
        xb::dbZap();
        std::vector<kxtest::Answer> keys = {{"item", "00003"}};
        keys.insert(keys.end(), c.keys.begin(), c.keys.end());
        bool written = false;
        EXPECT_TRUE(h.run(keys, [&] { written = kx::KLINE(0); })) << h.stoppedAt() << "\n" << h.dump();
        EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
        EXPECT_TRUE(written);
        for (const auto& [var, value] : c.vars) var->setPublic(Value::str(""));
        kx::rs::F_GSTSYS.set(Value::str("1"));
        if (c.dairy) setItemField("00003", "PBASE1", Value::str(""));
        xb::dbSelectArea("tbill");
        xb::dbGoTo(1);
        ASSERT_FALSE(xb::eof());
        if (c.takesThePurchase) {
            EXPECT_EQ(kx::ftextTrim("BGC"), "G0004");
            EXPECT_NEAR(kx::fnum("CLRRATE"), 1.5, 0.00001);
            EXPECT_NEAR(kx::fnum("FATRATE"), 2.25, 0.00001);
        } else {
            EXPECT_NE(kx::ftextTrim("BGC"), "G0004");
            EXPECT_NE(kx::ftextTrim("BGC"), "");
            EXPECT_EQ(kx::fnum("CLRRATE"), 0);
        }
    }
}

}  // namespace
