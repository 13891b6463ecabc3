// Fields of the current record by name. A field the table does not have, or one of another type,
// reads as "" (text) or 0 (number).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kx {

// The text as stored, trailing blanks kept (not trimmed).
std::string ftext(std::string_view field);
// The text without its trailing blanks.
std::string ftextRtrim(std::string_view field);
// The text without blanks at either end.
std::string ftextTrim(std::string_view field);
// The number.
double fnum(std::string_view field);
// The same by the field's position (xb::fieldPos, found once for a pass over a table); "" and 0
// for position 0, a field the table lacks.
std::string ftextAt(int pos);
double fnumAt(int pos);

// The fields of one walk over a table by name, each position found on the field's first read
// (row after row the fields are read in the same order, so the next is looked at first): for
// walks reading many fields of many rows of the one table. Names longer than 8 characters are
// looked up at each read.
class WalkFields {
public:
    std::string text(std::string_view name);
    std::string trim(std::string_view name);
    std::string rtrim(std::string_view name);
    double num(std::string_view name) { return fnumAt(pos(name)); }
    // A character field's bytes as stored, without a copy: valid until the record pointer moves
    // or a field is written; "" for a field of another type or one the table lacks.
    std::string_view view(std::string_view name);
    // The same without blanks at either end.
    std::string_view trimView(std::string_view name);

private:
    int pos(std::string_view name);
    std::vector<std::pair<uint64_t, int>> known_;
    size_t next_ = 0;
};

// The field of the row whose first-order key is exactly key, in the table open under alias,
// trimmed; "" when the key is empty or not found or no area holds the alias. The table's order
// and record and the caller's area are put back.
std::string seekText(std::string_view alias, const std::string& key, std::string_view field);
// The same for a number field; 0 when not found.
double seekNumber(std::string_view alias, const std::string& key, std::string_view field);

}  // namespace kx
