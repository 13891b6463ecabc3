/*
 * Implements the in-memory test terminal. The constructor installs the object as both the screen's
 * backend and the key source, saving the previous ones so the destructor can restore them. The
 * screen queries read the runtime screen directly, while drawRun and present only record what the
 * backend was last given. poll hands out scripted events in order, then applies the idle and
 * empty-script limits from Options.
 */
#include "runtime/term/headless.h"

#include <cstring>

namespace xb {

HeadlessTerminal::HeadlessTerminal(Options opt) : opt_(opt) {
    oldBackend_ = screen().backend();
    oldSource_ = keySource();
    screen().setBackend(this);
    setKeySource(this);
    // The clear is bracketed by dispBegin and dispEnd; the loop calls dispEnd while dispCount()
    // exceeds 1, so that one level is left for the dispEnd after setPos.
    screen().dispBegin();
    while (screen().dispCount() > 1) screen().dispEnd();
    screen().fill(0, 0, kRows - 1, kCols - 1, ' ', 0x07);
    screen().setPos(0, 0);
    screen().dispEnd();
    // The type-ahead is cleared after this object is the key source, so flushInput runs on this
    // object, and the script is left as it is.
    clearTypeahead();
    setLastKey(0);
}

HeadlessTerminal::~HeadlessTerminal() {
    // Each restore happens only while this object is still installed, so a backend or source
    // installed later is not replaced.
    if (screen().backend() == this) screen().setBackend(oldBackend_);
    if (keySource() == this) setKeySource(oldSource_);
}

void HeadlessTerminal::type(std::string_view script) { typeEvents(parseKeyScript(script)); }

void HeadlessTerminal::typeEvents(const std::vector<KeyEvent>& evs) {
    for (const KeyEvent& e : evs) script_.push_back(e);
}

std::string HeadlessTerminal::rowText(int r) const { return screen().rowText(r); }

std::string HeadlessTerminal::text(int r, int c, int n) const {
    std::string s = screen().rowText(r);
    // substr clips a long n at the end of the row: with 80-byte rows, c = 78 and n = 5 give 2
    // bytes.
    if (c < 0 || c >= kCols) return {};
    return s.substr(size_t(c), size_t(n));
}

uint8_t HeadlessTerminal::attrAt(int r, int c) const { return screen().at(r, c).attr; }
uint8_t HeadlessTerminal::charAt(int r, int c) const { return screen().at(r, c).ch; }

std::string HeadlessTerminal::dump() const {
    std::string out;
    for (int r = 0; r < kRows; ++r) {
        std::string line = screen().rowText(r);
        size_t e = line.find_last_not_of(' ');
        // A row of only blanks becomes an empty line, so blank rows at the end still show as empty
        // lines between the '\n' separators.
        line = e == std::string::npos ? std::string() : line.substr(0, e + 1);
        if (r) out += '\n';
        out += line;
    }
    return out;
}

int HeadlessTerminal::cursorRow() const { return screen().row(); }
int HeadlessTerminal::cursorCol() const { return screen().col(); }
int HeadlessTerminal::cursorShape() const { return screen().cursorShape(); }

void HeadlessTerminal::drawRun(int r, int c, const Cell* cells, int n) {
    // The cells are stored row-major, so row 1, column 5 starts at index kCols + 5.
    std::memcpy(&shown_[r * kCols + c], cells, sizeof(Cell) * size_t(n));
}

void HeadlessTerminal::present(int row, int col, int shape) {
    curRow_ = row;
    curCol_ = col;
    shape_ = shape;
    ++presents_;
}

bool HeadlessTerminal::poll(int timeoutMs, KeyEvent& ev) {
    if (!script_.empty()) {
        ev = script_.front();
        script_.pop_front();
        // Any scripted event ends a run of empty timed reads, so maxIdleWaits counts only
        // consecutive misses.
        idleWaits_ = 0;
        return true;
    }
    // A read that does not wait returns false and is never counted.
    if (timeoutMs == 0) return false;
    if (timeoutMs > 0) {
        // With maxIdleWaits = 1000, reads 1 to 1000 return false and read 1001 throws.
        if (++idleWaits_ <= opt_.maxIdleWaits) return false;
        throw KeysExhausted("the key script is used up and the program keeps polling for a key");
    }
    if (opt_.onEmpty == OnEmpty::ReturnKey && emptyReturns_ < opt_.maxEmptyReturns) {
        ++emptyReturns_;
        ev = KeyEvent{};
        ev.code = opt_.emptyKey;
        return true;
    }
    throw KeysExhausted("the key script is used up and the program waits for a key");
}

}  // namespace xb
