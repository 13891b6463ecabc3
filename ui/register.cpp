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
    // Arguments are row, two texts and an optional column, which defaults to kNoArg.
    WARN(a.integer(0), a.text(1), a.text(2), a.integer(3, kNoArg));
    return {};
}
Value pBWARN(Args& a) {
    // The column is read only when exactly four arguments are given; with five or more it is
    // kNoArg and the fifth is the beep count. So (23,t,r,10) sets the column to 10, while
    // (23,t,r,10,2) leaves the column as kNoArg and beeps 2.
    int col = a.count() == 4 ? a.integer(3, kNoArg) : kNoArg;
    int beeps = a.count() >= 5 ? a.integer(4) : kNoArg;
    // BWARN's returned text is written back into the third argument.
    a[2] = Value::str(BWARN(a.integer(0), a.text(1), col, beeps));
    return {};
}
Value pBOX(Args& a) {
    // The colour and shadow arguments default to "N" and "Y".
    BOX(a.integer(0), a.integer(1), a.integer(2), a.integer(3), a.has(4) ? a.text(4) : "N", a.has(5) ? a.text(5) : "Y");
    return {};
}
Value pVERT(Args& a) {
    std::vector<int> cols;
    // Column positions are read from arguments 3 to 12, up to ten of them; non-numeric ones are
    // skipped.
    for (size_t i = 3; i < a.count() && i < 13; ++i)
        if (a[i].isNum()) cols.push_back(int(a[i].n()));
    VERT(a.integer(0), a.integer(1), cols);
    return {};
}
Value pEXITBOX(Args& a) {
    // The mode defaults to "both", and the four optional numbers default to kNoArg.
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
    // The fifth argument is both read and written back; the four texts come back in arguments 0 to
    // 3.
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
    // Condition and message pairs come from arguments 5 to 14, with each condition at an odd index
    // and its message at the next. The sixth condition defaults to "T6" and the mode to "x".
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
    // The first condition is compared after GETS and written back to argument 5 only when GETS
    // changed it.
    std::string cond0 = f.cond[0];
    // The value argument is passed directly, so GETS edits it in place. The valid flag goes to
    // argument 23.
    GETS(a[2], f);
    a[3] = Value::logic(f.back);
    a[4] = Value::logic(f.esc);
    a[23] = Value::logic(f.valid);
    if (f.cond[0] != cond0) a[5] = Value::str(f.cond[0]);
    return {};
}
// VALD: value, back flag, five condition/message pairs, seek flag, the sixth pair, valid flag.
Value pVALD(Args& a) {
    // Same layout as GETS, shifted: the pairs sit in arguments 2 to 11, the seek flag in 12, the
    // sixth pair in 13 and 14, and the valid flag in 15.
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
    // Returns the back flag that VALD1 sets.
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
    // Stored text never waits on the question: the code is picked as on "Y".
    const std::string answer = xb::calledFromStoredText() ? std::string("Y") : a.text(3);
    // The last argument defaults to 33.
    SPLCHAR(a[0], found, a.text(2), answer, a.has(4) ? a.integer(4) : 33);
    a[1] = Value::logic(found);
    return {};
}

