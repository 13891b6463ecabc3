// The dialog pieces of the outstanding list and the statement of account deals.
#include "reports/balance_dialog.h"

#include <algorithm>
#include <optional>

#include "core/fields.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/runstate_main.h"
#include "core/workareas.h"
#include "print/diskf.h"
#include "reports/answers.h"
#include "reports/finals_dialog.h"
#include "runtime/dbf/dbf.h"
#include "runtime/out/printer.h"
#include "runtime/term/keys.h"
#include "runtime/term/screen.h"
#include "runtime/value/dates.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "select/ledger.h"
#include "select/selection.h"
#include "ui/pickers.h"
#include "ui/picklist.h"
#include "ui/ui.h"
#include "ui/ui_runstate.h"

namespace kx::balance_dialog {

using steps::Step;
using xb::Value;

// A date of 0 gives "", and any value that is neither a date nor a text gives "" as well.
std::string ymdOf(const Value& v) {
    if (v.isDate()) return v.j() ? xb::dateToDtos(v.j()) : std::string();
    return v.isStr() ? xb::alltrim(v.s()) : std::string();
}

// The check is a text comparison on "yyyymmdd", so y1 and y2 must be in that form.
bool inYear(const Value& d, const std::string& y1, const std::string& y2) {
    const std::string s = ymdOf(d);
    if (s >= y1 && s <= y2) return true;
    BWARN(23, "Beyond the financial year" + rs::GM.text());
    return false;
}

// Only the boxed region is saved and restored around the menu. The second option is preselected
// when summary is set.
int askOption(bool summary) {
    const std::string screen = xb::saveScreen(8, 28, 11, 52);
    BOX(8, 28, 11, 52);
    const int got = MENUCH(Value::array({Value::str("9|30|Accounts wise   |"), Value::str("10|30|Summary (Groups)|")}),
                           summary ? 2 : 1, false);
    xb::restScreen(8, 28, 11, 52, screen);
    return got;
}

// CA1 holds four one-digit answers, then nine priority digits, then the two dates. The dates are
// read with the 1-based substr at 14 and 22, which fall just after those 13 digits, as write()
// lays them down. A stored answer that is missing or out of range takes its fallback: group head
// 1, output 0, age-wise 1 and list 0.
void Stored::read(const std::string& key, const std::string& y1, const std::string& y2, const std::string& first1,
                  const std::string& second1, const std::string& defaultFormat) {
    const std::vector<std::string> s = answers::read(key, {"CA1", "CA4"});
    const std::string &ca1 = s[0], &ca4 = s[1];
    first = Value::date(xb::dateFromDtos(answers::dateOr(xb::substr(ca1, 14, 8, true), first1, y1, y2)));
    second = Value::date(xb::dateFromDtos(answers::dateOr(xb::substr(ca1, 22, 8, true), second1, y1, y2)));
    groupHead = answers::digitOr(ca1, 0, 1, 1);
    output = answers::digitOr(ca1, 1, 2, 0);
    ageWise = answers::digitOr(ca1, 2, 1, 1);
    list = answers::digitOr(ca1, 3, 4, 0);
    // When nothing is stored, only the first key gets priority 1, and the other eight get 0.
    for (size_t i = 0; i < 9; ++i) priorities[i] = answers::digitOr(ca1, 4 + i, 9, i == 0 ? 1 : 0);
    // CA4 begins with six 3-digit limits, such as "030045..." for 30 and 45. They replace limits
    // only when they pass limitsValid and the first is above 0; otherwise limits keeps its prior
    // value.
    if (ca4.size() >= 18) {
        outstanding::Limits l{};
        for (size_t i = 0; i < 6; ++i) l[i] = int(xb::valText(ca4.substr(i * 3, 3)).n());
        if (outstanding::limitsValid(l) && l[0] > 0) limits = l;
    }
    // The minimum is the 10 characters after the limits, with a negative value raised to 0. It is
    // followed by the base digit, the 4-character format and the ledger digit.
    minimum = Value::num(ca4.size() >= 28 ? std::max(0.0, xb::valText(ca4.substr(18, 10)).n()) : 0);
    base = answers::digitOr(ca4, 28, 4, 0);
    format = ca4.size() >= 33 ? xb::alltrim(ca4.substr(29, 4)) : defaultFormat;
    if (format.empty()) format = defaultFormat;
    ledger = answers::digitOr(ca4, 33, 1, 0);
}

void Stored::write(const std::string& key) const {
    // Each answer is clamped into a single character: -1 becomes '0' and 12 becomes '9'. The
    // layout built here is the one read() expects.
    auto digit = [](int d) { return char('0' + std::min(9, std::max(0, d))); };
    std::string a1{digit(groupHead), digit(output), digit(ageWise), digit(list)};
    for (int p : priorities) a1 += digit(p);
    a1 += ymdOf(first) + ymdOf(second);
    std::string a4;
    // Each limit is zero-padded to 3 characters, so 30 is written as "030".
    for (int l : limits) a4 += xb::padl(std::to_string(l), 3, '0');
    a4 += xb::strNum(minimum.isNum() ? minimum.n() : 0, 10, 2) + digit(base) + xb::padr(format, 4) + digit(ledger);
    answers::write(key, {{"CA1", a1}, {"CA4", a4}});
}

Step askSequence(int row, int col, std::array<int, 9>& priorities, const char* lastLabel) {
    for (;;) {
        xb::dispOutAt(row, col, "Sequence:");
        WARN(23, "Give each key its priority, 0 leaves it out");
        std::vector<std::string> labels(std::begin(outstanding::kKeyLabels), std::end(outstanding::kKeyLabels));
        // The ninth label is replaced by the caller's, so one list serves both reports.
        labels[8] = lastLabel;
        std::vector<Value> values;
        for (int p : priorities) values.push_back(Value::str(std::to_string(p)));
        bool esc = false;
        const std::string screen = xb::saveScreen(8, 40, 20, 73);
        MLT_OPT0(9, 44, labels, values, 15, "9", "Priority of the key", "9", &esc);
        xb::restScreen(8, 40, 20, 73, screen);
        if (esc) return Step::Back;
        std::array<int, 9> p{};
        for (size_t i = 0; i < 9; ++i) p[i] = int(xb::valText(values[i].isStr() ? values[i].s() : "0").n());
        // A set of priorities that sortKeys cannot turn into any key order is refused and asked
        // again. priorities is only changed on acceptance.
        if (outstanding::sortKeys(p).empty()) {
            BWARN(23, "Invalid index " + rs::GM.text());
            continue;
        }
        priorities = p;
        return Step::Next;
    }
}

Step askSlabs(int row, int col, int at, int& ageWise, outstanding::Limits& limits) {
    for (;;) {
        const Step st = steps::choose(row, col, at, "Agewise Balances ?",
                                      "Split the balances by age,To select= " + rs::E.text(), {"Yes", "No "}, ageWise);
        // The choice is 0-based, so ageWise 1, the "No " option, returns at once without asking
        // for slabs. Esc or back on any slab goes back to the yes/no question.
        if (st != Step::Next || ageWise == 1) return st;
        xb::dispOutAt(row + 1, col, "Define balances slab in no. of days");
        std::array<Value, 6> v;
        bool back = false;
        for (size_t i = 0; i < 6 && !back; ++i) {
            const int r = row + 2 + int(i);
            xb::dispOutAt(r, col, "Slab-" + std::to_string(i + 1) + ":");
            v[i] = Value::num(limits[i]);
            GetsField f;
            f.row = r;
            f.col = at;
            f.mode = "'999'";
            GETS(v[i], f);
            back = f.esc || f.back;
        }
        if (back) continue;
        outstanding::Limits l{};
        for (size_t i = 0; i < 6; ++i) l[i] = v[i].isNum() ? int(v[i].n()) : 0;
        // The slabs must pass limitsValid and have a first slab above 0. Otherwise they are
        // refused and asked again.
        if (!outstanding::limitsValid(l) || l[0] <= 0) {
            BWARN(23, "Invalid slab" + rs::GM.text());
            continue;
        }
        limits = l;
        return Step::Next;
    }
}

// vcash2 is opened when needed and emptied each time, so only this pick's marks are in it. On Esc
// the result is false. When all accounts are taken, the result is true with chosen untouched.
bool pickAccounts(std::set<std::string>& chosen) {
    areas::Keep keep;
    areas::OpenIfNeeded m("MASTER", "mce", "mne");
    const std::string screen = xb::saveScreen();
    if (xb::areaOf("vcash2") == 0 && !openVcash2()) return false;
    xb::dbSelectArea("vcash2");
    xb::dbZap();
    rs::WIND_YSTART.setPublic(Value::str(""));
    rs::WIND_AREA.setPublic(Value::num(0));
    if (!SAREA("2")) return false;
    keep.keep(xb::currentArea());
    WindCall w;
    w.fl = "2X";
    WIND(w);
    xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, screen);
    if (w.k == xb::K_ESC) return false;
    if (w.alll) return true;
    std::vector<uint32_t> recs;
    // Each marked row's NU is a record number of the account window's table, and 0 means no mark.
    // The accounts are then visited by that number, and the MCE of each live record is added.
    if (xb::dbSelectArea("vcash2"))
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (xb::fieldGet("NU").n() != 0) recs.push_back(uint32_t(xb::fieldGet("NU").n()));
    SAREA("2");
    for (uint32_t r : recs) {
        xb::dbGoTo(r);
        if (!xb::eof() && !xb::deleted()) chosen.insert(ftextRtrim("MCE"));
    }
    return true;
}

