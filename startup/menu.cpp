// The main menu: MENU, HEAD, ASUB and the menu loop with its rights check and dispatch.
#include "startup/menu.h"

#include <algorithm>

#include "core/backup.h"
#include "core/copies.h"
#include "core/exit.h"
#include "core/fields.h"
#include "core/firm_internal.h"
#include "core/inuse.h"
#include "core/locking.h"
#include "core/runstate_main.h"
#include "runtime/dbf/dbf.h"
#include "runtime/err/error.h"
#include "runtime/expr/expr.h"
#include "runtime/term/keys.h"
#include "runtime/term/screen.h"
#include "runtime/value/settings.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "runtime/vars/procs.h"
#include "startup/handover.h"
#include "startup/login.h"
#include "startup/mainprog.h"
#include "startup/procs.h"
#include "ui/ui.h"

namespace kx {

using xb::Value;

namespace {

// The work area that closeSysmain closes after a row has run; the menu loop uses it only there.
constexpr int kSysmainAreaMenu = 36;

// The key the menu loop computed for the next MENU from a pending hand-over line (0: none).
int g_pendingKey = 0;

// True when MVL, trimmed and upper-cased, reads "A"; this switches ASUB's wording, runRow's
// quantity check and the letter the rebuild request puts in its third field.
bool editionAMenu() { return xb::upper(xb::alltrim(rs::MVL.text())) == "A"; }

// The fields of the current menu row.
struct Row {
    // Text fields keep the record's contents as read; nr/nc place the row on screen, and r1/c1 and
    // r2/c2 place the two help lines that drawHelp writes only when their row is above 0.
    std::string nn, nd, nm1, nm2, nv, np;
    int nr = 0, nc = 0, r1 = 0, c1 = 0, r2 = 0, c2 = 0;
};

// A field that does not hold a number reads as 0, which drawHelp takes as "no help line" for R1
// and R2.
int num(std::string_view field) {
    const Value v = xb::fieldGet(field);
    return v.isNum() ? int(v.n()) : 0;
}

// Reads the record the current area stands on, so callers first select the menu area and position
// it.
Row currentRow() {
    Row r;
    r.nn = ftext("NN");
    r.nd = ftext("ND");
    r.nm1 = ftext("NM1");
    r.nm2 = ftext("NM2");
    r.nv = ftext("NV");
    r.np = ftext("NP");
    r.nr = num("NR");
    r.nc = num("NC");
    r.r1 = num("R1");
    r.c1 = num("C1");
    r.r2 = num("R2");
    r.c2 = num("C2");
    return r;
}

// Only an upper-case 'Y' in the first place counts; an empty text is false.
bool startsY(const std::string& s) { return !s.empty() && s[0] == 'Y'; }

// The text a row shows: in a sub menu the first 21 characters unless NM1 is "Y".
std::string shownText(const Row& r, bool vertical) {
    // Top-bar rows keep their leading spaces. A sub-menu row with ND of 27 characters shows only
    // its first 21 unless NM1 starts with 'Y'.
    if (!vertical) return xb::rtrim(r.nd);
    return startsY(r.nm1) ? xb::alltrim(r.nd) : xb::left(r.nd, 21);
}

// Draws one row in a colour; a top-menu row of kind "S" with NM1 "Y" gets its separator.
void drawRow(const Row& r, bool vertical, const std::string& colour) {
    // Only top-bar rows whose NV is not "S" take the two special paths below; "S" rows and every
    // sub-menu row fall through to the plain draw.
    if (!vertical && xb::alltrim(r.nv) != "S") {
        // NP "9" sends the text through the screen kit's say with NP as its picture.
        if (xb::alltrim(r.np) == "9") {
            // The text through the row's picture.
            xb::say(r.nr, r.nc, Value::str(xb::rtrim(r.nd)), xb::rtrim(r.np), colour);
            return;
        }
        // An argument list (text and colour) evaluated for the screen; a faulty list shows as text.
        std::string text = xb::rtrim(r.nd), own;
        // ND wrapped in braces is evaluated as an array: with ND `"Sales","W+/B"` the text becomes
        // Sales and the own colour W+/B; any evaluation error keeps the raw ND text.
        try {
            const Value list = xb::evalText("{" + text + "}");
            if (list.isArray() && !list.a().items.empty() && list.a().items[0].isStr()) {
                text = list.a().items[0].s();
                if (list.a().items.size() > 1 && list.a().items[1].isStr()) own = list.a().items[1].s();
            }
        } catch (const std::exception&) {
        }
        // The highlight colour COLR5 always wins over the row's own colour, so the current item
        // stays marked; otherwise a non-empty own colour replaces the one passed.
        xb::dispOutAt(r.nr, r.nc, text, colour == rs::COLR5.text() || own.empty() ? colour : own);
        return;
    }
    const std::string text = shownText(r, vertical);
    xb::dispOutAt(r.nr, r.nc, text, colour);
    // The separator follows the text directly: text of 8 characters at column 10 puts it at column
    // 18.
    if (!vertical && startsY(r.nm1)) xb::dispOutAt(r.nr, r.nc + int(text.size()), "\xB3", rs::COLR2C.text());
}

// An NM1 beginning with 'Y' never shows as help text: exactly two characters "Y1" to "Y9" draw
// ASUB's preview box, any other 'Y' value draws nothing.
void drawHelp(const Row& r) {
    const std::string nm1 = xb::rtrim(r.nm1);
    if (startsY(nm1)) {
        if (nm1.size() == 2 && nm1[1] >= '1' && nm1[1] <= '9') ASUB(nm1);
        return;
    }
    // Padding to 39 characters overwrites a longer help text left by the previously highlighted
    // row.
    if (r.r1 > 0) xb::dispOutAt(r.r1, r.c1, xb::padr(xb::left(nm1, 39), 39), rs::COLR2B.text());
    if (r.r2 > 0) xb::dispOutAt(r.r2, r.c2, xb::padr(xb::left(xb::rtrim(r.nm2), 39), 39), rs::COLR2B.text());
}

// Reads one menu key: the pending one, else the keyboard polled every tenth of a second, passed
// through the screen kit's EXITBOX.
int readMenuKey(const Row& r, bool vertical) {
    // The pending key is handed out once and cleared, so a hand-over line steers only the first
    // MENU call after the loop set it.
    if (g_pendingKey) {
        const int k = g_pendingKey;
        g_pendingKey = 0;
        return k;
    }
    int k = 0;
    // Polls the keyboard every tenth of a second until a key other than 0 arrives.
    while ((k = xb::inkeyWait(0.1)) == 0) {
    }
    // EXITBOX gets the row's screen span, at least one column wide: text of 12 characters at
    // column 10 covers columns 10 to 21; its result becomes the menu key.
    const int len = int(shownText(r, vertical).size());
    return EXITBOX(k, r.nc, r.nr, r.nc + std::max(len, 1) - 1, r.nr, vertical ? "updown" : "leftright");
}

void closeSysmain() {
    // When the current area was the one being closed, the menu area is selected instead so the
    // caller does not stand in a closed area.
    const int area = xb::currentArea();
    xb::dbSelectArea(kSysmainAreaMenu);
    if (xb::used()) xb::dbCloseArea();
    xb::dbSelectArea(area == kSysmainAreaMenu ? kMenuArea : area);
}

std::string printerKind() {
    // "0", "1" and "2" have their own names; any other PRNTYPE, blank included, shows as USB-TXT.
    const std::string t = xb::alltrim(rs::PRNTYPE.text());
    if (t == "0") return "LPTn-DMP";
    if (t == "1") return "USB-Laser";
    if (t == "2") return "USB-DMP";
    return "USB-TXT";
}

void drawFirmLines() {
    // The letter is XVN's second character when XVN is longer than one character, otherwise the
    // whole trimmed XVN, which may be empty.
    const std::string xvn = xb::alltrim(rs::XVN.text());
    const std::string letter = xvn.size() > 1 ? xvn.substr(1, 1) : xvn;
    xb::dispOutAt(2, 0, xb::padc(letter + ":" + xb::alltrim(rs::CN.text()) + ":" + rs::YER.text(), xb::kCols, '\xB1'),
                  rs::COLR1.text());
    xb::dispOutAt(
        3, 0,
        xb::padc("PrinterName:" + xb::alltrim(rs::MPRINTER.text()) + "(" + printerKind() + ")", xb::kCols, '\xB2'),
        rs::COLR1.text());
}

// The hand-over line's fields are separated by '~'.
std::vector<std::string> handOverFields() { return split(rs::C_LINE.text(), '~'); }

// The field of the pending hand-over line (1 up), "" when there is none.
std::string pendingField(size_t n) {
    // A blank C_LINE means no hand-over, so every field reads "" and the loop steers nothing.
    if (xb::alltrim(rs::C_LINE.text()).empty()) return {};
    const auto f = handOverFields();
    return n >= 1 && n <= f.size() ? f[n - 1] : std::string();
}

// Leaves the menu area on order 1, filtered to one menu code and seeked to that code's first row,
// the starting point MENU wraps back to.
void setFilter(const std::string& code) {
    xb::dbSelectArea(kMenuArea);
    xb::dbSetOrder(1);
    xb::dbSetFilter("NN == \"" + code + "\"");
    xb::dbSeek(Value::str(code), 0);
}

// Shows every row of a sub menu in its place (over the preview box).
void drawSubRows(const std::string& code) {
    setFilter(code);
    // The cleared rectangle is the one ASUB's preview box uses, so the sub rows replace the
    // preview.
    xb::clearArea(6, 3, 19, 27);
    // Drawing stops at the first record of another code and leaves the table past the sub menu's
    // last row.
    for (; !xb::eof() && xb::rtrim(ftext("NN")) == code; xb::dbSkip()) drawRow(currentRow(), true, rs::COLR2B.text());
}

// Runs one in-process row by name.
void runRow(const std::string& prg) {
    // "moprg4" does nothing; "*" or, outside edition A, an MVLX1 of "q" with ONCE3 not true only
    // shows the incomplete-module box with GM.
    const std::string lp = xb::lower(prg);
    const std::string zq = xb::alltrim(rs::MVLX1.text());
    const bool qtyLess = !editionAMenu() && zq == "q" && !rs::ONCE3.isTrue();
    if (lp == "moprg4") return;
    if (prg == "*" || qtyLess) {
        ask(23, "Incomplete Module :" + rs::GM.text());
        return;
    }
    // These five programs are called with the argument "Y"; every other name is called without
    // arguments, always upper-cased.
    static const char* const kWithY[] = {"maprg1", "mcprg1", "aiprg1", "kiprg1", "meprg1"};
    const bool withY =
        std::find_if(std::begin(kWithY), std::end(kWithY), [&](const char* n) { return lp == n; }) != std::end(kWithY);
    if (withY)
        xb::callProc(xb::upper(prg), {Value::str("Y")});
    else
        xb::callProc(xb::upper(prg));
}

}  // namespace

// Compared after trimming and lower-casing, so "KSPRG1 " matches.
bool isListedEntryModule(std::string_view prg) {
    static const char* const kListed[] = {"ksprg1", "kpprg1", "esprg1", "epprg1", "osprg1", "opprg1", "asprg1",
                                          "npprg1", "ktprg1", "mcprg1", "mcprg3", "maprg1", "maprg3", "aiprg1",
                                          "mfprg1", "aiprg3", "edprg1", "agprg1", "kiprg1"};
    const std::string p = xb::lower(xb::alltrim(prg));
    for (const char* n : kListed)
        if (p == n) return true;
    return false;
}

// MVL "A" opens the table "<czdi>\sys2a" under alias "sys2" with the index files nn and nnd of the
// same folder.
bool openMenuTable() {
    const std::string dir = folders::czdi();
    const std::string table = dir + "\\sys2" + xb::lower(xb::alltrim(rs::MVL.text()));
    return openTable(kMenuArea, table, "sys2", {dir + "\\nn", dir + "\\nnd"});
}

// Unfiltered: seeks the code and draws nothing when it is absent; only the screen row of the
// code's first record is blanked, from column 1 over kCols - 2 columns.
void HEAD(std::string_view code) {
    xb::dbSelectArea(kMenuArea);
    xb::dbSetOrder(1);
    if (!xb::dbSeek(Value::str(std::string(code)), 0)) return;
    bool first = true;
    for (; !xb::eof() && xb::rtrim(ftext("NN")) == code; xb::dbSkip()) {
        const Row r = currentRow();
        if (first) {
            xb::dispOutAt(r.nr, 1, std::string(xb::kCols - 2, ' '), rs::COLR2B.text());
            first = false;
        }
        drawRow(r, false, rs::COLR2B.text());
    }
}

// Codes other than "Y1" to "Y9" return before touching the screen; MFCODE "b" swaps some wordings,
// edition "A" adds or swaps items, and top is the screen row of the first line.
void ASUB(std::string_view code) {
    const std::string c = xb::alltrim(code);
    const bool b = xb::alltrim(rs::MFCODE.text()) == "b";
    const bool a = editionAMenu();
    std::vector<std::string> lines;
    int top = 7;
    if (c == "Y1") {
        lines = {b ? "A=Bilty Mgmt." : "A=Despatch Mgmt.", "B=Verify Nos.", "C=Advance Mgmt."};
        if (!a) lines.push_back("D=Parta Invoice");
        top = 9;
    } else if (c == "Y2") {
        lines = {b ? "A=Loading Mgmt." : "A=In-ward Mgmt.", "B=Advance Mgmt.", "C=Fix Expenses."};
        top = 9;
    } else if (c == "Y3") {
        lines = {"A=Vouchers Mgmt.", "B=Print", "C=Advance Mgmt.", "D=Interest on bills"};
        if (a) lines.push_back("E=Credits on sales");
        top = 9;
    } else if (c == "Y4") {
        lines = {"A=Accounts Mgmt.", "B=Dealers Mgmt.",       "C=View/Print",     "D=Advance Mgmt.", "E=Specific Rates",
                 "F=Interest Rates", "G=Previous year bills", "H=Employee Mgmt.", "I=Leaves Mgmt.",  "J=Salary Heads"};
        top = 7;
    } else if (c == "Y5") {
        lines = {b ? "A=Bilty Register" : "A=Sales Register",
                 "B=Summary",
                 b ? "C=Loading Register" : "C=Purchase Register",
                 "D=Day Books",
                 "E=Ledgers",
                 "F=Closing Stock",
                 a ? "G=Stock Stmt." : "G=Stock Register",
                 a ? "H=G/R Register" : "H=Product-deals",
                 "I=Outstandings",
                 "J=Pendings",
                 "K=Reminders",
                 "L=Address Labels",
                 "M=GST-Reports",
                 "N=GST-Reports(New)"};
        top = 6;
    } else if (c == "Y6") {
        lines = {"A=Products Mgmt.", "B=Print/View", "C=Advance Mgmt."};
        if (a) {
            lines.push_back("D=Scheme Structure");
            lines.push_back("E=Fuel price table");
        }
        top = 9;
    } else if (c == "Y7") {
        lines = {"A=Trial Balance", "B=Trading A/c",       "C=P. & L. Account",
                 "D=Balance Sheet", "E=Schedule Print",    "F=Analysis",
                 "G=Dalal's Stmt.", "H=Stmt. of accounts", a ? "I=Pending Challans" : "I=Pending Saudas"};
        top = 7;
    } else if (c == "Y8") {
        lines = {"A=Forms Mgmt.", "B=Statements"};
        top = 10;
    } else if (c == "Y9") {
        lines = {"A=Business Unit", "B=Stock Vouchers",   "C=Pre-Trade Mgmt.",  "D=Output Formats", "E=By pass entries",
                 "F=ZEB64.EXE",     "G=Tasks scheduler.", "H=Dates scheduler.", "I=Adv.stock mgmt."};
        lines.push_back(a ? "J=Machinery Mgmt." : "H=Marketing Challans");
        top = 7;
    } else {
        return;
    }
    // The box clears its place and redraws the bands below it.
    xb::clearArea(6, 3, 19, 27);
    // After clearing the box, rows 20 to 22 are repainted over columns 0 to 27 with three fill
    // characters, one per row.
    const char bands[3] = {'\xB0', '\xB1', '\xB2'};
    for (int i = 0; i < 3; ++i) xb::dispOutAt(20 + i, 0, std::string(28, bands[i]), rs::COLR1.text());
    for (size_t i = 0; i < lines.size(); ++i) xb::dispOutAt(top + int(i), 5, lines[i], rs::COLR2B.text());
}

// A menu table that cannot be opened ends MENU as if Esc were pressed; first is the record the
// caller left the table on, the target of every wrap.
bool MENU(std::string_view code, bool vertical, uint32_t startRec) {
    xb::dbSelectArea(kMenuArea);
    if (!xb::used() && !openMenuTable()) return true;
    const std::string c(code);
    const uint32_t first = xb::recNo();
    if (startRec) xb::dbGoTo(startRec);
    uint32_t prevRec = 0;
    const int nextKey = vertical ? xb::K_DOWN : xb::K_RIGHT;
    const int prevKey = vertical ? xb::K_UP : xb::K_LEFT;
    for (;;) {
        const uint32_t here = xb::recNo();
        // On a move the previous row is redrawn in the normal colour before the new one is
        // highlighted with its help.
        if (prevRec && prevRec != here) {
            xb::dbGoTo(prevRec);
            drawRow(currentRow(), vertical, rs::COLR2B.text());
            xb::dbGoTo(here);
        }
        const Row r = currentRow();
        drawRow(r, vertical, rs::COLR5.text());
        drawHelp(r);
        prevRec = here;

        int k = readMenuKey(r, vertical);
        // The right button opens HOTMENU; a choice of 0 does nothing.
        if (k == xb::K_RBUTTONDOWN) {
            if (const int hk = HOTMENU(); hk != 0) HOTOPTIONS(hk);
            continue;
        }
        // The area is selected again because the hot-key action may leave another area selected.
        if (k > 250) {
            // The global hot keys that the key help and the right-button menu name (Alt-B the
            // backup, Alt-H the help desk) act on the menus too; the screen comes back after.
            const std::string screen = xb::saveScreen();
            const bool acted = HOTOPTIONS(k);
            xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, screen);
            xb::dbSelectArea(kMenuArea);
            if (acted) xb::dbGoTo(here);
            continue;
        }
        // A key that EXITBOX turns into 0 is ignored.
        if (k == 0) continue;
        if (k == xb::K_ESC) return true;
        if (k == xb::K_ENTER) break;
        // Skipping past the last row of this code, or off the end of the table, wraps to the first
        // row.
        if (k == nextKey) {
            xb::dbSkip(1);
            if (xb::eof() || xb::rtrim(ftext("NN")) != c) xb::dbGoTo(first);
            continue;
        }
        // Moving back from the first row goes to the table's bottom record; from any other row a
        // step off the code wraps to the first row.
        if (k == prevKey) {
            if (here == first) {
                xb::dbGoBottom();
            } else {
                xb::dbSkip(-1);
                if (xb::bof() || xb::rtrim(ftext("NN")) != c) xb::dbGoTo(first);
            }
            continue;
        }
        // A letter seeks code plus the upper-cased letter on order nnd, "s" in "m01" seeking
        // "m01S"; a match is chosen at once, and order 1 is restored before the jump so later
        // skips follow nn.
        if (k > 0 && k < 256 && std::isalpha(k)) {
            xb::dbSetOrder(2);
            const bool found = xb::dbSeek(Value::str(c + char(std::toupper(k))), 0);
            const uint32_t at = found ? xb::recNo() : here;
            xb::dbSetOrder(1);
            xb::dbGoTo(at);
            if (found) {
                if (at != here) {
                    xb::dbGoTo(here);
                    drawRow(currentRow(), vertical, rs::COLR2B.text());
                    xb::dbGoTo(at);
                }
                break;
            }
        }
    }
    // The chosen row is drawn highlighted with its help, and the table stays on it for the caller
    // to read.
    const Row chosen = currentRow();
    drawRow(chosen, vertical, rs::COLR5.text());
    drawHelp(chosen);
    return false;
}

