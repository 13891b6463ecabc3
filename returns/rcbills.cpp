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

double RcBill::sign() const {
    if (purchase) return docType == "1" ? -1 : 1;
    return docType == "1" || docType == "2" ? -1 : 1;
}

double RcBill::signedAmount(double v) const { return sign() < 0 ? -std::fabs(v) : v; }

namespace {

// The two-digit state code of a state letter of the code book, or a code as it is.
std::string stateCode(const std::string& letterOrCode, std::map<std::string, std::string>& codes) {
    const std::string s = xb::alltrim(letterOrCode);
    if (s.empty()) return s;
    if (s.size() == 2 && std::isdigit(static_cast<unsigned char>(s[0]))) return s;
    if (auto it = codes.find(s); it != codes.end()) return it->second;
    std::string code;
    areas::Keep keep;
    if (rcSelect("SYSFIRM")) {
        xb::dbSetOrder(1);
        if (xb::dbSeek(Value::str("x" + s), 0)) code = xb::left(xb::alltrim(ftext("CHB")), 2);
    }
    return codes[s] = code;
}

struct Party {
    std::string type, gstinDate, state, gstin, name, ca2;
};

struct Item {
    std::string pbase;
    bool itc = false;
    std::string hsn, text, uqc;
    double factor = 1;
};

// What the bills read of the masters, once a run.
struct Masters {
    std::map<std::string, Party> parties;
    std::map<std::string, Item> items;
    std::map<std::string, std::pair<double, std::string>> heads;  // rate, tax group
    std::map<std::string, std::string> states;                    // state letter -> code
    std::map<std::string, std::string> groups;                    // goods head -> goods group
    std::map<std::string, bool> seriesOut;                        // code-book key -> left out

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

