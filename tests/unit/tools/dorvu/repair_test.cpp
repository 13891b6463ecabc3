// dorvu repair on a copy of the demo tree: a bill left with the save mark is removed with its
// rows and postings, and the firm's books are as before the bill.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "billing/posting.h"
#include "billing/saving.h"
#include "billing/tablesets.h"
#include "core/fields.h"
#include "core/locking.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "masters/chargeheads.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "support/demo_firm.h"

namespace {

using kx::fnum;
using kx::ftext;
using xb::Value;

class Repair : public kxtest::DemoFirm {
protected:
    void openSet() {
        kx::rs::F_GSTSYS.set(Value::str("1"));
        std::string why;
        ASSERT_TRUE(kx::openSaleTables(&why)) << why;
        kx::rs::MVL.set(Value::str("A"));
        kx::rs::M_RO.set(Value::str(" "));
    }
    static double balance(const std::string& account) {
        xb::dbSelectArea("master");
        xb::dbSetOrder(1);
        return xb::dbSeek(Value::str(account), 0) ? fnum("MCB") : 0;
    }
    // The net of the kind "0" rows of account in cash1 (today) or cash2 (this month).
    static double net(const char* alias, const std::string& account, const std::string& date) {
        double n = 0;
        xb::dbSelectArea(std::string_view(alias));
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (ftext("CTE") == "0" && ftext("CDE") == account && xb::rtrim(ftext("DTE")) == date)
                n += fnum("CRAT") - fnum("DRAT");
        return n;
    }
    // The firm row's clean-shutdown flag.
    static std::string shutdownFlag() {
        xb::dbSelectArea("sysmain_t");
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (ftext("VN") == "cA") return xb::rtrim(ftext("CH2"));
        return {};
    }
    std::string runRepair() {
        const std::string cmd = "'" + std::string(KX_BINARY_DIR) + "/tools/dorvu' repair --root '" +
                                (root / "kx").string() + "' --firm A 2>&1";
        std::string out;
        FILE* p = ::popen(cmd.c_str(), "r");
        if (!p) return "popen failed";
        char buf[256];
        while (std::fgets(buf, sizeof buf, p)) out += buf;
        EXPECT_EQ(::pclose(p), 0) << out;
        return out;
    }
    // Runs the repair on the closed firm: bill 0000001 is named and gone, S0001's balance is before.
    void repairRemovesTheBill(double before) {
        xb::dbCloseAll();
        const std::string out = runRepair();
        EXPECT_NE(out.find("0000001"), std::string::npos) << out;
        openSet();
        EXPECT_FALSE(headerOf("0000001"));
        EXPECT_NEAR(balance("S0001"), before, 0.001);
    }
    static void saveOneBill(double amount) {
        kx::rs::SBBN.set(Value::str("0000000"));
        kx::rs::CCH.set(Value::str("s"));
        xb::assignMemvar("MBDE", Value::str(xb::dateToDtos(xb::today())));
        xb::assignMemvar("MBTI", Value::str("A"));
        xb::assignMemvar("MBSC", Value::str("S0001"));
        xb::assignMemvar("MBCE", Value::str("0"));
        xb::dbSelectArea("tbill");
        xb::dbAppend();
        xb::fieldPut("ENT", Value::str("001"));
        xb::fieldPut("BIC", Value::str("00002"));
        xb::fieldPut("BQY", Value::num(1, 3));
        xb::fieldPut("BGC", Value::str("G0002"));
        xb::fieldPut("BAT", Value::num(amount, 2));
        xb::dbCommit();
        ASSERT_TRUE(kx::ETBILL());
    }
    static bool headerOf(const std::string& key) {
        xb::dbSelectArea("btemp");
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (ftext("BBN") == key) return true;
        return false;
    }
};

TEST_F(Repair, HalfSavedBillIsRemoved) {
    openSet();
    const double before = balance("S0001");
    saveOneBill(500);
    ASSERT_NEAR(balance("S0001"), before - 500, 0.001);
    // The save stopped before its end: the header keeps the save mark.
    ASSERT_TRUE(headerOf("0000001"));
    kx::RECLOCK();
    xb::fieldPut("LN_OPN", Value::str(kx::saveMark()));
    xb::dbCommit();
    kx::UN_LOCK();
    repairRemovesTheBill(before);
    xb::dbSelectArea("bills");
    xb::dbGoTop();
    EXPECT_TRUE(xb::eof());
}

// A save that stopped after the lines were posted, before the party was, on a firm whose flag
// still says crash: the repair runs, takes the bill out and puts the party's day and month
// totals and balance back to what the saved rows make; the flag then says clean.
TEST_F(Repair, TotalsOfAStoppedSaveAreRecomputedWhileTheFlagSaysCrash) {
    openSet();
    const std::string day = xb::dateToDtos(xb::today());
    const double before = balance("S0001"), dayBefore = net("cash1", "S0001", day),
                 monthBefore = net("cash2", "S0001", day.substr(0, 6)), goodsBefore = net("cash1", "G0002", day);
    saveOneBill(500);
    ASSERT_TRUE(headerOf("0000001"));
    kx::RECLOCK();
    xb::fieldPut("LN_OPN", Value::str(kx::saveMark()));
    xb::fieldPut("BTOT", Value::num(0, 2));
    xb::dbCommit();
    kx::UN_LOCK();
    kx::RP1("1", "0", "S0001", day, -500, 0, "A");
    xb::dbSelectArea("master");
    xb::dbSetOrder(1);
    ASSERT_TRUE(xb::dbSeek(Value::str("S0001"), 0));
    kx::RECLOCK();
    xb::fieldPut("MCB", Value::num(before, 2));
    xb::dbCommit();
    kx::UN_LOCK();
    ASSERT_TRUE(xb::dbUseArea(true, "C:\\KX\\sysmain", "sysmain_t", 1));
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (ftext("VN") == "cA") {
            kx::RECLOCK();
            xb::fieldPut("CH2", Value::str("A"));  // the copy that saved died inside the firm
            xb::dbCommit();
            kx::UN_LOCK();
        }
    repairRemovesTheBill(before);
    EXPECT_NEAR(net("cash1", "S0001", day), dayBefore, 0.001);
    EXPECT_NEAR(net("cash2", "S0001", day.substr(0, 6)), monthBefore, 0.001);
    EXPECT_NEAR(net("cash1", "G0002", day), goodsBefore, 0.001);
    ASSERT_TRUE(xb::dbUseArea(true, "C:\\KX\\sysmain", "sysmain_t", 1));
    EXPECT_EQ(shutdownFlag(), "Y");
}

}  // namespace
