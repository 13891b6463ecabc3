// The C++ face of the table layer (dbf.h) and the hook the expression engine reads fields
// through.
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <filesystem>

#include "runtime/dbf/dbf.h"
#include "runtime/dbf/dbf_internal.h"
#include "runtime/err/error.h"
#include "runtime/expr/area_hook.h"
#include "runtime/value/settings.h"

namespace xb {

using dbf::Abort;
using dbf::Area;
using dbf::baseName;
using dbf::fail;
using dbf::trim;
using dbf::upper;

namespace {

// Areas are numbered 1 to 250, and every loop over areas in this file runs over that range. Area 0
// is never a table: callers read it as "none", or as "the lowest free area" when selecting.
constexpr int kMaxAreas = 250;

// The index of the field called name in area a (names in any case, blanks around them
// ignored), -1 when it has none. A name already in its stored form is looked up as it stands.
int namedField(const Area& a, std::string_view name) {
    // `stored` holds only for a non-empty name with no lower-case ASCII letter, no byte of 0x80 or
    // above and no blank. For example, "NAME" is looked up as given, with no copy made by trim and
    // upper, while " name " becomes "NAME" first.
    const bool stored = !name.empty() && std::none_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || uint8_t(c) >= 0x80 || std::isspace(uint8_t(c));
    });
    // A name missing from fieldIndex gives -1, so fieldPos, which adds one, answers 0.
    auto it = a.fieldIndex.find(stored ? std::string(name) : upper(trim(name)));
    return it == a.fieldIndex.end() ? -1 : it->second;
}

// Runs f and turns a dbf::Abort into the given neutral value; any other exception passes through.
// The neutral argument is evaluated before f runs, so lastRec's fallback is the count held before
// its refresh.
template <class F>
auto guarded(F&& f, decltype(f()) neutral) -> decltype(f()) {
    try {
        return f();
    } catch (const Abort&) {
        return neutral;
    }
}

// Callers read a null result as "no table open in the selected area".
Area* cur() { return dbf::current(); }

}  // namespace
}  // namespace xb

// The area table is shared with workarea.cpp through these two functions.
namespace xb::dbf {
// areaSlot(n) gives the owning pointer of area n by reference, so assigning or resetting it opens
// or closes that area. selectedArea() is likewise assigned directly to change the selection.
std::unique_ptr<Area>& areaSlot(int n);
int& selectedArea();
void setNetErrFlag(bool v);
bool netErrFlag();
// Each open or change of layout takes a new stamp from here. Field::resolve and the hook's
// layoutStamp compare stamps to tell whether a cached field position still holds.
uint64_t nextStamp();
}  // namespace xb::dbf

