// The tables a master module opens for itself when it runs from the menu: each one not already
// open is opened shared from the firm folder, in its fixed work area (0: a free one), with its
// index files in order, and closed again when the module returns. The caller's area is selected
// again at the end.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

namespace kx {

class OwnTables {
public:
    OwnTables();
    ~OwnTables();
    OwnTables(const OwnTables&) = delete;
    OwnTables& operator=(const OwnTables&) = delete;
    // Opens table (alias = its name) unless an area already has it; false when it cannot be opened.
    bool need(int area, const std::string& table, std::initializer_list<const char*> indexes);

private:
    std::vector<int> opened_;
    int caller_;
};

// The sets of the account and party masters and of the item master.
void openAccountTables(OwnTables& t);
void openItemTables(OwnTables& t);

}  // namespace kx
