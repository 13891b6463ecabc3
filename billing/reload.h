// Reopening a saved sales bill: its header, lines, bottom rows, challans, text, lots and
// cost-centre rows loaded back into the header variables and the work tables as the entry left
// them, so that the reversal and a new save reproduce the bill. The sale table set must be open.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/value/value.h"
#include "runtime/vars/memvar.h"

namespace kx {

// MODBILL: loads the bill of the current btemp row: tbill (every line with all its fields),
// nara3 (its "3" bottom rows), tpacking and tbpaid2, the header variables ("M" + field, with the
// entry's readings: a pending bill opens with payment "2", a blank stock flag as "0", a blank
// document type and section 7 as "0"), the challans MBCN1..3/MBCH1..3, the text MBON, FBBN (the
// key), ITEMR (the lines' records), AD_BAG, A_OLDGST, SBBN, FONCE, and XCW "O".
void MODBILL();

// MODCOST: copies the cost-centre rows (bpaid) whose TVR + ENT is key into tbpaid2, BTOT1 the
// work record rec.
void MODCOST(std::string_view key, uint32_t rec);
// MODPACK: copies the lot rows (packing) whose ROEN is key ("q" + bill key + line) into
// tpacking, P_REC and P_REC1 the stored row (a receipt saved again keeps its record and lot
// number), HDF4 "Y" on a receipt whose lot an issue row already draws on.
void MODPACK(std::string_view key, uint32_t rec);
// GETOLDGST: adds to list (an array) the tax heads of a GST goods head (TAXSYSTEM "1"), then the
// TCS head's (or else the TDS head's), each once.
void GETOLDGST(xb::Value& list, std::string_view goodsHead);

// The vehicle details of VEH_DTL (nine values joined by "|"): all nine restored, or all blank
// when it holds fewer.
struct VehicleDetails {
    std::string type, number, gross, tare, tareDate, tareTime, grossDate, grossTime, goods;
};
VehicleDetails splitVehicleDetails(std::string_view vehDtl);

namespace rs {

// Made by the reload: the vehicle details of a weighbridge, hotel, workshop or transport bill,
// the next KOT number, the linked purchases, the old tax heads, the old party and the spot
// payment (with its old values), the IRN.
inline const xb::Var MVEHTYPE{"MVEHTYPE"}, MVEHNO{"MVEHNO"}, MGROSS{"MGROSS"}, MTARE{"MTARE"}, MTAREDT{"MTAREDT"},
    MTARETM{"MTARETM"}, MGROSSDT{"MGROSSDT"}, MGROSSTM{"MGROSSTM"}, MGOODSTYP{"MGOODSTYP"}, MKOTNO{"MKOTNO"},
    MD10C{"MD10C"}, A_OLDGST{"A_OLDGST"}, OBSC{"OBSC"}, OEPMTFLAG{"OEPMTFLAG"}, MEPMTCODE{"MEPMTCODE"},
    MEPMTTVR{"MEPMTTVR"}, MVOUTYPE{"MVOUTYPE"}, MVOUNO{"MVOUNO"}, OEPMTCODE{"OEPMTCODE"}, OEPMTTVR{"OEPMTTVR"},
    OVOUTYPE{"OVOUTYPE"}, OVOUNO{"OVOUNO"}, MIRN{"MIRN"};
inline constexpr std::string_view kReloadWorkVars[] = {
    "MVEHTYPE",  "MVEHNO",    "MGROSS",   "MTARE",    "MTAREDT",   "MTARETM",   "MGROSSDT", "MGROSSTM",
    "MGOODSTYP", "MKOTNO",    "MD10C",    "OBSC",     "OEPMTFLAG", "MEPMTCODE", "MEPMTTVR", "MVOUTYPE",
    "MVOUNO",    "OEPMTCODE", "OEPMTTVR", "OVOUTYPE", "OVOUNO",    "MIRN"};

}  // namespace rs

}  // namespace kx
