// The record browser VIEW: a boxed list of the records of the selected table that share a key
// prefix, paged by ROWSSKIP, with page markers from PREVNEXT, column separators laid by DVIEW2, and
// the add, edit and delete procedures of the editable view codes called by name.
#include <algorithm>
#include <cctype>
#include <string>
#include <utility>
#include <vector>

#include "core/dates_text.h"
#include "core/runstate.h"
#include "core/runstate_main.h"
#include "runtime/dbf/dbf.h"
#include "runtime/expr/expr.h"
#include "runtime/term/keys.h"
#include "runtime/term/screen.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "runtime/vars/procs.h"
#include "ui/browse.h"
#include "ui/procs.h"
#include "ui/ui.h"
#include "ui/ui_internal.h"
#include "ui/ui_runstate.h"
#include "ui/viewcode.h"

namespace kx {

namespace {

using xb::Value;

// Falls back to dflt when the variable's text is empty, so an unset colour such as COLR1 draws in
// "W/N".
std::string colour(const xb::Var& v, const char* dflt) { return v.text().empty() ? std::string(dflt) : v.text(); }

// True when the current record's key expression equals the prefix (no prefix: always).
bool keyMatches(const std::string& prefix, const std::string& keyExpr) {
    // An empty prefix or key expression matches every record; this is how an empty V2 lists the
    // whole table from the start record.
    if (prefix.empty() || keyExpr.empty()) return true;
    // At end of file there is no record to evaluate, so the range counts as ended.
    if (xb::eof()) return false;
    Value v = xb::evalText(keyExpr);
    // A non-string key is compared as its padText form, byte by byte and case-sensitively: key
    // "AB12" matches prefix "AB", and key "A" fails it on the length check.
    std::string k = v.isStr() ? v.s() : xb::padText(v);
    return k.size() >= prefix.size() && k.compare(0, prefix.size(), prefix) == 0;
}

// Leaves the table at end of file, the state meaning no record is chosen; on an empty table
// GoBottom already gives eof and no skip is made.
void toEof() {
    xb::dbGoBottom();
    if (!xb::eof()) xb::dbSkip(1);
}

// What the browser knows of a code: its registered row, or nothing (a plain paged list).
const ViewCode kPlain{};
// Unregistered codes get kPlain, whose empty callbacks and zero flags make every vc check in VIEW
// fall through to the plain paged list.
const ViewCode& rowOf(std::string_view code) {
    const ViewCode* v = findViewCode(code);
    return v ? *v : kPlain;
}

// Gives "" when the code's key field is not in the current table (fieldPos 0), else that field's
// value in the current record.
Value codeOf(const ViewCode& v) {
    if (xb::fieldPos(v.keyField) == 0) return Value::str("");
    return xb::fieldGet(std::string_view(v.keyField));
}
// The table of the record under an action.
void selectCodeTable(const ViewCode& v, const Value& keyValue) {
    // A code with no table callback keeps the current work area.
    if (!v.table) return;
    const std::string t = v.table(ui::textOf(keyValue));
    // Switches only when the table is open in some area and that area is not already selected.
    if (xb::areaOf(t) > 0 && xb::currentArea() != xb::areaOf(t)) xb::dbSelectArea(std::string_view(t));
}

// The row-24 key help of a code ("" for the codes that show totals there). A code list whose
// rows the caller's entry adds (adds) says that Ins adds one.
std::string keyHelp(const ViewCode& v, bool adds) {
    // Codes with this flag show totals on row 24, so they get no key help.
    if (v.flags & kViewNoKeyHelp) return {};
    const std::string sep = rs::V_.text().empty() ? std::string("\xBA") : rs::V_.text();
    std::vector<std::string> t =
        v.keys ? v.keys() : std::vector<std::string>{"PGUP=Pre. page  ", " PGDN=Next page ", "  ESC=Exit"};
    // The Ins hint is added only when the caller passed an add procedure, the code supplies no key
    // list of its own, and it has both the code-keys and caller-add flags.
    if (adds && !v.keys && (v.flags & kViewCodeKeys) && (v.flags & kViewCallerAdd)) t.push_back("<Ins>=Add new");
    std::string out;
    // The separator goes between parts and never before the first, so the three default parts give
    // "PGUP=Pre. page  " + sep + " PGDN=Next page " + sep + "  ESC=Exit".
    for (size_t i = 0; i < t.size(); ++i) out += (i ? sep : std::string()) + t[i];
    return out;
}

// The split of the first-line text: line 1's own text and the part shown on row 4.
void splitFirstLine(const std::string& mes2, std::string& own, std::string& rest) {
    own = mes2;
    rest.clear();
    // Texts of 15 bytes or fewer are never split, so row 4 stays empty.
    if (mes2.size() <= 15) return;
    const std::string v = rs::V_.text().empty() ? std::string("\xBA") : rs::V_.text();
    size_t at = mes2.find(v);
    size_t skip = v.size();
    if (at == std::string::npos) {
        at = mes2.find(',');
        skip = 1;
    }
    if (at == std::string::npos) {
        at = mes2.find('>');
        // Stepping past '>' with skip 0 keeps it in own; with no separator or comma, "Code>Name
        // and Address" gives own "Code>" and rest "Name and Address".
        if (at != std::string::npos) ++at;
        skip = 0;
    }
    if (at == std::string::npos) {
        at = mes2.find('/');
        skip = 1;
    }
    if (at == std::string::npos) return;
    own = mes2.substr(0, at);
    rest = mes2.substr(std::min(mes2.size(), at + skip));
}

// One row of the list. Entry 0 is the first-line (add) entry drawn on row 5, and data lines follow
// from row 6. first holds the upper-cased first character that letter jumps match.
struct Line {
    std::string text, msg;
    uint32_t rec = 0;
    int row = 0;
    char first = ' ';
};

// The list's code and key prefix as the browse's FL and V2, seen by the add, edit and delete
// procedures the browser calls (the code lists' entry takes its table and kind from them); what
// they held before comes back when the procedure returns.
const xb::Var kListPrefix{"V2"};
// Holds the caller's FL and V2 for one procedure call and restores them when it goes. Absent
// variables are saved as " " and "", so after the call they exist as publics holding those values.
class ListSeen {
public:
    explicit ListSeen(const ViewCall& c)
        : fl_(rs::FL.exists() ? rs::FL.get() : Value::str(" ")),
          v2_(kListPrefix.exists() ? kListPrefix.get() : Value::str("")) {
        // FL takes only the code's first byte.
        rs::FL.setPublic(Value::str(c.fl.substr(0, 1)));
        kListPrefix.setPublic(Value::str(c.v2));
    }
    ~ListSeen() {
        rs::FL.setPublic(fl_);
        kListPrefix.setPublic(v2_);
    }
    // Not copyable, so the saved values are restored exactly once.
    ListSeen(const ListSeen&) = delete;
    ListSeen& operator=(const ListSeen&) = delete;

private:
    Value fl_, v2_;
};

// The browser state that a nested browser must not disturb.
struct SavedState {
    // Filled at VIEW's entry and written back by its finish step on every exit path.
    int area = 0;
    Value znw, tabflag, mcl;
    std::string color;
    int cursor = 0;
};

}  // namespace

// At most ten columns are joined. Each column but the last is fitted to the gap to the next start
// minus one, clamped at 0: (0,"Name"),(12,"City") gives "Name" padded to 11, a separator offset of
// 11, the separator byte, then "City".
std::string DVIEW2(const std::vector<std::pair<int, std::string>>& cols, std::vector<int>* seps) {
    std::string out;
    for (size_t i = 0; i < cols.size() && i < 10; ++i) {
        if (i + 1 < cols.size() && i + 1 < 10) {
            const int w = std::max(0, cols[i + 1].first - cols[i].first - 1);
            out += xb::padr(cols[i].second, w);
            // The recorded offset is where the separator byte lands in out, relative to the line's
            // start.
            if (seps) seps->push_back(int(out.size()));
            out += "\xBA";
        } else {
            out += cols[i].second;
        }
    }
    return out;
}

// Returns the record it stops on, and the browser compares that with the current page top to
// decide whether anything moved. A backward skip never sets endOfList.
uint32_t ROWSSKIP(long n, const std::string& prefix, const std::string& keyExpr, int pageSize, bool* endOfList) {
    if (endOfList) *endOfList = false;
    if (n < 0) {
        xb::dbSkip(n);
        // Skipping back past the first record clamps to the top of the table.
        if (xb::bof()) xb::dbGoTop();
        // If a backward skip left the key range, it returns to the range's start with a seek on
        // the prefix.
        if (!prefix.empty() && !keyMatches(prefix, keyExpr)) xb::dbSeek(Value::str(prefix), 0);
        return xb::recNo();
    }
    xb::dbSkip(n);
    if (prefix.empty()) {
        // Without a prefix, running past the end marks the list's end and backs up pageSize - 3
        // records from the last one (13 for a page of 16), so the page shown is a filled last
        // page.
        if (xb::eof()) {
            if (endOfList) *endOfList = true;
            xb::dbGoBottom();
            xb::dbSkip(-(pageSize - 3));
            if (xb::bof()) xb::dbGoTop();
        }
    } else if (!keyMatches(prefix, keyExpr)) {
        if (endOfList) *endOfList = true;
        // With a prefix, it seeks the prefix followed by "z" and steps back pageSize - 2 records.
        // If that lands at the top of the table or outside the key, it seeks the prefix itself
        // instead.
        xb::dbSeek(Value::str(prefix + "z"), 1);
        xb::dbSkip(-(pageSize - 2));
        if (xb::bof() || !keyMatches(prefix, keyExpr)) xb::dbSeek(Value::str(prefix), 0);
    }
    return xb::recNo();
}

// Both flags stay false at end of file. The table is put back on the starting record after each
// probe, so callers may test the flags without repositioning.
void PREVNEXT(bool& prev, bool& next, const std::string& prefix, const std::string& keyExpr, int page) {
    prev = next = false;
    if (xb::eof()) return;
    const uint32_t top = xb::recNo();
    xb::dbSkip(-1);
    // prev means that one record before the current one exists and shares the key.
    prev = !xb::bof() && keyMatches(prefix, keyExpr);
    xb::dbGoTo(top);
    xb::dbSkip(page);
    // next means that the record page records ahead exists and shares the key, so a further page
    // has at least one line.
    next = !xb::eof() && keyMatches(prefix, keyExpr);
    xb::dbGoTo(top);
}

void VIEW(ViewCall& c) {
    // Only the first byte of fl picks the view code.
    const std::string code = c.fl.substr(0, 1);
    const ViewCode& vc = rowOf(code);
    // Only editable codes take F2, Ins and Del; Enter works for every code.
    const bool editable = vc.flags & kViewEditable;

    // VSETVARS.
    SavedState saved;
    saved.area = xb::currentArea();
    saved.znw = rs::ZNW.exists() ? rs::ZNW.get() : Value::str("N");
    saved.tabflag = rs::TABFLAG.exists() ? rs::TABFLAG.get() : Value::logic(false);
    saved.mcl = rs::MCL.exists() ? rs::MCL.get() : Value::num(0);
    saved.color = xb::getColor();
    // setCursor returns the previous cursor state, which finish restores.
    saved.cursor = xb::setCursor(0);
    const Value savedKeys = rs::EXITKEYS.exists() ? rs::EXITKEYS.get() : Value::array();
    // Caller exit keys come from the EXITKEYS array. Pressing one leaves VIEW with prg "O".
    const std::vector<int> callerKeys = ui::keyList(savedKeys);

    // These publics are read by the procedures VIEW calls. TABFLAG is set to false at exit rather
    // than restored, and PT0 starts at page 1.
    rs::TABFLAG.setPublic(Value::logic(true));
    rs::ZNW.setPublic(Value::str("N"));
    rs::PT0.setPublic(Value::num(1));
    std::string znwAtEnd;  // "" keeps the entry value

    const Value savedPrompts = rs::YPROMPT.exists() ? rs::YPROMPT.get() : Value::array();
    if (vc.flags & (kViewRecordKeys | kViewCodeKeys)) {
        // The code's action keys join the caller's prompts of the right-button menu.
        Value prompts = Value::array();
        // The action prompts are appended to a copy of the caller's YPROMPT items, so the caller's
        // own array is not modified.
        if (savedPrompts.isArray()) prompts.a().items = savedPrompts.a().items;
        if (vc.flags & kViewRecordKeys)
            for (const char* p : {"-1|<F2>=Edit", "22|<Ins>=Insert", "-6|<F7>=Selective", "7|<Dels>=Delete"})
                prompts.a().items.push_back(Value::str(p));
        else
            for (const char* p : {"-1|<F2>=ToEdit", "7|<Dels>=Delete"}) prompts.a().items.push_back(Value::str(p));
        rs::YPROMPT.setPublic(prompts);
    }

    // O_PRG is read once, and the special cases of the add path test this entry value.
    const std::string oprg = rs::O_PRG.text();
    if (vc.leftEdge && vc.leftEdge()) c.mcl = 0;
    // Column clamps keep at least one interior column: mcr is forced above mcl. The bottom row is
    // kept within 6..22.
    c.mcl = std::clamp(c.mcl, 0, xb::kCols - 2);
    c.mcr = std::clamp(c.mcr, c.mcl + 1, xb::kCols - 1);
    c.mbr = std::clamp(c.mbr, 6, 22);
    rs::MCL.setPublic(Value::num(c.mcl));
    // Interior width between the box sides, for example 78 for columns 0 and 79.
    const int width = c.mcr - c.mcl - 1;
    // Data rows run from row 6 to mbr - 1, so mbr 22 gives a page of 16 records.
    const int page = c.mbr - 6;
    const std::string addProc = xb::alltrim(c.prg);

    // Opening.
    BOX(4, c.mcl, c.mbr, c.mcr);
    if (vc.opening) vc.opening();
    const std::string title = xb::left(xb::alltrim(c.mes1), 78);
    WARN(23, title, "w+");
    if (!c.heading.empty()) xb::dispOutAt(3, 0, c.heading, colour(rs::COLR2B, "W+/N"));

    auto totals = [&] {
        if (vc.totals) vc.totals(c.mbr, c.mcl);
    };
    const std::string help = keyHelp(vc, !addProc.empty());
    if (!help.empty()) WARN(24, help, "/w");
    totals();

    // The first-line text is cut to 78 bytes before the code's tail is added, and the split runs
    // on the combined text.
    std::string mes2 = xb::left(c.mes2, 78);
    if (vc.lineOneTail) mes2 += vc.lineOneTail(code);
    std::string line1, rest;
    splitFirstLine(mes2, line1, rest);

    const std::string normal = colour(rs::COLR1, "W/N"), bar = colour(rs::COLR4R, "N/W");
    std::vector<Line> lines;
    std::vector<int> seps;
    // The first page starts at whatever record is current when VIEW is entered.
    uint32_t top = xb::recNo();
    int pt0 = 1;

    // Cuts or pads a line to exactly the interior width, so a redraw overwrites the previous
    // content completely.
    auto fit = [&](const std::string& s) { return xb::padr(xb::left(s, width), width); };
    auto drawLine = [&](size_t i, bool lit) {
        if (i >= lines.size()) return;
        xb::dispOutAt(lines[i].row, c.mcl + 1, fit(lines[i].text), lit ? bar : normal);
    };
    const std::string heads = viewHeads(vc);
    // Rebuilds lines from newTop: entry 0, then one line per record while records remain, rows
    // remain, the key matches, and the code's ends callback does not stop the list. The table is
    // left on the page's top record.
    auto redraw = [&](uint32_t newTop) {
        top = newTop;
        if (vc.flags & kViewTotalsEachPage) totals();
        xb::clearArea(5, c.mcl + 1, c.mbr - 1, c.mcr - 1);
        lines.clear();
        seps.clear();
        lines.push_back(Line{line1, title, top, 5, line1.empty() ? ' ' : char(std::toupper(uint8_t(line1[0])))});
        xb::dispOutAt(5, c.mcl + 1, fit(line1), normal);
        for (size_t i = line1.size() + 1; i < heads.size() && int(i) < width; ++i)
            if (heads[i] != ' ') xb::dispOutAt(5, c.mcl + 1 + int(i), std::string(1, heads[i]), normal);
        xb::dbGoTo(top);
        int row = 6;
        const int limit = std::min(c.mbr, 22);
        while (!xb::eof() && row < limit && keyMatches(c.v2, c.co)) {
            if (vc.ends && vc.ends()) break;
            ViewLine vl = HVIEW1(code);
            Line l;
            l.text = vl.text;
            l.msg = vl.msg.empty() ? title : xb::left(vl.msg, 78);
            l.rec = xb::recNo();
            l.row = row;
            l.first = l.text.empty() ? ' ' : char(std::toupper(uint8_t(l.text[0])));
            // Separator columns come from the first data line, and VERT draws them down the whole
            // box.
            if (seps.empty()) seps = vl.seps;
            lines.push_back(l);
            drawLine(lines.size() - 1, false);
            ++row;
            xb::dbSkip(1);
        }
        xb::dbGoTo(top);
        xb::dispOutAt(5, c.mcr, "\xDD", normal);
        xb::dispOutAt(c.mbr - 1, c.mcr, "\xDD", normal);
        // Page markers appear only in a full-height box (bottom row 22) with records in the table
        // and a current record. Otherwise the plain end marks stay.
        if (c.mbr == 22 && xb::lastRec() > 0 && !xb::eof()) {
            bool prev = false, next = false;
            PREVNEXT(prev, next, c.v2, c.co, page);
            if (prev) xb::dispOutAt(5, c.mcr, "\x18", normal);
            if (next) xb::dispOutAt(c.mbr - 1, c.mcr, "\x19", normal);
        }
        std::vector<int> cols;
        for (int s : seps) cols.push_back(c.mcl + 1 + s);
        VERT(4, c.mbr, cols);
        if (!rest.empty()) {
            // The rest of the first line is right-aligned against the box's right side. If it
            // would reach the left side, it is aligned to the screen's right edge instead, and
            // never starts before column 0.
            int start = c.mcr - int(rest.size()) + 1;
            if (start <= c.mcl) start = xb::kCols - int(rest.size());
            xb::dispOutAt(4, std::max(0, start), rest, colour(rs::COLR7A, "W+/N"));
        }
    };

    // The bar starts on the first data line when the code asks for it (unless O_PRG is "A"), asks
    // for it always, or when KEYDOWN is a logical true.
    const bool firstData = ((vc.flags & kViewFirstData) && oprg != "A") || (vc.flags & kViewFirstDataAlways) ||
                           (rs::KEYDOWN.exists() && rs::KEYDOWN.get().isLogic() && rs::KEYDOWN.isTrue());
    redraw(top);
    size_t cur = firstData && lines.size() > 1 ? 1 : 0;
    // A starting choice beyond line 1 puts the bar on that line of the first page.
    if (c.gch > 1 && !lines.empty()) cur = std::min(size_t(c.gch - 1), lines.size() - 1);

    // Shared by every exit. ZNW gets the action code when one was set, else its entry value.
    // GFLDLIST is emptied, YPROMPT is cleared or restored per the code's flag, and gch returns the
    // bar's one-based line.
    auto finish = [&] {
        if (!znwAtEnd.empty())
            rs::ZNW.setPublic(Value::str(znwAtEnd));
        else
            rs::ZNW.setPublic(saved.znw);
        rs::EXITKEYS.setPublic(savedKeys);
        xb::setColor(saved.color);
        xb::setCursor(saved.cursor);
        rs::MCL.setPublic(saved.mcl);
        if (saved.area > 0 && xb::currentArea() != saved.area) xb::dbSelectArea(saved.area);
        rs::TABFLAG.setPublic(Value::logic(false));
        rs::GFLDLIST.setPublic(Value::array());
        rs::YPROMPT.setPublic(vc.flags & kViewClearsPrompts ? Value::array() : savedPrompts);
        c.gch = int(cur) + 1;
    };
    // Makes the line's record current and publishes it as SELREC. When a key expression is given,
    // it also re-evaluates that expression into v1 for the caller.
    auto position = [&](size_t i) {
        xb::dbGoTo(lines[i].rec);
        rs::SELREC.setPublic(Value::num(double(lines[i].rec)));
        if (!c.co.empty()) c.v1 = xb::evalText(c.co);
    };
    // The add path (Enter on line 1, Ins).
    auto addPath = [&] {
        rs::OPN.setPublic(Value::logic(true));
        rs::ONCE1.setPublic(Value::logic(true));
        toEof();
        const Value oldCw = rs::CW.exists() ? rs::CW.get() : Value::str("");
        rs::CW.setPublic(Value::str("1"));
        c.prg = "N";
        znwAtEnd = "N";
        if (editable) {
            selectCodeTable(vc, c.v1);
            rs::MVAR.setPublic(codeOf(vc));
        }
        const ListSeen seen(c);
        if (vc.add) {
            vc.add(addProc, c);
        } else if (vc.flags & kViewCallerAdd) {
            // When the add procedure is maprg1 and O_PRG is "3", the operator chooses by a Y
            // answer between MCPRG1 and the add procedure.
            if (xb::lower(addProc) == "maprg1" && oprg == "3") {
                if (xb::upper(BWARN(23, "Press <Y> to for dealer management,Any key for accounts")) == "Y")
                    xb::callProc("MCPRG1", {Value::str("N")});
                else
                    xb::callProc(addProc, {Value::str("N")});
            } else if (oprg == "9") {
            } else if (oprg == ".") {
                rs::CW.setPublic(oldCw);
                return;
            } else if (!addProc.empty()) {
                xb::callProc(addProc, {Value::str("N")});
            }
        }
        WARN(23, "");
        rs::CW.setPublic(oldCw);
    };

    // size_t(-1) means no line is lit, so the first loop pass always draws the bar and message.
    size_t shown = size_t(-1);
    for (;;) {
        // Keeps the bar inside the list after a redraw shortened it.
        if (cur >= lines.size()) cur = lines.empty() ? 0 : lines.size() - 1;
        if (shown != cur) {
            if (shown < lines.size()) drawLine(shown, false);
            drawLine(cur, true);
            WARN(23, lines[cur].msg, "w+");
            shown = cur;
        }
        int key = xb::inkey(0.1);
        // A 0 from EXITBOX means there is nothing to act on, and the loop polls again.
        key = EXITBOX(key, c.mcl + 1, lines[cur].row, c.mcr - 1, lines[cur].row, "updown");
        if (key == 0) continue;
        // lines always holds entry 0 after a redraw, so last cannot underflow.
        const size_t last = lines.size() - 1;
        auto repaint = [&](uint32_t newTop, size_t newCur) {
            redraw(newTop);
            // newCur is clamped to the last line, so size_t(-1) >> 1 means "the last line".
            cur = std::min(newCur, lines.size() - 1);
            shown = size_t(-1);
        };

        if (key == xb::K_DOWN) {
            if (cur < last) {
                ++cur;
            } else if (lines.size() > 1) {
                // At the bottom line, the browser probes one record past the last shown record. If
                // a new in-range record exists, the new top is the third line's record, scrolling
                // one data row and keeping the bar on the last line.
                xb::dbGoTo(lines[cur].rec);
                bool ended = false;
                const uint32_t r = ROWSSKIP(1, c.v2, c.co, page, &ended);
                if (r != lines[cur].rec && !ended)
                    repaint(lines.size() > 2 ? lines[2].rec : r, size_t(-1) >> 1);
                else
                    xb::dbGoTo(top);
            }
        } else if (key == xb::K_UP) {
            if (cur > 0) {
                --cur;
            } else if (!xb::eof() || xb::lastRec() > 0) {
                xb::dbGoTo(top);
                if (!xb::eof()) {
                    const uint32_t r = ROWSSKIP(-1, c.v2, c.co, page);
                    if (r != top)
                        repaint(r, 0);
                    else
                        xb::dbGoTo(top);
                }
            }
        } else if (key == xb::K_HOME) {
            cur = 0;
        } else if (key == xb::K_END) {
            cur = last;
        } else if (key == xb::K_PGUP || key == xb::K_PGDN) {
            xb::dbGoTo(top);
            if (!xb::eof()) {
                // Pages by ±page records from the top. Landing on the same record means there is
                // no further page, so only the position is put back.
                const uint32_t r = ROWSSKIP(key == xb::K_PGUP ? -page : page, c.v2, c.co, page);
                if (r != top)
                    repaint(r, 0);
                else
                    xb::dbGoTo(top);
            }
        } else if ((key == xb::K_RIGHT || key == xb::K_LEFT) && (vc.flags & kViewPageTurn)) {
            // Right cycles the page-turn index 1..4 (4 wraps to 1). Left stops at 1.
            pt0 = key == xb::K_RIGHT ? (pt0 == 4 ? 1 : pt0 + 1) : std::max(1, pt0 - 1);
            rs::PT0.setPublic(Value::num(pt0));
            repaint(top, cur);
        } else if (key == xb::K_ESC) {
            // Esc leaves no record current and reports "E".
            toEof();
            c.prg = "E";
            finish();
            return;
        } else if (std::find(callerKeys.begin(), callerKeys.end(), key) != callerKeys.end()) {
            rs::PROCKEY.setPublic(Value::num(key));
            if (cur > 0)
                position(cur);
            else
                toEof();
            c.prg = "O";
            finish();
            return;
        } else if ((vc.flags & kViewLetterJump) && key > 32 && key < 256 && std::isalpha(key)) {
            const char want = char(std::toupper(key));
            for (size_t i = 1; i < lines.size(); ++i)
                if (lines[i].first == want) {
                    cur = i;
                    rs::PROCKEY.setPublic(Value::num(xb::K_ENTER));
                    position(i);
                    c.prg = "O";
                    finish();
                    return;
                }
        } else if (key == xb::K_F7 && (vc.flags & kViewRecordKeys)) {
            // F7 runs each existing selective procedure from the table's top. It then puts back
            // the index order and the prefix's position and restores the screen, and the list is
            // redrawn from the record reached.
            const std::string screen = xb::saveScreen();
            const int order = xb::indexOrd();
            xb::dbGoTop();
            for (const char* p : vc.selective)
                if (p && xb::findProc(p)) xb::callProc(p);
            xb::dbSetOrder(order);
            xb::dbGoTop();
            if (!c.v2.empty()) xb::dbSeek(Value::str(c.v2), 0);
            xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, screen);
            repaint(xb::recNo(), 0);
        } else if (key == xb::K_ENTER || ((key == xb::K_F2 || key == xb::K_INS || key == xb::K_DEL) && editable)) {
            if (cur == 0) {
                addPath();
                finish();
                return;
            }
            position(cur);
            // Enter on a data line leaves with the record positioned and prg unchanged.
            if (key == xb::K_ENTER) {
                finish();
                return;
            }
            if (key == xb::K_INS) {
                // The record is passed in ZNW3 as "i" and its number left-padded to 7, for example
                // record 42 gives "i" followed by "     42".
                rs::ZNW3.setPublic(Value::str("i" + xb::padl(std::to_string(lines[cur].rec), 7)));
                addPath();
                finish();
                return;
            }
            // Edit or delete through the code's procedure.
            const std::string act = key == xb::K_F2 ? "2" : "D";
            // The procedure sees ZNW as "N" (set below) and finds the action "2" or "D" in ZNW00.
            rs::ZNW.setPublic(Value::str(act));
            c.prg = "N";
            rs::OPN.setPublic(Value::logic(true));
            rs::ONCE1.setPublic(Value::logic(true));
            const Value oldCw = rs::CW.exists() ? rs::CW.get() : Value::str("");
            rs::CW.setPublic(Value::str("1"));
            selectCodeTable(vc, c.v1);
            const Value mvar = codeOf(vc);
            rs::MVAR.setPublic(mvar);
            rs::ZNW.setPublic(Value::str("N"));
            rs::ZNW00.setPublic(Value::str(act));
            const ListSeen seen(c);
            // The code's own edit callback takes precedence. Otherwise the add procedure is called
            // with "N" and the action.
            if (vc.edit)
                vc.edit(addProc, mvar, act);
            else if (!addProc.empty())
                xb::callProc(addProc, {Value::str("N"), Value::str(act)});
            if (act == "D") {
                // After a delete, the record is gone from view, so the table goes to end of file
                // and MVAR takes the code's cleared key.
                toEof();
                rs::MVAR.setPublic(Value::str(vc.clearedKey));
            }
            rs::CW.setPublic(oldCw);
            znwAtEnd = act;
            finish();
            return;
        } else if (HOTOPTIONS(key)) {
            // A handled hot option may have drawn over the list, so the bar and message are drawn
            // again.
            shown = size_t(-1);
        }
    }
}

