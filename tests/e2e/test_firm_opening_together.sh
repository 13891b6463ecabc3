#!/usr/bin/env bash
# Copies that open one firm at the same moment: four evaluators open firm A of the demo tree at
# once (kxeval --firm A, real processes, each probing the machine and making sysmain's index
# afresh when it is alone), twenty rounds; no opening is refused, no copy works in the firm
# folder (each takes a work folder of its own) and no probe file is left behind.
# Arguments: build folder, source folder.
set -euo pipefail
BUILD="$1"
SRC="$2"
source "$SRC/tests/e2e/e2e_lib.sh"
e2e_demo_tree "$BUILD" "$SRC"
KX="$WORK/demo/kx"
printf '%s\n' 'XDI' 'YDI' >"$WORK/open.txt"

refused=0
declare -A folders=()
for ((round = 1; round <= 20; round++)); do
    pids=()
    for ((c = 1; c <= 4; c++)); do
        (cd "$KX" && PATH="$BUILD/tools:$PATH" KX_DRIVE_C="$WORK/demo" m_vl=A \
            "$BUILD/tools/kxeval" --firm A "$WORK/open.txt" >"$WORK/out.$c" 2>"$WORK/err.$c") &
        pids+=("$!")
    done
    for ((c = 1; c <= 4; c++)); do
        if ! wait "${pids[$((c - 1))]}"; then
            refused=$((refused + 1))
            echo "round $round, copy $c refused: $(cat "$WORK/err.$c")"
        fi
    done
    for ((c = 1; c <= 4; c++)); do
        xdi="$(head -1 "$WORK/out.$c")"
        ydi="$(tail -1 "$WORK/out.$c")"
        [ -z "$ydi" ] || [ "$ydi" != "$xdi" ] || e2e_fail "round $round: copy $c works in the firm folder"
        [ -z "$ydi" ] || folders["$ydi"]=1
    done
done
[ "$refused" -eq 0 ] || e2e_fail "$refused of 80 openings refused"
# No probe file is left behind.
[ -z "$(find "$WORK/demo" -iname 'fenwick*.txt')" ] || e2e_fail "probe files left: $(find "$WORK/demo" -iname 'fenwick*.txt')"
echo "PASS: 80 openings, work folders ${!folders[*]}"
