// The customer and item fields of a bill take search letters: letters open the list of parties
// or items at the first name they begin, Enter there takes the entry under the bar; a party's user
// code names the party at once.
#include <algorithm>
#include <string>
#include <vector>

#include "sales/driver.h"
#include "sales/header.h"
#include "sales/lines.h"
#include "sales_fixture.h"

namespace {

using kx::ftext;
using xb::Value;

class BillLookup : public kxtest::SalesScreen {
protected:
    // A field of the first line of bill key.
    std::string firstLine(const std::string& key, const char* field) {
        xb::dbSelectArea("bills");
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (ftext("BBN") == key && !xb::deleted()) return xb::alltrim(ftext(field));
        return {};
    }
    void finishedBill(const std::vector<kxtest::Answer>& middle, int enters);
    // True when the list of the parties was shown with name on its first row.
    bool listedAtTop(const std::string& name) const {
        for (const auto& s : rec.shots)
            if (s.has(5, "PCode") && s.has(6, name)) return true;
        return false;
    }
    static void giveUserCode(const std::string& account, const std::string& userCode) {
        xb::dbSelectArea("master");
        kx::SETORDER("MCE");
        ASSERT_TRUE(xb::dbSeek(Value::str(account), 0));
        kx::RECLOCK();
        xb::fieldPut("CUCODE", Value::str(userCode));
        xb::dbCommit();
        xb::dbUnlock();
    }
};

TEST_F(BillLookup, LettersAndUserCodesFindThePartyAndTheItem) {
    giveUserCode("S0001", "JOM");
    struct Case {
        const char* label;
        std::vector<kxtest::Answer> party, item, goods;
        const char* party_code;
        bool listed;  // the party list was shown
    };
    const Case cases[] = {
        {"letters of a name",
         {{"party: letters", "KAV{Enter}"}, {"party list: the first match", "{Enter}"}},
         {{"item: letters", "WIRE{Enter}"}, {"item list: the first match", "{Enter}"}},
         // SALES INTER-STATE 12%, 18%, 28%, 5%, then SALES LOCAL 12%, 18%
         {{"goods account: the proposed head cleared, letters", "{Ctrl-Y}SALE{Enter}"},
          {"account list: five rows down", "{Down}{Down}{Down}{Down}{Down}{Enter}"}},
         "S0002",
         true},
        {"a user code",
         {{"party: user code", "JOM{Enter}"}},
         {{"item: code", "00003"}},
         {{"goods account: code", "G0002"}},
         "S0001",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        rec.shots.clear();
        std::vector<kxtest::Answer> script = {
            {"billing date", "{Enter}"}, {"list: a new bill", "{Home}{Enter}"}, {"date, document", "{Enter}{Enter}"}};
        script.insert(script.end(), c.party.begin(), c.party.end());
        script.push_back({"payment, series, number", "{Enter}{Enter}{Enter}"});
        script.push_back({"grid: a new item", "{Home}{Enter}"});
        script.insert(script.end(), c.item.begin(), c.item.end());
        script.insert(script.end(), c.goods.begin(), c.goods.end());
        script.insert(script.end(), {{"quantity", "2{Enter}"},
                                     {"rate, master rate kept, discount", "{Enter}N{Enter}"},
                                     {"grid: finish all", "{F4}"},
                                     {"list", "{Esc}"},
                                     {"billing date", "{Esc}"}});
        run(script);
        EXPECT_FALSE(shown("Not a valid Customer code"));
        EXPECT_FALSE(shown("Not a valid item code"));
        // The lists start at the first name the letters begin: KAVERI DISTRIBUTORS among the
        // parties, WIRELESS KEYBOARD among the items.
        bool partyList = false, partyAtMatch = false, itemAtMatch = false;
        for (const auto& s : rec.shots) {
            partyList = partyList || s.has(5, "PCode");
            partyAtMatch = partyAtMatch || (s.has(5, "PCode") && s.has(6, "KAVERI DISTRIBUTORS"));
            itemAtMatch = itemAtMatch || (s.has(5, "S.Price") && s.has(6, "WIRELESS KEYBOARD"));
        }
        EXPECT_EQ(partyList, c.listed);
        EXPECT_EQ(partyAtMatch, c.listed);
        EXPECT_EQ(itemAtMatch, c.listed);
        const std::string key = newestKey();
        ASSERT_TRUE(onBill(key));
        EXPECT_EQ(xb::alltrim(ftext("BSC")), c.party_code);
        EXPECT_EQ(firstLine(key, "BIC"), "00003");
        EXPECT_EQ(firstLine(key, "BGC"), "G0002");  // SALES LOCAL 18%
    }
}

}  // namespace

namespace {

// The bill of the usual line finished with F3: the answers middle after the lines, then enters
// Enters that let the further details stand, the output choice ignored; the newest bill is then
// current.
void BillLookup::finishedBill(const std::vector<kxtest::Answer>& middle, int enters) {
    std::vector<kxtest::Answer> script = typedBill("{F3}");
    script.insert(script.end(), middle.begin(), middle.end());
    std::string rest;
    for (int i = 0; i < enters; ++i) rest += "{Enter}";
    script.insert(script.end(), {{"the further details as they stand", rest},
                                 {"output choice: ignore", "{Esc}"},
                                 {"list", "{Esc}"},
                                 {"billing date", "{Esc}"}});
    run(script);
    ASSERT_TRUE(onBill(newestKey()));
}

// The agent of a bill (variant "d" asks it after the lines, others among the further details)
// takes search letters: they open the list of the accounts at the first name they begin; a blank
// stays blank without a list.
TEST_F(BillLookup, AgentLettersOpenTheListAtTheFirstMatch) {
    kx::rs::I_SALE.set(Value::str("Y"));
    addAccount("H0001", "RAMESH DALAL");
    const std::vector<kxtest::Answer> letters = {{"agent: letters", "RAM{Enter}"},
                                                 {"agent list: the first match", "{Enter}"}};
    const std::vector<kxtest::Answer> blank = {{"agent: blank", "{Enter}"}};
    struct Case {
        const char* label;
        const char* variant;
        std::vector<kxtest::Answer> agent;
        bool listed;
        const char* stored;
    } cases[] = {
        {"after the lines: letters", "d", letters, true, "H0001"},
        {"after the lines: blank", "d", blank, false, ""},
        {"further details: letters", "", letters, true, "H0001"},
        {"further details: blank", "", blank, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        rec.shots.clear();
        kx::rs::MVLX.set(Value::str(c.variant));
        std::vector<kxtest::Answer> middle;
        if (*c.variant) {
            middle = c.agent;
            // Esc on the bottom rows comes back to the agent, which Enter keeps.
            middle.push_back({"bottom rows, agent kept, type of supply kept", "{Esc}{Enter}{Enter}"});
        } else {
            middle = {{"bottom rows, type of supply kept", "{Esc}{Enter}"}};
            middle.insert(middle.end(), c.agent.begin(), c.agent.end());
        }
        // transport and terms
        finishedBill(middle, *c.variant ? 15 : 14);
        EXPECT_FALSE(shown("Only Agent codes are permissible"));
        EXPECT_FALSE(shown("Not a valid Dalal code"));
        EXPECT_EQ(listedAtTop("RAMESH DALAL"), c.listed);
        EXPECT_EQ(xb::alltrim(ftext("D14")), c.stored);
    }
}

// A consignee typed: the keys, whether the list of the parties opened, the consignee stored.
struct ConsigneeCase {
    const char* label;
    std::vector<kxtest::Answer> consignee;
    bool listed;
    const char* stored;
};

// The consignee of the further details takes search letters as the party does; the party offered
// is stored blank.
TEST_F(BillLookup, ConsigneeLettersOpenTheListAtTheFirstMatch) {
    kx::rs::I_SALE.set(Value::str("Y"));
    kx::rs::I_FORM.set(Value::str("1"));
    const ConsigneeCase cases[] = {
        {"letters",
         {{"consignee: the party cleared, letters", "{Ctrl-Y}KAV{Enter}"}, {"party list: the first match", "{Enter}"}},
         true,
         "S0002"},
        {"the party offered", {{"consignee: the party offered", "{Enter}"}}, false, ""},
    };
    for (const ConsigneeCase& c : cases) {
        SCOPED_TRACE(c.label);
        rec.shots.clear();
        std::vector<kxtest::Answer> middle = {{"bottom rows", "{Esc}"}};
        middle.insert(middle.end(), c.consignee.begin(), c.consignee.end());
        // policy, insurance no., date, book, form no., particulars, gate pass, road permit, times,
        // supply type, agent, transport and terms
        finishedBill(middle, 26);
        EXPECT_FALSE(shown("Not a valid customer code"));
        EXPECT_EQ(listedAtTop("KAVERI DISTRIBUTORS"), c.listed);
        EXPECT_EQ(xb::alltrim(ftext("CONSIG")), c.stored);
    }
}

// The consignee of the bill's header (where the series asks it) takes search letters too; a blank
// stays blank.
TEST_F(BillLookup, HeaderConsigneeLettersOpenTheListAtTheFirstMatch) {
    seriesOption(kx::kOptConsignee, '0');
    const ConsigneeCase cases[] = {
        {"letters", {{"consignee: letters", "KAV{Enter}"}, {"party list: the first match", "{Enter}"}}, true, "S0002"},
        {"blank", {{"consignee: blank", "{Enter}"}}, false, ""},
    };
    for (const ConsigneeCase& c : cases) {
        SCOPED_TRACE(c.label);
        rec.shots.clear();
        std::vector<kxtest::Answer> script = typedBill("{F4}");
        // The consignee comes after the bill's number, before the lines.
        const auto grid = std::find_if(script.begin(), script.end(), [](const kxtest::Answer& a) {
            return a.label == std::string("grid: a new item");
        });
        script.insert(grid, c.consignee.begin(), c.consignee.end());
        script.insert(script.end(), {{"list", "{Esc}"}, {"billing date", "{Esc}"}});
        run(script);
        EXPECT_FALSE(shown("Not a valid Customer code"));
        EXPECT_EQ(listedAtTop("KAVERI DISTRIBUTORS"), c.listed);
        ASSERT_TRUE(onBill(newestKey()));
        EXPECT_EQ(xb::alltrim(ftext("CONSIG")), c.stored);
    }
}

// A phrase for a job line: its code is taken at once; search letters open the list of the
// phrases at the first whose text they begin (Enter takes the row under the bar, Esc there asks
// again); letters no phrase begins are refused.
TEST_F(BillLookup, PhraseLettersOpenThePhrasesAtTheFirstMatch) {
    xb::dbSelectArea("sysfirm");
    for (const auto& [code, text] :
         {std::pair{"7A", "Engine tuning"}, {"7B", "Replace brake pads"}, {"7C", "Replace clutch plate"}}) {
        kx::ADDREC();
        xb::fieldPut("VN", Value::str(code));
        xb::fieldPut("VV", Value::str(text));
        xb::dbCommit();
        kx::UN_LOCK();
    }
    struct Case {
        const char* label;
        std::vector<kxtest::Answer> keys;
        const char* line;  // the line afterwards ("kept" when nothing was taken)
        bool listed;
    } cases[] = {
        {"a code", {{"phrase: code", "c{Enter}"}}, "Replace clutch plate", false},
        {"letters: the first match",
         {{"phrase: letters", "rep{Enter}"}, {"list: the first match", "{Enter}"}},
         "Replace brake pads",
         true},
        {"letters: the next row",
         {{"phrase: letters", "rep{Enter}"}, {"list: one down", "{Down}{Enter}"}},
         "Replace clutch plate",
         true},
        {"Esc in the list asks again",
         {{"phrase: letters", "rep{Enter}"}, {"list: left", "{Esc}"}, {"phrase again: left", "{Esc}"}},
         "kept",
         true},
        {"letters nothing begins",
         {{"phrase: letters", "zz{Enter}"}, {"refusal", "x"}, {"phrase again: left", "{Esc}"}},
         "kept",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        rec.shots.clear();
        std::string line = "kept";
        bool taken = false;
        EXPECT_TRUE(h.run(c.keys, [&] { taken = kx::QPHRASE(line); })) << h.stoppedAt();
        EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
        EXPECT_EQ(line, c.line);
        EXPECT_EQ(taken, std::string(c.line) != "kept");
        EXPECT_EQ(shown("<Select Phrase>"), c.listed);
        EXPECT_EQ(shown("Phrase does not exist:zz"), std::string(c.label) == "letters nothing begins");
    }
}

// The HSN dialogue of a line whose item has neither an HSN code nor a GST goods head: the HSN code
// itself, or its first digits (which open the HSN list at them), and the goods head by the letters
// of its name (which open the list of the heads at them); the item keeps what was chosen.
TEST_F(BillLookup, TheLinesHsnDialogueTakesTheHsnCodeOrLettersAndTheHeadsLetters) {
    kx::rs::F_HSN.set(Value::str("0"));
    struct Case {
        const char* label;
        const char* kind;  // "1" a sale's line, "2" a purchase's
        std::vector<kxtest::Answer> hsn;
        const char* letters;  // of the goods head's name
        const char* key;      // the key of the HSN row the item keeps
        const char* head;     // the goods head it keeps
        const char* fields[2];
    } cases[] = {
        {"the HSN code, a sale",
         "1",
         {{"HSN: the code", "48202000{Enter}"}},
         "SALES LOCAL 18",
         "%0005",
         "G0002",
         {"SGSTSALE", "IGSTSALE"}},
        {"digits of an HSN code, a sale",
         "1",
         {{"HSN: digits", "8528{Enter}"}, {"HSN list: the first match", "{Enter}"}},
         "SALES LOCAL 18",
         "%0002",
         "G0002",
         {"SGSTSALE", "IGSTSALE"}},
        {"the HSN code, a purchase",
         "2",
         {{"HSN: the code", "84716060{Enter}"}},
         "PURCHASE LOCAL 18",
         "%0003",
         "G0004",
         {"SGSTPURCH", "IGSTPURCH"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        xb::dbSelectArea("product");
        kx::SETORDER("IIC");
        ASSERT_TRUE(xb::dbSeek(Value::str("00003"), 0));
        kx::RECLOCK();
        for (const char* f : {"HSNCODE", c.fields[0], c.fields[1]}) xb::fieldPut(f, Value::str(""));
        xb::dbCommit();
        kx::UN_LOCK();
        kx::line::MBIC.setPublic(Value::str("00003"));
        std::vector<kxtest::Answer> keys = c.hsn;
        keys.insert(keys.end(), {{"goods head: letters", std::string(c.letters) + "{Enter}"},
                                 {"heads list: the first match", "{Enter}"},
                                 {"confirm: yes", "{Enter}"}});
        std::string goods;
        bool ok = false;
        EXPECT_TRUE(h.run(keys, [&] { ok = kx::GST_HSN("", goods, c.kind); })) << h.stoppedAt();
        EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
        EXPECT_TRUE(ok);
        EXPECT_EQ(goods, c.head);
        xb::dbSelectArea("product");
        kx::SETORDER("IIC");
        ASSERT_TRUE(xb::dbSeek(Value::str("00003"), 0));
        EXPECT_EQ(xb::alltrim(ftext("HSNCODE")), c.key);
        for (const char* f : c.fields) EXPECT_EQ(xb::alltrim(ftext(f)), c.head) << f;
    }
}

}  // namespace
