#!/usr/bin/env bash
# Vouchers > A.Vouchers Mgmt. on a fresh demo tree, as a new user would. SHREE GANESH STORES (S0001)
# is made a party settled bill by bill whose opening debit is one pending opening bill of
# 15,000.00 (written by Perl's XBase module, then the firm reindexed). Then a cash receipt of
# 5,000.00 from SHREE GANESH STORES (S0001) adjusted in the bill window against its opening bill of
# 15,000.00, then 1,000.00 more on a second line; saved, the bill is part paid with 9,000.00 open
# and the party's balance moved by the receipt. Reopened, a third line of 500.00 is added under
# the same key; cancelled, the settlement rows are gone and bill and balance are as they were.
# The tables are read back by Perl's XBase module, a reader no one here wrote.
# Arguments: build folder, source folder.
set -euo pipefail
BUILD="$1"
SRC="$2"
perl -MXBase -e 1 2>/dev/null || { echo "Perl's XBase module is not installed"; exit 1; }
source "$SRC/tests/e2e/e2e_lib.sh"
e2e_demo_tree "$BUILD" "$SRC"
FIRM="$(dirname "$(find "$WORK/demo/kx" -mindepth 2 -iname btemp.dbf | head -1)")"
YEAR_START="$(basename "$FIRM" | sed -E 's/^a([0-9]{2}).*/20\1/')"
perl -MXBase -e 'my ($dir, $day) = @ARGV;
    my $m = XBase->new("$dir/master.dbf") or die XBase->errstr;
    for my $r (0 .. $m->last_record) { my %h = $m->get_record_as_hash($r);
        $m->update_record_hash($r, VREF => "0") if !$h{_DELETED} && $h{MCE} eq "S0001"; }
    $m->close;
    my $b = XBase->new("$dir/btemp.dbf") or die XBase->errstr;
    $b->set_record_hash($b->last_record + 1, BBN => "*000001", BTI => "A", BSC => "S0001", BDE => $day,
        BTOT => 15000, BTOT1 => 15000, BTE => "2", BCE => "0", BCE1 => "0", EFLAG => "0");
    $b->close;' "$FIRM" "$((YEAR_START - 1))0331"
"$BUILD/tools/dorvu" reindex --root "$WORK/demo/kx" --firm A >/dev/null
e2e_launch vouchers
e2e_login

step() { e2e_step "$@"; }
text() { e2e_text "$1"; }

# The live rows of a firm table, the fields given joined by "|", one a line.
rows() {
    local table="$1"
    shift
    perl -MXBase -e 'my ($f, @n) = @ARGV; my $t = XBase->new($f) or die XBase->errstr;
        for my $r (0 .. $t->last_record) { my %h = $t->get_record_as_hash($r);
            next if $h{_DELETED}; print join("|", map { my $v = $h{$_}; $v =~ s/\s+$//; $v } @n), "\n"; }' \
        "$(find "$WORK/demo/kx" -mindepth 2 -iname "$table.dbf" | head -1)" "$@"
}
expect_rows() {
    local got want="$1"
    shift
    got="$(rows "$@")"
    [ "$got" = "$want" ] || e2e_fail "$1 ${*:2}: got [$got], wanted [$want]"
}

# One credit line of the party: the amount, the bill window (Enter on the bill, the amount
# confirmed, Yes) and the narration.
party_line() {
    e2e_wait "Enter account code"
    text "S0001"
    e2e_wait "SHREE GANESH STORES"
    step Enter
    text "$1"
    step Enter
    e2e_wait "BillNo"
    e2e_wait "*000001"
    step Enter
    e2e_wait "Confirm adjusted amount of voucher entry in this bill"
    step Enter
    e2e_wait "Pickup to change status"
    step Enter
    # Fully adjusted, the window closes and the entry screen is back for the narration.
    e2e_wait "Ent Code  Name"
    e2e_capture | grep -qF "BillNo" && e2e_fail "the bill window is left on the screen"
    text "CASH RECEIVED"
    step Enter
    e2e_wait "CREDIT$(printf '%12.2f' "$1") CASH RECEIVED"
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
open_voucher() {
    e2e_wait "Enter voucher date, <Esc> to leave"
    step Enter
    step Enter
    # Found in the list by its series and number.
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

expect_rows "*000001|15000|15000|2" btemp BBN BTOT BTOT1 BTE
text "V"
e2e_wait "A.Vouchers Mgmt."
text "A"
e2e_wait "Cash, bank and journal vouchers"
step Enter
step Enter
e2e_wait "Add new voucher or select for correction"
step Enter
party_line 5000
party_line 1000
finish

expect_rows "T0000001|001|S0001|5000|A|1|1
T0000001|002|S0001|1000|A|1|1" trans TVR ENT TCE TAT VTYPE VNO TTE1
expect_rows "A|*000001|T0000001|001|5000
A|*000001|T0000001|002|1000" bpaid BILLCODE BBN TVR ENT TAT
expect_rows "*000001|15000|9000|1" btemp BBN BTOT BTOT1 BTE
rows master MCE MCB | grep -qx "S0001|-9000" || e2e_fail "S0001 balance: $(rows master MCE MCB | grep S0001)"

# Reopened and changed: a third line under the same key and number.
open_voucher
e2e_capture | grep -qF "SHREE GANESH STORES    CREDIT     5000.00" || e2e_fail "the voucher's lines are not shown"
text "E"
party_line 500
finish
expect_rows "T0000001|001|5000
T0000001|002|1000
T0000001|003|500" trans TVR ENT TAT
expect_rows "A|*000001|T0000001|001|5000
A|*000001|T0000001|002|1000
A|*000001|T0000001|003|500" bpaid BILLCODE BBN TVR ENT TAT
expect_rows "*000001|15000|8500|1" btemp BBN BTOT BTOT1 BTE
rows master MCE MCB | grep -qx "S0001|-8500" || e2e_fail "S0001 balance after the change"

# Cancelled: every posting and settlement row gone, the bill and the balance back.
open_voucher
text "D"
e2e_wait "Are you sure for cancellation of voucher press <Y>"
text "Y"
e2e_wait "Enter voucher date, <Esc> to leave"
expect_rows "" trans TVR
expect_rows "" bpaid BBN
expect_rows "*000001|15000|15000|2" btemp BBN BTOT BTOT1 BTE
rows master MCE MCB | grep -qx "S0001|-15000" || e2e_fail "S0001 balance after the cancellation"
step Escape
e2e_wait "A.Vouchers Mgmt."
e2e_leave
