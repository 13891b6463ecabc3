// The help-desk call (Alt-H on any menu): a form whose answers go to the outside program kelmit.
#pragma once

#include <string>
#include <vector>

#include "runtime/vars/procs.h"

namespace kx {

// The one argument of kelmit: the fields joined by "|", each trimmed, a "|" typed into a field
// becoming a blank so that the fields cannot shift.
std::string helpDeskLine(const std::vector<std::string>& fields);

// HELPDESK: the form "Register Your Call"; on YES the call goes to kelmit.
void HELPDESK();

extern const xb::ProcTable kHelpDeskProcs;

}  // namespace kx
