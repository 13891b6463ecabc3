// By-pass settings of the entry screens and the firm's own names of their fields.
#include "backoffice/bypass.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "accounts/stock.h"
#include "core/fields.h"
#include "core/locking.h"
#include "core/runstate.h"
#include "core/workareas.h"
#include "runtime/dbf/dbf.h"
#include "runtime/term/keys.h"
#include "runtime/term/screen.h"
#include "runtime/value/strings.h"
#include "ui/browse.h"
#include "ui/ui.h"

namespace kx {

using xb::Value;

namespace {

std::string twoDigits(int n) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d", n);
    return buf;
}

// Stands on the live customer row of code (customer selected, order on CCC); false when none.
bool seekCustomer(const std::string& code) {
    xb::dbSelectArea(std::string_view("customer"));
    xb::dbSetOrder(1);
    return xb::dbSeek(Value::str(code), 0) && ftextTrim("CCC") == code;
}

// Deletes the customer row the table stands on, its key blanked first so no seek finds it again.
void dropCustomerRow() {
    const uint32_t r = xb::recNo();
    RECLOCK();
    xb::dbGoTo(r);
    xb::fieldPut("CCC", Value::str(""));
    xb::dbDelete();
    xb::dbCommit();
    UN_LOCK();
}

std::string ownName(const std::string& screenKey, int n) {
    areas::Keep keep;
    return seekCustomer(screenKey + twoDigits(n)) ? xb::rtrim(ftext("CA1")) : std::string();
}

}  // namespace

std::string bypassSeriesKey(std::string_view prefix, std::string_view series) {
    const std::string s = xb::alltrim(series);
    if (s.empty()) return std::string(prefix) + "A";
    const unsigned char c = static_cast<unsigned char>(s[0]);
    return std::string(prefix) + (c <= '9' ? char(c + 140) : char(std::tolower(c)));
}

std::string bypassDigits(std::string_view screenKey) {
    std::string out(kBypassPositions, '0');
    areas::OpenIfNeeded cust("customer", "ccc");
    areas::Keep keep;
    if (!keep.select("customer") || !seekCustomer("jj" + std::string(screenKey))) return out;
    const std::string row = ftext("CA1") + ftext("CA2") + ftext("CGM");
    for (size_t i = 0; i < out.size() && i < row.size(); ++i)
        if (std::isdigit(static_cast<unsigned char>(row[i]))) out[i] = row[i];
    return out;
}

std::vector<BypassField> bypassFields(std::string_view screenKey) {
    const std::string key(screenKey), jj = "jj" + key;
    areas::OpenIfNeeded cust("customer", "ccc");
    std::vector<int> settings;
    std::vector<std::string> captions;
    JUMPER1(jj, settings, captions);
    std::vector<BypassField> out;
    for (int n = 1; n <= kBypassPositions; ++n) out.push_back({n, "Option " + twoDigits(n), false, false, 15});
    for (const ScreenField& f : screenFields(jj)) {
        BypassField& b = out[size_t(f.nr - 1)];
        b.field = true;
        b.width = f.width;
        b.name = f.caption;
        if (size_t(f.nr) <= captions.size() && !captions[size_t(f.nr - 1)].empty()) b.name = captions[size_t(f.nr - 1)];
    }
    for (BypassField& b : out) {
        const std::string own = ownName(key, b.nr);
        if (!own.empty()) {
            b.own = true;
            b.name = xb::left(own, size_t(b.width));
        }
    }
    return out;
}

void writeBypassDigits(const std::vector<std::string>& screenKeys, std::string_view digitsIn) {
    std::string digits(digitsIn);
    digits.resize(kBypassPositions, '0');
    areas::OpenIfNeeded cust("customer", "ccc");
    areas::Keep keep;
    if (!keep.select("customer")) return;
    FILELOCK();
    for (const std::string& k : screenKeys) {
        if (!seekCustomer("jj" + k)) {
            ADDREC();
            xb::fieldPut("CCC", Value::str("jj" + k));
        }
        xb::fieldPut("CA1", Value::str(digits.substr(0, 35)));
        xb::fieldPut("CA2", Value::str(digits.substr(35, 30)));
        xb::fieldPut("CGM", Value::str(digits.substr(65, 15)));
    }
    xb::dbCommit();
    UN_LOCK();
}

void removeBypassRows(const std::vector<std::string>& screenKeys) {
    areas::OpenIfNeeded cust("customer", "ccc");
    areas::Keep keep;
    if (!keep.select("customer")) return;
    for (const std::string& k : screenKeys)
        while (seekCustomer("jj" + k)) dropCustomerRow();
}

void loadDefaultNames(std::string_view screenKey) {
    areas::OpenIfNeeded cust("customer", "ccc");
    areas::Keep keep;
    if (!keep.select("customer")) return;
    for (int n = 1; n <= kBypassPositions; ++n)
        while (seekCustomer(std::string(screenKey) + twoDigits(n))) dropCustomerRow();
}

