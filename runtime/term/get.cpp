/*
 * Edits a variable through a picture and runs READ over a list of such fields. Each Get keeps its
 * state in Impl: a mask built from the picture and the variable's current type, a text buffer the
 * same width, and a cursor. setFocus copies the variable into the buffer (toBuffer), applyKey
 * edits the buffer or records an exit state, and assign reads it back (fromBuffer). readModal
 * walks the fields: it checks WHEN, gives the focus, feeds keys from inkey, checks the way out
 * through postValidate and picks the next field from the exit state. The file-wide g_read holds
 * whether a field was stored, a pending CLEAR GETS and the Get that has the focus.
 */
#include "runtime/term/get.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "runtime/term/format.h"
#include "runtime/term/keys.h"
#include "runtime/term/screen.h"
#include "runtime/value/settings.h"

namespace xb {

namespace {

char up(char c) { return char(std::toupper(static_cast<unsigned char>(c))); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isAlpha(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

// updated is set when a field's buffer is stored into its variable, kill by readKill, and active
// by setFocus; the destructor and the moves keep active pointing at a live Get.
struct ReadState {
    bool updated = false;
    bool kill = false;
    Get* active = nullptr;
};
// Shared by every READ; readModal saves it on entry and restores it on return, so a nested READ
// leaves the outer one's state intact.
ReadState g_read;

}  // namespace

struct Get::Impl {
    int row = 0, col = 0;
    Value* var = nullptr;
    std::string picture, name, colorSpec;
    Value validBlock, whenBlock;
    // A C++ test set here takes precedence over the block of the same kind (see runTest).
    std::function<bool(Get&)> validFn, whenFn;
    std::vector<int> exitKeys;

    // Picture.
    std::string funcs, tmpl;
    bool fUpper = false, fR = false, fK = false, fE = false, fA = false;
    // Columns shown under @S; 0 means the whole field is drawn.
    int scrollWidth = 0;

    // Editing state.
    char type = 'C';
    // mask has one template character per buffer position; toBuffer pads the buffer with spaces to
    // at least the mask's length.
    std::string mask, buffer;
    std::string tail;  // text of the variable beyond the template (kept on assignment)
    std::string dateFmt;
    Value original;
    // decPos is the index of '.' in a numeric mask, or -1; offset is the first buffer column drawn
    // under @S.
    int pos = 0, offset = 0, decPos = -1;
    // clear makes the next typed character blank the field first; typeOut reports that the last
    // key ran past the end of the field or found no place to go.
    bool focus = false, changed = false, clear = false, typeOut = false;
    bool pastEnd = false;  // the cursor stands after the last position (something was typed there)
    int exitState = GE_NOEXIT;

    bool has(char f) const { return funcs.find(f) != std::string::npos; }

    // Functions are the characters after '@' up to the first space, and the template is everything
    // after that space. For "@S10! XXX" the digits after S are read as the width: funcs becomes
    // "S!", scrollWidth 10 and tmpl "XXX". A picture without a leading '@' is all template.
    void parsePicture() {
        funcs.clear();
        tmpl.clear();
        std::string_view p = picture;
        if (!p.empty() && p[0] == '@') {
            size_t sp = p.find(' ');
            std::string_view f = p.substr(1, sp == std::string_view::npos ? std::string_view::npos : sp - 1);
            for (size_t i = 0; i < f.size(); ++i) {
                char c = up(f[i]);
                if (c == 'S') {
                    int n = 0;
                    while (i + 1 < f.size() && isDigit(f[i + 1])) n = n * 10 + (f[++i] - '0');
                    scrollWidth = n;
                }
                funcs += c;
            }
            if (sp != std::string_view::npos) tmpl = std::string(p.substr(sp + 1));
        } else {
            tmpl = std::string(p);
        }
        fUpper = has('!');
        fR = has('R');
        fK = has('K');
        fE = has('E');
        fA = has('A');
    }

    // @E swaps the decimal point and the thousands separator.
    char decChar() const { return fE ? ',' : '.'; }
    char sepChar() const { return fE ? '.' : ','; }

    // Numbers edit only at 9 # $ *; other types edit at the listed characters. Every other mask
    // character is a literal, and positions outside the mask are never editable.
    bool editable(int i) const {
        if (i < 0 || i >= int(mask.size())) return false;
        char m = up(mask[size_t(i)]);
        if (type == 'N') return m == '9' || m == '#' || m == '$' || m == '*';
        return m == 'A' || m == 'N' || m == 'X' || m == '9' || m == '#' || m == 'L' || m == 'Y' || m == '!';
    }
    // Returns 0 when nothing is editable, whereas nextEditable and prevEditable return -1.
    int firstEditable() const {
        for (int i = 0; i < int(mask.size()); ++i)
            if (editable(i)) return i;
        return 0;
    }
    int lastEditable() const {
        for (int i = int(mask.size()) - 1; i >= 0; --i)
            if (editable(i)) return i;
        return 0;
    }
    int nextEditable(int i) const {
        for (int k = i + 1; k < int(mask.size()); ++k)
            if (editable(k)) return k;
        return -1;
    }
    int prevEditable(int i) const {
        for (int k = i - 1; k >= 0; --k)
            if (editable(k)) return k;
        return -1;
    }
    // The end (exclusive) of the run of editable positions that holds i.
    int runEnd(int i) const {
        int k = i;
        while (k < int(mask.size()) && editable(k)) ++k;
        return k;
    }

    // The type follows the variable's current type. Text without a template is as wide as the
    // value. A number without a template with width 8 and 2 decimals gets "99999.99" (8-2-1 = 5
    // nines). A date mask turns the format's d, m and y into 9 and keeps its separators. A logical
    // mask is "Y" when the template starts with Y, otherwise "L".
    void buildMask() {
        const Value& v = *var;
        switch (v.type()) {
        case Type::Num:
            type = 'N';
            break;
        case Type::Date:
            type = 'D';
            break;
        case Type::Logic:
            type = 'L';
            break;
        default:
            type = 'C';
            break;
        }
        std::string t = tmpl;
        decPos = -1;
        if (type == 'C') {
            size_t len = v.s().size();
            if (t.empty()) {
                mask.assign(len, fA ? 'A' : 'X');
            } else {
                mask = t;
            }
        } else if (type == 'N') {
            if (t.empty()) {
                int w = v.width(), d = v.dec();
                if (d > 0)
                    mask = std::string(size_t(std::max(1, w - d - 1)), '9') + "." + std::string(size_t(d), '9');
                else
                    mask = std::string(size_t(std::max(1, w)), '9');
            } else {
                mask = t;
            }
            size_t p = mask.find('.');
            if (p != std::string::npos) decPos = int(p);
        } else if (type == 'D') {
            dateFmt = termfmt::dateFormat();
            if (fE)
                dateFmt = dateFmt.find("yyyy") != std::string::npos || dateFmt.find("YYYY") != std::string::npos
                              ? "dd/mm/yyyy"
                              : "dd/mm/yy";
            mask.clear();
            for (char c : dateFmt) {
                char u = up(c);
                mask += (u == 'D' || u == 'M' || u == 'Y') ? '9' : c;
            }
        } else {
            mask = (!t.empty() && up(t[0]) == 'Y') ? "Y" : "L";
        }
    }

    // $ and * become 9 for TRANSFORM; the decimal count is the number of places after the point,
    // so mask "999.99" (decPos 3) gives 2.
    std::string numText(double n) const {
        std::string pic = mask;
        for (char& c : pic)
            if (c == '$' || c == '*') c = '9';
        std::string s =
            termfmt::transform(Value::num(n, decPos >= 0 ? int(mask.size()) - decPos - 1 : 0), fE ? "@E " + pic : pic);
        return s;
    }

    // For text, each editable place takes the value's next character. A literal place shows the
    // mask character and, unless @R is set, also uses up one character of the value. With "ABCDE"
    // and mask "XX-XX" the buffer is "AB-DE"; under @R it is "AB-CD" and tail keeps "E" for
    // assign.
    void toBuffer() {
        buildMask();
        const Value& v = *var;
        tail.clear();
        if (type == 'C') {
            const std::string& s = v.s();
            buffer.clear();
            size_t k = 0;
            for (size_t i = 0; i < mask.size(); ++i) {
                if (editable(int(i))) {
                    char c = k < s.size() ? s[k] : ' ';
                    ++k;
                    if (mask[i] == '!' || fUpper) c = up(c);
                    buffer += c;
                } else {
                    buffer += mask[i];
                    if (!fR) ++k;
                }
            }
            if (k < s.size()) tail = s.substr(k);
        } else if (type == 'N') {
            buffer = numText(v.n());
        } else if (type == 'D') {
            buffer = termfmt::dtoc(v.j(), dateFmt);
            if (buffer.size() != mask.size()) buffer.resize(mask.size(), ' ');
        } else {
            bool yn = mask == "Y";
            buffer = v.l() ? (yn ? "Y" : "T") : (yn ? "N" : "F");
        }
        if (buffer.size() < mask.size()) buffer.resize(mask.size(), ' ');
    }

    // Text drops literals under @R and adds the tail back; a memo stays a memo. A number takes
    // every digit, with digits after decPos as decimals, and is negative if a '-' or '(' appears
    // anywhere. Thus " -12.50" with decPos 4 gives 12 + 50/100 = -12.5, keeping the variable's
    // width when it has one. An invalid date is stored as the empty date, and a logical is true
    // for T or Y.
    Value fromBuffer() const {
        if (type == 'C') {
            std::string s;
            for (size_t i = 0; i < buffer.size(); ++i)
                if (editable(int(i)) || !fR) s += buffer[i];
            if (var->type() == Type::Memo) return Value::memo(s + tail);
            return Value::str(s + tail);
        }
        if (type == 'N') {
            bool neg = false;
            std::string ip, dp;
            for (size_t i = 0; i < buffer.size(); ++i) {
                char c = buffer[i];
                if (c == '-' || c == '(') neg = true;
                if (!isDigit(c)) continue;
                if (decPos >= 0 && int(i) > decPos)
                    dp += c;
                else
                    ip += c;
            }
            double n = 0;
            for (char c : ip) n = n * 10 + (c - '0');
            double scale = 1;
            double frac = 0;
            for (char c : dp) {
                scale *= 10;
                frac = frac * 10 + (c - '0');
            }
            n += frac / scale;
            if (neg) n = -n;
            int dec = decPos >= 0 ? int(mask.size()) - decPos - 1 : 0;
            if (var->rawWidth() > 0) return Value::numw(n, var->rawWidth(), dec);
            return Value::num(n, dec);
        }
        if (type == 'D') {
            int32_t j = termfmt::ctod(buffer, dateFmt);
            return Value::date(j < 0 ? 0 : j);
        }
        char c = up(buffer.empty() ? 'F' : buffer[0]);
        return Value::logic(c == 'T' || c == 'Y');
    }

    // Blank date text gives 0 from ctod, so only text that is not blank and not a date counts as
    // bad.
    bool badDate() const { return type == 'D' && termfmt::ctod(buffer, dateFmt) < 0; }

    // The character to store for ch at position i, or 0 when the position does not take it.
    char accept(int i, char ch) const {
        char m = up(mask[size_t(i)]);
        if (type == 'N') {
            if (isDigit(ch) || ch == '-') return ch;
            if (m == '#' && (ch == ' ' || ch == '+')) return ch;
            return 0;
        }
        if (type == 'D') return isDigit(ch) ? ch : 0;
        if (type == 'L' || m == 'L' || m == 'Y') {
            char u = up(ch);
            if (u != 'T' && u != 'F' && u != 'Y' && u != 'N') return 0;
            bool yes = u == 'T' || u == 'Y';
            return m == 'Y' ? (yes ? 'Y' : 'N') : (yes ? 'T' : 'F');
        }
        char out = ch;
        switch (m) {
        case 'A':
            if (!isAlpha(ch)) return 0;
            break;
        case 'N':
            if (!isAlpha(ch) && !isDigit(ch)) return 0;
            break;
        case '9':
            if (!isDigit(ch) && ch != '-' && ch != '+') return 0;
            break;
        case '#':
            if (!isDigit(ch) && ch != '-' && ch != '+' && ch != ' ') return 0;
            break;
        case '!':
            out = up(ch);
            break;
        default:
            break;
        }
        if (fUpper) out = up(out);
        return out;
    }

    // Literals stay; a number gets its decimal character put back at decPos.
    void blankAll() {
        for (size_t i = 0; i < buffer.size(); ++i)
            if (editable(int(i))) buffer[i] = ' ';
        if (type == 'N' && decPos >= 0) buffer[size_t(decPos)] = decChar();
    }

    // The rest of the run shifts left one place and its last place becomes blank: the run "ABC "
    // with the cursor on A turns into "BC  ".
    void deleteAt(int i) {
        if (!editable(i)) return;
        int e = runEnd(i);
        for (int k = i; k < e - 1; ++k) buffer[size_t(k)] = buffer[size_t(k + 1)];
        buffer[size_t(e - 1)] = ' ';
        changed = true;
    }

    // The decimal key is handled before the pastEnd check, so it still works once the field is
    // full. clear blanks the field only when the cursor is on the first editable place. In insert
    // mode the run shifts right and its last character is lost. Filling the last editable place
    // sets pastEnd and typeOut.
    void input(char ch) {
        if (mask.empty()) {
            typeOut = true;
            return;
        }
        if (type == 'N' && (ch == decChar() || (ch == '.' && !fE))) {
            toDecPos();
            return;
        }
        if (pastEnd) {
            typeOut = true;
            return;
        }
        if (clear && pos == firstEditable()) {
            blankAll();
            changed = true;
        }
        clear = false;
        if (!editable(pos)) {
            int n = nextEditable(pos);
            if (n < 0) {
                typeOut = true;
                return;
            }
            pos = n;
        }
        char c = accept(pos, ch);
        if (!c) return;
        if (settings().insert) {
            int e = runEnd(pos);
            for (int k = e - 1; k > pos; --k) buffer[size_t(k)] = buffer[size_t(k - 1)];
        }
        buffer[size_t(pos)] = c;
        changed = true;
        int n = nextEditable(pos);
        if (n < 0)
            typeOut = pastEnd = true;
        else
            pos = n;
    }

    // The whole part is written again right-aligned through numText, and the decimals typed so far
    // are copied back, with non-digits as '0'. A '-' typed before any digit gives the value 0,
    // which would lose the sign, so negZero puts the '-' back just before the first non-blank
    // character. The cursor then moves to the first decimal place.
    void toDecPos() {
        if (decPos < 0) return;
        if (clear) {
            blankAll();
            changed = true;
        }
        clear = false;
        Value v = fromBuffer();
        bool negZero = false;
        for (int i = 0; i < decPos; ++i)
            if (buffer[size_t(i)] == '-') negZero = v.n() == 0;
        // Whole part right-aligned; the decimals typed so far stay.
        double whole = std::trunc(std::fabs(v.n()));
        std::string dec = buffer.substr(size_t(decPos));
        buffer = numText(v.n() < 0 ? -whole : whole);
        if (negZero) {
            size_t f = buffer.find_first_not_of(' ');
            if (f != std::string::npos && f > 0 && int(f) <= decPos) buffer[f - 1] = '-';
        }
        for (size_t i = size_t(decPos) + 1; i < buffer.size() && i < decPos + dec.size(); ++i) {
            char c = dec[i - size_t(decPos)];
            buffer[i] = isDigit(c) ? c : '0';
        }
        pos = nextEditable(decPos);
        if (pos < 0) pos = lastEditable();
        changed = true;
    }

    // With a colour string, focus picks slot 1 and no focus slot 0; without one, the SETCOLOR
    // enhanced or unselected slot is used. Under @S, offset moves just enough to keep pos in view
    // and resets to 0 without the focus. After typing into the last place the cursor stands one
    // column further on.
    void display() {
        Screen& s = screen();
        std::string colours = colorSpec;
        uint8_t attr;
        if (!colours.empty()) {
            attr = colorStringAttr(colours, focus ? 1 : 0);
        } else {
            attr = colorAttr(focus ? CLR_ENHANCED : CLR_UNSELECTED);
        }
        std::string shown = buffer;
        // A number at rest shows through its whole picture (@Z blank, @B left, @( and so on).
        if (!focus && type == 'N' && !funcs.empty() && var->isNum()) {
            std::string t = termfmt::transform(*var, picture);
            if (t.size() == buffer.size()) shown = t;
        }
        int width = int(shown.size());
        if (scrollWidth > 0 && scrollWidth < width) {
            if (pos < offset) offset = pos;
            if (pos >= offset + scrollWidth) offset = pos - scrollWidth + 1;
            if (!focus) offset = 0;
            shown = shown.substr(size_t(offset), size_t(scrollWidth));
        } else {
            offset = 0;
        }
        s.write(row, col, shown, attr);
        if (focus) s.setPos(row, col + pos - offset + (pastEnd ? 1 : 0));
    }
};

// The picture is parsed and the buffer filled at once, so display works before the field ever gets
// the focus.
Get::Get(int row, int col, Value& var, std::string picture, std::string name) : d_(std::make_unique<Impl>()) {
    d_->row = row;
    d_->col = col;
    d_->var = &var;
    d_->picture = std::move(picture);
    d_->name = std::move(name);
    d_->parsePicture();
    d_->toBuffer();
}
Get::~Get() {
    if (g_read.active == this) g_read.active = nullptr;
}
// Moving the active Get moves g_read.active with it, so activeGet never returns an object whose
// state has moved away.
Get::Get(Get&& o) noexcept : d_(std::move(o.d_)) {
    if (g_read.active == &o) g_read.active = this;
}
Get& Get::operator=(Get&& o) noexcept {
    if (this != &o) {
        if (g_read.active == this) g_read.active = nullptr;
        d_ = std::move(o.d_);
        if (g_read.active == &o) g_read.active = this;
    }
    return *this;
}

Get& Get::valid(Value block) {
    d_->validBlock = std::move(block);
    return *this;
}
Get& Get::valid(std::function<bool(Get&)> test) {
    d_->validFn = std::move(test);
    return *this;
}
Get& Get::when(Value block) {
    d_->whenBlock = std::move(block);
    return *this;
}
Get& Get::when(std::function<bool(Get&)> test) {
    d_->whenFn = std::move(test);
    return *this;
}
Get& Get::exitKeys(std::vector<int> keys) {
    d_->exitKeys = std::move(keys);
    return *this;
}
Get& Get::color(std::string colorSpec) {
    d_->colorSpec = std::move(colorSpec);
    return *this;
}

int Get::row() const { return d_->row; }
int Get::col() const { return d_->col; }
const std::string& Get::name() const { return d_->name; }
const std::string& Get::picture() const { return d_->picture; }
char Get::type() const { return d_->type; }
Value& Get::var() const { return *d_->var; }

// The buffer is rebuilt from the variable and original is kept for undo. A number or @K field
// starts with clear set, so the first character typed replaces the whole value.
void Get::setFocus() {
    Impl& d = *d_;
    d.toBuffer();
    d.original = *d.var;
    d.focus = true;
    d.changed = false;
    d.typeOut = d.pastEnd = false;
    d.exitState = GE_NOEXIT;
    d.pos = d.firstEditable();
    d.clear = d.fK || d.type == 'N';
    g_read.active = this;
    d.display();
}

// The field is drawn again without the focus, so a number shows through its full picture.
void Get::killFocus() {
    if (g_read.active == this) g_read.active = nullptr;
    d_->focus = false;
    d_->clear = false;
    d_->display();
}

bool Get::hasFocus() const { return d_->focus; }
const std::string& Get::buffer() const { return d_->buffer; }
int Get::pos() const { return d_->pos; }
bool Get::changed() const { return d_->changed; }
bool Get::typeOut() const { return d_->typeOut; }
bool Get::badDate() const { return d_->badDate(); }
int Get::exitState() const { return d_->exitState; }
void Get::setExitState(int s) { d_->exitState = s; }

void Get::assign() { *d_->var = d_->fromBuffer(); }

// The cursor keeps its place, clamped to the new mask, and moves to the first editable place if it
// lands on a literal.
void Get::updateBuffer() {
    Impl& d = *d_;
    int pos = d.pos;
    d.toBuffer();
    d.pos = std::clamp(pos, 0, std::max(0, int(d.mask.size()) - 1));
    if (!d.editable(d.pos)) d.pos = d.firstEditable();
    d.display();
}

// toBuffer reads the variable, so the original value goes into the variable only while the buffer
// is rebuilt and is then swapped back out. The variable itself changes only at the next assign.
void Get::undo() {
    Impl& d = *d_;
    Value cur = *d.var;
    *d.var = d.original;
    d.toBuffer();
    *d.var = cur;
    d.changed = false;
    d.pos = d.firstEditable();
    d.display();
}

void Get::display() { d_->display(); }
Value Get::bufferValue() const { return d_->fromBuffer(); }

// The C++ test wins over the block. A block gets the field's value, and a result that is not
// logical counts as passing; with neither test set the check passes.
static bool runTest(const Value& block, const std::function<bool(Get&)>& fn, Get& g) {
    if (fn) return fn(g);
    if (block.isBlock()) {
        std::vector<Value> args{g.var()};
        Value r = block.blk()->call(args);
        return !r.isLogic() || r.l();
    }
    return true;
}

bool Get::runValid() { return runTest(d_->validBlock, d_->validFn, *this); }
bool Get::runWhen() { return runTest(d_->whenBlock, d_->whenFn, *this); }

// Listed exit keys are checked before the built-in keys, so they override their usual meaning. Any
// key outside 32..255 clears pastEnd, and wasPastEnd is kept for Backspace. Movement and editing
// keys reset clear, so a later character no longer blanks the field. Every key that reaches the
// end of the switch redraws the field.
void Get::applyKey(int key) {
    Impl& d = *d_;
    int n;
    const bool wasPastEnd = d.pastEnd;
    d.typeOut = false;
    if (!(key >= 32 && key <= 255)) d.pastEnd = false;
    if (std::find(d.exitKeys.begin(), d.exitKeys.end(), key) != d.exitKeys.end()) {
        d.exitState = GE_ENTER;
        return;
    }
    switch (key) {
    case K_UP:
    case K_SH_TAB:
        d.exitState = GE_UP;
        return;
    case K_DOWN:
    case K_TAB:
        d.exitState = GE_DOWN;
        return;
    case K_ENTER:
        d.exitState = GE_ENTER;
        return;
    case K_ESC:
        // With SET ESCAPE off, Esc does nothing and the field keeps the focus.
        if (settings().escape) {
            undo();
            d.exitState = GE_ESCAPE;
        }
        return;
    case K_PGUP:
    case K_PGDN:
    case K_CTRL_W:
        d.exitState = GE_WRITE;
        return;
    case K_CTRL_HOME:
        d.exitState = GE_TOP;
        return;
    case K_INS:
        settings().insert = !settings().insert;
        // Insert mode is shared by all fields; the cursor shape is 2 for insert and 1 for
        // overwrite, unless the cursor is turned off.
        if (settings().cursor != 0) setCursor(settings().insert ? 2 : 1);
        return;
    case K_CTRL_U:
        undo();
        return;
    case K_HOME:
        d.clear = false;
        d.pos = d.firstEditable();
        break;
    // The cursor goes to the place after the last non-blank editable character, or to that
    // character itself if no editable place follows it.
    case K_END: {
        d.clear = false;
        int last = -1;
        for (int i = 0; i < int(d.buffer.size()); ++i)
            if (d.editable(i) && d.buffer[size_t(i)] != ' ') last = i;
        if (last < 0)
            d.pos = d.firstEditable();
        else {
            n = d.nextEditable(last);
            d.pos = n < 0 ? last : n;
        }
        break;
    }
    case K_RIGHT:
        d.clear = false;
        n = d.nextEditable(d.pos);
        if (n >= 0) d.pos = n;
        break;
    case K_LEFT:
        d.clear = false;
        n = d.prevEditable(d.pos);
        if (n >= 0) d.pos = n;
        break;
    case K_CTRL_RIGHT: {
        d.clear = false;
        int i = d.pos;
        while (i < int(d.buffer.size()) && d.buffer[size_t(i)] != ' ') ++i;
        while (i < int(d.buffer.size()) && d.buffer[size_t(i)] == ' ') ++i;
        // If the skip ends on a literal, the cursor stays where it was.
        if (i < int(d.buffer.size()) && d.editable(i))
            d.pos = i;
        else if (i >= int(d.buffer.size()))
            d.pos = d.lastEditable();
        break;
    }
    case K_CTRL_LEFT: {
        d.clear = false;
        int i = d.pos - 1;
        while (i > 0 && d.buffer[size_t(i)] == ' ') --i;
        while (i > 0 && d.buffer[size_t(i - 1)] != ' ') --i;
        d.pos = d.editable(i) ? i : d.firstEditable();
        break;
    }
    case K_BS:
        d.clear = false;
        n = d.prevEditable(d.pos);
        // After typing into the last place the cursor is still on that place, so Backspace deletes
        // it rather than the place before.
        if (wasPastEnd) n = d.pos;  // the last place was typed into: it goes
        if (n >= 0) {
            d.pos = n;
            d.deleteAt(n);
        }
        break;
    case K_DEL:
        d.clear = false;
        d.deleteAt(d.pos);
        break;
    case K_CTRL_T: {
        d.clear = false;
        int i = d.pos;
        int e = d.runEnd(i);
        // i counts the deletions and stops at the run's length, so a run with no blank cannot loop
        // forever; the second loop also keeps the run's last place.
        while (i < e && d.buffer[size_t(d.pos)] != ' ') {
            d.deleteAt(d.pos);
            ++i;
        }
        while (i < e && d.buffer[size_t(d.pos)] == ' ' && d.pos < e - 1) {
            d.deleteAt(d.pos);
            ++i;
        }
        break;
    }
    // Every editable place from the cursor to the end of the buffer becomes blank, across literals
    // too.
    case K_CTRL_Y:
        d.clear = false;
        for (int i = d.pos; i < int(d.buffer.size()); ++i)
            if (d.editable(i)) d.buffer[size_t(i)] = ' ';
        d.changed = true;
        break;
    case K_CTRL_BS: {
        d.clear = false;
        n = d.prevEditable(d.pos);
        // Blanks to the left are deleted first, then the word before them.
        while (n >= 0 && d.buffer[size_t(n)] == ' ') {
            d.pos = n;
            d.deleteAt(n);
            n = d.prevEditable(d.pos);
        }
        while (n >= 0 && d.buffer[size_t(n)] != ' ') {
            d.pos = n;
            d.deleteAt(n);
            n = d.prevEditable(d.pos);
        }
        break;
    }
    default:
        // Characters 32..255 are typed. Running past the end rings the bell under SET BELL and,
        // without SET CONFIRM, leaves the field as Enter does.
        if (key >= 32 && key <= 255) {
            d.input(char(key));
            if (d.typeOut) {
                if (settings().bell) bell();
                if (!settings().confirm) d.exitState = GE_ENTER;
            }
        }
        break;
    }
    d.display();
}

// --- READ ------------------------------------------------------------------------------------

namespace {

// Checks a field on its way out: a bad date stays; the value is stored when it changed; VALID.
bool postValidate(Get& g) {
    // Esc leaves at once: undo has already restored the buffer. A bad date sends the cursor home
    // and keeps the field. A changed buffer is stored and marks the READ as updated, and the field
    // is shown again from the stored value before VALID runs. After CLEAR GETS the field leaves
    // whatever VALID returned.
    if (g.exitState() == GE_ESCAPE) return true;
    if (g.badDate()) {
        g.applyKey(K_HOME);
        if (settings().bell) bell();
        return false;
    }
    if (g.changed()) {
        g.assign();
        g_read.updated = true;
    }
    g.updateBuffer();
    bool ok = g.runValid();
    if (g_read.kill) return true;
    if (!ok) g.display();
    return ok;
}

}  // namespace

// Restore puts the outer READ's state back on return. When there was no outer active field, it
// keeps this READ's updated flag so that UPDATED() reports it.
bool readModal(std::vector<Get>& gets, int start) {
    // A READ inside a SET KEY procedure or a VALID keeps the outer READ's state.
    struct Restore {
        ReadState saved;
        ~Restore() {
            bool upd = g_read.updated;
            g_read = saved;
            if (!saved.active) g_read.updated = upd;
        }
    } restore{g_read};
    g_read = ReadState{};
    const int n = int(gets.size());
    if (n == 0) return false;
    for (Get& g : gets) g.display();

    int pos = std::clamp(start, 0, n - 1);
    int lastExit = GE_DOWN;
    int lastPos = pos;
    bool bumpTop = false, bumpBot = false;
    int skipped = 0;
    while (pos >= 0 && pos < n && !g_read.kill) {
        Get& g = gets[size_t(pos)];
        int exit;
        if (!g.runWhen()) {
            exit = GE_WHEN;
            // After more than 2n+2 refusals in a row the READ ends rather than cycling forever.
            if (++skipped > 2 * n + 2) break;  // every field refuses: nothing can be edited
        } else {
            skipped = 0;
            lastPos = pos;
            g.setFocus();
            while (g.exitState() == GE_NOEXIT) {
                int key = inkey(0);
                // An unbound key is edited normally; a key bound with SET KEY stores the field,
                // runs its procedure and rebuilds the buffer from the variable.
                if (getKey(key).isNil()) {
                    g.applyKey(key);
                } else {
                    // A bound key: the field is stored, the procedure runs, the field is redrawn.
                    if (g.changed()) {
                        g.assign();
                        g_read.updated = true;
                    }
                    runKeyBinding(key);
                    if (g_read.kill) {
                        g.setExitState(GE_ESCAPE);
                        break;
                    }
                    g.updateBuffer();
                    continue;
                }
                // A field refused by postValidate stays, with its exit cleared.
                if (g.exitState() != GE_NOEXIT && !postValidate(g)) g.setExitState(GE_NOEXIT);
                if (g_read.kill) break;
            }
            exit = g.exitState();
            g.killFocus();
            bumpTop = bumpBot = false;
        }
        // Where to go next.
        if (exit == GE_WHEN)
            exit = lastExit;
        else
            lastExit = exit;
        // GE_NOEXIT appears here only after CLEAR GETS and moves on like Down; the loop then ends
        // on kill.
        switch (exit) {
        case GE_UP:
            --pos;
            break;
        case GE_DOWN:
        case GE_ENTER:
        case GE_NOEXIT:
            ++pos;
            break;
        case GE_TOP:
            pos = 0;
            bumpTop = true;
            lastExit = GE_DOWN;
            break;
        case GE_BOTTOM:
            pos = n - 1;
            bumpBot = true;
            lastExit = GE_UP;
            break;
        case GE_ESCAPE:
        case GE_WRITE:
        default:
            pos = -1;
            bumpBot = true;
            break;
        }
        if (exit == GE_ESCAPE || exit == GE_WRITE) break;
        // Without READEXIT, moving above the first field or below the last goes back to the last
        // field that had the focus. bumpTop and bumpBot record such a bounce since that field, so
        // a run of skipped fields that reaches both ends ends the READ instead of bouncing again.
        // Enter below the last field always ends the READ.
        if (pos < 0) {
            if (!settings().exitKeys && !bumpBot) {
                bumpTop = true;
                pos = lastPos;
                lastExit = GE_DOWN;
            }
        } else if (pos >= n) {
            if (!settings().exitKeys && exit != GE_ENTER && !bumpTop) {
                bumpBot = true;
                pos = lastPos;
                lastExit = GE_UP;
            }
        }
    }
    return g_read.updated;
}

bool updated() { return g_read.updated; }

// A negative argument only reads the switch; any other value sets it to on != 0. The old value is
// returned either way.
bool readExit(int on) {
    bool old = settings().exitKeys;
    if (on >= 0) settings().exitKeys = on != 0;
    return old;
}

bool readInsert(int on) {
    bool old = settings().insert;
    if (on >= 0) settings().insert = on != 0;
    return old;
}

// The flag is seen after the current key or VALID and ends the READ; the next readModal clears it
// on entry.
void readKill() { g_read.kill = true; }
Get* activeGet() { return g_read.active; }
// The name of the field with the focus, in upper case, or empty text when no field has the focus.
std::string readVar() {
    if (!g_read.active) return {};
    std::string s = g_read.active->name();
    for (char& c : s) c = up(c);
    return s;
}

}  // namespace xb
