// The item-wise and godown-wise sales and purchase registers: the period's bill lines copied into
// wbills in item or godown order, and printed through a user format line by line with a sub-total
// per group, the item-group side lists and the per-tax-head totals (REPO055, REPO056).
#include "reports/register_items.h"

#include <algorithm>
#include <map>
#include <set>

#include "core/dates_text.h"
#include "core/fields.h"
#include "core/folders.h"
#include "core/numbering.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/runstate_main.h"
#include "core/taxheads.h"
#include "core/workareas.h"
#include "print/section.h"
#include "reports/register.h"
#include "reports/register_values.h"
#include "reports/register_vars.h"
#include "runtime/dbf/dbf.h"
#include "runtime/out/printer.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"

namespace kx {

namespace reg {

// The code is trimmed first, so a padded field value such as "1 " still counts as "1".
std::string stateLabel(const std::string& partyType) {
    const std::string t = xb::alltrim(partyType);
    if (t.empty() || t == "0") return "Within State";
    if (t == "1") return "Outside state";
    return {};
}

// For example, kind "1" and rate 2.5 give "2.50 N". The rate is formatted 9 wide with 2 decimals
// and then trimmed. A blank kind or "0" gives "%", "2" gives "Q", and any other code gives "B".
std::string discountText(const std::string& kind, double rate) {
    const std::string k = xb::alltrim(kind);
    const char* mark = k.empty() || k == "0" ? "%" : k == "1" ? "N" : k == "2" ? "Q" : "B";
    return xb::alltrim(xb::strNum(rate, 9, 2)) + " " + mark;
}

// For example, heads A to E fill the five slots. When F arrives, slot five is renamed "*"/"Others"
// and adds F to E's sums. Later lines of E also land there, because no slot carries E as its head
// any more.
void TaxSlots::add(const std::string& head, const std::string& name, double amount, double tax, double tax2) {
    auto it = std::find_if(slots.begin(), slots.end(), [&](const Slot& s) { return s.head == head; });
    if (it == slots.end()) {
        if (slots.size() < kSlots) {
            it = slots.insert(slots.end(), Slot{head, name});
        } else {
            it = slots.begin() + (kSlots - 1);
            it->head = "*";
            it->name = "Others";
        }
    }
    it->amount += amount;
    it->tax += tax;
    it->tax2 += tax2;
}

// Any sequence other than 3 gives the item-wise key. For sequence 3, SUBSTR(BHEAD,6,5) is the
// godown-name half of BHEAD, followed by the godown code. A purchase appends BBN so that one
// group's lines stay in bill order. The group key in ItemRegister::run mirrors this key without
// BBN.
std::string itemLinesKey(int sequence, bool purchase) {
    std::string key = sequence == 3 ? "SUBSTR(BHEAD,6,5)+LEFT(BED,5)" : "LEFT(BHEAD,5)+BIC";
    if (purchase) key += "+BBN";
    return key;
}

// Closes wbills if it is open. The caller's area is reselected unless the caller was standing on
// wbills itself.
void closeItemLines() {
    if (const int a = xb::areaOf("wbills")) {
        const int caller = xb::currentArea();
        xb::dbSelectArea(a);
        xb::dbCloseArea();
        if (caller != a) xb::dbSelectArea(caller);
    }
}

// Any wbills still open is closed first so that the file can be made afresh. The function returns
// 0, having copied nothing, when the lines table cannot be selected or wbills cannot be created or
// opened.
int gatherItemLines(bool purchase, int sequence) {
    const char* lines = purchase ? "pbills" : "bills";
    closeItemLines();
    areas::Keep keep;
    keep.keepAlias(lines);
    keep.keepAlias("wbtemp");
    if (!keep.select(lines)) return 0;
    // wbills takes the structure of the lines table. BHEAD is added as a 10-character field when
    // the table lacks it.
    std::vector<xb::FieldDef> fields = xb::dbStruct();
    if (std::none_of(fields.begin(), fields.end(), [](const xb::FieldDef& f) { return xb::upper(f.name) == "BHEAD"; }))
        fields.push_back({"BHEAD", 'C', 10, 0});
    const std::string file = folders::ydi() + "\\wbills";
    if (!xb::dbCreate(file, fields)) return 0;
    // Selecting area 0 makes the next open use a free area, so wbills never replaces a table
    // already open.
    xb::dbSelectArea(0);
    if (!xb::dbUseArea(true, file, "wbills", 0) || !xb::used()) return 0;
    const int out = xb::currentArea();
    // These are pairs of source and target field positions, matched by field name. A row can then
    // be copied field by field between the two tables.
    std::vector<std::pair<int, int>> copy;
    xb::dbSelectArea(std::string_view(lines));
    std::vector<std::string> names;
    for (int i = 1; i <= xb::fieldCount(); ++i) names.push_back(xb::fieldName(i));
    xb::dbSelectArea(out);
    for (size_t i = 0; i < names.size(); ++i)
        if (const int p = xb::fieldPos(names[i])) copy.emplace_back(int(i + 1), p);
    // The bills of the period are those copied into wbtemp (erased ones left out).
    std::vector<std::string> bills;
    // wbtemp is walked in natural order. A bill number that is empty or starts with "*" or "T" is
    // not gathered.
    if (xb::dbSelectArea(std::string_view("wbtemp"))) {
        xb::dbSetOrder(0);
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
            const std::string bbn = ftext("BBN");
            if (!bbn.empty() && bbn[0] != '*' && bbn[0] != 'T') bills.push_back(bbn);
        }
    }
    std::map<std::string, std::string> itemNames, godownNames;
    // Caches each name lookup by code, so an item or godown seen on many lines reads its master
    // once.
    auto nameOf = [](std::map<std::string, std::string>& known, const char* alias, const std::string& code,
                     const char* field) -> const std::string& {
        auto it = known.find(code);
        if (it == known.end()) it = known.emplace(code, lookUp(alias, code, field)).first;
        return it->second;
    };
    // The row is read whole from the lines table before switching to wbills, because fieldGet and
    // fieldPut act on the selected area.
    std::vector<xb::Value> row(copy.size());
    int copied = 0;
    for (const std::string& bbn : bills) {
        xb::dbSelectArea(std::string_view(lines));
        xb::dbSetOrder(1);
        // Walks every line of the bill under order 1 until BBN changes. Deleted lines are skipped.
        xb::dbSeek(xb::Value::str(bbn), 1);
        for (; !xb::eof() && ftext("BBN") == bbn; xb::dbSkip()) {
            if (xb::deleted()) continue;
            for (size_t i = 0; i < copy.size(); ++i) row[i] = xb::fieldGet(copy[i].first);
            const std::string item = xb::alltrim(ftext("BIC")), godown = xb::alltrim(ftext("BED"));
            // For example, item "Tea" in godown "Main Store" gives "Tea  Main ": the first 5
            // characters of each name, each padded to 5.
            const std::string head = xb::padr(xb::left(nameOf(itemNames, "product", item, "IIN"), 5), 5) +
                                     xb::padr(xb::left(nameOf(godownNames, "area1", godown, "ANE"), 5), 5);
            xb::dbSelectArea(out);
            // A failed append ends this bill's lines only; the next bill is still tried.
            if (!xb::dbAppend()) break;
            for (size_t i = 0; i < copy.size(); ++i) xb::fieldPut(copy[i].second, row[i]);
            xb::fieldPut("BHEAD", xb::Value::str(head));
            ++copied;
            // The lines table is reselected so that dbSkip and the eof test act on it, not on
            // wbills.
            xb::dbSelectArea(std::string_view(lines));
        }
    }
    xb::dbSelectArea(out);
    xb::dbCommit();
    // The index is built only after every line is in. wbills is then left on its first record in
    // key order.
    xb::dbCreateIndex(folders::ydi() + "\\wbills", itemLinesKey(sequence, purchase));
    xb::dbSetOrder(1);
    xb::dbGoTop();
    return copied;
}

}  // namespace reg

