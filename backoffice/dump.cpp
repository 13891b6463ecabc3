// The data export dump: the writer (record texts, chunks, links to masters, structures) and the
// exporters of one record with its companions.
#include "backoffice/dump.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <system_error>

#include "core/fields.h"
#include "core/folders.h"
#include "core/runstate.h"
#include "core/tables.h"
#include "core/workareas.h"
#include "runtime/expr/expr.h"
#include "runtime/sys/files.h"
#include "runtime/sys/paths.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "ui/browse.h"
#include "ui/ui.h"

namespace kx {

using xb::Value;

namespace dump {

namespace {

// Builds a data export dump: records are written into a temporary table laid out by the CNTRDUMP
// dictionary entry, which is then renamed onto the target. An open Writer becomes the current one
// (g_current, with the one before it kept in previous_), and the exporters reach it through
// writer(). Each record is flattened into "~"-separated text and written in 100-character chunks,
// while its master links are queued. masters() then seeks and writes those masters as "M" records
// pass after pass, and ends with "H" structure rows for every table touched. The calls go open,
// the exporters, masters, then finish.
Writer* g_current = nullptr;

int fieldInt(const char* name) {
    const Value v = xb::fieldGet(name);
    // A numeric value is truncated to an int; text is parsed with atoi, so blank or non-numeric
    // text gives 0.
    return v.isNum() ? int(v.n()) : std::atoi(xb::alltrim(v.s()).c_str());
}

// The index file that keys a master table on its code, where the firm keeps one.
const char* masterIndex(const std::string& table) {
    if (table == "MASTER") return "mce";
    // The index depends on the first letter of MVL. A null result opens the table without an
    // index, and seekMaster then reads it through.
    if (table == "PRODUCT") return xb::upper(xb::left(rs::MVL.text(), 1)) == "K" ? "kiic" : "xiic";
    if (table == "AREA") return "ace";
    if (table == "AREA1") return "ace1";
    if (table == "CUSTOMER") return "ccc";
    if (table == "SYSFIRM") return "sysfirm";
    return nullptr;
}

void addTable(std::vector<std::string>& tables, const std::string& table) {
    const std::string t = xb::upper(xb::alltrim(table));
    // Names are trimmed and upper-cased, blanks are ignored, and duplicates are dropped while the
    // order of first appearance is kept.
    if (!t.empty() && std::find(tables.begin(), tables.end(), t) == tables.end()) tables.push_back(t);
}

}  // namespace

Dictionary loadDictionary() {
    Dictionary d;
    areas::Keep keep;
    // The file is the zdi folder plus "\\sys5" plus the lower-cased first letter of MVL; for
    // example, "K..." gives "sys5k".
    const std::string file = folders::zdi() + "\\sys5" + xb::lower(xb::left(xb::alltrim(rs::MVL.text()), 1));
    // When the file cannot be opened the dictionary is empty, and Writer::open then fails on the
    // missing CNTRDUMP.
    if (!openTable(0, file, "SYS5_DMP")) return d;
    std::set<std::pair<std::string, std::string>> seen;
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        if (xb::deleted()) continue;
        DictField f;
        const std::string table = xb::upper(ftextTrim("FNAME"));
        f.name = xb::upper(ftextTrim("FIELD_NAME"));
        // Deleted and blank rows are skipped, and only the first row for each table and field pair
        // is kept.
        if (table.empty() || f.name.empty() || !seen.insert({table, f.name}).second) continue;
        const std::string type = xb::upper(ftextTrim("FIELD_TYPE"));
        // A blank type is taken as 'C'.
        f.type = type.empty() ? 'C' : type[0];
        f.len = fieldInt("FIELD_LEN");
        f.dec = fieldInt("FIELD_DEC");
        f.master = xb::upper(ftextTrim("FNAME1"));
        f.expr = ftextTrim("FLD_EXPR");
        f.keySize = fieldInt("KEYSIZE");
        f.keyName = xb::upper(ftextTrim("KEYNAME"));
        f.viewCode = ftextTrim("VIEWCODE");
        d[table].push_back(std::move(f));
    }
    xb::dbCloseArea();
    return d;
}

std::string fieldText(const Value& v, const DictField& f) {
    std::string t;
    if (v.isStr())
        t = xb::rtrim(v.s());
    else if (v.isNum())
        t = xb::ltrim(xb::strNum(v.n(), f.len > 0 ? f.len : 10, f.dec));
    else if (v.isDate())
        t = v.j() ? xb::dateToDtos(v.j()) : std::string();
    else if (v.isLogic())
        t = v.l() ? "T" : "F";
    // "~" separates fields, so a literal one is doubled: "a~b" becomes "a~~b".
    return xb::strtran(t, "~", "~~");
}

// Accepts only non-empty names made of digits, capital letters and '_': "LOT_07" passes and "lot7"
// does not.
bool lotNameOk(const std::string& lot) {
    if (lot.empty()) return false;
    return std::all_of(lot.begin(), lot.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || c == '_'; });
}

