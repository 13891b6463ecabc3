// Record and table locking, append and record reuse, and the small table routines many modules
// use. These are the only way the programs lock, append and reuse records of shared tables.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "runtime/value/settings.h"
#include "runtime/value/value.h"

namespace kx {

// Shows deleted records for its lifetime (a reuse or revival search), then puts SET DELETED back.
class DeletedVisible {
public:
    DeletedVisible() : saved_(xb::settings().deleted) { xb::settings().deleted = false; }
    ~DeletedVisible() { xb::settings().deleted = saved_; }
    DeletedVisible(const DeletedVisible&) = delete;
    DeletedVisible& operator=(const DeletedVisible&) = delete;

private:
    bool saved_;
};

// Locks the current record, retrying until granted; nothing at end of file.
void RECLOCK();
// Locks the whole current table, retrying until granted.
void FILELOCK();
// Releases every lock of the current table.
void UN_LOCK();
// The table lock (FILELOCK) of a table for a scope: let go when the scope ends, also when an error
// raised on the way leaves it. Made on the selected table, or on the table open under alias (the
// caller's area selected again).
class TableLock {
public:
    TableLock();
    explicit TableLock(std::string_view alias);
    ~TableLock();
    TableLock(const TableLock&) = delete;
    TableLock& operator=(const TableLock&) = delete;

private:
    std::string alias_;
    int area_ = 0;
};
// Appends one blank record and stands on it. A table that cannot grow raises a run-time error
// (EG_APPENDLOCK), so that no caller goes on writing into the record it stood on.
void ADDREC();
// Makes the current record a fresh one: the first free record (deleted, key of zeros) in index
// order, or a new one. The record is live when these return and no other node can take it.
void GHOST();    // key "0000000"
void GHOST00();  // key "00000"
// The same for callers that hold the table lock (FILELOCK) until the row is written: the first
// zero-key record in index order is reused only when it is deleted, else a record is appended.
void GHOST2();
// Goes to the first record when a table is open; true.
bool DBFTOP();
// Makes current the first index order (1 to 10) whose key begins with key (upper case, trimmed).
void SETORDER(std::string_view key);
// The work area (as text, "1" to "60") that holds alias, which is left selected (the search selects
// each area in turn); "0" and the caller's area selected again when none holds it.
std::string GETALIASNO(std::string_view alias);
// The index files open on the current table (at most 10).
std::vector<std::string> GETNTXFL();
// Reopens a table that was closed: from the firm folder when its name is in firmTables, from
// the data root when in sysTables; in area (a new one when blank; the area used is written back),
// shared, with its index files (taken from the same folder, else from the work folder).
void DD_OPN(xb::Value& name, xb::Value& area, xb::Value& ntx, xb::Value& firmTables, xb::Value& sysTables);
// Ends the program when index order 2 of pbtemp is not keyed on "bbn".
void INDKEY(std::string_view procName);
// Index sanity check of the open firm; false at the first key that does not find its record.
bool indexesSound();
// The same as the programs call it: a damaged index shows the box and ends the program.
void CHK_IND();
// True when any field of the current record differs from the same field in alias's record.
bool MISMATCH(std::string_view alias);

}  // namespace kx
