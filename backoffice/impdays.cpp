// Important dates of parties: the next due date of a task done, the list's filter and the list.
#include "backoffice/impdays.h"

#include <algorithm>
#include <cstdlib>

#include "backoffice/designer_internal.h"
#include "backoffice/logbook.h"
#include "backoffice/procs.h"
#include "backoffice/taxforms_internal.h"
#include "core/fields.h"
#include "core/locking.h"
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
#include "ui/ui.h"
#include "ui/viewcode.h"

namespace kx {

namespace {

using xb::Value;

// A text is a day only when it has 8 characters and dateFromDtos accepts it. A blank value or a
// wrong length is never a day.
bool isDays(const std::string& ymd) { return ymd.size() == 8 && xb::dateFromDtos(ymd) != 0; }

// A text that is not a day comes back unchanged. Otherwise it is moved n days through the day
// count, so month and year ends are crossed correctly.
std::string addDays(const std::string& ymd, long n) {
    const int32_t d = xb::dateFromDtos(ymd);
    return d ? xb::dateToDtos(int32_t(d + n)) : ymd;
}

}  // namespace

// Counts months from year zero as y*12+(m-1)+n and splits the total back into year and month. The
// day is then cut to the last day of the target month using the Gregorian leap rule. For example,
// day 31 plus one month lands on day 28 or 29 of February. Texts that are not days come back
// unchanged.
std::string addMonths(const std::string& ymd, int n) {
    if (!isDays(ymd)) return ymd;
    const int y = std::atoi(ymd.substr(0, 4).c_str()), m = std::atoi(ymd.substr(4, 2).c_str()),
              d = std::atoi(ymd.substr(6, 2).c_str());
    const int months = y * 12 + (m - 1) + n;
    const int ty = months / 12, tm = months % 12 + 1;
    static const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (ty % 4 == 0 && ty % 100 != 0) || ty % 400 == 0;
    const int last = tm == 2 && leap ? 29 : lengths[tm - 1];
    char out[16];
    std::snprintf(out, sizeof out, "%04d%02d%02d", ty, tm, std::min(d, last));
    return out;
}

std::string impNextDue(const ImpDates& row, const std::string& completion) {
    // The due date is DUEDT when it is a valid day, and DDE otherwise.
    const std::string due = isDays(row.duedt) ? row.duedt : row.dde;
    // With no positive interval the next due is put 7300 days past the due date.
    if (row.nextdue <= 0) return addDays(due, 7300);
    std::string base = due;
    // Picks the base for counting: afterdt "1" is the completion, "2" the later of due and
    // completion, "3" the earlier, and anything else the due date. max and min compare the
    // YYYYMMDD texts, which sort in date order.
    if (row.afterdt == "1")
        base = completion;
    else if (row.afterdt == "2")
        base = std::max(due, completion);
    else if (row.afterdt == "3")
        base = std::min(due, completion);
    const int n = row.nextdue;
    // repeat "1" counts weeks, "2" months, "3" years, and any other value days. For example,
    // repeat "2" with n 3 moves the base three months ahead. Maintenance rows store repeat "0" and
    // afterdt "1", so their next due is the completion plus NEXTDUE days.
    if (row.repeat == "1") return addDays(base, 7L * n);
    if (row.repeat == "2") return addMonths(base, n);
    if (row.repeat == "3") return addMonths(base, 12 * n);
    return addDays(base, n);
}

// No changes nothing and returns false. Blank undoes completions: both completion dates are
// cleared and the due date goes back to DDE. Yes records a completion, as below.
bool impApplyDone(ImpDates& row, const std::string& completion, ImpDone answer) {
    switch (answer) {
    case ImpDone::No:
        return false;
    case ImpDone::Blank:
        row.execdt.clear();
        row.oldexecdt.clear();
        row.duedt = row.dde;
        return true;
    case ImpDone::Yes:
        break;
    }
    // The completion must be a valid day strictly after the last recorded one. Recording the same
    // completion twice, or an earlier one, is refused and the row is left untouched.
    if (!isDays(completion)) return false;
    if (isDays(row.oldexecdt) && completion <= row.oldexecdt) return false;
    // The previous due date and the next one are both worked out before any field changes, because
    // impNextDue reads DUEDT and DDE from the row. DDE then keeps the due date that was just met,
    // and the pending EXECDT is cleared.
    const std::string previous = isDays(row.duedt) ? row.duedt : row.dde;
    const std::string next = impNextDue(row, completion);
    row.oldexecdt = completion;
    row.dde = previous;
    row.duedt = next;
    row.execdt.clear();
    return true;
}

namespace {

// A text as an xBase literal; "" when it holds every kind of delimiter (never the case for a code).
std::string impLiteral(const std::string& s) {
    // Double quotes are preferred, single quotes are used when the text holds a double quote, and
    // "" is returned when it holds both.
    if (s.find('"') == std::string::npos) return "\"" + s + "\"";
    if (s.find('\'') == std::string::npos) return "'" + s + "'";
    return {};
}

}  // namespace

// field$"letters" for the letters that are options of the field.
std::string impLetters(const char* field, const std::string& letters, const char* allowed) {
    // Keeps only the allowed letters, each once, in first-seen order. For example, ("IMP", "1921",
    // "0123") gives IMP$"12", and no usable letter gives "".
    std::string kept;
    for (char c : letters)
        if (std::string(allowed).find(c) != std::string::npos && kept.find(c) == std::string::npos) kept += c;
    return kept.empty() ? std::string() : std::string(field) + "$\"" + kept + "\"";
}

// (field=="a" .or. field=="b") over the codes (each padded to 5).
std::string impCodes(const char* field, const std::vector<std::string>& codes) {
    // Each code is trimmed and padded to 5 to match the stored width. Blank codes are skipped. For
    // example, {"B1", "C2"} gives (DPC=="B1   " .or. DPC=="C2   ").
    std::string out;
    for (const std::string& c : codes) {
        const std::string lit = impLiteral(xb::padr(xb::alltrim(c), 5));
        if (xb::alltrim(c).empty() || lit.empty()) continue;
        out += (out.empty() ? "(" : " .or. ") + std::string(field) + "==" + lit;
    }
    return out.empty() ? out : out + ")";
}

std::string impFilter(const ImpSelection& s) {
    std::vector<std::string> parts;
    // A maintenance selection keeps only rows with ACT "1". Its importance and response choices
    // are ignored below.
    if (s.maintenance) parts.push_back("ACT==\"1\"");
    if (isDays(s.from) || isDays(s.to)) {
        // A missing end of the range is replaced by "00000000" or "99999999", so a range given
        // from only one side still works. A row passes when either DDE or DUEDT falls inside the
        // range, compared as text.
        const std::string from = isDays(s.from) ? s.from : "00000000", to = isDays(s.to) ? s.to : "99999999";
        parts.push_back("((DDE>=\"" + from + "\" .and. DDE<=\"" + to + "\") .or. (DUEDT>=\"" + from +
                        "\" .and. DUEDT<=\"" + to + "\"))");
    }
    if (!s.maintenance) {
        if (std::string p = impLetters("IMP", s.importances, "0123"); !p.empty()) parts.push_back(p);
    }
    if (std::string p = impCodes("DPC", s.parties); !p.empty()) parts.push_back(p);
    if (std::string p = impCodes("DTW", s.tasks); !p.empty()) parts.push_back(p);
    if (!s.maintenance) {
        if (std::string p = impLetters("DAT", s.responses, "01234"); !p.empty()) parts.push_back(p);
    }
    std::string out;
    // Parts are joined with .and.; an empty selection gives "". impDiary then adds the ACT
    // condition itself for the diary of dates.
    for (const std::string& p : parts) out += (out.empty() ? "" : " .and. ") + p;
    return out;
}

// --- the list ------------------------------------------------------------------------------------

namespace {

constexpr const char* kDatesCode = "\xEA";

const char* const kRepeats[] = {"Day(s)", "Week(s)", "Month(s)", "Year(s)"};
const char* const kOrders[] = {"TaskName", "DueDate", "HeadName"};
const char* const kOrderKeys[] = {"DTW_NM", "DUEDT", "DPC"};

// Turns YYYYMMDD into DD/MM/YY, and anything that is not a day into "".
std::string impShortDate(const std::string& ymd) {
    return isDays(ymd) ? ymd.substr(6, 2) + "/" + ymd.substr(4, 2) + "/" + ymd.substr(2, 2) : std::string();
}

ViewLine impLine() {
    ViewLine l;
    const std::string repeat = viewFieldTrim("REPEAT");
    // The repeat digit is clamped to 0..3 so kRepeats is never indexed out of range. A blank
    // repeat shows as Day(s).
    const int r = repeat.empty() ? 0 : std::clamp(repeat[0] - '0', 0, 3);
    l.text = DVIEW2({{0, viewFieldTrim("DTW_NM")},
                     {11, viewFieldTrim("DPC_NM")},
                     {22, viewFieldTrim("ACT") == "1" ? impShortDate(xb::left(viewFieldTrim("DNC"), 8)) + " " +
                                                            xb::alltrim(xb::padr(viewField("DNC"), 15).substr(8, 7))
                                                      : viewFieldTrim("DNC")},
                     {45, impShortDate(viewFieldTrim("DUEDT"))},
                     {54, impShortDate(viewFieldTrim("OLDEXECDT"))},
                     {63, std::to_string(int(viewFieldNum("NEXTDUE"))) + " " + kRepeats[r]}},
                    &l.seps);
    return l;
}
std::vector<std::string> impKeys() {
    return {"<Ins>=Add", "<Dels>=Cancel", "<F3>=Print", "<F4>=Task done", "<F7>=Selective", "<F9>=Order"};
}

const ViewCode kCodesImpdays[] = {
    {.codes = kDatesCode,
     .line = impLine,
     .heads = {{{0, "Task"}, {11, "Head/Party"}, {22, "Person"}, {45, "Due on"}, {54, "Done on"}, {63, "Repeat"}}},
     .source = "impdays",
     .keys = impKeys},
};

// Registers the view code once, on the first call, as in the other lists.
void registerImpDaysViewCodes() {
    static const bool registered = (registerViewCodes(kCodesImpdays), true);
    (void)registered;
}

// The row of impdays being entered or edited.
struct ImpRow {
    // Only the dates part goes through impApplyDone and impNextDue. ACT is not held here, so
    // rewriting a row never changes whether it is a maintenance row.
    ImpDates dates;
    std::string dtw, dtwName, dpc, dpcName, dnc, ref, imp = "0", dat = "0";
};

// Reads the current record of the selected area, so impdays must already be selected and
// positioned on the row.
ImpRow readImpRow() {
    ImpRow r;
    r.dates.dde = ftextTrim("DDE");
    r.dates.duedt = ftextTrim("DUEDT");
    r.dates.execdt = ftextTrim("EXECDT");
    r.dates.oldexecdt = ftextTrim("OLDEXECDT");
    r.dates.nextdue = int(fnum("NEXTDUE"));
    r.dates.repeat = ftextTrim("REPEAT");
    r.dates.afterdt = ftextTrim("AFTERDT");
    r.dtw = ftextTrim("DTW");
    r.dtwName = ftextTrim("DTW_NM");
    r.dpc = ftextTrim("DPC");
    r.dpcName = ftextTrim("DPC_NM");
    r.dnc = ftextTrim("DNC");
    r.ref = ftextTrim("REF");
    r.imp = ftextTrim("IMP");
    r.dat = ftextTrim("DAT");
    return r;
}

// Writes into the current record without locking or committing. Each caller holds a lock around
// this call and commits afterwards.
void writeImpRow(const ImpRow& r) {
    const std::pair<const char*, std::string> fields[] = {{"DDE", r.dates.dde},
                                                          {"DUEDT", r.dates.duedt},
                                                          {"EXECDT", r.dates.execdt},
                                                          {"OLDEXECDT", r.dates.oldexecdt},
                                                          {"REPEAT", r.dates.repeat},
                                                          {"AFTERDT", r.dates.afterdt},
                                                          {"DTW", r.dtw},
                                                          {"DTW_NM", r.dtwName},
                                                          {"DPC", r.dpc},
                                                          {"DPC_NM", r.dpcName},
                                                          {"DNC", r.dnc},
                                                          {"REF", r.ref},
                                                          {"IMP", r.imp},
                                                          {"DAT", r.dat}};
    for (const auto& [f, v] : fields) xb::fieldPut(f, Value::str(v));
    xb::fieldPut("NEXTDUE", Value::num(r.dates.nextdue));
}

// Writes the row back into record rec under its lock, unless another node removed it meanwhile.
void rewriteImpRow(uint32_t rec, const ImpRow& r) {
    // The row is found again by its record number, because the dialogs run between reading and
    // writing may have moved the pointer. The check against eof and deleted covers a row removed
    // in the meantime.
    areas::Keep keep;
    keep.select("impdays");
    xb::dbGoTo(rec);
    if (xb::eof() || xb::deleted()) return;
    RECLOCK();
    writeImpRow(r);
    xb::dbCommit();
    UN_LOCK();
}

// The name of code in alias (order 1), "" when there is no live row of it.
std::string impCodeName(const char* alias, const std::string& code, const char* nameField) {
    // Gives "" for an empty code, for a table that cannot be selected, for a missing row, or for a
    // deleted row. Callers treat "" as an unknown code.
    areas::Keep keep;
    if (code.empty() || !keep.select(alias)) return {};
    xb::dbSetOrder(1);
    if (!xb::dbSeek(Value::str(xb::padr(code, 5)), 0) || xb::deleted()) return {};
    return ftextRtrim(nameField);
}

// The number of units to the next due date; a negative one is refused ("Invalid no.").
kit::Step askUnits(int row, const char* label, const char* help, const char* picture, int& units) {
    bool back = false;
    double n = units;
    if (!kit::askNumber(row, label, help, n, picture, back)) return kit::kBack;
    // kAgain makes runChain ask the same field again. Fractions are dropped by the int conversion.
    if (n < 0) {
        kit::refuse("Invalid no.");
        return kit::kAgain;
    }
    units = int(n);
    return kit::kNext;
}

// The entry form of a row; false after Esc on the first field or a refusal to confirm.
bool askImpRow(ImpRow& r) {
    using kit::Step;
    xb::clearArea(3, 0, 22, xb::kCols - 1);
    BOX(kit::kTop, kit::kLeft, kit::kBottom, kit::kRight);
    // runChain moves forward on kNext, stays on kAgain, and goes back on kBack. Only a final kNext
    // makes the form succeed.
    const Step s = kit::runChain({
        [&] {
            std::string code = r.dtw;
            const Step read = kit::askCode(5, "Task        :", "Enter name of task or search letters", "area", "e",
                                           code, 5, "X", false, "3");
            if (read != kit::kNext) return read;
            // Only task codes starting with "3" that have a live area row are accepted. The stored
            // name is cut to 10 characters to fit DTW_NM.
            const std::string name = code.rfind('3', 0) == 0 ? impCodeName("area", code, "ANE") : std::string();
            if (name.empty()) {
                kit::refuse(" Such name does not exist");
                return kit::kAgain;
            }
            r.dtw = code;
            r.dtwName = xb::left(name, 10);
            xb::dispOutAt(5, kit::kField + 7, name);
            return kit::kNext;
        },
        [&] {
            std::string code = r.dpc;
            const Step read =
                kit::askCode(6, "Head/Party  :", "Enter head/party code or search letters", "master", "B", code, 5);
            if (read != kit::kNext) return read;
            const std::string name = impCodeName("master", code, "MNE");
            if (name.empty()) {
                kit::refuse(" Customer code does not exist");
                return kit::kAgain;
            }
            r.dpc = code;
            r.dpcName = xb::left(name, 10);
            xb::dispOutAt(6, kit::kField + 7, xb::left(name, 30));
            // The head's address and phone are shown only as a hint on rows 7 and 8. They are not
            // stored in the row.
            const std::string address = xb::alltrim(seekText("master", xb::padr(code, 5), "CA1") + " " +
                                                    seekText("master", xb::padr(code, 5), "CA2"));
            xb::dispOutAt(7, kit::kField, xb::left(address, 40));
            xb::dispOutAt(8, kit::kField,
                          xb::left("Ph:" + xb::alltrim(seekText("master", xb::padr(code, 5), "CPE")), 40));
            return kit::kNext;
        },
        [&] {
            bool back = false;
            return kit::askText(9, "Person      :", "Enter name of person concerned", r.dnc, 30, back) ? kit::kNext
                                                                                                       : kit::kBack;
        },
        [&] {
            bool back = false;
            return kit::askText(10, "Reference   :", "Enter other reference", r.ref, 15, back) ? kit::kNext
                                                                                               : kit::kBack;
        },
        [&] {
            bool back = false;
            std::string d = r.dates.dde;
            if (!kit::askDate(11, "Date        :", "Enter date to remember ", d, back)) return kit::kBack;
            // An empty date is refused, so DDE always holds a date to remember.
            if (d.empty()) {
                kit::refuse("Invalid date");
                return kit::kAgain;
            }
            r.dates.dde = d;
            return kit::kNext;
        },
        [&] {
            return askUnits(12, "Next due    :", "Enter no.of days/weeks/months/years for next due date", "'9999'",
                            r.dates.nextdue);
        },
        [&] {
            bool back = false;
            return kit::askOption(13, "Repeat      :", "Unit of the next due date",
                                  {"Day(s)", "Week(s)", "Month(s)", "Year(s)"}, r.dates.repeat, back)
                       ? kit::kNext
                       : kit::kBack;
        },
        [&] {
            bool back = false;
            return kit::askOption(14, "Counted from:", "Next due date counted from",
                                  {"Previous Due Date", "Execution Date", "Whichever greater", "Whichever lower"},
                                  r.dates.afterdt, back)
                       ? kit::kNext
                       : kit::kBack;
        },
        [&] {
            bool back = false;
            return kit::askOption(15, "Importance  :", "Importance of the date", {"First", "Second", "Third", "Forth"},
                                  r.imp, back)
                       ? kit::kNext
                       : kit::kBack;
        },
        [&] {
            bool back = false;
            return kit::askOption(
                       16, "Response    :", "Response on the date",
                       {"None", "Telephonic greeting", "Send greeing cards", "Send E-greeting", "Visit for greeting"},
                       r.dat, back)
                       ? kit::kNext
                       : kit::kBack;
        },
    });
    return s == kit::kNext;
}

// The entry form of a date-based maintenance job: the machine (DPC), the job (DTW), the old date
// and the reading of the control meter (DNC characters 1-8 and 9-15), and the days to the next
// maintenance (NEXTDUE days, counted from the completion); the date to remember is the old date,
// the next due date the old date + the days. False after Esc on the first field.
bool askMaintRow(ImpRow& r) {
    using kit::Step;
    xb::clearArea(3, 0, 22, xb::kCols - 1);
    BOX(kit::kTop, kit::kLeft, 12, kit::kRight);
    // The old date and the reading are unpacked from DNC (characters 0-7 and 8-14), so editing a
    // row starts from the stored values. A short DNC starts with an empty date and a reading of 0.
    std::string oldDate = r.dnc.size() >= 8 ? r.dnc.substr(0, 8) : std::string();
    double reading = std::atof(r.dnc.size() > 8 ? r.dnc.substr(8, 7).c_str() : "0");
    const auto code = [&](int row, const char* label, const char* help, const char* group, const char* unknown,
                          std::string& into, std::string& name) {
        std::string c = into;
        const Step read = kit::askCode(row, label, help, "area", "e", c, 5, "X", false, group);
        if (read != kit::kNext) return read;
        // Group 'E' is checked as a machine and any other group as an activity, each through its
        // own test.
        const bool ok = *group == 'E' ? isMachine(c) : isActivity(c);
        if (!ok) {
            kit::refuse(unknown);
            return kit::kAgain;
        }
        into = xb::alltrim(c);
        name = xb::left(impCodeName("area", into, "ANE"), 10);
        xb::dispOutAt(row, kit::kField + 7, xb::left(impCodeName("area", into, "ANE"), 30));
        return kit::kNext;
    };
    const Step s = kit::runChain({
        [&] {
            return code(5, "Machine name:", "Enter machine code or search letters", "E",
                        " Such machine does not exists", r.dpc, r.dpcName);
        },
        [&] {
            return code(6, "Maintenance Activity:", "Enter activity code or search letters", "F",
                        " Such activity does not exist", r.dtw, r.dtwName);
        },
        [&] {
            bool back = false;
            if (!kit::askDate(7, "Old date    :", "Enter old date of reference", oldDate, back)) return kit::kBack;
            if (oldDate.empty()) {
                kit::refuse("Invalid date");
                return kit::kAgain;
            }
            return kit::kNext;
        },
        [&] {
            bool back = false;
            if (!kit::askNumber(8, "Control Meter Rdg:", "Enter old reading of control meter", reading, "'9999999'",
                                back))
                return kit::kBack;
            if (reading < 0) {
                kit::refuse("Invalid no.");
                return kit::kAgain;
            }
            return kit::kNext;
        },
        [&] {
            return askUnits(9, "Next maintenance:", "Enter no. of days for next maintenance", "'999'", r.dates.nextdue);
        },
    });
    if (s != kit::kNext) return false;
    // DNC is packed as the 8-character date followed by the reading right-aligned in 7, giving 15
    // characters. impLine and REPO048 read it back at offset 8. Repeat "0" and afterdt "1" make
    // the next due the completion plus NEXTDUE days.
    r.dnc = oldDate + xb::strNum(reading, 7, 0);
    r.dates.repeat = "0";
    r.dates.afterdt = "1";
    r.dates.dde = oldDate;
    return true;
}

// The live maintenance row of the machine and job other than record except, 0 when none.
uint32_t maintRowOf(const std::string& machine, const std::string& job, uint32_t except) {
    areas::Keep keep;
    if (!keep.select("impdays")) return 0;
    const std::string filter = xb::dbFilter();
    xb::dbClearFilter();
    uint32_t found = 0;
    for (xb::dbGoTop(); !xb::eof() && !found; xb::dbSkip())
        if (!xb::deleted() && xb::recNo() != except && ftextTrim("ACT") == "1" && ftextTrim("DPC") == machine &&
            ftextTrim("DTW") == job)
            found = xb::recNo();
    if (!filter.empty()) xb::dbSetFilter(filter);
    return found;
}

// The next maintenance of a row: the old date + the days.
void maintDue(ImpRow& r) {
    const int32_t from = xb::dateFromDtos(r.dates.dde);
    // A DDE that is not a day leaves DUEDT equal to DDE.
    r.dates.duedt = from ? xb::dateToDtos(from + r.dates.nextdue) : r.dates.dde;
}

// The completion of the current row asked and applied; the row is rewritten under its lock.
void impTaskDone() {
    const uint32_t rec = xb::recNo();
    ImpRow r = readImpRow();
    xb::clearArea(3, 0, 22, xb::kCols - 1);
    BOX(kit::kTop, kit::kLeft, 9, kit::kRight);
    xb::dispOutAt(5, kit::kLabel, "Task : " + r.dtwName + "  " + r.dpcName + "  due " + impShortDate(r.dates.duedt));
    // The dialog starts from the pending completion date when one is stored, and from today
    // otherwise.
    std::string done = isDays(r.dates.execdt) ? r.dates.execdt : xb::dateToDtos(xb::today());
    bool back = false;
    if (!kit::askDate(6, "Completed on:", "Enter date of task completion", done, back) || done.empty()) return;
    std::string answer = "1";
    if (!kit::askOption(7, "Confirm     :", "Confirm", {"Yes", "No", "Blank"}, answer, back)) return;
    // The options are zero-based: "0" Yes, "1" No (the default), "2" Blank.
    const ImpDone how = answer == "0" ? ImpDone::Yes : answer == "2" ? ImpDone::Blank : ImpDone::No;
    if (how == ImpDone::No) {
        // No only stores the date as pending. When it equals the stored pending date nothing is
        // written.
        if (done == r.dates.execdt) return;
        r.dates.execdt = done;  // kept as the pending completion date
    } else if (!impApplyDone(r.dates, done, how)) {
        return;
    }
    rewriteImpRow(rec, r);
}

void impAdd(bool maintenance) {
    ImpRow r;
    if (!(maintenance ? askMaintRow(r) : askImpRow(r))) return;
    // A new row is due on its date to remember. Maintenance rows then move the due date forward by
    // NEXTDUE days.
    r.dates.duedt = r.dates.dde;
    if (maintenance) {
        maintDue(r);
        // A machine and job entered already: added anyway on Y, else the row there takes the values.
        if (const uint32_t there = maintRowOf(r.dpc, r.dtw, 0);
            there && !designer::confirmed("Entry exists Prees <Y> to add any way,Any key to modify")) {
            rewriteImpRow(there, r);
            return;
        }
    }
    areas::Keep keep;
    keep.select("impdays");
    // The rewrite of an existing row above returns before this point, so no record is appended in
    // that case.
    ADDREC();
    writeImpRow(r);
    // ACT is written here, outside writeImpRow. Rows with ACT blank pass the diary's ACT<>"1"
    // condition.
    xb::fieldPut("ACT", Value::str(maintenance ? "1" : ""));
    xb::dbCommit();
    UN_LOCK();
}

void impEdit(bool maintenance) {
    const uint32_t rec = xb::recNo();
    ImpRow r = readImpRow();
    const std::string oldDate = r.dates.dde, oldDnc = r.dnc;
    const int oldDays = r.dates.nextdue;
    if (!(maintenance ? askMaintRow(r) : askImpRow(r))) return;
    // The due date is worked out again only when the old date, the reading or the days changed. A
    // plain edit keeps a due date that a recorded completion has set.
    if (maintenance && (r.dnc != oldDnc || r.dates.nextdue != oldDays)) maintDue(r);
    // A diary date that is moved makes the row due on the new date again.
    if (!maintenance && r.dates.dde != oldDate) r.dates.duedt = r.dates.dde;  // a new date to remember starts again
    rewriteImpRow(rec, r);
}

// Works on the current record of the selected area. impDiary selects impdays before calling it.
void impRemove() {
    const uint32_t rec = xb::recNo();
    xb::dbGoTo(rec);
    if (xb::eof() || xb::deleted()) return;
    RECLOCK();
    // DDE, DTW and DPC are overwritten with zero text before the delete mark, and the whole step
    // runs under the record lock.
    xb::fieldPut("DDE", Value::str("00000000"));
    xb::fieldPut("DTW", Value::str("00000"));
    xb::fieldPut("DPC", Value::str("00000"));
    xb::dbDelete();
    xb::dbCommit();
    UN_LOCK();
}

// One option picked into the letters of a selection (a letter picked again is dropped).
void impAskLetter(int row, const char* label, const char* help, const std::vector<std::string>& options,
                  std::string& letters) {
    std::string choice = "0";
    bool back = false;
    if (!kit::askOption(row, label, help, options, choice, back)) return;
    if (const size_t at = letters.find(choice[0]); at != std::string::npos)
        letters.erase(at, 1);
    else
        letters += choice;
}

}  // namespace

// Codes asked one after another into codes until a blank answer or Esc; each must name a live row.
void impAskCodes(int row, const char* label, const char* help, const char* alias, const char* kind,
                 const std::string& group, const char* nameField, const char* unknown,
                 std::vector<std::string>& codes) {
    for (;;) {
        std::string code;
        // kAgain asks again, while going back or leaving ends the loop. A blank code also ends it.
        const kit::Step read = kit::askCode(row, label, help, alias, kind, code, 5, "X", true, group);
        if (read == kit::kBack || read == kit::kLeave) return;
        if (read == kit::kAgain) continue;
        code = xb::alltrim(code);
        if (code.empty()) return;
        // A code outside the group prefix, or one without a live row, is refused and asked again.
        // The codes gathered so far are kept.
        if ((!group.empty() && code.rfind(group, 0) != 0) || impCodeName(alias, code, nameField).empty()) {
            kit::refuse(unknown);
            continue;
        }
        // A code is added only once. The running count shown below reflects only the distinct
        // codes.
        if (std::find(codes.begin(), codes.end(), code) == codes.end()) codes.push_back(code);
        xb::dispOutAt(row + 1, kit::kLabel, xb::padr("Chosen: " + std::to_string(codes.size()), 20));
    }
}

int impCriteria(const std::vector<std::string>& rows, int choice) {
    xb::clearArea(3, 0, 22, xb::kCols - 1);
    // The box grows with the number of criteria. The last pick is passed back in, so the menu
    // reopens on the criterion last chosen.
    BOX(5, 24, 7 + int(rows.size()), 56);
    choice = chooseOption(6, 26, "Select the criteria of the list", rows, choice);
    if (choice > 0) {
        // Clears and frames rows 14-20, where the questions of each criterion are asked.
        xb::clearArea(14, kit::kLeft, 20, kit::kRight);
        BOX(14, kit::kLeft, 20, kit::kRight);
    }
    return choice;
}

void impAskRange(std::string& from, std::string& to, const char* refusal) {
    std::string first = from, last = to;
    bool back = false;
    // Esc or a blank answer at either date leaves the range unchanged. Both ends are stored
    // together only after the last date is not before the start, compared as text.
    if (!kit::askDate(15, "Start date  :", "Enter start date", first, back) || first.empty()) return;
    for (;;) {
        if (!kit::askDate(16, "Last date   :", "Enter last date", last, back) || last.empty()) return;
        if (last >= first) break;
        kit::refuse(refusal);
    }
    from = first, to = last;
}

void MRP5K(ImpSelection& s) {
    const std::string screen = xb::saveScreen();
    // The maintenance menu has four rows, so its cancel item is number 4. The other menu has six
    // rows and cancels at 6. Numbers 1 to 3 mean the same thing in both menus.
    std::vector<std::string> rows = {"A=Date-Range    ", s.maintenance ? "B=Maintenance head" : "B=Ocassion-wise ",
                                     s.maintenance ? "C-Machine-wise" : "C=Party-wise    "};
    if (!s.maintenance) {
        rows.push_back("D=Importance    ");
        rows.push_back("E=Action wise   ");
    }
    rows.push_back("F=Cancel selections");
    const int cancel = int(rows.size());
    int choice = 1;
    for (;;) {
        choice = impCriteria(rows, choice);
        if (choice <= 0) break;
        if (choice == cancel) {
            // Cancelling clears every criterion but keeps the maintenance flag, so the filter
            // still tells the two diaries apart.
            const bool maintenance = s.maintenance;
            s = ImpSelection();
            s.maintenance = maintenance;
        } else if (choice == 1) {
            impAskRange(s.from, s.to, "Last date less the start date");
        } else if (choice == 2) {
            impAskCodes(15, "Task        :", "Enter name of task or search letters", "area", "e", "3", "ANE",
                        " Such name does not exist", s.tasks);
        } else if (choice == 3) {
            if (s.maintenance)
                impAskCodes(15, "Machine     :", "Enter machine code or search letters", "area", "e", "E", "ANE",
                            " Such machine does not exists", s.parties);
            else
                impAskCodes(15, "Head/Party  :", "Enter head/party code or search letters", "master", "B", "", "MNE",
                            " Customer code does not exist", s.parties);
        } else if (choice == 4) {
            impAskLetter(15, "Importance  :", "Pick an importance (again to drop it)",
                         {"First", "Second", "Third", "Forth"}, s.importances);
        } else {
            impAskLetter(15, "Response    :", "Pick a response (again to drop it)",
                         {"None", "Telephonic greeting", "Send greeing cards", "Send E-greeting", "Visit for greeting"},
                         s.responses);
        }
    }
    // Restores the whole screen saved on entry, whichever way the menu was left.
    xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, screen);
}

