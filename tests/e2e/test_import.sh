#!/usr/bin/env bash
# Vouchers > "C.Advance Mgmt." > "B.Import Ledger." as a new user finds it: the row hands over to
# the back-office program, the demo's bank statement format, the statement picked from the list of
# drive D:'s csvfiles folder, the bank A0001 taken from the file's name, series A, Import: the
# refused line is shown in the viewer, the summary says "Imported 3 of 4 rows", the three vouchers
# are in trans (A0001 against S0001, C0001 with its cheque number and E0004) and the main program
# is back on the Vouchers menu.
# Arguments: build folder, source folder.
set -euo pipefail
BUILD="$1"
SRC="$2"
source "$SRC/tests/e2e/e2e_lib.sh"
[ -x "$BUILD/programs/kx_a0" ] || { echo "programs/kx_a0 not built"; exit 1; }
perl -MXBase -e 1 2>/dev/null || { echo "Perl's XBase module is not installed"; exit 1; }
e2e_demo_tree "$BUILD" "$SRC"
FIRM="$(dirname "$(find "$WORK/demo/kx" -mindepth 2 -iname btemp.dbf | head -1)")"
[ -f "$WORK/demo/d/csvfiles/a0001.csv" ] || e2e_fail "the demo has no sample statement"

# The live voucher lines of trans whose key is not among those given: line, account, amount,
# cheque number, date; sorted.
lines_besides() {
    perl -MXBase -e 'my ($dir, @old) = @ARGV; my %old = map { $_ => 1 } @old;
        my $t = XBase->new("$dir/trans.dbf") or die XBase->errstr;
        for my $i (0 .. $t->last_record) { my %h = $t->get_record_as_hash($i);
            next if $h{_DELETED} || $old{$h{TVR}};
            my ($ent, $tce, $bnk) = map { (my $v = $h{$_}) =~ s/\s+$//; $v } qw(ENT TCE BNKCH);
            printf "%s %s %.2f %s %s\n", $ent, $tce, $h{TAT}, $bnk, $h{TDE}; }' "$FIRM" "$@" | LC_ALL=C sort
}
mapfile -t KEYS < <(perl -MXBase -e 'my $t = XBase->new("$ARGV[0]/trans.dbf") or die XBase->errstr;
    for my $i (0 .. $t->last_record) { my ($del, $k) = $t->get_record($i, "TVR"); print "$k\n" unless $del; }' "$FIRM" | sort -u)
YEAR="$(awk -F, 'NR == 2 { split($1, d, "/"); print d[3] }' "$WORK/demo/d/csvfiles/a0001.csv")"

# Launched as run.sh launches it, drive D: standing for the demo's d folder.
e2e_start import "PATH=$BUILD/tools:\$PATH KX_SECRET_FILE=$KX_SECRET_FILE KX_STANDIN_LOG=$KX_STANDIN_LOG m_vl=A" \
    bash "$SRC/tools/launch.sh" --build "$BUILD" --prog "$WORK/demo/kx" --drive-c "$WORK/demo" \
    --drive-d "$WORK/demo/d" -- A
e2e_login
e2e_text "V"
e2e_wait "C.Advance Mgmt."
e2e_type "C"
e2e_wait "B.Import Ledger." 20
e2e_capture | grep -qF "User-code:" && e2e_fail "the back-office program asked for a log-in"
e2e_keys Down Enter
e2e_wait "Press <F1> for external data format list" 20
e2e_keys F1
e2e_wait "<Select dataformat>"
e2e_wait "B BANK STATEMENT"
e2e_wait "<New>"
e2e_keys Enter
e2e_wait "Enter external text file name"
e2e_keys Enter
e2e_wait "Pickup file to select"
e2e_capture | grep -qiF "a0001.csv" || e2e_fail "the statement is not in the list of drive D:"
e2e_keys Enter
e2e_wait "Enter Ledger/bank code"
e2e_capture | grep -qF "A0001" || e2e_fail "the account was not taken from the file's name"
e2e_keys Enter
e2e_wait "Enter sales series"
e2e_keys Enter
e2e_wait "Select action"
e2e_keys Enter
e2e_wait "File View service" 60
e2e_capture | grep -qF "No such account: ZZ999" || e2e_fail "the refused line is not in the viewer"
e2e_keys Escape
viewer_gone() { ! e2e_capture | grep -qF "File View service"; }
e2e_until 30 viewer_gone || e2e_fail "Esc did not leave the viewer"
e2e_wait "Imported 3 of 4 rows" 30
e2e_keys Enter
e2e_wait "C.Advance Mgmt." 30
e2e_wait "DEMO TRADERS"
[ ! -e "$WORK/demo/kx/aexitno1.flg" ] || e2e_fail "flag file left while the main program runs"

want="001 A0001 -5000.00  ${YEAR}0111
001 A0001 17.70  ${YEAR}0113
001 A0001 3000.00 100234 ${YEAR}0112
002 C0001 -3000.00 100234 ${YEAR}0112
002 E0004 -17.70  ${YEAR}0113
002 S0001 5000.00  ${YEAR}0111"
got="$(lines_besides "${KEYS[@]}")"
[ "$got" = "$want" ] || e2e_fail "vouchers in trans: got
$got
wanted
$want"
e2e_leave
