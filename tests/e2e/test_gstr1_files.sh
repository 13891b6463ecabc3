#!/usr/bin/env bash
# GSTR-1 of the demo firm's first month as a new user makes it: Stmts, GST-Reports, GSTR-1, the
# month, file type JSON: the portal's file appears in the default folder on D: and equals the
# expected document; again with Excel: the workbook is there and the section CSV files are gone.
# Arguments: build folder, source folder.
set -euo pipefail
BUILD="$1"
SRC="$2"
source "$SRC/tests/e2e/e2e_lib.sh"
[ -x "$BUILD/programs/kx_a00" ] || { echo "programs/kx_a00 not built"; exit 1; }
[ -x "$BUILD/tools/sextant" ] || { echo "tools/sextant not built"; exit 1; }
E2E_DEMO_FLAGS="" e2e_demo_tree "$BUILD" "$SRC"
# The demo firm's year starts in April of this year or the last.
YEAR=$(date +%Y)
[ "$(date +%m)" -ge 4 ] || YEAR=$((YEAR - 1))
e2e_start gstr1 "PATH=$BUILD/tools:\$PATH KX_SECRET_FILE=$KX_SECRET_FILE KX_STANDIN_LOG=$KX_STANDIN_LOG m_vl=A" \
    bash "$SRC/tools/launch.sh" --build "$BUILD" --prog "$WORK/demo/kx" --drive-c "$WORK/demo" \
    --drive-d "$WORK/demo/d" -- A
e2e_login
e2e_type "S"

# One GSTR-1 run of April from the statements menu; the arguments are the keys that pick the
# file type. The reports program hands back to the main program when the return is made.
gstr1() {
    e2e_wait "M.GST-Reports"
    e2e_type "M"
    e2e_wait "Warning !" 20
    e2e_type "Y"
    e2e_wait "Details of outwards supplies of goods or services"
    e2e_step Enter
    e2e_keys C-y
    e2e_text "0104$YEAR"
    e2e_keys C-y
    e2e_text "3004$YEAR"
    local i
    for i in 1 2 3 4 5 6 7; do
        e2e_step Enter
    done
    e2e_step "$@"
    # JSON asks whether to upload; Enter takes what is offered. Then Confirm.
    e2e_capture | grep -qF "Upload the JSON" && { e2e_step Enter; }
    e2e_wait "Confirm"
    e2e_keys Enter
    e2e_wait "Press <Y> to accept message" 30
    e2e_type "Y"
}

gstr1 Right Right Enter
JSON=$(find "$WORK/demo/d" -iname "gstr1_jso04*.json" | head -1)
[ -n "$JSON" ] || e2e_fail "no JSON file in the default folder"
/usr/bin/python3 - "$JSON" "$SRC/tests/e2e/gstr1_demo.json" "04$YEAR" <<'PY' || e2e_fail "JSON differs from the expected document"
import json, sys
got = json.load(open(sys.argv[1]))
want = json.load(open(sys.argv[2]))
want["fp"] = sys.argv[3]
for part in want.get("b2b", []) + want.get("cdnr", []):
    for inv in part.get("inv", []) + part.get("nt", []):
        for k in ("idt", "nt_dt"):
            if k in inv: inv[k] = inv[k].replace("YYYY", sys.argv[3][2:])
for part in want.get("b2cl", []):
    for inv in part["inv"]: inv["idt"] = inv["idt"].replace("YYYY", sys.argv[3][2:])
if got != want:
    print(json.dumps(got, indent=1)); sys.exit(1)
PY

gstr1 Enter
BOOK=$(find "$WORK/demo/d" -iname "gstr1_04.xlsx" | head -1)
[ -n "$BOOK" ] || e2e_fail "no workbook in the default folder"
[ -z "$(find "$WORK/demo/d" -iname "b2b_04.csv")" ] || e2e_fail "section CSV files left beside the workbook"
[ -n "$(find "$WORK/demo/d" -iname "sectnr1_04.csv")" ] || e2e_fail "no bill-wise list"
# The main program is back on the statements menu before it is left.
e2e_wait "M.GST-Reports" 30
e2e_leave
