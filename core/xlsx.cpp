// The first sheet of a workbook as delimited text: libzip opens the package, expat reads its XML.
#include "core/xlsx.h"

#include <expat.h>
#include <zip.h>

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>
#include <vector>

#include "core/csv.h"
#include "runtime/value/strings.h"

namespace kx {

namespace {

// The bounds of what a workbook may make an import read: a member's XML, the text of the sheet, its
// cells and shared strings, and how many times a member may exceed its compressed size (deflate
// gives at most about 1,000 times; a sheet of real rows far less). Past them the workbook is
// refused before the memory is taken.
constexpr uint64_t kMaxMember = uint64_t(16) << 20;
constexpr uint64_t kMaxRatio = 250;
constexpr uint64_t kRatioFrom = uint64_t(1) << 20;  // small members may compress as they like
constexpr size_t kMaxText = size_t(16) << 20;
constexpr size_t kMaxCells = 1000000;
constexpr size_t kMaxStrings = 500000;
constexpr size_t kMaxColumns = 16384;  // XFD
// A row's text: the longest line an import reads, each character taking up to 3 bytes of UTF-8.
constexpr size_t kMaxRowBytes = 3 * kImportLineMax;

// Whether a member exists.
bool hasMember(zip_t* z, const char* name) {
    zip_stat_t st;
    zip_stat_init(&st);
    return zip_stat(z, name, 0, &st) == 0;
}

// Why a member cannot be read ("" when it can): the size it states, against the bounds.
std::string memberRefusal(zip_t* z, const char* name, zip_stat_t& st) {
    zip_stat_init(&st);
    if (zip_stat(z, name, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) return std::string("missing ") + name;
    if (st.size > kMaxMember)
        return std::string(name) + " states " + std::to_string(st.size) + " bytes, more than the " +
               std::to_string(kMaxMember >> 20) + " MB a workbook member may have";
    if ((st.valid & ZIP_STAT_COMP_SIZE) && st.size > kRatioFrom && st.size / kMaxRatio > st.comp_size)
        return std::string(name) + " states " + std::to_string(st.size) + " bytes from " +
               std::to_string(st.comp_size) + " compressed: no sheet packs so tight";
    return {};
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

// Runs a handler object over a member's XML, read in pieces as it is inflated (the member never
// held whole): its start, end and text members; a handler stops the reading by setting its
// refusal. False with error when the member cannot be read, states too much, holds more than it
// stated, or its XML or the handler fails.
template <class H>
bool parseMember(zip_t* z, const char* name, H& h, std::string& error) {
    zip_stat_t st;
    error = memberRefusal(z, name, st);
    if (!error.empty()) return false;
    zip_file_t* f = zip_fopen(z, name, 0);
    if (!f) {
        error = std::string(name) + " cannot be opened";
        return false;
    }
    XML_Parser p = XML_ParserCreate(nullptr);
    struct Ctx {
        H* h;
        XML_Parser p;
    } ctx{&h, p};
    XML_SetUserData(p, &ctx);
    XML_SetElementHandler(
        p,
        [](void* u, const XML_Char* n, const XML_Char** a) {
            Ctx* c = static_cast<Ctx*>(u);
            c->h->start(local(n), a);
            if (!c->h->refusal.empty()) XML_StopParser(c->p, XML_FALSE);
        },
        [](void* u, const XML_Char* n) {
            Ctx* c = static_cast<Ctx*>(u);
            c->h->end(local(n));
            if (!c->h->refusal.empty()) XML_StopParser(c->p, XML_FALSE);
        });
    XML_SetCharacterDataHandler(p, [](void* u, const XML_Char* s, int len) {
        Ctx* c = static_cast<Ctx*>(u);
        c->h->chars(std::string_view(s, size_t(len)));
        if (!c->h->refusal.empty()) XML_StopParser(c->p, XML_FALSE);
    });
    std::vector<char> buf(size_t(64) << 10);
    uint64_t total = 0;
    bool ok = true;
    for (;;) {
        const zip_int64_t n = zip_fread(f, buf.data(), buf.size());
        if (n < 0) {
            error = std::string(name) + " cannot be read";
            ok = false;
            break;
        }
        total += uint64_t(n);
        if (total > st.size) {
            error = std::string(name) + " holds more than the " + std::to_string(st.size) + " bytes it states";
            ok = false;
            break;
        }
        if (XML_Parse(p, buf.data(), int(n), n == 0) == XML_STATUS_ERROR) {
            error = h.refusal.empty() ? std::string(name) + " is no well-formed XML" : h.refusal;
            ok = false;
            break;
        }
        if (n == 0) break;
    }
    XML_ParserFree(p);
    zip_fclose(f);
    return ok;
}

// The shared strings: the text of each "si", its runs joined, phonetic hints left out.
struct SharedStrings {
    std::vector<std::string> list;
    int depthT = 0, phonetic = 0;
    std::string refusal;
    void start(std::string_view n, const XML_Char**) {
        if (n == "si" && list.size() >= kMaxStrings)
            refusal = "The workbook has more than " + std::to_string(kMaxStrings) + " texts";
        if (n == "si" && refusal.empty()) list.emplace_back();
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
    std::string refusal;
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
        if (n == "xf" && inCellXfs && xfIsDate.size() < kMaxCells) {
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

// The column (0 first) of a reference such as "AB12"; kMaxColumns for one past column XFD.
size_t columnOf(const std::string& ref) {
    size_t col = 0;
    for (char c : ref) {
        if (c < 'A' || c > 'Z') break;
        col = col * 26 + size_t(c - 'A' + 1);
        if (col > kMaxColumns) return kMaxColumns;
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
    size_t rows = 0, cells = 0, rowBytes = 0;
    std::string refusal;

    void start(std::string_view n, const XML_Char** a) {
        if (n == "row") {
            row.clear();
            next = 0;
            rowBytes = 0;
            ++rows;
        } else if (n == "c") {
            const std::string ref = attr(a, "r");
            col = ref.empty() ? next : columnOf(ref);
            if (col >= kMaxColumns) {
                refusal = "Cell " + xb::left(ref.empty() ? std::string("past XFD") : ref, 20) + " of row " +
                          std::to_string(rows) + " lies beyond column XFD";
                return;
            }
            if (++cells > kMaxCells) {
                refusal = "The sheet has more than " + std::to_string(kMaxCells) + " cells";
                return;
            }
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
            std::string t = cellText();
            // A cell is one value: a line break inside it would split its row.
            for (char& c : t)
                if (c == '\r' || c == '\n') c = ' ';
            rowBytes += t.size() + 1;
            row[col] = std::move(t);
            // The delimiters up to the last column count too.
            if (rowBytes + col > kMaxRowBytes) refusal = rowTooLong();
        }
        if (n == "row") {
            const size_t width = row.empty() ? 0 : row.rbegin()->first + 1;
            std::vector<std::string> values(width);
            for (auto& [c, v] : row) values[c] = std::move(v);
            text += csvRow(values, delim) + "\n";
            if (text.size() > kMaxText)
                refusal = "The sheet's text passes " + std::to_string(kMaxText >> 20) + " MB: save it in parts";
        }
    }
    void chars(std::string_view s) {
        if (inV || (inT && type == "inlineStr")) {
            value += s;
            if (value.size() > kMaxRowBytes) refusal = rowTooLong();
        }
    }
    std::string rowTooLong() const {
        return "Row " + std::to_string(rows) + " of the sheet is longer than " + std::to_string(kImportLineMax) +
               " characters";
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
    error.clear();
    int err = 0;
    zip_t* z = zip_open(book.c_str(), ZIP_RDONLY, &err);
    if (!z) {
        error = "Not a workbook: " + book.filename().string();
        return false;
    }
    struct Close {
        zip_t* z;
        ~Close() { zip_discard(z); }
    } close{z};
    const std::string name = book.filename().string();
    if (!hasMember(z, "xl/worksheets/sheet1.xml")) {
        error = "The workbook has no first sheet: " + name;
        return false;
    }
    std::string why;
    SharedStrings shared;
    if (hasMember(z, "xl/sharedStrings.xml") && !parseMember(z, "xl/sharedStrings.xml", shared, why)) {
        error = "The workbook cannot be read (" + why + "): " + name;
        return false;
    }
    Styles styles;
    if (hasMember(z, "xl/styles.xml") && !parseMember(z, "xl/styles.xml", styles, why)) {
        error = "The workbook cannot be read (" + why + "): " + name;
        return false;
    }
    Sheet sheet{shared.list, styles, delim, text, {}, 0, {}, {}, -1, 0, false, false, false, 0, 0, 0, {}};
    if (!parseMember(z, "xl/worksheets/sheet1.xml", sheet, why)) {
        error = sheet.refusal.empty() ? "The workbook's first sheet cannot be read (" + why + "): " + name
                                      : sheet.refusal + ": " + name;
        text.clear();
        text.shrink_to_fit();
        return false;
    }
    return true;
}

}  // namespace kx
