// The field scrambler of the user rows: names, passwords, firm slots and option rights are kept
// shifted character by character, each kind of field with its own key. The utilities program that
// writes the rows and the log-in that reads them share this code, so the keys live here only.
#pragma once

#include <string>
#include <string_view>

namespace kx {

// The keys of the field kinds. Kept below 30 so that no printable character (32..126) shifted by
// p*p + key (p = 1..10) wraps past 255 or lands on a blank: a scrambled field never trims away.
inline constexpr int kConvKeyName = 23;      // user name (first ten characters of VV)
inline constexpr int kConvKeyPassword = 19;  // password (first ten characters of MCN7)
inline constexpr int kConvKeySlot = 11;      // firm slots of a user row
inline constexpr int kConvKeyRights = 7;     // option key and the blocks of a rights row

// The marker of an administrator password not yet defined (first eight characters, plain).
inline constexpr std::string_view kNoAdminPassword = "+*-/+*-/";

// CONV: mode '0' scrambles, '1' unscrambles. The character at position p (1 to 10) moves by
// p * p + key, modulo 256. Scrambling first pads or cuts the field to ten characters;
// unscrambling keeps a shorter field's length (a five-character slot) and cuts a longer one.
std::string conv(char mode, std::string_view field, int key);
inline std::string scramble(std::string_view field, int key) { return conv('0', field, key); }
inline std::string unscramble(std::string_view field, int key) { return conv('1', field, key); }

// Firm slots of a user row: the fields VV1, MCN2, MCN3, MCN4, MCN5, MCN10, MCN11, MCN12, MCN13
// joined in that order and cut to their widths hold one five-character slot per firm letter.
struct SlotField {
    const char* name;
    int width;
};
inline constexpr SlotField kSlotFields[] = {{"VV1", 60},   {"MCN2", 25},  {"MCN3", 25},  {"MCN4", 25}, {"MCN5", 20},
                                            {"MCN10", 10}, {"MCN11", 10}, {"MCN12", 18}, {"MCN13", 18}};
inline constexpr int kSlotWidth = 5;
// The slot number (1 up) of a firm letter: its position in "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"
// after upper-casing; 0 for any other character.
int firmSlotNumber(char letter);
// The stored text of one slot: rights level (one character) and entry flags (three characters)
// behind an unused first character, scrambled with the slot key.
std::string makeFirmSlot(char rightsLevel, std::string_view entry = "   ");

// The key of a rights row in the firm's area table: "u" + the first four characters of the option
// key (user code, first letter of the menu row's NN, first letter of its ND, sub-option character)
// padded to ten and scrambled with the rights key.
std::string rightsRowKey(char userCode, char menuLetter, char rowLetter, char subOption = '0');

}  // namespace kx
