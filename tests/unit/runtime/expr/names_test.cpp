// Names: fields before memvars, aliases, macros, code blocks, calls by name and by reference.
#include "fixture.h"

namespace xbtest {
namespace {

class NamesTest : public ExprTest {
protected:
    FakeAreas areas;
    void SetUp() override {
        ExprTest::SetUp();
        areas.open(1, "BILLS",
                   {{"BDE", xb::Value::date(xb::dateEncode(2024, 5, 10))},
                    {"BTI", xb::Value::str("S")},
                    {"AMT", xb::Value::numw(125.5, 10, 2)}});
        areas.open(3, "PARTY", {{"NAME", xb::Value::str("Ravi Traders  ")}, {"AMT", xb::Value::numw(7, 5, 0)}});
        areas.current = 1;
        xb::setAreaHook(&areas);
    }
};

TEST_F(NamesTest, BareNameIsFieldFirstThenMemvar) {
    xb::declarePublic("AMT", xb::Value::num(1));
    xb::declarePublic("RATE", xb::Value::num(2));
    EXPECT_EQ(ev("amt"), "N:125.50");
    EXPECT_EQ(ev("M->amt"), "N:1");
    EXPECT_EQ(ev("rate"), "N:2");
    areas.current = 3;
    EXPECT_EQ(ev("amt"), "N:7");
    areas.current = 2;  // an empty area: memvars only
    EXPECT_EQ(ev("amt"), "N:1");
    // assigning a bare name writes the memvar, never the field
    areas.current = 1;
    EXPECT_EQ(ev("amt := 3"), "N:3");
    EXPECT_EQ(ev("M->amt"), "N:3");
    EXPECT_EQ(ev("amt"), "N:125.50");
}

TEST_F(NamesTest, AliasForms) {
    xb::declarePublic("N", xb::Value::num(3));
    xb::declarePublic("CAL", xb::Value::str("PARTY"));
    const std::pair<const char*, const char*> cases[] = {
        {"PARTY->name", "C:Ravi Traders  "},
        {"party->amt + bills->amt", "N:132.50"},
        {"c->amt", "N:7"},  // letters a..j are areas 1..10
        {"(3)->amt", "N:7"},
        {"(n)->amt", "N:7"},
        {"(cal)->amt", "N:7"},
        {"&cal->amt", "N:7"},
        {"FIELD->bti", "C:S"},
        {"_FIELD->bti", "C:S"},
        {"party->(TRIM(name) + \"/\" + bills->bti)", "C:Ravi Traders/S"},
    };
    for (auto& [t, e] : cases) EXPECT_EQ(ev(t), e) << t;
    // alias->(expr) puts the selected area back
    EXPECT_EQ(areas.current, 1);
}

TEST_F(NamesTest, FieldAssignmentThroughAlias) {
    EXPECT_EQ(ev("party->amt := 9"), "N:9");
    EXPECT_EQ(show(areas.areas[3].values[1]), "N:9");
    EXPECT_EQ(ev("FIELD->amt += 1"), "N:126.50");
    EXPECT_EQ(show(areas.areas[1].values[2]), "N:126.50");
}

TEST_F(NamesTest, UnknownAliasAndFieldRaise) {
    std::vector<std::pair<int, int>> seen;
    xb::setErrorBlock([&](xb::Error& e) {
        seen.push_back({e.genCode, e.subCode});
        return xb::ErrorAnswer::substitute(xb::Value::str("?"));
    });
    EXPECT_EQ(ev("nosuch->amt"), "C:?");
    EXPECT_EQ(ev("party->nosuch"), "C:?");
    EXPECT_EQ(ev("FIELD->nosuch"), "C:?");
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], std::make_pair(int(xb::EG_NOALIAS), 1002));
    EXPECT_EQ(seen[1], std::make_pair(int(xb::EG_NOVAR), 1003));
    EXPECT_EQ(seen[2], std::make_pair(int(xb::EG_NOVAR), 1003));
}

