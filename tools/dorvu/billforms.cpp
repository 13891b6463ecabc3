// The bill print formats of a firm.
#include "tools/dorvu/billforms.h"
#include "tools/dorvu/registerdata.h"
#include "tools/dorvu/returnsdata.h"

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <cstdio>
#include <cstdlib>

#include "billing/charges.h"
#include "billing/saving.h"
#include "billing/tablesets.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "masters/chargeheads.h"
#include "print/billprint.h"
#include "print/einvoice_eway.h"
#include "runtime/dbf/dbf.h"
#include "runtime/sys/paths.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "startup/firm_script.h"
#include "system/system.h"
#include "tools/dorvu/tree.h"

namespace dorvu {

namespace {

// One chforms row. section follows "001" and the format letter in NN, while nr, nc, nd1 and fvx2
// go to NR, NC, ND1 and FVX2 unchanged; fvx2 is empty unless given.
struct Line {
    char section;
    int nr;
    int nc;
    const char* nd1;
    const char* fvx2 = "";
};

// The GST tax invoice on 80 columns: firm, bill and party in the header (H), one detail line a
// bill line (L), the bottom rows in the sub detail (D) chosen by their codes, the page-break
// lines (P) and the footer (B) with the HSN summary, the total and its words.
const Line kInvoice[] = {
    {'H', 1, -1, "H001"},
    {'H', 1, -1, "H003"},
    {'H', 1, 0, "'GSTIN : '+H007+SPACE(5)+'State : '+H233"},
    {'H', 1, -1, "HG08"},
    {'H', 1, 0, "REPLICATE('-',80)"},
    {'H', 1, 0, "'Bill No : '+PADR(H008,14)+'Date : '+H009+SPACE(5)+H010"},
    {'H', 1, 0, "'Party   : '+H011"},
    {'H', 1, 0, "'          '+H013+' '+H014"},
    {'H', 1, 0, "'          '+H016"},
    {'H', 1, 0, "'GSTIN   : '+H017+'  State : '+H101+'  '+HG03"},
    {'H', 1, 0, "REPLICATE('-',80)"},
    {'H', 1, 0, "'Sr  Description            HSN            Qty Unit      Rate'"},
    {'H', 0, 0, "'     Amount  GST%'"},
    {'H', 1, 0, "REPLICATE('-',80)"},
    {'L', 1, 0, "PADL(C001,3)+' '+C002+' '+CG01+C011+' '+C008+C014+C021+C019"},
    {'D', 1, -8, "D001+D002", "00000"},
    {'D', 1, 0, "D003+D004", "A0000"},
    {'D', 1, 0, "D005+D007+' '+D006", "D0000"},
    {'P', 1, 0, "SPACE(40)+'Carried over : '+E001"},
    {'B', 1, 0, "REPLICATE('-',80)"},
    {'B', 1, 0, "'HSN       : '+BG61"},
    {'B', 1, 0, "'Taxable   : '+BG62"},
    {'B', 1, 0, "'CGST+SGST : '+BG63"},
    {'B', 1, 0, "'IGST      : '+BG64"},
    {'B', 1, 0, "REPLICATE('-',80)"},
    {'B', 1, 0, "SPACE(50)+'Bill Total : '+B004"},
    {'B', 1, 0, "'Rupees'+X060+B109"},
};

// One crforms row: letter becomes FNO, name becomes FNA, and active writes ACT as "Y" or "N".
struct Format {
    const char* letter;
    const char* name;
    bool active;
};

// The section letter a variable belongs to.
char sectionOf(const std::string& name) {
    // Only the first letter decides, so name must not be empty. "H003" gives H, "C011" gives L,
    // "E001" gives P, and anything else, such as "BG61" or "X060", gives B.
    switch (name[0]) {
    case 'H':
        return 'H';
    case 'C':
        return 'L';
    case 'D':
        return 'D';
    case 'E':
        return 'P';
    default:
        return 'B';
    }
}

// Opens one .dbf of a folder in its own work area and closes that area when destroyed. Copying is
// deleted so that two objects can never close the same area.
class Table {
public:
    Table(const std::filesystem::path& dir, const char* name) {
        std::filesystem::path file;
        // The lower-cased file name is compared with name + ".dbf", so name must be given in lower
        // case. If several files match, the last one in directory order is used.
        for (const auto& e : std::filesystem::directory_iterator(dir))
            if (xb::lower(e.path().filename().string()) == std::string(name) + ".dbf") file = e.path();
        if (file.empty()) throw std::runtime_error(std::string("no table ") + name + " in " + dir.string());
        if (!xb::dbUseArea(true, dosName(file), std::string("BF") + name, 0))
            throw std::runtime_error("cannot open " + file.string());
        // The area is remembered right after opening, because every method selects it again before
        // working on it.
        area_ = xb::currentArea();
    }
    ~Table() {
        if (xb::dbSelectArea(area_)) xb::dbCloseArea();
    }
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;
    // The trimmed values of the fields of every live row, joined by "|".
    std::set<std::string> keys(const std::vector<const char*>& fields) const {
        std::set<std::string> out;
        xb::dbSelectArea(area_);
        // Each method selects its own area first, since work on the other open tables changes the
        // current area.
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
            if (xb::deleted()) continue;
            std::string k;
            // Every field is followed by "|". FNO "0011H", FVN "H001" and FNO0 "1" give the key
            // "0011H|H001|1|".
            for (const char* f : fields) k += xb::alltrim(xb::fieldGet(f).s()) + "|";
            out.insert(k);
        }
        return out;
    }
    void append(const std::vector<std::pair<const char*, xb::Value>>& values) const {
        xb::dbSelectArea(area_);
        if (!xb::dbAppend()) throw std::runtime_error("cannot append a row");
        for (const auto& [f, v] : values) xb::fieldPut(f, v);
    }
    void commit() const {
        xb::dbSelectArea(area_);
        xb::dbCommit();
    }

private:
    int area_ = 0;
};

}  // namespace

