// The supplier, item and purchase account fields of a purchase take search letters as the bill's
// fields do: letters open the list of parties, items or accounts at the first name they begin,
// Enter there takes the entry under the bar; a supplier's user code names the supplier at once.
#include <string>
#include <vector>

#include "purchase_fixture.h"

namespace {

using kx::ftext;

class PurchaseLookup : public kxtest::PurchaseScreen {
protected:
    // A field of the first line of purchase key.
    static std::string firstLine(const std::string& key, const char* field) {
        xb::dbSelectArea("pbills");
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (ftext("BBN") == key && !xb::deleted()) return xb::alltrim(ftext(field));
        return {};
    }
};

TEST_F(PurchaseLookup, LettersAndUserCodesFindTheSupplierAndTheItem) {
    setAccount("C0001", "CUCODE", "DSP");
    struct Case {
        const char* label;
        std::vector<kxtest::Answer> supplier, item, goods;
        const char* itemCode;
        bool listed;  // the lists were shown
    };
    const Case cases[] = {
        {"letters of a name",
         {{"supplier: letters", "DEC{Enter}"}, {"supplier list: the first match", "{Enter}"}},
         {{"item: letters", "WIRE{Enter}"}, {"item list: the first match", "{Enter}"}},
         // PURCHASE INTER-STATE 12%, 18%, 28%, 5%, then PURCHASE LOCAL 12%, 18%
         {{"purchase account: the proposed head cleared, letters", "{Ctrl-Y}PURC{Enter}"},
          {"account list: five rows down", "{Down}{Down}{Down}{Down}{Down}{Enter}"}},
         "00003",
         true},
        {"a user code and an item code",
         {{"supplier: user code", "DSP{Enter}"}},
         {{"item: code", "00004"}},
         {{"purchase account: code", "G0004"}},
         "00004",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        rec.shots.clear();
        std::vector<kxtest::Answer> s = {{"list: a new purchase", "{Home}{Enter}"}};
        for (const kxtest::Answer& a : header("", std::string("L") + c.itemCode)) {
            if (a.label == std::string("supplier: five characters fill the field"))
                s.insert(s.end(), c.supplier.begin(), c.supplier.end());
            else
                s.push_back(a);
        }
        s.push_back({"grid: a new item", "{Home}{Enter}"});
        s.insert(s.end(), c.item.begin(), c.item.end());
        s.insert(s.end(), c.goods.begin(), c.goods.end());
        s.insert(s.end(),
                 {{"quantity", "2{Enter}"}, {"rate, discount", "{Enter}{Enter}"}, {"grid: F4 finishes", "{F4}"}});
        runModule(module(s));
        EXPECT_FALSE(shown("Not a valid"));
        // The lists start at the first name the letters begin: DECCAN SUPPLIERS among the
        // parties, WIRELESS KEYBOARD among the items.
        bool partyAtMatch = false, itemAtMatch = false;
        for (const auto& shot : rec.shots) {
            partyAtMatch = partyAtMatch || (shot.has(5, "PCode") && shot.has(6, "DECCAN SUPPLIERS"));
            itemAtMatch = itemAtMatch || (shot.has(5, "S.Price") && shot.has(6, "WIRELESS KEYBOARD"));
        }
        EXPECT_EQ(partyAtMatch, c.listed);
        EXPECT_EQ(itemAtMatch, c.listed);
        const std::string key = lastKey();
        xb::dbSelectArea("pbtemp");
        ASSERT_FALSE(key.empty());
        bool found = false;
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (ftext("BBN") == key) {
                found = true;
                EXPECT_EQ(xb::alltrim(ftext("BSC")), "C0001");
                break;
            }
        EXPECT_TRUE(found);
        EXPECT_EQ(firstLine(key, "BIC"), c.itemCode);
        EXPECT_EQ(firstLine(key, "BGC"), "G0004");  // PURCHASE LOCAL 18%
    }
}

}  // namespace
