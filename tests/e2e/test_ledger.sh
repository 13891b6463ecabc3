#!/usr/bin/env bash
# Account ledgers on the real terminal: Statements > E.Ledgers > General ledger of a party with an
# opening balance, for the year so far, viewed with its opening and closing lines; Esc goes back to the ledger
# menu and then to the statements menu.
# Arguments: build folder, source folder.
set -euo pipefail
BUILD="$1"
SRC="$2"
source "$SRC/tests/e2e/e2e_lib.sh"
e2e_demo_tree "$BUILD" "$SRC"
e2e_launch ledger
e2e_login

step() { e2e_step "$@"; }
text() { e2e_text "$1"; }

text "S"
e2e_wait "E.Ledgers"
text "E"
e2e_wait "General ledger"
step Down
step Enter
e2e_wait "Ledger Head:"
text "S0001"
e2e_wait "Enter starting date for ledger"
step Enter
e2e_wait "Enter ending date for ledger"
step Enter
e2e_wait "DISK-FILE"
step Enter
e2e_wait "Report:"
step Enter
e2e_wait "Line of ledger:"
step Enter
e2e_wait "Show Voucher nos:"
step Enter
e2e_wait "Show Voucher type:"
step Enter
e2e_wait "Contra a/c s:"
step Enter
e2e_wait "Payment details:"
step Enter
e2e_wait "BALANCE B/F"
e2e_wait "C/F:"
e2e_capture | grep -qF "Ledger: SHREE GANESH STORES" || e2e_fail "ledger heading"
e2e_capture | grep -qF "B/F:   15000.00 Dr" || e2e_fail "opening of the party"
step Escape
e2e_wait "Mahajani ledger"
step Escape
e2e_wait "E.Ledgers"

e2e_leave
