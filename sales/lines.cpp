// The line procedures of the sales bill grid. Tables are read through the sale table set's
// aliases (product, master, drate, area, customer); every routine puts back the areas it moves.
#include "sales/lines.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "accounts/godown.h"
#include "accounts/lots.h"
#include "accounts/packing.h"
#include "accounts/stock.h"
#include "billing/charges.h"
#include "billing/saving.h"
#include "billing/tablesets.h"
#include "billing/voucher_hook.h"
#include "core/fields.h"
#include "core/formulas_areas.h"
#include "core/locking.h"
#include "core/printfiles.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/runstate_main.h"
#include "core/taxheads.h"
#include "core/workareas.h"
#include "masters/areas_kit.h"
#include "masters/recordsave.h"
#include "print/viewer.h"
#include "runtime/dbf/dbf.h"
#include "runtime/err/error.h"
#include "runtime/expr/expr.h"
#include "runtime/sys/files.h"
#include "runtime/term/keys.h"
#include "runtime/term/screen.h"
#include "runtime/value/dates.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "sales/gridview.h"
#include "sales/linefields.h"
#include "sales/units.h"
#include "ui/browse.h"
#include "ui/picklist.h"
#include "ui/ui.h"

namespace kx {

using xb::Value;

namespace {

// Trims the code and pads it on the right to 5 characters, the key width that the master, product,
// area and drate lookups below are built on; for example " 12 " becomes "12   ".
std::string pad5Lines(std::string_view code) { return xb::padr(xb::alltrim(std::string(code)), 5); }

// Seeks code in the controlling order 1 of the table under alias, leaving it selected.
bool seekIn(std::string_view alias, std::string_view key) {
    // Returns false without seeking when the alias has no open area. On success the table stays
    // selected on the found record, so callers wrap it in areas::Keep when the selection must be
    // put back.
    if (!areas::select(alias)) return false;
    xb::dbSetOrder(1);
    return xb::dbSeek(Value::str(std::string(key)), 0);
}

}  // namespace

// The bill date as an 8-character DTOS string when MBDE holds a date, the trimmed text when it
// holds a string, and "" otherwise. Later steps compare these strings with stored BDE fields, and
// that ordering is chronological only for the DTOS form.
std::string billDate() {
    const Value& v = rs::MBDE.value();
    if (v.isDate()) return xb::dateToDtos(v.j());
    return v.isStr() ? xb::alltrim(v.s()) : std::string();
}

// Reads one master row into PartyFacts; a missing master area or an unknown code returns the
// defaults with found false. Keep puts the previous area back on every path.
PartyFacts partyFacts(std::string_view party) {
    PartyFacts p;
    areas::Keep keep;
    if (!keep.select("master")) return p;
    xb::dbSetOrder(1);
    if (!xb::dbSeek(Value::str(pad5Lines(party)), 0)) return p;
    p.found = true;
    p.code = ftextRtrim("MCE");
    p.name = ftextRtrim("MNE");
    p.pvat = ftextTrim("PVAT");
    p.priceType = ftextTrim("PRIT");
    p.rateFactor = fnum("MTR");
    p.hold = ftextTrim("HOLD");
    p.limit = fnum("LIMIT");
    p.creditDays = fnum("ODDAYS");
    p.terms = ftextTrim("GTERM");
    p.balance = fnum("MCB");
    p.tcsHead = ftextTrim("TCSHEAD");
    p.tdsHead = ftextTrim("TDSHEAD");
    // Only a GDISC of exactly "1" counts as item-wise discount; blank or any other text is false.
    p.itemDiscount = ftextTrim("GDISC") == "1";
    p.state = ftextTrim("DIST");
    return p;
}

// Inter-state when the first character of the trimmed class is one of 1, 5, A, B, C, D or E. For
// example "A2" is inter-state, "2" is not, and an empty class is never inter-state.
bool interStateClass(std::string_view pvat) {
    const std::string c = xb::alltrim(std::string(pvat));
    return !c.empty() && std::string_view("15ABCDE").find(c[0]) != std::string_view::npos;
}

// Reads one product row into ItemFacts; found stays false when the product area is missing or the
// code is not there. rec keeps the product record number.
ItemFacts itemFacts(std::string_view item) {
    ItemFacts it;
    areas::Keep keep;
    if (!keep.select("product")) return it;
    xb::dbSetOrder(1);
    if (!xb::dbSeek(Value::str(pad5Lines(item)), 0)) return it;
    it.found = true;
    it.rec = xb::recNo();
    it.code = ftextRtrim("IIC");
    it.name = ftextRtrim("IIN");
    // The three group fields are joined untrimmed, so each keeps its stored width inside MBOD1.
    it.groups = ftext("IVC") + ftext("IGP1") + ftext("IGP2");
    // The prices array is ordered by price type: [0] for type "0" (IPE1), [1] for "1" (IPE1A), [2]
    // for "2" (IPE3), [3] for "3" (IPE2). priceOf depends on this order.
    it.prices[0] = fnum("IPE1");
    it.prices[1] = fnum("IPE1A");
    it.prices[2] = fnum("IPE3");
    it.prices[3] = fnum("IPE2");
    it.mrp = fnum("MRP");
    it.saleInter = ftextTrim("IGSTSALE");
    it.saleLocal = ftextTrim("SGSTSALE");
    it.rateUnit = ftextTrim("RUNIT");
    it.discount = fnum("GDISC");
    it.rateDec = int(fnum("DEC_SPR"));
    it.hsn = ftextTrim("HSNCODE");
    it.unit = ftextTrim("UT1");
    it.second = ftextTrim("UT2");
    it.third = ftextTrim("UT3");
    it.secondFactor = fnum("NT2");
    it.thirdFactor = fnum("HSFR");
    it.qtyDec = int(fnum("NODC"));
    it.checkUnit = ftextTrim("CHKUNIT");
    it.checkHour = int(fnum("CHKTIME"));
    return it;
}

// Maps a price type to its product field: "1" IPE1A, "2" IPE3, "3" IPE2, "5" MRP. "0", "4", blank
// and any other text fall to IPE1. Type "4" (last price) is handled by itemRateFor before this
// mapping is used.
std::string priceField(std::string_view priceType) {
    const std::string t = xb::alltrim(std::string(priceType));
    if (t == "1") return "IPE1A";
    if (t == "2") return "IPE3";
    if (t == "3") return "IPE2";
    if (t == "5") return "MRP";
    return "IPE1";
}

namespace {

// The same mapping as priceField, read from ItemFacts instead of the table. The two must change
// together.
double priceOf(const ItemFacts& it, std::string_view priceType) {
    const std::string f = priceField(priceType);
    if (f == "IPE1A") return it.prices[1];
    if (f == "IPE3") return it.prices[2];
    if (f == "IPE2") return it.prices[3];
    if (f == "MRP") return it.mrp;
    return it.prices[0];
}

// Puts the selected table on the first record of prefix by its controlling order (true), or at
// its top when it has no order (false: the caller reads it through).
bool startAt(const std::string& prefix) {
    // An unindexed table is read in record order from the top, and the caller must scan all of it.
    if (xb::ordCount() == 0) {
        xb::dbSetOrder(0);
        xb::dbGoTop();
        return false;
    }
    // With an order, the seek lands on the first key at or after prefix. The caller can then stop
    // at the first key that no longer matches.
    xb::dbSeek(Value::str(prefix), 1);
    return true;
}

// The special rate of drate for kind ("1" party, "2" godown) and owner: the latest row dated on
// or before date for the date's weekday, else the latest such row for every day. False when none.
bool specialRate(std::string_view kind, const std::string& ownerName, std::string_view owner,
                 const std::string& itemName, std::string_view item, std::string_view date, double& rate) {
    areas::Keep keep;
    if (!keep.select("drate")) return false;
    // A 21-character key: kind, first 5 letters of the owner's name, owner code, first 5 letters
    // of the item's name, item code. Each part is padded to 5. It is compared with the joined ACT,
    // BSC and BIC fields.
    const std::string prefix = std::string(kind) + xb::padr(xb::left(ownerName, 5), 5) + pad5Lines(owner) +
                               xb::padr(xb::left(itemName, 5), 5) + pad5Lines(item);
    // DDY holds the weekday a row applies to, and 0 for a row that applies on every day.
    const int weekday = xb::dateDow(xb::dateFromDtos(date));
    std::string bestDay, bestAll;
    double rateDay = 0, rateAll = 0;
    const bool indexed = startAt(prefix);
    for (; !xb::eof(); xb::dbSkip()) {
        const std::string key = ftext("ACT") + ftext("BSC") + ftext("BIC");
        // Indexed, matching rows are contiguous, so the first mismatch ends the scan. Unindexed,
        // mismatches are skipped and the whole table is read.
        if (key != prefix && indexed) break;
        if (key != prefix) continue;
        const std::string from = ftext("BDE");
        // Deleted rows and rows dated after the bill date are ignored. The string comparison is
        // chronological because both sides are DTOS strings.
        if (xb::deleted() || from > std::string(date)) continue;
        const int ddy = int(fnum("DDY"));
        // Using >= means that, among rows with the same date, the one met last in the scan wins.
        if (ddy == weekday && from >= bestDay) bestDay = from, rateDay = fnum("BPE");
        if (ddy == 0 && from >= bestAll) bestAll = from, rateAll = fnum("BPE");
    }
    // A row for the bill's weekday beats an every-day row even when the every-day row is dated
    // later. The every-day rate is used only when no weekday row qualifies.
    if (!bestDay.empty()) return rate = rateDay, true;
    if (!bestAll.empty()) return rate = rateAll, true;
    return false;
}

// Calls each on every live line of party's item in the bills table of the current area, standing
// on it (through its bbsc order when it has one).
template <class Each>
void forPartyItemLines(std::string_view party, std::string_view item, Each each) {
    // Ten characters: padded party code followed by padded item code, compared with the first 10
    // characters of BSC+BIC.
    const std::string prefix = pad5Lines(party) + pad5Lines(item);
    // Without a bbsc order, startAt is not reached and the table is read from the top with
    // mismatches skipped. With the order, the scan stops at the first key past the prefix.
    const bool indexed = xb::ordSetFocus("bbsc") && startAt(prefix);
    if (!indexed) xb::dbGoTop();
    for (; !xb::eof(); xb::dbSkip()) {
        const bool match = xb::left(ftext("BSC") + ftext("BIC"), 10) == prefix;
        if (!match && indexed) break;
        if (match && !xb::deleted()) each();
    }
}

// The rate of the party's latest line of item in bills (price type "4"); 0 when none.
double lastRate(std::string_view party, std::string_view item) {
    // 0 when the bills area is missing or the party never bought the item. Ties on date go to the
    // line met last.
    areas::Keep keep;
    if (!keep.select("bills")) return 0;
    double rate = 0;
    std::string latest;
    forPartyItemLines(party, item, [&] {
        if (ftext("BDE") >= latest) latest = ftext("BDE"), rate = fnum("BPE");
    });
    return rate;
}

}  // namespace

// Works out the default rate of an item for a party on a date. An unknown item gives 0. The
// party's price type picks the base price, which is raised by the party's MTR percent; for example
// IPE1 100 with MTR 5 gives 105. A party special rate for the date replaces the result entirely,
// without the MTR factor.
double itemRateFor(std::string_view item, std::string_view party, std::string_view date) {
    const ItemFacts it = itemFacts(item);
    const PartyFacts p = partyFacts(party);
    if (!it.found) return 0;
    double rate = 0;
    // The price table picked for the bill (PTABLE) stands for the party's price type.
    static const xb::Var PPRIT{"PPRIT"};
    // A price table picked with PTABLE for this bill overrides the party's own price type.
    const std::string picked = PPRIT.exists() ? xb::alltrim(PPRIT.text()) : std::string();
    const std::string priceType = picked.empty() ? p.priceType : picked;
    // Last price (type "4") comes from the party's previous bills only under variant MVL "A" or
    // when PTABLE picked it. Otherwise type "4" falls through priceOf to IPE1.
    if (priceType == "4" && (xb::alltrim(rs::MVL.text()) == "A" || !picked.empty())) {
        rate = lastRate(party, item);
    } else {
        rate = priceOf(it, priceType) * (1 + p.rateFactor / 100);
    }
    double special = 0;
    // The special rate is looked up only for a party found in the master, under drate kind "1".
    if (p.found && specialRate("1", p.name, p.code, it.name, it.code, date, special)) rate = special;
    return rate;
}

// The goods account for a new line. An item head flagged by HEADFLG "1" and a non-blank ITEMHEAD
// win outright. Otherwise an inter-state party takes the item's IGSTSALE and any other party its
// SGSTSALE. An unknown item gives "".
std::string goodsHeadFor(std::string_view item, std::string_view party) {
    static const xb::Var HEADFLG{"HEADFLG"}, ITEMHEAD{"ITEMHEAD"};
    if (xb::alltrim(HEADFLG.text()) == "1" && !xb::alltrim(ITEMHEAD.text()).empty())
        return xb::alltrim(ITEMHEAD.text());
    const ItemFacts it = itemFacts(item);
    return interStateClass(partyFacts(party).pvat) ? it.saleInter : it.saleLocal;
}

namespace {

// The goods head's packed CA2 and its tax system.
struct GoodsHead {
    bool found = false;
    std::string ca2, taxSystem, surcharge;
};
// An empty code is reported as not found without touching any table.
GoodsHead goodsHead(std::string_view code) {
    GoodsHead g;
    areas::Keep keep;
    if (code.empty() || !seekIn("master", pad5Lines(code))) return g;
    g.found = true;
    g.ca2 = ftext("CA2");
    g.taxSystem = ftextTrim("TAXSYSTEM");
    g.surcharge = ftextTrim("SURHEAD");
    return g;
}

}  // namespace

// Unpacks the goods account's CA2: characters 0–4 the tax head, 5 the form, 6–10 the form
// percentage. For example "T0012C 2.00" gives head "T0012", form "C", 2.00. An unknown account
// gives empty heads and 0.
LineTaxHeads lineTaxHeads(std::string_view goods, bool gstBill) {
    LineTaxHeads t;
    const GoodsHead g = goodsHead(goods);
    if (!g.found) return t;
    // Padding to 17 keeps the substr calls inside the string when CA2 is stored shorter.
    const std::string ca2 = xb::padr(g.ca2, 17);
    t.form = xb::alltrim(ca2.substr(5, 1));
    t.formPct = std::strtod(ca2.substr(6, 5).c_str(), nullptr);
    // A GST bill's goods head with a GST list is taxed in the bottom rows alone.
    if (gstBill && g.taxSystem == "1") return t;
    // Head and surcharge are filled only outside the GST-list case, so a GST bill with such an
    // account gets blank MBTC and MBTC1.
    t.head = xb::alltrim(ca2.substr(0, 5));
    t.second = g.surcharge;
    return t;
}

// Fills the line variables from the item as it is chosen: name, groups, goods account, rate,
// discount and tax heads. An unknown item leaves every variable as it was. The tax amounts are set
// to 0 here only when there is no tax head. SALETAX, through AITEMCALC, works them out later.
void KITEM() {
    const std::string item = line::MBIC.text(), party = rs::MBSC.text();
    const std::string date = billDate();
    const ItemFacts it = itemFacts(item);
    if (!it.found) return;
    const PartyFacts p = partyFacts(party);
    line::MBIN.setPublic(Value::str(it.name));
    line::MBOD1.setPublic(Value::str(it.groups));
    const std::string goods = goodsHeadFor(item, party);
    line::MBGC.setPublic(Value::str(goods));
    double rate = itemRateFor(item, party, date);
    // Under variant MVL "A" an item with a rate unit has its rate multiplied by VV1 of the sysfirm
    // row keyed "9" plus the unit. A VV1 of 0 or a missing row leaves the rate unchanged; for
    // example 2.5 with VV1 40 becomes 100.
    if (xb::alltrim(rs::MVL.text()) == "A" && !it.rateUnit.empty()) {
        areas::Keep keep;
        if (seekIn("sysfirm", xb::padr("9" + it.rateUnit, 2))) {
            const double factor = fnum("VV1");
            if (factor != 0) rate *= factor;
        }
    }
    line::MBPE.setPublic(Value::num(rate, 4));
    static const xb::Var MCDISC{"MCDISC"}, MDSE{"MDSE"};
    // The item's own discount is taken when MCDISC is "1" with MDSE at -1, or under MVLX1 "8". Its
    // kind is then reset to "0" (percent).
    const bool takesItemDiscount =
        (xb::alltrim(MCDISC.text()) == "1" && MDSE.number() == -1) || xb::alltrim(rs::MVLX1.text()) == "8";
    if (takesItemDiscount) {
        line::MBSD.setPublic(Value::num(it.discount, 2));
        line::MBSD1.setPublic(Value::str("0"));
    }
    const LineTaxHeads t = lineTaxHeads(goods, areas::gstSystem());
    line::MBTC.setPublic(Value::str(t.head));
    line::MBTC1.setPublic(Value::str(t.second));
    line::MBOD.setPublic(Value::str(t.form));
    line::MBIL.setPublic(Value::num(t.formPct, 2));
    if (t.head.empty()) {
        line::MBAX.setPublic(Value::num(0, 2));
        line::MBAX1.setPublic(Value::num(0, 2));
    }
}

// Recomputes the line's tax amounts. Both are zeroed first, so every early return leaves a tax of
// 0. Only heads starting with 'T' are taxed, and nothing is charged under MVL "A" with DEFLAG "2"
// or when the head is not in the master.
void SALETAX() {
    line::MBAX.setPublic(Value::num(0, 2));
    line::MBAX1.setPublic(Value::num(0, 2));
    const std::string head = xb::alltrim(line::MBTC.text());
    if (head.empty() || head[0] != 'T') return;
    if (xb::alltrim(rs::MVL.text()) == "A" && xb::alltrim(rs::DEFLAG.text()) == "2") return;
    double rate = 0, less = 0, second = 0;
    std::string base;
    {
        areas::Keep keep;
        if (!seekIn("master", pad5Lines(head))) return;
        // MTR is the tax rate, MTR2 a percentage relief on it, and TAXV "1" taxes on M.R.P. times
        // quantity instead of on the line amount.
        rate = fnum("MTR"), less = fnum("MTR2"), base = ftextTrim("TAXV");
        // The second head's MTR is read as a percentage of the first tax. It stays 0 when MBTC1 is
        // blank or unknown.
        if (seekIn("master", pad5Lines(line::MBTC1.text()))) second = fnum("MTR");
    }
    const double value = base == "1" ? line::MMRP.number() * line::MBQY.number() : line::MBAT.number();
    // For example, amount 1000 at rate 12.5 with 20 percent relief gives 1000 × 12.5 × 0.8 / 100 =
    // 100.00. A second head at 10 then adds 10.00.
    const double tax = areas::round(value * rate * (1 - less / 100) / 100, 2);
    line::MBAX.setPublic(Value::num(tax, 2));
    line::MBAX1.setPublic(Value::num(areas::round(tax * second / 100, 2), 2));
}

// Recomputes the line amount with lineAmount and then the tax. Under business "h" the days in
// MBQY1 are passed on as a multiplier; otherwise 1 is passed.
void AITEMCALC() {
    const std::string kind = xb::left(line::MBSD1.text(), 1);
    const double days = xb::alltrim(rs::MFCODE.text()) == "h" ? line::MBQY1.number() : 1;
    // The item's bulk factor IGP6, taken as 1 when it is 0 or the item is unknown.
    const double bulk = [&] {
        areas::Keep keep;
        if (!seekIn("product", pad5Lines(line::MBIC.text()))) return 1.0;
        const double f = fnum("IGP6");
        return f == 0 ? 1.0 : f;
    }();
    // The first letter of the discount kind is passed, or a blank when the kind is empty.
    const double amount = lineAmount(line::MBQY.number(), line::MBPE.number(), line::MBSD.number(),
                                     kind.empty() ? ' ' : kind[0], bulk, days);
    line::MBAT.setPublic(Value::num(amount, 2));
    // On a GST system a line with no tax head carries no tax and SALETAX is not run.
    if (areas::gstSystem() && xb::alltrim(line::MBTC.text()).empty()) {
        line::MBAX.setPublic(Value::num(0, 2));
        line::MBAX1.setPublic(Value::num(0, 2));
        return;
    }
    SALETAX();
}

namespace {

// Whether code is the key of a row in the area table (used for HSN rows).
bool areaCode(const std::string& code) {
    areas::Keep keep;
    return seekIn("area", pad5Lines(code));
}

// A GST goods head for kind ("1" sale: group flag "0"/"1"; "2" purchase: "0"/"2"); the refusal
// text, "" when it may stand.
std::string gstGoodsRefusal(const std::string& code, std::string_view kind) {
    areas::Keep keep;
    if (!seekIn("master", pad5Lines(code))) return "Such account not exists";
    const std::string flag = ftextTrim("GP1");
    const bool fits = (flag == "0" || flag.empty() || flag == (kind == "2" ? "2" : "1"));
    if (code[0] != 'G' || ftextTrim("TAXSYSTEM") != "1" || !fits) return " Invalid goods A/c";
    return {};
}

}  // namespace

// Makes sure the line's item has an HSN code and, on a GST system, a goods account on the GST
// list. It asks for whichever is lacking, confirms, and writes both into the product record. goods
// receives the new head. It returns false when a question is left or the item is not found, and
// true when nothing needed asking.
bool GST_HSN(std::string_view hsn, std::string& goods, std::string_view kind) {
    std::string code = xb::alltrim(std::string(hsn));
    // A plain string comparison: a code such as "%1234" lies between the bounds and passes at
    // once, without a lookup.
    if (code > "%0000" && code < "%9999") return true;
    const std::string sw = xb::alltrim(rs::F_HSN.text());
    // A non-blank F_HSN other than "0" switches the whole check off.
    if (!sw.empty() && sw != "0") return true;
    const bool needHsn = code.empty() || code[0] != '%' || !areaCode(code);
    // An unknown or blank goods account counts as not on the GST list, so it is asked for.
    const bool needGoods = areas::gstSystem() && goodsHead(goods).taxSystem != "1";
    if (!needHsn && !needGoods) return true;
    const bool sale = kind != "2";
    // When the goods account must be asked, the question starts blank rather than from the refused
    // account.
    std::string head = needGoods ? std::string() : goods;
    for (;;) {
        bool back = false;
        // The HSN code itself, the key of its row or letters (which open the HSN list at them).
        while (needHsn) {
            const kit::Step read = kit::askCode(20, "HSN", "Enter HSNCode: code or search letters", "area", "e", code,
                                                10, "X", false, "%");
            // kAgain repeats the question. Any result other than kNext, such as Esc, abandons the
            // check with false.
            if (read == kit::kAgain) continue;
            if (read != kit::kNext) return false;
            // Only a code starting with '%' that is also a row of the area table is accepted.
            if (!code.empty() && code[0] == '%' && areaCode(code)) break;
            kit::refuse("Not a valid HSNCode:" + code);
        }
        // A goods account's code or user code, or letters of its name (which open the list of the
        // heads at them).
        while (needGoods) {
            const kit::Step read = kit::askCode(
                21, "Goods a/c", std::string("Enter ") + (sale ? "Sale A/c:" : "Pur A/c:") + " code or search letters",
                "master", "1", head, 20);
            if (read == kit::kAgain) continue;
            if (read != kit::kNext) return false;
            const std::string why = head.empty() ? std::string("Such account not exists") : gstGoodsRefusal(head, kind);
            if (why.empty()) break;
            kit::refuse(why);
        }
        // Answering No (any choice other than "1") goes round the loop again. Both questions come
        // back with the values already typed.
        std::string confirm = "1";
        if (!kit::askOption(22, "", "Confirm entry,<Enter>=select", {"No ", "Yes"}, confirm, back)) return false;
        if (confirm != "1") continue;
        areas::Keep keep;
        if (!seekIn("product", pad5Lines(line::MBIC.text()))) return false;
        RECLOCK();
        // Only the fields that were asked are written. A new goods head goes into both the local
        // and inter-state fields for the sale or the purchase side.
        if (needHsn) xb::fieldPut("HSNCODE", Value::str(code));
        if (needGoods) {
            xb::fieldPut(sale ? "SGSTSALE" : "SGSTPURCH", Value::str(head));
            xb::fieldPut(sale ? "IGSTSALE" : "IGSTPURCH", Value::str(head));
            goods = head;
        }
        xb::dbCommit();
        xb::dbUnlock();
        return true;
    }
}

// The item's stock on the bill date within the stock head that the goods account feeds. When
// godowns are kept, only rows of the given godown count; otherwise every goods head mapping to the
// same stock head counts.
double lineStock(std::string_view item, std::string_view godown, std::string_view goods) {
    const std::string group = stockHeadOf(xb::alltrim(goods));
    const std::string god = xb::alltrim(godown);
    double stock = 0;
    if (godownsKept()) {
        for (const GodownStock& g : godownStock(item, billDate()))
            if (xb::alltrim(g.godown) == god && xb::alltrim(g.stockHead) == group) stock += g.qty;
    } else {
        stock = itemStock(item, billDate(),
                          [&](const std::string& head) { return stockHeadOf(xb::alltrim(head)) == group; });
    }
    return stock;
}

// True when qty is more than the stock left, meaning the stock is short. The stock is the saved
// stock less what the bill's other unsaved lines take, plus, for a bill opened for change, what
// its saved lines took. exceptLine is the line being edited, so its old quantity is not counted
// against itself.
bool STOCKCH(std::string_view item, double qty, std::string_view godown, std::string_view goods, uint32_t exceptLine) {
    const std::string group = stockHeadOf(xb::alltrim(goods));
    const bool byGodown = godownsKept();
    const std::string god = xb::alltrim(godown);
    double stock = lineStock(item, godown, goods);
    // What the other lines of this bill, not saved yet, already take from the same stock.
    areas::Keep keep;
    if (keep.select("tbill")) {
        const std::string key = xb::padr(rs::SBBN.text(), 7), code = pad5Lines(std::string(item));
        xb::dbSetOrder(0);
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
            // Same bill number (padded to 7) and same item. Godown and stock head must match as
            // they do in lineStock.
            if (xb::deleted() || xb::recNo() == exceptLine || ftext("BBN") != key || ftext("BIC") != code) continue;
            if (byGodown && ftextTrim("BED") != god) continue;
            if (stockHeadOf(ftextTrim("BGC")) != group) continue;
            stock -= saleStockQuantity();
        }
    }
    // A bill opened for change: what its saved lines took is in the totals and comes back with
    // them, since its lines in tbill are counted instead.
    if (rs::XCW.text() == "O" && keep.select("bills")) {
        const std::string key = xb::padr(rs::SBBN.text(), 7), code = pad5Lines(std::string(item));
        SETORDER("BBN+ENT");
        // The bill's saved lines in BBN+ENT order, from the first with this bill number to the
        // last.
        for (xb::dbSeek(Value::str(key), 1); !xb::eof() && ftext("BBN") == key; xb::dbSkip()) {
            if (xb::deleted() || ftext("BIC") != code) continue;
            if (byGodown && ftextTrim("BED") != god) continue;
            if (stockHeadOf(ftextTrim("BGC")) != group) continue;
            stock += saleStockQuantity();
        }
    }
    // Stock is rounded to 3 decimals and a tolerance of 0.0005 is allowed. With stock 10.0004
    // (rounded to 10.000), a quantity of 10.0004 is accepted and 10.001 is short.
    return qty > areas::round(stock, 3) + 0.0005;
}

