// Walk-in customers on the demo firm: the first code, a customer kept in jobcust only, a registered
// dealer of another state made a ledger account and a party row, a rename carried to the account,
// the dealer class by the TIN's state, and refusals that leave every table as it was.
#include <gtest/gtest.h>

#include <string>

#include "core/fields.h"
#include "core/runstate_firm.h"
#include "masters/walkin.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/strings.h"
#include "support/demo_firm.h"
#include "support/tables.h"
#include "ui/viewcode.h"

namespace {

using xb::Value;

// The code newWalkInCode gives first on the demo firm: one lead byte followed by the counter
// "0001". After one save, the next code ends in "0002".
const std::string kWalkInFirst = std::string(1, char(211)) + "0001";

// Each test starts on the demo firm with jobcust, master, customer and area open. Setup adds two
// area rows and sets the firm's own TIN in CN3, which the dealer class compares against.
class WalkIn : public kxtest::DemoFirm {
protected:
    void SetUp() override {
        DemoFirm::SetUp();
        // A fatal failure in the base setup leaves the tables unopened, so the steps below would
        // act on nothing.
        if (HasFatalFailure()) return;
        for (const char* t : {"jobcust", "master", "customer", "area"}) open(t);
        xb::dbSelectArea(std::string_view("area"));
        // A0001 is used as the customer's town and D0001 as its region. The refusal cases rely on
        // D0001 not passing as a town.
        for (const auto& [code, name] : {std::pair{"A0001", "NASHIK"}, {"D0001", "NORTH"}}) {
            ASSERT_TRUE(xb::dbAppend());
            xb::fieldPut("ACE", Value::str(code));
            xb::fieldPut("ANE", Value::str(name));
        }
        // The rows are committed and the area unlocked before any test runs, so the saves below
        // find the town and region rows with no lock held.
        xb::dbCommit();
        xb::dbUnlock();
        // The firm's TIN begins with "27". A party TIN with another prefix counts as another
        // state.
        kx::rs::CN3.set(Value::str("27AAACD1234E1Z5"));
    }
    // Builds a customer whose city, area and region all pass the look-ups. The refusal test spoils
    // one field at a time from this base.
    static kx::WalkInCustomer customer(const std::string& name) {
        kx::WalkInCustomer c;
        c.name = name, c.father = "SHRI RAM", c.add1 = "12 MG ROAD", c.add2 = "NEAR BUS STAND", c.add3 = "",
        c.city = "A0001", c.area = "00001", c.region = "D0001", c.created = "20260415";
        return c;
    }
};

TEST_F(WalkIn, FirstCodeAndACustomerKeptOnlyInJobcust) {
    EXPECT_EQ(kx::newWalkInCode(), kWalkInFirst);
    kx::WalkInCustomer c = customer("RAVI KUMAR");
    // Row sets are taken before the save because an unregistered customer must leave master and
    // customer exactly as they were.
    const kxtest::Rows accounts = kxtest::liveRows("master"), parties = kxtest::liveRows("customer");
    std::string why;
    ASSERT_TRUE(kx::saveWalkIn(c, &why)) << why;
    EXPECT_EQ(c.code, kWalkInFirst);
    EXPECT_EQ(kx::seekText("jobcust", kWalkInFirst, "MNE"), "RAVI KUMAR");
    EXPECT_EQ(kx::seekText("jobcust", kWalkInFirst, "PVAT"), "1");
    EXPECT_EQ(kxtest::liveRows("master"), accounts) << "not registered: no account";
    EXPECT_EQ(kxtest::liveRows("customer"), parties);
    EXPECT_EQ(kx::newWalkInCode(), std::string(1, char(211)) + "0002");
}

TEST_F(WalkIn, ARegisteredDealerOfAnotherStateGetsAnAccount) {
    kx::WalkInCustomer c = customer("ANIL MOTORS");
    // A TIN beginning "29" against the firm's "27" is the other-state case. master's PVAT becomes
    // "1" while jobcust's PVAT holds "0".
    c.registered = true, c.tin = "29ABCDE1234F1Z5";
    std::string why;
    ASSERT_TRUE(kx::saveWalkIn(c, &why)) << why;
    EXPECT_EQ(kx::seekText("jobcust", c.code, "PVAT"), "0");
    EXPECT_EQ(kx::seekText("jobcust", c.code, "TIN"), "29ABCDE1234F1Z5");
    EXPECT_EQ(kx::seekText("master", c.code, "MNE"), "ANIL MOTORS");
    EXPECT_EQ(kx::seekText("master", c.code, "PVAT"), "1") << "registered in another state";
    // CA2 holds the town's name from area A0001, not its code. CA6 below joins the town and region
    // names as "NASHIK,NORTH".
    EXPECT_EQ(kx::seekText("master", c.code, "CA2"), "NASHIK");
    EXPECT_EQ(kx::seekText("master", c.code, "CDL1"), "29ABCDE1234F1Z5");
    EXPECT_EQ(kx::seekText("master", c.code, "LEDT"), "20260415");
    EXPECT_EQ(kx::seekText("customer", c.code, "CA1"), "12 MG ROAD");
    EXPECT_EQ(kx::seekText("customer", c.code, "CA4"), "NEAR BUS STAND");
    EXPECT_EQ(kx::seekText("customer", c.code, "CA6"), "NASHIK,NORTH");

    // A rename changes the account's name too.
    c.name = "ANIL AUTO WORKS";
    // The first save filled c.code, so this second save acts on the same rows of jobcust and
    // master.
    ASSERT_TRUE(kx::saveWalkIn(c, &why)) << why;
    EXPECT_EQ(kx::seekText("master", c.code, "MNE"), "ANIL AUTO WORKS");
    EXPECT_EQ(kx::seekText("jobcust", c.code, "MNE"), "ANIL AUTO WORKS");
}

// The look-up of view code 210 lists the walk-in customers by code and acts on their rows.
TEST_F(WalkIn, TheLookUpListsJobcustByCode) {
    const kx::ViewCode* v = kx::findViewCode(std::string(1, char(210)));
    ASSERT_NE(v, nullptr);
    EXPECT_STREQ(v->source, "jobcust");
    ASSERT_NE(v->table, nullptr);
    EXPECT_EQ(v->table(kWalkInFirst), "jobcust");
    EXPECT_STREQ(v->keyField, "MCE");
    EXPECT_NE(v->add, nullptr);
    EXPECT_NE(v->edit, nullptr);
}

TEST_F(WalkIn, DealerClassFollowsTheTinsState) {
    struct Case {
        bool registered;
        const char *tin, *firm, *want;
    } cases[] = {
        {true, "27ABCDE1234F1Z5", "27AAACD1234E1Z5", "0"},
        {true, "29ABCDE1234F1Z5", "27AAACD1234E1Z5", "1"},
        {true, "", "27AAACD1234E1Z5", "0"},
        {true, "29ABCDE1234F1Z5", "", "0"},
        {false, "29ABCDE1234F1Z5", "27AAACD1234E1Z5", "2"},
    };
    // Worked through the table: firm "27" with party "27" gives "0", and party "29" gives "1". An
    // empty party TIN or an empty firm TIN gives "0". An unregistered party gives "2" whatever its
    // TIN.
    for (const Case& c : cases)
        EXPECT_EQ(kx::walkInDealerClass(c.registered, c.tin, c.firm), c.want) << c.tin << " in " << c.firm;
}

TEST_F(WalkIn, BadInputLeavesTheTablesAsTheyWere) {
    struct Case {
        const char* what;
        void (*spoil)(kx::WalkInCustomer&);
        const char* why;
    } cases[] = {
        {"no name", [](kx::WalkInCustomer& c) { c.name = "  "; }, "Empty name"},
        {"unknown town", [](kx::WalkInCustomer& c) { c.city = "A0009"; }, " Such town/city does not exist"},
        {"a region as town", [](kx::WalkInCustomer& c) { c.city = "D0001"; }, " Such town/city does not exist"},
        {"unknown area", [](kx::WalkInCustomer& c) { c.area = "00009"; }, " Such Area does not exist"},
        {"unknown region", [](kx::WalkInCustomer& c) { c.region = "D0002"; }, " Such region does not exist"},
    };
    // The snapshot is taken once before all cases, so a single write by any refused save would
    // show in the comparison at the end.
    const kxtest::Rows jobs = kxtest::liveRows("jobcust"), accounts = kxtest::liveRows("master");
    for (const Case& c : cases) {
        kx::WalkInCustomer w = customer("RAVI KUMAR");
        // Every case starts from a valid registered customer, so only the spoiled field can cause
        // the refusal. The leading spaces in the expected reasons are part of the text.
        w.registered = true, w.tin = "27ABCDE1234F1Z5";
        c.spoil(w);
        std::string why;
        EXPECT_FALSE(kx::saveWalkIn(w, &why)) << c.what;
        EXPECT_EQ(why, c.why) << c.what;
    }
    EXPECT_EQ(kxtest::liveRows("jobcust"), jobs);
    EXPECT_EQ(kxtest::liveRows("master"), accounts);
}

}  // namespace
