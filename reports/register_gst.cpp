// The GST block of the registers.
#include "reports/register_gst.h"

#include <cmath>
#include <cstdio>
#include <memory>

#include "core/fields.h"
#include "core/taxheads.h"
#include "core/workareas.h"
#include "print/gststates.h"
#include "reports/register_vars.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"

namespace kx::reg {

namespace {

// Values are nudged by 1e-7 away from zero before rounding, so a half stored just below its true
// value still rounds outward. For example, 2.675 is held as 2.67499…, times 100 gives 267.4999…,
// adding the nudge and rounding gives 268, and the result is 2.68.
double round2(double v) { return std::round(v * 100 + (v >= 0 ? 1e-7 : -1e-7)) / 100; }

std::string num(double v, int width, int dec) { return xb::strNum(round2(v), width, dec); }

// The master row of an account code: its short name (else its name) and GST fields.
struct Account {
    std::string name;
    char part = ' ';
    double rate = 0;
};

// An empty code, a master table that is not open or an unknown code leaves the name blank, the
// part ' ' and the rate 0.
Account account(const std::string& code) {
    Account a;
    areas::Keep keep;
    if (code.empty() || !keep.select("master")) return a;
    keep.keep(xb::currentArea());
    xb::dbSetOrder(1);
    if (!xb::dbSeek(xb::Value::str(code), 0)) return a;
    a.name = xb::alltrim(ftext("BREIF"));
    // The name is BREIF when set, and MNE otherwise.
    if (a.name.empty()) a.name = xb::alltrim(ftext("MNE"));
    const std::string part = ftext("GSTHEAD");
    a.part = part.empty() ? ' ' : part[0];
    a.rate = fnum("MTR");
    return a;
}

// Commas are removed because headings are joined with commas into one list, and a comma inside a
// name would split it into two columns. The result is cut to 12 characters and right-aligned in
// 12.
std::string heading(const std::string& code) {
    std::string n = account(code).name;
    std::string out;
    for (char c : n)
        if (c != ',') out += c;
    return xb::padl(xb::left(out, 12), 12);
}

std::string joined(const std::vector<std::string>& parts) {
    std::string out;
    for (const std::string& p : parts) out += (out.empty() ? "" : ",") + p;
    return out;
}

// The HSN code and unit of an item: through the tax-head routines when the items stand in their
// work area, else through the items' alias wherever they are open.
void itemCodes(const std::string& item, std::string& hsn, std::string& unit) {
    // In the area-3 path, the tax-head routines supply the codes, and their "NONE" means no HSN
    // code.
    double factor = 0;
    if (xb::areaOf("product") == 3) {
        hsn = GETHSNCODE(item);
        if (hsn == "NONE") hsn.clear();
        GETUQC(item, unit, factor);
        return;
    }
    hsn.clear();
    unit.clear();
    areas::Keep keep;
    if (!keep.select("product")) return;
    keep.keep(xb::currentArea());
    xb::dbSetOrder(1);
    if (!xb::dbSeek(xb::Value::str(item), 0)) return;
    const std::string code = xb::alltrim(ftext("HSNCODE"));
    unit = xb::alltrim(ftext("UQC"));
    // The HSN code is filled only when the item's HSNCODE starts with "%" and its row is found in
    // the area table, where ANE holds the code; otherwise it stays empty while the unit is still
    // returned.
    if (xb::left(code, 1) != "%" || !keep.select("area")) return;
    keep.keep(xb::currentArea());
    xb::dbSetOrder(1);
    if (xb::dbSeek(xb::Value::str(code), 0)) hsn = xb::alltrim(ftext("ANE"));
}

// The state of a code-book letter (or of a two-digit code): code + ":" + name.
// The party's state as the registers show it: the state code ":" the name of the code-book row
// "x" + the party's state letter ("" when the code book has no such row).
std::string stateName(const std::string& letter) {
    areas::Keep keep;
    if (letter.empty() || !keep.select("sysfirm")) return {};
    keep.keep(xb::currentArea());
    xb::dbSetOrder(1);
    if (!xb::dbSeek(xb::Value::str("x" + letter), 0)) return {};
    // Only the first two characters of CHB form the state code.
    return xb::left(xb::alltrim(ftext("CHB")), 2) + ":" + xb::alltrim(ftext("VV"));
}

// The bill's place of supply as the bill prints it: the code ":" the state's name in the GST
// spelling, the code alone for a code the states table does not hold.
std::string placeOfSupply(const std::string& pos) {
    // Only the first two characters of the bill's POS are used.
    const std::string code = xb::left(pos, 2), name = gstStateName(code);
    return name.empty() ? code : code + ":" + name;
}

// A zero base gives a rate of 0 instead of dividing by zero; for example, a tax of 18 on a base of
// 100 gives 18.00.
double rateOf(double tax, double base) { return base == 0 ? 0 : round2(tax * 100 / base); }

// The print variable letter + "G" + n in two digits (n up to 50) of the bill (C), a line (D) or a
// total (B), its handle made at its first use.
const xb::Var& gstVar(char letter, int n) {
    static std::array<std::array<std::unique_ptr<xb::Var>, 51>, 3> made;
    std::unique_ptr<xb::Var>& v = made[letter == 'B' ? 0 : letter == 'C' ? 1 : 2][size_t(n)];
    if (!v) {
        char name[8];
        std::snprintf(name, sizeof name, "%cG%02d", letter, n);
        v = std::make_unique<xb::Var>(name);
    }
    return *v;
}

}  // namespace

std::string amount12(double v) { return num(v, 12, 2); }

// The per-column lists are zeroed in place, so their sizes set by start() are kept.
void GstSums::clear() {
    v.fill(0);
    std::fill(goodsAmt.begin(), goodsAmt.end(), 0);
    std::fill(goodsTax.begin(), goodsTax.end(), 0);
    std::fill(headAmt.begin(), headAmt.end(), 0);
    std::fill(headTax.begin(), headTax.end(), 0);
    tcs = tds = 0;
}

// Only a single digit from 0 to 4 gets its own label; a blank or any other value gives
// "OutState-URD".
std::string partyClassLabel(const std::string& pvat) {
    static const char* const kLabels[] = {"HomeState-RD", "OutState-RD", "U.R.D.", "Composite-Dlr", "Unique-ID"};
    const std::string p = xb::alltrim(pvat);
    if (p.size() == 1 && p[0] >= '0' && p[0] <= '4') return kLabels[p[0] - '0'];
    return "OutState-URD";
}

// Any value other than "0", "1" or "2", including a blank, is labelled "E-Commerce".
std::string supplyTypeLabel(const std::string& suplType) {
    const std::string s = xb::alltrim(suplType);
    if (s == "0") return "Intra-State";
    if (s == "1") return "InterState";
    if (s == "2") return "Export";
    return "E-Commerce";
}

// Must run before line(), because addColumn skips any column whose slot the sums do not have.
// Headings and sums follow the order of the lists passed in.
void GstBlock::start(const std::vector<std::string>& goodsHeads, const std::vector<std::string>& taxHeads) {
    goods_ = goodsHeads;
    heads_ = taxHeads;
    std::vector<std::string> g, gPairs, t, tPairs;
    for (const std::string& c : goods_) {
        g.push_back(heading(c));
        gPairs.push_back("Amount,Tax");
    }
    for (const std::string& c : heads_) {
        t.push_back(heading(c));
        tPairs.push_back("Amount,Tax");
    }
    setVar("HG31", joined(g));
    setVar("HG32", joined(gPairs));
    setVar("HG30", joined(t));
    setVar("HG33", joined(tPairs));
    for (GstSums* s : {&bill_, &group_, &report_}) {
        s->goodsAmt.assign(goods_.size(), 0);
        s->goodsTax.assign(goods_.size(), 0);
        s->headAmt.assign(heads_.size(), 0);
        s->headTax.assign(heads_.size(), 0);
        s->clear();
    }
}

// Master and customer fields are read once per party code and then served from parties_.
const GstBlock::Party& GstBlock::party(const std::string& code) {
    auto it = parties_.find(code);
    if (it != parties_.end()) return it->second;
    Party p;
    p.pvat = lookUp("master", code, "PVAT");
    p.state = stateName(lookUp("master", code, "DIST"));
    p.gstin = lookUp("customer", code, "CDL");
    p.cgm = lookUp("customer", code, "CGM");
    return parties_.emplace(code, p).first->second;
}

const GstBlock::Goods& GstBlock::goods(const std::string& code) {
    auto it = goodsHeads_.find(code);
    if (it != goodsHeads_.end()) return it->second;
    Goods g;
    // Each tax head of the goods head is kept with its part and rate, in the order taxHeads
    // returns them.
    for (const TaxHead& h : taxHeads(code)) g.heads.push_back({h.code, {h.part, h.rate}});
    double gst = 0, cessPct = 0, cessUnit = 0;
    GETTAXALL(code, "", gst, cessPct, cessUnit);
    g.rates = xb::alltrim(num(gst, 12, 2));
    // The rate text is the GST rate, followed by "+" and each cess rate that is above zero; for
    // example, 18 and 12 give "18.00+12.00".
    for (double r : {cessPct, cessUnit})
        if (r > 0) g.rates += "+" + xb::alltrim(num(r, 12, 2));
    return goodsHeads_.emplace(code, g).first->second;
}

const std::pair<std::string, std::string>& GstBlock::item(const std::string& code) {
    auto it = items_.find(code);
    if (it != items_.end()) return it->second;
    std::pair<std::string, std::string> codes;
    itemCodes(code, codes.first, codes.second);
    return items_.emplace(code, codes).first->second;
}

void GstBlock::newBill() { bill_.clear(); }

void GstBlock::newGroup() { group_.clear(); }

void GstBlock::add(int n, double amount) {
    // Every amount goes into the bill, group and report sums at once, so the three always grow
    // together and differ only by when each is cleared.
    for (GstSums* s : {&bill_, &group_, &report_}) s->v[size_t(n)] += amount;
}

void GstBlock::addColumn(std::vector<double> GstSums::*list, size_t at, double amount) {
    for (GstSums* s : {&bill_, &group_, &report_})
        if (at < (s->*list).size()) (s->*list)[at] += amount;
}

// Reads the currently selected row. It adds the bill total and its TCS and TDS to the sums, then
// sets the bill's party variables.
void GstBlock::classify(bool sales) {
    const std::string party = xb::alltrim(ftext("BSC"));
    const double total = fnum("BTOT"), tcs = fnum("TCSAMT"), tds = fnum("TDSAMT");
    const std::string pos = xb::alltrim(ftext("POS")), supl = ftext("SUPLTYPE"),
                      operatorCode = xb::alltrim(ftext("EC_OPR"));
    add(50, total);
    for (GstSums* s : {&bill_, &group_, &report_}) {
        s->tcs += tcs;
        s->tds += tds;
    }
    const Party& who = this->party(party);
    areas::Keep keep;
    auto customer = [&](const std::string& code, std::string& id) {
        id.clear();
        if (code.empty() || !keep.select("customer")) return;
        keep.keep(xb::currentArea());
        xb::dbSetOrder(1);
        if (xb::dbSeek(xb::Value::str(code), 0)) id = xb::alltrim(ftext("CDL"));
    };
    std::string state = who.state;
    setVar(gstVar('C', 40), who.gstin);
    setVar(gstVar('C', 44), who.cgm);
    setVar(gstVar('C', 48), partyClassLabel(who.pvat));
    if (sales) {
        setVar(gstVar('C', 41), supplyTypeLabel(supl));
        // The place of supply replaces the party's state when the POS code differs from the
        // state's leading code. For example, with state "27:…" and POS "24", the variable shows
        // placeOfSupply("24").
        if (!pos.empty() && pos != xb::left(state, pos.size())) state = placeOfSupply(pos);
        std::string opName, opGstin;
        if (!operatorCode.empty()) {
            // The operator's short name is used only when its MNE cannot be read from master; its
            // commas are then removed for the comma-joined output.
            opName = account(operatorCode).name;
            if (keep.select("master")) {
                keep.keep(xb::currentArea());
                xb::dbSetOrder(1);
                if (xb::dbSeek(xb::Value::str(operatorCode), 0)) opName = xb::alltrim(ftext("MNE"));
            }
            std::string noComma;
            for (char c : opName)
                if (c != ',') noComma += c;
            opName = noComma;
            customer(operatorCode, opGstin);
        }
        setVar(gstVar('C', 43), opName);
        setVar(gstVar('C', 45), opGstin);
    }
    setVar(gstVar('C', 42), state);
}

void GstBlock::blankLine() const {
    for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 9, 15, 16, 17, 18, 20, 21, 22, 23, 24}) setVar(gstVar('D', n), "");
}

