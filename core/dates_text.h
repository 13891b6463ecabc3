// Dates, text and number conversions used everywhere: stored dates "yyyymmdd" and their display
// forms, splitting and cleaning texts, fixed-width numbers, feet and inches, number words.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/value/value.h"

namespace kx {

// --- dates ------------------------------------------------------------------------------------
// True for a stored date text that is a marker (first character ")", "(", "A", "B" or "C").
bool isDateMarker(std::string_view s);
// Converts v in place: 1 date -> "yyyymmdd"; 0 "yyyymmdd" -> date; 2 -> "dd/mm/yyyy"; 3 -> "dd/mm/yy".
void DTC(xb::Value& v, int action);
// The same conversion returned; the text is first padded or cut to 8 characters.
xb::Value DTC0(const xb::Value& v, int action, std::string_view sep = "/");
// "20240105" -> "5-Jan-2024" ("" for a text that is not a date).
std::string DTFORMAT(std::string_view stored);
// The first year of the hundred a two-digit year typed into a date field falls in: fifty years
// before the year of today (a day number), so in 2026 "26" is 2026, "75" 2075 and "76" 1976.
int dateEntryEpoch(int32_t today);
// The programs' date fields: "dd/mm/yy" ("dd/mm/yyyy" under SET CENTURY), two-digit years on
// dateEntryEpoch of today.
void useDisplayDates();

// --- text -------------------------------------------------------------------------------------
std::vector<std::string> SPLIT0(std::string_view text, std::string_view sep);
std::string CHR_REPL(std::string_view text, std::string_view ch, std::string_view repl);
std::string CHR_REMOVE(std::string_view text, std::string_view ch);
std::string REMSPLCHRW(std::string_view text, const std::vector<std::string>& chars);
std::string GETALPHA(std::string_view text, int width = 0);
std::string GETNUMBER(std::string_view text);
std::string GETNAME(std::string_view text, int width);
bool STRCOMP(std::string_view a, std::string_view b);

// --- numbers ----------------------------------------------------------------------------------
// Number -> fixed-width text; decimals are dropped when the number is too large for them.
std::string MAKESTR(double n, int width, int dec);
std::string MAKESTR(double n, int width);
std::string MAKESTR(const xb::Value& n);
// Cuts (does not round) to 0..6 decimals; more decimals return the number unchanged.
double ROUNDLOWER(double n, int dec);
// Sets the number words W00..W19, W20..W90 of the run state.
void ENG();

// --- feet and inches --------------------------------------------------------------------------
double INCH_DEC(double ftIn);
double FT_DEC(double ftIn);
double DEC_FT(double decFeet);
double DEC_INCH(double decFeet);
double TO_INCH(double v, std::string_view unit);
double FROM_INCH(double inches, std::string_view unit);

}  // namespace kx
