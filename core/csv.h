// CSV text as RFC 4180 writes it: cells separated by commas (or by an import layout's delimiter);
// a cell holding the delimiter, a double quote or a line end is put in double quotes with its
// quotes doubled. The readers take the same.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kx {

// One cell as a CSV line carries it.
std::string csvCell(std::string_view text, char delim = ',');

// Cells joined into one CSV line (no line end).
std::string csvRow(const std::vector<std::string>& cells, char delim = ',');

// The cells of one line; a quoted cell may hold the delimiter and doubled quotes, a CR outside
// quotes is dropped. False when a quote is left open.
bool splitCsvLine(std::string_view line, std::vector<std::string>& cells, char delim = ',');

// The records of a whole CSV text: records end at LF or CR LF outside quotes, and a quoted cell
// keeps the line ends it holds. A text ending in a line end has no empty record after it. open,
// when given, is set when the last quote is left open.
std::vector<std::vector<std::string>> readCsvText(std::string_view text, bool* open = nullptr);

// The longest line an import reads: the five 254-character fields of its work-table row.
inline constexpr size_t kImportLineMax = 5 * 254;

// The lines of a file to import: a UTF-8 byte-order mark dropped, lines ended by CR LF or LF,
// each in code page 437 (xb::utf8ToCp437: a character the page lacks becomes "?"). A line longer
// than kImportLineMax is never cut: the reading stops, tooLong gets its number (1 first) and the
// result is false. lacking, when given, gets the numbers (1 first) of the lines that held a
// character the page lacks, so that the import refuses them.
bool importLines(std::string_view text, std::vector<std::string>& lines, size_t& tooLong,
                 std::vector<size_t>* lacking = nullptr);

// The lines of a source file (a host path): a ".xlsx" file's first sheet as lines joined by delim,
// any other file as text (importLines, lacking as it gives them). The refusal ("" when read): "File " + name +
// " not found ", "Save the sheet as .xlsx or .csv" for ".xls", a line too long.
std::string readSourceLines(const std::string& hostFile, char delim, std::vector<std::string>& lines,
                            std::vector<size_t>* lacking = nullptr);

}  // namespace kx
