// Tables of the data dictionary for the benchmarks that fill their own firm: each made in the folder
// mapped as drive C: with the first index file of each order, opened shared.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "runtime/dbf/dbf.h"
#include "runtime/sys/paths.h"
#include "runtime/value/value.h"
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

// Appends a row of the fields to the selected table.
inline void append(std::initializer_list<std::pair<const char*, xb::Value>> fields) {
    xb::dbAppend();
    for (const auto& [f, v] : fields) xb::fieldPut(f, v);
}

// Makes the table and fills it through fill, then builds its indexes once.
template <class Fill>
void filled(const char* name, Fill fill) {
    makeTable(name);
    std::vector<std::pair<std::string, std::string>> orders;
    for (int i = 1; i <= xb::ordCount(); ++i) orders.emplace_back(xb::ordBagName(i), xb::indexKey(i));
    xb::dbClearIndex();
    fill();
    xb::dbCommit();
    for (const auto& [file, key] : orders)
        if (!xb::dbCreateIndex("C:\\" + file, key)) std::abort();
    xb::dbClearIndex();
    for (const auto& o : orders) xb::dbSetIndex("C:\\" + o.first);
    xb::dbSetOrder(1);
}

// Makes a fresh folder (in memory where /dev/shm exists) named after the benchmark in dir (80
// characters), maps it as drive C: and removes it at exit.
inline void tempDrive(char (&dir)[80], const char* name) {
    std::snprintf(dir, sizeof dir, "%s/kx_%s_XXXXXX", std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp",
                  name);
    if (!mkdtemp(dir)) std::abort();
    xb::setDriveMapping('C', dir);
    static char* made = nullptr;
    made = dir;
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(made, ec);
    });
}

// A heading table (sys3) without rows, opened exclusive with its index on the key: the printed
// lines alone are timed.
inline void makeEmptyHeadings() {
    if (!xb::dbCreate("C:\\sys3", {{"NN", 'C', 3, 0},
                                   {"ND", 'C', 100, 0},
                                   {"NV", 'C', 1, 0},
                                   {"NR", 'N', 3, 0},
                                   {"NC", 'N', 3, 0},
                                   {"NR1", 'C', 20, 0},
                                   {"NC1", 'C', 20, 0},
                                   {"NP", 'C', 20, 0},
                                   {"FONTS", 'C', 1, 0},
                                   {"COLNO", 'N', 2, 0}}) ||
        !xb::dbUseArea(true, "C:\\sys3", "sys3", 1) || !xb::dbCreateIndex("C:\\nn1", "NN"))
        std::abort();
}

}  // namespace benchtables
