// Import layouts, their mappings, the loading of source files and the cell expressions.
#include "backoffice/imports.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/csv.h"
#include "core/fields.h"
#include "core/folders.h"
#include "core/locking.h"
#include "core/split.h"
#include "core/tables.h"
#include "core/workareas.h"
#include "core/xlsx.h"
#include "masters/codebook.h"
#include "runtime/dbf/dbf.h"
#include "runtime/err/error.h"
#include "runtime/expr/expr.h"
#include "runtime/sys/paths.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"

namespace kx {

using xb::Value;

namespace {

// The code-book kind of external data formats (the first character of the head's VN).
constexpr char kExternalKind = '\xA0';
// Width of each of the three stored pieces FLDNO1, FLDNO2 and FLDNO3 of a mapping's cell text;
// saveMapping cuts at multiples of it and readMapping joins at the same offsets, so all cells
// together may hold at most 3 × 254 = 762 characters.
constexpr size_t kCellPiece = 254;

std::string upperOf(std::string s) {
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The first row of a record-type field: a letter counts as its code minus 55, a digit as its
// value, 0 as 1.
int firstRowOf(const std::string& t) {
    // Example: "D" gives 68 - 55 = 13, "d" is upper-cased first and gives the same, "4" gives 4,
    // and an empty text or "0" falls to 1.
    const std::string s = xb::alltrim(t);
    int n = 0;
    if (!s.empty() && std::isalpha(static_cast<unsigned char>(s[0])))
        n = std::toupper(static_cast<unsigned char>(s[0])) - 55;
    else
        n = std::atoi(s.c_str());
    return n <= 0 ? 1 : n;
}

// Splits recType on "!". A posting format holds "delim!first"; any other format holds
// "header!detail!footer!delim!first!sixth". For example "H!D!F!;!2" gives header "H", detail "D",
// footer "F", delimiter ';' and first row 2. Missing pieces read as empty, and an empty delimiter
// falls back to a comma.
void readRecordType(ImportFormat& f) {
    const std::vector<std::string> p = split(xb::rtrim(f.recType), '!');
    auto at = [&](size_t i) { return i < p.size() ? xb::alltrim(p[i]) : std::string(); };
    std::string delim, first;
    if (f.posting) {
        delim = at(0);
        first = at(1);
    } else {
        f.header = at(0);
        f.detail = at(1);
        f.footer = at(2);
        delim = at(3);
        first = at(4);
        f.sixth = at(5);
    }
    f.delim = delim.empty() ? ',' : delim[0];
    f.firstRow = firstRowOf(first);
}

// Reads the current sysmain row, so the caller must have it selected and positioned. The letter is
// the second character of VN, the text-source flag holds unless CH1 is "0", and the posting flag
// needs CH2 "1".
ImportFormat formatOfRow() {
    ImportFormat f;
    f.letter = ftext("VN").substr(1, 1);
    f.name = ftextTrim("VV");
    f.textSource = ftext("CH1") != "0";
    f.posting = ftext("CH2") == "1";
    f.recType = ftextTrim("MCN2");
    f.keyColumn = int(fnum("MCN14"));
    readRecordType(f);
    return f;
}

// Opens extsub of the data root for the life of the guard unless it is open, selected.
class ExtsubOpen {
public:
    // The area is closed again only when this guard opened it; an extsub already open stays open.
    ExtsubOpen() {
        area_ = xb::areaOf("extsub");
        if (area_ == 0) {
            const std::string file = folders::zdi() + "\\extsub";
            if (openTable(0, file, "extsub", {file})) {
                area_ = xb::currentArea();
                opened_ = true;
            }
        }
        if (area_) {
            xb::dbSelectArea(area_);
            xb::dbSetOrder(1);
        }
    }
    ~ExtsubOpen() {
        if (opened_) {
            xb::dbSelectArea(area_);
            xb::dbCloseArea();
        }
    }
    ExtsubOpen(const ExtsubOpen&) = delete;
    ExtsubOpen& operator=(const ExtsubOpen&) = delete;
    bool ok() const { return area_ != 0; }

private:
    // Zero when extsub was neither open nor could be opened, which ok() reports.
    int area_ = 0;
    bool opened_ = false;
};

// Zero-padded 1-based cell number for messages: index 0 gives "001", index 11 gives "012".
std::string cellNumber(size_t i) { return xb::strZero(double(i + 1), 3); }

// Comma-joined cell text exactly as stored; readMapping splits on the same comma, which is why a
// cell may not contain one.
std::string joinCells(const ImportMapping& m) {
    std::string all;
    for (size_t i = 0; i < m.cells.size(); ++i) all += (i ? "," : "") + m.cells[i];
    return all;
}

std::string joinArray(const auto& a) {
    std::string out;
    for (size_t i = 0; i < a.size(); ++i) out += (i ? "," : "") + xb::alltrim(a[i]);
    return out;
}

bool isLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

// A text as a number when it is one ("5,000.00" counts, thousands marks dropped); an empty text
// is 0.
bool numberOfImports(const std::string& text, double& out) {
    // Thousands marks are dropped before parsing, so "5,000.00" becomes "5000.00" and reads as
    // 5000.
    std::string t;
    for (char c : xb::alltrim(text))
        if (c != ',') t += c;
    if (t.empty()) {
        out = 0;
        return true;
    }
    char* end = nullptr;
    out = std::strtod(t.c_str(), &end);
    // The whole text must be consumed, and a leading letter is refused so that words strtod would
    // accept, such as "inf" or "nan", stay texts.
    return end && *end == '\0' && !isLetter(t[0]);
}

// A text that is not wholly a number still yields its leading numeric part: "12kg" gives 12 and
// "abc" gives 0.
double numberOrZero(const std::string& text) {
    double v = 0;
    return numberOfImports(text, v) ? v : std::strtod(xb::alltrim(text).c_str(), nullptr);
}

// A column reference at s[pos]: "n", "t>n", with an optional "!x"; pos moves past it.
bool readRef(const std::string& s, size_t& pos, int& file, int& column) {
    // Reads a run of digits into v; returns false when none is at pos, leaving pos unmoved.
    auto digits = [&](int& v) {
        const size_t b = pos;
        while (pos < s.size() && std::isdigit(static_cast<unsigned char>(s[pos]))) ++pos;
        if (pos == b) return false;
        v = std::atoi(s.substr(b, pos - b).c_str());
        return true;
    };
    int a = 0;
    if (!digits(a)) return false;
    file = 1;
    column = a;
    // With "t>n" the first number is the file, so "3>7" is column 7 of file 3, while a bare "7" is
    // column 7 of file 1.
    if (pos < s.size() && s[pos] == '>') {
        ++pos;
        file = a;
        if (!digits(column)) return false;
    }
    // A "!" followed by a letter is skipped over and not kept.
    if (pos + 1 < s.size() && s[pos] == '!' && isLetter(s[pos + 1])) pos += 2;
    // Files outside 1..6 are refused even though pos has already moved past the reference.
    return file >= 1 && file <= 6;
}

// True only when the trimmed text is one reference and nothing more, so "3>7" passes and "3>7+1"
// fails.
bool wholeRef(const std::string& s, int& file, int& column) {
    size_t pos = 0;
    return readRef(xb::alltrim(s), pos, file, column) && pos == xb::alltrim(s).size();
}

// Value column of table file (1 main) in the current rows.
std::string refValue(const ImportRows& rows, size_t i, int file, int column) {
    // Returns an empty text for any reference that cannot name a cell: a bad column or file, a
    // missing row, or a column past the row's end.
    if (column < 1 || file < 1 || file > 6) return {};
    const size_t t = size_t(file - 1);
    const std::vector<std::string>* row = nullptr;
    if (t == 0) {
        if (i < rows.tables[0].size()) row = &rows.tables[0][i];
    } else if (i < rows.keys[0].size()) {
        const auto it = rows.byKey[t].find(rows.keys[0][i]);
        if (it != rows.byKey[t].end()) row = &rows.tables[t][it->second];
    } else if (!rows.tables[t].empty()) {
        row = &rows.tables[t][0];
    }
    if (!row || size_t(column) > row->size()) return {};
    return (*row)[size_t(column - 1)];
}

std::string fmtNumber(double v, int width, int decimals) {
    char b[64];
    std::snprintf(b, sizeof b, "%*.*f", width, decimals, v);
    return b;
}

// Four decimals with trailing zeros and the point dropped: 2.5 gives "2.5", 3 gives "3", and
// -0.00001 prints "-0.0000", trims to "-0" and is returned as "0".
std::string plainNumber(double v) {
    char b[64];
    std::snprintf(b, sizeof b, "%.4f", v);
    std::string s = b;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s == "-0" ? "0" : s;
}

// Left-pads to two characters: "5" gives "05", while "12" and "123" pass unchanged.
std::string pad2(const std::string& s) { return s.size() < 2 ? std::string(2 - s.size(), '0') + s : s; }

// Only a two-digit year is widened: "24" gives "2024".
std::string year4(const std::string& y) { return y.size() == 2 ? "20" + y : y; }

// d/m/y (or m/d/y when monthFirst) with "-" and "." read as "/".
std::string slashDate(std::string v, bool monthFirst) {
    for (char& c : v)
        if (c == '-' || c == '.') c = '/';
    const size_t sp = v.find(' ');
    // Anything from the first space on, such as a time, is cut off.
    if (sp != std::string::npos) v.resize(sp);
    const std::vector<std::string> p = split(v, '/');
    // With fewer than three parts the text comes back only with its separators turned to "/" and
    // its time cut, not reordered.
    if (p.size() < 3) return v;
    // Example: "5-3-24 10:00" becomes "5/3/24", read day first as d 5, m 3 and y 24, giving
    // "20240305".
    const std::string d = monthFirst ? p[1] : p[0], m = monthFirst ? p[0] : p[1];
    return year4(p[2]) + pad2(m) + pad2(d);
}

}  // namespace

// Lists every live external-format code-book row with both CH1 and CH4 set to "1"; since CH1 is
// "1", each listed format is a text source. Returns an empty list when sysmain is not open.
std::vector<ImportFormat> importFormats() {
    std::vector<ImportFormat> out;
    areas::Keep keep;
    const int area = xb::areaOf("sysmain");
    if (area == 0) return out;
    keep.keep(area);
    xb::dbSelectArea(area);
    xb::dbSetOrder(1);
    const std::string kind(1, kExternalKind);
    // The seek lands on the first code-book row of the external kind, and the loop stops at the
    // first row of another kind.
    for (xb::dbSeek(Value::str(kind), 1); !xb::eof() && ftext("VN").substr(0, 1) == kind; xb::dbSkip())
        if (!xb::deleted() && ftext("CH1") == "1" && ftext("CH4") == "1") out.push_back(formatOfRow());
    return out;
}

bool readImportFormat(const std::string& letter, ImportFormat& f) {
    areas::Keep keep;
    const int area = xb::areaOf("sysmain");
    if (area == 0 || letter.empty()) return false;
    keep.keep(area);
    xb::dbSelectArea(area);
    xb::dbSetOrder(1);
    // Only the first character of letter is used; a deleted row counts as not found.
    if (!xb::dbSeek(Value::str(std::string(1, kExternalKind) + letter.substr(0, 1)), 0) || xb::deleted()) return false;
    f = formatOfRow();
    return true;
}

// A format with no record type cannot be split into delimiter and first row, so it is refused
// until it is saved again.
std::string formatRefusal(const ImportFormat& f) {
    if (xb::alltrim(f.recType).empty()) return "Open ,modify and resave the format before using it as per csvfile";
    return {};
}

// Example: letter "B", option "S", a text source and not posting give "BS10".
std::string mappingKey(const ImportFormat& f, const std::string& option) {
    return f.letter + option + (f.textSource ? "1" : "0") + (f.posting ? "1" : "0");
}

bool readMapping(const std::string& key, ImportMapping& m) {
    // Cleared first, so a failed read leaves an empty mapping rather than the caller's old one.
    m = ImportMapping{};
    areas::Keep keep;
    ExtsubOpen ext;
    if (!ext.ok() || !xb::dbSeek(Value::str(key), 0) || xb::deleted()) return false;
    // Stored comma lists are spread over the fixed slots; extra entries are dropped and missing
    // ones stay empty.
    const std::vector<std::string> files = split(ftextTrim("FILENAME"), ',');
    for (size_t i = 0; i < m.files.size() && i < files.size(); ++i) m.files[i] = xb::alltrim(files[i]);
    const std::vector<std::string> keys = split(ftextTrim("KEYFIELD"), ',');
    for (size_t i = 0; i < m.keys.size() && i < keys.size(); ++i) m.keys[i] = xb::alltrim(keys[i]);
    m.recFilt = ftextTrim("RECFILT");
    m.recType = ftextTrim("RECTYPE");
    // The pieces are cut at 254 characters: joined again without the padding of the first two.
    const std::string joined =
        xb::padr(ftext("FLDNO1"), kCellPiece) + xb::padr(ftext("FLDNO2"), kCellPiece) + ftextRtrim("FLDNO3");
    const std::vector<std::string> parts = split(xb::rtrim(joined), ',');
    for (size_t i = 0; i < m.cells.size() && i < parts.size(); ++i) m.cells[i] = xb::alltrim(parts[i]);
    return true;
}

// Checks each cell in order and returns the first refusal: a comma, then a cell that does not
// compile, and finally the total joined length.
std::string mappingRefusal(const ImportMapping& m) {
    for (size_t i = 0; i < m.cells.size(); ++i) {
        // A comma inside a cell would split it into two cells on the next read and shift every
        // later cell.
        if (m.cells[i].find(',') != std::string::npos) return "Comma not allowed: in mfld" + cellNumber(i);
        CellExpr c;
        std::string error;
        if (!c.compile(m.cells[i], error)) return "Invalid expression in cell " + cellNumber(i);
    }
    if (joinCells(m).size() > 3 * kCellPiece)
        return "The cells pass " + std::to_string(3 * kCellPiece) + " characters: shorten them";
    return {};
}

std::string saveMapping(const std::string& key, const ImportMapping& m) {
    std::string refusal = mappingRefusal(m);
    if (!refusal.empty()) return refusal;
    const std::string files = joinArray(m.files), keys = joinArray(m.keys);
    // Every check runs before the lock, so a refusal writes nothing.
    if (files.size() > 100 || keys.size() > 60 || m.recFilt.size() > 100 || m.recType.size() > 25)
        return "File names or keys too long: nothing saved";
    areas::Keep keep;
    ExtsubOpen ext;
    if (!ext.ok()) return "Cannot open " + folders::zdi() + "\\extsub";
    const std::string cells = joinCells(m);
    FILELOCK();
    seekImportRow(key);
    xb::fieldPut("FILENAME", Value::str(files));
    xb::fieldPut("KEYFIELD", Value::str(keys));
    xb::fieldPut("RECFILT", Value::str(m.recFilt));
    xb::fieldPut("RECTYPE", Value::str(m.recType));
    // Example: 600 characters of cells are stored as 254 in FLDNO1, 254 in FLDNO2 and the last 92
    // in FLDNO3.
    xb::fieldPut("FLDNO1", Value::str(cells.substr(0, std::min(cells.size(), kCellPiece))));
    xb::fieldPut("FLDNO2", Value::str(cells.size() > kCellPiece ? cells.substr(kCellPiece, kCellPiece) : ""));
    xb::fieldPut("FLDNO3", Value::str(cells.size() > 2 * kCellPiece ? cells.substr(2 * kCellPiece) : ""));
    xb::dbCommit();
    xb::dbUnlock();
    return {};
}

// Reads a DBF file into text cells, field n as column n. Deleted records are skipped, so a
// record's place in the list counts live records only.
std::string readSourceRecords(const std::string& hostFile, std::vector<std::vector<std::string>>& records) {
    records.clear();
    const std::filesystem::path p(hostFile);
    const std::string name = p.filename().string();
    std::error_code ec;
    if (hostFile.empty() || !std::filesystem::is_regular_file(p, ec)) return "File " + name + " not found ";
    // Files outside the data folders are refused before they are opened.
    if (!xb::insideDataTree(p)) return "Only files of the data folders are read: " + name;
    areas::Keep keep;
    // Selecting area 0 asks for a free work area, so the source opens under the alias IMPSRC
    // without disturbing open tables.
    xb::dbSelectArea(0);
    if (!xb::dbUseArea(true, xb::dosPath(p), "IMPSRC", 1, true) || !xb::used()) return "File " + name + " not found ";
    const int fields = xb::fieldCount();
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        if (xb::deleted()) continue;
        std::vector<std::string> cells;
        for (int i = 1; i <= fields; ++i) {
            const Value v = xb::fieldGet(i);
            // Cells are text whatever the field type: an empty date gives "", a date gives its
            // eight-digit year-month-day form, a number goes through plainNumber, a logical gives
            // "T" or "F", and text is trimmed.
            if (v.isDate())
                cells.push_back(v.j() == 0 ? std::string() : xb::dateToDtos(v.j()));
            else if (v.isNum())
                cells.push_back(plainNumber(v.n()));
            else if (v.isLogic())
                cells.push_back(v.l() ? "T" : "F");
            else
                cells.push_back(v.isStr() ? xb::alltrim(v.s()) : std::string());
        }
        records.push_back(std::move(cells));
    }
    xb::dbCloseArea();
    return {};
}

// Returns 16 hex digits, or an empty text when the file cannot be opened, which loadImport reports
// as not found.
std::string importFileIdentity(const std::string& hostFile) {
    std::ifstream in(hostFile, std::ios::binary);
    if (!in) return {};
    // FNV-1a over the bytes, with the length: the same bytes are the same statement.
    uint64_t h = 1469598103934665603ULL, n = 0;
    char buf[65536];
    // The gcount test keeps the last partial buffer, which read() reports as a failure even though
    // bytes arrived.
    while (in.read(buf, sizeof buf) || in.gcount() > 0) {
        const std::streamsize got = in.gcount();
        for (std::streamsize k = 0; k < got; ++k) {
            h ^= static_cast<unsigned char>(buf[k]);
            h *= 1099511628211ULL;
        }
        n += uint64_t(got);
    }
    char out[40];
    // The byte count is mixed into the hash, so files of different length are told apart even when
    // their hashes match.
    std::snprintf(out, sizeof out, "%016llX", static_cast<unsigned long long>(h ^ (n * 0x9E3779B97F4A7C15ULL)));
    return out;
}

// Fills rows from the format's sources. rows.tables[0] is the main table and 1..5 are sub tables
// indexed by key in byKey; slot 6 of the mapping's files is the mixed document file. A non-empty
// mainFile replaces the mapping's first file. A non-empty return is a refusal.
std::string loadImport(const ImportFormat& f, const ImportMapping& m, const std::string& mainFile, ImportRows& rows) {
    rows = ImportRows{};
    rows.delim = f.delim;
    // The files the mapping names are stored text: only files of the data folders are read.
    std::string outside;
    auto hostOf = [&](const std::string& dos) {
        if (xb::alltrim(dos).empty()) return std::string();
        const std::filesystem::path host = xb::hostPath(xb::alltrim(dos));
        std::error_code ec;
        if (!host.empty() && std::filesystem::exists(host, ec) && !xb::insideDataTree(host)) {
            if (outside.empty()) outside = "Only files of the data folders are read: " + xb::alltrim(dos);
            return std::string();
        }
        return host.string();
    };
    // Every named file is checked before any is read, so a file outside the data folders refuses
    // the whole load with nothing half-filled. Slot 0 is skipped when mainFile replaces it.
    for (size_t t = mainFile.empty() ? 0 : 1; t < m.files.size(); ++t) hostOf(m.files[t]);
    if (!outside.empty()) return outside;
    // The key column of a posting format's main table comes from the format itself; any other
    // table takes the number before "!" in its mapping key.
    auto keyColumn = [&](size_t t) {
        if (t == 0 && f.posting && f.keyColumn > 0) return f.keyColumn;
        return std::atoi(split(m.keys[t], '!')[0].c_str());
    };
    // Each row's key is its trimmed key-column cell, or an empty text when the column is zero or
    // past the row's end.
    auto addCells = [&](size_t t, std::vector<std::string> cells, size_t lineNo) {
        const int kc = keyColumn(t);
        const std::string key = kc > 0 && size_t(kc) <= cells.size() ? xb::alltrim(cells[size_t(kc - 1)]) : "";
        if (t > 0) rows.byKey[t].emplace(key, rows.tables[t].size());  // the sub tables are sought
        rows.keys[t].push_back(key);
        rows.tables[t].push_back(std::move(cells));
        if (t == 0) rows.mainLines.push_back(lineNo);
    };
    std::vector<size_t> lack;  // the lines of the file last read that the code page could not hold
    // Splits one line into cells and records, by main-row index, the lines whose characters the
    // code page could not hold.
    auto add = [&](size_t t, const std::string& line, size_t lineNo) {
        std::vector<std::string> cells;
        splitCsvLine(line, cells, f.delim);
        if (t == 0 && std::find(lack.begin(), lack.end(), lineNo) != lack.end())
            rows.lacking.insert(rows.tables[0].size());
        addCells(t, std::move(cells), lineNo);
    };
    std::vector<std::string> lines;
    // With no mainFile the mapping's first file is used; hostOf gives "" for a blank name or one
    // outside the data folders.
    const std::string main = !mainFile.empty() ? mainFile : hostOf(m.files[0]);
    // The rows of a posting format are logged by the identity of the file they came from.
    auto identify = [&]() -> std::string {
        if (!f.posting) return {};
        rows.mainFile = main;
        rows.fileId = importFileIdentity(main);
        if (rows.fileId.empty()) return "File " + std::filesystem::path(main).filename().string() + " not found ";
        return {};
    };
    // A DBF main table that is missing is a refusal, while sub tables without a name are simply
    // skipped.
    if (!f.textSource) {
        // DBF tables: the main table (and the sub tables named) record by record, field n as
        // column n, each row's number its record's place among the live ones.
        for (size_t t = 0; t < 6; ++t) {
            const std::string file = t == 0 ? main : hostOf(m.files[t]);
            if (t > 0 && file.empty()) continue;
            std::vector<std::vector<std::string>> records;
            std::string refusal = readSourceRecords(file, records);
            if (!refusal.empty()) return refusal;
            for (size_t i = 0; i < records.size(); ++i) addCells(t, std::move(records[i]), i + 1);
        }
        return identify();
    }
    if (f.posting) {
        std::string refusal = readSourceLines(main, f.delim, lines, &lack);
        if (!refusal.empty()) return refusal;
        // Example: firstRow 4 starts at lines[3], the fourth line, and the row number kept is the
        // 1-based file line, not the row's place in the table.
        for (size_t i = size_t(f.firstRow - 1); i < lines.size(); ++i)
            if (!xb::alltrim(lines[i]).empty()) add(0, lines[i], i + 1);
        return identify();
    }
    // A document format: the mix file split by the record letters, then the main and sub files.
    const std::string mix = hostOf(m.files[6]);
    if (!mix.empty()) {
        std::string refusal = readSourceLines(mix, f.delim, lines, &lack);
        if (!refusal.empty()) return refusal;
        for (size_t i = 0; i < lines.size(); ++i) {
            const std::string& l = lines[i];
            if (xb::alltrim(l).empty()) continue;
            const std::string first = l.substr(0, 1);
            const size_t n = i + 1;
            if (f.header.empty() ? n == size_t(f.firstRow) : first == f.header) add(0, l, n);
            if (f.header.empty() && n == size_t(f.firstRow)) add(1, l, n);
            if (f.detail.empty() ? n > size_t(f.firstRow) : first == f.detail) add(1, l, n);
            if (!f.footer.empty() && first == f.footer) add(2, l, n);
            if (!f.sixth.empty() && first == f.sixth) add(3, l, n);
        }
    }
    // The separate main and sub files are then read as well, added after any rows the mix file
    // gave; files that do not exist are skipped without a refusal.
    for (size_t t = 0; t < 6; ++t) {
        const std::string file = t == 0 ? main : hostOf(m.files[t]);
        if (file.empty() || !std::filesystem::exists(file)) continue;
        std::string refusal = readSourceLines(file, f.delim, lines, &lack);
        if (!refusal.empty()) return refusal;
        for (size_t i = 0; i < lines.size(); ++i)
            if (!xb::alltrim(lines[i]).empty()) add(t, lines[i], i + 1);
    }
    return {};
}

// Returns the code of the live master row whose upper-cased name matches name in its first 35
// characters, or adds a row with the next free code. On failure it returns "" and why holds the
// reason.
std::string importMasterCode(const ImportMaster& m, const std::string& name, std::string& why) {
    why.clear();
    areas::Keep keep;
    // The comma operator sets why and then returns the empty text.
    if (m.kind.size() != 1 || !keep.select(m.table)) return why = "Master table " + m.table + " not open", "";
    const std::string wanted = upperOf(xb::alltrim(name));
    auto sameKind = [&](const std::string& code) { return !code.empty() && code.substr(0, 1) == m.kind; };
    std::string found;
    for (xb::dbGoTop(); !xb::eof() && found.empty(); xb::dbSkip()) {
        if (xb::deleted()) continue;
        const std::string code = ftextTrim(m.codeField), own = upperOf(ftextTrim(m.nameField));
        if (sameKind(code) && own.substr(0, 5) == wanted.substr(0, 5) && own.substr(0, 35) == wanted.substr(0, 35))
            found = code;
    }
    if (!found.empty()) return found;
    // The lock is taken only when a new code is needed; the Release destructor unlocks on every
    // return after this point, the refusal below included.
    FILELOCK();
    struct Release {
        ~Release() { UN_LOCK(); }
    } release;
    int last = 0;
    {
        // The scan includes deleted rows so a new code never repeats one a deleted row still
        // holds.
        DeletedVisible show;  // a deleted row's code may still be named
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
            const std::string code = ftextTrim(m.codeField);
            // Only codes of exactly kind plus four digits count. Example: with "S0041" the highest
            // code of kind "S", the new code is "S0042".
            if (sameKind(code) && code.size() == 5 && std::all_of(code.begin() + 1, code.end(), ::isdigit))
                last = std::max(last, std::atoi(code.c_str() + 1));
        }
    }
    if (last >= 9999) return why = "No codes left of kind " + m.kind, "";
    const std::string code = m.kind + xb::strZero(double(last + 1), 4);
    ADDREC();
    xb::fieldPut(m.codeField, Value::str(code));
    xb::fieldPut(m.nameField, Value::str(xb::left(xb::alltrim(name), 35)));
    // The EXT_FLG mark is set only when the table has that field.
    if (xb::fieldPos("EXT_FLG") > 0) xb::fieldPut("EXT_FLG", Value::str("Y"));
    xb::dbCommit();
    return code;
}

