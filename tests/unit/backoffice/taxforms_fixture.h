// The demo firm with the tax-form type "C" (C FORM) and two pending rows of SHREE GANESH STORES
// (S0001) for sales bills of 11,800.00 (5 June 2024) and 5,900.00 (12 June 2024).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "runtime/dbf/dbf.h"
#include "runtime/value/strings.h"
#include "support/demo_firm.h"

namespace taxformtest {

class TaxFormFirm : public kxtest::DemoFirm {
protected:
    void SetUp() override {
        DemoFirm::SetUp();
        open("forms");
        xb::dbSelectArea("sysfirm");
        ASSERT_TRUE(xb::dbAppend());
        xb::fieldPut("VN", xb::Value::str("6C"));
        xb::fieldPut("VV", xb::Value::str("C FORM"));
        xb::dbCommit();
        xb::dbUnlock();
        first = pending("0000101", "20240605", 11800);
        second = pending("0000102", "20240612", 5900);
    }
    // A pending row of S0001 for a sales bill of form type "C"; its record.
    static uint32_t pending(const std::string& bill, const std::string& date, double amount) {
        xb::dbSelectArea("forms");
        EXPECT_TRUE(xb::dbAppend());
        xb::fieldPut("FAN", xb::Value::str("0"));
        xb::fieldPut("FPC", xb::Value::str("S0001"));
        xb::fieldPut("PNAME", xb::Value::str("SHREE GANESH STORES"));
        xb::fieldPut("FBN", xb::Value::str(bill));
        xb::fieldPut("FFT", xb::Value::str("C"));
        xb::fieldPut("FBD", xb::Value::str(date));
        xb::fieldPut("FBA", xb::Value::num(amount));
        xb::fieldPut("FBP", xb::Value::str("LAPTOP"));
        xb::fieldPut("FMD", xb::Value::str("1"));
        xb::dbCommit();
        xb::dbUnlock();
        return xb::recNo();
    }
    // A field of the row at rec, trimmed.
    static std::string field(uint32_t rec, const char* name) {
        xb::dbSelectArea("forms");
        xb::dbGoTo(rec);
        return xb::alltrim(xb::fieldGet(name).s());
    }
    uint32_t first = 0, second = 0;
};

}  // namespace taxformtest
