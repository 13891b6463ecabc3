// The run state of the firm: its settings, switches and printer, with declareFirmRunState() that
// creates them with their start-up defaults; C++ code reaches them through the handles below.
#pragma once

#include "core/libstate.h"
#include "runtime/vars/memvar.h"

namespace kx {

// Declares the run-state variables of the firm, its switches and the printer settings with
// their start-up defaults (an existing variable keeps its value).
void declareFirmRunState();

namespace rs {

// Each handle is an inline const variable, so every file that includes this header shares one
// object per name without a separate definition. Being const, a handle cannot be pointed at
// another name. The C++ name equals its quoted string, so a rename must change both.
inline const xb::Var ABT{"ABT"}, ABT1{"ABT1"}, ASRS{"ASRS"}, B_DEC{"B_DEC"}, B_PIC{"B_PIC"}, B_PIC0{"B_PIC0"};
// Handles run in text order, not number order: CN, CN1, CN10 and CN11 come before CN2.
inline const xb::Var CCH2{"CCH2"}, CCH3{"CCH3"}, CCH4{"CCH4"}, CN{"CN"}, CN1{"CN1"}, CN10{"CN10"}, CN11{"CN11"};
inline const xb::Var CN2{"CN2"}, CN3{"CN3"}, CN4{"CN4"}, CN5{"CN5"}, CN6{"CN6"}, CN9{"CN9"}, CW{"CW"};
inline const xb::Var C_LINE{"C_LINE"}, C_ZDI{"C_ZDI"}, DATELOG{"DATELOG"}, EXEPART{"EXEPART"};
inline const xb::Var F_ASKPRN{"F_ASKPRN"}, F_COMP{"F_COMP"}, F_EDITOR{"F_EDITOR"}, F_EXPY{"F_EXPY"}, F_GRP{"F_GRP"};
inline const xb::Var F_GSTSYS{"F_GSTSYS"}, F_HEADS{"F_HEADS"}, F_HSN{"F_HSN"}, F_IRN{"F_IRN"}, F_LPT{"F_LPT"};
inline const xb::Var F_LPUR{"F_LPUR"}, F_STKDT{"F_STKDT"}, F_UNIT{"F_UNIT"}, F_UPDT{"F_UPDT"}, F_XVN{"F_XVN"};
// I__REC carries two underscores in both its C++ name and its string; the two must stay alike.
inline const xb::Var G_TYPE{"G_TYPE"}, HPN1{"HPN1"}, INS{"INS"}, IPASS{"IPASS"}, IPURP{"IPURP"}, IRPT{"IRPT"};
inline const xb::Var I_BGC{"I_BGC"}, I_COSTC{"I_COSTC"}, I_FORM{"I_FORM"}, I_GOD{"I_GOD"}, I_IND{"I_IND"};
inline const xb::Var I_LOT{"I_LOT"}, I_PART{"I_PART"}, I_PDIS{"I_PDIS"}, I_PROD{"I_PROD"}, I_PUR{"I_PUR"};
inline const xb::Var I_SALE{"I_SALE"}, I_SALM{"I_SALM"}, I_SCRL{"I_SCRL"}, I_SDIS{"I_SDIS"}, I_SDTL{"I_SDTL"};
inline const xb::Var I_SELF{"I_SELF"}, I_SPV{"I_SPV"}, I_STK{"I_STK"}, I_VREF{"I_VREF"}, I__REC{"I__REC"};
inline const xb::Var MCHEAD{"MCHEAD"}, MCHL1{"MCHL1"}, MCHL2{"MCHL2"}, MCUSTCODE{"MCUSTCODE"}, MDI{"MDI"};
inline const xb::Var MDINEX{"MDINEX"}, MFI_CID1{"MFI_CID1"}, MFI_CID2{"MFI_CID2"}, MFI_PAN{"MFI_PAN"};
inline const xb::Var MFI_WARN{"MFI_WARN"}, MFI_CASHL{"MFI_CASHL"};
inline const xb::Var MFI_TDS{"MFI_TDS"}, MFNAME{"MFNAME"}, MF_TYPE{"MF_TYPE"}, MPAL{"MPAL"}, MPFONT{"MPFONT"};
inline const xb::Var MPORT{"MPORT"}, MPRINTER{"MPRINTER"}, MPRNCODES{"MPRNCODES"}, MRST{"MRST"};
// rs is also the namespace of core/runstate.h's handles, so a name added here must not repeat one
// there (MVL0 is there, while MVL00 and NMVL0 are here). Two definitions of one name in one
// translation unit do not compile.
inline const xb::Var MTRADE{"MTRADE"}, MUCODE{"MUCODE"}, MVL00{"MVL00"}, MZFORM{"MZFORM"}, M_BS{"M_BS"};
inline const xb::Var M_FIXED{"M_FIXED"}, M_HEADS{"M_HEADS"}, M_PURCH{"M_PURCH"}, M_RO{"M_RO"};
inline const xb::Var M_SALES{"M_SALES"}, NMVL0{"NMVL0"}, N_XVN{"N_XVN"}, O_DI{"O_DI"}, O_XVN{"O_XVN"};
inline const xb::Var PCONTROL{"PCONTROL"}, PDFDRIVER{"PDFDRIVER"}, PFREE{"PFREE"}, PGBREAK{"PGBREAK"};
inline const xb::Var PMANF{"PMANF"}, PRNCODE{"PRNCODE"}, PRNNAME{"PRNNAME"}, PRNTYPE{"PRNTYPE"}, PW1{"PW1"};
inline const xb::Var PW2{"PW2"}, P_BACKUP{"P_BACKUP"}, P_LPT{"P_LPT"}, QDBL{"QDBL"}, SCN1{"SCN1"};
inline const xb::Var TEARDN{"TEARDN"}, TEARLN{"TEARLN"}, TFIRMS{"TFIRMS"}, TH1{"TH1"}, U_XVN{"U_XVN"};
inline const xb::Var W_PTR{"W_PTR"}, XBWT{"XBWT"}, XVN{"XVN"}, YER{"YER"}, ZQTYFLG{"ZQTYFLG"};
// F_NOTSTK follows ZQTYFLG, outside the text order, rather than standing among the other F_
// handles.
inline const xb::Var F_NOTSTK{"F_NOTSTK"};

}  // namespace rs
}  // namespace kx
