#!/usr/bin/env bash
# A receipt settled against a bill from Vouchers > A.Vouchers Mgmt. on the demo tree with its saved
# bills, as a new user would, with nothing set up first: KAVERI DISTRIBUTORS (S0002) is kept bill
# by bill as every demo party is, and owes two unpaid bills (23,128.00 of the 10th of the first
# month, 2,654.00 of the 8th of the second). A cash receipt line of the party: Enter on the amount
# as it stands (nothing) is refused with "Invalid amount" and the amount is asked again; 5,000.00
# opens the party's open bills by itself and is taken on the first in date order. Saved, that bill
# stays open with 5,000.00 less (a bpaid row of 5,000.00 for the receipt's line), the other bill is
# as it was and the party's balance moves by 5,000.00. The tables are read back by Perl's XBase
# module, a reader no one here wrote.
# Arguments: build folder, source folder.
set -euo pipefail
BUILD="$1"
SRC="$2"
perl -MXBase -e 1 2>/dev/null || { echo "Perl's XBase module is not installed"; exit 1; }
source "$SRC/tests/e2e/e2e_lib.sh"
E2E_DEMO_FLAGS="" e2e_demo_tree "$BUILD" "$SRC"

# The live rows of a firm table whose field (first argument after the table) holds the value given,
# in record order: the fields named after them joined by "|", one a line.
rows() {
    local table="$1" field="$2" value="$3"
    shift 3
    perl -MXBase -e 'my ($f, $k, $v, @n) = @ARGV; my $t = XBase->new($f) or die XBase->errstr;
        for my $r (0 .. $t->last_record) { my %h = $t->get_record_as_hash($r);
            next if $h{_DELETED}; (my $x = $h{$k}) =~ s/\s+$//; next if $x ne $v;
            print join("|", map { my $y = $h{$_}; $y =~ s/\s+$//; $y } @n), "\n"; }' \
        "$(find "$WORK/demo/kx" -mindepth 2 -iname "$table.dbf" | head -1)" "$field" "$value" "$@"
}
expect_rows() {
    local got want="$1"
    shift
    got="$(rows "$@")"
    [ "$got" = "$want" ] || e2e_fail "$*: got [$got], wanted [$want]"
}
# A figure of the demo moved by the change: "was + change" to 2 decimals.
moved() { perl -e 'printf "%.2f", $ARGV[0] + $ARGV[1]' -- "$1" "$2"; }

# The demo's figures before the receipt: the party's two unpaid bills, in date order.
BILLS="$(rows btemp BSC S0002 BDE BBN BTOT BTOT1 BTE | sort)"
[ "$(echo "$BILLS" | wc -l)" = "2" ] || e2e_fail "the party's bills: [$BILLS]"
FIRST="$(echo "$BILLS" | head -1 | cut -d'|' -f2-)"
OTHER="$(echo "$BILLS" | tail -1 | cut -d'|' -f2-)"
BILL="$(echo "$FIRST" | cut -d'|' -f1)"
OPEN="$(echo "$FIRST" | cut -d'|' -f3)"
[ "$(echo "$FIRST" | cut -d'|' -f4)" = "2" ] || e2e_fail "bill $BILL is not unpaid: $FIRST"
BALANCE="$(rows master MCE S0002 MCB)"
expect_rows "0" master MCE S0002 VREF
expect_rows "" bpaid BBN "$BILL" TVR

e2e_launch receipt
e2e_login
e2e_type "V"
e2e_wait "A.Vouchers Mgmt."
e2e_type "A"
e2e_wait "Enter voucher date, <Esc> to leave"
e2e_keys Enter Enter            # today, series A
e2e_wait "Add new voucher or select for correction"
e2e_keys Enter                  # <Add Voucher>
e2e_wait "Enter account code"
e2e_type "S0002"
e2e_wait "KAVERI DISTRIBUTORS"
e2e_wait "DEBIT"
e2e_keys Enter                  # CREDIT: money received
e2e_wait "Arithmetic expression"

# The amount as it stands is nothing: refused, and asked again on the same line.
e2e_keys Enter
e2e_wait "Invalid amount"
e2e_type "x"
e2e_wait "Arithmetic expression"
e2e_capture | grep -qF "001 S0002 KAVERI DISTRIBUTORS    CREDIT" || e2e_fail "the line was dropped"
e2e_type "5000"
e2e_keys Enter

# The party's open bills come up by themselves; the receipt goes on the first.
e2e_wait "BillNo"
e2e_wait "$(echo "$OTHER" | cut -d'|' -f1)"
e2e_capture | grep -qF "$BILL" || e2e_fail "bill $BILL is not offered"
e2e_keys Enter
e2e_wait "Confirm adjusted amount of voucher entry in this bill"
e2e_keys Enter
e2e_wait "Pickup to change status"
e2e_keys Enter                  # Yes
e2e_wait "Ent Code  Name"
e2e_type "CASH RECEIVED"
e2e_keys Enter
e2e_wait "CREDIT     5000.00 CASH RECEIVED"
e2e_wait "Enter account code"
e2e_keys Enter                  # finish
e2e_wait "If Cash Voucher pickup <Yes>"
e2e_keys Enter                  # YES: a cash receipt
e2e_wait "Voucher type:"
e2e_keys Enter                  # as its lines make it: Misc.
e2e_wait "Enter voucher date, <Esc> to leave"

LINE="$(rows trans TCE S0002 TVR ENT TAT)"
[ "$(echo "$LINE" | wc -l)" = "1" ] && [ "$(echo "$LINE" | cut -d'|' -f3)" = "5000" ] ||
    e2e_fail "the receipt's line: [$LINE]"
KEY="$(echo "$LINE" | cut -d'|' -f1)"
expect_rows "A|$KEY|001|5000" bpaid BBN "$BILL" BILLCODE TVR ENT TAT
expect_rows "$(echo "$FIRST" | cut -d'|' -f1,2)|$(moved "$OPEN" -5000 | sed 's/\.00$//')|1" \
    btemp BBN "$BILL" BBN BTOT BTOT1 BTE
expect_rows "$OTHER" btemp BBN "$(echo "$OTHER" | cut -d'|' -f1)" BBN BTOT BTOT1 BTE
[ "$(moved "$(rows master MCE S0002 MCB)" 0)" = "$(moved "$BALANCE" 5000)" ] ||
    e2e_fail "S0002 balance: $(rows master MCE S0002 MCB), was $BALANCE"

e2e_keys Escape
e2e_wait "A.Vouchers Mgmt."
e2e_leave
