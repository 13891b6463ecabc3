// Message lines, warning boxes, frames, column separators, the key wait and mouse keys.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <thread>

#include "core/runstate.h"
#include "runtime/term/keys.h"
#include "runtime/term/screen.h"
#include "runtime/value/strings.h"
#include "ui/entry.h"
#include "ui/ui.h"
#include "ui/ui_internal.h"

namespace kx {

namespace {

constexpr char kMarkRight = '\x10';  // code 16
constexpr char kMarkLeft = '\x11';   // code 17

// The frame of BOX: top edge, sides and bottom edge in half blocks.
// Order: top-left, top, top-right, right, bottom-right, bottom, bottom-left, left.
const char kBoxFrame[] = "\xDE\xDF\xDD\xDD\xDD\xDC\xDE\xDE";

}  // namespace

// Blanks the whole row in its colour (COLR4 on row 23, COLR5 on any other row) before writing, so
// no part of an earlier message shows past the new one. The text then goes at col when one is
// given. Otherwise, on row 23 it is trimmed and centred between two marks, and on other rows it is
// trimmed and padded out to the full width with marks.
void WARN(int row, std::string_view text, std::string_view /*color*/, int col) {
    const std::string colour = row == 23 ? rs::COLR4.text() : rs::COLR5.text();
    xb::Screen& scr = xb::screen();
    scr.fill(row, 0, row, xb::kCols - 1, ' ', xb::colorStringAttr(colour, xb::CLR_STANDARD));
    if (col != kNoArg) {
        xb::dispOutAt(row, col, text, colour);
    } else if (row == 23) {
        std::string t = xb::alltrim(text);
        if (!t.empty()) {
            // Centred on column 40. A 10-character text gives c = 35, so the marks land on 34 and
            // 45. An 11-character text gives 34.5, which is cut to 34.
            int c = int(40.0 - double(t.size()) / 2.0);
            // For a text longer than 78 characters, this keeps the leading mark at c - 1 on column
            // 0 or later.
            if (c < 1) c = 1;
            xb::dispOutAt(row, c - 1, std::string(1, kMarkRight), "r*/G+");
            xb::dispOutAt(row, c, t, colour);
            xb::dispOutAt(row, c + int(t.size()), std::string(1, kMarkLeft), "r*/G+");
        }
    } else {
        std::string t = xb::alltrim(text);
        if (t.size() > size_t(xb::kCols)) t.resize(size_t(xb::kCols));
        // The left padding gets the smaller half and the right padding gets any odd column, so the
        // line is always exactly kCols wide. A text already kCols long gets no marks.
        int left = (xb::kCols - int(t.size())) / 2;
        int right = xb::kCols - int(t.size()) - left;
        std::string line = std::string(size_t(left), kMarkLeft) + t + std::string(size_t(right), kMarkRight);
        xb::dispOutAt(row, 0, line, colour);
    }
    xb::setPos(row, xb::kCols);
}

// Writes over the row without clearing it, unlike WARN. Any colour containing W, in either case,
// is replaced by COLR4.
void WARN1(int row, std::string_view text, std::string_view color) {
    std::string up = xb::upper(color);
    std::string colour = up.find('W') != std::string::npos ? rs::COLR4.text() : std::string(color);
    // Centred on column 40 but clamped at 0, since there is no mark to its left: a 90-character
    // text gives -5 and starts at column 0.
    int c = int(40.0 - double(text.size()) / 2.0);
    xb::dispOutAt(row, c < 0 ? 0 : c, text, colour);
}

// Blocks until inkey yields a code from 1 to 254 and returns it as a one-character string. Any
// other code is dropped and the wait goes on.
std::string WAIT0() {
    for (;;) {
        int k = xb::inkey(0);
        if (k >= 1 && k <= 254) return std::string(1, char(k));
    }
}

// Shows text in a framed, shadowed box around row, rings beeps bells and waits for one key. It
// then restores the screen under the box and returns that key as a one-character string.
std::string BWARN(int row, std::string_view text, int col, int beeps) {
    // When the last key was a mouse event and the backend is live, waits 100 ms before the
    // typeahead is cleared.
    if (xb::lastKey() >= xb::K_MOUSEMOVE && xb::lastKey() <= xb::K_NCMOUSEMOVE && xb::keySource() &&
        xb::screen().backend() && xb::screen().backend()->live())
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Clearing here keeps a key pressed before the box appeared from being taken by WAIT0 as the
    // answer.
    xb::clearTypeahead();
    for (int i = 0; i < beeps; ++i) xb::bell();
    // A centred text longer than the box's 76 columns takes a second line: the box grows upwards
    // by a row and the text breaks after the last comma (else space) that keeps the first line
    // within.
    std::string first = xb::alltrim(text), second;
    // A text placed at an explicit column is never split. The check row >= 2 keeps the lifted top
    // edge, row - 2, on screen.
    if (!(col != kNoArg && beeps == kNoArg) && first.size() > 76 && row >= 2) {
        size_t cut = first.find_last_of(',', 75);
        if (cut == std::string::npos) cut = first.find_last_of(' ', 75);
        // find_last_of searches positions 0..75. With a comma at position 60, cut is 61 and the
        // comma ends the first line. With no comma or space in reach, or one only at position 0,
        // the text is cut hard at 76.
        cut = cut == std::string::npos || cut == 0 ? 76 : cut + 1;
        second = xb::alltrim(first.substr(cut));
        first = xb::rtrim(first.substr(0, cut));
    }
    const int lift = second.empty() ? 0 : 1;
    // The saved block reaches row + 2, so the shadow row under the box's bottom edge (row + 1) is
    // restored as well.
    const int top = row - 1 - lift, bottom = row + 2;
    std::string saved = xb::saveScreen(top, 0, bottom, xb::kCols - 1);
    BOX(top, 0, row + 1, 78, "R");
    const std::string colour = rs::COLR4.text();
    // The box spans the screen but the last column, which its shadow covers from the second row
    // down. Where the shadow does not reach (the top row, and every row of a box that ends on the
    // last row and so has none) the column is blanked: a piece of the text beneath (the end of
    // the version on row 22) would otherwise stand beside the box's right edge.
    const int shadowFrom = row + 1 < xb::kRows - 1 ? top + 1 : xb::kRows;
    for (int r = std::max(top, 0); r <= std::min(row + 1, xb::kRows - 1); ++r)
        if (r < shadowFrom) xb::dispOutAt(r, xb::kCols - 1, " ", colour);
    // This branch writes text untrimmed and uncentred, at the caller's column.
    if (col != kNoArg && beeps == kNoArg) {
        xb::dispOutAt(row, col, text, colour);
    } else if (lift) {
        // With two lines, the first goes on the row the box grew by. Each line is centred in the
        // frame's 76 inner columns.
        xb::dispOutAt(row - 1, 1, xb::padc(first, 76), colour);
        xb::dispOutAt(row, 1, xb::padc(second, 76), colour);
    } else {
        xb::dispOutAt(row, 1, xb::padc(first, 76), colour);
    }
    std::string answer = WAIT0();
    xb::restScreen(top, 0, bottom, xb::kCols - 1, saved);
    return answer;
}

// True only for y or Y, since the answer is upper-cased. Any other key, Esc included, gives false.
bool leaveUnsaved() { return xb::upper(BWARN(23, "Press <Y> to exit without save")) == "Y"; }

// Optionally blanks the interior, draws the frame from kBoxFrame in COLR4, then adds an optional
// shadow. Both mode strings are matched in any case.
void BOX(int top, int left, int bottom, int right, std::string_view shadow, std::string_view clear) {
    xb::Screen& scr = xb::screen();
    const uint8_t frameAttr = xb::colorStringAttr(rs::COLR4.text(), xb::CLR_STANDARD);
    const std::string cm = xb::upper(clear);
    // Y, X and Z pick the fill colour COLR4, COLR1 or COLR2B. Any other value draws the frame over
    // what is already there.
    if (cm == "Y" || cm == "X" || cm == "Z") {
        const std::string& colour = cm == "Y" ? rs::COLR4.text() : cm == "X" ? rs::COLR1.text() : rs::COLR2B.text();
        scr.fill(top, left, bottom, right, ' ', xb::colorStringAttr(colour, xb::CLR_STANDARD));
    }
    scr.box(top, left, bottom, right, kBoxFrame, frameAttr);
    const std::string sh = xb::upper(shadow);
    // L casts the shadow left and below, R casts it right and below. Each is dropped entirely when
    // it would fall off the screen edge it needs.
    if (sh == "L" && top > 0 && left > 0) {
        for (int r = top + 1; r <= bottom + 1; ++r) xb::dispOutAt(r, left - 1, "\xDE", rs::COLR4.text());
        // Under an L box the shadow spans columns left..right-2: left 5 and right 20 give 14
        // cells, at columns 5 to 18.
        if (right - 2 >= left)
            xb::dispOutAt(bottom + 1, left, std::string(size_t(right - 2 - left + 1), '\xB2'), rs::COLR4.text());
    } else if (sh == "R" && bottom < xb::kRows - 1 && right < xb::kCols - 1) {
        for (int r = top + 1; r <= bottom + 1; ++r) xb::dispOutAt(r, right + 1, "\xB2", rs::COLR4.text());
        // Under an R box the shadow spans columns left+2..right+1: left 5 and right 20 give 15
        // cells, at columns 7 to 21, meeting the side column.
        if (right + 1 >= left + 2)
            xb::dispOutAt(bottom + 1, left + 2, std::string(size_t(right + 1 - (left + 2) + 1), '\xB2'),
                          rs::COLR4.text());
    }
    scr.touched();
}

void VERT(int top, int bottom, const std::vector<int>& cols) {
    const int mcl = rs::MCL.exists() ? int(rs::MCL.number()) : 0;
    const std::string& sep = rs::V_.text();
    // Only the first 10 columns are drawn; any further ones are ignored.
    for (size_t i = 0; i < cols.size() && i < 10; ++i) {
        int c = cols[i];
        // Columns at or left of MCL + 3 are skipped, with MCL counting as 0 when it is not
        // defined. With MCL 2, nothing is drawn at column 5 or less.
        if (c <= mcl + 3) continue;
        for (int r = top; r <= bottom; ++r) xb::dispOutAt(r, c, sep, rs::COLR4.text());
    }
}

// Turns a key, mostly a mouse event, into the key the caller's loop should act on; 0 means there
// is nothing to do. col..ecol and row..erow form the active area. fcol..lcol and frow..lrow bound
// where moves around it count, and default to the whole screen.
int EXITBOX(int key, int col, int row, int ecol, int erow, std::string_view nav, int fcol, int lcol, int frow, int lrow,
            bool noMenu) {
    if (fcol == kNoArg) fcol = 0;
    if (lcol == kNoArg) lcol = xb::kCols - 1;
    if (frow == kNoArg) frow = 0;
    if (lrow == kNoArg) lrow = xb::kRows - 1;
    const bool horiz = nav == "leftright" || nav == "both";
    const bool vert = nav == "updown" || nav == "both";
    const int mr = xb::mRow(), mc = xb::mCol();
    const bool onCols = mc >= col && mc <= ecol;
    const bool onRows = mr >= row && mr <= erow;
    int out = key;
    switch (key) {
    case xb::K_RBUTTONDOWN: {
        const xb::Value& yp = rs::YPROMPT.get();
        // The YPROMPT menu's result replaces the right click. With noMenu set, or a menu with no
        // items, the click is returned unchanged.
        if (!noMenu && yp.isArray() && !yp.a().items.empty()) out = MENUCH(yp, 1, true);
        break;
    }
    case xb::K_MOUSEMOVE:
        // A move inside the area gives 0. On the area's rows, a move to its left gives K_LEFT and
        // one to its right (short of lcol - 2) gives K_RIGHT; on its columns, above gives K_UP and
        // below gives K_DOWN. For example, with columns 10..30, rows 5..10 and nav "both", a move
        // at row 7, column 4 gives K_LEFT. Moves anywhere else stay unchanged.
        if (onCols && onRows)
            out = 0;
        else if (horiz && onRows && mc >= fcol && mc < col)
            out = xb::K_LEFT;
        else if (horiz && onRows && mc > ecol && mc < lcol - 2)
            out = xb::K_RIGHT;
        else if (vert && onCols && mr > frow && mr < row)
            out = xb::K_UP;
        else if (vert && onCols && mr > erow && mr < lrow)
            out = xb::K_DOWN;
        break;
    case xb::K_LBUTTONDOWN:
    case xb::K_LDBLCLK: {
        // M_SELECT "1" makes double clicks select. Any other value, or a non-string value, makes
        // single clicks select.
        const bool single = rs::M_SELECT.get().isStr() ? rs::M_SELECT.text() != "1" : true;
        if ((key == xb::K_LBUTTONDOWN) != single) break;  // the other kind of click: unchanged
        // With nav "both" the click must be inside the area. With "leftright" only the columns are
        // checked, and with any other nav only the rows. A selecting click that misses gives 0.
        bool on = nav == "both" ? onCols && onRows : horiz ? onCols : onRows;
        out = on ? xb::K_ENTER : 0;
        break;
    }
    case xb::K_MWFORWARD:
        out = xb::K_UP;
        break;
    case xb::K_MWBACKWARD:
        out = xb::K_DOWN;
        break;
    case xb::K_NCMOUSEMOVE:
        out = 0;
        break;
    case xb::K_TAB:
        if (!(rs::TABFLAG.exists() && rs::TABFLAG.isTrue())) out = xb::K_ENTER;
        break;
    default:
        break;
    }
    // MOUSEEXIT is set here but never cleared, and only when a mouse-range key was turned into
    // something else.
    if (out != key && key >= xb::K_MOUSEMOVE && key <= xb::K_NCMOUSEMOVE) rs::MOUSEEXIT.set(xb::Value::logic(true));
    return out;
}

void HELPBOX() {
    if (!(rs::HELPBX.exists() && rs::HELPBX.isTrue())) return;
    static const char* const kLines[] = {
        "Enter either of :",
        "Field no of Main file",
        "Start by <#>Main field no~start~length",
        "Start by <%>Main field no:Only alphabet part of value",
        "Start by <@>Main field no:Only Numeric part of  value",
        "Field no may be written as \"fileno>fieldno\"",
        "Start by <*>SourceFixedValues=ReplaceFixedValues saperated by ~ ",
        "Replacing Field no, may be written (fldno!type!size!Dec)",
        "InCSV/Delimited SourceDateValue=D1->ddmmyyyy,D2->dd/mm/yyyy",
        "InCSV/Delimited SourceDateValue=D3->mmddyyyy,D4->mm/dd/yyyy",
        "InCSV/Delimited SourceDateValue=D5->yyyymmdd,D6->yyyy/mm/dd",
        " ---D7->mm/yy,D7->mm/yyyy,D8->dd-mmm-yy (01-Aug-12) ",
        "For Sale-Import,bottom-charges=ColumnCSV!BottomChargingCode",
    };
    std::string saved = xb::saveScreen(5, 5, 23, 76);
    BOX(5, 5, 22, 75);
    // The 13 lines fill rows 6 to 18, starting at column 7 inside the frame.
    int r = 6;
    for (const char* line : kLines) xb::dispOutAt(r++, 7, line, rs::COLR4.text());
    WAIT0();
    xb::restScreen(5, 5, 23, 76, saved);
}

// Replaces each &name whose memory variable holds a string with that string. A name starts with a
// letter or underscore and runs over letters, digits and underscores.
std::string expandMacros(std::string_view text) {
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        char ch = text[i];
        if (ch == '&' && i + 1 < text.size() &&
            (std::isalpha(static_cast<unsigned char>(text[i + 1])) || text[i + 1] == '_')) {
            size_t j = i + 1;
            while (j < text.size() && (std::isalnum(static_cast<unsigned char>(text[j])) || text[j] == '_')) ++j;
            std::string name(text.substr(i + 1, j - i - 1));
            const xb::Value* v = xb::findMemvar(name);
            if (v && v->isStr()) {
                out += v->s();
                // A single point right after the name is swallowed. With X holding "AB", "&X.Y"
                // gives "ABY" and "&X Y" gives "AB Y".
                if (j < text.size() && text[j] == '.') ++j;  // the macro's closing point
                i = j;
                continue;
            }
        }
        // An & before an unknown name, before a non-string value, or with no name after it is
        // copied as it stands, and the name follows as plain text. Substituted text is never
        // scanned again.
        out += ch;
        ++i;
    }
    return out;
}

}  // namespace kx
