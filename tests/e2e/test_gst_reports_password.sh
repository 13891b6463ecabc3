#!/usr/bin/env bash
# The reports program started on a hand-over line that is not sealed by this installation: it
# asks the named user's password instead of logging in, and Esc ends it without running the row.
# Arguments: build folder, source folder.
set -euo pipefail
BUILD="$1"
SRC="$2"
source "$SRC/tests/e2e/e2e_lib.sh"
[ -x "$BUILD/programs/kx_a00" ] || { echo "programs/kx_a00 not built"; exit 1; }
e2e_demo_tree "$BUILD" "$SRC"
# The line kx_a would write, scrambled but without a seal.
perl -e '$l = "cA~u0~s01M~ ~0~~0~f_salimp~0~0"; $o = "";
         for ($i = 0; $i < length $l; $i++) { $o .= chr((ord(substr($l, $i, 1)) + (($i % 10) + 1) * 3 + 95) % 256) }
         print "\r\n$o"' >"$WORK/demo/kx/aexitno2.flg"
e2e_start gstpw "KX_DRIVE_C='$WORK/demo' KX_SECRET_FILE=$KX_SECRET_FILE m_vl=A d_t=X" \
    bash -c "'cd \"\$0\" && exec \"\$1\"'" "'$WORK/demo/kx'" "'$BUILD/programs/kx_a00'"
e2e_wait "Enter administrator pass-word" 20
e2e_capture | grep -qF "Pass-word:" || e2e_fail "no password box"
e2e_capture | grep -qF "Warning !" && e2e_fail "the row ran before the log-in"
e2e_keys Escape
e2e_wait "E2E-PROGRAM-ENDED"
[ -e "$WORK/demo/kx/aexitno2.flg" ] || e2e_fail "the line was not handed back"
