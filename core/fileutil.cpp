/*
 * Reads and writes whole text files, copies records between open tables, and turns a table into
 * one delimited text and back; each is also registered as a procedure callable by name. DBFTOSTR
 * writes the structure, the records and up to two extra texts, separated by '$'. STRTODBF reads
 * that layout back: parseStructure checks every field before any file is touched, and a table that
 * cannot be opened is refused. File reads go through readWhole, which ends the program on an open
 * error unless the path was refused or the call came from stored text.
 */
#include "core/fileutil.h"

#include <algorithm>
#include <cstdlib>

#include "core/exit.h"
#include "core/firm_internal.h"
#include "core/locking.h"
#include "core/procs.h"
#include "core/split.h"
#include "core/workareas.h"
#include "runtime/dbf/dbf.h"
#include "runtime/sys/files.h"
#include "runtime/sys/paths.h"
#include "runtime/value/dates.h"
#include "runtime/value/numbers.h"

namespace kx {

namespace {

// Both separators are control characters, so a table text can mix them freely with '!' and '$'. A
// stored value holding any of them would split wrongly when read back.
constexpr char kValueSep = '\x17';   // chr(23): between the parts of a field and the values of a record
constexpr char kRecordSep = '\x18';  // chr(24): between records

// Strips blanks and NULs from the end only; leading blanks stay.
std::string rtrimText(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
    return s;
}

std::string withoutNul(std::string s) {
    s.erase(std::remove(s.begin(), s.end(), '\0'), s.end());
    return s;
}

// Reads the whole file, or shows why it cannot and ends the program (a place stored text may not
// reach gives nothing instead).
std::string readWhole(std::string_view file) {
    std::string text = xb::memoRead(file);
    // fError is read right after memoRead, before any other file call can change it.
    if (const int err = xb::fError(); err != 0) {
        const std::string why = "Open file " + std::string(file) + " error Dos error " + std::to_string(err);
        // In these two cases the caller gets "" and the program goes on; every other open error
        // ends it.
        if (xb::lastPathRefused() || xb::calledFromStoredText()) {
            firm::message(23, why);
            return {};
        }
        firm::box(23, why);
        // exitProgram never returns, so the return below runs only after a successful read.
        exitProgram();
    }
    return withoutNul(std::move(text));
}

// A value of a record as the serialised text holds it.
std::string valueText(const xb::Value& v, const xb::FieldDef& f) {
    if (v.isNum()) {
        // strNum pads to the field's width, and the leading blanks are cut so the text carries
        // only the digits. For example, 12.5 in an N(8,2) field becomes "12.50".
        std::string s = xb::strNum(v.n(), f.len, f.dec);
        s.erase(0, s.find_first_not_of(' '));
        return s;
    }
    // Dates go out as dtoc gives them and come back through ctod. Both use the current date
    // format, so writer and reader must share it.
    if (v.isDate()) return xb::dtoc(v.j());
    if (v.isLogic()) return v.l() ? "T" : "F";
    std::string s = v.s();
    // A value made only of blanks becomes empty here. rtrimText then removes trailing blanks and
    // NULs.
    s.erase(0, s.find_first_not_of(' ') == std::string::npos ? s.size() : s.find_first_not_of(' '));
    return rtrimText(s);
}

// The field definitions of a serialised structure, or the reason they are refused.
std::string parseStructure(std::string_view part, std::vector<xb::FieldDef>& fields) {
    if (part.empty()) return "The table text holds no fields";
    for (const std::string& def : split(part, '!')) {
        const std::vector<std::string> bits = split(def, kValueSep);
        if (bits.size() != 4) return "Bad field description: " + def;
        xb::FieldDef f;
        f.name = bits[0];
        std::transform(f.name.begin(), f.name.end(), f.name.begin(), [](unsigned char c) { return std::toupper(c); });
        // The name is checked after uppercasing. It must be 1 to 10 letters, digits or '_' and
        // start with a letter, so "cust_no" is kept as "CUST_NO".
        bool okName = !f.name.empty() && f.name.size() <= 10 && std::isalpha(static_cast<unsigned char>(f.name[0]));
        for (char c : f.name)
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') okName = false;
        if (!okName) return "Bad field name: " + bits[0];
        // Names are compared after uppercasing, so "a" and "A" count as the same field.
        for (const xb::FieldDef& g : fields)
            if (g.name == f.name) return "Field " + f.name + " appears twice";
        if (bits[1].size() != 1) return "Unknown field type of " + f.name;
        f.type = static_cast<char>(std::toupper(static_cast<unsigned char>(bits[1][0])));
        // Digits only, at most five of them. A sign or blank is refused, and stoi cannot overflow.
        const auto number = [](const std::string& s, int& out) {
            if (s.empty() || s.size() > 5 || !std::all_of(s.begin(), s.end(), ::isdigit)) return false;
            out = std::stoi(s);
            return true;
        };
        if (!number(bits[2], f.len) || !number(bits[3], f.dec)) return "Bad width or decimals of " + f.name;
        bool fits = false;
        switch (f.type) {
        case 'C':
            fits = f.len >= 1 && f.len <= 254 && f.dec == 0;
            break;
        case 'N':
            // The decimals need room for a digit and the point: N(10,2) passes since 2 <= 8, while
            // N(3,2) fails since 2 > 1.
            fits = f.len >= 1 && f.len <= 19 && f.dec <= 15 && (f.dec == 0 || f.dec <= f.len - 2);
            break;
        case 'D':
            fits = f.len == 8 && f.dec == 0;
            break;
        case 'L':
            fits = f.len == 1 && f.dec == 0;
            break;
        case 'M':
            fits = f.len == 10 && f.dec == 0;
            break;
        default:
            return "Unknown field type of " + f.name;
        }
        if (!fits) return "Bad width or decimals of " + f.name;
        fields.push_back(f);
    }
    return {};
}

xb::Value fromText(const std::string& s, const xb::FieldDef& f) {
    switch (f.type) {
    case 'N':
        // The text is read as a number, then given the field's width and decimals.
        return xb::Value::numw(xb::valText(s).n(), f.len, f.dec);
    case 'D':
        return xb::Value::date(xb::ctod(s));
    case 'L':
        // Only T, t, Y and y read as true; any other text, empty included, is false.
        return xb::Value::logic(s == "T" || s == "t" || s == "Y" || s == "y");
    default:
        return xb::Value::str(s);
    }
}

// A work-area alias no open area uses.
std::string freeAlias(std::string_view stem) {
    // Tries stem0, stem1 and so on, taking the first alias that areaOf reports as unused.
    for (int i = 0;; ++i) {
        std::string alias = std::string(stem) + std::to_string(i);
        if (xb::areaOf(alias) == 0) return alias;
    }
}

}  // namespace

std::string READFILE(std::string_view file) { return rtrimText(readWhole(file)); }

std::vector<std::string> AREADFILE(std::string_view file) {
    const std::string text = readWhole(file);
    std::vector<std::string> lines;
    size_t from = 0;
    // A CR LF pair yields no empty line: "a\r\nb" gives "a", then the empty run between \r and \n
    // is skipped, then "b". An empty file gives no lines.
    while (from <= text.size()) {
        const size_t at = text.find_first_of("\r\n", from);
        const size_t end = at == std::string::npos ? text.size() : at;
        if (end > from) lines.push_back(text.substr(from, end - from));
        if (at == std::string::npos) break;
        from = at + 1;
    }
    // The end-of-file byte some editors leave is no line.
    if (!lines.empty() && lines.back() == "\x1a") lines.pop_back();
    return lines;
}

bool WRITFILE(std::string_view file, std::string_view text) {
    std::string body(text);
    // Leading blanks are cut, then trailing blanks and NULs, so the file holds the trimmed text.
    body.erase(0, body.find_first_not_of(' ') == std::string::npos ? body.size() : body.find_first_not_of(' '));
    body = rtrimText(body);
    if (xb::memoWrit(file, body, false)) return true;
    firm::message(23, "Unable to write " + std::string(file) + " Dos error " + std::to_string(xb::fError()));
    return false;
}

bool APPENDFILE(std::string_view target, std::string_view source) {
    areas::Keep keep;
    // Keep puts back the caller's area on return, including on the early false.
    const int to = xb::areaOf(target), from = xb::areaOf(source);
    if (to == 0 || from == 0) return false;
    xb::dbSelectArea(from);
    const uint32_t at = xb::recNo();
    std::vector<std::string> names;
    // Fields are matched by name. A source field the target lacks is skipped, and target fields
    // without a match keep what ADDREC left.
    for (int i = 1; i <= xb::fieldCount(); ++i) names.push_back(xb::fieldName(i));
    xb::dbSelectArea(to);
    std::vector<std::pair<int, int>> pairs;  // source position, target position
    for (size_t i = 0; i < names.size(); ++i)
        if (const int p = xb::fieldPos(names[i]); p > 0) pairs.emplace_back(static_cast<int>(i) + 1, p);
    xb::dbSelectArea(from);
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        std::vector<xb::Value> values;
        // The values are read while the source is selected, because fieldGet reads the current
        // area.
        for (const auto& pr : pairs) values.push_back(xb::fieldGet(pr.first));
        xb::dbSelectArea(to);
        ADDREC();
        for (size_t i = 0; i < pairs.size(); ++i) xb::fieldPut(pairs[i].second, values[i]);
        // Each appended record is committed and UN_LOCK is called before the next source record is
        // read.
        xb::dbCommit();
        UN_LOCK();
        xb::dbSelectArea(from);
    }
    // The source goes back to the record it stood on before the copy.
    xb::dbGoTo(at);
    return true;
}

