// The batch menus of vouchers and stock vouchers by key script: the ledger import answers by name,
// every stock option but B is refused, leaving before the batch changes nothing and resets the
// selection memory, and A in the voucher window removes every voucher from the start date.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "backoffice/vouchers_batch.h"
#include "runtime/sys/paths.h"
#include "runtime/vars/memvar.h"
#include "screen_harness.h"
#include "unit/accounts/vouchers_fixture.h"

namespace {

using xb::Value;

class VoucherBatchScreen : public kxtest::VoucherSet {
protected:
    void SetUp() override {
        VoucherSet::SetUp();
        if (HasFatalFailure()) return;
        kx::rs::Z_DEL.set(Value::str("Y"));
    }
    // The bytes of the firm's voucher, stock and totals tables.
    std::map<std::string, std::string> voucherScreenTables() const {
        std::map<std::string, std::string> out;
        for (const char* t : {"trans", "godown", "cash1", "cash2", "stock1", "stock2", "master", "nara", "bpaid"}) {
            std::ifstream in(xb::hostPath(firm + "\\" + t + ".dbf", false), std::ios::binary);
            std::ostringstream s;
            s << in.rdbuf();
            out[t] = s.str();
        }
        return out;
    }
    // The live rows of trans whose key is key.
    static size_t voucherScreenRows(const std::string& key) {
        size_t n = 0;
        for (const kxtest::Seen& r : all("trans")) n += !r.deleted && r.text("TVR") == key;
        return n;
    }
};

TEST_F(VoucherBatchScreen, OptionsThatChangeNothing) {
    struct Case {
        const char* name;
        bool stock;
        std::vector<kxtest::Answer> keys;
        const char* shown;  // the message the run stops at, its key left out ("" none)
        bool memoryReset;
    };
    const std::vector<Case> cases = {
        {"import", false, {{"B.Import Ledger.", "{Down}{Enter}"}}, " Import Ledger ", false},
        {"Esc at the start date",
         false,
         {{"A.Remove multiple vouchers", "{Enter}"}, {"start date", "{Esc}"}},
         "",
         true},
        {"No at the confirmation",
         false,
         {{"A.Remove multiple vouchers", "{Enter}"}, {"start date", "{Enter}"}, {"confirm", "{Down}{Enter}"}},
         "",
         true},
        {"Esc in the window",
         false,
         {{"A.Remove multiple vouchers", "{Enter}"},
          {"start date", "{Enter}"},
          {"confirm", "{Enter}"},
          {"window", "{Esc}"}},
         "",
         true},
        {"stock A", true, {{"A.Export stock vouchers", "{Enter}"}}, "Option not supported to the version", false},
        {"stock E", true, {{"E.Import godown stock", "{End}{Enter}"}}, "Option not supported to the version", false},
        {"stock B, Esc in the window",
         true,
         {{"B.Remove multiple stock vouchers", "{Down}{Enter}"},
          {"start date", "{Enter}"},
          {"confirm", "{Enter}"},
          {"window", "{Esc}"}},
         "",
         true},
    };
    const std::string key = [] {
        voucher("n", xb::dateToDtos(kx::rs::DATE1.value().j()));
        line("", "001", "E0001", 50, "KEPT");
        line("", "002", "S0001", -50, "KEPT");
        kx::TTRANS();
        emptyBuffer();
        return kx::rs::STVR.text();
    }();
    xb::dbCloseAll();
    const auto before = voucherScreenTables();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        xb::assignMemvar("UNP_B", Value::str("Y"));  // a choice of the selection memory
        kxtest::ScreenHarness h;
        h.run(c.keys, [&] { c.stock ? kx::EXSTOCK() : kx::EXVOUCH(); });
        EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
        EXPECT_EQ(h.exhausted(), *c.shown != 0) << h.stoppedAt();
        if (*c.shown) {
            EXPECT_NE(h.dump().find(c.shown), std::string::npos) << h.dump();
        }
        EXPECT_EQ(voucherScreenTables(), before);
        EXPECT_EQ(xb::findMemvar("UNP_B") ? xb::findMemvar("UNP_B")->s() : std::string("?"), c.memoryReset ? "" : "Y");
    }
    openVoucherSet(firm);
    EXPECT_EQ(voucherScreenRows(key), 2u);
}

// A, the year's start, confirmed, A in the window: every voucher goes, "n done, 0 refused" shown.
TEST_F(VoucherBatchScreen, AllVouchersFromTheStartDateRemoved) {
    std::vector<std::string> keys;
    for (int i = 0; i < 3; ++i) {
        emptyBuffer();
        voucher("n", day);
        line("", "001", "E0001", 10 + i, "GOES");
        line("", "002", "S0001", -10 - i, "GOES");
        kx::TTRANS();
        keys.push_back(kx::rs::STVR.text());
    }
    emptyBuffer();
    size_t vouchers = 0;
    {
        std::map<std::string, int> seen;
        for (const kxtest::Seen& r : all("trans"))
            if (!r.deleted && r.text("TVR")[0] == 'T') seen[r.text("TVR")] = 1;
        vouchers = seen.size();
    }
    xb::dbCloseAll();
    kxtest::ScreenHarness h;
    h.run({{"A.Remove multiple vouchers", "{Enter}"},
           {"start date", "{Enter}"},
           {"confirm", "{Enter}"},
           {"window: all", "A"}},
          [] { kx::EXVOUCH(); });
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_NE(h.dump().find(std::to_string(vouchers) + " done, 0 refused"), std::string::npos) << h.dump();
    openVoucherSet(firm);
    for (const std::string& k : keys) EXPECT_EQ(voucherScreenRows(k), 0u) << k;
}

}  // namespace
