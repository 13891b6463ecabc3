// The GST states: the two-digit state code and the name as the GST portal and its offline tool
// spell them ("27", "Maharashtra"), from states.csv of the installation data (columns CHB and
// PORTAL), read once a run.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace kx {

// Code -> portal name of a states table; throws std::runtime_error naming the file and line of a
// missing file, a missing column or a bad row.
std::map<std::string, std::string> readGstStates(const std::filesystem::path& file);

// The state's name in the portal's spelling; "" for a code the table does not hold or when the
// table cannot be read.
std::string gstStateName(std::string_view code);

// Code "-" name as the return files write a place of supply ("27-Maharashtra"); "" as above.
std::string gstPlaceOfSupply(std::string_view code);

}  // namespace kx