// Master prices may be changed only when both Z_RATE and Z_ITM are "Y".
bool mayChangeMasterPrices() { return xb::alltrim(rs::Z_RATE.text()) == "Y" && xb::alltrim(rs::Z_ITM.text()) == "Y"; }

namespace {

// The line's item in the master and the price field of the party's price type; price is what the
// master holds, asWritten the rate as the master would take it (in rupees, to the item's rate
// decimals). Leaves product selected on the item; false when the item is not in the master.
struct MasterPrice {
    std::string field;
    double price = 0, asWritten = 0;
};
// M_FOR of 0 is taken as 1. The rate is divided by it and rounded to the item's DEC_SPR decimals,
// or 2 when DEC_SPR is 0; for example 118 with M_FOR 1.18 becomes 100.00. The price field is
// chosen from the bill party's price type.
bool standOnMasterPrice(double rate, MasterPrice& m) {
    m.field = priceField(partyFacts(rs::MBSC.text()).priceType);
    static const xb::Var M_FOR{"M_FOR"};
    const double factor = M_FOR.number() == 0 ? 1 : M_FOR.number();
    if (!seekIn("product", pad5Lines(line::MBIC.text()))) return false;
    const int dec = int(fnum("DEC_SPR"));
    m.price = fnum(m.field);
    m.asWritten = areas::round(rate / factor, dec == 0 ? 2 : dec);
    return true;
}

}  // namespace

