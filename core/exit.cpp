// Program exit.
#include "core/exit.h"

#include "core/firm_internal.h"
#include "core/inuse.h"
#include "core/runstate_firm.h"
#include "runtime/dbf/dbf.h"
#include "runtime/err/error.h"
#include "runtime/term/screen.h"
#include "runtime/value/strings.h"

namespace kx {

void QUIT0(std::string_view mode) {
    xb::dbCloseAll();
    xb::setCursor(1);
    const std::string xvn = xb::alltrim(rs::XVN.text());
    if (!xvn.empty() && xvn[0] == 'c' && !folders::xdi().empty()) releaseInUse();
    if (xb::alltrim(mode) == "1") {
        xb::dbCloseAll();
        xb::setCursor(1);
        xb::quit();
    }
}

}  // namespace kx
