// The register of running copies: every copy of a program that works on a data root keeps one
// file of its own in the root's folder "copies", and holds a lock on it for as long as it runs.
// The file says which firm the copy has open and whether it is inside entry work (the state in
// which the firm's clean-shutdown flag CH2 reads "A"). A copy that ends in order removes its file;
// a copy that dies leaves its file without the lock, so that the others can tell a live copy from
// a dead one:
// - a flag "A" set by a live copy inside entry work is not a crash;
// - a copy leaving entry work sets the flag back to "Y" only when no other copy, live or dead, is
//   inside entry work of the same firm (a dead one's flag stands until the rebuild);
// - the rebuild after a crash waits until no other copy runs on the data root: it rebuilds
//   indexes that a running copy holds open.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kx {

// Enters this copy in the register of the data root ZDI (again after a start in the same
// process: the copy keeps its file, which goes back to "no firm, not inside"). False when the
// file cannot be made; the copy then runs unregistered and the others take it for absent.
bool registerCopy();
// The firm this copy has open (XVN, "c" + letter); written into its file.
void setCopyFirm(std::string_view xvn);
// Removes this copy's file at an orderly end; a copy that ends inside entry work (a run-time
// error in an entry module) keeps it, so that its flag "A" stays a crash to the others.
void endCopy();

// The work folder of this copy on a single machine: a folder of the register ("copies\W1",
// "copies\W2"...) that no other running copy holds, held by this copy until it ends and
// provisioned with the work tables of the data root as a LAN node's folder is (NODE0). A copy
// that dies lets its folder go, and the next copy takes it over with the claims it left. ""
// when the data root keeps no work tables (no nodflag) or the folder cannot be had: the copy
// then works in the firm folder.
std::string takeWorkFolder();
// True while this copy holds a work folder of its own (takeWorkFolder).
bool hasOwnWorkFolder();

// Another copy's entry in the register.
struct CopyEntry {
    std::string file;   // host path of its file
    bool live = false;  // its lock is held
    bool inside = false;
    std::string firm;  // "c" + letter, "" when none
    std::string work;  // its work folder (upper case), whose claims are its own
};
// The other copies of the data root (this copy's own file left out).
std::vector<CopyEntry> otherCopies();
// Whether a copy that works in the work folder (a DOS path, as a claim names its node) is running:
// this copy, a copy holding that folder of the register, or a live copy of the register that
// works there. A node that stopped leaves none of these.
bool workFolderRunning(std::string_view dosFolder);

// What a firm's clean-shutdown flag means at a start.
enum class FlagMeaning {
    Clean,      // "Y"
    LiveWork,   // "A" set by a live copy inside entry work: go on
    Crash,      // a copy ended inside entry work (or the flag was set otherwise): rebuild
    CrashBusy,  // a crash, but other copies run on the data root: the rebuild must wait
};
// The meaning of flag for the open firm (XVN) given the other copies. Pure: the caller reads the
// flag and the register under the firm row's lock.
FlagMeaning flagMeaning(std::string_view flag, std::string_view xvn, const std::vector<CopyEntry>& others);

// Marks the open firm's row of sysmain (I__REC) under its record lock as this copy enters
// (inside true) or leaves (false) an entry module, and this copy's file with it. Entering sets
// CH2 to "A" on a single machine (a LAN node only takes and releases the lock); leaving sets it
// to "Y" unless another copy, live or dead, is inside entry work of the firm. Opens sysmain in
// area 36 when it is not open there.
void markEntryWork(bool inside);
// Sets the open firm's clean-shutdown flag CH2 to "N" under the firm row's lock, so that the next
// start asks for the rebuild (a bulk change of the masters).
void markRebuildNeeded();
// The clean-shutdown check of a start, for the open firm: reads CH2 and the register under the
// firm row's lock; on "Y" it also clears the files of dead copies.
FlagMeaning checkCleanShutdown();
// Runs fn on the open firm's row of sysmain (area 36, opened when it is not), under its record
// lock, the row selected; nothing when the row is not found.
void onFirmRow(const std::function<void()>& fn);

}  // namespace kx
