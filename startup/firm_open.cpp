// Firm opening at start-up: MOPRG1 and the steps that ask or refuse.
#include "startup/firm_open.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "core/copies.h"
#include "core/exit.h"
#include "core/firm.h"
#include "core/firm_internal.h"
#include "core/formulas_areas.h"
#include "core/inuse.h"
#include "core/runstate_firm.h"
#include "runtime/dbf/dbf.h"
#include "runtime/err/error.h"
#include "runtime/sys/files.h"
#include "runtime/sys/paths.h"
#include "runtime/term/keys.h"
#include "runtime/term/screen.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "runtime/vars/procs.h"
#include "startup/login.h"
#include "startup/procs.h"
#include "ui/browse.h"

namespace kx {

using firm::box;
using firm::message;
using xb::Value;

namespace {

constexpr int kSysmainArea = 36;
constexpr int kSysfirmArea = 9;  // "i"

// A date value comes back as its "yyyymmdd" text and a string as it stands, trimmed; any other
// kind gives "", which DCHECK reads as no year end and so skips its date test.
std::string dtosOf(const Value& v) { return v.isDate() ? xb::dateToDtos(v.j()) : xb::alltrim(v.isStr() ? v.s() : ""); }

// The step number stays on row 23, so an opening that stops shows how far it got.
void stage(int n) { message(23, "Stage:-" + std::to_string(n)); }

// True for arg "Y" in either case and with blanks around it, or when C_LINE holds any non-blank
// text; e.g. arg " y " gives true, while arg "N" with an empty C_LINE gives false.
bool handOverRun(std::string_view arg) {
    return xb::upper(xb::alltrim(arg)) == "Y" || !xb::alltrim(rs::C_LINE.text()).empty();
}

// The "I M P O R T A N T !" box of a machine without a PDF printer; true on "Y".
bool askProceedWithoutPdf() {
    // The region under the box is saved so that the screen can be put back when the answer is "Y".
    const std::string saved = xb::saveScreen(7, 4, 16, 75);
    xb::dispBox(7, 4, 16, 75, 2);
    xb::clearArea(8, 5, 15, 74);
    xb::dispOutAt(8, 5, xb::padc("I M P O R T A N T !", 70));
    xb::dispOutAt(10, 6, "No PDF writer installed on this computer,For Windows7 and above");
    xb::dispOutAt(11, 6, "download a PDF printer driver (such as doPDF) from its maker's site");
    xb::dispOutAt(12, 6, "and install the driver before running KovraMorvex.");
    xb::dispOutAt(14, 6, "Press  <Y> to proceed without PDF creation of outputs.");
    int k = 0;
    // Codes outside 1 to 254 are passed over, so the box waits for a plain character key.
    do {
        k = xb::inkey(0);
    } while (k < 1 || k > 254);
    const bool yes = k == 'Y' || k == 'y';
    if (yes) xb::restScreen(7, 4, 16, 75, saved);  // on any other answer the program ends
    return yes;
}

}  // namespace

// --- the machine probe ------------------------------------------------------------------------

namespace {

// MOPRG1 looks for this prefix at the start of the probe's reason, and shows a full disk as it
// stands instead of under "Machine probe failed".
constexpr std::string_view kDiskFull = "Disk full: ";

// The full disk of a folder said with the room left on it.
std::string diskFullText(const std::string& folder) {
    std::error_code ec;
    // With an error_code the call does not throw; a failure shows "unknown". available / 1024
    // gives KB, e.g. 2,097,152 bytes read "2048 KB".
    const std::filesystem::space_info room = std::filesystem::space(xb::hostPath(folder), ec);
    const std::string free = ec ? std::string("unknown") : std::to_string(room.available / 1024) + " KB";
    return std::string(kDiskFull) + "nothing can be written in " + folder + " (free room " + free + ")";
}

}  // namespace

std::string probeMachine(std::string* why) {
    message(23, "Executing external fenwick.exe,plz wait a little!");
    // The probe's file is this copy's own: copies opening a firm together never read or erase
    // each other's answer.
    const std::string file = folders::ydi() + "\\fenwick" + std::to_string(::getpid()) + ".txt";
    // Erasing first means that a file found after the run can only have been written by this run.
    xb::fErase(file);
    std::string failed;
    bool ran = runOutside("fenwick.exe", {file}, &failed, true);
    xb::clearArea(23, 0, 23, xb::kCols - 1);
    // A run that reports success but leaves no file counts as failed, with a reason of its own.
    if (ran && !xb::fileExists(file)) {
        ran = false;
        failed = "fenwick.exe wrote no answer into " + file;
    }
    std::string text = ran ? xb::memoRead(file) : std::string();
    // The file is erased after it is read, whatever the outcome, so no answer lingers in the work
    // folder.
    xb::fErase(file);
    // The probe's answer always holds its "|": an empty file is a write that failed, which here
    // is a full disk, never a missing runtime.
    if (ran && text.empty()) {
        ran = false;
        failed = diskFullText(folders::ydi());
    }
    if (why) *why = ran ? std::string() : failed;
    // Line breaks become blanks so that the split on "|" sees a single line; e.g.
    // "3.5\r\n|PDF\r\n" gives the version "3.5" and PDFDRIVER "PDF", each trimmed.
    for (char& c : text)
        if (c == '\r' || c == '\n') c = ' ';
    const auto parts = split(text, '|');
    const std::string version = xb::alltrim(parts[0]);
    // PDFDRIVER is "" when the answer has no second field; MOPRG1 tests it to decide whether to
    // ask about going on without a PDF printer.
    rs::PDFDRIVER.set(xb::Value::str(parts.size() > 1 ? xb::alltrim(parts[1]) : std::string()));
    return version;
}

std::string listSysmainRows(std::string_view code, std::string_view title, int count) {
    // The browser starts from the first row that passes the filter the caller set.
    xb::dbGoTop();
    ViewCall list;
    list.fl = std::string(code);
    list.mes1 = std::string(title);
    list.mes2 = "<Exit>";
    list.v1 = Value::str("");
    list.co = "vn";
    // The box is the row count plus 6 high, capped at 22; e.g. 5 firms give 11 and 30 firms give
    // 22.
    list.mbr = std::min(count + 6, 22);
    VIEW(list);
    // A row counts as chosen only when the browser left prg empty and the table is not at its end;
    // VN is read before the filter is cleared, while the chosen record is still current.
    const bool chosen = xb::alltrim(list.prg).empty() && !xb::eof();
    const std::string vn = chosen ? ftext("VN") : std::string();
    xb::dbClearFilter();
    return vn;
}

std::string firmListFilter() {
    // Only firm rows pass (VN starting "c"), and when TFIRMS is not empty only those whose second
    // letter appears in it, compared in upper case; e.g. TFIRMS "ab" lets "cA" and "cb" through
    // and hides "cC".
    return "LEFT(VN,1)==\"c\" .AND. (EMPTY(M->TFIRMS) .OR. UPPER(SUBSTR(VN,2,1)) $ UPPER(M->TFIRMS))";
}

bool chooseFirm() {
    std::string xvn = xb::alltrim(rs::XVN.text());
    // XVN "0" or blank means that no firm has been named yet, so the list is shown.
    if (xvn == "0" || xvn.empty()) {
        xb::dbSetFilter(firmListFilter());
        int count = 0;
        // One walk over the filtered table counts the firms, and the count sizes the list box.
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) ++count;
        if (count >= 1) xb::keyPut(xb::K_DOWN);
        const std::string key = listSysmainRows("9", "Select Business Unit", count);
        if (key.empty()) return false;
        xvn = key;
    } else if (!(xvn.size() == 2 && xvn[0] == 'c')) {
        xvn = "c" + xvn.substr(0, 1);
    }
    bool found = false;
    Value key = Value::str(xvn);
    // XVN takes the key as PFND leaves it when the row is found, else the built key, so it holds
    // the "c" form either way.
    PFND(found, key);
    rs::XVN.set(xb::Value::str(found ? key.s() : xvn));
    return found;
}

