// By-pass settings of the entry screens (JUMPER): for each screen, and for each sales or purchase
// series, one digit a field position ("0" entered, "1" skipped, other digits settings read by
// number) kept in the customer row "jj" + screen key, and the firm's own names of the fields kept
// in customer rows screen key + two-digit field number.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "runtime/vars/procs.h"

namespace kx {

// The number of positions of a settings row (CA1 1-35, CA2 36-65, CGM 66-80).
inline constexpr int kBypassPositions = 80;

// The screen key of a series: prefix ("s0", "p0", "x0") + the series letter in lower case, or for
// a digit (or any character up to "9") the character 140 places above it; prefix + "A" when the
// series is empty.
std::string bypassSeriesKey(std::string_view prefix, std::string_view series);

// The 80 digits stored for the screen key ("0" where the row is missing or holds no digit).
std::string bypassDigits(std::string_view screenKey);

// One position of the grid: its number, the name shown (the firm's own name, else the default,
// "Option nn" when the screen has no field there), whether the firm named it, the name's width.
struct BypassField {
    int nr = 0;
    std::string name;
    bool own = false;
    bool field = false;  // the screen has a field row at this position
    int width = 10;
};
std::vector<BypassField> bypassFields(std::string_view screenKey);

// Writes the 80 digits into the settings row of every screen key (appended when missing), under
// the customer table's lock.
void writeBypassDigits(const std::vector<std::string>& screenKeys, std::string_view digits);
// Deletes the settings row of every screen key.
void removeBypassRows(const std::vector<std::string>& screenKeys);
// Deletes every field-name row of the screen: the default names come back.
void loadDefaultNames(std::string_view screenKey);
// Gives field n (1-80) of the screen its own name cut to width; an empty name deletes the row.
void renameBypassField(std::string_view screenKey, int n, std::string_view name, int width);

// The menu procedure.
void JUMPER();

extern const xb::ProcTable kBypassProcs;

}  // namespace kx
