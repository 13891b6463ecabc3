// Reading and checking the installation data of data/.
#include "tools/dorvu/dictionary.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

#include "core/csv.h"

namespace dorvu {

namespace fs = std::filesystem;

// Only ASCII A to Z and a to z are changed; other bytes pass through, whatever the locale.
std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}
std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return s;
}

int Csv::col(const std::string& name) const {
    for (size_t i = 0; i < header.size(); ++i)
        if (header[i] == name) return int(i);
    return -1;
}

// When the column is missing or the row is shorter, a reference to one static empty string is
// returned, so the result always stays valid.
const std::string& Csv::at(const Row& r, const std::string& name) const {
    static const std::string empty;
    const int c = col(name);
    return c >= 0 && size_t(c) < r.size() ? r[size_t(c)] : empty;
}

// The whole file is read in binary and parsed by readCsvText. The first row that is not blank
// becomes the header, and every later row becomes data.
Csv readCsv(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + file.string());
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string text = ss.str();
    bool open = false;
    Csv csv;
    for (Row& row : kx::readCsvText(text, &open)) {
        // A row made of one empty field is a blank line and is dropped, whether it comes before or
        // after the header.
        if (row.size() == 1 && row[0].empty()) continue;  // a blank line
        if (csv.header.empty())
            csv.header = std::move(row);
        else
            csv.rows.push_back(std::move(row));
    }
    // The parser reports through open that the text ended inside a quoted field.
    if (open) throw std::runtime_error(file.string() + ": unterminated quote");
    // Every row is padded or cut to the header's width, so column positions match the header.
    for (auto& r : csv.rows) r.resize(csv.header.size());
    return csv;
}

std::string TableDef::file() const {
    // Only cntr_dir and cntr_qzt take ".dat"; every other table takes ".dbf".
    if (name == "cntr_dir" || name == "cntr_qzt") return name + ".dat";
    return name + ".dbf";
}

namespace {

Folder folderOf(const std::string& s, const std::string& where) {
    if (s == "root") return Folder::Root;
    if (s == "prog") return Folder::Prog;
    if (s == "machine") return Folder::Machine;
    if (s == "firm") return Folder::Firm;
    if (s == "work") return Folder::Work;
    throw std::runtime_error(where + ": unknown folder \"" + s + "\"");
}

// An empty string counts as 0, and the whole string must be consumed: "12" gives 12, while "12a"
// stops after 2 of 3 characters and is rejected. Out-of-range values are rejected too.
int toInt(const std::string& s, const std::string& where) {
    try {
        size_t used = 0;
        const int v = std::stoi(s.empty() ? "0" : s, &used);
        if (used != (s.empty() ? 1 : s.size())) throw std::invalid_argument(s);
        return v;
    } catch (const std::exception&) {
        throw std::runtime_error(where + ": not a number \"" + s + "\"");
    }
}

// A table of the other edition (sys2k in an edition-A tree and so on).
bool otherEdition(const std::string& name, char edition) {
    // Only five-letter names beginning sys2 or sys5 qualify. In edition A, "sys2k" is the other
    // edition, "sys5a" is not, and "sys2" or "sys2ab" never are.
    if (name.size() != 5 || (name.rfind("sys2", 0) != 0 && name.rfind("sys5", 0) != 0)) return false;
    return upper(name.substr(4)) != std::string(1, edition);
}

}  // namespace

// The order is fixed: the constructor overwrites positions 0, 1, 3 and 4 of each sys5 row by
// index.
const std::vector<std::string>& Dictionary::sys5Columns() {
    static const std::vector<std::string> cols = {"FNAME",     "FIELD_NAME", "FIELD_TYPE", "FIELD_LEN",
                                                  "FIELD_DEC", "FNAME1",     "FLD_EXPR",   "KEYSIZE",
                                                  "KEYNAME",   "VIEWCODE",   "FNO",        "FLG"};
    return cols;
}

