#!/usr/bin/env bash
# The masters from the menu on a fresh demo tree: a new party with a GSTIN, a state and a bank,
# reopened by its search letters and changed, then removed from a look-up list; a new item with its HSN, UQC and GST goods heads,
# reopened by its search letters, changed and deleted again.
# Arguments: build folder, source folder.
set -euo pipefail
BUILD="$1"
SRC="$2"
source "$SRC/tests/e2e/e2e_lib.sh"
e2e_demo_tree "$BUILD" "$SRC"
e2e_launch masters
e2e_login

step() { e2e_step "$@"; }
text() { e2e_text "$1"; }

# Accounts, Dealers Mgmt.: a new party.
text "A"
e2e_wait "Dealers Mgmt."
text "B"
e2e_wait "Search alphabets for new/modify dealers"
step Enter                      # search: blank, a new party
step Enter                      # user code
step Enter                      # prefix
text "patel traders"; step Enter
e2e_wait "Pickup type of dealer"
step Enter                      # Registered
step Enter                      # HomeState
text "12 MG ROAD"; step Enter
step Enter; step Enter          # address lines 2 and 3
e2e_wait "Creation date"
step Enter                      # creation date: today
text "MUMBAI"; step Enter       # address line 4
e2e_wait "Enter Rate Conversion factor from master rate list"
step Enter                      # rate conversion factor
text "S"                        # group: sundry debtors
e2e_wait "Price list"
step Enter                      # price list: rate list 1
e2e_wait "Enter Area code or search letters"
step Enter                      # area: none
text "R"                        # state: Maharashtra
step Enter                      # item discount: no
step Enter; step Enter          # brief address, route serial
text "022-22000000"; step Enter # phone
step Enter                      # billing term: credit
text "AAAFP1234"; step Enter    # a PAN one letter short
e2e_wait "Invalid PAN: five letters, four digits and a letter"
step Enter
step C-y; text "AAAFP1234Q"; step Enter  # the PAN
text "accounts@patel.in"; step Enter     # e-mail
text "MR PATEL"; step Enter     # contact person
text "O0001"; step Enter        # bank
text "27AAAFP1234Q1Z3"          # a GSTIN with a wrong check character
e2e_wait "Invalid GSTIN check digit"
step Enter
text "27AAAFP1234Q1Z2"          # the right one, agreeing with the PAN
e2e_wait "GSTIN from"
step Enter                      # GSTIN effective date: none
text "50000"; step Enter        # credit limit
step Enter                      # TIN
text "30"; step Enter           # over-due days
text "1500"; step Enter         # opening balance
step Enter                      # credit
step Enter                      # agent: none
text "B0001"; step Enter        # transport
step Enter; step Enter          # TCS and TDS heads: none
text "A0001"; step Enter        # city
text "400001"                   # PIN
step Enter; step Enter          # additional and special group: none
text "A"                        # dealer type
step Enter                      # district: none
e2e_wait "ECC"
for _ in $(seq 1 7); do step Enter; done  # ECC, range, division, collectorate, item group, discounts
e2e_wait "Bill reference"
step Enter                      # bill reference: multiple ticking, as proposed
e2e_wait "Confirm Informations"
text "Y"
e2e_wait "Search alphabets for new/modify dealers"

# Reopened by its search letters, which open the list of parties at the first name they begin:
# every field comes back as stored; the name is changed. Every answer is kept up to the opening
# balance, which may be spread over opening bills: the list is left without any.
text "PATEL"; step Enter
e2e_wait "S0003"
step Enter                      # the party under the list's bar
e2e_wait ": S0003"
step Enter                      # user code
step Enter                      # prefix
step C-y; text "patel traders and co"; step Enter
for _ in $(seq 1 40); do
    e2e_capture | grep -qF "Press any key to define pending invoice nos. against opening bals" && break
    step Enter
done
e2e_wait "Press any key to define pending invoice nos. against opening bals"
for stored in MUMBAI AAAFP1234Q ACCOUNTS@PATEL.IN "MR PATEL" 50000 27AAAFP1234Q1Z2; do
    e2e_wait "$stored"
done
step Enter
e2e_wait "Select bill/voucher to change"
step Escape
e2e_wait "Opng. balance differs from bills total by"
text "Y"
for _ in $(seq 1 40); do
    e2e_capture | grep -qF "Confirm Informations" && break
    step Enter
