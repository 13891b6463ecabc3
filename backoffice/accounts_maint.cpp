// Account maintenance of the open firm: codes moved and merged in every table, coded lists merged,
// accounts recalled, removed and given another account's fields.
#include "backoffice/accounts_maint.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>

#include "core/copies.h"
#include "core/fields.h"
#include "core/folders.h"
#include "core/formulas_areas.h"
#include "core/inuse.h"
#include "core/locking.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/taxheads.h"
#include "core/workareas.h"
#include "masters/chargeheads.h"
#include "runtime/dbf/dbf.h"
#include "runtime/sys/files.h"
#include "runtime/term/keys.h"
#include "runtime/term/screen.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "runtime/vars/procs.h"
#include "select/selmenu.h"
#include "ui/browse.h"
#include "ui/pickers.h"
#include "ui/picklist.h"
#include "ui/ui.h"

namespace kx {

using xb::Value;

namespace {

// The refusal `otherCopiesRefusal` returns when another copy or another LAN node holds the open
// firm.
constexpr const char* kOtherCopies = "Other copies are running: close them first";

// The group letter is the first character of a code. An empty code gives ' ', which matches none
// of the group letters tested below.
char groupOf(std::string_view code) { return code.empty() ? ' ' : code[0]; }

// Rewrites, row by row under the table's lock, every live row of the table whose field holds the
// code from (with prefix, begins with it); each such row is handed to change (the table selected,
// standing on it). Returns the rows changed. The table is opened with its first index when no area
// holds it.
int rewriteRows(const char* alias, const char* index, const char* field, const std::string& from,
                const std::function<void()>& change, bool prefix = false) {
    areas::OpenIfNeeded open(alias, index);
    areas::Keep keep;
    // No rows change when the table cannot be selected or has no such field.
    if (!keep.select(alias) || xb::fieldPos(field) == 0) return 0;
    const int order = xb::indexOrd();
    // The walk runs in record order, so rewriting an indexed field cannot move the current row
    // within the walk and make it skip or revisit rows.
    xb::dbSetOrder(0);
    FILELOCK();
    int n = 0;
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        // The untrimmed field must begin with from. Without prefix, the trimmed field must also
        // equal it exactly, so with prefix a CA2 that starts with the code and goes on still
        // matches.
        if (xb::deleted() || xb::left(ftext(field), from.size()) != from || (!prefix && ftextTrim(field) != from))
            continue;
        change();
        ++n;
    }
    xb::dbCommit();
    UN_LOCK();
    // The caller's index order is put back after the commit and unlock.
    xb::dbSetOrder(order);
    return n;
}
// Sets the field to the code to on every live row holding exactly from, and returns how many rows
// changed.
int renameIn(const char* alias, const char* index, const char* field, const std::string& from, const std::string& to) {
    return rewriteRows(alias, index, field, from, [&] { xb::fieldPut(field, Value::str(to)); });
}

// The posting lines of the account in trans: its code, and when it becomes a goods account a line
// of voucher kind "0" turns into a purchase ("2", a debit) or sales ("1", a credit) line.
void renameTrans(const std::string& from, const std::string& to) {
    rewriteRows("trans", "tce", "TCE", from, [&] {
        xb::fieldPut("TCE", Value::str(to));
        // For example, a kind "0" line with TAT -50 moving to a G code becomes "2". Codes of other
        // groups keep their kind.
        if (groupOf(to) == 'G' && ftext("TTE") == "0") xb::fieldPut("TTE", Value::str(fnum("TAT") < 0 ? "2" : "1"));
    });
}

// The day (cash1) and month (cash2) totals of the account move to the code to; with merge, a row
// whose kind and date the code to already has is added into that row and freed.
void moveTotals(const char* alias, const char* index, const std::string& from, const std::string& to, bool merge) {
    areas::OpenIfNeeded open(alias, index);
    areas::Keep keep;
    if (!keep.select(alias)) return;
    const int order = xb::indexOrd();
    xb::dbSetOrder(0);
    FILELOCK();
    // If the code to has two live rows of one kind and date, the later record wins, and only that
    // one receives merged amounts.
    std::map<std::string, uint32_t> ofTo;  // kind + date -> record of the code to
    std::vector<uint32_t> ofFrom;
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        if (xb::deleted()) continue;
        if (ftextTrim("CDE") == to) ofTo[ftext("CTE") + ftext("DTE")] = xb::recNo();
        if (ftextTrim("CDE") == from) ofFrom.push_back(xb::recNo());
    }
    // The rows of from are collected first and changed afterwards, so renaming CDE never disturbs
    // the scan that finds them.
    for (uint32_t r : ofFrom) {
        xb::dbGoTo(r);
        // Without merge, every row of from is simply renamed, even where to already has a row of
        // the same kind and date.
        const auto same = merge ? ofTo.find(ftext("CTE") + ftext("DTE")) : ofTo.end();
        if (same == ofTo.end()) {
            xb::fieldPut("CDE", Value::str(to));
            continue;
        }
        // Every numeric field of the freed row is carried over, not only amount fields.
        std::vector<std::pair<int, double>> amounts;
        for (int i = 1; i <= xb::fieldCount(); ++i)
            if (xb::fieldGet(i).isNum()) amounts.emplace_back(i, xb::fieldGet(i).n());
        // The freed row's code is overwritten before it is deleted, so that the deleted row no
        // longer carries from.
        xb::fieldPut("CDE", Value::str("00000"));
        xb::dbDelete();
        xb::dbGoTo(same->second);
        // Each numeric field of the surviving row gains the freed row's value, rounded to 2
        // places: 100.25 plus 20.10 stores 120.35.
        for (const auto& [i, v] : amounts) xb::fieldPut(i, Value::num(areas::round(xb::fieldGet(i).n() + v, 2), 2));
    }
    xb::dbCommit();
    UN_LOCK();
    xb::dbSetOrder(order);
}

}  // namespace

