// The messages of the firm-opening, error-handler, in-use and exit files, and the plain exit.
#include <filesystem>

#include "core/firm_internal.h"
#include "core/runstate_firm.h"
#include "runtime/dbf/dbf.h"
#include "runtime/err/error.h"
#include "runtime/sys/files.h"
#include "runtime/sys/process.h"
#include "runtime/term/keys.h"
#include "runtime/term/screen.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "runtime/vars/procs.h"

namespace kx::firm {

void message(int row, std::string_view text) {
    if (xb::findProc("WARN")) {
        xb::callProc("WARN", {xb::Value::num(row), xb::Value::str(text)});
        return;
    }
    xb::clearArea(row, 0, row, xb::kCols - 1);
    xb::dispOutAt(row, 0, xb::left(text, xb::kCols));
}

std::string box(int row, std::string_view text) {
    if (xb::findProc("BWARN")) {
        // BWARN hands the key back through its third argument.
        xb::Value answer = xb::Value::str("");
        xb::ArgList a;
        a.add(xb::Value::num(row));
        a.add(xb::Value::str(text));
        a.addRef(answer);
        const xb::Value r = xb::callProc("BWARN", std::move(a));
        if (answer.isStr() && !answer.s().empty()) return answer.s();
        return r.isStr() ? r.s() : std::string();
    }
    message(row, text);
    for (;;) {
        int k = xb::inkey(0);
        if (k >= 1 && k <= 254) return std::string(1, char(k));
    }
}

void quitPlain() {
    xb::dbCloseAll();
    xb::quit();
}

}  // namespace kx::firm