Writer::Writer(Dictionary dict) : dict_(std::move(dict)) {}

Writer::~Writer() {
    // g_current is restored only when this Writer is the current one.
    if (g_current == this) g_current = previous_;
    const int caller = xb::currentArea();
    for (int a : opened_) {
        xb::dbSelectArea(a);
        xb::dbCloseArea();
    }
    // area_ is still set only when finish never ran, and then the half-written temporary file is
    // erased.
    if (area_) {
        xb::dbSelectArea(area_);
        xb::dbCloseArea();
        xb::fErase(temp_);
    }
    xb::dbSelectArea(caller);
}

Writer* Writer::current() { return g_current; }

bool Writer::open(const std::string& target, std::string* why) {
    auto fail = [&](const std::string& msg) {
        if (why) *why = msg;
        return false;
    };
    const auto layout = dict_.find("CNTRDUMP");
    if (layout == dict_.end()) return fail("The layout of cntrdump is not in the data dictionary");
    const size_t slash = target.rfind('\\');
    // The folder is the part before the last backslash, or "." when there is none, and it must map
    // inside the data tree.
    const std::string folder = slash == std::string::npos ? std::string(".") : target.substr(0, slash);
    const std::filesystem::path host = xb::hostPath(folder, true);
    if (host.empty() || !xb::insideDataTree(host))
        return fail("Only folders of the data tree can be written: " + folder);
    if (!xb::makeDir(folder)) return fail("Folder " + folder + " cannot be made");
    std::vector<xb::FieldDef> fields;
    for (const DictField& f : layout->second) fields.push_back({f.name, f.type, f.len, f.dec});
    target_ = target;
    // A name of its own, so that nodes writing the same lot at once never share a file.
    static std::random_device seed;
    char suffix[16];
    // The suffix is 8 hex digits of a random number XORed with the process id. The extension is
    // replaced, so "x\\lot.dbf" becomes something like "x\\lot_1a2b3c4d.tmp".
    std::snprintf(suffix, sizeof suffix, "%08x", unsigned(seed()) ^ unsigned(::getpid()));
    temp_ = target.substr(0, target.rfind('.')) + "_" + suffix + ".tmp";
    // Removes any stale file of that name before it is created.
    xb::fErase(temp_);
    areas::Keep keep;
    if (!xb::dbCreate(temp_, fields) || !xb::dbUseArea(true, temp_, "KXDUMP", 0)) {
        xb::fErase(temp_);
        return fail("The dump " + target + " cannot be written");
    }
    area_ = xb::currentArea();
    serial_ = 0;
    previous_ = g_current;
    g_current = this;
    return true;
}

bool Writer::finish(std::string* why) {
    // Returns false when the Writer was never opened or has already finished.
    if (!area_) return false;
    const int caller = xb::currentArea();
    xb::dbSelectArea(area_);
    xb::dbCommit();
    xb::dbCloseArea();
    xb::dbSelectArea(caller);
    // area_ is cleared before the rename, so the destructor never touches the file again.
    area_ = 0;
    std::error_code ec;
    // The file is committed and closed before the rename, so the target appears complete. If the
    // rename fails, the temporary file is erased.
    std::filesystem::rename(xb::hostPath(temp_), xb::hostPath(target_, true), ec);
    if (ec) {
        xb::fErase(temp_);
        if (why) *why = "The dump " + target_ + " cannot be written";
        return false;
    }
    return true;
}

// Gives one slot per dictionary field, in dictionary order. A field the table lacks leaves an
// empty slot so positions line up with the "H" row; for example, fields A, B and C with B missing
// give "1~~x".
std::string Writer::recordText(const std::string& table) const {
    const std::string t = xb::upper(table);
    const auto it = dict_.find(t);
    if (it == dict_.end()) return {};
    areas::Keep keep;
    if (!keep.select(t)) return {};
    std::string text;
    bool first = true;
    for (const DictField& f : it->second) {
        if (!first) text += '~';
        first = false;
        if (xb::fieldPos(f.name) > 0) text += fieldText(xb::fieldGet(f.name), f);
    }
    return text;
}

