// The seal of a hand-over line: HMAC-SHA-256 with the installation secret over the program the
// line is meant for, the line, the time it was written and a one-time value; the list of one-time
// values each reader has taken.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "runtime/expr/secret.h"
#include "startup/handover.h"

namespace kx {

namespace {

// --- SHA-256 -----------------------------------------------------------------------------------

constexpr uint32_t kK[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// Rotates right by n bits; every call here passes n between 2 and 25, so neither shift reaches 32.
inline uint32_t rotr(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

// SHA-256 of a message held in memory: the data is copied and padded, each 64-byte block updates
// the eight-word state h, and the final state is written out as 32 bytes.
std::array<uint8_t, 32> sha256(std::string_view data) {
    uint32_t h[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    std::string m(data);
    const uint64_t bits = uint64_t(data.size()) * 8;
    // Padding is one 0x80 byte, zeros until the length is 56 mod 64, then the bit length as eight
    // big-endian bytes. Three bytes of data give 3 + 1 + 52 + 8 = 64, one block; 56 bytes reach 57
    // with the 0x80, so zeros run to 120 and the total is 128, two blocks.
    m += char(0x80);
    while (m.size() % 64 != 56) m += char(0);
    for (int i = 7; i >= 0; --i) m += char((bits >> (i * 8)) & 0xff);
    for (size_t off = 0; off < m.size(); off += 64) {
        uint32_t w[64];
        for (int i = 0; i < 16; ++i) {
            const auto* p = reinterpret_cast<const unsigned char*>(m.data() + off + size_t(i) * 4);
            // Words are read big-endian through unsigned char, so bytes above 127 do not
            // sign-extend.
            w[i] = uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
        }
        // Extends the 16 words of the block to the 64 that the rounds consume.
        for (int i = 16; i < 64; ++i) {
            const uint32_t s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
            const uint32_t s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
            w[i] = w[i - 16] + s0 + w[i - 7] + s1;
        }
        uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], hh = h[7];
        for (int i = 0; i < 64; ++i) {
            const uint32_t S1 = rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25);
            const uint32_t ch = (e & f) ^ (~e & g);
            const uint32_t t1 = hh + S1 + ch + kK[i] + w[i];
            const uint32_t S0 = rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22);
            const uint32_t maj = (a & b) ^ (a & c) ^ (b & c);
            const uint32_t t2 = S0 + maj;
            hh = g;
            g = f;
            f = e;
            e = d + t1;
            d = c;
            c = b;
            b = a;
            a = t1 + t2;
        }
        // The block's result is added into the running state, so each block depends on every block
        // before it.
        h[0] += a;
        h[1] += b;
        h[2] += c;
        h[3] += d;
        h[4] += e;
        h[5] += f;
        h[6] += g;
        h[7] += hh;
    }
    std::array<uint8_t, 32> out{};
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 4; ++j) out[size_t(i * 4 + j)] = uint8_t(h[i] >> (24 - j * 8));
    return out;
}

// Two lower-case digits per byte, high half first; isHex accepts only this lower-case form, so a
// seal written in upper case fails the check.
std::string hex(const uint8_t* p, size_t n) {
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += digits[p[i] >> 4];
        s += digits[p[i] & 15];
    }
    return s;
}

bool isHex(std::string_view s, size_t n) {
    if (s.size() != n) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// ORs together the difference of every byte pair and decides only at the end, so the time taken
// does not depend on where the first mismatch lies; only strings of unequal length return early.
bool equalConstantTime(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    unsigned diff = 0;
    for (size_t i = 0; i < a.size(); ++i)
        diff |= unsigned(static_cast<unsigned char>(a[i]) ^ static_cast<unsigned char>(b[i]));
    return diff == 0;
}

// Stored text never reads the secret, nor the list of one-time values beside it: the expression
// engine hides both in every program.
std::string secretPath() { return xb::installationSecretPath(); }

// Zero means the real clock; setSealClock puts a fixed time here for tests.
int64_t g_fixedNow = 0;

int64_t nowSeconds() {
    if (g_fixedNow) return g_fixedNow;
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Sixteen bytes from /dev/urandom become 32 hex digits, the form checkSeal demands of field 7; any
// open or short-read failure returns "", and sealedLine then leaves the line unsealed.
std::string oneTimeValue() {
    uint8_t raw[16] = {};
    const int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    bool ok = fd >= 0 && ::read(fd, raw, sizeof raw) == ssize_t(sizeof raw);
    if (fd >= 0) ::close(fd);
    if (!ok) return {};
    return hex(raw, sizeof raw);
}

// The version of the seal (field 10): the sealed text names the program the line is meant for.
constexpr const char* kSealVersion = "2";

// The reader's code as it goes into the sealed text: "A", "B" or "Y" (upper case, one letter).
std::string readerCode(std::string_view reader) {
    // Blanks are dropped and letters raised, so " b" and "B" both give "B"; a reader of only
    // blanks gives "", which sealedLine and checkSeal treat as no reader.
    std::string r;
    for (char c : reader)
        if (c != ' ') r += char(std::toupper(static_cast<unsigned char>(c)));
    return r;
}

// The keyed hash of a line for its reader: the reader's code, a line break, then the line with
// the hash field empty. A line sealed for one program never checks out for another.
std::string macOf(std::vector<std::string> fields, const std::string& secret, std::string_view reader) {
    // fields arrives by value, so blanking field 9 leaves the caller's list untouched; both
    // callers pass ten fields, so index 8 exists.
    fields[8].clear();
    return hmacSha256Hex(secret, readerCode(reader) + "\n" + joinTilde(fields));
}

// Takes a one-time value for a reader in the list beside the secret; false when that reader
// took it before. Entries older than a line can live are dropped.
bool takeOneTimeValue(std::string_view reader, std::string_view value, int64_t now) {
    // Opening with O_NOFOLLOW refuses a symbolic link at the list's path; any failure to open or
    // lock returns false, and the line is then not trusted.
    const std::string path = secretPath() + ".used";
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    // The exclusive lock makes read, check and rewrite one step across processes, so two readers
    // given the same line cannot both take its value.
    if (::flock(fd, LOCK_EX) != 0) {
        ::close(fd);
        return false;
    }
    std::string text;
    char buf[4096];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) text.append(buf, size_t(n));
    std::istringstream in(text);
    std::string kept, who, val;
    int64_t when = 0;
    bool seen = false;
    // Each entry is "reader value seconds"; the test for an earlier take looks at every entry, old
    // ones included, before the age filter drops any.
    while (in >> who >> val >> when) {
        if (who == reader && val == value) seen = true;
        // Entries older than 43,500 seconds (lifetime 43,200 plus skew 300) are dropped: checkSeal
        // already refuses a line that old, so forgetting its value lets nothing through again.
        if (when >= now - kSealLifetime - kSealSkew) kept += who + " " + val + " " + std::to_string(when) + "\n";
    }
    bool ok = !seen;
    if (ok) {
        kept += std::string(reader) + " " + std::string(value) + " " + std::to_string(now) + "\n";
        // The list is truncated and rewritten whole from offset zero; a failed write leaves ok
        // false and the line untrusted.
        ok = ::ftruncate(fd, 0) == 0 && ::lseek(fd, 0, SEEK_SET) == 0 &&
             ::write(fd, kept.data(), kept.size()) == ssize_t(kept.size());
        ::fchmod(fd, 0600);
    }
    ::flock(fd, LOCK_UN);
    ::close(fd);
    return ok;
}

}  // namespace

