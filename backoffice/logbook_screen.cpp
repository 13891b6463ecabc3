// The logbook's menu (AMPRG1) and its entries of a working date: the list, a new entry with its
// activities' values, and the cancellation of an entry.
#include <algorithm>
#include <cstdlib>

#include "backoffice/designer_internal.h"
#include "backoffice/impdays.h"
#include "backoffice/logbook.h"
#include "backoffice/procs.h"
#include "backoffice/taxforms_internal.h"
#include "core/fields.h"
#include "core/libstate.h"
#include "core/numbering.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/workareas.h"
#include "masters/areas_kit.h"
#include "print/bodies.h"
#include "print/format.h"
#include "reports/engine.h"
#include "runtime/dbf/dbf.h"
#include "runtime/term/keys.h"
#include "runtime/term/screen.h"
#include "runtime/value/dates.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "ui/browse.h"
#include "ui/multipick.h"
#include "ui/ui.h"
#include "ui/viewcode.h"

namespace kx {

namespace {

using xb::Value;

// Runs the machinery menu: the logbook entries of a working date (add, change, cancel, view,
// print, select), the activities of a machine (add, change, delete, copy onto other machines), and
// the prints of reports "032" and "033". Each screen collects its answers through a chain of kit
// questions and hands them to the logbook functions that store or compute: saveLogEntry,
// storeMachineActivity, logPrintRows and dueReport. The two lists are browses over tables
// "machine" and "bprod", and their line layouts are registered once as view codes before either
// menu runs. A print passes its choice to its report body through a function-local static. The
// static is set just before A_PRINT2 and reset just after it.
constexpr const char* kEntriesCode = "\xEB";
constexpr const char* kActivitiesCode = "\xE9";

// Turns "yyyymmdd" into "dd/mm/yy" by taking characters 6-7, 4-5 and 2-3. Any text that is not
// exactly 8 characters long gives "".
std::string logShortDate(const std::string& ymd) {
    return ymd.size() == 8 ? ymd.substr(6, 2) + "/" + ymd.substr(4, 2) + "/" + ymd.substr(2, 2) : std::string();
}

// Returns the trimmed field of the row seekText finds for the code, padded to 5 characters, in
// alias. A blank code gives "" without any lookup.
std::string logName(const char* alias, const std::string& code, const char* field) {
    const std::string c = xb::alltrim(code);
    return c.empty() ? std::string() : xb::alltrim(seekText(alias, xb::padr(c, 5), field));
}

ViewLine entryLine() {
    ViewLine l;
    // DUR keeps the time in characters 10 to 14 of a 15-wide text. Padding to 15 first keeps
    // substr(10, 5) in range when DUR is short or blank.
    const std::string dur = xb::padr(viewField("DUR"), 15).substr(10, 5);
    // The column offsets match the headings of the first layout in kCodesLogbookScreen. The entry
    // number shows as series-number, with VNO cut to a whole number.
    l.text = DVIEW2({{0, logShortDate(viewFieldTrim("BDE"))},
                     {9, viewFieldTrim("VTYPE") + "-" + std::to_string(long(viewFieldNum("VNO")))},
                     {20, viewFieldTrim("BSC")},
                     {26, xb::left(logName("area", viewFieldTrim("BSC"), "ANE"), 25)},
                     {52, dur},
                     {58, viewFieldTrim("BBN")}},
                    &l.seps);
    return l;
}
std::vector<std::string> entryKeys() {
    return {"<Ins>=Add New", "<Dels>=Cancel entry", "<F3>=Print", "<F4>=View", "<F7>=Selective", "<Esc>=Exit"};
}

const char* const kActivityTypes[] = {"Daily", "Maintenance", "Labour"};

// The first character of the type is clamped into 0 to 2, so a blank gives "Daily" and any digit
// above 2 gives "Labour".
std::string activityTypeText(const std::string& type) {
    const int t = type.empty() ? 0 : std::clamp(type[0] - '0', 0, 2);
    return kActivityTypes[t];
}

// The serial shows as IIC2 modulo 100, so stored serials 105 and 205 both show as 5. Only
// maintenance jobs ("1") show their depending activity and their due value. The due value shows as
// QTY x 100, so a QTY of 1.5 shows 150.00. ACT "1" shows as inactive.
ViewLine activityLine() {
    ViewLine l;
    const std::string type = viewFieldTrim("GPC");
    const bool job = type == "1";
    l.text = DVIEW2({{0, std::to_string(std::atoi(viewFieldTrim("IIC2").c_str()) % 100)},
                     {4, viewFieldTrim("IIC1")},
                     {10, xb::left(logName("area", viewFieldTrim("IIC1"), "ANE"), 20)},
                     {31, activityTypeText(type)},
                     {43, job ? xb::left(logName("area", viewFieldTrim("GCC"), "ANE"), 15) : std::string()},
                     {59, job ? xb::strNum(viewFieldNum("QTY") * 100, 9, 2) : std::string()},
                     {70, viewFieldTrim("ACT") == "1" ? "No" : "Yes"}},
                    &l.seps);
    return l;
}
std::vector<std::string> activityKeys() {
    return {"<Ins>=Add", "<Dels>=Delete", "<F4>=Add to other machines", "<Esc>=Exit"};
}

// The two list layouts. ViewCall.fl picks a layout by its codes text, and source names the table
// the layout reads.
const ViewCode kCodesLogbookScreen[] = {
    {.codes = kEntriesCode,
     .line = entryLine,
     .heads = {{{0, "Date"}, {9, "Entry no."}, {20, "Code"}, {26, "Machine"}, {52, "Time"}, {58, "Key"}}},
     .source = "machine",
     .keys = entryKeys},
    {.codes = kActivitiesCode,
     .line = activityLine,
     .heads = {{{0, "Sr"},
                {4, "Code"},
                {10, "Activity"},
                {31, "Type"},
                {43, "Depends on"},
                {59, "Due after"},
                {70, "Active"}}},
     .source = "bprod",
     .keys = activityKeys},
};

void registerLogbookViewCodes() {
    // The static initializer runs once per process, so entering either menu again does not
    // register the codes twice.
    static const bool registered = (registerViewCodes(kCodesLogbookScreen), true);
    (void)registered;
}

// A date passes when it is not blank and lies inside DATE1 to DATE2. A bound that is not a date,
// or whose day number is 0, leaves that side open. A date that converts to day 0 is refused.
bool withinYear(const std::string& ymd) {
    const int32_t d = ymd.empty() ? 0 : xb::dateFromDtos(ymd);
    const Value &from = rs::DATE1.value(), &to = rs::DATE2.value();
    return d != 0 && !(from.isDate() && from.j() != 0 && d < from.j()) && !(to.isDate() && to.j() != 0 && d > to.j());
}

std::string numberPicture(const LogActivity& a) {
    // For example, size 10 with 2 decimals gives 10 - 2 - 1 = 7 whole places, so '9999999.99'.
    // Size 10 with no decimals gives '9999999999'. There is always at least one whole place.
    const int whole = std::max(1, a.dec > 0 ? a.size - a.dec - 1 : a.size);
    return "'" + std::string(size_t(whole), '9') + (a.dec > 0 ? "." + std::string(size_t(a.dec), '9') : "") + "'";
}

// A blank time is accepted as no time. Otherwise the text may hold only digits and dots, and the
// digits atoi reads after the first dot must be below 60: "2.30" passes and "2.75" is refused.
bool isTimeText(const std::string& t) {
    const std::string s = xb::alltrim(t);
    if (s.empty()) return true;
    if (s.find_first_not_of("0123456789.") != std::string::npos) return false;
    const size_t dot = s.find('.');
    return dot == std::string::npos || std::atoi(s.substr(dot + 1).c_str()) < 60;
}

// Asks the value of one activity at row; kBack on Esc.
kit::Step askValue(int row, LogValue& v) {
    const LogActivity& a = v.activity;
    const std::string label = xb::padr(xb::left(a.name, 12), 12) + ":";
    bool back = false;
    switch (a.entry) {
    // Numbers and meter readings start from the stored text. A negative value gives kAgain, and
    // activityGrid then asks the same row again.
    case 'N':
    case 'R': {
        double n = std::atof(v.value.c_str());
        if (!kit::askNumber(row, label, "Enter value of entry", n, numberPicture(a).c_str(), back)) return kit::kBack;
        if (n < 0) {
            kit::refuse("Invalid no.");
            return kit::kAgain;
        }
        v.value = storedActivityValue(a, Value::num(n));
        return kit::kNext;
    }
    // A date is kept exactly as askDate returns it.
    case 'D': {
        std::string d = v.value;
        if (!kit::askDate(row, label, "Enter value of entry", d, back)) return kit::kBack;
        v.value = d;
        return kit::kNext;
    }
    // A time left blank is stored blank. Any other time goes through storedActivityValue as
    // hours.minutes.
    case 'T':
    case 'U': {
        std::string t = v.value;
        if (!kit::askText(row, label, "Enter value of entry", t, 5, back)) return kit::kBack;
        if (!isTimeText(t)) {
            kit::refuse("Invalid time");
            return kit::kAgain;
        }
        v.value = xb::alltrim(t).empty() ? std::string() : storedActivityValue(a, Value::str(t));
        return kit::kNext;
    }
    // 'C' and any other entry kind are asked as text up to the activity's size.
    default: {
        std::string t = v.value;
        if (!kit::askText(row, label, "Enter value of entry", t, a.size, back)) return kit::kBack;
        v.value = storedActivityValue(a, Value::str(t));
        return kit::kNext;
    }
    }
}

// A value as the grid shows it: dates as dd/mm/yy, the rest as stored.
std::string shownValue(const LogValue& v) {
    const std::string t = xb::alltrim(v.value);
    return v.activity.entry == 'D' ? logShortDate(t) : t;
}

// The sum of the time activities as hours.minutes.
std::string breakup(const std::vector<LogValue>& values) {
    std::vector<std::string> times;
    for (const LogValue& v : values)
        if (v.activity.entry == 'T' || v.activity.entry == 'U') times.push_back(v.value);
    // Sums the time values as hours.minutes in 5 places with 2 decimals, so {"2.30", "1.45"} gives
    // " 4.15".
    return xb::strNum(addTimes(times), 5, 2);
}

// The activity grid "Pickup activity entry" from row top: the bar moves over the activities, Enter
// asks the bar's value and then where the bar goes ("New Entry" leaves the grid, "This Item" stays,
// "Next Item" asks the next one). Esc leaves the grid.
void activityGrid(int top, const std::string& duration, std::vector<LogValue>& values) {
    // The activities fill rows top + 1 to 20. So top 16 (a daily entry) shows 4 at a time, and top
    // 10 (a maintenance entry) shows 10.
    const int first = top + 1, last = 20, shown = last - first + 1, n = int(values.size());
    int bar = 0, from = 0;
    // Blanks the prompt row 21 between the value and the "Go to" question.
    const std::string blank(size_t(kit::kRight - kit::kLabel), ' ');
    // Scrolls the window so the bar stays visible. For example, with 4 rows shown and the bar
    // moved to 5, from becomes 2 and rows 2 to 5 show.
    auto draw = [&] {
        if (bar < from) from = bar;
        if (bar >= from + shown) from = bar - shown + 1;
        xb::clearArea(top, kit::kLeft + 1, kit::kBottom - 1, kit::kRight - 1);
        xb::dispOutAt(top, kit::kLabel, "Pickup activity entry");
        xb::dispOutAt(top, kit::kField + 12, "Duration:" + duration + "  Breakup:" + breakup(values));
        for (int i = from; i < n && i < from + shown; ++i) {
            const LogValue& v = values[size_t(i)];
            xb::dispOutAt(first + i - from, kit::kLabel - 1,
                          std::string(i == bar ? "\x10" : " ") + xb::padr(xb::left(v.activity.name, 12), 12) + ":");
            xb::dispOutAt(first + i - from, kit::kField, shownValue(v));
        }
        xb::dispOutAt(23, 0, xb::padr("<Enter>=Value of the activity  <Esc>=Done", size_t(xb::kCols)));
    };
    for (;;) {
        draw();
        const int key = xb::inkey(0);
        if (key == xb::K_ESC) return;
        // askEntry opens the grid only when there is at least one value, so n - 1 is always a
        // valid bar for End and PgDn.
        if (key == xb::K_UP && bar > 0) --bar;
        if (key == xb::K_DOWN && bar < n - 1) ++bar;
        if (key == xb::K_PGUP) bar = std::max(0, bar - shown);
        if (key == xb::K_PGDN) bar = std::min(n - 1, bar + shown);
        if (key == xb::K_HOME) bar = 0;
        if (key == xb::K_END) bar = n - 1;
        if (key != xb::K_ENTER) continue;
        // The value of the bar's activity, asked in its row, then where the bar goes.
        for (;;) {
            // A refused value (kAgain) is asked again. Esc (kBack) ends this inner loop and
            // returns to moving the bar.
            kit::Step st;
            do st = askValue(first + bar - from, values[size_t(bar)]);
            while (st == kit::kAgain);
            if (st != kit::kNext) break;
            // The option offered first is "Next Item" ("2"). "New Entry" ("0") leaves the grid at
            // once, and "This Item" ("1") stays on the bar.
            std::string where = "2";
            bool back = false;
            xb::dispOutAt(21, kit::kLabel, blank);
            const bool picked = kit::askOption(21, "Go to       :", "Where the bar goes",
                                               {"New Entry", "This Item", "Next Item"}, where, back);
            xb::dispOutAt(21, kit::kLabel, blank);
            if (!picked || where == "1") break;
            if (where == "0") return;
            // "Next Item" on the last activity stays on it instead of moving past the end.
            if (bar >= n - 1) break;
            ++bar;
            draw();
        }
    }
}

// A new entry of the date and type, asked field by field and saved; false when left.
// An entry asked field by field and saved: a new one (blank key) or an existing one; false when
// left.
bool askEntry(LogEntry e) {
    // e is a copy, so the caller's entry is untouched. The question lambdas capture e by
    // reference, and they all run inside runChain before the function returns.
    const bool daily = e.logType == "0", editing = !e.key.empty();
    const std::string savedSeries = e.series;
    const double savedNumber = e.number;
    xb::clearArea(3, 0, 22, xb::kCols - 1);
    BOX(kit::kTop, kit::kLeft, kit::kBottom, kit::kRight);
    xb::dispOutAt(5, kit::kLabel, "Date        : " + logShortDate(e.date));
    std::vector<kit::Question> qs;
    // Only an edited entry asks its date again. A new entry keeps the working date of the list,
    // shown on row 5.
    if (editing)
        qs.push_back([&] {
            bool back = false;
            std::string d = e.date;
            if (!kit::askDate(5, "Date        :", "Confirm Machine working date", d, back)) return kit::kBack;
            if (!withinYear(d)) {
                kit::refuse("Beyond the financial year:");
                return kit::kAgain;
            }
            e.date = d;
            return kit::kNext;
        });
    qs.push_back([&] {
        bool back = false;
        if (!kit::askText(6, "Series      :", "Enter series of the entry", e.series, 1, back)) return kit::kBack;
        e.series = xb::upper(xb::alltrim(e.series));
        if (e.series.empty()) return kit::kAgain;
        // An edited entry keeps its number in its own series.
        e.number = editing && e.series == savedSeries ? savedNumber : ADDNUM(e.series, e.date, "y");
        return kit::kNext;
    });
    qs.push_back([&] {
        bool back = false;
        double n = e.number;
        if (!kit::askNumber(7, "Entry no.   :", "Enter/confirm entry no.", n, "'9999999'", back)) return kit::kBack;
        if (n <= 0) {
            kit::refuse("Invalid no.");
            return kit::kAgain;
        }
        uint32_t rec = 0;
        // The check runs only when the typed number differs from the one proposed or held. CHKNUM
        // gives the record of the entry already using that number, and its date is shown in the
        // question that lets the user accept the duplicate anyway.
        if (n != e.number && CHKNUM(e.series, e.date, "y", n, &rec)) {
            std::string on;
            {
                areas::Keep keep;
                keep.select("machine");
                xb::dbGoTo(rec);
                on = logShortDate(ftextTrim("BDE"));
            }
            if (!designer::confirmed(" Entry no. already specified on " + on + ":Press <Y> to accept anyway"))
                return kit::kAgain;
        }
        // numberTyped records that the user replaced the proposed number.
        e.numberTyped = n != e.number;
        e.number = n;
        return kit::kNext;
    });
    qs.push_back([&] {
        std::string code = e.machine;
        // The code search is limited to area rows of kind "E", and isMachine then also requires
        // the machine mark.
        const kit::Step s = kit::askCode(8, "Machine     :", "Enter machine code or search letters", "area", "e", code,
                                         5, "X", false, "E");
        if (s != kit::kNext) return s;
        if (!isMachine(code)) {
            kit::refuse(" Such machine does not exists");
            return kit::kAgain;
        }
        e.machine = xb::alltrim(code);
        xb::dispOutAt(8, kit::kField + 7, xb::left(logName("area", code, "ANE"), 30));
        return kit::kNext;
    });
    // Only daily entries ask for the reference, operators, time, site and shift. A maintenance
    // entry goes straight from the machine to its values.
    if (daily) {
        qs.push_back([&] {
            bool back = false;
            std::string code = e.second;
            if (!kit::askText(9, "Reference   :", "Enter second machine or reference", code, 5, back))
                return kit::kBack;
            e.second = xb::alltrim(code);
            return kit::kNext;
        });
        // The steps run after this block: the help texts are static, not on its stack.
        static const char* const helps[] = {"Enter search letters of Man-power-1 or code",
                                            "Enter search letters of Man-power-2 or code",
                                            "Enter search letters of Man-power-3 or code"};
        for (int i = 0; i < 3; ++i)
            qs.push_back([&, i] {
                std::string code = e.operators[i];
                const kit::Step s = kit::askCode(10 + i, ("Operator-" + std::to_string(i + 1) + "  :").c_str(),
                                                 helps[i], "master", "B", code, 5, "X", true);
                if (s != kit::kNext) return s;
                // An operator may be left blank. A code that is typed must have a name in
                // "master".
                if (!xb::alltrim(code).empty() && logName("master", code, "MNE").empty()) {
                    kit::refuse(" Customer code does not exist");
                    return kit::kAgain;
                }
                e.operators[i] = xb::alltrim(code);
                return kit::kNext;
            });
        qs.push_back([&] {
            bool back = false;
            std::string t = xb::alltrim(xb::padr(e.dur, 15).substr(10, 5));
            if (!kit::askText(13, "Time        :", "Enter time of entry", t, 5, back)) return kit::kBack;
            if (!isTimeText(t)) {
                kit::refuse("Invalid time");
                return kit::kAgain;
            }
            // DUR is stored as 10 blanks followed by the time normalized through decimal hours.
            // For example, "2.30" becomes 2.5 and then " 2.30". A blank time stores 5 blanks.
            e.dur = std::string(10, ' ') +
                    (xb::alltrim(t).empty() ? std::string(5, ' ') : xb::strNum(decTime(timeDec(t)), 5, 2));
            return kit::kNext;
        });
        qs.push_back([&] {
            std::string code = e.site;
            const kit::Step s = kit::askCode(14, "Site        :", "Enter site code or search letters", "area1", "f",
                                             code, 5, "X", true, "D");
            if (s != kit::kNext) return s;
            // The site may be left blank. A code that is typed must have a name in "area1".
            if (!code.empty() && logName("area1", code, "ANE").empty()) {
                kit::refuse(" Such site does not exists");
                return kit::kAgain;
            }
            e.site = xb::alltrim(code);
            xb::dispOutAt(14, kit::kField + 7, xb::left(logName("area1", code, "ANE"), 30));
            return kit::kNext;
        });
        qs.push_back([&] {
            bool back = false;
            return kit::askOption(15, "Shift       :", "Shift of the entry", {"Sh-A", "Sh-B", "Sh-C", "Sh-D"}, e.shift,
                                  back)
                       ? kit::kNext
                       : kit::kBack;
        });
    }
    qs.push_back([&] {
        // The machine's activities; an edited entry keeps the values it has.
        const std::vector<LogValue> had = std::move(e.values);
        e.values.clear();
        for (const LogActivity& a : machineActivities(e.machine, daily)) {
            const auto it =
                std::find_if(had.begin(), had.end(), [&](const LogValue& v) { return v.activity.code == a.code; });
            e.values.push_back({a, it != had.end() ? it->value : activityProposal(a)});
        }
        // kBack returns to the previous question instead of opening an empty grid.
        if (e.values.empty()) {
            kit::refuse("No activities fixed for this machine");
            return kit::kBack;
        }
        // Every activity of the machine (serials 1 to 99): the grid scrolls through them all.
        activityGrid(daily ? 16 : 10, xb::alltrim(xb::padr(e.dur, 15).substr(10, 5)), e.values);
        return kit::kNext;
    });
    if (kit::runChain(qs) != kit::kNext) return false;
    // Leaving the values: the duration against the time activities, a maintenance entry's blanks.
    std::vector<std::string> times;
    bool missing = false;
    for (const LogValue& v : e.values) {
        if (v.activity.entry == 'T' || v.activity.entry == 'U') times.push_back(v.value);
        // A value that is blank or reads as zero counts as missing. This only matters for a
        // maintenance entry.
        if (xb::alltrim(v.value).empty() || std::atof(v.value.c_str()) == 0) missing = true;
    }
    const std::string duration = xb::alltrim(xb::padr(e.dur, 15).substr(10, 5));
    // The entry's duration and the sum of its time values are compared as decimal hours, within
    // 0.001. For example, a duration of 8.00 against 4.30 + 3.00 = 7.30 compares 8.0 with 7.5 and
    // asks for confirmation. The check is skipped when the machine has no time activities.
    if (daily && !times.empty() && std::abs(timeDec(duration) - timeDec(xb::strNum(addTimes(times), 5, 2))) > 0.001 &&
        !designer::confirmed("Incomplete activities of duration " + duration + " Y to accept anyway"))
        return false;
    if (!daily && missing && !designer::confirmed("Missing activities value Y to accept anyway")) return false;
    // Kept because saveLogEntry may move a new entry to the series' next free number.
    const double proposed = e.number;
    const LogSaved s = saveLogEntry(e);
    if (!s.why.empty()) {
        BWARN(23, s.why);
        return false;
    }
    // Tells the user the number the entry was actually saved under.
    if (s.number != proposed) BWARN(23, "Entry saved as no. " + e.series + "-" + std::to_string(long(s.number)));
    return true;
}

// A date within the year and an option asked in a small box; false after Esc on the date.
struct LogQuestion {
    const char *label, *help;
};
// Both options are text indexes, "0" for the first. Esc on the option goes back to the date, and
// Esc on the date ends the question with false.
bool askDateAndOption(LogQuestion dateAsk, std::string& date, LogQuestion optionAsk,
                      const std::vector<std::string>& options, std::string& choice) {
    xb::clearArea(3, 0, 22, xb::kCols - 1);
    BOX(kit::kTop, kit::kLeft, 8, kit::kRight);
    return kit::runChain({
               [&] {
                   bool back = false;
                   if (!kit::askDate(5, dateAsk.label, dateAsk.help, date, back)) return kit::kBack;
                   if (!withinYear(date)) {
                       kit::refuse("Beyond the financial year:");
                       return kit::kAgain;
                   }
                   return kit::kNext;
               },
               [&] {
                   bool back = false;
                   return kit::askOption(6, optionAsk.label, optionAsk.help, options, choice, back) ? kit::kNext
                                                                                                    : kit::kBack;
               },
           }) == kit::kNext;
}

// A new entry of the date and type.
bool newEntry(const std::string& date, const std::string& type) {
    LogEntry e;
    e.date = date;
    e.logType = type;
    // Series "A" is the default. The number stays 0 until the series question proposes one.
    e.series = "A";
    return askEntry(e);
}

// The entry of the current machine row with its values, asked again and saved.
bool editEntry() {
    // Copies the current "machine" row into a LogEntry. Only the code and the stored text of each
    // value are loaded, and askEntry's last question joins them to the machine's activities.
    if (xb::eof() || xb::deleted()) return false;
    LogEntry e;
    e.key = ftext("BBN");
    e.series = ftextTrim("VTYPE");
    e.number = fnum("VNO");
    e.date = ftextTrim("BDE");
    e.machine = ftextTrim("BSC");
    e.second = ftextTrim("BSC0");
    e.operators[0] = ftextTrim("BSM"), e.operators[1] = ftextTrim("BSM1"), e.operators[2] = ftextTrim("BSM2");
    e.site = ftextTrim("SITE");
    e.shift = ftextTrim("BCE");
    e.dur = ftext("DUR");
    e.logType = ftextTrim("LOGTYPE");
    {
        areas::Keep keep;
        if (keep.select("activity")) {
            xb::dbSetOrder(1);
            // The entry's values sit under its key BBN in index 1 of "activity". The loop reads
            // from the seek until the key changes, skipping deleted rows.
            for (xb::dbSeek(Value::str(e.key), 0); !xb::eof() && ftext("BBN") == e.key; xb::dbSkip())
                if (!xb::deleted()) {
                    LogValue v;
                    v.activity.code = ftextTrim("BIC");
                    v.value = ftextTrim("BBH");
                    e.values.push_back(v);
                }
        }
    }
    return askEntry(e);
}

// F4: the entry of the current row shown with its values until a key is pressed.
void viewEntry() {
    if (xb::eof() || xb::deleted()) return;
    const std::string key = ftext("BBN"), machine = ftextTrim("BSC");
    xb::clearArea(3, 0, 22, xb::kCols - 1);
    BOX(kit::kTop, kit::kLeft, kit::kBottom, kit::kRight);
    const std::string lines[] = {
        "Date        : " + logShortDate(ftextTrim("BDE")),
        "Entry no.   : " + ftextTrim("VTYPE") + "-" + std::to_string(long(fnum("VNO"))),
        "Machine     : " + machine + " " + logName("area", machine, "ANE"),
        "Time        : " + xb::alltrim(xb::padr(ftext("DUR"), 15).substr(10, 5)),
    };
    int row = 5;
    for (const std::string& l : lines) xb::dispOutAt(row++, kit::kLabel, xb::left(l, 60));
    areas::Keep keep;
    if (keep.select("activity")) {
        xb::dbSetOrder(1);
        // The values listed stop at the box's last row, so any further values are not shown.
        for (xb::dbSeek(Value::str(key), 0); !xb::eof() && ftext("BBN") == key && row < kit::kBottom; xb::dbSkip())
            if (!xb::deleted())
                xb::dispOutAt(
                    row++, kit::kLabel,
                    xb::padr(xb::left(logName("area", ftextTrim("BIC"), "ANE"), 12), 12) + ": " + ftextTrim("BBH"));
    }
    BWARN(23, "Press any key to continue");
}

// Codes of a selection asked into codes (a machine or an operator), shown in the box.
void askSelectionCodes(bool machines, std::vector<std::string>& codes) {
    if (machines)
        impAskCodes(15, "Machine     :", "Enter machine code or search letters", "area", "e", "E", "ANE",
                    " Such machine does not exists", codes);
    else
        impAskCodes(15, "Operator    :", "Enter search letters of Man-power-1 or code", "master", "B", "", "MNE",
                    " Customer code does not exist", codes);
}

// F3: the period, the sequence and the machines of the print, then report "032".
void logbookPrint(const std::string& date) {
    LogPrintChoice c;
    c.from = c.to = date;
    // Each option is a text index. Sequence "0" to "3" becomes c.sequence, and output "1" writes
    // to a file.
    std::string sequence = "0", machines = "0", output = "0";
    xb::clearArea(3, 0, 22, xb::kCols - 1);
    BOX(kit::kTop, kit::kLeft, 11, kit::kRight);
    const kit::Step s = kit::runChain({
        [&] {
            bool back = false;
            if (!kit::askDate(5, "From date   :", "Enter start date", c.from, back)) return kit::kBack;
            return withinYear(c.from) ? kit::kNext : (kit::refuse("Beyond the financial year:"), kit::kAgain);
        },
        [&] {
            bool back = false;
            if (!kit::askDate(6, "Last date   :", "Enter last date", c.to, back)) return kit::kBack;
            if (!withinYear(c.to)) return kit::refuse("Beyond the financial year:"), kit::kAgain;
            // Dates in "yyyymmdd" compare as text in date order.
            if (c.to < c.from) return kit::refuse("Last date exeeds the start date"), kit::kAgain;
            return kit::kNext;
        },
        [&] {
            bool back = false;
            return kit::askOption(7, "Sequence    :", "Sequence of the report",
                                  {"Entry-wise", "Date-wise", "Month-wise", "Consolidated"}, sequence, back)
                       ? kit::kNext
                       : kit::kBack;
        },
        [&] {
            bool back = false;
            return kit::askOption(8, "Machines    :", "Machines of the report", {"All machines", "Selective"}, machines,
                                  back)
                       ? kit::kNext
                       : kit::kBack;
        },
        [&] {
            bool back = false;
            return kit::askOption(9, "Output      :", "Print the report to", {"PRINTER  ", "DISK-FILE"}, output, back)
                       ? kit::kNext
                       : kit::kBack;
        },
    });
    if (s != kit::kNext) return;
    c.sequence = sequence[0] - '0';
    if (machines == "1") {
        std::vector<PickMember> picked;
        xb::dbSelectArea(std::string_view("area"));
        // The pick window lists area rows of kind "E". Codes without the machine mark are dropped
        // silently, and if none are left the print ends.
        if (!WIND3(picked, "9", "E") || picked.empty()) return;
        for (const PickMember& m : picked)
            if (isMachine(m.code)) c.machines.push_back(xb::alltrim(m.code));
        if (c.machines.empty()) return kit::refuse(" Such machine does not exists");
    }
    // The rows are built here only to warn about machines whose activity serials differ. REPO032
    // builds them again for the print.
    const LogPrint rows = logPrintRows(c);
    if (!rows.differing.empty()) {
        std::string names;
        for (const std::string& m : rows.differing) names += (names.empty() ? "" : ",") + logName("area", m, "ANE");
        BWARN(23, "Serial of activities differs for " + names);
    }
    std::string key = "032";
    RFORMAT(key, false);
    // RFORMAT may change or blank the key. A blank or default key ends the print without printing.
    if (key.empty() || key == "DEF" || key == "DEFAULT") return;
    std::string file;
    if (!taxforms::openOutput(output == "1", file)) return;
    // The choice lives in a static only while A_PRINT2 runs, and it is reset afterwards.
    chooseLogPrint(c);
    A_PRINT2(key);
    chooseLogPrint({});
}

}  // namespace

// impCriteria returns the row picked, from 1 to 5, or 0 or less on Esc. The last choice stays as
// the starting bar. "E" resets every selection.
void MRP5M(LogSelection& s) {
    const std::string screen = xb::saveScreen();
    const std::vector<std::string> rows = {"A=Date-Range    ", "B=Series-wise   ", "C=Machine-wise  ",
                                           "D=Operator-wise ", "E=Cancel selections"};
    int choice = 1;
    for (;;) {
        choice = impCriteria(rows, choice);
        if (choice <= 0) break;
        bool back = false;
        if (choice == 1) {
            // impAskRange asks the date range into s.from and s.to, with the message it shows for
            // a range that runs backwards.
            impAskRange(s.from, s.to, "Last date exeeds the start date");
        } else if (choice == 2) {
            std::string letters = s.series;
            if (kit::askText(15, "Series      :", "Enter series letters of the entries", letters, 10, back))
                s.series = xb::upper(xb::alltrim(letters));
        } else if (choice == 3 || choice == 4) {
            askSelectionCodes(choice == 3, choice == 3 ? s.machines : s.operators);
        } else {
            s = LogSelection();
        }
    }
    xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, screen);
}

