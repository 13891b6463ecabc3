// The sales and purchase registers through a user format: wbtemp walked group by group, the bill, line and
// total values filled and the format's bands printed.
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>

#include "accounts/fifo.h"
#include "accounts/godown.h"
#include "accounts/settlement.h"
#include "core/dates_text.h"
#include "core/fields.h"
#include "core/numbering.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/runstate_main.h"
#include "core/taxheads.h"
#include "core/workareas.h"
#include "print/bodies.h"
#include "print/section.h"
#include "reports/register.h"
#include "reports/register_charges.h"
#include "reports/register_gst.h"
#include "reports/register_values.h"
#include "reports/register_vars.h"
#include "runtime/dbf/dbf.h"
#include "runtime/out/printer.h"
#include "runtime/value/dates.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "runtime/vars/procs.h"
#include "ui/picklist.h"
#include "ui/ui.h"

namespace kx {

namespace reg {

namespace {

std::function<void(const std::string&)> gWatcher;

}  // namespace

void setBandWatcher(std::function<void(const std::string& band)> watcher) { gWatcher = std::move(watcher); }

void watchBand(const std::string& band) {
    if (gWatcher) gWatcher(band);
}

// The text of every line of a band, in upper case, for the codes the body looks for.
std::string bandText(const std::string& key) {
    std::string out;
    if (xb::alltrim(key).empty()) return out;
    areas::Keep keep;
    if (!keep.select("chforms")) return out;
    keep.keep(xb::currentArea());
    xb::dbSetOrder(1);
    xb::dbSeek(xb::Value::str(key), 1);
    for (; !xb::eof() && xb::left(ftext("NN"), key.size()) == key; xb::dbSkip())
        out += xb::upper(ftext("ND1")) + "\n" + xb::upper(ftext("NZERO1")) + "\n";
    return out;
}

void RegisterPages::band(const std::string& key) {
    if (xb::alltrim(key).empty()) return;
    if (row_ < 0) row_ = xb::prow();
    watchBand(key);
    PHEAD0(key, row_);
}

void RegisterPages::head() {
    prs::H003.set(xb::Value::num(prs::PG.number()));
    band(prs::HDR1.text());
}

void RegisterPages::newPage() {
    band(prs::HDR5.text());
    xb::eject();
    prs::PG.set(xb::Value::num(prs::PG.number() + 1));
    head();
}

bool RegisterPages::breakIfDue() {
    const std::string control = xb::alltrim(rs::PCONTROL.text());
    if (!(control.empty() || control == "0" || control == "1" || control == "3")) return false;
    if (xb::prow() <= prs::MFBR.number()) return false;
    newPage();
    return true;
}

std::string billNumberHere(bool purchase) {
    const xb::Value number = xb::fieldGet("BNK");
    if (!purchase) return GETBILLNO(xb::alltrim(ftext("BTI")), number);
    const std::string series = xb::alltrim(ftext("BNK2")), n = xb::alltrim(xb::strNum(number.n(), 10, 0));
    return series.empty() || series == "%%" ? n : series + "-" + n;
}

}  // namespace reg

namespace {

using reg::amount12;
using reg::bandText;
using reg::lookUp;
using reg::memText;
using reg::setVar;
using reg::slashed;

// The entry of a list kept in first-met order for the group, added when missing.
template <class T>
T& entryOf(std::vector<T>& list, const std::string& group) {
    auto it = std::find_if(list.begin(), list.end(), [&](const T& x) { return x.group == group; });
    if (it == list.end()) it = list.insert(list.end(), T{group});
    return *it;
}

// The name of a group coded in area1 (its code when it has none).
std::string groupTitle(const std::string& code) {
    const std::string name = code.empty() ? std::string() : lookUp("area1", code, "ANE");
    return name.empty() ? code : name;
}

class RegisterBody {
public:
    explicit RegisterBody(bool purchase) : purchase_(purchase) {}
    void run();

private:
    void band(const xb::Var& key);
    void pageBreak();
    void bill(int serial);
    void endGroup(bool more);
    void grandTotal();
    std::string groupKey() const;
    std::string billNumber() const;
    void lineTaxes(reg::GstLine& l, WalkFields& f);
    void payments(const std::string& bbn, const std::string& date, double total);
    // The scheme routine's payment rows of a purchase, printed through the line band.
    struct SchemePayment {
        std::string voucher, date;
        double amount = 0, settled = 0, days = 0, qty = 0, rate = 0, earned = 0;
    };
    static std::vector<SchemePayment> schemePaymentRows();
    void schemePaymentValues(const std::vector<SchemePayment>& payments, size_t i);
    void balances(const std::string& party, const std::string& date, const std::string& bbn, double total);
    void interest(const std::string& bbn, const std::string& party, const std::string& date, double total);
    std::string purchasesOfDate(const std::string& date);
    void chargeValues(const reg::ChargeSums& s, char letter, const char* slots) const;
    void chargeSummary(const reg::ChargeSums& s);
    using RowValues = std::vector<std::pair<std::string, std::string>>;
    void extraRows(const std::vector<RowValues>& rows);

