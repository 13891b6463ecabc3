// The work table the analysis statements and the broker reports gather into (vcash), and the
// small view table the report viewer pages for them.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "runtime/value/value.h"
#include "ui/steps.h"

namespace kx::analysis {

// Opens vcash afresh with the layout the analysis statements and the broker report bodies read:
// PART, PART1, CRAT, DRAT, QU, QU1, QU2, QU3, VTR, IIC; indexed on key. False when it cannot be had.
bool openVcash(const std::string& key);
// Appends a row with the fields given to vcash, selected.
void vcashRow(std::initializer_list<std::pair<const char*, xb::Value>> fields);

// One line of the viewer: its text and three figures (quantity, a second quantity or value, amount).
struct ViewRow {
    std::string text;
    double a = 0, b = 0, c = 0;
};
// Shows the rows in the report viewer under the layout code with the title; decimals of the three
// columns given.
void view(const std::vector<ViewRow>& rows, const std::string& code, const std::string& title, int decA, int decB,
          int decC);

// The start and last dates of a report at rows row and row + 1 (labels at col, fields at at), each
// with its prompt on row 23; within the financial year when inYear (else refused there with
// " Beyond the financial year"); a last date before the start is refused with refusal and asked
// again. Back after Esc on the start date.
struct PeriodText {
    const char *startLabel, *lastLabel, *startPrompt, *lastPrompt, *refusal;
};
steps::Step askPeriod(int row, int col, int at, const PeriodText& t, bool inYear, xb::Value& from, xb::Value& to);

// A code asked at row, col with the look-up of its table (accounts, items or coded-list areas of
// kind "0"), the prompt on row 23: a code its table lacks is refused with refusal (":Press any key
// to acknowledge" added) and asked again, as is one that check (when given) answers with a
// refusal of its own. code holds the code taken; false after Esc.
// Group: the stock groups of area1 ("C"); OtherGroup: its other groups ("L").
enum class CodeKind { Account, Item, Area, Group, OtherGroup };
bool askCode(CodeKind kind, int row, int col, const std::string& prompt, const std::string& refusal, std::string& code,
             const std::function<std::string(const std::string&)>& check = {});
// The live bill headers (not deleted, nor with a freed or cancelled key) of the table under alias
// dated from..to, in date order (its order on BDE), each given to f with the header selected.
void eachBill(const char* alias, const std::string& from, const std::string& to,
              const std::function<void(const std::string& key)>& f);
// The lines of the bills of the table under alias, through its order on BBN+ENT (or the order
// given) found once.
class BillLines {
public:
    // order: the key of the table's order that finds a bill's rows.
    explicit BillLines(const char* alias, const char* order = "BBN+ENT");
    // The live lines of the bill key, each given to f with the line selected; the caller's area is
    // selected again afterwards.
    void each(const std::string& key, const std::function<void()>& f) const;

private:
    int area_ = 0, order_ = 0;
};
// The number printed on the bill header selected: a sale's through its series, a purchase's
// series + "-" + number (the number alone without a series).
std::string billNumber(bool purchase, const std::string& key);
// The disk-file dialogue proposing the name: false when it was left.
bool askFile(std::string& file, const char* proposed);

// A printout of sys3 layouts: the page head, the layout of a row, the foot ("" for none), and the
// text put at the page break (after row 60) at its column.
struct Printout {
    std::string head, row, foot;
    std::string contd = "Contd.";
    int contdCol = 70;
    // The layout of row i when rows print on layouts of their own (row then unused).
    std::function<std::string(size_t)> layoutOf = {};
};
// Prints to the file (DOS path), or to the printer when file is "": the page head (DPAGE
// "Page: " + the page), for each of count rows the row layout after fill(i) set its variables, then
// the foot after finish() set its. The file is not shown.
void printPages(const std::string& file, const Printout& p, size_t count, const std::function<void(size_t)>& fill,
                const std::function<void()>& finish);

// The pack factor of the item row selected: IQU in edition K, IGP6 in edition A, else NT2; 1 when 0.
double packFactor();
// The godown of the bill line selected: the first 5 letters of BED in edition A, else GOD.
std::string lineGodown();

// The name of the code (MNE, IIN or ANE of area or area1), "" when it is not there.
std::string nameOf(CodeKind kind, const std::string& code);

}  // namespace kx::analysis
