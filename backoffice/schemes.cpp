// Scheme and discount structures: storing a scope.
#include "backoffice/schemes.h"

#include <algorithm>
#include <initializer_list>
#include <set>

#include "core/fields.h"
#include "core/folders.h"
#include "core/locking.h"
#include "core/runstate_firm.h"
#include "core/tables.h"
#include "core/workareas.h"
#include "print/bodies.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"

namespace kx {

namespace {

using xb::Value;

// The key of a freed scheme row (side "0", scope "00000") and of a freed minimum item (ENT 0).
constexpr std::string_view kFreeRow = "000000";
const std::string kFreeItem = xb::strNum(0, 8, 0);

// The scope is trimmed and padded to 5 characters after the side, so side "0" and scope "C12" give
// "0C12  ", the SSC + SCC key order 1 seeks.
std::string scopeKey(std::string_view side, std::string_view scope) {
    return std::string(side) + xb::padr(xb::alltrim(scope), 5);
}

// Frees the rows of side + scope and their minimum items; the caller holds both table locks.
void removeScope(const std::string& key) {
    // The ENT numbers are gathered first, because the rows lose their key as they are freed.
    std::vector<double> ents;
    xb::dbSelectArea(std::string_view("scheme"));
    xb::dbSetOrder(1);
    // Each freed row's SSC and SCC are rewritten to the key "000000" (kFreeRow), so it drops out
    // of key and the next seek finds the next row still under it. The loop ends when none are
    // left.
    while (xb::dbSeek(Value::str(key), 0) && ftext("SSC") + ftext("SCC") == key) {
        ents.push_back(fnum("ENT"));
        xb::fieldPut("SCC", Value::str("00000"));
        xb::fieldPut("SSC", Value::str("0"));
        xb::fieldPut("SIGC", Value::str("00000"));
        xb::dbDelete();
        xb::dbCommit();
    }
    xb::dbSelectArea(std::string_view("scheme0"));
    xb::dbSetOrder(1);
    // Each ENT's minimum items in scheme0 are freed by setting ENT to 0, which moves them out of
    // that ENT's key.
    for (double ent : ents) {
        const std::string k = xb::strNum(ent, 8, 0);
        // Zero is the key freed items carry, so it is never looked up.
        if (k == kFreeItem) continue;
        while (xb::dbSeek(Value::str(k), 0)) {
            xb::fieldPut("ENT", Value::num(0, 0));
            xb::dbDelete();
            xb::dbCommit();
        }
    }
}

// Stands on a freed row of the current table (deleted, first-order key zero) brought back, else on
// a new one; the caller holds the table lock.
void takeFreeRow(std::string_view zero) {
    // DeletedVisible lets the seek reach deleted rows while it is in scope. A deleted row under
    // the zero key is recalled and reused; otherwise a row is appended. The caller then writes the
    // fields it needs.
    DeletedVisible all;
    if (xb::dbSeek(Value::str(std::string(zero)), 0) && xb::deleted())
        xb::dbRecall();
    else
        ADDREC();
}

// The base of new entry numbers: the larger of the last entry and the record count.
double entryBase() {
    // Deleted rows are counted too, so no entry number any row has ever held is handed out again.
    xb::dbSelectArea(std::string_view("scheme"));
    DeletedVisible all;
    double last = 0;
    xb::dbSetOrder(0);
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) last = std::max(last, fnum("ENT"));
    // For example, a last ENT of 40 with 35 records gives a base of 40.
    return std::max(last, static_cast<double>(xb::lastRec()));
}

void writeRowSchemes(const SchemeRow& r, const std::string& side, const std::string& scope, std::string_view name,
                     double base) {
    xb::dbSelectArea(std::string_view("scheme"));
    xb::dbSetOrder(1);
    takeFreeRow(kFreeRow);
    // The entry number is base + record number. Record numbers differ and base is at least every
    // ENT held before, so each row written in a save gets a new number above them all. With base
    // 40, record 12 gets 52.
    const double ent = base + xb::recNo();
    const std::pair<const char*, const std::string*> texts[] = {
        {"SIGF", &r.sigf},   {"SIGC", &r.sigc}, {"SST", &r.sst},       {"SRE1", &r.sre1}, {"FIGC", &r.figc},
        {"FBASE", &r.fbase}, {"SAH", &r.sah},   {"SAN", &r.san},       {"SMV1", &r.smv1}, {"IIN", &r.iin},
        {"SVY", &r.svy},     {"SVY0", &r.svy0}, {"MINCAL", &r.mincal}, {"PER1", &r.per1}, {"PER2", &r.per2}};
    for (const auto& [f, v] : texts) xb::fieldPut(f, Value::str(*v));
    xb::fieldPut("SSC", Value::str(side));
    xb::fieldPut("SCC", Value::str(scope));
    xb::fieldPut("SCN", Value::str(std::string(name)));
    xb::fieldPut("SRE", Value::num(r.sre, 4));
    xb::fieldPut("SMV", Value::num(r.smv, 0));
    xb::fieldPut("LSRE", Value::num(r.lsre, 4));
    xb::fieldPut("SPP", Value::num(r.spp, 0));
    xb::fieldPut("ENT", Value::num(ent, 0));
    xb::dbCommit();
    // A row with a minimum of 0 keeps no minimum items. Otherwise each item becomes one scheme0
    // row under the row's ENT.
    if (r.smv == 0) return;
    xb::dbSelectArea(std::string_view("scheme0"));
    xb::dbSetOrder(1);
    for (const std::string& item : r.items) {
        takeFreeRow(kFreeItem);
        xb::fieldPut("ENT", Value::num(ent, 0));
        xb::fieldPut("SITC", Value::str(item));
        xb::dbCommit();
    }
}

// Holds the table locks of scheme and scheme0 (always taken in that order) for its lifetime.
class ScopeLock {
public:
    ScopeLock() {
        for (const char* t : kTables) {
            xb::dbSelectArea(std::string_view(t));
            FILELOCK();
        }
    }
    ~ScopeLock() {
        for (const char* t : kTables) {
            xb::dbSelectArea(std::string_view(t));
            UN_LOCK();
        }
    }
    ScopeLock(const ScopeLock&) = delete;
    ScopeLock& operator=(const ScopeLock&) = delete;

private:
    // The lock order is fixed, so two saves cannot each hold one table while waiting for the
    // other.
    static constexpr const char* kTables[] = {"scheme", "scheme0"};
};

}  // namespace

