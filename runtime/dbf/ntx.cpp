// NTX index files: 1024-byte pages of a B-tree. A page holds its item count, an array of item
// offsets (maxItems + 1 of them) and the items, each a left-page offset, a record number and the
// key; the item after the last carries only the right-most page. Entries sort by key, then by
// record number.
#include <algorithm>
#include <cstring>

#include "runtime/dbf/dbf_internal.h"
#include "runtime/err/error.h"

namespace xb::dbf {

namespace {
constexpr size_t kCacheLimit = 32768;  // pages kept in memory (32 MB)
}  // namespace

void corrupt(const std::string& file, const char* what) {
    fail(EG_CORRUPTION, 1012, std::string("Corruption detected: ") + what, file, "INDEX");
}

Ntx::~Ntx() {
    try {
        if (file.isOpen() && !shared) flush();
        releaseWriterSlot();
    } catch (...) {
    }
}

void Ntx::computeSizes() {
    itemSize = uint16_t(keyLen + 8);
    maxItems = uint16_t((1024 - 2) / (keyLen + 10) - 1);
    if ((maxItems & 1) && maxItems > 2) --maxItems;
    halfPage = uint16_t(maxItems / 2);
}

void Ntx::readHeader() {
    uint8_t h[1024];
    std::memset(h, 0, sizeof h);
    if (file.readAt(h, 1024, 0) < 1024) corrupt(hostPath, "short index file");
    uint16_t sig = rd16(h);
    if ((sig & 0xFF) != 6 && (sig & 0xFF) != 3) corrupt(hostPath, "not an index file");
    version = rd16(h + 2);
    root = rd32(h + 4);
    nextFree = rd32(h + 8);
    itemSize = rd16(h + 12);
    keyLen = rd16(h + 14);
    keyDec = rd16(h + 16);
    maxItems = rd16(h + 18);
    halfPage = rd16(h + 20);
    size_t n = 0;
    while (n < 256 && h[22 + n]) ++n;
    keyText.assign(reinterpret_cast<const char*>(h + 22), n);
    while (!keyText.empty() && keyText.back() == ' ') keyText.pop_back();
    unique = h[278] != 0;
    descend = h[280] != 0;
    fileEnd = file.size();
    if (keyLen == 0 || keyLen > 256 || itemSize != keyLen + 8 || maxItems < 2 || halfPage < 1 || halfPage > maxItems ||
        2 + 2 * (uint32_t(maxItems) + 1) + (uint32_t(maxItems) + 1) * itemSize > 1024)
        corrupt(hostPath, "bad index header");
    if (root % 1024 || root < 1024 || root >= fileEnd) corrupt(hostPath, "root page outside the file");
}

void Ntx::writeHeader() {
    uint8_t h[1024];
    std::memset(h, 0, sizeof h);
    wr16(h, 6);
    wr16(h + 2, version);
    wr32(h + 4, root);
    wr32(h + 8, nextFree);
    wr16(h + 12, itemSize);
    wr16(h + 14, keyLen);
    wr16(h + 16, keyDec);
    wr16(h + 18, maxItems);
    wr16(h + 20, halfPage);
    std::memcpy(h + 22, keyText.data(), std::min<size_t>(255, keyText.size()));
    h[278] = unique ? 1 : 0;
    h[280] = descend ? 1 : 0;
    file.writeAt(h, kWriterMarks, 0);  // the marks of the processes writing it stay
    headerDirty = false;
}

void Ntx::initPage(Page* p) {
    std::memset(p->d, 0, sizeof p->d);
    uint16_t base = uint16_t(2 + 2 * (maxItems + 1));
    for (int k = 0; k <= maxItems; ++k) wr16(p->d + 2 + 2 * k, uint16_t(base + k * itemSize));
}

void Ntx::initEmpty() {
    dropCache();
    computeSizes();
    // The header page always stays in the file: others may have it mapped.
    if (file.size() < 1024) file.writeAt(std::string(1024, '\0').data(), 1024, 0);
    file.truncate(1024);
    fileEnd = 1024;
    nextFree = 0;
    uint32_t off;
    Page* p = newPage(off);
    root = off;
    (void)p;
    writeHeader();
    ++modCount;
}

void Ntx::dropCache() {
    dirty_.clear();
    cache_.clear();
    cached_ = 0;
    ++modCount;
}

void Ntx::trimCache() {
    if (cached_ < kCacheLimit) return;
    flush();
    cache_.clear();
    cached_ = 0;
}

Ntx::Page* Ntx::page(uint32_t off) {
    if (off % 1024 || off < 1024 || off >= fileEnd) corrupt(hostPath, "index page outside the file");
    size_t n = off / 1024;
    if (n < cache_.size() && cache_[n]) return cache_[n].get();
    if (unlockedRead_) lockForMiss();
    if (n >= cache_.size()) cache_.resize(std::max(n + 1, cache_.size() * 2));
    auto p = std::make_unique<Page>();
    p->no = uint32_t(n);
    if (file.readAt(p->d, 1024, off) < 1024) corrupt(hostPath, "short index page");
    checkPage(p->d);
    cache_[n] = std::move(p);
    ++cached_;
    return cache_[n].get();
}

Ntx::Page* Ntx::newPage(uint32_t& off) {
    if (takeFreePage(off)) {
        Page* p = page(off);
        initPage(p);
        markDirty(p);
        headerDirty = true;
        return p;
    }
    off = uint32_t(fileEnd);
    fileEnd += 1024;
    size_t n = off / 1024;
    if (n >= cache_.size()) cache_.resize(std::max(n + 1, cache_.size() * 2));
    cache_[n] = std::make_unique<Page>();
    ++cached_;
    Page* p = cache_[n].get();
    p->no = uint32_t(n);
    initPage(p);
    markDirty(p);
    headerDirty = true;
    return p;
}

void Ntx::freePage(uint32_t off) {
    Page* p = page(off);
    initPage(p);
    wr32(item(p, 0), nextFree);
    markDirty(p);
    nextFree = off;
    headerDirty = true;
}

void Ntx::markDirty(Page* p) {
    if (p->dirty) return;
    p->dirty = true;
    dirty_.push_back(p->no);
}

void Ntx::flush() {
    if (!file.isOpen()) return;
    bool any = headerDirty || !dirty_.empty();
    if (!dirty_.empty()) {
        std::sort(dirty_.begin(), dirty_.end());
        std::vector<uint8_t> run;
        size_t i = 0;
        while (i < dirty_.size()) {
            // Write runs of neighbouring dirty pages together.
            size_t j = i;
            run.clear();
            while (j < dirty_.size() && dirty_[j] == dirty_[i] + (j - i)) {
                Page* p = cache_[dirty_[j]].get();
                run.insert(run.end(), p->d, p->d + 1024);
                p->dirty = false;
                ++j;
            }
            file.writeAt(run.data(), run.size(), uint64_t(dirty_[i]) * 1024);
            i = j;
        }
        dirty_.clear();
    }
    if (any) {
        ++version;
        // Only the first words change once the index exists.
        uint8_t h[12];
        wr16(h, 6);
        wr16(h + 2, version);
        wr32(h + 4, root);
        wr32(h + 8, nextFree);
        file.writeHead(h, sizeof h, 0);
        headerDirty = false;
    }
}

// Takes the index lock of a shared index (shared to read, exclusive to write) and drops the
// cached pages when another process changed the index since.
void Ntx::beginAccess(bool write) {
    trimCache();
    if (!shared) return;
    lockAndCheck(write);
}

void Ntx::lockAndCheck(bool write) {
    unlockedRead_ = false;
    file.lock(kLockBase, 1, write, true);
    locked_ = true;
    uint8_t h[12];
    if (file.readHead(h, 12, 0) < 12) corrupt(hostPath, "short index file");
    if (rd16(h + 2) != version || rd32(h + 4) != root || rd32(h + 8) != nextFree) {
        version = rd16(h + 2);
        root = rd32(h + 4);
        nextFree = rd32(h + 8);
        dirty_.clear();
        cache_.clear();
        cached_ = 0;
        ++modCount;
        fileEnd = file.size();
    }
}

// Whether the header still says what the cached pages were read under. Every writer changes the
// counter (or the root or the free list) before it lets go of its lock, so pages cached under
// the same header are the pages in the file.
bool Ntx::headerAsCached() {
    uint8_t h[12];
    if (file.readHead(h, 12, 0) < 12) return false;
    return rd16(h + 2) == version && rd32(h + 4) == root && rd32(h + 8) == nextFree;
}

void Ntx::beginRead() {
    trimCache();
    if (!shared) return;
    if (cached_ > 0 && headerAsCached()) {
        unlockedRead_ = true;
        return;
    }
    lockAndCheck(false);
}

// A read on the cached pages needs one from the file: it is read under the lock, and only while
// the index is still the one the read began on.
void Ntx::lockForMiss() {
    uint64_t before = modCount;
    lockAndCheck(false);
    if (modCount != before) throw Stale{};
}

void Ntx::endRead() {
    unlockedRead_ = false;
    if (shared && locked_) file.unlock(kLockBase, 1);
    locked_ = false;
}

void Ntx::beginWrite() { beginAccess(true); }

void Ntx::endWrite() {
    if (!shared) return;
    try {
        flush();
    } catch (...) {
        file.unlock(kLockBase, 1);
        locked_ = false;
        throw;
    }
    file.unlock(kLockBase, 1);
    locked_ = false;
}

// A write that failed half way (a damaged page) leaves nothing of itself behind.
void Ntx::abortWrite() {
    dirty_.clear();
    cache_.clear();
    cached_ = 0;
    headerDirty = false;
    ++modCount;
    if (shared && locked_) file.unlock(kLockBase, 1);
    locked_ = false;
}

namespace {
// Byte order comparison of two keys, eight bytes at a time.
inline int keyCmp(const char* a, const char* b, int len) {
    while (len >= 8) {
        uint64_t x, y;
        std::memcpy(&x, a, 8);
        std::memcpy(&y, b, 8);
        if (x != y) {
            x = __builtin_bswap64(x);
            y = __builtin_bswap64(y);
            return x < y ? -1 : 1;
        }
        a += 8;
        b += 8;
        len -= 8;
    }
    for (int i = 0; i < len; ++i)
        if (a[i] != b[i]) return uint8_t(a[i]) < uint8_t(b[i]) ? -1 : 1;
    return 0;
}
}  // namespace

// A binary search touches a handful of lines at random: ask for the whole page at once.
void Ntx::prefetch(const Page* p) {
    for (int k = 0; k < 1024; k += 64) __builtin_prefetch(p->d + k);
}

int Ntx::cmp(const char* a, uint32_t ra, const char* b, uint32_t rb, int len) const {
    int c = keyCmp(a, b, len);
    if (c) return descend ? -c : c;
    return ra < rb ? -1 : ra > rb ? 1 : 0;
}

Ntx::Decoded Ntx::decode(Page* p) {
    Decoded d;
    int c = cnt(p);
    d.e.reserve(size_t(c) + 1);
    for (int i = 0; i < c; ++i) {
        uint8_t* it = item(p, i);
        d.e.push_back({rd32(it), rd32(it + 4), std::string(reinterpret_cast<char*>(it + 8), keyLen)});
    }
    d.last = rd32(item(p, c));
    return d;
}

void Ntx::encode(Page* p, const Decoded& d) {
    initPage(p);
    int c = int(d.e.size());
    for (int i = 0; i < c; ++i) {
        uint8_t* it = item(p, i);
        wr32(it, d.e[size_t(i)].child);
        wr32(it + 4, d.e[size_t(i)].rec);
        std::memcpy(it + 8, d.e[size_t(i)].key.data(), keyLen);
    }
    wr32(item(p, c), d.last);
    wr16(p->d, uint16_t(c));
    markDirty(p);
}

void Ntx::insertAt(Page* p, int i, uint32_t ch, uint32_t rec, const char* keyBytes) {
    int c = cnt(p);
    uint16_t slot = rd16(p->d + 2 + 2 * (c + 1));
    std::memmove(p->d + 2 + 2 * (i + 1), p->d + 2 + 2 * i, size_t(c + 1 - i) * 2);
    wr16(p->d + 2 + 2 * i, slot);
    uint8_t* it = p->d + slot;
    wr32(it, ch);
    wr32(it + 4, rec);
    std::memcpy(it + 8, keyBytes, keyLen);
    wr16(p->d, uint16_t(c + 1));
    markDirty(p);
}

void Ntx::removeAt(Page* p, int i) {
    int c = cnt(p);
    uint16_t slot = rd16(p->d + 2 + 2 * i);
    std::memmove(p->d + 2 + 2 * i, p->d + 2 + 2 * (i + 1), size_t(c - i) * 2);
    wr16(p->d + 2 + 2 * c, slot);
    wr16(p->d, uint16_t(c - 1));
    markDirty(p);
}

// Lower bound of (key, rec): the path down to a leaf, each level at the first item not below.
bool Ntx::seek(Cursor& c, const char* keyBytes, int len, uint32_t rec) {
    c.stack.clear();
    c.mod = modCount;
    c.steps = 0;
    uint32_t off = root;
    for (;;) {
        Page* p = page(off);
        prefetch(p);
        int lo = 0, hi = cnt(p);
        while (lo < hi) {
            int mid = (lo + hi) / 2;
            uint8_t* it = item(p, mid);
            if (cmp(reinterpret_cast<char*>(it + 8), rd32(it + 4), keyBytes, rec, len) < 0)
                lo = mid + 1;
            else
                hi = mid;
        }
        pushPage(c.stack, off, lo);
        uint32_t ch = child(p, lo);
        if (!ch) break;
        off = ch;
    }
    normalizeNext(c);
    return c.valid();
}

void Ntx::normalizeNext(Cursor& c) {
    while (!c.stack.empty()) {
        auto& t = c.stack.back();
        if (t.second < cnt(page(t.first))) return;
        c.stack.pop_back();
    }
}

void Ntx::descendLeft(Cursor& c) {
    for (;;) {
        auto t = c.stack.back();
        uint32_t ch = child(page(t.first), t.second);
        if (!ch) return;
        pushPage(c.stack, ch, 0);
    }
}

bool Ntx::first(Cursor& c) {
    c.stack.clear();
    c.mod = modCount;
    c.steps = 0;
    pushPage(c.stack, root, 0);
    descendLeft(c);
    normalizeNext(c);
    return c.valid();
}

bool Ntx::last(Cursor& c) {
    c.stack.clear();
    c.mod = modCount;
    c.steps = 0;
    pushPage(c.stack, root, cnt(page(root)));
    for (;;) {
        auto t = c.stack.back();
        uint32_t ch = child(page(t.first), t.second);
        if (!ch) break;
        pushPage(c.stack, ch, cnt(page(ch)));
    }
    while (!c.stack.empty()) {
        if (--c.stack.back().second >= 0) return true;
        c.stack.pop_back();
    }
    return false;
}

bool Ntx::next(Cursor& c) {
    if (c.stack.empty()) return false;
    const uint8_t* was = entry(c);
    ++c.stack.back().second;
    descendLeft(c);
    normalizeNext(c);
    if (c.valid()) checkStep(c, was, 1);
    return c.valid();
}

bool Ntx::prev(Cursor& c) {
    if (c.stack.empty()) return false;
    const uint8_t* was = c.stack.back().second < cnt(page(c.stack.back().first)) ? entry(c) : nullptr;
    for (;;) {
        auto t = c.stack.back();
        uint32_t ch = child(page(t.first), t.second);
        if (!ch) break;
        pushPage(c.stack, ch, cnt(page(ch)));
    }
    while (!c.stack.empty()) {
        if (--c.stack.back().second >= 0) {
            if (was) checkStep(c, was, -1);
            return true;
        }
        c.stack.pop_back();
    }
    return false;
}

const uint8_t* Ntx::entry(const Cursor& c) {
    auto t = c.stack.back();
    return item(page(t.first), t.second);
}

bool Ntx::exists(const char* keyBytes, uint32_t rec) {
    Cursor c;
    if (!seek(c, keyBytes, keyLen, rec)) return false;
    return recOf(c) == rec && std::memcmp(keyOf(c), keyBytes, keyLen) == 0;
}

bool Ntx::insert(const char* keyBytes, uint32_t rec) {
    if (unique) {
        Cursor c;
        if (seek(c, keyBytes, keyLen, 0) && std::memcmp(keyOf(c), keyBytes, keyLen) == 0) return false;
    }
    std::vector<std::pair<uint32_t, int>> path;
    uint32_t off = root;
    for (;;) {
        Page* p = page(off);
        prefetch(p);
        int lo = 0, hi = cnt(p);
        while (lo < hi) {
            int mid = (lo + hi) / 2;
            uint8_t* it = item(p, mid);
            int r = cmp(reinterpret_cast<char*>(it + 8), rd32(it + 4), keyBytes, rec, keyLen);
            if (r == 0) return false;  // already there
            if (r < 0)
                lo = mid + 1;
            else
                hi = mid;
        }
        pushPage(path, off, lo);
        uint32_t ch = child(p, lo);
        if (!ch) break;
        off = ch;
    }
    ++modCount;
    // Insert at the leaf; split upwards while a page overflows.
    std::string k(keyBytes, keyLen);
    uint32_t ch = 0, r = rec;
    for (size_t level = path.size(); level-- > 0;) {
        Page* p = page(path[level].first);
        int at = path[level].second;
        if (cnt(p) < maxItems) {
            insertAt(p, at, ch, r, k.data());
            return true;
        }
        Decoded d = decode(p);
        d.e.insert(d.e.begin() + at, Entry{ch, r, k});
        size_t m = d.e.size() / 2;
        Decoded left, right;
        left.e.assign(d.e.begin(), d.e.begin() + long(m));
        left.last = d.e[m].child;
        right.e.assign(d.e.begin() + long(m) + 1, d.e.end());
        right.last = d.last;
        uint32_t leftOff;
        Page* lp = newPage(leftOff);
        p = page(path[level].first);  // newPage may have grown the cache
        encode(lp, left);
        encode(p, right);
        ch = leftOff;
        r = d.e[m].rec;
        k = d.e[m].key;
        if (level == 0) {
            uint32_t rootOff;
            Page* rp = newPage(rootOff);
            Decoded nr;
            nr.e.push_back(Entry{ch, r, k});
            nr.last = path[0].first;
            encode(rp, nr);
            root = rootOff;
            headerDirty = true;
        }
    }
    return true;
}

bool Ntx::remove(const char* keyBytes, uint32_t rec) {
    Cursor c;
    if (!seek(c, keyBytes, keyLen, rec)) return false;
    if (recOf(c) != rec || std::memcmp(keyOf(c), keyBytes, keyLen) != 0) return false;
    ++modCount;
    // seek() may have popped levels to reach the entry: rebuild the full path below it.
    auto path = c.stack;
    Page* p = page(path.back().first);
    int at = path.back().second;
    if (child(p, at)) {
        // An inner entry: take the largest entry of its left subtree in its place.
        size_t innerDepth = path.size() - 1;
        uint32_t off = child(p, at);
        for (;;) {
            Page* q = page(off);
            int n = cnt(q);
            pushPage(path, off, n);
            uint32_t ch = child(q, n);
            if (!ch) break;
            off = ch;
        }
        Page* leaf = page(path.back().first);
        int n = cnt(leaf);
        if (n == 0) corrupt(hostPath, "empty index page");
        uint8_t* src = item(leaf, n - 1);
        p = page(path[innerDepth].first);
        uint8_t* dst = item(p, at);
        std::memcpy(dst + 4, src + 4, size_t(4 + keyLen));
        markDirty(p);
        path.back().second = n - 1;
        removeAt(leaf, n - 1);
    } else {
        removeAt(p, at);
    }
    fixChild(path, path.size() - 1);
    return true;
}

// Restores the fill of the page at path[depth] after a removal: borrows from or merges with a
// neighbour, then goes up; a root left without items hands over to its only child.
void Ntx::fixChild(std::vector<std::pair<uint32_t, int>>& path, size_t depth) {
    for (;;) {
        Page* p = page(path[depth].first);
        if (depth == 0) {
            if (cnt(p) == 0 && child(p, 0)) {
                uint32_t old = root;
                root = child(p, 0);
                freePage(old);
                headerDirty = true;
            }
            return;
        }
        if (cnt(p) >= halfPage) return;
        Page* parent = page(path[depth - 1].first);
        int j = path[depth - 1].second;
        int pc = cnt(parent);
        int li = j < pc ? j : j - 1;  // the pair (child li, child li+1) and separator li
        uint32_t lOff = child(parent, li), rOff = child(parent, li + 1);
        if (lOff == rOff || lOff == path[depth - 1].first || rOff == path[depth - 1].first)
            corrupt(hostPath, "index pages form a loop");
        Decoded L = decode(page(lOff)), R = decode(page(rOff));
        uint8_t* sep = item(parent, li);
        Entry s{L.last, rd32(sep + 4), std::string(reinterpret_cast<char*>(sep + 8), keyLen)};
        if (L.e.size() + R.e.size() + 1 <= maxItems) {
            L.e.push_back(std::move(s));
            L.e.insert(L.e.end(), R.e.begin(), R.e.end());
            L.last = R.last;
            encode(page(lOff), L);
            parent = page(path[depth - 1].first);
            removeAt(parent, li);
            wr32(item(parent, li), lOff);
            freePage(rOff);
            --depth;
            continue;
        }
        std::vector<Entry> all = std::move(L.e);
        all.push_back(std::move(s));
        all.insert(all.end(), R.e.begin(), R.e.end());
        size_t m = all.size() / 2;
        Decoded nl, nr;
        nl.e.assign(all.begin(), all.begin() + long(m));
        nl.last = all[m].child;
        nr.e.assign(all.begin() + long(m) + 1, all.end());
        nr.last = R.last;
        encode(page(lOff), nl);
        encode(page(rOff), nr);
        parent = page(path[depth - 1].first);
        sep = item(parent, li);
        wr32(sep + 4, all[m].rec);
        std::memcpy(sep + 8, all[m].key.data(), keyLen);
        markDirty(parent);
        return;
    }
}

}  // namespace xb::dbf
