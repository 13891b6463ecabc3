// Writing one record of a master whole or not at all: the values of a save are checked against
// the table's fields before the first write, and a record changed by another node since the
// screen read it is told apart from one that may be overwritten.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/value/value.h"

namespace kx {

// Field name and value, in the order they are written.
using FieldValues = std::vector<std::pair<std::string, xb::Value>>;

// The named fields of the current record as they stand (fields the table lacks are left out).
FieldValues readFields(const std::vector<std::string>& names);

// "" when every value suits its field of the current table: the field's type, and for numbers
// the field's width and decimals (texts are cut to their fields). Otherwise the refusal that
// names the first field that does not ("Figure too large for BTOT: nothing saved"). Fields the
// table lacks are passed over (the masters write them only where the table has them).
std::string fitRefusal(const FieldValues& values);
// The same against the table open under alias, the current area kept; "" when no area holds it.
std::string fitRefusal(std::string_view alias, const FieldValues& values);

// True when a and b are the same value of the same type.
bool sameValue(const xb::Value& a, const xb::Value& b);

// True when the current record is gone (deleted, or no record) or a field no longer holds the
// value it had when seen was read. Read it under the record lock: the lock re-reads the record.
bool changedSince(const FieldValues& seen);

// Puts the values into the current record, which the caller holds locked (or has just added);
// fields the table lacks are passed over. Check them with fitRefusal first.
void putFields(const FieldValues& values);

// The message that tells the operator another node changed the record the screen shows.
inline constexpr std::string_view kChangedElsewhere = "Record changed at another node: shown again as stored";

// How a save ended: written whole, refused before any write (why says which value), or not
// written because another node changed or removed the record since the screen read it.
enum class SaveResult { Saved, Refused, Changed };
// Ends a save with result r and, when why is given, its message.
inline SaveResult saveEnds(std::string* why, std::string_view msg, SaveResult r) {
    if (why) *why = msg;
    return r;
}

}  // namespace kx
