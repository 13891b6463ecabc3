// The fixture of the bottom-row screen tests: the demo firm with its sale table set open, the
// bill 0000001 of party S0001 held in the work tables, and the screens recorded at every key.
#pragma once

#include <string>

#include "billing/charges.h"
#include "billing/tablesets.h"
#include "core/fields.h"
#include "core/runstate_firm.h"
#include "masters/chargeheads.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/strings.h"
#include "support/demo_firm.h"
#include "ui/procs.h"
#include "ui_fixture.h"

namespace kxtest {

class BottomScreenBase : public DemoFirm {
protected:
    ScreenHarness h{{.onEmpty = xb::HeadlessTerminal::OnEmpty::Throw}};
    KeyRecorder rec{h.term()};

    void SetUp() override {
        DemoFirm::SetUp();
        if (HasFatalFailure()) return;
        kx::registerUiProcs();
        kx::rs::F_GSTSYS.set(xb::Value::str("1"));
        std::string why;
        ASSERT_TRUE(kx::openSaleTables(&why)) << why;
        kx::rs::SBBN.set(xb::Value::str("0000001"));
        kx::rs::MBSC.set(xb::Value::str("S0001"));
        kx::rs::MBCE.set(xb::Value::str("0"));
    }
    // A line of the bill on goods account G0002.
    void addLine(const char* item, double qty, double rate) {
        xb::dbSelectArea("tbill");
        xb::dbAppend();
        xb::fieldPut("BBN", xb::Value::str("0000001"));
        xb::fieldPut("ENT", xb::Value::str(xb::padl(std::to_string(++lines_), 3)));
        xb::fieldPut("BIC", xb::Value::str(item));
        xb::fieldPut("BQY", xb::Value::num(qty, 3));
        xb::fieldPut("BPE", xb::Value::num(rate, 2));
        xb::fieldPut("BGC", xb::Value::str("G0002"));
        xb::dbCommit();
    }
    bool warned(const std::string& text) const {
        for (const auto& s : rec.shots)
            if (s.has(23, text)) return true;
        return false;
    }

private:
    int lines_ = 0;
};

}  // namespace kxtest
