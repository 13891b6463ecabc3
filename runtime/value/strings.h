// Text functions of the xBase runtime. Text is bytes (code page 437): only 'a'-'z' and 'A'-'Z'
// change case; every other byte passes through unchanged. Positions are 1-based.
#pragma once

#include <string>
#include <string_view>

#include "runtime/value/value.h"

namespace xb {

// The longest text the runtime builds: one limit for every text function and the + and -
// operators, so that a length taken from stored text cannot take all memory.
constexpr size_t kMaxTextLength = size_t(1) << 28;
// True when a text of n bytes (a length that may come from stored text) may be built.
inline bool textFits(double n) { return n <= double(kMaxTextLength); }

// SUBSTR(s, start [, count]): start 0 counts as 1, a negative start counts from the end
// (-1 the last byte). With hasCount false the rest of the text is taken; a count below 1 gives "".
std::string substr(std::string_view s, long start, long count = -1, bool hasCount = false);
std::string left(std::string_view s, long n);
std::string right(std::string_view s, long n);
long at(std::string_view needle, std::string_view hay);  // 0 when absent or needle empty
long rat(std::string_view needle, std::string_view hay);
// STRTRAN(s, search [, replace [, first [, count]]]): replaces occurrences first, first+1, ...
// (count < 0: all of them). A result longer than kMaxTextLength is not built: "" is returned and
// *tooLong set.
std::string strtran(std::string_view s, std::string_view search, std::string_view repl = {}, long first = 1,
                    long count = -1, bool* tooLong = nullptr);
std::string stuff(std::string_view s, long start, long del, std::string_view ins);
std::string upper(std::string_view s);
std::string lower(std::string_view s);
std::string padr(std::string_view s, long n, char fill = ' ');
std::string padl(std::string_view s, long n, char fill = ' ');
std::string padc(std::string_view s, long n, char fill = ' ');
std::string ltrim(std::string_view s);
std::string rtrim(std::string_view s);
std::string alltrim(std::string_view s);
std::string replicate(std::string_view s, long n);
std::string space(long n);
std::string chr(long code);        // the byte code % 256
int asc(std::string_view s);       // the first byte (0..255); 0 for ""
bool isAlpha(std::string_view s);  // first byte a letter A-Z / a-z
bool isDigit(std::string_view s);
bool isUpper(std::string_view s);
bool isLower(std::string_view s);

// HARDCR: soft returns (141, 10) become hard ones (13, 10).
std::string hardcr(std::string_view s);
// MLCOUNT / MEMOLINE: the text wrapped into lines of lineLen columns (tabs to tabSize, words
// kept whole when wrap is on; soft returns are ignored, CR LF ends a line).
long mlcount(std::string_view s, long lineLen = 79, long tabSize = 4, bool wrap = true);
std::string memoline(std::string_view s, long lineLen = 79, long line = 1, long tabSize = 4, bool wrap = true);

// EMPTY(v): blank text (spaces, tabs, CR, LF), zero, the empty date, .F., NIL, an empty array.
bool isEmpty(const Value& v);

// The text of a value for PADR and friends: text as is, numbers as STR without leading blanks,
// dates as DTOC, logicals "T"/"F"; other types "".
std::string padText(const Value& v);

}  // namespace xb
