// The GSTR-2A statement through an import format: the column-mapping form of the comparison
// (option "17" of the format's mapping) and the statement's rows read through the import's loader
// and cells, for the comparison with the purchase bills (returns/gstr2a.h).
#pragma once

#include <string>
#include <vector>

#include "backoffice/imports.h"
#include "returns/gstr2a.h"

namespace kx {

// QOPT_17B for each main row of the load of hostFile through format f and mapping m: the cells
// "001" invoice date, "002" invoice number, "003" supplier GSTIN, "004" invoice value, "005"
// taxable value, "006" tax rate, "007" IGST, "008" CGST, "009" SGST, "010" cess. A row whose
// invoice value is 0 or whose number holds "-total" (any case) is passed over. The date is the
// cell's "yyyymmdd" or a portal date (portalDate). "" when read, else the refusal: the load's, a
// cell's ("Cell nnn: ..."), or "Invalid invoice date format on row no. " + the line (6 wide) +
// " in " + file.
std::string portalRowsByMapping(const ImportFormat& f, const ImportMapping& m, const std::string& hostFile,
                                const std::string& file, std::vector<PortalRow>& rows);

// QOPT_17A: the cells of the GSTR-2A mapping of key (format letter + "17" + CH1 + CH2) edited one
// a line and saved on leaving the last; Esc leaves without saving. True when saved.
bool editPortalMapping(const std::string& key);

}  // namespace kx
