// CSV cells and records, and the lines of a file to import.
#include "core/csv.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/xlsx.h"
#include "runtime/term/cp437.h"
#include "runtime/value/strings.h"

namespace kx {

std::string csvCell(std::string_view text, char delim) {
    if (text.find_first_of("\"\r\n") == std::string_view::npos && text.find(delim) == std::string_view::npos)
        return std::string(text);
    std::string out = "\"";
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

std::string csvRow(const std::vector<std::string>& cells, char delim) {
    std::string out;
    for (size_t i = 0; i < cells.size(); ++i) {
        if (i) out += delim;
        out += csvCell(cells[i], delim);
    }
    return out;
}

namespace {

// Reads cells from text at pos up to the end of one record (or of the text); pos moves past the
// record's line end. False when a quote is left open.
bool readRecord(std::string_view text, size_t& pos, std::vector<std::string>& cells, char delim) {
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
        } else if (c == delim) {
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

// Code page 437 by Unicode character, for the characters above ASCII.
struct Cp437Back {
    std::array<std::pair<wchar_t, char>, 128> byChar{};
    Cp437Back() {
        for (size_t i = 0; i < 128; ++i) byChar[i] = {xb::kCp437[128 + i], char(128 + i)};
    }
    bool find(uint32_t u, char& out) const {
        for (const auto& [w, c] : byChar)
            if (uint32_t(w) == u) {
                out = c;
                return true;
            }
        return false;
    }
};

// The length of the UTF-8 sequence at s[i] and its character; 0 when the bytes are no UTF-8.
size_t utf8At(std::string_view s, size_t i, uint32_t& u) {
    const auto b = static_cast<unsigned char>(s[i]);
    size_t n = b >= 0xF0 && b < 0xF5 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 && b < 0xE0 ? 2 : 0;
    if (b >= 0xF5) n = 0;
    if (n == 0 || i + n > s.size()) return 0;
    u = b & (0x7Fu >> n);
    for (size_t k = 1; k < n; ++k) {
        const auto c = static_cast<unsigned char>(s[i + k]);
        if ((c & 0xC0) != 0x80) return 0;
        u = u << 6 | (c & 0x3Fu);
    }
    return n;
}

}  // namespace

bool splitCsvLine(std::string_view line, std::vector<std::string>& cells, char delim) {
    size_t pos = 0;
    return readRecord(line.substr(0, line.find('\n')), pos, cells, delim);
}

std::vector<std::vector<std::string>> readCsvText(std::string_view text, bool* open) {
    std::vector<std::vector<std::string>> out;
    std::vector<std::string> cells;
    bool closed = true;
    for (size_t pos = 0; pos < text.size();) {
        closed = readRecord(text, pos, cells, ',');
        out.push_back(cells);
    }
    if (open) *open = !closed;
    return out;
}

std::string utf8ToCp437(std::string_view text) {
    static const Cp437Back back;
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            out += text[i++];
            continue;
        }
        uint32_t u = 0;
        const size_t n = utf8At(text, i, u);
        if (n == 0) {
            out += text[i++];
            continue;
        }
        char c = '?';
        back.find(u, c);
        out += c;
        i += n;
    }
    return out;
}

bool importLines(std::string_view text, std::vector<std::string>& lines, size_t& tooLong) {
    lines.clear();
    tooLong = 0;
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    for (size_t pos = 0; pos < text.size();) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        std::string cp = utf8ToCp437(line);
        if (cp.size() > kImportLineMax) {
            tooLong = lines.size() + 1;
            lines.clear();
            return false;
        }
        lines.push_back(std::move(cp));
        pos = end + 1;
    }
    return true;
}

std::string readSourceLines(const std::string& hostFile, char delim, std::vector<std::string>& lines) {
    lines.clear();
    const std::filesystem::path p(hostFile);
    const std::string name = p.filename().string();
    std::error_code ec;
    if (hostFile.empty() || !std::filesystem::is_regular_file(p, ec)) return "File " + name + " not found ";
    const std::string ext = xb::upper(p.extension().string());
    if (ext == ".XLS") return "Save the sheet as .xlsx or .csv";
    std::string text;
    if (ext == ".XLSX") {
        std::string error;
        if (!xlsxSheetText(p, delim, text, error)) return error;
    } else {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        if (!in && !in.eof()) return "File " + name + " not found ";
        text = ss.str();
    }
    size_t tooLong = 0;
    if (!importLines(text, lines, tooLong))
        return "Line " + std::to_string(tooLong) + " of " + name + " is longer than " + std::to_string(kImportLineMax) +
               " characters: nothing imported";
    return {};
}

}  // namespace kx
