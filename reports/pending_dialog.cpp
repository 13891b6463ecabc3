// The pending-bills menu entry of the reports program: the report's choice, its format, the
// dialog, and the list, the built-in output or the format printed over unpaid.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iterator>

#include "core/dates_text.h"
#include "core/fields.h"
#include "core/folders.h"
#include "core/libstate.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/workareas.h"
#include "masters/firms.h"
#include "print/diskf.h"
#include "print/format.h"
#include "print/heading.h"
#include "print/output.h"
#include "print/section.h"
#include "reports/ask.h"
#include "reports/engine.h"
#include "reports/pending.h"
#include "reports/pending_internal.h"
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

// Runs the pending-bills menu entry. KRPRG10 offers new-format bills, old-format bills or tax
// forms: old-format bills go to KRPRG10B and tax forms to taxForms, while new-format bills get a
// report format and the questions of the Dialog box. For each firm that eachFirm reads (the open
// one, or each firm of a consolidation, with FirmTablesAside closing and later reopening the open
// firm's tables), bills are picked, gathered and written as unpaid, then merged and ordered by
// seq. A built-in format goes to showLines, which views the lines through the vcash table or
// prints them in two columns through printLines; any other format goes to A_PRINT3 once MFNAME and
// SCN1 name the output. StateBack puts back XDI, YDI, the program mode and the screen however the
// entry ends.
struct Dialog {
    Value start, last, lastCr, due;
    int output = 2, status = 1, sequence = 1, pendency = 1, consolidation = 1;
};