namespace {

void logbookEntries() {
    // The working date starts as today, and type "0" (daily) or "1" (maintenance) filters the
    // list.
    std::string date = xb::dateToDtos(xb::today()), type = "0";
    if (!askDateAndOption({"Working date:", "Enter Machine working date"}, date, {"Type        :", "Type of entries"},
                          {"Daily", "Maintenance"}, type))
        return;
    LogSelection selection;
    for (;;) {
        xb::clearArea(3, 0, 22, xb::kCols - 1);
        xb::dbSelectArea(std::string_view("machine"));
        xb::dbSetOrder(1);
        const std::string chosen = logFilter(selection);
        // The filter is rebuilt on each pass because F7 can change the selection. Rows keyed
        // "0000000" are always left out.
        xb::dbSetFilter("LOGTYPE==\"" + type + "\" .and. BBN<>\"0000000\"" +
                        (chosen.empty() ? std::string() : " .and. " + chosen));
        // The seek moves the list to the working date or to the row that follows it.
        xb::dbSeek(Value::str(date), 1);
        ViewCall c;
        c.fl = kEntriesCode;
        c.mes1 = "Pickup machine activity report for change Add New";
        c.mes2 = "Add New";
        c.co = "BDE";
        ADDKEYS(std::vector<int>{xb::K_INS, xb::K_DEL, xb::K_F3, xb::K_F4, xb::K_F7});
        VIEW(c);
        xb::dbSelectArea(std::string_view("machine"));
        // prg "O" means a key added through ADDKEYS was pressed, and that key is read from
        // PROCKEY. "E" is Esc, and "N" is the Add New line. Any other outcome, with key 0, means
        // Enter on a row, which opens the entry for change.
        const int key = c.prg == "O" ? int(rs::PROCKEY.number()) : 0;
        if (key == xb::K_F4) viewEntry();
        xb::dbSelectArea(std::string_view("machine"));
        // The filter is cleared before acting, so the edit, print and cancel steps see every row.
        // F4 shows the entry and then simply goes round the loop again.
        xb::dbClearFilter();
        if (c.prg == "E") return;
        if (c.prg == "N" || key == xb::K_INS) {
            newEntry(date, type);
            continue;
        }
        if (key == xb::K_F3) {
            logbookPrint(date);
            continue;
        }
        if (key == xb::K_F7) {
            MRP5M(selection);
            continue;
        }
        if (key == 0) {
            editEntry();
            continue;
        }
        if (key == xb::K_DEL && !xb::eof() && !xb::deleted() &&
            designer::confirmed("Press <Y> to confirm the cancellation of activity challan"))
            removeLogEntry(ftext("BBN"), true);
    }
}

// --- the activities of a machine -----------------------------------------------------------------

// The machine asked in the box's first row; false after Esc.
bool askMachine(std::string& machine) {
    for (;;) {
        std::string code = machine;
        const kit::Step s = kit::askCode(5, "Machine     :", "Enter machine code or search letters", "area", "e", code,
                                         5, "X", false, "E");
        // Esc or leaving ends the question. A refused or repeated code is asked again until a
        // marked machine is given.
        if (s == kit::kBack || s == kit::kLeave) return false;
        if (s == kit::kAgain) continue;
        if (!isMachine(code)) {
            kit::refuse(" Such machine does not exists");
            continue;
        }
        machine = xb::alltrim(code);
        xb::dispOutAt(5, kit::kField + 7, xb::left(logName("area", machine, "ANE"), 30));
        return true;
    }
}

// An activity row of the machine asked field by field; false when left.
bool askActivityRow(LogActivity& a) {
    xb::clearArea(6, kit::kLeft + 1, kit::kBottom - 1, kit::kRight - 1);
    std::vector<kit::Question> qs;
    qs.push_back([&] {
        std::string code = a.code;
        const kit::Step s = kit::askCode(7, "Activity    :", "Enter activity code or search letters", "area", "e", code,
                                         5, "X", false, "F");
        if (s != kit::kNext) return s;
        if (!isActivity(code)) {
            kit::refuse(" Such activity does not exist");
            return kit::kAgain;
        }
        a.code = xb::alltrim(code);
        xb::dispOutAt(7, kit::kField + 7, xb::left(logName("area", a.code, "ANE"), 30));
        return kit::kNext;
    });
    qs.push_back([&] {
        bool back = false;
        return kit::askOption(8, "Type        :", "Type of the activity", {"Daily", "Maintenance", "Labour"}, a.type,
                              back)
                   ? kit::kNext
                   : kit::kBack;
    });
    qs.push_back([&] {
        bool back = false;
        // The serial is shown as entered, 1 to 99, and stored by type: 200 + serial for a
        // maintenance job and 100 + serial for the others. The type question comes first so that
        // the stored serial uses the type chosen.
        double n = activityEntrySerial(a);
        if (!kit::askNumber(9, "Entry serial:", "Enter entry serial for activity", n, "'99'", back)) return kit::kBack;
        if (n < 1 || n > 99) {
            kit::refuse("Invalid no.");
            return kit::kAgain;
        }
        a.serial = storedActivitySerial(a.type, int(n));
        return kit::kNext;
    });
    qs.push_back([&] {
        // Only maintenance jobs ask these two questions. The others skip them and keep their blank
        // depends and zero QTY.
        if (a.type != "1") return kit::kSkip;
        std::string code = a.depends;
        const kit::Step s = kit::askCode(10, "Depends on  :", "Enter activity code on which maintenance depends",
                                         "area", "e", code, 5, "X", false, "F");
        if (s != kit::kNext) return s;
        // A job may not depend on itself.
        if (!isActivity(code) || xb::alltrim(code) == a.code) {
            kit::refuse(" Such activity does not exist");
            return kit::kAgain;
        }
        a.depends = xb::alltrim(code);
        xb::dispOutAt(10, kit::kField + 7, xb::left(logName("area", a.depends, "ANE"), 30));
        return kit::kNext;
    });
    qs.push_back([&] {
        if (a.type != "1") return kit::kSkip;
        bool back = false;
        // QTY is kept in hundredths of the due value, so a QTY of 1.5 is asked as 150.00 and
        // stored back as n / 100.
        double n = xb::roundHalfAway(a.qty * 100, 2);
        if (!kit::askNumber(11, "Due after   :", "Enter value of above depending activity after which service is due",
                            n, "'999999.99'", back))
            return kit::kBack;
        if (n < 0) {
            kit::refuse("Negative value not allowed");
            return kit::kAgain;
        }
        a.qty = n / 100;
        return kit::kNext;
    });
    qs.push_back([&] {
        bool back = false;
        // Option "0" means active and "1" inactive.
        std::string active = a.active ? "0" : "1";
        if (!kit::askOption(12, "Active      :", "Make activity active for process", {"Yes", "No"}, active, back))
            return kit::kBack;
        a.active = active == "0";
        return kit::kNext;
    });
    return kit::runChain(qs) == kit::kNext;
}

// The activity row of the current bprod record.
LogActivity currentActivityRow(const std::string& machine) {
    // Finds the row by record number among the machine's rows. A default row with rec 0 means it
    // was not found, and the caller then skips the row.
    const uint32_t rec = xb::recNo();
    for (const LogActivity& a : activitiesOfMachine(machine))
        if (a.rec == rec) return a;
    return {};
}

// A row asked and stored until it is taken or left.
void editActivityRow(const std::string& machine, LogActivity a) {
    // A refused row is asked again with its answers kept, until it is stored or left.
    while (askActivityRow(a)) {
        const std::string why = storeMachineActivity(machine, a);
        if (why.empty()) return;
        kit::refuse(why);
    }
}

// F4: the machine's rows onto the machines picked.
void activitiesToOtherMachines(const std::string& machine) {
    std::vector<PickMember> picked;
    xb::dbSelectArea(std::string_view("area"));
    if (!WIND3(picked, "9", "E") || picked.empty()) return;
    std::vector<std::string> codes;
    // Every picked code is passed on. copyMachineActivities itself passes over the machine itself
    // and codes that are not machines, and it returns the count that were changed.
    for (const PickMember& m : picked) codes.push_back(xb::alltrim(m.code));
    const int n = copyMachineActivities(machine, codes);
    BWARN(23, "Activities fixed for " + std::to_string(n) + " machine(s)");
}

}  // namespace

