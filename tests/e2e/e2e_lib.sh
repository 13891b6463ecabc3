# Helpers for end-to-end tests: a program runs in a detached tmux session of 80 x 25.
#   e2e_start NAME COMMAND...   start the program (the session is killed on exit)
#   e2e_keys KEYS...            tmux send-keys (names such as Enter, Escape, F2, M-b, C-v)
#   e2e_type TEXT               types literal text
#   e2e_wait TEXT [SECONDS]     waits until the pane shows TEXT (default 10 s); fails otherwise
#   e2e_capture                 prints the pane
#   e2e_fail MESSAGE            prints the pane and the message, exits 1
#   e2e_demo_tree BUILD SRC     checks the programs are built and makes a demo data tree in a fresh
#                               folder $WORK (removed on exit with every session started here)
#   e2e_launch NAME             starts kx_a for firm A through the launch command on the demo tree
#   e2e_login [TEXT]            logs in as the administrator and waits for the top menu (or TEXT)
#   e2e_leave                   from a sub menu: Esc to the top menu, Esc, "Y"; waits for the end
E2E_SESSION=""
E2E_SESSIONS=()

e2e_start() {
    E2E_SESSION="kx_e2e_$1_$$"
    shift
    tmux kill-session -t "$E2E_SESSION" 2>/dev/null || true
    tmux new-session -d -s "$E2E_SESSION" -x 80 -y 25 \
        "env TERM=screen-256color LANG=C.UTF-8 $*; echo E2E-PROGRAM-ENDED; sleep 30"
    E2E_SESSIONS+=("$E2E_SESSION")
    trap e2e_cleanup EXIT
}

e2e_cleanup() {
    local s
    for s in "${E2E_SESSIONS[@]}"; do tmux kill-session -t "$s" 2>/dev/null || true; done
    if [ -n "${WORK:-}" ]; then rm -rf "$WORK"; fi
}

e2e_demo_tree() {
    E2E_BUILD="$1"
    E2E_SRC="$2"
    command -v tmux >/dev/null || { echo "tmux is not installed"; exit 1; }
    local p
    for p in programs/kx_a tools/dorvu tools/fenwick tools/rar; do
        [ -x "$E2E_BUILD/$p" ] || { echo "$p not built"; exit 1; }
    done
    WORK="$(mktemp -d)"
    trap e2e_cleanup EXIT
    export KX_SECRET_FILE="$WORK/secret/secret"
    export KX_STANDIN_LOG="$WORK/standin.log"
    export KX_DATA_DIR="$E2E_SRC/data"
    # The demo without its saved bills unless the journey asks for them (E2E_DEMO_FLAGS="").
    "$E2E_BUILD/tools/dorvu" demo "$WORK/demo" ${E2E_DEMO_FLAGS---without-bills} >/dev/null
}

# A firm B of its own beside the demo firm, for one year from 1 April, with the demo firm's accounts
# and code book and empty books, so that no sample posting moves a worked example's figures.
# Sets ROOT, DEMO (the demo firm's folder), SUFFIX, YEAR and FIRM. Argument: the firm's name.
e2e_own_firm() {
    ROOT="$WORK/demo/kx"
    DEMO="$(dirname "$(find "$ROOT" -mindepth 2 -iname btemp.dbf | head -1)")"
    SUFFIX="$(basename "$DEMO" | sed -E 's/^a//')"
    YEAR="20${SUFFIX:0:2}"
    "$E2E_BUILD/tools/dorvu" firm --root "$ROOT" --letter B --name "$1" --folder "B$SUFFIX" \
        --from "${YEAR}0401" --to "$((YEAR + 1))0331" >/dev/null
    FIRM="$(find "$ROOT" -maxdepth 1 -iname "b$SUFFIX" | head -1)"
    [ -d "$FIRM" ] || e2e_fail "firm B was not made"
    local t
    for t in master sysfirm customer area area1; do cp "$DEMO/$t.dbf" "$FIRM/$t.dbf"; done
}

# The outside stand-ins are found on the PATH, as an installation finds its programs.
e2e_launch() {
    e2e_start "$1" "PATH=$E2E_BUILD/tools:\$PATH KX_SECRET_FILE=$KX_SECRET_FILE KX_STANDIN_LOG=$KX_STANDIN_LOG m_vl=A" \
        bash "$E2E_SRC/tools/launch.sh" --build "$E2E_BUILD" --prog "$WORK/demo/kx" --drive-c "$WORK/demo" -- A
}

e2e_login() {
    e2e_wait "User-code:"
    e2e_type "0"
    e2e_wait "Enter administrator pass-word"
    e2e_type "demo"
    e2e_keys Enter
    e2e_wait "${1:-Despatch}" 20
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

e2e_leave() {
    e2e_keys Escape
    sleep 0.5
    e2e_keys Escape
    e2e_wait "Attention please !"
    e2e_type "Y"
    e2e_wait "E2E-PROGRAM-ENDED"
}
