// The GSTR-1 work rows of a period.
#include "returns/gstr1rows.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/dates_text.h"

namespace kx {

double r1round(double v, int dec) {
    const double f = std::pow(10.0, dec);
    return std::round(v * f + (v >= 0 ? 1e-7 : -1e-7)) / f;
}

std::string r1num(double v, int dec) {
    char buf[64];
    v = r1round(v, dec);
    if (v == 0) v = 0;  // no "-0.00"
    std::snprintf(buf, sizeof buf, "%.*f", dec, v);
    return buf;
}

std::string R1Row::txt(int col) const {
    auto it = text.find(col);
    if (it != text.end()) return it->second;
    auto jt = num.find(col);
    return jt == num.end() ? std::string() : r1num(jt->second);
}

double R1Row::n(int col) const {
    auto it = num.find(col);
    if (it != num.end()) return it->second;
    auto jt = text.find(col);
    return jt == text.end() ? 0.0 : std::atof(jt->second.c_str());
}

const std::vector<std::string>& gstr1Sections() {
    static const std::vector<std::string> s = {"B2B",  "B2BA",  "B2CL", "B2CLA", "B2CS", "B2CSA", "CDNR",
                                               "CDNRA", "CDNUR", "CDURA", "EXP",  "EXPA",  "AT",   "ATA",
                                               "ATADJ", "AADJA", "EXEMP", "HSN",  "DOCS"};
    return s;
}

namespace {

bool isNote(const std::string& d) { return d == "1" || d == "2" || d == "4"; }
bool taxedGroup(const std::string& g) { return g.size() == 1 && g[0] >= '0' && g[0] <= '6'; }
bool taxedLine(const R1Line& l) {
    return std::fabs(l.igst) + std::fabs(l.cgst) + std::fabs(l.sgst) + std::fabs(l.cess) >= 0.005 ||
           taxedGroup(l.taxGroup);
}

// "20240405" -> "05-04-2024".
std::string dashDate(const std::string& ymd) {
    if (ymd.size() < 8) return {};
    return ymd.substr(6, 2) + "-" + ymd.substr(4, 2) + "-" + ymd.substr(0, 4);
}

std::string rateKey(double rate, int width, int dec) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%*.*f", width, dec, rate);
    return buf;
}

// The item number of a rate: 18% gives "1801", 5% "0501".
std::string itemNumber(double rate) {
    const std::string n = std::to_string(100 + std::lround(rate));
    return n.substr(n.size() - 2) + "01";
}

std::string wholeRate(double rate) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%ld", std::lround(rate));
    return buf;
}

void addTo(R1Row& r, int col, double v) { r.num[col] = r1round(r.n(col) + v); }

}  // namespace

R1Row& Gstr1Rows::row(const std::string& section, const std::string& key, const std::string& date) {
    auto [it, made] = rows_.try_emplace({section, key});
    if (made) {
        it->second.section = section;
        it->second.key = key;
        it->second.date = date;
    }
    return it->second;
}

R1Row& Gstr1Rows::head(const std::string& section) {
    auto [it, made] = heads_.try_emplace(section);
    if (made) {
        it->second.section = section;
        it->second.summary = true;
        it->second.key = "03";
    }
    return it->second;
}

std::vector<const R1Row*> Gstr1Rows::details(const std::string& section) const {
    std::vector<const R1Row*> out;
    for (auto& [k, r] : rows_)
        if (k.first == section) out.push_back(&r);
    std::stable_sort(out.begin(), out.end(), [](const R1Row* a, const R1Row* b) { return a->date < b->date; });
    return out;
}

const R1Row* Gstr1Rows::summary(const std::string& section) const {
    auto it = heads_.find(section);
    return it == heads_.end() ? nullptr : &it->second;
}

