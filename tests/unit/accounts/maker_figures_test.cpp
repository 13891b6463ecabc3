// The manufacturer's figures the lot display shows for a purchase line, from its row of the
// purchase lines' details table: always from the purchase line itself; from a sale's lot only when
// the producer is not the purchase's supplier and the row carries a quantity.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "accounts/lots.h"
#include "billing/tablesets.h"
#include "core/fields.h"
#include "core/locking.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "runtime/dbf/dbf.h"
#include "runtime/vars/memvar.h"
#include "support/demo_firm.h"

namespace {

using xb::Value;

class MakerFigures : public kxtest::DemoFirm {
protected:
    void SetUp() override {
        DemoFirm::SetUp();
        if (HasFatalFailure()) return;
        kx::rs::F_GSTSYS.set(Value::str("1"));
        std::string why;
        ASSERT_TRUE(kx::openPurchaseTables(&why)) << why;
    }
    // A purchase line of the demo's supplier C0001 and, with a maker, its row of details.
    static void purchaseLine(const std::string& keyEnt, const char* maker, double qty) {
        xb::dbSelectArea("pbills");
        xb::dbAppend();
        xb::fieldPut("BBN", Value::str(keyEnt.substr(0, 7)));
        xb::fieldPut("ENT", Value::str(keyEnt.substr(7)));
        xb::fieldPut("BSC", Value::str("C0001"));
        xb::fieldPut("BQY", Value::num(10, 3));
        xb::dbCommit();
        if (!maker) return;
        xb::dbSelectArea(kx::kMakerTable);
        xb::dbAppend();
        xb::fieldPut("BBN", Value::str(keyEnt.substr(0, 7)));
        xb::fieldPut("ENT", Value::str(keyEnt.substr(7)));
        xb::fieldPut("MFRNAME", Value::str(maker));
        xb::fieldPut("MFRINV", Value::str("EX/9"));
        xb::fieldPut("MFRQTY", Value::num(qty, 3));
        xb::fieldPut("MFRASSV", Value::num(1000, 2));
        xb::fieldPut("MFRDUTY", Value::num(100, 2));
        xb::dbCommit();
    }
    static std::string supplierName() {
        xb::dbSelectArea("master");
        kx::SETORDER("MCE");
        return xb::dbSeek(Value::str("C0001"), 0) ? kx::ftextTrim("MNE") : std::string();
    }
};

TEST_F(MakerFigures, ShownFromThePurchaseAlwaysAndFromASaleWhenAnotherMadeTheGoods) {
    const std::string supplier = supplierName();
    ASSERT_FALSE(supplier.empty());
    struct Case {
        const char* name;
        std::string keyEnt;
        const char* maker;  // nullptr: the line has no details
        double qty;
        bool fromSale, shown;
    } const cases[] = {
        {"another maker, from the purchase", "z900001001", "ACME WORKS", 10, false, true},
        {"another maker, from a sale", "z900002001", "ACME WORKS", 10, true, true},
        {"the supplier made them, from a sale", "z900003001", supplier.c_str(), 10, true, false},
        {"the supplier made them, from the purchase", "z900004001", supplier.c_str(), 10, false, true},
        {"no maker's quantity, from a sale", "z900005001", "ACME WORKS", 0, true, false},
        {"no details", "z900006001", nullptr, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        purchaseLine(c.keyEnt, c.maker, c.qty);
        const std::vector<std::string> lines = kx::makerFigureLines(c.keyEnt, c.fromSale);
        ASSERT_EQ(lines.size(), c.shown ? 4u : 0u);
        if (!c.shown) continue;
        EXPECT_EQ(lines[0].rfind("Manufacturer: " + std::string(c.maker) + "  Inv: EX/9", 0), 0u) << lines[0];
        EXPECT_EQ(lines[2], "Mfr qty: " + std::string(c.qty ? "10.000" : "0.000") +
                                "  Assessable value: 1000.00  Excise duty: 100.00");
    }
}

}  // namespace
