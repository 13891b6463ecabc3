// The voucher summary: the postings of a period totalled by series, by account or by kind of
// voucher, shown and printed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "runtime/vars/procs.h"

namespace kx {

struct SummaryRow {
    std::string group, name;  // group key ("A0000", an account code, "Crec", ...) and printed name
    double debit = 0, credit = 0;
};
// The postings dated from..to ("yyyymmdd") in groups: by 'S' series, 'A' account, any other
// letter by kind (cash payment, cash receipt, bank, journal, sales, purchase); absolute amounts
// of debit rows go to debit, of credit rows to credit. In group order.
std::vector<SummaryRow> voucherSummary(std::string_view from, std::string_view to, char by);

// Asks the period and grouping, shows the summary and prints it on request.
void VOUSUMM();
// Prints the summary's rows under the headings s02, d02 (a row) and z20 (the totals).
void printVoucherSummary(const std::string& title, const std::vector<SummaryRow>& rows);

extern const xb::ProcTable kVoucherSummaryProcs;

}  // namespace kx
