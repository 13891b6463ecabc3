// The setup tool's work on a data tree.
#include "tools/dorvu/tree.h"
#include "startup/handover.h"

#include "tools/dorvu/billforms.h"
#include "tools/dorvu/returnsdata.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <span>
#include <sstream>
#include <stdexcept>
#include <tuple>
#include <vector>

#include "core/conv.h"
#include "masters/gsttax.h"
#include "masters/party.h"
#include "runtime/dbf/dbf.h"
#include "runtime/sys/paths.h"
#include "runtime/value/dates.h"

namespace dorvu {

namespace {

// Counts the tables opened by this process and is never reset, so each OpenTable gets its own
// alias ("DV1", "DV2" and so on) and two tables open at once never share one.
int gAliasNo = 0;
// One hundred tries with a pause of 100000 microseconds between each pair of tries add up to the
// wait of roughly ten seconds that the constructor allows a busy table.
constexpr int kOpenTries = 100;        // about ten seconds in all
constexpr int kOpenPauseUs = 100'000;  // between two tries

// One table open in its own work area for the life of the object.
class OpenTable {
public:
    // A table that a running program holds open is tried again for a while: a copy reading the
    // firm flags, or one that is ending, lets go of it within moments.
    OpenTable(const fs::path& file, bool exclusive = true) : file_(file) {
        // The alias is taken before the first try, so a table that needs several tries still opens
        // under one alias.
        const std::string alias = "DV" + std::to_string(++gAliasNo);
        // Only a failure that netErr reports as a held file is tried again; any other failure
        // throws at once, and so does the hundredth busy try. The last argument of dbUseArea is 0
        // for an exclusive open and 1 for a shared one.
        for (int tries = 1;; ++tries) {
            if (xb::dbUseArea(true, dosName(file), alias, exclusive ? 0 : 1)) break;
            if (!xb::netErr() || tries >= kOpenTries)
                throw std::runtime_error("cannot open " + file.string() +
                                         (xb::netErr() ? " (in use by a running program)" : ""));
            ::usleep(kOpenPauseUs);
        }
        // After a successful open the new work area is the current one, so its number is read
        // here; select() and the destructor go back to it by number, not by alias.
        area_ = xb::currentArea();
    }
    // Closes this object's own work area even when another table is selected, and does nothing
    // when that area can no longer be selected.
    ~OpenTable() {
        if (xb::dbSelectArea(area_)) xb::dbCloseArea();
    }
    // Copying is refused so that two objects can never close the same work area twice.
    OpenTable(const OpenTable&) = delete;
    OpenTable& operator=(const OpenTable&) = delete;
    void select() const { xb::dbSelectArea(area_); }
    int area() const { return area_; }

private:
    fs::path file_;
    int area_ = 0;
};

// Strips the trailing blanks and NUL bytes that pad fixed-width field values; leading characters
// are left alone.
std::string trimRight(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
    return s;
}

// Removes leading blanks, tabs, CR and LF, but only trailing blanks and NULs, because the end goes
// through trimRight; for example " 12.5  " becomes "12.5".
std::string trim(std::string s) {
    s = trimRight(std::move(s));
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n')) ++i;
    return s.substr(i);
}

// Puts a text into a field of the selected table, converted to the field's type.
void putText(const std::string& field, const std::string& text) {
    // fieldPos gives 0 for a name that the selected table lacks, and that case throws, naming the
    // alias.
    const int pos = xb::fieldPos(field);
    if (pos == 0) throw std::runtime_error("no field " + field + " in " + xb::aliasName());
    const xb::FieldDef f = xb::fieldInfo(pos);
    xb::Value v;
    switch (f.type) {
    // A blank text stores 0; any other text goes through stod and is stored with the field's own
    // width and decimals, so "12.5" in an N(10,2) field keeps its layout.
    case 'N': {
        double d = 0;
        if (!trim(text).empty()) {
            try {
                d = std::stod(trim(text));
            } catch (const std::exception&) {
                throw std::runtime_error("field " + field + ": not a number \"" + text + "\"");
            }
        }
        v = xb::Value::numw(d, f.len, f.dec);
        break;
    }
    // The text is read as yyyymmdd by dateFromDtos.
    case 'D':
        v = xb::Value::date(xb::dateFromDtos(text));
        break;
    // Only the first character counts: T, t, Y or y give true, and anything else, the empty text
    // included, gives false.
    case 'L': {
        const char c = text.empty() ? 'F' : char(std::toupper(static_cast<unsigned char>(text[0])));
        v = xb::Value::logic(c == 'T' || c == 'Y');
        break;
    }
    case 'M':
        v = xb::Value::memo(text);
        break;
    // Character and any other field types: a text wider than the field is refused rather than cut,
    // and a shorter one is stored as it stands.
    default:
        if (int(text.size()) > f.len)
            throw std::runtime_error("field " + field + ": \"" + text + "\" is wider than " + std::to_string(f.len));
        v = xb::Value::str(text);
    }
    // A write that fieldPut refuses throws, so a caller never goes on past a field that was not
    // written.
    if (!xb::fieldPut(pos, v)) throw std::runtime_error("cannot write field " + field);
}

// Numbers, dates and logicals come back as "", so this is only for character fields such as VN,
// ACE or DI.
std::string getText(const std::string& field) {
    const xb::Value v = xb::fieldGet(field);
    return v.isStr() ? v.s() : std::string();
}

// Appends one record, then writes the pairs in order through putText; the first bad field throws
// and leaves the new record holding only the fields written before it.
void appendRow(const std::vector<std::pair<std::string, std::string>>& values) {
    if (!xb::dbAppend()) throw std::runtime_error("cannot append to " + xb::aliasName());
    for (const auto& [f, v] : values) putText(f, v);
}

// Reuses a free record (deleted, key of zeros) or appends one.
void freshRecord(const std::string& keyField, const std::string& zeroKey) {
    // Scans every record by number and reuses the first deleted one whose key begins with zeroKey,
    // recalling it and staying on it; setRights retires rows by writing "00000" into ACE so that
    // they can be taken again here. With no such record it appends.
    for (uint32_t r = 1; r <= xb::lastRec(); ++r) {
        xb::dbGoTo(r);
        if (xb::deleted() && getText(keyField).rfind(zeroKey, 0) == 0) {
            xb::dbRecall();
            return;
        }
    }
    if (!xb::dbAppend()) throw std::runtime_error("cannot append to " + xb::aliasName());
}

// Positions on the first live record whose field equals the text (trailing blanks ignored).
bool locate(const std::string& field, const std::string& value) {
    // A linear scan by record number that skips deleted rows; on a match the table stays on that
    // record for the caller's reads and writes. Both sides are compared without trailing blanks,
    // so "u0" matches a padded "u0        ".
    for (uint32_t r = 1; r <= xb::lastRec(); ++r) {
        xb::dbGoTo(r);
        if (!xb::deleted() && trimRight(getText(field)) == trimRight(value)) return true;
    }
    return false;
}

// The exact dictionary name, with no case matching; it is used only when a file is being created.
fs::path tablePath(const fs::path& dir, const TableDef& t) { return dir / t.file(); }

// A host file of the folder, matched without regard to case.
fs::path findFile(const fs::path& dir, const std::string& name) {
    // Tries the exact name first, then any entry whose name matches without regard to case. An
    // unreadable folder is passed over, and when nothing matches the exact path comes back even
    // though it does not exist, so callers can test it with exists or create a file there.
    const fs::path exact = dir / name;
    if (fs::exists(exact)) return exact;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec))
        if (lower(e.path().filename().string()) == lower(name)) return e.path();
    return exact;
}

// A table with no indexes in the dictionary is not opened at all. Otherwise the table is opened
// exclusively, and each index file, in whatever case it is stored, is removed and built again on
// the dictionary key; one failure throws and leaves the indexes before it already rebuilt.
void buildIndexes(const Dictionary& d, const TableDef& t, const fs::path& dir, const Log& log) {
    const auto list = d.indexes(t.name);
    if (list.empty()) return;
    OpenTable tab(findFile(dir, t.file()));
    for (const auto& ix : list) {
        const fs::path file = dir / (ix.file + ".ntx");
        const fs::path old = findFile(dir, ix.file + ".ntx");
        if (fs::exists(old)) fs::remove(old);
        if (!xb::dbCreateIndex(dosName(file), ix.key))
            throw std::runtime_error("cannot build index " + file.string() + " on " + ix.key);
        log("  index " + ix.file + " of " + t.name + " on " + ix.key);
    }
}

// Which indexes a folder's tables get: work templates in the data root are indexed by each node.
bool indexedIn(Folder tableFolder, Folder target) { return !(tableFolder == Folder::Work && target == Folder::Root); }

// Fills a table of installation data (sys5, sys2, sys3) from data/; with replace, the rows it
// held are dropped first (the programs only read these tables).
void fillData(const Dictionary& d, const TableDef& t, const fs::path& dir, const Log& log, bool replace = false) {
    // sys5 and sys2 are matched as prefixes, so any table whose name begins with them counts; sys3
    // must match exactly.
    const bool sys5 = t.name.rfind("sys5", 0) == 0, sys2 = t.name.rfind("sys2", 0) == 0, sys3 = t.name == "sys3";
    const fs::path returnsData = returnsDataFile(d.dataDir(), t.name);
    // Tables that are neither these nor a returns table with a CSV in data/ are not opened.
    if (!sys5 && !sys2 && !sys3 && returnsData.empty()) return;
    OpenTable tab(findFile(dir, t.file()));
    // With replace the table is emptied first; without it, a table that already holds any record,
    // even a deleted one, keeps its rows untouched.
    if (replace) xb::dbZap();
    if (xb::lastRec() > 0) return;  // installation data already there
    // The sys5 rows are positional: column i of each row goes to the field named by
    // sys5Columns()[i].
    if (sys5) {
        const auto& cols = Dictionary::sys5Columns();
        for (const Row& r : d.sys5Rows()) {
            std::vector<std::pair<std::string, std::string>> vals;
            for (size_t i = 0; i < cols.size(); ++i) vals.emplace_back(cols[i], r[i]);
            appendRow(vals);
        }
        log("  " + std::to_string(xb::lastRec()) + " dictionary rows in " + t.name);
        return;
    }
    // The returns CSV, when there is one, takes priority; otherwise a sys2 table gets the menu
    // data and anything else left (sys3) gets the headings.
    const Csv returnsCsv = returnsData.empty() ? Csv{} : readCsv(returnsData);
    const Csv& csv = !returnsData.empty() ? returnsCsv : sys2 ? d.menu() : d.headings();
    for (const Row& r : csv.rows) {
        std::vector<std::pair<std::string, std::string>> vals;
        // Only the CSV columns that the table has as fields are written, so a CSV may carry extra
        // columns without failing.
        for (size_t i = 0; i < csv.header.size(); ++i)
            if (xb::fieldPos(csv.header[i]) > 0) vals.emplace_back(csv.header[i], r[i]);
        appendRow(vals);
    }
    log("  " + std::to_string(xb::lastRec()) + " rows in " + t.name);
}

