// The record browser: results of Enter, Esc and exit keys, paging within a key range, the page
// markers, the letter jump of the code book and the add, edit and delete paths.
#include <string>
#include <vector>

#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "ui/browse.h"
#include "ui/procs.h"
#include "ui/ui_internal.h"
#include "ui_fixture.h"

namespace {

using xb::Value;

// What the stand-in add/edit procedures were called with.
struct Calls {
    std::vector<std::vector<std::string>> args;
    std::vector<std::string> mvar, znw00, cw;
    static Calls& get() {
        static Calls c;
        return c;
    }
    void clear() { *this = Calls(); }
};

inline Value recordCall(xb::Args& a) {
    Calls& c = Calls::get();
    std::vector<std::string> v;
    for (size_t i = 0; i < a.count(); ++i) v.push_back(a[i].isStr() ? a[i].s() : "?");
    c.args.push_back(v);
    Value* m = xb::findMemvar("MVAR");
    c.mvar.push_back(m && m->isStr() ? m->s() : "");
    Value* z = xb::findMemvar("ZNW00");
    c.znw00.push_back(z && z->isStr() ? z->s() : "");
    Value* w = xb::findMemvar("CW");
    c.cw.push_back(w && w->isStr() ? w->s() : "");
    return {};
}

class BrowseTest : public kxtest::UiTest {
protected:
    BrowseTest() {
        xb::registerProcs(kx::kBrowseProcs);
        useDataFolder();
        Calls::get().clear();
    }

    // The area table with `e` rows of kind "E" and `f` of kind "F", names "NAME 01" up.
    void areas(int e, int f) {
        makeTable("area");
        int n = 0;
        for (int i = 1; i <= e + f; ++i) {
            const char kind = i <= e ? 'E' : 'F';
            n = i <= e ? i : i - e;
            addRow({{"ACE", Value::str(std::string(1, kind) + xb::padl(std::to_string(n), 4, '0'))},
                    {"ANE", Value::str("NAME " + xb::padl(std::to_string(i), 2, '0'))},
                    {"UNDER", Value::str(i == 2 ? "E0001" : "")}});
        }
        xb::dbGoTop();
    }

