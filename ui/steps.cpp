// The steps of a dialog and their runner.
#include "ui/steps.h"

#include "runtime/term/screen.h"
#include "ui/pickers.h"
#include "ui/ui.h"

namespace kx::steps {

// Esc on the first step leaves the dialog and returns false; passing the last step returns true. A
// Skip repeats the last direction. With steps A, B and C where B is skipped, Back on C returns to
// A, not to B.
bool run(const std::vector<std::function<Step()>>& steps) {
    size_t at = 0;
    bool forward = true;
    while (at < steps.size()) {
        const Step s = steps[at]();
        if (s == Step::End) return false;
        if (s == Step::Next || (s == Step::Skip && forward)) {
            forward = true;
            ++at;
            continue;
        }
        forward = false;
        if (at == 0) return false;
        --at;
    }
    return true;
}

Step choose(int row, int col, int at, const std::string& prompt, const std::string& help,
            const std::vector<std::string>& options, int& choice) {
    xb::dispOutAt(row, col, prompt);
    SpcCall c;
    c.options = options;
    c.row = row;
    c.col = at;
    c.count = int(options.size());
    c.help = help;
    // The picker takes the current choice as one digit character. An index outside the options
    // starts it on the first option.
    c.choice = std::string(1, char('0' + (choice >= 0 && choice < int(options.size()) ? choice : 0)));
    WARN(23, help);
    SPC(c);
    if (c.esc) return Step::Back;
    // The digit is turned back into the 0-based index, and an empty answer gives 0.
    choice = c.choice.empty() ? 0 : c.choice[0] - '0';
    return Step::Next;
}

bool dateField(int row, int col, xb::Value& date) {
    static const std::string kDate = "d";
    GetsField f;
    f.row = row;
    f.col = col;
    f.mode = kDate;
    // The "d" mode of GETS writes the edited date back into date and reports Esc and the back key
    // in f.
    GETS(date, f);
    return f.esc || f.back;
}

}  // namespace kx::steps