int64_t fileSizeOrZero(std::string_view file) { return std::max<int64_t>(0, xb::fileSize(file)); }

bool GETFIELD(std::string_view name) { return xb::used() && xb::fieldPos(name) > 0; }

std::string DBFTOSTR(std::string_view file, const std::optional<std::string>& extra1,
                     const std::optional<std::string>& extra2) {
    areas::Keep keep;
    std::string dbfName(file);
    const size_t base = dbfName.find_last_of("\\/:");
    // ".dbf" is added only when no dot follows the last path separator. "data\cust" becomes
    // "data\cust.dbf", while "cust.txt" is kept as it is.
    if (dbfName.find('.', base == std::string::npos ? 0 : base) == std::string::npos) dbfName += ".dbf";
    if (!xb::fileExists(dbfName)) {
        firm::message(23, std::string(file) + " .not. found");
        return {};
    }
    xb::dbSelectArea(0);
    if (!xb::dbUseArea(false, file, freeAlias("DS"), 1, true)) {
        firm::message(23, std::string(file) + " .not. found");
        return {};
    }
    const std::vector<xb::FieldDef> fields = xb::dbStruct();
    std::string out;
    // Each field adds name, type, width and decimals, separated by chr(23); fields are separated
    // by '!'.
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i) out += '!';
        out += fields[i].name + kValueSep + fields[i].type + kValueSep + std::to_string(fields[i].len) + kValueSep +
               std::to_string(fields[i].dec);
    }
    // The '$' is written even for a table with no records, so the structure is always parts[0] for
    // STRTODBF.
    out += '$';
    bool first = true;
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        // Records are separated by chr(24): none comes before the first record or after the last.
        if (!first) out += kRecordSep;
        first = false;
        for (size_t i = 0; i < fields.size(); ++i) {
            if (i) out += kValueSep;
            out += valueText(xb::fieldGet(static_cast<int>(i) + 1), fields[i]);
        }
    }
    // The copy's own area is closed before the extras are added. Keep then puts back the caller's
    // area.
    xb::dbCloseArea();
    if (extra1) out += "$" + *extra1;
    if (extra2) out += "$" + *extra2;
    return out;
}

