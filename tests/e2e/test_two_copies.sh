#!/usr/bin/env bash
# Two copies of the main program on one demo tree, each through the launch command in its own
# terminal: a second start while the first is inside a master goes on to the menu (the first
# copy's clean-shutdown flag is no crash and the log-in rebuilds no index the first holds open);
# a copy killed inside a master leaves its flag standing when another copy leaves a master; a
# start while a copy still runs says that the rebuild must wait and ends without asking for it;
# the next start alone asks for the rebuild, which runs and clears the flag.
# Arguments: build folder, source folder.
set -euo pipefail
BUILD="$1"
SRC="$2"
source "$SRC/tests/e2e/e2e_lib.sh"
e2e_demo_tree "$BUILD" "$SRC"
KX="$WORK/demo/kx"

# The kx_a process that a session's launch command runs.
copy_pid() {
  local todo now kids p
  todo="$(tmux display -p -t "$1" '#{pane_pid}')"
  while [ -n "$todo" ]; do
    now="$todo"; todo=""
    for p in $now; do
      if [ "$(ps -o comm= -p "$p" 2>/dev/null)" = "kx_a" ]; then echo "$p"; return; fi
      kids="$(ps -o pid= --ppid "$p" 2>/dev/null | tr -d ' ' | tr '\n' ' ')"
      todo="$todo $kids"
    done
    todo="$(echo $todo)"
  done
}
# The clean-shutdown flag of firm A as the table holds it.
# Opened to write: a read-only open refuses an index a killed copy was writing, and this one mends it.
firm_flag() {
  printf '%s\n' 'DBUSEAREA(.T.,,"C:\KX\SYSMAIN",,.T.)' 'DBSETINDEX("C:\KX\SYSMAIN")' 'DBSEEK("cA")' \
    'FIELDGET(FIELDPOS("CH2"))' | KX_DRIVE_C="$WORK/demo" "$BUILD/tools/xbeval" | tail -1
}
no_fault() { e2e_capture | grep -qF "Please Note this error" && e2e_fail "$1" || true; }

# Copy one opens the account master.
e2e_launch one
ONE="$E2E_SESSION"
e2e_login
e2e_type "A"
e2e_wait "A.Accounts Mgmt."
e2e_type "A"
e2e_wait "Search"
PID1="$(copy_pid "$ONE")"
[ -n "$PID1" ] || e2e_fail "copy one's process not found"
[ "$(firm_flag)" = "A" ] || e2e_fail "the flag is not set inside the master"

# Copy two starts meanwhile: log-in, firm, menu, no rebuild question; then it opens the master too.
e2e_launch two
TWO="$E2E_SESSION"
e2e_login
no_fault "second start failed"
e2e_capture | grep -qF "Premature previous shutdown" && e2e_fail "a live copy's flag taken for a crash"
[ ! -e "$KX/autilyes.flg" ] || e2e_fail "a rebuild was asked for"
e2e_type "A"
e2e_wait "A.Accounts Mgmt."
e2e_type "A"
e2e_wait "Search"

# Copy one dies inside the master; copy two leaves its master and stays at the menu.
kill -9 "$PID1"
E2E_SESSION="$ONE"
e2e_wait "E2E-PROGRAM-ENDED"
E2E_SESSION="$TWO"
e2e_keys Escape
e2e_wait "B.Dealers Mgmt."
e2e_settle
[ "$(firm_flag)" = "A" ] || e2e_fail "leaving the master cleared the killed copy's flag"

# A third start while copy two runs: the crash is told, the rebuild waits, the program ends.
e2e_launch three
e2e_login "Premature previous shutdown :"
e2e_wait "Other copies are running: rebuild after they end"
e2e_type "Y"
e2e_wait "E2E-PROGRAM-ENDED"
no_fault "the third start failed"
[ "$(firm_flag)" = "A" ] || e2e_fail "the flag changed while a copy runs"

# Copy two ends.
E2E_SESSION="$TWO"
e2e_leave

# Alone now: the killed copy's flag stands, the rebuild is asked for and runs, and the program
# comes back to a clean firm.
e2e_launch four
e2e_login "Premature previous shutdown :"
e2e_wait "Execute rebuilding from ZEB64.EXE"
e2e_type "Y"
# The flag is judged by the read that saw it cleared: a second read could meet the index the rebuild
# is still making.
cleared=""
flag_cleared() { [ "$(firm_flag)" = "Y" ] && cleared=1; }
e2e_until 60 flag_cleared
[ -n "$cleared" ] || e2e_fail "the rebuild did not clear the flag"
e2e_login
no_fault "start after the rebuild failed"
e2e_capture | grep -qF "Premature previous shutdown" && e2e_fail "the flag was not cleared by the rebuild"
e2e_keys Escape
e2e_wait "Attention please !"
e2e_type "Y"
e2e_wait "E2E-PROGRAM-ENDED"
