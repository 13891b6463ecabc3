// Dates, text and number conversions.
#include "core/dates_text.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "runtime/err/error.h"
#include "runtime/value/dates.h"
#include "runtime/value/numbers.h"
#include "runtime/value/settings.h"
#include "runtime/vars/memvar.h"

namespace kx {

namespace {

std::string rtrim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// Reads a number from the front of a text as VAL() does (blanks first; stops at the first character
// that cannot continue the number; nothing readable is 0).
double val(std::string_view s) {
    std::string t(s);
    const char* p = t.c_str();
    char* end = nullptr;
    double d = std::strtod(p, &end);
    return end == p ? 0.0 : d;
}

// |x| as STR() writes it with dec decimals, without the leading blanks.
std::string magnitudeText(double x, int dec) {
    std::string t = xb::strNum(std::fabs(x), 40, dec);
    return t.substr(t.find_first_not_of(' '));
}

const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

std::string two(int n) {
    char b[16];
    std::snprintf(b, sizeof b, "%02d", n);
    return b;
}

// "dd/mm/yyyy" (century) or "dd/mm/yy" of a day number; blanks around the separators when empty.
std::string displayDate(int32_t j, bool century, std::string_view sep) {
    std::string s(sep);
    if (j == 0) return std::string(2, ' ') + s + "  " + s + std::string(century ? 4 : 2, ' ');
    int y, m, d;
    xb::dateDecode(j, y, m, d);
    char yb[16];
    if (century)
        std::snprintf(yb, sizeof yb, "%04d", y);
    else
        std::snprintf(yb, sizeof yb, "%02d", y % 100);
    return two(d) + s + two(m) + s + yb;
}

// Converts one value; the shared body of DTC and DTC0.
xb::Value convertDate(const xb::Value& v, int action, std::string_view sep, bool fromDtc0) {
    switch (action) {
    case 1:
        if (v.isDate()) return xb::Value::str(xb::dateToDtos(v.j()));
        return fromDtc0 ? xb::Value::str(std::string(8, ' ')) : v;
    case 0:
        if (!v.isStr()) return v;
        if (isDateMarker(v.s())) return v;
        if (v.s().empty() || v.s()[0] == ' ') return xb::Value::date(0);
        return xb::Value::date(xb::dateFromDtos(v.s()));
    case 2:
    case 3: {
        if (v.isDate()) return xb::Value::str(displayDate(v.j(), action == 2, sep));
        if (!v.isStr() || isDateMarker(v.s())) return v;
        return xb::Value::str(displayDate(xb::dateFromDtos(v.s()), action == 2, sep));
    }
    default:
        return v;
    }
}

// The feet-and-inch reading of a number: whole feet and the inches (two decimal digits; a pair
// above "11" counts its first digit alone).
void splitFeetInches(double v, std::string& feet, int& inches) {
    std::string t = magnitudeText(v, 2);
    size_t dot = t.find('.');
    feet = t.substr(0, dot);
    std::string in = t.substr(dot + 1, 2);
    if (in > "11") in = std::string("0") + in[0];
    inches = std::atoi(in.c_str());
}

double signOf(double v) { return v < 0 ? -1.0 : 1.0; }

}  // namespace

// --- dates ------------------------------------------------------------------------------------

bool isDateMarker(std::string_view s) {
    if (s.empty()) return false;
    char c = s[0];
    return c == ')' || c == '(' || c == 'A' || c == 'B' || c == 'C';
}

void DTC(xb::Value& v, int action) { v = convertDate(v, action, "/", false); }

xb::Value DTC0(const xb::Value& v, int action, std::string_view sep) {
    if (v.isStr()) {
        std::string s = v.s();
        s.resize(8, ' ');
        return convertDate(xb::Value::str(std::move(s)), action, sep, true);
    }
    return convertDate(v, action, sep, true);
}

std::string DTFORMAT(std::string_view stored) {
    std::string s(stored.substr(0, 8));
    int32_t j = xb::dateFromDtos(s);
    if (j == 0) return "";
    int y, m, d;
    xb::dateDecode(j, y, m, d);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d-%s-%04d", d, kMonths[m - 1], y);
    return buf;
}

int dateEntryEpoch(int32_t today) { return xb::dateYear(today) - 50; }

void useDisplayDates() {
    xb::settings().dateFormat = xb::settings().century ? "dd/mm/yyyy" : "dd/mm/yy";
    xb::settings().epoch = dateEntryEpoch(xb::today());
}

// --- text -------------------------------------------------------------------------------------

std::vector<std::string> SPLIT0(std::string_view text, std::string_view sep) {
    std::string t = rtrim(std::string(text));
    std::vector<std::string> parts;
    if (sep.empty()) {
        parts.push_back(t);
        return parts;
    }
    char c = sep[0];
    std::string cur;
    for (char ch : t) {
        if (ch == c) {
            parts.push_back(cur);
            cur.clear();
        } else {
            cur += ch;
        }
    }
    parts.push_back(cur);
    return parts;
}

std::string CHR_REPL(std::string_view text, std::string_view ch, std::string_view repl) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (static_cast<unsigned char>(c) <= 13) continue;
        if (ch.size() == 1 &&
            std::toupper(static_cast<unsigned char>(c)) == std::toupper(static_cast<unsigned char>(ch[0])))
            out.append(repl);
        else
            out += c;
    }
    return rtrim(std::move(out));
}

