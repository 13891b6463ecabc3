// CSV cells and records, and the lines of a file to import.
#include "core/csv.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/xlsx.h"
#include "runtime/value/codepage.h"
#include "runtime/value/strings.h"

namespace kx {

std::string csvCell(std::string_view text, char delim) {
    // A cell is quoted only when it holds a double quote, CR, LF or the delimiter. Otherwise it is
    // returned as is, and an empty cell stays empty.
    if (text.find_first_of("\"\r\n") == std::string_view::npos && text.find(delim) == std::string_view::npos)
        return std::string(text);
    std::string out = "\"";
    for (char c : text) {
        // Each quote is doubled inside the quotes: a"b becomes "a""b".
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

std::string csvRow(const std::vector<std::string>& cells, char delim) {
    std::string out;
    for (size_t i = 0; i < cells.size(); ++i) {
        // The delimiter goes only between cells. No cells and a single empty cell both give "".
        if (i) out += delim;
        out += csvCell(cells[i], delim);
    }
    return out;
}

namespace {

// Reads cells from text at pos up to the end of one record (or of the text); pos moves past the
// record's line end. False when a quote is left open.
bool readRecord(std::string_view text, size_t& pos, std::vector<std::string>& cells, char delim) {
    // Starting with one empty cell means an empty line reads as one empty cell, not as zero cells.
    cells.assign(1, std::string());
    bool quoted = false;
    for (; pos < text.size(); ++pos) {
        const char c = text[pos];
        if (quoted) {
            if (c != '"')
                cells.back() += c;
            else if (pos + 1 < text.size() && text[pos + 1] == '"')
                cells.back() += text[++pos];
            else
                quoted = false;
        } else if (c == '"') {
            // A quote outside quotes opens quoting even in the middle of a cell, so "ab"c reads as
            // the one cell abc.
            quoted = true;
        } else if (c == delim) {
            // Each delimiter starts a new cell, so "a,,b" gives three cells with an empty middle
            // one.
            cells.emplace_back();
        } else if (c == '\n') {
            // Stepping past the LF lets the next call start on the next record.
            ++pos;
            return true;
        } else if (c != '\r') {
            // A CR outside quotes is dropped, which makes CR LF end a record; a CR inside quotes
            // is kept.
            cells.back() += c;
        }
    }
    // The end of the text also ends the record, and it reads as complete only when no quote is
    // open.
    return !quoted;
}

}  // namespace

bool splitCsvLine(std::string_view line, std::vector<std::string>& cells, char delim) {
    size_t pos = 0;
    // The line is cut at its first LF before reading, so a quoted cell cannot run onto the next
    // line; an open quote at the cut gives false.
    return readRecord(line.substr(0, line.find('\n')), pos, cells, delim);
}

std::vector<std::vector<std::string>> readCsvText(std::string_view text, bool* open) {
    std::vector<std::vector<std::string>> out;
    std::vector<std::string> cells;
    bool closed = true;
    for (size_t pos = 0; pos < text.size();) {
        // The delimiter is always a comma here. Every record is kept even when its quote is left
        // open, and closed reflects only the last record. Empty text gives no records and open
        // false.
        closed = readRecord(text, pos, cells, ',');
        out.push_back(cells);
    }
    if (open) *open = !closed;
    return out;
}

bool importLines(std::string_view text, std::vector<std::string>& lines, size_t& tooLong,
                 std::vector<size_t>* lacking) {
    lines.clear();
    tooLong = 0;
    if (lacking) lacking->clear();
    // A byte-order mark is removed only at the very start.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    for (size_t pos = 0; pos < text.size();) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        // Only one trailing CR is stripped.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        size_t missing = 0;
        std::string cp = xb::utf8ToCp437(line, &missing);
        // Line numbers count from 1: lines.size() + 1 is the current line, because the line is
        // pushed only afterwards.
        if (missing > 0 && lacking) lacking->push_back(lines.size() + 1);
        // The length is checked after conversion to code page 437, at one byte per character, so
        // 1000 accented characters pass although their UTF-8 form is 2000 bytes.
        if (cp.size() > kImportLineMax) {
            tooLong = lines.size() + 1;
            // No partial import is left behind: the lines read so far are dropped.
            lines.clear();
            return false;
        }
        lines.push_back(std::move(cp));
        // After the last line end stays at text.size(), so pos passes the end and the loop stops.
        // A text ending in LF therefore gives no empty last line.
        pos = end + 1;
    }
    return true;
}

std::string readSourceLines(const std::string& hostFile, char delim, std::vector<std::string>& lines,
                            std::vector<size_t>* lacking) {
    lines.clear();
    const std::filesystem::path p(hostFile);
    const std::string name = p.filename().string();
    std::error_code ec;
    // An empty path, a missing file or a non-regular file such as a folder all give the same
    // refusal, naming only the file name.
    if (hostFile.empty() || !std::filesystem::is_regular_file(p, ec)) return "File " + name + " not found ";
    // The extension is compared in upper case, so ".xlsx" and ".XlSx" match alike.
    const std::string ext = xb::upper(p.extension().string());
    if (ext == ".XLS") return "Save the sheet as .xlsx or .csv";
    std::string text;
    if (ext == ".XLSX") {
        std::string error;
        // The sheet reader's own error text is returned as the refusal.
        if (!xlsxSheetText(p, delim, text, error)) return error;
    } else {
        // The file is read as binary so CR LF reaches importLines intact, where the CR is
        // stripped.
        std::ifstream in(p, std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        if (!in && !in.eof()) return "File " + name + " not found ";
        text = ss.str();
    }
    size_t tooLong = 0;
    if (!importLines(text, lines, tooLong, lacking))
        return "Line " + std::to_string(tooLong) + " of " + name + " is longer than " + std::to_string(kImportLineMax) +
               " characters: nothing imported";
    // An empty result means the lines were read.
    return {};
}

}  // namespace kx
