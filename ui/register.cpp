// The screen kit's routines under their names, for menu rows, key bindings and stored text.
#include "core/corelib.h"
#include "runtime/value/strings.h"
#include "runtime/vars/procs.h"
#include "ui/ui.h"

namespace kx {

namespace {

using xb::Args;
using xb::Value;

int I(const Args& a, size_t i, int dflt = 0) { return a[i].isNum() ? int(a[i].n()) : dflt; }
std::string S(const Args& a, size_t i) { return a[i].isStr() ? a[i].s() : std::string(); }
bool L(const Args& a, size_t i) { return a[i].isLogic() && a[i].l(); }
int optI(const Args& a, size_t i) { return a.has(i) && a[i].isNum() ? int(a[i].n()) : kNoArg; }

Value pWARN(Args& a) {
    WARN(I(a, 0), S(a, 1), S(a, 2), a.count() >= 4 ? optI(a, 3) : kNoArg);
    return {};
}
Value pWARN1(Args& a) {
    WARN1(I(a, 0), S(a, 1), S(a, 2));
    return {};
}
Value pBWARN(Args& a) {
    int col = a.count() == 4 ? optI(a, 3) : kNoArg;
    int beeps = a.count() >= 5 ? (a[4].isNum() ? int(a[4].n()) : 0) : kNoArg;
    a[2] = Value::str(BWARN(I(a, 0), S(a, 1), col, beeps));
    return {};
}
Value pBOX(Args& a) {
    BOX(I(a, 0), I(a, 1), I(a, 2), I(a, 3), a.has(4) ? S(a, 4) : "N", a.has(5) ? S(a, 5) : "Y");
    return {};
}
Value pVERT(Args& a) {
    std::vector<int> cols;
    for (size_t i = 3; i < a.count() && i < 13; ++i)
        if (a[i].isNum()) cols.push_back(int(a[i].n()));
    VERT(I(a, 0), I(a, 1), cols);
    return {};
}
Value pWAIT0(Args&) { return Value::str(WAIT0()); }
Value pEXITBOX(Args& a) {
    return Value::num(EXITBOX(I(a, 0), I(a, 1), I(a, 2), I(a, 3), I(a, 4), a.has(5) ? S(a, 5) : "both", optI(a, 6),
                              optI(a, 7), optI(a, 8), optI(a, 9), L(a, 10)));
}
Value pHELPBOX(Args&) {
    HELPBOX();
    return {};
}
Value pMENUCH(Args& a) { return Value::num(MENUCH(a[0], I(a, 1, 1), L(a, 2))); }
Value pADDKEYS(Args& a) {
    ADDKEYS(a[0]);
    return {};
}
Value pGETKEYS(Args& a) {
    std::string z, z1, z2, z3;
    bool acted = L(a, 4);
    GETKEYS(z, z1, z2, z3, acted);
    a[0] = Value::str(z);
    a[1] = Value::str(z1);
    a[2] = Value::str(z2);
    a[3] = Value::str(z3);
    a[4] = Value::logic(acted);
    return {};
}
Value pHOTOPTIONS(Args& a) { return Value::logic(HOTOPTIONS(I(a, 0))); }
Value pHOTMENU(Args&) { return Value::num(HOTMENU()); }
Value pGETOPTION(Args& a) { return Value::str(GETOPTION(S(a, 0))); }

// GETS: row, column, value, back, Esc, five condition/message pairs, seek flag, the sixth pair,
// picture or mode, look-up flag, kind, group, list height, valid flag, list window.
Value pGETS(Args& a) {
    GetsField f;
    f.row = I(a, 0);
    f.col = I(a, 1);
    for (int i = 0; i < 5; ++i) {
        f.cond[i] = S(a, size_t(5 + 2 * i));
        f.msg[i] = S(a, size_t(6 + 2 * i));
    }
    f.seek = L(a, 15);
    f.cond6 = a.has(16) ? S(a, 16) : "T6";
    f.msg6 = S(a, 17);
    f.mode = a.has(18) ? S(a, 18) : "x";
    f.lookup = S(a, 19);
    f.kind = S(a, 20);
    f.group = S(a, 21);
    std::string cond0 = f.cond[0];
    GETS(a[2], f);
    a[3] = Value::logic(f.back);
    a[4] = Value::logic(f.esc);
    a[23] = Value::logic(f.valid);
    if (f.cond[0] != cond0) a[5] = Value::str(f.cond[0]);
    return {};
}
// VALD: value, back flag, five condition/message pairs, seek flag, the sixth pair, valid flag.
Value pVALD(Args& a) {
    GetsField f;
    for (int i = 0; i < 5; ++i) {
        f.cond[i] = S(a, size_t(2 + 2 * i));
        f.msg[i] = S(a, size_t(3 + 2 * i));
    }
    f.seek = L(a, 12);
    f.cond6 = a.has(13) ? S(a, 13) : "T6";
    f.msg6 = S(a, 14);
    VALD(a[0], f);
    a[1] = Value::logic(f.back);
    a[15] = Value::logic(f.valid);
    return {};
}
Value pVALD1(Args& a) {
    bool back = false;
    VALD1(a[0], S(a, 1), S(a, 2), back);
    return Value::logic(back);
}
Value pPOP(Args& a) { return Value::logic(POP(a[0])); }
Value pPOP_(Args&) {
    POP_();
    return {};
}
Value pACTCOPYPASTE(Args&) {
    ACTCOPYPASTE();
    return {};
}
Value pMKEYB(Args& a) {
    MKEYB(a[0]);
    return {};
}
Value pFIRSTV(Args& a) {
    FIRSTV(a[0], S(a, 1), S(a, 2));
    return {};
}
Value pSEARCH(Args& a) {
    SEARCH(a[0]);
    return {};
}
Value pPICT_DEC(Args& a) {
    std::string pic, quoted;
    PICT_DEC(I(a, 0), I(a, 1), pic, quoted);
    a[2] = Value::str(pic);
    a[3] = Value::str(quoted);
    return {};
}
Value pPIC_AMT(Args& a) {
    PIC_AMT(a[0], a[1].n());
    return {};
}
Value pSPLCHAR(Args& a) {
    bool found = false;
    SPLCHAR(a[0], found, S(a, 2), S(a, 3), a.has(4) ? I(a, 4) : 33);
    a[1] = Value::logic(found);
    return {};
}

template <void (*F)()>
Value plain(Args&) {
    F();
    return {};
}

}  // namespace

void registerUiKitProcs() {
    using xb::registerProc;
    registerProc("WARN", pWARN);
    registerProc("WARN1", pWARN1);
    registerProc("BWARN", pBWARN);
    registerProc("BOX", pBOX);
    registerProc("VERT", pVERT);
    registerProc("WAIT0", pWAIT0);
    registerProc("EXITBOX", pEXITBOX);
    registerProc("HELPBOX", pHELPBOX);
    registerProc("MENUCH", pMENUCH);
    registerProc("ADDKEYS", pADDKEYS);
    registerProc("GETKEYS", pGETKEYS);
    registerProc("HOTOPTIONS", pHOTOPTIONS);
    registerProc("HOTMENU", pHOTMENU);
    registerProc("_HOTMENU", plain<_HOTMENU>);
    registerProc("ALTKEY1", plain<ALTKEY1>);
    registerProc("F12", plain<F12>);
    registerProc("GETOPTION", pGETOPTION);
    registerProc("GETS", pGETS);
    registerProc("VALD", pVALD);
    registerProc("VALD1", pVALD1);
    registerProc("POP", pPOP);
    registerProc("POP_", pPOP_);
    registerProc("ACTCOPYPASTE", pACTCOPYPASTE);
    registerProc("MKEYB", pMKEYB);
    registerProc("FIRSTV", pFIRSTV);
    registerProc("SEARCH", pSEARCH);
    registerProc("PICT_DEC", pPICT_DEC);
    registerProc("PIC_AMT", pPIC_AMT);
    registerProc("SPLCHAR", pSPLCHAR);
    struct Stub {
        const char* name;
        xb::ProcFn fn;
    };
    static const Stub kStubs[] = {
        {"F1_", plain<F1_>},     {"F2_", plain<F2_>},     {"F3_", plain<F3_>},     {"F4_", plain<F4_>},
        {"F5_", plain<F5_>},     {"F6_", plain<F6_>},     {"F7_", plain<F7_>},     {"F8_", plain<F8_>},
        {"F9_", plain<F9_>},     {"F10_", plain<F10_>},   {"F11_", plain<F11_>},   {"F22_", plain<F22_>},
        {"F33_", plain<F33_>},   {"F35_", plain<F35_>},   {"F47_", plain<F47_>},   {"F64_", plain<F64_>},
        {"F92_", plain<F92_>},   {"TAB_", plain<TAB_>},   {"DELS", plain<DELS>},   {"DELS_", plain<DELS_>},
        {"CBILL", plain<CBILL>}, {"K_43", plain<K_43>},   {"K_45", plain<K_45>},   {"K_F1", plain<K_F1>},
        {"K_F6", plain<K_F6>},   {"ENTER_", plain<ENTER_>}, {"K_10", plain<K_10>}, {"K_UP", plain<K_UP>},
        {"K_DN", plain<K_DN>},   {"K_LEFT", plain<K_LEFT>}, {"K_RIGHT", plain<K_RIGHT>}, {"K_ESC", plain<K_ESC>},
    };
    for (const Stub& s : kStubs) registerProc(s.name, s.fn);
    // The core library's messages appear in a warning box that waits for a key.
    setLibMessage([](const std::string& text, int row) { BWARN(row, text); });
}

}  // namespace kx
