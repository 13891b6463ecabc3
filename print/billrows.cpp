// The rows of a bill as printing reads them.
#include "print/billrows.h"

#include <cmath>
#include <cstdio>
#include <ctime>

#include "core/folders.h"
#include "core/locking.h"
#include "core/runstate.h"
#include "core/runstate_main.h"
#include "core/tables.h"
#include "core/workareas.h"
#include "masters/chargeheads.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"

namespace kx::billrows {

using xb::Value;

// Looks the field up by name and gives its text only when the value is a string; a missing field
// or a value of another type both give "".
std::string text(const Row& r, const std::string& f) {
    const auto it = r.find(f);
    return it != r.end() && it->second.isStr() ? it->second.s() : std::string();
}
// Same lookup as text, but a missing or non-numeric field gives 0, so a sum over rows can run
// without checking each field.
double num(const Row& r, const std::string& f) {
    const auto it = r.find(f);
    return it != r.end() && it->second.isNum() ? it->second.n() : 0;
}

// The 1e-7 nudge, signed like x, makes binary near-halves round away from zero: 1.005*100 is
// 100.49999999999999, nudged to 100.5000001, rounds to 101, giving 1.01.
double round2(double x) { return std::round(x * 100 + (x >= 0 ? 1e-7 : -1e-7)) / 100; }

// Above 9999999.995 the two-decimal text reaches 10000000.00, eleven characters, which no longer
// fits 10 wide, so the width grows to 12.
std::string amount(double x) { return xb::strNum(x, std::fabs(x) > 9999999.995 ? 12 : 10, 2); }
std::string rateText(double r) {
    // Four decimals only when hundredths do not hold the rate exactly: 12.5 gives 1250, which is
    // whole, so "12.50"; 0.125 gives 12.5, which is not, so "0.1250".
    const bool fine = std::fabs(r * 100 - std::round(r * 100)) > 1e-6;
    return xb::strNum(r, 10, fine ? 4 : 2);
}
std::string trimNum(double x, int dec) { return xb::alltrim(xb::strNum(x, 20, dec)); }

// An existing variable is overwritten in place; only a missing one is declared public.
void put(const std::string& name, const std::string& value) {
    if (Value* slot = xb::findMemvar(name))
        *slot = Value::str(value);
    else
        xb::declarePublic(name, Value::str(value));
}

Row currentRow() {
    Row r;
    // Fields are numbered from 1; the row maps each field name of the selected area to its value
    // in the current record.
    for (int i = 1; i <= xb::fieldCount(); ++i) r[xb::fieldName(i)] = xb::fieldGet(i);
    return r;
}

// Only the aliases this object opened are closed; tables the caller already had open are left
// open.
Tables::~Tables() {
    areas::Keep keep;
    for (const std::string& a : opened_)
        if (keep.select(a)) xb::dbCloseArea();
}

// Returns false only when the index cannot be set or the table cannot be opened; opened_ records
// just the tables opened here, for the destructor.
bool Tables::need(const std::string& alias, const std::string& index) {
    areas::Keep keep;
    const std::string dir = folders::xdi() + "\\";
    if (xb::areaOf(alias) != 0) {
        // A table set may hold it without its index: the index is added (and stays the
        // controlling order) for the seeks here and the routines called from here.
        areas::select(alias);
        return xb::ordCount() > 0 || xb::dbSetIndex(dir + index);
    }
    if (!openTable(0, dir + alias, alias, {dir + index}, true)) return false;
    opened_.push_back(alias);
    return true;
}

// An empty row covers both an alias that is not open and a key that is not found.
Row Tables::seek(const std::string& alias, const std::string& keyExpr, const std::string& key) {
    areas::Keep keep;
    if (!keep.select(alias)) return {};
    SETORDER(keyExpr);
    if (!xb::dbSeek(Value::str(key), 0)) return {};
    return currentRow();
}

// Sales bills are in btemp, purchase bills in pbtemp, both found by BBN on the trimmed SBBN; no
// record means no change.
void advancePrintCounter(bool sale) {
    areas::Keep keep;
    if (!keep.select(sale ? "btemp" : "pbtemp")) return;
    SETORDER("BBN");
    if (!xb::dbSeek(Value::str(xb::alltrim(rs::SBBN.text())), 0)) return;
    RECLOCK();
    const std::string was = xb::fieldGet("PFLAG").s();
    const char c = was.empty() ? ' ' : was[0];
    // "A" through "Y" step to the next letter and "Z" stays "Z"; blank or any other character
    // starts at "A".
    const char next = c >= 'A' && c < 'Z' ? char(c + 1) : c == 'Z' ? 'Z' : 'A';
    xb::fieldPut("PFLAG", Value::str(std::string(1, next)));
    if (xb::alltrim(rs::MVL0.text()) == "A") {
        const std::time_t now = std::time(nullptr);
        std::tm tm{};
        localtime_r(&now, &tm);
        // "HH:MM" takes five characters plus the terminator, within the eight of the buffer.
        char hm[8];
        std::snprintf(hm, sizeof hm, "%02d:%02d", tm.tm_hour, tm.tm_min);
        xb::fieldPut("TIME2", Value::str(hm));
        if (xb::fieldGet("BCS").s() == "2") xb::fieldPut("BCS", Value::str("1"));
    }
    // The write is committed before the lock is released.
    xb::dbCommit();
    UN_LOCK();
}

}  // namespace kx::billrows
