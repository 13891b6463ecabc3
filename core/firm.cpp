// Firm opening: MOPRG1 and its steps.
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

constexpr int kSysmainArea = 36;
constexpr int kSysfirmArea = 9;  // "i"
constexpr const char* kMachineFolder = "C:\\cntr_dir";
constexpr const char* kPrinterTable = "C:\\cntr_dir\\cntr_qzt.dat";

void stage(int n) { message(23, "Stage:-" + std::to_string(n)); }

std::string dtosOf(const Value& v) { return v.isDate() ? xb::dateToDtos(v.j()) : xb::alltrim(v.isStr() ? v.s() : ""); }

// One firm row of sysmain.
struct FirmRow {
    uint32_t rec = 0;
    char letter = 0;
    std::string di, sd, ed;  // folder, first and last date "yyyymmdd"
    char prev = '0';
};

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
    for (char c : {char(std::toupper(static_cast<unsigned char>(letter))),
                   char(std::tolower(static_cast<unsigned char>(letter)))})
        for (const auto& r : rows)
            if (r.letter == c) return &r;
    return nullptr;
}

std::string chainEntry(const FirmRow& r) { return xb::padr(r.di, 6) + xb::padr(r.sd, 8) + xb::padr(r.ed, 8); }

Value textArray(const std::vector<std::string>& items) {
    Value a = Value::array(items.size());
    for (size_t i = 0; i < items.size(); ++i) a.a().items[i] = Value::str(items[i]);
    return a;
}

bool handOverRun(std::string_view arg) {
    return xb::upper(xb::alltrim(arg)) == "Y" || !xb::alltrim(rs::C_LINE.text()).empty();
}

// Writes a file that only its owner may read, replacing it whole.
bool writeOwnerOnly(const std::string& dosName, const std::string& text) {
    const std::filesystem::path host = xb::hostPath(dosName, true);
    if (host.empty()) return false;
    const std::filesystem::path tmp = host.parent_path() / (host.filename().string() + ".tmp");
    ::unlink(tmp.c_str());
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    bool ok = ::fchmod(fd, 0600) == 0;
    size_t done = 0;
    while (ok && done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0)
            ok = false;
        else
            done += size_t(n);
    }
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (ok) ok = ::rename(tmp.c_str(), host.c_str()) == 0;
    if (!ok) ::unlink(tmp.c_str());
    return ok;
}

// The "I M P O R T A N T !" box of a machine without a PDF printer; true on "Y".
bool askProceedWithoutPdf() {
    const std::string saved = xb::saveScreen(7, 4, 16, 75);
    xb::dispBox(7, 4, 16, 75, 2);
    xb::clearArea(8, 5, 15, 74);
    xb::dispOutAt(8, 5, xb::padc("I M P O R T A N T !", 70));
    xb::dispOutAt(10, 6, "No PDF writer installed on this computer,For Windows7 and above");
    xb::dispOutAt(11, 6, "download a PDF printer driver (such as doPDF) from its maker's site");
    xb::dispOutAt(12, 6, "and install the driver before running KovraMorvex.");
    xb::dispOutAt(14, 6, "Press  <Y> to proceed without PDF creation of outputs.");
    int k = 0;
    do {
        k = xb::inkey(0);
    } while (k < 1 || k > 254);
    const bool yes = k == 'Y' || k == 'y';
    if (yes) xb::restScreen(7, 4, 16, 75, saved);  // on any other answer the program ends
    return yes;
}

}  // namespace

// --- printer table ------------------------------------------------------------------------------

