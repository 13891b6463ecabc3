// Secrets kept sealed under the installation secret (libsodium's secretbox).
#include "core/secrets.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "core/folders.h"
#include "core/locking.h"
#include "core/tables.h"
#include "core/workareas.h"
#include "runtime/dbf/dbf.h"
#include "runtime/expr/secret.h"
#include "runtime/value/strings.h"

namespace kx {

// Gets the path from xb::installationSecretPath and returns empty text when there is no path or
// the file cannot be opened; O_NOFOLLOW makes the open fail when the last part of the path is a
// symbolic link.
std::string installationSecret() {
    const std::string path = xb::installationSecretPath();
    if (path.empty()) return {};
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return {};
    struct stat st {};
    std::string text;
    // Reads only a regular file owned by the effective user with no group or other permission
    // bits; in any other case text stays empty and the function returns empty text.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0) {
        char buf[256];
        // Reads in 256-byte chunks and stops once at least 4096 bytes are held, so at most 4351
        // bytes are kept.
        for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0 && text.size() < 4096;) text.append(buf, size_t(n));
    }
    ::close(fd);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    // Trailing newlines, carriage returns and spaces are dropped first, and anything left shorter
    // than 16 characters counts as no secret.
    return text.size() >= 16 ? text : std::string();
}

namespace {

// storeSecret refuses sealed text longer than this. Base64 grows 3 bytes into 4 characters, so 254
// characters carry at most 189 bytes, which is the 24-byte nonce, the 16-byte MAC and up to 149
// bytes of plain text.
constexpr size_t kSealedWidth = 254;  // SEALED

// sodium_init runs once, on the first call, and its result is kept for the life of the program.
bool sodiumReady() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// The key of a firm's secret of one kind: a hash of the installation secret and what the secret
// is, so that a sealed text opens only in its own row.
std::vector<unsigned char> keyOf(std::string_view secret, std::string_view firm, std::string_view kind) {
    // The key is an unkeyed crypto_generichash of a labelled string in which firm and kind are
    // trimmed, so " cA " and "cA" give the same key.
    std::vector<unsigned char> key(crypto_secretbox_KEYBYTES);
    const std::string what = "kx sealed secret 1|" + xb::alltrim(std::string(firm)) + "|" +
                             xb::alltrim(std::string(kind)) + "|" + std::string(secret);
    crypto_generichash(key.data(), key.size(), reinterpret_cast<const unsigned char*>(what.data()), what.size(),
                       nullptr, 0);
    return key;
}

std::string fieldText(const char* f) { return xb::rtrim(xb::fieldGet(f).s()); }

// Opens the secrets table of the data root in a free area (selected); false when it cannot be.
bool openSecrets() {
    // Area 0 lets openTable take a free area. The table is opened shared with no index, so findRow
    // has to scan it.
    xb::dbSelectArea(0);
    return openTable(0, folders::zdi() + "\\secrets", "kx_secrets", {}, true);
}

// Stands on the row of the firm and kind; false (at end of file) when there is none.
bool findRow(const std::string& firm, const std::string& kind) {
    // Scans from the top and skips deleted rows. Fields are right-trimmed before they are
    // compared, so callers must pass the firm and kind already trimmed.
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (!xb::deleted() && fieldText("VN") == firm && fieldText("KIND") == kind) return true;
    return false;
}

}  // namespace

// The result is base64 of nonce, then MAC and cipher text. It is empty when sodium cannot start or
// the secret is empty.
std::string sealText(std::string_view secret, std::string_view firm, std::string_view kind, std::string_view plain) {
    if (!sodiumReady() || secret.empty()) return {};
    const std::vector<unsigned char> key = keyOf(secret, firm, kind);
    std::vector<unsigned char> box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size());
    // A fresh random nonce for each seal means sealing the same text twice gives different texts.
    randombytes_buf(box.data(), crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(box.data() + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(plain.data()), plain.size(), box.data(), key.data());
    // sodium_base64_encoded_len counts the closing NUL, so the string is cut back to the
    // characters actually written.
    std::string out(sodium_base64_encoded_len(box.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), box.data(), box.size(), sodium_base64_VARIANT_ORIGINAL);
    out.resize(std::char_traits<char>::length(out.c_str()));
    return out;
}

