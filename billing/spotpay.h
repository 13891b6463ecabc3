// The on-the-spot payment of a sales bill (a voucher for the bill total, settled against the
// bill) and the general reversal of a posted voucher.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kx {

// Opens the node's voucher work table name (trans2, tbpaid: work folder) for this node alone
// unless it is open, and empties it; a work folder that lacks it gets it first (the data root's
// template, else the settlement buffer in the layout of bpaid). False when it cannot be had.
bool emptyBuffer(const char* name);
// Why the spot payment of a bill cannot be posted here ("" when it can): its voucher buffers
// cannot be had in the work folder ("Unable to open " + file), or voucher posting is missing.
// Asked before a bill with a spot payment is saved, so that such a bill stays unsaved.
std::string spotPaymentRefusal();

// EPMTADD: posts the spot payment of the current btemp row received in account: the voucher
// rows (bill party + total, account - total, INVNO the bill key) and the settlement row, posted
// through TTRANS with kind "2" (which takes the voucher key under the lock of trans); the
// narration "m" + key / "000" keeps account, voucher key, series and number (the account and
// series already before the posting). A bill of total 0
// posts no voucher and no settlement, and the narration keeps a blank key.
void EPMTADD(std::string_view account, std::string_view xcw = {});
// EPMTDEL: reverses the spot payment of the bill key (the voucher its narration names) as a
// cancellation and removes the narration. Nothing when the narration holds no voucher key.
void EPMTDEL(bool cancel, std::string_view billKey);
// The spot payment that a stopped save of the bill key may have left half posted, on the removal
// of that bill: every voucher whose lines name the bill as their invoice with the spot payment's
// text is reversed as a cancellation (RTRANS), whether the narration names it yet or not; the
// narration stays for EPMTDEL. Returns the accounts the payment may have moved (party, and the
// paying account the narration keeps from before the posting), whose day and month totals and
// running balances the caller recomputes: a line's account is moved before the line is written.
std::vector<std::string> removeBegunSpotPayment(std::string_view billKey, std::string_view party);
// Every voucher of which a line names the bill key as its invoice with a narration that begins
// with text is reversed as a cancellation (RTRANS): what a save of the bill stopped inside a
// voucher it posts may have left, whether the bill names the voucher yet or not.
void cancelVouchersNaming(std::string_view billKey, std::string_view text);
// Posts the rows of one voucher (records of trans) into the day and month totals as the voucher
// posting posts them, forward, or reversed with back: each row on its account (kind "0", and the
// voucher's kind too on goods and tax accounts) and the cash side of an unbalanced voucher on ACASH.
void postVoucherRows(const std::vector<uint32_t>& rows, bool back);
// RTRANS: reverses the voucher tvr: balances, totals, cost-centre rows and settlements; with
// cancel its rows are removed and the bills it settled recomputed.
void RTRANS(std::string_view tvr, bool cancel = false);

}  // namespace kx
