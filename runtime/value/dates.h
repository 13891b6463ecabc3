// Dates as the xBase runtime shows and reads them: DTOC/CTOD under SET DATE, SET CENTURY and
// SET EPOCH; DAY, MONTH, YEAR, DOW, CDOW, CMONTH; TIME and SECONDS.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace xb {

// The date format in force: SET DATE's format with its year written in four places when SET
// CENTURY is on and in two when it is off.
std::string effectiveDateFormat();
// A format with its year group widened to four letters (century true) or cut to two.
std::string withCentury(std::string_view format, bool century);

// DTOC: the date in the format in force; the empty date is the format with blanks for its digits.
std::string dtoc(int32_t julian);
std::string dtocFormat(int32_t julian, std::string_view format);
// CTOD: reads day, month and year in the order of the format in force, one group of digits each;
// a year of one or two digits takes its century from SET EPOCH. Blank, incomplete or impossible
// text gives the empty date (0).
int32_t ctod(std::string_view text);
int32_t ctodFormat(std::string_view text, std::string_view format, int epoch);
// Two-digit year to full year under an epoch (epoch 1900: 19yy; epoch 1950: 50-99 -> 19yy,
// 00-49 -> 20yy).
int yearFromEpoch(int yy, int epoch);

int dateDay(int32_t julian);  // 0 for the empty date
int dateMonth(int32_t julian);
int dateYear(int32_t julian);
int dateDow(int32_t julian);         // 1 Sunday .. 7 Saturday; 0 for the empty date
std::string cdow(int32_t julian);    // "Monday"; "" for the empty date
std::string cmonth(int32_t julian);  // "January"; "" for the empty date
std::string monthName(int month);    // 1..12, else ""

// Today as a Julian day number (local time).
int32_t today();
// TIME(): "hh:mm:ss" of the local clock.
std::string timeText();
// SECONDS(): seconds since midnight, to hundredths.
double secondsOfDay();

}  // namespace xb