// The existing file is found without regard to case, but a new one is created under the exact
// dictionary name and filled with installation data only when it is new. The indexes are built
// when the table is new or any of its index files is missing, and buildIndexes then rebuilds all
// of them.
void createOne(const Dictionary& d, const TableDef& t, const fs::path& dir, Folder target, const Log& log) {
    const fs::path file = findFile(dir, t.file());
    const bool existed = fs::exists(file);
    if (!existed) {
        if (!xb::dbCreate(dosName(tablePath(dir, t)), t.fields))
            throw std::runtime_error("cannot create " + tablePath(dir, t).string());
        log("  table " + t.file());
        fillData(d, t, dir, log);
    }
    if (indexedIn(t.folder, target)) {
        for (const auto& ix : d.indexes(t.name)) {
            if (!existed || !fs::exists(findFile(dir, ix.file + ".ntx"))) {
                buildIndexes(d, t, dir, log);
                break;
            }
        }
    }
}

// Root also creates the work tables as templates, and a firm folder holds its work tables itself;
// every other folder gets only its own tables.
std::vector<Folder> tableFolders(Folder target) {
    switch (target) {
    case Folder::Root:
        return {Folder::Root, Folder::Work};  // work tables: templates for the nodes
    case Folder::Firm:
        return {Folder::Firm, Folder::Work};  // single machine: the firm folder is the work folder
    default:
        return {target};
    }
}

// Every sysmain lookup goes through findFile, so the file may be stored in any case in the data
// root.
std::string sysmainFile(const Tree& t) { return findFile(t.root, "sysmain.dbf").string(); }

// Writes the firm-slot text of a user row into its fields, each cut to its width.
void putSlotText(const std::string& all) {
    // The slot text is cut into consecutive pieces, one per entry of kSlotFields and each of that
    // entry's width; a piece past the end of the text is blank, and a short one is padded with
    // blanks.
    size_t at = 0;
    for (const auto& f : kx::kSlotFields) {
        std::string piece = at < all.size() ? all.substr(at, size_t(f.width)) : std::string();
        piece.resize(size_t(f.width), ' ');
        xb::fieldPut(f.name, xb::Value::str(piece));
        at += size_t(f.width);
    }
}

// A password has 1 to 10 characters, each with a code from 33 to 126, so blanks and control
// characters are refused.
void checkPassword(const std::string& p) {
    if (p.empty() || p.size() > 10) throw std::runtime_error("a password has 1 to 10 characters");
    for (unsigned char c : p)
        if (c < 33 || c > 126) throw std::runtime_error("a password holds printable characters without blanks");
}

// Day number to yyyymmdd text, the form that putText expects for date fields.
std::string dtos(int32_t j) { return xb::dateToDtos(j); }

}  // namespace

// Drive Z: is mapped to the host root "/" once per process, so any absolute host path can be
// written as a DOS name: "/a/b.dbf" becomes "Z:\a\b.dbf". A relative path is made absolute first.
std::string dosName(const fs::path& host) {
    static bool mapped = false;
    if (!mapped) {
        xb::setDriveMapping('Z', "/");
        mapped = true;
    }
    std::error_code ec;
    std::string s = fs::absolute(host, ec).lexically_normal().string();
    std::replace(s.begin(), s.end(), '/', '\\');
    return "Z:" + s;
}

// The folder is created when missing, and the set of file names done keeps a table listed for two
// of the folders from being created twice.
void createTables(const Dictionary& d, Folder f, const fs::path& dir, const Log& log) {
    fs::create_directories(dir);
    std::set<std::string> done;
    for (Folder tf : tableFolders(f)) {
        for (const TableDef* t : d.tables(tf)) {
            if (!done.insert(t->file()).second) continue;
            createOne(d, *t, dir, f, log);
        }
    }
}

// The data root and program folder always come first; the machine folder is set up only when the
// tree names one, and the administrator row comes last.
void initTree(const Dictionary& d, const Tree& t, const Log& log) {
    log("data root " + t.root.string());
    createTables(d, Folder::Root, t.root, log);
    log("program folder " + t.prog.string());
    createTables(d, Folder::Prog, t.prog, log);
    if (const int n = installReturnTemplates(d.dataDir(), t.prog)) log("  " + std::to_string(n) + " return templates");
    if (!t.machine.empty()) {
        log("machine folder " + t.machine.string());
        createTables(d, Folder::Machine, t.machine, log);
    }
    OpenTable sm(sysmainFile(t));
    // The u0 row is written only when it is missing, so running init again keeps an administrator
    // password that has already been set.
    if (!locate("VN", "u0")) {
        appendRow({{"VN", "u0"}});
        xb::fieldPut("VV", xb::Value::str(kx::scramble("ADMIN", kx::kConvKeyName)));
        xb::fieldPut("MCN7", xb::Value::str(kx::scramble(kx::kNoAdminPassword, kx::kConvKeyPassword)));
        log("  administrator row u0 (password not yet defined)");
    }
    xb::dbCommit();
}

// Returns how many tables were created, rewritten to a new layout or given their missing indexes;
// the reload of installation data and the nodflag renewal are not counted.
int restructureFolder(const Dictionary& d, Folder f, const fs::path& dir, const Log& log) {
    int changed = 0;
    bool workChanged = false;
    std::set<std::string> done;
    for (Folder tf : tableFolders(f)) {
        for (const TableDef* td : d.tables(tf)) {
            if (!done.insert(td->file()).second) continue;
            // A table missing from the folder is created from the dictionary and counted, with no
            // copy step.
            const fs::path file = findFile(dir, td->file());
            if (!fs::exists(file)) {
                createOne(d, *td, dir, f, log);
                ++changed;
                continue;
            }
            std::vector<xb::FieldDef> target;
            std::vector<xb::FieldDef> old;
            {
                // The stored layout is read in its own scope so that the table is closed again
                // before the copy opens it.
                OpenTable tab(file);
                old = xb::dbStruct();
            }
            // The dictionary's fields in its order, each at least as wide as before; then the
            // fields the dictionary does not name, so that no value is lost.
            for (const auto& nf : td->fields) {
                // Stored names are compared upper-cased against the dictionary name, so the
                // dictionary's field names must be upper case to match.
                xb::FieldDef out = nf;
                for (const auto& of : old) {
                    if (upper(of.name) != nf.name) continue;
                    // On a type clash the stored definition is kept whole (type, width and
                    // decimals), so the values need no conversion.
                    if (of.type != nf.type) {
                        out = of;
                        log("  " + td->name + "." + nf.name + ": stored as " + std::string(1, of.type) +
                            ", the dictionary says " + std::string(1, nf.type) + "; kept as stored");
                    } else if (of.len > nf.len || (of.type == 'N' && of.dec > nf.dec)) {
                        out.len = std::max(of.len, nf.len);
                        out.dec = std::max(of.dec, nf.dec);
                        if (out.type == 'N' && out.dec > 0 && out.len < out.dec + 2) out.len = out.dec + 2;
                        log("  " + td->name + "." + nf.name + ": kept at its stored width " + std::to_string(out.len));
                    }
                }
                target.push_back(out);
            }
            // Stored fields that the dictionary does not name go to the end, in their stored
            // order, so that their values survive the copy.
            for (const auto& of : old) {
                bool named = false;
                for (const auto& nf : td->fields) named = named || nf.name == upper(of.name);
                if (!named) target.push_back(of);
            }
            // Unchanged only when order, names, types, widths and decimals all agree; a mere
            // reordering of the dictionary's fields still rewrites the table.
            bool same = target.size() == old.size();
            for (size_t i = 0; same && i < old.size(); ++i)
                same = upper(old[i].name) == target[i].name && old[i].type == target[i].type &&
                       old[i].len == target[i].len && old[i].dec == target[i].dec;
            // With the layout unchanged, only an index file that is missing from the folder causes
            // a rebuild, and only when the table is indexed in this folder.
            if (same) {
                // An index the data names that the tree lacks (one added since the tree was made).
                bool lacking = false;
                for (const auto& ix : d.indexes(td->name))
                    lacking = lacking || !fs::exists(findFile(dir, ix.file + ".ntx"));
                if (lacking && indexedIn(td->folder, f)) {
                    buildIndexes(d, *td, dir, log);
                    ++changed;
                }
                continue;
            }

            // Copy into a new file beside the old one, then put it in the old one's place.
            const std::string stem = file.stem().string();
            // The new table and its memo take the "rs_" names beside the old file; leftovers of an
            // earlier run that stopped are removed first so that dbCreate starts clean.
            const fs::path tmp = dir / ("rs_" + lower(stem) + ".dbf");
            const fs::path tmpMemo = dir / ("rs_" + lower(stem) + ".dbt");
            fs::remove(tmp);
            fs::remove(tmpMemo);
            if (!xb::dbCreate(dosName(tmp), target)) throw std::runtime_error("cannot create " + tmp.string());
            uint32_t count = 0;
            {
                // Both tables stay open for the whole copy, and each record is read from the
                // source and then appended to the new table.
                OpenTable src(file);
                OpenTable dst(tmp);
                src.select();
                const uint32_t n = xb::lastRec();
                for (uint32_t r = 1; r <= n; ++r) {
                    src.select();
                    xb::dbGoTo(r);
                    // The deleted mark is carried across, so deleted records keep their record
                    // numbers and stay deleted in the new file.
                    const bool del = xb::deleted();
                    std::vector<std::pair<std::string, xb::Value>> vals;
                    // Values are read by the stored field names, and every stored field has a
                    // place in the new layout, so each fieldPut finds its field.
                    for (const auto& of : old) vals.emplace_back(of.name, xb::fieldGet(of.name));
                    dst.select();
                    if (!xb::dbAppend()) throw std::runtime_error("cannot append to " + tmp.string());
                    for (const auto& [name, v] : vals)
                        if (!xb::fieldPut(name, v))
                            throw std::runtime_error("cannot copy " + name + " of record " + std::to_string(r));
                    if (del) xb::dbDelete();
                    ++count;
                }
                dst.select();
                // The new table is committed before both tables close at the end of this scope,
                // ahead of the renames.
                xb::dbCommit();
            }
            // The old memo is looked up before the rename, while its name can still be found
            // without regard to case.
            const fs::path oldMemo = findFile(dir, stem + ".dbt");
            // The new table takes the old file's place under the old file's name.
            fs::rename(tmp, file);
            // A new memo replaces the old one under a lower-case name; when the new layout has no
            // memo, an old memo with exactly the table's stem is removed.
            if (fs::exists(tmpMemo))
                fs::rename(tmpMemo, dir / (lower(stem) + ".dbt"));
            else if (fs::exists(oldMemo) && oldMemo.stem() == file.stem())
                fs::remove(oldMemo);
            log("  restructured " + td->file() + " (" + std::to_string(count) + " records)");
            ++changed;
            // Records that a work-table template of the data root was rewritten, for the nodflag
            // renewal below.
            workChanged = workChanged || td->folder == Folder::Work;
            // The index files describe the replaced file, so they are rebuilt whenever the table
            // is indexed in this folder.
            if (indexedIn(td->folder, f)) buildIndexes(d, *td, dir, log);
        }
    }
    // New work-table layouts in the data root: a new date on nodflag makes every LAN node copy
    // the templates again at its next start.
    if (f == Folder::Root && workChanged && fs::exists(findFile(dir, "nodflag.dbf"))) {
        // The flag table has one row: the first record is rewritten, or one is appended when the
        // table is empty.
        OpenTable nf(findFile(dir, "nodflag.dbf"));
        if (xb::lastRec() == 0)
            xb::dbAppend();
        else
            xb::dbGoTo(1);
        // Today's date as yyyymmdd goes into VERSION, which the nodes compare at their start.
        putText("VERSION", dtos(xb::today()));
        xb::dbCommit();
        log("  nodflag.dbf renewed: nodes refresh their work tables");
    }
    // The installation data tables follow data/ whether or not their layout changed.
    if (f == Folder::Root || f == Folder::Prog) {
        // Each installation table of the folder that exists is emptied, filled again from data/
        // and given fresh indexes, silently, with only one line logged per table.
        for (const TableDef* td : d.tables(f)) {
            const bool install = td->name.rfind("sys5", 0) == 0 || td->name.rfind("sys2", 0) == 0 ||
                                 td->name == "sys3" || !returnsDataFile(d.dataDir(), td->name).empty();
            if (!install || !fs::exists(findFile(dir, td->file()))) continue;
            fillData(
                d, *td, dir, [](const std::string&) {}, true);
            // Emptying the table invalidated its index files, so they are built again.
            buildIndexes(d, *td, dir, [](const std::string&) {});
            log("  reloaded " + td->file() + " from the installation data");
        }
    }
    if (f == Folder::Prog)
        if (const int n = installReturnTemplates(d.dataDir(), dir)) log("  " + std::to_string(n) + " return templates");
    return changed;
}

