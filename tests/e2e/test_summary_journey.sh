#!/usr/bin/env bash
# The goods-head summary as a new user makes it: Stmts, "B.Summary", the demo firm's format
# "0571", the second month of the year, DISK-FILE, Goods head, Consolidated, to a disk file as
# text: the file holds the month's four goods heads and the grand total, and the main program is
# back on the statements menu; then the default format's sales tax statement by GST head to a
# file: each tax under the head of its kind.
# Arguments: build folder, source folder.
set -euo pipefail
BUILD="$1"
SRC="$2"
source "$SRC/tests/e2e/e2e_lib.sh"
[ -x "$BUILD/programs/kx_a00" ] || { echo "programs/kx_a00 not built"; exit 1; }
E2E_DEMO_FLAGS="" e2e_demo_tree "$BUILD" "$SRC"
YEAR=$(date +%Y)
[ "$(date +%m)" -ge 4 ] || YEAR=$((YEAR - 1))

# The second month typed into the two date fields, then the second output (disk file).
may_to_disk() {
    e2e_keys C-y
    e2e_text "0105$YEAR"
    e2e_keys C-y
    e2e_type "3105$YEAR"
    e2e_wait "Pickup output device"
    e2e_keys Down Enter
}

e2e_start summary "PATH=$BUILD/tools:\$PATH KX_SECRET_FILE=$KX_SECRET_FILE KX_STANDIN_LOG=$KX_STANDIN_LOG m_vl=A" \
    bash "$SRC/tools/launch.sh" --build "$BUILD" --prog "$WORK/demo/kx" --drive-c "$WORK/demo" \
    --drive-d "$WORK/demo/d" -- A
e2e_login
e2e_type "S"
e2e_wait "B.Summary"
e2e_type "B"
# The format list: the default format first, then the demo's "GOODS HEAD SUMMARY".
e2e_wait "GOODS HEAD SUMMARY" 20
e2e_keys Down Enter
e2e_wait "Enter start date of the summary"
may_to_disk
e2e_wait "Pickup summarizing head"
e2e_step Enter
e2e_wait "Pickup subtotal line"
e2e_keys Down Down Enter
e2e_wait "Pickup the order of the rows"
# Sequence Summary head, no sub-totals, sales Process all, no page eject, store No.
e2e_step Enter
e2e_step Enter
e2e_step Enter
e2e_step Enter
e2e_step Enter
e2e_wait "Enter file name DOS convention permissible"
e2e_keys C-y
e2e_type "SUMMAY"
e2e_step Enter
e2e_keys Down Enter
# The file in the text viewer, until Esc.
e2e_wait "SUMMAY.txt" 30
e2e_step Escape
e2e_wait "B.Summary" 20
FILE=$(find "$WORK/demo" -iname "summay.txt" | head -1)
[ -n "$FILE" ] || e2e_fail "no summary file"
for text in "Goods head summary" "01/05/$YEAR to 31/05/$YEAR" \
    "SALES EXEMPT                    1000.00      1000.00      1000.00         0.00" \
    "SALES INTER-STATE 18%           2249.50      2249.50      2249.50       404.91" \
    "SALES LOCAL 12%                  600.00       600.00       600.00        72.00" \
    "SALES LOCAL 18%                 2500.00      2500.00      2500.00       450.00" \
    "Grand Total:                    6349.50      6349.50      6349.50       926.91"; do
    grep -qF "$text" "$FILE" || { cat "$FILE"; e2e_fail "summary lacks: $text"; }
done
order=$(grep -oE "SALES EXEMPT|SALES INTER-STATE 18%|SALES LOCAL 12%|SALES LOCAL 18%|Grand Total:" "$FILE" | tr '\n' ',')
[ "$order" = "SALES EXEMPT,SALES INTER-STATE 18%,SALES LOCAL 12%,SALES LOCAL 18%,Grand Total:," ] ||
    { cat "$FILE"; e2e_fail "rows out of order: $order"; }
e2e_capture | grep -qF "DEMO TRADERS" || e2e_fail "not back in the main program"

# The default format: the sales tax statement of the month by GST head, to a file.
e2e_type "B"
e2e_wait "GOODS HEAD SUMMARY" 20
e2e_keys Enter
e2e_wait "Pickup the summary"
e2e_step Enter
e2e_wait "Pickup the basis"
e2e_keys Down Enter
e2e_wait "Enter starting date for summary"
may_to_disk
# Sales and vouchers Process all, consolidated.
e2e_step Enter
e2e_step Enter
e2e_step Enter
e2e_wait "Enter file name DOS convention permissible"
e2e_keys C-y
e2e_type "TAXMAY"
e2e_step Enter
e2e_keys Down Enter
# The file in the text viewer, until Esc.
e2e_wait "TAXMAY.txt" 30
e2e_step Escape
e2e_wait "B.Summary" 20
FILE=$(find "$WORK/demo" -iname "taxmay.txt" | head -1)
[ -n "$FILE" ] || e2e_fail "no tax statement file"
# Each tax only under the head of its kind: IGST under IGST 18%, CGST and SGST under their heads.
for text in "Sales Tax Statement (GST head):w.e.f. 01/05/$YEAR to 31/05/$YEAR" \
    "                                                404.91         0.00         0.00" \
    "                                                  0.00       225.00         0.00" \
    "                                                  0.00         0.00        36.00" \
    "                                                404.91       261.00       261.00" \
    "                                                  0.00       926.91"; do
    grep -qF -- "$text" "$FILE" || { cat "$FILE"; e2e_fail "tax statement lacks: $text"; }
done
grep -qE "IGST 18% +Sales +2249.50 +0.00 +2249.50" "$FILE" || { cat "$FILE"; e2e_fail "no IGST 18% row"; }
e2e_capture | grep -qF "DEMO TRADERS" || e2e_fail "not back in the main program"
e2e_leave
