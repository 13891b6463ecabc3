#!/usr/bin/env bash
# A demo tree reached through a symbolic link, started as run.sh starts it from a clone whose path
# holds a link: from the linked folder, the launch command given the tree's folders relative to
# it. The log-in opens firm A; Despatch, "C.Advance Mgmt." hands over to the back office, whose
# "C.Recalc Sale Bills." over every bill (RoundOff) comes back to the Despatch menu with the
# bills' totals as they were; the program ends from there.
# Arguments: build folder, source folder.
set -euo pipefail
BUILD="$1"
SRC="$2"
source "$SRC/tests/e2e/e2e_lib.sh"
[ -x "$BUILD/programs/kx_a00" ] || { echo "programs/kx_a00 not built"; exit 1; }
E2E_DEMO_FLAGS="" e2e_demo_tree "$BUILD" "$SRC"
ln -s "$WORK" "$WORK/link"

totals=(
    'DBUSEAREA(.T., , XDI + "\btemp", "H", .T.)'
    'T := 0'
    'N := 0'
    'H->(DBEVAL({|| T := T + IF(DELETED(), 0, BTOT), N := N + IF(DELETED(), 0, 1)}))'
    'STR(N) + "|" + STR(T, 15, 2)'
)
before="$(e2e_value "${totals[@]}")"
[ -n "$before" ] && [ "${before%%|*}" != "0" ] || e2e_fail "the demo tree has no bills ($before)"

e2e_start linked "PATH=$BUILD/tools:\$PATH KX_SECRET_FILE=$KX_SECRET_FILE KX_STANDIN_LOG=$KX_STANDIN_LOG m_vl=A" \
    bash -c "\"cd '$WORK/link' && exec bash '$SRC/tools/launch.sh' --build '$BUILD' --drive-c demo" \
    "--drive-d demo/d --prog demo/kx -- A\""
e2e_login
e2e_capture | grep -qF "A:DEMO TRADERS" || e2e_fail "firm A is not open"
e2e_capture | grep -qF "NETWARE ERROR" && e2e_fail "the start ended in the network box"
e2e_step Enter
e2e_wait "C.Advance Mgmt."
e2e_type "C"
e2e_wait "C.Recalc Sale Bills." 30
e2e_keys Down Down Enter
e2e_wait "Press <Y> to accept message"
e2e_type "Y"
e2e_wait "Enter starting date"
e2e_step Enter
e2e_wait "Adjust calculated bill difference into"
e2e_step Enter
e2e_wait "Confirm,To select="
e2e_step Enter
e2e_wait "Billing list  for selection"
e2e_type "A"
e2e_type "G"
e2e_wait "Batch work on sales bills" 60
e2e_capture | grep -qiF "error" && e2e_fail "the recalculation ended on an error"
after="$(e2e_value "${totals[@]}")"
[ "$after" = "$before" ] || e2e_fail "the bills' totals moved: $before before, $after after"
e2e_leave
