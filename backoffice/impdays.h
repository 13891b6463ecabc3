// Important dates of parties: the diary of dates to remember with their repeat rules, the next due
// date of a task marked done, the filter of the list's selections and the list itself (IMPDAYS).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/vars/procs.h"

namespace kx {

// The dates of a row of impdays ("yyyymmdd", blank for none) and its repeat rule.
struct ImpDates {
    std::string dde, duedt, execdt, oldexecdt;
    int nextdue = 0;            // units to the next due date
    std::string repeat = "0";   // "0" days, "1" weeks, "2" months, "3" years
    std::string afterdt = "0";  // counted from: "0" due date, "1" completion, "2" the later, "3" the earlier
};

// The date n months after ymd ("yyyymmdd"), its day of month kept, a day beyond the month's end
// becoming the month's last day.
std::string addMonths(const std::string& ymd, int n);

// The next due date of a task done on completion: counted from the base the rule names, n days,
// 7 x n days, n months or n years on; n = 0 puts it 7300 days after the due date.
std::string impNextDue(const ImpDates& row, const std::string& completion);

// The answers of "Confirm" on a completion date.
enum class ImpDone { Yes, No, Blank };

// Applies the answer to the row: Yes with a completion later than the last confirmed one moves the
// due date on (DDE the previous due date, OLDEXECDT the completion, EXECDT blank); Blank clears
// both completion dates and puts DUEDT back to DDE; No changes nothing. True when the row changed.
bool impApplyDone(ImpDates& row, const std::string& completion, ImpDone answer);

// The selections of the list (MRP5K) from which MRP5KK makes the filter.
struct ImpSelection {
    std::string from, to;              // date range ("yyyymmdd"); blank: none
    std::string importances;           // letters of IMP ("0".."3")
    std::vector<std::string> parties;  // codes of DPC
    std::vector<std::string> tasks;    // codes of DTW
    std::string responses;             // letters of DAT ("0".."4")
    bool maintenance = false;          // the machine maintenance variant: active rows only
};

// Parts of a list filter: field$"letters" over the letters allowed; (field=="a" .or. ...) over
// the codes (each padded to 5, quoted as a literal); "" when none is left.
std::string impLetters(const char* field, const std::string& letters, const char* allowed);
std::string impCodes(const char* field, const std::vector<std::string>& codes);
// Codes asked one after another into codes until a blank answer or Esc; each must name a live row
// of alias (of the group when given), else unknown is shown.
void impAskCodes(int row, const char* label, const char* help, const char* alias, const char* kind,
                 const std::string& group, const char* nameField, const char* unknown, std::vector<std::string>& codes);

// The menu of a list's selection criteria with the row choice first lit; the row chosen (0 after
// Esc), its question box drawn below.
int impCriteria(const std::vector<std::string>& rows, int choice);
// A date range asked in the selection box (rows 15 and 16): a last date before the first is
// refused with refusal and asked again; the range is left as it was after Esc or a blank date.
void impAskRange(std::string& from, std::string& to, const char* refusal);

// The filter text of the selections, its parts joined with " .and. " ("" for no selection).
std::string impFilter(const ImpSelection& s);

// MRP5K: the selection menu of the list ("A=Date-Range    " .. "F=Cancel selections"), changing s
// until Esc; the maintenance variant offers heads and machines only. The filter is impFilter(s).
void MRP5K(ImpSelection& s);

// The rows REPO048 prints (impdays record numbers in list order); none after the print.
void chooseImpPrint(const std::vector<uint32_t>& rows);
// The body of report "048": the important dates of the chosen rows with their parties.
void REPO048();

// The menu procedure: the list of important dates.
void IMPDAYS();
// The date-based maintenance jobs of machines: the same list over the rows of machines (ACT "1").
void AMPRG3();

}  // namespace kx
