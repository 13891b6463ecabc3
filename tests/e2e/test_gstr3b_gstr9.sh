#!/usr/bin/env bash
# GSTR-3B and GSTR-9 of the demo firm's first month as a new user makes them: Stmts, GST-Reports,
# GSTR-3B, the month, file type CSV: GST3B_04.csv in the default folder holds the month's outward
# supplies; then GSTR-9 after its caution box: the tables OUT04_04.csv (line 4N equal to GSTR-3B's
# outward supplies) and ITC06_04.csv (the month's purchases), and the workbook GSTR9_04.xlsx
# joining the twelve tables; then GSTR-2 with the two purchases.
# Arguments: build folder, source folder.
set -euo pipefail
BUILD="$1"
SRC="$2"
source "$SRC/tests/e2e/e2e_lib.sh"
[ -x "$BUILD/programs/kx_a00" ] || { echo "programs/kx_a00 not built"; exit 1; }
[ -x "$BUILD/tools/sextant" ] || { echo "tools/sextant not built"; exit 1; }
E2E_DEMO_FLAGS="" e2e_demo_tree "$BUILD" "$SRC"
e2e_demo_year
e2e_launch_returns gstr3b
e2e_login
e2e_type "S"
e2e_wait "M.GST-Reports"
# The options as offered (folder, sales, purchases, the HSN size) up to the confirmation, Yes.
confirm_as_offered() {
    local i
    for i in 1 2 3 4 5 6; do
        e2e_capture | grep -qF "Confirm entries" && break
        e2e_step Enter
    done
    e2e_wait "Confirm entries"
    e2e_keys Enter
}
e2e_gst_menu
# The return picked by its place in the list, then April and the options offered.
pick_return() {
    local n="$1" text="$2" i
    for ((i = 1; i < n; i++)); do e2e_step Down; done
    e2e_wait "$text"
    e2e_step Enter
}
april() {
    e2e_keys C-y
    e2e_text "0104$YEAR"
    e2e_keys C-y
    e2e_text "3004$YEAR"
}
pick_return 10 "Monthly return (Provisional)"
april
for i in 1 2 3 4; do e2e_step Enter; done
e2e_wait "Pick the type of the"
e2e_step Down
e2e_step Enter
e2e_wait "Confirm"
e2e_keys Enter
e2e_wait "GSTR-3B is prepared in the path & name" 30
e2e_type "Y"
SHEET=$(find "$WORK/demo/d" -iname "gst3b_04.csv" | head -1)
[ -n "$SHEET" ] || e2e_fail "no GSTR-3B sheet in the default folder"
[ -z "$(find "$WORK/demo/d" -iname "gst3b_04.xlsx")" ] || e2e_fail "a workbook made with file type CSV"
/usr/bin/python3 - "$SHEET" <<'PY' || e2e_fail "GSTR-3B sheet differs"
import csv, sys
rows = list(csv.reader(open(sys.argv[1], newline="")))
def line(pred):
    found = [r for r in rows if pred(r)]
    assert found, "missing line"
    return found
a = line(lambda r: len(r) >= 8 and r[0] == "" and r[2] == "18.00")
assert a[0][3:8] == ["277949.25", "48888.00", "571.43", "571.43", "0.00"], a
u = line(lambda r: len(r) >= 6 and r[1] == "Supplies made to unregistered persons")
assert len(u) == 1 and u[0][2].startswith("24") and u[0][4:6] == ["252000.00", "45360.00"], u
igst = line(lambda r: r and r[0] == "Integrated Tax" and len(r) >= 7)
assert igst[-1][2] == "48888.00", igst
cgst = line(lambda r: r and r[0] == "Central Tax" and len(r) >= 7)
assert cgst[-1][2] == "571.43", cgst
# The month's purchases: IGST 2952.00 from Vellore, CGST and SGST 279.00 each from Pune.
for label in ("Total ITC Available", "(5) All other ITC"):
    itc = line(lambda r: r and r[0] == label)
    assert itc[0][2:6] == ["2952.00", "279.00", "279.00", "0.00"], itc
assert igst[-1][3] == "2952.00", igst
assert cgst[-1][4] == "279.00", cgst
sgst = line(lambda r: r and r[0] == "State/UT Tax" and len(r) >= 7)
assert sgst[-1][2] == "571.43" and sgst[-1][5] == "279.00", sgst
PY

