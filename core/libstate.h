// The run-state variables the core library reads and writes, as handles resolved once.
#pragma once

#include <string>

#include "runtime/vars/memvar.h"

namespace kx::libstate {

const xb::Var& MVL();     // edition letter
const xb::Var& L_NET();   // running as a LAN node
const xb::Var& O_PRG();   // the module at work
const xb::Var& ZDI();     // data root
const xb::Var& YDI();     // node work folder
const xb::Var& XDI();     // firm folder
const xb::Var& DATE1();   // first and last date of the firm's year
const xb::Var& DATE2();
const xb::Var& F_BNO();   // bill-number style
const xb::Var& MVLX1();   // firm variant ("$": GST-return numbers)
const xb::Var& MBNK();    // next sale number
const xb::Var& MVNO();    // next number of other kinds
const xb::Var& MBCE1();   // "1": the bill in hand is a challan
const xb::Var& MFILE();   // the order table of the caller
const xb::Var& MBTI();    // series, date and series text of the bill in hand
const xb::Var& MBDE();
const xb::Var& MBNK3();

// The value of a variable, NIL when it is not declared.
const xb::Value& valueOf(const xb::Var& v);
// Its text ("" when it is not a text or not declared).
inline const std::string& textOf(const xb::Var& v) { return valueOf(v).s(); }

}  // namespace kx::libstate
