// The print-format designer: the format list and its keys, the page settings of a format, the
// preview and the view codes of the designer's lists.
#include "backoffice/designer.h"

#include <algorithm>
#include <cstdio>

#include "backoffice/designer_internal.h"
#include "backoffice/designer_store.h"
#include "backoffice/procs.h"
#include "core/folders.h"
#include "core/locking.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/tables.h"
#include "core/workareas.h"
#include "print/format.h"
#include "print/output.h"
#include "print/report_driver.h"
#include "print/section.h"
#include "runtime/dbf/dbf.h"
#include "runtime/expr/expr.h"
#include "runtime/out/printer.h"
#include "runtime/sys/files.h"
#include "runtime/term/keys.h"
#include "runtime/term/screen.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "ui/browse.h"
#include "ui/pickers.h"
#include "ui/ui.h"
#include "ui/viewcode.h"

namespace kx {

namespace {

using designer::Format;

// Reads a field of the current work area through designer::fieldText, so a non-character field
// comes back as an empty string and any key comparison on it simply fails.
std::string text(const char* name) { return designer::fieldText(name); }
using xb::Value;

// A public variable of the name with the value (made when missing).
void putPublic(const std::string& name, const Value& v) {
    // Declaring before assigning makes the name exist as a public even when no variable of that
    // name has been made yet.
    xb::declarePublic(name);
    xb::assignMemvar(name, v);
}

// Caption of a PTR output kind, shared by the list line and the settings heading: "A" is POS, "2"
// CSV and "1" TXT. Every other code, "0" and blank included, shows as PRN.
std::string kindText(const std::string& ptr) {
    if (ptr == "A") return "POS";
    if (ptr == "2") return "CSV";
    if (ptr == "1") return "TXT";
    return "PRN";
}

// --- view codes ----------------------------------------------------------------------------------

ViewLine formatLine() {
    // One row of the format list, built at fixed columns from the current crforms record: report
    // code at 0, letter at 5, trimmed name at 8, kind caption at 40, and "Active" at 45 when ACT
    // is "Y".
    ViewLine l;
    l.text = DVIEW2({{0, viewField("FCO")},
                     {5, viewField("FNO")},
                     {8, viewFieldTrim("FNA")},
                     {40, kindText(viewField("PTR"))},
                     {45, viewField("ACT") == "Y" ? "Active" : ""}},
                    &l.seps);
    return l;
}
// Key captions for the format browse, in the same order as the keys DFORMAT adds with ADDKEYS and
// then dispatches on through PROCKEY.
std::vector<std::string> formatKeys() {
    return {"<F7>=To change Name", "<Dels>=Remove", "<Ins>=Add New",
            "<F3>=To replace",     "<Tab>=Goto",    "<F10>=To pre-view/print"};
}

ViewLine lineLine() {
    ViewLine l;
    char seq[16];
    // SEQ is right-aligned in four places and NR in two. SEQ 12 with NR 1 gives "  12  1", seven
    // characters, so the expression starts at column 8.
    std::snprintf(seq, sizeof seq, "%4d %2d", int(viewFieldNum("SEQ")), int(viewFieldNum("NR")));
    l.text = DVIEW2({{0, seq}, {8, viewFieldTrim("ND1")}}, &l.seps);
    return l;
}
std::vector<std::string> lineKeys() { return {"<Dels>=To remove", "  ESC=Exit"}; }

ViewLine variableLine() {
    ViewLine l;
    // A numeric variable's size adds its decimals: FVS 10 with FVD 2 shows "10.2", while a
    // character one of 10 shows "10". FNO0 "1", the letter every format of the report shares,
    // reads "All"; any other FNO0 is shown as it stands.
    std::string size = std::to_string(int(viewFieldNum("FVS")));
    if (viewField("FVT") == "N") size += "." + std::to_string(int(viewFieldNum("FVD")));
    l.text = DVIEW2({{0, viewField("FVN")},
                     {5, viewFieldTrim("FVX1")},
                     {26, viewField("FVT")},
                     {28, size},
                     {35, viewField("FNO0") == "1" ? "All" : viewField("FNO0")},
                     {39, viewFieldTrim("FVX")}},
                    &l.seps);
    return l;
}
std::vector<std::string> variableKeys() { return {"<Dels>=To Remove", "<F5>=Edit", "  ESC=Exit"}; }

// Each entry ties the code a ViewCall's fl names to a line builder, source table and key captions:
// the format list over crforms, a section's lines over chforms and the variable list over cvforms.
// Only the format list carries kViewFirstDataAlways.
const ViewCode kCodesDesigner[] = {
    {.codes = "\xF1", .line = formatLine, .source = "crforms", .keys = formatKeys, .flags = kViewFirstDataAlways},
    {.codes = "\xF2", .line = lineLine, .source = "chforms", .keys = lineKeys},
    {.codes = "\xF3", .line = variableLine, .source = "cvforms", .keys = variableKeys},
};

// --- the format list -----------------------------------------------------------------------------

bool onFormat(const std::string& key) {
    // Leaves crforms selected in order 1. A found record counts only when its FCO+FNO equals the
    // key exactly, so a seek that stops on a neighbouring record returns false. The pointer then
    // stays wherever the seek left it, and the callers put it back themselves.
    xb::dbSelectArea(std::string_view("crforms"));
    xb::dbSetOrder(1);
    return xb::dbSeek(Value::str(key), 0) && text("FCO") + text("FNO") == key;
}

// Key of the current format: report code, then letter. Callers cut this four-character key with
// substr(0, 3) for the code and back() for the letter.
std::string currentKey() { return text("FCO") + text("FNO"); }

// A name asked in a box; false after Esc.
bool askName(const std::string& caption, std::string& name, int row = 12) {
    // The name is padded to 30 for the get and trimmed when taken. Any askField result other than
    // 1 leaves name as it was.
    BOX(row - 1, 10, row + 1, 69);
    Value v = Value::str(xb::padr(name, 30));
    const int r = designer::askField(row, caption, "Enter report name", v, "'@!'");
    if (r != 1) return false;
    name = xb::alltrim(v.s());
    return true;
}

// Tab: report number and format letter; the list then stands on that format.
void gotoFormat() {
    // Two questions run through runForm, and Esc on the first leaves the list where it was. The
    // three-digit code and the letter make the key, so "012" and "B" give "012B".
    BOX(10, 20, 13, 59);
    Value code = Value::str("   "), letter = Value::str(" ");
    if (!designer::runForm(2, [&](int field) {
            const int r = field == 0 ? designer::askField(11, "Report no. :", "Enter report no.", code, "'999'")
                                     : designer::askField(12, "Format code:", "Enter format code", letter, "'!'");
            return r;
        }))
        return;
    const std::string key = code.s() + letter.s();
    // Saved before onFormat moves the pointer, so a key that is not found puts the list back on
    // the format it stood on.
    const uint32_t was = xb::recNo();
    if (!onFormat(key)) {
        BWARN(23, "Report no.:" + key + " not found" + rs::GM.text());
        xb::dbGoTo(was);
    }
}

// The record is locked only for the write and commit, after the new name has been accepted; Esc
// writes nothing.
void renameFormat() {
    std::string name = xb::alltrim(text("FNA"));
    if (!askName("Report name  :", name)) return;
    RECLOCK();
    xb::fieldPut("FNA", Value::str(name));
    xb::dbCommit();
    UN_LOCK();
}

void addFormat() {
    // The request is refused before any question when letters A to Z of the report code are all
    // taken. insertFormat can still return 0, which gives the same warning. The new format starts
    // with the current one's name, and the repeat answer is passed on as a bool. On success the
    // list stands on the new code and letter.
    if (!designer::confirmed("Press <Y> to insert new format")) return;
    const std::string from = currentKey();
    if (freeFormatLetter(from.substr(0, 3)) == 0) {
        BWARN(23, "Exceeds the limit of format allowed" + rs::GM.text());
        return;
    }
    std::string name = xb::alltrim(text("FNA"));
    BOX(10, 10, 13, 69);
    Value nameV = Value::str(xb::padr(name, 30)), repeat = Value::str("N");
    if (!designer::runForm(2, [&](int field) {
            const int r = field == 0
                              ? designer::askField(11, "Report name  :", "Enter report name", nameV, "'@!'")
                              : designer::askField(12, "Repeat Format:", "Press <Y> to repeat the lines of format",
                                                   repeat, "'!'");
            return r;
        }))
        return;
    const char letter = designer::insertFormat(from, xb::alltrim(nameV.s()), repeat.s() == "Y");
    if (letter == 0) {
        BWARN(23, "Exceeds the limit of format allowed" + rs::GM.text());
        return;
    }
    onFormat(from.substr(0, 3) + letter);
}

void deleteFormat() {
    const std::string key = currentKey();
    // System letters are refused before the confirmation. After removal the exact key no longer
    // exists, so the list is positioned by the three-character report code alone.
    if (systemFormatLetter(key.back())) {
        BWARN(23, std::string(designer::kSystemFormat) + rs::GM.text());
        return;
    }
    if (!designer::confirmed("Press <Y> to remove format")) return;
    designer::removeFormat(key);
    xb::dbSelectArea(std::string_view("crforms"));
    xb::dbSetOrder(1);
    xb::dbSeek(Value::str(key.substr(0, 3)), 1);
}

// The master tables F3 reads: DOS names on the mapped drives that open as format tables.
bool openMaster(const std::string& name, const char* alias, const std::vector<const char*>& fields) {
    // An empty name, a name hostFileName cannot map and a missing file are all refused. After
    // opening, every listed field must exist. A table that opens but lacks a field stays open
    // under its alias, so the caller closes all masters on false.
    if (name.empty() || xb::hostFileName(name).empty() || !xb::fileExists(name)) return false;
    if (!openTable(0, name, alias, {}, true)) return false;
    for (const char* f : fields)
        if (!xb::fieldPos(f)) return false;
    return true;
}

void closeMasters() {
    // An alias with no area (areaOf gives 0) is passed over, so this also serves after only some
    // of the masters were opened.
    for (const char* a : {"NRFORMS_", "NVFORMS_", "NHFORMS_"})
        if (const int area = xb::areaOf(a)) {
            xb::dbSelectArea(area);
            xb::dbCloseArea();
        }
}

// The master formats of the report code; the chosen one's letter, 0 after Esc.
char chooseMaster(const std::string& code) {
    // Lists the formats of the report code in NRFORMS_ that have a letter. Each prompt starts with
    // the letter's byte value as the id MENUCH returns: letter "B" gives "66|Name:B", and a
    // returned 66 maps back to "B". A returned id that matches no letter gives 0.
    xb::dbSelectArea(std::string_view("NRFORMS_"));
    std::vector<std::pair<char, std::string>> list;
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (text("FCO") == code && !text("FNO").empty())
            list.emplace_back(text("FNO")[0], xb::alltrim(text("FNA")) + ":" + text("FNO"));
    if (list.empty()) return 0;
    Value prompts = Value::array();
    for (const auto& [letter, caption] : list)
        prompts.a().items.push_back(Value::str(std::to_string(int(uint8_t(letter))) + "|" + caption));
    WARN(23, "Select format to replace ");
    const int chosen = MENUCH(prompts, 1, true);
    for (const auto& [letter, caption] : list)
        if (int(uint8_t(letter)) == chosen) return letter;
    return 0;
}

void replaceFromMasters() {
    const std::string key = currentKey();
    // Replacing needs a non-system letter and a Y answer. The three master names default to
    // NRFORMS, NVFORMS and NHFORMS in the folder from czdi, padded to 60 for the scrolling get.
    if (systemFormatLetter(key.back())) {
        BWARN(23, std::string(designer::kSystemFormat) + rs::GM.text());
        return;
    }
    if (!designer::confirmed("Press <Y> to update format")) return;
    const std::string dir = folders::czdi();
    Value files[3] = {Value::str(xb::padr(dir + "\\NRFORMS.DBF", 60)), Value::str(xb::padr(dir + "\\NVFORMS.DBF", 60)),
                      Value::str(xb::padr(dir + "\\NHFORMS.DBF", 60))};
    Value ok = Value::str("Y");
    BOX(9, 0, 14, 79);
    const char* captions[] = {"Report file-1:", "Report file-2:", "Report file-3:"};
    if (!designer::runForm(4, [&](int field) {
            const int r =
                field < 3 ? designer::askField(10 + field, captions[field], "Enter file name", files[field], "'@S60'")
                          : designer::askField(13, "Confirm      :", "Confirm entries", ok, "'!'");
            return r;
        }))
        return;
    if (ok.s() != "Y") return;
    // The masters open in order through &&, so the first failure stops the rest. Formats must have
    // FCO, FNO and FNA; variables FNO, FVN and FNO0; lines NN, SEQ and ND1.
    const bool opened = openMaster(xb::alltrim(files[0].s()), "NRFORMS_", {"FCO", "FNO", "FNA"}) &&
                        openMaster(xb::alltrim(files[1].s()), "NVFORMS_", {"FNO", "FVN", "FNO0"}) &&
                        openMaster(xb::alltrim(files[2].s()), "NHFORMS_", {"NN", "SEQ", "ND1"});
    if (!opened) {
        closeMasters();
        // Opening the masters changed the selected area, so crforms and the format are found again
        // before the warning is shown.
        onFormat(key);
        BWARN(23, "Report files not found " + rs::GM.text());
        return;
    }
    // The master with the same report code and the chosen letter is copied onto the current key.
    // The alias order follows RPLFORM's formats, lines and variables.
    const char master = chooseMaster(key.substr(0, 3));
    if (master != 0) designer::RPLFORM(key.substr(0, 3) + master, key, "NRFORMS_", "NHFORMS_", "NVFORMS_");
    closeMasters();
    onFormat(key);
}

// Enter: the page settings of the format, then its sections.
void settingsForm() {
    // System letters are refused. The record number is kept because editSections browses other
    // tables, and the format row is found again by that number.
    const std::string key = currentKey();
    if (systemFormatLetter(key.back())) {
        BWARN(23, std::string(designer::kSystemFormat) + rs::GM.text());
        return;
    }
    const uint32_t rec = xb::recNo();
    Format f{key, xb::alltrim(text("FNA")), text("PTR")};
    // A positioned format ("A") keeps its kind: only PRN, TXT and CSV are offered.
    const bool positioned = f.ptr == "A";
    // askOption works on a position digit: kind "0", "1" and "2" match PRN, TXT and CSV, and an
    // unknown PTR starts as PRN. Likewise active "0" means Yes and footer "0" means Fixed; the
    // same digits are written back.
    std::string kind = positioned ? "A" : f.ptr == "2" ? "2" : f.ptr == "1" ? "1" : "0";
    Value width = xb::fieldGet("FWD"), length = xb::fieldGet("FLN"), brk = xb::fieldGet("FBR");
    std::string active = text("ACT") == "Y" ? "0" : "1", footer = text("FIX") == "0" ? "0" : "1";
    Value across = xb::fieldGet("FCOL"), ok = Value::str("Y");
    const bool asksAcross = text("WVLX") == "Y";
    // Width and length refuse 0 and below. The break also refuses anything above the length just
    // entered, so a length of 11 with a break of 12 is asked again.
    const auto notAboveZero = [](const Value& v) { return v.n() <= 0; };
    BOX(4, 0, 15, 79);
    xb::dispOutAt(5, 2, "Format: " + f.name + ": " + key.substr(3) + "   ReportType: " + kindText(f.ptr));
    // Of the eight fields, the kind (when not positioned) and the across count (unless WVLX is
    // "Y") return kNotAsked, so runForm passes over them in both directions.
    if (!designer::runForm(8, [&](int field) {
            int r = designer::kNotAsked;
            switch (field) {
            case 0:
                if (!positioned)
                    r = designer::askOption(6, "Pickup method to generate report ", "Select output kind",
                                            {"PRN", "TXT", "CSV"}, kind);
                break;
            case 1:
                r = designer::askField(7, "Enter Paper width of report in inches",
                                       "Enter Paper width of report in inches", width, "'999.99'", notAboveZero,
                                       "Invalid paper width");
                break;
            case 2:
                r = designer::askField(8, "Enter Paper length of report in inches",
                                       "Enter Paper length of report in inches", length, "'999.99'", notAboveZero,
                                       "Invalid page lenght");
                break;
            case 3:
                r = designer::askField(
                    9, "Enter Page break length of report in inches", "Enter Page break length of report in inches",
                    brk, "'999.99'", [&](const Value& v) { return v.n() <= 0 || v.n() > length.n(); },
                    "Page break exceeds the page length");
                break;
            case 4:
                r = designer::askOption(10, "Select as active print format ", "Select as active print format ",
                                        {"Yes", "No"}, active);
                break;
            case 5:
                if (asksAcross)
                    r = designer::askField(11, "Enter no. of report forms accross the page",
                                           "Enter no. of report forms accross the page", across, "'9'");
                break;
            case 6:
                r = designer::askOption(12, "Print position of footer", "Print position of footer",
                                        {"Fixed", "Variable"}, footer);
                break;
            default:
                r = designer::askField(13, "Confirm entries", "Confirm entries", ok, "'!'");
                break;
            }
            return r;
        }))
        return;
    // Without a Y the answers are dropped, but the sections still open. f.ptr follows the saved
    // kind so the line forms see it.
    if (ok.s() == "Y") {
        xb::dbSelectArea(std::string_view("crforms"));
        xb::dbGoTo(rec);
        RECLOCK();
        xb::fieldPut("PTR", Value::str(kind));
        xb::fieldPut("FWD", width);
        xb::fieldPut("FLN", length);
        xb::fieldPut("FBR", brk);
        xb::fieldPut("ACT", Value::str(active == "0" ? "Y" : "N"));
        if (asksAcross) xb::fieldPut("FCOL", across);
        xb::fieldPut("FIX", Value::str(footer));
        xb::dbCommit();
        UN_LOCK();
        f.ptr = kind;
    }
    designer::editSections(f);
    // editSections leaves other areas selected, so crforms and the format's record are restored
    // for the list.
    xb::dbSelectArea(std::string_view("crforms"));
    xb::dbGoTo(rec);
}

// The shared variables ("00001" graphic letters, "00002" pitches) exist, blank in their width.
void declareSharedVariables() {
    // Covers groups "00001" and "00002" of cvforms. Each named variable not yet present becomes a
    // public of FVS spaces after its name is trimmed and upper-cased: FVS 3 gives three spaces,
    // and a negative size gives an empty string.
    areas::Keep keep;
    if (!keep.select("cvforms")) return;
    xb::dbSetOrder(1);
    for (const char* group : {"00001", "00002"}) {
        xb::dbSeek(Value::str(group), 0);
        for (; !xb::eof() && text("FNO") == group; xb::dbSkip()) {
            const std::string name = xb::upper(xb::alltrim(text("FVN")));
            if (!name.empty() && !xb::findMemvar(name))
                putPublic(name, Value::str(xb::space(std::max(0L, long(xb::fieldGet("FVS").n())))));
        }
    }
}

// The node's variable cache is emptied so that the next print or preview builds it afresh.
void emptyFormatCache() {
    // The cvftemp table in the work folder is zapped only when the file exists and opens. If
    // either step fails, the function returns before forgetSections, after closeFormatCache has
    // already run.
    closeFormatCache();
    const std::string file = folders::ydi() + "\\cvftemp";
    if (!xb::fileExists(file + ".dbf")) return;
    areas::Keep keep;
    if (!openTable(0, file, "cvftemp", {}, false)) return;
    xb::dbZap();
    xb::dbCloseArea();
    forgetSections();
}

}  // namespace

bool systemFormatLetter(char letter) {
    // Covers digits 1 to 9 and the listed signs: "5" and "#" are system letters, while "0" and "A"
    // are not.
    static const std::string signs = "!@#%~^&*()-_+={}<>";
    return (letter >= '1' && letter <= '9') || signs.find(letter) != std::string::npos;
}

char freeFormatLetter(const std::string& code) {
    // Falls back to "A" when crforms cannot be selected. Otherwise each letter from A is tried as
    // an exact key, so with "001A" and "001B" present the answer is "C".
    areas::Keep keep;
    if (!keep.select("crforms")) return 'A';
    xb::dbSetOrder(1);
    for (char l = 'A'; l <= 'Z'; ++l)
        if (!(xb::dbSeek(Value::str(code + l), 0) && text("FCO") + text("FNO") == code + l)) return l;
    return 0;
}

void XPREVIEW(const std::string& formatKey) {
    declarePrintRunState();
    // Only the first four characters of the trimmed key are used. A shorter key gives the
    // not-found warning before anything changes except the work of declarePrintRunState.
    const std::string key = xb::alltrim(formatKey).substr(0, 4);
    areas::OpenIfNeeded crforms("crforms", "crforms"), chforms("chforms", "chforms"), cvforms("cvforms", "cvforms");
    PrintFormatRow row;
    std::string ptr;
    {
        areas::Keep keep;
        keep.keepAlias("crforms");
        if (key.size() < 4 || !standOnPrintFormat(key)) {
            WARN(23, "Print format " + key + " not found");
            return;
        }
        row = readPrintFormat();
        ptr = text("PTR");
        // A text format counts its page in lines; the others in inches.
        if (ptr == "1") {
            prs::MFBR.set(Value::num(xb::fieldGet("FBR").n()));
        } else {
            setPrintPageBreak();
        }
    }
    // The cache is emptied and CHKVAR then runs on the key; the loop below reads the cvftemp rows.
    emptyFormatCache();
    CHKVAR(key);
    const std::string code = key.substr(0, 3);
    {
        // Under O_PRG "F" with ABT1 cleared, each named cvftemp row becomes a public. A "00001"
        // expression is compiled and evaluated as a block, a "00002" one is evaluated as text, and
        // a blank expression leaves the variable alone. Rows of other report codes are skipped.
        // O_PRG is restored afterwards; ABT1 stays false.
        const std::string saved = rs::O_PRG.text();
        rs::O_PRG.set(Value::str("F"));
        rs::ABT1.set(Value::logic(false));
        areas::Keep keep;
        if (keep.select("cvftemp"))
            for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
                const std::string fno = text("FNO"), name = xb::upper(xb::alltrim(text("FVN")));
                const std::string expr = xb::alltrim(text("FVX"));
                if (name.empty()) continue;
                if (fno == "00001" || fno == "00002") {
                    if (!expr.empty())
                        putPublic(name, fno == "00001" ? xb::evalBlock(xb::compileBlock(expr)) : xb::evalText(expr));
                    continue;
                }
                if (fno.compare(0, 3, code) != 0) continue;
                // Sample values fill the width. A character size of 5 gives "XXXXX". A numeric
                // without decimals gives up to 15 nines, so size 4 gives 9999. With decimals the
                // whole part keeps size-dec-1 digits, held between 1 and 15: size 8 with 2
                // decimals gives 99999.99, and size 3 with 2 gives 9.99. A size below 1 counts as
                // 1.
                const int size = std::max(1, int(xb::fieldGet("FVS").n()));
                const int dec = int(xb::fieldGet("FVD").n());
                Value sample;
                if (xb::upper(text("FVT")) != "N")
                    sample = Value::str(std::string(size_t(size), 'X'));
                else if (dec <= 0)
                    sample = Value::num(std::stod(std::string(size_t(std::min(size, 15)), '9')));
                else
                    sample = Value::num(std::stod(std::string(size_t(std::clamp(size - dec - 1, 1, 15)), '9') + "." +
                                                  std::string(size_t(dec), '9')));
                putPublic(name, sample);
            }
        rs::O_PRG.set(Value::str(saved));
    }
    const std::string file = folders::ydi() + "\\preview.txt";
    // The screen flag, output name and print control are saved, then pointed at preview.txt for
    // one pass of HDR1, HDR3 and HDR2, in that order, with the page set to 1. They are restored
    // after the file is shown.
    const Value savedScn = rs::SCN1.get(), savedName = rs::MFNAME.get(), savedControl = rs::PCONTROL.get();
    rs::SCN1.set(Value::logic(true));
    rs::MFNAME.set(Value::str(file));
    rs::PCONTROL.set(Value::str("1"));
    OPRINT("0");
    prs::PG.set(Value::num(1));
    double at = 0;
    PHEAD0(prs::HDR1.text(), at);
    PHEAD0(prs::HDR3.text(), at);
    PHEAD0(prs::HDR2.text(), at);
    OPRINT("1");
    // Output is closed before the cache and the viewer, so the file is complete when DVIEW reads
    // it.
    xb::setPrinterTo("");
    closeFormatCache();
    DVIEW(file);
    rs::SCN1.set(savedScn);
    rs::MFNAME.set(savedName);
    rs::PCONTROL.set(savedControl);
}

