// The procedures of firm opening, the error handler, the in-use register and the exit, as the
// runtime calls them by name.
#include "core/errhandler.h"
#include "core/exit.h"
#include "core/firm.h"
#include "core/inuse.h"
#include "runtime/value/strings.h"
#include "runtime/vars/procs.h"

namespace kx {

namespace {

using xb::Args;
using xb::Value;

std::string textArg(const Args& a, size_t i, const char* def = "") { return a[i].isStr() ? a[i].s() : std::string(def); }

Value pMOPRG1(Args& a) {
    MOPRG1(textArg(a, 0, "N"));
    return Value();
}

Value pPFND(Args& a) {
    bool found = false;
    Value key = a[1];
    PFND(found, key);
    a[0] = Value::logic(found);
    a[1] = key;
    return Value::logic(found);
}

Value pASCHEDULE(Args& a) {
    const CodeBookLists l = ASCHEDULE();
    a[0] = Value::str(l.mtrade);
    a[1] = Value::str(l.mpal);
    a[2] = Value::str(l.mbs);
    a[3] = Value::str(l.mheads);
    a[4] = Value::str(l.mfixed);
    a[5] = Value::str(l.asrs);
    return Value();
}

Value pDCHECK(Args&) {
    DCHECK();
    return Value();
}

Value pGETFILES(Args& a) { return Value::str(GETFILES(textArg(a, 0, "Y"))); }

Value pCNTR_CHK(Args&) {
    CNTR_CHK();
    return Value();
}

Value pERRORSYS(Args&) {
    ERRORSYS();
    return Value();
}

Value pQUIT0(Args& a) {
    QUIT0(textArg(a, 0, "1"));
    return Value();
}

Value pNODE0(Args&) {
    NODE0();
    return Value();
}

Value pCHKOPEN(Args& a) {
    return Value::str(CHKOPEN(textArg(a, 0), a[1].isStr() ? a[1].s() : std::string(), a[2].l()));
}

Value pNUMRIGHT(Args& a) { return Value::num(double(NUMRIGHT(xb::rtrim(textArg(a, 0))))); }

}  // namespace

void registerFirmProcs() {
    xb::registerProc("MOPRG1", pMOPRG1, xb::PROC_NOT_FROM_TEXT);
    xb::registerProc("PFND", pPFND);
    xb::registerProc("ASCHEDULE", pASCHEDULE);
    xb::registerProc("DCHECK", pDCHECK, xb::PROC_NOT_FROM_TEXT);
    xb::registerProc("GETFILES", pGETFILES);
    xb::registerProc("CNTR_CHK", pCNTR_CHK, xb::PROC_NOT_FROM_TEXT);
    xb::registerProc("ERRORSYS", pERRORSYS, xb::PROC_NOT_FROM_TEXT);
    xb::registerProc("QUIT0", pQUIT0, xb::PROC_NOT_FROM_TEXT);
    xb::registerProc("NODE0", pNODE0, xb::PROC_NOT_FROM_TEXT);
    xb::registerProc("CHKOPEN", pCHKOPEN, xb::PROC_NOT_FROM_TEXT);
    xb::registerProc("NUMRIGHT", pNUMRIGHT);
}

}  // namespace kx
