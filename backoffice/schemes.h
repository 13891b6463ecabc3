// Scheme and discount structures: the rows of one scope (all dealers "C0000", a dealer or an area)
// of one side ("0" sale bills, "1" purchase bills) in the firm tables scheme and scheme0. A scope
// is removed and written under one table lock of both tables, so that a bill never reads half of
// it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "runtime/vars/procs.h"
#include "sales/schemes.h"

namespace kx {

// Opens scheme (sch1, sch2, sch3, sch4) and scheme0 (ent) of the firm folder when not open.
// False when one cannot be opened.
bool openSchemeTables();

// The rows of side + scope as stored, in list order, whatever their mode and dates, with their
// minimum items.
std::vector<SchemeRow> storedScope(std::string_view side, std::string_view scope);

// Replaces the rows of side + scope by rows (scope name name), under the table locks of scheme
// and scheme0: the old rows and their minimum items are freed, each new row is numbered (ENT: the
// base, the larger of the last entry and the record count, plus its record number) and its
// minimum items written. A row without a minimum keeps no items.
void saveSchemeScope(std::string_view side, std::string_view scope, std::string_view name,
                     const std::vector<SchemeRow>& rows);

// RIPRG: removes every row of side MSSC and scope MSCC with their minimum items.
void RIPRG();

// REPO030: the structure list through a user format of report "030" (C001 dealer name ... C018
// scope serial), the rows of XPARTY ("ALL", or side + scope).
void REPO030();

extern const xb::ProcTable kSchemeProcs;

}  // namespace kx
