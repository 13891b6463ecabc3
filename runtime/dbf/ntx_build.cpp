// Building an index whole: the keys of every record are taken from the table in large blocks,
// put in index order by a radix sort on their leading bytes, and written as a tree filled bottom
// up (Ntx::bulkLoad).
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "runtime/dbf/dbf_internal.h"
#include "runtime/err/error.h"

namespace xb::dbf {

namespace {

// One key in the sort: eight of its bytes as a big-endian number (complemented for a descending
// index) and the key's place in the table. Packed to twelve bytes: the sort is bound by memory.
struct SortItem {
    uint32_t hi, lo, idx;
    uint64_t pre() const { return uint64_t(hi) << 32 | lo; }
};

// Eight key bytes from off as a number that sorts as the bytes do; short tails padded with zeros
// (every key has the same length, so the padding never decides an order).
inline uint64_t prefixAt(const char* key, size_t kl, size_t off, bool descend) {
    uint64_t v = 0;
    size_t n = off < kl ? std::min<size_t>(8, kl - off) : 0;
    if (n == 8) {
        std::memcpy(&v, key + off, 8);
        v = __builtin_bswap64(v);
    } else {
        for (size_t i = 0; i < n; ++i) v |= uint64_t(uint8_t(key[off + i])) << (56 - 8 * i);
    }
    return descend ? ~v : v;
}

inline void setPre(SortItem& it, uint64_t v) {
    it.hi = uint32_t(v >> 32);
    it.lo = uint32_t(v);
}

class KeySorter {
public:
    KeySorter(const char* keys, size_t n, size_t kl, bool descend)
        : keys_(keys), n_(n), kl_(kl), descend_(descend), items_(new SortItem[n]), tmp_(new SortItem[n]) {}

    void run(uint32_t* order) {
        for (size_t i = 0; i < n_; ++i) {
            items_[i].idx = uint32_t(i);
            setPre(items_[i], prefixAt(keys_ + i * kl_, kl_, 0, descend_));
        }
        sortRange(0, n_, 0);
        for (size_t i = 0; i < n_; ++i) order[i] = items_[i].idx;
    }

private:
    // Sorts items_[lo, hi), whose keys agree before byte off and whose prefixes hold bytes
    // [off, off + 8). Equal keys keep their table order: every pass is stable and the run
    // starts in table order.
    void sortRange(size_t lo, size_t hi, size_t off) {
        if (hi - lo <= 48) {
            smallSort(lo, hi, off);
            return;
        }
        radix(lo, hi);
        if (off + 8 >= kl_) return;
        for (size_t a = lo; a < hi;) {
            size_t b = a + 1;
            uint64_t p = items_[a].pre();
            while (b < hi && items_[b].pre() == p) ++b;
            if (b - a > 1) {
                for (size_t i = a; i < b; ++i) {
                    if (i + 8 < b) __builtin_prefetch(keys_ + size_t(items_[i + 8].idx) * kl_ + off + 8);
                    setPre(items_[i], prefixAt(keys_ + size_t(items_[i].idx) * kl_, kl_, off + 8, descend_));
                }
                sortRange(a, b, off + 8);
            }
            a = b;
        }
    }

    // A least-significant-digit radix sort of the prefixes, sixteen bits a pass for long runs
    // (keys are mostly text: few of the 65,536 buckets are used) and eight for shorter ones;
    // passes over digits that all items share are left out.
    static constexpr size_t kCacheItems = 32768;

    void radix(size_t lo, size_t hi) {
        if (hi - lo >= 65536)
            radixBy<16>(lo, hi);
        else
            radixBy<8>(lo, hi);
    }

