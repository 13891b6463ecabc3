// The main program: its start-up (MAIN), the run state it creates, the folder helpers and the
// registration of its procedures under their names.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/runstate_main.h"

namespace kx {

// MAIN: the program's start-up with its command-line arguments (at most three count); ends the
// process through the runtime's QUIT.
void MAIN(const std::vector<std::string>& args);

// GETCURPATH: the program folder, the current drive, ":\" and the current directory (no
// trailing backslash beyond the root's).
std::string GETCURPATH();
// ADDDRIVE: a path whose second character is not ":" gets the drive (given, else the current
// one) and ":" in front, and a "\" unless it begins with one; other paths come back unchanged.
std::string ADDDRIVE(std::string_view path, std::string_view drive = {});
// The last-write date of the file of the program that runs (its own executable), the date the
// version on every screen shows.
int32_t runningProgramDate();
// FILEUPDT: the last-write date of a file (a day number), 01/01/1900 when it does not exist.
int32_t FILEUPDT(std::string_view dosName);

// The free space of the current drive in bytes (the host's; tests may put their own probe in its
// place; nullptr puts the host's back).
using FreeSpaceProbe = int64_t (*)();
void setFreeSpaceProbe(FreeSpaceProbe probe);

// The message line and the warning box of the screen kit: say writes row 23 (or another row), ask
// shows the box and returns the key's character.
void say(int row, std::string_view text);
std::string ask(int row, std::string_view text);

// The start-up's refusal boxes, repeated until the answer is "Y" (disk space and launch mode).
void askUntilYes(int row, std::string_view text);

}  // namespace kx
