// The general-trade header's own fields typed through the module: the due date, the truck (a code
// of the truck list where the business keeps one, else free text) and the arrival date and time,
// saved into the bill and shown again when it is reopened.
#include <string>
#include <vector>

#include "sales/driver.h"
#include "sales_fixture.h"

namespace {

using kx::fnum;
using kx::ftext;
using xb::Value;

class BillHeader : public kxtest::SalesScreen {};

TEST_F(BillHeader, DueDateTruckAndArrivalAreAskedCheckedAndSaved) {
    for (const int option : {38, 42, 46}) seriesOption(option, '0');
    listTruck("E0001", "MH12 AB 1234");
    struct Case {
        const char* business;
        std::vector<kxtest::Answer> truck;
        const char* stored;
        bool refused;
    };
    const Case cases[] = {
        {"", {{"free text", "MH12AB 9{Enter}"}}, "MH12AB 9", false},  // the demo firm's business
        {"c", {{"not a truck code", "E0009"}, {"refusal", "x"}, {"the code", "E0001"}}, "E0001", true},
    };
    const Value demoBusiness = kx::rs::MFCODE.value();
    for (const Case& c : cases) {
        SCOPED_TRACE(*c.business ? c.business : "demo");
        rec.shots.clear();
        kx::rs::MFCODE.set(*c.business ? Value::str(c.business) : demoBusiness);
        std::vector<kxtest::Answer> script = {{"billing date", "{Enter}"},
                                              {"list: a new bill", "{Home}{Enter}"},
                                              {"date, document", "{Enter}{Enter}"},
                                              {"party", "S0001"},
                                              {"payment, series, number", "{Enter}{Enter}{Enter}"},
                                              {"due date (the date fills its field)", "{Ctrl-Y}06302026"}};
        script.insert(script.end(), c.truck.begin(), c.truck.end());
        script.push_back({"arrival date", "{Ctrl-Y}04152026"});
        script.push_back({"arrival time past the day's hours", "25:00"});
        script.push_back({"refusal", "x"});
        script.push_back({"arrival time", "09:45"});
        script.push_back({"grid: a new item", "{Home}{Enter}"});
        script.push_back({"item", "00003"});
        script.push_back({"goods, quantity", "{Enter}2{Enter}"});
        script.push_back({"rate, master rate kept, discount", "{Enter}N{Enter}"});
        script.push_back({"grid: finish all", "{F4}"});
        script.push_back({"list", "{Esc}"});
        script.push_back({"billing date", "{Esc}"});
        run(script);
        EXPECT_TRUE(shown("Enter Due Date"));
        EXPECT_EQ(shown("Such truck no. does not exist"), c.refused);
        EXPECT_EQ(shown("Enter Truck no./Wagon no."), !c.refused);
        EXPECT_TRUE(shown("Invalid time"));
        ASSERT_TRUE(onBill(newestKey()));
        EXPECT_EQ(xb::alltrim(ftext("D6")), "20260630");
        EXPECT_EQ(xb::alltrim(ftext("D13")), c.stored);
        EXPECT_EQ(xb::alltrim(ftext("ARRDT")), "20260415");
        EXPECT_EQ(xb::alltrim(ftext("ARRTIME")), "09:45");
        EXPECT_GT(fnum("BTOT"), 0);
    }
}

}  // namespace
