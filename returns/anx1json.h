// The portal's ANX-1 JSON document of the section files of a month, read back through the layout
// rows that wrote them.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "returns/anx1rows.h"
#include "returns/gstr1files.h"

namespace kx {

struct Anx1Json {
    bool ok = false;
    Anx1Form form = Anx1Form::Normal;
    std::string json;  // the document when ok
    std::string why;   // the reason when not ok
};

// The document of the section files found (their texts by section name, "B2C"): the form is the
// widest whose sections are all there (all ten Normal, B2C, B2B and REV Sugam, B2C and REV Sahaj).
// It holds "gstin", "rtnprd" (MMYYYY), "form" and per section of the form its lower-case name
// with one object per detail line, keyed by the file's headings; the cells that the layout
// ("ANXR1" rows) gives as numbers are JSON numbers. Not ok, with the reason, when no form is
// complete.
Anx1Json anx1Json(const std::map<std::string, std::string>& files, const std::vector<R1Cell>& layout,
                  const std::string& gstin, const std::string& period);

}  // namespace kx
