#!/usr/bin/env bash
# The ledger's worked example on a firm of its own (B, made by dorvu firm with the demo firm's
# accounts and code book, so that no sample posting moves its figures). Party P (S0999) has an
# opening of 15,000.00 Dr; bill A-101 of 11,800.00 on 10 April, A-102 of 5,900.00 on 20 April, a
# cash receipt of 20,000.00 on 25 April and credit note A-103 of 1,180.00 on 28 April, with their
# day and month totals. The general ledger of 1 to 30 April opens at 15,000.00 Dr and closes at
# 11,520.00 Dr; from 21 April it opens at 32,700.00 Dr; the Mahajani ledger totals 17,700.00 debits
# and 21,180.00 credits without the opening; the month summary shows April. Deleting the receipt
# from the ledger (Del, Y) reverses the voucher: the ledger closes at 31,520.00 Dr again.
# Arguments: build folder, source folder.
set -euo pipefail
BUILD="$1"
SRC="$2"
perl -MXBase -e 1 2>/dev/null || { echo "Perl's XBase module is not installed"; exit 1; }
source "$SRC/tests/e2e/e2e_lib.sh"
e2e_demo_tree "$BUILD" "$SRC"
e2e_own_firm "LEDGER EXAMPLE"
perl -MXBase -e 'my ($dir, $y) = @ARGV;
    my $m = XBase->new("$dir/master.dbf") or die XBase->errstr;
    for my $r (0 .. $m->last_record) { my %h = $m->get_record_as_hash($r);
        $m->update_record_hash($r, MOB => 0, MCB => 0) if !$h{_DELETED}; }
    $m->set_record_hash($m->last_record + 1, MCE => "S0999", MNE => "PARTY P", VREF => "0", MOB => -15000,
        MCB => -11520);
    $m->close;
    my $b = XBase->new("$dir/btemp.dbf") or die XBase->errstr;
    for my $bill ([ 101, "${y}0410", 11800, "0" ], [ 102, "${y}0420", 5900, "0" ], [ 103, "${y}0428", -1180, "2" ]) {
        $b->set_record_hash($b->last_record + 1, BBN => "0000$bill->[0]", BTI => "A", BNK => $bill->[0],
            BSC => "S0999", BDE => $bill->[1], BTOT => $bill->[2], BTOT1 => 0, BTE => $bill->[3], BCE => "0",
            BCE1 => "0", EFLAG => "0"); }
    $b->close;
    my $t = XBase->new("$dir/trans.dbf") or die XBase->errstr;
    $t->set_record_hash($t->last_record + 1, TVR => "T0000001", ENT => "001", TCE => "S0999", TDE => "${y}0425",
        TTE => "0", TTE1 => "1", TAT => 20000, VTYPE => "A", VNO => 1);
    $t->close;
    my $c1 = XBase->new("$dir/cash1.dbf") or die XBase->errstr;
    for my $d ([ "0410", 0, 11800 ], [ "0420", 0, 5900 ], [ "0425", 20000, 0 ], [ "0428", 1180, 0 ]) {
        $c1->set_record_hash($c1->last_record + 1, CTE => "0", CDE => "S0999", DTE => "$y$d->[0]",
            CRAT => $d->[1], DRAT => $d->[2]); }
    $c1->set_record_hash($c1->last_record + 1, CTE => "0", CDE => "ACASH", DTE => "${y}0425", CRAT => 0,
        DRAT => 20000);
    $c1->close;
    my $c2 = XBase->new("$dir/cash2.dbf") or die XBase->errstr;
    $c2->set_record_hash($c2->last_record + 1, CTE => "0", CDE => "S0999", DTE => "${y}04", CRAT => 21180,
        DRAT => 17700);
    $c2->set_record_hash($c2->last_record + 1, CTE => "0", CDE => "ACASH", DTE => "${y}04", CRAT => 0,
        DRAT => 20000);
    $c2->close;' "$FIRM" "$YEAR"
"$BUILD/tools/dorvu" reindex --root "$ROOT" --firm B >/dev/null
e2e_start ledgerex "PATH=$E2E_BUILD/tools:\$PATH KX_SECRET_FILE=$KX_SECRET_FILE KX_STANDIN_LOG=$KX_STANDIN_LOG m_vl=A" \
    bash "$E2E_SRC/tools/launch.sh" --build "$E2E_BUILD" --prog "$ROOT" --drive-c "$WORK/demo" -- B
