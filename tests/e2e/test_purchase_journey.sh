#!/usr/bin/env bash
# A purchase from Inward > A.In-ward Mgmt. on a fresh demo tree, as a new user would: today's
# purchase from DECCAN SUPPLIERS of 5 LED MONITOR 24 INCH and 10 OPTICAL MOUSE at their cost
# prices is saved (52038.00, the supplier's balance 25000.00 becomes 77038.00) and listed;
# reopened, the mice become 12 (52769.60); found with Tab by the supplier's invoice number;
# deleted, the supplier's balance is back at 25000.00. A purchase of 7 LED MONITOR 24 INCH takes
# our purchase order to DECCAN SUPPLIERS (10 at 3000) from the list after the item, is typed at
# rate 0 for a net 1000 (rate 142.857143) and notes the line's challan C-77 with F10: saved, the
# line keeps the order and the challan and the order has 7 executed; deleted, none. Then
# Despatch > A: a credit bill for SHREE
# GANESH STORES paid on the spot E-PMT by the bank A0001: the bill is settled (BTE "0") and its
# voucher debits the bank with the bill total.
# Arguments: build folder, source folder.
set -euo pipefail
BUILD="$1"
SRC="$2"
source "$SRC/tests/e2e/e2e_lib.sh"
e2e_demo_tree "$BUILD" "$SRC"
e2e_launch purchase
e2e_login

step() { e2e_step "$@"; }
text() { e2e_text "$1"; }

balance() {
    e2e_value 'DBUSEAREA(.T., , XDI + "\master", "mas", .T.), DBSETINDEX(XDI + "\mce")' 'IF(mas->(DBSEEK("C0001")), mas->MCB, -1)'
}
purchase_total() {
    e2e_value 'DBUSEAREA(.T., , XDI + "\pbtemp", "p", .T.), DBSETINDEX(XDI + "\pbbn1")' 'IF(p->(DBSEEK("z000001")), p->BTOT, -1)'
}
bill_total() {
    e2e_value 'DBUSEAREA(.T., , XDI + "\btemp", "b", .T.), DBSETINDEX(XDI + "\bbn1")' 'IF(b->(DBSEEK("0000001")), b->BTOT, -1)'
}
bill_settled() {
    e2e_value 'DBUSEAREA(.T., , XDI + "\btemp", "b", .T.), DBSETINDEX(XDI + "\bbn1")' 'IF(b->(DBSEEK("0000001")), VAL(b->BTE) + 1, -1)'
}
bank_paid() {
    e2e_value 'DBUSEAREA(.T., , XDI + "\trans", "t", .T.), DBSETINDEX(XDI + "\tce")' 'IF(t->(DBSEEK("A0001")) .AND. LEFT(t->TVR, 1) == "T", t->TAT, 1)'
}
settlement() {
    e2e_value 'DBUSEAREA(.T., , XDI + "\bpaid", "p", .T.), DBSETINDEX(XDI + "\bpaid2")' 'IF(p->(DBSEEK("A0000001")), p->TAT, -1)'
}

order_executed() {
    e2e_value 'DBUSEAREA(.T., , XDI + "\order4", "o", .T.), DBSETINDEX(XDI + "\oen4")' 'IF(o->(DBSEEK("00000001001")), o->OEX, -1)'
}
# A field of the live purchase line of 00002.
monitor_line() {
    e2e_value 'DBUSEAREA(.T., , XDI + "\pbills", "pb", .T.)' 'MEMVAR->LINEVALUE := -1' \
        "pb->(DBEVAL({|| MEMVAR->LINEVALUE := pb->$1}, {|| pb->BIC == \"00002\" .AND. LEFT(pb->BBN, 1) == \"z\"}))" \
        'LINEVALUE'
}

# The header of the purchase in hand, every field as it stands but the supplier and its invoice.
header() {
    e2e_wait "Confirm Purchase entry date"
    step Enter
    e2e_wait "Select document type"
    step Enter
    e2e_wait "Purchase under reverse charge"
    step Enter
    e2e_wait "Pickup bill status for cash/credit/challan"
    step Enter
    e2e_wait "Invoice series list"
    step Enter
    e2e_wait "Enter/confirm entry no."
    step Enter
    e2e_wait "Enter Supplier code or search letters"
    if [ -n "$1" ]; then text "$1"; else step Enter; fi
    e2e_wait "Enter Invoice/Slip Series."
    step Enter
    e2e_wait "Enter Invoice/Slip no."
    if [ -n "$2" ]; then text "$2"; fi
    step Enter
    e2e_wait "Enter Invoice/Slip Date"
    step Enter
    e2e_wait "Enter Due date"
    step Enter
    e2e_wait "for State codes"
    step Enter
}

# line ITEM QUANTITY: a line at the item's cost price.
line() {
    step Enter
    e2e_wait "Enter Item code or search letters"
    text "$1"
    e2e_wait "Enter purchase a/c"
    step Enter
    e2e_wait "Enter quantity in NOS"
    text "$2"
    step Enter
    e2e_wait "Enter Rate in Rs."
    step Enter
    e2e_wait "Enter Discount Rate in percent"
    step Enter
}

e2e_expect balance 25000
text "I"
e2e_wait "A.In-ward Mgmt."
text "A"
e2e_wait "Enter Billing date"
step Enter
e2e_wait "Select Invoice for correction/rejection or add New:"
e2e_wait "Total:0.00"

step Enter
header C0001 501
e2e_wait "NEW PURCHASE Items:0"
line 00002 5
e2e_wait "NEW PURCHASE Items:1"
step Home
line 00004 10
e2e_wait "NEW PURCHASE Items:2"
step F4
e2e_wait "Total:52038.00"
e2e_wait "DECCAN SUPPLIERS"
e2e_expect purchase_total 52038
e2e_expect balance 77038