// --- hand-over -----------------------------------------------------------------------------------

std::string writeRowHandOver(std::string_view px2) {
    // Off the LAN, YDI is pointed at the program folder so the flag file lands there.
    if (!folders::onLan()) rs::YDI.set(xb::Value::str(folders::czdi()));
    const FlagFile f = flagFileOf(px2);
    // Field 3 is the row's first three NN characters plus ND's first letter, "s01" and "A" giving
    // "s01A"; the menu loop reads it back to steer both menus.
    std::vector<std::string> fields = {rs::U_XVN.text(),
                                       "u" + xb::left(xb::alltrim(rs::MUCODE.text()), 1),
                                       xb::left(ftext("NN"), 3) + xb::left(ftext("ND"), 1),
                                       " ",
                                       "",
                                       xb::alltrim(rs::ZQTYFLG.text()),
                                       "",
                                       "f_salimp",
                                       "",
                                       ""};
    // The line is sealed for the reader of the flag file; the plain line is what the function
    // returns.
    const std::string line = sealedLine(fields, readerOf(f));
    writeFlagFile(folders::ydi(), rs::MVL.text(), f, line);
    return line;
}

std::string writeRebuildRequest() {
    if (!folders::onLan()) rs::YDI.set(xb::Value::str(folders::czdi()));
    // Nine fields; the third is "o01L" in edition A, else "o01K".
    std::vector<std::string> fields = {rs::U_XVN.text(),
                                       "u" + xb::left(xb::alltrim(rs::MUCODE.text()), 1),
                                       std::string("o01") + (editionAMenu() ? "L" : "K"),
                                       " ",
                                       "",
                                       xb::alltrim(rs::ZQTYFLG.text()),
                                       "",
                                       "f_salimp",
                                       ""};
    // Unlike the row hand-over, this line is not sealed and always goes to the utilities flag
    // file.
    const std::string line = plainLine(fields);
    writeFlagFile(folders::ydi(), rs::MVL.text(), FlagFile::Utilities, line);
    return line;
}