std::string sha256Hex(std::string_view data) {
    const auto d = sha256(data);
    return hex(d.data(), d.size());
}

// HMAC over SHA-256 with a 64-byte block: a key longer than 64 bytes is first hashed to 32, then
// the key is zero-padded to 64 and XORed with 0x36 for the inner hash and 0x5c for the outer.
std::string hmacSha256Hex(std::string_view key, std::string_view message) {
    std::string k(key);
    if (k.size() > 64) {
        const auto d = sha256(k);
        k.assign(reinterpret_cast<const char*>(d.data()), d.size());
    }
    k.resize(64, '\0');
    std::string ipad(64, '\0'), opad(64, '\0');
    for (size_t i = 0; i < 64; ++i) {
        ipad[i] = char(k[i] ^ 0x36);
        opad[i] = char(k[i] ^ 0x5c);
    }
    const auto inner = sha256(ipad + std::string(message));
    const auto outer = sha256(opad + std::string(reinterpret_cast<const char*>(inner.data()), inner.size()));
    return hex(outer.data(), outer.size());
}

void setSealClock(int64_t fixedNow) { g_fixedNow = fixedNow; }

// resize(10) pads a short list with empty fields or cuts a longer one, so the reserved fields
// always exist.
std::string sealedLine(const std::vector<std::string>& tenFields, std::string_view reader) {
    std::vector<std::string> f = tenFields;
    f.resize(10);
    const std::string secret = installationSecret();
    const std::string once = secret.empty() ? std::string() : oneTimeValue();
    // Without a secret, a one-time value or a reader, the four reserved fields read "0"; that
    // version and that hash fail checkSeal's first test, so such a line never logs anyone in.
    if (secret.empty() || once.empty() || readerCode(reader).empty()) {
        f[4] = f[6] = f[8] = f[9] = "0";
        return joinTilde(f);
    }
    // Time, one-time value and version are filled before the hash because macOf covers them; field
    // 9 is blanked inside macOf both here and when checking, so both sides hash the same text.
    f[4] = std::to_string(nowSeconds());
    f[6] = once;
    f[9] = kSealVersion;
    f[8] = macOf(f, secret, reader);
    return joinTilde(f);
}

bool checkSeal(const std::vector<std::string>& fields, std::string_view reader, int64_t now) {
    // The cheap format tests come first, so a malformed line costs no hash and touches no list.
    if (fields.size() != 10 || fields[9] != kSealVersion || readerCode(reader).empty() || !isHex(fields[8], 64) ||
        !isHex(fields[6], 32))
        return false;
    const std::string& t = fields[4];
    // At most 18 digits keeps std::stoll below the int64 limit, so a digit-only field cannot make
    // it throw.
    if (t.empty() || t.size() > 18 || t.find_first_not_of("0123456789") != std::string::npos) return false;
    const std::string secret = installationSecret();
    if (secret.empty()) return false;
    if (!equalConstantTime(macOf(fields, secret, reader), fields[8])) return false;
    // 0 asks for the seal clock, which is the real time unless setSealClock fixed it.
    if (now == 0) now = nowSeconds();
    const int64_t written = std::stoll(t);
    // A line is good from 300 seconds before its written time to 43,200 after it: with now =
    // 100,000, a line written at 56,000 is 44,000 seconds old and refused, while one written at
    // 100,250 is accepted.
    if (now - written > kSealLifetime || written - now > kSealSkew) return false;
    // The one-time value is taken only after the hash and the time have held, so forged or stale
    // lines never fill the list.
    return takeOneTimeValue(reader, fields[6], now);
}

}  // namespace kx
