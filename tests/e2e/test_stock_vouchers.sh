#!/usr/bin/env bash
# Stock vouchers from Others > B.Stock Vouchers on a fresh demo tree, as a new user would: a new
# voucher of series A today with a receipt of 10 WIRELESS KEYBOARD and an issue of 4 OPTICAL
# MOUSE in stock head 00001 (a transfer to a godown the firm does not have is refused on the
# way); the list shows it and the items' month totals moved by +10 and -4; reopened, the
# receipt changed to 12 under the same key; cancelled, every total is back.
# Arguments: build folder, source folder.
set -euo pipefail
BUILD="$1"
SRC="$2"
source "$SRC/tests/e2e/e2e_lib.sh"
e2e_demo_tree "$BUILD" "$SRC"
e2e_launch stock
e2e_login

step() { e2e_step "$@"; }
text() { e2e_text "$1"; }

# The month total (credits less debits) of kind "1" of an item in stock head 00001, read by the
# evaluator on the firm while the program runs.
total() {
    local script="$WORK/total.txt"
    printf '%s\n' 'DBUSEAREA(.T., , XDI + "\stock2", "s2", .T.), DBSETINDEX(XDI + "\cde4")' \
        "IF(s2->(DBSEEK(\"1$1\" + \"00001\" + LEFT(DTOS(DATE()), 6))), s2->CRAT - s2->DRAT, 0)" >"$script"
    (cd "$WORK/demo/kx" && KX_DRIVE_C="$WORK/demo" m_vl=A "$BUILD/tools/kxeval" --firm A "$script" 2>/dev/null |
        tail -1 | tr -d ' ')
}
expect_total() {
    local got
    got="$(total "$1")"
    [ -n "$got" ] || e2e_fail "no total read for item $1"
    [ "$(printf '%.3f' "$got")" = "$(printf '%.3f' "$2")" ] || e2e_fail "item $1 total $got, wanted $2"
}

text "O"
e2e_wait "B.Stock Vouchers"
text "B"
e2e_wait "STOCK VOUCHERS"
step Enter
e2e_wait "Enter date of the stock voucher entry"
step Enter
e2e_wait "<New voucher>"
step Enter
e2e_wait "Select Stock Voucher series"
step Enter
e2e_wait "Enter voucher number"
step Enter
e2e_wait "New Entry"
step Enter
e2e_wait "Enter Activity code"
text "R"
e2e_wait "RECEIPT"
text "00003"
e2e_wait "Enter stock a/c code"
step Enter
e2e_wait "Enter net quantity"
text "10"; step Enter
e2e_wait "Enter Brief description"
step Enter
e2e_wait "Confirm entries"
text "Y"
e2e_wait "New Entry"
step Enter
e2e_wait "Enter Activity code"
text "I"
e2e_wait "ISSUE"
text "00004"
e2e_wait "Enter stock a/c code"
step Enter
e2e_wait "Enter net quantity"
text "4"; step Enter
e2e_wait "Enter Brief description"
step Enter
e2e_wait "Confirm entries"
text "Y"
e2e_wait "I 00004"
# A transfer of the receipt to a godown the firm does not have is refused; Esc leaves it.
step Down
step F4
e2e_wait "Enter Activity code"
text "I"
e2e_wait "Enter godown code"
text "D0009"
e2e_wait "Such godown/shop/barnch name does not exists"
step Enter
e2e_wait "Enter godown code"
step Escape
step F3
e2e_wait "Select Stock Voucher series"
step Escape
e2e_wait "Select Stock voucher for correction"
e2e_wait "s0000001"
expect_total 00003 10
expect_total 00004 -4

# Reopened: the receipt becomes 12 under the same key.
step Down
step Enter
e2e_wait "Select Stock Voucher series"
step Enter
e2e_wait "Enter voucher number"
step Enter
e2e_wait "New Entry"
step Down
step Enter
e2e_wait "Enter Activity code"
step Enter
step Enter
step Enter
e2e_wait "Enter net quantity"
text "12"; step Enter
e2e_wait "Enter Brief description"
step Enter
e2e_wait "Confirm entries"
text "Y"
e2e_wait "12.000"
step F3
e2e_wait "Select Stock voucher for correction"
e2e_wait "s0000001 R 00003 12.000"
expect_total 00003 12
expect_total 00004 -4

# Cancelled: the rows are freed and every total is back.
step Delete
e2e_wait "Are you sure for cancellation of voucher press <Y>"
text "Y"
voucher_gone() { ! e2e_capture | grep -qF "s0000001"; }
e2e_until 5 voucher_gone || e2e_fail "the cancelled voucher is still listed"
expect_total 00003 0
expect_total 00004 0
step Escape
e2e_wait "B.Stock Vouchers"
e2e_leave
