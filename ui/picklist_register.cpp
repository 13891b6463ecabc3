// The pick-list windows, the criteria and the viewer under their names, for menu rows, stored text
// and the report modules.
#include <cstdlib>

#include "runtime/vars/procs.h"
#include "ui/picklist.h"
#include "ui/picklist_internal.h"
#include "ui/procs.h"

namespace kx {

namespace {

using xb::Args;
using xb::Value;

// WIND: code, start key, select-all flag (by reference), last key (by reference), HARD, FLAG.
Value pWIND(Args& a) {
    WindCall c;
    c.fl = a.text(0);
    c.ystart = a.text(1);
    c.alll = a.logic(2);
    c.hard = a.logic(4);
    c.flag = a.logic(5);
    WIND(c);
    a[2] = Value::logic(c.alll);
    a[3] = Value::num(c.k);
    return {};
}
// WIND1: code, line (by reference), group key (by reference), mark state.
Value pWIND1(Args& a) {
    WindLine l = WIND1(a.text(0), a.text(0).size() == 1, false);
    a[1] = Value::str(l.text);
    a[2] = Value::str(l.group);
    return Value::str(std::string(1, l.status));
}
Value pWIND3_(Args& a) {
    double amt = a[0].n();
    const bool yes = WIND3_(amt, a[1].n());
    a[0] = Value::num(amt, 2);
    return Value::logic(yes);
}
// ADDARR: number, key, name, second text, amount, quantity.
Value pADDARR(Args& a) {
    std::string name = a.text(2), add = a.text(3);
    ADDARR(a.text(0), a.text(1), a.has(2) ? &name : nullptr, a.has(3) ? &add : nullptr, a[4].n(), a[5].n());
    return {};
}
// WIND4: criterion, counter (by reference), FYY, record numbers (array, by reference).
Value pWIND4(Args& a) {
    int lmpch = int(a[1].n());
    std::vector<uint32_t> frec;
    const bool hasFrec = a[3].isArray();
    if (hasFrec)
        for (const Value& v : a[3].a().items) frec.push_back(uint32_t(v.n()));
    WIND4(int(a[0].n()), lmpch, a.text(2), hasFrec ? &frec : nullptr);
    a[1] = Value::num(lmpch);
    if (hasFrec) {
        auto& items = a[3].a().items;
        for (size_t i = items.size(); i < frec.size(); ++i) items.push_back(Value::num(frec[i]));
    }
    return {};
}
// OLD_VV: "0" or "1", the array of areas and four save slots (the selected table's alias, record,
// order and filter), all written by "0" and read by "1".
Value pOLD_VV(Args& a) {
    SavedAreas s;
    if (a.text(0) == "0") {
        OLD_VV("0", s);
        Value arr = Value::array();
        for (const AreaState& st : s.areas)
            arr.a().items.push_back(Value::array({Value::num(st.area), Value::str(st.alias), Value::num(st.rec),
                                                  Value::num(st.order), Value::str(st.filter)}));
        a[1] = arr;
        a[2] = Value::str(std::to_string(s.selected.area) + "|" + s.selected.alias);
        a[3] = Value::num(s.selected.rec);
        a[4] = Value::num(s.selected.order);
        a[5] = Value::str(s.selected.filter);
        return {};
    }
    if (a[1].isArray())
        for (const Value& row : a[1].a().items) {
            if (!row.isArray() || row.a().items.size() < 5) continue;
            const auto& r = row.a().items;
            s.areas.push_back({int(r[0].n()), r[1].isStr() ? r[1].s() : "", r[4].isStr() ? r[4].s() : "",
                               uint32_t(r[2].n()), int(r[3].n())});
        }
    const std::string sel = a.text(2);
    const size_t bar = sel.find('|');
    s.selected.area = bar == std::string::npos ? 0 : std::atoi(sel.substr(0, bar).c_str());
    s.selected.alias = bar == std::string::npos ? std::string() : sel.substr(bar + 1);
    s.selected.rec = uint32_t(a[3].n());
    s.selected.order = int(a[4].n());
    s.selected.filter = a.text(5);
    if (s.selected.area > 0) OLD_VV("1", s);
    return {};
}
Value pPOP2(Args& a) {
    POP2(a.text(0), !a.has(1) || a.logic(1));
    return {};
}

const xb::ProcDef kPickListProcDefs[] = {
    {"WIND", pWIND, xb::PROC_NOT_FROM_TEXT},
    {"WIND1", pWIND1, xb::PROC_NOT_FROM_TEXT},
    {"WIND2", xb::adapt<WIND2>, xb::PROC_NOT_FROM_TEXT},
    {"WIND3_", pWIND3_, xb::PROC_NOT_FROM_TEXT},
    {"SAREA", xb::adapt<SAREA>, xb::PROC_NOT_FROM_TEXT},
    {"ADDARR", pADDARR, xb::PROC_NOT_FROM_TEXT},
    {"WIND4", pWIND4, xb::PROC_NOT_FROM_TEXT},
    {"OLD_VV", pOLD_VV, xb::PROC_NOT_FROM_TEXT},
    {"SVIEW", xb::adapt<SVIEW>, xb::PROC_NOT_FROM_TEXT},
    {"POP2", pPOP2, xb::PROC_NOT_FROM_TEXT},
    {"POP3", xb::adapt<POP3>, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

const xb::ProcTable kPickListProcs = kPickListProcDefs;

}  // namespace kx