// Looks up the linked code in ilink by format letter and link kind, and returns its CIC field
// trimmed; a missing table, index or row gives "".
std::string importLink(const std::string& format, char kind, const std::string& value) {
    areas::Keep keep;
    areas::OpenIfNeeded ilink("ilink", "ilink");
    if (format.empty() || !keep.select("ilink") || xb::ordCount() < 1) return {};
    xb::dbSetOrder(1);
    // Example: format "B", kind 'A' and value "X1" seek "BA" padded to 5 and "X1" padded to 20.
    const std::string key = xb::padr(format.substr(0, 1) + std::string(1, kind), 5) + xb::padr(value, 20);
    if (!xb::dbSeek(Value::str(key), 0) || xb::deleted()) return {};
    return ftextTrim("CIC");
}

// Works out one cell for row i: the expression value, then, for a master, its code in place of the
// name, and for link kinds A, B or C the linked code in out.linked. False means error holds why.
bool getValue(const CellExpr& cell, const ImportRows& rows, size_t i, const CellAsk& ask, CellResult& out,
              std::string& error) {
    out = CellResult{};
    const bool master = !ask.master.table.empty();
    // A master's code is a text whatever the target.
    if (!cell.value(rows, i, ask.numeric && !master, out.value, error)) return false;
    if (master && !cell.empty()) {
        const std::string name = out.value.isStr() ? xb::alltrim(out.value.s()) : std::string();
        // An empty name keeps the empty value and neither seeks nor adds a master row.
        if (!name.empty()) {
            const std::string code = importMasterCode(ask.master, name, error);
            if (code.empty()) return false;
            out.value = Value::str(code);
        }
    }
    const std::string link = xb::upper(xb::left(ask.link, 1));
    if (link == "A" || link == "B" || link == "C") {
        // A number is linked by its plainNumber text, so 12.50 seeks "12.5".
        const std::string v = out.value.isStr() ? xb::alltrim(out.value.s()) : plainNumber(out.value.n());
        out.linked = importLink(ask.format, link[0], v);
    }
    return true;
}