void AMPRG2() {
    registerLogbookViewCodes();
    const std::string screen = xb::saveScreen();
    xb::clearArea(3, 0, 22, xb::kCols - 1);
    BOX(kit::kTop, kit::kLeft, 6, kit::kRight);
    std::string machine;
    // A machine code is letters and digits only: it goes into the list's filter.
    if (askMachine(machine) && machine.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789") == std::string::npos)
        for (;;) {
            xb::clearArea(3, 0, 22, xb::kCols - 1);
            xb::dbSelectArea(std::string_view("bprod"));
            xb::dbSetOrder(1);
            // The list shows only this machine's bprod rows: ACT0 "e" and IIC equal to the code
            // padded to 5.
            xb::dbSetFilter("ACT0==\"e\" .and. IIC==\"" + xb::padr(machine, 5) + "\"");
            xb::dbSeek(Value::str("e" + xb::padr(machine, 5)), 1);
            ViewCall c;
            c.fl = kActivitiesCode;
            c.mes1 = "Define activities for this machine";
            c.mes2 = "Add an activity";
            c.co = "IIC1";
            ADDKEYS(std::vector<int>{xb::K_INS, xb::K_DEL, xb::K_F4});
            VIEW(c);
            xb::dbSelectArea(std::string_view("bprod"));
            xb::dbClearFilter();
            const int key = c.prg == "O" ? int(rs::PROCKEY.number()) : 0;
            // Esc ends the list. Any other key opens the box with the machine's name, and then
            // adds, copies, deletes or changes a row.
            if (c.prg == "E") break;
            xb::clearArea(3, 0, 22, xb::kCols - 1);
            BOX(kit::kTop, kit::kLeft, kit::kBottom, kit::kRight);
            xb::dispOutAt(5, kit::kLabel, "Machine     : " + machine + " " + logName("area", machine, "ANE"));
            if (c.prg == "N" || key == xb::K_INS) {
                editActivityRow(machine, LogActivity{});
            } else if (key == xb::K_F4) {
                activitiesToOtherMachines(machine);
            } else if (!xb::eof() && !xb::deleted()) {
                const LogActivity row = currentActivityRow(machine);
                if (row.rec == 0) continue;
                if (key == xb::K_DEL) {
                    if (designer::confirmed("Press <Y> to confirm deletion of the activity"))
                        removeMachineActivity(row.rec);
                } else if (key == 0) {
                    editActivityRow(machine, row);
                }
            }
        }
    xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, screen);
}

