// The GSTR-1 sections of amendments and advances.
#include "returns/gstr1amend.h"

namespace kx {

std::string amendSectionOfMember(const std::string& member) {
    if (member == "cdnura") return "CDURA";
    if (member == "txpd") return "ATADJ";
    if (member == "txpda") return "AADJA";
    return {};
}

}  // namespace kx