// --- cell expressions ---------------------------------------------------------------------------

bool CellExpr::compile(const std::string& raw, std::string& error) {
    *this = CellExpr{};
    // An empty cell stays Form::None and compiles without error.
    const std::string text = xb::alltrim(raw);
    if (text.empty()) return true;
    const char first = text[0];
    const std::string rest = text.substr(1);
    // A "*" form is a constant of at most 20 characters; with a "~" it translates column values
    // instead, so "*3~A=1~B=2" gives "1" for "A" in column 3.
    if (first == '*') {
        if (rest.find('~') == std::string::npos) {
            form_ = Form::Constant;
            constant_ = rest.substr(0, 20);
            return true;
        }
        const std::vector<std::string> p = split(rest, '~');
        if (!wholeRef(p[0], ref_.file, ref_.column)) {
            error = "no column before ~";
            return false;
        }
        form_ = Form::Translate;
        for (size_t i = 1; i < p.size(); ++i) {
            const size_t eq = p[i].find('=');
            // Pairs without "=" are ignored, not refused.
            if (eq == std::string::npos) continue;
            pairs_.emplace_back(p[i].substr(0, eq), p[i].substr(eq + 1));
        }
        return true;
    }
    if (first == '#') {
        const std::vector<std::string> p = split(rest, '~');
        if (p.size() < 3 || !wholeRef(p[0], ref_.file, ref_.column)) {
            error = "a substring needs column~start~length";
            return false;
        }
        form_ = Form::Substring;
        // Example: "#3~2~4" takes four characters of column 3 from the second. A start below 1
        // becomes 1 and a negative length 0.
        start_ = std::max(1, std::atoi(p[1].c_str()));
        length_ = std::max(0, std::atoi(p[2].c_str()));
        return true;
    }
    // "%3" keeps the letters of column 3 and "@3" its digits.
    if (first == '%' || first == '@') {
        if (!wholeRef(rest, ref_.file, ref_.column)) {
            error = "no column";
            return false;
        }
        form_ = first == '%' ? Form::Letters : Form::Digits;
        return true;
    }
    // An expression, then after "~" the look-up file, the look-up column, a part not used and
    // the output type.
    const std::vector<std::string> p = split(text, '~');
    // An empty look-up part means no look-up; a look-up needs a file from 1 to 5 and a valid
    // column.
    if (p.size() > 1 && !xb::alltrim(p[1]).empty()) {
        lookupFile_ = std::atoi(p[1].c_str());
        if (lookupFile_ < 1 || lookupFile_ > 5) {
            error = "look-up file 1 to 5";
            return false;
        }
        if (p.size() < 3 || !wholeRef(p[2], lookupColumn_.file, lookupColumn_.column)) {
            error = "no look-up column";
            return false;
        }
    }
    if (p.size() > 4) outType_ = upperOf(xb::alltrim(p[4]));
    const std::string& e = p[0];
    std::string body, params;
    bool other = false, afterSlash = false;
    for (size_t pos = 0; pos < e.size();) {
        const char c = e[pos];
        Operand op;
        // Every run of digits starts a column reference, so numbers in the expression are columns,
        // not constants.
        if (std::isdigit(static_cast<unsigned char>(c))) {
            if (!readRef(e, pos, op.ref.file, op.ref.column)) {
                error = "bad column reference";
                return false;
            }
        } else if (c == '"' || c == '[') {
            const size_t end = e.find(c == '"' ? '"' : ']', pos + 1);
            if (end == std::string::npos) {
                error = "a literal left open";
                return false;
            }
            op.literal = true;
            op.text = e.substr(pos + 1, end - pos - 1);
            pos = end + 1;
        } else {
            // An operand is a divisor when it follows "/" with only spaces, parentheses, signs or
            // "*" between, as column 2 in "1/(2)" and "1/ -2".
            if (c == '/') afterSlash = true;
            if (c != ' ' && c != '(' && c != '/' && c != '+' && c != '-' && c != '*') afterSlash = false;
            if (c != ' ') other = true;
            body += c;
            ++pos;
            continue;
        }
        op.divisor = afterSlash;
        afterSlash = false;
        // Each operand becomes a block parameter c_1, c_2 and so on in order of appearance, so
        // "1+3>2" compiles as "{|c_1,c_2| c_1+c_2}".
        const std::string name = "c_" + std::to_string(operands_.size() + 1);
        params += (params.empty() ? "" : ",") + name;
        body += name;
        operands_.push_back(op);
    }
    if (operands_.empty()) {
        error = "no column or literal";
        return false;
    }
    // Names that are called must be callable from stored text.
    for (size_t pos = 0; pos < body.size();) {
        // Scans each name left in the body; a name followed by "(" must pass textMayCall, and any
        // other name must be an operand parameter.
        if (!isLetter(body[pos]) && body[pos] != '_') {
            ++pos;
            continue;
        }
        size_t end = pos;
        while (end < body.size() && (std::isalnum(static_cast<unsigned char>(body[end])) || body[end] == '_')) ++end;
        size_t next = end;
        while (next < body.size() && body[next] == ' ') ++next;
        const std::string name = body.substr(pos, end - pos);
        if (next < body.size() && body[next] == '(' && !xb::textMayCall(name)) {
            error = name + " may not be called";
            return false;
        }
        if (name.rfind("c_", 0) != 0 && (next >= body.size() || body[next] != '(')) {
            error = name + " is no column";
            return false;
        }
        pos = end;
    }
    // A lone operand has no other characters around it, so its value can be passed through without
    // running the block.
    lone_ = operands_.size() == 1 && !other;
    bareBlock_ = lone_ && xb::alltrim(body) == "c_1";
    const std::string block = "{|" + params + "| " + body + "}";
    // The block is tried first, so one that does not compile is refused with its error text before
    // compileBlock is called.
    if (!xb::tryCompile(block, &error).valid()) return false;
    block_ = xb::compileBlock(block);
    form_ = Form::Expression;
    return true;
}