    const Party& party(const std::string& code) {
        if (auto it = parties.find(code); it != parties.end()) return it->second;
        Party p;
        areas::Keep keep;
        if (rcSelect("master")) {
            xb::dbSetOrder(1);
            if (xb::dbSeek(Value::str(code), 0)) {
                p.type = xb::alltrim(ftext("PVAT"));
                p.gstinDate = xb::alltrim(ftext("GSTNDT"));
                p.state = xb::alltrim(ftext("DIST"));
                p.name = xb::alltrim(ftext("MNE"));
                p.ca2 = xb::alltrim(ftext("CA2"));
            }
        }
        if (rcSelect("customer")) {
            xb::dbSetOrder(1);
            if (xb::dbSeek(Value::str(code), 0)) p.gstin = xb::alltrim(ftext("CDL"));
        }
        return parties[code] = p;
    }
    const Item& item(const std::string& code) {
        if (auto it = items.find(code); it != items.end()) return it->second;
        Item i;
        areas::Keep keep;
        if (rcSelect("product")) {
            xb::dbSetOrder(1);
            if (xb::dbSeek(Value::str(xb::padr(code, 5)), 0)) {
                i.pbase = xb::alltrim(ftext("PBASE"));
                i.itc = xb::fieldPos("ITCYES") > 0 && xb::alltrim(ftext("ITCYES")) == "1";
            }
        }
        if (xb::areaOf("product") == 3) {
            i.hsn = xb::alltrim(GETHSNCODE(code, &i.text));
            if (i.hsn == "NONE") i.hsn.clear();
            GETUQC(code, i.uqc, i.factor);
            if (i.factor <= 0) i.factor = 1;
        }
        return items[code] = i;
    }
    const std::pair<double, std::string>& head(const std::string& code) {
        if (auto it = heads.find(code); it != heads.end()) return it->second;
        return heads[code] = {GETTAXRATE(code), GETTAXGRP(code)};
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
    const auto& h = m.head(l.goods);
    l.rate = h.first;
    l.taxGroup = h.second;
    if (taxFields) {
        l.igst = xb::fieldGet("IGST").n();
        l.cgst = xb::fieldGet("CGST").n();
        l.sgst = xb::fieldGet("SGST").n();
        l.cess = xb::fieldGet("CESS").n() + xb::fieldGet("QTYCESS").n();
    } else {
        // Purchase lines keep no tax of their own: the goods head's rate gives it.
        const double tax = l.taxable * l.rate / 100;
        l.igst = l.taxGroup == "0" ? r1round(tax) : 0;
        l.cgst = l.sgst = l.taxGroup == "0" ? 0 : r1round(tax / 2);
    }
    l.item = ftext("BIC");
    const Item& it = m.item(l.item);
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
    b.key = ftext("BBN");
    b.date = xb::alltrim(ftext("BDE"));
    b.docType = xb::alltrim(ftext("DOCTYPE"));
    b.headerTotal = xb::fieldGet("BTOT").n();
    b.reverseCharge = purchase && xb::fieldPos("REVERSE") > 0 && xb::alltrim(ftext("REVERSE")) == "1";
    b.partyCode = ftext("BSC");
    const std::string billPos = xb::fieldPos("POS") > 0 ? xb::alltrim(ftext("POS")) : std::string();
    const std::string supply = xb::fieldPos("SUPLTYPE") > 0 ? xb::alltrim(ftext("SUPLTYPE")) : std::string();
    b.supplyType = supply;
    const std::string series = purchase ? "p" + ftext("VTYPE") : "8" + ftext("BTI");
    b.seriesOutOfReports = m.outOfReports(xb::alltrim(series));
    const Party& p = m.party(b.partyCode);
    b.partyType = p.type;
    b.gstin = p.gstin;
    b.name = p.name;
    b.ca2 = p.ca2;
    if (purchase) purchaseDocument(b);
    b.gstinDate = p.gstinDate;
    b.partyState = stateCode(p.state, m.states);
    b.pos = b.partyState.empty() ? firm.homeState : b.partyState;
    if (!purchase && billPos > "0" && supply == "1") b.pos = stateCode(billPos, m.states);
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

// Walks the headers of a table on its date index from a date to a date.
void walkHeaders(const char* alias, const char* dateOrder, const std::string& from, const std::string& to,
                 const char* what, const std::function<void()>& each) {
    if (!rcSelect(alias)) return;
    const uint32_t rec = xb::recNo();
    const int order = xb::indexOrd();
    xb::ordSetFocus(dateOrder);
    std::string shown;
    for (xb::dbSeek(Value::str(from), 1); !xb::eof() && xb::alltrim(ftext("BDE")) <= to; xb::dbSkip()) {
        if (xb::deleted() || xb::left(ftext("BBN"), 1) == "*") continue;
        const std::string date = ftext("BDE");
        if (date != shown) {
            WARN(23, std::string(what) + date);
            shown = date;
        }
        each();
        rcSelect(alias);
    }
    rcSelect(alias);
    xb::dbSetOrder(order);
    xb::dbGoTo(rec);
}

bool picked(const std::string& choice, const char* list) {
    if (choice == "2") return false;
    return choice != "1" || CHKVAL({list + ftext("BBN")});
}

}  // namespace

bool rcSelect(std::string_view alias) {
    const int a = xb::areaOf(alias);
    if (a == 0) return false;
    xb::dbSelectArea(a);
    return true;
}

std::string rcVar(const char* name) {
    const Value v = xb::Var{name}.value();
    return v.isStr() ? xb::alltrim(v.s()) : std::string();
}

RcFirm rcFirm() {
    RcFirm f;
    f.gstin = rcVar("FGSTIN");
    std::map<std::string, std::string> states;
    f.homeState = f.gstin.size() >= 2 ? f.gstin.substr(0, 2) : stateCode(rcVar("HOMSTATE"), states);
    f.name = rcVar("FIRMNAME");
    return f;
}

void walkRcBills(const std::string& from, const std::string& to, const RcFirm& firm,
                 const std::function<void(const RcBill&)>& each) {
    areas::Keep keep;
    Masters m;
    if (rcSelect("btemp")) {
        MRP5XX();  // the sale bills the selection memory lets through
        const std::string sales = rcVar("MSALES");
        walkHeaders("btemp", "bde", from, to, "Processing sales bill of dated: ", [&] {
            if (!picked(sales, "31") || xb::alltrim(ftext("BCE")) == "2") return;
            const RcBill b = readBill(m, firm, false);
            if (std::fabs(b.headerTotal) < 0.005 && b.lines.empty()) return;
            each(b);
        });
        for (const char* alias : {"btemp", "bills"})
            if (rcSelect(alias)) xb::dbClearFilter();
    }
    const std::string purchases = rcVar("MPURCH");
    walkHeaders("pbtemp", "pbde", from, to, "Processing purchase invoice of dated: ", [&] {
        if (!picked(purchases, "32") || xb::alltrim(ftext("BCE")) == "2") return;
        const RcBill b = readBill(m, firm, true);
        if (std::fabs(b.headerTotal) < 0.005 && b.lines.empty()) return;
        each(b);
    });
}

}  // namespace kx