TEST_F(NamesTest, FilterOverFieldsAndMemvars) {
    xb::declarePublic("Z_DATE1", xb::Value::date(xb::dateEncode(2024, 4, 1)));
    xb::declarePublic("Z_DATE2", xb::Value::date(xb::dateEncode(2024, 4, 30)));
    xb::declarePublic("Z_BIL", xb::Value::str("SP"));
    xb::Expr f = xb::compile("bde>= z_date1 .and. bde <= z_date2 .and. bti $ z_bil");
    struct Row {
        int y, m, d;
        const char* bti;
        bool in;
    } rows[] = {
        {2024, 4, 1, "S", true},  {2024, 4, 30, "P", true},  {2024, 3, 31, "S", false},
        {2024, 5, 1, "S", false}, {2024, 4, 15, "C", false},
    };
    for (const Row& r : rows) {
        areas.areas[1].values[0] = xb::Value::date(xb::dateEncode(r.y, r.m, r.d));
        areas.areas[1].values[1] = xb::Value::str(r.bti);
        EXPECT_EQ(f.test(), r.in) << r.y << "-" << r.m << "-" << r.d << " " << r.bti;
    }
    // the field positions were looked up once, then kept while the layout stayed
    int lookups = areas.fieldLookups;
    EXPECT_TRUE(f.test() || true);
    EXPECT_EQ(areas.fieldLookups, lookups);
    // a table reopened with another layout is seen at once
    areas.open(1, "BILLS", {{"BTI", xb::Value::str("P")}, {"BDE", xb::Value::date(xb::dateEncode(2024, 4, 2))}});
    EXPECT_TRUE(f.test());
    // without tables the same text runs over memvars
    xb::setAreaHook(nullptr);
    xb::declarePublic("BDE", xb::Value::date(xb::dateEncode(2024, 4, 20)));
    xb::declarePublic("BTI", xb::Value::str("X"));
    EXPECT_FALSE(f.test());
    xb::assignMemvar("bti", xb::Value::str("P"));
    EXPECT_TRUE(f.test());
}

TEST_F(NamesTest, Macros) {
    xb::declarePublic("CF", xb::Value::str("bti"));
    xb::declarePublic("CE", xb::Value::str("1 + 2"));
    xb::declarePublic("N", xb::Value::str("05"));
    xb::declarePublic("CP", xb::Value::str("PARTY"));
    const std::pair<const char*, const char*> cases[] = {
        {"&cf", "C:S"},           {"&ce * 2", "N:6"}, {"&(\"3\" + \"4\") + 1", "N:35"},   {"W&n := 12", "N:12"},
        {"W&n. + 1", "N:13"},     {"w05", "N:12"},    {"&cp.->name", "C:Ravi Traders  "}, {"eval({|| &ce})", "N:3"},
        {"type(\"&cf\")", "C:C"},
    };
    for (auto& [t, e] : cases) EXPECT_EQ(ev(t), e) << t;
    // the text is read at each evaluation
    xb::Expr m = xb::compile("&ce");
    xb::assignMemvar("CE", xb::Value::str("\"x\""));
    EXPECT_EQ(show(m.eval()), "C:x");
}

TEST_F(NamesTest, CodeBlocks) {
    xb::declarePublic("K", xb::Value::num(10));
    const std::pair<const char*, const char*> cases[] = {
        {"eval({|a, b| a + b}, 2, 3)", "N:5"},
        {"eval({|a, b| b}, 2)", "U"},
        {"eval({|| k * 2})", "N:20"},
        {"eval({|k| k * 2}, 4)", "N:8"},  // a parameter hides the memvar
        {"eval({|a| a := a + 1, a * 10}, 1)", "N:20"},
        {"eval({||})", "U"},
        {"eval(eval({|x| {|y| x + y}}, 5), 2)", "N:7"},  // the inner block keeps x
        {"eval(eval(eval({|x| {|y| {|z| x * 100 + y * 10 + z}}}, 1), 2), 3)", "N:123"},
        {"eval({|x| eval({|y| x := x + y}, 4), x}, 1)", "N:5"},  // an inner block writes x
        {"b := {|n| n * k}, k := 3, eval(b, 2)", "N:6"},         // memvars are read when the block runs
        {"valtype({|| 1})", "C:B"},
    };
    for (auto& [t, e] : cases) EXPECT_EQ(ev(t), e) << t;
    xb::Value b = xb::compileBlock("{|a| a + k}");
    EXPECT_EQ(show(xb::evalBlock(b, {xb::Value::num(1)})), "N:4");
    EXPECT_EQ(b.blk()->text(), "{|a| a + k}");
    // a block outlives the text that made it
    xb::Value inner = xb::evalText("eval({|x| {|y| x * y}}, 6)");
    EXPECT_EQ(show(xb::evalBlock(inner, {xb::Value::num(7)})), "N:42");
}

