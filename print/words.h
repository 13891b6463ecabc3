// The small text routines that print formats and report bodies call from their stored
// expressions: amount in words, splitting text into pieces, the printer's graphic codes, letter
// removal for CSV and the last-changed-by stamp.
#pragma once

#include <string>
#include <vector>

#include "runtime/vars/procs.h"

namespace kx {

// The words of a two-digit group ("00".."99") from the number words ENG sets (W00..W19, W20..W90),
// appended to words. A zero group adds nothing.
void CON_N(const std::string& twoDigits, std::string& words);
// The amount (its absolute value) in words: " TWELVE LACS ... AND PAISE EIGHTY NINE ONLY".
// Crores above 99 are worded by the same scheme before " CRORES". Zero leaves words unchanged.
void WORD0(std::string& words, double amount);
// The trimmed text cut into pieces of at most width characters, each cut after the last blank
// or comma inside the piece (the separator dropped), else at the width.
std::vector<std::string> strBreak(const std::string& text, int width);
// The printer's graphic code for "Y179".."Y225"; " " for any other code.
std::string GETHBCHAR(const std::string& code);
// In CSV output (PCONTROL "2") every occurrence of the letter, either case, becomes a blank.
void LREMOVE(std::string& text, const std::string& letter);

// The last-changed-by stamp of the current record (firms with F_UPDT "1"): C417 user code, ":"
// and name, C418 the change date, C419 its time, C426 the node.
void GET_UPDT();

extern const xb::ProcTable kWordsProcs;  // words.cpp

}  // namespace kx