e2e_wait "M.GST-Reports" 30
e2e_gst_menu
pick_return 13 "Yearly tax return"
e2e_wait "Gst-Payment-Entry-Type"
e2e_type "Y"
april
confirm_as_offered
e2e_wait "GSTR9 are prepared in the folder" 60
e2e_wait "and the workbook"
# The files of the data tree keep lower-case names on the host.
found() { find "$WORK/demo/d" -iname "$1" | head -1; }
OUT04=$(found "out04_04.csv") ITC06=$(found "itc06_04.csv") BOOK9=$(found "gstr9_04.xlsx")
OUT05=$(found "out05_04.csv") TPD09=$(found "tpd09_04.csv")
[ -n "$OUT04" ] && [ -n "$ITC06" ] && [ -n "$BOOK9" ] || e2e_fail "GSTR-9 files missing in the default folder"
/usr/bin/python3 - "$OUT04" "$ITC06" "$BOOK9" "$OUT05" "$TPD09" <<'PY' || e2e_fail "GSTR-9 tables differ"
import csv, sys, openpyxl
# Table 5 ends with N, the total turnover 4N + 5M - 4G; table 9 has the form's eight rows.
out05 = list(csv.reader(open(sys.argv[4], newline="", encoding="utf-8")))
assert out05[-1][:3] == ["N", "Total Turnover (4N + 5M - 4G)", "277949.25"], out05[-1]
tpd09 = list(csv.reader(open(sys.argv[5], newline="", encoding="utf-8")))
assert [r[1] for r in tpd09[2:]] == ["Integrated Tax", "Central Tax", "State/UT Tax", "Cess", "Interest",
                                     "Late fee", "Penalty", "Other"], tpd09
out04 = list(csv.reader(open(sys.argv[1], newline="")))
n = [r for r in out04 if r[:1] == ["N"]]
assert n and n[0][2:7] == ["277949.25", "571.43", "571.43", "48888.00", "0.00"], n
i = [r for r in out04 if r[:1] == ["I"]]
assert i and i[0][2:6] == ["42000.00", "3780.00", "3780.00", "0.00"], i
itc06 = list(csv.reader(open(sys.argv[2], newline="")))
assert itc06[0][0] == "6. ITC availed during the financial year" and len(itc06) == 2 + 22, itc06[:3]
# Lines A, B (inputs) and I: CGST, SGST, IGST and cess; J nothing.
for label in ("A", "I"):
    got = [r for r in itc06 if r[:1] == [label]]
    assert got and got[0][3:7] == ["279.00", "279.00", "2952.00", "0.00"], (label, got)
inputs = [r for r in itc06 if r[1:2] == ["Inward supplies (other than imports and RCM) - Inputs"]]
assert inputs and inputs[0][3:7] == ["279.00", "279.00", "2952.00", "0.00"], inputs
j = [r for r in itc06 if r[:1] == ["J"]]
assert j and all(c in ("", "0.00") for c in j[0][3:7]), j
book = openpyxl.load_workbook(sys.argv[3])
assert len(book.sheetnames) == 12, book.sheetnames
PY
e2e_type "Y"

# GSTR-2 of the month: the two purchases bill-wise and by HSN.
e2e_wait "M.GST-Reports" 30
e2e_gst_menu
pick_return 2 "Details of inward supplies of goods or services"
april
confirm_as_offered
e2e_wait "GSTR-2 is prepared in the path & name" 30
GSTR2=$(found "gstr2_04.csv")
[ -n "$GSTR2" ] || e2e_fail "no GSTR-2 sheet in the default folder"
/usr/bin/python3 - "$GSTR2" <<'PY' || e2e_fail "GSTR-2 sheet differs"
import csv, sys
rows = list(csv.reader(open(sys.argv[1], newline="")))
def of(gstin):
    found = [r for r in rows if gstin in r]
    assert len(found) == 1, (gstin, found)
    return found[0]
pune = of("27AAGCD7788K1ZV")
assert "3658.00" in pune and "3100.00" in pune and pune.count("279.00") == 2 and "558.00" in pune, pune
vellore = of("33AACCV4321R1Z3")
assert "19352.00" in vellore and "16400.00" in vellore and "2952.00" in vellore, vellore
hsn = [r for r in rows if r[1:2] in (["84716060"], ["85285200"])]
assert hsn[0][0:2] == ["1", "84716060"] and hsn[0][3:] == ["NOS", "10.000", "3658.00", "3100.00", "0.00", "279.00",
                                                          "279.00", "0.00"], hsn
assert hsn[1][0:2] == ["2", "85285200"] and hsn[1][3:] == ["NOS", "2.000", "19352.00", "16400.00", "2952.00", "0.00",
                                                          "0.00", "0.00"], hsn
PY
e2e_type "Y"
e2e_wait "M.GST-Reports" 30
e2e_leave
