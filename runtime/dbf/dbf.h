// Tables for C++ code: DBF + DBT files with NTX indexes in numbered work areas. Every function
// works on the selected work area unless it takes an area. The xBase names of the same
// operations are registered by registerDbfFunctions().
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/value/value.h"

namespace xb {

struct FieldDef {
    std::string name;  // upper case, at most 10 characters
    char type = 'C';   // C, N, D, L, M
    int len = 0;
    int dec = 0;
};

// --- tables and work areas ---------------------------------------------------
// Creates a table (".dbf" when the name has no extension; a ".dbt" beside it when it has memo
// fields). A bad structure raises EG_ARG/EG_CREATE.
bool dbCreate(std::string_view file, const std::vector<FieldDef>& fields);
// Opens a table in the selected area (newArea: in the lowest free area). shared < 0 takes
// SET EXCLUSIVE. Returns false and sets NETERR() when the table is in use by others.
bool dbUseArea(bool newArea, std::string_view file, std::string_view alias = {}, int shared = -1,
               bool readOnly = false);
void dbCloseArea();
void dbCloseAll();
bool dbSelectArea(int area);                // SELECT n (0: the lowest free area)
bool dbSelectArea(std::string_view alias);  // SELECT alias / letter / number in text
int currentArea();                          // SELECT()
int areaOf(std::string_view alias);         // SELECT(alias): 0 when unknown
bool used();
std::string aliasName(int area = 0);  // ALIAS(n): "" for an unused area
bool netErr();
void setNetErr(bool v);

// --- structure ---------------------------------------------------------------
std::vector<FieldDef> dbStruct();
int fieldCount();
int fieldPos(std::string_view name);  // 1 up; 0 when missing
std::string fieldName(int pos);
FieldDef fieldInfo(int pos);  // type ' ' when out of range
Value fieldGet(int pos);
// The bytes of character field pos of the current record as stored (trailing blanks kept), read
// without a copy: valid until the record pointer moves or a field is written. "" for position 0,
// a field of another type, or a record that cannot be read.
std::string_view fieldView(int pos);
// Where a field lies in a record's stored bytes (the deletion flag is byte 0), found once by name
// in the selected table; a field the table lacks reads "" and 0.
struct FieldSlice {
    uint32_t off = 0, len = 0, dec = 0;
    char type = ' ';
    std::string_view in(std::string_view record) const {
        return len && off + len <= record.size() ? record.substr(off, len) : std::string_view();
    }
    // A number field's value as fieldGet gives it; 0 for a field of another type.
    double num(std::string_view record) const;
    // Write the field's bytes in a record image (one made for dbAppendRecord) as fieldPut stores
    // a value: a text cut or padded with blanks (a character field), a number at the field's
    // width and decimals (a number field). False, the image as it was, for a field of another
    // type, an image too short, or a number too wide for the field.
    bool putText(std::string& record, std::string_view text) const;
    bool putNum(std::string& record, double v) const;
};
FieldSlice fieldSlice(std::string_view name);
// Visits the records of the selected table in their order, as dbGoTop and dbSkip in natural order
// would (SET DELETED and the filter observed), each as its stored bytes: a block of records read
// at a time (a shared table's where its pages are mapped), the record pointer left where it was.
// visit returning false ends the walk; it must not write the table.
void scanRecords(const std::function<bool(uint32_t rec, std::string_view bytes)>& visit);
// The number field pos of the current record holds, as fieldGet(pos).n() gives it, read without
// making a value (fields of other types through fieldGet).
double fieldNumber(int pos);
bool fieldPut(int pos, const Value& v);
Value fieldGet(std::string_view name);
bool fieldPut(std::string_view name, const Value& v);

// A field resolved once by name (optionally in a fixed alias); follows the area as tables open
// and close, so it can be held in a static.
class Field {
public:
    explicit Field(std::string_view name, std::string_view alias = {});
    Value get() const;
    bool put(const Value& v) const;
    std::string str() const;  // character fields: the text as stored
    double num() const;
    int32_t date() const;
    bool logic() const;

private:
    bool resolve(int& area, int& index) const;
    std::string name_, alias_;
    mutable int area_ = -1, index_ = -1;
    mutable uint64_t stamp_ = 0;
};

// --- navigation --------------------------------------------------------------
void dbGoTop();
void dbGoBottom();
void dbGoTo(uint32_t recno);
void dbSkip(long n = 1);
bool dbSeek(const Value& key, int soft = -1, bool last = false);  // soft < 0: SET SOFTSEEK
bool bof();
bool eof();
bool found();
uint32_t recNo();
uint32_t lastRec();
bool deleted();
void dbDelete();
void dbRecall();
// Adds a blank record and makes it current, locked for this area (releaseLocks: the area's other
// record locks are let go first). False, with NETERR(), when others hold the table lock or the
// new record's lock: then nothing is added.
bool dbAppend(bool releaseLocks = true);
// Adds a record holding a record image (recSize() bytes, the deletion flag first, its fields
// written with FieldSlice::putText and putNum into a copy of a blank record) and makes it current,
// as dbAppend and a fieldPut of each field would. False, nothing added, for an image of another
// size, or when dbAppend would be refused.
bool dbAppendRecord(std::string_view record, bool releaseLocks = true);
// Writes the selected table's buffers and syncs its files to the disk (inside a DeferredSync,
// writes them only: the sync waits for the scope's end).
void dbCommit();
void dbCommitAll();
// Marks the selected table as a node's own work table (on) or not: its commits still write the
// buffers to the system, so that a killed process loses nothing written, but wait for no disk and
// take no part in a DeferredSync (the node makes its work tables again on its next run).
void dbSetWorkTable(bool on = true);
bool dbZap();
// ZAP that also gives the table the layout of fields, as dbCreate makes it, in the file already
// open (exclusive): no second open of the file. False, the table as it was, when either layout
// holds a memo field.
bool dbZapAs(const std::vector<FieldDef>& fields);
bool dbPack();

// LOCATE FOR cond (from the top, or from the current record when rest is true) and CONTINUE;
// FOUND() tells whether a record matched.
bool dbLocate(std::string_view forCond, bool rest = false);
bool dbContinue();

// --- filters -----------------------------------------------------------------
bool dbSetFilter(std::string_view text);  // compiled; "" clears
void dbClearFilter();
std::string dbFilter();

// --- indexes -----------------------------------------------------------------
bool dbCreateIndex(std::string_view file, std::string_view keyExpr, bool unique = false, bool descend = false);
bool dbSetIndex(std::string_view file);  // ORDLISTADD
void dbClearIndex();
bool dbReindex();
bool dbSetOrder(int n);  // 0: natural order
bool ordSetFocus(std::string_view nameOrNumber);
int indexOrd();
std::string indexKey(int n = 0);  // 0: the controlling order
std::string ordName(int n = 0);
int ordCount();
std::string ordBagName(int n = 0);  // the index file's name ("mce.ntx")
// Whether an index file holds the mark of a process that stopped while it had the index open to
// write (killed, or ended without closing its tables): the index may lack that process's last
// records. The next writer to open it mends it: it rebuilds it when no one else has it open,
// else it checks it against the table in place; re-creating it (INDEX ON) mends it too. False
// for a missing or unreadable file.
bool indexNeedsRebuild(std::string_view file);

// --- locks -------------------------------------------------------------------
bool rLock();                        // releases other locks, locks the current record
bool dbRLock(uint32_t recno = 0);    // adds a record lock (0: the current record)
void dbRUnlock(uint32_t recno = 0);  // 0: all record locks
// Whether another process holds the record lock of recno in the selected (shared) table; a table
// lock held elsewhere, which also refuses dbRLock for a moment, is not one.
bool recordLockedElsewhere(uint32_t recno);
bool fLock();
// Whether the selected area holds the table lock (FLOCK), or has the table for itself (opened
// exclusive): its writes need no record lock. False for an unused area.
bool fileLocked();
void dbUnlock();
void dbUnlockAll();
bool isShared();

// --- copying -----------------------------------------------------------------
// COPY TO / APPEND FROM with an optional field list and FOR condition text.
bool dbCopyTo(std::string_view file, const std::vector<std::string>& fields = {}, std::string_view forCond = {});
bool dbAppendFrom(std::string_view file, const std::vector<std::string>& fields = {}, std::string_view forCond = {});

// --- disk syncs --------------------------------------------------------------
// A routine that commits many times (a posting run) holds one of these: while any is alive, a
// commit writes the table's buffers to the system, so that other processes see the rows at once
// and a killed process loses nothing the kernel holds, but does not wait for the disk. At the end
// of the outermost scope (or at syncNow()) each file system that holds a file committed meanwhile
// is synced once (syncfs; where that fails, each such file is synced on its own). Scopes nest:
// an inner one's end syncs nothing. One thread's tables, as the rest of this layer.
class DeferredSync {
public:
    DeferredSync();
    ~DeferredSync();
    DeferredSync(const DeferredSync&) = delete;
    DeferredSync& operator=(const DeferredSync&) = delete;
    // Syncs what was committed so far; the scope goes on deferring.
    void syncNow();
};
// The disk syncs this process made: files synced on their own, and file systems synced whole.
struct DiskSyncCounts {
    uint64_t files = 0;
    uint64_t fileSystems = 0;
};
DiskSyncCounts diskSyncCounts();

// Header facts.
int headerSize();
int recSize();
int32_t lastUpdate();

}  // namespace xb
