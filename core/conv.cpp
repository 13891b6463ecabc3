// The field scrambler of the user rows and its registration under the name CONV.
#include "core/conv.h"

#include <cctype>

#include "core/procs.h"
#include "runtime/vars/procs.h"

namespace kx {

// Example with key 11: position 3 moves by 9 + 11 = 20, so 'A' (65) scrambles to 85, and 85
// unscrambles back to 65.
std::string conv(char mode, std::string_view field, int key) {
    std::string s(field.substr(0, 10));
    const bool scrambling = mode != '1';
    // Only scrambling pads to ten; unscrambling keeps the field's length, so a five-character slot
    // decodes to five.
    if (scrambling) s.resize(10, ' ');
    for (size_t i = 0; i < s.size(); ++i) {
        const int p = int(i) + 1;
        const int shift = p * p + key;
        int c = static_cast<unsigned char>(s[i]);
        c = scrambling ? c + shift : c - shift;
        // Wraps negatives into 0..255 too: unscrambling 5 by a shift of 30 gives -25, then 231.
        c = ((c % 256) + 256) % 256;
        s[i] = static_cast<char>(c);
    }
    return s;
}

int firmSlotNumber(char letter) {
    static constexpr std::string_view kLetters = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    // For example '0' gives 1, 'a' upper-cases to 'A' at index 10 and gives 11, and '?' gives 0.
    const char up = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    const size_t at = kLetters.find(up);
    return at == std::string_view::npos ? 0 : int(at) + 1;
}

std::string makeFirmSlot(char rightsLevel, std::string_view entry) {
    std::string plain(1, ' ');
    plain += rightsLevel;
    std::string e(entry.substr(0, 3));
    e.resize(3, ' ');
    plain += e;
    // Each shift depends only on position, so cutting the ten scrambled characters to five keeps
    // exactly the slot's own.
    return scramble(plain, kConvKeySlot).substr(0, kSlotWidth);
}

std::string rightsRowKey(char userCode, char menuLetter, char rowLetter, char subOption) {
    const std::string option{userCode, menuLetter, rowLetter, subOption};
    return "u" + scramble(option, kConvKeyRights).substr(0, 4);
}

namespace {

// CONV(mode, @field, key): works on the caller's field in place; also returns the result.
xb::Value procConv(xb::Args& args) {
    const xb::Value& modeArg = args[0];
    // A string mode uses its first character; a number 1 means '1' and any other number '0';
    // anything else scrambles.
    char mode = '0';
    if (modeArg.isStr() && !modeArg.s().empty())
        mode = modeArg.s()[0];
    else if (modeArg.isNum())
        mode = modeArg.n() == 1 ? '1' : '0';
    const int key = args.integer(2);
    const std::string text = args.text(1);
    xb::Value result = xb::Value::str(conv(mode, text, key));
    args[1] = result;
    return result;
}

const xb::ProcDef kConvProcDefs[] = {
    {"CONV", procConv, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

const xb::ProcTable kConvProcs = kConvProcDefs;

}  // namespace kx