void DCHECK() {
    const std::string x = folders::xdi();
    {
        areas::Keep keep;
        bool old = false;
        if (openTable(0, x + "\\area", "area_chk")) {
            // An area table without the HDFLAG field holds data of the older structure, and the
            // firm is refused until it has been restructured.
            old = xb::fieldPos("HDFLAG") == 0;
            xb::dbCloseArea();
        }
        if (old) {
            box(23, "Execute restructure from dorvu.exe for this firm");
            firm::quitPlain();
        }
    }
    const std::string last = dtosOf(rs::DATE2.value());
    struct Check {
        const char* table;
        const char* index;
        const char* field;
    };
    for (const Check& c :
         {Check{"btemp", "bde", "BDE"}, Check{"pbtemp", "pbde", "BDE"}, Check{"trans", "tde1", "TDE"}}) {
        areas::Keep keep;
        // A table that cannot be opened is passed over, not refused.
        if (!openTable(0, x + "\\" + c.table, std::string(c.table) + "_chk", {x + "\\" + c.index})) continue;
        xb::dbGoBottom();
        // The last record in the date order holds the latest entry date, and one after the year's
        // last date counts as damage. The text comparison works because both sides are "yyyymmdd".
        // An empty table or an unknown year end passes.
        const bool damaged = !xb::eof() && !last.empty() && xb::alltrim(ftext(c.field)) > last;
        // The record number is taken before the table closes, so that the message can name it.
        const uint32_t rec = xb::recNo();
        xb::dbCloseArea();
        if (damaged) {
            box(23, "Damaged record in " + x + "\\" + c.table + " at record no.: " + std::to_string(rec) +
                        "<Y>=To remove recs");
            QUIT0("1");
        }
    }
    // The in-use registration runs with sysmain selected again on the firm row.
    xb::dbSelectArea(kSysmainArea);
    registerInUse();
}

