// The portal's GSTR-3B JSON document of a GSTR-3B sheet (GST3B_MM.csv), read back through the
// layout rows that wrote it.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "returns/gstr1files.h"

namespace kx {

// The lines of a row-coded sheet by row code, as its layout wrote them (order: the codes in the
// sheet's order): the "," lines before a code skipped, the one empty line of a code without rows
// taken as none, then every line whose fixed texts are the code's own.
std::map<std::string, std::vector<std::vector<std::string>>> readRowCodedSheet(const std::string& text,
                                                                               const std::vector<R1Cell>& layout,
                                                                               const std::string& section,
                                                                               const std::vector<std::string>& order);

// The JSON document: gstin, ret_period ("mmyyyy"), sup_details, inter_sup, itc_elg and
// inward_sup; the net ITC is the available less the reversed.
std::string gstr3bJson(const std::string& sheet, const std::vector<R1Cell>& layout, const std::string& gstin,
                       const std::string& period);

}  // namespace kx
