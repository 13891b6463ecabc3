// The e-invoices of picked bills, typed from the GST returns menu on the demo firm with its saved
// bills: E-Invoices, Format-A, a month, Sales "Selective", and in the bills' pick list A (all) or
// Enter on a bill and G. The pick list works over the bills' narrations with their indexes, and
// the run ends in its closing box with the request sheet in the folder.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/runstate_main.h"
#include "menu_run.h"
#include "returns/gstmenu.h"
#include "runtime/sys/paths.h"
#include "runtime/value/dates.h"
#include "runtime/value/settings.h"
#include "screen_harness.h"
#include "support/demo_firm.h"

namespace {

namespace fs = std::filesystem;
using xb::Value;

class EInvoiceSelective : public kxtest::DemoFirm {
protected:
    void SetUp() override {
        withSavedBills = true;
        DemoFirm::SetUp();
        if (HasFatalFailure()) return;
        xb::settings().century = false;
        xb::settings().dateFormat = "dd/mm/yy";
        xb::settings().eventMask = xb::INKEY_ALL;
        fs::create_directories(root / "d");
        xb::setDriveMapping('D', root / "d");
        kx::rs::XVN.set(Value::str("cA"));  // as the firm opening leaves it
        kx::rs::SAL_F.set(Value::str(""));
        kx::rs::F_GSTSYS.set(Value::str("1"));
    }
    void TearDown() override {
        xb::setDriveMapping('D', fs::path());
        DemoFirm::TearDown();
    }
    // The menu typed to the bills' pick list, the pick list's keys, then the rest taken as offered
    // but the file type (CSV).
    bool run(const char* pick) {
        int y = 0, m = 0, d = 0;
        xb::dateDecode(kx::rs::DATE1.value().j(), y, m, d);
        const std::string last = "3004" + std::to_string(y);
        const std::vector<kxtest::Answer> answers = {
            {"warning", "Y"},        {"menu: E-Invoices", "{Down 21}{Enter}"},     {"Format-A", "{Enter}"},
            {"start", "{Enter}"},    {"last: the month's end", "{Ctrl-Y}" + last}, {"folder", "{Enter}"},
            {"series", "{Enter}"},   {"sales: Selective", "{Down}{Enter}"},        {"the pick list", pick},
            {"hsn size", "{Enter}"}, {"file type: CSV", "{Down}{Enter}"},          {"confirm", "{Enter}"},
            {"the closing box", "Y"}};
        return kxtest::runKeepingScreens(
            h, answers, [] { kx::RPRG26(); }, shots);
    }
    bool shown(const std::string& text) const { return kxtest::shownIn(shots, text); }
    std::string sheet() const {
        std::ifstream in(xb::hostPath("D:\\GST_REPO\\EINVOICE\\EINV0430.csv"), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    kxtest::ScreenHarness h;
    std::vector<kxtest::Shot> shots;
};

TEST_F(EInvoiceSelective, AllPickedGivesTheRequestSheetOfTheMonth) {
    ASSERT_TRUE(run("A")) << h.stoppedAt() << "\n" << h.dump();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_TRUE(shown("Billing list  for selection"));
    EXPECT_FALSE(shown("Workarea not indexed"));
    EXPECT_TRUE(shown("Files in D:\\GST_REPO\\EINVOICE..EINV0430.csv")) << h.dump();
    EXPECT_NE(sheet().find("A-1"), std::string::npos) << sheet();
}

TEST_F(EInvoiceSelective, OneBillPickedGivesItsRequestAlone) {
    ASSERT_TRUE(run("{Enter}G")) << h.stoppedAt() << "\n" << h.dump();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_FALSE(shown("Workarea not indexed"));
    EXPECT_TRUE(shown("Files in D:\\GST_REPO\\EINVOICE..EINV0430.csv")) << h.dump();
    const std::string s = sheet();
    EXPECT_NE(s.find("A-1"), std::string::npos) << s;
    EXPECT_EQ(s.find("A-2"), std::string::npos) << s;
}

}  // namespace