// False for an unknown item. The master price is rounded to 4 decimals before the comparison.
bool rateDiffersFromMaster(double rate) {
    areas::Keep keep;
    MasterPrice m;
    return standOnMasterPrice(rate, m) && m.asWritten != areas::round(m.price, 4);
}

// Writes the line's rate into the item's master price field for the party's price type, and the
// bill date into IDATE. It runs only when master changes are allowed, the rate is positive and the
// operator answers Y. It returns whether the master was written.
bool MASTRATE() {
    if (!mayChangeMasterPrices()) return false;
    const double rate = line::MBPE.number();
    if (rate <= 0) return false;
    if (xb::upper(BWARN(23, "Press <Y> if you wish to change MASTER RATE of item")) != "Y") return false;
    areas::Keep keep;
    MasterPrice m;
    if (!standOnMasterPrice(rate, m)) return false;
    RECLOCK();
    xb::fieldPut(m.field, Value::num(m.asWritten, 4));
    xb::fieldPut("IDATE", Value::str(billDate()));
    xb::dbCommit();
    xb::dbUnlock();
    return true;
}

// Evaluates the stored formula of a code with the four inputs as i_0 to i_3, rounded to 2
// decimals. Blank codes, "#0000" and "**" give 0 without a lookup, and so does a code with no
// formula text. A formula that does not compile, fails while running or gives a non-number gives 0
// after a warning naming the code.
double CALCEXPR(std::string_view code, double i0, double i1, double i2, double i3) {
    const std::string key = xb::alltrim(std::string(code));
    if (key.empty() || key == "#0000" || key == "**") return 0;
    const std::string text = formulaText(key);
    if (text.empty()) return 0;
    std::string why;
    const auto refuse = [&](const std::string& reason) {
        WARN(23, "Invalid formula in code " + key + (reason.empty() ? std::string() : ": " + reason));
        return 0.0;
    };
    // The compile check runs first so that the warning can give the compiler's reason.
    if (!xb::tryCompile(text, &why).valid()) return refuse(why);
    try {
        // Runs under an empty error block; a RuntimeError raised while evaluating is caught below
        // and turned into the warning.
        xb::ErrorBlockScope plain{xb::ErrorBlock{}};
        const Value block = xb::compileBlock(text, {"i_0", "i_1", "i_2", "i_3"});
        const Value r =
            xb::evalBlock(block, {Value::num(i0, 4), Value::num(i1, 4), Value::num(i2, 4), Value::num(i3, 4)});
        if (!r.isNum()) return refuse("not a number");
        return areas::round(r.n(), 2);
    } catch (const xb::RuntimeError& err) {
        return refuse(xb::errorText(err.error()));
    }
}