void Gstr1Rows::listLine(const std::string& section, const R1Bill& b, const std::string& rate, const R1Line& l,
                         const std::string& party) {
    R1ListLine x;
    x.section = section;
    x.date = b.date;
    x.number = b.number;
    x.rate = rate;
    x.party = party;
    x.taxable = l.taxable;
    x.igst = l.igst;
    x.cgst = l.cgst;
    x.sgst = l.sgst;
    x.cess = l.cess;
    x.qty = l.qty;
    list_.push_back(std::move(x));
}

std::string Gstr1Rows::add(const R1Bill& in) {
    const bool gstin15 = in.gstin.size() == 15;
    if (gstin15 && (in.partyType == "2" || in.partyType == "5"))
        return in.name + "," + in.ca2 + " Unregistered with GSTIN";

    // The line amounts as the return states them: the tax split or joined by the GSTIN's state.
    R1Bill b = in;
    const bool sameState = gstin15 && in.gstin.substr(0, 2) == firm_.homeState;
    const bool otherState = gstin15 && !sameState;
    double value = 0;
    for (R1Line& l : b.lines) {
        if (sameState && std::fabs(l.igst) >= 0.005 && std::fabs(l.cgst) < 0.005) {
            l.cgst = l.sgst = r1round(l.igst / 2);
            l.igst = 0;
        } else if (otherState && std::fabs(l.igst) < 0.005 &&
                   (std::fabs(l.cgst) >= 0.005 || std::fabs(l.sgst) >= 0.005)) {
            l.igst = r1round(l.cgst + l.sgst);
            l.cgst = l.sgst = 0;
        }
        value += l.taxable + l.igst + l.cgst + l.sgst + l.cess;
    }
    value = firm_.paiseValues ? r1round(value) : std::round(value);

    docsRow(b);
    if (std::fabs(b.headerTotal) < 0.005) return {};

    const std::string receiver = b.name + " " + b.ca2;
    const std::string date = DTFORMAT(b.date);
    const bool note = isNote(b.docType);
    // A credit note, or a note line below zero, states its amounts below zero.
    auto credit = [&](const R1Line& l) { return b.docType == "1" || b.docType == "2" || l.taxable < 0; };
    auto sign = [&](const R1Line& l) { return note && credit(l) ? -1.0 : 1.0; };
    const std::string& s = b.section;

    double gross = 0, taxable = 0, cess = 0;
    auto common = [&](R1Row& r, const R1Line& l, double k) {
        auto v = [&](double x) { return note ? k * std::fabs(x) : x; };
        addTo(r, 51, v(l.igst));
        addTo(r, 52, v(l.cgst));
        addTo(r, 53, v(l.sgst));
        if (note) addTo(r, 54, v(l.cess));
        r.text[64] = dashDate(b.date);
    };
    auto stateCells = [&](R1Row& r, const R1Line& l) {
        r.text[61] = b.pos;
        r.text[62] = "R";
        r.text[63] = itemNumber(l.rate);
        r.text[70] = otherState ? "1" : "0";
        r.text[71] = sameState ? "1" : "0";
    };
    if (s == "B2B" || s == "B2BA") {
        const bool amend = s == "B2BA";
        const int o = amend ? 2 : 0;
        for (const R1Line& l : b.lines) {
            if (!taxedLine(l)) continue;
            R1Row& r = row(s, b.key + rateKey(l.rate, 5, 2), b.date);
            r.text[1] = b.reverseCharge ? firm_.gstin : b.gstin;
            r.text[2] = receiver;
            if (amend) {
                r.text[3] = b.refNumber;
                r.text[4] = DTFORMAT(b.refDate);
            }
            r.text[3 + o] = b.number;
            r.text[4 + o] = date;
            r.num[5 + o] = value;
            r.text[6 + o] = b.posText;
            r.text[7 + o] = b.reverseCharge ? "Y" : "N";
            r.text[8 + o] = "";
            r.text[9 + o] = b.reverseCharge || amend ? "Regular" : "Regular B2B";
            r.text[10 + o] = b.ecomGstin;
            r.num[11 + o] = l.rate;
            addTo(r, 12 + o, l.taxable);
            addTo(r, 13 + o, l.cess);
            common(r, l, 1);
            stateCells(r, l);
            taxable += l.taxable;
            cess += l.cess;
        }
        if (std::fabs(taxable) >= 0.005 || std::fabs(cess) >= 0.005) {
            R1Row& h = head(s);
            if (firstTime(b.partyCode)) addTo(h, 1, 1);
            addTo(h, 3, 1);
            addTo(h, 5 + o, value);
            addTo(h, 12 + o, taxable);
            addTo(h, 13 + o, cess);
        }
    } else if (s == "B2CL") {
        for (const R1Line& l : b.lines) {
            if (!taxedLine(l)) continue;
            R1Row& r = row(s, b.key + rateKey(l.rate, 5, 2), b.date);
            r.text[1] = b.number;
            r.text[2] = date;
            r.num[3] = value;
            r.text[4] = b.posText;
            r.text[5] = "";
            r.num[6] = l.rate;
            addTo(r, 7, l.taxable);
            addTo(r, 8, l.cess);
            r.text[9] = b.ecomGstin;
            r.text[10] = b.supplyType == "5" ? "Y" : "N";
            r.text[61] = b.pos;
            common(r, l, 1);
            taxable += l.taxable;
            cess += l.cess;
        }
        if (std::fabs(taxable) >= 0.005 || std::fabs(cess) >= 0.005) {
            R1Row& h = head(s);
            addTo(h, 1, 1);
            addTo(h, 3, value);
            addTo(h, 7, taxable);
            addTo(h, 8, cess);
        }
    } else if (s == "B2CS") {
        const bool ecom = b.supplyType == "3";
        for (const R1Line& l : b.lines) {
            if (!taxedLine(l)) continue;
            const std::string op = ecom ? b.ecomGstin.substr(0, 5) : std::string("00000");
            R1Row& r = row(s, op + b.pos + "0" + rateKey(l.rate, 5, 2), b.date);
            r.text[1] = ecom ? "E" : "OE";
            r.text[2] = b.posText;
            r.text[3] = "";
            r.num[4] = l.rate;
            addTo(r, 5, l.taxable);
            addTo(r, 6, l.cess);
            r.text[7] = b.ecomGstin;
            r.text[20] = ecom ? "ECOMM" : "INTRA";
            r.text[22] = b.pos;
            r.text[61] = b.pos;
            common(r, l, 1);
            stateCells(r, l);
            listLine(s, b, rateKey(l.rate, 5, 2), l, receiver);
            taxable += l.taxable;
            cess += l.cess;
        }
        if (std::fabs(taxable) >= 0.005 || std::fabs(cess) >= 0.005) {
            R1Row& h = head(s);
            addTo(h, 5, taxable);
            addTo(h, 6, cess);
        }
    } else if (s == "CDNR" && note) {
        bool any = false;
        for (const R1Line& l : b.lines) {
            if (!taxedLine(l)) continue;
            const double k = sign(l);
            const std::string dc = k < 0 ? "C" : "D";
            R1Row& r = row(s, b.key + rateKey(l.rate, 4, 1) + dc, b.date);
            r.text[1] = b.gstin;
            r.text[2] = receiver;
            r.text[3] = b.refNumber;
            r.text[4] = DTFORMAT(b.refDate);
            r.text[5] = b.number;
            r.text[6] = date;
            r.text[7] = dc;
            r.text[8] = b.posText;
            r.num[9] = std::fabs(value);
            r.text[10] = "";
            r.num[11] = l.rate;
            addTo(r, 12, k * std::fabs(l.taxable));
            addTo(r, 13, k * std::fabs(l.cess));
            r.text[14] = b.refDate > "20170630" ? "N" : "Y";
            r.text[15] = "N";
            r.text[16] = "Regular B2B";
            common(r, l, k);
            stateCells(r, l);
            gross += k * std::fabs(l.taxable + l.igst + l.cgst + l.sgst + l.cess);
            any = true;
            taxable += k * std::fabs(l.taxable);
            cess += k * std::fabs(l.cess);
        }
        if (any && std::fabs(gross) >= 0.005) {
            R1Row& h = head(s);
            if (firstTime(b.partyCode)) addTo(h, 1, 1);
            if (!b.refKey.empty() && firstTime("r_" + b.refKey)) addTo(h, 3, 1);
            addTo(h, 5, 1);
            addTo(h, 9, gross);
            addTo(h, 12, taxable);
            addTo(h, 13, cess);
        }
    } else if (s == "EXP") {
        for (const R1Line& l : b.lines) {
            if (!taxedLine(l)) continue;
            R1Row& r = row(s, b.key + rateKey(l.rate, 5, 2), b.date);
            r.text[1] = b.exportType == "0" ? "WPAY" : "WOPAY";
            r.text[2] = b.number;
            r.text[3] = date;
            r.num[4] = value;
            r.text[5] = b.port;
            r.text[6] = b.shipNo;
            r.text[7] = DTFORMAT(b.shipDate);
            r.text[8] = "";
            r.num[9] = l.rate;
            addTo(r, 10, l.taxable);
            addTo(r, 11, l.cess);
            common(r, l, 1);
            listLine(s, b, rateKey(l.rate, 5, 2), l);
            taxable += l.taxable;
            cess += l.cess;
        }
        if (std::fabs(taxable) >= 0.005 || std::fabs(cess) >= 0.005) {
            R1Row& h = head(s);
            addTo(h, 4, value);
            addTo(h, 10, taxable);
            addTo(h, 11, cess);
        }
    }
    exemptRows(b);
    hsnRows(b);
    return {};
}

