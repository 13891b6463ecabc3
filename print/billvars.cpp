// The print variables of the bill formats, read from the installation data.
#include "print/billvars.h"

#include <algorithm>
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

// Empty until useInstallData sets it; the empty path means no folder was chosen.
fs::path& chosenDir() {
    static fs::path dir;
    return dir;
}

// A leading minus is taken only when something follows it; the whole text, sign included, is at
// most four characters, so "-12" passes while "12345", "-" and "" fail.
bool isNumber(const std::string& s) {
    size_t i = s.size() > 1 && s[0] == '-' ? 1 : 0;
    if (i == s.size() || s.size() > 4) return false;
    for (; i < s.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
    return true;
}

// A variable name: a letter, an optional second letter, then digits; four characters.
bool isVariableName(const std::string& s) {
    // The second character decides where the digits begin: "AB12" and "A123" pass, while "ABC1"
    // and "a123" fail.
    if (s.size() != 4 || !std::isupper(static_cast<unsigned char>(s[0]))) return false;
    for (size_t i = std::isupper(static_cast<unsigned char>(s[1])) ? 2 : 1; i < s.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
    return true;
}

}  // namespace

void useInstallData(const fs::path& dir) { chosenDir() = dir; }

// The folder is searched for in order: the one set by useInstallData, then a non-empty
// KX_DATA_DIR, then the nearest folder above the executable that holds data/dictionary.csv, then
// data in the working folder; the empty path means none was found.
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

namespace {

// Reads a variable table whose first columns are lead (a report code column or none) and then
// NAME, DESCRIPTION, TYPE, SIZE, DEC and, with source, SOURCE; each row's lead cells go to row.
std::vector<BillVar> readVariableTable(const fs::path& file, const std::vector<std::string>& lead, bool source,
                                       std::vector<std::vector<std::string>>* leads) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("Bill print variables not found: " + file.string());
    std::vector<std::string> columns = lead;
    for (const char* c : {"NAME", "DESCRIPTION", "TYPE", "SIZE", "DEC"}) columns.push_back(c);
    if (source) columns.push_back("SOURCE");
    std::string header;
    for (const std::string& c : columns) header += (header.empty() ? "" : ",") + c;
    const size_t at = lead.size();
    std::vector<BillVar> vars;
    std::set<std::string> seen;
    std::vector<std::string> cells;
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        const std::string where = file.filename().string() + " line " + std::to_string(lineNo) + ": ";
        // A line whose quote is never closed stops the whole read, with the file name and line
        // number in the message.
        if (!splitCsvLine(line, cells)) throw std::runtime_error(where + "a quote is left open");
        if (lineNo == 1) {
            // The header must equal the expected columns exactly, in order and in case.
            if (cells != columns) throw std::runtime_error(where + "the columns are not " + header);
            continue;
        }
        // A blank line gives a single empty cell and is skipped; any other row must have exactly
        // one cell per column.
        if (cells.size() == 1 && cells[0].empty()) continue;
        if (cells.size() != columns.size())
            throw std::runtime_error(where + "wants " + std::to_string(columns.size()) + " columns");
        BillVar v;
        v.name = cells[at];
        v.description = cells[at + 1];
        std::string scope;
        // The lead cells, each followed by "|", form the scope, so one name may appear under
        // different report codes but not twice under the same code.
        for (size_t i = 0; i < at; ++i) scope += cells[i] + "|";
        if (!isVariableName(v.name)) throw std::runtime_error(where + "bad variable name \"" + v.name + "\"");
        if (!seen.insert(scope + v.name).second)
            throw std::runtime_error(where + "variable " + v.name + " given twice");
        if (cells[at + 2] != "C" && cells[at + 2] != "N") throw std::runtime_error(where + "type is not C or N");
        v.type = cells[at + 2][0];
        // Size and decimals go through the same check as isNumber, so each is at most four
        // characters and may be negative.
        if (!isNumber(cells[at + 3]) || !isNumber(cells[at + 4]))
            throw std::runtime_error(where + "size or decimals not a number");
        v.size = std::atoi(cells[at + 3].c_str());
        v.dec = std::atoi(cells[at + 4].c_str());
        if (source) v.source = cells[at + 5];
        // A source beginning "-:" names a feature group, whose blankGroup must be non-empty
        // lowercase letters; any other source except "" and "*" must, in both forms sourceFor
        // gives, have a colon that is neither first nor last and no "|".
        if (v.source.rfind("-:", 0) == 0) {
            const std::string g = v.blankGroup();
            if (g.empty() || !std::all_of(g.begin(), g.end(), [](char c) { return c >= 'a' && c <= 'z'; }))
                throw std::runtime_error(where + "bad feature group \"" + v.source + "\"");
        } else if (!v.source.empty() && v.source != "*")
            for (const std::string& one : {v.sourceFor(true), v.sourceFor(false)}) {
                const size_t colon = one.find(':');
                if (colon == std::string::npos || colon < 1 || colon + 1 == one.size() ||
                    one.find('|') != std::string::npos)
                    throw std::runtime_error(where + "bad source \"" + v.source + "\"");
            }
        // The lead cells are stored in the same order as vars, so leads[i] belongs to vars[i].
        if (leads) leads->emplace_back(cells.begin(), cells.begin() + long(at));
        vars.push_back(std::move(v));
    }
    if (vars.empty()) throw std::runtime_error(file.filename().string() + ": no variables");
    return vars;
}

bool isReportCode(const std::string& c) {
    return c.size() == 3 && std::all_of(c.begin(), c.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
}

}  // namespace

std::vector<BillVar> readBillVariables(const fs::path& file) { return readVariableTable(file, {}, true, nullptr); }

// Codes and variables are paired by index; each code must be three digits, or the read fails
// naming the bad code.
std::vector<ReportVar> readReportVariables(const fs::path& file) {
    std::vector<std::vector<std::string>> codes;
    std::vector<BillVar> vars = readVariableTable(file, {"CODE"}, false, &codes);
    std::vector<ReportVar> out;
    for (size_t i = 0; i < vars.size(); ++i) {
        if (!isReportCode(codes[i][0]))
            throw std::runtime_error(file.filename().string() + ": bad report code \"" + codes[i][0] + "\"");
        out.push_back({codes[i][0], std::move(vars[i])});
    }
    return out;
}

namespace {

// A table of the installation data read once a run; a failure is remembered and told again at
// each use.
template <class T>
const std::vector<T>& readOnce(const char* file, const char* what, std::vector<T> (*read)(const fs::path&)) {
    // Each element type has its own cache, so bill and report variables are held apart.
    static std::unique_ptr<std::vector<T>> vars;
    static std::string failure;
    // The read is tried only while there is neither a result nor a failure, so after a failure the
    // file is never read again and each call throws the same message.
    if (!vars && failure.empty()) {
        try {
            const fs::path dir = installDataDir();
            if (dir.empty()) throw std::runtime_error(std::string(what) + " not found: no installation data folder");
            vars = std::make_unique<std::vector<T>>(read(dir / file));
        } catch (const std::runtime_error& e) {
            failure = e.what();
        }
    }
    if (!vars) throw std::runtime_error(failure);
    return *vars;
}

}  // namespace

const std::vector<BillVar>& billVariables() {
    return readOnce("billvars.csv", "Bill print variables", readBillVariables);
}

const std::vector<ReportVar>& reportVariables() {
    return readOnce("reportvars.csv", "Report variables", readReportVariables);
}

}  // namespace kx
