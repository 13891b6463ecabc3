// Item price import: the prices of existing items, matched by part number (PDCODE), from a
// maker's price list, a comma-separated text file or a DBF table; from a text file also the HSN
// code with its description and the GST heads of the item.
#pragma once

#include <string>
#include <vector>

namespace kx {

// The mapping of a price list onto the items. The prices are the edition's (pricesOfEdition).
struct PriceImport {
    bool dbf = false;
    std::string file;  // DOS name inside the data tree
    // A text file: column numbers (1 the first; 0 not given).
    int partColumn = 0;
    std::vector<int> priceColumns;
    int hsnColumn = 0, hsnTextColumn = 0, gstRateColumn = 0;
    // A DBF file: expressions over its fields, compiled as stored text (blank: not given).
    std::string partField;
    std::vector<std::string> priceFields;
};

// The price fields of product the import writes, in the order of the form: edition A price
// list 1, price list 2, list price, cost price, MRP; edition K selling price, cost price, MRP.
std::vector<std::string> pricesOfEdition();

struct PriceImportCount {
    int updated = 0;  // items whose row was written
    int passed = 0;   // rows with a blank or unknown part number
};

// Why the import may not run ("" when it may): "File " + name + " not found ", "Key Field/position
// of part not defined", or a DBF expression that does not compile or fails on the first record
// (a function that writes, runs or redirects is refused there as in every stored text).
std::string priceImportRefusal(const PriceImport& p);

// One line of a text file as the import reads it: the separators inside double quotes dropped
// (RSTRING), then split at the commas.
std::vector<std::string> priceLineCells(const std::string& line);

// The price of a cell: kept (false) for column 0, a column beyond the cells, or a cell that is
// empty or not a number; else its value.
bool cellPrice(const std::vector<std::string>& cells, int column, double& price);

// Runs the import after priceImportRefusal: each row's part number (padded to 20) finds the item,
// whose prices, HSN code and GST heads are written under its record lock; a new HSN code is added
// under the area table's lock. product (all its indexes), area and master are opened as needed.
// False with why set when refused.
bool importPrices(const PriceImport& p, PriceImportCount& count, std::string* why = nullptr);

// AIPRG1A: the import screen.
void AIPRG1A();

}  // namespace kx
