// TDSINF: the tax deposit details of each month.
#include "returns/tdsinf.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/fields.h"
#include "core/locking.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/workareas.h"
#include "returns/billreader.h"
#include "returns/returntables.h"
#include "runtime/dbf/dbf.h"
#include "runtime/term/screen.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "ui/ui.h"

namespace kx {

using xb::Value;

// Only n modulo 100 is used, as two digits: 7 gives "n0007" and 116 gives "n0016".
std::string tdsKey(int n) {
    char key[8];
    std::snprintf(key, sizeof key, "n00%02d", n % 100);
    return key;
}

// An existing row is written under its record lock; a missing row is added under the table lock.
// ANE is then written and committed, and the lock is released either way.
void storeTdsEntry(int n, const std::string& text) {
    areas::Keep keep;
    if (!rcSelect("area")) return;
    const Value key = Value::str(tdsKey(n));
    if (xb::dbSeek(key, 0)) {
        RECLOCK();
    } else {
        // Looked for again under the table lock, so that two nodes never both add the row.
        FILELOCK();
        if (!xb::dbSeek(key, 0)) {
            ADDREC();
            xb::fieldPut("ACE", key);
        }
    }
    xb::fieldPut("ANE", Value::str(text));
    xb::dbCommit();
    UN_LOCK();
}

namespace {

// The months of the firm's year in order, as entry numbers, with their labels.
struct Entry {
    int n;
    const char* label;
};
// Listed in the order of the firm's year, April to March, while each entry number is the calendar
// month.
constexpr Entry kMonthsTdsinf[] = {{4, "Apr:"},  {5, "May:"},  {6, "Jun:"},  {7, "Jul:"}, {8, "Aug:"}, {9, "Sep:"},
                                   {10, "Oct:"}, {11, "Nov:"}, {12, "Dec:"}, {1, "Jan:"}, {2, "Feb:"}, {3, "Mar:"}};
// Entries 13 to 16 are used only by the layout from before 2011.
constexpr Entry kQuarters[] = {{13, "Qtr-1"}, {14, "Qtr-2"}, {15, "Qtr-3"}, {16, "Qtr-4"}};

// Gives "" when the area table is not open or has no row for n; trailing blanks are dropped.
std::string stored(int n) {
    areas::Keep keep;
    if (!rcSelect("area") || !xb::dbSeek(Value::str(tdsKey(n)), 0)) return {};
    return xb::rtrim(ftext("ANE"));
}

// A date in DATE1 gives its year. Otherwise a text value gives its first four characters as a
// number ("20110401" gives 2011), and anything else gives 0.
int firmYear() {
    const Value d = rs::DATE1.value();
    if (d.isDate() && d.j()) return xb::dateYear(d.j());
    const std::string s = d.isStr() ? xb::alltrim(d.s()) : std::string();
    return s.size() >= 4 ? std::atoi(s.substr(0, 4).c_str()) : 0;
}

// One text field of the screen.
struct Field {
    int row, col, width;
    std::string* text;
};

// The fields in order: back goes to the field before, Esc leaves (false).
bool enter(const std::vector<Field>& fields) {
    // Back on the first field stays on it; every other field ends by moving on, and Esc abandons
    // the whole entry.
    for (size_t i = 0; i < fields.size();) {
        const Field& f = fields[i];
        Value v = Value::str(xb::padr(*f.text, size_t(f.width)));
        GetsField g;
        g.row = f.row;
        g.col = f.col;
        GETS(v, g);
        if (g.esc) return false;
        *f.text = xb::padr(v.isStr() ? v.s() : std::string(), size_t(f.width)).substr(0, size_t(f.width));
        if (g.back) {
            if (i > 0) --i;
            continue;
        }
        ++i;
    }
    return true;
}

}  // namespace

void TDSINF() {
    areas::Keep keepArea;
    const ReturnTables tables(std::vector<ReturnTables::Table>{{"area", {"ace"}}});
    const std::string screen = xb::saveScreen();
    // Firm years from 2011 on use four parts per month; earlier years use one text per month plus
    // the quarters.
    const bool parts = firmYear() >= 2011;
    std::vector<std::string> texts(17);
    for (int n = 1; n <= 16; ++n) texts[size_t(n)] = stored(n);
    std::vector<Field> fields;
    BOX(4, 0, 21, 79, "N", "Y");
    if (parts) {
        const int cols[] = {9, 24, 41, 54};
        xb::dispOutAt(5, 2, "Month");
        const char* heads[] = {"Bank-BSR-Code", "Date-of-Deposit", "Challan-Sno", "QuarterlyReturnReceiptNo"};
        for (int p = 0; p < 4; ++p) xb::dispOutAt(5, cols[p], heads[p]);
        // Each month's text is its four parts of 10; the parts are entered one by one.
        std::vector<std::string> split(12 * 4);
        for (size_t m = 0; m < 12; ++m) {
            // Each month's 40 characters are split into four 10-character parts; e.g. characters
            // 11 to 20 become the Date-of-Deposit field.
            const std::string t = xb::padr(texts[size_t(kMonthsTdsinf[m].n)], 40);
            xb::dispOutAt(7 + int(m), 2, kMonthsTdsinf[m].label);
            for (size_t p = 0; p < 4; ++p) {
                split[m * 4 + p] = t.substr(p * 10, 10);
                fields.push_back({7 + int(m), cols[p], 10, &split[m * 4 + p]});
            }
        }
        const bool done = enter(fields);
        // The parts are joined back only on completion, so Esc leaves texts holding the stored
        // values.
        if (done)
            for (size_t m = 0; m < 12; ++m)
                texts[size_t(kMonthsTdsinf[m].n)] =
                    split[m * 4] + split[m * 4 + 1] + split[m * 4 + 2] + split[m * 4 + 3];
        if (!done) {
            xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, screen);
            return;
        }
    } else {
        xb::dispOutAt(5, 2, "Enter Date & challan no. of deposit of tax into central govt. a/c");
        for (size_t m = 0; m < 12; ++m) {
            xb::dispOutAt(7 + int(m), 2, kMonthsTdsinf[m].label);
            // In the old layout, texts are edited in place at 30 characters, since the fields
            // point straight into texts.
            texts[size_t(kMonthsTdsinf[m].n)] = xb::padr(texts[size_t(kMonthsTdsinf[m].n)], 30).substr(0, 30);
            fields.push_back({7 + int(m), 8, 30, &texts[size_t(kMonthsTdsinf[m].n)]});
        }
        for (size_t q = 0; q < 4; ++q) {
            xb::dispOutAt(7 + int(q), 41, kQuarters[q].label);
            texts[size_t(kQuarters[q].n)] = xb::padr(texts[size_t(kQuarters[q].n)], 30).substr(0, 30);
            fields.push_back({7 + int(q), 47, 30, &texts[size_t(kQuarters[q].n)]});
        }
        if (!enter(fields)) {
            xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, screen);
            return;
        }
    }
    // Any answer other than y or Y, in either case, skips storing but still sets the variables.
    const bool keep = xb::upper(BWARN(23, "Press <Y> to store entries for future use ")) == "Y";
    for (int n = 1; n <= 16; ++n) {
        xb::Var{"NO" + std::to_string(n)}.setPublic(Value::str(texts[size_t(n)]));
        // The new layout stores only entries 1 to 12; the old layout stores all 16. Stored texts
        // have their trailing blanks removed.
        if (keep && (parts ? n <= 12 : true)) storeTdsEntry(n, xb::rtrim(texts[size_t(n)]));
    }
    xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, screen);
}

namespace {

// Registers TDSINF as a procedure called with no arguments.
const xb::ProcDef kTdsinfProcDefs[] = {
    {"TDSINF", xb::adapt<TDSINF>, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

const xb::ProcTable kTdsinfProcs = kTdsinfProcDefs;

}  // namespace kx