int installBillFormats(const std::filesystem::path& firmDir, bool demo) {
    using xb::Value;
    // added starts with the rows the register formats wrote, plus the voucher formats' rows in
    // demo mode; the rows added below are counted on top.
    int added = installRegisterFormats(firmDir);
    if (demo) added += installVoucherFormats(firmDir);
    {
        Table cv(firmDir, "cvforms");
        // Existing keys are read once, before any append, so the check below sees only rows that
        // were already present.
        const std::set<std::string> have = cv.keys({"FNO", "FVN", "FNO0"});
        for (const char* code : {"001", "009"})
            for (const kx::BillVar& v : kx::billVariables()) {
                // The report code, "1" and the variable's section letter make FNO: code "009" and
                // variable "C011" give "0091L".
                const std::string fno = std::string(code) + "1" + sectionOf(v.name);
                // A variable whose row (FNO, FVN, FNO0 "1") already exists is skipped, so a
                // repeated run adds nothing.
                if (have.count(fno + "|" + v.name + "|1|")) continue;
                cv.append({{"FNO", Value::str(fno)},
                           {"FVN", Value::str(v.name)},
                           {"FVX1", Value::str(v.description)},
                           {"FVT", Value::str(std::string(1, v.type))},
                           {"FVS", Value::num(v.size)},
                           {"FVD", Value::num(v.dec)},
                           {"FNO0", Value::str("1")}});
                ++added;
            }
        cv.commit();
    }
    // Both system formats are written inactive; only the demo's "A" format is active.
    std::vector<Format> formats = {{"8", "DEFAULT GST INVOICE", false}, {"7", "DEFAULT GST INVOICE", false}};
    if (demo) formats.push_back({"A", "GST TAX INVOICE", true});
    Table cr(firmDir, "crforms");
    Table ch(firmDir, "chforms");
    // A format counts as present by FCO "001" and its letter alone. When it is present, its
    // chforms lines are not written either.
    const std::set<std::string> have = cr.keys({"FCO", "FNO"});
    for (const Format& f : formats) {
        if (have.count(std::string("001|") + f.letter + "|")) continue;
        cr.append({{"FCO", Value::str("001")},
                   {"FNO", Value::str(f.letter)},
                   {"FNA", Value::str(f.name)},
                   {"ACT", Value::str(f.active ? "Y" : "N")},
                   {"PTR", Value::str("0")},
                   {"FWD", Value::num(8, 2)},
                   {"FLN", Value::num(12, 2)},
                   {"FBR", Value::num(11, 2)},
                   {"FCOL", Value::num(1)},
                   {"FIX", Value::str("1")},
                   {"FHD1", Value::str("H")},
                   {"FHD2", Value::str("B")},
                   {"FHD3", Value::str("L")},
                   {"FHD4", Value::str("D")},
                   {"FHD5", Value::str("P")}});
        ++added;
        // SEQ restarts at 5 whenever the section letter changes and otherwise steps by 5. The
        // fourteen H rows get 5 to 70, the single L row 5, the D rows 5, 10 and 15, and the eight
        // B rows 5 to 40. A section split into two runs in kInvoice would restart at 5 the second
        // time.
        int seq = 0;
        char last = ' ';
        for (const Line& l : kInvoice) {
            seq = l.section == last ? seq + 5 : 5;
            last = l.section;
            // NN joins "001", the format letter and the section, e.g. "001AH" for a header line of
            // the demo format.
            ch.append({{"NN", Value::str(std::string("001") + f.letter + l.section)},
                       {"SEQ", Value::num(seq)},
                       {"NR", Value::num(l.nr)},
                       {"NC", Value::num(l.nc, 4)},
                       {"ND1", Value::str(l.nd1)},
                       {"FVX2", Value::str(l.fvx2)},
                       {"KFILE", Value::str("0")}});
            ++added;
        }
    }
    // Both tables are committed once, after every format and line has been appended.
    cr.commit();
    ch.commit();
    return added;
}