namespace xb {

namespace {

// The expression engine reaches tables only through this hook. Each method checks that the area
// holds a table and that the index is in range, and turns an Abort into an empty Value or a no-op,
// so reading a field in an expression never throws a table error.
class Hook : public AreaHook {
public:
    int currentArea() const override { return dbf::selectedArea(); }
    void selectArea(int area) override { dbf::selectedArea() = area; }
    int areaOf(std::string_view alias) const override { return xb::areaOf(alias); }
    // An area with no table answers stamp 0, so a table opened there later always looks changed to
    // a caller comparing stamps.
    uint64_t layoutStamp(int area) const override {
        Area* a = dbf::areaAt(area);
        return a ? a->stamp : 0;
    }
    int fieldIndex(int area, std::string_view name) const override {
        Area* a = dbf::areaAt(area);
        if (!a) return -1;
        return namedField(*a, name);
    }
    // The range check comes first because getField takes the index as it stands.
    Value getField(int area, int index) override {
        Area* a = dbf::areaAt(area);
        if (!a || index < 0 || index >= int(a->fields.size())) return Value();
        try {
            return a->getField(index);
        } catch (const Abort&) {
            return Value();
        }
    }
    // Out of range, no table, or an Abort while writing: the value is dropped and nothing reports
    // it.
    void putField(int area, int index, const Value& v) override {
        Area* a = dbf::areaAt(area);
        if (!a || index < 0 || index >= int(a->fields.size())) return;
        try {
            a->putField(index, v);
        } catch (const Abort&) {
        }
    }
    std::filesystem::path tablePath(int area) const override {
        Area* a = dbf::areaAt(area);
        return a ? std::filesystem::path(a->dbf.path()) : std::filesystem::path();
    }
};

// The hook is a function-local static, so it exists at its first use whatever order the program's
// static objects are built in.
Hook& hook() {
    static Hook h;
    return h;
}

struct Installer {
    Installer() { setAreaHook(&hook()); }
};
// Built while this file's statics are set up, so the hook is registered before normal use;
// installHook below registers the same object again on demand.
Installer installer;

}  // namespace

namespace dbf {
void installHook() { setAreaHook(&hook()); }
}  // namespace dbf

// --- tables and areas ------------------------------------------------------------------------

namespace {

// The header of a new table of defs (ending in the mark of the file's end): raises on a bad field.
std::vector<uint8_t> tableHeader(const std::vector<FieldDef>& defs, const std::string& path, bool& hasMemo) {
    // The header is 32 fixed bytes, 32 per field and the two closing bytes 0x0D 0x00; the
    // end-of-file mark 0x1A is appended after them. With 3 fields, hl is 32+96+2 = 130 and 131
    // bytes are written. recLen starts at 1 for the deletion-flag byte, so C10, N8.2 and D give
    // 1+10+8+8 = 27.
    if (defs.empty()) fail(EG_ARG, 1014, "Table has no fields", path, "DBCREATE");
    std::vector<uint8_t> hdr(32 + 32 * defs.size() + 2, 0);
    int recLen = 1;
    hasMemo = false;
    std::vector<std::string> seen;
    for (size_t i = 0; i < defs.size(); ++i) {
        FieldDef f = defs[i];
        std::string name = upper(trim(f.name));
        char t = char(std::toupper(uint8_t(f.type)));
        // A name, once trimmed and upper-cased, needs 1 to 10 characters, a leading letter, and
        // otherwise only letters, digits or '_'. A repeat of an earlier name is refused like a bad
        // one.
        bool okName = !name.empty() && name.size() <= 10 && std::isalpha(uint8_t(name[0]));
        for (char c : name)
            if (!std::isalnum(uint8_t(c)) && c != '_') okName = false;
        if (!okName || std::find(seen.begin(), seen.end(), name) != seen.end())
            fail(EG_ARG, 1014, "Bad field name: " + f.name, path, "DBCREATE");
        seen.push_back(name);
        int len = f.len, dec = f.dec;
        // Lengths by type: C 1–65535; N 1–255 with 0–15 decimals, and a non-zero dec at most len-2
        // (N5 allows up to 3). D, L and M are forced to 8, 1 and 10 whatever was asked.
        switch (t) {
        case 'C':
            dec = 0;
            if (len < 1 || len > 65535) fail(EG_ARG, 1014, "Bad field length: " + name, path, "DBCREATE");
            break;
        case 'N':
            if (len < 1 || len > 255 || dec < 0 || dec > 15 || (dec > 0 && dec > len - 2))
                fail(EG_ARG, 1014, "Bad field length: " + name, path, "DBCREATE");
            break;
        case 'D':
            len = 8, dec = 0;
            break;
        case 'L':
            len = 1, dec = 0;
            break;
        case 'M':
            len = 10, dec = 0;
            hasMemo = true;
            break;
        default:
            fail(EG_ARG, 1014, "Bad field type: " + name, path, "DBCREATE");
        }
        // Descriptor layout: the name in the first bytes, zero-padded because hdr starts zeroed;
        // the type in byte 11; bytes 16 and 17 hold length and decimals. For C they instead hold
        // the length as a 16-bit low/high pair, which is how C reaches 65535.
        uint8_t* d = &hdr[32 + 32 * i];
        std::memcpy(d, name.data(), name.size());
        d[11] = uint8_t(t);
        if (t == 'C') {
            d[16] = uint8_t(len & 0xFF);
            d[17] = uint8_t(len >> 8);
        } else {
            d[16] = uint8_t(len);
            d[17] = uint8_t(dec);
        }
        recLen += len;
    }
    // The record length must fit the 16 bits it is stored in at bytes 10–11.
    if (recLen > 65535) fail(EG_ARG, 1014, "Record too long", path, "DBCREATE");
    size_t hl = hdr.size();
    hdr[hl - 2] = 0x0D;
    hdr[hl - 1] = 0x00;
    hdr.push_back(0x1A);
    // Byte 0 is 0x83 with a memo field and 0x03 without. Bytes 1–3 take years since 1900, the
    // month 1–12 and the day. The record count at bytes 4–7 stays zero, so the new table is empty.
    hdr[0] = hasMemo ? 0x83 : 0x03;
    std::time_t t = std::time(nullptr);
    std::tm tmv;
    localtime_r(&t, &tmv);
    hdr[1] = uint8_t(tmv.tm_year);
    hdr[2] = uint8_t(tmv.tm_mon + 1);
    hdr[3] = uint8_t(tmv.tm_mday);
    dbf::Ntx::wr16(&hdr[8], uint16_t(hl));
    dbf::Ntx::wr16(&hdr[10], uint16_t(recLen));
    return hdr;
}

}  // namespace

// The header, with every field checked, is built before any file is opened, so bad definitions
// create nothing. A memo field adds a file of the same path with the .dbt extension, given a
// 512-byte first block. Any Abort on the way makes the result false.
bool dbCreate(std::string_view file, const std::vector<FieldDef>& defs) {
    return guarded(
        [&] {
            std::string path = dbf::tablePathFor(file, true);
            bool hasMemo = false;
            const std::vector<uint8_t> hdr = tableHeader(defs, path, hasMemo);
            dbf::File f;
            int err = 0;
            if (!f.open(path, true, true, &err)) fail(EG_CREATE, 1004, "Create error", path, "DBCREATE", err);
            f.writeAt(hdr.data(), hdr.size(), 0);
            if (hasMemo) {
                std::filesystem::path m(path);
                m.replace_extension(".dbt");
                dbf::File mf;
                if (!mf.open(m.string(), true, true, &err))
                    fail(EG_CREATE, 1004, "Create error", m.string(), "DBCREATE", err);
                uint8_t mh[512];
                std::memset(mh, 0, sizeof mh);
                mh[0] = 1;
                mh[16] = 3;
                mf.writeAt(mh, sizeof mh, 0);
            }
            return true;
        },
        false);
}

// Answers an area number 1–250, or 0 for no match. Digits are read as a number: "3" gives 3, while
// "0" or "300" give 0. A name is tried against the small cache of recent hits, then against every
// area in order.
int areaOf(std::string_view aliasText) {
    std::string a = upper(trim(aliasText));
    if (a.empty()) return 0;
    if (std::all_of(a.begin(), a.end(), [](char c) { return std::isdigit(uint8_t(c)); })) {
        int n = std::atoi(a.c_str());
        return n >= 1 && n <= kMaxAreas ? n : 0;
    }
    // The aliases found last are tried first; each is checked against its area, so a table
    // closed or opened under another alias since is never answered from here.
    static std::array<std::pair<std::string, int>, 16> recent;
    static size_t nextRecent = 0;
    // A pair whose area is 0 is a slot never filled.
    for (const auto& [name, i] : recent) {
        if (i == 0 || name != a) continue;
        Area* x = dbf::areaAt(i);
        if (x && x->alias == a) return i;
    }
    for (int i = 1; i <= kMaxAreas; ++i) {
        Area* x = dbf::areaAt(i);
        if (x && x->alias == a) {
            // The cache is a ring of 16: the 17th hit written overwrites the first.
            recent[nextRecent++ % recent.size()] = {a, i};
            return i;
        }
    }
    // The letters A–J stand for areas 1–10 only when no open area uses that letter as its alias.
    // Example: "B" gives 2, unless some area carries alias "B".
    if (a.size() == 1 && a[0] >= 'A' && a[0] <= 'J') return a[0] - 'A' + 1;
    if (a == "M") return 0;
    return 0;
}

// Area 0 selects the lowest area with no table and fails only when all 250 are in use. Any other
// number in range is selected whether or not a table is open there.
bool dbSelectArea(int area) {
    if (area == 0) {
        for (int i = 1; i <= kMaxAreas; ++i)
            if (!dbf::areaAt(i)) {
                dbf::selectedArea() = i;
                return true;
            }
        return false;
    }
    if (area < 1 || area > kMaxAreas) return false;
    dbf::selectedArea() = area;
    return true;
}

// areaOf answers 0 for "0", so that text is caught here and means the lowest free area. Any other
// unknown alias raises EG_NOALIAS; when the handler returns, the result is false and the selection
// is unchanged.
bool dbSelectArea(std::string_view alias) {
    int n = areaOf(alias);
    if (n == 0) {
        std::string a = trim(alias);
        if (a == "0") return dbSelectArea(0);
        Error e;
        e.genCode = EG_NOALIAS;
        e.subSystem = "BASE";
        e.subCode = 1002;
        e.description = "Alias does not exist";
        e.operation = a;
        e.canDefault = true;
        raise(e);
        return false;
    }
    dbf::selectedArea() = n;
    return true;
}

int currentArea() { return dbf::selectedArea(); }
bool used() { return cur() != nullptr; }
// Area 0 means the selected area. No table there gives an empty alias.
std::string aliasName(int area) {
    Area* a = dbf::areaAt(area == 0 ? dbf::selectedArea() : area);
    return a ? a->alias : std::string();
}
bool netErr() { return dbf::netErrFlag(); }
void setNetErr(bool v) { dbf::setNetErrFlag(v); }

// Locks are released before the area is destroyed. An Abort from unlocking is dropped, so the area
// is closed in any case.
void dbCloseArea() {
    int n = dbf::selectedArea();
    auto& slot = dbf::areaSlot(n);
    if (!slot) return;
    try {
        slot->unlockAll();
    } catch (const Abort&) {
    }
    slot.reset();
}

// dbCloseArea acts on the selected area, so each open area is selected in turn. The saved
// selection is restored afterwards, though it now holds no table.
void dbCloseAll() {
    int saved = dbf::selectedArea();
    for (int i = 1; i <= kMaxAreas; ++i)
        if (dbf::areaAt(i)) {
            dbf::selectedArea() = i;
            dbCloseArea();
        }
    dbf::selectedArea() = saved;
}

// Opening in a new area takes the lowest free one; otherwise the selected area is closed first.
// Either way the selected area holds no table when the checks below run. The table lands in the
// slot only after every step succeeds, so a failure leaves the area empty.
bool dbUseArea(bool newArea, std::string_view file, std::string_view alias, int shared, bool readOnly) {
    if (newArea) {
        if (!dbSelectArea(0)) return false;
    } else {
        dbCloseArea();
    }
    dbf::setNetErrFlag(false);
    return guarded(
        [&] {
            // A negative `shared` follows the SET EXCLUSIVE setting; 0 opens exclusive and any
            // other value shared.
            bool sh = shared < 0 ? !settings().exclusive : shared != 0;
            std::string path = dbf::tablePathFor(file, false);
            std::string al = upper(trim(alias));
            if (al.empty()) al = baseName(file);
            int other = 0;
            // The selected area is empty by now, so only another area can hold the alias. A match
            // raises EG_DUPALIAS and then sets NETERR.
            for (int i = 1; i <= kMaxAreas; ++i) {
                Area* x = dbf::areaAt(i);
                if (x && x->alias == al) other = i;
            }
            if (other) {
                Error e;
                e.genCode = EG_DUPALIAS;
                e.subSystem = "DBFNTX";
                e.subCode = 1011;
                e.description = "Alias already in use";
                e.operation = al;
                e.canDefault = true;
                raise(e);
                dbf::setNetErrFlag(true);
                return false;
            }
            auto a = std::make_unique<Area>();
            a->number = dbf::selectedArea();
            a->alias = al;
            a->shared = sh;
            a->readOnly = readOnly;
            int err = 0;
            // The open is tried again for as long as the handler answers Retry; any other answer
            // returns false.
            for (;;) {
                if (a->dbf.open(path, !readOnly, false, &err)) break;
                // A file that is missing or may not be read is no network failure: the handler
                // is told the file and the reason, and NETERR() says the open failed after it.
                Error e;
                e.genCode = EG_OPEN;
                e.subSystem = "DBFNTX";
                e.subCode = 1001;
                e.description = "Open error";
                e.filename = path;
                e.operation = "DBUSEAREA";
                e.osCode = err;
                e.canDefault = true;
                e.canRetry = true;
                ErrorAnswer ans;
                {
                    struct FailedAfter {
                        ~FailedAfter() { dbf::setNetErrFlag(true); }
                    } failed;  // also when the handler throws
                    ans = raise(e);
                }
                if (ans.kind != ErrorAnswer::Retry) return false;
            }
            // The lock at kOpenLockPos is taken exclusive only for an exclusive, writable open,
            // and shared otherwise. When it cannot be had, NETERR is set and the unopened Area is
            // dropped with `a`.
            if (!a->dbf.lock(dbf::kOpenLockPos, 1, !sh && !readOnly, false)) {
                dbf::setNetErrFlag(true);
                return false;
            }
            a->open(path);
            a->stamp = dbf::nextStamp();
            dbf::areaSlot(a->number) = std::move(a);
            dbf::setNetErrFlag(false);
            dbGoTop();
            return true;
        },
        false);
}

// --- structure -------------------------------------------------------------------------------

std::vector<FieldDef> dbStruct() {
    // A table with no area selected gives an empty list.
    std::vector<FieldDef> r;
    if (Area* a = cur())
        for (auto& f : a->fields) r.push_back({f.name, f.type, f.len, f.dec});
    return r;
}

int fieldCount() {
    Area* a = cur();
    return a ? int(a->fields.size()) : 0;
}

// Positions are 1-based, and 0 means no table or no such field.
int fieldPos(std::string_view name) {
    Area* a = cur();
    if (!a) return 0;
    return namedField(*a, name) + 1;
}

std::string fieldName(int pos) {
    Area* a = cur();
    if (!a || pos < 1 || pos > int(a->fields.size())) return {};
    return a->fields[size_t(pos - 1)].name;
}

FieldDef fieldInfo(int pos) {
    Area* a = cur();
    // Out of range gives a FieldDef with an empty name, type ' ' and zero sizes.
    if (!a || pos < 1 || pos > int(a->fields.size())) return {"", ' ', 0, 0};
    auto& f = a->fields[size_t(pos - 1)];
    return {f.name, f.type, f.len, f.dec};
}

Value fieldGet(int pos) {
    Area* a = cur();
    if (!a || pos < 1 || pos > int(a->fields.size())) return Value();
    return guarded([&] { return a->getField(pos - 1); }, Value());
}

// Only C fields get a view, and it points into the area's record buffer. It holds only while that
// buffer is unchanged, so it goes stale after the record pointer moves or the record is reloaded.
std::string_view fieldView(int pos) {
    Area* a = cur();
    if (!a || pos < 1 || pos > int(a->fields.size())) return {};
    const dbf::FieldInfo& f = a->fields[size_t(pos - 1)];
    if (f.type != 'C') return {};
    return guarded(
        [&] {
            a->loadRecord();
            return std::string_view(a->rec.data() + f.offset, size_t(f.len));
        },
        std::string_view());
}

// The slice's offsets come from fieldSlice and apply to raw record bytes such as those scanRecords
// passes. A non-N slice, a zero length or a slice past the record's end reads as 0.
double FieldSlice::num(std::string_view record) const {
    return type == 'N' && len && off + len <= record.size() ? dbf::parseNumber(record.data() + off, int(len)) : 0;
}

// The text is cut to the field's length or padded with blanks. For example, "AB" in a C5 slice
// becomes "AB   ".
bool FieldSlice::putText(std::string& record, std::string_view text) const {
    if (type != 'C' || !len || off + len > record.size()) return false;
    const size_t n = std::min<size_t>(text.size(), len);
    std::memcpy(record.data() + off, text.data(), n);
    std::memset(record.data() + off + n, ' ', len - n);
    return true;
}

// Fields longer than the 256-byte buffer are refused. If formatNumber cannot render the value, the
// record is left untouched.
bool FieldSlice::putNum(std::string& record, double v) const {
    char buf[256];
    if (type != 'N' || !len || len > sizeof buf || off + len > record.size()) return false;
    if (!dbf::formatNumber(v, int(len), int(dec), buf)) return false;
    std::memcpy(record.data() + off, buf, len);
    return true;
}

// No table or no such field returns the FieldSlice just as it was default-built.
FieldSlice fieldSlice(std::string_view name) {
    FieldSlice f;
    Area* a = cur();
    const int pos = fieldPos(name);
    if (!a || pos < 1) return f;
    const dbf::FieldInfo& i = a->fields[size_t(pos - 1)];
    f.off = uint32_t(i.offset);
    f.len = uint32_t(i.len);
    f.dec = uint32_t(i.dec);
    f.type = i.type;
    return f;
}

// visit gets the 1-based record number and the raw record bytes, deletion flag first, and returns
// false to stop. With a filter each record is made current in turn. Without one, bytes are read
// straight from the file, through the mapped view when shared, or else in blocks.
void scanRecords(const std::function<bool(uint32_t rec, std::string_view bytes)>& visit) {
    Area* a = cur();
    if (!a) return;
    guarded(
        [&] {
            // Held changes must reach the file or buffer first, or the raw reads below would miss
            // them.
            a->goCold();  // a record being written goes to the table first
            a->refreshCount();
            const uint32_t count = a->recCount;
            const size_t len = a->recLen;
            if (count == 0 || len == 0) return 0;
            // In this branch deleted records are left to visible(); the SET DELETED test below
            // applies only to raw reads.
            if (a->filter.valid()) {
                // A filter is an expression on the current record: each record made current.
                const uint32_t here = a->recno;
                for (uint32_t r = 1; r <= count; ++r) {
                    a->gotoRec(r);
                    if (!a->visible()) continue;
                    a->loadRecord();
                    if (!visit(r, a->rec)) break;
                }
                a->gotoRec(here);
                return 0;
            }
            const bool hideDeleted = settings().deleted;
            auto each = [&](const char* p, uint32_t first, uint32_t n) {
                for (uint32_t i = 0; i < n; ++i, p += len)
                    if (!(hideDeleted && *p == '*') && !visit(first + i, std::string_view(p, len))) return false;
                return true;
            };
            if (a->shared) {
                // Read where the table's pages are mapped: no copy.
                if (const uint8_t* p = a->dbf.view(a->recOffset(1), size_t(count) * len)) {
                    each(reinterpret_cast<const char*>(p), 1, count);
                    return 0;
                }
            } else {
                a->flushChunk();  // records this process holds unwritten reach the file first
            }
            // Blocks hold about 256 KiB and at least one record. With len 100 a block is 2621
            // records, so 5000 records are read as 2621 and then 2379.
            const uint32_t block = std::max<uint32_t>(1, uint32_t((256 * 1024) / len));
            std::vector<char> buf(size_t(block) * len);
            for (uint32_t first = 1; first <= count; first += block) {
                const uint32_t n = std::min(block, count - first + 1);
                // A short read goes through fail, whose Abort guarded catches: the scan stops with
                // what was visited so far.
                if (a->dbf.readAt(buf.data(), size_t(n) * len, a->recOffset(first)) < size_t(n) * len)
                    dbf::fail(EG_CORRUPTION, 1012, "Corruption detected: record past the end of the file", a->hostPath,
                              "READ");
                if (!each(buf.data(), first, n)) break;
            }
            return 0;
        },
        0);
}

// N fields are parsed straight from the record bytes with no Value built; other types go through
// fieldGet and Value::n().
double fieldNumber(int pos) {
    Area* a = cur();
    if (!a || pos < 1 || pos > int(a->fields.size())) return 0;
    const dbf::FieldInfo& f = a->fields[size_t(pos - 1)];
    if (f.type != 'N') return fieldGet(pos).n();
    return guarded(
        [&] {
            a->loadRecord();
            return dbf::parseNumber(a->rec.data() + f.offset, f.len);
        },
        0.0);
}

// The result is false for no table, a position out of range, or an Abort from putField.
bool fieldPut(int pos, const Value& v) {
    Area* a = cur();
    if (!a || pos < 1 || pos > int(a->fields.size())) return false;
    return guarded(
        [&] {
            a->putField(pos - 1, v);
            return true;
        },
        false);
}

Value fieldGet(std::string_view name) { return fieldGet(fieldPos(name)); }
bool fieldPut(std::string_view name, const Value& v) { return fieldPut(fieldPos(name), v); }

// Name and alias are normalized once here, so resolve can look name_ up in fieldIndex as it
// stands.
Field::Field(std::string_view name, std::string_view alias) : name_(upper(trim(name))), alias_(upper(trim(alias))) {}

// area_, stamp_ and index_ cache the last answer. Without an alias the selected area is used each
// time; with one, the cached area is reused while its stamp matches. The field is searched again
// only when area or stamp differ, so a closed and reopened table is found afresh. A negative
// cached index makes it fail.
bool Field::resolve(int& area, int& index) const {
    if (alias_.empty()) {
        area = dbf::selectedArea();
    } else {
        // The area found last time still holds the same open table: no search by name.
        Area* last = dbf::areaAt(area_);
        area = last && last->stamp == stamp_ ? area_ : xb::areaOf(alias_);
    }
    Area* a = dbf::areaAt(area);
    if (!a) return false;
    if (area != area_ || a->stamp != stamp_) {
        auto it = a->fieldIndex.find(name_);
        index_ = it == a->fieldIndex.end() ? -1 : it->second;
        area_ = area;
        stamp_ = a->stamp;
    }
    index = index_;
    return index >= 0;
}

// A field that cannot be resolved raises EG_NOVAR and yields an empty Value once the handler
// returns. An Abort while reading also yields an empty Value.
Value Field::get() const {
    int area, index;
    if (!resolve(area, index)) {
        Error e;
        e.genCode = EG_NOVAR;
        e.subSystem = "BASE";
        e.subCode = 1003;
        e.description = "Variable does not exist";
        e.operation = name_;
        e.canDefault = true;
        raise(e);
        return Value();
    }
    return guarded([&] { return dbf::areaAt(area)->getField(index); }, Value());
}

// Unlike get, an unresolved field raises nothing here and only answers false.
bool Field::put(const Value& v) const {
    int area, index;
    if (!resolve(area, index)) return false;
    return guarded(
        [&] {
            dbf::areaAt(area)->putField(index, v);
            return true;
        },
        false);
}

// Each typed reader goes through get, so a missing field raises there, and then converts with
// Value's accessor.
std::string Field::str() const { return get().s(); }
double Field::num() const { return get().n(); }
int32_t Field::date() const { return get().j(); }
bool Field::logic() const { return get().l(); }

// --- navigation ------------------------------------------------------------------------------

#define WITH_AREA(op, neutral, body)        \
    return guarded(                         \
        [&]() -> decltype(neutral) {        \
            Area* a = dbf::requireArea(op); \
            body                            \
        },                                  \
        neutral)

// These moves do nothing when no table is open and drop any Abort. The WITH_AREA operations
// instead take the area from dbf::requireArea inside guarded, so any Abort there yields the
// neutral value.
void dbGoTop() {
    guarded(
        [&] {
            if (Area* a = cur()) a->goTop();
            return 0;
        },
        0);
}
void dbGoBottom() {
    guarded(
        [&] {
            if (Area* a = cur()) a->goBottom();
            return 0;
        },
        0);
}
void dbGoTo(uint32_t r) {
    guarded(
        [&] {
            if (Area* a = cur()) a->gotoRec(r);
            return 0;
        },
        0);
}
void dbSkip(long n) {
    guarded(
        [&] {
            if (Area* a = cur()) a->skip(n);
            return 0;
        },
        0);
}
// A negative soft follows the SET SOFTSEEK setting; 0 and non-zero force it off or on.
bool dbSeek(const Value& key, int soft, bool last) {
    WITH_AREA("DBSEEK", false, { return a->seek(key, soft < 0 ? settings().softseek : soft != 0, last); });
}
// With no table, bof and eof both report true and found reports false.
bool bof() {
    Area* a = cur();
    return a ? a->bofFlag : true;
}
bool eof() {
    Area* a = cur();
    return a ? a->eofFlag : true;
}
bool found() {
    Area* a = cur();
    return a ? a->foundFlag : false;
}
uint32_t recNo() {
    Area* a = cur();
    return a ? a->recno : 0;
}
// The count is read again from the table before being answered. If that aborts, the count held
// before is returned.
uint32_t lastRec() {
    Area* a = cur();
    if (!a) return 0;
    return guarded(
        [&] {
            a->refreshCount();
            return a->recCount;
        },
        a->recCount);
}
// The record counts as deleted when its first byte is '*'.
bool deleted() {
    Area* a = cur();
    if (!a) return false;
    return guarded(
        [&] {
            a->loadRecord();
            return a->rec[0] == '*';
        },
        false);
}
// Record 0, or a number past the count (as at end of file), changes nothing. checkWritable runs
// before makeHot so a refused write leaves the record unmarked. makeHot comes before the flag
// changes so the change is held for writing.
void dbDelete() {
    guarded(
        [&] {
            Area* a = dbf::requireArea("DBDELETE");
            if (a->recno == 0 || a->recno > a->recCount) return 0;
            a->checkWritable();
            a->makeHot();
            a->rec[0] = '*';
            return 0;
        },
        0);
}
void dbRecall() {
    guarded(
        [&] {
            Area* a = dbf::requireArea("DBRECALL");
            if (a->recno == 0 || a->recno > a->recCount) return 0;
            a->checkWritable();
            a->makeHot();
            a->rec[0] = ' ';
            return 0;
        },
        0);
}
bool dbAppend(bool releaseLocks) {
    WITH_AREA("DBAPPEND", false, { return a->append(releaseLocks); });
}
// The bytes must be exactly one record long, deletion flag included, and not empty.
bool dbAppendRecord(std::string_view record, bool releaseLocks) {
    WITH_AREA("DBAPPEND", false, {
        if (record.size() != a->recLen || record.empty()) return false;
        return a->append(releaseLocks, record);
    });
}
// flushAll writes held changes. A work table stops there, and any other table, its memo file and
// every open index are then synced.
void dbCommit() {
    guarded(
        [&] {
            Area* a = cur();
            if (!a) return 0;
            a->flushAll();
            if (a->workTable) return 0;
            a->dbf.sync();
            if (a->memo) a->memo->file.sync();
            for (auto& o : a->orders) o->file.sync();
            return 0;
        },
        0);
}
// The work-table mark decides whether dbCommit syncs and whether dbZap cuts the file.
void dbSetWorkTable(bool on) {
    if (Area* a = cur()) a->workTable = on;
}
void dbCommitAll() {
    int saved = dbf::selectedArea();
    for (int i = 1; i <= kMaxAreas; ++i)
        if (dbf::areaAt(i)) {
            dbf::selectedArea() = i;
            dbCommit();
        }
    dbf::selectedArea() = saved;
}

// Read-only is refused first. A shared open then needs the table lock, while an exclusive open
// always passes.
static void requireExclusive(Area* a, const char* op) {
    if (a->readOnly) fail(EG_READONLY, 1025, "Table is read-only", a->hostPath, op);
    if (a->shared && !a->fileLocked) fail(EG_SHARED, 1023, "Exclusive required", a->hostPath, op);
}

// A shared index is rebuilt under its lock at kLockBase. On any exception the lock is released
// before rethrowing, so a failed build leaves no lock held.
static void rebuildOrders(Area* a) {
    for (auto& o : a->orders) {
        if (o->shared) o->file.lock(dbf::kLockBase, 1, true, true);
        try {
            a->buildIndex(*o);
            o->forgetDeadWriters();  // rebuilt: what a stopped writer left out is in again
        } catch (...) {
            if (o->shared) o->file.unlock(dbf::kLockBase, 1);
            throw;
        }
        if (o->shared) o->file.unlock(dbf::kLockBase, 1);
    }
}

// Held records are written and counters zeroed before the header goes out with count 0. The end
// mark 0x1A is written at hdrLen, and the indexes are rebuilt empty.
bool dbZap() {
    WITH_AREA("ZAP", false, {
        requireExclusive(a, "ZAP");
        a->goCold();
        a->flushChunk();
        a->chunkCount = 0;
        a->lastRead = 0;
        a->recCount = 0;
        // The count goes first and the file is cut after it: a process stopped between the two
        // leaves a count the file holds, so the table opens.
        a->writeHeader();
        // A node's own work table keeps its file's length while it is open: it is mostly filled
        // again at once, and rows written over the file's bytes cost less than rows that make
        // it longer. The bytes past the count are cut when the table is closed.
        if (!a->workTable || a->shared) a->dbf.truncate(a->hdrLen);
        char eofMark = 0x1A;
        a->dbf.writeAt(&eofMark, 1, a->hdrLen);
        rebuildOrders(a);
        a->goTop();
        return true;
    });
}

// The new layout is checked by tableHeader, and memos in either layout refused, before anything
// changes, so a false result leaves the table as it was. Indexes, filter and locate condition are
// dropped without being written. The file is cut to the header's full size, so it ends with the
// header's end mark.
bool dbZapAs(const std::vector<FieldDef>& defs) {
    WITH_AREA("ZAP", false, {
        requireExclusive(a, "ZAP");
        bool hasMemo = false;
        const std::vector<uint8_t> hdr = tableHeader(defs, a->hostPath, hasMemo);
        if (hasMemo || a->memo) return false;  // a memo file is made or dropped by dbCreate alone
        // The rows go: nothing held of them is written.
        a->hot = a->isNew = false;
        a->oldKeys.clear();
        a->chunkDirty = false;
        a->chunkCount = 0;
        a->lastRead = 0;
        a->orders.clear();
        a->order = 0;
        a->filter = Expr();
        a->filterText.clear();
        a->locate = Expr();
        // The new header first, then the file cut after it: a process stopped between the two
        // leaves a table that opens.
        a->dbf.writeAt(hdr.data(), hdr.size(), 0);
        a->dbf.truncate(hdr.size());
        a->headerDirty = false;
        a->readHeaderFields(true);
        a->rec.assign(a->recLen, ' ');
        a->recValid = false;
        a->stamp = dbf::nextStamp();  // compiled field positions are found again
        a->goTop();
        return true;
    });
}

// Each kept record moves down to the next free slot. Since out never exceeds r, no record is
// overwritten before it is read. With records 1–5 and 2 and 4 deleted: 1 stays, 3 goes to 2, 5
// goes to 3, and out is 3. The file is then cut after record 3 and the end mark written there.
bool dbPack() {
    WITH_AREA("PACK", false, {
        requireExclusive(a, "PACK");
        a->goCold();
        a->flushChunk();
        std::vector<char> buf(a->recLen);
        uint32_t out = 0;
        for (uint32_t r = 1; r <= a->recCount; ++r) {
            a->readRaw(r, buf.data());
            if (buf[0] == '*') continue;
            ++out;
            if (out != r) a->writeRaw(out, buf.data());
        }
        a->flushChunk();
        a->chunkCount = 0;
        a->lastRead = 0;
        a->recCount = out;
        a->writeHeader();  // before the cut, as ZAP does
        a->dbf.truncate(a->recOffset(out + 1));
        char eofMark = 0x1A;
        a->dbf.writeAt(&eofMark, 1, a->recOffset(out + 1));
        rebuildOrders(a);
        a->goTop();
        return true;
    });
}

// --- locate --------------------------------------------------------------------------------

namespace {
// The condition is tested with an AreaGuard for this area limited to the test, then the pointer
// skips on until a match or end of file. foundFlag records the outcome.
bool locateFrom(Area* a) {
    while (!a->eofFlag) {
        bool hit;
        {
            dbf::AreaGuard g(a->number);
            hit = a->locate.test();
        }
        if (hit) {
            a->foundFlag = true;
            return true;
        }
        a->skip(1);
    }
    a->foundFlag = false;
    return false;
}
}  // namespace

// An empty condition compiles as .T. and so matches the record where the search starts. Without
// rest the search starts at the top, otherwise at the current record.
bool dbLocate(std::string_view forCond, bool rest) {
    WITH_AREA("LOCATE", false, {
        std::string t = trim(forCond);
        std::string why;
        Expr e = tryCompile(t.empty() ? std::string(".T.") : t, &why);
        if (!e.valid()) fail(EG_SYNTAX, 1449, "Syntax error: " + why, a->hostPath, t);
        a->locate = e;
        if (!rest) a->goTop();
        return locateFrom(a);
    });
}

// Without a LOCATE condition nothing moves and the answer is false. Otherwise the search resumes
// one record past the current one.
bool dbContinue() {
    WITH_AREA("CONTINUE", false, {
        if (!a->locate.valid()) return false;
        a->skip(1);
        return locateFrom(a);
    });
}

// --- filters ---------------------------------------------------------------------------------

bool dbSetFilter(std::string_view text) {
    // The pending record is written before the filter changes. Empty text clears the filter. A
    // syntax error raises before assignment, so the old filter stays. The record pointer is not
    // moved.
    WITH_AREA("DBSETFILTER", false, {
        std::string t = trim(text);
        a->goCold();
        if (t.empty()) {
            a->filter = Expr();
            a->filterText.clear();
            return true;
        }
        std::string why;
        Expr e = tryCompile(t, &why);
        if (!e.valid()) fail(EG_SYNTAX, 1449, "Syntax error in filter: " + why, a->hostPath, t);
        a->filter = e;
        a->filterText = t;
        return true;
    });
}

void dbClearFilter() { dbSetFilter(""); }
std::string dbFilter() {
    Area* a = cur();
    return a ? a->filterText : std::string();
}

// --- indexes ---------------------------------------------------------------------------------

bool dbCreateIndex(std::string_view file, std::string_view keyExpr, bool unique, bool descend) {
    // The key is compiled and read-only refused before anything changes. Open indexes are flushed
    // and closed, and the new one is built before it is locked. It becomes order 1, and is unique
    // when asked or when SET UNIQUE is on. If the lock fails the new index is dropped and the area
    // keeps no index.
    WITH_AREA("INDEX", false, {
        std::string kt = trim(keyExpr);
        std::string why;
        Expr e = tryCompile(kt, &why);
        if (!e.valid()) fail(EG_SYNTAX, 1449, "Syntax error in index key: " + why, a->hostPath, kt);
        if (a->readOnly) fail(EG_READONLY, 1025, "Table is read-only", a->hostPath, "INDEX");
        a->flushAll();
        std::string path = dbf::ntxPathFor(file, true);
        // INDEX ON closes the open indexes; the new one is the only order.
        for (auto& o : a->orders) o->flush();
        a->orders.clear();
        a->order = 0;
        auto x = std::make_unique<dbf::Ntx>();
        x->hostPath = path;
        x->name = baseName(path);
        x->keyText = kt;
        x->key = e;
        x->unique = unique || settings().unique;
        x->descend = descend;
        x->shared = a->shared;
        int err = 0;
        if (!x->openForBuild(path, &err)) fail(EG_CREATE, 1004, "Create error", path, "INDEX", err);
        // Built while no one else can open it; then open as the table is.
        a->buildIndex(*x);
        x->claimWriterSlot();
        if (!x->file.lock(dbf::kOpenLockPos, 1, !a->shared, false)) {
            dbf::setNetErrFlag(true);
            return false;
        }
        a->orders.push_back(std::move(x));
        a->order = 1;
        a->goTop();
        return true;
    });
}

// A missing file raises an open error with ENOENT before openIndex runs. The added index becomes
// the controlling order only when none was set. The index stack is emptied so nothing from the
// previous position is reused.
bool dbSetIndex(std::string_view file) {
    WITH_AREA("ORDLISTADD", false, {
        std::string t = trim(file);
        if (t.empty()) return false;
        a->goCold();
        std::string path = dbf::ntxPathFor(t, false);
        if (!std::filesystem::exists(path)) fail(EG_OPEN, 1003, "Open error", path, "ORDLISTADD", ENOENT);
        if (!a->openIndex(path)) return false;
        if (a->order == 0) a->order = 1;
        a->cur.stack.clear();
        return true;
    });
}

// Each index is flushed before the list is dropped, and the area returns to natural order.
void dbClearIndex() {
    guarded(
        [&] {
            Area* a = cur();
            if (!a) return 0;
            a->goCold();
            for (auto& o : a->orders) o->flush();
            a->orders.clear();
            a->order = 0;
            a->cur.stack.clear();
            return 0;
        },
        0);
}

// Held changes are written first so the rebuilt keys match the records.
bool dbReindex() {
    WITH_AREA("REINDEX", false, {
        requireExclusive(a, "REINDEX");
        a->flushAll();
        rebuildOrders(a);
        a->goTop();
        return true;
    });
}

// Order 0 is natural record order; 1 to the count of open indexes selects one.
bool dbSetOrder(int n) {
    Area* a = cur();
    if (!a || n < 0 || n > int(a->orders.size())) return false;
    return guarded(
        [&] {
            a->goCold();
            a->order = n;
            a->cur.stack.clear();
            return true;
        },
        false);
}

// All digits select by number, so "2" gives order 2. Other text is passed through baseName and
// compared with the order names, which were made with baseName too.
bool ordSetFocus(std::string_view nameOrNumber) {
    Area* a = cur();
    if (!a) return false;
    std::string t = upper(trim(nameOrNumber));
    if (!t.empty() && std::all_of(t.begin(), t.end(), [](char c) { return std::isdigit(uint8_t(c)); }))
        return dbSetOrder(std::atoi(t.c_str()));
    std::string b = baseName(t);
    for (size_t i = 0; i < a->orders.size(); ++i)
        if (a->orders[i]->name == b) return dbSetOrder(int(i + 1));
    return false;
}

int indexOrd() {
    Area* a = cur();
    return a ? a->order : 0;
}

// 0 means the controlling order. With order 0 as well, the answer is empty, as it is for a number
// out of range.
std::string indexKey(int n) {
    Area* a = cur();
    if (!a) return {};
    if (n == 0) n = a->order;
    if (n < 1 || n > int(a->orders.size())) return {};
    return a->orders[size_t(n - 1)]->keyText;
}

std::string ordName(int n) {
    Area* a = cur();
    if (!a) return {};
    if (n == 0) n = a->order;
    if (n < 1 || n > int(a->orders.size())) return {};
    return a->orders[size_t(n - 1)]->name;
}

std::string ordBagName(int n) {
    Area* a = cur();
    if (!a) return {};
    if (n == 0) n = a->order;
    if (n < 1 || n > int(a->orders.size())) return {};
    return std::filesystem::path(a->orders[size_t(n - 1)]->hostPath).filename().string();
}

// The index is opened on its own, apart from any area. A file that cannot be opened reports false,
// and true means writers that stopped left marks behind.
bool indexNeedsRebuild(std::string_view file) {
    return guarded(
        [&] {
            dbf::Ntx x;
            x.hostPath = dbf::ntxPathFor(file, false);
            if (!x.file.open(x.hostPath, false, false, nullptr)) return false;
            // Under the index lock: no writer claims or lets go of its mark meanwhile.
            x.file.lock(dbf::kLockBase, 1, false, true);
            bool dead = x.hasDeadWriters();
            x.file.unlock(dbf::kLockBase, 1);
            return dead;
        },
        false);
}

int ordCount() {
    Area* a = cur();
    return a ? int(a->orders.size()) : 0;
}

// --- locks -----------------------------------------------------------------------------------

bool rLock() {
    // Locking a record not already held, while no table lock is held, first releases every lock of
    // this area. For example, holding 3 and locking 5 leaves only 5 locked. A record already held
    // keeps the others.
    WITH_AREA("RLOCK", false, {
        a->goCold();
        uint32_t r = a->recno;
        bool had = std::find(a->locks.begin(), a->locks.end(), r) != a->locks.end() || a->fileLocked;
        if (!had) a->unlockAll();
        return a->lockRecord(r);
    });
}

// Adds a lock without releasing others; 0 means the current record.
bool dbRLock(uint32_t recno) {
    WITH_AREA("DBRLOCK", false, {
        a->goCold();
        return a->lockRecord(recno ? recno : a->recno);
    });
}

// Record 0 releases every lock of the area; any other number only that record's lock.
void dbRUnlock(uint32_t recno) {
    guarded(
        [&] {
            Area* a = cur();
            if (!a) return 0;
            if (recno == 0) {
                a->unlockAll();
            } else {
                a->unlockRecord(recno);
            }
            return 0;
        },
        0);
}

// Record locks are released first. An exclusive open only sets the flag. A shared one locks the
// byte range starting at kLockBase + 1, then re-reads the count and drops the buffered record,
// since others may have written meanwhile.
bool fLock() {
    WITH_AREA("FLOCK", false, {
        if (a->fileLocked) return true;
        a->unlockAll();
        if (!a->shared) {
            a->fileLocked = true;
            return true;
        }
        if (!a->dbf.lock(dbf::kLockBase + 1, dbf::kFileLockLen, !a->readOnly, false)) return false;
        a->fileLocked = true;
        a->refreshCount();
        a->recValid = false;
        return true;
    });
}

// Record r's lock is the byte at kLockBase + r.
bool recordLockedElsewhere(uint32_t recno) {
    Area* a = cur();
    // Another process's locks never overlap: a conflict of one byte is its record lock, a longer
    // one its table lock.
    return a && a->shared && recno > 0 && a->dbf.conflictLen(dbf::kLockBase + recno, 1) == 1;
}

// An exclusive open counts as locked throughout.
bool fileLocked() {
    Area* a = cur();
    return a && (a->fileLocked || !a->shared);
}

void dbUnlock() { dbRUnlock(0); }

// Selects each open area in turn so dbUnlock acts on it, then restores the selection.
void dbUnlockAll() {
    int saved = dbf::selectedArea();
    for (int i = 1; i <= kMaxAreas; ++i)
        if (dbf::areaAt(i)) {
            dbf::selectedArea() = i;
            dbUnlock();
        }
    dbf::selectedArea() = saved;
}

bool isShared() {
    Area* a = cur();
    return a && a->shared;
}

// --- copying ---------------------------------------------------------------------------------

namespace {
// Copies the named (or all) fields that both areas have, converting nothing: the types must match.
void copyRecord(Area* from, Area* to, const std::vector<std::pair<int, int>>& map) {
    for (auto& [s, d] : map) {
        Value v = from->getField(s);
        const auto& sf = from->fields[size_t(s)];
        const auto& df = to->fields[size_t(d)];
        if (sf.type != df.type && !(sf.type == 'M' && df.type == 'C') && !(sf.type == 'C' && df.type == 'M')) continue;
        if (df.type == 'C' && v.type() == Type::Memo) v = Value::str(v.s());
        if (df.type == 'M' && v.type() == Type::Char) v = Value::memo(v.s());
        if (df.type == 'N' && !dbf::formatNumber(v.n(), df.len, df.dec, std::string(size_t(df.len) + 1, ' ').data()))
            continue;  // a number too wide for the target is left blank
        to->putField(d, v);
    }
}

// Source fields are kept, in source order, when the target has a field of the same name and they
// pass the names filter. Each filter entry is trimmed and upper-cased before comparing; an empty
// list keeps every field.
std::vector<std::pair<int, int>> fieldMap(Area* from, Area* to, const std::vector<std::string>& names) {
    std::vector<std::pair<int, int>> map;
    for (size_t i = 0; i < from->fields.size(); ++i) {
        const std::string& n = from->fields[i].name;
        if (!names.empty() && std::find_if(names.begin(), names.end(),
                                           [&](const std::string& x) { return upper(trim(x)) == n; }) == names.end())
            continue;
        auto it = to->fieldIndex.find(n);
        if (it != to->fieldIndex.end()) map.emplace_back(int(i), it->second);
    }
    return map;
}
}  // namespace

// The condition is compiled before any file is made. A syntax error is raised inside guarded so
// its Abort stays here, and the result is false. The new table takes the chosen fields with their
// types and sizes, and is opened exclusive in a new area. Records follow the source's order and
// filter, each keeping its deletion flag. The source record is restored, the copy closed and the
// source reselected.
bool dbCopyTo(std::string_view file, const std::vector<std::string>& fields, std::string_view forCond) {
    int src = dbf::selectedArea();
    Area* a = cur();
    if (!a) return false;
    Expr cond;
    if (!trim(forCond).empty()) {
        std::string why;
        cond = tryCompile(trim(forCond), &why);
        if (!cond.valid()) {
            guarded(
                [&] {
                    fail(EG_SYNTAX, 1449, "Syntax error: " + why, a->hostPath, std::string(forCond));
                    return 0;
                },
                0);
            return false;
        }
    }
    std::vector<FieldDef> defs;
    for (auto& f : a->fields) {
        if (!fields.empty() && std::find_if(fields.begin(), fields.end(), [&](const std::string& x) {
                                   return upper(trim(x)) == f.name;
                               }) == fields.end())
            continue;
        defs.push_back({f.name, f.type, f.len, f.dec});
    }
    if (!dbCreate(file, defs)) return false;
    std::string alias = "__COPY" + std::to_string(src);
    if (!dbUseArea(true, file, alias, 0, false)) {
        dbf::selectedArea() = src;
        return false;
    }
    int dst = dbf::selectedArea();
    bool ok = guarded(
        [&] {
            Area* d = dbf::areaAt(dst);
            // The new table was made from exactly the chosen fields, so mapping every common field
            // needs no names list.
            auto map = fieldMap(a, d, {});
            uint32_t saveRec = a->recno;
            a->goTop();
            while (!a->eofFlag) {
                bool take = true;
                if (cond.valid()) {
                    // The copy's area is selected at this point, so the guard puts the source area
                    // under the condition's test.
                    dbf::AreaGuard g(src);
                    take = cond.test();
                }
                if (take) {
                    d->append(false);
                    copyRecord(a, d, map);
                    a->loadRecord();
                    if (a->rec[0] == '*') d->rec[0] = '*';
                }
                a->skip(1);
            }
            a->gotoRec(saveRec);
            return true;
        },
        false);
    dbf::selectedArea() = dst;
    dbCloseArea();
    dbf::selectedArea() = src;
    return ok;
}

// The source is opened shared and read-only in a new area. The condition is compiled inside
// guarded, so a syntax error ends with false. The source is closed afterwards and the target
// reselected.
bool dbAppendFrom(std::string_view file, const std::vector<std::string>& fields, std::string_view forCond) {
    int dst = dbf::selectedArea();
    Area* d = cur();
    if (!d) return false;
    std::string alias = "__APPEND" + std::to_string(dst);
    if (!dbUseArea(true, file, alias, 1, true)) {
        dbf::selectedArea() = dst;
        return false;
    }
    int src = dbf::selectedArea();
    bool ok = guarded(
        [&] {
            Area* s = dbf::areaAt(src);
            Expr cond;
            if (!trim(forCond).empty()) {
                std::string why;
                cond = tryCompile(trim(forCond), &why);
                if (!cond.valid()) fail(EG_SYNTAX, 1449, "Syntax error: " + why, s->hostPath, std::string(forCond));
            }
            auto map = fieldMap(s, d, fields);
            s->goTop();
            while (!s->eofFlag) {
                bool take = true;
                if (cond.valid()) {
                    dbf::AreaGuard g(src);
                    take = cond.test();
                }
                if (take) {
                    // A failed append ends the copy, with the result false.
                    if (!d->append(false)) return false;
                    copyRecord(s, d, map);
                    s->loadRecord();
                    if (s->rec[0] == '*') d->rec[0] = '*';
                }
                s->skip(1);
            }
            // Writes the last appended record out.
            d->goCold();
            return true;
        },
        false);
    dbf::selectedArea() = src;
    dbCloseArea();
    dbf::selectedArea() = dst;
    return ok;
}

// With no table open, these sizes and the update value read 0.
int headerSize() {
    Area* a = cur();
    return a ? a->hdrLen : 0;
}
int recSize() {
    Area* a = cur();
    return a ? a->recLen : 0;
}
int32_t lastUpdate() {
    Area* a = cur();
    return a ? a->updated : 0;
}

}  // namespace xb
