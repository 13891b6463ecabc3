// The header screens of sales entry and the checks of their fields on the demo firm (year
// 2026-27, series "A", S0001 in the home state, S0002 in Karnataka).
#include <string>

#include "core/dates_text.h"
#include "core/libstate.h"
#include "core/locking.h"
#include "core/runstate_firm.h"
#include "core/runstate_main.h"
#include "sales/header.h"
#include "sales/lines.h"
#include "unit/sales/sale_fixture.h"

namespace {

class SaleHeader : public SaleEntry {
protected:
    void SetUp() override {
        SaleEntry::SetUp();
        if (HasFatalFailure()) return;
        configure(kTakenAsTheyStand);
    }
    static constexpr std::initializer_list<int> kTakenAsTheyStand = {kx::kOptConsignee, kx::kOptText,    kx::kOptGr,
                                                                     kx::kOptChallans,  kx::kOptDueDate, kx::kOptTruck,
                                                                     kx::kOptArrival,   kx::kOptLoading};
    // The series configuration B: the options listed are 1 (fields taken as they stand).
    static void configure(std::initializer_list<int> options) {
        std::vector<Value> b(96, Value::num(0));
        for (int o : options) b[size_t(o - 1)] = Value::num(1);
        xb::Var("B").setPublic(Value::array(std::move(b)));
    }
    // A saved bill header of series A.
    static void savedBill(const std::string& key, double number, const std::string& date, const std::string& party,
                          const std::string& settled = "0", double total = 0) {
        xb::dbSelectArea("btemp");
        kx::ADDREC();
        xb::fieldPut("BBN", Value::str(key));
        xb::fieldPut("BTI", Value::str("A"));
        xb::fieldPut("BNK", Value::num(number, 0));
        xb::fieldPut("BDE", Value::str(date));
        xb::fieldPut("BSC", Value::str(party));
        xb::fieldPut("BCE", Value::str("0"));
        xb::fieldPut("BTE", Value::str(settled));
        xb::fieldPut("BTOT", Value::num(total, 2));
        xb::dbCommit();
        xb::dbUnlock();
    }
    // Runs a screen, reporting the screen and the messages when the keys run out.
    template <class F>
    bool screen(F f) {
        try {
            return f();
        } catch (const std::exception& e) {
            std::string all;
            for (const std::string& m : term.messages) all += m + "\n";
            ADD_FAILURE() << e.what() << "\n" << term.dump() << "\n" << all;
            return false;
        }
    }
    bool shown(const std::string& text) const { return term.saw(text) || term.dump().find(text) != std::string::npos; }
};

TEST_F(SaleHeader, DateRefusals) {
    struct Case {
        const char *date, *holiday, *allow, *why;
    } cases[] = {
        {"20260415", "", "Y", ""},
        {"20260331", "", "Y", " Beyond the financial year"},
        {"20270401", "", "Y", " Beyond the financial year"},
        {"", "", "Y", " Beyond the financial year"},
        {"20260415", "4", "Y", "Not a working day"},
        {"20260416", "4", "Y", ""},
        {"20260415", "", "N", "Working not allowed on entered date"},  // no bills: today only
    };
    for (const Case& c : cases) {
        kx::rs::CCH3.set(Value::str(c.holiday));
        kx::rs::Z_ALLOW.set(Value::str(c.allow));
        EXPECT_EQ(kx::billDateRefusal(c.date), c.why) << c.date << " holiday " << c.holiday;
    }
    // With bills saved, the date of the last one.
    savedBill("0000001", 1, "20260410", "S0001");
    kx::rs::CCH3.set(Value::str(""));
    kx::rs::Z_ALLOW.set(Value::str("N"));
    EXPECT_EQ(kx::billDateRefusal("20260410"), "");
    EXPECT_EQ(kx::billDateRefusal("20260415"), "Working not allowed on entered date");
}

TEST_F(SaleHeader, PartySeriesNumberAndConversionRefusals) {
    putMaster("C0001", {{"HOLD", "H"}});
    EXPECT_EQ(kx::partyRefusal("S0001"), "");
    EXPECT_EQ(kx::partyRefusal("ACASH"), "Cash in hand can't be a customer");
    EXPECT_EQ(kx::partyRefusal("S9999"), "Not a valid Customer code:S9999");
    EXPECT_EQ(kx::partyRefusal(""), "Not a valid Customer code:");
    EXPECT_EQ(kx::partyRefusal("C0001"), "Party is excluded for sales billing");

    EXPECT_EQ(kx::seriesRefusal("A", "0"), "");
    EXPECT_EQ(kx::seriesRefusal("A", "1"), "Bill series not allowed");  // a sales series, not notes
    EXPECT_EQ(kx::seriesRefusal("Z", "0"), "Bill series not allowed");
    kx::rs::Z_BIL.set(Value::str("B"));
    EXPECT_EQ(kx::seriesRefusal("A", "0"), "Bill series not allowed");
    kx::rs::Z_BIL.set(Value::str("     "));

    savedBill("0000007", 5, "20260410", "S0001");
    EXPECT_EQ(kx::billNumberRefusal("A", 6), "");
    EXPECT_EQ(kx::billNumberRefusal("A", -1), " Invalid bill no.");
    EXPECT_EQ(kx::billNumberRefusal("A", 5), " Bill no. already specified on " + kx::DTFORMAT("20260410"));
    EXPECT_EQ(kx::billNumberRefusal("A", 5, "0000007"), "");  // the bill being changed

    double stored = -5;
    EXPECT_TRUE(kx::conversionFigure(0, stored));
    EXPECT_DOUBLE_EQ(stored, 1);
    EXPECT_TRUE(kx::conversionFigure(82.5, stored));
    EXPECT_DOUBLE_EQ(stored, 82.5);
    EXPECT_FALSE(kx::conversionFigure(-1, stored));
}

TEST_F(SaleHeader, TcsThresholdWithoutATcsHead) {
    savedBill("0000001", 1, "20260410", "S0001", "2", 4999999);
    EXPECT_EQ(kx::tcsRefusal("S0001", "TZ001"), "");
    savedBill("0000002", 2, "20260411", "S0001", "2", 1);
    EXPECT_EQ(kx::tcsRefusal("S0001", ""),
              "Total sales 5000000.00 exceeds TCS threshhold limit 50 lacs,Define TCS-head");
    EXPECT_NE(kx::tcsRefusal("S0001", "TZ006"), "");
    EXPECT_EQ(kx::tcsRefusal("S0001", "T0009"), "");
}

TEST_F(SaleHeader, SupplyFromTheParty) {
    const kx::SupplyPlace home = kx::supplyPlaceOf("S0001"), away = kx::supplyPlaceOf("S0002");
    EXPECT_EQ(home.type, "0");
    EXPECT_EQ(home.state, "0");
    EXPECT_EQ(away.type, "1");
    EXPECT_EQ(away.state, "29");
}

TEST_F(SaleHeader, CreditWarnings) {
    putMaster("S0001", {{"LIMIT", "1000"}, {"MCB", "-1500"}});
    EXPECT_EQ(kx::creditLimitWarning("S0001"), "Outstanding exceeds the credit limit,<Y>=To proceed");
    putMaster("S0001", {{"MCB", "-900"}});
    EXPECT_EQ(kx::creditLimitWarning("S0001"), "");

    savedBill("0000001", 1, "20260301", "S0001", "2");
    putMaster("S0001", {{"ODDAYS", "30"}});
    EXPECT_EQ(kx::overdueWarning("S0001", "20260415"), "Bills remaining unpaid for more than  30  days,<Y>=To proceed");
    EXPECT_EQ(kx::overdueWarning("S0001", "20260331"), "");
    putMaster("S0001", {{"ODDAYS", "0"}});
    EXPECT_EQ(kx::overdueWarning("S0001", "20260415"), "");
    putMaster("S0001", {{"ODDAYS", "-1"}});  // negative: 90 days
    EXPECT_EQ(kx::overdueWarning("S0001", "20260415"), "");
    EXPECT_NE(kx::overdueWarning("S0001", "20260605"), "");
    // A part-paid bill, even a recent one, stands for the party's bills.
    savedBill("0000002", 2, "20260520", "S0001", "1");
    EXPECT_EQ(kx::overdueWarning("S0001", "20260605"), "");
}

TEST_F(SaleHeader, SaleHeadReadsDateTypePartyPaymentSeriesAndNumber) {
    term.type("{Enter}{Enter}S0002{Enter}{Enter}{Enter}");
    EXPECT_TRUE(screen(kx::SALEHEAD));
    EXPECT_EQ(kx::rs::MBDE.text(), "20260415");
    EXPECT_EQ(kx::rs::MDOCTYPE.text(), "0");
    EXPECT_EQ(kx::rs::MBSC.text(), "S0002");
    EXPECT_EQ(xb::rtrim(Value(xb::getMemvar("MMNE")).s()), "KAVERI DISTRIBUTORS JAYANAGAR, BENG");
    EXPECT_EQ(kx::rs::MBCE.text(), "0");
    EXPECT_EQ(kx::rs::MBTI.text(), "A");
    EXPECT_EQ(kx::rs::MBNK.number(), 1);
    EXPECT_EQ(xb::getMemvar("MCURRF").n(), 1);
    EXPECT_EQ(xb::getMemvar("MSUPLTYPE").s(), "1");
    EXPECT_EQ(xb::getMemvar("MPOS").s(), "29");
    EXPECT_TRUE(shown("Confirm Billing date"));
    EXPECT_TRUE(shown("Pickup bill status for cash/credit/E-PMT,To select= &e"));
}

// The header reads the options of the series from its configuration row: the demo's series "A"
// takes consignee, text, G.R. number and challans as they stand.
TEST_F(SaleHeader, TheSeriesRowSetsTheOptions) {
    configure({});
    kx::rs::MBTI.setPublic(Value::str("A"));
    term.type("{Enter}{Enter}S0002{Enter}{Enter}{Enter}{Enter}");
    EXPECT_TRUE(screen(kx::billHeader));
    for (int option : kTakenAsTheyStand) EXPECT_EQ(kx::screenOption(option), 1) << option;
    EXPECT_EQ(kx::screenOption(14), 0);
    EXPECT_EQ(kx::screenOption(96), 0);
    EXPECT_FALSE(term.saw("Enter Consignee code"));
    EXPECT_FALSE(term.saw("Enter bill text"));
    EXPECT_FALSE(term.saw("Enter challan no"));
    // A series without a row reads 0 everywhere.
    kx::loadScreenOptions("B");
    EXPECT_EQ(kx::screenOption(kx::kOptConsignee), 0);
}

TEST_F(SaleHeader, SaleHeadRefusesThenTakesTheParty) {
    putMaster("S0001", {{"LIMIT", "1000"}, {"MCB", "-1500"}});
    // ACASH is refused; S0001 over its limit answered "N" returns to the party; S0002 passes.
    term.type("{Enter}{Enter}ACASH{Enter}S0001NS0002{Enter}{Enter}{Enter}");
    EXPECT_TRUE(screen(kx::SALEHEAD));
    EXPECT_TRUE(shown("Cash in hand can't be a customer"));
    EXPECT_TRUE(shown("Outstanding exceeds the credit limit,<Y>=To proceed"));
    EXPECT_EQ(kx::rs::MBSC.text(), "S0002");
}

// The manual challans: one on another bill is taken only when accepted, one whose bill is gone is
// freed again, and the second and third get the same checks.
TEST_F(SaleHeader, ManualChallans) {
    savedBill("0000004", 4, "20260410", "S0001");
    const auto challanRow = [](const std::string& bill, double n) {
        xb::dbSelectArea("nara1");
        kx::ADDREC();
        xb::fieldPut("BBN", Value::str("s" + bill));
        xb::fieldPut("BDC", Value::str("99"));
        xb::fieldPut("SUBT", Value::str("1"));
        xb::fieldPut("BOA", Value::str(std::to_string(static_cast<long>(1000000 + n))));
        xb::dbCommit();
        xb::dbUnlock();
        return xb::recNo();
    };
    challanRow("0000004", 11);
    const uint32_t gone = challanRow("0000009", 12);  // its bill was deleted
    EXPECT_EQ(kx::challanUse(10).kind, kx::ChallanUse::Free);
    EXPECT_EQ(kx::challanUse(11).kind, kx::ChallanUse::Billed);
    EXPECT_EQ(kx::challanUse(11).billNo, "A-4");
    EXPECT_EQ(kx::challanUse(11, "0000004").kind, kx::ChallanUse::Free);
    EXPECT_EQ(kx::challanUse(12).kind, kx::ChallanUse::Cancelled);
    EXPECT_EQ(kx::challanUse(12).rec, gone);

    configure({kx::kOptConsignee, kx::kOptText, kx::kOptGr, kx::kOptDueDate, kx::kOptTruck, kx::kOptArrival,
               kx::kOptLoading});
    // First: 11 refused ("N"), then 13; second: 11 accepted; third: 12 freed again.
    term.type("{Enter}{Enter}S0002{Enter}{Enter}{Enter}11{Enter}N13{Enter}{Enter}11{Enter}Y{Enter}12{Enter}Y{Enter}");
    EXPECT_TRUE(screen(kx::SALEHEAD));
    EXPECT_TRUE(shown("Challan billed in bill no. A-4 ,<Y>=To accept,Any key=New challan"));
    EXPECT_TRUE(shown("Challan already billed for bill no. A-4 ,<Y>=To accept,Any key=New challan"));
    EXPECT_TRUE(shown("Challan no. has been specified as cancelled,<Y> to uncancelled"));
    EXPECT_EQ(xb::getMemvar("MBCN1").n(), 13);
    EXPECT_EQ(xb::getMemvar("MBCN2").n(), 11);
    EXPECT_EQ(xb::getMemvar("MBCN3").n(), 12);
    EXPECT_EQ(xb::getMemvar("MBCH1").s(), "20260415");
    EXPECT_EQ(kx::challanUse(12).kind, kx::ChallanUse::Free);
}

// Currency and conversion are asked only for a series in other currencies; 0 is kept as 1.
TEST_F(SaleHeader, ForeignSeriesAsksCurrencyAndConversion) {
    xb::dbSelectArea("sysfirm");
    xb::dbSetOrder(1);
    ASSERT_TRUE(xb::dbSeek(Value::str("8A"), 0));
    kx::RECLOCK();
    xb::fieldPut("CH5", Value::str("10 "));
    xb::dbCommit();
    xb::dbUnlock();
    // An export series then asks the export type; Enter takes the one offered.
    term.type("{Enter}{Enter}S0002{Enter}{Enter}{Enter}D0{Enter}{Enter}");
    EXPECT_TRUE(screen(kx::SALEHEAD));
    EXPECT_TRUE(shown("Enter conversion figure"));
    EXPECT_TRUE(shown("Wpay-if export is payment with tax-WOPay-Export without pay tax"));
    EXPECT_EQ(xb::getMemvar("MCURRN").s(), "D");
    EXPECT_DOUBLE_EQ(xb::getMemvar("MCURRF").n(), 1);
}

TEST_F(SaleHeader, EscFromTheDateLeaves) {
    term.type("{Esc}");
    EXPECT_FALSE(kx::SALEHEAD());
}

TEST_F(SaleHeader, WeighingRefusesAGrossBelowTheTare) {
    kx::rs::MFCODE.set(Value::str("f"));
    term.type(
        "{Enter}{Enter}S0001TRUCK{Enter}MH01AB1234{Enter}{Enter}{Enter}{Enter}"
        "1000{Enter}900{Enter}{Enter}2500.5{Enter}0000350{Enter}{Enter}");
    EXPECT_TRUE(screen(kx::billHeader));
    EXPECT_TRUE(shown("Inwalid gross wt"));
    EXPECT_TRUE(shown("1500.500 Kgs."));
    EXPECT_EQ(xb::getMemvar("MWITEM").s(), "00003");
    EXPECT_DOUBLE_EQ(xb::getMemvar("MWRATE").n(), 1250);
    EXPECT_EQ(xb::getMemvar("MWGOODS").s(), "G0002");
    EXPECT_DOUBLE_EQ(xb::getMemvar("MGROSS").n(), 2500.5);
}

TEST_F(SaleHeader, OtherBusinessesAskSeriesBeforeTheParty) {
    for (const char* business : {"g", "i", "d"}) {
        kx::rs::MFCODE.set(Value::str(business));
        kx::rs::MBSC.setPublic(Value::str(""));
        // The hotel's members, booking, cities, departure and ID proof; a vehicle sale's kind,
        // financer, amount, receipt and date, two notes; the trip's truck, challan, weight, diesel,
        // cities, distance, driver, khalasi, slip, advance head and amount, trips.
        const std::string six = "{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}";
        const std::string more = business[0] == 'd'   ? "2{Enter}" + six
                                 : business[0] == 'g' ? six + "{Enter}"
                                                      : six + "120{Enter}" + six;
        term.type("{Enter}{Enter}{Enter}{Enter}S0001{Enter}" + more);
        EXPECT_TRUE(screen(kx::billHeader)) << business;
        EXPECT_EQ(kx::rs::MBSC.text(), "S0001") << business;
    }
}

}  // namespace

