// Quantity and rate entry in other units: sizes, mixed units, gross amounts, hotel stays and
// tax-paid rates, by hand-checked tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sales/units.h"

namespace {

// Each row gives the expected quantity for a unit code and shape. For example, 10 x 12 x 2 in code
// '0' is 240. In cubic form, the 6 of height is divided by 12, so 10 x 12 x 6 / 12 is 60. A 1000
// mm cube gives 35.315 at three decimals and 35.314667 at six. A 12 x 24 square in code '2' gives
// 2, and 12 x 12 x 12 cubed three times gives 3.
TEST(SaleUnits, SizesByUnitAndShape) {
    struct Case {
        char unit;
        bool cubic;
        double l, w, h, count;
        // Decimals the result is rounded to, so one size can give different quantities, as in the
        // two millimetre cubes.
        int dec;
        double qty;
    } cases[] = {
        {'0', false, 10, 12, 0, 2, 3, 240},              // feet, square
        {'0', true, 10, 12, 6, 1, 3, 60},                // feet x inches / 12
        {'1', true, 1000, 1000, 1000, 1, 3, 35.315},     // millimetres, cubic
        {'1', true, 1000, 1000, 1000, 1, 6, 35.314667},  // at six decimals
        {'1', false, 1000, 1000, 0, 1, 4, 10.7639},      // millimetres, square
        {'2', true, 12, 12, 12, 3, 2, 3},                // inches, cubic
        {'2', false, 12, 24, 0, 1, 2, 2},                // inches, square
    };
    // The failure message prints the unit and dimensions, so the failing row can be told apart
    // from the others.
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(kx::sizeQuantity(c.unit, c.cubic, c.l, c.w, c.h, c.count, c.dec), c.qty)
            << c.unit << " " << c.l << "x" << c.w << "x" << c.h;
}

TEST(SaleUnits, MixedUnitsBothWays) {
    // 3 whole units and 5 of the rest at a factor of 12 is 3 x 12 + 5 = 41.
    EXPECT_DOUBLE_EQ(kx::mixedQuantity(3, 5, 12), 41);
    struct Case {
        // splitMixed inverts mixedQuantity. 41 / 12 gives 3 rest 5, and 48 gives 4 rest 0. Below
        // one unit, 5 stays as rest. A factor of 0 puts the whole 7 into the rest, with no units.
        double qty, factor, units, rest;
    } cases[] = {{41, 12, 3, 5}, {48, 12, 4, 0}, {5, 12, 0, 5}, {0.3, 0.1, 3, 0}, {7, 0, 0, 7}};
    for (const Case& c : cases) {
        // Both outputs start at -1, so a call that leaves an output unset fails the check.
        double units = -1, rest = -1;
        kx::splitMixed(c.qty, c.factor, units, rest);
        EXPECT_DOUBLE_EQ(units, c.units) << c.qty << "/" << c.factor;
        // The remainder is compared with a tolerance because 0.3 split by 0.1 does not leave an
        // exact zero in binary floating point.
        EXPECT_NEAR(rest, c.rest, 1e-9) << c.qty << "/" << c.factor;
    }
}

TEST(SaleUnits, GrossAmountGivesTheQuantity) {
    // At a rate of 100 with 18 % tax, a unit costs 118, so a gross of 1180 is 10 units.
    EXPECT_DOUBLE_EQ(kx::grossAmountQuantity(1180, 100, 18, 0, 3), 10);
    // 10 % tax with a 10 % second head: 100 x 1.11 per unit.
    EXPECT_DOUBLE_EQ(kx::grossAmountQuantity(555, 100, 10, 10, 3), 5);
    // A zero rate gives a quantity of 0 instead of dividing by the per-unit amount.
    EXPECT_DOUBLE_EQ(kx::grossAmountQuantity(555, 0, 10, 10, 3), 0);
}

// Each row gives the days billed for a stay. 12:00 on the 1st to 11:00 on the 3rd is 2 days. With
// unit "1" and a limit of 10:00, leaving at 11:00 adds a day and gives 3, while leaving at 09:30
// stays at 2. A same-day stay of half an hour still counts as 1.
TEST(SaleUnits, HotelStays) {
    struct Case {
        const char *inDate, *inTime, *outDate, *outTime, *unit, *limit;
        // -1 is the refusal: check-out before check-in, a date such as the 31st of April, or an
        // hour of 25.
        int days;
    } cases[] = {
        {"20260401", "12:00", "20260403", "11:00", "", "", 2},
        {"20260401", "12:00", "20260403", "11:00", "1", "10:00", 3},
        {"20260401", "12:00", "20260403", "09:30", "1", "10:00", 2},
        {"20260401", "12:00", "20260403", "12:00", "", "", 2},
        {"20260401", "12:00", "20260401", "12:30", "", "", 1},
        {"20260401", "12:00", "20260401", "11:00", "", "", -1},  // out before in
        {"20260401", "12:00", "20260431", "11:00", "", "", -1},  // no such date
        {"20260401", "25:00", "20260403", "11:00", "", "", -1},  // no such time
    };
    for (const Case& c : cases)
        EXPECT_EQ(kx::hotelDays(c.inDate, c.inTime, c.outDate, c.outTime, c.unit, c.limit), c.days)
            << c.inDate << " " << c.inTime << " .. " << c.outDate << " " << c.outTime;
}

TEST(SaleUnits, TaxPaidRates) {
    // 118 with 18 % tax included gives 118 / 1.18 = 100. The quantity of 4 in the next line does
    // not change the rate per unit.
    EXPECT_DOUBLE_EQ(kx::taxPaidRate(118, 1, 18, 0, "0", 0, 2), 100);
    EXPECT_DOUBLE_EQ(kx::taxPaidRate(118, 4, 18, 0, "0", 0, 2), 100);
    // On the MRP value: 10 x MRP 50 at 10 % less 20 % abatement is 40.00 of tax.
    EXPECT_DOUBLE_EQ(kx::taxPaidRate(50, 10, 10, 20, "1", 50, 2), 46);
    // With a quantity of 0, the rate comes back unchanged at 118.
    EXPECT_DOUBLE_EQ(kx::taxPaidRate(118, 0, 18, 0, "0", 0, 2), 118);
}

}  // namespace