    template <int Bits>
    void radixBy(size_t lo, size_t hi) {
        constexpr int kDigits = 64 / Bits;
        constexpr size_t kBuckets = size_t(1) << Bits;
        constexpr uint64_t kMask = kBuckets - 1;
        // The digits that differ somewhere: only they are counted and passed over (counting a
        // digit every item shares would add one to the same counter item after item).
        const uint64_t first = items_[lo].pre();
        uint64_t diff = 0;
        for (size_t i = lo + 1; i < hi; ++i) diff |= items_[i].pre() ^ first;
        int active[kDigits], na = 0;
        for (int d = 0; d < kDigits; ++d)
            if ((diff >> (Bits * d)) & kMask) active[na++] = d;
        if (na == 0) return;
        if (na > 1 && hi - lo > kCacheItems) {
            // Too many items to stay in the cache through the passes: they are first dealt out
            // by their leading digit, and each share sorted on its own.
            const int shift = Bits * active[na - 1];
            std::vector<uint32_t> at(kBuckets + 1, 0);
            for (size_t i = lo; i < hi; ++i) ++at[((items_[i].pre() >> shift) & kMask) + 1];
            for (size_t k = 0; k < kBuckets; ++k) at[k + 1] += at[k];
            std::vector<uint32_t> next(at.begin(), at.end() - 1);
            SortItem* dst = tmp_.get() + lo;
            for (size_t i = lo; i < hi; ++i) dst[next[(items_[i].pre() >> shift) & kMask]++] = items_[i];
            std::memcpy(items_.get() + lo, dst, (hi - lo) * sizeof(SortItem));
            for (size_t k = 0; k < kBuckets; ++k)
                if (at[k + 1] - at[k] > 1) radix(lo + at[k], lo + at[k + 1]);
            return;
        }
        std::vector<uint32_t>& count = count_;
        count.assign(size_t(na) * kBuckets, 0);
        for (size_t i = lo; i < hi; ++i) {
            uint64_t v = items_[i].pre();
            for (int j = 0; j < na; ++j) ++count[size_t(j) * kBuckets + ((v >> (Bits * active[j])) & kMask)];
        }
        SortItem* src = items_.get() + lo;
        SortItem* dst = tmp_.get() + lo;
        size_t n = hi - lo;
        for (int j = 0; j < na; ++j) {
            const int shift = Bits * active[j];
            uint32_t* c = count.data() + size_t(j) * kBuckets;
            uint32_t sum = 0;
            for (size_t k = 0; k < kBuckets; ++k) {
                uint32_t t = c[k];
                c[k] = sum;
                sum += t;
            }
            for (size_t i = 0; i < n; ++i) dst[c[(src[i].pre() >> shift) & kMask]++] = src[i];
            std::swap(src, dst);
        }
        if (src != items_.get() + lo) std::memcpy(items_.get() + lo, src, n * sizeof(SortItem));
    }

    void smallSort(size_t lo, size_t hi, size_t off) {
        size_t rest = off + 8 < kl_ ? kl_ - off - 8 : 0;
        const char* kb = keys_;
        size_t kl = kl_;
        bool desc = descend_;
        std::sort(items_.get() + lo, items_.get() + hi, [&](const SortItem& a, const SortItem& b) {
            uint64_t pa = a.pre(), pb = b.pre();
            if (pa != pb) return pa < pb;
            if (rest) {
                int c = std::memcmp(kb + size_t(a.idx) * kl + off + 8, kb + size_t(b.idx) * kl + off + 8, rest);
                if (c) return desc ? c > 0 : c < 0;
            }
            return a.idx < b.idx;
        });
    }