// True only when the row found in master order 1 carries exactly this code. master is left
// selected and standing on that row, which callers then read, lock and write.
bool onAccount(const std::string& code) {
    xb::dbSelectArea(std::string_view("master"));
    xb::dbSetOrder(1);
    return xb::dbSeek(Value::str(xb::padr(code, 5)), 0) && ftextTrim("MCE") == code;
}

// Deletes the live account of the code (its code kept, so that it can be recalled) and its party
// row of customer, each under its record lock.
void dropAccount(const std::string& code) {
    // customer keys its rows by CCC where master uses MCE. A table that cannot be selected, or
    // lacks the code, is skipped.
    for (const char* table : {"master", "customer"}) {
        areas::Keep keep;
        if (!keep.select(table)) continue;
        xb::dbSetOrder(1);
        if (!xb::dbSeek(Value::str(xb::padr(code, 5)), 0) ||
            ftextTrim(std::string(table) == "master" ? "MCE" : "CCC") != code)
            continue;
        RECLOCK();
        xb::dbDelete();
        xb::dbCommit();
        UN_LOCK();
    }
}

namespace {

// Reads the leading decimal digits; "Z007" gives 0 because strtol stops at the letter.
long numberOf(std::string_view digits) { return std::strtol(std::string(digits).c_str(), nullptr, 10); }

}  // namespace

// Refuses when a live local copy names the same firm (compared trimmed). Otherwise it refuses when
// the sysmain row "u0" lists this firm in MCN3 and, in MCN2, any non-empty node other than this
// one. Returns "" when neither holds.
std::string otherCopiesRefusal() {
    const std::string firm = xb::alltrim(rs::XVN.text());
    for (const CopyEntry& c : otherCopies())
        if (c.live && xb::alltrim(c.firm) == firm) return kOtherCopies;
    // A LAN node: the register lists another node while the firm is in use.
    bool other = false;
    onFirmRow([] {});
    {
        areas::Keep keep;
        // The register is tried under the alias "sysmain", then "SYSMAIN". If neither can be
        // selected, no LAN check is made.
        if (keep.select("sysmain") || areas::select("SYSMAIN")) {
            const int order = xb::indexOrd();
            xb::dbSetOrder(1);
            if (xb::dbSeek(Value::str("u0"), 0) && inUseHas(ftext("MCN3"), firm))
                for (const std::string& node : inUseEntries(ftext("MCN2")))
                    if (!node.empty() && node != nodeNumber()) other = true;
            xb::dbSetOrder(order);
        }
    }
    return other ? kOtherCopies : std::string();
}

