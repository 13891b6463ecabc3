// The selection memory, VR00, the filter builders of every record kind and the per-node marks.
#include "select/selection.h"

#include <functional>
#include <map>
#include <set>
#include <unordered_set>
#include <vector>

#include "core/runstate.h"
#include "core/runstate_main.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/strings.h"
#include "runtime/value/value.h"
#include "runtime/vars/memvar.h"
#include "runtime/vars/procs.h"
#include "select/procs.h"
#include "ui/ui.h"

namespace kx {

using xb::Value;

namespace {

// --- the memory ------------------------------------------------------------------------------------

// Text variables of the memory, emptied to "".
constexpr const char* kTexts[] = {
    "DR_1",     "DR_2",       "DD_1",    "DD_2",     "BR_1",    "SR_1",    "CS_1",    "AR_1",     "CUST_S",   "AREA_S",
    "SCHD_S",   "COMP_S",     "COMP_G",  "COMP_I",   "ITEM_S",  "MKTG_S",  "MCTY_S",  "MCTY1_S",  "GRP1_S",   "GRP2_S",
    "SE_1",     "TW_1",       "GW_1",    "DW_1",     "SHW_1",   "IW_1",    "GN_1",    "SM_1",     "I_GRN",    "CCP_1",
    "UNP_B",    "N_PRN",      "INV_P",   "MINVD",    "N_RNO",   "SG_1",    "CW_1",    "GR_1",     "GR_2",     "IT_1",
    "SH_1",     "JC_1",       "TR_C",    "EMP_C",    "TRANS_C", "BANK_C",  "DISTR_C", "AGENT_C",  "DIST_C",   "TYPE_C",
    "HOLD_C",   "SPLG_C",     "ADDL_C",  "ACT_C",    "ACT1_C",  "ACT2_C",  "NEW1_C",  "NEW2_C",   "A_COSTC",  "PAT_S",
    "ACT_I",    "ACT1_I",     "ACT2_I",  "NEW1_I",   "NEW2_I",  "P_SALEF", "P_PURF",  "P_TRK",    "P_TRUCK",  "P_DRIV",
    "P_TOCITY", "P_FROMCITY", "P_KHALL", "P_CHLNNO", "P_SLIP",  "P_MECH",  "P_TVEH",  "P_JOB",    "P_VEHNO",  "P_CHASS",
    "P_WARR",   "P_JOBDT",    "P_CUST",  "P_IIN",    "P_COSTC", "GST_SEC", "PURFILT", "MASTFILT", "ITEMFILT", "VOUFILT",
    "SVOUFILT", "SALEFILT",   "PIGP0_",  "UPD_B",    "UPD_C",   "UPD_D",   "COMP_D",  "OP_1",     "ZNW1"};
// Emptied to a single space, not to "": S trims text, so a blank still reads as no choice.
constexpr const char* kBlanks[] = {"M1", "M2", "M3", "M4", "M5", "M6", "M7", "M8", "SE_11"};
// Emptied to the number 0, which S reads as no choice.
constexpr const char* kNumbers[] = {"BR_2", "BR_3", "BA_1", "BA_2", "BV_1", "BV_2", "MKEYB"};
// Emptied to arrays with no items, which S reads as no choice.
constexpr const char* kArrays[] = {"SPL_I", "STK_G", "SPL_B", "SPL_G", "ACC_SCH"};
// Remembered menu positions: emptied in the type they hold.
constexpr const char* kPositions[] = {"MRP5X_REC", "MRP5Y_REC", "MRP5Z_REC", "MRP5N_REC",
                                      "MRP5X_YN0", "MRP5Y_YN0", "MRP5Z_YN0", "MRP5N_YN0"};

// The same value is handed to declarePublic as a copy and then moved into the assignment, so both
// calls see the same empty value.
void reset(const char* name, Value v) {
    xb::declarePublic(name, v);
    xb::assignMemvar(name, std::move(v));
}

// Gives the empty value of the type the variable holds now: missing gives 0, an array gives an
// empty array, text gives "", a logical gives false, anything else 0. For example, MRP5X_REC
// holding 12 becomes 0, and MRP5X_YN0 holding "Y" becomes "".
Value emptyLike(const Value* v) {
    if (!v) return Value::num(0);
    if (v->isArray()) return Value::array();
    if (v->isStr()) return Value::str("");
    if (v->isLogic()) return Value::logic(false);
    return Value::num(0);
}

// --- reading the memory ------------------------------------------------------------------------

std::string T(const char* name) {
    // A missing variable or a non-text value yields "", so the builders compare T's result without
    // checking the type first.
    const Value* v = xb::findMemvar(name);
    return v && v->isStr() ? xb::alltrim(v->s()) : std::string();
}
double N(const char* name) {
    // A missing variable or a non-number value yields 0, so the range clauses below treat it as
    // unset.
    const Value* v = xb::findMemvar(name);
    return v && v->isNum() ? v->n() : 0;
}
// Whether a variable holds a choice: text not blank, a number above 0, an array with items.
bool S(const char* name) {
    // A missing variable, a logical or any other type counts as no choice. For example, "  " is
    // false, 0 and -5 are false, and an array with one item is true.
    const Value* v = xb::findMemvar(name);
    if (!v) return false;
    if (v->isStr()) return !xb::alltrim(v->s()).empty();
    if (v->isNum()) return v->n() > 0;
    if (v->isArray()) return !v->a().items.empty();
    return false;
}
// Any MVL other than K counts as edition A. The test trims and uppercases, so " k " is still
// edition K, and an empty MVL is edition A.
bool editionA() { return xb::upper(xb::alltrim(rs::MVL.text())) != "K"; }
// Both ends must be chosen; a DR_1 without a DR_2 adds no date clause at all.
bool datesSet() { return S("DR_1") && S("DR_2"); }

// The flag clause of an option: the record carries this node's mark of the option.
std::string mark(const char* option) { return std::string(" selmark('") + option + "') "; }

// Bit flags, combined with | so that one clause can go into several filters. H|L is 3 (header and
// lines), H|Nr is 5 (header and narrations).
enum Target { H = 1, L = 2, Nr = 4 };

// when is tested and text is produced only while build runs, so the text lambdas read the memory
// at that moment and not when the clause is made.
struct Clause {
    std::function<bool()> when;
    std::function<std::string()> text;
    int target = H;
};

// The clause applies when var holds a choice as S defines it. The name is captured as a pointer,
// which stays valid because every caller passes a string literal.
Clause on(const char* var, std::string text, int target = H) {
    return {[var] { return S(var); }, [text] { return text; }, target};
}
Clause when(std::function<bool()> w, std::string text, int target = H) {
    return {std::move(w), [text] { return text; }, target};
}
Clause pick(std::function<bool()> w, std::function<std::string()> t, int target = H) {
    return {std::move(w), std::move(t), target};
}

// The header starts from the table's base filter, while lines and narrations start empty. Clauses
// are tried in list order and joined with .and. through addClause, so a text already present is
// not added twice.
FilterTexts build(std::string start, const std::vector<Clause>& clauses) {
    FilterTexts f;
    f.header = std::move(start);
    for (const Clause& c : clauses) {
        if (!c.when()) continue;
        const std::string t = c.text();
        // A clause can land in more than one filter; each target bit is tested on its own.
        if (c.target & H) addClause(f.header, t);
        if (c.target & L) addClause(f.lines, t);
        if (c.target & Nr) addClause(f.narration, t);
    }
    f.header = xb::alltrim(f.header);
    f.lines = xb::alltrim(f.lines);
    f.narration = xb::alltrim(f.narration);
    return f;
}

// The flag clauses the sales and purchase builders share (headers and lines).
void flagClauses(std::vector<Clause>& c) {
    // Each flag mark goes to both header and lines, so a bill and its line rows each need this
    // node's mark to pass.
    c.push_back(on("GW_1", mark("GW_1"), H | L));
    c.push_back(on("COMP_G", mark("COMP_G"), H | L));
    // SHW_1 set to "1" adds no mark here; the sales builder turns that value into the clause
    // d12='1' instead.
    c.push_back(when([] { return S("SHW_1") && T("SHW_1") != "1"; }, mark("SHW_1"), H | L));
    c.push_back(on("IW_1", mark("IW_1"), H | L));
    c.push_back(on("P_WARR", mark("P_WARR"), H | L));
    c.push_back(on("P_CUST", mark("P_CUST"), H | L));
    c.push_back(on("GN_1", mark("GN_1"), H | L));
    c.push_back(on("SM_1", mark("SM_1"), H | L));
    c.push_back(on("I_DTL", mark("I_DTL"), H | L));
}

// Sets a filter on the table open under an alias: the header goes to its first visible record,
// the lines and narrations keep their position.
void apply(const char* alias, const std::string& text, bool header, const char* wait) {
    // An alias that is not open gives area 0, and then nothing is filtered.
    const int area = xb::areaOf(alias);
    if (area == 0) return;
    // The caller's selected area is saved and reselected at the end, so applying a filter never
    // changes which table is current.
    const int keep = xb::currentArea();
    xb::dbSelectArea(area);
    // The record is taken before the filter is set, so lines and narrations can return to the same
    // position afterwards.
    const uint32_t rec = xb::recNo();
    if (!text.empty()) {
        // The wait text shows on row 23 while the filter is set; applyAll blanks that row once all
        // tables are done.
        if (wait) WARN(23, wait);
        xb::dbSetFilter(text);
        if (header)
            xb::dbGoTop();
        else
            xb::dbGoTo(rec);
    } else {
        // An empty text drops any earlier filter and keeps the record position, whether the table
        // is the header or not.
        xb::dbClearFilter();
        xb::dbGoTo(rec);
    }
    xb::dbSelectArea(keep);
}

void applyAll(const FilterTexts& f, const char* header, const char* lines, const char* narration) {
    // Narrations are skipped when O_PRG is "1". The order is narrations, then lines, then the
    // header, so the header's move to its first visible record happens last.
    if (narration && !(rs::O_PRG.text() == "1")) apply(narration, f.narration, false, "Filtering bills,please wait");
    if (lines) apply(lines, f.lines, false, "Filtering bills,please wait");
    apply(header, f.header, true, "Filtering entries please wait!");
    WARN(23, "");
}

// For example, seriesRange("vtype","vno") gives " vtype=br_1 .and. vno >= br_2 .and. vno<=br_3 ",
// with both bounds inclusive.
std::string seriesRange(const char* field, const char* number) {
    return std::string(" ") + field + "=br_1 .and. " + number + " >= br_2 .and. " + number + "<=br_3 ";
}
// A BR_1 of "*****" is excluded here; the sales builder reads that value as a gate pass number
// range instead of a series.
bool seriesSet() { return S("BR_1") && T("BR_1") != "*****" && N("BR_2") > 0 && N("BR_3") > 0; }
// SR_1 holds "*****" followed by the chosen users' codes, "#####" followed by the chosen nodes'
// names, or the chosen series.
bool usersChosen() { return T("SR_1").rfind("*****", 0) == 0; }
// Tested only after usersChosen, so a text starting with "*****" is always read as users.
bool nodesChosen() { return T("SR_1").rfind("#####", 0) == 0; }
// Users come first, then nodes; only otherwise is the table's own series field matched against
// sr_1.
std::string seriesList(const char* field) {
    if (usersChosen()) return " user $ sr_1 ";
    if (nodesChosen()) return " trim(unode) $ sr_1 ";
    return std::string(" ") + field + " $ sr_1 ";
}
// Inclusive at both ends: dateRange("bde") gives " bde >= dr_1 .and. bde <= dr_2".
std::string dateRange(const char* field) { return std::string(" ") + field + " >= dr_1 .and. " + field + " <= dr_2"; }

// --- the marks -----------------------------------------------------------------------------------

std::map<std::string, std::unordered_set<uint32_t>>& marks() {
    // Maps "table|OPTION" to the record numbers marked for that option. It is a function-local
    // static, so it lasts for the whole run until it is cleared.
    static std::map<std::string, std::unordered_set<uint32_t>> m;
    return m;
}
// Trims both parts, lowercases the table and uppercases the option, so (" Btemp ", "gw_1") and
// ("btemp", "GW_1") both give "btemp|GW_1".
std::string markKey(std::string_view table, std::string_view option) {
    return xb::lower(xb::alltrim(table)) + "|" + xb::upper(xb::alltrim(option));
}

}  // namespace

// A blank clause is ignored. A clause whose trimmed text already appears anywhere in a non-blank
// filter is not added again.
void addClause(std::string& filter, std::string_view clause) {
    const std::string c = xb::alltrim(clause);
    if (c.empty()) return;
    if (!xb::alltrim(filter).empty() && filter.find(c) != std::string::npos) return;
    // A blank filter is replaced by the clause exactly as given; otherwise the clause is appended
    // after " .and. ".
    if (xb::alltrim(filter).empty())
        filter = std::string(clause);
    else
        filter += " .and. " + std::string(clause);
}

void VR00() {
    // The positions are read just before they are reset, so each keeps the type it held; the marks
    // are cleared last, so no selmark clause from an earlier selection still matches.
    for (const char* n : kTexts) reset(n, Value::str(""));
    for (const char* n : kBlanks) reset(n, Value::str(" "));
    for (const char* n : kNumbers) reset(n, Value::num(0));
    for (const char* n : kArrays) reset(n, Value::array());
    for (const char* n : kPositions) reset(n, emptyLike(xb::findMemvar(n)));
    // Fifteen spaces trim to empty, so I_DTL starts as no choice for S.
    reset("I_DTL", Value::str(std::string(15, ' ')));
    reset("U_BX", Value::logic(false));
    clearMarks();
}

// --- the builders ----------------------------------------------------------------------------------

FilterTexts buildSalesFilter() {
    std::vector<Clause> c;
    // A series with both number bounds set selects bills of series br_1 whose number bnk lies in
    // the range.
    c.push_back(when(seriesSet, " bti=br_1 .and. bnk >= br_2 .and. bnk<=br_3 "));
    // BR_1 set to "*****" switches the same two bounds over to the gate pass number.
    c.push_back(when([] { return T("BR_1") == "*****" && N("BR_2") > 0 && N("BR_3") > 0; },
                     " gatep >= br_2 .and. gatep<=br_3"));
    // P_JOBDT of Y is checked before MINVD, so it wins: job date arrdt, else updt when MINVD is L,
    // else the bill date bde.
    c.push_back(pick(datesSet, [] {
        if (T("P_JOBDT") == "Y") return dateRange("arrdt");
        if (T("MINVD") == "L") return dateRange("updt");
        return dateRange("bde");
    }));
    // A DD_1 of "*****" turns off the second date range even when both ends are set.
    c.push_back(when([] { return S("DD_1") && S("DD_2") && T("DD_1") != "*****"; }, " d6 >= dd_1 .and. d6 <= dd_2"));
    // UNP_B Y filters by bill fields, while P uses the node's marks instead.
    c.push_back(when([] { return T("UNP_B") == "Y"; }, " bte $ '12' .and. bce='0' "));
    c.push_back(when([] { return T("UNP_B") == "P"; }, mark("UNP_B")));
    c.push_back(when([] { return T("N_PRN") == "U"; }, " pflag=' ' "));
    c.push_back(when([] { return T("N_PRN") == "P"; }, " pflag>='A' "));
    c.push_back(on("P_TRK", " left(d13,5) $ p_trk "));
    c.push_back(on("P_TRUCK", " left(d13,5) $ p_truck "));
    c.push_back(on("DISTR_C", " d7 $ distr_c "));
    c.push_back(on("P_DRIV", " b18c $ p_driv "));
    c.push_back(on("P_KHALL", " binsp $ p_khall "));
    // MFCODE b matches the city against d11; every other code uses d7.
    c.push_back(pick(
        [] { return S("P_TOCITY"); },
        [] { return std::string(xb::alltrim(rs::MFCODE.text()) == "b" ? " d11 $ p_tocity " : " d7 $ p_tocity "); }));
    c.push_back(pick([] { return S("SR_1"); }, [] { return seriesList("bti"); }));
    c.push_back(on("AR_1", " ca3 $ ar_1 "));
    // The letter in CS_1 picks the field that is matched against cs_1: a sender, b consignee, c
    // loading, d delivery, anything else bsc.
    c.push_back(pick([] { return S("CS_1"); },
                     [] {
                         const std::string s = T("CS_1");
                         if (s == "a") return std::string(" sender $ cs_1 ");
                         if (s == "b") return std::string(" consig $ cs_1 ");
                         if (s == "c") return std::string(" loading $ cs_1 ");
                         if (s == "d") return std::string(" delivery $ cs_1 ");
                         return std::string(" bsc $ cs_1 ");
                     }));
    // A CUST_S of "**" means every customer, so no clause is added.
    c.push_back(when([] { return S("CUST_S") && T("CUST_S") != "**"; }, " upper(cname) = upper(cust_s) "));
    // Both amount bounds must be above 0; one bound alone adds nothing.
    c.push_back(when([] { return N("BA_1") > 0 && N("BA_2") > 0; }, " btot >= ba_1 .and. btot <= ba_2"));
    c.push_back(on("GST_SEC", mark("GST_SEC")));
    // The salesman mark applies to headers and narrations, not to lines.
    c.push_back(on("SE_1", mark("SE_1"), H | Nr));
    c.push_back(on("TW_1", " d1 $ tw_1 "));
    flagClauses(c);
    c.push_back(when([] { return T("SHW_1") == "1"; }, " d12='1' "));
    c.push_back(
        pick([] { return S("DW_1"); }, [] { return std::string(editionA() ? " d14 $ dw_1 " : " bsc1 $ dw_1 "); }));
    c.push_back(on("P_MECH", " bilty $ p_mech "));
    c.push_back(on("P_TVEH", "  p_tveh $ veh_dtl "));
    c.push_back(on("P_JOB", " d12 $ p_job "));
    c.push_back(on("P_VEHNO", " trim(p_vehno) $ veh_dtl"));
    c.push_back(on("P_CHASS", " d4+d5+d7=trim(p_chass)"));
    c.push_back(on("I_GRN", " d2= i_grn "));
    // With MFCODE g, or any CCP_1 other than "2", the clause matches bce to ccp_1; with "2"
    // otherwise it is bce='0' .and. bce1='1'.
    c.push_back(pick([] { return S("CCP_1"); },
                     [] {
                         const bool g = xb::alltrim(rs::MFCODE.text()) == "g";
                         return std::string(g || T("CCP_1") != "2" ? " bce= ccp_1 " : " bce='0' .and. bce1='1' ");
                     }));
    // The base filter SAL_F comes first, and the chosen clauses are appended after it.
    return build(rs::SAL_F.text(), c);
}

FilterTexts buildPurchaseFilter() {
    std::vector<Clause> c;
    c.push_back(when(seriesSet, seriesRange("vtype", "vno")));
    // MINVD Y dates purchases by bnk1, L by updt, and anything else by bde.
    c.push_back(pick(datesSet, [] {
        if (T("MINVD") == "Y") return dateRange("bnk1");
        if (T("MINVD") == "L") return dateRange("updt");
        return dateRange("bde");
    }));
    c.push_back(when([] { return S("DD_1") && S("DD_2"); }, " q8 >= dd_1 .and. q8 <= dd_2"));
    // The UNP_B codes "0", "1" and "2" each pick a different clause; any other value adds none.
    c.push_back(when([] { return T("UNP_B") == "0"; }, " bte $ '12' .and. bce='0' "));
    c.push_back(when([] { return T("UNP_B") == "1"; }, " bte $ '0' .and. bce='0' "));
    c.push_back(when([] { return T("UNP_B") == "2"; }, " Reverse = '1' "));
    c.push_back(pick([] { return S("SR_1"); }, [] { return seriesList("vtype"); }));
    // Area, supplier and amount read the purchase header's fields of the same names as a sale's.
    c.push_back(on("AR_1", " ca3 $ ar_1 "));
    c.push_back(on("CS_1", " bsc $ cs_1 "));
    c.push_back(when([] { return N("BA_1") > 0 && N("BA_2") > 0; }, " btot >= ba_1 .and. btot <= ba_2"));
    c.push_back(on("P_TRK", " left(q15,5) $ p_trk "));
    c.push_back(when([] { return T("INV_P") == "Y"; }, " bnk =0.00 .and. bnk2='  ' "));
    c.push_back(on("TW_1", " q11 $ tw_1 "));
    c.push_back(
        pick([] { return S("DW_1"); }, [] { return std::string(editionA() ? " q16 $ dw_1 " : " bsc1 $ dw_1 "); }));
    // An I_GRN of "#####" matches b18c against the list; any other value must equal q3.
    c.push_back(pick([] { return S("I_GRN"); },
                     [] { return std::string(T("I_GRN") == "#####" ? " b18c $ i_grn " : " q3= i_grn "); }));
    // Compared as text, so "3", "4" and "5" select the Verified field; other values match bce.
    c.push_back(pick([] { return S("CCP_1"); },
                     [] {
                         const std::string v = T("CCP_1");
                         return std::string(v >= "3" && v <= "5" ? " Verified $ ccp_1 " : " bce= ccp_1 ");
                     }));
    c.push_back(on("GST_SEC", mark("GST_SEC")));
    c.push_back(on("SE_1", mark("SE_1"), H | Nr));
    flagClauses(c);
    return build(rs::PUR_F.text(), c);
}

FilterTexts buildPostingFilter() {
    std::vector<Clause> c;
    c.push_back(when(seriesSet, seriesRange("vtype", "vno")));
    // Postings are dated by updt when MINVD is L, else by tde.
    c.push_back(pick(datesSet, [] { return dateRange(T("MINVD") == "L" ? "updt" : "tde"); }));
    c.push_back(on("CS_1", " tce $ cs_1 "));
    // Each amount bound is added on its own, so setting only BV_1 gives a minimum without a
    // maximum.
    c.push_back(on("BV_1", " abs(tat) >= bv_1 "));
    c.push_back(on("BV_2", " abs(tat) <= bv_2 "));
    c.push_back(when([] { return T("SM_1") == "Y"; }, " tat < 0.00 "));
    c.push_back(on("SG_1", " tat > 0.00 "));
    // P_TRK selects payments (tat below 0) made through the chosen bank code, leaving out those
    // whose account is the bank itself or whose code starts with G or E.
    c.push_back(on("P_TRK",
                   " tat < 0.00 .and. tte='0' .and. tte1='2' .and. bankcode=p_trk .and. tce # bankcode .and. "
                   "left(tce,1) # 'G' .and. left(tce,1) # 'E' "));
    c.push_back(on("CW_1", " tte1='1' "));
    c.push_back(on("GR_1", " tte1 # '1' "));
    c.push_back(on("GR_2", " tte = '1' "));
    c.push_back(on("IT_1", " tte = '2' "));
    c.push_back(on("SH_1", " tte = '3' "));
    c.push_back(on("JC_1", mark("JC_1")));
    c.push_back(on("TR_C", mark("TR_C")));
    c.push_back(on("AR_1", mark("AR_1")));
    c.push_back(on("N_RNO", " rno = n_rno "));
    c.push_back(on("GW_1", " tce=ebsc .and. etat0 # 0.00 "));
    // Starts from the postings' base filter VOU_F.
    return build(rs::VOU_F.text(), c);
}

FilterTexts buildStockFilter() {
    std::vector<Clause> c;
    // Stock has no base filter, so the result holds only the chosen clauses.
    c.push_back(when(seriesSet, seriesRange("vtype", "vno")));
    c.push_back(when(datesSet, dateRange("gde")));
    // SR_1 is matched directly as a vtype list here; its user and node prefixes get no special
    // handling.
    c.push_back(on("SR_1", " vtype $ sr_1 "));
    c.push_back(on("CS_1", " gsc $ cs_1 "));
    c.push_back(on("SHW_1", " gsh $ shw_1 "));
    c.push_back(on("IW_1", " gpc $ iw_1 "));
    c.push_back(on("SE_1", " goc $ se_1 "));
    // Reversed from most clauses: the chosen detail text must appear inside gnn.
    c.push_back(on("I_DTL", " i_dtl $ gnn "));
    c.push_back(on("GW_1", " god $ gw_1 "));
    // Each of these five options becomes a node mark on godown records.
    for (const char* o : {"SM_1", "TW_1", "DW_1", "P_IIN", "P_COSTC"}) c.push_back(on(o, mark(o)));
    c.push_back(when([] { return T("UNP_B") == "Y"; }, mark("UNP_B")));
    c.push_back(when([] { return T("N_PRN") == "Y"; }, mark("N_PRN")));
    return build("", c);
}

FilterTexts buildAccountFilter() {
    std::vector<Clause> c;
    c.push_back(on("AREA_S", " ca3 $ area_s "));
    c.push_back(on("BANK_C", " bank $ bank_c "));
    c.push_back(on("TRANS_C", " trans $ trans_c "));
    c.push_back(on("DISTR_C", " district $ distr_c "));
    c.push_back(on("SCHD_S", " left(mce,1) $ schd_s"));
    c.push_back(on("CUST_S", " mce $ cust_s "));
    c.push_back(on("DIST_C", " dist $ dist_c"));
    c.push_back(on("TYPE_C", " ca7 $ type_c"));
    c.push_back(on("AGENT_C", " tce $ agent_c"));
    c.push_back(on("TR_C", " gp1 $ tr_c"));
    c.push_back(on("EMP_C", " empf= 'Y' "));
    c.push_back(on("HOLD_C", " hold= 'H' "));
    c.push_back(on("ADDL_C", " adlg $ addl_c "));
    c.push_back(on("SPLG_C", " sch1 $ splg_c "));
    c.push_back(on("SM_1", " (tcshead $ sm_1 .or. tdshead $ sm_1) "));
    c.push_back(on("ACT_C", mark("ACT_C")));
    // Both ends of the entry date range must be set; the same holds for the last transaction date
    // range below.
    c.push_back(when([] { return S("NEW1_C") && S("NEW2_C"); }, " ledt >= new1_c .and. ledt <= new2_c "));
    c.push_back(when([] { return S("ACT1_C") && S("ACT2_C"); }, " ltdt >= act1_c .and. ltdt <= act2_c "));
    c.push_back(on("MCTY_S", " pvat $ mcty_s "));
    c.push_back(on("PAT_S", mark("PAT_S")));
    c.push_back(on("A_COSTC", "  taxsystem = a_costc "));
    return build("", c);
}

FilterTexts buildItemFilter() {
    std::vector<Clause> c;
    c.push_back(on("COMP_S", " igp3 $ comp_s "));
    c.push_back(on("COMP_G", " igp5 $ comp_g "));
    c.push_back(on("COMP_I", " ivc $ comp_i "));
    c.push_back(on("GRP1_S", " igp1 $ grp1_s"));
    c.push_back(on("GRP2_S", " igp2 $ grp2_s"));
    c.push_back(on("EMP_C", " hsncode $ emp_c"));
    c.push_back(on("ITEM_S", " iic $ item_s "));
    c.push_back(on("P_SALEF", " (igstsale  $ p_salef) .or. (sgstsale  $ p_salef)  "));
    c.push_back(on("P_PURF", " (igstpurch  $ p_purf) .or. (sgstpurch  $ p_purf)  "));
    c.push_back(on("PAT_S", " pat_s $ iin "));
    // ascan above 0 means the item code iic was found in the chosen array spl_i.
    c.push_back(on("SPL_I", " ascan(spl_i,iic) > 0.00 "));
    c.push_back(on("ACT_I", mark("ACT_I")));
    c.push_back(when([] { return S("NEW1_I") && S("NEW2_I"); }, " ledt >= new1_i .and. ledt <= new2_i "));
    c.push_back(when([] { return S("ACT1_I") && S("ACT2_I"); }, " ltdt >= act1_i .and. ltdt <= act2_i "));
    return build("", c);
}

// Processed bills have no base filter.
FilterTexts buildProcessedFilter() {
    std::vector<Clause> c;
    // Any DD_1 choice switches the date field to bde1, but the range still comes from DR_1 and
    // DR_2.
    c.push_back(pick(datesSet, [] { return dateRange(S("DD_1") ? "bde1" : "bde"); }));
    c.push_back(on("CS_1", " bsc $ cs_1 "));
    c.push_back(on("UNP_B", mark("UNP_B")));
    // Either amount bound alone is enough to require the BA_1 mark; the BR_2 and BR_3 bounds below
    // work the same way for BR_1.
    c.push_back(when([] { return N("BA_1") > 0 || N("BA_2") > 0; }, mark("BA_1")));
    c.push_back(when([] { return N("BR_2") > 0 || N("BR_3") > 0; }, mark("BR_1")));
    return build("", c);
}

FilterTexts buildFormFilter() {
    std::vector<Clause> c;
    c.push_back(on("COMP_S", " fft $ comp_s "));
    c.push_back(on("COMP_G", " bookn $ comp_g "));
    c.push_back(on("CS_1", " fpc $ cs_1 "));
    c.push_back(when(datesSet, dateRange("fbd")));
    c.push_back(when([] { return S("DD_1") && S("DD_2"); }, " ffd >= dd_1 .and. ffd <= dd_2"));
    c.push_back(on("ITEM_S", " fan = item_s "));
    c.push_back(on("UNP_B", mark("UNP_B")));
    return build("", c);
}

FilterTexts buildOrderFilter() {
    std::vector<Clause> c;
    c.push_back(on("ITEM_S", " opc $ item_s "));
    c.push_back(on("SPL_I", " ascan(spl_i,opc) > 0.00 "));
    c.push_back(on("CS_1", " obc  $ cs_1 "));
    c.push_back(
        pick([] { return S("DW_1"); }, [] { return std::string(editionA() ? " agent $ dw_1 " : " obc1 $ dw_1 "); }));
    c.push_back(on("AR_1", " flg = '1' "));
    c.push_back(on("SE_1", " suplo # 'Y' "));
    c.push_back(pick(datesSet, [] { return dateRange(T("MINVD") == "L" ? "updt" : "ood"); }));
    // Without users, the series list is combined with the br_2 to br_3 number range whether or not
    // seriesSet holds.
    c.push_back(pick([] { return S("SR_1"); },
                     [] {
                         return std::string(usersChosen() ? " user $ sr_1 "
                                                          : " vtype $ sr_1 .and. vno >= br_2 .and. vno<=br_3  ");
                     }));
    c.push_back(on("TW_1", " otype $ tw_1 "));
    c.push_back(on("IW_1", " orate $ iw_1 "));
    c.push_back(on("GN_1", " othird $ gn_1 "));
    c.push_back(on("SM_1", " opend $ sm_1 "));
    // Two different fields are tested: the start oed1 from dd_1 on, and the end oed2 up to dd_2.
    c.push_back(when([] { return S("DD_1") && S("DD_2"); }, " oed1 >= dd_1 .and. oed2 <= dd_2"));
    c.push_back(on("BR_1", " opterm $ br_1 "));
    c.push_back(on("GW_1", " oinsp $ gw_1 "));
    c.push_back(on("BANK_C", " d7 $ bank_c "));
    c.push_back(on("CUST_S", " supl $ cust_s "));
    c.push_back(on("MKTG_S", " mktg $ mktg_s "));
    c.push_back(on("COMP_G", mark("COMP_G")));
    return build("", c);
}

FilterTexts buildClosingFilter() {
    std::vector<Clause> c;
    // The item groups stock4 keeps, a code matched whole against the list: edition A GR1 group 0,
    // GR4 the stock group, GR5 the other group; edition K GR1 group 1, GR2 group 2, GR4 group 3.
    auto group = [](const char* field, const char* var) {
        // Wrapping both sides in commas matches whole codes only: code A1 against list "A1,B2"
        // tests ",A1," $ ",A1,B2,", which is true, while code A gives ",A,", which is not found.
        return " (','+alltrim(" + std::string(field) + ")+',') $ (','+" + var + "+',') ";
    };
    c.push_back(on("COMP_I", group("gr1", "comp_i")));
    c.push_back(on("COMP_S", group("gr4", "comp_s")));
    // The lambda is copied into the clause; edition A reads gr5 and edition K reads gr2.
    c.push_back(pick([] { return S("COMP_G"); }, [group] { return group(editionA() ? "gr5" : "gr2", "comp_g"); }));
    c.push_back(on("ITEM_S", " cde $ item_s "));
    c.push_back(on("SPL_I", " ascan(spl_i,cde) > 0.00 "));
    c.push_back(on("STK_G", " ascan(stk_g,cde1) > 0.00 "));
    c.push_back(on("SPL_B", " ascan(spl_b,god) > 0.00 "));
    c.push_back(when([] { return N("BA_1") > 0 && N("BA_2") > 0; }, " crat >= ba_1 .and. crat <= ba_2 "));
    c.push_back(when([] { return N("BV_1") > 0 && N("BV_2") > 0; }, " drat >= bv_1 .and. drat <= bv_2 "));
    return build("", c);
}

// Sales filter bills (btemp), their lines (bills) and narrations (nara1); the calls below filter a
// single table each.
void MRP5XX() { applyAll(buildSalesFilter(), "btemp", "bills", "nara1"); }
void MRP5YY() { applyAll(buildPurchaseFilter(), "pbtemp", "pbills", "nara1"); }
void MRP5ZZ() { applyAll(buildPostingFilter(), "trans", nullptr, nullptr); }
void MRP5NN() { applyAll(buildStockFilter(), "godown", nullptr, nullptr); }
void MRP5D() { applyAll(buildAccountFilter(), "master", nullptr, nullptr); }
void MRP5F() { applyAll(buildItemFilter(), "product", nullptr, nullptr); }
void MRP5VV() { applyAll(buildProcessedFilter(), "cbtemp", nullptr, nullptr); }
void MRP5JJ() { applyAll(buildFormFilter(), "forms", nullptr, nullptr); }
void MRP5OO() { applyAll(buildOrderFilter(), "order", nullptr, nullptr); }
void MRP5SS() { applyAll(buildClosingFilter(), "stock4", nullptr, nullptr); }

// --- the marks -----------------------------------------------------------------------------------

void setMark(std::string_view table, uint32_t recno, std::string_view option, bool on) {
    // Turning a mark off removes the record from its option's set and leaves the set in place,
    // even if empty; an option with no set is left alone.
    const std::string key = markKey(table, option);
    if (on)
        marks()[key].insert(recno);
    else if (auto it = marks().find(key); it != marks().end())
        it->second.erase(recno);
}

bool hasMark(std::string_view table, uint32_t recno, std::string_view option) {
    const auto it = marks().find(markKey(table, option));
    return it != marks().end() && it->second.count(recno) > 0;
}

// An empty option drops every mark. Otherwise every key ending in "|OPTION" is removed for all
// tables, so "gw_1" removes both "btemp|GW_1" and "bills|GW_1".
void clearMarks(std::string_view option) {
    if (option.empty()) {
        marks().clear();
        return;
    }
    const std::string suffix = "|" + xb::upper(xb::alltrim(option));
    for (auto it = marks().begin(); it != marks().end();) {
        const std::string& k = it->first;
        if (k.size() >= suffix.size() && k.compare(k.size() - suffix.size(), suffix.size(), suffix) == 0)
            it = marks().erase(it);
        else
            ++it;
    }
}

// With no table open in the current area the answer is false; otherwise the current alias and
// record are looked up under the option.
bool SELMARK(std::string_view option) {
    if (!xb::used()) return false;
    return hasMark(xb::aliasName(), xb::recNo(), option);
}

namespace {

using xb::Args;

// SELMARK is the only entry without PROC_NOT_FROM_TEXT, and it is the procedure the built filter
// texts call by name through mark().
const xb::ProcDef kSelectionProcDefs[] = {
    {"VR00", xb::adapt<VR00>, xb::PROC_NOT_FROM_TEXT},     {"MRP5XX", xb::adapt<MRP5XX>, xb::PROC_NOT_FROM_TEXT},
    {"MRP5YY", xb::adapt<MRP5YY>, xb::PROC_NOT_FROM_TEXT}, {"MRP5ZZ", xb::adapt<MRP5ZZ>, xb::PROC_NOT_FROM_TEXT},
    {"MRP5NN", xb::adapt<MRP5NN>, xb::PROC_NOT_FROM_TEXT}, {"MRP5D", xb::adapt<MRP5D>, xb::PROC_NOT_FROM_TEXT},
    {"MRP5F", xb::adapt<MRP5F>, xb::PROC_NOT_FROM_TEXT},   {"MRP5VV", xb::adapt<MRP5VV>, xb::PROC_NOT_FROM_TEXT},
    {"MRP5JJ", xb::adapt<MRP5JJ>, xb::PROC_NOT_FROM_TEXT}, {"MRP5OO", xb::adapt<MRP5OO>, xb::PROC_NOT_FROM_TEXT},
    {"MRP5SS", xb::adapt<MRP5SS>, xb::PROC_NOT_FROM_TEXT}, {"SELMARK", xb::adapt<SELMARK>},
};

}  // namespace

// This is the table that selectProcTables lists first and registerSelectProcs registers.
const xb::ProcTable kSelectionProcs = kSelectionProcDefs;

}  // namespace kx