void DFORMAT() {
    // If any of the three tables cannot be opened, the designer ends before O_PRG is changed.
    registerDesignerViewCodes();
    declarePrintRunState();
    WARN(23, "Loading files ! please wait");
    emptyFormatCache();
    areas::OpenIfNeeded crforms("crforms", "crforms"), chforms("chforms", "chforms"), cvforms("cvforms", "cvforms");
    if (xb::areaOf("crforms") == 0 || xb::areaOf("chforms") == 0 || xb::areaOf("cvforms") == 0) return;
    declareSharedVariables();
    // O_PRG "f" while the designer runs: no page length goes to a printer.
    const std::string savedPrg = rs::O_PRG.text();
    rs::O_PRG.set(Value::str("f"));
    // The destructor restores O_PRG on every way out of the loop.
    struct Restore {
        std::string prg;
        ~Restore() { rs::O_PRG.set(Value::str(prg)); }
    } restore{savedPrg};
    xb::dbSelectArea(std::string_view("crforms"));
    xb::dbSetOrder(1);
    xb::dbGoTop();
    for (;;) {
        xb::dbSelectArea(std::string_view("crforms"));
        // A list that has run off the end, as after removing the last format, starts again at the
        // top.
        if (xb::eof()) xb::dbGoTop();
        ViewCall c;
        c.fl = "\xF1";
        c.mes1 = "Select format for change";
        ADDKEYS(std::vector<int>{xb::K_F7, xb::K_DEL, xb::K_INS, xb::K_F3, xb::K_TAB, xb::K_F10});
        VIEW(c);
        xb::dbSelectArea(std::string_view("crforms"));
        // Browse result: "E" leaves, "N" or no record shows the list again, and "O" means one of
        // the added keys, read from PROCKEY. Anything else opens the settings of the current
        // format.
        if (c.prg == "E") break;
        if (c.prg == "N" || xb::eof()) continue;
        if (c.prg != "O") {
            settingsForm();
            continue;
        }
        switch (int(rs::PROCKEY.number())) {
        case xb::K_F7:
            renameFormat();
            break;
        case xb::K_DEL:
            deleteFormat();
            break;
        case xb::K_INS:
            addFormat();
            break;
        case xb::K_F3:
            replaceFromMasters();
            break;
        case xb::K_TAB:
            gotoFormat();
            break;
        case xb::K_F10: {
            // XPREVIEW selects other areas and records, so the format's record is restored for the
            // list.
            const uint32_t rec = xb::recNo();
            XPREVIEW(currentKey());
            xb::dbSelectArea(std::string_view("crforms"));
            xb::dbGoTo(rec);
            break;
        }
        default:
            break;
        }
    }
    // The cache is emptied again so the next print or preview builds it from the edited formats.
    emptyFormatCache();
}

