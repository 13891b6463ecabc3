// The pick-list window: marks kept in vcash2 (and the reuse of freed rows), select-all, paging back
// to the first page, the Tab search, the bill-adjustment mode over a party's pending bills, and the
// multiple picker over it.
#include <set>
#include <string>
#include <vector>

#include "runtime/value/strings.h"
#include "ui/multipick.h"
#include "ui/picklist.h"
#include "ui/procs.h"
#include "ui_fixture.h"

namespace {

using xb::Value;

class PickListTest : public kxtest::UiTest {
protected:
    PickListTest() {
        xb::registerProcs(kx::kPickListProcs);
        useDataFolder();
        xb::declarePublic("YDI", Value::str("C:\\"));
        xb::assignMemvar("YDI", Value::str("C:\\"));
    }

    // master with n accounts "A0001".. named "NAME 001".. (name order = code order); order 6 by name.
    void accounts(int n) {
        makeTable("master");
        for (int i = 1; i <= n; ++i)
            addRow({{"MCE", Value::str("A" + xb::padl(std::to_string(i), 4, '0'))},
                    {"MNE", Value::str("NAME " + xb::padl(std::to_string(i), 3, '0'))},
                    {"CA2", Value::str("TOWN " + std::to_string(i))}});
        xb::dbGoTop();
    }
    // The record numbers marked in vcash2, and how many rows it holds (live or freed).
    std::set<uint32_t> marks(uint32_t* rows = nullptr) {
        std::set<uint32_t> out;
        const int here = xb::currentArea();
        EXPECT_TRUE(xb::dbSelectArea("vcash2"));
        if (rows) *rows = xb::lastRec();
        xb::dbGoTop();
        for (; !xb::eof(); xb::dbSkip(1))
            if (!xb::deleted()) out.insert(uint32_t(xb::fieldGet("NU").n()));
        xb::dbSelectArea(here);
        return out;
    }
    kx::WindCall wind(const std::string& keys, const std::string& code = "2", bool flag = false) {
        kx::WindCall c;
        c.fl = code;
        c.flag = flag;
        EXPECT_TRUE(h.run(keys, [&] { kx::WIND(c); }));
        return c;
    }
};

TEST_F(PickListTest, MarkingTwiceRemovesTheMarkAndTheFreedRowIsReused) {
    accounts(5);
    // Mark 1 and 2, go back up and unmark 2 (the bar moves on to 3), then mark 3: two rows used.
    kx::WindCall c = wind("{Enter}{Enter}{Up}{Enter}{Enter}G");
    EXPECT_EQ(c.k, 'G');
    EXPECT_FALSE(c.alll);
    uint32_t rows = 0;
    EXPECT_EQ(marks(&rows), (std::set<uint32_t>{1, 3}));
    EXPECT_EQ(rows, 2u);
    EXPECT_EQ(xb::aliasName(xb::currentArea()), "MASTER");  // the code's table is selected

    const kxtest::Shot& s = rec.shots.front();
    EXPECT_EQ(xb::rtrim(s.rows[1]), " Account list  for selection");
    EXPECT_TRUE(s.has(24,
                      "G=To proceed\xBA<F7>=Selective \xBA"
                      "A=Select All\xBA"));
    EXPECT_EQ(s.text(3, 1, 38), xb::padr("A0001:NAME 001" + std::string(12, ' ') + ":TOWN 1", 38));
    EXPECT_EQ(s.ch(2, 5), 0xC4);
    // After the first Enter, record 1 carries the mark in the marked colour, the bar is on row 4.
    const kxtest::Shot& t = rec.shots[1];
    EXPECT_EQ(t.ch(3, 0), 0x10);
    EXPECT_EQ(t.attr(3, 0), attrOf(kx::rs::COLR1CC));
    EXPECT_EQ(t.attr(4, 1), attrOf(kx::rs::COLR2A));
    EXPECT_EQ(t.ch(5, 0), ' ');
    // The unmarked record shows no mark again.
    EXPECT_EQ(h.ch(4, 0), ' ');
    EXPECT_EQ(h.ch(5, 0), 0x10);
}

TEST_F(PickListTest, SelectAllEscAndMovesThatWouldLeaveTheGrid) {
    accounts(3);
    kx::WindCall a = wind("a");
    EXPECT_TRUE(a.alll);
    EXPECT_EQ(a.k, 'a');
    // Up on the first row, Right with no second column and Down past the last record stay put.
    kx::WindCall e = wind("{Up}{Right}{Down}{Down}{Down}{Down}{Enter}{Esc}");
    EXPECT_EQ(e.k, xb::K_ESC);
    EXPECT_EQ(marks(), (std::set<uint32_t>{3}));
}

TEST_F(PickListTest, PagesOfFortyAndPgDnOnTheLastPageGoesBackToTheFirst) {
    accounts(45);
    wind("{Right}{Enter}{PgDn}{PgDn}{PgUp}{Esc}");
    ASSERT_EQ(rec.shots.size(), 6u);
    EXPECT_EQ(xb::rtrim(rec.shots[0].text(22, 1, 14)), "A0020:NAME 020");
    EXPECT_EQ(xb::rtrim(rec.shots[0].text(22, 41, 14)), "A0040:NAME 040");
    EXPECT_EQ(xb::rtrim(rec.shots[0].text(3, 41, 14)), "A0021:NAME 021");
    EXPECT_EQ(rec.shots[2].ch(3, 40), 0x10);  // Right reached the second column
    EXPECT_EQ(xb::rtrim(rec.shots[3].text(3, 1, 14)), "A0041:NAME 041");
    EXPECT_EQ(xb::rtrim(rec.shots[3].text(8, 1, 14)), "");
    EXPECT_EQ(xb::rtrim(rec.shots[4].text(3, 1, 14)), "A0001:NAME 001");  // back to the first page
    EXPECT_EQ(xb::rtrim(rec.shots[5].text(3, 1, 14)), "A0001:NAME 001");  // PgUp at the beginning
    EXPECT_EQ(marks(), (std::set<uint32_t>{21}));
}

TEST_F(PickListTest, TabSearchFindsACodeOrANameAndMissesLeaveTheSoftSeekPosition) {
    accounts(30);
    struct Case {
        const char* typed;
        const char* top;
    } cases[] = {
        {"a0025", "A0025:NAME 025"},      // five characters: a code
        {"name 012", "A0012:NAME 012"},   // a name
        {"name 0125", "A0013:NAME 013"},  // not found: the soft seek position
    };
    for (const Case& k : cases) {
        rec.shots.clear();
        wind(std::string("{Tab}") + k.typed + "{Enter}{Esc}");
        ASSERT_FALSE(rec.shots.empty());
        EXPECT_EQ(xb::rtrim(h.text(3, 1, 14)), k.top) << k.typed;
        EXPECT_EQ(xb::indexOrd(), 2) << "the list order is put back";
    }
}

// --- bill adjustment ---------------------------------------------------------------------------------

class AdjustTest : public PickListTest {
protected:
    AdjustTest() {
        makeTableWith("tbpaid", {{"tbpaid", "ENT+BILLCODE+BBN"}});  // the order its module builds
        makeTable("tempbill");
        // Bill 1: 1000 with 200 paid earlier; bill 2: 300 unpaid; bill 3: 500 unpaid.
        const struct {
            const char* bbn;
            const char* bde;
            double tot, zdiff;
        } bills[] = {
            {"0000001", "20240401", 1000, 200}, {"0000002", "20240402", 300, 0}, {"0000003", "20240403", 500, 0}};
        for (const auto& b : bills)
            addRow({{"PFLAG", Value::str("A")},
                    {"BBN", Value::str(b.bbn)},
                    {"BDE", Value::str(b.bde)},
                    {"BSC", Value::str("P0001")},
                    {"BTOT", Value::num(b.tot, 2)},
                    {"BTOT1", Value::num(b.tot - b.zdiff, 2)},
                    {"ZDIFF", Value::num(b.zdiff, 2)},
                    {"BTE", Value::str(b.zdiff > 0 ? "1" : "2")}});
        // Work tables are the node's own: opened exclusively.
        for (const char* t : {"tbpaid", "tempbill"}) {
            xb::dbSelectArea(t);
            xb::dbCloseArea();
            EXPECT_TRUE(xb::dbUseArea(true, std::string("C:\\") + t, t, 0));
            EXPECT_TRUE(xb::dbSetIndex(std::string("C:\\") + (t[1] == 'b' ? "tbpaid" : "tempbil2")));
        }
        xb::declarePublic("WIND_ENT", Value::str("001"));
        xb::declarePublic("WIND_AMT", Value::num(600, 2));
    }
    struct Bill {
        double bal, ro;
        std::string bte;
    };
    Bill bill(uint32_t r) {
        xb::dbSelectArea("tempbill");
        xb::dbGoTo(r);
        return {xb::fieldGet("BTOT1").n(), xb::fieldGet("RO").n(), xb::rtrim(xb::fieldGet("BTE").s())};
    }
    // tbpaid rows that are live: bill -> amount.
    std::vector<std::pair<std::string, double>> paid() {
        std::vector<std::pair<std::string, double>> out;
        xb::dbSelectArea("tbpaid");
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip(1))
            if (!xb::deleted())
                out.emplace_back(xb::fieldGet("BBN").s() + xb::fieldGet("BTE").s(), xb::fieldGet("TAT").n());
        return out;
    }
    kx::WindCall adjust(const std::string& keys) {
        xb::dbSelectArea("tempbill");
        xb::dbGoTop();
        return wind(keys, "!A", true);
    }
};

