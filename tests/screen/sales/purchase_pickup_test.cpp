// A supplier's pending challans picked into a purchase with "#": their lines become the purchase's,
// the challans are consumed by its save so that their stock comes in once, an edit of the purchase
// leaves them consumed, and two nodes never take one challan. Sales bills copied into a purchase
// with "@", and purchases copied into a sale: claimed while picked, so that two nodes never take
// one, and marked by the save.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "accounts/lots.h"
#include "accounts/stock.h"
#include "core/workareas.h"
#include "nodes_fixture.h"
#include "purchase_fixture.h"
#include "runtime/sys/paths.h"
#include "sales/claims.h"
#include "sales/linefields.h"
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
    // The manufacturers named by the live rows of the lines' details of purchase key.
    static std::vector<std::string> makerRowsOf(const std::string& key) {
        std::vector<std::string> out;
        xb::dbSelectArea(kx::kMakerTable);
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (!xb::deleted() && kx::ftext("BBN") == key) out.push_back(kx::ftextTrim("MFRNAME"));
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
    // A bill written under key into the header table and its lines (lines: item, quantity, rate),
    // the lines' table opened with its index where the set has none.
    void purchasePickupWrite(const char* headers, const char* lineTable, const char* index, const std::string& key,
                             const std::string& party, const std::string& date,
                             const std::vector<std::tuple<std::string, double, double>>& lines) const {
        const kx::areas::OpenIfNeeded lineArea(lineTable, index);
        xb::dbSelectArea(lineTable);
        int ent = 0;
        double total = 0;
        for (const auto& [item, qty, rate] : lines) {
            kx::ADDREC();
            for (const auto& [f, v] : std::vector<std::pair<const char*, Value>>{
                     {"BBN", Value::str(key)},
                     {"ENT", Value::str(xb::padl(std::to_string(++ent), 3, '0'))},
                     {"BIC", Value::str(item)},
                     {"BDE", Value::str(date)},
                     {"BQY", Value::num(qty, 3)},
                     {"BPE", Value::num(rate, 2)},
                     {"BAT", Value::num(qty * rate, 2)},
                     {"BGC", Value::str("G0002")}})
                xb::fieldPut(f, v);
            total += qty * rate;
            xb::dbCommit();
            kx::UN_LOCK();
        }
        xb::dbSelectArea(headers);
        kx::ADDREC();
        for (const auto& [f, v] : std::vector<std::pair<const char*, Value>>{{"BBN", Value::str(key)},
                                                                             {"BSC", Value::str(party)},
                                                                             {"BDE", Value::str(date)},
                                                                             {"BTI", Value::str("A")},
                                                                             {"BNK", Value::num(901)},
                                                                             {"BTOT", Value::num(total, 2)}})
            xb::fieldPut(f, v);
        xb::dbCommit();
        kx::UN_LOCK();
    }
    // A sales bill of S0001 (3 x 00004 at 450.00, 2 x 00002 at 100.00), the only one offered for
    // copying; its lines (item, quantity, rate) in lines.
    std::string purchasePickupOneSale(std::vector<std::tuple<std::string, double, double>>& lines) const {
        const std::string key = "0000901";
        lines = {{"00004", 3, 450}, {"00002", 2, 100}};
        purchasePickupWrite("btemp", "bills", "bbn", key, "S0001", day, lines);
        return key;
    }
    // The LCOPY marks of the header key in headers and of its lines in lineTable, in line order.
    static std::vector<std::string> purchasePickupMarks(const char* headers, const char* lineTable, const char* index,
                                                        const std::string& key) {
        const kx::areas::OpenIfNeeded lineArea(lineTable, index);
        std::vector<std::string> marks;
        xb::dbSelectArea(headers);
        kx::SETORDER("BBN");
        marks.push_back(xb::dbSeek(Value::str(key), 0) ? kx::ftext("LCOPY") : "none");
        xb::dbSelectArea(lineTable);
        kx::SETORDER("BBN+ENT");
        for (xb::dbSeek(Value::str(key), 0); !xb::eof() && kx::ftext("BBN") == key; xb::dbSkip())
            if (!xb::deleted()) marks.push_back(kx::ftext("LCOPY"));
        return marks;
    }
    // The header key of the table removed (deleted under its record lock), as another node would.
    static void purchasePickupRemove(const char* headers, const std::string& key) {
        xb::dbSelectArea(headers);
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (kx::ftext("BBN") == key) {
                kx::RECLOCK();
                xb::dbDelete();
                xb::dbCommit();
                kx::UN_LOCK();
            }
    }
    // Whether "@" in a purchase offers the sales bill of S0001 for 1550.00 (the list left with Esc).
    bool purchasePickupOffered() {
        kx::declareBillVariables(true);
        kx::emptyBillWork();
        rec.shots.clear();
        EXPECT_TRUE(h.run({{"the list (or nothing to copy): left", "{Esc}"}}, [] { kx::FCHALLAN(false); }))
            << h.stoppedAt() << h.dump();
        bool offered = false;
        for (const auto& shot : rec.shots)
            for (const std::string& row : shot.rows)
                offered |= row.find("S0001") != std::string::npos && row.find(" 1550.00") != std::string::npos;
        return offered;
    }
    static void purchasePickupAsNode(const char* folder) {
        const std::string work = std::string("C:\\KX\\") + folder;
        std::filesystem::create_directories(xb::hostPath(work, true));
        kx::rs::YDI.set(Value::str(work));
    }
    // Two nodes and one thing to pick (pending: a supplier's challan, else a sales bill to copy),
    // key: the first node holds it under kind (its process gone without releasing it), and this
    // node's pick is refused with that node's number; freed by the administrator, the first node
    // takes it (take, under its claim) while this node's list is on the screen, and this node's
    // pick is told gone. Either way this node gets no line of it.
    void purchasePickupTwoNodes(bool pending, const std::string& key, std::string_view kind,
                                const std::function<void()>& take, const std::string& gone, bool intoSale = false) {
        const std::string claimKind(kind);
        kxtest::OtherNode holder([&](const std::function<void()>& ready) {
            purchasePickupAsNode("NODE1");
            if (!kx::claimBill(key, claimKind).empty()) throw std::runtime_error("the first node could not claim");
            ready();
        });
        holder.start();
        ASSERT_TRUE(holder.finish());
        purchasePickupAsNode("NODE11");
        kx::declareBillVariables(!intoSale);
        kx::emptyBillWork();
        kx::rs::MBSC.set(Value::str("C0001"));
        kx::rs::SBBN.set(Value::str(""));
        const std::function<void()> pick = [pending] { kx::FCHALLAN(pending); };
        const auto taken = [pending] {
            const Value& v = (pending ? kx::rs::FBBN : kx::rs::R_FBBN).value();
            return v.isArray() ? v.a().items.size() : size_t(0);
        };
        rec.shots.clear();
        EXPECT_TRUE(h.run({{"the one", "G"}, {"the refusal", "{Enter}"}}, pick)) << h.stoppedAt() << h.dump();
        EXPECT_TRUE(shown("Bill is being modified/viewed at another node no. : 1")) << h.dump();
        EXPECT_EQ(taken(), 0u);

        kx::rs::MUCODE.set(Value::str("0"));
        EXPECT_TRUE(h.run({{"the one", "G"}, {"the refusal: removed", "X"}}, pick));
        kx::releasePurchaseClaims();
        rec.shots.clear();
        kxtest::OtherNode taker([&](const std::function<void()>&) {
            purchasePickupAsNode("NODE1");
            if (!kx::claimBill(key, claimKind).empty()) throw std::runtime_error("the first node could not claim");
            take();
            kx::releasePurchaseClaims();
        });
        kxtest::HookAtKey hook(rec, 0, [&] {
            taker.start();
            ASSERT_TRUE(taker.finish());
        });
        EXPECT_TRUE(h.run({{"the one", "G"}, {"told gone", "{Enter}"}}, pick)) << h.stoppedAt() << h.dump();
        EXPECT_TRUE(shown(gone)) << h.dump();
        xb::dbSelectArea("tbill");
        xb::dbGoTop();
        EXPECT_TRUE(xb::eof()) << "no line taken";
        EXPECT_EQ(taken(), 0u);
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
        kxtest::noPendingDocuments("pbtemp");
        const double before2 = purchasePickupStockIn("00002"), before4 = purchasePickupStockIn("00004");
        purchasePickupChallan(std::to_string(++invoice), {{"00002", 5}, {"00004", 10}});
        purchasePickupChallan(std::to_string(++invoice), {{"00004", 3}});
        ASSERT_EQ(purchasePickupChallans().size(), 2u);
        EXPECT_NEAR(purchasePickupStockIn("00004") - before4, 13, 0.001);
        // The first challan's line of 10 x 00004 has its manufacturer's details.
        const std::string first = purchasePickupChallans()[0];
        xb::dbSelectArea(kx::kMakerTable);
        xb::dbAppend();
        xb::fieldPut("BBN", Value::str(first));
        xb::fieldPut("ENT", Value::str("002"));
        xb::fieldPut("MFRNAME", Value::str("ACME WORKS"));
        xb::fieldPut("MFRQTY", Value::num(10, 3));
        xb::dbCommit();

        purchasePickupBill(std::to_string(++invoice), c.pick);
        const std::string key = lastKey();
        EXPECT_EQ(purchasePickupLines(key), c.billed) << h.dump();
        EXPECT_EQ(makerRowsOf(key), std::vector<std::string>{"ACME WORKS"}) << "the details came with the line";
        // (The purchase may take the key the first challan gave up.)
        if (first != key) {
            EXPECT_TRUE(makerRowsOf(first).empty()) << "the challan's line took its details along";
        }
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
        EXPECT_EQ(makerRowsOf(key), std::vector<std::string>{"ACME WORKS"});
    }
}

