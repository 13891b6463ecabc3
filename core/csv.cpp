// CSV cells and records.
#include "core/csv.h"

namespace kx {

std::string csvCell(std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
    std::string out = "\"";
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

std::string csvRow(const std::vector<std::string>& cells) {
    std::string out;
    for (size_t i = 0; i < cells.size(); ++i) {
        if (i) out += ',';
        out += csvCell(cells[i]);
    }
    return out;
}

namespace {

// Reads cells from text at pos up to the end of one record (or of the text); pos moves past the
// record's line end. False when a quote is left open.
bool readRecord(std::string_view text, size_t& pos, std::vector<std::string>& cells) {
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
            quoted = true;
        } else if (c == ',') {
            cells.emplace_back();
        } else if (c == '\n') {
            ++pos;
            return true;
        } else if (c != '\r') {
            cells.back() += c;
        }
    }
    return !quoted;
}

}  // namespace

bool splitCsvLine(std::string_view line, std::vector<std::string>& cells) {
    size_t pos = 0;
    return readRecord(line.substr(0, line.find('\n')), pos, cells);
}

std::vector<std::vector<std::string>> readCsvText(std::string_view text) {
    std::vector<std::vector<std::string>> out;
    std::vector<std::string> cells;
    for (size_t pos = 0; pos < text.size();) {
        readRecord(text, pos, cells);
        out.push_back(cells);
    }
    return out;
}

}  // namespace kx
