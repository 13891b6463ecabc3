// The broker (dalal) reports: for one broker the items or the bills of the sales or purchases made
// through it, or for one item the brokers or the bills, gathered into vcash and printed through a
// user format of report 066 (bill-wise) or 067 (totals), with the built-in layouts or in the viewer.
#pragma once

#include <string>

#include "runtime/vars/procs.h"

namespace kx::broker {

// The four kinds of report, in the order the dialog offers them.
enum class Kind { DalalItems, DalalBills, ItemDalals, ItemBills };

struct Request {
    Kind kind = Kind::DalalItems;
    std::string code;       // the broker (kinds DalalItems, DalalBills) or the item
    bool purchase = false;  // purchases, else sales
    std::string from, to;   // "yyyymmdd"
};

// The broker of the bill header the selected area stands on: edition K BSC1; else D14 of a sale,
// the first five characters of Q16 of a purchase.
std::string billBroker(bool purchase);

// Gathers the rows of the request into vcash (opened afresh): totals rows in the order of the
// first ten characters of PART, bill rows in bill-key order. The number of rows; -1 when vcash
// cannot be had.
long gather(const Request& r);

// Prints the rows of vcash with the built-in layouts (H1A..H2c of sys3) to the file (DOS path), or
// to the printer when file is "".
void printBuiltIn(const Request& r, const std::string& file);

// Sets the run state the bodies of 066 and 067 read: MOPT, QBSC, QBIC, MDATE1, MDATE2.
void setRunState(const Request& r);

void MRPRG18();

extern const xb::ProcTable kBrokerReportProcs;  // broker_report.cpp

}  // namespace kx::broker
