// The print variables of the bill formats and where the bill printer takes each from.
#include "print/billprint.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <deque>
#include <set>
#include <string>

namespace kx {

namespace {

// The variables with a source of their own or a computed value.
const std::vector<BillVar>& namedVariables() {
    static const std::vector<BillVar> vars = {
        // Header: firm, bill, party.
        {"H001", "Firm name", 'C', -1, 0, "*"},
        {"H002", "Firm name line 2", 'C', -1, 0, "*"},
        {"H003", "Firm address", 'C', -1, 0, "*"},
        {"H004", "Firm address line 2", 'C', -1, 0, "*"},
        {"H006", "Firm registration", 'C', -1, 0, "*"},
        {"H007", "Firm GSTIN", 'C', 15, 0, "*"},
        {"H008", "Bill number", 'C', -1, 0, "*"},
        {"H009", "Bill date", 'C', -1, 0, "*"},
        {"H010", "Cash/Credit bill", 'C', 11, 0, "*"},
        {"H011", "Party name", 'C', -1, 0, "*"},
        {"H012", "Party city", 'C', -1, 0, "m:CA2"},
        {"H013", "Party address 1", 'C', -1, 0, "p:CA1"},
        {"H014", "Party address 2", 'C', -1, 0, "p:CA4"},
        {"H015", "Party address 3", 'C', -1, 0, "p:CA5"},
        {"H016", "Party address 4", 'C', -1, 0, "p:CA6"},
        {"H017", "Party GSTIN", 'C', 15, 0, "p:CDL"},
        {"H018", "Party PAN", 'C', -1, 0, "p:CTX"},
        {"H031", "Transport", 'C', -1, 0, "*"},
        {"H032", "G/R number", 'C', -1, 0, "h:D2"},
        {"H033", "G/R date", 'C', -1, 0, "hd:D3"},
        {"H034", "Packages", 'C', -1, 0, "h:D4"},
        {"H035", "Private mark", 'C', -1, 0, "h:D5"},
        {"H036", "Due date", 'C', -1, 0, "hd:D6"},
        {"H043", "Foot note", 'C', -1, 0, "h:D10"},
        {"H047", "Page number", 'C', -1, 0, "*"},
        {"H095", "First line of page", 'C', 1, 0, "*"},
        {"H096", "Party code", 'C', 5, 0, "h:BSC"},
        {"H100", "Party area", 'C', -1, 0, "*"},
        {"H101", "Party state", 'C', -1, 0, "*"},
        {"H232", "Lot count,16", 'C', 0, 0, "*"},
        {"H233", "Firm state", 'C', -1, 0, "*"},
        {"H289", "IRN", 'C', -1, 0, "*"},
        {"H290", "Ack. date", 'C', -1, 0, "*"},
        {"H291", "QR image file", 'C', -1, 0, "*"},
        {"H292", "QR text", 'C', -1, 0, "*"},
        {"H301", "IRN value 3", 'C', -1, 0, "*"},
        {"H302", "IRN value 4", 'C', -1, 0, "*"},
        {"HG02", "Party GSTIN", 'C', 15, 0, "p:CDL"},
        {"HG03", "Supply type", 'C', -1, 0, "*"},
        {"HG04", "Firm state", 'C', -1, 0, "*"},
        {"HG08", "Document type", 'C', -1, 0, "*"},
        {"HG18", "Party state", 'C', -1, 0, "*"},
        // Lines.
        {"C001", "Serial", 'C', 3, 0, "*"},
        {"C002", "Item description", 'C', 22, 0, "*"},
        {"C003", "Item description 2", 'C', -1, 0, "i:D2"},
        {"C008", "Unit", 'C', 5, 0, "i:UT1"},
        {"C011", "Quantity", 'C', 10, 0, "*"},
        {"C013", "Effective rate", 'C', 10, 0, "*"},
        {"C014", "Rate", 'C', 10, 0, "*"},
        {"C018", "Tax rate text", 'C', 6, 0, "*"},
        {"C019", "Tax rate", 'C', 6, 0, "*"},
        {"C020", "Line total", 'C', 10, 0, "la:BAT"},
        {"C021", "Amount", 'C', 10, 0, "*"},
        {"C095", "Lot numbers", 'C', -1, 0, "*"},
        {"C106", "Last line", 'C', 1, 0, "*"},
        {"C114", "Same item in one line", 'C', 0, 0, "*"},
        {"C172", "Merged lines", 'C', 0, 0, "*"},
        {"C342", "Special detail 1", 'C', -1, 0, "*"},
        {"C343", "Special detail 2", 'C', -1, 0, "*"},
        {"C344", "Special detail 3", 'C', -1, 0, "*"},
        {"C345", "Special detail 4", 'C', -1, 0, "*"},
        {"C351", "Number of lots", 'C', -1, 0, "*"},
        {"CG01", "HSN code", 'C', 8, 0, "*"},
        {"CG02", "GST rate", 'C', 6, 0, "*"},
        {"CG03", "Taxable value", 'C', 10, 0, "*"},
        {"CG04", "IGST", 'C', 10, 0, "la:IGST"},
        {"CG05", "CGST", 'C', 10, 0, "la:CGST"},
        {"CG06", "SGST", 'C', 10, 0, "la:SGST"},
        {"CG07", "Cess", 'C', 10, 0, "la:CESS"},
        // Bottom rows.
        {"D001", "Sub total text", 'C', -1, 0, "*"},
        {"D002", "Sub total", 'C', 10, 0, "*"},
        {"D003", "Discount text", 'C', -1, 0, "*"},
        {"D004", "Discount amount", 'C', 10, 0, "*"},
        {"D005", "Tax text", 'C', -1, 0, "*"},
        {"D006", "Tax amount", 'C', 10, 0, "*"},
        {"D007", "Tax rate text", 'C', 12, 0, "*"},
        {"D008", "Tax base text", 'C', -1, 0, "*"},
        {"D021", "Short tax names", 'C', 0, 0, "*"},
        {"D022", "No rate text", 'C', 0, 0, "*"},
        {"D031", "No rate in name", 'C', 0, 0, "*"},
        {"E001", "Running total", 'C', 10, 0, "*"},
        // Footer.
        {"B004", "Bill total", 'C', 10, 0, "*"},
        {"B008", "Sub total", 'C', 10, 0, "*"},
        {"B009", "Discounts/additions", 'C', 10, 0, "*"},
        {"B010", "Taxes", 'C', 10, 0, "*"},
        {"B013", "Total quantity", 'C', 10, 0, "*"},
        {"B014", "Round off", 'C', 10, 0, "*"},
        {"B109", "Total for words", 'C', -1, 0, "*"},
        {"B158", "No footer padding", 'C', 0, 0, "*"},
        {"BG01", "Taxable value", 'C', 10, 0, "*"},
        {"BG02", "CGST", 'C', 10, 0, "*"},
        {"BG03", "SGST", 'C', 10, 0, "*"},
        {"BG04", "IGST", 'C', 10, 0, "*"},
        {"BG05", "Cess", 'C', 10, 0, "*"},
        {"BG06", "Total GST", 'C', 10, 0, "*"},
        {"BG07", "Invoice value", 'C', 10, 0, "*"},
        {"BG08", "Exempt value", 'C', 10, 0, "*"},
        {"BG09", "Round off", 'C', 10, 0, "*"},
        {"BG10", "Number of HSN", 'C', -1, 0, "*"},
        {"BG61", "HSN codes", 'C', -1, 0, "*"},
        {"BG62", "HSN taxable values", 'C', -1, 0, "*"},
        {"BG63", "HSN CGST+SGST", 'C', -1, 0, "*"},
        {"BG64", "HSN IGST", 'C', -1, 0, "*"},
    };
    return vars;
}

// Every name the bill printer fills, by prefix and number range; those without a row above print
// blank until a filler of their group is written.
struct Range {
    const char* prefix;
    int from, to;
};
const Range kRanges[] = {
    {"B", 1, 28},    {"B", 49, 49},   {"B", 102, 114}, {"B", 123, 124}, {"B", 128, 132}, {"B", 143, 150},
    {"B", 157, 157}, {"B", 159, 162}, {"B", 173, 206}, {"B", 209, 210}, {"B", 213, 215}, {"B", 333, 334},
    {"B", 338, 338}, {"B", 348, 348}, {"B", 351, 351}, {"B", 354, 354}, {"B", 357, 357}, {"BG", 1, 10},
    {"BG", 15, 15},  {"BG", 18, 27},  {"BG", 61, 64},  {"BG", 67, 76},  {"BM", 1, 4},    {"BM", 8, 9},
    {"C", 1, 6},     {"C", 8, 37},    {"C", 40, 44},   {"C", 46, 78},   {"C", 80, 112},  {"C", 115, 171},
    {"C", 173, 223}, {"C", 225, 259}, {"C", 276, 338}, {"C", 341, 345}, {"C", 347, 348}, {"C", 351, 351},
    {"C", 354, 360}, {"C", 401, 407}, {"C", 411, 412}, {"CG", 1, 10},   {"CG", 15, 24},  {"CM", 1, 9},
    {"D", 1, 20},    {"E", 1, 1},     {"H", 1, 38},    {"H", 40, 59},   {"H", 69, 114},  {"H", 116, 191},
    {"H", 200, 208}, {"H", 211, 237}, {"H", 272, 273}, {"H", 289, 292}, {"H", 301, 303}, {"HG", 2, 18},
};

const char* describe(const std::string& prefix) {
    if (prefix == "H" || prefix == "HG") return "Bill header value";
    if (prefix == "C" || prefix == "CG" || prefix == "CM") return "Bill line value";
    if (prefix == "D") return "Bottom row value";
    if (prefix == "E") return "Running total";
    return "Bill footer value";
}

}  // namespace

const std::vector<BillVar>& billVariables() {
    static const std::vector<BillVar> vars = [] {
        std::vector<BillVar> all = namedVariables();
        std::set<std::string> have;
        for (const BillVar& v : all) have.insert(v.name);
        static std::deque<std::string> names;  // the generated names live as long as the table
        for (const Range& r : kRanges)
            for (int n = r.from; n <= r.to; ++n) {
                char name[8];
                std::snprintf(name, sizeof name, std::strlen(r.prefix) == 1 ? "%s%03d" : "%s%02d", r.prefix, n);
                if (have.insert(name).second) names.push_back(name);
            }
        for (const std::string& n : names)
            all.push_back({n.c_str(), describe(n.substr(0, std::isdigit(static_cast<unsigned char>(n[1])) ? 1 : 2)),
                           'C', -1, 0, ""});
        return all;
    }();
    return vars;
}

}  // namespace kx
