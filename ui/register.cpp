// The screen kit's routines under their names, for menu rows, key bindings and stored text.
#include "runtime/value/strings.h"
#include "runtime/vars/procs.h"
#include "ui/procs.h"
#include "ui/ui.h"

namespace kx {

namespace {

using xb::Args;
using xb::Value;

Value pWARN(Args& a) {
    WARN(a.integer(0), a.text(1), a.text(2), a.integer(3, kNoArg));
    return {};
}
Value pBWARN(Args& a) {
    int col = a.count() == 4 ? a.integer(3, kNoArg) : kNoArg;
    int beeps = a.count() >= 5 ? a.integer(4) : kNoArg;
    a[2] = Value::str(BWARN(a.integer(0), a.text(1), col, beeps));
    return {};
}
Value pBOX(Args& a) {
    BOX(a.integer(0), a.integer(1), a.integer(2), a.integer(3), a.has(4) ? a.text(4) : "N", a.has(5) ? a.text(5) : "Y");
    return {};
}
Value pVERT(Args& a) {
    std::vector<int> cols;
    for (size_t i = 3; i < a.count() && i < 13; ++i)
        if (a[i].isNum()) cols.push_back(int(a[i].n()));
    VERT(a.integer(0), a.integer(1), cols);
    return {};
}
Value pEXITBOX(Args& a) {
    return Value::num(EXITBOX(a.integer(0), a.integer(1), a.integer(2), a.integer(3), a.integer(4),
                              a.has(5) ? a.text(5) : "both", a.integer(6, kNoArg), a.integer(7, kNoArg),
                              a.integer(8, kNoArg), a.integer(9, kNoArg), a.logic(10)));
}
Value pMENUCH(Args& a) { return Value::num(MENUCH(a[0], a.integer(1, 1), a.logic(2))); }
Value pADDKEYS(Args& a) {
    ADDKEYS(a[0]);
    return {};
}
Value pGETKEYS(Args& a) {
    std::string z, z1, z2, z3;
    bool acted = a.logic(4);
    GETKEYS(z, z1, z2, z3, acted);
    a[0] = Value::str(z);
    a[1] = Value::str(z1);
    a[2] = Value::str(z2);
    a[3] = Value::str(z3);
    a[4] = Value::logic(acted);
    return {};
}

// GETS: row, column, value, back, Esc, five condition/message pairs, seek flag, the sixth pair,
// picture or mode, look-up flag, kind, group, list height, valid flag, list window.
Value pGETS(Args& a) {
    GetsField f;
    f.row = a.integer(0);
    f.col = a.integer(1);
    for (int i = 0; i < 5; ++i) {
        f.cond[i] = a.text(size_t(5 + 2 * i));
        f.msg[i] = a.text(size_t(6 + 2 * i));
    }
    f.seek = a.logic(15);
    f.cond6 = a.has(16) ? a.text(16) : "T6";
    f.msg6 = a.text(17);
    f.mode = a.has(18) ? a.text(18) : "x";
    f.lookup = a.text(19);
    f.kind = a.text(20);
    f.group = a.text(21);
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
        f.cond[i] = a.text(size_t(2 + 2 * i));
        f.msg[i] = a.text(size_t(3 + 2 * i));
    }
    f.seek = a.logic(12);
    f.cond6 = a.has(13) ? a.text(13) : "T6";
    f.msg6 = a.text(14);
    VALD(a[0], f);
    a[1] = Value::logic(f.back);
    a[15] = Value::logic(f.valid);
    return {};
}
Value pVALD1(Args& a) {
    bool back = false;
    VALD1(a[0], a.text(1), a.text(2), back);
    return Value::logic(back);
}
Value pPOP(Args& a) { return Value::logic(POP(a[0])); }
Value pMKEYB(Args& a) {
    MKEYB(a[0]);
    return {};
}
Value pFIRSTV(Args& a) {
    FIRSTV(a[0], a.text(1), a.text(2));
    return {};
}
Value pSEARCH(Args& a) {
    SEARCH(a[0]);
    return {};
}
Value pPICT_DEC(Args& a) {
    std::string pic, quoted;
    PICT_DEC(a.integer(0), a.integer(1), pic, quoted);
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
    SPLCHAR(a[0], found, a.text(2), a.text(3), a.has(4) ? a.integer(4) : 33);
    a[1] = Value::logic(found);
    return {};
}

const xb::ProcDef kProcs[] = {
    {"WARN", pWARN},
    {"WARN1", xb::adapt<WARN1>},
    {"BWARN", pBWARN},
    {"BOX", pBOX},
    {"VERT", pVERT},
    {"WAIT0", xb::adapt<WAIT0>},
    {"EXITBOX", pEXITBOX},
    {"HELPBOX", xb::adapt<HELPBOX>},
    {"MENUCH", pMENUCH},
    {"ADDKEYS", pADDKEYS},
    {"GETKEYS", pGETKEYS},
    {"HOTOPTIONS", xb::adapt<HOTOPTIONS>},
    {"HOTMENU", xb::adapt<HOTMENU>},
    {"_HOTMENU", xb::adapt<_HOTMENU>},
    {"ALTKEY1", xb::adapt<ALTKEY1>},
    {"F12", xb::adapt<F12>},
    {"GETOPTION", xb::adapt<GETOPTION>},
    {"GETS", pGETS},
    {"VALD", pVALD},
    {"VALD1", pVALD1},
    {"POP", pPOP},
    {"POP_", xb::adapt<POP_>},
    {"ACTCOPYPASTE", xb::adapt<ACTCOPYPASTE>},
    {"MKEYB", pMKEYB},
    {"FIRSTV", pFIRSTV},
    {"SEARCH", pSEARCH},
    {"PICT_DEC", pPICT_DEC},
    {"PIC_AMT", pPIC_AMT},
    {"SPLCHAR", pSPLCHAR},
    {"F1_", xb::adapt<F1_>},
    {"F2_", xb::adapt<F2_>},
    {"F3_", xb::adapt<F3_>},
    {"F4_", xb::adapt<F4_>},
    {"F5_", xb::adapt<F5_>},
    {"F6_", xb::adapt<F6_>},
    {"F7_", xb::adapt<F7_>},
    {"F8_", xb::adapt<F8_>},
    {"F9_", xb::adapt<F9_>},
    {"F10_", xb::adapt<F10_>},
    {"F11_", xb::adapt<F11_>},
    {"F22_", xb::adapt<F22_>},
    {"F33_", xb::adapt<F33_>},
    {"F35_", xb::adapt<F35_>},
    {"F47_", xb::adapt<F47_>},
    {"F64_", xb::adapt<F64_>},
    {"F92_", xb::adapt<F92_>},
    {"TAB_", xb::adapt<TAB_>},
    {"DELS", xb::adapt<DELS>},
    {"DELS_", xb::adapt<DELS_>},
    {"CBILL", xb::adapt<CBILL>},
    {"K_43", xb::adapt<K_43>},
    {"K_45", xb::adapt<K_45>},
    {"K_F1", xb::adapt<K_F1>},
    {"K_F6", xb::adapt<K_F6>},
    {"ENTER_", xb::adapt<ENTER_>},
    {"K_10", xb::adapt<K_10>},
    {"K_UP", xb::adapt<K_UP>},
    {"K_DN", xb::adapt<K_DN>},
    {"K_LEFT", xb::adapt<K_LEFT>},
    {"K_RIGHT", xb::adapt<K_RIGHT>},
    {"K_ESC", xb::adapt<K_ESC>},
};

}  // namespace

const xb::ProcTable kUiKitProcs = kProcs;

}  // namespace kx
