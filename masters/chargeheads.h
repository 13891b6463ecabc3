// Charge heads: the one-letter heads of a bill's bottom rows (discounts, freight, taxes,
// round-off) of the sales ("3"), purchase ("2") and other ("w") side, each a code-book row with a
// settings row in customer, their entry screen (GRO_HEAD), and the routines that put bottom rows
// into the bill being edited (work table nara3): a head group (CHARG3, CHARG1), removal of all
// rows (CHARG4), the adjustment rows of heads settled in another account (ADJHEAD) and the cash
// deposit (CASHADV).
#pragma once

#include <string>
#include <string_view>

#include "masters/recordsave.h"
#include "runtime/vars/memvar.h"

namespace kx {

// One side of the charge heads.
struct ChargeSide {
    char kind = '3';                  // code-book kind and side letter of the bottom rows
    const char* groups = "aaaaaaaa";  // BBN of the head-group rows in nara1
    const char* settings = "aaaa";    // CCC prefix of the settings rows in customer
    char groupKind = 'h';             // code-book kind of the head groups
};
// The side of a bill's side prefix CCH: "x" or "b" purchase, "z" other, anything else sales.
ChargeSide chargeSideOfPrefix(std::string_view cch);
// The side of a code-book kind ("3", "2", "w"); sales for any other.
ChargeSide chargeSideOfKind(char kind);

// A charge head as its code-book row and settings row hold it.
struct ChargeHead {
    char kind = '3', letter = ' ';
    bool found = false;    // the code-book row exists
    bool settled = false;  // the settings row exists
    // Code-book row.
    std::string name, brief, addLessFlag = "A", cumFlag = "N", accountType = "1", expenseGroups;
    double seq = 0, column = 0;
    // CA4.
    std::string account = "TZ001";
    double rate = 0, lessPct = 0;
    char unit = '0', status = '0', base = '0', declaration = ' ', gst = ' ', freeQty = '0', chargeable = '0',
         nature = '0', rounding = '0', costing = ' ';
    // CA5.
    std::string correction = "     ", showDate = "        ", columnSerial = " 1";
    double initial = 0;
    char printed = '0', other = 'z', cumDisplay = 'N', items = '0', cumulative = 'N', less = '0', adjustedIn = '0',
         voucherSeries = ' ', groupType = '0', adjustingHead = ' ';
    // CA6.
    std::string formula;
    char excisable = '0', vatGroup = ' ';

    std::string ca4() const;
    std::string ca5() const;
    std::string ca6() const;
    // OTHRCODE: side kind + other head for value base "3", else "v" + the other code.
    std::string otherCode() const;
    // Takes the packed texts of a settings row.
    void unpack(const std::string& ca4, const std::string& ca5, const std::string& ca6);
};

// The fields of a bottom row that come from the head's settings (flags, rate, unit, base).
FieldValues headRowFields(const ChargeHead& h);
// Reads head letter of the side from the code book (sysfirm) and the settings rows (customer).
ChargeHead readChargeHead(char kind, char letter);
// Writes the head under record locks: the code-book row (appended for a new head) and the
// settings row (appended when missing); for cumulative figures by group the group-type row's date.
// False, with why, when a value does not fit its field (nothing written).
bool storeChargeHead(const ChargeHead& h, std::string* why = nullptr);
// Rewrites every saved bottom row (nara1) of the head with its present settings, each under a
// record lock. Returns the rows rewritten.
int rewriteSavedRows(const ChargeHead& h);
// Moves head from of the side to head to: saved bottom rows, group rows, predefined charges
// (fixchrg), and the settings and code-book rows. On a merge (to defined) the old head's
// settings and code-book rows are removed; otherwise they are renamed. All under record locks.
void convertChargeHead(char kind, char from, char to, bool merge);
// Marks the firm for the outside rebuild (clean-shutdown flag "N"), shows msg and ends the
// program, as every bulk change of the masters does.
[[noreturn]] void endForRebuild(std::string_view msg);

// GRO_HEAD: the charge-head screen of kind "3", "2" or "w"; mode "2" or "D" edits code.
void GRO_HEAD(std::string_view kind, std::string_view code, std::string_view mode);

// CHARG3: puts the heads of group into nara3 for the bill CCH + SBBN. Without keep the existing
// rows (except tax-form rows) are removed first; with keep nothing is removed, every row is for
// selected lines, and heads gets the group's head letters. Returns the head letters.
std::string CHARG3(std::string_view cch, std::string_view group, bool keep = false);
// CHARG1: asks the group and runs CHARG3.
void CHARG1();
// CHARG4: removes every bottom row except the tax-form rows.
void CHARG4();
// ADJHEAD: rebuilds the adjustment rows "q" of the bill from the rows adjusted in another account
// and keeps INV_AMT in step; a second pass changes nothing. undefined is set when the side has no
// "q" or "r" head.
void ADJHEAD(bool& undefined);
// CASHADV: asks the cash deposit and keeps its row.
void CASHADV();

// The work index of nara3 by processing order: BBN + side letter + the three-digit sequence.
inline constexpr const char* kBottomRowOrder = "BBN+LEFT(BDC,1)+STR(SEQ,3)";
// The file of nara3's work index in the work folder.
inline constexpr const char* kBottomRowIndex = "nara3";
// Selects the bill's bottom rows (nara3) indexed anew on key (kBottomRowOrder, or "BBN+BDC" to
// seek a head's row); false when nara3 is not open.
bool selectBottomRows(const char* key);

namespace rs {

// The bill being edited (declared by the table sets of sales and purchase entry).
inline const xb::Var SBBN{"SBBN"}, MBCE{"MBCE"}, MBSC{"MBSC"}, WBGC{"WBGC"}, INV_AMT{"INV_AMT"}, WBOA{"WBOA"},
    CCH{"CCH"};
// Set when CHARG3 put a group in (the predefined charges are then passed over).
inline const xb::Var FCHARG3{"FCHARG3"};
inline constexpr std::string_view kChargeWorkVars[] = {"SBBN", "MBCE", "MBSC", "WBGC", "INV_AMT", "WBOA", "CCH"};

}  // namespace rs

}  // namespace kx