// Rebuilds the indexes of every table in the folder that the dictionary indexes there; tables
// without indexes are skipped, and a missing table is created, which builds its indexes as well.
void reindexFolder(const Dictionary& d, Folder f, const fs::path& dir, const Log& log) {
    std::set<std::string> done;
    for (Folder tf : tableFolders(f)) {
        // Work templates in the data root are passed over, the same rule that indexedIn sets for
        // every other step.
        if (!indexedIn(tf, f)) continue;
        for (const TableDef* td : d.tables(tf)) {
            if (!done.insert(td->file()).second) continue;
            if (d.indexes(td->name).empty()) continue;
            if (!fs::exists(findFile(dir, td->file()))) {
                log("  " + td->file() + " missing: created");
                createOne(d, *td, dir, f, log);
                continue;
            }
            buildIndexes(d, *td, dir, log);
        }
    }
}

// Returns 0 without touching anything when the firm has no area table in the dictionary or in the
// folder, or when the UQC data is empty.
int installUqc(const Dictionary& d, const fs::path& firmDir, const Log& log) {
    const TableDef* td = d.table(Folder::Firm, "area");
    const fs::path file = findFile(firmDir, "area.dbf");
    if (!td || !fs::exists(file) || d.uqc().rows.empty()) return 0;
    int added = 0;
    {
        OpenTable tab(file);
        std::set<std::string> have;
        int last = 0;
        // Every key of the form "^dddd" raises the highest number seen, deleted rows included, so
        // a new code never reuses the number of a deleted one.
        for (uint32_t r = 1; r <= xb::lastRec(); ++r) {
            xb::dbGoTo(r);
            const std::string ace = getText("ACE");
            if (ace.size() < 5 || ace[0] != '^') continue;
            const std::string digits = ace.substr(1, 4);
            if (digits.find_first_not_of("0123456789") == std::string::npos) last = std::max(last, std::stoi(digits));
            if (xb::deleted()) continue;
            // The code is the name up to a blank or a dash ("NOS", "NOS-NUMBERS", "NOS NUMBERS").
            const std::string name = upper(trim(getText("ANE")));
            have.insert(name.substr(0, name.find_first_of(" -")));
        }
        const Csv& u = d.uqc();
        for (const Row& r : u.rows) {
            const std::string code = u.at(r, "CODE");
            // A code already present, or added earlier in this run, is skipped, so running this
            // again adds nothing twice.
            if (have.count(code)) continue;
            if (last >= 9999) throw std::runtime_error("no free code of kind ^ left in " + file.string());
            char key[16];
            // Numbers continue after the highest seen: with "^0007" the highest, the next row gets
            // "^0008"; past 9999 the loop above throws.
            std::snprintf(key, sizeof key, "^%04d", ++last);
            appendRow({{"ACE", key}, {"ANE", code}, {"ANE1", u.at(r, "DESCRIPTION")}});
            have.insert(code);
            ++added;
        }
        if (added) xb::dbCommit();
    }
    if (added) {
        // The indexes are rebuilt after the table has closed, because the rows were appended
        // straight into it.
        buildIndexes(d, *td, firmDir, [](const std::string&) {});
        log("  " + std::to_string(added) + " unit quantity codes added to area");
    }
    return added;
}

int fillBillReferences(const fs::path& firmDir, const Log& log) {
    const fs::path file = findFile(firmDir, "master.dbf");
    if (!fs::exists(file)) return 0;
    int filled = 0;
    {
        OpenTable tab(file);
        // A master without the VREF field returns 0; the table still closes when tab goes out of
        // scope.
        if (xb::fieldPos("VREF") == 0) return 0;
        for (uint32_t r = 1; r <= xb::lastRec(); ++r) {
            xb::dbGoTo(r);
            // A party is the row the party master writes: type "B", outside the restricted groups.
            if (xb::deleted() || !trim(getText("VREF")).empty() || trim(getText("GP1")) != "B" ||
                kx::restrictedGroup(getText("MCE")))
                continue;
            // Only live party rows (GP1 "B", outside the restricted groups) whose VREF is blank
            // get the default, so references already set are kept.
            putText("VREF", kx::kDefaultBillReference);
            ++filled;
        }
        if (filled) xb::dbCommit();
    }
    if (filled)
        log("  " + std::to_string(filled) + " parties given the bill reference mode " + kx::kDefaultBillReference);
    return filled;
}

// The firm row is "c" plus the letter and is accepted in either case; its DI folder name is
// lower-cased and then found in the data root without regard to case.
fs::path firmFolder(const Tree& t, char letter) {
    OpenTable sm(sysmainFile(t));
    const std::string up = std::string("c") + char(std::toupper(static_cast<unsigned char>(letter)));
    const std::string low = std::string("c") + char(std::tolower(static_cast<unsigned char>(letter)));
    if (!locate("VN", up) && !locate("VN", low))
        throw std::runtime_error(std::string("no firm ") + letter + " in sysmain");
    const std::string di = trim(getText("DI"));
    if (di.empty()) throw std::runtime_error(std::string("firm ") + letter + " has no folder");
    return findFile(t.root, lower(di));
}

namespace {

// Stands the open sysmain on the firm's row; throws when there is none.
void locateFirm(char letter) {
    // Leaves sysmain on the firm's row, trying the upper-case key first and then the lower-case
    // one.
    const std::string up = std::string("c") + char(std::toupper(static_cast<unsigned char>(letter)));
    const std::string low = std::string("c") + char(std::tolower(static_cast<unsigned char>(letter)));
    if (!locate("VN", up) && !locate("VN", low))
        throw std::runtime_error(std::string("no firm ") + letter + " in sysmain");
}

}  // namespace

// Writes the field through putText, so the value must fit the field's type and width, and returns
// the row's key as stored, without its padding.
std::string setFirmField(const Tree& t, char letter, const std::string& field, const std::string& value) {
    OpenTable sm(sysmainFile(t));
    locateFirm(letter);
    putText(field, value);
    xb::dbCommit();
    return trimRight(getText("VN"));
}

std::string firmKey(const Tree& t, char letter) {
    // Opened shared, so the key can be read while a running program holds sysmain.
    OpenTable sm(sysmainFile(t), false);
    locateFirm(letter);
    return trimRight(getText("VN"));
}

// The firm's CH2 flag is one character; addFirm starts it as "Y", and the repair writes "Y" or "N"
// into it.
void setFirmFlag(const Tree& t, char letter, char flag) { setFirmField(t, letter, "CH2", std::string(1, flag)); }

void addFirm(const Dictionary& d, const Tree& t, const FirmSpec& f, const Log& log) {
    // The letter, folder, name, state, GSTIN and dates are all checked before anything is written.
    if (!std::isalnum(static_cast<unsigned char>(f.letter)))
        throw std::runtime_error("a firm letter is a letter or digit");
    if (f.folder.empty() || f.folder.size() > 6) throw std::runtime_error("a firm folder name has 1 to 6 characters");
    for (char c : f.folder)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
            throw std::runtime_error("a firm folder name holds letters and digits");
    if (f.name.empty()) throw std::runtime_error("a firm needs a name");
    // A state code unknown to the dictionary gives the letter 0, which refuses the firm.
    const char stateLetter = d.stateLetter(f.state);
    if (stateLetter == 0) throw std::runtime_error("unknown GST state code " + f.state);
    if (!f.gstin.empty() && (f.gstin.size() != 15 || f.gstin.substr(0, 2) != f.state))
        throw std::runtime_error("the firm's GSTIN must have 15 characters and begin with its state code");
    // Both dates must be real yyyymmdd dates, since dateFromDtos gives 0 otherwise, and the last
    // may not come before the first.
    const int32_t from = xb::dateFromDtos(f.from), to = xb::dateFromDtos(f.to);
    if (from == 0 || to == 0 || to < from)
        throw std::runtime_error("the year needs a first and a last date (yyyymmdd), in order");
    // The key is always stored with the letter in upper case, and the search for a duplicate looks
    // for both cases.
    const std::string key = std::string("c") + char(std::toupper(static_cast<unsigned char>(f.letter)));
    {
        OpenTable sm(sysmainFile(t));
        if (locate("VN", key) || locate("VN", lower(key)))
            throw std::runtime_error("firm " + key.substr(1) + " exists already");
        // A folder already named by another live firm row, compared without regard to case, is
        // refused, so two firms never share a folder.
        for (uint32_t r = 1; r <= xb::lastRec(); ++r) {
            xb::dbGoTo(r);
            if (!xb::deleted() && getText("VN").rfind("c", 0) == 0 && lower(trim(getText("DI"))) == lower(f.folder))
                throw std::runtime_error("folder " + f.folder + " belongs to another firm");
        }
    }
    // The folder is created in lower case under the data root, while DI holds it in upper case;
    // firmFolder finds it again either way.
    const fs::path dir = t.root / lower(f.folder);
    log("firm " + key.substr(1) + " in " + dir.string());
    // The firm's tables are created before the sysmain row is written, so a failure here leaves no
    // firm row that points at a half-made folder.
    createTables(d, Folder::Firm, dir, log);
    {
        OpenTable sm(sysmainFile(t));
        // Name, address, city and PIN are cut to 40, 60, 20 and 6 characters before putText, which
        // would refuse longer text.
        appendRow({{"VN", key},
                   {"VV", f.name.substr(0, 40)},
                   {"VV1", f.address.substr(0, 60)},
                   {"MCN3", f.gstin},
                   {"SD", f.from},
                   {"ED", f.to},
                   {"DI", upper(f.folder)},
                   {"VN1", std::string(1, f.previous)},
                   {"CH2", "Y"},
                   {"XCITY", f.city.substr(0, 20)},
                   {"PIN", f.pin.substr(0, 6)},
                   {"FI_STATE", std::string(1, stateLetter)},
                   {"FI_PAN", f.pan},
                   {"GSTSYSTEM", "1"},
                   {"HSNSYSTEM", "1"},
                   {"FCODE", "0"},
                   {"BACKUP", "0|0|0|||"},
                   {"AUDIT", "0"},
                   {"SETMOUSE", "0|0|0"},
                   {"FI_LPT", "0"},
                   {"FI_BARD", "0"},
                   {"FI_BNO", "0"}});
        xb::dbCommit();
    }
    // The code book every firm starts with: account groups and one series of each kind.
    {
        // Six account groups and one series each of kinds 8, j, k and l, then one "x" row for each
        // state of the dictionary's state list.
        OpenTable sf(findFile(dir, "sysfirm.dbf"));
        const std::vector<std::vector<std::pair<std::string, std::string>>> book = {
            {{"VN", "gA"}, {"VV", "CASH & BANK"}, {"CH1", "2"}, {"CH2", "1"}},
            {{"VN", "gC"}, {"VV", "SUNDRY CREDITORS"}, {"CH1", "3"}},
            {{"VN", "gE"}, {"VV", "EXPENSES"}, {"CH1", "1"}},
            {{"VN", "gG"}, {"VV", "GOODS"}, {"CH1", "0"}},
            {{"VN", "gS"}, {"VV", "SUNDRY DEBTORS"}, {"CH1", "3"}},
            {{"VN", "gT"}, {"VV", "DUTIES & TAXES"}, {"CH1", "2"}, {"CH2", "0"}},
            {{"VN", "8A"}, {"VV", "A"}, {"CH5", " 0 "}, {"DOCTYPE", "0"}},
            {{"VN", "jA"}, {"VV", "PURCHASE"}, {"CH5", " 0 "}},
            {{"VN", "kA"}, {"VV", "GENERAL"}, {"CH5", " 0 "}},
            {{"VN", "lA"}, {"VV", "STOCK"}, {"CH5", " 0 "}},
        };
        for (const auto& row : book) appendRow(row);
        // The states, code-book kind "x": the state letter after the kind, the GST code in CHB.
        const Csv& st = d.states();
        for (const Row& r : st.rows)
            appendRow({{"VN", st.at(r, "VN")}, {"VV", st.at(r, "VV")}, {"CHB", st.at(r, "CHB")}});
        xb::dbCommit();
    }
    // Unit codes and bill formats are added to the new folder, and the indexes are rebuilt last so
    // that they cover every row added above.
    installUqc(d, dir, log);
    installBillFormats(dir);
    reindexFolder(d, Folder::Firm, dir, [](const std::string&) {});
}

