// How the expression engine reaches the fields of work areas. The table layer implements this
// interface and installs itself; until then names resolve to memvars only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "runtime/value/value.h"

namespace xb {

class AreaHook {
public:
    virtual ~AreaHook() = default;
    // The selected work area (1 up), 0 when none is selected.
    virtual int currentArea() const = 0;
    // Makes n the selected area (alias->(expr) selects for the expression, then restores).
    virtual void selectArea(int area) = 0;
    // The area of an alias, a letter "a".."j" or a number in text; 0 when unknown.
    virtual int areaOf(std::string_view alias) const = 0;
    // Changes whenever a table is opened or closed in the area, so that a compiled expression can
    // keep a field position between evaluations.
    virtual uint64_t layoutStamp(int area) const = 0;
    // Field position (0 up) of name in the area's table, -1 when the area has no such field.
    virtual int fieldIndex(int area, std::string_view name) const = 0;
    virtual Value getField(int area, int index) = 0;
    // Writes a field (`alias->field := value`); raises through the error system on a bad type.
    virtual void putField(int area, int index, const Value& v) = 0;
    // The host file of the area's table: stored text writes only the tables that
    // runtime/sys/paths.h lets it (storedTextMayWrite). Empty for areas that hold no file.
    virtual std::filesystem::path tablePath(int) const { return {}; }
};

void setAreaHook(AreaHook* hook);
AreaHook* areaHook();

}  // namespace xb