TEST_F(AdjustTest, APaidBillThenAPartlyPaidOneConfirmedEndsTheWindow) {
    // Bill 2, bill 3, its amount confirmed, then "Yes" in the option picker.
    kx::WindCall c = adjust("{Down}{Enter}{Enter}{Enter}{Enter}");
    EXPECT_EQ(c.k, xb::K_ENTER);
    // Bill 2 is paid in full (300), bill 3 takes the remaining 300 after the box is confirmed.
    EXPECT_EQ(paid(), (std::vector<std::pair<std::string, double>>{{"00000020", 300}, {"00000031", 300}}));
    Bill b2 = bill(2), b3 = bill(3), b1 = bill(1);
    EXPECT_EQ(b2.bal, 0);
    EXPECT_EQ(b2.bte, "0");
    EXPECT_EQ(b3.bal, 200);
    EXPECT_EQ(b3.ro, 300);
    EXPECT_EQ(b3.bte, "1");
    EXPECT_EQ(b1.bal, 800);  // untouched
    EXPECT_EQ(xb::getMemvar("WIND_ADJ").n(), 600);
    // The box of the partly paid bill.
    const kxtest::Shot& box = rec.shots.back();
    EXPECT_TRUE(box.has(13, "Bills total amount  :     500.00"));
    EXPECT_TRUE(box.has(16, "Remaining balance   :     200.00"));
    EXPECT_EQ(xb::rtrim(box.rows[1]), "Status of bill no: 0000003  Entry no.:001:Amt:      600.00 Adj:     300.00");
    bool asked = false, picker = false;
    for (const kxtest::Shot& shot : rec.shots) {
        asked = asked || shot.has(23, "Confirm adjusted amount of voucher entry in this bill");
        picker = picker || shot.has(23, "Pickup to change status,To select=");
    }
    EXPECT_TRUE(asked);
    EXPECT_TRUE(picker) << "the yes-or-no answer comes from the option picker";
}

