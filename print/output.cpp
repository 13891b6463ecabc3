// The output switch.
//
// Printer kinds (PRNTYPE): "0" and "2" are dot-matrix printers (tear-off feeds, ESC "C" "H", the
// closing form feed); "1" and "3" are desktop printers reached through the print program in its
// modes "1" and "3", written first to the work folder's tempfile.prn. PDF (PCONTROL "3") goes the
// same way and becomes a PDF in DVIEW. The port code chooses LPT1..LPT3 for kind "2" only.
#include "print/output.h"

#include <unistd.h>

#include <filesystem>
#include <utility>

#include "core/folders.h"
#include "core/outside.h"
#include "core/printfiles.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/screenkit.h"
#include "core/tables.h"
#include "core/taxheads.h"
#include "core/workareas.h"
#include "print/section.h"
#include "print/viewer.h"
#include "runtime/dbf/dbf.h"
#include "runtime/out/printer.h"
#include "runtime/sys/files.h"
#include "runtime/sys/paths.h"
#include "runtime/term/keys.h"
#include "runtime/term/screen.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "ui/ui.h"

namespace kx {

namespace {

const xb::Var DIRECTPRN{"DIRECTPRN"}, LASERPRN{"LASERPRN"}, NOEJECT{"NOEJECT"}, MFLN{"MFLN"};

// What OPRINT("0") opened, for OPRINT("1").
struct Open {
    bool open = false;
    bool direct = false;     // straight to the printer (not a file the user asked for)
    bool toTemp = false;     // written to tempfile.prn
    std::string callerFile;  // the file the caller asked for ("" when none)
    std::string passing;     // the name the caller's file is written under until it is whole
    std::string device;      // the printer printed to directly
};
Open gOpen;
// The notice of the last output that went to a file for want of a printer, until it is taken.
std::string gPrinterNotice;
bool gFileMade = true;  // the print file asked for at the last closing was made whole

std::string trimmedOutput(const xb::Var& v) { return xb::alltrim(v.text()); }
bool dotMatrix() { return trimmedOutput(rs::PRNTYPE) == "0" || trimmedOutput(rs::PRNTYPE) == "2"; }
bool desktop() { return trimmedOutput(rs::PRNTYPE) == "1" || trimmedOutput(rs::PRNTYPE) == "3"; }
std::string tempFile() { return folders::ydi() + "\\tempfile.prn"; }

bool sameFile(const std::string& a, const std::string& b) {
    return xb::upper(xb::alltrim(a)) == xb::upper(xb::alltrim(b));
}

// The file a printer name writes to: a port (LPT1..LPT3, PRN) spools to "<port>.PRN" in the
// current folder, any other name is a file (".PRN" added when it has no extension).
std::string printerFileName(const std::string& device) {
    std::string name = xb::upper(xb::alltrim(device));
    if (!name.empty() && name.back() == ':') name.pop_back();
    if (name == "LPT1" || name == "LPT2" || name == "LPT3" || name == "PRN") {
        std::string folder = xb::currentDosFolder();
        if (folder.empty() || folder.back() != '\\') folder += '\\';
        return folder + name + ".PRN";
    }
    const size_t slash = device.find_last_of("\\:");
    const bool hasExtension = device.find('.', slash == std::string::npos ? 0 : slash + 1) != std::string::npos;
    return xb::alltrim(device) + (hasExtension ? "" : ".PRN");
}

bool textKind(const std::string& control) { return control == "1" || control == "2"; }

}  // namespace

bool plainTextOutput() { return rs::SCN1.isTrue() && textKind(trimmedOutput(rs::PCONTROL)); }

void TEARDN(int steps) {
    if (steps <= 0) return;
    if (xb::prow() != 0 && xb::prow() != steps) return;
    for (int i = 0; i < steps; ++i) xb::printerOut("\x1bj$");
}

void TEARUP(int rows) {
    while (xb::prow() < rows) {
        const int row = xb::prow();
        xb::printerOut("\r\n");
        xb::setPrc(row + 1, 0);
    }
}

void CHNGPRINT() {
    const std::string codes = xb::alltrim(rs::MPRNCODES.text());
    if (codes.size() < 2) {
        WARN(23, "Atleast two printers must be defined in dorvu64->define printer");
        return;
    }
    struct Printer {
        std::string code, kind, name, port, font;
    };
    std::vector<Printer> printers;
    {
        areas::Keep keep;
        bool opened = false;
        if (xb::areaOf("sysmain") == 0) {
            if (!openSysmain(0)) return;
            opened = true;
        }
        keep.select("sysmain");
        xb::dbSetOrder(1);
        for (char c : codes) {
            if (c == ',' || c == ' ') continue;
            if (!xb::dbSeek(xb::Value::str(std::string("w") + c), 0)) continue;
            auto f = [](const char* n) { return xb::alltrim(xb::fieldGet(n).s()); };
            printers.push_back({std::string(1, c), f("CH1"), f("VV"), f("VN1"), f("CH4")});
        }
        if (opened) xb::dbCloseArea();
    }
    if (printers.empty()) return;
    BOX(5, 20, 7 + int(printers.size()), 60);
    xb::dispOutAt(5, 22, "SendToPrinter:");
    std::vector<xb::Value> items;
    int current = 1;
    for (size_t i = 0; i < printers.size(); ++i) {
        items.push_back(xb::Value::str(std::to_string(6 + i) + "|22|" +
                                       xb::padr(printers[i].name + ":" + printers[i].code, 36) + "|"));
        if (printers[i].name == xb::alltrim(rs::PRNNAME.text())) current = int(i) + 1;
    }
    int chosen = MENUCH(xb::Value::array(std::move(items)), current, false);
    if (chosen < 1 || chosen > int(printers.size())) chosen = 1;  // Esc takes the first printer
    const Printer& p = printers[size_t(chosen - 1)];
    rs::PRNTYPE.set(xb::Value::str(p.kind.empty() ? std::string(" ") : p.kind));
    rs::PRNNAME.set(xb::Value::str(p.name));
    rs::MPORT.set(xb::Value::str(p.port));
    rs::MPFONT.set(xb::Value::str(p.font.empty() ? std::string("0") : p.font));
    rs::MPRINTER.set(xb::Value::str(p.kind != "2" ? p.name : p.port == "0" ? "LPT1" : p.port == "2" ? "LPT2" : "LPT3"));
}

void LPTCHK() {
    if (trimmedOutput(rs::F_LPT) != "3") return;
    WARN(23, "Select printer port");
    const std::vector<std::string> ports = {"LPT-1", "LPT-2", "LPT-3"};
    const std::string cur = xb::lower(trimmedOutput(rs::P_LPT));
    int pick = cur == "lpt2" ? 2 : cur == "lpt3" ? 3 : 1;
    BOX(10, 30, 14, 50);
    xb::dispOutAt(10, 32, "Printer port:");
    std::vector<xb::Value> items;
    for (int i = 0; i < 3; ++i)
        items.push_back(xb::Value::str(std::to_string(11 + i) + "|34|" + ports[size_t(i)] + "|"));
    const int chosen = MENUCH(xb::Value::array(std::move(items)), pick, false);
    if (chosen >= 1 && chosen <= 3) pick = chosen;
    rs::P_LPT.set(xb::Value::str("lpt" + std::to_string(pick)));
    rs::MPRINTER.set(xb::Value::str("LPT" + std::to_string(pick)));
}

void OPRINT(const std::string& mode) {
    declarePrintRunState();
    if (xb::alltrim(mode) == "0") {
        gOpen = Open{};
        gPrinterNotice.clear();
        const bool toFile = rs::SCN1.isTrue();
        const std::string pc = trimmedOutput(rs::PCONTROL);
        WARN(23, toFile ? "Making print-file " + xb::alltrim(rs::MFNAME.text()) + " Please do not interrupt"
                        : std::string("Printing in progress please do not interrupt"));
        rs::PGBREAK.set(xb::Value::num(trimmedOutput(rs::PRNTYPE) == "1" || pc == "3" ? 50 : 60));
        DIRECTPRN.setPublic(xb::Value::logic(!toFile));
        LASERPRN.setPublic(xb::Value::logic(true));
        std::string target = toFile ? xb::alltrim(rs::MFNAME.text()) : xb::alltrim(rs::MPRINTER.text());
        gOpen.callerFile = toFile ? target : std::string();
        if (!toFile || (desktop() && pc == "0") || pc == "3") {
            if (trimmedOutput(rs::F_ASKPRN) == "1") CHNGPRINT();
            if ((desktop() && pc == "0") || pc == "3") {
                target = tempFile();
                gOpen.toTemp = true;
            } else if (!toFile) {
                target = xb::alltrim(rs::MPRINTER.text());
            }
        }
        gOpen.direct = !toFile;
        if (gOpen.direct && !gOpen.toTemp) gOpen.device = target;
        // A print file asked for is written under a passing name beside it and takes its own
        // name only when whole: a run stopped on the way leaves the earlier file as it was.
        if (toFile && !gOpen.toTemp && !target.empty()) target = gOpen.passing = passingName(target);
        xb::setConsole(false);
        // A printer takes job after job: straight printing adds to what it holds.
        xb::setPrinterTo(target, !toFile && !gOpen.toTemp);
        xb::setDevice("PRINTER");
        xb::setPrint(true);
        xb::setPrc(0, 0);
        gOpen.open = true;
        if (dotMatrix() && gOpen.direct) {
            TEARDN(int(rs::TEARDN.number()));
            if (xb::alltrim(rs::O_PRG.text()) != "f")
                xb::printerOut(
                    "\x1b"
                    "CH");
        }
        return;
    }

    // Closing.
    if (!gOpen.open) return;
    if (dotMatrix() && gOpen.direct) {
        if (xb::prow() < MFLN.number() && !NOEJECT.isTrue()) xb::eject();
        TEARUP(int(rs::TEARLN.number()));
        xb::setPrc(0, 0);
    }
    // No printer port exists here: what went straight to a printer is in a file, and the
    // operator is told which.
    const bool spooled = !gOpen.device.empty() && !xb::printerHostPath().empty();
    xb::setPrint(false);
    xb::setDevice("SCREEN");
    xb::setPrinterTo("");
    xb::setConsole(true);
    xb::clearArea(23, 0, 23, xb::kCols - 1);
    gOpen.open = false;
    if (spooled) {
        gPrinterNotice = "No printer here: the print is in the file " + printerFileName(gOpen.device);
        WARN(23, gPrinterNotice);
    }
    gFileMade = true;
    if (!gOpen.passing.empty()) {
        // A disk file of kind TXT or CSV carries no printer codes.
        const std::string passing = std::exchange(gOpen.passing, {});
        if (textKind(trimmedOutput(rs::PCONTROL))) PRN_REM(passing);
        const int failed = xb::printerWriteError();
        if (failed != 0 || xb::fReplace(passing, gOpen.callerFile) != 0) {
            writeErrorBox(gOpen.callerFile, failed != 0 ? xb::dosErrorOf(failed) : xb::fError());
            gFileMade = false;
            xb::fErase(passing);
        }
    }
    std::string printed = tempFile();
    if (gOpen.toTemp && !gOpen.callerFile.empty() && !sameFile(gOpen.callerFile, printed)) {
        if (const int failed = xb::printerWriteError(); failed != 0) {
            writeErrorBox(gOpen.callerFile, xb::dosErrorOf(failed));
            printed.clear();
            gFileMade = false;
        } else if (xb::copyFiles(printed, gOpen.callerFile) != 1) {
            writeErrorBox(gOpen.callerFile, xb::fError());
            printed.clear();
            gFileMade = false;
        }
    }
    const std::string pc = trimmedOutput(rs::PCONTROL);
    if (gOpen.toTemp && pc == "0" && desktop() && !printed.empty()) {
        std::string why;
        if (!runPagrel(printed, trimmedOutput(rs::PRNTYPE), xb::alltrim(rs::PRNNAME.text()), trimmedOutput(rs::MPFONT),
                       &why))
            WARN(23, why);
    }
    if (gOpen.direct) rs::SCN1.set(xb::Value::logic(false));
}

std::string passingName(const std::string& dosName) {
    const size_t cut = dosName.find_last_of("\\:");
    const std::string folder = cut == std::string::npos ? std::string() : dosName.substr(0, cut + 1);
    const std::string name = cut == std::string::npos ? dosName : dosName.substr(cut + 1);
    return folder + ".~" + name + "." + std::to_string(::getpid());
}

std::string writeErrorText(const std::string& dosName, int dosError) {
    std::string why;
    switch (dosError) {
    case xb::DOSERR_WRITE:
        why = "the disk is full";
        break;
    case xb::DOSERR_ACCESS:
    case xb::DOSERR_WRPROTECT:
        why = "no right to write there";
        break;
    case xb::DOSERR_NOPATH:
    case xb::DOSERR_NOFILE:
        why = "no such folder";
        break;
    default:
        why = "DOS error " + std::to_string(dosError);
    }
    return "Write error: " + xb::alltrim(dosName) + " not written (" + why + "), the earlier file stays";
}

void writeErrorBox(const std::string& dosName, int dosError) {
    const std::string text = writeErrorText(dosName, dosError);
    if (ScreenKit* k = screenKit())
        k->box(23, text);
    else
        BWARN(23, text);
}

bool writeOutsideFile(const std::string& dosName, std::string_view bytes) {
    if (xb::memoWrit(dosName, bytes, false)) return true;
    writeErrorBox(dosName, xb::fError());
    return false;
}

std::string takePrinterNotice() { return std::exchange(gPrinterNotice, {}); }

bool printFileMade() { return gFileMade; }

bool runPagrel(const std::string& file, const std::string& mode, const std::string& printer, const std::string& font,
               std::string* why) {
    return runOutside("pagrel.exe", {file, mode, printer, font}, why, true);
}

bool runViewer(const std::string& program, const std::string& file, bool gst, std::string* why) {
    std::vector<std::string> args = {file};
    if (gst) args.push_back("2");
    // The viewer draws on the console: the terminal leaves its screen mode for the time of the call
    // and shows the saved screen again after it.
    const xb::Backend* shown = xb::screen().backend();
    const bool lend = shown && shown->live();
    if (lend) xb::endTerminal();
    const bool ran = runOutside(program, args, why);
    if (lend) xb::useTerminal();
    return ran;
}

void DVIEW(const std::string& fileIn, bool) {
    rs::SCN1.set(xb::Value::logic(false));
    if (xb::lastKey() == xb::K_ESC) return;
    const std::string file = xb::alltrim(fileIn);
    const std::string pc = trimmedOutput(rs::PCONTROL);
    std::string why;
    if (pc == "3") {
        std::filesystem::path host = xb::hostPath(file);
        std::string pdf = file;
        const size_t dot = pdf.find_last_of(".\\");
        pdf = (dot != std::string::npos && pdf[dot] == '.' ? pdf.substr(0, dot) : pdf) + ".pdf";
        const std::filesystem::path pdfHost = xb::hostPath(pdf);
        // pagrel replaces an earlier PDF only with a whole one and fails when it cannot.
        const bool ran = runPagrel(file, "2", xb::alltrim(rs::PDFDRIVER.text()), trimmedOutput(rs::MPFONT), &why);
        if (ran && !pdfHost.empty() && std::filesystem::exists(pdfHost))
            BWARN(12, pdf + " File stored ,Plz open it by Acrobat pdf reader");
        else
            WARN(23, "PDF file not made: " + (why.empty() ? pdf : why) + "; the print file stays");
        return;
    }
    if (pc == "2") {
        PRN_REM(file);
        WARN(23, "Executing external sarnop.exe,plz wait a little!");
        if (!runViewer("sarnop.exe", file, false, &why)) WARN(23, why);
        rs::MFNAME.set(xb::Value::str(""));
        return;
    }
    if (sameFile(file, viewPrintFile())) {
        // Shown on the screen, a print file reads as text: its printer codes are not shown.
        rs::PCONTROL.set(xb::Value::str("1"));
        OLDVIEW(file, false);
        return;
    }
    if (trimmedOutput(rs::F_EDITOR) == "1") {
        OLDVIEW(file, false);
        return;
    }
    PRN_REM(file);
    WARN(23, "Executing external tolvik.exe,plz wait a little!");
    if (!runViewer("tolvik.exe", file, false, &why)) WARN(23, why);
}

namespace {

xb::Value pDVIEW(xb::Args& a) {
    DVIEW(a.text(0), a.logic(1));
    return xb::Value();
}

// INTT: the interruption hook of printing loops; a started print runs to its end.
xb::Value pINTT(xb::Args& a) {
    a[0] = xb::Value::logic(false);
    return xb::Value::logic(false);
}

const xb::ProcDef kOutputProcDefs[] = {
    {"OPRINT", xb::adapt<OPRINT>, xb::PROC_NOT_FROM_TEXT},
    {"TEARDN", xb::adapt<TEARDN>, xb::PROC_NOT_FROM_TEXT},
    {"TEARUP", xb::adapt<TEARUP>, xb::PROC_NOT_FROM_TEXT},
    {"CHNGPRINT", xb::adapt<CHNGPRINT>, xb::PROC_NOT_FROM_TEXT},
    {"LPTCHK", xb::adapt<LPTCHK>, xb::PROC_NOT_FROM_TEXT},
    {"DVIEW", pDVIEW, xb::PROC_NOT_FROM_TEXT},
    {"INTT", pINTT},
};

}  // namespace

const xb::ProcTable kOutputProcs = kOutputProcDefs;

}  // namespace kx
