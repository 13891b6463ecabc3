// Del in the ledger on a sales bill of the demo firm: the bill is reversed through the books as
// bill entry deletes it (the party's month totals back where they were, the header gone), the
// tables the removal opened are closed again, and a user without the right is refused with the
// bill left in place.
#include <gtest/gtest.h>

#include <string>

#include "billing/charges.h"
#include "billing/posting.h"
#include "billing/saving.h"
#include "billing/tablesets.h"
#include "core/fields.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/runstate_main.h"
#include "masters/chargeheads.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/dates.h"
#include "runtime/vars/memvar.h"
#include "select/ledger.h"
#include "support/demo_firm.h"

namespace {

using xb::Value;
namespace lg = kx::ledger;

const char* const kWork = "0000001";

class LedgerRemove : public kxtest::DemoFirm {
protected:
    std::string day, key;
    double before = 0;

    void SetUp() override {
        DemoFirm::SetUp();
        if (HasFatalFailure()) return;
        kx::rs::F_GSTSYS.set(Value::str("1"));
        day = xb::dateToDtos(xb::today());
        before = lg::months("S0001").closing;
        std::string why;
        ASSERT_TRUE(kx::openSaleTables(&why)) << why;
        kx::indexBillTables();
        kx::rs::MVL.set(Value::str("A"));
        kx::rs::M_RO.set(Value::str(" "));
        saveCreditBill();
        key = kx::rs::SBBN.text();
        xb::dbCloseAll();  // the ledger is run from the menu with no entry screen open
        ASSERT_NE(lg::months("S0001").closing, before) << "the bill moved the party";
        for (const xb::Var* v : {&kx::rs::Z_DEL, &kx::rs::Z_STK}) v->setPublic(Value::str("Y"));
        for (const xb::Var* v : {&kx::rs::Z_DATE1, &kx::rs::Z_DATE2}) v->setPublic(Value::str(""));
    }
    // A credit bill to S0001 of one line on G0002 with the charges of its heads.
    void saveCreditBill() {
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
        xb::assignMemvar("MEPMTFLAG", Value::str(" "));
        xb::dbSelectArea("tbill");
        xb::dbAppend();
        xb::fieldPut("BBN", Value::str(kWork));
        xb::fieldPut("ENT", Value::str("001"));
        xb::fieldPut("BIC", Value::str("00002"));
        xb::fieldPut("BQY", Value::num(1, 3));
        xb::fieldPut("BPE", Value::num(9800, 2));
        xb::fieldPut("BGC", Value::str("G0002"));
        xb::dbCommit();
        kx::CHARG3("s", "1");
        kx::OTHR1B(kWork, "3");
        kx::recalculateBill("s", kWork);
        ASSERT_TRUE(kx::ETBILL());
    }
    // The ledger line of the bill.
    lg::Line billLine() const {
        const lg::Ledger l = lg::build({"S0001"}, day, day);
        for (const lg::Line& ln : l.lines)
            if (ln.link == "Ds" + key) return ln;
        ADD_FAILURE() << "no line of bill " << key;
        return {};
    }
    bool headerLive() {
        open("btemp");
        bool live = false;
        xb::dbSetOrder(0);
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (kx::ftext("BBN") == key && !xb::deleted()) live = true;
        xb::dbCloseArea();
        return live;
    }
    static int areasInUse() {
        int n = 0;
        for (int a = 1; a <= 250; ++a) n += !xb::aliasName(a).empty();
        return n;
    }
};

TEST_F(LedgerRemove, DelReversesTheBillThroughTheBooks) {
    const lg::Line line = billLine();
    ASSERT_GT(line.debit, 0);
    const int inUse = areasInUse();
    EXPECT_EQ(lg::removeEntry(line), "");
    EXPECT_EQ(areasInUse(), inUse) << "the bill tables the removal opened are closed";
    EXPECT_FALSE(headerLive());
    EXPECT_DOUBLE_EQ(lg::months("S0001").closing, before) << "the party's totals back";
    EXPECT_EQ(lg::build({"S0001"}, day, day).lines.size(), 2u) << "B/F and C/F only";
}

TEST_F(LedgerRemove, WithoutTheRightTheBillStays) {
    kx::rs::Z_DEL.setPublic(Value::str("N"));
    const double with = lg::months("S0001").closing;
    EXPECT_EQ(lg::removeEntry(billLine()), "Un-authorised handling");
    EXPECT_TRUE(headerLive());
    EXPECT_DOUBLE_EQ(lg::months("S0001").closing, with);
}

}  // namespace
