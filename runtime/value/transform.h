// TRANSFORM and pictures: template characters 9 # X A N L Y ! $ * , . and the functions
// @! @R @Z @B @E @( @) @X @C @S<n> and their combinations, on text, numbers, dates and logicals.
#pragma once

#include <string>
#include <string_view>

#include "runtime/value/value.h"

namespace xb {

// A picture split into its function letters (upper case, without the "@") and its template.
struct Picture {
    std::string funcs;
    std::string tmpl;
    int scroll = 0;  // @S<n>, 0 when absent
    bool has(char f) const { return funcs.find(f) != std::string::npos; }
};
Picture parsePicture(std::string_view picture);

// TRANSFORM(value, picture). Types TRANSFORM does not take (NIL, arrays, blocks) give "".
std::string transform(const Value& v, std::string_view picture);

// The parts for callers that hold a value of a known type.
std::string transformText(std::string_view s, const Picture& p);
std::string transformNumber(const Value& n, const Picture& p);
std::string transformDate(int32_t julian, const Picture& p);
std::string transformLogic(bool b, const Picture& p);

}  // namespace xb
