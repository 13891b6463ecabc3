/*
 * Converts text between code page 437 and UTF-8. kCp437 maps each byte to its Unicode character
 * for the forward way. A 128-entry reverse list, built once from its upper half, serves the way
 * back. ASCII passes through in runs, and bytes that are not valid UTF-8 are copied unchanged.
 */
#include "runtime/value/codepage.h"

#include <array>
#include <cstdint>

#include "runtime/value/cp437.h"

namespace xb {

namespace {

// The upper half of the page, sorted by character, for the way back.
struct Cp437Back {
    std::array<std::pair<uint32_t, char>, 128> byChar{};
    Cp437Back() {
        for (size_t i = 0; i < 128; ++i) byChar[i] = {uint32_t(kCp437[128 + i]), char(128 + i)};
    }
    // A linear search over the 128 entries; the first match wins.
    bool find(uint32_t u, char& out) const {
        for (const auto& [w, c] : byChar)
            if (w == u) {
                out = c;
                return true;
            }
        return false;
    }
};

// The length of the UTF-8 sequence at s[i] and its character; 0 when the bytes are no UTF-8.
size_t utf8At(std::string_view s, size_t i, uint32_t& u) {
    const auto b = static_cast<unsigned char>(s[i]);
    // Lead bytes C2–DF start 2-byte sequences, E0–EF 3-byte and F0–F4 4-byte ones. Continuation
    // bytes, C0, C1 and F5 and above give 0.
    size_t n = b >= 0xF0 && b < 0xF5 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 && b < 0xE0 ? 2 : 0;
    if (n == 0 || i + n > s.size()) return 0;
    // Keeps the payload bits of the lead byte: for n 2 the mask is 0x1F, so C3 89 gives 0x03, then
    // 0x03 << 6 | 0x09 = 0xC9.
    u = b & (0x7Fu >> n);
    for (size_t k = 1; k < n; ++k) {
        const auto c = static_cast<unsigned char>(s[i + k]);
        if ((c & 0xC0) != 0x80) return 0;
        u = u << 6 | (c & 0x3Fu);
    }
    return n;
}

}  // namespace

void appendUtf8(std::string& out, unsigned cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

std::string cp437ToUtf8(std::string_view cp437) {
    std::string out;
    out.reserve(cp437.size());
    // Runs of plain ASCII, most of any text, are taken whole.
    for (size_t i = 0; i < cp437.size();) {
        size_t run = i;
        while (run < cp437.size() && static_cast<unsigned char>(cp437[run]) < 0x80) ++run;
        out.append(cp437.data() + i, run - i);
        if (run == cp437.size()) break;
        // The byte that ends the run is 0x80 or above and is looked up in kCp437.
        appendUtf8(out, unsigned(kCp437[static_cast<unsigned char>(cp437[run])]));
        i = run + 1;
    }
    return out;
}

std::string outsideText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (c == '\r' || c == '\n')
            out += ' ';
        else if (b >= 0x20 && b != 0x7F)
            out += c;
    }
    return out;
}

std::string utf8ToCp437(std::string_view text, size_t* missing) {
    static const Cp437Back back;
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            out += text[i++];
            continue;
        }
        uint32_t u = 0;
        const size_t n = utf8At(text, i, u);
        if (n == 0) {
            // A byte that starts no valid sequence is kept as it is, and the scan moves on by one
            // byte.
            out += text[i++];
            continue;
        }
        char c = '?';
        // c stays '?' when the character is not in the page.
        if (!back.find(u, c) && missing) ++*missing;
        out += c;
        i += n;
    }
    return out;
}

}  // namespace xb
