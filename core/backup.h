// The archive backup of a firm (every data table of the firm and the system tables packed into
// one archive named by firm letter, date and time, optionally handed to the cloud upload
// program) and the registration of the audit-log and backup procedures.
#pragma once

#include <string>

namespace kx {

// AUTOBACK: the archive backup under the settings in P_BACKUP. Returns the archive's DOS name,
// "" when no backup was made.
std::string AUTOBACK();

// The archiver and the name of the archive a backup made at the given moment gets.
inline constexpr const char* kArchiverProgram = "c:\\cntr_dir\\rar.exe";
std::string archiveName(const std::string& folder, const std::string& letter, long long epochSeconds);

}  // namespace kx