    static kx::ViewCall call(const std::string& code, const std::string& prefix = "", const std::string& keyExpr = "") {
        kx::ViewCall c;
        c.fl = code;
        c.mes1 = "<Select code>";
        c.mes2 = "<New code>";
        c.prg = "AREA";
        c.v2 = prefix;
        c.co = keyExpr;
        return c;
    }
    // Positions the table on the first record of the prefix and browses.
    bool browse(kx::ViewCall& c, const std::string& keys) {
        if (c.v2.empty())
            xb::dbGoTop();
        else
            xb::dbSeek(Value::str(c.v2), 0);
        return h.run(keys, [&] { kx::VIEW(c); });
    }
    std::string ace() const { return xb::eof() ? "<eof>" : xb::fieldGet("ACE").s(); }
    // The name shown on a data row.
    std::string nameAt(const kxtest::Shot& s, int row) const { return xb::rtrim(s.text(row, 1, 43)); }
    // A one-field input at row 2 whose code is looked up in the list of the kind and group.
    static kx::GetsField lookUpField(const std::string& kind, const std::string& group) {
        kx::GetsField f;
        f.row = 2;
        f.col = 10;
        f.lookup = "Y";
        f.kind = kind;
        f.group = group;
        return f;
    }
    static std::string var(const char* name) {
        Value* v = xb::findMemvar(name);
        return v && v->isStr() ? v->s() : std::string("?");
    }
};

namespace rs = kx::rs;

TEST_F(BrowseTest, EnterOnADataLineKeepsTheResultAndPositionsTheRecord) {
    areas(3, 2);
    kx::ViewCall c = call("e", "E", "LEFT(ACE,1)");
    ASSERT_TRUE(browse(c, "{Down}{Enter}"));
    EXPECT_EQ(c.prg, "AREA");  // unchanged: a record was chosen
    EXPECT_EQ(ace(), "E0002");
    EXPECT_EQ(xb::getMemvar("SELREC").n(), 2);
    EXPECT_EQ(c.v1.s(), "E");

    const kxtest::Shot& s = rec.shots.front();
    EXPECT_EQ(s.text(5, 1, 10), "<New code>");
    EXPECT_EQ(nameAt(s, 6), "NAME 01");
    EXPECT_EQ(nameAt(s, 8), "NAME 03");
    EXPECT_EQ(nameAt(s, 9), "");  // the range ends before the F rows
    EXPECT_EQ(s.text(7, 1, 60), xb::padr("NAME 02", 43) + "\xBA" + "E0002 \xBA" + xb::padr("E0001", 9));
    EXPECT_EQ(s.text(6, 52, 4), "Self");
    // Code "e" starts on the first data line: it is lit, line 1 is not.
    EXPECT_NE(s.attr(6, 1), s.attr(5, 1));
    EXPECT_TRUE(s.has(23, "<Select code>"));
    EXPECT_TRUE(s.has(24, "PGUP=Pre. page  \xBA PGDN=Next page \xBA  ESC=Exit"));
    EXPECT_FALSE(xb::getMemvar("TABFLAG").l());
}

TEST_F(BrowseTest, EscLeavesTheTableAtEndOfFileAndZnwAsItWas) {
    areas(3, 0);
    xb::assignMemvar("ZNW", Value::str("Q"));
    kx::ViewCall c = call("e");
    ASSERT_TRUE(browse(c, "{Down}{Esc}"));
    EXPECT_EQ(c.prg, "E");
    EXPECT_TRUE(xb::eof());
    EXPECT_EQ(var("ZNW"), "Q");
}

TEST_F(BrowseTest, ACallersExitKeyReturnsOWithTheRecordPositioned) {
    areas(4, 0);
    kx::ADDKEYS(std::vector<int>{xb::K_F5});
    kx::ViewCall c = call("e");
    ASSERT_TRUE(browse(c, "{Down}{Down}{F5}"));
    EXPECT_EQ(c.prg, "O");
    EXPECT_EQ(rs::PROCKEY.num(), xb::K_F5);
    EXPECT_EQ(ace(), "E0003");
    EXPECT_EQ(xb::getMemvar("SELREC").n(), 3);

    // F2 is no action of a code that edits nothing; keys that are not bound are ignored.
    kx::ADDKEYS(std::vector<int>{});
    kx::ViewCall d = call("x");
    ASSERT_TRUE(browse(d, "{F2}{Ins}{Down}{Enter}"));
    EXPECT_EQ(d.prg, "AREA");
    EXPECT_TRUE(Calls::get().args.empty());
}

TEST_F(BrowseTest, TheDownMarkerShowsOnlyWhenMoreThanSixteenRecordsShareTheKey) {
    struct Case {
        int records;
        uint8_t bottom;
    };
    areas(17, 3);
    for (const Case& k : {Case{16, 0xDD}, Case{17, 0x19}}) {
        SCOPED_TRACE(k.records);
        // Sixteen records: the seventeenth is filtered out.
        xb::dbSetFilter(k.records == 16 ? "!(ACE == \"E0017\")" : "");
        rec.shots.clear();
        kx::ViewCall c = call("e", "E", "LEFT(ACE,1)");
        ASSERT_TRUE(browse(c, "{Esc}"));
        const kxtest::Shot& s = rec.shots.front();
        EXPECT_EQ(s.ch(5, 79), 0xDD);  // nothing before the first record
        EXPECT_EQ(s.ch(21, 79), k.bottom);
        EXPECT_EQ(nameAt(s, 21), "NAME 16");
    }
}

TEST_F(BrowseTest, PagingStaysWithinTheKeyRange) {
    areas(20, 3);
    kx::ViewCall c = call("e", "E", "LEFT(ACE,1)");
    // PgDn twice: the second runs past the range and shows its last fourteen records.
    ASSERT_TRUE(browse(c, "{PgDn}{PgDn}{PgDn}{Esc}"));
    ASSERT_EQ(rec.shots.size(), 4u);
    EXPECT_EQ(nameAt(rec.shots[1], 6), "NAME 17");
    EXPECT_EQ(nameAt(rec.shots[1], 9), "NAME 20");
    EXPECT_EQ(nameAt(rec.shots[1], 10), "");
    EXPECT_EQ(rec.shots[1].ch(5, 79), 0x18);  // records before the top
    EXPECT_EQ(nameAt(rec.shots[2], 6), "NAME 07");
    EXPECT_EQ(nameAt(rec.shots[2], 19), "NAME 20");
    EXPECT_EQ(nameAt(rec.shots[2], 20), "");
    EXPECT_EQ(nameAt(rec.shots[3], 6), "NAME 07");  // the last page stays

    // Without a prefix the last page starts page size - 3 records before the last record.
    rec.shots.clear();
    kx::ViewCall all = call("e");
    ASSERT_TRUE(browse(all, "{PgDn}{PgDn}{PgUp}{Esc}"));
    EXPECT_EQ(nameAt(rec.shots[2], 6), "NAME 10");
    EXPECT_EQ(nameAt(rec.shots[2], 19), "NAME 23");
    EXPECT_EQ(nameAt(rec.shots[3], 6), "NAME 01");  // PgUp runs back to the first record
}

TEST_F(BrowseTest, DownBelowTheLastLineAndUpAboveLineOneScrollByOneRecord) {
    areas(20, 2);
    kx::ViewCall c = call("e", "E", "LEFT(ACE,1)");
    ASSERT_TRUE(browse(c, "{End}{Down}{Enter}"));
    EXPECT_EQ(nameAt(rec.shots[2], 6), "NAME 02");
    EXPECT_EQ(ace(), "E0017");  // the highlight stays on the last line

    rec.shots.clear();
    kx::ViewCall d = call("e", "E", "LEFT(ACE,1)");
    ASSERT_TRUE(browse(d, "{PgDn}{Up}{Down}{Enter}"));
    EXPECT_EQ(nameAt(rec.shots[1], 6), "NAME 17");  // PgDn leaves the highlight on line 1
    EXPECT_EQ(nameAt(rec.shots[2], 6), "NAME 16");  // Up on line 1: one record back
    EXPECT_EQ(ace(), "E0016");

    // At the end of the range Down does not move the page.
    rec.shots.clear();
    kx::ViewCall e = call("e", "E", "LEFT(ACE,1)");
    ASSERT_TRUE(browse(e, "{PgDn}{PgDn}{End}{Down}{Enter}"));
    EXPECT_EQ(ace(), "E0020");
}

TEST_F(BrowseTest, AnEmptyRangeShowsLineOneAloneAndEnterTakesTheAddPath) {
    areas(2, 0);
    kxtest::ProcStub add("AREA", recordCall);
    kx::ViewCall c = call("e", "Z", "LEFT(ACE,1)");
    ASSERT_TRUE(browse(c, "{Down}{Enter}"));
    EXPECT_EQ(nameAt(rec.shots[0], 6), "");
    EXPECT_EQ(c.prg, "N");
    EXPECT_TRUE(xb::eof());
    ASSERT_EQ(Calls::get().args.size(), 1u);
    EXPECT_EQ(Calls::get().args[0], (std::vector<std::string>{"N"}));
    EXPECT_EQ(Calls::get().cw[0], "1");
    EXPECT_EQ(var("ZNW"), "N");
}

TEST_F(BrowseTest, EditDeleteAndInsertCallTheAddProcedureWithTheirAction) {
    areas(3, 0);
    xb::assignMemvar("CW", Value::str("0"));
    kxtest::ProcStub add("AREA", recordCall);
    Calls& calls = Calls::get();

    kx::ViewCall edit = call("e");
    ASSERT_TRUE(browse(edit, "{Down}{F2}"));
    EXPECT_EQ(edit.prg, "N");
    EXPECT_EQ(var("ZNW"), "2");
    EXPECT_EQ(calls.args.back(), (std::vector<std::string>{"N", "2"}));
    EXPECT_EQ(calls.mvar.back(), "E0002");
    EXPECT_EQ(calls.znw00.back(), "2");
    EXPECT_EQ(calls.cw.back(), "1");
    EXPECT_EQ(var("CW"), "0");
    EXPECT_EQ(ace(), "E0002");

    kx::ViewCall del = call("e");
    ASSERT_TRUE(browse(del, "{Del}"));
    EXPECT_EQ(var("ZNW"), "D");
    EXPECT_EQ(calls.args.back(), (std::vector<std::string>{"N", "D"}));
    EXPECT_EQ(calls.mvar.back(), "E0001");
    EXPECT_EQ(var("MVAR"), "     ");
    EXPECT_TRUE(xb::eof());

    kx::ViewCall ins = call("e");
    ASSERT_TRUE(browse(ins, "{Down}{Down}{Ins}"));
    EXPECT_EQ(var("ZNW3"), "i      3");
    EXPECT_EQ(calls.args.back(), (std::vector<std::string>{"N"}));
    EXPECT_EQ(var("ZNW"), "N");
    EXPECT_TRUE(xb::eof());

    // On line 1 F2 takes the add path, without an insert mark.
    xb::assignMemvar("ZNW3", Value::str("N"));
    kx::ViewCall top = call("e");
    ASSERT_TRUE(browse(top, "{Up}{F2}"));
    EXPECT_EQ(calls.args.back(), (std::vector<std::string>{"N"}));
    EXPECT_EQ(var("ZNW3"), "N");
    EXPECT_EQ(calls.args.size(), 4u);
}

TEST_F(BrowseTest, CodeBookLettersJumpToTheirLine) {
    makeTable("sysfirm");
    for (auto [vn, vv] : {std::pair{"4A", "APPLE"}, {"4B", "BANANA"}, {"4C", "CHERRY"}})
        addRow({{"VN", Value::str(vn)}, {"VV", Value::str(vv)}});
    kx::ViewCall c = call("3", "4", "LEFT(VN,1)");
    ASSERT_TRUE(browse(c, "zb"));
    EXPECT_EQ(c.prg, "O");
    EXPECT_EQ(rs::PROCKEY.num(), xb::K_ENTER);
    EXPECT_EQ(xb::fieldGet("VN").s(), "4B");
    EXPECT_EQ(rec.shots[0].text(7, 1, 8), "B:BANANA");
    EXPECT_TRUE(rec.shots[0].has(24,
                                 "<F2>=Edit\xBA<Dels>=To cancel\xBA"
                                 "ESC=Exit"));

    // F2 hands the kind and the code to the code-book routine.
    kxtest::ProcStub gro("GRO", recordCall);
    kx::ViewCall e = call("3", "4", "LEFT(VN,1)");
    ASSERT_TRUE(browse(e, "{Down}{Down}{F2}"));
    ASSERT_EQ(Calls::get().args.size(), 1u);
    EXPECT_EQ(Calls::get().args[0], (std::vector<std::string>{"4", "C", "2"}));
}

TEST_F(BrowseTest, TheFirstLineTextSplitsOntoTheBoxTop) {
    areas(1, 0);
    kx::ViewCall c = call("x");
    c.mes2 = "<Select item>\xBA Rate list 2024";
    c.mcl = 10;
    c.mcr = 60;
    ASSERT_TRUE(browse(c, "{Esc}"));
    const kxtest::Shot& s = rec.shots[0];
    EXPECT_EQ(s.text(5, 11, 13), "<Select item>");
    EXPECT_EQ(s.text(4, 60 - 14, 15), " Rate list 2024");
    EXPECT_EQ(s.text(6, 11, 7), "E0001  ");  // a code without a layout shows its fields
}

// VIEW through the registry writes the caller's slots: the result and the key value.
TEST_F(BrowseTest, TheRegisteredViewWritesItsByReferenceSlots) {
    areas(3, 0);
    Value fl = Value::str("e"), mes1 = Value::str("t"), mes2 = Value::str("<Exit>"), prg = Value::str(""),
          mcl = Value::num(0), mcr = Value::num(79), v1 = Value::str(""), v2 = Value::str("E"),
          co = Value::str("LEFT(ACE,1)"), mbr = Value::num(9), gch = Value::num(1);
    xb::ArgList a;
    for (Value* v : {&fl, &mes1, &mes2, &prg, &mcl, &mcr, &v1, &v2, &co, &mbr, &gch}) a.addRef(*v);
    xb::dbGoTop();
    ASSERT_TRUE(h.run("{Down}{Enter}", [&] { xb::callProc("VIEW", std::move(a)); }));
    EXPECT_EQ(prg.s(), "");
    EXPECT_EQ(v1.s(), "E");
    EXPECT_EQ(gch.n(), 3);
    EXPECT_EQ(ace(), "E0002");
    // A box of bottom row 9 lists three lines (rows 6 to 8) and draws no arrows.
    EXPECT_EQ(rec.shots[0].ch(8, 79), 0xDD);
}

// The one-field input's code look-up lists through the browser and takes the chosen code.
TEST_F(BrowseTest, TheLookUpOfTheOneFieldInputBrowsesAndTakesTheCode) {
    makeTable("area1");
    for (auto [code, name] : {std::pair{"A0001", "AGRA"}, {"A0002", "AJMER"}, {"B0001", "BHOPAL"}})
        addRow({{"ACE", Value::str(code)}, {"ANE", Value::str(name)}});
    xb::dbSetOrder(1);
    Value v = Value::str("     ");
    kx::GetsField f = lookUpField("f", "A");
    ASSERT_TRUE(h.run("{Enter}{Down}{Enter}", [&] { kx::GETS(v, f); }));
    EXPECT_EQ(v.s(), "A0002");
    EXPECT_FALSE(f.back);
    const kxtest::Shot& s = rec.shots[1];  // the list
    EXPECT_EQ(nameAt(s, 6), "AGRA");
    EXPECT_EQ(nameAt(s, 7), "AJMER");
    EXPECT_EQ(nameAt(s, 8), "");  // group B is not listed
    EXPECT_TRUE(s.has(23, "<Select City name ><F2=Edit>"));

    // Esc in the list sends the field back.
    Value w = Value::str("     ");
    ASSERT_TRUE(h.run("{Enter}{Esc}", [&] { kx::GETS(w, f); }));
    EXPECT_TRUE(f.back);
}

// A stand-in takes the browser's place for the look-ups while it lives (the inner one while both
// do); the browser lists again once they are gone.
TEST_F(BrowseTest, AViewerStandInTakesTheBrowsersPlaceWhileItLives) {
    makeTable("area1");
    for (auto [code, name] : {std::pair{"A0001", "AGRA"}, {"A0002", "AJMER"}, {"B0001", "BHOPAL"}})
        addRow({{"ACE", Value::str(code)}, {"ANE", Value::str(name)}});
    xb::dbSetOrder(1);
    kx::GetsField f = lookUpField("f", "A");
    std::vector<std::string> asked;
    {
        kx::ViewerStandIn outer([&](kx::ViewCall& c) { asked.push_back("outer " + c.fl + c.v2); });
        {
            // The second line of the group chosen.
            kx::ViewerStandIn inner([&](kx::ViewCall& c) {
                asked.push_back("inner " + c.fl + c.v2);
                xb::dbSkip(1);
            });
            Value v = Value::str("     ");
            ASSERT_TRUE(h.run("{Enter}", [&] { kx::GETS(v, f); }));
            EXPECT_EQ(v.s(), "A0002");
        }
        // Esc in the list sends the field back.
        Value v = Value::str("     ");
        ASSERT_TRUE(h.run("{Enter}", [&] {
            kx::ViewerStandIn esc([&](kx::ViewCall& c) { c.prg = "E"; });
            kx::GETS(v, f);
        }));
        EXPECT_TRUE(f.back);
        Value w = Value::str("     ");
        ASSERT_TRUE(h.run("{Enter}", [&] { kx::GETS(w, f); }));
        EXPECT_EQ(w.s(), "A0001");
    }
    EXPECT_EQ(asked, (std::vector<std::string>{"inner fA", "outer fA"}));
    rec.shots.clear();
    Value v = Value::str("     ");
    ASSERT_TRUE(h.run("{Enter}{Down}{Enter}", [&] { kx::GETS(v, f); }));
    EXPECT_EQ(v.s(), "A0002");
    ASSERT_GE(rec.shots.size(), 2u);
    EXPECT_EQ(nameAt(rec.shots[1], 7), "AJMER");  // the browser's list
}

// The help-desk types of xmaster: the look-up lists, in name order, the rows of the group whose
// names begin with the letters typed (the name order mixes business and issue types), the whole
// group when no name does, and takes the code chosen (the bar opens on the list's first line).
TEST_F(BrowseTest, TheTypeLookUpListsTheGroupsRowsWhoseNamesBeginWithTheLetters) {
    makeTable("xmaster");
    for (auto [code, name] : {std::pair{"C0001", "TRADING"},
                              {"C0002", "MANUFACTURING"},
                              {"C0003", "TRANSPORT"},
                              {"E0001", "TRAINING"},
                              {"E0002", "GST RETURNS"},
                              {"C0004", "SERVICES"}})
        addRow({{"ACE", Value::str(code)}, {"ANE", Value::str(name)}});
    xb::dbSetOrder(1);
    struct Case {
        const char *typed, *group, *keys;
        std::vector<std::string> listed;
        const char* taken;
    };
    const std::vector<Case> cases = {
        {"tra", "C", "{Down 2}{Enter}", {"TRADING", "TRANSPORT"}, "C0003"},
        {"tra", "E", "{Down}{Enter}", {"TRAINING"}, "E0001"},
        {"", "C", "{Down}{Enter}", {"MANUFACTURING", "SERVICES", "TRADING", "TRANSPORT"}, "C0002"},
        {"xyz", "C", "{Down 2}{Enter}", {"MANUFACTURING", "SERVICES", "TRADING", "TRANSPORT"}, "C0004"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.group) + " " + c.typed);
        rec.shots.clear();
        Value v = Value::str("     ");
        kx::GetsField f = lookUpField("@", c.group);
        ASSERT_TRUE(h.run(std::string(c.typed) + "{Enter}" + c.keys, [&] { kx::GETS(v, f); })) << h.dump();
        EXPECT_EQ(v.s(), c.taken);
        EXPECT_FALSE(f.back);
        const std::string title = *c.group == 'C' ? "<ENTER>=Select Business type" : "<ENTER>=Select Issue type";
        const kxtest::Shot* list = nullptr;
        for (const kxtest::Shot& s : rec.shots)
            if (s.has(23, title)) list = &s;
        ASSERT_NE(list, nullptr);
        for (size_t i = 0; i <= c.listed.size(); ++i)
            EXPECT_EQ(nameAt(*list, 6 + int(i)), i < c.listed.size() ? c.listed[i] : std::string());
        EXPECT_EQ(xb::dbFilter(), "") << "the table is left unfiltered";
    }
}

