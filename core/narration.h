// The narration store: texts longer than a field kept as up to ten 50-character rows of the firm's
// table nara, keyed by voucher reference and entry number.
#pragma once

#include <string>
#include <string_view>

#include "core/workareas.h"
#include "runtime/value/value.h"

namespace kx {

// Mode "0" replaces the stored text of the key with text, "1" reads it into text, "2" deletes it.
// The caller's work area is selected again afterwards; nara is opened shared (from the firm
// folder) when it is not open and closed again when this call opened it.
void NARA0(std::string_view mode, xb::Value& text, std::string_view tvr, std::string_view ent);

// The same for C++ callers.
std::string readNarration(std::string_view tvr, std::string_view ent);
void writeNarration(std::string_view tvr, std::string_view ent, std::string_view text);
void deleteNarration(std::string_view tvr, std::string_view ent);

// Holds nara open with its index for a run that reads the narrations of many rows (a ledger, a
// book): the calls above find it open instead of opening and closing it each time. Opened here
// (shared, from the firm folder) when no area holds it, closed when the holder ends; the caller's
// work area stays selected.
class NarrationsOpen {
public:
    NarrationsOpen();

private:
    areas::OpenIfNeeded nara_;
};

}  // namespace kx
