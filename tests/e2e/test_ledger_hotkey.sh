#!/usr/bin/env bash
# F5 on the real terminal, bound at the start of the program: pressed in the first-date field of
# the general ledger's options, it opens the look at any account's ledger (the summary of a party
# with no entries yet says so), and the look ends on the same field of the options.
# Arguments: build folder, source folder.
set -euo pipefail
BUILD="$1"
SRC="$2"
source "$SRC/tests/e2e/e2e_lib.sh"
e2e_demo_tree "$BUILD" "$SRC"
e2e_launch ledgerkey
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
step F5
e2e_wait "Enter begining letters of ledger head"
text "S0001"
e2e_wait "Ledger Summary"
step Right
step Enter
e2e_wait "Nil entry"
step Space
e2e_wait "Enter starting date for ledger"
e2e_capture | grep -qF "Ledger Head:" || e2e_fail "the options are back"
step Escape
e2e_wait "General ledger"
step Escape
e2e_wait "E.Ledgers"

e2e_leave
