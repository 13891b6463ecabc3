// The installation data of data/ as the setup tool reads it: the data dictionary (one row per
// field), the index list, the menu rows of each edition and the report headings.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "runtime/dbf/dbf.h"

namespace dorvu {

using Row = std::vector<std::string>;

// A CSV file: the header row and the data rows (RFC 4180 quoting). Throws std::runtime_error.
struct Csv {
    Row header;
    std::vector<Row> rows;
    int col(const std::string& name) const;  // -1 when missing
    const std::string& at(const Row& r, const std::string& name) const;
};
Csv readCsv(const std::filesystem::path& file);

// Where a table lives.
enum class Folder { Root, Prog, Machine, Firm, Work };

struct TableDef {
    std::string name;  // lower case, as in the dictionary
    Folder folder = Folder::Firm;
    std::vector<xb::FieldDef> fields;
    std::vector<Row> sys5Rows;  // the dictionary rows in the column order of sys5
    std::string file() const;   // file name: "<name>.dbf", or ".dat" for the printer tables
};

struct IndexDef {
    std::string table;
    std::string file;  // without extension
    int order = 1;
    std::string key;
    char edition = ' ';  // ' ' both editions
};

class Dictionary {
public:
    // Loads dictionary.csv, indexes.csv, menu_sys2a.csv or menu_sys2k.csv, sys3.csv states.csv and uqc.csv of the
    // folder; checks names, types and widths. Throws std::runtime_error naming file and line.
    explicit Dictionary(const std::filesystem::path& dataDir, char edition = 'A');

    char edition() const { return edition_; }
    // The tables of one folder for this edition (sys2/sys5 of the other edition left out).
    std::vector<const TableDef*> tables(Folder f) const;
    const TableDef* table(Folder f, const std::string& name) const;
    // Indexes of a table for this edition, in order number.
    std::vector<IndexDef> indexes(const std::string& table) const;
    // The sys5 columns and every sys5 row (all folders but the machine one).
    static const std::vector<std::string>& sys5Columns();
    std::vector<Row> sys5Rows() const;
    // Menu rows of this edition (columns of the sys2 table first, planning columns after).
    const Csv& menu() const { return menu_; }
    const Csv& headings() const { return sys3_; }
    // The GST states as code-book rows "x" + state letter (VN, VV name, CHB two-digit code).
    const Csv& states() const { return states_; }
    // The state letter of a two-digit GST state code ("27" gives "R"); 0 when unknown.
    char stateLetter(const std::string& gstCode) const;
    // The GST unit quantity codes (CODE, three capitals; DESCRIPTION) of uqc.csv.
    const Csv& uqc() const { return uqc_; }
    // The folder the data files were read from.
    const std::filesystem::path& dataDir() const { return dataDir_; }

private:
    char edition_;
    std::vector<TableDef> tables_;
    std::vector<IndexDef> indexes_;
    Csv menu_, sys3_, states_, uqc_;
    std::filesystem::path dataDir_;
};

std::string lower(std::string s);
std::string upper(std::string s);

}  // namespace dorvu