TEST_F(BrowseTest, RowTwentyFourExplainsTheKeysOfTheCodeAndItsMode) {
    areas(1, 0);
    struct Case {
        const char *code, *mvl0, *oprg, *mfcode;
        std::string help;  // the start of row 24's text
    };
    const std::string v = "\xBA";
    const std::vector<Case> cases = {
        {"V", "A", "1", "", "<F2>=Define cash received" + v + "<F3>=To print" + v + "<F4>=View items"},
        {"V", "", "1", "b", "<F2>=Delivered" + v + "<F3>=To print" + v + "<#>=E-WayBill" + v + "<F4>=View items"},
        {"V", "", "2", "", "<F3>=To print" + v + "<F4>=View items" + v + "<Dels>=To cancel"},
        {"V", "", "0", "", "[<F4>=View items" + v + "<Dels>=To cancel" + v + "<Tab>=Search" + v + "<F5>=Ledger"},
        {"5", "", "1", "", "<#>=Copy from Purchases" + v + "PGUP=Pre. page  " + v + " PGDN=Next page "},
        {"5", "", "2", "b", "<#>=Copy from Bilty" + v},
        {"Q", "", "0", "", "<Dels>=To Remove" + v + "<F1>GST-Payment-Entry" + v + " <PGUP>=Pre. page"},
        {"k", "", "0", "", "TAB=Search" + v + "F7=Selective" + v + "F3=Print" + v + "<Dels>=To cancel"},
        {"(", "", "0", "", "<F3>=Print despatches" + v + "<F5>=Selective processing of bills"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.code);
        xb::assignMemvar("MVL0", Value::str(k.mvl0));
        xb::assignMemvar("O_PRG", Value::str(k.oprg));
        xb::assignMemvar("MFCODE", Value::str(k.mfcode));
        rec.shots.clear();
        kx::ViewCall c = call(k.code);
        ASSERT_TRUE(browse(c, "{Esc}"));
        EXPECT_TRUE(rec.shots[0].has(24, k.help)) << rec.shots[0].rows[24];
    }
    // Codes with totals show them on the bottom row instead.
    xb::assignMemvar("CTOT", Value::num(1234.5, 2));
    xb::assignMemvar("DTOT", Value::num(99, 2));
    rec.shots.clear();
    kx::ViewCall c = call("6");
    c.mbr = 20;
    ASSERT_TRUE(browse(c, "{Esc}"));
    EXPECT_EQ(rec.shots[0].text(20, 32, 12), "     1234.50");
    EXPECT_EQ(rec.shots[0].text(20, 45, 12), "       99.00");
}

