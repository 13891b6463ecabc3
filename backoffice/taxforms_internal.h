// What the tax-form files share: the firm tables a procedure opens for its run, and the texts of
// a form row.
#pragma once

#include <string>
#include <vector>

namespace kx::taxforms {

// Opens firm tables (alias = file name) with their index files for the life of the object, each
// only when no area holds it yet; the caller's area stays selected. ok() tells whether all opened.
class FirmTables {
public:
    FirmTables(std::initializer_list<std::pair<const char*, std::vector<const char*>>> tables);
    ~FirmTables();
    FirmTables(const FirmTables&) = delete;
    FirmTables& operator=(const FirmTables&) = delete;
    bool ok() const { return ok_; }

private:
    std::vector<int> opened_;
    bool ok_ = true;
};

// A character field of the current record as text ("" for another type).
std::string text(const char* name);
// "yyyymmdd" as "dd/mm/yy" ("" for a blank date).
std::string shortDate(const std::string& stored);
// The output the user chose for a print: a disk file named by the disk-file dialogue (SCN1 on,
// MFNAME its name), or the printer. False after Esc.
bool openOutput(bool disk, std::string& file);
// The name of a form type (code-book kind "6" of sysfirm), "" when there is none.
std::string formTypeName(const std::string& type);

}  // namespace kx::taxforms
