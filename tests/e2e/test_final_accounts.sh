#!/usr/bin/env bash
# The final accounts' worked example on a firm of its own (B, made by dorvu firm with the demo
# firm's code book): two partners' capital (RAVI 30,000.00 at 60 %, MEENA 20,000.00 at 40 %), the
# bank at 20,000.00 Dr, an item WIDGET with 250 opening at 120.00, a sale of 40 at 250.00, a purchase
# of 40 at 150.00, the taxes, a receipt, a payment and freight, all in April. Stmts > "F.Closing
# Stock" values the stock by FIFO (250 at 124.80); Finals > B, C and D write the trading account
# (gross profit 5,200.00), the profit and loss account (net 4,700.00: 2,820.00 and 1,880.00) and
# the balance sheet (59,500.00 on each side) to disk files; the main program is back on its menu
# after each.
# Arguments: build folder, source folder.
set -euo pipefail
BUILD="$1"
SRC="$2"
perl -MXBase -e 1 2>/dev/null || { echo "Perl's XBase module is not installed"; exit 1; }
source "$SRC/tests/e2e/e2e_lib.sh"
[ -x "$BUILD/programs/kx_a00" ] || { echo "programs/kx_a00 not built"; exit 1; }
e2e_demo_tree "$BUILD" "$SRC"
e2e_own_firm "FINALS EXAMPLE"
perl -MXBase -e 'my ($dir, $y) = @ARGV;
    sub table { my $t = XBase->new("$dir/$_[0].dbf") or die XBase->errstr; $t }
    sub add { my ($t, %h) = @_; $t->set_record_hash($t->last_record + 1, %h) or die $t->errstr; }
    my $m = table("master");
    for my $r (0 .. $m->last_record) { $m->delete_record($r); }
    for my $a ([ "20001", "RAVI CAPITAL A/C", "", 30000, 60 ], [ "20002", "MEENA CAPITAL A/C", "", 20000, 40 ],
               [ "A0001", "BANK", "", -20000, 0 ], [ "00001", "STOCK", "", 0, 0 ],
               [ "S0001", "SHARMA TRADERS", "JAIPUR", 0, 0 ], [ "C0001", "GUPTA SUPPLIERS", "DELHI", 0, 0 ],
               [ "G0002", "SALES 18%", (" " x 11) . "00001", 0, 0 ],
               [ "G0004", "PURCHASE 18%", (" " x 11) . "00001", 0, 0 ],
               [ "T0002", "CGST", "", 0, 0 ], [ "T0003", "SGST", "", 0, 0 ], [ "E0001", "FREIGHT", "", 0, 0 ]) {
        add($m, MCE => $a->[0], MNE => $a->[1], CA2 => $a->[2], MOB => $a->[3], MCB => $a->[3], MTR => $a->[4],
            VREF => "0"); }
    $m->close;
    my $f = table("sysfirm");
    for my $r (0 .. $f->last_record) { my %h = $f->get_record_as_hash($r);
        next if $h{_DELETED};
        $f->update_record_hash($r, CH2 => "1") if $h{VN} =~ /^g[SC]\s*$/; }
    add($f, VN => "g2", VV => "CAPITAL", CH1 => "2");
    $f->close;
    my $c1 = table("cash1"); my $c2 = table("cash2");
    for my $p ([ "0410", "S0001", 11800, 0 ], [ "0410", "G0002", 0, 10000 ], [ "0410", "G0002", 0, 10000, "4" ],
               [ "0410", "T0002", 0, 900 ], [ "0410", "T0003", 0, 900 ], [ "0415", "C0001", 0, 7080 ],
               [ "0415", "G0004", 6000, 0 ], [ "0415", "G0004", 6000, 0, "3" ], [ "0415", "T0002", 540, 0 ],
               [ "0415", "T0003", 540, 0 ], [ "0420", "S0001", 0, 5000 ], [ "0420", "A0001", 5000, 0 ],
               [ "0425", "C0001", 3000, 0 ], [ "0425", "A0001", 0, 3000 ], [ "0430", "E0001", 500, 0 ],
               [ "0430", "A0001", 0, 500 ]) {
        my $k = $p->[4] // "0";
        add($c1, CTE => $k, CDE => $p->[1], DTE => "$y$p->[0]", DRAT => $p->[2], CRAT => $p->[3]);
        add($c2, CTE => $k, CDE => $p->[1], DTE => "${y}04", DRAT => $p->[2], CRAT => $p->[3]); }
    $c1->close; $c2->close;
    add(table("product"), IIC => "00001", IIN => "WIDGET", RTDC => 2, IPE2 => 115);
    add(table("godown"), GVR => "s000001", GDE => "${y}0401", GSH => "00001", GPC => "00001", GQY => 250,
        GAF => "0", GOC => "N", GPE => 120);
    my $s1 = table("stock1"); my $s2 = table("stock2");
    for my $s ([ "1", "00001", "0401", 250, 0 ], [ "0", "G0002", "0410", 0, 40 ], [ "0", "G0004", "0415", 40, 0 ]) {
        add($s1, CTE => $s->[0], CDE => "00001", CDE1 => $s->[1], DTE => "$y$s->[2]", CRAT => $s->[3], DRAT => $s->[4]);
        add($s2, CTE => $s->[0], CDE => "00001", CDE1 => $s->[1], DTE => "${y}04", CRAT => $s->[3], DRAT => $s->[4]); }
    $s1->close; $s2->close;
    add(table("btemp"), BBN => "0000001", BTI => "A", BNK => 1, BSC => "S0001", BDE => "${y}0410", BTOT => 11800,
        BCE => "0", BCE1 => "0", EFLAG => "0");
    add(table("bills"), BBN => "0000001", ENT => "001", BIC => "00001", BGC => "G0002", BDE => "${y}0410", BQY => 40,
        BAT => 10000);
    add(table("pbtemp"), BBN => "0000001", BSC => "C0001", BDE => "${y}0415", BTOT => 7080, BCE => "0");
    add(table("pbills"), BBN => "0000001", ENT => "001", BIC => "00001", BGC => "G0004", BDE => "${y}0415", BQY => 40,
        BAT => 6000);' "$FIRM" "$YEAR"