void Gstr1Rows::exemptRows(const R1Bill& b) {
    const std::string& t = b.partyType;
    for (const R1Line& l : b.lines) {
        if (taxedLine(l)) continue;
        R1Row& r = row("EXEMP", t.empty() ? std::string("0") : t, b.date);
        r.text[1] = t == "0"                ? "Intra-State supplies to registered persons"
                    : t == "1" || t == "4" ? "Inter-State supplies to registered persons"
                    : t == "5"             ? "Inter-State supplies to unregistered persons"
                                           : "Intra-State supplies to unregistered persons";
        const int col = l.taxGroup == "7" ? 2 : l.taxGroup == "8" ? 3 : 4;
        for (int c : {2, 3, 4}) addTo(r, c, c == col ? l.taxable : 0);
        r.text[61] = t == "0" || t == "1" ? "INTRAB2B" : "INTRAB2C";
        addTo(head("EXEMP"), col, l.taxable);
        listLine("EXEMP", b, "", l);
    }
}

void Gstr1Rows::hsnRows(const R1Bill& b) {
    const bool note = isNote(b.docType);
    for (const R1Line& l : b.lines) {
        std::string hsn = l.hsn;
        hsn.resize(8, ' ');
        hsn = hsn.substr(0, std::max(0, std::min(8, firm_.hsnSize)));
        while (!hsn.empty() && hsn.back() == ' ') hsn.pop_back();
        char rate[16];
        std::snprintf(rate, sizeof rate, "%4.1f", l.rate);
        std::string unit = l.uqc;
        unit.resize(3, ' ');
        const std::string& g = firm_.hsnGrouping;
        std::string suffix = g == "0"   ? std::string(rate) + unit
                             : g == "1" ? std::string(rate) + "   "
                             : g == "3" ? unit + "    "
                                        : std::string("0000000");
        if (g == "2" && firm_.version == "1") suffix = std::string(rate) + "   ";
        std::string text = l.hsnText;
        const std::string whole = wholeRate(l.rate);
        if (g == "0") text += "-" + whole + "-" + l.uqc;
        if (g == "1" && firm_.version != "1") text += "-" + whole;
        if (g == "3") text += "-" + l.uqc;

        const double k = note && (b.docType != "4" || l.taxable < 0) ? -1.0 : 1.0;
        auto amt = [&](double v) { return note ? k * std::fabs(v) : v; };
        const double gross = amt(l.taxable + l.igst + l.cgst + l.sgst + l.cess);
        R1Row& r = row("HSN", hsn + suffix, b.date);
        r.text[1] = (!hsn.empty() && hsn[0] == '0' ? "'" : "") + hsn;
        r.text[2] = text;
        r.text[3] = l.uqc;
        addTo(r, 4, amt(l.qty));
        addTo(r, 5, gross);
        addTo(r, 6, amt(l.taxable));
        addTo(r, 7, amt(l.igst));
        addTo(r, 8, amt(l.cgst));
        addTo(r, 9, amt(l.sgst));
        addTo(r, 10, amt(l.cess));
        r.num[11] = l.rate;
        r.text[62] = hsn;
        R1Row& h = head("HSN");
        if (firstTime("h_" + hsn)) addTo(h, 1, 1);
        addTo(h, 5, gross);
        addTo(h, 6, amt(l.taxable));
        addTo(h, 7, amt(l.igst));
        addTo(h, 8, amt(l.cgst));
        addTo(h, 9, amt(l.sgst));
        addTo(h, 10, amt(l.cess));
        R1Line signedLine = l;
        signedLine.taxable = amt(l.taxable);
        signedLine.igst = amt(l.igst);
        signedLine.cgst = amt(l.cgst);
        signedLine.sgst = amt(l.sgst);
        signedLine.cess = amt(l.cess);
        signedLine.qty = amt(l.qty);
        listLine("HSN", b, hsn, signedLine);
    }
}

