#!/usr/bin/env bash
# Narrowing the parties of the reminder letters as a new user does: Stmts, "K.Reminders", ALL
# parties, the dates and output proposed, BILLS; in the accounts' pick list F7 opens the selection
# menu, where "Without GSTIN" leaves only the parties that have no GSTIN: the two unregistered
# buyers of the demo stay, the four registered parties and the other accounts go.
# Arguments: build folder, source folder.
set -euo pipefail
BUILD="$1"
SRC="$2"
source "$SRC/tests/e2e/e2e_lib.sh"
[ -x "$BUILD/programs/kx_a00" ] || { echo "programs/kx_a00 not built"; exit 1; }
E2E_DEMO_FLAGS="" e2e_demo_tree "$BUILD" "$SRC"
e2e_launch_returns reminders
e2e_login
e2e_type "S"
e2e_wait "K.Reminders"
e2e_type "K"
e2e_wait "AREA-WISE" 20
e2e_keys Right; e2e_step Enter # ALL parties
e2e_wait "Alphabets:"
e2e_step Enter # no search letters
e2e_step Enter # start date
e2e_step Enter # last date
e2e_wait "Output?:"
e2e_keys Right; e2e_step Enter # DISK
e2e_wait "Format:"
e2e_step Enter # default format
e2e_wait "BALANCE CONFIRMATION"
e2e_step Enter # BILLS
e2e_wait "Account list  for selection" 20
e2e_wait "KAVERI DISTRIBUTORS"
e2e_step F7
e2e_wait "Without GSTIN"
for _ in $(seq 1 19); do e2e_keys Down; done
e2e_step Enter
e2e_wait "TDS/TCS Parties"
e2e_step Escape
e2e_wait "RAJU ELECTRONICS"
PANE="$(e2e_capture)"
for kept in "S0003:NAVRANG TRADING CO" "S0004:RAJU ELECTRONICS"; do
    grep -qF -- "$kept" <<<"$PANE" || e2e_fail "not listed: $kept"
done
for gone in S0001 S0002 C0001 C0002 ACASH G0001 T0001; do
    if grep -qF -- "$gone:" <<<"$PANE"; then e2e_fail "still listed: $gone"; fi
done
