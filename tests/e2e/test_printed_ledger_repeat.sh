#!/usr/bin/env bash
# Printed ledgers and repeat billing on the demo tree with its saved bills, as a new user would:
# Stmts > E.Ledgers > General ledger of S0001 to a disk file, which ends with "Balance C/F " and
# the party's balance; then Despatch > A.Despatch Mgmt. on the second month's 3rd, F4 on SHREE
# GANESH STORES's bill of 3,622.00, F8, book "A", Common, 3 copies: three new bills in the list
# (4 x 3,622.00), the party 10,866.00 further in debit, and kx_a back on its menu.
# Arguments: build folder, source folder.
set -euo pipefail
BUILD="$1"
SRC="$2"
source "$SRC/tests/e2e/e2e_lib.sh"
E2E_DEMO_FLAGS="" e2e_demo_tree "$BUILD" "$SRC"
e2e_launch pledger
e2e_login

step() { e2e_step "$@"; }
text() { e2e_text "$1"; }

kx="$WORK/demo/kx"
firm="$(ls -d "$kx"/a???? | head -1)"
year="20${firm: -4:2}"
balance() {
    e2e_value 'DBUSEAREA(.T., , XDI + "\master", "mas", .T.), DBSETINDEX(XDI + "\mce")' 'IF(mas->(DBSEEK("S0001")), mas->MCB, -1)'
}
start="$(balance)"

# The general ledger of S0001 to a disk file.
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
step Right
step Right
step Enter
e2e_wait "Enter page length in inches"
step Enter
e2e_wait "Report:"
step Enter
e2e_wait "Pg Eject:"
step Enter
e2e_wait "Pg No:"
step Enter
e2e_wait "Enter file name DOS convention permissible"
e2e_keys C-y
e2e_type "LEDS1"
step Enter
e2e_wait "Pickup option to select extension of file"
e2e_keys Enter
# The file in the text viewer (left with Esc below).
e2e_wait "LEDS1.prn" 30
ledger_written() {
    FILE="$(find "$WORK/demo" -iname "leds1.prn" | head -1)"
    [ -n "$FILE" ] && grep -qF "Balance C/F " "$FILE"
}
e2e_until 10 ledger_written
[ -n "$FILE" ] || e2e_fail "no ledger file"
closing="$(grep -aF "Balance C/F " "$FILE" | tr -d '\r' | cut -c52-64 | tr -d ' ')"
[ "$(printf '%.2f' "$closing")" = "$(printf '%.2f' "${start#-}")" ] || e2e_fail "Balance C/F is $closing, the party's balance $start"
grep -aqF "Balance B/F " "$FILE" || e2e_fail "no Balance B/F"
grep -aqF "T.Total:" "$FILE" || e2e_fail "no totals"
# Back to the ledger menu (a viewer of the file is left with Esc).
for ((i = 0; i < 5; i++)); do
    e2e_capture | grep -qF "General ledger" && break
    step Escape
done
e2e_wait "General ledger"
step Escape
e2e_wait "E.Ledgers"
step Escape

# Repeat billing from the bill's lines.
text "D"
e2e_wait "A.Despatch Mgmt."
text "A"
e2e_wait "Enter Billing date"
text "0305$year"
e2e_wait "Cr: 3622.00"
step F4
e2e_wait "<F8>=Repeat bill"
step F8
e2e_wait "Bill book:"
text "A"
e2e_wait "Common"
step Enter
e2e_wait "Enter no. of copies of selected bill"
e2e_keys C-y
text "3"
step Enter
e2e_wait "Press <Y> to print all generated bills" 30
text "N"
e2e_wait "<F8>=Repeat bill"
step Escape
e2e_wait "Cr: 14488.00"
e2e_expect balance "$(echo "$start - 10866" | bc)"
step Escape
e2e_wait "Enter Billing date"
step Escape
e2e_wait "A.Despatch Mgmt."
e2e_leave
