// GSTR9: the GSTR-9 annual return of a period.
#include "returns/gstr9.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include "core/csv.h"
#include "core/fields.h"
#include "core/outside.h"
#include "core/workareas.h"
#include "returns/procs.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "runtime/vars/procs.h"
#include "ui/ui.h"

namespace kx {

using xb::Value;

namespace {

// The sixteen one-character party types the rules draw from.
const std::string kAllTypes = "0123456789ABCDEF";

// The party types of a list less some.
std::string without(const std::string& types, const std::string& less) {
    // Keeps the order of the types; without(kAllTypes, "25") is every type but "2" and "5".
    std::string out;
    for (char c : types)
        if (less.find(c) == std::string::npos) out += c;
    return out;
}

bool inList(const std::string& v, const std::string& list) {
    // Only a one-character value can match, so an empty or longer value never does; the rules test
    // for an empty list, meaning all, before calling this.
    return v.size() == 1 && list.find(v[0]) != std::string::npos;
}

std::string lineKey(int line) { return std::to_string(line); }

// One adder: the bills and lines a line of a table takes.
struct Rule {
    const char* table;
    // The line as 100 plus the layout row number, the key the constructor seeds.
    int line;
    std::function<bool(const RcBill&)> bills;  // empty: every bill
    bool taxed;                                // lines with tax (or of tax group "4"), else without
    std::string types;                         // party types admitted
    std::string docs;                          // document types admitted ("" all)
    std::string goodsGroups;                   // goods groups admitted ("" all)
    std::string taxGroups;                     // tax groups admitted ("" all)
    // Each further line gets the same amounts; a negative entry's absolute line gets them
    // subtracted.
    std::vector<int> also;                     // further lines; negative: subtracted
    bool positive = false;                     // a line of notes: shown positive, subtracted below
    bool exemptKind = false;                   // groups "7" nil, "8" exempt, "9" non-GST: see exemptGroup
};

// The group of an untaxed sale line that tells nil-rated ("7"), exempted ("8") and non-GST ("9")
// supplies apart: the goods head's group when it is one of them, else the GST group of its tax
// account, as GSTR-1 and GSTR-3B tell them (a sales head keeps "1" in its group).
const std::string& exemptGroup(const RcLine& l) {
    // Example: goods group "8" gives "8", while goods group "1" with tax group "9" gives "9", so a
    // sales head is told apart by its tax account.
    return l.goodsGroup.size() == 1 && std::string("789").find(l.goodsGroup) != std::string::npos ? l.goodsGroup
                                                                                                  : l.taxGroup;
}

// Bills dated on or after the party's GSTIN date; before() is its complement.
bool onOrAfter(const RcBill& b) { return b.date >= b.gstinDate; }
bool before(const RcBill& b) { return b.date < b.gstinDate; }

const std::vector<Rule>& saleRules() {
    // Notes from every party type but "2" and "5", whose documents "1", "2" and "4" the first rule
    // already takes.
    static const std::string notes = without(kAllTypes, "25");
    static const std::string exempt = "01234589ABDEF";
    static const std::vector<Rule> rules = {
        {"OUT04", 105, {}, true, "25", "0124", "", "", {112, 118}},
        {"OUT04", 105, before, true, "013A467C89BDE", "0", "", "", {112, 118}},
        {"OUT04", 106, onOrAfter, true, "013A489BDE", "0", "", "", {112, 118}},
        {"OUT04", 107, onOrAfter, true, "6", "0", "", "", {112, 118}},
        {"OUT04", 108, onOrAfter, true, "C7", "0", "", "", {112, 118}},
        {"OUT04", 109, onOrAfter, true, "6", "5", "", "", {112, 118}},
        {"OUT04", 113, onOrAfter, true, notes, "1", "", "", {117, 118}, true},
        {"OUT04", 114, onOrAfter, true, notes, "4", "", "", {117, 118}},
        {"OUT04",
         115,
         [](const RcBill& b) { return onOrAfter(b) && b.headerTotal > 0; },
         true,
         notes,
         "23",
         "",
         "",
         {117, 118}},
        {"OUT04",
         116,
         [](const RcBill& b) { return onOrAfter(b) && b.headerTotal < 0; },
         true,
         notes,
         "23",
         "",
         "",
         {117, 118},
         true},
        {"OUT05", 105, onOrAfter, false, "6", "0", "", "", {111, 117}},
        {"OUT05", 106, onOrAfter, false, "7C", "0", "", "", {111, 117}},
        {"OUT05",
         107,
         [](const RcBill& b) { return onOrAfter(b) && b.headerTotal >= 5000; },
         false,
         "01489ABDEF",
         "0",
         "",
         "01235",
         {111, 117}},
        {"OUT05", 108, {}, false, exempt, "0", "8", "", {111, 117}, false, true},
        {"OUT05", 109, {}, false, exempt, "0", "7", "", {111, 117}, false, true},
        {"OUT05", 110, {}, false, exempt, "0", "9", "", {111, 117}, false, true},
        {"OUT05", 112, {}, false, kAllTypes, "1", "", "", {116, 117}, true},
        {"OUT05", 113, {}, false, kAllTypes, "4", "", "", {116, 117}},
        {"OUT05", 114, [](const RcBill& b) { return b.headerTotal > 0; }, false, kAllTypes, "23", "", "", {116, 117}},
        {"OUT05",
         115,
         [](const RcBill& b) { return b.headerTotal < 0; },
         false,
         kAllTypes,
         "23",
         "",
         "",
         {116, 117},
         true},
    };
    return rules;
}

const std::vector<Rule>& purchaseRules() {
    static const char* const groups[] = {"01246", "5", "3"};
    static const std::vector<Rule> rules = [] {
        auto reverse = [](const RcBill& b) { return b.reverseCharge; };
        const std::string regular = "0123459ABE", late = "01349ABCE";
        std::vector<Rule> r = {
            {"OUT04", 110, {}, true, kAllTypes, "2", "", "", {112, 118}},
            {"OUT04", 111, reverse, true, kAllTypes, "0", "", "", {112, 118}},
            {"ITC06", 105, {}, true, kAllTypes, "", "", "", {-121}},
        };
        for (int i = 0; i < 3; ++i) {
            r.push_back({"ITC06",
                         106 + i,
                         [](const RcBill& b) { return !b.reverseCharge; },
                         true,
                         regular,
                         "",
                         groups[i],
                         "",
                         {120, 121}});
            // Reverse charge from unregistered suppliers (and from registered ones before their GSTIN).
            r.push_back({"ITC06", 109 + i, reverse, true, "235", "", groups[i], "",
                         i == 2 ? std::vector<int>{120} : std::vector<int>{120, 121}});
            r.push_back({"ITC06",
                         109 + i,
                         [](const RcBill& b) { return b.reverseCharge && before(b); },
                         true,
                         late,
                         "",
                         groups[i],
                         "",
                         {120, 121}});
            r.push_back({"ITC06",
                         112 + i,
                         [](const RcBill& b) { return b.reverseCharge && onOrAfter(b); },
                         true,
                         late,
                         "",
                         groups[i],
                         "",
                         {120, 121}});
        }
        r.push_back({"ITC06", 115, {}, true, "67C", "", groups[0], "", {120, 121}});
        r.push_back({"ITC06", 116, {}, true, "67C", "", groups[1], "", {120, 121}});
        r.push_back({"ITC06", 117, {}, true, "6", "", "3", "", {120, 121}});
        r.push_back({"ITC06", 118, {}, true, "8D", "", "", "", {120, 121}});
        return r;
    }();
    return rules;
}

}  // namespace

// One CSV file for each table, written in this order.
const std::vector<std::string>& gstr9Tables() {
    static const std::vector<std::string> t = {"OUT04", "OUT05", "ITC06", "ITC07", "ITC08", "TPD09",
                                               "PYT10", "DIF14", "DEM15", "CMP16", "HSN17", "HSN18"};
    return t;
}

// Each detail row the layout fixes gets its text cells before any amount, so a line shows its
// label even when no bill reaches it; a size of zero or less means 8.
Gstr9Rows::Gstr9Rows(const std::vector<R1Cell>& layout, int hsnSize) : hsnSize_(hsnSize > 0 ? hsnSize : 8) {
    for (const R1Cell& c : layout)
        if (c.subpart == "DROW") rows_.row(c.section, lineKey(100 + c.rowNo)).text[c.colNo] = c.content;
}

// A missing row or cell reads 0; the value is rounded as it is read.
double Gstr9Rows::cell(const std::string& table, int line, int col) const {
    const RcRow* r = rows_.find(table, lineKey(line));
    if (!r) return 0;
    auto it = r->num.find(col);
    return it == r->num.end() ? 0 : r1round(it->second);
}

void Gstr9Rows::addLine(const std::string& table, int line, const RcBill& b, const RcLine& l, bool positive,
                        const std::vector<int>& also) {
    // ITC06 has no taxable value column, so its lines start with CGST in cell 4.
    const bool itc = table == "ITC06";
    auto put = [&](int to, double factor) {
        RcRow& r = rows_.row(table, lineKey(to));
        // Example: a note line of 100 with positive set puts 100 on its own line and -100 on each
        // further line; without positive the bill's sign is kept.
        auto amount = [&](double v) {
            const double s = b.signedAmount(v);
            return factor * (positive ? std::fabs(s) : s);
        };
        if (!itc) r.add(3, amount(l.taxableWithSpread));
        r.add(4, amount(l.cgst));
        r.add(5, amount(l.sgst));
        r.add(6, amount(l.igst));
        r.add(7, amount(l.cess));
    };
    put(line, 1);
    // Negative entries always subtract, and with positive set every further line subtracts.
    for (int a : also) put(std::abs(a), a < 0 || positive ? -1 : 1);
}

void Gstr9Rows::add(const RcBill& b) {
    // A bill of such a series adds nothing at all, not even to table 9 or the HSN tables.
    if (b.seriesOutOfReports) return;
    // Purchase documents "5" are matched by their supply type instead.
    const std::string doc = b.purchase && b.docType == "5" ? b.supplyType : b.docType;
    for (const Rule& r : b.purchase ? purchaseRules() : saleRules()) {
        // A rule needs the party type in its list, an admitted document type and, when it has one,
        // its bill test passed.
        if (!inList(b.partyType, r.types) || (!r.docs.empty() && !inList(doc, r.docs)) || (r.bills && !r.bills(b)))
            continue;
        for (const RcLine& l : b.lines) {
            // Taxed lines go only to taxed rules, and untaxed lines only to the others.
            if (l.taxed() != r.taxed) continue;
            if (!r.goodsGroups.empty() && !inList(r.exemptKind ? exemptGroup(l) : l.goodsGroup, r.goodsGroups))
                continue;
            if (!r.taxGroups.empty() && !inList(l.taxGroup, r.taxGroups)) continue;
            addLine(r.table, r.line, b, l, r.positive, r.also);
        }
    }
    // The tax payable of the sales, the credit of the purchases.
    for (const RcLine& l : b.lines) {
        // Taxes come in the order IGST, CGST, SGST, cess, and row 105 + i holds tax i: a sale puts
        // it in cell 3, a purchase in cell 5 + i. Example: a purchase's CGST goes to row 106, cell
        // 6.
        const double taxes[] = {b.signedAmount(l.igst), b.signedAmount(l.cgst), b.signedAmount(l.sgst),
                                b.signedAmount(l.cess)};
        for (int i = 0; i < 4; ++i) rows_.row("TPD09", lineKey(105 + i)).add(b.purchase ? 5 + i : 3, taxes[i]);
    }
    hsn(b.purchase ? "HSN18" : "HSN17", b);
}

void Gstr9Rows::hsn(const std::string& table, const RcBill& b) {
    for (const RcLine& l : b.lines) {
        // A missing HSN becomes "NONE"; any other is cut to the configured length.
        std::string code = l.hsn.empty() ? std::string("NONE") : l.hsn.substr(0, size_t(hsnSize_));
        // One row an HSN and rate, as GSTR-1's HSN section keeps them: the rate cell holds for the
        // whole row.
        char rate[16];
        // %6.2f keeps the rate six wide, so the key is a fixed-width code and rate; 18 gives "
        // 18.00".
        std::snprintf(rate, sizeof rate, "%6.2f", r1round(l.rate));
        RcRow& r = rows_.row(table, xb::padr(code, 8) + rate);
        // A code beginning with 0 gets a leading apostrophe in its text cell, while the key keeps
        // the bare code.
        r.text[2] = code[0] == '0' ? "'" + code : code;
        // Description, unit and rate come from the line that opens the row; later lines only add
        // quantity, value and taxes.
        if (!r.text.count(3)) {
            r.text[3] = l.hsnText.substr(0, 15);
            r.text[4] = l.uqc;
            r.num[8] = r1round(l.rate);
        }
        r.add(5, b.signedAmount(l.qty));
        r.add(6, b.signedAmount(l.taxableWithSpread));
        r.add(9, b.signedAmount(l.igst));
        r.add(10, b.signedAmount(l.cgst));
        r.add(11, b.signedAmount(l.sgst));
        r.add(12, b.signedAmount(l.cess));
    }
}

void Gstr9Rows::payment(const std::string& type, double amount) {
    // The voucher's payment types "1" IGST to "8" others are the eight rows of table 9.
    if (!inList(type, "12345678")) return;
    // Example: type "3" goes to row 107. The paid amount is entered negated in cell 4.
    rows_.row("TPD09", lineKey(104 + (type[0] - '0'))).add(4, -amount);
}

void Gstr9Rows::finish() {
    // 5N: the total turnover, 4N + 5M - 4G.
    const double turnover = cell("OUT04", 118, 3) + cell("OUT05", 117, 3) - cell("OUT04", 111, 3);
    rows_.row("OUT05", lineKey(118)).num[3] = r1round(turnover);
    for (const char* table : {"HSN17", "HSN18"}) {
        int n = 0;
        // Numbers the HSN rows 1, 2, and so on, in the order rows_.of lists them; each row is
        // fetched again by key because of gives read-only rows.
        for (const RcRow* r : rows_.of(table)) rows_.row(table, r->key).text[1] = std::to_string(++n);
    }
}

std::string gstr9TableText(const RcRows& rows, const std::vector<R1Cell>& layout, const std::string& table) {
    // Head cells fill the lines above the first detail row; detail cells map a row's cells, by
    // colNo, to sheet columns, by colSeq.
    std::vector<const R1Cell*> heads, details;
    int first = 0;
    for (const R1Cell& c : layout) {
        if (c.section != table) continue;
        if (c.subpart == "HEADE") heads.push_back(&c);
        if (c.subpart == "DLINE") {
            details.push_back(&c);
            // first is the smallest detail row number; with no detail cells it stays 0 and no head
            // lines are made.
            if (!first || c.rowNo < first) first = c.rowNo;
        }
    }
    // The width is the largest column of either kind, so every line has the same number of cells.
    int width = 0;
    for (const R1Cell* c : heads) width = std::max(width, c->colSeq);
    for (const R1Cell* c : details) width = std::max(width, c->colSeq);
    std::vector<std::string> lines;
    for (int n = 1; n < first; ++n) {
        std::vector<std::string> cells(static_cast<size_t>(width), std::string());
        for (const R1Cell* c : heads)
            if (c->rowNo == n && c->colSeq >= 1 && c->valType == "S") cells[size_t(c->colSeq) - 1] = c->content;
        lines.push_back(csvRow(cells));
    }
    for (const RcRow* r : rows.of(table)) {
        std::vector<std::string> cells(static_cast<size_t>(width), std::string());
        for (const R1Cell* c : details) {
            if (c->colSeq < 1) continue;
            std::string& cell = cells[size_t(c->colSeq) - 1];
            // X cells take text. The others take the number with the cell's decimals; a Y cell
            // without a number shows zero, and any other such cell stays empty.
            if (c->valType == "X") {
                auto t = r->text.find(c->colNo);
                if (t != r->text.end()) cell = t->second;
            } else if (auto n = r->num.find(c->colNo); n != r->num.end()) {
                cell = r1num(n->second, c->dec);
            } else if (c->valType == "Y") {
                cell = r1num(0, c->dec);
            }
        }
        lines.push_back(csvRow(cells));
    }
    return joinLines(lines);
}

namespace {

// The GST payment vouchers of the period, through the vouchers' date order.
void payments(const std::string& from, const std::string& to, Gstr9Rows& rows) {
    // The voucher table's record and order are saved here and put back at the end; with no voucher
    // area or no GSTPMT field, no payment is read.
    areas::Keep keep;
    if (!rcSelect("trans") || xb::fieldPos("GSTPMT") == 0) return;
    const uint32_t rec = xb::recNo();
    const int order = xb::indexOrd();
    xb::ordSetFocus("tde1");
    // Seeks the first voucher on or after the first date in the tde1 order and stops past the last
    // date, comparing trimmed date texts; deleted vouchers are passed over.
    for (xb::dbSeek(Value::str(from), 1); !xb::eof() && xb::alltrim(ftext("TDE")) <= to; xb::dbSkip())
        if (!xb::deleted()) rows.payment(xb::alltrim(ftext("GSTPMT")), xb::fieldGet("TAT").n());
    xb::dbSetOrder(order);
    xb::dbGoTo(rec);
}

}  // namespace

std::string GSTR9(const std::string& folderIn, const std::string& from, const std::string& to) {
    const std::string folder = xb::alltrim(folderIn);
    const RcFirm firm = rcFirm();
    // The same layout seeds the rows and later lays out each table's text.
    const std::vector<R1Cell> layout = readLayout("GSTR9");
    const Value size = xb::Var{"MHSNSIZE"}.value();
    // MHSNSIZE when it holds a number, else 8.
    Gstr9Rows rows(layout, size.isNum() ? int(size.n()) : 8);
    // Bills, then payments, then finish: finish needs every line summed before it derives the
    // turnover.
    walkRcBills(from, to, firm, [&](const RcBill& b) { rows.add(b); });
    payments(from, to, rows);
    rows.finish();

    // The month of the last date names every file; a date shorter than six characters gives "00".
    const std::string mm = to.size() >= 6 ? to.substr(4, 2) : std::string("00");
    std::vector<std::string> box = {"Important !", "GSTR9 are prepared in the folder " + folder};
    for (const std::string& t : gstr9Tables()) {
        const std::string file = folder + "\\" + t + "_" + mm + ".csv";
        // The first file that cannot be written ends the run with its message, and the tables
        // after it are not written.
        if (!writeReturnText(file, gstr9TableText(rows.rows(), layout, t))) {
            box[1] = "Cannot write " + file;
            box.push_back("Press <Y> to accept message");
            returnBox(box);
            return box[1];
        }
    }
    const std::string book = folder + "\\GSTR9_" + mm + ".xlsx";
    // The workbook maker replaces an earlier book only with a whole one.
    WARN(23, "Creating excel file " + book);
    std::string why, note;
    // The workbook counts only when the run reports success and the book file is there afterwards.
    const bool ran = runOutside("sextant.exe", {folder, mm, "GSTR9"}, &why, true);
    if (ran && returnFileThere(book)) {
        box.push_back("and the workbook " + book);
    } else {
        note = "sextant.exe failed (" + (why.empty() ? std::string("no workbook") : why) + ")";
        box.push_back(note + "; the CSV files stay");
    }
    box.push_back("Press <Y> to accept message");
    returnBox(box);
    // A failed workbook returns its note; otherwise the folder message is returned.
    return note.empty() ? box[1] : note;
}

namespace {

Value pGSTR9(xb::Args& a) {
    // A missing or non-text argument becomes an empty string; the dates are trimmed here and the
    // folder inside GSTR9.
    auto txt = [&](size_t i) { return a.count() > i && a[i].isStr() ? a.text(i) : std::string(); };
    return Value::str(GSTR9(txt(0), xb::alltrim(txt(1)), xb::alltrim(txt(2))));
}

const xb::ProcDef kGstr9ProcDefs[] = {
    {"GSTR9", pGSTR9, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

const xb::ProcTable kGstr9Procs = kGstr9ProcDefs;

}  // namespace kx
