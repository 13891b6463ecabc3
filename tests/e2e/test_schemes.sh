#!/usr/bin/env bash
# Schemes through the real programs, as a new user would: Products > "D.Scheme Structure" hands the
# row to the back-office program (no log-in), where an all-dealers invoice row of 10 % on OPTICAL
# MOUSE (00004) is added and saved with F3; back in the main program, Despatch > A, a bill of
# SHREE GANESH STORES with 3 x 00004 at 450.00 answers Y at the scheme question: the saved line
# carries the discount 10 and the amount 1215.00.
# Arguments: build folder, source folder.
set -euo pipefail
BUILD="$1"
SRC="$2"
source "$SRC/tests/e2e/e2e_lib.sh"
[ -x "$BUILD/programs/kx_a0" ] || { echo "programs/kx_a0 not built"; exit 1; }
e2e_demo_tree "$BUILD" "$SRC"
e2e_launch schemes
e2e_login

step() { e2e_step "$@"; }
text() { e2e_text "$1"; }

rows_of_all_dealers() {
    e2e_value 'DBUSEAREA(.T., , XDI + "\scheme", "s", .T.), DBSETINDEX(XDI + "\sch1")' \
        'n := 0, s->(DBSEEK("0C0000")), s->(DBEVAL({|| n := n + 1},, {|| SSC + SCC == "0C0000"})), n'
}
line_of_first_bill() {
    e2e_value 'DBUSEAREA(.T., , XDI + "\bills", "l", .T.), DBSETINDEX(XDI + "\bbn")' \
        "IF(l->(DBSEEK(\"0000001\")), STR(l->BSD, 6, 2) + \"/\" + STR(l->BAT, 10, 2), \"none\")"
}

text "P"
e2e_wait "D.Scheme Structure"
text "D"
# The back-office program: the side of the structures, no log-in box.
e2e_wait "In Sale bills" 20
e2e_capture | grep -qF "User-code:" && e2e_fail "the back-office program asked for a log-in"
step Enter
e2e_wait "Specify scheme/discount rates structure"
step Enter
e2e_wait "Pickup scope of scheme"
step Enter
e2e_wait "Add scheme/discount row"
step Enter
e2e_wait "Pickup mode of scheme"
step Down
step Enter
e2e_wait "Pickup base of discount"
step Enter
e2e_wait "Enter item code or search letters"
text "00004"
step Enter
e2e_wait "Enter description of scheme"
e2e_capture | grep -qF "OPTICAL MOUSE" || e2e_fail "the description is not the item's name"
step Enter
e2e_wait "Pickup type of scheme"
step Enter
e2e_wait "Enter ledger a/c attached to scheme/discount"
text "E0002"
step Enter
e2e_wait "Enter percent rate of scheme/discount"
text "10"
step Enter
e2e_wait "Pickup amount/qty base of discount"
step Enter
e2e_wait "Enter first effective date of scheme"
step Enter
e2e_wait "Enter last effective date of scheme"
step Enter
e2e_wait "Enter minimum target on which scheme will be applicable"
step Enter
e2e_wait "Enter less rebate per day"
step Enter
e2e_wait "Enter no. of free days"
step Enter
e2e_wait "Confirm discount/scheme informations"
text "Y"
e2e_wait "<F3>=Proceed"
e2e_capture | grep -qF "OPTICAL MOUSE" || e2e_fail "the row is not listed"
step F3
e2e_wait "Specify scheme/discount rates structure"
e2e_wait "ALL"
e2e_expect rows_of_all_dealers 1
# Esc: back in the main program on the same row.
e2e_keys Escape
e2e_wait "D.Scheme Structure" 20
e2e_wait "DEMO TRADERS"
e2e_capture | grep -qF "User-code:" && e2e_fail "the main program asked for a log-in"

# Despatch > A: a bill of S0001 with 3 x 00004, Y at the scheme question.
step Escape
text "D"
e2e_wait "A.Despatch Mgmt."
text "A"
e2e_wait "Enter Billing date"
step Enter
e2e_wait "Pickup bill To Change or Add New"
step Enter
e2e_wait "Confirm Billing date"
step Enter
e2e_wait "Select document type"
step Enter
e2e_wait "Enter Customer code or search letters"
text "S0001"
e2e_wait "Pickup bill status for cash/credit"
step Enter
e2e_wait "Bill/challan book code list"
step Enter
e2e_wait "Enter bill no."
step Enter
e2e_wait "NEW BILL Items:0"
e2e_bill_line 00004 3
e2e_wait "NEW BILL Items:1"
step F4
e2e_wait "Press <Y> to activate scheme table"
text "Y"
e2e_wait "Cr: "
[ "$(line_of_first_bill)" = "10.00/1215.00" ] || e2e_fail "the saved line is $(line_of_first_bill), wanted 10.00/1215.00"
step Escape
e2e_wait "Enter Billing date"
step Escape
e2e_wait "A.Despatch Mgmt."
e2e_leave
