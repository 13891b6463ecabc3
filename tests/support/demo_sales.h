// The demo firm with its sale table set open and the demo's bills of the first month saved as the
// tests need them: on the 5th to SHREE GANESH STORES (1 LAPTOP 14 INCH, 3 OPTICAL MOUSE) and on
// the 10th to KAVERI DISTRIBUTORS (2 LED MONITOR 24 INCH).
#pragma once

#include <string>

#include "billing/tablesets.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/workareas.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/dates.h"
#include "support/demo_firm.h"
#include "tools/dorvu/billforms.h"

namespace kxtest {

class DemoSales : public DemoFirm {
public:
    std::string fifth, tenth;  // the keys of the bills of the 5th and the 10th
    int year = 0;              // the year of the firm's first month
    std::string day(int n) const { return xb::dateToDtos(xb::dateEncode(year, 4, n)); }

    // The firm row as the firm opening leaves it (its record in I__REC), with the HSN size the
    // returns menu stores.
    static void firmRowWithHsnSize(int size) {
        kx::areas::Keep keep;
        ASSERT_TRUE(keep.select("sysmain"));
        kx::rs::I__REC.set(xb::Value::num(xb::recNo()));
        ASSERT_TRUE(xb::rLock());
        xb::fieldPut("HSNSIZE", xb::Value::num(size));
        xb::dbCommit();
        xb::dbRUnlock(xb::recNo());
    }

protected:
    void SetUp() override {
        DemoFirm::SetUp();
        if (HasFatalFailure()) return;
        kx::rs::F_GSTSYS.set(xb::Value::str("1"));
        kx::rs::XVN.set(xb::Value::str("cA"));
        std::string why;
        ASSERT_TRUE(kx::openSaleTables(&why)) << why;
        kx::rs::MVL.set(xb::Value::str("A"));
        kx::rs::M_RO.set(xb::Value::str(" "));
        int m = 0, d = 0;
        xb::dateDecode(xb::today(), year, m, d);
        if (m < 4) --year;
        fifth = dorvu::saveSaleBill("S0001", day(5), {{"00001", 1, 42000, "G0002"}, {"00004", 3, 449.75, "G0002"}});
        tenth = dorvu::saveSaleBill("S0002", day(10), {{"00002", 2, 9800, "G0001"}});
        ASSERT_FALSE(fifth.empty());
        ASSERT_FALSE(tenth.empty());
    }
};

}  // namespace kxtest