// Groups M and L take the group letter plus 4 digits (0001 to 9999); other groups take the letter
// plus "Z" plus 3 digits (001 to 999). For n = 7, tail "10007" gives "M0007" or "GZ007". The first
// code master lacks is returned, or "" when all are taken.
std::string nextCodeInGroup(char group) {
    areas::OpenIfNeeded open("master", "mce");
    areas::Keep keep;
    const bool numbered = group == 'M' || group == 'L';
    for (long n = 1; n < (numbered ? 10000 : 1000); ++n) {
        const std::string tail = std::to_string(10000 + n);
        const std::string code = std::string(1, group) + (numbered ? tail.substr(1) : "Z" + tail.substr(2));
        keep.select("master");
        xb::dbSetOrder(1);
        if (!xb::dbSeek(Value::str(code), 0)) return code;
    }
    return {};
}

std::string moveAccountToGroup(std::string_view codeArg, char group, std::string* newCode) {
    const std::string from = xb::alltrim(codeArg);
    areas::OpenIfNeeded open("master", "mce"), cust("customer", "ccc");
    areas::Keep keep;
    keep.select("master");
    // Refused cases: ACASH, EZ100, an account master lacks, a goods account leaving group G, and a
    // move into its own group.
    if (from == "ACASH" || from == "EZ100" || !onAccount(from) || (groupOf(from) == 'G' && group != 'G') ||
        groupOf(from) == group)
        return "Invalid group change:";
    const std::string to = nextCodeInGroup(group);
    if (to.empty()) return "Invalid group change:";
    WARN(23, "Transfering account in new group:" + ftextTrim("MNE"));
    // Every table naming the code is renamed before master. This keeps the master row findable
    // under from at the final onAccount.
    renameTrans(from, to);
    moveTotals("cash1", "cde1", from, to, false);
    moveTotals("cash2", "cde2", from, to, false);
    renameIn("btemp", "bbn1", "BSC", from, to);
    renameIn("pbtemp", "pbbn1", "BSC", from, to);
    renameIn("forms", "fbn", "FPC", from, to);
    renameIn("customer", "ccc", "CCC", from, to);
    // Only goods accounts are named by BGC in bills and pbills, and by IGC in product. The product
    // index follows MVL.
    if (group == 'G') {
        renameIn("bills", "bbn", "BGC", from, to);
        renameIn("pbills", "pbbn", "BGC", from, to);
        renameIn("product", rs::MVL.text() == "K" ? "kiic" : "xiic", "IGC", from, to);
    }
    if (group == 'T')
        for (const char* t : {"bills", "pbills"}) {
            const char* idx = std::string(t) == "bills" ? "bbn" : "pbbn";
            renameIn(t, idx, "BTC", from, to);
            renameIn(t, idx, "BTC1", from, to);
        }
    renameIn("nara1", "nara1", "BGC", from, to);
    // A T account is also named in the first 5 characters of other accounts' CA2. Those rows keep
    // the rest of CA2 and take the new code.
    if (group == 'T')
        rewriteRows(
            "master", "mce", "CA2", from, [&] { xb::fieldPut("CA2", Value::str(to + ftext("CA2").substr(5))); }, true);
    keep.select("master");
    if (onAccount(from)) {
        RECLOCK();
        xb::fieldPut("MCE", Value::str(to));
        // SCHN is the group's character code less 47: '0' (48) gives 1 and 'G' (71) gives 24.
        xb::fieldPut("SCHN", Value::num(double(static_cast<unsigned char>(group)) - 47));
        // ACCN takes the 4-digit tail when it is above 1000, else the last 3 digits. "M1234" gives
        // 1234; "GZ007" gives four = 0, so 7.
        const long four = numberOf(to.substr(1)), three = numberOf(to.substr(2));
        xb::fieldPut("ACCN", Value::num(double(four > 1000 ? four : three)));
        xb::dbCommit();
        UN_LOCK();
    }
    if (newCode) *newCode = to;
    return {};
}

