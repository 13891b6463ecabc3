// The one rule for what a bill has been paid and what that makes of its status: every writer of a
// bill's BTE and BTOT1 and every reader of a bill's open amount goes through these two.
#pragma once

#include <string>
#include <string_view>

namespace kx {

// The amount settled on a bill (billCode "A" sale side, "B" purchase side; key the 7-character bill
// key): the sum of its bpaid rows, leaving out a voucher row ("T") whose voucher line is no longer
// in trans. Rows paid by a bill or note ("X"/"Y") or date-keyed rows ("x"/"y") always count. bpaid
// and trans are opened for the call when no area holds them; areas, orders and records are kept.
double billSettled(std::string_view billCode, std::string_view key);

// Whether a bill's payment kind BCE makes it a cash bill (every kind but "0" credit; blank is credit).
bool cashBill(std::string_view bce);

struct BillState {
    std::string status;  // "0" paid, "1" part paid, "2" unpaid
    double open = 0;     // BTOT1
};

// The status of a bill of the total (BTOT) with settled paid: a cash bill, or one of total 0 or less,
// is "0" with nothing open; otherwise nothing settled "2" with the total open, at least the total
// settled "0" with nothing open, else "1" with the rest open. Residues below the QMAX test are zero.
BillState billState(double total, bool cash, double settled);

}  // namespace kx
