// Small entry-screen steps shared by the code-book and list screens.
#include "masters/areas_kit.h"

#include "runtime/err/error.h"
#include "runtime/expr/expr.h"
#include "runtime/term/screen.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "runtime/vars/procs.h"
#include "ui/entry.h"
#include "ui/pickers.h"
#include "ui/ui.h"

namespace kx::kit {

using xb::Value;

namespace {

// Shows the label and the help and edits v on the row; false on Esc or back (back set on either).
bool ask(int row, std::string_view label, std::string_view help, Value& v, const char* mode, bool& back) {
    xb::dispOutAt(row, kLabel, std::string(label));
    WARN(23, help);
    GetsField f;
    f.row = row;
    f.col = kField;
    f.mode = mode;
    GETS(v, f);
    back = f.back || f.esc;
    return !back;
}

}  // namespace

// One text question; false on Esc or back (back set on either), true with the value typed.
bool askText(int row, std::string_view label, std::string_view help, std::string& text, int width, bool& back,
             const char* mode) {
    Value v = Value::str(xb::padr(text, width));
    if (!ask(row, label, help, v, mode, back)) return false;
    text = v.s();
    return true;
}

Step askCode(int row, std::string_view label, std::string_view help, std::string_view alias, const std::string& kind,
             std::string& code, int width, const char* mode, bool blankTaken, const std::string& group) {
    bool back = false;
    if (!askText(row, label, help, code, width, back, mode)) return kBack;
    code = xb::upper(xb::alltrim(code));
    if (code.empty() && blankTaken) return kNext;
    if (lookUpIn(alias, kind, code, width, group) == LookUp::Left) return kAgain;
    xb::dispOutAt(row, kField, xb::padr(code, size_t(width)));  // the code found in place of the letters
    return kNext;
}

// One number question with a picture.
bool askNumber(int row, std::string_view label, std::string_view help, double& n, const char* picture, bool& back) {
    Value v = Value::num(n);
    if (!ask(row, label, help, v, picture, back)) return false;
    n = v.n();
    return true;
}

bool askDate(int row, std::string_view label, std::string_view help, std::string& dtos, bool& back) {
    Value v = Value::date(dtos.empty() ? 0 : xb::dateFromDtos(dtos));
    if (!ask(row, label, help, v, "d", back)) return false;
    dtos = v.isDate() && v.j() != 0 ? xb::dateToDtos(v.j()) : std::string();
    return true;
}

// One option picker; choice is the digit text of the option.
bool askOption(int row, std::string_view label, std::string_view help, const std::vector<std::string>& options,
               std::string& choice, bool& back) {
    xb::dispOutAt(row, kLabel, std::string(label));
    SpcCall c;
    c.options = options;
    c.row = row;
    c.col = kField;
    c.count = int(options.size());
    c.help = std::string(help);
    c.choice = choice.empty() || choice[0] < '0' || choice[0] >= char('0' + options.size()) ? "0" : choice;
    SPC(c);
    back = c.esc;
    if (back) return false;
    choice = c.choice;
    return true;
}

void refuse(std::string_view msg) { BWARN(23, msg); }

// Evaluates a formula once with the named variables set to value; "" when it works, else why not.
std::string formulaFault(const std::string& text, const std::vector<std::string>& vars, double value) {
    std::string why;
    if (text.empty()) return {};
    const xb::Expr e = xb::tryCompile(text, &why);
    if (!e.valid()) return why.empty() ? std::string("Invalid formula") : why;
    xb::ProcFrame frame("FORMULA_CHECK");
    for (const std::string& v : vars) xb::declarePrivate(v, Value::num(value));
    xb::ErrorBlockScope plain{xb::ErrorBlock{}};
    try {
        e.eval();
    } catch (const xb::RuntimeError& err) {
        return xb::errorText(err.error());
    }
    return {};
}

Step runChain(const std::vector<Question>& qs) {
    size_t i = 0;
    bool backward = false;
    for (;;) {
        Step s = qs[i]();
        if (s == kSkip) s = backward ? kBack : kNext;
        backward = s == kBack;
        if (s == kLeave) return kLeave;
        if (s == kBack) {
            if (i == 0) return kBack;
            --i;
        } else if (s == kNext && ++i == qs.size()) {
            return kNext;
        }
    }
}

}  // namespace kx::kit
