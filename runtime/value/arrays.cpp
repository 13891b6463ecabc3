/*
 * Carries out the xBase array functions on the shared item vector of an array Value. range() turns
 * 1-based start/count pairs into 0-based ranges. Functions that call a block (ASCAN, AEVAL, ASORT)
 * allow for the block changing the array. ASCAN and AEVAL hold the shared data and recheck its
 * size on each step. ASORT sorts a copy and writes it back only if the array is still long enough.
 * A non-array argument comes back untouched, or as 0 from ASCAN.
 */
#include "runtime/value/arrays.h"

#include <algorithm>

#include "runtime/value/ops.h"

namespace xb {

namespace {

// Builds one level of dims[level] elements, where a negative size gives an empty array. Each
// element gets a fresh recursive build of the next level, so ARRAY(2,3) makes two separate
// three-element arrays.
Value build(const std::vector<long>& dims, size_t level) {
    long n = dims[level] > 0 ? dims[level] : 0;
    Value a = Value::array(size_t(n));
    if (level + 1 < dims.size())
        for (auto& item : a.a().items) item = build(dims, level + 1);
    return a;
}

// The 0-based range [from, to) that start and count select in an array of len elements.
void range(size_t len, long start, long count, size_t& from, size_t& to) {
    // Example: len 5, start 2, count 2 gives from 1 and to 3. A start past the end gives an empty
    // range at len, and a negative count runs to the end.
    if (start < 1) start = 1;
    from = size_t(start - 1);
    if (from > len) from = len;
    to = len;
    if (count >= 0 && from + size_t(count) < to) to = from + size_t(count);
}

Value callBlock(const Value& block, Value a1, Value a2) {
    Value args[2] = {std::move(a1), std::move(a2)};
    return block.blk()->call(std::span<Value>(args, 2));
}

}  // namespace

Value arrayNew(const std::vector<long>& dims) {
    if (dims.empty()) return Value::array(0);
    return build(dims, 0);
}

Value aadd(const Value& a, const Value& v) {
    if (a.isArray()) a.a().items.push_back(v);
    return v;
}

Value asize(const Value& a, long n) {
    // The size is capped at kMaxArrayCells; zero or a negative size empties the array.
    if (a.isArray()) a.a().items.resize(n > 0 ? size_t(std::min(double(n), kMaxArrayCells)) : 0);
    return a;
}

Value adel(const Value& a, long pos) {
    if (!a.isArray()) return a;
    auto& it = a.a().items;
    if (pos < 1 || size_t(pos) > it.size()) return a;
    // Since pos lies within 1..size, the array has at least one element when back() is cleared.
    for (size_t i = size_t(pos - 1); i + 1 < it.size(); ++i) it[i] = std::move(it[i + 1]);
    it.back() = Value();
    return a;
}

Value ains(const Value& a, long pos) {
    if (!a.isArray()) return a;
    auto& it = a.a().items;
    if (pos < 1 || size_t(pos) > it.size()) return a;
    // Walks down from the last slot so each element moves before its slot is overwritten; the old
    // last element is dropped.
    for (size_t i = it.size() - 1; i > size_t(pos - 1); --i) it[i] = std::move(it[i - 1]);
    it[size_t(pos - 1)] = Value();
    return a;
}

long ascan(const Value& a, const Value& what, long start, long count) {
    if (!a.isArray()) return 0;
    // Hold the array so that a block that shrinks it cannot pull it away under us.
    std::shared_ptr<ArrayData> hold = a.aptr();
    size_t from, to;
    range(hold->items.size(), start, count, from, to);
    // The size test is repeated on each step because the block may shrink the array.
    for (size_t i = from; i < to && i < hold->items.size(); ++i) {
        if (what.isBlock()) {
            // A copy, so the block gets a value that stays valid even if it changes the array.
            Value el = hold->items[i];
            Value r = callBlock(what, el, Value::num(double(i + 1), 0));
            if (r.isLogic() && r.l()) return long(i + 1);
        } else {
            const Value& el = hold->items[i];
            // Only values of the same type are compared, except that any two text values match.
            // Arrays and blocks go through exactEqual, other kinds through equal.
            if (el.type() == what.type() || (el.isStr() && what.isStr())) {
                if (what.isArray() || what.isBlock() ? exactEqual(el, what) : equal(el, what)) return long(i + 1);
            }
        }
    }
    return 0;
}

Value aeval(const Value& a, const Value& block, long start, long count) {
    if (!a.isArray() || !block.isBlock()) return a;
    std::shared_ptr<ArrayData> hold = a.aptr();
    size_t from, to;
    range(hold->items.size(), start, count, from, to);
    for (size_t i = from; i < to && i < hold->items.size(); ++i)
        callBlock(block, hold->items[i], Value::num(double(i + 1), 0));
    return a;
}

Value asort(const Value& a, long start, long count, const Value& block) {
    if (!a.isArray()) return a;
    auto& it = a.a().items;
    size_t from, to;
    range(it.size(), start, count, from, to);
    if (to - from < 2) return a;
    // Sort a copy: a block may look at (or change) the array while the sort runs.
    std::vector<Value> part(it.begin() + long(from), it.begin() + long(to));
    if (block.isBlock()) {
        std::stable_sort(part.begin(), part.end(), [&](const Value& x, const Value& y) {
            Value r = callBlock(block, x, y);
            return r.isLogic() && r.l();
        });
    } else {
        std::stable_sort(part.begin(), part.end(), [](const Value& x, const Value& y) { return compare(x, y) < 0; });
    }
    // The sorted part is written back only if the array still reaches to; otherwise it is dropped.
    if (a.a().items.size() >= to) std::move(part.begin(), part.end(), a.a().items.begin() + long(from));
    return a;
}

Value acopy(const Value& src, const Value& dst, long start, long count, long dstStart) {
    if (!src.isArray() || !dst.isArray()) return dst;
    const auto& s = src.a().items;
    auto& d = dst.a().items;
    size_t from, to;
    range(s.size(), start, count, from, to);
    if (dstStart < 1) dstStart = 1;
    size_t j = size_t(dstStart - 1);
    // When src and dst are the same array, the range is copied out first so an overlapping target
    // cannot overwrite elements before they are read.
    if (src.aptr() == dst.aptr()) {
        std::vector<Value> tmp(s.begin() + long(from), s.begin() + long(to));
        for (size_t k = 0; k < tmp.size() && j < d.size(); ++k, ++j) d[j] = tmp[k];
        return dst;
    }
    // Copying stops at the end of dst, which never grows.
    for (size_t i = from; i < to && j < d.size(); ++i, ++j) d[j] = s[i];
    return dst;
}

namespace {
Value cloneDeep(const Value& a, int depth) {
    if (!a.isArray()) return a;
    std::vector<Value> items;
    items.reserve(a.a().items.size());
    // Nested arrays are copied only down to depth 64; deeper ones are shared with the source.
    for (const auto& v : a.a().items) items.push_back(v.isArray() && depth < 64 ? cloneDeep(v, depth + 1) : v);
    return Value::array(std::move(items));
}
}  // namespace

Value aclone(const Value& a) { return cloneDeep(a, 0); }

}  // namespace xb
