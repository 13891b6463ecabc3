// The GSTR-3B JSON document.
#include "returns/gstr3bjson.h"

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "core/csv.h"
#include "returns/gstr1rows.h"
#include "returns/gstr3b.h"

namespace kx {

namespace {

using Lines = std::vector<std::vector<std::string>>;

// A line with no text in any cell is blank, and so is a line with no cells at all.
bool blankLine(const std::vector<std::string>& cells) {
    for (const std::string& c : cells)
        if (!c.empty()) return false;
    return true;
}

// Whether a line is one the code's layout writes: its fixed texts in place, nothing where the
// layout has no cell, and something in it.
bool lineOf(const std::vector<std::string>& cells, const std::vector<const R1Cell*>& layout) {
    // An empty layout admits no line, so a code without cells in the section reads as having no
    // lines.
    if (layout.empty() || blankLine(cells)) return false;
    // Only the columns the line has are checked, so a fixed text whose column lies past the line's
    // end is not looked for; when two layout cells share a column, the last one in the layout
    // decides.
    for (size_t p = 1; p <= cells.size(); ++p) {
        const R1Cell* at = nullptr;
        for (const R1Cell* c : layout)
            if (c->colSeq == int(p)) at = c;
        if (!at && !cells[p - 1].empty()) return false;
        if (at && at->valType == "S" && cells[p - 1] != at->content) return false;
    }
    return true;
}

// Columns count from 1; a column outside the line, or a text that does not start with a number,
// reads as 0.
double cell(const std::vector<std::string>& cells, int col) {
    return col >= 1 && size_t(col) <= cells.size() ? std::atof(cells[size_t(col) - 1].c_str()) : 0;
}

// The sum of a cell over the lines of a code.
double sum(const Lines& lines, int col) {
    // Each cell is added unrounded and only the total is rounded.
    double s = 0;
    for (const auto& l : lines) s += cell(l, col);
    return r1round(s);
}

}  // namespace

// Matches the sheet against the layout code by code, in the given order, with one read position
// that only moves forward. Each code's lines must come in its turn, and a line that fits no code
// in its turn ends that code and is offered to the next. Example: for order HDR09, HDR10 with
// HDR10's lead cell on row 3, up to two "," lines are passed after HDR09's lines before HDR10's
// lines are read.
std::map<std::string, Lines> readRowCodedSheet(const std::string& text, const std::vector<R1Cell>& layout,
                                               const std::string& section, const std::vector<std::string>& order) {
    // The section's cells grouped by row code; cells of other sections are left out.
    std::map<std::string, std::vector<const R1Cell*>> cellsOf;
    for (const R1Cell& c : layout)
        if (c.section == section) cellsOf[c.subpart].push_back(&c);
    std::vector<std::string> raw;
    {
        std::string cur;
        for (size_t i = 0; i < text.size(); ++i) {
            // A CR before an LF is dropped, so CRLF and LF texts split alike; a lone CR stays in
            // the line.
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
            if (text[i] == '\n') {
                raw.push_back(cur);
                cur.clear();
            } else {
                cur += text[i];
            }
        }
        // The text after the last line break is kept even when empty, so a text ending with a
        // newline gives a last empty line.
        raw.push_back(cur);
    }
    std::map<std::string, Lines> out;
    size_t at = 0;
    for (const std::string& code : order) {
        // operator[] gives an empty list for a code the section has no cells for.
        const std::vector<const R1Cell*>& cells = cellsOf[code];
        const R1Cell* lead = nullptr;
        for (const R1Cell* c : cells)
            if (!lead || c->colSeq < lead->colSeq) lead = c;
        // The lead cell is the one furthest left; its row number bounds how many "," lines are
        // passed before the code's lines.
        for (int i = 1; lead && i < lead->rowNo && at < raw.size() && raw[at] == ","; ++i) ++at;
        // One empty line stands for a code with no rows; it is passed, and the code gets no entry
        // in the result.
        if (at < raw.size() && raw[at].empty()) {
            ++at;
            continue;
        }
        Lines& mine = out[code];
        std::vector<std::string> split;
        // Stops at the first line that does not split as CSV or whose fixed texts are not this
        // code's.
        while (at < raw.size() && splitCsvLine(raw[at], split) && lineOf(split, cells)) {
            mine.push_back(split);
            ++at;
        }
    }
    return out;
}

std::string gstr3bJson(const std::string& sheet, const std::vector<R1Cell>& layout, const std::string& gstin,
                       const std::string& period) {
    using nlohmann::ordered_json;
    // Codes absent from the sheet read through lines[code] as empty lists, so their amounts come
    // out 0.
    auto lines = readRowCodedSheet(sheet, layout, "MAIN", gstr3bOrder());
    auto amounts = [&](const char* code, std::initializer_list<std::pair<const char*, int>> cols) {
        ordered_json j = ordered_json::object();
        for (const auto& [name, col] : cols) j[name] = sum(lines[code], col);
        return j;
    };
    // Supply rows hold taxable value in column 4 and IGST, CGST, SGST and cess in 5 to 8; the ITC
    // rows have no taxable value and hold the taxes two columns earlier.
    const std::initializer_list<std::pair<const char*, int>> all = {
        {"txval", 4}, {"iamt", 5}, {"camt", 6}, {"samt", 7}, {"csamt", 8}};
    const std::initializer_list<std::pair<const char*, int>> itc = {
        {"iamt", 3}, {"camt", 4}, {"samt", 5}, {"csamt", 6}};
    ordered_json j;
    j["gstin"] = gstin;
    j["ret_period"] = period;
    j["sup_details"] = {{"osup_det", amounts("HDR09", all)},
                        {"osup_zero", amounts("HDR10", {{"txval", 4}, {"iamt", 5}, {"csamt", 8}})},
                        {"osup_nil_exmp", amounts("HDR11", {{"txval", 4}})},
                        {"isup_rev", amounts("HDR12", all)},
                        {"osup_nongst", amounts("HDR13", {{"txval", 4}})}};
    // The inter-state supplies by their kind (the text of cell 2) and place of supply.
    std::map<std::string, std::map<std::string, std::pair<double, double>>> inter;
    // Example: an HDR60 line with "composition" in cell 2 and "27-x" in cell 3 adds its cells 5
    // and 6 to comp_details under place "27". A kind naming neither composition nor UIN goes to
    // unreg_details, and composition is tested first.
    for (const char* code : {"HDR16", "HDR60", "HDR61"})
        for (const auto& l : lines[code]) {
            const std::string kind = l.size() > 1 ? l[1] : std::string();
            const std::string member = kind.find("composition") != std::string::npos ? "comp_details"
                                       : kind.find("UIN") != std::string::npos       ? "uin_details"
                                                                                     : "unreg_details";
            // Only the first two characters of cell 3 key the place; a line without a third cell
            // keys an empty place.
            auto& a = inter[member][l.size() > 2 ? l[2].substr(0, 2) : std::string()];
            a.first += cell(l, 5);
            a.second += cell(l, 6);
        }
    ordered_json sup;
    // Each member is written even when it has no places, as an empty array, and its places come in
    // ascending text order.
    for (const char* member : {"unreg_details", "comp_details", "uin_details"}) {
        ordered_json list = ordered_json::array();
        // Each place is rounded once, after all its lines are added.
        for (const auto& [pos, a] : inter[member])
            list.push_back({{"pos", pos}, {"txval", r1round(a.first)}, {"iamt", r1round(a.second)}});
        sup[member] = list;
    }
    j["inter_sup"] = sup;
    // The rows of a kind of ITC: {"ty": type, amounts...} for each type and its code.
    auto typed = [&](std::initializer_list<std::pair<const char*, const char*>> types) {
        ordered_json list = ordered_json::array();
        for (const auto& [ty, code] : types) {
            ordered_json a = ordered_json::object();
            a["ty"] = ty;
            for (const auto& [name, col] : itc) a[name] = sum(lines[code], col);
            list.push_back(a);
        }
        return list;
    };
    const ordered_json avl =
        typed({{"IMPG", "HDR21"}, {"IMPS", "HDR22"}, {"ISRC", "HDR23"}, {"ISD", "HDR24"}, {"OTH", "HDR25"}});
    const ordered_json rev = typed({{"RUL", "HDR27"}, {"OTH", "HDR28"}});
    const ordered_json inelg = typed({{"RUL", "HDR31"}, {"OTH", "HDR32"}});
    ordered_json net = ordered_json::object();
    for (const auto& [name, col] : itc) {
        double v = 0;
        // Each code's sum is rounded first, then the difference. Example for iamt: HDR21 100.00,
        // HDR25 50.00 and HDR27 20.00 give 130.00.
        for (const char* code : {"HDR21", "HDR22", "HDR23", "HDR24", "HDR25"}) v += sum(lines[code], col);
        for (const char* code : {"HDR27", "HDR28"}) v -= sum(lines[code], col);
        net[name] = r1round(v);
    }
    j["itc_elg"] = {{"itc_avl", avl}, {"itc_rev", rev}, {"itc_net", net}, {"itc_inelg", inelg}};
    // Column 3 of HDR35 and HDR36 is the inter-State value and column 4 the intra-State value;
    // HDR36 goes out as NONGST.
    j["inward_sup"] = {{"isup_details",
                        {{{"ty", "GST"}, {"inter", sum(lines["HDR35"], 3)}, {"intra", sum(lines["HDR35"], 4)}},
                         {{"ty", "NONGST"}, {"inter", sum(lines["HDR36"], 3)}, {"intra", sum(lines["HDR36"], 4)}}}}};
    return j.dump();
}

}  // namespace kx
