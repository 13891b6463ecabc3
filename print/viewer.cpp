// The in-system viewer of print files.
#include "print/viewer.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "core/csv.h"
#include "core/folders.h"
#include "core/runstate_firm.h"
#include "core/tables.h"
#include "core/workareas.h"
#include "print/output.h"
#include "runtime/dbf/dbf.h"
#include "runtime/out/printer.h"
#include "runtime/sys/files.h"
#include "runtime/sys/paths.h"
#include "runtime/term/keys.h"
#include "runtime/term/screen.h"
#include "runtime/value/codepage.h"
#include "runtime/value/strings.h"
#include "ui/ui.h"

namespace kx {

namespace {

// A row is cut after this many characters when no carriage return comes first; fillTable spreads
// such a row over LN1 to LN5.
constexpr size_t kRowLength = 338;
// Rows per OLDVIEW screen, and the step PgUp/PgDn turn by.
constexpr size_t kPage = 20;  // rows of the in-system viewer

// The printer strings the viewer removes, longest first so that a pair goes before its parts.
const std::vector<std::string>& viewerCodes() {
    // The list is built once, on the first call, and the order matters: stripCodes removes the
    // strings one after another, in this order, over the whole row.
    static const std::vector<std::string> codes = {
        "\x1bM\x1bW\x01", "\x1bW0\x1bP", "\x1bM\x1b-\x01", "\x1b-0\x1bP", "\x1bM\x1bG", "\x1bH\x1bP", "\x1bW\x01\x0f",
        "\x12\x1bW0",     "\x1bW\x01",   "\x1bW0",         "\x1bj$",      "\x1bjH",     "\x1bM",      "\x1bP",
        "\x1bG",          "\x1bH",       "\x0c",           "\x0f",        "\x12"};
    return codes;
}

std::string stripCodes(std::string s) {
    // Each string is removed everywhere before the next is searched for. The search resumes at the
    // cut, so a match formed where bytes close up after a removal is also removed.
    for (const std::string& c : viewerCodes())
        for (size_t p = s.find(c); p != std::string::npos; p = s.find(c, p)) s.erase(p, c.size());
    // ESC C is removed together with the byte after it; at the end of a row, only what is there
    // goes.
    for (size_t p = s.find("\x1b"
                           "C");
         p != std::string::npos; p = s.find("\x1b"
                                            "C",
                                            p))
        s.erase(p, std::min<size_t>(3, s.size() - p));
    return s;
}

// The rows as the work table dvfile keeps them (LN1 77 characters, LN2..LN5 65 each).
void fillTable(const std::vector<std::string>& rows) {
    areas::Keep keep;
    // dvfile is opened only when no area holds it yet. If that open fails, the table is left
    // untouched and the rows are not stored.
    if (xb::areaOf("dvfile") == 0 && !openTable(0, folders::ydi() + "\\dvfile", "dvfile", {}, false)) return;
    keep.select("dvfile");
    // Emptied first so the table holds just the current rows; OLDVIEW calls this again after each
    // Del.
    xb::dbZap();
    for (const std::string& r : rows) {
        xb::dbAppend();
        // LN1 takes characters 1 to 77, LN2 starts at character 78 and each further field starts
        // 65 characters on (LN3 at 143).
        xb::fieldPut("LN1", xb::Value::str(xb::substr(r, 1, 77, true)));
        for (int i = 0; i < 4; ++i)
            xb::fieldPut("LN" + std::to_string(i + 2), xb::Value::str(xb::substr(r, 78 + 65 * i, 65, true)));
    }
    xb::dbCommit();
}

void closeTable() {
    areas::Keep keep;
    // Nothing is done when no area holds dvfile; otherwise its records are removed before the area
    // is closed.
    if (!keep.select("dvfile")) return;
    xb::dbZap();
    xb::dbCloseArea();
}

bool save(const std::string& file, const std::vector<std::string>& rows) {
    std::string text;
    // Every row, the last included, is followed by CR LF.
    for (const std::string& r : rows) text += r + "\r\n";
    return xb::memoWrit(file, text, false);
}

void draw(const std::string& file, const std::vector<std::string>& rows, size_t top, size_t at) {
    // Screen rows 0 to 22 are cleared. Next come the title, the file name and up to 20 rows from
    // top on screen rows 2 to 21, with row at in N/W. The keys are listed on row 24.
    xb::clearArea(0, 0, 22, xb::kCols - 1);
    xb::dispOutAt(0, 0, xb::padc("File View service", xb::kCols));
    xb::dispOutAt(1, 0, xb::left("File Name : " + file, xb::kCols));
    for (int i = 0; i < 20; ++i) {
        const size_t k = top + size_t(i);
        if (k >= rows.size()) break;
        xb::dispOutAt(2 + i, 0, xb::padr(xb::left(rows[k], xb::kCols), xb::kCols), k == at ? "N/W" : "");
    }
    xb::dispOutAt(24, 0, xb::padr("<F3>=Save changes <Del>=Delete row <F2>=To Print <F4>=To PDF <Esc>", xb::kCols));
}

}  // namespace

std::vector<std::string> viewerRows(const std::string& bytes, bool strip) {
    std::vector<std::string> rows;
    std::string cur;
    bool any = false;
    for (char c : bytes) {
        // A carriage return always ends a row, even an empty one, so two CRs in a row give an
        // empty row.
        if (c == '\r') {
            rows.push_back(cur);
            cur.clear();
            any = false;
            continue;
        }
        // A line feed is dropped only as the first byte of a row that has seen nothing yet: after
        // a CR, at the start, or after a 338-character cut. Trace "A\r\n\nB": the CR ends "A", the
        // first LF is dropped and sets any, so the second LF stays and the next row is "\nB".
        if (c == '\n' && cur.empty() && !any) {
            any = true;  // the line feed after a carriage return
            continue;
        }
        cur += c;
        any = true;
        // A full row is pushed at 338 characters and the next byte starts a new row.
        if (cur.size() == kRowLength) {
            rows.push_back(cur);
            cur.clear();
            any = false;
        }
    }
    // A trailing partial row is kept; bytes ending in a CR add no empty row.
    if (!cur.empty()) rows.push_back(cur);
    // Stripping comes after the split, so the 338-character cut counts the control strings as
    // well.
    if (strip)
        for (std::string& r : rows) r = stripCodes(r);
    return rows;
}

std::vector<std::string> textViewRows(const std::string& bytes) {
    std::vector<std::string> rows;
    std::string cur;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\r' || c == '\n') {
            // CR LF counts as one line end, and a lone CR or LF as one each. So "a\n\nb" gives
            // "a", "" and "b".
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
            rows.push_back(std::move(cur));
            cur.clear();
            continue;
        }
        cur += c;
    }
    // A last line without an end is kept; bytes ending in a line end give no empty last row.
    if (!cur.empty()) rows.push_back(std::move(cur));
    return rows;
}

