/*
 * Formats and parses dates held as Julian day numbers against the settings' date format, century
 * flag and epoch, and reads the local clock. withCentury widens or narrows the year letters of the
 * format. dtocFormat writes digits into the D, M and Y runs. ctodFormat reads back three digit
 * groups in the order those letters first appear. A day number of 0 or less is the empty date: it
 * prints as blanks and has no weekday.
 */
#include "runtime/value/dates.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <ctime>

#include "runtime/value/settings.h"
#include "runtime/value/value.h"

namespace xb {

namespace {

const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};
const char* const kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

inline char up(char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; }

}  // namespace

// Only the first run of Y's is replaced, always in lower case. "dd/mm/yy" with century gives
// "dd/mm/yyyy", and "YYYY" without it gives "yy".
std::string withCentury(std::string_view f, bool century) {
    std::string out;
    out.reserve(f.size() + 2);
    size_t i = 0;
    bool done = false;
    while (i < f.size()) {
        if (!done && up(f[i]) == 'Y') {
            size_t j = i;
            while (j < f.size() && up(f[j]) == 'Y') ++j;
            out.append(century ? 4 : 2, 'y');
            i = j;
            done = true;
        } else {
            out += f[i++];
        }
    }
    return out;
}

std::string effectiveDateFormat() {
    const Settings& s = settings();
    return withCentury(s.dateFormat, s.century);
}

std::string dtocFormat(int32_t jd, std::string_view f) {
    int y = 0, m = 0, d = 0;
    // An empty date is not decoded, and each D, M or Y run becomes as many blanks.
    bool empty = jd <= 0;
    if (!empty) dateDecode(jd, y, m, d);
    std::string out;
    out.reserve(f.size());
    size_t i = 0;
    while (i < f.size()) {
        char c = up(f[i]);
        if (c == 'D' || c == 'M' || c == 'Y') {
            size_t j = i;
            while (j < f.size() && up(f[j]) == c) ++j;
            size_t n = j - i;
            if (empty) {
                out.append(n, ' ');
            } else {
                // Each run takes the rightmost n digits of its value, zero-padded: year 2024 under
                // "yy" gives "24", and day 5 under "dd" gives "05".
                int v = c == 'D' ? d : c == 'M' ? m : y;
                // The rightmost n digits of the value.
                char buf[8];
                for (size_t k = 0; k < n && k < 8; ++k) {
                    buf[n - 1 - k] = char('0' + v % 10);
                    v /= 10;
                }
                out.append(buf, n < 8 ? n : 8);
            }
            i = j;
        } else {
            out += f[i++];
        }
    }
    return out;
}

std::string dtoc(int32_t jd) { return dtocFormat(jd, effectiveDateFormat()); }

// Puts a two-digit year in the hundred years that start at epoch. With epoch 1950, 75 gives 1975,
// while 30 gives 1930, which is below 1950, so 2030.
int yearFromEpoch(int yy, int epoch) {
    int y = (epoch / 100) * 100 + yy;
    if (y < epoch) y += 100;
    return y;
}

int32_t ctodFormat(std::string_view text, std::string_view f, int epoch) {
    // The order of day, month and year in the format.
    char order[3];
    int nOrder = 0;
    // A letter repeated in the format counts once, so "mm/dd/yyyy" gives the order M, D, Y. A
    // format lacking any of the three letters parses to 0.
    for (size_t i = 0; i < f.size() && nOrder < 3; ++i) {
        char c = up(f[i]);
        if (c != 'D' && c != 'M' && c != 'Y') continue;
        bool seen = false;
        for (int k = 0; k < nOrder; ++k) seen |= order[k] == c;
        if (!seen) order[nOrder++] = c;
    }
    if (nOrder < 3) return 0;
    int vals[3] = {0, 0, 0}, digits[3] = {0, 0, 0};
    int got = 0;
    size_t i = 0;
    // Any non-digit separates groups, and only the first three groups are read. Digits past the
    // ninth in a group are counted but not added, which keeps v within int.
    while (i < text.size() && got < 3) {
        unsigned char ch = static_cast<unsigned char>(text[i]);
        if (std::isdigit(ch)) {
            int v = 0, n = 0;
            while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
                if (n < 9) v = v * 10 + (text[i] - '0');
                ++n;
                ++i;
            }
            vals[got] = v;
            digits[got] = n;
            ++got;
        } else {
            ++i;
        }
    }
    if (got < 3) return 0;
    int d = 0, m = 0, y = 0, ydigits = 0;
    for (int k = 0; k < 3; ++k) {
        if (order[k] == 'D')
            d = vals[k];
        else if (order[k] == 'M')
            m = vals[k];
        else {
            y = vals[k];
            ydigits = digits[k];
        }
    }
    // A year written with three or more digits is taken as written.
    if (ydigits <= 2) y = yearFromEpoch(y, epoch);
    return dateEncode(y, m, d);
}

int32_t ctod(std::string_view text) { return ctodFormat(text, effectiveDateFormat(), settings().epoch); }

int dateDay(int32_t jd) {
    int y, m, d;
    dateDecode(jd, y, m, d);
    return d;
}
int dateMonth(int32_t jd) {
    int y, m, d;
    dateDecode(jd, y, m, d);
    return m;
}
int dateYear(int32_t jd) {
    int y, m, d;
    dateDecode(jd, y, m, d);
    return y;
}

// Gives 1 for Sunday through 7 for Saturday, matching kDays, and 0 for an empty date.
int dateDow(int32_t jd) {
    if (jd <= 0) return 0;
    // Julian day 0 fell on a Monday.
    return int((jd + 1) % 7) + 1;
}

std::string cdow(int32_t jd) {
    int w = dateDow(jd);
    // An empty date has no weekday name.
    return w ? kDays[w - 1] : "";
}

std::string monthName(int m) { return m >= 1 && m <= 12 ? kMonths[m - 1] : ""; }

std::string cmonth(int32_t jd) { return monthName(dateMonth(jd)); }

namespace {
std::tm localNow(long* centis) {
    auto now = std::chrono::system_clock::now();
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    // localtime_r fills the caller's tm rather than a shared static one.
    localtime_r(&t, &tm);
    // centis gets the hundredths within the current second, taken from the same clock reading.
    if (centis) {
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
        *centis = long((ms % 1000) / 10);
    }
    return tm;
}
}  // namespace

int32_t today() {
    std::tm tm = localNow(nullptr);
    return dateEncode(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

std::string timeText() {
    std::tm tm = localNow(nullptr);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}

double secondsOfDay() {
    long cs = 0;
    std::tm tm = localNow(&cs);
    // Seconds since local midnight with hundredths: 01:00:02 with 50 hundredths gives 3602.5.
    return tm.tm_hour * 3600.0 + tm.tm_min * 60.0 + tm.tm_sec + double(cs) / 100.0;
}

}  // namespace xb