namespace {

// The reporting date REPO033 reads, set only around A_PRINT2.
std::string& duePrintDate() {
    static std::string date;
    return date;
}

// The report of due maintenance jobs: the reporting date and the output, then report "033".
void dueMaintenance() {
    std::string date = xb::dateToDtos(xb::today()), output = "0";
    // The date starts as today and must lie inside the financial year. Output "1" prints to a
    // file.
    if (!askDateAndOption({"Report date :", "Enter reporting date"}, date, {"Output      :", "Print the report to"},
                          {"PRINTER  ", "DISK-FILE"}, output))
        return;
    std::string key = "033";
    RFORMAT(key, false);
    if (key.empty() || key == "DEF" || key == "DEFAULT") return;
    std::string file;
    if (!taxforms::openOutput(output == "1", file)) return;
    chooseDuePrint(date);
    A_PRINT2(key);
    chooseDuePrint({});
}

}  // namespace

void chooseDuePrint(const std::string& upTo) { duePrintDate() = upTo; }

namespace {

// The choice REPO032 reads, set only around A_PRINT2.
LogPrintChoice& logPrintChoice() {
    static LogPrintChoice c;
    return c;
}

const char* const kShifts[] = {"Shift-A", "Shift-B", "Shift-C", "Shift-D"};

// The footer's column totals B021-B040: numbers and readings two places wider, times as
// hours.minutes, other columns blank.
void setLogTotals(const LogPrint& p, const std::vector<double>& totals) {
    for (size_t i = 0; i < 20; ++i) {
        const std::string name = "B0" + std::to_string(21 + i);
        const bool sums = i < p.columns.size() && std::string("NRTU").find(p.columns[i].entry) != std::string::npos;
        // Times are made one place wider and numbers two places wider, so a total has room beyond
        // one row's width.
        body::setVar(name, sums ? logColumnText(p.columns[i], totals[i], {},
                                                p.columns[i].entry == 'T' || p.columns[i].entry == 'U' ? 1 : 2)
                                : std::string());
    }
}

}  // namespace

