// The firm's settings of an entry screen: the caption and the key behaviour of each field, read
// from the screen's field rows and the firm's digit and caption rows.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kx {

class ScreenFields {
public:
    // key: the screen's settings key ("jjd0A" party screen, "jji0A" item screen).
    explicit ScreenFields(std::string_view key);
    // The caption of field nr padded to width and followed by ":"; fallback when the screen has
    // no caption for it.
    std::string label(int nr, std::string_view fallback, int width = 18) const;
    // The field's setting digit (0 when none).
    int digit(int nr) const;
    // Arms the field's key behaviour for the next read: a digit 1 or 2 takes the field as it
    // stands (a 9, which would end the whole screen, is not armed on a master screen).
    void arm(int nr) const;

private:
    std::vector<int> digits_;
    std::vector<std::string> captions_;
};

// The fields of the master screens: each shows its caption at row, col and reads its entry just
// after it. Each answers 0 taken, 1 back, 2 Esc (a picker's Esc goes back a field).
int textField(int row, const std::string& caption, std::string& text, int width, int col = 3);
// An optional code of a list or of the accounts: a blank moves on, a code of the kind is taken,
// letters open the look-up list of the table under alias at them (lookKind "f" area1, "e" area,
// "1" accounts; group the kind letter or the account group).
int codeField(int row, int col, const std::string& caption, const char* alias, const char* lookKind,
              const std::string& group, std::string& code);
int numberField(int row, int col, const std::string& caption, double& number, int width, int dec);
// A date kept as "yyyymmdd" text (blank for none).
int dateField(int row, int col, const std::string& caption, std::string& dtos);
// A choice among options; choice is the position as a digit.
int choiceField(int row, int col, const std::string& caption, const std::vector<std::string>& options,
                std::string& choice);

// One question of a screen: asked when shown() holds (always when empty); run() answers 0 taken,
// 1 back, 2 Esc, 3 asked again.
struct Question {
    std::function<bool()> shown;
    std::function<int()> run;
};
// Runs the questions from at: a taken answer moves to the next shown one, back to the shown one
// before (leaving before the first), Esc leaves. True when the last was taken; at is left on the
// question answered last.
bool runQuestions(const std::vector<Question>& qs, size_t& at);

}  // namespace kx
