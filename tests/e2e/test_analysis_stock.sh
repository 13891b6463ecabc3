#!/usr/bin/env bash
# The stock and sales statement as a user of client type "k" finds it: Finals, "F.Analysis",
# "Format-1" has the sixth row "Stock/Sales stmt."; over the year to a disk file, with the customer
# list, every area and every item: the file's "Total" receipts and issues are the quantities of the
# demo tree's purchase lines of stock and sale lines, and S0001's sales are listed. The main program
# is back on the Finals menu.
# Arguments: build folder, source folder.
set -euo pipefail
BUILD="$1"
SRC="$2"
source "$SRC/tests/e2e/e2e_lib.sh"
[ -x "$BUILD/programs/kx_a00" ] || { echo "programs/kx_a00 not built"; exit 1; }
E2E_DEMO_FLAGS="" e2e_demo_tree "$BUILD" "$SRC"

# The demo firm becomes client type "k".
printf '%s\n' 'DBUSEAREA(.T., , "C:\KX\sysmain", "S", .F.)' \
    'S->(DBEVAL({|| FIELDPUT(FIELDPOS("CLIENT"), "k")}, {|| VN = "cA"}))' 'DBCLOSEAREA()' >"$WORK/client.txt"
KX_DRIVE_C="$WORK/demo" "$BUILD/tools/xbeval" --script "$WORK/client.txt" >/dev/null

# The sold quantity of the demo's bills, read from the tables.
sold="$(e2e_value 'DBUSEAREA(.T., , XDI + "\bills", "L", .T.)' 'Q := 0' \
    'L->(DBEVAL({|| Q := Q + IF(DELETED(), 0, BQY + FREE + FREE1)}))' 'Q')"
[ -n "$sold" ] && [ "$sold" != "0.000" ] || e2e_fail "the demo tree has no sales ($sold)"
bought="$(e2e_value 'DBUSEAREA(.T., , XDI + "\pbills", "L", .T.)' 'Q := 0' \
    'L->(DBEVAL({|| Q := Q + IF(DELETED() .OR. STOCK = "1", 0, BQY)}))' 'Q')"
[ -n "$bought" ] && [ "$bought" != "0.000" ] || e2e_fail "the demo tree has no purchases ($bought)"

e2e_launch analysis_stock
e2e_login
e2e_type "F"
e2e_wait "F.Analysis"
e2e_type "F"
e2e_wait "Format-1" 20
e2e_keys Enter
e2e_wait "Stock/Sales stmt."
e2e_keys Down Down Down Down Down Enter
e2e_wait "Enter starting date of REPORT"
e2e_keys Enter
e2e_wait "Enter ending date of REPORT"
e2e_keys Enter
e2e_wait "DISK"
e2e_keys Right Enter
e2e_wait "Customer List:"
e2e_settle
e2e_keys Enter
e2e_wait "MUMBAI CITY"
e2e_type "A"
e2e_wait "WIRELESS KEYBOARD"
e2e_type "A"
e2e_wait "File Name"
e2e_settle
e2e_keys Enter
e2e_wait "PRN"
e2e_keys Right Enter
# The statement in the text viewer, until Esc.
e2e_wait "STOCKSAL.txt" 30
e2e_step Escape
e2e_wait "F.Analysis" 30
file="$(find "$WORK/demo" -iname stocksal.txt | head -1)"
[ -n "$file" ] || e2e_fail "no stocksal.txt written"
grep -aqF "Stock/Sales statement of lubricants" "$file" || e2e_fail "no heading in the file"
grep -aqF "SHREE GANESH STORES" "$file" || e2e_fail "S0001's sales are not in the file"
total="$(grep -a '^Total' "$file" | tail -1 | tr -d '\r')"
read -r _ _ receipts issues _ <<<"$(echo "$total" | tr -s ' ')"
[ "$(printf '%.2f' "$receipts")" = "$(printf '%.2f' "$bought")" ] || e2e_fail "receipts $receipts, the purchase lines hold $bought: $total"
[ "$(printf '%.2f' "$issues")" = "$(printf '%.2f' "$sold")" ] || e2e_fail "issues $issues, the sale lines hold $sold: $total"
e2e_wait "DEMO TRADERS"
e2e_capture | grep -qF "User-code:" && e2e_fail "the main program asked for a log-in"
e2e_leave