bool pickGroups(outstanding::Base base, std::set<std::string>& chosen) {
    using outstanding::Base;
    // The list of each base: its window code, the letter its codes begin with and its table.
    struct List {
        const char *code, *letter, *table, *index;
    };
    // Each base has its own table and index. The schedule list has no index and reads SYSFIRM.
    const List l = base == Base::District          ? List{"9", "V", "AREA1", "ace1"}
                   : base == Base::AdditionalGroup ? List{"9", "Y", "AREA", "ace"}
                   : base == Base::SpecialGroup    ? List{"9", "P", "AREA", "ace"}
                   : base == Base::Schedule        ? List{"0", "g", "SYSFIRM", nullptr}
                                                   : List{"9", "0", "AREA", "ace"};
    areas::Keep keep;
    std::optional<areas::OpenIfNeeded> open;
    if (l.index) open.emplace(l.table, l.index);
    if (!keep.select(l.table)) return false;
    keep.keep(xb::currentArea());
    // The letter is placed in WIND_YSTART only for the pick, and cleared right after it.
    rs::WIND_YSTART.setPublic(Value::str(l.letter));
    bool all = false;
    std::vector<uint32_t> recs;
    const bool picked = finals::pickRecords(l.code, all, recs);
    rs::WIND_YSTART.setPublic(Value::str(""));
    if (!picked) return false;
    // When all were taken, or the window's table cannot be selected again, the result is true with
    // chosen left empty.
    if (all || !SAREA(l.code)) return true;
    for (uint32_t r : recs) {
        xb::dbGoTo(r);
        if (xb::eof() || xb::deleted()) continue;
        // A schedule is the class letter after the code-book row's "g".
        chosen.insert(base == Base::Schedule ? xb::substr(ftextRtrim("VN"), 2, 1, true) : ftextRtrim("ACE"));
    }
    return true;
}