namespace {

// Function-local static, empty until a ViewerStandIn installs a viewer.
ViewerStandIn::Viewer& standIn() {
    static ViewerStandIn::Viewer viewer;
    return viewer;
}

}  // namespace

void lookupView(ViewCall& c) {
    if (standIn())
        standIn()(c);
    else
        VIEW(c);
}

ViewerStandIn::ViewerStandIn(Viewer viewer) : old_(std::exchange(standIn(), std::move(viewer))) {}

ViewerStandIn::~ViewerStandIn() { standIn() = std::move(old_); }

namespace {

// VIEW(code, title, first line, @prg, left, right, @key value, prefix, key expression, bottom,
// @choice, heading).
Value pVIEW(xb::Args& a) {
    // Arguments map to ViewCall fields by position, with defaults of columns 0 and 79, bottom row
    // 22 and choice 1.
    ViewCall c;
    c.fl = a.text(0);
    c.mes1 = a.text(1);
    c.mes2 = a.text(2);
    c.prg = a.text(3);
    c.mcl = a.integer(4, 0);
    c.mcr = a.integer(5, 79);
    c.v1 = a[6];
    c.v2 = a.text(7);
    c.co = a.text(8);
    c.mbr = a.integer(9, 22);
    c.gch = a.integer(10, 1);
    c.heading = a.text(11);
    VIEW(c);
    // Only the by-reference slots are written back: the result code, the key value and the choice.
    a[3] = Value::str(c.prg);
    a[6] = c.v1;
    a[10] = Value::num(c.gch);
    return {};
}

// ROWSSKIP(n, @key value, prefix, key expression, code, line, start row, @end row, @end flag).
Value pROWSSKIP(xb::Args& a) {
    bool ended = false;
    // The page size comes from the end-row slot, 22 by default giving 16, and is never below 1.
    const int page = std::max(1, a.integer(7, 22) - 6);
    const uint32_t r = ROWSSKIP(long(a.integer(0, 1)), a.text(2), a.text(3), page, &ended);
    // The key value slot is refreshed only when a key expression is given and a record is current.
    if (!a.text(3).empty() && !xb::eof()) a[1] = xb::evalText(a.text(3));
    a[7] = Value::num(double(r));
    // The end flag is written only when a ninth argument was passed.
    if (a.count() > 8) a[8] = Value::logic(ended);
    return Value::num(double(r));
}

// PREVNEXT(@prev, @next, key value, prefix, key expression, bottom row).
Value pPREVNEXT(xb::Args& a) {
    bool prev = false, next = false;
    // Markers are computed only for a full-height box, with the fixed page of 16 that VIEW uses at
    // bottom row 22.
    if (a.integer(5, 22) == 22 && xb::lastRec() > 0) PREVNEXT(prev, next, a.text(3), a.text(4), 16);
    a[0] = Value::logic(prev);
    a[1] = Value::logic(next);
    return {};
}

// DVIEW2(col1, text1, ..., col10, text10, @message): the joined line.
Value pDVIEW2(xb::Args& a) {
    std::vector<std::pair<int, std::string>> cols;
    // At most ten column/text pairs are read. Reading stops at the first column that is not a
    // number.
    for (size_t i = 0; i + 1 < a.count() && i < 20; i += 2) {
        if (!a[i].isNum()) break;
        cols.emplace_back(int(a[i].n()), a[i + 1].isStr() ? a[i + 1].s() : xb::padText(a[i + 1]));
    }
    return Value::str(DVIEW2(cols));
}

Value pHVIEW(xb::Args& a) {
    // The headings are drawn on the cursor's current row, one column inside the box's left side
    // taken from MCL.
    const std::string h = HVIEW(a.text(0));
    const int mcl = int(rs::MCL.number());
    if (!h.empty()) xb::dispOutAt(xb::row(), mcl + 1, h);
    return Value::str(h);
}

// HVIEW1(code): sets P_LINE and U11.
Value pHVIEW1(xb::Args& a) {
    ViewLine l = HVIEW1(a.text(0));
    rs::P_LINE.setPublic(Value::str(l.text));
    rs::U11.setPublic(Value::str(l.msg));
    return {};
}

// HVIEW1A(code, @handled).
Value pHVIEW1A(xb::Args& a) {
    ViewLine l;
    // P_LINE and U11 change only when the code has a registered layout.
    const bool done = HVIEW1A(a.text(0), l);
    if (done) {
        rs::P_LINE.setPublic(Value::str(l.text));
        rs::U11.setPublic(Value::str(l.msg));
    }
    a[1] = Value::logic(done);
    return {};
}

// JUMPER1(key, @settings, @captions).
Value pJUMPER1(xb::Args& a) {
    std::vector<int> s;
    std::vector<std::string> cap;
    JUMPER1(a.text(0), s, cap);
    Value sa = a[1].isArray() ? a[1] : Value::array();
    Value ca = a[2].isArray() ? a[2] : Value::array();
    auto& si = sa.a().items;
    auto& ci = ca.a().items;
    // Passed arrays are reused. Every existing entry is reset first and grown but never shrunk, so
    // a five-entry array given three settings ends with two zeros.
    for (Value& v : si) v = Value::num(0);
    for (Value& v : ci) v = Value::str("");
    if (si.size() < s.size()) si.resize(s.size(), Value::num(0));
    if (ci.size() < cap.size()) ci.resize(cap.size(), Value::str(""));
    for (size_t i = 0; i < s.size(); ++i) si[i] = Value::num(s[i]);
    for (size_t i = 0; i < cap.size(); ++i) ci[i] = Value::str(cap[i]);
    a[1] = sa;
    a[2] = ca;
    return {};
}

// FLDLIST(key, @list): appends to the list.
Value pFLDLIST(xb::Args& a) {
    std::vector<std::string> names;
    FLDLIST(a.text(0), names);
    // The names are appended to the caller's list rather than replacing it.
    Value list = a[1].isArray() ? a[1] : Value::array();
    for (const std::string& n : names) list.a().items.push_back(Value::str(n));
    a[1] = list;
    return {};
}

// RESTR(tables, orders, records): three arrays.
Value pRESTR(xb::Args& a) {
    std::vector<std::string> t;
    std::vector<int> o;
    std::vector<uint32_t> r;
    if (a[0].isArray())
        for (const Value& v : a[0].a().items) t.push_back(v.isStr() ? v.s() : std::string());
    if (a[1].isArray())
        for (const Value& v : a[1].a().items) o.push_back(v.isNum() ? int(v.n()) : 0);
    if (a[2].isArray())
        for (const Value& v : a[2].a().items) r.push_back(v.isNum() ? uint32_t(v.n()) : 0);
    RESTR(t, o, r);
    return {};
}

// All routines are registered with PROC_NOT_FROM_TEXT. ORDR, SAVE_SAL and SAVV go through adapt to
// take the argument list.
const xb::ProcDef kBrowseProcDefs[] = {
    {"VIEW", pVIEW, xb::PROC_NOT_FROM_TEXT},           {"ROWSSKIP", pROWSSKIP, xb::PROC_NOT_FROM_TEXT},
    {"PREVNEXT", pPREVNEXT, xb::PROC_NOT_FROM_TEXT},   {"DVIEW2", pDVIEW2, xb::PROC_NOT_FROM_TEXT},
    {"HVIEW", pHVIEW, xb::PROC_NOT_FROM_TEXT},         {"HVIEW1", pHVIEW1, xb::PROC_NOT_FROM_TEXT},
    {"HVIEW1A", pHVIEW1A, xb::PROC_NOT_FROM_TEXT},     {"JUMPER1", pJUMPER1, xb::PROC_NOT_FROM_TEXT},
    {"FLDLIST", pFLDLIST, xb::PROC_NOT_FROM_TEXT},     {"RESTR", pRESTR, xb::PROC_NOT_FROM_TEXT},
    {"ORDR", xb::adapt<ORDR>, xb::PROC_NOT_FROM_TEXT}, {"SAVE_SAL", xb::adapt<SAVE_SAL>, xb::PROC_NOT_FROM_TEXT},
    {"SAVV", xb::adapt<SAVV>, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

const xb::ProcTable kBrowseProcs = kBrowseProcDefs;

}  // namespace kx