namespace {

using reg::lookUp;
using reg::memText;
using reg::setVar;

// Formats 14 wide and then trims, so an amount prints without leading blanks.
std::string num(double v, int dec) { return xb::alltrim(xb::strNum(v, 14, dec)); }

// The bill header a line belongs to, as the body shows it.
struct Header {
    // Filled from wbtemp by run. A bill missing there gets empty values.
    std::string number, date, party, cname, kind;
};

// An item's masters: name, goods head, item groups, pack factors and units.
struct Item {
    // group1 falls back to IGP3 and group2 to IGP5. A zero or negative pack, half or bulk factor
    // is stored as 1.
    std::string name, group1, group2;
    double pack = 1, half = 1, bulk = 1;
    std::array<std::string, 5> units;
};

// One row of an item-group side list.
struct GroupRow {
    std::string group;
    // The quantities in packs, halves and bulk units are the summed quantity divided by the item's
    // factors.
    double qty = 0, packs = 0, halves = 0, bulks = 0, amount = 0;
    std::string unit;
};
using SideList = std::vector<GroupRow>;

// The numeric line values the totals add up (B + the same number) and their decimals.
constexpr std::pair<int, int> kSummed[] = {{5, 3},  {6, 2},  {7, 2},  {12, 2}, {13, 2},
                                           {44, 3}, {45, 3}, {46, 3}, {47, 2}};

// values is keyed by the value numbers of ItemRegister::line. totals prints only the kSummed keys
// and, in edition A, 48 and 49.
struct Sums {
    std::map<int, double> values;
    reg::TaxSlots taxes;
    SideList first, second;
    void clear() { *this = Sums(); }
};

// run reads the switches and the bill headers, then walks wbills in index order. For each line it
// calls line, and at each change of group it calls totals for the sub-total.
class ItemRegister {
public:
    explicit ItemRegister(bool purchase) : purchase_(purchase) {}
    void run();

private:
    void band(const xb::Var& key);
    void line(int serial);
    void totals(const Sums& s, const std::string& head);
    const Header& header(const std::string& bbn);
    const Item& item(const std::string& code);
    std::string partyType(const std::string& code);
    void addRow(SideList& list, const std::string& group, const Item& it, double qty, double amount) const;
    void listValues(const SideList& list, size_t row, char letter, int first) const;
    void billLists();
    void extraRows(const std::string& bbn, const Item& it);

