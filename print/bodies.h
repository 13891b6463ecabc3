// The report bodies of the main program: each walks its data, fills the variables of the format's
// sections and prints them through the section printer, in the frame the report driver opened
// (the format chosen, its variables in the cache, the output open). Shared here: what a format's
// sections name (the switches of a body and of the bill printer), the page frame and the
// variables' text forms.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "runtime/vars/procs.h"

namespace kx {

// The stored lines of a format's sections in upper case (text and condition of each line), by
// section, and of all its sections together: a body turns on optional work only when the format
// names the variable that shows it.
struct FormatNames {
    std::string header, detail, subDetail, footer, all;
    static bool has(const std::string& section, std::string_view name) {
        return section.find(name) != std::string::npos;
    }
};
// Scans chforms (open under its alias) for the sections of the format formatKey (code + letter,
// four characters); the section keys say which section a line belongs to.
FormatNames scanFormatNames(const std::string& formatKey, const std::string& headerKey, const std::string& detailKey,
                            const std::string& subKey, const std::string& footerKey);

// The report variable names a format's text uses: one of letters, an optional G or M, then three
// digits (two after G or M), standing alone (not inside a longer name or a quoted text's first
// letter). Each name once, in order of first use.
std::vector<std::string> variableNamesIn(const std::string& text, std::string_view letters = "HCDBE");

// A statement balance (credit positive): the amount and " Dr" for a debit, " Cr" for a credit,
// the words reversed when the ledger options ask (MH013); "" when zero.
std::string statementBalance(double balance);

// The quantities of a statement entry (REPO016A): in the stock unit, the second unit and bulk.
struct StatementQty {
    double qty = 0, second = 0, bulk = 0;
};
StatementQty REPO016A(const std::string& key);

namespace body {

// Writes a report variable (public when no routine made it yet).
void setVar(const std::string& name, const std::string& text);
// An amount as 12 digits with 2 decimals; blank when zero and blankZero.
std::string amount12(double v, bool blankZero = false);
// "yyyymmdd" as "dd/mm/yyyy"; "" for a text that is not a date.
std::string slashedDate(std::string_view ymd);
// Today as "dd/mm/yyyy".
std::string printDate();
// A run-state text, or a date as "yyyymmdd"; "" when there is none.
std::string memText(const char* name);
// The name of a code-book row (sysfirm VN), trimmed.
std::string codeBookName(const std::string& vn);

// The page frame of a body: the sections of the run (HDR1..HDR6), what they name, the page number
// PG and its variable (the number without blanks), the printer row.
class Frame {
public:
    explicit Frame(const char* pageVar = "H003");
    const FormatNames& names() const { return names_; }
    // Prints the section of the run state variable HDRn (nothing when the format has none).
    void header();
    void detail();
    void subDetail();
    void subFooter();
    void footer();
    void pageBreakSection();
    // Before a detail or sub-detail line: past the page-break row, the page-break section, a new
    // page and (unless the body prints its header itself) the header again with the next page
    // number.
    void breakIfFull(bool repeatHeader = true);
    // A new page: the page ejected, PG advanced and its variable refreshed.
    void newPage();
    // Sets the page variable from PG.
    void showPage();
    double row() const { return row_; }

private:
    void blankUnknownNames();
    void print(const char* hdr);
    FormatNames names_;
    std::string pageVar_;
    double row_ = 0;
};

// The lots of a stock line: the packing rows whose owner key is owner (voucher key + line).
struct Lot {
    std::string name, dates;
    double pieces = 0, length = 0, r1 = 0, r2 = 0, qty = 0, balance = 0;
    std::string number, item, godown;  // LOTNO, IIC, GOD
};
std::vector<Lot> lotsOf(const std::string& owner);
// Prints a sub-detail line a lot (D001 serial, D002 lot, D003 pieces, D004 length, D005 and D006
// the readings, D007 quantity, D008 balance, D009 dates), with the page break; then, when there
// are at least footerFrom lots, the sub-footer with the totals of pieces, length, quantity and the
// two readings (F001..F005).
void printLots(Frame& frame, const std::vector<Lot>& lots, size_t footerFrom);

}  // namespace body

extern const xb::ProcTable kBodyProcs;            // bodies_vouchers.cpp
extern const xb::ProcTable kStatementProcs;       // bodies_statement.cpp
extern const xb::ProcTable kStockChecklistProcs;  // bodies_checklist.cpp
extern const xb::ProcTable kTicketProcs;          // bodies_ticket.cpp
extern const xb::ProcTable kSoldProcs;            // bodies_sold.cpp
extern const xb::ProcTable kIssueSheetProcs;      // bodies_issuesheet.cpp
extern const xb::ProcTable kItemListProcs;        // itemlist.cpp
extern const xb::ProcTable kHundiProcs;           // bodies_hundi.cpp

// A document of the sale bill bbn, choice 2 to 8 of the documents menu (formats "002" to "008"):
// the copies or the policy or book asked, the view question, the format chosen and printed by
// the report driver.
void printBillDocument(int choice, const std::string& bbn);

// The sold quantity of a purchase line (bill key + line): its lots' issues whose sale is found in
// the firm year that holds the issue's date.
double REPO12DD(const std::string& purchaseLine);
// The item list of the current item selection into the open output.
void MIPRG4();

}  // namespace kx
