#!/usr/bin/env bash
# A saved bill printed from the day's list, as a new user would: Despatch > A.Despatch Mgmt., the
# date of the demo's first bill, F3 on it: View writes the print file of the work folder with the
# bill's total and its words and shows it in the system's viewer; Disk as PDF leaves a PDF whose
# text shows the total; Print advances the print counter to "A" and the printer's file
# C:\KX\PRINTER.PRN holds the bill.
# Arguments: build folder, source folder.
set -euo pipefail
BUILD="$1"
SRC="$2"
E2E_DEMO_FLAGS=""
source "$SRC/tests/e2e/e2e_lib.sh"
e2e_demo_tree "$BUILD" "$SRC"
e2e_launch billprint
e2e_login

step() { e2e_step "$@"; }
text() { e2e_text "$1"; }

kx="$WORK/demo/kx"
firm="$(ls -d "$kx"/a???? | head -1)"
year="20${firm: -4:2}"
text "D"
e2e_wait "A.Despatch Mgmt."
text "A"
e2e_wait "Enter Billing date"
# The date fills its field and is taken.
text "0504$year"
e2e_wait "Cr: 51152.00"
step F3
e2e_wait "Bill No: A-1"
text "V"; step Enter
# The print file of the copy's own work folder, shown in the system.
e2e_wait "File View service"
e2e_wait "GST Invoice"
[ "$(e2e_capture | grep -c "^.CH *$")" = 0 ] || e2e_fail "the viewer shows the printer's codes"
# PgDn pages on to the bill's total.
for ((i = 0; i < 5; i++)); do
    e2e_capture | grep -qF "51152.00" && break
    step NPage
done
e2e_wait "51152.00"
grep -qiF "tolvik" "$KX_STANDIN_LOG" 2>/dev/null && e2e_fail "the outside viewer was called for the bill's view"
view="$(find "$kx" -ipath "$kx/copies/w*/pfile.prn" | head -1)"
[ -n "$view" ] || e2e_fail "no print file in the copy's work folder"
grep -qF "51152.00" "$view" || e2e_fail "the viewed bill lacks its total"
grep -qF "FIFTY ONE THOUSAND ONE HUNDRED FIFTY TWO ONLY" "$view" || e2e_fail "the viewed bill lacks its words"
[ ! -e "$kx/pfile.prn" ] || e2e_fail "a print file was left in the program folder"
step Escape
e2e_wait "Cr: 51152.00"

# Disk, as PDF.
step F3
e2e_wait "Bill No: A-1"
text "D"; step Enter
e2e_wait "Enter file name DOS convention permissible"
step Enter
e2e_wait "Pickup option to select extension of file"
step Down; step Down; step Down; step Enter
# The PDF is read until it is whole (its writer may still be at it).
pdf_whole() { pdftotext -layout "$kx/a_1.pdf" - 2>/dev/null | grep -qF "51152.00"; }
e2e_until 10 pdf_whole
[ -s "$kx/a_1.pdf" ] || e2e_fail "no PDF written"
pdftotext -layout "$kx/a_1.pdf" - 2>/dev/null | grep -qF "51152.00" || e2e_fail "the PDF lacks the bill's total"
e2e_wait "Cr: 51152.00"

# Print: the counter becomes "A" and the printer file holds the bill.
step F3
e2e_wait "Bill No: A-1"
text "P"; step Enter
flag() {
    printf '%s\n' 'DBUSEAREA(.T., , XDI + "\btemp", "b", .T.), DBSETINDEX(XDI + "\bbn1")' \
        'IF(b->(DBSEEK("0000001")), b->PFLAG, "?")' >"$WORK/flag.txt"
    (cd "$kx" && KX_DRIVE_C="$WORK/demo" m_vl=A "$BUILD/tools/kxeval" --firm A "$WORK/flag.txt" 2>/dev/null | tail -1)
}
flag_printed() { [ "$(flag)" = "A" ]; }
e2e_until 10 flag_printed
[ "$(flag)" = "A" ] || e2e_fail "the print counter is '$(flag)', wanted A"
# No printer here: the file it went to is told until a key is pressed.
e2e_wait "No printer here: the print is in the file C:\KX\PRINTER.PRN"
step Enter
e2e_wait "Cr: 51152.00"
step Escape
e2e_wait "Enter Billing date"
step Escape
e2e_wait "A.Despatch Mgmt."
e2e_leave
# The demo's dot-matrix printer is the file C:\KX\PRINTER.PRN: Print (after the PDF) filled it.
printed="$(find "$kx" -maxdepth 1 -iname "printer.prn" -newer "$kx/a_1.pdf")"
[ -n "$printed" ] || e2e_fail "the printer file was not written"
grep -qF "51152.00" "$printed" || e2e_fail "the printer file lacks the bill's total"
grep -qF "FIFTY ONE THOUSAND ONE HUNDRED FIFTY TWO ONLY" "$printed" || e2e_fail "the printed bill lacks its words"
