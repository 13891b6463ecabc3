// Counts, from outside the system's code, what a process asks of the disk: each open that finds
// a table or index file (".dbf", ".ntx", by file name; an open that fails opens nothing) and each
// disk sync (fsync and fdatasync by the file's name, syncfs as one name of its own). Loaded ahead
// of the C library (LD_PRELOAD=libkx_file_counts.so), it passes every call on unchanged. The
// counts are read in the process through kx_file_counts (found with dlsym) and, when
// KX_FILE_COUNTS names a file, added there at the process's exit after a line "# process <pid>".
#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kNames = 1024;
constexpr size_t kNameSize = 64;

struct Count {
    char name[kNameSize];
    unsigned long opens, syncs;
};

Count g_counts[kNames];
int g_used = 0;
pthread_mutex_t g_lock = PTHREAD_MUTEX_INITIALIZER;

template <class F>
F real(const char* name) {
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

// The file name of a path, lower-cased; empty when it is not a table's or an index's.
bool tableName(const char* path, char* out) {
    if (!path) return false;
    const char* base = std::strrchr(path, '/');
    base = base ? base + 1 : path;
    const size_t n = std::strlen(base);
    if (n < 5 || n >= kNameSize) return false;
    for (size_t i = 0; i <= n; ++i) out[i] = char(base[i] >= 'A' && base[i] <= 'Z' ? base[i] + 32 : base[i]);
    return std::strcmp(out + n - 4, ".dbf") == 0 || std::strcmp(out + n - 4, ".ntx") == 0;
}

Count* slot(const char* name) {
    for (int i = 0; i < g_used; ++i)
        if (std::strcmp(g_counts[i].name, name) == 0) return &g_counts[i];
    if (g_used == kNames) return nullptr;
    Count* c = &g_counts[g_used++];
    std::snprintf(c->name, kNameSize, "%s", name);
    return c;
}

void countOpen(const char* path, int flags) {
    char name[kNameSize];
    if ((flags & O_DIRECTORY) || !tableName(path, name)) return;
    pthread_mutex_lock(&g_lock);
    if (Count* c = slot(name)) ++c->opens;
    pthread_mutex_unlock(&g_lock);
}

void countSync(int fd) {
    char name[kNameSize] = "syncfs";
    if (fd >= 0) {
        char link[32], path[4096];
        std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
        const ssize_t n = ::readlink(link, path, sizeof path - 1);
        path[n > 0 ? n : 0] = 0;
        const char* base = std::strrchr(path, '/');
        base = base ? base + 1 : path;
        size_t i = 0;
        for (; base[i] && i + 1 < kNameSize; ++i)
            name[i] = char(base[i] >= 'A' && base[i] <= 'Z' ? base[i] + 32 : base[i]);
        name[i] = 0;
    }
    pthread_mutex_lock(&g_lock);
    if (Count* c = slot(name)) ++c->syncs;
    pthread_mutex_unlock(&g_lock);
}

mode_t modeOf(int flags, va_list ap) {
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? mode_t(va_arg(ap, int)) : 0;
}

}  // namespace

extern "C" {

// Writes the counts so far as lines "opens syncs name" into out (at most size bytes, always
// ended); returns the length the whole text needs.
size_t kx_file_counts(char* out, size_t size) {
    size_t len = 0;
    pthread_mutex_lock(&g_lock);
    for (int i = 0; i < g_used; ++i) {
        char line[kNameSize + 48];
        const int n =
            std::snprintf(line, sizeof line, "%lu %lu %s\n", g_counts[i].opens, g_counts[i].syncs, g_counts[i].name);
        if (out && len + size_t(n) < size) std::memcpy(out + len, line, size_t(n));
        len += size_t(n);
    }
    pthread_mutex_unlock(&g_lock);
    if (out && size) out[len < size ? len : size - 1] = 0;
    return len;
}

int open(const char* path, int flags, ...) {
    va_list ap;
    va_start(ap, flags);
    const mode_t mode = modeOf(flags, ap);
    va_end(ap);
    static auto next = real<int (*)(const char*, int, ...)>("open");
    const int fd = next(path, flags, mode);
    if (fd >= 0) countOpen(path, flags);
    return fd;
}

int open64(const char* path, int flags, ...) {
    va_list ap;
    va_start(ap, flags);
    const mode_t mode = modeOf(flags, ap);
    va_end(ap);
    static auto next = real<int (*)(const char*, int, ...)>("open64");
    const int fd = next(path, flags, mode);
    if (fd >= 0) countOpen(path, flags);
    return fd;
}

int openat(int dir, const char* path, int flags, ...) {
    va_list ap;
    va_start(ap, flags);
    const mode_t mode = modeOf(flags, ap);
    va_end(ap);
    static auto next = real<int (*)(int, const char*, int, ...)>("openat");
    const int fd = next(dir, path, flags, mode);
    if (fd >= 0) countOpen(path, flags);
    return fd;
}

int openat64(int dir, const char* path, int flags, ...) {
    va_list ap;
    va_start(ap, flags);
    const mode_t mode = modeOf(flags, ap);
    va_end(ap);
    static auto next = real<int (*)(int, const char*, int, ...)>("openat64");
    const int fd = next(dir, path, flags, mode);
    if (fd >= 0) countOpen(path, flags);
    return fd;
}

int fsync(int fd) {
    static auto next = real<int (*)(int)>("fsync");
    countSync(fd);
    return next(fd);
}

int fdatasync(int fd) {
    static auto next = real<int (*)(int)>("fdatasync");
    countSync(fd);
    return next(fd);
}

int syncfs(int fd) {
    static auto next = real<int (*)(int)>("syncfs");
    countSync(-1);
    return next(fd);
}

}  // extern "C"

namespace {

// The counts written at exit to the file KX_FILE_COUNTS names, if any.
struct AtExit {
    ~AtExit() {
        const char* file = std::getenv("KX_FILE_COUNTS");
        if (!file || !*file) return;
        static char text[kNames * (kNameSize + 48)];
        kx_file_counts(text, sizeof text);
        if (std::FILE* f = std::fopen(file, "a")) {
            std::fprintf(f, "# process %ld\n", long(::getpid()));
            std::fputs(text, f);
            std::fclose(f);
        }
    }
} g_atExit;

}  // namespace