namespace {

// The arrival time as stored, and the truck checked against the truck list only where the
// business keeps one.
TEST_F(SaleHeader, ArrivalTimeAndTruckChecks) {
    struct TimeCase {
        const char *typed, *stored;
        bool ok;
    } times[] = {{"09:45", "09:45", true}, {"0945", "09:45", true}, {"  :  ", "", true},  {"", "", true},
                 {"23:59", "23:59", true}, {"25:00", "", false},    {"10:60", "", false}, {"9:4", "", false}};
    for (const TimeCase& c : times) {
        std::string stored = "x";
        EXPECT_EQ(kx::storedTime(c.typed, stored), c.ok) << c.typed;
        if (c.ok) {
            EXPECT_EQ(stored, c.stored) << c.typed;
        }
    }
    kx::rs::MVL.set(Value::str("A"));
    kx::rs::MFCODE.set(Value::str("c"));
    EXPECT_TRUE(kx::truckIsCode());
    EXPECT_EQ(kx::truckRefusal("E0009"), "Such truck no. does not exist");
    EXPECT_EQ(kx::truckRefusal(""), "");
    kx::rs::MFCODE.set(Value::str("0"));
    EXPECT_FALSE(kx::truckIsCode());
    EXPECT_EQ(kx::truckRefusal("MH12 AB 1234"), "");
}

}  // namespace