// Returns "" when from may be merged into to. The codes ACASH, EZ100 and TZ006, and a merge into
// itself, are refused; both codes must be live in master. An account of group G, T, V, D or 0 may
// only merge within its own group.
std::string mergeRefusal(std::string_view fromArg, std::string_view toArg) {
    const std::string from = xb::alltrim(fromArg), to = xb::alltrim(toArg);
    if (from == "ACASH" || from == "EZ100" || from == "TZ006" || from == to) return "Not a changeable a/c code";
    areas::OpenIfNeeded open("master", "mce");
    areas::Keep keep;
    keep.select("master");
    if (!onAccount(from) || !onAccount(to)) return "Such a/c code does not exists";
    if (std::string("GTVD0").find(groupOf(from)) != std::string::npos && groupOf(to) != groupOf(from))
        return "Invalid group change:";
    return {};
}

std::string mergeAccounts(std::string_view fromArg, std::string_view toArg) {
    if (std::string why = mergeRefusal(fromArg, toArg); !why.empty()) return why;
    const std::string from = xb::alltrim(fromArg), to = xb::alltrim(toArg);
    areas::OpenIfNeeded open("master", "mce"), cust("customer", "ccc");
    areas::Keep keep;
    keep.select("master");
    // This positions master on from so that its name and balances can be read before anything
    // moves.
    onAccount(from);
    WARN(23, "Transfering account in new group:" + ftextTrim("MNE"));
    // from's opening and closing balances are kept here, because dropAccount deletes its row. They
    // are added to to at the end.
    const double mob = fnum("MOB"), mcb = fnum("MCB");
    // Totals merge with the kind-and-date matching, so to never ends with two rows for one day or
    // month.
    moveTotals("cash1", "cde1", from, to, true);
    moveTotals("cash2", "cde2", from, to, true);
    renameTrans(from, to);
    renameIn("btemp", "bbn1", "BSC", from, to);
    renameIn("pbtemp", "pbbn1", "BSC", from, to);
    renameIn("forms", "fbn", "FPC", from, to);
    const char g = groupOf(to);
    for (const char* t : {"bills", "pbills"}) {
        const char* idx = std::string(t) == "bills" ? "bbn" : "pbbn";
        if (g == 'G') renameIn(t, idx, "BGC", from, to);
        if (g == 'T') {
            renameIn(t, idx, "BTC", from, to);
            renameIn(t, idx, "BTC1", from, to);
        }
    }
    // Group '0' accounts are the stock accounts. Only goods accounts (group G) name them inside
    // CA2, and godown names them in GSH.
    if (g == '0') {
        // The stock account goods accounts name in characters 12-16 of CA2, and the godown rows.
        areas::Keep inner;
        if (inner.select("master")) {
            xb::dbSetOrder(0);
            FILELOCK();
            for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
                // CA2 is padded to 35 characters so the slices below never run short. Index 11 for
                // 5 characters is characters 12 to 16.
                const std::string ca2 = xb::padr(ftext("CA2"), 35);
                if (!xb::deleted() && groupOf(ftext("MCE")) == 'G' && xb::alltrim(ca2.substr(11, 5)) == from)
                    xb::fieldPut("CA2", Value::str(ca2.substr(0, 11) + xb::padr(to, 5) + ca2.substr(16)));
            }
            xb::dbCommit();
            UN_LOCK();
        }
        renameIn("godown", "gde", "GSH", from, to);
    }
    renameIn("nara1", "nara1", "BGC", from, to);
    // The old account goes with its party row; the survivor carries both openings and balances.
    dropAccount(from);
    keep.select("master");
    if (onAccount(to)) {
        RECLOCK();
        // Both sums are rounded to 2 places, so to carries the two accounts' openings and closing
        // balances together.
        xb::fieldPut("MOB", Value::num(areas::round(fnum("MOB") + mob, 2), 2));
        xb::fieldPut("MCB", Value::num(areas::round(fnum("MCB") + mcb, 2), 2));
        xb::dbCommit();
        UN_LOCK();
    }
    return {};
}

