// GST tax heads: the heads of a goods head and their rates, tax amounts and taxable bases of bill
// lines, the integrated-tax twin of a goods head, an item's goods heads and unit code, the GSTIN
// check, the TCS rows of a bill and the notes settled against an invoice.
#include "core/taxheads.h"

#include <cmath>

#include "core/firm_internal.h"
#include "core/formulas_areas.h"
#include "core/libstate.h"
#include "core/locking.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"

namespace kx {

using areas::Keep;

namespace {

// itemFactor, GETHSNCODE, GETUQC and itemField select this area directly and seek the item's
// five-character key in order 1.
constexpr int kItemAreaTaxheads = 3;  // work area "c": product

std::string key5Taxheads(std::string_view code) { return xb::padr(xb::alltrim(code), 5); }

// Seeks code in the master-like table selected now (order 1); true when found.
bool seekCode(std::string_view code) {
    // Blank codes return false without seeking; others are trimmed and padded to five characters,
    // so " G1" seeks "G1   ".
    std::string k = xb::alltrim(code);
    if (k.empty()) return false;
    xb::dbSetOrder(1);
    return xb::dbSeek(xb::Value::str(xb::padr(k, 5)), 0);
}

// A blank table name means MASTER.
std::string tableOr(std::string_view table) {
    std::string t = xb::alltrim(table);
    return t.empty() ? std::string("MASTER") : t;
}

// The tax-head codes of the goods head the selected table stands on.
std::vector<std::string> headCodesHere() {
    std::vector<std::string> codes;
    // Under a GST firm a record with TAXSYSTEM "1" lists its heads in TAXHEADS, separated by
    // commas, and blanks are dropped, so "G01, G02,," gives G01 and G02. Any other record names a
    // single head in the first five characters of CA2.
    if (ftext("TAXSYSTEM") == "1" && areas::gstSystem()) {
        for (const std::string& part : split(ftext("TAXHEADS"), ',')) {
            std::string c = xb::alltrim(part);
            if (!c.empty()) codes.push_back(c);
        }
    } else {
        std::string c = xb::alltrim(xb::left(ftext("CA2"), 5));
        if (!c.empty()) codes.push_back(c);
    }
    return codes;
}

// A tax head read from the selected table's current record.
TaxHead headHere(const std::string& code) {
    // The rate comes from MTR and the abatement percentage from MTR2. kind and part take the first
    // character of TAXV and GSTHEAD, or a space when the field is empty.
    TaxHead h;
    h.code = code;
    h.rate = fnum("MTR");
    h.abate = fnum("MTR2");
    std::string k = ftext("TAXV"), p = ftext("GSTHEAD");
    h.kind = k.empty() ? ' ' : k[0];
    h.part = p.empty() ? ' ' : p[0];
    return h;
}

// One tax head by its own code (looked up in table).
TaxHead headByCode(std::string_view code, std::string_view table = {}) {
    // When the table cannot be kept or the code is not found, the head comes back with only its
    // code filled in.
    Keep keep;
    TaxHead h;
    h.code = xb::alltrim(code);
    if (!keep.keepAlias(tableOr(table))) return h;
    areas::select(tableOr(table));
    if (seekCode(code)) h = headHere(h.code);
    return h;
}

// An item's factor of quantity conversion: IQU in edition K, IGP6 in edition A; 0 counts 1.
double itemFactor(std::string_view item) {
    Keep keep;
    // Every failure path returns 1, and so does a zero field, so lineQty never divides by zero.
    if (!keep.keep(kItemAreaTaxheads)) return 1;
    xb::dbSelectArea(kItemAreaTaxheads);
    if (!xb::used()) return 1;
    xb::dbSetOrder(1);
    if (!xb::dbSeek(xb::Value::str(key5Taxheads(item)), 0)) return 1;
    std::string ed = xb::alltrim(rs::MVL.text());
    double f = ed == "K" ? fnum("IQU") : ed == "A" ? fnum("IGP6") : 1;
    return f == 0 ? 1 : f;
}

// The quantity of the current line for per-unit heads.
double lineQty() {
    // QTYBASE wins when it is positive; otherwise BQY is divided by the item's factor, so BQY 24
    // with a factor of 12 gives 2.
    double qb = fnum("QTYBASE");
    if (qb > 0) return qb;
    return fnum("BQY") / itemFactor(ftext("BIC"));
}

// Whole rates without decimals, others with two.
std::string rateText(double r) {
    // 18 gives "18" and 2.5 gives "2.50".
    double rr = areas::round(r, 2);
    if (rr == std::floor(rr)) return xb::alltrim(xb::strNum(rr, 12, 0));
    return xb::alltrim(xb::strNum(rr, 12, 2));
}

// The callers stop when they get 0, which is the answer for any type outside these six.
char noteLetter(std::string_view type) {
    std::string t = xb::upper(xb::alltrim(type));
    if (t == "X" || t == "4" || t == "D") return 'X';
    if (t == "Y" || t == "1" || t == "C") return 'Y';
    return 0;
}

}  // namespace

// headCodesHere is read in full while the goods head is current, before seekCode moves the record
// to each head. A head that is not found still appears with only its code, so the list keeps one
// entry per listed code.
std::vector<TaxHead> taxHeads(std::string_view goodsHead, std::string_view table) {
    std::vector<TaxHead> out;
    std::string t = tableOr(table);
    Keep keep;
    if (!keep.keepAlias(t)) return out;
    areas::select(t);
    if (!seekCode(goodsHead)) return out;
    for (const std::string& code : headCodesHere()) {
        if (seekCode(code))
            out.push_back(headHere(code));
        else
            out.push_back(TaxHead{code});
    }
    return out;
}

double headTax(const TaxHead& h, double amount, double extra, double qty) {
    switch (h.kind) {
    case '4':
        return areas::round((amount + extra) * h.rate * (1 - h.abate / 100) / 100, 2);
    case '5':
        return areas::round(qty * h.rate, 2);
    default:
        return areas::round(amount * h.rate * (1 - h.abate / 100) / 100, 2);
    }
}

// Parts '0', '1', '2', '3' and '5' go to IGST, SGST, CGST, quantity cess and cess; any other part
// adds nothing.
void GstAmounts::add(char part, double tax) {
    switch (part) {
    case '0':
        igst += tax;
        break;
    case '1':
        sgst += tax;
        break;
    case '2':
        cgst += tax;
        break;
    case '3':
        qtyCess += tax;
        break;
    case '5':
        cess += tax;
        break;
    default:
        break;
    }
}

// Looks the head up in MASTER; a head that is not found gives the part left by the default
// TaxHead.
char gstPartOf(std::string_view head) { return headByCode(head).part; }

// Returns the codes only, without looking each head up.
std::vector<std::string> GETGSTHEAD(std::string_view goodsHead) {
    std::vector<std::string> out;
    Keep keep;
    if (!keep.keepAlias("MASTER")) return out;
    areas::select("MASTER");
    if (seekCode(goodsHead)) out = headCodesHere();
    return out;
}

// With a blank table it gives the kind of the goods head's first head in MASTER. With a table it
// takes the code in CA2 of that table's row, whatever TAXSYSTEM says, and reads that head's kind
// from MASTER.
std::string GETTAXTYPE(std::string_view head, std::string_view table) {
    if (xb::alltrim(table).empty()) {
        auto hs = taxHeads(head);
        return hs.empty() ? std::string() : std::string(1, hs.front().kind);
    }
    std::string single;
    {
        Keep keep;
        if (!keep.keepAlias(table)) return {};
        areas::select(table);
        if (!seekCode(head)) return {};
        single = xb::alltrim(xb::left(ftext("CA2"), 5));
    }
    TaxHead h = headByCode(single);
    return std::string(1, h.kind);
}

// Per-unit heads (kind '5') are left out, so CGST 9, SGST 9 and a unit cess give 18.
double GETTAXRATE(std::string_view goodsHead, std::string_view table) {
    double r = 0;
    for (const TaxHead& h : taxHeads(goodsHead, table))
        if (h.kind != '5') r += h.rate;
    return r;
}

// Uses the abatement of the last head only; with no heads it gives 100.
double GETDIFRATE(std::string_view goodsHead, std::string_view table) {
    auto hs = taxHeads(goodsHead, table);
    return 100 - (hs.empty() ? 0 : hs.back().abate);
}

GstRates gstRates(std::string_view goodsHead, std::string_view table) {
    GstRates r;
    for (const TaxHead& h : taxHeads(goodsHead, table)) {
        switch (h.part) {
        case '0':
            r.integrated += h.rate;
            break;
        case '1':
            r.state += h.rate;
            break;
        case '2':
            r.central += h.rate;
            break;
        case '3':
            r.cessUnit += h.rate;
            break;
        case '5':
            r.cessPct += h.rate;
            break;
        default:
            break;
        }
    }
    return r;
}

void GETTAXALL(std::string_view goodsHead, std::string_view table, double& gst, double& cessPct, double& cessUnit) {
    const GstRates r = gstRates(goodsHead, table);
    // All three parts are added, so a goods head carrying IGST 18 gives 18, as one carrying CGST 9
    // and SGST 9 does.
    gst = r.integrated + r.central + r.state;
    cessPct = r.cessPct;
    cessUnit = r.cessUnit;
}

// The order is central, state, integrated, then cess percentage, so CGST 9 and SGST 9 give
// "9+9+0+0", cut to 25 characters.
std::string EWAYTAX(std::string_view goodsHead, std::string_view table) {
    const GstRates r = gstRates(goodsHead, table);
    std::string s =
        rateText(r.central) + "+" + rateText(r.state) + "+" + rateText(r.integrated) + "+" + rateText(r.cessPct);
    return s.substr(0, 25);
}

// Percentage heads and per-unit heads are summed apart: 9 plus 9 with a unit cess of 1.5 gives
// "18.00%+1.50/Q", and with no unit head just "18.00%".
std::string GETTAXSTR(std::string_view goodsHead, std::string_view table) {
    double rate = 0, unit = 0;
    for (const TaxHead& h : taxHeads(goodsHead, table)) {
        if (h.kind == '5')
            unit += h.rate;
        else
            rate += h.rate;
    }
    std::string s = xb::alltrim(xb::strNum(rate, 12, 2)) + "%";
    if (unit != 0) s += "+" + xb::alltrim(xb::strNum(unit, 12, 2)) + "/Q";
    return s;
}

// Each head's tax is rounded to two places in headTax, and the sum is rounded again.
double GETTAXAMT(std::string_view goodsHead, double amount, double qty, double extra) {
    double t = 0;
    for (const TaxHead& h : taxHeads(goodsHead)) t += headTax(h, amount, extra, qty);
    return areas::round(t, 2);
}

// A recno of 0 keeps the current record. The stored tax fields are trusted when they sum to a
// nonzero value, or BAX outside GST. Otherwise the tax is worked out afresh from GSTBASE, the line
// quantity and the goods head in BGC, with no extra.
double GETTAXAMT0(std::string_view table, uint32_t recno) {
    Keep keep;
    if (!keep.keepAlias(table)) return 0;
    areas::select(table);
    if (recno > 0) xb::dbGoTo(recno);
    if (xb::eof()) return 0;
    if (areas::gstSystem()) {
        double s = fnum("IGST") + fnum("SGST") + fnum("CGST") + fnum("CESS") + fnum("QTYCESS");
        if (areas::round(s, 2) != 0) return areas::round(s, 2);
    } else if (fnum("BAX") != 0) {
        return fnum("BAX");
    }
    const double amount = fnum("GSTBASE"), qty = lineQty();
    const std::string goods = ftext("BGC");
    double t = 0;
    for (const TaxHead& h : taxHeads(goods)) t += headTax(h, amount, 0, qty);
    return areas::round(t, 2);
}

double CALCGSTTAX(std::string_view table, std::string_view taxHead) {
    Keep keep;
    if (!keep.keepAlias(table)) return 0;
    areas::select(table);
    if (xb::eof()) return 0;
    // Outside GST the line carries one tax, in BAX.
    if (!areas::gstSystem()) return fnum("BAX");
    const double amount = fnum("GSTBASE"), qty = lineQty();
    return headTax(headByCode(taxHead), amount, 0, qty);
}

double CALCGSTAMT(std::string_view table, std::string_view taxHead) {
    Keep keep;
    if (!keep.keepAlias(table)) return 0;
    areas::select(table);
    if (xb::eof()) return 0;
    if (!areas::gstSystem()) {
        // Outside GST the base is worked back from BAX and the rate of the head in BTC, or in MBTC
        // when the table has no BTC field: BAX 50 at rate 5 gives 1000. A rate of 0 falls back to
        // BAT.
        std::string code = xb::fieldPos("BTC") ? ftext("BTC") : rs::MBTC.text();
        double rate = headByCode(code).rate;
        return rate != 0 ? areas::round(fnum("BAX") * 100 / rate, 2) : fnum("BAT");
    }
    // Under GST a per-unit head is charged on the line quantity, and every other head on GSTBASE.
    if (headByCode(taxHead).kind == '5') return lineQty();
    return fnum("GSTBASE");
}

// Returns five spaces whenever no twin is found: outside GST, for an unknown goods head, or for a
// group other than "1" or "2".
std::string GETIGSTHD(std::string_view goodsHead) {
    const std::string none(5, ' ');
    if (!areas::gstSystem()) return none;
    Keep keep;
    if (!keep.keepAlias("MASTER")) return none;
    areas::select("MASTER");
    if (!seekCode(goodsHead)) return none;
    const std::string kind = ftext("GP1");
    if (kind != "1" && kind != "2") return none;
    const double rate = areas::round(GETTAXRATE(goodsHead), 4);
    xb::dbSetOrder(1);
    xb::dbSeek(xb::Value::str("G"), 1);
    // Walks the MASTER rows whose MCE begins with "G", looking for a head of the same GP1 group,
    // under TAXSYSTEM "1", with exactly one integrated head (part '0') whose total rate matches to
    // four places.
    for (; !xb::eof() && xb::left(ftext("MCE"), 1) == "G"; xb::dbSkip()) {
        if (ftext("GP1") != kind || ftext("TAXSYSTEM") != "1") continue;
        std::vector<std::string> codes = headCodesHere();
        if (codes.size() != 1) continue;
        const std::string mce = ftext("MCE");
        if (headByCode(codes[0]).part != '0') continue;
        if (areas::round(GETTAXRATE(mce), 4) == rate) return mce;
    }
    return none;
}

std::string GETGOODSHD(std::string_view head) {
    Keep keep;
    if (!keep.keepAlias("MASTER")) return {};
    areas::select("MASTER");
    return seekCode(head) ? ftextTrim("MNE") : std::string();
}

std::string GETGDSGRP(std::string_view head) {
    Keep keep;
    if (!keep.keepAlias("MASTER")) return {};
    areas::select("MASTER");
    return seekCode(head) ? ftext("GP1") : std::string();
}

std::string GETTAXGRP(std::string_view goodsHead) {
    auto hs = taxHeads(goodsHead);
    return hs.empty() ? std::string() : std::string(1, hs.front().part);
}

// Gives "NONE" when the item is missing, when its HSNCODE does not begin with "%", or when no AREA
// row has that key. Otherwise the code is the AREA row's ANE, and its ANE1 is the description.
std::string GETHSNCODE(std::string_view item, std::string* description) {
    if (description) description->clear();
    Keep keep;
    if (!keep.keep(kItemAreaTaxheads)) return "NONE";
    xb::dbSelectArea(kItemAreaTaxheads);
    xb::dbSetOrder(1);
    if (!xb::dbSeek(xb::Value::str(key5Taxheads(item)), 0)) return "NONE";
    const std::string hsn = ftext("HSNCODE");
    if (xb::left(hsn, 1) != "%" || !keep.keepAlias("AREA")) return "NONE";
    areas::select("AREA");
    xb::dbSetOrder(1);
    if (!xb::dbSeek(xb::Value::str(hsn), 0)) return "NONE";
    if (description) *description = ftextTrim("ANE1");
    return ftextTrim("ANE");
}

// Starts from "PCS" and 1, which is also the answer outside GST or for an unknown item. A filled
// UQC replaces the unit, and a UQCNO above 1 becomes the factor.
std::string GETUQC(std::string_view item, std::string& unit, double& factor, int start) {
    unit = "PCS";
    factor = 1;
    if (!areas::gstSystem()) return unit;
    Keep keep;
    if (!keep.keep(kItemAreaTaxheads)) return unit;
    xb::dbSelectArea(kItemAreaTaxheads);
    xb::dbSetOrder(1);
    if (!xb::dbSeek(xb::Value::str(key5Taxheads(item)), 0)) return unit;
    const std::string uqc = ftext("UQC");
    if (!xb::alltrim(uqc).empty()) unit = xb::alltrim(uqc);
    if (fnum("UQCNO") > 1) factor = fnum("UQCNO");
    // A UQC beginning with "^" names an AREA row. That row's ANE, cut to 25 characters from start
    // when start is positive, and upper-cased, becomes the unit.
    if (xb::left(uqc, 1) == "^" && keep.keepAlias("AREA")) {
        areas::select("AREA");
        xb::dbSetOrder(1);
        if (xb::dbSeek(xb::Value::str(uqc), 0)) {
            std::string name = ftext("ANE");
            if (start > 0) name = xb::substr(name, start, 25, true);
            unit = xb::upper(xb::alltrim(name));
        }
    }
    return unit;
}

namespace {

// Reads an item field: from the current record when product is selected, else from work area c.
std::string itemField(std::string_view item, std::string_view field) {
    // When PRODUCT is the selected alias, the current record is read and item is not used.
    if (xb::upper(xb::aliasName()) == "PRODUCT") return ftext(field);
    Keep keep;
    if (!keep.keep(kItemAreaTaxheads)) return {};
    xb::dbSelectArea(kItemAreaTaxheads);
    xb::dbSetOrder(1);
    if (!xb::dbSeek(xb::Value::str(key5Taxheads(item)), 0)) return {};
    return ftext(field);
}

bool inSet(std::string_view s, std::initializer_list<const char*> set) {
    std::string t = xb::alltrim(s);
    for (const char* e : set)
        if (t == e) return true;
    return false;
}

}  // namespace

std::string ITEMSALEHD(std::string_view item, std::string_view supply, std::string_view docType) {
    const std::string doc = xb::alltrim(docType);
    // A document of type "4" with MREASON "H" takes the item's purchase heads, with only supplies
    // "1", "5" and "A" counted as integrated.
    if (doc == "4" && xb::alltrim(rs::MREASON.text()) == "H")
        return itemField(item, inSet(supply, {"1", "5", "A"}) ? "IGSTPURCH" : "SGSTPURCH");
    // Supplies "1", "5" and "A" to "E" take the integrated head, and any other supply takes the
    // state one.
    return itemField(item, inSet(supply, {"1", "5", "A", "B", "C", "D", "E"}) ? "IGSTSALE" : "SGSTSALE");
}

std::string ITEMPURHD(std::string_view item, std::string_view supply) {
    return itemField(item, inSet(supply, {"1", "5", "A", "B", "C", "D", "E"}) ? "IGSTPURCH" : "SGSTPURCH");
}

bool VALIDGST(std::string_view gstin, std::string_view state, bool quiet, std::string* why) {
    const std::string g = xb::upper(xb::alltrim(gstin));
    auto refuse = [&](const char* msg) {
        if (why) *why = msg;
        if (!quiet) firm::box(12, msg);
        return false;
    };
    if (why) why->clear();
    // "." and "URP" pass without further checks; "." also shows its notice unless quiet.
    if (g == "." || g == "URP") {
        if (g == "." && !quiet) firm::box(12, "GSTIN bypassed to define later");
        return true;
    }
    if (g.size() != 15) return refuse("Invalid gstin size");
    // The first two characters must match the state's, unless they sort at or below "00": with
    // state "27", a GSTIN starting "29" is refused.
    if (g.substr(0, 2) != xb::left(state, 2) && g.substr(0, 2) > std::string("00")) return refuse("Invalid State Code");
    auto alpha = [](char c) { return c >= 'A' && c <= 'Z'; };
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    // from and to are both included, so all(2, 5, alpha) checks four characters.
    auto all = [&](size_t from, size_t to, auto&& is) {
        for (size_t i = from; i <= to; ++i)
            if (!is(g[i])) return false;
        return true;
    };
    // The PAN (or TAN) of the person, the entity code 1-9 then A-Z, then "Z" for a normal
    // registration or the letter or digit of a special one (a deductor's "D", an operator's "C").
    const bool pan = all(2, 5, alpha) && all(7, 10, digit) && alpha(g[11]) &&
                     (alpha(g[12]) || (digit(g[12]) && g[12] != '0')) && (alpha(g[13]) || digit(g[13]));
    // The registrations the portal numbers itself (UN bodies, suppliers of online services from
    // abroad): two digits of the year, a country code, five digits, two letters or digits.
    const bool special = all(2, 3, digit) && all(4, 6, alpha) && all(7, 11, digit) && (alpha(g[12]) || digit(g[12])) &&
                         (alpha(g[13]) || digit(g[13]));
    // Passing either pattern is enough.
    return pan || special ? true : refuse("Invalid GSTIN ");
}

double GETDBCRAMT(std::string_view noteType, std::string_view invoice, bool update) {
    const std::string inv = xb::alltrim(invoice);
    const char l = noteLetter(noteType);
    if (inv.empty() || l == 0) return 0;
    // The key is the note letter followed by the invoice padded to seven characters, e.g. "Y" then
    // "123" and four spaces, matched against BILLCODE plus BBN in BPAID order 2.
    const std::string key = std::string(1, l) + xb::padr(inv, 7);
    // The caller's area is noted before BPAID is selected, because the total is written back to
    // the invoice there.
    const int caller = xb::currentArea();
    double sum = 0;
    {
        Keep keep;
        if (!keep.keepAlias("BPAID")) return 0;
        areas::select("BPAID");
        xb::dbSetOrder(2);
        for (xb::dbSeek(xb::Value::str(key), 0); !xb::eof() && ftext("BILLCODE") + ftext("BBN") == key; xb::dbSkip())
            sum += fnum("TAT");
    }
    sum = areas::round(sum, 2);
    if (update) {
        Keep keep;
        keep.keep(caller);
        xb::dbSelectArea(caller);
        if (xb::used() && xb::fieldPos("DB_CRAMT") > 0) {
            // An order named "bbn" is used when GETORDER finds one; otherwise order 2 is used.
            int ord = GETORDER("bbn", true);
            if (ord == 0) ord = 2;
            xb::dbSetOrder(ord);
            if (xb::dbSeek(xb::Value::str(xb::padr(inv, 7)), 0)) {
                RECLOCK();
                xb::fieldPut("DB_CRAMT", xb::Value::num(sum, 2));
                xb::dbCommit();
                UN_LOCK();
            }
        }
    }
    return sum;
}

// Works on the note standing in the caller's current area: the first seven characters of its BBN,
// after the letter, make the link key TVR, and BTOT becomes the amount linked.
void SETDBCRFLG(std::string_view noteType, std::string& invoice, bool remove) {
    const char l = noteLetter(noteType);
    if (l == 0 || !xb::used()) return;
    const int caller = xb::currentArea();
    const std::string tvr = std::string(1, l) + xb::padr(xb::left(ftext("BBN"), 7), 7);
    const double total = fnum("BTOT");
    std::vector<std::string> unlinked;
    {
        Keep keep;
        if (!keep.keepAlias("BPAID")) return;
        areas::select("BPAID");
        xb::dbSetOrder(1);
        // Any link the note had is given up first, so a note saved again is counted once.
        while (xb::dbSeek(xb::Value::str(tvr), 0)) {
            const uint32_t r = xb::recNo();
            RECLOCK();
            xb::dbGoTo(r);
            if (!xb::deleted() && ftext("TVR") == tvr) {
                unlinked.push_back(xb::alltrim(ftext("BBN")));
                xb::fieldPut("TVR", xb::Value::str("00000000"));
                xb::fieldPut("BILLCODE", xb::Value::str("0"));
                xb::fieldPut("BBN", xb::Value::str("0000000"));
                xb::dbDelete();
                xb::dbCommit();
            }
            UN_LOCK();
        }
        // A new link is appended only when linking, never when removing, and only when an invoice
        // was given.
        if (!remove && !xb::alltrim(invoice).empty()) {
            FILELOCK();
            GHOST2();
            xb::fieldPut("TVR", xb::Value::str(tvr));
            xb::fieldPut("TAT", xb::Value::num(total, 2));
            xb::fieldPut("BILLCODE", xb::Value::str(std::string(1, l)));
            xb::fieldPut("BBN", xb::Value::str(xb::padr(xb::alltrim(invoice), 7)));
            xb::fieldPut("BTE", xb::Value::str("0"));
            xb::fieldPut("ENT", xb::Value::str("001"));
            xb::dbCommit();
            UN_LOCK();
        }
    }
    // Each invoice the note was linked to before, other than the current one, has its total
    // recomputed without the note. With remove and a blank invoice, the invoice argument is set to
    // the first invoice unlinked, so the caller learns it, and that invoice is recomputed too.
    xb::dbSelectArea(caller);
    for (const std::string& old : unlinked)
        if (old != xb::alltrim(invoice)) GETDBCRAMT(std::string(1, l), old, true);
    if (remove && xb::alltrim(invoice).empty() && !unlinked.empty()) invoice = unlinked.front();
    if (!xb::alltrim(invoice).empty()) GETDBCRAMT(std::string(1, l), invoice, true);
}

bool ADD50FLAG() {
    Keep keep;
    if (!keep.keepAlias("SYSFIRM")) return false;
    areas::select("SYSFIRM");
    xb::dbSetOrder(1);
    // Seeks the fifteen keys "2" plus chr(151) to chr(165); a missing key is skipped, and the
    // first row whose CH1 is empty or starts outside "0" to "6" makes the answer true.
    for (int c = 151; c <= 165; ++c) {
        if (!xb::dbSeek(xb::Value::str("2" + xb::chr(c)), 0)) continue;
        const std::string ch1 = ftext("CH1");
        if (ch1.empty() || ch1[0] < '0' || ch1[0] > '6') return true;
    }
    return false;
}

}  // namespace kx