    // The masters' values the bands show, read once a run.
    struct Party {
        std::string name, address, area, gstin;
    };
    const Party& party(const std::string& code);
    const std::string& itemName(const std::string& code);
    double packOf(const std::string& code);
    const std::string& goodsName(const std::string& code);
    std::map<std::string, std::string> goodsNames_;
    std::map<std::string, double> packs_;
    std::map<std::string, Party> parties_;
    std::map<std::string, std::string> items_;
    reg::GstBlock gst_;
    WalkFields lineFields_;  // the walks over the bill's lines (one table a run)
    bool purchase_ = false;
    int goodsSide_ = 0;  // columns of the goods-head list beside the lines (0 none)
    bool paymentDays_ = false, balances_ = false, interest_ = false, purchaseNumbers_ = false;
    double groupInterest_ = 0, reportInterest_ = 0;
    // Bottom charges: wanted by the format, their side list's columns beside the lines, the summary
    // rows of the totals, the class from the head's class list, rows kept out of the total left out.
    bool charges_ = false, chargeRows_ = false, chargeByList_ = false, skipNoCharge_ = false;
    int chargeSide_ = 0;
    reg::ChargeSums groupCharges_, reportCharges_;
    std::map<char, std::string> classNames_;
    std::string separator_ = " ";
    // The bill's extra rows through the bill band: its VAT summary (the first row in the bill band
    // itself with C300), its cost per item group, its margin tax per line.
    bool vatRows_ = false, vatFirstInBill_ = false, costRows_ = false, marginRows_ = false;
    std::set<std::string> billCodes_;  // the bill's values, blank on the extra rows
    double groupMargin_ = 0, reportMargin_ = 0;
    std::map<std::string, char> taxKinds_;  // GST kind of a tax head
    std::set<std::string> balanced_;        // parties whose dated balance was read
    bool centres_ = false;                  // purchase lines out of stock show their cost centres (C342)
    // Sales item columns (H067 in the page head): the items of S_ITEM, each bill's quantities of
    // them in C282; none when the item list is full.
    bool itemColumns_ = false;
    std::vector<std::string> columnItems_;
    // Purchase lots: their rows through the summary band (F001..F016), their values in the bill
    // and line bands (C451..C455, D395..D407).
    bool lotRows_ = false, lotValues_ = false;
    // The scheme rows of a purchase: asked by the format, the missing routine told once a run.
    bool schemes_ = false, schemeTold_ = false, schemesOn_ = false;
    // The second item-group list beside the lines and its number of columns (0 none).
    int groupSide_ = 0;
    // Purchase totals by party type and class ("f" + party type + class), kept in wtemp.
    std::map<std::string, double> typeTotals_;
    void addTypeTotal(const std::string& party, char cls, double amount);
    void writeTypeTotals() const;
    void lotSummary(const std::vector<std::vector<body::Lot>>& lots);
    void groupHeadings(const std::vector<std::string>& goods);
    bool gstOn_ = false, noBillBand_ = false, subTotalAlways_ = false;
    int sequence_ = 0;
    bool subTotals_ = false, pageEject_ = false;
    int groupBills_ = 0, groupCount_ = 0;
    std::string groupDate_;
    reg::RegisterPages pages_;
    bool newPage_ = false;
    // Report and group totals of bills and their amounts.
    double reportTotal_ = 0, groupTotal_ = 0;
    int reportCash_ = 0, reportCredit_ = 0;
    double reportCashAmt_ = 0, reportCreditAmt_ = 0;
};

const RegisterBody::Party& RegisterBody::party(const std::string& code) {
    auto it = parties_.find(code);
    if (it != parties_.end()) return it->second;
    Party p;
    p.name = lookUp("master", code, "MNE");
    p.address = lookUp("master", code, "CA2");
    p.area = lookUp("area1", lookUp("master", code, "CA3"), "ANE");
    p.gstin = lookUp("customer", code, "CDL");
    return parties_.emplace(code, p).first->second;
}

const std::string& RegisterBody::itemName(const std::string& code) {
    auto it = items_.find(code);
    if (it != items_.end()) return it->second;
    return items_.emplace(code, lookUp("product", code, "IIN")).first->second;
}

// The short name of a goods head (its name when it has none).
const std::string& RegisterBody::goodsName(const std::string& code) {
    auto it = goodsNames_.find(code);
    if (it != goodsNames_.end()) return it->second;
    std::string n = lookUp("master", code, "BREIF");
    if (n.empty()) n = lookUp("master", code, "MNE");
    return goodsNames_.emplace(code, n).first->second;
}

// Units a pack of an item (1 when not set).
double RegisterBody::packOf(const std::string& code) {
    auto it = packs_.find(code);
    if (it != packs_.end()) return it->second;
    double n = 0;
    areas::Keep keep;
    if (keep.select("product")) {
        keep.keep(xb::currentArea());
        xb::dbSetOrder(1);
        if (xb::dbSeek(xb::Value::str(code), 0)) n = fnum("NT2");
    }
    return packs_.emplace(code, n > 0 ? n : 1).first->second;
}

void RegisterBody::band(const xb::Var& key) { pages_.band(key.text()); }

std::string RegisterBody::groupKey() const {
    if (sequence_ == 0 || sequence_ == 5) return ftext("BDE");
    if (purchase_) return xb::left(ftext("CNAME"), 10) + ftext("BSC");
    if (sequence_ == 4 && xb::upper(xb::alltrim(rs::MVL.text())) != "K")
        return xb::left(ftext("D10Q"), 10) + ftext("D7");
    return xb::left(ftext("CNAME"), 20);
}

std::string RegisterBody::billNumber() const { return reg::billNumberHere(purchase_); }

// A line's GST parts: the sale lines keep them in fields of their own; the purchase lines keep the
// tax of the first tax head in BAX and of the second in BAX1, read by each head's GST kind.
void RegisterBody::lineTaxes(reg::GstLine& l, WalkFields& f) {
    if (!purchase_) {
        l.igst = f.num("IGST");
        l.sgst = f.num("SGST");
        l.cgst = f.num("CGST");
        l.cess = f.num("CESS");
        l.qtyCess = f.num("QTYCESS");
        return;
    }
    GstAmounts g;
    auto addKind = [&](const std::string& head, double tax) {
        if (tax == 0 || head.empty()) return;
        auto it = taxKinds_.find(head);
        if (it == taxKinds_.end()) it = taxKinds_.emplace(head, (lookUp("master", head, "GSTHEAD") + " ")[0]).first;
        g.add(it->second, tax);
    };
    addKind(f.trim("BTC"), f.num("BAX"));
    addKind(f.trim("BTC1"), f.num("BAX1"));
    l.igst += g.igst;
    l.sgst += g.sgst;
    l.cgst += g.cgst;
    l.cess += g.cess;
    l.qtyCess += g.qtyCess;
}

namespace {

// The date of a settling entry: a voucher's own date, else the date its key ends with (the
// century digit taken from the firm's first date).
std::string settledOn(const std::string& tvr) {
    if (!tvr.empty() && tvr[0] == 'T') {
        areas::Keep keep;
        if (keep.select("trans")) {
            keep.keep(xb::currentArea());
            xb::ordSetFocus("tvr");
            if (xb::dbSeek(xb::Value::str(tvr), 1) && ftext("TVR") == tvr) return ftext("TDE");
        }
    }
    const std::string year = xb::alltrim(memText("DATE1"));
    if (tvr.size() < 8 || year.empty()) return {};
    return year.substr(0, 1) + tvr.substr(tvr.size() - 7);
}

// The settlements of a bill (kind "A" sale, "B" purchase) in date order.
std::vector<reg::Payment> settlements(const std::string& kind, const std::string& bbn, bool vouchersOnly) {
    std::vector<reg::Payment> out;
    std::vector<std::string> entries;
    {
        areas::Keep keep;
        if (!keep.select("bpaid")) return out;
        keep.keep(xb::currentArea());
        xb::ordSetFocus("bpaid2");
        const std::string key = kind + bbn;
        xb::dbSeek(xb::Value::str(key), 1);
        for (; !xb::eof() && ftext("BILLCODE") + ftext("BBN") == key; xb::dbSkip()) {
            const std::string tvr = ftext("TVR");
            if (vouchersOnly && xb::left(tvr, 1) != "T") continue;
            entries.push_back(tvr);
            out.push_back({std::string(), fnum("TAT")});
        }
    }
    for (size_t i = 0; i < out.size(); ++i) out[i].date = settledOn(entries[i]);
    std::stable_sort(out.begin(), out.end(),
                     [](const reg::Payment& a, const reg::Payment& b) { return a.date < b.date; });
    return out;
}

}  // namespace

namespace {

// The cost-centre text of a purchase line from its cost-centre rows ("P" + bill key + line in the
// settlements, the centre a code of the list of trucks and cost centres).
std::string lineCentres(const std::string& bbn, const std::string& ent) {
    std::vector<reg::CentreShare> shares;
    areas::Keep keep;
    if (!keep.select("bpaid")) return {};
    keep.keep(xb::currentArea());
    xb::ordSetFocus("bpaid1");
    const std::string key = "P" + bbn + ent;
    xb::dbSeek(xb::Value::str(key), 1);
    for (; !xb::eof() && ftext("TVR") + ftext("ENT") == key; xb::dbSkip()) {
        if (xb::deleted()) continue;
        const std::string code = xb::alltrim(ftext("BBN0"));
        std::string name = code.empty() ? std::string() : lookUp("area", code, "ANE");
        shares.push_back({name.empty() ? code : name, fnum("TAT")});
    }
    return reg::centreText(shares);
}

// The lot values of a line: its lot numbers joined by ",", the quantity and pieces of its lots,
// the manufacturing and expiry dates of the first.
struct LineLots {
    std::string numbers, made, expiry;
    double qty = 0, pieces = 0;
};

// A date kept in the lot's dates ("yyyymmdd" twice) from at, shown as a date; blank when the row
// holds other details there.
std::string lotDate(const std::string& dates, size_t at) {
    if (dates.size() < at + 8) return {};
    const std::string d = dates.substr(at, 8);
    if (!std::all_of(d.begin(), d.end(), [](char c) { return c >= '0' && c <= '9'; })) return {};
    return DTFORMAT(d);
}

LineLots lineLots(const std::vector<body::Lot>& lots) {
    LineLots l;
    for (const body::Lot& lot : lots) {
        l.numbers += (l.numbers.empty() ? "" : ",") + lot.number;
        l.qty += lot.qty;
        l.pieces += lot.pieces;
    }
    if (!lots.empty()) {
        l.made = lotDate(lots.front().dates, 0);
        l.expiry = lotDate(lots.front().dates, 8);
    }
    return l;
}

// The lot values under five codes from first on (C451.. of the bill, D395.. of a line).
void setLotValues(char letter, int first, const LineLots* l) {
    const std::string values[] = {l ? l->numbers : std::string(),
                                  l && !l->numbers.empty() ? xb::alltrim(xb::strNum(l->qty, 12, 3)) : std::string(),
                                  l && !l->numbers.empty() ? xb::alltrim(xb::strNum(l->pieces, 8, 0)) : std::string(),
                                  l ? l->made : std::string(), l ? l->expiry : std::string()};
    char name[8];
    for (int i = 0; i < 5; ++i) {
        std::snprintf(name, sizeof name, "%c%03d", letter, first + i);
        setVar(name, values[i]);
    }
}

}  // namespace

// Weighted days of payment and the unpaid remainder of the bill.
void RegisterBody::payments(const std::string& bbn, const std::string& date, double total) {
    const reg::PaymentDays p = reg::paymentDays(date, total, settlements(purchase_ ? "B" : "A", bbn, false));
    setVar("C094", xb::alltrim(xb::strNum(p.days, 12, 2)));
    setVar("C095", xb::alltrim(xb::strNum(p.unpaid, 12, 2)));
}

// The party's balance before and after the bill: its balance up to the bill date, with this and
// the later credit bills of the party on that date taken back.
void RegisterBody::balances(const std::string& party, const std::string& date, const std::string& bbn, double total) {
    double later = 0;
    {
        areas::Keep keep;
        if (keep.select("btemp")) {
            keep.keep(xb::currentArea());
            xb::ordSetFocus("bsc");
            xb::dbSeek(xb::Value::str(party), 1);
            for (; !xb::eof() && xb::alltrim(ftext("BSC")) == party; xb::dbSkip())
                if (ftext("BDE") == date && ftext("BBN") >= bbn && xb::left(ftext("BBN"), 1) != "*" &&
                    ftext("BCE") != "1")
                    later += fnum("BTOT");
        }
    }
    const double before = BALS(party, date) + later;
    balanced_.insert(party);
    const double after = ftext("BCE") == "1" ? before : before - total;
    setVar("C082", reg::crDr(before));
    setVar("C083", reg::crDr(after));
}

// The interest of a late-paid purchase bill over the party's slabs (or the default slabs).
void RegisterBody::interest(const std::string& bbn, const std::string& party, const std::string& date, double total) {
    const std::vector<reg::Payment> paid = settlements("B", bbn, true);
    std::string end = paid.empty() ? memText("MIDATE") : paid.front().date;
    if (end.empty()) end = memText("MDATE2");
    const reg::Interest in = reg::purchaseInterest(total, date, xb::alltrim(ftext("Q8")), end, interestSlabsOf(party));
    for (const char* n : {"C383", "C384", "C385", "C386", "C387", "C388", "C389", "C390", "C391", "C392", "C393",
                          "C394", "C395", "C396", "STR1", "STR2"})
        setVar(n, "");
    char name[8];
    for (size_t i = 0; i < in.parts.size() && i < 3; ++i) {
        const reg::InterestPart& p = in.parts[i];
        std::snprintf(name, sizeof name, "C%03zu", 383 + i);
        setVar(name, xb::strNum(p.rate, 6, 2));
        if (i > 0) {
            std::snprintf(name, sizeof name, "C%03zu", 385 + i);
            setVar(name, xb::alltrim(xb::strNum(p.after, 4, 0)));
        }
        std::snprintf(name, sizeof name, "C%03zu", 388 + i);
        setVar(name, xb::strNum(p.perDay, 8, 2));
        std::snprintf(name, sizeof name, "C%03zu", 391 + i);
        setVar(name, xb::strNum(p.days, 4, 0));
        std::snprintf(name, sizeof name, "C%03zu", 394 + i);
        setVar(name, xb::strNum(p.amount, 10, 2));
    }
    if (!in.parts.empty()) {
        const reg::InterestPart& p = in.parts.back();
        const std::string perDay = xb::alltrim(xb::strNum(p.perDay, 8, 2)),
                          amount = xb::alltrim(xb::strNum(p.amount, 10, 2));
        setVar("STR1", "Interest Rt (" + std::to_string(in.parts.size()) +
                           "):" + xb::alltrim(xb::strNum(p.rate, 6, 2)) + " % per " + std::to_string(p.periodDays) +
                           " days = " + perDay + " per day i.e. Rs." + amount);
        setVar("STR2", "    i.e. Rs." + amount + " for " + std::to_string(p.days) + " days");
    }
    setVar("C397", xb::strNum(in.total, 10, 2));
    groupInterest_ += in.total;
    reportInterest_ += in.total;
}

// The purchase bills of the date linked into sales, as runs of series-number texts.
std::string RegisterBody::purchasesOfDate(const std::string& date) {
    std::vector<reg::BillNumber> numbers;
    areas::Keep keep;
    if (!keep.select("pbtemp")) return {};
    keep.keep(xb::currentArea());
    xb::ordSetFocus("pbde");
    xb::dbSeek(xb::Value::str(date), 1);
    for (; !xb::eof() && ftext("BDE") == date; xb::dbSkip()) {
        if (ftext("VP") != "1" || xb::left(ftext("BBN"), 1) == "*") continue;
        std::string series = xb::alltrim(ftext("BNK2"));
        if (series == "%%") series.clear();
        numbers.push_back({series, long(fnum("BNK"))});
    }
    std::stable_sort(numbers.begin(), numbers.end(), [](const reg::BillNumber& a, const reg::BillNumber& b) {
        return a.series != b.series ? a.series < b.series : a.number < b.number;
    });
    return reg::numberRuns(numbers);
}

// The charges of a level: the sums by taxability (059-061), the class amounts and names in the
// order of the class lists (215-217, 218-220) and the reporting slots' amounts, bases and
// cumulative amounts (slots 01-10, 11-20, 21-30).
void RegisterBody::chargeValues(const reg::ChargeSums& s, char letter, const char* slots) const {
    char name[16];
    for (int i = 0; i < 3; ++i) {
        std::snprintf(name, sizeof name, "%c%03d", letter, 59 + i);
        setVar(name, amount12(s.byTaxability[i]));
    }
    const char* const lists[] = {"ABGC2A", "ABGC2B", "ABGC2C"};
    for (int i = 0; i < 3; ++i) {
        std::string values, names;
        for (const std::string& cls : reg::list(lists[i])) {
            if (cls.empty()) continue;
            const auto it = s.classes.find(cls[0]);
            const auto named = classNames_.find(cls[0]);
            const double net = it == s.classes.end() ? 0 : it->second.net;
            const std::string label = named == classNames_.end() ? cls : named->second;
            // The purchase lists name each class met beside its amount.
            if (!purchase_)
                values += (values.empty() ? "" : separator_) + amount12(net);
            else if (net != 0)
                values += "{" + label + " : " + xb::alltrim(amount12(net)) + "}  ";
            names += (names.empty() ? "" : separator_) + label;
        }
        std::snprintf(name, sizeof name, "%c%03d", letter, 215 + i);
        setVar(name, values);
        std::snprintf(name, sizeof name, "%c%03d", letter, 218 + i);
        setVar(name, names);
    }
    for (int i = 0; i < 10; ++i) {
        const reg::ChargeSums::Sum& slot = s.slots[size_t(i)];
        const double values[] = {slot.net, slot.base, slot.cumulative};
        for (int k = 0; k < 3; ++k) {
            std::snprintf(name, sizeof name, "%s%02d", slots, 1 + i + 10 * k);
            setVar(name, amount12(values[k]));
        }
    }
}

// The charge rows of a sub-total or the grand total through the summary band: one a class met,
// its label, amount, base and cumulative amount.
void RegisterBody::chargeSummary(const reg::ChargeSums& s) {
    if (!chargeRows_) return;
    for (const auto& [cls, sum] : s.classes) {
        const auto named = classNames_.find(cls);
        setVar("F354", std::string(1, cls) + ":" + (named == classNames_.end() ? std::string() : named->second));
        setVar("F355", amount12(sum.net));
        setVar("F356", amount12(sum.base));
        setVar("F357", amount12(sum.cumulative));
        band(prs::HDR6);
    }
}

// Rows of the bill printed through the bill band after it: each shows its own values, the bill's
// other values blank; the bill's values are back afterwards.
void RegisterBody::extraRows(const std::vector<RowValues>& rows) {
    if (rows.empty()) return;
    std::vector<std::pair<std::string, std::string>> saved;
    for (const std::string& code : billCodes_)
        if (const xb::Value* v = xb::findMemvar(code); v && v->isStr()) {
            saved.emplace_back(code, v->s());
            setVar(code, "");
        }
    for (const RowValues& row : rows) {
        for (const auto& [name, value] : row) setVar(name, value);
        band(prs::HDR3);
        for (const auto& [name, value] : row) setVar(name, "");
    }
    for (const auto& [name, value] : saved) setVar(name, value);
}

// The purchase columns' headings: column n named by the group-head row of the code book ("v" +
// letter) whose head sequence is n, else by its goods head's short name (H006..H011 the first
// six columns, H067..H070 the next four).
void RegisterBody::groupHeadings(const std::vector<std::string>& goods) {
    std::map<char, std::string> named;
    {
        areas::Keep keep;
        if (keep.select("sysfirm")) {
            keep.keep(xb::currentArea());
            xb::dbSetOrder(0);
            for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
                if (xb::deleted() || xb::left(ftext("VN"), 1) != "v") continue;
                const std::string seq = xb::alltrim(ftext("VV1"));
                if (!seq.empty()) named.emplace(seq[0], xb::left(xb::alltrim(ftext("VV")), 12));
            }
        }
    }
    char code[16];
    for (int n = 1; n <= 10; ++n) {
        const auto it = named.find(n < 10 ? char('0' + n) : '\0');
        std::string name = it != named.end()              ? it->second
                           : size_t(n - 1) < goods.size() ? goodsName(goods[size_t(n - 1)])
                                                          : std::string();
        std::snprintf(code, sizeof code, "H%03d", n <= 6 ? 5 + n : 60 + n);
        setVar(code, name.empty() ? std::string() : xb::padl(xb::left(name, 12), 12));
    }
}

// A purchase amount into the totals by party type and class.
void RegisterBody::addTypeTotal(const std::string& party, char cls, double amount) {
    const std::string type = xb::left(xb::padr(lookUp("customer", party, "CA7"), 1), 1);
    typeTotals_["f" + type + std::string(1, cls)] += amount;
}

// The totals by party type and class into wtemp of the work folder, one row a key.
void RegisterBody::writeTypeTotals() const {
    const int caller = xb::currentArea();
    if (!openWorkTable("wtemp", {{"BBN", 'C', 7, 0}, {"BTOT", 'N', 13, 2}}, "wtemp", "BBN")) return;
    for (const auto& [key, total] : typeTotals_) {
        if (!xb::dbAppend()) break;
        xb::fieldPut("BBN", xb::Value::str(key));
        xb::fieldPut("BTOT", xb::Value::num(total, 2));
    }
    xb::dbCommit();
    xb::dbCloseArea();
    if (caller) xb::dbSelectArea(caller);
}

// The lot rows of the bill's lines through the summary band: item, lot number, lot text,
// quantity, pieces, manufacturing and expiry dates, godown.
void RegisterBody::lotSummary(const std::vector<std::vector<body::Lot>>& lots) {
    char name[16];
    for (const std::vector<body::Lot>& line : lots)
        for (const body::Lot& l : line) {
            const std::string godown = l.godown.empty() ? std::string() : lookUp("area1", l.godown, "ANE");
            const std::string values[] = {itemName(l.item),
                                          l.number,
                                          l.name,
                                          xb::alltrim(xb::strNum(l.qty, 12, 3)),
                                          xb::alltrim(xb::strNum(l.pieces, 8, 0)),
                                          lotDate(l.dates, 0),
                                          lotDate(l.dates, 8),
                                          godown.empty() ? l.godown : godown};
            for (int i = 0; i < 16; ++i) {
                std::snprintf(name, sizeof name, "F%03d", 1 + i);
                setVar(name, i < 8 ? values[i] : std::string());
            }
            band(prs::HDR6);
        }
}

void RegisterBody::pageBreak() {
    if (pages_.breakIfDue()) newPage_ = true;
}

void RegisterBody::bill(int serial) {
    // The bill's values are the ones set until its band prints.
    const bool extra = vatRows_ || costRows_ || marginRows_;
    auto recorder = extra ? std::make_unique<reg::VarRecorder>() : nullptr;
    pageBreak();
    setVar("C074", newPage_ ? "Y" : "N");
    newPage_ = false;
    const uint32_t rec = xb::recNo();
    const std::string bbn = ftext("BBN"), party = xb::alltrim(ftext("BSC")), date = ftext("BDE");
    const std::string series = xb::alltrim(ftext(purchase_ ? "BNK2" : "BTI"));
    const xb::Value number = xb::fieldGet("BNK");
    const double total = fnum("BTOT");
    const bool voucher = xb::left(bbn, 1) == "T";
    setVar("C001", xb::alltrim(xb::strNum(serial, 6, 0)));
    setVar("C071", xb::alltrim(xb::strNum(groupBills_, 6, 0)));
    setVar("C002", billNumber());
    setVar("C003", DTFORMAT(date));
    setVar("C439", slashed(date));
    setVar("C440", series);
    setVar("C441", xb::alltrim(xb::strNum(number.n(), 10, 0)));
    const std::string bce = ftext("BCE");
    std::string kind = bce == "1" ? "Cash" : ftext("BCE1") == "1" ? "Pending" : "Credit";
    if (ftext("EPMTFLAG") == "1") kind = "E-PMT";
    setVar("C004", kind);
    const Party& who = this->party(party);
    std::string name = who.name;
    if (name == "*C" || name == "**") name = xb::alltrim(ftext("CNAME"));
    setVar("C005", name);
    setVar("C006", who.address);
    setVar("C072", who.area);
    setVar("C088", party);
    setVar("C442", who.gstin.empty() ? "00000000000" : who.gstin);
    if (purchase_) {
        setVar("CG49", ftext("REVERSE") != "0" && !xb::alltrim(ftext("REVERSE")).empty() ? "Y" : "N");
        setVar("C087", voucher ? xb::alltrim(xb::strNum(fnum("QYTOT"), 12, 3)) : std::string());
    }
    if (paymentDays_) payments(bbn, date, total);
    std::vector<SchemePayment> schemePayments;
    if (schemesOn_) {
        // The scheme routine reads the bill from the current header row.
        xb::Value supplier = xb::Value::str(party), on = xb::Value::str(date), key = xb::Value::str(bbn),
                  earned = xb::Value::num(0, 2);
        xb::ArgList args;
        for (xb::Value* v : {&supplier, &on, &key, &earned}) args.addRef(*v);
        xb::callProc("HIKE1E", std::move(args));
        setVar("C294", xb::strNum(earned.isNum() ? earned.n() : 0, 10, 2));
        schemePayments = schemePaymentRows();
    }
    if (balances_) balances(party, date, bbn, total);
    if (interest_) interest(bbn, party, date, total);
    setVar("C054", xb::strNum(total, std::fabs(total) > 9999999 ? 11 : 10, 2));
    if (bce == "1") {
        ++reportCash_;
        reportCashAmt_ += total;
    } else {
        ++reportCredit_;
        reportCreditAmt_ += total;
    }
    reportTotal_ += total;
    groupTotal_ += total;

    // The lines: once to add them up for the bill's values, once more as each line band prints.
    std::vector<reg::GstLine> lines;
    std::vector<std::string> names;
    std::vector<double> rates;
    std::vector<bool> kept;
    std::vector<std::string> entries;
    std::vector<double> vatTaxes;
    std::vector<double> billQty;  // each line's quantity as billed
    double discount = 0;
    if (!voucher) {
        areas::Keep keep;
        if (keep.select(purchase_ ? "pbills" : "bills")) {
            keep.keep(xb::currentArea());
            xb::dbSetOrder(1);
            xb::dbSeek(xb::Value::str(bbn), 1);
            WalkFields& f = lineFields_;
            for (; !xb::eof() && f.text("BBN") == bbn; xb::dbSkip()) {
                reg::GstLine l;
                l.item = f.trim("BIC");
                l.goodsHead = f.trim("BGC");
                l.amount = f.num("BAT");
                l.taxb = f.num("TAXB");
                l.qty = f.text("STOCK") == "1" ? 0 : f.num("BQY");
                billQty.push_back(f.num("BQY"));
                lineTaxes(l, f);
                l.qtyBase = f.num("QTYBASE");
                l.excluded = f.num("BTMEXCL");
                lines.push_back(l);
                entries.push_back(f.text("ENT"));
                vatTaxes.push_back(f.num("BAX") + f.num("BVAT"));
                rates.push_back(f.num("BPE"));
                kept.push_back(f.text("STOCK") != "1");
                const std::string rateType = f.trim("BSD1");
                if (f.num("BSD") != 0)
                    discount += reg::lineDiscount(
                        rateType, f.num("BQY"), f.num("BPE"), f.num("BSD"),
                        rateType.empty() || rateType == "0" || rateType == "1" || rateType == "2" ? 1 : packOf(l.item));
            }
        }
    }
    // The bottom charges by class: the bill's values, the group's and the report's sums.
    std::vector<reg::BillCharge> charges;
    if (purchase_ && !charges_ && !voucher)
        charges = reg::billCharges(purchase_, bbn, party, date, skipNoCharge_, chargeByList_);
    if (charges_ && !voucher) {
        charges = reg::billCharges(purchase_, bbn, party, date, skipNoCharge_, chargeByList_);
        reg::ChargeSums billSums;
        for (const reg::BillCharge& c : charges) {
            classNames_.emplace(c.cls, c.name);
            billSums.add(c);
            groupCharges_.add(c);
            reportCharges_.add(c);
        }
        chargeValues(billSums, 'C', "CE");
    }
    // A purchase adds its bottom rows (a voucher row its amount) into the totals by party type
    // and class.
    if (purchase_) {
        if (voucher) addTypeTotal(party, (ftext("HDF3") + " ")[0], total);
        for (const reg::BillCharge& c : charges) addTypeTotal(party, c.cls, c.net);
    }
    std::vector<std::vector<body::Lot>> lots;
    std::vector<LineLots> lineLotValues;
    if (lotRows_ || lotValues_)
        for (const std::string& e : entries) {
            lots.push_back(body::lotsOf("p" + bbn + e));
            lineLotValues.push_back(lineLots(lots.back()));
        }
    if (lotValues_) setLotValues('C', 451, lineLotValues.empty() ? nullptr : &lineLotValues.front());
    for (const reg::GstLine& l : lines) names.push_back(itemName(l.item));
    std::string items;
    for (const std::string& n : names) items += (items.empty() ? "" : ",") + n;
    setVar("C326", items);
    if (itemColumns_) {
        std::string quantities;
        for (const std::string& code : columnItems_) {
            double q = 0;
            for (size_t i = 0; i < lines.size(); ++i)
                if (lines[i].item == code) q += billQty[i];
            quantities += xb::strNum(q, 13, 3);
        }
        setVar("C282", quantities);
    }
    setVar("C068", amount12(discount));
    if (purchase_) setVar("C206", kept.empty() || kept.front() ? "Y" : "N");
    if (centres_) setVar("C342", kept.empty() || kept.front() ? std::string() : lineCentres(bbn, entries.front()));
    if (gstOn_) {
        xb::dbGoTo(rec);
        gst_.newBill();
        gst_.classify(!purchase_);
        for (const reg::GstLine& l : lines) gst_.line(l, true);
        gst_.billValues();
    }
    // The extra rows: the VAT summary by VAT group of the items, the cost of each item group, the
    // margin tax of each line.
    const bool gstTax = xb::alltrim(rs::F_GSTSYS.text()) == "1";
    auto lineTax = [&](size_t i) {
        const reg::GstLine& l = lines[i];
        return gstTax ? l.igst + l.sgst + l.cgst + l.cess + l.qtyCess : vatTaxes[i];
    };
    std::vector<double> costs(lines.size(), 0);
    if ((costRows_ || marginRows_) && !purchase_)
        for (size_t i = 0; i < lines.size(); ++i) {
            double value = 0, qty = 0;
            std::string text;
            FIFOCOST(lines[i].item, stockHeadOf(lines[i].goodsHead), "x", bbn, entries[i], value, text, qty);
            costs[i] = value;
        }
    std::vector<RowValues> vat, cost, margin;
    if (vatRows_) {
        struct Vat {
            std::string group;
            double taxable = 0, tax = 0, qty = 0, bulk = 0;
        };
        std::vector<Vat> groups;
        for (size_t i = 0; i < lines.size(); ++i) {
            const reg::GstLine& l = lines[i];
            const std::string g = lookUp("product", l.item, "VATG");
            Vat& v = entryOf(groups, g);
            const double bulk = std::atof(lookUp("product", l.item, "IGP6").c_str());
            v.taxable += l.amount + l.taxb;
            v.tax += lineTax(i);
            v.qty += l.qty;
            v.bulk += l.qty * (bulk > 0 ? bulk : 1);
        }
        for (const Vat& v : groups) {
            RowValues row{{"C292", groupTitle(v.group)},
                          {"C293", amount12(v.taxable)},
                          {"C443", xb::strNum(v.qty, 12, 3)},
                          {"C444", xb::strNum(v.bulk, 12, 3)},
                          {"C445", amount12(v.taxable + v.tax)}};
            if (!purchase_) row.emplace_back("C294", amount12(v.tax));
            vat.push_back(std::move(row));
        }
    }
    if (costRows_) {
        struct Cost {
            std::string group;
            double amount = 0, cost = 0;
        };
        std::vector<Cost> groups;
        for (size_t i = 0; i < lines.size(); ++i) {
            Cost& c = entryOf(groups, lookUp("product", lines[i].item, "IGP3"));
            c.amount += lines[i].amount;
            c.cost += costs[i];
        }
        for (const Cost& c : groups) {
            cost.push_back({{"CF01", groupTitle(c.group)},
                            {"CF02", amount12(c.amount)},
                            {"CF03", amount12(c.cost)},
                            {"CF04", amount12(c.amount - c.cost)}});
        }
    }
    double billMargin = 0;
    if (marginRows_ && !purchase_) {
        for (size_t i = 0; i < lines.size(); ++i) {
            std::vector<reg::RateAbate> heads;
            for (const TaxHead& h : taxHeads(lines[i].goodsHead)) heads.push_back({h.rate, h.abate});
            const reg::MarginTax m = reg::marginTax(lines[i].amount + lines[i].taxb, lineTax(i), costs[i], heads);
            billMargin += m.higher;
            margin.push_back({{"CD58", reg::marginText(names[i], m)}});
        }
        groupMargin_ += billMargin;
        reportMargin_ += billMargin;
    }
    setVar("CD59", amount12(billMargin));
    for (const char* n : {"C292", "C293", "C443", "C444", "C445", "CF01", "CF02", "CF03", "CF04", "CD58"})
        setVar(n, "");
    if (!purchase_) setVar("C294", "");
    if (vatFirstInBill_ && !vat.empty()) {
        for (const auto& [code, value] : vat.front()) setVar(code, value);
        vat.erase(vat.begin());
    }
    billCodes_.clear();
    if (recorder)
        for (const std::string& n : recorder->names())
            if (!n.empty() && n[0] == 'C') billCodes_.insert(n);
    recorder.reset();
    if (!noBillBand_) band(prs::HDR3);
    if (!noBillBand_) {
        extraRows(vat);
        extraRows(cost);
        extraRows(margin);
    }
    // The goods heads of the bill beside its lines: one row a line band, the bands going on
    // while the list has rows.
    struct Side {
        std::string head;
        double amount = 0, tax = 0, taxable = 0, qty = 0;
    };
    std::vector<Side> side;
    if (goodsSide_ > 0)
        for (const reg::GstLine& l : lines) {
            auto it = std::find_if(side.begin(), side.end(), [&](const Side& x) { return x.head == l.goodsHead; });
            if (it == side.end()) it = side.insert(side.end(), Side{l.goodsHead});
            it->amount += l.amount;
            it->tax += l.igst + l.sgst + l.cgst + l.cess + l.qtyCess;
            it->taxable += l.amount + l.taxb;
            it->qty += l.qty;
        }
    // The bill's charges by class beside its lines: label, amount, base, rate, cumulative amount
    // and the cumulative amount before the bill, as many columns as the format asks.
    struct ChargeRow {
        reg::BillCharge first;
        double net = 0, base = 0, cumulative = 0;
    };
    std::vector<ChargeRow> chargeSide;
    if (chargeSide_ > 0)
        for (const reg::BillCharge& c : charges) {
            auto it = std::find_if(chargeSide.begin(), chargeSide.end(),
                                   [&](const ChargeRow& x) { return x.first.cls == c.cls; });
            if (it == chargeSide.end()) it = chargeSide.insert(chargeSide.end(), ChargeRow{c});
            it->net += c.net;
            it->base += c.base;
            it->cumulative = c.cumulative;
        }
    // The second item-group list beside the lines: per item group of the bill, quantity, amount
    // and packs, as many columns as the format asks.
    struct GroupRow {
        std::string group;
        double qty = 0, amount = 0, packs = 0;
    };
    std::vector<GroupRow> groupSide;
    if (groupSide_ > 0)
        for (const reg::GstLine& l : lines) {
            std::string g = lookUp("product", l.item, "IIG1");
            if (g.empty()) g = lookUp("product", l.item, "IGP5");
            GroupRow& r = entryOf(groupSide, g);
            r.qty += l.qty;
            r.amount += l.amount;
            r.packs += l.qty / packOf(l.item);
        }
    const size_t rows =
        std::max({lines.size(), side.size(), chargeSide.size(), groupSide.size(), schemePayments.size()});
    for (size_t i = 0; i < rows; ++i) {
        if (i < lines.size()) {
            const reg::GstLine& l = lines[i];
            setVar("D301", xb::alltrim(xb::strNum(double(i + 1), 4, 0)));
            setVar("D302", names[i]);
            setVar("D303", xb::strNum(l.qty, 12, 3));
            setVar("D304", xb::strNum(rates[i], 12, 2));
            setVar("D305", amount12(l.amount));
            if (purchase_) {
                setVar("D327", kept[i] ? "Y" : "N");
                setVar("C206", kept[i] ? "Y" : "N");
                if (centres_) setVar("C342", kept[i] ? std::string() : lineCentres(bbn, entries[i]));
            }
            if (lotValues_) setLotValues('D', 395, &lineLotValues[i]);
            if (gstOn_) gst_.line(l, false);
        } else {
            for (const char* n : {"D301", "D302", "D303", "D304", "D305", "D327"}) setVar(n, "");
            if (lotValues_) setLotValues('D', 395, nullptr);
            if (gstOn_) gst_.blankLine();
        }
        if (groupSide_ > 0) {
            const bool have = i < groupSide.size();
            setVar("D346", have ? groupTitle(groupSide[i].group) : std::string());
            const GroupRow g = have ? groupSide[i] : GroupRow{};
            setVar("D347", have ? xb::strNum(g.qty, 12, 3) : std::string());
            setVar("D348", have && groupSide_ > 1 ? amount12(g.amount) : std::string());
            setVar("D349", have && groupSide_ > 2 ? xb::strNum(g.packs, 12, 3) : std::string());
        }
        if (goodsSide_ > 0) {
            // Name, then as many value columns as the format asks: amount, tax, taxable value,
            // quantity, amount with tax.
            const bool have = i < side.size();
            setVar("D331", have ? goodsName(side[i].head) : std::string());
            const double values[] = {have ? side[i].amount : 0, have ? side[i].tax : 0, have ? side[i].taxable : 0,
                                     have ? side[i].qty : 0, have ? side[i].amount + side[i].tax : 0};
            for (int c = 0; c < 5; ++c) {
                char code[16];
                std::snprintf(code, sizeof code, "D%03d", 332 + c);
                setVar(code, have && c < goodsSide_ ? (c == 3 ? xb::strNum(values[c], 12, 3) : amount12(values[c]))
                                                    : std::string());
            }
        }
        if (chargeSide_ > 0) {
            const bool have = i < chargeSide.size();
            setVar("D354",
                   have ? reg::chargeLabel(chargeSide[i].first, lookUp("master", chargeSide[i].first.head, "MNE"))
                        : std::string());
            const ChargeRow c = have ? chargeSide[i] : ChargeRow{};
            const double values[] = {c.net, c.base, c.base != 0 ? c.net * 100 / c.base : 0, c.cumulative,
                                     c.cumulative - c.net};
            for (int k = 0; k < 5; ++k) {
                char code[16];
                std::snprintf(code, sizeof code, "D%03d", 355 + k);
                setVar(code, have && k < chargeSide_ ? (k == 2 ? xb::strNum(values[k], 6, 2) : amount12(values[k]))
                                                     : std::string());
            }
        }
        if (schemes_) schemePaymentValues(schemePayments, i);
        band(prs::HDR4);
    }
    if (lotRows_) lotSummary(lots);
    xb::dbGoTo(rec);
}

// The payment rows of the bill's scheme values in tcbills (as the scheme routine left them), in
// their order: the paying document's series and number, date and amount, the part of the bill it
// settled, its days and what it earned.
std::vector<RegisterBody::SchemePayment> RegisterBody::schemePaymentRows() {
    std::vector<SchemePayment> out;
    areas::Keep keep;
    if (!keep.select("tcbills")) return out;
    keep.keep(xb::currentArea());
    xb::dbSetOrder(0);
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        if (xb::deleted() || ftext("SCHT") != "P") continue;
        SchemePayment p;
        const OpenDocument doc = documentInfo(ftext("TVR"), ftext("ENT"));
        if (!xb::alltrim(doc.tvr).empty())
            p.voucher = xb::alltrim(doc.series) + "-" + xb::alltrim(xb::strNum(doc.number, 10, 0));
        p.amount = doc.amount;
        p.date = xb::alltrim(ftext("DPAY"));
        p.settled = fnum("SCHB");
        p.days = fnum("PDY");
        p.qty = fnum("SCHQ");
        p.rate = fnum("SCHR");
        p.earned = fnum("SCHA");
        out.push_back(p);
    }
    return out;
}

