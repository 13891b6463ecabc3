// Import Ledger driven by key scripts on the demo firm: the demo's bank statement format, the
// statement a0001.csv, the account A0001 the file's name offers, series A, Import: three vouchers
// and the refused line in the viewer; Esc at the account posts nothing.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "backoffice/vou_imp.h"
#include "core/fields.h"
#include "core/folders.h"
#include "runtime/dbf/dbf.h"
#include "runtime/sys/paths.h"
#include "screen_harness.h"
#include "support/demo_firm.h"

namespace {

class VouImpScreen : public kxtest::DemoFirm {
protected:
    void SetUp() override {
        DemoFirm::SetUp();
        if (HasFatalFailure()) return;
        open("master");
        open("trans");
    }
    static int vouImpVouchers() {
        int n = 0;
        xb::dbSelectArea(std::string_view("trans"));
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (!xb::deleted() && kx::ftext("ENT") == "001" && kx::ftextTrim("TCE") == "A0001") ++n;
        return n;
    }
};

TEST_F(VouImpScreen, TheStatementImportedFromTheDemoFormat) {
    const int before = vouImpVouchers();
    kxtest::ScreenHarness h;
    ASSERT_TRUE(h.run({{"format: B BANK STATEMENT", "{Enter}"},
                       {"file", "{Ctrl-Y}C:\\d\\csvfiles\\a0001.csv{Enter}"},
                       {"account: A0001 from the file's name", "{Enter}"},
                       {"series A", "{Enter}"},
                       {"Import", "{Enter}"},
                       {"the refused line in the viewer", "{Esc}"},
                       {"the summary", "{Enter}"}},
                      [] { kx::VOU_IMP(); }))
        << h.stoppedAt() << h.dump();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_EQ(vouImpVouchers() - before, 3);
    // The list the viewer showed: the summary, then the refused line.
    std::string folder = kx::folders::ydi();
    if (folder.empty()) folder = kx::folders::xdi();
    std::ifstream in(xb::hostPath(folder + "\\vou_imp.txt"));
    std::stringstream list;
    list << in.rdbuf();
    EXPECT_EQ(list.str(), "Imported 3 of 4 rows\r\n\r\nLine 5: No such account: ZZ999\r\n");
}

// Esc at any question, or "No" as the action, ends with nothing posted.
TEST_F(VouImpScreen, EscAtAnyQuestionPostsNothing) {
    const std::vector<std::vector<kxtest::Answer>> scripts = {
        {{"format: Esc", "{Esc}"}},
        {{"format", "{Enter}"}, {"file: Esc", "{Esc}"}},
        {{"format", "{Enter}"}, {"file", "{Ctrl-Y}C:\\d\\csvfiles\\a0001.csv{Enter}"}, {"account: Esc", "{Esc}"}},
        {{"format", "{Enter}"},
         {"file", "{Ctrl-Y}C:\\d\\csvfiles\\a0001.csv{Enter}"},
         {"account", "{Enter}"},
         {"series: Esc", "{Esc}"}},
        {{"format", "{Enter}"},
         {"file", "{Ctrl-Y}C:\\d\\csvfiles\\a0001.csv{Enter}"},
         {"account", "{Enter}"},
         {"series", "{Enter}"},
         {"action: No", "{Down}{Down}{Enter}"}},
    };
    const int before = vouImpVouchers();
    for (size_t i = 0; i < scripts.size(); ++i) {
        SCOPED_TRACE(i);
        kxtest::ScreenHarness h;
        ASSERT_TRUE(h.run(scripts[i], [] { kx::VOU_IMP(); })) << h.stoppedAt() << h.dump();
        EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
        EXPECT_EQ(vouImpVouchers(), before);
    }
}

}  // namespace
