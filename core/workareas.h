// Putting back the work areas, orders, records and filters a routine moves.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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

// Opens a firm table (shared, from the firm folder, with the indexes given, the first
// controlling) in a free area for the life of the guard when no area holds its alias; the
// caller's area stays selected.
class OpenIfNeeded {
public:
    OpenIfNeeded(const char* alias, const char* index, const char* index2 = nullptr);
    ~OpenIfNeeded();
    OpenIfNeeded(const OpenIfNeeded&) = delete;
    OpenIfNeeded& operator=(const OpenIfNeeded&) = delete;

private:
    int area_ = 0;
};

// Selects the area that holds alias; false (nothing selected) when none does.
bool select(std::string_view alias);

}  // namespace kx::areas
