// The run state of the core library (dates, locking, numbering, narrations, tax heads, formulas
// and balances): declareLibRunState() creates the variables it reads with their defaults; C++ code
// reaches them through the handles below.
#pragma once

#include <string_view>

#include "core/runstate.h"
#include "runtime/vars/memvar.h"

namespace kx {

// Declares, with their defaults, the public run-state variables the core library reads and does
// not find elsewhere (an existing variable keeps its value).
void declareLibRunState();

namespace rs {

inline const xb::Var DATE1{"DATE1"}, DATE2{"DATE2"}, F_BNO{"F_BNO"}, L_NET{"L_NET"}, MBCE1{"MBCE1"};
inline const xb::Var MBNK{"MBNK"}, MFILE{"MFILE"}, MVNO{"MVNO"}, XDI{"XDI"}, YDI{"YDI"}, ZDI{"ZDI"};

// Made at run time by the caller or by the routine that uses them, not at start-up.
inline const xb::Var I_6{"I_6"}, I_7{"I_7"}, XFATS{"XFATS"}, XSNFS{"XSNFS"}, MBTC{"MBTC"}, MREASON{"MREASON"};
inline const xb::Var OPNGFLG{"OPNGFLG"}, PENDBAL{"PENDBAL"}, MBTI{"MBTI"}, MBDE{"MBDE"}, MBNK3{"MBNK3"};
// Their names, for the check that every handle names a variable that something makes.
inline constexpr std::string_view kLibWorkVars[] = {"I_6",     "I_7",     "XFATS", "XSNFS", "MBTC", "MREASON",
                                                    "OPNGFLG", "PENDBAL", "MBTI",  "MBDE",  "MBNK3"};

}  // namespace rs
}  // namespace kx