    bool purchase_;
    // pageEject_ can only be on when sub-totals are on. The two list switches depend on whether
    // the summary band prints the lists.
    bool subTotals_ = false, pageEject_ = false, firstList_ = false, secondList_ = false;
    // The bill's further side-list rows through the line band (D042..D055), once a bill.
    bool extraRows_ = false;
    // Each bill's side lists over all its lines, filled by billLists only when extraRows_ is on.
    std::map<std::string, std::pair<SideList, SideList>> billLists_;
    // Holds the bills whose extra rows have printed, so they print once, at the bill's first line
    // in wbills order.
    std::set<std::string> billsShown_;
    bool dairy_ = false;  // edition "A": free quantities, second quantity and fat
    // 3 is godown-wise; any other value walks item-wise.
    int sequence_ = 2;
    reg::RegisterPages pages_;
    std::map<std::string, Header> headers_;
    std::map<std::string, Item> items_;
    std::map<std::string, std::string> partyTypes_, taxNames_;
    // group_ is cleared at each change of group, while report_ runs over the whole register.
    Sums group_, report_;
};

void ItemRegister::band(const xb::Var& key) { pages_.band(key.text()); }

// An unknown bill gets an empty header stored, so every later lookup for it returns the same
// entry.
const Header& ItemRegister::header(const std::string& bbn) {
    auto it = headers_.find(bbn);
    if (it != headers_.end()) return it->second;
    return headers_.emplace(bbn, Header{}).first->second;
}

// Keep restores the selected area and its position, so reading the product master leaves the
// wbills walk where it was. An item missing from the master is cached with a blank name and
// factors of 1.
const Item& ItemRegister::item(const std::string& code) {
    auto it = items_.find(code);
    if (it != items_.end()) return it->second;
    Item m;
    areas::Keep keep;
    if (keep.select("product")) {
        keep.keep(xb::currentArea());
        xb::dbSetOrder(1);
        if (xb::dbSeek(xb::Value::str(code), 0)) {
            m.name = xb::alltrim(ftext("IIN"));
            m.group1 = xb::alltrim(ftext("IIG"));
            if (m.group1.empty()) m.group1 = xb::alltrim(ftext("IGP3"));
            m.group2 = xb::alltrim(ftext("IIG1"));
            if (m.group2.empty()) m.group2 = xb::alltrim(ftext("IGP5"));
            // Guards the divisions in addRow against a zero factor.
            auto factor = [](double f) { return f > 0 ? f : 1.0; };
            m.pack = factor(fnum("NT2"));
            m.half = factor(fnum("HSFR"));
            m.bulk = factor(fnum("IGP6"));
            const char* const units[] = {"UT1", "UT2", "UT3", "BULK", "RUNIT"};
            for (size_t i = 0; i < m.units.size(); ++i) m.units[i] = xb::alltrim(ftext(units[i]));
        }
    }
    return items_.emplace(code, m).first->second;
}

std::string ItemRegister::partyType(const std::string& code) {
    auto it = partyTypes_.find(code);
    if (it == partyTypes_.end()) it = partyTypes_.emplace(code, lookUp("customer", code, "CA7")).first;
    return it->second;
}

// There is one row per group, and its unit is taken from the first line of that group. For
// example, a quantity of 24 with pack 12, half 6 and bulk 1 adds 2 packs, 4 halves and 24 bulk
// units.
void ItemRegister::addRow(SideList& list, const std::string& group, const Item& it, double qty, double amount) const {
    auto row = std::find_if(list.begin(), list.end(), [&](const GroupRow& r) { return r.group == group; });
    if (row == list.end()) row = list.insert(list.end(), GroupRow{group, 0, 0, 0, 0, 0, it.units[0]});
    row->qty += qty;
    row->packs += qty / it.pack;
    row->halves += qty / it.half;
    row->bulks += qty / it.bulk;
    row->amount += amount;
}

// The values of one row of a side list: name, quantity, packs, half packs, bulk units, amount
// and unit, as letter + number from first on (blank past the list's end).
void ItemRegister::listValues(const SideList& list, size_t row, char letter, int first) const {
    // For example, letter 'C' with first 42 sets C042 (name) through C048 (unit). A row past the
    // list's end sets all seven to blank, so values from an earlier row do not remain.
    char name[8];
    for (int i = 0; i < 7; ++i) {
        std::snprintf(name, sizeof name, "%c%03d", letter, first + i);
        std::string v;
        if (row < list.size()) {
            const GroupRow& r = list[row];
            switch (i) {
            case 0:
                // The group code is shown as an area1 name when it has one, else as itself.
                v = r.group.empty() ? std::string() : lookUp("area1", r.group, "ANE");
                if (v.empty()) v = r.group;
                break;
            case 1:
                v = num(r.qty, 3);
                break;
            case 2:
                v = num(r.packs, 3);
                break;
            case 3:
                v = num(r.halves, 3);
                break;
            case 4:
                v = num(r.bulks, 3);
                break;
            case 5:
                v = num(r.amount, 2);
                break;
            default:
                v = r.unit;
            }
        }
        setVar(name, v);
    }
}

// The page break is checked before this line's variables are set and its band prints. The line's
// values and tax add into the group and the report only after the band.
void ItemRegister::line(int serial) {
    pages_.breakIfDue();
    const std::string bbn = ftext("BBN");
    const Header& h = header(bbn);
    const std::string code = xb::alltrim(ftext("BIC")), godown = xb::alltrim(ftext("BED"));
    const Item& it = item(code);
    // For example, 2.5 × 10.333 = 25.8325 gives a value of 25.83.
    const double qty = fnum("BQY"), price = fnum("BPE"), value = xb::roundHalfAway(qty * price, 2);
    // A sale line keeps its GST parts in fields of their own, a purchase line (and an older sale
    // line) the tax of each of its two tax heads.
    const double amount = fnum("BAT");
    double tax = fnum("BAX"), tax2 = fnum("BAX1");
    // For example, IGST 0, SGST 9 and CGST 9 give tax 9 and tax2 9. BAX and BAX1 are used when all
    // three are zero or the register is a purchase register.
    if (!purchase_ && (fnum("IGST") != 0 || fnum("SGST") != 0 || fnum("CGST") != 0)) {
        tax = fnum("IGST") + fnum("SGST");
        tax2 = fnum("CGST");
    }
    const double discount = -reg::lineDiscount(ftext("BSD1"), qty, price, fnum("BSD"), it.pack);
    // The keys are the value numbers that totals reads back as B-variables. 31 and 32 hold the two
    // taxes.
    std::map<int, double> v{{5, qty}, {6, price}, {7, value}, {12, discount}, {13, amount}, {31, tax}, {32, tax2}};

    setVar("C001", std::to_string(serial));
    setVar("C018", h.number);
    setVar("C019", DTFORMAT(h.date));
    setVar("C022", h.kind);
    const std::string partyName = lookUp("master", h.party, "MNE");
    // A party whose master name starts with "*" shows the bill's own CNAME instead.
    setVar("C020", xb::left(partyName, 1) == "*" ? h.cname : partyName);
    setVar("C021", lookUp("master", h.party, "CA2"));
    setVar("C023", h.party);
    setVar("C070", lookUp("customer", h.party, "CDL"));
    setVar("C002", it.name);
    const std::string goods = xb::alltrim(ftext("BGC"));
    std::string goodsName = lookUp("master", goods, "BREIF");
    if (goodsName.empty()) goodsName = lookUp("master", goods, "MNE");
    setVar("C003", goodsName);
    setVar("C004", "");
    setVar("C005", num(qty, 3));
    setVar("C006", num(price, 2));
    setVar("C007", num(value, 2));
    setVar("C008", "");
    setVar("C009", "");
    // This value is filled only when the trimmed edition is "K". It shows "Gross" when GROS is
    // "1", and "Net" otherwise.
    setVar("C010", xb::upper(xb::alltrim(rs::MVL.text())) == "K" ? (ftext("GROS") == "1" ? "Gross" : "Net") : "");
    setVar("C011", fnum("BSD") != 0 ? reg::discountText(ftext("BSD1"), fnum("BSD")) : std::string());
    setVar("C012", num(discount, 2));
    setVar("C013", num(amount, 2));
    setVar("C014", godown.empty() ? std::string() : lookUp("area1", godown, "ANE"));
    // The five units go into C056 through C060.
    for (size_t i = 0; i < it.units.size(); ++i) setVar("C05" + std::to_string(6 + i), it.units[i]);
    // When the line has no tax head, the first tax head of its goods head is used. Either way the
    // head's name is cached in taxNames_.
    std::string taxHead = xb::alltrim(ftext("BTC"));
    if (taxHead.empty()) {
        const std::vector<TaxHead> heads = taxHeads(goods);
        if (!heads.empty()) taxHead = heads.front().code;
    }
    auto named = taxNames_.find(taxHead);
    if (named == taxNames_.end()) named = taxNames_.emplace(taxHead, lookUp("master", taxHead, "MNE")).first;
    setVar("C039", named->second);
    setVar("C031", num(tax, 2));
    setVar("C032", num(tax2, 2));
    // The state split by the party type.
    const std::string type = xb::alltrim(partyType(h.party));
    setVar("C033", reg::stateLabel(type));
    // Any code other than blank, "0" or "1" puts the value and quantity in neither column. For
    // example, type "2" leaves 34 to 37 at zero and C033 blank.
    const bool home = type.empty() || type == "0", outside = type == "1";
    v[34] = home ? value : 0;
    v[35] = home ? qty : 0;
    v[36] = outside ? value : 0;
    v[37] = outside ? qty : 0;
    for (int n : {34, 36}) setVar("C0" + std::to_string(n), num(v[n], 2));
    for (int n : {35, 37}) setVar("C0" + std::to_string(n), num(v[n], 3));
    // Edition "A": the free quantities, the second quantity, the fat and its rate a unit; the fat
    // and its value add into the totals.
    if (dairy_) {
        // The fat value is rounded fat times rate. For example, fat 3.2 at rate 35 gives 112.00.
        const double fat = fnum("BQY1"), fatRate = fnum("FATRATE");
        setVar("C025", num(fnum("FREE"), 1));
        setVar("C026", num(fnum("FREE1"), 1));
        setVar("C027", num(fnum("EXQT"), 3));
        setVar("C068", num(fat, 3));
        setVar("C069", num(fatRate, 2));
        v[48] = fat;
        v[49] = xb::roundHalfAway(fat * fatRate, 2);
    }

    // The side lists: the line's own item groups, added into the group and the report.
    SideList first, second;
    // The local lists hold only this line's own row for C042 and after. With a list switched off
    // it stays empty, so listValues blanks those variables.
    if (firstList_) {
        addRow(first, it.group1, it, qty, amount);
        addRow(group_.first, it.group1, it, qty, amount);
        addRow(report_.first, it.group1, it, qty, amount);
    }
    if (secondList_) {
        addRow(second, it.group2, it, qty, amount);
        addRow(group_.second, it.group2, it, qty, amount);
        addRow(report_.second, it.group2, it, qty, amount);
    }
    listValues(first, 0, 'C', 42);
    listValues(second, 0, 'C', 49);
    // Keys 44 to 47 are summed only when the first list is on.
    if (!first.empty()) {
        v[44] = first[0].packs;
        v[45] = first[0].halves;
        v[46] = first[0].bulks;
        v[47] = first[0].amount;
    }
    // C015 and C017 are set after the band. The band therefore prints "*****" on a group's first
    // line, and on later lines it prints the godown and item name of the line before.
    band(prs::HDR3);
    if (extraRows_ && billsShown_.insert(bbn).second) extraRows(bbn, it);
    setVar("C015", godown.empty() ? std::string() : lookUp("area1", godown, "ANE"));
    setVar("C017", it.name);

    for (Sums* s : {&group_, &report_}) {
        for (const auto& [n, x] : v) s->values[n] += x;
        s->taxes.add(taxHead, named->second, amount, tax, tax2);
    }
}

// The side lists of each bill over all its lines, read once before the walk.
void ItemRegister::billLists() {
    // Scans the whole of wbills and returns to the saved record. run calls it at the top, so the
    // walk still starts at the first line.
    const uint32_t here = xb::recNo();
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        const Item& it = item(xb::alltrim(ftext("BIC")));
        auto& [first, second] = billLists_[ftext("BBN")];
        if (firstList_) addRow(first, it.group1, it, fnum("BQY"), fnum("BAT"));
        if (secondList_) addRow(second, it.group2, it, fnum("BQY"), fnum("BAT"));
    }
    xb::dbGoTo(here);
}