// Godowns are kept under any of MVL "W", MVLX "I" or "H", MVLX1 "c", or I_GOD "Y".
bool godownsKept() {
    return xb::alltrim(rs::MVL.text()) == "W" || xb::alltrim(rs::MVLX.text()) == "I" ||
           xb::alltrim(rs::MVLX.text()) == "H" || xb::alltrim(rs::MVLX1.text()) == "c" ||
           xb::alltrim(rs::I_GOD.text()) == "Y";
}

// A godown code must start with 'D' after upper-casing, so a blank code is refused. name and
// supplier are set only when the row is found in area1.
bool godownFacts(std::string_view code, std::string& name, std::string& supplier) {
    const std::string c = pad5Lines(xb::upper(std::string(code)));
    if (c[0] != 'D') return false;
    areas::Keep keep;
    if (!seekIn("area1", c)) return false;
    name = ftextRtrim("ANE");
    supplier = ftextTrim("ANE2");
    return true;
}

// The drate special rate (kind "2") of the godown for the item on the date, raised by the bill
// party's MTR percent; for example 200 with MTR 10 gives 220. False when the godown or item is
// unknown or has no such rate.
bool godownRate(std::string_view godown, std::string_view item, std::string_view party, std::string_view date,
                double& rate) {
    std::string name, supplier;
    if (!godownFacts(godown, name, supplier)) return false;
    const ItemFacts it = itemFacts(item);
    double r = 0;
    if (!it.found || !specialRate("2", name, godown, it.name, it.code, date, r)) return false;
    rate = r * (1 + partyFacts(party).rateFactor / 100);
    return true;
}

// --- the line entry --------------------------------------------------------------------------------

namespace {

using kit::Step;

// The line-entry box's questions sit on rows counted from here: item 16, goods 17, quantity 18,
// rate and warranty 19, discount 20, and godown, type, unit and slip 21.
constexpr int kLineRowLines = 16;  // the line-entry box's first row

}  // namespace

// Option n of the series, 1-based, from the public array B. 0 when B is not an array, n is out of
// range or the element is not a number.
double screenOption(int n) {
    static const xb::Var B{"B"};
    const Value& b = B.value();
    if (!b.isArray() || n < 1 || size_t(n) > b.a().items.size()) return 0;
    const Value& e = b.a().items[size_t(n - 1)];
    return e.isNum() ? e.n() : 0;
}

// Builds the series' screen options B, 96 digits, from the customer row keyed by book plus a
// character for the series. That row's CA1, CA2 and CGM are read as up to 80 digit characters.
// Positions past them and any non-digit character give 0, and an empty series or missing row gives
// all zeros. BN gets 96 blank strings.
void loadScreenOptions(std::string_view series, std::string_view book) {
    constexpr size_t kOptions = 96;
    std::string digits;
    if (!series.empty()) {
        const unsigned char c = static_cast<unsigned char>(series[0]);
        // A digit series and a letter series get distinct key characters: a digit is shifted up by
        // 140, a letter is lowercased.
        const std::string key = std::string(book) + (c <= '9' ? char(c + 140) : char(std::tolower(c)));
        areas::Keep keep;
        if (keep.select("customer")) {
            xb::dbSetOrder(1);
            // The seek may land on a longer key, so the trimmed CCC must equal the key exactly.
            if (xb::dbSeek(Value::str(key), 0) && ftextTrim("CCC") == key)
                digits = xb::left(ftext("CA1") + ftext("CA2") + ftext("CGM"), 80);
        }
    }
    std::vector<Value> b, bn;
    for (size_t i = 0; i < kOptions; ++i) {
        const char d = i < digits.size() ? digits[i] : '0';
        b.push_back(Value::num(d >= '0' && d <= '9' ? d - '0' : 0));
        bn.push_back(Value::str(""));
    }
    xb::Var{"B"}.setPublic(Value::array(std::move(b)));
    xb::Var{"BN"}.setPublic(Value::array(std::move(bn)));
}

namespace {

// True only when the answer to the warning is Y or y.
bool yesLines(const std::string& question) { return xb::upper(BWARN(23, question)) == "Y"; }

// The record of tbill holding item on this bill, other than rec; 0 when none.
uint32_t lineOfItem(const std::string& item, uint32_t rec) {
    areas::Keep keep;
    if (!keep.select("tbill")) return 0;
    const std::string key = xb::padr(rs::SBBN.text(), 7);
    xb::dbSetOrder(0);
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (!xb::deleted() && xb::recNo() != rec && ftext("BBN") == key && ftext("BIC") == pad5Lines(item))
            return xb::recNo();
    return 0;
}

// The next line number of the bill, three zero-filled digits.
std::string nextEntry() {
    areas::Keep keep;
    if (!keep.select("tbill")) return "001";
    const std::string key = xb::padr(rs::SBBN.text(), 7);
    int high = 0;
    xb::dbSetOrder(0);
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (!xb::deleted() && ftext("BBN") == key) high = std::max(high, std::atoi(ftext("ENT").c_str()));
    char n[16];
    std::snprintf(n, sizeof n, "%03d", std::min(high + 1, 999));
    return n;
}

}  // namespace

// Public form of nextEntry for callers outside this file.
std::string nextLineEntry() { return nextEntry(); }

// The line variables from the tbill record rec, or empty for a new line.
void loadLine(uint32_t rec) {
    areas::Keep keep;
    const bool found = rec != 0 && keep.select("tbill") && (xb::dbGoTo(rec), !xb::eof());
    const auto txt = [&](const xb::Var& v, const char* f) { v.setPublic(Value::str(found ? ftextTrim(f) : "")); };
    const auto num = [&](const xb::Var& v, const char* f, int dec) {
        v.setPublic(Value::num(found ? fnum(f) : 0, dec));
    };
    txt(line::MBIC, "BIC");
    txt(line::MBGC, "BGC");
    txt(line::MBTC, "BTC");
    txt(line::MBTC1, "BTC1");
    txt(line::MBOD, "BOD");
    txt(line::MBOD1, "BOD1");
    txt(line::MBSD1, "BSD1");
    // The particulars keep their leading blanks: bag counts and sizes stand at fixed places in them.
    line::MBBH.setPublic(Value::str(found ? ftextRtrim("BBH") : ""));
    // So do the other particulars: weights and a stay's dates stand at fixed places in them.
    line::MBBH1.setPublic(Value::str(found ? ftextRtrim("BBH1") : ""));
    txt(line::MBED, "BED");
    txt(line::MSIZERULE, "SIZERULE");
    txt(line::MBGQ, "BGQ");
    txt(line::MPTYPE, "PTYPE");
    txt(line::MWARRANTY, "WARRANTY");
    txt(line::MOREC1, "OREC1");
    txt(line::MSUPL, "SUPL");
    txt(line::MBBH3, "BBH3");
    txt(line::MERATE, "ERATE");
    num(line::MKOT, "KOT", 0);
    num(line::MFREE, "FREE", 1);
    num(line::MFREE1, "FREE1", 1);
    num(line::MEPRATE, "EPRATE", 5);
    num(line::MEXQT, "EXQT", 3);
    num(line::MCLRRATE, "CLRRATE", 4);
    num(line::MFATRATE, "FATRATE", 4);
    num(line::MBQY, "BQY", 3);
    num(line::MBQY1, "BQY1", 3);
    num(line::MBQY2, "BQY2", 3);
    num(line::MBPE, "BPE", 6);
    num(line::MBSD, "BSD", 2);
    num(line::MBAT, "BAT", 2);
    num(line::MBAX, "BAX", 2);
    num(line::MBAX1, "BAX1", 2);
    num(line::MBIL, "BIL", 2);
    num(line::MMRP, "MRP", 4);
}

namespace {

// The fields of a work line as storeLine writes them from the line variables.
FieldValues lineValues() {
    FieldValues out;
    for (const auto& [f, v] : {std::pair{"BIC", &line::MBIC},
                               {"BGC", &line::MBGC},
                               {"BTC", &line::MBTC},
                               {"BTC1", &line::MBTC1},
                               {"BOD", &line::MBOD},
                               {"BOD1", &line::MBOD1},
                               {"BSD1", &line::MBSD1},
                               {"BBH", &line::MBBH},
                               {"BBH1", &line::MBBH1},
                               {"BED", &line::MBED},
                               {"SIZERULE", &line::MSIZERULE},
                               {"BGQ", &line::MBGQ},
                               {"PTYPE", &line::MPTYPE},
                               {"WARRANTY", &line::MWARRANTY},
                               {"OREC1", &line::MOREC1},
                               {"SUPL", &line::MSUPL},
                               {"BBH3", &line::MBBH3},
                               {"ERATE", &line::MERATE}})
        out.emplace_back(f, Value::str(v->text()));
    for (const auto& [f, v] : {std::pair{"BQY", &line::MBQY},
                               {"BQY1", &line::MBQY1},
                               {"BQY2", &line::MBQY2},
                               {"BPE", &line::MBPE},
                               {"BSD", &line::MBSD},
                               {"BAT", &line::MBAT},
                               {"BAX", &line::MBAX},
                               {"BAX1", &line::MBAX1},
                               {"BIL", &line::MBIL},
                               {"MRP", &line::MMRP},
                               {"KOT", &line::MKOT},
                               {"FREE", &line::MFREE},
                               {"FREE1", &line::MFREE1},
                               {"EPRATE", &line::MEPRATE},
                               {"EXQT", &line::MEXQT},
                               {"CLRRATE", &line::MCLRRATE},
                               {"FATRATE", &line::MFATRATE}})
        out.emplace_back(f, Value::num(v->number(), 6));
    return out;
}

// Why the line being entered (at tbill record rec, 0 for a new one) cannot be stored: a figure
// too large for its work-line field, or the bill's lines with it too large for the bill's total.
std::string lineFitRefusal(uint32_t rec) {
    if (std::string why = fitRefusal("tbill", lineValues()); !why.empty()) return why;
    double total = line::MBAT.number() + line::MBAX.number() + line::MBAX1.number();
    {
        areas::Keep keep;
        if (keep.select("tbill")) {
            const std::string key = xb::padr(rs::SBBN.text(), 7);
            xb::dbSetOrder(0);
            for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
                if (!xb::deleted() && xb::recNo() != rec && ftext("BBN") == key)
                    total += fnum("BAT") + fnum("BAX") + fnum("BAX1");
        }
    }
    const FieldValues bill = {{"BTOT", Value::num(areas::round(total, 2), 2)}};
    std::string why = fitRefusal("btemp", bill);
    return why.empty() ? fitRefusal("pbtemp", bill) : why;
}

}  // namespace