// The disk file is asked first, and leaving that dialog ends the run before any pick. VR00 runs
// before the accounts or groups are picked.
bool beforeRun(bool disk, const std::string& proposed, bool summary, outstanding::Base base, std::string& file,
               std::set<std::string>& chosen) {
    if (disk) {
        bool ok = false;
        std::string control = rs::PCONTROL.text(), pdf;
        DISKF(file, ok, control, pdf, proposed);
        if (!ok) return false;
    }
    VR00();
    return summary ? pickGroups(base, chosen) : pickAccounts(chosen);
}

// The page is closed with an 80-dash rule at row and "contd." at column 70 on the line below.
// After the eject, row is set back to 0 for the next page.
void pageEnd(double& row) {
    xb::printerPos(int(row), 0);
    xb::printerOut(std::string(80, '-'));
    xb::printerPos(int(row) + 1, 70);
    xb::printerOut("contd.");
    xb::eject();
    row = 0;
}

// The whole screen is saved. The current REFLAG is remembered, or "x" when it does not exist, so
// the destructor can put it back.
Guard::Guard() : screen_(xb::saveScreen(0, 0, xb::kRows - 1, xb::kCols - 1)) {
    const xb::Var reflag("REFLAG");
    reflag_ = reflag.exists() ? reflag.value() : Value::str("x");
    // The balances leave out the entry kinds the user's entry-type answer leaves out.
    reflag.setPublic(Value::str(ledger::rflag(rs::DENTRY.text())));
}

// REFLAG is put back, and mast and tgroup are closed when open. The screen is restored only when
// no exception is unwinding.
Guard::~Guard() {
    xb::Var("REFLAG").setPublic(reflag_);
    VR00();
    for (const char* t : {"mast", "tgroup"})
        if (xb::areaOf(t) > 0 && xb::dbSelectArea(t)) xb::dbCloseArea();
    if (std::uncaught_exceptions() == 0) xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, screen_);
}

}  // namespace kx::balance_dialog
