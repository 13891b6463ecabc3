/*
 * Keeps the process's single 25 x 80 cell buffer and the current colour setting, and turns the
 * runtime's screen commands into changes to that buffer. Colour strings are parsed slot by slot
 * into attribute bytes, and the setting's five attributes are cached and rebuilt when the
 * setting's text differs from the cached text. Every change to the cells ends in touched(), which
 * on a live backend flushes at most every 20 ms. A flush compares cells_ with front_, the copy the
 * backend last received, and draws only the runs that changed. DISPBEGIN/DISPEND hold back
 * flushing until the outermost end, and device output goes to an installed printer sink when SET
 * DEVICE names the printer.
 */
#include "runtime/term/screen.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <vector>

#include "runtime/term/format.h"
#include "runtime/value/settings.h"
#include "runtime/value/value.h"

namespace xb {

const char* const kFrameSingle = "\xDA\xC4\xBF\xB3\xD9\xC4\xC0\xB3";
const char* const kFrameDouble = "\xC9\xCD\xBB\xBA\xBC\xCD\xC8\xBA";
const char* const kFrameSingleDouble = "\xD6\xC4\xB7\xBA\xBD\xC4\xD3\xBA";
const char* const kFrameDoubleSingle = "\xD5\xCD\xB8\xB3\xBE\xCD\xD4\xB3";

// --- colours ---------------------------------------------------------------------------------

namespace {

// Used for an empty SETCOLOR argument and as the base that a partial colour string is merged into
// when no colour has been set yet.
const char* const kDefaultColor = "W/N,N/W,N,N,N/W";

// One side of a pair: letters add their bits; "+" brightens; "*" and the special letters are
// reported to the caller.
bool parseSide(std::string_view s, int& color, bool& bright, bool& blink, int& special) {
    // color and bright start fresh for each side, but blink and special are not reset here, so a
    // '*' or special letter on either side carries into the result; the caller zeroes them once
    // per pair.
    color = 0;
    bright = false;
    for (size_t i = 0; i < s.size(); ++i) {
        // Upper-cased first, so "w+/b" parses like "W+/B".
        char c = char(std::toupper(static_cast<unsigned char>(s[i])));
        switch (c) {
        case 'N':
            break;
        case 'B':
            color |= 1;
            break;
        case 'G':
            color |= 2;
            break;
        case 'R':
            color |= 4;
            break;
        case 'W':
            color |= 7;
            break;
        case '+':
            bright = true;
            break;
        case '*':
            blink = true;
            break;
        case 'U':
            special = 'U';
            break;
        case 'I':
            special = 'I';
            break;
        case 'X':
            special = 'X';
            break;
        case ' ':
            break;
        default:
            if (std::isdigit(static_cast<unsigned char>(c))) {
                // A run of digits is read as one number, so "12" is twelve rather than one then
                // two; i is stepped back because the for loop advances it again. Numbers are ORed
                // in like letters, so "B4" gives 5.
                int n = 0;
                while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) n = n * 10 + (s[i++] - '0');
                --i;
                if (n > 15) return false;
                color |= n;
            } else {
                // Any other character makes the whole pair invalid.
                return false;
            }
        }
    }
    return true;
}

// Splits at every comma with no trimming and keeps empty pieces, so ",R/B" gives two slots and an
// empty text gives one empty slot.
std::vector<std::string> splitSlots(std::string_view s) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        size_t comma = s.find(',', start);
        out.emplace_back(s.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return out;
}

// True for the empty string too, so a missing or all-space slot counts as blank.
bool blankText(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c == ' '; });
}

// text is the colour string the attrs were last built from; attrs start as the same defaults
// refreshColorCache uses.
struct ColorCache {
    std::string text;
    uint8_t attrs[5] = {0x07, 0x70, 0x00, 0x00, 0x70};
};

ColorCache& colorCache() {
    static ColorCache c;
    return c;
}

}  // namespace

