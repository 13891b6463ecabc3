// The general-trade header's own fields typed through the module: the due date, the truck (a code
// of the truck list where the business keeps one, else free text) and the arrival date and time,
// saved into the bill and shown again when it is reopened; the counter's table, members and
// billed customer, and the loading party.
#include <string>
#include <utility>
#include <vector>

#include "sales/driver.h"
#include "sales/header.h"
#include "sales/lines.h"
#include "sales_fixture.h"

namespace {

using kx::fnum;
using kx::ftext;
using xb::Value;

class BillHeader : public kxtest::SalesScreen {
protected:
    // The header's keys followed by one line of 2 x 00003, the lines finished all at once, and
    // the list and the date left.
    // A job card's line is on sale or under warranty: jobCard answers "OnSale".
    static std::vector<kxtest::Answer> withOneLine(std::vector<kxtest::Answer> script, bool jobCard = false) {
        script.insert(script.end(), {{"grid: a new item", "{Home}{Enter}"},
                                     {"item", "00003"},
                                     {"goods, quantity", "{Enter}2{Enter}"},
                                     {"rate, master rate kept, discount", "{Enter}N{Enter}"},
                                     {"grid: finish all", "{F4}"},
                                     {"list", "{Esc}"},
                                     {"billing date", "{Esc}"}});
        if (jobCard) script.insert(script.end() - 4, {"warranty: on sale", "{Enter}"});
        return script;
    }
    // The keys of a new credit bill for S0001 up to its payment, then the script.
    static std::vector<kxtest::Answer> creditBillOfS0001(const std::vector<kxtest::Answer>& script) {
        std::vector<kxtest::Answer> keys = {{"billing date", "{Enter}"},
                                            {"list: a new bill", "{Home}{Enter}"},
                                            {"date, document, series, number", "{Enter}{Enter}{Enter}{Enter}"},
                                            {"party", "S0001"},
                                            {"payment: credit", "{Enter}"}};
        keys.insert(keys.end(), script.begin(), script.end());
        return keys;
    }
};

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
        run(withOneLine(script));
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

namespace {

// A workshop job card (business "g", a series of type "2"): the vehicle's particulars, a time
// refused, and the job lines, the second filled from the phrases of sales with F2; the save keeps
// them in the header's fields.
TEST_F(BillHeader, AJobCardTakesTheVehicleAndJobLinesWithAPhraseOnF2) {
    xb::dbSelectArea("sysfirm");
    kx::SETORDER("VN");
    ASSERT_TRUE(xb::dbSeek(Value::str("8A"), 0));
    kx::RECLOCK();
    xb::fieldPut("CH1", Value::str("2"));
    xb::dbCommit();
    kx::UN_LOCK();
    kx::ADDREC();
    xb::fieldPut("VN", Value::str("7B"));
    xb::fieldPut("VV", Value::str("Replace brake pads"));
    xb::dbCommit();
    kx::UN_LOCK();
    kx::rs::MFCODE.set(Value::str("g"));
    run(withOneLine(creditBillOfS0001({{"mechanic, shop date, time-in",
                                        "M0001"
                                        "04152026"
                                        "09:30"},
                                       {"job card, vehicle, job type", "JC12{Enter}MH01AB1234{Enter}S"},
                                       {"insurance, engine, chassis", "{Enter}EN12345678901234567890AB{Enter}{Enter}"},
                                       {"battery make, number, date, key, tyre, colour",
                                        "{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}"},
                                       {"date of sale, warranty book, km", "{Enter}{Enter}12345{Enter}"},
                                       {"time-out past the day's hours", "25:00"},
                                       {"refusal", "x"},
                                       {"time-out", "17:45"},
                                       {"first job line", "Change oil{Enter}"},
                                       {"second: F2, the phrase by its search letters", "{F2}rep{Enter}"},
                                       {"the list of the phrases: the first match", "{Enter}"},
                                       {"the phrase taken", "{Enter}"},
                                       {"third left blank: the lines end", "{Enter}"}}),
                    true));
    EXPECT_TRUE(shown("Pickup bill status for cash/credit/demo/estimate/jobs"));
    EXPECT_TRUE(shown("UnderRepair"));
    EXPECT_TRUE(shown("Invalid time"));
    EXPECT_TRUE(shown("Enter description of job  <F2>=Phrase window"));
    EXPECT_TRUE(shown("Enter Phrase code or search letters"));
    ASSERT_TRUE(onBill(newestKey()));
    EXPECT_EQ(xb::rtrim(ftext("D10")), "Change oil~Replace brake pads");
    EXPECT_EQ(xb::alltrim(ftext("BILTY")), "M0001");
    EXPECT_EQ(xb::alltrim(ftext("ARRDT")), "20260415");
    EXPECT_EQ(xb::alltrim(ftext("D12")), "S");
    EXPECT_EQ(xb::alltrim(ftext("D2")), "EN123456789012345678");
    EXPECT_EQ(xb::alltrim(ftext("D1")), "90AB");
    EXPECT_EQ(ftext("BCE"), "0");
    EXPECT_GT(fnum("BTOT"), 0);
}

// A workshop's vehicle sale: the financer found by the letters of his name (the list of the
// parties opens at the first name they begin) is taken with his code.
TEST_F(BillHeader, TheFinancerIsFoundByHisLetters) {
    kx::rs::MFCODE.set(Value::str("g"));
    run(withOneLine(creditBillOfS0001({{"sales type", "{Enter}"},
                                       {"financer: letters", "SHR{Enter}"},
                                       {"list: the first match", "{Enter}"},
                                       {"amount, receipt no., receipt date", "{Enter}{Enter}{Enter}"},
                                       {"two foot notes", "{Enter}{Enter}"}})));
    EXPECT_FALSE(shown("Not a valid Financer code:"));
    bool taken = false;
    for (const auto& s : rec.shots)
        for (const std::string& r : s.rows)
            taken = taken || (r.find("Financer") != std::string::npos && r.find("S0001") != std::string::npos);
    EXPECT_TRUE(taken);
    EXPECT_TRUE(onBill(newestKey()));
}

}  // namespace

namespace {

// The hotel's guest: arrival date and time, departure and an ID proof of the list; the
// contractor's trip: a distance of 0 refused, the truck and the cities.
TEST_F(BillHeader, TheHotelAndTheTripHeadersCheckTheirFields) {
    seriesOption(38, '0');
    xb::dbSelectArea("area");
    for (const char* code : {"90001", "A0001"}) {
        kx::ADDREC();
        xb::fieldPut("ACE", Value::str(code));
        xb::fieldPut("ANE", Value::str(code[0] == '9' ? "PASSPORT" : "PUNE"));
        xb::dbCommit();
        kx::UN_LOCK();
    }
    xb::dbSelectArea("area1");
    kx::ADDREC();
    xb::fieldPut("ACE", Value::str("A0001"));
    xb::fieldPut("ANE", Value::str("PUNE"));
    xb::dbCommit();
    kx::UN_LOCK();
    struct Case {
        const char* business;
        std::vector<kxtest::Answer> fields;
        const char* refusal;
        std::vector<std::pair<const char*, const char*>> stored;
    };
    const Case cases[] = {
        {"d",
         {{"payment, members", "{Enter}3{Enter}"},
          {"booking reference", "BK-77 10/04{Enter}"},
          {"from, to", "A0001{Enter}"},
          {"arrival date and time",
           "{Ctrl-Y}04152026"
           "14:30"},
          {"departure", "{Ctrl-Y}04182026"},
          {"ID proof: a city code", "A0001"},
          {"refusal", "x"},
          {"ID proof, its number", "90001P1234567{Enter}"}},
         " Invalid Id proof type",
         {{"ARRDT", "20260415"}, {"ARRTIME", "14:30"}, {"BINSD", "20260418"}, {"D11", "A0001"}, {"B18N", "3"}}},
        {"i",
         {{"payment, truck, challan", "{Enter}MH12 T 99{Enter}41{Enter}"},
          {"weight, diesel, cities", "12.5{Enter}80{Enter}A0001A0001"},
          {"distance 0", "{Enter}"},
          {"refusal", "x"},
          {"distance", "150{Enter}"},
          {"driver, khalasi, slip, advance head, advance, trips", "{Enter}{Enter}{Enter}{Enter}{Enter}2{Enter}"}},
         "Invalid distance",
         {{"D13", "MH12 T 99"}, {"D7", "A0001"}, {"D9", "80.000"}, {"B18N", "41"}}},
    };
    const Value demoBusiness = kx::rs::MFCODE.value();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.business);
        rec.shots.clear();
        kx::rs::MFCODE.set(Value::str(c.business));
        std::vector<kxtest::Answer> script = {{"billing date", "{Enter}"},
                                              {"list: a new bill", "{Home}{Enter}"},
                                              {"date, document, series, number", "{Enter}{Enter}{Enter}{Enter}"},
                                              {"party", "S0001"}};
        script.insert(script.end(), c.fields.begin(), c.fields.end());
        run(withOneLine(script));
        EXPECT_TRUE(shown(c.refusal));
        ASSERT_TRUE(onBill(newestKey()));
        for (const auto& [field, value] : c.stored) {
            const Value v = xb::fieldGet(std::string_view(field));
            if (v.isNum()) {
                EXPECT_DOUBLE_EQ(v.n(), std::stod(value)) << field;
            } else {
                EXPECT_EQ(xb::alltrim(v.s()), value) << field;
            }
        }
    }
    kx::rs::MFCODE.set(demoBusiness);
}

}  // namespace

