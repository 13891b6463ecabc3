# Helpers for end-to-end tests: a program runs in a detached tmux session of 80 x 25.
#   e2e_start NAME COMMAND...   start the program (the session is killed on exit)
#   e2e_keys KEYS...            tmux send-keys (names such as Enter, Escape, F2, M-b, C-v)
#   e2e_type TEXT               types literal text
#   e2e_wait TEXT [SECONDS]     waits until the pane shows TEXT (default 10 s, times E2E_WAIT_SCALE);
#                               fails otherwise
#   e2e_step KEYS...            e2e_keys, then waits until the program has taken them (e2e_settle)
#   e2e_text TEXT               e2e_type, then waits until the program has taken it
#   e2e_pause SECONDS           waits without starting a process (between the polls of an event)
#   e2e_until SECONDS COMMAND...  runs COMMAND until it succeeds (a file written, a flag set), at most
#                               SECONDS times E2E_WAIT_SCALE; 1 when it never did
#   e2e_settle [SECONDS]        waits until the program of the session, woken since the last keys were
#                               sent, again waits for a key (default 60 s, times E2E_WAIT_SCALE); fails
#                               otherwise
#   e2e_capture                 prints the pane
#   e2e_fail MESSAGE            prints the pane and the message, exits 1
#   e2e_demo_tree BUILD SRC     checks the programs are built and makes a demo data tree in a fresh
#                               folder $WORK (removed on exit with every session started here)
#   e2e_launch NAME             starts kx_a for firm A through the launch command on the demo tree
#   e2e_login [TEXT]            logs in as the administrator and waits for the top menu (or TEXT)
#   e2e_leave                   from a sub menu: Esc to the top menu, Esc, "Y"; waits for the end
E2E_SESSION=""
E2E_SESSIONS=()
# Every limit of a wait is multiplied by this: a wait ends as soon as what it waits for shows, so
# the limit only says when a journey has stopped for good, and a machine busy with other work
# (a second suite, a build) may take many times as long as an idle one to draw a screen. The
# longest wait (a settle of 60 s) still ends within the five minutes a journey is given.
E2E_WAIT_SCALE="${E2E_WAIT_SCALE:-4}"
declare -A E2E_PANE_PIDS=()

e2e_start() {
    E2E_SESSION="kx_e2e_$1_$$"
    shift
    tmux kill-session -t "$E2E_SESSION" 2>/dev/null || true
    # The installation data folder goes on the command line: a tmux server started by an earlier
    # run would otherwise hand its own environment to the session.
    tmux new-session -d -s "$E2E_SESSION" -x 80 -y 25 \
        "env TERM=screen-256color LANG=C.UTF-8 ${KX_DATA_DIR:+KX_DATA_DIR=$KX_DATA_DIR} $*; echo E2E-PROGRAM-ENDED; sleep 30"
    E2E_SESSIONS+=("$E2E_SESSION")
    E2E_PANE_PIDS[$E2E_SESSION]=""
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
    # What the tool said is shown only when it failed: a journey must not end without a word.
    local said
    said="$("$E2E_BUILD/tools/dorvu" demo "$WORK/demo" ${E2E_DEMO_FLAGS---without-bills} 2>&1)" ||
        { echo "$said"; echo "FAIL: the demo tree was not made"; exit 1; }
}

# A firm B (or the letter given second) of its own beside the demo firm, for one year from 1 April,
# with the demo firm's accounts and code book and empty books, so that no sample posting moves a
# worked example's figures. Sets ROOT, DEMO (the demo firm's folder), SUFFIX, YEAR and FIRM.
# Arguments: the firm's name, the firm's letter (default B).
e2e_own_firm() {
    local letter="${2:-B}"
    ROOT="$WORK/demo/kx"
    DEMO="$(dirname "$(find "$ROOT" -mindepth 2 -iname btemp.dbf -ipath "$ROOT/a*" | head -1)")"
    SUFFIX="$(basename "$DEMO" | sed -E 's/^a//')"
    YEAR="20${SUFFIX:0:2}"
    "$E2E_BUILD/tools/dorvu" firm --root "$ROOT" --letter "$letter" --name "$1" --folder "$letter$SUFFIX" \
        --from "${YEAR}0401" --to "$((YEAR + 1))0331" >/dev/null
    FIRM="$(find "$ROOT" -maxdepth 1 -iname "${letter,,}$SUFFIX" | head -1)"
    [ -d "$FIRM" ] || e2e_fail "firm $letter was not made"
    local t
    for t in master sysfirm customer area area1; do cp "$DEMO/$t.dbf" "$FIRM/$t.dbf"; done
}

# The outside stand-ins are found on the PATH, as an installation finds its programs.
e2e_launch() {
    e2e_start "$1" "PATH=$E2E_BUILD/tools:\$PATH KX_SECRET_FILE=$KX_SECRET_FILE KX_STANDIN_LOG=$KX_STANDIN_LOG m_vl=A" \
        bash "$E2E_SRC/tools/launch.sh" --build "$E2E_BUILD" --prog "$WORK/demo/kx" --drive-c "$WORK/demo" -- A
}