void Writer::writeChunks(const std::string& table, char type, const std::string& text) {
    if (!area_) return;
    const int caller = xb::currentArea();
    xb::dbSelectArea(area_);
    // One serial is shared by all chunks of this record.
    ++serial_;
    int seq = 0;
    // The seq test writes one row even for empty text. 250 characters give rows 001 to 003 holding
    // 100, 100 and 50 characters.
    for (size_t at = 0; at < text.size() || seq == 0; at += 100) {
        xb::dbAppend();
        xb::fieldPut("FNAME", Value::str(xb::left(xb::upper(table), 8)));
        xb::fieldPut("RECTYPE", Value::str(std::string(1, type)));
        xb::fieldPut("ENT", Value::str(xb::strZero(serial_, 8)));
        xb::fieldPut("SEQ", Value::str(xb::strZero(++seq, 3)));
        xb::fieldPut("DUMP", Value::str(at < text.size() ? text.substr(at, 100) : std::string()));
    }
    xb::dbSelectArea(caller);
}

void Writer::collectLinks(const std::string& table, std::vector<std::string>& tables) {
    const auto it = dict_.find(table);
    if (it == dict_.end()) return;
    auto add = [&](Link l) {
        addTable(tables, l.table);
        // pendingKeys_ keeps a table and code pair from being queued twice within one batch.
        if (pendingKeys_.insert({l.table, l.code}).second) pending_.push_back(std::move(l));
    };
    for (const DictField& f : it->second) {
        // Only fields that name a master and exist in the selected record are followed.
        if (f.master.empty() || xb::fieldPos(f.name) == 0) continue;
        std::string code;
        if (f.expr.empty()) {
            const Value v = xb::fieldGet(f.name);
            code = v.isStr() ? xb::rtrim(v.s()) : fieldText(v, f);
        } else {
            // The stored expression runs under the rules of stored text.
            std::string error;
            const xb::Expr e = xb::tryCompile(f.expr, &error);
            // An expression that fails to compile, or one that yields a non-text value, gives no
            // link.
            if (!e.valid()) continue;
            const Value v = e.eval();
            code = v.isStr() ? xb::rtrim(v.s()) : std::string();
        }
        if (xb::alltrim(code).empty()) continue;
        // The code is cut to the field length, at least one character.
        add({f.master, xb::left(code, size_t(std::max(f.len, 1))), f.keySize, f.keyName, f.viewCode});
        // A group code of the code book also carries its settings row in customer.
        if (f.name == "BDC" && f.master == "SYSFIRM" && code.size() > 1)
            add({"CUSTOMER", std::string(code[0] == '3' ? "aaaa" : "bbbb") + code[1], 5, "CCC", ""});
    }
}

void Writer::record(const std::string& table, char type, std::vector<std::string>& tables, bool noLinks) {
    const std::string t = xb::upper(xb::alltrim(table));
    addTable(tables, t);
    const std::string text = recordText(t);
    // Links are collected only while the table is selected on the record just read.
    if (!noLinks) {
        areas::Keep keep;
        if (keep.select(t)) collectLinks(t, tables);
    }
    writeChunks(t, type, text);
}

// The master record of the link, sought on the index of its key field (else read through), is
// written as "M". False when it is not there.
bool Writer::seekMaster(const Link& l) {
    // A master table that is not open is opened from the xdi folder, and its area is remembered so
    // the destructor can close it.
    if (xb::areaOf(l.table) == 0) {
        const std::string base = folders::xdi() + "\\";
        const char* index = masterIndex(l.table);
        areas::Keep keep;
        std::vector<std::string> indexes;
        if (index) indexes.push_back(base + index);
        if (!openTable(0, base + xb::lower(l.table), l.table, indexes)) return false;
        opened_.push_back(xb::currentArea());
    }
    areas::Keep keep;
    keep.keepAlias(l.table);
    ORDR(l.table, xb::lower(l.keyName));
    const int keyPos = xb::fieldPos(l.keyName);
    if (keyPos == 0) return false;
    const std::string want = xb::rtrim(l.code);
    bool found = false;
    // The index is used only when the controlling index key is the key field. For example, code
    // "12" with a key size of 5 is sought as "12   ", and it must then equal the trimmed field
    // exactly.
    if (xb::lower(xb::alltrim(xb::indexKey(0))) == xb::lower(l.keyName)) {
        const size_t size = l.keySize > 0 ? size_t(l.keySize) : want.size();
        found = xb::dbSeek(Value::str(xb::padr(want, size)), 0) && xb::rtrim(ftextAt(keyPos)) == want;
    } else {
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (xb::rtrim(ftextAt(keyPos)) == want) {
                found = true;
                break;
            }
    }
    // A deleted master counts as absent.
    if (!found || xb::deleted()) return false;
    // masters() has already listed the table, so this list is discarded; the master's own links
    // still go to pending_.
    std::vector<std::string> scratch;
    record(l.table, 'M', scratch);
    return true;
}