namespace {

// A contractor's trips between two cities keep one distance for the route, whichever way they run:
// the first trip stores its own, the next is offered it, another distance is stored only on "Y",
// and anything else brings the stored one back into the field.
TEST_F(BillHeader, ATripsDistanceIsKeptForItsRoute) {
    xb::dbSelectArea("area1");
    for (const auto& [code, name] : {std::pair{"A0101", "MUMBAI"}, std::pair{"A0102", "PUNE"}}) {
        kx::ADDREC();
        xb::fieldPut("ACE", Value::str(code));
        xb::fieldPut("ANE", Value::str(name));
        xb::dbCommit();
        kx::UN_LOCK();
    }
    struct Trip {
        const char* name;
        const char* cities;  // booking, destination
        std::vector<kxtest::Answer> distance;
        const char* asked;  // the question shown, or ""
        double stored, onBill;
    };
    const Trip trips[] = {
        {"a first trip stores its distance", "A0101A0102", {{"distance", "150{Enter}"}}, "", 150, 150},
        {"the way back is offered it", "A0102A0101", {{"distance offered", "{Enter}"}}, "", 150, 150},
        {"another distance taken with Y",
         "A0101A0102",
         {{"distance", "160{Enter}"}, {"accept", "Y"}},
         "Previous distance 150 differs,<Y>=to accept new",
         160,
         160},
        {"another refused: the stored one comes back",
         "A0102A0101",
         {{"distance", "170{Enter}"}, {"refuse", "N"}, {"the stored distance", "{Enter}"}},
         "Previous distance 160 differs,<Y>=to accept new",
         160,
         160},
    };
    const Value demoBusiness = kx::rs::MFCODE.value();
    kx::rs::MFCODE.set(Value::str("i"));
    for (const Trip& t : trips) {
        SCOPED_TRACE(t.name);
        rec.shots.clear();
        std::vector<kxtest::Answer> script = {
            {"billing date", "{Enter}"},
            {"list: a new bill", "{Home}{Enter}"},
            {"date, document, series, number", "{Enter}{Enter}{Enter}{Enter}"},
            {"party", "S0001"},
            {"payment, truck, challan", "{Enter}MH12 T 99{Enter}41{Enter}"},
            {"weight, diesel, cities", std::string("12.5{Enter}80{Enter}") + t.cities}};
        script.insert(script.end(), t.distance.begin(), t.distance.end());
        script.push_back(
            {"driver, khalasi, slip, advance head, advance, trips", "{Enter}{Enter}{Enter}{Enter}{Enter}2{Enter}"});
        run(withOneLine(script));
        EXPECT_EQ(shown("differs,<Y>=to accept new"), *t.asked != '\0') << h.dump();
        if (*t.asked) {
            EXPECT_TRUE(shown(t.asked)) << h.dump();
        }
        EXPECT_DOUBLE_EQ(kx::routeDistance("A0101", "A0102"), t.stored);
        EXPECT_DOUBLE_EQ(kx::routeDistance("A0102", "A0101"), t.stored);
        EXPECT_DOUBLE_EQ(xb::Var("MKMS").number(), t.onBill);
    }
    // A distance of 0 is refused and nothing is stored.
    EXPECT_FALSE(kx::storeRouteDistance("A0101", "A0103", 0));
    EXPECT_DOUBLE_EQ(kx::routeDistance("A0101", "A0103"), 0);
    kx::rs::MFCODE.set(demoBusiness);
}

}  // namespace

