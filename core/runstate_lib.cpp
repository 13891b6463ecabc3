// Run-state defaults read by the core library (dates, locking, numbering and narrations).
#include "core/libstate.h"

#include "runtime/vars/memvar.h"

namespace kx {

void declareLibRunState() {
    using xb::Value;
    // Program identity and mode.
    xb::declarePublic("MVL", Value::str("A"));        // edition letter
    xb::declarePublic("L_NET", Value::logic(false));  // running as a LAN node
    xb::declarePublic("O_PRG", Value::str("0"));      // the module at work
    // Folders.
    xb::declarePublic("ZDI", Value::str(""));  // data root
    xb::declarePublic("YDI", Value::str(""));  // node work folder
    xb::declarePublic("XDI", Value::str(""));  // firm folder
    // Firm: accounting year, bill-number style, GST-return variant.
    xb::declarePublic("DATE1", Value::date(0));
    xb::declarePublic("DATE2", Value::date(0));
    xb::declarePublic("F_BNO", Value::str("0"));
    xb::declarePublic("MVLX1", Value::str(" "));
    // Numbering results and the caller's switches.
    xb::declarePublic("MBNK", Value::num(0));
    xb::declarePublic("MVNO", Value::num(0));
    xb::declarePublic("MBCE1", Value::str(" "));
    xb::declarePublic("MFILE", Value::str(""));
}

}  // namespace kx