"$BUILD/tools/dorvu" reindex --root "$ROOT" --firm B >/dev/null
e2e_start finals "PATH=$E2E_BUILD/tools:\$PATH KX_SECRET_FILE=$KX_SECRET_FILE KX_STANDIN_LOG=$KX_STANDIN_LOG m_vl=A" \
    bash "$E2E_SRC/tools/launch.sh" --build "$E2E_BUILD" --prog "$ROOT" --drive-c "$WORK/demo" -- B
e2e_login

step() { e2e_step "$@"; }
text() { e2e_text "$1"; }
# Waits for the first of two texts; sets SEEN to the one shown.
either() {
    local i
    for ((i = 0; i < 100 * E2E_WAIT_SCALE; i++)); do
        if e2e_capture | grep -qF -- "$1"; then SEEN="$1"; return; fi
        if e2e_capture | grep -qF -- "$2"; then SEEN="$2"; return; fi
        e2e_pause 0.2
    done
    e2e_fail "neither \"$1\" nor \"$2\" shown"
}
# The disk-file dialog: the proposed name, a TXT file, shown by the text viewer until Esc; the file
# found afterwards by its name (lower case, given).
diskfile() {
    e2e_wait "File Name"
    e2e_settle
    step Enter
    e2e_wait "PRN"
    e2e_keys Right Enter
    local shown="${1%.*}"
    e2e_wait "${shown^^}.txt" 30
    step Escape
}
file_of() { find "$WORK/demo" -iname "$1" | head -1; }

# Stmts > F.Closing Stock, row 1: the proposed closing date, FIFO, no percentage, every stock head, all items.
text "S"
e2e_wait "F.Closing Stock"
text "F"
e2e_wait "Process Closg. stock" 20
step Enter
e2e_wait "Enter Last date for closing stock stmt."
# The proposed date (today, or the year end when today is later) follows every April entry.
step Enter
either "Pickup option  of closing stock" "Pickup ITEM COSTING METHOD"
if [ "$SEEN" = "Pickup option  of closing stock" ]; then
    step Enter
    e2e_wait "Pickup ITEM COSTING METHOD"
