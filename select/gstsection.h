// The GSTR-1 section of a sale bill: one set of rules that the section selection and the return
// share, and GSTSECTION that marks the bills of a period that fall in a chosen section.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/fields.h"

namespace kx {

// What the rules read of one line of a bill.
struct SectionLine {
    double tax = 0;        // IGST + CGST + SGST + CESS + QTYCESS
    std::string taxGroup;  // tax group of the line's goods head
    std::string item;      // item code
    bool advance = false;  // the item is an advance (item type "5")
};

// What the rules read of one bill, its party and the document it refers to.
struct SectionBill {
    bool partyFound = true;  // the party's account exists
    std::string docType;     // "0" invoice, "1" "2" "4" notes, "3" amendment
    std::string partyType;   // the party's registration type (blank reads "0")
    std::string gstinDate;   // "yyyymmdd" from which the party's GSTIN holds
    std::string billDate;    // "yyyymmdd"
    std::string supplyType;  // "2" export
    std::string refKey;      // the referred document's key
    double total = 0;
    bool refFound = false;  // the referred document exists
    std::string refDocType;
    double refTotal = 0;
    std::string refDate;
    std::vector<SectionLine> lines;
};

// The fifteen section names.
const std::vector<std::string>& sectionNames();

// The limit above which a bill to an unregistered party of another state is B2CL: 2,50,000 for
// bills dated before 1 August 2024, 1,00,000 from then.
double b2clLimit(std::string_view billDate);

// Every section whose rule takes the bill, in the order of sectionNames(): an invoice that
// adjusts an advance is in its own section and in ATADJ, for instance.
std::vector<std::string> sectionsOf(const SectionBill& bill);

// The first section whose rule takes the bill ("" when none does).
std::string sectionOf(const SectionBill& bill);

// What the rules read over a walk of many bills of one header and one lines table: where the
// fields lie, and each party, item and goods head of the masters read once.
struct SectionWalk {
    WalkFields header, lines;
    std::unordered_map<std::string, std::string> taxGroup;  // goods head -> tax group
    std::unordered_map<std::string, bool> advance;          // item -> an advance item
    struct Party {
        bool found = false;
        std::string type, gstinDate;
    };
    std::unordered_map<std::string, Party> party;
};

// Reads the bill the sale headers (alias header) stand on, its lines from the sale lines (alias
// lines), its party from the accounts and its items from the items; false when the party is
// missing. walk keeps what a walk over many bills reads once (none: kept for this bill alone);
// eachLine, when given, is called on each line of the bill as the lines table stands on it (it
// may read that record; the area it leaves selected does not matter).
bool readSectionBill(SectionBill& bill, std::string_view header = "btemp", std::string_view lines = "bills",
                     SectionWalk* walk = nullptr, const std::function<void()>& eachLine = {});

// GSTSECTION: marks each sale bill of the period (DR_1 to DR_2, the firm's year when both are
// empty) that falls in the section (among all the sections it falls in), and unmarks the others; an empty or unknown
// section unmarks every bill of the period.
void GSTSECTION(std::string_view section);

}  // namespace kx
