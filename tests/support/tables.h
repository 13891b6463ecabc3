// Tables for tests: a test table is the table the programs see, made from the data dictionary and
// the index list of data/ as the setup tool reads them.
#pragma once

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "runtime/dbf/dbf.h"
#include "tools/dorvu/dictionary.h"

namespace kxtest {

// Index files of a table: (file without extension, key expression).
using IndexList = std::vector<std::pair<std::string, std::string>>;

// The installation data of data/ for edition A, read once.
const dorvu::Dictionary& dictionary();

// The fields of a table of the dictionary and the indexes its usual open routine attaches (the
// first index of each order number, in that order). Fails the test when the table is unknown.
std::vector<xb::FieldDef> tableFields(const std::string& name);
IndexList tableIndexes(const std::string& name);

// Creates <folder>\<name> (folder a DOS path such as "C:\FIRM") with the fields and indexes given and
// opens it shared in a new area under the alias name, its indexes attached in the order given and
// the first one controlling. The one routine every table fixture makes its tables with.
void createTable(const std::string& folder, const std::string& name, const std::vector<xb::FieldDef>& fields,
                 const IndexList& indexes);
// The same for a table of the system: its layout and indexes from the dictionary.
void createSystemTable(const std::string& folder, const std::string& name);

// The live rows of the table open under alias, each as "FIELD=value;" for every field (texts
// trimmed on the right) but the stamps (UPDT, UPTM) and LTDT: a snapshot to compare a table with.
using Rows = std::multiset<std::string>;
Rows liveRows(const char* alias);

}  // namespace kxtest
