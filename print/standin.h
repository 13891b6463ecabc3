// What the stand-ins for the outside print and viewer programs share: the record of each call.
#pragma once

#include <filesystem>
#include <functional>

namespace kx {

// Appends one tab-separated line (the program's name, then each argument as it came) to the file
// KX_STANDIN_LOG names, else to C:\cntr_dir\standin.log through the drive mapping.
void recordStandInCall(const char* program, int argc, char** argv);

// A file for another program made whole or not at all: write makes it at the passing path it is
// given (".~" + the target's name + "." + the process number, beside the target), which is then
// synced and renamed over the target. False, the passing file removed and the target as it was,
// when write fails or the file cannot be synced or renamed.
bool replaceWhole(const std::filesystem::path& target, const std::function<bool(const std::filesystem::path&)>& write);

}  // namespace kx