namespace {

// A bill of an export series (one kept in a currency) asks whether tax is paid on the export; the
// bill is saved as an export with the type chosen. A bill of another series is not asked.
TEST_F(BillHeader, AnExportSeriesAsksTheExportType) {
    struct Case {
        const char* series;  // CH5 of the series row
        std::vector<kxtest::Answer> keys;
        const char *type, *supply;
    };
    const Case cases[] = {
        {"1", {{"currency, conversion", "{Enter}{Enter}"}, {"export type: WOPay", "{Right}{Enter}"}}, "1", "2"},
        {"1", {{"currency, conversion", "{Enter}{Enter}"}, {"export type: WPay", "{Enter}"}}, "0", "2"},
        {"0", {}, "", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.series) + c.type);
        rec.shots.clear();
        xb::dbSelectArea("sysfirm");
        kx::SETORDER("VN");
        ASSERT_TRUE(xb::dbSeek(Value::str("8A"), 0));
        kx::RECLOCK();
        xb::fieldPut("CH5", Value::str(c.series));
        xb::dbCommit();
        kx::UN_LOCK();
        std::vector<kxtest::Answer> script = {{"billing date", "{Enter}"},
                                              {"list: a new bill", "{Home}{Enter}"},
                                              {"date, document", "{Enter}{Enter}"},
                                              {"party", "S0001"},
                                              {"payment, series, number", "{Enter}{Enter}{Enter}"}};
        script.insert(script.end(), c.keys.begin(), c.keys.end());
        run(withOneLine(script));
        EXPECT_EQ(shown("Wpay-if export is payment with tax-WOPay-Export without pay tax"), *c.type != 0);
        ASSERT_TRUE(onBill(newestKey()));
        EXPECT_EQ(xb::alltrim(ftext("BINSP")), c.type);
        EXPECT_EQ(xb::alltrim(ftext("SUPLTYPE")), c.supply);
    }
}

}  // namespace

