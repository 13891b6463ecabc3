/*
 * Implements the xBase text functions over byte strings. Each 1-based position is clamped or
 * rejected, never thrown on, so out-of-range input yields a shorter text or "". memoLines is the
 * single line-breaking routine. mlcount uses it to count every line, and memoline uses it but
 * stops once the wanted line is built. isEmpty and padText switch on the Value's type, and padText
 * reuses ltrim, strValue and dtoc to turn a value into text.
 */
#include "runtime/value/strings.h"

#include <vector>

#include "runtime/value/dates.h"
#include "runtime/value/numbers.h"

namespace xb {

// Turns the 1-based start into a 0-based offset. "ABCDE" with start -2 gives 5-2=3, so "DE". Start
// 3 with count 10 gives offset 2 and n=3, capped by the text, so "CDE". A start past the end gives
// "".
std::string substr(std::string_view s, long start, long count, bool hasCount) {
    long len = long(s.size());
    if (start < 0) {
        start = len + start;  // 0-based
        if (start < 0) start = 0;
    } else if (start > 0) {
        --start;
    }
    if (start >= len) return {};
    long n = len - start;
    if (hasCount) {
        if (count <= 0) return {};
        if (count < n) n = count;
    }
    return std::string(s.substr(size_t(start), size_t(n)));
}

std::string left(std::string_view s, long n) {
    if (n <= 0) return {};
    return std::string(s.substr(0, size_t(n)));
}

std::string right(std::string_view s, long n) {
    if (n <= 0) return {};
    // An n at or above the length returns the whole text, which also keeps s.size() - n from
    // wrapping below zero.
    if (size_t(n) >= s.size()) return std::string(s);
    return std::string(s.substr(s.size() - size_t(n)));
}

long at(std::string_view needle, std::string_view hay) {
    if (needle.empty()) return 0;
    size_t p = hay.find(needle);
    // find is 0-based, so adding 1 gives the xBase position: "lo" in "hello" is found at 3 and 4
    // is returned, leaving 0 free to mean absent.
    return p == std::string_view::npos ? 0 : long(p) + 1;
}

long rat(std::string_view needle, std::string_view hay) {
    if (needle.empty()) return 0;
    size_t p = hay.rfind(needle);
    return p == std::string_view::npos ? 0 : long(p) + 1;
}

std::string strtran(std::string_view s, std::string_view search, std::string_view repl, long first, long count,
                    bool* tooLong) {
    // A count of 0 replaces nothing, and an empty search would match everywhere, so both return
    // the text unchanged. A first below 1 counts from the first occurrence.
    if (search.empty() || count == 0) return std::string(s);
    if (first < 1) first = 1;
    // Only a longer replacement can make the result exceed the input, so only then are occurrences
    // counted first. The scan steps past each match by search.size(), the same non-overlapping
    // walk the building loop makes.
    if (repl.size() > search.size()) {
        // The result grows by every replacement: its length is known before it is built.
        size_t found = 0;
        for (size_t p = s.find(search); p != std::string_view::npos; p = s.find(search, p + search.size())) ++found;
        // Occurrences first..found are replaced, capped by count. For "a.a.a" with ".", "--" and
        // first 2, found is 2, replaced is 1, and the length is 5 + 1×1 = 6.
        size_t replaced = found >= size_t(first) ? found - size_t(first) + 1 : 0;
        if (count >= 0 && replaced > size_t(count)) replaced = size_t(count);
        if (!textFits(double(s.size()) + double(replaced) * double(repl.size() - search.size()))) {
            if (tooLong) *tooLong = true;
            return {};
        }
    }
    std::string out;
    out.reserve(s.size());
    size_t pos = 0;
    long seen = 0, done = 0;
    while (true) {
        size_t p = s.find(search, pos);
        if (p == std::string_view::npos) break;
        ++seen;
        // Occurrences before first are copied through with their search text. From first on, each
        // is replaced until done reaches count.
        if (seen >= first && (count < 0 || done < count)) {
            out.append(s.substr(pos, p - pos));
            out.append(repl);
            ++done;
        } else {
            out.append(s.substr(pos, p - pos + search.size()));
        }
        pos = p + search.size();
        // Stopping once count is reached leaves the rest, later matches included, to the single
        // append below.
        if (count >= 0 && done >= count) break;
    }
    out.append(s.substr(pos));
    return out;
}

std::string stuff(std::string_view s, long start, long del, std::string_view ins) {
    long len = long(s.size());
    // Start is clamped to 1..len+1 and del to the bytes after it. So stuff("ABCDE", 2, 2, "xy")
    // keeps "A", inserts "xy", skips "BC" and appends "DE", giving "AxyDE".
    if (start < 1) start = 1;
    if (start > len + 1) start = len + 1;
    if (del < 0) del = 0;
    if (start - 1 + del > len) del = len - (start - 1);
    std::string out(s.substr(0, size_t(start - 1)));
    out.append(ins);
    out.append(s.substr(size_t(start - 1 + del)));
    return out;
}

std::string upper(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'a' && c <= 'z') c = char(c - 32);
    return r;
}