// An edit procedure may open a browser of its own; the outer browser's state comes back.
Value nestedEdit(xb::Args& a) {
    recordCall(a);
    xb::dbSelectArea(std::string_view("other"));
    xb::dbGoTop();
    kx::ViewCall inner;
    inner.fl = "x";
    inner.prg = "";
    kx::VIEW(inner);
    Calls::get().args.push_back({inner.prg, xb::findMemvar("ZNW")->s()});
    return {};
}

TEST_F(BrowseTest, ANestedBrowserLeavesTheOuterStateIntact) {
    makeOddTable("other", {{"X", 'C', 1, 0}}, {});
    addRow({{"X", Value::str("q")}});
    areas(2, 0);
    const int areaTable = xb::currentArea();
    kx::ADDKEYS(std::vector<int>{xb::K_F5});
    kxtest::ProcStub add("AREA", nestedEdit);
    kx::ViewCall c = call("e");
    ASSERT_TRUE(browse(c, "{F2}{Esc}"));
    const auto& args = Calls::get().args;
    ASSERT_EQ(args.size(), 2u);
    EXPECT_EQ(args[1], (std::vector<std::string>{"E", "N"}));  // the inner Esc; ZNW as the edit saw it
    EXPECT_EQ(c.prg, "N");
    EXPECT_EQ(var("ZNW"), "2");
    EXPECT_EQ(xb::currentArea(), areaTable);  // the outer table selected again
    EXPECT_EQ(kx::ui::keyList(kx::rs::EXITKEYS.get()), std::vector<int>{xb::K_F5});
}

}  // namespace
