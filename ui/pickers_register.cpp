// The pickers and the one-line editor under their names, for menu rows, key bindings and stored
// text.
#include "core/runstate_main.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "runtime/vars/procs.h"
#include "ui/pickers.h"
#include "ui/procs.h"
#include "ui/ui.h"
#include "ui/ui_runstate.h"

namespace kx {

namespace {

using xb::Args;
using xb::Value;

std::vector<std::string> texts(const Value& arr) {
    std::vector<std::string> out;
    if (arr.isArray())
        for (const Value& v : arr.a().items) out.push_back(v.isStr() ? v.s() : std::string());
    return out;
}
std::vector<Value> values(const Value& arr) { return arr.isArray() ? arr.a().items : std::vector<Value>(); }
void writeBack(Value& arr, const std::vector<Value>& vals) {
    if (!arr.isArray()) return;
    auto& items = arr.a().items;
    for (size_t i = 0; i < items.size() && i < vals.size(); ++i) items[i] = vals[i];
}

// SPC(@m1, @m2, @m3, @m4, @m5, row, col, count, @esc, @choice, help [, width])
Value pSPC(Args& a) {
    SpcCall c;
    for (size_t i = 0; i < 5; ++i) c.options.push_back(a.text(i));
    for (const xb::Var* v : {&rs::M6, &rs::M7, &rs::M8, &rs::M9}) c.options.push_back(v->text());
    c.row = a.integer(5);
    c.col = a.integer(6);
    c.count = a.integer(7);
    c.choice = a[9].isStr() ? a[9].s() : a[9].isNum() ? std::to_string(int(a[9].n())) : std::string("0");
    c.help = a.text(10);
    c.width = a.integer(11);
    SPC(c);
    for (size_t i = 0; i < 5 && i < size_t(c.count); ++i)
        if (a[i].isStr()) a[i] = Value::str(c.options[i]);
    a[8] = Value::logic(c.esc);
    a[9] = Value::str(c.choice);
    return {};
}

// F10(row, col, title, exit text, kind, @code, @esc, @back [, name width])
Value pF10(Args& a) {
    std::string code = a.text(5);
    bool esc = false, back = false;
    F10(a.integer(0), a.integer(1), a.text(2), a.text(3), a.text(4), code, esc, back, a.has(8) ? a.integer(8, 15) : 15);
    a[5] = Value::str(code);
    a[6] = Value::logic(esc);
    a[7] = Value::logic(back);
    return {};
}

// F1(title, exit text, kind, @code, @esc, @back)
Value pF1(Args& a) {
    std::string code = a.text(3);
    bool esc = false, back = false;
    F1(a.text(0), a.text(1), a.text(2), code, esc, back);
    a[3] = Value::str(code);
    a[4] = Value::logic(esc);
    a[5] = Value::logic(back);
    return {};
}

// SITEM(row, col, field1, field2, field3, @item code, @found [, kind "K" list])
Value pSITEM(Args& a) {
    Value code = a[5].isStr() ? a[5] : Value::str("");
    bool found = false;
    SITEM(a.integer(0), a.integer(1), code, found, a.logic(7));
    a[5] = code;
    a[6] = Value::logic(found);
    return {};
}

// MLT_OPT(row, col, labels, @values, label width, type)
Value pMLT_OPT(Args& a) {
    std::vector<Value> vals = values(a[3]);
    MLT_OPT(a.integer(0), a.integer(1), texts(a[2]), vals, a.integer(4, 10), a.text(5));
    writeBack(a[3], vals);
    return {};
}

// MLT_OPT0(row, col, labels, @values, label width, type [, help [, picture]])
Value pMLT_OPT0(Args& a) {
    std::vector<Value> vals = values(a[3]);
    MLT_OPT0(a.integer(0), a.integer(1), texts(a[2]), vals, a.integer(4, 10), a.text(5), a.text(6),
             a.has(7) ? a.text(7) : "9");
    writeBack(a[3], vals);
    return {};
}

// MULTY_OP(row, col, labels, @values, @values2, label width, type [, help [, picture]])
Value pMULTY_OP(Args& a) {
    std::vector<Value> vals = values(a[3]), vals2 = values(a[4]);
    MULTY_OP(a.integer(0), a.integer(1), texts(a[2]), vals, vals2, a.integer(5, 10), a.text(6), a.text(7),
             a.has(8) ? a.text(8) : "9");
    writeBack(a[3], vals);
    writeBack(a[4], vals2);
    return {};
}

// PASSWD(@password, echo character, row, col): .T. when the field was left by Enter or filled,
// .F. after Esc (the password then unchanged).
Value pPASSWD(Args& a) {
    std::string pw = a.text(0);
    const bool ok = PASSWD(pw, a.integer(2), a.integer(3));
    if (ok) a[0] = Value::str(pw);
    return Value::logic(ok);
}

// UNIT1X(item, quantity, @result, mode, length)
Value pUNIT1X(Args& a) {
    const std::string r = UNIT1X(a.text(0), a.num(1), a.text(3), a.integer(4));
    a[2] = Value::str(r);
    return Value::str(r);
}

// UNIT6(@packing)
Value pUNIT6(Args& a) {
    std::string p = a.text(0);
    UNIT6(p);
    a[0] = Value::str(p);
    return {};
}

// SCRL(row, col, @accepted, @esc, width, @text)
Value pSCRL(Args& a) {
    std::string text = a.text(5);
    bool accepted = false, esc = false;
    SCRL(a.integer(0), a.integer(1), accepted, esc, a.integer(4, 1), text);
    a[2] = Value::logic(accepted);
    a[3] = Value::logic(esc);
    a[5] = Value::str(text);
    return {};
}

// SCRL1(key, @phrase key)
Value pSCRL1(Args& a) {
    const std::string k = SCRL1(a.integer(0));
    a[1] = Value::str(k);
    return Value::str(k);
}

const xb::ProcDef kPickerProcDefs[] = {
    {"SPC", pSPC, xb::PROC_NOT_FROM_TEXT},
    {"F10", pF10, xb::PROC_NOT_FROM_TEXT},
    {"F1", pF1, xb::PROC_NOT_FROM_TEXT},
    {"SITEM", pSITEM, xb::PROC_NOT_FROM_TEXT},
    {"MLT_OPT", pMLT_OPT, xb::PROC_NOT_FROM_TEXT},
    {"MLT_OPT0", pMLT_OPT0, xb::PROC_NOT_FROM_TEXT},
    {"MULTY_OP", pMULTY_OP, xb::PROC_NOT_FROM_TEXT},
    {"PASSWD", pPASSWD, xb::PROC_NOT_FROM_TEXT},
    {"UNIT1X", pUNIT1X, xb::PROC_NOT_FROM_TEXT},
    {"UNIT6", pUNIT6, xb::PROC_NOT_FROM_TEXT},
    {"SCRL", pSCRL, xb::PROC_NOT_FROM_TEXT},
    {"SCRL1", pSCRL1, xb::PROC_NOT_FROM_TEXT},
};

}  // namespace

const xb::ProcTable kPickerProcs = kPickerProcDefs;

}  // namespace kx