// --- exit ----------------------------------------------------------------------------------------

bool exitBox() {
    const bool lan = folders::onLan();
    // On the LAN the box grows by two rows to hold the extra warning; only the box's rows are
    // saved.
    const int bottom = lan ? 20 : 18;
    const std::string saved = xb::saveScreen(8, 0, bottom, xb::kCols - 1);
    xb::dispBox(8, 5, bottom, 74, 2, rs::COLR3.text());
    xb::clearArea(9, 6, bottom - 1, 73);
    const char* const lines[] = {"Attention please !",
                                 "You are likely to exit from software.",
                                 "To overcome the losses of data due to sudden failure of hardware",
                                 "or data corruption due to any reason,",
                                 "it is recomended to make regular backups of your precious data ",
                                 "on other backup drives.",
                                 "Now it is correct time to make backup on other drive.",
                                 "Press <C> to proceed for backup , <Y>=to exit"};
    int r = 9;
    for (const char* l : lines) xb::dispOutAt(r++, 7, l, rs::COLR3.text());
    if (lan)
        xb::dispOutAt(r + 1, 7, "Since you are working on LAN,please do confirm that other nodes are IDLE.",
                      rs::COLR3.text());
    // Keys outside 1 to 254 are ignored; 'C' backs up and ends, 'Y' ends, any other key restores
    // the box's rows, clears row 23 and returns to the menu.
    int k = 0;
    do {
        k = xb::inkey(0);
    } while (k < 1 || k > 254);
    if (k == 'C' || k == 'c') {
        AUTOBACK();
        return true;
    }
    if (k == 'Y' || k == 'y') return true;
    xb::restScreen(8, 0, bottom, xb::kCols - 1, saved);
    xb::clearArea(23, 0, 23, xb::kCols - 1);
    return false;
}

