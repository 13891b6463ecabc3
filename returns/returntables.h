// The firm tables a return reads besides those the GST returns menu opens.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace kx {

// Opens each table of the firm folder (alias its name) shared with its index files that exist,
// when no area holds it; a table held without an index gets them attached. Closes the tables it
// opened again when it goes. missing() names the first table that could not be opened.
class ReturnTables {
public:
    using Table = std::pair<const char*, std::vector<const char*>>;  // table, index files in order
    explicit ReturnTables(const std::vector<Table>& tables);
    ~ReturnTables();
    ReturnTables(const ReturnTables&) = delete;
    ReturnTables& operator=(const ReturnTables&) = delete;
    const std::string& missing() const { return missing_; }

private:
    std::vector<std::string> opened_;
    std::string missing_;
};

}  // namespace kx
