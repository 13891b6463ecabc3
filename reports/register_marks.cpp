// Marking of bills and vouchers for a list of selection options.
#include "reports/register_marks.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "core/fields.h"
#include "core/runstate_firm.h"
#include "core/split.h"
#include "core/workareas.h"
#include "reports/register_vars.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "select/selection.h"
#include "select/selmenu.h"
#include "ui/ui.h"

namespace kx {

namespace {

using reg::lookUp;
using reg::setVar;

std::string text(const char* name) {
    const xb::Value* v = xb::findMemvar(name);
    return v && v->isStr() ? xb::alltrim(v->s()) : std::string();
}

// The codes of a list held in the selection memory (joined with ",").
bool listed(const char* name, const std::string& code) {
    // An empty code never matches. For example, a list "A01, B02" with code "B02" matches because
    // each entry is trimmed.
    if (code.empty()) return false;
    for (const std::string& s : split(text(name), ','))
        if (xb::alltrim(s) == code) return true;
    return false;
}

bool has(const std::vector<int>& options, int n) {
    return std::find(options.begin(), options.end(), n) != options.end();
}

// A field of the line a marking pass looks at (the lines table, record rec).
double lineNumber(const char* lines, uint32_t rec, const char* field) {
    // Returns 0 when the lines table cannot be selected. Keep puts the table back on its record
    // afterwards.
    areas::Keep keep;
    if (!keep.select(lines)) return 0;
    keep.keep(xb::currentArea());
    xb::dbGoTo(rec);
    return fnum(field);
}

// The party of the bill a marking pass stands on.
std::string billParty(const char* header) {
    // Reads BSC at the header table's current record without moving it.
    areas::Keep keep;
    return keep.select(header) ? xb::alltrim(ftext("BSC")) : std::string();
}

// The options that only set the selection memory, common to sales and purchases.
void setMemory(int option) {
    // Runs for every option before its marking pass. For example, option 33 with SR_1 "abc" sets
    // SR_1 to "*****ABC", and option 3 only upper-cases it.
    switch (option) {
    case 31:
        setVar("BR_1", "*****");
        break;
    case 32:
        setVar("MINVD", "L");
        break;
    case 86:
        setVar("P_JOBDT", "Y");
        break;
    case 3:
    case 33:
    case 99:
        setVar("SR_1", std::string(option == 33 ? "*****" : option == 99 ? "#####" : "") + xb::upper(text("SR_1")));
        break;
    case 36:
        setVar("I_DTL", "#####");
        break;
    case 17:
        setVar("UNP_B", "Y");
        break;
    case 41:
        setVar("UNP_B", "P");
        break;
    case 19:
        setVar("N_PRN", text("YN") == "Y" ? "U" : "P");
        break;
    case 59:
        // "V" becomes "0 ", which reads back trimmed as "0", so the "N" test after it cannot also
        // fire.
        if (text("JC_1") == "V") setVar("JC_1", "0 ");
        if (text("JC_1") == "N") setVar("JC_1", "1");
        break;
    default:
        break;
    }
}

// The marking options of the sale or purchase bills. The mark of each is the selection variable
// whose filter clause reads it.
int markBills(const std::vector<int>& options, bool purchase) {
    // The counts that the passes return are added across all options.
    WARN(23, "Filtering entries,please wait!");
    const char* header = purchase ? "pbtemp" : "btemp";
    const char* lines = purchase ? "pbills" : "bills";
    auto mark = [&](const char* option, const std::function<bool(const MarkLine&)>& matches) {
        return purchase ? markPurchaseLines(option, matches) : markSaleLines(option, matches);
    };
    int marked = 0;
    for (int option : options) {
        setMemory(option);
        switch (option) {
        case 9:
            marked += mark("GW_1", [](const MarkLine& l) { return listed("GW_1", xb::alltrim(l.godown)); });
            break;
        case 10:
        case 77:
            marked += mark("SHW_1", [](const MarkLine& l) { return listed("SHW_1", xb::alltrim(l.head)); });
            break;
        case 58:
            marked += mark("SHW_1", [](const MarkLine& l) {
                return listed("SHW_1", xb::left(lookUp("master", xb::alltrim(l.head), "CA2"), 5));
            });
            break;
        case 85:
            marked += mark("SHW_1", [&](const MarkLine& l) { return lineNumber(lines, l.rec, "BPE") == 0; });
            break;
        case 11:
            marked += mark("IW_1", [](const MarkLine& l) { return listed("IW_1", xb::alltrim(l.item)); });
            break;
        case 13:
        case 15: {
            // Option 15 always reads GN_1. Option 13 reads SM_1 unless SM_1 is empty. Only the
            // salesman code's first character is compared.
            const char* by = option == 15 || text("SM_1").empty() ? "GN_1" : "SM_1";
            marked += mark(by, [by](const MarkLine& l) { return listed(by, xb::left(xb::alltrim(l.salesman), 1)); });
            break;
        }
        case 14: {
            const std::string want = xb::upper(text("I_DTL"));
            // An empty I_DTL skips this pass. Otherwise the match is a case-insensitive substring
            // of the detail.
            if (!want.empty())
                marked += mark("I_DTL",
                               [&](const MarkLine& l) { return xb::upper(l.detail).find(want) != std::string::npos; });
            break;
        }
        case 34: {
            const double price = std::atof(text("I_DTL").c_str());
            marked += mark(
                "I_DTL", [&](const MarkLine& l) { return std::fabs(lineNumber(lines, l.rec, "BPE") - price) < 0.005; });
            break;
        }
        case 21:
            marked += purchase ? markPurchaseJvDiffers("COMP_G") : markJvDiffers("COMP_G");
            setVar("COMP_G", "Y");
            break;
        case 7:
        case 38:
            if (!purchase) marked += markSaleCharges("SE_1", text("SE_1"));
            break;
        case 55:
            // The test reads the party at the header table's current record, not the line itself.
            marked += mark("P_CUST", [&](const MarkLine&) { return listed("P_CUST", xb::left(billParty(header), 1)); });
            break;
        case 37:
            if (purchase) setVar("I_GRN", "#####" + text("I_GRN"));
            break;
        case 39:
            if (purchase) setVar("I_DTL", "#####");
            break;
        case 75:
            if (purchase) setVar("SR_1", "#####" + text("SR_1"));
            break;
        default:
            break;
        }
    }
    // The party list read as consignees, consignors, trucks or places of delivery.
    const std::pair<int, const char*> prefixes[] = {{70, "a"}, {71, "b"}, {72, "c"}, {95, "d"}};
    // The prefixes stack in this order. For example, options 70 and 71 with CS_1 "X" give "baX".
    for (const auto& [option, prefix] : prefixes)
        if (has(options, option)) setVar("CS_1", prefix + text("CS_1"));
    // Option 76 sets SHW_1 to "1" after every pass, replacing whatever an earlier option left
    // there.
    if (has(options, 76)) setVar("SHW_1", "1");
    return marked;
}

// The period's range emptied as the marking leaves it.
void clearPeriod() {
    // A date variable is set to the empty date, and any other variable to "".
    for (const char* n : {"DR_1", "DR_2"}) {
        const xb::Value* v = xb::findMemvar(n);
        if (v && v->isDate())
            *xb::findMemvar(n) = xb::Value::date(0);
        else
            setVar(n, "");
    }
}

}  // namespace

int MRP5XXX(const std::vector<int>& options) {
    const int n = markBills(options, false);
    clearPeriod();
    return n;
}

int MRP5YYY(const std::vector<int>& options) {
    const int n = markBills(options, true);
    clearPeriod();
    return n;
}

int MRP5ZZZ(const std::vector<int>& options) {
    WARN(23, "Filtering entries,please wait!");
    // Switches of the voucher filter.
    const std::pair<int, const char*> switches[] = {{6, "SM_1"},  {7, "SG_1"},  {8, "CW_1"},  {9, "GR_1"},
                                                    {10, "GR_2"}, {11, "IT_1"}, {12, "SH_1"}, {13, "JC_1"},
                                                    {14, "TR_C"}, {16, "GW_1"}};
    // Each listed option switches its filter variable to "Y".
    for (const auto& [option, name] : switches)
        if (has(options, option)) setVar(name, "Y");
    const bool byClass = has(options, 58), byArea = has(options, 59);
    int marked = 0;
    if (byClass || byArea) {
        // Date variables are turned into DTOS text, and an empty date into "". When neither bound
        // is set, the run's DATE1 to DATE2 period is used.
        std::string from = text("DR_1"), to = text("DR_2");
        if (const xb::Value* d = xb::findMemvar("DR_1"); d && d->isDate()) from = d->j() ? xb::dateToDtos(d->j()) : "";
        if (const xb::Value* d = xb::findMemvar("DR_2"); d && d->isDate()) to = d->j() ? xb::dateToDtos(d->j()) : "";
        if (from.empty() && to.empty()) {
            from = xb::dateToDtos(rs::DATE1.value().j());
            to = xb::dateToDtos(rs::DATE2.value().j());
        }
        areas::OpenIfNeeded open("trans", "tde1");
        areas::Keep keep;
        if (keep.select("trans")) {
            keep.keep(xb::currentArea());
            // The filter is cleared so that every voucher in the range is seen. A filter that was
            // set is put back afterwards.
            const std::string filter = xb::dbFilter();
            xb::dbClearFilter();
            xb::ordSetFocus("tde1");
            // The walk runs in TDE order from the seek until TDE passes the upper bound. The
            // comparison is on DTOS text, so it follows date order.
            for (xb::dbSeek(xb::Value::str(from), 1); !xb::eof() && ftext("TDE") <= to; xb::dbSkip()) {
                if (xb::deleted()) continue;
                const std::string account = xb::alltrim(ftext("TCE"));
                bool any = false;
                if (byClass) {
                    const bool on = listed("SE_1", lookUp("master", account, "MODV"));
                    // Every voucher in range gets its mark set, either on or off, so marks from an
                    // earlier run are replaced.
                    setMark("trans", xb::recNo(), "SE_1", on);
                    any = any || on;
                }
                if (byArea) {
                    const bool on = listed("AR_1", lookUp("master", account, "CA3"));
                    setMark("trans", xb::recNo(), "AR_1", on);
                    any = any || on;
                }
                // A voucher marked by both class and area still counts once.
                if (any) ++marked;
            }
            if (!filter.empty()) xb::dbSetFilter(filter);
        }
    }
    clearPeriod();
    return marked;
}

namespace {

// Anything other than an array gives no options. Non-numeric items are skipped, and numbers are
// truncated to int.
std::vector<int> optionsOf(const xb::Value& v) {
    std::vector<int> out;
    if (v.isArray())
        for (const xb::Value& i : v.a().items)
            if (i.isNum()) out.push_back(int(i.n()));
    return out;
}

xb::Value mrp5xxx(xb::Args& a) { return xb::Value::num(MRP5XXX(optionsOf(a[0]))); }
xb::Value mrp5yyy(xb::Args& a) { return xb::Value::num(MRP5YYY(optionsOf(a[0]))); }
xb::Value mrp5zzz(xb::Args& a) { return xb::Value::num(MRP5ZZZ(optionsOf(a[0]))); }

const xb::ProcDef kRegisterMarkProcDefs[] = {
    {"MRP5XXX", mrp5xxx, xb::PROC_NOT_FROM_TEXT},
    {"MRP5YYY", mrp5yyy, xb::PROC_NOT_FROM_TEXT},
    {"MRP5ZZZ", mrp5zzz, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

const xb::ProcTable kRegisterMarkProcs = kRegisterMarkProcDefs;

}  // namespace kx
