// Dialogs as chains of steps (the report dialogs, the returns' input screens): a step goes on, goes
// back one step (Esc; on the first step the dialog is left), is skipped where its condition does
// not hold, or ends the dialog.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "runtime/value/value.h"

namespace kx::steps {

enum class Step { Next, Back, Skip, End };

// Runs the steps in turn; a skipped step is passed in the direction of travel. False when the
// dialog was left.
bool run(const std::vector<std::function<Step()>>& steps);

// An option picker at row: prompt at col, the options at at; choice is the 0-based option, kept
// when Esc goes back.
Step choose(int row, int col, int at, const std::string& prompt, const std::string& help,
            const std::vector<std::string>& options, int& choice);

// A date field; true when Esc or the back key left it.
bool dateField(int row, int col, xb::Value& date);

}  // namespace kx::steps
