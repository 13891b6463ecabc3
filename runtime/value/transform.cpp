/*
 * Formats values by an xBase picture for TRANSFORM. transform splits the picture with parsePicture
 * into function letters, an @S width and a template, then hands the value to the part for its
 * type. Each part applies the template first and the function letters after it: @Z blanks the
 * result, @B moves leading blanks to the end, and @S cuts text. Numbers are rounded to the
 * template's decimals and laid into the template by fillNumber. When fillNumber cannot place them,
 * overflowStars replaces them, and sign decorations come last. Decimals, century and date format
 * come from the global settings.
 */
#include "runtime/value/transform.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "runtime/value/dates.h"
#include "runtime/value/numbers.h"
#include "runtime/value/settings.h"
#include "runtime/value/strings.h"

namespace xb {

namespace {

inline char upTransform(char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; }

// Keeps the length by moving leading blanks to the end, so "  12" becomes "12  ".
std::string leftJustify(const std::string& s) {
    size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    if (i == 0) return s;
    std::string r = s.substr(i);
    r.append(i, ' ');
    return r;
}

bool isDigitPos(char c) { return c == '9' || c == '#' || c == '$' || c == '*'; }

// Lays the absolute value (already rounded to the template's decimals) and the sign into a
// numeric template. Returns false on overflow.
bool fillNumber(double absVal, bool neg, const std::string& t, bool eur, std::string& out) {
    const char thou = eur ? '.' : ',';
    const char point = eur ? ',' : '.';
    size_t dotPos = t.find('.');
    size_t intEnd = dotPos == std::string::npos ? t.size() : dotPos;
    int decPos = 0;
    // decPos counts the 9 and # positions after the point, and the value is printed with exactly
    // that many decimals.
    if (dotPos != std::string::npos)
        for (size_t i = dotPos + 1; i < t.size(); ++i) decPos += (t[i] == '9' || t[i] == '#');
    // Digits of the value.
    char buf[400];
    int len = std::snprintf(buf, sizeof buf, "%.*f", decPos, absVal);
    // A print too wide for the buffer fails the same way as any other overflow.
    if (len < 0 || len >= int(sizeof buf)) return false;
    std::string num(buf, size_t(len));
    size_t np = num.find('.');
    std::string ip = np == std::string::npos ? num : num.substr(0, np);
    std::string dp = np == std::string::npos ? std::string() : num.substr(np + 1);
    if (ip == "0") ip.clear();  // a leading zero only where a position is free

    out = t;
    // Integer part: fill digit positions from the right.
    std::vector<size_t> pos;
    for (size_t i = 0; i < intEnd; ++i)
        if (isDigitPos(t[i])) pos.push_back(i);
    // More integer digits than digit positions is an overflow: 1234 does not fit "999.99".
    if (ip.size() > pos.size()) return false;
    // A value below one shows "0" before the point where there is a place for it (".99" has
    // none), unless that place is wanted for the sign ("9.99" shows -0.8 as "-.80").
    if (ip.empty() && !pos.empty() && !(neg && pos.size() == 1)) ip = "0";
    size_t k = pos.size();
    // Digits fill positions from the right. For 12.35 in "999.99", 2 goes to index 2 and 1 to
    // index 1, leaving k=1 leading position and firstDigit 1. That gives " 12.35", or "-12.35"
    // once the sign is placed.
    for (size_t d = ip.size(); d > 0; --d) out[pos[--k]] = ip[d - 1];
    size_t firstDigit = ip.empty() ? intEnd : pos[k];
    // Leading positions: fill characters.
    std::vector<bool> lead(intEnd, false);
    for (size_t i = 0; i < k; ++i) {
        char c = t[pos[i]];
        // Unused leading positions keep * and $ as fill, and all others become blanks. Each is
        // marked free for the sign.
        out[pos[i]] = c == '*' ? '*' : c == '$' ? '$' : ' ';
        lead[pos[i]] = true;
    }
    // Separators: shown between digits, else they take the fill of the position to their left.
    for (size_t i = 0; i < intEnd; ++i) {
        if (t[i] != ',') continue;
        // A comma after the first digit is a thousands separator. For 5 in "9,999", firstDigit is
        // 4, so the comma at index 1 takes the blank of index 0 and the result is "    5".
        if (i > firstDigit) {
            out[i] = thou;
        } else {
            char fill = ' ';
            for (size_t j = i; j > 0; --j)
                if (isDigitPos(t[j - 1])) {
                    fill = out[j - 1] == '*' ? '*' : ' ';
                    break;
                }
            out[i] = fill;
            lead[i] = true;
        }
    }
    if (neg) {
        // The sign stands just before the first digit, in a leading position.
        size_t i = firstDigit;
        bool placed = false;
        // Walks left from the first digit, over digit positions and commas, to the nearest leading
        // position. If there is none, the number cannot show its sign, so it overflows to stars.
        while (i > 0) {
            --i;
            if (lead[i]) {
                out[i] = '-';
                placed = true;
                break;
            }
            if (isDigitPos(t[i]) || t[i] == ',') continue;
            break;  // a literal between: no place next to the digits
        }
        if (!placed) return false;
    }
    // Decimal point and decimals.
    if (dotPos != std::string::npos) {
        out[dotPos] = point;
        size_t di = 0;
        for (size_t i = dotPos + 1; i < t.size(); ++i) {
            if (t[i] == '9' || t[i] == '#') out[i] = di < dp.size() ? dp[di++] : '0';
        }
    }
    return true;
}

// Every digit position becomes *, and so does each comma between the first digit position and the
// point. The point and all other literals keep their place, so the width matches the template.
std::string overflowStars(const std::string& t, bool eur) {
    std::string out = t;
    size_t dotPos = t.find('.');
    size_t firstDigit = std::string::npos;
    for (size_t i = 0; i < t.size(); ++i) {
        if (i == dotPos) {
            out[i] = eur ? ',' : '.';
            continue;
        }
        if (isDigitPos(t[i])) {
            out[i] = '*';
            if (firstDigit == std::string::npos) firstDigit = i;
        } else if (t[i] == ',' && firstDigit != std::string::npos && (dotPos == std::string::npos || i < dotPos)) {
            out[i] = '*';
        }
    }
    return out;
}

}  // namespace

Picture parsePicture(std::string_view pic) {
    Picture p;
    // Function letters run from the @ to a space or tab and are upper-cased, and S reads the
    // digits after it as the scroll width. The template starts one byte after that separator, so
    // "@R 999-99" gives funcs "R" and template "999-99". A picture with no separator has no
    // template.
    if (!pic.empty() && pic[0] == '@') {
        size_t i = 1;
        while (i < pic.size() && pic[i] != ' ') {
            char c = upTransform(pic[i]);
            if (c == 'S') {
                int n = 0;
                size_t j = i + 1;
                while (j < pic.size() && pic[j] >= '0' && pic[j] <= '9') {
                    n = n * 10 + (pic[j] - '0');
                    ++j;
                }
                p.scroll = n;
                p.funcs += 'S';
                i = j;
                continue;
            }
            if (c == '\t') break;
            p.funcs += c;
            ++i;
        }
        if (i < pic.size()) p.tmpl = std::string(pic.substr(i + 1));
    } else {
        p.tmpl = std::string(pic);
    }
    return p;
}

std::string transformText(std::string_view s, const Picture& p) {
    const bool upAll = p.has('!');
    std::string out;
    if (p.tmpl.empty()) {
        out = upAll ? upper(s) : std::string(s);
    } else {
        const bool r = p.has('R');
        size_t si = 0;
        for (char t : p.tmpl) {
            char tu = upTransform(t);
            bool slot =
                tu == 'A' || tu == 'N' || tu == 'X' || tu == '9' || tu == '#' || tu == '!' || tu == 'L' || tu == 'Y';
            // Each slot consumes one input byte. Without @R, a literal also takes the place of one
            // input byte and output ends where the input does, so "12345" in "999-99" gives
            // "123-5". With @R the literal is inserted instead, giving "123-45", and missing input
            // becomes blanks.
            if (slot) {
                if (si < s.size()) {
                    char c = s[si++];
                    if (tu == '!' || upAll) c = upTransform(c);
                    // A Y slot shows Y for an input Y or T in either case, and N for anything
                    // else.
                    if (tu == 'Y') c = (upTransform(c) == 'Y' || upTransform(c) == 'T') ? 'Y' : 'N';
                    out += c;
                } else if (r) {
                    out += ' ';
                } else {
                    break;
                }
            } else if (r) {
                out += t;
            } else if (si < s.size()) {
                out += t;
                ++si;
            } else {
                break;
            }
        }
    }
    if (p.has('Z')) return std::string(out.size(), ' ');
    if (p.has('B')) out = leftJustify(out);
    // @S cuts the result to its width, and a width of 0 leaves it whole.
    if (p.scroll > 0 && out.size() > size_t(p.scroll)) out.resize(size_t(p.scroll));
    return out;
}

std::string transformNumber(const Value& v, const Picture& p) {
    const bool eur = p.has('E');
    const bool paren = p.has('(') || p.has(')');
    const bool db = p.has('X');
    double n = v.n();
    int dec;
    if (p.tmpl.empty()) {
        // Without a template, the decimals come from the settings when fixed is on, otherwise from
        // the value itself. With a template, they are the count of 9 and # after the point.
        dec = settings().fixed ? settings().decimals : v.dec();
    } else {
        dec = 0;
        size_t dot = p.tmpl.find('.');
        if (dot != std::string::npos)
            for (size_t i = dot + 1; i < p.tmpl.size(); ++i) dec += (p.tmpl[i] == '9' || p.tmpl[i] == '#');
    }
    double r = roundHalfAway(n, dec);
    // A value that rounds to zero may be -0.0. It is made +0.0 so no minus sign appears.
    if (r == 0) r = 0.0;
    const bool neg = r < 0;
    // With ( ) or X, the decoration shows the sign, so the digits are laid out as a positive
    // number.
    const bool dropSign = neg && (paren || db);
    double shown = dropSign ? -r : r;

    std::string body;
    if (p.tmpl.empty()) {
        Value sv = Value::numw(shown, v.rawWidth(), v.dec());
        body = strValue(sv);
        // @E swaps the point and the comma of the plain number.
        if (eur)
            for (char& c : body) c = c == '.' ? ',' : c == ',' ? '.' : c;
    } else if (!std::isfinite(shown) || !fillNumber(std::fabs(shown), shown < 0, p.tmpl, eur, body)) {
        body = overflowStars(p.tmpl, eur);
    }
    if (p.has('Z') && r == 0) return std::string(body.size(), ' ');
    if (neg && paren) {
        if (p.has('(')) {
            // If the body starts with a fill or blank, @( replaces that byte with "(" and the
            // width grows by one. If it starts with a digit, the whole body is wrapped and the
            // width grows by two.
            if (!body.empty() && !(body[0] >= '0' && body[0] <= '9'))
                body = "(" + body.substr(1) + ")";
            else
                body = "(" + body + ")";
        } else {
            // @) puts "(" just before the first digit, point or comma, so "  12.50" becomes "
            // (12.50)". When there is no room before it, "(" is prepended.
            size_t fd = 0;
            while (fd < body.size() && !(body[fd] >= '0' && body[fd] <= '9') && body[fd] != '.' && body[fd] != ',')
                ++fd;
            if (fd > 0 && fd < body.size())
                body[fd - 1] = '(';
            else
                body = "(" + body;
            body += ')';
        }
    }
    // CR marks positive values and DB negative ones. A zero gets neither.
    if (p.has('C') && r > 0) body += " CR";
    if (db && neg) body += " DB";
    if (p.has('B')) body = leftJustify(body);
    return body;
}

std::string transformDate(int32_t j, const Picture& p) {
    std::string out;
    if (p.has('E')) {
        // Day, month and year in the British order, with the separator of the format in force.
        std::string f = effectiveDateFormat();
        char sep = '/';
        for (char c : f)
            if (upTransform(c) != 'D' && upTransform(c) != 'M' && upTransform(c) != 'Y') {
                sep = c;
                break;
            }
        std::string ef = std::string("dd") + sep + "mm" + sep + (settings().century ? "yyyy" : "yy");
        out = dtocFormat(j, ef);
    } else {
        out = dtoc(j);
    }
    if (p.has('Z')) return std::string(out.size(), ' ');
    if (p.has('B')) out = leftJustify(out);
    return out;
}

std::string transformLogic(bool b, const Picture& p) {
    std::string out;
    if (p.tmpl.empty()) {
        out = b ? "T" : "F";
    } else if (p.has('R')) {
        // With @R, the first L, # or Y slot shows the value and any later slot shows a blank.
        // Other template bytes are copied, and a template without a slot gets the value appended.
        bool used = false;
        for (char t : p.tmpl) {
            char tu = upTransform(t);
            if (tu == 'L' || tu == '#' || tu == 'Y') {
                if (used)
                    out += ' ';
                else
                    out += tu == 'Y' ? (b ? 'Y' : 'N') : (b ? 'T' : 'F');
                used = true;
            } else {
                out += t;
            }
        }
        if (!used) out += b ? 'T' : 'F';
    } else {
        // Without @R, only the first template byte counts: Y gives Y/N, L or # gives T/F, and any
        // other byte is shown as itself.
        char tu = upTransform(p.tmpl[0]);
        if (tu == 'Y')
            out = b ? "Y" : "N";
        else if (tu == 'L' || tu == '#')
            out = b ? "T" : "F";
        else
            out = std::string(1, p.tmpl[0]);
    }
    if (p.has('Z')) return std::string(out.size(), ' ');
    return out;
}

std::string transform(const Value& v, std::string_view picture) {
    Picture p = parsePicture(picture);
    switch (v.type()) {
    case Type::Char:
    case Type::Memo:
        return transformText(v.s(), p);
    case Type::Num:
        return transformNumber(v, p);
    case Type::Date:
        return transformDate(v.j(), p);
    case Type::Logic:
        return transformLogic(v.l(), p);
    default:
        return {};
    }
}

}  // namespace xb
