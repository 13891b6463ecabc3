// The table layer's own types: files with open-file-description locks, the DBF table of one
// work area, its memo file and its NTX indexes. Private to runtime/dbf.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "runtime/dbf/dbf.h"
#include "runtime/expr/expr.h"
#include "runtime/value/value.h"

namespace xb::dbf {

// The xBase runtime's lock offsets: a record lock is one byte at kLockBase + recno, the file lock
// the range of every record-lock byte, the header (append) lock the byte at kLockBase. Index files
// lock the byte at kLockBase, shared to read and exclusive to write.
constexpr uint64_t kLockBase = 1000000000ULL;
constexpr uint64_t kFileLockLen = 1000000000ULL;
// Emulates the share mode of an open: a shared read lock by every shared user, a write lock by an
// exclusive one (past the file-lock range).
constexpr uint64_t kOpenLockPos = 0x7FFFFFF0ULL;

// Index files: the deepest tree a walk follows, and the marks of the processes that have an index
// open to write. The format leaves the header's last bytes free: byte kWriterMarks + i is set
// while the process holding the lock byte kWriterSlotPos + i writes the index. A mark whose lock
// no one holds is a writer that stopped without closing: the index may lack its last changes.
constexpr int kMaxDepth = 40;
constexpr uint32_t kWriterMarks = 896;
constexpr int kWriterSlots = 1024 - kWriterMarks;
constexpr uint64_t kWriterSlotPos = kOpenLockPos + 16;

// Thrown after the error block took the default for a failed table operation; caught at the
// public entry points, which then return their neutral result.
struct Abort {};

// Raises a DBFNTX error through the error system and throws Abort when the block defaults.
[[noreturn]] void fail(int genCode, int subCode, std::string description, std::string file, std::string operation = {},
                       int osCode = 0);
// Raises EG_CORRUPTION for a damaged index file.
[[noreturn]] void corrupt(const std::string& file, const char* what);

class File {
public:
    File() = default;
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    bool open(const std::string& path, bool write, bool create, int* err);
    // Opens a file held by a shared open again to write: the shared open lock is taken on the new
    // descriptor before the old one is closed (its other locks go with it). False, the file as it
    // was, when it may not be written or the lock is refused.
    bool reopenToWrite();
    void close();
    bool isOpen() const { return fd_ >= 0; }
    // Short reads give the count read; I/O errors raise.
    size_t readAt(void* buf, size_t n, uint64_t off) const;
    void writeAt(const void* buf, size_t n, uint64_t off);
    uint64_t size() const;
    void truncate(uint64_t n);
    // Syncs the file's data to the disk; inside a DeferredSync only notes it for the scope's end.
    void sync();
    bool lock(uint64_t pos, uint64_t len, bool exclusive, bool wait);
    void unlock(uint64_t pos, uint64_t len);
    // The length of a lock held elsewhere that a write lock of [pos, pos + len) would meet; 0
    // when there is none.
    uint64_t conflictLen(uint64_t pos, uint64_t len) const;
    // The first bytes of the file, read and written through a shared mapping of its first page
    // (no system call); falls back to pread/pwrite when the file is too short to map, or (a write)
    // is open only to read.
    size_t readHead(void* buf, size_t n, uint64_t off);
    void writeHead(const void* buf, size_t n, uint64_t off);
    // Bytes [off, off + n) through a read-only shared mapping of the whole file, the file's size
    // looked up again when the range lies past the size last seen. The mapping holds the pages the
    // system serves pread from, so a write by another process is seen at once, without a system
    // call a read. nullptr when the range lies past the end of the file or the file cannot be
    // mapped (read it with readAt). Only for a file no other process can cut while this one has it
    // open: a table held by a shared open.
    const uint8_t* view(uint64_t off, size_t n);
    const std::string& path() const { return path_; }
    int fd() const { return fd_; }

private:
    void dropView();
    void mapHead();
    // Forgets the mappings a child made by fork() finds from its parent (none are handed on).
    void forgetInheritedMaps();

