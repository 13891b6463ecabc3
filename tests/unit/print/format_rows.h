// Rows of the print-format tables written by the print tests: a line of a section (chforms) and a
// variable (cvforms), each appended to the table open under its own name.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "runtime/dbf/dbf.h"
#include "runtime/value/value.h"

namespace printtest {

inline void formatLine(const std::string& nn, const std::string& nd1) {
    xb::dbSelectArea("chforms");
    ASSERT_TRUE(xb::dbAppend());
    xb::fieldPut("NN", xb::Value::str(nn));
    xb::fieldPut("SEQ", xb::Value::num(5));
    xb::fieldPut("NR", xb::Value::num(1));
    xb::fieldPut("ND1", xb::Value::str(nd1));
    xb::dbCommit();
    xb::dbUnlock();
}

// A character variable; size -1 prints it trimmed.
inline void formatVariable(const std::string& fno, const std::string& fvn, const std::string& fvx,
                           const std::string& fno0 = "1", int size = -1) {
    xb::dbSelectArea("cvforms");
    ASSERT_TRUE(xb::dbAppend());
    xb::fieldPut("FNO", xb::Value::str(fno));
    xb::fieldPut("FVN", xb::Value::str(fvn));
    xb::fieldPut("FVT", xb::Value::str("C"));
    xb::fieldPut("FVS", xb::Value::num(size));
    xb::fieldPut("FVX", xb::Value::str(fvx));
    xb::fieldPut("FNO0", xb::Value::str(fno0));
    xb::dbCommit();
    xb::dbUnlock();
}

}  // namespace printtest