void setUser(const Tree& t, const UserSpec& u, const Log& log) {
    // User 0 is kept for the administrator; any other code must be one character from '!' to '~'.
    if (u.code == '0') throw std::runtime_error("user 0 is the administrator: use admin-password");
    if (u.code <= ' ' || u.code > '~') throw std::runtime_error("a user code is one printable character");
    checkPassword(u.password);
    std::string name = trim(u.name);
    if (name.empty()) throw std::runtime_error("a user needs a name");
    // A name longer than ten characters is cut with a note in the log rather than refused.
    if (name.size() > 10) {
        log("  the name is kept to its first ten characters");
        name.resize(10);
    }
    // The slot text starts as 210 blanks; each firm given rights fills the slot at position (n -
    // 1) times kSlotWidth, where n is the firm's slot number.
    std::string slots(size_t(210), ' ');
    for (const auto& [letter, level] : u.firms) {
        const int n = kx::firmSlotNumber(letter);
        if (n == 0) throw std::runtime_error(std::string("no firm letter ") + letter);
        if (level != '0' && level != '1') throw std::runtime_error("a rights level is 0 or 1");
        // Only levels '0' and '1' are accepted, and a letter without a slot number is refused.
        slots.replace(size_t(n - 1) * kx::kSlotWidth, kx::kSlotWidth, kx::makeFirmSlot(level));
    }
    OpenTable sm(sysmainFile(t));
    const std::string key = std::string("u") + u.code;
    // An existing user row is rewritten in full (name, password and every slot), so a firm that
    // the spec leaves out loses its slot.
    const bool existed = locate("VN", key);
    if (!existed) appendRow({{"VN", key}});
    xb::fieldPut("VV", xb::Value::str(kx::scramble(name, kx::kConvKeyName)));
    xb::fieldPut("MCN7", xb::Value::str(kx::scramble(u.password, kx::kConvKeyPassword)));
    putSlotText(slots);
    xb::dbCommit();
    log(std::string(existed ? "changed" : "added") + " user " + u.code);
}

void setAdminPassword(const Tree& t, const std::string& password, const Log& log) {
    checkPassword(password);
    // A password that begins with the marker initTree writes for an undefined password is refused,
    // since it would read as not yet defined.
    if (password.rfind(std::string(kx::kNoAdminPassword), 0) == 0)
        throw std::runtime_error("that text marks a password not yet defined");
    OpenTable sm(sysmainFile(t));
    if (!locate("VN", "u0")) throw std::runtime_error("no administrator row: run init first");
    xb::fieldPut("MCN7", xb::Value::str(kx::scramble(password, kx::kConvKeyPassword)));
    xb::dbCommit();
    log("administrator password set");
}

// Only the first ten characters of the stored name and password are unscrambled, matching the
// ten-character limits of setUser and checkPassword, and trailing blanks are dropped.
std::pair<std::string, std::string> readUser(const Tree& t, char code) {
    OpenTable sm(sysmainFile(t));
    if (!locate("VN", std::string("u") + code)) throw std::runtime_error(std::string("no user ") + code);
    const std::string vv = getText("VV"), pw = getText("MCN7");
    return {trimRight(kx::unscramble(vv.substr(0, 10), kx::kConvKeyName)),
            trimRight(kx::unscramble(pw.substr(0, 10), kx::kConvKeyPassword))};
}

// Replaces every rights row that the menu can give this user in the firm with rows for the options
// whose menu letter is in menuLetters; the demo passes "divasp".
void setRights(const Dictionary& d, const Tree& t, char firm, char user, const std::string& menuLetters,
               const Log& log) {
    const fs::path dir = firmFolder(t, firm);
    const Csv& m = d.menu();
    // Every option key the menu table can give this user.
    std::set<std::string> all, allowed;
    for (const Row& r : m.rows) {
        const std::string nn = m.at(r, "NN"), nd = m.at(r, "ND");
        // Sub-menu rows only ("d01" and so on); field-list rows of screens carry no rights.
        if (nn.size() != 3 || nn == "m01" || nn.substr(1) != "01" || nd.empty()) continue;
        // A row such as "d01" gives the key of the user, the menu letter 'd' and the first
        // character of its ND; all holds every such key, allowed those whose letter is in
        // menuLetters.
        const std::string k = kx::rightsRowKey(user, nn[0], nd[0]);
        all.insert(k);
        if (menuLetters.find(nn[0]) != std::string::npos) allowed.insert(k);
    }
    // The blocks of a row that grants every right, without date or series limits.
    const std::string b1 = "YYYYYYYYYY", b2 = "        YY", b3 = "        YY", b4 = "          ", b5 = "          ",
                      b6 = "     YYYY ";
    // Each ten-character block is scrambled on its own and the results are joined, four blocks
    // into ANE and two into ANE1.
    const auto sc = [](const std::string& b) { return kx::scramble(b, kx::kConvKeyRights); };
    const std::string ane = sc(b1) + sc(b2) + sc(b3) + sc(b4);
    const std::string ane1 = sc(b5) + sc(b6);
    int removed = 0;
    {
        OpenTable area(findFile(dir, "area.dbf"));
        for (uint32_t r = 1; r <= xb::lastRec(); ++r) {
            xb::dbGoTo(r);
            // Every live row holding one of this user's keys is retired by writing "00000" into
            // its key and deleting it, so the freshRecord calls below can take it back.
            if (!xb::deleted() && all.count(getText("ACE"))) {
                xb::fieldPut("ACE", xb::Value::str("00000"));
                xb::dbDelete();
                ++removed;
            }
        }
        // allowed is a set, so each option gets exactly one row, reused from a retired row when
        // there is one.
        for (const auto& k : allowed) {
            freshRecord("ACE", "00000");
            xb::fieldPut("ACE", xb::Value::str(k));
            xb::fieldPut("ANE", xb::Value::str(ane));
            xb::fieldPut("ANE1", xb::Value::str(ane1));
            xb::fieldPut("ANE2", xb::Value::str(""));
        }
        xb::dbCommit();
    }
    log("rights of user " + std::string(1, user) + " in firm " + std::string(1, firm) + ": " +
        std::to_string(allowed.size()) + " options (" + std::to_string(removed) + " old rows given up)");
    // The area table's indexes follow the changed keys.
    if (const TableDef* td = d.table(Folder::Firm, "area")) buildIndexes(d, *td, dir, [](const std::string&) {});
}

void setPrinter(const Tree& t, const PrinterSpec& p, const Log& log) {
    // Codes and port are required; font, type and name may be blank.
    if (trim(p.codes).empty() || trim(p.thru).empty()) throw std::runtime_error("a printer needs codes and a port");
    fs::create_directories(t.machine);
    // The printer table of the machine, created from the program folder's template layout.
    const fs::path file = findFile(t.machine, "cntr_qzt.dat");
    // The machine's printer table is created only once, with the layout of the program folder's
    // template table.
    if (!fs::exists(file)) {
        std::vector<xb::FieldDef> layout;
        {
            OpenTable tpl(findFile(t.prog, "cntr_dir.dat"));
            layout = xb::dbStruct();
        }
        if (!xb::dbCreate(dosName(t.machine / "cntr_qzt.dat"), layout))
            throw std::runtime_error("cannot create the printer table");
    }
    {
        OpenTable pt(findFile(t.machine, "cntr_qzt.dat"));
        // The table keeps a single printer: the first record is rewritten, or one is appended when
        // the table is empty.
        if (xb::lastRec() == 0)
            xb::dbAppend();
        else
            xb::dbGoTo(1);
        putText("PRNCODES", p.codes);
        putText("PRNTHRU", p.thru);
        putText("PFONT", p.font);
        putText("FPRNTYPE", p.type);
        putText("PRNTNAME", p.name);
        xb::dbCommit();
    }
    // The printer's own row in sysmain ("w" + code), read by the printer choice.
    OpenTable sm(sysmainFile(t));
    // Only the first character of the codes names the sysmain row, and type, port and font are cut
    // to one character each, since putText would refuse wider text.
    const std::string key = "w" + p.codes.substr(0, 1);
    if (!locate("VN", key)) appendRow({{"VN", key}});
    putText("VV", p.name.substr(0, 40));
    putText("CH1", p.type.substr(0, 1));
    putText("VN1", p.thru.substr(0, 1));
    putText("CH4", p.font.substr(0, 1));
    xb::dbCommit();
    log("printer " + p.codes + " (" + p.name + ")");
}

