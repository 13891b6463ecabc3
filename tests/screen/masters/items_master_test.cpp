// The item master: code proposal, long descriptions, the item screen and deletion with its checks.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/locking.h"
#include "masters/areas.h"
#include "masters/items.h"
#include "masters/procs.h"
#include "nodes_fixture.h"
#include "runtime/sys/paths.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "shots.h"
#include "ui_fixture.h"

namespace {

using xb::Value;

class ItemsTest : public kxtest::UiTest {
protected:
    ItemsTest() {
        useDataFolder();
        xb::registerProcs(kx::kItemProcs);
        makeTable("product");
        makeTable("prodn");
        makeTable("stock2");
        makeTable("order");
        makeTable("area");
        addRow({{"ACE", Value::str("%0001")}, {"ANE", Value::str("HSN 1001")}});
        makeTable("master");
        addRow({{"MCE", Value::str("G0001")}, {"MNE", Value::str("SALES 18%")}, {"GP1", Value::str("0")}});
        xb::assignMemvar("MTRADE", Value::str("G"));  // the trading schedules, as the firm's opening sets them
    }

    void addItem(const char* code, const char* name, const char* brief = "") {
        xb::dbSelectArea("product");
        addRow({{"IIC", Value::str(code)}, {"IIN", Value::str(name)}, {"PDCODE", Value::str(brief)}});
    }
    // The live product rows as "code name".
    std::vector<std::string> items() {
        std::vector<std::string> out;
        xb::dbSelectArea("product");
        xb::dbSetOrder(1);
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (!xb::deleted()) out.push_back(xb::fieldGet("IIC").s() + " " + xb::rtrim(xb::fieldGet("IIN").s()));
        return out;
    }
    std::string field(const char* code, const char* name) {
        xb::dbSelectArea("product");
        xb::dbSetOrder(1);
        if (!xb::dbSeek(Value::str(code), 0) || xb::deleted()) return "<none>";
        Value v = xb::fieldGet(name);
        return v.type() == xb::Type::Num ? std::to_string(v.n()) : v.s();
    }
    bool sawMessage(const std::string& text) {
        for (const auto& s : rec.shots)
            for (int r = 20; r < 25; ++r)
                if (s.has(r, text)) return true;
        return false;
    }
};

TEST_F(ItemsTest, LastItemProposesTheFirstFreeCode) {
    struct Case {
        std::vector<const char*> codes;
        const char* want;
    };
    const std::vector<Case> cases = {
        {{}, "00001"},                           // the first item of an empty firm
        {{"00001", "00002", "00004"}, "00003"},  // the first gap
        {{"00001", "00002"}, "00003"},           // after the last
        {{"00999"}, "01001"},                    // a pair whose first item ends at 999 is full
        {{"00999", "01001", "01002"}, "01003"},
        {{"00001", "00999"}, "01001"},           // the pair's highest item has reached 999
        {{"00001", "00003", "00998"}, "00002"},  // below that, the first gap
        {{"A0001"}, "00001"},
    };
    for (const Case& c : cases) {
        xb::dbSelectArea("product");
        xb::dbSetOrder(0);
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
            ASSERT_TRUE(xb::rLock());
            xb::fieldPut("IIC", Value::str("zzzzz"));  // out of the way of every proposal
            xb::dbDelete();
            xb::dbUnlock();
        }
        for (const char* code : c.codes) addItem(code, "X");
        Value slot;
        xb::ArgList a;
        a.addRef(slot);
        xb::callProc("LASTITEM", std::move(a));
        EXPECT_EQ(slot.s(), c.want) << c.codes.size();
    }
}

TEST_F(ItemsTest, LongDescriptionIsCutAtBreaksAndAt65AndReadBackWhole) {
    const std::string long70(70, 'x');
    struct Case {
        std::string text;
        std::vector<std::string> rows;  // D1 + "|" + LNBR
    };
    const std::vector<Case> cases = {
        {"first line\r\nsecond\x8D\nthird", {"first line|\r\n", "second|\x8D\n", "third|"}},
        {long70, {std::string(65, 'x') + "|", "xxxxx|"}},
        {std::string(150, 'y'), {std::string(65, 'y') + "|", std::string(65, 'y') + "|", std::string(20, 'y') + "|"}},
        {"a\rb", {"a\rb|"}},  // a carriage return without a line feed is text
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        kx::DNARA("00007", text, "0");
        xb::dbSelectArea("prodn");
        std::vector<std::string> rows;
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (!xb::deleted() && xb::fieldGet("IIC").s() == "00007")
                rows.push_back(xb::rtrim(xb::fieldGet("D1").s()) + "|" + xb::rtrim(xb::fieldGet("LNBR").s()));
        EXPECT_EQ(rows, c.rows);
        std::string back;
        kx::DNARA("00007", back, "1");
        EXPECT_EQ(back, c.text);
    }
    // Rewriting reuses the freed rows: three rows were the most ever written.
    xb::dbSelectArea("prodn");
    EXPECT_EQ(xb::lastRec(), 3u);
}

// Keys that answer every question of a new item with Enter (blank/zero) after the name.
std::string restOfScreen(int questionsLeft) {
    std::string s;
    for (int i = 0; i < questionsLeft; ++i) s += "{Enter}";
    return s;
}
// The questions after the name on a firm without a business type: five description lines,
// creation date, location and type; the GST screen's seven; the sixteen units and prices; the
// groups box's seven (no position without a size group); the second screen's twenty-two.
constexpr int kBeforeGst = 8;
constexpr int kGstCount = 7;
constexpr int kMainCount = 16;
constexpr int kGroupsCount = 7;
constexpr int kAfterName = kBeforeGst + kGstCount + kMainCount + kGroupsCount + 22;
// The descriptions, date, location and type, answered as they stand.
const std::string kToGst = restOfScreen(kBeforeGst);
// The GST screen's questions answered as they stand.
const std::string kGstScreen = restOfScreen(kGstCount);
// The keys of the n-th new item "Tea n": the UQC's answer, the goods heads', then the HSN code's,
// the other questions as they stand, stored with Y.
std::string itemThroughHsn(int n, const std::string& heads, const std::string& hsn,
                           const std::string& uqc = "{Enter}") {
    return "{Enter}{Enter}Tea " + std::to_string(n) + "{Enter}" + kToGst + uqc + "{Enter}" + heads +
           restOfScreen(kGstCount - 4) + restOfScreen(kMainCount + kGroupsCount + 1) + hsn + restOfScreen(20) +
           "Y{Esc}";
}

