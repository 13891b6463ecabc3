// The mail and SMS settings of a firm, made by the setup tool: the sender's address, SMTP host,
// port and alert flag in the firm's row of sysmain (EMLPORT), the sender's password and the SMS
// gateway settings sealed in the data root's table secrets, never in the clear.
#pragma once

#include <string>

#include "tools/dorvu/tree.h"

namespace dorvu {

struct MailSpec {
    char firm = 'A';
    std::string sender, host, port = "587", alert = "0";
    std::string password;  // empty: none is kept (a relay that asks for none)
};
// Checks and stores the mail settings; throws with the reason when they are refused.
void setMailSettings(const Tree& t, const MailSpec& m, const Log& log);

// Stores the SMS settings of a firm: up to ten "|" parts, the gateway address with "@mobile@" and
// "@text@" spread over the first nine, the on-flag ("1" on) the tenth. Throws when refused.
void setSmsSettings(const Tree& t, char firm, const std::string& settings, const Log& log);

}  // namespace dorvu