// --- the print -----------------------------------------------------------------------------------

namespace {

// Holds the record numbers shared between impPrint, which fills them through chooseImpPrint, and
// REPO048, which reads them.
std::vector<uint32_t>& impPrintRows() {
    static std::vector<uint32_t> rows;
    return rows;
}

// The live rows of impdays in its current order under its filter.
std::vector<uint32_t> impListedRows() {
    std::vector<uint32_t> out;
    areas::Keep keep;
    if (!keep.select("impdays")) return out;
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (!xb::deleted()) out.push_back(xb::recNo());
    return out;
}

// F3: the listed rows printed through a user format of report "048" to the printer or a disk file.
void impPrint(bool maintenance) {
    std::string output = "0";
    bool back = false;
    xb::clearArea(3, 0, 22, xb::kCols - 1);
    BOX(5, 20, 8, 60);
    // Output "0" is the printer and "1" a disk file, as passed to openOutput.
    if (!kit::askOption(6, "Output :", "Print the dates to", {"PRINTER  ", "DISK-FILE"}, output, back)) return;
    const std::vector<uint32_t> rows = impListedRows();
    if (rows.empty()) {
        BWARN(23, "No dates to print");
        return;
    }
    std::string key = "048";
    // RFORMAT may replace key with the chosen format. An empty, DEF or DEFAULT key stops the
    // print.
    RFORMAT(key, false);
    if (key.empty() || key == "DEF" || key == "DEFAULT") return;
    std::string file;
    if (!taxforms::openOutput(output == "1", file)) return;
    // The rows are handed over before A_PRINT2 runs REPO048 and cleared afterwards. For the
    // maintenance diary, O_PRG is "N" only during the print, and its old value is put back.
    chooseImpPrint(rows);
    const Value program = rs::O_PRG.value();
    if (maintenance) rs::O_PRG.set(Value::str("N"));
    A_PRINT2(key);
    rs::O_PRG.set(program);
    chooseImpPrint({});
}

}  // namespace

