// Amount in words, text pieces, graphic codes, letter removal and the change stamp.
#include "print/words.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

#include "core/folders.h"
#include "core/runstate_firm.h"
#include "core/users.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"

namespace kx {

namespace {

std::string numberWord(int n) {
    // Numbers below 10 take a leading zero, so 5 reads W05 and 40 reads W40; a variable that is
    // not a string gives "".
    const std::string name = n < 10 ? "W0" + std::to_string(n) : "W" + std::to_string(n);
    const xb::Value v = xb::getMemvar(name);
    return v.isStr() ? v.s() : std::string();
}

// Two digits for n from 0 to 99; for example, 7 gives "07".
std::string two(long n) { return std::string(1, char('0' + n / 10)) + char('0' + n % 10); }

}  // namespace

void CON_N(const std::string& twoDigits, std::string& words) {
    const int n = std::atoi(twoDigits.c_str());
    // Zero, negatives and text that is not a number add nothing.
    if (n <= 0) return;
    // Up to 20 is one word; above 20 the tens word comes first, then the units word unless the
    // units are 0. For example, 45 gives W40 then W05.
    if (n > 20) {
        words += numberWord(n / 10 * 10);
        if (n % 10) words += numberWord(n % 10);
    } else {
        words += numberWord(n);
    }
}

void WORD0(std::string& words, double amount) {
    // The sign is dropped and the amount is rounded to whole paise; zero leaves words unchanged,
    // otherwise words is replaced.
    const long long paiseAll = std::llround(std::fabs(amount) * 100);
    if (paiseAll == 0) return;
    // For 12345678.90, paiseAll is 1234567890, giving crores 1, lakhs 23, thousands 45, hundreds
    // 6, units 78 and paise 90.
    const long long crores = paiseAll / 1000000000LL;
    long rest = long(paiseAll % 1000000000LL);
    const long lakhs = rest / 10000000, thousands = rest / 100000 % 100, hundreds = rest / 10000 % 10;
    const long units = rest / 100 % 100, paise = rest % 100;
    std::string w;
    if (crores > 0) {
        // Crores of a hundred and more are worded by the scheme of the lower groups.
        if (crores >= 100) {
            // The hundreds of crores are taken from crores / 100 % 100.
            CON_N(two(long(crores / 100 % 100)), w);
            w += " HUNDRED";
        }
        CON_N(two(long(crores % 100)), w);
        w += " CRORES";
    }
    if (lakhs) {
        CON_N(two(lakhs), w);
        w += " LACS";
    }
    if (thousands) {
        CON_N(two(thousands), w);
        w += " THOUSAND";
    }
    if (hundreds) {
        CON_N(two(hundreds), w);
        w += " HUNDRED";
    }
    // The units are always passed, but CON_N adds nothing for 00.
    CON_N(two(units), w);
    if (paise) {
        w += " AND PAISE";
        CON_N(two(paise), w);
    }
    words = w + " ONLY";
}

std::vector<std::string> strBreak(const std::string& text, int width) {
    std::vector<std::string> out;
    std::string t = xb::alltrim(text);
    // The text is trimmed first; a width of 0 or less gives no pieces.
    if (width <= 0) return out;
    while (!t.empty()) {
        if (int(t.size()) <= width) {
            out.push_back(t);
            break;
        }
        // The cut goes at the last blank or comma within the first width characters, and that
        // separator is dropped. For example, "AB CDE,FG" at width 5 gives "AB", "CDE" and "FG".
        size_t cut = t.find_last_of(" ,", size_t(width) - 1);
        // With no separator, or one only at position 0, the piece is cut hard at width.
        if (cut == std::string::npos || cut == 0) {
            out.push_back(t.substr(0, size_t(width)));
            t = t.substr(size_t(width));
        } else {
            out.push_back(t.substr(0, cut));
            t = t.substr(cut + 1);
        }
        t = xb::ltrim(t);
    }
    return out;
}

std::string GETHBCHAR(const std::string& code) {
    static const struct {
        const char* code;
        const char* out;
    } kCodes[] = {{"Y179", "\x1bQ\x1b"},
                  {"Y180", "\x1bR\x1b"},
                  {"Y191", "\x1bS\x1b"},
                  {"Y192", "\x1bT\x1b"},
                  {"Y193", "\x1bU\x1b"},
                  {"Y194", "\x1bV\x1b"},
                  {"Y195", "\x1bW\x1b"},
                  {"Y196", "\x1bX\x1b"},
                  {"Y197", "\x1bY\x1b"},
                  {"Y217", "\x1bZ\x1b"},
                  {"Y218", "\x1b[\x1b"},
                  {"Y222",
                   "\x1b\x1b"
                   "b"},
                  {"Y223",
                   "\x1b\x1b"
                   "c"}};
    // Codes match trimmed and in upper case; an unknown code gives a single blank.
    const std::string c = xb::upper(xb::alltrim(code));
    for (const auto& k : kCodes)
        if (c == k.code) return k.out;
    // Y225 also carries the zdi folder and a backslash.
    if (c == "Y225") return std::string("\x1b\x1b`") + folders::zdi() + "\\";
    return " ";
}

void LREMOVE(std::string& text, const std::string& letter) {
    // Acts only when PCONTROL is "2". Each character matching the letter's first character in
    // either case becomes a blank, so the length is kept.
    if (rs::PCONTROL.text() != "2" || letter.empty()) return;
    const char lo = char(std::tolower(static_cast<unsigned char>(letter[0])));
    for (char& c : text)
        if (std::tolower(static_cast<unsigned char>(c)) == lo) c = ' ';
}

void GET_UPDT() {
    // Runs only when F_UPDT, trimmed, is "1"; the fields come from the current work area.
    if (xb::alltrim(rs::F_UPDT.text()) != "1") return;
    auto field = [](const char* name) {
        // An absent field, or one that is not text, reads as "".
        if (xb::fieldPos(name) == 0) return std::string();
        const xb::Value v = xb::fieldGet(name);
        return v.isStr() ? xb::alltrim(v.s()) : std::string();
    };
    const std::string user = field("USER");
    std::string date = field("UPDT");
    // The stamp's date is kept as yyyymmdd; it shows in the date format in force.
    if (date.size() == 8 && date.find_first_not_of("0123456789") == std::string::npos)
        date = xb::dtoc(
            xb::ctodFormat(date.substr(6, 2) + "/" + date.substr(4, 2) + "/" + date.substr(0, 4), "dd/mm/yyyy", 1900));
    auto put = [](const char* name, const std::string& v) {
        // An existing variable is overwritten; otherwise a public one is declared.
        if (xb::Value* slot = xb::findMemvar(name))
            *slot = xb::Value::str(v);
        else
            xb::declarePublic(name, xb::Value::str(v));
    };
    // C417 holds the user code, then ":" and that user's name; it is empty when there is no user.
    put("C417", user.empty() ? std::string() : user + ":" + userName(user));
    put("C418", date);
    put("C419", field("UPTM"));
    put("C426", field("UNODE"));
}

namespace {

xb::Value pWORD0(xb::Args& a) {
    std::string w = a.text(0);
    WORD0(w, a.num(1));
    // The words are written back into the first argument and returned as well.
    a[0] = xb::Value::str(w);
    return xb::Value::str(w);
}

xb::Value pCON_N(xb::Args& a) {
    std::string w = a.text(1);
    CON_N(a.text(0), w);
    a[1] = xb::Value::str(w);
    return xb::Value::str(w);
}

// STRBREAK(text, width, @qn0, @qn1, ... @qn6, @qn8): the pieces into the by-reference slots in
// order; slots left over become empty.
xb::Value pSTRBREAK(xb::Args& a) {
    const std::vector<std::string> pieces = strBreak(a.text(0), a.integer(1));
    // Slots past the pieces are emptied; pieces beyond the last slot are not stored. The return
    // value counts every piece.
    for (size_t i = 2; i < a.count(); ++i) a[i] = xb::Value::str(i - 2 < pieces.size() ? pieces[i - 2] : "");
    return xb::Value::num(double(pieces.size()));
}

xb::Value pLREMOVE(xb::Args& a) {
    std::string t = a.text(0);
    LREMOVE(t, a.text(1));
    a[0] = xb::Value::str(t);
    return xb::Value::str(t);
}

const xb::ProcDef kWordsProcDefs[] = {
    {"WORD0", pWORD0},       {"CON_N", pCON_N},
    {"STRBREAK", pSTRBREAK}, {"GETHBCHAR", xb::adapt<GETHBCHAR>},
    {"LREMOVE", pLREMOVE},   {"GET_UPDT", xb::adapt<GET_UPDT>},
};

}  // namespace

const xb::ProcTable kWordsProcs = kWordsProcDefs;

}  // namespace kx