// The line band's payment values (D002 to D011) of row i; blank past the last payment.
void RegisterBody::schemePaymentValues(const std::vector<SchemePayment>& payments, size_t i) {
    const bool have = i < payments.size();
    const SchemePayment p = have ? payments[i] : SchemePayment{};
    const auto put = [&](const char* code, const std::string& value) { setVar(code, have ? value : std::string()); };
    put("D002", xb::alltrim(xb::strNum(double(i + 1), 4, 0)));
    put("D003", p.voucher);
    put("D004", p.date.empty() ? std::string() : DTFORMAT(p.date));
    put("D005", amount12(p.amount));
    put("D006", amount12(p.settled));
    put("D007", xb::alltrim(xb::strNum(p.days, 6, 0)));
    put("D008", i + 1 == payments.size() ? "Y" : "");
    put("D009", xb::strNum(p.qty, 12, 3));
    put("D010", xb::strNum(p.rate, 9, 4));
    put("D011", amount12(p.earned));
}

void RegisterBody::endGroup(bool more) {
    if (groupBills_ == 0) return;
    if (subTotals_) {
        if (groupBills_ > 1 || pageEject_ || noBillBand_ || subTotalAlways_) {
            setVar("B001", "**Sub Total**");
            setVar("B050", amount12(groupTotal_));
            if (interest_) setVar("B397", xb::strNum(groupInterest_, 10, 2));
            if (purchaseNumbers_) setVar("B100", purchasesOfDate(groupDate_));
            if (gstOn_) gst_.totalValues(true);
            setVar("BD58", amount12(groupMargin_));
            if (charges_) {
                chargeValues(groupCharges_, 'B', "BE");
                chargeSummary(groupCharges_);
            }
            band(prs::HDR2);
        } else {
            xb::qout("");
        }
    }
    if (pageEject_ && more) {
        pages_.newPage();
    }
    groupBills_ = 0;
    groupTotal_ = 0;
    groupCharges_.clear();
    groupMargin_ = 0;
    groupInterest_ = 0;
}