void chooseImpPrint(const std::vector<uint32_t>& rows) { impPrintRows() = rows; }

void REPO048() {
    using body::setVar;
    body::Frame frame;
    // The rows are copied, so a change to the shared list during the print does not affect this
    // loop.
    const std::vector<uint32_t> rows = impPrintRows();
    setVar("H001", xb::alltrim(rs::CN.text()));
    setVar("H002", xb::alltrim(rs::CN1.text()));
    setVar("H003", xb::strNum(1, 2, 0));
    setVar("H004", body::printDate());
    setVar("H005", "");
    frame.header();
    static const char* const kImportances[] = {"First", "Second", "Third", "Forth"};
    static const char* const kResponses[] = {"None", "Telephonic greeting", "Send greeing cards", "Send E-greeting",
                                             "Visit for greeting"};
    // The machine maintenance variant: machines (area rows) in place of parties, the old date and
    // reading from the person's field, a running number of the machine and of its jobs.
    const bool maintenance = xb::alltrim(rs::O_PRG.text()) == "N";
    std::string lastParty, lastTask;
    int serial = 0, count = 0, machines = 0, jobs = 0;
    for (uint32_t rec : rows) {
        ImpRow r;
        {
            areas::Keep keep;
            if (!keep.select("impdays")) break;
            xb::dbGoTo(rec);
            // Rows removed since the list was taken are skipped and are not counted.
            if (xb::eof() || xb::deleted()) continue;
            r = readImpRow();
        }
        frame.breakIfFull();
        // first marks a change of head or machine from the row before. The format receives it as
        // C023 "Y", so it can print a group heading.
        const bool first = r.dpc != lastParty;
        lastParty = r.dpc;
        const std::string party = xb::padr(r.dpc, 5);
        const auto partyText = [&](const char* field) { return xb::alltrim(seekText("master", party, field)); };
        const std::string task = impCodeName("area", r.dtw, "ANE");
        // Importance and response digits are clamped to the bounds of their name arrays.
        const int imp = r.imp.empty() ? 0 : std::clamp(r.imp[0] - '0', 0, 3);
        const int dat = r.dat.empty() ? 0 : std::clamp(r.dat[0] - '0', 0, 4);
        setVar("C001", r.dpc.empty() ? std::string() : body::codeBookName("g" + r.dpc.substr(0, 1)));
        setVar("C002", partyText("MNE"));
        setVar("C003", partyText("CUCODE"));
        setVar("C004", partyText("CA1"));
        setVar("C005", partyText("CA4"));
        setVar("C006", partyText("CA5"));
        setVar("C007", partyText("CA6"));
        setVar("C008", xb::alltrim(impCodeName("area", partyText("CA3"), "ANE")));
        setVar("C009", partyText("CA2"));
        setVar("C010", partyText("CPE"));
        setVar("C011", partyText("CTX"));
        setVar("C012", r.dnc);
        setVar("C013", r.ref);
        setVar("C014", body::slashedDate(r.dates.dde));
        setVar("C015", kImportances[imp]);
        setVar("C016", kResponses[dat]);
        setVar("C017", std::to_string(++serial));
        setVar("C018", task.empty() ? r.dtwName : xb::alltrim(task));
        setVar("C023", first ? "Y" : "N");
        if (maintenance) {
            setVar("C002", xb::alltrim(impCodeName("area", r.dpc, "ANE")));
            setVar("C021", body::slashedDate(xb::left(r.dnc, 8)));
            setVar("C022", xb::alltrim(r.dnc.size() > 8 ? r.dnc.substr(8, 7) : std::string()));
            if (first) ++machines;
            // The job number restarts at 1 on each new machine. It also restarts when the same job
            // repeats, and counts up otherwise. For example, jobs A, B, B on one machine are
            // numbered 1, 2, 1.
            jobs = first || r.dtw == lastTask ? 1 : jobs + 1;
            setVar("C019", std::to_string(machines));
            setVar("C020", std::to_string(jobs));
        }
        lastTask = r.dtw;
        frame.detail();
        ++count;
    }
    // B001 is the number of rows printed, after removed rows were skipped.
    setVar("B001", std::to_string(count));
    frame.footer();
}