namespace {

// Sets header fields of the saved bill key.
void setHeader(const std::string& key, const std::vector<std::pair<const char*, std::string>>& fields) {
    xb::dbSelectArea("btemp");
    kx::SETORDER("BBN");
    ASSERT_TRUE(xb::dbSeek(Value::str(key), 0)) << key;
    kx::RECLOCK();
    for (const auto& [f, v] : fields) xb::fieldPut(f, Value::str(v));
    xb::dbCommit();
    kx::UN_LOCK();
}

}  // namespace

// At the counter (variant "A") the header tells a party billed already on the date, takes the
// table as the cash name (one with an unpaid bill of the date is occupied, one billed already is
// taken again on "Y") and asks the members at the table; the loading party is a party or blank.
TEST_F(BillHeader, TheCounterTableMembersAndTheLoadingParty) {
    saveBill("S0001", "0", {{"00003", 1, 100}});
    const std::string t1 = saveBill("S0001", "1", {{"00003", 1, 100}});
    const std::string t2 = saveBill("S0001", "1", {{"00003", 1, 100}});
    setHeader(t1, {{"CNAME", "T1"}, {"BCS", "1"}});
    setHeader(t2, {{"CNAME", "T2"}, {"BCS", "0"}});
    // The checks themselves.
    EXPECT_TRUE(kx::billedPreviously("S0001", day));
    EXPECT_FALSE(kx::billedPreviously("S0002", day));
    EXPECT_EQ(kx::occupiedTableRefusal("t1", day), "Table no. t1 has been already occupied ");
    EXPECT_EQ(kx::occupiedTableRefusal("T1", day, t1), "") << "the bill's own table";
    EXPECT_EQ(kx::occupiedTableRefusal("T2", day), "") << "paid";
    EXPECT_TRUE(kx::tableBilledPreviously("T2", day));
    EXPECT_FALSE(kx::tableBilledPreviously("T3", day));
    EXPECT_EQ(kx::loadingRefusal(""), "");
    EXPECT_EQ(kx::loadingRefusal("S0002"), "");
    EXPECT_EQ(kx::loadingRefusal("ZZZZZ"), "Not a valid loadng:ZZZZZ");

    struct Case {
        const char* name;
        const char* variant;  // MVL0
        char loadingOption;   // screen option 39
        std::vector<kxtest::Answer> keys;
        bool accepted;
        const char* table;    // MCNAME after
        double members;       // MB18N after
        const char* loading;  // MLOADING after
    };
    const std::vector<Case> cases = {
        {"a party billed already, not billed again",
         "A",
         '1',
         {{"date, document", "{Enter}{Enter}"},
          {"party", "S0001"},
          {"billed previously: no", "N"},
          {"party again: leave", "{Esc}{Esc}{Esc}"}},
         false,
         "",
         0,
         ""},
        {"an occupied table, then a table billed already taken again",
         "A",
         '1',
         {{"date, document", "{Enter}{Enter}"},
          {"party", "S0002"},
          {"payment: cash", "{Down}{Enter}"},
          {"occupied table", "T1{Enter}"},
          {"refusal", "x"},
          {"a table billed already", "T2{Enter}"},
          {"billed previously: yes", "Y"},
          {"series, number", "{Enter}{Enter}"},
          {"members", "4{Enter}"}},
         true,
         "T2",
         4,
         ""},
        {"a loading party refused, then one taken",
         "",
         '0',
         {{"date, document", "{Enter}{Enter}"},
          {"party", "S0002"},
          {"payment, series, number", "{Enter}{Enter}{Enter}"},
          {"not a party", "ZZZZZ"},
          {"refusal", "x"},
          {"a party", "S0001"}},
         true,
         "",
         0,
         "S0001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rec.shots.clear();
        kx::rs::MVL0.set(Value::str(c.variant));
        seriesOption(kx::kOptLoading, c.loadingOption);
        kx::loadScreenOptions("A");
        startBill("", "0");
        for (const char* v : {"MCNAME", "MLOADING"}) xb::Var{v}.setPublic(Value::str(""));
        xb::Var{"MB18N"}.setPublic(Value::num(0));
        bool accepted = !c.accepted;
        EXPECT_TRUE(h.run(c.keys, [&] { accepted = kx::SALEHEAD(); })) << h.stoppedAt() << "\n" << h.dump();
        EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
        EXPECT_EQ(accepted, c.accepted);
        EXPECT_EQ(shown("Customer has billed previously ,Press <Y> to make new bill"),
                  std::string(c.name).find("billed already") != std::string::npos)
            << h.dump();
        EXPECT_EQ(shown("Table no. T1 has been already occupied "), *c.table != 0) << h.dump();
        EXPECT_EQ(shown("Enter no. of members on the table"), c.members > 0) << h.dump();
        EXPECT_EQ(shown("Not a valid loadng:ZZZZZ"), *c.loading != 0) << h.dump();
        if (!c.accepted) continue;
        EXPECT_EQ(xb::alltrim(xb::Var{"MCNAME"}.text()), c.table);
        EXPECT_EQ(xb::Var{"MB18N"}.number(), c.members);
        EXPECT_EQ(xb::alltrim(xb::Var{"MLOADING"}.text()), c.loading);
    }
    kx::rs::MVL0.set(Value::str(""));
}
