// For benchmarks: the disk's part of a figure. While a NoDiskSync lives every commit's sync is
// deferred to its end, where the file systems are "synced" by a call that does nothing: the rows
// still reach the system at each commit as in use, only the wait for the disk is left out. A
// figure taken under it beside the same one without it tells the program's own work from the
// disk's sync time.
#pragma once

#include <optional>

#include "runtime/dbf/dbf.h"
#include "runtime/dbf/dbf_internal.h"

namespace kxbench {

class NoDiskSync {
public:
    NoDiskSync() : syncFs_(xb::dbf::setSyncFsCall(noSync)), deferral_(xb::dbf::setSyncDeferral(true)) {
        scope_.emplace();
    }
    ~NoDiskSync() {
        scope_.reset();  // its end "syncs" through noSync
        xb::dbf::setSyncDeferral(deferral_);
        xb::dbf::setSyncFsCall(syncFs_);
    }
    NoDiskSync(const NoDiskSync&) = delete;
    NoDiskSync& operator=(const NoDiskSync&) = delete;

private:
    static int noSync(int) { return 0; }
    xb::dbf::SyncFsCall syncFs_;
    bool deferral_;
    std::optional<xb::DeferredSync> scope_;
};

// The disk syncs this process made so far (files synced on their own and whole file systems).
inline uint64_t diskSyncs() {
    const xb::DiskSyncCounts c = xb::diskSyncCounts();
    return c.files + c.fileSystems;
}

}  // namespace kxbench