// The amount and tax are recomputed first so the check sees current figures. A refusal sends the
// chain back one step.
kit::Step lineFits(uint32_t rec) {
    AITEMCALC();
    if (const std::string why = lineFitRefusal(rec); !why.empty()) {
        kit::refuse(why);
        return kit::kBack;
    }
    return kit::kNext;
}

// Writes the line variables to tbill: rec 0 appends a new line of the bill. The line's record.
uint32_t storeLine(uint32_t rec) {
    areas::Keep keep;
    if (!keep.select("tbill")) return 0;
    if (rec == 0) {
        // The entry number is taken before ADDREC adds the new record.
        const std::string ent = nextEntry();
        ADDREC();
        xb::fieldPut("BBN", Value::str(rs::SBBN.text()));
        xb::fieldPut("ENT", Value::str(ent));
    } else {
        xb::dbGoTo(rec);
        RECLOCK();
    }
    putFields(lineValues());
    xb::dbCommit();
    xb::dbUnlock();
    return xb::recNo();
}

// Removes the tbill record rec with its lot rows.
void dropLine(uint32_t rec) {
    areas::Keep keep;
    if (rec == 0 || !keep.select("tbill")) return;
    xb::dbGoTo(rec);
    RECLOCK();
    xb::dbDelete();
    xb::dbCommit();
    xb::dbUnlock();
    dropLineLots(rec);
}

namespace {

// A sales-return series is marked by MSALER "1".
bool returnSeries() { return xb::alltrim(rs::MSALER.text()) == "1"; }

// Whether the line being typed takes lots: an item kept by lot on a bill that moves stock.
bool lotLine() {
    static const xb::Var MSTOCK{"MSTOCK"};
    return xb::alltrim(MSTOCK.text()) != "1" && isLotKept(productField(line::MBIC.text(), "LOTDTL"));
}

// The lot dialog's call for the line at tbill record rec (0: a new line, its rows pending): an
// issue ("R" in a sales-return series) for the bill's party on its date, in the line's godown and
// the stock head its goods account feeds; a bill opened for change gives back what it drew.
PackingCall lotCall(uint32_t rec) {
    PackingCall c;
    c.line = rec != 0 ? rec : kPendingLine;
    c.item = pad5Lines(line::MBIC.text());
    c.kind = returnSeries() ? "R" : "I";
    c.order = line::MOREC1.text();
    c.party = pad5Lines(rs::MBSC.text());
    c.godown = godownsKept() ? xb::alltrim(line::MBED.text()) : std::string();
    c.stockHead = stockHeadOf(xb::alltrim(line::MBGC.text()));
    c.date = billDate();
    // Only a bill opened for change (XCW "O") sets givenBack, to "q" plus the bill number padded
    // to 7.
    if (rs::XCW.text() == "O") c.givenBack = "q" + xb::padr(rs::SBBN.text(), 7);
    c.sale = true;
    c.sizeRule = line::MSIZERULE.text();
    return c;
}

// Whether the line's lot rows are of another item than item.
bool lineLotItemDiffers(uint32_t line, const std::string& item) {
    areas::Keep keep;
    if (!keep.select("tpacking")) return false;
    xb::dbSetOrder(0);
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (!xb::deleted() && fnum("RECT") == line && ftext("IIC") != xb::padr(item, 5)) return true;
    return false;
}

}  // namespace

namespace {

// The item's M.R.P. written with mrp.
void updateItemMrp(const std::string& item, double mrp) {
    areas::Keep keep;
    if (!keep.select("product")) return;
    SETORDER("IIC");
    if (!xb::dbSeek(Value::str(pad5Lines(item)), 0)) return;
    RECLOCK();
    xb::fieldPut("MRP", Value::num(mrp, 4));
    xb::dbCommit();
    UN_LOCK();
}

}  // namespace

// Asks the M.R.P. of a unit, starting from the line's own M.R.P. or else the item's. The step is
// skipped when both are 0. A positive M.R.P. that differs from the master offers a master update.
kit::Step lineMrp(int row) {
    const ItemFacts it = itemFacts(line::MBIC.text());
    if (line::MMRP.number() == 0 && it.mrp == 0) return kit::kSkip;
    double m = line::MMRP.number() != 0 ? line::MMRP.number() : it.mrp;
    bool back = false;
    if (!kit::askNumber(row, "M.R.P.", "Enter M.R.P. of unit qty", m, "999999.9999", back)) return kit::kBack;
    line::MMRP.setPublic(Value::num(m, 4));
    if (m > 0 && m != it.mrp && yesLines("MRP changed :<Y>=if you wish to update master"))
        updateItemMrp(line::MBIC.text(), m);
    return kit::kNext;
}

// Asks the godown of the line when godowns are kept. An unknown code is refused and asked again.
// With saleRates, a godown's special rate replaces the line rate, and its supplier fills a blank
// supplier.
kit::Step lineGodown(bool saleRates, bool fresh) {
    if (!godownsKept()) return kit::kSkip;
    std::string code = line::MBED.text();
    bool back = false;
    if (!kit::askText(kLineRowLines + 5, "Godown", "Enter Godown/Shop/Branch name/Site", code, 5, back))
        return kit::kBack;
    code = xb::upper(xb::alltrim(code));
    std::string name, supplier;
    if (!godownFacts(code, name, supplier)) {
        kit::refuse("Such godown/shop/barnch name does not exists");
        return kit::kAgain;
    }
    if (saleRates) {
        // A new line or another godown takes the godown's rate when it has one.
        double r = 0;
        // The comparison is with MBED before it is overwritten below, so re-entering the same
        // godown on an existing line keeps the rate already typed.
        if ((fresh || code != xb::alltrim(line::MBED.text())) &&
            godownRate(code, line::MBIC.text(), rs::MBSC.text(), billDate(), r))
            line::MBPE.setPublic(Value::num(r, 6));
        if (xb::alltrim(line::MSUPL.text()).empty()) line::MSUPL.setPublic(Value::str(supplier));
    }
    line::MBED.setPublic(Value::str(code));
    return kit::kNext;
}

namespace {

// The line last entered and where the operator sent the grid's bar after it.
struct LinePlace {
    linefield::NextPlace place = linefield::NextPlace::kGrid;
    uint32_t line = 0;
};
// Shared between KLINE, which sets it, and placeGridBar, which consumes it once.
LinePlace& lastPlace() {
    static LinePlace p;
    return p;
}

}  // namespace

