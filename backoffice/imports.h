// Import layouts and cell expressions: the import formats of the code book (sysmain heads) and
// their mappings (extsub rows), the loading of a source file's lines (QAPRG2B), and the cell
// expressions (GETVALUE) that take one value from the current rows. The cells are stored text:
// each is compiled once per import as a block whose column references are its parameters, and a
// row's values are passed to it as arguments, never pasted into its text.
#pragma once

#include <array>
#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/csv.h"
#include "runtime/value/value.h"

namespace kx {

inline constexpr int kImportCells = 43;

// The head of an import format: the sysmain row (data root) of the code-book kind of external
// data formats, format letter letter.
struct ImportFormat {
    std::string letter, name;
    bool textSource = true;  // CH1: "0" DBF tables, else delimited text
    bool posting = false;    // CH2 "1": one voucher per main row
    std::string recType;     // MCN2
    int keyColumn = 0;       // MCN14
    // The record-type layout read: letters of header, detail, footer and sixth rows, the
    // delimiter and the first row (1 first).
    std::string header, detail, footer, sixth;
    char delim = ',';
    int firstRow = 1;
};

// The import formats of the data root (CH1 "1", CH4 "1"), by letter.
std::vector<ImportFormat> importFormats();
// The format of letter; false when there is none.
bool readImportFormat(const std::string& letter, ImportFormat& f);
// Why the format cannot be used ("" when it can): an empty record-type layout.
std::string formatRefusal(const ImportFormat& f);
// The key of the format's mapping row for an import option ("16" vouchers, "17" GSTR-2A):
// letter + option + CH1 + CH2, as the code book writes it.
std::string mappingKey(const ImportFormat& f, const std::string& option);

// A mapping row of extsub.
struct ImportMapping {
    std::array<std::string, 7> files;  // main, sub1..sub5, mix
    std::array<std::string, 6> keys;   // main, sub1..sub5: "column!type!size"
    std::string recFilt, recType;
    std::array<std::string, kImportCells> cells;  // "001".."043"
};

// The mapping of key; false when there is none (m then holds empty cells).
bool readMapping(const std::string& key, ImportMapping& m);
// Why the cells cannot be saved ("" when they can): a cell holding ",", a cell that is no valid
// expression or names a function stored text may not call, cells longer than three fields.
std::string mappingRefusal(const ImportMapping& m);
// S_EXTSUB: saves the mapping under key (the row made when missing, under the table lock of
// extsub); the refusal ("" when saved) leaves the table as it was.
std::string saveMapping(const std::string& key, const ImportMapping& m);

// The rows of one load: the values of each table's rows (0 main, 1..5 sub1..sub5), the line of
// the file each main row came from, and each sub table's rows by key value.
struct ImportRows {
    char delim = ',';
    std::array<std::vector<std::vector<std::string>>, 6> tables;
    std::array<std::vector<std::string>, 6> keys;
    std::vector<size_t> mainLines;
    std::array<std::multimap<std::string, size_t>, 6> byKey;
    // The main rows (0 first) whose line held a character the tables' code page lacks: refused.
    std::set<size_t> lacking;
    // A posting format's main file (a host path) and its identity (importFileIdentity): a main
    // row's identity is the file's and its line.
    std::string mainFile, fileId;
};

// The identity of a file to import: its bytes hashed (16 hexadecimal digits); "" when it cannot be
// read. The same statement saved again is the same file.
std::string importFileIdentity(const std::string& hostFile);

// The live records of a DBF source (a host path that must lie in the data folders), opened
// read-only through the table reader: field n as value n of its row, text trimmed, dates as
// "yyyymmdd", numbers in plain figures, logicals "T"/"F". The refusal ("" when read).
std::string readSourceRecords(const std::string& hostFile, std::vector<std::vector<std::string>>& records);

// QAPRG2B: the format's files loaded into rows; mainFile (a host path), when
// given, stands for the mapping's main file. A posting format takes every line from the first row
// on as a main row, in file order, and notes the main file with its identity; a document format
// splits the mix file by record letters. A DBF format (CH1 "0") takes the records of its main and
// sub tables (readSourceRecords), their keys naming field numbers.
// The refusal ("" when loaded).
std::string loadImport(const ImportFormat& f, const ImportMapping& m, const std::string& mainFile, ImportRows& rows);

// One cell expression compiled for an import.
class CellExpr {
public:
    // Compiles text; false with error when it is no valid cell.
    bool compile(const std::string& text, std::string& error);
    bool empty() const { return form_ == Form::None; }
    // GETVALUE in text mode over main row i of rows (sub tables at the rows of its key): the value,
    // a number when numeric is set. False with error when the expression fails on the row.
    bool value(const ImportRows& rows, size_t i, bool numeric, xb::Value& out, std::string& error) const;

private:
    enum class Form { None, Constant, Translate, Substring, Letters, Digits, Expression };
    // The result r of an expression: its look-up, output type and target type.
    bool finishExpression(const ImportRows& rows, const xb::Value& r, bool numeric, xb::Value& out) const;
    struct Ref {
        int file = 1, column = 0;
    };
    struct Operand {
        bool literal = false;
        std::string text;  // the literal
        Ref ref;
        bool divisor = false;
    };
    Form form_ = Form::None;
    std::string constant_;
    Ref ref_;
    std::vector<std::pair<std::string, std::string>> pairs_;
    int start_ = 1, length_ = 0;
    std::vector<Operand> operands_;
    bool lone_ = false;       // a single operand and nothing else
    bool bareBlock_ = false;  // the operand alone, not even a call around it
    xb::Value block_;
    int lookupFile_ = 0;
    Ref lookupColumn_;
    std::string outType_;
};

// The master table of a cell (GETVALUE's master arguments): the alias of an open table, its name
// and code fields and the kind letter its codes begin with.
struct ImportMaster {
    std::string table, nameField, codeField, kind;
};
// GETVALUE's master code of a cell value name: the code of the row of kind whose name agrees with
// it (the first 5 characters, then the first 35, case ignored); otherwise a new row made under the
// table lock, its code the kind letter + the next four digits of the kind ("0001" for the first),
// the name and EXT_FLG "Y" (where the table has it). "" with why when the table is not open or the
// kind has no codes left.
std::string importMasterCode(const ImportMaster& m, const std::string& name, std::string& why);

// What GETVALUE is asked beside the cell: the target type, the master table whose code the value
// names (table empty: none), and VAL_LINK with the format letter for the ilink look-up.
struct CellAsk {
    bool numeric = false;
    ImportMaster master;
    std::string format;  // the format letter (SVN)
    std::string link;    // VAL_LINK: first character "A", "B" or "C" asks for the linked code
};
// GETVALUE's results: VAL_FLD and VAL_FLD1.
struct CellResult {
    xb::Value value;
    std::string linked;
};
// GETVALUE over main row i: the cell's value; a non-empty text value naming a master becomes the
// master's code (importMasterCode); with a link kind the value's linked code (importLink). False
// with error when the cell fails on the row or the master code cannot be had.
bool getValue(const CellExpr& cell, const ImportRows& rows, size_t i, const CellAsk& ask, CellResult& out,
              std::string& error);

// The import link rows of ilink (firm folder, opened when no area holds it): ISC the format letter and
// the link kind, SIC the outside value (20 characters), CIC the code it stands for here; sought on
// the table's index of ISC + SIC. The linked code of value, "" when no row links it.
std::string importLink(const std::string& format, char kind, const std::string& value);

// The load in hand of the routines called by name (QAPRG2B, GETVALUE, QOPT_16B): the files of
// the mapping of key loaded (loadImport), the first main row in hand. The refusal ("" when loaded).
std::string loadImportByKey(const std::string& key);
// The main rows of the load in hand (0 when none is loaded).
size_t importRowsInHand();
// GETVALUE of cell text over the main row in hand (the cell compiled once a load), the link
// sought under the load's format letter. False with error when no row is in hand or the cell fails.
bool importCellValue(const std::string& text, const CellAsk& ask, CellResult& out, std::string& error);

// The date forms of the output types "D1".."D9" as "yyyymmdd" (the range rule included).
std::string importDate(const std::string& type, std::string value);

}  // namespace kx
