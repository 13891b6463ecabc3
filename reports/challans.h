// The challan-bills statement (MRPRG6): a range of delivery-challan numbers against the bills made
// from them, through the challan links of nara1 (rows "99" + the 7-digit text of 1000000 + number,
// BBN the bill's key or "CAN" for a cancelled challan).
#pragma once

#include <string>
#include <vector>

#include "runtime/vars/procs.h"

namespace kx::challans {

// One challan of the range: bill the bill's key (the last 7 characters of the link's BBN), "NOT"
// when no link row names the number, "CAN" when cancelled.
struct Row {
    long number = 0;
    std::string bill;
};

// The rows of from to to (nara1 open).
std::vector<Row> gather(long from, long to);

// Marks an unlinked challan cancelled: under nara1's table lock the number is looked up again and
// a link row ("CAN", "99", the number) appended only when none names it yet. True when the
// challan is (now) cancelled; false when a bill or another node's link row holds it.
bool cancel(long number);

// Prints the statement of rows through the report headings "P43" (page head) and "D43" (a row):
// a billed challan whose bill is gone is marked "CAN" in rows and prints as cancelled. Into file
// ("" the printer).
void print(std::vector<Row>& rows, long from, long to, const std::string& file);

void MRPRG6();

extern const xb::ProcTable kChallanProcs;  // challans.cpp

}  // namespace kx::challans