// Enters or changes one bill line (rec 0 for a new one) as a chain of steps, from the item to the
// fit check. It returns true only when the line is stored. A cancel on a zero quantity removes the
// line. Leaving the chain restores the line's lots, and a finished chain recomputes the line,
// stores it, attaches its pending lots and records where the grid's bar goes.
bool KLINE(uint32_t rec) {
    MPASSH();
    loadLine(rec);
    // A new line loads a blank item, so whatever item is typed counts as changed and takes KITEM's
    // defaults.
    const std::string oldItem = line::MBIC.text();
    bool cancelled = false;
    const auto item = [&] {
        std::string code = line::MBIC.text();
        if (Step s = kit::askCode(kLineRowLines, "Item", "Enter Item code or search letters", "product", "I", code, 5);
            s != kit::kNext)
            return s == kit::kBack ? kit::kLeave : s;
        const ItemFacts it = itemFacts(code);
        if (!it.found) {
            kit::refuse("Not a valid item code:" + code);
            return kit::kAgain;
        }
        // With option 14 at 0, a changed item that another line of the bill already holds needs a
        // Y; otherwise the item is asked again.
        if (code != oldItem && screenOption(14) == 0 && lineOfItem(code, rec) != 0 &&
            !yesLines("Item already entered,<Y> to add new anyway"))
            return kit::kAgain;
        line::MBIC.setPublic(Value::str(code));
        xb::dispOutAt(kLineRowLines, kit::kField + 7, xb::padr(it.name, 30));
        if (code != oldItem) {
            // Another item leaves the order of the one before.
            line::MOREC1.setPublic(Value::str(""));
            KITEM();
        }
        return kit::kNext;
    };
    const auto sizeRule = [] { return linefield::sizeRule(); };
    // The scrolling row asks no godown: a new line stands in the godown of the bill's last line.
    const auto godown = [&] {
        if (linefield::boxEntry()) return lineGodown(true, rec == 0);
        // Only a new line with a blank godown copies BED from the bill's last line in record
        // order. An existing line keeps its own godown.
        if (rec == 0 && godownsKept() && xb::alltrim(line::MBED.text()).empty()) {
            const std::vector<uint32_t> lines = billLines();
            if (!lines.empty()) {
                areas::Keep keep;
                if (keep.select("tbill")) {
                    xb::dbGoTo(lines.back());
                    line::MBED.setPublic(Value::str(ftextTrim("BED")));
                }
            }
        }
        return kit::kSkip;
    };
    const std::string lx = xb::alltrim(rs::MVLX.text());
    // Production (variant "G") takes a new line as a sale or a purchase; a purchase line's
    // quantity goes in negative.
    const auto lineType = [&] {
        // Asked only for new lines under MVL0 "G". "0" is sales and "1" purchase; an existing line
        // keeps its type.
        if (xb::alltrim(rs::MVL0.text()) != "G" || rec != 0) return kit::kSkip;
        std::string type = line::MPTYPE.text().empty() ? "0" : line::MPTYPE.text();
        bool back = false;
        if (!kit::askOption(kLineRowLines + 5, "Entry type", "Pickup option for entry type,To select= &e ",
                            {"SALES   ", "PURCHASE"}, type, back))
            return kit::kBack;
        line::MPTYPE.setPublic(Value::str(type));
        return kit::kNext;
    };
    // The GST check of the item's HSN code and the line's goods head (which it may replace).
    const auto gstChecked = [] {
        const std::string code = line::MBGC.text();
        std::string checked = code;
        if (!GST_HSN(itemFacts(line::MBIC.text()).hsn, checked, "1")) return false;
        if (checked != code) {
            const LineTaxHeads t = lineTaxHeads(checked, areas::gstSystem());
            line::MBTC.setPublic(Value::str(t.head));
            line::MBTC1.setPublic(Value::str(t.second));
            line::MBGC.setPublic(Value::str(checked));
        }
        return true;
    };
    const auto goods = [&] {
        std::string code = line::MBGC.text();
        // The scrolling row keeps the item's goods account; its GST check still runs.
        if (!linefield::boxEntry()) return gstChecked() ? kit::kSkip : kit::kBack;
        if (Step s = kit::askCode(kLineRowLines + 1, "Goods a/c", "Enter Goods a/c code  or  search letters", "master",
                                  "1", code, 5);
            s != kit::kNext)
            return s;
        // partyFacts serves here to check that the code is a master row; only codes starting with
        // 'G' are accepted.
        const PartyFacts head = partyFacts(code);
        if (!head.found || code.empty() || code[0] != 'G') {
            kit::refuse("Not a valid account code:" + code);
            return kit::kAgain;
        }
        // Only a changed account reloads the tax heads and form, so heads edited on an unchanged
        // account stay as they are.
        if (code != line::MBGC.text()) {
            const LineTaxHeads t = lineTaxHeads(code, areas::gstSystem());
            line::MBTC.setPublic(Value::str(t.head));
            line::MBTC1.setPublic(Value::str(t.second));
            line::MBOD.setPublic(Value::str(t.form));
            line::MBIL.setPublic(Value::num(t.formPct, 2));
        }
        line::MBGC.setPublic(Value::str(code));
        // A failed GST check returns here.
        return gstChecked() ? kit::kNext : kit::kAgain;
    };
    // The lots of an item kept by lot give the line its quantity.
    const LineLots lotsBefore(rec);
    const auto lots = [&] {
        if (!lotLine()) return kit::kSkip;
        PackingCall c = lotCall(rec);
        double q = 0;
        // Rows of an item the line no longer has go first.
        if (lineLotItemDiffers(c.line, c.item)) dropLineLots(c.line);
        if (!PACKING(c, q)) return kit::kBack;
        // The quantity is the total the lot dialog returns, negative in a return series.
        line::MBQY.setPublic(Value::num(returnSeries() ? -q : q, 3));
        return kit::kNext;
    };
    // The stock warning, when the firm keeps it, lets the operator take the quantity anyway; qty is
    // what this line takes from the stock (quantity and free units).
    double typedQty = std::abs(line::MBQY.number());
    // True when the quantity may stand. That is the case when the warning is off (MFI_WARN not
    // "1"), in a return series, for no quantity, when stock suffices, or when the operator answers
    // Y.
    const auto stockTaken = [&](double qty) {
        return xb::alltrim(rs::MFI_WARN.text()) != "1" || returnSeries() || qty <= 0 ||
               !STOCKCH(line::MBIC.text(), qty, line::MBED.text(), line::MBGC.text(), rec) ||
               yesLines("Insufficient qty of item in godown/stk,Press  <Y> to accept any way");
    };
    const auto quantity = [&] {
        if (lotLine()) return kit::kSkip;
        const ItemFacts it = itemFacts(line::MBIC.text());
        // The quantity is shown without its sign; the sign is put back from the series and line
        // type at the end.
        double q = std::abs(line::MBQY.number());
        bool back = false;
        const std::string unit = xb::alltrim(it.unit);
        // Tab ends the read as itself (not as Enter) so that it can open the other units.
        const Value tabFlag = rs::TABFLAG.exists() ? rs::TABFLAG.get() : Value::logic(false);
        rs::TABFLAG.setPublic(Value::logic(true));
        // F4 shows the party's history of the item and the read goes on.
        const Value f4 = xb::setKey(xb::K_F4, Value::str("IVIEW"));
        const bool read = kit::askNumber(
            kLineRowLines + 2, "Quantity",
            "Enter quantity in " + unit + rs::V_1.text() + "<F4>=Enquiry " + rs::V_1.text() + "<Tab>=Qty in other unit",
            q, "99999999.999", back);
        xb::setKey(xb::K_F4, f4);
        rs::TABFLAG.setPublic(tabFlag);
        if (!read) return kit::kBack;
        if (xb::lastKey() == xb::K_TAB) {
            // Tab: the quantity in another unit.
            std::string details;
            // A failed conversion asks the quantity again. A successful one writes the unit
            // details into the particulars.
            if (!UNIT5(q, details, kLineRowLines + 2, kit::kField)) return kit::kAgain;
            line::MBBH.setPublic(Value::str(details));
        }
        // In production a quantity of 0 is the gross less the others.
        q = linefield::productionQuantity(q);
        if (q == 0) {
            // A manufacturer (or variant "8") keeps lines of nothing supplied, or already supplied.
            if (xb::alltrim(rs::PMANF.text()) == "0" || xb::alltrim(rs::MVL0.text()) == "8") {
                const std::string k =
                    xb::upper(BWARN(23, "<Y>= to cancel item entry,<A>=already supplied,Any key=not supplied"));
                if (k == "Y") {
                    cancelled = true;
                    return kit::kLeave;
                }
                if (k == "A") line::MBBH1.setPublic(Value::str("A.S."));
                line::MBQY.setPublic(Value::num(0, 3));
                typedQty = 0;
                return kit::kNext;
            }
            // Elsewhere a 0 quantity is refused unless the operator answers Y to cancel the line.
            if (yesLines("<Y>= to cancel item entry")) {
                cancelled = true;
                return kit::kLeave;
            }
            return kit::kAgain;
        }
        if (const std::string why = linefield::grossRefusal(q); !why.empty()) {
            kit::refuse(why);
            return kit::kAgain;
        }
        // A negative quantity is refused only under Q_ALLOW "N".
        if (q < 0 && xb::alltrim(rs::Q_ALLOW.text()) == "N") {
            kit::refuse("negative qty not allowed");
            return kit::kAgain;
        }
        // Negative when exactly one of return series and purchase type holds. A sale in a return
        // series goes in negative; a purchase in a return series goes in positive.
        line::MBQY.setPublic(Value::num(returnSeries() != (line::MPTYPE.text() == "1") ? -q : q, 3));
        linefield::milkRate();
        typedQty = q;
        // The stock check counts both kinds of free units with the quantity.
        if (q > 0 && !stockTaken(q + line::MFREE.number() + line::MFREE1.number())) return kit::kAgain;
        return kit::kNext;
    };
    // The free units leave the stock too: the warning is given again with them.
    const auto freeUnits = [&](Step (*field)(), const xb::Var& typed) {
        const Step s = field();
        if (s != kit::kNext || typedQty <= 0 || typed.number() <= 0) return s;
        return stockTaken(typedQty + line::MFREE.number() + line::MFREE1.number()) ? kit::kNext : kit::kAgain;
    };
    // The unit of the quantity of the item sold by any unit.
    const auto unitName = [&] {
        // Asked only in the box under MVLX "G" and only for item code 00570.
        if (lx != "G" || xb::alltrim(line::MBIC.text()) != "00570" || !linefield::boxEntry()) return kit::kSkip;
        std::string unit = line::MBGQ.text();
        bool back = false;
        if (!kit::askText(kLineRowLines + 5, "Unit", "Enter Unit Name of the quantity", unit, 5, back))
            return kit::kBack;
        line::MBGQ.setPublic(Value::str(xb::alltrim(unit)));
        return kit::kNext;
    };
    // A workshop job card's line is on sale or under warranty; a warranty line is free.
    const bool jobCard = xb::alltrim(rs::MFCODE.text()) == "g" && xb::alltrim(rs::MSALER.text()) == "2";
    const auto warranty = [&] {
        if (!jobCard) return kit::kSkip;
        std::string w = line::MWARRANTY.text().empty() ? "0" : line::MWARRANTY.text();
        bool back = false;
        if (!kit::askOption(kLineRowLines + 3, "Warranty", "Select option for ItemOnSale or On warranty,To select= &e ",
                            {"OnSale", "Warranty"}, w, back))
            return kit::kBack;
        line::MWARRANTY.setPublic(Value::str(w));
        // A warranty line (choice "1") has its rate set to 0; the rate and net-amount steps then
        // skip it.
        if (w == "1") line::MBPE.setPublic(Value::num(0, 6));
        return kit::kNext;
    };
    const auto rate = [&] {
        // The rate is asked only under Z_RATE "Y".
        if (xb::alltrim(rs::Z_RATE.text()) != "Y" || (jobCard && line::MWARRANTY.text() == "1")) return kit::kSkip;
        double r = line::MBPE.number();
        bool back = false;
        const ItemFacts it = itemFacts(line::MBIC.text());
        if (!kit::askNumber(kLineRowLines + 3, "Rate",
                            "Enter Rate in Rs. per " + xb::alltrim(it.unit) + rs::V_1.text() + "<TAB> for rate type", r,
                            "99999999.99", back))
            return kit::kBack;
        // With option 67 at 0, a rate of 0 or below needs a Y; otherwise the rate is asked again.
        if (r <= 0 && screenOption(67) == 0 && !yesLines(" Zero price or negative price,Press <Y> to accept any way"))
            return kit::kAgain;
        line::MBPE.setPublic(Value::num(r, 6));
        // The master update is offered for a rate that differs from the item's master price.
        if (r > 0 && rateDiffersFromMaster(r) && screenOption(40) != 1 && xb::alltrim(rs::MVLX.text()) != "G" &&
            xb::alltrim(rs::MFCODE.text()) != "F" && xb::alltrim(rs::MVLX1.text()) != "@")
            MASTRATE();
        return kit::kNext;
    };
    const auto discount = [&] {
        if (!linefield::boxEntry()) return kit::kSkip;
        double d = line::MBSD.number();
        bool back = false;
        if (!kit::askNumber(kLineRowLines + 4, "Discount", "Enter Discount Rate in percent", d, "999999.99", back))
            return kit::kBack;
        line::MBSD.setPublic(Value::num(d, 2));
        // A discount of 0 clears the kind.
        if (d == 0) {
            line::MBSD1.setPublic(Value::str(""));
            return kit::kNext;
        }
        std::vector<std::string> kinds = {"Percent", "Net    ", "Per Qty"};
        // Kinds are stored as their position: "0" percent, "1" net, "2" per quantity, "3" bulk
        // unit. Bulk unit is offered only under MVLX "k" or "I" or business "2".
        if (lx == "k" || lx == "I" || xb::alltrim(rs::MFCODE.text()) == "2") kinds.push_back("Bulk Unit");
        std::string kind = line::MBSD1.text().empty() ? "0" : line::MBSD1.text();
        // Esc on the kind returns to the discount figure rather than leaving the step.
        if (!kit::askOption(kLineRowLines + 4, "Discount", "Pickup discount type,To select= &e ", kinds, kind, back))
            return kit::kAgain;
        line::MBSD1.setPublic(Value::str(kind));
        return kit::kNext;
    };
    // A line at rate 0 takes its net amount; the rate is then the amount over the quantity.
    const auto netAmount = [&] {
        if (jobCard && line::MWARRANTY.text() == "1") return kit::kSkip;
        return linefield::netAmount("Enter net amount of item sold");
    };
    // Under variant "Y" the particulars hold the quality slip, one line a slip on the bill; else the
    // box asks them as they are typed (the series' option 19 at 1 or 2 lets them stand).
    const auto particulars = [&] {
        if (!linefield::boxEntry()) return kit::kSkip;
        if (lx != "Y") return linefield::particularsText(line::MBBH, 19, 20, "Particulars");
        std::string slip = line::MBBH.text();
        bool back = false;
        if (!kit::askText(kLineRowLines + 5, "Slip no.", "Enter slip no. of Quality", slip, 5, back)) return kit::kBack;
        slip = xb::alltrim(slip);
        // A blank slip or one whose value is 0 is refused. A slip already held by another line of
        // the bill is refused too.
        if (slip.empty() || xb::valText(slip).n() == 0) {
            kit::refuse("Invalid Slip no:");
            return kit::kAgain;
        }
        for (uint32_t r : billLines()) {
            if (r == rec) continue;
            areas::Keep keep;
            if (!keep.select("tbill")) break;
            xb::dbGoTo(r);
            if (ftextTrim("BBH") == slip) {
                kit::refuse("Slip no:" + slip + " already billed");
                return kit::kAgain;
            }
        }
        line::MBBH.setPublic(Value::str(slip));
        return kit::kNext;
    };
    // Lives across the chain's steps, so the defaults step can give the line's own accounts back
    // when it is revisited.
    linefield::LineOwnDefaults ownDefaults;
    const auto mrp = [&] { return lineMrp(kLineRowLines + 5); };
    const auto fits = [&] { return lineFits(rec); };
    const auto packing = [&] { return linefield::packing(rec == 0); };
    // The steps run in this order. Any result other than kNext is treated below as the line being
    // left.
    const Step done = kit::runChain({item,
                                     [] { return linefield::order(); },
                                     sizeRule,
                                     godown,
                                     [] { return linefield::salesman(false); },
                                     lineType,
                                     [&] { return linefield::lastPurchaseDefaults(rec == 0, ownDefaults); },
                                     [] { return linefield::kot(false); },
                                     goods,
                                     linefield::gross,
                                     linefield::lessOrClr,
                                     lots,
                                     quantity,
                                     unitName,
                                     [&] { return freeUnits(linefield::freeScheme, line::MFREE); },
                                     [&] { return freeUnits(linefield::freeReplacement, line::MFREE1); },
                                     warranty,
                                     rate,
                                     discount,
                                     netAmount,
                                     [] { return linefield::salesman(true); },
                                     [] { return linefield::kot(true); },
                                     particulars,
                                     linefield::otherParticulars,
                                     mrp,
                                     linefield::supplier,
                                     linefield::exciseRate,
                                     linefield::costPrice,
                                     linefield::extraUnit,
                                     packing,
                                     fits});
    // A cancel from the quantity step removes the stored line. For a new line (rec 0) nothing was
    // stored.
    if (cancelled) {
        dropLine(rec);
        return false;
    }
    if (done != kit::kNext) {
        // A line left keeps the lots it had.
        lotsBefore.restore();
        settlePendingLots(0);
        return false;
    }
    // Recomputed once more so that the stored amount and tax match the final variables.
    AITEMCALC();
    const uint32_t stored = storeLine(rec);
    settlePendingLots(stored);
    // A line whose item no longer takes lots loses any lot rows it had.
    if (!lotLine()) dropLineLots(stored);
    lastPlace() = {linefield::nextPlace(), stored};
    return true;
}

