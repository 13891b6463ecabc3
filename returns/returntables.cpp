// The firm tables a return reads besides those the GST returns menu opens.
#include "returns/returntables.h"

#include "core/folders.h"
#include "core/tables.h"
#include "core/workareas.h"
#include "runtime/dbf/dbf.h"
#include "runtime/sys/files.h"

namespace kx {

// Index files count only when their .ntx file exists in the firm folder, and they are kept in the
// listed order.
ReturnTables::ReturnTables(const std::vector<Table>& tables) {
    areas::Keep keep;
    const std::string x = folders::xdi();
    for (const auto& [file, idx] : tables) {
        std::vector<std::string> found;
        for (const char* i : idx)
            if (xb::fileExists(x + "\\" + i + ".ntx")) found.push_back(x + "\\" + i);
        // A table that some area already holds stays open and is not put in opened_, so the
        // destructor leaves it alone. It gets the found indexes only when it has none of its own.
        if (const int area = xb::areaOf(file)) {
            xb::dbSelectArea(area);
            if (xb::ordCount() == 0 && !found.empty()) {
                for (const std::string& f : found) xb::dbSetIndex(f);
                xb::dbSetOrder(1);
            }
            continue;
        }
        xb::dbSelectArea(0);
        // The first table that fails to open stops the loop: later tables stay unopened and
        // missing_ names the failed one.
        if (!openTable(0, x + "\\" + file, file, found)) {
            missing_ = file;
            return;
        }
        opened_.push_back(file);
    }
}

ReturnTables::~ReturnTables() {
    areas::Keep keep;
    for (const std::string& t : opened_)
        if (const int a = xb::areaOf(t)) {
            xb::dbSelectArea(a);
            xb::dbCloseArea();
        }
}

}  // namespace kx
