#!/usr/bin/env bash
# A sales bill of a lot item from Despatch > A.Despatch Mgmt., as a new user would: WIRELESS
# KEYBOARD kept by lot, with lots L1 and L2 of 10 each received; today's bill for SHREE GANESH
# STORES takes 3 from L1 and 2 from L2 in the lot dialog, the line's quantity their sum; saved, the
# lots keep 7 and 8, and the bill is viewed through the print choice.
# Arguments: build folder, source folder.
set -euo pipefail
BUILD="$1"
SRC="$2"
source "$SRC/tests/e2e/e2e_lib.sh"
e2e_demo_tree "$BUILD" "$SRC"

# The item kept by lot, and its two lots received in the stock head its sale account feeds.
e2e_value 'DBUSEAREA(.T., , XDI + "\product", "pr", .T.), DBSETINDEX(XDI + "\xiic")' \
    'pr->(DBSEEK("00003")), pr->(RLOCK()), pr->(FIELDPUT(FIELDPOS("LOTDTL"), "1")), pr->(DBCOMMIT()), pr->(DBUNLOCK())' \
    'DBUSEAREA(.T., , XDI + "\master", "mas", .T.), DBSETINDEX(XDI + "\mce")' \
    'mas->(DBSEEK("G0002"))' \
    'DBUSEAREA(.T., , XDI + "\packing", "pk", .T.), DBSETINDEX(XDI + "\pack1"), DBSETINDEX(XDI + "\pack2"), DBSETINDEX(XDI + "\pack3")' \
    'AEVAL({{"00000001", "L1", "p0000001001"}, {"00000002", "L2", "p0000001002"}}, {|r| pk->(DBAPPEND()), pk->(FIELDPUT(FIELDPOS("ROEN"), r[3])), pk->(FIELDPUT(FIELDPOS("LOTNO"), r[1])), pk->(FIELDPUT(FIELDPOS("LOTDS"), r[2])), pk->(FIELDPUT(FIELDPOS("ACT"), "R")), pk->(FIELDPUT(FIELDPOS("IIC"), "00003")), pk->(FIELDPUT(FIELDPOS("IQY"), 10)), pk->(FIELDPUT(FIELDPOS("IBAL"), 10)), pk->(FIELDPUT(FIELDPOS("GSH"), SUBSTR(mas->CA2, 12, 5))), pk->(DBCOMMIT()), pk->(DBUNLOCK())}), pk->(LASTREC())' >/dev/null

lot_balance() {
    e2e_value 'DBUSEAREA(.T., , XDI + "\packing", "pk", .T.), DBSETINDEX(XDI + "\pack2")' \
        "IF(pk->(DBSEEK(\"$1\")), pk->IBAL, -1)"
}
e2e_expect lot_balance 00000001 10

e2e_launch saleslots
e2e_login

step() { e2e_step "$@"; }
text() { e2e_text "$1"; }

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
text "SHR"; step Enter
e2e_wait "PCode"
step Enter
e2e_wait "Pickup bill status for cash/credit"
step Enter
e2e_wait "Bill/challan book code list"
step Enter
e2e_wait "Enter bill no."
step Enter
e2e_wait "NEW BILL Items:0"

# The line: the item, its goods account, then its lots.
step Enter
e2e_wait "Enter Item code or search letters"
text "00003"
e2e_wait "Enter Goods a/c code"
step Enter
e2e_wait "Define packing/lot/sno. details of product"
for lot in "L1 3" "L2 2"; do
    set -- $lot
    step Enter
    e2e_wait "Select packing/lot/srl for issue/sale"
    text "$1"; step Enter
    e2e_wait "Enter net  qty of the packing in"
    text "$2"; step Enter
    e2e_wait "Confirm entries"
    text "Y"
    e2e_wait "<F3>=Finish"
done
step F3
e2e_wait "Enter Rate in Rs."
step Enter
e2e_wait "Enter Discount Rate in percent"
step Enter
e2e_wait "NEW BILL Items:1"
step F4
e2e_wait "SHREE GANESH STORES"
e2e_expect lot_balance 00000001 7
e2e_expect lot_balance 00000002 8

# The bill viewed through its print choice.
step F3
e2e_wait "Bill No: A-1"
text "V"; step Enter
e2e_wait "File View service"
e2e_wait "WIRELESS KEYBOARD"
step Escape
e2e_wait "SHREE GANESH STORES"
step Escape
e2e_wait "Enter Billing date"
step Escape
e2e_wait "A.Despatch Mgmt."
e2e_leave