// Sets the grid's bar row (gch) and top record after a line is entered, and consumes the stored
// place so that it applies once. kGrid keeps count + 1. "New Entry", a line not found, or "Next
// Item" after the last line all give row 1 at the top. Otherwise the bill's lines start at row 2.
void placeGridBar(ViewCall& c, int count) {
    const LinePlace place = std::exchange(lastPlace(), LinePlace{});
    c.gch = count + 1;
    if (place.place == linefield::NextPlace::kGrid) return;
    c.gch = 1;
    if (place.place == linefield::NextPlace::kNewEntry) return;
    const std::vector<uint32_t> lines = billLines();
    xb::dbGoTop();  // the grid starts at the top but for a line further down
    const auto at = std::find(lines.begin(), lines.end(), place.line);
    if (at == lines.end()) return;
    size_t n = size_t(at - lines.begin());  // 0-based among the bill's lines
    // Next Item moves one line on; past the last line the bar stays on row 1.
    if (place.place == linefield::NextPlace::kNextItem && ++n == lines.size()) return;
    // The grid shows kGridRows lines from its top record: the line wanted stands on the last of
    // them when it lies further down.
    constexpr size_t kGridRows = 16;
    // For example, with the 20th line wanted (n 19), top is 19 − 16 + 1 = 4 and gch is 19 − 4 + 2
    // = 17, the last row. With n 5, top is 0 and gch is 7.
    const size_t top = n < kGridRows ? 0 : n - kGridRows + 1;
    xb::dbGoTo(lines[top]);
    c.gch = int(n - top) + 2;
}

// The record numbers of the bill's live lines in tbill record order. It is empty when tbill is not
// open.
std::vector<uint32_t> billLines() {
    std::vector<uint32_t> lines;
    areas::Keep keep;
    if (!keep.select("tbill")) return lines;
    const std::string key = xb::padr(rs::SBBN.text(), 7);
    xb::dbSetOrder(0);
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (!xb::deleted() && ftext("BBN") == key) lines.push_back(xb::recNo());
    return lines;
}

// Splits the bill's single impure line into its by-products. Each recipe row of kind "1" whose
// item exists is appended as a new line with form "Z". The impure line itself stays. The purity is
// read as a number from the line's particulars and must be above 0.
bool AUTOITEM() {
    const std::vector<uint32_t> lines = billLines();
    if (lines.size() != 1) {
        BWARN(23, "Permissible Only for one item");
        return false;
    }
    loadLine(lines[0]);
    const std::string impure = line::MBIC.text();
    const double gross = std::abs(line::MBQY.number());
    const double ratio = xb::valText(xb::alltrim(line::MBBH.text())).n();
    if (ratio <= 0) {
        BWARN(23, "Purity not defined in impure item Note:1");
        return false;
    }
    std::vector<RecipeRow> byProducts;
    for (const RecipeRow& r : recipeOf(impure))
        if (r.act == "1" && itemFacts(r.item).found) byProducts.push_back(r);
    if (byProducts.empty()) {
        BWARN(23, "By Product of impure item not defined in Raw Material");
        return false;
    }
    for (const RecipeRow& r : byProducts) {
        loadLine(0);
        line::MBIC.setPublic(Value::str(xb::alltrim(r.item)));
        KITEM();
        if (r.expr.empty()) {
            // Without a formula the quantity is the gross times the purity percent; for example 50
            // at purity 92 gives 46.000.
            line::MBQY.setPublic(Value::num(areas::round(gross * ratio / 100, 3), 3));
        } else {
            // The row's stored formula of the gross quantity and the purity gives the rate of one.
            line::MBQY.setPublic(Value::num(1, 3));
            // With a formula the line is one unit, and its rate is the formula's result for the
            // gross quantity and the purity.
            line::MBPE.setPublic(Value::num(CALCEXPR(r.expr, gross, ratio), 6));
        }
        line::MBOD.setPublic(Value::str("Z"));
        AITEMCALC();
        storeLine(0);
    }
    return true;
}

namespace {

// The party's lines of item in the bills table open in the current area (its bbsc order when it
// has one), oldest first, as rows of the item history.
std::vector<std::string> historyRows(const std::string& party, const std::string& item) {
    std::vector<std::pair<std::string, std::string>> found;  // date + bill, the row
    forPartyItemLines(party, item, [&] {
        const std::string d = xb::alltrim(ftext("BDE"));
        const std::string date = d.size() == 8 ? d.substr(6, 2) + "/" + d.substr(4, 2) + "/" + d.substr(0, 4) : d;
        char row[120];
        std::snprintf(row, sizeof row, "%-10s %-7s %14.3f %14.2f %8.2f %15.2f", date.c_str(), ftext("BBN").c_str(),
                      fnum("BQY"), fnum("BPE"), fnum("BSD"), fnum("BAT"));
        found.emplace_back(d + ftext("BBN"), row);
    });
    // Rows are sorted by stored date followed by bill number. The sort is stable, so lines of one
    // bill keep their scan order.
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> rows;
    for (auto& f : found) rows.push_back(std::move(f.second));
    return rows;
}

}  // namespace

// Shows the party's lines of the current item for this year and, when the firm's O_DI folder
// opens, the previous year, as text in the viewer. It returns false with a warning when there are
// no lines at all or the file cannot be written.
bool IVIEW() {
    const std::string item = xb::alltrim(line::MBIC.text()), party = xb::alltrim(rs::MBSC.text());
    std::vector<std::string> now;
    {
        areas::Keep keep;
        if (keep.select("bills")) now = historyRows(party, item);
    }
    // The previous year's lines, read from its folder when the firm has one.
    std::vector<std::string> before;
    const std::string prevFolder = rs::O_DI.exists() ? xb::alltrim(rs::O_DI.text()) : std::string();
    bool linked = false;
    // The folder comes from the firm table: one that climbs out of the data tree is not read.
    if (!prevFolder.empty() && prevFolder.find("..") == std::string::npos) {
        areas::Keep keep;
        // The previous year's table is opened in its own area and closed once read. historyRows
        // reads it as the current area.
        if (xb::dbUseArea(true, prevFolder + "\\BILLS", "IVIEWPY", 1, true)) {
            linked = true;
            before = historyRows(party, item);
            xb::dbCloseArea();
        }
    }
    const ItemFacts it = itemFacts(item);
    if (now.empty() && before.empty()) {
        BWARN(23, "No entry found:" + xb::alltrim(it.name));
        return false;
    }
    const std::string heading = "Date       Bill              Quantity           Rate     Disc          Amount";
    std::string text = "Item history of " + xb::alltrim(it.name) + " for " + xb::alltrim(partyFacts(party).name) +
                       "\r\n\r\nThis year\r\n" + heading + "\r\n";
    for (const std::string& r : now) text += r + "\r\n";
    if (now.empty()) text += "No entry found:\r\n";
    text += "\r\nPrevious year\r\n";
    if (!linked) {
        text += "Previous year files not linked\r\n";
    } else {
        text += heading + "\r\n";
        for (const std::string& r : before) text += r + "\r\n";
        if (before.empty()) text += "No entry found:\r\n";
    }
    const std::string file = viewPrintFile();
    if (!xb::memoWrit(file, text, false)) {
        BWARN(23, "Cannot write " + file);
        return false;
    }
    // PCONTROL is set to "0" before the text is opened in OLDVIEW.
    rs::PCONTROL.set(Value::str("0"));
    OLDVIEW(file, false);
    return true;
}