std::string CHR_REMOVE(std::string_view text, std::string_view ch) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (static_cast<unsigned char>(c) <= 13) continue;
        if (ch.size() == 1 && c == ch[0]) continue;
        out += c;
    }
    return rtrim(std::move(out));
}

std::string REMSPLCHRW(std::string_view text, const std::vector<std::string>& chars) {
    std::string out(text);
    for (const auto& c : chars) out = CHR_REPL(out, c, " ");
    return out;
}

std::string GETALPHA(std::string_view text, int width) {
    std::string out;
    for (char c : text)
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) out += c;
    if (width > 0) out.resize(size_t(width), ' ');
    return out;
}

std::string GETNUMBER(std::string_view text) {
    std::string out;
    for (char c : text)
        if (c >= '0' && c <= '9') out += c;
    return out;
}

std::string GETNAME(std::string_view text, int width) {
    std::string out;
    for (char c : text) {
        if (int(out.size()) >= width) break;
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_') out += c;
    }
    if (width > 0 && int(out.size()) < width) out.append(size_t(width) - out.size(), '0');
    return out;
}

bool STRCOMP(std::string_view a, std::string_view b) { return a == b; }

// --- numbers ----------------------------------------------------------------------------------

std::string MAKESTR(double n, int width, int dec) {
    // Widths past a number field's and decimals past the runtime's are a caller's mistake.
    if (width < 0 || width > 255 || dec < 0 || dec > 30)
        return xb::raiseValue(xb::EG_ARG, "Argument error", "MAKESTR",
                              {xb::Value::num(n), xb::Value::num(width), xb::Value::num(dec)})
            .s();
    // The largest value that fits: nines over the width (one fewer for a negative number) with a
    // point in place of the digit at position digits - decimals.
    int digits = n < 0 ? width - 1 : width;
    std::string nines(size_t(digits > 0 ? digits : 0), '9');
    int pos = digits - dec;  // 1-based position of the point
    if (dec > 0 && pos >= 1 && pos <= digits) nines[size_t(pos - 1)] = '.';
    double largest = val(nines);
    if (std::fabs(n) > largest) return xb::strNum(n, width, 0);
    return xb::strNum(n, width, dec);
}

std::string MAKESTR(double n, int width) { return MAKESTR(n, width, 0); }

std::string MAKESTR(const xb::Value& n) { return xb::strValue(n); }

