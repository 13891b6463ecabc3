// The GST returns menu: the returns and statutory files, the input screen of the period, the
// output folder and the options of the chosen return, and the hand-over to the return's procedure.
#pragma once

#include <string>
#include <string_view>

namespace kx {

// RPRG26: the menu row procedure of the GST returns.
void RPRG26();
// NRPRG26: the menu row procedure of the annexure ANX-1 (Normal, Sahaj, Sugam): the form, the
// input screen, and the run of ANXR1.
void NRPRG26();

// The quarter a quarterly return offers first (0 for "Qtr-1" ... 3 for "Qtr-4") in a month (1 to
// 12): the quarter that ended last when the month opens a quarter, else the first.
int firstQuarter(int month);
// The first and last date ("yyyymmdd") of a quarter (0 to 3) of the year that runs from
// yearStart to yearEnd ("yyyymmdd").
void quarterDates(int quarter, std::string_view yearStart, std::string_view yearEnd, std::string& from,
                  std::string& to);
// The refusal of a period ("" when it is good): outside the year, last before first, or across
// the start of GST.
std::string periodFault(std::string_view from, std::string_view to, std::string_view yearStart,
                        std::string_view yearEnd);
// Makes the output folder (a DOS path) when it is missing; false when it cannot be made.
bool makeReportFolder(std::string_view folder);

}  // namespace kx
