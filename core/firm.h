// Firm settings: the firm row copied into the run state with the switches derived from it, the
// machine's printer table, the background backup service, the code-book lists and the year
// chains. The start-up's firm opening (startup/firm_open.h) runs them in turn.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/runstate_firm.h"
#include "runtime/value/value.h"

namespace kx {

// PFND: positions sysmain (selected, index on VN) on the firm row of key ("c" + letter), trying
// the upper-case letter first and then the lower-case one; key becomes the row's key.
void PFND(bool& found, xb::Value& key);

// The code-book lists of the open sysfirm (selected).
struct CodeBookLists {
    std::string mtrade, mpal, mbs, mheads, mfixed, asrs;
};
CodeBookLists ASCHEDULE();
// Runs ASCHEDULE and keeps its lists in the run state (MTRADE, MPAL, M_BS, M_HEADS, M_FIXED, ASRS).
void keepCodeBookLists();

// GETFILES: the table names of the data dictionary sys5 + MVL whose FNO is above "000" and whose
// FLG is flag, upper case, each once, joined by ",".
std::string GETFILES(std::string_view flag);

// CNTR_CHK: creates the machine's printer table c:\cntr_dir\cntr_qzt.dat from the program
// folder's template cntr_dir.dat when it is missing, and rebuilds it in the template's layout
// when it lacks FPRNTYPE.
void CNTR_CHK();

// --- the steps of firm opening, for the programs' start-ups and for tests --------------------

// Reads the printer table into the printer variables; false when the printer is not defined.
bool readPrinterTable();
// Copies the current sysmain row (the firm) into the run state and derives the switches.
void copyFirmRow();
void deriveFirmSwitches();
// P_BACKUP, the background service and its parameter file (handOver: no service start).
void backupSettings(bool handOver);
// The folder of the previous year of the firm sysmain stands on (the data root + its folder), " "
// when it has none; sysmain stays on the row.
std::string previousYearFolder();
// The year chains N_XVN and F_XVN, QDBL and I__REC of the open firm (sysmain selected and on
// the firm row; left on it).
void buildYearChains();
// G_TYPE, M_SALES and M_PURCH from the firm's master.
void goodsHeads();

// The file that hands the cloud account parameters to the backup service (owner-only).
std::string backupAccountFile();

}  // namespace kx
