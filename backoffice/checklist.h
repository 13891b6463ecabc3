// The voucher checklist (report "013"): the postings of the work table ftemp, in its list order,
// printed through the checklist's user format with sub-totals by voucher, voucher type or day,
// page totals and the running cash balance.
#pragma once

namespace kx {

// REPO013: the body A_PRINT2 calls for report "013". Reads the period SDATE..EDATE and the due
// date DDATE of the run state (dates or "yyyymmdd" texts) and the table ftemp where it stands in
// its order. The cash balance is carried only when the format names H008, D005, C032 or C033: it
// opens at the balance of "ACASH" on the day before SDATE, shown debit-positive, and moves by each
// posting not on "ACASH" (a receipt raises it, a payment lowers it, a journal nets to nothing).
void REPO013();

}  // namespace kx