double ROUNDLOWER(double n, int dec) {
    if (dec < 0 || dec > 6) return n;
    // Written with six decimals, then cut after the wanted ones. The text is wide enough for any
    // amount the system holds, so large numbers are cut rather than lost to an overflow.
    const int width = 30;
    std::string t = xb::strNum(n, width, 6);
    size_t keep = size_t(width - 6 + dec) - (dec == 0 ? 1 : 0);
    return val(t.substr(0, keep));
}

void ENG() {
    static const char* const kWords[20] = {" ",        " ONE",     " TWO",       " THREE",    " FOUR",
                                           " FIVE",    " SIX",     " SEVEN",     " EIGHT",    " NINE",
                                           " TEN",     " ELEVEN",  " TWELVE",    " THIRTEEN", " FORTEEN",
                                           " FIFTEEN", " SIXTEEN", " SEVENTEEN", " EIGHTEEN", " NINETEEN"};
    static const char* const kTens[8] = {" TWENTY", " THIRTY",  " FORTY",  " FIFTY",
                                         " SIXTY",  " SEVENTY", " EIGHTY", " NINETY"};
    auto put = [](const std::string& name, const char* word) {
        xb::declarePublic(name);
        xb::assignMemvar(name, xb::Value::str(word));
    };
    for (int i = 0; i < 20; ++i) put("W" + two(i), kWords[i]);
    for (int i = 0; i < 8; ++i) put("W" + std::to_string((i + 2) * 10), kTens[i]);
}

// --- feet and inches --------------------------------------------------------------------------

double INCH_DEC(double ftIn) {
    std::string feet;
    int inches = 0;
    splitFeetInches(ftIn, feet, inches);
    int hund = int(std::lround(inches * 50.0 / 6.0));
    return signOf(ftIn) * val(feet + "." + two(hund));
}

double FT_DEC(double ftIn) {
    std::string feet;
    int inches = 0;
    splitFeetInches(ftIn, feet, inches);
    long tenths = std::lround(inches * 5.0 / 6.0);
    return signOf(ftIn) * val(feet + "." + std::to_string(tenths));
}

double DEC_FT(double decFeet) {
    std::string t = magnitudeText(decFeet, 2);
    size_t dot = t.find('.');
    long part = std::lround(std::atoi(t.c_str() + dot + 1) * 6.0 / 5.0);
    return signOf(decFeet) * val(t.substr(0, dot) + "." + std::to_string(part));
}

double DEC_INCH(double decFeet) {
    std::string t = magnitudeText(decFeet, 2);
    size_t dot = t.find('.');
    long feet = std::atol(t.substr(0, dot).c_str());
    long inches = std::lround(std::atoi(t.c_str() + dot + 1) * 6.0 / 50.0);
    // Inches are written without padding (6 in as ".6"), except where that would read back as
    // another length: one inch is ".01" (".1" reads as ten), and twelve inches make a foot.
    if (inches >= 12) {
        ++feet;
        inches -= 12;
    }
    std::string in = inches == 1 ? "01" : std::to_string(inches);
    return signOf(decFeet) * val(std::to_string(feet) + "." + in);
}

double TO_INCH(double v, std::string_view unit) {
    if (unit == "1") {
        std::string feet;
        int inches = 0;
        splitFeetInches(v, feet, inches);
        return signOf(v) * (val(feet) * 12.0 + inches);
    }
    if (unit == "2") return v * 12.0;
    return v;
}

double FROM_INCH(double inches, std::string_view unit) {
    if (unit == "1") {
        long total = std::lround(std::fabs(inches));
        long feet = total / 12, in = total % 12;
        std::string rest = in == 1 ? "01" : std::to_string(in);  // ".1" would read as ten inches
        return signOf(inches) * val(std::to_string(feet) + "." + rest);
    }
    if (unit == "2") return inches / 12.0;
    return inches;
}

}  // namespace kx
