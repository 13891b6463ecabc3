#!/usr/bin/env bash
# The main program on the real terminal, started by the launch command on a fresh demo tree:
# log in as the administrator, open the top menu and a sub menu, leave with two Escs and "Y".
# Arguments: build folder, source folder.
set -euo pipefail
BUILD="$1"
SRC="$2"
source "$SRC/tests/e2e/e2e_lib.sh"
e2e_demo_tree "$BUILD" "$SRC"
e2e_launch main
e2e_wait "User-code:"
e2e_capture | grep -qF "Main Menu" || e2e_fail "no main frame"
e2e_capture | grep -qF "DISCLAIMER" && e2e_fail "notice screen with a firm letter"
e2e_type "0"
e2e_wait "Enter administrator pass-word"
e2e_type "demo"
e2e_keys Enter
e2e_wait "DEMO TRADERS" 20
e2e_wait "Despatch"
e2e_capture | grep -qF "User:ADMIN" || e2e_fail "user not shown"
e2e_capture | grep -qF "PrinterName:C:\\KX\\PRINTER.PRN(LPTn-DMP)" || e2e_fail "printer line missing"
# The statements menu by its letter: its rows and the help of the first one.
e2e_type "S"
e2e_wait "N.GST-Reports(New)"
e2e_capture | grep -qF "A.Sales Register" || e2e_fail "sub menu rows missing"
e2e_keys Down
e2e_wait "Sales, purchase, voucher summary"
# Esc back to the top menu, Esc again for the exit box, both typed at once (each is a key of its
# own), "Y" ends the program.
e2e_keys Escape Escape
e2e_wait "Attention please !"
e2e_capture | grep -qF "Press <C> to proceed for backup , <Y>=to exit" || e2e_fail "exit box text"
e2e_type "Y"
e2e_wait "E2E-PROGRAM-ENDED"
[ ! -e "$WORK/demo/kx/aexitno1.flg" ] && [ ! -e "$WORK/demo/kx/autilyes.flg" ] || e2e_fail "flag file left behind"
