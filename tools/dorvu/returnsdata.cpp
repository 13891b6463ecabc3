// The installation data of the GST returns.
#include "tools/dorvu/returnsdata.h"

namespace dorvu {

std::filesystem::path returnsDataFile(const std::filesystem::path& dataDir, const std::string& table) {
    if (table != "gstr1h" && table != "jsondbf") return {};
    const std::filesystem::path file = dataDir / (table + ".csv");
    std::error_code ec;
    return std::filesystem::exists(file, ec) ? file : std::filesystem::path();
}

}  // namespace dorvu