// PICT_DEC, PIC_AMT and SPLCHAR are the only entries registered without xb::PROC_NOT_FROM_TEXT.
const xb::ProcDef kUiKitProcDefs[] = {
    {"WARN", pWARN, xb::PROC_NOT_FROM_TEXT},
    {"WARN1", xb::adapt<WARN1>, xb::PROC_NOT_FROM_TEXT},
    {"BWARN", pBWARN, xb::PROC_NOT_FROM_TEXT},
    {"BOX", pBOX, xb::PROC_NOT_FROM_TEXT},
    {"VERT", pVERT, xb::PROC_NOT_FROM_TEXT},
    {"WAIT0", xb::adapt<WAIT0>, xb::PROC_NOT_FROM_TEXT},
    {"EXITBOX", pEXITBOX, xb::PROC_NOT_FROM_TEXT},
    {"HELPBOX", xb::adapt<HELPBOX>, xb::PROC_NOT_FROM_TEXT},
    {"MENUCH", pMENUCH, xb::PROC_NOT_FROM_TEXT},
    {"ADDKEYS", pADDKEYS, xb::PROC_NOT_FROM_TEXT},
    {"GETKEYS", pGETKEYS, xb::PROC_NOT_FROM_TEXT},
    {"HOTOPTIONS", xb::adapt<HOTOPTIONS>, xb::PROC_NOT_FROM_TEXT},
    {"HOTMENU", xb::adapt<HOTMENU>, xb::PROC_NOT_FROM_TEXT},
    {"_HOTMENU", xb::adapt<_HOTMENU>, xb::PROC_NOT_FROM_TEXT},
    {"ALTKEY1", xb::adapt<ALTKEY1>, xb::PROC_NOT_FROM_TEXT},
    {"F12", xb::adapt<F12>, xb::PROC_NOT_FROM_TEXT},
    {"GETOPTION", xb::adapt<GETOPTION>, xb::PROC_NOT_FROM_TEXT},
    {"GETS", pGETS, xb::PROC_NOT_FROM_TEXT},
    {"VALD", pVALD, xb::PROC_NOT_FROM_TEXT},
    {"VALD1", pVALD1, xb::PROC_NOT_FROM_TEXT},
    {"POP", pPOP, xb::PROC_NOT_FROM_TEXT},
    {"POP_", xb::adapt<POP_>, xb::PROC_NOT_FROM_TEXT},
    {"ACTCOPYPASTE", xb::adapt<ACTCOPYPASTE>, xb::PROC_NOT_FROM_TEXT},
    {"MKEYB", pMKEYB, xb::PROC_NOT_FROM_TEXT},
    {"FIRSTV", pFIRSTV, xb::PROC_NOT_FROM_TEXT},
    {"SEARCH", pSEARCH, xb::PROC_NOT_FROM_TEXT},
    {"PICT_DEC", pPICT_DEC},
    {"PIC_AMT", pPIC_AMT},
    {"SPLCHAR", pSPLCHAR},
    {"F1_", xb::adapt<F1_>, xb::PROC_NOT_FROM_TEXT},
    {"F2_", xb::adapt<F2_>, xb::PROC_NOT_FROM_TEXT},
    {"F3_", xb::adapt<F3_>, xb::PROC_NOT_FROM_TEXT},
    {"F4_", xb::adapt<F4_>, xb::PROC_NOT_FROM_TEXT},
    {"F5_", xb::adapt<F5_>, xb::PROC_NOT_FROM_TEXT},
    {"F6_", xb::adapt<F6_>, xb::PROC_NOT_FROM_TEXT},
    {"F7_", xb::adapt<F7_>, xb::PROC_NOT_FROM_TEXT},
    {"F8_", xb::adapt<F8_>, xb::PROC_NOT_FROM_TEXT},
    {"F9_", xb::adapt<F9_>, xb::PROC_NOT_FROM_TEXT},
    {"F10_", xb::adapt<F10_>, xb::PROC_NOT_FROM_TEXT},
    {"F11_", xb::adapt<F11_>, xb::PROC_NOT_FROM_TEXT},
    {"F22_", xb::adapt<F22_>, xb::PROC_NOT_FROM_TEXT},
    {"F33_", xb::adapt<F33_>, xb::PROC_NOT_FROM_TEXT},
    {"F35_", xb::adapt<F35_>, xb::PROC_NOT_FROM_TEXT},
    {"F47_", xb::adapt<F47_>, xb::PROC_NOT_FROM_TEXT},
    {"F64_", xb::adapt<F64_>, xb::PROC_NOT_FROM_TEXT},
    {"F92_", xb::adapt<F92_>, xb::PROC_NOT_FROM_TEXT},
    {"TAB_", xb::adapt<TAB_>, xb::PROC_NOT_FROM_TEXT},
    {"DELS", xb::adapt<DELS>, xb::PROC_NOT_FROM_TEXT},
    {"DELS_", xb::adapt<DELS_>, xb::PROC_NOT_FROM_TEXT},
    {"CBILL", xb::adapt<CBILL>, xb::PROC_NOT_FROM_TEXT},
    {"K_43", xb::adapt<K_43>, xb::PROC_NOT_FROM_TEXT},
    {"K_45", xb::adapt<K_45>, xb::PROC_NOT_FROM_TEXT},
    {"K_F1", xb::adapt<K_F1>, xb::PROC_NOT_FROM_TEXT},
    {"K_F6", xb::adapt<K_F6>, xb::PROC_NOT_FROM_TEXT},
    {"ENTER_", xb::adapt<ENTER_>, xb::PROC_NOT_FROM_TEXT},
    {"K_10", xb::adapt<K_10>, xb::PROC_NOT_FROM_TEXT},
    {"K_UP", xb::adapt<K_UP>, xb::PROC_NOT_FROM_TEXT},
    {"K_DN", xb::adapt<K_DN>, xb::PROC_NOT_FROM_TEXT},
    {"K_LEFT", xb::adapt<K_LEFT>, xb::PROC_NOT_FROM_TEXT},
    {"K_RIGHT", xb::adapt<K_RIGHT>, xb::PROC_NOT_FROM_TEXT},
    {"K_ESC", xb::adapt<K_ESC>, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

// The table that registerUiProcs reads first among the ui tables.
const xb::ProcTable kUiKitProcs = kUiKitProcDefs;

}  // namespace kx
