// The rows of a bill as printing reads them: field values by name, the firm tables opened for
// the print and closed again, and the number texts of the printed bill.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "runtime/value/value.h"

namespace kx::billrows {

using Row = std::map<std::string, xb::Value>;

// A character field's text, "" when the row lacks it.
std::string text(const Row& r, const std::string& f);
// A numeric field's value, 0 when the row lacks it.
double num(const Row& r, const std::string& f);
// Rounded to two decimals, halves away from zero.
double round2(double x);
// Amounts print 10 wide with two decimals, 12 wide above 9,999,999.
std::string amount(double x);
// A rate 10 wide with two decimals, four when it has more.
std::string rateText(double r);
// The number with dec decimals, without blanks.
std::string trimNum(double x, int dec);
// Sets the variable, made public when it does not exist.
void put(const std::string& name, const std::string& value);
// The current record as a row of field values.
Row currentRow();

// The firm tables bill printing reads: open under their names when the caller has them open,
// else opened here (shared, with the index) and closed again at the end.
class Tables {
public:
    Tables() = default;
    Tables(const Tables&) = delete;
    Tables& operator=(const Tables&) = delete;
    ~Tables();
    bool need(const std::string& alias, const std::string& index);
    // The row of alias whose key (an order beginning with keyExpr) is key; empty when none.
    static Row seek(const std::string& alias, const std::string& keyExpr, const std::string& key);

private:
    std::vector<std::string> opened_;
};

// The print counter PFLAG of the bill SBBN advances one letter under the record lock ("A" the
// first time); in the counter edition TIME2 takes the time and a KOT bill (BCS "2") becomes "1".
void advancePrintCounter(bool sale);

}  // namespace kx::billrows
