#!/usr/bin/env bash
# Narrowing a list of parties: from the accounts look-up of a party's agent field, F7 opens the
# accounts' selection menu; "State-wise" with the firm's state leaves only that state's parties,
# and "Cancel selection" brings every party back.
# Arguments: build folder, source folder.
set -euo pipefail
BUILD="$1"
SRC="$2"
source "$SRC/tests/e2e/e2e_lib.sh"
e2e_demo_tree "$BUILD" "$SRC"
e2e_launch masters
e2e_login

step() { e2e_step "$@"; }
text() { e2e_text "$1"; }
absent() { if e2e_capture | grep -qF -- "$1"; then e2e_fail "still listed: $1"; fi; }

text "A"
e2e_wait "Dealers Mgmt."
text "B"
e2e_wait "Search alphabets for new/modify dealers"
text "S0002"; step Enter         # a party of another state
step Enter; step Enter          # user code, prefix
e2e_wait "KAVERI DISTRIBUTORS"
# Every answer kept up to the agent.
for _ in $(seq 1 40); do
    e2e_capture | grep -qF "Agent" && break
    step Enter
done
e2e_wait "Agent"
# The agent field's list of accounts, opened at the party's own letters.
text "K"; step Enter
e2e_wait "KAVERI DISTRIBUTORS"
step F7
e2e_wait "State-wise"
step Down; step Down; step Down; step Enter
e2e_wait "MAHARASHTRA"
# The firm's state, Maharashtra: second column, sixth row.
step Right; step Down; step Down; step Down; step Down; step Down
step Enter
text "G"
e2e_wait "State-wise"
step Escape
e2e_wait "SHREE GANESH STORES"
e2e_wait "DECCAN SUPPLIERS"
absent "KAVERI DISTRIBUTORS"
# Cancel selection: every account is listed again.
step F7
e2e_wait "Cancel selection"
for _ in $(seq 1 14); do step Down; done
step Enter
e2e_wait "State-wise"
step Escape
e2e_wait "KAVERI DISTRIBUTORS"
