#!/usr/bin/env bash
# Products > "E.Fuel price table" as a new user finds it: the row hands over to the back-office
# program, which asks no log-in; one page at 100.50 a litre from today goes to the demo printer
# (C:\KX\PRINTER.PRN): the tenths row 0.00 to 90.45, the row of litre 20 from 2010.00 to 2914.50
# and rows up to litre 240; the main program is back on the Products menu with no flag file left.
# Arguments: build folder, source folder.
set -euo pipefail
BUILD="$1"
SRC="$2"
source "$SRC/tests/e2e/e2e_lib.sh"
[ -x "$BUILD/programs/kx_a0" ] || { echo "programs/kx_a0 not built"; exit 1; }
e2e_demo_tree "$BUILD" "$SRC"
printer="$WORK/demo/kx/printer.prn"
rm -f "$printer"
e2e_launch fuel
e2e_login
e2e_text "P"
e2e_wait "E.Fuel price table"
e2e_text "E"
e2e_wait "Enter no. of pages of price list to be print" 20
e2e_capture | grep -qF "User-code:" && e2e_fail "the back-office program asked for a log-in"
e2e_step Enter
e2e_wait "Enter rate of fuel per litre"
e2e_text "100.50"
e2e_capture | grep -qF "Enter rate of fuel per litre" && e2e_step Enter
e2e_wait "Enter date of implemetation of fuel rate"
e2e_step Enter
# The demo printer is a file: the program says where the print went and waits for a key.
e2e_wait "No printer here: the print is in the file C:\\KX\\PRINTER.PRN" 30
e2e_step Enter
# The table is printed and the main program is back where it was.
e2e_wait "B.Print/View" 30
e2e_wait "DEMO TRADERS"
e2e_capture | grep -qF "User-code:" && e2e_fail "the main program asked for a log-in"
[ -f "$printer" ] || e2e_fail "nothing printed to the demo printer"
grep -aqF "FUEL READY-RECKONER" "$printer" || e2e_fail "no heading"
grep -aqF "Rate per litre : 100.50" "$printer" || e2e_fail "no rate in the heading"
grep -aqF "   0.1     0.00    10.05    20.10    30.15    40.20    50.25    60.30    70.35    80.40    90.45" \
    "$printer" || e2e_fail "the tenths row is wrong"
grep -aqF "    20  2010.00  2110.50  2211.00  2311.50  2412.00  2512.50  2613.00  2713.50  2814.00  2914.50" \
    "$printer" || e2e_fail "the row of litre 20 is wrong"
grep -aqF "   240 24120.00" "$printer" || e2e_fail "the page does not reach litre 240"
grep -aqF "   250 " "$printer" && e2e_fail "one page printed beyond litre 240"
[ "$(grep -acF "FUEL READY-RECKONER" "$printer")" = 1 ] || e2e_fail "more than one page"
[ ! -e "$WORK/demo/kx/aexitno1.flg" ] || e2e_fail "flag file left while the main program runs"
e2e_leave
[ ! -e "$WORK/demo/kx/aexitno1.flg" ] || e2e_fail "flag file left behind"
