/*
 * Sorts each sale and purchase bill into its ANX-1 sections and adds its taxed lines to the rows
 * held in rows_, where lines that share a section and key add into one row. For a sale, sectionsOf
 * picks one of EXP, DE, SEZ, B2C or B2B, plus ECOM for e-commerce supplies; B2C rows also feed the
 * bill-wise list. For a purchase it picks any of REV, IMPS, IMPG and IMSEZ. The free functions
 * give each form's sections, its file word, and the tests for unregistered parties and intra-state
 * supply that the rows use.
 */
#include "returns/anx1rows.h"

#include <cmath>

#include "runtime/value/strings.h"

namespace kx {

namespace {

// A line counts when its tax group is one digit from 0 to 6, or when its taxes sum to half a paisa
// or more in size; a line of no group with 0.004 of IGST is left out.
bool taxedLine(const R1Line& l) {
    const bool group = l.taxGroup.size() == 1 && l.taxGroup[0] >= '0' && l.taxGroup[0] <= '6';
    return group || std::fabs(l.igst + l.cgst + l.sgst + l.cess) >= 0.005;
}

// Adds v to the column's current figure and rounds the sum with r1round.
void addTo(R1Row& r, int col, double v) { r.num[col] = r1round(r.n(col) + v); }

// The line's taxable value at col, then its IGST, CGST, SGST and cess.
void addAmounts(R1Row& r, int col, const R1Line& l) {
    addTo(r, col, l.taxable);
    addTo(r, col + 1, l.igst);
    addTo(r, col + 2, l.cgst);
    addTo(r, col + 3, l.sgst);
    addTo(r, col + 4, l.cess);
}

// A blank party type counts as "0".
std::string typeOf(const std::string& partyType) {
    const std::string t = xb::alltrim(partyType);
    return t.empty() ? std::string("0") : t;
}

// "No " is padded to the width of "Yes", so the keys built from it keep a fixed shape.
std::string flag7(const R1Bill& b) { return b.section7 ? "Yes" : "No "; }

// "20200415" becomes "15-04-2020"; a text shorter than eight characters is returned unchanged.
std::string dashDate(const std::string& ymd) {
    if (ymd.size() < 8) return ymd;
    return ymd.substr(6, 2) + "-" + ymd.substr(4, 2) + "-" + ymd.substr(0, 4);
}

// The bill value as GSTR-1 states it: in rupees, unless the firm keeps its bill values in paise
// (purchases always in paise).
double billValue(const R1Bill& b, bool paise) {
    double v = 0;
    for (const R1Line& l : b.lines) v += l.taxable + l.igst + l.cgst + l.sgst + l.cess;
    // Sales of a firm without paise values round to whole rupees: 1180.60 gives 1181.
    return paise || b.purchase ? r1round(v) : std::round(v);
}

// The place of supply as "24-Gujarat" (the state's text carries its code).
std::string placeText(const R1Bill& b) { return b.posText.empty() ? b.pos : b.posText; }

}  // namespace

// Built once; this order is the Normal form's section order.
const std::vector<std::string>& anx1AllSections() {
    static const std::vector<std::string> all = {"B2C",  "B2B", "EXP",  "SEZ",  "DE",
                                                 "ECOM", "REV", "IMPS", "IMPG", "IMSEZ"};
    return all;
}

std::vector<std::string> anx1Sections(Anx1Form form) {
    switch (form) {
    case Anx1Form::Sahaj:
        return {"B2C", "REV"};
    case Anx1Form::Sugam:
        return {"B2C", "B2B", "REV"};
    default:
        return anx1AllSections();
    }
}

std::string anx1Word(Anx1Form form) {
    switch (form) {
    case Anx1Form::Sahaj:
        return "SAHAJ";
    case Anx1Form::Sugam:
        return "SUGAM";
    default:
        return "NORML";
    }
}

// Types "2" and "5" are always unregistered; any other party is unregistered for bills dated
// before its GSTIN date, as "yyyymmdd" texts compare: GSTIN date "20200501" makes a bill of
// "20200415" unregistered.
bool anx1Unregistered(const std::string& partyType, const std::string& gstinDate, const std::string& billDate) {
    const std::string t = typeOf(partyType);
    if (t == "2" || t == "5") return true;
    return billDate < xb::alltrim(gstinDate);
}

std::string anx1DocumentKind(const std::string& docType) {
    if (docType == "1") return "Credit Note";
    if (docType == "4") return "Debit Note";
    return "Invoice";
}

// Types not listed, e.g. "6" or "C", are inter-state.
std::string anx1Supply(const std::string& partyType) {
    static const std::string intra[] = {"0", "2", "3", "4", "7", "8", "9"};
    const std::string t = typeOf(partyType);
    for (const std::string& i : intra)
        if (t == i) return "Intra-State";
    return "Inter-State";
}

// A purchase can fall into several sections: a reverse-charge import of goods and services gives
// REV, IMPS and IMPG. A sale whose party was not found gets none; any other sale gets exactly one
// main section, plus ECOM when its supply type is "3".
std::vector<std::string> Anx1Rows::sectionsOf(const R1Bill& b) {
    const std::string t = typeOf(b.partyType);
    std::vector<std::string> out;
    if (b.purchase) {
        if (b.reverseCharge) out.emplace_back("REV");
        if (t == "6") {
            bool services = false, goods = false;
            for (const R1Line& l : b.lines) (l.service ? services : goods) = true;
            if (services) out.emplace_back("IMPS");
            if (goods) out.emplace_back("IMPG");
        }
        if (t == "7" || t == "C") out.emplace_back("IMSEZ");
        return out;
    }
    if (!b.partyFound) return out;
    if (b.supplyType == "2")
        out.emplace_back("EXP");
    else if (b.supplyType == "4")
        out.emplace_back("DE");
    else if (t == "7" || t == "C")
        out.emplace_back("SEZ");
    else if (anx1Unregistered(t, b.gstinDate, b.date))
        out.emplace_back("B2C");
    else
        out.emplace_back("B2B");
    if (b.supplyType == "3") out.emplace_back("ECOM");
    return out;
}

// Lines of one bill with the same rate, section-7 flag, HSN and document kind add into one row.
// The bill value is set, not added, so it appears once per row.
void Anx1Rows::billWise(const std::string& s, const R1Bill& b, const R1Line& l, double value) {
    const std::string rate = r1num(l.rate, 2, 5);
    R1Row& r = rows_.row(s, b.key + rate + flag7(b) + l.hsn + anx1DocumentKind(b.docType), b.date);
    r.bill = b.key;
    r.text[1] = b.gstin;
    r.text[2] = b.name;
    r.text[3] = anx1DocumentKind(b.docType);
    r.text[4] = b.number;
    r.text[5] = dashDate(b.date);
    r.num[6] = value;
    r.text[7] = placeText(b);
    r.text[8] = l.hsn;
    r.num[9] = l.rate;
    addAmounts(r, 10, l);
    r.text[15] = flag7(b);
}

void Anx1Rows::addSale(const R1Bill& b) {
    const double value = billValue(b, rows_.firm().paiseValues);
    for (const std::string& s : sectionsOf(b))
        for (const R1Line& l : b.lines) {
            if (!taxedLine(l)) continue;
            // B2C rows join every bill of one place, rate and section-7 flag.
            if (s == "B2C") {
                const std::string rate = r1num(l.rate, 2, 5);
                R1Row& r = rows_.row(s, b.pos + rate + flag7(b), b.date);
                r.text[1] = placeText(b);
                r.num[2] = 0;
                r.text[3] = flag7(b);
                r.num[4] = l.rate;
                addAmounts(r, 5, l);
                rows_.listLine(s, b, rate, l);
            } else if (s == "ECOM") {
                R1Row& r = rows_.row(s, b.ecomGstin, b.date);
                r.text[1] = b.ecomGstin;
                r.text[2] = b.ecomName;
                // When lowersTax holds, the taxable value goes to column 4 and the taxes are
                // subtracted; column 5 is the net value, so invoices of 1000 and a note of 200
                // leave 800.
                const bool back = lowersTax(b.docType, false);
                addTo(r, back ? 4 : 3, std::fabs(l.taxable));
                r.num[5] = r1round(r.n(3) - r.n(4));
                const double k = back ? -1 : 1;
                addTo(r, 6, k * std::fabs(l.igst));
                addTo(r, 7, k * std::fabs(l.cgst));
                addTo(r, 8, k * std::fabs(l.sgst));
                addTo(r, 9, k * std::fabs(l.cess));
            } else {
                billWise(s, b, l, value);
            }
        }
}

void Anx1Rows::addPurchase(const R1Bill& b) {
    const double value = billValue(b, rows_.firm().paiseValues);
    for (const std::string& s : sectionsOf(b))
        for (const R1Line& l : b.lines) {
            if (!taxedLine(l)) continue;
            const std::string rate = r1num(l.rate, 2, 5);
            if (s == "REV") {
                // The key also takes the party code and the supply type, so different suppliers
                // never share a row.
                R1Row& r =
                    rows_.row(s, b.partyCode + b.pos + rate + l.hsn + flag7(b) + anx1Supply(b.partyType), b.date);
                r.text[1] = b.gstin;
                r.text[2] = b.name;
                r.text[3] = placeText(b);
                r.text[4] = l.hsn;
                r.num[5] = l.rate;
                addAmounts(r, 6, l);
                r.text[11] = anx1Supply(b.partyType);
                r.text[12] = flag7(b);
            } else if (s == "IMPS") {
                // IMPS takes only service lines, with the three taxes added into one column.
                if (!l.service) continue;
                R1Row& r = rows_.row(s, b.pos + rate + l.hsn, b.date);
                r.text[1] = placeText(b);
                r.text[2] = l.hsn;
                r.num[3] = l.rate;
                addTo(r, 4, l.taxable);
                addTo(r, 5, l.igst + l.cgst + l.sgst);
                addTo(r, 6, l.cess);
            } else {
                // IMPG takes goods lines only, while IMSEZ takes every taxed line; the bill key in
                // the key keeps one row per bill, rate and HSN.
                if (s == "IMPG" && l.service) continue;
                R1Row& r = rows_.row(s, b.pos + rate + l.hsn + b.key, b.date);
                r.bill = b.key;
                r.text[1] = placeText(b);
                r.text[2] = b.gstin;
                r.text[3] = b.number;
                r.text[4] = dashDate(b.date);
                r.num[5] = value;
                r.text[6] = l.hsn;
                r.num[7] = l.rate;
                addTo(r, 8, l.taxable);
                addTo(r, 9, l.igst + l.cgst + l.sgst);
                addTo(r, 10, l.cess);
            }
        }
}

}  // namespace kx
