// xbeval: evaluates xBase expressions, one a line from standard input, in one session, and prints
// each value as the ? command shows it, or "ERROR <genCode> <description>" for a failing line.
#include <cstdio>
#include <iostream>
#include <string>

#include "runtime/err/error.h"
#include "runtime/expr/expr.h"
#include "runtime/runtime.h"
#include "runtime/value/dates.h"
#include "runtime/value/numbers.h"

namespace {

std::string shown(const xb::Value& v) {
    switch (v.type()) {
        case xb::Type::Nil: return "NIL";
        case xb::Type::Char:
        case xb::Type::Memo: return v.s();
        case xb::Type::Num: return xb::strValue(v);
        case xb::Type::Date: return xb::dtoc(v.j());
        case xb::Type::Logic: return v.l() ? ".T." : ".F.";
        case xb::Type::Array: return "{...}";
        case xb::Type::Block: return "{||...}";
    }
    return "";
}

}  // namespace

int main() {
    xb::initRuntime();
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
