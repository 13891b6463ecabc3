# Helpers for end-to-end tests: a program runs in a detached tmux session of 80 x 25.
#   e2e_start NAME COMMAND...   start the program (the session is killed on exit)
#   e2e_keys KEYS...            tmux send-keys (names such as Enter, Escape, F2, M-b, C-v), once the
#                               program has taken the keys sent before (a few seconds at most)
#   e2e_type TEXT               types literal text, the same way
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
# Every limit of a wait is multiplied by this: a wait ends as soon as what it waits for shows, so
# the limit only says when a journey has stopped for good, and a machine busy with other work
# (a second suite, a build) may take many times as long as an idle one to draw a screen. The
# longest wait (a settle of 60 s) still ends within the five minutes a journey is given.
E2E_WAIT_SCALE="${E2E_WAIT_SCALE:-4}"
declare -A E2E_PANE_PIDS=()

e2e_start() {
    E2E_SESSION="kx_e2e_$1_$$"
    shift
    # A tmux server of the journey's own (its socket in a folder of its own): journeys running at
    # once never meet in one server, and the client of each (below) is alone in its server.
    if [ -z "${E2E_TMUX_DIR:-}" ]; then
        E2E_TMUX_DIR="$(mktemp -d)"
        export TMUX_TMPDIR="$E2E_TMUX_DIR"
    fi
    tmux kill-session -t "$E2E_SESSION" 2>/dev/null || true
    # The installation data folder goes on the command line: a tmux server started by an earlier
    # run would otherwise hand its own environment to the session.
    tmux new-session -d -s "$E2E_SESSION" -x 80 -y 25 \
        "env TERM=screen-256color LANG=C.UTF-8 ${KX_DATA_DIR:+KX_DATA_DIR=$KX_DATA_DIR} $*; echo E2E-PROGRAM-ENDED; sleep 30"
    E2E_PANE_PIDS[$E2E_SESSION]=""
    trap e2e_cleanup EXIT
    e2e_ctl_open
}

# One tmux client in control mode (tmux -C) takes the keys and the looks at the pane as command
# lines on a pipe, instead of a tmux process started for each: a journey sends hundreds of keys,
# and on a busy machine each process start cost more than the program under test. The client
# sits in a quiet session of its own (no output of the journey's sessions comes to it, their
# size stays as made). Its answers go to a file, read a block at a time (the shell reads a pipe
# a byte at a time, with a system call or four for each); a look at the pane goes to a file of
# its own the same way. Keys are sent without waiting: the client carries out its lines in
# turn, so a look sent after them sees what they did. Where the client cannot be started or
# stops answering, tmux is run as before.
E2E_CTL_IN=""
E2E_CTL_OUT=""
E2E_CTL_SESSION=""
E2E_CTL_MARK=0
E2E_CTL_PART=""
e2e_ctl_open() {
    [ -z "$E2E_CTL_SESSION" ] || return 0
    E2E_CTL_SESSION="kx_e2e_ctl_$$"
    local out="$E2E_TMUX_DIR/control.out"
    : >"$out"
    coproc E2E_CTL { exec tmux -C new-session -s "$E2E_CTL_SESSION" -x 80 -y 25 "exec sleep 100000" >"$out" 2>/dev/null; }
    # A copy of the pipe's end that a subshell keeps (a subshell loses the coprocess's own).
    exec {E2E_CTL_IN}>&"${E2E_CTL[1]}" {E2E_CTL_OUT}<"$out"
    e2e_ctl_sync || true
}
# Writes a command line to the client; 1 (and the client is given up) when it is gone.
e2e_ctl_send() {
    [ -n "$E2E_CTL_IN" ] || return 1
    trap '' PIPE
    printf '%s\n' "$1" >&"$E2E_CTL_IN" 2>/dev/null || E2E_CTL_IN=""
    trap - PIPE
    [ -n "$E2E_CTL_IN" ]
}
# Sends a line that prints a mark of its own (the shell that sends it, as a look in a pipeline is
# a shell of its own, and a count) and reads the answers up to it: every line sent before has
# then been carried out. 1 (and the client is given up) when the mark does not come.
e2e_ctl_sync() {
    E2E_CTL_MARK=$((E2E_CTL_MARK + 1))
    local mark="E2E-MARK-$BASHPID-$E2E_CTL_MARK" line end
    e2e_ctl_send "display-message -p $mark" || return 1
    end=$((SECONDS + 15 * E2E_WAIT_SCALE))
    while :; do
        # A line the client is still writing is read in part at the end of the file: kept, and
        # put before the rest of it.
        while IFS= read -r line <&"$E2E_CTL_OUT"; do
            line="$E2E_CTL_PART$line"
            E2E_CTL_PART=""
            [ "$line" = "$mark" ] && return 0
        done
        E2E_CTL_PART+="$line"
        ((SECONDS < end)) || break
        e2e_pause 0.001
    done
    E2E_CTL_IN=""
    return 1
}
# Runs one tmux command (its words as arguments) through the client when each word is plain,
# else as a tmux process of its own.
e2e_tmux() {
    local w
    if [ -n "$E2E_CTL_IN" ]; then
        for w in "$@"; do [[ "$w" =~ ^[A-Za-z0-9_.-]+$ ]] || break; done
        if [[ "$w" =~ ^[A-Za-z0-9_.-]+$ ]] && e2e_ctl_send "$*"; then return 0; fi
    fi
    tmux "$@"
}