# YEAR: the year the demo firm's year starts in (April of this year or the last).
e2e_demo_year() {
    YEAR=$(date +%Y)
    [ "$(date +%m)" -ge 4 ] || YEAR=$((YEAR - 1))
}

# The same with drive D: mapped too, where the GST returns keep their default folders.
e2e_launch_returns() {
    e2e_start "$1" "PATH=$E2E_BUILD/tools:\$PATH KX_SECRET_FILE=$KX_SECRET_FILE KX_STANDIN_LOG=$KX_STANDIN_LOG m_vl=A" \
        bash "$E2E_SRC/tools/launch.sh" --build "$E2E_BUILD" --prog "$WORK/demo/kx" --drive-c "$WORK/demo" \
        --drive-d "$WORK/demo/d" -- A
}

# The GST returns menu from the statements menu: "M.GST-Reports", past the warning.
e2e_gst_menu() {
    e2e_type "M"
    e2e_wait "Warning !" 20
    e2e_type "Y"
    e2e_wait "Details of outwards supplies of goods or services"
}

e2e_login() {
    e2e_wait "User-code:"
    e2e_type "0"
    e2e_wait "Enter administrator pass-word"
    e2e_type "demo"
    e2e_keys Enter
    e2e_wait "${1:-Despatch}" 20
}

e2e_keys() {
    e2e_mark
    tmux send-keys -t "$E2E_SESSION" "$@"
}
e2e_type() {
    e2e_mark
    tmux send-keys -t "$E2E_SESSION" -l "$1"
}
e2e_step() {
    e2e_keys "$@"
    e2e_settle
}
e2e_text() {
    e2e_type "$1"
    e2e_settle
}

