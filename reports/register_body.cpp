// The sales register through a user format: wbtemp walked group by group, the bill, line and
// total values filled and the format's bands printed.
#include <cmath>
#include <map>

#include "core/dates_text.h"
#include "core/fields.h"
#include "core/numbering.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/runstate_main.h"
#include "core/workareas.h"
#include "print/section.h"
#include "reports/register.h"
#include "reports/register_gst.h"
#include "reports/register_vars.h"
#include "runtime/dbf/dbf.h"
#include "runtime/out/printer.h"
#include "runtime/value/dates.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"

namespace kx {

namespace reg {

namespace {

std::function<void(const std::string&)> gWatcher;

}  // namespace

void setBandWatcher(std::function<void(const std::string& band)> watcher) { gWatcher = std::move(watcher); }

}  // namespace reg

namespace {

using reg::amount12;
using reg::lookUp;
using reg::setVar;
using reg::slashed;

std::string memText(const char* name) {
    const xb::Value* v = xb::findMemvar(name);
    if (!v) return {};
    if (v->isStr()) return v->s();
    if (v->isNum()) return xb::alltrim(xb::strNum(v->n(), 12, 0));
    if (v->isDate()) return v->j() ? xb::dateToDtos(v->j()) : std::string();
    return {};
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

class SalesRegister {
public:
    void run();

private:
    void band(const xb::Var& key);
    void pageBreak();
    void pageHead();
    void bill(int serial);
    void endGroup();
    void grandTotal();
    std::string groupKey() const;

    // The masters' values the bands show, read once a run.
    struct Party {
        std::string name, address, area, gstin;
    };
    const Party& party(const std::string& code);
    const std::string& itemName(const std::string& code);
    std::map<std::string, Party> parties_;
    std::map<std::string, std::string> items_;
    reg::GstBlock gst_;
    bool gstOn_ = false, noBillBand_ = false, subTotalAlways_ = false;
    int sequence_ = 0;
    bool subTotals_ = false, pageEject_ = false;
    int groupBills_ = 0, groupCount_ = 0;
    double row_ = 0;
    bool newPage_ = false;
    // Report and group totals of bills and their amounts.
    double reportTotal_ = 0, groupTotal_ = 0;
    int reportCash_ = 0, reportCredit_ = 0;
    double reportCashAmt_ = 0, reportCreditAmt_ = 0;
};

const SalesRegister::Party& SalesRegister::party(const std::string& code) {
    auto it = parties_.find(code);
    if (it != parties_.end()) return it->second;
    Party p;
    p.name = lookUp("master", code, "MNE");
    p.address = lookUp("master", code, "CA2");
    p.area = lookUp("area1", lookUp("master", code, "CA3"), "ANE");
    p.gstin = lookUp("customer", code, "CDL");
    return parties_.emplace(code, p).first->second;
}

const std::string& SalesRegister::itemName(const std::string& code) {
    auto it = items_.find(code);
    if (it != items_.end()) return it->second;
    return items_.emplace(code, lookUp("product", code, "IIN")).first->second;
}

void SalesRegister::band(const xb::Var& key) {
    const std::string k = key.text();
    if (xb::alltrim(k).empty()) return;
    if (reg::gWatcher) reg::gWatcher(k);
    PHEAD0(k, row_);
}

std::string SalesRegister::groupKey() const {
    if (sequence_ == 0 || sequence_ == 5) return ftext("BDE");
    if (sequence_ == 4 && xb::upper(xb::alltrim(rs::MVL.text())) != "K")
        return xb::left(ftext("D10Q"), 10) + ftext("D7");
    return xb::left(ftext("CNAME"), 20);
}

void SalesRegister::pageHead() {
    prs::H003.set(xb::Value::num(prs::PG.number()));
    band(prs::HDR1);
}

// A new page when the printed row passed the break row on a printer or in a text file.
void SalesRegister::pageBreak() {
    const std::string control = xb::alltrim(rs::PCONTROL.text());
    if (!(control.empty() || control == "0" || control == "1" || control == "3")) return;
    if (xb::prow() <= prs::MFBR.number()) return;
    band(prs::HDR5);
    xb::eject();
    prs::PG.set(xb::Value::num(prs::PG.number() + 1));
    pageHead();
    newPage_ = true;
}

void SalesRegister::bill(int serial) {
    pageBreak();
    setVar("C074", newPage_ ? "Y" : "N");
    newPage_ = false;
    const uint32_t rec = xb::recNo();
    const std::string bbn = ftext("BBN"), party = xb::alltrim(ftext("BSC")), date = ftext("BDE");
    const std::string series = xb::alltrim(ftext("BTI"));
    const xb::Value number = xb::fieldGet("BNK");
    const double total = fnum("BTOT");
    setVar("C001", xb::alltrim(xb::strNum(serial, 6, 0)));
    setVar("C071", xb::alltrim(xb::strNum(groupBills_, 6, 0)));
    setVar("C002", GETBILLNO(series, number));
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
    {
        areas::Keep keep;
        if (keep.select("bills")) {
            keep.keep(xb::currentArea());
            xb::dbSetOrder(1);
            xb::dbSeek(xb::Value::str(bbn), 1);
            for (; !xb::eof() && ftext("BBN") == bbn; xb::dbSkip()) {
                reg::GstLine l;
                l.item = xb::alltrim(ftext("BIC"));
                l.goodsHead = xb::alltrim(ftext("BGC"));
                l.amount = fnum("BAT");
                l.taxb = fnum("TAXB");
                l.qty = ftext("STOCK") == "1" ? 0 : fnum("BQY");
                l.igst = fnum("IGST");
                l.sgst = fnum("SGST");
                l.cgst = fnum("CGST");
                l.cess = fnum("CESS");
                l.qtyCess = fnum("QTYCESS");
                l.qtyBase = fnum("QTYBASE");
                l.excluded = fnum("BTMEXCL");
                lines.push_back(l);
                rates.push_back(fnum("BPE"));
            }
        }
    }
    for (const reg::GstLine& l : lines) names.push_back(itemName(l.item));
    std::string items;
    for (const std::string& n : names) items += (items.empty() ? "" : ",") + n;
    setVar("C326", items);
    if (gstOn_) {
        xb::dbGoTo(rec);
        gst_.newBill();
        gst_.classify(true);
        for (const reg::GstLine& l : lines) gst_.line(l, true);
        gst_.billValues();
    }
    if (!noBillBand_) band(prs::HDR3);
    for (size_t i = 0; i < lines.size(); ++i) {
        const reg::GstLine& l = lines[i];
        setVar("D301", xb::alltrim(xb::strNum(double(i + 1), 4, 0)));
        setVar("D302", names[i]);
        setVar("D303", xb::strNum(l.qty, 12, 3));
        setVar("D304", xb::strNum(rates[i], 12, 2));
        setVar("D305", amount12(l.amount));
        if (gstOn_) gst_.line(l, false);
        band(prs::HDR4);
    }
    xb::dbGoTo(rec);
}

void SalesRegister::endGroup() {
    if (groupBills_ == 0) return;
    if (subTotals_) {
        if (groupBills_ > 1 || pageEject_ || noBillBand_ || subTotalAlways_) {
            setVar("B001", "**Sub Total**");
            setVar("B050", amount12(groupTotal_));
            if (gstOn_) gst_.totalValues(true);
            band(prs::HDR2);
        } else {
            xb::qout("");
        }
    }
    if (pageEject_) {
        band(prs::HDR5);
        xb::eject();
        prs::PG.set(xb::Value::num(prs::PG.number() + 1));
        pageHead();
    }
    groupBills_ = 0;
    groupTotal_ = 0;
}

void SalesRegister::grandTotal() {
    setVar("B001", "Grand Total");
    setVar("B050", amount12(reportTotal_));
    setVar("B006", xb::alltrim(xb::strNum(reportCash_, 8, 0)));
    setVar("B007", amount12(reportCashAmt_));
    setVar("B008", xb::alltrim(xb::strNum(reportCredit_, 8, 0)));
    setVar("B009", amount12(reportCreditAmt_));
    if (gstOn_) gst_.totalValues(false);
    band(prs::HDR2);
}

void SalesRegister::run() {
    sequence_ = int(xb::findMemvar("MSEQ") && xb::findMemvar("MSEQ")->isNum() ? xb::findMemvar("MSEQ")->n() : 0);
    subTotals_ = memText("MSEQ1") == "1";
    pageEject_ = subTotals_ && memText("MSEQ2") == "1";
    const std::string head = bandText(prs::HDR1.text()), totals = bandText(prs::HDR2.text());
    gstOn_ = head.find("HG01") != std::string::npos;
    noBillBand_ = head.find("H069") != std::string::npos;
    subTotalAlways_ = totals.find("B348") != std::string::npos;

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
        std::string n = lookUp("master", goods[i], "BREIF");
        if (n.empty()) n = lookUp("master", goods[i], "MNE");
        char name[8];
        std::snprintf(name, sizeof name, "H%03zu", 6 + i);
        setVar(name, xb::padl(xb::left(n, 12), 12));
    }
    if (gstOn_) gst_.start(goods, reg::list("ABTC"));

    areas::Keep keep;
    if (!keep.select("wbtemp")) return;
    keep.keep(xb::currentArea());
    row_ = xb::prow();
    pageHead();
    std::string current;
    int serial = 0;
    bool first = true;
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        if (xb::left(ftext("BBN"), 1) == "*") continue;
        const std::string g = groupKey();
        if (first || g != current) {
            if (!first) endGroup();
            first = false;
            current = g;
            ++groupCount_;
            setVar("BD59", xb::alltrim(xb::strNum(groupCount_, 6, 0)));
            if (gstOn_) gst_.newGroup();
        }
        ++groupBills_;
        bill(++serial);
    }
    if (!first) endGroup();
    if (!pageEject_) grandTotal();
}

}  // namespace

void REPO011() {
    SalesRegister r;
    r.run();
}

}  // namespace kx