void Gstr1Rows::docsRow(const R1Bill& b) {
    static const std::map<std::string, std::string> nature = {{"0", "Invoices for outward supply"},
                                                              {"1", "Credit Note"},
                                                              {"2", "Refund Note"},
                                                              {"3", "Export Invoice"},
                                                              {"4", "Debit Note"}};
    R1Row& r = row("DOCS", "S" + b.docType + b.series, b.date);
    auto it = nature.find(b.docType);
    r.text[1] = it == nature.end() ? std::string() : it->second;
    const bool first = !r.num.count(7);
    addTo(r, 7, 1);
    addTo(r, 8, std::fabs(b.headerTotal) < 0.005 ? 1 : 0);
    r.text[10] = b.series;
    if (first || static_cast<double>(b.serial) < r.n(11)) {
        r.num[11] = static_cast<double>(b.serial);
        r.text[2] = b.number;
    }
    if (first || static_cast<double>(b.serial) > r.n(12)) {
        r.num[12] = static_cast<double>(b.serial);
        r.text[3] = b.number;
    }
}

void Gstr1Rows::finish() {
    // DOCS: the span of numbers, the cancelled ones, the serials of the document types.
    std::string lastType;
    int typeSerial = 0, inType = 0;
    double total = 0, cancelled = 0;
    for (auto& [k, r] : rows_) {
        if (k.first != "DOCS") continue;
        const double span = r.n(12) - r.n(11) + 1;
        r.num[4] = span;
        r.num[5] = r.n(8) + span - r.n(7);
        r.num[63] = span - r.num[5];
        const std::string type = k.second.substr(0, 2);
        if (type != lastType) {
            ++typeSerial;
            inType = 0;
            lastType = type;
        }
        r.text[61] = std::to_string(typeSerial);
        r.text[62] = std::to_string(++inType);
        total += span;
        cancelled += r.num[5];
    }
    if (total > 0) {
        R1Row& h = head("DOCS");
        h.num[4] = total;
        h.num[5] = cancelled;
    }
    // HSN: the serial of each row in key order.
    int serial = 0;
    for (auto& [k, r] : rows_)
        if (k.first == "HSN") {
            const std::string n = std::to_string(++serial);
            r.text[60] = n.size() < 2 ? " " + n : n;
        }
}

}  // namespace kx
