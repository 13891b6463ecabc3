// Cash, bank and journal voucher entry: the routines of the entry that work without the screen.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kx {

// Posts the voucher buffer trans2 with its settlements (tbpaid) as a new voucher (numbered under
// the lock of trans) or, for edit, in place of the voucher STVR names (reversed first; the bills
// it settled are recomputed too). The key posted is left in STVR.
void saveVoucher(bool edit);

// Empties the buffers of one voucher (trans2, tbpaid, tbpaid2) and puts the order of tbpaid on
// line, kind and bill; a buffer that cannot be opened is told and false returned.
bool emptyVoucherBuffers();

// The heads a cheque issue or pay-in slip can go to: accounts of type "1" not beginning with
// "G", "0" or "T", and every account beginning with "E"; code and name, in code order.
std::vector<std::pair<std::string, std::string>> chequeHeads();

// Posts each keyed line of the buffer as a voucher of its own (cheque issues, pay-in slip): the
// line as "001", the bank head with the negated amount as "002" and the lines the system makes
// from it after them; its settlement rows and cost-centre shares go with it. The vouchers take
// consecutive keys and numbers from the first (XDT, MVTYPE and MTTE set by the caller). The keys
// posted are returned in order.
std::vector<std::string> postCheques(std::string_view bankHead);

// Cancels the voucher: reversed, its rows removed and the bills it settled recomputed.
void cancelVoucher(std::string_view key);

// The narration with the number before its closing "." raised by one ("CHEQUE 12." gives
// "CHEQUE 13."); cut to 40 characters, ending in ".". A narration not ending in a number and "."
// is left as it is.
std::string INCR_NO(std::string_view narration);

// The code-book key of the last key for the phrase kind: kind + the letter of the Alt key (Alt-Q
// .. Alt-0 in keyboard order), blank when the key is none of them.
std::string altKeyCode(int key, std::string_view kind);
// Binds the Alt keys of the phrases to the phrase routine (on) or frees them.
void bindPhraseKeys(bool on);

// The four heads the differences of a line taken against bills go to: rate difference and cash
// discount for receipts, then for payments (the "kkkkk" row of customer).
struct DiscountHeads {
    std::string rateReceipts, discReceipts, ratePayments, discPayments;
    bool defined() const;
};
DiscountHeads discountHeads();
// Stores the heads (the row made when absent); false when customer cannot be had.
bool storeDiscountHeads(const DiscountHeads& heads);

// Refreshes the lines the system makes from the buffer line at record rec: for a line taken
// against bills with differences (origin "X") its rate difference and cash discount to the heads,
// against the line (origin "Y"); for a line with tax deducted (origin "T") the deducted amount to
// the deduction head and back from the deduction party (origin "S"); for a hundi payment that
// carries the interest voucher TVR1 (origin "H") each of its lines on an account of a group of kind
// "1" negated, and for each on another debtor or creditor account its MTR per cent to that account
// and back from the paying line's (origin "I"). A generated line of the same
// account and origin is reused; a new one is numbered its record number + 1000 (last 3 digits);
// one that comes to 0 is removed.
// Each made line stands for every line of the voucher that makes one on its account.
void refreshGeneratedLines(uint32_t rec, const DiscountHeads& heads, std::string_view deductionHead);
// The deduction head of the account (its BANK field in master; "" when there is none).
std::string deductionHeadOf(std::string_view account);

// The pending link of a line: "A"/"B" + key for a debit/credit marked pending, "C"/"D" + key
// otherwise; key is the line's former bill key.
std::string pendingLink(bool debit, bool pending, std::string_view formerKey);
// Whether the pending mark is asked for a line of the account: not one kept bill-wise ("1"), a
// debtor-type ("C", "L") account with a debit or an "M" account with a credit.
bool pendingAsked(std::string_view account, std::string_view vref, bool debit);

}  // namespace kx

namespace kx {

// The refusal of an action on a voucher of the date under the user's rights ("" when allowed):
// action 'A' add (Z_ADD), 'C' change (Z_CHG), 'D' cancel (Z_DEL); the date must lie within
// Z_DATE1..Z_DATE2 when they are set, and a locked voucher (O_FLG "Y") needs Z_STK.
std::string voucherRefusal(char action, std::string_view date, std::string_view lockFlag = {});
// The refusal of a series letter outside the user's series Z_VOU ("" when allowed).
std::string seriesRefusal(std::string_view series);

// Asks the four discount heads (accounts that exist) and stores them; Esc keeps the stored ones.
void DISCHEAD();

// The cash, bank and journal voucher entry of the menu.
void KTPRG1();

}  // namespace kx
