// The line list of the settlement dialogs: lines held by the caller, shown in a box under a first
// line ("<Add ...>", "<Exit>"), a bar moved with the arrow and page keys, left by Enter, Esc or one
// of the caller's keys.
#pragma once

#include <string>
#include <vector>

namespace kx {

struct LineList {
    int top = 6, left = 2, bottom = 20, right = 77;  // the box
    std::string title;                               // row 23 while the list is up
    std::string first;                               // line 1
    std::string heading;                             // the row above the box ("" none)
    std::string footer;                              // the row below the box ("" none)
    std::vector<int> keys;                           // the caller's keys that leave the list
};
// What left the list: the key (Enter, Esc or one of the caller's) and the line under the bar (-1
// for line 1).
struct LineChoice {
    int key = 0;
    int index = -1;
};
LineChoice chooseLine(const LineList& list, const std::vector<std::string>& lines, int start = -1);

}  // namespace kx
