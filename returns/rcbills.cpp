// The bills of a period for the row-coded returns.
#include "returns/rcbills.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>

#include "core/fields.h"
#include "core/taxheads.h"
#include "core/workareas.h"
#include "returns/gstr1rows.h"
#include "runtime/dbf/dbf.h"
#include "runtime/term/screen.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "select/selection.h"
#include "ui/ui.h"

namespace kx {

using xb::Value;

bool RcLine::taxed() const {
    return std::fabs(igst) + std::fabs(cgst) + std::fabs(sgst) + std::fabs(cess) >= 0.005 || taxGroup == "4";
}

double RcBill::sign() const { return lowersTax(docType, purchase) ? -1 : 1; }

double RcBill::signedAmount(double v) const { return sign() < 0 ? -std::fabs(v) : v; }

namespace {

// What the bills read of the masters, once a run: those of every return, and the goods groups and
// the series left out of GST reports.
struct Masters : BillMasters {
    std::map<std::string, std::string> groups;  // goods head -> goods group
    std::map<std::string, bool> seriesOut;      // code-book key -> left out

    const std::string& goodsGroup(const std::string& head) {
        if (auto it = groups.find(head); it != groups.end()) return it->second;
        return groups[head] = xb::alltrim(GETGDSGRP(head));
    }
    // Whether the code-book row of a series ("8" + BTI, "p" + VTYPE) leaves it out of GST reports.
    bool outOfReports(const std::string& key) {
        if (auto it = seriesOut.find(key); it != seriesOut.end()) return it->second;
        bool out = false;
        areas::Keep keep;
        if (rcSelect("SYSFIRM") && xb::fieldPos("GSTREPO") > 0) {
            xb::dbSetOrder(1);
            if (xb::dbSeek(Value::str(key), 0)) {
                const std::string flag = xb::alltrim(ftext("GSTREPO"));
                out = !flag.empty() && flag != "0";
            }
        }
        return seriesOut[key] = out;
    }
};

// The line the lines table stands on.
RcLine readLine(Masters& m, bool taxFields) {
    RcLine l;
    const double base = xb::fieldGet("GSTBASE").n(), bat = xb::fieldGet("BAT").n();
    const double spread = xb::fieldPos("TAXB") > 0 ? xb::fieldGet("TAXB").n() : 0;
    const bool noBase = std::fabs(base) < 0.005;
    l.taxable = noBase ? bat : base;
    l.amount = bat;
    l.taxableWithSpread = noBase ? bat + spread : base;
    l.goods = ftext("BGC");
    m.lineTaxes(l.goods, l.taxable, taxFields).into(l);
    l.item = ftext("BIC");
    const BillItem& it = m.item(l.item);
    l.pbase = it.pbase;
    l.itc = it.itc;
    l.hsn = it.hsn;
    l.hsnText = it.text;
    l.uqc = it.uqc;
    l.qty = xb::fieldGet("BQY").n() / it.factor;
    l.goodsGroup = m.goodsGroup(l.goods);
    return l;
}

// A supplier's document number: the number alone without a series, else the series (with an
// apostrophe before one that sorts before "A"), "-" and the number.
std::string documentNumber(const std::string& seriesIn, double no) {
    std::string series = xb::alltrim(seriesIn);
    if (series == "%%") series.clear();
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0f", no);
    if (series.empty()) return buf;
    return (series < "A" ? "'" : "") + series + "-" + buf;
}

// The supplier's invoice of the purchase the headers stand on, and the document a note refers to.
void purchaseDocument(RcBill& b) {
    auto text = [](const char* f) { return xb::fieldPos(f) > 0 ? xb::alltrim(ftext(f)) : std::string(); };
    b.number = documentNumber(text("BNK2"), xb::fieldPos("BNK") > 0 ? xb::fieldGet("BNK").n() : 0);
    b.billDate = text("BNK1");
    const std::string ref = text("REF_INV");
    if (ref.empty()) return;
    if (ref[0] == '@') {
        b.refNumber = xb::alltrim(ref.substr(1, 10));
        b.refType = text("PDOCTYPE");
        b.refDate = text("REF_DT");
        return;
    }
    const uint32_t rec = xb::recNo();
    const int order = xb::indexOrd();
    xb::ordSetFocus("pbbn1");
    if (xb::indexOrd() != 0 && xb::dbSeek(Value::str(xb::left(ref, 7)), 0)) {
        b.refType = text("DOCTYPE");
        b.refDate = text("BNK1");
        b.refNumber = documentNumber(text("BNK2"), xb::fieldGet("BNK").n());
    }
    xb::dbSetOrder(order);
    xb::dbGoTo(rec);
}

// The bill the headers stand on, its lines from the lines table (alias, key order).
RcBill readBill(Masters& m, const RcFirm& firm, bool purchase) {
    RcBill b;
    b.purchase = purchase;
    BillHead().into(b);
    b.reverseCharge = purchase && xb::fieldPos("REVERSE") > 0 && xb::alltrim(ftext("REVERSE")) == "1";
    const std::string billPos = xb::fieldPos("POS") > 0 ? xb::alltrim(ftext("POS")) : std::string();
    const std::string supply = xb::fieldPos("SUPLTYPE") > 0 ? xb::alltrim(ftext("SUPLTYPE")) : std::string();
    b.supplyType = supply;
    const std::string series = purchase ? "p" + ftext("VTYPE") : "8" + ftext("BTI");
    b.seriesOutOfReports = m.outOfReports(xb::alltrim(series));
    const BillParty& p = m.party(b.partyCode);
    b.partyType = p.type;
    b.gstin = p.gstin;
    b.name = p.name;
    b.ca2 = p.ca2;
    if (purchase) purchaseDocument(b);
    b.gstinDate = p.gstinDate;
    b.partyState = m.states.code(p.state);
    b.pos = b.partyState.empty() ? firm.homeState : b.partyState;
    if (!purchase && billPos > "0" && supply == "1") b.pos = m.states.code(billPos);
    const char* lines = purchase ? "pbills" : "bills";
    const int headers = xb::currentArea();
    if (rcSelect(lines)) {
        const uint32_t rec = xb::recNo();
        const int order = xb::indexOrd();
        xb::ordSetFocus(purchase ? "pbbn" : "bbn");
        const bool taxFields = xb::fieldPos("IGST") > 0;
        for (xb::dbSeek(Value::str(b.key), 0); !xb::eof() && ftext("BBN") == b.key; xb::dbSkip())
            if (!xb::deleted()) b.lines.push_back(readLine(m, taxFields));
        // A line of the item "o0000" reports the HSN code of the bill's first other line of the
        // same goods head.
        for (RcLine& l : b.lines) {
            if (xb::alltrim(l.item) != "o0000") continue;
            for (const RcLine& o : b.lines)
                if (xb::alltrim(o.item) != "o0000" && o.goods == l.goods) {
                    l.hsn = o.hsn;
                    l.hsnText = o.hsnText;
                    l.uqc = o.uqc;
                    break;
                }
        }
        xb::dbSetOrder(order);
        xb::dbGoTo(rec);
    }
    xb::dbSelectArea(headers);
    return b;
}

}  // namespace

std::string rcVar(const char* name) {
    const Value v = xb::Var{name}.value();
    return v.isStr() ? xb::alltrim(v.s()) : std::string();
}

RcFirm rcFirm() {
    RcFirm f;
    f.gstin = rcVar("FGSTIN");
    f.homeState = f.gstin.size() >= 2 ? f.gstin.substr(0, 2) : BillStates().code(rcVar("HOMSTATE"));
    f.name = rcVar("FIRMNAME");
    return f;
}

void walkRcBills(const std::string& from, const std::string& to, const RcFirm& firm,
                 const std::function<void(const RcBill&)>& each) {
    areas::Keep keep;
    Masters m;
    // The bills of one kind picked by its choice and pick list, less BCE "2" bills and bills of
    // header total zero without lines.
    auto walk = [&](bool purchase, const char* choiceVar, const char* list, const char* what) {
        const std::string choice = rcVar(choiceVar);
        walkBillPeriod(purchase ? "pbtemp" : "btemp", purchase ? "pbde" : "bde", from, to, what, [&] {
            if (!billPicked(choice, list) || xb::alltrim(ftext("BCE")) == "2") return true;
            const RcBill b = readBill(m, firm, purchase);
            if (std::fabs(b.headerTotal) >= 0.005 || !b.lines.empty()) each(b);
            return true;
        });
    };
    if (rcSelect("btemp")) {
        MRP5XX();  // the sale bills the selection memory lets through
        walk(false, "MSALES", "31", "Processing sales bill of dated: ");
        for (const char* alias : {"btemp", "bills"})
            if (rcSelect(alias)) xb::dbClearFilter();
    }
    walk(true, "MPURCH", "32", "Processing purchase invoice of dated: ");
}

}  // namespace kx
