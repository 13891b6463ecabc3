#!/usr/bin/env bash
# The print-format designer through the real programs: Others > "D.Output Formats" hands the row to
# the back-office program, which opens the format list at the same firm and user without a log-in;
# Tab finds the trial balance's format "010"/"1", Ins with "Repeat Format" makes "010A" with the
# same lines, F10 shows its preview, and Esc hands back to the main program on the same row.
# Arguments: build folder, source folder.
set -euo pipefail
BUILD="$1"
SRC="$2"
source "$SRC/tests/e2e/e2e_lib.sh"
[ -x "$BUILD/programs/kx_a0" ] || { echo "programs/kx_a0 not built"; exit 1; }
e2e_demo_tree "$BUILD" "$SRC"
e2e_launch designer
e2e_login
e2e_type "O"
e2e_wait "D.Output Formats"
e2e_type "D"
# The back-office program: the format list, no log-in box.
e2e_wait "Select format for change" 20
e2e_capture | grep -qF "User-code:" && e2e_fail "the back-office program asked for a log-in"
e2e_capture | grep -qF "<Ins>=Add New" || e2e_fail "key help of the format list"
# Tab: report 010, format 1.
e2e_step Tab
e2e_wait "Report no. :"
e2e_text "010"
e2e_wait "Format code:"
e2e_text "1"
e2e_wait "Select format for change"
e2e_capture | grep -qE "010 *.1 *.TRIAL BALANCE" || e2e_fail "the list does not stand on 010/1"
# Ins: a new format under the first free letter, its lines repeated.
e2e_step IC
e2e_wait "Press <Y> to insert new format"
e2e_step "Y"
e2e_wait "Report name  :"
e2e_step C-y
e2e_text "TRIAL BALANCE COPY"
e2e_step Enter
e2e_wait "Repeat Format:"
e2e_step "Y"
e2e_wait "TRIAL BALANCE COPY"
e2e_capture | grep -qE "010 *.A *.TRIAL BALANCE COPY" || e2e_fail "the new format 010A is not listed"
# F10: the preview of the new format, shown by the firm's outside text viewer until Esc.
e2e_keys F10
e2e_wait "preview.txt" 30
e2e_wait "TRIAL BALANCE AS ON"
e2e_step Escape
e2e_wait "Select format for change"
PREVIEW="$(find "$WORK/demo/kx" -iname preview.txt | head -1)"
[ -n "$PREVIEW" ] || e2e_fail "no preview.txt"
grep -qF "TRIAL BALANCE AS ON" "$PREVIEW" || e2e_fail "the preview lacks the heading: $(cat "$PREVIEW")"
grep -qiF "preview.txt" "$KX_STANDIN_LOG" || e2e_fail "the preview was not shown"
# The new format's lines are the trial balance's, under keys of its own.
FIRM="$(basename "$(dirname "$(find "$WORK/demo/kx" -mindepth 2 -iname chforms.dbf | head -1)")")"
lines_of() {
    printf '%s\n' "DBUSEAREA(.T.,,\"C:\\KX\\$FIRM\\CHFORMS\",,.T.)" "DBSETINDEX(\"C:\\KX\\$FIRM\\CHFORMS\")" \
        's := ""' "DBSEEK(\"$1\")" \
        "DBEVAL({|| s := s + SUBSTR(NN,5) + STR(SEQ,4) + TRIM(ND1) + \"|\"},, {|| LEFT(NN,4) == \"$1\"})" 's' |
        KX_DRIVE_C="$WORK/demo" "$BUILD/tools/xbeval" | tail -1
}
[ "$(lines_of 0101 | tr -d ' |')" != "" ] || e2e_fail "no lines of 0101"
[ "$(lines_of 0101)" = "$(lines_of 010A)" ] || e2e_fail "the lines of 010A differ: $(lines_of 010A)"
# Esc: back in the main program on the same row, no flag file left.
e2e_keys Escape
e2e_wait "D.Output Formats" 20
e2e_wait "DEMO TRADERS"
e2e_capture | grep -qF "User-code:" && e2e_fail "the main program asked for a log-in"
e2e_capture | grep -qF "Print-format designer" || e2e_fail "not back on the Output Formats row"
[ ! -e "$WORK/demo/kx/aexitno1.flg" ] || e2e_fail "flag file left while the main program runs"
e2e_leave
[ ! -e "$WORK/demo/kx/aexitno1.flg" ] || e2e_fail "flag file left behind"
