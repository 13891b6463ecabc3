// The pick-list window WIND: a grid of the records of one table, two columns of twenty (one column
// for two-character codes), in which the user marks records; the marks are the record numbers kept
// in the work table vcash2. The bill-adjustment mode lives in picklist_adjust.cpp, the criteria
// (WIND4, ADDARR, OLD_VV) in picklist_criteria.cpp.
#include "ui/picklist.h"
#include "core/fields.h"

#include <algorithm>
#include <filesystem>

#include "core/dates_text.h"
#include "core/libstate.h"
#include "core/runstate.h"
#include "core/runstate_main.h"
#include "runtime/dbf/dbf.h"
#include "runtime/sys/paths.h"
#include "runtime/term/keys.h"
#include "runtime/term/screen.h"
#include "runtime/value/settings.h"
#include "runtime/value/strings.h"
#include "runtime/vars/procs.h"
#include "ui/picklist_internal.h"
#include "ui/ui.h"
#include "ui/ui_runstate.h"

namespace kx {

namespace pl {

// Texts shorter than 8 characters come back unchanged. Longer ones go through DTC0 with style 3.
std::string dmy(std::string_view stored) {
    if (stored.size() < 8) return std::string(stored);
    return DTC0(xb::Value::str(std::string(stored)), 3).s();
}

// A record is marked when its number is a key in vcash2. Returns false when vcash2 is not open,
// and the caller's area is selected again afterwards.
bool isMarked(uint32_t rec) {
    const int here = xb::currentArea();
    const int a = xb::areaOf("vcash2");
    if (a == 0) return false;
    xb::dbSelectArea(a);
    const bool f = xb::dbSeek(xb::Value::num(double(rec)), 0);
    xb::dbSelectArea(here);
    return f;
}

// Adds or removes the mark of rec; true when the record is marked afterwards.
bool toggleMark(uint32_t rec) {
    // vcash2 reuses freed rows. Unmarking zeroes NU before deleting, so a freed row sorts among
    // the key-0 rows. Marking then searches those rows for a deleted one before appending a new
    // one.
    const int here = xb::currentArea();
    const int a = xb::areaOf("vcash2");
    if (a == 0) return false;
    xb::dbSelectArea(a);
    bool marked;
    if (xb::dbSeek(xb::Value::num(double(rec)), 0)) {
        xb::fieldPut("NU", xb::Value::num(0));
        xb::dbDelete();
        marked = false;
    } else {
        // A freed row (NU 0, deleted) is taken before the table grows.
        const bool oldDel = xb::settings().deleted;
        // The deleted setting is switched off for the search so the seek can reach deleted rows.
        // It is put back before any append.
        xb::settings().deleted = false;
        bool reused = false;
        if (xb::dbSeek(xb::Value::num(0), 0)) {
            // Walks only the rows keyed 0. A live row with NU 0 is stepped over, and only a
            // deleted one is recalled.
            while (!xb::eof() && xb::fieldGet("NU").n() == 0) {
                if (xb::deleted()) {
                    xb::dbRecall();
                    reused = true;
                    break;
                }
                xb::dbSkip(1);
            }
        }
        xb::settings().deleted = oldDel;
        if (!reused) xb::dbAppend();
        xb::fieldPut("NU", xb::Value::num(double(rec)));
        marked = true;
    }
    xb::dbCommit();
    xb::dbSelectArea(here);
    return marked;
}

}  // namespace pl

using namespace pl;

namespace {

// <YDI>\ + a work file's name.
std::string inWorkFolder(const std::string& name) {
    // Adds a backslash unless YDI is blank or already ends in a backslash or a colon. For example,
    // "C:\WORK" gives "C:\WORK\vcash2", while "C:" gives "C:vcash2".
    std::string base = xb::rtrim(rs::YDI.text());
    if (!base.empty() && base.back() != '\\' && base.back() != ':') base += '\\';
    return base + name;
}

}  // namespace

// Closes the alias if it is open and creates the file when missing. It opens the file, rebuilds it
// when the layout does not fit, and otherwise empties it. With indexAfterRows the index is left
// for indexWorkTable, after the rows are written.
bool openWorkTable(const std::string& name, const std::vector<WorkField>& fields, const std::string& ntx,
                   const std::string& key, bool indexAfterRows) {
    const std::string file = inWorkFolder(name), index = inWorkFolder(ntx);
    if (const int a = xb::areaOf(name); a != 0) {
        xb::dbSelectArea(a);
        xb::dbCloseArea();
    }
    std::vector<xb::FieldDef> defs;
    for (const WorkField& f : fields) defs.push_back({f.name, f.type, f.len, f.dec});
    if (!std::filesystem::exists(xb::hostPath(file + ".dbf"))) {
        if (!xb::dbCreate(file, defs)) {
            WARN(23, "Unable to create " + name);
            return false;
        }
    }
    if (!xb::dbUseArea(true, file, name, 0)) {
        WARN(23, name + " is in use");
        return false;
    }
    // A table another report (or the installation's copy) left without a field of this layout, or
    // with a text field narrower than it, is made again: its rows would be cut.
    const auto fits = [](const WorkField& f) {
        const int pos = xb::fieldPos(f.name);
        if (pos <= 0) return false;
        const xb::FieldDef have = xb::fieldInfo(pos);
        // Fields other than text pass on their name alone. A text field must be at least as wide.
        // For example, an ARRNAME of 30 against the required 40 forces a rebuild.
        return f.type != 'C' || have.type != 'C' || have.len >= f.len;
    };
    xb::dbSetWorkTable();  // the node's own: its commits wait for no disk
    if (!std::all_of(fields.begin(), fields.end(), fits)) {
        // Made again in the file it has open; one with a memo field is made anew.
        if (xb::dbZapAs(defs)) return indexAfterRows || xb::dbCreateIndex(index, key);
        xb::dbCloseArea();
        std::error_code ec;
        std::filesystem::remove(xb::hostPath(file + ".dbf"), ec);
        return openWorkTable(name, fields, ntx, key, indexAfterRows);
    }
    // Every open empties the table, so work rows never carry over from an earlier use.
    xb::dbZap();
    return indexAfterRows || xb::dbCreateIndex(index, key);
}

bool indexWorkTable(const std::string& name, const std::string& ntx, const std::string& key) {
    // Fails when the alias cannot be selected or the selected area has no alias.
    if (!xb::dbSelectArea(name) || xb::aliasName(xb::currentArea()).empty()) return false;
    if (!xb::dbCreateIndex(inWorkFolder(ntx), key)) {
        WARN(23, "Unable to index " + name);
        return false;
    }
    return true;
}

// One numeric key field. isMarked and toggleMark seek record numbers in its NU index.
bool openVcash2() { return openWorkTable("vcash2", {{"NU", 'N', 8, 0}}, "nu", "NU"); }

bool openArrfile() {
    return openWorkTable("arrfile",
                         {{"ARRNO", 'C', 2, 0},
                          {"ARRKEY", 'C', 10, 0},
                          {"ARRNAME", 'C', 40, 0},
                          {"ARRADD", 'C', 35, 0},
                          {"ARRAMT", 'N', 13, 2},
                          {"ARRQTY", 'N', 12, 3}},
                         "arrfile", "ARRNO+ARRKEY");
}

// --- tables and lines of the codes -------------------------------------------------------------------

namespace {

// For code "9", a WIND_YSTART whose first character is in this set, or a blank one, lists "area";
// any other first character lists "area1".
const std::string kLetterAreas = "01234567IJPQTSOAYGEFH";

bool select(std::string_view alias) {
    const int a = xb::areaOf(alias);
    if (a == 0) return false;
    xb::dbSelectArea(a);
    return true;
}

// The code comes from CUCODE, falling back to MCE. In the two-column grid the name is padded to
// 20, except for accounts whose MCE begins with one of G, T, E, 2, 0 or Z.
std::string accountLine(bool two) {
    std::string code = ftextRtrim("CUCODE");
    if (code.empty()) code = ftextRtrim("MCE");
    const std::string mce = ftextRtrim("MCE");
    const bool whole = !mce.empty() && std::string("GTE20Z").find(mce[0]) != std::string::npos;
    if (!two) return code + ":" + ftextRtrim("MNE") + ":" + ftextRtrim("CA2");
    return code + ":" + (whole ? ftextRtrim("MNE") : xb::padr(ftextRtrim("MNE"), 20)) + ":" + ftextRtrim("CA2");
}

}  // namespace

// Exact two-character codes are checked before the first character. That is why "ZZ", "XX" and
// "sA" differ from the single letters sharing their first character. Returns false when the table
// for the code is not open.
bool SAREA(std::string_view code) {
    const std::string c(code.substr(0, 1));
    const std::string two(code);
    if (two == "XX") return select("btemp");
    if (two == "YY") return select("pbtemp");
    if (two == "ZZ") return select("trans");
    if (two == "NN") return select("godown");
    if (two == "sA") {
        // The lines of the stock voucher being keyed: the caller's buffer.
        const int a = int(rs::WIND_AREA.number());
        // "sA" and the fallback at the end use the area saved in WIND_AREA. That area must be a
        // positive number and have a table in use.
        return a > 0 && xb::dbSelectArea(a) && xb::used();
    }
    if (c == "2" || c == "6" || c == "A" || c == "8") return select("master");
    if (c == "5") return select("product");
    if (c == "9") {
        // A caller that selected one of the two area tables keeps it.
        const std::string caller = xb::upper(xb::aliasName(int(rs::WIND_AREA.number())));
        if (caller == "AREA" || caller == "AREA1") return select(caller);
        const std::string y = rs::WIND_YSTART.text();
        return select(y.empty() || kLetterAreas.find(y[0]) != std::string::npos ? "area" : "area1");
    }
    // The code-"0" list is "sysmain" for O_PRG "U" and "sysfirm" for anything else.
    if (c == "0") return select(rs::O_PRG.text() == "U" ? "sysmain" : "sysfirm");
    if (c == "a") return select("nara3");
    if (c == "B") return select("invoices");
    if (c == "1") return select("order1");
    if (c == "C") return select("orders");
    if (c == "E") return select(xb::rtrim(rs::MFILE.text()));
    if (c == "N") return select("godown");
    if (c == "D") return select("pbills");
    // Codes "e" and "s" use work area 11 by number rather than by alias.
    if (c == "e" || c == "s") return xb::dbSelectArea(11) && xb::used();
    if (c == "(") return select("abills");
    if (c == "V") return select("vcash");
    if (c == "H") return select("cbtemp");
    if (c == "Z") return select("trans");
    if (c == "X" || c == "G" || c == "4") return select("btemp");
    if (c == "Y" || c == "7") return select("pbtemp");
    if (c == "J") return select("forms");
    if (c == "!") return select("tempbill");
    // "3", "b", "F", "i", "j", "R": the caller's table.
    const int a = int(rs::WIND_AREA.number());
    return a > 0 && xb::dbSelectArea(a) && xb::used();
}

WindLine WIND1(std::string_view code, bool two, bool detail) {
    WindLine l;
    const std::string c(code.substr(0, 1));
    const std::string cc(code);
    // Lines are padded or cut to 38 columns in the two-column grid and 78 in one column.
    const size_t width = two ? 38 : 78;
    if (c == "2" || c == "8" || c == "6" || c == "A") {
        l.text = accountLine(two);
        // The detail flag is set for the highlighted cell. For some codes it also shows the whole
        // record on row 23.
        if (detail && c == "A")
            WARN(23, ftextRtrim("MCE") + rs::V_1.text() + ftextRtrim("MNE") + rs::V_1.text() + ftextRtrim("CA2"), "",
                 0);
        // Code "8" groups by CA3 unless MVLX is "0", which gives an empty group. The other account
        // codes group by MCE's first letter.
        if (c == "8")
            l.group = rs::MVLX.text() == "0" ? std::string() : ftextRtrim("CA3");
        else
            l.group = xb::left(ftextRtrim("MCE"), 1);
    } else if (c == "5") {
        l.text =
            xb::padr(ftextRtrim("IIN"), 33) + "[" + ftextRtrim("IVC") + ftextRtrim("IGP1") + ftextRtrim("IGP2") + "]";
        l.group = ftextRtrim("IGP1");
        if (detail)
            WARN(23, ftextRtrim("IIC") + rs::V_1.text() + ftextRtrim("D2") + rs::V_1.text() + ftextRtrim("D3"), "", 0);
    } else if (c == "9") {
        l.text = ftextRtrim("ANE");
        if (xb::left(rs::WIND_YSTART.text(), 1) == "%") l.text += " (" + ftextRtrim("ANE1") + ")";
        l.group = xb::left(ftextRtrim("ACE"), 1);
    } else if (c == "0") {
        const std::string vn = ftextRtrim("VN");
        l.text = xb::substr(vn, 2, 1, true) + "-" + ftextRtrim("VV");
        l.group = xb::left(vn, 1);
    } else if (c == "Z" || cc == "ZZ") {
        const double amt = fnum("TAT");
        // Amounts of zero or more go in the first 12 columns and negative ones in the second. For
        // example, -50 shows as 12 spaces followed by "       50.00".
        l.text = xb::padr(ftextRtrim("TCE"), 6) +
                 (amt >= 0 ? MAKESTR(amt, 12, 2) + xb::space(12) : xb::space(12) + MAKESTR(-amt, 12, 2)) + " " +
                 ftextRtrim("TVR") + " " + ftextRtrim("VTYPE") + " " + dmy(ftextRtrim("TDE"));
    } else if (cc == "sA") {
        l.text = ftextRtrim("TTE") + " " + xb::padr(ftextRtrim("DIC"), 5) + " " + xb::padr(ftextRtrim("TCE"), 5) + " " +
                 xb::padr(ftextRtrim("DET"), 5) + " " + MAKESTR(fnum("DQY"), 12, 3) + " " + ftextRtrim("DES");
    } else if (cc == "NN" || c == "N") {
        l.text = ftextRtrim("GSC") + " " + ftextRtrim("GPC") + " " + MAKESTR(fnum("GQY"), 11, 3) + " " +
                 ftextRtrim("GVR") + " " + dmy(ftextRtrim("GDE"));
        if (detail && c == "N") WARN(23, ftextRtrim("GVR") + rs::V_1.text() + dmy(ftextRtrim("GDE")), "", 0);
    } else if (c == "!") {
        // Previous payments are worked out as ZDIFF minus CASHR. The balance column is BTOT minus
        // ZDIFF.
        const double prevPaid = fnum("ZDIFF") - fnum("CASHR");
        const std::string s = rs::V_1.text();
        // A blank BTE gives status '2'. In adjustment mode drawCell marks only statuses '0' and
        // '1'.
        l.status = ftextRtrim("BTE").empty() ? '2' : ftextRtrim("BTE")[0];
        l.text = xb::padr(ftextRtrim("BBN"), 11) + s + dmy(ftextRtrim("BDE")) + s + MAKESTR(fnum("BTOT"), 9, 2) + s +
                 MAKESTR(fnum("CASHR"), 8, 2) + s + MAKESTR(prevPaid, 8, 2) + s +
                 MAKESTR(fnum("BTOT") - fnum("ZDIFF"), 9, 2) + s + MAKESTR(fnum("RO"), 9, 2) + s +
                 MAKESTR(fnum("BTOT1"), 9, 2);
        if (detail) WARN(23, "Party: " + ftextRtrim("BSC") + s + ftextRtrim("CNAME"), "", 0);
    } else if (c == "X" || c == "Y" || c == "3" || c == "G" || c == "4" || c == "7" || cc == "XX" || cc == "YY") {
        l.text = xb::padr(ftextRtrim("BBN"), 7) + " " + dmy(ftextRtrim("BDE")) + " " + xb::padr(ftextRtrim("BSC"), 5) +
                 " " + MAKESTR(fnum("BTOT"), 11, 2);
        if (c == "X") {
            const double bal = fnum("BTOT1");
            // The bill-list balance reads "Paid" at 0 and "Unpaid" when it equals the total. Any
            // other balance shows as the amount.
            l.text += bal == 0 ? " Paid   " : (bal == fnum("BTOT") ? " Unpaid " : " " + MAKESTR(bal, 11, 2));
        }
        l.status = ftextRtrim("BTE").empty() ? ' ' : ftextRtrim("BTE")[0];
    } else {
        // Other tables: their first fields, as stored.
        const int n = std::min(xb::fieldCount(), 6);
        for (int i = 1; i <= n; ++i) {
            xb::Value v = xb::fieldGet(i);
            l.text += (i > 1 ? ":" : "") + (v.isStr()   ? xb::rtrim(v.s())
                                            : v.isNum() ? xb::alltrim(MAKESTR(v))
                                                        : std::string());
        }
    }
    l.text = xb::padr(l.text, long(width));
    return l;
}

// --- the window ----------------------------------------------------------------------------------

namespace {

// Cells 0..19 fill the first column at rows 3..22, and 20..39 fill the second at column 40. For
// example, cell 25 is row 8, column 40.
struct Grid {
    bool two = true;
    int perCol = 20;
    int cells() const { return two ? 40 : 20; }
    int row(int i) const { return 3 + i % 20; }
    int col(int i) const { return two && i >= 20 ? 40 : 0; }
};

// Whether the current record is offered at all: sale and purchase bill lists leave out cancelled
// bills and bills of 5.00 or less after notes.
bool listed(const WindCall& c) {
    const std::string code = c.fl.substr(0, 1);
    // For example, a bill with BTOT 4.00 and DB_CRAMT 1.00 totals exactly 5.00, so it is not
    // offered.
    if (code == "4" || code == "7") return ftextRtrim("BCE") != "1" && fnum("BTOT") + fnum("DB_CRAMT") > 5.00;
    return true;
}

// Without hard every record belongs, up to end of file. With hard, code 4/7 bills must carry
// exactly the party code, and codes 9, 0, 6 and A compare the group's first letter. Other codes
// take a group starting with ystart, or equal to it.
bool inGroup(const WindCall& c) {
    if (xb::eof()) return false;
    if (!c.hard) return true;
    const std::string code = c.fl.substr(0, 1);
    if (code == "4" || code == "7") return ftextRtrim("BSC") == c.ystart;
    // WIND1 is called without detail here, so testing membership never writes row 23.
    const std::string g = WIND1(c.fl, c.fl.size() == 1).group;
    if (code == "9" || code == "0" || code == "6" || code == "A") return g == c.ystart.substr(0, 1);
    return xb::left(g, long(c.ystart.size())) == c.ystart || g == c.ystart;
}

// Moves to the next listed record at or after the current one (forward) or before it.
void settle(const WindCall& c, bool forward) {
    while (!xb::eof() && !xb::bof() && inGroup(c) && !listed(c)) xb::dbSkip(forward ? 1 : -1);
}

// The table's order and start position for the code.
void position(const WindCall& c) {
    // Each code gets its own index order; code "5" depends on the MVL edition. Codes not named
    // keep whatever order the table has.
    const std::string code = c.fl.substr(0, 1);
    if (code == "2") {
        xb::dbSetOrder(2);
    } else if (code == "5") {
        xb::dbSetOrder(rs::MVL.text() == "K" ? 2 : 3);
    } else if (code == "9") {
        xb::dbSetOrder(c.hard ? 1 : 2);
    } else if (code == "Z" || code == "6" || code == "A") {
        xb::dbSetOrder(1);
    } else if (code == "4") {
        xb::dbSetOrder(3);  // party order of the sale bills
    } else if (code == "7") {
        xb::dbSetOrder(1);  // party order of the purchase bills
    }
    // The accounts and the items open at the starting letters of their names (the items of one
    // group at the group).
    if (!c.ystart.empty() && (c.hard || code == "2" || code == "0" || code == "5")) {
        xb::dbSeek(xb::Value::str(c.ystart), 1);
    } else {
        xb::dbGoTop();
    }
    // Steps forward past records that are not listed, so the start is the first listed record of
    // the group.
    settle(c, true);
}

// The first record of the list.
uint32_t listStart(const WindCall& c) {
    position(c);
    // 0 stands for an empty list. fill, PgUp/PgDn and the empty-page checks rely on that value.
    return xb::eof() || !inGroup(c) ? 0 : xb::recNo();
}

}  // namespace

// Sets the shared WIND_* values and opens vcash2, then draws the frame and selects the code's
// table. It draws the first page and loops on keys until G, A, Esc, or an adjustment that WIND2
// reports done. The caller's hard and ystart come back unchanged, while c.k holds the last key.
void WIND(WindCall& c) {
    // One-character codes other than "!" use the two-column grid. Longer codes and "!" use one
    // full-width column.
    const bool two = c.fl.size() == 1 && c.fl != "!";
    Grid g;
    g.two = two;
    const std::string code = c.fl.substr(0, 1);
    const std::string colMark = rs::COLR1CC.text(), colNorm = rs::COLR1A.text(), colBar = rs::COLR2A.text();
    const std::string enterSym = rs::E.exists() && rs::E.get().isStr() ? rs::E.text() : std::string("\x11\xD9");
    const std::string v_ = rs::V_.text(), v_1 = rs::V_1.text();
    // Tab keeps its own meaning (the search) while the window is open.
    struct TabGuard {
        xb::Value old;
        // TABFLAG is forced true while the window is open. The destructor puts the old value back
        // on every return path.
        TabGuard() : old(rs::TABFLAG.exists() ? rs::TABFLAG.get() : xb::Value::logic(false)) {
            rs::TABFLAG.setPublic(xb::Value::logic(true));
        }
        ~TabGuard() { rs::TABFLAG.set(old); }
    } tabGuard;
    // These must be set before SAREA, which reads both for codes "9", "sA" and the fallback.
    rs::WIND_YSTART.setPublic(xb::Value::str(c.ystart));
    rs::WIND_AREA.setPublic(xb::Value::num(xb::currentArea()));
    if (xb::areaOf("vcash2") == 0 && !openVcash2()) {
        // Without a vcash2 the window returns at once with K_ESC as its key.
        c.k = xb::K_ESC;
        return;
    }

    xb::cls();
    xb::dispOutAt(2, 0, std::string(80, '\xC4'));
    xb::dispOutAt(23, 0, std::string(80, '\xC4'));
    if (code == "2")
        for (const xb::Var* v : {&rs::AREA_S, &rs::CUST_S, &rs::SCHD_S, &rs::DIST_C, &rs::AGENT_C, &rs::DISTR_C,
                                 &rs::BANK_C, &rs::TRANS_C})
            v->setPublic(xb::Value::str(""));
    if (code == "5") {
        for (const xb::Var* v : {&rs::COMP_S, &rs::ITEM_S, &rs::COMP_G, &rs::COMP_I}) v->setPublic(xb::Value::str(""));
        for (const xb::Var* v : {&rs::SPL_G, &rs::SPL_I}) v->setPublic(xb::Value::array());
    }
    if (!SAREA(c.fl)) {
        WARN(23, "List table is not open");
        c.k = xb::K_ESC;
        return;
    }
    // The list's area is remembered because isMarked, toggleMark and WIND2 select other areas.
    // Every drawing step and every exit reselects it.
    const int area = xb::currentArea();
    // The caller's start key and group flag are given back as they came.
    struct Restore {
        WindCall& c;
        bool hard;
        std::string ystart;
        ~Restore() {
            c.hard = hard;
            c.ystart = ystart;
        }
    } restore{c, c.hard, c.ystart};
    // Code "A" always lists one letter group. Codes 4 and 7 keep the first five characters of
    // ystart, for example "C0012X" becomes "C0012", and list one party only when that code is
    // given.
    if (code == "A") c.hard = true;  // the accounts of one letter group
    if (code == "4" || code == "7") {
        c.ystart = xb::left(c.ystart, 5);
        c.hard = !c.ystart.empty();
    }
    // With start key "0", an account list first asks for a GP1 filter, and any other key keeps all
    // heads. Esc clears the filter for these codes; the G and A exits leave it in force.
    if ((code == "6" || code == "A") && c.ystart == "0") {
        const std::string v1 = rs::V_1.text();
        const std::string k = xb::upper(
            BWARN(23, "Press <T>=Trading" + v1 + "<C>=Commission" + v1 + "<R>=Transfer" + v1 + "Any key to all heads"));
        xb::dbSelectArea(area);
        if (k == "T")
            xb::dbSetFilter("GP1==\"0 \"");
        else if (k == "C")
            xb::dbSetFilter("LEFT(GP1,1)==\"1\"");
        else if (k == "R")
            xb::dbSetFilter("LEFT(GP1,1)==\"2\"");
    }
    std::string listName;
    if (code == "2")
        listName = (rs::O_PRG.text() == "U" ? xb::rtrim(rs::CN.text()) + ":" : std::string()) + "Account";
    else if (code == "6")
        listName = "Accouns";
    else if (code == "A" || code == "8")
        listName = code == "A" ? "Account" : "Accounts";
    else if (code == "5")
        listName = "Items" + (rs::O_PRG.text() == "x" ? "(Group:" + c.ystart + ")" : std::string());
    else if (code == "9") {
        const std::string y = c.ystart.substr(0, 1);
        listName = y == "0" ? "Area" : y == "C" ? "Stock group" : y == "D" ? "Godown" : "ENTITY GROUPS";
    } else if (code == "0")
        listName = rs::O_PRG.text() == "U" ? "Firms" : "Groups/heads";
    else if (code == "Z")
        listName = "Vouchers";
    else if (code == "!")
        listName = "Bills";
    else if (code == "N")
        listName = "Stock activities";
    else if (code == "H")
        listName = "Credit notes";
    else if (code == "J")
        listName = "Tax Form Bills";
    else if (c.fl == "sA")
        listName = "Stock voucher entries";
    else
        listName = "Billing";

    // Row 1 and the key help.
    static const std::string kSelective = "25XYOEC9J";
    if (c.flag) {
        xb::dispOutAt(1, 1,
                      "BillNo      " + v_1 + "BillDate" + v_1 + "BillTotal" + v_1 + "DC-Notes" + v_1 + "PrevPaid" +
                          v_1 + "Prev-Bals" + v_1 + " ThisPaid" + v_1 + " Net-Bals");
        xb::dispOutAt(24, 0, "'G'=Exit  " + enterSym + " =Change status  \xFE =Partly paid  \x10 = Paid ");
    } else if (code == "1" || code == "C") {
        std::string party = c.hard ? rs::WIND_PARTY.text() : std::string();
        xb::dispOutAt(1, 0, std::string(code == "1" ? "Enquiries: " : "Sales orders: ") + party);
        xb::dispOutAt(24, 0, "G=To proceed , " + enterSym + " =Select/Unselect ESC=Exit");
    } else if (code == "a") {
        std::string item;
        if (xb::dbSelectArea("product")) item = ftextRtrim("IIN");
        xb::dbSelectArea(area);
        xb::dispOutAt(1, 0, "Leave (Exclude) Charges/discount for item:" + item);
        xb::dispOutAt(24, 0, "G=To proceed , A=Select All  " + enterSym + " =Select/Unselect ESC=Exit");
    } else {
        xb::dispOutAt(1, 0, " " + listName + " list  for selection");
        // The F7 and Tab help line is shown only for one-character codes in kSelective, or for "b"
        // when MFCODE is "c".
        const bool sel = c.fl.size() == 1 &&
                         (kSelective.find(code) != std::string::npos || (code == "b" && rs::MFCODE.text() == "c"));
        if (sel)
            xb::dispOutAt(24, 0,
                          "G=To proceed" + v_ + "<F7>=Selective " + v_ + "A=Select All" + v_ + enterSym +
                              " =Select/Unselect" + v_ + "<Tab>=Search");
        else
            xb::dispOutAt(24, 0, "G=To proceed , A=Select All  " + enterSym + " =Select/Unselect ESC=Exit");
    }

    uint32_t first = listStart(c);
    std::vector<uint32_t> page;
    int cur = 0;
    // Collects up to one grid of listed records from the given one, stopping at end of file or at
    // the group's end. Unlisted records are skipped without taking a cell.
    auto fill = [&](uint32_t from) {
        xb::dbSelectArea(area);
        xb::clearArea(3, 0, 22, 79);
        page.clear();
        if (from == 0) return;
        xb::dbGoTo(from);
        while (!xb::eof() && int(page.size()) < g.cells() && inGroup(c)) {
            if (listed(c)) page.push_back(xb::recNo());
            xb::dbSkip(1);
        }
    };
    // In adjustment mode the mark comes from the bill's status; otherwise it comes from vcash2.
    // Marked rows take the mark colour and the highlighted one the bar colour.
    auto drawCell = [&](int i, bool lit) {
        xb::dbSelectArea(area);
        xb::dbGoTo(page[size_t(i)]);
        WindLine l = WIND1(c.fl, two, lit);
        const bool marked = isMarked(page[size_t(i)]);
        std::string mark = " ";
        if (c.flag)
            mark = l.status == '0' ? "\x10" : l.status == '1' ? "\xFE" : " ";
        else if (marked)
            mark = "\x10";
        const std::string& colr = lit ? colBar : (marked || mark != " " ? colMark : colNorm);
        xb::dispOutAt(g.row(i), g.col(i), mark + l.text, colr);
    };
    auto drawPage = [&] {
        for (int i = 0; i < int(page.size()); ++i) drawCell(i, false);
    };
    auto showAdjusted = [&] {
        if (!c.flag) return;
        pl::showAdjustLine();
    };
    fill(first);
    drawPage();
    showAdjusted();
    cur = 0;
    // -1 forces the first pass of the loop to highlight cell 0.
    int shown = -1;
    // Goes from the page's first record n records on (or back); the record reached or 0 at either
    // end of the list.
    auto skipFrom = [&](uint32_t from, long n) -> uint32_t {
        xb::dbSelectArea(area);
        xb::dbGoTo(from);
        for (long i = 0; i < std::labs(n); ++i) {
            xb::dbSkip(n > 0 ? 1 : -1);
            settle(c, n > 0);
            if (xb::eof() || xb::bof() || !inGroup(c)) return 0;
        }
        return xb::recNo();
    };

    for (;;) {
        if (page.empty()) cur = 0;
        // Only a changed cursor redraws: the old cell plain, the new one highlighted.
        if (!page.empty() && shown != cur) {
            if (shown >= 0 && shown < int(page.size())) drawCell(shown, false);
            drawCell(cur, true);
            shown = cur;
        }
        int key = xb::inkey(0.1);
        if (!page.empty())
            key =
                EXITBOX(key, g.col(cur), g.row(cur), g.col(cur) + (two ? 38 : 78), g.row(cur), two ? "both" : "updown");
        // A zero key means nothing arrived within the 0.1-second poll, so the loop keeps waiting.
        if (key == 0) continue;
        c.k = key;
        const int n = int(page.size());
        // Up, Down, Home and End stay within the cursor's column. For example, with 27 cells and
        // the cursor at 22, the column runs from 20 to 26.
        const int colBase = cur >= 20 ? 20 : 0;
        const int colLast = std::min(n - 1, colBase + 19);
        if (key == xb::K_ENTER && n > 0) {
            // In adjustment mode Enter hands the bill's record to WIND2 and redraws the page. A
            // true result from WIND2 closes the window.
            if (c.flag) {
                xb::dbSelectArea(area);
                xb::dbGoTo(page[size_t(cur)]);
                const bool done = WIND2();
                drawPage();
                shown = -1;
                showAdjusted();
                if (done) {
                    xb::dbSelectArea(area);
                    return;
                }
            } else {
                toggleMark(page[size_t(cur)]);
                drawCell(cur, false);
                shown = -1;
            }
            // After marking or adjusting, the cursor moves down one cell, stopping at the foot of
            // its column.
            if (cur + 1 <= colLast) ++cur;
        } else if (key == xb::K_DOWN) {
            if (cur + 1 <= colLast) ++cur;
        } else if (key == xb::K_UP) {
            if (cur > colBase) --cur;
        } else if (key == xb::K_RIGHT && two) {
            // Right moves only onto a filled cell. With 27 cells, cell 5 goes to 25, while cell 10
            // stays put because 30 is past the end.
            if (cur + 20 < n) cur += 20;
        } else if (key == xb::K_LEFT && two) {
            if (cur >= 20) cur -= 20;
        } else if (key == xb::K_HOME) {
            cur = colBase;
        } else if (key == xb::K_END) {
            if (n > 0) cur = colLast;
        } else if ((key == xb::K_PGDN || key == xb::K_PGUP) && first != 0) {
            uint32_t to = skipFrom(first, key == xb::K_PGDN ? g.cells() : -g.cells());
            if (to == 0) to = listStart(c);
            first = to;
            fill(first);
            drawPage();
            cur = 0;
            shown = -1;
        } else if (key == xb::K_F12) {
            F12();
        } else if (key == xb::K_TAB && c.fl.size() == 1 && (code == "2" || code == "5" || code == "9")) {
            const uint32_t r = pl::searchBox(code, c.ystart);
            if (r != 0) {
                first = r;
                fill(first);
                drawPage();
                cur = 0;
                shown = -1;
            }
        } else if (key == xb::K_F7 && pl::hasSelective(c.fl)) {
            // The call is saved around the selective dialog and put back afterwards. The table is
            // reselected and the list restarts from its start.
            WindCall saved = c;
            pl::selective(c.fl);
            c = saved;
            SAREA(c.fl);
            first = listStart(c);
            fill(first);
            drawPage();
            cur = 0;
            shown = -1;
        } else if (key == 'G' || key == 'g' ||
                   ((key == 'X' || key == 'x') && code == "S" && rs::F_TYPE.text() == "1")) {
            xb::dbSelectArea(area);
            return;
        } else if ((key == 'A' || key == 'a') && !c.flag) {
            // A selects every record by setting alll, leaving vcash2's marks as they are.
            // Adjustment mode ignores it.
            c.alll = true;
            xb::dbSelectArea(area);
            return;
        } else if (key == xb::K_ESC) {
            // Esc clears the table's filter for the account and item lists before returning.
            if (code == "2" || code == "5" || code == "6" || code == "A") xb::dbClearFilter();
            xb::dbSelectArea(area);
            return;
        }
    }
}

}  // namespace kx
