// The import routines under their names, for callers that hold their state in the run state:
// QAPRG2B loads the files of a mapping key into the load in hand, GETVALUE takes one cell's value
// from its main row in hand, QOPT_16B posts that row as a voucher and moves to the next, S_EXTSUB
// saves a mapping from the run-state values. The load stays in memory (no csv_* work tables):
// its main row in hand stands for the current csv_main record.
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "backoffice/imports.h"
#include "backoffice/procs.h"
#include "backoffice/vou_imp.h"
#include "core/fields.h"
#include "core/locking.h"
#include "core/split.h"
#include "core/workareas.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "ui/ui.h"

namespace kx {

using xb::Value;

namespace {

// The load in hand: its format, mapping and rows, the main row in hand, the cells compiled for
// it (each once a load), and what its rows posted so far came to.
struct Load {
    bool loaded = false;
    ImportFormat format;
    ImportMapping mapping;
    ImportRows rows;
    size_t row = 0;
    std::map<std::string, CellExpr> cells;
    VoucherImport posted;
};

Load& load() {
    static Load l;
    return l;
}

// The variables the stored import formulas set and read.
const xb::Var VAL_LINK{"VAL_LINK"}, VAL_FLD{"VAL_FLD"}, VAL_FLD1{"VAL_FLD1"}, RPL_FLD{"RPL_FLD"}, MRECFILT{"MRECFILT"},
    MRECTYPE{"MRECTYPE"}, MFLDNO{"MFLDNO"}, MKEY{"MKEY"};
const xb::Var kMappingFiles[] = {xb::Var("MAINFILE"), xb::Var("SUBFILE1"), xb::Var("SUBFILE2"), xb::Var("SUBFILE3"),
                                 xb::Var("SUBFILE4"), xb::Var("SUBFILE5"), xb::Var("MIXFILE")};
const xb::Var kMappingKeys[] = {xb::Var("KEYMAIN"), xb::Var("KEYSUB1"), xb::Var("KEYSUB2"),
                                xb::Var("KEYSUB3"), xb::Var("KEYSUB4"), xb::Var("KEYSUB5")};

// A text variable trimmed; "" when it is not made or holds no text.
std::string memText(const xb::Var& var) {
    const Value& v = var.value();
    return v.isStr() ? xb::alltrim(v.s()) : std::string();
}

// A value written into field of the current record as the field holds it.
void putAs(const std::string& field, const Value& v) {
    const Value old = xb::fieldGet(field);
    const std::string text = v.isStr() ? xb::alltrim(v.s()) : std::string();
    const double n = v.isNum() ? v.n() : std::atof(text.c_str());
    if (old.isNum()) {
        // BNK (a supplier's bill number) holds ten figures.
        if (xb::upper(field) == "BNK" && n >= 9999999990.0) return;
        xb::fieldPut(field, Value::num(n, 2));
    } else if (old.isDate()) {
        xb::fieldPut(field, Value::date(xb::dateFromDtos(text)));
    } else if (old.isStr()) {
        xb::fieldPut(field, Value::str(v.isStr() ? text : xb::ltrim(xb::strNum(n, 14, 2))));
    }
}

}  // namespace

std::string loadImportByKey(const std::string& key) {
    Load& l = load();
    l = Load{};
    const std::string k = xb::alltrim(key);
    if (k.empty() || !readImportFormat(k.substr(0, 1), l.format)) return "No external data format of key " + k;
    readMapping(k, l.mapping);
    std::string refusal = formatRefusal(l.format);
    if (refusal.empty()) refusal = loadImport(l.format, l.mapping, "", l.rows);
    l.loaded = refusal.empty();
    l.posted.rows = l.rows.tables[0].size();
    return refusal;
}

size_t importRowsInHand() { return load().loaded ? load().rows.tables[0].size() : 0; }

bool importCellValue(const std::string& text, const CellAsk& ask, CellResult& out, std::string& error) {
    Load& l = load();
    if (!l.loaded || l.row >= l.rows.tables[0].size()) return error = "No import row in hand", false;
    auto it = l.cells.find(text);
    if (it == l.cells.end()) {
        CellExpr c;
        if (text.find(',') != std::string::npos || !c.compile(text, error))
            return error = "Invalid expression: " + text, false;
        it = l.cells.emplace(text, std::move(c)).first;
    }
    CellAsk a = ask;
    a.format = l.format.letter;
    return getValue(it->second, l.rows, l.row, a, out, error);
}

std::string postImportRowInHand(const std::string& account, const std::string& series, bool& done) {
    Load& l = load();
    const size_t rows = importRowsInHand();
    done = l.row + 1 >= rows;
    if (l.row >= rows) return "No import row in hand";
    if (!l.format.posting) return "Only a multiple (posting) format imports vouchers";
    WARN(23, "Transfering : voucher " + std::to_string(l.row + 1) + "/" + std::to_string(rows));
    std::string why;
    {
        // The row goes through the import log as a row of VOU_IMP's run does: one posted before
        // is passed over, one left half-posted by a kill is finished or reversed first.
        LoggedImport run(l.mapping, l.rows);
        if (!run.refusal().empty()) {
            done = true;  // no row can be posted: the run stops, the row stays in hand
            return run.refusal();
        }
        why = run.post(l.row, account, series, l.posted);
    }
    ++l.row;
    if (done) WARN(23, importSummary(l.posted));
    return why;
}

namespace {

// QAPRG2B(key): the load in hand; .F. with the refusal shown.
Value qaprg2bProc(xb::Args& a) {
    const std::string why = loadImportByKey(a.text(0));
    if (!why.empty()) BWARN(23, why);
    return Value::logic(why.empty());
}

// GETVALUE(file, fields, master, name field, code field, kind, @cell, type): VAL_FLD and
// VAL_FLD1 of the row in hand; with RPL_FLD .T. written into the fields of file, the first the
// value, the others the linked value, each under a record lock. VAL_LINK asks for the link.
Value getvalueProc(xb::Args& a) {
    CellAsk ask;
    ask.numeric = xb::upper(xb::alltrim(a.text(7))) == "N";
    ask.master = {xb::alltrim(a.text(2)), xb::alltrim(a.text(3)), xb::alltrim(a.text(4)), xb::alltrim(a.text(5))};
    ask.link = memText(VAL_LINK);
    CellResult r;
    std::string error;
    if (!importCellValue(xb::alltrim(a.text(6)), ask, r, error)) {
        WARN(23, error);
        return Value::logic(false);
    }
    VAL_FLD.setPublic(r.value);
    VAL_FLD1.setPublic(Value::str(r.linked));
    const Value& replace = RPL_FLD.value();
    const std::string file = xb::alltrim(a.text(0));
    if (replace.isLogic() && replace.l() && !file.empty()) {
        areas::Keep keep;
        if (keep.select(file) && !xb::eof()) {
            const std::vector<std::string> fields = split(xb::alltrim(a.text(1)), load().rows.delim);
            for (size_t i = 0; i < fields.size(); ++i) {
                const std::string field = xb::alltrim(fields[i]);
                if (field.empty() || xb::fieldPos(field) == 0) continue;
                RECLOCK();
                putAs(field, i == 0 ? r.value : Value::str(r.linked));
                xb::dbCommit();
                UN_LOCK();
            }
        }
    }
    return Value::logic(true);
}

// QOPT_16B(account, series, @exit): the row in hand posted, the next row in hand; exit "T" when
// none is left or the import log cannot be had. "" when posted, else why not.
Value qopt16bProc(xb::Args& a) {
    bool done = false;
    const std::string why = postImportRowInHand(xb::alltrim(a.text(0)), xb::upper(xb::alltrim(a.text(1))), done);
    if (done) a[2] = Value::str("T");
    return Value::str(why);
}

// S_EXTSUB(): the mapping of MKEY saved from MAINFILE, SUBFILE1-5, MIXFILE, KEYMAIN, KEYSUB1-5,
// MRECFILT, MRECTYPE and the cells MFLDNO (an array of texts, or one text joined by ",").
Value sExtsubProc(xb::Args&) {
    ImportMapping m;
    for (size_t i = 0; i < m.files.size(); ++i) m.files[i] = memText(kMappingFiles[i]);
    for (size_t i = 0; i < m.keys.size(); ++i) m.keys[i] = memText(kMappingKeys[i]);
    m.recFilt = memText(MRECFILT);
    m.recType = memText(MRECTYPE);
    const Value& cells = MFLDNO.value();
    std::vector<std::string> list;
    if (cells.isArray()) {
        for (const Value& c : cells.a().items) list.push_back(c.isStr() ? xb::alltrim(c.s()) : std::string());
    } else if (cells.isStr()) {
        list = split(xb::rtrim(cells.s()), ',');
    }
    if (list.size() > m.cells.size()) {
        BWARN(23, "More than " + std::to_string(kImportCells) + " cells: nothing saved");
        return Value::logic(false);
    }
    for (size_t i = 0; i < list.size(); ++i) m.cells[i] = xb::alltrim(list[i]);
    // Only the mapping of an import format of the code book is saved.
    const std::string key = memText(MKEY);
    ImportFormat f;
    if (key.size() < 3 || !readImportFormat(key.substr(0, 1), f) || mappingKey(f, key.substr(1, 2)) != key) {
        BWARN(23, "No external data format of key " + key);
        return Value::logic(false);
    }
    const std::string why = saveMapping(key, m);
    if (!why.empty()) BWARN(23, why);
    return Value::logic(why.empty());
}

const xb::ProcDef kImportProcDefs[] = {
    {"QAPRG2B", qaprg2bProc, xb::PROC_NOT_FROM_TEXT},
    {"GETVALUE", getvalueProc, xb::PROC_NOT_FROM_TEXT},
    {"QOPT_16B", qopt16bProc, xb::PROC_NOT_FROM_TEXT},
    {"S_EXTSUB", sExtsubProc, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

const xb::ProcTable kImportProcs = kImportProcDefs;

}  // namespace kx
