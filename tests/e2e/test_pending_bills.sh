#!/usr/bin/env bash
# Pending bills and letters as a new user makes them: Stmts, "J.Pendings" hands over to the reports
# program without a log-in; BILLS (New format), List, the built-in layout, the second month of the
# year, every bill of the pick list, DISK: the file shows the month's three credit bills each under its party's total. Then
# "K.Reminders", BALANCE CONFIRMATION to every party, to a disk file holding the subject; the main
# program is back on the statements menu each time.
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
e2e_start pending "PATH=$BUILD/tools:\$PATH KX_SECRET_FILE=$KX_SECRET_FILE KX_STANDIN_LOG=$KX_STANDIN_LOG m_vl=A" \
    bash "$SRC/tools/launch.sh" --build "$BUILD" --prog "$WORK/demo/kx" --drive-c "$WORK/demo" \
    --drive-d "$WORK/demo/d" -- A
e2e_login
e2e_type "S"
e2e_wait "J.Pendings"
e2e_type "J"
e2e_wait "BILLS (New format)" 20
e2e_capture | grep -qF "User-code:" && e2e_fail "the reports program asked for a log-in"
e2e_keys Enter
e2e_wait "Stmt."
e2e_keys Enter
e2e_wait "Enter start date of billing"
e2e_keys C-y
e2e_text "0105$YEAR"
e2e_keys C-y
e2e_text "3105$YEAR"
e2e_step Enter # last credit date: today
e2e_step Enter # due date: today
e2e_wait "DISK"
e2e_keys Right Enter
e2e_step Enter # receivables
e2e_step Enter # alphabetic
e2e_step Enter # bill date
e2e_step Enter # no consolidation
e2e_wait "Press <Y> for age-wise balances"
e2e_type "N"
e2e_settle
e2e_type "A" # every bill of the month in the bill pick list
e2e_wait "Enter file name DOS convention permissible"
e2e_keys C-y
e2e_type "PENDMAY"
e2e_step Enter
e2e_wait "PRN"
e2e_keys Right Enter
# The file in the text viewer, until Esc.
e2e_wait "PENDMAY.txt" 30
e2e_step Escape
e2e_wait "J.Pendings" 20
FILE=$(find "$WORK/demo" -iname "pendmay.txt" | head -1)
[ -n "$FILE" ] || e2e_fail "no pending-bills file"
for text in "Pending Bills :upto:31/05/${YEAR:2}" "3622.00" "2654.00" "1000.00"; do
    grep -qF "$text" "$FILE" || { cat "$FILE"; e2e_fail "pending bills lack: $text"; }
done
[ "$(grep -c " TOTAL:-" "$FILE")" -eq 3 ] || { cat "$FILE"; e2e_fail "not one total a party"; }
e2e_capture | grep -qF "DEMO TRADERS" || e2e_fail "not back in the main program"

e2e_type "K"
e2e_wait "AREA-WISE" 20
e2e_step Enter # all parties
e2e_step Enter # no search letters
e2e_step Enter # start date
e2e_step Enter # last date
e2e_keys Right Enter
e2e_step Enter # default format
e2e_wait "BALANCE CONFIRMATION"
e2e_keys Down Down Down Enter
e2e_settle
e2e_type "A"
e2e_wait "Press <Y>=To enclose the STMT. OF ACCOUNTS"
e2e_type "N"
e2e_wait "Enter file name DOS convention permissible"
e2e_keys C-y
e2e_type "CONFIRM"
e2e_step Enter
e2e_wait "PRN"
e2e_keys Right Enter
# The file in the text viewer, until Esc.
e2e_wait "CONFIRM.txt" 30
e2e_step Escape
e2e_wait "K.Reminders" 20
FILE=$(find "$WORK/demo" -iname "confirm.txt" | head -1)
[ -n "$FILE" ] || e2e_fail "no letters file"
grep -qF "SUB:-CONFIRMATION OF BALANCES AS ON :" "$FILE" || { cat "$FILE"; e2e_fail "no confirmation letter"; }
e2e_capture | grep -qF "DEMO TRADERS" || e2e_fail "not back in the main program"
e2e_leave
