// kxeval: evaluates expressions, one a line from standard input, in one session, with the system's
// registered procedures callable by name (DTC0("20240105", 2, "-"), ENG(), SPLIT0("a|b", "|")).
// Prints each value as the ? command shows it (arrays as {a, b}), or "ERROR <genCode>
// <description>" for a failing line. "kxeval --procs" lists every callable name.
#include <cstring>
#include <iostream>
#include <string>

#include "core/corelib.h"
#include "runtime/err/error.h"
#include "runtime/expr/expr.h"
#include "runtime/runtime.h"
#include "runtime/value/dates.h"
#include "runtime/value/numbers.h"
#include "runtime/vars/procs.h"

namespace {

std::string shown(const xb::Value& v) {
    switch (v.type()) {
        case xb::Type::Nil: return "NIL";
        case xb::Type::Char:
        case xb::Type::Memo: return v.s();
        case xb::Type::Num: return xb::strValue(v);
        case xb::Type::Date: return xb::dtoc(v.j());
        case xb::Type::Logic: return v.l() ? ".T." : ".F.";
        case xb::Type::Array: {
            std::string out = "{";
            const auto& items = v.a().items;
            for (size_t i = 0; i < items.size(); ++i) out += (i ? ", " : "") + shown(items[i]);
            return out + "}";
        }
        case xb::Type::Block: return "{||...}";
    }
    return "";
}

// Every procedure of the system that stored text may call.
void registerSystemProcs() {
    kx::registerCoreLibProcs();
}

}  // namespace

int main(int argc, char** argv) {
    xb::initRuntime();
    registerSystemProcs();
    kx::declareLibRunState();
    if (argc > 1 && std::strcmp(argv[1], "--procs") == 0) {
        for (const auto& name : xb::procNames()) std::cout << name << '\n';
        return 0;
    }
    std::string line;
    while (std::getline(std::cin, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        try {
            xb::Value v = xb::evalText(line);
            std::cout << shown(v) << '\n';
        } catch (const xb::RuntimeError& e) {
            std::cout << "ERROR " << e.error().genCode << ' ' << e.error().description << '\n';
        } catch (const xb::Break&) {
            std::cout << "ERROR 0 BREAK\n";
        } catch (const xb::QuitRequest& q) {
            std::cout.flush();
            return q.code;
        }
        std::cout.flush();
    }
    return 0;
}