bool answerHandOver(const Dictionary& d, const Tree& t, const fs::path& flagDir, const Log& log,
                    const std::function<void(char)>& repair) {
    // The flag file is the edition letter in lower case plus "utilyes.flg", found in flagDir
    // without regard to case; without it this returns false at once.
    const fs::path flag = findFile(flagDir, std::string(1, char(std::tolower(d.edition()))) + "utilyes.flg");
    if (!fs::exists(flag)) return false;
    std::string line;
    {
        std::ifstream in(flag, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        line = ss.str();
    }
    // The file is removed before its text is parsed, so a malformed file throws once and is not
    // met again at the next call.
    fs::remove(flag);
    line = trim(line);
    std::vector<std::string> fields;
    size_t start = 0;
    // Splits on "~" and keeps empty pieces: "cA~x~d01" gives three fields, "cA~~" gives "cA", ""
    // and "".
    for (;;) {
        const size_t at = line.find('~', start);
        fields.push_back(line.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) break;
        start = at + 1;
    }
    // The first field must be "c" plus a letter or digit, and at least three fields are needed,
    // because the third is logged below.
    if (fields.size() < 3 || fields[0].size() != 2 || fields[0][0] != 'c' ||
        !std::isalnum(static_cast<unsigned char>(fields[0][1])))
        throw std::runtime_error("the utilities flag file holds no firm: nothing done");
    const char firm = fields[0][1];
    // A menu row's line sealed for this program goes back sealed for kx_a, which then returns to
    // the same firm, user and row; any other line (a rebuild after an interrupted run) goes back as
    // nothing, and kx_a starts afresh.
    const bool handBack = kx::checkSeal(fields, kx::readerOf(kx::FlagFile::Utilities), 0);
    log("rebuilding firm " + std::string(1, firm) + " (asked by menu key " + fields[2] + ")");
    const fs::path dir = firmFolder(t, firm);
    // The data root's indexes are rebuilt first, then the firm is repaired through the callback
    // when one is given, or else reindexed and its flag set to "Y".
    reindexFolder(d, Folder::Root, t.root, log);
    if (repair) {
        repair(firm);
    } else {
        reindexFolder(d, Folder::Firm, dir, log);
        setFirmFlag(t, firm, 'Y');
    }
    log("firm " + std::string(1, firm) + " rebuilt");
    // The sealed line goes back to the same file only when the line read was sealed for this
    // program; otherwise the flag file stays removed.
    if (handBack && !kx::writeFlagFileAt(flag, kx::FlagFile::Utilities, kx::sealedLine(fields, "A")))
        throw std::runtime_error("cannot write " + flag.string());
    return true;
}

// The path comes from KX_SECRET_FILE when set and not empty, otherwise from .config/kx/secret
// under HOME; with neither, it throws.
fs::path ensureSecret(const Log& log) {
    fs::path file;
    if (const char* p = std::getenv("KX_SECRET_FILE"); p && *p) {
        file = p;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || !*home) throw std::runtime_error("neither KX_SECRET_FILE nor HOME is set");
        file = fs::path(home) / ".config" / "kx" / "secret";
    }
    if (fs::exists(file)) {
        struct stat st {};
        // An existing file is returned as it is; it is only warned about when any group or other
        // permission bit is set.
        if (::stat(file.c_str(), &st) == 0 && (st.st_mode & 077) != 0)
            log("warning: " + file.string() + " is readable by others; it should be mode 0600");
        return file;
    }
    if (!file.parent_path().empty()) {
        // A new parent folder is created and restricted to its owner before the secret is written
        // into it.
        fs::create_directories(file.parent_path());
        ::chmod(file.parent_path().c_str(), 0700);
    }
    // Thirty-two random bytes become 64 lowercase hex characters and a newline, high nibble first:
    // a byte of 0xA5 is written as "a5".
    unsigned char raw[32];
    {
        std::ifstream rnd("/dev/urandom", std::ios::binary);
        if (!rnd.read(reinterpret_cast<char*>(raw), sizeof raw)) throw std::runtime_error("cannot read /dev/urandom");
    }
    static const char* hex = "0123456789abcdef";
    std::string text;
    for (unsigned char c : raw) {
        text += hex[c >> 4];
        text += hex[c & 15];
    }
    text += '\n';
    // O_EXCL makes the open fail when the file appeared since the check above, so an existing
    // secret is never overwritten; the mode 0600 is set at creation.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0) throw std::runtime_error("cannot create " + file.string());
    const bool ok = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    ::close(fd);
    // A short or failed write removes the file, so no partial secret is left for the next run to
    // accept.
    if (!ok) {
        fs::remove(file);
        throw std::runtime_error("cannot write " + file.string());
    }
    log("installation secret created in " + file.string());
    return file;
}

// --- the demo tree -------------------------------------------------------------------------------

namespace {

// A GSTIN with its check character.
std::string gstin(const std::string& first14) {
    // Each of the 14 characters takes its value in the base-36 alphabet, doubled at odd positions;
    // the quotient and the remainder by 36 are both added, so a 'Z' at an odd position gives 70
    // and adds 1 + 34 = 35.
    static const std::string cs = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    int sum = 0;
    for (size_t i = 0; i < 14; ++i) {
        const int v = int(cs.find(first14[i]));
        const int p = v * (i % 2 ? 2 : 1);
        sum += p / 36 + p % 36;
    }
    // The check character is (36 - sum mod 36) mod 36 in the same alphabet: a sum of 72 gives '0',
    // and a sum of 71 gives '1'.
    return first14 + cs[size_t((36 - sum % 36) % 36)];
}

// A rate as the demo names show it: "18", "2.5".
std::string fmtRate(double rate) {
    // %g drops a zero fraction, so 18.0 prints "18", 9.0 prints "9" and 2.5 prints "2.5".
    char b[16];
    std::snprintf(b, sizeof b, "%g", rate);
    return b;
}

}  // namespace

// The demo's bottom charges, as the account master and the charge-head screen store them: a
// discount head (1.5% of the line amount, less, taxable) on the new account E0002, a freight
// head (a lump sum of 200.00, taxable, spread by line amount) on E0001, and the GST tax
// accounts' heads (their bottom-charge codes, code-book rows "3"/"2" + letter and settings rows
// of base "8") after them in sequence; sales and purchase alike. Head group "1" holds the
// discount and the freight of both sides.
void addDemoChargeHeads(const fs::path& dir) {
    struct Head {
        char letter;
        const char *account, *name, *brief;
        const char* rate;  // 10 wide
        char unit, base, taxable, less, items, nature, gstGroup;
        int seq;
    };
    // Rate strings are ten characters wide because they are joined straight into the fixed-width
    // CA4 text below; a blank gstGroup marks the two heads that are not GST heads.
    const Head heads[] = {
        {'D', "E0002", "DISCOUNT", "DISC", "    1.5000", '1', '1', '1', '1', '0', '0', ' ', 10},
        {'F', "E0001", "FREIGHT", "FRT", "    200.00", '0', '0', '1', '0', '0', '0', ' ', 20},
        {'I', "T0001", "IGST 18%", "IGST", "   18.0000", '1', '8', '0', '0', '1', '3', '0', 900},
        {'C', "T0002", "CGST 9%", "CGST", "    9.0000", '1', '8', '0', '0', '1', '3', '2', 910},
        {'S', "T0003", "SGST 9%", "SGST", "    9.0000", '1', '8', '0', '0', '1', '3', '1', 920},
    };
    {
        OpenTable ma(findFile(dir, "master.dbf"));
        // The discount account is appended here; the freight account E0001 and the tax accounts
        // T0001 to T0003 already exist in the master when makeDemo calls this.
        appendRow({{"MCE", "E0002"}, {"MNE", "DISCOUNT"}, {"GP", "A"}, {"SCHN", std::to_string('E' - 47)}});
        for (const Head& h : heads)
            if (h.gstGroup != ' ' && locate("MCE", h.account)) putText("BOTTCHRG", std::string(2, h.letter));
        xb::dbCommit();
    }
    // Each side has its kind digit in the code book, its settings prefix in customer and its group
    // key in nara1; sales are '3' and purchases '2'.
    const struct Side {
        char kind;
        const char *settings, *total, *costing, *adjust, *groups;
    } sides[] = {{'3', "aaaa", "0", "0", "30", "aaaaaaaa"}, {'2', "bbbb", "2", "1", "20", "bbbbbbbb"}};
    {
        OpenTable sf(findFile(dir, "sysfirm.dbf"));
        for (const Side& s : sides) {
            for (const Head& h : heads)
                appendRow({{"VN", std::string(1, s.kind) + h.letter},
                           {"VV", h.name},
                           {"MCN2", h.brief},
                           {"MCN10", "N"},
                           {"CH1", std::string(1, h.gstGroup)},
                           {"SEQ", std::to_string(h.seq)}});
            // After the five heads of a side comes its head group row: "h1" for sales and "m1" for
            // purchases.
            appendRow({{"VN", std::string(1, s.kind == '3' ? 'h' : 'm') + "1"}, {"VV", "DISCOUNT AND FREIGHT"}});
        }
        xb::dbCommit();
    }
    {
        OpenTable cu(findFile(dir, "customer.dbf"));
        for (const Side& s : sides)
            for (const Head& h : heads) {
                // The key is the side's settings prefix plus the head letter, as in "aaaaD"; CA4
                // and CA5 are fixed-width texts joined piece by piece, so each piece must keep its
                // width.
                appendRow({{"CCC", std::string(s.settings) + h.letter},
                           {"CA4", std::string(h.account) + h.rate + h.unit + s.total + h.base + "N" + "    0.0000" +
                                       h.taxable + "00" + h.nature + "0" + s.costing},
                           {"CA5", std::string("     0zN") + (h.gstGroup != ' ' ? "20160401" : "        ") + " 1" +
                                       h.items + "N" + h.less + "    0.0000" + "0 00"},
                           {"CA6", std::string(30, ' ') + "00"},
                           {"CHGHEAD", h.account},
                           {"GRPCODE", "v0"},
                           {"OTHRCODE", "vz"},
                           {"ADJHEAD", s.adjust}});
            }
        xb::dbCommit();
    }
    {
        OpenTable na(findFile(dir, "nara1.dbf"));
        // Each side's group key gets one row for D and one for F, the two heads of group "1".
        for (const Side& s : sides)
            for (const char* letter : {"D", "F"}) appendRow({{"BBN", s.groups}, {"BDC", "1"}, {"BGC", letter}});
        xb::dbCommit();
    }
}

// The text is padded or cut to 11 characters and the head appended, so the head always starts at
// character 12; "T0001" becomes "T0001" plus six blanks plus the head.
std::string withStockHead(std::string ca2, const std::string& head) {
    ca2.resize(11, ' ');
    return ca2 + head;
}

