// Disk syncs of commits: at once, or deferred to the end of a DeferredSync scope and made there
// once for each file system written.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <optional>
#include <unordered_map>

#include "runtime/dbf/dbf.h"
#include "runtime/dbf/dbf_internal.h"

namespace xb {

namespace dbf {

namespace {

struct Deferred {
    int depth = 0;
    // The files committed since the last sync, by path with the file system each lay on when
    // committed (unknown: none), and one open folder of each file system they lie on (a folder,
    // not the file: closing it never touches the file's locks).
    std::unordered_map<std::string, std::optional<dev_t>> paths;
    std::map<dev_t, int> fileSystems;
};

Deferred& deferred() {
    static Deferred d;
    return d;
}

DiskSyncCounts g_counts;
SyncFsCall g_syncFs = ::syncfs;
bool g_deferral = true;

int openFolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

void syncPath(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    ::fdatasync(fd);
    ::close(fd);
    ++g_counts.files;
}

// Syncs the file systems of the files committed since the last sync and forgets them.
void syncDeferred() {
    Deferred& d = deferred();
    std::map<dev_t, bool> synced;
    for (auto& [dev, fd] : d.fileSystems) {
        synced[dev] = fd >= 0 && g_syncFs(fd) == 0;
        if (synced[dev]) ++g_counts.fileSystems;
        if (fd >= 0) ::close(fd);
    }
    for (const auto& [path, dev] : d.paths) {
        if (dev) {
            const auto fs = synced.find(*dev);
            if (fs != synced.end() && fs->second) continue;  // its file system was synced whole
        }
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0) continue;  // gone since: nothing of it is left to keep
        const auto fs = synced.find(st.st_dev);
        if (fs == synced.end() || !fs->second) syncPath(path);
    }
    d.paths.clear();
    d.fileSystems.clear();
}

}  // namespace

bool setSyncDeferral(bool on) {
    const bool old = g_deferral;
    g_deferral = on;
    return old;
}

SyncFsCall setSyncFsCall(SyncFsCall fn) {
    SyncFsCall old = g_syncFs;
    g_syncFs = fn ? fn : ::syncfs;
    return old;
}

void File::sync() {
    if (fd_ < 0) return;
    Deferred& d = deferred();
    if (d.depth == 0 || !g_deferral) {
        ::fdatasync(fd_);
        ++g_counts.files;
        return;
    }
    const auto [at, added] = d.paths.try_emplace(path_);
    if (!added) return;
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return;  // no file system known: the file is synced on its own
    at->second = st.st_dev;
    if (!d.fileSystems.count(st.st_dev)) d.fileSystems[st.st_dev] = openFolderOf(path_);
}

}  // namespace dbf

DeferredSync::DeferredSync() { ++dbf::deferred().depth; }

DeferredSync::~DeferredSync() {
    if (--dbf::deferred().depth == 0) dbf::syncDeferred();
}

void DeferredSync::syncNow() { dbf::syncDeferred(); }

DiskSyncCounts diskSyncCounts() { return dbf::g_counts; }

}  // namespace xb
