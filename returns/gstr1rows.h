// The GSTR-1 work rows: one row per section and grouping key, a summary row per section, and the
// bill-wise list of the summary sections, built from the bills of a period as read from the tables.
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "print/einvoice.h"

namespace kx {

// One line of a bill as the return reads it.
struct R1Line {
    double taxable = 0;                             // GSTBASE, or BAT + TAXB when it is 0
    double igst = 0, cgst = 0, sgst = 0, cess = 0;  // cess = CESS + QTYCESS
    double rate = 0;                                // tax rate of the goods head
    double qty = 0;                                 // quantity in the unit of the HSN summary
    std::string taxGroup;                           // tax group of the goods head
    std::string hsn, hsnText, uqc;                  // HSN code, its description, the unit code
    bool advance = false;                           // an advance item (item type "5")
    bool service = false;                           // a service item (item type "3")
};

// One bill with what the return reads of its party and its referred document.
struct R1Bill {
    std::string key;                    // BBN
    std::string number;                 // printed bill number
    std::string date;                   // "yyyymmdd"
    std::string docType;                // "0" invoice, "1" "2" "4" notes, "3" amendment
    std::string series;                 // BTI
    long serial = 0;                    // BNK
    double headerTotal = 0;             // BTOT
    std::vector<std::string> sections;  // every section whose rule takes the bill
    bool partyFound = true;
    std::string partyCode, partyType, gstin, name, ca2;
    std::string pos;         // two-digit state code of the place of supply
    std::string posText;     // its text
    std::string supplyType;  // SUPLTYPE
    std::string ecomGstin;   // e-commerce operator's GSTIN ("" none)
    std::string ecomName;    // and its name
    std::string exportType;  // "0" with payment of tax, "1" without, "" not stated (IGST decides)
    std::string port, shipNo, shipDate;
    std::string refKey, refNumber, refDate;
    // The referred document: its type and total, its place of supply (code and text), and the
    // number and date of the document it refers to in turn (a note's invoice).
    std::string refType;
    double refTotal = 0;
    std::string refPos, refPosText, refRefNumber, refRefDate;
    std::string gstinDate;       // "yyyymmdd" from which the party's GSTIN holds
    bool section7 = false;       // a supply of type "1" marked as one of section 7 of the IGST act
    bool reverseCharge = false;  // a reverse-charge purchase (the firm's own GSTIN, "Y")
    bool purchase = false;       // a purchase bill: no document count, no exempt supplies
    std::vector<R1Line> lines;
};

// What the return reads of the firm and the run's options.
struct R1Firm {
    std::string gstin, homeState;
    int hsnSize = 8;
    std::string hsnGrouping = "2";  // HSUMM: "0" HSN+rate+unit, "1" HSN+rate, "2" HSN, "3" HSN+unit
    std::string version = "3";
    bool paiseValues = false;  // bill values kept in paise (else rounded to rupees)
    std::string today;         // "yyyymmdd": the period of an amendment that names no date
};

// The cells of a work row by column, in column order in one block (a row holds a few dozen):
// looked up as a map is. A reference to a cell holds until a cell is added or erased.
template <class T>
class R1Cells {
public:
    using value_type = std::pair<int, T>;
    using iterator = typename std::vector<value_type>::iterator;
    using const_iterator = typename std::vector<value_type>::const_iterator;

