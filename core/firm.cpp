// Firm settings: the printer table, the firm-row loaders, the code book, goods heads, year chains
// and backup settings.
#include "core/firm.h"
#include "core/formulas_areas.h"
#include "core/runstate_firm.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "core/copies.h"
#include "core/exit.h"
#include "core/firm_internal.h"
#include "core/inuse.h"
#include "core/locking.h"
#include "runtime/dbf/dbf.h"
#include "runtime/err/error.h"
#include "runtime/sys/files.h"
#include "runtime/sys/paths.h"
#include "runtime/term/keys.h"
#include "runtime/term/screen.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "runtime/vars/procs.h"

namespace kx {

using firm::box;
using firm::message;
using xb::Value;

namespace {

// Folder that CNTR_CHK, readPrinterTable and backupSettings share for the printer table, the
// service parameter file and the account file, whichever firm is open.
constexpr const char* kMachineFolder = "C:\\cntr_dir";
constexpr const char* kPrinterTable = "C:\\cntr_dir\\cntr_qzt.dat";

// A date value gives its "yyyymmdd" text and a string gives its trimmed text; any other type gives
// "". Because dates become eight-digit text, comparing them as strings orders them by date, which
// buildYearChains' sort relies on.
std::string dtosOf(const Value& v) { return v.isDate() ? xb::dateToDtos(v.j()) : xb::alltrim(v.isStr() ? v.s() : ""); }

// One firm row of sysmain.
struct FirmRow {
    // Record number in sysmain. buildYearChains uses it to find the open firm and to stop a chain
    // that loops back on itself.
    uint32_t rec = 0;
    // Second character of VN, kept in the case it was stored in.
    char letter = 0;
    std::string di, sd, ed;  // folder, first and last date "yyyymmdd"
    // First character of the trimmed VN1, or '0' when VN1 is blank. '0' ends the backward chain.
    char prev = '0';
};

// Reads every record by record number rather than by index order. It skips deleted rows and any
// row whose VN is not "c" followed by a non-blank character: "cA" gives letter 'A', while "c " and
// "g1" are left out. The record pointer is moved, so callers save recNo first and go back to it
// afterwards.
std::vector<FirmRow> firmRows() {
    std::vector<FirmRow> rows;
    const uint32_t n = xb::lastRec();
    for (uint32_t r = 1; r <= n; ++r) {
        xb::dbGoTo(r);
        if (xb::deleted()) continue;
        const std::string vn = ftext("VN");
        if (vn.size() < 2 || vn[0] != 'c' || vn[1] == ' ') continue;
        FirmRow f;
        f.rec = r;
        f.letter = vn[1];
        f.di = xb::alltrim(ftext("DI"));
        f.sd = dtosOf(xb::fieldGet("SD"));
        f.ed = dtosOf(xb::fieldGet("ED"));
        const std::string p = xb::alltrim(ftext("VN1"));
        f.prev = p.empty() ? '0' : p[0];
        rows.push_back(f);
    }
    return rows;
}

// The row of a firm letter as PFND finds it: the upper-case letter first, then the lower-case.
const FirmRow* rowOf(const std::vector<FirmRow>& rows, char letter) {
    // Returns the first match for the upper-case letter before any match for the lower-case one.
    // With rows "cA" and "ca" both present, both 'a' and 'A' give "cA". The pointer points into
    // rows and is valid only while that vector lives.
    for (char c : {char(std::toupper(static_cast<unsigned char>(letter))),
                   char(std::tolower(static_cast<unsigned char>(letter)))})
        for (const auto& r : rows)
            if (r.letter == c) return &r;
    return nullptr;
}

// Builds one chain entry by padding the folder to 6 columns and each date to 8. For example, DI
// "A23" with 20230401 and 20240331 gives "A23   2023040120240331".
std::string chainEntry(const FirmRow& r) { return xb::padr(r.di, 6) + xb::padr(r.sd, 8) + xb::padr(r.ed, 8); }

// Builds a runtime array with one string item per input, in the same order; an empty input gives
// an empty array.
Value textArrayFirm(const std::vector<std::string>& items) {
    Value a = Value::array(items.size());
    for (size_t i = 0; i < items.size(); ++i) a.a().items[i] = Value::str(items[i]);
    return a;
}

// Writes a file that only its owner may read, replacing it whole.
bool writeOwnerOnlyFirm(const std::string& dosName, const std::string& text) {
    const std::filesystem::path host = xb::hostPath(dosName, true);
    // An empty host path means the DOS name could not be mapped, so nothing is written.
    if (host.empty()) return false;
    // The temporary file sits in the same directory as the target, so the final rename replaces
    // the target in one step on the same filesystem.
    const std::filesystem::path tmp = host.parent_path() / (host.filename().string() + ".tmp");
    ::unlink(tmp.c_str());
    // A leftover temporary file is removed first because O_EXCL makes open fail if the name
    // exists. O_NOFOLLOW refuses a symbolic link at that name.
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    // open's mode is filtered by the umask, so fchmod sets exactly owner read and write.
    bool ok = ::fchmod(fd, 0600) == 0;
    size_t done = 0;
    // Loops over partial writes until every byte is written; a zero or negative return ends the
    // loop as a failure.
    while (ok && done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0)
            ok = false;
        else
            done += size_t(n);
    }
    // fsync and close run even after a failed write, because ok is tested after the call. fsync
    // forces the data to disk before the rename makes it visible.
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (ok) ok = ::rename(tmp.c_str(), host.c_str()) == 0;
    // On any failure only the temporary file is removed, so the existing target stays as it was.
    if (!ok) ::unlink(tmp.c_str());
    return ok;
}

}  // namespace

