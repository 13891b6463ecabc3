// The designer's writes to the print-format tables crforms, chforms and cvforms (each open under
// its own name with its index): shared tables that other nodes read while a format is edited, so
// every row is written under its record lock or the table lock and no index is rebuilt.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/value/value.h"

namespace kx::designer {

// The highest line number a section holds: the line index keeps four digits of 1000 + SEQ.
constexpr int kMaxSeq = 8999;

// One stored row, field by field, as read from its table.
using Row = std::vector<std::pair<std::string, xb::Value>>;

// The current record of the selected table, field by field.
Row currentRow();

// The fields of a print line the line form asks.
struct LineFields {
    int seq = 0;
    int rowPlus = 1;      // NR
    double position = 0;  // NC
    std::string expression, condition;
    std::string qrWidth, qrHeight;  // KVALUE, UVAR (report "001" lines naming H291)
    // Final-account formats ("021" to "023"): the variable whose running total the line keeps, in
    // UVAR (blank: none); written only when keepsTotal.
    bool keepsTotal = false;
    std::string runningTotal;
};

// The number a new line of the section gets: the last SEQ + 5 (5 in an empty section). When that
// would pass kMaxSeq the section's lines are first renumbered 5, 10, 15 ... under the table lock.
int nextLineSeq(const std::string& sectionKey);
// Writes the line: rec 0 adds it to the section (reusing a removed line's record, key "00000",
// before appending), else changes that record. Returns the record written.
uint32_t writeLine(uint32_t rec, const std::string& sectionKey, const LineFields& f, const Row& extra = {});
// Removes the line: key "00000", SEQ 0, deleted, for reuse.
void removeLine(uint32_t rec);

// Removes the variable at rec (under its record lock).
void deleteVariable(uint32_t rec);

// Adds a format of the report code copied from the format fromKey under the first free letter of
// "A" to "Z" (taken under the table lock) with the name; with repeat also its lines (keys
// rewritten) and its own variables (FNO0 its letter; the report's shared ones stay shared).
// Returns the new letter, 0 when every letter is taken.
char insertFormat(const std::string& fromKey, const std::string& name, bool repeat);
// Removes the format row, its lines and the variables of its letter (never the shared ones).
void removeFormat(const std::string& key);

// A format read whole from a set of format tables: its row, lines and letter variables.
struct FormatCopy {
    Row row;
    std::vector<Row> lines;      // NN without the format key, as read
    std::vector<Row> variables;  // of the format's letter only
};
// Reads the format key from the tables open under the aliases (formats, lines, variables).
FormatCopy readFormat(const std::string& key, const std::string& formats, const std::string& lines,
                      const std::string& variables);
// Puts the copy in place of the format key of the firm's tables: the row field by field (keeping
// the letter and the output kind), the lines (keys rewritten), and for letters above "1" the
// variables of the letter.
void replaceFormat(const std::string& key, const FormatCopy& copy);
// RPLFORM: the format sourceKey of the tables open under the aliases (formats, lines, variables)
// copied onto the format targetKey of the firm's tables, read whole before the first write. False
// (nothing written) when the source has no row, the target no format row, or the target is a
// system-supplied format.
bool RPLFORM(const std::string& sourceKey, const std::string& targetKey, const std::string& formats = "crforms",
             const std::string& lines = "chforms", const std::string& variables = "cvforms");

}  // namespace kx::designer
