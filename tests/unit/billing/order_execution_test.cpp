// Bills that take lines of one customer order, saved by two LAN nodes at once: the order line's
// executed quantity is the sum of every line saved, and its flag turns "0" only when nothing is left.
#include <filesystem>
#include <stdexcept>
#include <string>

#include "billing/saving.h"
#include "billing/tablesets.h"
#include "core/fields.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "masters/chargeheads.h"
#include "runtime/dbf/dbf.h"
#include "runtime/sys/paths.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "support/demo_firm.h"
#include "support/nodes.h"

namespace {

using xb::Value;

// Fixture that opens the sale set under a chosen work folder and saves one-line bills of S0001
// through ETBILL, so several nodes can save against one order line.
class OrderExecutionNodes : public kxtest::DemoFirm {
protected:
    // Points YDI at work and sets the run switches before and after opening; a failed open stops
    // the test with the reason returned in why.
    void orderExecutionSet(const std::string& work) {
        kx::rs::YDI.set(Value::str(work));
        kx::rs::F_GSTSYS.set(Value::str("1"));
        std::string why;
        ASSERT_TRUE(kx::openSaleTables(&why)) << why;
        kx::rs::MVL.set(Value::str("A"));
        kx::rs::M_RO.set(Value::str(" "));
    }
    // A bill of S0001 of one line of qty x 00004 taking the order line ref.
    static void orderExecutionBill(const std::string& day, const std::string& ref, double qty) {
        // A new bill: key "0000000" and record 0, where changing a bill sets SBBN to its key and
        // FONCE to its header record.
        kx::rs::SBBN.set(Value::str("0000000"));
        kx::rs::FONCE.set(Value::num(0));
        kx::rs::CCH.set(Value::str("s"));
        for (const auto& [name, v] : {std::pair<const char*, const char*>{"XCW", "N"},
                                      {"MBTI", "A"},
                                      {"MBSC", "S0001"},
                                      {"MBCE", "0"},
                                      {"MBTE", "2"},
                                      {"MEPMTFLAG", " "},
                                      {"MSALER", "0"}})
            xb::assignMemvar(name, Value::str(v));
        xb::assignMemvar("MBDE", Value::str(day));
        xb::assignMemvar("MBNK", Value::num(0));
        // Emptying both tables first keeps lines from the previous bill out of this save;
        // otherwise they would be counted against the order again.
        for (const char* t : {"tbill", "nara3"}) {
            xb::dbSelectArea(std::string_view(t));
            xb::dbZap();
        }
        xb::dbSelectArea("tbill");
        xb::dbAppend();
        xb::fieldPut("BBN", Value::str("0000000"));
        xb::fieldPut("ENT", Value::str("001"));
        xb::fieldPut("BIC", Value::str("00004"));
        xb::fieldPut("BQY", Value::num(qty, 3));
        xb::fieldPut("BPE", Value::num(450, 2));
        // The amount is quantity times the 450 rate: a qty of 1 gives 450.00.
        xb::fieldPut("BAT", Value::num(qty * 450, 2));
        xb::fieldPut("BGC", Value::str("G0002"));
        // The reference is the order number followed by its line number, e.g. "a0000001" + "001"
        // gives "a0000001001".
        xb::fieldPut("OREC1", Value::str(ref));
        xb::dbCommit();
        // A refused save throws, which ends that node's remaining bills.
        if (!kx::ETBILL()) throw std::runtime_error("a bill was refused");
    }
};

TEST_F(OrderExecutionNodes, TwoNodesExecutingOneOrderLineAddUp) {
    // 2 nodes each saving 40 bills of qty 1 execute 80 in all.
    constexpr int kNodes = 2, kEach = 40;
    const std::string day = xb::dateToDtos(xb::today());
    orderExecutionSet(firm);
    xb::dbSelectArea("order");
    xb::dbAppend();
    xb::fieldPut("OEN", Value::str("a0000001"));
    xb::fieldPut("OREC1", Value::str("001"));
    xb::fieldPut("OBC", Value::str("S0001"));
    xb::fieldPut("OPC", Value::str("00004"));
    // The order quantity equals the total the nodes will save, so the line should end fully
    // executed.
    xb::fieldPut("OQY", Value::num(kNodes * kEach, 3));
    xb::fieldPut("FLG", Value::str("1"));
    xb::dbCommit();
    // Tables are closed so each node opens its own.
    xb::dbCloseAll();

    const auto workOf = [&](int n) { return firm + "\\N" + std::to_string(n + 1); };
    for (int n = 0; n < kNodes; ++n) {
        const std::filesystem::path host = xb::hostPath(workOf(n), true);
        std::filesystem::create_directories(host);
        // Each work folder gets its own copy of these two tables from the firm folder, replacing
        // any copy already there.
        for (const char* t : {"trans2.dbf", "tbpaid.dbf"})
            std::filesystem::copy_file(std::filesystem::path(xb::hostPath(firm, true)) / t, host / t,
                                       std::filesystem::copy_options::overwrite_existing);
    }
    kxtest::runNodes(
        kNodes, [&](int n) { orderExecutionSet(workOf(n)); },
        [&](int) {
            for (int i = 0; i < kEach; ++i) orderExecutionBill(day, "a0000001001", 1);
        });

    // Reopened on the firm folder to read what both nodes saved.
    orderExecutionSet(firm);
    xb::dbSelectArea("order");
    xb::dbGoTop();
    ASSERT_FALSE(xb::eof());
    EXPECT_NEAR(kx::fnum("OEX"), kNodes * kEach, 1e-6);
    EXPECT_EQ(kx::ftextTrim("FLG"), "0");
}

}  // namespace
