// The balances as on the report date in the node's work tables mast (accounts), mast1 (account
// groups and special groups) and mast2 (the firm), for the final-account formats to print from.
#include <filesystem>

#include "core/fields.h"
#include "core/workareas.h"
#include "reports/balances.h"
#include "reports/balances_work.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "runtime/vars/procs.h"
#include "ui/picklist.h"

namespace kx::balances {

namespace {

using xb::Value;

}  // namespace

// When MASTER cannot be selected, the result is empty and names is left untouched. Each WorkField
// points into a string of names that is taken only after names is filled, so names must outlive
// the layout and must not change while the layout is used.
std::vector<WorkField> masterLayout(std::vector<std::string>& names) {
    std::vector<WorkField> fields;
    areas::Keep keep;
    areas::OpenIfNeeded m("MASTER", "mce");
    if (!keep.select("MASTER")) return fields;
    const auto defs = xb::dbStruct();
    names.clear();
    names.reserve(defs.size());
    for (const auto& f : defs) names.push_back(f.name);
    for (size_t i = 0; i < defs.size(); ++i)
        fields.push_back({names[i].c_str(), defs[i].type, defs[i].len, defs[i].dec});
    return fields;
}

namespace {

// Writes the split sides, each as a number with 2 decimals. MOB here holds the opening debit, not
// the signed opening the master keeps in it.
void putFigures(const Figures& f) {
    xb::fieldPut("MOB", Value::num(f.openDr, 2));
    xb::fieldPut("MCB", Value::num(f.openCr, 2));
    xb::fieldPut("COLDDPR", Value::num(f.closeDr, 2));
    xb::fieldPut("CURRDPR", Value::num(f.closeCr, 2));
    xb::fieldPut("CDEBIT", Value::num(f.periodDr, 2));
    xb::fieldPut("CCREDIT", Value::num(f.periodCr, 2));
    xb::fieldPut("PDEBIT", Value::num(f.pdebit, 2));
    xb::fieldPut("PCREDIT", Value::num(f.pcredit, 2));
    xb::fieldPut("POLDDPR", Value::num(f.polddpr, 2));
}

// Leaves alias selected on the new record, so the caller can put further fields into it (as the
// mast rows do with CA2, SCH1 and ADLG).
void append(const std::string& alias, const std::string& code, const std::string& name, const Figures& f) {
    xb::dbSelectArea(std::string_view(alias));
    xb::dbAppend();
    xb::fieldPut("MCE", Value::str(code));
    xb::fieldPut("MNE", Value::str(name));
    putFigures(f);
}

// A date of the run state as "yyyymmdd": a date value, "dd/mm/yyyy" or "yyyymmdd".
std::string ymdOf(const char* var) {
    const xb::Var v(var);
    // A variable that does not exist, a date value of 0, or a value that is neither a date nor a
    // string gives an empty string.
    if (!v.exists()) return {};
    const Value& x = v.get();
    if (x.isDate()) return x.j() ? xb::dateToDtos(x.j()) : std::string();
    if (!x.isStr()) return {};
    const std::string s = xb::alltrim(x.s());
    // "15/03/2024" gives "20240315". Any other string is returned trimmed, as it stands.
    if (s.size() == 10 && s[2] == '/' && s[5] == '/') return s.substr(6, 4) + s.substr(3, 2) + s.substr(0, 2);
    return s;
}

}  // namespace

// Returns false when the master's layout cannot be read or any of the three tables cannot be
// opened.
bool writeWorkTables(const BalanceSet& set) {
    std::vector<std::string> names;
    const std::vector<WorkField> layout = masterLayout(names);
    if (layout.empty()) return false;
    const int here = xb::currentArea();
    bool ok = true;
    // Once one table fails to open, the ones after it are not tried and nothing is written.
    for (const char* t : {"mast", "mast1", "mast2"}) ok = ok && openWorkTable(t, layout, t, "MCE");
    if (ok) {
        for (const AccountRow& r : set.accounts) {
            append("mast", r.code, r.name, r.f);
            xb::fieldPut("CA2", Value::str(r.city));
            xb::fieldPut("SCH1", Value::str(r.sch1));
            xb::fieldPut("ADLG", Value::str(r.adlg));
        }
        for (const GroupRow& g : set.groups) append("mast1", g.key, g.name, g.f);
        // The firm's single row carries the code "00000" and a blank name.
        append("mast2", "00000", "", set.firm);
        // Committing and going to the top leaves each table on its first row for the formats that
        // print from it.
        for (const char* t : {"mast", "mast1", "mast2"}) {
            xb::dbSelectArea(std::string_view(t));
            xb::dbCommit();
            xb::dbGoTop();
        }
    }
    // The area selected on entry is selected again, on failure as well.
    xb::dbSelectArea(here);
    return ok;
}

void KSPRG00() {
    const std::string date = ymdOf("MDATE");
    std::string start = ymdOf("MDATE0");
    // ymdOf gives an empty string when MDATE0 does not exist or is blank. Only then is DATE1 used.
    if (start.empty()) start = ymdOf("DATE1");  // the schedules leave it to the year start
    std::vector<std::string> only;
    // The selection walk moves TMAST's record to its end.
    const bool selection = xb::upper(xb::aliasName()) == "TMAST";
    if (selection)
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) only.push_back(xb::rtrim(ftext("MCE")));
    const BalanceSet set = asOn(date, start, selection ? &only : nullptr);
    writeWorkTables(set);
    // XMDATE receives the date as "dd/mm/yyyy".
    xb::Var("XMDATE").setPublic(Value::str(set.date));
}

namespace {

// Runs KSPRG00 and returns an empty value. The entry for it is flagged PROC_NOT_FROM_TEXT.
Value ksprg00Proc(xb::Args&) {
    KSPRG00();
    return Value();
}

const xb::ProcDef kBalancesProcDefs[] = {
    {"KSPRG00", ksprg00Proc, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

}  // namespace kx::balances

namespace kx {
const xb::ProcTable kBalancesProcs = balances::kBalancesProcDefs;
}  // namespace kx