done
e2e_wait "Confirm Informations"
text "Y"
e2e_wait "Search alphabets for new/modify dealers"
# By its code now: every answer kept but the opening balance, which goes to nothing.
text "S0003"; step Enter
step Enter; step Enter          # user code, prefix
e2e_wait "PATEL TRADERS AND CO"
until_asked() {
    local i
    for i in $(seq 1 40); do
        e2e_capture | grep -qF "$1" && return 0
        step Enter
    done
    e2e_wait "$1"
}
until_asked "Opening balance"
step C-y; step Enter
until_asked "Confirm Informations"
text "Y"
e2e_wait "Search alphabets for new/modify dealers"
# The agent field's list of accounts, opened at the party's letters; Del removes the party.
text "S0003"; step Enter
step Enter; step Enter          # user code, prefix
e2e_wait "PATEL TRADERS AND CO"
until_asked "Agent"
text "PATEL"; step Enter
e2e_wait "PATEL TRADERS AND CO"
step DC
e2e_wait "Are you sure for deletion <Y>"
text "Y"
e2e_wait "Account code successfully deleted"
step Enter
# The list hands the field back; the rest of the screen is passed with every answer kept.
for _ in $(seq 1 30); do
    e2e_capture | grep -qF "Confirm Informations" && break
    step Enter
done
e2e_wait "Confirm Informations"
e2e_keys Escape                 # the screen of the removed party is left
e2e_wait "Search alphabets for new/modify dealers"
text "S0003"; step Enter
e2e_wait "code S0003 does not exist,press  <Y> to creat new"
text "N"
e2e_keys Escape                 # and the master
e2e_wait "Dealers Mgmt."

# Products, Products Mgmt.: a new item.
step Escape
text "P"
e2e_wait "Products Mgmt."
text "A"
e2e_wait "Enter product code or search letters for product mgmt."
step Enter                      # a new item: the next code is proposed
e2e_wait "Product code: 00005"
text "SHIRT1"; step Enter       # brief name
text "COTTON SHIRT"; step Enter
for _ in $(seq 1 8); do step Enter; done   # description lines, creation date, location, type
e2e_wait "GST details of product"   # the GST screen
text "NOS"; step Enter          # UQC
text "1"; step Enter            # units per UQC
text "G0006"; text "G0005"      # sales heads of 5 %, within and across the state
text "G0008"; text "G0007"      # purchase heads
text "Y"                        # input tax credit
e2e_wait "Enter first unit"
text "NOS"; step Enter          # first unit
step Enter; step Enter          # minimum stock, cost decimals
text "350"; step Enter          # cost price
for _ in $(seq 1 4); do step Enter; done   # minimum purchase, second unit and factor, decimals
text "499"; step Enter          # selling price
for _ in $(seq 1 7); do step Enter; done   # price date, other prices, currency, discount, decimals
e2e_wait "Groups of product"
for _ in $(seq 1 7); do step Enter; done   # groups, bulk unit, stock and size groups
e2e_wait "Other details of product"  # the second screen
step Enter                      # VAT group
text "99999999"; step Enter     # an HSN code that does not exist
e2e_wait "Such hsncode does not exist"
step Enter
text "6109"; step Enter         # letters of an HSN code open the HSN list at them
e2e_wait "<ENTER>=Select HSN Code"
step Enter                      # T-shirts of cotton, 61091000
e2e_wait "Pickup entry unit of qty in sales bills"
for _ in $(seq 1 19); do step Enter; done  # entry units, display unit, dimensions, levels, lots, ECC
e2e_wait "Enter extra unit"
e2e_capture | grep -qF "61091000 T-SHIRTS" || e2e_fail "the HSN code is not shown with its description"
step Enter
e2e_wait "Press <Y>=To confirm"
text "Y"
e2e_wait "Enter product code or search letters for product mgmt."

# Reopened by its search letters, changed, then deleted.
text "SHIRT"                    # five letters fill the field: the item opens for change
e2e_wait "Enter Brief name/User code of product"
e2e_capture | grep -qF "COTTON SHIRT" || e2e_fail "not the item sought"
step Enter
step C-y; text "COTTON SHIRT XL"; step Enter
for _ in $(seq 1 8); do step Enter; done
e2e_wait "Enter UQC code of GST-System"
e2e_capture | grep -qF "G0006" || e2e_fail "the goods heads were not kept"
for _ in $(seq 1 31); do step Enter; done
e2e_wait "Enter HSN code"
e2e_capture | grep -qF "61091000" || e2e_fail "the HSN code was not kept"
for _ in $(seq 1 21); do step Enter; done
e2e_wait "Press <Y>=To confirm"
text "Y"
e2e_wait "Enter product code or search letters for product mgmt."
# The item's letters open the list, where Del removes it.
text "COT"; step Enter
e2e_wait "COTTON SHIRT XL"
step DC
e2e_wait "Are you sure for deletion <Y>"
text "Y"
e2e_wait "Product code successfully removed"
step Enter
text "00005"
e2e_wait "Such Item does not exist"
step Enter
e2e_keys Escape
e2e_wait "Products Mgmt."
e2e_leave