e2e_login

step() { e2e_step "$@"; }
text() { e2e_text "$1"; }
seen() { e2e_capture | grep -qF -- "$1" || e2e_fail "$2"; }

# A ledger of S0999 (menu row: 1 general, 2 Mahajani) from the first day of April given to the 30th.
ledger() {
    local downs="$1" day="$2" i
    e2e_wait "Mahajani ledger"
    for ((i = 0; i < downs; i++)); do step Down; done
    step Enter
    e2e_wait "Ledger Head:"
    text "S0999"
    e2e_wait "Enter starting date for ledger"
    step C-y
    # A full date moves on to the next field by itself.
    text "${day}04${YEAR}"
    e2e_wait "Enter ending date for ledger"
    step C-y
    text "3004${YEAR}"
    e2e_wait "DISK-FILE"
    step Enter
    if [ "$downs" = 1 ]; then
        e2e_wait "Report:"
        step Enter
    fi
    for f in "Line of ledger:" "Show Voucher nos:" "Show Voucher type:" "Contra a/c s:" "Payment details:"; do
        e2e_wait "$f"
        step Enter
    done
}

text "S"
e2e_wait "E.Ledgers"
text "E"
ledger 1 01
e2e_wait "C/F:"
seen "B/F:   15000.00 Dr" "the opening on 1 April"
seen "C/F:   11520.00 Dr" "the closing on 30 April"
seen "10/04/$YEAR: To Bill no. A-101" "the first bill's line"
seen "28/04/$YEAR: To CrNote:A-103" "the credit note's line"
step Escape
ledger 1 21
e2e_wait "C/F:"
seen "B/F:   32700.00 Dr" "the opening on 21 April takes the days before it"
seen "C/F:   11520.00 Dr" "the closing from 21 April"
step Escape
ledger 2 01
e2e_wait "Debit side / Credit side"
seen "Debit totals without opng" "the debit totals"
seen "17700.00" "17,700.00 debits without the opening"
seen "21180.00" "21,180.00 credits without the opening"
seen "C/F:   11520.00 Dr" "the Mahajani closing"
step Escape
# The month summary of the quick ledger.
e2e_wait "Mahajani ledger"
step Enter
e2e_wait "Ledger Head"
text "S0999"
e2e_wait "Ledger Summary"
step Right
step Enter
e2e_wait "Months"
seen "Apr'$YEAR" "April in the summary"
seen "17700.00      21180.00" "April's debits and credits"
seen "Dr    11520.00" "April's balance"
step Enter
e2e_wait "Dates of "
seen "Dr    26800.00" "10 April's balance"
seen "Dr    32700.00" "20 April's balance"
seen "Dr    12700.00" "25 April's balance"
seen "Dr    11520.00" "28 April's balance"
step Escape
step Escape
e2e_wait "Ledger Head"
step Escape
# Del on the receipt's line takes the voucher out of the books.
ledger 1 01
e2e_wait "C/F:"
for i in 1 2 3; do step Down; done
step DC
e2e_wait "Press <Y> to remove entry of ledger"
text "Y"
e2e_wait "C/F:   31520.00 Dr"
# The books follow: the party's running balance and the cash account's April total.
rows() {
    perl -MXBase -e 'my ($f, @n) = @ARGV; my $t = XBase->new($f) or die XBase->errstr;
        for my $r (0 .. $t->last_record) { my %h = $t->get_record_as_hash($r);
            next if $h{_DELETED}; print join("|", map { my $v = $h{$_}; $v =~ s/\s+$//; $v } @n), "\n"; }' \
        "$FIRM/$1.dbf" "${@:2}"
}
rows master MCE MCB | grep -qx "S0999|-31520" || e2e_fail "P's balance: $(rows master MCE MCB | grep S0999)"
rows cash2 CTE CDE DRAT | grep -qx "0|ACASH|0" || e2e_fail "the cash total: $(rows cash2 CTE CDE DRAT | grep ACASH)"
step Escape
e2e_wait "Mahajani ledger"
step Escape
e2e_wait "E.Ledgers"

e2e_leave
