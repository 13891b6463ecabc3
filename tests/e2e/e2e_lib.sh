# Helpers for end-to-end tests: a program runs in a detached tmux session of 80 x 25.
#   e2e_start NAME COMMAND...   start the program (the session is killed on exit)
#   e2e_keys KEYS...            tmux send-keys (names such as Enter, Escape, F2, M-b, C-v)
#   e2e_type TEXT               types literal text
#   e2e_wait TEXT [SECONDS]     waits until the pane shows TEXT (default 10 s); fails otherwise
#   e2e_capture                 prints the pane
#   e2e_fail MESSAGE            prints the pane and the message, exits 1
E2E_SESSION=""

e2e_start() {
    E2E_SESSION="kx_e2e_$1_$$"
    shift
    tmux kill-session -t "$E2E_SESSION" 2>/dev/null || true
    tmux new-session -d -s "$E2E_SESSION" -x 80 -y 25 \
        "env TERM=screen-256color LANG=C.UTF-8 $*; echo E2E-PROGRAM-ENDED; sleep 30"
    trap 'tmux kill-session -t "$E2E_SESSION" 2>/dev/null || true' EXIT
}

e2e_keys() { tmux send-keys -t "$E2E_SESSION" "$@"; }
e2e_type() { tmux send-keys -t "$E2E_SESSION" -l "$1"; }
e2e_capture() { tmux capture-pane -p -t "$E2E_SESSION"; }

e2e_fail() {
    echo "---- pane ----"
    e2e_capture
    echo "--------------"
    echo "FAIL: $*"
    exit 1
}

e2e_wait() {
    local text="$1" secs="${2:-10}" i
    for ((i = 0; i < secs * 10; i++)); do
        if e2e_capture | grep -qF -- "$text"; then return 0; fi
        sleep 0.1
    done
    e2e_fail "did not see '$text' within ${secs}s"
}