    T& operator[](int col) {
        if (cells_.empty() || cells_.back().first < col) return cells_.emplace_back(col, T()).second;
        auto it = lower(col);
        if (it == cells_.end() || it->first != col) it = cells_.insert(it, value_type(col, T()));
        return it->second;
    }
    iterator find(int col) {
        auto it = lower(col);
        return it != cells_.end() && it->first == col ? it : cells_.end();
    }
    const_iterator find(int col) const {
        auto it = lower(col);
        return it != cells_.end() && it->first == col ? it : cells_.end();
    }
    T& at(int col) {
        auto it = find(col);
        if (it == cells_.end()) throw std::out_of_range("no such cell");
        return it->second;
    }
    const T& at(int col) const {
        auto it = find(col);
        if (it == cells_.end()) throw std::out_of_range("no such cell");
        return it->second;
    }
    size_t count(int col) const { return find(col) == cells_.end() ? 0 : 1; }
    size_t erase(int col) {
        auto it = find(col);
        if (it == cells_.end()) return 0;
        cells_.erase(it);
        return 1;
    }
    iterator begin() { return cells_.begin(); }
    iterator end() { return cells_.end(); }
    const_iterator begin() const { return cells_.begin(); }
    const_iterator end() const { return cells_.end(); }
    size_t size() const { return cells_.size(); }
    bool empty() const { return cells_.empty(); }
    bool operator==(const R1Cells&) const = default;

private:
    iterator lower(int col) {
        return std::lower_bound(cells_.begin(), cells_.end(), col,
                                [](const value_type& c, int k) { return c.first < k; });
    }
    const_iterator lower(int col) const {
        return std::lower_bound(cells_.begin(), cells_.end(), col,
                                [](const value_type& c, int k) { return c.first < k; });
    }
    std::vector<value_type> cells_;
};

// One work row: numbered cells, numbers or text.
struct R1Row {
    std::string section;   // "B2B", "HSN", ...
    bool summary = false;  // the section's summary row
    std::string key;       // grouping key
    std::string date;      // date of the first bill that made the row
    std::string bill;      // the bill key of a row of one bill ("" for rows of several)
    R1Cells<std::string> text;
    R1Cells<double> num;
    std::string txt(int col) const;
    double n(int col) const;
};

// One line of the bill-wise list.
struct R1ListLine {
    std::string section, date, number, rate, party;
    double taxable = 0, igst = 0, cgst = 0, sgst = 0, cess = 0, qty = 0;
};

// The sections in their order in the return.
const std::vector<std::string>& gstr1Sections();

class Gstr1Rows {
public:
    explicit Gstr1Rows(R1Firm firm) : firm_(std::move(firm)) {}
    // Adds one bill; returns the refusal ("<name>,<CA2> Unregistered with GSTIN") of a bill whose
    // unregistered party has a GSTIN, or "".
    std::string add(const R1Bill& bill);
    std::string add(R1Bill&& bill);
    // Numbers the DOCS and HSN rows, counts the CDNRA summary and fills the cells the JSON
    // document reads (65-68); call once after the last bill.
    void finish();
    // The rows of a section: detail rows in date order (then key), summary row apart.
    std::vector<const R1Row*> details(const std::string& section) const;
    const R1Row* summary(const std::string& section) const;
    // The lines of the bill-wise list, one a bill line, in the order added.
    const std::deque<R1ListLine>& list() const;
    // The lines of the bill-wise list by section (padded to 5), then date, bill number and rate,
    // amounts of one key added: grouped on first use, again after a line is added.
    using GroupedList = std::map<std::string, std::map<std::string, R1ListLine>>;
    const GroupedList& grouped() const;
    // The keys met once a run: parties, referred documents ("r_" + key), HSN codes ("h_" + code).
    const std::set<std::string>& seen() const { return seen_; }
    // The document numbers of the rows the portal's number rule refuses, once each, in the order met.
    const std::vector<std::string>& numbersRefused() const { return numbersRefused_; }
    const R1Firm& firm() const { return firm_; }
    // The row of a section and key, made on first use with the date given (for returns that lay
    // out their own sections on these rows), and a line of a bill's line in the bill-wise list.
    R1Row& row(const std::string& section, const std::string& key, const std::string& date);
    void listLine(const std::string& section, const R1Bill& b, const std::string& rate, const R1Line& l,
                  const std::string& party = "");

private:
    R1Row& head(const std::string& section);
    bool firstTime(const std::string& key) { return seen_.insert(key).second; }
    struct Prepared;
    void addSection(const std::string& section, const Prepared& p);
    void hsnRows(const R1Bill& b);
    void docsRow(const R1Bill& b);
    void exemptRows(const R1Bill& b);
    void jsonCells();
    const std::string& rateText(double rate);

    R1Firm firm_;
    // The rows by section and key, looked up by either without a copy of them.
    struct RowKeyLess {
        using is_transparent = void;
        template <class A, class B>
        bool operator()(const A& a, const B& b) const {
            const int c = std::string_view(a.first).compare(b.first);
            return c < 0 || (c == 0 && std::string_view(a.second) < std::string_view(b.second));
        }
    };
    std::map<std::pair<std::string, std::string>, R1Row, RowKeyLess> rows_;
    std::map<std::string, R1Row> heads_;
    std::set<std::string> seen_;
    // The bill-wise list as it is kept: each line's section, bill and rate with its amounts, the
    // date, number and party of a bill once for its lines; laid out as lines on first use.
    struct ListBill {
        std::string date, number, party;
    };
    struct ListEntry {
        uint32_t section = 0, bill = 0, rate = 0;  // places in listSections_, listBills_, listRates_
        double taxable = 0, igst = 0, cgst = 0, sgst = 0, cess = 0, qty = 0;
    };
    std::vector<std::string> listSections_, listRates_;
    std::unordered_map<std::string, uint32_t> rateAt_;  // the place of each text in listRates_
    std::deque<ListBill> listBills_;                    // grow without moving what they hold
    std::deque<ListEntry> entries_;
    mutable std::optional<std::deque<R1ListLine>> list_;
    mutable std::optional<GroupedList> grouped_;
    std::vector<std::string> numbersRefused_;
    std::vector<std::pair<double, std::string>> rateTexts_;  // the rates met, as the HSN rows key them
    // The HSN row the last line reached and what the line stated of it (code, text, unit, rate):
    // a line that states the same reaches the same row and states nothing new.
    struct HsnLast {
        const Gstr1Rows* owner = nullptr;  // the rows it was kept for (a copy keeps none)
        R1Row* row = nullptr;
        std::string code, text, uqc, hsn;
        double rate = 0;
    } hsnLast_;
};

// Whether a document lowers the tax it states: a sales credit note or refund ("1", "2"), a
// purchase debit note ("1").
bool lowersTax(const std::string& docType, bool purchase);

// Money as the cells keep it: rounded to 2 decimals.
double r1round(double v, int dec = 2);
// A number as "%.*f", rounded to dec decimals first, padded on the left to width.
std::string r1num(double v, int dec = 2, size_t width = 0);
// The same, added to out.
void r1numTo(std::string& out, double v, int dec = 2, size_t width = 0);

}  // namespace kx