void chooseLogPrint(const LogPrintChoice& c) { logPrintChoice() = c; }

void REPO032() {
    using body::setVar;
    body::Frame frame;
    const LogPrintChoice& c = logPrintChoice();
    const LogPrint p = logPrintRows(c);
    setVar("H001", xb::alltrim(rs::CN.text()));
    setVar("H002", xb::alltrim(rs::CN1.text()));
    setVar("H004", body::printDate());
    setVar("H005", xb::timeText());
    setVar("H006", body::slashedDate(c.from));
    setVar("H007", body::slashedDate(c.to));
    // Each column name is padded to 20 characters and split into two 10-character heading lines.
    // Column i fills H(8 + 2i) and H(9 + 2i): column 0 gives H008 and H009, and column 19 gives
    // H046 and H047.
    for (size_t i = 0; i < 20; ++i) {
        const std::string name = i < p.columns.size() ? xb::padr(p.columns[i].name, 20) : std::string(20, ' ');
        const int n = 8 + 2 * int(i);
        setVar((n < 10 ? "H00" : "H0") + std::to_string(n), xb::rtrim(name.substr(0, 10)));
        setVar((n + 1 < 10 ? "H00" : "H0") + std::to_string(n + 1), xb::rtrim(name.substr(10, 10)));
    }
    // Machine totals, and a page break after each machine, are printed only when the format's
    // detail section names C005 and C006.
    const bool machineTotals = frame.names().has(frame.names().detail, "C005");
    const bool eject = frame.names().has(frame.names().detail, "C006");
    static const char* const kSequences[] = {"Entry-wise", "Date-wise", "Month-wise", "Consolidated"};
    frame.header();
    std::vector<double> machine(p.columns.size(), 0), grand(p.columns.size(), 0);
    int machines = 0, serial = 0;
    for (size_t r = 0; r < p.rows.size(); ++r) {
        const LogPrintRow& row = p.rows[r];
        // The rows come grouped by machine. A machine change restarts the row serial and raises
        // the machine count.
        const bool first = r == 0 || p.rows[r - 1].machine != row.machine;
        if (first) ++machines, serial = 0;
        frame.breakIfFull();
        setVar("C001", first ? "Y" : "N");
        setVar("C002", logName("area", row.machine, "ANE"));
        setVar("C003", std::to_string(machines));
        setVar("C004", std::to_string(++serial));
        setVar("C007", row.key);
        // The sequence key is the entry, the date, the month as "mm/yyyy", or "Consolidated",
        // following the sequence chosen.
        setVar("C008", c.sequence == 0   ? row.entry
                       : c.sequence == 1 ? body::slashedDate(row.date)
                       : c.sequence == 2 ? row.date.substr(4, 2) + "/" + row.date.substr(0, 4)
                                         : kSequences[3]);
        setVar("C009", body::slashedDate(row.date));
        setVar("C010", c.sequence == 0 ? row.entry : std::string());
        setVar("C011", logName("area1", row.site, "ANE"));
        setVar("C012", logName("area", row.second, "ANE"));
        for (int i = 0; i < 3; ++i) setVar("C01" + std::to_string(3 + i), logName("master", row.operators[i], "MNE"));
        // The shift digit is clamped into 0 to 3, and a blank gives "Shift-A".
        const int shift = row.shift.empty() ? 0 : std::clamp(row.shift[0] - '0', 0, 3);
        setVar("C016", kShifts[shift]);
        setVar("C017", kShifts[shift]);
        for (size_t i = 0; i < 20; ++i)
            setVar("C0" + std::to_string(21 + i),
                   i < p.columns.size() ? logColumnText(p.columns[i], row.amounts[i], row.values[i]) : std::string());
        for (size_t i = 0; i < p.columns.size(); ++i) {
            machine[i] += row.amounts[i];
            grand[i] += row.amounts[i];
        }
        frame.detail();
        // After a machine's last row, its totals print in a footer and are then reset. A new page
        // follows only when more rows remain.
        const bool last = r + 1 == p.rows.size() || p.rows[r + 1].machine != row.machine;
        if (last && machineTotals) {
            setLogTotals(p, machine);
            frame.footer();
            if (eject && r + 1 < p.rows.size()) {
                frame.newPage();
                frame.header();
            }
        }
        if (last) std::fill(machine.begin(), machine.end(), 0.0);
    }
    // The grand totals print in the final footer, even after the machine footers.
    setLogTotals(p, grand);
    frame.footer();
}