// --- printer table ------------------------------------------------------------------------------

void CNTR_CHK() {
    areas::Keep keep;
    const std::string tpl = folders::czdi() + "\\cntr_dir.dat";
    // Reads the template's field layout by opening the template in area 0, copying its structure
    // and closing it again. Both the create path and the rebuild path use it, and it reports
    // EG_OPEN when the template can't be opened.
    auto templateLayout = [&](std::vector<xb::FieldDef>& layout) {
        if (!openTable(0, tpl, "cntr_tpl")) {
            fileError(xb::EG_OPEN, "USE", tpl);
            return false;
        }
        layout = xb::dbStruct();
        xb::dbCloseArea();
        return true;
    };

    // A missing table is created with the template's layout and one blank record appended under
    // the file lock. That first row is the one readPrinterTable reads.
    if (!xb::fileExists(kPrinterTable)) {
        std::vector<xb::FieldDef> layout;
        if (!templateLayout(layout)) return;
        // The folder may not exist yet on a new machine, and dbCreate needs it.
        xb::makeDir(kMachineFolder);
        if (!xb::dbCreate(kPrinterTable, layout)) {
            fileError(xb::EG_CREATE, "CREATE", kPrinterTable);
            return;
        }
        if (!openTable(0, kPrinterTable, "cntr_dir")) return;
        FILELOCK();
        ADDREC();
        xb::dbCommit();
        UN_LOCK();
        xb::dbCloseArea();
        return;
    }

    if (!openTable(0, kPrinterTable, "cntr_dir")) return;
    // A nonzero position for FPRNTYPE means the table already has the current layout, so it is
    // closed untouched.
    if (xb::fieldPos("FPRNTYPE") != 0) {
        xb::dbCloseArea();
        return;
    }
    // An old layout: its rows are carried into the template's layout, field by field.
    const std::vector<xb::FieldDef> old = xb::dbStruct();
    std::vector<std::vector<Value>> rows;
    std::vector<bool> gone;
    // Every record is held in memory, deleted ones included, with its deleted flag. This lets the
    // table be closed before the rebuild and the deletions be carried over.
    for (uint32_t r = 1; r <= xb::lastRec(); ++r) {
        xb::dbGoTo(r);
        std::vector<Value> vals;
        for (int i = 1; i <= int(old.size()); ++i) vals.push_back(xb::fieldGet(i));
        rows.push_back(std::move(vals));
        gone.push_back(xb::deleted());
    }
    xb::dbCloseArea();

    std::vector<xb::FieldDef> layout;
    if (!templateLayout(layout)) return;
    // Built beside the old table and put in its place in one step, so that a failure leaves the
    // old table as it was; the program folder's template is only read.
    const std::string fresh = std::string(kMachineFolder) + "\\cntr_new.dat";
    // Removes any cntr_new.dat left by an earlier run before creating it again.
    xb::fErase(fresh);
    if (!xb::dbCreate(fresh, layout)) {
        fileError(xb::EG_CREATE, "CREATE", fresh);
        return;
    }
    if (!openTable(0, fresh, "cntr_new", {}, false)) return;
    for (size_t r = 0; r < rows.size(); ++r) {
        xb::dbAppend();
        // Each new field takes the old field whose upper-cased name equals it, and a field with no
        // match stays blank. A text value going into an N field is read with atof, so " 12.5"
        // gives 12.5 and "abc" gives 0. A number going into a C field is rounded with no decimals,
        // so 3.6 gives "4". Any other value is copied only when both fields have the same type and
        // the value isn't Nil.
        for (const auto& nf : layout) {
            for (size_t i = 0; i < old.size(); ++i) {
                if (xb::upper(old[i].name) != nf.name) continue;
                const Value& v = rows[r][i];
                if (nf.type == 'N' && v.isStr()) {
                    xb::fieldPut(nf.name, Value::num(std::atof(xb::alltrim(v.s()).c_str())));
                } else if (nf.type == 'C' && v.isNum()) {
                    char buf[64];
                    // "%12.0f" right-aligns the rounded number, and alltrim then strips the
                    // leading spaces, so -2.5 becomes "-3".
                    std::snprintf(buf, sizeof buf, "%12.0f", std::round(v.n()));
                    xb::fieldPut(nf.name, Value::str(xb::alltrim(buf)));
                } else if (v.type() != xb::Type::Nil && (nf.type == old[i].type)) {
                    xb::fieldPut(nf.name, v);
                }
            }
        }
        // The deleted flag is set after the fields are filled, so a deleted old row stays deleted
        // in the new table.
        if (gone[r]) xb::dbDelete();
    }
    xb::dbCommit();
    xb::dbCloseArea();
    std::error_code ec;
    // The error_code form of rename reports a failure through fileError rather than throwing an
    // exception.
    std::filesystem::rename(xb::hostPath(fresh), xb::hostPath(kPrinterTable), ec);
    if (ec) fileError(xb::EG_CREATE, "RENAME", kPrinterTable);
}