namespace {

// The phrases of sales by code or search letters, and the job lines kept across the header's
// fields as the reload reads them back.
TEST_F(SaleHeader, PhrasesAndJobLines) {
    xb::dbSelectArea("sysfirm");
    for (const auto& [code, text] : {std::pair{"7B", "Replace brake pads"}, {"7E", "Engine tuning"}, {"4B", "Paid"}}) {
        kx::ADDREC();
        xb::fieldPut("VN", Value::str(code));
        xb::fieldPut("VV", Value::str(text));
        xb::dbCommit();
        kx::UN_LOCK();
    }
    EXPECT_EQ(kx::salesPhrase("b"), "Replace brake pads");
    EXPECT_EQ(kx::salesPhrase("eng"), "Engine tuning");
    EXPECT_EQ(kx::salesPhrase("pa"), "") << "a phrase of another kind";
    EXPECT_EQ(kx::salesPhrase("Z"), "");
    EXPECT_EQ(kx::salesPhrase(""), "");

    EXPECT_EQ(kx::joinedJobLines({"Change oil  ", "", "Wash", "", ""}), "Change oil~~Wash");
    EXPECT_EQ(kx::joinedJobLines({"", "", "", "", ""}), "");
    const std::string long70(70, 'x');
    kx::keepJobLines({long70, long70, long70, long70, long70});
    const std::string joined = kx::joinedJobLines({long70, long70, long70, long70, long70});
    std::string kept;
    for (const auto& [var, width] :
         {std::pair{"MD10", 80}, {"MCNAME1", 70}, {"MBON", 70}, {"MD10E", 35}, {"MCNAME", 35}, {"MBPART", 35}}) {
        const std::string piece = xb::getMemvar(var).s();
        EXPECT_LE(piece.size(), size_t(width)) << var;
        kept += xb::padr(piece, size_t(width));
    }
    EXPECT_EQ(xb::rtrim(kept), joined.substr(0, 325)) << "five full lines are cut at the fields' 325 characters";
}

}  // namespace

namespace {

// A new job card starts with blank job lines, whatever the bill before it held.
TEST_F(SaleHeader, ANewJobCardStartsWithoutTheLastCardsLines) {
    xb::dbSelectArea("sysfirm");
    xb::dbSetOrder(1);
    ASSERT_TRUE(xb::dbSeek(Value::str("8A"), 0));
    kx::RECLOCK();
    xb::fieldPut("CH1", Value::str("2"));
    xb::dbCommit();
    kx::UN_LOCK();
    kx::rs::MFCODE.set(Value::str("g"));
    kx::rs::XCW.setPublic(Value::str("N"));
    xb::Var("AN1").setPublic(Value::str("Change oil"));
    xb::Var("MD10").setPublic(Value::str(""));
    std::string keys = "{Enter}{Enter}{Enter}{Enter}S0001{Enter}";  // date, document, series, number, party, payment
    for (int i = 0; i < 19; ++i) keys += "{Enter}";                 // the vehicle's particulars as they stand
    term.type(keys + "{Enter}");                                    // the first job line as it stands
    EXPECT_TRUE(screen(kx::billHeader));
    EXPECT_EQ(xb::getMemvar("MD10").s(), "");
}

}  // namespace
