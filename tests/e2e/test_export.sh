#!/usr/bin/env bash
# The export of accounts through the real programs, tried as a new user would: Accounts >
# "K.Export accounts" hands the row to the back-office program (no log-in), no starting letters,
# the folder C:\EXP (made, it does not exist yet) and the lot N1, every account picked with A; the
# dump C:\EXP\N1.DBF is read back by Perl's XBase module, a reader no one here wrote: one "D"
# record of MASTER for each account of the demo, "H" structure rows for MASTER and CUSTOMER; Esc
# hands back to the main program on the same row.
# Arguments: build folder, source folder.
set -euo pipefail
BUILD="$1"
SRC="$2"
perl -MXBase -e 1 2>/dev/null || { echo "Perl's XBase module is not installed"; exit 1; }
source "$SRC/tests/e2e/e2e_lib.sh"
[ -x "$BUILD/programs/kx_a0" ] || { echo "programs/kx_a0 not built"; exit 1; }
e2e_demo_tree "$BUILD" "$SRC"
FIRM="$(dirname "$(find "$WORK/demo/kx" -mindepth 2 -iname master.dbf | head -1)")"
accounts="$(perl -MXBase -e 'my $t = XBase->new(shift) or die XBase->errstr; my $n = 0;
    for my $r (0 .. $t->last_record) { my %h = $t->get_record_as_hash($r); $n++ unless $h{_DELETED} }
    print $n' "$FIRM/master.dbf")"
[ ! -e "$WORK/demo/exp" ] || e2e_fail "the folder of the dump is there before the export"
e2e_launch export
e2e_login
e2e_type "A"
e2e_wait "K.Export accounts"
e2e_type "K"
e2e_wait "Enter starting letters  for selection" 20
e2e_capture | grep -qF "User-code:" && e2e_fail "the back-office program asked for a log-in"
e2e_step Enter
e2e_wait "Enter path or folder where account's master to be exported"
e2e_keys C-y
e2e_text 'C:\EXP'
e2e_step Enter
e2e_wait "Enter lot name of data group to be exported,Only numerals+alphabets allowed"
e2e_keys C-y
e2e_text "N1"
e2e_step Enter
e2e_wait "Confirm entries"
e2e_step Enter
e2e_wait "A=Select All"
e2e_step "A"
e2e_wait "Exported" 60
dump="$(find "$WORK/demo" -iname 'n1.dbf' | head -1)"
[ -n "$dump" ] || e2e_fail "no dump written"
got="$(perl -MXBase -e 'my $t = XBase->new(shift) or die XBase->errstr; my (%d, %h);
    for my $r (0 .. $t->last_record) { my %v = $t->get_record_as_hash($r);
        $d{$v{FNAME}}++ if $v{RECTYPE} eq "D" && $v{SEQ} eq "001";
        $h{$v{FNAME}}++ if $v{RECTYPE} eq "H" && $v{SEQ} eq "001"; }
    print join(",", $d{MASTER} // 0, $h{MASTER} // 0, $h{CUSTOMER} // 0)' "$dump")" ||
    e2e_fail "Perl's XBase cannot read the dump"
[ "$got" = "$accounts,1,1" ] || e2e_fail "the dump holds MASTER records, MASTER and CUSTOMER structures: $got (accounts $accounts)"
e2e_step Enter
e2e_wait "K.Export accounts" 20
e2e_wait "DEMO TRADERS"
e2e_capture | grep -qF "User-code:" && e2e_fail "the main program asked for a log-in"
e2e_leave
