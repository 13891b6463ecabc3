// Field editing: @ .. GET .. PICTURE .. VALID .. WHEN and READ on the xBase runtime's rules.
//
// A Get edits a variable (a Value held by the caller) of type C, N, D or L through a picture:
// functions "@!" (upper case), "@A" (letters only), "@R" (template literals shown but not kept),
// "@K" (the first typed key clears the field), "@S<n>" (n columns, scrolled), "@Z" (zero shown
// blank), "@B" (numbers left-aligned), "@E" (European number and date), "@D" (date); template
// characters A N X 9 # L Y ! $ * . , (others are literals). Without a template the field takes
// the value's own shape: texts their length, numbers their width and decimals, dates the date
// format (SET DATE / SET CENTURY), logicals one character.
//
// READ keys: characters (insert or overwrite, Ins toggles), Left/Right, Home/End, Ctrl-Left/
// Ctrl-Right (words), Backspace, Del, Ctrl-Y (to the end), Ctrl-T (word right), Ctrl-U (undo),
// Up/Shift-Tab (previous field), Down/Tab/Enter (next field), Ctrl-Home/Ctrl-End (first/last),
// PgUp/PgDn/Ctrl-W (end the read, values kept), Esc (end the read, the field's changes dropped;
// only while SET ESCAPE is on). Typing past the end of a field moves on unless SET CONFIRM is on.
// Up on the first field and Down past the last end the read only with READEXIT on; Enter past the
// last field always ends it. On a numeric field the first typed character clears the field and
// "." (or "," with @E) jumps to the decimals. A date that is not a date is refused before VALID.
// A key bound with SET KEY runs its procedure in the middle of editing; the field is stored first
// and shown again afterwards.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/value/value.h"

namespace xb {

// How the last key left a field.
enum GetExit : int {
    GE_NOEXIT = 0,
    GE_UP = 1,
    GE_DOWN = 2,
    GE_TOP = 3,
    GE_BOTTOM = 4,
    GE_ENTER = 5,
    GE_WRITE = 6,
    GE_ESCAPE = 7,
    GE_WHEN = 8,
};

class Get {
public:
    // row, col: where the field is drawn; var: the variable edited (must outlive the Get).
    Get(int row, int col, Value& var, std::string picture = {}, std::string name = {});
    ~Get();
    Get(Get&&) noexcept;
    Get& operator=(Get&&) noexcept;

    // VALID and WHEN: a code block (called with the field's value) or a C++ test.
    Get& valid(Value block);
    Get& valid(std::function<bool(Get&)> test);
    Get& when(Value block);
    Get& when(std::function<bool(Get&)> test);
    // Extra keys that leave the field as Enter does (LASTKEY() tells which one it was).
    Get& exitKeys(std::vector<int> keys);
    // The colour pair: unselected and enhanced ("W/N,N/W"); empty takes SETCOLOR's slots 5 and 2.
    Get& color(std::string colorSpec);

    int row() const;
    int col() const;
    const std::string& name() const;  // READVAR()
    const std::string& picture() const;
    char type() const;  // 'C', 'N', 'D', 'L'
    Value& var() const;

    // --- editing, for READ and for callers that drive a field themselves -----------------
    void setFocus();
    void killFocus();
    bool hasFocus() const;
    const std::string& buffer() const;  // the text shown (the whole field, before @S scrolling)
    int pos() const;                    // 0-based position in the buffer
    bool changed() const;
    bool typeOut() const;  // typed past the last position
    bool badDate() const;  // the buffer is not a date (and not blank)
    // Takes one key: editing keys change the buffer; movement and exit keys set exitState().
    void applyKey(int key);
    int exitState() const;
    void setExitState(int s);
    void assign();              // buffer -> variable
    void updateBuffer();        // variable -> buffer
    void undo();                // the value the field had when it got the focus
    void display();             // draws the field (enhanced with the focus)
    Value bufferValue() const;  // the buffer read back as a value of the field's type

    bool runValid();
    bool runWhen();

    struct Impl;

private:
    std::unique_ptr<Impl> d_;
};

// READ: edits the fields in turn from `start` (0-based); returns UPDATED() (some field changed).
// Fields that a WHEN refuses are skipped.
bool readModal(std::vector<Get>& gets, int start = 0);
// UPDATED(): whether the last READ changed a field.
bool updated();
// READEXIT / READINSERT: set the switch and return the old one (-1 only reads).
bool readExit(int on = -1);
bool readInsert(int on = -1);
// CLEAR GETS from inside a SET KEY procedure or a VALID: ends the current READ.
void readKill();
// The field that has the focus now (READ's current field, or one a caller drives itself between
// setFocus and killFocus); nullptr when none.
Get* activeGet();
// READVAR(): the name of the active field, upper case ("" when none).
std::string readVar();

}  // namespace xb
