// Circular letters: the body file of a general letter read into lbody, the letter body "050"
// printed once for each chosen account, and the letters of stored letter-head texts.
#include "backoffice/circulars.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "backoffice/designer_internal.h"
#include "backoffice/procs.h"
#include "core/fields.h"
#include "core/folders.h"
#include "core/locking.h"
#include "core/runstate_firm.h"
#include "core/workareas.h"
#include "print/bodies.h"
#include "print/diskf.h"
#include "print/format.h"
#include "print/heading.h"
#include "print/letterhead.h"
#include "print/output.h"
#include "print/section.h"
#include "reports/engine.h"
#include "runtime/dbf/dbf.h"
#include "runtime/out/printer.h"
#include "runtime/sys/paths.h"
#include "runtime/term/keys.h"
#include "runtime/term/screen.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "runtime/value/value.h"
#include "runtime/vars/memvar.h"
#include "ui/picklist.h"
#include "ui/ui.h"

namespace kx {

using body::setVar;

namespace {

constexpr size_t kLetterWidth = 140;  // a line of a letter body

}  // namespace

bool loadLetterBody(const std::string& dosFile, std::string* why) {
    // Sets why only when the caller passed one, and always returns false.
    auto fail = [why](const std::string& message) {
        if (why) *why = message;
        return false;
    };
    const std::string name = xb::alltrim(dosFile);
    if (name.empty()) return fail("Letter body file not given");
    const std::filesystem::path host = xb::hostPath(name);
    std::error_code ec;
    // An unmapped path, or one outside the data tree, is refused before anything is read.
    if (host.empty() || !xb::insideDataTree(host))
        return fail("Letter body file must lie in the data folders: " + name);
    // The error_code form does not throw; a missing file or a folder fails here.
    if (!std::filesystem::is_regular_file(host, ec)) return fail("Letter body file not found: " + name);
    std::ifstream in(host, std::ios::binary);
    if (!in) return fail("Letter body file not found: " + name);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        // Stripping a trailing CR makes CRLF and LF files give the same lines.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line.substr(0, kLetterWidth));
    }
    // An lbody already open is closed so it can be made again; the caller's area is selected once
    // more.
    if (const int open = xb::areaOf("LBODY")) {
        const int here = xb::currentArea();
        xb::dbSelectArea(open);
        xb::dbCloseArea();
        xb::dbSelectArea(here);
    }
    const std::string file = folders::ydi() + "\\lbody";
    // A single character field LL, 140 wide; an empty file still gives an empty lbody and true.
    if (!xb::dbCreate(file, {{"LL", 'C', int(kLetterWidth), 0}})) return fail("Cannot make the work table lbody");
    const int here = xb::currentArea();
    if (!xb::dbUseArea(true, file, "lbody", 0)) {
        // If lbody cannot be opened, the caller's area comes back before the failure.
        xb::dbSelectArea(here);
        return fail("Cannot open the work table lbody");
    }
    for (const std::string& line : lines) {
        xb::dbAppend();
        xb::fieldPut("LL", xb::Value::str(line));
    }
    // lbody is left at its first row and stays open; the caller's area is selected again.
    xb::dbCommit();
    xb::dbGoTop();
    xb::dbSelectArea(here);
    return true;
}

namespace {

// generalLetters() sets these as publics, and REPO050 reads them.
const xb::Var MLREF{"MLREF"}, MLDATE{"MLDATE"}, MLBODY{"MLBODY"};

// The text lines of lbody.
std::vector<std::string> bodyLines() {
    std::vector<std::string> lines;
    areas::Keep keep;
    if (!keep.select("lbody")) return lines;
    keep.keep(xb::currentArea());
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (!xb::deleted()) lines.push_back(ftextRtrim("LL"));
    return lines;
}

// The codes of the accounts master shows (its filter applied), in its order.
std::vector<std::string> chosenAccounts() {
    std::vector<std::string> codes;
    areas::Keep keep;
    if (!keep.select("master")) return codes;
    keep.keep(xb::currentArea());
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (!xb::deleted()) codes.push_back(ftextTrim("MCE"));
    return codes;
}

}  // namespace