// --- the loop ------------------------------------------------------------------------------------

void MENULOOP() {
    // The filter is cleared so HEAD sees every "m01" row; the screen with the top bar drawn is
    // saved as the frame restored on each top-menu pass.
    xb::dbSelectArea(kMenuArea);
    if (!xb::used()) openMenuTable();
    // 1, 2.
    drawFirmLines();
    xb::dbClearFilter();
    HEAD("m01");
    xb::clearArea(11, 30, 15, 74);
    const std::string frame = xb::saveScreen();
    uint32_t topRec = 0;

    for (;;) {
        // 3. The top menu.
        xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, frame);
        drawFirmLines();
        setFilter("m01");
        // The first pass starts on the record setFilter seeked; later passes return to the last
        // chosen top item.
        if (topRec == 0) topRec = xb::recNo();
        const std::string f3 = pendingField(3);
        // Field 3's first letter, upper-cased, becomes the top MENU's next key: "s01A" seeks
        // "m01S", which works when the sub code's letter matches that top row's ND.
        if (!f3.empty()) g_pendingKey = std::toupper(static_cast<unsigned char>(f3[0]));
        // Esc on the top bar asks exitBox; declining it redraws the top menu.
        if (MENU("m01", false, topRec)) {
            // 4.
            if (exitBox()) exitProgram();
            continue;
        }
        topRec = xb::recNo();

        // 5. The sub menu.
        const std::string sub = xb::lower(xb::left(ftext("ND"), 1)) + "01";
        setFilter(sub);
        if (!f3.empty()) {
            // Counts the sub rows whose ND starts at or below field 3's fourth character, a space
            // when shorter, and queues one Down key fewer: rows A, B, C with 'B' give 2 rows and
            // one Down.
            const char last = f3.size() > 3 ? f3[3] : ' ';
            int count = 0;
            for (uint32_t r0 = xb::recNo(); !xb::eof() && xb::rtrim(ftext("NN")) == sub; xb::dbSkip()) {
                (void)r0;
                const std::string nd = ftext("ND");
                if (!nd.empty() && nd[0] <= last) ++count;
            }
            for (int i = 1; i < count; ++i) xb::keyPut(xb::K_DOWN);
            // Clearing the line and its trust makes a hand-over steer the menus only once;
            // setFilter brings the table back to the first row after the count.
            rs::C_LINE.set(xb::Value::str(""));
            setHandOverTrusted(false);
            setFilter(sub);
        }
        // 0 starts the sub menu on its first row; after a run it holds the row just used.
        uint32_t subRec = 0;
        for (;;) {
            xb::dbSelectArea(kMenuArea);
            xb::dispBox(11, 30, 14, 73, 1, rs::COLR2B.text());
            drawSubRows(sub);
            // Filtered again because drawSubRows left the table past the sub menu's last row.
            setFilter(sub);
            if (MENU(sub, true, subRec)) break;
            subRec = xb::recNo();

            // 6. Rights.
            for (const xb::Var* v : {&rs::Q_ALLOW, &rs::Z_ADD, &rs::Z_DEL, &rs::Z_PRN, &rs::Z_RATE, &rs::Z_STK,
                                     &rs::Z_NEXT, &rs::Z_CHAL, &rs::Z_CRED, &rs::Z_ACC, &rs::Z_ITM, &rs::Z_DLR,
                                     &rs::Z_CHG, &rs::Z_PROF, &rs::Z_COST, &rs::Z_DIS, &rs::Z_PAID, &rs::Z_ALLOW})
                v->set(Value::str("Y"));
            for (const xb::Var* v : {&rs::TODAYDT, &rs::Z_HIDE, &rs::Z_SVOU, &rs::Z_VOU, &rs::Z_PUR, &rs::Z_BIL})
                v->set(Value::str("     "));
            for (const xb::Var* v : {&rs::SAL_F, &rs::PUR_F, &rs::VOU_F, &rs::STK_F, &rs::COL_F, &rs::ORD_F})
                v->set(Value::str(""));
            // The date limits copy DATE1 and DATE2 only when those variables exist.
            if (rs::DATE1.exists()) rs::Z_DATE1.set(rs::DATE1.get());
            if (rs::DATE2.exists()) rs::Z_DATE2.set(rs::DATE2.get());
            rs::YES.set(Value::logic(false));
            // Rows whose PX1 is "D" skip the check and run with the defaults; a refused row shows
            // the box and the sub menu again.
            if (xb::alltrim(ftext("PX1")) != "D") {
                PASS2C(rs::MUCODE.text(), xb::left(ftext("NN"), 1), xb::left(ftext("ND"), 1), "0");
                // Selected again after PASS2C, which works in other areas.
                xb::dbSelectArea(kMenuArea);
                if (!rs::YES.isTrue()) {
                    ask(23, "Un-authorised Accessing");
                    continue;
                }
            }

            // 7.
            const std::string prg = xb::alltrim(ftext("DPRG"));
            // The row's fields go into the run state before dispatch; ONCE3 from MO3 also drives
            // runRow's quantity check.
            rs::MPRG.set(xb::Value::str(prg));
            rs::CW.set(xb::Value::str(ftext("MCW")));
            rs::ONCE1.set(xb::fieldGet("MO1"));
            rs::ONCE2.set(xb::fieldGet("MO2"));
            rs::ONCE3.set(xb::fieldGet("MO3"));
            const std::string px2 = xb::alltrim(ftext("PX2"));
            rs::M_PX2.set(xb::Value::str(ftext("PX2")));
            // When MVL0 is "A", F11's binding is removed while the row runs and put back
            // afterwards.
            const bool f11 = xb::alltrim(rs::MVL0.text()) == "A";
            Value f11Binding;
            if (f11) f11Binding = xb::setKey(xb::K_F11, Value());

            // 8.
            if (prg.empty()) {
                if (f11) xb::setKey(xb::K_F11, f11Binding);
                break;
            }
            // 9.
            if (px2 == "B" || px2 == "Y" || px2 == "U") {
                writeRowHandOver(px2);
                xb::dbCloseAll();
                xb::setCursor(1);
                xb::setErrorLevel(0);
                xb::quit();
            }
            // 10.
            if (isListedEntryModule(prg)) markEntryWork(true);
            // 11.
            const std::string screen = xb::saveScreen();
            runRow(prg);
            // 12.
            if (f11) xb::setKey(xb::K_F11, f11Binding);
            // F9's binding is removed after every run, whatever the row set.
            xb::setKey(xb::K_F9, Value());
            xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, screen);
            markEntryWork(false);
            // Closing the sysmain area and reopening the menu table puts the menu back on its
            // filter, while subRec keeps the row just run for the next MENU.
            closeSysmain();
            const uint32_t keep = subRec;
            openMenuTable();
            setFilter(sub);
            subRec = keep;
        }
        // The filter is cleared before the top bar is shown again.
        xb::dbSelectArea(kMenuArea);
        xb::dbClearFilter();
    }
}

namespace {

using xb::Args;

// Arguments are the code, the vertical flag, a slot that receives the Esc result and an optional
// start record, 0 when not a number; the result is returned too.
Value pMENU(Args& a) {
    const bool esc = MENU(a.text(0), a[1].l(), a[3].isNum() ? uint32_t(a[3].n()) : 0);
    a[2] = Value::logic(esc);
    return Value::logic(esc);
}

// Each entry pairs a procedure name with its handler; HEAD, ASUB and MENULOOP go through
// xb::adapt, MENU through pMENU.
const xb::ProcDef kMenuProcDefs[] = {
    {"MENU", pMENU, xb::PROC_NOT_FROM_TEXT},
    {"HEAD", xb::adapt<HEAD>, xb::PROC_NOT_FROM_TEXT},
    {"ASUB", xb::adapt<ASUB>, xb::PROC_NOT_FROM_TEXT},
    {"MENULOOP", xb::adapt<MENULOOP>, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

// The registration table exposed under kMenuProcs.
const xb::ProcTable kMenuProcs = kMenuProcDefs;

}  // namespace kx
