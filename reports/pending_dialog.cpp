// The pending-bills menu entry of the reports program: the report's choice, its format, the
// dialog, and the list, the built-in output or the format printed over unpaid.
#include <algorithm>
#include <filesystem>

#include "core/dates_text.h"
#include "core/libstate.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "masters/firms.h"
#include "print/diskf.h"
#include "print/format.h"
#include "print/heading.h"
#include "print/output.h"
#include "print/section.h"
#include "reports/ask.h"
#include "reports/engine.h"
#include "reports/pending.h"
#include "runtime/dbf/dbf.h"
#include "runtime/out/printer.h"
#include "runtime/sys/paths.h"
#include "runtime/term/keys.h"
#include "runtime/term/screen.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "select/selection.h"
#include "ui/picklist.h"
#include "ui/ui.h"
#include "ui/ui_runstate.h"

namespace kx::pending {

namespace {

using xb::Value;

using ask::across;
using ask::runDate;

struct Dialog {
    Value start, last, lastCr, due;
    int output = 2, status = 1, sequence = 1, pendency = 1, consolidation = 1;
};

// The box of questions; false when Esc left its first field.
bool ask(Dialog& d) {
    const int32_t yearStart = runDate(rs::DATE1), yearEnd = runDate(rs::DATE2);
    const int32_t upto = std::min(xb::today(), yearEnd ? yearEnd : xb::today());
    d.start = Value::date(yearStart - 730);
    d.last = Value::date(upto);
    d.lastCr = Value::date(upto);
    d.due = Value::date(upto);
    BOX(5, 8, 16, 72);
    const char* const prompts[] = {"Start Date:", "Last Date:", "Last Cr Date:",     "Due Date:",     "Output to:",
                                   "Status:",     "Sequence:",  "Days of pendency:", "Consolidation:"};
    int field = 0;
    const int count = 9;
    while (field < count) {
        const int row = 6 + field;
        xb::dispOutAt(row, 10, prompts[field]);
        bool esc = false;
        if (field <= 3) {
            Value* v[] = {&d.start, &d.last, &d.lastCr, &d.due};
            if (field == 0) WARN(23, "Enter start date of billing");
            GetsField f;
            f.row = row;
            f.col = 30;
            f.mode = "d";  // four-digit years
            GETS(*v[field], f);
            esc = f.esc || f.back;
            if (!esc && field == 1 && d.last.j() < d.start.j()) {
                BWARN(23, "Last date exceeds than start date");
                continue;
            }
            if (!esc && field == 3 && (d.due.j() < yearStart || d.due.j() > yearEnd)) {
                BWARN(23, " Beyond the financial year:Press any key to acknowledge");
                continue;
            }
        } else {
            static const std::vector<std::string> opts[] = {{"PRINTER", "VIEW   ", "DISK   "},
                                                            {"RECEIVABLES", "PAYABLES    "},
                                                            {"Alphabetic", "Dalal-wise", "Root-wise "},
                                                            {"Bill date", "Due Date "},
                                                            {"No ", "Yes"}};
            int* picks[] = {&d.output, &d.status, &d.sequence, &d.pendency, &d.consolidation};
            const int got = across(row, 30, opts[field - 4], *picks[field - 4]);
            esc = got == 0;
            if (!esc) *picks[field - 4] = got;
        }
        if (esc) {
            if (field == 0) return false;
            --field;
            continue;
        }
        ++field;
    }
    return true;
}

// The run state the report changes, put back however it ends.
struct StateBack {
    Value xdi = rs::XDI.get(), ydi = rs::YDI.get(), mode = rs::O_PRG.get();
    std::string screen = xb::saveScreen(0, 0, 24, 79);
    ~StateBack() {
        rs::XDI.set(xdi);
        rs::YDI.set(ydi);
        rs::O_PRG.set(mode);
        xb::restScreen(0, 0, 24, 79, screen);
    }
};

void putPublic(const char* name, Value v) { xb::Var(name).setPublic(std::move(v)); }

// The built-in list in the viewer: one vcash row a line.
void view(const std::vector<std::string>& lines, const std::string& last) {
    if (!openWorkTable("vcash",
                       {{"PART", 'C', 100, 0},
                        {"CRAT", 'N', 14, 2},
                        {"DRAT", 'N', 14, 2},
                        {"VDE", 'C', 8, 0},
                        {"FLINK", 'C', 20, 0},
                        {"VTR", 'C', 8, 0}},
                       "vcash", "FLINK"))
        return;
    long n = 0;
    for (const std::string& l : lines) {
        xb::dbAppend();
        xb::fieldPut("PART", Value::str(l));
        xb::fieldPut("FLINK", Value::str(MAKESTR(double(++n), 10, 0)));
    }
    xb::dbCommit();
    xb::dbGoTop();
    SVIEW("l", "Pending Bills :upto:" + last + " Run Date:" + xb::dtoc(xb::today()), "");
}

// The built-in list printed in two columns of 60 rows a page: the head "aa6", each row of the
// two columns "aa7" (PL1 and PL2), "Contd." at column 70 when a page follows.
void printLines(const std::vector<std::string>& lines, const std::string& upto) {
    constexpr size_t kRows = 60;
    putPublic("KP_UPTO", Value::str(upto));
    prs::PG.setPublic(Value::num(1));
    std::string font = "A";
    bool abort = false;
    auto heading = [&](const char* key, double& row) {
        putPublic("HDR", Value::str(key));
        PHEAD(false, font, 80, row, abort);
    };
    for (size_t at = 0; at < lines.size(); at += 2 * kRows) {
        if (at) {
            xb::eject();
            prs::PG.set(Value::num(prs::PG.number() + 1));
        }
        double row = 0;
        heading("aa6", row);
        for (size_t r = 0; r < kRows && at + r < lines.size(); ++r) {
            putPublic("PL1", Value::str(lines[at + r]));
            putPublic("PL2", Value::str(at + kRows + r < lines.size() ? lines[at + kRows + r] : std::string()));
            heading("aa7", row);
        }
        if (at + 2 * kRows < lines.size()) {
            xb::printerPos(int(row), 70);
            xb::printerOut("Contd.");
        }
    }
}

}  // namespace

void KRPRG10() {
    StateBack back;
    rs::O_PRG.setPublic(Value::str("u"));
    Value menu = Value::array();
    const char* const kinds[] = {"BILLS (New format)", "BILLS (Old format)", "TAX FORMS         "};
    for (int i = 0; i < 3; ++i) menu.a().items.push_back(Value::str(std::to_string(8 + i) + "|30|" + kinds[i] + "|"));
    BOX(7, 28, 11, 50);
    const int kind = MENUCH(menu, 1, false);
    if (kind == 0) return;
    if (kind != 1) {
        WARN(23, std::string("Incomplete Module :") + (kind == 2 ? "KRPRG10B" : "REPO028"));
        return;
    }
    BOX(7, 28, 9, 50);
    const int form = across(8, 30, {"Stmt.", "List "}, 2);
    if (form == 0) return;
    std::string key = form == 1 ? "020" : "019";
    RFORMAT(key, true);
    if (key.empty()) {
        VR00();
        return;
    }
    const bool builtIn = key == "DEFAULT" || key == "DEF";
    Dialog d;
    if (!ask(d)) return;
    bool ageWise = false;
    if (builtIn) ageWise = xb::upper(BWARN(23, "Press <Y> for age-wise balances")) == "Y";

    std::string file;
    if (d.output == 3) {
        bool disk = false;
        std::string control, pdf;
        DISKF(file, disk, control, pdf, "PENDING");
        if (!disk) return;
        rs::MFNAME.set(Value::str(file));
        rs::SCN1.set(Value::logic(true));
    } else {
        rs::SCN1.set(Value::logic(false));
    }

    Options o;
    o.start = xb::dateToDtos(d.start.j());
    o.last = xb::dateToDtos(d.last.j());
    o.lastCr = xb::dateToDtos(d.lastCr.j());
    o.due = xb::dateToDtos(d.due.j());
    o.sequence = Sequence(d.sequence - 1);
    o.dueDateAge = d.pendency == 2;
    o.payables = d.status == 2;
    o.firm = xb::left(xb::alltrim(rs::XVN.text()), 1);
    o.today = xb::today();
    std::string firms = o.firm.empty() ? std::string(" ") : o.firm;
    if (d.consolidation == 2) {
        firms.clear();
        if (!XCONS1(firms) || firms.empty()) return;
    }
    o.consolidated = firms.size() > 1;
    std::vector<Bill> bills;
    bool written = false;
    for (const char letter : firms) {
        // Each firm's tables are read from its own folder; the open firm's folder comes back at
        // the end (StateBack).
        const std::string folder = d.consolidation == 2 ? firmFolder(letter) : xb::rtrim(rs::XDI.text());
        if (folder.empty() || !std::filesystem::exists(xb::hostPath(folder + "\\master.dbf"))) {
            BWARN(23, "Firm folder not found : " + folder + ":Press any key to acknowledge");
            continue;
        }
        rs::XDI.set(Value::str(folder));
        if (d.consolidation == 2) o.firm = std::string(1, letter);
        WARN(23, "Processing ");
        std::vector<Bill> some = gather(o);
        if (!writeUnpaid(some, written)) return;
        written = true;
        bills.insert(bills.end(), some.begin(), some.end());
    }
    if (!written) return;
    std::stable_sort(bills.begin(), bills.end(), [](const Bill& a, const Bill& b) { return a.seq < b.seq; });
    putPublic("KP_START", Value::date(d.start.j()));
    putPublic("KP_LAST", Value::date(d.last.j()));
    putPublic("KP_LASTCR", Value::date(d.lastCr.j()));
    putPublic("KP_SEQ", Value::str(std::to_string(d.sequence)));

    if (builtIn) {
        const std::vector<std::string> lines =
            builtInLines(bills, limitsInUse(), ageWise, o.sequence == Sequence::DalalWise, o.payables);
        if (d.output == 2) {
            view(lines, xb::dtoc(d.last.j()));
            return;
        }
        OPRINT("0");
        printLines(lines, xb::dtoc(d.last.j()));
        OPRINT("1");
        if (rs::SCN1.isTrue()) DVIEW(file);
        rs::SCN1.set(Value::logic(false));
        return;
    }
    if (d.output == 2) {
        // A format is viewed through a file of the work folder.
        rs::MFNAME.set(Value::str(xb::rtrim(rs::YDI.text()) + "\\PENDING.TXT"));
        rs::SCN1.set(Value::logic(true));
    }
    A_PRINT3(key);
}

}  // namespace kx::pending
