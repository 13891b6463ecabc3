#!/usr/bin/env bash
# The sales analysis as a new user finds it: Finals, "F.Analysis" hands over to the reports program
# without a log-in; "Format-1", "Dealer/Product(s)" over the year to a disk file for the sales of
# S0001 of the demo tree with its bills: the file's "     Grand Total" is S0001's sold quantity and
# line amounts summed from the bill lines; then "Format-2", dealers by months, only amount, to a
# disk file: S0001's row total is the same amount. The main program is back on the Finals menu.
# Arguments: build folder, source folder.
set -euo pipefail
BUILD="$1"
SRC="$2"
source "$SRC/tests/e2e/e2e_lib.sh"
[ -x "$BUILD/programs/kx_a00" ] || { echo "programs/kx_a00 not built"; exit 1; }
E2E_DEMO_FLAGS="" e2e_demo_tree "$BUILD" "$SRC"

# S0001's bills and the sums of their lines, read from the tables.
sums=(
    'DBUSEAREA(.T., , XDI + "\btemp", "H", .T.)'
    'DBUSEAREA(.T., , XDI + "\bills", "L", .T.)'
    'K := ""'
    'H->(DBEVAL({|| K := K + IF(BSC = "S0001" .AND. .NOT. DELETED(), BBN + ",", "")}))'
    'A := 0'
    'Q := 0'
    'L->(DBEVAL({|| A := A + IF(BBN + "," $ K .AND. .NOT. DELETED(), BAT, 0), Q := Q + IF(BBN + "," $ K .AND. .NOT. DELETED(), BQY, 0)}))'
)
amount="$(e2e_value "${sums[@]}" 'A')"
qty="$(e2e_value "${sums[@]}" 'Q')"
[ -n "$amount" ] && [ "$amount" != "0.00" ] || e2e_fail "S0001 has no sales in the demo tree ($amount)"

# The disk-file dialogue: the name proposed, a TXT file; the file is shown by the text viewer
# until Esc, the main program is back on the Finals menu. Sets file to the file's path.
written() {
    e2e_wait "File Name"
    e2e_settle
    e2e_keys Enter
    e2e_wait "PRN"
    e2e_keys Right Enter
    local shown="${1%.*}"
    e2e_wait "${shown^^}.txt" 30
    e2e_step Escape
    e2e_wait "F.Analysis" 30
    file="$(find "$WORK/demo" -iname "$1" | head -1)"
    [ -n "$file" ] || e2e_fail "no $1 written"
}

e2e_launch analysis
e2e_login
e2e_type "F"
e2e_wait "F.Analysis"
e2e_type "F"
e2e_wait "Format-1" 20
e2e_capture | grep -qF "User-code:" && e2e_fail "the reports program asked for a log-in"
e2e_keys Enter
e2e_wait "Dealer/Product(s)"
e2e_keys Down Enter
e2e_wait "Enter starting date of REPORT"
e2e_keys Enter
e2e_wait "Enter ending date of REPORT"
e2e_keys Enter
e2e_wait "VIEW"
e2e_keys Right Enter
e2e_wait "analyse purchases"
e2e_type "N"
e2e_wait "Enter Customer/Supplier code"
e2e_type "S0001"
e2e_keys Enter
written analysis.txt
total="$(grep -a 'Grand Total' "$file" | tail -1 | tr -d '\r')"
read -r _ _ fq fa _ <<<"$(echo "$total" | tr -s ' ')"
[ "$(printf '%.2f' "$fq")" = "$(printf '%.2f' "$qty")" ] || e2e_fail "quantity $fq, the bill lines hold $qty: $total"
[ "$(printf '%.2f' "$fa")" = "$(printf '%.2f' "$amount")" ] || e2e_fail "amount $fa, the bill lines hold $amount: $total"
grep -aqF "Dealer:SHREE GANESH STORES" "$file" || e2e_fail "no dealer heading in the file"

# The cross-tab: dealers by months, only non-zero, only amount, to a disk file.
e2e_wait "DEMO TRADERS"
e2e_type "F"
e2e_wait "Format-2" 20
e2e_keys Down Enter
e2e_wait "Select contents of lines/rows of report"
e2e_keys Enter
e2e_wait "Account list"
e2e_type "A"
e2e_wait "Select contents of columns of report"
e2e_keys Down Down Down Down Enter
e2e_wait "Select contents of scope of report"
e2e_keys Down Down Down Down Enter
e2e_wait "Enter starting date for the report generation"
e2e_keys Enter
e2e_wait "Enter ending date for the report generation"
e2e_keys Enter
e2e_wait "MARKETING"
e2e_keys Enter
e2e_wait "Only non zero"
e2e_keys Right Enter
e2e_wait "Descending"
e2e_keys Enter
e2e_wait "Only Amount"
e2e_keys Right Enter
e2e_wait "DISK-FILE"
e2e_keys Right Enter
written crosstab.txt
row="$(grep -a '^SHREE GANESH STORES' "$file" | head -1 | tr -d '\r')"
[ -n "$row" ] || e2e_fail "no row of S0001 in the cross-tab"
# The row total is the cell before the average, the last band's last but one.
rowtotal="$(grep -a '^SHREE GANESH STORES' "$file" | tail -1 | tr -d '\r' | awk -F$'\xB3' '{print $(NF-2)}' | tr -d ' ')"
[ "$rowtotal" = "$(printf '%.0f' "$amount")" ] || e2e_fail "row total $rowtotal, the bill lines hold $amount"
e2e_wait "DEMO TRADERS"
e2e_capture | grep -qF "User-code:" && e2e_fail "the main program asked for a log-in"
e2e_leave
