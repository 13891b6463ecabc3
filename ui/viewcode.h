// The view codes of the record browser: a row a code, registered by the folder that owns the
// code, saying how VIEW lays out a record's line and headings, what row 24 says, which keys act
// on the records and which procedures those keys call. The browser compares no codes itself: a
// code without a row is listed with its first fields and only paged.
#pragma once

#include <array>
#include <cstdint>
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

// How a column of a laid-out line shows its field.
enum class ViewShow : uint8_t {
    Text,     // the field, trimmed
    Amount,   // a number, width and decimals given
    Date,     // a stored "yyyymmdd" or a date, as the display date
    Account,  // an account code, shown as the account's name (the code when not found)
    Item,     // an item code, shown as the item's name (the code when not found)
    YesNo,    // "Yes" when the field is "Y", "1" or true, else "No "
    DrCr,     // a credit-positive balance: the amount, width and decimals given, with " Dr" or " Cr"
    Phone,    // an account code, shown as the phone of its party row
};

// One column of a line laid out from the record's fields: where it starts, the field it shows and
// how (the width and decimals of an amount).
struct ViewColumn {
    int at = 0;
    const char* field = nullptr;
    ViewShow show = ViewShow::Text;
    int width = 12, dec = 2;
};

struct ViewCode {
    std::string_view codes;               // the one-byte codes the row serves
    ViewLine (*line)() = nullptr;         // the current record's line; null: the columns below
    std::array<ViewHead, 8> heads{};      // column headings
    std::string (*headLine)() = nullptr;  // the heading line chosen at run time, in place of heads
    // The table (or work table) the code lists, as the dictionary names it, and the columns of a
    // line laid out from its fields when the code has no line routine of its own; a row-23 message
    // from the field named.
    const char* source = nullptr;
    std::array<ViewColumn, 8> columns{};
    const char* message = nullptr;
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
// The heading line of a row's columns (its headLine when it has one).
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

// The text of one column on the current record.
std::string viewValue(const ViewColumn& c);
// The line of a code laid out from its columns (ViewCode::columns) on the current record.
ViewLine columnsLine(const ViewCode& v);
// The name of an account or item code as its master holds it, the code itself when the master is
// not open or has no such code; the caller's area, order and record are kept.
std::string accountName(const std::string& code);
std::string itemName(const std::string& code);
// Every field name a line routine asked for that the listed table does not have, since the last
// call (a layout naming a missing field shows it blank; the checks of the layouts read this).
std::vector<std::string> takeMissingViewFields();

// The tables of the codes kept in ui: the generic look-ups and the codes of the entry programs.
extern const ViewCodeTable kUiViewCodes;

}  // namespace kx
