// Two LAN nodes, work folders NODE1 and NODE11, on one data root: a purchase the first holds (its
// process gone without releasing it) is refused to the second with the first's number, for
// change and for Del; the administrator clears the claim and the purchase opens. A purchase's
// claim is of its own kind: a sales bill claim of the same text does not block it.
#include <filesystem>
#include <stdexcept>
#include <string>

#include "nodes_fixture.h"
#include "purchase_fixture.h"
#include "runtime/sys/paths.h"
#include "sales/claims.h"

namespace {

using xb::Value;

class PurchaseClaims : public kxtest::PurchaseScreen {
protected:
    std::string key;
    void SetUp() override {
        PurchaseScreen::SetUp();
        if (HasFatalFailure()) return;
        runModule(module(newPurchase("931")));
        key = lastKey();
    }
    static void asNode(const char* folder) {
        const std::string work = std::string("C:\\KX\\") + folder;
        std::filesystem::create_directories(xb::hostPath(work, true));
        kx::rs::YDI.set(Value::str(work));
    }
    // The list on the day and keys on the last purchase, then the answer to the refusal.
    void onLastPurchase(const std::string& keys, const std::string& answer) {
        rec.shots.clear();
        runModule(module({{"on the purchase", keys}, {"the refusal", answer}}));
    }
    bool exists() const {
        xb::dbSelectArea("pbtemp");
        kx::SETORDER("BBN");
        return xb::dbSeek(Value::str(key), 0);
    }
};

TEST_F(PurchaseClaims, HeldPurchaseIsRefusedUntilTheAdministratorClearsIt) {
    const std::string bill = key;
    kxtest::OtherNode first([bill](const std::function<void()>& ready) {
        asNode("NODE1");
        if (!kx::claimPurchase(bill).empty()) throw std::runtime_error("the first node could not claim the purchase");
        ready();
    });
    first.start();
    ASSERT_TRUE(first.finish());

    asNode("NODE11");
    EXPECT_EQ(kx::claimBill(key), "") << "a sales claim of the same text is another kind";
    kx::releaseBillClaims();
    kx::rs::MUCODE.set(Value::str("1"));
    for (const char* keys : {"{Enter}", "{Del}"}) {
        SCOPED_TRACE(keys);
        onLastPurchase(keys, "X");
        EXPECT_TRUE(shown("Bill is being modified/viewed at another node no. : 1")) << h.dump();
        EXPECT_FALSE(shown("X=To remove"));
        EXPECT_TRUE(exists());
    }
    EXPECT_EQ(kx::claimPurchase(key), "1");

    kx::rs::MUCODE.set(Value::str("0"));
    onLastPurchase("{Del}", "X");
    EXPECT_TRUE(shown("X=To remove"));
    EXPECT_TRUE(exists()) << "clearing the claim does not delete";
    EXPECT_EQ(kx::claimPurchase(key), "") << "cleared, the purchase is this node's now";
    kx::releasePurchaseClaims();
    onLastPurchase("{Del}", "Y");
    EXPECT_TRUE(shown("Are you sure for cancellation? <Y/N>"));
    EXPECT_FALSE(exists());
}

}  // namespace
