// The mail and SMS settings of a firm.
#include "tools/dorvu/mailsettings.h"

#include <cctype>
#include <stdexcept>

#include "core/secrets.h"
#include "core/split.h"
#include "masters/party.h"
#include "print/mail.h"
#include "runtime/vars/memvar.h"

namespace dorvu {

namespace {

// The secrets table is the data root's: the sealed store finds it through ZDI.
void useRoot(const Tree& t) { xb::assignMemvar("ZDI", xb::Value::str(dosName(t.root))); }

void seal(const Tree& t, const std::string& firmKey, const char* kind, const std::string& plain) {
    useRoot(t);
    if (plain.empty()) {
        kx::removeSecret(firmKey, kind);
        return;
    }
    std::string why;
    if (!kx::storeSecret(firmKey, kind, plain, &why)) throw std::runtime_error(why);
}

}  // namespace

void setMailSettings(const Tree& t, const MailSpec& m, const Log& log) {
    // The settings and the mail line are split at "|" and at line ends.
    const auto bent = [](const std::string& text) {
        for (const char c : text)
            if (c == '|' || static_cast<unsigned char>(c) <= ' ' || c == 0x7F) return true;
        return false;
    };
    if (m.sender.find('@') == std::string::npos || bent(m.sender) || !kx::emailRefusal(m.sender).empty())
        throw std::runtime_error("--sender must be a mail address");
    if (m.host.empty() || bent(m.host)) throw std::runtime_error("--host must name the SMTP host");
    bool digits = !m.port.empty() && m.port.size() <= 5;
    for (char c : m.port) digits = digits && std::isdigit(static_cast<unsigned char>(c));
    if (!digits) throw std::runtime_error("--port must be a number");
    if (m.alert != "0" && m.alert != "1") throw std::runtime_error("--alert must be 0 or 1");
    kx::MailSettings s;
    s.sender = m.sender;
    s.alert = m.alert;
    s.host = m.host;
    s.port = m.port;
    const std::string text = kx::mailSettingsText(s);
    if (text.size() > 100) throw std::runtime_error("the mail settings take more than 100 characters");
    // The password first: settings whose password could not be sealed are not written.
    seal(t, firmKey(t, m.firm), kx::kMailPasswordKind, m.password);
    setFirmField(t, m.firm, "EMLPORT", text);
    log("mail settings of firm " + std::string(1, m.firm) + ": " + text +
        (m.password.empty() ? " (no password)" : " (password sealed)"));
}

void setSmsSettings(const Tree& t, char firm, const std::string& settings, const Log& log) {
    const std::vector<std::string> parts = kx::split(settings, '|');
    if (parts.size() > 10) throw std::runtime_error("the SMS settings take at most ten \"|\" parts");
    seal(t, firmKey(t, firm), kx::kSmsKind, settings);
    log("SMS settings of firm " + std::string(1, firm) + (settings.empty() ? " removed" : " sealed"));
}

}  // namespace dorvu
