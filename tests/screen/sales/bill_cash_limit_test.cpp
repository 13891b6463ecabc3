// A party whose cash bills and receipts reach 2,00,000 without a PAN is asked for it when a bill
// of it is started: a PAN typed is kept on the party; left blank, only <Y> goes on, any other
// answer returns to the party and nothing is saved.
#include <string>
#include <vector>

#include "sales_fixture.h"

namespace {

using xb::Value;

class BillCashLimit : public kxtest::SalesScreen {
protected:
    // The party's PAN (CTX of its customer row) set to pan.
    static void setPan(const std::string& party, const std::string& pan) {
        xb::dbSelectArea("customer");
        xb::dbSetOrder(1);
        ASSERT_TRUE(xb::dbSeek(Value::str(party), 0));
        kx::RECLOCK();
        xb::fieldPut("CTX", Value::str(pan));
        xb::dbCommit();
        kx::UN_LOCK();
    }
    static std::string pan(const std::string& party) {
        xb::dbSelectArea("customer");
        xb::dbSetOrder(1);
        return xb::dbSeek(Value::str(party), 0) ? xb::alltrim(kx::ftext("CTX")) : std::string("?");
    }
};

TEST_F(BillCashLimit, APartyOverTheCashLimitGivesItsPanOrIsAcceptedWithYes) {
    struct Case {
        const char* name;
        const char* answer;  // typed in the PAN box
        bool saved;
        const char* pan;  // the party's PAN after
    };
    const Case cases[] = {
        {"blank PAN refused: back to the party", "{Enter}N", false, ""},
        {"blank PAN accepted with Y", "{Enter}Y", true, ""},
        {"a PAN typed is kept (the full field goes on)", "ABCDE1234F", true, "ABCDE1234F"},
    };
    saveBill("S0001", "1", {{"00003", 2000, 100}});  // 2,00,000 and its tax in cash
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rec.shots.clear();
        setPan("S0001", "");
        const std::string before = newestKey();
        std::vector<kxtest::Answer> s = {{"billing date", "{Enter}"},
                                         {"list: a new bill", "{Home}{Enter}"},
                                         {"date, document", "{Enter}{Enter}"},
                                         {"party", "S0001"},
                                         {"the PAN", c.answer}};
        if (c.saved) {
            s.insert(s.end(), {{"payment, series, number", "{Enter}{Enter}{Enter}"},
                               {"grid: a new item", "{Home}{Enter}"},
                               {"item", "00003"},
                               {"goods, quantity", "{Enter}2{Enter}"},
                               {"rate, master rate kept, discount", "{Enter}N{Enter}"},
                               {"grid: finish", "{F4}"}});
        } else {
            s.insert(s.end(), {{"party: leave the bill", "{Esc}{Esc}{Esc}"}});
        }
        s.insert(s.end(), {{"list", "{Esc}"}, {"billing date", "{Esc}"}});
        run(s);
        EXPECT_TRUE(shown("Total Cash Transanction: ")) << h.dump();
        EXPECT_EQ(newestKey() != before, c.saved) << h.dump();
        EXPECT_EQ(pan("S0001"), c.pan);
    }
}

}  // namespace