// The code must be exactly 5 characters once trimmed. A code already live in master cannot be
// recalled over.
std::string recallAccount(std::string_view codeArg) {
    const std::string code = xb::alltrim(codeArg);
    areas::OpenIfNeeded open("master", "mce");
    areas::Keep keep;
    if (code.size() != 5 || !keep.select("master")) return "Such a/c code does not exists";
    if (onAccount(code)) return "A/c code " + code + " already exists,recalling can't be possible";
    // Deleted rows are made visible for the walk, so the deleted account can be found.
    DeletedVisible all;
    xb::dbSetOrder(0);
    // Only the first deleted row with the code is recalled. Any later deleted rows of the same
    // code stay deleted.
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        if (!xb::deleted() || ftextTrim("MCE") != code) continue;
        RECLOCK();
        xb::dbRecall();
        xb::dbCommit();
        UN_LOCK();
        return {};
    }
    return "Such a/c code does not exists";
}

namespace {

// Merges the coded-list row from into to (both of the kind, in table): moves what names it, then
// deletes the row of from.
std::string mergeListRows(const char* table, const char* index, char kind, const std::string& from,
                          const std::string& to, const char* same, const std::function<void()>& move) {
    // Both codes must begin, uppercased, with the list's kind letter; an empty code is refused.
    // Identical codes return the caller's message instead.
    if (from.empty() || to.empty() || xb::upper(from)[0] != kind || xb::upper(to)[0] != kind) return " Invalid name";
    if (from == to) return same;
    areas::OpenIfNeeded open(table, index);
    areas::Keep keep;
    if (!keep.select(table)) return "Such godown/shop/barnch name does not exists";
    xb::dbSetOrder(1);
    const Value fromKey = Value::str(xb::padr(from, 5)), toKey = Value::str(xb::padr(to, 5));
    // to is sought only to prove it exists. from is sought last, so the table stands on the row to
    // be deleted; its record is kept because move reselects areas.
    if (!xb::dbSeek(toKey, 0) || !xb::dbSeek(fromKey, 0)) return "Such godown/shop/barnch name does not exists";
    const uint32_t rec = xb::recNo();
    move();
    // The list table is selected again and the saved row found, since move left other areas
    // selected and positioned.
    keep.select(table);
    xb::dbGoTo(rec);
    RECLOCK();
    xb::dbDelete();
    xb::dbCommit();
    UN_LOCK();
    return {};
}

}  // namespace

std::string mergeGodowns(std::string_view fromArg, std::string_view toArg) {
    const std::string from = xb::upper(xb::alltrim(fromArg)), to = xb::upper(xb::alltrim(toArg));
    // With MVL "K" the godown is named in GOD, otherwise in BED. The same field is renamed in
    // bills, pbills and godown.
    const char* field = xb::upper(xb::alltrim(rs::MVL.text())) == "K" ? "GOD" : "BED";
    return mergeListRows("area1", "ace1", 'D', from, to, "Invalid godown name ", [&] {
        renameIn("bills", "bbn", field, from, to);
        renameIn("pbills", "pbbn", field, from, to);
        renameIn("godown", "gde", field, from, to);
    });
}

std::string mergeAreas(std::string_view fromArg, std::string_view toArg) {
    const std::string from = xb::upper(xb::alltrim(fromArg)), to = xb::upper(xb::alltrim(toArg));
    // Areas are rows of kind '0' in area, and accounts name them in CA3 of master.
    return mergeListRows("area", "ace", '0', from, to, " Invalid area name ",
                         [&] { renameIn("master", "mce", "CA3", from, to); });
}