void Writer::masters(std::vector<std::string>& tables) {
    for (int pass = 1; !pending_.empty(); ++pass) {
        // Links found while this batch is written form the next pass, and the loop ends when a
        // pass adds none. exported_ keeps any master from being written twice, which also ends
        // cycles.
        const std::vector<Link> batch = std::move(pending_);
        pending_.clear();
        pendingKeys_.clear();
        int count = 0;
        for (const Link& l : batch) {
            ++count;
            if (xb::alltrim(l.code).empty() || !exported_.insert({l.table, l.code}).second) continue;
            WARN(23, "Exporting master records:" + std::to_string(count) + "/" + std::to_string(batch.size()) + "(" +
                         std::to_string(pass) + ")");
            addTable(tables, l.table);
            if (seekMaster(l)) {
                // The master's own links join the tables of the dump.
                for (const Link& more : pending_) addTable(tables, more.table);
            }
        }
    }
    WARN(23, "Exporting data structures");
    // Runs after every pass, so every table reached gets its structure row.
    structures(tables);
}

void Writer::structures(const std::vector<std::string>& tables) {
    for (const std::string& t : tables) {
        const auto it = dict_.find(t);
        if (it == dict_.end()) continue;
        std::string text;
        for (const DictField& f : it->second) {
            if (!text.empty()) text += '~';
            // Each field gives "NAME,T,len,dec" with dec clamped to 0 to 9, as in
            // "QTY,N,10,3~NAME,C,30,0".
            text += f.name + "," + std::string(1, f.type) + "," + std::to_string(f.len) + "," +
                    std::to_string(std::clamp(f.dec, 0, 9));
        }
        writeChunks(t, 'H', text);
    }
}

}  // namespace dump

