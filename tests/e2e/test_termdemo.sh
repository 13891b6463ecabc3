#!/usr/bin/env bash
# The demo form on the real terminal backend: type into the fields and read the result back.
# Arguments: build folder, source folder.
set -euo pipefail
BUILD="$1"
SRC="$2"
source "$SRC/tests/e2e/e2e_lib.sh"
command -v tmux >/dev/null || { echo "tmux is not installed"; exit 1; }
DEMO="$BUILD/tools/termdemo"
[ -f "$DEMO" ] && [ -x "$DEMO" ] || DEMO="$(find "$BUILD" -name termdemo -type f -perm -u+x | head -1)"
[ -x "$DEMO" ] || { echo "termdemo not built"; exit 1; }

e2e_start termdemo "$DEMO"
e2e_wait "TERMINAL DEMO"
# The double frame is drawn with the box characters of the code page.
e2e_capture | grep -qF "╔" || e2e_fail "no double frame"
e2e_type "ravi traders"
e2e_keys Enter
e2e_type "1234.5"
e2e_keys Enter
e2e_type "150324"
e2e_wait "RESULT:"
e2e_capture | grep -qF "RESULT: [RAVI TRADERS        ]   1234.50 15/03/24 changed" \
    || e2e_fail "unexpected result line"
# Function, Alt, Ctrl and editing keys arrive as the runtime's codes; Ctrl-V is told from Ins.
e2e_wait "Press keys"
e2e_keys F2 M-b C-v IC Down F12 NPage C-c
e2e_wait "KEYS: -1/0 304/4 22/2 22/0 24/0 -41/0 3/0 3/2"
# Modified keys, also where the terminal description lacks their sequences.
e2e_keys C-Left M-Up S-F3 C-F4 M-F5 M-1 C-Delete BTab
e2e_wait "KEYS: 26/2 408/4 -12/1 -23/2 -34/4 376/4 403/2 271/1"
# A left click at row 5, column 10 as the terminal reports it (button press, then release).
e2e_mark
tmux send-keys -t "$E2E_SESSION" -H 1b 5b 4d 20 2b 26
e2e_settle
tmux send-keys -t "$E2E_SESSION" -H 1b 5b 4d 23 2b 26
e2e_wait "1002@5,10/0 1003@5,10/0"
e2e_keys Escape
e2e_wait "E2E-PROGRAM-ENDED"
[ "$(tmux display -p -t "$E2E_SESSION" '#{alternate_on}')" = "0" ] || e2e_fail "terminal not restored on exit"
tmux kill-session -t "$E2E_SESSION"

# A crash restores the terminal too.
e2e_start termdemo_crash "$DEMO"
e2e_wait "TERMINAL DEMO"
shell_pid="$(tmux display -p -t "$E2E_SESSION" '#{pane_pid}')"
demo_pid="$(pgrep -P "$shell_pid" | head -1)"
[ -n "$demo_pid" ] || e2e_fail "demo process not found"
kill -SEGV "$demo_pid"
e2e_wait "E2E-PROGRAM-ENDED"
[ "$(tmux display -p -t "$E2E_SESSION" '#{alternate_on}')" = "0" ] || e2e_fail "terminal not restored after a crash"
echo "PASS"
