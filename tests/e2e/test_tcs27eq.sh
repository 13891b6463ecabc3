#!/usr/bin/env bash
# The 27EQ annexure of the demo firm's first month as a new user makes it: Stmts,
# "M.GST-Reports", "27-EQ(Annexure)", the month and the options as offered: T27EQ_04.csv in the
# default folder holds the annexure's headings with the firm's name, no collectee (the demo's
# bills carry no TCS) and the totals line.
# Arguments: build folder, source folder.
set -euo pipefail
BUILD="$1"
SRC="$2"
source "$SRC/tests/e2e/e2e_lib.sh"
[ -x "$BUILD/programs/kx_a00" ] || { echo "programs/kx_a00 not built"; exit 1; }
E2E_DEMO_FLAGS="" e2e_demo_tree "$BUILD" "$SRC"
e2e_demo_year
e2e_launch_returns tcs27eq
e2e_login
e2e_type "S"
e2e_wait "M.GST-Reports"
e2e_gst_menu
for ((i = 1; i < 16; i++)); do e2e_step Down; done
e2e_wait "TCS collected in specified period"
e2e_step Enter
e2e_keys C-y
e2e_text "0104$YEAR"
e2e_keys C-y
e2e_text "3004$YEAR"
for i in 1 2 3 4 5 6; do
    e2e_capture | grep -qF "Confirm entries" && break
    e2e_step Enter
done
e2e_wait "Confirm entries"
e2e_keys Enter
e2e_wait "27-EQ is prepared in the path & name" 30
SHEET=$(find "$WORK/demo/d" -iname "t27eq_04.csv" | head -1)
[ -n "$SHEET" ] || e2e_fail "no T27EQ_04.csv in the default folder"
/usr/bin/python3 - "$SHEET" "$YEAR" <<'PY' || e2e_fail "the annexure differs"
import csv, sys
rows = list(csv.reader(open(sys.argv[1], newline="")))
assert rows[0][0] == "Form No. 27EQ", rows[0]
assert rows[2][:2] == ["Quarter ended on", "30/04/" + sys.argv[2][2:]], rows[2]
assert rows[3][3] == "DEMO TRADERS", rows[3]
assert rows[7][:2] == ["Total TCS collected", "0.00"], rows[7]
assert rows[12][:4] == ["Sl. No.", "Collectee code", "PAN of the collectee", "Name of the collectee"], rows[12]
assert len(rows) == 14 + 2 + 1 and rows[-1] == ["Totals", "", "", "", "0.00", "", "", "", "0.00", "", "", "0.00", "0.00"], rows[14:]
PY
e2e_type "Y"
e2e_wait "M.GST-Reports" 30
e2e_leave
