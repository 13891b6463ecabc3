#!/usr/bin/env bash
# E-invoice and e-way files of the demo firm's first month as a new user makes them: Stmts,
# GST-Reports, E-Invoices, Format-A, the 5th, all bills, JSON: the request of the bill of the 5th
# appears as JSO_0405.json with the seller's PIN and the bill's number; Format-B in Excel makes the
# workbook of its invoice and item sheets; then E-WayBill, the 1st to the 10th, JSON issued by the
# taxpayer: EWAY0410.csv and EWAY0410.json of the bill of the 10th with its e-way details.
# Arguments: build folder, source folder.
set -euo pipefail
BUILD="$1"
SRC="$2"
source "$SRC/tests/e2e/e2e_lib.sh"
[ -x "$BUILD/programs/kx_a00" ] || { echo "programs/kx_a00 not built"; exit 1; }
E2E_DEMO_FLAGS="" e2e_demo_tree "$BUILD" "$SRC"
YEAR=$(date +%Y)
[ "$(date +%m)" -ge 4 ] || YEAR=$((YEAR - 1))
# The portal's answer the client stand-in gives: the IRN of the bill of the 10th.
IRN=$(printf 'f%.0s' $(seq 64))
printf 'success|%s|112010012345678|%s-04-10 10:11:12|0000002|eyJhbGciOi.signed.qr' "$IRN" "$YEAR" >"$WORK/answer.txt"
e2e_start einv "PATH=$BUILD/tools:\$PATH KX_SECRET_FILE=$KX_SECRET_FILE KX_STANDIN_LOG=$KX_STANDIN_LOG KX_OSSORY_ANSWER=$WORK/answer.txt m_vl=A" \
    bash "$SRC/tools/launch.sh" --build "$BUILD" --prog "$WORK/demo/kx" --drive-c "$WORK/demo" \
    --drive-d "$WORK/demo/d" -- A
e2e_login
e2e_type "S"

# The GST returns menu up to the choice (its row, 1 first).
returns_menu() {
    e2e_wait "M.GST-Reports"
    e2e_type "M"
    e2e_wait "Warning !" 20
    e2e_type "Y"
    e2e_wait "Details of outwards supplies of goods or services"
    local i
    for ((i = 0; i < $1; i++)); do e2e_keys Down; done
    e2e_step Enter
}

# E-Invoices, the format's row of the sub menu (0 Format-A, 1 Format-B), the 5th, every bill, HSN
# of eight digits, the keys of the file type ("Enter" Excel, "Right Right Enter Enter" JSON and its
# upload question); the closing box taken.
einvoice_files() {
    returns_menu 17
    e2e_wait "Single worksheet format"
    local i
    for ((i = 0; i < $1; i++)); do e2e_keys Down; done
    e2e_step Enter
    e2e_wait "Enter start date of the return"
    e2e_keys C-y
    e2e_text "0504$YEAR"
    e2e_keys C-y
    e2e_text "0504$YEAR"
    e2e_step Enter          # folder
    e2e_step Enter          # series name
    e2e_step Left Enter     # sales: All
    e2e_text "8"            # HSN size
    e2e_step $2             # file type (JSON asks the upload too)
    e2e_wait "Confirm"
    e2e_keys Enter
    e2e_wait "Press <Y> to accept message" 30
    e2e_type "Y"
}

# E-Invoices, Credentials: the portal's user and password.
returns_menu 17
e2e_wait "Single worksheet format"
for i in 1 2 3; do e2e_keys Down; done
e2e_step Enter
e2e_wait "Enter User-Id of the supplier registered at E-Invoices portal"
e2e_text "demouser"
e2e_step Enter
e2e_wait "Enter User-password"
e2e_text "Portal#Pass1"
e2e_step Enter
e2e_wait "Confirm"
e2e_step Enter
e2e_capture | grep -qF "Portal#Pass1" && e2e_fail "the password is on the screen"
e2e_wait "M.GST-Reports" 20

# Despatch, the bill of the 10th: "#" its e-way details taken as they are, "$" an e-way bill
# number, "*" its IRN fetched from the portal's client.
e2e_step Escape
e2e_text "D"
e2e_wait "A.Despatch Mgmt."
e2e_text "A"
e2e_wait "Enter Billing date"
e2e_text "1004$YEAR"
e2e_wait "Cr: 23128.00"
e2e_text "#"
e2e_wait "Bill has E-WayBill details"
e2e_step Enter
for i in $(seq 15); do e2e_step Enter; done
e2e_wait "Press <Y> to confirm"
e2e_text "Y"
e2e_wait "Press <Y> to repeat these entries to more bills"
e2e_text "N"
e2e_wait "Cr: 23128.00"
e2e_text "\$"
e2e_wait "Enter E-WayBill number"
e2e_text "141000123456"
e2e_step Enter
e2e_step Enter
e2e_wait "Press <Y> to repeat these entries to more bills"
e2e_text "N"
e2e_wait "Cr: 23128.00"
e2e_text "*"
e2e_wait "Fetch IRN of envoice from the GST-E-Invoice-Portal"
e2e_text "Y"
e2e_wait "IRN:$IRN" 20
e2e_step Enter
e2e_wait "Cr: 23128.00"
e2e_step Escape
e2e_wait "Enter Billing date"
e2e_step Escape
e2e_wait "A.Despatch Mgmt."
e2e_step Escape
NARA="$(find "$WORK/demo/kx" -mindepth 2 -iname nara.dbf | head -1)"
# The narration keeps texts in pieces of 50 characters: the IRN's tail, the date and the
# acknowledgement share one.
grep -qaF "ffffffffffffff|${YEAR}0410|112010012345678" "$NARA" || e2e_fail "the IRN of the bill of the 10th is not stored"
grep -qaF "141000123456" "$NARA" || e2e_fail "the e-way bill number is not stored"
[ -s "$WORK/demo/kx/secrets.dbf" ] || e2e_fail "no sealed credentials"
grep -qaF "Portal#Pass1" "$WORK/demo/kx/secrets.dbf" && e2e_fail "the password is stored in the clear"
e2e_text "S"

