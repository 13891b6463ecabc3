// Important dates of parties: the next due date of a task done, the list's filter and the list.
#include "backoffice/impdays.h"

#include <algorithm>
#include <cstdlib>

#include "backoffice/designer_internal.h"
#include "backoffice/procs.h"
#include "backoffice/taxforms_internal.h"
#include "core/fields.h"
#include "core/locking.h"
#include "core/runstate.h"
#include "core/workareas.h"
#include "masters/areas_kit.h"
#include "runtime/dbf/dbf.h"
#include "runtime/term/keys.h"
#include "runtime/term/screen.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "ui/browse.h"
#include "ui/ui.h"
#include "ui/viewcode.h"

namespace kx {

namespace {

using xb::Value;

bool isDays(const std::string& ymd) { return ymd.size() == 8 && xb::dateFromDtos(ymd) != 0; }

std::string addDays(const std::string& ymd, long n) {
    const int32_t d = xb::dateFromDtos(ymd);
    return d ? xb::dateToDtos(int32_t(d + n)) : ymd;
}

}  // namespace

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
    const std::string due = isDays(row.duedt) ? row.duedt : row.dde;
    if (row.nextdue <= 0) return addDays(due, 7300);
    std::string base = due;
    if (row.afterdt == "1")
        base = completion;
    else if (row.afterdt == "2")
        base = std::max(due, completion);
    else if (row.afterdt == "3")
        base = std::min(due, completion);
    const int n = row.nextdue;
    if (row.repeat == "1") return addDays(base, 7L * n);
    if (row.repeat == "2") return addMonths(base, n);
    if (row.repeat == "3") return addMonths(base, 12 * n);
    return addDays(base, n);
}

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
    if (!isDays(completion)) return false;
    if (isDays(row.oldexecdt) && completion <= row.oldexecdt) return false;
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
    if (s.find('"') == std::string::npos) return "\"" + s + "\"";
    if (s.find('\'') == std::string::npos) return "'" + s + "'";
    return {};
}

// field$"letters" for the letters that are options of the field.
std::string impLetters(const char* field, const std::string& letters, const char* allowed) {
    std::string kept;
    for (char c : letters)
        if (std::string(allowed).find(c) != std::string::npos && kept.find(c) == std::string::npos) kept += c;
    return kept.empty() ? std::string() : std::string(field) + "$\"" + kept + "\"";
}

// (field=="a" .or. field=="b") over the codes (each padded to 5).
std::string impCodes(const char* field, const std::vector<std::string>& codes) {
    std::string out;
    for (const std::string& c : codes) {
        const std::string lit = impLiteral(xb::padr(xb::alltrim(c), 5));
        if (xb::alltrim(c).empty() || lit.empty()) continue;
        out += (out.empty() ? "(" : " .or. ") + std::string(field) + "==" + lit;
    }
    return out.empty() ? out : out + ")";
}

}  // namespace

