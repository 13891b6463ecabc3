// Opening tables shared with their indexes, and the report of a file that cannot be opened.
#include "core/tables.h"

#include <chrono>
#include <thread>

#include "core/folders.h"
#include "runtime/dbf/dbf.h"
#include "runtime/err/error.h"
#include "runtime/sys/files.h"

namespace kx {

bool openTable(int area, std::string_view dosFile, std::string_view alias, const std::vector<std::string>& indexes,
               bool shared) {
    xb::dbSelectArea(area);
    if (xb::used()) xb::dbCloseArea();
    if (!xb::dbUseArea(false, dosFile, alias, shared ? 1 : 0)) return false;
    if (!xb::used()) return false;
    for (const auto& ix : indexes)
        if (!xb::dbSetIndex(ix)) {
            xb::dbCloseArea();
            return false;
        }
    if (!indexes.empty()) xb::dbSetOrder(1);
    return true;
}

bool openSysmain(int area) {
    const std::string table = folders::zdi() + "\\sysmain";
    // A copy that makes sysmain's index afresh has the table to itself for that moment: another
    // copy waits for it as for a lock, and fails only on a table that stays held.
    constexpr int kTries = 3000;  // 30 seconds
    for (int tries = 0;; ++tries) {
        if (openTable(area, table, "sysmain", {table})) return true;
        const bool held = xb::netErr() && xb::fileExists(table + ".dbf") && xb::fileExists(table + ".ntx");
        if (!held || tries >= kTries) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void fileError(int genCode, const std::string& op, const std::string& file) {
    xb::Error e;
    e.genCode = genCode;
    e.subCode = genCode == xb::EG_CREATE ? 1004 : 1001;
    e.operation = op;
    e.filename = file;
    e.osCode = xb::fError();
    e.canDefault = true;
    xb::raise(e);
}

}  // namespace kx
