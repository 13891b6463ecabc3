#!/usr/bin/env bash
# A bill mailed and a help-desk call registered, as a new user would: the firm's mail settings
# made with the setup tool (the password on its standard input) for a local SMTP server that
# records what it takes, log in, Despatch > A.Despatch Mgmt., the demo's bill of the 5th, F3,
# Email: the server holds the mail with the bill attached, after a login with the stored password,
# and the mail log says it went; then Alt-H on the menu, the form, YES: the help-desk client gets
# the call. The password is on no screen, in no file of the data tree and on no command line.
# Arguments: build folder, source folder.
set -euo pipefail
BUILD="$1"
SRC="$2"
E2E_DEMO_FLAGS=""
source "$SRC/tests/e2e/e2e_lib.sh"
e2e_demo_tree "$BUILD" "$SRC"

kx="$WORK/demo/kx"
password='Sm7p|Pass"word'
smtp="$WORK/smtp"
mkdir -p "$smtp"
KX_TEST_SMTP_PASSWORD="$password" /usr/bin/python3 "$SRC/tests/support/smtp_recorder.py" "$smtp" \
    >"$WORK/smtp.log" 2>&1 &
smtp_pid=$!
stop_smtp() { kill "$smtp_pid" 2>/dev/null || true; }
trap 'stop_smtp; e2e_cleanup' EXIT
e2e_until 10 test -s "$smtp/port"
[ -s "$smtp/port" ] || e2e_fail "the local SMTP server did not start"
port="$(cat "$smtp/port")"
printf '%s\n' "$password" | "$BUILD/tools/dorvu" mail --root "$kx" --firm A \
    --sender billing@demotraders.example --host 127.0.0.1 --port "$port" >/dev/null
e2e_launch mail
# Launching sets the journey's own clean-up; the server ends with it.
trap 'stop_smtp; e2e_cleanup' EXIT
e2e_login

step() { e2e_step "$@"; }
text() { e2e_text "$1"; }
no_password() {
    [[ "$(e2e_capture)" != *"Pass"* ]] || e2e_fail "the password is on the screen"
}

firm="$(ls -d "$kx"/a???? | head -1)"
year="20${firm: -4:2}"
text "D"
e2e_wait "A.Despatch Mgmt."
text "A"
e2e_wait "Enter Billing date"
text "0504$year"
e2e_wait "Cr: 51152.00"
step F3
e2e_wait "Bill No: A-1"
text "E"; step Enter
mails="$WORK/demo/emails"
e2e_until 10 grep -qF "|sent" "$mails/emaillog.txt" 2>/dev/null
grep -qF "acct@shreeganesh.example|Bill no:A_1 Dtd:05/04/${year:2} (SHREE GANESH STORES:DADAR, MUMBAI)|sent" \
    "$mails/emaillog.txt" || e2e_fail "the mail log does not say the bill went: $(cat "$mails/emaillog.txt" 2>&1)"
grep -qF "billing@demotraders.example||127.0.0.1|$port|" "$mails/email.txt" ||
    e2e_fail "the mail parameter file lacks its first line"
grep -qiF "acct@shreeganesh.example|C:\\emails\\A_1.prn|" "$mails/email.txt" ||
    e2e_fail "the mail parameter file lacks the bill's mail"
grep -qF "51152.00" "$(find "$mails" -iname a_1.prn | head -1)" || e2e_fail "the attachment lacks the bill's total"
printf 'from=billing@demotraders.example\nto=acct@shreeganesh.example\nlogin=billing@demotraders.example password=matches\n' |
    cmp -s - "$smtp/mail1.env" || e2e_fail "the server did not take the mail after the login: $(cat "$smtp/mail1.env" 2>&1)"
[ ! -e "$smtp/mail2.env" ] || e2e_fail "the server took more than one mail"
grep -qF "Subject: Bill no:A_1 Dtd:05/04/${year:2} (SHREE GANESH STORES:DADAR, MUMBAI)" "$smtp/mail1.eml" ||
    e2e_fail "the mail lacks its subject"
/usr/bin/python3 -c 'import email,sys; m=email.message_from_binary_file(open(sys.argv[1],"rb")); a=[p for p in m.walk() if p.get_filename()=="A_1.prn"]; sys.exit(0 if a and b"51152.00" in a[0].get_payload(decode=True) else 1)' \
    "$smtp/mail1.eml" || e2e_fail "the server's mail lacks the attachment A_1.prn with the bill's total"
no_password
e2e_wait "Cr: 51152.00"
step Escape
e2e_wait "Enter Billing date"
step Escape
e2e_wait "A.Despatch Mgmt."

# The help desk from the menu.
step M-h
e2e_wait "Register Your Call"
text "9820012345"
text "SAI TRADERS"; step Enter
text "PUNE"; step Enter
text "MAHARASHTRA"; step Enter
text "RAVI"; step Enter
text "ravi@sai.example"; step Enter
text "C0000"; step Enter
text "GST"; step Enter
# The letters list the issue types beginning with them; Enter takes the one listed.
e2e_wait "Select Issue type"; step Down; step Enter
text "Returns do not upload"; step Enter
step Enter; step Enter; step Enter
e2e_wait "Confirm"
step Left; step Enter
e2e_until 10 grep -qF "kelmit" "$KX_STANDIN_LOG"
grep -qiF "|9820012345|SAI TRADERS|PUNE|MAHARASHTRA|RAVI|ravi@sai.example|0|2|Returns do not upload|A|N" \
    "$KX_STANDIN_LOG" || e2e_fail "kelmit did not get the call: $(grep kelmit "$KX_STANDIN_LOG")"
e2e_wait "A.Despatch Mgmt."
no_password
e2e_leave
if grep -rlF "Pass\"word" "$WORK/demo" "$KX_STANDIN_LOG" "$smtp" >/dev/null; then
    e2e_fail "the password is in the clear in $(grep -rlF "Pass\"word" "$WORK/demo" "$KX_STANDIN_LOG" "$smtp")"
fi
echo "mail and help-desk journey passed"