uint8_t colorPairToAttr(std::string_view pair, bool* ok) {
    // Text before the first '/' is the foreground and the rest the background; without a slash the
    // background is empty and parses to black.
    size_t slash = pair.find('/');
    std::string_view fore = pair.substr(0, slash);
    std::string_view back = slash == std::string_view::npos ? std::string_view{} : pair.substr(slash + 1);
    int fg = 0, bg = 0, special = 0;
    bool fb = false, bb = false, blink = false;
    // If the foreground fails, the background is not parsed at all.
    bool good = parseSide(fore, fg, fb, blink, special) && parseSide(back, bg, bb, blink, special);
    if (ok) *ok = good;
    // Invalid text gives white on black (0x07), reported through ok when the caller asks.
    if (!good) return 0x07;
    if (special == 'U') {
        fg = 1;
        bg = 0;
    }
    if (special == 'I') {
        fg = 0;
        bg = 7;
    }
    if (special == 'X') {
        fg = 0;
        bg = 0;
    }
    // Only the background's low three bits fit in bits 4-6; its bit 3 (a number 8-15) becomes bit
    // 7 below. Example "W+/B": 0x07 | 0x08 | 0x10 = 0x1F; "W/B+": 0x17 | 0x80 = 0x97.
    int attr = (fg & 0x0F) | (fb ? 0x08 : 0) | ((bg & 0x07) << 4);
    if (bb || (bg & 0x08) || blink) attr |= 0x80;
    return uint8_t(attr);
}

uint8_t colorStringAttr(std::string_view colorString, int slot) {
    std::vector<std::string> slots = splitSlots(colorString);
    // Out-of-range, missing and blank slots use the fallback below, where border and background
    // fall back to 0x07.
    if (slot >= 0 && size_t(slot) < slots.size() && !blankText(slots[size_t(slot)]))
        return colorPairToAttr(slots[size_t(slot)]);
    return slot == CLR_ENHANCED || slot == CLR_UNSELECTED ? 0x70 : 0x07;
}

static void refreshColorCache() {
    ColorCache& c = colorCache();
    const std::string& cur = settings().color;
    // An empty setting is rebuilt on every call and yields the defaults, since its single slot is
    // blank.
    if (c.text == cur && !cur.empty()) return;
    c.text = cur;
    std::vector<std::string> slots = splitSlots(cur);
    static const uint8_t defaults[5] = {0x07, 0x70, 0x00, 0x00, 0x70};
    for (int i = 0; i < 5; ++i) {
        // A missing or blank slot takes its default; a slot that is not a colour gets 0x07 from
        // colorPairToAttr.
        if (size_t(i) < slots.size() && !blankText(slots[size_t(i)]))
            c.attrs[i] = colorPairToAttr(slots[size_t(i)]);
        else
            c.attrs[i] = defaults[i];
    }
}

std::string setColor(std::string_view colorString) {
    // The raw previous setting is what is returned, even if it was empty.
    std::string old = settings().color;
    if (colorString.empty()) {
        settings().color = kDefaultColor;
    } else {
        // Merge: each non-blank new slot, trimmed of spaces, replaces the slot at its index, and
        // blank ones keep the old text. Example: old "W/N,N/W,N,N,N/W" with ",GR+/B" gives
        // "W/N,GR+/B,N,N,N/W".
        std::vector<std::string> cur =
            splitSlots(old.empty() ? std::string_view(kDefaultColor) : std::string_view(old));
        std::vector<std::string> neu = splitSlots(colorString);
        // A new string with more slots than the old grows the list with empty slots, which the
        // loop fills or leaves empty.
        if (cur.size() < neu.size()) cur.resize(neu.size());
        for (size_t i = 0; i < neu.size(); ++i) {
            std::string s = neu[i];
            size_t b = s.find_first_not_of(' '), e = s.find_last_not_of(' ');
            s = b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
            // Slots are stored as text without checking; a pair that is not a colour later reads
            // as 0x07.
            if (!s.empty()) cur[i] = s;
        }
        std::string joined;
        for (size_t i = 0; i < cur.size(); ++i) {
            if (i) joined += ',';
            joined += cur[i];
        }
        settings().color = joined;
    }
    refreshColorCache();
    return old;
}

