// The 25 x 80 text screen: cells of (byte, colour), colour strings, output, boxes, scrolling,
// save and restore, the cursor. Output goes to a backend (the real terminal or a headless one).
//
// Colours. A cell's colour is one byte in the console's attribute layout: bits 0-3 the foreground
// (0-15), bits 4-6 the background (0-7), bit 7 the background's bright/blink bit. A colour string
// holds up to five comma-separated pairs "fore/back": standard, enhanced, border, background,
// unselected. Letters N B G BG R RB GR W (any order and case, so "GB" = "BG"), "+" makes the side
// it follows bright ("W+" bright white; "BG+" on the background sets bit 7), "*" sets bit 7
// (blink) wherever it stands, "U" is underline (attribute 0x01), "I" inverse (0x70), "X" blank
// (0x00); a number 0-15 may stand for a colour. A missing background is black. Every letter of one
// side adds its bits, so the odd "+N+G+" is bright green on black. An empty or blank slot leaves
// that slot as it was. The terminal backend shows bit 7 as a bright background, as the console
// of the xBase runtime did.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace xb {

constexpr int kRows = 25;
constexpr int kCols = 80;

struct Cell {
    uint8_t ch = ' ';
    uint8_t attr = 0x07;
    bool operator==(const Cell&) const = default;
};

// The colour slots of a colour string.
enum ColorSlot : int { CLR_STANDARD = 0, CLR_ENHANCED = 1, CLR_BORDER = 2, CLR_BACKGROUND = 3, CLR_UNSELECTED = 4 };

// The attribute of one pair ("W+/BG+"); `ok` is false for text that is not a colour.
uint8_t colorPairToAttr(std::string_view pair, bool* ok = nullptr);
// The attribute of a slot of a colour string (missing slots: standard white on black,
// enhanced black on white).
uint8_t colorStringAttr(std::string_view colorString, int slot);

// SETCOLOR: sets the current colour (slots given empty keep their value) and returns the old
// string. An empty text sets the default "W/N,N/W,N,N,N/W".
std::string setColor(std::string_view colorString);
std::string getColor();
// The attributes of the current colour's slots.
uint8_t colorAttr(int slot = CLR_STANDARD);

// Frames for DISPBOX / @ .. BOX: eight characters (top-left, top, top-right, right, bottom-right,
// bottom, bottom-left, left) and an optional ninth that fills the inside.
extern const char* const kFrameSingle;        // single lines
extern const char* const kFrameDouble;        // double lines
extern const char* const kFrameSingleDouble;  // single horizontal, double vertical
extern const char* const kFrameDoubleSingle;  // double horizontal, single vertical

// The backend a screen draws on.
class Backend {
public:
    virtual ~Backend() = default;
    // Draws n cells of row r from column c.
    virtual void drawRun(int r, int c, const Cell* cells, int n) = 0;
    // Places the cursor (shape 0 hides it) and makes the frame visible.
    virtual void present(int row, int col, int shape) = 0;
    virtual void beep() = 0;
    // True for a backend that someone looks at: output is shown while the program works.
    virtual bool live() const { return false; }
};

class Screen {
public:
    Screen();
    Cell& at(int r, int c) { return cells_[r * kCols + c]; }
    const Cell& at(int r, int c) const { return cells_[r * kCols + c]; }
    // The bytes of a row (80 bytes).
    std::string rowText(int r) const;

    int row() const { return row_; }
    int col() const { return col_; }
    void setPos(int r, int c);

    // Writes text at (r, c) in attr, cut at the row's end; the cursor follows the text.
    void write(int r, int c, std::string_view text, uint8_t attr);
    // Console output at the cursor: wraps at the row's end and scrolls at the bottom.
    void consoleWrite(std::string_view text, uint8_t attr);
    void consoleNewLine();
    void fill(int top, int left, int bottom, int right, uint8_t ch, uint8_t attr);
    // Scrolls the region up by v rows (down when v < 0) and left by h columns (right when h < 0);
    // v == 0 and h == 0 clear it.
    void scroll(int top, int left, int bottom, int right, int v, int h, uint8_t attr);
    void box(int top, int left, int bottom, int right, std::string_view frame, uint8_t attr);
    std::string save(int top, int left, int bottom, int right) const;
    void restore(int top, int left, int bottom, int right, std::string_view saved);

