// A supplier's pending challans picked into a purchase with "#": their lines become the purchase's,
// the challans are consumed by its save so that their stock comes in once, an edit of the purchase
// leaves them consumed, and two nodes never take one challan.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "nodes_fixture.h"
#include "purchase_fixture.h"
#include "runtime/sys/paths.h"
#include "sales/claims.h"
#include "sales/pickup.h"

namespace {

using xb::Value;
using Lines = std::vector<std::pair<std::string, double>>;

class PurchasePickup : public kxtest::PurchaseScreen {
protected:
    // The saved lines of purchase key: item and quantity.
    static Lines purchasePickupLines(const std::string& key) {
        Lines out;
        xb::dbSelectArea("pbills");
        kx::SETORDER("BBN+ENT");
        for (xb::dbSeek(Value::str(key), 0); !xb::eof() && kx::ftext("BBN") == key; xb::dbSkip())
            if (!xb::deleted()) out.emplace_back(kx::ftextTrim("BIC"), kx::fnum("BQY"));
        return out;
    }
    // The pending purchases (challans) of C0001, oldest key first.
    static std::vector<std::string> purchasePickupChallans() {
        std::vector<std::string> keys;
        xb::dbSelectArea("pbtemp");
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (!xb::deleted() && kx::ftextTrim("BCE1") == "1" && kx::ftextTrim("BSC") == "C0001" &&
                kx::ftext("BBN").starts_with("z"))
                keys.push_back(kx::ftext("BBN"));
        std::sort(keys.begin(), keys.end());
        return keys;
    }
    // Every pending purchase of the firm made a credit purchase, so that a case starts with none.
    static void purchasePickupNoChallans() {
        xb::dbSelectArea("pbtemp");
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (kx::ftextTrim("BCE1") == "1") {
                kx::RECLOCK();
                xb::fieldPut("BCE1", Value::str(" "));
                xb::dbCommit();
                kx::UN_LOCK();
            }
    }
    // The quantity of item that came in on the day (the stock rows of the bills).
    double purchasePickupStockIn(const std::string& item) const {
        double q = 0;
        xb::dbSelectArea("stock1");
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (kx::ftext("CTE") == "0" && kx::ftext("CDE").starts_with(item) && xb::rtrim(kx::ftext("DTE")) == day)
                q += kx::fnum("CRAT") - kx::fnum("DRAT");
        return q;
    }
    // A challan of C0001 typed through the module: slip invoice, the lines (item, quantity).
    std::string purchasePickupChallan(const std::string& invoice, const Lines& lines) {
        std::vector<kxtest::Answer> s = {{"list: a new purchase", "{Home}{Enter}"}};
        for (auto& a : header("C0001", invoice, "{Right}{Right}{Enter}")) s.push_back(a);
        for (const auto& [item, qty] : lines)
            for (auto& a : line(item, std::to_string(static_cast<int>(qty)))) s.push_back(a);
        s.push_back({"grid: F4 finishes", "{F4}"});
        runModule(module(s));
        return lastKey();
    }
    // A credit purchase of C0001 whose lines are the challans picked with "#" (pick: the answers).
    void purchasePickupBill(const std::string& invoice, const std::vector<kxtest::Answer>& pick) {
        std::vector<kxtest::Answer> s = {{"list: a new purchase", "{Home}{Enter}"}};
        for (auto& a : header("C0001", invoice)) s.push_back(a);
        s.push_back({"grid: challans", "#"});
        s.insert(s.end(), pick.begin(), pick.end());
        s.push_back({"grid: F4 finishes", "{F4}"});
        runModule(module(s));
    }
    static void purchasePickupAsNode(const char* folder) {
        const std::string work = std::string("C:\\KX\\") + folder;
        std::filesystem::create_directories(xb::hostPath(work, true));
        kx::rs::YDI.set(Value::str(work));
    }
};

// Two challans (5 x 00002 with 10 x 00004, and 3 x 00004) picked whole, or one line of the first
// picked item-wise: the purchase holds the lines taken, the challans keep only what was not taken,
// and the stock of 00004 came in once (13 with the challans, no more with the purchase).
TEST_F(PurchasePickup, SupplierChallansPickedAreConsumedIntoThePurchase) {
    struct Case {
        const char* name;
        std::vector<kxtest::Answer> pick;
        Lines billed, left;
    };
    const Case cases[] = {
        {"two whole challans",
         {{"challans: all", "A"}, {"all their items", "N"}},
         {{"00002", 5}, {"00004", 10}, {"00004", 3}},
         {}},
        {"one line of the first challan, item-wise",
         {{"challans: the first", "G"}, {"item-wise", "Y"}, {"items: the second", "{Down}G"}},
         {{"00004", 10}},
         {{"00002", 5}, {"00004", 3}}},
    };
    int invoice = 700;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        purchasePickupNoChallans();
        const double before2 = purchasePickupStockIn("00002"), before4 = purchasePickupStockIn("00004");
        purchasePickupChallan(std::to_string(++invoice), {{"00002", 5}, {"00004", 10}});
        purchasePickupChallan(std::to_string(++invoice), {{"00004", 3}});
        ASSERT_EQ(purchasePickupChallans().size(), 2u);
        EXPECT_NEAR(purchasePickupStockIn("00004") - before4, 13, 0.001);

        purchasePickupBill(std::to_string(++invoice), c.pick);
        const std::string key = lastKey();
        EXPECT_EQ(purchasePickupLines(key), c.billed) << h.dump();
        Lines left;
        for (const std::string& k : purchasePickupChallans())
            for (const auto& l : purchasePickupLines(k)) left.push_back(l);
        EXPECT_EQ(left, c.left);
        EXPECT_NEAR(purchasePickupStockIn("00002") - before2, 5, 0.001);
        EXPECT_NEAR(purchasePickupStockIn("00004") - before4, 13, 0.001);

        // The purchase changed and saved again: the challans stay consumed, the stock once.
        std::vector<kxtest::Answer> again = {{"list: the purchase", "{End}{Enter}"}};
        for (auto& a : header("{Enter}", "")) again.push_back(a);
        again.push_back({"grid: F4 finishes", "{F4}"});
        runModule(module(again));
        EXPECT_EQ(purchasePickupLines(key), c.billed) << h.dump();
        EXPECT_NEAR(purchasePickupStockIn("00004") - before4, 13, 0.001);
    }
}

