// Index files that may be damaged: the checks of a page as it is read, of a path down the tree
// and of each step of a walk, the free-page list, and the marks of the processes that write an
// index (so that one that stopped without closing it is noticed at the next open).
#include <algorithm>
#include <bitset>
#include <cstring>

#include "runtime/dbf/dbf_internal.h"
#include "runtime/err/error.h"

namespace xb::dbf {

bool Ntx::pageSane(const uint8_t* d) const {
    const uint32_t c = rd16(d);
    if (c > maxItems) return false;
    const uint32_t base = 2 + 2 * (uint32_t(maxItems) + 1);
    // Every slot (the free ones too: an insert takes the one after the last item) lies inside the
    // page, and no two items overlap. Items normally sit at base + k * itemSize.
    std::bitset<1024> used;
    bool aligned = true;
    for (uint32_t k = 0; k <= maxItems; ++k) {
        uint32_t o = rd16(d + 2 + 2 * k);
        if (o < base || o + itemSize > 1024) return false;
        if ((o - base) % itemSize) {
            aligned = false;
            continue;
        }
        size_t slot = (o - base) / itemSize;
        if (used[slot]) return false;
        used[slot] = true;
    }
    if (!aligned) {
        uint16_t offs[1024 / 2];
        for (uint32_t k = 0; k <= maxItems; ++k) offs[k] = rd16(d + 2 + 2 * k);
        std::sort(offs, offs + maxItems + 1);
        for (uint32_t k = 1; k <= maxItems; ++k)
            if (uint32_t(offs[k] - offs[k - 1]) < itemSize) return false;
    }
    // A leaf has no children; an inner page one to the left of each item and one after the last.
    if (c > 0) {
        bool leaf = rd32(d + rd16(d + 2)) == 0;
        for (uint32_t k = 1; k <= c; ++k)
            if ((rd32(d + rd16(d + 2 + 2 * k)) == 0) != leaf) return false;
    }
    return true;
}

void Ntx::checkPage(const uint8_t* d) const {
    if (!pageSane(d)) corrupt(hostPath, "bad item count or offset in an index page");
}

void Ntx::pushPage(std::vector<std::pair<uint32_t, int>>& path, uint32_t off, int at) {
    if (path.size() >= size_t(kMaxDepth)) corrupt(hostPath, "index pages form a loop");
    for (const auto& t : path)
        if (t.first == off) corrupt(hostPath, "index pages form a loop");
    path.emplace_back(off, at);
}

void Ntx::checkStep(Cursor& c, const uint8_t* was, int dir) {
    if (c.dir != dir) {
        c.dir = dir;
        c.steps = 0;
    }
    const uint8_t* now = entry(c);
    // Equal keys may stand in any record order (other programs write them so); the keys
    // themselves never go back, and the same entry never comes twice in a row.
    int k = cmp(reinterpret_cast<const char*>(now + 8), 0, reinterpret_cast<const char*>(was + 8), 0, keyLen);
    if (k * dir < 0 || (k == 0 && rd32(now + 4) == rd32(was + 4))) corrupt(hostPath, "index entries out of order");
    // A walk in one direction meets each entry once: it cannot take more steps than the pages
    // hold entries.
    if (++c.steps > (fileEnd / 1024) * uint64_t(maxItems)) corrupt(hostPath, "index pages form a loop");
}

bool Ntx::takeFreePage(uint32_t& off) {
    if (!nextFree) return false;
    auto drop = [&] {
        // A damaged free list is left behind: new pages come from the end of the file.
        nextFree = 0;
        headerDirty = true;
        return false;
    };
    off = nextFree;
    if (off % 1024 || off < 1024 || off >= fileEnd || off == root) return drop();
    // Read before it is taken into the cache: a free page that is not one is never reused.
    uint8_t d[1024];
    size_t n = off / 1024;
    if (n < cache_.size() && cache_[n])
        std::memcpy(d, cache_[n]->d, sizeof d);
    else if (file.readAt(d, sizeof d, off) < sizeof d)
        return drop();
    if (!pageSane(d) || rd16(d) != 0) return drop();
    uint32_t link = rd32(d + rd16(d + 2));
    if (link && (link % 1024 || link < 1024 || link >= fileEnd || link == off || link == root)) link = 0;
    nextFree = link;
    headerDirty = true;
    return true;
}

// --- the writers' marks --------------------------------------------------------------------

bool Ntx::claimWriterSlot() {
    if (writerSlot >= 0) return true;
    uint8_t marks[kWriterSlots];
    if (file.readAt(marks, sizeof marks, kWriterMarks) < sizeof marks) return false;
    for (int i = 0; i < kWriterSlots; ++i) {
        if (marks[i]) continue;
        if (!file.lock(kWriterSlotPos + uint64_t(i), 1, true, false)) continue;
        const uint8_t one = 1;
        file.writeAt(&one, 1, kWriterMarks + uint64_t(i));
        writerSlot = i;
        return true;
    }
    return false;
}

void Ntx::releaseWriterSlot() {
    if (writerSlot < 0 || !file.isOpen()) return;
    // The mark goes before the lock, so that no one ever sees a mark without its holder.
    const uint8_t zero = 0;
    file.writeAt(&zero, 1, kWriterMarks + uint64_t(writerSlot));
    file.unlock(kWriterSlotPos + uint64_t(writerSlot), 1);
    writerSlot = -1;
}

// Whether slot i holds the mark of a writer that is gone. Called under the index lock, so no
// one claims a slot meanwhile; a writer closing clears its mark before it lets go of the lock,
// so a mark still there after its lock was seen free is a dead writer's.
bool Ntx::deadWriter(int i, uint8_t mark) {
    if (!mark || i == writerSlot || file.conflictLen(kWriterSlotPos + uint64_t(i), 1) != 0) return false;
    uint8_t again = 0;
    return file.readAt(&again, 1, kWriterMarks + uint64_t(i)) == 1 && again;
}

bool Ntx::hasDeadWriters() {
    uint8_t marks[kWriterSlots];
    if (file.readAt(marks, sizeof marks, kWriterMarks) < sizeof marks) return false;
    for (int i = 0; i < kWriterSlots; ++i)
        if (deadWriter(i, marks[i])) return true;
    return false;
}

void Ntx::forgetDeadWriters() {
    uint8_t marks[kWriterSlots];
    if (file.readAt(marks, sizeof marks, kWriterMarks) < sizeof marks) return;
    const uint8_t zero = 0;
    for (int i = 0; i < kWriterSlots; ++i)
        if (deadWriter(i, marks[i])) file.writeAt(&zero, 1, kWriterMarks + uint64_t(i));
}

}  // namespace xb::dbf
