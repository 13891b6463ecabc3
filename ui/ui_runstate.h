// Run-state variables the screen kit makes at run time (totals of a list, the answers of a
// picker, the settings of the next entry screen, the selections a list clears): not declared at
// start-up, made by the routine that first sets them or by the caller.
#pragma once

#include <string_view>

#include "core/runstate.h"
#include "runtime/vars/memvar.h"

namespace kx::rs {

inline const xb::Var AGENT_C{"AGENT_C"}, APPLY_0{"APPLY_0"}, BANK_C{"BANK_C"}, CRTOT{"CRTOT"};
inline const xb::Var DISTR_C{"DISTR_C"}, DRTOT{"DRTOT"}, EQTY{"EQTY"}, F_TYPE{"F_TYPE"}, GBAT{"GBAT"};
inline const xb::Var GGSTBASE{"GGSTBASE"}, GTAX{"GTAX"}, M9{"M9"}, MABATE{"MABATE"}, MACCTG{"MACCTG"};
inline const xb::Var MANRE3_0{"MANRE3_0"}, MANRE7_0{"MANRE7_0"}, MANRE_0{"MANRE_0"}, MBGC{"MBGC"};
inline const xb::Var MIGP0_{"MIGP0_"}, MNEX_0{"MNEX_0"}, MNGC_0{"MNGC_0"}, MSIZERULE{"MSIZERULE"}, MTOT{"MTOT"};
inline const xb::Var MVAR{"MVAR"}, M_ANRE4{"M_ANRE4"}, M_ANRE4A{"M_ANRE4A"}, M_INCL{"M_INCL"}, M_NET1{"M_NET1"};
inline const xb::Var M_NRE{"M_NRE"}, NSN_0{"NSN_0"}, PCH{"PCH"}, PCH1{"PCH1"}, PTOT{"PTOT"}, P_LINE{"P_LINE"};
inline const xb::Var SELREC{"SELREC"}, SPL_G{"SPL_G"}, SPL_I{"SPL_I"}, TCB{"TCB"}, TCB1{"TCB1"};
inline const xb::Var TMMOB1{"TMMOB1"}, TMMOB2{"TMMOB2"}, TMMCB1{"TMMCB1"}, TMMCB2{"TMMCB2"}, TRANS_C{"TRANS_C"},
    TYBAMT{"TYBAMT"}, TYBTOT{"TYBTOT"};
inline const xb::Var U11{"U11"}, WIND_ADJ{"WIND_ADJ"}, WIND_AMT{"WIND_AMT"}, WIND_AREA{"WIND_AREA"};
inline const xb::Var WIND_ENT{"WIND_ENT"}, WIND_PARTY{"WIND_PARTY"}, WIND_YSTART{"WIND_YSTART"}, XTOT{"XTOT"};
inline const xb::Var YN2{"YN2"}, ZNW00{"ZNW00"};
// Their names, for the check that every handle names a variable that something makes.
inline constexpr std::string_view kKitWorkVars[] = {
    "AGENT_C",  "APPLY_0",   "BANK_C",   "CRTOT",      "DISTR_C",     "DRTOT",     "EQTY",     "F_TYPE",
    "GBAT",     "GGSTBASE",  "GTAX",     "M9",         "MABATE",      "MACCTG",    "MANRE3_0", "MANRE7_0",
    "MANRE_0",  "MBGC",      "MIGP0_",   "MNEX_0",     "MNGC_0",      "MSIZERULE", "MTOT",     "MVAR",
    "M_ANRE4",  "M_ANRE4A",  "M_INCL",   "M_NET1",     "M_NRE",       "NSN_0",     "PCH",      "PCH1",
    "PTOT",     "P_LINE",    "SELREC",   "SPL_G",      "SPL_I",       "TCB",       "TCB1",     "TMMOB1",
    "TMMOB2",   "TMMCB1",    "TMMCB2",   "TRANS_C",    "TYBAMT",      "TYBTOT",    "U11",      "WIND_ADJ",
    "WIND_AMT", "WIND_AREA", "WIND_ENT", "WIND_PARTY", "WIND_YSTART", "XTOT",      "YN2",      "ZNW00"};

}  // namespace kx::rs