std::string impFilter(const ImpSelection& s) {
    std::vector<std::string> parts;
    if (s.maintenance) parts.push_back("ACT==\"1\"");
    if (isDays(s.from) || isDays(s.to)) {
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
    for (const std::string& p : parts) out += (out.empty() ? "" : " .and. ") + p;
    return out;
}

// --- the list ------------------------------------------------------------------------------------

namespace {

constexpr const char* kDatesCode = "\xEA";

const char* const kRepeats[] = {"Day(s)", "Week(s)", "Month(s)", "Year(s)"};
const char* const kOrders[] = {"TaskName", "DueDate", "HeadName"};
const char* const kOrderKeys[] = {"DTW_NM", "DUEDT", "DPC"};

std::string impShortDate(const std::string& ymd) {
    return isDays(ymd) ? ymd.substr(6, 2) + "/" + ymd.substr(4, 2) + "/" + ymd.substr(2, 2) : std::string();
}

ViewLine impLine() {
    ViewLine l;
    const std::string repeat = viewFieldTrim("REPEAT");
    const int r = repeat.empty() ? 0 : std::clamp(repeat[0] - '0', 0, 3);
    l.text = DVIEW2({{0, viewFieldTrim("DTW_NM")},
                     {11, viewFieldTrim("DPC_NM")},
                     {22, viewFieldTrim("DNC")},
                     {45, impShortDate(viewFieldTrim("DUEDT"))},
                     {54, impShortDate(viewFieldTrim("OLDEXECDT"))},
                     {63, std::to_string(int(viewFieldNum("NEXTDUE"))) + " " + kRepeats[r]}},
                    &l.seps);
    return l;
}
std::vector<std::string> impKeys() {
    return {"<Ins>=Add", "<Dels>=Cancel", "<F3>=Print", "<F4>=Task done", "<F7>=Selective", "<F9>=Order"};
}

const ViewCode kCodes[] = {
    {.codes = kDatesCode,
     .line = impLine,
     .heads = {{{0, "Task"}, {11, "Head/Party"}, {22, "Person"}, {45, "Due on"}, {54, "Done on"}, {63, "Repeat"}}},
     .source = "impdays",
     .keys = impKeys},
};

void registerImpDaysViewCodes() {
    static const bool registered = (registerViewCodes(kCodes), true);
    (void)registered;
}

// The row of impdays being entered or edited.
struct ImpRow {
    ImpDates dates;
    std::string dtw, dtwName, dpc, dpcName, dnc, ref, imp = "0", dat = "0";
};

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
    areas::Keep keep;
    if (code.empty() || !keep.select(alias)) return {};
    xb::dbSetOrder(1);
    if (!xb::dbSeek(Value::str(xb::padr(code, 5)), 0) || xb::deleted()) return {};
    return ftextRtrim(nameField);
}

// The entry form of a row; false after Esc on the first field or a refusal to confirm.
bool askImpRow(ImpRow& r) {
    using kit::Step;
    xb::clearArea(3, 0, 22, xb::kCols - 1);
    BOX(kit::kTop, kit::kLeft, kit::kBottom, kit::kRight);
    const Step s = kit::runChain({
        [&] {
            std::string code = r.dtw;
            const Step read = kit::askCode(5, "Task        :", "Enter name of task or search letters", "area", "e",
                                           code, 5, "X", false, "3");
            if (read != kit::kNext) return read;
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
            if (d.empty()) {
                kit::refuse("Invalid date");
                return kit::kAgain;
            }
            r.dates.dde = d;
            return kit::kNext;
        },
        [&] {
            bool back = false;
            double n = r.dates.nextdue;
            if (!kit::askNumber(12, "Next due    :", "Enter no.of days/weeks/months/years for next due date", n,
                                "'9999'", back))
                return kit::kBack;
            if (n < 0) {
                kit::refuse("Invalid no.");
                return kit::kAgain;
            }
            r.dates.nextdue = int(n);
            return kit::kNext;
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

// The completion of the current row asked and applied; the row is rewritten under its lock.
void impTaskDone() {
    const uint32_t rec = xb::recNo();
    ImpRow r = readImpRow();
    xb::clearArea(3, 0, 22, xb::kCols - 1);
    BOX(kit::kTop, kit::kLeft, 9, kit::kRight);
    xb::dispOutAt(5, kit::kLabel, "Task : " + r.dtwName + "  " + r.dpcName + "  due " + impShortDate(r.dates.duedt));
    std::string done = isDays(r.dates.execdt) ? r.dates.execdt : xb::dateToDtos(xb::today());
    bool back = false;
    if (!kit::askDate(6, "Completed on:", "Enter date of task completion", done, back) || done.empty()) return;
    std::string answer = "1";
    if (!kit::askOption(7, "Confirm     :", "Confirm", {"Yes", "No", "Blank"}, answer, back)) return;
    const ImpDone how = answer == "0" ? ImpDone::Yes : answer == "2" ? ImpDone::Blank : ImpDone::No;
    if (how == ImpDone::No) {
        if (done == r.dates.execdt) return;
        r.dates.execdt = done;  // kept as the pending completion date
    } else if (!impApplyDone(r.dates, done, how)) {
        return;
    }
    rewriteImpRow(rec, r);
}

void impAdd() {
    ImpRow r;
    if (!askImpRow(r)) return;
    r.dates.duedt = r.dates.dde;
    areas::Keep keep;
    keep.select("impdays");
    ADDREC();
    writeImpRow(r);
    xb::fieldPut("ACT", Value::str(""));
    xb::dbCommit();
    UN_LOCK();
}

void impEdit() {
    const uint32_t rec = xb::recNo();
    ImpRow r = readImpRow();
    const std::string oldDate = r.dates.dde;
    if (!askImpRow(r)) return;
    if (r.dates.dde != oldDate) r.dates.duedt = r.dates.dde;  // a new date to remember starts again
    rewriteImpRow(rec, r);
}

void impRemove() {
    const uint32_t rec = xb::recNo();
    xb::dbGoTo(rec);
    if (xb::eof() || xb::deleted()) return;
    RECLOCK();
    xb::fieldPut("DDE", Value::str("00000000"));
    xb::fieldPut("DTW", Value::str("00000"));
    xb::fieldPut("DPC", Value::str("00000"));
    xb::dbDelete();
    xb::dbCommit();
    UN_LOCK();
}

}  // namespace

void IMPDAYS() {
    registerImpDaysViewCodes();
    const taxforms::FirmTables tables(
        {{"impdays", {"impdays1", "impdays2", "impdays3"}}, {"area", {"ace"}}, {"master", {"mce"}}});
    if (!tables.ok()) return;
    const std::string screen = xb::saveScreen();
    int order = 0;
    for (;;) {
        xb::clearArea(3, 0, 22, xb::kCols - 1);
        xb::dbSelectArea(std::string_view("impdays"));
        xb::dbSetOrder(order + 1);
        xb::dbGoTop();
        ViewCall c;
        c.fl = kDatesCode;
        c.mes1 = "Specify tasks/date of important ocassions for various parties,<dels>=To cancel";
        c.mes2 = std::string("Add a date (") + kOrders[order] + ")";
        c.co = kOrderKeys[order];
        ADDKEYS(std::vector<int>{xb::K_INS, xb::K_DEL, xb::K_F3, xb::K_F4, xb::K_F7, xb::K_F9});
        VIEW(c);
        xb::dbSelectArea(std::string_view("impdays"));
        const int key = c.prg == "O" ? int(rs::PROCKEY.number()) : 0;
        if (c.prg == "E") break;
        if (c.prg == "N" || key == xb::K_INS) {
            impAdd();
            continue;
        }
        if (key == xb::K_F9) {
            order = (order + 1) % 3;
            continue;
        }
        if (key == xb::K_F3 || key == xb::K_F7) {
            BWARN(23, key == xb::K_F3 ? "Incomplete Module :REPO048" : "Incomplete Module :MRP5K");
            continue;
        }
        if (xb::eof() || xb::deleted()) continue;
        if (key == xb::K_DEL) {
            if (designer::confirmed("Press <Y> to confirm deletion of date entry")) impRemove();
        } else if (key == xb::K_F4) {
            impTaskDone();
        } else if (key == 0) {
            impEdit();
        }
    }
    xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, screen);
}

namespace {

const xb::ProcDef kProcs[] = {
    {"IMPDAYS", xb::adapt<IMPDAYS>, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

const xb::ProcTable kImpDaysProcs = kProcs;

}  // namespace kx