bool readPrinterTable() {
    areas::Keep keep;
    // Only the top record is read. rowThere is taken after reading the fields, so an empty table
    // reads at eof and is rejected below.
    if (!openTable(0, kPrinterTable, "cntr_dir")) return false;
    xb::dbGoTop();
    const std::string codes = xb::alltrim(ftext("PRNCODES"));
    const std::string port = xb::alltrim(ftext("PRNTHRU"));
    const std::string font = xb::alltrim(ftext("PFONT"));
    const std::string type = ftext("FPRNTYPE");
    const std::string name = xb::alltrim(ftext("PRNTNAME"));
    const bool rowThere = !xb::eof();
    xb::dbCloseArea();
    // The printer counts as defined only when both the code string and the port are present.
    if (!rowThere || codes.empty() || port.empty()) return false;
    rs::MPRNCODES.set(xb::Value::str(codes));
    // PRNCODE is "w" followed by the first character of the codes, so codes "3AB" give "w3".
    rs::PRNCODE.set(xb::Value::str("w" + codes.substr(0, 1)));
    rs::MPORT.set(xb::Value::str(port));
    rs::MPFONT.set(xb::Value::str(font.empty() ? std::string("0") : font));
    // The type keeps its field text untrimmed, and a blank type becomes a single space.
    const std::string t = type.empty() ? std::string(" ") : type;
    rs::PRNTYPE.set(xb::Value::str(t));
    std::string printer = name;
    // For type "2" the printer name comes from the port: "0" gives LPT1, "2" gives LPT2 and any
    // other value gives LPT3. For other types PRNTNAME is used as read.
    if (xb::alltrim(t) == "2") printer = port == "0" ? "LPT1" : port == "2" ? "LPT2" : "LPT3";
    rs::PRNNAME.set(xb::Value::str(printer));
    rs::MPRINTER.set(xb::Value::str(printer));
    // Type "1" breaks pages after 56 lines; every other type breaks after 60.
    rs::PGBREAK.set(Value::num(xb::alltrim(t) == "1" ? 56 : 60));
    return true;
}