// --- MOPRG1 ---------------------------------------------------------------------------------

void MOPRG1(std::string_view arg) {
    const bool handOver = handOverRun(arg);
    // 1. sysmain.
    stage(1);
    xb::dbSelectArea(kSysmainArea);
    // Closing an earlier sysmain lets openSysmain open it afresh, as on a change of firm.
    if (xb::used()) xb::dbCloseArea();
    // The mouse switches start at their defaults; step 12 replaces them only when the firm row
    // holds all three parts.
    rs::M_MOVE.set(xb::Value::str("0"));
    rs::M_SELECT.set(xb::Value::str("0"));
    rs::M_DISABLE.set(xb::Value::str("0"));
    rs::W_PTR.set(xb::Value::str(" "));
    rs::MOVEFLG.set(Value::logic(false));
    if (!openSysmain(kSysmainArea)) {
        fileError(xb::EG_OPEN, "USE", folders::zdi() + "\\sysmain.dbf");
        firm::quitPlain();
    }

    // 2. Change of firm: the old firm's entries and service go.
    if (xb::alltrim(rs::CW.text()) == "9") {
        // The old firm's backup settings are split before QUIT0("0") ends its entries. A second
        // field of "1" on the first node stops the backup service, and a failure to stop it only
        // shows a message while the opening goes on.
        const auto old = split(rs::P_BACKUP.text(), '|');
        QUIT0("0");
        if (old.size() > 1 && xb::alltrim(old[1]) == "1" && isFirstNode()) {
            std::string why;
            if (!runOutside("corvel.exe", {"stopservice", " ", "qztservice"}, &why))
                message(23, why + ": the backup service was not stopped");
        }
        if (!openSysmain(kSysmainArea)) firm::quitPlain();
        // XVN "0" makes chooseFirm show the firm list, so the user picks the new firm.
        rs::XVN.set(xb::Value::str("0"));
    }

    // 3. The machine's printer.
    stage(2);
    if (!readPrinterTable()) {
        box(23, "Printer(s) not defined,plz define first in Dorvu->Define Printers");
        xb::cls();
        firm::quitPlain();
    }

    // 4. The .NET runtime and the PDF printer.
    stage(3);
    // A probe that could not run says so: only its answer tells whether the runtime is missing.
    std::string probeFault;
    const std::string runtime = probeMachine(&probeFault);
    if (!probeFault.empty()) {
        box(23, probeFault.rfind(kDiskFull, 0) == 0 ? probeFault : "Machine probe failed: " + probeFault);
        firm::quitPlain();
    }
    if (runtime.empty()) {
        box(23, ".NET FRAMEWORK 3.5 or above IS NOT FOUND,Plz install it first before running KovraMorvex");
        firm::quitPlain();
    }
    // The question about going on without a PDF printer is asked only on a plain start; a
    // hand-over run goes on without one.
    if (xb::alltrim(rs::PDFDRIVER.text()).empty() && !handOver && !askProceedWithoutPdf()) firm::quitPlain();

    // 5, 6. The firm.
    stage(4);
    xb::dbSelectArea(kSysmainArea);
    // On success sysmain stands on the firm row, and the later ftext reads (BACKUP, AUDIT,
    // SETMOUSE) come from that row.
    if (!chooseFirm()) {
        xb::dbCloseAll();
        xb::setColor(rs::COLR1.text());
        xb::cls();
        QUIT0("1");
    }

    // 7. Backup options.
    if (xb::alltrim(ftext("BACKUP")).empty()) {
        box(23, "Plz define Backup Options in ZEB64->Firms Mgmts.->Define BusinessUnit");
        firm::quitPlain();
    }

    // 8, 9. The firm row and its switches.
    stage(5);
    copyFirmRow();
    rs::U_XVN.set(xb::Value::str(rs::XVN.text()));
    setCopyFirm(rs::XVN.text());
    // On a single machine each copy works in a folder of its own, as a LAN node does: two copies
    // never make or hold the same work table.
    if (!folders::onLan()) {
        const std::string own = takeWorkFolder();
        // When no folder of its own can be taken, the copy works in the firm's data folder.
        rs::YDI.set(xb::Value::str(own.empty() ? folders::xdi() : own));
    }
    rs::O_DI.set(xb::Value::str(previousYearFolder()));
    deriveFirmSwitches();

    // 10. Backup settings and the background service.
    stage(6);
    backupSettings(handOver);

    // 11. Audit log.
    const auto bparts = split(xb::alltrim(ftext("BACKUP")), '|');
    if (ftext("AUDIT") == "1") {
        // The log folder is the fourth "|" field of BACKUP, else back_ under the program folder;
        // the file is named "Dt" plus two digits each of today's day, month and year modulo 100.
        std::string folder = bparts.size() > 3 ? xb::alltrim(bparts[3]) : std::string();
        if (folder.empty()) folder = folders::zdi() + "\\back_";
        const int32_t t = xb::today();
        char dmy[16];
        std::snprintf(dmy, sizeof dmy, "%02d%02d%02d", xb::dateDay(t), xb::dateMonth(t), xb::dateYear(t) % 100);
        rs::DATELOG.set(xb::Value::str(folder + "\\Dt" + dmy + ".txt"));
    } else {
        rs::DATELOG.set(xb::Value::str(""));
    }

    // 12. Mouse.
    const auto mouse = split(xb::alltrim(ftext("SETMOUSE")), '|');
    if (mouse.size() == 3) {
        rs::M_MOVE.set(xb::Value::str(mouse[0]));
        rs::M_SELECT.set(xb::Value::str(mouse[1]));
        rs::M_DISABLE.set(xb::Value::str(mouse[2]));
        // A third part of "1" limits input events to the keyboard, which turns the mouse off.
        if (mouse[2] == "1") xb::setEventMask(xb::INKEY_KEYBOARD);
    }

    // 13. The firm on the screen; its record and the firms of the same year.
    stage(7);
    const xb::Value* d1 = rs::DATE1.exists() ? &rs::DATE1.get() : nullptr;
    const xb::Value* d2 = rs::DATE2.exists() ? &rs::DATE2.get() : nullptr;
    // A missing or non-date value leaves its side of YER empty, so YER can be as little as "-".
    const std::string shown2 = d2 && d2->isDate() ? xb::dtoc(d2->j()) : std::string();
    rs::YER.set(xb::Value::str((d1 && d1->isDate() ? std::to_string(xb::dateYear(d1->j())) : std::string()) + "-" +
                               xb::right(shown2, 2)));
    const std::string xvn = xb::alltrim(rs::XVN.text());
    // substr(1) drops the "c", so row 2 shows the firm letter before the firm name, centred.
    xb::dispOutAt(2, 0, xb::padc(xvn.substr(1) + " " + xb::alltrim(rs::CN.text()), xb::kCols));
    xb::dispOutAt(3, 36, rs::YER.text());
    buildYearChains();

    // 14. The user's rights in this firm.
    PASS2B(rs::MUCODE.text(), xvn.substr(1));

    // 15. The code book.
    stage(8);
    const std::string x = folders::xdi();
    if (openTable(kSysfirmArea, x + "\\sysfirm", "sysfirm", {x + "\\sysfirm"})) {
        keepCodeBookLists();
    } else {
        // A code book that cannot be opened raises a file error, but unlike sysmain it does not
        // end the opening here.
        fileError(xb::EG_OPEN, "USE", x + "\\sysfirm.dbf");
    }

    // 16. Data checks and the in-use register.
    stage(9);
    // The data checks and their in-use registration run only on a plain start.
    if (!handOver) DCHECK();

    // 17, 18. Goods heads and year chains.
    stage(10);
    goodsHeads();
    xb::dbSelectArea(kSysmainArea);
    // sysmain returns to the record number kept in I__REC.
    xb::dbGoTo(uint32_t(rs::I__REC.number()));

    // 19. The print-format cache of the work folder.
    stage(11);
    const std::string y = folders::ydi();
    {
        areas::Keep keep;
        if (xb::fileExists(y + "\\cvftemp.dbf") && openTable(0, y + "\\cvftemp", "cvftemp", {}, false)) {
            // The cache is emptied and indexed afresh at every opening, but only when the work
            // folder already has it.
            xb::dbZap();
            xb::dbCreateIndex(y + "\\cvftemp", "FNO+FVN+FNO0");
            xb::dbCloseArea();
        }
    }
    // 20. pathfile of the work folder.
    if (!xb::fileExists(y + "\\pathfile.dbf")) {
        areas::Keep keep;
        if (openTable(0, x + "\\customer", "customer_p")) {
            std::vector<xb::FieldDef> fields;
            for (const auto& f : xb::dbStruct())
                if (xb::upper(f.name) == "CCC" || xb::upper(f.name) == "CA4") fields.push_back(f);
            xb::dbCloseArea();
            if (!fields.empty() && !xb::dbCreate(y + "\\pathfile", fields))
                fileError(xb::EG_CREATE, "CREATE", y + "\\pathfile.dbf");
        }
    }
    xb::dbSelectArea(kSysmainArea);
    xb::clearArea(23, 0, 23, xb::kCols - 1);
}

namespace {

Value pMOPRG1(xb::Args& a) {
    // With no argument, the opening is a plain start ("N").
    MOPRG1(a.text(0, "N"));
    return Value();
}

const xb::ProcDef kFirmOpenProcDefs[] = {
    {"MOPRG1", pMOPRG1, xb::PROC_NOT_FROM_TEXT},
    {"DCHECK", xb::adapt<DCHECK>, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

const xb::ProcTable kFirmOpenProcs = kFirmOpenProcDefs;

}  // namespace kx
