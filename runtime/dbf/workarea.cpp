// Work areas: opening and closing tables, the area of an alias, navigation with the xBase
// runtime's BOF/EOF rules, seeks, filters, SET DELETED, appends, locks, and the hook through
// which the expression engine reads and writes fields.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <sched.h>
#include <unistd.h>

#include "runtime/dbf/dbf_internal.h"
#include "runtime/err/error.h"
#include "runtime/expr/area_hook.h"
#include "runtime/sys/paths.h"
#include "runtime/value/settings.h"
#include "runtime/vars/memvar.h"
#include "runtime/vars/procs.h"

namespace xb::dbf {

namespace {

constexpr int kMaxAreas = 250;

struct Manager {
    std::vector<std::unique_ptr<Area>> areas = std::vector<std::unique_ptr<Area>>(kMaxAreas + 1);
    int cur = 1;
    bool netErr = false;
    uint64_t stamps = 0;
};

Manager& mgr() {
    static Manager m;
    return m;
}

}  // namespace

std::string upper(std::string_view s) {
    std::string r(s);
    for (char& c : r) {
        const auto u = uint8_t(c);
        if (u >= 'a' && u <= 'z')
            c = char(u - ('a' - 'A'));
        else if (u >= 0x80)
            c = char(std::toupper(u));
    }
    return r;
}

std::string trim(std::string_view s) {
    size_t a = 0, b = s.size();
    while (a < b && std::isspace(uint8_t(s[a]))) ++a;
    while (b > a && std::isspace(uint8_t(s[b - 1]))) --b;
    return std::string(s.substr(a, b - a));
}

std::string baseName(std::string_view file) {
    size_t p = file.find_last_of("\\/:");
    std::string_view b = p == std::string_view::npos ? file : file.substr(p + 1);
    size_t dot = b.find('.');
    if (dot != std::string_view::npos) b = b.substr(0, dot);
    return upper(trim(b));
}

std::unique_ptr<Area>& areaSlot(int n) { return mgr().areas[size_t(n)]; }
int& selectedArea() { return mgr().cur; }
void setNetErrFlag(bool v) { mgr().netErr = v; }
// At a normal end of the program (exit(), a return from main, QUIT through the entry point)
// every table still open is written out and closed: exclusive tables hold records and index pages
// in memory until then. Areas a forked child inherited from its parent are the parent's to write:
// the child lets them go unwritten (they stay reachable, so nothing reports them as leaked).
void closeAllAtExit() {
    static std::vector<std::unique_ptr<Area>>* inherited = new std::vector<std::unique_ptr<Area>>;
    ErrorBlockScope quiet([](Error&) { return ErrorAnswer::byDefault(); });
    const int pid = int(::getpid());
    for (auto& slot : mgr().areas) {
        if (!slot) continue;
        if (slot->ownerPid != pid) {
            inherited->push_back(std::move(slot));
            continue;
        }
        try {
            slot->unlockAll();
        } catch (...) {
        }
        slot.reset();
    }
}

void registerExitClose() {
    static const bool once = [] {
        // What the writing needs (key expressions call functions, which push call frames and
        // mark private memvars) is made now, so that it is torn down after the handler runs.
        (void)mgr();
        (void)settings();
        (void)errorBlock();
        (void)callDepth();
        (void)memvarExists("_");
        (void)findProc("LEN");
        std::atexit(closeAllAtExit);
        return true;
    }();
    (void)once;
}

bool netErrFlag() { return mgr().netErr; }
uint64_t nextStamp() { return ++mgr().stamps; }

AreaGuard::AreaGuard(int area) : saved(mgr().cur) { mgr().cur = area; }
AreaGuard::~AreaGuard() { mgr().cur = saved; }

Area* areaAt(int n) { return n >= 1 && n <= kMaxAreas ? mgr().areas[size_t(n)].get() : nullptr; }
Area* current() { return areaAt(mgr().cur); }

Area* requireArea(const char* op) {
    Area* a = current();
    if (!a) fail(EG_NOTABLE, 2001, "Workarea not in use", "", op);
    return a;
}

std::string tablePathFor(std::string_view file, bool forCreate, const char* ext) {
    std::string name = trim(file);
    size_t p = name.find_last_of("\\/:");
    std::string_view last = p == std::string::npos ? std::string_view(name) : std::string_view(name).substr(p + 1);
    if (last.find('.') == std::string_view::npos) name += ext;
    return hostPath(name, forCreate).string();
}

std::string ntxPathFor(std::string_view file, bool forCreate) { return tablePathFor(file, forCreate, ".ntx"); }

// --- fast keys -----------------------------------------------------------------------------

void parseFastKey(Area& a, Ntx& x) {
    x.fast = FastKey{};
    std::string t = upper(x.keyText);
    std::vector<FastKey::Part> parts;
    int total = 0;
    size_t i = 0;
    auto skipWs = [&] {
        while (i < t.size() && t[i] == ' ') ++i;
    };
    auto ident = [&]() -> std::string {
        skipWs();
        size_t s = i;
        while (i < t.size() && (std::isalnum(uint8_t(t[i])) || t[i] == '_')) ++i;
        return t.substr(s, i - s);
    };
    auto number = [&](int& out) -> bool {
        skipWs();
        size_t s = i;
        while (i < t.size() && std::isdigit(uint8_t(t[i]))) ++i;
        if (s == i) return false;
        out = std::stoi(t.substr(s, i - s));
        return true;
    };
    for (;;) {
        std::string id = ident();
        if (id.empty()) return;
        skipWs();
        if (id == "FIELD" && t.compare(i, 2, "->") == 0) {
            i += 2;
            id = ident();
            skipWs();
        }
        FastKey::Part part{};
        if (i < t.size() && t[i] == '(') {
            ++i;
            std::string arg = ident();
            auto it = a.fieldIndex.find(arg);
            if (it == a.fieldIndex.end()) return;
            const FieldInfo& f = a.fields[size_t(it->second)];
            part.field = it->second;
            if (id == "DTOS" && f.type == 'D' && f.len == 8) {
                part.kind = 4;
                part.width = 8;
            } else if (id == "STR" && f.type == 'N') {
                part.kind = 2;
                part.width = 10;
                part.dec = 0;
                skipWs();
                if (i < t.size() && t[i] == ',') {
                    ++i;
                    if (!number(part.width)) return;
                    skipWs();
                    if (i < t.size() && t[i] == ',') {
                        ++i;
                        if (!number(part.dec)) return;
                    }
                }
                if (part.width < 1 || part.width > 64 || part.dec < 0 || part.dec > 15) return;
            } else {
                return;
            }
            skipWs();
            if (i >= t.size() || t[i] != ')') return;
            ++i;
        } else {
            auto it = a.fieldIndex.find(id);
            if (it == a.fieldIndex.end()) return;
            const FieldInfo& f = a.fields[size_t(it->second)];
            part.field = it->second;
            part.width = f.len;
            if (f.type == 'C') {
                part.kind = 0;
            } else if (f.type == 'D' && f.len == 8) {
                part.kind = 4;
                part.width = 8;
            } else if (f.type == 'N') {
                part.kind = 1;
                part.dec = f.dec;
            } else if (f.type == 'L') {
                part.kind = 3;
                part.width = 1;
            } else {
                return;
            }
        }
        parts.push_back(part);
        total += part.width;
        skipWs();
        if (i >= t.size()) break;
        if (t[i] != '+') return;
        ++i;
    }
    if (parts.size() > 1)
        for (auto& p : parts)
            if (p.kind == 1 || p.kind == 3) return;  // numbers and logicals do not concatenate
    if (total != x.keyLen) return;
    x.fast.parts = std::move(parts);
    x.fast.valid = true;
}

// --- keys ----------------------------------------------------------------------------------

void Area::keyFromRaw(Ntx& x, const char* raw, char* out) {
    char* o = out;
    for (const auto& p : x.fast.parts) {
        const FieldInfo& f = fields[size_t(p.field)];
        const char* src = raw + f.offset;
        switch (p.kind) {
        case 0:
            std::memcpy(o, src, size_t(p.width));
            break;
        case 1:
            if (p.width != f.len || p.dec != f.dec || !numberKeyFromText(src, f.len, f.dec, o))
                numberKey(parseNumber(src, f.len), p.width, p.dec, o);
            break;
        case 2:
            formatNumber(parseNumber(src, f.len), p.width, p.dec, o);
            break;
        case 3:
            *o = (*src == 'T' || *src == 't' || *src == 'Y' || *src == 'y') ? 'T' : 'F';
            break;
        case 4:
            // As DTOS() gives it: a date that is not valid is the empty date.
            std::memcpy(o, src, 8);
            if (xb::dateFromDtos(std::string_view(src, 8)) == 0) std::memset(o, ' ', 8);
            break;
        }
        o += p.width;
    }
}

void Area::keyFromValue(Ntx& x, const Value& v, char* out) {
    std::memset(out, ' ', x.keyLen);
    switch (x.keyType) {
    case 'C':
        if (v.isStr()) std::memcpy(out, v.s().data(), std::min<size_t>(v.s().size(), x.keyLen));
        break;
    case 'N':
        numberKey(v.n(), x.keyLen, x.keyDec, out);
        break;
    case 'D': {
        std::string s = dateToDtos(v.j());
        std::memcpy(out, s.data(), std::min<size_t>(8, x.keyLen));
        break;
    }
    case 'L':
        out[0] = v.l() ? 'T' : 'F';
        break;
    }
}

std::string Area::keyOf(Ntx& x) {
    std::string k(x.keyLen, ' ');
    loadRecord();
    if (x.fast.valid) {
        keyFromRaw(x, rec.data(), k.data());
    } else {
        AreaGuard g(number);
        keyFromValue(x, x.key.eval(), k.data());
    }
    return k;
}

// --- open and close ------------------------------------------------------------------------

void Area::open(const std::string& path) {
    registerExitClose();
    ownerPid = int(::getpid());
    hostPath = path;
    readHeaderFields(true);
    bool hasMemo = false;
    for (auto& f : fields)
        if (f.type == 'M') hasMemo = true;
    if (hasMemo) {
        std::filesystem::path p(path);
        std::filesystem::path m = p;
        m.replace_extension(".dbt");
        if (!std::filesystem::exists(m)) m.replace_extension(".DBT");
        memo = std::make_unique<Memo>();
        memo->shared = shared;
        int err = 0;
        if (!memo->file.open(m.string(), !readOnly, false, &err))
            fail(EG_OPEN, 1001, "Open error: memo file", m.string(), "OPEN", err);
    }
    rec.assign(recLen, ' ');
    recno = 1;
}

void Area::flushAll() {
    goCold();
    flushChunk();
    if (headerDirty) writeHeader();
    for (auto& o : orders)
        if (!o->shared) o->flush();
}

void Area::closeAll() {
    if (!dbf.isOpen()) return;
    try {
        flushAll();
        // A work table's file ends at its last record (its zap left the bytes that followed).
        const uint64_t end = recOffset(recCount + 1) + 1;
        if (workTable && !shared && !readOnly && dbf.size() > end) dbf.truncate(end);
    } catch (...) {
    }
    orders.clear();
    memo.reset();
    dbf.close();
}

bool Area::visible() {
    if (!settings().deleted && !filter.valid()) return true;
    loadRecord();
    if (settings().deleted && rec[0] == '*') return false;
    if (filter.valid()) {
        AreaGuard g(number);
        return filter.test();
    }
    return true;
}

void Area::syncCursor(Ntx& x) {
    if (cur.valid() && cur.mod == x.modCount && curRec == recno) return;
    std::string k = keyOf(x);
    x.seek(cur, k.data(), x.keyLen, recno);
    curRec = recno;
}

namespace {
// Runs one read of the area's index x (body: the tree steps and what they set in the area). A
// read that finds the index changed by another process half way starts again from the area as it
// was, now under the index's lock.
template <class F>
bool indexRead(Area& a, Ntx& x, F&& body) {
    a.curBefore = a.cur;  // a copy into kept room: a step allocates nothing
    const uint32_t curRec = a.curRec, recno = a.recno;
    const bool bof = a.bofFlag, eof = a.eofFlag;
    x.beginRead();
    try {
        bool r;
        try {
            r = body();
        } catch (const Ntx::Stale&) {
            a.cur = a.curBefore;
            a.curRec = curRec;
            a.recno = recno;
            a.recValid = false;
            a.bofFlag = bof;
            a.eofFlag = eof;
            r = body();
        }
        x.endRead();
        return r;
    } catch (...) {
        x.endRead();
        throw;
    }
}
}  // namespace

bool Area::skipRaw(int dir) {
    Ntx* x = ord();
    if (!x) {
        if (dir > 0) {
            if (recno + 1 > recCount) refreshCount();
            if (recno + 1 > recCount) {
                recno = recCount + 1;
                recValid = false;
                return false;
            }
            ++recno;
        } else {
            if (recno > recCount) {
                refreshCount();
                if (recCount == 0) return false;
                recno = recCount;
            } else {
                if (recno <= 1) return false;
                --recno;
            }
        }
        recValid = false;
        return true;
    }
    if ((recno > recCount || recno == 0) && dir > 0) return false;
    const bool stepped = indexRead(*this, *x, [&] {
        bool ok;
        if (recno > recCount || recno == 0) {
            ok = x->last(cur);
        } else {
            bool exact = cur.valid() && cur.mod == x->modCount && curRec == recno;
            if (!exact) {
                std::string k = keyOf(*x);
                bool at = x->seek(cur, k.data(), x->keyLen, recno);
                exact = at && x->recOf(cur) == recno && std::memcmp(x->keyOf(cur), k.data(), x->keyLen) == 0;
                // The record is not in the index: the lower bound already is the next entry.
                if (!exact) ok = dir > 0 ? at : (at ? x->prev(cur) : x->last(cur));
            }
            if (exact) ok = dir > 0 ? x->next(cur) : x->prev(cur);
        }
        if (ok) {
            recno = curRec = x->recOf(cur);
            recValid = false;
        } else {
            cur.stack.clear();
            if (dir > 0) {
                recno = recCount + 1;
                recValid = false;
            }
        }
        return ok;
    });
    if (stepped) requireEntryRecord(*x);
    return stepped;
}

// The record an index entry names is in the table. One past the count this process last read may
// have been added by another process since: the count is read again before the entry is called
// damaged. Raised once the index read is over, so no one waits on the index for the message.
void Area::requireEntryRecord(Ntx& x) {
    if (recno >= 1 && recno <= recCount) return;
    refreshCount();
    if (recno == 0 || recno > recCount) {
        const uint32_t bad = recno;
        cur.stack.clear();
        phantom();
        corrupt(x.hostPath,
                bad ? "index entry names a record past the end of the table" : "index entry names record 0");
    }
}

void Area::phantom() {
    recno = recCount + 1;
    recValid = false;
    bofFlag = eofFlag = true;
}

void Area::gotoRec(uint32_t r) {
    goCold();
    foundFlag = false;
    if (shared && r > recCount) refreshCount();
    recValid = false;
    if (r >= 1 && r <= recCount) {
        recno = r;
        bofFlag = eofFlag = false;
    } else {
        phantom();
    }
}

void Area::firstRaw() {
    Ntx* x = ord();
    if (!x) {
        refreshCount();
        if (recCount == 0) return phantom();
        recno = 1;
    } else {
        bool ok = indexRead(*this, *x, [&] {
            bool at = x->first(cur);
            if (at) recno = curRec = x->recOf(cur);
            return at;
        });
        if (!ok) return phantom();
        requireEntryRecord(*x);
    }
    recValid = false;
    bofFlag = eofFlag = false;
}

void Area::lastRaw() {
    refreshCount();
    Ntx* x = ord();
    if (!x) {
        if (recCount == 0) return phantom();
        recno = recCount;
    } else {
        bool ok = indexRead(*this, *x, [&] {
            bool at = x->last(cur);
            if (at) recno = curRec = x->recOf(cur);
            return at;
        });
        if (!ok) return phantom();
        requireEntryRecord(*x);
    }
    recValid = false;
    bofFlag = eofFlag = false;
}

// One step in the current order. Past the end: the phantom record. Before the first: the first
// record with BOF set.
void Area::stepRaw(int dir) {
    if (skipRaw(dir)) {
        if (recno == 0 || recno > recCount) return phantom();
        bofFlag = eofFlag = false;
        return;
    }
    if (dir > 0) return phantom();
    firstRaw();
    bofFlag = true;
}

void Area::skipFilter(int dir, bool bottom) {
    if (!settings().deleted && !filter.valid()) return;
    while (!bofFlag && !eofFlag && !visible()) stepRaw(dir);
    if (bofFlag && dir < 0) {
        if (bottom) {
            phantom();
        } else {
            firstRaw();
            skipFilter(1, false);
            bofFlag = true;
        }
    }
}

void Area::goTop() {
    goCold();
    foundFlag = false;
    firstRaw();
    skipFilter(1, false);
}

void Area::goBottom() {
    goCold();
    foundFlag = false;
    lastRaw();
    skipFilter(-1, true);
}

void Area::skip(long n) {
    goCold();
    foundFlag = false;
    if (n == 0) {
        gotoRec(recno);
        return;
    }
    int dir = n > 0 ? 1 : -1;
    for (long i = n > 0 ? n : -n; i > 0; --i) {
        stepRaw(dir);
        skipFilter(dir, false);
        if (bofFlag || eofFlag) break;
    }
    if (dir < 0)
        eofFlag = false;
    else
        bofFlag = false;
}

bool Area::seek(const Value& key, bool soft, bool lastOne) {
    goCold();
    foundFlag = false;
    Ntx* x = ord();
    if (!x) fail(EG_NOORDER, 1201, "Workarea not indexed", hostPath, "DBSEEK");
    std::string k(x->keyLen, ' ');
    int len = x->keyLen;
    switch (x->keyType) {
    case 'C':
        if (!key.isStr()) fail(EG_DATATYPE, 1020, "Data type error", x->hostPath, "DBSEEK");
        len = int(std::min<size_t>(key.s().size(), x->keyLen));
        std::memcpy(k.data(), key.s().data(), size_t(len));
        break;
    case 'N':
        if (!key.isNum()) fail(EG_DATATYPE, 1020, "Data type error", x->hostPath, "DBSEEK");
        numberKey(key.n(), x->keyLen, x->keyDec, k.data());
        break;
    case 'D':
        if (!key.isDate()) fail(EG_DATATYPE, 1020, "Data type error", x->hostPath, "DBSEEK");
        keyFromValue(*x, key, k.data());
        len = std::min<int>(8, x->keyLen);
        break;
    case 'L':
        if (!key.isLogic()) fail(EG_DATATYPE, 1020, "Data type error", x->hostPath, "DBSEEK");
        keyFromValue(*x, key, k.data());
        len = 1;
        break;
    }
    refreshCount();
    uint32_t hit = 0;
    bool at = indexRead(*this, *x, [&] {
        bool on;
        hit = 0;
        if (lastOne) {
            on = x->seek(cur, k.data(), len, UINT32_MAX);
            on = on ? x->prev(cur) : x->last(cur);
        } else {
            on = x->seek(cur, k.data(), len, 0);
        }
        if (on) {
            recno = curRec = x->recOf(cur);
            if (std::memcmp(x->keyOf(cur), k.data(), size_t(len)) == 0) hit = recno;
        }
        return on;
    });
    if (at) requireEntryRecord(*x);
    if (!at) {
        phantom();
        if (recCount > 0) bofFlag = false;
        return false;
    }
    recValid = false;
    bofFlag = eofFlag = false;
    skipFilter(lastOne ? -1 : 1, false);
    bool positioned = recno >= 1 && recno <= recCount;
    if (positioned && hit) {
        if (recno == hit) {
            foundFlag = true;
        } else {
            foundFlag = indexRead(*this, *x, [&] {
                syncCursor(*x);
                return cur.valid() && std::memcmp(x->keyOf(cur), k.data(), size_t(len)) == 0;
            });
        }
    }
    if (positioned && !foundFlag && !soft) {
        phantom();
        positioned = false;
    }
    if (positioned || recno != 1) bofFlag = false;
    return foundFlag;
}

// --- writing -------------------------------------------------------------------------------

void Area::goCold() {
    if (!hot) return;
    hot = false;
    bool wasNew = isNew;
    isNew = false;
    writeRaw(recno, rec.data());
    for (size_t k = 0; k < orders.size(); ++k) {
        Ntx& x = *orders[k];
        std::string nk = keyOf(x);
        if (!wasNew && k < oldKeys.size() && oldKeys[k] == nk) continue;
        x.beginWrite();
        try {
            if (!wasNew && k < oldKeys.size()) x.remove(oldKeys[k].data(), recno);
            x.insert(nk.data(), recno);
        } catch (...) {
            x.abortWrite();
            throw;
        }
        x.endWrite();
    }
    oldKeys.clear();
}

bool Area::lockRecord(uint32_t r) {
    if (!shared || fileLocked) {
        if (std::find(locks.begin(), locks.end(), r) == locks.end()) locks.push_back(r);
        return true;
    }
    if (std::find(locks.begin(), locks.end(), r) != locks.end()) {
        if (r == recno) recValid = false;
        return true;
    }
    if (!dbf.lock(kLockBase + r, 1, !readOnly, false)) return false;
    locks.push_back(r);
    if (r == recno) {
        // Re-read what others may have written before the lock was granted.
        refreshCount();
        recValid = false;
    }
    return true;
}

void Area::unlockRecord(uint32_t r) {
    auto it = std::find(locks.begin(), locks.end(), r);
    if (it == locks.end()) return;
    goCold();
    if (shared && !fileLocked) dbf.unlock(kLockBase + r, 1);
    locks.erase(it);
}

void Area::unlockAll() {
    goCold();
    flushChunk();
    if (headerDirty) writeHeader();
    if (shared) {
        for (uint32_t r : locks) dbf.unlock(kLockBase + r, 1);
        if (fileLocked) dbf.unlock(kLockBase + 1, kFileLockLen);
    }
    locks.clear();
    fileLocked = false;
}

// Claims the number of a new record in a shared table: its record lock is taken while no one has
// yet added it, so the caller may write the record and then the count. A record number is only
// ever added by the holder of its lock (or of the table lock), and the count is read again once
// the lock is held, so two claims never meet. The claim is first tried by the record lock alone
// (no append lock: two system calls fewer per append); when the number stays locked (another
// appender about to add it, or a table or record lock held elsewhere) it is tried again under the
// append lock, as other xBase programs append. Returns 0 when the table is locked against it;
// *appendLocked tells whether the append lock is still held.
uint32_t Area::claimNewRecord(bool* appendLocked) {
    *appendLocked = false;
    for (int i = 0; i < 8; ++i) {
        refreshCount();
        uint32_t r = recCount + 1;
        if (dbf.lock(kLockBase + r, 1, true, false)) {
            refreshCount();
            if (recCount + 1 == r) return r;
            dbf.unlock(kLockBase + r, 1);  // added by someone else in between
            continue;
        }
        uint32_t before = recCount;
        ::sched_yield();
        refreshCount();
        if (recCount == before) break;
    }
    if (!dbf.lock(kLockBase, 1, true, true)) return 0;
    *appendLocked = true;
    // A number locked by an appender that has not yet added it is free again (or added) within
    // moments, unless that process is held up: it is waited for up to about a second. One under
    // a table lock fails at once.
    for (int idle = 0; idle < 400;) {
        refreshCount();
        uint32_t r = recCount + 1;
        if (dbf.lock(kLockBase + r, 1, true, false)) {
            refreshCount();
            if (recCount + 1 == r) return r;
            dbf.unlock(kLockBase + r, 1);
            continue;
        }
        if (dbf.conflictLen(kLockBase + r, 1) > 1) break;  // the table lock
        uint32_t before = recCount;
        ::usleep(idle < 20 ? 100 : 2500);
        refreshCount();
        idle = recCount == before ? idle + 1 : 0;
    }
    dbf.unlock(kLockBase, 1);
    *appendLocked = false;
    return 0;
}

bool Area::append(bool releaseLocks, std::string_view image) {
    if (readOnly) fail(EG_READONLY, 1025, "Table is read-only", hostPath, "APPEND");
    goCold();
    foundFlag = false;
    uint32_t r;
    if (blank.size() != recLen) blank.assign(recLen, ' ');
    const std::string_view first = image.empty() ? std::string_view(blank) : image;
    if (shared) {
        if (releaseLocks && !fileLocked) {
            for (uint32_t l : locks) dbf.unlock(kLockBase + l, 1);
            locks.clear();
        }
        // Nothing is written before the new record is locked: a refused append adds nothing.
        bool appendLocked = false;
        if (fileLocked) {
            // The table lock covers every record number: no one else can add one meanwhile.
            if (!dbf.lock(kLockBase, 1, true, true)) {
                mgr().netErr = true;
                return false;
            }
            appendLocked = true;
            refreshCount();
            r = recCount + 1;
        } else {
            r = claimNewRecord(&appendLocked);
            if (r == 0) {
                mgr().netErr = true;
                return false;
            }
        }
        try {
            std::string out(first);
            out += '\x1A';
            dbf.writeAt(out.data(), out.size(), recOffset(r));
            // The count follows the data: others see the record once both are there.
            recCount = r;
            writeHeader();
        } catch (...) {
            if (!fileLocked) dbf.unlock(kLockBase + r, 1);
            if (appendLocked) dbf.unlock(kLockBase, 1);
            throw;
        }
        if (appendLocked) dbf.unlock(kLockBase, 1);
        if (!fileLocked) locks.push_back(r);
    } else {
        r = ++recCount;
        headerDirty = true;
        writeRaw(r, first.data());
    }
    recno = r;
    rec.assign(first);
    recValid = true;
    // A blank record is being written: its fields and keys follow. A record added whole is
    // written already, and is being written only for the keys of its indexes.
    hot = image.empty() || !orders.empty();
    isNew = hot;
    bofFlag = eofFlag = false;
    mgr().netErr = false;
    return true;
}

// --- indexes -------------------------------------------------------------------------------

char typeOfKey(const Value& v) {
    switch (v.type()) {
    case Type::Char:
    case Type::Memo:
        return 'C';
    case Type::Num:
        return 'N';
    case Type::Date:
        return 'D';
    case Type::Logic:
        return 'L';
    default:
        return 'U';
    }
}

Ntx* Area::openIndex(const std::string& path) {
    auto x = std::make_unique<Ntx>();
    x->hostPath = path;
    x->name = baseName(path);
    x->shared = shared;
    int err = 0;
    if (!x->file.open(path, !readOnly, false, &err)) fail(EG_OPEN, 1003, "Open error", path, "ORDLISTADD", err);
    if (!lockAndReadIndex(*x)) return nullptr;
    std::string why;
    x->key = tryCompile(x->keyText, &why);
    if (!x->key.valid())
        fail(EG_CORRUPTION, 1012, "Corruption detected: index key does not compile: " + x->keyText, path, "ORDLISTADD");
    // The key's type: evaluated on the blank phantom record.
    uint32_t saveRec = recno;
    bool saveValid = recValid;
    std::string saveBuf = rec;
    recno = recCount + 1;
    recValid = false;
    Value v;
    {
        AreaGuard g(number);
        v = x->key.eval();
    }
    recno = saveRec;
    rec = saveBuf;
    recValid = saveValid;
    x->keyType = typeOfKey(v);
    if (x->keyType == 'U') fail(EG_CORRUPTION, 1012, "Corruption detected: index key has no type", path, "ORDLISTADD");
    parseFastKey(*this, *x);
    if (!checkWriters(*x)) return nullptr;
    orders.push_back(std::move(x));
    return orders.back().get();
}

// Takes the open lock of an index (shared by shared users, exclusive by an exclusive writer) and
// reads its header, both under the index lock: an opener that is rebuilding the index holds it
// meanwhile. False (NETERR) when the index is someone else's.
bool Area::lockAndReadIndex(Ntx& x) {
    x.file.lock(kLockBase, 1, false, true);
    if (!x.file.lock(kOpenLockPos, 1, !shared && !readOnly, false)) {
        x.file.unlock(kLockBase, 1);
        mgr().netErr = true;
        return false;
    }
    try {
        x.readHeader();
        // A dead writer's index is mended by the first opener that can have it for itself: a
        // shared opener holds its open lock again only once the mend is done (checkWriters).
        if ((shared || readOnly) && x.hasDeadWriters()) {
            x.file.unlock(kOpenLockPos, 1);
            x.openDeferred = true;
        }
    } catch (...) {
        x.file.unlock(kLockBase, 1);
        throw;
    }
    x.file.unlock(kLockBase, 1);
    return true;
}

// An index that a process stopped in the middle of writing may lack records or hold a half
// written change. The next process to open it mends it: it rebuilds it when it can have it for
// itself, else (others have it open) it checks every entry against its record in place, under
// the index lock. A read-only open mends it too, taking the index lock to write for the mend as
// a writer does; only when it may not write the file does it say so. A writer then leaves its own
// mark.
bool Area::checkWriters(Ntx& x) {
    const bool write = !readOnly;
    // The checks and claims of the marks take turns under the index lock, which is let go before
    // their errors are raised: no one waits on an error message.
    x.file.lock(kLockBase, 1, write, true);
    auto failUnlocked = [&](int gen, int sub, const char* why) {
        x.file.unlock(kLockBase, 1);
        fail(gen, sub, why, x.hostPath, "ORDLISTADD");
    };
    bool dead = x.hasDeadWriters();
    if (dead && !write) {
        // The reader's shared hold of the lock becomes the writer's one for the mend.
        x.file.unlock(kLockBase, 1);
        if (!x.file.reopenToWrite() || !x.file.lock(kLockBase, 1, true, true))
            failUnlocked(EG_CORRUPTION, 1012,
                         "Corruption detected: index of a process that stopped while writing it needs rebuilding");
        dead = x.hasDeadWriters();  // another process may have mended it while the lock was free
    }
    if (dead) {
        bool complete = true;
        if (x.file.lock(kOpenLockPos, 1, true, false)) {
            // No one else has it open: built anew.
            refreshCount();
            try {
                buildIndex(x);
            } catch (...) {
                x.file.unlock(kLockBase, 1);
                throw;
            }
            if (shared || readOnly) x.file.lock(kOpenLockPos, 1, false, false);  // back to a shared open
        } else {
            bool mended = false;
            {
                // Others wait on the index lock: the error of a tree damaged beyond mending is
                // raised once it is let go.
                ErrorBlockScope quiet([](Error&) { return ErrorAnswer::byDefault(); });
                try {
                    complete = mendIndex(x);
                    mended = true;
                } catch (const Abort&) {
                    x.abortWrite();
                    x.file.lock(kLockBase, 1, true, true);
                }
            }
            if (!mended)
                failUnlocked(EG_CORRUPTION, 1012,
                             "Corruption detected: index of a process that stopped while writing it is damaged; "
                             "rebuild it when no one has it open");
        }
        if (complete) x.forgetDeadWriters();
    }
    if (x.openDeferred) {
        // The open lock let go while the index waited to be mended (after a rebuild, held again).
        x.openDeferred = false;
        if (!x.file.lock(kOpenLockPos, 1, false, false)) {
            x.file.unlock(kLockBase, 1);
            mgr().netErr = true;
            return false;
        }
    }
    if (write && !x.claimWriterSlot()) failUnlocked(EG_OPEN, 1003, "Open error: too many writers of the index");
    x.file.unlock(kLockBase, 1);
    return true;
}

// The key of record r, read from the file (raw has room for a record).
void Area::keyOfRecord(Ntx& x, uint32_t r, char* raw, char* out) {
    if (x.fast.valid) {
        readRaw(r, raw);
        keyFromRaw(x, raw, out);
        return;
    }
    recno = r;
    recValid = false;
    AreaGuard g(number);
    keyFromValue(x, x.key.eval(), out);
}

// Mends an index in place (the caller holds the index lock): entries whose record is gone or has
// another key now are taken out, and records without an entry are put in. A tree damaged beyond
// that (pages out of order, a loop) raises. False when records others hold locked were left.
bool Area::mendIndex(Ntx& x) {
    goCold();
    flushChunk();
    refreshCount();
    const uint32_t n = recCount, saveRec = recno;
    const size_t kl = x.keyLen;
    std::vector<char> keys(size_t(n) * kl), raw(recLen);
    for (uint32_t r = 1; r <= n; ++r) keyOfRecord(x, r, raw.data(), keys.data() + size_t(r - 1) * kl);
    recno = saveRec;
    recValid = false;
    x.beginWrite();  // the pages as they are on disk now
    std::vector<uint8_t> have(size_t(n) + 1, 0);
    std::vector<std::pair<std::string, uint32_t>> stale;
    Ntx::Cursor c;
    for (bool ok = x.first(c); ok; ok = x.next(c)) {
        const uint32_t r = x.recOf(c);
        const char* k = x.keyOf(c);
        if (r >= 1 && r <= n && !have[r] && std::memcmp(k, keys.data() + size_t(r - 1) * kl, kl) == 0)
            have[r] = 1;
        else
            stale.emplace_back(std::string(k, kl), r);
    }
    // A record another process has locked may be one it is adding or changing: its keys are
    // that process's to write. It is left, and the marks stay for the next open to look again.
    bool complete = true;
    auto othersHold = [&](uint32_t r) {
        bool held = shared && dbf.conflictLen(kLockBase + r, 1) != 0;
        if (held) complete = false;
        return held;
    };
    for (auto& [k, r] : stale)
        if (r < 1 || r > n || !othersHold(r)) x.remove(k.data(), r);
    for (uint32_t r = 1; r <= n; ++r)
        if (!have[r] && !othersHold(r)) x.insert(keys.data() + size_t(r - 1) * kl, r);
    // Written with a new change counter even when nothing needed mending: the writer that stopped
    // may have written pages without its header, and a process holding pages cached under that
    // header must drop them. Still under the lock: others see the mended index at their next access.
    x.headerDirty = true;
    x.flush();
    cur.stack.clear();
    return complete;
}

}  // namespace xb::dbf