void CNTR_CHK() {
    areas::Keep keep;
    const std::string tpl = folders::czdi() + "\\cntr_dir.dat";
    auto templateLayout = [&](std::vector<xb::FieldDef>& layout) {
        if (!openTable(0, tpl, "cntr_tpl")) {
            fileError(xb::EG_OPEN, "USE", tpl);
            return false;
        }
        layout = xb::dbStruct();
        xb::dbCloseArea();
        return true;
    };

    if (!xb::fileExists(kPrinterTable)) {
        std::vector<xb::FieldDef> layout;
        if (!templateLayout(layout)) return;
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
    if (xb::fieldPos("FPRNTYPE") != 0) {
        xb::dbCloseArea();
        return;
    }
    // An old layout: its rows are carried into the template's layout, field by field.
    const std::vector<xb::FieldDef> old = xb::dbStruct();
    std::vector<std::vector<Value>> rows;
    std::vector<bool> gone;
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
    xb::fErase(fresh);
    if (!xb::dbCreate(fresh, layout)) {
        fileError(xb::EG_CREATE, "CREATE", fresh);
        return;
    }
    if (!openTable(0, fresh, "cntr_new", {}, false)) return;
    for (size_t r = 0; r < rows.size(); ++r) {
        xb::dbAppend();
        for (const auto& nf : layout) {
            for (size_t i = 0; i < old.size(); ++i) {
                if (xb::upper(old[i].name) != nf.name) continue;
                const Value& v = rows[r][i];
                if (nf.type == 'N' && v.isStr()) {
                    xb::fieldPut(nf.name, Value::num(std::atof(xb::alltrim(v.s()).c_str())));
                } else if (nf.type == 'C' && v.isNum()) {
                    char buf[64];
                    std::snprintf(buf, sizeof buf, "%12.0f", std::round(v.n()));
                    xb::fieldPut(nf.name, Value::str(xb::alltrim(buf)));
                } else if (v.type() != xb::Type::Nil && (nf.type == old[i].type)) {
                    xb::fieldPut(nf.name, v);
                }
            }
        }
        if (gone[r]) xb::dbDelete();
    }
    xb::dbCommit();
    xb::dbCloseArea();
    std::error_code ec;
    std::filesystem::rename(xb::hostPath(fresh), xb::hostPath(kPrinterTable), ec);
    if (ec) fileError(xb::EG_CREATE, "RENAME", kPrinterTable);
}

bool readPrinterTable() {
    areas::Keep keep;
    if (!openTable(0, kPrinterTable, "cntr_dir")) return false;
    xb::dbGoTop();
    const std::string codes = xb::alltrim(ftext("PRNCODES"));
    const std::string port = xb::alltrim(ftext("PRNTHRU"));
    const std::string font = xb::alltrim(ftext("PFONT"));
    const std::string type = ftext("FPRNTYPE");
    const std::string name = xb::alltrim(ftext("PRNTNAME"));
    const bool rowThere = !xb::eof();
    xb::dbCloseArea();
    if (!rowThere || codes.empty() || port.empty()) return false;
    rs::MPRNCODES.set(xb::Value::str(codes));
    rs::PRNCODE.set(xb::Value::str("w" + codes.substr(0, 1)));
    rs::MPORT.set(xb::Value::str(port));
    rs::MPFONT.set(xb::Value::str(font.empty() ? std::string("0") : font));
    const std::string t = type.empty() ? std::string(" ") : type;
    rs::PRNTYPE.set(xb::Value::str(t));
    std::string printer = name;
    if (xb::alltrim(t) == "2") printer = port == "0" ? "LPT1" : port == "2" ? "LPT2" : "LPT3";
    rs::PRNNAME.set(xb::Value::str(printer));
    rs::MPRINTER.set(xb::Value::str(printer));
    rs::PGBREAK.set(Value::num(xb::alltrim(t) == "1" ? 56 : 60));
    return true;
}

// --- the machine probe ------------------------------------------------------------------------

std::string probeMachine() {
    message(23, "Executing external fenwick.exe,plz wait a little!");
    const std::string file = folders::ydi() + "\\fenwick.txt";
    xb::fErase(file);
    const bool ran = runOutside("fenwick.exe", {file});
    xb::clearArea(23, 0, 23, xb::kCols - 1);
    std::string text = ran ? xb::memoRead(file) : std::string();
    for (char& c : text)
        if (c == '\r' || c == '\n') c = ' ';
    const auto parts = split(text, '|');
    const std::string version = xb::alltrim(parts[0]);
    rs::PDFDRIVER.set(xb::Value::str(parts.size() > 1 ? xb::alltrim(parts[1]) : std::string()));
    return version;
}

// --- firm choice --------------------------------------------------------------------------------

void PFND(bool& found, Value& key) {
    const std::string k = xb::alltrim(key.isStr() ? key.s() : "");
    found = false;
    if (k.size() < 2) return;
    for (char c :
         {char(std::toupper(static_cast<unsigned char>(k[1]))), char(std::tolower(static_cast<unsigned char>(k[1])))}) {
        const std::string want = std::string("c") + c;
        if (xb::dbSeek(Value::str(want), 0) && ftext("VN") == want) {
            found = true;
            key = Value::str(want);
            return;
        }
    }
}

std::string firmListFilter() {
    return "LEFT(VN,1)==\"c\" .AND. (EMPTY(M->TFIRMS) .OR. UPPER(SUBSTR(VN,2,1)) $ UPPER(M->TFIRMS))";
}

bool chooseFirm() {
    std::string xvn = xb::alltrim(rs::XVN.text());
    if (xvn == "0" || xvn.empty()) {
        xb::dbSetFilter(firmListFilter());
        int count = 0;
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) ++count;
        xb::dbGoTop();
        if (count >= 1) xb::keyPut(xb::K_DOWN);
        xb::ArgList a;
        Value fl = Value::str("9"), mes1 = Value::str("Select Business Unit"), mes2 = Value::str("<Exit>"),
              prg = Value::str(""), mcl = Value::num(0), mcr = Value::num(79), v1 = Value::str(""), v2 = Value::str(""),
              co = Value::str("vn"), mbr = Value::num(std::min(count + 6, 22)), gch = Value::num(1);
        for (Value* v : {&fl, &mes1, &mes2, &prg, &mcl, &mcr, &v1, &v2, &co, &mbr, &gch}) a.addRef(*v);
        xb::callProc("VIEW", std::move(a));
        const bool chosen = prg.isStr() && xb::alltrim(prg.s()).empty() && !xb::eof();
        const std::string key = chosen ? ftext("VN") : std::string();
        xb::dbClearFilter();
        if (!chosen) return false;
        xvn = key;
    } else if (!(xvn.size() == 2 && xvn[0] == 'c')) {
        xvn = "c" + xvn.substr(0, 1);
    }
    bool found = false;
    Value key = Value::str(xvn);
    PFND(found, key);
    rs::XVN.set(xb::Value::str(found ? key.s() : xvn));
    return found;
}

