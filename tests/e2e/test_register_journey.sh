#!/usr/bin/env bash
# The sales register as a new user makes it: Stmts, "A.Sales Register"; the reports program shows
# the dialog without a log-in; date-wise, the demo format "0111", the second month of the year, to
# a disk file as text: the file holds the month's three bills with their GST values and the grand
# total, no bill of the first month, and the main program is back on the statements menu. Then
# the same through "Default Format": the fixed layout with its summary; then "C.Purchase Register"
# through the demo's purchase format.
# Arguments: build folder, source folder.
set -euo pipefail
BUILD="$1"
SRC="$2"
source "$SRC/tests/e2e/e2e_lib.sh"
[ -x "$BUILD/programs/kx_a00" ] || { echo "programs/kx_a00 not built"; exit 1; }
E2E_DEMO_FLAGS="" e2e_demo_tree "$BUILD" "$SRC"
# The demo firm's year starts in April of this year or the last.
YEAR=$(date +%Y)
[ "$(date +%m)" -ge 4 ] || YEAR=$((YEAR - 1))
e2e_start register "PATH=$BUILD/tools:\$PATH KX_SECRET_FILE=$KX_SECRET_FILE KX_STANDIN_LOG=$KX_STANDIN_LOG m_vl=A" \
    bash "$SRC/tools/launch.sh" --build "$BUILD" --prog "$WORK/demo/kx" --drive-c "$WORK/demo" \
    --drive-d "$WORK/demo/d" -- A
e2e_login
e2e_type "S"

# One register of May from the statements menu: the format list's keys, then the answers of
# that path; the disk file's name; the menu row ("A" sales, "C" purchases).
register() {
    local format_keys="$1" answers="$2" name="$3" row="${4:-A}"
    e2e_wait "A.Sales Register"
    e2e_type "$row"
    e2e_wait "Sequence ?" 20
    e2e_capture | grep -qF "User-code:" && e2e_fail "the reports program asked for a log-in"
    e2e_keys Enter
    e2e_wait "Select format"
    e2e_keys $format_keys
    e2e_wait "Enter start date of the report"
    e2e_keys C-y
    e2e_text "0105$YEAR"
    e2e_keys C-y
    e2e_type "3105$YEAR"
    e2e_wait "Pickup output device"
    e2e_keys Down Down Enter
    local i
    e2e_settle
    for ((i = 0; i < answers; i++)); do e2e_step Enter; done
    e2e_wait "Enter file name DOS convention permissible"
    e2e_keys C-y
    e2e_type "$name"
    e2e_step Enter
    e2e_keys Down Enter
    # The file in the text viewer, until Esc.
    e2e_wait "$name.txt" 30
    e2e_step Escape
    if [ "$row" = C ]; then e2e_wait "Purchase register" 20; else e2e_wait "Sales register" 20; fi
}

# The format: sub-total No, store No, sales Process all.
register "Down Enter" 3 REGMAY
FILE=$(find "$WORK/demo" -iname "regmay.txt" | head -1)
[ -n "$FILE" ] || e2e_fail "no register file"
for text in "GST SALES REGISTER FROM 01/05/$YEAR TO 31/05/$YEAR" "SHREE GANESH STORES" "KAVERI DISTRIBUTORS" \
    "RAJU ELECTRONICS" "HomeState-RD Intra-State 27:MAHARASHTRA      3100.00   522.00   3622.00   0.00" \
    "OutState-RD  InterState  29:KARNATAKA        2249.50   404.91   2654.41  -0.41" \
    "U.R.D.       Intra-State 27:MAHARASHTRA      1000.00     0.00   1000.00   0.00" "00000000000" \
    "Grand Total   Taxable:   6349.50 IGST:   404.91 SGST:   261.00 CGST:   261.00" \
    "GST:    926.91 Invoice:   7276.41 Other:   -0.41" "Rates IGST:18.00% SGST:8.42% CGST:8.42%"; do
    grep -qF "$text" "$FILE" || { cat "$FILE"; e2e_fail "register lacks: $text"; }
done
grep -qF "NAVRANG" "$FILE" && e2e_fail "a bill of the first month in the register"
e2e_capture | grep -qF "DEMO TRADERS" || e2e_fail "not back in the main program"

# The default format: store, page eject, summary, page numbers, cancelled bills, items all No.
register "Enter" 6 REGDEF
FILE=$(find "$WORK/demo" -iname "regdef.txt" | head -1)
[ -n "$FILE" ] || e2e_fail "no fixed-layout register file"
for text in "SALES REGISTER w.e.f.:01/05/$YEAR to 31/05/$YEAR" "SHREE GANESH STORE" "KAVERI DISTRIBUTOR" \
    "RAJU ELECTRONICS" "S U M M A R Y:-" "Total       6349.50    926.91     7276.00" \
    "Credit Sale:     7276.00"; do
    grep -qF "$text" "$FILE" || { cat "$FILE"; e2e_fail "fixed layout lacks: $text"; }
done
grep -qF "NAVRANG" "$FILE" && e2e_fail "a bill of the first month in the fixed layout"

# The purchase register through the demo's purchase format: sub-total No, store No, purchases
# Process all.
register "Down Enter" 3 PURMAY C
FILE=$(find "$WORK/demo" -iname "purmay.txt" | head -1)
[ -n "$FILE" ] || e2e_fail "no purchase register file"
for text in "GST PURCHASE REGISTER FROM 01/05/$YEAR TO 31/05/$YEAR" "Grand Total   Taxable:"; do
    grep -qF "$text" "$FILE" || { cat "$FILE"; e2e_fail "purchase register lacks: $text"; }
done
grep -qF "Incomplete Module" "$FILE" && e2e_fail "the purchase register's body is missing"
e2e_leave
