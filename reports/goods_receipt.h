// The goods receipt register (MRPRG8): the purchase bills of a period with their transport and
// receipt details, three rows a bill through the report headings "AB1" (page head) and "XB1".
#pragma once

#include <string>

#include "runtime/vars/procs.h"

namespace kx::goods_receipt {

struct Options {
    std::string from, to;   // "yyyymmdd"
    bool dayEject = false;  // a new page, numbered from 1, for each date
    std::string file;       // the print file ("" the printer)
};

// Prints the register from pbtemp (open).
void print(const Options& o);

void MRPRG8();

extern const xb::ProcTable kGoodsReceiptProcs;  // goods_receipt.cpp

}  // namespace kx::goods_receipt
