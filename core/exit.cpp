// Program exit: the in-use entries released, the program ended in order.
#include "core/exit.h"

#include "core/firm_internal.h"
#include "core/inuse.h"
#include "core/runstate_firm.h"
#include "runtime/dbf/dbf.h"
#include "runtime/err/error.h"
#include "runtime/term/keys.h"
#include "runtime/term/screen.h"
#include "runtime/value/settings.h"
#include "runtime/value/strings.h"

namespace kx {

// Every table is closed first. The in-use entries are released only when the trimmed XVN starts
// with 'c' and xdi() is not empty. Any mode other than a trimmed "1" returns after that, so the
// caller goes on.
void QUIT0(std::string_view mode) {
    xb::dbCloseAll();
    xb::setCursor(1);
    const std::string xvn = xb::alltrim(rs::XVN.text());
    if (!xvn.empty() && xvn[0] == 'c' && !folders::xdi().empty()) {
        releaseNodeClaims();
        releaseInUse();
    }
    if (xb::alltrim(mode) == "1") {
        xb::dbCloseAll();
        xb::setCursor(1);
        xb::quit();
    }
}

void exitProgram() {
    const auto parts = split(rs::P_BACKUP.text(), '|');
    // The backup service is stopped only when the second '|' part of P_BACKUP is "1" and this is
    // the first node. A failure only goes to the message line, and the exit goes on.
    if (parts.size() > 1 && xb::alltrim(parts[1]) == "1" && isFirstNode()) {
        std::string why;
        if (!runOutside("corvel.exe", {"stopservice", " ", "qztservice"}, &why)) firm::message(23, why);
    }
    xb::cls();
    xb::dbCloseAll();
    xb::settings().scoreboard = true;
    xb::settings().dateFormat = "mm/dd/yy";
    xb::settings().deleted = false;
    xb::setCursor(1);
    xb::setKey(xb::K_F9, xb::Value());
    xb::setColor("w/n");
    xb::cls();
    QUIT0("1");
    xb::quit();
}

}  // namespace kx
