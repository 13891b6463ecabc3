// The bottom charges of the registers: each bill's counted bottom rows by charge class, their
// amounts, bases and the party's cumulative amounts kept at bill, group and report level, by class
// and by the head's reporting slot, and the charge list printed beside the bill's lines.
#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

namespace kx::reg {

// Which bottom rows a register counts: not the rows of letter "p" (they name another head), not
// the GST tax rows of a GST bill (a tax account "T..." on a GST row, FEXCISE "3"; on a VAT bill
// the row is its VAT), not the rows kept out of the total (CHARGX "1") when asked.
bool bottomRowCounted(const std::string& bdc, const std::string& bgc, const std::string& fexcise,
                      const std::string& chargx, bool skipNoCharge, bool gstBill = true);
// The taxability list of a bottom row: 'A' taxable (total flag, character 11 of BOA, "1" or ATAX
// "1"; on purchases also flag "0"), 'B' other counted rows, 'C' rows with CHARGX other than " "/"0".
char chargeTaxability(const std::string& chargx, const std::string& flag, const std::string& atax,
                      bool purchase = false);
// The purchase register's further lists of a counted row outside 'C' (a row may join both besides
// its taxability list): 'D' rows of the bill total (flag "2" or "4") or taxable (ATAX "1"); 'E',
// in a VAT format, rows of a VAT head (FEXCISE "3").
bool purchaseTotalCharge(const std::string& flag, const std::string& atax);
bool purchaseVatCharge(const std::string& fexcise, bool vatFormat);

// One counted bottom row of a bill.
struct BillCharge {
    char cls = ' ';                            // charge class (the head's letter, or its list's first code)
    std::string head;                          // the row's account (first 5 characters of BGC)
    std::string name;                          // the charge head's name
    std::string flag, chargx, atax, xvou;      // total flag (character 11 of BOA) and the row's flags
    double net = 0, base = 0, cumulative = 0;  // BNET, the base, the party's amount since the class's start
    int slot = 0;                              // the head's reporting slot (1 to 10, 0 none)
    char vatGroup = ' ';                       // the head's VAT column (code-book row "i" + it)
    char group = '0';                          // the head's charge group (code-book row "v" + it)
    char taxability = 'B';
};

// The label of a class in the charge list: class letter + ":" + name, then "(Nchrg)" for a row
// kept out of the total, "(Evou)" for one put in a voucher of its own, "(Taxb)"/"(Excl)" by ATAX
// for a row outside the lines (with the account's name in brackets when its first 6 characters
// differ from the head's), "(Incl)" otherwise.
std::string chargeLabel(const BillCharge& c, const std::string& accountName);

// The sums of one level: per class (36 classes "0".."9", "A".."Z") and per reporting slot.
struct ChargeSums {
    struct Sum {
        double net = 0, base = 0, cumulative = 0;
    };
    std::map<char, Sum> classes;
    std::array<Sum, 10> slots{};
    double byTaxability[3] = {0, 0, 0};  // 'A', 'B', 'C'
    void clear() { *this = ChargeSums{}; }
    void add(const BillCharge& c);
};

// The counted bottom rows of the bill (sales: "s" + key + "3", purchase "x" + key + "2") of the
// party on the date, with their heads' names, bases, slots and cumulative amounts. byList: the
// class is the first code of the head's class list (H071).
std::vector<BillCharge> billCharges(bool purchase, const std::string& bbn, const std::string& party,
                                    const std::string& date, bool skipNoCharge, bool byList);

}  // namespace kx::reg