std::vector<std::string> csvViewRows(const std::string& bytes) {
    // The text is converted before parsing, so widths are byte counts in the screen's code page.
    const std::vector<std::vector<std::string>> records = readCsvText(xb::utf8ToCp437(bytes));
    std::vector<size_t> width;
    for (const auto& r : records) {
        // A longer record widens the table of column widths; shorter records simply have fewer
        // cells.
        if (width.size() < r.size()) width.resize(r.size(), 0);
        for (size_t i = 0; i < r.size(); ++i) width[i] = std::max(width[i], r[i].size());
    }
    std::vector<std::string> rows;
    rows.reserve(records.size());
    for (const auto& r : records) {
        std::string line;
        for (size_t i = 0; i < r.size(); ++i) {
            std::string cell = r[i];
            // A line end kept inside a quoted cell is shown as a blank: the cell stays on its row.
            for (char& c : cell)
                if (c == '\r' || c == '\n') c = ' ';
            if (i > 0) line += ' ';
            // The last cell of a record is not padded. For records ("a","bbb") and ("cc","d"), the
            // widths are 2 and 3, and the rows are "a  bbb" and "cc d".
            line += i + 1 < r.size() ? xb::padr(cell, int(width[i])) : cell;
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        rows.push_back(std::move(line));
    }
    return rows;
}

int viewOnConsole(const std::string& file, bool csv) {
    std::filesystem::path host = xb::hostPath(file);
    // When no host path is made, the name is used as given.
    if (host.empty()) host = file;
    std::error_code ec;
    const bool there = std::filesystem::is_regular_file(host, ec);
    // Without a terminal, only the exit code and a not-found message on stderr result.
    if (!isatty(STDIN_FILENO) || !xb::useTerminal()) {
        if (!there) std::cerr << "File not found: " << file << "\n";
        return there ? 0 : 1;
    }
    xb::setCursor(0);
    xb::cls();
    // The not-found message stays until any key, then the terminal is ended.
    if (!there) {
        xb::dispOutAt(0, 0, xb::left("File not found: " + file, xb::kCols));
        xb::inkeyWait(0);
        xb::endTerminal();
        return 1;
    }
    std::ifstream in(host, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::vector<std::string> rows = csv ? csvViewRows(bytes.str()) : textViewRows(bytes.str());
    // The widest row bounds how far Right can shift the view.
    size_t width = 0;
    for (const std::string& r : rows) width = std::max(width, r.size());
    // One screen row is kept for the file name.
    constexpr size_t kConsolePage = xb::kRows - 1;
    Pager pager;
    for (;;) {
        // Fit runs before every draw, so the bar stays on a row and on the page after each key.
        pager.fit(rows.size(), kConsolePage);
        xb::dispBegin();
        xb::cls();
        xb::dispOutAt(0, 0, xb::padr(xb::left(file, xb::kCols), xb::kCols), "N/W");
        for (size_t i = 0; i < kConsolePage && pager.top + i < rows.size(); ++i) {
            const size_t k = pager.top + i;
            const std::string& r = rows[k];
            // A row shorter than the left offset shows blank.
            const std::string shown = pager.left < r.size() ? r.substr(pager.left, size_t(xb::kCols)) : std::string();
            xb::dispOutAt(int(i) + 1, 0, xb::padr(shown, xb::kCols), k == pager.at ? "N/W" : "");
        }
        xb::dispEnd();
        const int k = xb::inkeyWait(0);
        if (k == xb::K_ESC) break;
        // Keys the pager does not handle are ignored.
        pager.key(k, rows.size(), kConsolePage, width);
    }
    xb::cls();
    xb::endTerminal();
    return 0;
}

void Pager::fit(size_t rows, size_t page) {
    // The bar is clamped to the last row (0 when empty), then the page is moved to contain it. For
    // example, with rows 50, page 20, at 30 and top 5, top becomes 11.
    at = rows == 0 ? 0 : std::min(at, rows - 1);
    top = std::min(top, at);
    if (page > 0 && at >= top + page) top = at - page + 1;
}

bool Pager::key(int k, size_t rows, size_t page, size_t width) {
    constexpr size_t kStep = 10;
    // The furthest left offset: width less the screen width, or 0 when every row fits.
    const size_t widest = width > size_t(xb::kCols) ? width - size_t(xb::kCols) : 0;
    switch (k) {
    case xb::K_UP:
        if (at > 0) --at;
        break;
    case xb::K_DOWN:
        if (at + 1 < rows) ++at;
        break;
    case xb::K_PGUP:
        // Top and bar move back a page each, stopping at 0.
        top = top > page ? top - page : 0;
        at = at > page ? at - page : 0;
        break;
    case xb::K_PGDN:
        if (rows == 0) break;
        // Top stops where the last page is full. For example, with rows 50, page 20, top 0 and at
        // 3, PgDn gives top 20, at 23; again gives top 30, at 43.
        top = std::min(top + page, rows > page ? rows - page : 0);
        at = std::max(top, std::min(rows - 1, at + page));
        break;
    case xb::K_HOME:
        at = top = 0;
        break;
    case xb::K_END:
        if (rows > 0) at = rows - 1;
        break;
    case xb::K_LEFT:
        left = left > kStep ? left - kStep : 0;
        break;
    case xb::K_RIGHT:
        left = std::min(left + kStep, widest);
        break;
    default:
        // Unhandled keys leave the pager as it was, with no fit.
        return false;
    }
    fit(rows, page);
    return true;
}

void OLDVIEW(const std::string& fileIn, bool) {
    const std::string file = xb::alltrim(fileIn);
    const std::string pc = xb::alltrim(rs::PCONTROL.text());
    // Printer control strings are removed only when PCONTROL is "1" or "2".
    std::vector<std::string> rows = viewerRows(xb::memoRead(file), pc == "1" || pc == "2");
    // The screen is kept so that it can be restored on leaving.
    const std::string saved = xb::saveScreen();
    fillTable(rows);
    Pager pager;
    size_t& at = pager.at;
    for (;;) {
        pager.fit(rows.size(), kPage);
        draw(file, rows, pager.top, at);
        const int k = xb::inkeyWait(0);
        if (k == xb::K_ESC) break;
        // The rows move up and down and by pages of 20, the bar keeping its place on the page.
        if (k == xb::K_UP || k == xb::K_DOWN || k == xb::K_PGUP || k == xb::K_PGDN) pager.key(k, rows.size(), kPage);
        // Del removes the bar's row and refills dvfile; the next fit pulls the bar back if it was
        // on the last row.
        if (k == xb::K_DEL && at < rows.size()) {
            rows.erase(rows.begin() + long(at));
            fillTable(rows);
        }
        if (k == xb::K_F3) WARN(23, save(file, rows) ? "Corrections saved" : "Corrections not saved: " + file);
        if (k == xb::K_F4) {
            // The rows are saved first so that DVIEW reads the edited file, whether or not the
            // save succeeds. PCONTROL is "3" only for that call, and its earlier value is put
            // back.
            save(file, rows);
            const std::string keep = rs::PCONTROL.text();
            rs::PCONTROL.set(xb::Value::str("3"));
            DVIEW(file);
            rs::PCONTROL.set(xb::Value::str(keep));
        }
        if (k == xb::K_F2) {
            // SCN1 is off while the rows print between OPRINT("0") and OPRINT("1") and the eject,
            // then is restored.
            const bool scn = rs::SCN1.isTrue();
            rs::SCN1.set(xb::Value::logic(false));
            OPRINT("0");
            for (const std::string& r : rows) xb::qout(r);
            xb::eject();
            OPRINT("1");
            rs::SCN1.set(xb::Value::logic(scn));
        }
    }
    // PCONTROL is "0" on leaving, whatever it was on entry.
    rs::PCONTROL.set(xb::Value::str("0"));
    closeTable();
    xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, saved);
}

namespace {

xb::Value pOLDVIEW(xb::Args& a) {
    // The second argument is passed on, but OLDVIEW does not use it.
    OLDVIEW(a.text(0), a.logic(1));
    return xb::Value();
}

const xb::ProcDef kViewerProcDefs[] = {
    {"OLDVIEW", pOLDVIEW, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

const xb::ProcTable kViewerProcs = kViewerProcDefs;

}  // namespace kx
