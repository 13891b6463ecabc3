#!/usr/bin/env bash
# The stock statement and Item Ledger-2 as a new user makes them: Stmts, "G.Stock Stmt.", the
# stock menu of the reports program without a log-in, "B.Stock stmt." of all items through the
# demo firm's format "0251" for the year to a disk file: with the demo's saved bills each item's
# closing is its purchases less its sales and the totals line agrees with the lines; then
# "C.Item Ledger-2" of one item to a disk file through "0271"; the main program is back on the
# statements menu. "A.Item Ledger-1" drilled down to a bill's entry first; Finals > E "Schedule
# Print" last: a blank special or additional group refused, the sundry debtors to a disk file.
# Arguments: build folder, source folder.
set -euo pipefail
BUILD="$1"
SRC="$2"
source "$SRC/tests/e2e/e2e_lib.sh"
[ -x "$BUILD/programs/kx_a00" ] || { echo "programs/kx_a00 not built"; exit 1; }
E2E_DEMO_FLAGS="" e2e_demo_tree "$BUILD" "$SRC"
YEAR=$(date +%Y)
[ "$(date +%m)" -ge 4 ] || YEAR=$((YEAR - 1))

# The dialog of rows B and C: the year, the proposed answers, a disk file named $1; $2 "statement"
# or "ledger".
dialog() {
    e2e_wait "Enter starting date for Stock stmt./Ledger" 20
    e2e_keys C-y
    e2e_text "0104$YEAR"
    e2e_keys C-y
    e2e_type "3103$((YEAR + 1))"
    # Both ask their line contents: one line (one ledger) an item.
    e2e_wait "line contents"
    e2e_step Enter
    e2e_wait "Wish you consolidate"
    e2e_step Enter
    # Godowns are asked only where the firm keeps them; every choice stays "All active".
    if [[ "$(e2e_capture)" == *"Godowns"* ]]; then e2e_step Enter; fi
    local prompt
    for prompt in "Stock-heads" "Party/Dealers" "Stk Activities" "Items-scope" "Reporting qty" "Qty details"; do
        e2e_wait "$prompt"
        e2e_step Enter
    done
    if [ "$2" = statement ]; then
        e2e_wait "All dates summary"
        e2e_step Enter
        e2e_wait "Index on"
        e2e_step Enter
    fi
    e2e_wait "Input series"
    e2e_step Enter
    e2e_wait "Output"
    e2e_step Right Enter
    e2e_wait "Enter file name DOS convention permissible"
    e2e_keys C-y
    e2e_type "$1"
    e2e_step Enter
    e2e_keys Down Enter
    # The file in the text viewer, until Esc.
    e2e_wait "$1.txt" 30
    e2e_step Escape
    e2e_wait "B.Stock stmt." 30
}

e2e_start stock "PATH=$BUILD/tools:\$PATH KX_SECRET_FILE=$KX_SECRET_FILE KX_STANDIN_LOG=$KX_STANDIN_LOG m_vl=A" \
    bash "$SRC/tools/launch.sh" --build "$BUILD" --prog "$WORK/demo/kx" --drive-c "$WORK/demo" \
    --drive-d "$WORK/demo/d" -- A
e2e_login
e2e_type "S"
e2e_wait "G.Stock Stmt."
e2e_type "G"
e2e_wait "B.Stock stmt." 20
e2e_capture | grep -qF "Password" && e2e_fail "the reports program asked for a log-in"
# Item Ledger-1 of the keyboard (sold in April on bill A-4): months, days, then the entries, which
# name their bill by number and their party by name.
e2e_step Enter
e2e_wait "Enter product code  or search letters" 20
e2e_keys C-y
e2e_type "00003"
e2e_step Enter
e2e_wait "Select month for further details" 30
e2e_step Enter
e2e_wait "Select date for further details"
e2e_step Enter
e2e_wait "Select entry for further details"
e2e_capture | grep -qF "B.no.:A-4" || e2e_fail "the entry does not name its bill"
e2e_capture | grep -qF "Alias does not exist" && e2e_fail "the item ledger ended on a run-time error"
e2e_capture | grep -qE "B.no.:A-4 +:[A-Z]" || e2e_fail "the entry does not name its party"
e2e_step Escape
e2e_wait "Select date for further details"
e2e_step Escape
e2e_wait "Select month for further details"
e2e_step Escape
e2e_wait "Enter product code  or search letters"
e2e_step Escape
e2e_wait "B.Stock stmt." 20
e2e_keys Right Enter
# Every item of the pick list, the firm's only statement format, the year.
e2e_wait "WIRELESS KEYBOARD" 20
e2e_type "A"
dialog STOCKYR statement
FILE=$(find "$WORK/demo" -iname "stockyr.txt" | head -1)
[ -n "$FILE" ] || e2e_fail "no stock statement file"
grep -qF "STOCK STATEMENT FROM 01/04/$YEAR TO 31/03/$((YEAR + 1))" "$FILE" || { cat "$FILE"; e2e_fail "no heading"; }
# Each line and the totals line: opening + purchases + receipts - sales - issues = closing.
bad=$(tr -d '\r' <"$FILE" | awk 'NF >= 7 && $NF ~ /^-?[0-9.]+$/ && $(NF-5) ~ /^-?[0-9.]+$/ {
    n++; if ($(NF-5) + $(NF-4) + $(NF-3) - $(NF-2) - $(NF-1) != $NF) print }
    END { if (n < 2) print "no lines" }')