# E-Invoices, Format-A, the 5th, every bill, HSN of eight digits, JSON.
einvoice_files 0 "Right Right Enter Enter"
JSON=$(find "$WORK/demo/d" -iname "jso_0405.json" | head -1)
[ -n "$JSON" ] || e2e_fail "no e-invoice JSON in the default folder"
/usr/bin/python3 - "$JSON" <<'PY' || e2e_fail "the e-invoice request is not the bill of the 5th"
import json, sys
docs = json.load(open(sys.argv[1]))
assert len(docs) == 1, docs
d = docs[0]
assert d["DocDtls"]["No"] == "A-1", d["DocDtls"]
assert d["SellerDtls"]["Pin"] == 400001, d["SellerDtls"]
assert d["BuyerDtls"]["Gstin"] == "27AABCS1429B1ZU", d["BuyerDtls"]
assert d["ItemList"][0]["HsnCd"] == "84713010", d["ItemList"][0]
assert d["ValDtls"]["TotInvVal"] == 51152, d["ValDtls"]
PY

# E-Invoices, Format-B, the 5th, every bill, HSN of eight digits, Excel: the invoice and item
# sheets and their workbook.
e2e_type "S"
einvoice_files 1 "Enter"
BOOK=$(find "$WORK/demo/d" -iname "einv0405.xlsx" | head -1)
[ -n "$BOOK" ] || e2e_fail "no e-invoice workbook in the default folder"
/usr/bin/python3 - "$BOOK" <<'PY' || e2e_fail "the e-invoice workbook is not the bill of the 5th"
import openpyxl, sys
book = openpyxl.load_workbook(sys.argv[1])
assert book.sheetnames == ["inv_0405", "itm_0405"], book.sheetnames
inv = [list(r) for r in book["inv_0405"].iter_rows(values_only=True)]
assert inv[0][1] == "27AAAPD1234D1ZK", inv[0]
line = dict(zip(inv[4], inv[5]))
assert line["Document Number (No)"] == "A-1" and line["Total Invoice Value (ValDtls.TotInvVal)"] == 51152, line
itm = [list(r) for r in book["itm_0405"].iter_rows(values_only=True)]
assert len(itm) == 3 and dict(zip(itm[0], itm[2]))["HSN Code (HsnCd)"] == "84716060", itm
PY

# E-WayBill, the 1st to the 10th, every sale bill, no purchase, HSN of eight digits, JSON, issued
# by the taxpayer.
e2e_type "S"
returns_menu 10
e2e_wait "Enter start date of the return"
e2e_keys C-y
e2e_text "0104$YEAR"
e2e_keys C-y
e2e_text "1004$YEAR"
e2e_step Enter          # folder
e2e_step Enter          # series name
e2e_step Enter          # sales: All
e2e_step Enter          # purchase: No
e2e_text "8"            # HSN size
e2e_step Right Right Enter   # JSON
e2e_step Enter          # upload
e2e_wait "Confirm"
e2e_keys Enter
e2e_wait "Confirm option for EWaybill issuetype" 30
e2e_keys Enter          # issued by the taxpayer
e2e_wait "DEMO TRADERS"
e2e_keys Enter          # confirm: Yes
e2e_wait "Press <Y> to accept message" 30
e2e_type "Y"
CSV=$(find "$WORK/demo/d" -iname "eway0410.csv" | head -1)
EJSON=$(find "$WORK/demo/d" -iname "eway0410.json" | head -1)
[ -n "$CSV" ] || e2e_fail "no e-way CSV in the default folder"
[ -n "$EJSON" ] || e2e_fail "no e-way JSON in the default folder"
/usr/bin/python3 - "$CSV" "$EJSON" <<'PY' || e2e_fail "the e-way files are not the bill of the 10th"
import csv, json, sys
rows = list(csv.reader(open(sys.argv[1], newline="")))
assert len(rows) == 2, rows
l = rows[1]
assert l[0] == "Outward" and l[1] == "Supply" and l[3] == "A-2", l
assert l[15] == "29AAFCK5017M1Z7" and l[27] == "19600.00" and l[28] == "0+0+18+0", l
assert l[31] == "3528.00" and l[35] == "23128" and l[36] == "Road" and l[37] == "980" and l[45] == "1", l
b = json.load(open(sys.argv[2]))["billLists"]
assert len(b) == 1, b
b = b[0]
assert b["userGstin"] == "27AAAPD1234D1ZK" and b["fromGstin"] == "27AAAPD1234D1ZK" and b["toGstin"] == "29AAFCK5017M1Z7" and b["toStateCode"] == 29, b
assert b["totalValue"] == 19600 and b["igstValue"] == 3528 and b["totInvValue"] == 23128, b
assert b["transMode"] == 1 and b["transDistance"] == 980 and b["vehicleNo"] == "MH12AB1234", b
assert len(b["itemList"]) == 1 and b["itemList"][0]["hsnCode"] == 85285200, b["itemList"]
# The names of the portal's bulk upload layout; a missing second address line is an empty text.
assert b["transType"] == 1 and b["actualFromStateCode"] == 27 and b["actualToStateCode"] == 29, b
assert b["TotNonAdvolVal"] == 0 and b["OthValue"] == 0 and b["fromAddr2"] == "", b
assert not any(v is None for v in b.values()), b
PY
e2e_leave