// Gives the cell's value for row i, as a number with 2 decimals when numeric is set and as text
// otherwise; false means error holds why.
bool CellExpr::value(const ImportRows& rows, size_t i, bool numeric, Value& out, std::string& error) const {
    auto ref = [&](const Ref& r) { return refValue(rows, i, r.file, r.column); };
    auto finish = [&](const std::string& text) {
        out = numeric ? Value::num(numberOrZero(text), 2) : Value::str(text);
        return true;
    };
    switch (form_) {
    // An empty cell gives 0 or "" depending on the target.
    case Form::None:
        out = numeric ? Value::num(0, 2) : Value::str("");
        return true;
    case Form::Constant:
        return finish(constant_);
    // The trimmed column value is compared; when no pair matches, it passes through unchanged.
    case Form::Translate: {
        const std::string v = xb::alltrim(ref(ref_));
        for (const auto& [from, to] : pairs_)
            if (v == from) return finish(to);
        return finish(v);
    }
    // A start past the end gives ""; substr cuts a length that runs past the end. Example:
    // "ABCDEF" from 2 for 3 gives "BCD".
    case Form::Substring: {
        const std::string v = ref(ref_);
        const size_t s = size_t(start_ - 1);
        return finish(s < v.size() ? v.substr(s, size_t(length_)) : std::string());
    }
    // At most the first ten letters are kept.
    case Form::Letters: {
        std::string t;
        for (char c : ref(ref_))
            if (isLetter(c) && t.size() < 10) t += c;
        return finish(t);
    }
    // Example: "AB-12/3" gives "123"; with no digits the text is "0" and the number 0.
    case Form::Digits: {
        std::string t;
        for (char c : ref(ref_))
            if (std::isdigit(static_cast<unsigned char>(c))) t += c;
        out = numeric ? Value::num(std::strtod(t.c_str(), nullptr), 2) : Value::str(t.empty() ? "0" : t);
        return true;
    }
    case Form::Expression:
        break;
    }
    // The operands: numbers while every operand is one, else all texts (trimmed).
    std::vector<std::string> texts;
    // A lone operand never counts as numeric, so a single column reaches the block as text.
    bool allNumbers = !lone_;
    for (const Operand& op : operands_) {
        texts.push_back(op.literal ? op.text : ref(op.ref));
        double v = 0;
        // One literal, or one operand that is not wholly a number, turns every operand into text.
        if (op.literal || !numberOfImports(texts.back(), v)) allNumbers = false;
    }
    std::vector<Value> args;
    for (size_t k = 0; k < operands_.size(); ++k) {
        if (allNumbers) {
            double v = numberOrZero(texts[k]);
            // A zero divisor becomes 1, so with columns "10" and "0", "1/2" gives 10 instead of a
            // division by zero.
            if (operands_[k].divisor && v == 0) v = 1;
            args.push_back(Value::num(v, 2));
        } else {
            // A lone operand keeps its spaces; several operands are trimmed before being combined.
            args.push_back(Value::str(lone_ ? texts[k] : xb::alltrim(texts[k])));
        }
    }
    // A lone column is its value as it stands: the block would give it back unchanged.
    if (lone_ && !operands_[0].literal && bareBlock_) return finishExpression(rows, Value::str(texts[0]), numeric, out);
    struct CellFailed {
        std::string why;
    };
    Value r;
    try {
        // Any runtime error raised while the block runs is thrown out as CellFailed and caught
        // just below, so the cell fails with the error's text.
        xb::ErrorBlockScope guard([](xb::Error& e) -> xb::ErrorAnswer { throw CellFailed{xb::errorText(e)}; });
        r = xb::evalBlock(block_, std::span<Value>(args));
    } catch (const CellFailed& f) {
        error = f.why;
        return false;
    }
    return finishExpression(rows, r, numeric, out);
}