bool openSchemeTables() {
    // Each table is opened only if it is not already open: scheme with four indexes, scheme0 with
    // one. False means at least one open failed.
    const std::string folder = folders::xdi() + "\\";
    areas::Keep keep;
    bool ok = true;
    if (xb::areaOf("scheme") == 0)
        ok &= openTable(0, folder + "scheme", "scheme",
                        {folder + "sch1", folder + "sch2", folder + "sch3", folder + "sch4"});
    if (xb::areaOf("scheme0") == 0) ok &= openTable(0, folder + "scheme0", "scheme0", {folder + "ent"});
    return ok;
}

std::vector<SchemeRow> storedScope(std::string_view side, std::string_view scope) {
    std::vector<SchemeRow> out = scopeRows(side, scope);
    // The rows are ordered by description; the sort is stable, so equal descriptions keep their
    // stored order.
    std::stable_sort(out.begin(), out.end(), [](const SchemeRow& a, const SchemeRow& b) { return a.iin < b.iin; });
    return out;
}

void saveSchemeScope(std::string_view side, std::string_view scope, std::string_view name,
                     const std::vector<SchemeRow>& rows) {
    areas::Keep keep;
    keep.keepAlias("scheme");
    keep.keepAlias("scheme0");
    const std::string key = scopeKey(side, scope);
    ScopeLock lock;
    removeScope(key);
    const double base = entryBase();
    for (const SchemeRow& r : rows) writeRowSchemes(r, key.substr(0, 1), key.substr(1), name, base);
}

// The scope RIPRG removes and the one REPO030 lists, as their callers set them.
const xb::Var MSSC{"MSSC"}, MSCC{"MSCC"}, XPARTY{"XPARTY"};

void RIPRG() {
    const Value& side = MSSC.value();
    const Value& scope = MSCC.value();
    // RIPRG does nothing unless its caller has set both MSSC and MSCC to strings.
    if (!side.isStr() || !scope.isStr()) return;
    areas::Keep keep;
    keep.keepAlias("scheme");
    keep.keepAlias("scheme0");
    ScopeLock lock;
    removeScope(scopeKey(xb::alltrim(side.s()), scope.s()));
}

