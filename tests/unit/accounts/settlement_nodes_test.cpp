// Two LAN nodes post receipts against the same bills of one party at once: distinct keys and
// numbers, every settlement row once, and each bill's status as its rows make it.
#include <filesystem>
#include <map>
#include <set>

#include "accounts/rebuild.h"
#include "accounts/ventry.h"
#include "core/billstatus.h"
#include "runtime/sys/paths.h"
#include "settlement_fixture.h"
#include "support/nodes.h"

namespace {

using kxtest::Seen;
using xb::Value;

// Every node here posts for party P9001, which the fixture creates with an opening balance of 0.
class SettlementNodes : public kxtest::PartyBooks {};

TEST_F(SettlementNodes, TwoNodesSettleTheSameBillsAtOnce) {
    constexpr int kNodes = 2, kBills = 60;
    std::vector<std::string> keys;
    for (int i = 0; i < kBills; ++i) {
        char k[8];
        // The keys run from 0700001 to 0700060 in seven characters, which fits k[8] with its NUL.
        // The bill dates repeat every 20 days.
        std::snprintf(k, sizeof k, "07%05d", i + 1);
        keys.push_back(k);
        bill(k, dayOf(i % 20), 100);
    }
    // All tables are closed so that each node opens its own voucher set in its own work folder.
    xb::dbCloseAll();
    // Node n works in firm\N1 or firm\N2. hostPath turns this into a host path before the folder
    // is created.
    auto workOf = [&](int n) { return firm + "\\N" + std::to_string(n + 1); };
    for (int n = 0; n < kNodes; ++n) std::filesystem::create_directories(xb::hostPath(workOf(n), true));
    kxtest::runNodes(
        kNodes,
        [&](int n) {
            openVoucherSet(workOf(n));
            kx::rs::YDI.set(Value::str(workOf(n)));
        },
        [&](int n) {
            // Each receipt of a node pays two bills; over both nodes every bill gets 30 + 30 + 20 + 20.
            for (int i = 0; i < kBills; ++i) {
                emptyBuffer();
                voucher("n", dayOf(25));
                // The voucher number is reset to 0 before every save, so the numbers found later
                // come from the save and not from this buffer.
                kx::rs::MVNO.set(Value::num(0));
                const double amount = n == 0 ? 30 : 20;
                line("", "001", "P9001", 2 * amount, "RECEIVED");
                // The receipt pays amount on bill i and amount on bill i + 1.
                for (int j : {i, (i + 1) % kBills})
                    add("tbpaid", {{"ENT", Value::str("001")},
                                   {"BILLCODE", Value::str("A")},
                                   {"BBN", Value::str(keys[size_t(j)])},
                                   {"TAT", Value::num(amount)}});
                kx::saveVoucher(false);
            }
        });

    // The firm's own set is reopened so the results of both nodes are read from the shared tables.
    openVoucherSet(firm);
    std::map<std::string, std::set<double>> numbersOfKey;
    for (const Seen& r : where("trans", "TCE", "P9001")) numbersOfKey[r.text("TVR")].insert(r.num("VNO"));
    // Each of the 2 × 60 saves must give a receipt key of its own.
    EXPECT_EQ(numbersOfKey.size(), size_t(kNodes * kBills)) << "keys taken twice";
    std::set<double> numbers;
    for (const auto& [key, nums] : numbersOfKey) {
        // Every key must carry one VNO, and no VNO may appear under two keys.
        ASSERT_EQ(nums.size(), 1u) << key;
        EXPECT_TRUE(numbers.insert(*nums.begin()).second) << "number " << *nums.begin() << " twice";
    }
    std::set<std::string> rowKeys;
    for (const std::string& k : keys) {
        const auto rows = rowsOf("A" + k);
        // Each bill must have exactly its four rows. Their TAT adds up to 100, so every bill ends
        // with BTE "0" and 0 open.
        EXPECT_EQ(rows.size(), 4u) << k;
        double paidTotal = 0;
        for (const Seen& r : rows) {
            paidTotal += r.num("TAT");
            EXPECT_TRUE(numbersOfKey.count(r.text("TVR"))) << k << " paid by " << r.text("TVR");
            EXPECT_TRUE(rowKeys.insert(r.text("TVR") + k).second) << "row twice";
        }
        EXPECT_DOUBLE_EQ(paidTotal, 100) << k;
        const Seen h = header(k.c_str());
        EXPECT_EQ(h.text("BTE"), "0") << k;
        EXPECT_DOUBLE_EQ(h.num("BTOT1"), 0) << k;
    }
}

// Each node saves 40 opening bills and 40 opening hundis at the same time.
TEST_F(SettlementNodes, TwoNodesKeepOpeningBillsAndHundiVouchersAtOnce) {
    constexpr int kNodes = 2, kEach = 40;
    xb::dbCloseAll();
    auto workOf = [&](int n) { return firm + "\\N" + std::to_string(n + 1); };
    for (int n = 0; n < kNodes; ++n) std::filesystem::create_directories(xb::hostPath(workOf(n), true));
    kxtest::runNodes(
        kNodes, [&](int n) { openVoucherSet(workOf(n)); },
        [&](int n) {
            for (int i = 0; i < kEach; ++i) {
                kx::OpeningBill b;
                b.series = "1";
                // The number n * 1000 + i + 1 never repeats across the nodes, so any repeated BBN
                // or TVR found afterwards can only come from how keys are given.
                b.number = n * 1000 + i + 1;
                b.date = dayOf(-2);
                b.amount = b.balance = 100;
                EXPECT_FALSE(kx::saveOpeningBill("P9001", "A", b).empty());
                kx::OpeningHundi h;
                h.series = "H";
                h.number = n * 1000 + i + 1;
                h.date = dayOf(-2);
                h.amount = 50;
                EXPECT_FALSE(kx::saveOpeningHundi("P9001", h).empty());
            }
        });
    openVoucherSet(firm);
    std::set<std::string> billKeys, hundiKeys;
    for (const Seen& b : where("btemp", "BSC", "P9001"))
        EXPECT_TRUE(billKeys.insert(b.text("BBN")).second) << b.text("BBN");
    for (const Seen& t : where("trans", "TCE", "P9001"))
        EXPECT_TRUE(hundiKeys.insert(t.text("TVR")).second) << t.text("TVR");
    // Both nodes together must leave 80 distinct bill keys and 80 distinct hundi keys.
    EXPECT_EQ(billKeys.size(), size_t(kNodes * kEach));
    EXPECT_EQ(hundiKeys.size(), size_t(kNodes * kEach));
}

}  // namespace
