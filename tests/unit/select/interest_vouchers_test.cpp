// The interest of three parties turned into journal vouchers: one voucher of two lines a party,
// the keys consecutive, the party debited or credited with its interest and the interest account
// with the opposite, the balances moved; and two nodes doing it at once.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "core/libstate.h"
#include "runtime/sys/paths.h"
#include "select/interest.h"
#include "support/nodes.h"
#include "unit/accounts/settlement_fixture.h"

namespace {

using xb::Value;
namespace in = kx::interest;

// Sets up the interest tests on top of PartyBooks. SetUp adds the parties P9002 and P9003, each
// with 0, and a master row E9001 named INTEREST. The tests pass E9001 to postVouchers as the
// interest account.
class InterestVouchers : public kxtest::PartyBooks {
protected:
    void SetUp() override {
        PartyBooks::SetUp();
        // A fatal failure in the base SetUp ends SetUp here, so nothing is added to books that
        // were never made.
        if (HasFatalFailure()) return;
        party("P9002", 0);
        party("P9003", 0);
        add("master", {{"MCE", Value::str("E9001")}, {"MNE", Value::str("INTEREST")}});
    }
};

TEST_F(InterestVouchers, OneTwoLineVoucherAPartyWithConsecutiveKeys) {
    // P9002 appears twice in the list, once with 0 and once with -40. Only the zero entry is
    // skipped, so four entries give three keys, in list order: P9001, P9003, P9002.
    const std::vector<std::string> keys = in::postVouchers(
        {{"P9001", -110.13}, {"P9002", 0}, {"P9003", 25.5}, {"P9002", -40}}, "A", "E9001", d1, dayOf(29));
    ASSERT_EQ(keys.size(), 3u) << "a party without interest makes no voucher";
    // Each key's first character is dropped and the rest is read as a number. Each number must be
    // exactly one more than the number of the key before it.
    for (size_t i = 1; i < keys.size(); ++i)
        EXPECT_EQ(std::stol(keys[i].substr(1)), std::stol(keys[i - 1].substr(1)) + 1) << keys[i];
    struct Want {
        const char* party;
        double interest;
    };
    // These are the list's entries in list order, with the zero one left out, so want[i] matches
    // keys[i].
    const Want want[] = {{"P9001", -110.13}, {"P9003", 25.5}, {"P9002", -40}};
    for (size_t i = 0; i < keys.size(); ++i) {
        SCOPED_TRACE(keys[i]);
        std::vector<std::pair<std::string, double>> rows;
        // A voucher's rows are found by TVR, which is the key padded to 8 characters. Deleted rows
        // are ignored.
        for (const auto& r : where("trans", "TVR", xb::padr(keys[i], 8)))
            if (!r.deleted) {
                rows.emplace_back(r.text("ENT") + r.text("TCE"), r.num("TAT"));
                EXPECT_EQ(r.text("TDE"), dayOf(29));
                EXPECT_EQ(r.text("TTE"), "0");
            }
        std::sort(rows.begin(), rows.end());
        // The party line carries the interest and the E9001 line its negative, so each voucher
        // sums to zero.
        EXPECT_EQ(rows, (std::vector<std::pair<std::string, double>>{
                            {std::string("001") + want[i].party, want[i].interest}, {"002E9001", -want[i].interest}}));
    }
    EXPECT_NEAR(balance("P9001"), -110.13, 0.001);
    // E9001 takes the opposite of every interest: 110.13 - 25.5 + 40 = 124.63.
    EXPECT_NEAR(balance("E9001"), 110.13 - 25.5 + 40, 0.001);
}

}  // namespace

namespace {

// Two nodes turn the interest of their lists into vouchers at once: every key and every number
// of the series is taken once.
TEST_F(InterestVouchers, TwoNodesAtOnceTakeDistinctKeysAndNumbers) {
    // Two nodes each post 40 entries, so 80 vouchers are expected in all.
    constexpr int kNodes = 2, kEach = 40;
    xb::dbCloseAll();
    // Node 0 works in firm + "\N1" and node 1 in firm + "\N2".
    auto workOf = [&](int n) { return firm + "\\N" + std::to_string(n + 1); };
    for (int n = 0; n < kNodes; ++n) std::filesystem::create_directories(xb::hostPath(workOf(n), true));
    kxtest::runNodes(
        kNodes,
        [&](int n) {
            // The first callback prepares node n: it opens a voucher set in the node's own work
            // folder and points YDI at that folder. The second callback then posts that node's
            // list.
            openVoucherSet(workOf(n));
            kx::rs::YDI.set(Value::str(workOf(n)));
        },
        [&](int n) {
            std::vector<in::PartyInterest> list;
            // The parties alternate, and no amount is ever zero, so every entry makes a voucher.
            // Node 1's amounts are 0.5 above node 0's; for i = 3 they are 4.0 and 4.5.
            for (int i = 0; i < kEach; ++i) list.push_back({i % 2 ? "P9002" : "P9003", 1.0 + i + n * 0.5});
            const std::vector<std::string> keys = in::postVouchers(list, "A", "E9001", d1, dayOf(29));
            EXPECT_EQ(keys.size(), size_t(kEach));
        });
    // The firm's own voucher set is reopened so that both nodes' lines are read from it.
    openVoucherSet(firm);
    std::map<std::string, std::set<double>> numbersOfKey;
    std::map<std::string, int> linesOfKey;
    for (const kxtest::Seen& r : all("trans")) {
        // Only lines on E9001, P9002 or P9003 are counted.
        if (r.deleted || (r.text("TCE") != "E9001" && r.text("TCE") != "P9002" && r.text("TCE") != "P9003")) continue;
        numbersOfKey[r.text("TVR")].insert(r.num("VNO"));
        ++linesOfKey[r.text("TVR")];
    }
    // 80 keys means no key was handed to both nodes.
    EXPECT_EQ(numbersOfKey.size(), size_t(kNodes * kEach));
    std::set<double> numbers;
    for (const auto& [key, nums] : numbersOfKey) {
        // All lines of one key share one VNO. No VNO is shared by two keys, and each key has
        // exactly two lines.
        ASSERT_EQ(nums.size(), 1u) << key;
        EXPECT_TRUE(numbers.insert(*nums.begin()).second) << "number " << *nums.begin() << " twice";
        EXPECT_EQ(linesOfKey[key], 2) << key;
    }
}

}  // namespace