// --- code book, goods heads, year chains ------------------------------------------------------

void keepCodeBookLists() {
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
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        const std::string vn = ftext("VN");
        if (vn.size() < 2) continue;
        const char kind = vn[0], code = vn[1];
        const std::string ch1 = ftext("CH1");
        const char t = ch1.empty() ? ' ' : ch1[0];
        switch (kind) {
        case 'g':
            if (t == '0' && code != '0') l.mtrade += code;
            if ((t == '0' && code != '0' && code != 'G') || t == '1') l.mpal += code;
            if (t > '1' && code != 'T' && code != '2') l.mbs += code;
            if ((t == '0' && code != '0') || t == '1' || t == '4') l.mheads += code;
            if (t == '4') l.mfixed += code;
            break;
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
    l.asrs = "Existing = (Sales:" + sales + ") (Purch:" + purch + ") (Vou:" + vou + ") (Stk Vou:" + stk + ")";
    return l;
}

void goodsHeads() {
    areas::Keep keep;
    std::vector<std::string> types, sales, purch;
    const std::string x = folders::xdi();
    if (openTable(0, x + "\\master", "master_g", {x + "\\mce"})) {
        xb::dbSeek(Value::str("G"), 1);
        for (; !xb::eof(); xb::dbSkip()) {
            const std::string mce = ftext("MCE");
            if (mce.empty() || mce[0] != 'G') break;
            const std::string gp1 = ftext("GP1");
            types.push_back(mce + gp1);
            if (gp1 == "0" || gp1 == "1" || gp1 == "3") sales.push_back(mce);
            if (gp1 == "0" || gp1 == "2" || gp1 == "4") purch.push_back(mce);
        }
        xb::dbCloseArea();
    }
    rs::G_TYPE.set(textArray(types));
    rs::M_SALES.set(textArray(sales));
    rs::M_PURCH.set(textArray(purch));
}

void buildYearChains() {
    const uint32_t here = xb::recNo();
    const auto rows = firmRows();
    xb::dbGoTo(here);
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
        std::stable_sort(byDate.begin(), byDate.end(),
                         [](const FirmRow* a, const FirmRow* b) { return a->sd < b->sd; });
        std::set<uint32_t> seenAhead{open->rec};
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
        for (const auto& r : rows)
            if (r.sd == open->sd && r.ed == open->ed) ++same;
    }
    rs::N_XVN.set(textArray(back));
    rs::F_XVN.set(textArray(ahead));
    rs::QDBL.set(Value::num(same));
}

