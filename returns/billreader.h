// What the GST returns read of the bills' masters (states, parties, items, goods heads), and the
// walk over a period's bill headers.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace kx {

class WalkFields;

// Selects the area of an alias; false (nothing selected) when no area holds it.
bool rcSelect(std::string_view alias);

// The states of the code book: letter -> (two-digit code, name).
struct BillStates {
    std::map<std::string, std::pair<std::string, std::string>> byLetter;
    std::map<std::string, std::string> nameOfCode;
    BillStates();
    // The two-digit code of a state letter, or a code as it is ("" when unknown).
    std::string code(const std::string& letterOrCode) const;
    // The place of supply as the portal spells it, else code "-" name ("" when unknown).
    std::string text(const std::string& code) const;
};

struct BillParty {
    bool found = false;
    std::string type, gstinDate, name, ca2, state, gstin;  // PVAT, GSTNDT, MNE, CA2, DIST, CDL
};

struct BillItem {
    std::string pbase;  // the item's type
    bool itc = false;   // ITCYES is "Y" (or "1")
    std::string hsn, text, uqc;
    double factor = 1;  // quantity units to one unit of uqc
    bool advance() const { return pbase == "5"; }
};

// The goods head's rate and tax group and the taxes of a bill line.
struct LineTaxes {
    double rate = 0;
    std::string taxGroup;
    double igst = 0, cgst = 0, sgst = 0, cess = 0;
    template <class Line>
    void into(Line& l) const {
        l.rate = rate;
        l.taxGroup = taxGroup;
        l.igst = igst;
        l.cgst = cgst;
        l.sgst = sgst;
        l.cess = cess;
    }
};

// What every return reads of the bill header the headers table stands on.
struct BillHead {
    std::string key, date, docType, partyCode;  // BBN, BDE, DOCTYPE, BSC
    double total = 0;                           // BTOT
    // fields: where the fields of a walk over the headers lie (none: looked up by name).
    explicit BillHead(WalkFields* fields = nullptr);
    template <class Bill>
    void into(Bill& b) const {
        b.key = key;
        b.date = date;
        b.docType = docType;
        b.headerTotal = total;
        b.partyCode = partyCode;
    }
};

// The masters a return reads, each record once a run.
class BillMasters {
public:
    // blanked: the characters the party's name and address carry as blanks.
    explicit BillMasters(std::string blanked = {}) : blanked_(std::move(blanked)) {}
    const BillParty& party(const std::string& code);
    const BillItem& item(const std::string& code);
    // The goods head's rate and tax group.
    const std::pair<double, std::string>& head(const std::string& code);
    // The line the lines table stands on, of goods head goods: its own taxes when the table keeps
    // them (taxFields), else those the head's rate gives the taxable value. fields: where the
    // fields of a walk over the lines table lie (none: looked up by name).
    LineTaxes lineTaxes(const std::string& goods, double taxable, bool taxFields, WalkFields* fields = nullptr);
    BillStates states;

private:
    std::string blanked_;
    std::unordered_map<std::string, BillParty> parties_;
    std::unordered_map<std::string, BillItem> items_;
    std::unordered_map<std::string, std::pair<double, std::string>> heads_;
};

// Walks the headers of a table from a date to a date ("yyyymmdd") on its date index, skipping
// deleted and "*" bills and telling each new date on row 23; stops when each() returns false.
// The headers' filter, order and record stay as they were.
void walkBillPeriod(std::string_view alias, const std::string& dateOrder, const std::string& from,
                    const std::string& to, const std::string& what, const std::function<bool()>& each);

// Whether the bill the headers stand on is read: choice "0" all, "1" those picked in the pick list
// (list prefix + BBN), "2" none.
bool billPicked(const std::string& choice, const char* list);

}  // namespace kx