# The journey's tmux server ends with every session in it, the client's too.
e2e_cleanup() {
    if [ -n "${E2E_TMUX_DIR:-}" ]; then
        tmux kill-server 2>/dev/null || true
        rm -rf "$E2E_TMUX_DIR"
    fi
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
    e2e_tmux send-keys -t "$E2E_SESSION" "$@"
}
e2e_type() {
    e2e_mark
    # Through the client the text goes as its bytes (send-keys -H), which need no quoting.
    local LC_ALL=C i hex=()
    for ((i = 0; i < ${#1}; i++)); do printf -v 'hex[i]' '%02x' "'${1:i:1}"; done
    if [ "${#hex[@]}" -gt 0 ] && e2e_tmux send-keys -t "$E2E_SESSION" -H "${hex[@]}"; then return 0; fi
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
# the session or of the launch command) nor a sleep, env or the launch command's find of a flag
# file; stand-ins it runs are its children. Sets E2E_PID (blank when no program runs: it has
# ended, or one hands over to the next) and E2E_ENDED (1 when the pane's command has ended: its
# shell sleeps, or the pane is gone); only /proc is read, no process is started.
e2e_program_pid() {
    local pid="${E2E_PANE_PIDS[$E2E_SESSION]:-}" comm children child
    E2E_PID=""
    E2E_ENDED=1
    if [ -z "$pid" ]; then
        pid="$(tmux display-message -p -t "$E2E_SESSION" '#{pane_pid}' 2>/dev/null)" || return 0
        E2E_PANE_PIDS[$E2E_SESSION]="$pid"
    fi
    # The pane's own shell gone: the pane has ended.
    [ -d "/proc/$pid" ] || return 0
    E2E_ENDED=0
    while [ -n "$pid" ]; do
        read -r comm 2>/dev/null <"/proc/$pid/comm" || return 0
        case "$comm" in
            sleep)
                E2E_ENDED=1
                return 0
                ;;
            bash | sh | env | timeout | find) ;;
            *)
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

# Sets E2E_SWITCHES to the number of times process $1 has been put on a processor (woken from a
# sleep or given its turn again): the last figure of its one-line scheduler record, or, where
# the kernel keeps none, the switches its status lists (read a byte at a time: a thousand
# calls where the record takes one).
e2e_switches() {
    local key value runs
    E2E_SWITCHES=0
    if read -r _ _ runs 2>/dev/null <"/proc/$1/schedstat" && [ -n "$runs" ]; then
        E2E_SWITCHES="$runs"
        return 0
    fi
    while read -r key value; do
        case "$key" in voluntary_ctxt_switches: | nonvoluntary_ctxt_switches:) E2E_SWITCHES=$((E2E_SWITCHES + value)) ;; esac
    done 2>/dev/null <"/proc/$1/status" || true
}

# Remembers, before keys are sent, the program and how often it has slept so far. Keys sent
# before and not waited for are let in first: the program takes them and waits for a key again
# (a few seconds at most, times E2E_WAIT_SCALE, without failing). Sent on at once, they would
# reach it while it is still busy with the last ones, and a program that clears the keys typed
# ahead as it comes to its next screen would drop them.
E2E_MARK_PID=""
E2E_MARK_SWITCHES=0
E2E_PENDING=""
e2e_let_in() {
    if [ -n "$E2E_PENDING" ]; then e2e_await "$E2E_WAIT_SCALE" || true; fi
}
e2e_mark() {
    e2e_let_in
    E2E_PENDING=1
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

# The pause before poll $1 of a wait: short at first, as a program mostly answers a key at once,
# then longer, so that a program busy for seconds is not watched a hundred times a second.
e2e_poll_pause() {
    if (($1 < 10)); then
        e2e_pause 0.01
    elif (($1 < 30)); then
        e2e_pause 0.02
    else
        e2e_pause 0.05
    fi
}

# Waits up to $1 seconds until the program of the session, woken since the last keys were sent,
# again waits for a key: 0 when it does (or the pane's command has ended), 1 when the time ran
# out. Where the call cannot be read, the program waits for a key when, woken since the keys, it
# has slept on without waking through several polls (a retry loop or a busy program wakes
# meanwhile). A program that ended on the keys may have handed over to the next (the launch
# command starts it): then the wait goes on until that one waits for a key.
e2e_await() {
    local pid="$E2E_MARK_PID" i rc quiet=0 last="" end=$((SECONDS + $1))
    E2E_PENDING=""
    for ((i = 0; SECONDS < end; i++)); do
        if [ -z "$pid" ] || [ ! -d "/proc/$pid" ]; then
            e2e_program_pid
            [ "$E2E_ENDED" = 1 ] && return 0
            if [ -n "$E2E_PID" ] && [ "$E2E_PID" != "$E2E_MARK_PID" ]; then
                # The next program: from its start, every wake counts.
                pid="$E2E_PID"
                E2E_MARK_PID="$pid"
                E2E_MARK_SWITCHES=-1
            else
                pid=""
            fi
        fi
        if [ -n "$pid" ]; then
            e2e_switches "$pid"
            if [ "$E2E_SWITCHES" != "$E2E_MARK_SWITCHES" ]; then
                rc=0
                e2e_waits_for_input "$pid" || rc=$?
                if [ "$rc" = 0 ]; then
                    # Gone meanwhile: the next turn looks for the program that follows.
                    [ -d "/proc/$pid" ] || continue
                    return 0
                fi
                if [ "$rc" = 2 ] && [ "$E2E_SWITCHES" = "$last" ]; then
                    quiet=$((quiet + 1))
                    [ "$quiet" -ge 4 ] && return 0
                else
                    quiet=0
                fi
                last="$E2E_SWITCHES"
            fi
        fi
        e2e_poll_pause "$i"
    done
    return 1
}

e2e_settle() {
    local secs=$((${1:-60} * E2E_WAIT_SCALE))
    e2e_await "$secs" || e2e_fail "the program did not come back for a key within ${secs}s"
}

# Sets E2E_SCREEN to what the pane shows (through the client when it is there: the pane to a
# buffer, the buffer to a file, which is empty when the pane could not be read).
e2e_screen() {
    local file="$E2E_TMUX_DIR/screen" lines
    if [ -n "$E2E_CTL_IN" ] && [[ "$E2E_SESSION" =~ ^[A-Za-z0-9_.-]+$ ]]; then
        : >"$file"
        if e2e_ctl_send "capture-pane -t $E2E_SESSION -b e2e-screen ; save-buffer -b e2e-screen $file" &&
            e2e_ctl_sync && [ -s "$file" ]; then
            mapfile -t lines <"$file"
            local IFS=$'\n'
            E2E_SCREEN="${lines[*]}"
            return 0
        fi
    fi
    E2E_SCREEN="$(tmux capture-pane -p -t "$E2E_SESSION"; echo .)"
    E2E_SCREEN="${E2E_SCREEN%.}"
    E2E_SCREEN="${E2E_SCREEN%$'\n'}"
}
# What the pane shows once the terminal has taken all the program has written: the program may
# wait for a key while tmux has yet to read the rest of its screen, and each look is answered in
# a turn of tmux's loop that also reads the program's output, so two looks alike in a row show
# a screen drawn to its end (or one still being drawn at length, which a wait then waits out).
# Keys sent and not waited for are let in first, as for a wait.
e2e_capture() {
    local previous i
    e2e_let_in
    e2e_screen
    for ((i = 0; i < 50; i++)); do
        previous="$E2E_SCREEN"
        e2e_pause 0.01
        e2e_screen
        [ "$E2E_SCREEN" = "$previous" ] && break
    done
    # Read by a grep -q, which may stop reading at its first match: the rest of the screen is then
    # not written (no pipe signal ends the look as failed under pipefail).
    trap '' PIPE
    printf '%s\n' "$E2E_SCREEN" 2>/dev/null || true
    trap - PIPE
}

e2e_fail() {
    echo "---- pane ----"
    e2e_capture
    echo "--------------"
    echo "FAIL: $*"
    exit 1
}

# After a text shows, lets the program finish drawing the screen it is on: waits (a few seconds
# at most, times E2E_WAIT_SCALE, without failing) until it waits for a key, the pane's command
# has ended, or it is found busy at something else all that time (a long job, a stand-in it
# waits for). A program handing over to the next is followed to that one.
e2e_drawn() {
    local i end
    end=$((SECONDS + E2E_WAIT_SCALE))
    for ((i = 0; SECONDS < end; i++)); do
        e2e_program_pid
        [ "$E2E_ENDED" = 1 ] && return 0
        if [ -n "$E2E_PID" ] && e2e_waits_for_input "$E2E_PID" && [ -d "/proc/$E2E_PID" ]; then return 0; fi
        e2e_poll_pause "$i"
    done
    return 0
}

# Keys sent and not waited for are let in first (as before the next keys), so that a screen
# the program leaves on them, or a program that hands over on them, is not taken for the next.
e2e_wait() {
    local text="$1" secs=$((${2:-10} * E2E_WAIT_SCALE)) i end
    e2e_let_in
    end=$((SECONDS + secs))
    for ((i = 0; SECONDS < end; i++)); do
        e2e_screen
        if [[ "$E2E_SCREEN" == *"$text"* ]]; then
            e2e_drawn
            return 0
        fi
        e2e_poll_pause "$i"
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
