// Rows of the print-format tables written by the print tests: a line of a section (chforms) and a
// variable (cvforms), each appended to the table open under its own name.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>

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

// A format row (crforms) of the code and letter: sections H header, B footer, C detail, D
// sub-detail, P page break; length and page break in inches; a plain printer.
inline void formatRow(const std::string& code, const std::string& letter, double fln, double fbr) {
    xb::dbSelectArea("crforms");
    ASSERT_TRUE(xb::dbAppend());
    const std::pair<const char*, const char*> texts[] = {{"FNA", "TEST"}, {"ACT", "Y"},  {"PTR", "0"},  {"FHD1", "H"},
                                                         {"FHD2", "B"},   {"FHD3", "C"}, {"FHD4", "D"}, {"FHD5", "P"}};
    xb::fieldPut("FCO", xb::Value::str(code));
    xb::fieldPut("FNO", xb::Value::str(letter));
    for (const auto& [f, v] : texts) xb::fieldPut(f, xb::Value::str(v));
    xb::fieldPut("FWD", xb::Value::num(8, 2));
    xb::fieldPut("FLN", xb::Value::num(fln, 2));
    xb::fieldPut("FBR", xb::Value::num(fbr, 2));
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