    // Cursor shape: 0 none, 1 underline, 2 lower half, 3 full block, 4 upper half.
    int cursorShape() const;
    // DISPBEGIN / DISPEND nest; output reaches the backend at the outermost DISPEND.
    void dispBegin() { ++dispDepth_; }
    void dispEnd();
    int dispCount() const { return dispDepth_; }

    // Sends the changed cells to the backend (nothing while a DISPBEGIN is open, unless forced:
    // a read that waits for ever shows the screen even inside an unbalanced DISPBEGIN).
    void flush(bool force = false);
    // Called after each change: a live backend is refreshed now and then while the program works.
    void touched();
    // Forces the next flush to send every cell.
    void invalidate();

    void setBackend(Backend* b);
    Backend* backend() const { return backend_; }

private:
    bool clip(int& top, int& left, int& bottom, int& right) const;
    Cell cells_[kRows * kCols];
    Cell front_[kRows * kCols];  // what the backend shows
    bool frontValid_ = false;
    int row_ = 0, col_ = 0;
    int dispDepth_ = 0;
    Backend* backend_ = nullptr;
    int64_t lastFlushMs_ = 0;
};

// The one screen of the process.
Screen& screen();

// --- the xBase runtime's screen operations on the one screen ---------------------------------
void setPos(int r, int c);  // SETPOS
int row();                  // ROW()
int col();                  // COL()
int maxRow();               // 24
int maxCol();               // 79
// DEVPOS / DEVOUT: @ r,c SAY goes to the screen, or to the printer under SET DEVICE TO PRINTER.
void devPos(int r, int c);
void devOut(std::string_view text, std::string_view color = {});
// @ r,c SAY value PICTURE pic [COLOR c]: the value through TRANSFORM (or its default text).
class Value;
void say(int r, int c, const Value& v, std::string_view picture = {}, std::string_view color = {});
void say(int r, int c, std::string_view text, std::string_view color = {});
// DISPOUT: at the cursor, always on the screen, in the standard colour or the given one.
void dispOut(std::string_view text, std::string_view color = {});
void dispOutAt(int r, int c, std::string_view text, std::string_view color = {});
// DISPBOX / @ .. BOX: frame 1 single, 2 double; a frame text of eight or nine characters.
void dispBox(int top, int left, int bottom, int right, int frame = 1, std::string_view color = {});
void dispBox(int top, int left, int bottom, int right, std::string_view frame, std::string_view color = {});
// @ t,l CLEAR TO b,r and SCROLL (in the standard colour).
void clearArea(int top, int left, int bottom, int right);
void scroll(int top = 0, int left = 0, int bottom = kRows - 1, int right = kCols - 1, int v = 0, int h = 0);
void cls();  // CLS / CLEAR SCREEN: cursor to 0,0
std::string saveScreen(int top = 0, int left = 0, int bottom = kRows - 1, int right = kCols - 1);
void restScreen(int top, int left, int bottom, int right, std::string_view saved);
int setCursor(int shape = -1);  // returns the old shape; -1 only reads it
void dispBegin();
void dispEnd();
int dispCount();
void refresh();  // makes the screen visible now

// The printer side of DEVPOS/DEVOUT, installed by the output layer.
class DeviceSink {
public:
    virtual ~DeviceSink() = default;
    virtual void devPos(int r, int c) = 0;
    virtual void devOut(std::string_view text) = 0;
};
void setPrinterSink(DeviceSink* sink);
// True when SET DEVICE TO PRINTER is in force and a printer sink is installed.
bool deviceIsPrinter();

// Backends. The terminal backend is the real console (ncurses): it restores the terminal on
// exit and on a fatal signal. useTerminal() returns false when no terminal is available.
bool useTerminal();
void endTerminal();

}  // namespace xb
