/*
 * Checks the values of a party's fields before they are stored: the GSTIN check character, the
 * layout of a PAN and whether it agrees with the GSTIN, e-mail text, agent codes, and the
 * conversion between dealer classes and their type and location positions. Each refusal function
 * returns "" when the value may stand, otherwise the warning text to show, so the entry screens
 * and saveParty can chain the checks. agentRefusal reads the MASTER table; the other functions
 * work only on the text they are given.
 */
#include "masters/party.h"

#include <cctype>

#include "core/taxheads.h"
#include "core/workareas.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/strings.h"
#include "ui/browse.h"

namespace kx {

namespace {
// The value of a GSTIN character is its index in this string, so '0'..'9' count 0..9 and 'A'..'Z'
// count 10..35. The check character is read back from the same string.
const char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// A lower-case letter is raised by 32 first, so 'b' and 'B' both give 11. Any other character
// gives -1, and gstinCheckChar then returns 0.
int gstValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'z') c = char(c - 32);
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    return -1;
}

// type x location -> class; rows of the dealer types, columns of the locations.
const char* const kClasses[6][5] = {
    {"0", "1", nullptr, nullptr, nullptr}, {"2", "5", nullptr, nullptr, nullptr}, {"3", "A", nullptr, nullptr, nullptr},
    {"9", "B", nullptr, nullptr, nullptr}, {"7", "C", nullptr, nullptr, nullptr}, {"8", "D", "4", "E", "6"},
};
}  // namespace

// The 14 values are weighted 1, 2, 1, 2, ... by position, and each product adds its base-36 digits
// (p / 36 + p % 36). Example: value 35 at an odd index gives p = 70, which adds 1 + 34 = 35. A
// final sum of 72 gives (36 - 0) % 36 = 0, so the check character is '0'.
char gstinCheckChar(std::string_view g) {
    if (g.size() < 14) return 0;
    int sum = 0;
    for (size_t i = 0; i < 14; ++i) {
        int v = gstValue(g[i]);
        if (v < 0) return 0;
        int p = v * (i % 2 == 0 ? 1 : 2);
        sum += p / 36 + p % 36;
    }
    return kDigits[(36 - sum % 36) % 36];
}

// A lower-case 15th character is raised before the comparison. A 0 from gstinCheckChar never
// passes, even though no GSTIN character can be 0.
bool gstinChecksumOk(std::string_view g) {
    if (g.size() != 15) return false;
    char c = gstinCheckChar(g);
    char last = g[14];
    if (last >= 'a' && last <= 'z') last = char(last - 32);
    return c != 0 && c == last;
}

// VALIDGST's layout checks come first. Only a GSTIN that passes them and is neither "." nor "URP"
// has its check character tested.
bool partyGstinOk(std::string_view gstin, std::string_view stateCode, std::string* why) {
    const std::string g = xb::alltrim(gstin);
    std::string msg;
    if (!VALIDGST(g, stateCode, true, &msg)) {
        if (why) *why = msg;
        return false;
    }
    if (g == "." || g == "URP") {
        if (why) why->clear();
        return true;
    }
    if (!gstinChecksumOk(g)) {
        if (why) *why = "Invalid GSTIN check digit";
        return false;
    }
    if (why) why->clear();
    return true;
}

