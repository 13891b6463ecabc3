#!/usr/bin/env bash
# Vouchers > "B.Print" as a new user finds it: the row hands over to the back-office program, which
# asks no log-in; "Voucher-LIST" with the proposed dates, DISK, a TXT file, all vouchers as entered:
# the built-in checklist (the demo firm has no checklist format) of a cash receipt of 500.00 from
# SHREE GANESH STORES (S0001) of today, written into trans by Perl's XBase module and the firm
# reindexed, is written and shown by the text viewer until Esc, and the main program is back on the
# Vouchers menu with no flag
# file left. Then "Cr/dr note" from today: the party's line, the first posting in the browser, to
# DISK, prints the credit note of 500.00 in words, shown by the text viewer until Esc.
# Arguments: build folder, source folder.
set -euo pipefail
BUILD="$1"
SRC="$2"
source "$SRC/tests/e2e/e2e_lib.sh"
[ -x "$BUILD/programs/kx_a0" ] || { echo "programs/kx_a0 not built"; exit 1; }
perl -MXBase -e 1 2>/dev/null || { echo "Perl's XBase module is not installed"; exit 1; }
e2e_demo_tree "$BUILD" "$SRC"
FIRM="$(dirname "$(find "$WORK/demo/kx" -mindepth 2 -iname trans.dbf | head -1)")"
DAY="$(date +%Y%m%d)"
perl -MXBase -e 'my ($dir, $day) = @ARGV;
    my $t = XBase->new("$dir/trans.dbf") or die XBase->errstr;
    for my $l (["001", "S0001", 500], ["002", "ACASH", -500]) {
        $t->set_record_hash($t->last_record + 1, TVR => "T0000001", ENT => $l->[0], TDE => $day,
            TCE => $l->[1], TAT => $l->[2], TTE => "0", TTE1 => "1", VTYPE => "A", VNO => 1); }
    $t->close;' "$FIRM" "$DAY"
"$BUILD/tools/dorvu" reindex --root "$WORK/demo/kx" --firm A >/dev/null
e2e_launch vprint
e2e_login
e2e_text "V"
e2e_wait "B.Print"
e2e_type "B"
e2e_wait "Voucher-LIST" 20
e2e_capture | grep -qF "User-code:" && e2e_fail "the back-office program asked for a log-in"
e2e_keys Enter
e2e_wait "Enter starting date for voucher check list" 20
e2e_keys Enter
e2e_wait "Enter ending date for checklist"
e2e_keys Enter
e2e_wait "Pickup output option"
e2e_keys Down Down Enter
e2e_wait "File Name"
e2e_settle
e2e_keys Enter
e2e_wait "PRN"
e2e_keys Right Enter
e2e_wait "Option to process entries"
e2e_keys Enter
e2e_wait "Pickup voucher list sequence"
e2e_keys Enter
# The file is shown by the text viewer until Esc, then the main program is back.
e2e_wait "VOUCHER CHECK LIST" 30
e2e_capture | grep -qiF "vouchers.txt" || e2e_fail "the viewer does not name the file"
e2e_step Escape
e2e_wait "A.Vouchers Mgmt." 30
e2e_wait "DEMO TRADERS"
e2e_capture | grep -qF "User-code:" && e2e_fail "the main program asked for a log-in"
file="$(find "$WORK/demo" -iname 'vouchers.txt' | head -1)"
[ -n "$file" ] || e2e_fail "no vouchers.txt written"
grep -aqF "VOUCHER CHECK LIST" "$file" || e2e_fail "no heading in the checklist"
grep -aqE "^T0000001 S0001 +500\.00 .{8}Credit SHREE GANESH STORES" "$file" || e2e_fail "the party line is not listed"
grep -aqE "^T0000001 ACASH +500\.00 .{8} Debit CASH" "$file" || e2e_fail "the cash line is not listed"
[ ! -e "$WORK/demo/kx/aexitno1.flg" ] || e2e_fail "flag file left while the main program runs"

e2e_type "B"
e2e_wait "Cr/dr note" 20
e2e_keys Down Enter
# The demo firm has a voucher format of its own beside the default: the note takes the default.
e2e_wait "Select format" 20
e2e_keys Enter
e2e_wait "Enter starting date for voucher selection" 20
e2e_keys Enter
e2e_wait "Select voucher to print"
e2e_keys Down Enter
e2e_wait "Press <Y> to print,<D> to disk"
e2e_type "D"
e2e_wait "File Name"
e2e_settle
e2e_keys Enter
e2e_wait "PRN"
e2e_keys Right Enter
# The note in the text viewer, until Esc.
e2e_wait "CREDIT NOTE" 20
e2e_step Escape
e2e_wait "Select voucher to print" 20
e2e_keys Escape
e2e_wait "A.Vouchers Mgmt." 30
note="$(find "$WORK/demo" -iname 'note.txt' | head -1)"
[ -n "$note" ] || e2e_fail "no note.txt written"
grep -aqF "CREDIT NOTE" "$note" || e2e_fail "not a credit note"
grep -aqF "To: SHREE GANESH STORES" "$note" || e2e_fail "the note is not addressed to the party"
grep -aqF "RUPEES FIVE HUNDRED ONLY" "$note" || e2e_fail "no amount in words"
e2e_leave
[ ! -e "$WORK/demo/kx/aexitno1.flg" ] || e2e_fail "flag file left behind"
