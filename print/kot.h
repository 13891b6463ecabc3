// The kitchen order ticket of the bill being entered at the counter: the lines of the work table
// tbill that carry the current KOT number, printed through the firm's ticket format (report
// "062", REPO062) or, without one, on the built-in ticket layout (ASPRG0); the lines printed are
// marked PFLAG "A".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/vars/procs.h"

namespace kx {

// The lines of the current KOT: the line entry's MKOT, else the highest KOT of the bill's lines.
struct KotLine {
    uint32_t rec = 0;  // the tbill record
    std::string item, waiter;
    double qty = 0;
};
struct KotTicket {
    std::string billKey;
    int kot = 0;
    std::vector<KotLine> lines;
};
KotTicket currentKotLines();
// The ticket's number: the bill series' name and number with the KOT, "name-number/kot".
std::string kotTicketNumber(const KotTicket& t);
// Marks the tbill record rec printed (PFLAG "A").
void markKotPrinted(uint32_t rec);

// ASPRG0: the built-in ticket on the output the caller opened: the bill number with the KOT, the
// date, the party (the cash name of a cash bill), the waiter (the salesman's code-book name) and
// the lines with serial, description and quantity.
void ASPRG0();

// The KOT print from the bill's grid: the format of report "062" (several active: the operator
// picks one; none: ASPRG0 on the printer). False when the format choice was left.
bool printKot();

extern const xb::ProcTable kKotProcs;  // kot.cpp

}  // namespace kx