// A challan another node holds (its process gone without releasing it) is refused to the second
// with the first node's number and gives no line; a challan another node consumed while the list
// was on the screen is no longer pending when picked. Either way the purchase gets nothing of it.
TEST_F(PurchasePickup, TwoNodesNeverTakeOneChallan) {
    kxtest::noPendingDocuments("pbtemp");
    const std::string challan = purchasePickupChallan("751", {{"00004", 4}});
    const double before = purchasePickupStockIn("00004");
    // The first node takes the challan into a purchase of its own (consumed).
    purchasePickupTwoNodes(
        true, challan, kx::kPurchaseClaim,
        [challan] {
            kx::rs::SBBN.set(Value::str(""));
            kx::rs::FBBN.set(Value::array({Value::str(challan)}));
            kx::rs::ITEMR.set(Value::array());
            kx::consumePurchaseChallans();
        },
        "Challan no longer pending:");
    EXPECT_TRUE(purchasePickupChallans().empty());
    EXPECT_NEAR(purchasePickupStockIn("00004") - before, -4, 0.001) << "the consumed challan's stock went back";
}

// "@" copies the lines of a sales bill into a purchase at the sale's rate ("Sale Rate"); nothing of
// the sales bill is consumed, but the purchase's save marks it and its lines LCOPY "*" and it is
// not offered again.
TEST_F(PurchasePickup, SalesBillsAreCopiedIntoThePurchase) {
    std::vector<std::tuple<std::string, double, double>> sale;
    const std::string key = purchasePickupOneSale(sale);
    ASSERT_TRUE(purchasePickupOffered());
    std::vector<kxtest::Answer> s = {{"list: a new purchase", "{Home}{Enter}"}};
    for (auto& a : header("C0001", "811")) s.push_back(a);
    s.insert(s.end(), {{"grid: sales bills", "@"},
                       {"bills: the one", "G"},
                       {"all its items", "N"},
                       {"goods: the item's own", "{Enter}"},
                       {"rate: the sale's", "{Enter}"},
                       {"no discount", "{Enter}"},
                       {"not summarised, confirmed", "{Enter}{Enter}"},
                       {"grid: F4 finishes", "{F4}"}});
    runModule(module(s));
    const std::string purchase = lastKey();
    Lines want;
    for (const auto& [item, qty, rate] : sale) want.emplace_back(item, std::fabs(qty));
    EXPECT_EQ(purchasePickupLines(purchase), want) << h.dump();
    xb::dbSelectArea("pbills");
    kx::SETORDER("BBN+ENT");
    xb::dbSeek(Value::str(purchase), 0);
    ASSERT_FALSE(xb::eof());
    EXPECT_NEAR(kx::fnum("BPE"), std::get<2>(sale.front()), 0.0001);
    // The sales bill stays, marked with its lines; no longer offered.
    EXPECT_EQ(purchasePickupMarks("btemp", "bills", "bbn", key), (std::vector<std::string>{"*", "*", "*"}));
    EXPECT_FALSE(purchasePickupOffered()) << h.dump();
}