namespace {
bool isLetterParty(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
// The PAN of the field: its first ten characters, upper case.
std::string panOf(std::string_view pan) { return xb::upper(xb::left(xb::alltrim(pan), 10)); }
}  // namespace

// Traced: "ABCDE1234F" passes. "ABCDE1234F/2" passes because the 11th character is neither a
// letter nor a digit. "ABCDE1234FG" and "ABCD51234F" are refused, and so is any text shorter than
// ten characters. Blank passes.
std::string panRefusal(std::string_view panIn) {
    const std::string pan = xb::alltrim(panIn);
    if (pan.empty()) return {};
    bool ok = pan.size() >= 10;
    for (size_t i = 0; ok && i < 10; ++i) ok = i < 5 || i == 9 ? isLetterParty(pan[i]) : isDigit(pan[i]);
    if (ok && pan.size() > 10) ok = !isLetterParty(pan[10]) && !isDigit(pan[10]);
    return ok ? std::string() : "Invalid PAN: five letters, four digits and a letter";
}

// The PAN's first ten characters (upper case) are compared with GSTIN characters 3-12. A GSTIN
// shorter than 12, such as ".", is not compared.
std::string panGstinRefusal(std::string_view pan, std::string_view gstinIn) {
    const std::string gstin = xb::upper(xb::alltrim(gstinIn));
    if (xb::alltrim(pan).empty() || gstin.size() < 12 || gstin == "URP") return {};
    return gstin.substr(2, 10) == panOf(pan) ? std::string() : "PAN does not agree with the GSTIN";
}

std::string emailRefusal(std::string_view textIn) {
    const std::string t = xb::alltrim(textIn);
    // The mail sender's parameter line is split at "|" and at line ends: neither may stand in an
    // address (nor any other control character).
    for (const char c : t)
        if (c == '|' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return "An e-mail address may not hold \"|\", a line end or a control character";
    const size_t at = t.find('@');
    if (at == std::string::npos) return {};
    const size_t dot = t.find('.', at + 1);
    const bool ok = at > 0 && t.find('@', at + 1) == std::string::npos && t.find(' ') == std::string::npos &&
                    dot != std::string::npos && dot > at + 1 && dot + 1 < t.size() && t.back() != '.';
    return ok ? std::string() : "Invalid e-mail address";
}

bool looksLikeCode(std::string_view textIn) {
    const std::string t = xb::alltrim(textIn);
    return t.size() == 5 && std::isalnum(static_cast<unsigned char>(t[0])) &&
           t.find_first_of("0123456789", 1) != std::string::npos && t.find(' ') == std::string::npos;
}

// The first letter is checked before any table is read. A code that starts with "H" must then be
// an undeleted row of MASTER in order 1, sought padded to 5. A MASTER that cannot be selected also
// gives "Not a valid AGENT code:".
std::string agentRefusal(std::string_view codeIn) {
    const std::string code = xb::alltrim(codeIn);
    if (code.empty()) return {};
    if (code[0] != 'H') return "Only AGENT codes are permissible";
    areas::Keep keep;
    bool found = false;
    if (keep.select("MASTER")) {
        xb::dbSetOrder(1);
        found = xb::dbSeek(xb::Value::str(xb::padr(code, 5)), 0) && !xb::deleted();
    }
    return found ? std::string() : "Not a valid AGENT code:";
}

std::string dealerClass(int type, int location) {
    // Both positions are range-checked before indexing, and an empty cell of kClasses gives "", so
    // type 0 at location 2 yields "".
    if (type < 0 || type > 5 || location < 0 || location > 4) return {};
    const char* c = kClasses[type][location];
    return c ? c : "";
}

bool dealerClassPositions(std::string_view pvat, int& type, int& location) {
    std::string p = xb::alltrim(pvat);
    if (p.empty()) p = "0";
    // The search is linear and stops at the first match; blank was turned into "0" above, so it
    // lands on type 0, location 0.
    for (int t = 0; t < 6; ++t)
        for (int l = 0; l < 5; ++l)
            if (kClasses[t][l] && p == kClasses[t][l]) {
                type = t;
                location = l;
                return true;
            }
    return false;
}

std::string registeredDealerClass(bool registered, std::string_view partyState, std::string_view firmState) {
    const std::string st = xb::alltrim(partyState);
    // Example: a registered party of a state other than the firm's gives dealerClass(0, 1) = "1";
    // an unregistered one from the firm's state gives dealerClass(1, 0) = "2".
    const int location = st.empty() || st == xb::alltrim(firmState) ? 0 : 1;
    return dealerClass(registered ? 0 : 1, location);
}

std::string dealerClassText(std::string_view pvat) {
    const std::string p = xb::alltrim(pvat);
    // Only the first character of the stored class reaches dealerKind.
    return dealerKind(p.empty() ? '0' : p[0]);
}

std::string dealerClassRefusal(std::string_view pvat) {
    int type = 0, location = 0;
    return dealerClassPositions(pvat, type, location) ? std::string() : "Invalid dealer class: " + std::string(pvat);
}

}  // namespace kx
