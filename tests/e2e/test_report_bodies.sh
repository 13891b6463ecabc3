#!/usr/bin/env bash
# Vouchers and stock vouchers printed through the demo firm's formats, as a new user would. Others
# > B.Stock Vouchers: a new voucher of series A today with a receipt of 10 WIRELESS KEYBOARD
# (00003) and an issue of 4 OPTICAL MOUSE (00004) in stock head 00001; F3 on it in the list takes
# the format "0541" and Y views it: the view file holds a line a row and "Items: 2". Vouchers >
# A.Vouchers Mgmt.: a cash voucher of SHREE GANESH STORES (S0001) for 750.00, written by Perl's
# XBase module before the program starts; F3 on it in the list, Disk and the file name VOUPRINT: the
# disk file holds the voucher's kind, its party and amount and the total in words.
# Arguments: build folder, source folder.
set -euo pipefail
BUILD="$1"
SRC="$2"
perl -MXBase -e 1 2>/dev/null || { echo "Perl's XBase module is not installed"; exit 1; }
source "$SRC/tests/e2e/e2e_lib.sh"
e2e_demo_tree "$BUILD" "$SRC"
FIRM="$(dirname "$(find "$WORK/demo/kx" -mindepth 2 -iname btemp.dbf | head -1)")"
TODAY="$(date +%Y%m%d)"
perl -MXBase -e 'my ($dir, $day) = @ARGV;
    my $t = XBase->new("$dir/trans.dbf") or die XBase->errstr;
    $t->set_record_hash($t->last_record + 1, TVR => "T0000901", ENT => "001", TDE => $day, TCE => "S0001",
        TAT => 750, TTE => "0", TTE1 => "1", VTYPE => "A", VNO => 901, EFLAG => "0");
    $t->set_record_hash($t->last_record + 1, TVR => "T0000901", ENT => "002", TDE => $day, TCE => "ACASH",
        TAT => -750, TTE => "0", TTE1 => "1", VTYPE => "A", VNO => 901, EFLAG => "0");
    $t->close;' "$FIRM" "$TODAY"
"$BUILD/tools/dorvu" reindex --root "$WORK/demo/kx" --firm A >/dev/null
e2e_launch vouchprint
e2e_login

step() { e2e_step "$@"; }
text() { e2e_text "$1"; }
# The first file of that name under the demo tree.
file_of() { find "$WORK/demo" -iname "$1" | head -1; }
expect_line() {
    local file="$1" pattern="$2"
    tr -d '\r' <"$file" | sed 's/ *$//' | grep -Eq "$pattern" || e2e_fail "$file has no line like [$pattern]: $(cat "$file")"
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
for row in "R 00003 10" "I 00004 4"; do
    set -- $row
    step Enter
    e2e_wait "Enter Activity code"
    text "$1"
    text "$2"
    e2e_wait "Enter stock a/c code"
    step Enter
    e2e_wait "Enter net quantity"
    text "$3"; step Enter
    e2e_wait "Enter Brief description"
    step Enter
    e2e_wait "Confirm entries"
    text "Y"
    e2e_wait "New Entry"
done
step F3
e2e_wait "Select Stock Voucher series"
step Escape
e2e_wait "Select Stock voucher for correction"
e2e_wait "s0000001"
step Down
step F3
e2e_wait "Press <Y> for stock voucher view"
text "Y"
# The viewer shows the top of the page; the foot stands at the page's end, in the file.
e2e_wait "STOCK IN HAND        4"
VIEW="$(file_of pfile.prn)"
[ -n "$VIEW" ] || e2e_fail "no view file"
expect_line "$VIEW" '^ *1 WIRELESS KEYBOARD +[A-Z]* +00003 RECEIPT +STOCK IN HAND +10$'
expect_line "$VIEW" '^ *2 OPTICAL MOUSE +[A-Z]* +00004 ISSUE +STOCK IN HAND +4$'
expect_line "$VIEW" '^Items: 2$'
step Escape
e2e_wait "Select Stock voucher for correction"
step Escape
e2e_wait "B.Stock Vouchers"
step Escape

text "V"
e2e_wait "A.Vouchers Mgmt."
text "A"
e2e_wait "Enter voucher date, <Esc> to leave"
step Enter
step Enter
# Found in the list by its series and number.
e2e_wait "Add new voucher or select for correction"
step Tab
e2e_wait "Enter series"
text "A"
e2e_wait "Enter bill no."
text "901"
step Enter
e2e_wait "Add new voucher or select for correction"
step F3
e2e_wait "Disk"
step Down
step Enter
e2e_wait "Enter file name DOS convention permissible"
# Eight letters fill the name and go on to the file type: PRN, the first.
text "VOUPRINT"
e2e_wait "PRN"
e2e_keys Enter
# The file in the text viewer, until Esc.
e2e_wait "VOUPRINT.prn" 30
step Escape
voucher_written() {
    OUT="$(file_of vouprint.prn)"
    [ -n "$OUT" ] && grep -q "SEVEN HUNDRED FIFTY" "$OUT"
}
e2e_until 10 voucher_written
[ -n "$OUT" ] || e2e_fail "no disk file"
expect_line "$OUT" 'Cash Voucher +No\. A-901'
expect_line "$OUT" '^SHREE GANESH STORES .* 750\.00$'
expect_line "$OUT" 'SEVEN HUNDRED FIFTY'
step Escape
e2e_leave
