// The row-coded returns (GSTR-3B, GSTR-2, GSTR-3, GSTR-4, the e-way file): work rows keyed by a
// row code ("HDR09") and an extra key, and the one CSV sheet the layout rows make of them.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "returns/gstr1files.h"

namespace kx {

// One work row of a row-coded return: numbered cells, text or numbers.
struct RcRow {
    std::string code;  // row code
    std::string key;   // extra grouping key (rate, place of supply, ITC type)
    std::map<int, std::string> text;
    std::map<int, double> num;
    void add(int col, double v) { num[col] += v; }
};

// The work rows of one return, by row code and key.
class RcRows {
public:
    // The row of a code and key, made empty when missing.
    RcRow& row(const std::string& code, const std::string& key = {});
    // Makes sure the code has a row (an empty one when it has none).
    void ensure(const std::string& code);
    // The rows of a code in key order.
    std::vector<const RcRow*> of(const std::string& code) const;
    const RcRow* find(const std::string& code, const std::string& key = {}) const;

private:
    std::map<std::pair<std::string, std::string>, RcRow> rows_;
};

// The codes "HDR01" to "HDR99" then "HD100" to "HD<last>", as the sheets number their rows.
std::string rowCode(int n);
// The codes of numbers from..to in order.
std::vector<std::string> rowCodes(int from, int to);

// The sheet of the rows: for each code of order, as many lines holding a single "," as the first
// layout row of the code has ROWNO minus one, then one line per row of the code (an empty line
// when it has none). A line has as many cells as the code's layout is wide; the cell at position
// COLSEQ is "S" its text quoted, "X" the row's text of that position, "Y" the number always, any
// other type the number when the row holds one, formatted with DEC decimals. Cells are RFC 4180;
// lines joined as GSTR-1's files.
std::string rowCodedSheet(const RcRows& rows, const std::vector<R1Cell>& layout, const std::string& section,
                          const std::vector<std::string>& order);

}  // namespace kx

namespace kx {

// A file of the data tree (DOS name) written with the bytes, whole or not at all (writeOutsideFile:
// a failure shows the write error box and leaves the earlier file); false when it cannot be.
bool writeReturnFile(const std::string& dosName, const std::string& text);
// A file for another program (a CSV sheet) written from text in the tables' code page: the file
// holds it as UTF-8. False when it cannot be written.
bool writeReturnText(const std::string& dosName, const std::string& cp437Text);
bool eraseReturnFile(const std::string& dosName);
bool returnFileThere(const std::string& dosName);
// Writes the sheet of a return made without converters (GSTR-2, GSTR-3, GSTR-4) as
// <folder>\<stem>_MM.csv (MM the month of "to"), laid out by the layout rows of report, and shows
// the closing box "<title> is prepared in the path & name " and the file. Returns its message.
std::string writeRowCodedReturn(const std::string& folder, const std::string& to, const std::string& stem,
                                const std::string& report, const std::string& title, const RcRows& rows,
                                const std::vector<std::string>& order);
// The closing box of a return: the lines, the last one the question; waits for a key.
void returnBox(const std::vector<std::string>& lines);

}  // namespace kx
