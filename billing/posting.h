// The posting primitive: every posting and reversal keeps the day and month totals of accounts
// (cash1, cash2) and items (stock1, stock2, with the godown day rows of stock1) through RP1.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>

#include "runtime/vars/memvar.h"

namespace kx {

// Movements of an item posting that only its godown day row carries.
struct PostingExtras {
    double extraQty = 0;  // EXQT
    double bags = 0;      // BAGS
    double fats = 0;      // FATS
    double snfs = 0;      // SNFS
};

// Posts (or, with reverse "1", reverses) one amount into the day and month totals.
// kind: CTE (items: "0" bills, "1" stock vouchers by item + stock head, both with the godown
// row "7"); code: account (5) or item + goods account (10); date: "yyyymmdd" (or a head-keyed
// text); amount: accounts credit positive, items quantity in positive; amount2: item value;
// table: "A" accounts, "C" items; period "0"; entryFlag: the firm's DEFLAG (not stored).
// The tables are found by their aliases cash1, cash2, stock1, stock2, open in the caller's set.
void RP1(std::string_view reverse, std::string_view kind, std::string_view code, std::string_view date, double amount,
         double amount2, std::string_view table, std::string_view period = "0", std::string_view entryFlag = "",
         const PostingExtras& extras = {});

// One row of the day and month tables as RP1 keys it: the table's alias (CASH1, CASH2, STOCK1,
// STOCK2), kind, code (account, or item + goods account), godown (kind "7" rows of STOCK1) and
// date ("yyyymmdd" or "yyyymm", padded to 8).
struct TotalsRow {
    std::string alias, kind, code, godown, date;
    auto operator<=>(const TotalsRow&) const = default;
};
// The movements of a totals row (accounts: crat and drat only).
struct TotalsAmounts {
    double crat = 0, drat = 0, crat1 = 0, drat1 = 0, exqt = 0, bags = 0, fats = 0, snfs = 0;
    bool operator==(const TotalsAmounts&) const = default;
};
using TotalsMap = std::map<TotalsRow, TotalsAmounts>;
// The rows a rewrite may change: alias, kind and code.
using TotalsScope = std::set<std::tuple<std::string, std::string, std::string>>;

// While a capture lives, every RP1 adds the movement of each row it posts to rows; a diverting
// capture leaves the tables as they are (the postings are only counted).
class PostingCapture {
public:
    explicit PostingCapture(bool divert);
    ~PostingCapture();
    PostingCapture(const PostingCapture&) = delete;
    PostingCapture& operator=(const PostingCapture&) = delete;
    // The alias, kind and code of every row posted.
    TotalsScope scope() const;
    TotalsMap rows;
    const bool divert;

private:
    friend class PostingCarry;
    PostingCapture* outer_;
    bool detached_ = false;  // taken out of the chain of captures before its end (a carry's)
};

// The postings of one bill gathered from the batch's start and written by post() at once, each
// row of the totals once with what every posting moved it by. Postings after post() go straight
// on; a batch that ends without post() (an error on the way) writes nothing.
class PostingBatch {
public:
    PostingBatch() { capture_.emplace(true); }
    // Ends the gathering and writes what was gathered (to an outer capture when there is one).
    void post();

private:
    std::optional<PostingCapture> capture_;
};

// Holds back the postings of a bill's reversal so that the save which follows writes them with
// its own: the next batch to post after handOver() (the save's, before the save is marked whole)
// writes each row of the totals once by what the two move it by together, and leaves a row they
// move by nothing as it was. finish() writes whatever no batch took (a save refused on the way);
// a carry that ends without either (an error on the way) writes nothing, as a batch does.
class PostingCarry {
public:
    PostingCarry();
    ~PostingCarry();
    PostingCarry(const PostingCarry&) = delete;
    PostingCarry& operator=(const PostingCarry&) = delete;
    void handOver();
    void finish();
    // Whether this carry is the capture the next batch to post hands its rows to.
    bool innermost() const;
    // The rows held back, taken out of the chain of captures (empty once a batch took them).
    TotalsMap takeRows();

private:
    PostingCapture capture_;
};

// Told after each row of the account totals (cash1, cash2) reaches its table: the table's alias,
// the account and the row's date. Tests stop a process there to leave the tables as a process
// killed at that moment leaves them; nullptr (the default) tells no one.
using AccountRowObserver = void (*)(const std::string& alias, const std::string& account, const std::string& date);
void setAccountRowObserver(AccountRowObserver observer);

// Sets every row of the open day and month tables whose alias, kind and code scope lists to the
// amounts rows holds for it (zero where it holds none) and adds the rows it holds that the
// tables lack, each under its record lock. Returns the number of rows changed.
int rewriteTotals(const TotalsMap& rows, const TotalsScope& scope);

namespace rs {

// The godown of an item movement, set by the caller before RP1 (made at run time).
inline const xb::Var GOD_S{"GOD_S"};
inline constexpr std::string_view kPostingWorkVars[] = {"GOD_S"};

}  // namespace rs
}  // namespace kx
