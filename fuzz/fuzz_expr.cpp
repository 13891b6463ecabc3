// Fuzzes the expression compiler: any text either compiles or is refused with a message. Only
// compiled, never run (running stored text is for the stored-text rules and their tests).
#include <string>

#include "fuzz_common.h"
#include "runtime/expr/expr.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    (void)kxfuzz::drive();
    xb::ErrorBlockScope quiet([](xb::Error&) { return xb::ErrorAnswer::byDefault(); });
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string why;
    try {
        (void)xb::compileUncached(text, &why);
    } catch (const xb::RuntimeError&) {
    }
    return 0;
}