std::string saveSaleBill(const std::string& party, const std::string& date, const std::vector<BillLine>& lines,
                         const std::string& doctype, const std::string& series) {
    // The reason the saving gives for a refusal is left in why and dropped; callers see only the
    // key, which is empty when the bill was refused.
    kx::SimpleBill b;
    b.party = party;
    b.date = date;
    b.series = series;
    b.doctype = doctype;
    b.lines = lines;
    std::string why;
    return kx::saveSimpleBill(b, why);
}

void saveDemoBills(const std::filesystem::path& driveC) {
    int y = 0, m = 0, d = 0;
    xb::dateDecode(xb::today(), y, m, d);
    // The year is taken to start in April. A today in month 3 of year y gives y - 1, and a today
    // in month 5 gives y.
    const int startYear = m >= 4 ? y : y - 1;  // the demo firm's year, as the demo tree makes it
    // The firm is opened as a script run opens it: the environment and drive C: are this run's
    // and are put back afterwards.
    struct Setting {
        // name is the variable, value is what to set (nullptr means unset it for the run), and old
        // with had records what was there before.
        const char* name;
        const char* value;
        std::string old;
        bool had = false;
    };
    const std::string drive = driveC.string();  // for the outside programs the opening runs
    Setting env[] = {
        {"m_vl", "A", {}}, {"l_n", "N", {}}, {"d_t", "Y", {}}, {"ydi", nullptr, {}}, {"KX_DRIVE_C", drive.c_str(), {}}};
    for (Setting& e : env) {
        // The previous value is captured before it is overwritten, so that Restore can put it back
        // or unset it.
        if (const char* v = std::getenv(e.name)) {
            e.had = true;
            e.old = v;
        }
        if (e.value)
            ::setenv(e.name, e.value, 1);
        else
            ::unsetenv(e.name);
    }
    // The drive C: mapping and the current folder are taken before they are changed below, so that
    // Restore can put them back.
    const std::filesystem::path oldC = xb::driveRoot('C');
    const std::string oldFolder = xb::currentDosFolder();
    // Runs on every way out, including the throws below. It closes the firm first, while drive C:
    // still points at driveC, then restores the mapping, the folder and each variable.
    struct Restore {
        Setting* env;
        size_t n;
        std::filesystem::path c;
        std::string folder;
        ~Restore() {
            kx::closeFirmForScript();
            xb::setDriveMapping('C', c);
            xb::changeDosDir(folder);
            for (size_t i = 0; i < n; ++i)
                if (env[i].had)
                    ::setenv(env[i].name, env[i].old.c_str(), 1);
                else
                    ::unsetenv(env[i].name);
        }
    } restore{env, std::size(env), oldC, oldFolder};
    // The system procedures are registered and the firm is opened only after drive C: points at
    // driveC and the current folder is C:\KX.
    xb::setDriveMapping('C', driveC);
    xb::changeDosDir("C:\\KX");
    kx::registerSystemProcs();
    std::string why;
    if (!kx::openFirmForScript('A', why)) throw std::runtime_error("the demo firm does not open: " + why);
    // Set after the firm is open and before the sale tables are opened and any bill is saved.
    kx::rs::F_GSTSYS.set(xb::Value::str("1"));
    if (!kx::openSaleTables(&why)) throw std::runtime_error("the demo firm's sale tables: " + why);
    // day(n) is the n-th of April of the start year as a DTOS string.
    const auto day = [&](int n) { return xb::dateToDtos(xb::dateEncode(startYear, 4, n)); };
    const std::string first =
        saveSaleBill("S0001", day(5), {{"00001", 1, 42000, "G0002"}, {"00004", 3, 449.75, "G0002"}});
    const std::string second = saveSaleBill("S0002", day(10), {{"00002", 2, 9800, "G0001"}});
    // An empty key means the saving refused that bill; the throw still runs Restore.
    if (first.empty() || second.empty()) throw std::runtime_error("the demo bills were refused");
    // The bill of the 10th goes to Bengaluru by road with its e-way details.
    kx::storeEwayRow(second, {"0", "980", "SWIFT ROADLINES", "27AAKCS4455P1ZK", "LR1001", day(10), "MH12AB1234", "0",
                              "0", "0", "", "29", "0.00", "0.00", "0"});
    // The e-way row is stored under the second bill's key before its flag is set; a flag that
    // cannot be set aborts the demo.
    if (!kx::setEwayFlag(second, true)) throw std::runtime_error("the demo bill of the 10th has no e-way flag");
    // The return bills are given the first bill's key and the same day helper.
    saveReturnDemoBills(first, day);
    saveRegisterDemoBills();
    saveDemoPurchases(day);
}

}  // namespace dorvu
