// The GSTR-1 sections of amendments and advances (B2BA, B2CLA, B2CSA, CDNRA, CDNURA, EXPA, AT,
// ATA, ATADJ, ATADJA): the names the portal's JSON document gives them and the layouts of their
// files in the offline tool's current columns.
#pragma once

#include <string>
#include <vector>

#include "returns/gstr1files.h"

namespace kx {

// The section of the work rows a top member of the JSON document stands for, among the sections
// whose member name is not the section's name ("cdnura" CDURA, "txpd" ATADJ, "txpda" AADJA); ""
// for any other member.
std::string amendSectionOfMember(const std::string& member);

// The layout rows of the section files with the cells of the amendment and advance sections in
// the offline tool's columns: notes by "Original Note" and "Revised Note" with their type and
// positive amounts, exports without the applicable percentage, advances by their amount without
// tax. The other sections' rows stay as given.
std::vector<R1Cell> amendLayout(const std::vector<R1Cell>& layout);

}  // namespace kx