void GstBlock::line(const GstLine& l, bool add) {
    const auto& [hsn, unit] = item(l.item);
    setVar(gstVar('D', 8), hsn);
    setVar(gstVar('D', 9), unit);
    // For a line with amount 100, taxb 0, cgst 9 and sgst 9: taxable is 100, allGst is 18 and
    // invoice is 118.
    const double taxable = l.amount + l.taxb;
    const double allGst = l.igst + l.sgst + l.cgst + l.cess + l.qtyCess;
    const double invoice = taxable + allGst;
    // Rate and tax variables are blanked first, so parts this goods head lacks print empty instead
    // of holding the previous line's values.
    for (int n : {1, 2, 3, 4, 5, 6, 20, 21, 22, 23, 24}) setVar(gstVar('D', n), "");
    if (add) {
        for (size_t i = 0; i < goods_.size(); ++i)
            if (goods_[i] == l.goodsHead) {
                addColumn(&GstSums::goodsAmt, i, l.amount);
                addColumn(&GstSums::goodsTax, i, allGst);
            }
    }
    const Goods& g = goods(l.goodsHead);
    // Each tax head of the line's goods head chooses the variables and sums by its part. Part '3'
    // is charged on the quantity base, not on the taxable value. A head with any other part still
    // adds the taxable value, with zero tax, to its head column.
    for (const auto& [code, kindRate] : g.heads) {
        const auto [part, rate] = kindRate;
        double tax = 0;
        double base = taxable;
        switch (part) {
        case '0':
            tax = l.igst;
            setVar(gstVar('D', 1), num(rate, 6, 2));
            setVar(gstVar('D', 2), amount12(tax));
            if (add) this->add(2, tax), this->add(8, base);
            break;
        case '1':
            tax = l.sgst;
            setVar(gstVar('D', 3), num(rate, 6, 2));
            setVar(gstVar('D', 4), amount12(tax));
            if (add) this->add(4, tax), this->add(9, base);
            break;
        case '2':
            tax = l.cgst;
            setVar(gstVar('D', 5), num(rate, 6, 2));
            setVar(gstVar('D', 6), amount12(tax));
            if (add) this->add(6, tax), this->add(10, base);
            break;
        case '3':
            tax = l.qtyCess;
            base = l.qtyBase;
            setVar(gstVar('D', 24), num(rate, 8, 2));
            setVar(gstVar('D', 23), amount12(tax));
            setVar(gstVar('D', 22), num(base, 12, 3));
            if (add) this->add(22, base), this->add(23, tax), this->add(28, tax);
            break;
        case '5':
            tax = l.cess;
            setVar(gstVar('D', 21), num(rate, 6, 2));
            setVar(gstVar('D', 20), amount12(tax));
            if (add) this->add(19, base), this->add(20, tax), this->add(28, tax);
            break;
        default:
            break;
        }
        if (add)
            for (size_t i = 0; i < heads_.size(); ++i)
                if (heads_[i] == code) {
                    addColumn(&GstSums::headAmt, i, base);
                    addColumn(&GstSums::headTax, i, tax);
                }
    }
    if (add) {
        this->add(7, taxable);
        this->add(15, invoice);
        this->add(18, allGst);
        this->add(46, l.excluded);
    }
    setVar(gstVar('D', 16), g.rates);
    setVar(gstVar('D', 7), amount12(taxable));
    setVar(gstVar('D', 15), num(invoice, 10, 2));
    // The per-unit value, including excluded amounts, is shown only when the quantity is above
    // zero.
    setVar(gstVar('D', 17), l.qty > 0 ? amount12((invoice + l.excluded) / l.qty) : std::string());
    setVar(gstVar('D', 18), amount12(allGst));
    setVar(gstVar('D', 19), amount12(l.cess + l.qtyCess));
}

