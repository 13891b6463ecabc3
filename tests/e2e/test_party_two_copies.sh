#!/usr/bin/env bash
# Two copies of the main program on one demo tree open SHREE GANESH STORES (S0001) in Accounts >
# B.Dealers Mgmt., as two users would in two windows: the second is told at once that the first
# copy has the party open and is not let in. The first changes the address and saves; the second
# then opens the party as stored, changes the phone and saves: both changes stand (read back by
# Perl's XBase module, a reader no one here wrote).
# Arguments: build folder, source folder.
set -euo pipefail
BUILD="$1"
SRC="$2"
perl -MXBase -e 1 2>/dev/null || { echo "Perl's XBase module is not installed"; exit 1; }
source "$SRC/tests/e2e/e2e_lib.sh"
e2e_demo_tree "$BUILD" "$SRC"
CUSTOMER="$(find "$WORK/demo/kx" -mindepth 2 -iname customer.dbf | head -1)"

# The party's address line 1 and phone as the table holds them.
stored() {
    perl -MXBase -e 'my $t = XBase->new($ARGV[0]) or die XBase->errstr;
        for my $r (0 .. $t->last_record) { my %h = $t->get_record_as_hash($r);
            next if $h{_DELETED} || $h{CCC} ne "S0001"; s/\s+$// for @h{qw(CA1 CPE)}; print "$h{CA1}|$h{CPE}\n"; }' \
        "$CUSTOMER"
}
# The party screen of S0001 from the search of the dealers' master.
open_party() {
    e2e_type "S0001"
    e2e_keys Enter
}
# Enter on each question until the one whose caption is given is reached.
to_field() {
    local i
    for ((i = 0; i < 40; i++)); do
        e2e_capture | grep -qE "$1 *:.*◄" && return 0
        e2e_step Enter
    done
    e2e_fail "the field $1 was not reached"
}
# Enter on the rest of the questions (the opening bills passed over) and the save confirmed.
save_party() {
    local i screen
    for ((i = 0; i < 60; i++)); do
        screen="$(e2e_capture)"
        if grep -qF "Confirm Informations<Y>" <<<"$screen"; then
            e2e_type "Y"
            e2e_wait "Search alphabets for new/modify dealers"
            return 0
        fi
        if grep -qF "<Y>=To ignore" <<<"$screen"; then e2e_type "Y"; else e2e_keys Enter; fi
        e2e_settle
    done
    e2e_fail "the confirmation was not reached"
}
BEFORE="$(stored)"
[ -n "$BEFORE" ] || e2e_fail "S0001 has no details row"

e2e_launch one
ONE="$E2E_SESSION"
e2e_login
e2e_type "A"
e2e_wait "B.Dealers Mgmt."
e2e_type "B"
e2e_wait "Search alphabets for new/modify dealers"
open_party
e2e_wait "Code: S0001"

e2e_launch two
TWO="$E2E_SESSION"
e2e_login
e2e_type "A"
e2e_wait "B.Dealers Mgmt."
e2e_type "B"
e2e_wait "Search alphabets for new/modify dealers"
open_party
e2e_wait "Party is being modified at another node no. : "
e2e_type "N"
e2e_wait "Search alphabets for new/modify dealers"

E2E_SESSION="$ONE"
to_field "Address"
e2e_keys C-y
e2e_type "21 MG ROAD"
e2e_step Enter
save_party
[ "$(stored)" = "21 MG ROAD|${BEFORE#*|}" ] || e2e_fail "the first copy's address: $(stored)"

E2E_SESSION="$TWO"
open_party
e2e_wait "Code: S0001"
to_field "Phone"
e2e_keys C-y
e2e_type "022-11112222"
e2e_step Enter
save_party
[ "$(stored)" = "21 MG ROAD|022-11112222" ] || e2e_fail "both changes do not stand: $(stored)"

e2e_keys Escape
e2e_wait "B.Dealers Mgmt."
e2e_leave
E2E_SESSION="$ONE"
e2e_keys Escape
e2e_wait "B.Dealers Mgmt."
e2e_leave
