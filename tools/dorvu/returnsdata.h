// The installation data of the GST returns: the layout rows of the return files (gstr1h) and the
// JSON template rows (jsondbf), shipped as data/<table>.csv.
#pragma once

#include <filesystem>
#include <string>

namespace dorvu {

// The CSV file of data that fills a returns table ("" for other tables or when the file is missing).
std::filesystem::path returnsDataFile(const std::filesystem::path& dataDir, const std::string& table);

}  // namespace dorvu