void REPO050() {
    // Lines and accounts are gathered once, before any letter prints.
    body::Frame frame("H015");
    const std::vector<std::string> lines = bodyLines();
    const std::vector<std::string> accounts = chosenAccounts();
    setVar("H001", xb::alltrim(rs::CN.text()));
    setVar("H002", xb::alltrim(rs::CN1.text()));
    setVar("H012", xb::alltrim(MLREF.text()));
    // The date goes through memText, so it may be stored as a date or as "yyyymmdd".
    setVar("H013", body::slashedDate(body::memText("MLDATE")));
    setVar("H014", xb::alltrim(MLBODY.text()));
    areas::OpenIfNeeded customer("customer", "ccc");
    for (const std::string& code : accounts) {
        // Each letter on a page of its own; closing the output ejects the last.
        if (&code != &accounts.front()) xb::eject();
        // Each letter numbers its pages from 1.
        prs::PG.set(xb::Value::num(1));
        frame.showPage();
        // Codes were trimmed in chosenAccounts; padding to five restores the seek key.
        const std::string key = xb::padr(code, 5);
        setVar("H003", code);
        setVar("H004", seekText("master", key, "MNE"));
        const char* address[] = {"CA1", "CA4", "CA5", "CA6"};
        // H005–H008 take the address lines CA1, CA4, CA5 and CA6 from customer.
        for (int i = 0; i < 4; ++i) setVar("H00" + std::to_string(5 + i), seekText("customer", key, address[i]));
        setVar("H009", seekText("master", key, "CA2"));
        setVar("H010", seekText("customer", key, "CCT"));
        setVar("H011", seekText("customer", key, "CPE"));
        const std::string dist = seekText("master", key, "DIST");
        // The district name comes from the code book under "x" + district, blank when there is no
        // district.
        setVar("H016", dist.empty() ? std::string() : body::codeBookName("x" + dist));
        setVar("H017", seekText("master", key, "BSC"));
        frame.header();
        for (const std::string& line : lines) {
            // The page is broken when full before each body line, so a long body runs on with the
            // frame's page handling.
            frame.breakIfFull();
            setVar("C001", line);
            frame.detail();
        }
        frame.footer();
    }
}

namespace {

// The accounts picked in the list of accounts (WIND code "2"): the marked ones; with none marked,
// every account master shows when the pick took all or master is filtered, else none. False after
// Esc.
bool pickAccounts(std::vector<std::string>& codes) {
    // False after Esc, or when vcash2 or master cannot be opened; true with no codes means nothing
    // to print.
    codes.clear();
    if (!openVcash2()) return false;
    WindCall w;
    w.fl = "2";
    WIND(w);
    if (w.k == xb::K_ESC) return false;
    std::vector<uint32_t> picked;
    {
        areas::Keep keep;
        // Marked record numbers come from vcash2's NU, unless the pick took everything.
        if (!w.alll && keep.select("vcash2"))
            for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) picked.push_back(uint32_t(fnum("NU")));
    }
    areas::Keep keep;
    if (!keep.select("master")) return false;
    keep.keep(xb::currentArea());
    // Nothing marked takes every account only when the pick took all or a filter chose them.
    if (picked.empty()) {
        // No marks, no take-all and no filter gives true with an empty list.
        if (w.alll || !xb::dbFilter().empty()) codes = chosenAccounts();
        return true;
    }
    for (uint32_t rec : picked) {
        // Marked records are visited in the order vcash2 holds them; any past the end or deleted
        // are skipped.
        xb::dbGoTo(rec);
        if (!xb::eof() && !xb::deleted()) codes.push_back(ftextTrim("MCE"));
    }
    return true;
}

// A letter-head row of area1 of the kind (its code's first letter) exists.
bool letterRow(const std::string& code, char kind) {
    const std::string c = xb::alltrim(code);
    // The code is trimmed, and its upper-cased first letter must be the kind, so "e01" passes for
    // 'E'.
    if (c.empty() || xb::upper(c)[0] != kind) return false;
    areas::OpenIfNeeded open("area1", "ace1");
    areas::Keep keep;
    if (!keep.select("area1")) return false;
    keep.keep(xb::currentArea());
    SETORDER("ACE");
    // Searched upper-cased and padded to five under the ACE order.
    return xb::dbSeek(xb::Value::str(xb::padr(xb::upper(c), 5)), 0);
}

}  // namespace

void generalLetters() {
    areas::OpenIfNeeded master("master", "mce"), customer("customer", "ccc");
    areas::OpenIfNeeded crforms("crforms", "crforms"), chforms("chforms", "chforms"), cvforms("cvforms", "cvforms");
    // Space-filled values set the entry widths: 20 for the reference, 60 for the file.
    xb::Value ref = xb::Value::str(xb::space(20)), date = xb::Value::date(xb::today()),
              file = xb::Value::str(xb::space(60));
    std::string output = "0";
    xb::clearArea(1, 0, 22, xb::kCols - 1);
    BOX(4, 0, 10, 79);
    // Four fields, asked in turn; any failure to finish the form leaves without printing.
    if (!designer::runForm(4, [&](int field) {
            switch (field) {
            case 0:
                return designer::askField(5, "Letter Ref:", "Enter the reference of the letter", ref, "@S20");
            case 1:
                return designer::askField(
                    6, "Letter Dt.:", "Enter the date of the letter", date, "d",
                    [](const xb::Value& v) { return !v.isDate() || v.j() == 0; }, "Invalid date");
            case 2: {
                // The body is read at once: a file that cannot be read is told and asked again.
                std::string why;
                // Accepting the field rebuilds lbody from the file; why carries the message when
                // it fails.
                return designer::askField(
                    7, "Letter Body:", "Enter the letter body file with its path and extension", file, "@S30",
                    [&why](const xb::Value& v) { return !loadLetterBody(v.s(), &why); }, why);
            }
            default:
                return designer::askOption(8, "Output:", "Select the output", {"Printer", "Disk   ", "View   "},
                                           output);
            }
        }))
        return;
    std::vector<std::string> codes;
    // Stops after Esc or when no account was picked.
    if (!pickAccounts(codes) || codes.empty()) return;
    std::string key = "050";
    RFORMAT(key);
    // The run stops when no format is chosen, or the choice is DEFAULT or DEF.
    if (key.empty() || key == "DEFAULT" || key == "DEF") return;
    // Printer output clears SCN1; disk or view sets it and stores the name from DISKF in MFNAME.
    rs::SCN1.set(xb::Value::logic(false));
    if (output != "0") {
        bool opened = true;
        std::string name, control = xb::alltrim(rs::PCONTROL.text()), pdf;
        DISKF(name, opened, control, pdf);
        if (!opened || name.empty()) return;
        rs::SCN1.set(xb::Value::logic(true));
        rs::MFNAME.set(xb::Value::str(name));
    }
    MLREF.setPublic(xb::Value::str(xb::alltrim(ref.s())));
    // The date is stored as "yyyymmdd" text.
    MLDATE.setPublic(xb::Value::str(xb::dateToDtos(date.j())));
    MLBODY.setPublic(xb::Value::str(xb::alltrim(file.s())));
    areas::Keep keep;
    keep.select("master");
    keep.keep(xb::currentArea());
    std::string list;
    for (const std::string& c : codes) list += xb::padr(c, 5) + ",";
    // Each code is padded to five and followed by a comma, so a five-character MCE matches one
    // entry: A1 and B22 give "A1   ,B22  ,".
    xb::dbSetFilter("MCE $ \"" + list + "\"");
    // Prints report "050" while master holds this filter, which REPO050 reads through
    // chosenAccounts.
    A_PRINT2(key);
}

