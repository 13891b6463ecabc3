// The registers gather the bills of the period into the node's own work table wbtemp: its commit
// reaches the system but waits for no disk, whatever the number of bills copied.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "billing/tablesets.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "reports/register.h"
#include "runtime/dbf/dbf.h"
#include "runtime/term/headless.h"
#include "runtime/value/dates.h"
#include "support/demo_firm.h"

namespace {

using xb::Value;

class RegisterWorkSync : public kxtest::DemoFirm {
protected:
    void SetUp() override {
        DemoFirm::SetUp();
        if (HasFatalFailure()) return;
        term = std::make_unique<xb::HeadlessTerminal>();
        kx::rs::F_GSTSYS.set(Value::str("1"));
        std::string why;
        ASSERT_TRUE(kx::openSaleTables(&why)) << why;
        kx::rs::MVL.set(Value::str("A"));
        // Bill headers of a day on each side, enough that a commit a bill would show.
        for (const char* alias : {"btemp", "pbtemp"})
            for (int i = 1; i <= 5; ++i) {
                xb::dbSelectArea(std::string_view(alias));
                ASSERT_TRUE(xb::dbAppend()) << alias;
                xb::fieldPut("BBN", Value::str("900000" + std::to_string(i)));
                xb::fieldPut("BDE", Value::str("20260415"));
                xb::fieldPut("BSC", Value::str("S0001"));
                xb::fieldPut("BCE", Value::str("0"));
                xb::fieldPut("BTOT", Value::num(100.0 * i, 2));
                xb::dbCommit();
                xb::dbUnlock();
            }
    }
    void TearDown() override {
        kx::reg::closeWorkTable();
        term.reset();
        DemoFirm::TearDown();
    }
    std::unique_ptr<xb::HeadlessTerminal> term;
};

TEST_F(RegisterWorkSync, TheGatheringSyncsNoTable) {
    const struct {
        const char* registerKind;
        bool purchase;
    } cases[] = {{"sales", false}, {"purchase", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.registerKind);
        kx::reg::GatherOptions g;
        g.from = "20260401";
        g.to = "20260430";
        g.purchase = c.purchase;
        ASSERT_TRUE(kx::reg::openWorkTable(c.purchase));
        const xb::DiskSyncCounts before = xb::diskSyncCounts();
        const int copied = kx::reg::gather(g);
        const xb::DiskSyncCounts after = xb::diskSyncCounts();
        EXPECT_GE(copied, 5);
        EXPECT_EQ(after.files - before.files, 0u);
        EXPECT_EQ(after.fileSystems - before.fileSystems, 0u);
        kx::reg::closeWorkTable();
    }
}

}  // namespace