namespace {

// Calls fn on each live row of the firm table whose key (the index keyed keyExpr, else a read
// through) begins with key, the table selected. The count of rows.
int eachRow(const char* alias, const char* index, const std::string& keyExpr, const std::string& key,
            const std::function<void()>& fn) {
    areas::OpenIfNeeded open(alias, index);
    areas::Keep keep;
    if (!keep.select(alias)) return 0;
    keep.keep(xb::currentArea());
    ORDR(alias, xb::lower(keyExpr));
    // The key expression is evaluated on each record to test the prefix.
    const xb::Expr e = xb::compile(keyExpr);
    auto matches = [&] {
        const Value v = e.eval();
        return v.isStr() && v.s().compare(0, key.size(), key) == 0;
    };
    int n = 0;
    // The seek is used only when the controlling index matches keyExpr; otherwise the table is
    // read from the top.
    if (xb::lower(xb::alltrim(xb::indexKey(0))) == xb::lower(keyExpr)) {
        std::vector<uint32_t> recs;
        for (xb::dbSeek(Value::str(key), 0); !xb::eof() && matches(); xb::dbSkip())
            if (!xb::deleted()) recs.push_back(xb::recNo());
        // The record numbers are gathered before fn runs, because fn moves the pointer and may
        // call eachRow on other tables.
        for (uint32_t r : recs) {
            xb::dbGoTo(r);
            fn();
            ++n;
        }
        return n;
    }
    std::vector<uint32_t> recs;
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (!xb::deleted() && matches()) recs.push_back(xb::recNo());
    for (uint32_t r : recs) {
        xb::dbGoTo(r);
        fn();
        ++n;
    }
    return n;
}

// Null when no Writer is open, and every exporter then returns false.
dump::Writer* writer() { return dump::Writer::current(); }

// A bill with its lines, their narrations and order lines, its long texts, tax forms and packing.
struct BillSet {
    const char *header, *headerIndex, *lines, *linesIndex, *orders;
    char letter;        // nara and nara1 key letter: "q"/"s" for sales, "x" for purchases
    const char* kinds;  // nara1 row kinds
    char packing;       // packing key letter
};

bool exportBill(const BillSet& s, bool purchase, const std::string& billKey, std::vector<std::string>& tables) {
    dump::Writer* w = writer();
    if (!w) return false;
    const std::string key = xb::alltrim(billKey);
    if (key.empty()) return false;
    // The edition is taken as A when MVL does not begin with "K".
    const bool editionA = xb::upper(xb::left(rs::MVL.text(), 1)) != "K";
    bool found = false;
    // Only the first matching header row is written.
    eachRow(s.header, s.headerIndex, "BBN", key, [&] {
        if (found) return;
        found = true;
        WARN(23, std::string(purchase ? "Exporting purchase bill:" : "Exporting sale bill:") + key);
        w->record(s.header, 'D', tables);
    });
    if (!found) return false;
    // The bill key is padded to 7, the width of BBN within BBN+ENT.
    eachRow(s.lines, s.linesIndex, "BBN+ENT", xb::padr(key, 7), [&] {
        // ENT is read before record() so the narration key uses this line.
        const std::string line = ftext("ENT");
        w->record(s.lines, 'D', tables);
        // The bags narration of a line entered in bags.
        if (ftextTrim("EQTY") == (editionA ? "5" : "4"))
            eachRow("nara", "nara", "TVR+ENT+SEQ", std::string(1, s.letter) + xb::padr(key, 7) + line,
                    [&] { w->record("nara", 'D', tables); });
        if (editionA) {
            // In edition A, an OREC1 longer than 8 characters is used as the order key prefix.
            const std::string ref = ftextTrim("OREC1");
            if (ref.size() > 8)
                eachRow(s.orders, purchase ? "oen4" : "oen", "OEN+OREC1", ref,
                        [&] { w->record(s.orders, 'D', tables); });
        } else if (const double rec = fnum("OREC"); rec > 0) {
            areas::OpenIfNeeded open(s.orders, purchase ? "oen4" : "oen");
            areas::Keep keep;
            if (keep.select(s.orders)) {
                keep.keep(xb::currentArea());
                xb::dbGoTo(uint32_t(rec));
                if (!xb::eof() && !xb::deleted()) w->record(s.orders, 'D', tables);
            }
        }
    });
    // The sale letter 'q' becomes 's'; for example, sale "123" gives "s123    ".
    const std::string owner = std::string(1, s.letter == 'q' ? 's' : s.letter) + xb::padr(key, 7);
    // Runs one pass per kind character: "3" for sales, and "2" then "6" for purchases.
    for (const char* k = s.kinds; *k; ++k)
        eachRow("nara1", "nara1", "BBN+BDC+SUBT", owner + *k, [&] { w->record("nara1", 'D', tables); });
    // Rows of kind "98" are written without their links.
    eachRow("nara1", "nara1", "BBN+BDC+SUBT", owner + "98", [&] { w->record("nara1", 'D', tables, true); });
    // A purchase uses "z" plus the last 6 characters of the padded key, so "1234567" gives
    // "z234567".
    const std::string formKey = purchase ? "z" + xb::right(xb::padr(key, 7), 6) : xb::padr(key, 7);
    eachRow("forms", "fbn", "FBN+FFT+FAN", formKey, [&] { w->record("forms", 'D', tables); });
    if (editionA)
        eachRow("packing", "pack1", "ROEN", std::string(1, s.packing) + xb::padr(key, 7),
                [&] { w->record("packing", 'D', tables); });
    return true;
}

}  // namespace

bool EXMAST1(const std::string& code, std::vector<std::string>& tables) {
    dump::Writer* w = writer();
    const std::string c = xb::alltrim(code);
    if (!w || c.empty()) return false;
    bool found = false;
    // Only the first master row is written, then at most one customer row. A missing customer row
    // still gives true.
    eachRow("master", "mce", "MCE", xb::padr(c, 5), [&] {
        if (found) return;
        found = true;
        WARN(23, "Exporting master:" + ftextTrim("MNE") + " code:" + c);
        w->record("master", 'D', tables);
    });
    if (!found) return false;
    bool party = false;
    eachRow("customer", "ccc", "CCC", xb::padr(c, 5), [&] {
        if (party) return;
        party = true;
        w->record("customer", 'D', tables);
    });
    return true;
}