void registerDesignerViewCodes() {
    // A function-local static registers the table only on the first call, however often the
    // designer is opened.
    static const bool registered = (registerViewCodes(kCodesDesigner), true);
    (void)registered;
}

namespace designer {

int askField(int row, const std::string& caption, const std::string& help, Value& value, const std::string& picture,
             const std::function<bool(const Value&)>& wrong, const std::string& msg) {
    xb::dispOutAt(row, 2, caption);
    // Edits a copy, so a refused or abandoned answer never reaches value. A refused answer shows
    // msg and the field is asked again.
    Value v = value;
    for (;;) {
        WARN(23, help);
        GetsField f;
        f.row = row;
        // The answer sits at column 48, or just after a longer caption; when that leaves fewer
        // than ten columns it goes right past the caption. A 14-character caption gives 48, a
        // 50-character one gives 53.
        f.col = std::max(48, 3 + int(caption.size()));
        if (f.col + 10 > xb::kCols) f.col = 3 + int(caption.size());
        f.mode = picture;
        GETS(v, f);
        if (f.esc || f.back) return 0;
        if (wrong && wrong(v)) {
            BWARN(23, msg + rs::GM.text());
            continue;
        }
        value = v;
        return 1;
    }
}

int askOption(int row, const std::string& caption, const std::string& help, const std::vector<std::string>& options,
              std::string& choice) {
    xb::dispOutAt(row, 2, caption);
    SpcCall c;
    c.options = options;
    c.row = row;
    c.col = std::max(48, 3 + int(caption.size()));
    c.count = int(options.size());
    c.help = help;
    c.choice = choice;
    SPC(c);
    if (c.esc) return 0;
    choice = c.choice;
    return 1;
}

std::string fieldText(const char* name) {
    const Value v = xb::fieldGet(name);
    return v.isStr() ? v.s() : std::string();
}

bool runForm(int fields, const std::function<int(int)>& ask) {
    // step remembers the direction. A field that returns kNotAsked is passed over forward after a
    // taken answer and backward after a 0. With field 1 not asked, going back from field 2 lands
    // on field 0, and going back from field 0 ends the form with false. Any other result moves on.
    int step = 1;
    for (int field = 0; field < fields;) {
        const int r = ask(field);
        if (r == 0 || (r == kNotAsked && step < 0)) {
            if (field == 0) return false;
            --field;
            step = -1;
            continue;
        }
        ++field;
        step = 1;
    }
    return true;
}

// Upper-casing lets "y" count as Y; any other answer is no.
bool confirmed(const std::string& question) { return xb::upper(BWARN(23, question)) == "Y"; }

void tryExpression(const std::string& textIn) {
    const std::string t = xb::alltrim(textIn);
    if (t.empty()) return;
    // O_PRG is "F" only for the evaluation and is restored after it; ABT1 is cleared and left
    // false.
    const std::string saved = rs::O_PRG.text();
    rs::O_PRG.set(Value::str("F"));
    rs::ABT1.set(Value::logic(false));
    xb::evalText(t);
    rs::O_PRG.set(Value::str(saved));
}

}  // namespace designer

namespace {

// RPLFORM(source key, target key [, formats, lines, variables aliases]): .T. when copied.
Value rplform(xb::Args& a) {
    // Aliases 2 to 4 default to the designer's own tables when they are not passed.
    return Value::logic(
        designer::RPLFORM(a.text(0), a.text(1), a.text(2, "crforms"), a.text(3, "chforms"), a.text(4, "cvforms")));
}

Value dformat1(xb::Args&) { return Value::str(designer::DFORMAT1()); }

// All the procedures are flagged PROC_NOT_FROM_TEXT. F2A is the key handler that askExpression
// binds to F2, F3 and F4.
const xb::ProcDef kDesignerProcDefs[] = {
    {"DFORMAT", xb::adapt<DFORMAT>, xb::PROC_NOT_FROM_TEXT},
    {"XPREVIEW", xb::adapt<XPREVIEW>, xb::PROC_NOT_FROM_TEXT},
    {"RPLFORM", rplform, xb::PROC_NOT_FROM_TEXT},
    {"DFORMAT1", dformat1, xb::PROC_NOT_FROM_TEXT},
    {"F2A", xb::adapt<designer::F2A>, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

const xb::ProcTable kDesignerProcs = kDesignerProcDefs;

}  // namespace kx
