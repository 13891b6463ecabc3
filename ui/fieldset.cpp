// Screen field settings of a firm (JUMPER1, FLDLIST) and the routines that put tables back after a
// report or a save (RESTR, ORDR, SAVE_SAL, SAVV).
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

#include <filesystem>

#include "core/fields.h"
#include "core/runstate_firm.h"
#include "core/taxheads.h"
#include "runtime/dbf/dbf.h"
#include "runtime/sys/paths.h"
#include "runtime/value/strings.h"
#include "runtime/vars/procs.h"
#include "ui/browse.h"
#include "ui/ui_internal.h"

namespace kx {

namespace {

using xb::Value;

// A blank folder variable gives "" so files are named relative; otherwise a backslash is added.
std::string folderOf(const xb::Var& var) {
    std::string f = xb::rtrim(var.text());
    return f.empty() ? std::string() : f + "\\";
}

// Opens a table for the life of the guard when it is not open yet (in `area` when that is free,
// else in a free area), and selects the caller's area again at the end.
class TableUse {
public:
    TableUse(std::string_view alias, const std::string& file, const std::string& index, int area)
        : caller_(xb::currentArea()) {
        // A table already open is only selected; opened_ stays false, so the destructor leaves it
        // open.
        if (xb::areaOf(alias) > 0) {
            xb::dbSelectArea(alias);
            ok_ = true;
            return;
        }
        // A missing table (a firm not set up yet) leaves the settings empty.
        std::error_code ec;
        // Both the table and its index must exist; the error_code overloads keep a failing check
        // from throwing.
        if (!std::filesystem::exists(xb::hostPath(file + ".dbf"), ec) ||
            !std::filesystem::exists(xb::hostPath(index + ".ntx"), ec))
            return;
        xb::dbSelectArea(area);
        // With area 0, or an area already in use, dbSelectArea(0) picks the area to open in.
        if (area == 0 || xb::used()) xb::dbSelectArea(0);
        if (xb::dbUseArea(false, file, alias, 1) && xb::used()) {
            opened_ = true;
            // The guard counts as usable only when the index could be set.
            ok_ = xb::dbSetIndex(index);
            xb::dbSetOrder(1);
        }
    }
    // Closes only a table this guard opened, then selects the caller's area again, so the caller's
    // selection survives on every path.
    ~TableUse() {
        if (opened_) xb::dbCloseArea();
        xb::dbSelectArea(caller_);
    }
    TableUse(const TableUse&) = delete;
    TableUse& operator=(const TableUse&) = delete;
    bool ok() const { return ok_; }

private:
    int caller_;
    bool opened_ = false;
    bool ok_ = false;
};

// The 80 setting digits of a screen key from the firm's customer table ("" when no row).
std::string digitRow(std::string_view key, bool fallback) {
    const std::string xdi = folderOf(rs::XDI);
    TableUse cust("customer", xdi + "customer", xdi + "ccc", 2);
    if (!cust.ok()) return {};
    // The digits of a key are CA1, CA2 and CGM joined and cut to 80, one digit per field number;
    // "" when the key is absent.
    auto rowOf = [](std::string_view k) -> std::string {
        if (!xb::dbSeek(Value::str(std::string(k)), 0)) return {};
        return xb::left(ftext("CA1") + ftext("CA2") + ftext("CGM"), 80);
    };
    std::string row = rowOf(key);
    // Without a row of its own the key falls back to the row of its first four characters plus
    // "A": "jjd0B" uses "jjd0A".
    if (row.empty() && fallback) row = rowOf(std::string(xb::left(key, 4)) + "A");
    return row;
}

// The firm's caption of field n of the screen ("" when none).
std::string firmCaption(std::string_view key, int n) {
    const std::string xdi = folderOf(rs::XDI);
    TableUse cust("customer", xdi + "customer", xdi + "ccc", 2);
    if (!cust.ok()) return {};
    // The key is the last three characters of the screen key and a two-digit field number: "jjd0A"
    // and field 7 give "d0A07".
    const std::string k = std::string(xb::right(key, 3)) + (n < 10 ? "0" : "") + std::to_string(n);
    if (!xb::dbSeek(Value::str(k), 0)) return {};
    return xb::rtrim(ftext("CA1"));
}

using FieldRow = ScreenFieldRow;

}  // namespace

std::vector<ScreenFieldRow> screenFieldRows(std::string_view key) {
    std::vector<FieldRow> rows;
    const std::string table = rs::MVL.text() == "A" ? "sys2a" : "sys2k";
    const std::string czdi = folderOf(rs::C_ZDI);
    TableUse menu(table, czdi + table, czdi + "nn", 0);
    if (!menu.ok()) return rows;
    // Characters 3 and 4 of the key plus "A": "jjd0A" gives "d0A"; a key shorter than four
    // characters gives "A".
    const std::string nn = std::string(key.size() >= 4 ? key.substr(2, 2) : std::string_view()) + "A";
    if (!xb::dbSeek(Value::str(nn), 0)) return rows;
    // The rows following the seek are read while NN still matches.
    for (; !xb::eof() && ftext("NN") == nn; xb::dbSkip()) {
        FieldRow f;
        Value nr = xb::fieldGet("NR"), r1 = xb::fieldGet("R1");
        f.nr = nr.isNum() ? int(nr.n()) : 0;
        // A missing or non-positive R1 width counts as 10.
        f.width = r1.isNum() && int(r1.n()) > 0 ? int(r1.n()) : 10;
        f.caption = xb::rtrim(ftext("ND"));
        f.name = xb::alltrim(ftext("ND1"));
        // Only numbers 1 to 80 are kept, matching the 80 digits of digitRow.
        if (f.nr >= 1 && f.nr <= 80) rows.push_back(f);
    }
    return rows;
}

namespace {

// Digit n (1-based) of the row; a position out of range or a non-digit counts as 0.
int digitAt(const std::string& row, int n) {
    if (n < 1 || size_t(n) > row.size()) return 0;
    const char c = row[size_t(n - 1)];
    return c >= '0' && c <= '9' ? c - '0' : 0;
}

}  // namespace

void JUMPER1(std::string_view key, std::vector<int>& settings, std::vector<std::string>& captions) {
    // Existing entries are cleared but the vectors keep their sizes, growing only to reach the
    // highest field number.
    settings.assign(settings.size(), 0);
    captions.assign(captions.size(), std::string());
    const std::string digits = digitRow(key, true);
    for (const FieldRow& f : screenFieldRows(key)) {
        if (settings.size() < size_t(f.nr)) settings.resize(size_t(f.nr), 0);
        if (captions.size() < size_t(f.nr)) captions.resize(size_t(f.nr));
        settings[size_t(f.nr - 1)] = digitAt(digits, f.nr);
        std::string own = firmCaption(key, f.nr);
        // A firm's own caption is cut to the field's width; without one the caption of the field
        // table is used.
        captions[size_t(f.nr - 1)] = own.empty() ? f.caption : xb::left(own, size_t(f.width));
    }
}

void FLDLIST(std::string_view key, std::vector<std::string>& names) {
    // No fallback row is taken here: a screen key without its own row yields no digits, so no
    // names.
    const std::string digits = digitRow(key, false);
    std::vector<FieldRow> rows = screenFieldRows(key);
    // stable_sort keeps table order among rows with the same number.
    std::stable_sort(rows.begin(), rows.end(), [](const FieldRow& a, const FieldRow& b) { return a.nr < b.nr; });
    // Names are appended to what names already holds, only for fields whose setting digit is 5 and
    // that have a name.
    for (const FieldRow& f : rows)
        if (digitAt(digits, f.nr) == 5 && !f.name.empty()) names.push_back(f.name);
}

void RESTR(const std::vector<std::string>& tables, const std::vector<int>& orders,
           const std::vector<uint32_t>& records) {
    // tables, orders and records are matched by index; a table without an order or record at its
    // index simply has that one not set.
    for (size_t i = 0; i < tables.size(); ++i) {
        const std::string name = xb::alltrim(tables[i]);
        if (name.empty() || xb::areaOf(name) == 0) continue;
        xb::dbSelectArea(std::string_view(name));
        if (i < orders.size()) xb::dbSetOrder(orders[i]);
        const std::string up = xb::upper(name);
        // For PBTEMP and TRANS, FLTR is called with "1" after the order is set and before the
        // record is restored.
        if (up == "PBTEMP" || up == "TRANS") FLTR("1", "");
        if (i < records.size()) xb::dbGoTo(records[i]);
    }
}

void ORDR(std::string_view table, std::string_view keyLower) {
    const std::string name = xb::alltrim(table);
    if (name.empty() || xb::areaOf(name) == 0) return;
    xb::dbSelectArea(std::string_view(name));
    const std::string want = xb::lower(keyLower);
    // Tries orders 1 to 7 in turn; when no index key matches case-insensitively, order 7 stays
    // set.
    for (int n = 1; n <= 7; ++n) {
        xb::dbSetOrder(n);
        if (xb::lower(xb::indexKey(n)) == want) return;
    }
}

namespace {
void commitAreas(std::initializer_list<const char*> areas) {
    const int caller = xb::currentArea();
    // sysfirm, when open, is committed first, whatever the list holds.
    if (xb::areaOf("sysfirm") > 0) {
        xb::dbSelectArea(std::string_view("sysfirm"));
        xb::dbCommit();
    }
    for (const char* a : areas) {
        // Entries beginning with a digit are area numbers, others aliases; an alias not open (0)
        // is skipped, as is an area with no table in use.
        const int n = std::isdigit(static_cast<unsigned char>(a[0])) ? std::atoi(a) : xb::areaOf(a);
        if (n <= 0) continue;
        xb::dbSelectArea(n);
        if (xb::used()) xb::dbCommit();
    }
    xb::dbSelectArea(caller);
}
}  // namespace

// An area listed twice is committed twice.
void SAVE_SAL() { commitAreas({"15", "16", "17", "a", "f", "12", "13", "h", "14", "i", "13"}); }

void SAVV() { commitAreas({"15", "16", "17", "a", "h", "12", "19", "13", "f", "g", "19", "14", "i", "20", "13"}); }

}  // namespace kx