bool STRTODBF(std::string_view file, std::string_view text, std::string* extra1, std::string* extra2,
              std::string* why) {
    const auto refuse = [&](const std::string& reason) {
        firm::message(23, reason);
        if (why) *why = reason;
        return false;
    };
    // parts[0] is the structure, parts[1] the records, and parts[2] and parts[3] the extra texts.
    const std::vector<std::string> parts = split(text, '$');
    std::vector<xb::FieldDef> fields;
    if (std::string bad = parseStructure(parts[0], fields); !bad.empty()) return refuse(bad + ": nothing created");
    std::vector<std::vector<std::string>> records;
    // A text with no records part, or an empty one, creates the table with no records.
    if (parts.size() > 1 && !parts[1].empty())
        for (const std::string& rec : split(parts[1], kRecordSep)) {
            records.push_back(split(rec, kValueSep));
            // A record may hold fewer values than fields but never more; this is what keeps
            // fields[i] below in range.
            if (records.back().size() > fields.size())
                return refuse("Record " + std::to_string(records.size()) +
                              " holds more values than fields: nothing created");
        }
    areas::Keep keep;
    const std::string alias = freeAlias("SD");
    std::string dbfName(file);
    if (xb::fileExists(dbfName) || xb::fileExists(dbfName + ".dbf")) {
        // Never replace a table that an area of this process or another process holds open.
        xb::dbSelectArea(0);
        if (!xb::dbUseArea(false, file, alias, 0))
            return refuse("Table " + std::string(file) + " is in use: nothing created");
        // The trial open is closed at once; only whether it succeeded matters.
        xb::dbCloseArea();
    }
    if (!xb::dbCreate(file, fields)) return refuse("Unable to create " + std::string(file));
    xb::dbSelectArea(0);
    // The new table is opened again under the free alias so the records can be appended to it.
    if (!xb::dbUseArea(false, file, alias, 0)) return refuse("Table " + std::string(file) + " is in use");
    for (const std::vector<std::string>& rec : records) {
        xb::dbAppend();
        // Value i goes to field i+1. Fields beyond a short record keep what dbAppend gave them.
        for (size_t i = 0; i < rec.size(); ++i) xb::fieldPut(static_cast<int>(i) + 1, fromText(rec[i], fields[i]));
    }
    xb::dbCommit();
    xb::dbCloseArea();
    // The extras are set only on success. A missing part gives "".
    if (extra1) *extra1 = parts.size() > 2 ? parts[2] : std::string();
    if (extra2) *extra2 = parts.size() > 3 ? parts[3] : std::string();
    return true;
}

