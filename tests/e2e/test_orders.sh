#!/usr/bin/env bash
# A customer order through the real programs, tried as a new user would: Others > "C.Pre-Trade
# Mgmt." hands the row to the back-office program (no log-in), "D=Customer orders." from today, a
# new order of S0001 for 10 x 00003 at the item's rate, saved with F3; the order table holds it
# outstanding; F3 on the list prints it through the format "0581" to a file; Esc hands back to the
# main program on the same row.
# Arguments: build folder, source folder.
set -euo pipefail
BUILD="$1"
SRC="$2"
source "$SRC/tests/e2e/e2e_lib.sh"
[ -x "$BUILD/programs/kx_a0" ] || { echo "programs/kx_a0 not built"; exit 1; }
[ -x "$BUILD/tools/xbeval" ] || { echo "tools/xbeval not built"; exit 1; }
e2e_demo_tree "$BUILD" "$SRC"
e2e_launch orders
e2e_login
e2e_type "O"
e2e_wait "C.Pre-Trade Mgmt."
e2e_type "C"
e2e_wait "D=Customer orders." 20
e2e_capture | grep -qF "User-code:" && e2e_fail "the back-office program asked for a log-in"
e2e_step Enter
e2e_wait "Enter date of entry of option selected"
e2e_step Enter
e2e_wait "Add new entry"
e2e_step Enter
e2e_wait "Enter date of entry"
e2e_step Enter
e2e_wait "Series"
e2e_step Enter
e2e_wait "Enter entry no."
e2e_step Enter
e2e_wait "Enter Party code or search letters"
e2e_text "S0001"
e2e_step Enter
e2e_wait "Enter Customer's order reference  and date"
e2e_step Enter
e2e_wait "Add item line"
e2e_step Enter
e2e_wait "Enter Initial letter of item"
e2e_text "00003"
e2e_step Enter
e2e_wait "Enter Extra detail of item"
e2e_step Enter
e2e_wait "Enter quantity of item in"
e2e_text "10"
e2e_step Enter
e2e_wait "Enter rate of item"
e2e_step Enter
e2e_wait "Pickup option for base of rate"
e2e_step Enter
e2e_wait "Enter Sales/Purchase A/c code or search letters"
e2e_step Enter
e2e_wait "Enter Discount rate of Item"
e2e_step Enter
e2e_wait "Enter the city of the destination place"
e2e_step Enter
e2e_wait "Enter consignee code or search letters"
e2e_step Enter
e2e_wait "Enter start date of order"
e2e_step Enter
e2e_wait "Enter last date of order"
e2e_step Enter
e2e_wait "Enter Customers/Supplier serial no."
e2e_step Enter
e2e_wait "Confirm entries"
e2e_step Enter
e2e_wait "Add item line"
e2e_capture | grep -qE "001.+WIRELESS KEYBOARD +.+ 10\.000" || e2e_fail "the line is not listed"
e2e_step F3
e2e_wait "Add new entry"
e2e_wait "SHREE GANESH"
FIRM="$(basename "$(dirname "$(find "$WORK/demo/kx" -mindepth 2 -iname order.dbf | head -1)")")"
row="$(printf '%s\n' "DBUSEAREA(.T.,,\"C:\\KX\\$FIRM\\ORDER\",,.T.)" 's := ""' \
    "DBEVAL({|| s := s + OEN + OREC1 + OBC + OPC + STR(OQY,6,2) + STR(OEX,6,2) + FLG + \"|\"},, {|| .T.})" 's' |
    KX_DRIVE_C="$WORK/demo" "$BUILD/tools/xbeval" | tail -1)"
[ "$row" = "a0000001001S000100003 10.00  0.001|" ] || e2e_fail "the order table holds: $row"
e2e_step Down
e2e_step F3
e2e_wait "Press <Y> for disk file"
e2e_step "Y"
e2e_wait "File Name"
e2e_settle
e2e_keys Enter
e2e_wait "PRN"
e2e_keys Right Enter
# The print in the text viewer, until Esc.
e2e_wait "ORDER.txt" 30
e2e_step Escape
e2e_wait "Add new entry" 30
file="$(find "$WORK/demo" -iname 'order.txt' | head -1)"
[ -n "$file" ] || e2e_fail "no order.txt written"
grep -aqF "SHREE GANESH STORES" "$file" || e2e_fail "the print lacks the party: $(cat "$file")"
grep -aqF "A-1" "$file" || e2e_fail "the print lacks the order number: $(cat "$file")"
grep -aqE "WIRELESS KEYBOARD +10 +1250\.00 +12500\.00 +14750\.00" "$file" ||
    e2e_fail "the print lacks the line: $(cat "$file")"
grep -aqE "^Total +14750\.00" "$file" || e2e_fail "the print lacks the total: $(cat "$file")"
e2e_step Escape
e2e_wait "D=Customer orders."
e2e_keys Escape
e2e_wait "C.Pre-Trade Mgmt." 20
e2e_wait "DEMO TRADERS"
e2e_capture | grep -qF "User-code:" && e2e_fail "the main program asked for a log-in"
e2e_capture | grep -qF "Enquiries, quotations, orders" || e2e_fail "not back on the Pre-Trade row"
[ ! -e "$WORK/demo/kx/aexitno1.flg" ] || e2e_fail "flag file left while the main program runs"
e2e_leave
[ ! -e "$WORK/demo/kx/aexitno1.flg" ] || e2e_fail "flag file left behind"
