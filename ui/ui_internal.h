// Small helpers shared by the files of the screen kit.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "runtime/value/value.h"

namespace kx::ui {

// The text of a value ("" for anything but text).
inline std::string textOf(const xb::Value& v) { return v.isStr() ? v.s() : std::string(); }
// The numbers of an array of key codes (other elements are skipped).
std::vector<int> keyList(const xb::Value& arr);
// True when key is armed in EXITKEYS.
bool isArmed(int key);

}  // namespace kx::ui