// Rates are recomputed from the summed tax and base, not averaged; for example, v[2] 18 and v[8]
// 100 give 18.00. Slot 46 is shown net of TCS. Slot 47 is the bill total less the invoice value
// and the excluded amount, plus TCS.
void GstBlock::format(const GstSums& s, char letter) const {
    auto put = [&](int n, const std::string& text) { setVar(gstVar(letter, n), text); };
    for (int n : {2, 4, 6, 7, 8, 9, 10, 15, 18, 19, 20, 22, 23, 28, 50}) put(n, amount12(s.v[size_t(n)]));
    put(1, num(rateOf(s.v[2], s.v[8]), 6, 2));
    put(3, num(rateOf(s.v[4], s.v[9]), 6, 2));
    put(5, num(rateOf(s.v[6], s.v[10]), 6, 2));
    put(46, amount12(s.v[46] - s.tcs));
    put(47, num(s.v[50] - s.v[15] - s.v[46] + s.tcs, 10, 2));
    put(36, amount12(s.tcs));
    put(37, amount12(s.tds));
    std::vector<std::string> amt, tax, pairs;
    for (size_t i = 0; i < s.headAmt.size(); ++i) {
        amt.push_back(xb::alltrim(amount12(s.headAmt[i])));
        tax.push_back(xb::alltrim(amount12(s.headTax[i])));
        pairs.push_back(amt.back() + "," + tax.back());
    }
    put(30, joined(amt));
    put(31, joined(tax));
    put(32, joined(pairs));
    amt.clear(), tax.clear(), pairs.clear();
    for (size_t i = 0; i < s.goodsAmt.size(); ++i) {
        amt.push_back(xb::alltrim(amount12(s.goodsAmt[i])));
        tax.push_back(xb::alltrim(amount12(s.goodsTax[i])));
        pairs.push_back(amt.back() + "," + tax.back());
    }
    put(33, joined(amt));
    put(34, joined(tax));
    put(35, joined(pairs));
}

void GstBlock::billValues() const { format(bill_, 'C'); }

// Group and report totals share the 'B' variables, so whichever is formatted last is what they
// hold.
void GstBlock::totalValues(bool group) const { format(group ? group_ : report_, 'B'); }

}  // namespace kx::reg
