// DOS-style paths on the host. The system keeps paths as "C:\KX\DATA\A1"; each drive letter maps
// to a host folder (KX_DRIVE_C and so on; unset, C: is the root of the host file system). Names are
// resolved case-insensitively, and new files are created with lower-case names.
//
// Rules:
// - Drive mapping: KX_DRIVE_<letter> (KX_DRIVE_C, KX_DRIVE_D, ...) names the host folder of a
//   drive. The environment is read once, at the first call of any function here; setDriveMapping
//   overrides it afterwards. An unset (or empty) KX_DRIVE_C makes C: the host root "/"; any
//   other drive without a mapping is a failure: hostPath() gives an empty path.
// - Current drive and directory: kept by the runtime, one directory per drive as DOS does (the
//   process never changes its own working directory). At start the current drive and directory
//   are the DOS form of the process's working directory when it lies under a mapped drive
//   (the most specific mapping wins), else C:\.
// - Parsing: "\" and "/" are both separators; a drive letter of either case; a path without a
//   leading separator is relative to the current directory of its drive ("C:X" too); "." is
//   skipped and ".." climbs one level, never above the drive root; a trailing separator is
//   ignored; leading and trailing blanks are trimmed (names read from fixed-width fields);
//   names are not cut to 8.3.
// - Case: each existing component is matched case-insensitively (ASCII letters). When the host
//   has several names that differ only in case, the choice is fixed: the exact spelling given,
//   else the all-lower-case spelling, else the byte-wise smallest name.
// - DOS forms returned by dosPath(), fullDosPath() and currentDosDir() are upper case.
// - Stored text: while a procedure that stored text called runs (calledFromStoredText() in
//   runtime/vars/procs.h), hostPath() gives an empty path for every place outside the data tree,
//   which is the folders of the drives mapped through KX_DRIVE_* or setDriveMapping, symbolic
//   links resolved (a link inside a drive that leads out of it leads nowhere). C: left unmapped
//   stands for the host root, which is no data tree: stored text then reaches nothing on C:.
//   Places hidden with hideFromStoredText() are refused even inside the data tree.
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
std::string currentDosDir();  // without the drive, with a leading backslash
// CD; false when the folder does not exist. A path with a drive letter also makes that drive
// current.
bool changeDosDir(std::string_view dosDir);
// Maps a drive to a host folder (for tests and setup). An empty folder removes the mapping (C:
// then goes back to "/"). The drive's current directory becomes its root.
void setDriveMapping(char drive, const std::filesystem::path& hostFolder);

// The absolute DOS form of a DOS path ("c:kx\..\data\" -> "C:\DATA"); "" for a bad name.
std::string fullDosPath(std::string_view dosPath);
// The current drive and directory together ("C:\KX", "C:\" at the root).
std::string currentDosFolder();
// The current directory of one drive ("\" when never changed); "" for a bad letter.
std::string currentDosDir(char drive);
// Makes a mapped drive current (C: is always mapped); false for an unmapped drive.
bool changeDrive(char drive);
// Whether a drive letter has a host folder, and that folder (empty when unmapped).
bool driveMapped(char drive);
std::filesystem::path driveRoot(char drive);
// Hides a place from stored text whatever the drive mapping: the path fn gives (asked at each
// check, so it follows the environment; empty hides nothing), everything under it, the files
// beside it whose names extend its name ("secret" also hides "secret.used"), and the file it
// names under any other name (a hard or symbolic link to it).
using HiddenPathFn = std::filesystem::path (*)();
void hideFromStoredText(HiddenPathFn fn);
// Which files stored text may write as tables (append, change, delete or recall a row, or open one
// alone): the system installs the test, the node's own work tables passing it and every other
// table of the data tree (a firm's folder, the data root) failing it. Until one is installed (the
// runtime used alone, which knows no firm) nothing is refused here.
using StoredTextWritableFn = bool (*)(const std::filesystem::path& host);
void setStoredTextWritable(StoredTextWritableFn fn);
// Whether stored text may write the table at host (the installed test).
bool storedTextMayWrite(const std::filesystem::path& host);
// Whether stored text may reach a host path (always true when no stored text is running).
bool storedTextMayReach(const std::filesystem::path& host);
// Whether a host path lies in the data tree (the folders of the mapped drives, links resolved,
// hidden places left out) whoever asks: for names a user types or picks that must stay in it.
bool insideDataTree(const std::filesystem::path& host);
// Whether the last hostPath() of this thread gave an empty path because stored text may not go
// there.
bool lastPathRefused();

// Forgets every mapping and current directory and reads the environment and the process's
// working directory again, as at start (for tests).
void reloadDosState();

}  // namespace xb