std::string lower(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'A' && c <= 'Z') c = char(c + 32);
    return r;
}

std::string padr(std::string_view s, long n, char fill) {
    if (n <= 0) return {};
    // A text at least n long is cut to its first n bytes, here as in padl and padc, so the left
    // end is always the part kept.
    if (size_t(n) <= s.size()) return std::string(s.substr(0, size_t(n)));
    std::string r(s);
    r.append(size_t(n) - s.size(), fill);
    return r;
}

std::string padl(std::string_view s, long n, char fill) {
    if (n <= 0) return {};
    if (size_t(n) <= s.size()) return std::string(s.substr(0, size_t(n)));
    std::string r(size_t(n) - s.size(), fill);
    r.append(s);
    return r;
}

std::string padc(std::string_view s, long n, char fill) {
    if (n <= 0) return {};
    if (size_t(n) <= s.size()) return std::string(s.substr(0, size_t(n)));
    // An odd fill puts the extra byte on the right: "ab" padded to 5 gives total 3, one fill on
    // the left and two on the right, " ab  ".
    size_t total = size_t(n) - s.size();
    size_t l = total / 2;
    std::string r(l, fill);
    r.append(s);
    r.append(total - l, fill);
    return r;
}

// Only the space byte is trimmed, here and in rtrim and alltrim. Tabs and other blanks stay.
std::string ltrim(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    return std::string(s.substr(i));
}

std::string rtrim(std::string_view s) {
    size_t n = s.size();
    while (n && s[n - 1] == ' ') --n;
    return std::string(s.substr(0, n));
}

std::string alltrim(std::string_view s) {
    size_t i = 0, n = s.size();
    while (i < n && s[i] == ' ') ++i;
    while (n > i && s[n - 1] == ' ') --n;
    return std::string(s.substr(i, n - i));
}

std::string replicate(std::string_view s, long n) {
    std::string r;
    if (n <= 0 || s.empty()) return r;
    r.reserve(s.size() * size_t(n));
    for (long i = 0; i < n; ++i) r.append(s);
    return r;
}

std::string space(long n) { return n > 0 ? std::string(size_t(n), ' ') : std::string(); }

std::string chr(long code) {
    // % keeps the sign of code, so a negative code is lifted by 256: -1 % 256 is -1, which gives
    // byte 255.
    long c = code % 256;
    if (c < 0) c += 256;
    return std::string(1, char(c));
}

int asc(std::string_view s) { return s.empty() ? 0 : int(static_cast<unsigned char>(s[0])); }

bool isAlpha(std::string_view s) {
    return !s.empty() && ((s[0] >= 'A' && s[0] <= 'Z') || (s[0] >= 'a' && s[0] <= 'z'));
}
bool isDigit(std::string_view s) { return !s.empty() && s[0] >= '0' && s[0] <= '9'; }
bool isUpper(std::string_view s) { return !s.empty() && s[0] >= 'A' && s[0] <= 'Z'; }
bool isLower(std::string_view s) { return !s.empty() && s[0] >= 'a' && s[0] <= 'z'; }

std::string hardcr(std::string_view s) {
    std::string r(s);
    // Only a 141 followed by LF changes. Its LF stays, so each pair becomes CR LF in place and the
    // length is unchanged.
    for (size_t i = 0; i + 1 < r.size(); ++i)
        if (static_cast<unsigned char>(r[i]) == 141 && r[i + 1] == '\n') r[i] = '\r';
    return r;
}

