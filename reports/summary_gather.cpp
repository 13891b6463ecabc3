// The summary's gathering: the period's sales lines, purchase lines, bottom charges and vouchers
// added up into summary rows by summary head and summary line, then written into tsumm of the
// node's work folder.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>

#include "accounts/fifo.h"
#include "billing/charges.h"
#include "core/dates_text.h"
#include "core/fields.h"
#include "core/folders.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/tables.h"
#include "core/taxheads.h"
#include "core/workareas.h"
#include "masters/chargeheads.h"
#include "reports/register.h"
#include "reports/register_charges.h"
#include "reports/register_vars.h"
#include "reports/settings.h"
#include "reports/summary.h"
#include "runtime/dbf/dbf.h"
#include "runtime/sys/paths.h"
#include "runtime/value/dates.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "ui/picklist.h"
#include "ui/ui.h"

namespace kx::sum {

namespace {

using reg::lookUp;

// The eight class letters that have their own AMT_ and BASE_ columns in a row. charges() adds a
// bottom row's class into those columns only when the class is one of these letters.
const char kClassLetters[] = {'A', 'B', 'T', 'S', 'U', 'V', 'X', 'W'};

// Builds the fixed order of a row's numeric fields. A field's index in this list is its index in
// Row::v, so field(), salesFields() and putRow all depend on this order. Example: the nine sales
// bases plus UQY2_S take indexes 0 to 9. The same nine with "1" take 10 to 18, and with "2" take
// 19 to 27, so "UQY1" is at 10 and "UQY2" is at 19.
std::vector<std::string> makeFields() {
    std::vector<std::string> f = {"UQY", "BQY", "BAMT", "BNET", "TAX", "SUR", "BTAX", "OTX", "BAG", "UQY2_S"};
    for (const char* n : {"1", "2"})
        for (const char* b : {"UQY", "BQY", "BAMT", "BNET", "TAX", "SUR", "BTAX", "OTX", "BAG"})
            f.push_back(std::string(b) + n);
    for (const char* b :
         {"SALE_CS",  "SALE_CR", "SAL_AMT",  "PUQY",     "PBQY",    "PBAMT",    "PBNET", "PBAG",    "UQY2_P",  "PTAX",
          "PSUR",     "P_VATB",  "PUR_CS",   "PUR_CR",   "PUR_AMT", "COST_BTM", "SALV",  "PURV",    "SALV1",   "SALV2",
          "CASHRECD", "CASHPMT", "CC_CRAMT", "CC_DRAMT", "FC118",   "FC119",    "FC120", "COMM_RT", "COMM_AMT"})
        f.push_back(b);
    // Four columns per class letter: the sales amount and base (with the S_ prefix), then the
    // purchase amount and base.
    for (char c : kClassLetters) {
        f.push_back(std::string("S_AMT_") + c);
        f.push_back(std::string("S_BASE_") + c);
        f.push_back(std::string("AMT_") + c);
        f.push_back(std::string("BASE_") + c);
    }
    // Charge groups 1 to 3 each get a sales and a purchase amount and base, named like
    // "S_AMT_GRP1" or "BAS_GRP3".
    for (int g = 1; g <= 3; ++g)
        for (const char* b : {"S_AMT_GRP", "S_BAS_GRP", "AMT_GRP", "BAS_GRP"}) f.push_back(b + std::to_string(g));
    // Filled only by dealerCumulatives, for party heads.
    for (const char* b : {"S_CUM_A", "S_CUM_T", "S_CUM_S", "S_CUM_TT", "CUM_A", "CUM_T", "CUM_S", "CUM_TT"})
        f.push_back(b);
    return f;
}

// The one Gathered of the process. Each Gatherer writes into it and gathered() hands it out
// read-only. run() resets it, so a new gather replaces the rows of the last one.
Gathered& state() {
    static Gathered g;
    return g;
}

// Quantity fields get 3 decimals and width 12 in tsumm; the others get 2 decimals and width 13.
// Any name starting with UQY, BQY or BAG matches, so "UQY2_S", "BQY1" and "BAG2" count as
// quantities too.
bool quantityField(const std::string& f) {
    return f.rfind("UQY", 0) == 0 || f.rfind("BQY", 0) == 0 || f.rfind("BAG", 0) == 0 || f == "PUQY" || f == "PBQY" ||
           f == "PBAG" || f == "COMM_RT";
}

const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Reads the month from characters 5 and 6 of YYYYMMDD text. Shorter text gives 0, which the
// callers treat as no month. Example: "20240315" gives 3.
int monthOf(const std::string& ymd) { return ymd.size() >= 6 ? std::atoi(ymd.substr(4, 2).c_str()) : 0; }

// The positions of the sales line's values among the row's fields: all parties, the parties of
// the first type (CA7 " " or "0") and the others.
struct SalesFields {
    // Indexes into Row::v for the nine sales bases in the order UQY, BQY, BAMT, BNET, TAX, SUR,
    // BTAX, OTX, BAG. bills() builds its adds[] array in the same order.
    std::array<size_t, 9> all{}, first{}, second{};
};
const SalesFields& salesFields() {
    // Built once on first use. field() aborts on an unknown name, so each of these names and its
    // "1" and "2" forms must be in makeFields.
    static const SalesFields f = [] {
        SalesFields s;
        const char* const names[] = {"UQY", "BQY", "BAMT", "BNET", "TAX", "SUR", "BTAX", "OTX", "BAG"};
        for (size_t i = 0; i < 9; ++i) {
            s.all[i] = field(names[i]);
            s.first[i] = field((std::string(names[i]) + "1").c_str());
            s.second[i] = field((std::string(names[i]) + "2").c_str());
        }
        return s;
    }();
    return f;
}

// Names looked up once a run.
class Names {
public:
    // Caches each lookUp by table alias, field and code for the Gatherer's lifetime, so a code
    // repeated across lines reaches the table once. An empty code is stored as an empty name
    // without any lookup. The returned reference stays valid because std::map nodes don't move
    // when later entries are inserted.
    const std::string& of(const char* alias, const std::string& code, const char* field) {
        const std::string k = std::string(alias) + "|" + field + "|" + code;
        auto it = known_.find(k);
        if (it == known_.end()) it = known_.emplace(k, code.empty() ? std::string() : lookUp(alias, code, field)).first;
        return it->second;
    }

private:
    std::map<std::string, std::string> known_;
};

// The item's masters a summary reads.
struct Item {
    // Filled from the product table by Gatherer::item. All are empty text when the code is not
    // found there.
    std::string name, group3, group5, unit1, unit2, bulk;
    // pack stays 1 unless the product's NT2 is positive, so the divisions by pack in bills()
    // always have a non-zero divisor.
    double pack = 1, bulkFactor = 1;
};

class Gatherer {
public:
    // o_ is held by reference, so the Options must outlive the Gatherer. g_ is the process-wide
    // state that run() resets.
    explicit Gatherer(const Options& o) : o_(o), g_(state()) {}
    void run();

private:
    // The values of one bill line or voucher that headKey and lineKey choose from. Vouchers fill
    // only date, party and sometimes goods or tax head.
    struct LineCtx {
        bool purchase = false;
        std::string date, party, goods, taxHead, item, godown, waiter, series;
        double price = 0;
    };
    const Item& item(const std::string& code);
    Row& row(const std::string& key, const std::string& name, const std::string& idt, const std::string& lineName,
             const Item* it);
    std::string headKey(const LineCtx& c, std::string& name);
    LineKey lineKey(const LineCtx& c);
    Row& rowOf(const LineCtx& c, const Item* it);
    void bills(bool purchase);
    void charges(bool purchase, const std::string& bbn, const std::string& party,
                 const std::vector<std::pair<size_t, double>>& lineRows, const std::vector<std::string>& lineHeads,
                 const std::vector<double>& qty, const std::vector<double>& bags);
    void vouchers();
    void dealerCumulatives();
    // The slot (1 to 3) of a charge group (the head's group type), 0 when it has none.
    int groupSlot(char group) const;
    void contraOfLine(bool purchase, const std::string& goods, double amount, bool gst);
    struct Share {
        std::string centre;
        double share = 0;
    };
    std::vector<Share> costShares(const std::string& key);
    Row& centreRow(const std::string& centre, const LineCtx& c);
    std::string billTaxHead(bool purchase, const std::string& bbn);
    std::string partyType(const std::string& party) { return xb::alltrim(names_.of("customer", party, "CA7")); }

