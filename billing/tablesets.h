// The table sets of sales and purchase entry: the firm's tables opened shared in their areas
// with their index orders, the node's work tables of the bill made empty (tbill, and nara3,
// stemp, tpacking, tbpaid2 created from the structure of nara1, scheme, packing, bpaid with their
// work indexes), the goods-account list G_TYPE and the bill's variables declared empty. The entry
// modules add their screen frame and defaults around these.
#pragma once

#include <string>
#include <string_view>

#include "billing/voucher_hook.h"
#include "runtime/vars/memvar.h"

namespace kx {

// The table part of ASALOPEN. False, with the file that could not be opened or made in *why,
// when the set is incomplete (what was opened stays open).
bool openSaleTables(std::string* why = nullptr);
// The table part of PUROPEN1: the sale set plus the purchase tables and orders.
bool openPurchaseTables(std::string* why = nullptr);
// The manufacturer's details of purchase lines (identification mark, excise sub-head and the
// producer's excise figures), one row a line keyed BBN + ENT as the line (index "pbmfr"), opened
// with the purchase set. The work line (tbill) carries the same fields while the bill is in hand.
inline constexpr const char* kMakerTable = "pbmfr";
// Its fields besides the key, in the order the entry asks them.
inline constexpr const char* kMakerFields[] = {"IDMARK",   "EXSUBHD", "MFRNAME", "MFRINV",  "MFRDATE",
                                               "MFRTIME",  "MFRQTY",  "MFRASSV", "MFRDUTY", "MFRCESS",
                                               "MFRHCESS", "MFRADDL", "MFRRATE"};
// Whether the current record of the selected table (a work line or a detail row) holds any of them.
bool holdsMakerDetails();

// Declares the bill's variables empty: "M" + every field of the header table (btemp for sales,
// pbtemp for purchase, which must be open) and the bill's state variables.
void declareBillVariables(bool purchase);

namespace rs {

// The bill's state variables (declared by declareBillVariables; XCW is the voucher hook's).
inline const xb::Var FONCE{"FONCE"}, FBBN{"FBBN"}, ITEMR{"ITEMR"}, R_FBBN{"R_FBBN"}, R_ITEMR{"R_ITEMR"},
    AD_BAG{"AD_BAG"};
// Header variables ("M" + a field of the header table) and the settings that saving reads.
inline const xb::Var MBNK1{"MBNK1"}, MBON{"MBON"}, MBTE{"MBTE"}, MCNAME1{"MCNAME1"}, MD12{"MD12"}, MD14{"MD14"},
    MEPMTFLAG{"MEPMTFLAG"}, MREF_INV{"MREF_INV"}, MSALER{"MSALER"}, MSTOCK{"MSTOCK"}, EPMT_AC{"EPMT_AC"},
    EPMT_VT{"EPMT_VT"};
inline constexpr std::string_view kBillWorkVars[] = {
    "FONCE",   "FBBN", "ITEMR", "R_FBBN",    "R_ITEMR",  "AD_BAG", "MBNK1",  "MBON",    "MBTE",
    "MCNAME1", "MD12", "MD14",  "MEPMTFLAG", "MREF_INV", "MSALER", "MSTOCK", "EPMT_AC", "EPMT_VT"};

}  // namespace rs

}  // namespace kx
