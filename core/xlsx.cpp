// The first sheet of a workbook as delimited text: libzip opens the package, expat reads its XML.
#include "core/xlsx.h"

#include <expat.h>
#include <zip.h>

#include <charconv>
#include <cstdlib>
#include <map>
#include <set>
#include <vector>

#include "core/csv.h"

namespace kx {

namespace {

// One member of the package; false when it is missing.
bool member(zip_t* z, const char* name, std::string& out) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat(z, name, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) return false;
    zip_file_t* f = zip_fopen(z, name, 0);
    if (!f) return false;
    out.assign(size_t(st.size), '\0');
    const zip_int64_t n = zip_fread(f, out.data(), st.size);
    zip_fclose(f);
    return n == zip_int64_t(st.size);
}

// The local part of an element name ("x:c" is "c").
std::string_view local(const XML_Char* name) {
    std::string_view n(name);
    const size_t colon = n.rfind(':');
    return colon == std::string_view::npos ? n : n.substr(colon + 1);
}

std::string attr(const XML_Char** atts, std::string_view name) {
    for (size_t i = 0; atts[i]; i += 2)
        if (local(atts[i]) == name) return atts[i + 1];
    return {};
}

// Runs a handler object over XML text: its start, end and text members.
template <class H>
bool parseXml(const std::string& xml, H& h) {
    XML_Parser p = XML_ParserCreate(nullptr);
    XML_SetUserData(p, &h);
    XML_SetElementHandler(
        p, [](void* u, const XML_Char* n, const XML_Char** a) { static_cast<H*>(u)->start(local(n), a); },
        [](void* u, const XML_Char* n) { static_cast<H*>(u)->end(local(n)); });
    XML_SetCharacterDataHandler(
        p, [](void* u, const XML_Char* s, int len) { static_cast<H*>(u)->chars(std::string_view(s, size_t(len))); });
    const bool ok = XML_Parse(p, xml.data(), int(xml.size()), 1) != XML_STATUS_ERROR;
    XML_ParserFree(p);
    return ok;
}

// The shared strings: the text of each "si", its runs joined, phonetic hints left out.
struct SharedStrings {
    std::vector<std::string> list;
    int depthT = 0, phonetic = 0;
    void start(std::string_view n, const XML_Char**) {
        if (n == "si") list.emplace_back();
        if (n == "rPh") ++phonetic;
        if (n == "t") ++depthT;
    }
    void end(std::string_view n) {
        if (n == "rPh") --phonetic;
        if (n == "t") --depthT;
    }
    void chars(std::string_view s) {
        if (depthT > 0 && phonetic == 0 && !list.empty()) list.back() += s;
    }
};

// The styles: which cell formats show a number as a date.
struct Styles {
    std::set<int> dateFormats;  // custom number formats that are dates
    std::vector<bool> xfIsDate;
    bool inCellXfs = false;
    static bool dateCode(const std::string& code) {
        bool quoted = false, bracket = false;
        for (char c : code) {
            if (c == '"') quoted = !quoted;
            if (quoted) continue;
            if (c == '[') bracket = true;
            if (c == ']') bracket = false;
            if (!bracket && (c == 'd' || c == 'D' || c == 'y' || c == 'Y')) return true;
        }
        return false;
    }
    static bool builtInDate(int id) { return (id >= 14 && id <= 17) || id == 22 || (id >= 27 && id <= 36); }
    void start(std::string_view n, const XML_Char** a) {
        if (n == "numFmt" && dateCode(attr(a, "formatCode")))
            dateFormats.insert(std::atoi(attr(a, "numFmtId").c_str()));
        if (n == "cellXfs") inCellXfs = true;
        if (n == "xf" && inCellXfs) {
            const int id = std::atoi(attr(a, "numFmtId").c_str());
            xfIsDate.push_back(builtInDate(id) || dateFormats.count(id) > 0);
        }
    }
    void end(std::string_view n) {
        if (n == "cellXfs") inCellXfs = false;
    }
    void chars(std::string_view) {}
    bool isDate(int xf) const { return xf >= 0 && size_t(xf) < xfIsDate.size() && xfIsDate[size_t(xf)]; }
};

// The column (0 first) of a reference such as "AB12".
size_t columnOf(const std::string& ref) {
    size_t col = 0;
    for (char c : ref) {
        if (c < 'A' || c > 'Z') break;
        col = col * 26 + size_t(c - 'A' + 1);
    }
    return col == 0 ? 0 : col - 1;
}

// A serial day of the 1900 date system as "dd/mm/yyyy" (the system's day 60 is the 29 February
// 1900 that never was).
std::string serialDate(double serial) {
    long days = long(serial);
    days += days < 60 ? 1 : 0;  // from 1899-12-30
    // Days since 1970-01-01, then the civil date (Howard Hinnant's algorithm).
    long z = days - 25569 + 719468;
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const long doe = z - era * 146097;
    const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long mp = (5 * doy + 2) / 153;
    const long d = doy - (153 * mp + 2) / 5 + 1;
    const long m = mp < 10 ? mp + 3 : mp - 9;
    const long y = yoe + era * 400 + (m <= 2 ? 1 : 0);
    char out[80];
    std::snprintf(out, sizeof out, "%02ld/%02ld/%04ld", d, m, y);
    return out;
}

// A number in plain decimals, the shortest that reads back the same.
std::string plainNumber(const std::string& v) {
    if (v.find_first_of("eE") == std::string::npos) return v;
    const double d = std::strtod(v.c_str(), nullptr);
    char out[400];
    const auto r = std::to_chars(out, out + sizeof out, d, std::chars_format::fixed);
    return std::string(out, r.ptr);
}

// The sheet: rows of cells by column.
struct Sheet {
    const std::vector<std::string>& shared;
    const Styles& styles;
    char delim;
    std::string& text;
    std::map<size_t, std::string> row;
    size_t next = 0;
    std::string type, value;
    int style = -1;
    size_t col = 0;
    bool inCell = false, inV = false, inT = false;