// Turns the block's result into the cell's value: it formats numbers, looks up a sub table when
// asked, then applies the output type.
bool CellExpr::finishExpression(const ImportRows& rows, const Value& r, bool numeric, Value& out) const {
    auto finish = [&](const std::string& text) {
        out = numeric ? Value::num(numberOrZero(text), 2) : Value::str(text);
        return true;
    };
    std::string text;
    if (r.isNum()) {
        // A numeric target with no look-up and no output type keeps the number as it came, without
        // going through text.
        if (numeric && lookupFile_ == 0 && outType_.empty()) {
            out = Value::num(r.n(), 2);
            return true;
        }
        // Output type "N" gives width 14 with 3 decimals, so 12.5 becomes "        12.500";
        // otherwise plainNumber is used.
        text = outType_ == "N" ? fmtNumber(r.n(), 14, 3) : plainNumber(r.n());
    } else if (r.isStr()) {
        text = xb::ltrim(r.s());
    } else {
        text.clear();  // a logical or NIL gives nothing
    }
    // The text is sought as a key of sub table lookupFile_, and the row found gives column
    // lookupColumn_; a column out of range gives "".
    if (lookupFile_ > 0) {
        const size_t t = size_t(lookupFile_);
        const auto it = rows.byKey[t].find(xb::alltrim(text));
        if (it == rows.byKey[t].end()) {
            // A missing key gives "*NONE", which a numeric target reads as 0 because strtod stops
            // at the "*".
            text = "*NONE";
        } else {
            const std::vector<std::string>& row = rows.tables[t][it->second];
            const int c = lookupColumn_.column;
            text = c >= 1 && size_t(c) <= row.size() ? row[size_t(c - 1)] : std::string();
        }
    }
    // Date types apply only to text targets; a numeric target parses the text as it stands.
    if (!numeric && outType_ == "N" && !r.isNum()) text = fmtNumber(numberOrZero(text), 14, 3);
    if (!numeric && outType_.size() == 2 && outType_[0] == 'D') text = importDate(outType_, text);
    return finish(text);
}