// --- data dictionary and data checks --------------------------------------------------------

std::string GETFILES(std::string_view flag) {
    areas::Keep keep;
    const std::string dict = folders::zdi() + "\\sys5" + xb::lower(xb::alltrim(rs::MVL.text()));
    if (!openTable(0, dict, "sys5_g")) return "";
    std::vector<std::string> names;
    std::set<std::string> seen;
    const std::string want = std::string(flag);
    for (uint32_t r = 1; r <= xb::lastRec(); ++r) {
        xb::dbGoTo(r);
        if (xb::deleted()) continue;
        if (!(ftext("FNO") > "000") || ftext("FLG") != want) continue;
        const std::string name = xb::upper(xb::alltrim(ftext("FNAME")));
        if (!name.empty() && seen.insert(name).second) names.push_back(name);
    }
    xb::dbCloseArea();
    std::string out;
    for (const auto& n : names) out += (out.empty() ? "" : ",") + n;
    return out;
}

void DCHECK() {
    const std::string x = folders::xdi();
    {
        areas::Keep keep;
        bool old = false;
        if (openTable(0, x + "\\area", "area_chk")) {
            old = xb::fieldPos("HDFLAG") == 0;
            xb::dbCloseArea();
        }
        if (old) {
            box(23, "Execute restructure from dorvu.exe for this firm");
            firm::quitPlain();
        }
    }
    const std::string last = dtosOf(rs::DATE2.value());
    struct Check {
        const char* table;
        const char* index;
        const char* field;
    };
    for (const Check& c :
         {Check{"btemp", "bde", "BDE"}, Check{"pbtemp", "pbde", "BDE"}, Check{"trans", "tde1", "TDE"}}) {
        areas::Keep keep;
        if (!openTable(0, x + "\\" + c.table, std::string(c.table) + "_chk", {x + "\\" + c.index})) continue;
        xb::dbGoBottom();
        const bool damaged = !xb::eof() && !last.empty() && xb::alltrim(ftext(c.field)) > last;
        const uint32_t rec = xb::recNo();
        xb::dbCloseArea();
        if (damaged) {
            box(23, "Damaged record in " + x + "\\" + c.table + " at record no.: " + std::to_string(rec) +
                        "<Y>=To remove recs");
            QUIT0("1");
        }
    }
    xb::dbSelectArea(kSysmainArea);
    registerInUse();
}

// --- backup settings --------------------------------------------------------------------------

std::string backupAccountFile() { return std::string(kMachineFolder) + "\\qztaccount.txt"; }

void backupSettings(bool handOver) {
    const std::string backup = xb::alltrim(ftext("BACKUP"));
    const std::string xvn = xb::alltrim(rs::XVN.text());
    const std::string letter = xvn.size() > 1 ? xvn.substr(1, 1) : xvn;
    const std::string tables = GETFILES("Y");
    rs::P_BACKUP.set(xb::Value::str(letter + "|" + backup + "|" + tables + "|" + "SYSMAIN"));
    auto parts = split(backup, '|');
    parts.resize(std::max<size_t>(parts.size(), 6));
    if (handOver || xb::alltrim(parts[0]) != "1" || !isFirstNode()) return;

    // The cloud account parameters (parts 5 and 6) go only to an owner-only file; the service's
    // parameter line carries them blank.
    std::vector<std::string> shown = parts;
    shown[4].clear();
    shown[5].clear();
    std::string safe;
    for (size_t i = 0; i < shown.size(); ++i) safe += (i ? "|" : "") + shown[i];
    xb::makeDir(kMachineFolder);
    const std::string line = "iBackup=NextExecuteTime|LastExecuteTime|" + folders::czdi() + "|" + folders::zdi() + "|" +
                             folders::xdi() + "|" + letter + "|" + safe + "|" + tables + "|SYSMAIN";
    if (!xb::memoWrit(std::string(kMachineFolder) + "\\qztservice.txt", line + "\r\n", false))
        fileError(xb::EG_CREATE, "WRITE", std::string(kMachineFolder) + "\\qztservice.txt");
    if (xb::alltrim(parts[4]).empty() && xb::alltrim(parts[5]).empty()) {
        xb::fErase(backupAccountFile());
    } else if (!writeOwnerOnly(backupAccountFile(), xb::alltrim(parts[4]) + "|" + xb::alltrim(parts[5]) + "\n")) {
        fileError(xb::EG_CREATE, "WRITE", backupAccountFile());
    }
    std::string why;
    if (!runOutside("corvel.exe", {"startservice", folders::czdi(), "qztservice", "C:\\cntr_dir\\QztLogfile.txt"},
                    &why))
        message(23, why + ": the backup service was not started");
}