void renameBypassField(std::string_view screenKey, int n, std::string_view name, int width) {
    if (n < 1 || n > kBypassPositions) return;
    const std::string code = std::string(screenKey) + twoDigits(n), text = xb::left(xb::rtrim(name), size_t(width));
    areas::OpenIfNeeded cust("customer", "ccc");
    areas::Keep keep;
    if (!keep.select("customer")) return;
    if (text.empty()) {
        while (seekCustomer(code)) dropCustomerRow();
        return;
    }
    FILELOCK();
    if (!seekCustomer(code)) {
        ADDREC();
        xb::fieldPut("CCC", Value::str(code));
    }
    xb::fieldPut("CA1", Value::str(text));
    xb::fieldPut("CTT", Value::num(width));
    xb::dbCommit();
    UN_LOCK();
}

namespace {

// --- the screens --------------------------------------------------------------------------------

struct ScreenChoice {
    const char* caption;
    const char* key;     // the fixed screen key, or the prefix of a series screen
    const char* series;  // the code-book kind of the series, "" for a fixed screen
};
const ScreenChoice kScreens[] = {
    {"Dealers", "d0A", ""}, {"Accounts", "a0A", ""}, {"Items", "i0A", ""},       {"Stk-Vouch", "b0A", ""},
    {"Sales", "s0", "8"},   {"Purchase", "p0", "j"}, {"Sales-Order", "o0D", ""}, {"Others", "", ""},
};
const ScreenChoice kOthers[] = {{"Supply-order", "o0E", ""}, {"Quotation", "o0C", ""}};

// The series of the code-book kind: letter and name.
std::vector<std::pair<std::string, std::string>> seriesOf(const std::string& kind) {
    std::vector<std::pair<std::string, std::string>> out;
    areas::OpenIfNeeded book("sysfirm", "sysfirm");
    areas::Keep keep;
    if (!keep.select("sysfirm")) return out;
    xb::dbSetOrder(1);
    for (xb::dbSeek(Value::str(kind), 1); !xb::eof(); xb::dbSkip()) {
        const std::string vn = ftext("VN");
        if (vn.empty() || vn.substr(0, 1) != kind) break;
        if (!xb::deleted() && vn.size() > 1 && vn[1] != ' ') out.emplace_back(vn.substr(1, 1), ftextTrim("VV"));
    }
    return out;
}

// The series picked in a window (Space marks, A all, Enter takes the marked ones or the one under
// the bar); empty after Esc or when the kind keeps none.
std::vector<std::string> pickSeries(const std::string& kind) {
    const auto all = seriesOf(kind);
    if (all.empty()) {
        BWARN(23, "No series defined" + rs::GM.text());
        return {};
    }
    const int rows = std::min<int>(int(all.size()), 15);
    const std::string saved = xb::saveScreen();
    BOX(4, 24, 5 + rows, 56);
    std::vector<bool> marked(all.size(), false);
    size_t cur = 0, top = 0;
    std::vector<std::string> out;
    WARN(23, "<Space>=Mark  <A>=All  <Enter>=Select  <Esc>=Exit");
    for (;;) {
        if (cur < top) top = cur;
        if (cur >= top + size_t(rows)) top = cur - size_t(rows) + 1;
        for (int i = 0; i < rows; ++i) {
            const size_t n = top + size_t(i);
            const std::string line = std::string(marked[n] ? "\xfb" : " ") + all[n].first + " " + all[n].second;
            xb::dispOutAt(5 + i, 25, xb::padr(line, 31), n == cur ? "N/W" : "W/N");
        }
        const int k = xb::inkey(0);
        if (k == xb::K_ESC) break;
        if (k == xb::K_UP && cur > 0) --cur;
        if (k == xb::K_DOWN && cur + 1 < all.size()) ++cur;
        if (k == ' ') marked[cur] = !marked[cur];
        if (k == 'A' || k == 'a') std::fill(marked.begin(), marked.end(), true);
        if (k == xb::K_ENTER || k == 'A' || k == 'a') {
            for (size_t i = 0; i < all.size(); ++i)
                if (marked[i]) out.push_back(all[i].first);
            if (out.empty()) out.push_back(all[cur].first);
            break;
        }
    }
    xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, saved);
    return out;
}

void drawCell(const BypassField& f, char digit, bool bar) {
    const int i = f.nr - 1, row = 3 + i % 20, col = (i / 20) * 20;
    xb::dispOutAt(row, col, twoDigits(f.nr) + ":", bar ? "N/W" : "W/N");
    xb::dispOutAt(row, col + 3, xb::padr(xb::left(f.name, 15), 15), f.own ? "W+/N" : "W/N");
    xb::dispOutAt(row, col + 18, std::string(1, digit), bar ? "N/W" : "W+/N");
}