// --- firm choice --------------------------------------------------------------------------------

void PFND(bool& found, Value& key) {
    // A non-string key counts as "". A key shorter than two characters leaves found false and key
    // unchanged. Only the second character is used, so "xb" searches "cB" and then "cb".
    const std::string k = xb::alltrim(key.isStr() ? key.s() : "");
    found = false;
    if (k.size() < 2) return;
    for (char c :
         {char(std::toupper(static_cast<unsigned char>(k[1]))), char(std::tolower(static_cast<unsigned char>(k[1])))}) {
        const std::string want = std::string("c") + c;
        // A true seek is confirmed by comparing VN exactly with the wanted key before the row is
        // accepted.
        if (xb::dbSeek(Value::str(want), 0) && ftext("VN") == want) {
            found = true;
            // The key becomes the form that was found: asking for "cb" when only "cB" exists
            // returns "cB".
            key = Value::str(want);
            return;
        }
    }
}

// --- code book, goods heads, year chains ------------------------------------------------------

void keepCodeBookLists() {
    // ASCHEDULE reads the sysfirm table that is currently selected, so that table must be open and
    // selected before this call.
    const CodeBookLists l = ASCHEDULE();
    rs::MTRADE.set(xb::Value::str(l.mtrade));
    rs::MPAL.set(xb::Value::str(l.mpal));
    rs::M_BS.set(xb::Value::str(l.mbs));
    rs::M_HEADS.set(xb::Value::str(l.mheads));
    rs::M_FIXED.set(xb::Value::str(l.mfixed));
    rs::ASRS.set(xb::Value::str(l.asrs));
}

CodeBookLists ASCHEDULE() {
    CodeBookLists l;
    std::string sales, purch, vou, stk;
    auto join = [](std::string& list, char c) {
        if (!list.empty()) list += ",";
        list += c;
    };
    // Walks the selected table from the top in its current order and leaves it at eof. Rows whose
    // VN is shorter than two characters are skipped.
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        const std::string vn = ftext("VN");
        if (vn.size() < 2) continue;
        const char kind = vn[0], code = vn[1];
        const std::string ch1 = ftext("CH1");
        // The type is the first character of CH1, or a blank when CH1 is empty. The "t > '1'" test
        // compares characters, so any letter above '1' also counts.
        const char t = ch1.empty() ? ' ' : ch1[0];
        switch (kind) {
        // Codes are appended with no separator. For example, "gA" with type 0 joins mtrade, mpal
        // and mheads; "gG" with type 0 joins mtrade and mheads but not mpal; "gX" with type 4
        // joins mbs, mheads and mfixed.
        case 'g':
            if (t == '0' && code != '0') l.mtrade += code;
            if ((t == '0' && code != '0' && code != 'G') || t == '1') l.mpal += code;
            if (t > '1' && code != 'T' && code != '2') l.mbs += code;
            if ((t == '0' && code != '0') || t == '1' || t == '4') l.mheads += code;
            if (t == '4') l.mfixed += code;
            break;
        // The codes of '8', 'j', 'k' and 'l' rows are comma-joined, and only the ASRS summary line
        // uses them.
        case '8':
            join(sales, code);
            break;
        case 'j':
            join(purch, code);
            break;
        case 'k':
            join(vou, code);
            break;
        case 'l':
            join(stk, code);
            break;
        default:
            break;
        }
    }
    // With sales codes A and B and no others, this gives "Existing = (Sales:A,B) (Purch:) (Vou:)
    // (Stk Vou:)".
    l.asrs = "Existing = (Sales:" + sales + ") (Purch:" + purch + ") (Vou:" + vou + ") (Stk Vou:" + stk + ")";
    return l;
}

