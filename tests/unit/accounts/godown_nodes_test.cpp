// Two LAN nodes post stock vouchers at once: every key and number is taken once, the item totals
// and godown rows equal the sum of the lines, and a lot drawn on by both is issued only once.
#include <filesystem>
#include <map>
#include <set>

#include "accounts/stock.h"
#include "core/exit.h"
#include "runtime/sys/paths.h"
#include "runtime/term/keys.h"
#include "stock_fixture.h"
#include "support/nodes.h"

namespace {

using kxtest::Seen;
using xb::Value;

// Answers every wait for a key with one key.
struct Answer : xb::KeySource {
    explicit Answer(int k) : key(k) { xb::setKeySource(this); }
    ~Answer() override { xb::setKeySource(nullptr); }
    bool poll(int, xb::KeyEvent& ev) override {
        ev.code = key;
        return true;
    }
    int key;
};

class GodownNodes : public kxtest::StockSet {
protected:
    std::string workOf(int n) const { return firm + "\\N" + std::to_string(n + 1); }
    void openNode(int n) {
        openVoucherSet(workOf(n));
        openStockTables(workOf(n));
        kx::rs::YDI.set(Value::str(workOf(n)));
    }
    void makeWorkFolders(int nodes) {
        for (int n = 0; n < nodes; ++n) std::filesystem::create_directories(xb::hostPath(workOf(n), true));
    }
};

TEST_F(GodownNodes, TwoNodesPostFiftyTwoLineVouchersEachAtOnce) {
    constexpr int kNodes = 2, kEach = 50;
    xb::dbCloseAll();
    makeWorkFolders(kNodes);
    kxtest::runNodes(
        kNodes, [&](int n) { openNode(n); },
        [&](int n) {
            for (int i = 0; i < kEach; ++i) {
                emptyStockBuffer();
                stockVoucher(day);
                kx::rs::MVNO.set(Value::num(1));
                stockLine("R", "0", "00003", 1 + n, 0, "00001", {{"DET", Value::str("D0001")}});
                stockLine("I", "1", "00004", 1, 0, "00001", {{"DET", Value::str("D0001")}});
                ASSERT_EQ(kx::TGOD(), "");
            }
        });

    openVoucherSet(firm);
    openStockTables(firm);
    std::map<std::string, std::set<std::string>> linesOfKey;
    std::map<std::string, double> numberOfKey;
    for (const Seen& r : live("godown")) {
        EXPECT_TRUE(linesOfKey[r.text("GVR")].insert(r.text("ENT")).second) << r.text("GVR");
        numberOfKey[r.text("GVR")] = r.num("VNO");
    }
    ASSERT_EQ(linesOfKey.size(), size_t(kNodes * kEach));
    EXPECT_EQ(linesOfKey.begin()->first, "s0000001");
    EXPECT_EQ(linesOfKey.rbegin()->first, "s0000100");
    std::set<double> numbers;
    for (const auto& [key, number] : numberOfKey) EXPECT_TRUE(numbers.insert(number).second) << number;
    EXPECT_EQ(*numbers.rbegin(), double(kNodes * kEach));

    // Receipts of 1 and 2 a voucher, issues of 1: day, month and godown rows agree.
    const double in = kEach * 1 + kEach * 2, out = -kNodes * kEach;
    EXPECT_EQ(stockOf("stock1", "1", "00003"), in);
    EXPECT_EQ(stockOf("stock2", "1", "00003"), in);
    EXPECT_EQ(stockOf("stock1", "1", "00004"), out);
    EXPECT_EQ(stockOf("stock2", "1", "00004"), out);
    std::set<std::string> godownKeys;
    double godownIn = 0;
    for (const Seen& s : live("stock1")) {
        if (s.text("CTE") != "7") continue;
        EXPECT_TRUE(godownKeys.insert(s.text("CDE") + s.text("GOD") + s.text("CDE1") + s.text("DTE")).second);
        if (s.text("CDE") == "00003") godownIn += s.num("CRAT") - s.num("DRAT");
    }
    EXPECT_EQ(godownIn, in);
}

TEST_F(GodownNodes, TwoNodesDrawSixFromOneLotOfTenAndOnlyOnePosts) {
    setItem("00003", "LOTDTL", Value::str("1"));
    const uint32_t l = stockLine("R", "0", "00003", 10);
    lotRow(l, "R", 10, "00003", "LOT A");
    ASSERT_EQ(post(), "");
    xb::dbCloseAll();
    makeWorkFolders(2);
    kxtest::runNodes(
        2, [&](int n) { openNode(n); },
        [&](int n) {
            emptyStockBuffer();
            stockVoucher(day);
            const uint32_t line = stockLine("I", "1", "00003", 6);
            lotRow(line, "I", 6, "00003", "00000001");
            const std::string why = kx::TGOD();
            EXPECT_TRUE(why.empty() || why == "Issue qty exceeds 00000001") << n << ": " << why;
        });
    openVoucherSet(firm);
    openStockTables(firm);
    size_t issues = 0;
    double balance = -1;
    for (const Seen& s : live("packing")) {
        if (s.text("ACT") == "I") ++issues;
        if (s.text("ACT") == "R") balance = s.num("IBAL");
    }
    EXPECT_EQ(issues, 1u);
    EXPECT_EQ(balance, 4);
    EXPECT_EQ(live("godown").size(), 2u) << "one receipt and one issue voucher";
    EXPECT_EQ(stockOf("stock1", "1", "00003"), 4);
}

}  // namespace

// A node that leaves a voucher through the program's exit frees it for the others; a node that
// stops while it holds one keeps it from the others but not from itself when it starts again, and
// the administrator's "X" clears it for everyone.
TEST_F(GodownNodes, AStockVoucherClaimIsFreedByTheExitOrClearedByTheAdministrator) {
    xb::dbCloseAll();
    makeWorkFolders(2);
    // The node runs the firm as the program does (the exit gives up claims of an open firm only).
    auto asNode = [&](int n) {
        xb::dbCloseAll();
        openNode(n);
        kx::rs::XVN.set(Value::str("cA"));
    };
    kxtest::runNodes(1, asNode, [&](int) {
        ASSERT_EQ(kx::claimStockVoucher("s0000001"), "");
        kx::QUIT0("0");
    });
    kxtest::runNodes(1, asNode, [&](int) { ASSERT_EQ(kx::claimStockVoucher("s0000002"), ""); });  // stops holding it

    asNode(1);
    EXPECT_EQ(kx::claimStockVoucher("s0000001"), "") << "given up at the holder's exit";
    const std::string why = kx::claimStockVoucher("s0000002");
    EXPECT_NE(why.find("another node :"), std::string::npos) << why;
    EXPECT_NE(why.find("N1"), std::string::npos) << why;

    // A user other than the administrator cannot clear it.
    const Answer x('X');
    kx::rs::MUCODE.set(Value::str("1"));
    kx::refuseClaimedStockVoucher("s0000002", why);
    EXPECT_NE(kx::claimStockVoucher("s0000002"), "");

    asNode(0);
    EXPECT_EQ(kx::claimStockVoucher("s0000002"), "") << "the node's own claim, left when it stopped";

    asNode(1);
    kx::rs::MUCODE.set(Value::str("0"));
    kx::refuseClaimedStockVoucher("s0000002", why);
    EXPECT_EQ(kx::claimStockVoucher("s0000002"), "") << "cleared by the administrator";
    kx::releaseStockVouchers();
}
