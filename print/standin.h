// What the stand-ins for the outside print and viewer programs share: the record of each call.
#pragma once

namespace kx {

// Appends one tab-separated line (the program's name, then each argument as it came) to the file
// KX_STANDIN_LOG names, else to C:\cntr_dir\standin.log through the drive mapping.
void recordStandInCall(const char* program, int argc, char** argv);

}  // namespace kx
