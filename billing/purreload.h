// Reopening a saved purchase bill: its header, lines, lots and bottom rows loaded back into the
// header variables and the work tables as the purchase entry left them, so that the reversal
// (PNRBILL without cancel) and a new save (PNTBILL) reproduce the bill. The purchase table set
// must be open.
#pragma once

#include <cstdint>
#include <string>

namespace kx {

// PURADD: loads the purchase of the current pbtemp row: every header field into its "M"
// variable as stored (the purchase save writes them back as they are), tbill
// (every line with all its fields), tpacking (the lots of its lines), nara3 (its "2" and "6"
// bottom rows), SBBN and FBBN the key, FONCE and Z_REC the header record, ITEMR the lines'
// records, A_OLDGST the tax heads in force, OBSC the old supplier, XCW "O".
void PURADD();
// The manufacturer's details of the purchase line keyEnt (bill key + line) into the work line w
// (tbill record), left as they are when the line has none.
void loadMakerDetails(const std::string& keyEnt, uint32_t w);

}  // namespace kx