TEST_F(AdjustTest, ChoosingNoLeavesTheBillAndEnterOnAPaidBillUndoesIt) {
    // Enter on bill 1 (800 open, 600 to spread): partly paid, "No" keeps it as it was.
    // Then bill 2 paid (300); Up, Up and Enter on it again: undone and adjusted afresh (still 300).
    adjust("{Enter}{Enter}{Down}{Enter}{Enter}{Up}{Enter}G");
    EXPECT_EQ(bill(1).bal, 800);
    EXPECT_EQ(bill(1).bte, "1");
    EXPECT_EQ(paid(), (std::vector<std::pair<std::string, double>>{{"00000020", 300}}));
    uint32_t rows = 0;
    xb::dbSelectArea("tbpaid");
    rows = xb::lastRec();
    EXPECT_EQ(rows, 2u);  // the undone row was freed, the new one appended
    // Row 0 shows the entry's figures; the paid bill carries the paid mark.
    EXPECT_EQ(xb::rtrim(h.text(0, 39, 41)), " (ENT:001:Amt:     600.00 Adj:     300.00");
    EXPECT_EQ(h.ch(4, 0), 0x10);
    EXPECT_EQ(h.ch(3, 0), 0xFE);
    EXPECT_TRUE(rec.shots.front().has(1,
                                      "BillNo      \xB3"
                                      "BillDate\xB3"
                                      "BillTotal"));
}