[ -z "$bad" ] || { cat "$FILE"; e2e_fail "statement lines that do not add up: $bad"; }
total=$(tr -d '\r' <"$FILE" | grep -E '^Total' | tail -1)
[ -n "$total" ] || { cat "$FILE"; e2e_fail "no totals line"; }
# The demo's saved bills: the purchases and sales of the year, and the totals of the lines.
sum=$(tr -d '\r' <"$FILE" | awk 'NF >= 7 && $NF ~ /^-?[0-9.]+$/ && $1 != "Total" { s += $NF } END { print s }')
[ "$(echo "$total" | awk '{print $NF}')" = "$sum" ] || { cat "$FILE"; e2e_fail "totals line $total, lines $sum"; }
grep -qF "Incomplete Module" "$FILE" && e2e_fail "the statement body is missing"
LAPTOP=$(tr -d '\r' <"$FILE" | grep -F "LAPTOP 14 INCH" | awk '{print $NF}')

# Item Ledger-2 of the first item, entry-wise, to a disk file.
e2e_keys Right Enter
e2e_wait "WIRELESS KEYBOARD" 20
# The first item of the list marked, then on.
e2e_keys Enter
e2e_type "G"
dialog LEDGER1 ledger
FILE=$(find "$WORK/demo" -iname "ledger1.txt" | head -1)
[ -n "$FILE" ] || e2e_fail "no item ledger file"
grep -qF "ITEM LEDGER:" "$FILE" || { cat "$FILE"; e2e_fail "no ledger heading"; }
grep -qF "BALANCE C/F" "$FILE" || { cat "$FILE"; e2e_fail "no closing line"; }
# The first item of the list, the laptop: its closing as the statement gave it.
closing=$(tr -d '\r' <"$FILE" | grep -F "BALANCE C/F" | awk '{print $NF}')
[ "$closing" = "$LAPTOP" ] || { cat "$FILE"; e2e_fail "ledger closing $closing, statement $LAPTOP"; }
e2e_keys Escape
e2e_wait "G.Stock Stmt." 30
e2e_capture | grep -qF "DEMO TRADERS" || e2e_fail "not back in the main program"

# Finals > E "Schedule Print": a special or an additional group must be one (the demo has none: a
# blank is refused and Esc goes back to the menu, the areas' own index opened, no run-time error);
# the sundry debtors to a disk file with its heading.
e2e_step Escape
e2e_text "F"
e2e_wait "E.Schedule Print" 20
e2e_text "E"
e2e_wait "SELECT CHOICE" 30
# $1 the moves from the row the menu stands on to the group's row, $2 the kind of group.
no_group() {
    e2e_step $1 Enter
    e2e_capture | grep -qF "Open error" && e2e_fail "the $2 groups ended on a run-time error"
    e2e_wait "group name or search letters" 20
    e2e_step Enter
    e2e_wait "Such group does not exists" 20
    e2e_step x
    e2e_wait "group name or search letters" 20
    e2e_step Escape
    e2e_wait "SELECT CHOICE" 30
}
no_group "Down Down Down" special
no_group "Down" additional
e2e_step Up Up Up Up Enter
e2e_wait "Enter Date"
e2e_step Enter
e2e_wait "Printer/View/Diskfile?"
e2e_step Down Enter
e2e_wait "Enter last date of transaction"
e2e_step Enter
e2e_wait "Enter file name DOS convention permissible" 20
e2e_keys C-y
e2e_type DEBTORS
# The file's kind, when asked: the proposed one. Then the file in the text viewer, until Esc (the
# viewer reads the keys while the program waits for it: no settling on the program).
e2e_keys Enter
asked_or_shown() { e2e_capture | grep -qF -e "Pickup option to select extension of file" -e "DEBTORS.prn"; }
e2e_until 30 asked_or_shown || e2e_fail "neither the file's kind asked nor the debtors' file shown"
if e2e_capture | grep -qF "Pickup option to select extension of file"; then e2e_keys Enter; fi
e2e_wait "DEBTORS.prn" 30
e2e_step Escape
e2e_wait "SELECT CHOICE" 30
f=$(find "$WORK/demo" -iname "DEBTORS.*" | head -1)
[ -n "$f" ] || e2e_fail "no schedule file of the sundry debtors"
grep -qF "Schedule :" "$f" || { cat "$f"; e2e_fail "the sundry debtors' schedule has no heading"; }
e2e_step Escape
e2e_wait "E.Schedule Print" 30
e2e_leave
