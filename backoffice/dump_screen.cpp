// The menu modules of the export dump: accounts (EXMAST), items (EXPROD) and orders (EXORDER)
// chosen in a pick list and written with their masters into folder\lot.dbf.
#include <algorithm>
#include <functional>

#include "backoffice/designer_internal.h"
#include "backoffice/dump.h"
#include "backoffice/procs.h"
#include "core/fields.h"
#include "core/folders.h"
#include "core/libstate.h"
#include "core/locking.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/workareas.h"
#include "runtime/dbf/dbf.h"
#include "runtime/sys/files.h"
#include "runtime/term/keys.h"
#include "runtime/term/screen.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "runtime/vars/procs.h"
#include "select/selection.h"
#include "ui/picklist.h"
#include "ui/ui.h"

namespace kx {

using xb::Value;

namespace {

constexpr const char* kPathKey = "epath";

// The last folder and lot of the "epath" row of customer ("C:" and no lot when none).
void lastPlace(std::string& folder, std::string& lot) {
    // Seeks pad this code to five characters, the width the seek key is given here; the same row
    // is found by lastPlace and written by keepPlace.
    folder = "C:";
    lot.clear();
    // CA4 holds the folder in its first 15 characters and the lot after them. For example,
    // "C:\EXP" padded to 15 followed by "LOT1" gives folder "C:\EXP" and lot "LOT1".
    const std::string ca4 = seekText("customer", xb::padr(kPathKey, 5), "CA4");
    // A blank folder part keeps the defaults "C:" and no lot, even when a lot follows it.
    if (xb::alltrim(ca4.substr(0, std::min<size_t>(15, ca4.size()))).empty()) return;
    folder = xb::alltrim(ca4.substr(0, 15));
    lot = ca4.size() > 15 ? xb::alltrim(ca4.substr(15)) : std::string();
}

// Keeps folder and lot in the "epath" row, made when missing.
void keepPlace(const std::string& folder, const std::string& lot) {
    // Opens customer on the ccc index when it is not already open.
    areas::OpenIfNeeded open("customer", "ccc");
    areas::Keep keep;
    if (!keep.select("customer")) return;
    keep.keep(xb::currentArea());
    SETORDER("CCC");
    // On a seek miss a row is added and given the key, otherwise the found row is locked. Both
    // paths reach the commit and UN_LOCK.
    if (!xb::dbSeek(Value::str(xb::padr(kPathKey, 5)), 0)) {
        ADDREC();
        xb::fieldPut("CCC", Value::str(kPathKey));
    } else {
        RECLOCK();
    }
    // The folder is cut or padded to exactly 15 characters, so lastPlace's split at 15 finds the
    // lot again.
    xb::fieldPut("CA4", Value::str(xb::padr(xb::left(folder, 15), 15) + lot));
    xb::dbCommit();
    UN_LOCK();
}

// The questions shared by the three exports: the first (letters or date), the folder, the lot
// and "Confirm entries". False after Esc.
struct Place {
    std::string folder, lot, target;
};
// Runs a four-field form: field 0 is the caller's question, then folder, lot and confirmation. The
// defaults come from the last place kept. p is filled only once the lot is accepted.
bool askPlace(const std::string& folderPrompt, const std::function<int()>& first, Place& p) {
    std::string folder, lot;
    lastPlace(folder, lot);
    // The folder is edited at width 30 and the lot at width 8.
    Value folderV = Value::str(xb::padr(folder, 30)), lotV = Value::str(xb::padr(lot, 8));
    Value confirm = Value::str("Y");
    BOX(8, 0, 14, 79);
    return designer::runForm(4, [&](int field) -> int {
        switch (field) {
        case 0:
            return first();
        case 1:
            return designer::askField(
                10, "Folder   :", folderPrompt, folderV, "@S30",
                [](const Value& v) { return xb::alltrim(v.s()).empty(); }, "Invalid folder name");
        case 2:
            // Loops so that declining the overwrite asks for the lot again. Any askField result
            // other than 1 is passed straight back to the form.
            for (;;) {
                const int r = designer::askField(
                    11, "Lot name :", "Enter lot name of data group to be exported,Only numerals+alphabets allowed",
                    lotV, "x", [](const Value& v) { return !dump::lotNameOk(xb::alltrim(v.s())); },
                    "Invalid file name");
                if (r != 1) return r;
                p.folder = xb::alltrim(folderV.s());
                while (p.folder.size() > 2 && p.folder.back() == '\\') p.folder.pop_back();
                p.lot = xb::alltrim(lotV.s());
                p.target = p.folder + "\\" + p.lot + ".dbf";
                // An existing dump is replaced only after Y; else the lot is asked again.
                if (!xb::fileExists(p.target) || designer::confirmed("File already exists,Press <Y> to overwrite"))
                    return 1;
            }
        // Field 3: only "Y" passes.
        default:
            return designer::askField(
                12, "Confirm entries:", "Confirm entries", confirm, "@!",
                [](const Value& v) { return xb::alltrim(v.s()) != "Y"; }, "Press <Y> to confirm");
        }
    });
}

// The records picked in the window of code (all of the table, or the marked ones): their record
// numbers. False after Esc.
bool pickRecordsDumpScreen(const char* table, const std::string& code, const std::string& start,
                           std::vector<uint32_t>& recs) {
    // The window is run on table with pick code and starting text. When it reports "all", every
    // undeleted record of the table is taken. Otherwise the marked records are read from vcash2,
    // where each row with NU above zero gives one record number.
    recs.clear();
    areas::Keep keep;
    if (!keep.select(table)) return false;
    keep.keep(xb::currentArea());
    // vcash2 must open before the window runs; if it cannot, the pick fails like Esc.
    if (!openVcash2()) return false;
    xb::dbSelectArea(std::string_view(table));
    WindCall w;
    w.fl = code;
    w.ystart = start;
    WIND(w);
    // Esc leaves recs empty.
    if (w.k == xb::K_ESC) return false;
    if (w.alll) {
        xb::dbSelectArea(std::string_view(table));
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (!xb::deleted()) recs.push_back(xb::recNo());
        return true;
    }
    if (keep.select("vcash2"))
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (fnum("NU") > 0) recs.push_back(uint32_t(fnum("NU")));
    return true;
}

// Writes the dump of the picked records: each through its exporter, then the masters and
// structures; the dump replaces the target only when whole.
void writeDump(const Place& p, const char* table, const char* keyField, const std::vector<uint32_t>& recs,
               const std::function<bool(const std::string&, std::vector<std::string>&)>& exporter) {
    // With nothing picked no dump is started and the saved place is left as it was.
    if (recs.empty()) {
        BWARN(23, "No record selected");
        return;
    }
    // The keys first: an exporter moves the table.
    std::vector<std::string> keys;
    {
        areas::Keep keep;
        if (!keep.select(table)) return;
        keep.keep(xb::currentArea());
        // Record numbers that now point past the end or at a deleted record are skipped. Equal
        // keys are exported once, in the order first met.
        for (uint32_t r : recs) {
            xb::dbGoTo(r);
            if (xb::eof() || xb::deleted()) continue;
            const std::string k = ftextTrim(keyField);
            if (std::find(keys.begin(), keys.end(), k) == keys.end()) keys.push_back(k);
        }
    }
    // The place is kept before the dump is opened, so it is saved even when opening fails.
    keepPlace(p.folder, p.lot);
    // While w lives it is the current dump the exporters write into. Leaving this function before
    // finish drops the unfinished file and leaves the target as it was.
    dump::Writer w(dump::loadDictionary());
    std::string why;
    if (!w.open(p.target, &why)) {
        BWARN(23, why);
        return;
    }
    std::vector<std::string> tables;
    int n = 0;
    // tables accumulates across all exporters so masters() can write each table's structure. n
    // counts only exporters that returned true, so keys not found are not reported.
    for (const std::string& k : keys)
        if (exporter(k, tables)) ++n;
    w.masters(tables);
    if (!w.finish(&why)) {
        BWARN(23, why);
        return;
    }
    BWARN(23, "Exported " + std::to_string(n) + " record(s) to " + p.target);
}

// Shared by the account and item exports: items picks the product table, key IIC and EXPROD1,
// otherwise master, MCE and EXMAST1.
void exportMasters(bool items) {
    areas::OpenIfNeeded master("master", "mce", "mne"), customer("customer", "ccc");
    // An edition letter of K selects the kiic index instead of xiic.
    const bool k = xb::upper(xb::left(rs::MVL.text(), 1)) == "K";
    // Tested before opening, so the extra index below is set only when this call opened product.
    const bool productOpen = xb::areaOf("product") > 0;
    areas::OpenIfNeeded product("product", k ? "kiic" : "xiic", "xiin");
    if (!productOpen) {
        // The item list runs on the second name in edition A: its index is the third.
        areas::Keep keep;
        const std::string xdi = folders::xdi();
        if (keep.select("product")) xb::dbSetIndex((xdi.empty() ? std::string() : xdi + "\\") + "xiin1");
    }
    areas::OpenIfNeeded area("area", "ace"), area1("area1", "ace1");
    // Ten blanks: an empty start lets the window begin at the top of its order.
    Value letters = Value::str(std::string(10, ' '));
    Place p;
    xb::clearArea(1, 0, 22, xb::kCols - 1);
    if (!askPlace(
            items ? "Enter path or folder where product master to be exported"
                  : "Enter path or folder where account's master to be exported",
            [&] {
                return designer::askField(9, "Starting letters:", "Enter starting letters  for selection", letters,
                                          "@!");
            },
            p))
        return;
    std::vector<uint32_t> recs;
    // "5" and "2X" are the window codes for the item and account lists.
    if (!pickRecordsDumpScreen(items ? "product" : "master", items ? "5" : "2X", xb::alltrim(letters.s()), recs))
        return;
    if (items)
        writeDump(p, "product", "IIC", recs,
                  [](const std::string& c, std::vector<std::string>& t) { return EXPROD1(c, t); });
    else
        writeDump(p, "master", "MCE", recs,
                  [](const std::string& c, std::vector<std::string>& t) { return EXMAST1(c, t); });
}

// The order kinds: menu text, table.
struct DumpKind {
    const char *text, *table;
};

}  // namespace

void EXMAST() { exportMasters(false); }
void EXPROD() { exportMasters(true); }

// Offers the order tables of the edition, asks the start date and place, then picks entries of the
// chosen table and writes them through EXORDER1.
void EXORDER() {
    const bool k = xb::upper(xb::left(rs::MVL.text(), 1)) == "K";
    const bool publisher = xb::alltrim(rs::MVL0.text()) == "8";
    std::vector<DumpKind> kinds;
    // Edition K has two kinds, the others five; in the others the fifth text depends on MVL0 being
    // "8".
    if (k) {
        kinds = {{"A.Sales orders.", "order"}, {"B.Supply orders.", "order4"}};
    } else {
        kinds = {{"A=Customer Enquiries.", "order1"},
                 {"B=Enquiry to Suppliers.", "order3"},
                 {"C=Quotations.", "order2"},
                 {"D=Customer orders.", "order"},
                 {publisher ? "E=Publisher orders." : "E=Purchase orders.", "order4"}};
    }
    xb::clearArea(1, 0, 22, xb::kCols - 1);
    BOX(3, 20, 5 + int(kinds.size()), 50);
    std::vector<Value> prompts;
    for (size_t i = 0; i < kinds.size(); ++i)
        prompts.push_back(Value::str(std::to_string(4 + i) + "|22|" + kinds[i].text + "|Select the orders to export"));
    // MENUCH gives the 1-based line chosen; zero or below leaves without asking anything.
    const int choice = MENUCH(Value::array(prompts), 1, false);
    if (choice <= 0) return;
    const DumpKind kind = kinds[size_t(choice - 1)];
    // The table name after "order" names its indexes: "order4" gives "ood4" and "oen4", and
    // "order" gives "ood" and "oen".
    const std::string suffix = std::string(kind.table).substr(5);
    areas::OpenIfNeeded orders(kind.table, ("ood" + suffix).c_str(), ("oen" + suffix).c_str());
    areas::OpenIfNeeded master("master", "mce"), customer("customer", "ccc");
    // A DATE1 or DATE2 that is not a date counts as zero. A zero DATE2 sets no upper bound on the
    // start date.
    const int32_t first = rs::DATE1.value().isDate() ? rs::DATE1.value().j() : 0;
    const int32_t last = rs::DATE2.value().isDate() ? rs::DATE2.value().j() : 0;
    Value from = Value::date(first);
    Place p;
    xb::clearArea(1, 0, 22, xb::kCols - 1);
    if (!askPlace(
            "Enter path or folder where datafile to be exported",
            [&] {
                return designer::askField(
                    9, "Starting date:", "Enter starting date  for selection", from, "d",
                    [&](const Value& v) { return !v.isDate() || v.j() < first || (last && v.j() > last); },
                    "Beyond the financial year:");
            },
            p))
        return;
    std::vector<uint32_t> recs;
    {
        areas::Keep keep;
        if (!keep.select(kind.table)) return;
        keep.keep(xb::currentArea());
        // The list shows the entries from the start date (the date is digits the program made)
        // that pass the order selection kept in the selection memory.
        const std::string start = xb::dateToDtos(from.j());
        // For example, a start of 1 April 2023 gives OOD>="20230401". Entries whose OEN is
        // "00000000" are left out.
        std::string filter = "OOD>=\"" + start + "\" .and. OEN<>\"00000000\"";
        const FilterTexts selection = buildOrderFilter();
        if (!selection.header.empty()) addClause(filter, selection.header);
        xb::dbSetOrder(1);
        xb::dbSetFilter(filter);
        // Places the window at the first entry on or after the start date in order 1.
        xb::dbSeek(Value::str(start), 1);
        // MFILE names the table for the window while it runs and is put back afterwards, even when
        // the pick is cancelled.
        const Value file = rs::MFILE.get();
        rs::MFILE.set(Value::str(kind.table));
        const bool picked = pickRecordsDumpScreen(kind.table, "EA", "", recs);
        rs::MFILE.set(file);
        // The pick moves between areas, so the order table is selected again before its filter is
        // cleared.
        xb::dbSelectArea(std::string_view(kind.table));
        xb::dbClearFilter();
        if (!picked) return;
    }
    // The table name is copied into a string so the exporter lambda captures it by reference for
    // the whole writeDump call.
    const std::string table = kind.table;
    writeDump(p, kind.table, "OEN", recs,
              [&](const std::string& c, std::vector<std::string>& t) { return EXORDER1(table, c, t); });
}

namespace {

// The table list argument: names out of an array passed, written back when passed by reference.
struct TableList {
    // Takes the trimmed upper-case text items of an array argument; anything else gives an empty
    // list.
    explicit TableList(xb::Args& a, size_t i) : args(a), slot(i) {
        const Value& v = a[i];
        if (v.isArray())
            for (const Value& t : v.a().items)
                if (t.isStr()) names.push_back(xb::upper(xb::alltrim(t.s())));
    }
    // Writes the list back on destruction, after the wrapped call has added to names. This happens
    // only when the slot held an array or nil.
    ~TableList() {
        std::vector<Value> out;
        for (const std::string& n : names) out.push_back(Value::str(n));
        if (args[slot].isArray() || args[slot].isNil()) args[slot] = Value::array(std::move(out));
    }
    TableList(const TableList&) = delete;
    TableList& operator=(const TableList&) = delete;
    xb::Args& args;
    size_t slot;
    std::vector<std::string> names;
};

// Wraps a one-key exporter: argument 0 is the key and argument 1 the table list.
template <bool (*Fn)(const std::string&, std::vector<std::string>&)>
Value exportOne(xb::Args& a) {
    TableList t(a, 1);
    return Value::logic(Fn(a.text(0), t.names));
}

// Argument 0 is the order table, 1 the entry key and 2 the table list.
Value exorder1Proc(xb::Args& a) {
    TableList t(a, 2);
    return Value::logic(EXORDER1(a.text(0), a.text(1), t.names));
}

// Runs fn on the dump being written with the table list of the argument slot; false when no dump
// is open.
Value onDump(xb::Args& a, size_t listSlot, const std::function<void(dump::Writer&, std::vector<std::string>&)>& fn) {
    // With no current dump the list argument is left untouched.
    dump::Writer* w = dump::Writer::current();
    if (!w) return Value::logic(false);
    TableList t(a, listSlot);
    fn(*w, t.names);
    return Value::logic(true);
}

Value dumpRecProc(xb::Args& a) {
    // Argument 1 defaults to "D", and anything other than "M" is written as 'D'. Argument 3 true
    // suppresses link collection, and argument 2 is the table list.
    const char type = xb::upper(xb::alltrim(a.text(1, "D"))) == "M" ? 'M' : 'D';
    return onDump(a, 2,
                  [&](dump::Writer& w, std::vector<std::string>& t) { w.record(a.text(0), type, t, a.logic(3)); });
}

// Both EXPOMAST and STRU_REC take the table list in slot 0.
Value expomastProc(xb::Args& a) {
    return onDump(a, 0, [](dump::Writer& w, std::vector<std::string>& t) { w.masters(t); });
}

Value struRecProc(xb::Args& a) {
    return onDump(a, 0, [](dump::Writer& w, std::vector<std::string>& t) { w.structures(t); });
}

// Each export and dump step is registered under the name the header gives for it.
const xb::ProcDef kDumpProcDefs[] = {
    {"EXMAST", xb::adapt<EXMAST>, xb::PROC_NOT_FROM_TEXT},
    {"EXPROD", xb::adapt<EXPROD>, xb::PROC_NOT_FROM_TEXT},
    {"EXORDER", xb::adapt<EXORDER>, xb::PROC_NOT_FROM_TEXT},
    {"EXMAST1", exportOne<EXMAST1>, xb::PROC_NOT_FROM_TEXT},
    {"EXPROD1", exportOne<EXPROD1>, xb::PROC_NOT_FROM_TEXT},
    {"EXORDER1", exorder1Proc, xb::PROC_NOT_FROM_TEXT},
    {"EXSALE1", exportOne<EXSALE1>, xb::PROC_NOT_FROM_TEXT},
    {"EXPURCH1", exportOne<EXPURCH1>, xb::PROC_NOT_FROM_TEXT},
    {"EXSTOCK1", exportOne<EXSTOCK1>, xb::PROC_NOT_FROM_TEXT},
    {"EXVOUCH1", exportOne<EXVOUCH1>, xb::PROC_NOT_FROM_TEXT},
    {"DUMP_REC", dumpRecProc, xb::PROC_NOT_FROM_TEXT},
    {"EXPOMAST", expomastProc, xb::PROC_NOT_FROM_TEXT},
    {"STRU_REC", struRecProc, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

const xb::ProcTable kDumpProcs = kDumpProcDefs;

}  // namespace kx
