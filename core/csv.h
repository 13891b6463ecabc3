// CSV text as RFC 4180 writes it: cells separated by commas; a cell holding a comma, a double
// quote or a line end is put in double quotes with its quotes doubled. The readers take the same.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kx {

// One cell as a CSV line carries it.
std::string csvCell(std::string_view text);

// Cells joined into one CSV line (no line end).
std::string csvRow(const std::vector<std::string>& cells);

// The cells of one line; a quoted cell may hold commas and doubled quotes, a CR outside quotes is
// dropped. False when a quote is left open.
bool splitCsvLine(std::string_view line, std::vector<std::string>& cells);

// The records of a whole CSV text: records end at LF or CR LF outside quotes, and a quoted cell
// keeps the line ends it holds. A text ending in a line end has no empty record after it.
std::vector<std::vector<std::string>> readCsvText(std::string_view text);

}  // namespace kx
