// Small helpers of the tax, formula and balance routines: putting back the work areas, orders,
// records and filters a routine moves, and reading run-state values and fields.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/value/value.h"

namespace kx::areas {

// Remembers the selected area at construction; keep(area) also remembers that area's order,
// record and filter. The destructor puts every remembered area back, then selects the caller's.
class Keep {
public:
    Keep();
    ~Keep();
    Keep(const Keep&) = delete;
    Keep& operator=(const Keep&) = delete;
    // Remembers the area (by number; 0 or unused: nothing) and returns it.
    int keep(int area);
    // The same by alias; 0 when no area holds it.
    int keepAlias(std::string_view alias);
    // Remembers the area that holds alias and selects it; false (nothing selected) when none does.
    bool select(std::string_view alias);

private:
    struct Saved {
        int area;
        int order;
        uint32_t rec;
        bool eof;
        std::string filter;
    };
    int caller_;
    std::vector<Saved> saved_;
};

// Selects the area that holds alias; false (nothing selected) when none does.
bool select(std::string_view alias);
// Fields of the current record by name: text as stored, trimmed text, number (0 when missing).
std::string ftext(std::string_view field);
std::string ftrim(std::string_view field);
double fnum(std::string_view field);
// The text of an argument ("" when it is not text); numbers as an argument (0 when not numeric).
std::string argText(const xb::Value& v);
double argNum(const xb::Value& v);
// The firm works under the GST system (F_GSTSYS "1").
bool gstSystem();
// Rounding of money and rates as the runtime's ROUND does.
double round(double x, int dec);

}  // namespace kx::areas
