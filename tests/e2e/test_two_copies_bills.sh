#!/usr/bin/env bash
# Two copies of the main program on one demo tree enter sales bills at once: both open Despatch >
# A.Despatch Mgmt. (each makes the bill's work tables in a work folder of its own), each enters a
# bill and saves it (two keys, nothing shared); then both take the first bill for change: the
# second is refused by the first's claim (the administrator's X too, while the first copy runs),
# the first saves its change, and the second, taking the bill again, finds the change in it. Both bills and the party's balance are whole at the end.
# Arguments: build folder, source folder.
set -euo pipefail
BUILD="$1"
SRC="$2"
source "$SRC/tests/e2e/e2e_lib.sh"
e2e_demo_tree "$BUILD" "$SRC"

step() { e2e_step "$@"; }
text() { e2e_text "$1"; }
no_fault() { e2e_capture | grep -qF "Please Note this error" && e2e_fail "$1" || true; }

balance() {
    e2e_value 'DBUSEAREA(.T., , XDI + "\master", "mas", .T.), DBSETINDEX(XDI + "\mce")' 'IF(mas->(DBSEEK("S0001")), mas->MCB, -1)'
}
total_of() {
    e2e_value 'DBUSEAREA(.T., , XDI + "\btemp", "b", .T.), DBSETINDEX(XDI + "\bbn1")' "IF(b->(DBSEEK(\"$1\")), b->BTOT, -1)"
}

# Into the day's bill list of sales entry.
to_list() {
    text "D"
    e2e_wait "A.Despatch Mgmt."
    text "A"
    e2e_wait "Enter Billing date"
    no_fault "sales entry failed"
    step Enter
    e2e_wait "Pickup bill To Change or Add New"
    no_fault "the bill list failed"
}
# The bill's header from the list's Enter: the party typed (PARTY) or kept (no argument), the
# rest as proposed.
header() {
    step Enter
    e2e_wait "Confirm Billing date"
    step Enter
    e2e_wait "Select document type"
    step Enter
    e2e_wait "Enter Customer code or search letters"
    if [ -n "${1:-}" ]; then text "$1"; else step Enter; fi
    e2e_wait "Pickup bill status for cash/credit"
    step Enter
    e2e_wait "Bill/challan book code list"
    step Enter
    e2e_wait "Enter bill no."
    step Enter
}
# A new bill for S0001 up to its grid.
new_bill() {
    header S0001
    e2e_wait "NEW BILL Items:0"
}
# The first bill of the list (below its "New Entry" row) taken for change, its header as it stands.
change_first() {
    step Home
    step Down
    header
    e2e_wait "MODIFY BILL Items:1"
}

e2e_expect balance -15000

# Both copies in the bill list at once.
e2e_launch one
ONE="$E2E_SESSION"
e2e_login
to_list
e2e_launch two
TWO="$E2E_SESSION"
e2e_login
to_list

# Each enters a bill; both grids are open together, then each saves.
E2E_SESSION="$ONE"
new_bill
e2e_bill_line 00001 1
e2e_wait "NEW BILL Items:1"
E2E_SESSION="$TWO"
new_bill
e2e_bill_line 00003 4
e2e_wait "NEW BILL Items:1"
E2E_SESSION="$ONE"
step F4
e2e_wait "Cr: 49560.00"
E2E_SESSION="$TWO"
step F4
e2e_wait "Cr: 55460.00"
e2e_expect total_of 0000001 49560
e2e_expect total_of 0000002 5900
e2e_expect balance -70460

# Both take the first bill: the second copy is refused while the first holds it, and the
# administrator's X does not take the claim of a copy that is still at work on the bill.
E2E_SESSION="$ONE"
change_first
e2e_wait "Estimate:49560.00"
E2E_SESSION="$TWO"
step Home
step Down
step Enter
e2e_wait "Bill is being modified/viewed at another node no. : 1"
e2e_wait "X=To remove"
text "X"
e2e_wait "Node 1 is still working on this bill"
step Escape
e2e_wait "Pickup bill To Change or Add New"
no_fault "the refused change failed"

# The first saves its change: two laptops.
E2E_SESSION="$ONE"
step Enter
e2e_wait "Enter Item code or search letters"
step Enter
e2e_wait "Enter Goods a/c code"
step Enter
e2e_wait "Enter quantity in NOS"
text "2"; step Enter
e2e_wait "Enter Rate in Rs."
step Enter
e2e_wait "Enter Discount Rate in percent"
step Enter
e2e_wait "MODIFY BILL Items:1 Estimate:99120.00"
step F4
e2e_wait "Cr: 105020.00"
e2e_expect total_of 0000001 99120

# The second takes the bill now and finds the change; it leaves without saving.
E2E_SESSION="$TWO"
change_first
e2e_wait "Estimate:99120.00"
step Escape
e2e_wait "Press <Y> to exit without saving of this bill"
text "Y"
e2e_wait "Pickup bill To Change or Add New"
e2e_expect total_of 0000001 99120
e2e_expect total_of 0000002 5900
e2e_expect balance -120020

# Both leave; the firm is clean.
for s in "$ONE" "$TWO"; do
    E2E_SESSION="$s"
    step Escape
    e2e_wait "Enter Billing date"
    step Escape
    e2e_wait "A.Despatch Mgmt."
    e2e_leave
done
flag="$(printf '%s\n' 'DBUSEAREA(.T.,,"C:\KX\SYSMAIN",,.T.)' 'DBSETINDEX("C:\KX\SYSMAIN")' 'DBSEEK("cA")' \
    'FIELDGET(FIELDPOS("CH2"))' | KX_DRIVE_C="$WORK/demo" "$BUILD/tools/xbeval" | tail -1)"
[ "$flag" = "Y" ] || e2e_fail "the firm's clean-shutdown flag is '$flag' after both copies left"
echo "PASS"