// The demo's stock: the stock head 00001 that every goods head feeds (characters 12-16 of their
// CA2) and the activities of stock vouchers (code-book kind "5", movement in VV1: "0" in, "1" out).
void addDemoStock(const fs::path& dir) {
    {
        OpenTable ma(findFile(dir, "master.dbf"));
        // The record numbers of the live goods heads, whose codes begin with "G", are gathered in
        // one pass and rewritten in a second.
        std::vector<uint32_t> goods;
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (!xb::deleted() && getText("MCE").starts_with("G")) goods.push_back(xb::recNo());
        for (uint32_t rec : goods) {
            xb::dbGoTo(rec);
            putText("CA2", withStockHead(getText("CA2"), kDemoStockHead));
        }
        // The stock head's account row is appended after the goods heads have been given its code.
        appendRow({{"MCE", kDemoStockHead}, {"MNE", "STOCK IN HAND"}, {"GP", "A"}, {"SCHN", "1"}});
        xb::dbCommit();
    }
    OpenTable sf(findFile(dir, "sysfirm.dbf"));
    // Kind "5" plus the activity letter in VN and the movement digit in VV1, one row per activity.
    for (const auto& [code, name, movement] :
         {std::tuple{"N", "OPENING", "0"}, std::tuple{"R", "RECEIPT", "0"}, std::tuple{"I", "ISSUE", "1"},
          std::tuple{"B", "PRODUCTN", "0"}, std::tuple{"C", "CONSUMPT", "1"}})
        appendRow({{"VN", std::string("5") + code}, {"VV", name}, {"VV1", movement}});
    xb::dbCommit();
}

// The demo's voucher heads: the rate-difference and bank-charges accounts, the discount heads row
// of voucher entry ("kkkkk": rate difference and cash discount for receipts, then for payments)
// and a hundi series (code-book kind "k", CH1 "1").
void addDemoVoucherHeads(const fs::path& dir) {
    {
        OpenTable ma(findFile(dir, "master.dbf"));
        // Both accounts take SCHN as 'E' minus 47, the same rule makeDemo applies to the first
        // character of every account code.
        for (const auto& [code, name] : {std::pair{"E0003", "RATE DIFFERENCE"}, std::pair{"E0004", "BANK CHARGES"}})
            appendRow({{"MCE", code}, {"MNE", name}, {"GP", "A"}, {"SCHN", std::to_string('E' - 47)}});
        xb::dbCommit();
    }
    {
        OpenTable cu(findFile(dir, "customer.dbf"));
        // Four account codes of five characters each, joined in order into CA1.
        appendRow({{"CCC", "kkkkk"}, {"CA1", "E0003E0002E0004E0001"}});
        xb::dbCommit();
    }
    OpenTable sf(findFile(dir, "sysfirm.dbf"));
    appendRow({{"VN", "kH"}, {"VV", "HUNDI"}, {"CH1", "1"}, {"CH5", " 0 "}});
    xb::dbCommit();
}

// The demo's sales series "A" configuration row ("jjs0" + the series letter in lower case): the
// option digits of the bill screens, 35 in CA1, 30 in CA2 and 15 in CGM. The general-trade
// header's arrival (38), consignee (41), due date (42), bill text (43), G.R. number (44), manual
// challans (45), truck (46) and loading party (39) stand as they are, so a new bill asks date,
// document type, party, payment, series and number; a line's particulars (19) stand as they are.
// The line box's last choice, where the grid's bar goes next (24), is left at 9: the bar goes to
// the bill's last line.
void addDemoSeriesOptions(const fs::path& dir) {
    // 80 option digits with option n at index n - 1; CA1 carries options 1 to 35, CA2 36 to 65 and
    // CGM 66 to 80.
    std::string digits(80, '0');
    for (const int option : {19, 38, 39, 41, 42, 43, 44, 45, 46}) digits[size_t(option - 1)] = '1';
    // Option 24 is set to 9 rather than 1.
    digits[24 - 1] = '9';
    OpenTable cu(findFile(dir, "customer.dbf"));
    // The key "jjs0a" ends in the series letter in lower case.
    appendRow(
        {{"CCC", "jjs0a"}, {"CA1", digits.substr(0, 35)}, {"CA2", digits.substr(35, 30)}, {"CGM", digits.substr(65)}});
    xb::dbCommit();
}

// The demo's sales series "A" offers E-PMT (option 77, the eleventh digit of CGM), received in
// the bank A0001.
void addDemoSpotPayOption(const fs::path& dir) {
    // Without the series row written by addDemoSeriesOptions nothing changes, so that call must
    // come first.
    OpenTable cu(findFile(dir, "customer.dbf"));
    if (!locate("CCC", "jjs0a")) return;
    std::string cgm = getText("CGM");
    // CGM is padded to its 15 digits; option 77 sits at index 11, since CGM begins at option 66.
    cgm.resize(15, '0');
    cgm[77 - 66] = '1';
    putText("CGM", cgm);
    xb::dbCommit();
}

// The demo's purchase series "A" configuration row ("jjp0a"): the further purchase details
// (agent 36, cities 29 and 56, G/R 25, gate pass 51, packages 26, weight 27, freight 30,
// transport 55, truck 34, form book 49, particulars 58, e-way bill 60, invoice time 53, excise
// document 61) stand as they are.
void addDemoPurchaseOptions(const fs::path& dir) {
    // Same layout as the sales row: option n is at index n - 1 and the 80 digits are split 35, 30
    // and 15.
    std::string digits(80, '0');
    for (const int option : {25, 26, 27, 29, 30, 34, 36, 49, 51, 53, 55, 56, 58, 60, 61})
        digits[size_t(option - 1)] = '1';
    OpenTable cu(findFile(dir, "customer.dbf"));
    appendRow(
        {{"CCC", "jjp0a"}, {"CA1", digits.substr(0, 35)}, {"CA2", digits.substr(35, 30)}, {"CGM", digits.substr(65)}});
    xb::dbCommit();
}

// The demo's purchase settings: the supplier C0001 buys at the items' cost price (price type "3"),
// so that purchase lines start at it.
void addDemoPurchaseSettings(const fs::path& dir) {
    OpenTable ma(findFile(dir, "master.dbf"));
    // Without a C0001 row nothing changes; commit still runs.
    if (locate("MCE", "C0001")) putText("PRIT", "3");
    xb::dbCommit();
}

// The head row of an active demo format of variant "1" (80 columns, TXT, printer 1): its report
// code, name and the section letter of its detail lines.
void appendDemoFormatHead(const fs::path& dir, const char* code, const char* name, const char* detail) {
    // Writes one active crforms row of variant "1" with the fixed print settings; FHD1 to FHD5
    // give the section letters in order, with the detail letter third.
    OpenTable cr(findFile(dir, "crforms.dbf"));
    appendRow({{"FCO", code},
               {"FNO", "1"},
               {"FNA", name},
               {"ACT", "Y"},
               {"PTR", "1"},
               {"FWD", "8"},
               {"FLN", "11"},
               {"FBR", "10"},
               {"FCOL", "1"},
               {"FIX", "1"},
               {"FHD1", "H"},
               {"FHD2", "B"},
               {"FHD3", detail},
               {"FHD4", "D"},
               {"FHD5", "P"}});
    xb::dbCommit();
}

// The demo's entry series "A" of enquiries, quotations and orders (code-book kind "o", numbered
// by the year) and the customer order format "0581" (80 columns, TXT): the firm, the party, the
// entry number and date at the head, one line an item, the totals at the foot.
void addDemoOrderFormat(const fs::path& dir) {
    {
        // The order series is row "oA" of the code book.
        OpenTable sf(findFile(dir, "sysfirm.dbf"));
        appendRow({{"VN", "oA"}, {"VV", "ORDERS"}, {"CH5", " 0 "}});
        xb::dbCommit();
    }
    // The head row's code "058" with its variant "1" is the format that the chforms and cvforms
    // rows below call "0581".
    appendDemoFormatHead(dir, "058", "CUSTOMER ORDER", "C");
    {
        OpenTable ch(findFile(dir, "chforms.dbf"));
        // A row of NR "0" goes on in the line of the row before. The quantity C008 is 12 wide:
        // trimmed, it fits its 10 columns.
        const std::vector<std::tuple<std::string, std::string, std::string>> lines = {
            {"H", "1", "H001"},
            {"H", "1", "'CUSTOMER ORDER'"},
            {"H", "1", "'Party : '+H016"},
            {"H", "1", "'Order : '+H031+'  Date : '+H032"},
            {"H", "1", "REPLICATE('-',80)"},
            {"C", "1", "PADR(LEFT(C002,24),25)+PADL(ALLTRIM(C008),10)+PADL(C009,11)"},
            {"C", "0", "PADL(C013,8)+PADL(C016,13)+PADL(C017,13)"},
            {"B", "1", "REPLICATE('-',80)"},
            {"B", "1", "PADR('Amount',25)+PADL(B002,13)"},
            {"B", "1", "PADR('Tax',25)+PADL(B004,13)+PADL(B005,13)"},
            {"B", "1", "PADR('Total',25)+PADL(B006,13)"}};
        // SEQ counts by 5 within a section and starts again at 5 when the section letter changes:
        // H runs 5 to 25, C gives 5 and 10, B runs 5 to 20.
        int seq = 0;
        char last = ' ';
        for (const auto& [section, nr, text] : lines) {
            seq = section[0] == last ? seq + 5 : 5;
            last = section[0];
            appendRow({{"NN", "0581" + section},
                       {"SEQ", std::to_string(seq)},
                       {"NR", nr},
                       {"NC", "0"},
                       {"ND1", text},
                       {"KFILE", "0"}});
        }
        xb::dbCommit();
    }
    OpenTable cv(findFile(dir, "cvforms.dbf"));
    struct Var {
        const char *name, *section, *size;
    };
    const Var vars[] = {{"H001", "H", "40"}, {"H016", "H", "40"}, {"H031", "H", "12"}, {"H032", "H", "10"},
                        {"C002", "C", "40"}, {"C008", "C", "12"}, {"C009", "C", "11"}, {"C013", "C", "8"},
                        {"C016", "C", "13"}, {"C017", "C", "13"}, {"B002", "B", "13"}, {"B004", "B", "13"},
                        {"B005", "B", "13"}, {"B006", "B", "13"}};
    // Every variable is a character variable of the given size with no decimals, keyed by "0581"
    // plus its section letter.
    for (const Var& v : vars)
        appendRow({{"FNO", std::string("0581") + v.section},
                   {"FVN", v.name},
                   {"FVT", "C"},
                   {"FVS", v.size},
                   {"FVD", "0"},
                   {"FNO0", "1"}});
    xb::dbCommit();
}

