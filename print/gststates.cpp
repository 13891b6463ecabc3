// The GST states of the installation data.
#include "print/gststates.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <vector>

#include "core/csv.h"
#include "print/billvars.h"
#include "runtime/value/strings.h"

namespace kx {

namespace fs = std::filesystem;

// The first line is only the header: it fixes which cells hold CHB and PORTAL, and every later row
// is read by those positions, so the columns may stand in any order. A code that appears twice
// keeps the name from its last row.
std::map<std::string, std::string> readGstStates(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("GST states not found: " + file.string());
    std::map<std::string, std::string> out;
    std::vector<std::string> cells;
    size_t code = 0, name = 0;
    std::string line;
    for (int lineNo = 1; std::getline(in, line); ++lineNo) {
        const std::string where = file.filename().string() + " line " + std::to_string(lineNo) + ": ";
        if (!splitCsvLine(line, cells)) throw std::runtime_error(where + "a quote is left open");
        if (lineNo == 1) {
            // Both positions start at the cell count, a position no cell has, so the test below
            // catches a column the header lacks.
            code = name = cells.size();
            for (size_t i = 0; i < cells.size(); ++i) {
                if (cells[i] == "CHB") code = i;
                if (cells[i] == "PORTAL") name = i;
            }
            if (code == cells.size() || name == cells.size())
                throw std::runtime_error(where + "the columns CHB and PORTAL are wanted");
            continue;
        }
        // A blank line splits into one empty cell and is passed over, wherever it stands.
        if (cells.size() == 1 && cells[0].empty()) continue;
        if (cells.size() <= std::max(code, name)) throw std::runtime_error(where + "a column is missing");
        const std::string c = xb::alltrim(cells[code]);
        // The code is trimmed before the test, so " 27 " is taken as "27"; a code such as "7" or
        // "2A" stops the whole read.
        if (c.size() != 2 || !std::isdigit(static_cast<unsigned char>(c[0])) ||
            !std::isdigit(static_cast<unsigned char>(c[1])))
            throw std::runtime_error(where + "the state code is not two digits");
        out[c] = xb::alltrim(cells[name]);
    }
    return out;
}

namespace {

// The table of the installation data; empty when it cannot be read.
const std::map<std::string, std::string>& states() {
    // Built on the first call only. A missing folder, or any runtime_error from the read, leaves
    // the table empty for the rest of the run, so each look-up answers "" instead of failing.
    static const std::map<std::string, std::string> table = [] {
        const fs::path dir = installDataDir();
        try {
            if (!dir.empty()) return readGstStates(dir / "states.csv");
        } catch (const std::runtime_error&) {
        }
        return std::map<std::string, std::string>();
    }();
    return table;
}

}  // namespace

std::string gstStateName(std::string_view code) {
    const auto it = states().find(xb::alltrim(std::string(code)));
    return it == states().end() ? std::string() : it->second;
}

std::string gstPlaceOfSupply(std::string_view code) {
    const std::string name = gstStateName(code);
    return name.empty() ? name : xb::alltrim(std::string(code)) + "-" + name;
}

}  // namespace kx
