// The installation data of the sales register.
#pragma once

#include <filesystem>

namespace dorvu {

// Adds to the firm folder's cvforms the print variables of the sales and purchase registers
// (formats "0111", "0121") and of the report bodies (reportvars.csv, code + "1") that it lacks;
// with demo also the active formats "0111" "GST SALES REGISTER", "0121" "GST PURCHASE REGISTER",
// "0551" "ITEM-WISE SALES REGISTER" and "0571" "GOODS HEAD SUMMARY" (crforms, chforms) when the
// firm has none of that key. Returns the rows added. The caller re-indexes the folder.
int installRegisterFormats(const std::filesystem::path& firmDir, bool demo = false);

// The demo firm's active formats "0141" "VOUCHER", "0541" "STOCK VOUCHER" and "0651" "STOCK
// CHECKLIST" (crforms, chforms),
// each when the firm has none of that key. Returns the rows added. The caller re-indexes the folder.
int installVoucherFormats(const std::filesystem::path& firmDir);

// The demo firm's register format "0111" and its bills of the second month of its year (the firm
// open with its sale table set): the exempt sales head and its tax account, the items WRITING PAD A4 (12 %) and PRINTED
// USER GUIDE (exempt) with their HSN rows, and three bills saved through the bill-saving routine.
void saveRegisterDemoBills();

}  // namespace dorvu
