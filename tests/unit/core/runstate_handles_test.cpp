// The run-state handles of C++ code name variables that exist: every handle made in the program
// names a variable that the start-up declarations create, or one listed as made at run time by
// the routine that uses it. A misspelt handle fails here instead of reading "" in a bill.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <span>
#include <string>
#include <string_view>

#include "runtime/runtime.h"
#include "runtime/vars/memvar.h"
#include "runtime/vars/procs.h"

// Every header that declares run-state handles, so that each handle is made in this program.
#include "accounts/vouchers.h"
#include "billing/charges.h"
#include "billing/posting.h"
#include "billing/reload.h"
#include "billing/tablesets.h"
#include "core/runstate_main.h"
#include "masters/areas.h"
#include "masters/chargeheads.h"
#include "sales/completion.h"
#include "ui/ui_runstate.h"

namespace {

void declareAll() {
    xb::clearMemvars();
    kx::declareRunState();
    kx::declareLibRunState();
    kx::declareFirmRunState();
    kx::declareMainRunState();
}

std::set<std::string_view> madeAtRunTime() {
    std::set<std::string_view> names;
    for (auto list : {std::span<const std::string_view>(kx::rs::kLibWorkVars),
                      std::span<const std::string_view>(kx::rs::kKitWorkVars),
                      std::span<const std::string_view>(kx::rs::kAreaWorkVars),
                      std::span<const std::string_view>(kx::rs::kPostingWorkVars),
                      std::span<const std::string_view>(kx::rs::kChargeWorkVars),
                      std::span<const std::string_view>(kx::rs::kVoucherWorkVars),
                      std::span<const std::string_view>(kx::rs::kBillWorkVars),
                      std::span<const std::string_view>(kx::rs::kReloadWorkVars),
                      std::span<const std::string_view>(kx::rs::kCompletionWorkVars),
                      std::span<const std::string_view>(kx::rs::kChargesWorkVars)})
        names.insert(list.begin(), list.end());
    // Made by the routines that use them: the bill's last line number by the table sets with the
    // bill's variables, the purchase's TDS mark by the purchase entry, the ledger view's entries
    // and the reports' closing date by the screens that ask them (their handles are a file's own).
    for (std::string_view name : {"B_ENT", "MTDSINV", "OPT2", "YMDATE2"}) names.insert(name);
    return names;
}

class RunStateHandles : public ::testing::Test {
protected:
    void SetUp() override { xb::initRuntime(); }
    void TearDown() override { xb::clearMemvars(); }
};

TEST_F(RunStateHandles, EveryHandleNamesADeclaredOrListedVariable) {
    declareAll();
    const std::set<std::string_view> made = madeAtRunTime();
    const std::vector<std::string> handles = xb::memvarHandleNames();
    EXPECT_GT(handles.size(), 300u);
    for (const std::string& name : handles)
        EXPECT_TRUE(xb::memvarExists(name) || made.count(name))
            << "the handle " << name << " names a variable that nothing declares";
}

TEST_F(RunStateHandles, VariablesMadeAtRunTimeAreNotDeclaredAtStartUpAndHaveHandles) {
    declareAll();
    const std::vector<std::string> handles = xb::memvarHandleNames();
    for (std::string_view name : madeAtRunTime()) {
        EXPECT_FALSE(xb::memvarExists(name)) << name << " is declared at start-up; drop it from its list";
        EXPECT_TRUE(std::binary_search(handles.begin(), handles.end(), name)) << name << " has no handle";
    }
}

// A handle of a variable not made yet reads as empty and makes a public when asked to, which the
// caller still sees after the procedure that set it has returned.
TEST_F(RunStateHandles, ReadsBeforeTheVariableIsMadeAndPublicsThatOutliveTheFrame) {
    xb::clearMemvars();
    const xb::Var& v = kx::rs::WIND_AREA;
    EXPECT_FALSE(v.exists());
    EXPECT_TRUE(v.value().isNil());
    EXPECT_EQ(v.text(), "");
    EXPECT_EQ(v.number(), 0);
    EXPECT_FALSE(v.isTrue());
    {
        xb::ProcFrame f("T_SETS");
        v.setPublic(xb::Value::num(7));
        kx::rs::WIND_PARTY.set(xb::Value::str("private"));
    }
    EXPECT_EQ(v.number(), 7);
    EXPECT_FALSE(kx::rs::WIND_PARTY.exists());
    v.setPublic(xb::Value::str("text"));
    EXPECT_EQ(v.text(), "text");
    EXPECT_EQ(v.number(), 0);
}

}  // namespace
