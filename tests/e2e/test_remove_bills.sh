#!/usr/bin/env bash
# Despatch > "C.Advance Mgmt." as a new user finds it: the row hands over to the back-office
# program, which asks no log-in; "B.Remove multiple bills.", Y at the warning, the proposed start
# date, stock issues "Yes", confirmed, and A in the window takes every bill: the demo's sale bills
# are gone, each replaced in the stock by one "Misc.Issues" stock voucher, and the main program is
# back on the Despatch menu. Then "B.Verify Nos." lists the numbers of series A the bills had as
# missing ("NOT"), none of them with a bill.
# Arguments: build folder, source folder.
set -euo pipefail
BUILD="$1"
SRC="$2"
source "$SRC/tests/e2e/e2e_lib.sh"
[ -x "$BUILD/programs/kx_a0" ] || { echo "programs/kx_a0 not built"; exit 1; }
perl -MXBase -e 1 2>/dev/null || { echo "Perl's XBase module is not installed"; exit 1; }
E2E_DEMO_FLAGS="" e2e_demo_tree "$BUILD" "$SRC"
FIRM="$(dirname "$(find "$WORK/demo/kx" -mindepth 2 -iname btemp.dbf | head -1)")"

# The live sale bills, and those of them with a line that moves stock.
count_bills() {
    perl -MXBase -e 'my ($dir) = @ARGV;
        my $b = XBase->new("$dir/btemp.dbf") or die XBase->errstr; my %live;
        for my $i (0 .. $b->last_record) { my ($del, $key) = $b->get_record($i, "BBN");
            $live{$key} = 1 if !$del && $key =~ /\S/ && $key ne "0000000"; }
        my $l = XBase->new("$dir/bills.dbf") or die XBase->errstr; my %stock;
        for my $i (0 .. $l->last_record) { my ($del, $key, $item, $flag) = $l->get_record($i, "BBN", "BIC", "STOCK");
            $stock{$key} = 1 if !$del && $live{$key} && $item =~ /\S/ && $flag ne "1"; }
        printf "%d %d\n", scalar(keys %live), scalar(keys %stock);' "$FIRM"
}
# The stock vouchers and how many of them are "Misc.Issues".
count_vouchers() {
    perl -MXBase -e 'my ($dir) = @ARGV;
        my $g = XBase->new("$dir/godown.dbf") or die XBase->errstr; my (%all, %issue);
        for my $i (0 .. $g->last_record) { my ($del, $key, $text) = $g->get_record($i, "GVR", "GNN");
            next if $del || $key !~ /^s/ || $key eq "s0000000";
            $all{$key} = 1; $issue{$key} = 1 if $text =~ /^Misc\.Issues\s*$/; }
        printf "%d %d\n", scalar(keys %all), scalar(keys %issue);' "$FIRM"
}
read -r bills stocked < <(count_bills)
read -r vouchers _ < <(count_vouchers)
[ "$bills" -gt 0 ] || e2e_fail "the demo tree has no sale bills"

e2e_launch removebills
e2e_login
e2e_text "D"
e2e_wait "C.Advance Mgmt."
e2e_type "C"
e2e_wait "B.Remove multiple bills." 20
e2e_capture | grep -qF "User-code:" && e2e_fail "the back-office program asked for a log-in"
e2e_keys Down Enter
e2e_wait "Press <Y> to accept message"
e2e_type "Y"
e2e_wait "Enter starting date"
e2e_keys Enter
e2e_wait "Select option to create issue entries"
e2e_keys Down Enter
e2e_wait "Confirm,To select="
e2e_keys Enter
e2e_wait "A=Select All" 20
e2e_type "A"
e2e_wait "done," 60
e2e_capture | grep -qE "$bills done, 0 refused" || e2e_fail "not every bill was removed"
e2e_keys Enter
e2e_wait "C.Advance Mgmt." 30
e2e_wait "DEMO TRADERS"
[ ! -e "$WORK/demo/kx/aexitno1.flg" ] || e2e_fail "flag file left while the main program runs"

# "B.Verify Nos.": 1 to the number of bills there were, series A.
e2e_type "B"
e2e_wait "Enter starting Bill no." 20
e2e_keys Enter
e2e_wait "Enter ending Bill no."
e2e_text "$bills"
e2e_keys Enter
e2e_wait "Bill book code list"
e2e_text "A"
e2e_wait "Bills stmt: 1 To $bills" 30
listed="$(e2e_capture | grep -cE '[0-9]+   NOT' || true)"
[ "$listed" -eq "$bills" ] || e2e_fail "$listed of $bills numbers listed as missing"
e2e_capture | grep -qE '[0-9]+   [0-9]{7}' && e2e_fail "a bill is still listed"
e2e_keys Escape
e2e_wait "C.Advance Mgmt." 30
[ ! -e "$WORK/demo/kx/aexitno1.flg" ] || e2e_fail "flag file left while the main program runs"

read -r left _ < <(count_bills)
[ "$left" -eq 0 ] || e2e_fail "$left sale bills left"
read -r after issues < <(count_vouchers)
[ "$after" -eq $((vouchers + stocked)) ] || e2e_fail "$((after - vouchers)) stock vouchers made for $stocked bills"
[ "$issues" -eq "$stocked" ] || e2e_fail "$issues Misc.Issues vouchers for $stocked bills"
e2e_leave
