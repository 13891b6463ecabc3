// Tables of the data dictionary for the benchmarks that fill their own firm: each made in the folder
// mapped as drive C: with the first index file of each order, opened shared.
#pragma once

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "runtime/dbf/dbf.h"
#include "tools/dorvu/dictionary.h"

namespace benchtables {

inline const dorvu::Dictionary& dictionary() {
    static const dorvu::Dictionary d(std::string(KX_SOURCE_DIR) + "/data", 'A');
    return d;
}

// Makes C:\<name> from the dictionary (a firm table unless another folder is named) with the first
// index of each order, opened shared.
inline void makeTable(const std::string& name, dorvu::Folder folder = dorvu::Folder::Firm) {
    const dorvu::TableDef* t = dictionary().table(folder, name);
    if (!t) std::abort();
    const std::string base = "C:\\" + name;
    if (!xb::dbCreate(base, t->fields) || !xb::dbUseArea(true, base, name, 1)) std::abort();
    std::set<int> orders;
    std::vector<std::string> files;
    for (const dorvu::IndexDef& ix : dictionary().indexes(name))
        if (orders.insert(ix.order).second) {
            if (!xb::dbCreateIndex("C:\\" + ix.file, ix.key)) std::abort();
            files.push_back(ix.file);
        }
    xb::dbClearIndex();
    for (const std::string& f : files) xb::dbSetIndex("C:\\" + f);
    xb::dbSetOrder(1);
}

}  // namespace benchtables
