// The voucher import's mapping screen: F2 in a cell shows the help box of the cells' forms over
// the form, any key takes it away and the cell goes on being edited.
#include <string>

#include "backoffice/procs.h"
#include "backoffice/vou_imp.h"
#include "core/runstate.h"
#include "runtime/term/keys.h"
#include "runtime/vars/procs.h"
#include "screen_harness.h"
#include "support/demo_firm.h"
#include "ui/procs.h"

namespace {

class VouImpHelp : public kxtest::DemoFirm {
protected:
    void SetUp() override {
        DemoFirm::SetUp();
        if (HasFatalFailure()) return;
        kx::registerUiProcs();
        kx::registerBackofficeProcs();
        kx::rs::MVLX1.set(xb::Value::str(""));
    }
    static bool mapping(kxtest::ScreenHarness& h, const std::string& keys) {
        return h.run(keys, [] { xb::callProc("QOPT_16A", xb::ArgList{xb::Value::str("B1611")}); });
    }
};

TEST_F(VouImpHelp, F2InACellShowsTheHelpBoxAndTheCellGoesOn) {
    {
        kxtest::ScreenHarness h;
        EXPECT_FALSE(mapping(h, "{F2}"));  // the box waits for a key
        for (const char* line : {"Enter either of :", "Start by <#>Main field no~start~length",
                                 "Start by <*>SourceFixedValues=ReplaceFixedValues saperated by ~ ",
                                 "InCSV/Delimited SourceDateValue=D1->ddmmyyyy,D2->dd/mm/yyyy"})
            EXPECT_NE(h.dump().find(line), std::string::npos) << line << h.dump();
    }
    {
        // The box goes with a key; the first cell is typed after it and the form saved.
        kxtest::ScreenHarness h;
        ASSERT_TRUE(mapping(h, "{Ctrl-Y}{F2}x9{Enter}{Enter 8}")) << h.dump();
        EXPECT_EQ(h.keysLeft(), 0u);
        EXPECT_EQ(h.dump().find("Enter either of :"), std::string::npos);
        kx::ImportMapping m;
        ASSERT_TRUE(kx::readMapping("B1611", m));
        EXPECT_EQ(m.cells[0], "9");
    }
    // F2 and the box's switch are as they were once the form is left.
    EXPECT_TRUE(xb::getKey(xb::K_F2).isNil());
    EXPECT_FALSE(kx::rs::HELPBX.exists() && kx::rs::HELPBX.isTrue());
}

}  // namespace
