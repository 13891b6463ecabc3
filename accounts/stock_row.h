// One record of a table as read: its number and every field by name, for routines that read a
// work table whole before they write the firm's tables.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/dbf/dbf.h"
#include "runtime/value/value.h"

namespace kx {

struct StockRow {
    uint32_t rec = 0;
    std::vector<std::pair<std::string, xb::Value>> fields;

    const xb::Value& get(std::string_view name) const {
        static const xb::Value none;
        for (const auto& [n, v] : fields)
            if (n == name) return v;
        return none;
    }
    std::string text(std::string_view name) const {
        const xb::Value& v = get(name);
        return v.isStr() ? v.s() : std::string();
    }
    double num(std::string_view name) const {
        const xb::Value& v = get(name);
        return v.isNum() ? v.n() : 0;
    }
};

// The current record of the selected table.
inline StockRow readStockRow() {
    StockRow r;
    r.rec = xb::recNo();
    for (int i = 1; i <= xb::fieldCount(); ++i) r.fields.emplace_back(xb::fieldName(i), xb::fieldGet(i));
    return r;
}

}  // namespace kx