// The stored-formula form: a block over the parameters i_0 .. i_7, called with their values.
TEST_F(NamesTest, StoredFormulaBlocks) {
    xb::Value fat =
        xb::compileBlock("round(i_0 * 0.5 + i_1 / 4, 3)", {"i_0", "i_1", "i_2", "i_3", "i_4", "i_5", "i_6", "i_7"});
    std::vector<xb::Value> args(8, xb::Value::num(0));
    args[0] = xb::Value::num(6.2, 1);
    args[1] = xb::Value::num(8.5, 1);
    EXPECT_EQ(show(xb::evalBlock(fat, std::span<xb::Value>(args))), "N:5.225");
    xb::Value rate = xb::compileBlock("{|i_0,i_1,i_2,i_3,i_4,i_5,i_6,i_7| IIF(i_5 > 0, i_5 * i_6 + i_3 * i_7, 0)}");
    args[5] = xb::Value::num(4.5, 1);
    args[6] = xb::Value::num(300);
    args[3] = xb::Value::num(8.5, 1);
    args[7] = xb::Value::num(100);
    EXPECT_EQ(show(xb::evalBlock(rate, std::span<xb::Value>(args))), "N:2200.0");
    // a formula naming something else than its parameters reads the memvar
    xb::declarePublic("XFATS", xb::Value::num(2));
    xb::Value f2 = xb::compileBlock("i_0 * xfats", {"i_0", "i_1", "i_2", "i_3", "i_4", "i_5", "i_6", "i_7"});
    EXPECT_EQ(show(xb::evalBlock(f2, {xb::Value::num(3)})), "N:6");
}

// The cache-variable form: block rows and expression rows, each result stored in a variable
// whose name is read from the row.
TEST_F(NamesTest, CacheVariableRows) {
    struct Row {
        const char* group;
        const char* expr;
        const char* var;
    } rows[] = {
        {"00001", "{|| party->amt * 2}", "H001"},
        {"00001", "bills->amt + 1", "H002"},
        {"00002", "H001 + H002", "H003"},
        {"00002", "TRIM(party->name) + \"!\"", "H004"},
    };
    for (const Row& r : rows) {
        xb::Value v = std::string(r.group) == "00001" ? xb::evalBlock(xb::compileBlock(r.expr)) : xb::evalText(r.expr);
        xb::assignMemvar(r.var, v);
    }
    EXPECT_EQ(show(xb::getMemvar("H001")), "N:14");
    EXPECT_EQ(show(xb::getMemvar("h002")), "N:126.50");
    EXPECT_EQ(show(xb::getMemvar("H003")), "N:140.50");
    EXPECT_EQ(show(xb::getMemvar("H004")), "C:Ravi Traders!");
}

TEST_F(NamesTest, CallsByValueAndByReference) {
    xb::registerProc("T_INC", [](xb::Args& a) -> xb::Value {
        a[0] = xb::Value::num(a[0].n() + 1);
        return xb::Value::num(double(a.count()));
    });
    xb::declarePublic("X", xb::Value::num(1));
    EXPECT_EQ(ev("t_inc(x)"), "N:1");
    EXPECT_EQ(ev("x"), "N:1");
    EXPECT_EQ(ev("t_inc(@x)"), "N:1");
    EXPECT_EQ(ev("x"), "N:2");
    EXPECT_EQ(ev("T_Inc(@x, , 3)"), "N:3");  // PCOUNT counts the left-out argument
    EXPECT_EQ(ev("x"), "N:3");
    EXPECT_EQ(ev("eval({|p| t_inc(@p), p}, 5)"), "N:6");
    // a macro may name the function
    xb::declarePublic("CFN", xb::Value::str("t_inc "));
    EXPECT_EQ(ev("&cfn(@x, 1)"), "N:2");
    EXPECT_EQ(ev("x"), "N:4");
}

}  // namespace
}  // namespace xbtest
