// Schemes on bill lines: the scheme table of a party (its own rows, else its area's, else the
// all-dealers rows "C0000"), the rows of a table valid on a date, and HIKE1, which applies the
// invoice-mode rows of the bill's party to the lines of the bill being entered.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/vars/procs.h"

namespace kx {

// One scheme row as bills read it (the fields of the scheme table; items: the scheme0 items whose
// lines count towards the row's minimum).
struct SchemeRow {
    std::string sigf, sigc, sst, sre1, figc, fbase, sah, san, smv1, iin, svy, svy0, mincal, per1, per2;
    double sre = 0, smv = 0, lsre = 0, spp = 0, ent = 0;
    std::set<std::string> items;
};

// The scope code of the scheme table of party on side ("0" sales, "1" purchase): the party when
// it has rows, else its area (master CA3) when that has rows, else "C0000" when that has rows;
// "" when none has. Needs the tables scheme and master open (any order; both are put back).
std::string schemeScope(std::string_view side, std::string_view party);

// Every row of side + scope as stored, in the table's order, with its minimum items.
std::vector<SchemeRow> scopeRows(std::string_view side, std::string_view scope);

// The rows of side + scope in effect on date ("yyyymmdd") whose mode is mode ("1" invoices, "0"
// credit notes) and whose rate is not 0, with their minimum items (scheme0). Rows with a higher
// minimum come first.
std::vector<SchemeRow> schemeRows(std::string_view side, std::string_view scope, std::string_view date,
                                  std::string_view mode);

// True when the firm keeps a sale-side row in invoice mode (the scheme question is asked).
bool invoiceSchemesKept();

// HIKE1: the invoice-mode scheme rows of the bill's party (MBSC, on MBDE) applied to each line of
// the bill (tbill of SBBN), then the bill recalculated (ECALC1).
void HIKE1();

// On finishing the lines of a firm that keeps invoice-mode schemes: "Press <Y> to activate scheme
// table", and Y applies them (HIKE1).
void askSchemes();

extern const xb::ProcTable kSchemeLineProcs;

}  // namespace kx
