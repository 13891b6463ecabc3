// Finding a bill, a purchase or a voucher by its number for the lists.
#pragma once

#include <cstdint>
#include <string_view>

namespace kx {

// What is looked for: a sales bill by series and number (btemp), a purchase by our series and
// number, by the supplier's invoice series and number or by a challan it took in (pbtemp), a
// voucher by series and number (trans).
enum class BillSearch { Sale, Purchase, PurchaseInvoice, PurchaseChallan, Voucher };

// The record of the header table (btemp, pbtemp or trans) that holds the number, 0 when none
// does or the table is not open. Freed and deleted rows are never found. Every area keeps its
// order and record.
uint32_t findBill(BillSearch kind, std::string_view series, double number);

// ESEARCH: asks the number of what the current list shows (btemp, pbtemp or trans; a purchase
// list also asks by which number), positions the list's table on it with Z_REC its record, or
// says "Required bill no. not found ". True when found.
bool ESEARCH();

}  // namespace kx
