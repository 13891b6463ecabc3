// The first sheet of a workbook (".xlsx", Office Open XML) read as lines of delimited text, so an
// import loads it as it loads a CSV file.
#pragma once

#include <filesystem>
#include <string>

namespace kx {

// The rows of the workbook's first sheet, each a line ended by LF: cells joined by delim and
// quoted when they must be (core/csv.h); shared and inline strings as their text, a formula as
// its cached value, a number in plain decimals (never an exponent), a date-formatted number as
// "dd/mm/yyyy", a missing cell empty, a line break inside a cell a blank (a cell is one value).
// The text is UTF-8 as the workbook holds it. False, with error, when the file is no workbook or
// has no sheet, or would take more than an import reads: a member stating more than 16 MB or far
// more than its compressed size, a cell beyond column XFD, a row longer than an import line, more
// than a million cells or 16 MB of text. The members are read in pieces, never held whole.
bool xlsxSheetText(const std::filesystem::path& book, char delim, std::string& text, std::string& error);

}  // namespace kx