fi
step Enter
e2e_wait "Enter percent (+/-) applicable on stock price"
step Enter
e2e_wait "Stock heads:"
step Enter
step Enter
step Enter
e2e_wait "WIDGET" 20
text "A"
e2e_wait "Process Closg. stock" 20
step Escape
e2e_wait "F.Closing Stock" 20
rows() {
    perl -MXBase -e 'my ($f, @n) = @ARGV; my $t = XBase->new($f) or die XBase->errstr;
        for my $r (0 .. $t->last_record) { my %h = $t->get_record_as_hash($r);
            next if $h{_DELETED}; print join("|", map { my $v = $h{$_}; $v =~ s/\s+$//; $v } @n), "\n"; }' \
        "$(find "$FIRM" -maxdepth 1 -iname "$1.dbf")" "${@:2}"
}
[ "$(rows stock4 CDE CDE1 CRAT DRAT METH)" = "00001|00001|250|124.8|0" ] || e2e_fail "stock4: $(rows stock4 CDE CDE1 CRAT DRAT METH)"
step Escape

# Finals > B up to the report option: the proposed dates and stock options, output DISK.
trading_to_disk() {
    text "B"
    e2e_wait "Enter start date for Trading A/c" 20
    e2e_capture | grep -qF "User-code:" && e2e_fail "the reports program asked for a log-in"
    step Enter
    e2e_wait "Pickup option to get closing stk"
    step Enter
    e2e_wait "Enter Last date for Trading A/c"
    step Enter
    e2e_wait "Pickup option to process stk"
    step Enter
    e2e_wait "VIEW"
    step Down Enter
    e2e_wait "Consolidated"
}
# From the entries question: all entries, every account of the pick list, the file TRADING.TXT.
trading_all_to_file() {
    e2e_wait "Serieswise"
    step Enter
    e2e_wait "FREIGHT" 20
    text "A"
    diskfile trading.txt
    e2e_wait "B.Trading A/c" 20
}
# Finals > B: trading account of April to a disk file, the stock calculated both ends by FIFO.
text "F"
e2e_wait "B.Trading A/c"
trading_to_disk
step Enter
e2e_wait "Pickup ITEM COSTING METHOD"
step Enter
e2e_wait "Enter percent (+/-) applicable on stock price"
step Enter
trading_all_to_file
f="$(file_of trading.txt)"
[ -n "$f" ] || e2e_fail "no trading.txt written"
grep -aq "To GROSS PROFIT.*5200.00" "$f" || e2e_fail "no gross profit of 5,200.00 in $(cat "$f")"
grep -aq "By CLOSING  STOCK.*31200.00" "$f" || e2e_fail "no closing stock of 31,200.00"
grep -aq "Total:.*41200.00.*41200.00" "$f" || e2e_fail "the trading account's totals"

# Finals > C and D: a statement of the row letter, its opening question answered "Y", to a disk file
# in the built-in layout (the firm has no format of its own, so none is offered); F is the file.
statement() {
    text "$1"
    e2e_wait "$2" 20
    text "Y"
    e2e_wait "VIEW"
    step Down Enter
    either "**Default Format**" "File Name"
    [ "$SEEN" = "File Name" ] || step Enter
    diskfile "$4"
    e2e_wait "$3" 20
    F="$(file_of "$4")"
    [ -n "$F" ] || e2e_fail "no $4 written"
}
statement C "Have you executed the Trading a/c option for ALL" "C.P. & L. Account" pandl.txt
grep -aq "To  Net Profit divisible.*4700.00" "$F" || e2e_fail "no net profit of 4,700.00 in $(cat "$F")"
grep -aq "RAVI CAPITAL A/C.*2820.00" "$F" || e2e_fail "RAVI's share"
grep -aq "MEENA CAPITAL A/C.*1880.00" "$F" || e2e_fail "MEENA's share"
statement D "Have you executed Trading A/c/P. & L. option first" "D.Balance Sheet" balsheet.txt
grep -aq "Total:.*59500.00.*59500.00" "$F" || e2e_fail "the balance sheet's totals in $(cat "$F")"
grep -aq "Capital A/c.*54700.00" "$F" || e2e_fail "the capital"
grep -aq "Closing stock.*31200.00" "$F" || e2e_fail "the closing stock"

# Finals > B again: the stock-head-wise account with quantities, to a disk file, the stock as
# entered.
trading_to_disk
step Down Enter
e2e_wait "Print quantities"
step Up Enter
e2e_wait "Unit of the quantities"
step Enter
# Both dates have their price table now: "Closing stock as entered" is proposed, no method asked.
trading_all_to_file
F="$(file_of trading.txt)"
grep -aq "STOCK *:Amt *30000.00 *6000.00 *10000.00 *31200.00 *5200.00" "$F" ||
    e2e_fail "the stock head's amounts in $(cat "$F")"
grep -aq "\-\-do\-\-.*:Qty *250.00 *40.00 *40.00 *250.00" "$F" || e2e_fail "the stock head's quantities"
e2e_wait "FINALS EXAMPLE"
e2e_capture | grep -qF "User-code:" && e2e_fail "the main program asked for a log-in"
e2e_leave
