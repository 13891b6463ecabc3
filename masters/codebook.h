// The code book: one-character codes of many kinds kept in sysfirm (and a few kinds in sysmain),
// and the entry screens that create and change its rows.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kx {

// GRO: entry of one code-book row of a kind. Mode "2" (or "D") edits the given code, otherwise
// the code is asked. Returns after one row is stored or after Esc on the code.
void GRO(std::string_view kind, std::string_view code, std::string_view mode);
// GRO_SUB: the generic entry screen of the simple kinds; table is the alias of the code-book
// table ("" for the table of the kind), proposed the code offered first.
void GRO_SUB(std::string_view kind, std::string_view code, std::string_view mode, std::string_view table,
             std::string_view proposed);

// --- the kinds ---------------------------------------------------------------------------------

// What the entry of a kind asks and stores beyond the code and the name (CodeBookKind::flags).
enum KindFlag : unsigned {
    kKindSysmain = 1u << 0,          // the rows live in sysmain, not sysfirm
    kKindCodeLookUp = 1u << 1,       // a blank code opens the special-character look-up (with its Y column)
    kKindCodeLookUpPlain = 1u << 2,  // a blank code opens the special-character look-up
    kKindNoCodeCD = 1u << 3,         // the codes C and D are refused
    kKindSeries = 1u << 4,           // an entry series: type, increment and common series codes
    kKindSaleOrPurchase = 1u << 5,   // a bill series: document type, stocking, bill form, accounting
    kKindUniqueName = 1u << 6,       // no two series of the kind share the first ten letters of a name
    kKindNameLetter = 1u << 7,       // the name starts with a letter
    kKindAccountOption = 1u << 8,    // the accounting option -0, -1, -2
    kKindHideQty = 1u << 9,          // the option to hide quantity and rate (edition K)
    kKindCurrency = 1u << 10,        // the billing currency
    kKindSaleAccount = 1u << 11,     // the sale account fixed in the series (edition A)
    kKindVoucherSeries = 1u << 12,   // the voucher series of a series of type 2
    kKindFactor = 1u << 13,          // a conversion factor into rupees, in VV1
    kKindSeqInCha = 1u << 14,        // a head sequence, in VV1 and CHA
    kKindSeqInVv1 = 1u << 15,        // a head sequence, its last digit in VV1 (the name cut to 12)
    kKindSizeRule = 1u << 16,        // the name is a 100-letter rule split over VV and VV1
    kKindExternal = 1u << 17,        // an external data format, mapped in extsub
    kKindRateType = 1u << 18,        // rounding, included percent, decimals and rate description
};

// The member heads of a charge-head group: their kind, the group's key in nara1 and the key
// prefix of their settings rows in customer.
struct KindHeadGroup {
    char headKind = 0;
    const char* bbn = nullptr;
    const char* settings = nullptr;
};

// A row a kind of code. A kind with its own screen names it; the others share the generic screen
// (the code, the name and what the flags add). A kind without texts is not entered here.
struct CodeBookKind {
    char kind = 0;
    const char* codePrompt = nullptr;  // row-23 text of the code question
    const char* namePrompt = nullptr;  // row-23 text of the name question
    int width = 30;                    // the name's width
    unsigned flags = 0;
    const char* proposed = "";  // the code offered first
    void (*screen)(std::string_view kind, std::string_view code, std::string_view mode) = nullptr;
    std::vector<std::string> (*types)() = nullptr;  // the series types ("" when none)
    const char* typeHelp = "Pick up sales type of this series,To select= &e ";
    std::vector<std::string> (*docTypes)() = nullptr;  // the document types of a bill series
    KindHeadGroup group{};                             // a charge-head group's members
};
using CodeBookKindTable = std::span<const CodeBookKind>;

// Adds (or replaces) the rows of a table; the rows must outlive their use.
void registerCodeBookKinds(CodeBookKindTable table);
// The row of a kind, or null.
const CodeBookKind* findCodeBookKind(char kind);
// The kinds of the masters, registered by registerMastersProcs.
extern const CodeBookKindTable kCodeBookKinds;

// The table holding a kind's rows: "sysmain" for the kinds so registered, else "sysfirm".
std::string codeBookTableOf(std::string_view kind);

// The mapping row of an import format's key (letter + option + source kind + format kind) in the
// current table (extsub, key order, table lock held by the caller): sought, and appended with its
// key fields when missing.
void seekImportRow(const std::string& key);

}  // namespace kx
