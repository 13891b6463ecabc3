// The menu entries of the letters and of the address labels: their dialogs, the parties picked and
// the output.
#include <algorithm>

#include "core/dates_text.h"
#include "core/fields.h"
#include "core/libstate.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/workareas.h"
#include "print/diskf.h"
#include "print/format.h"
#include "print/output.h"
#include "reports/ask.h"
#include "reports/engine.h"
#include "reports/letters.h"
#include "reports/pending_internal.h"
#include "runtime/dbf/dbf.h"
#include "runtime/term/keys.h"
#include "runtime/term/screen.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "ui/picklist.h"
#include "ui/ui.h"
#include "ui/ui_runstate.h"

namespace kx::letters {

namespace {

using areas::Keep;
using areas::OpenIfNeeded;
using xb::Value;

// Runs the letters and the labels menu entries. MRPRG11 asks for the parties' scope (an area or
// name letters), the period, the output, the format with letter head and body codes, and the
// letter kind, then passes a Run and the picked parties to printLetters. MRPRG12 either prints
// through a chosen report format with A_PRINT3, or asks for a label grid and calls printLabels.
// Both restore the whole screen through ScreenBack. A disk output is asked through outputFile,
// which sets MFNAME and SCN1; closeOutput reads SCN1 to show the file and then clears it. kAck is
// appended to every refusal.
const char kAck[] = ":Press any key to acknowledge";

// Saves the whole 25 by 80 screen when created and restores it when destroyed, so every return
// path leaves the screen as it was.
struct ScreenBack {
    std::string screen = xb::saveScreen(0, 0, 24, 79);
    ~ScreenBack() { xb::restScreen(0, 0, 24, 79, screen); }
};

// The accounts picked in the account pick list (every account when all are chosen), in code
// order; false after Esc. With area, only the accounts of that area; with letters, only those
// whose name begins with them (any case).
bool pickParties(std::vector<std::string>& codes, const std::string& area = {}, const std::string& letters = {}) {
    std::vector<std::string> picked;
    bool all = false;
    if (!pending::detail::pickAccounts(picked, all)) return false;
    // An empty pick counts as all, so every MASTER account in order 1 is walked and then filtered.
    all = all || picked.empty();
    OpenIfNeeded m("MASTER", "mce");
    Keep keep;
    if (!keep.select("MASTER")) return false;
    xb::dbSetOrder(1);
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        const std::string code = ftextTrim("MCE");
        if (!all && std::find(picked.begin(), picked.end(), code) == picked.end()) continue;
        // The area must equal CA3 with trailing spaces removed.
        if (!area.empty() && ftextRtrim("CA3") != area) continue;
        if (!letters.empty() && !xb::upper(ftextTrim("MNE")).starts_with(xb::upper(letters))) continue;
        codes.push_back(code);
    }
    return true;
}

// A code asked at row, col; refused with refusal unless it begins with letter and is an area row.
bool areaCode(std::string& code, int row, int col, char letter, const std::string& refusal, const char* prompt) {
    // Asks until a code is accepted or the field is left. A letter of 0 accepts any first letter:
    // with 'E', "E01" passes only if AREA holds it, and "X01" is refused.
    OpenIfNeeded ar("AREA", "ace");
    Value v = Value::str(xb::padr(code, 5));
    for (;;) {
        WARN(23, prompt);
        GetsField f;
        f.row = row;
        f.col = col;
        f.mode = "X";
        GETS(v, f);
        if (f.esc || f.back) return false;
        code = xb::alltrim(v.s());
        const bool known = !code.empty() && !seekText("AREA", xb::padr(code, 5), "ACE").empty();
        if ((letter == 0 || (!code.empty() && code[0] == letter)) && known) return true;
        BWARN(23, refusal + kAck);
    }
}

// The disk file asked when the output is a file; false when it was left.
bool outputFile(bool disk, std::string& file, const char* proposed) {
    // Printer output only clears SCN1; no file is asked.
    if (!disk) {
        rs::SCN1.set(Value::logic(false));
        return true;
    }
    bool ok = false;
    std::string control, pdf;
    DISKF(file, ok, control, pdf, proposed);
    if (!ok) return false;
    rs::MFNAME.set(Value::str(file));
    rs::SCN1.set(Value::logic(true));
    return true;
}

// SCN1 decides whether the disk file is shown before it is cleared.
void closeOutput(const std::string& file) {
    OPRINT("1");
    if (rs::SCN1.isTrue()) DVIEW(file);
    rs::SCN1.set(Value::logic(false));
}

}  // namespace

