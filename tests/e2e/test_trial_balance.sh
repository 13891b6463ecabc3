#!/usr/bin/env bash
# The trial balance as a new user finds it: Finals, "A.Trial Balance" hands over to the reports
# program without a log-in; the proposed dates, DISK, group-wise, detail, all entries, the built-in
# layout and a TXT file; the file's totals agree, debit with credit, and the main program is back
# on the Finals menu.
# Arguments: build folder, source folder.
set -euo pipefail
BUILD="$1"
SRC="$2"
source "$SRC/tests/e2e/e2e_lib.sh"
[ -x "$BUILD/programs/kx_a00" ] || { echo "programs/kx_a00 not built"; exit 1; }
e2e_demo_tree "$BUILD" "$SRC"
e2e_launch trial
e2e_login
e2e_type "F"
e2e_wait "A.Trial Balance"
e2e_type "A"
e2e_wait "Enter start date" 20
e2e_capture | grep -qF "User-code:" && e2e_fail "the reports program asked for a log-in"
e2e_keys Enter
e2e_wait "Enter ending date"
e2e_keys Enter
e2e_wait "VIEW"
e2e_keys Right Enter
e2e_wait "Group-wise"
e2e_keys Enter
e2e_wait "Detail"
e2e_keys Enter
e2e_wait "Seriewise"
e2e_keys Enter
e2e_wait "**Default Format**"
e2e_keys Enter
e2e_wait "File Name"
e2e_settle
e2e_keys Enter
e2e_wait "PRN"
e2e_keys Right Enter
# The file is shown by the text viewer until Esc, then the main program is back.
e2e_wait "TRIAL.txt" 30
e2e_step Escape
e2e_wait "Trial balance" 20
e2e_wait "A.Trial Balance" 20
file="$(find "$WORK/demo" -iname 'trial.txt' | head -1)"
[ -n "$file" ] || e2e_fail "no trial.txt written"
totals="$(grep -a 'Totals:' "$file" | tail -1 | tr -d '\r')"
read -r _ od oc cd cc <<<"$(echo "$totals" | tr -s ' ')"
[ "$od" = "$oc" ] || e2e_fail "openings disagree: $totals"
[ "$cd" = "$cc" ] || e2e_fail "closings disagree: $totals"
grep -aqF "TRIAL BALANCE FROM" "$file" || e2e_fail "no heading in the file"
e2e_wait "DEMO TRADERS"
e2e_capture | grep -qF "User-code:" && e2e_fail "the main program asked for a log-in"
e2e_leave
