// The bottom-charge heads of a GST tax account: each such account has a sales head (code-book
// kind "3") and a purchase head (kind "2"), each with its charge-head settings row in customer
// ("aaaa"/"bbbb" + letter), which the bill's bottom rows read. The letters are free ones, taken
// under the code book's table lock so that two nodes never take one letter.
#pragma once

#include <string>
#include <string_view>

namespace kx {

// What the heads are made from: the tax account as it is being saved.
struct GstTaxHead {
    std::string code;      // MCE
    std::string name;      // MNE
    std::string brief;     // BREIF
    std::string gstGroup;  // GSTHEAD
    std::string method;    // TAXV: "0" value, "1" M.R.P., "2" per bulk, "3" final, "4" other head
    double rate = 0;       // MTR
    double abatement = 0;  // MTR2
    std::string letters;   // BOTTCHRG: sales + purchase letter ("" or blanks when none yet)
};

// The packed settings texts of a head's row (side "3" sales, "2" purchase).
std::string gstHeadCA4(const GstTaxHead& h, char side);
std::string gstHeadCA5(const GstTaxHead& h);
std::string gstHeadCA6();

// The first letter A..Z with no live code-book row kind + letter in sysfirm; "" when none. except
// is passed over.
std::string freeChargeLetter(char kind, std::string_view except = {});

// "" when both letters can be had (the account's own, else free ones), else the refusal ("GST
// Tax phrase not available for sales" / "... for purchase"). Reads sysfirm without locking: the
// save takes the letters again under the lock.
std::string gstHeadLettersRefusal(const GstTaxHead& h);

// Takes the letters under a table lock of sysfirm (the account's own when it has them, else the
// first free ones), writes the code-book rows "3"/"2" + letter and the settings rows of customer,
// and puts the letters into h.letters. The tables of aliases SYSFIRM and CUSTOMER must be open;
// the caller's area is selected again. Returns the refusal ("" when written).
std::string writeGstHeadRows(GstTaxHead& h);

}  // namespace kx