// A purchase copied into a sale is claimed for the node as a sales bill copied into a purchase is:
// one another node holds is refused with its number, one another node removed while the list was
// shown is no longer available; the claim taken goes with the sales bill's own claims.
TEST_F(PurchasePickup, TwoNodesNeverCopyOnePurchaseIntoASale) {
    // The earliest purchase, first in the list.
    const std::string key = "z900001";
    purchasePickupWrite("pbtemp", "pbills", "pbbn", key, "C0001", "19990101", {{"00004", 2, 300}});
    purchasePickupTwoNodes(
        false, key, kx::kPurchaseClaim, [key] { purchasePickupRemove("pbtemp", key); },
        "Bill no longer available:", true);

    // A claim taken on a copied purchase holds another node off until the sale lets go its own.
    const std::string other = "z900002";
    purchasePickupWrite("pbtemp", "pbills", "pbbn", other, "C0001", "19990101", {{"00004", 1, 300}});
    ASSERT_EQ(kx::claimPickedBill(other, kx::kPurchaseClaim), "");
    const auto otherNodeClaims = [&] {
        kxtest::OtherNode node([&](const std::function<void()>&) {
            purchasePickupAsNode("NODE1");
            if (!kx::claimBill(other, kx::kPurchaseClaim).empty()) throw std::runtime_error("held");
            kx::releasePurchaseClaims();
        });
        node.start();
        return node.finish();
    };
    EXPECT_FALSE(otherNodeClaims());
    kx::releaseBillClaims();
    EXPECT_TRUE(otherNodeClaims());
}