// The demo firm's trial balance format "0101" (80 columns, TXT): the firm, the date and the page
// at the head, one line an account, a line of dashes at the foot.
void addDemoTrialFormat(const fs::path& dir) {
    appendDemoFormatHead(dir, "010", "TRIAL BALANCE", "L");
    {
        OpenTable ch(findFile(dir, "chforms.dbf"));
        const std::vector<std::pair<std::string, std::string>> lines = {
            {"H", "H001"},
            {"H", "'TRIAL BALANCE AS ON '+H003+SPACE(20)+'Page '+H005"},
            {"H", "REPLICATE('-',80)"},
            {"L", "LEFT(C001,28)+C009+C010+C014+C015"},
            {"P", "REPLICATE('-',80)"}};
        // Unlike the order format, SEQ keeps counting across sections here: 5, 10, 15, 20, 25.
        int seq = 0;
        for (const auto& [section, text] : lines)
            appendRow({{"NN", "0101" + section},
                       {"SEQ", std::to_string(seq += 5)},
                       {"NR", "1"},
                       {"NC", "0"},
                       {"ND1", text},
                       {"KFILE", "0"}});
        xb::dbCommit();
    }
    OpenTable cv(findFile(dir, "cvforms.dbf"));
    struct Var {
        const char *name, *section, *size;
    };
    const Var vars[] = {{"H001", "H", "40"}, {"H002", "H", "40"}, {"H003", "H", "10"}, {"H004", "H", "10"},
                        {"H005", "H", "3"},  {"C001", "L", "70"}, {"C002", "L", "20"}, {"C008", "L", "13"},
                        {"C009", "L", "13"}, {"C010", "L", "13"}, {"C011", "L", "13"}, {"C012", "L", "13"},
                        {"C013", "L", "13"}, {"C014", "L", "13"}, {"C015", "L", "13"}, {"C016", "L", "5"},
                        {"C017", "L", "1"}};
    for (const Var& v : vars)
        appendRow({{"FNO", std::string("0101") + v.section},
                   {"FVN", v.name},
                   {"FVT", "C"},
                   {"FVS", v.size},
                   {"FVD", "0"},
                   {"FNO0", "1"}});
    xb::dbCommit();
}

