// Small interaction routines used between GETS fields: the option picker, code-book fields and
// lists, the item picker of bill lines, numbered option forms, the hidden password field, the
// quantity and packing texts, and the one-line text editor with phrases.
//
// Each routine is also registered under its name (registerUiProcs); by-reference parameters
// are the slots the callee writes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "runtime/value/value.h"

namespace kx {

// --- option picker ------------------------------------------------------------------------------

// SPC: one of up to nine options. options[i] is option i + 1 (a blank one is passed over); the
// choice is a digit text, "0" for the first option, read as the starting choice and written with
// the chosen one. width: the option width (0: the longest trimmed option). Every option is padded
// to the width in place.
struct SpcCall {
    std::vector<std::string> options;
    int row = 0, col = 0, count = 0;
    std::string help;
    int width = 0;
    bool esc = false;
    std::string choice = "0";
};
void SPC(SpcCall& c);

// --- code-book fields ---------------------------------------------------------------------------

// The code-book table of a kind: "sysmain" for "c", "u", "q", "\xA1" and blank, else "sysfirm".
std::string codeBookTable(std::string_view kind);
// F10: a one-letter code checked against the code book; shows code "-" and the row's text.
void F10(int row, int col, std::string_view title, std::string_view exitText, std::string_view kind, std::string& code,
         bool& esc, bool& back, int nameWidth = 15);
// F1: the list of code-book rows of a kind; a choice writes the row's code letter. The list opens
// at the row of startAt when the kind holds that code, else at the kind's first row.
void F1(std::string_view title, std::string_view exitText, std::string_view kind, std::string& code, bool& esc,
        bool& back, std::string_view startAt = {});

// --- item picker --------------------------------------------------------------------------------

// SITEM: the item of a bill line through GETS on the item table (area "product", selected by the
// caller). found is set when an item was taken; kindK asks for the plain "<Select Product>" list.
void SITEM(int row, int col, xb::Value& code, bool& found, bool kindK = false);

// --- numbered option forms ----------------------------------------------------------------------

// MLT_OPT: one column of "n." + label + ":" rows with one field each; type "C" one upper-case
// character, else one digit. False when there are too many options. Esc ends the pass (esc set).
bool MLT_OPT(int row, int col, const std::vector<std::string>& labels, std::vector<xb::Value>& values, int width,
             std::string_view type, bool* esc = nullptr);
// MLT_OPT0: columns of 22 rows; type "C", "D" (a date) or the picture.
void MLT_OPT0(int row, int col, const std::vector<std::string>& labels, std::vector<xb::Value>& values, int width,
              std::string_view type, std::string_view help = {}, std::string_view picture = "9", bool* esc = nullptr);
// MULTY_OP: as MLT_OPT0; for types other than "C" and "D" each row holds two fields (values and
// values2, both with the picture).
void MULTY_OP(int row, int col, const std::vector<std::string>& labels, std::vector<xb::Value>& values,
              std::vector<xb::Value>& values2, int width, std::string_view type, std::string_view help = {},
              std::string_view picture = "9", bool* esc = nullptr);

// --- password, quantity and packing texts -------------------------------------------------------

// PASSWD: the hidden password field of ten characters (or width) at row, col. Returns false after
// Esc, the password then left as it was.
bool PASSWD(std::string& password, int row, int col, int width = 10);
// UNIT1X: the quantity of an item as a text in its units (modes "T", "S", "F" or a digit);
// padded or cut to length (length <= 0: as long as it is). Sets TPIC and TPIC0.
std::string UNIT1X(std::string_view item, double qty, std::string_view mode, int length);
// UNIT6: rewrites a packing text for display (edition K, and the entry types "8"/"9" of
// business code "F"); other texts are left as they are.
void UNIT6(std::string& packing);

// --- one-line editor with phrases ---------------------------------------------------------------

// SCRL: edits text (its length kept) in a window of width columns, scrolling sideways; F1 and the
// Alt keys insert stored phrases. Sets accepted on Enter, esc on Esc.
void SCRL(int row, int col, bool& accepted, bool& esc, int width, std::string& text);
// SCRL1: the phrase key (kind + code letter) of an Alt key.
std::string SCRL1(int key);
// The phrase kind in force: "7" selling, "6" for bottom charges ("ss"/"yy"), else "4".
std::string phraseKind();

}  // namespace kx
