#!/usr/bin/env bash
# A sales bill from Despatch > A.Despatch Mgmt. on a fresh demo tree, as a new user would: today's
# bill for SHREE GANESH STORES (found by the letters SHR) with 2 LAPTOP 14 INCH and 4 WIRELESS
# KEYBOARD (the letters WIRE) is saved (105020.00)
# and listed; reopened as "MODIFY BILL ", the keyboards become 5 (106495.00); deleted, the party's
# balance is back at -15000.00.
# Arguments: build folder, source folder.
set -euo pipefail
BUILD="$1"
SRC="$2"
source "$SRC/tests/e2e/e2e_lib.sh"
e2e_demo_tree "$BUILD" "$SRC"
e2e_launch sales
e2e_login

step() { e2e_step "$@"; }
text() { e2e_text "$1"; }

balance() {
    e2e_value 'DBUSEAREA(.T., , XDI + "\master", "mas", .T.), DBSETINDEX(XDI + "\mce")' 'IF(mas->(DBSEEK("S0001")), mas->MCB, -1)'
}
bill_total() {
    e2e_value 'DBUSEAREA(.T., , XDI + "\btemp", "b", .T.), DBSETINDEX(XDI + "\bbn1")' 'IF(b->(DBSEEK("0000001")), b->BTOT, -1)'
}

e2e_expect balance -15000
text "D"
e2e_wait "A.Despatch Mgmt."
text "A"
e2e_wait "Enter Billing date"
step Enter
e2e_wait "Pickup bill To Change or Add New,Cs:0.00 Cr: 0.00 P: 0.00"

# A new bill: the header asks date, document type, party, payment, series and number.
step Enter
e2e_wait "Confirm Billing date"
step Enter
e2e_wait "Select document type"
step Enter
e2e_wait "Enter Customer code or search letters"
# Search letters open the list of parties at the first name they begin.
text "SHR"; step Enter
e2e_wait "PCode"
step Enter
e2e_wait "Pickup bill status for cash/credit"
e2e_wait "REE GANESH STORES DADAR, MUMBAI"
step Enter
e2e_wait "Bill/challan book code list"
step Enter
e2e_wait "Enter bill no."
step Enter
e2e_wait "NEW BILL Items:0"

e2e_bill_line 00001 2
e2e_wait "NEW BILL Items:1"
step Home
e2e_bill_line WIRE 4 "WIRELESS KEYBOARD"
e2e_wait "NEW BILL Items:2"
step F4
e2e_wait "Cr: 105020.00"
e2e_wait "SHREE GANESH STORES"
e2e_expect bill_total 105020
e2e_expect balance -120020

# Reopened: the keyboards become 5.
step Enter
e2e_wait "Confirm Billing date"
step Enter
e2e_wait "Select document type"
step Enter
e2e_wait "Enter Customer code or search letters"
step Enter
e2e_wait "Pickup bill status for cash/credit"
step Enter
e2e_wait "Bill/challan book code list"
step Enter
e2e_wait "Enter bill no."
step Enter
e2e_wait "MODIFY BILL Items:2 Estimate:105020.00"
# The bar stands on the last line, the keyboards.
step Enter
e2e_wait "Enter Item code or search letters"
step Enter
e2e_wait "Enter Goods a/c code"
step Enter
e2e_wait "Enter quantity in NOS"
text "5"; step Enter
e2e_wait "Enter Rate in Rs."
step Enter
e2e_wait "Enter Discount Rate in percent"
step Enter
e2e_wait "MODIFY BILL Items:2 Estimate:106495.00"
step F4
e2e_wait "Cr: 106495.00"
e2e_expect bill_total 106495
e2e_expect balance -121495

# Deleted: the party's balance is back.
step Delete
e2e_wait "<Y>=To remove"
text "Y"
e2e_wait "Cr: 0.00"
e2e_expect bill_total -1
e2e_expect balance -15000
step Escape
e2e_wait "Enter Billing date"
step Escape
e2e_wait "A.Despatch Mgmt."
e2e_leave