TEST_F(ItemsTest, NewItemIsStoredWithItsUnitsPackingAndTaxHeadsAfterConfirm) {
    addItem("00001", "SUGAR");
    const std::vector<kxtest::Answer> keys{
        {"code: blank, new item 00002", "{Enter}"},
        {"brief", "SALT1{Enter}"},
        {"name", "Salt 1kg{Enter}"},
        {"D1 .. D5, creation date, location, type", kToGst},
        {"GST screen: UQC", "{Enter}"},
        {"UQCNO", "{Enter}"},
        {"heads: SGST and IGST on sale",
         "G0001"
         "G0001"},
        {"heads: SGST and IGST on purchase", "{Enter}{Enter}"},
        {"ITC", "Y"},
        {"UT1", "kg{Enter}"},
        {"REO", "5{Enter}"},
        {"RTDC", "2"},
        {"IPE2", "12{Enter}"},
        {"ODQTY", "{Enter}"},
        {"UT2", "bag{Enter}"},
        {"NT2", "50{Enter}"},
        {"DUT: split units, Yes", "{Right}{Enter}"},
        {"DEC_SPR", "2"},
        {"IPE1", "15{Enter}"},
        {"LEDT, IPE1A, IPE3, PGC", "{Enter}{Enter}{Enter}{Enter}"},
        {"MRP", "20{Enter}"},
        {"GDISC", "2.5{Enter}"},
        {"NODC", "3"},
        {"groups 0, 1, 2", "{Enter}{Enter}{Enter}"},
        {"BULK", "box{Enter}"},
        {"IGP6", "10{Enter}"},
        {"stock and size groups", "{Enter}{Enter}"},
        {"second screen: VAT group", "{Enter}"},
        {"HSNCODE", "%0001{Enter}"},
        {"entry units of sales, purchases and stock vouchers", restOfScreen(11)},
        {"RUNIT", "pkt{Enter}"},
        {"DIM1 .. DIM4", restOfScreen(4)},
        {"MAXL", "500{Enter}"},
        {"LOTDTL, ECC, EXTU", "{Enter}{Enter}{Enter}"},
        {"confirm", "y"},
        {"next code: leave", "{Esc}"},
    };
    ASSERT_TRUE(h.run(keys, [] { kx::AIPRG1(); })) << h.stoppedAt() << "\n" << h.dump();
    EXPECT_EQ(items(), (std::vector<std::string>{"00001 SUGAR", "00002 Salt 1kg"}));
    EXPECT_EQ(xb::rtrim(field("00002", "PDCODE")), "SALT1");
    EXPECT_EQ(xb::rtrim(field("00002", "UT1")), "KG");
    EXPECT_EQ(xb::rtrim(field("00002", "RUNIT")), "PKT");
    EXPECT_DOUBLE_EQ(std::stod(field("00002", "MAXL")), 500);
    EXPECT_DOUBLE_EQ(std::stod(field("00002", "GDISC")), 2.5);
    EXPECT_EQ(xb::rtrim(field("00002", "UT2")), "BAG");
    EXPECT_DOUBLE_EQ(std::stod(field("00002", "NT2")), 50);
    EXPECT_EQ(field("00002", "DUT"), "1");
    EXPECT_TRUE(sawMessage("Show quantity in split units"));
    EXPECT_EQ(xb::rtrim(field("00002", "BULK")), "BOX");
    EXPECT_DOUBLE_EQ(std::stod(field("00002", "IGP6")), 10);
    EXPECT_DOUBLE_EQ(std::stod(field("00002", "IPE1")), 15);
    EXPECT_DOUBLE_EQ(std::stod(field("00002", "NODC")), 3);
    EXPECT_EQ(field("00002", "HSNCODE"), "%0001");
    EXPECT_EQ(field("00002", "SGSTSALE"), "G0001");
    EXPECT_EQ(field("00002", "ITCYES"), "Y");
    EXPECT_EQ(field("00002", "PBASE"), "0");
}

