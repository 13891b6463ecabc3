// The screen kit: message lines, warning boxes, frames, mouse keys, light-bar menus, the exit-key
// protocol, hot keys and the one-field input GETS. Every entry screen is built from these.
//
// Each routine is also registered under its name (registerUiProcs) so that menu rows, key
// bindings and stored expressions reach it; by-reference parameters are the slots the callee
// writes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "runtime/value/value.h"

namespace xb {
class Args;
}

namespace kx {

// "No argument" for the optional numeric parameters below.
constexpr int kNoArg = -32768;

// --- message lines, warning boxes, frames ------------------------------------------------------

// WARN: clears the row and writes the text. col == kNoArg centres it (row 23: between the two
// markers; other rows: framed by marker characters filling the row); else the text starts at col.
void WARN(int row, std::string_view text, std::string_view color = {}, int col = kNoArg);
// WARN1: the text centred, in COLR4 when the colour names white, else in the colour.
void WARN1(int row, std::string_view text, std::string_view color);
// BWARN: a warning box around the row that waits for one key and returns its character. The text
// stands at col only when beeps is not given; beeps rings the bell that many times.
std::string BWARN(int row, std::string_view text, int col = kNoArg, int beeps = kNoArg);
// BOX: a frame with an optional shadow ("L" or "R") and clear mode ("Y", "X", "Z", other: none).
void BOX(int top, int left, int bottom, int right, std::string_view shadow = "N", std::string_view clear = "Y");
// VERT: the column separator at each column more than three right of MCL, rows top..bottom.
void VERT(int top, int bottom, const std::vector<int>& cols);
// WAIT0: waits for a key with a code 1..254 and returns its character.
std::string WAIT0();
// EXITBOX: turns a mouse event (and Tab) into the key a menu or list acts on. The current choice
// spans columns col..ecol of rows row..erow; nav is "leftright", "updown" or "both"; the menu
// area is fcol..lcol, frow..lrow (kNoArg: the screen's edges).
int EXITBOX(int key, int col, int row, int ecol, int erow, std::string_view nav, int fcol = kNoArg, int lcol = kNoArg,
            int frow = kNoArg, int lrow = kNoArg, bool noMenu = false);
// HELPBOX: the import-column syntax help (only while HELPBX is true).
void HELPBOX();

// --- light-bar menus, exit keys and hot keys ---------------------------------------------------

// MENUCH: normal prompts "row|col|text|help" return the chosen number; pop-up prompts
// "key|text" (popup true) return the chosen prompt's key. 0 after Esc. A prompt's help goes on
// messageRow.
int MENUCH(const xb::Value& prompts, int choice, bool popup, int messageRow = 23);
// A choice of options drawn one a row down from row, col, the prompt on the message line while
// the choice is made: the number of the option chosen (1 first), 0 after Esc.
int chooseOption(int row, int col, std::string_view prompt, const std::vector<std::string>& options, int first);
// ADDKEYS: arms the exit keys (EXITKEYS) and clears PROCKEY.
void ADDKEYS(const xb::Value& keys);
void ADDKEYS(const std::vector<int>& keys);
// GETKEYS: the action codes of the key that ended the last list; hot keys act unless *acted is
// already true (it becomes true when one did). Clears KEYCASE, EXITKEYS and PROCKEY.
void GETKEYS(std::string& znw, std::string& znw1, std::string& znw2, std::string& znw3, bool& acted);
// The same, writing the public ZNW..ZNW3.
void GETKEYS(bool& acted);
// HOTOPTIONS: the global hot keys; true when the key was one.
bool HOTOPTIONS(int key);
// HOTMENU: the right-button menu; the key of the chosen line, 0 for Esc.
int HOTMENU();
void _HOTMENU();
void ALTKEY1();
void F12();
// Hot-key stubs: each ends the current input with an Enter and leaves its action code.
void F1_();
void F2_();
void F3_();
void F4_();
void F5_();
void F6_();
void F7_();
void F8_();
void F9_();
void F10_();
void F11_();
void F22_();
void F33_();
void F35_();
void F47_();
void F64_();
void F92_();
void TAB_();
void DELS();
void DELS_();
void CBILL();
void K_43();
void K_45();
void K_F1();
void K_F6();
void ENTER_();
void K_10();
// Arrow handlers of the paged option menu.
void K_UP();
void K_DN();
void K_LEFT();
void K_RIGHT();
void K_ESC();

// --- one-field input -------------------------------------------------------------------------

// The arguments of GETS besides the value. A condition text is an expression over mvar that is
// true when the value is wrong; a text beginning with "T" counts as none.
struct GetsField {
    int row = 0, col = 0;
    std::string cond[5] = {"T1", "T2", "T3", "T4", "T5"};
    std::string msg[5] = {"M1", "M2", "M3", "M4", "M5"};
    bool seek = false;  // make the sixth check after seeking the value
    std::string cond6 = "T6", msg6 = "M6";
    std::string mode = "x";    // "x", "X", "d", "t", "u" or a picture ("'999.99'")
    std::string lookup = "*";  // "Y": the field holds a code resolved by the look-up
    std::string kind;          // look-up kind
    std::string group;         // code group the chosen code must begin with
    bool blankOk = false;      // a blank look-up field is taken as it is (optional codes)
    // Results.
    bool back = false, esc = false, valid = false;
};
void GETS(xb::Value& value, GetsField& f);
// VALD: the checks of GETS on value; sets f.back or f.valid.
void VALD(const xb::Value& value, GetsField& f);
// VALD1: takes the code of the record the look-up stands on when it belongs to the group.
void VALD1(xb::Value& code, std::string_view group, std::string_view kind, bool& back);
// POP: the arithmetic-expression pop-up on a number; true when a value was taken.
bool POP(xb::Value& number);
// POP_: the calculator.
void POP_();
void ACTCOPYPASTE();
void MKEYB(xb::Value& setting);
void FIRSTV(xb::Value& value, std::string_view prefix, std::string_view field);
void SEARCH(xb::Value& text);
void PICT_DEC(int dec, int size, std::string& pic, std::string& quoted);
void PIC_AMT(xb::Value& amount, double maximum);
void SPLCHAR(xb::Value& code, bool& found, std::string_view kind, std::string_view answer = {}, int first = 33);
std::string GETOPTION(std::string_view text);
// Checks an arithmetic text as POP does: true when it may be evaluated.
bool arithmeticTextOk(std::string_view text);

// Expands "&name" macros of a help text with the texts of the public variables they name.
std::string expandMacros(std::string_view text);

}  // namespace kx
