#!/usr/bin/env bash
# Others, A (Business Unit) changes the firm from the menu: the firm list comes up, picking firm A
# opens it again and the Others menu returns.
# Arguments: build folder, source folder.
set -euo pipefail
BUILD="$1"
SRC="$2"
source "$SRC/tests/e2e/e2e_lib.sh"
e2e_demo_tree "$BUILD" "$SRC"
e2e_launch firm
e2e_login
e2e_type "O"
e2e_wait "A.Business Unit"
e2e_type "A"
e2e_wait "Select Business Unit"
e2e_capture | grep -qF "Incomplete Module" && e2e_fail "the row is not wired to its procedure"
e2e_step Down
e2e_keys Enter
list_gone() { ! e2e_capture | grep -qF "Select Business Unit"; }
e2e_until 10 list_gone || e2e_fail "the firm list stayed"
e2e_wait "A.Business Unit"
e2e_capture | grep -qF "A:DEMO TRADERS" || e2e_fail "firm A is not open"
e2e_leave
