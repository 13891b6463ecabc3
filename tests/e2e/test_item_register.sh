#!/usr/bin/env bash
# The item-wise sales register as a new user makes it: Stmts, "A.Sales Register", "Item-wise ",
# the demo firm's format "0551" (an item-wise layout of 80 columns), the
# second month of the year with sub-totals, to a disk file as text: the file holds the month's
# lines grouped by item, each with its sub-total, and 6349.50 on its last totals line, and the
# main program is back on the statements menu. Then Finals > "I.Pending Challans" views the
# challans of a number range and leaves back to the Finals menu.
# Arguments: build folder, source folder.
set -euo pipefail
BUILD="$1"
SRC="$2"
source "$SRC/tests/e2e/e2e_lib.sh"
[ -x "$BUILD/programs/kx_a00" ] || { echo "programs/kx_a00 not built"; exit 1; }
E2E_DEMO_FLAGS="" e2e_demo_tree "$BUILD" "$SRC"
YEAR=$(date +%Y)
[ "$(date +%m)" -ge 4 ] || YEAR=$((YEAR - 1))

e2e_start items "PATH=$BUILD/tools:\$PATH KX_SECRET_FILE=$KX_SECRET_FILE KX_STANDIN_LOG=$KX_STANDIN_LOG m_vl=A" \
    bash "$SRC/tools/launch.sh" --build "$BUILD" --prog "$WORK/demo/kx" --drive-c "$WORK/demo" \
    --drive-d "$WORK/demo/d" -- A
e2e_login
e2e_type "S"
e2e_wait "A.Sales Register"
e2e_type "A"
e2e_wait "Sequence ?" 20
# The firm's only item-wise format is taken without a list.
e2e_keys Down Down Enter
e2e_wait "Enter start date of the report"
e2e_keys C-y
e2e_text "0105$YEAR"
e2e_keys C-y
e2e_type "3105$YEAR"
e2e_wait "Pickup output device"
e2e_keys Down Down Enter
e2e_wait "Wish you print subtotal"
e2e_step Down Enter
# A new page a group No, store No, sales Process all.
e2e_step Enter
e2e_step Enter
e2e_step Enter
e2e_wait "Enter file name DOS convention permissible"
e2e_keys C-y
e2e_type "ITEMMAY"
e2e_step Enter
e2e_keys Down Enter
# The file in the text viewer, until Esc.
e2e_wait "ITEMMAY.txt" 30
e2e_step Escape
e2e_wait "Sales register" 20
FILE=$(find "$WORK/demo" -iname "itemmay.txt" | head -1)
[ -n "$FILE" ] || e2e_fail "no item-wise register file"
for text in "01/05/$YEAR TO 31/05/$YEAR" "OPTICAL MOUSE           5.000   449.90   2249.50  404.91    0.00" \
    "PRINTED USER GUIDE      4.000   250.00   1000.00    0.00    0.00" \
    "WIRELESS KEYBOARD       2.000  1250.00   2500.00  225.00  225.00" \
    "WRITING PAD A4         10.000    60.00    600.00   36.00   36.00" \
    "WIRELESS KEYBOARD                                      2.000     2500.00"; do
    grep -qF "$text" "$FILE" || { cat "$FILE"; e2e_fail "item-wise register lacks: $text"; }
done
# The items in name order, a sub-total after each, the report's total last.
order=$(grep -oE "OPTICAL MOUSE|PRINTED USER GUIDE|WIRELESS KEYBOARD|WRITING PAD A4" "$FILE" | uniq | tr '\n' ',')
[ "$order" = "OPTICAL MOUSE,PRINTED USER GUIDE,WIRELESS KEYBOARD,WRITING PAD A4," ] ||
    { cat "$FILE"; e2e_fail "items out of order: $order"; }
last=$(grep -E '[0-9]' "$FILE" | tail -1)
case "$last" in
Total*21.000*6349.50*) ;;
*) cat "$FILE"; e2e_fail "last totals line: $last" ;;
esac
grep -qF "Incomplete Module" "$FILE" && e2e_fail "the item-wise body is missing"
e2e_capture | grep -qF "DEMO TRADERS" || e2e_fail "not back in the main program"

# Finals > "I.Pending Challans": the challans 1 to 20 viewed; Esc leaves the view and the main
# program is back on the Finals menu.
e2e_step Escape
e2e_type "F"
e2e_wait "I.Pending Challans"
e2e_type "I"
e2e_wait "Challan No:-1" 20
e2e_keys C-y
e2e_text "1"
e2e_step Enter
e2e_wait "Challan No:-2"
e2e_keys C-y
e2e_text "20"
e2e_step Enter
e2e_wait "Press <P> to print ,Press <V> to view"
# The one-letter choice is taken as typed.
e2e_keys C-y
e2e_text "V"
e2e_wait "Select Challan no. for cancellation" 20
e2e_capture | grep -qF "NOT BILLED**********************" || e2e_fail "the view lacks the unbilled challans"
e2e_step Escape
e2e_wait "I.Pending Challans" 20
e2e_capture | grep -qF "DEMO TRADERS" || e2e_fail "not back in the main program after the challans"
e2e_leave
