// The procedures of the firm settings, the error handler, the in-use register and the exit, as the
// runtime calls them by name.
#include "core/errhandler.h"
#include "core/exit.h"
#include "core/firm.h"
#include "core/inuse.h"
#include "core/procs.h"
#include "runtime/value/strings.h"
#include "runtime/vars/procs.h"

namespace kx {

namespace {

using xb::Args;
using xb::Value;

// PFND works on a copy of the second argument. The found flag and the possibly re-cased key are
// then written back into arguments 0 and 1, and found is also returned.
Value pPFND(Args& a) {
    bool found = false;
    Value key = a[1];
    PFND(found, key);
    a[0] = Value::logic(found);
    a[1] = key;
    return Value::logic(found);
}

// The six lists go back through arguments 0 to 5, in the order of the CodeBookLists fields; the
// return value is Nil.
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

// The flag is the first argument's text, with "Y" as the default.
Value pGETFILES(Args& a) { return Value::str(GETFILES(a.text(0, "Y"))); }

Value pQUIT0(Args& a) {
    QUIT0(a.text(0, "1"));
    return Value();
}

Value pCHKOPEN(Args& a) { return Value::str(CHKOPEN(a.text(0), a.text(1), a[2].l())); }

// The argument is trimmed on the right before NUMRIGHT sees it, and the result comes back as a
// number.
Value pNUMRIGHT(Args& a) { return Value::num(double(NUMRIGHT(xb::rtrim(a.text(0))))); }

const xb::ProcDef kFirmProcDefs[] = {
    {"PFND", pPFND},
    {"ASCHEDULE", pASCHEDULE},
    {"GETFILES", pGETFILES},
    {"CNTR_CHK", xb::adapt<CNTR_CHK>, xb::PROC_NOT_FROM_TEXT},
    {"ERRORSYS", xb::adapt<ERRORSYS>, xb::PROC_NOT_FROM_TEXT},
    {"QUIT0", pQUIT0, xb::PROC_NOT_FROM_TEXT},
    {"NODE0", xb::adapt<NODE0>, xb::PROC_NOT_FROM_TEXT},
    {"CHKOPEN", pCHKOPEN, xb::PROC_NOT_FROM_TEXT},
    {"NUMRIGHT", pNUMRIGHT},
};

}  // namespace

const xb::ProcTable kFirmProcs = kFirmProcDefs;

}  // namespace kx
