#include "runtime/value/numbers.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "runtime/value/ops.h"
#include "runtime/value/settings.h"

namespace xb {

namespace {

const double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                         1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

double pow10i(int n) {
    if (n >= 0 && n <= 22) return kPow10[n];
    return std::pow(10.0, n);
}

}  // namespace

double roundHalfAway(double x, int dec) {
    if (!std::isfinite(x) || x == 0.0) return x;
    if (dec > 20) return x;
    if (dec < -20) return 0.0;
    if (dec >= 0 && dec <= 8) {
        // Quick path: far enough from a half that the binary error cannot matter.
        double r = std::fabs(x) * kPow10[dec];
        if (r < 1e8) {
            double f = std::floor(r);
            double frac = r - f;
            if (std::fabs(frac - 0.5) > 1e-6) {
                double v = (frac > 0.5 ? f + 1 : f) / kPow10[dec];
                return x < 0 ? -v : v;
            }
        }
    }
    // Fifteen significant digits are what a double holds of a decimal value; rounding those
    // digits (not the binary value) makes 2.675 round to 2.68.
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(x));
    char digits[15];
    digits[0] = buf[0];
    for (int i = 0; i < 14; ++i) digits[i + 1] = buf[2 + i];
    int exp = std::atoi(buf + 17);
    int keep = exp + 1 + dec;  // digits kept in front of the rounding digit
    if (keep >= 15) return x;
    if (keep < 0) return 0.0;
    int64_t mant = 0;
    for (int i = 0; i < keep; ++i) mant = mant * 10 + (digits[i] - '0');
    if (digits[keep] >= '5') ++mant;
    double r = dec >= 0 ? double(mant) / pow10i(dec) : double(mant) * pow10i(-dec);
    return x < 0 ? -r : r;
}

std::string strNum(double n, int width, int dec) {
    if (dec < 0) dec = 0;
    if (dec > 30) dec = 30;
    if (width < 1) width = 10 + (dec ? dec + 1 : 0);
    if (width > 255) width = 255;
    if (!std::isfinite(n)) return std::string(size_t(width), '*');
    double r = roundHalfAway(n, dec);
    if (dec <= 15) {
        double scaled = std::fabs(r) * pow10i(dec);
        if (scaled < 4e15) {
            // Digits of the scaled whole number, the point put in by hand.
            uint64_t m = uint64_t(std::llround(scaled));
            const bool neg = r < 0 && m != 0;  // no "-0.00"
            char digits[24];
            int nd = 0;
            do {
                digits[nd++] = char('0' + m % 10);
                m /= 10;
            } while (m);
            while (nd < dec + 1) digits[nd++] = '0';
            int len = nd + (dec ? 1 : 0) + (neg ? 1 : 0);
            if (len > width) return std::string(size_t(width), '*');
            std::string out(size_t(width), ' ');
            size_t p = size_t(width - len);
            if (neg) out[p++] = '-';
            for (int i = nd - 1; i >= 0; --i) {
                out[p++] = digits[i];
                if (dec && i == dec) out[p++] = '.';
            }
            return out;
        }
    }
    char buf[400];
    int len = std::snprintf(buf, sizeof buf, "%.*f", dec, r);
    if (len < 0 || len >= int(sizeof buf)) return std::string(size_t(width), '*');
    const char* p = buf;
    if (buf[0] == '-') {
        bool zero = true;
        for (int i = 1; i < len; ++i)
            if (buf[i] >= '1' && buf[i] <= '9') {
                zero = false;
                break;
            }
        if (zero) {
            ++p;
            --len;
        }
    }
    if (len > width) return std::string(size_t(width), '*');
    std::string out(size_t(width - len), ' ');
    out.append(p, size_t(len));
    return out;
}

std::string strValue(const Value& v) {
    int w = v.width(), d = v.dec();
    const Settings& s = settings();
    if (s.fixed) {
        int intw = w - (d ? d + 1 : 0);
        d = s.decimals;
        w = intw + (d ? d + 1 : 0);
    }
    return strNum(v.n(), w, d);
}

std::string strWidth(double n, int width, int dec) {
    if (dec < 0) dec = 0;
    if (width < 1) {
        // A width below one falls back to the default width of a whole number.
        width = (n >= 1e10 || n <= -1e9) ? 20 : 10;
        dec = 0;
    }
    return strNum(n, width, dec);
}

namespace {
std::string zeroFill(std::string s) {
    size_t i = 0;
    while (i < s.size() && s[i] == ' ') s[i++] = '0';
    if (i < s.size() && s[i] == '-' && i > 0) {
        s[i] = '0';
        s[0] = '-';
    }
    return s;
}
}  // namespace

std::string strZero(const Value& n) { return zeroFill(strValue(n)); }

std::string strZero(double n, int width, int dec) { return zeroFill(strWidth(n, width, dec)); }

Value valText(std::string_view s) {
    const size_t n = s.size();
    // Blanks, tabs and line ends before the number are skipped.
    size_t i = 0;
    while (i < n && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r')) ++i;
    size_t start = i;
    if (i < n && (s[i] == '-' || s[i] == '+')) ++i;
    int digits = 0;
    while (i < n && s[i] >= '0' && s[i] <= '9') {
        ++i;
        ++digits;
    }
    if (i < n && s[i] == '.') {
        ++i;
        while (i < n && s[i] >= '0' && s[i] <= '9') {
            ++i;
            ++digits;
        }
    }
    double v = 0;
    if (digits) {
        // strtod gives the nearest double of the decimal text.
        std::string t(s.substr(start, i - start));
        v = std::strtod(t.c_str(), nullptr);
    }
    if (v == 0) v = 0.0;  // no negative zero
    if (n == 0) return Value::num(v, 0);
    // The value is sized by the whole text: its length is the width and everything after the
    // first point counts as decimals ("1.2.3" is 1.200, "12ab" four wide), widened only when
    // the number itself needs more ("-.1" is -0.1).
    size_t point = s.find('.');
    int dec = point == std::string_view::npos ? 0 : int(n - point - 1);
    long intw = long(n) - (dec ? dec + 1 : 0);
    double whole = std::fabs(roundHalfAway(v, dec));
    long need = whole < 10 ? 1 : long(std::floor(std::log10(whole))) + 1;
    if (roundHalfAway(v, dec) < 0) ++need;
    if (intw < need) intw = need;
    long width = intw + (dec ? dec + 1 : 0);
    return Value::numw(v, int(width > 255 ? 255 : width), dec);
}

Value roundValue(const Value& n, int dec) {
    double r = roundHalfAway(n.n(), dec);
    return Value::num(r, dec > 0 ? dec : 0);
}

Value intValue(const Value& n) {
    double t = std::trunc(n.n());
    if (t == 0) t = 0.0;
    return Value::num(t, 0);
}

Value absValue(const Value& n) {
    Value r = n;
    if (r.n() < 0) r = Value::numw(-n.n(), n.rawWidth(), n.dec());
    return r;
}

double modFn(double a, double b) {
    if (b == 0) return a;
    double r = std::fmod(a, b);
    if (r != 0 && ((r < 0) != (b < 0))) r += b;
    return r;
}

Value modValue(const Value& a, const Value& b) {
    // Operands the % operator refuses (not numbers, a zero divisor) get its errors.
    if (!a.isNum() || !b.isNum() || b.n() == 0) return mod(a, b);
    double r = modFn(a.n(), b.n());
    if (r == 0) r = 0.0;
    return Value::num(r, settings().decimals);
}

}  // namespace xb