// The further rows of the bill's side lists (its item groups other than the line's own) through
// the line band, both lists row by row.
void ItemRegister::extraRows(const std::string& bbn, const Item& it) {
    // A bill with no gathered lists prints no extra rows.
    const auto found = billLists_.find(bbn);
    if (found == billLists_.end()) return;
    auto others = [](const SideList& list, const std::string& own) {
        SideList out;
        for (const GroupRow& r : list)
            if (r.group != own) out.push_back(r);
        return out;
    };
    // The line's own group is left out because the line band already shows it. For example, with
    // groups A, B and C and a line of group A, two HDR4 bands print rows B and C.
    const SideList first = others(found->second.first, it.group1), second = others(found->second.second, it.group2);
    // The longer list sets the number of rows, and the shorter list's values stay blank past its
    // end.
    for (size_t r = 0; r < std::max(first.size(), second.size()); ++r) {
        listValues(first, r, 'D', 42);
        listValues(second, r, 'D', 49);
        band(prs::HDR4);
    }
}

// A sub-total or the grand total: the summed values, the tax-head slots, the side lists' rows
// through the summary band and the totals band.
void ItemRegister::totals(const Sums& s, const std::string& head) {
    // B001 to B017 are blanked first, so numbers that kSummed does not cover print empty.
    char name[16];
    for (int n = 1; n <= 17; ++n) {
        std::snprintf(name, sizeof name, "B%03d", n);
        setVar(name, "");
    }
    for (const auto& [n, dec] : kSummed) {
        std::snprintf(name, sizeof name, "B%03d", n);
        const auto it = s.values.find(n);
        setVar(name, num(it == s.values.end() ? 0 : it->second, dec));
    }
    if (dairy_) {
        const auto total = [&](int n) {
            const auto it = s.values.find(n);
            return it == s.values.end() ? 0.0 : it->second;
        };
        const double fat = total(48), value = total(49);
        setVar("B048", num(fat, 3));
        setVar("B049", num(value, 2));
        // This is the average rate per unit of fat. For example, fat 10 and value 355 give 35.50;
        // with zero fat it is 0.
        setVar("B050", num(fat != 0 ? value / fat : 0, 2));
    }
    // Each slot i sets its name in B021+i, its amount in B026+i, its tax in B031+i and its second
    // tax in B036+i. Unused slots are blank.
    for (size_t i = 0; i < reg::TaxSlots::kSlots; ++i) {
        const bool used = i < s.taxes.slots.size();
        const reg::TaxSlots::Slot slot = used ? s.taxes.slots[i] : reg::TaxSlots::Slot{};
        std::snprintf(name, sizeof name, "B%03zu", 21 + i);
        setVar(name, slot.name);
        std::snprintf(name, sizeof name, "B%03zu", 26 + i);
        setVar(name, used ? num(slot.amount, 2) : std::string());
        std::snprintf(name, sizeof name, "B%03zu", 31 + i);
        setVar(name, used ? num(slot.tax, 2) : std::string());
        std::snprintf(name, sizeof name, "B%03zu", 36 + i);
        setVar(name, used ? num(slot.tax2, 2) : std::string());
    }
    setVar("F003", head);
    // F001 marks the first summary row and F002 the last, so a single row carries both. With both
    // lists empty, HDR6 never prints, and only the totals band does.
    const size_t rows = std::max(s.first.size(), s.second.size());
    for (size_t r = 0; r < rows; ++r) {
        setVar("F001", r == 0 ? "Y" : "");
        setVar("F002", r + 1 == rows ? "Y" : "");
        listValues(s.first, r, 'F', 42);
        listValues(s.second, r, 'F', 49);
        band(prs::HDR6);
    }
    band(prs::HDR2);
}

