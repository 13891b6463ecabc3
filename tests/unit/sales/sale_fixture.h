// The fixture of the sales entry tests: the demo firm with its sale table set open, a terminal
// that keeps the messages shown, and a sales bill of 15 April 2026 (a Wednesday) being entered.
#pragma once

#include "core/runstate_main.h"
#include "unit/billing/charges_fixture.h"

namespace {

class SaleEntry : public Charges {
protected:
    void SetUp() override {
        Charges::SetUp();
        if (HasFatalFailure()) return;
        openSet(false);
        kx::rs::MBDE.setPublic(Value::str("20260415"));
        kx::rs::MDOCTYPE.setPublic(Value::str("0"));
    }
};

}  // namespace