// Lets the operator pick the bill's price table, stored in PPRIT for itemRateFor. The list
// position is the price type: "0" to "3" the four list prices, "4" last price and "5" M.R.P. A
// current choice that is not one of these digits starts at "0". Esc leaves PPRIT unchanged and
// returns false.
bool PTABLE() {
    static const xb::Var PPRIT{"PPRIT"};
    const std::vector<std::string> tables = {"Price List-1", "Price List-2", "List Price ",
                                             "Cost Price ",  "Last price",   "M.R.P."};
    std::string choice = PPRIT.exists() ? xb::alltrim(PPRIT.text()) : std::string();
    if (choice.empty()) choice = partyFacts(rs::MBSC.text()).priceType;
    if (choice.size() != 1 || choice[0] < '0' || choice[0] > '5') choice = "0";
    bool back = false;
    if (!kit::askOption(kLineRowLines, "Price table", "Pickup price table,To select= &e ", tables, choice, back) ||
        back)
        return false;
    PPRIT.setPublic(Value::str(choice));
    return true;
}

// Applies one discount rate to every line of the bill as a percent (kind "0"), or with no kind
// when the rate is 0. Each line is recomputed and stored back. A bill without lines still returns
// true.
bool ADISC() {
    double d = 0;
    bool back = false;
    if (!kit::askNumber(kLineRowLines + 4, "Discount", "Enter Discount Rate in percent", d, "999999.99", back) || back)
        return false;
    for (uint32_t r : billLines()) {
        loadLine(r);
        line::MBSD.setPublic(Value::num(d, 2));
        line::MBSD1.setPublic(Value::str(d == 0 ? "" : "0"));
        AITEMCALC();
        storeLine(r);
    }
    return true;
}

// Opens the WIND pick list on alias and collects, in the table's current order, the live records
// whose record number is found in vcash2. The "all" option is refused and the list is opened
// again. Esc returns false and leaves picked as it was.
bool pickMarked(std::string_view alias, std::string_view code, std::vector<uint32_t>& picked) {
    for (;;) {
        const std::string saved = xb::saveScreen();
        xb::dbSelectArea(alias);
        xb::dbGoTop();
        WindCall w;
        w.fl = std::string(code);
        WIND(w);
        xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, saved);
        if (w.alll) {
            BWARN(23, "All option not supported:");
            continue;
        }
        if (w.k == xb::K_ESC) return false;
        picked.clear();
        xb::dbSelectArea(alias);
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
            if (xb::deleted()) continue;
            const uint32_t rec = xb::recNo();
            xb::dbSelectArea(std::string_view("vcash2"));
            const bool marked = xb::dbSeek(Value::num(double(rec)), 0);
            xb::dbSelectArea(alias);
            if (marked) picked.push_back(rec);
        }
        return true;
    }
}

// The items marked in the item pick list, in the list's order; false when it was left with Esc.
bool pickItems(std::vector<std::string>& items) {
    areas::Keep keep;
    if (!keep.select("product") || !openVcash2()) return false;
    const int order = xb::indexOrd();
    std::vector<uint32_t> recs;
    const bool ok = pickMarked("product", "5", recs);
    xb::dbSelectArea(std::string_view("product"));
    for (uint32_t r : recs) {
        xb::dbGoTo(r);
        items.push_back(ftextTrim("IIC"));
    }
    xb::dbSetOrder(order);
    return ok;
}

// Appends one line for item with quantity qty. defaults, when given, replaces KITEM's defaults,
// and adjust runs after the quantity is set. ref is written into refField only when tbill has that
// field. An unknown item or an item kept by lot is not added. The result is whether the line was
// stored.
bool addPickedLine(const std::string& item, double qty, const char* refField, const std::string& ref,
                   const std::function<void(const ItemFacts&)>& adjust, const std::function<void()>& defaults) {
    static const xb::Var MSTOCK{"MSTOCK"};
    const ItemFacts it = itemFacts(item);
    if (!it.found) return false;
    if (xb::alltrim(MSTOCK.text()) != "1" && isLotKept(productField(item, "LOTDTL"))) {
        BWARN(23, "Lots to be given in the line of item :" + it.name);
        return false;
    }
    loadLine(0);
    line::MBIC.setPublic(Value::str(item));
    if (defaults)
        defaults();
    else
        KITEM();
    line::MBQY.setPublic(Value::num(qty, 3));
    adjust(it);
    AITEMCALC();
    const uint32_t r = storeLine(0);
    areas::Keep keep;
    if (r != 0 && keep.select("tbill") && xb::fieldPos(refField) > 0) {
        xb::dbGoTo(r);
        RECLOCK();
        xb::fieldPut(refField, Value::str(ref));
        xb::dbCommit();
        xb::dbUnlock();
    }
    return r != 0;
}

// Appends a line for each member of a special group (a quantity of 0 becomes 1). Every line gets a
// CHREF of a sequence digit plus the group code. The result is whether any line was added.
bool SPLGITEM(std::string_view group) {
    const std::string code = xb::padr(xb::upper(xb::alltrim(std::string(group))), 5);
    const std::vector<RecipeRow> members = recipeOf(code, 'd');
    if (members.empty()) {
        BWARN(23, "No item defined in special group :" + xb::alltrim(code));
        return false;
    }
    // Each loading of a group takes the next sequence digit, so that two loadings stay apart.
    int seq = 0;
    for (uint32_t r : billLines()) {
        areas::Keep keep;
        if (!keep.select("tbill")) break;
        xb::dbGoTo(r);
        const std::string ref = ftext("CHREF");
        if (!ref.empty() && ref[0] >= '1' && ref[0] <= '9') seq = std::max(seq, ref[0] - '0');
    }
    const std::string ref = std::string(1, char('0' + (seq % 9) + 1)) + code;
    bool added = false;
    for (const RecipeRow& m : members)
        added |= addPickedLine(xb::alltrim(m.item), m.qty == 0 ? 1 : m.qty, "CHREF", ref, [](const ItemFacts&) {});
    return added;
}

// Asks a special group until a code starting with 'W' that is in area1 is given, then loads it.
// Going back returns false; other results ask again.
bool SPL_WIND() {
    std::string code;
    for (;;) {
        const Step s =
            kit::askCode(kLineRowLines, "Special group", "Enter Special group names of items or search letters",
                         "area1", "f", code, 5, "X", false, "W");
        if (s == kit::kBack) return false;
        if (s != kit::kNext) continue;
        if (code.empty() || code[0] != 'W' || !seekIn("area1", pad5Lines(code))) {
            kit::refuse("Not a valid special group:" + code);
            continue;
        }
        return SPLGITEM(code);
    }
}

// Checks the bill before it is finished. The scan stops at the first live line with a rate of 0,
// and a single Y then lets the bill stand. No zero-rate line, or no tbill area, passes.
bool linesFinishCheck() {
    areas::Keep keep;
    if (!keep.select("tbill")) return true;
    const std::string key = xb::padr(rs::SBBN.text(), 7);
    bool zero = false;
    xb::dbSetOrder(0);
    for (xb::dbGoTop(); !xb::eof() && !zero; xb::dbSkip())
        zero = !xb::deleted() && ftext("BBN") == key && fnum("BPE") == 0;
    return !zero || yesLines("Zero price item ,Press <Y> to accept anyway");
}

namespace {

// Procedure wrappers that run the routine and return an empty Value, or its result as a logical
// value.
Value kitemProc(xb::Args&) {
    KITEM();
    return Value();
}
Value saletaxProc(xb::Args&) {
    SALETAX();
    return Value();
}
Value aitemcalcProc(xb::Args&) {
    AITEMCALC();
    return Value();
}
Value mastrateProc(xb::Args&) { return Value::logic(MASTRATE()); }
Value iwindProc(xb::Args&) { return Value::logic(I_WIND()); }
Value autoitemProc(xb::Args&) { return Value::logic(AUTOITEM()); }
Value iviewProc(xb::Args&) { return Value::logic(IVIEW()); }
Value splWindProc(xb::Args&) { return Value::logic(SPL_WIND()); }
Value splgitemProc(xb::Args& a) { return Value::logic(SPLGITEM(a.text(0))); }
// GST_HSN(hsn, @goods head, kind, @passed): the goods head and the result written back.
Value gstHsnProc(xb::Args& a) {
    std::string goods = a.text(1);
    const bool passed = GST_HSN(a.text(0), goods, a.text(2));
    a[1] = Value::str(goods);
    a[3] = Value::logic(passed);
    return Value::logic(passed);
}
// Arguments 0 to 4 are the code and the four inputs; the result has 2 decimals.
Value calcexprProc(xb::Args& a) { return Value::num(CALCEXPR(a.text(0), a.num(1), a.num(2), a.num(3), a.num(4)), 2); }

// Every procedure but CALCEXPR carries PROC_NOT_FROM_TEXT.
const xb::ProcDef kLinesProcDefs[] = {
    {"KITEM", kitemProc, xb::PROC_NOT_FROM_TEXT},         {"SALETAX", saletaxProc, xb::PROC_NOT_FROM_TEXT},
    {"AITEMCALC", aitemcalcProc, xb::PROC_NOT_FROM_TEXT}, {"MASTRATE", mastrateProc, xb::PROC_NOT_FROM_TEXT},
    {"I_WIND", iwindProc, xb::PROC_NOT_FROM_TEXT},        {"CALCEXPR", calcexprProc},
    {"GST_HSN", gstHsnProc, xb::PROC_NOT_FROM_TEXT},      {"AUTOITEM", autoitemProc, xb::PROC_NOT_FROM_TEXT},
    {"IVIEW", iviewProc, xb::PROC_NOT_FROM_TEXT},         {"SPL_WIND", splWindProc, xb::PROC_NOT_FROM_TEXT},
    {"SPLGITEM", splgitemProc, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

// The table through which these procedures are found by name.
const xb::ProcTable kLinesProcs = kLinesProcDefs;

}  // namespace kx
