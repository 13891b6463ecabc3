// The core library's procedures as the runtime calls them by name.
#include "core/corelib.h"

#include <cstdio>
#include <string>
#include <vector>

#include "core/dates_text.h"
#include "core/locking.h"
#include "core/narration.h"
#include "core/numbering.h"
#include "core/procs.h"
#include "runtime/value/numbers.h"
#include "runtime/vars/procs.h"

namespace kx {

namespace {

using xb::Args;
using xb::Value;

// Builds an array sized to the parts and fills slot i with part i as a string, so the order is
// kept; SPLIT0 and GETNTXFL results reach the runtime this way.
Value strList(const std::vector<std::string>& parts) {
    Value arr = Value::array(parts.size());
    for (size_t i = 0; i < parts.size(); ++i) arr.a().items[i] = Value::str(parts[i]);
    return arr;
}

// Takes either an array (each item's text, in order) or a single string (a one-item list); any
// other kind of value gives an empty list.
std::vector<std::string> listOf(const Value& v) {
    std::vector<std::string> out;
    if (v.isArray())
        for (const auto& it : v.a().items) out.push_back(it.s());
    else if (v.isStr())
        out.push_back(v.s());
    return out;
}

// --- dates ------------------------------------------------------------------------------------
Value pDTC(Args& a) {
    // DTC converts the value in argument slot 0 in place, and that same slot is returned, so the
    // caller gets the converted value.
    DTC(a[0], a.integer(1));
    return a[0];
}
// The separator is "/" when the third argument is not given.
Value pDTC0(Args& a) { return DTC0(a[0], a.integer(1), a.has(2) ? std::string_view(a[2].s()) : "/"); }

// --- text -------------------------------------------------------------------------------------
Value pSPLIT0(Args& a) { return strList(SPLIT0(a.text(0), a.has(1) ? a[1].s() : std::string(","))); }
// The separator is the third argument (a comma when absent). Argument 1 becomes an array if it is
// not one, and its old items are discarded before the parts go in, so "a,b" always leaves exactly
// {"a","b"}.
Value pSPLIT(Args& a) {
    auto parts = SPLIT0(a.text(0), a.has(2) ? a[2].s() : std::string(","));
    if (!a[1].isArray()) a[1] = Value::array();
    auto& items = a[1].a().items;
    items.clear();
    for (auto& p : parts) items.push_back(Value::str(p));
    return a[1];
}
// Only an array first argument is changed: each item is replaced by its REMSPLCHRW result. Any
// other first argument comes back as it was.
Value pREMSPLCHR(Args& a) {
    auto chars = listOf(a[1]);
    if (a[0].isArray())
        for (auto& it : a[0].a().items) it = Value::str(REMSPLCHRW(it.s(), chars));
    return a[0];
}
Value pREMSPLCHRW(Args& a) { return Value::str(REMSPLCHRW(a.text(0), listOf(a[1]))); }
// False unless both arguments are strings; only then does STRCOMP compare them.
Value pSTRCOMP(Args& a) { return Value::logic(a[0].isStr() && a[1].isStr() && STRCOMP(a.text(0), a.text(1))); }

// --- numbers ----------------------------------------------------------------------------------
Value pMAKESTR(Args& a) {
    // The overload follows what was passed: width and decimals, then width alone (0 decimals),
    // then neither (the value's own text form).
    if (a.count() >= 3 && a.has(2)) return Value::str(MAKESTR(a.num(0), a.integer(1), a.integer(2)));
    if (a.count() >= 2 && a.has(1)) return Value::str(MAKESTR(a.num(0), a.integer(1)));
    return Value::str(MAKESTR(a[0]));
}
// Decimals outside 0..6 return the first argument untouched, without converting it to a number.
// Otherwise the result carries dec decimals, e.g. 12.349 with 2 gives 12.34.
Value pROUNDLOWER(Args& a) {
    int dec = a.integer(1);
    if (dec < 0 || dec > 6) return a[0];
    return Value::num(ROUNDLOWER(a.num(0), dec), dec);
}

// --- feet and inches --------------------------------------------------------------------------
Value pINCH_DEC(Args& a) { return Value::num(INCH_DEC(a.num(0)), 2); }
// The results carry fixed decimal counts: 2 for INCH_DEC, 1 for FT_DEC, 2 for DEC_FT and DEC_INCH.
Value pFT_DEC(Args& a) { return Value::num(FT_DEC(a.num(0)), 1); }
Value pDEC_FT(Args& a) { return Value::num(DEC_FT(a.num(0)), 2); }
Value pDEC_INCH(Args& a) { return Value::num(DEC_INCH(a.num(0)), 2); }
// The result keeps the input number's decimal count.
Value pTO_INCH(Args& a) { return Value::num(TO_INCH(a.num(0), a.text(1)), a[0].dec()); }
Value pFROM_INCH(Args& a) {
    std::string u = a.text(1);
    // Units "1" and "2" give two decimals. Any other unit keeps the input's decimals, since
    // FROM_INCH returns such a value unchanged.
    return Value::num(FROM_INCH(a.num(0), u), u == "1" || u == "2" ? 2 : a[0].dec());
}

// --- locking and record reuse -----------------------------------------------------------------
Value pGETNTXFL(Args&) { return strList(GETNTXFL()); }
// DD_OPN gets its five arguments as values and the procedure returns nil.
Value pDD_OPN(Args& a) {
    DD_OPN(a[0], a[1], a[2], a[3], a[4]);
    return Value();
}

// --- numbering --------------------------------------------------------------------------------
std::string dateArg(const Value& v) { return v.isDate() ? xb::dateToDtos(v.j()) : v.s(); }

// dateArg turns a date value into stored "yyyymmdd" text, and any other value is passed as its
// text.
Value pADDNUM(Args& a) { return Value::num(ADDNUM(a.text(0), dateArg(a[1]), a.text(2))); }
Value pCHKNUM(Args& a) {
    // rec stays 0 unless CHKNUM fills it.
    uint32_t rec = 0;
    bool hit = CHKNUM(a.text(0), dateArg(a[1]), a.text(2), a.num(3), &rec);
    a[4] = Value::logic(hit);
    // The record number is written to slot 5 only on a hit, so on a miss slot 5 keeps whatever it
    // held. Slot 4 always gets the flag.
    if (hit) a[5] = Value::num(rec);
    return Value::logic(hit);
}
Value pBILLN(Args& a) {
    // BILLN updates slot 0 in place, reading slots 1 and 2 as logicals, and the updated slot 0 is
    // returned.
    BILLN(a[0], a[1].l(), a[2].l());
    return a[0];
}
Value pGETBILLNO(Args& a) { return Value::str(GETBILLNO(a.text(0), a[1], a[2].l())); }
Value pGETBNO(Args& a) { return Value::str(GETBNO(a.text(0), a[1].l())); }
Value pPARSE_BNO(Args& a) {
    double n = 0;
    std::string series;
    PARSE_BNO(a.num(0), n, series);
    // Both results go back through argument slots 1 and 2, and the procedure itself returns nil.
    a[1] = Value::num(n);
    a[2] = Value::str(series);
    return Value();
}
Value pSIZETOCHRG(Args& a) { return Value::num(SIZETOCHRG(a.num(0), a.text(1)), a[0].dec()); }

// --- narrations -------------------------------------------------------------------------------
std::string entArg(const Value& v) { return v.isNum() ? xb::strNum(v.n(), 3, 0) : v.s(); }

Value pNARA0(Args& a) {
    NARA0(a.text(0), a[1], a.text(2), entArg(a[3]));
    return Value();
}

// This stays null until setLibMessage installs a handler, and libMessage checks it on every call.
LibMessageFn gMessage = nullptr;

}  // namespace

// Passing nullptr brings back the standard-error fallback.
void setLibMessage(LibMessageFn fn) { gMessage = fn; }

// Without a handler the row is ignored and the text is written to standard error with a newline.
void libMessage(const std::string& text, int row) {
    if (gMessage)
        gMessage(text, row);
    else
        std::fprintf(stderr, "%s\n", text.c_str());
}

namespace {

// Each entry maps a runtime name to its handler. xb::adapt wraps functions whose parameters and
// result map directly, and the pXXX wrappers cover default arguments and results returned through
// argument slots. Some entries carry xb::PROC_NOT_FROM_TEXT.
const xb::ProcDef kCoreLibProcDefs[] = {
    {"DTC", pDTC},
    {"DTC0", pDTC0},
    {"DTFORMAT", xb::adapt<DTFORMAT>},
    {"SPLIT0", pSPLIT0},
    {"SPLIT", pSPLIT},
    {"CHR_REPL", xb::adapt<CHR_REPL>},
    {"CHR_REMOVE", xb::adapt<CHR_REMOVE>},
    {"REMSPLCHR", pREMSPLCHR},
    {"REMSPLCHRW", pREMSPLCHRW},
    {"GETALPHA", xb::adapt<GETALPHA>},
    {"GETNUMBER", xb::adapt<GETNUMBER>},
    {"GETNAME", xb::adapt<GETNAME>},
    {"STRCOMP", pSTRCOMP},
    {"MAKESTR", pMAKESTR},
    {"ROUNDLOWER", pROUNDLOWER},
    {"ENG", xb::adapt<ENG>},
    {"INCH_DEC", pINCH_DEC},
    {"FT_DEC", pFT_DEC},
    {"DEC_FT", pDEC_FT},
    {"DEC_INCH", pDEC_INCH},
    {"TO_INCH", pTO_INCH},
    {"FROM_INCH", pFROM_INCH},
    {"RECLOCK", xb::adapt<RECLOCK>, xb::PROC_NOT_FROM_TEXT},
    {"FILELOCK", xb::adapt<FILELOCK>, xb::PROC_NOT_FROM_TEXT},
    {"UN_LOCK", xb::adapt<UN_LOCK>, xb::PROC_NOT_FROM_TEXT},
    {"ADDREC", xb::adapt<ADDREC>, xb::PROC_NOT_FROM_TEXT},
    {"GHOST", xb::adapt<GHOST>, xb::PROC_NOT_FROM_TEXT},
    {"GHOST00", xb::adapt<GHOST00>, xb::PROC_NOT_FROM_TEXT},
    {"GHOST2", xb::adapt<GHOST2>, xb::PROC_NOT_FROM_TEXT},
    {"DBFTOP", xb::adapt<DBFTOP>},
    {"SETORDER", xb::adapt<SETORDER>},
    {"GETALIASNO", xb::adapt<GETALIASNO>},
    {"GETNTXFL", pGETNTXFL},
    {"DD_OPN", pDD_OPN, xb::PROC_NOT_FROM_TEXT},
    {"INDKEY", xb::adapt<INDKEY>, xb::PROC_NOT_FROM_TEXT},
    {"CHK_IND", xb::adapt<CHK_IND>, xb::PROC_NOT_FROM_TEXT},
    {"MISMATCH", xb::adapt<MISMATCH>},
    {"ADDNUM", pADDNUM},
    {"CHKNUM", pCHKNUM},
    {"BILLN", pBILLN},
    {"GETBILLNO", pGETBILLNO},
    {"GETBNO", pGETBNO},
    {"JOIN_BNO", xb::adapt<JOIN_BNO>},
    {"PARSE_BNO", pPARSE_BNO},
    {"SIZETOCHRG", pSIZETOCHRG},
    {"NARA0", pNARA0, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

// The table refers to a namespace-scope array with static storage, so it stays valid for the whole
// run.
const xb::ProcTable kCoreLibProcs = kCoreLibProcDefs;

}  // namespace kx