void REPO033() {
    using body::setVar;
    body::Frame frame;
    // A copy of the date, so the rows and the heading use the same value.
    const std::string upTo = duePrintDate();
    setVar("H001", xb::alltrim(rs::CN.text()));
    setVar("H002", xb::alltrim(rs::CN1.text()));
    setVar("H004", body::printDate());
    setVar("H005", xb::timeText());
    setVar("H006", body::slashedDate(upTo));
    frame.header();
    std::string lastMachine;
    int machines = 0, serial = 0;
    for (const DueJob& j : dueReport(upTo)) {
        frame.breakIfFull();
        // dueReport lists jobs grouped by machine, so a change of machine starts a new group and
        // restarts the serial.
        const bool first = j.machine != lastMachine;
        if (first) ++machines, serial = 0;
        lastMachine = j.machine;
        setVar("C001", first ? "Y" : "N");
        setVar("C002", xb::alltrim(xb::left(logName("area", j.machine, "ANE"), 20)));
        setVar("C003", std::to_string(machines));
        setVar("C004", xb::alltrim(xb::left(logName("area", j.activity, "ANE"), 20)));
        setVar("C005", std::to_string(++serial));
        setVar("C006", xb::alltrim(xb::left(logName("area", j.depends, "ANE"), 20)));
        setVar("C007", xb::strNum(j.due, 10, 2));
        setVar("C008", xb::strNum(j.cumulative, 10, 2));
        setVar("C009", j.isDue ? "Yes" : "No");
        // The last execution is the job's recorded value (a reading or a count), shown as a number.
        setVar("C010", xb::strNum(j.lastExec, 10, 2));
        frame.detail();
    }
    frame.footer();
}