// A sales bill another node holds is refused to the second with the first node's number; a bill
// another node removed while the list was on the screen is no longer available. Either way the
// purchase gets none of its lines.
TEST_F(PurchasePickup, TwoNodesNeverCopyOneSalesBill) {
    std::vector<std::tuple<std::string, double, double>> sale;
    const std::string key = purchasePickupOneSale(sale);
    ASSERT_FALSE(key.empty());
    // The first node removes the bill.
    purchasePickupTwoNodes(
        false, key, "B", [key] { purchasePickupRemove("btemp", key); }, "Bill no longer available:");
}

}  // namespace

namespace {

// Our purchase orders (order4) are offered on a purchase line, the customers' orders (order) on a
// sale: an order line of the supplier's item dated up to the bill date with a quantity left.
TEST_F(PurchasePickup, OurPurchaseOrdersAreOfferedOnlyOnPurchaseLines) {
    struct Case {
        const char* name;
        const char* table;
        const char* party;
        const char* item;
        int daysAhead;  // the order's date after today
        double ordered, executed;
        const char* flag;
        bool ours, sales;  // offered on a purchase line, on a sale
    } cases[] = {
        {"our open order", "order4", "C0001", "00002", 0, 10, 3, "1", true, false},
        {"our order executed in full", "order4", "C0001", "00002", 0, 10, 10, "0", false, false},
        {"our order of a later date", "order4", "C0001", "00002", 1, 10, 0, "1", false, false},
        {"our order of another item", "order4", "C0001", "00004", 0, 10, 0, "1", false, false},
        {"a customer's order", "order", "C0001", "00002", 0, 10, 0, "1", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* t : {"order", "order4"}) {
            xb::dbSelectArea(t);
            for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
                kx::RECLOCK();
                xb::dbDelete();
                xb::dbCommit();
                kx::UN_LOCK();
            }
        }
        xb::dbSelectArea(c.table);
        kx::ADDREC();
        xb::fieldPut("OEN", Value::str("00000009"));
        xb::fieldPut("OREC1", Value::str("001"));
        xb::fieldPut("OBC", Value::str(c.party));
        xb::fieldPut("OPC", Value::str(c.item));
        xb::fieldPut("OOD", Value::str(xb::dateToDtos(xb::today() + c.daysAhead)));
        xb::fieldPut("OQY", Value::num(c.ordered, 3));
        xb::fieldPut("OEX", Value::num(c.executed, 3));
        xb::fieldPut("FLG", Value::str(c.flag));
        xb::dbCommit();
        kx::UN_LOCK();
        EXPECT_EQ(kx::openOrderOf("C0001", "00002", day, true), c.ours);
        EXPECT_EQ(kx::openOrderOf("C0001", "00002", day, false), c.sales);
    }
}

}  // namespace