Dictionary::Dictionary(const fs::path& dataDir, char edition)
    : edition_(char(std::toupper(edition))), dataDir_(dataDir) {
    if (edition_ != 'A' && edition_ != 'K') throw std::runtime_error("the edition must be A or K");
    const Csv dict = readCsv(dataDir / "dictionary.csv");
    // Every sys5 column must be in the header. A missing FOLDER column reads as empty in every
    // row, which folderOf rejects.
    for (const auto& c : sys5Columns())
        if (dict.col(c) < 0) throw std::runtime_error("dictionary.csv: column " + c + " missing");
    int line = 1;
    for (const Row& r : dict.rows) {
        ++line;
        const std::string where = "dictionary.csv line " + std::to_string(line);
        const std::string name = lower(dict.at(r, "FNAME"));
        const Folder folder = folderOf(dict.at(r, "FOLDER"), where);
        if (name.empty() || name.size() > 8) throw std::runtime_error(where + ": bad table name");
        // A table is identified by name and folder: the same name in two folders gives two
        // definitions, and a table's rows need not be adjacent in the file.
        auto it = std::find_if(tables_.begin(), tables_.end(),
                               [&](const TableDef& t) { return t.name == name && t.folder == folder; });
        if (it == tables_.end()) {
            tables_.push_back(TableDef{name, folder, {}, {}});
            it = tables_.end() - 1;
        }
        xb::FieldDef f;
        f.name = upper(dict.at(r, "FIELD_NAME"));
        const std::string type = upper(dict.at(r, "FIELD_TYPE"));
        // A type longer than one letter becomes '?', which the switch below rejects.
        f.type = type.size() == 1 ? type[0] : '?';
        f.len = toInt(dict.at(r, "FIELD_LEN"), where);
        f.dec = toInt(dict.at(r, "FIELD_DEC"), where);
        if (f.name.empty() || f.name.size() > 10) throw std::runtime_error(where + ": bad field name");
        switch (f.type) {
        case 'C':
            if (f.len < 1 || f.len > 254 || f.dec != 0) throw std::runtime_error(where + ": bad C width");
            break;
        case 'N':
            // N allows 1 to 19 digits and, when there are decimals, at most len - 2 of them: width
            // 10 with 8 decimals passes, while 9 decimals fails.
            if (f.len < 1 || f.len > 19 || f.dec < 0 || (f.dec > 0 && f.dec > f.len - 2))
                throw std::runtime_error(where + ": bad N width");
            break;
        case 'D':
            // D, L and M take fixed widths whatever the file says.
            f.len = 8;
            f.dec = 0;
            break;
        case 'L':
            f.len = 1;
            f.dec = 0;
            break;
        case 'M':
            f.len = 10;
            f.dec = 0;
            break;
        default:
            throw std::runtime_error(where + ": bad field type");
        }
        // A field name may appear only once in each table.
        for (const auto& fd : it->fields)
            if (fd.name == f.name) throw std::runtime_error(where + ": field " + f.name + " twice");
        it->fields.push_back(f);
        Row s5;
        // The row copies the dictionary columns in sys5 order, then replaces table name, field
        // name, width and decimals with the checked values. A D field written with width 10 is
        // therefore recorded as 8.
        for (const auto& c : sys5Columns()) s5.push_back(dict.at(r, c));
        s5[0] = upper(s5[0]);
        s5[1] = f.name;
        s5[3] = std::to_string(f.len);
        s5[4] = std::to_string(f.dec);
        it->sys5Rows.push_back(s5);
    }

    const Csv idx = readCsv(dataDir / "indexes.csv");
    line = 1;
    for (const Row& r : idx.rows) {
        ++line;
        const std::string where = "indexes.csv line " + std::to_string(line);
        IndexDef d;
        d.table = lower(idx.at(r, "FNAME"));
        d.file = lower(idx.at(r, "INDEX_FILE"));
        d.order = toInt(idx.at(r, "ORDER_NO"), where);
        d.key = idx.at(r, "KEY_EXPR");
        const std::string ed = upper(idx.at(r, "EDITION"));
        // An empty EDITION becomes ' ', meaning the index belongs to both editions.
        d.edition = ed.empty() ? ' ' : ed[0];
        if (d.file.empty() || d.file.size() > 8 || d.key.empty()) throw std::runtime_error(where + ": bad index row");
        indexes_.push_back(d);
    }

    // Only this edition's menu file is read.
    menu_ = readCsv(dataDir / (edition_ == 'A' ? "menu_sys2a.csv" : "menu_sys2k.csv"));
    sys3_ = readCsv(dataDir / "sys3.csv");
    states_ = readCsv(dataDir / "states.csv");
    uqc_ = readCsv(dataDir / "uqc.csv");
    std::set<std::string> codes;
    for (size_t i = 0; i < uqc_.rows.size(); ++i) {
        const Row& r = uqc_.rows[i];
        const std::string code = uqc_.at(r, "CODE"), text = uqc_.at(r, "DESCRIPTION");
        const std::string where = "uqc.csv line " + std::to_string(i + 2) + ": ";
        bool capitals = code.size() == 3;
        for (char c : code) capitals = capitals && c >= 'A' && c <= 'Z';
        if (!capitals) throw std::runtime_error(where + "a unit quantity code is three capital letters");
        if (text.empty() || text.size() > 35) throw std::runtime_error(where + "a description has 1 to 35 characters");
        // The set's insert fails on a repeated code, which is how duplicates are found.
        if (!codes.insert(code).second) throw std::runtime_error(where + "code " + code + " given twice");
    }
}

char Dictionary::stateLetter(const std::string& gstCode) const {
    for (const Row& r : states_.rows)
        if (states_.at(r, "CHB") == gstCode && states_.at(r, "VN").size() == 2) return states_.at(r, "VN")[1];
    return 0;
}

std::vector<const TableDef*> Dictionary::tables(Folder f) const {
    std::vector<const TableDef*> out;
    for (const auto& t : tables_)
        if (t.folder == f && !otherEdition(t.name, edition_)) out.push_back(&t);
    return out;
}

const TableDef* Dictionary::table(Folder f, const std::string& name) const {
    // The name asked for is lower-cased, so any case finds the table.
    for (const auto& t : tables_)
        if (t.folder == f && t.name == lower(name)) return &t;
    return nullptr;
}

std::vector<IndexDef> Dictionary::indexes(const std::string& table) const {
    std::vector<IndexDef> out;
    for (const auto& d : indexes_)
        if (d.table == lower(table) && (d.edition == ' ' || d.edition == edition_)) out.push_back(d);
    // The stable sort keeps file order among indexes with equal order numbers.
    std::stable_sort(out.begin(), out.end(), [](const IndexDef& a, const IndexDef& b) { return a.order < b.order; });
    return out;
}

std::vector<Row> Dictionary::sys5Rows() const {
    std::vector<Row> out;
    for (const auto& t : tables_) {
        if (t.folder == Folder::Machine || otherEdition(t.name, edition_)) continue;
        // A table kept in two folders (a template and its copy) is described once.
        bool seen = false;
        for (const auto& r : out)
            if (r[0] == upper(t.name)) {
                seen = true;
                break;
            }
        if (seen) continue;
        for (const auto& r : t.sys5Rows) out.push_back(r);
    }
    return out;
}

}  // namespace dorvu