namespace {

using body::setVar;

// Same digit-to-text rule as the screen's pick: a code that is not a listed digit gives "".
std::string pickSchemes(const std::string& code, std::initializer_list<const char*> texts) {
    const size_t i = code.size() == 1 && code[0] >= '0' ? size_t(code[0] - '0') : texts.size();
    return i < texts.size() ? *(texts.begin() + i) : std::string();
}

// The name and address of a scope: its dealer's, else its area's, else the name stored with it.
std::pair<std::string, std::string> scopeParty(const std::string& scope, const std::string& stored) {
    // The scope code is tried first as a dealer, giving the dealer's name and CA1 as the address,
    // then as an area. Failing both, the name stored in the rows is used with no address.
    const std::string dealer = seekText("master", scope, "MNE");
    if (!dealer.empty()) return {dealer, seekText("master", scope, "CA1")};
    const std::string area = seekText("area", scope, "ANE");
    return {area.empty() ? stored : area, {}};
}

}  // namespace

// The structure list: the rows of every scope (XPARTY "ALL") or of one side + scope, scope by
// scope in the list order of their descriptions.
void REPO030() {
    body::Frame frame;
    const Value& which = XPARTY.value();
    // A blank or missing XPARTY lists everything. Otherwise the trimmed key is matched, so XPARTY
    // "0C12" matches the key "0C12  ".
    const std::string selected = which.isStr() ? xb::alltrim(which.s()) : std::string("ALL");
    struct Listed {
        std::string key, name;
        SchemeRow row;
    };
    std::vector<Listed> rows;
    {
        areas::Keep keep;
        if (keep.select("scheme")) {
            keep.keep(xb::currentArea());
            // A set gathers each live scope once, in key order, whatever the order of its rows in
            // the table.
            std::set<std::string> scopes;
            xb::dbSetOrder(1);
            for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
                const std::string key = ftext("SSC") + ftext("SCC");
                if (!xb::deleted() && ftext("SCC") != "00000" && (selected == "ALL" || xb::alltrim(key) == selected))
                    scopes.insert(key);
            }
            for (const std::string& key : scopes) {
                // The scope's name is the SCN of the first row the key finds.
                std::string name = seekText("scheme", key, "SCN");
                for (SchemeRow& r : storedScope(key.substr(0, 1), key.substr(1))) rows.push_back({key, name, r});
            }
        }
    }
    setVar("H001", xb::alltrim(rs::CN.text()));
    setVar("H002", xb::alltrim(rs::CN1.text()));
    setVar("H004", body::printDate());
    frame.header();
    std::string last;
    int serial = 0;
    for (const Listed& l : rows) {
        frame.breakIfFull();
        const SchemeRow& r = l.row;
        // C017 is "Y" only on a scope's first row, and C018 numbers the scopes from 1, so a format
        // can print a scope's heading once.
        const bool first = l.key != last;
        last = l.key;
        if (first) ++serial;
        const auto [name, address] = scopeParty(l.key.substr(1), l.name);
        setVar("C001", name);
        setVar("C002", address);
        setVar("C003", xb::alltrim(l.key.substr(1)));
        setVar("C004", pickSchemes(r.san, {"Cr-Dr note", "Invoices  "}));
        setVar("C005", pickSchemes(r.sigf, {"Item-wise ", "Stock-Group", "Others    ", "Item-Group", "Other-Group"}));
        setVar("C006", r.iin);
        setVar("C007", pickSchemes(r.sst, {"Disc per qty", "Disc percent", "Free item   ", "In bulk unit"}));
        setVar("C008", seekText("master", r.sah, "MNE"));
        setVar("C009", xb::strNum(r.sre, 9, 4));
        setVar("C010", r.sst == "1" ? pickSchemes(r.fbase, {"Base amt", "Sale amt", "Paid amt", "Bill amt"})
                                    : pickSchemes(r.fbase, {"Sold qty", "Paid qty"}));
        setVar("C011", body::slashedDate(r.svy));
        setVar("C012", body::slashedDate(r.svy0));
        setVar("C013", xb::strNum(r.smv, 6, 0));
        setVar("C014", pickSchemes(r.smv1, {"Unit qty", "Amount  ", "Bulk Qty", "Paid amount", "Payment days"}));
        setVar("C015", xb::strNum(r.lsre, 9, 4));
        setVar("C016", xb::strNum(r.spp, 3, 0));
        setVar("C017", first ? "Y" : "N");
        setVar("C018", std::to_string(serial));
        frame.detail();
    }
    frame.footer();
}

namespace {

// Adapts RIPRG as a procedure: it ignores its arguments and returns an empty value.
Value riprgProc(xb::Args&) {
    RIPRG();
    return Value();
}

const xb::ProcDef kSchemeProcDefs[] = {
    {"RIPRG", riprgProc, xb::PROC_NOT_FROM_TEXT},
    {"REPO030", xb::adapt<REPO030>, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

const xb::ProcTable kSchemeProcs = kSchemeProcDefs;

}  // namespace kx
