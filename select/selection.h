// The selection memory and the filter builders: the run-state variables that hold what the user
// chose on a selection screen, VR00 that empties them, the builders that turn them into the
// filters of a record kind's tables, and the per-node marks that selections put on records.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kx {

// VR00: empties every selection variable (text, number, logical or array as its type requires)
// and drops the marks of this node.
void VR00();

// The texts a builder sets as the filters of its tables: the header table, the lines and the
// narrations ("" clears).
struct FilterTexts {
    std::string header, lines, narration;
};

// The builders of each record kind. buildXxx gives the texts from the memory as it stands; the
// procedure MRP5xx sets them on the tables of the kind that are open.
FilterTexts buildSalesFilter();      // MRP5XX: btemp, bills, nara1
FilterTexts buildPurchaseFilter();   // MRP5YY: pbtemp, pbills, nara1
FilterTexts buildPostingFilter();    // MRP5ZZ: trans
FilterTexts buildStockFilter();      // MRP5NN: godown
FilterTexts buildAccountFilter();    // MRP5D: master
FilterTexts buildItemFilter();       // MRP5F: product
FilterTexts buildProcessedFilter();  // MRP5VV: cbtemp
FilterTexts buildFormFilter();       // MRP5JJ: forms
FilterTexts buildOrderFilter();      // MRP5OO: order
FilterTexts buildClosingFilter();    // MRP5SS: stock4
void MRP5XX();
void MRP5YY();
void MRP5ZZ();
void MRP5NN();
void MRP5D();
void MRP5F();
void MRP5VV();
void MRP5JJ();
void MRP5OO();
void MRP5SS();

// Adds a clause to a filter text: left out when the same clause is there already, else the
// filter itself when it is empty, else joined after " .and. ".
void addClause(std::string& filter, std::string_view clause);

// --- marks ---------------------------------------------------------------------------------------
// A selection marks records of a table for one option (the memory variable that chose them, such
// as "GST_SEC"). Marks belong to this node alone: two nodes narrowing their reports at once never
// see each other's marks, and two options never share one.
void setMark(std::string_view table, uint32_t recno, std::string_view option, bool on);
bool hasMark(std::string_view table, uint32_t recno, std::string_view option);
void clearMarks(std::string_view option = {});
// SELMARK(option): whether the current record of the selected table carries the mark; the flag
// clauses of the builders test it.
bool SELMARK(std::string_view option);

}  // namespace kx