// --- MOPRG1 ---------------------------------------------------------------------------------

void MOPRG1(std::string_view arg) {
    const bool handOver = handOverRun(arg);
    // 1. sysmain.
    stage(1);
    xb::dbSelectArea(kSysmainArea);
    if (xb::used()) xb::dbCloseArea();
    rs::M_MOVE.set(xb::Value::str("0"));
    rs::M_SELECT.set(xb::Value::str("0"));
    rs::M_DISABLE.set(xb::Value::str("0"));
    rs::W_PTR.set(xb::Value::str(" "));
    rs::MOVEFLG.set(Value::logic(false));
    if (!openSysmain(kSysmainArea)) {
        fileError(xb::EG_OPEN, "USE", folders::zdi() + "\\sysmain.dbf");
        firm::quitPlain();
    }

    // 2. Change of firm: the old firm's entries and service go.
    if (xb::alltrim(rs::CW.text()) == "9") {
        const auto old = split(rs::P_BACKUP.text(), '|');
        QUIT0("0");
        if (old.size() > 1 && xb::alltrim(old[1]) == "1" && isFirstNode()) {
            std::string why;
            if (!runOutside("corvel.exe", {"stopservice", " ", "qztservice"}, &why))
                message(23, why + ": the backup service was not stopped");
        }
        if (!openSysmain(kSysmainArea)) firm::quitPlain();
        rs::XVN.set(xb::Value::str("0"));
    }

    // 3. The machine's printer.
    stage(2);
    if (!readPrinterTable()) {
        box(23, "Printer(s) not defined,plz define first in Dorvu->Define Printers");
        xb::cls();
        firm::quitPlain();
    }

    // 4. The .NET runtime and the PDF printer.
    stage(3);
    if (probeMachine().empty()) {
        box(23, ".NET FRAMEWORK 3.5 or above IS NOT FOUND,Plz install it first before running KovraMorvex");
        firm::quitPlain();
    }
    if (xb::alltrim(rs::PDFDRIVER.text()).empty() && !handOver && !askProceedWithoutPdf()) firm::quitPlain();

    // 5, 6. The firm.
    stage(4);
    xb::dbSelectArea(kSysmainArea);
    if (!chooseFirm()) {
        xb::dbCloseAll();
        xb::setColor(rs::COLR1.text());
        xb::cls();
        QUIT0("1");
    }

    // 7. Backup options.
    if (xb::alltrim(ftext("BACKUP")).empty()) {
        box(23, "Plz define Backup Options in ZEB64->Firms Mgmts.->Define BusinessUnit");
        firm::quitPlain();
    }

    // 8, 9. The firm row and its switches.
    stage(5);
    copyFirmRow();
    rs::U_XVN.set(xb::Value::str(rs::XVN.text()));
    setCopyFirm(rs::XVN.text());
    if (!folders::onLan()) rs::YDI.set(xb::Value::str(folders::xdi()));
    {
        const uint32_t here = xb::recNo();
        const auto rows = firmRows();
        xb::dbGoTo(here);
        const std::string prev = xb::alltrim(ftext("VN1"));
        const FirmRow* p = !prev.empty() && prev != "0" ? rowOf(rows, prev[0]) : nullptr;
        rs::O_DI.set(xb::Value::str(p ? folders::zdi() + "\\" + p->di : std::string(" ")));
    }
    deriveFirmSwitches();

    // 10. Backup settings and the background service.
    stage(6);
    backupSettings(handOver);

    // 11. Audit log.
    const auto bparts = split(xb::alltrim(ftext("BACKUP")), '|');
    if (ftext("AUDIT") == "1") {
        std::string folder = bparts.size() > 3 ? xb::alltrim(bparts[3]) : std::string();
        if (folder.empty()) folder = folders::zdi() + "\\back_";
        const int32_t t = xb::today();
        char dmy[16];
        std::snprintf(dmy, sizeof dmy, "%02d%02d%02d", xb::dateDay(t), xb::dateMonth(t), xb::dateYear(t) % 100);
        rs::DATELOG.set(xb::Value::str(folder + "\\Dt" + dmy + ".txt"));
    } else {
        rs::DATELOG.set(xb::Value::str(""));
    }

    // 12. Mouse.
    const auto mouse = split(xb::alltrim(ftext("SETMOUSE")), '|');
    if (mouse.size() == 3) {
        rs::M_MOVE.set(xb::Value::str(mouse[0]));
        rs::M_SELECT.set(xb::Value::str(mouse[1]));
        rs::M_DISABLE.set(xb::Value::str(mouse[2]));
        if (mouse[2] == "1") xb::setEventMask(xb::INKEY_KEYBOARD);
    }

    // 13. The firm on the screen; its record and the firms of the same year.
    stage(7);
    const xb::Value* d1 = rs::DATE1.exists() ? &rs::DATE1.get() : nullptr;
    const xb::Value* d2 = rs::DATE2.exists() ? &rs::DATE2.get() : nullptr;
    const std::string shown2 = d2 && d2->isDate() ? xb::dtoc(d2->j()) : std::string();
    rs::YER.set(xb::Value::str((d1 && d1->isDate() ? std::to_string(xb::dateYear(d1->j())) : std::string()) + "-" +
                               xb::right(shown2, 2)));
    const std::string xvn = xb::alltrim(rs::XVN.text());
    xb::dispOutAt(2, 0, xb::padc(xvn.substr(1) + " " + xb::alltrim(rs::CN.text()), xb::kCols));
    xb::dispOutAt(3, 36, rs::YER.text());
    buildYearChains();

    // 14. The user's rights in this firm.
    if (xb::findProc("PASS2B")) xb::callProc("PASS2B", {Value::str(rs::MUCODE.text()), Value::str(xvn.substr(1))});

    // 15. The code book.
    stage(8);
    const std::string x = folders::xdi();
    if (openTable(kSysfirmArea, x + "\\sysfirm", "sysfirm", {x + "\\sysfirm"})) {
        keepCodeBookLists();
    } else {
        fileError(xb::EG_OPEN, "USE", x + "\\sysfirm.dbf");
    }

    // 16. Data checks and the in-use register.
    stage(9);
    if (!handOver) DCHECK();

    // 17, 18. Goods heads and year chains.
    stage(10);
    goodsHeads();
    xb::dbSelectArea(kSysmainArea);
    xb::dbGoTo(uint32_t(rs::I__REC.number()));

    // 19. The print-format cache of the work folder.
    stage(11);
    const std::string y = folders::ydi();
    {
        areas::Keep keep;
        if (xb::fileExists(y + "\\cvftemp.dbf") && openTable(0, y + "\\cvftemp", "cvftemp", {}, false)) {
            xb::dbZap();
            xb::dbCreateIndex(y + "\\cvftemp", "FNO+FVN+FNO0");
            xb::dbCloseArea();
        }
    }
    // 20. pathfile of the work folder.
    if (!xb::fileExists(y + "\\pathfile.dbf")) {
        areas::Keep keep;
        if (openTable(0, x + "\\customer", "customer_p")) {
            std::vector<xb::FieldDef> fields;
            for (const auto& f : xb::dbStruct())
                if (xb::upper(f.name) == "CCC" || xb::upper(f.name) == "CA4") fields.push_back(f);
            xb::dbCloseArea();
            if (!fields.empty() && !xb::dbCreate(y + "\\pathfile", fields))
                fileError(xb::EG_CREATE, "CREATE", y + "\\pathfile.dbf");
        }
    }
    xb::dbSelectArea(kSysmainArea);
    xb::clearArea(23, 0, 23, xb::kCols - 1);
}

}  // namespace kx
