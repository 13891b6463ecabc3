// The hand-over line: one line of ten "~"-separated fields that kx_a leaves in a flag file for the
// back-office program, the reports program or the utilities program, and that comes back the same
// way. The line is scrambled block by block for the two subroutine programs; the utilities line is
// plain text.
//
// The reserved fields 5, 7, 9 and 10 carry the line's seal: the time it was written (field 5),
// a one-time value (field 7), a keyed hash of the program the line is meant for and the whole line
// with field 9 empty (field 9) and the seal's version (field 10). The key is the installation secret, a file outside
// the data tree that only its owner may read. A reader logs the named user in without a password only when the seal
// checks out, the line is recent and its one-time value has not been taken by that reader before; every other line
// only steers the firm and the menu. The utilities program hands a line back sealed for kx_a only when the line it was
// given was sealed for it; a rebuild asked after an interrupted run is a plain line and logs nobody in.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/secrets.h"

namespace kx {

// The scrambler's fixed step and key. For any printable character (32 to 126) the shift
// p * step + key (p = 1..10) lands in 130..251: a scrambled line holds no blank, no control
// character and no byte that trimming or the end-of-file mark could take away.
inline constexpr int kHandStep = 3;
inline constexpr int kHandKey = 95;

// CONV0: mode "0" scrambles one block (up to ten characters), "1" unscrambles it.
std::string CONV0(std::string_view mode, std::string_view block, int key);
// ENCRPSTR / DECRPSTR: the whole text, block by block of ten.
std::string ENCRPSTR(std::string_view text, int key = kHandKey);
std::string DECRPSTR(std::string_view text, int key = kHandKey);

// The flag files, by their fixed names (the edition letter goes in front).
enum class FlagFile { BackOffice = 0, Reports = 1, Utilities = 2 };
std::string flagFileName(std::string_view edition, FlagFile f);  // "Aexitno1.flg"
// The file of a hand-over code: "B" back-office, "Y" reports, anything else utilities.
FlagFile flagFileOf(std::string_view px2);

// A line read at start-up.
struct HandOverLine {
    bool found = false;
    FlagFile file = FlagFile::BackOffice;
    std::string line;                 // plain, trimmed
    std::vector<std::string> fields;  // split at "~"
    bool trusted = false;             // sealed by this installation, recent and not replayed
    // Field n (1 up), "" when the line is shorter.
    std::string field(size_t n) const { return n >= 1 && n <= fields.size() ? fields[n - 1] : std::string(); }
};

// Reads the first flag file of the list that exists in the DOS folder, erases it, trims,
// unscrambles (not the utilities file) and splits it, and checks its seal for the reader
// ("A" kx_a, "B" the back-office program, "Y" the reports program).
HandOverLine readHandOver(std::string_view folder, std::string_view edition, const std::vector<FlagFile>& order,
                          std::string_view reader);

// The bytes of a flag file: CR LF and the line (scrambled for the two subroutine programs).
std::string flagFileBytes(FlagFile f, std::string_view plainLine);
// Writes a flag file into the DOS folder (replacing any earlier one); false on failure.
bool writeFlagFile(std::string_view folder, std::string_view edition, FlagFile f, std::string_view plainLine);
// The same at a host path, owner-only, put in place whole.
bool writeFlagFileAt(const std::filesystem::path& host, FlagFile f, std::string_view plainLine);

// Builds the line of fields 1, 2, 3, 4, 6 and 8 sealed for one reader ("A" kx_a, "B" the
// back-office program, "Y" the reports program); the reserved fields are filled here. Only that
// reader trusts it: kx_a seals for the program it hands over to, and a subroutine program seals
// the line it hands back for "A". Without an installation secret (or a reader) the seal is left
// empty and the line never logs anyone in.
std::string sealedLine(const std::vector<std::string>& tenFields, std::string_view reader);
// The reader a flag file is meant for when kx_a writes it: "B" for the back-office file, "Y" for
// the reports file, "U" for the utilities file.
std::string readerOf(FlagFile f);
// The line for the utilities program: its reserved fields carry fixed values and no seal.
std::string plainLine(const std::vector<std::string>& fields);

// --- the seal ------------------------------------------------------------------------------------
// How long a sealed line stays good (seconds) and the clock skew allowed the other way.
inline constexpr int64_t kSealLifetime = 12 * 3600;
inline constexpr int64_t kSealSkew = 300;

// HMAC-SHA-256 of a message, in lower-case hex.
std::string hmacSha256Hex(std::string_view key, std::string_view message);
std::string sha256Hex(std::string_view data);
// Checks the seal of a split line for a reader and, when it holds, takes its one-time value so
// that the same line is refused by that reader later. now: seconds since the epoch.
bool checkSeal(const std::vector<std::string>& fields, std::string_view reader, int64_t now);
// For tests: the clock of the seal (0 puts the real clock back).
void setSealClock(int64_t fixedNow);

// The fields of a hand-over line joined with "~".
std::string joinTilde(const std::vector<std::string>& fields);

}  // namespace kx