bool EXPROD1(const std::string& item, std::vector<std::string>& tables) {
    dump::Writer* w = writer();
    const std::string c = xb::alltrim(item);
    if (!w || c.empty()) return false;
    bool found = false;
    const bool k = xb::upper(xb::left(rs::MVL.text(), 1)) == "K";
    // The product index follows the same edition test as masterIndex.
    eachRow("product", k ? "kiic" : "xiic", "IIC", xb::padr(c, 5), [&] {
        if (found) return;
        found = true;
        WARN(23, "Exporting product master:" + ftextTrim("IIN") + " code:" + c);
        w->record("product", 'D', tables);
    });
    if (!found) return false;
    eachRow("bprod", "bprod", "ACT0+IIC", "a" + xb::padr(c, 5), [&] { w->record("bprod", 'D', tables); });
    return true;
}

bool EXORDER1(const std::string& orderTable, const std::string& entryKey, std::vector<std::string>& tables) {
    dump::Writer* w = writer();
    const std::string table = xb::lower(xb::alltrim(orderTable)), key = xb::alltrim(entryKey);
    static const std::pair<const char*, const char*> kOrderTables[] = {
        {"order", "oen"}, {"order1", "oen1"}, {"order2", "oen2"}, {"order3", "oen3"}, {"order4", "oen4"}};
    const auto it =
        std::find_if(std::begin(kOrderTables), std::end(kOrderTables), [&](const auto& t) { return table == t.first; });
    // Any table name outside the five listed gives false.
    if (!w || key.empty() || it == std::end(kOrderTables)) return false;
    bool first = true;
    // The key is padded to 8. The progress message is shown only for the first row, and the result
    // is true when any row was written.
    return eachRow(it->first, it->second, "OEN+OREC1", xb::padr(key, 8), [&] {
               if (first)
                   WARN(23, "Exporting order.:" + ftextTrim("VTYPE") + xb::ltrim(xb::strNum(fnum("VNO"), 10, 0)) +
                                " Dtd:" + ftextTrim("OOD"));
               first = false;
               w->record(it->first, 'D', tables);
           }) > 0;
}

bool EXSALE1(const std::string& billKey, std::vector<std::string>& tables) {
    return exportBill({"btemp", "bbn1", "bills", "bbn", "order", 'q', "3", 'q'}, false, billKey, tables);
}

bool EXPURCH1(const std::string& billKey, std::vector<std::string>& tables) {
    return exportBill({"pbtemp", "pbbn1", "pbills", "pbbn", "order4", 'x', "26", 'p'}, true, billKey, tables);
}

namespace {

// The lines of a voucher (the rows whose key field holds the key), each with its narration and
// the rows of one more table kept under voucher key + line.
struct VoucherSet {
    const char *table, *index, *keyExpr, *keyField, *other, *otherIndex, *otherKey;
};
bool exportVoucher(const VoucherSet& s, const std::string& voucherKey, std::vector<std::string>& tables) {
    dump::Writer* w = writer();
    const std::string key = xb::alltrim(voucherKey);
    if (!w || key.empty()) return false;
    // For each row, the owner key is its key field plus its ENT. Both the narration and the other
    // table are found by that owner key.
    return eachRow(s.table, s.index, s.keyExpr, xb::padr(key, 8), [&] {
               const std::string owner = ftext(s.keyField) + ftext("ENT");
               w->record(s.table, 'D', tables);
               eachRow("nara", "nara", "TVR+ENT+SEQ", owner, [&] { w->record("nara", 'D', tables); });
               eachRow(s.other, s.otherIndex, s.otherKey, owner, [&] { w->record(s.other, 'D', tables); });
           }) > 0;
}

}  // namespace

bool EXSTOCK1(const std::string& voucherKey, std::vector<std::string>& tables) {
    return exportVoucher({"godown", "gvr", "GVR+ENT", "GVR", "packing", "pack1", "ROEN"}, voucherKey, tables);
}

bool EXVOUCH1(const std::string& voucherKey, std::vector<std::string>& tables) {
    return exportVoucher({"trans", "tvr", "TVR+ENT", "TVR", "bpaid", "bpaid1", "TVR+ENT"}, voucherKey, tables);
}

}  // namespace kx
