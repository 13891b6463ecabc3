// Shared helpers of the value tests: a settings guard and a C++ code block.
#pragma once

#include <functional>
#include <memory>

#include "runtime/value/settings.h"
#include "runtime/value/value.h"

namespace valuetest {

// Restores the runtime's settings when a test ends.
struct SettingsGuard {
    xb::Settings saved = xb::settings();
    ~SettingsGuard() { xb::settings() = saved; }
};

class FnBlock : public xb::CodeBlock {
public:
    explicit FnBlock(std::function<xb::Value(std::span<xb::Value>)> f) : f_(std::move(f)) {}
    xb::Value call(std::span<xb::Value> args) override { return f_(args); }

private:
    std::function<xb::Value(std::span<xb::Value>)> f_;
};

inline xb::Value block(std::function<xb::Value(std::span<xb::Value>)> f) {
    return xb::Value::block(std::make_shared<FnBlock>(std::move(f)));
}

}  // namespace valuetest