// Client "C" writes more details of the item in a box after its location: Enter ends a row, a row
// wraps at 65; Ctrl-W keeps them and the item's Y writes them, Esc in the box or at the confirm
// leaves the stored rows as they were.
TEST_F(ItemsTest, ClientCWritesMoreDetailsWithTheItem) {
    addItem("00001", "SUGAR");
    std::string old = "old row";
    kx::DNARA("00001", old, "0");
    const Value client = xb::Var("MVLX").exists() ? xb::Var("MVLX").get() : Value::str(" ");
    xb::Var("MVLX").setPublic(Value::str("C"));
    const std::string erase = "{Backspace}{Backspace}{Backspace}{Backspace}{Backspace}{Backspace}{Backspace}";
    const std::string wrapped(70, 'w');
    struct Case {
        const char* name;
        std::string box, confirm, stored;
        size_t rows;
    } cases[] = {
        {"Esc in the box keeps the rows", erase + "new{Esc}", "Y", "old row", 1},
        {"Esc at the confirm writes nothing", erase + "new{Ctrl-W}", "{Esc}Y", "old row", 1},
        {"three rows saved with Ctrl-W and Y", erase + "first{Enter}second{Enter}third{Ctrl-W}", "Y",
         "first\r\nsecond\r\nthird", 3},
        {"a row wraps at 65", "{Enter}" + wrapped + "{Ctrl-W}", "Y", "first\r\nsecond\r\nthird\r\n" + wrapped, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rec.shots.clear();
        const std::string keys = "00001{Enter}{Enter}" + restOfScreen(5 + 1) + "{Enter}" + c.box +
                                 restOfScreen(kAfterName - 8 + 1) + c.confirm + "{Esc}";
        ASSERT_TRUE(h.run(keys, [] { kx::AIPRG1(); })) << h.dump();
        EXPECT_TRUE(sawMessage("Control-W= To Save and Exit,<ESC>=EXIT without Save")) << h.dump();
        std::string back;
        kx::DNARA("00001", back, "1");
        EXPECT_EQ(back, c.stored);
        std::vector<double> seqs;
        xb::dbSelectArea("prodn");
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (!xb::deleted() && xb::fieldGet("IIC").s() == "00001") seqs.push_back(xb::fieldGet("SEQ").n());
        std::sort(seqs.begin(), seqs.end());
        ASSERT_EQ(seqs.size(), c.rows);
        for (size_t i = 0; i < seqs.size(); ++i) EXPECT_EQ(seqs[i], double(i + 1));
    }
    xb::Var("MVLX").setPublic(client);
}

TEST_F(ItemsTest, NumericCodesWithItmCountOnFrom10001) {
    addItem("10001", "TAKEN");
    ::setenv("itm", "Y", 1);
    const std::string rest = restOfScreen(kAfterName) + "Y";
    const bool ok =
        h.run("{Enter}{Enter}Tea{Enter}" + rest + "{Enter}{Enter}Coffee{Enter}" + rest + "{Esc}", [] { kx::AIPRG1(); });
    ::unsetenv("itm");
    ASSERT_TRUE(ok) << h.dump();
    EXPECT_EQ(items(), (std::vector<std::string>{"10001 TAKEN", "10002 Tea", "10003 Coffee"}));
}

TEST_F(ItemsTest, EscOnAQuestionStoresNothing) {
    // With entries typed, Esc asks before they are thrown away.
    ASSERT_TRUE(h.run("{Enter}AB{Enter}Almonds{Enter}{Esc}Y{Esc}", [] { kx::AIPRG1(); })) << h.dump();
    EXPECT_TRUE(sawMessage("Press <Y> to exit without save"));
    EXPECT_TRUE(items().empty());
}

TEST_F(ItemsTest, EscAsksBeforeTypedEntriesAreThrownAway) {
    struct Case {
        const char* label;
        std::string keys;  // after the blank code of a new item
        bool asked;
        std::vector<std::string> stored;
    };
    const std::string toSecond = kToGst + kGstScreen + restOfScreen(kMainCount + kGroupsCount);
    const std::vector<Case> cases = {
        {"nothing typed: Esc leaves at once", "{Esc}{Esc}", false, {}},
        {"Esc on the second screen, N: the entries stay and are saved",
         "{Enter}Tea{Enter}" + toSecond + "{Esc}N" + restOfScreen(22) + "Y{Esc}",
         true,
         {"00001 Tea"}},
        {"Esc on the second screen, Y: nothing is stored",
         "{Enter}Coffee{Enter}" + toSecond + "{Esc}Y{Esc}",
         true,
         {"00001 Tea"}},
        {"Esc at the confirmation, Y: nothing is stored",
         "{Enter}Cocoa{Enter}" + toSecond + restOfScreen(22) + "{Esc}Y{Esc}",
         true,
         {"00001 Tea"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        rec.shots.clear();
        ASSERT_TRUE(h.run("{Enter}" + c.keys, [] { kx::AIPRG1(); })) << h.dump();
        EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
        EXPECT_EQ(sawMessage("Press <Y> to exit without save"), c.asked);
        EXPECT_EQ(items(), c.stored);
    }
}

// The HSN field takes the HSN code itself and shows it with its description; letters and F1 open
// the HSN list, letters at the first code they begin. The goods heads take letters the same way.
TEST_F(ItemsTest, HsnCodesAndGoodsHeadsAreTypedOrPickedFromTheirLists) {
    xb::dbSelectArea("area");
    addRow({{"ACE", Value::str("%0002")}, {"ANE", Value::str("30049099")}, {"ANE1", Value::str("MEDICINES")}});
    addRow({{"ACE", Value::str("%0005")}, {"ANE", Value::str("48202000")}, {"ANE1", Value::str("EXERCISE BOOKS")}});
    struct Case {
        const char* label;
        std::string heads, hsn;
        const char *head, *stored;
        const char* seen;  // on the screen while the item is asked
    };
    const Case cases[] = {
        {"the HSN code", "{Enter}{Enter}", "48202000{Enter}", "", "%0005", "48202000 EXERCISE"},
        {"letters of an HSN code", "{Enter}{Enter}", "4820{Enter}{Enter}", "", "%0005", "<ENTER>=Select HSN Code"},
        {"F1 on a blank HSN code", "{Enter}{Enter}", "{F1}{Enter}", "", "%0001", "<ENTER>=Select HSN Code"},
        {"the key of an HSN row", "{Enter}{Enter}", "%0002{Enter}", "", "%0002", "30049099 MEDICINE"},
        {"letters of a goods head", "SAL{Enter}{Enter}{Enter}", "{Enter}", "G0001", "", "<New Account Head>"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        rec.shots.clear();
        const std::string code = "0000" + std::to_string(++n);
        ASSERT_TRUE(h.run(itemThroughHsn(n, c.heads, c.hsn), [] { kx::AIPRG1(); })) << h.dump();
        EXPECT_EQ(h.keysLeft(), 0u) << h.dump();
        EXPECT_FALSE(sawMessage("does not exist"));
        EXPECT_EQ(xb::rtrim(field(code.c_str(), "HSNCODE")), c.stored);
        EXPECT_EQ(xb::rtrim(field(code.c_str(), "SGSTSALE")), c.head);
        bool seen = false;
        for (const auto& shot : rec.shots) seen = seen || kxtest::anywhere(shot, c.seen);
        EXPECT_TRUE(seen) << c.seen;
    }
}

// A code the HSN list lacks is added there: Ins in the list F1 opens asks the new row's code and
// description, stores it under the next key of the kind, and the item takes it; Esc in the new
// row adds nothing and the HSN code is asked again.
TEST_F(ItemsTest, InsInTheHsnListAddsTheCodeAndTheItemTakesIt) {
    xb::registerProcs(kx::kAreaProcs);
    xb::dbSelectArea("area");
    addRow({{"ACE", Value::str("%0002")}, {"ANE", Value::str("30049099")}, {"ANE1", Value::str("MEDICINES")}});
    struct Case {
        const char* label;
        std::string hsn;
        const char* stored;
        std::vector<std::string> hsnRows;  // the HSN list afterwards, key and code
    };
    const Case cases[] = {
        {"Ins, the new code and its description",
         "85395000{Enter}y{F1}{Ins}85395000{Enter}LED LAMPS{Enter}",
         "%0003",
         {"%0001 HSN 1001", "%0002 30049099", "%0003 85395000"}},
        {"Esc in the new row, then a code the list has",
         "{F1}{Ins}{Esc}30049099{Enter}",
         "%0002",
         {"%0001 HSN 1001", "%0002 30049099", "%0003 85395000"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        rec.shots.clear();
        const std::string code = "0000" + std::to_string(++n);
        ASSERT_TRUE(h.run(itemThroughHsn(n, "{Enter}{Enter}", c.hsn), [] { kx::AIPRG1(); })) << h.dump();
        EXPECT_EQ(h.keysLeft(), 0u) << h.dump();
        EXPECT_EQ(xb::rtrim(field(code.c_str(), "HSNCODE")), c.stored);
        std::vector<std::string> rows;
        xb::dbSelectArea("area");
        xb::dbSetOrder(1);
        for (xb::dbSeek(Value::str("%"), 1); !xb::eof() && xb::fieldGet("ACE").s()[0] == '%'; xb::dbSkip())
            rows.push_back(xb::fieldGet("ACE").s() + " " + xb::rtrim(xb::fieldGet("ANE").s()));
        EXPECT_EQ(rows, c.hsnRows);
    }
    // The typed code was refused before the list added it; the new row asked its code.
    xb::dbSelectArea("area");
    ASSERT_TRUE(xb::dbSeek(Value::str("%0003"), 0));
    EXPECT_EQ(xb::rtrim(xb::fieldGet("ANE1").s()), "LED LAMPS");
}

// The count of keys a script types: a {Name} or {Name n} is one key or n, any other character one.
size_t keysOf(const std::string& script) {
    size_t n = 0;
    for (size_t i = 0; i < script.size(); ++i) {
        if (script[i] != '{') {
            ++n;
            continue;
        }
        const size_t end = script.find('}', i);
        const size_t blank = script.find(' ', i);
        n += blank < end ? size_t(std::stoul(script.substr(blank + 1, end - blank - 1))) : 1;
        i = end;
    }
    return n;
}

// The key of a new code is taken again when the row is stored, under the table lock: a code of
// the kind that another node adds while the row is being typed does not make two rows of one key,
// and the item takes the key the row was stored under.
TEST_F(ItemsTest, ACodeAddedAtAnotherNodeMeanwhileLeavesTheNewRowTheNextKey) {
    xb::registerProcs(kx::kAreaProcs);
    kxtest::OtherNode other([](const std::function<void()>&) {
        xb::dbSelectArea("area");
        kx::FILELOCK();
        const std::string code = kx::nextAreaCode('%');
        kx::ADDREC();
        xb::fieldPut("ACE", Value::str(code));
        xb::fieldPut("ANE", Value::str("99999999"));
        xb::dbCommit();
        kx::UN_LOCK();
    });
    // The other node runs just before the Enter that stores the new row.
    const std::string typing = "{F1}{Ins}85395000{Enter}LED LAMPS";
    const std::string keys = itemThroughHsn(1, "{Enter}{Enter}", typing + "{Enter}");
    kxtest::HookAtKey hook(rec, keysOf(keys.substr(0, keys.find(typing) + typing.size())), [&] {
        other.start();
        other.finish();
    });
    ASSERT_TRUE(h.run(keys, [] { kx::AIPRG1(); })) << h.dump();
    ASSERT_TRUE(hook.done());
    ASSERT_TRUE(other.finish());
    bool shown = false;
    for (const auto& shot : rec.shots) shown = shown || kxtest::anywhere(shot, "Code : %0002");
    EXPECT_TRUE(shown);  // the key the screen proposed, taken meanwhile
    std::vector<std::string> rows;
    xb::dbSelectArea("area");
    xb::dbSetOrder(1);
    for (xb::dbSeek(Value::str("%"), 1); !xb::eof() && xb::fieldGet("ACE").s()[0] == '%'; xb::dbSkip())
        rows.push_back(xb::fieldGet("ACE").s() + " " + xb::rtrim(xb::fieldGet("ANE").s()));
    EXPECT_EQ(rows, (std::vector<std::string>{"%0001 HSN 1001", "%0002 99999999", "%0003 85395000"}));
    EXPECT_EQ(xb::rtrim(field("00001", "HSNCODE")), "%0003");
}

// The UQC is typed as the unit code, or F1 opens the list of the unit codes (in the order of
// their descriptions), where Ins adds one; the item takes the unit code of the row.
TEST_F(ItemsTest, UqcIsTypedOrTakenFromItsListWhereInsAddsOne) {
    xb::registerProcs(kx::kAreaProcs);
    xb::dbSelectArea("area");
    addRow({{"ACE", Value::str("^0001")}, {"ANE", Value::str("NOS")}, {"ANE1", Value::str("NUMBERS")}});
    addRow({{"ACE", Value::str("^0002")}, {"ANE", Value::str("KGS")}, {"ANE1", Value::str("KILOGRAMS")}});
    struct Case {
        const char* label;
        std::string uqc;
        const char* stored;
    };
    const Case cases[] = {
        {"typed", "NOS{Enter}", "NOS"},
        {"F1, the first row", "{F1}{Enter}", "KGS"},
        {"F1, Ins, a new unit code", "{F1}{Ins}BTL{Enter}", "BTL"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string code = "0000" + std::to_string(++n);
        ASSERT_TRUE(h.run(itemThroughHsn(n, "{Enter}{Enter}", "{Enter}", c.uqc), [] { kx::AIPRG1(); })) << h.dump();
        EXPECT_EQ(h.keysLeft(), 0u) << h.dump();
        EXPECT_EQ(xb::rtrim(field(code.c_str(), "UQC")), c.stored);
    }
    xb::dbSelectArea("area");
    xb::dbSetOrder(1);
    ASSERT_TRUE(xb::dbSeek(Value::str("^0003"), 0));
    EXPECT_EQ(xb::rtrim(xb::fieldGet("ANE").s()), "BTL");
}

TEST_F(ItemsTest, RefusedAnswersKeepTheQuestionOpenWithTheirMessages) {
    addItem("00001", "SUGAR", "SUG");
    addItem("00002", "RICE");
    struct Case {
        std::string keys;  // after the blank code
        const char* message;
    };
    const std::vector<Case> cases = {
        {"00002{Enter}y{Esc}{Esc}", "Reserve code for RICE specify new one"},
        {"SUG{Enter}y{Esc}{Esc}", "Code already defined for SUGAR specify new one"},
        {"{Enter}RICE{Enter}n{Esc}{Esc}", "Duplicate item name:Press <Y> to accept any-way"},
        {"{Enter}Tea{Enter}" + kToGst + kGstScreen + "{Enter}{Enter}9y{Esc}Y{Esc}", "Invalid decimal no."},
        {"{Enter}Tea{Enter}" + kToGst + kGstScreen + restOfScreen(kMainCount + kGroupsCount + 1) +
             "%0009{Enter}y{Esc}Y{Esc}",
         "Such hsncode does not exist"},
        {"{Enter}Tea{Enter}" + kToGst + "{Enter}{Enter}G0009y{Esc}Y{Esc}", "Such account not exists"},
    };
    for (const Case& c : cases) {
        rec.shots.clear();
        ASSERT_TRUE(h.run("{Enter}" + c.keys, [] { kx::AIPRG1(); })) << c.message << h.dump();
        EXPECT_TRUE(sawMessage(c.message)) << c.message;
        EXPECT_EQ(items().size(), 2u) << c.message;
    }
}

TEST_F(ItemsTest, ChangingAnItemRewritesItsRecord) {
    addItem("00001", "SUGAR");
    std::string keys =
        "00001"
        "{Enter}"
        "White sugar{Enter}";
    keys += restOfScreen(kAfterName) + "Y{Esc}";
    ASSERT_TRUE(h.run(keys, [] { kx::AIPRG1(); })) << h.dump();
    EXPECT_EQ(items(), (std::vector<std::string>{"00001 White sugar"}));
    ASSERT_TRUE(h.run("00009y{Esc}", [] { kx::AIPRG1(); }));
    EXPECT_TRUE(sawMessage("Such Item does not exist"));
}

// The item sought opens for change at once (no question of its own comes between); an item is
// deleted from the look-up list with Del and Y.
TEST_F(ItemsTest, SoughtItemOpensForChangeAndTheListDeletesIt) {
    xb::dbSelectArea("product");
    for (const char* item : {"00001SUGAR", "00002RICE"})
        addRow(
            {{"IIC", Value::str(std::string(item, 5))}, {"IIN", Value::str(item + 5)}, {"IIN1", Value::str(item + 5)}});
    kx::registerMastersProcs();  // the list's line layouts
    ASSERT_TRUE(h.run("00002{Esc}{Esc}", [] { kx::AIPRG1(); })) << h.dump();
    bool opened = false;
    for (const auto& shot : rec.shots) {
        EXPECT_FALSE(shot.has(23, "To modify")) << "no invented question";
        if (shot.has(23, "Enter Brief name/User code of product") && shot.has(2, "00002"))
            opened = opened || (shot.has(5, "RICE") && !shot.has(5, "SUGAR"));
    }
    EXPECT_TRUE(opened);
    EXPECT_EQ(items().size(), 2u);

    rec.shots.clear();
    ASSERT_TRUE(h.run("RI{Enter}{Del}Yx{Esc}", [] { kx::AIPRG1(); })) << h.dump();
    EXPECT_TRUE(sawMessage("Are you sure for deletion <Y>"));
    EXPECT_TRUE(sawMessage("Product code successfully removed"));
    EXPECT_EQ(items(), (std::vector<std::string>{"00001 SUGAR"}));
}

// Fewer letters than a code open the look-up list of the items at those letters; the item chosen
// there is the one offered for change, and Esc in the list goes back to the search.
TEST_F(ItemsTest, SearchLettersOpenTheListAtThem) {
    xb::dbSelectArea("product");
    for (const char* item : {"00001SUGAR", "00002RICE", "00003SALT"})  // the list's order is by IIN1
        addRow(
            {{"IIC", Value::str(std::string(item, 5))}, {"IIN", Value::str(item + 5)}, {"IIN1", Value::str(item + 5)}});
    kx::registerMastersProcs();  // the list's line layouts
    ASSERT_TRUE(h.run("SA{Enter}{Enter}{Esc}{Esc}", [] { kx::AIPRG1(); })) << h.dump();
    bool listed = false, offered = false;
    for (const auto& shot : rec.shots) {
        for (int r = 3; r < 22; ++r) listed = listed || (shot.has(r, "SALT") && shot.has(r + 1, "SUGAR"));
        if (shot.has(23, "Enter Brief name/User code of product")) {
            offered = true;
            EXPECT_TRUE(shot.has(2, "00003")) << "the item chosen in the list";
        }
    }
    EXPECT_TRUE(listed) << "the list stands at the letters";
    EXPECT_TRUE(offered);
    EXPECT_EQ(h.keysLeft(), 0u);

    rec.shots.clear();
    ASSERT_TRUE(h.run("RI{Enter}{Esc}{Esc}", [] { kx::AIPRG1(); })) << h.dump();
    for (const auto& shot : rec.shots) EXPECT_FALSE(shot.has(23, "Enter Brief name/User code of product"));
    EXPECT_EQ(h.keysLeft(), 0u);
}

// Every value is checked against the table's fields before the first write: an item whose figure
// the table cannot hold is not written at all.
TEST_F(ItemsTest, ItemWithAFigureTheTableCannotHoldIsNotWritten) {
    xb::dbSelectArea("product");
    std::vector<xb::FieldDef> narrow = xb::dbStruct();
    xb::dbCloseArea();
    for (auto& f : narrow)
        if (f.name == "REO") f.len = 5;  // 9.999 at most, though the screen's picture takes more
    makeOddTable("product", narrow, kxtest::tableIndexes("product"));
    addItem("00001", "SUGAR");
    ASSERT_TRUE(h.run("{Enter}{Enter}Tea{Enter}" + kToGst + kGstScreen + "{Enter}123456{Enter}" +
                          restOfScreen(kAfterName - kBeforeGst - kGstCount - 2) + "Yx{Esc}Y{Esc}",
                      [] { kx::AIPRG1(); }))
        << h.dump();
    EXPECT_TRUE(sawMessage("Figure too large for REO"));
    EXPECT_EQ(items(), (std::vector<std::string>{"00001 SUGAR"}));
    xb::dbSelectArea("product");
    EXPECT_EQ(xb::lastRec(), 1u);
    // The same for a change of an existing item: its name stays.
    ASSERT_TRUE(h.run("00001{Enter}Salt{Enter}" + kToGst + kGstScreen + "{Enter}123456{Enter}" +
                          restOfScreen(kAfterName - kBeforeGst - kGstCount - 2) + "Yx{Esc}Y{Esc}",
                      [] { kx::AIPRG1(); }))
        << h.dump();
    EXPECT_EQ(items(), (std::vector<std::string>{"00001 SUGAR"}));
}

// Another node changes the item while it is being edited here: the save tells so and shows the
// item as stored instead of overwriting it.
TEST_F(ItemsTest, ItemChangedAtAnotherNodeIsShownAgainNotOverwritten) {
    addItem("00001", "SUGAR");
    kxtest::OtherNode other([this](const std::function<void()>&) {
        if (field("00001", "IIN") == "<none>" || !xb::rLock()) ::_exit(3);
        xb::fieldPut("IIN", Value::str("BROWN SUGAR"));
        xb::dbCommit();
        xb::dbUnlock();
    });
    // Code (5 keys), brief, name (12), the other questions; the other node runs before Y.
    kxtest::HookAtKey hook(rec, 5 + 1 + 12 + kAfterName, [&] {
        other.start();
        other.finish();
    });
    ASSERT_TRUE(h.run("00001{Enter}White sugar{Enter}" + restOfScreen(kAfterName) + "Yx{Esc}{Esc}", [] {
        kx::AIPRG1();
    })) << h.dump();
    ASSERT_TRUE(hook.done());
    ASSERT_TRUE(other.finish());
    EXPECT_TRUE(sawMessage("changed at another node"));
    EXPECT_EQ(items(), (std::vector<std::string>{"00001 BROWN SUGAR"}));
    bool reloaded = false;
    for (const auto& shot : rec.shots) reloaded = reloaded || shot.has(5, "BROWN SUGAR");
    EXPECT_TRUE(reloaded);
}

TEST_F(ItemsTest, DeletionIsRefusedForAnItemWithTotalsOrOrders) {
    addItem("00001", "SOLD");
    addItem("00002", "ORDERED");
    addItem("00003", "UNUSED");
    addItem("00004", "ONLY GODOWN ROWS");
    xb::dbSelectArea("stock2");
    addRow({{"CTE", Value::str("0")},
            {"CDE", Value::str("00001")},
            {"DTE", Value::str("202504")},
            {"DRAT", Value::num(2, 3)}});
    addRow({{"CTE", Value::str("7")}, {"CDE", Value::str("00004")}, {"CRAT", Value::num(5, 3)}});
    xb::dbSelectArea("order");
    addRow({{"OPC", Value::str("00002")}});
    struct Case {
        const char* code;
        const char* message;
        bool removed;
    };
    const std::vector<Case> cases = {
        {"00001", "Product code can't be removed due to previous handling,Press any key", false},
        {"00002", "Product code can't be removed due to previous handling,Press any key", false},
        {"00003", "Product code successfully removed", true},
        {"00004", "Product code successfully removed", true},  // godown day rows do not count
    };
    for (const Case& c : cases) {
        rec.shots.clear();
        field(c.code, "IIN");  // stands on it, as the look-up list leaves it
        ASSERT_TRUE(h.run("Yx", [] { kx::AIPRG1("N", "D"); })) << c.code << h.dump();
        EXPECT_TRUE(sawMessage(c.message)) << c.code;
        EXPECT_EQ(field(c.code, "IIN") == "<none>", c.removed) << c.code;
    }
    // Not confirming keeps the item; the look-up's action "D" deletes the current item.
    addItem("00005", "KEPT");
    field("00005", "IIN");
    ASSERT_TRUE(h.run("N", [] { kx::AIPRG1("N", "D"); }));
    EXPECT_NE(field("00005", "IIN"), "<none>");
    field("00005", "IIN");
    ASSERT_TRUE(h.run("Yx", [] { kx::AIPRG1("N", "D"); }));
    EXPECT_EQ(field("00005", "IIN"), "<none>");
}

double gRate = 0;
const char* gType = "0";
Value stubRate(xb::Args&) { return Value::num(gRate, 2); }
Value stubType(xb::Args&) { return Value::str(gType); }

TEST_F(ItemsTest, TaxPaidRateGivesThePriceWithoutTheTax) {
    kxtest::ProcStub rate("GETTAXRATE", stubRate);
    kxtest::ProcStub type("GETTAXTYPE", stubType);
    struct Case {
        double r;
        const char* type;
        const char* keys;
        int dec;
        double want;
    };
    const std::vector<Case> cases = {
        {18, "0", "118{Enter}", 2, 100.00},  // 118 paid: 18 of tax
        {12, "0", "100{Enter}", 2, 89.29},   // tax 10.71
        {12, "0", "100{Enter}", 0, 89},      // rounded to the selling decimals
        {5, "1", "250{Enter}", 2, 250},      // tax types 1 and 2 take the paid rate
        {0, "0", "", 2, 7},                  // a head without tax: nothing asked, nothing changed
        {18, "0", "{Esc}", 2, 7},            // Esc keeps the price
    };
    for (const Case& c : cases) {
        gRate = c.r;
        gType = c.type;
        Value price = Value::num(7, 2);
        xb::ArgList a;
        a.addRef(price);
        a.add(Value::str("G0001"));
        a.add(Value::num(c.dec));
        a.add(Value::num(5));
        a.add(Value::num(10));
        ASSERT_TRUE(h.run(c.keys, [&] { xb::callProc("TAXPAID0", std::move(a)); })) << c.keys;
        EXPECT_NEAR(price.n(), c.want, 0.0001) << c.r << " " << c.keys;
    }
}

}  // namespace

namespace {

using xb::Value;

// From the menu, U and D at the confirmation go to the item before or after in name order.
TEST_F(ItemsTest, UAndDGoToTheNeighboursInNameOrder) {
    addItem("00001", "SUGAR");
    addItem("00002", "RICE");
    addItem("00003", "SALT");
    const std::string all = restOfScreen(kAfterName + 2);  // every answer kept
    ASSERT_TRUE(h.run("00003" + all + "D" + all + "U" + all + "U" + all + "{Esc}{Esc}", [] { kx::AIPRG1(); }))
        << h.dump();
    std::vector<std::string> confirmed;
    for (const auto& shot : rec.shots)
        if (shot.has(23, "Press <Y>=To confirm  <U>=Prev.item  <D>=Next item  <R>=Repeat") &&
            (confirmed.empty() || !shot.has(2, confirmed.back())))
            confirmed.push_back(shot.text(2, 16, 5));
    EXPECT_EQ(confirmed, (std::vector<std::string>{"00003", "00001", "00003", "00002"}));
    EXPECT_EQ(h.keysLeft(), 0u);
    EXPECT_EQ(items(), (std::vector<std::string>{"00001 SUGAR", "00002 RICE", "00003 SALT"}));
}

// R stores the item and copies it to the firms picked: appended where the code is new, and where
// it is there already changed only after Y. A firm row whose folder is not one plain name is
// never reached.
TEST_F(ItemsTest, RepeatCopiesTheItemToAnotherFirmChangingItsItemOnlyAfterY) {
    addItem("00001", "SUGAR");
    xb::declarePublic("ZDI", Value::str("C:"));
    xb::declarePublic("XDI", Value::str("C:\\FIRMA"));
    xb::declarePublic("YDI", Value::str("C:"));
    xb::declarePublic("TFIRMS", Value::str(""));
    std::filesystem::create_directories(xb::hostPath("C:\\FIRMB", true));
    makeTable("sysmain");
    for (const auto& [vn, di] : {std::pair{"cA", "FIRMA"}, std::pair{"cB", "FIRMB"}, std::pair{"cC", "..\\X"}})
        addRow({{"VN", Value::str(vn)}, {"VV", Value::str(std::string("FIRM ") + vn)}, {"DI", Value::str(di)}});
    addRow({{"VN", Value::str("u0")}, {"VV", Value::str("NOT A FIRM")}});
    // Firm B's items: the table and its indexes made beside this firm's, then closed (the repeat
    // opens them for itself).
    ASSERT_TRUE(xb::dbCreate("C:\\FIRMB\\product", kxtest::tableFields("product")));
    ASSERT_TRUE(xb::dbUseArea(true, "C:\\FIRMB\\product", "PRODB", 1));
    for (const auto& [file, key] : kxtest::tableIndexes("product"))
        ASSERT_TRUE(xb::dbCreateIndex("C:\\FIRMB\\" + file, key)) << file;
    xb::dbCloseArea();
    // B's items as "code name".
    const auto itemsOfB = [] {
        std::vector<std::string> out;
        const int here = xb::currentArea();
        EXPECT_TRUE(xb::dbUseArea(true, "C:\\FIRMB\\product", "PRODB", true));
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (!xb::deleted()) out.push_back(xb::fieldGet("IIC").s() + " " + xb::rtrim(xb::fieldGet("IIN").s()));
        xb::dbCloseArea();
        xb::dbSelectArea(here);
        return out;
    };
    const auto edit = [](const std::string& name) {
        return "00001{Enter}{Ctrl-Y}" + name + "{Enter}" + restOfScreen(kAfterName) + "R";
    };
    // Firm B is the second row of the window: marked, then G proceeds. Firms A (this one) and C
    // (a folder outside the data root) together with B: only B is written.
    const std::string pickB = "{Down}{Enter}G", pickAll = "A";
    ASSERT_TRUE(h.run(edit("White sugar") + pickB + "{Esc}", [] { kx::AIPRG1(); })) << h.dump();
    EXPECT_EQ(items(), (std::vector<std::string>{"00001 White sugar"}));
    EXPECT_EQ(itemsOfB(), (std::vector<std::string>{"00001 White sugar"}));

    rec.shots.clear();
    ASSERT_TRUE(h.run(edit("Brown sugar") + pickAll + "N{Enter}{Esc}", [] { kx::AIPRG1(); })) << h.dump();
    EXPECT_TRUE(sawMessage("Item code 00001 already found,<Y>= to change description,"));
    EXPECT_TRUE(sawMessage("Firm C has no data folder"));
    EXPECT_EQ(items(), (std::vector<std::string>{"00001 Brown sugar"}));
    EXPECT_EQ(itemsOfB(), (std::vector<std::string>{"00001 White sugar"}));

    ASSERT_TRUE(h.run(edit("Brown sugar") + pickB + "Y{Esc}", [] { kx::AIPRG1(); })) << h.dump();
    EXPECT_EQ(itemsOfB(), (std::vector<std::string>{"00001 Brown sugar"}));
    EXPECT_EQ(h.keysLeft(), 0u);
}

}  // namespace

namespace {

using xb::Value;

using kxtest::anywhere;

// The GST heads are asked on a screen of their own, in a box over the main screen; the HSN code
// and the other details on the second screen, which takes the main screen's place.
TEST_F(ItemsTest, GstScreenAndSecondScreenStandApartFromTheMainScreen) {
    ASSERT_TRUE(h.run("{Enter}{Enter}Tea{Enter}" + restOfScreen(kAfterName) + "Y{Esc}", [] { kx::AIPRG1(); }))
        << h.dump();
    struct Case {
        const char* prompt;
        std::vector<const char*> shown, hidden;
    };
    const std::vector<Case> cases = {
        {"Description line 1", {"Name", "First unit", "Selling price"}, {"GST details of product", "Other details"}},
        {"Enter UQC code of GST-System",
         {"GST details of product", "Sales head", "Input tax credit", "Name"},
         {"Other details", "HSN code"}},
        {"Enter first unit", {"First unit", "M.R.P."}, {"GST details of product", "Other details", "HSN code"}},
        {"Enter HSN code",
         {"Other details of product", "HSN code", "Display unit", "Tea"},
         {"First unit", "Selling price", "GST details of product"}},
    };
    for (const Case& c : cases) {
        bool seen = false;
        for (const auto& shot : rec.shots) {
            if (!shot.has(23, c.prompt)) continue;
            seen = true;
            for (const char* t : c.shown) EXPECT_TRUE(anywhere(shot, t)) << c.prompt << ": " << t;
            for (const char* t : c.hidden) EXPECT_FALSE(anywhere(shot, t)) << c.prompt << ": " << t;
        }
        EXPECT_TRUE(seen) << c.prompt;
    }
    EXPECT_EQ(items(), (std::vector<std::string>{"00001 Tea"}));
}

// The firm's settings of the item screen: its own caption of a field replaces the screen's, and a
// field of digit 1 is taken as it stands (the name is asked at once after the code).
TEST_F(ItemsTest, FirmCaptionsAndSettingsOfTheItemScreen) {
    xb::assignMemvar("XDI", Value::str("C:"));
    xb::assignMemvar("C_ZDI", Value::str("C:"));
    xb::assignMemvar("MVL", Value::str("A"));
    makeTable("sys2a");
    for (const auto& [nr, caption] :
         {std::pair{1, "Brief name"}, std::pair{2, "Name"}, std::pair{14, "UQC"}, std::pair{46, "HSN code"}})
        addRow({{"NN", Value::str("i0A")},
                {"NR", Value::num(nr)},
                {"R1", Value::num(18)},
                {"ND", Value::str(caption)},
                {"ND1", Value::str("")}});
    makeTable("customer");
    addRow({{"CCC", Value::str("i0A02")}, {"CA1", Value::str("ARTICLE")}});
    addRow({{"CCC", Value::str("i0A46")}, {"CA1", Value::str("TARIFF HEADING")}});
    struct Case {
        const char* digits;     // the firm's digit row; "" none
        const char* waitingAt;  // the question the screen waits at after the code
    };
    const std::vector<Case> cases = {
        {"", "Enter Brief name/User code of product"},
        {"1", "Enter searching name of product upto 50 letters"},
    };
    for (const Case& c : cases) {
        xb::dbSelectArea("customer");
        if (*c.digits) addRow({{"CCC", Value::str("jji0A")}, {"CA1", Value::str(c.digits)}});
        EXPECT_FALSE(h.run("{Enter}", [] { kx::AIPRG1(); })) << "waits for the next answer";
        EXPECT_NE(h.row(23).find(c.waitingAt), std::string::npos) << c.digits << "\n" << h.dump();
        EXPECT_NE(h.row(5).find("ARTICLE"), std::string::npos) << h.dump();
        EXPECT_EQ(h.row(5).find("Name"), std::string::npos) << h.dump();
    }
    // The caption on the second screen.
    rec.shots.clear();
    ASSERT_TRUE(h.run("{Enter}{Enter}Tea{Enter}" + restOfScreen(kAfterName) + "{Esc}Y{Esc}", [] { kx::AIPRG1(); }))
        << h.dump();
    bool second = false;
    for (const auto& shot : rec.shots)
        if (shot.has(23, "Enter HSN code")) second = shot.has(5, "TARIFF HEADING");
    EXPECT_TRUE(second);
    EXPECT_TRUE(items().empty());
}

// An item stored through the screen carries its name as the second name too, by which the item
// list is ordered: found there by its letters like the items of the setup.
TEST_F(ItemsTest, ItemStoredHereIsInTheItemListByItsSecondName) {
    kx::registerMastersProcs();  // the list's line layouts
    ASSERT_TRUE(h.run("{Enter}{Enter}Tea{Enter}" + restOfScreen(kAfterName) + "Y{Esc}", [] { kx::AIPRG1(); }))
        << h.dump();
    EXPECT_EQ(xb::rtrim(field("00001", "IIN1")), "Tea");
    rec.shots.clear();
    ASSERT_TRUE(h.run("Te{Enter}{Enter}{Esc}{Esc}", [] { kx::AIPRG1(); })) << h.dump();
    bool offered = false;
    for (const auto& shot : rec.shots)
        if (shot.has(23, "Enter Brief name/User code of product")) offered = offered || shot.has(2, "00001");
    EXPECT_TRUE(offered);
    // A change of the name carries the second name along.
    ASSERT_TRUE(h.run("00001{Enter}{Ctrl-Y}Green tea{Enter}" + restOfScreen(kAfterName) + "Y{Esc}", [] {
        kx::AIPRG1();
    })) << h.dump();
    EXPECT_EQ(xb::rtrim(field("00001", "IIN1")), "Green tea");
}

// The types, dates, currency, groups and second-screen fields of an item, each asked where the
// firm's business type calls for it, checked and stored: a hotel's room with its check-out rule
// and hour, a code-book currency and group, the stock and size groups with the position in the
// size group, the VAT group, an entry unit and the lot keeping; a vehicle model is kept lot-wise
// without the question.
TEST_F(ItemsTest, TypesGroupsAndSecondScreenFieldsAreAskedCheckedAndStored) {
    makeTable("sysfirm");
    addRow({{"VN", Value::str("9D")}, {"VV", Value::str("DOLLAR")}});
    addRow({{"VN", Value::str("0A")}, {"VV", Value::str("GROUP A")}});
    makeTable("area1");
    addRow({{"ACE", Value::str("C0001")}, {"ANE", Value::str("BEDDING")}});
    addRow({{"ACE", Value::str("L0001")}, {"ANE", Value::str("ROOM SIZES")}, {"IAMT", Value::num(3, 2)}});
    addRow({{"ACE", Value::str("U0001")}, {"ANE", Value::str("VAT 5")}});
    xb::assignMemvar("MFCODE", Value::str("d"));
    const std::vector<kxtest::Answer> room{
        {"code: blank, new item 00001", "{Enter}"},
        {"brief, name", "{Enter}Room 101{Enter}"},
        {"D1 .. D5, creation date, location", restOfScreen(7)},
        {"type: services", "{Down}{Down}{Down}{Enter}"},
        {"second type: rooms", "{Enter}"},
        {"check-out rule: time", "{Down}{Enter}"},
        {"check-out hour 25 refused, then 12", "25x12"},
        {"GST screen without purchase heads for services", restOfScreen(5)},
        {"units and prices up to the currency", restOfScreen(12)},
        {"currency D", "D"},
        {"MRP, discount, quantity decimals", restOfScreen(3)},
        {"group 0: A", "A"},
        {"groups 1 and 2, bulk unit and factor", restOfScreen(4)},
        {"stock group", "C0001"},
        {"size group", "L0001"},
        {"position 4 refused, then 2", "4{Enter}x2{Enter}"},
        {"VAT group", "U0001"},
        {"HSN code", "{Enter}"},
        {"sale qty unit: second unit", "{Down}{Enter}"},
        {"the other entry units, display unit, dimensions, maximum level", restOfScreen(16)},
        {"lot keeping: purchase-wise", "{Down}{Down}{Down}{Enter}"},
        {"ECC, extra unit", "{Enter}{Enter}"},
        {"confirm", "Y"},
        {"next code: leave", "{Esc}"},
    };
    ASSERT_TRUE(h.run(room, [] { kx::AIPRG1(); })) << h.stoppedAt() << "\n" << h.dump();
    EXPECT_TRUE(sawMessage("Invalid time/duration:"));
    EXPECT_TRUE(sawMessage("Invalid position no."));
    const std::string today = xb::dateToDtos(xb::today());
    const std::vector<std::pair<const char*, std::string>> want = {
        {"PBASE", "3"},    {"PBASE1", "0"},   {"CHKUNIT", "1"}, {"PGC", "D"},      {"IVC", "A"},
        {"IGP3", "C0001"}, {"IGP5", "L0001"}, {"IGP4", "2"},    {"VATG", "U0001"}, {"HSQTY", "1"},
        {"LOTDTL", "3"},   {"IDATE", today},  {"LEDT", today},
    };
    for (const auto& [name, value] : want) EXPECT_EQ(xb::alltrim(field("00001", name)), value) << name;
    EXPECT_DOUBLE_EQ(std::stod(field("00001", "CHKTIME")), 12);

    // A vehicle model: no check-out questions, its details asked in their box on the second
    // screen, kept lot-wise without being asked.
    xb::assignMemvar("MFCODE", Value::str("g"));
    rec.shots.clear();
    const std::vector<std::string> details = {"LMV", "ESCORTS", "1500 CC", "DIESEL", "3",    "1",   "1800",
                                              "700", "1100",    "0",       "0",      "2500", "OPEN"};
    std::string vehicle;
    for (const std::string& d : details) vehicle += d + "{Enter}";
    const std::vector<kxtest::Answer> tractor{
        {"code: blank, new item 00002; brief, name", "{Enter}{Enter}Tractor{Enter}"},
        {"descriptions up to the type, second type vehicle models", restOfScreen(8) + "{Enter}"},
        {"GST screen, units and prices, groups", restOfScreen(kGstCount + kMainCount + kGroupsCount)},
        {"vehicle model details", vehicle},
        {"the second screen without the lot keeping", restOfScreen(21)},
        {"confirm", "Y"},
        {"leave", "{Esc}"},
    };
    ASSERT_TRUE(h.run(tractor, [] { kx::AIPRG1(); })) << h.stoppedAt() << "\n" << h.dump();
    xb::assignMemvar("MFCODE", Value::str(" "));
    EXPECT_TRUE(sawMessage("Enter class of vehicle"));
    EXPECT_FALSE(sawMessage("Pickup option to maintain Lot/Batch/Serial of product qty"));
    EXPECT_FALSE(sawMessage("Pickup check-out rule of room"));
    EXPECT_EQ(field("00002", "PBASE1"), "0");
    EXPECT_EQ(field("00002", "LOTDTL"), "1");
    const char* const names[] = {"CLASS", "MAKER", "HPCC",      "FUEL",   "CYLINDER", "SEATING", "UNLADDEN",
                                 "FRONT", "REAR",  "OTHERAXLE", "TANDEM", "GROSSWT",  "TYPEBODY"};
    for (size_t k = 0; k < details.size(); ++k) EXPECT_EQ(xb::rtrim(field("00002", names[k])), details[k]) << names[k];

    // A size-rule item of business "e" takes its size rule from the code book; a letter the book
    // does not have opens its list.
    xb::dbSelectArea("sysfirm");
    addRow({{"VN", Value::str("\x97"
                              "A")},
            {"VV", Value::str("ROUND UP TO 3 INCHES")}});
    xb::assignMemvar("MFCODE", Value::str("e"));
    rec.shots.clear();
    const std::vector<kxtest::Answer> slab{
        {"code: blank, new item 00003; brief, name", "{Enter}{Enter}Granite{Enter}"},
        {"descriptions up to the type, second type size-rule items", restOfScreen(8) + "{Enter}"},
        {"size rule A", "A"},
        {"the rest kept", restOfScreen(kAfterName - 8)},
        {"confirm", "Y"},
        {"leave", "{Esc}"},
    };
    ASSERT_TRUE(h.run(slab, [] { kx::AIPRG1(); })) << h.stoppedAt() << "\n" << h.dump();
    xb::assignMemvar("MFCODE", Value::str(" "));
    EXPECT_TRUE(sawMessage("Enter size rule code of product"));
    EXPECT_EQ(field("00003", "SIZERULE"), "A");
}

}  // namespace

namespace {

using xb::Value;

// The goods heads are those of the item's schedules that serve the question's side: for goods the
// trading schedules' heads for sales or for purchases, for services the profit-and-loss heads.
TEST_F(ItemsTest, GoodsHeadsAreTheHeadsOfTheItemsScheduleForTheirSide) {
    xb::dbSelectArea("master");
    addRow({{"MCE", Value::str("G0002")}, {"MNE", Value::str("PURCHASE 18%")}, {"GP1", Value::str("2")}});
    addRow({{"MCE", Value::str("G0003")}, {"MNE", Value::str("SALES ONLY 18%")}, {"GP1", Value::str("1")}});
    addRow({{"MCE", Value::str("P0001")}, {"MNE", Value::str("SERVICE CHARGES")}});
    xb::assignMemvar("MPAL", Value::str("P"));
    const std::vector<kxtest::Answer> goods{
        {"code: blank, new item 00001; brief, name", "{Enter}{Enter}Tea{Enter}"},
        {"descriptions up to the type", kToGst},
        {"UQC, units per UQC", "{Enter}{Enter}"},
        {"sales head: a purchase head refused, then a sales head", "G0002xG0003"},
        {"sales head across states", "G0001"},
        {"purchase head: a sales-only head refused, then a purchase head", "G0003xG0002"},
        {"purchase head across states", "G0002"},
        {"the rest kept", "{Enter}" + restOfScreen(kMainCount + kGroupsCount + 22)},
        {"confirm", "Y"},
        {"leave", "{Esc}"},
    };
    ASSERT_TRUE(h.run(goods, [] { kx::AIPRG1(); })) << h.stoppedAt() << "\n" << h.dump();
    EXPECT_TRUE(sawMessage("Only goods heads of sales are permissible"));
    EXPECT_TRUE(sawMessage("Only goods heads of purchases are permissible"));
    const std::vector<std::pair<const char*, const char*>> want = {
        {"SGSTSALE", "G0003"}, {"IGSTSALE", "G0001"}, {"SGSTPURCH", "G0002"}, {"IGSTPURCH", "G0002"}};
    for (const auto& [name, value] : want) EXPECT_EQ(field("00001", name), value) << name;

    // A service takes the heads of the profit-and-loss schedules, not the trading heads.
    rec.shots.clear();
    const std::vector<kxtest::Answer> service{
        {"code: blank, new item 00002; brief, name", "{Enter}{Enter}Audit{Enter}"},
        {"descriptions, date, location", restOfScreen(7)},
        {"type: services", "{Down}{Down}{Down}{Enter}"},
        {"UQC, units per UQC", "{Enter}{Enter}"},
        {"sales head: a trading head refused, then a profit-and-loss head", "G0001xP0001"},
        {"the rest kept", restOfScreen(2 + kMainCount + kGroupsCount + 22)},
        {"confirm", "Y"},
        {"leave", "{Esc}"},
    };
    ASSERT_TRUE(h.run(service, [] { kx::AIPRG1(); })) << h.stoppedAt() << "\n" << h.dump();
    EXPECT_TRUE(sawMessage("Only goods heads of sales are permissible"));
    EXPECT_EQ(field("00002", "SGSTSALE"), "P0001");
}

// Tab at the cost price asks the tax-paid rate and keeps the price without the tax of the item's
// head (the purchase head, else the sales head).
TEST_F(ItemsTest, TabAtTheCostPriceTakesATaxPaidRate) {
    kxtest::ProcStub rate("GETTAXRATE", stubRate);
    kxtest::ProcStub type("GETTAXTYPE", stubType);
    struct Case {
        double rate;
        const char* paid;
        double price;
    };
    const std::vector<Case> cases = {{18, "118", 100.00}, {5, "100", 95.24}};
    std::string code = "00001";
    for (const Case& c : cases) {
        gRate = c.rate;
        gType = "0";
        rec.shots.clear();
        const std::vector<kxtest::Answer> keys{
            {"code: blank, new item; brief, name", "{Enter}{Enter}Tea " + std::string(c.paid) + "{Enter}"},
            {"descriptions up to the type", kToGst},
            {"UQC, units per UQC, sales head", "{Enter}{Enter}G0001"},
            {"the other heads, credit", restOfScreen(4)},
            {"first unit, minimum stock, cost decimals", "{Enter}{Enter}2"},
            {"cost price: Tab, then the paid rate", "{Tab}" + std::string(c.paid) + "{Enter}"},
            {"the rest kept", restOfScreen(kMainCount - 4 + kGroupsCount + 22)},
            {"confirm", "Y"},
            {"leave", "{Esc}"},
        };
        ASSERT_TRUE(h.run(keys, [] { kx::AIPRG1(); })) << h.stoppedAt() << "\n" << h.dump();
        EXPECT_TRUE(sawMessage("Enter paid rate"));
        EXPECT_NEAR(std::stod(field(code.c_str(), "IPE2")), c.price, 0.00001) << c.paid;
        code = "00002";
    }
}

// A changed selling price offers to change the second selling price in the same proportion.
TEST_F(ItemsTest, ChangedSellingPriceOffersToChangeTheSecondOne) {
    struct Case {
        const char* answer;
        double second;
    };
    const std::vector<Case> cases = {{"Y", 18}, {"n", 12}};
    for (const Case& c : cases) {
        xb::dbSelectArea("product");
        xb::dbSetOrder(0);
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
            ASSERT_TRUE(xb::rLock());
            xb::fieldPut("IIC", Value::str("zzzzz"));
            xb::dbDelete();
            xb::dbUnlock();
        }
        addRow({{"IIC", Value::str("00001")},
                {"IIN", Value::str("SUGAR")},
                {"IPE1", Value::num(10, 4)},
                {"IPE1A", Value::num(12, 4)},
                {"DEC_SPR", Value::num(2, 0)}});
        rec.shots.clear();
        const std::vector<kxtest::Answer> keys{
            {"the item", "00001"},
            {"brief, name, descriptions up to the type", restOfScreen(2 + kBeforeGst)},
            {"GST screen", kGstScreen},
            {"units and prices up to the selling decimals", restOfScreen(8)},
            {"selling price 15", "15{Enter}"},
            {"the offer", c.answer},
            {"the rest kept", restOfScreen(kMainCount - 9 + kGroupsCount + 22)},
            {"confirm", "Y"},
            {"leave", "{Esc}"},
        };
        ASSERT_TRUE(h.run(keys, [] { kx::AIPRG1(); })) << h.stoppedAt() << "\n" << h.dump();
        EXPECT_TRUE(sawMessage("Press  <Y> to change second selling price accoardingly"));
        EXPECT_DOUBLE_EQ(std::stod(field("00001", "IPE1")), 15);
        EXPECT_DOUBLE_EQ(std::stod(field("00001", "IPE1A")), c.second) << c.answer;
    }
}

// Client letters: "I" and "k" start a new item's bulk unit at Ltrs; "E" numbers new items "z" and
// four digits, taken again under the table lock when another node took the code meanwhile.
TEST_F(ItemsTest, ClientLettersGiveTheBulkUnitAndTheCodesOfNewItems) {
    const std::string all = restOfScreen(kAfterName) + "Y{Esc}";
    for (const char* client : {"I", "k"}) {
        xb::assignMemvar("MVLX", Value::str(client));
        ASSERT_TRUE(h.run("{Enter}{Enter}Oil " + std::string(client) + "{Enter}" + all, [] { kx::AIPRG1(); }))
            << h.dump();
    }
    // Units are kept in capitals, as the unit questions store them.
    EXPECT_EQ(xb::rtrim(field("00001", "BULK")), "LTRS");
    EXPECT_EQ(xb::rtrim(field("00002", "BULK")), "LTRS");

    xb::assignMemvar("MVLX", Value::str("E"));
    addItem("z0001", "PART ONE");
    ASSERT_TRUE(h.run("{Enter}{Enter}Part two{Enter}" + all, [] { kx::AIPRG1(); })) << h.dump();
    xb::assignMemvar("MVLX", Value::str(" "));
    EXPECT_EQ(xb::rtrim(field("z0002", "IIN")), "Part two");
    EXPECT_EQ(xb::rtrim(field("z0002", "BULK")), "");

    // The proposed code was taken meanwhile: the next free "z" code is written.
    xb::dbSelectArea("product");
    std::string code = "z0002";
    ASSERT_EQ(kx::saveItem(code, {{"IIN", Value::str("PART THREE")}}, 0, {}), kx::SaveResult::Saved);
    EXPECT_EQ(code, "z0003");
    EXPECT_EQ(xb::rtrim(field("z0003", "IIN")), "PART THREE");
}

}  // namespace