// bagWeightFactor turns weights into quantity. The default is 0.01, an IQU of 1000 gives 0.001,
// and a nonzero KGFU such as 0.5 is used as it is. Variant T gives 1 unless IQU sets 0.001.
// bagsQuantity multiplies the summed weights by that factor and, when lessBags is set, takes off
// bagWeight for each weight entered.
TEST(SaleUnits, BagsLessTheirOwnWeight) {
    struct Case {
        const char* name;
        double kgfu, iqu;
        bool variantT;
        std::vector<double> weights;
        double bagWeight;
        bool lessBags;
        double factor, qty;
    } cases[] = {
        {"hundredths, bags less", 0, 0, false, {50, 49.5}, 0.005, true, 0.01, 0.985},
        {"hundredths, bags kept", 0, 0, false, {50, 49.5}, 0.005, false, 0.01, 0.995},
        {"thousandths by the bulk factor", 0, 1000, false, {500, 250}, 0, true, 0.001, 0.75},
        {"the item's own factor", 0.5, 1000, false, {10, 20}, 1, true, 0.5, 13},
        {"variant T counts as typed", 0, 0, true, {12.5, 10}, 0.25, true, 1, 22},
        {"variant T with a bulk factor", 0, 1000, true, {12.5}, 0, false, 0.001, 0.0125},
        {"no bags", 0, 0, false, {}, 0.005, true, 0.01, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double f = kx::bagWeightFactor(c.kgfu, c.iqu, c.variantT);
        // The factor is checked first and then fed into bagsQuantity, so a wrong factor is
        // reported on its own before the quantity that depends on it.
        EXPECT_DOUBLE_EQ(f, c.factor);
        EXPECT_NEAR(kx::bagsQuantity(c.weights, f, c.bagWeight, c.lessBags), c.qty, 1e-9);
    }
}

// The entry of a quantity in another unit on the demo firm, through the unit picker.
#include "sales/lines.h"
#include "unit/sales/sale_fixture.h"

namespace {

class SaleUnitEntry : public SaleEntry {
protected:
    void SetUp() override {
        SaleEntry::SetUp();
        if (HasFatalFailure()) return;
        // The line's item code is the same "00001" that setItem seeks in the product table, so
        // item fields written by a test reach the line's picker.
        kx::line::MBIC.setPublic(Value::str("00001"));
    }
    // UNIT5 with the unit of position pos preselected and the keys; false when the keys ran out.
    bool unit5(int pos, const std::string& keys, double& qty, std::string& details) {
        // HSP carries the picker position as text. The leading {Enter} typed next accepts that
        // preselected unit before the test's own keys are read.
        xb::Var("HSP").setPublic(Value::str(std::to_string(pos)));
        term.type("{Enter}" + keys);
        try {
            // A true result means UNIT5 accepted the entry. The quantity and details are written
            // through the references.
            return kx::UNIT5(qty, details, 18, 10);
        } catch (const std::exception& e) {
            // An exception becomes a test failure carrying the terminal dump and every message
            // shown, and the call counts as refused.
            std::string all;
            for (const std::string& m : term.messages) all += m + "\n";
            ADD_FAILURE() << e.what() << "\n" << term.dump() << "\n" << all;
            return false;
        }
    }
    static void putItem(const std::string& field, const std::string& v) { setItem(field, Value::str(v)); }
    static void putItemNum(const std::string& field, double v) { setItem(field, Value::num(v, 4)); }
    // setItem selects the product table on order 1, seeks item "00001" and locks the record. It
    // writes the field, then commits and unlocks. ASSERT_TRUE only returns from this helper, so
    // the calling test goes on after a failed seek.
    static void setItem(const std::string& field, const Value& v) {
        xb::dbSelectArea("product");
        xb::dbSetOrder(1);
        ASSERT_TRUE(xb::dbSeek(Value::str("00001"), 0));
        kx::RECLOCK();
        xb::fieldPut(field, v);
        xb::dbCommit();
        xb::dbUnlock();
    }
    // Returns a unit's index in the offered list, the value unit5 puts in HSP. An unknown unit is
    // reported and gives 0, the first entry.
    static int position(const std::string& unit) {
        const std::vector<std::string> units = kx::quantityUnits();
        for (size_t i = 0; i < units.size(); ++i)
            if (units[i] == unit) return int(i);
        ADD_FAILURE() << unit << " is not offered";
        return 0;
    }
};

TEST_F(SaleUnitEntry, HotelStayRefusesABadCheckOut) {
    kx::rs::MFCODE.set(Value::str("d"));
    double qty = 0;
    std::string details;
    // The keys first give 31/03/2026 as check-out, which is refused, and then 03/04/2026. The time
    // 25:00 is refused before 11:00 is accepted. This leaves the 2-day stay of the hotelDays
    // table.
    ASSERT_TRUE(
        unit5(position("DateTime"), "01/04/202612:0031/03/2026{Enter}03/04/202625:00{Enter}11:00", qty, details));
    EXPECT_TRUE(term.saw("Invaild check-out date"));
    EXPECT_TRUE(term.saw("Invalid time"));
    EXPECT_DOUBLE_EQ(qty, 2);
    EXPECT_EQ(details, "20260401 12:00 20260403 11:00");
    // With check-out unit "1" and time 10 stored on the item, leaving at 11:00 passes the limit
    // and the same dates bill 3 days.
    putItem("CHKUNIT", "1");
    putItemNum("CHKTIME", 10);
    ASSERT_TRUE(unit5(position("DateTime"), "01/04/202612:0003/04/202611:00", qty, details));
    EXPECT_DOUBLE_EQ(qty, 3);
}

TEST_F(SaleUnitEntry, GrossAmountNeedsARate) {
    putItemNum("NT2", 10);
    kx::line::MBPE.setPublic(Value::num(0, 2));
    double qty = 7;
    std::string details;
    // With a rate of 0, UNIT5 refuses the gross amount and leaves the caller's quantity at 7.
    EXPECT_FALSE(unit5(position("Gross Amount"), "{Enter}", qty, details));
    EXPECT_TRUE(term.saw("Rate of item is zero,gross amount can't give quantity"));
    EXPECT_DOUBLE_EQ(qty, 7);
    kx::line::MBPE.setPublic(Value::num(100, 2));
    kx::line::MBTC.setPublic(Value::str(""));
    // 1000 at a rate of 100 gives 10 units.
    ASSERT_TRUE(unit5(position("Gross Amount"), "1000{Enter}", qty, details));
    EXPECT_DOUBLE_EQ(qty, 10);
    // 3 and 5 give 35, that is 3 x 10 + 5.
    ASSERT_TRUE(unit5(position("Mixed Unit"), "3{Enter}5{Enter}", qty, details));
    EXPECT_DOUBLE_EQ(qty, 35);
}

TEST_F(SaleUnitEntry, SquareSizeInFeet) {
    double qty = 0;
    std::string details;
    ASSERT_TRUE(unit5(position("Size dtl(SQR)"), "10{Enter}12{Enter}2{Enter}", qty, details));
    EXPECT_DOUBLE_EQ(qty, 240);
    // Length and width are written as "10.00" and "12.00", the missing height as blanks, and the
    // count right-aligned.
    EXPECT_EQ(details, "10.0012.00         2");  // length, width, no height, count
}

// Edition A's pieces one by one are metres of thans, each a piece of the item's extra unit.
TEST_F(SaleUnitEntry, ThansAreSummedAndCountedInTheExtraUnit) {
    putItemNum("NODC", 2);
    struct Case {
        const char* name;
        const char* extra;
        double exqt;
    } cases[] = {{"with an extra unit", "PCS", 3}, {"without one", "", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        putItem("EXTU", c.extra);
        // MEXQT is cleared before each case, so the case without an extra unit cannot pass on the
        // count left over from the first case.
        kx::line::MEXQT.setPublic(Value::num(0, 3));
        double qty = 0;
        std::string details;
        // The typed 10.258 shows in the details as two pieces, 10.25 and 8.00. The three pieces
        // sum to 30.75, and the final {Enter} on an empty entry ends the list.
        ASSERT_TRUE(unit5(position("Thans Indl"), "12.5{Enter}10.258{Enter}{Enter}", qty, details));
        EXPECT_TRUE(term.saw("Enter mtrs of than"));
        EXPECT_DOUBLE_EQ(qty, 30.75);
        // The extra quantity is the number of pieces, 3, only when EXTU names a unit. With no
        // extra unit it stays 0.
        EXPECT_DOUBLE_EQ(kx::line::MEXQT.number(), c.exqt);
        EXPECT_EQ(details, " 12.50 10.25  8.00");
    }
}

// Edition K's picker and its bags: 50 and 49.5 at 0.01 less 0.005 a bag give 0.985 in two bags;
// the Bharati entries take the quantity as typed.
TEST_F(SaleUnitEntry, EditionKBagsAndBharati) {
    kx::rs::MVL.set(Value::str("K"));
    EXPECT_EQ(kx::quantityUnits(), (std::vector<std::string>{"Bharti Dtl", "First Unit", "Second Unit", "Third Unit",
                                                             "Bags Indl.", "Total Bharati"}));
    // KGFU and IQU of 0 give the default factor of 0.01 of the bagWeightFactor table, and BWT is
    // the 0.005 taken off each bag.
    putItemNum("NODC", 3);
    putItemNum("KGFU", 0);
    putItemNum("IQU", 0);
    putItemNum("BWT", 0.005);
    putItem("BAGWT", "1");
    double qty = 0;
    std::string details;
    // Position 4 is "Bags Indl." in edition K's list.
    ASSERT_TRUE(unit5(4, "50{Enter}49.5{Enter}{Enter}", qty, details));
    EXPECT_TRUE(term.saw("Enter weight of bags"));
    EXPECT_NEAR(qty, 0.985, 1e-9);
    // MBED holds the count of bags entered, 2.
    EXPECT_EQ(xb::alltrim(kx::line::MBED.text()), "2");
    EXPECT_EQ(xb::Var("MEQTY").text(), "4");
    // Positions 0 and 5 are "Bharti Dtl" and "Total Bharati", which both take 12.5 as typed.
    for (int pos : {0, 5}) {
        SCOPED_TRACE(pos);
        qty = 0;
        ASSERT_TRUE(unit5(pos, "12.5{Enter}", qty, details));
        EXPECT_DOUBLE_EQ(qty, 12.5);
    }
    // The edition goes back to "A" at the end of the test.
    kx::rs::MVL.set(Value::str("A"));
}

}  // namespace
