// The small firm of pending bills with the reports program's procedures registered and a headless
// terminal with its key recorder, for the dialogs of the reports on it.
#pragma once

#include <string>

#include "core/runstate.h"
#include "print/section.h"
#include "reports/procs.h"
#include "runtime/value/settings.h"
#include "screen_harness.h"
#include "select/procs.h"
#include "ui_fixture.h"
#include "unit/reports/pending_fixture.h"

namespace kxtest {

class PendingScreenBase : public PendingBills {
protected:
    void SetUp() override {
        PendingBills::SetUp();
        if (HasFatalFailure()) return;
        kx::registerReportsProcs();
        kx::registerSelectProcs();
        kx::declarePrintRunState();
        xb::settings().dateFormat = "dd/mm/yy";  // as the reports program starts
    }
    bool seen(const std::string& text) const {
        for (const auto& s : rec.shots)
            for (int r = 0; r < xb::kRows; ++r)
                if (s.has(r, text)) return true;
        return false;
    }
    ScreenHarness h;
    KeyRecorder rec{h.term()};
};

}  // namespace kxtest