    const Options& o_;
    Gathered& g_;
    Names names_;
    std::map<std::string, Item> items_;
    // Maps head key plus line key to the row's position in g_.rows. It stores positions rather
    // than references because push_back can move the rows.
    std::map<std::string, size_t> index_;
    // Keys made of row, side, class and party whose opening cumulative has already been added, so
    // that each key is added only once.
    std::set<std::string> cumulated_;
    // Caches each VAT group's slot as read from the code book, so each group is looked up once a
    // run.
    std::map<char, int> vatSlots_;  // a VAT column's slot (code-book row "i" + column)  // row + side + class + party:
                                    // the opening cumulative taken
};

// Caches one Item per code. An empty or unknown code caches an empty Item with pack 1, so the
// product table is not searched again for it.
const Item& Gatherer::item(const std::string& code) {
    auto it = items_.find(code);
    if (it != items_.end()) return it->second;
    Item m;
    areas::Keep keep;
    if (!code.empty() && keep.select("product")) {
        keep.keep(xb::currentArea());
        xb::dbSetOrder(1);
        if (xb::dbSeek(xb::Value::str(code), 0)) {
            m.name = xb::alltrim(ftext("IIN"));
            m.group3 = xb::alltrim(ftext("IGP3"));
            m.group5 = xb::alltrim(ftext("IGP5"));
            m.unit1 = xb::alltrim(ftext("UT1"));
            m.unit2 = xb::alltrim(ftext("UT2"));
            m.bulk = xb::alltrim(ftext("BULK"));
            // Only a positive NT2 replaces the default pack of 1.
            if (fnum("NT2") > 0) m.pack = fnum("NT2");
        }
    }
    // emplace returns the new entry; its reference stays valid across later inserts into the map.
    return items_.emplace(code, m).first->second;
}

// Finds or makes the row for a 10-character head key plus a line key. The first call fixes the
// row's names, units and group; later calls with the same keys return that row unchanged, whatever
// name or item they pass.
Row& Gatherer::row(const std::string& key, const std::string& name, const std::string& idt, const std::string& lineName,
                   const Item* it) {
    const std::string k = key + idt;
    auto found = index_.find(k);
    if (found != index_.end()) return g_.rows[found->second];
    Row r;
    // headKey and centreRow always give 10 characters, so iic is the first five and ish the last
    // five.
    r.iic = key.substr(0, 5);
    r.ish = key.substr(5, 5);
    r.idt = idt;
    r.name = name;
    r.head = name;
    r.line = lineName;
    // Every row gets a zeroed value for each field in rowFields(), so the indexes from field() are
    // always in range.
    r.v.assign(rowFields().size(), 0.0);
    if (it) {
        r.unit1 = it->unit1;
        r.unit2 = it->unit2;
        r.bulk = it->bulk;
        // With both group options on, the other group wins, because it is assigned last.
        if (o_.stockGroups) r.group = it->group3;
        if (o_.otherGroups) r.group = it->group5;
    }
    // The position is recorded before push_back, so it is the index the new row takes.
    index_.emplace(k, g_.rows.size());
    g_.rows.push_back(std::move(r));
    // The returned reference is only good until the next new row. bills() keeps the row's index
    // (at) for later use.
    return g_.rows.back();
}

// Chooses the head from o_.head and sets name to its name. '0' is the goods head, '1' the tax
// head, '2' the party, '3' the item, '4' and '5' the item groups, 'A' the waiter and 'B' the
// series. Any other value puts every line under one nameless head.
std::string Gatherer::headKey(const LineCtx& c, std::string& name) {
    const auto five = [](const std::string& s) { return xb::padr(xb::left(s, 5), 5); };
    switch (o_.head) {
    case '0':
        name = names_.of("master", c.goods, "MNE");
        return five(c.goods) + "00000";
    case '1': {
        // Lines after the GST cutoff all fall under the single head "00000", named "GST". Earlier
        // lines go under their own tax head.
        const std::string head = c.date > "20170630" ? std::string("00000") : c.taxHead;
        name = head == "00000" ? std::string("GST") : names_.of("master", head, "MNE");
        return five(head) + "00000";
    }
    case '2':
        name = names_.of("master", c.party, "MNE");
        return five(c.party) + "00000";
    case '3':
        name = item(c.item).name;
        return five(c.item) + "00000";
    case '4':
    case '5': {
        const std::string& grp = o_.head == '4' ? item(c.item).group3 : item(c.item).group5;
        name = names_.of("area1", grp, "ANE");
        return five(grp) + "00000";
    }
    case 'A':
        name = names_.of("sysfirm", "a" + xb::left(c.waiter, 1), "VV");
        // Waiter and series heads use one character followed by nine zeros, keeping the key 10
        // wide.
        return xb::padr(xb::left(c.waiter, 1), 1) + "000000000";
    case 'B':
        name = names_.of("sysfirm", "2" + xb::left(c.series, 1), "VV");
        // Falls back to the series text itself when the code book has no name for it.
        if (name.empty()) name = c.series;
        return xb::padr(xb::left(c.series, 1), 1) + "000000000";
    default:
        name.clear();
        return "0000000000";
    }
}

// Chooses the line within a head from o_.line: a date grouping, the goods head, the rate, the
// godown, the goods head's groups, the item groups, or the waiter. Any other value gives a single
// line keyed "00000000".
LineKey Gatherer::lineKey(const LineCtx& c) {
    const auto five = [](const std::string& s) { return xb::padr(xb::left(s, 5), 5) + "00000"; };
    switch (o_.line) {
    case '0':
    case '1':
    case '2':
    case '3':
        // dateLine has cases for '0', '1' and '3' only, so '2' gets its default single line.
        return dateLine(o_.line, c.date);
    case '4': {
        std::string n = names_.of("master", c.goods, "BREIF");
        // The goods head's BREIF name is preferred; MNE is used when BREIF is empty.
        if (n.empty()) n = names_.of("master", c.goods, "MNE");
        return {five(c.goods), n};
    }
    case '5': {
        // The price as 10-wide text with 2 decimals is both key and name, so each distinct rate
        // gets its own line. Example: 12.5 gives "     12.50".
        const std::string t = xb::strNum(c.price, 10, 2);
        return {t, t};
    }
    case '6':
        return {five(c.godown), names_.of("area1", c.godown, "ANE")};
    case '7':
    case '8': {
        const std::string grp = names_.of("master", c.goods, o_.line == '7' ? "ADLG" : "SCH1");
        return {five(grp), names_.of("area", grp, "ANE")};
    }
    case '9':
    case 'A': {
        const std::string& grp = o_.line == '9' ? item(c.item).group3 : item(c.item).group5;
        return {five(grp), names_.of("area1", grp, "ANE")};
    }
    case 'D': {
        // Under waiter heads a 'D' line splits by item. Otherwise it splits by waiter, named as
        // the letter, a colon and the waiter's name.
        if (o_.head == 'A') return {five(c.item), item(c.item).name};
        const std::string w = xb::left(c.waiter, 1);
        return {xb::padr(w, 1) + "000000000", w + ":" + names_.of("sysfirm", "a" + w, "VV")};
    }
    default:
        return {"00000000", ""};
    }
}

Row& Gatherer::rowOf(const LineCtx& c, const Item* it) {
    std::string name;
    const std::string key = headKey(c, name);
    const LineKey l = lineKey(c);
    return row(key, name, l.key, l.name, it);
}

// The bills of the period, their lines added into their rows, their bottom rows spread.
void Gatherer::bills(bool purchase) {
    // Mode 1 keeps only the bills and lines picked by CHKVAL. run() never calls this for a side
    // whose mode is 2.
    const int mode = purchase ? o_.purchases : o_.sales;
    const char* head = purchase ? "pbtemp" : "btemp";
    const char* lines = purchase ? "pbills" : "bills";
    areas::Keep keep;
    keep.keepAlias(head);
    keep.keepAlias(lines);
    if (!keep.select(head)) return;
    const std::string pickBill = purchase ? "32" : "31", pickLine = purchase ? "42" : "41";
    // Walks the date index from o_.from until a bill dated after o_.to.
    xb::ordSetFocus(purchase ? "pbde" : "bde");
    xb::dbSeek(xb::Value::str(o_.from), 1);
    struct Bill {
        uint32_t rec;
        std::string bbn;
    };
    // The bills are collected first and then reached again by record number, since reading lines,
    // charges and costs selects and moves other areas.
    std::vector<Bill> found;
    for (; !xb::eof() && ftext("BDE") <= o_.to; xb::dbSkip()) {
        // Erased bills and bills kept out of the accounts (ACTS "1") are left out.
        const std::string bbn = ftext("BBN");
        if (xb::deleted() || bbn.empty() || bbn[0] == '*' || ftext("ACTS") == "1") continue;
        // The pick key is "31" (sales) or "32" (purchases) followed by the bill number.
        if (mode == 1 && !CHKVAL({pickBill + bbn})) continue;
        found.push_back({xb::recNo(), bbn});
    }
    for (const Bill& b : found) {
        xb::dbSelectArea(std::string_view(head));
        xb::dbGoTo(b.rec);
        LineCtx c;
        c.purchase = purchase;
        c.party = xb::alltrim(ftext("BSC"));
        c.series = purchase ? ftext("BNK2") : ftext("BTI");
        const std::string billDate = ftext("BDE");
        const bool cash = ftext("BCE") == "1";
        const double total = fnum("BTOT");
        // Bill numbers are kept up to kMostBillNumbers; any later bill only sets billNumbersCut.
        if (!purchase && o_.billNumbers) {
            if (g_.billNumbers.size() < kMostBillNumbers)
                g_.billNumbers.push_back(xb::alltrim(reg::billNumberHere(false)));
            else
                g_.billNumbersCut = true;
        }
        const std::string type = partyType(c.party);
        // A party whose CA7 is empty or "0" is of the first type; its sales add into the "1"
        // fields, and every other party's sales add into the "2" fields.
        const bool home = type.empty() || type == "0";
        // Rows that have already taken this bill's total. It is made afresh for each bill.
        std::set<size_t> once;  // the rows that had the bill's totals
        std::vector<std::pair<size_t, double>> lineRows;
        std::vector<std::string> lineHeads;
        std::vector<double> qtys, bags;
        std::string billTax;
        bool billTaxKnown = false;
        xb::dbSelectArea(std::string_view(lines));
        xb::dbSetOrder(1);
        xb::dbSeek(xb::Value::str(b.bbn), 1);
        for (; !xb::eof() && ftext("BBN") == b.bbn; xb::dbSkip()) {
            if (xb::deleted()) continue;
            const double qty = fnum("BQY");
            if (mode == 1) {
                // The line's pick key is "41" or "42" plus its record number as 8 digits, made by
                // adding 10000000. Example: record 57 gives "10000057".
                if (!CHKVAL({pickLine + MAKESTR(10000000.0 + xb::recNo(), 8, 0)})) continue;
                // Negative lines are dropped only when picking (mode 1).
                if (o_.negativeDropped && qty < 0) continue;
            }
            c.date = ftext("BDE");
            // A line with a blank date takes the bill's date.
            if (xb::alltrim(c.date).empty()) c.date = billDate;
            c.goods = xb::alltrim(ftext("BGC"));
            c.taxHead = xb::alltrim(ftext("BTC"));
            // A VAT line that carries no tax of its own is summed under the bill's tax row.
            if (o_.head == '1' && c.date <= "20170630" && fnum("BAX") == 0 && fnum("BAX1") == 0) {
                // billTaxHead is searched at most once per bill, and only when a line first needs
                // it.
                if (!billTaxKnown) {
                    billTax = billTaxHead(purchase, b.bbn);
                    billTaxKnown = true;
                }
                if (!billTax.empty()) c.taxHead = billTax;
            }
            c.item = xb::alltrim(ftext("BIC"));
            c.godown = xb::alltrim(ftext("BED"));
            c.waiter = ftext("BGQ");
            c.price = fnum("BPE");
            const Item& it = item(c.item);
            // value is quantity times price, rounded half away to 2 decimals. amount is the line's
            // stored BAT, which can differ from value.
            const double value = xb::roundHalfAway(qty * c.price, 2), amount = fnum("BAT");
            const double taxb = fnum("TAXB"), bag = fnum("BQY2");
            double tax = 0, second = 0, base = 0;
            const bool gst = c.date > "20170630";
            // After the GST cutoff a sale's tax is its GST parts plus both cesses, and a
            // purchase's tax is BAX+BAX1+BVAT. Before the cutoff BAX1 is kept apart as the second
            // tax. In both GST cases base is GSTBASE, or amount plus TAXB when GSTBASE is zero.
            if (!purchase && gst) {
                tax = fnum("IGST") + fnum("CGST") + fnum("SGST") + fnum("CESS") + fnum("QTYCESS");
                base = fnum("GSTBASE") != 0 ? fnum("GSTBASE") : amount + taxb;
            } else if (purchase && gst) {
                tax = fnum("BAX") + fnum("BAX1") + fnum("BVAT");
                base = fnum("GSTBASE") != 0 ? fnum("GSTBASE") : amount + taxb;
            } else {
                tax = fnum("BAX") + fnum("BVAT");
                second = fnum("BAX1");
                base = amount + taxb;
            }
            // Contra amounts are taken before the cost-centre branch, so cost-centre lines count
            // toward the contra sums too.
            if (purchase ? o_.contraPurchases : o_.contraSales) contraOfLine(purchase, c.goods, amount, gst);
            if (o_.head == '6') {
                // The line's cost-centre shares (quantities): each centre's row takes its share of
                // the quantity and of the line's cost (a sale's first-in first-out cost).
                const std::vector<Share> shares = costShares((purchase ? "P" : "S") + b.bbn + ftext("ENT"));
                // A line without cost-centre shares adds nothing under cost-centre heads.
                if (shares.empty()) continue;
                double cost = amount;
                // A sale's cost is its first-in first-out issue value instead of the line amount.
                // FIFOCOST may move to other areas, so the area and record are restored to keep
                // the line scan in place.
                if (!purchase) {
                    double issueValue = 0, issued = 0;
                    std::string text;
                    const int area = xb::currentArea();
                    const uint32_t rec = xb::recNo();
                    FIFOCOST(c.item, c.goods, "s", b.bbn, ftext("ENT"), issueValue, text, issued);
                    xb::dbSelectArea(area);
                    xb::dbGoTo(rec);
                    cost = issueValue;
                }
                for (const Share& sh : shares) {
                    Row& r = centreRow(sh.centre, c);
                    r[purchase ? "PUQY" : "UQY"] += sh.share;
                    // Each centre takes the cost in proportion to its share of the quantity.
                    // Example: qty 10, cost 500 and a share of 4 give 200. A zero quantity gives
                    // nothing.
                    r["CC_CRAMT"] += qty != 0 ? sh.share * cost / qty : 0;
                }
                // Cost-centre lines are not added to lineRows, so they take no share of the bottom
                // rows.
                continue;
            }
            Row& r = rowOf(c, &it);
            // The row's index in g_.rows, kept because rows made later may move the vector.
            const size_t at = size_t(&r - g_.rows.data());
            const double cost = purchase ? fnum("NRATE") : 0;
            if (!purchase) {
                const double adds[] = {qty, qty * it.pack, value, amount, tax, second, base, taxb, bag};
                const SalesFields& f = salesFields();
                for (size_t i = 0; i < std::size(adds); ++i) {
                    r.v[f.all[i]] += adds[i];
                    // Each value adds both into the all-parties field and into the field of the
                    // party's type.
                    r.v[(home ? f.first : f.second)[i]] += adds[i];
                }
                // UQY2_S is the quantity in packs. Example: 24 units with a pack of 12 give 2.
                r["UQY2_S"] += it.pack > 0 ? qty / it.pack : 0;
                if (o_.head == 'A' || o_.line == 'D') {
                    double rate = 0, commission = 0;
                    std::string method;
                    COMMCALC(c.item, c.waiter, qty, amount, rate, method, commission);
                    // COMM_RT holds the rate of the row's latest line, while COMM_AMT adds up
                    // every line's commission.
                    r["COMM_RT"] = rate;
                    r.commissionMethod = method;
                    r["COMM_AMT"] += commission;
                }
            } else {
                const std::pair<const char*, double> adds[] = {
                    {"PUQY", qty},     {"PBQY", qty * it.pack}, {"PBAMT", value}, {"PBNET", amount},
                    {"PTAX", tax},     {"PSUR", second},        {"PBAG", bag},    {"P_VATB", amount + taxb},
                    {"COST_BTM", cost}};
                for (const auto& [f, x] : adds) r[f] += x;
                r["UQY2_P"] += it.pack > 0 ? qty / it.pack : 0;
            }
            // Cash or credit: the bill's total once for dealer rows, else the line's amount.
            const bool dealer = o_.head == '2';
            // A dealer row takes the whole bill total once per bill, into cash or credit and into
            // SAL_AMT or PUR_AMT. Other rows take each line's amount into cash or credit, and then
            // take the bill total once per bill into the amount field below. Example: a non-dealer
            // credit bill of 1000 with lines of 400 and 600 on one row gives SALE_CR 1000 and
            // SAL_AMT 1000.
            if (!dealer || once.insert(at).second) {
                const double sale = dealer ? total : amount;
                r[purchase ? (cash ? "PUR_CS" : "PUR_CR") : (cash ? "SALE_CS" : "SALE_CR")] += sale;
                if (dealer) r[purchase ? "PUR_AMT" : "SAL_AMT"] += total;
            }
            if (!dealer && once.insert(at).second) r[purchase ? "PUR_AMT" : "SAL_AMT"] += total;
            // The item group's totals: the line's own values on its own side.
            if (!r.group.empty() || o_.stockGroups || o_.otherGroups) {
                Row& grp = g_.groups[r.group];
                if (grp.v.empty()) {
                    grp.v.assign(rowFields().size(), 0.0);
                    grp.iic = r.group;
                    grp.name = names_.of("area1", r.group, "ANE");
                }
                if (purchase) {
                    grp["PUQY"] += qty;
                    grp["PBAMT"] += value;
                    grp["PBNET"] += amount;
                    grp["PTAX"] += tax;
                    grp["P_VATB"] += amount + taxb;
                } else {
                    grp["UQY"] += qty;
                    grp["BAMT"] += value;
                    grp["BNET"] += amount;
                    grp["TAX"] += tax;
                    grp["BTAX"] += base;
                }
            }
            // The weight a line offers the bottom rows is its amount, or 0 when its value is 0.
            // lineHeads, qtys and bags are kept in the same order as lineRows.
            lineRows.emplace_back(at, value != 0 ? amount : 0);
            lineHeads.push_back(ftext("BHEAD"));
            qtys.push_back(qty);
            bags.push_back(bag);
        }
        // Bottom rows are spread only when some line of the bill reached a row.
        if ((purchase ? o_.purchaseCharges : o_.salesCharges) && !lineRows.empty())
            charges(purchase, b.bbn, c.party, lineRows, lineHeads, qtys, bags);
    }
}

// The bill's counted bottom rows: spread over its lines into the charge rows, then added into the
// slots and classes of the row of its last line.
void Gatherer::charges(bool purchase, const std::string& bbn, const std::string& party,
                       const std::vector<std::pair<size_t, double>>& lineRows,
                       const std::vector<std::string>& lineHeads, const std::vector<double>& qty,
                       const std::vector<double>& bags) {
    // The bill's bottom rows are read from nara1 under "s" plus the bill plus "3" for sales, or
    // "x" plus the bill plus "2" for purchases. The scan lasts while BBN+BDC starts with that key.
    areas::Keep keep;
    if (!keep.select("nara1")) return;
    keep.keep(xb::currentArea());
    xb::dbSetOrder(1);
    const std::string key = (purchase ? "x" : "s") + bbn + (purchase ? "2" : "3");
    xb::dbSeek(xb::Value::str(key), 1);
    std::vector<std::string>& met = purchase ? g_.purchaseCharges : g_.salesCharges;
    for (; !xb::eof() && xb::left(ftext("BBN") + ftext("BDC"), key.size()) == key; xb::dbSkip()) {
        const std::string bdc = ftext("BDC"), chargx = ftext("CHARGX"), boa = ftext("BOA");
        // Bottom rows that bottomRowCounted rejects are left out.
        if (xb::deleted() || !reg::bottomRowCounted(bdc, ftext("BGC"), ftext("FEXCISE"), chargx, false, true)) continue;
        // The class is BDC's second character. flag and by are BOA's 11th and 12th characters, or
        // a space when BOA is shorter.
        const char cls = bdc.size() > 1 ? bdc[1] : ' ';
        const std::string flag = boa.size() > 10 ? boa.substr(10, 1) : " ";
        const std::string by = boa.size() > 11 ? boa.substr(11, 1) : " ";
        const bool own = ftext("SITEM") == "1";
        std::vector<double> weights;
        std::vector<size_t> takers;
        for (size_t i = 0; i < lineRows.size(); ++i) {
            // A bottom row with SITEM "1" goes only to lines whose BHEAD contains its class.
            if (own && lineHeads[i].find(cls) == std::string::npos) continue;
            takers.push_back(i);
            // by "0", "1" or a space weights by amount, "2" by bags, and anything else by
            // quantity.
            weights.push_back(by == "0" || by == "1" || by == " " ? lineRows[i].second : by == "2" ? bags[i] : qty[i]);
        }
        if (takers.empty()) continue;
        // When every weight is 0, the quantities are used instead. If those are also all 0, spread
        // splits the amount evenly.
        if (std::all_of(weights.begin(), weights.end(), [](double w) { return w == 0; }))
            for (size_t k = 0; k < takers.size(); ++k) weights[k] = qty[takers[k]];
        // The shares always add up to BNET, because the last taker gets the remainder.
        const std::vector<double> shares = spread(fnum("BNET"), weights);
        const bool noCharge = chargx == "1";
        std::vector<char> letters;
        // On a sale, a chargeable bottom row goes under D and also under A (flag "1") or B (flag
        // "0"). A row marked CHARGX "1" goes only under C. Example: flag "1" and CHARGX "0" give
        // the letters A and D.
        if (!purchase) {
            if (flag == "1" && !noCharge) letters.push_back('A');
            if (flag == "0" && !noCharge) letters.push_back('B');
            if (noCharge) letters.push_back('C');
            if (!noCharge) letters.push_back('D');
        } else {
            // On a purchase exactly one of A, B, D or E is chosen, with A as the fallback. F is
            // added unless ICOST is "1".
            if (flag == "1")
                letters.push_back('A');
            else if (flag == "0")
                letters.push_back('B');
            else if (flag == "2" || flag == "4")
                letters.push_back('D');
            else if (noCharge)
                letters.push_back('E');
            else
                letters.push_back('A');
            if (ftext("ICOST") != "1") letters.push_back('F');
        }
        for (char letter : letters) {
            const std::string ck = std::string(1, letter) + cls;
            // met lists each letter-and-class key once, in the order first met.
            if (std::find(met.begin(), met.end(), ck) == met.end()) met.push_back(ck);
            // Each taker line's row adds its share under the letter-and-class key. writeRows puts
            // these into tsumm2.
            for (size_t k = 0; k < takers.size(); ++k) g_.rows[lineRows[takers[k]].first].charges[ck] += shares[k];
        }
    }
    // The slots and classes of the bill's bottom rows, on the row of its last line.
    if (!o_.slots) return;
    // Slots and classes all go on the row of the bill's last counted line.
    const size_t last = lineRows.back().first;
    Row& r = g_.rows[last];
    const std::string p = purchase ? "" : "S_";
    // The cumulative amount of a slot is the party's amount of the class before the summary's
    // period (from the class's start date to the day before the start), taken once a row.
    const std::string before = xb::dateToDtos(xb::dateFromDtos(o_.from) - 1);
    for (const reg::BillCharge& c : reg::billCharges(purchase, bbn, party, before, false, o_.classList)) {
        // Each side has 30 slot values: net at 0 to 9, base at 10 to 19 and cumulative at 20 to
        // 29, with purchases starting at 30. Example: purchase slot 3 adds net at 32, base at 42
        // and cumulative at 52.
        const size_t off = purchase ? 30 : 0;
        int slot = c.slot;
        // With VAT slots, the slot comes from the CHA field of the code-book row "i" plus the VAT
        // group, cached per group. Slots outside 1 to 10 add nothing.
        if (o_.vatSlots) {
            auto known = vatSlots_.find(c.vatGroup);
            if (known == vatSlots_.end())
                known = vatSlots_.emplace(c.vatGroup, int(seekNumber("sysfirm", std::string("i") + c.vatGroup, "CHA")))
                            .first;
            slot = known->second;
        }
        if (slot >= 1 && slot <= 10) {
            r.slots[off + size_t(slot - 1)] += c.net;
            r.slots[off + 10 + size_t(slot - 1)] += c.base;
            const std::string once = std::to_string(last) + (purchase ? "p" : "s") + c.cls + party;
            // The opening cumulative is added once per row, side, class and party, even when
            // several bills of that party reach the row.
            if (cumulated_.insert(once).second) r.slots[off + 20 + size_t(slot - 1)] += c.cumulative;
        }
        const char* const codes = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
        // A class's place among the 36 codes gives its index. Sales net is at 0 to 35 and sales
        // base at 36 to 71; purchases add 72. Example: purchase class 'B' is index 11, so net goes
        // to 83 and base to 119. The check on c.cls matters because strchr also finds the
        // terminator for a zero character.
        if (const char* at = std::strchr(codes, c.cls); at && c.cls) {
            const size_t n = size_t(at - codes), base = purchase ? 72 : 0;
            r.classes[base + n] += c.net;
            r.classes[base + 36 + n] += c.base;
        }
        if (std::find(std::begin(kClassLetters), std::end(kClassLetters), c.cls) != std::end(kClassLetters)) {
            // Sales amounts use the "S_" prefix, as in "S_AMT_A". The base names differ by side:
            // "S_BASE_" for sales and "BASE_" for purchases.
            r[(p + "AMT_" + c.cls).c_str()] += c.net;
            r[((purchase ? "BASE_" : "S_BASE_") + std::string(1, c.cls)).c_str()] += c.base;
        }
        // groupSlot returns 0 when the class's group is none of the three charge groups, so the
        // group columns are skipped.
        if (const int g = groupSlot(c.group)) {
            r[(p + "AMT_GRP" + std::to_string(g)).c_str()] += c.net;
            r[((purchase ? "BAS_GRP" : "S_BAS_GRP") + std::to_string(g)).c_str()] += c.base;
        }
    }
}

// The cost-centre shares ("P" rows of bpaid) written under the key (document + line).
std::vector<Gatherer::Share> Gatherer::costShares(const std::string& key) {
    // Shares come from bpaid rows whose TVR+ENT equals the key padded to 11, and only from rows
    // with BILLCODE "P". Each share is its TAT under the centre in BBN0.
    std::vector<Share> out;
    const areas::OpenIfNeeded settled("bpaid", "bpaid1", "bpaid2");
    areas::Keep keep;
    if (!keep.select("bpaid")) return out;
    keep.keep(xb::currentArea());
    xb::dbSetOrder(1);
    const std::string k = xb::padr(key, 11);
    xb::dbSeek(xb::Value::str(k), 1);
    for (; !xb::eof() && ftext("TVR") + ftext("ENT") == k; xb::dbSkip())
        if (!xb::deleted() && ftext("BILLCODE") == "P") out.push_back({xb::alltrim(ftext("BBN0")), fnum("TAT")});
    return out;
}

// The row of a cost centre (an area code) on the line's line key.
Row& Gatherer::centreRow(const std::string& centre, const LineCtx& c) {
    // A centre's row uses the centre's first five characters plus zeros as head key, keeps the
    // line's own line key, and has no item, so it has no units or group.
    const LineKey l = lineKey(c);
    return row(xb::padr(xb::left(centre, 5), 5) + "00000", names_.of("area", centre, "ANE"), l.key, l.name, nullptr);
}

// The contra rows of the line under the current record: its goods head with its amount, its tax
// heads with their taxes (the GST heads of the goods head with the tax of each one's kind; on a VAT
// line the tax head and second tax head with BAX and BAX1).
void Gatherer::contraOfLine(bool purchase, const std::string& goods, double amount, bool gst) {
    // Contra sums are keyed by "s" or "p" plus the account padded to 5. Empty accounts and zero
    // amounts are skipped.
    const std::string side = purchase ? "p" : "s";
    auto add = [&](const std::string& account, double a) {
        if (!account.empty() && a != 0) g_.contra[side + xb::padr(account, 5)] += a;
    };
    add(goods, amount);
    if (!gst) {
        // Reads BTC, BTC1, BAX and the GST fields from the current record, so it must be called
        // while the bill line is current.
        add(xb::alltrim(ftext("BTC")), fnum("BAX"));
        add(xb::alltrim(ftext("BTC1")), fnum("BAX1"));
        return;
    }
    const std::vector<TaxHead> heads = taxHeads(goods);
    if (purchase) {
        // A purchase line keeps the tax of its first two heads.
        const double taxes[] = {fnum("BAX"), fnum("BAX1")};
        // A purchase line gives BAX to the first head and BAX1 to the second; any further heads
        // get nothing.
        for (size_t i = 0; i < heads.size() && i < 2; ++i) add(heads[i].code, taxes[i]);
        return;
    }
    static const std::pair<char, const char*> kParts[] = {
        {'0', "IGST"}, {'1', "SGST"}, {'2', "CGST"}, {'3', "QTYCESS"}, {'5', "CESS"}};
    // On a sale, each head's GST part picks its field: '0' IGST, '1' SGST, '2' CGST, '3' QTYCESS
    // and '5' CESS. A head of any other part adds nothing.
    for (const TaxHead& h : heads) {
        const char part = gstPartOf(h.code);
        for (const auto& [kind, field] : kParts)
            if (kind == part) add(h.code, fnum(field));
    }
}

// The tax head of the bill's tax row: its first bottom row on a tax account ("T") with an amount;
// "" when it has none.
std::string Gatherer::billTaxHead(bool purchase, const std::string& bbn) {
    // Uses the same bottom-row key as charges(). It returns the first non-deleted row whose
    // account starts with "T" and whose BNET is not zero.
    areas::Keep keep;
    if (!keep.select("nara1")) return {};
    keep.keep(xb::currentArea());
    xb::dbSetOrder(1);
    const std::string key = (purchase ? "x" : "s") + bbn + (purchase ? "2" : "3");
    xb::dbSeek(xb::Value::str(key), 1);
    for (; !xb::eof() && xb::left(ftext("BBN") + ftext("BDC"), key.size()) == key; xb::dbSkip()) {
        const std::string account = xb::alltrim(xb::left(ftext("BGC"), 5));
        if (!xb::deleted() && xb::left(account, 1) == "T" && fnum("BNET") != 0) return account;
    }
    return {};
}

// Dealer rows: the party's cumulative charges from each class's start date to the last date of
// the summary, of classes "A" and "T" and of the charge groups 1 and 2, sales (S_CUM_...) and
// purchases (CUM_...), read once a row from the party's day totals.
void Gatherer::dealerCumulatives() {
    // Runs only for party heads with slots wanted.
    if (o_.head != '2' || !o_.slots) return;
    struct Head {
        char letter;
        std::string from;
        char group;
    };
    // Each group's start date is the first 8 characters of CHB in the code-book row "v" plus the
    // group.
    std::map<char, std::string> groupStart;  // code-book rows "v" + group: the group's start date
    std::vector<Head> sides[2];              // sales heads, purchase heads
    {
        areas::Keep keep;
        if (!keep.select("sysfirm")) return;
        keep.keep(xb::currentArea());
        xb::dbSetOrder(1);
        std::vector<std::pair<char, char>> found;  // side, letter
        // Reads the code-book rows of sales heads ("3" plus a letter), purchase heads ("2" plus a
        // letter) and group rows ("v" plus a letter). Only two-character VN values count.
        for (const char side : {'3', '2', 'v'}) {
            xb::dbSeek(xb::Value::str(std::string(1, side)), 1);
            for (; !xb::eof() && xb::left(ftext("VN"), 1) == std::string(1, side); xb::dbSkip()) {
                const std::string vn = xb::rtrim(ftext("VN"));
                if (xb::deleted() || vn.size() != 2) continue;
                if (side == 'v')
                    groupStart[vn[1]] = xb::left(xb::alltrim(ftext("CHB")), 8);
                else
                    found.emplace_back(side, vn[1]);
            }
        }
        for (const auto& [side, letter] : found) {
            // readChargeHead gives each head's start date and its group type.
            const ChargeHead h = readChargeHead(side, letter);
            sides[side == '3' ? 0 : 1].push_back({letter, xb::alltrim(h.showDate), h.groupType});
        }
    }
    // A row's party is its head key's first five characters, trimmed.
    for (Row& r : g_.rows) {
        const std::string party = xb::alltrim(r.iic);
        for (int s = 0; s < 2; ++s) {
            const char side = s == 0 ? '3' : '2';
            const std::string p = s == 0 ? "S_" : "";
            for (const Head& h : sides[s]) {
                const auto total = [&](const std::string& from) {
                    // partyHeadTotal gives the party's total on that side and head, from the given
                    // start to o_.to.
                    return partyHeadTotal(side, party, std::string(1, side) + h.letter, from, o_.to);
                };
                if (h.letter == 'A') r[(p + "CUM_A").c_str()] += total(h.from);
                if (h.letter == 'T') r[(p + "CUM_TT").c_str()] += total(h.from);
                // Groups 1 and 2 from the group's start date.
                if (const int slot = groupSlot(h.group); slot == 1 || slot == 2) {
                    const auto g = groupStart.find(h.group);
                    // The group's own start date overrides the head's, when it is set. Each head
                    // of group 1 or 2 adds its own total, so several heads of one group add up.
                    const std::string from = g != groupStart.end() && !g->second.empty() ? g->second : h.from;
                    r[(p + (slot == 1 ? "CUM_T" : "CUM_S")).c_str()] += total(from);
                }
            }
        }
    }
}

// The period's vouchers on goods heads, tax heads and parties.
void Gatherer::vouchers() {
    // Returns early unless the head is goods, tax, party or cost centre, or the cash report or
    // contra vouchers are wanted.
    if (o_.head != '0' && o_.head != '1' && o_.head != '2' && o_.head != '6' && !o_.cash && !o_.contraVouchers) return;
    areas::Keep keep;
    if (!keep.select("trans")) return;
    keep.keep(xb::currentArea());
    xb::ordSetFocus("tde1");
    xb::dbSeek(xb::Value::str(o_.from), 1);
    for (; !xb::eof() && ftext("TDE") <= o_.to; xb::dbSkip()) {
        const std::string tvr = ftext("TVR");
        // Only voucher entries whose TVR starts with "T" are read.
        if (xb::deleted() || xb::left(tvr, 1) != "T") continue;
        // In picking mode 1 the pick key is "33" plus TVR.
        if (o_.vouchers == 1 && !CHKVAL({"33" + tvr})) continue;
        const std::string kind = ftext("TTE"), account = xb::alltrim(ftext("TCE"));
        const double amount = fnum("TAT");
        LineCtx c;
        c.date = ftext("TDE");
        c.party = account;
        // The account's first letter chooses what it counts toward: G for goods heads, T for tax
        // heads, and, for party heads, anything but G, T or A.
        const char group = account.empty() ? ' ' : account[0];
        bool counts = false;
        if (o_.head == '0' && group == 'G') {
            c.goods = account;
            counts = true;
        } else if (o_.head == '1' && group == 'T') {
            c.taxHead = account;
            counts = true;
        } else if (o_.head == '2' && group != 'G' && group != 'T' && group != 'A') {
            counts = true;
        }
        if (o_.head == '6') {
            // A voucher line's cost-centre shares: credits and debits by centre.
            for (const Share& sh : costShares("V" + tvr.substr(1, 7) + ftext("ENT"))) {
                Row& r = centreRow(sh.centre, c);
                r[sh.share >= 0 ? "CC_CRAMT" : "CC_DRAMT"] += sh.share >= 0 ? sh.share : -sh.share;
            }
            continue;
        }
        // Kind "1" adds its amount to the sales side, and kind "2" adds the negated amount to the
        // purchase side.
        if (o_.contraVouchers && (kind == "1" || kind == "2") && !account.empty())
            g_.contra[(kind == "1" ? "s" : "p") + xb::padr(account, 5)] += kind == "1" ? amount : -amount;
        // The cash report: what the account paid in and was paid, on cash and bank vouchers and
        // deductions.
        const std::string settled = ftext("TTE1");
        // The cash report counts accounts other than ACASH whose TTE1 is "1" or "2", or that carry
        // a deduction (ETAT0). Positive amounts go to received, and the size of negative ones goes
        // to paid.
        if (o_.cash && counts && account != "ACASH" && (settled == "1" || settled == "2" || fnum("ETAT0") != 0)) {
            Row& r = rowOf(c, nullptr);
            r[amount >= 0 ? "CASHRECD" : "CASHPMT"] += amount >= 0 ? amount : -amount;
        }
        if (!counts || (kind != "1" && kind != "2")) continue;
        Row& r = rowOf(c, nullptr);
        // Kind "1" adds to SALV and to SALV1 or SALV2 by party type. Kind "2" subtracts its amount
        // from PURV.
        if (kind == "1") {
            r["SALV"] += amount;
            const std::string type = partyType(account);
            r[type.empty() || type == "0" ? "SALV1" : "SALV2"] += amount;
        } else {
            r["PURV"] -= amount;
        }
        if (o_.tdsDetails && fnum("ETAT0") != 0) {
            r["FC118"] += fnum("ETAT0");
            // FC118 and FC120 add up, while FC119 holds the last voucher's EAMT.
            r["FC119"] = fnum("EAMT");
            r["FC120"] += fnum("ETAT");
        }
    }
}

// The layout of tsumm (tsumm1 and tsumm2 share it): the keys, names and units, then every numeric
// field of a row. The line key is 10 wide: rate and waiter keys take all 10.
const std::vector<WorkField>& summaryLayout() {
    // Eleven text fields come first, then every row field except PSUR. Quantity fields are 12 wide
    // with 3 decimals, and the others 13 wide with 2.
    static const std::vector<WorkField> fields = [] {
        std::vector<WorkField> f = {{"IIC", 'C', 5, 0},    {"ISH", 'C', 5, 0},      {"IDT", 'C', 10, 0},
                                    {"INAME", 'C', 40, 0}, {"HLINE", 'C', 40, 0},   {"SLINE", 'C', 40, 0},
                                    {"FGRP", 'C', 10, 0},  {"UT1", 'C', 5, 0},      {"UT2", 'C', 5, 0},
                                    {"BULK", 'C', 5, 0},   {"COMM_METH", 'C', 1, 0}};
        for (const std::string& n : rowFields())
            if (n != "PSUR") f.push_back({n.c_str(), 'N', quantityField(n) ? 12 : 13, quantityField(n) ? 3 : 2});
        return f;
    }();
    return fields;
}

// A work table of the summary opened empty; one that a narrower layout left (a line key cut to 8)
// is made again.
bool openSummaryTable(const std::string& name, const std::vector<WorkField>& fields, const std::string& key) {
    // A table left from an earlier layout, for example one with IDT 8 wide where the layout wants
    // 10, is closed, its .dbf in the YDI folder removed, and then opened again. A backslash is
    // added to the folder unless it already ends with a backslash or a colon.
    if (!openWorkTable(name, fields, name, key)) return false;
    const bool narrower = std::any_of(fields.begin(), fields.end(), [](const WorkField& f) {
        const int at = xb::fieldPos(f.name);
        return at > 0 && xb::fieldInfo(at).len < f.len;
    });
    if (!narrower) return true;
    xb::dbCloseArea();
    std::error_code ec;
    std::string folder = xb::rtrim(rs::YDI.text());
    if (!folder.empty() && folder.back() != '\\' && folder.back() != ':') folder += '\\';
    std::filesystem::remove(xb::hostPath(folder + name + ".dbf"), ec);
    return openWorkTable(name, fields, name, key);
}

// The row's names and values into the new record of the selected table.
void putRow(const Row& r) {
    const std::pair<const char*, const std::string*> texts[] = {{"IIC", &r.iic},
                                                                {"ISH", &r.ish},
                                                                {"IDT", &r.idt},
                                                                {"INAME", &r.name},
                                                                {"HLINE", &r.head},
                                                                {"SLINE", &r.line},
                                                                {"FGRP", &r.group},
                                                                {"UT1", &r.unit1},
                                                                {"UT2", &r.unit2},
                                                                {"BULK", &r.bulk},
                                                                {"COMM_METH", &r.commissionMethod}};
    // The text fields are always written. Numeric fields are written only when non-zero and
    // present in the table, so PSUR and fields missing from tsumm2 are skipped.
    for (const auto& [f, v] : texts) xb::fieldPut(f, xb::Value::str(*v));
    const std::vector<std::string>& names = rowFields();
    for (size_t i = 0; i < names.size() && i < r.v.size(); ++i)
        if (r.v[i] != 0 && xb::fieldPos(names[i]))
            xb::fieldPut(names[i], xb::Value::num(r.v[i], quantityField(names[i]) ? 3 : 2));
}

const char kClassCodes[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// Field names that live as long as the run: the slots of bsumm, the classes of csumm and dsumm.
const std::vector<std::string>& slotNames() {
    // 60 names: SL_ then PU_, each with AMT, BASE and CUMU 1 to 10. This matches the order of
    // Row::slots, with sales at 0 to 29 and purchases at 30 to 59.
    static const std::vector<std::string> n = [] {
        std::vector<std::string> v;
        for (const char* side : {"SL_", "PU_"})
            for (const char* kind : {"AMT", "BASE", "CUMU"})
                for (int i = 1; i <= 10; ++i) v.push_back(std::string(side) + kind + std::to_string(i));
        return v;
    }();
    return n;
}
const std::vector<std::string>& classNames(const char* side) {
    // Cached per side prefix: 72 names, AMT for the 36 class codes then BASE for them, in the same
    // order as the class offsets used in charges().
    static std::map<std::string, std::vector<std::string>> known;
    std::vector<std::string>& v = known[side];
    if (v.empty())
        for (const char* kind : {"AMT", "BASE"})
            for (size_t i = 0; i < 36; ++i) v.push_back(std::string(side) + kind + kClassCodes[i]);
    return v;
}
std::vector<WorkField> amountsLayout(const std::vector<std::string>& names) {
    std::vector<WorkField> f = {{"SUMMREC", 'N', 8, 0}};
    for (const std::string& n : names) f.push_back({n.c_str(), 'N', 13, 2});
    return f;
}

// The amounts of a summary row (by its record number in tsumm) into a new record of the selected
// table, when any is not zero.
bool putAmounts(uint32_t rec, const std::vector<std::string>& names, const double* values) {
    // A row with nothing but zeros writes no record and still counts as success. So bsumm, csumm
    // and dsumm hold only rows with amounts, each linked to tsumm by SUMMREC.
    if (std::all_of(values, values + names.size(), [](double x) { return x == 0; })) return true;
    if (!xb::dbAppend()) return false;
    xb::fieldPut("SUMMREC", xb::Value::num(rec, 0));
    for (size_t i = 0; i < names.size(); ++i)
        if (values[i] != 0) xb::fieldPut(names[i], xb::Value::num(values[i], 2));
    return true;
}

const char* const kWorkTables[] = {"tsumm", "tsumm1", "tsumm2", "bsumm", "csumm", "dsumm", "tcontra"};

// The run's work tables: tsumm the rows in the order made; tsumm1 the item groups' totals; tsumm2
// the spread charge rows (UT1 letter + class) by summary key; bsumm the slots and csumm, dsumm the
// sales and purchase classes of each row, found by its record number in tsumm.
bool writeRows(const Gathered& g) {
    const Options& o = g.options;
    const bool groups = o.stockGroups || o.otherGroups;
    // The index adds FGRP when either group option is on.
    if (!openSummaryTable("tsumm", summaryLayout(), "IIC+ISH+IDT" + std::string(groups ? "+FGRP" : ""))) return false;
    for (const Row& r : g.rows) {
        if (!xb::dbAppend()) return false;
        putRow(r);
    }
    xb::dbCommit();
    if (groups) {
        if (!openSummaryTable("tsumm1", summaryLayout(), "FGRP")) return false;
        for (const auto& [code, r] : g.groups) {
            if (!xb::dbAppend()) return false;
            putRow(r);
            // FGRP is set after putRow, so the map key replaces any group text the totals row
            // carried.
            xb::fieldPut("FGRP", xb::Value::str(code));
        }
        xb::dbCommit();
    }
    if (o.salesCharges || o.purchaseCharges) {
        if (!openSummaryTable("tsumm2", summaryLayout(), "UT1+IIC+ISH+IDT" + std::string(groups ? "+FGRP" : "")))
            return false;
        for (const Row& r : g.rows)
            for (const auto& [k, amount] : r.charges) {
                if (!xb::dbAppend()) return false;
                const std::pair<const char*, std::string> texts[] = {
                    {"UT1", k}, {"IIC", r.iic}, {"ISH", r.ish}, {"IDT", r.idt}, {"FGRP", r.group}};
                for (const auto& [f, v] : texts) xb::fieldPut(f, xb::Value::str(v));
                xb::fieldPut("BNET", xb::Value::num(amount, 2));
            }
        xb::dbCommit();
    }
    if (o.contraSales || o.contraPurchases || o.contraVouchers) {
        if (!openSummaryTable("tcontra", {{"ACT", 'C', 1, 0}, {"CONTRA", 'C', 5, 0}, {"IAMT", 'N', 13, 2}},
                              "ACT+CONTRA"))
            return false;
        // ACT is the side letter and CONTRA the padded account.
        for (const auto& [k, amount] : g.contra) {
            if (!xb::dbAppend()) return false;
            xb::fieldPut("ACT", xb::Value::str(k.substr(0, 1)));
            xb::fieldPut("CONTRA", xb::Value::str(k.substr(1)));
            xb::fieldPut("IAMT", xb::Value::num(amount, 2));
        }
        xb::dbCommit();
    }
    if (o.slots) {
        const std::vector<std::string>&sl = classNames("SL_"), &pu = classNames("PU_");
        const struct {
            const char* name;
            const std::vector<std::string>& fields;
            size_t from;
        } tables[] = {{"bsumm", slotNames(), 0}, {"csumm", sl, 0}, {"dsumm", pu, 72}};
        for (const auto& t : tables) {
            if (!openSummaryTable(t.name, amountsLayout(t.fields), "SUMMREC")) return false;
            for (size_t i = 0; i < g.rows.size(); ++i) {
                const Row& r = g.rows[i];
                // The 60-name table reads the slot values. The class tables read the class values
                // from 0 (sales) or 72 (purchases). SUMMREC is i+1 because tsumm was just filled
                // in the order of g.rows.
                const double* values = t.fields.size() == 60 ? r.slots.data() : r.classes.data() + t.from;
                if (!putAmounts(uint32_t(i + 1), t.fields, values)) return false;
            }
            xb::dbCommit();
        }
    }
    return true;
}

// Resets the state and opens the day totals and, for cost-centre heads, the settlements. It reads
// the group heads, then gathers sales, purchases and vouchers. dealerCumulatives comes last
// because it walks every row made.
void Gatherer::run() {
    g_ = Gathered{};
    g_.options = o_;
    // The party's day totals the charges' cumulative amounts read, open for the whole run.
    const areas::OpenIfNeeded totals("cash1", "cde1");
    // The settlements that hold the cost-centre shares, open for the whole run.
    std::unique_ptr<areas::OpenIfNeeded> settled;
    if (o_.head == '6') settled = std::make_unique<areas::OpenIfNeeded>("bpaid", "bpaid1", "bpaid2");
    // The charge groups' codes: code-book rows "v" by their slot.
    {
        areas::Keep keep;
        if (keep.select("sysfirm")) {
            keep.keep(xb::currentArea());
            xb::dbSetOrder(1);
            xb::dbSeek(xb::Value::str("v"), 1);
            for (; !xb::eof() && xb::left(ftext("VN"), 1) == "v"; xb::dbSkip()) {
                // The slot comes from VV1's first character. The group head is the last character
                // of the trimmed VN.
                const int slot = std::atoi(xb::left(ftext("VV1"), 1).c_str());
                if (slot >= 1 && slot <= 3) g_.groupHeads[size_t(slot - 1)] = xb::right(xb::rtrim(ftext("VN")), 1);
            }
        }
    }
    // A side is skipped when it is not wanted or its mode is 2. Vouchers also run when only the
    // cash report is wanted.
    if (o_.wantSales && o_.sales != 2) bills(false);
    if (o_.wantPurchases && o_.purchases != 2) bills(true);
    if ((o_.wantVouchers && o_.vouchers != 2) || o_.cash) vouchers();
    dealerCumulatives();
}

// ' ' and '0' never match. Otherwise it returns the slot (1 to 3) of the first group head equal to
// the letter.
int Gatherer::groupSlot(char group) const {
    for (size_t i = 0; i < g_.groupHeads.size(); ++i)
        if (group != ' ' && group != '0' && g_.groupHeads[i] == std::string(1, group)) return int(i) + 1;
    return 0;
}

}  // namespace

const std::vector<std::string>& rowFields() {
    static const std::vector<std::string> f = makeFields();
    return f;
}

// Maps a field name to its index in Row::v, built once. An unknown name aborts the program.
size_t field(const char* name) {
    static const std::map<std::string, size_t> at = [] {
        std::map<std::string, size_t> m;
        for (size_t i = 0; i < rowFields().size(); ++i) m.emplace(rowFields()[i], i);
        return m;
    }();
    const auto it = at.find(name);
    if (it == at.end()) std::abort();
    return it->second;
}

const Gathered& gathered() { return state(); }

// Months 1 to 3 give QTR-IV and months 4 to 6 give QTR-I. Example: month 5 gives (5-1)/3 = 1, so
// QTR-I. Out-of-range months give empty text.
std::string quarterLabel(int month) {
    if (month < 1 || month > 12) return {};
    static const char* const kLabels[] = {"QTR-IV", "QTR-I", "QTR-II", "QTR-III"};
    return kLabels[(month - 1) / 3];
}

// '0' keys by the day with a slashed name. '1' keys by month with day "00", named by the month
// abbreviation, an apostrophe and the year. '3' keys by quarter, "10000000" to "40000000".
LineKey dateLine(char line, const std::string& ymd) {
    switch (line) {
    case '0':
        return {ymd, reg::slashed(ymd)};
    case '1': {
        const int m = monthOf(ymd);
        return {xb::left(ymd, 6) + "00",
                m >= 1 && m <= 12 ? std::string(kMonths[m - 1]) + "'" + xb::left(ymd, 4) : std::string()};
    }
    case '3': {
        static const char* const kNames[] = {"IV-Qtr.", "I-Qtr.", "II-Qtr.", "III-Qtr."};
        static const char* const kKeys[] = {"40000000", "10000000", "20000000", "30000000"};
        const int m = monthOf(ymd);
        if (m < 1 || m > 12) return {"00000000", ""};
        return {kKeys[(m - 1) / 3], kNames[(m - 1) / 3]};
    }
    default:
        return {"00000000", ""};
    }
}

// Splits the amount in proportion to the weights, and the last share takes the remainder so the
// shares sum exactly to the amount. A zero total splits evenly. Example: 90 over weights 1 and 2
// gives 30, then 90 - 30 = 60.
std::vector<double> spread(double amount, const std::vector<double>& weights) {
    std::vector<double> shares(weights.size(), 0.0);
    if (weights.empty()) return shares;
    double total = 0;
    for (double w : weights) total += w;
    double given = 0;
    for (size_t i = 0; i + 1 < weights.size(); ++i) {
        shares[i] = total != 0 ? amount * weights[i] / total : amount / double(weights.size());
        given += shares[i];
    }
    shares.back() = amount - given;
    return shares;
}

// Gathers into the shared state, shows a wait message, writes the work tables, and returns the
// number of rows gathered.
size_t gather(const Options& o) {
    Gatherer g(o);
    g.run();
    WARN(23, "Loading files ! please wait");
    writeRows(state());
    return state().rows.size();
}

// Closes each work table that is open, then selects the caller's area again unless it was one of
// them.
void closeWorkTables() {
    const int caller = xb::currentArea();
    bool callerClosed = false;
    for (const char* name : kWorkTables)
        if (const int a = xb::areaOf(name)) {
            xb::dbSelectArea(a);
            xb::dbCloseArea();
            callerClosed = callerClosed || a == caller;
        }
    if (caller && !callerClosed) xb::dbSelectArea(caller);
}

// Compares YYYYMMDD text. Empty text means the period is accepted.
std::string periodFault(const std::string& from, const std::string& to, const std::string& yearStart,
                        const std::string& yearEnd) {
    if (from < yearStart || from > yearEnd || to < yearStart || to > yearEnd) return "Beyond the financial year:";
    if (to < from) return "Last date exeeds the start date";
    return {};
}

}  // namespace kx::sum

namespace kx {

// Finds the commission rule for an item and waiter in fixcomm, trying the four keys below in
// order; the first match wins. Method "0" pays rate per unit; any other method pays rate percent
// of the amount. Example: method "0", rate 2 and qty 5 give 10; otherwise rate 2 on an amount of
// 500 gives 10. With no match, all outputs stay zero or empty.
void COMMCALC(const std::string& item, const std::string& waiter, double qty, double amount, double& rate,
              std::string& method, double& commission) {
    rate = 0;
    method.clear();
    commission = 0;
    areas::Keep keep;
    if (!xb::areaOf("fixcomm")) {
        // Opened shared on first use and kept for the rest of the run.
        const int caller = xb::currentArea();
        xb::dbSelectArea(0);
        const bool ok = openTable(0, folders::xdi() + "\\fixcomm", "fixcomm");
        if (caller) xb::dbSelectArea(caller);
        if (!ok) return;
    }
    if (!keep.select("fixcomm")) return;
    keep.keep(xb::currentArea());
    const std::string code = xb::alltrim(item), letter = xb::left(xb::alltrim(waiter), 1);
    const std::string itemName = reg::lookUp("product", code, "IIN");
    const std::string waiterName = reg::lookUp("sysfirm", "a" + letter, "VV");
    // The item key is the name's first 5 characters plus the code, padded to 10. The waiter key is
    // the name's first 8 characters plus "a" and the letter. Each key takes a "0" prefix when
    // specific, and "1" with ten asterisks when any.
    const std::string itemKey = xb::padr(xb::padr(xb::left(itemName, 5), 5) + code, 10);
    const std::string waiterKey = xb::padr(xb::padr(xb::left(waiterName, 8), 8) + "a" + letter, 10);
    const std::string all(10, '*');
    // This item and this waiter, this item and any waiter, any item and this waiter, any and any.
    const std::string wanted[] = {"0" + itemKey + "0" + waiterKey, "0" + itemKey + "1" + all,
                                  "1" + all + "0" + waiterKey, "1" + all + "1" + all};
    std::map<std::string, std::pair<double, std::string>> rules;
    xb::dbSetOrder(0);
    // Every rule is read on each call, in natural order.
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        if (xb::deleted()) continue;
        const std::string k = xb::padr(ftext("ITMFIX"), 1) + xb::padr(ftext("ITMCODE"), 10) +
                              xb::padr(ftext("WTRFIX"), 1) + xb::padr(ftext("WTRCODE"), 10);
        // emplace keeps the first record for a duplicate key.
        rules.emplace(k, std::make_pair(fnum("RATE"), xb::alltrim(ftext("METHOD"))));
    }
    for (const std::string& w : wanted) {
        const auto it = rules.find(w);
        if (it == rules.end()) continue;
        rate = it->second.first;
        method = it->second.second;
        commission = xb::roundHalfAway(method == "0" ? qty * rate : amount * rate / 100, 2);
        return;
    }
}

}  // namespace kx
