// The customer and item fields of a bill take search letters: letters open the list of parties
// or items at the first name they begin, Enter there takes the entry under the bar; a party's user
// code names the party at once.
#include <string>
#include <vector>

#include "sales/driver.h"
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
