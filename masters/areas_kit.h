// Small entry-screen steps shared by the code-book and list screens: one question each, and the
// chain that goes back one question on Esc and leaves from the first.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kx::kit {

// The entry box and the columns of labels and fields inside it.
constexpr int kTop = 4, kLeft = 8, kBottom = 22, kRight = 72;
constexpr int kLabel = kLeft + 2, kField = kLeft + 20;

// Result of one question: go on, go back one question, ask it again, or leave the screen; a
// question that does not apply is passed over in the direction the chain is going (kSkip).
enum Step { kNext = 1, kBack = -1, kAgain = 0, kLeave = 2, kSkip = 3 };
using Question = std::function<Step()>;

// Runs the questions in order: kNext after the last, kBack when the first goes back, kLeave when a
// question leaves.
Step runChain(const std::vector<Question>& qs);

// A text question (mode "X" keeps the case); false on Esc or back.
bool askText(int row, std::string_view label, std::string_view help, std::string& text, int width, bool& back,
             const char* mode = "X");
// A code question whose letters go through the code look-up of GETS (LOOKUP) on the table under
// alias: a code or user code is taken, other letters open the list of the kind at the first name
// they begin. kNext with the code found shown in its field (or the letters as typed when nothing
// matches, for the caller to refuse), kAgain when the list was left with Esc, kBack on Esc or back.
// With blankTaken a blank answer is taken as it is (an optional code) instead of opening the list.
// A group (the code's first letters, as GETS takes them) keeps the look-up to the group's codes.
Step askCode(int row, std::string_view label, std::string_view help, std::string_view alias, const std::string& kind,
             std::string& code, int width, const char* mode = "X", bool blankTaken = false,
             const std::string& group = {});
// A number question with a picture ("'999.99'").
bool askNumber(int row, std::string_view label, std::string_view help, double& n, const char* picture, bool& back);
// A date question; dtos holds the date as "yyyymmdd" ("" for none) in and out.
bool askDate(int row, std::string_view label, std::string_view help, std::string& dtos, bool& back);
// An option picker; choice is the digit text of the option.
bool askOption(int row, std::string_view label, std::string_view help, const std::vector<std::string>& options,
               std::string& choice, bool& back);
// Evaluates a formula once with the named variables set to value; "" when it works (or is blank),
// else why not.
std::string formulaFault(const std::string& text, const std::vector<std::string>& vars, double value);
// Shows a refusal in a box and waits for a key.
void refuse(std::string_view msg);

}  // namespace kx::kit