bool openText(std::string_view secret, std::string_view firm, std::string_view kind, std::string_view sealed,
              std::string& plain) {
    // plain is cleared first, so every false return leaves it empty.
    plain.clear();
    if (!sodiumReady() || secret.empty()) return false;
    // The decoded bytes are never more than the base64 characters, so sealed.size() is room
    // enough.
    std::vector<unsigned char> box(sealed.size());
    size_t len = 0;
    // Whitespace is not skipped, and anything shorter than a nonce plus a MAC is refused before
    // any key is made.
    if (sodium_base642bin(box.data(), box.size(), sealed.data(), sealed.size(), nullptr, &len, nullptr,
                          sodium_base64_VARIANT_ORIGINAL) != 0 ||
        len < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES)
        return false;
    const std::vector<unsigned char> key = keyOf(secret, firm, kind);
    const size_t n = len - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES;
    std::string out(n, '\0');
    // The MAC check fails when the installation secret, the firm or the kind differs from the
    // sealing, because each of them changes the key.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(out.data()),
                                   box.data() + crypto_secretbox_NONCEBYTES, len - crypto_secretbox_NONCEBYTES,
                                   box.data(), key.data()) != 0)
        return false;
    plain = std::move(out);
    return true;
}

bool storeSecret(std::string_view firmIn, std::string_view kindIn, std::string_view plain, std::string* why) {
    const std::string secret = installationSecret();
    if (secret.empty()) {
        if (why) *why = "No installation secret: credentials cannot be stored";
        return false;
    }
    // Firm and kind are trimmed before sealing, as readSecret and removeSecret trim them, so the
    // key and the row match on every path.
    const std::string firm = xb::alltrim(std::string(firmIn)), kind = xb::alltrim(std::string(kindIn));
    const std::string sealed = sealText(secret, firm, kind, plain);
    if (sealed.empty() || sealed.size() > kSealedWidth) {
        if (why) *why = "The secret is too long to be stored";
        return false;
    }
    areas::Keep keep;
    if (!openSecrets()) {
        if (why) *why = "The table secrets of the data root cannot be opened";
        return false;
    }
    // The table lock keeps two nodes from appending a row of the same firm and kind at once.
    FILELOCK();
    // A row found for the firm and kind is overwritten in place; otherwise a new row is appended
    // and named.
    if (!findRow(firm, kind)) {
        ADDREC();
        xb::fieldPut("VN", xb::Value::str(firm));
        xb::fieldPut("KIND", xb::Value::str(kind));
    }
    xb::fieldPut("SEALED", xb::Value::str(sealed));
    // The row is committed before the lock is released, so another node that locks next sees the
    // new text.
    xb::dbCommit();
    UN_LOCK();
    xb::dbCloseArea();
    return true;
}

// kMissing covers a table that will not open, a missing row and a blank SEALED. An empty
// installation secret makes openText fail, so it gives kUnreadable.
SecretState readSecret(std::string_view firmIn, std::string_view kindIn, std::string& plain) {
    plain.clear();
    const std::string firm = xb::alltrim(std::string(firmIn)), kind = xb::alltrim(std::string(kindIn));
    std::string sealed;
    {
        areas::Keep keep;
        if (!openSecrets()) return SecretState::kMissing;
        if (findRow(firm, kind)) sealed = fieldText("SEALED");
        xb::dbCloseArea();
    }
    if (sealed.empty()) return SecretState::kMissing;
    return openText(installationSecret(), firm, kind, sealed, plain) ? SecretState::kFound : SecretState::kUnreadable;
}

bool removeSecret(std::string_view firmIn, std::string_view kindIn) {
    const std::string firm = xb::alltrim(std::string(firmIn)), kind = xb::alltrim(std::string(kindIn));
    areas::Keep keep;
    // A table that cannot be opened holds nothing to remove, so this counts as success.
    if (!openSecrets()) return true;
    if (findRow(firm, kind)) {
        RECLOCK();
        // SEALED is blanked before the row is deleted, so the deleted row keeps no sealed text,
        // and findRow skips it from then on.
        xb::fieldPut("SEALED", xb::Value::str(""));
        xb::dbDelete();
        xb::dbCommit();
        UN_LOCK();
    }
    xb::dbCloseArea();
    return true;
}

}  // namespace kx
