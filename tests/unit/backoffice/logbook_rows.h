// The rows a logbook test writes: code-list rows of machines and activities, and the activity rows
// of a machine (bprod kind "e").
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "runtime/dbf/dbf.h"

namespace logtest {

// An area row (open under "area") of code with its name text and second text.
inline void addArea(const std::string& code, const std::string& ane, const std::string& ane1) {
    xb::dbSelectArea(std::string_view("area"));
    ASSERT_TRUE(xb::dbAppend());
    xb::fieldPut("ACE", xb::Value::str(code));
    xb::fieldPut("ANE", xb::Value::str(ane));
    xb::fieldPut("ANE1", xb::Value::str(ane1));
    xb::dbCommit();
    xb::dbUnlock();
}

// An activity of machine (open under "bprod"): serial, type ("0" daily, "1" maintenance), the
// activity it depends on and its due value / 100, and whether it is active ("0").
inline void addActivity(const std::string& machine, const std::string& code, const std::string& serial,
                        const std::string& type, const std::string& depends, double qty, const std::string& act = "0") {
    xb::dbSelectArea(std::string_view("bprod"));
    ASSERT_TRUE(xb::dbAppend());
    xb::fieldPut("ACT0", xb::Value::str("e"));
    xb::fieldPut("IIC", xb::Value::str(machine));
    xb::fieldPut("IIC1", xb::Value::str(code));
    xb::fieldPut("IIC2", xb::Value::str(serial));
    xb::fieldPut("GPC", xb::Value::str(type));
    xb::fieldPut("GCC", xb::Value::str(depends));
    xb::fieldPut("QTY", xb::Value::num(qty));
    xb::fieldPut("ACT", xb::Value::str(act));
    xb::dbCommit();
    xb::dbUnlock();
}

}  // namespace logtest
