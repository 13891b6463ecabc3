#!/usr/bin/env bash
# The GST reports row through the real programs: the main program hands the row over, the
# reports program starts at the same firm and user without a log-in, shows its warning and the
# returns menu, and Esc hands back to the main program on the same sub-menu row.
# Arguments: build folder, source folder.
set -euo pipefail
BUILD="$1"
SRC="$2"
source "$SRC/tests/e2e/e2e_lib.sh"
[ -x "$BUILD/programs/kx_a00" ] || { echo "programs/kx_a00 not built"; exit 1; }
e2e_demo_tree "$BUILD" "$SRC"
e2e_start gst "PATH=$BUILD/tools:\$PATH KX_SECRET_FILE=$KX_SECRET_FILE KX_STANDIN_LOG=$KX_STANDIN_LOG m_vl=A" \
    bash "$SRC/tools/launch.sh" --build "$BUILD" --prog "$WORK/demo/kx" --drive-c "$WORK/demo" \
    --drive-d "$WORK/demo/d" -- A
e2e_login
e2e_type "S"
e2e_wait "M.GST-Reports"
e2e_type "M"
# The reports program: its warning, no log-in box.
e2e_wait "Warning !" 20
e2e_capture | grep -qF "Press <Y> to accept message" || e2e_fail "warning text"
e2e_capture | grep -qF "User-code:" && e2e_fail "the reports program asked for a log-in"
e2e_type "Y"
e2e_wait "Details of outwards supplies of goods or services"
e2e_capture | grep -qE "GSTR-1( |$)" || e2e_fail "returns menu rows"
e2e_capture | grep -qF "E-Invoices" || e2e_fail "returns menu rows"
# Esc: back in the main program on the statements menu, same firm and user, no notice.
e2e_keys Escape
e2e_wait "N.GST-Reports(New)" 20
e2e_wait "DEMO TRADERS"
e2e_capture | grep -qF "User:ADMIN" || e2e_fail "user not shown"
e2e_capture | grep -qF "User-code:" && e2e_fail "the main program asked for a log-in"
e2e_capture | grep -qF "DISCLAIMER" && e2e_fail "notice screen after the hand-back"
e2e_capture | grep -qF "GST returns and statutory files" || e2e_fail "not back on the GST-Reports row"
[ ! -e "$WORK/demo/kx/aexitno2.flg" ] || e2e_fail "flag file left while the main program runs"
e2e_leave
[ ! -e "$WORK/demo/kx/aexitno2.flg" ] || e2e_fail "flag file left behind"
