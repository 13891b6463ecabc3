// The run state of the screen kit with its start-up defaults.
#include "core/runstate.h"

namespace kx {

// Each name passes through xb::declarePublic. text wraps a C string as Value::str and pub takes
// any Value, so the kind chosen here (array, number, logical or text) is the kind each variable
// starts with.
void declareRunState() {
    using xb::Value;
    auto pub = [](const char* name, Value v) { xb::declarePublic(name, std::move(v)); };
    auto text = [&](const char* name, const char* v) { pub(name, Value::str(v)); };

    // Colours: COLR1 is the normal screen colour.
    text("COLR1", "W+/BG+,BG+/N, , ,W+/BG+");
    text("COLR1A", "BG+/N,N/BG+");
    text("COLR1C", "BR*/N,N/BG+");
    text("COLR1CC", "BR/N,N/BG+");
    text("COLR2", "RB/GR");
    text("COLR2A", "W+/BR");
    text("COLR2B", "W+/BR");
    text("COLR2C", "BG/BR");
    text("COLR3", "W+/BG+,W+/B");
    text("COLR3A", "GR/bg+");
    text("COLR3B", "R*/BG+");
    text("COLR3C", "R+");
    text("COLR3D", "W+/B");
    text("COLR3E", "N+/R");
    text("COLR3F", "W+/W+");
    text("COLR3G", "N+/G");
    text("COLR4", "W+/G+");
    text("COLR4R", "+N+G+");
    text("COLR5", "W+/B,B/W+");
    text("COLR6", "W+*/N");
    text("COLR7", "N+/BG+");
    text("COLR7A", "W+/B");

    // Keys and screen.
    pub("KEYCASE", Value::array());
    pub("PROCKEY", Value::num(0));
    pub("EXITKEYS", Value::array());
    pub("EKEYS", Value::array());
    pub("YPROMPT", Value::array());
    pub("TABFLAG", Value::logic(false));
    pub("MOVEFLG", Value::logic(false));
    pub("KEYDOWN", Value::logic(false));
    pub("MKEYB", Value::num(0));
    pub("OKEYB", Value::num(0));
    pub("MOUSEEXIT", Value::logic(false));
    pub("HELPBX", Value::logic(false));
    pub("F_BEEP", Value::num(0));
    text("ZNW", "N");
    text("ZNW1", "");
    text("ZNW2", "N");
    text("ZNW3", "N");
    pub("MCL", Value::num(0));
    text("MX", " ");
    text("MVN", " ");
    pub("CHOICE", Value::num(1));
    pub("K", Value::num(0));
    pub("MBR0", Value::num(0));
    pub("PT0", Value::num(1));
    pub("PT00", Value::num(1));
    pub("GFLDLIST", Value::array());

    // Firm and program settings read by the kit.
    text("M_MOVE", "0");
    text("M_SELECT", "0");
    text("M_DISABLE", "0");
    text("MVL", "A");
    text("MVL0", " ");
    text("MVLX", " ");
    text("MVLX1", " ");
    text("O_PRG", "0");
    pub("U_BX", Value::logic(false));
    text("MFCODE", " ");
    text("PROD_TYPE", " ");

    // Texts.
    text("GM", ":Press any key to acknowledge");
    // Written as byte escapes: each of these texts is one byte, except E, which is three.
    text("V_", "\xBA");
    text("V_1", "\xB3");
    text("X", "\x1A");
    text("Y", "\x1B");
    text("E", "\x11\xC4\xD9");
    text("A", "\xB0");
    text("B", "\xB1");
    text("C", "\xB2");
    // BFLAG and DFLAG start as the text "0", not the number 0.
    text("BFLAG", "0");
    text("BFLAG1", "ALL FIRMS");
    text("DFLAG", "0");
}

}  // namespace kx
