// The disk-file dialogue.
#include "print/diskf.h"

#include "core/auditlog.h"
#include "core/folders.h"
#include "core/locking.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/tables.h"
#include "core/workareas.h"
#include "runtime/dbf/dbf.h"
#include "runtime/out/printer.h"
#include "runtime/term/keys.h"
#include "runtime/term/screen.h"
#include "runtime/value/strings.h"
#include "ui/pickers.h"
#include "ui/ui.h"

namespace kx {

namespace {

// Runs the disk-file dialogue that asks for a print file's folder, name and type, then sets the
// file's names and the PCONTROL setting. DISKF moves through three steps in a loop: folder, name,
// then type. Esc from a later step goes back one step, and Esc on the folder leaves. Only after
// the type is picked does it write the folder into the customer table's "tpath" row through
// saveFolder and empty the dvfile viewer table. storedFolder reads that same row by seeking in
// order 1, so the folder is offered again next time. pDISKF exposes DISKF as the DISKF procedure.
const char* const kPathRow = "tpath";

// The stored folder of the "tpath" settings row ("" while there is none: the row is made when a
// folder is first saved, so that a cancelled dialogue writes nothing).
std::string storedFolder() {
    // When no work area holds customer, it is opened from the xdi folder; if that open fails, the
    // empty folder is returned.
    if (xb::areaOf("customer") == 0 &&
        !openTable(0, folders::xdi() + "\\customer", "customer", {folders::xdi() + "\\ccc"}))
        return {};
    areas::Keep keep;
    keep.select("customer");
    xb::dbSetOrder(1);
    // A missing row means no folder was ever saved, so the dialogue offers a blank path.
    if (!xb::dbSeek(xb::Value::str(kPathRow), 0)) return {};
    const xb::Value v = xb::fieldGet("CA4");
    // A CA4 value that is not a string also counts as no folder.
    return v.isStr() ? xb::alltrim(v.s()) : std::string();
}

// Writes the folder into the "tpath" row under its record lock (appended under the table lock,
// looked for again there, when missing).
void saveFolder(const std::string& folder) {
    areas::Keep keep;
    // Nothing is written if customer cannot be selected, for example when storedFolder failed to
    // open it.
    if (!keep.select("customer")) return;
    xb::dbSetOrder(1);
    if (!xb::dbSeek(xb::Value::str(kPathRow), 0)) {
        FILELOCK();
        // Seeking again under the table lock catches a row appended by another user between the
        // first seek and the lock, so the row is never added twice.
        if (!xb::dbSeek(xb::Value::str(kPathRow), 0)) {
            ADDREC();
            xb::fieldPut("CCC", xb::Value::str(kPathRow));
            xb::fieldPut("CA4", xb::Value::str(folder));
            xb::dbCommit();
            UN_LOCK();
            return;
        }
        // The row turned up meanwhile, so the table lock is dropped and the found row is updated
        // below under a record lock.
        UN_LOCK();
    }
    RECLOCK();
    xb::fieldPut("CA4", xb::Value::str(folder));
    xb::dbCommit();
    UN_LOCK();
}

// Accepts only upper-case letters, digits and underscore. DISKF upper-cases the name first, so
// "inv_01" passes as "INV_01", while "A-1", "A 1" and a blank name fail.
bool validName(const std::string& name) {
    if (name.empty()) return false;
    for (char c : name)
        if (std::string("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_").find(c) == std::string::npos) return false;
    return true;
}

// Closes dvfile if it is open, then reopens it from the ydi folder and zaps it, so the viewer
// starts with no rows; the table is left closed either way.
void emptyViewerTable() {
    const std::string file = folders::ydi() + "\\dvfile";
    areas::Keep keep;
    if (xb::areaOf("dvfile") != 0) {
        keep.select("dvfile");
        xb::dbCloseArea();
    }
    if (openTable(0, file, "dvfile", {}, false)) {
        xb::dbZap();
        xb::dbCloseArea();
    }
}

}  // namespace

std::string printFolder() { return storedFolder(); }

bool askFileKind(int row, int col, std::string& choice) {
    SpcCall c;
    c.options = {"PRN", "TXT", "CSV", "PDF"};
    c.row = row;
    c.col = col;
    c.count = 4;
    c.help = "Pickup option to select extension of file,To select= \x11\xd9";
    // Only a single digit "0".."3" is kept as the opening choice; "" or "5", for example, opens on
    // "0" (PRN).
    c.choice = choice.size() == 1 && choice[0] >= '0' && choice[0] <= '3' ? choice : "0";
    SPC(c);
    if (c.esc) return false;
    choice = c.choice;
    return true;
}

void DISKF(std::string& file, bool& disk, std::string& control, std::string& pdfName, const std::string& proposed) {
    xb::setPrint(false);
    xb::setDevice("SCREEN");
    xb::setConsole(true);
    // Output goes back to the screen and pending keys are dropped, so stale keystrokes cannot feed
    // the prompts.
    xb::clearTypeahead();
    disk = true;
    BOX(11, 20, 15, 65);
    xb::dispOutAt(12, 22, "Path           :");
    xb::dispOutAt(13, 22, "File Name      :");
    xb::dispOutAt(14, 22, "File Type :");
    xb::Value folder = xb::Value::str(xb::padr(storedFolder(), 20));
    // The proposed name is upper-cased and cut to 8, so "invoicelist" is offered as "INVOICEL".
    xb::Value name = xb::Value::str(xb::padr(xb::left(xb::upper(proposed), 8), 8));
    std::string choice = "0";
    int step = 0;
    bool firstPass = true;
    // On success step goes 0, 1, 2 and then 3, which ends the loop; only Esc at step 0 leaves
    // without a file.
    while (step < 3) {
        if (step == 0) {
            // The stored folder is taken at once; stepping back comes here to change it.
            if (firstPass && xb::lastKey() != xb::K_ESC) xb::keyboard("\r");
            firstPass = false;
            WARN(23, "Enter directory path  where file should be saved,DOS convention permissible");
            GetsField f;
            f.row = 12;
            f.col = 40;
            GETS(folder, f);
            // Leaving here saves nothing and leaves file, control and pdfName as they were.
            if (f.esc) {
                disk = false;
                return;
            }
            const std::string dir = xb::alltrim(folder.s());
            // A true result from CREATEDIR is treated as failure. A blank folder is not created,
            // and the file name then has no folder prefix.
            if (!dir.empty() && CREATEDIR(dir)) {
                WARN(23, "Folder " + dir + " cannot be made");
                disk = false;
                return;
            }
            step = 1;
        } else if (step == 1) {
            WARN(23, "Enter file name DOS convention permissible");
            GetsField f;
            f.row = 13;
            f.col = 40;
            GETS(name, f);
            if (f.back || f.esc) {
                step = 0;
                continue;
            }
            const std::string n = xb::upper(xb::alltrim(name.s()));
            // The cleaned name is written back into the field, so a refused name shows again
            // upper-cased and trimmed when the step repeats.
            name = xb::Value::str(xb::padr(n, 8));
            if (!validName(n)) {
                BWARN(23, "Invalid file name" + rs::GM.text());
                continue;
            }
            step = 2;
        } else {
            if (!askFileKind(14, 40, choice)) {
                step = 1;
                continue;
            }
            step = 3;
        }
    }
    std::string dir = xb::alltrim(folder.s());
    saveFolder(dir);
    control = choice;
    rs::PCONTROL.set(xb::Value::str(choice));
    // PDF (choice "3") is written as a .prn file, and pdfName carries the .pdf name. For example,
    // folder "C:\OUT", name "INV01" and choice "2" give file "C:\OUT\INV01.csv" and pdfName
    // "C:\OUT\INV01.pdf".
    static const char* const kExt[] = {".prn", ".txt", ".csv", ".prn"};
    const std::string base = (dir.empty() ? std::string() : dir + "\\") + xb::alltrim(name.s());
    file = base + kExt[choice[0] - '0'];
    pdfName = base + ".pdf";
    // The file itself is made whole when the print closes (OPRINT): until then an earlier file
    // of the name stays as it was.
    WARN(23, "Making DISK FILE " + file + " Please wait!");
    emptyViewerTable();
}

namespace {

// Arguments 0 to 3 are file, disk, control and pdf name, and all four are written back into a. No
// proposed name is passed, so the name field opens blank.
xb::Value pDISKF(xb::Args& a) {
    std::string file = a.text(0), control = a.text(2), pdf = a.text(3);
    bool disk = a.logic(1);
    DISKF(file, disk, control, pdf);
    a[0] = xb::Value::str(file);
    a[1] = xb::Value::logic(disk);
    a[2] = xb::Value::str(control);
    a[3] = xb::Value::str(pdf);
    return xb::Value::logic(disk);
}

const xb::ProcDef kDiskfProcDefs[] = {
    {"DISKF", pDISKF, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

const xb::ProcTable kDiskfProcs = kDiskfProcDefs;

}  // namespace kx
