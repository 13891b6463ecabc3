// Selective criteria of the reports: WIND4 lets the user mark the records of a criterion and copies
// their codes into arrfile (ADDARR); OLD_VV saves and puts back every work area around it. Also the
// Tab search and the F7 selective run of the pick-list window.
#include <algorithm>

#include "core/dates_text.h"
#include "core/fields.h"
#include "core/runstate.h"
#include "runtime/dbf/dbf.h"
#include "runtime/term/keys.h"
#include "runtime/term/screen.h"
#include "runtime/value/settings.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "runtime/vars/procs.h"
#include "ui/picklist.h"
#include "ui/picklist_internal.h"
#include "ui/ui.h"
#include "ui/ui_runstate.h"

namespace kx {

namespace {

// Formats the record number as 8-character text. Below 10,000,000 every key has the same width, so
// the keys sort in record order; record 42 gives "10000042".
std::string recKey(uint32_t rec) { return MAKESTR(10000000.0 + rec, 8, 0); }

}  // namespace

// Finds or creates the arrfile row for the number and key pair, then adds amt and qty to its
// totals, so repeated calls with the same pair add up. The caller's work area is selected again at
// the end. If arrfile cannot be selected, nothing is written.
void ADDARR(std::string_view no, std::string_view key, const std::string* name, const std::string* add, double amt,
            double qty) {
    const int here = xb::currentArea();
    if (!xb::dbSelectArea("arrfile")) return;
    // The seek key is the number padded to 2 and the key padded to 10; ("02","A1") looks up "02A1"
    // followed by eight spaces.
    const std::string k = xb::padr(no, 2) + xb::padr(key, 10);
    if (!xb::dbSeek(xb::Value::str(k), 0)) {
        // A freed row (number "00") is taken before the table grows.
        const bool oldDel = xb::settings().deleted;
        xb::settings().deleted = false;
        bool reused = false;
        if (xb::dbSeek(xb::Value::str("00"), 0))
            while (!xb::eof() && xb::fieldGet("ARRNO").s() == "00") {
                if (xb::deleted()) {
                    xb::dbRecall();
                    reused = true;
                    break;
                }
                xb::dbSkip(1);
            }
        // The caller's deleted setting is put back before the row is filled, so the setting is
        // unchanged on return.
        xb::settings().deleted = oldDel;
        if (!reused) xb::dbAppend();
        // A recalled row still holds its old contents, so every field is reset here. Amounts start
        // at 0 before the additions below.
        xb::fieldPut("ARRNO", xb::Value::str(std::string(no)));
        xb::fieldPut("ARRKEY", xb::Value::str(std::string(key)));
        xb::fieldPut("ARRAMT", xb::Value::num(0));
        xb::fieldPut("ARRQTY", xb::Value::num(0));
        xb::fieldPut("ARRNAME", xb::Value::str(""));
        xb::fieldPut("ARRADD", xb::Value::str(""));
    }
    // The name and second text are overwritten only when a pointer is given; a null leaves the
    // stored text as it is.
    if (name) xb::fieldPut("ARRNAME", xb::Value::str(*name));
    if (add) xb::fieldPut("ARRADD", xb::Value::str(*add));
    // The amount accumulates to 2 decimals and the quantity to 3; adding 10.5 twice gives 21.00.
    xb::fieldPut("ARRAMT", xb::Value::num(xb::fieldGet("ARRAMT").n() + amt, 2));
    xb::fieldPut("ARRQTY", xb::Value::num(xb::fieldGet("ARRQTY").n() + qty, 3));
    // The node's own work table: no commit a row (its rows reach the file when it closes).
    xb::dbSelectArea(here);
}

// Mode "0" records the alias, record, order and filter of each open area from 1 to 40, plus the
// selected area. Any other mode restores them from st, then makes the saved area current again.
void OLD_VV(std::string_view mode, SavedAreas& st) {
    auto take = [](int a) {
        AreaState s;
        s.area = a;
        xb::dbSelectArea(a);
        s.alias = xb::padr(xb::aliasName(a), 8);
        s.rec = xb::recNo();
        s.order = xb::indexOrd();
        s.filter = xb::dbFilter();
        return s;
    };
    auto put = [](const AreaState& s) {
        // An area is not restored when it now holds a different table, or when it was saved blank.
        // The order is set before the filter and the record position.
        if (xb::rtrim(xb::aliasName(s.area)) != xb::rtrim(s.alias) ||
            s.alias.find_first_not_of(' ') == std::string::npos)
            return;
        xb::dbSelectArea(s.area);
        xb::dbSetOrder(s.order);
        xb::dbSetFilter(s.filter);
        xb::dbGoTo(s.rec);
    };
    if (mode == "0") {
        const int here = xb::currentArea();
        st.areas.clear();
        for (int a = 1; a <= 40; ++a)
            if (!xb::aliasName(a).empty()) st.areas.push_back(take(a));
        st.selected = xb::aliasName(here).empty() ? AreaState{here, "", "", 0, 0} : take(here);
        xb::dbSelectArea(here);
    } else {
        for (const AreaState& s : st.areas) put(s);
        if (!st.selected.alias.empty()) put(st.selected);
        xb::dbSelectArea(st.selected.area);
    }
}

namespace {

enum class Kind { Accounts, Areas, CodeBook, Items, Sales, Purchases, Vouchers, Stock, None };

// Settings for one criterion: the table to browse, the code and start key passed to WIND, the HARD
// flag, and the filter expression.
struct Criterion {
    Kind kind = Kind::None;
    std::string table, code, ystart, filter;
    bool hard = false;
};

// Maps a criterion number to its settings; any unlisted number returns Kind::None, and WIND4 then
// does nothing.
Criterion criterionOf(int n) {
    Criterion c;
    auto area = [&](const char* table, const char* start) {
        c.kind = Kind::Areas;
        c.table = table;
        c.code = "9";
        c.hard = true;
        c.ystart = start;
        // Area criteria filter on the first character of ACE; case 21 gives LEFT(ACE,1)=="P".
        c.filter = std::string("LEFT(ACE,1)==\"") + start + "\"";
    };
    auto book = [&](const char* kind) {
        c.kind = Kind::CodeBook;
        c.table = "sysfirm";
        c.code = "0";
        c.hard = true;
        c.ystart = kind;
        c.filter = std::string("LEFT(VN,1)==\"") + kind + "\"";
    };
    switch (n) {
    case 1:
        c = {Kind::Accounts, "master", "2", "", "", false};
        break;
    case 24:
        c = {Kind::Accounts, "master", "2", "", "LEFT(MCE,1)==\"0\"", false};
        break;
    case 4:
        c = {Kind::Accounts, "master", "2", "", "LEFT(MCE,1)==\"H\"", false};
        break;
    case 2:
        area("area", "0");
        break;
    case 21:
        area("area", "P");
        break;
    case 36:
        area("area", "Y");
        break;
    case 7:
        area("area", "E");
        // Criterion 7 also requires the seventh character of ANE1 to be "1".
        c.filter += ".AND.SUBSTR(ANE1,7,1)==\"1\"";
        break;
    case 41:
        area("area", "O");
        break;
    case 42:
        area("area", "B");
        break;
    case 10:
        area("area1", "C");
        break;
    case 12:
        area("area1", "L");
        break;
    case 23:
        area("area1", "D");
        break;
    case 35:
        area("area1", "V");
        break;
    case 45:
        area("area1", "I");
        break;
    case 46:
        area("area1", "J");
        break;
    case 3:
        book("x");
        break;
    case 6:
        book("0");
        break;
    case 20:
        book("g");
        break;
    case 22:
        book("f");
        break;
    case 25:
        book("5");
        break;
    case 43:
        book("1");
        break;
    case 44:
        book("7");
        break;
    case 5:
        c = {Kind::Items, "product", "5", "", "", false};
        break;
    case 31:
        c = {Kind::Sales, "btemp", "XX", "", "", false};
        break;
    case 32:
        c = {Kind::Purchases, "pbtemp", "YY", "", "", false};
        break;
    case 33:
        c = {Kind::Vouchers, "trans", "ZZ", "", "", false};
        break;
    case 34:
        c = {Kind::Stock, "godown", "NN", "", "", false};
        break;
    default:
        break;
    }
    return c;
}

// Whether the criterion's own filter counts as one for select-all (the criterion's kind rows).
bool ownFilterCounts(int n) {
    // These are the criteria whose built-in filter still sends select-all through every record,
    // even when it is the only filter. Others with an unchanged filter (for example 24 or 41) get
    // the single "**********" row instead.
    static const int kCounts[] = {3, 6, 20, 22, 25, 2, 7, 10, 12, 21, 23, 35, 36};
    return std::find(std::begin(kCounts), std::end(kCounts), n) != std::end(kCounts);
}

// The lines ("41"/"42") and charge rows ("51"/"52") of the current bill.
void addBillParts(bool sale, const std::string& bbn) {
    const int here = xb::currentArea();
    std::string heads;
    if (xb::dbSelectArea(sale ? "bills" : "pbills")) {
        if (xb::dbSeek(xb::Value::str(xb::padr(bbn, 7)), 0))
            while (!xb::eof() && xb::rtrim(xb::fieldGet("BBN").s()) == bbn) {
                heads += ftextRtrim("BHEAD");
                ADDARR(sale ? "41" : "42", recKey(xb::recNo()));
                xb::dbSkip(1);
            }
    }
    if (xb::dbSelectArea("nara1")) {
        const std::string key = (sale ? "s" : "x") + bbn;
        if (xb::dbSeek(xb::Value::str(key), 0))
            while (!xb::eof() && xb::rtrim(xb::fieldGet("BBN").s()) == key) {
                const std::string bdc = xb::rtrim(xb::fieldGet("BDC").s());
                const char head = bdc.empty() ? ' ' : bdc.back();
                const bool among = heads.find(head) != std::string::npos;
                // With heads "AB" and a charge whose BDC ends in "B", a sale takes the charge and
                // a purchase does not. A sale with no heads takes every charge.
                const bool take = sale ? (heads.empty() || among) : (!heads.empty() && !among);
                if (take) ADDARR(sale ? "51" : "52", recKey(xb::recNo()));
                xb::dbSkip(1);
            }
    }
    xb::dbSelectArea(here);
}

// Adds the current record of the criterion's table to arrfile.
void addRecord(const Criterion& c, const std::string& no, int& lmpch) {
    std::string key, name, add;
    switch (c.kind) {
    case Kind::Accounts:
        key = ftextRtrim("MCE");
        name = ftextRtrim("MNE");
        add = ftextRtrim("CA2");
        break;
    case Kind::Areas:
        key = ftextRtrim("ACE");
        name = ftextRtrim("ANE");
        break;
    case Kind::CodeBook:
        key = xb::substr(ftextRtrim("VN"), 2, 1, true);
        name = ftextRtrim("VV");
        break;
    case Kind::Items:
        key = ftextRtrim("IIC");
        name = ftextRtrim("IIN");
        break;
    case Kind::Sales:
        key = ftextRtrim("BBN");
        name = ftextRtrim("BTI") + "-" + xb::alltrim(MAKESTR(fnum("BNK"), 10, 0));
        break;
    case Kind::Purchases:
        key = ftextRtrim("BBN");
        name = ftextRtrim("BNK2") + "-" + xb::alltrim(MAKESTR(fnum("BNK"), 10, 0));
        break;
    case Kind::Vouchers:
    case Kind::Stock:
        key = ftextRtrim(c.kind == Kind::Vouchers ? "TVR" : "GVR");
        name = ftextRtrim("VTYPE") + "-" + xb::alltrim(MAKESTR(fnum("VNO"), 10, 0));
        break;
    case Kind::None:
        return;
    }
    if (c.kind == Kind::Accounts)
        ADDARR(no, key, &name, &add);
    else
        ADDARR(no, key, &name);
    ++lmpch;
    // For a sale or purchase, its bill rows are added under the bill number just read.
    if (c.kind == Kind::Sales || c.kind == Kind::Purchases) addBillParts(c.kind == Kind::Sales, key);
}

}  // namespace

void WIND4(int mpch, int& lmpch, std::string_view fyy, std::vector<uint32_t>* frec, bool periodKept) {
    SavedAreas saved;
    OLD_VV("0", saved);
    const Criterion c = criterionOf(mpch);
    if (c.kind == Kind::None) return;
    if (xb::areaOf("arrfile") == 0 && !openArrfile()) {
        OLD_VV("1", saved);
        return;
    }
    if (!openVcash2()) {
        OLD_VV("1", saved);
        return;
    }
    // Each record number passed in frec is toggled in vcash2 before the window opens.
    if (frec)
        for (uint32_t r : *frec) pl::toggleMark(r);
    WARN(23, "Please wait!");
    if (c.kind == Kind::Sales) xb::callProc("MRP5XX");
    if (c.kind == Kind::Purchases) xb::callProc("MRP5YY");
    if (c.kind == Kind::Vouchers) xb::callProc("MRP5ZZ");
    if (c.kind == Kind::Stock) xb::callProc("MRP5NN");
    if (!xb::dbSelectArea(c.table) || xb::aliasName(xb::currentArea()).empty()) {
        WARN(23, "Table " + c.table + " is not open");
        OLD_VV("1", saved);
        return;
    }
    const int area = xb::currentArea();
    if (c.kind == Kind::Accounts) xb::dbSetOrder(2);
    if (c.kind == Kind::Items) xb::dbSetOrder(2);
    if (!c.filter.empty()) xb::dbSetFilter(c.filter);
    // Bills that no selection limits, only the period (which a caller keeping it reads itself).
    const bool periodOnly =
        periodKept && xb::dbFilter().empty() && fyy != "Y" && (c.kind == Kind::Sales || c.kind == Kind::Purchases);
    if (c.kind == Kind::Sales) {
        auto stored = [](const char* name) {
            const xb::Value* v = xb::findMemvar(name);
            if (!v) return std::string();
            // A blank date or a missing variable gives "", and the range is added only when both
            // bounds are present.
            if (v->isDate()) return v->j() == 0 ? std::string() : DTC0(*v, 1).s();
            return v->isStr() ? xb::alltrim(v->s()) : std::string();
        };
        const std::string d1 = stored("YMDATE1"), d2 = stored("YMDATE2");
        if (!d1.empty() && !d2.empty())
            xb::dbSetFilter((xb::dbFilter().empty() ? std::string() : "(" + xb::dbFilter() + ").AND.") + "BDE>=\"" +
                            d1 + "\".AND.BDE<=\"" + d2 + "\"");
    }
    xb::dbGoTop();

    WindCall w;
    w.fl = c.code;
    w.ystart = c.ystart;
    w.hard = c.hard;
    rs::WIND_AREA.setPublic(xb::Value::num(area));
    WIND(w);
    // WIND may leave another area selected, so the browsed table is selected again.
    xb::dbSelectArea(area);
    if (w.k == xb::K_ESC) {
        xb::dbClearFilter();
        OLD_VV("1", saved);
        return;
    }
    WARN(23, "Filtering entries ! please do not interrupt");
    // The criterion number becomes two digits: 7 gives "107" and then "07".
    const std::string no = xb::right(MAKESTR(100.0 + mpch, 3, 0), 2);
    if (!w.alll) {
        // The marked record numbers are collected first, because addRecord moves between areas
        // while it works. Each one is appended to frec unless frec already holds it.
        std::vector<uint32_t> recs;
        if (xb::dbSelectArea("vcash2")) {
            xb::dbGoTop();
            while (!xb::eof()) {
                const uint32_t r = uint32_t(xb::fieldGet("NU").n());
                if (r != 0) recs.push_back(r);
                xb::dbSkip(1);
            }
        }
        xb::dbSelectArea(area);
        for (uint32_t r : recs) {
            if (frec && std::find(frec->begin(), frec->end(), r) == frec->end()) frec->push_back(r);
            xb::dbGoTo(r);
            addRecord(c, no, lmpch);
        }
    } else if (!periodOnly && ((!xb::dbFilter().empty() &&
                                (c.filter.empty() || ownFilterCounts(mpch) || xb::dbFilter() != c.filter)) ||
                               fyy == "Y")) {
        xb::dbGoTop();
        while (!xb::eof()) {
            const uint32_t r = xb::recNo();
            addRecord(c, no, lmpch);
            // addRecord and addBillParts move to other areas and records, so the area and record
            // are set again before skipping.
            xb::dbSelectArea(area);
            xb::dbGoTo(r);
            xb::dbSkip(1);
        }
    } else {
        // A single row with key "**********" stands for the whole criterion. lmpch is set to -1
        // instead of a count.
        ADDARR(no, "**********");
        if (c.kind == Kind::Sales) ADDARR("41", "**********");
        if (c.kind == Kind::Purchases) ADDARR("42", "**********");
        lmpch = -1;
    }
    // The criterion's rows written once for whoever reads the table next (no disk wait: the node's own).
    if (const int a = xb::areaOf("arrfile")) {
        xb::dbSelectArea(a);
        xb::dbCommit();
    }
    xb::dbSelectArea(area);
    // The filter is cleared before the restore, which puts back whatever filter the area had when
    // it was saved.
    xb::dbClearFilter();
    OLD_VV("1", saved);
}

// --- the window's search and selective run ---------------------------------------------------------

uint32_t pl::searchBox(const std::string& code, const std::string& ystart) {
    const std::string saved = xb::saveScreen(22, 10, 24, 50);
    const int area = xb::currentArea();
    const uint32_t here = xb::recNo();
    BOX(22, 10, 24, 50, "N", "Y");
    xb::dispOutAt(23, 12, code == "2" ? "Name of a/c:" : code == "5" ? "Name of Item:" : "Name of Entity");
    xb::Value v = xb::Value::str(xb::space(10));
    GetsField f;
    f.row = 23;
    f.col = 28;
    f.mode = "X";
    GETS(v, f);
    xb::restScreen(22, 10, 24, 50, saved);
    xb::dbSelectArea(area);
    const std::string text = xb::upper(xb::alltrim(v.s()));
    if (f.esc || text.empty()) {
        xb::dbGoTo(here);
        return 0;
    }
    const int order = xb::indexOrd();
    bool found = false;
    // Text of exactly five characters is first tried as an exact key on order 1.
    if (text.size() == 5) {
        xb::dbSetOrder(1);
        found = xb::dbSeek(xb::Value::str(text), 0);
    }
    if (!found) {
        const std::string mvl = rs::MVL.text();
        // The order is 6 for code "2" and 1 for "9". Otherwise it is 3, or 4 when MVL is "A", or 5
        // when MVL is "A" and MVLX1 is "L". Code "9" keys are prefixed with the first character of
        // ystart.
        int o = code == "2" ? 6 : code == "9" ? 1 : (mvl == "A" ? (rs::MVLX1.text() == "L" ? 5 : 4) : 3);
        xb::dbSetOrder(o);
        found = xb::dbSeek(xb::Value::str(code == "9" ? ystart.substr(0, 1) + text : text), 0);
    }
    if (!found) {
        xb::dbSetOrder(code == "5" && rs::MVL.text() != "K" ? 3 : 2);
        xb::dbSeek(xb::Value::str(code == "9" ? ystart.substr(0, 1) + text : text), 1);
    }
    // Any position short of eof is returned, even when the last seek reported no match. The
    // caller's order is put back, then the record is selected again.
    const uint32_t r = xb::eof() ? 0 : xb::recNo();
    xb::dbSetOrder(order);
    if (r != 0) xb::dbGoTo(r);
    return r;
}

namespace {

struct Pair {
    const char* codes;
    const char* first;
    const char* second;
};
// A code belongs to a pair when its character appears in codes; "Xb" covers both X and b. Code "9"
// matches no pair, so it only saves the marks and reselects.
const Pair kPairs[] = {{"26", "MRP5C", "MRP5D"}, {"5", "MRP5E", "MRP5F"},   {"Xb", "MRP5X", "MRP5XX"},
                       {"H", "MRP5V", "MRP5VV"}, {"N", "MRP5N", "MRP5NN"},  {"Y", "MRP5Y", "MRP5YY"},
                       {"Z", "MRP5Z", "MRP5ZZ"}, {"EC", "MRP5O", "MRP5OO"}, {"J", "MRP5J", "MRP5JJ"}};

}  // namespace

// Only one-character codes qualify. "b" qualifies only for the MFCODE and O_PRG pairs checked
// here.
bool pl::hasSelective(const std::string& fl) {
    if (fl.size() != 1) return false;
    static const std::string kCodes = "256XYECZ9JNH";
    if (kCodes.find(fl) != std::string::npos) return true;
    const std::string mf = rs::MFCODE.text(), prg = rs::O_PRG.text();
    return fl == "b" && ((mf == "c" && prg != "PUR") || (mf == "b" && prg == "PUR"));
}

void pl::selective(const std::string& fl) {
    // The marks are kept aside while the selection routines run, then put back.
    std::vector<uint32_t> marks;
    if (xb::dbSelectArea("vcash2")) {
        xb::dbGoTop();
        while (!xb::eof()) {
            if (xb::fieldGet("NU").n() != 0) marks.push_back(uint32_t(xb::fieldGet("NU").n()));
            xb::dbSkip(1);
        }
        // vcash2 is emptied so the procedures start with no marks.
        xb::dbZap();
    }
    for (const Pair& p : kPairs)
        if (std::string(p.codes).find(fl) != std::string::npos) {
            xb::callProc(p.first);
            xb::callProc(p.second);
        }
    if (xb::dbSelectArea("vcash2")) {
        // vcash2 is emptied again and refilled with the saved marks, then reindexed and committed.
        xb::dbZap();
        for (uint32_t r : marks) {
            xb::dbAppend();
            xb::fieldPut("NU", xb::Value::num(double(r)));
        }
        xb::dbReindex();
        xb::dbCommit();
    }
    SAREA(fl);
    // Codes "2" and "6" browse on order 2, and "5" on order 3.
    if (fl == "2" || fl == "6") xb::dbSetOrder(2);
    if (fl == "5") xb::dbSetOrder(3);
    xb::dbGoTop();
}

}  // namespace kx
