// The GSTR-1 sections of amendments and advances (B2BA, B2CLA, B2CSA, CDNRA, CDNURA, EXPA, AT,
// ATA, ATADJ, ATADJA): the names the portal's JSON document gives them.
#pragma once

#include <string>

namespace kx {

// The section of the work rows a top member of the JSON document stands for, among the sections
// whose member name is not the section's name ("cdnura" CDURA, "txpd" ATADJ, "txpda" AADJA); ""
// for any other member.
std::string amendSectionOfMember(const std::string& member);

}  // namespace kx
