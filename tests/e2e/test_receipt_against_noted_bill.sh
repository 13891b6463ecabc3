#!/usr/bin/env bash
# A receipt from SHREE GANESH STORES (S0001) in Vouchers > A.Vouchers Mgmt. on the demo tree with its
# saved bills, as a new user would: bill A-1 (51,152.00) has the credit note R-1 (-49,560.00)
# settled on it, so 1,592.00 of it is due, as the pending list says. The line's bill window shows
# the note under DC-Notes and 1,592.00 as the bill's balance; Enter on the bill takes 1,592.00 of
# the 20,815.00 received, not more. Left unsaved: no settlement row is written.
# Arguments: build folder, source folder.
set -euo pipefail
BUILD="$1"
SRC="$2"
source "$SRC/tests/e2e/e2e_lib.sh"
E2E_DEMO_FLAGS="" e2e_demo_tree "$BUILD" "$SRC"
BPAID="$(find "$WORK/demo/kx" -mindepth 2 -iname bpaid.dbf | head -1)"
BEFORE="$(md5sum < "$BPAID")"

e2e_launch notedbill
e2e_login
e2e_type "V"
e2e_wait "A.Vouchers Mgmt."
e2e_type "A"
e2e_wait "Enter voucher date, <Esc> to leave"
e2e_keys Enter Enter            # today, series A
e2e_wait "Add new voucher or select for correction"
e2e_keys Enter                  # <Add Voucher>
e2e_wait "Enter account code"
e2e_type "SHRE"
e2e_keys Enter
e2e_wait "SHREE GANESH STORES"
e2e_keys Enter                  # the party picked in the list
e2e_wait "DEBIT"
e2e_keys Enter                  # CREDIT: money received
e2e_wait "Enter amount"
e2e_type "20815"
e2e_keys Enter

# The bill window: A-1 with its note and what is left of it.
e2e_wait "DC-Notes"
e2e_wait "51152.00"
e2e_capture | grep -E "51152\.00.*49560\.00.* 0\.00.* 1592\.00" >/dev/null ||
    e2e_fail "bill A-1 does not show its note and the 1,592.00 due"
e2e_keys Enter                  # the first bill, A-1
e2e_wait "Adj:    1592.00"
e2e_capture | grep -E "51152\.00.*49560\.00.* 1592\.00.* 1592\.00.* 0\.00" >/dev/null ||
    e2e_fail "A-1 did not take 1,592.00 of the receipt"

# Left unsaved: the window, the difference, the line and the voucher.
e2e_keys G
e2e_wait "To proceed any way"
e2e_keys Escape
e2e_wait "BillNo"
e2e_keys Escape                 # the window left: the line's bills as they were
e2e_wait "Enter narration"
e2e_keys Escape                 # the line dropped
e2e_wait "Enter account code"
e2e_keys Escape
e2e_wait "exit without save"
e2e_type "Y"
e2e_wait "Enter voucher date, <Esc> to leave"
[ "$(md5sum < "$BPAID")" = "$BEFORE" ] || e2e_fail "settlement rows were written by a voucher left unsaved"
e2e_keys Escape
e2e_wait "A.Vouchers Mgmt."
e2e_leave
