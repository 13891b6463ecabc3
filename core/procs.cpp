#include "core/procs.h"

#include "core/folders.h"
#include "runtime/sys/paths.h"
#include "runtime/value/strings.h"

namespace kx {

std::span<const xb::ProcTable> coreProcTables() {
    static const xb::ProcTable tables[] = {kCoreLibProcs, kConvProcs,   kFirmProcs,
                                           kTaxProcs,     kBackupProcs, kFileUtilProcs};
    return tables;
}

const std::vector<std::string>& sharedTablesBesideWork() {
    static const std::vector<std::string> names = {
        // the data root's
        "chkopen", "extsub", "lbody", "nodflag", "secrets", "sys5a", "sys5k", "sysmain",
        // the program folder's and the machine's
        "cntr_dir", "cntr_qzt", "gstr1h", "jsondbf", "nhforms", "nrforms", "nvforms", "sys2a", "sys2k", "sys3",
        "xmaster"};
    return names;
}

bool storedTextMayWriteTable(const std::filesystem::path& host) {
    namespace fs = std::filesystem;
    const std::string work = xb::upper(folders::ydi());
    // A work folder that is the firm's folder holds the firm's tables beside the work tables.
    if (work.empty() || work == xb::upper(folders::xdi())) return false;
    std::error_code ec;
    const fs::path workHost = fs::weakly_canonical(xb::hostPath(work), ec);
    if (ec || workHost.empty()) return false;
    const fs::path file = fs::weakly_canonical(host, ec);
    // Only the files of the work folder itself: a firm's folder below it is not the node's.
    if (ec || file.parent_path() != workHost) return false;
    const std::string stem = xb::lower(file.stem().string());
    for (const std::string& shared : sharedTablesBesideWork())
        if (stem == shared) return false;
    return true;
}

void registerCoreProcs() {
    for (xb::ProcTable t : coreProcTables()) xb::registerProcs(t);
    xb::setStoredTextWritable(storedTextMayWriteTable);
}

}  // namespace kx
