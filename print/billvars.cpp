// The print variables of the bill formats, read from the installation data.
#include "print/billvars.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>
#include <stdexcept>
#include <system_error>

#include "core/csv.h"

namespace kx {

namespace fs = std::filesystem;

namespace {

fs::path& chosenDir() {
    static fs::path dir;
    return dir;
}

bool isNumber(const std::string& s) {
    size_t i = s.size() > 1 && s[0] == '-' ? 1 : 0;
    if (i == s.size() || s.size() > 4) return false;
    for (; i < s.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
    return true;
}

// A variable name: a letter, an optional second letter, then digits; four characters.
bool isVariableName(const std::string& s) {
    if (s.size() != 4 || !std::isupper(static_cast<unsigned char>(s[0]))) return false;
    for (size_t i = std::isupper(static_cast<unsigned char>(s[1])) ? 2 : 1; i < s.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
    return true;
}

}  // namespace

void useInstallData(const fs::path& dir) { chosenDir() = dir; }

fs::path installDataDir() {
    if (!chosenDir().empty()) return chosenDir();
    if (const char* p = std::getenv("KX_DATA_DIR"); p && *p) return p;
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec)
        for (fs::path dir = exe.parent_path(); !dir.empty() && dir != dir.root_path(); dir = dir.parent_path())
            if (fs::exists(dir / "data" / "dictionary.csv", ec)) return dir / "data";
    if (fs::exists("data/dictionary.csv", ec)) return fs::absolute("data", ec);
    return {};
}

std::vector<BillVar> readBillVariables(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("Bill print variables not found: " + file.string());
    const std::vector<std::string> columns = {"NAME", "DESCRIPTION", "TYPE", "SIZE", "DEC", "SOURCE"};
    std::vector<BillVar> vars;
    std::set<std::string> seen;
    std::vector<std::string> cells;
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        const std::string where = file.filename().string() + " line " + std::to_string(lineNo) + ": ";
        if (!splitCsvLine(line, cells)) throw std::runtime_error(where + "a quote is left open");
        if (lineNo == 1) {
            if (cells != columns)
                throw std::runtime_error(where + "the columns are not NAME,DESCRIPTION,TYPE,SIZE,DEC,SOURCE");
            continue;
        }
        if (cells.size() == 1 && cells[0].empty()) continue;
        if (cells.size() != columns.size()) throw std::runtime_error(where + "wants 6 columns");
        BillVar v;
        v.name = cells[0];
        v.description = cells[1];
        if (!isVariableName(v.name)) throw std::runtime_error(where + "bad variable name \"" + v.name + "\"");
        if (!seen.insert(v.name).second) throw std::runtime_error(where + "variable " + v.name + " given twice");
        if (cells[2] != "C" && cells[2] != "N") throw std::runtime_error(where + "type is not C or N");
        v.type = cells[2][0];
        if (!isNumber(cells[3]) || !isNumber(cells[4]))
            throw std::runtime_error(where + "size or decimals not a number");
        v.size = std::atoi(cells[3].c_str());
        v.dec = std::atoi(cells[4].c_str());
        v.source = cells[5];
        if (!v.source.empty() && v.source != "*")
            for (const std::string& one : {v.sourceFor(true), v.sourceFor(false)}) {
                const size_t colon = one.find(':');
                if (colon == std::string::npos || colon < 1 || colon + 1 == one.size() ||
                    one.find('|') != std::string::npos)
                    throw std::runtime_error(where + "bad source \"" + v.source + "\"");
            }
        vars.push_back(std::move(v));
    }
    if (vars.empty()) throw std::runtime_error(file.filename().string() + ": no variables");
    return vars;
}

const std::vector<BillVar>& billVariables() {
    // Read once a run; a failure is remembered and told again at each use.
    static std::unique_ptr<std::vector<BillVar>> vars;
    static std::string failure;
    if (!vars && failure.empty()) {
        try {
            const fs::path dir = installDataDir();
            if (dir.empty()) throw std::runtime_error("Bill print variables not found: no installation data folder");
            vars = std::make_unique<std::vector<BillVar>>(readBillVariables(dir / "billvars.csv"));
        } catch (const std::runtime_error& e) {
            failure = e.what();
        }
    }
    if (!vars) throw std::runtime_error(failure);
    return *vars;
}

}  // namespace kx