TEST_F(AdjustTest, AVoucherThatExactlyPaysABillEndsTheWindow) {
    xb::assignMemvar("WIND_AMT", Value::num(300, 2));
    kx::WindCall c = adjust("{Down}{Enter}");
    EXPECT_EQ(c.k, xb::K_ENTER);
    EXPECT_EQ(paid(), (std::vector<std::pair<std::string, double>>{{"00000020", 300}}));
    EXPECT_EQ(h.keysLeft(), 0u);
}

}  // namespace

namespace {

using xb::Value;

std::vector<std::string>& selCalls() {
    static std::vector<std::string> v;
    return v;
}
template <int N>
Value selStub(xb::Args&) {
    selCalls().push_back(N == 1 ? "MRP5C" : "MRP5D");
    // The selection routines work on vcash2 as they please; the window's marks must survive.
    xb::dbSelectArea("vcash2");
    xb::dbAppend();
    xb::fieldPut("NU", Value::num(99));
    xb::dbSelectArea("master");
    xb::dbSetFilter("MCE>=\"A0002\"");
    return {};
}

class PickListMoreTest : public PickListTest {};

TEST_F(PickListMoreTest, SelectiveCriteriaKeepTheMarksAndListTheFilteredAccounts) {
    accounts(4);
    selCalls().clear();
    kxtest::ProcStub c1("MRP5C", selStub<1>), c2("MRP5D", selStub<2>);
    kx::WindCall c = wind("{Enter}{F7}{Down}{Enter}G");
    EXPECT_EQ(selCalls(), (std::vector<std::string>{"MRP5C", "MRP5D"}));
    EXPECT_EQ(c.k, 'G');
    // Record 1 marked before F7, record 3 after (the list now starts at A0002).
    EXPECT_EQ(marks(), (std::set<uint32_t>{1, 3}));
    EXPECT_EQ(xb::rtrim(h.text(3, 1, 14)), "A0002:NAME 002");
}

TEST_F(PickListMoreTest, BillListsOfAPartyLeaveOutCancelledAndSmallBills) {
    makeTable("btemp");
    const struct {
        const char* bbn;
        const char* bsc;
        const char* bce;
        double tot, notes;
    } rows[] = {{"0000001", "P0001", "0", 100, 0},
                {"0000002", "P0001", "1", 100, 0},  // cancelled
                {"0000003", "P0001", "0", 10, -6},
                {"0000004", "P0002", "0", 100, 0},  // small; other party
                {"0000005", "P0001", "0", 50, 0}};
    for (const auto& r : rows)
        addRow({{"BBN", Value::str(r.bbn)},
                {"BDE", Value::str("20240401")},
                {"BSC", Value::str(r.bsc)},
                {"BCE", Value::str(r.bce)},
                {"BTOT", Value::num(r.tot, 2)},
                {"DB_CRAMT", Value::num(r.notes, 2)}});
    kx::WindCall c;
    c.fl = "4";
    c.ystart = "P0001XYZ";  // cut to the party code
    ASSERT_TRUE(h.run("{Down}{Enter}G", [&] { kx::WIND(c); }));
    EXPECT_EQ(c.ystart, "P0001XYZ");
    EXPECT_EQ(xb::left(h.text(3, 1, 7), 7), "0000001");
    EXPECT_EQ(xb::left(h.text(4, 1, 7), 7), "0000005");
    EXPECT_EQ(xb::rtrim(h.text(5, 1, 7)), "");
    EXPECT_EQ(marks(), (std::set<uint32_t>{5}));
}

// The multiple picker: the marked rows (or all) added with their names, Esc leaving the list as it
// was, an entry already there taken once, and the 4097th entry refused.
class MultiPick : public PickListTest {
protected:
    // master with n accounts, written with one commit: a commit a row makes thousands slow.
    void manyAccounts(int n) {
        makeTable("master");
        for (int i = 1; i <= n; ++i) {
            ASSERT_TRUE(xb::dbAppend());
            xb::fieldPut("MCE", Value::str("A" + xb::padl(std::to_string(i), 4, '0')));
            xb::fieldPut("MNE", Value::str("NAME " + xb::padl(std::to_string(i), 4, '0')));
            xb::fieldPut("CA2", Value::str("TOWN " + std::to_string(i)));
        }
        xb::dbCommit();
        xb::dbUnlock();
        xb::dbGoTop();
    }
    bool pick(const std::string& keys, std::vector<kx::PickMember>& list) {
        bool taken = false;
        EXPECT_TRUE(h.run(keys, [&] { taken = kx::WIND3(list, "2", ""); }));
        EXPECT_EQ(h.keysLeft(), 0u);
        return taken;
    }
};

TEST_F(MultiPick, MarkedRowsAreAddedWithTheirNamesAndEscLeavesTheList) {
    accounts(4);
    std::vector<kx::PickMember> list{{"A0003", "NAME 0003", "TOWN 3"}};
    // Mark 1 and 3 (3 is in the list already), then G.
    ASSERT_TRUE(pick("{Enter}{Down}{Enter}G", list));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].code, "A0001");
    EXPECT_EQ(list[1].name, "NAME 001");
    EXPECT_EQ(list[1].name2, "TOWN 1");

    EXPECT_FALSE(pick("{Enter}{Esc}", list));
    EXPECT_EQ(list.size(), 2u);
}

