// Helpers shared by the picker and editor files.
#pragma once

#include <string>
#include <string_view>

#include "runtime/dbf/dbf.h"
#include "runtime/value/value.h"
#include "runtime/vars/memvar.h"

namespace kx::pk {

// Selects the code-book table of a kind for its lifetime; the caller's area comes back after.
struct CodeBook {
    explicit CodeBook(std::string_view kind);
    ~CodeBook();
    CodeBook(const CodeBook&) = delete;
    CodeBook& operator=(const CodeBook&) = delete;
    // Seeks kind + code in the code order; true when a row of that kind was found.
    bool seek(std::string_view kind, std::string_view code);
    // A text field of the current row ("" when missing).
    std::string text(const char* field) const;
    int caller = xb::currentArea();
    bool open = false;
    int order = 0;  // the code book's order, put back on leaving
};

}  // namespace kx::pk
