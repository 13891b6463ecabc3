// Secrets kept sealed: the installation secret (a file outside the data tree, owner-only) and the
// secrets of a firm (a portal password) sealed under a key derived from it, in the table secrets
// of the data root (VN the firm, KIND what the secret is, SEALED the sealed text). A secret is
// never written in the clear: a node without the installation secret, or with another one, cannot
// read it.
#pragma once

#include <string>
#include <string_view>

namespace kx {

// The installation secret: $KX_SECRET_FILE, else $HOME/.config/kx/secret; empty when it is
// missing, unreadable, not a regular file, or readable by others than its owner.
std::string installationSecret();

// The result of reading a sealed secret.
enum class SecretState {
    kFound,       // read
    kMissing,     // none is stored for the firm and kind
    kUnreadable,  // stored, but it cannot be opened (another installation secret, a damaged row)
};

// Seals plain for the firm ("cA") and kind ("EINVPWD") and stores it in the secrets table under
// the row's lock, replacing an older one. False (with why) when there is no installation secret or
// the table cannot be written.
bool storeSecret(std::string_view firm, std::string_view kind, std::string_view plain, std::string* why = nullptr);
// Reads the secret of the firm and kind into plain (cleared unless found).
SecretState readSecret(std::string_view firm, std::string_view kind, std::string& plain);
// Removes it (under the row's lock); true when none is left.
bool removeSecret(std::string_view firm, std::string_view kind);

// The sealed form of plain for the firm and kind under secret (for tests), and its opening
// (false when it does not open under that secret).
std::string sealText(std::string_view secret, std::string_view firm, std::string_view kind, std::string_view plain);
bool openText(std::string_view secret, std::string_view firm, std::string_view kind, std::string_view sealed,
              std::string& plain);

}  // namespace kx
