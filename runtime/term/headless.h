// The headless terminal for tests: the screen is kept in memory and keys come from a script.
//
// Keys: the script is what the operator types, in order; KEYBOARD and CLEAR TYPEAHEAD do not
// touch it. A timed INKEY with nothing left returns 0 at once (no real waiting); "{Idle}" in a
// script makes one timed read see no key. When a read waits for ever (INKEY(0), READ, a menu)
// and the script is used up, the option `onEmpty` decides: Throw (the default) throws
// xb::KeysExhausted so that a test that forgot a key fails instead of hanging; ReturnKey returns
// `emptyKey` (Esc by default) up to `maxEmptyReturns` times, then throws as well. A program that
// polls with timed reads (INKEY(0.1) in a loop) is stopped the same way after `maxIdleWaits`
// empty timed reads in a row; reads that do not wait (INKEY()) are never counted.
//
// Script syntax (see parseKeyScript): plain characters, "{Enter}", "{Esc}", "{F2}", "{Shift-F3}",
// "{Ctrl-F4}", "{Alt-F5}", "{Alt-B}", "{Alt-1}", "{Ctrl-V}", "{Down 3}" (a count), "{Key 297}",
// "{LClick 5,10}", "{DblClick 5,10}", "{RClick r,c}", "{Move r,c}", "{WheelUp}", "{Idle}", "{{}".
#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/term/keys.h"
#include "runtime/term/screen.h"

namespace xb {

class HeadlessTerminal : public Backend, public KeySource {
public:
    enum class OnEmpty { Throw, ReturnKey };
    struct Options {
        OnEmpty onEmpty = OnEmpty::Throw;
        int emptyKey = K_ESC;
        int maxEmptyReturns = 100;
        // Timed reads (INKEY(t), t > 0) that find the script used up, one after another, before
        // the terminal throws as well: a loop that polls for a key must not spin for ever.
        int maxIdleWaits = 1000;
    };

    // Installs itself as the screen's backend and the key source; the screen is cleared to
    // white on black, the cursor goes home and the type-ahead is emptied.
    explicit HeadlessTerminal(Options opt);
    HeadlessTerminal() : HeadlessTerminal(Options{}) {}
    ~HeadlessTerminal() override;  // uninstalls
    HeadlessTerminal(const HeadlessTerminal&) = delete;
    HeadlessTerminal& operator=(const HeadlessTerminal&) = delete;

    // Adds keys to the script.
    void type(std::string_view script);
    void typeEvents(const std::vector<KeyEvent>& evs);
    size_t keysLeft() const { return script_.size(); }

    // What the screen shows (the runtime's screen, flushed or not).
    std::string rowText(int r) const;  // 80 bytes
    std::string text(int r, int c, int n) const;
    uint8_t attrAt(int r, int c) const;
    uint8_t charAt(int r, int c) const;
    std::string dump() const;  // 25 lines joined by "\n", trailing blanks cut
    int cursorRow() const;
    int cursorCol() const;
    int cursorShape() const;
    int bells() const { return bells_; }
    int presents() const { return presents_; }
    // Cells as the backend last received them.
    const Cell& shown(int r, int c) const { return shown_[r * kCols + c]; }

    // Backend
    void drawRun(int r, int c, const Cell* cells, int n) override;
    void present(int row, int col, int shape) override;
    void beep() override { ++bells_; }
    // KeySource
    bool poll(int timeoutMs, KeyEvent& ev) override;

private:
    Options opt_;
    std::deque<KeyEvent> script_;
    Cell shown_[kRows * kCols];
    int curRow_ = 0, curCol_ = 0, shape_ = 1;
    int bells_ = 0, presents_ = 0, emptyReturns_ = 0, idleWaits_ = 0;
    Backend* oldBackend_ = nullptr;
    KeySource* oldSource_ = nullptr;
};

}  // namespace xb