void goodsHeads() {
    areas::Keep keep;
    std::vector<std::string> types, sales, purch;
    const std::string x = folders::xdi();
    // If the master table can't be opened, all three run-state arrays are set empty.
    if (openTable(0, x + "\\master", "master_g", {x + "\\mce"})) {
        // Seeks "G" on order 1 and reads forward until MCE no longer starts with 'G'. This relies
        // on the index keeping all G rows together; a missed seek stops at once on a non-G row or
        // at eof.
        xb::dbSeek(Value::str("G"), 1);
        for (; !xb::eof(); xb::dbSkip()) {
            const std::string mce = ftext("MCE");
            if (mce.empty() || mce[0] != 'G') break;
            const std::string gp1 = ftext("GP1");
            // Each G_TYPE entry is the MCE text followed by the GP1 text. GP1 "0" puts the head in
            // both the sales and the purchase lists.
            types.push_back(mce + gp1);
            if (gp1 == "0" || gp1 == "1" || gp1 == "3") sales.push_back(mce);
            if (gp1 == "0" || gp1 == "2" || gp1 == "4") purch.push_back(mce);
        }
        xb::dbCloseArea();
    }
    rs::G_TYPE.set(textArrayFirm(types));
    rs::M_SALES.set(textArrayFirm(sales));
    rs::M_PURCH.set(textArrayFirm(purch));
}

std::string previousYearFolder() {
    // firmRows moves the pointer, so the row is restored before VN1 is read. Only VN1's first
    // character counts. For example, "b" finds "cB" before "cb", and with DI "F22" the result is
    // the data root plus "\F22"; a blank or "0" VN1 gives " ".
    const uint32_t here = xb::recNo();
    const auto rows = firmRows();
    xb::dbGoTo(here);
    const std::string prev = xb::alltrim(ftext("VN1"));
    const FirmRow* p = !prev.empty() && prev != "0" ? rowOf(rows, prev[0]) : nullptr;
    return p ? folders::zdi() + "\\" + p->di : std::string(" ");
}

void buildYearChains() {
    const uint32_t here = xb::recNo();
    const auto rows = firmRows();
    xb::dbGoTo(here);
    // When the current record is deleted or is not a firm row, no row matches. Then both chains
    // stay empty and QDBL is 0, but I__REC is still set.
    const FirmRow* open = nullptr;
    for (const auto& r : rows)
        if (r.rec == here) open = &r;
    rs::I__REC.set(Value::num(here));
    std::vector<std::string> back, ahead;
    int same = 0;
    if (open) {
        // Earlier years: follow each row's previous-year letter.
        std::set<uint32_t> seen{open->rec};
        back.push_back(chainEntry(*open));
        for (const FirmRow* r = open; r->prev != '0';) {
            const FirmRow* p = rowOf(rows, r->prev);
            if (!p || !seen.insert(p->rec).second) break;
            back.push_back(chainEntry(*p));
            r = p;
        }
        // Later years: the first row, by first date, whose previous-year letter names the link.
        std::vector<const FirmRow*> byDate;
        for (const auto& r : rows) byDate.push_back(&r);
        // Rows are sorted by their first-date text, which orders them by date; rows with equal
        // dates keep their record order.
        std::stable_sort(byDate.begin(), byDate.end(),
                         [](const FirmRow* a, const FirmRow* b) { return a->sd < b->sd; });
        std::set<uint32_t> seenAhead{open->rec};
        // The forward chain does not include the open firm. Each step takes the earliest-starting
        // unseen row whose previous-year letter equals the link letter, ignoring case. For
        // example, with A (2022), B pointing to A (2023) and C pointing to B (2024), opening A
        // gives [B, C].
        for (char link = open->letter;;) {
            const FirmRow* next = nullptr;
            for (const FirmRow* r : byDate)
                if (std::toupper(static_cast<unsigned char>(r->prev)) ==
                        std::toupper(static_cast<unsigned char>(link)) &&
                    !seenAhead.count(r->rec)) {
                    next = r;
                    break;
                }
            if (!next) break;
            seenAhead.insert(next->rec);
            ahead.push_back(chainEntry(*next));
            link = next->letter;
        }
        // Counts rows with exactly the same first and last dates, the open firm included, so the
        // count is at least 1 when the firm is found.
        for (const auto& r : rows)
            if (r.sd == open->sd && r.ed == open->ed) ++same;
    }
    rs::N_XVN.set(textArrayFirm(back));
    rs::F_XVN.set(textArrayFirm(ahead));
    rs::QDBL.set(Value::num(same));
}

// --- data dictionary and data checks --------------------------------------------------------

