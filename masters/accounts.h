// The account master: ledger accounts of the open firm in table master (alias "MASTER"), their
// codes, deletion checks and saving; and the small routines LASTCODE, ACCFIND and STRJOIN.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "masters/recordsave.h"
#include "runtime/value/value.h"

namespace kx {

// MAPRG1: the account entry screen. mode "Y" from the menu (loops over accounts), else one
// account; action "2"/"D" starts on the current account of master ("D" offers deletion), "E" edits.
void MAPRG1(std::string_view mode = "Y", std::string_view action = {});

// LASTCODE: the next free code of the group letter in master (selected): letter + "0001" when the
// group has none, else the last code's number + 1; past 9999 (or after a lettered code) the first
// free code letter + A..Z + digit + digit + 1..9.
std::string LASTCODE(std::string_view letter);

// ACCFIND: in table (an alias) under filter, true when a record other than the table's current
// one whose keyField begins with prefix has field equal to value; code gets its keyField.
bool ACCFIND(std::string_view prefix, std::string& code, const xb::Value& value, std::string_view field,
             std::string_view filter, std::string_view table, std::string_view keyField);

// STRJOIN: the items joined by sep (numbers with 2 decimals, dates "yyyymmdd", logicals "Y"/"N").
std::string STRJOIN(const std::vector<xb::Value>& items, std::string_view sep);

// --- the steps of MAPRG1, for other masters and tests ------------------------------------------

// The refusal text of deleting the current master record ("" when it may go). Reads cash2.
std::string accountDeleteRefusal();
// The refusal text of a user code for the account code self ("" when free).
std::string userCodeRefusal(std::string_view userCode, std::string_view self, std::string_view oldUserCode);

// The opening bills (hundi "N") or opening hundi vouchers ("Y") of a party through the dialog
// PENDB, called by name with the party, the side ("1" debtor, "0" creditor) and the balance;
// while no such dialog is there, "Incomplete Module :PENDB" is shown and the screen goes on.
void openingBillsDialog(const std::string& party, bool debtor, double balance, const char* hundi);

// Deletes the current master record after "Are you sure for deletion <Y>", the delete right and
// the refusals of accountDeleteRefusal, together with the party's details row of customer.
void deleteCurrentAccount();

// One account as the entry screen edits it.
struct AccountEntry {
    std::string code;   // "" for a new account
    std::string group;  // group letter of a new account
    std::string name;
    std::string userCode;
    double opening = 0;  // credit positive
    std::string gp = "A";
    std::string type = "0";     // GP1: account type within the group
    std::string taxSystem;      // "0" VAT, "1" GST (goods and tax accounts)
    double rate = 0;            // MTR
    std::string brief;          // BREIF
    int serial = 0;             // MCE1 (tax accounts)
    std::string method = "0";   // TAXV: tax calculation method (tax accounts)
    double abatement = 0;       // MTR2: abatement % before tax (tax accounts)
    std::string gstGroup;       // GSTHEAD: GST group of a tax account
    std::string bottomCharges;  // BOTTCHRG: its sales and purchase bottom-charge letters
    std::string taxHeads;       // TAXHEADS: a goods account's GST tax accounts, a TCS/TDS account's sub-taxes
    // Charging heads (group kind "1"): tax deducted at source on the expense.
    bool charging = false;           // the fields below are written only for a charging head
    bool deduct = false;             // GDISC "1": deduction applicable
    double deductRate = 0;           // WDISC
    double minExpense = 0;           // ODDAYS: minimum cumulative expenses
    std::string tdsAccount;          // TDS_AC: the deduction account (a tax account)
    std::string carry = "0";         // TFIN: "0" the closing balance is carried to the next year
    std::string modvat;              // MODV: modvat type of a ModVat account (type "4")
    std::string adlg, sch1;          // additional and special group
    std::string taxAccount;          // TAXHEAD: the tax account of a goods account on VAT
    std::string stockAccount;        // STKHEAD: the stock account of a goods account
    std::string salesForm = "0";     // SALFORM: "0" none
    std::string purchaseForm = "0";  // PURFORM: "0" none
    double liability = 0;            // liability rate of the sales form (packed into CA2)
    double netProfit = 0;            // group "2": the net profit (packed into CA2)
    bool declared = false;           // INCL "1": tax included in the declaration form
    std::string ca2;                 // CA2 as stored; goods and group "2" accounts pack into it
    // Previous-year and current-year figures for final accounts and depreciation.
    double pdebit = 0, pcredit = 0, polddpr = 0, cdebit = 0, ccredit = 0, colddpr = 0;
    FieldValues seen;  // the stored fields as the screen read them (empty for a new account)
};
// CA2 of a goods account: characters 1-5 the tax account (a goods account on GST keeps the head
// stored there, "TZ001" when none),
// 6 the sales form, 7-11 the liability rate when a sales form is set, 12-16 the stock account,
// 17 the purchase form, the rest as stored; of a group "2" account the net profit in characters
// 1-12; of any other account as stored.
std::string packedCa2(const AccountEntry& a);
// The fields of master the account screen reads and writes.
const std::vector<std::string>& accountFields();
// The account of the current master record, with what was seen.
AccountEntry accountFromRecord();
// The code a new account of the group takes: LASTCODE, counted on while the code exists. Call
// with master selected and locked.
std::string newAccountCode(std::string_view letter);
// Saves the account: every value is checked against its field first; a new one takes its code
// under a table lock and is appended whole; a changed one is read again under its record lock,
// refused when a field it shows was changed elsewhere, and its running balance moves by the
// difference of the opening balance from the balance as it now stands. A GST tax account also
// gets its bottom-charge heads (masters/gsttax.h); without a free letter nothing is written.
SaveResult saveAccount(AccountEntry& a, std::string* why = nullptr);

}  // namespace kx