std::vector<std::string> removeIdleAccounts(const std::vector<std::string>& codes) {
    std::vector<std::string> kept;
    areas::OpenIfNeeded open("master", "mce"), cust("customer", "ccc");
    areas::Keep keep;
    const Value d1 = rs::DATE1.value(), d2 = rs::DATE2.value();
    // The period is taken from DATE1 and DATE2 as yyyymmdd. It is "" when a date is unset or zero.
    const std::string first = d1.isDate() && d1.j() ? xb::dateToDtos(d1.j()) : std::string();
    const std::string last = d2.isDate() && d2.j() ? xb::dateToDtos(d2.j()) : std::string();
    for (const std::string& code : codes) {
        // Codes starting with G, E, T, 0 or 2, and empty codes, are never removed; codes master
        // lacks are skipped silently.
        if (code.empty() || std::string("GET02").find(code[0]) != std::string::npos) continue;
        keep.select("master");
        if (!onAccount(code)) continue;
        // Any answer other than "N" keeps the account and adds "name:CA2 not removed" to the
        // returned list. An "N" account goes with its party row.
        if (CHKTRANS(code, true, first, last) != "N") {
            kept.push_back(ftextTrim("MNE") + ":" + ftextTrim("CA2") + " not removed");
            continue;
        }
        dropAccount(code);
    }
    return kept;
}

std::vector<std::pair<std::string, std::string>> copyableFields() {
    std::vector<std::pair<std::string, std::string>> out;
    areas::OpenIfNeeded open("master", "mce"), cust("customer", "ccc");
    // Fields come from the screen "jjd0A". A "B->" prefix marks a field of the party row in
    // customer.
    for (const ScreenField& f : screenFields("jjd0A")) {
        std::string name = xb::upper(xb::alltrim(f.name));
        const bool party = name.rfind("B->", 0) == 0;
        const std::string bare = party ? name.substr(3) : name;
        // The code and the two balances are never offered for copying.
        if (bare.empty() || bare == "MCE" || bare == "MOB" || bare == "MCB") continue;
        bool plain = true;
        for (char c : bare) plain = plain && (std::isalnum(static_cast<unsigned char>(c)) || c == '_');
        // Names with anything but letters, digits and underscore are skipped. A field the table
        // does not hold is skipped as well.
        if (!plain) continue;
        areas::Keep keep;
        if (!keep.select(party ? "customer" : "master") || xb::fieldPos(bare) == 0) continue;
        // Each pair is the screen caption and the uppercased field name, with its "B->" prefix
        // kept.
        out.emplace_back(f.caption, name);
    }
    return out;
}

void copyAccountFields(std::string_view baseArg, const std::vector<std::string>& targets,
                       const std::vector<std::string>& fields) {
    const std::string base = xb::alltrim(baseArg);
    areas::OpenIfNeeded open("master", "mce"), cust("customer", "ccc");
    areas::Keep keep;
    // The base account's values, read once.
    std::vector<std::pair<std::string, Value>> values;  // field (with "B->" for the party row), value
    auto seekParty = [](const std::string& code) {
        xb::dbSelectArea(std::string_view("customer"));
        xb::dbSetOrder(1);
        return xb::dbSeek(Value::str(xb::padr(code, 5)), 0) && ftextTrim("CCC") == code;
    };
    keep.select("master");
    keep.keepAlias("customer");
    // Nothing is copied when the base account is not live in master.
    if (!onAccount(base)) return;
    for (const std::string& f : fields)
        if (f.rfind("B->", 0) != 0) values.emplace_back(f, xb::fieldGet(f));
    if (seekParty(base))
        for (const std::string& f : fields)
            if (f.rfind("B->", 0) == 0) values.emplace_back(f, xb::fieldGet(f.substr(3)));
    for (const std::string& code : targets) {
        // The base is never written over. A target missing from master or customer has that half
        // skipped.
        if (code == base) continue;
        if (onAccount(code)) {
            // Each target's master row and party row are locked, written and committed separately.
            RECLOCK();
            for (const auto& [f, v] : values)
                if (f.rfind("B->", 0) != 0) xb::fieldPut(f, v);
            xb::dbCommit();
            UN_LOCK();
        }
        if (seekParty(code)) {
            RECLOCK();
            for (const auto& [f, v] : values)
                if (f.rfind("B->", 0) == 0) xb::fieldPut(f.substr(3), v);
            xb::dbCommit();
            UN_LOCK();
        }
    }
}

}  // namespace kx
