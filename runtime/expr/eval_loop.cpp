#include "runtime/expr/eval_loop.h"

#include <iostream>

#include "runtime/err/error.h"
#include "runtime/expr/expr.h"
#include "runtime/value/dates.h"
#include "runtime/value/numbers.h"

namespace xb {

std::string shownValue(const Value& v) {
    switch (v.type()) {
        case Type::Nil: return "NIL";
        case Type::Char:
        case Type::Memo: return v.s();
        case Type::Num: return strValue(v);
        case Type::Date: return dtoc(v.j());
        case Type::Logic: return v.l() ? ".T." : ".F.";
        case Type::Array: {
            std::string out = "{";
            const auto& items = v.a().items;
            for (size_t i = 0; i < items.size(); ++i) out += (i ? ", " : "") + shownValue(items[i]);
            return out + "}";
        }
        case Type::Block: return "{||...}";
    }
    return "";
}

int evalLoop(std::istream& in, std::ostream& out) {
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        try {
            out << shownValue(evalText(line)) << '\n';
        } catch (const RuntimeError& e) {
            out << "ERROR " << e.error().genCode << ' ' << e.error().description << '\n';
        } catch (const Break&) {
            out << "ERROR 0 BREAK\n";
        } catch (const QuitRequest& q) {
            out.flush();
            return q.code;
        }
        out.flush();
    }
    return 0;
}

}  // namespace xb
