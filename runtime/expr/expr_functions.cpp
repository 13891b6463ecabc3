// The engine's own functions: EVAL, TYPE, PCOUNT, PROCNAME, PROCLINE, ERRORLEVEL, BREAK and the
// memvar functions.
#include "runtime/err/error.h"
#include "runtime/expr/expr.h"
#include "runtime/runtime.h"
#include "runtime/vars/memvar.h"
#include "runtime/vars/procs.h"

namespace xb {

namespace {

Value fnEval(Args& a) {
    std::vector<Value> rest;
    for (size_t i = 1; i < a.count(); ++i) rest.push_back(a[i]);
    return evalBlock(a[0], std::span<Value>(rest));
}

Value fnType(Args& a) {
    if (!a[0].isStr()) return raiseValue(EG_ARG, "Argument error", "TYPE", {a[0]}, "BASE", 1121);
    return Value::str(typeOfText(a[0].s()));
}

// These run in a frame of their own: level 1 is the caller.
Value fnPcount(Args&) { return Value::num(procArgCount(1)); }
Value fnProcname(Args& a) { return Value::str(procName(int(a[0].n()) + 1)); }
Value fnProcline(Args& a) { return Value::num(procLine(int(a[0].n()) + 1)); }

Value fnErrorlevel(Args& a) {
    int old = errorLevel();
    if (a[0].isNum()) setErrorLevel(int(a[0].n()));
    return Value::num(old);
}

Value fnBreak(Args& a) { breakOut(a[0]); }

Value fnMvPublic(Args& a) {
    for (size_t i = 0; i < a.count(); ++i)
        if (a[i].isStr()) declarePublic(a[i].s());
    return Value();
}

Value fnMvExist(Args& a) { return Value::logic(a[0].isStr() && memvarExists(a[0].s())); }
Value fnMvGet(Args& a) { return getMemvar(a[0].s()); }
// Writes the visible variable; a name with none becomes a public (a private would end with this
// call's own frame).
Value fnMvPut(Args& a) {
    if (!a[0].isStr()) return Value();
    if (!memvarExists(a[0].s())) declarePublic(a[0].s());
    assignMemvar(a[0].s(), a[1]);
    return a[1];
}

}  // namespace

void registerExprFunctions() {
    registerProc("EVAL", fnEval);
    registerProc("TYPE", fnType);
    registerProc("PCOUNT", fnPcount);
    registerProc("PROCNAME", fnProcname);
    registerProc("PROCLINE", fnProcline);
    registerProc("ERRORLEVEL", fnErrorlevel);
    registerProc("BREAK", fnBreak);
    registerProc("__MVPUBLIC", fnMvPublic);
    registerProc("__MVEXIST", fnMvExist);
    registerProc("__MVGET", fnMvGet);
    registerProc("__MVPUT", fnMvPut);
}

}  // namespace xb
