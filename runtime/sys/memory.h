// Memory for large results held a short while: a vector reserved for many rows asks the system to
// back it with large pages where it can, so that the first touch of its memory costs one fault a
// 2 MB page instead of one a 4 KB page (dear on a virtual machine). Nothing else changes: the rows
// are made and read as before, and where large pages are not to be had the advice is ignored.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace xb {

// Asks for large pages over the whole pages of [p, p + bytes); regions under 4 MB are left alone.
inline void adviseLargePages(const void* p, size_t bytes) {
#ifdef MADV_HUGEPAGE
    constexpr uintptr_t kPage = 4096;
    if (bytes < (size_t(4) << 20)) return;
    const uintptr_t from = (uintptr_t(p) + kPage - 1) & ~(kPage - 1), to = (uintptr_t(p) + bytes) & ~(kPage - 1);
    if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#else
    (void)p;
    (void)bytes;
#endif
}

// v reserved for n elements, large pages asked for when the memory is new (v held none).
template <class T, class A>
void reserveLarge(std::vector<T, A>& v, size_t n) {
    const bool fresh = v.capacity() == 0;
    v.reserve(n);
    if (fresh) adviseLargePages(v.data(), v.capacity() * sizeof(T));
}

}  // namespace xb
