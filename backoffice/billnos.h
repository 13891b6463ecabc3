// The bill numbers of a sales series checked (TSPRG2): each number of a range shows the key of its
// bill, "CAN" when it was recorded as cancelled, or "NOT" when it is missing; a missing number can
// be recorded as cancelled (a nara1 row BBN "CAN", BDC "99", BOA STR(1000000+n,7), BGC the series,
// so that series stay apart and a challan row never reads as a cancelled number).
#pragma once

#include <string>
#include <vector>

#include "runtime/vars/procs.h"

namespace kx {

struct BillNumberRow {
    long number = 0;
    std::string status;  // the bill key, "CAN" or "NOT"
};

// The rows of the numbers first to last of the series, also written to the node's work table
// temp (BOA the number, BBN the status). btemp (with its order bnk) and nara1 (nara2) must be open.
std::vector<BillNumberRow> billNumbersOf(const std::string& series, long first, long last);

// Records the missing number of the series as cancelled, under the table lock of nara1: "" when
// written, else why not ("Bill no. already cancelled", "Bill no. already exists").
std::string cancelBillNumber(const std::string& series, long number);

// The menu procedure.
void TSPRG2();

extern const xb::ProcTable kBillNumberProcs;

}  // namespace kx
