// Account maintenance of the open firm (APRG3): accounts moved to another group or merged, godowns
// and areas merged, deleted accounts recalled, idle accounts removed, fields copied from one
// account to others, this year's openings compared with last year's closings (COMPAREBAL) and the
// parties' types set from their GSTINs (PARTYTYPE). The rewrites change codes in place in every
// table that names them, under each table's lock; they refuse to start while another copy has the
// firm open and leave the firm marked for the rebuild of its indexes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "runtime/vars/procs.h"

namespace kx {

// The accounts picked in the list of accounts (WIND code "2"): the marked ones, or with the All
// choice (when allowed) every account the list shows. False after Esc or a refused All.
bool pickAccounts(std::vector<std::string>& codes, bool allAllowed);

// Stands master (selected) on the live account of the code; false when there is none.
bool onAccount(const std::string& code);

// "Other copies are running: close them first" while another live copy of this machine, or
// another node of the LAN register, has the firm open; "" when the rewrites may start.
std::string otherCopiesRefusal();

// The code an account takes in the group (letter): groups "M" and "L" letter + "0001", "0002"...,
// the others letter + "Z001", "Z002"...; the first one master does not hold.
std::string nextCodeInGroup(char group);

// Moves the account to the group: its code replaced in every table that names it (and voucher
// kind "0" lines turned into purchase or sales lines when it becomes a goods account). "" when
// moved (the new code in newCode), else the refusal ("Invalid group change:"), the account
// untouched. The firm tables it rewrites are opened when they are not.
std::string moveAccountToGroup(std::string_view code, char group, std::string* newCode = nullptr);

// The refusal of merging the account from into the account to ("" when it may go).
std::string mergeRefusal(std::string_view from, std::string_view to);
// Merges the account from into to: every table's rows move to to, day and month totals of the
// same kind and date are added together, the openings and balances are summed, from is deleted
// with its party row. "" when merged, else the refusal.
std::string mergeAccounts(std::string_view from, std::string_view to);

// Recalls the deleted account of the code: "" when recalled, else the refusal ("A/c code " + code +
// " already exists,recalling can't be possible" while a live account holds it).
std::string recallAccount(std::string_view code);

// Merges the godown (area1 code of kind "D") or the area (area code of kind "0") from into to:
// bill lines and godown rows (GOD in edition K, else BED), or accounts' areas (CA3), move to to and
// the row of from is deleted. "" when merged, else the refusal.
std::string mergeGodowns(std::string_view from, std::string_view to);
std::string mergeAreas(std::string_view from, std::string_view to);

// Removes each account that is not a goods, expense, tax, stock or capital account and has neither
// an opening balance nor a day total in the year (CHKTRANS "N"), with its party row. The accounts
// kept come back as name + ":" + CA2 + " not removed".
std::vector<std::string> removeIdleAccounts(const std::vector<std::string>& codes);

// The fields G offers: the "d0A" rows' names that are bare master fields (kept as the field) or
// "b->" customer fields (kept with the prefix), not the code, opening or balance; label and field.
std::vector<std::pair<std::string, std::string>> copyableFields();
// Copies the fields (as copyableFields names them) from the base account (or its party row) to
// each target account (or its party row), under record locks.
void copyAccountFields(std::string_view base, const std::vector<std::string>& targets,
                       const std::vector<std::string>& fields);

// COMPAREBAL's work: last year's closing balances against this year's openings, written to the
// file (a host path) as Opngbal.csv is; all false writes only the rows that differ (and this year's
// new accounts with an opening). prevFolder is last year's firm folder; prevResult last year's net
// result (CHC of its firm row). "" when written, else the refusal.
std::string compareOpenings(const std::string& prevFolder, double prevResult, bool all, const std::string& file);

// PARTYTYPE's work: the party type (PVAT) and state letter (DIST) of every party with a 15-character
// GSTIN and PVAT "0", "1", "2" or "5" from the GSTIN's state. "" when done, else the refusal that
// stopped it before any change.
std::string setPartyTypes(int* changed = nullptr);

// The menu procedure and its data tools.
void APRG3();
void PARTYTYPE();
void COMPAREBAL();

extern const xb::ProcTable kAccountMaintProcs;

}  // namespace kx
