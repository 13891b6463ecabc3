// What the designer's files share: the format in hand, the questions of its forms and the trial
// of a stored expression.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "runtime/value/value.h"

namespace kx::designer {

// A character field of the current record as text ("" for another type).
std::string fieldText(const char* name);

// The format in hand while its sections are edited.
struct Format {
    std::string key;   // report code + letter
    std::string name;  // FNA, trimmed
    std::string ptr;   // output kind
};

// The message of a change refused on a system-supplied format.
inline constexpr const char* kSystemFormat = "System supplied format,changes not allowed";

// Asks one field of a form: the caption at (row, 2), the help on row 23, the answer at (row, col).
// wrong tells an answer that is refused with msg; the field is then asked again. The result: 1
// taken, 0 back (Esc or Up), the value changed in place only when taken.
int askField(int row, const std::string& caption, const std::string& help, xb::Value& value, const std::string& picture,
             const std::function<bool(const xb::Value&)>& wrong = {}, const std::string& msg = {});
// The same with an option picker; choice is the position as a digit text.
int askOption(int row, const std::string& caption, const std::string& help, const std::vector<std::string>& options,
              std::string& choice);
// The answer of a field the form does not ask this time.
inline constexpr int kNotAsked = 2;
// Runs the fields of a form in order: ask(field) returns 1 when the field was taken, 0 to go back
// one field (Esc or Up) and kNotAsked for a field passed over either way. False when the user went
// back from the first field.
bool runForm(int fields, const std::function<int(int field)>& ask);

// Whether the answer to a "Press <Y> ..." question was Y.
bool confirmed(const std::string& question);

// Evaluates a stored expression once as a trial under the error handler's format mode: an error in
// it is told once and editing goes on. Stored text writes nothing.
void tryExpression(const std::string& text);

// The section menu and the lines of the chosen sections, until Esc.
void editSections(const Format& f);
// DFORMAT1: the variable list of the group ("00001", "00002" or the section's variables) for a
// line of the format; the chosen variable's name, "" after Esc.
std::string variableList(const std::string& group, const Format& f);
// F2A: the key handler of F2, F3 and F4 while a line's expression is edited: the list kind "a"
// (graphic letters), "b" (pitches) or "c" (the section's variables) into ZNW, and Enter pressed.
void F2A();
// DFORMAT1: the list of that kind for the line being edited; the chosen name, "" after Esc or when
// no expression is being edited.
std::string DFORMAT1();

}  // namespace kx::designer
