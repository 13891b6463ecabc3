// PACKING: the lot rows of one line of a sale, purchase or stock voucher while it is typed, in the
// node's work table tpacking (RECT = the line's work record), and the list box the stock screens
// and the lot dialog show their choices in.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/value/value.h"
#include "runtime/vars/procs.h"

namespace kx {

// The RECT of the lot rows of a line not yet written to its work table; they move to the line's
// record when it is written (settlePendingLots).
inline constexpr uint32_t kPendingLine = 99999999;

struct PackingCall {
    uint32_t line = 0;  // the work line's record (RECT), or kPendingLine
    std::string item;
    std::string kind = "I";  // "R" receipt, "I" issue
    std::string order, party, godown, stockHead, sizeRule;
    std::string date;       // the document's date, "yyyymmdd": a lot received later gives nothing
    std::string givenBack;  // owner-key prefix of the saved document being changed ("" for a new one)
    double quantity = 0;    // the line's quantity when typed before its lots (0: the rows give it)
    bool sale = false;      // a sales line: in business "a" one lot a line
};

// PACKING: the lot rows of the line in a list: Enter adds a row (a receipt's lot description and
// details, or the lot an issue draws on with its quantity, "Confirm entries"), Del removes one (not
// a receipt already issued: "Lot No. already issued "), F3 finishes with qty = the sum of the rows,
// Esc leaves with the rows as they were. False on Esc.
bool PACKING(const PackingCall& c, double& qty);

// The lot rows of a line as they stand when made; restore() puts them back (rows added since
// removed, rows removed since recalled).
class LineLots {
public:
    explicit LineLots(uint32_t line);
    void restore() const;

private:
    uint32_t line_;
    std::vector<uint32_t> rows_;
};

// The lot rows of a line: their sum of quantities, their removal, and the move of the pending rows
// (kPendingLine) to line once the line is written (line 0: the pending rows are removed).
double lineLotQuantity(uint32_t line);
void dropLineLots(uint32_t line);
void settlePendingLots(uint32_t line);

// Whether a line of the item asks its size rule: slabs (business "e") in edition A, items of the
// first second type.
bool sizeRuleAsked(const std::string& item);
// GSIZERUL: the size rule of a line, typed at row and col: blank (none) or a code of the firm's
// size rules; a code typed that is not one opens the list of size rules (Esc there: "Invalid size
// rule code"). False when left.
bool GSIZERUL(xb::Value& rule, int row, int col);

// LOTDISP: the lots of the current line of a sale (bills or tbill selected) or purchase (pbills) in
// a box: for a sale, each lot drawn with the buyer's quantity, the line's value and the lot's
// receipt with the supplier's figures; for a purchase, the sales that issued each lot ("sale not
// found" when none). Waits with "Press any key to proceed".
void LOTDISP();

// Procedures of this file.
extern const xb::ProcTable kPackingProcs;

// A list in a box, rows 4 to 21, its title on row 3: the bar moves with the arrows; Enter and the
// keys given end it. Returns the key, the choice in cur (0 first).
int listBox(std::string_view title, const std::vector<std::string>& lines, const std::vector<int>& keys, int& cur);

}  // namespace kx
