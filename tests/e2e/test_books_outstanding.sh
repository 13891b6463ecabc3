#!/usr/bin/env bash
# The cash book and the outstanding list as a new user finds them, each on a firm of its own made
# with the demo firm's accounts. Firm B holds the books' worked example: cash 5,000.00 Dr and the
# bank 20,000.00 Dr at the opening; on 10 April a cash sale A-1 of 1,180.00, a credit sale A-2 of
# 2,360.00, freight of 500.00 paid in cash, a bank receipt of 1,500.00 and a journal. Stmts >
# "D.Day Books", the cash book of 10 April to a disk file: "Cash Balance C/F" 5,680.00. Firm C holds
# the outstanding list's: S0001 bills 700.00 on 21 April and 600.00 on 25 May and pays 300.00 on 10
# May, S0002 a bill of 2,500.00 on 1 May, C0001 opens 4,080.00 Cr. Stmts > "I.Outstandings" as on
# 31 May, receivable, to a disk file: "Total Amount:" 3,500.00. The main program is back on the
# Stmts menu each time.
# Arguments: build folder, source folder.
set -euo pipefail
BUILD="$1"
SRC="$2"
perl -MXBase -e 1 2>/dev/null || { echo "Perl's XBase module is not installed"; exit 1; }
source "$SRC/tests/e2e/e2e_lib.sh"
[ -x "$BUILD/programs/kx_a00" ] || { echo "programs/kx_a00 not built"; exit 1; }
e2e_demo_tree "$BUILD" "$SRC"