std::string CSV_ID(std::string_view id) {
    const auto code = [&](size_t i) {
        // A position past the end counts as a blank, code 32. Every code is zero-padded to three
        // digits.
        const int c = i < id.size() ? static_cast<unsigned char>(id[i]) : 32;
        std::string s = std::to_string(c);
        return std::string(3 - std::min<size_t>(3, s.size()), '0') + s;
    };
    // For "cA001": 'c' is 99 and 'A' is 65, followed by the last three characters "001", giving
    // "A099065001".
    return "A" + code(0) + code(1) + std::string(id.size() > 3 ? id.substr(id.size() - 3) : id);
}

std::string SYSTEM_ID(std::string_view text) {
    // A text shorter than seven characters comes back unchanged.
    if (text.size() < 7) return std::string(text);
    const auto ch = [&](size_t at) {
        const std::string digits(text.substr(at, 3));
        return std::all_of(digits.begin(), digits.end(), ::isdigit) ? static_cast<char>(std::stoi(digits)) : '?';
    };
    // Characters 1-3 and 4-6 turn back into two characters, and the rest from position 7 follows.
    // "A099065001" gives 'c', 'A' and "001", so "cA001". Three characters that are not all digits
    // give '?'.
    return std::string{ch(1), ch(4)} + std::string(text.substr(7));
}

