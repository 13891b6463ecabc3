// DOS-style paths on the host. The system keeps paths as "C:\KX\DATA\A1"; each drive letter maps
// to a host folder (KX_DRIVE_C and so on; unset, C: is the root of the host file system). Names are
// resolved case-insensitively, and new files are created with lower-case names.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace xb {

// The host path of a DOS path. Relative paths are taken from the current DOS directory. Each
// existing component is matched case-insensitively; a component that does not exist is lower-cased
// when forCreate is true (and kept as written otherwise).
std::filesystem::path hostPath(std::string_view dosPath, bool forCreate = false);
// The DOS form of a host path under one of the mapped drives ("" when it is under none).
std::string dosPath(const std::filesystem::path& host);

// The current drive letter ("C") and directory ("\KX") as the system sees them.
std::string currentDrive();
std::string currentDosDir();              // without the drive, with a leading backslash
bool changeDosDir(std::string_view dosDir);  // CD; false when the folder does not exist
void setDriveMapping(char drive, const std::filesystem::path& hostFolder);  // for tests and setup

}  // namespace xb
