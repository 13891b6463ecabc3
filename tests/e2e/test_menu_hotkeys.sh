#!/usr/bin/env bash
# The hot keys of the key help on the real terminal: Alt-B (tmux M-b, an ESC-prefixed key) on the
# top menu makes a backup archive of the firm; a message box on row 23 leaves nothing of the
# version beside its right edge; the version is the running program's date.
# Arguments: build folder, source folder.
set -euo pipefail
BUILD="$1"
SRC="$2"
source "$SRC/tests/e2e/e2e_lib.sh"
e2e_demo_tree "$BUILD" "$SRC"
e2e_launch hotkeys
e2e_login
want="Vol-3($(date -r "$BUILD/programs/kx_a" +%d/%m/%y))"
e2e_capture | grep -qF "$want" || e2e_fail "version is not the program's date ($want)"

# Alt-B: an archive of firm A appears in the backup folder.
[ -z "$(ls "$WORK/demo/kx/back_" 2>/dev/null)" ] || e2e_fail "backup folder not empty at the start"
e2e_keys M-b
backup_made() { ls "$WORK/demo/kx/back_" 2>/dev/null | grep -qi '^a_.*\.rar$'; }
e2e_until 10 backup_made
ls "$WORK/demo/kx/back_" 2>/dev/null | grep -qi '^a_.*\.rar$' || e2e_fail "Alt-B made no backup"
e2e_wait "Despatch"

# A box on row 23 (the dealer list refusing a starting letter that is no letter: Accounts, C, the
# alphabetical list): nothing stands beside its right edge.
e2e_type "A"
e2e_wait "A.Accounts Mgmt."
e2e_type "C"
e2e_wait "Select the kind of list"
e2e_keys Down Enter
e2e_wait "Starting alphabet"
# The one-character field takes the letter without Enter.
e2e_type "#"
e2e_wait "only ALPHABETS+NUMERALS permissible"
row22="$(e2e_capture | sed -n 23p)"
case "$row22" in
  *")") e2e_fail "a piece of the version stands beside the box" ;;
esac
e2e_keys Enter
e2e_wait "Starting alphabet"
e2e_keys Escape
# The list runs in the back-office program: Esc at its choice of format, and the main program's
# menu comes back.
e2e_wait "Dealer list"
e2e_keys Escape
# Back in the main program its menu stands with the row's sub menu drawn: one Esc asks to leave.
e2e_wait "C=View/Print" 30
e2e_keys Escape
e2e_wait "Attention please !"
e2e_type "Y"
e2e_wait "E2E-PROGRAM-ENDED"