void ItemRegister::run() {
    const xb::Value* seq = xb::findMemvar("MSEQ");
    // A missing or non-numeric MSEQ walks item-wise.
    sequence_ = seq && seq->isNum() ? int(seq->n()) : 2;
    subTotals_ = memText("MSEQ1") == "1";
    pageEject_ = subTotals_ && memText("MSEQ2") == "1";
    const std::string summary = reg::bandText(prs::HDR6.text());
    // A list is gathered only when the summary band prints its first variable: F042 or F049 on a
    // sale, F032 or F039 on a purchase.
    firstList_ = summary.find(purchase_ ? "F032" : "F042") != std::string::npos;
    secondList_ = summary.find(purchase_ ? "F039" : "F049") != std::string::npos;
    // A purchase format also turns the lists on by the tax and tax head its line band prints.
    if (purchase_) {
        const std::string lines = reg::bandText(prs::HDR3.text());
        firstList_ = firstList_ || lines.find("C032") != std::string::npos;
        secondList_ = secondList_ || lines.find("C039") != std::string::npos;
    }
    const std::string lineBand = reg::bandText(prs::HDR4.text());
    // The loop stops at the first of D042 to D055 found in HDR4. Extra rows are never printed
    // while both lists are off.
    for (int n = 42; n <= 55 && !extraRows_; ++n)
        extraRows_ = (firstList_ || secondList_) && lineBand.find("D0" + std::to_string(n)) != std::string::npos;
    dairy_ = xb::upper(xb::left(xb::alltrim(rs::MVL.text()), 1)) == "A";

    // The bill headers of the period, from wbtemp.
    {
        areas::Keep keep;
        if (keep.select("wbtemp")) {
            keep.keep(xb::currentArea());
            for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
                Header h;
                h.number = reg::billNumberHere(purchase_);
                h.date = ftext("BDE");
                h.party = xb::alltrim(ftext("BSC"));
                h.cname = xb::alltrim(ftext("CNAME"));
                const std::string bce = ftext("BCE");
                // BCE "1" is Cash. Pending requires the whole trimmed edition to be "A", unlike
                // dairy_, which tests only its first letter.
                h.kind = bce == "1"                                                              ? "Cash"
                         : xb::upper(xb::alltrim(rs::MVL.text())) == "A" && ftext("BCE1") == "1" ? "Pending"
                                                                                                 : "Credit";
                headers_[ftext("BBN")] = h;
            }
        }
    }

    areas::Keep keep;
    // Without wbills nothing is printed, not even the heading.
    if (!keep.select("wbills")) return;
    keep.keep(xb::currentArea());
    xb::dbGoTop();
    // H007 and H008 are taken from the first line in index order.
    setVar("H001", xb::alltrim(rs::CN.text()));
    setVar("H002", xb::alltrim(rs::CN1.text()));
    setVar("H004", reg::slashed(memText("MDATE1")));
    setVar("H005", reg::slashed(memText("MDATE2")));
    setVar("H006", xb::alltrim(rs::SAL_F.text()));
    const Item& firstItem = item(xb::alltrim(ftext("BIC")));
    setVar("H007", firstItem.name);
    const std::string goods = xb::alltrim(ftext("BGC"));
    std::string goodsName = lookUp("master", goods, "BREIF");
    setVar("H008", goodsName.empty() ? lookUp("master", goods, "MNE") : goodsName);
    for (const char* n : {"C015", "C017"}) setVar(n, "*****");
    // The bill lists are gathered before the heading prints and before the walk starts from the
    // top record.
    if (extraRows_) billLists();
    pages_.head();

    std::string current, currentHead;
    int serial = 0;
    bool first = true;
    for (; !xb::eof(); xb::dbSkip()) {
        // The key mirrors itemLinesKey without BBN. padr to 10 keeps substr(5,5) within range when
        // BHEAD is short.
        const std::string g = sequence_ == 3 ? xb::padr(ftext("BHEAD"), 10).substr(5, 5) + xb::left(ftext("BED"), 5)
                                             : xb::left(ftext("BHEAD"), 5) + ftext("BIC");
        // The finished group's sub-total prints before group_ is cleared. The new page, when asked
        // for, follows that sub-total.
        if (!first && g != current) {
            if (subTotals_) totals(group_, currentHead);
            group_.clear();
            if (pageEject_) pages_.newPage();
        }
        if (first || g != current) {
            for (const char* n : {"C015", "C017"}) setVar(n, "*****");
            current = g;
            const std::string godown = xb::alltrim(ftext("BED"));
            // This is the name the next sub-total shows in F003: the godown name for sequence 3,
            // else the item name.
            currentHead = sequence_ == 3 ? lookUp("area1", godown, "ANE") : item(xb::alltrim(ftext("BIC"))).name;
            first = false;
        }
        line(++serial);
    }
    // An empty wbills prints no sub-total but still prints the grand total, with zero sums.
    if (!first && subTotals_) totals(group_, currentHead);
    totals(report_, "Total ");
}

}  // namespace

void REPO055() {
    {
        // The inner block destroys the register before wbills is closed. REPO056 leaves wbills
        // open.
        ItemRegister r(false);
        r.run();
    }
    reg::closeItemLines();
}

void REPO056() {
    ItemRegister r(true);
    r.run();
}

namespace {

const xb::ProcDef kItemRegisterProcDefs[] = {
    {"REPO055", xb::adapt<REPO055>, xb::PROC_NOT_FROM_TEXT},
    {"REPO056", xb::adapt<REPO056>, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

const xb::ProcTable kItemRegisterProcs = kItemRegisterProcDefs;

}  // namespace kx