# The program of the session: the first process below the pane's shell that is not a shell (of
# the session or of the launch command) nor a sleep or env; stand-ins it runs are its children.
# Sets E2E_PID (blank when the program has ended); only /proc is read, no process is started.
e2e_program_pid() {
    local pid="${E2E_PANE_PIDS[$E2E_SESSION]:-}" comm children child
    E2E_PID=""
    if [ -z "$pid" ]; then
        pid="$(tmux display-message -p -t "$E2E_SESSION" '#{pane_pid}' 2>/dev/null)" || return 0
        E2E_PANE_PIDS[$E2E_SESSION]="$pid"
    fi
    while [ -n "$pid" ]; do
        read -r comm 2>/dev/null <"/proc/$pid/comm" || return 0
        case "$comm" in bash | sh | env | sleep | timeout) ;; *)
            E2E_PID="$pid"
            return 0
            ;;
        esac
        children=""
        for child in /proc/"$pid"/task/*/children; do
            read -r -a children 2>/dev/null <"$child" && [ "${#children[@]}" -gt 0 ] && break
        done
        pid="${children[0]:-}"
    done
}

# Sets E2E_SWITCHES to the number of times process $1 has gone to sleep or been put off the
# processor.
e2e_switches() {
    local key value
    E2E_SWITCHES=0
    while read -r key value; do
        case "$key" in voluntary_ctxt_switches: | nonvoluntary_ctxt_switches:) E2E_SWITCHES=$((E2E_SWITCHES + value)) ;; esac
    done 2>/dev/null <"/proc/$1/status" || true
}

# Remembers, before keys are sent, the program and how often it has slept so far.
E2E_MARK_PID=""
E2E_MARK_SWITCHES=0
e2e_mark() {
    e2e_program_pid
    E2E_MARK_PID="$E2E_PID"
    E2E_MARK_SWITCHES=0
    if [ -n "$E2E_MARK_PID" ]; then
        e2e_switches "$E2E_MARK_PID"
        E2E_MARK_SWITCHES="$E2E_SWITCHES"
    fi
}

# System calls in which a program sleeps waiting for its terminal: read, poll, select and their kin.
case "$(uname -m)" in
    aarch64) E2E_INPUT_CALLS=" 63 72 73 22 " E2E_READ_CALL=63 E2E_POLL_CALL="" ;;
    *) E2E_INPUT_CALLS=" 0 7 23 232 270 271 281 " E2E_READ_CALL=0 E2E_POLL_CALL=7 ;;
esac

# True (0) when process $1 sleeps in a call that waits for input (or has ended), 1 when it does
# not, 2 when it sleeps but its call cannot be read (a system that bars /proc/PID/syscall of a
# process that is not a child). A poll of a few milliseconds is the console reading the rest of
# a key's sequence after an Escape, not a wait.
e2e_waits_for_input() {
    local state call fds nfds timeout rest
    [ -r "/proc/$1/stat" ] || return 0
    read -r _ _ state rest 2>/dev/null <"/proc/$1/stat" || return 0
    [ "$state" = S ] || return 1
    [ -z "${E2E_NO_SYSCALL:-}" ] || return 2
    read -r call fds nfds timeout rest 2>/dev/null <"/proc/$1/syscall" || return 2
    [[ "$E2E_INPUT_CALLS" == *" $call "* ]] || return 1
    # A read of a file or a pipe (a stand-in's answer) is no wait for a key: the keys come on 0.
    if [ "$call" = "$E2E_READ_CALL" ] && [ "$fds" != 0x0 ]; then return 1; fi
    if [ "$call" = "$E2E_POLL_CALL" ] && [ "${#timeout}" -lt 10 ] && ((timeout < 100)); then return 1; fi
    return 0
}

# Waits SECONDS without starting a process (a read of a pipe that nothing writes, timed out).
e2e_pause() {
    if [ -z "${E2E_IDLE_FD:-}" ]; then exec {E2E_IDLE_FD}<> <(:); fi
    read -r -t "$1" -u "$E2E_IDLE_FD" _ || true
}

# Where the call cannot be read, the program waits for a key when, woken since the keys, it has
# slept on without waking through several polls (a retry loop or a busy program wakes meanwhile).
e2e_settle() {
    local secs=$((${1:-60} * E2E_WAIT_SCALE)) pid="$E2E_MARK_PID" i rc quiet=0 last=""
    [ -n "$pid" ] || return 0
    for ((i = 0; i < secs * 100; i++)); do
        [ -d "/proc/$pid" ] || return 0
        e2e_switches "$pid"
        if [ "$E2E_SWITCHES" != "$E2E_MARK_SWITCHES" ]; then
            rc=0
            e2e_waits_for_input "$pid" || rc=$?
            [ "$rc" = 0 ] && return 0
            if [ "$rc" = 2 ] && [ "$E2E_SWITCHES" = "$last" ]; then
                quiet=$((quiet + 1))
                [ "$quiet" -ge 4 ] && return 0
            else
                quiet=0
            fi
            last="$E2E_SWITCHES"
        fi
        e2e_pause 0.01
    done
    e2e_fail "the program did not come back for a key within ${secs}s"
}

e2e_capture() { tmux capture-pane -p -t "$E2E_SESSION"; }

e2e_fail() {
    echo "---- pane ----"
    e2e_capture
    echo "--------------"
    echo "FAIL: $*"
    exit 1
}

e2e_wait() {
    local text="$1" secs=$((${2:-10} * E2E_WAIT_SCALE)) i
    for ((i = 0; i < secs * 10; i++)); do
        [[ "$(e2e_capture)" == *"$text"* ]] && return 0
        e2e_pause 0.1
    done
    e2e_fail "did not see '$text' within ${secs}s"
}

e2e_until() {
    local secs=$(($1 * E2E_WAIT_SCALE)) i
    shift
    for ((i = 0; i < secs * 10; i++)); do
        "$@" && return 0
        e2e_pause 0.1
    done
    return 1
}

e2e_leave() {
    e2e_step Escape
    e2e_keys Escape
    e2e_wait "Attention please !"
    e2e_type "Y"
    e2e_wait "E2E-PROGRAM-ENDED"
}

# e2e_value LINE...: the value of the last of the lines, read by the evaluator on firm A of the demo
# tree while the programs run, blanks taken out.
e2e_value() {
    local script="$WORK/value.txt"
    printf '%s\n' "$@" >"$script"
    (cd "$WORK/demo/kx" && KX_DRIVE_C="$WORK/demo" m_vl=A "$BUILD/tools/kxeval" --firm A "$script" 2>/dev/null |
        tail -1 | tr -d ' ')
}

# e2e_expect COMMAND [ARG...] WANTED: the figure the command prints is WANTED, to the paisa.
e2e_expect() {
    local got
    got="$("${@:1:$#-1}")"
    [ -n "$got" ] || e2e_fail "no figure read by $*"
    [ "$(printf '%.2f' "$got")" = "$(printf '%.2f' "${*: -1}")" ] || e2e_fail "${*:1:$#-1} is $got, wanted ${*: -1}"
}

# e2e_bill_line ITEM QUANTITY [NAME]: a new line of the sales grid at the item's master rate, which
# asks no master-rate question. An item given by search letters (under five characters) is taken
# from the list of items they open, which starts at NAME.
e2e_bill_line() {
    e2e_step Enter
    e2e_wait "Enter Item code or search letters"
    if [ "${#1}" -lt 5 ]; then
        e2e_text "$1"; e2e_step Enter
        e2e_wait "$3"
        e2e_step Enter
    else
        e2e_text "$1"
    fi
    e2e_wait "Enter Goods a/c code"
    e2e_step Enter
    e2e_wait "Enter quantity in NOS"
    e2e_text "$2"; e2e_step Enter
    e2e_wait "Enter Rate in Rs."
    e2e_step Enter
    e2e_wait "Enter Discount Rate in percent"
    e2e_step Enter
}
