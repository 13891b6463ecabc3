// The run state of the main program that the screen kit, the core library and the firm do not
// declare, with declareMainRunState() that creates it; C++ code reaches it through the handles below.
#pragma once

#include "core/runstate_firm.h"
#include "runtime/vars/memvar.h"

namespace kx {

// Declares the run state of the main program that the screen kit's declareRunState does not:
// program identity, mode and hand-over, user, firm, printing, numbers, tax and documents, audit,
// report selection and entry work, with their start-up defaults (an existing variable keeps its
// value).
void declareMainRunState();

namespace rs {

inline const xb::Var ACC_SCH{"ACC_SCH"}, APPTYPE{"APPTYPE"}, AREA_S{"AREA_S"}, CMP{"CMP"}, COL_F{"COL_F"};
inline const xb::Var COMP_G{"COMP_G"}, COMP_I{"COMP_I"}, COMP_S{"COMP_S"}, CUST_S{"CUST_S"}, DENTRY{"DENTRY"};
inline const xb::Var DIST_C{"DIST_C"}, D_T{"D_T"}, FL{"FL"}, FND0{"FND0"}, HIDE_F{"HIDE_F"}, ITEM_S{"ITEM_S"};
inline const xb::Var LOGLINES{"LOGLINES"}, M6{"M6"}, M7{"M7"}, M8{"M8"}, MDOCTYPE{"MDOCTYPE"}, MPATH{"MPATH"};
inline const xb::Var MPRG{"MPRG"}, MPVAT{"MPVAT"}, M_MON{"M_MON"}, M_PX2{"M_PX2"}, M_UNODE{"M_UNODE"};
inline const xb::Var OF0{"OF0"}, ONCE1{"ONCE1"}, ONCE2{"ONCE2"}, ONCE3{"ONCE3"}, OPN{"OPN"}, ORD_F{"ORD_F"};
inline const xb::Var PUR_F{"PUR_F"}, P_VER{"P_VER"}, QMAX{"QMAX"}, Q_ALLOW{"Q_ALLOW"}, SAL_F{"SAL_F"};
inline const xb::Var SCHD_S{"SCHD_S"}, STK_F{"STK_F"}, TENTRY{"TENTRY"}, THR{"THR"}, TNODC{"TNODC"};
inline const xb::Var TODAYDT{"TODAYDT"}, TPIC{"TPIC"}, TPIC0{"TPIC0"}, TRIAL{"TRIAL"}, TRIGHT{"TRIGHT"};
inline const xb::Var VNC{"VNC"}, VOU_F{"VOU_F"}, X_CL{"X_CL"}, YES{"YES"}, Z_ACC{"Z_ACC"}, Z_ADD{"Z_ADD"};
inline const xb::Var Z_ALLOW{"Z_ALLOW"}, Z_BIL{"Z_BIL"}, Z_CHAL{"Z_CHAL"}, Z_CHG{"Z_CHG"}, Z_COST{"Z_COST"};
inline const xb::Var Z_CRED{"Z_CRED"}, Z_DATE1{"Z_DATE1"}, Z_DATE2{"Z_DATE2"}, Z_DEL{"Z_DEL"}, Z_DIS{"Z_DIS"};
inline const xb::Var Z_DLR{"Z_DLR"}, Z_HIDE{"Z_HIDE"}, Z_ITM{"Z_ITM"}, Z_NEXT{"Z_NEXT"}, Z_PAID{"Z_PAID"};
inline const xb::Var Z_PRN{"Z_PRN"}, Z_PROF{"Z_PROF"}, Z_PUR{"Z_PUR"}, Z_RATE{"Z_RATE"}, Z_STK{"Z_STK"};
inline const xb::Var Z_SVOU{"Z_SVOU"}, Z_VOU{"Z_VOU"};
// Entry work that the postings read.
inline const xb::Var AA_BBN{"AA_BBN"}, ABANK{"ABANK"}, P_ACTS{"P_ACTS"};

}  // namespace rs
}  // namespace kx
