// The tax, formula and balance routines under their names, with their argument slots, and the
// TCS rows of a bill (GET_TCS), which works on its slots directly.
#include "core/formulas_areas.h"
#include "core/procs.h"
#include "core/runstate.h"
#include "core/taxheads.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "runtime/vars/procs.h"

namespace kx {

using xb::Args;
using xb::Value;

namespace {

// A flag given as .T. or as "Y"/"T"/"1".
bool flag(const Args& a, size_t i) {
    // A logical argument answers as it is; any other is trimmed, upper-cased and matched, so "y"
    // and " 1 " count as true and empty or other text as false.
    if (a[i].isLogic()) return a[i].l();
    std::string s = xb::upper(xb::alltrim(a.text(i)));
    return s == "Y" || s == "T" || s == "1";
}
Value money(double x) { return Value::num(x, 2); }
Value rate(double x) { return Value::num(x, 4); }
Value list(const std::vector<std::string>& v) {
    std::vector<Value> items;
    for (const auto& s : v) items.push_back(Value::str(s));
    return Value::array(std::move(items));
}

// Returns the goods head's tax-head codes and fills slots 1 to 4 with parallel arrays of codes,
// rates, one-character kinds and abatements, so position i of each describes the same head.
Value pGETTAXHEAD(Args& a) {
    std::vector<Value> codes, rates, kinds, abates;
    for (const TaxHead& h : taxHeads(a.text(0))) {
        codes.push_back(Value::str(h.code));
        rates.push_back(rate(h.rate));
        kinds.push_back(Value::str(std::string(1, h.kind)));
        abates.push_back(rate(h.abate));
    }
    // Slot 1 gets a copy of codes because the same vector is moved into the return value last;
    // moving it here first would leave the result empty.
    a[1] = Value::array(codes);
    a[2] = Value::array(std::move(rates));
    a[3] = Value::array(std::move(kinds));
    a[4] = Value::array(std::move(abates));
    return Value::array(std::move(codes));
}
Value pGETGSTHEAD(Args& a) { return list(GETGSTHEAD(a.text(0))); }
Value pGETTAXRATE(Args& a) { return rate(GETTAXRATE(a.text(0), a.text(1))); }
Value pGETDIFRATE(Args& a) { return rate(GETDIFRATE(a.text(0), a.text(1))); }
Value pGETTAXALL(Args& a) {
    double g = 0, c = 0, u = 0;
    // The table alias comes from slot 6, and slots 1 to 5 are not read; the answer is {GST rate,
    // cess percent, cess per unit}, each with four decimals.
    GETTAXALL(a.text(0), a.text(6), g, c, u);
    return Value::array({rate(g), rate(c), rate(u)});
}
Value pEWAYTAX(Args& a) { return Value::str(EWAYTAX(a.text(0), a.text(6))); }
Value pGETTAXAMT(Args& a) {
    // The quantity comes from slot 4 when given, else from slot 2: GETTAXAMT("X", 1000, 5, 0)
    // taxes quantity 5, and a fifth argument of 7 makes it 7.
    const double qty = a.has(4) ? a.num(4) : a.num(2);
    return money(GETTAXAMT(a.text(0), a.num(1), qty, a.num(3)));
}
Value pGETTAXAMT0(Args& a) { return money(GETTAXAMT0(a.text(0), a.has(1) ? uint32_t(a.num(1)) : 0)); }
Value pCALCGSTTAX(Args& a) { return money(CALCGSTTAX(a.text(0), a.text(1))); }
Value pCALCGSTAMT(Args& a) { return money(CALCGSTAMT(a.text(0), a.text(1))); }
Value pGETHSNCODE(Args& a) {
    std::string desc;
    std::string code = GETHSNCODE(a.text(0), &desc);
    // Only a trimmed "D" or "d" in slot 1 asks for {code, description}; otherwise the code alone
    // comes back.
    if (xb::upper(xb::alltrim(a.text(1))) == "D") return Value::array({Value::str(code), Value::str(desc)});
    return Value::str(code);
}
Value pGETUQC(Args& a) {
    std::string unit;
    // The factor starts at 1, so 1 is written back when GETUQC does not set it; unit and factor
    // also return through slots 1 and 2.
    double factor = 1;
    GETUQC(a.text(0), unit, factor, int(a.num(3)));
    a[1] = Value::str(unit);
    a[2] = Value::num(factor, 4);
    return Value::str(unit);
}
Value pVALIDGST(Args& a) {
    // A numeric state code becomes two-digit text with a leading zero, so 7 gives "07", and any
    // fraction is dropped.
    std::string state = a[1].isNum() ? xb::padl(std::to_string(long(a[1].n())), 2, '0') : a.text(1);
    // Stored text (a filter, a format) answers without a box that waits for a key.
    return Value::logic(VALIDGST(a.text(0), state, flag(a, 2) || xb::calledFromStoredText()));
}
Value pGETDBCRAMT(Args& a) { return money(GETDBCRAMT(a.text(0), a.text(1), flag(a, 2))); }
Value pSETDBCRFLG(Args& a) {
    // The invoice goes in by reference and its new text is written back to slot 1; the call always
    // answers .T.
    std::string inv = a.text(1);
    SETDBCRFLG(a.text(0), inv, flag(a, 2));
    a[1] = Value::str(inv);
    return Value::logic(true);
}

// Adds amount to code's entry of the lists (codes, amounts, values; the grand lists follow the
// same positions).
void addToLists(Args& a, const std::string& code, double amount) {
    // Nothing happens unless slots 11 and 12 are arrays; the code's position is found by a linear
    // scan of slot 11 and appended when new.
    if (!a[11].isArray() || !a[12].isArray()) return;
    auto& codes = a[11].a().items;
    size_t i = 0;
    while (i < codes.size() && !(codes[i].isStr() && codes[i].s() == code)) ++i;
    if (i == codes.size()) codes.push_back(Value::str(code));
    // Slots 12 to 15 that are arrays are padded with zeros up to that position so all lists stay
    // aligned: with codes {"A"} and new code "B", position 1 is created in each.
    for (size_t slot : {size_t(12), size_t(13), size_t(14), size_t(15)}) {
        if (!a[slot].isArray()) continue;
        auto& items = a[slot].a().items;
        while (items.size() <= i) items.push_back(Value::num(0, 2));
    }
    // Only the amount lists in slots 12 and 14 grow by amount; the value lists in 13 and 15 are
    // only padded here.
    auto add = [&](size_t slot) {
        if (!a[slot].isArray()) return;
        Value& v = a[slot].a().items[i];
        v = Value::num(v.n() + amount, 2);
    };
    add(12);
    add(14);
}

// GET_TCS(group, bill key, @TCS base, rate, amount, @surcharge base, rate, amount, @cess base,
// rate, amount [, codes, amounts, values, grand amounts, grand values]).
Value pGET_TCS(Args& a) {
    const std::string key = a.text(1);
    // Keys starting with a lower-case "x" keep the signs of amounts and rates; any other key
    // negates them, so a BNET of 100 is taken as -100.
    const double sign = xb::left(key, 1) == "x" ? 1 : -1;
    double base[3] = {0, 0, 0}, rt[3] = {0, 0, 0}, amt[3] = {0, 0, 0};
    bool seen[3] = {false, false, false};
    std::string group = a.text(0);
    {
        // When this block ends, Keep puts NARA1's order, record and filter and the caller's area
        // back; when NARA1 is not open nothing is read and every part comes back zero.
        areas::Keep keep;
        if (keep.keepAlias("NARA1")) {
            areas::select("NARA1");
            xb::dbSetOrder(1);
            const std::string k = xb::padr(key, 8);
            for (xb::dbSeek(Value::str(k), 0); !xb::eof() && ftext("BBN") == k; xb::dbSkip()) {
                const std::string g = ftext("GSTGROUP");
                // GSTGROUP "A" or "B" is the TCS part (0), "C" the surcharge (1) and "D" the cess
                // (2); rows of other groups add nothing and reach no list.
                int slot = g == "A" || g == "B" ? 0 : g == "C" ? 1 : g == "D" ? 2 : -1;
                if (slot < 0) continue;
                const double amount = sign * fnum("BNET");
                // Amounts add up over a part's rows, while rate and base are overwritten, so the
                // last row of each part gives them; the rate is the number in BOA's first 10
                // characters.
                amt[slot] += amount;
                rt[slot] = sign * xb::valText(xb::left(ftext("BOA"), 10)).n();
                base[slot] = fnum("WBOA");
                seen[slot] = true;
                std::string code;
                if (slot == 0) {
                    // A group of "N" takes the GSTGROUP of the first TCS row; it is then "A" or
                    // "B" and stays.
                    if (xb::alltrim(group) == "N") group = g;
                    // A TCS row is listed under BGC's first 5 characters; when O_PRG is "1" and
                    // that code is found in MASTER, the 10 characters of CA2 from position 12
                    // replace it.
                    code = xb::left(ftext("BGC"), 5);
                    if (xb::alltrim(rs::O_PRG.text()) == "1") {
                        areas::Keep inner;
                        if (inner.keepAlias("MASTER")) {
                            areas::select("MASTER");
                            xb::dbSetOrder(1);
                            if (xb::dbSeek(Value::str(code), 0)) code = xb::substr(ftext("CA2"), 12, 10, true);
                        }
                    }
                } else {
                    code = ftext("NGC");
                }
                addToLists(a, code, amount);
            }
        }
    }
    // The group goes back to slot 0 only when the caller passed text there.
    if (a[0].isStr()) a[0] = Value::str(group);
    for (int s = 0; s < 3; ++s) {
        // Part s fills slots 2+3s (base), 3+3s (rate) and 4+3s (amount), so the surcharge uses 5,
        // 6 and 7; a part with no rows gets zeros.
        a[size_t(2 + 3 * s)] = money(seen[s] ? base[s] : 0);
        a[size_t(3 + 3 * s)] = rate(seen[s] ? rt[s] : 0);
        a[size_t(4 + 3 * s)] = money(areas::round(amt[s], 2));
    }
    return money(areas::round(amt[0] + amt[1] + amt[2], 2));
}

// --- formulas, filters and checks ---------------------------------------------------------------
Value pCALC_EXPR(Args& a) { return Value::num(CALC_EXPR(a.text(0), a.num(1), a.num(2), a.num(3), a.num(4)), 4); }
Value pPROD_EXPR(Args& a) { return Value::num(PROD_EXPR(a.text(0), a.text(1), a.num(2), a.num(3), a.num(4)), 8); }
Value pFLTR(Args& a) {
    // A numeric mode becomes its whole-number text, so 2 gives "2"; the call always answers .T.
    FLTR(a[0].isNum() ? std::to_string(long(a[0].n())) : a.text(0), a.text(1));
    return Value::logic(true);
}
Value pCHKVAL(Args& a) {
    std::vector<std::string> vals;
    // Only text arguments in slots 1 to 5 are checked, others skipped, and the result is also
    // written to slot 0.
    for (size_t i = 1; i < a.count() && i <= 5; ++i)
        if (a[i].isStr()) vals.push_back(a[i].s());
    const bool ok = CHKVAL(vals);
    a[0] = Value::logic(ok);
    return Value::logic(ok);
}
Value pCHKPIC(Args& a) {
    std::string pic;
    // The decimals are seeded from slot 3 and written back there; slot 2 is the width, and the
    // picture also returns through slot 1.
    int dec = int(a.num(3));
    CHKPIC(a.num(0), pic, int(a.num(2)), dec);
    a[1] = Value::str(pic);
    a[3] = Value::num(dec);
    return Value::str(pic);
}
Value pPRN_REM(Args& a) { return Value::num(double(PRN_REM(a.text(0)))); }

// --- balances -----------------------------------------------------------------------------------
Value pBALS(Args& a) {
    // A date in slot 2 is passed as "yyyymmdd" and an empty date as ""; any other value is passed
    // as its text.
    std::string date = a[2].isDate() ? (a[2].j() ? xb::dateToDtos(a[2].j()) : std::string()) : a.text(2);
    const double b = BALS(a.text(0), date);
    a[1] = money(b);
    return money(b);
}
Value pPENDBILL(Args& a) { return money(PENDBILL(a.text(0), flag(a, 1))); }
Value pOPEND(Args& a) { return money(OPEND(a.text(0))); }
Value pPENDCALC(Args& a) {
    double c = 0, o = 0, op = 0, cp = 0;
    PENDCALC(a.text(0), c, o, op, cp);
    a[1] = money(c);
    a[2] = money(o);
    a[3] = money(op);
    a[4] = money(cp);
    // Closing, opening, opening pending and closing pending go to slots 1 to 4; closing pending is
    // the answer.
    return money(cp);
}
Value pGETBILLBAL(Args& a) {
    std::string st;
    const double b = GETBILLBAL(a.text(0), a.text(1), st);
    a[2] = money(b);
    a[3] = Value::str(st);
    return money(b);
}
Value pCASHRECP(Args& a) {
    // The total starts from the caller's slot 1 and the routine's result is written back there.
    double t = a.num(1);
    CASHRECP(a.text(0), t);
    a[1] = money(t);
    return money(t);
}
Value pTOTALSALE(Args& a) {
    double t = a.num(1);
    TOTALSALE(a.text(0), t);
    a[1] = money(t);
    return money(t);
}
Value pTOTALPURCH(Args& a) {
    double t = a.num(1);
    TOTALPURCH(a.text(0), t);
    a[1] = money(t);
    return money(t);
}
Value pCASHTRAN(Args& a) {
    // proceed starts from slot 2, and its final state is written back there and returned.
    bool proceed = a.logic(2);
    CASHTRAN(a.text(0), a.num(1), proceed);
    a[2] = Value::logic(proceed);
    return Value::logic(proceed);
}
Value pGETORDER(Args& a) {
    // The key comes from slot 1 and the lookup is never quiet here, so a missing order shows a
    // box; the number also goes to slot 0.
    const int n = GETORDER(a.text(1));
    a[0] = Value::num(n);
    return Value::num(n);
}

// GETTAXCODE shares GETGSTHEAD's routine, and PROC_NOT_FROM_TEXT keeps F11 and PRN_REM out of
// stored text.
const xb::ProcDef kTaxProcDefs[] = {
    {"GETTAXHEAD", pGETTAXHEAD},
    {"GETGSTHEAD", pGETGSTHEAD},
    {"GETTAXCODE", pGETGSTHEAD},
    {"GETTAXTYPE", xb::adapt<GETTAXTYPE>},
    {"GETTAXRATE", pGETTAXRATE},
    {"GETDIFRATE", pGETDIFRATE},
    {"GETTAXALL", pGETTAXALL},
    {"EWAYTAX", pEWAYTAX},
    {"GETTAXSTR", xb::adapt<GETTAXSTR>},
    {"GETTAXAMT", pGETTAXAMT},
    {"GETTAXAMT0", pGETTAXAMT0},
    {"CALCGSTTAX", pCALCGSTTAX},
    {"CALCGSTAMT", pCALCGSTAMT},
    {"GETIGSTHD", xb::adapt<GETIGSTHD>},
    {"GETGOODSHD", xb::adapt<GETGOODSHD>},
    {"GETGDSGRP", xb::adapt<GETGDSGRP>},
    {"GETTAXGRP", xb::adapt<GETTAXGRP>},
    {"GETHSNCODE", pGETHSNCODE},
    {"GETUQC", pGETUQC},
    {"ITEMSALEHD", xb::adapt<ITEMSALEHD>},
    {"ITEMPURHD", xb::adapt<ITEMPURHD>},
    {"VALIDGST", pVALIDGST},
    {"GET_TCS", pGET_TCS},
    {"GETDBCRAMT", pGETDBCRAMT},
    {"SETDBCRFLG", pSETDBCRFLG},
    {"ADD50FLAG", xb::adapt<ADD50FLAG>},
    {"CALC_EXPR", pCALC_EXPR},
    {"PROD_EXPR", pPROD_EXPR},
    {"F11", xb::adapt<F11>, xb::PROC_NOT_FROM_TEXT},
    {"FLTR", pFLTR},
    {"SETFILTER", xb::adapt<SETFILTER>},
    {"CHKVAL", pCHKVAL},
    {"CHKPIC", pCHKPIC},
    {"BALS", pBALS},
    {"PENDBILL", pPENDBILL},
    {"OPEND", pOPEND},
    {"PENDCALC", pPENDCALC},
    {"GETBILLBAL", pGETBILLBAL},
    {"CASHRECP", pCASHRECP},
    {"TOTALSALE", pTOTALSALE},
    {"TOTALPURCH", pTOTALPURCH},
    {"CASHTRAN", pCASHTRAN},
    {"GETORDER", pGETORDER},
    // Rewrites a file: callable from C++ only, never from stored text.
    {"PRN_REM", pPRN_REM, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

const xb::ProcTable kTaxProcs = kTaxProcDefs;

}  // namespace kx
