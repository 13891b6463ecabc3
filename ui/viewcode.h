// The view codes of the record browser: a row a code, registered by the folder that owns the
// code, saying how VIEW lays out a record's line and headings, what row 24 says, which keys act
// on the records and which procedures those keys call. The browser compares no codes itself: a
// code without a row is listed with its first fields and only paged.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/value/value.h"
#include "ui/browse.h"

namespace kx {

// What a code lets the browser do (ViewCode::flags).
enum ViewFlag : unsigned {
    kViewRecordKeys = 1u << 0,        // F2, Ins, F7 and Dels on records join the right-button menu
    kViewCodeKeys = 1u << 1,          // F2 and Dels on codes join the right-button menu
    kViewClearsPrompts = 1u << 2,     // the right-button menu is emptied on leaving
    kViewEditable = 1u << 3,          // F2, Ins and Dels hand the record to the code's procedures
    kViewCallerAdd = 1u << 4,         // the add path calls the caller's add procedure
    kViewFirstData = 1u << 5,         // the bar starts on the first record unless O_PRG is "A"
    kViewLetterJump = 1u << 6,        // a letter takes the first line that starts with it
    kViewNoKeyHelp = 1u << 7,         // row 24 holds the code's totals, not key help
    kViewTotalsEachPage = 1u << 8,    // the totals are drawn again with every page
    kViewPageTurn = 1u << 9,          // Left and Right turn PT0 through 1 to 4
    kViewFirstDataAlways = 1u << 10,  // the bar starts on the first record whatever O_PRG says
};

// A column heading at its offset from the box's left column.
struct ViewHead {
    int at = 0;
    const char* text = nullptr;
};

struct ViewCode {
    std::string_view codes;                        // the one-byte codes the row serves
    ViewLine (*line)() = nullptr;                  // the current record's line; null: its first fields
    std::array<ViewHead, 6> heads{};               // column headings
    std::vector<std::string> (*keys)() = nullptr;  // row-24 key texts; null: the paging keys
    unsigned flags = 0;
    // Editable codes: the table and key field of the record under an action, and what a deleted
    // record leaves in MVAR.
    std::string (*table)(const std::string& keyValue) = nullptr;
    const char* keyField = "ACE";
    const char* clearedKey = "     ";
    // The code's own add and edit procedures (null: the caller's add procedure).
    void (*add)(const std::string& addProc, const ViewCall& c) = nullptr;
    void (*edit)(const std::string& addProc, const xb::Value& key, const std::string& act) = nullptr;
    std::array<const char*, 2> selective{};                       // the procedures F7 runs, in order
    bool (*ends)() = nullptr;                                     // the list ends before the current record
    void (*opening)() = nullptr;                                  // run once when the box is drawn
    void (*totals)(int row, int left) = nullptr;                  // drawn on the bottom row of the box
    std::string (*lineOneTail)(std::string_view code) = nullptr;  // added to the first-line text
    bool (*leftEdge)() = nullptr;                                 // the box starts at column 0
};

using ViewCodeTable = std::span<const ViewCode>;

// Adds (or replaces) the rows of a table; the rows must outlive the program's use of them.
void registerViewCodes(ViewCodeTable table);
// The row of a code, or null.
const ViewCode* findViewCode(std::string_view code);
// The heading line of a row's columns.
std::string viewHeads(const ViewCode& v);

// Helpers of the rows' layouts: a field of the current record as text ("" when the table has no
// such field), trimmed, as a number; "(value)" for every field listed in GFLDLIST; the separator
// of the parts of a row-23 message.
std::string viewField(std::string_view name);
std::string viewFieldTrim(std::string_view name);
double viewFieldNum(std::string_view name);
std::string listedFields();
std::string messageSeparator();
// The batch pick of a sale or transfer entry of a firm of type 1 takes the whole width.
bool batchPickWide();

// The tables of the codes kept in ui: the generic look-ups and the codes of the entry programs.
extern const ViewCodeTable kUiViewCodes;

}  // namespace kx
