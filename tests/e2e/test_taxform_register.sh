#!/usr/bin/env bash
# Tforms > "B.Statements" through a user format, as a new user would: the form type "C" (C FORM)
# recorded as AB123456 on two sale bills of SHREE GANESH STORES (S0001) of today, 11800.00 and
# 5900.00, and a register format "028" "TF REGISTER" (a line a bill, the total of the bills), all
# written by Perl's XBase module and the firm reindexed. The row hands over to the back-office
# program; the proposed dates, form type C, sales, party-wise, DISK-FILE, by bill date; the format;
# every row of the window; the TXT file TFREGIST: it holds both bills and the total 17700.00, and the main
# program is back on the menu.
# Arguments: build folder, source folder.
set -euo pipefail
BUILD="$1"
SRC="$2"
source "$SRC/tests/e2e/e2e_lib.sh"
[ -x "$BUILD/programs/kx_a0" ] || { echo "programs/kx_a0 not built"; exit 1; }
perl -MXBase -e 1 2>/dev/null || { echo "Perl's XBase module is not installed"; exit 1; }
e2e_demo_tree "$BUILD" "$SRC"
FIRM="$(dirname "$(find "$WORK/demo/kx" -mindepth 2 -iname forms.dbf | head -1)")"
DAY="$(date +%Y%m%d)"
perl -MXBase -e 'my ($dir, $day) = @ARGV;
    sub open_table { my $t = XBase->new("$dir/$_[0].dbf") or die XBase->errstr; $t }
    my $s = open_table("sysfirm");
    $s->set_record_hash($s->last_record + 1, VN => "6C", VV => "C FORM");
    $s->close;
    my $f = open_table("forms");
    for my $b (["0000101", 11800], ["0000102", 5900]) {
        $f->set_record_hash($f->last_record + 1, FAN => "0", FPC => "S0001", PNAME => "SHREE GANESH STORES",
            FBN => $b->[0], FFT => "C", FFN => "AB123456", FFD => $day, FBD => $day, FBA => $b->[1],
            FOA => $b->[1], FMD => "0", BOOKN => "00001"); }
    $f->close;
    my $c = open_table("crforms");
    $c->set_record_hash($c->last_record + 1, FCO => "028", FNO => "A", FNA => "TF REGISTER", ACT => "Y",
        PTR => "1", FWD => 8, FLN => 11, FBR => 11, FHD1 => "H", FHD2 => "B", FHD3 => "D");
    $c->close;
    my $h = open_table("chforms");
    for my $l (["028AH", "\"TF REGISTER \"+H006"], ["028AD", "C001+\" \"+C004+\" \"+C007+C009+\" \"+TRIM(C010)"],
               ["028AB", "\"BILLS \"+B001+\" TOTAL \"+B004"]) {
        $h->set_record_hash($h->last_record + 1, NN => $l->[0], SEQ => 5, NR => 1, ND1 => $l->[1]); }
    $h->close;' "$FIRM" "$DAY"
"$BUILD/tools/dorvu" reindex --root "$WORK/demo/kx" --firm A >/dev/null
e2e_launch tfreg
e2e_login
e2e_text "T"
e2e_wait "B.Statements"
e2e_type "B"
e2e_wait "Enter start date from which TAX form stmt. to be print" 20
e2e_capture | grep -qF "User-code:" && e2e_fail "the back-office program asked for a log-in"
e2e_keys Enter
e2e_wait "Enter Last date upto TAX form stmt. to be print"
e2e_keys Enter
e2e_wait "Press <F1> for Tax Form Type list"
# One letter fills the field and moves on.
e2e_type "C"
e2e_wait "Select sales or purchase forms"
e2e_keys Enter
e2e_wait "Select the order of the statement"
e2e_keys Enter
e2e_wait "Select the output"
e2e_keys Down Enter
e2e_wait "Select the date the range applies to"
e2e_keys Enter
e2e_wait "Select format"
e2e_wait "TF REGISTER"
e2e_step Down
e2e_keys Enter
# Every row: none marked, go on.
e2e_wait "Tax Form Bills list  for selection"
e2e_type "G"
e2e_wait "File Name"
e2e_settle
# Eight letters fill the name and go on to the file type.
e2e_text "TFREGIST"
e2e_wait "PRN"
e2e_keys Right Enter
# The file is shown by the text viewer until Esc, then the main program is back.
e2e_wait "TFREGIST.txt" 30
e2e_step Escape
e2e_wait "B.Statements" 30
e2e_wait "DEMO TRADERS"
e2e_capture | grep -qF "User-code:" && e2e_fail "the main program asked for a log-in"
file="$(find "$WORK/demo" -iname 'tfregist.txt' | head -1)"
[ -n "$file" ] || e2e_fail "no register file written"
expect() { tr -d '\r\f' <"$file" | sed 's/ *$//' | grep -Eq "$1" || e2e_fail "$file has no line like [$1]: $(cat "$file")"; }
expect '^1 SHREE GANESH STORES 0000101 +11800\.00 AB123456$'
expect '^2 SHREE GANESH STORES 0000102 +5900\.00 AB123456$'
expect '^BILLS 2 TOTAL +17700\.00$'
[ ! -e "$WORK/demo/kx/aexitno1.flg" ] || e2e_fail "flag file left while the main program runs"
e2e_leave