    int fd_ = -1;
    std::string path_;
    uint8_t* map_ = nullptr;
    bool mapWritable_ = false;
    static constexpr size_t kViewRoom = size_t(1) << 20;
    uint8_t* view_ = nullptr;  // the file and room to grow, viewLen_ bytes mapped
    size_t viewLen_ = 0;
    size_t viewSize_ = 0;    // the file's size when last seen: the bytes that may be read
    unsigned mapsFork_ = 0;  // the forks counted when the mappings were made
};

struct FieldInfo {
    std::string name;
    char type;
    int len;
    int dec;
    int offset;  // in the record, after the deleted flag
};

// Text of a number right-aligned in width with dec decimals, as STR() gives it; false (and
// asterisks) when it does not fit.
bool formatNumber(double d, int width, int dec, char* out);
double parseNumber(const char* p, int len);
// The memo block of a memo field's text: blanks, or a number between blanks (NULs count as
// blanks); false for any other text. memoBlock raises EG_CORRUPTION for one.
bool parseMemoBlock(const char* p, int len, uint32_t& block);
uint32_t memoBlock(const char* p, int len, const std::string& file);
// The NTX key text of a number (sorts as the numbers do; negatives complemented).
void numberKey(double d, int width, int dec, char* out);
double numberFromKey(const char* p, int len);
// numberKey() of a number field read straight from its text when the text is as STR() writes it
// at the field's width and decimals (blanks, an optional '-', digits, the point); false for any
// other text (out then holds nothing of use).
bool numberKeyFromText(const char* p, int len, int dec, char* out);

class Area;

// A key expression that is a plain field or a '+' of character fields, DTOS(date) and
// STR(number[,w[,d]]): computed straight from the record bytes.
struct FastKey {
    struct Part {
        int field;
        int kind;  // 0 raw bytes, 1 numeric key of the field, 2 STR(field, w, d), 3 logical
        int width, dec;
    };
    std::vector<Part> parts;
    bool valid = false;
};

class Ntx {
public:
    ~Ntx();
    File file;
    std::string hostPath;
    std::string name;  // order name: the file's base name, upper case
    std::string keyText;
    Expr key;
    FastKey fast;
    char keyType = 'C';
    bool unique = false, descend = false;
    uint16_t keyLen = 0, keyDec = 0, itemSize = 0, maxItems = 0, halfPage = 0;
    uint16_t version = 0;
    uint32_t root = 0, nextFree = 0;
    uint64_t fileEnd = 0;
    bool shared = false;
    // The shared open lock is let go while the opener waits to mend a dead writer's index, so
    // that openers arriving at once leave the first of them free to rebuild it.
    bool openDeferred = false;
    bool headerDirty = false;
    uint64_t modCount = 1;  // changes whenever the tree may have changed

    struct Cursor {
        std::vector<std::pair<uint32_t, int>> stack;  // (page offset, item) root first
        uint64_t mod = 0;
        uint64_t steps = 0;  // steps in one direction since the last seek: bounded by the entries
        int dir = 0;
        bool valid() const { return !stack.empty(); }
    };

    // Opening and creating.
    void readHeader();
    void writeHeader();
    void initEmpty();  // header + an empty root page
    void computeSizes();

    // Shared access: read lock and version check around each operation.
    void beginAccess(bool write);
    // A read of a shared index whose header (change counter, root, free list) is as cached runs
    // on the cached pages without the lock; the first page it needs from the file takes the
    // lock then. Thrown by that page read when the index changed since the read began: the read
    // starts again, holding the lock, on the changed index (Area's indexRead does it).
    struct Stale {};
    void beginRead();
    void endRead();
    void beginWrite();
    void endWrite();
    void abortWrite();
    void flush();
    void dropCache();
    void trimCache();

    // Tree operations (between begin/end).
    bool insert(const char* key, uint32_t rec);
    bool remove(const char* key, uint32_t rec);
    bool exists(const char* key, uint32_t rec);
    bool first(Cursor& c);
    bool last(Cursor& c);
    bool next(Cursor& c);
    bool prev(Cursor& c);
    // Lower bound of (key[0..len), rec) in index order; rec 0 is before every record of the key,
    // UINT32_MAX after. False at the end.
    bool seek(Cursor& c, const char* key, int len, uint32_t rec);
    const uint8_t* entry(const Cursor& c);  // child(4) rec(4) key
    uint32_t recOf(const Cursor& c) { return rd32(entry(c) + 4); }
    const char* keyOf(const Cursor& c) { return reinterpret_cast<const char*>(entry(c) + 8); }
    int cmp(const char* a, uint32_t ra, const char* b, uint32_t rb, int len) const;

    // Opens the file an index is to be built into: an existing one is taken over in place (its
    // blocks written over, not freed and taken again) once no one else has it open, its header
    // cleared at once so that the old index is gone whatever becomes of the build.
    bool openForBuild(const std::string& path, int* err);
    // Zeroes the header; the writers' marks too only when no one else has the index open.
    void clearHeader(bool marksToo);
    // Writes a whole tree from n sorted (key, rec) pairs, the keys one run of keyLen bytes each;
    // the header is cleared first and written last, so a build cut short leaves no index.
    void bulkLoad(const char* keys, const uint32_t* recs, size_t n);

