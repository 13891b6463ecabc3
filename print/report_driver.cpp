// The report driver.
#include "print/report_driver.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <vector>

#include "core/dates_text.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/workareas.h"
#include "print/format.h"
#include "print/output.h"
#include "print/section.h"
#include "runtime/dbf/dbf.h"
#include "runtime/expr/expr.h"
#include "runtime/out/printer.h"
#include "runtime/sys/files.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "ui/ui.h"

namespace kx {

namespace {

// The section lists: the cache records of the chosen format's variables, one list per section.
const char kSectionLetters[] = "FEHDCB";

std::string fieldTextReportDriver(const char* name) {
    const xb::Value v = xb::fieldGet(name);
    return v.isStr() ? v.s() : std::string();
}

// Writes the variable where it is visible, else makes it public.
void put(const std::string& name, xb::Value v) { xb::setPublic(name, std::move(v)); }

std::string withExtension(const std::string& file, const std::string& ext) {
    const size_t dot = file.find_last_of(".\\:/");
    return (dot != std::string::npos && file[dot] == '.' ? file.substr(0, dot) : file) + ext;
}

}  // namespace

// The print file the caller opened for this report, while nothing has been written to it, is
// not left behind.
void dropEmptyPrintFile(const std::string& file) {
    if (!file.empty() && xb::fileExists(file) && xb::fileSize(file) == 0) xb::fErase(file);
}

// Nothing will print: the redirection the caller made is stopped, its empty file removed and the
// disk flag cleared.
void abandonReportOutput() {
    xb::setPrint(false);
    xb::setDevice("SCREEN");
    xb::setPrinterTo("");
    xb::setConsole(true);
    if (rs::SCN1.isTrue()) dropEmptyPrintFile(xb::alltrim(rs::MFNAME.text()));
    rs::SCN1.set(xb::Value::logic(false));
}

bool sendPageLength(int lines) {
    if (lines <= 0 || xb::alltrim(rs::O_PRG.text()) == "f" || plainTextOutput()) return false;
    xb::printerOut(std::string("\x1b"
                               "C") +
                   char(std::min(lines, 255)));
    return true;
}

std::string printFileExtension(const std::string& control) {
    if (control == "1") return ".txt";
    if (control == "2") return ".csv";
    return ".prn";
}

void closeFormatCache() {
    if (xb::areaOf("cvftemp") == 0) return;
    areas::Keep keep;
    keep.select("cvftemp");
    xb::dbCloseArea();
}

// Reads the row of crforms that stands on the format: section keys, width, page length and
// break, forms across, footer kind and output kind.
PrintFormatRow readPrintFormat() {
    PrintFormatRow row;
    const std::string k = fieldTextReportDriver("FCO") + fieldTextReportDriver("FNO");
    row.headerKey = k + fieldTextReportDriver("FHD1");
    prs::HDR1.set(xb::Value::str(row.headerKey));
    prs::HDR2.set(xb::Value::str(k + fieldTextReportDriver("FHD2")));
    prs::HDR3.set(xb::Value::str(k + fieldTextReportDriver("FHD3")));
    prs::HDR4.set(xb::Value::str(k + fieldTextReportDriver("FHD4")));
    prs::HDR5.set(xb::Value::str(k + fieldTextReportDriver("FHD5")));
    prs::HDR6.set(xb::Value::str(xb::alltrim(fieldTextReportDriver("WVL")).empty() ? std::string()
                                                                                   : k + fieldTextReportDriver("WVL")));
    prs::MFWD.set(xb::Value::num(xb::fieldGet("FWD").n()));
    row.length = int(xb::fieldGet("FLN").n() * 6);
    put("MFLN", xb::Value::num(row.length));
    put("MFCOL", xb::Value::num(std::max(1, int(xb::fieldGet("FCOL").n()))));
    rs::W_PTR.set(xb::Value::str(fieldTextReportDriver("PTR")));
    prs::W_FIX.set(xb::Value::str(fieldTextReportDriver("FIX")));
    row.csv = xb::upper(fieldTextReportDriver("FNA")).find("CSV") != std::string::npos;
    return row;
}

// The page-break row: 10 lines fewer for a laser printer or a PDF.
void setPrintPageBreak() {
    double br = xb::fieldGet("FBR").n() * 6;
    if (xb::alltrim(rs::PRNTYPE.text()) == "1" || xb::alltrim(rs::PCONTROL.text()) == "3") br -= 10;
    prs::MFBR.set(xb::Value::num(br));
}

namespace {

// The variables of the cache: the graphic codes ("00001", compiled blocks) and the pitches
// ("00002", expressions) computed, the report's own variables blanked, and the section lists of
// the chosen format's variables made. The stored expressions are evaluated as on trial: an error
// in one is told once and the rest go on.
void prepareVariables(const std::string& key) {
    std::map<char, std::vector<xb::Value>> lists;
    const std::string code = key.substr(0, 3);
    const char letter = key.size() > 3 ? key[3] : ' ';
    {
        areas::Keep keep;
        if (keep.select("cvftemp")) {
            const std::string trial = rs::O_PRG.text();
            rs::O_PRG.set(xb::Value::str("F"));
            rs::ABT1.set(xb::Value::logic(false));
            struct Restore {
                std::string trial;
                ~Restore() { rs::O_PRG.set(xb::Value::str(trial)); }
            } restore{trial};
            xb::dbSetOrder(0);
            for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
                const std::string fno = fieldTextReportDriver("FNO"),
                                  name = xb::upper(xb::alltrim(fieldTextReportDriver("FVN")));
                const std::string expr = xb::alltrim(fieldTextReportDriver("FVX"));
                if (name.empty()) continue;
                if (fno == "00001") {
                    if (!expr.empty()) put(name, xb::evalBlock(xb::compileBlock(expr)));
                } else if (fno == "00002") {
                    if (!expr.empty()) put(name, xb::evalText(expr));
                } else if (fno.compare(0, 3, code) == 0) {
                    put(name, name == "D375" ? xb::Value::str(xb::space(std::max(0L, long(xb::fieldGet("FVS").n()))))
                                             : xb::Value::str(" "));
                    if (letter > '1' && fieldTextReportDriver("FNO0") == std::string(1, letter) && fno.size() == 5)
                        lists[fno[4]].push_back(xb::Value::num(double(xb::recNo())));
                }
            }
        }
    }
    for (const char* s = kSectionLetters; *s; ++s) put(std::string("W_") + *s, xb::Value::array(lists[*s]));
}

}  // namespace

