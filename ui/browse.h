// The record browser: VIEW lists the records of the selected table that share a key prefix in a
// box, line by line as the view code lays them out, and leaves by a choice, an exit key, Esc or an
// add, edit or delete procedure that it calls by name. Also the screen field settings of a firm
// (JUMPER1, FLDLIST) and the routines that put tables back (RESTR, ORDR, SAVE_SAL, SAVV).
//
// Every routine is registered under its name by registerUiProcs(); by-reference parameters are
// the slots the callee writes.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/value/value.h"

namespace kx {

// --- the browser -------------------------------------------------------------------------------

// The twelve arguments of VIEW. prg holds the add procedure's name on entry and the result on
// return: "E" after Esc, "O" after a caller's exit key, "N" after line 1, Ins or an action, else
// unchanged (Enter on a data line: the record is positioned).
struct ViewCall {
    std::string fl;         // view code, one byte
    std::string mes1;       // title
    std::string mes2;       // first-line text
    std::string prg;        // add procedure in, result out
    int mcl = 0, mcr = 79;  // box columns
    xb::Value v1;           // key value of the current record (written back)
    std::string v2;         // key prefix ("" lists the whole table from the start record)
    std::string co;         // key expression
    int mbr = 22;           // bottom row of the box
    int gch = 1;            // starting choice
    std::string heading;    // optional heading on row 3
};
void VIEW(ViewCall& c);

// The browser the entry kit's code look-ups open (GETS): VIEW, or the stand-in put in its place.
void lookupView(ViewCall& c);
// Puts viewer in VIEW's place for the look-ups while it lives; the browser before it comes back
// when it goes. A screen test's list without the browser's screen.
class ViewerStandIn {
public:
    using Viewer = std::function<void(ViewCall&)>;
    explicit ViewerStandIn(Viewer viewer);
    ~ViewerStandIn();
    ViewerStandIn(const ViewerStandIn&) = delete;
    ViewerStandIn& operator=(const ViewerStandIn&) = delete;

private:
    Viewer old_;
};

// ROWSSKIP: moves the table n records (signed) from the current record within the key range and
// returns the record reached; endOfList is set when a forward skip ran past the range's end.
uint32_t ROWSSKIP(long n, const std::string& prefix, const std::string& keyExpr, int pageSize,
                  bool* endOfList = nullptr);
// PREVNEXT: whether a record of the key lies before the current record, and whether the record
// `page` records after it still belongs to the key. The table is left where it was.
void PREVNEXT(bool& prev, bool& next, const std::string& prefix, const std::string& keyExpr, int page);

// DVIEW2: joins (start column, text) pairs; each column but the last is cut or padded to one less
// than the distance to the next start column and followed by the separator "\xBA". Writes the
// separators' columns to seps.
std::string DVIEW2(const std::vector<std::pair<int, std::string>>& cols, std::vector<int>* seps = nullptr);

// --- view-code layouts ---------------------------------------------------------------------------

// One record's line of a view code: the text, the row-23 message ("" leaves the title) and the
// separator columns laid by DVIEW2.
struct ViewLine {
    std::string text, msg;
    std::vector<int> seps;
};
// The layouts are the rows registered for the codes (ui/viewcode.h).
// HVIEW: the column headings of the code, laid out at their offsets from the left column.
std::string HVIEW(std::string_view code);
// HVIEW1: the current record's line of the code; a code without a layout shows its first fields.
ViewLine HVIEW1(std::string_view code);
// HVIEW1A: the line of a code with a registered layout; false (line untouched) for the others.
bool HVIEW1A(std::string_view code, ViewLine& line);

// The dealer-kind text of a party's GST kind character ("" when unknown).
std::string dealerKind(char kind);

// --- screen field settings and table restore -------------------------------------------------

// JUMPER1: the setting digit (0 when none) and caption of each field of a screen, index n - 1 for
// field n.
void JUMPER1(std::string_view key, std::vector<int>& settings, std::vector<std::string>& captions);
// The field rows of a screen (key "jj" + screen key) from the edition's menu table: number NR,
// caption width R1 (10 when 0), default caption ND and field name ND1; numbers 1 to 80 only.
struct ScreenField {
    int nr = 0, width = 10;
    std::string caption, name;
};
std::vector<ScreenField> screenFields(std::string_view key);
// FLDLIST: the names of the fields whose digit is 5, in field order.
void FLDLIST(std::string_view key, std::vector<std::string>& names);
// RESTR: for each open table, its order, filter (PBTEMP, TRANS) and record.
void RESTR(const std::vector<std::string>& tables, const std::vector<int>& orders,
           const std::vector<uint32_t>& records);
// ORDR: selects the open table and sets the order whose key, lower-cased, equals keyLower.
void ORDR(std::string_view table, std::string_view keyLower);
void SAVE_SAL();
void SAVV();

}  // namespace kx