void RegisterBody::grandTotal() {
    setVar("B001", "Grand Total");
    setVar("B050", amount12(reportTotal_));
    setVar("B006", xb::alltrim(xb::strNum(reportCash_, 8, 0)));
    setVar("B007", amount12(reportCashAmt_));
    setVar("B008", xb::alltrim(xb::strNum(reportCredit_, 8, 0)));
    setVar("B009", amount12(reportCreditAmt_));
    if (interest_) setVar("B397", xb::strNum(reportInterest_, 10, 2));
    if (purchaseNumbers_) setVar("B100", "");
    if (gstOn_) gst_.totalValues(false);
    setVar("BD58", amount12(reportMargin_));
    if (charges_) {
        chargeValues(reportCharges_, 'B', "BE");
        chargeSummary(reportCharges_);
    }
    band(prs::HDR2);
}

void RegisterBody::run() {
    sequence_ = int(xb::findMemvar("MSEQ") && xb::findMemvar("MSEQ")->isNum() ? xb::findMemvar("MSEQ")->n() : 0);
    subTotals_ = memText("MSEQ1") == "1";
    pageEject_ = subTotals_ && memText("MSEQ2") == "1";
    const std::string head = bandText(prs::HDR1.text()), totals = bandText(prs::HDR2.text());
    gstOn_ = head.find("HG01") != std::string::npos;
    noBillBand_ = head.find("H069") != std::string::npos;
    subTotalAlways_ = totals.find("B348") != std::string::npos;
    // The codes that only switch a feature print blank.
    for (const char* code :
         {"HG01", "H062", "H063", "H065", "H066", "H067", "H069", "H071", "H072", "B348", "B100", "C201",
          "C222", "C224", "C226", "C228", "C354", "C230", "C232", "C234", "C236", "HM02", "H070", "C300"})
        if (!xb::findMemvar(code)) setVar(code, "");
    const std::string billBand = bandText(prs::HDR3.text());
    auto holds = [](const std::string& text, std::initializer_list<const char*> codes) {
        for (const char* c : codes)
            if (text.find(c) != std::string::npos) return true;
        return false;
    };
    paymentDays_ = holds(billBand, {"C094", "C095"});
    const std::string lineBand = bandText(prs::HDR4.text()), summaryBand = bandText(prs::HDR6.text());
    if (holds(billBand, {"C354"})) {
        chargeSide_ = 1;
        const char* const widths[] = {"C230", "C232", "C234", "C236"};
        for (int w = 0; w < 4; ++w)
            if (billBand.find(widths[w]) != std::string::npos) chargeSide_ = w + 2;
    }
    chargeRows_ = holds(summaryBand, {"F354"});
    charges_ = chargeSide_ > 0 || chargeRows_ || holds(lineBand, {"D354"}) ||
               holds(billBand + totals,
                     {"C059", "C060", "C061", "C215", "C216", "C217", "C218", "C219", "C220", "CE0", "CE1", "CE2",
                      "CE3",  "B059", "B060", "B061", "B215", "B216", "B217", "BE0",  "BE1",  "BE2", "BE3"});
    chargeByList_ = head.find("H071") != std::string::npos;
    vatFirstInBill_ = holds(billBand, {"C300"});
    // In the purchase body C294 is the total of the bill's scheme rows, not a VAT row's tax.
    vatRows_ = vatFirstInBill_ || holds(billBand, {"C292", "C293", "C443", "C444", "C445"}) ||
               (!purchase_ && holds(billBand, {"C294"}));
    schemes_ = purchase_ && holds(billBand + lineBand, {"C294", "D002", "D003", "D004", "D005", "D006", "D007", "D008",
                                                        "D009", "D010", "D011"});
    if (schemes_) {
        // The scheme rows and payments come from the scheme routine, for edition "A" with the
        // cash-discount schemes on (a CASHD of "0", "N" or false turns them off); without the
        // routine they print blank and the rest of the register prints.
        for (const char* code :
             {"C294", "D002", "D003", "D004", "D005", "D006", "D007", "D008", "D009", "D010", "D011"})
            setVar(code, "");
        const xb::Value* cashd = xb::findMemvar("CASHD");
        const std::string off = cashd && cashd->isStr() ? xb::upper(xb::alltrim(cashd->s())) : std::string();
        const bool schemesOn = xb::upper(xb::left(xb::alltrim(rs::MVL.text()), 1)) == "A" &&
                               !(cashd && ((cashd->isLogic() && !cashd->l()) || off == "0" || off == "N"));
        schemesOn_ = schemesOn && xb::findProc("HIKE1E");
        if (schemesOn && !schemesOn_ && !schemeTold_) {
            WARN(23, "Incomplete Module :HIKE1E");
            schemeTold_ = true;
        }
    }
    costRows_ = holds(billBand, {"CF01", "CF02", "CF03", "CF04"});
    marginRows_ = !purchase_ && (head.find("H070") != std::string::npos || holds(billBand, {"CD58"}));
    skipNoCharge_ = head.find("H066") != std::string::npos;
    if (head.find("HM02") != std::string::npos) separator_ = ",";
    if (holds(billBand, {"C201"})) {
        goodsSide_ = 1;
        const char* const widths[] = {"C222", "C224", "C226", "C228"};
        for (int w = 0; w < 4; ++w)
            if (billBand.find(widths[w]) != std::string::npos) goodsSide_ = w + 2;
    }
    // The purchase body reads C082 as the truck column, not as a balance.
    balances_ = !purchase_ && holds(billBand, {"C082", "C083"});
    interest_ = purchase_ && head.find("H072") != std::string::npos;
    purchaseNumbers_ = !purchase_ && (sequence_ == 0 || sequence_ == 5) && totals.find("B100") != std::string::npos;
    centres_ = purchase_ && xb::alltrim(rs::I_COSTC.text()) == "1" && holds(billBand + lineBand, {"C342"});
    auto holdsNumbered = [](const std::string& text, char letter, int from, int to) {
        char code[8];
        for (int n = from; n <= to; ++n) {
            std::snprintf(code, sizeof code, "%c%03d", letter, n);
            if (text.find(code) != std::string::npos) return true;
        }
        return false;
    };
    lotRows_ = purchase_ && holdsNumbered(summaryBand, 'F', 1, 16);
    lotValues_ = purchase_ && (holdsNumbered(billBand, 'C', 451, 455) || holdsNumbered(lineBand, 'D', 395, 407));
    if (holds(billBand, {"C344"})) {
        groupSide_ = 1;
        const char* const widths[] = {"C367", "C372"};
        for (int w = 0; w < 2; ++w)
            if (billBand.find(widths[w]) != std::string::npos) groupSide_ = w + 2;
    }
    if (purchase_) {
        // Codes of the purchase format that have no value of their own print blank, as do the lot
        // codes the bill does not fill.
        const std::pair<const char*, std::pair<int, int>> blank[] = {
            {"C", {90, 90}},   {"C", {98, 100}},  {"C", {244, 260}}, {"C", {271, 274}}, {"C", {378, 379}},
            {"C", {402, 403}}, {"C", {410, 410}}, {"D", {362, 364}}, {"D", {378, 378}}, {"B", {233, 237}},
            {"B", {271, 274}}, {"B", {291, 291}}, {"C", {451, 455}}, {"D", {395, 407}}, {"F", {1, 16}}};
        char code[8];
        for (const auto& [letter, range] : blank)
            for (int n = range.first; n <= range.second; ++n) {
                std::snprintf(code, sizeof code, "%s%03d", letter, n);
                if (!xb::findMemvar(code)) setVar(code, "");
            }
    }
    std::vector<std::string> extra;
    if (paymentDays_ || interest_) extra = {"bpaid", "trans"};
    if (centres_ && extra.empty()) extra.push_back("bpaid");
    if (lotRows_ || lotValues_) extra.push_back("packing");
    if (charges_ || purchase_) extra.push_back("cash1");  // a purchase's bottom rows go into wtemp
    if (interest_) extra.push_back("irate");
    if (purchaseNumbers_) extra.push_back("pbtemp");
    reg::RegisterTables tables(extra);

    // The page head.
    setVar("H001", xb::alltrim(rs::CN.text()));
    setVar("H002", xb::alltrim(rs::CN1.text()));
    setVar("H004", slashed(memText("MDATE1")));
    setVar("H005", slashed(memText("MDATE2")));
    setVar("H059", xb::alltrim(rs::SAL_F.text()));
    setVar("H062", slashed(xb::dateToDtos(xb::today())));
    const std::string firmGstin = xb::alltrim(rs::CN3.text());
    setVar("HG04", firmGstin);
    std::string firmState;
    if (firmGstin.size() >= 2) {
        areas::Keep keep;
        if (keep.select("sysfirm")) {
            keep.keep(xb::currentArea());
            xb::dbSetOrder(0);
            for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
                if (xb::left(ftext("VN"), 1) == "x" &&
                    xb::left(xb::alltrim(ftext("CHB")), 2) == firmGstin.substr(0, 2)) {
                    firmState = firmGstin.substr(0, 2) + ":" + xb::alltrim(ftext("VV"));
                    break;
                }
        }
    }
    setVar("HG05", firmState);
    const std::vector<std::string> goods = reg::list("ABGC1");
    for (size_t i = 0; i < goods.size() && i < 5; ++i) {
        const std::string& n = goodsName(goods[i]);
        char name[8];
        std::snprintf(name, sizeof name, "H%03zu", 6 + i);
        setVar(name, xb::padl(xb::left(n, 12), 12));
    }
    if (purchase_) groupHeadings(goods);
    if (!purchase_ && head.find("H067") != std::string::npos) {
        // The item columns: 13 characters each; with 19 item pairs they do not fit across the page.
        setVar("C282", "");
        if (reg::list("ABGC1I").size() >= 19) {
            setVar("H067", "To many items, can't be printed width wise ,see summary saperately");
        } else {
            itemColumns_ = true;
            columnItems_ = reg::list("S_ITEM");
            std::string headings;
            for (const std::string& code : columnItems_) headings += xb::padl(xb::left(itemName(code), 13), 13);
            setVar("H067", headings);
        }
    }
    if (gstOn_) gst_.start(goods, reg::list("ABTC"));

    areas::Keep keep;
    if (!keep.select("wbtemp")) return;
    keep.keep(xb::currentArea());
    pages_.head();
    std::string current;
    int serial = 0;
    bool first = true;
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        if (xb::left(ftext("BBN"), 1) == "*") continue;
        const std::string g = groupKey();
        if (first || g != current) {
            if (!first) endGroup(true);
            first = false;
            current = g;
            groupDate_ = ftext("BDE");
            ++groupCount_;
            setVar("BD59", xb::alltrim(xb::strNum(groupCount_, 6, 0)));
            if (gstOn_) gst_.newGroup();
        }
        ++groupBills_;
        bill(++serial);
    }
    if (!first) endGroup(false);
    if (!pageEject_) grandTotal();
    if (purchase_) writeTypeTotals();
    // A dated balance is written into the account's closing balance: the accounts read get
    // their closing balance back.
    for (const std::string& p : balanced_) BALS(p);
}

}  // namespace

void REPO011() {
    RegisterBody r(false);
    r.run();
}

void REPO012() {
    RegisterBody r(true);
    r.run();
}

}  // namespace kx
