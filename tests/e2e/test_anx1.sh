#!/usr/bin/env bash
# The ANX-1 returns as a new user makes them on the demo firm's first month: Stmts,
# "N.GST-Reports(New)", the warning, Sahaj, the month, what is offered and Excel: SAHAJ_04.xlsx
# appears in the default folder D:\GST_REPO\Sahaj with no section CSV file left beside it, the
# bill-wise list SECTNR1_04.csv is there and shown by the spreadsheet viewer until Esc. Then JSON
# without upload: SAHAJ_04.json of the bills of 15 and 20 April holds the GSTIN of halyard's line,
# the period 04 + year, two B2C rows of 257000.00 taxable (the B2C total of the bill-wise list) and
# no REV row; no section CSV file is left.
# Arguments: build folder, source folder.
set -euo pipefail
BUILD="$1"
SRC="$2"
source "$SRC/tests/e2e/e2e_lib.sh"
[ -x "$BUILD/programs/kx_a00" ] || { echo "programs/kx_a00 not built"; exit 1; }
[ -x "$BUILD/tools/sextant" ] || { echo "tools/sextant not built"; exit 1; }
E2E_DEMO_FLAGS="" e2e_demo_tree "$BUILD" "$SRC"
e2e_demo_year
e2e_launch_returns anx1
e2e_login
e2e_type "S"
e2e_wait "N.GST-Reports(New)"
e2e_type "N"
e2e_wait "Warning !" 20
e2e_type "Y"
e2e_wait "Details of Inward/Ouward of goods or services"
e2e_step Right
e2e_step Enter
e2e_wait "Start date"
e2e_keys C-y
e2e_text "0104$YEAR"
e2e_keys C-y
e2e_text "3004$YEAR"
# Folder, series name, sales, purchases, HSN size, HSN summary and Excel as offered.
for i in 1 2 3 4 5 6 7; do
    e2e_step Enter
done
e2e_wait "Confirm"
e2e_keys Enter
e2e_wait "Press <Y> to accept message" 30
e2e_capture | grep -qiF 'GST-Reports(NEW) are prepared in the folder D:\GST_REPO\Sahaj' || e2e_fail "the closing box"
e2e_type "Y"
# The bill-wise list in the spreadsheet viewer, until Esc.
e2e_wait "SECTNR1_04.csv" 30
e2e_wait "billno"
e2e_wait "15-Apr-"
e2e_step Escape
e2e_wait "N.GST-Reports(New)" 30
OUT="$(find "$WORK/demo/d" -ipath "*/gst_repo/sahaj" -type d | head -1)"
[ -n "$OUT" ] || e2e_fail "no folder D:\\GST_REPO\\Sahaj"
[ -n "$(find "$OUT" -maxdepth 1 -iname sahaj_04.xlsx)" ] || e2e_fail "no SAHAJ_04.xlsx in D:\\GST_REPO\\Sahaj"
for s in B2C REV; do
    [ -z "$(find "$OUT" -maxdepth 1 -iname "${s}_04.csv")" ] || e2e_fail "section file $s left beside the workbook"
done
[ -n "$(find "$OUT" -maxdepth 1 -iname sectnr1_04.csv)" ] || e2e_fail "no bill-wise list"
grep -qi "sarnop.*sectnr1_04.csv" "$KX_STANDIN_LOG" || e2e_fail "the list was not handed to the viewer"

# The same month as the portal's JSON, not uploaded.
e2e_type "N"
e2e_wait "Warning !" 20
e2e_type "Y"
e2e_wait "Details of Inward/Ouward of goods or services"
e2e_step Right
e2e_step Enter
e2e_wait "Start date"
e2e_keys C-y
e2e_text "0104$YEAR"
e2e_keys C-y
e2e_text "3004$YEAR"
# Folder, series name, sales, purchases, HSN size and HSN summary as offered; JSON; no upload.
for i in 1 2 3 4 5 6; do
    e2e_step Enter
done
e2e_wait "File type"
e2e_step Right
e2e_step Enter
e2e_wait "Upload Direct:"
e2e_step Enter
e2e_wait "Confirm"
e2e_keys Enter
e2e_wait "Press <Y> to accept message" 30
e2e_capture | grep -qiF 'halyard.exe made no file' && e2e_fail "no JSON file was made"
e2e_type "Y"
e2e_wait "SECTNR1_04.csv" 30
e2e_step Escape
e2e_wait "N.GST-Reports(New)" 30
JSON="$(find "$OUT" -maxdepth 1 -iname sahaj_04.json | head -1)"
[ -n "$JSON" ] || e2e_fail "no SAHAJ_04.json in D:\\GST_REPO\\Sahaj"
for s in B2C REV; do
    [ -z "$(find "$OUT" -maxdepth 1 -iname "${s}_04.csv")" ] || e2e_fail "section file $s left beside the JSON file"
done
GSTIN="$(grep -i '^halyard' "$KX_STANDIN_LOG" | tail -1 | awk -F'|' '{print $NF}')"
LIST="$(find "$OUT" -maxdepth 1 -iname sectnr1_04.csv | head -1)"
/usr/bin/python3 - "$JSON" "$GSTIN" "$YEAR" "$LIST" <<'PY' || e2e_fail "SAHAJ_04.json differs"
import csv, json, sys
doc = json.load(open(sys.argv[1], encoding="utf-8"))
assert doc["gstin"] == sys.argv[2] and doc["gstin"], (doc["gstin"], sys.argv[2])
assert doc["rtnprd"] == "04" + sys.argv[3], doc["rtnprd"]
assert doc["form"] == "SAHAJ", doc["form"]
assert len(doc["b2c"]) == 2, doc["b2c"]
taxable = round(sum(r["Taxable Value"] for r in doc["b2c"]), 2)
assert taxable == 257000.00, taxable
assert doc["rev"] == [], doc["rev"]
totals = [round(float(r[4]), 2) for r in csv.reader(open(sys.argv[4], newline="")) if len(r) > 4 and r[3].strip() == "Total:"]
assert totals and totals[0] == taxable, totals
PY
e2e_leave
