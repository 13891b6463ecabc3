// The logbook of machines: durations in hours.minutes, a machine's activities, the saving and
// removal of an entry under the logbook's table lock, and the due maintenance jobs.
#pragma once

#include <string>
#include <vector>

#include "runtime/value/value.h"
#include "runtime/vars/procs.h"

namespace kx {

// --- durations -----------------------------------------------------------------------------------

// Hours with decimal fractions as hours.minutes (2.50 -> 2.30), rounded to the minute.
double decTime(double hours);
// Hours.minutes text as hours with decimal fractions ("2.30" -> 2.50).
double timeDec(const std::string& hhmm);
// DEC_TIME and TIME_DEC with their by-reference argument, as stored text calls them.
void DEC_TIME(xb::Value& value);
void TIME_DEC(xb::Value& value);
// The sum of durations in hours.minutes ({"2.30", "1.45"} -> 4.15).
double addTimes(const std::vector<std::string>& hhmm);

// --- a machine's activities ----------------------------------------------------------------------

// One activity of a machine: its bprod row ("e" + machine) and how its code-list row (area kind
// "F") asks its value.
struct LogActivity {
    std::string code, name, serial;  // activity, its name, entry serial (IIC2)
    std::string type = "0";          // GPC: "0" daily, "1" maintenance, "2" labour
    bool active = true;
    std::string depends;  // GCC: the activity a maintenance job depends on
    double qty = 0;       // QTY: due after QTY x 100 of the depending activity
    double lastExec = 0;  // LAST_EXEC
    char entry = 'C';     // "C" text, "N" number, "R" meter reading, "D" date, "T"/"U" time
    int size = 10, dec = 0;
    std::string formula;  // the proposed value, stored text
    std::string keyFlag = "0";
    uint32_t rec = 0;  // the bprod row (0: a row not stored yet)
};

// The activities of machine in serial order: the active ones, without the maintenance jobs for a
// daily entry. Tables bprod and area are open.
std::vector<LogActivity> machineActivities(const std::string& machine, bool daily);

// Every activity row of machine in serial order, inactive ones and maintenance jobs included.
std::vector<LogActivity> activitiesOfMachine(const std::string& machine);

// --- the list of activities of a machine (AMPRG2) -------------------------------------------------

// The serial an activity row is entered under (1 to 99) and the entry serial it is stored as: 200 +
// serial for a maintenance job, 100 + serial for the others.
int activityEntrySerial(const LogActivity& a);
std::string storedActivitySerial(const std::string& type, int serial);
// Why the row (its record rec, 0 for a new one) cannot be stored for machine: an unknown activity
// or depending activity (" Such activity does not exist"), one the machine has already ("Activity
// already fixed for this machine"), a serial outside 1 to 99 ("Invalid no."), a negative due
// value ("Negative value not allowed"); "" when it can.
std::string machineActivityRefusal(const std::string& machine, const LogActivity& row);
// Stores the row for machine under the table lock of bprod, checked again there: a new row through
// record reuse, an existing one keeping its LAST_EXEC. "" or the refusal.
std::string storeMachineActivity(const std::string& machine, const LogActivity& row);
// Removes an activity row of a machine.
void removeMachineActivity(uint32_t rec);
// "Add to other machines": the rows of machine replace those of each other machine (a job keeps
// the LAST_EXEC the other machine had for it), under the table lock of bprod. The machines
// changed (the machine itself and codes that are no machines are passed over).
int copyMachineActivities(const std::string& machine, const std::vector<std::string>& others);

// Whether code is a machine: an area row of kind "E" whose ANE1 character 7 is "1".
bool isMachine(const std::string& code);
// Whether code is an activity: a live area row of kind "F".
bool isActivity(const std::string& code);

// The value an activity's formula proposes, as text of the activity's size and decimals; "" for
// no formula or one that does not work. The formula runs under the rules of stored text.
std::string activityProposal(const LogActivity& a);

// A value typed for an activity as stored: numbers of the activity's size and decimals, dates as
// "yyyymmdd", times as hours.minutes, texts as typed.
std::string storedActivityValue(const LogActivity& a, const xb::Value& typed);

// --- an entry ------------------------------------------------------------------------------------

struct LogValue {
    LogActivity activity;
    std::string value;  // as stored (storedActivityValue)
};

struct LogEntry {
    std::string key;     // blank for a new entry
    std::string series;  // code kind "y"
    double number = 0;   // proposed or typed
    bool numberTyped = false;
    std::string date;  // "yyyymmdd"
    std::string machine, second, operators[3], site, shift = "0", dur, logType = "0";
    std::vector<LogValue> values;
};

struct LogSaved {
    std::string why;  // "" when saved
    std::string key;
    double number = 0;
    bool numberMoved = false;  // a new entry's number was taken by another node meanwhile
};

// AMPRG1A: saves the entry under the table lock of machine. A new entry takes the next free key
// (the last + 1, stepping over keys in use) and, when its number is not free, the series' next
// number. Old values go (key "0000000", deleted), each value is written through record reuse,
// and a maintenance value raises the activity's LAST_EXEC when larger. Tables machine,
// activity, bprod and sysfirm are open.
LogSaved saveLogEntry(LogEntry& e);
// AMPRG1B: removes the values of the entry, and with cancel the entry itself.
void removeLogEntry(const std::string& key, bool cancel);

// --- due maintenance -----------------------------------------------------------------------------

// One recorded value of an activity: where it stands among the entries (date + entry key) and
// the value as stored.
struct LogReading {
    std::string point;
    std::string value;
};

// The cumulative value of the depending activity of entry kind since the point of the last
// execution, up to the date ("yyyymmdd"): numbers add, times add as decimal hours, meter readings
// give the last reading less the one on or before the last execution.
double cumulativeSince(char entry, std::vector<LogReading> readings, const std::string& lastPoint,
                       const std::string& upTo);

// One maintenance job of a machine as the due report lists it.
struct DueJob {
    std::string machine, activity, depends, serial;
    double cumulative = 0, due = 0, lastExec = 0;
    bool isDue = false;
};

// The maintenance jobs of machine as on the date: the last execution (the largest value recorded,
// written back into LAST_EXEC) and the depending activity's cumulative value since. Tables
// bprod, area and activity are open.
std::vector<DueJob> dueJobs(const std::string& machine, const std::string& upTo);

// The due report's rows as on the date: the maintenance jobs of every machine, machines in name
// order. Tables bprod, area and activity are open.
std::vector<DueJob> dueReport(const std::string& upTo);

// The reporting date REPO033 prints the due jobs of ("yyyymmdd"; "" after the print).
void chooseDuePrint(const std::string& upTo);
// The body of report "033": the due maintenance jobs by machine.
void REPO033();

// --- the selection of the logbook list (MRP5M, MRP5MM) --------------------------------------------

struct LogSelection {
    std::string from, to;  // date range ("yyyymmdd"); blank: none
    std::string series;    // series letters
    std::vector<std::string> machines, operators;
};
// MRP5MM: the filter text of the selections over the logbook entries, its parts joined with
// " .and. " ("" for no selection); codes go in as quoted literals, others are dropped.
std::string logFilter(const LogSelection& s);
// MRP5M: the selection menu of the logbook list, changing s until Esc.
void MRP5M(LogSelection& s);

// --- the logbook print (report "032") ------------------------------------------------------------

// What the print covers: the entries from one date to another of the machines chosen (none: every
// machine), one row an entry, a date, a month or the whole period a machine.
struct LogPrintChoice {
    std::string from, to;  // "yyyymmdd"
    int sequence = 0;      // 0 entry-wise, 1 date-wise, 2 month-wise, 3 consolidated
    std::vector<std::string> machines;
};

// One printed row: a machine's entry or its entries of one sequence key, the columns' values
// (numbers and readings added, times added as decimal hours, other values the last one).
struct LogPrintRow {
    std::string machine, key, date, entry, site, second, shift;
    std::string operators[3];
    std::vector<double> amounts;      // a column each
    std::vector<std::string> values;  // a column each: text and date values as stored
};

struct LogPrint {
    std::vector<LogActivity> columns;    // the first machine's active activities, at most 20
    std::vector<LogPrintRow> rows;       // by machine, then by sequence key
    std::vector<std::string> differing;  // machines whose activity serials differ from the first's
};

// The rows of the print. Tables machine, activity, bprod and area are open.
LogPrint logPrintRows(const LogPrintChoice& c);
// A column's value as printed: numbers and readings of the activity's size and decimals (wider
// by extra places for a total), times as hours.minutes, text and dates as stored.
std::string logColumnText(const LogActivity& column, double amount, const std::string& value, int extra = 0);
// The machines of the firm (area rows of kind "E" marked as machines) in name order.
std::vector<std::string> allMachines();
// The choice REPO032 prints (none after the print).
void chooseLogPrint(const LogPrintChoice& c);
// The body of report "032": the logbook by machine with the columns of the activities.
void REPO032();

// The menu procedure: the logbook entries of a working date, the activities of a machine, the
// date-based maintenance jobs and the report of due maintenance jobs.
void AMPRG1();
// The list of activities of a machine: add, change, remove, and copy onto other machines.
void AMPRG2();

}  // namespace kx
