// The GSTR-1 sections of amendments and advances.
#include "returns/gstr1amend.h"

#include <algorithm>
#include <map>

namespace kx {

// Compares the name exactly, case and spaces included; sectionOfMember trims the name before it
// asks, and when this gives "" it falls back to the upper-cased first five letters.
std::string amendSectionOfMember(const std::string& member) {
    if (member == "cdnura") return "CDURA";
    if (member == "txpd") return "ATADJ";
    if (member == "txpda") return "AADJA";
    return {};
}

namespace {

// A cell of a file line: its title, the work row's column, text ("X") or a number with 2 decimals.
struct Cell {
    const char* title;
    int col;
    // 'N' cells become size 13 with 2 decimals in amendLayout; any other type gets size and
    // decimals 0.
    char type;
};
// A cell of the workbook's summary lines: its position, title and the summary row's column.
struct Total {
    int pos;
    const char* title;
    int col;
    int size, dec;
};
// A cell's place in the file is its index in cells plus one.
struct Layout {
    std::vector<Cell> cells;
    std::vector<Total> totals;  // none: the given summary lines stay
};

const std::map<std::string, Layout>& layouts() {
    // Built once on first use; each section named here has all its given layout rows dropped by
    // amendLayout, except its workbook title line.
    static const std::map<std::string, Layout> l = {
        {"CDNRA",
         {{{"GSTIN/UIN of Recipient", 1, 'X'},
           {"Receiver Name", 2, 'X'},
           {"Original Note Number", 3, 'X'},
           {"Original Note Date", 4, 'X'},
           {"Revised Note Number", 7, 'X'},
           {"Revised Note Date", 8, 'X'},
           {"Note Type", 9, 'X'},
           {"Place Of Supply", 10, 'X'},
           {"Reverse Charge", 18, 'X'},
           {"Note Supply Type", 19, 'X'},
           {"Note Value", 12, 'N'},
           {"Applicable % of Tax Rate", 11, 'X'},
           {"Rate", 13, 'N'},
           {"Taxable Value", 14, 'N'},
           {"Cess Amount", 15, 'N'}},
          {{1, "No. of Recipients", 1, 6, 0},
           {3, "No. of Notes/Vouchers", 3, 6, 0},
           {11, "Total Note Value", 11, 13, 2},
           {14, "Total Taxable Value", 14, 13, 2},
           {15, "Total Cess", 15, 13, 2}}}},
        {"CDURA",
         {{{"UR Type", 1, 'X'},
           {"Original Note Number", 2, 'X'},
           {"Original Note Date", 3, 'X'},
           {"Revised Note Number", 6, 'X'},
           {"Revised Note Date", 7, 'X'},
           {"Note Type", 8, 'X'},
           {"Place Of Supply", 9, 'X'},
           {"Note Value", 10, 'N'},
           {"Applicable % of Tax Rate", 11, 'X'},
           {"Rate", 12, 'N'},
           {"Taxable Value", 13, 'N'},
           {"Cess Amount", 14, 'N'}},
          {{2, "No. of Notes/Vouchers", 2, 6, 0},
           {8, "Total Note Value", 10, 13, 2},
           {11, "Total Taxable Value", 13, 13, 2},
           {12, "Total Cess", 14, 13, 2}}}},
        {"EXPA",
         {{{"Export Type", 1, 'X'},
           {"Original Invoice Number", 2, 'X'},
           {"Original Invoice date", 3, 'X'},
           {"Revised Invoice Number", 4, 'X'},
           {"Revised Invoice date", 5, 'X'},
           {"Invoice Value", 6, 'N'},
           {"Port Code", 7, 'X'},
           {"Shipping Bill Number", 8, 'X'},
           {"Shipping Bill Date", 9, 'X'},
           {"Rate", 11, 'N'},
           {"Taxable Value", 12, 'N'},
           {"Cess Amount", 13, 'N'}},
          {{6, "Total Invoice Value", 6, 13, 2},
           {11, "Total Taxable Value", 12, 13, 2},
           {12, "Total Cess", 13, 13, 2}}}},
    };
    return l;
}

// The advances: the amount without its tax in place of the gross amount of the given layout.
const std::map<std::string, int>& advanceAmountPositions() {
    // The keys are sections and the values are detail positions (colSeq); amendLayout points the
    // detail cell there to column 69.
    static const std::map<std::string, int> p = {{"AT", 4}, {"ATADJ", 4}, {"ATA", 6}, {"AADJA", 6}};
    return p;
}

// R1Cell is built by aggregate initialisation, so these parameters must stay in the order of
// R1Cell's members.
R1Cell cellOf(const std::string& section, const char* subpart, int rowNo, int pos, int col, int size, int dec,
              const std::string& type, const std::string& content, bool excelOnly) {
    return R1Cell{section, subpart, rowNo, pos, col, size, dec, type, content, excelOnly};
}

}  // namespace

std::vector<R1Cell> amendLayout(const std::vector<R1Cell>& layout) {
    std::vector<R1Cell> out;
    for (const R1Cell& c : layout) {
        auto it = layouts().find(c.section);
        if (it != layouts().end()) {
            // Only the title line of the workbook's summary stays of a section laid out anew.
            if (c.subpart == "HEADE" && c.rowNo == 1) out.push_back(c);
            continue;
        }
        R1Cell kept = c;
        auto adv = advanceAmountPositions().find(c.section);
        // For example, an AT detail cell at position 4 now reads column 69, while its heading
        // stays as given.
        if (adv != advanceAmountPositions().end() && c.subpart == "DLINE" && c.colSeq == adv->second) kept.colNo = 69;
        out.push_back(kept);
    }
    // Each new section gets a heading title on row 4 and a detail cell on row 5 at the same
    // position. For example, CDURA's eighth cell puts "Note Value" in the heading and reads column
    // 10 with size 13 and 2 decimals.
    for (const auto& [section, l] : layouts()) {
        int pos = 0;
        for (const Cell& c : l.cells) {
            ++pos;
            out.push_back(cellOf(section, "HEADE", 4, pos, 0, 0, 0, "S", c.title, false));
            out.push_back(cellOf(section, "DLINE", 5, pos, c.col, c.type == 'N' ? 13 : 0, c.type == 'N' ? 2 : 0,
                                 std::string(1, c.type), "", false));
        }
        for (const Total& t : l.totals) {
            // Totals put their title on row 2 and their value on row 3. Both are marked for the
            // workbook only, so sectionText leaves them out of the CSV.
            out.push_back(cellOf(section, "HEADE", 2, t.pos, 0, 0, 0, "S", t.title, true));
            out.push_back(cellOf(section, "HEADE", 3, t.pos, t.col, t.size, t.dec, "N", "", true));
        }
    }
    return out;
}

}  // namespace kx