    // The marks of the processes writing the index (see kWriterMarks). A writer claims a slot
    // when it opens the index and lets it go when it closes it.
    int writerSlot = -1;
    bool claimWriterSlot();
    void releaseWriterSlot();
    bool deadWriter(int slot, uint8_t mark);
    bool hasDeadWriters();
    void forgetDeadWriters();

    static uint32_t rd32(const uint8_t* p) {
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }
    static uint16_t rd16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
    static void wr32(uint8_t* p, uint32_t v) {
        p[0] = uint8_t(v);
        p[1] = uint8_t(v >> 8);
        p[2] = uint8_t(v >> 16);
        p[3] = uint8_t(v >> 24);
    }
    static void wr16(uint8_t* p, uint16_t v) {
        p[0] = uint8_t(v);
        p[1] = uint8_t(v >> 8);
    }

private:
    struct Page {
        uint8_t d[1024];
        uint32_t no = 0;
        bool dirty = false;
    };
    struct Entry {
        uint32_t child, rec;
        std::string key;
    };
    struct Decoded {
        std::vector<Entry> e;
        uint32_t last = 0;
    };
    Page* page(uint32_t off);
    // Page checks: every item offset inside the page and no two items overlapping, the count
    // within the page's room, and the items of a page either all leaves or all with children.
    bool pageSane(const uint8_t* d) const;
    void checkPage(const uint8_t* d) const;
    // Adds a page to a path down the tree; a page met twice or a path deeper than any tree is a
    // loop.
    void pushPage(std::vector<std::pair<uint32_t, int>>& path, uint32_t off, int item);
    // After a step of a walk: the keys keep their order and the walk is no longer than the file
    // has entries.
    void checkStep(Cursor& c, const uint8_t* was, int dir);
    // The first page of the free list when it is sound to reuse (its successor becomes the head);
    // false, with the list dropped, when it is not.
    bool takeFreePage(uint32_t& off);
    void markDirty(Page* p);
    static void prefetch(const Page* p);
    Page* newPage(uint32_t& off);
    void freePage(uint32_t off);
    void initPage(Page* p);
    uint16_t cnt(const Page* p) const { return rd16(p->d); }
    uint8_t* item(Page* p, int i) { return p->d + rd16(p->d + 2 + 2 * i); }
    uint32_t child(Page* p, int i) { return rd32(item(p, i)); }
    Decoded decode(Page* p);
    void encode(Page* p, const Decoded& d);
    void insertAt(Page* p, int i, uint32_t child, uint32_t rec, const char* key);
    void removeAt(Page* p, int i);
    void fixChild(std::vector<std::pair<uint32_t, int>>& path, size_t depth);
    void normalizeNext(Cursor& c);
    void descendLeft(Cursor& c);
    struct PageWriter;
    uint32_t buildLevel(const char* keys, const uint32_t* recs, size_t lo, size_t hi, int height, PageWriter& out);

    bool headerAsCached();
    void lockAndCheck(bool write);
    void lockForMiss();
    std::vector<uint8_t> blankPage_;  // an empty page, copied for each page of a build
    std::vector<std::unique_ptr<Page>> cache_;
    std::vector<uint32_t> dirty_;
    size_t cached_ = 0;
    bool locked_ = false;
    bool unlockedRead_ = false;  // a read running on the cached pages without the lock
};

class Memo {
public:
    File file;
    bool shared = false;
    std::string read(uint32_t block);
    bool scan(uint32_t block, std::string& out);
    uint32_t write(const std::string& text, uint32_t oldBlock);
};

// One open table in one work area.
class Area {
public:
    int number = 0;
    std::string alias;
    std::string hostPath;
    bool shared = false, readOnly = false;
    bool workTable = false;  // a node's own work table: commits wait for no disk
    File dbf;
    std::unique_ptr<Memo> memo;
    std::vector<FieldInfo> fields;
    std::unordered_map<std::string, int> fieldIndex;
    uint16_t hdrLen = 0, recLen = 0;
    uint32_t recCount = 0;
    uint8_t version = 3;
    int32_t updated = 0;
    uint64_t stamp = 0;

    // The current record.
    uint32_t recno = 1;
    bool bofFlag = false, eofFlag = false, foundFlag = false;
    std::string rec;        // the record buffer
    std::string blank;      // a blank record
    bool recValid = false;  // rec holds recno's bytes
    bool hot = false, isNew = false;
    std::vector<std::string> oldKeys;

    // Exclusive tables keep a run of records in memory.
    std::vector<char> chunk;
    uint32_t chunkFirst = 0, chunkCount = 0, lastRead = 0;
    bool chunkDirty = false;
    bool headerDirty = false;