// Select-all over 4097 accounts takes 4096 and refuses the 4097th with the message.
TEST_F(MultiPick, TheEntryBeyond4096IsRefused) {
    manyAccounts(4097);
    std::vector<kx::PickMember> list;
    ASSERT_TRUE(pick("A{Enter}", list));
    EXPECT_EQ(list.size(), kx::kWind3Max);
    EXPECT_EQ(list.back().code, "A4096");
    bool told = false;
    for (const kxtest::Shot& shot : rec.shots)
        for (const std::string& row : shot.rows)
            told = told || row.find("Plz do not select more than 4096") != std::string::npos;
    EXPECT_TRUE(told) << h.dump();

    // One by one: the 4096th goes in, the next is refused, a code already there is no new entry.
    std::vector<kx::PickMember> one(kx::kWind3Max - 1, kx::PickMember{});
    for (size_t i = 0; i < one.size(); ++i) one[i].code = std::to_string(i);
    bool added = false, again = false, refused = true;
    EXPECT_TRUE(h.run("{Enter}", [&] {
        added = kx::wind3Add(one, {"X", "", ""});
        again = kx::wind3Add(one, {"X", "", ""});
        refused = kx::wind3Add(one, {"Y", "", ""});
    }));
    EXPECT_TRUE(added);
    EXPECT_TRUE(again);
    EXPECT_FALSE(refused);
    EXPECT_EQ(one.size(), kx::kWind3Max);
}

}  // namespace
