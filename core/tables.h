// Opening tables shared with their indexes, and the report of a file that cannot be opened.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kx {

// Opens a table shared in the given area (0: a free one), with its index files in order; false
// when it cannot be opened. The area is left selected.
bool openTable(int area, std::string_view dosFile, std::string_view alias, const std::vector<std::string>& indexes = {},
               bool shared = true);
// Opens sysmain of the data root (index sysmain) in the given area.
bool openSysmain(int area);

// Raises the open or create failure of a file through the error system (the error handler's
// report names it); a default answer lets the caller go on without the file.
void fileError(int genCode, const std::string& op, const std::string& file);

}  // namespace kx