namespace {

// Splits a memo into display lines.
std::vector<std::string> memoLines(std::string_view s, long lineLen, long tabSize, bool wrap, long stopAfter) {
    std::vector<std::string> lines;
    // lineLen is held to 1..254, with anything below 1 meaning 79. tabSize is brought below
    // lineLen, or set to 1 for one-column lines.
    if (lineLen < 1) lineLen = 79;
    if (lineLen > 254) lineLen = 254;
    if (tabSize < 1) tabSize = 4;
    if (tabSize >= lineLen) tabSize = lineLen - 1 > 0 ? lineLen - 1 : 1;
    std::string cur;
    size_t i = 0, n = s.size();
    bool pending = false;  // cur holds a started line
    auto flush = [&]() {
        lines.push_back(cur);
        cur.clear();
        pending = false;
    };
    while (i < n) {
        // With stopAfter set, building ends once that many lines are finished. memoline passes its
        // line number, so text after that line is never scanned.
        if (stopAfter > 0 && long(lines.size()) >= stopAfter) break;
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == '\r' && i + 1 < n && s[i + 1] == '\n') {
            flush();
            i += 2;
            continue;
        }
        if (c == 141 && i + 1 < n && s[i + 1] == '\n') {  // a soft return: wrapping decides
            i += 2;
            continue;
        }
        if (c == '\n') {
            flush();
            ++i;
            continue;
        }
        if (c == '\t') {
            // A tab pads to the next multiple of tabSize, cut at the line end. With tabSize 4 and
            // 5 bytes already on the line, it adds 3 spaces and reaches column 8.
            long spaces = tabSize - long(cur.size()) % tabSize;
            for (long k = 0; k < spaces && long(cur.size()) < lineLen; ++k) cur += ' ';
            pending = true;
            ++i;
            if (long(cur.size()) >= lineLen) flush();
            continue;
        }
        if (long(cur.size()) < lineLen) {
            cur += char(c);
            pending = true;
            ++i;
            continue;
        }
        // The line is full and c does not fit.
        if (c == ' ') {  // a blank at the break is eaten
            flush();
            ++i;
            continue;
        }
        if (wrap) {
            // With wrap on, the line breaks after its last space, unless that space is at column
            // 0. The space stays on the finished line and the partial word moves down. i is not
            // advanced, so c is tried again on the new line.
            size_t sp = cur.rfind(' ');
            if (sp != std::string::npos && sp > 0) {
                std::string rest = cur.substr(sp + 1);
                cur.erase(sp + 1);
                flush();
                cur = rest;
                pending = !cur.empty();
                continue;
            }
        }
        // Without wrap, or without a usable space, the word is cut at lineLen. c is still unread,
        // so it starts the next line.
        flush();
    }
    // A text ending in a line break adds no empty last line, because flush cleared pending. An
    // unfinished trailing line is kept.
    if (pending) lines.push_back(cur);
    return lines;
}

}  // namespace

long mlcount(std::string_view s, long lineLen, long tabSize, bool wrap) {
    return long(memoLines(s, lineLen, tabSize, wrap, 0).size());
}

std::string memoline(std::string_view s, long lineLen, long line, long tabSize, bool wrap) {
    // Repeats the clamping of memoLines so the padding width below matches the lines that were
    // built.
    if (lineLen < 1) lineLen = 79;
    if (lineLen > 254) lineLen = 254;
    if (line < 1) line = 1;
    auto lines = memoLines(s, lineLen, tabSize, wrap, line);
    // A line past the end comes back as lineLen spaces. Every other line is padded to lineLen.
    if (long(lines.size()) < line) return std::string(size_t(lineLen), ' ');
    return padr(lines[size_t(line - 1)], lineLen);
}

bool isEmpty(const Value& v) {
    switch (v.type()) {
    case Type::Nil:
        return true;
    case Type::Char:
    case Type::Memo:
        // Text is empty when it holds only spaces, tabs, CR and LF, so "" counts as empty too.
        for (char c : v.s())
            if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
        return true;
    case Type::Num:
        return v.n() == 0;
    case Type::Date:
        return v.j() == 0;
    case Type::Logic:
        return !v.l();
    case Type::Array:
        return v.a().items.empty();
    // A block is never empty. A type not covered by these cases falls through and counts as empty.
    case Type::Block:
        return false;
    }
    return true;
}

std::string padText(const Value& v) {
    switch (v.type()) {
    case Type::Char:
    case Type::Memo:
        return v.s();
    case Type::Num:
        // strValue pads numbers on the left, so those blanks are cut.
        return ltrim(strValue(v));
    case Type::Date:
        return dtoc(v.j());
    case Type::Logic:
        return v.l() ? "T" : "F";
    default:
        return {};
    }
}

}  // namespace xb
