// The balances as on a date in the node's work tables mast, mast1 and mast2.
#pragma once

#include <string>
#include <vector>

#include "reports/balances.h"
#include "runtime/vars/procs.h"
#include "ui/picklist.h"

namespace kx {
extern const xb::ProcTable kBalancesProcs;  // balances_work.cpp: KSPRG00
}  // namespace kx

namespace kx::balances {

// The firm master's layout, the one the work tables take; names holds the field names the layout
// points into.
std::vector<WorkField> masterLayout(std::vector<std::string>& names);

// Makes mast, mast1 and mast2 afresh in the node's work folder with the layout of the firm's master
// and fills them from the set, each opened alone under its name, indexed on the code. mast rows
// hold the opening debit and credit in MOB and MCB, the closing debit and credit in COLDDPR and
// CURRDPR and the period's debits and credits in CDEBIT and CCREDIT. False when a table cannot be had.
bool writeWorkTables(const BalanceSet& set);

// The balances as on MDATE (start MDATE0, else the year start) of every account or of the rows of
// the selection under alias TMAST when it is the selected area, into the work tables; sets XMDATE.
void KSPRG00();

}  // namespace kx::balances