// Whether a line of the header section asks for the left margin.
bool formatHeadAsksMargin(const std::string& headerKey) { return sectionNames(headerKey, "HM99"); }

bool sectionNames(const std::string& sectionKey, const std::string& text) {
    areas::Keep keep;
    if (sectionKey.empty() || !keep.select("chforms")) return false;
    const std::string wanted = xb::upper(text);
    xb::dbSetOrder(1);
    xb::dbSeek(xb::Value::str(sectionKey), 0);
    for (; !xb::eof() && fieldTextReportDriver("NN") == sectionKey; xb::dbSkip())
        if (xb::upper(fieldTextReportDriver("ND1")).find(wanted) != std::string::npos) return true;
    return false;
}

void tellPrinting(bool disk, const std::string& file) {
    WARN(23, disk ? "Making disk-file " + file + " Please do not interrupt"
                  : std::string("Printing in progress please do not interrupt"));
}

bool standOnPrintFormat(const std::string& key) {
    if (!areas::select("crforms")) return false;
    xb::dbSetOrder(1);
    return xb::dbSeek(xb::Value::str(key), 0) && fieldTextReportDriver("FCO") + fieldTextReportDriver("FNO") == key;
}

std::string reportBodyName(const std::string& code) {
    if (code.size() != 3 || !std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return {};
    if (code >= "002" && code <= "008") return "REPO002";
    return "REPO" + code;
}

void A_PRINT1(const std::string& formatKey, int copies, bool onOpenOutput) {
    declarePrintRunState();
    const std::string key = xb::alltrim(formatKey).substr(0, 4);
    const std::string code = key.substr(0, 3);
    const std::string body = reportBodyName(code);
    if (body.empty() || !xb::findProc(body)) {
        WARN(23, "Incomplete Module :" + (body.empty() ? key : body));
        abandonReportOutput();
        return;
    }
    areas::OpenIfNeeded crforms("crforms", "crforms"), chforms("chforms", "chforms"), cvforms("cvforms", "cvforms");
    PrintFormatRow row;
    {
        areas::Keep keep;
        keep.keepAlias("crforms");
        if (key.size() < 4 || !standOnPrintFormat(key)) {
            WARN(23, "Print format " + key + " not found");
            abandonReportOutput();
            return;
        }
        row = readPrintFormat();
        if (row.csv) rs::PCONTROL.set(xb::Value::str("2"));
        setPrintPageBreak();
    }
    const bool disk = rs::SCN1.isTrue() && !xb::alltrim(rs::MFNAME.text()).empty();
    std::string file = xb::alltrim(rs::MFNAME.text());
    // The next statement of a run goes on in the output the first one left open.
    const bool goOn = onOpenOutput && code == "016";
    if (disk && !goOn) {
        const std::string named = withExtension(file, printFileExtension(xb::alltrim(rs::PCONTROL.text())));
        if (xb::upper(named) != xb::upper(file)) {
            xb::setPrinterTo("");
            dropEmptyPrintFile(file);
            file = named;
            rs::MFNAME.set(xb::Value::str(file));
        }
        xb::setPrinterTo(file);
    }

    CHKVAR(key);
    prepareVariables(key);
    prs::LMARGIN.set(xb::Value::logic(formatHeadAsksMargin(row.headerKey)));

    tellPrinting(disk, file);
    if (!goOn) OPRINT("0");
    ENG();
    if (!goOn) sendPageLength(row.length);
    for (int c = 0; c < std::max(1, copies); ++c) {
        if (code != "016") prs::PG.set(xb::Value::num(1));
        put("R", xb::Value::num(0));
        xb::callProc(body);
    }
    if (code == "016") return;
    OPRINT("1");
    xb::setPrinterTo("");
    closeFormatCache();
    if (code != "027" && disk) {
        DVIEW(file);
        rs::SCN1.set(xb::Value::logic(false));
    }
}

namespace {

xb::Value pA_PRINT1(xb::Args& a) {
    A_PRINT1(a.text(0), a.has(1) ? a.integer(1) : 1);
    return xb::Value();
}

const xb::ProcDef kReportDriverProcDefs[] = {
    {"A_PRINT1", pA_PRINT1, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

const xb::ProcTable kReportDriverProcs = kReportDriverProcDefs;

}  // namespace kx
