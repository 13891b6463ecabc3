// The batch menu of sales bills on the demo firm with its saved bills, by key script: anything but
// Y at the warning ends, Esc at the start date or in the window ends with every table as it was,
// and Esc in the window empties the selection memory.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "backoffice/bills_batch.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "runtime/sys/paths.h"
#include "runtime/vars/memvar.h"
#include "screen_harness.h"
#include "support/demo_firm.h"

namespace {

using xb::Value;

class BillBatchScreen : public kxtest::DemoFirm {
protected:
    void SetUp() override {
        withSavedBills = true;
        DemoFirm::SetUp();
        if (HasFatalFailure()) return;
        kx::rs::F_GSTSYS.set(Value::str("1"));
    }
    // The bytes of the firm's bill, posting and stock tables.
    std::map<std::string, std::string> batchScreenTables() const {
        std::map<std::string, std::string> out;
        for (const char* t : {"btemp", "bills", "nara1", "cash1", "cash2", "stock1", "master", "godown"}) {
            std::ifstream in(xb::hostPath(firm + "\\" + t + ".dbf", false), std::ios::binary);
            std::ostringstream s;
            s << in.rdbuf();
            out[t] = s.str();
        }
        return out;
    }
};

TEST_F(BillBatchScreen, LeavingBeforeTheWindowChangesNothing) {
    struct Case {
        const char* name;
        std::vector<kxtest::Answer> keys;
        bool memoryReset;
    };
    const std::vector<Case> cases = {
        {"N at the warning", {{"menu: C.Recalc Sale Bills.", "{Down}{Down}{Enter}"}, {"warning", "N"}}, false},
        {"Esc at the start date",
         {{"menu: B.Remove multiple bills.", "{Down}{Enter}"}, {"warning", "Y"}, {"start date", "{Esc}"}},
         true},
        {"Esc in the window",
         {{"menu: C.Recalc Sale Bills.", "{Down}{Down}{Enter}"},
          {"warning", "Y"},
          {"start date", "{Enter}"},
          {"bill difference", "{Enter}"},
          {"confirm", "{Enter}"},
          {"window", "{Esc}"}},
         true},
    };
    const auto before = batchScreenTables();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        xb::assignMemvar("UNP_B", Value::str("Y"));  // a choice of the selection memory
        kxtest::ScreenHarness h;
        h.run(c.keys, [] { kx::EXSALE(); });
        EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
        EXPECT_FALSE(h.exhausted()) << h.stoppedAt();
        EXPECT_EQ(batchScreenTables(), before);
        EXPECT_EQ(xb::findMemvar("UNP_B") ? xb::findMemvar("UNP_B")->s() : std::string("?"), c.memoryReset ? "" : "Y");
    }
}

}  // namespace