// F2: "Entry No." and the field's new name; an empty name brings the default back.
void renameOnScreen(const std::string& key, std::vector<BypassField>& fields, size_t cur) {
    Value no = Value::num(double(cur + 1));
    bool back = false;
    xb::clearArea(23, 0, 23, 79);
    xb::dispOutAt(23, 0, "Entry No.");
    if (!askStockField(23, 11, "Entry No.", no, back, "'99'") || back) return;
    const int n = no.isNum() ? int(no.n()) : 0;
    if (n < 1 || n > kBypassPositions) {
        BWARN(23, "Invalid entry no." + rs::GM.text());
        return;
    }
    BypassField& f = fields[size_t(n - 1)];
    Value name = Value::str(xb::padr(f.name, size_t(f.width)));
    xb::clearArea(23, 0, 23, 79);
    xb::dispOutAt(23, 0, "Name:");
    if (!askStockField(23, 6, "Name:", name, back, "x") || back) return;
    renameBypassField(key, n, name.isStr() ? name.s() : std::string(), f.width);
    fields = bypassFields(key);
}

// The grid of the first key; on acceptance its digits go into every key's row.
void editGrid(const std::vector<std::string>& keys) {
    std::vector<BypassField> fields = bypassFields(keys.front());
    std::string digits = bypassDigits(keys.front());
    xb::clearArea(2, 0, 22, 79);
    xb::clearArea(24, 0, 24, 79);
    xb::dispOutAt(24, 0, "'0'=data entry  '1'=by-pass  <F2>=Change name  <PgDn>=Save  <Esc>=Exit");
    for (const BypassField& f : fields) drawCell(f, digits[size_t(f.nr - 1)], false);
    size_t cur = 0;
    for (;;) {
        drawCell(fields[cur], digits[cur], true);
        WARN(23, fields[cur].field ? fields[cur].name : "Option " + twoDigits(int(cur + 1)));
        const int k = xb::inkey(0);
        drawCell(fields[cur], digits[cur], false);
        if (k == xb::K_ESC) return;
        if (k == xb::K_PGDN || k == xb::K_CTRL_W) break;
        if (k == xb::K_F2) {
            renameOnScreen(keys.front(), fields, cur);
            for (const BypassField& f : fields) drawCell(f, digits[size_t(f.nr - 1)], false);
            continue;
        }
        if (k >= '0' && k <= '9') {
            digits[cur] = char(k);
            if (cur + 1 < digits.size()) ++cur;
        }
        if ((k == xb::K_DOWN || k == xb::K_ENTER) && cur + 1 < digits.size()) ++cur;
        if (k == xb::K_UP && cur > 0) --cur;
        if (k == xb::K_RIGHT && cur + 20 < digits.size()) cur += 20;
        if (k == xb::K_LEFT && cur >= 20) cur -= 20;
    }
    writeBypassDigits(keys, digits);
}

const ScreenChoice* chooseScreen(int& choice) {
    Value prompts = Value::array();
    int col = 1;
    for (const ScreenChoice& s : kScreens) {
        prompts.a().items.push_back(Value::str("1|" + std::to_string(col) + "|" + s.caption + "|"));
        col += int(std::string(s.caption).size()) + 2;
    }
    choice = MENUCH(prompts, choice, false);
    if (choice == 0) return nullptr;
    const ScreenChoice* s = &kScreens[choice - 1];
    if (s->key[0] != '\0') return s;
    Value others = Value::array();
    int row = 3;
    for (const ScreenChoice& o : kOthers)
        others.a().items.push_back(Value::str(std::to_string(row++) + "|60|" + o.caption + "|"));
    const int o = MENUCH(others, 1, false);
    return o == 0 ? nullptr : &kOthers[o - 1];
}

}  // namespace

void JUMPER() {
    const std::string screen = xb::saveScreen();
    areas::OpenIfNeeded cust("customer", "ccc");
    int choice = 1;
    for (;;) {
        xb::clearArea(0, 0, 24, 79);
        xb::dispOutAt(0, 0, ":Define by-pass of data entry blanks");
        const ScreenChoice* s = chooseScreen(choice);
        if (!s) break;
        std::vector<std::string> keys;
        if (s->series[0] != '\0') {
            for (const std::string& series : pickSeries(s->series)) keys.push_back(bypassSeriesKey(s->key, series));
            if (keys.empty()) continue;
        } else {
            keys.push_back(s->key);
        }
        const std::string k = xb::upper(BWARN(23, "Press <D>=Remove previous bypass <L>=to Load default Names"));
        if (k == "D") {
            removeBypassRows(keys);
            continue;
        }
        if (k == "L") {
            for (const std::string& key : keys) loadDefaultNames(key);
            continue;
        }
        if (xb::lastKey() == xb::K_ESC) continue;
        editGrid(keys);
    }
    xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, screen);
}

namespace {
const xb::ProcDef kBypassProcDefs[] = {{"JUMPER", xb::adapt<JUMPER>, xb::PROC_NOT_FROM_TEXT}};
}  // namespace

const xb::ProcTable kBypassProcs = kBypassProcDefs;

}  // namespace kx