    void start(std::string_view n, const XML_Char** a) {
        if (n == "row") {
            row.clear();
            next = 0;
        } else if (n == "c") {
            const std::string ref = attr(a, "r");
            col = ref.empty() ? next : columnOf(ref);
            next = col + 1;
            type = attr(a, "t");
            const std::string s = attr(a, "s");
            style = s.empty() ? -1 : std::atoi(s.c_str());
            value.clear();
            inCell = true;
        } else if (inCell && n == "v") {
            inV = true;
            value.clear();
        } else if (inCell && n == "t") {
            inT = true;
        }
    }
    void end(std::string_view n) {
        if (n == "v") inV = false;
        if (n == "t") inT = false;
        if (n == "c" && inCell) {
            inCell = false;
            row[col] = cellText();
        }
        if (n == "row") {
            const size_t width = row.empty() ? 0 : row.rbegin()->first + 1;
            std::vector<std::string> cells(width);
            for (auto& [c, v] : row) cells[c] = std::move(v);
            text += csvRow(cells, delim) + "\n";
        }
    }
    void chars(std::string_view s) {
        if (inV || (inT && type == "inlineStr")) value += s;
    }
    std::string cellText() const {
        if (type == "s") {
            const size_t i = size_t(std::strtoul(value.c_str(), nullptr, 10));
            return i < shared.size() ? shared[i] : std::string();
        }
        if (type == "str" || type == "inlineStr" || type == "e") return value;
        if (type == "b") return value == "1" ? "TRUE" : "FALSE";
        if (value.empty()) return value;
        if (styles.isDate(style)) return serialDate(std::strtod(value.c_str(), nullptr));
        return plainNumber(value);
    }
};

}  // namespace

bool xlsxSheetText(const std::filesystem::path& book, char delim, std::string& text, std::string& error) {
    text.clear();
    int err = 0;
    zip_t* z = zip_open(book.c_str(), ZIP_RDONLY, &err);
    if (!z) {
        error = "Not a workbook: " + book.filename().string();
        return false;
    }
    std::string xml;
    SharedStrings shared;
    if (member(z, "xl/sharedStrings.xml", xml)) parseXml(xml, shared);
    Styles styles;
    if (member(z, "xl/styles.xml", xml)) parseXml(xml, styles);
    const bool found = member(z, "xl/worksheets/sheet1.xml", xml);
    zip_close(z);
    if (!found) {
        error = "The workbook has no first sheet: " + book.filename().string();
        return false;
    }
    Sheet sheet{shared.list, styles, delim, text, {}, 0, {}, {}, -1, 0, false, false, false};
    if (!parseXml(xml, sheet)) {
        error = "The workbook's first sheet cannot be read: " + book.filename().string();
        text.clear();
        return false;
    }
    return true;
}

}  // namespace kx
