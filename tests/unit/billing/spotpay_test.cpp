// The spot payment of a sales bill from saving to reversal on the demo firm: a bill of 500.00
// paid by the bank A0001, its voucher, settlement and narration; the voucher cancelled by itself
// with and without another payment against the bill; the bill deleted beside a later voucher.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "billing/saving.h"
#include "billing/spotpay.h"
#include "billing/tablesets.h"
#include "billing/voucher_hook.h"
#include "core/fields.h"
#include "core/inuse.h"
#include "core/locking.h"
#include "core/narration.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "masters/chargeheads.h"
#include "runtime/dbf/dbf.h"
#include "runtime/err/error.h"
#include "runtime/sys/paths.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "support/demo_firm.h"
#include "support/nodes.h"
#include "support/tables.h"

namespace {

using kx::fnum;
using kx::ftext;
using xb::Value;

const char* const kWork = "0000001";

class SpotPay : public kxtest::DemoFirm {
protected:
    std::string day;

    void SetUp() override {
        DemoFirm::SetUp();
        if (HasFatalFailure()) return;
        kx::rs::F_GSTSYS.set(Value::str("1"));
        std::string why;
        ASSERT_TRUE(kx::openSaleTables(&why)) << why;
        ASSERT_TRUE(kx::voucherHook().post && kx::voucherHook().refreshBill);
        kx::rs::MVL.set(Value::str("A"));
        kx::rs::M_RO.set(Value::str(" "));
        day = xb::dateToDtos(xb::today());
    }
    // Saves a credit bill of one line of the amount for S0001, paid on the spot by account
    // (none: not paid); returns its key.
    std::string bill(double amount, const std::string& account) {
        kx::declareBillVariables(false);
        kx::rs::SBBN.set(Value::str(kWork));
        kx::rs::FONCE.set(Value::num(0));
        kx::rs::CCH.set(Value::str("s"));
        xb::assignMemvar("XCW", Value::str("N"));
        xb::assignMemvar("MBDE", Value::str(day));
        xb::assignMemvar("MBTI", Value::str("A"));
        xb::assignMemvar("MBNK", Value::num(0));
        xb::assignMemvar("MBSC", Value::str("S0001"));
        xb::assignMemvar("MBCE", Value::str("0"));
        xb::assignMemvar("MBTE", Value::str("2"));
        xb::assignMemvar("MEPMTFLAG", Value::str(account.empty() ? " " : "1"));
        xb::assignMemvar("EPMT_AC", Value::str(account));
        for (const char* t : {"tbill", "nara3"}) {
            xb::dbSelectArea(std::string_view(t));
            xb::dbZap();
        }
        xb::dbSelectArea("tbill");
        xb::dbAppend();
        xb::fieldPut("BBN", Value::str(kWork));
        xb::fieldPut("ENT", Value::str("001"));
        xb::fieldPut("BIC", Value::str("00002"));
        xb::fieldPut("BQY", Value::num(1, 3));
        xb::fieldPut("BPE", Value::num(amount, 2));
        xb::fieldPut("BAT", Value::num(amount, 2));
        xb::fieldPut("BGC", Value::str("G0002"));
        xb::dbCommit();
        EXPECT_TRUE(kx::ETBILL());
        return kx::rs::SBBN.text();
    }
    // A receipt voucher of S0001 into ACASH settling amount against the bill key.
    static std::string receipt(const std::string& key, double amount) {
        EXPECT_TRUE(kx::emptyBuffer("trans2") && kx::emptyBuffer("tbpaid"));
        for (const auto& [ent, tce, tat] : {std::tuple{"001", "S0001", amount}, std::tuple{"002", "ACASH", -amount}}) {
            xb::dbSelectArea("trans2");
            xb::dbAppend();
            xb::fieldPut("ENT", Value::str(ent));
            xb::fieldPut("TCE", Value::str(tce));
            xb::fieldPut("TAT", Value::num(tat, 2));
            xb::fieldPut("TTE", Value::str("0"));
            xb::fieldPut("TDE", Value::str(xb::dateToDtos(xb::today())));
            xb::fieldPut("VTYPE", Value::str("A"));
            xb::dbCommit();
        }
        if (!key.empty()) {
            xb::dbSelectArea("tbpaid");
            xb::dbAppend();
            xb::fieldPut("ENT", Value::str("001"));
            xb::fieldPut("BILLCODE", Value::str("A"));
            xb::fieldPut("BBN", Value::str(key));
            xb::fieldPut("BTE", Value::str("0"));
            xb::fieldPut("TAT", Value::num(amount, 2));
            xb::fieldPut("BTE0", Value::str("0"));
            xb::dbCommit();
        }
        kx::rs::XDT.set(Value::str(xb::dateToDtos(xb::today())));
        kx::rs::MVTYPE.set(Value::str("A"));
        kx::rs::MTTE.set(Value::str("0"));
        kx::rs::MVNO.set(Value::num(0));
        kx::rs::STVR.set(Value::str(""));
        xb::assignMemvar("XCW", Value::str("N"));
        kx::voucherHook().post("0");
        return xb::rtrim(kx::rs::STVR.text());
    }
    // The live rows of alias whose field holds value: field name to trimmed text.
    static std::vector<std::map<std::string, std::string>> where(const char* alias, const char* field,
                                                                 const std::string& value) {
        std::vector<std::map<std::string, std::string>> out;
        for (const std::string& text : kxtest::liveRows(alias)) {
            std::map<std::string, std::string> row;
            for (size_t at = 0, eq, end; (eq = text.find('=', at)) != std::string::npos; at = end + 1) {
                end = text.find(';', eq);
                row[text.substr(at, eq - at)] = text.substr(eq + 1, end - eq - 1);
            }
            if (row[field] == value) out.push_back(row);
        }
        return out;
    }
    static std::pair<std::string, double> state(const std::string& key) {
        xb::dbSelectArea("btemp");
        kx::SETORDER("BBN");
        if (!xb::dbSeek(Value::str(key), 0)) return {"<none>", 0};
        return {ftext("BTE"), fnum("BTOT1")};
    }
    static std::string voucherOf(const std::string& key) {
        const std::string n = xb::rtrim(kx::readNarration("m" + key, "000"));
        const size_t a = n.find(','), b = n.find(',', a + 1);
        return a == std::string::npos ? "" : n.substr(a + 1, b - a - 1);
    }
};

// The bill of 500.00 paid by the bank: the voucher, its text, the settlement, the narration,
// the bill paid; the bill's deletion takes voucher, settlement and narration away.
TEST_F(SpotPay, PaidByTheBankAndDeleted) {
    const std::string key = bill(500, "A0001");
    EXPECT_EQ(state(key), std::make_pair(std::string("0"), 0.0));
    const std::string tvr = voucherOf(key);
    ASSERT_EQ(tvr.size(), 8u);
    EXPECT_EQ(tvr[0], 'T');
    const auto rows = where("trans", "TVR", tvr);
    ASSERT_EQ(rows.size(), 2u);
    std::map<std::string, double> byAccount;
    for (const auto& r : rows) {
        byAccount[r.at("TCE")] = std::stod(r.at("TAT"));
        EXPECT_EQ(xb::rtrim(kx::readNarration(tvr, r.at("ENT"))), "Bill no. A-1 To pay by STATE BANK OF INDIA");
        EXPECT_EQ(r.at("INVNO"), key);
    }
    EXPECT_DOUBLE_EQ(byAccount["S0001"], 500);
    EXPECT_DOUBLE_EQ(byAccount["A0001"], -500);
    const auto paid = where("bpaid", "TVR", tvr);
    ASSERT_EQ(paid.size(), 1u);
    EXPECT_EQ(paid[0].at("BILLCODE") + paid[0].at("BBN"), "A" + key);
    EXPECT_DOUBLE_EQ(std::stod(paid[0].at("TAT")), 500);
    EXPECT_EQ(paid[0].at("BTE"), "0");
    EXPECT_EQ(xb::rtrim(kx::readNarration("m" + key, "000")).substr(0, 6), "A0001,");

    kx::rs::FBBN.set(Value::array({Value::str(key)}));
    kx::rs::ITEMR.set(Value::array());
    kx::ERBILL(true);
    EXPECT_TRUE(where("trans", "TVR", tvr).empty());
    EXPECT_TRUE(where("bpaid", "TVR", tvr).empty());
    EXPECT_EQ(xb::rtrim(kx::readNarration("m" + key, "000")), "");
}

// The spot voucher cancelled by itself: the bill open again for what no other voucher paid.
TEST_F(SpotPay, CancelledVoucherReopensTheBill) {
    struct Case {
        const char* name;
        double paidOtherwise;
        const char* bte;
        double open;
    };
    const Case cases[] = {{"nothing else paid", 0, "2", 500}, {"200.00 paid otherwise", 200, "1", 300}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string key = bill(500, "A0001");
        const std::string tvr = voucherOf(key);
        ASSERT_FALSE(tvr.empty());
        if (c.paidOtherwise > 0) {
            ASSERT_FALSE(receipt(key, c.paidOtherwise).empty());
        }
        kx::RTRANS(tvr, true);
        EXPECT_TRUE(where("trans", "TVR", tvr).empty());
        EXPECT_EQ(state(key), std::make_pair(std::string(c.bte), c.open));
    }
}

// A zero bill paid on the spot writes no voucher; a voucher posted after it survives the bill's
// deletion, as does a later spot-paid bill's voucher when an earlier one goes.
TEST_F(SpotPay, LaterVouchersSurviveTheDeletion) {
    const std::string zero = bill(0, "A0001");
    EXPECT_EQ(voucherOf(zero), "");
    const std::string later = receipt("", 100);
    ASSERT_FALSE(later.empty());
    const std::string paid = bill(500, "A0001");
    const std::string tvr = voucherOf(paid);
    ASSERT_FALSE(tvr.empty());
    const std::string last = bill(700, "A0001");
    const std::string lastTvr = voucherOf(last);
    ASSERT_FALSE(lastTvr.empty());
    EXPECT_NE(lastTvr, tvr);
    for (const std::string& key : {zero, paid}) {
        kx::rs::FBBN.set(Value::array({Value::str(key)}));
        kx::rs::ITEMR.set(Value::array());
        kx::ERBILL(true);
    }
    EXPECT_EQ(where("trans", "TVR", later).size(), 2u);
    EXPECT_EQ(where("trans", "TVR", lastTvr).size(), 2u);
    EXPECT_TRUE(where("trans", "TVR", tvr).empty());
    EXPECT_EQ(state(last), std::make_pair(std::string("0"), 0.0));
}

// Two LAN nodes pay sales bills on the spot by the bank at once: each voucher takes a key and a
// number of its own, and every bill is settled by its own voucher.
TEST_F(SpotPay, TwoNodesPayOnTheSpotAtOnce) {
    constexpr int kNodes = 2, kEach = 60;
    xb::dbCloseAll();
    auto workOf = [&](int n) { return firm + "\\S" + std::to_string(n + 1); };
    for (int n = 0; n < kNodes; ++n) {
        const std::filesystem::path host = xb::hostPath(workOf(n), true);
        std::filesystem::create_directories(host);
        for (const char* t : {"trans2.dbf", "tbpaid.dbf"})
            std::filesystem::copy_file(std::filesystem::path(xb::hostPath(firm, true)) / t, host / t,
                                       std::filesystem::copy_options::overwrite_existing);
    }
    const auto openSet = [](const std::string& work) {
        kx::rs::YDI.set(Value::str(work));
        std::string why;
        if (!kx::openSaleTables(&why)) throw std::runtime_error("tables: " + why);
    };
    kxtest::runNodes(
        kNodes, [&](int n) { openSet(workOf(n)); },
        [&](int n) {
            for (int i = 0; i < kEach; ++i) bill(100 + i + n * 0.5, "A0001");
        });
    openSet(firm);

    std::map<std::string, std::string> voucherOfBill;  // bill key -> voucher key
    std::set<std::string> vouchers;
    xb::dbSelectArea("bpaid");
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        if (xb::deleted()) continue;
        EXPECT_EQ(ftext("BTE"), "0");
        EXPECT_TRUE(voucherOfBill.emplace(ftext("BBN"), ftext("TVR")).second) << "bill settled twice " << ftext("BBN");
        EXPECT_TRUE(vouchers.insert(ftext("TVR")).second) << "voucher shared " << ftext("TVR");
    }
    EXPECT_EQ(vouchers.size(), size_t(kNodes * kEach));
    std::map<std::string, int> rows;
    std::map<std::string, double> bank, numbers;
    xb::dbSelectArea("trans");
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        if (xb::deleted()) continue;
        ++rows[ftext("TVR")];
        if (xb::rtrim(ftext("TCE")) == "A0001") bank[ftext("TVR")] = fnum("TAT");
        numbers[ftext("TVR")] = fnum("VNO");
    }
    std::set<double> distinct;
    for (const auto& [tvr, n] : numbers) EXPECT_TRUE(distinct.insert(n).second) << "number " << n << " twice";
    xb::dbSelectArea("btemp");
    int bills = 0;
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        if (xb::deleted()) continue;
        ++bills;
        const std::string key = ftext("BBN"), tvr = voucherOfBill[key];
        EXPECT_EQ(ftext("BTE"), "0") << key;
        EXPECT_EQ(rows[tvr], 2) << key;
        EXPECT_NEAR(bank[tvr], -fnum("BTOT"), 0.001) << key;
    }
    EXPECT_EQ(bills, kNodes * kEach);
}

}  // namespace

