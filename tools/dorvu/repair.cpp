#include "tools/dorvu/repair.h"

#include <cstdlib>
#include <stdexcept>

#include "billing/saving.h"
#include "billing/tablesets.h"
#include "core/copies.h"
#include "runtime/dbf/dbf.h"
#include "runtime/sys/paths.h"
#include "runtime/value/strings.h"
#include "startup/firm_script.h"
#include "system/system.h"

namespace dorvu {

std::vector<std::string> repairFirm(const Dictionary& d, const Tree& t, char letter, const Log& log) {
    reindexFolder(d, Folder::Firm, firmFolder(t, letter), log);
    // This is the rebuild that the crash flag asks for: the firm opens for it, and the flag says
    // crash again until the repair has ended.
    setFirmFlag(t, letter, 'Y');

    // The firm opened as a script run opens it on a single machine, the data root the current
    // folder. Its DOS name lies on drive C: as the environment maps it, for the outside programs
    // the opening runs (the machine probe) as well; when C: is not mapped, or the root is not on
    // it, C: becomes the folder that holds the data root.
    const fs::path root = fs::absolute(t.root).lexically_normal();
    std::string dosRoot = std::getenv("KX_DRIVE_C") ? xb::dosPath(root) : std::string();
    if (dosRoot.rfind("C:", 0) != 0) {
        ::setenv("KX_DRIVE_C", root.parent_path().c_str(), 1);  // for the outside programs too
        xb::setDriveMapping('C', root.parent_path());
        dosRoot = "C:\\" + xb::upper(root.filename().string());
    }
    xb::changeDosDir(dosRoot);
    ::setenv("l_n", "N", 1);
    ::setenv("d_t", "X", 1);
    if (!std::getenv("m_vl")) ::setenv("m_vl", "A", 1);
    kx::registerSystemProcs();
    std::string why;
    if (!kx::openFirmForScript(letter, why)) {
        setFirmFlag(t, letter, 'N');
        throw FirmNotOpened("firm " + std::string(1, letter) + ": " + why);
    }
    kx::markRebuildNeeded();
    std::vector<std::string> removed;
    try {
        if (!kx::openPurchaseTables(&why)) throw std::runtime_error("firm " + std::string(1, letter) + ": " + why);
        const kx::HalfSavedRemoval r = kx::removeHalfSavedBills();
        removed = r.keys;
        for (const std::string& key : r.restored)
            log("bill " + key + " was being changed: put back as it was saved before the change");
        for (const std::string& key : removed) log("half-saved bill " + key + " removed: enter it again");
        if (removed.empty() && r.restored.empty()) log("no half-saved bill");
        if (r.totalsRows || r.balances)
            log(std::to_string(r.totalsRows) + " rows of day and month totals and " + std::to_string(r.balances) +
                " running balances recomputed from the saved bills and vouchers");
    } catch (...) {
        kx::closeFirmForScript();
        throw;
    }
    kx::closeFirmForScript();
    setFirmFlag(t, letter, 'Y');
    return removed;
}

}  // namespace dorvu