std::string getColor() { return settings().color; }

uint8_t colorAttr(int slot) {
    refreshColorCache();
    // An out-of-range slot reads the standard slot.
    return colorCache().attrs[slot < 0 || slot > 4 ? 0 : slot];
}

static uint8_t attrOf(std::string_view color, int slot = CLR_STANDARD) {
    // An explicit colour string always supplies its first pair, whatever slot is asked for; only
    // an empty one consults the current setting.
    if (color.empty()) return colorAttr(slot);
    return colorStringAttr(color, 0);
}

// --- the screen ------------------------------------------------------------------------------

static int64_t nowMsScreen() {
    using namespace std::chrono;
    // A steady clock, so the flush throttle is not upset by changes to the wall clock.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

Screen::Screen() {
    // front_ stays default-built and frontValid_ false, so the first flush to a backend sends
    // every cell.
    for (Cell& c : cells_) c = Cell{' ', 0x07};
}

std::string Screen::rowText(int r) const {
    // An out-of-range row yields 80 blanks rather than failing.
    std::string s(kCols, ' ');
    if (r < 0 || r >= kRows) return s;
    for (int c = 0; c < kCols; ++c) s[size_t(c)] = char(at(r, c).ch);
    return s;
}

void Screen::setPos(int r, int c) {
    row_ = std::clamp(r, 0, kRows - 1);
    // The column may be kCols, just past a full row; flush then hides the cursor.
    col_ = std::clamp(c, 0, kCols);
    touched();
}

void Screen::write(int r, int c, std::string_view text, uint8_t attr) {
    if (r >= 0 && r < kRows) {
        // Characters left of column 0 are skipped but still count toward positions, and text past
        // column 79 is dropped.
        for (size_t i = 0; i < text.size(); ++i) {
            int cc = c + int(i);
            if (cc < 0) continue;
            if (cc >= kCols) break;
            at(r, cc) = Cell{uint8_t(text[i]), attr};
        }
    }
    // The cursor moves even when r is off screen, clamped into range. Example write(3, 75,
    // "HELLOWORLD") fills columns 75-79 and leaves col_ at 80.
    row_ = std::clamp(r, 0, kRows - 1);
    col_ = std::clamp(c + int(text.size()), 0, kCols);
    touched();
}

void Screen::consoleNewLine() {
    col_ = 0;
    // At the bottom the whole screen moves up one row and the new bottom row is blanked in the
    // standard colour.
    if (row_ >= kRows - 1) {
        scroll(0, 0, kRows - 1, kCols - 1, 1, 0, colorAttr(CLR_STANDARD));
        row_ = kRows - 1;
    } else {
        ++row_;
    }
    touched();
}

void Screen::consoleWrite(std::string_view text, uint8_t attr) {
    for (char ch : text) {
        // A carriage return goes back to column 0 without clearing the row.
        if (ch == '\r') {
            col_ = 0;
            continue;
        }
        if (ch == '\n') {
            consoleNewLine();
            continue;
        }
        // Wrapping is deferred: after the 80th character col_ stays at 80, and the line break
        // happens only when another printable character arrives, so a full row followed by "\n"
        // moves down once, not twice.
        if (col_ >= kCols) consoleNewLine();
        at(row_, col_) = Cell{uint8_t(ch), attr};
        ++col_;
    }
    touched();
}

// Clamps each edge to the screen and returns false when nothing of the region remains, for example
// a region wholly below row 24.
bool Screen::clip(int& top, int& left, int& bottom, int& right) const {
    top = std::max(top, 0);
    left = std::max(left, 0);
    bottom = std::min(bottom, kRows - 1);
    right = std::min(right, kCols - 1);
    return top <= bottom && left <= right;
}

void Screen::fill(int top, int left, int bottom, int right, uint8_t ch, uint8_t attr) {
    if (!clip(top, left, bottom, right)) return;
    for (int r = top; r <= bottom; ++r)
        for (int c = left; c <= right; ++c) at(r, c) = Cell{ch, attr};
    touched();
}

void Screen::scroll(int top, int left, int bottom, int right, int v, int h, uint8_t attr) {
    if (!clip(top, left, bottom, right)) return;
    int height = bottom - top + 1, width = right - left + 1;
    // With no shift, or a shift as large as the region, nothing survives, so the region is only
    // blanked; this is how v = h = 0 clears.
    if ((v == 0 && h == 0) || std::abs(v) >= height || std::abs(h) >= width) {
        fill(top, left, bottom, right, ' ', attr);
        return;
    }
    // The region is copied first because source and destination overlap; reading from the copy
    // gives every cell its old value whichever way the shift goes.
    std::vector<Cell> copy;
    copy.reserve(size_t(height * width));
    for (int r = top; r <= bottom; ++r)
        for (int c = left; c <= right; ++c) copy.push_back(at(r, c));
    for (int r = top; r <= bottom; ++r) {
        for (int c = left; c <= right; ++c) {
            // Each cell takes the cell v rows below and h columns right of it. Example rows 0-4
            // with v = 1: row 0 gets old row 1, and row 4's source is row 5, outside, so it is
            // blanked.
            int sr = r + v, sc = c + h;
            if (sr < top || sr > bottom || sc < left || sc > right)
                at(r, c) = Cell{' ', attr};
            else
                at(r, c) = copy[size_t((sr - top) * width + (sc - left))];
        }
    }
    touched();
}

void Screen::box(int top, int left, int bottom, int right, std::string_view frame, uint8_t attr) {
    // Corners may be given in either order.
    if (top > bottom) std::swap(top, bottom);
    if (left > right) std::swap(left, right);
    // A frame shorter than the index needed repeats its last character; an empty frame draws
    // blanks.
    auto fc = [&](size_t i) -> uint8_t {
        if (frame.empty()) return ' ';
        return uint8_t(i < frame.size() ? frame[i] : frame.back());
    };
    // Checked cell by cell, so a box partly off screen still draws its visible part.
    auto put = [&](int r, int c, uint8_t ch) {
        if (r >= 0 && r < kRows && c >= 0 && c < kCols) at(r, c) = Cell{ch, attr};
    };
    // A one-row box is a line of the top character and a one-column box a line of the right-side
    // character.
    if (top == bottom) {
        for (int c = left; c <= right; ++c) put(top, c, fc(1));
    } else if (left == right) {
        for (int r = top; r <= bottom; ++r) put(r, left, fc(3));
    } else {
        put(top, left, fc(0));
        put(top, right, fc(2));
        put(bottom, right, fc(4));
        put(bottom, left, fc(6));
        for (int c = left + 1; c < right; ++c) {
            put(top, c, fc(1));
            put(bottom, c, fc(5));
        }
        for (int r = top + 1; r < bottom; ++r) {
            put(r, right, fc(3));
            put(r, left, fc(7));
        }
        // The ninth character fills the inside only when there is one, at least one row and one
        // column between the edges.
        if (frame.size() >= 9 && bottom - top > 1 && right - left > 1)
            fill(top + 1, left + 1, bottom - 1, right - 1, uint8_t(frame[8]), attr);
    }
    // The cursor goes just inside the top-left corner.
    row_ = std::clamp(top + 1, 0, kRows - 1);
    col_ = std::clamp(left + 1, 0, kCols);
    touched();
}

std::string Screen::save(int top, int left, int bottom, int right) const {
    // The region keeps its shape; cells off the screen save as blanks.
    if (top > bottom || left > right || bottom - top >= 4 * kRows || right - left >= 4 * kCols) return {};
    // Reversed regions, and ones four screens or more tall or wide, were returned empty above.
    // Otherwise each cell adds two bytes, character then attribute, row by row: a 2 x 3 region
    // gives 12 bytes.
    std::string s;
    s.reserve(size_t((bottom - top + 1) * (right - left + 1) * 2));
    for (int r = top; r <= bottom; ++r)
        for (int c = left; c <= right; ++c) {
            bool on = r >= 0 && r < kRows && c >= 0 && c < kCols;
            s += on ? char(at(r, c).ch) : ' ';
            s += on ? char(at(r, c).attr) : char(0x07);
        }
    return s;
}

void Screen::restore(int top, int left, int bottom, int right, std::string_view saved) {
    int width = right - left + 1;
    if (width <= 0 || bottom < top) return;
    // Bytes are consumed in save order for every cell, on screen or not, so a region saved partly
    // off screen restores in line. Reading stops when saved runs out, a trailing odd byte is
    // ignored, and rows line up only if the width matches the saved region.
    size_t i = 0;
    for (int r = top; r <= bottom && i + 1 < saved.size(); ++r)
        for (int c = left; c <= right && i + 1 < saved.size(); ++c, i += 2)
            if (r >= 0 && r < kRows && c >= 0 && c < kCols) at(r, c) = Cell{uint8_t(saved[i]), uint8_t(saved[i + 1])};
    touched();
}

// Clamped into 0-4 whatever the setting holds.
int Screen::cursorShape() const { return std::clamp(settings().cursor, 0, 4); }

void Screen::dispEnd() {
    // Never goes below zero, and any call that leaves the depth at zero flushes, so an extra
    // DISPEND still refreshes.
    if (dispDepth_ > 0) --dispDepth_;
    if (dispDepth_ == 0) flush();
}

void Screen::invalidate() { frontValid_ = false; }

void Screen::flush(bool force) {
    // With no backend, or inside DISPBEGIN without force, cells change but nothing is sent.
    if (!backend_ || (dispDepth_ > 0 && !force)) return;
    for (int r = 0; r < kRows; ++r) {
        const Cell* back = &cells_[r * kCols];
        Cell* front = &front_[r * kCols];
        int c = 0;
        while (c < kCols) {
            // With a valid front copy unchanged cells are skipped; otherwise every cell counts as
            // changed and each row goes out as one 80-cell run.
            if (frontValid_ && back[c] == front[c]) {
                ++c;
                continue;
            }
            int start = c;
            while (c < kCols && (!frontValid_ || !(back[c] == front[c]))) ++c;
            backend_->drawRun(r, start, back + start, c - start);
            std::memcpy(front + start, back + start, sizeof(Cell) * size_t(c - start));
        }
    }
    frontValid_ = true;
    // A cursor at column 80 is placed on column 79 with shape 0, which hides it.
    backend_->present(row_, std::min(col_, kCols - 1), col_ >= kCols ? 0 : cursorShape());
    lastFlushMs_ = nowMsScreen();
}

void Screen::touched() {
    if (!backend_ || dispDepth_ > 0 || !backend_->live()) return;
    // A live backend gets at most one flush per 20 ms from changes. Changes inside that window
    // wait in cells_ until a later change, flush or DISPEND sends them; non-live backends are
    // drawn only by explicit flushes.
    if (nowMsScreen() - lastFlushMs_ >= 20) flush();
}

void Screen::setBackend(Backend* b) {
    backend_ = b;
    // The new backend has seen no cells, so the next flush sends all of them.
    frontValid_ = false;
}

Screen& screen() {
    // Built on first use; every free function below works on this one instance.
    static Screen s;
    return s;
}

// --- the runtime's operations ----------------------------------------------------------------

namespace {
// Not owned; used only while deviceIsPrinter() is true.
DeviceSink* g_printer = nullptr;

// Case-insensitive equality of two strings of the same length.
bool ieqScreen(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}
}  // namespace

void setPrinterSink(DeviceSink* sink) { g_printer = sink; }
bool deviceIsPrinter() {
    std::string_view d = settings().device;
    while (!d.empty() && d.back() == ' ') d.remove_suffix(1);
    // Without an installed sink the setting has no effect and output stays on the screen.
    return g_printer && (ieqScreen(d, "PRINTER") || ieqScreen(d, "PRINT"));
}

void setPos(int r, int c) { screen().setPos(r, c); }
int row() { return screen().row(); }
int col() { return screen().col(); }
int maxRow() { return kRows - 1; }
int maxCol() { return kCols - 1; }

void devPos(int r, int c) {
    if (deviceIsPrinter())
        g_printer->devPos(r, c);
    else
        screen().setPos(r, c);
}

void devOut(std::string_view text, std::string_view color) {
    if (deviceIsPrinter()) {
        // The printer receives the text only; the colour is dropped.
        g_printer->devOut(text);
        return;
    }
    Screen& s = screen();
    s.write(s.row(), s.col(), text, attrOf(color));
}

void say(int r, int c, const Value& v, std::string_view picture, std::string_view color) {
    // Without a picture the value's default display text, with one TRANSFORM's result; the
    // position is set first so the text lands where asked.
    std::string text = picture.empty() ? termfmt::displayText(v, false) : termfmt::transform(v, picture);
    devPos(r, c);
    devOut(text, color);
}

void say(int r, int c, std::string_view text, std::string_view color) {
    devPos(r, c);
    devOut(text, color);
}

void dispOut(std::string_view text, std::string_view color) {
    Screen& s = screen();
    // Ignores SET DEVICE: always the screen, at the cursor.
    s.write(s.row(), s.col(), text, attrOf(color));
}

void dispOutAt(int r, int c, std::string_view text, std::string_view color) {
    screen().write(r, c, text, attrOf(color));
}

void dispBox(int top, int left, int bottom, int right, int frame, std::string_view color) {
    // Any number other than 2 gives single lines.
    screen().box(top, left, bottom, right, frame == 2 ? kFrameDouble : kFrameSingle, attrOf(color));
}

void dispBox(int top, int left, int bottom, int right, std::string_view frame, std::string_view color) {
    screen().box(top, left, bottom, right, frame, attrOf(color));
}

void clearArea(int top, int left, int bottom, int right) {
    // A zero shift blanks the region; the cursor then goes to its top-left corner, clamped by
    // setPos.
    screen().scroll(top, left, bottom, right, 0, 0, colorAttr(CLR_STANDARD));
    screen().setPos(top, left);
}

void scroll(int top, int left, int bottom, int right, int v, int h) {
    screen().scroll(top, left, bottom, right, v, h, colorAttr(CLR_STANDARD));
}

void cls() {
    screen().fill(0, 0, kRows - 1, kCols - 1, ' ', colorAttr(CLR_STANDARD));
    screen().setPos(0, 0);
}

std::string saveScreen(int top, int left, int bottom, int right) { return screen().save(top, left, bottom, right); }
void restScreen(int top, int left, int bottom, int right, std::string_view saved) {
    screen().restore(top, left, bottom, right, saved);
}

int setCursor(int shape) {
    int old = settings().cursor;
    // An out-of-range shape such as -1 only reads; the value returned is the stored setting.
    if (shape >= 0 && shape <= 4) {
        settings().cursor = shape;
        // A live backend shows the new shape at the next throttled flush.
        screen().touched();
    }
    return old;
}

void dispBegin() { screen().dispBegin(); }
void dispEnd() { screen().dispEnd(); }
int dispCount() { return screen().dispCount(); }
// Not forced, so inside DISPBEGIN this sends nothing.
void refresh() { screen().flush(); }

}  // namespace xb