namespace {

// A transporter (business "b") copying sales bills into a purchase is asked first whether to take
// only the bilties its supplier loaded: "Y" lists only the bills whose LOADING is the supplier.
TEST_F(PurchasePickup, ATransporterMayListOnlyTheBiltiesOfItsSupplier) {
    purchasePickupWrite("btemp", "bills", "bbn", "0000901", "S0001", day, {{"00004", 1, 111}});
    purchasePickupWrite("btemp", "bills", "bbn", "0000902", "S0002", day, {{"00004", 1, 222}});
    xb::dbSelectArea("btemp");
    kx::SETORDER("BBN");
    ASSERT_TRUE(xb::dbSeek(Value::str("0000901"), 0));
    kx::RECLOCK();
    xb::fieldPut("LOADING", Value::str("C0001"));
    xb::dbCommit();
    kx::UN_LOCK();
    struct Case {
        const char* business;
        const char* keys;  // the question's answer (none outside business "b"), then the list left
        bool asked, loaded, other;
    } cases[] = {
        {"b", "Y{Esc}", true, true, false},
        {"b", "N{Esc}", true, true, true},
        {"0", "{Esc}", false, true, true},
    };
    const Value business = kx::rs::MFCODE.value();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.business) + c.keys);
        kx::rs::MFCODE.set(Value::str(c.business));
        kx::declareBillVariables(true);
        kx::emptyBillWork();
        kx::rs::MBSC.setPublic(Value::str("C0001"));
        kx::rs::MBDE.setPublic(Value::str(day));
        rec.shots.clear();
        EXPECT_TRUE(h.run({{"the question, the list left", c.keys}}, [] { kx::FCHALLAN(false); }))
            << h.stoppedAt() << h.dump();
        EXPECT_EQ(shown("Press <Y> to load bilties of same truck,any key to all"), c.asked);
        EXPECT_EQ(shown(" 111.00"), c.loaded) << h.dump();
        EXPECT_EQ(shown(" 222.00"), c.other) << h.dump();
    }
    kx::rs::MFCODE.set(business);
}

}  // namespace