// A challan another node holds (its process gone without releasing it) is refused to the second
// with the first node's number and gives no line; a challan another node consumed while the list
// was on the screen is no longer pending when picked. Either way the purchase gets nothing of it.
TEST_F(PurchasePickup, TwoNodesNeverTakeOneChallan) {
    purchasePickupNoChallans();
    const std::string challan = purchasePickupChallan("751", {{"00004", 4}});
    const double before = purchasePickupStockIn("00004");

    kxtest::OtherNode holder([challan](const std::function<void()>& ready) {
        purchasePickupAsNode("NODE1");
        if (!kx::claimPurchase(challan).empty()) throw std::runtime_error("the first node could not claim");
        ready();
    });
    holder.start();
    ASSERT_TRUE(holder.finish());
    purchasePickupAsNode("NODE11");
    kx::declareBillVariables(true);
    kx::emptyBillWork();
    kx::rs::MBSC.set(Value::str("C0001"));
    kx::rs::SBBN.set(Value::str(""));
    rec.shots.clear();
    EXPECT_TRUE(h.run({{"challans: the one", "G"}, {"the refusal", "{Enter}"}}, [] { kx::FCHALLAN(true); }))
        << h.stoppedAt() << h.dump();
    EXPECT_TRUE(shown("Bill is being modified/viewed at another node no. : 1")) << h.dump();
    EXPECT_EQ(kx::rs::FBBN.value().isArray() ? kx::rs::FBBN.value().a().items.size() : 0u, 0u);

    // The administrator frees the claim; then the first node takes the challan into a purchase of
    // its own (claimed, consumed, released) while this node's list is on the screen.
    kx::rs::MUCODE.set(Value::str("0"));
    EXPECT_TRUE(h.run({{"challans: the one", "G"}, {"the refusal: removed", "X"}}, [] { kx::FCHALLAN(true); }));
    kx::releasePurchaseClaims();
    rec.shots.clear();
    kxtest::OtherNode taker([challan](const std::function<void()>&) {
        purchasePickupAsNode("NODE1");
        if (!kx::claimPurchase(challan).empty()) throw std::runtime_error("the first node could not claim");
        kx::rs::SBBN.set(Value::str(""));
        kx::rs::FBBN.set(Value::array({Value::str(challan)}));
        kx::rs::ITEMR.set(Value::array());
        kx::consumePurchaseChallans();
        kx::releasePurchaseClaims();
    });
    kxtest::HookAtKey hook(rec, 0, [&] {
        taker.start();
        ASSERT_TRUE(taker.finish());
    });
    EXPECT_TRUE(h.run({{"challans: the one", "G"}, {"no longer pending", "{Enter}"}}, [] { kx::FCHALLAN(true); }))
        << h.stoppedAt() << h.dump();
    EXPECT_TRUE(shown("Challan no longer pending:")) << h.dump();
    xb::dbSelectArea("tbill");
    xb::dbGoTop();
    EXPECT_TRUE(xb::eof()) << "no line of the challan";
    EXPECT_TRUE(purchasePickupChallans().empty());
    EXPECT_NEAR(purchasePickupStockIn("00004") - before, -4, 0.001) << "the consumed challan's stock went back";
}

}  // namespace
