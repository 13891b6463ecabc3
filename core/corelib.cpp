// The core library's procedures as the runtime calls them by name.
#include "core/corelib.h"

#include <cstdio>
#include <string>
#include <vector>

#include "core/dates_text.h"
#include "core/locking.h"
#include "core/narration.h"
#include "core/numbering.h"
#include "runtime/value/numbers.h"
#include "runtime/vars/procs.h"

namespace kx {

namespace {

using xb::Args;
using xb::Value;

std::string S(const Args& a, size_t i) { return a[i].s(); }
int I(const Args& a, size_t i) { return int(a[i].n()); }
double N(const Args& a, size_t i) { return a[i].n(); }

Value strList(const std::vector<std::string>& parts) {
    Value arr = Value::array(parts.size());
    for (size_t i = 0; i < parts.size(); ++i) arr.a().items[i] = Value::str(parts[i]);
    return arr;
}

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
    DTC(a[0], I(a, 1));
    return a[0];
}
Value pDTC0(Args& a) { return DTC0(a[0], I(a, 1), a.has(2) ? std::string_view(a[2].s()) : "/"); }
Value pDTFORMAT(Args& a) { return Value::str(DTFORMAT(S(a, 0))); }

// --- text -------------------------------------------------------------------------------------
Value pSPLIT0(Args& a) { return strList(SPLIT0(S(a, 0), a.has(1) ? a[1].s() : std::string(","))); }
Value pSPLIT(Args& a) {
    auto parts = SPLIT0(S(a, 0), a.has(2) ? a[2].s() : std::string(","));
    if (!a[1].isArray()) a[1] = Value::array();
    auto& items = a[1].a().items;
    items.clear();
    for (auto& p : parts) items.push_back(Value::str(p));
    return a[1];
}
Value pCHR_REPL(Args& a) { return Value::str(CHR_REPL(S(a, 0), S(a, 1), S(a, 2))); }
Value pCHR_REMOVE(Args& a) { return Value::str(CHR_REMOVE(S(a, 0), S(a, 1))); }
Value pREMSPLCHR(Args& a) {
    auto chars = listOf(a[1]);
    if (a[0].isArray())
        for (auto& it : a[0].a().items) it = Value::str(REMSPLCHRW(it.s(), chars));
    return a[0];
}
Value pREMSPLCHRW(Args& a) { return Value::str(REMSPLCHRW(S(a, 0), listOf(a[1]))); }
Value pGETALPHA(Args& a) { return Value::str(GETALPHA(S(a, 0), I(a, 1))); }
Value pGETNUMBER(Args& a) { return Value::str(GETNUMBER(S(a, 0))); }
Value pGETNAME(Args& a) { return Value::str(GETNAME(S(a, 0), I(a, 1))); }
Value pSTRCOMP(Args& a) { return Value::logic(a[0].isStr() && a[1].isStr() && STRCOMP(S(a, 0), S(a, 1))); }

// --- numbers ----------------------------------------------------------------------------------
Value pMAKESTR(Args& a) {
    if (a.count() >= 3 && a.has(2)) return Value::str(MAKESTR(N(a, 0), I(a, 1), I(a, 2)));
    if (a.count() >= 2 && a.has(1)) return Value::str(MAKESTR(N(a, 0), I(a, 1)));
    return Value::str(MAKESTR(a[0]));
}
Value pROUNDLOWER(Args& a) {
    int dec = I(a, 1);
    if (dec < 0 || dec > 6) return a[0];
    return Value::num(ROUNDLOWER(N(a, 0), dec), dec);
}
Value pENG(Args&) {
    ENG();
    return Value();
}

// --- feet and inches --------------------------------------------------------------------------
Value pINCH_DEC(Args& a) { return Value::num(INCH_DEC(N(a, 0)), 2); }
Value pFT_DEC(Args& a) { return Value::num(FT_DEC(N(a, 0)), 1); }
Value pDEC_FT(Args& a) { return Value::num(DEC_FT(N(a, 0)), 2); }
Value pDEC_INCH(Args& a) { return Value::num(DEC_INCH(N(a, 0)), 2); }
Value pTO_INCH(Args& a) { return Value::num(TO_INCH(N(a, 0), S(a, 1)), a[0].dec()); }
Value pFROM_INCH(Args& a) {
    std::string u = S(a, 1);
    return Value::num(FROM_INCH(N(a, 0), u), u == "1" || u == "2" ? 2 : a[0].dec());
}

// --- locking and record reuse -----------------------------------------------------------------
Value pRECLOCK(Args&) { RECLOCK(); return Value(); }
Value pFILELOCK(Args&) { FILELOCK(); return Value(); }
Value pUN_LOCK(Args&) { UN_LOCK(); return Value(); }
Value pADDREC(Args&) { ADDREC(); return Value(); }
Value pGHOST(Args&) { GHOST(); return Value(); }
Value pGHOST00(Args&) { GHOST00(); return Value(); }
Value pGHOST2(Args&) { GHOST2(); return Value(); }
Value pDBFTOP(Args&) { return Value::logic(DBFTOP()); }
Value pSETORDER(Args& a) { SETORDER(S(a, 0)); return Value(); }
Value pGETALIASNO(Args& a) { return Value::str(GETALIASNO(S(a, 0))); }
Value pGETNTXFL(Args&) { return strList(GETNTXFL()); }
Value pDD_OPN(Args& a) { DD_OPN(a[0], a[1], a[2], a[3], a[4]); return Value(); }
Value pINDKEY(Args& a) { INDKEY(S(a, 0)); return Value(); }
Value pCHK_IND(Args&) { CHK_IND(); return Value(); }
Value pMISMATCH(Args& a) { return Value::logic(MISMATCH(S(a, 0))); }

// --- numbering --------------------------------------------------------------------------------
std::string dateArg(const Value& v) { return v.isDate() ? xb::dateToDtos(v.j()) : v.s(); }

Value pADDNUM(Args& a) { return Value::num(ADDNUM(S(a, 0), dateArg(a[1]), S(a, 2))); }
Value pCHKNUM(Args& a) {
    uint32_t rec = 0;
    bool hit = CHKNUM(S(a, 0), dateArg(a[1]), S(a, 2), N(a, 3), &rec);
    a[4] = Value::logic(hit);
    if (hit) a[5] = Value::num(rec);
    return Value::logic(hit);
}
Value pBILLN(Args& a) {
    BILLN(a[0], a[1].l(), a[2].l());
    return a[0];
}
Value pGETBILLNO(Args& a) { return Value::str(GETBILLNO(S(a, 0), a[1], a[2].l())); }
Value pGETBNO(Args& a) { return Value::str(GETBNO(S(a, 0), a[1].l())); }
Value pJOIN_BNO(Args& a) { return Value::num(JOIN_BNO(S(a, 0), N(a, 1))); }
Value pPARSE_BNO(Args& a) {
    double n = 0;
    std::string series;
    PARSE_BNO(N(a, 0), n, series);
    a[1] = Value::num(n);
    a[2] = Value::str(series);
    return Value();
}
Value pSIZETOCHRG(Args& a) { return Value::num(SIZETOCHRG(N(a, 0), S(a, 1)), a[0].dec()); }

// --- narrations -------------------------------------------------------------------------------
std::string entArg(const Value& v) { return v.isNum() ? xb::strNum(v.n(), 3, 0) : v.s(); }

Value pNARA0(Args& a) {
    NARA0(S(a, 0), a[1], S(a, 2), entArg(a[3]));
    return Value();
}

LibMessageFn gMessage = nullptr;

}  // namespace