void MAIL_X() {
    areas::OpenIfNeeded master("master", "mce"), customer("customer", "ccc"), area1("area1", "ace1");
    // Both codes are five characters, upper-cased by the "@!" picture.
    xb::Value head = xb::Value::str(xb::space(5)), body = xb::Value::str(xb::space(5));
    xb::clearArea(1, 0, 22, xb::kCols - 1);
    BOX(4, 0, 8, 79);
    if (!designer::runForm(2, [&](int field) {
            if (field == 0)
                return designer::askField(
                    5, "Letter head:", "Enter the LETTER HEAD file", head, "@!",
                    [](const xb::Value& v) { return !letterRow(v.s(), 'E'); }, " Invalid LETTER HEAD file");
            return designer::askField(
                6, "Letter body:", "Enter the LETTER body file", body, "@!",
                [](const xb::Value& v) { return !letterRow(v.s(), 'F'); }, " Invalid LETTER body file");
        }))
        return;
    WARN(23, "Set 10\"X12\" paper ,online printer,make printer switch on & press <Y>");
    if (!designer::confirmed("Is printer ready? <Y/N)")) return;
    std::vector<std::string> codes;
    if (!pickAccounts(codes) || codes.empty()) return;
    // Codes are upper-cased and trimmed, as they were checked.
    const std::string headCode = xb::upper(xb::alltrim(head.s())), bodyCode = xb::upper(xb::alltrim(body.s()));
    // OPRINT "0" and "1" bracket all the letters.
    OPRINT("0");
    for (const std::string& code : codes) {
        // Each letter on a page of its own; closing the output ejects the last.
        if (&code != &codes.front()) xb::eject();
        double row = 0;
        std::string text;
        // row is carried through LHEAD, PHEAD and the contact line, so each part prints below the
        // one before.
        LHEAD(headCode, text, row, 5);
        // The heading rows "001" name the addressee through LTNAME, LTADD1-LTADD4 and LTDATE.
        xb::setPublic("LTNAME", xb::Value::str(seekText("master", xb::padr(code, 5), "MNE")));
        const char* const address[] = {"CA1", "CA4", "CA5", "CA6"};
        for (int i = 0; i < 4; ++i)
            xb::setPublic("LTADD" + std::to_string(i + 1),
                          xb::Value::str(seekText("customer", xb::padr(code, 5), address[i])));
        xb::setPublic("LTDATE", xb::Value::str(body::printDate()));
        xb::setPublic("HDR", xb::Value::str("001"));
        std::string font = "A";
        bool abort = false;
        PHEAD(false, font, 85, row, abort);
        const std::string contact = seekText("customer", xb::padr(code, 5), "CCT");
        // The contact line prints only when customer has a contact, and it moves the row down by
        // one.
        if (!contact.empty()) {
            xb::printerPos(int(row), 5);
            xb::printerOut("Kind attention:" + contact);
            row += 1;
        }
        LHEAD(bodyCode, text, row, 5);
    }
    OPRINT("1");
}

namespace {

// Registers REPO050 and MAIL_X with the PROC_NOT_FROM_TEXT flag.
const xb::ProcDef kCircularProcDefs[] = {
    {"REPO050", xb::adapt<REPO050>, xb::PROC_NOT_FROM_TEXT},
    {"MAIL_X", xb::adapt<MAIL_X>, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

const xb::ProcTable kCircularProcs = kCircularProcDefs;

}  // namespace kx