    std::vector<std::unique_ptr<Ntx>> orders;
    int order = 0;  // 0: natural
    Ntx::Cursor cur;
    Ntx::Cursor curBefore;  // cur as an index read began, kept to start the read again (its room reused)
    std::string curKey;     // key of the cursor's entry
    uint32_t curRec = 0;

    Expr filter;
    std::string filterText;
    Expr locate;

    std::vector<uint32_t> locks;
    bool fileLocked = false;
    int ownerPid = 0;  // the process that opened it

    ~Area();
    void open(const std::string& path);
    void readHeaderFields(bool initial);
    void writeHeader();
    void refreshCount();
    uint64_t recOffset(uint32_t r) const { return uint64_t(hdrLen) + uint64_t(r - 1) * recLen; }

    void loadRecord();  // makes rec hold recno (blank at the phantom)
    void readRaw(uint32_t r, char* out);
    void writeRaw(uint32_t r, const char* in);
    void flushChunk();
    void goCold();
    void makeHot();
    void flushAll();
    void closeAll();

    // The blocks where the table's memos begin (see memoStartsIn).
    std::vector<uint32_t> memoStarts;
    bool memoStartsKept = false;
    uint32_t memoStartsCount = 0;
    uint64_t memoStartsSize = 0;
    std::string readMemo(uint32_t block);
    bool memoStartsIn(uint32_t after, uint32_t upTo, bool fresh);

    Value getField(int i);
    void putField(int i, const Value& v);

    std::string keyOf(Ntx& x);  // the key of the current record buffer
    void keyFromRaw(Ntx& x, const char* raw, char* out);
    void keyFromValue(Ntx& x, const Value& v, char* out);
    bool visible();  // SET DELETED and the filter
    Ntx* ord() { return order > 0 && order <= int(orders.size()) ? orders[order - 1].get() : nullptr; }

    // Positioning.
    void gotoRec(uint32_t r);
    void goTop();
    void goBottom();
    void skip(long n);
    bool seek(const Value& key, bool soft, bool last);
    bool skipRaw(int dir);  // one step in the current order; false at an end
    void syncCursor(Ntx& x);
    void skipFilter(int dir, bool bottom);
    void phantom();
    void firstRaw();
    void lastRaw();
    void stepRaw(int dir);
    void requireEntryRecord(Ntx& x);

    bool lockRecord(uint32_t r);
    void unlockRecord(uint32_t r);
    void unlockAll();
    // Adds a record holding image (recLen bytes), or a blank one when image is empty.
    bool append(bool releaseLocks, std::string_view image = {});
    uint32_t claimNewRecord(bool* appendLocked);
    Ntx* openIndex(const std::string& path);
    bool lockAndReadIndex(Ntx& x);
    bool checkWriters(Ntx& x);
    void keyOfRecord(Ntx& x, uint32_t r, char* raw, char* out);
    bool mendIndex(Ntx& x);
    void buildIndex(Ntx& x);
    void checkWritable();
};

// The work-area manager.
// Makes an area the selected one for the life of the guard (key and filter evaluation).
struct AreaGuard {
    explicit AreaGuard(int area);
    ~AreaGuard();
    int saved;
};
Area* current();
Area* areaAt(int n);
Area* requireArea(const char* op);
std::string ntxPathFor(std::string_view file, bool forCreate);
std::string tablePathFor(std::string_view file, bool forCreate, const char* ext = ".dbf");
void parseFastKey(Area& a, Ntx& x);
// The key type letter of a key value (C, N, D, L; U for any other type).
char typeOfKey(const Value& v);
// The order of n keys of kl bytes each (keys[i * kl], the key of record i + 1) in an index, as
// places 0..n-1 into order[0..n): by key (descending keys reversed), equal keys by record number.
void sortKeyOrder(const char* keys, size_t n, size_t kl, bool descend, uint32_t* order);

// Text helpers of the table layer: upper case, blanks trimmed, and the base name of a DOS or host
// path without its extension, upper case (the default alias).
std::string upper(std::string_view s);
std::string trim(std::string_view s);
std::string baseName(std::string_view file);

// For tests: the call that syncs a whole file system (::syncfs until replaced); returns the one
// it replaces.
using SyncFsCall = int (*)(int fd);
SyncFsCall setSyncFsCall(SyncFsCall fn);
// For benchmarks: false makes every commit sync its files at once, DeferredSync scopes or not (the
// way before deferral, measured beside it); returns the previous setting.
bool setSyncDeferral(bool on);

}  // namespace xb::dbf