void MRPRG11() {
    ScreenBack back;
    BOX(5, 8, 16, 72);
    xb::dispOutAt(6, 10, "Parties:");
    // ask::across gives the 1-based choice and 0 when left; "ALL" still asks for name letters, and
    // blank letters keep every account.
    const int scope = ask::across(6, 30, {"AREA-WISE", "ALL     "}, 2);
    if (scope == 0) return;
    std::string area, letters;
    if (scope == 1) {
        xb::dispOutAt(7, 10, "Area:");
        if (!areaCode(area, 7, 30, 0, " Such Area does not exists", "Enter Area code or search letters")) return;
    } else {
        xb::dispOutAt(7, 10, "Alphabets:");
        Value search = Value::str(std::string(10, ' '));
        GetsField f;
        f.row = 7;
        f.col = 30;
        GETS(search, f);
        if (f.esc || f.back) return;
        letters = xb::alltrim(search.s());
    }
    const int32_t yearStart = ask::runDate(rs::DATE1), yearEnd = ask::runDate(rs::DATE2);
    // The last date starts at today or the year end, whichever is earlier.
    Value start = Value::date(yearStart), last = Value::date(std::min(xb::today(), yearEnd));
    xb::dispOutAt(8, 10, "Start Date");
    if (!ask::date(start, 8, 30, true)) return;
    xb::dispOutAt(9, 10, "Last Date");
    if (!ask::date(last, 9, 30, true)) return;
    xb::dispOutAt(10, 10, "Output?:");
    const int output = ask::across(10, 30, {"PRINTER", "DISK   "}, 1);
    if (output == 0) return;
    xb::dispOutAt(11, 10, "Format:");
    const int format = ask::across(11, 30, {"Default ", "Specific"}, 1);
    if (format == 0) return;
    std::string headCode, bodyCode;
    // Only "Specific" asks for codes: the head code must start with 'E' and the body code with
    // 'X'.
    if (format == 2) {
        xb::dispOutAt(12, 10, "Letter Head?");
        if (!areaCode(headCode, 12, 30, 'E', " Invalid LETTER HEAD file", "Enter letter head code")) return;
        xb::dispOutAt(13, 10, "Letter Body");
        if (!areaCode(bodyCode, 13, 30, 'X', " Invalid LETTER body file", "Enter letter body code")) return;
    }
    Value menu = Value::array();
    const char* const kinds[] = {"BILLS    ", "TAX FORMS", "BALANCES ", "BALANCE CONFIRMATION"};
    BOX(12, 40, 17, 63);
    // Each item is "row|col|text|", on rows 13 to 16; the 1-based choice minus 1 gives the Kind in
    // the same order.
    for (int i = 0; i < 4; ++i) menu.a().items.push_back(Value::str(std::to_string(13 + i) + "|42|" + kinds[i] + "|"));
    const int kind = MENUCH(menu, 1, false);
    if (kind == 0) return;
    std::vector<std::string> parties;
    if (!pickParties(parties, area, letters)) return;
    Run run;
    run.kind = Kind(kind - 1);
    run.start = xb::dateToDtos(start.j());
    run.last = xb::dateToDtos(last.j());
    run.printer = output == 1;
    run.headCode = headCode;
    run.bodyCode = bodyCode;
    // Only the two balance kinds ask, and only "Y" encloses the statement.
    if (kind >= 3)
        run.statement =
            xb::upper(BWARN(23, "Press <Y>=To enclose the STMT. OF ACCOUNTS,Any key to balance reminder")) == "Y";
    std::string file;
    if (!outputFile(output == 2, file, "LETTERS")) return;
    OPRINT("0");
    printLetters(run, parties);
    closeOutput(file);
}

