// Users, log-in and rights: the log-in against the user rows of sysmain, the user's rights level
// in a firm and the option check against the rights rows of the firm's area table.
#pragma once

#include <string>
#include <string_view>

namespace kx {

// PASS2A: the log-in. userCode blank prompts for it; ok tells the outcome; firms becomes the
// letters of the firms the user may open ("" for the administrator: all); tries counts the try.
// A line handed over and sealed (see handover.h) logs its user in without a prompt; any other
// start asks for the password.
void PASS2A(std::string& userCode, bool& ok, std::string& firms, int& tries);

// PASS2B: TRIGHT and TENTRY of the user for a firm.
void PASS2B(std::string_view userCode, std::string_view firmLetter);

// PASS2C: the option check of a menu row (or an entry module's sub-option): sets YES, every Z_
// right, Q_ALLOW, the series lists, the date limits and the row filters in the run state.
void PASS2C(std::string_view userCode, std::string_view menuLetter, std::string_view rowLetter,
            std::string_view subOption = "0");

// The row filters of a rights row (texts in expression syntax, "" when no limit applies).
struct RowFilters {
    std::string sal, pur, vou, stk, ord, col;
};
RowFilters rowFilters(std::string_view zBil, std::string_view zPur, std::string_view zVou, std::string_view zSvou,
                      std::string_view zDate1, std::string_view zDate2);

// Whether the log-in may take the user from a hand-over line without a password: set by the
// start-up after it read a sealed line, cleared when the line has been used.
void setHandOverTrusted(bool trusted);
bool handOverTrusted();

}  // namespace kx