namespace {

// The diary of dates (IMPDAYS) or of the date-based maintenance jobs of machines (AMPRG3: rows
// with ACT "1", machines in place of parties).
void impDiary(bool maintenance) {
    registerImpDaysViewCodes();
    const taxforms::FirmTables tables(
        {{"impdays", {"impdays1", "impdays2", "impdays3"}}, {"area", {"ace"}}, {"master", {"mce"}}});
    if (!tables.ok()) return;
    const std::string screen = xb::saveScreen();
    // order indexes kOrders and kOrderKeys, and order+1 selects the matching index of impdays. The
    // maintenance diary opens sorted by head, that is by machine.
    int order = maintenance ? 2 : 0;
    ImpSelection selection;
    selection.maintenance = maintenance;
    for (;;) {
        xb::clearArea(3, 0, 22, xb::kCols - 1);
        xb::dbSelectArea(std::string_view("impdays"));
        xb::dbSetOrder(order + 1);
        std::string filter = impFilter(selection);
        // The diary of dates always hides maintenance rows. The maintenance diary shows only them
        // through impFilter.
        if (!maintenance) filter = "ACT<>\"1\"" + (filter.empty() ? std::string() : " .and. " + filter);
        xb::dbSetFilter(filter);
        xb::dbGoTop();
        ViewCall c;
        c.fl = kDatesCode;
        c.mes1 = maintenance ? "Maintenance jobs of machines based on days,<dels>=To cancel"
                             : "Specify tasks/date of important ocassions for various parties,<dels>=To cancel";
        c.mes2 = std::string("Add a date (") + kOrders[order] + ")";
        c.co = kOrderKeys[order];
        ADDKEYS(std::vector<int>{xb::K_INS, xb::K_DEL, xb::K_F3, xb::K_F4, xb::K_F7, xb::K_F9});
        VIEW(c);
        xb::dbSelectArea(std::string_view("impdays"));
        // PROCKEY counts only when VIEW ends with "O". Any other end that is not "E" or "N" falls
        // through as key 0 and opens the row for editing.
        const int key = c.prg == "O" ? int(rs::PROCKEY.number()) : 0;
        if (c.prg == "E") break;
        if (c.prg == "N" || key == xb::K_INS) {
            impAdd(maintenance);
            continue;
        }
        if (key == xb::K_F9) {
            // F9 cycles the order 0, 1, 2, 0. The filter and the list are then rebuilt with the
            // new index.
            order = (order + 1) % 3;
            continue;
        }
        if (key == xb::K_F3) {
            impPrint(maintenance);
            continue;
        }
        if (key == xb::K_F7) {
            MRP5K(selection);
            continue;
        }
        // Del, F4 and editing need a live row under the cursor. Without one the list is simply
        // shown again.
        if (xb::eof() || xb::deleted()) continue;
        if (key == xb::K_DEL) {
            if (designer::confirmed("Press <Y> to confirm deletion of date entry")) impRemove();
        } else if (key == xb::K_F4) {
            impTaskDone();
        } else if (key == 0) {
            impEdit(maintenance);
        }
    }
    // On leaving, impdays is selected and its filter removed so other screens see every row, then
    // the saved screen is restored.
    xb::dbSelectArea(std::string_view("impdays"));
    xb::dbClearFilter();
    xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, screen);
}

}  // namespace

// The diary of dates: rows whose ACT is not "1".
void IMPDAYS() { impDiary(false); }

// The same diary for date-based machine maintenance: rows whose ACT is "1".
void AMPRG3() { impDiary(true); }

namespace {

// Makes the two diaries and the print format REPO048 callable by name through kImpDaysProcs.
const xb::ProcDef kImpDaysProcDefs[] = {
    {"IMPDAYS", xb::adapt<IMPDAYS>, xb::PROC_NOT_FROM_TEXT},
    {"AMPRG3", xb::adapt<AMPRG3>, xb::PROC_NOT_FROM_TEXT},
    {"REPO048", xb::adapt<REPO048>, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

const xb::ProcTable kImpDaysProcs = kImpDaysProcDefs;

}  // namespace kx
