// GETENV with DOS-style case-insensitive names.
#include "runtime/sys/env.h"

#include <cstdlib>
#include <cstring>

// The process environment, scanned when neither spelling is found directly.
extern char** environ;

namespace xb {
namespace {

// ASCII only; bytes 128 and up are compared unchanged.
char upperAscii(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

bool sameNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (upperAscii(a[i]) != upperAscii(b[i])) return false;
    return true;
}

}  // namespace

std::string getEnv(std::string_view name) {
    // A name holding '=' or NUL cannot name a variable, so it gives "".
    if (name.empty() || name.find('=') != std::string_view::npos || name.find('\0') != std::string_view::npos)
        return "";
    std::string exact(name);
    if (const char* v = std::getenv(exact.c_str())) return v;
    std::string upper = exact;
    for (char& c : upper) c = upperAscii(c);
    if (const char* v = std::getenv(upper.c_str())) return v;
    std::string_view bestName;
    const char* best = nullptr;
    // For example, asking for "path" with "Path" and "pATH" set and neither "path" nor "PATH" set
    // returns Path's value, since 'P' sorts before 'p'.
    for (char** e = environ; e && *e; ++e) {
        const char* eq = std::strchr(*e, '=');
        if (!eq) continue;
        std::string_view n(*e, size_t(eq - *e));
        if (sameNoCase(n, name) && (!best || n < bestName)) {
            bestName = n;
            best = eq + 1;
        }
    }
    return best ? best : "";
}

}  // namespace xb