    const char* keys_;
    size_t n_, kl_;
    bool descend_;
    std::unique_ptr<SortItem[]> items_, tmp_;  // left uninitialised: every item is set first
    std::vector<uint32_t> count_;
};

}  // namespace

void sortKeyOrder(const char* keys, size_t n, size_t kl, bool descend, uint32_t* order) {
    KeySorter(keys, n, kl, descend).run(order);
}

void Area::buildIndex(Ntx& x) {
    goCold();
    flushChunk();
    // Key type and length from the blank phantom record.
    uint32_t saveRec = recno;
    recno = recCount + 1;
    recValid = false;
    Value v;
    {
        AreaGuard g(number);
        v = x.key.eval();
    }
    x.keyType = typeOfKey(v);
    x.keyDec = 0;
    switch (x.keyType) {
    case 'C':
        x.keyLen = uint16_t(std::min<size_t>(v.s().size(), 256));
        break;
    case 'N':
        x.keyLen = uint16_t(v.width());
        x.keyDec = uint16_t(v.dec());
        break;
    case 'D':
        x.keyLen = 8;
        break;
    case 'L':
        x.keyLen = 1;
        break;
    default:
        recno = saveRec;
        fail(EG_DATATYPE, 1026, "Invalid index key type", x.hostPath, "INDEX");
    }
    if (x.keyLen == 0) {
        recno = saveRec;
        fail(EG_DATAWIDTH, 1026, "Invalid index key length", x.hostPath, "INDEX");
    }
    x.computeSizes();
    parseFastKey(*this, x);
    const size_t kl = x.keyLen;
    const size_t n = recCount;
    std::unique_ptr<char[]> keys(new char[std::max<size_t>(1, n * kl)]);  // every byte set below
    // The records are read a block at a time; a key that is an expression sees each record as
    // the current one.
    // A block of at most a megabyte, no larger than the table (a small table's index is rebuilt
    // often: work tables), and not cleared: every byte of it is read into before it is looked at.
    const uint32_t perBlock = std::max<uint32_t>(1, std::min<uint32_t>(recCount, (1u << 20) / recLen));
    std::unique_ptr<char[]> block(new char[size_t(perBlock) * recLen]);
    try {
        for (uint32_t first = 1; first <= recCount; first += perBlock) {
            uint32_t count = std::min<uint32_t>(perBlock, recCount - first + 1);
            size_t want = size_t(count) * recLen;
            if (dbf.readAt(block.get(), want, recOffset(first)) < want)
                fail(EG_CORRUPTION, 1012, "Corruption detected: record past the end of the file", hostPath, "INDEX");
            for (uint32_t k = 0; k < count; ++k) {
                const char* raw = block.get() + size_t(k) * recLen;
                char* out = keys.get() + size_t(first - 1 + k) * kl;
                if (x.fast.valid) {
                    keyFromRaw(x, raw, out);
                } else {
                    recno = first + k;
                    rec.assign(raw, recLen);
                    recValid = true;
                    AreaGuard g(number);
                    keyFromValue(x, x.key.eval(), out);
                }
            }
        }
    } catch (...) {
        recno = saveRec;
        recValid = false;
        throw;
    }
    recno = saveRec;
    recValid = false;
    // The order is made in recs, which then takes the record numbers in place.
    std::vector<uint32_t> recs(n);
    sortKeyOrder(keys.get(), n, kl, x.descend, recs.data());
    // The keys copied into index order, so that the tree is written from one sequential run.
    std::unique_ptr<char[]> sorted(new char[std::max<size_t>(1, n * kl)]);
    size_t m = 0;
    for (size_t j = 0; j < n; ++j) {
        if (j + 16 < n) __builtin_prefetch(keys.get() + size_t(recs[j + 16]) * kl);
        const char* k = keys.get() + size_t(recs[j]) * kl;
        // A unique index keeps the first record of each key.
        if (x.unique && m > 0 && std::memcmp(sorted.get() + (m - 1) * kl, k, kl) == 0) continue;
        std::memcpy(sorted.get() + m * kl, k, kl);
        recs[m++] = recs[j] + 1;
    }
    keys.reset();
    x.bulkLoad(sorted.get(), recs.data(), m);
    cur.stack.clear();
}

// Pages go out in runs of a megabyte; a page's offset in the file is known as it is added.
struct Ntx::PageWriter {
    static constexpr size_t kRun = 1u << 20;
    File& file;
    uint64_t base;  // the file offset of buf[0]
    std::vector<uint8_t> buf;
    // The run grows with the pages added (a small index takes a page or two).
    PageWriter(File& f, uint64_t at) : file(f), base(at) { buf.reserve(16 * 1024); }
    uint8_t* add(uint32_t& off) {
        if (buf.size() + 1024 > kRun) flush();
        off = uint32_t(base + buf.size());
        buf.resize(buf.size() + 1024);
        return buf.data() + buf.size() - 1024;
    }
    void flush() {
        if (!buf.empty()) file.writeAt(buf.data(), buf.size(), base);
        base += buf.size();
        buf.clear();
    }
};

// Builds a subtree of the given height over keys [lo, hi) (children before their parent);
// returns its page offset. Items spread evenly over the pages of a level, none more than
// maxItems, so that every page but a lone root is at least half full.
uint32_t Ntx::buildLevel(const char* keys, const uint32_t* recs, size_t lo, size_t hi, int height, PageWriter& out) {
    size_t n = hi - lo;
    uint32_t off;
    if (height == 1) {
        uint8_t* pg = out.add(off);
        std::memcpy(pg, blankPage_.data(), 1024);
        const size_t first = size_t(2 + 2 * (maxItems + 1));
        for (size_t i = 0; i < n; ++i) {
            uint8_t* it = pg + first + i * itemSize;
            wr32(it, 0);
            wr32(it + 4, recs[lo + i]);
            std::memcpy(it + 8, keys + (lo + i) * keyLen, keyLen);
        }
        wr16(pg, uint16_t(n));
        return off;
    }
    Page pg;
    std::memcpy(pg.d, blankPage_.data(), 1024);
    // Capacity of one subtree of height - 1.
    uint64_t cap = 1;
    for (int h = 1; h < height; ++h) cap *= uint64_t(maxItems) + 1;
    cap -= 1;
    size_t kids = size_t((n + 1 + cap) / (cap + 1));
    if (kids < 2) kids = 2;
    if (kids > size_t(maxItems) + 1) kids = size_t(maxItems) + 1;
    size_t share = n - (kids - 1);
    size_t base = share / kids, extra = share % kids;
    size_t pos = lo;
    int slot = 0;
    for (size_t k = 0; k < kids; ++k) {
        size_t take = base + (k < extra ? 1 : 0);
        uint32_t sub = buildLevel(keys, recs, pos, pos + take, height - 1, out);
        pos += take;
        uint8_t* it = item(&pg, slot);
        wr32(it, sub);
        if (k + 1 < kids) {
            wr32(it + 4, recs[pos]);
            std::memcpy(it + 8, keys + pos * keyLen, keyLen);
            ++pos;
            ++slot;
        }
    }
    wr16(pg.d, uint16_t(kids - 1));
    std::memcpy(out.add(off), pg.d, 1024);
    return off;
}

bool Ntx::openForBuild(const std::string& path, int* err) {
    if (!file.open(path, true, false, err)) return file.open(path, true, true, err);
    if (!file.lock(kOpenLockPos, 1, true, false)) {
        if (err) *err = EBUSY;
        file.close();
        return false;
    }
    clearHeader(true);  // no one else has it open: a dead writer's marks go with the old index
    return true;
}

void Ntx::clearHeader(bool marksToo) {
    static const uint8_t zero[1024] = {};
    file.writeAt(zero, marksToo ? sizeof zero : kWriterMarks, 0);
}

void Ntx::bulkLoad(const char* keys, const uint32_t* recs, size_t n) {
    clearHeader(false);  // the marks of the processes that have it open stay
    dropCache();
    computeSizes();
    Page blank;
    initPage(&blank);
    blankPage_.assign(blank.d, blank.d + 1024);
    fileEnd = 1024;
    nextFree = 0;
    int height = 1;
    uint64_t cap = maxItems;
    while (cap < n) {
        ++height;
        cap = cap * (uint64_t(maxItems) + 1) + maxItems;
    }
    PageWriter out(file, 1024);
    root = buildLevel(keys, recs, 0, n, height, out);
    out.flush();
    fileEnd = out.base;
    file.truncate(fileEnd);  // after writing, so the header page never leaves the file
    ++version;
    writeHeader();
    ++modCount;
}

}  // namespace xb::dbf