void MRPRG12() {
    ScreenBack back;
    std::string key = "050";
    // An empty key leaves; any key other than "DEFAULT" or "DEF" prints through A_PRINT3 after
    // MREF, MLBODY and MOOD are cleared.
    RFORMAT(key, true);
    if (key.empty()) return;
    if (key != "DEFAULT" && key != "DEF") {
        std::vector<std::string> parties;
        if (!pickParties(parties)) return;
        xb::Var("MREF").setPublic(Value::str(""));
        xb::Var("MLBODY").setPublic(Value::str(""));
        xb::Var("MOOD").setPublic(Value::date(0));
        rs::SCN1.set(Value::logic(false));
        A_PRINT3(key);
        return;
    }
    BOX(6, 20, 13, 62);
    xb::dispOutAt(6, 30, "LABEL PRINT MENU");
    Grid g;
    // These starting values match Grid's defaults.
    Value across = Value::num(2), width = Value::num(3.7, 2), down = Value::num(8), height = Value::num(1.5, 2);
    struct Field {
        const char* prompt;
        Value* v;
        const char* mode;
    } fields[] = {{"Labels across:", &across, "'9'"},
                  {"Distance (inches):", &width, "'99.99'"},
                  {"Labels down:", &down, "'99'"},
                  {"Distance (inches):", &height, "'99.99'"}};
    int i = 0;
    while (i < 4) {
        // A distance is skipped when only one label runs that way, and going back skips it the
        // same way.
        if ((i == 1 && across.n() <= 1) || (i == 3 && down.n() <= 1)) {
            ++i;
            continue;
        }
        xb::dispOutAt(7 + i, 22, fields[i].prompt);
        GetsField f;
        f.row = 7 + i;
        f.col = 45;
        f.mode = fields[i].mode;
        GETS(*fields[i].v, f);
        if (f.esc || f.back) {
            if (i == 0) return;
            --i;
            while (i > 0 && ((i == 1 && across.n() <= 1) || (i == 3 && down.n() <= 1))) --i;
            continue;
        }
        // Each entry is checked alone: only is a default Grid with just that field changed, and
        // across or down is set to 2 with a distance so that the distance rule applies; a width of
        // 15 gives " Invalid distance".
        g = Grid{int(across.n()), int(down.n()), width.n(), height.n()};
        Grid only = Grid{};
        if (i == 0) only.across = g.across;
        if (i == 1) only.across = 2, only.width = g.width;
        if (i == 2) only.down = g.down;
        if (i == 3) only.down = 2, only.height = g.height;
        if (const std::string e = gridError(only); !e.empty()) {
            BWARN(23, e + kAck);
            continue;
        }
        ++i;
    }
    xb::dispOutAt(11, 22, "Output:");
    const int output = ask::across(11, 45, {"PRINTER", "DISK   "}, 1);
    if (output == 0) return;
    std::vector<std::string> parties;
    // The parties are picked after the grid and the output, before any file is asked.
    if (!pickParties(parties)) return;
    std::string file;
    if (!outputFile(output == 2, file, "LABELS")) return;
    OPRINT("0");
    printLabels(g, parties);
    closeOutput(file);
}

namespace {

// Makes MRPRG11 and MRPRG12 callable by name, with the PROC_NOT_FROM_TEXT flag.
const xb::ProcDef kLetterProcDefs[] = {
    {"MRPRG11", xb::adapt<MRPRG11>, xb::PROC_NOT_FROM_TEXT},
    {"MRPRG12", xb::adapt<MRPRG12>, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

}  // namespace kx::letters

namespace kx {
const xb::ProcTable kLetterProcs = letters::kLetterProcDefs;
}  // namespace kx