# Reopened: the mice become 12.
step Enter
header "" ""
e2e_wait "MODIFY PURCHASE Items:2"
step Enter
e2e_wait "Enter Item code or search letters"
step Enter
e2e_wait "Enter purchase a/c"
step Enter
e2e_wait "Enter quantity in NOS"
text "12"
step Enter
e2e_wait "Enter Rate in Rs."
step Enter
e2e_wait "Enter Discount Rate in percent"
step Enter
step F4
e2e_wait "Total:52769.60"
e2e_expect purchase_total 52769.60
e2e_expect balance 77769.60

# Found with Tab by the supplier's invoice number: it opens; Esc leaves it as it was.
step Tab
e2e_wait "Supplier invoice no."
step Right
step Enter
e2e_wait "Enter series"
step Enter
e2e_wait "Enter bill no."
text "501"
step Enter
e2e_wait "Confirm Purchase entry date"
step Escape
e2e_wait "Total:52769.60"

# Deleted: the supplier's balance is back.
step Delete
e2e_wait "Are you sure for cancellation? <Y/N>"
text "Y"
e2e_wait "Total:0.00"
e2e_expect purchase_total -1
e2e_expect balance 25000

# Our purchase order to the supplier: 10 of 00002 at 3000, entry 00000001 line 001, dated today.
e2e_value 'DBUSEAREA(.T., , XDI + "\order4", "o", .T.)' \
    'AEVAL({"ood4", "oen4", "obc4", "opc4", "ovno4"}, {|i| o->(DBSETINDEX(XDI + "\" + i))})' \
    'o->(DBAPPEND()), o->(FIELDPUT(FIELDPOS("OEN"), "00000001")), o->(FIELDPUT(FIELDPOS("OREC1"), "001")), o->(FIELDPUT(FIELDPOS("OBC"), "C0001")), o->(FIELDPUT(FIELDPOS("OPC"), "00002")), o->(FIELDPUT(FIELDPOS("OOD"), DTOS(DATE()))), o->(FIELDPUT(FIELDPOS("VTYPE"), "A")), o->(FIELDPUT(FIELDPOS("VNO"), 1)), o->(FIELDPUT(FIELDPOS("OQY"), 10)), o->(FIELDPUT(FIELDPOS("OPE"), 3000)), o->(FIELDPUT(FIELDPOS("FLG"), "1")), o->(DBCOMMIT()), o->(DBUNLOCK()), o->(LASTREC())' >/dev/null

# Our purchase order taken on a line, a net amount at rate 0 and the line's challan with F10.
step Enter
header C0001 502
e2e_wait "NEW PURCHASE Items:0"
step Enter
e2e_wait "Enter Item code or search letters"
text 00002
e2e_wait "Select our purchase order no."
step Enter
e2e_wait "Enter purchase a/c"
step Enter
e2e_wait "Enter quantity in NOS"
text 7
step Enter
e2e_wait "Enter Rate in Rs."
text 0
step Enter
e2e_wait "Zero price or negative price"
text Y
e2e_wait "Enter Discount Rate in percent"
step Enter
e2e_wait "Enter net amount of item purchased"
text 1000
step Enter
e2e_wait "NEW PURCHASE Items:1"
step End
step F10
e2e_wait "Enter challan series"
text c
e2e_wait "Enter challan no."
text 77
step Enter
e2e_wait "Enter challan date"
step Enter
e2e_wait "NEW PURCHASE Items:1"
step F4
e2e_wait "Total:1180.00"
e2e_expect monitor_line BPE 142.857143
e2e_expect monitor_line BAT 1000
e2e_expect monitor_line CHLN 77
[ "$(monitor_line CREF)" = "C" ] || e2e_fail "the line's challan series is $(monitor_line CREF)"
[ "$(monitor_line OREC1)" = "00000001001" ] || e2e_fail "the line's order is $(monitor_line OREC1)"
e2e_expect order_executed 7
step Delete
e2e_wait "Are you sure for cancellation? <Y/N>"
text "Y"
e2e_wait "Total:0.00"
e2e_expect order_executed 0
step Escape
e2e_wait "Enter Billing date"
step Escape
e2e_wait "A.In-ward Mgmt."

# Despatch > A: a credit bill paid on the spot by the bank.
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
e2e_wait "Pickup bill status for cash/credit/E-PMT"
step Right
step Right
step Right
step Enter
e2e_wait "Enter e-pmt account to be debited"
e2e_wait "A0001"
step Enter
e2e_wait "Bill/challan book code list"
step Enter
e2e_wait "Enter bill no."
step Enter
e2e_wait "NEW BILL Items:0"
step Enter
e2e_wait "Enter Item code or search letters"
text "00001"
e2e_wait "Enter Goods a/c code"
step Enter
e2e_wait "Enter quantity in NOS"
text "2"; step Enter
e2e_wait "Enter Rate in Rs."
step Enter
e2e_wait "Enter Discount Rate in percent"
step Enter
e2e_wait "NEW BILL Items:1"
step F4
e2e_wait "SHREE GANESH STORES"
total="$(bill_total)"
[ "$(printf '%.0f' "$total")" -gt 0 ] || e2e_fail "the bill was not saved ($total)"
e2e_expect bill_settled 1
e2e_expect bank_paid "-$total"
e2e_expect settlement "$total"
step Escape
e2e_wait "Enter Billing date"
step Escape
e2e_wait "A.Despatch Mgmt."
e2e_leave
