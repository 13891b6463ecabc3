// The logbook of machines: durations, a machine's activities, saving an entry and the due
// maintenance jobs.
#include "backoffice/logbook.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

#include "backoffice/impdays.h"
#include "backoffice/procs.h"
#include "core/fields.h"
#include "core/locking.h"
#include "core/numbering.h"
#include "core/workareas.h"
#include "runtime/dbf/dbf.h"
#include "runtime/err/error.h"
#include "runtime/expr/expr.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"

namespace kx {

namespace {

using xb::Value;

// Written into BBN of deleted entries and value rows so they no longer match a live key.
// nextLogKey, readingsOf and the print all skip this key.
constexpr const char* kFreedEntry = "0000000";

// Rounds half away from zero to two decimals.
double minuteRound(double v) { return xb::roundHalfAway(v, 2); }

}  // namespace

// --- durations -----------------------------------------------------------------------------------

double decTime(double hours) {
    // Turns decimal hours into H.MM. For example, 1.75 gives whole 1 and round(0.75*60) = 45
    // minutes, so 1.45. Rounding up to 60 minutes carries an hour: 1.999 gives 2.00. The sign is
    // applied at the end, so -1.5 gives -1.30.
    const double sign = hours < 0 ? -1 : 1;
    const double h = std::fabs(hours);
    double whole = std::floor(h);
    double minutes = std::round((h - whole) * 60.0);
    if (minutes >= 60) {
        whole += 1;
        minutes -= 60;
    }
    return sign * minuteRound(whole + minutes / 100.0);
}

// The reverse of decTime: "1.45" gives whole 1 and 45 minutes, so 1 + 45*5/300 = 1.75. The minutes
// are not checked, so "1.90" gives 2.5. Blank text gives 0.
double timeDec(const std::string& hhmm) {
    const std::string t = xb::alltrim(hhmm);
    if (t.empty()) return 0;
    const double v = std::atof(t.c_str());
    const double sign = v < 0 ? -1 : 1;
    const double h = std::fabs(v);
    const double whole = std::floor(h);
    const double minutes = std::round((h - whole) * 100.0);
    return sign * minuteRound(whole + minutes * 5.0 / 300.0);
}

// A value that is not a number counts as 0.
void DEC_TIME(Value& value) { value = Value::num(decTime(value.isNum() ? value.n() : 0), 2); }

void TIME_DEC(Value& value) {
    // A number is first written with two decimals, so 1.3 reads as "1.30", i.e. 1.5 hours; any
    // other type gives 0.
    const std::string text = value.isStr() ? value.s() : value.isNum() ? xb::strNum(value.n(), 10, 2) : std::string();
    value = Value::num(timeDec(text), 2);
}

// Sums in decimal hours and converts back once. For example, "1.45" and "0.30" give 1.75 + 0.5 =
// 2.25, which is 2.15.
double addTimes(const std::vector<std::string>& hhmm) {
    double hours = 0;
    for (const std::string& t : hhmm) hours += timeDec(t);
    return decTime(hours);
}

// --- a machine's activities ----------------------------------------------------------------------

namespace {

// Reads how the code-list row of the activity asks its value.
void readActivityRow(LogActivity& a) {
    // Looks the code up in area, order 1; a missing or deleted row leaves a unchanged. ANE is
    // padded to 40 and ANE1 to 35. The name is columns 0-19, the entry letter column 20, the size
    // 21-22 and the decimals 23. The formula is ANE columns 24-39 followed by ANE1 columns 7-34,
    // and the key flag is ANE1 column 6.
    areas::Keep keep;
    if (!keep.select("area")) return;
    xb::dbSetOrder(1);
    if (!xb::dbSeek(Value::str(xb::padr(a.code, 5)), 0) || xb::deleted()) return;
    const std::string ane = xb::padr(ftext("ANE"), 40), ane1 = xb::padr(ftext("ANE1"), 35);
    a.name = xb::rtrim(ane.substr(0, 20));
    const char e = char(std::toupper(static_cast<unsigned char>(ane[20])));
    // An entry letter outside CNRDTU, or blank, falls back to C.
    a.entry = std::string("CNRDTU").find(e) != std::string::npos && e != ' ' ? e : 'C';
    a.size = std::atoi(ane.substr(21, 2).c_str());
    a.dec = std::atoi(ane.substr(23, 1).c_str());
    if (a.entry == 'T' || a.entry == 'U') {
        a.size = 5;
        a.dec = 2;
    } else if (a.entry == 'D') {
        a.size = 8;
        a.dec = 0;
    }
    // A zero size becomes 20 for text and 10 otherwise, and sizes are capped at 20. Decimals then
    // fit 0..size-2: a size of 3 with 4 decimals keeps 1 decimal.
    if (a.size <= 0) a.size = a.entry == 'C' ? 20 : 10;
    a.size = std::min(a.size, 20);
    a.dec = std::clamp(a.dec, 0, std::max(0, a.size - 2));
    a.formula = xb::alltrim(ane.substr(24, 16) + ane1.substr(7, 28));
    a.keyFlag = ane1[6] == ' ' ? "0" : std::string(1, ane1[6]);
}

}  // namespace

// Reads every row of the machine from bprod (order 1, key "e" plus the padded code), inactive ones
// included. A blank GPC counts as type "0", and a row is active unless ACT is "1".
std::vector<LogActivity> activitiesOfMachine(const std::string& machine) {
    std::vector<LogActivity> out;
    {
        areas::Keep keep;
        if (!keep.select("bprod")) return out;
        xb::dbSetOrder(1);
        const std::string key = "e" + xb::padr(machine, 5);
        for (xb::dbSeek(Value::str(key), 0); !xb::eof() && ftext("ACT0") + ftext("IIC") == key; xb::dbSkip()) {
            if (xb::deleted()) continue;
            LogActivity a;
            a.code = ftextTrim("IIC1");
            a.serial = ftextTrim("IIC2");
            a.type = ftextTrim("GPC").empty() ? "0" : ftextTrim("GPC");
            a.active = ftextTrim("ACT") != "1";
            a.depends = ftextTrim("GCC");
            a.qty = fnum("QTY");
            a.lastExec = fnum("LAST_EXEC");
            a.rec = xb::recNo();
            out.push_back(a);
        }
    }
    // The code-list details are read only after the bprod scan has finished.
    for (LogActivity& a : out) readActivityRow(a);
    // Orders by the numeric serial; the stable sort keeps the table order for equal serials.
    std::stable_sort(out.begin(), out.end(), [](const LogActivity& x, const LogActivity& y) {
        return std::atoi(x.serial.c_str()) < std::atoi(y.serial.c_str());
    });
    return out;
}

// Drops inactive rows, and with daily also drops the type "1" rows that dueJobs treats as
// maintenance jobs.
std::vector<LogActivity> machineActivities(const std::string& machine, bool daily) {
    std::vector<LogActivity> out = activitiesOfMachine(machine);
    std::erase_if(out, [&](const LogActivity& a) { return !a.active || (daily && a.type == "1"); });
    return out;
}

// A machine code is 5 characters starting with an upper-case E. It must have a live area row whose
// ANE1 column 6 is '1'. The caller's index order is put back.
bool isMachine(const std::string& code) {
    const std::string c = xb::alltrim(code);
    if (c.size() != 5 || c[0] != 'E') return false;
    areas::Keep keep;
    if (!keep.select("area")) return false;
    const int order = xb::indexOrd();
    xb::dbSetOrder(1);
    const bool found = xb::dbSeek(Value::str(c), 0) && !xb::deleted() && xb::padr(ftext("ANE1"), 7)[6] == '1';
    xb::dbSetOrder(order);
    return found;
}

// --- the list of activities of a machine ---------------------------------------------------------

bool isActivity(const std::string& code) {
    // An activity is any live area row whose 5-character code starts with an upper-case F; the
    // caller's index order is put back.
    const std::string c = xb::alltrim(code);
    if (c.size() != 5 || c[0] != 'F') return false;
    areas::Keep keep;
    if (!keep.select("area")) return false;
    const int order = xb::indexOrd();
    xb::dbSetOrder(1);
    const bool found = xb::dbSeek(Value::str(c), 0) && !xb::deleted();
    xb::dbSetOrder(order);
    return found;
}

namespace {

// Writes the row for machine into record rec of bprod (0: a freed or new record), bprod locked.
void writeActivityRow(const std::string& machine, const LogActivity& a, uint32_t rec, double lastExec) {
    // A nonzero rec overwrites that record; 0 adds one through ADDREC. GCC and QTY are kept only
    // for type "1" rows and are blanked or zeroed otherwise. An inactive row stores ACT "1".
    areas::Keep keep;
    xb::dbSelectArea(std::string_view("bprod"));
    if (rec) {
        xb::dbGoTo(rec);
    } else {
        xb::dbSetOrder(1);
        ADDREC();
    }
    const std::pair<const char*, std::string> fields[] = {{"ACT0", "e"},
                                                          {"IIC", machine},
                                                          {"IIC1", a.code},
                                                          {"IIC2", a.serial},
                                                          {"GPC", a.type},
                                                          {"GCC", a.type == "1" ? a.depends : std::string()},
                                                          {"ACT", a.active ? "0" : "1"}};
    for (const auto& [f, t] : fields) xb::fieldPut(f, Value::str(t));
    xb::fieldPut("QTY", Value::num(a.type == "1" ? a.qty : 0, 6));
    xb::fieldPut("LAST_EXEC", Value::num(lastExec, 2));
    xb::dbCommit();
}

// Deletes record rec of bprod, bprod locked.
void freeActivityRow(uint32_t rec) {
    areas::Keep keep;
    xb::dbSelectArea(std::string_view("bprod"));
    xb::dbGoTo(rec);
    // A record past the end of the table or already deleted is left alone.
    if (xb::eof() || xb::deleted()) return;
    xb::dbDelete();
    xb::dbCommit();
}

}  // namespace

// The serial as typed is the stored serial's last two digits: "205" gives 5.
int activityEntrySerial(const LogActivity& a) { return std::atoi(a.serial.c_str()) % 100; }

std::string storedActivitySerial(const std::string& type, int serial) {
    // Type "1" serials are stored from 200 and others from 100, with the typed serial clamped to
    // 0..99: type "1" with 5 gives "205", and 150 gives "199".
    return std::to_string((type == "1" ? 200 : 100) + std::clamp(serial, 0, 99));
}

// The stored serial must be at least 100 with last two digits in 1..99, so "100" and "7" are both
// refused. A type "1" row needs an existing activity other than itself to depend on, and a
// quantity that is not negative. A code already on the machine is refused unless it is the same
// record; a new row has rec 0 and matches no stored record.
std::string machineActivityRefusal(const std::string& machine, const LogActivity& row) {
    if (!isMachine(machine)) return " Such machine does not exists";
    if (!isActivity(row.code)) return " Such activity does not exist";
    const int serial = activityEntrySerial(row);
    if (serial < 1 || serial > 99 || std::atoi(row.serial.c_str()) < 100) return "Invalid no.";
    if (row.type == "1") {
        if (!isActivity(row.depends) || xb::alltrim(row.depends) == xb::alltrim(row.code))
            return " Such activity does not exist";
        if (row.qty < 0) return "Negative value not allowed";
    }
    for (const LogActivity& a : activitiesOfMachine(machine))
        if (a.code == xb::alltrim(row.code) && a.rec != row.rec) return "Activity already fixed for this machine";
    return {};
}

std::string storeMachineActivity(const std::string& machine, const LogActivity& row) {
    if (xb::areaOf("bprod") == 0 || xb::areaOf("area") == 0) return "Logbook tables not open";
    // The checks run under the bprod lock, so the duplicate test and the write see the same rows.
    const TableLock lock("bprod");
    if (std::string why = machineActivityRefusal(machine, row); !why.empty()) return why;
    double lastExec = 0;
    uint32_t rec = 0;
    // A rewritten row keeps its LAST_EXEC. When row.rec is not one of this machine's records, rec
    // stays 0 and a new record is added with LAST_EXEC 0.
    for (const LogActivity& a : activitiesOfMachine(machine))
        if (a.rec == row.rec && row.rec != 0) rec = a.rec, lastExec = a.lastExec;
    writeActivityRow(xb::padr(xb::alltrim(machine), 5), row, rec, lastExec);
    return {};
}

// Nothing happens for record 0 or when bprod is not open.
void removeMachineActivity(uint32_t rec) {
    if (!rec || xb::areaOf("bprod") == 0) return;
    const TableLock lock("bprod");
    freeActivityRow(rec);
}

// Replaces the rows of each other valid machine with copies of this machine's rows, keeping that
// machine's LAST_EXEC for each activity code it already had. The machine itself and codes that are
// not machines are skipped. Returns how many machines were rewritten.
int copyMachineActivities(const std::string& machine, const std::vector<std::string>& others) {
    if (xb::areaOf("bprod") == 0 || xb::areaOf("area") == 0) return 0;
    const TableLock lock("bprod");
    const std::vector<LogActivity> rows = activitiesOfMachine(machine);
    int changed = 0;
    for (const std::string& other : others) {
        const std::string code = xb::alltrim(other);
        if (code == xb::alltrim(machine) || !isMachine(code)) continue;
        std::map<std::string, double> lastExec;
        for (const LogActivity& a : activitiesOfMachine(code)) {
            lastExec[a.code] = a.lastExec;
            freeActivityRow(a.rec);
        }
        for (const LogActivity& a : rows)
            writeActivityRow(xb::padr(code, 5), a, 0, lastExec.count(a.code) ? lastExec[a.code] : 0);
        ++changed;
    }
    return changed;
}

std::string storedActivityValue(const LogActivity& a, const Value& typed) {
    switch (a.entry) {
    case 'N':
    case 'R':
        // Number entries are formatted to the activity's size and decimals; typed text is read
        // with atof.
        return xb::strNum(typed.isNum() ? typed.n() : std::atof(xb::alltrim(typed.isStr() ? typed.s() : "").c_str()),
                          a.size, a.dec);
    case 'T':
    case 'U': {
        // Typed text is read as H.MM and normalised through decimal hours, so "1.90" is stored as
        // "2.30"; a typed number is stored as given.
        const double v = typed.isNum() ? typed.n() : timeDec(typed.isStr() ? typed.s() : "");
        return xb::strNum(typed.isNum() ? v : decTime(v), 5, 2);
    }
    case 'D':
        if (typed.isDate()) return typed.j() ? xb::dateToDtos(typed.j()) : std::string();
        return typed.isStr() ? xb::alltrim(typed.s()) : std::string();
    default:
        // Text entries are cut to the activity's size after trailing blanks are trimmed.
        return xb::left(typed.isStr() ? xb::rtrim(typed.s()) : std::string(), size_t(a.size));
    }
}

// Evaluates the activity's formula and formats the result as a stored value. No formula, a formula
// that fails to compile, a RuntimeError while it runs, or a nil result all give an empty proposal.
std::string activityProposal(const LogActivity& a) {
    if (a.formula.empty()) return {};
    std::string why;
    const xb::Expr e = xb::tryCompile(a.formula, &why);
    if (!e.valid()) return {};
    Value v;
    {
        xb::ErrorBlockScope plain{xb::ErrorBlock{}};
        try {
            v = e.eval();
        } catch (const xb::RuntimeError&) {
            return {};
        }
    }
    if (v.isNil()) return {};
    return storedActivityValue(a, v);
}

// --- an entry ------------------------------------------------------------------------------------

namespace {

// Clamps to 0..9999999 and zero-pads to seven digits: 42 gives "0000042".
std::string sevenDigits(long n) { return xb::padl(std::to_string(std::clamp(n, 0L, 9999999L)), 7, '0'); }

// The record of the live entry of key in machine (order 2), 0 when none.
uint32_t entryRecord(const std::string& key) {
    // Uses the area the caller selected. Deleted rows with the same key are skipped, so only a
    // live entry counts.
    xb::dbSetOrder(2);
    for (xb::dbSeek(Value::str(key), 0); !xb::eof() && ftext("BBN") == key; xb::dbSkip())
        if (!xb::deleted()) return xb::recNo();
    return 0;
}

// The next free key: the last + 1, stepping over keys in use. The machine table is selected and
// locked.
std::string nextLogKey() {
    // From the bottom of order 2, walks back past deleted and freed rows to the highest live key,
    // then tries each following number. With "0000041" last, the first try is "0000042", and an
    // empty table starts at "0000001". Returns empty once 9999999 is passed.
    xb::dbSetOrder(2);
    xb::dbGoBottom();
    long last = 0;
    while (!xb::bof() && !xb::eof()) {
        if (!xb::deleted() && ftext("BBN") != kFreedEntry) {
            last = std::atol(ftext("BBN").c_str());
            break;
        }
        xb::dbSkip(-1);
    }
    for (long n = last + 1; n <= 9999999; ++n) {
        const std::string key = sevenDigits(n);
        if (entryRecord(key) == 0) return key;
    }
    return {};
}

// Each pass seeks the first row of key and frees it by renaming it to kFreedEntry before deleting
// it. The seek does not skip deleted rows, so without the rename it would find the same row
// forever.
void freeValues(const std::string& key) {
    areas::Keep keep;
    if (!keep.select("activity")) return;
    xb::dbSetOrder(1);
    for (;;) {
        if (!xb::dbSeek(Value::str(key), 0) || ftext("BBN") != key) break;
        RECLOCK();
        xb::fieldPut("BBN", Value::str(kFreedEntry));
        xb::dbDelete();
        xb::dbCommit();
        UN_LOCK();
    }
}

// Only raises LAST_EXEC on the machine's rows of that activity; a smaller value leaves them as
// they are.
void raiseLastExec(const std::string& machine, const std::string& activity, double value) {
    areas::Keep keep;
    if (!keep.select("bprod")) return;
    xb::dbSetOrder(1);
    const std::string key = "e" + xb::padr(machine, 5);
    for (xb::dbSeek(Value::str(key), 0); !xb::eof() && ftext("ACT0") + ftext("IIC") == key; xb::dbSkip()) {
        if (xb::deleted() || ftextTrim("IIC1") != activity) continue;
        if (value > fnum("LAST_EXEC")) {
            RECLOCK();
            xb::fieldPut("LAST_EXEC", Value::num(value, 2));
            xb::dbCommit();
            UN_LOCK();
        }
    }
}

// Writes one activity row per value, with the serial zero-padded to three digits ("5" gives
// "005"). After every row is written, each numeric value of a type "1" activity raises that job's
// LAST_EXEC.
void writeValues(const LogEntry& e, const std::string& key) {
    areas::Keep keep;
    if (!keep.select("activity")) return;
    xb::dbSetOrder(1);
    for (const LogValue& v : e.values) {
        GHOST();
        RECLOCK();  // a reused record comes back live but unlocked
        const LogActivity& a = v.activity;
        const std::pair<const char*, std::string> fields[] = {{"BBN", key},
                                                              {"BIC", a.code},
                                                              {"ENT", xb::padl(xb::alltrim(a.serial), 3, '0')},
                                                              {"BBH", v.value},
                                                              {"ETYPE", std::string(1, a.entry)},
                                                              {"EKEYB", a.keyFlag},
                                                              {"ACTV_TYPE", a.type == "1" ? "1" : "0"},
                                                              {"BSC", e.machine},
                                                              {"BDE", e.date}};
        for (const auto& [f, t] : fields) xb::fieldPut(f, Value::str(t));
        xb::fieldPut("ESIZE", Value::num(a.size));
        xb::fieldPut("EDEC", Value::num(a.dec));
        xb::dbCommit();
        UN_LOCK();
    }
    for (const LogValue& v : e.values)
        if (v.activity.type == "1" && (v.activity.entry == 'N' || v.activity.entry == 'R'))
            raiseLastExec(e.machine, v.activity.code, std::atof(v.value.c_str()));
}

}  // namespace

LogSaved saveLogEntry(LogEntry& e) {
    LogSaved out;
    // Both tables must be open and the machine must not be blank; otherwise the reason is returned
    // and e is left as it was.
    if (xb::areaOf("machine") == 0 || xb::areaOf("activity") == 0) {
        out.why = "Logbook tables not open";
        return out;
    }
    if (xb::alltrim(e.machine).empty()) {
        out.why = " Such machine does not exists";
        return out;
    }
    areas::Keep keep;
    {
        const TableLock lock("machine");
        xb::dbSelectArea(std::string_view("machine"));
        std::string key = xb::alltrim(e.key);
        // A key with no live entry behind it is treated as new and gets a fresh key from
        // nextLogKey.
        uint32_t rec = key.empty() ? 0 : entryRecord(key);
        std::string oldSeries;
        if (rec) {
            xb::dbGoTo(rec);
            oldSeries = ftextTrim("VTYPE");
        } else {
            key = nextLogKey();
            if (key.empty()) {
                out.why = "Entry keys are used up";
                return out;
            }
        }
        double number = e.number;
        // The number is checked only for a new entry or a changed series. It is redrawn when it is
        // 0 or less, or when another record holds it and the user did not type it. A typed number
        // is kept even if it is taken.
        if (!rec || oldSeries != xb::alltrim(e.series)) {
            // A number proposed when the entry was opened may have been taken by another node since.
            uint32_t holder = 0;
            const bool taken = CHKNUM(e.series, e.date, "y", number, &holder);
            const bool ownNumber = rec != 0 && holder == rec;
            if (number <= 0 || (taken && !ownNumber && !e.numberTyped)) number = ADDNUM(e.series, e.date, "y");
            out.numberMoved = number != e.number;
        }
        // The machine table is selected again after CHKNUM and ADDNUM, before the record is
        // positioned.
        xb::dbSelectArea(std::string_view("machine"));
        // The entry's old value rows are freed first, so only the values now on the entry remain.
        freeValues(key);
        if (rec) {
            xb::dbGoTo(rec);
        } else {
            xb::dbSetOrder(2);
            GHOST2();
        }
        const std::pair<const char*, std::string> fields[] = {
            {"BBN", key},       {"VTYPE", e.series},     {"BDE", e.date},          {"BSC", e.machine},
            {"BSC0", e.second}, {"BSM", e.operators[0]}, {"BSM1", e.operators[1]}, {"BSM2", e.operators[2]},
            {"SITE", e.site},   {"BCE", e.shift},        {"DUR", e.dur},           {"LOGTYPE", e.logType}};
        for (const auto& [f, t] : fields) xb::fieldPut(f, Value::str(t));
        xb::fieldPut("VNO", Value::num(number));
        xb::dbCommit();
        writeValues(e, key);
        out.key = key;
        out.number = number;
    }
    // The entry gets its final key and number only once the save succeeds.
    e.key = out.key;
    e.number = out.number;
    return out;
}

// The entry's values are always freed. Only with cancel is the entry itself freed and deleted;
// otherwise it stays with no values.
void removeLogEntry(const std::string& key, bool cancel) {
    if (xb::alltrim(key).empty()) return;
    areas::Keep keep;
    const TableLock lock("machine");
    freeValues(key);
    if (!cancel) return;
    xb::dbSelectArea(std::string_view("machine"));
    const uint32_t rec = entryRecord(key);
    if (!rec) return;
    xb::dbGoTo(rec);
    xb::fieldPut("BBN", Value::str(kFreedEntry));
    xb::dbDelete();
    xb::dbCommit();
}

// --- due maintenance -----------------------------------------------------------------------------

double cumulativeSince(char entry, std::vector<LogReading> readings, const std::string& lastPoint,
                       const std::string& upTo) {
    // Points are the date followed by the entry key, so sorting orders readings by date and then
    // by entry. Only readings whose date is not after upTo count.
    std::stable_sort(readings.begin(), readings.end(),
                     [](const LogReading& a, const LogReading& b) { return a.point < b.point; });
    auto inRange = [&](const LogReading& r) { return r.point.substr(0, 8) <= upTo; };
    // R readings are meter readings: the result is the last reading minus the last one at or
    // before lastPoint. For example, 100 then 130 then 160 with lastPoint at the 100 gives 60.
    // With no lastPoint, the whole last reading counts.
    if (entry == 'R') {
        double before = 0, last = 0;
        bool any = false;
        for (const LogReading& r : readings) {
            if (!inRange(r)) continue;
            const double v = std::atof(r.value.c_str());
            if (r.point <= lastPoint) before = v;
            last = v;
            any = true;
        }
        return any ? minuteRound(last - before) : 0;
    }
    // Other entries add up the values after lastPoint; times are added as decimal hours and are
    // not turned back into H.MM.
    double sum = 0;
    for (const LogReading& r : readings) {
        if (!inRange(r) || r.point <= lastPoint) continue;
        sum += entry == 'T' || entry == 'U' ? timeDec(r.value) : std::atof(r.value.c_str());
    }
    return minuteRound(sum);
}

namespace {

// The values recorded for activity of machine, each with its entry's date and key.
std::vector<LogReading> readingsOf(const std::string& machine, const std::string& activity) {
    // Order 2 is keyed on the padded machine plus the padded activity.
    std::vector<LogReading> out;
    areas::Keep keep;
    if (!keep.select("activity")) return out;
    xb::dbSetOrder(2);
    const std::string key = xb::padr(machine, 5) + xb::padr(activity, 5);
    for (xb::dbSeek(Value::str(key), 0); !xb::eof() && ftext("BSC") + ftext("BIC") == key; xb::dbSkip())
        if (!xb::deleted() && ftext("BBN") != kFreedEntry)
            out.push_back({ftext("BDE") + ftext("BBN"), ftextTrim("BBH")});
    return out;
}

}  // namespace

// One job per active type "1" activity. Its due amount is QTY times 100, so 2.5 gives 250. The job
// is due once the usage of the activity it depends on, counted since its last execution up to
// upTo, reaches that amount: 260 against 250 is due. A job with due 0 is never due.
std::vector<DueJob> dueJobs(const std::string& machine, const std::string& upTo) {
    std::vector<DueJob> out;
    for (const LogActivity& a : machineActivities(machine, false)) {
        if (a.type != "1") continue;
        DueJob j;
        j.machine = machine;
        j.activity = a.code;
        j.depends = a.depends;
        j.serial = a.serial;
        j.due = minuteRound(a.qty * 100);
        // The last execution: the largest value recorded for the job, and where it was recorded.
        std::string lastPoint;
        double largest = 0;
        for (const LogReading& r : readingsOf(machine, a.code)) {
            const double v = std::atof(r.value.c_str());
            // The first reading is always taken, so lastPoint is set even when every value is 0 or
            // below.
            if (r.point.substr(0, 8) <= upTo && (lastPoint.empty() || v > largest)) {
                largest = v;
                lastPoint = r.point;
            }
        }
        j.lastExec = largest;
        // The stored LAST_EXEC is raised to the largest reading found.
        if (!lastPoint.empty()) raiseLastExec(machine, a.code, largest);
        LogActivity dep;
        dep.code = a.depends;
        readActivityRow(dep);
        j.cumulative = cumulativeSince(dep.entry, readingsOf(machine, a.depends), lastPoint, upTo);
        j.isDue = j.due > 0 && j.cumulative >= j.due;
        out.push_back(j);
    }
    return out;
}

std::vector<std::string> allMachines() {
    std::vector<std::pair<std::string, std::string>> machines;  // name, code
    {
        areas::Keep keep;
        if (!keep.select("area")) return {};
        xb::dbSetOrder(1);
        // Seeks the first code from "E" in order 1 and stops at the first code that does not start
        // with E. Only live rows with ANE1 column 6 set to '1' are kept.
        for (xb::dbSeek(Value::str("E"), 1); !xb::eof() && ftext("ACE").rfind('E', 0) == 0; xb::dbSkip())
            if (!xb::deleted() && xb::padr(ftext("ANE1"), 7)[6] == '1')
                machines.emplace_back(ftext("ANE"), ftextTrim("ACE"));
    }
    // Sorted by name, then by code, so the codes come back in name order.
    std::stable_sort(machines.begin(), machines.end());
    std::vector<std::string> out;
    for (const auto& m : machines) out.push_back(m.second);
    return out;
}

// All machines' jobs, machine by machine in name order.
std::vector<DueJob> dueReport(const std::string& upTo) {
    std::vector<DueJob> out;
    for (const std::string& m : allMachines())
        for (DueJob& j : dueJobs(m, upTo)) out.push_back(std::move(j));
    return out;
}

// --- the selection of the list ------------------------------------------------------------------

std::string logFilter(const LogSelection& s) {
    // A date counts only as eight digits. An operator matches when it is in any of the three
    // operator fields. The parts are joined with .and., and nothing selected gives an empty
    // filter.
    std::vector<std::string> parts;
    const auto isDate = [](const std::string& d) {
        return d.size() == 8 && d.find_first_not_of("0123456789") == std::string::npos;
    };
    if (isDate(s.from)) parts.push_back("BDE>=\"" + s.from + "\"");
    if (isDate(s.to)) parts.push_back("BDE<=\"" + s.to + "\"");
    if (std::string p = impLetters("VTYPE", xb::upper(s.series), "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"); !p.empty())
        parts.push_back(p);
    if (std::string p = impCodes("BSC", s.machines); !p.empty()) parts.push_back(p);
    if (!s.operators.empty() && !impCodes("BSM", s.operators).empty())
        parts.push_back("(" + impCodes("BSM", s.operators) + " .or. " + impCodes("BSM1", s.operators) + " .or. " +
                        impCodes("BSM2", s.operators) + ")");
    std::string out;
    for (const std::string& p : parts) out += (out.empty() ? "" : " .and. ") + p;
    return out;
}

// --- the logbook print ---------------------------------------------------------------------------

namespace {

bool addsUp(const LogActivity& a) { return a.entry == 'N' || a.entry == 'R'; }
bool isTime(const LogActivity& a) { return a.entry == 'T' || a.entry == 'U'; }

// The sequence key of an entry of the date and key.
std::string sequenceKey(int sequence, const std::string& date, const std::string& key) {
    // Sequence 0 gives one row per entry, 1 one per day, and 2 one per month, the day digits
    // replaced by "00". Any other value gives a single row for the whole range.
    switch (sequence) {
    case 0:
        return date + key;
    case 1:
        return date;
    case 2:
        return date.substr(0, 6) + "00";
    default:
        return "00000000";
    }
}

}  // namespace

std::string logColumnText(const LogActivity& column, double amount, const std::string& value, int extra) {
    // Number columns are widened by extra, and time sums in decimal hours are printed back as
    // H.MM; any other column prints its text.
    if (addsUp(column)) return xb::strNum(amount, column.size + extra, column.dec);
    if (isTime(column)) return xb::strNum(decTime(amount), 5 + extra, 2);
    return value;
}

LogPrint logPrintRows(const LogPrintChoice& c) {
    LogPrint out;
    // With no machines given, every machine is printed.
    const std::vector<std::string> machines = c.machines.empty() ? allMachines() : c.machines;
    if (machines.empty()) return out;
    // The columns are the first machine's activities, at most 20 of them.
    for (const LogActivity& a : machineActivities(machines.front(), false))
        if (out.columns.size() < 20) out.columns.push_back(a);
    std::map<std::string, size_t> column;
    std::map<std::string, std::string> serialOf, codeAt;
    for (size_t i = 0; i < out.columns.size(); ++i) {
        column[out.columns[i].code] = i;
        serialOf[out.columns[i].code] = out.columns[i].serial;
        codeAt[out.columns[i].serial] = out.columns[i].code;
    }
    // The same activity under another serial, or another activity under the same serial.
    for (size_t m = 1; m < machines.size(); ++m)
        for (const LogActivity& a : machineActivities(machines[m], false))
            if ((serialOf.count(a.code) && serialOf[a.code] != a.serial) ||
                (codeAt.count(a.serial) && codeAt[a.serial] != a.code)) {
                // Each such machine is listed once, so its columns can be reported as not matching
                // the first machine's.
                out.differing.push_back(machines[m]);
                break;
            }
    // Keyed by the machine's place and the sequence key, so rows come out machine by machine in
    // the order given, then by sequence.
    std::map<std::pair<size_t, std::string>, LogPrintRow> rows;  // (machine's place, key)
    std::map<std::string, size_t> place;
    for (size_t m = 0; m < machines.size(); ++m) place.emplace(xb::alltrim(machines[m]), m);
    areas::Keep keep;
    if (!keep.select("machine")) return out;
    xb::dbSetOrder(1);
    // Soft-seeks the from date in date order and stops once the date passes to.
    for (xb::dbSeek(Value::str(c.from), 1); !xb::eof() && ftextTrim("BDE") <= c.to; xb::dbSkip()) {
        const std::string key = ftextTrim("BBN"), machine = ftextTrim("BSC"), date = ftextTrim("BDE");
        if (xb::deleted() || key == kFreedEntry || !place.count(machine)) continue;
        LogPrintRow& r = rows[{place[machine], sequenceKey(c.sequence, date, key)}];
        if (r.values.empty()) {
            r.amounts.assign(out.columns.size(), 0);
            r.values.assign(out.columns.size(), std::string());
        }
        // Entries merged into one row keep the header fields of the last entry read.
        r.machine = machine;
        r.key = c.sequence == 0 ? key : sequenceKey(c.sequence, date, key);
        r.date = date;
        r.entry = ftextTrim("VTYPE") + "-" + std::to_string(long(fnum("VNO")));
        r.site = ftextTrim("SITE");
        r.second = ftextTrim("BSC0");
        r.shift = ftextTrim("BCE");
        r.operators[0] = ftextTrim("BSM"), r.operators[1] = ftextTrim("BSM1"), r.operators[2] = ftextTrim("BSM2");
        areas::Keep values;
        if (!values.select("activity")) continue;
        xb::dbSetOrder(1);
        // Values of activities that are not columns are skipped. Numbers and times add up across
        // merged entries; text keeps the last value read.
        for (xb::dbSeek(Value::str(key), 0); !xb::eof() && ftext("BBN") == key; xb::dbSkip()) {
            if (xb::deleted() || !column.count(ftextTrim("BIC"))) continue;
            const size_t i = column[ftextTrim("BIC")];
            const std::string v = ftextTrim("BBH");
            if (addsUp(out.columns[i]))
                r.amounts[i] += std::atof(v.c_str());
            else if (isTime(out.columns[i]))
                r.amounts[i] += timeDec(v);
            else
                r.values[i] = v;
        }
    }
    for (auto& [where, r] : rows) out.rows.push_back(std::move(r));
    return out;
}

namespace {

xb::Value pDEC_TIME(xb::Args& a) {
    // With no argument, 0 is converted; a given argument is updated in place as well as returned.
    Value v = a.has(0) ? a[0] : Value::num(0);
    DEC_TIME(v);
    if (a.has(0)) a[0] = v;
    return v;
}
xb::Value pTIME_DEC(xb::Args& a) {
    // With no argument, an empty text is converted, giving 0; a given argument is updated in
    // place.
    Value v = a.has(0) ? a[0] : Value::str("");
    TIME_DEC(v);
    if (a.has(0)) a[0] = v;
    return v;
}

// Makes the two time conversions callable as procedures.
const xb::ProcDef kLogbookProcDefs[] = {
    {"DEC_TIME", pDEC_TIME},
    {"TIME_DEC", pTIME_DEC},
};

}  // namespace

const xb::ProcTable kLogbookProcs = kLogbookProcDefs;

}  // namespace kx
