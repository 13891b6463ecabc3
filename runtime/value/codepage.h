// The tables' code page (437) and UTF-8, the one conversion every file for or from another program
// goes through. Bytes below 0x80 are the same in both.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace xb {

// Appends one Unicode character as UTF-8.
void appendUtf8(std::string& out, unsigned cp);

// Text of the tables as UTF-8: each byte of 0x80 and above becomes the character code page 437
// gives it ("É" for 0x90); bytes below 0x80 are kept as they are.
std::string cp437ToUtf8(std::string_view cp437);

// A text (a name, an address) as files for other programs carry it: a CR or LF becomes a blank
// and every other control character (below 32, and 127) is dropped, so that no reader takes it
// for a line break or shows it as a code. Any other byte is kept.
std::string outsideText(std::string_view text);

// UTF-8 text in code page 437. A character the page lacks becomes "?" and is counted in
// *missing when given; bytes that are no UTF-8 (a file already in the page) are kept as they are.
std::string utf8ToCp437(std::string_view utf8, size_t* missing = nullptr);

}  // namespace xb
