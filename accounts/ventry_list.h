// The list of the vouchers the entry starts from: the voucher lines of trans from a date, with
// "<Add Voucher>" first.
#pragma once

#include <cstdint>
#include <string>

#include "ui/viewcode.h"

namespace kx {

// What left the list: the key, and the voucher line under the bar (tvr blank on "<Add Voucher>").
struct VoucherPick {
    int key = 0;
    uint32_t rec = 0;  // the trans row
    std::string tvr, date, series, lock;
    double number = 0;
};

// The voucher lines of trans (keys "T"...) dated from date on, in date order, under the table's
// filter, the bar on the line at rec (else on "<Add Voucher>"); left by Enter, Esc, Del, F1, F3,
// F6, F7, F9 or F10. Tab searches a voucher by series and number and brings the list to it.
VoucherPick voucherList(const std::string& date, uint32_t rec = 0);

// The view codes of vouchers: "X" and 0xC2 a voucher line of trans in the voucher list (date,
// series and number, account name and code, amount Dr/Cr), "D" a line of a voucher observed or
// keyed (line, code, name, credit or debit, amount, narration; trans or the buffer trans2).
extern const ViewCodeTable kVoucherViewCodes;

// F1 on a voucher line: the GST payment type picked, "1".."9" (IGST, CGST, SGST, CESS, Interest,
// LateFee, Penalty, Others, N.A.); "" when left with Esc.
std::string pickGstPaymentType();
// The type written into the posted line at rec of trans under its record lock.
void storeGstPaymentType(uint32_t rec, const std::string& type);

}  // namespace kx