// Turns a cell text into an eight-digit year-month-day text by the layout type D1 to D9; unknown
// types pass the trimmed text through.
std::string importDate(const std::string& type, std::string v) {
    v = xb::alltrim(v);
    // A leading apostrophe is stripped, except for D3, D5 and D6.
    if (type != "D3" && type != "D5" && type != "D6" && !v.empty() && v[0] == '\'') v = v.substr(1);
    std::string r = v;
    // Day-month-year digits: "050324" gets "20" before its last two digits, "05032024", giving
    // "20240305"; the five-digit "50324" is first padded with a leading zero.
    if (type == "D1") {
        if (v.size() == 6 || v.size() == 5) v.insert(v.size() - 2, "20");
        if (v.size() == 7) v = "0" + v;
        r = v.size() == 8 ? v.substr(4, 4) + v.substr(2, 2) + v.substr(0, 2) : v;
    } else if (type == "D2" || type == "D9") {
        r = slashDate(v, false);
    } else if (type == "D3") {
        if (v.size() == 6) v.insert(4, "20");
        r = v.size() == 8 ? v.substr(4, 4) + v.substr(0, 2) + v.substr(2, 2) : v;
    } else if (type == "D4") {
        r = slashDate(v, true);
    } else if (type == "D5") {
        // A six-digit year-month-day text gets "20" in front.
        r = v.size() == 6 ? "20" + v : v;
    } else if (type == "D6") {
        // Example: "24-03-05" becomes "2024-03-05", giving "20240305".
        if (v.size() == 8) v = "20" + v;
        r.clear();
        for (char c : v)
            if (c != '-') r += c;
    } else if (type == "D7") {
        const char sep = v.size() > 2 ? v[2] : '/';
        const std::vector<std::string> p = split(v, sep);
        r = p.size() >= 2 ? year4(p[1]) + pad2(p[0]) + "01" : v;
    } else if (type == "D8") {
        const char sep = v.size() > 2 ? v[2] : '-';
        const std::vector<std::string> p = split(v, sep);
        static const char* const months[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                             "jul", "aug", "sep", "oct", "nov", "dec"};
        int month = 1;
        if (p.size() >= 3) {
            std::string m = p[1].substr(0, 3);
            for (char& c : m) c = char(std::tolower(static_cast<unsigned char>(c)));
            for (int k = 0; k < 12; ++k)
                if (m == months[k]) month = k + 1;
            const std::string y = p[2].size() >= 2 ? p[2].substr(p[2].size() - 2) : p[2];
            r = "20" + y + pad2(std::to_string(month)) + pad2(p[0]);
        }
    }
    // For D1 to D8, a result outside 19010101 to 21990101 by text order, an empty or unparsed text
    // included, becomes "19010101".
    if (type >= "D1" && type <= "D8" && (r < "19010101" || r > "21990101")) r = "19010101";
    return r;
}

}  // namespace kx