void makeDemo(const Dictionary& d, const fs::path& driveC, const Log& log) {
    const fs::path home = driveC / "kx";
    // Data root and program folder are the same folder, with the machine folder beside it on drive
    // C.
    Tree t{home, home, driveC / "cntr_dir"};
    initTree(d, t, log);
    // The administrator row exists after initTree, so the password can be set at once.
    setAdminPassword(t, "demo", log);

    int y = 0, m = 0, dd = 0;
    xb::dateDecode(xb::today(), y, m, dd);
    // The year runs from April: a date from April onwards starts it in its own calendar year, and
    // one from January to March in the year before.
    const int startYear = m >= 4 ? y : y - 1;
    FirmSpec f;
    f.letter = 'A';
    f.name = "DEMO TRADERS";
    f.address = "12 MARKET ROAD, MUMBAI";
    // The folder is "a" plus the last two digits of both years; a year ending 05 gives "a56",
    // shorter than five characters, so the folder becomes "a" plus the four-digit year.
    f.folder = "a" + std::to_string(startYear % 100) + std::to_string((startYear + 1) % 100);
    if (f.folder.size() < 5) f.folder = "a" + std::to_string(startYear);
    f.from = dtos(xb::dateEncode(startYear, 4, 1));
    f.to = dtos(xb::dateEncode(startYear + 1, 3, 31));
    f.state = "27";
    f.pan = "AAAPD1234D";
    // "27", the ten-character PAN and "1Z" make the 14 characters that gstin completes with a
    // check character.
    f.gstin = gstin("27" + f.pan + "1Z");
    f.city = "MUMBAI";
    f.pin = "400001";
    addFirm(d, t, f, log);
    const fs::path dir = firmFolder(t, 'A');

    // The GST tax accounts: rate, then IGST, CGST and SGST of it.
    std::vector<kx::GstTaxHead> taxHeads;
    // For each rate three accounts follow in order, IGST, CGST and SGST, so the 18 % heads are
    // T0001 to T0003, then 5 % T0004 to T0006, 12 % T0007 to T0009 and 28 % T0010 to T0012; the
    // CGST and SGST heads carry half the rate.
    for (const double rate : {18.0, 5.0, 12.0, 28.0}) {
        const std::string r = fmtRate(rate), half = fmtRate(rate / 2);
        for (const auto& [kind, group, part] :
             {std::tuple{"IGST", "0", r}, std::tuple{"CGST", "2", half}, std::tuple{"SGST", "1", half}}) {
            kx::GstTaxHead h;
            char code[8];
            // The code is "T" plus the running count, zero-padded to four digits.
            std::snprintf(code, sizeof code, "T%04zu", taxHeads.size() + 1);
            h.code = code;
            h.name = std::string(kind) + " " + part + "%";
            // The brief is the first two letters of the kind plus the rate text, as "IG18" or
            // "CG2.5".
            h.brief = std::string(kind).substr(0, 2) + part;
            h.gstGroup = group;
            h.method = "0";
            h.rate = std::stod(part);
            // The 18 % accounts take the letters of the demo's charge heads (I, C, S, written with
            // those heads); the others the letters the charge heads leave free.
            static const char kFree[] = "ICSABEGHJKLM";
            // kFree holds exactly twelve letters, one for each head in creation order; the letter
            // is doubled, so the sales and purchase letters read back below are the same.
            h.letters = std::string(2, kFree[taxHeads.size()]);
            taxHeads.push_back(h);
        }
    }

    {
        OpenTable ma(findFile(dir, "master.dbf"));
        const std::vector<std::vector<std::pair<std::string, std::string>>> accounts = {
            {{"MCE", "ACASH"}, {"MNE", "CASH"}, {"GP", "A"}},
            {{"MCE", "A0001"},
             {"MNE", "STATE BANK OF INDIA"},
             {"GP", "A"},
             {"GP1", "1"},
             {"MOB", "-10000"},
             {"MCB", "-10000"}},
            {{"MCE", "EZ100"}, {"MNE", "ROUND OFF"}, {"GP", "A"}},
            {{"MCE", "E0001"}, {"MNE", "FREIGHT"}, {"GP", "A"}},
            {{"MCE", "G0001"},
             {"MNE", "SALES INTER-STATE 18%"},
             {"GP", "A"},
             {"GP1", "1"},
             {"TAXSYSTEM", "1"},
             {"TAXHEADS", "T0001"},
             {"CA2", "T0001"}},
            {{"MCE", "G0002"},
             {"MNE", "SALES LOCAL 18%"},
             {"GP", "A"},
             {"GP1", "1"},
             {"TAXSYSTEM", "1"},
             {"TAXHEADS", "T0002,T0003"},
             {"CA2", "T0002"}},
            {{"MCE", "G0003"},
             {"MNE", "PURCHASE INTER-STATE 18%"},
             {"GP", "A"},
             {"GP1", "2"},
             {"TAXSYSTEM", "1"},
             {"TAXHEADS", "T0001"},
             {"CA2", "T0001"}},
            {{"MCE", "G0004"},
             {"MNE", "PURCHASE LOCAL 18%"},
             {"GP", "A"},
             {"GP1", "2"},
             {"TAXSYSTEM", "1"},
             {"TAXHEADS", "T0002,T0003"},
             {"CA2", "T0002"}},
            {{"MCE", "S0001"},
             {"MNE", "SHREE GANESH STORES"},
             {"GP", "A"},
             {"GP1", "B"},
             {"BSC", "M/S."},
             {"CA2", "DADAR, MUMBAI"},
             {"PVAT", "0"},
             {"DIST", std::string(1, d.stateLetter("27"))},
             {"VREF", kx::kDefaultBillReference},
             {"MOB", "-15000"},
             {"MCB", "-15000"}},
            {{"MCE", "S0002"},
             {"MNE", "KAVERI DISTRIBUTORS"},
             {"GP", "A"},
             {"GP1", "B"},
             {"BSC", "M/S."},
             {"CA2", "JAYANAGAR, BENGALURU"},
             {"PVAT", "1"},
             {"DIST", std::string(1, d.stateLetter("29"))},
             {"VREF", kx::kDefaultBillReference}},
            {{"MCE", "C0001"},
             {"MNE", "DECCAN SUPPLIERS"},
             {"GP", "A"},
             {"GP1", "B"},
             {"BSC", "M/S."},
             {"CA2", "HADAPSAR, PUNE"},
             {"PVAT", "0"},
             {"DIST", std::string(1, d.stateLetter("27"))},
             {"VREF", kx::kDefaultBillReference},
             {"MOB", "25000"},
             {"MCB", "25000"}},
        };
        for (const auto& a : accounts) {
            auto row = a;
            // SCHN is the code's first character minus 47: "ACASH" gives 18, "S0001" 36 and
            // "C0001" 20.
            row.emplace_back("SCHN", std::to_string(int(static_cast<unsigned char>(a[0].second[0])) - 47));
            appendRow(row);
        }
        // GST tax accounts at 18, 5, 12 and 28 %, each with its bottom-charge heads (sales and
        // purchase letter A, B, C ... in turn), and the goods heads of 5, 12 and 28 % that use them.
        for (size_t i = 0; i < taxHeads.size(); ++i) {
            const kx::GstTaxHead& h = taxHeads[i];
            // MCE1 numbers the tax accounts 1 to 12 in creation order.
            appendRow({{"MCE", h.code},
                       {"MNE", h.name},
                       {"GP", "A"},
                       {"GP1", "0"},
                       {"GSTHEAD", h.gstGroup},
                       {"MTR", fmtRate(h.rate)},
                       {"TAXSYSTEM", "1"},
                       {"TAXV", "0"},
                       {"BREIF", h.brief},
                       {"MCE1", std::to_string(i + 1)},
                       {"BOTTCHRG", h.letters},
                       {"SCHN", std::to_string('T' - 47)}});
        }
        const char* rates[] = {"5", "12", "28"};
        for (int r = 0; r < 3; ++r) {
            // For rate r the heads sit at 3 + 3r: k = 0 is IGST, 1 CGST and 2 SGST; for 5 % that
            // is T0004, and T0005 with T0006.
            const auto tax = [&](int k) { return taxHeads[size_t(3 + 3 * r + k)].code; };
            const std::string igst = tax(0), local = tax(1) + "," + tax(2);
            const std::pair<const char*, const char*> kinds[] = {{"SALES INTER-STATE ", "1"},
                                                                 {"SALES LOCAL ", "1"},
                                                                 {"PURCHASE INTER-STATE ", "2"},
                                                                 {"PURCHASE LOCAL ", "2"}};
            for (int k = 0; k < 4; ++k) {
                char code[8];
                // Codes continue after G0004: 5 % gets G0005 to G0008, 12 % G0009 to G0012 and 28
                // % G0013 to G0016; even k is inter-state with the IGST head, odd k local with
                // both halves.
                std::snprintf(code, sizeof code, "G%04d", 5 + 4 * r + k);
                const std::string heads = k % 2 == 0 ? igst : local;
                appendRow({{"MCE", code},
                           {"MNE", std::string(kinds[k].first) + rates[r] + "%"},
                           {"GP", "A"},
                           {"GP1", kinds[k].second},
                           {"TAXSYSTEM", "1"},
                           {"TAXHEADS", heads},
                           {"CA2", heads.substr(0, 5)},
                           {"SCHN", std::to_string('G' - 47)}});
            }
        }
        xb::dbCommit();
    }
    {
        // The code-book rows and settings rows of the bottom-charge heads, and a dealer type.
        OpenTable sf(findFile(dir, "sysfirm.dbf"));
        // The first three heads are skipped because addDemoChargeHeads writes their code-book and
        // settings rows with the charge heads I, C and S.
        for (const kx::GstTaxHead& h : std::span(taxHeads).subspan(3))
            for (const char side : {'3', '2'})
                appendRow({{"VN", std::string(1, side) + h.letters[side == '3' ? 0 : 1]},
                           {"VV", h.name},
                           {"MCN2", h.brief},
                           {"MCN10", "N"},
                           {"CH1", h.gstGroup}});
        appendRow({{"VN", "fA"}, {"VV", "WHOLESALER"}});
        xb::dbCommit();
    }
    {
        OpenTable cu(findFile(dir, "customer.dbf"));
        // Party details rows keyed by the account code; the GSTINs are completed by gstin.
        appendRow({{"CCC", "S0001"},
                   {"CA1", "14 RANADE ROAD"},
                   {"CA4", "DADAR"},
                   {"CA6", "MUMBAI,MAHARASHTRA"},
                   {"CDL", gstin("27AABCS1429B1Z")},
                   {"CTX", "AABCS1429B"},
                   {"CPE", "022-24300000"},
                   {"CGM", "acct@shreeganesh.example"},
                   {"PIN", "400028"}});
        appendRow({{"CCC", "S0002"},
                   {"CA1", "45 9TH MAIN"},
                   {"CA4", "JAYANAGAR"},
                   {"CA6", "BENGALURU,KARNATAKA"},
                   {"CDL", gstin("29AAFCK5017M1Z")},
                   {"CTX", "AAFCK5017M"},
                   {"CPE", "080-26630000"},
                   {"PIN", "560041"}});
        appendRow({{"CCC", "C0001"},
                   {"CA1", "7 INDUSTRIAL ESTATE"},
                   {"CA4", "HADAPSAR"},
                   {"CA6", "PUNE,MAHARASHTRA"},
                   {"CDL", gstin("27AAGCD7788K1Z")},
                   {"CTX", "AAGCD7788K"},
                   {"CPE", "020-26810000"},
                   {"PIN", "411028"}});
        for (const kx::GstTaxHead& h : std::span(taxHeads).subspan(3))
            for (const char side : {'3', '2'})
                appendRow({{"CCC", (side == '3' ? "aaaa" : "bbbb") + std::string(1, h.letters[side == '3' ? 0 : 1])},
                           {"CA4", kx::gstHeadCA4(h, side)},
                           {"CA5", kx::gstHeadCA5(h)},
                           {"CA6", kx::gstHeadCA6()},
                           {"CHGHEAD", h.code},
                           {"GRPCODE", "v0"},
                           {"OTHRCODE", "vz"},
                           {"ADJHEAD", side == '3' ? "30" : "20"}});
        xb::dbCommit();
    }
    {
        // Area keys "%dddd" hold HSN codes with their descriptions; the products below refer to
        // them by key.
        OpenTable ar(findFile(dir, "area.dbf"));
        appendRow({{"ACE", "%0001"}, {"ANE", "84713010"}, {"ANE1", "PORTABLE COMPUTERS"}});
        appendRow({{"ACE", "%0002"}, {"ANE", "85285200"}, {"ANE1", "MONITORS"}});
        appendRow({{"ACE", "%0003"}, {"ANE", "84716060"}, {"ANE1", "INPUT UNITS (KEYBOARDS, MICE)"}});
        appendRow({{"ACE", "00001"}, {"ANE", "MUMBAI CITY"}});
        appendRow({{"ACE", "%0004"}, {"ANE", "61091000"}, {"ANE1", "T-SHIRTS OF COTTON (5%)"}});
        appendRow({{"ACE", "%0005"}, {"ANE", "48202000"}, {"ANE1", "EXERCISE BOOKS (12%)"}});
        appendRow({{"ACE", "%0006"}, {"ANE", "84151010"}, {"ANE1", "AIR CONDITIONERS (28%)"}});
        xb::dbCommit();
    }
    {
        OpenTable a1(findFile(dir, "area1.dbf"));
        appendRow({{"ACE", "O0001"}, {"ANE", "HDFC BANK"}, {"ANE2", "FORT, MUMBAI"}});
        appendRow({{"ACE", "B0001"}, {"ANE", "SWIFT ROADLINES"}, {"ANE1", gstin("27AAKCS4455P1Z")}});
        appendRow({{"ACE", "A0001"}, {"ANE", "MUMBAI"}});
        appendRow({{"ACE", "A0002"}, {"ANE", "PUNE"}});
        xb::dbCommit();
    }
    {
        // Each item row is code, name, HSN key, then the two prices written into IPE1 and IPE2.
        OpenTable pr(findFile(dir, "product.dbf"));
        const std::vector<std::vector<std::string>> items = {
            {"00001", "LAPTOP 14 INCH", "%0001", "42000", "36500"},
            {"00002", "LED MONITOR 24 INCH", "%0002", "9800", "8200"},
            {"00003", "WIRELESS KEYBOARD", "%0003", "1250", "940"},
            {"00004", "OPTICAL MOUSE", "%0003", "450", "310"},
        };
        for (const auto& i : items)
            appendRow({{"IIC", i[0]},
                       {"IIN", i[1]},
                       {"IIN1", i[1]},  // the second name, the order of the item lists
                       {"HSNCODE", i[2]},
                       {"UQC", "NOS"},
                       {"UT1", "NOS"},
                       {"IPE1", i[3]},
                       {"IPE2", i[4]},
                       {"PBASE", "0"},
                       {"IGSTSALE", "G0001"},
                       {"SGSTSALE", "G0002"},
                       {"IGSTPURCH", "G0003"},
                       {"SGSTPURCH", "G0004"}});
        xb::dbCommit();
    }
    // These steps write rows straight into the firm's tables; the indexes are rebuilt once at the
    // end to cover all of them.
    addDemoChargeHeads(dir);
    installBillFormats(dir, true);
    addDemoTrialFormat(dir);
    addDemoOrderFormat(dir);
    addDemoStock(dir);
    addDemoVoucherHeads(dir);
    addDemoSeriesOptions(dir);
    addDemoPurchaseSettings(dir);
    addDemoPurchaseOptions(dir);
    // Must follow addDemoSeriesOptions, which writes the row this step changes.
    addDemoSpotPayOption(dir);
    reindexFolder(d, Folder::Firm, dir, [](const std::string&) {});

    // The operator user gets level '1' in firm A, then rights to the menu letters given to
    // setRights.
    UserSpec u;
    u.code = '1';
    u.name = "OPERATOR";
    u.password = "demo1";
    u.firms = {{'A', '1'}};
    setUser(t, u, log);
    // The operator enters bills, vouchers and masters and reads statements; final accounts,
    // tax forms and the "Others" menu (firm change, formats, rebuild) stay with the administrator.
    setRights(d, t, 'A', '1', "divasp", log);

    // The import format "B" BANK STATEMENT (a posting format: "," and the first row 2), its
    // mapping for the voucher import (date, cheque, narration, withdrawal, deposit, counter
    // account) and a sample statement of the bank A0001 on drive D:.
    {
        OpenTable sm(sysmainFile(t));
        appendRow({{"VN",
                    "\xA0"
                    "B"},
                   {"VV", "BANK STATEMENT"},
                   {"CH1", "1"},
                   {"CH2", "1"},
                   {"CH4", "1"},
                   {"DI", "16"},
                   {"MCN2", ",!2"}});
        xb::dbCommit();
        OpenTable ex(findFile(t.root, "extsub.dbf"));
        std::string cells = "1~~~~D2,,3,2,,,4,5,6";
        // Thirty-four commas are added after the mapping cells, for i from 9 to 42.
        for (int i = 9; i < 43; ++i) cells += ",";
        appendRow({{"VN", "B"}, {"OPT", "16"}, {"CH1", "1"}, {"CH2", "1"}, {"RECTYPE", ",!2"}, {"FLDNO1", cells}});
        xb::dbCommit();
        const std::string year = std::to_string(startYear + 1);
        const fs::path statements = driveC / "d" / "csvfiles";
        fs::create_directories(statements);
        // The sample statement is written with CRLF line ends into d\csvfiles beside the kx
        // folder, one row per line.
        std::ofstream(statements / "a0001.csv", std::ios::binary)
            << "Date,Narration,Cheque,Withdrawal,Deposit,Account\r\n"
            << "11/01/" << year << ",\"NEFT SHREE GANESH, INV 12\",,,5000.00,S0001\r\n"
            << "12/01/" << year << ",CHQ PAID DECCAN SUPPLIERS,100234,3000.00,,C0001\r\n"
            << "13/01/" << year << ",BANK CHARGES WITH GST,,17.70,,E0004\r\n"
            << "14/01/" << year << ",TRANSFER,,250.00,,ZZ999\r\n";
        log("import format B (bank statement) and d\\csvfiles\\a0001.csv");
    }

    PrinterSpec p;
    p.codes = "1";
    p.thru = "0";
    p.font = "0";
    p.type = "0";
    p.name = "C:\\KX\\PRINTER.PRN";
    setPrinter(t, p, log);
    // The stand-ins built beside this tool: the archiver of the backups goes into c:\cntr_dir,
    // the PDF-printer probe, the backup service, the cloud upload, the print program and the
    // two viewers, the GST converters, the e-invoice portal's client and the mail, SMS and
    // help-desk senders into the program folder.
    // Without a built archiver an empty placeholder still satisfies the start-up's check.
    std::error_code ec;
    // The folder of the running program, read from the /proc/self/exe link; when the link cannot
    // be read, ec stays set and nothing is copied.
    const fs::path tools = fs::read_symlink("/proc/self/exe", ec).parent_path();
    const std::pair<const char*, fs::path> standIns[] = {
        {"rar", t.machine / "rar.exe"},      {"fenwick", t.prog / "fenwick.exe"}, {"corvel", t.prog / "corvel.exe"},
        {"ruddock", t.prog / "ruddock.exe"}, {"pagrel", t.prog / "pagrel.exe"},   {"sarnop", t.prog / "sarnop.exe"},
        {"tolvik", t.prog / "tolvik.exe"},   {"vintrel", t.prog / "vintrel.exe"}, {"sextant", t.prog / "sextant.exe"},
        {"halyard", t.prog / "halyard.exe"}, {"cormant", t.prog / "cormant.exe"}, {"gimbal", t.prog / "gimbal.exe"},
        {"ossory", t.prog / "ossory.exe"},   {"orvane", t.prog / "orvane.exe"},   {"lumbak", t.prog / "lumbak.exe"},
        {"kelmit", t.prog / "kelmit.exe"},
    };
    // Each program found beside this tool is copied over any earlier copy; a failed copy is
    // ignored through its own error code and does not stop the rest.
    for (const auto& [name, target] : standIns) {
        std::error_code cc;
        if (!ec && fs::exists(tools / name))
            fs::copy_file(tools / name, target, fs::copy_options::overwrite_existing, cc);
    }
    // When no rar was copied, an empty rar.exe is created so that the file exists in the machine
    // folder.
    if (!fs::exists(t.machine / "rar.exe")) std::ofstream(t.machine / "rar.exe").flush();
    // The secret is created only when missing, so a demo built again keeps the existing one.
    ensureSecret(log);
}

}  // namespace dorvu
