#!/usr/bin/env bash
# The worked example of bill-wise settlement on a firm of its own (B, made by dorvu firm with the
# demo firm's accounts and code book, so that no sample posting moves its figures). Party P
# (S0999, opening 0) has credit bills B1 of 6,000.00 (1 April) and B2 of 7,000.00 (5 April), a
# running balance of 13,000.00 Dr. A cash receipt of 10,000.00 on 10 April, one credit line
# taken against B1 then B2 in the bill window, settles B1 and leaves 3,000.00 of B2 open; changed
# to 9,000.00 with B2 re-adjusted to 3,000.00, B2 has 4,000.00 open; cancelled, both bills and the
# balance are as they were. The tables are read back by Perl's XBase module.
# Arguments: build folder, source folder.
set -euo pipefail
BUILD="$1"
SRC="$2"
perl -MXBase -e 1 2>/dev/null || { echo "Perl's XBase module is not installed"; exit 1; }
source "$SRC/tests/e2e/e2e_lib.sh"
e2e_demo_tree "$BUILD" "$SRC"
e2e_own_firm "WORKED EXAMPLE"
perl -MXBase -e 'my ($dir, $y) = @ARGV;
    my $m = XBase->new("$dir/master.dbf") or die XBase->errstr;
    for my $r (0 .. $m->last_record) { my %h = $m->get_record_as_hash($r);
        $m->update_record_hash($r, MOB => 0, MCB => 0) if !$h{_DELETED}; }
    $m->set_record_hash($m->last_record + 1, MCE => "S0999", MNE => "PARTY P", VREF => "0", MOB => 0, MCB => -13000);
    $m->close;
    my $b = XBase->new("$dir/btemp.dbf") or die XBase->errstr;
    my $n = 0;
    for my $bill ([ "${y}0401", 6000 ], [ "${y}0405", 7000 ]) { $n++;
        $b->set_record_hash($b->last_record + 1, BBN => "*00000$n", BTI => "A", BNK => $n, BSC => "S0999",
            BDE => $bill->[0], BTOT => $bill->[1], BTOT1 => $bill->[1], BTE => "2", BCE => "0", BCE1 => "0",
            EFLAG => "0"); }
    $b->close;' "$FIRM" "$YEAR"
"$BUILD/tools/dorvu" reindex --root "$ROOT" --firm B >/dev/null
e2e_start vouchers "PATH=$E2E_BUILD/tools:\$PATH KX_SECRET_FILE=$KX_SECRET_FILE KX_STANDIN_LOG=$KX_STANDIN_LOG m_vl=A" \
    bash "$E2E_SRC/tools/launch.sh" --build "$E2E_BUILD" --prog "$ROOT" --drive-c "$WORK/demo" -- B
e2e_login

step() { e2e_step "$@"; }
text() { e2e_text "$1"; }
rows() {
    local table="$1"
    shift
    perl -MXBase -e 'my ($f, @n) = @ARGV; my $t = XBase->new($f) or die XBase->errstr;
        for my $r (0 .. $t->last_record) { my %h = $t->get_record_as_hash($r);
            next if $h{_DELETED}; print join("|", map { my $v = $h{$_}; $v =~ s/\s+$//; $v } @n), "\n"; }' \
        "$FIRM/$table.dbf" "$@"
}
expect_rows() {
    local got want="$1"
    shift
    got="$(rows "$@")"
    [ "$got" = "$want" ] || e2e_fail "$1 ${*:2}: got [$got], wanted [$want]"
}
party() { rows master MCE MCB | grep -qx "S0999|$1" || e2e_fail "P's balance: $(rows master MCE MCB | grep S0999)"; }
# In the bill window: the bar moved down n lines onto a bill, part of it taken in the box that
# asks the amount (a bill the rest of the line pays in full is taken by Enter alone).
take() {
    local downs="$1" amount="$2"
    e2e_settle
    for ((i = 0; i < downs; i++)); do step Down; done
    step Enter
    e2e_wait "Confirm adjusted amount of voucher entry in this bill"
    step C-y
    text "$amount"
    step Enter
    e2e_wait "Pickup to change status"
    step Enter
}
# The voucher opened from the list by its series and number.
open_voucher() {
    e2e_wait "Enter voucher date, <Esc> to leave"
    text "1004$YEAR"
    step Enter
    e2e_wait "Add new voucher or select for correction"
    step Tab
    e2e_wait "Enter series"
    text "A"
    e2e_wait "Enter bill no."
    text "1"
    step Enter
    e2e_wait "Add new voucher or select for correction"
    step Enter
    e2e_wait "Observe voucher: <E>=Edit,<D>=Cancel voucher,<Esc>=Back"
}
finish() {
    e2e_wait "Enter account code"
    step Enter
    e2e_wait "If Cash Voucher pickup <Yes>"
    step Enter
    e2e_wait "Voucher type:"
    step Enter
    e2e_wait "Enter voucher date, <Esc> to leave"
}

text "V"
e2e_wait "A.Vouchers Mgmt."
text "A"
e2e_wait "Cash, bank and journal vouchers"
e2e_wait "Enter voucher date, <Esc> to leave"
text "1004$YEAR"
step Enter
e2e_wait "Add new voucher or select for correction"
step Enter
e2e_wait "Enter account code"
text "S0999"
e2e_wait "PARTY P"
step Enter
text "10000"
step Enter
e2e_wait "BillNo"
e2e_wait "*000002"
step Enter
e2e_wait "Adj:    6000.00"
take 1 4000
e2e_wait "Ent Code  Name"
text "CASH RECEIVED"
step Enter
finish

expect_rows "T0000001|001|S0999|10000|1" trans TVR ENT TCE TAT TTE1
expect_rows "A|*000001|T0000001|001|6000
A|*000002|T0000001|001|4000" bpaid BILLCODE BBN TVR ENT TAT
expect_rows "*000001|6000|0|0
*000002|7000|3000|1" btemp BBN BTOT BTOT1 BTE
party -3000
rows cash1 CTE CDE DTE DRAT CRAT | grep -qxE "0\|ACASH\|${YEAR}0410\|10000\|0?" ||
    e2e_fail "the cash day total: $(rows cash1 CTE CDE DTE DRAT CRAT)"

# Changed to 9,000.00, B2 re-adjusted to 3,000.00.
open_voucher
text "E"
e2e_wait "Enter account code"
step Up
e2e_wait "<Enter>=Change"
step Down
step Enter
step Enter
step C-y
text "9000"
step Enter
e2e_wait "BillNo"
take 1 3000
# The narration kept (the line list still stands over the heading).
e2e_settle
step Enter
e2e_wait "<Enter>=Change"
step Escape
finish
expect_rows "A|*000001|T0000001|001|6000
A|*000002|T0000001|001|3000" bpaid BILLCODE BBN TVR ENT TAT
expect_rows "*000001|6000|0|0
*000002|7000|4000|1" btemp BBN BTOT BTOT1 BTE
party -4000

# Cancelled: both bills unpaid again and P back to 13,000.00 Dr.
open_voucher
text "D"
e2e_wait "Are you sure for cancellation of voucher press <Y>"
text "Y"
e2e_wait "Enter voucher date, <Esc> to leave"
expect_rows "" trans TVR
expect_rows "" bpaid BBN
expect_rows "*000001|6000|6000|2
*000002|7000|7000|2" btemp BBN BTOT BTOT1 BTE
party -13000
step Escape
e2e_wait "A.Vouchers Mgmt."
e2e_leave