# The firm's folder, the openings ("CODE=amount,..."; every other account opens at zero), then rows
# appended to the firm's tables: "table|FIELD=value|...".
fill() {
    perl -MXBase -e 'my ($dir, $openings, @rows) = @ARGV;
        my %open = map { split /=/ } split /,/, $openings;
        my $m = XBase->new("$dir/master.dbf") or die XBase->errstr;
        for my $r (0 .. $m->last_record) { my %h = $m->get_record_as_hash($r); next if $h{_DELETED};
            my $o = $open{$h{MCE}} // 0; $m->update_record_hash($r, MOB => $o, MCB => $o); }
        $m->close;
        my %t;
        for my $row (@rows) {
            my ($table, @pairs) = split /\|/, $row;
            $t{$table} //= XBase->new("$dir/$table.dbf") or die XBase->errstr;
            $t{$table}->set_record_hash($t{$table}->last_record + 1, map { split /=/, $_, 2 } @pairs); }
        $_->close for values %t;' "$@"
}
# Day and month totals of an account: date, debit, credit.
totals() { echo "cash1|CTE=0|CDE=$1|DTE=$YEAR$2|DRAT=$3|CRAT=$4" "cash2|CTE=0|CDE=$1|DTE=$YEAR${2:0:2}|DRAT=$3|CRAT=$4"; }

e2e_own_firm "BOOKS EXAMPLE" B
D="${YEAR}0410"
# shellcheck disable=SC2046
fill "$FIRM" "ACASH=-5000,A0001=-20000" \
    "btemp|BBN=0000001|BTI=A|BNK=1|BDE=$D|BSC=S0001|BCE=1|BCE1=0|BTOT=1180|EFLAG=0" \
    "bills|BBN=0000001|ENT=001|BDE=$D|BSC=S0001|BGC=G0002|BAT=1000|BTC=T0002|BAX=90|BTC1=T0003|BAX1=90" \
    "btemp|BBN=0000002|BTI=A|BNK=2|BDE=$D|BSC=S0001|BCE=0|BCE1=0|BTOT=2360|EFLAG=0" \
    "bills|BBN=0000002|ENT=001|BDE=$D|BSC=S0001|BGC=G0002|BAT=2000|BTC=T0002|BAX=180|BTC1=T0003|BAX1=180" \
    "trans|TVR=T0000001|ENT=001|TDE=$D|TCE=E0001|TAT=-500|TTE=0|TTE1=1|VTYPE=C|VNO=1" \
    "trans|TVR=T0000002|ENT=001|TDE=$D|TCE=S0001|TAT=1500|TTE=0|TTE1=2|VTYPE=B|VNO=1" \
    "trans|TVR=T0000002|ENT=002|TDE=$D|TCE=A0001|TAT=-1500|TTE=0|TTE1=2|VTYPE=B|VNO=1" \
    "trans|TVR=T0000003|ENT=001|TDE=$D|TCE=S0001|TAT=-100|TTE=0|TTE1= |VTYPE=J|VNO=1" \
    "trans|TVR=T0000003|ENT=002|TDE=$D|TCE=C0001|TAT=100|TTE=0|TTE1= |VTYPE=J|VNO=1" \
    $(totals ACASH 0410 1180 500) $(totals A0001 0410 1500 0) $(totals S0001 0410 2460 1500) \
    $(totals C0001 0410 0 100) $(totals G0002 0410 0 3000) $(totals T0002 0410 0 270) \
    $(totals T0003 0410 0 270) $(totals E0001 0410 500 0)
"$BUILD/tools/dorvu" reindex --root "$ROOT" --firm B >/dev/null

e2e_own_firm "OUTSTANDING EXAMPLE" C
# shellcheck disable=SC2046
fill "$FIRM" "C0001=4080" $(totals S0001 0421 700 0) $(totals S0001 0525 600 0) $(totals S0001 0510 0 300) \
    $(totals S0002 0501 2500 0)
"$BUILD/tools/dorvu" reindex --root "$ROOT" --firm C >/dev/null

start() {
    e2e_start "$1" "PATH=$E2E_BUILD/tools:\$PATH KX_SECRET_FILE=$KX_SECRET_FILE KX_STANDIN_LOG=$KX_STANDIN_LOG m_vl=A" \
        bash "$E2E_SRC/tools/launch.sh" --build "$E2E_BUILD" --prog "$ROOT" --drive-c "$WORK/demo" -- "$2"
    e2e_login
    e2e_type "S"
}
# Waits for the question, then answers it.
ask() {
    e2e_wait "$1" 20
    shift
    e2e_step "$@"
}
# The disk-file dialog: the proposed name, a text file.
# The proposed name, a TXT file. With a name, the file is then shown by the text viewer until Esc.
diskFile() {
    e2e_wait "File Name" 20
    e2e_settle
    e2e_keys Enter
    e2e_wait "PRN"
    e2e_keys Right Enter
    if [ -n "${1:-}" ]; then
        e2e_wait "$1" 30
        e2e_step Escape
    fi
}

# The cash book of 10 April.
start books B
e2e_wait "D.Day Books"
e2e_type "D"
e2e_wait "Enter start date of the book" 20
e2e_capture | grep -qF "User-code:" && e2e_fail "the reports program asked for a log-in"
e2e_step C-y
e2e_text "1004$YEAR"
e2e_wait "Enter last date of the book"
e2e_step C-y
e2e_text "1004$YEAR"
ask "Output?" Right Right Enter
ask "Book Name :" Enter
ask "Bank's balances:?" Right Enter
ask "Extra cols" Right Enter
ask "By pass Nil entry dates" Enter
ask "Vouchers  ?:" Right Enter
ask "Voucher No.:" Enter
ask "Voucher Type:" Enter
ask "Sequence:" Enter
diskFile DAYBOOK.txt
e2e_wait "D.Day Books" 30
file="$(find "$WORK/demo" -iname 'daybook.txt' | head -1)"
[ -n "$file" ] || e2e_fail "no daybook.txt written"
grep -a "Cash Balance C/F" "$file" | grep -qF "5680.00" || e2e_fail "the cash carried forward is not 5680.00: $(grep -a 'C/F' "$file")"
grep -aqF "Cash book As on: 10/04/$YEAR" "$file" || e2e_fail "no day heading in the file"
grep -aqF "Day's bals of banks (Op: 20000.00 Dr)" "$file" || e2e_fail "no bank balances in the file"
e2e_capture | grep -qF "User-code:" && e2e_fail "the main program asked for a log-in"
e2e_leave

# The outstanding list as on 31 May.
start outs C
e2e_wait "I.Outstandings"
e2e_type "I"
ask "Summary (Groups)" Enter
e2e_wait "Enter the last date of bills" 20
e2e_step C-y
e2e_text "3105$YEAR"
e2e_wait "Enter the last date of credit vouchers"
e2e_step C-y
e2e_text "3105$YEAR"
ask "Pickup output" Right Right Enter
ask "Enter the minimum outstanding" Enter
e2e_wait "Priority of the key"
e2e_text "000001000"
ask "Pickup the balances to list" Enter
ask "Split the balances by age" Enter
diskFile
# The pick list: every account.
e2e_wait "A=Select All" 20
e2e_keys A
e2e_wait "OUTSTAND.txt" 30
e2e_step Escape
e2e_wait "I.Outstandings" 30
file="$(find "$WORK/demo" -iname 'outstand.txt' | head -1)"
[ -n "$file" ] || e2e_fail "no outstand.txt written"
grep -a "Total Amount:" "$file" | grep -qF "3500.00" || e2e_fail "the total is not 3500.00: $(grep -a 'Total' "$file")"
grep -aqF "Total entries:2" "$file" || e2e_fail "not two entries"
[ "$(grep -anF 'KAVERI DISTRIBUTORS' "$file" | cut -d: -f1)" -lt "$(grep -anF 'SHREE GANESH STORES' "$file" | cut -d: -f1)" ] ||
    e2e_fail "the largest balance is not first"
e2e_leave
