#!/usr/bin/env bash
# The trial balance on the screen as a new user finds it: Finals, "A.Trial Balance", the proposed
# dates, VIEW, group-wise, detail, all entries; Enter on an account's line opens the ledger options
# of that account (the reports program has no table of the firm open there), the ledger summary
# shows the account's months, and Esc comes back to the same view, then to the Finals menu.
# Arguments: build folder, source folder.
set -euo pipefail
BUILD="$1"
SRC="$2"
source "$SRC/tests/e2e/e2e_lib.sh"
[ -x "$BUILD/programs/kx_a00" ] || { echo "programs/kx_a00 not built"; exit 1; }
# The demo with its saved bills, so that the accounts have entries.
E2E_DEMO_FLAGS="" e2e_demo_tree "$BUILD" "$SRC"
e2e_launch trialview
e2e_login
e2e_type "F"
e2e_wait "A.Trial Balance"
e2e_type "A"
e2e_wait "Enter start date" 20
e2e_keys Enter
e2e_wait "Enter ending date"
e2e_keys Enter
e2e_wait "VIEW"
e2e_step Enter
e2e_wait "Group-wise"
e2e_step Enter
e2e_wait "Detail"
e2e_step Enter
e2e_wait "Seriewise"
e2e_step Enter
e2e_wait "Opng Debit" 20
e2e_wait "T O T A L"
e2e_wait "KAVERI DISTRIBUTORS"
# The eleventh line is the party KAVERI DISTRIBUTORS (after the suppliers, the purchase and the
# sales heads): its ledger options, then its entries.
for _ in 1 2 3 4 5 6 7 8 9 10; do e2e_step Down; done
e2e_step Enter
e2e_wait "Ledger Summary"
e2e_capture | grep -qF "KAVERI DISTRIBUTORS" || e2e_fail "the options are not for the line's account"
e2e_capture | grep -qF "Error BASE" && e2e_fail "the drill-down stopped the program"
e2e_step Enter
e2e_wait "Enter starting date for LEDGER"
e2e_step Enter
e2e_wait "Enter ending date for LEDGER"
e2e_step Enter
e2e_wait "Ledger head:KAVERI DISTRIBUTORS" 20
e2e_wait "Particulars :"
e2e_wait "Balance C/F    25782.00 Dr"
e2e_capture | grep -qF "To Bill no. A-2" || e2e_fail "no bill among the ledger's entries"
# Esc leaves the ledger and the options: the view again, from the chosen line.
e2e_step Escape
e2e_wait "Opng Debit"
e2e_wait "T O T A L"
[ "$(e2e_capture | sed -n 5p | grep -c 'KAVERI DISTRIBUTORS')" = 1 ] || e2e_fail "the view does not start at the chosen line"
e2e_step Escape
e2e_wait "A.Trial Balance" 20
e2e_capture | grep -qF "User-code:" && e2e_fail "the main program asked for a log-in"
e2e_leave