bool WINDOWXP(std::string* version) {
    if (version) {
        const char* os = std::getenv("os");
        *version = os ? os : "";
    }
    const char* root = std::getenv("systemroot");
    // An unset or empty systemroot falls back to c:\windows.
    std::string folder = root && *root ? root : "c:\\windows";
    return xb::fileExists(folder + "\\system32\\wbem\\wmic.exe");
}

namespace {

xb::Value procREADFILE(xb::Args& a) { return xb::Value::str(READFILE(a.text(0))); }

xb::Value procAREADFILE(xb::Args& a) {
    std::vector<xb::Value> items;
    for (std::string& line : AREADFILE(a.text(0))) items.push_back(xb::Value::str(std::move(line)));
    return xb::Value::array(std::move(items));
}

xb::Value procWRITFILE(xb::Args& a) { return xb::Value::logic(WRITFILE(a.text(0), a.text(1))); }
xb::Value procAPPENDFILE(xb::Args& a) { return xb::Value::logic(APPENDFILE(a.text(0), a.text(1))); }
xb::Value procFILESIZE(xb::Args& a) { return xb::Value::num(static_cast<double>(fileSizeOrZero(a.text(0)))); }
xb::Value procGETFIELD(xb::Args& a) { return xb::Value::logic(GETFIELD(a.text(0))); }

xb::Value procDBFTOSTR(xb::Args& a) {
    const auto extra = [&](size_t i) {
        return a[i].isStr() ? std::optional<std::string>(a.text(i)) : std::optional<std::string>();
    };
    return xb::Value::str(DBFTOSTR(a.text(0), extra(1), extra(2)));
}

xb::Value procSTRTODBF(xb::Args& a) {
    std::string e1, e2;
    const std::string text = a.text(1);
    // A refused text returns "". On success the text itself comes back, and the extras go into
    // argument slots 2 and 3.
    if (!STRTODBF(a.text(0), text, &e1, &e2)) return xb::Value::str("");
    a[2] = xb::Value::str(e1);
    a[3] = xb::Value::str(e2);
    return xb::Value::str(text);
}

xb::Value procCSV_ID(xb::Args& a) { return xb::Value::str(CSV_ID(a.text(0))); }
xb::Value procSYSTEM_ID(xb::Args& a) { return xb::Value::str(SYSTEM_ID(a.text(0))); }

xb::Value procWINDOWXP(xb::Args& a) {
    std::string version;
    const bool xp = WINDOWXP(&version);
    // The answer goes into both argument slot 0 and the result; the os text goes into slot 1.
    a[0] = xb::Value::logic(xp);
    a[1] = xb::Value::str(version);
    return xb::Value::logic(xp);
}

// GETHEADS returns its first argument wrapped in a one-element array.
xb::Value procGETHEADS(xb::Args& a) { return xb::Value::array(std::vector<xb::Value>{a[0]}); }
// CHKFILE does nothing and returns an empty value.
xb::Value procCHKFILE(xb::Args&) { return {}; }

// WRITFILE, APPENDFILE, DBFTOSTR and STRTODBF carry PROC_NOT_FROM_TEXT; the others carry no flag.
const xb::ProcDef kFileUtilProcDefs[] = {
    {"READFILE", procREADFILE},
    {"AREADFILE", procAREADFILE},
    {"WRITFILE", procWRITFILE, xb::PROC_NOT_FROM_TEXT},
    {"APPENDFILE", procAPPENDFILE, xb::PROC_NOT_FROM_TEXT},
    {"FILESIZE", procFILESIZE},
    {"GETFIELD", procGETFIELD},
    {"DBFTOSTR", procDBFTOSTR, xb::PROC_NOT_FROM_TEXT},
    {"STRTODBF", procSTRTODBF, xb::PROC_NOT_FROM_TEXT},
    {"CSV_ID", procCSV_ID},
    {"SYSTEM_ID", procSYSTEM_ID},
    {"WINDOWXP", procWINDOWXP},
    {"GETHEADS", procGETHEADS},
    {"CHKFILE", procCHKFILE},
};

}  // namespace

const xb::ProcTable kFileUtilProcs = kFileUtilProcDefs;

}  // namespace kx
