// The in-system viewer of print files.
#include "print/viewer.h"

#include <algorithm>

#include "core/folders.h"
#include "core/runstate_firm.h"
#include "core/tables.h"
#include "core/workareas.h"
#include "print/output.h"
#include "runtime/dbf/dbf.h"
#include "runtime/out/printer.h"
#include "runtime/sys/files.h"
#include "runtime/term/keys.h"
#include "runtime/term/screen.h"
#include "runtime/value/strings.h"
#include "ui/ui.h"

namespace kx {

namespace {

constexpr size_t kRowLength = 338;

// The printer strings the viewer removes, longest first so that a pair goes before its parts.
const std::vector<std::string>& viewerCodes() {
    static const std::vector<std::string> codes = {
        "\x1bM\x1bW\x01", "\x1bW0\x1bP", "\x1bM\x1b-\x01", "\x1b-0\x1bP", "\x1bM\x1bG", "\x1bH\x1bP", "\x1bW\x01\x0f",
        "\x12\x1bW0",     "\x1bW\x01",   "\x1bW0",         "\x1bj$",      "\x1bjH",     "\x1bM",      "\x1bP",
        "\x1bG",          "\x1bH",       "\x0c",           "\x0f",        "\x12"};
    return codes;
}

std::string stripCodes(std::string s) {
    for (const std::string& c : viewerCodes())
        for (size_t p = s.find(c); p != std::string::npos; p = s.find(c, p)) s.erase(p, c.size());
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
    if (xb::areaOf("dvfile") == 0 && !openTable(0, folders::ydi() + "\\dvfile", "dvfile", {}, false)) return;
    keep.select("dvfile");
    xb::dbZap();
    for (const std::string& r : rows) {
        xb::dbAppend();
        xb::fieldPut("LN1", xb::Value::str(xb::substr(r, 1, 77, true)));
        for (int i = 0; i < 4; ++i)
            xb::fieldPut("LN" + std::to_string(i + 2), xb::Value::str(xb::substr(r, 78 + 65 * i, 65, true)));
    }
    xb::dbCommit();
}

void closeTable() {
    areas::Keep keep;
    if (!keep.select("dvfile")) return;
    xb::dbZap();
    xb::dbCloseArea();
}

bool save(const std::string& file, const std::vector<std::string>& rows) {
    std::string text;
    for (const std::string& r : rows) text += r + "\r\n";
    return xb::memoWrit(file, text, false);
}

void draw(const std::string& file, const std::vector<std::string>& rows, size_t top, size_t at) {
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
        if (c == '\r') {
            rows.push_back(cur);
            cur.clear();
            any = false;
            continue;
        }
        if (c == '\n' && cur.empty() && !any) {
            any = true;  // the line feed after a carriage return
            continue;
        }
        cur += c;
        any = true;
        if (cur.size() == kRowLength) {
            rows.push_back(cur);
            cur.clear();
            any = false;
        }
    }
    if (!cur.empty()) rows.push_back(cur);
    if (strip)
        for (std::string& r : rows) r = stripCodes(r);
    return rows;
}

void OLDVIEW(const std::string& fileIn, bool) {
    const std::string file = xb::alltrim(fileIn);
    const std::string pc = xb::alltrim(rs::PCONTROL.text());
    std::vector<std::string> rows = viewerRows(xb::memoRead(file), pc == "1" || pc == "2");
    const std::string saved = xb::saveScreen();
    fillTable(rows);
    size_t at = 0, top = 0;
    for (;;) {
        if (!rows.empty()) at = std::min(at, rows.size() - 1);
        top = std::min(top, at);
        if (at >= top + 20) top = at - 19;
        draw(file, rows, top, at);
        const int k = xb::inkeyWait(0);
        if (k == xb::K_ESC) break;
        if (k == xb::K_UP && at > 0) --at;
        if (k == xb::K_DOWN && at + 1 < rows.size()) ++at;
        // PgUp and PgDn turn a page of 20 rows, the bar keeping its place on the page.
        if (k == xb::K_PGUP) {
            top = top > 20 ? top - 20 : 0;
            at = at > 20 ? at - 20 : 0;
        }
        if (k == xb::K_PGDN && !rows.empty()) {
            top = std::min(top + 20, rows.size() > 20 ? rows.size() - 20 : 0);
            at = std::max(top, std::min(rows.size() - 1, at + 20));
        }
        if (k == xb::K_DEL && at < rows.size()) {
            rows.erase(rows.begin() + long(at));
            fillTable(rows);
        }
        if (k == xb::K_F3) WARN(23, save(file, rows) ? "Corrections saved" : "Corrections not saved: " + file);
        if (k == xb::K_F4) {
            save(file, rows);
            const std::string keep = rs::PCONTROL.text();
            rs::PCONTROL.set(xb::Value::str("3"));
            DVIEW(file);
            rs::PCONTROL.set(xb::Value::str(keep));
        }
        if (k == xb::K_F2) {
            const bool scn = rs::SCN1.isTrue();
            rs::SCN1.set(xb::Value::logic(false));
            OPRINT("0");
            for (const std::string& r : rows) xb::qout(r);
            xb::eject();
            OPRINT("1");
            rs::SCN1.set(xb::Value::logic(scn));
        }
    }
    rs::PCONTROL.set(xb::Value::str("0"));
    closeTable();
    xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, saved);
}

namespace {

xb::Value pOLDVIEW(xb::Args& a) {
    OLDVIEW(a.text(0), a.logic(1));
    return xb::Value();
}

const xb::ProcDef kProcs[] = {
    {"OLDVIEW", pOLDVIEW, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

const xb::ProcTable kViewerProcs = kProcs;

}  // namespace kx
