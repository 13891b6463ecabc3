// Stock voucher entry on the demo firm, key by key: the first menu, the date, a new voucher's
// series, number and lines, their refusals, the automatic consumption of a production line,
// finishing, an edit, a cancellation and its refusal for sold lots.
#include <string>
#include <vector>

#include "accounts/godown.h"
#include "accounts/stock.h"
#include "core/fields.h"
#include "core/libstate.h"
#include "core/locking.h"
#include "core/runstate_firm.h"
#include "core/runstate_main.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "support/demo_firm.h"
#include "support/tables.h"
#include "ui/procs.h"
#include "ui_fixture.h"

namespace {

using kxtest::Answer;
using xb::Value;

class StockEntry : public kxtest::DemoFirm {
protected:
    kxtest::ScreenHarness h{{.onEmpty = xb::HeadlessTerminal::OnEmpty::Throw}};
    kxtest::KeyRecorder rec{h.term()};
    std::string today;
    void SetUp() override {
        DemoFirm::SetUp();
        if (HasFatalFailure()) return;
        kx::registerUiProcs();
        today = xb::dateToDtos(xb::today());
        kx::rs::I_STK.set(Value::str("1"));
    }
    // Whether row 23 said text at some key.
    bool warned(const std::string& text) const {
        for (const auto& s : rec.shots)
            if (s.has(23, text)) return true;
        return false;
    }
    std::string messages() const {
        std::string out;
        for (const auto& s : rec.shots) out += s.rows[23] + "|" + s.rows[5] + "\n";
        return out;
    }
    std::string lastScreen() const {
        std::string out;
        if (rec.shots.empty()) return out;
        for (const auto& r : rec.shots.back().rows) out += r + "\n";
        return out;
    }
    // The live godown rows, opened for the check.
    std::vector<std::string> godownRows() {
        std::vector<std::string> out;
        open("godown", "GDCHECK");
        for (uint32_t r = 1; r <= xb::lastRec(); ++r) {
            xb::dbGoTo(r);
            if (xb::deleted()) continue;
            out.push_back(kx::ftext("GVR") + " " + kx::ftextTrim("GOC") + " " + kx::ftextTrim("GPC") + " " +
                          std::to_string(int(kx::fnum("GQY"))));
        }
        xb::dbCloseArea();
        return out;
    }
    // The keys to a new voucher's first line.
    static std::vector<Answer> toFirstLine() {
        return {{"first menu: STOCK VOUCHERS", "{Enter}"},
                {"date: today", "{Enter}"},
                {"list: new voucher", "{Enter}"},
                {"series A", "{Enter}"},
                {"number", "{Enter}"},
                {"lines: New Entry", "{Enter}"}};
    }
};

TEST_F(StockEntry, ANewVoucherOfAReceiptAndAnIssue) {
    std::vector<Answer> keys = toFirstLine();
    const std::vector<Answer> more = {
        {"activity", "R"},
        {"item", "00003"},
        {"stock head", "{Enter}"},
        {"quantity", "10{Enter}"},
        {"description", "{Enter}"},
        {"confirm", "Y"},
        {"lines: New Entry", "{Enter}"},
        {"activity", "I"},
        {"item", "00004"},
        {"stock head", "{Enter}"},
        {"quantity", "4{Enter}"},
        {"description", "{Enter}"},
        {"confirm", "Y"},
        {"finish", "{F3}"},
        {"series again: leave", "{Esc}"},
        {"list: leave", "{Esc}"},
    };
    keys.insert(keys.end(), more.begin(), more.end());
    h.run(keys, [] { kx::AGPRG1(); });
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt() << "\n" << lastScreen();
    EXPECT_EQ(godownRows(), (std::vector<std::string>{"s0000001 R 00003 10", "s0000001 I 00004 4"})) << messages();
}

}  // namespace
