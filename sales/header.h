// The bill header screens of sales entry, one by the firm's business letter (MFCODE): general
// trade (SALEHEAD), weighbridge (WEIGHING), automobile and workshop (SALEAUTO), transport
// contractor (SALECONT) and hotel (SALEHOTL). Each reads the header into the bill's run-state
// variables (MBDE, MDOCTYPE, MBSC, MMNE, MBCE, MBCE1, MBTI, MBNK, MCURRF, MCURRN...) that the save
// writes, and returns false when the operator leaves with Esc from its first field. The checks of
// the fields are routines of their own, so that the screens and the tests share them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/vars/procs.h"

namespace kx {

// The header screen of the business letter MFCODE: "f" WEIGHING, "g" SALEAUTO, "i" SALECONT,
// "d" SALEHOTL, every other letter SALEHEAD. True when the header was accepted.
bool billHeader();

bool SALEHEAD();
bool WEIGHING();
bool SALEAUTO();
bool SALECONT();
// The distance of the route between two cities (area1 codes, either order; the firm table route
// keeps one row for the pair, the codes in sorted order); 0 when none is stored.
double routeDistance(std::string_view from, std::string_view to);
// Stores km for the route under the table's lock (a new row for a first trip). False when a city
// is blank, km is not above 0 or the table is missing.
bool storeRouteDistance(std::string_view from, std::string_view to, double km);
bool SALEHOTL();

// QWARN: the credit warnings of party for a bill dated date ("yyyymmdd"): the credit limit, then
// the oldest unpaid bill beyond the party's credit days. answer gets the operator's key ("Y" to
// go on); true when no warning stopped the entry.
bool QWARN(std::string& answer, std::string_view party, std::string_view date);
// The credit warnings QWARN asks, "" when none: the credit limit exceeded, and the oldest
// part-paid (or, when none, unpaid) bill dated before date less the party's credit days.
std::string creditLimitWarning(std::string_view party);
std::string overdueWarning(std::string_view party, std::string_view date);
// QPHRASE: fills line from the phrases of sales (asks a phrase code or search letters, "Phrase
// does not exist:" for neither): a code is taken, letters open the list of the phrases at the
// first that begins with them (Esc there asks again); false when nothing was taken (Esc or
// blank), line then as it was.
bool QPHRASE(std::string& line);
// The phrase of sales (code-book kind "7") of a one-letter code, or the first in code order whose
// text begins with the search letters (either case); "" when none.
std::string salesPhrase(std::string_view codeOrLetters);
// The one-letter code of that phrase; "" when none.
std::string salesPhraseCode(std::string_view codeOrLetters);

// The five job lines of a job card joined by "~" (trailing blank lines dropped), and kept across
// the header variables the save writes: MD10 (80), MCNAME1 (70), MBON (70), MD10E (35), MCNAME
// (35) and MBPART (35), each taking the next piece.
std::string joinedJobLines(const std::vector<std::string>& lines);
void keepJobLines(const std::vector<std::string>& lines);

// The refusal of a bill date ("yyyymmdd") in the open year and firm, "" when it is accepted:
// " Beyond the financial year", "Not a working day", "Working not allowed on entered date".
std::string billDateRefusal(std::string_view date);
// The first two of those: a date outside the open year, or the firm's weekly off day (CCH3).
std::string workingDayRefusal(std::string_view date);
// A date outside the financial year (DATE1..DATE2), or none: " Beyond the financial year"; else "".
std::string yearRefusal(std::string_view date);
// The refusal of a party code for a sales bill, "" when accepted: unknown code ("Not a valid " +
// label + " code:"), the cash account ("Cash in hand can't be a customer"), a held party ("Party is
// excluded for sales billing").
std::string partyRefusal(std::string_view party);
// The series type (CH1 of the series row of the code book: "0" sales, "1" returns, "2" consignment
// or job card); "" when the series has no row.
std::string seriesType(const std::string& series);
// The refusal of a series for the user and the document type ("Bill series not allowed").
std::string seriesRefusal(std::string_view series, std::string_view docType);
// The refusal of a bill number of a series in the period (" Invalid bill no.", " Bill no. already
// specified on " + date); self is the bill key being changed (blank for a new bill).
std::string billNumberRefusal(std::string_view series, double number, std::string_view self = {});
// The TCS-threshold refusal of a party without a TCS head (screen option 76), "" when none.
std::string tcsRefusal(std::string_view party, std::string_view tcsHead);
// The conversion figure as stored: 0 becomes 1; below 0 is refused (false).
bool conversionFigure(double entered, double& stored);
// A new bill's type and place of supply from the party's tax type (PVAT in "15ABCDE": inter-state
// and the party's state, else intra-state and "0").
struct SupplyPlace {
    std::string type;   // supply type: "1" inter-state, "0" intra-state
    std::string state;  // the party's GST state code, "0" for intra-state
};
SupplyPlace supplyPlaceOf(std::string_view party);
// The screen options of the series configuration for the general-trade header fields: 1 or 2
// accepts the field as it stands without asking it.
inline constexpr int kOptConsignee = 41, kOptText = 43, kOptGr = 44, kOptChallans = 45;
// ... and for the due date, the truck and the arrival date and time, and the loading party.
inline constexpr int kOptDueDate = 42, kOptTruck = 46, kOptArrival = 38, kOptLoading = 39;

// Whether the party has a sale of the date other than self (the key of the bill being changed).
bool billedPreviously(std::string_view party, std::string_view date, std::string_view self = {});
// At the counter (MVL0 "A") the cash name is the table: "Table no. " + table + " has been already
// occupied " when an unpaid sale of the date (BCS not "0") other than self has that cash name,
// else "".
std::string occupiedTableRefusal(std::string_view table, std::string_view date, std::string_view self = {});
// Whether a sale of the date other than self has that cash name (any case).
bool tableBilledPreviously(std::string_view table, std::string_view date, std::string_view self = {});
// The refusal of a loading party, "" when blank or a party of the accounts: "Not a valid loadng:"
// + code.
std::string loadingRefusal(std::string_view code);

// Asks the date variable var ("yyyymmdd", blank when none) at row, col with help on row 23;
// false after Esc or a step back, the variable then as it was.
bool askStoredDate(const char* var, int row, int col, std::string_view help);
// A code of the kind (its first letter) that exists in the list table (area1, or area).
bool listCode(const std::string& code, char kind, const char* table = "area1");
// The truck of a bill (MD13) is a code of the truck list (area, kind "E") in edition "A" for the
// businesses "F" and "c"; elsewhere it is free text.
bool truckIsCode();
// The refusal of a truck, "" when accepted: a code that is not in the truck list ("Such truck
// no. does not exist") where the truck is a code; blank is always accepted.
std::string truckRefusal(std::string_view truck);
// A time of day as stored ("hh:mm"; "" for blank); false when it is not a time ("Invalid time").
bool storedTime(std::string_view typed, std::string& stored);

// A manual challan number in the saved bills: free, on another bill (its printed number), or on
// a bill that is gone (a cancelled challan: the nara1 row that still holds it).
struct ChallanUse {
    enum Kind { Free, Billed, Cancelled } kind = Free;
    std::string billNo;
    uint32_t rec = 0;
};
// self is the key of the bill being changed, whose own challans do not count.
ChallanUse challanUse(double number, std::string_view self = {});
// Frees a cancelled challan: removes its old row (under its lock).
bool uncancelChallan(uint32_t rec);

// The weighbridge's net weight shown after the gross: gross - tare with 3 decimals and " Kgs.".
std::string netWeightText(double gross, double tare);

// Procedures of header.cpp by name.
extern const xb::ProcTable kHeaderProcs;

}  // namespace kx