// The box of questions; false when Esc left its first field.
bool ask(Dialog& d) {
    // The two run dates bound the accepted due date; a yearEnd of zero means "today" is used as
    // the upper date instead.
    const int32_t yearStart = runDate(rs::DATE1), yearEnd = runDate(rs::DATE2);
    // upto is the earlier of today and the year's end, e.g. today past the year's end gives the
    // year's end for all three closing dates.
    const int32_t upto = std::min(xb::today(), yearEnd ? yearEnd : xb::today());
    // The start date defaults to 730 days before the year's start.
    d.start = Value::date(yearStart - 730);
    d.last = Value::date(upto);
    d.lastCr = Value::date(upto);
    d.due = Value::date(upto);
    BOX(5, 8, 16, 72);
    const char* const prompts[] = {"Start Date:", "Last Date:", "Last Cr Date:",     "Due Date:",     "Output to:",
                                   "Status:",     "Sequence:",  "Days of pendency:", "Consolidation:"};
    // field walks the nine questions in order; Esc on a field returns to the one before it, and
    // Esc on the first field abandons the dialog.
    int field = 0;
    const int count = 9;
    while (field < count) {
        const int row = 6 + field;
        xb::dispOutAt(row, 10, prompts[field]);
        bool esc = false;
        // Fields 0 to 3 are the four dates, edited in place through v; fields 4 to 8 are
        // horizontal choices.
        if (field <= 3) {
            Value* v[] = {&d.start, &d.last, &d.lastCr, &d.due};
            if (field == 0) WARN(23, "Enter start date of billing");
            GetsField f;
            f.row = row;
            f.col = 30;
            f.mode = "d";  // four-digit years
            GETS(*v[field], f);
            // Backing out of a date (f.back) is treated like Esc, so it also steps to the previous
            // field.
            esc = f.esc || f.back;
            // continue without ++field asks the last date again until it is not before the start
            // date.
            if (!esc && field == 1 && d.last.j() < d.start.j()) {
                BWARN(23, "Last date exceeds than start date");
                continue;
            }
            // A due date outside yearStart..yearEnd is asked again the same way.
            if (!esc && field == 3 && (d.due.j() < yearStart || d.due.j() > yearEnd)) {
                BWARN(23, " Beyond the financial year:Press any key to acknowledge");
                continue;
            }
        } else {
            // opts and picks share the order output, status, sequence, pendency, consolidation,
            // indexed by field - 4; the padding keeps each row's choices the same width.
            static const std::vector<std::string> opts[] = {{"PRINTER", "VIEW   ", "DISK   "},
                                                            {"RECEIVABLES", "PAYABLES    "},
                                                            {"Alphabetic", "Dalal-wise", "Root-wise "},
                                                            {"Bill date", "Due Date "},
                                                            {"No ", "Yes"}};
            int* picks[] = {&d.output, &d.status, &d.sequence, &d.pendency, &d.consolidation};
            // across returns 0 on Esc, otherwise the 1-based choice, e.g. "DISK   " stores output
            // 3.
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

}  // namespace

namespace detail {

// Saves the two folders, the program mode and the whole 25 by 80 screen as the object is built.
StateBack::StateBack()
    : xdi_(rs::XDI.get()), ydi_(rs::YDI.get()), mode_(rs::O_PRG.get()), screen_(xb::saveScreen(0, 0, 24, 79)) {}

// Put back in the same pieces whatever path leaves the report, including early returns.
StateBack::~StateBack() {
    rs::XDI.set(xdi_);
    rs::YDI.set(ydi_);
    rs::O_PRG.set(mode_);
    xb::restScreen(0, 0, 24, 79, screen_);
}

// Sets the named public memory variable; the print layouts read their fields (HDR, PL1, P3 and so
// on) through these.
void putPublic(const char* name, Value v) { xb::Var(name).setPublic(std::move(v)); }

namespace {

// The firm tables the reports read, closed while the firms of a consolidation are read from their
// own folders (a table held open would be read in place of the other firm's) and opened again
// from the open firm's folder, in the same areas, orders and records, afterwards.
class FirmTablesAside {
public:
    // For every listed table open in some area, records the area, alias, file, index order, record
    // and each index bag, then closes it; the folder is taken from XDI at this moment.
    FirmTablesAside() : folder_(xb::rtrim(rs::XDI.text())) {
        const int here = xb::currentArea();
        static const char* const kTables[] = {"btemp",    "pbtemp", "bpaid",   "trans",   "master",
                                              "customer", "area",   "nara1",   "cash1",   "cash2",
                                              "bills",    "pbills", "product", "sysfirm", "forms"};
        for (const char* t : kTables) {
            const int area = xb::areaOf(t);
            // areaOf gives 0 for a table not open, which is left alone.
            if (area == 0) continue;
            xb::dbSelectArea(area);
            Held h{area, xb::aliasName(area), t, {}, xb::indexOrd(), xb::recNo()};
            // Bags are taken from order 1 up, so reopening sets them in the same sequence and
            // dbSetOrder picks the same order number.
            for (int i = 1; i <= xb::ordCount(); ++i) h.bags.push_back(xb::ordBagName(i));
            xb::dbCloseArea();
            held_.push_back(std::move(h));
        }
        if (here) xb::dbSelectArea(here);
    }
    // Tables reopen from folder_, the open firm's folder captured when they were closed, not from
    // XDI as it stands now.
    ~FirmTablesAside() {
        const int here = xb::currentArea();
        for (const Held& h : held_) {
            // An area taken meanwhile (a work table opened while the firms were read) is kept:
            // the table goes to a free area.
            const bool taken = !xb::aliasName(h.area).empty();
            if (!taken) xb::dbSelectArea(h.area);
            // A table that cannot be opened again is skipped along with its indexes, order and
            // record.
            if (!xb::dbUseArea(taken, folder_ + "\\" + h.file, h.alias)) continue;
            for (const std::string& bag : h.bags) xb::dbSetIndex(folder_ + "\\" + bag);
            xb::dbSetOrder(h.order);
            xb::dbGoTo(h.rec);
        }
        if (here) xb::dbSelectArea(here);
    }
    FirmTablesAside(const FirmTablesAside&) = delete;
    FirmTablesAside& operator=(const FirmTablesAside&) = delete;

private:
    // One closed table: where it was, under which alias and file, its index bags, and its order
    // and record to return to.
    struct Held {
        int area;
        std::string alias, file;
        std::vector<std::string> bags;
        int order;
        uint32_t rec;
    };
    std::string folder_;
    std::vector<Held> held_;
};

// The built-in list in the viewer: one vcash row a line.
void view(const std::vector<std::string>& lines, const std::string& title) {
    // The rows first, numbered in FLINK, then the index over them all.
    if (!openWorkTable("vcash",
                       {{"PART", 'C', 100, 0},
                        {"CRAT", 'N', 14, 2},
                        {"DRAT", 'N', 14, 2},
                        {"VDE", 'C', 8, 0},
                        {"FLINK", 'C', 20, 0},
                        {"VTR", 'C', 8, 0}},
                       "vcash", "FLINK", true))
        return;
    // Each row made as the bytes of a record and added whole.
    const xb::FieldSlice part = xb::fieldSlice("PART"), flink = xb::fieldSlice("FLINK");
    // A blank buffer the size of a record; each line overwrites PART and FLINK, and every other
    // field stays blank.
    std::string row(size_t(xb::recSize()), ' ');  // each row fills the same fields
    long n = 0;
    char number[24];
    for (const std::string& l : lines) {
        part.putText(row, l);
        // FLINK takes the running number right-aligned in ten characters, e.g. the third line
        // gives "         3", so the text index on FLINK keeps the lines' order.
        flink.putText(row, std::string_view(number, size_t(std::snprintf(number, sizeof number, "%10ld", ++n))));
        // A failed append ends the view without showing anything.
        if (!xb::dbAppendRecord(row)) return;
    }
    if (!indexWorkTable("vcash", "vcash", "FLINK")) return;
    xb::dbCommit();
    xb::dbGoTop();
    // The title carries the run date after the given title and date.
    SVIEW("l", title + " Run Date:" + xb::dtoc(xb::today()), "");
}

// The built-in list printed in two columns of 60 rows a page: the head "aa6", each row of the
// two columns "aa7" (PL1 and PL2), "Contd." at column 70 when a page follows.
void printLines(const std::vector<std::string>& lines, const std::string& title) {
    // 60 rows a column, two columns, so a page takes up to 120 lines.
    constexpr size_t kRows = 60;
    putPublic("KP_TITLE", Value::str(title));
    prs::PG.setPublic(Value::num(1));
    std::string font = "A";
    bool abort = false;
    auto heading = [&](const char* key, double& row) {
        putPublic("HDR", Value::str(key));
        PHEAD(false, font, 80, row, abort);
    };
    for (size_t at = 0; at < lines.size(); at += 2 * kRows) {
        // Every page after the first ejects and raises PG before its head.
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
        // "Contd." is printed only when lines remain beyond this page's 120.
        if (at + 2 * kRows < lines.size()) {
            xb::printerPos(int(row), 70);
            xb::printerOut("Contd.");
        }
    }
}

// The folder a consolidation reads a firm from: the firm's own under the data root, or "\dos\"
// + its folder on the data root's drive when the firm setting CCH4 is "0" and that folder holds
// the firm's master table.
std::string consolidatedFolder(char letter) {
    // A firm with no folder, or a CCH4 other than "0", reads from the firm's own folder.
    const std::string folder = firmFolder(letter);
    if (folder.empty() || xb::alltrim(rs::CCH4.text()) != "0") return folder;
    const std::string root = folders::zdi();
    // The drive is taken from the data root when it starts with a letter and colon; otherwise the
    // path starts at "\dos\".
    const std::string drive = root.size() >= 2 && root[1] == ':' ? root.substr(0, 2) : std::string();
    // The last part of the firm folder is kept, e.g. root "D:\acc" and folder "D:\acc\f1" give
    // "D:\dos\f1"; a folder with no backslash is kept whole.
    const std::string dos = drive + "\\dos\\" + folder.substr(folder.rfind('\\') + 1);
    const std::filesystem::path master = xb::hostPath(dos + "\\master.dbf");
    std::error_code ec;
    // An error while checking counts as no master table, falling back to the firm's own folder.
    return !master.empty() && std::filesystem::exists(master, ec) ? dos : folder;
}

}  // namespace

bool eachFirm(const std::string& firms, const std::function<bool(char letter)>& read) {
    // Without firms the open firm is read once under the first letter of XVN; an empty XVN passes
    // letter 0, which the caller treats as no firm letter.
    if (firms.empty()) return read(xb::left(xb::alltrim(rs::XVN.text()), 1).c_str()[0]);
    // XDI is pointed at each firm's folder in turn and put back before the inner block ends, so
    // the open firm's tables reopen with XDI already restored.
    const Value xdi = rs::XDI.get();
    bool any = false, left = false;
    {
        FirmTablesAside aside;
        for (const char letter : firms) {
            const std::string folder = consolidatedFolder(letter);
            // A firm whose folder is missing or has no master.dbf is reported and skipped; the
            // others are still read.
            if (folder.empty() || !std::filesystem::exists(xb::hostPath(folder + "\\master.dbf"))) {
                BWARN(23, "Firm folder not found : " + folder + ":Press any key to acknowledge");
                continue;
            }
            rs::XDI.set(Value::str(folder));
            if (!read(letter)) {
                left = true;
                break;
            }
            any = true;
        }
        rs::XDI.set(xdi);
    }
    // True only when at least one firm was read and read never asked to stop.
    return any && !left;
}

// The MASTER pick list (list 1) marks records; count below zero, or a positive count with no
// records returned, means every account.
bool pickAccounts(std::vector<std::string>& codes, bool& all) {
    areas::OpenIfNeeded m("MASTER", "mce");
    std::vector<uint32_t> recs;
    int count = 0;
    {
        areas::Keep keep;
        keep.select("MASTER");
        WIND4(1, count, "", &recs);
    }
    // Esc is detected from the last key after the list closes.
    if (xb::lastKey() == xb::K_ESC) return false;
    all = count < 0 || (count > 0 && recs.empty());
    areas::Keep keep;
    if (!all && keep.select("MASTER"))
        for (uint32_t r : recs) {
            xb::dbGoTo(r);
            // A returned record that lands past the end is skipped; each other record adds its
            // trimmed MCE code.
            if (!xb::eof()) codes.push_back(ftextTrim("MCE"));
        }
    return true;
}

// YMDATE1 and YMDATE2 carry the period to the list's gather, and list 32 is used for purchases, 31
// for sales; a negative count clears recs so that every bill is taken.
bool pickBills(bool purchase, const std::string& start, const std::string& last, std::vector<uint32_t>& recs) {
    // The list reads the bill lines and bottom rows of the bills it takes.
    areas::OpenIfNeeded bills(purchase ? "PBTEMP" : "BTEMP", purchase ? "pbde" : "bde"),
        lines(purchase ? "PBILLS" : "BILLS", purchase ? "pbbn" : "bbn"), nara("NARA1", "nara1");
    putPublic("YMDATE1", Value::str(start));
    putPublic("YMDATE2", Value::str(last));
    int count = 0;
    recs.clear();
    WIND4(purchase ? 32 : 31, count, "", &recs, true);  // gather reads the bills of the period
    if (xb::lastKey() == xb::K_ESC) return false;
    if (count < 0) recs.clear();
    return true;
}

// Output 2 goes straight to the viewer; 1 and 3 print between OPRINT("0") and OPRINT("1"), with
// SCN1 marking disk output so DVIEW shows the file afterwards, and SCN1 is cleared at the end.
bool showLines(const std::vector<std::string>& lines, int output, const std::string& date, const std::string& title) {
    if (output == 2) {
        view(lines, title + date);
        return true;
    }
    std::string file;
    if (output == 3) {
        bool disk = false;
        std::string control, pdf;
        DISKF(file, disk, control, pdf, "PENDING");
        if (!disk) return false;
        rs::MFNAME.set(Value::str(file));
        rs::SCN1.set(Value::logic(true));
    } else {
        rs::SCN1.set(Value::logic(false));
    }
    OPRINT("0");
    printLines(lines, title + date);
    OPRINT("1");
    if (rs::SCN1.isTrue()) DVIEW(file);
    rs::SCN1.set(Value::logic(false));
    return true;
}

}  // namespace detail

using namespace detail;

// StateBack is declared first so that its destructor restores the state on every return below.
void KRPRG10() {
    StateBack back;
    rs::O_PRG.setPublic(Value::str("u"));
    Value menu = Value::array();
    const char* const kinds[] = {"BILLS (New format)", "BILLS (Old format)", "TAX FORMS         "};
    // Each menu item is "row|col|text|", rows 8 to 10 at column 30.
    for (int i = 0; i < 3; ++i) menu.a().items.push_back(Value::str(std::to_string(8 + i) + "|30|" + kinds[i] + "|"));
    BOX(7, 28, 11, 50);
    // 0 means Esc, 2 the old format, 3 tax forms.
    const int kind = MENUCH(menu, 1, false);
    if (kind == 0) return;
    if (kind == 2) {
        KRPRG10B();
        return;
    }
    BOX(7, 28, 9, 50);
    // form 1 is the statement and 2 the list; "020" is the statement's format key and "019" the
    // list's.
    const int form = across(8, 30, {"Stmt.", "List "}, 2);
    if (form == 0) return;
    if (kind == 3) {
        taxForms(form == 2);
        return;
    }
    std::string key = form == 1 ? "020" : "019";
    // RFORMAT may replace key; an empty key sends control to VR00, and "DEFAULT" or "DEF" selects
    // the built-in list.
    RFORMAT(key, true);
    if (key.empty()) {
        VR00();
        return;
    }
    const bool builtIn = key == "DEFAULT" || key == "DEF";
    Dialog d;
    if (!ask(d)) return;
    bool ageWise = false;
    // The age-wise question is asked only for the built-in list.
    if (builtIn) ageWise = xb::upper(BWARN(23, "Press <Y> for age-wise balances")) == "Y";

    Options o;
    o.start = xb::dateToDtos(d.start.j());
    o.last = xb::dateToDtos(d.last.j());
    o.lastCr = xb::dateToDtos(d.lastCr.j());
    o.due = xb::dateToDtos(d.due.j());
    // The 1-based choice maps to Sequence from 0, e.g. Dalal-wise (2) becomes Sequence(1).
    o.sequence = Sequence(d.sequence - 1);
    o.dueDateAge = d.pendency == 2;
    o.payables = d.status == 2;
    o.today = xb::today();
    std::string firms;
    // Consolidation needs XCONS1 to succeed with at least one firm; a single firm is read from its
    // own folder but not flagged as consolidated.
    if (d.consolidation == 2 && (!XCONS1(firms) || firms.empty())) return;
    o.consolidated = firms.size() > 1;
    std::vector<Bill> bills;
    bool written = false;
    const bool read = eachFirm(firms, [&](char letter) {
        // A blank or zero letter leaves o.firm empty.
        o.firm = letter == ' ' || letter == 0 ? std::string() : std::string(1, letter);
        std::vector<uint32_t> picked;
        if (!pickBills(o.payables, o.start, o.last, picked)) return false;
        // An empty pick means every bill; o.picked is cleared after gather since it points at this
        // call's local vector.
        o.picked = picked.empty() ? nullptr : &picked;
        WARN(23, "Processing ");
        std::vector<Bill> some = gather(o);
        o.picked = nullptr;
        // writeUnpaid is told whether an earlier firm already wrote, so it gets false for the
        // first firm only; a failure stops every later firm.
        if (!writeUnpaid(some, written)) return false;
        written = true;
        bills.insert(bills.end(), std::make_move_iterator(some.begin()), std::make_move_iterator(some.end()));
        return true;
    });
    // Nothing is shown unless every firm read completed and something was written.
    if (!read || !written) return;
    // One firm's bills come sorted; those of a consolidation are put in order of their sort keys.
    auto bySeq = [](const Bill& a, const Bill& b) { return a.seq < b.seq; };
    // stable_sort keeps each firm's own order among equal keys.
    if (!std::is_sorted(bills.begin(), bills.end(), bySeq)) std::stable_sort(bills.begin(), bills.end(), bySeq);
    putPublic("KP_START", Value::date(d.start.j()));
    putPublic("KP_LAST", Value::date(d.last.j()));
    putPublic("KP_LASTCR", Value::date(d.lastCr.j()));
    putPublic("KP_SEQ", Value::str(std::to_string(d.sequence)));

    if (builtIn) {
        ListStyle style;
        style.ageWise = ageWise;
        style.dalal = o.sequence == Sequence::DalalWise;
        // TCB holds the total with two decimals for the viewer.
        rs::TCB.setPublic(Value::num(pendingTotal(bills), 2));  // the viewer's totals band
        showLines(builtInLines(bills, limitsInUse(), style), d.output, xb::dtoc(d.last.j()));
        return;
    }
    // Output 3 asks for a disk file, 2 writes PENDING.TXT in the work folder YDI for viewing, 1
    // prints with SCN1 off; A_PRINT3 then runs the chosen format.
    if (d.output == 3) {
        bool disk = false;
        std::string file, control, pdf;
        DISKF(file, disk, control, pdf, "PENDING");
        if (!disk) return;
        rs::MFNAME.set(Value::str(file));
        rs::SCN1.set(Value::logic(true));
    } else if (d.output == 2) {
        // A format is viewed through a file of the work folder.
        rs::MFNAME.set(Value::str(xb::rtrim(rs::YDI.text()) + "\\PENDING.TXT"));
        rs::SCN1.set(Value::logic(true));
    } else {
        rs::SCN1.set(Value::logic(false));
    }
    A_PRINT3(key);
}

}  // namespace kx::pending