std::string GETFILES(std::string_view flag) {
    areas::Keep keep;
    // The dictionary is named after the trimmed, lower-cased MVL, so MVL "A" opens "\sys5a" under
    // the data root. If it can't be opened the result is "".
    const std::string dict = folders::zdi() + "\\sys5" + xb::lower(xb::alltrim(rs::MVL.text()));
    if (!openTable(0, dict, "sys5_g")) return "";
    std::vector<std::string> names;
    std::set<std::string> seen;
    const std::string want = std::string(flag);
    for (uint32_t r = 1; r <= xb::lastRec(); ++r) {
        xb::dbGoTo(r);
        if (xb::deleted()) continue;
        // FNO is compared as text, so "001" passes while "000" and a blank fail. FLG must equal
        // the flag exactly.
        if (!(ftext("FNO") > "000") || ftext("FLG") != want) continue;
        const std::string name = xb::upper(xb::alltrim(ftext("FNAME")));
        // Keeps the order of first appearance and drops repeats after upper-casing, so "acc",
        // "ACC" and "stk" give "ACC,STK".
        if (!name.empty() && seen.insert(name).second) names.push_back(name);
    }
    xb::dbCloseArea();
    std::string out;
    for (const auto& n : names) out += (out.empty() ? "" : ",") + n;
    return out;
}

// --- backup settings --------------------------------------------------------------------------

std::string backupAccountFile() { return std::string(kMachineFolder) + "\\qztaccount.txt"; }

void backupSettings(bool handOver) {
    const std::string backup = xb::alltrim(ftext("BACKUP"));
    const std::string xvn = xb::alltrim(rs::XVN.text());
    // The firm letter is XVN's second character, so "cB" gives "B"; a value shorter than two
    // characters is used whole.
    const std::string letter = xvn.size() > 1 ? xvn.substr(1, 1) : xvn;
    const std::string tables = GETFILES("Y");
    rs::P_BACKUP.set(xb::Value::str(letter + "|" + backup + "|" + tables + "|" + "SYSMAIN"));
    // The parts list is padded to at least six entries so that parts[0] to parts[5] always exist:
    // "1|a|b" gets three blank entries added.
    auto parts = split(backup, '|');
    parts.resize(std::max<size_t>(parts.size(), 6));
    // P_BACKUP is set in every case. The service steps run only when this is not a hand-over, the
    // first part is "1", and isFirstNode() is true.
    if (handOver || xb::alltrim(parts[0]) != "1" || !isFirstNode()) return;

    // The cloud account parameters (parts 5 and 6) go only to an owner-only file; the service's
    // parameter line carries them blank.
    std::vector<std::string> shown = parts;
    shown[4].clear();
    shown[5].clear();
    std::string safe;
    // All parts are rejoined with '|', including any beyond the sixth.
    for (size_t i = 0; i < shown.size(); ++i) safe += (i ? "|" : "") + shown[i];
    xb::makeDir(kMachineFolder);
    const std::string line = "iBackup=NextExecuteTime|LastExecuteTime|" + folders::czdi() + "|" + folders::zdi() + "|" +
                             folders::xdi() + "|" + letter + "|" + safe + "|" + tables + "|SYSMAIN";
    // A failed write is reported, and the remaining steps still run.
    if (!xb::memoWrit(std::string(kMachineFolder) + "\\qztservice.txt", line + "\r\n", false))
        fileError(xb::EG_CREATE, "WRITE", std::string(kMachineFolder) + "\\qztservice.txt");
    // When both account parts are blank the account file is removed. Otherwise the trimmed parts
    // are written to it as "fifth|sixth".
    if (xb::alltrim(parts[4]).empty() && xb::alltrim(parts[5]).empty()) {
        xb::fErase(backupAccountFile());
    } else if (!writeOwnerOnlyFirm(backupAccountFile(), xb::alltrim(parts[4]) + "|" + xb::alltrim(parts[5]) + "\n")) {
        fileError(xb::EG_CREATE, "WRITE", backupAccountFile());
    }
    std::string why;
    // If the service can't be started, runOutside's reason is shown on message row 23 and the
    // procedure ends normally.
    if (!runOutside("corvel.exe", {"startservice", folders::czdi(), "qztservice", "C:\\cntr_dir\\QztLogfile.txt"},
                    &why))
        message(23, why + ": the backup service was not started");
}

}  // namespace kx
