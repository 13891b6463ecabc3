// Files by their DOS names: FILE with wildcards, DIRECTORY, FERASE, FRENAME, MEMOREAD and
// MEMOWRIT, the low-level handle functions with FERROR, file date, time and size, free disk
// space, and the md and copy commands done natively.
//
// Every name goes through hostPath() (runtime/sys/paths.h). A bare name (no drive, no
// separator) is looked for first in the SET DEFAULT folder, when one is set, else in the current
// DOS directory; readers (FILE, MEMOREAD, FOPEN for reading, the file facts) then try each
// folder of SET PATH (";" or "," between folders). Writers (FERASE, FRENAME, FOPEN for writing)
// never search SET PATH. New files are made in SET DEFAULT / the current directory; the parts
// of a name that do not exist yet are made in lower case.
//
// FERROR codes are DOS error numbers, as the xBase runtime reports them: 0 no error, 2 file not
// found, 3 path not found, 4 too many open files, 5 access denied, 6 invalid handle, 8 not
// enough memory, 15 invalid drive, 17 not the same device, 19 write-protected, 25 seek error,
// 29 write fault, 30 read fault, 32 sharing violation, 80 file exists.
// Every file and handle is opened close-on-exec, so outside programs never inherit them.
// Called for stored text, every function here reaches only the data tree (paths.h): a place
// outside it is refused (FERROR() 5, access denied), and wildcards and DIRECTORY() pass over
// entries that lead out of it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace xb {

enum DosError : int {
    DOSERR_NONE = 0,
    DOSERR_NOFILE = 2,
    DOSERR_NOPATH = 3,
    DOSERR_TOOMANY = 4,
    DOSERR_ACCESS = 5,
    DOSERR_HANDLE = 6,
    DOSERR_MEMORY = 8,
    DOSERR_DRIVE = 15,
    DOSERR_DEVICE = 17,
    DOSERR_WRPROTECT = 19,
    DOSERR_SEEK = 25,
    DOSERR_WRITE = 29,
    DOSERR_READ = 30,
    DOSERR_SHARE = 32,
    DOSERR_EXISTS = 80,
};
// The DOS error number of a host errno value.
int dosErrorOf(int err);

// FERROR(): the code of the last file function of this file (set by every function below
// that can fail, 0 on success).
int fError();

// The host path where a DOS name is read from (SET DEFAULT or the current directory, then SET
// PATH; the first that exists, else the first) or, with forCreate, where it is made. Empty for
// a bad name or an unmapped drive.
std::filesystem::path hostFileName(std::string_view dosName, bool forCreate = false);

// --- names and wildcards -------------------------------------------------------------------
// DOS wildcard match, ignoring case of ASCII letters: "*" any run, "?" one character; a pattern
// ending in ".*" also matches a name without a dot ("*.*" matches everything).
bool wildMatch(std::string_view pattern, std::string_view name);

// FILE(): true when a file (not a folder) matches; the last component may hold * and ?.
bool fileExists(std::string_view dosSpec);

// One row of DIRECTORY().
struct DirEntry {
    std::string name;        // the host name, as the host spells it
    int64_t size = 0;        // bytes (0 for folders)
    int32_t date = 0;        // last-write date as a day number (see runtime/value/value.h)
    std::string time;        // last-write time "hh:mm:ss", local time
    std::string attributes;  // "D" folder, "R" read-only, "H" hidden (name begins with "."), "A" file
};
// DIRECTORY(mask, attributes): the entries matching mask, sorted by name. A mask without a
// wildcard in its last part names one entry; an empty mask or one ending in "\" lists "*.*" of
// that folder. Folders come only when attributes holds "D", hidden entries only with "H".
// "." and ".." are not listed. A missing folder gives no rows (fError() 3).
std::vector<DirEntry> directory(std::string_view dosSpec, std::string_view attributes = "");

