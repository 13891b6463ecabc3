// Two LAN nodes, work folders NODE1 and NODE11, on one data root: a bill the first holds (its
// process gone without releasing it, as when it is killed) is refused to the second with the
// first's number; an operator is not offered "X=To remove", the administrator is and clears the
// claim; the second node's claim is then refused to the first with its own number.
#include <filesystem>
#include <stdexcept>
#include <string>

#include "nodes_fixture.h"
#include "runtime/sys/paths.h"
#include "sales/claims.h"
#include "sales/driver.h"
#include "sales_fixture.h"

namespace {

using xb::Value;

class BillClaims : public kxtest::SalesScreen {
protected:
    std::string key;
    void SetUp() override {
        SalesScreen::SetUp();
        if (HasFatalFailure()) return;
        key = saveBill("S0001", "0", {{"00003", 1, 1000}});
    }
    // This process becomes the node of the work folder (made when missing).
    static void asNode(const char* folder) {
        const std::string work = std::string("C:\\KX\\") + folder;
        std::filesystem::create_directories(xb::hostPath(work, true));
        kx::rs::YDI.set(Value::str(work));
    }
    // The list opened on the day and Enter on the last bill, then the answer to the refusal.
    void openLastBill(const std::string& answer) {
        EXPECT_TRUE(h.run({{"billing date", "{Enter}"},
                           {"Enter on the bill", "{Enter}"},
                           {"the refusal", answer},
                           {"list", "{Esc}"},
                           {"billing date", "{Esc}"}},
                          [] { kx::ASPRG1(); }))
            << h.stoppedAt();
        EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
        kx::openSaleTables();
        kx::indexBillTables();
    }
};

TEST_F(BillClaims, SecondNodeIsRefusedAndOnlyTheAdministratorClearsTheClaim) {
    const std::string bill = key;
    kxtest::OtherNode first([bill](const std::function<void()>& ready) {
        asNode("NODE1");
        if (!kx::claimBill(bill).empty()) throw std::runtime_error("the first node could not claim the bill");
        ready();  // ends without releasing it
    });
    first.start();
    ASSERT_TRUE(first.finish());

    asNode("NODE11");
    kx::rs::MUCODE.set(Value::str("1"));
    openLastBill("X");
    EXPECT_TRUE(shown("Bill is being modified/viewed at another node no. : 1"));
    EXPECT_FALSE(shown("X=To remove")) << "an operator may not clear another node's claim";
    EXPECT_EQ(kx::claimBill(key), "1") << "the claim is still the first node's";

    rec.shots.clear();
    kx::rs::MUCODE.set(Value::str("0"));
    openLastBill("X");
    EXPECT_TRUE(shown("X=To remove"));
    EXPECT_EQ(kx::claimBill(key), "") << "cleared by the administrator, the bill is this node's now";

    kxtest::OtherNode again([bill](const std::function<void()>&) {
        asNode("NODE1");
        if (kx::claimBill(bill) != "11") throw std::runtime_error("NODE1 was not refused the bill NODE11 holds");
    });
    again.start();
    EXPECT_TRUE(again.finish());
    kx::releaseBillClaims();
    EXPECT_EQ(kx::claimBill(key), "");
}

// A bill opened for change is held while its lines are in the grid; Esc there answered "Y"
// lets it go at once, before the list is left.
TEST_F(BillClaims, EscInTheGridReleasesTheClaimBeforeTheListIsLeft) {
    asNode("NODE1");
    const std::string bill = key;
    // What another node gets when it asks for the bill: "" when it could take it (then let go).
    const auto otherNodeAsks = [bill](const char* expected) {
        kxtest::OtherNode other([bill, expected](const std::function<void()>&) {
            asNode("NODE11");
            if (kx::claimBill(bill) != expected) throw std::runtime_error("another node got an unexpected answer");
            kx::releaseBillClaims();
        });
        other.start();
        return other.finish();
    };
    bool heldInTheGrid = false, freeInTheList = false;
    kxtest::HookAtKey inTheGrid(rec, 8, [&] { heldInTheGrid = otherNodeAsks("1"); });
    kxtest::HookAtKey inTheList(inTheGrid, 10, [&] { freeInTheList = otherNodeAsks(""); });
    EXPECT_TRUE(h.run({{"billing date", "{Enter}"},
                       {"Enter on the bill", "{Enter}"},
                       {"date, document, party, payment, series, number", "{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}"},
                       {"grid: Esc", "{Esc}"},
                       {"leave without saving", "Y"},
                       {"list", "{Esc}"},
                       {"billing date", "{Esc}"}},
                      [] { kx::ASPRG1(); }))
        << h.stoppedAt();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_TRUE(shown("MODIFY BILL "));
    EXPECT_TRUE(shown("Press <Y> to exit without saving of this bill"));
    EXPECT_TRUE(heldInTheGrid) << "the bill in the grid is refused to another node";
    EXPECT_TRUE(freeInTheList) << "the abandoned bill is free again while the list is shown";
}

}  // namespace