void setLibMessage(LibMessageFn fn) { gMessage = fn; }

void libMessage(const std::string& text, int row) {
    if (gMessage) gMessage(text, row);
    else std::fprintf(stderr, "%s\n", text.c_str());
}

void registerCoreLibProcs() {
    static bool done = false;
    if (done) return;
    done = true;
    struct Entry { const char* name; xb::ProcFn fn; };
    static const Entry kProcs[] = {
        {"DTC", pDTC},           {"DTC0", pDTC0},           {"DTFORMAT", pDTFORMAT},
        {"SPLIT0", pSPLIT0},     {"SPLIT", pSPLIT},         {"CHR_REPL", pCHR_REPL},
        {"CHR_REMOVE", pCHR_REMOVE}, {"REMSPLCHR", pREMSPLCHR}, {"REMSPLCHRW", pREMSPLCHRW},
        {"GETALPHA", pGETALPHA}, {"GETNUMBER", pGETNUMBER}, {"GETNAME", pGETNAME},
        {"STRCOMP", pSTRCOMP},   {"MAKESTR", pMAKESTR},     {"ROUNDLOWER", pROUNDLOWER},
        {"ENG", pENG},           {"INCH_DEC", pINCH_DEC},   {"FT_DEC", pFT_DEC},
        {"DEC_FT", pDEC_FT},     {"DEC_INCH", pDEC_INCH},   {"TO_INCH", pTO_INCH},
        {"FROM_INCH", pFROM_INCH},
        {"RECLOCK", pRECLOCK},   {"FILELOCK", pFILELOCK},   {"UN_LOCK", pUN_LOCK},
        {"ADDREC", pADDREC},     {"GHOST", pGHOST},         {"GHOST00", pGHOST00},
        {"GHOST2", pGHOST2},     {"DBFTOP", pDBFTOP},       {"SETORDER", pSETORDER},
        {"GETALIASNO", pGETALIASNO}, {"GETNTXFL", pGETNTXFL}, {"DD_OPN", pDD_OPN},
        {"INDKEY", pINDKEY},     {"CHK_IND", pCHK_IND},     {"MISMATCH", pMISMATCH},
        {"ADDNUM", pADDNUM},     {"CHKNUM", pCHKNUM},       {"BILLN", pBILLN},
        {"GETBILLNO", pGETBILLNO}, {"GETBNO", pGETBNO},     {"JOIN_BNO", pJOIN_BNO},
        {"PARSE_BNO", pPARSE_BNO}, {"SIZETOCHRG", pSIZETOCHRG}, {"NARA0", pNARA0},
    };
    for (const auto& e : kProcs) xb::registerProc(e.name, e.fn);
}

}  // namespace kx