namespace {

// Two LAN nodes whose folders only the start-up provisioned (NODE0: the settlement buffer is not
// among the node's tables) pay bills on the spot at once: each bill gets its voucher and its
// settlement. A node whose settlement buffer cannot be had is told so before a bill is saved,
// and a spot payment asked for all the same is an error, never a bill saved without its voucher.
TEST_F(SpotPay, NodeFoldersOfTheStartUpPostTheSpotPayment) {
    constexpr int kNodes = 2, kEach = 5;
    xb::dbCloseAll();
    auto workOf = [&](int n) { return std::string("C:\\NODE") + std::to_string(n + 1); };
    const auto openSet = [](const std::string& work) {
        kx::rs::YDI.set(Value::str(work));
        kx::NODE0();
        std::string why;
        if (!kx::openSaleTables(&why)) throw std::runtime_error("tables: " + why);
    };
    kxtest::runNodes(
        kNodes, [&](int n) { openSet(workOf(n)); },
        [&](int n) {
            if (!kx::spotPaymentRefusal().empty()) throw std::runtime_error(kx::spotPaymentRefusal());
            for (int i = 0; i < kEach; ++i) bill(200 + i + n * 0.5, "A0001");
        });
    openSet(firm);
    int bills = 0;
    xb::dbSelectArea("btemp");
    std::vector<std::string> keys;
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (!xb::deleted()) keys.push_back(ftext("BBN"));
    for (const std::string& key : keys) {
        ++bills;
        EXPECT_EQ(state(key), std::make_pair(std::string("0"), 0.0)) << key;
        const std::string tvr = voucherOf(key);
        EXPECT_EQ(where("trans", "TVR", tvr).size(), 2u) << key;
        EXPECT_EQ(where("bpaid", "TVR", tvr).size(), 1u) << key;
    }
    EXPECT_EQ(bills, kNodes * kEach);

    // A settlement buffer that cannot be opened (a folder stands in its place).
    xb::dbCloseAll();
    const std::string work = "C:\\NODE3";
    openSet(work);
    if (const int open = xb::areaOf("tbpaid")) {
        xb::dbSelectArea(open);
        xb::dbCloseArea();
    }
    const std::filesystem::path buffer = xb::hostPath(work + "\\tbpaid.dbf", true);
    std::filesystem::remove(buffer);
    std::filesystem::create_directories(buffer);
    EXPECT_EQ(kx::spotPaymentRefusal(), "Unable to open C:\\NODE3\\tbpaid.dbf");
    EXPECT_THROW(bill(300, "A0001"), xb::RuntimeError);
}

}  // namespace
