// The firm's captions and key behaviour of the fields of an entry screen.
#include "masters/screenfields.h"

#include "core/formulas_areas.h"
#include "core/runstate.h"
#include "runtime/dbf/dbf.h"
#include "runtime/term/screen.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "runtime/value/value.h"
#include "ui/browse.h"
#include "ui/entry.h"
#include "ui/pickers.h"
#include "ui/ui.h"

namespace kx {

ScreenFields::ScreenFields(std::string_view key) { JUMPER1(key, digits_, captions_); }

std::string ScreenFields::label(int nr, std::string_view fallback, int width) const {
    std::string text;
    if (nr >= 1 && size_t(nr) <= captions_.size()) text = xb::rtrim(captions_[size_t(nr - 1)]);
    if (text.empty()) text = xb::rtrim(fallback);
    return xb::padr(text, size_t(width)) + ":";
}

int ScreenFields::digit(int nr) const { return nr >= 1 && size_t(nr) <= digits_.size() ? digits_[size_t(nr - 1)] : 0; }

void ScreenFields::arm(int nr) const {
    const int d = digit(nr);
    if (d == 1 || d == 2) rs::MKEYB.setPublic(xb::Value::num(d));
}

using xb::Value;

// A text field with its caption at row, col and the entry just after it; 0 taken, 1 back, 2 Esc.
int textField(int row, const std::string& caption, std::string& text, int width, int col) {
    xb::dispOutAt(row, col, caption);
    GetsField f;
    f.row = row;
    f.col = col + int(caption.size()) + 1;
    Value v = Value::str(xb::padr(text, width));
    GETS(v, f);
    if (f.esc) return 2;
    if (f.back) return 1;
    text = xb::alltrim(v.s());
    return 0;
}

// An optional code of a list or of the accounts at row, col: a blank moves on, a code of the
// kind is taken, letters open the look-up list of the table under alias at them (lookKind "f"
// area1, "e" area, "1" accounts; group the kind letter or the account group). 0 taken, 1 back,
// 2 Esc.
int codeField(int row, int col, const std::string& caption, const char* alias, const char* lookKind,
              const std::string& group, std::string& code) {
    xb::dispOutAt(row, col, caption);
    areas::Keep keep;
    if (!keep.select(alias)) {
        // Not asked where the firm has no such list: a key behaviour armed for it is not left for
        // the next field.
        rs::MKEYB.setPublic(Value::num(0));
        return 0;
    }
    for (;;) {
        GetsField f;
        f.row = row;
        f.col = col + int(caption.size()) + 1;
        f.lookup = "Y";
        f.kind = lookKind;
        f.group = group;
        f.blankOk = true;
        Value v = Value::str(xb::padr(code, 10));
        // The look-up list that letters open is drawn over the screen: what it covered comes back
        // once it closes.
        const std::string under = xb::saveScreen(0, 0, xb::kRows - 1, xb::kCols - 1);
        GETS(v, f);
        xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, under);
        xb::dispOutAt(row, f.col, xb::padr(code, 10));
        if (f.esc) return 2;
        if (f.back) return 1;
        const std::string c = xb::alltrim(v.s());
        if (!c.empty() && c.compare(0, group.size(), group) != 0) continue;  // not of the kind: asked again
        if (!c.empty()) {
            xb::dbSetOrder(1);
            if (!xb::dbSeek(Value::str(xb::padr(c, 5)), 0)) continue;
        }
        code = c;
        xb::dispOutAt(row, f.col, xb::padr(code, 10));
        return 0;
    }
}

// A number field with its caption at row, col; 0 taken, 1 back, 2 Esc.
int numberField(int row, int col, const std::string& caption, double& number, int width, int dec) {
    xb::dispOutAt(row, col, caption);
    GetsField f;
    f.row = row;
    f.col = col + int(caption.size()) + 1;
    std::string pic(size_t(width - (dec ? dec + 1 : 0)), '9');
    if (dec) pic += "." + std::string(size_t(dec), '9');
    f.mode = "'" + pic + "'";
    Value v = Value::numw(number, width, dec);
    GETS(v, f);
    if (f.esc) return 2;
    if (f.back) return 1;
    number = v.n();
    return 0;
}

// A date field ("yyyymmdd" text, blank for none) with its caption at row, col.
int dateField(int row, int col, const std::string& caption, std::string& dtos) {
    xb::dispOutAt(row, col, caption);
    GetsField f;
    f.row = row;
    f.col = col + int(caption.size()) + 1;
    f.mode = "";
    Value d = Value::date(xb::dateFromDtos(xb::alltrim(dtos)));
    GETS(d, f);
    if (f.esc) return 2;
    if (f.back && !f.valid) return 1;
    dtos = d.j() ? xb::dateToDtos(d.j()) : std::string();
    return 0;
}

// A choice among options shown at row, col after the caption; choice is the position as a digit.
// Esc on a picker goes back a field.
int choiceField(int row, int col, const std::string& caption, const std::vector<std::string>& options,
                std::string& choice) {
    xb::dispOutAt(row, col, caption);
    SpcCall c;
    c.options = options;
    c.count = int(options.size());
    c.row = row;
    c.col = col + int(caption.size()) + 1;
    c.choice = choice.size() == 1 && choice[0] >= '0' && size_t(choice[0] - '0') < options.size() ? choice : "0";
    SPC(c);
    if (c.esc) return 1;
    choice = c.choice;
    return 0;
}

// Runs the questions from first: a taken answer moves to the next shown one, back to the shown one
// before (leaving before the first), Esc leaves. True when the last was taken.
bool runQuestions(const std::vector<Question>& qs, size_t& at) {
    auto shown = [&](size_t i) { return !qs[i].shown || qs[i].shown(); };
    while (at < qs.size()) {
        if (!shown(at)) {
            ++at;
            continue;
        }
        const int r = qs[at].run();
        if (r == 2) return false;
        if (r == 3) continue;
        if (r == 0) {
            ++at;
            continue;
        }
        // back: the shown question before
        size_t i = at;
        while (i > 0 && !shown(i - 1)) --i;
        if (i == 0) return false;
        at = i - 1;
    }
    return true;
}

}  // namespace kx