// --- whole files ---------------------------------------------------------------------------
// MEMOREAD(): the whole file, "" when it cannot be read (fError() tells why). One trailing
// end-of-file byte (26) is dropped.
std::string memoRead(std::string_view dosName);
// MEMOWRIT(): writes text as the whole file (replacing it) followed, when writeEof is true, by
// the end-of-file byte (26); false on failure. The file is written to a temporary name in the
// same folder and renamed over the old one, so a failure leaves the old file as it was.
bool memoWrit(std::string_view dosName, std::string_view text, bool writeEof = true);
// The same for a host path already resolved (the outside programs' stand-ins, the PDF maker):
// bytes as the whole file, under a passing name beside it, synced and renamed over it; false on
// failure (errno and fError() tell why), the old file as it was.
bool writeHostFileWhole(const std::filesystem::path& host, std::string_view bytes);

// FERASE(): 0, or -1 with fError() set. Erases files only, never folders.
int fErase(std::string_view dosName);
// FRENAME(): 0, or -1 with fError() set. Refuses (5, access denied, as DOS does) when the new
// name exists; a missing part of the new name is made in lower case. Renaming a file to its
// own name in another case is a no-op that succeeds.
int fRename(std::string_view oldDosName, std::string_view newDosName);
// Syncs the file dosSrc and renames it over dosDst (made whole under a passing name beside it):
// the earlier dosDst stays whole until then and its permissions pass to the new one. 0, or -1
// with fError() set, both files as they were.
int fReplace(std::string_view dosSrc, std::string_view dosDst);

// --- file facts ------------------------------------------------------------------------
// Size in bytes, -1 when missing (fError() 2 or 3).
int64_t fileSize(std::string_view dosName);
// Last-write date (day number; 0, the empty date, when missing) and time "hh:mm:ss" ("" when
// missing), local time.
int32_t fileDate(std::string_view dosName);
std::string fileTime(std::string_view dosName);
// Free bytes of a drive for the user: drive 0 the current drive, 1 A:, 2 B:, 3 C: ...; -1 for
// an unmapped drive (fError() 15).
int64_t diskSpace(int drive = 0);
// The same for a drive letter.
int64_t diskSpace(char driveLetter);

// --- md and copy --------------------------------------------------------------------------
// MD: makes the folder and any missing parents (new names in lower case). True when the
// folder exists afterwards; false with fError() set otherwise.
bool makeDir(std::string_view dosDir);
// COPY src dst: src may hold * and ? (then dst must be a folder; hidden files are passed
// over, as DIRECTORY passes them over); dst may be a folder (the
// file keeps its host name) or a file name (replaced). Each copy keeps the source's last-write
// time, as DOS copy does, and is written under a temporary name and renamed into place, so a
// failed copy leaves no half-written file. Copying a file onto itself is refused (5). Returns
// the number of files copied (0 when a pattern matched nothing, with fError() 2); -1 with
// fError() set when a file could not be copied (files copied before it stay).
int copyFiles(std::string_view dosSrc, std::string_view dosDst);

// --- low-level handles ----------------------------------------------------------------------
// FOPEN modes: 0 read, 1 write, 2 read and write; the sharing bits (16, 32, 48, 64) are
// accepted and not enforced. FCREATE attributes: 0 normal, 1 read-only (the file is still
// writable through the handle that made it), 2 hidden and 4 system are ignored.
// Handles are the runtime's own: a number that this file did not hand out is refused with
// error 6 and never reaches the host.
enum FileMode : int { FO_READ = 0, FO_WRITE = 1, FO_READWRITE = 2 };
enum SeekFrom : int { FS_SET = 0, FS_RELATIVE = 1, FS_END = 2 };

int fOpen(std::string_view dosName, int mode = FO_READ);   // handle, or -1
int fCreate(std::string_view dosName, int attribute = 0);  // handle, or -1 (truncates)
bool fClose(int handle);
// FREAD: reads up to count bytes into buffer (replacing its content); the number read.
int64_t fRead(int handle, std::string& buffer, int64_t count);
// FREADSTR: up to count bytes, stopping before the first NUL byte; the file position is left
// just after the bytes returned.
std::string fReadStr(int handle, int64_t count);
// FWRITE: writes data (its first count bytes when count >= 0); the number written.
int64_t fWrite(int handle, std::string_view data, int64_t count = -1);
// FSEEK: the new position, or -1 with fError() 25 (for a negative target) or 6.
int64_t fSeek(int handle, int64_t offset, int origin = FS_SET);
// Closes every handle still open (program end, tests).
void fCloseAll();

}  // namespace xb