void AMPRG1() {
    registerLogbookViewCodes();
    // Opens each table the logbook uses, with its indexes, for the firm. The menu does not run
    // when they cannot be opened.
    const taxforms::FirmTables tables({{"machine", {"mcde", "mcbbn", "mcvno"}},
                                       {"activity", {"actbbn", "actbsc"}},
                                       {"bprod", {"bprod"}},
                                       {"area", {"ace"}},
                                       {"area1", {"ace1"}},
                                       {"master", {"mce"}},
                                       {"sysfirm", {"sysfirm"}}});
    if (!tables.ok()) return;
    const std::string screen = xb::saveScreen();
    for (;;) {
        xb::clearArea(3, 0, 22, xb::kCols - 1);
        BOX(5, 20, 11, 60);
        // Choices 1 to 4 follow the menu lines. Esc returns 0 or less and leaves the menu.
        const int choice = chooseOption(6, 22, "Machinery management",
                                        {"Logbook entry of machines", "Fix activities of a machine ",
                                         "Maintenance jobs based on days", "Report of Due maintenance jobs"},
                                        1);
        if (choice <= 0) break;
        if (choice == 1)
            logbookEntries();
        else if (choice == 2)
            AMPRG2();
        else if (choice == 3)
            AMPRG3();
        else
            dueMaintenance();
    }
    xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, screen);
}

namespace {

// The four procedures are registered under their own names with the flag PROC_NOT_FROM_TEXT.
const xb::ProcDef kLogbookScreenProcDefs[] = {
    {"AMPRG1", xb::adapt<AMPRG1>, xb::PROC_NOT_FROM_TEXT},
    {"AMPRG2", xb::adapt<AMPRG2>, xb::PROC_NOT_FROM_TEXT},
    {"REPO032", xb::adapt<REPO032>, xb::PROC_NOT_FROM_TEXT},
    {"REPO033", xb::adapt<REPO033>, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

const xb::ProcTable kLogbookScreenProcs = kLogbookScreenProcDefs;

}  // namespace kx
