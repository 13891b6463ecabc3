// dorvu repair on a copy of the demo tree: a bill left with the save mark is removed with its
// rows and postings, and the firm's books are as before the bill.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "billing/saving.h"
#include "billing/tablesets.h"
#include "core/fields.h"
#include "core/locking.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "masters/chargeheads.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/dates.h"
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
    xb::fieldPut("BAT", Value::num(500, 2));
    xb::dbCommit();
    ASSERT_TRUE(kx::ETBILL());
    ASSERT_NEAR(balance("S0001"), before - 500, 0.001);
    // The save stopped before its end: the header keeps the save mark.
    ASSERT_TRUE(headerOf("0000001"));
    kx::RECLOCK();
    xb::fieldPut("LN_OPN", Value::str(kx::saveMark()));
    xb::dbCommit();
    kx::UN_LOCK();
    xb::dbCloseAll();

    const std::string cmd =
        "'" + std::string(KX_BINARY_DIR) + "/tools/dorvu' repair --root '" + (root / "kx").string() + "' --firm A 2>&1";
    std::string out;
    FILE* p = ::popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char buf[256];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    EXPECT_EQ(::pclose(p), 0) << out;
    EXPECT_NE(out.find("0000001"), std::string::npos) << out;

    openSet();
    EXPECT_FALSE(headerOf("0000001"));
    EXPECT_NEAR(balance("S0001"), before, 0.001);
    xb::dbSelectArea("bills");
    xb::dbGoTop();
    EXPECT_TRUE(xb::eof());
}

}  // namespace
