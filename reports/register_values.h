// The worked values of the register bodies that do not depend on the print: line discount,
// payment days, runs of bill numbers and the interest on a late-paid purchase bill.
#pragma once

#include <string>
#include <vector>

#include "accounts/ipayable.h"

namespace kx::reg {

// The discount of a line by its rate type (BSD1): " "/"0" a percentage of quantity x price, "1" the
// rate itself, "2" the rate a unit of quantity, other the rate a unit of quantity x units a pack;
// rounded to 2 decimals.
double lineDiscount(const std::string& kind, double qty, double price, double rate, double perPack);

// One settlement of a bill: the payment's date ("yyyymmdd") and the amount settled.
struct Payment {
    std::string date;
    double amount = 0;
};
// Weighted days of payment (each amount times the days from the bill date, none when paid
// before) over the bill total, 2 decimals; and the bill total less its payments (0 when below).
struct PaymentDays {
    double days = 0, unpaid = 0;
};
PaymentDays paymentDays(const std::string& billDate, double total, const std::vector<Payment>& paid);

// Bill numbers of one series each, in order, as one text: a run of three or more consecutive
// numbers of a series shows as "first to last", others joined with ",".
struct BillNumber {
    std::string series;
    long number = 0;
};
std::string numberRuns(const std::vector<BillNumber>& bills);

// The interest of a late-paid purchase bill is worked by the purchase list's routine.
using kx::Interest;
using kx::InterestPart;
using kx::InterestSlab;
using kx::purchaseInterest;

// The margin tax of a sale line: the tax on the sale against the tax on its FIFO cost at its tax
// heads' rates, each less the head's abatement; the higher of the two is due. The margin is the
// taxable value less the cost, its percentage on the cost (0 without a cost).
struct MarginTax {
    double taxable = 0, saleTax = 0, cost = 0, costTax = 0, higher = 0, margin = 0, percent = 0;
};
struct RateAbate {
    double rate = 0, abate = 0;  // MTR and MTR2 of a tax head
};
MarginTax marginTax(double taxable, double saleTax, double cost, const std::vector<RateAbate>& heads);
// The row text of a margin-tax row: the item (20), taxable value, sale tax, cost, tax on cost,
// the higher tax, the margin (12 with 2 decimals each) and the margin % (7 with 2 decimals).
std::string marginText(const std::string& item, const MarginTax& m);

// The cost-centre text of a line from its centres' names and shares: one centre gives its name,
// several give "{" + name + ":" + amount + "}" each (amount with 2 decimals, trimmed).
struct CentreShare {
    std::string name;
    double amount = 0;
};
std::string centreText(const std::vector<CentreShare>& shares);

// A balance as 12 digits with 2 decimals and " Cr" (credit, above or at 0) or " Dr".
std::string crDr(double balance, bool spaced = true);

}  // namespace kx::reg
