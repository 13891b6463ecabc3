// Units, quantity and rate entry of bill lines: the quantity in another unit (UNIT5), the rate
// per another unit (UNIT3) and the tax-paid or list-based rate (TAXPAID), with the arithmetic of
// each kept in routines of its own.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "runtime/vars/procs.h"

namespace kx {

// UNIT5: the quantity entered in another unit; details gets the entered figures (BBH or BBH1 text).
// Edition K offers "Bharti Dtl", "First Unit", "Second Unit", "Third Unit", "Bags Indl." and
// "Total Bharati" (the Bharati entries take the quantity as typed in the first unit; the bags'
// count goes to the line's BED). In edition A "Thans Indl" asks "Enter mtrs of than" and the
// line's extra-unit quantity (EXQT) is the number of entries when the item has an extra unit.
// False when the operator left with Esc (qty unchanged).
bool UNIT5(double& qty, std::string& details, int row, int col);
// The quantity entry units UNIT5 offers for the line's item, in picker order.
std::vector<std::string> quantityUnits();
// UNIT3: the rate entered per another unit of item. False on Esc (rate unchanged).
bool UNIT3(double& rate, std::string_view item, int row, int col);
// The rate per the item's own unit of a rate entered per its unit ("0" first, "1" second, "2"
// third) as UNIT3 works it out: entered / the unit's factor, 6 decimals; -1 when the item has no
// such unit.
double unitRate(std::string_view item, std::string_view unit, double entered);
// TAXPAID: the rate from a tax-paid price or from the item's price and a difference.
bool TAXPAID(double& rate, std::string_view taxHead, double qty, double mrp);
// The rate of the line in hand (its goods head and item) from a GST-paid (or, before GST, tax-paid
// through taxHead) rate paid, as TAXPAID's "GSTPaidRate" works it out.
double paidRateOfLine(double paid, std::string_view taxHead, double qty, double mrp);

// Size quantity: sizeUnit "0" feet, "1" millimetres, "2" inches; height 0 with cubic false for a
// square size; times count, rounded to dec decimals.
double sizeQuantity(char sizeUnit, bool cubic, double length, double width, double height, double count, int dec);
// Mixed unit: whole second units x factor + the rest; and back, the split of a quantity.
double mixedQuantity(double units, double rest, double factor);
void splitMixed(double qty, double factor, double& units, double& rest);
// Gross amount: quantity = amount / (rate x (1 + t/100 + t x s/10000)).
double grossAmountQuantity(double amount, double rate, double t, double s, int dec);
// Minutes of a time of day "hh:mm" (also "hhmm"); -1 when it is not one.
int minutesOf(std::string_view t);
// Hotel stay in days between check-in and check-out ("yyyymmdd", "hh:mm"); checkUnit "1" adds a
// day for a check-out after checkTime. -1 when the check-out is not after the check-in.
int hotelDays(std::string_view inDate, std::string_view inTime, std::string_view outDate, std::string_view outTime,
              std::string_view checkUnit = {}, std::string_view checkTime = {});
// The net rate of a tax-paid rate: tax = round(base x rate% x (1 - less%) / 100, 2), base the MRP
// value for tax types "1"/"2", else qty x paid x 100 / (100 + rate%); rate = round((paid x qty -
// tax) / qty, dec).
double taxPaidRate(double paid, double qty, double ratePct, double lessPct, std::string_view taxType, double mrp,
                   int dec);

// Edition K's bags one by one ("Bags Indl."): the weight factor f is KGFU, else 0.001 when IQU is
// 1000, 1 under variant MVLX "T" with IQU 0, else 0.01; the quantity is the sum of weight x f less
// bagWeight (BWT, in the stock unit) for each bag when lessBags (BAGWT "1").
double bagWeightFactor(double kgfu, double iqu, bool variantT);
double bagsQuantity(const std::vector<double>& weights, double factor, double bagWeight, bool lessBags);

// Procedures of units.cpp by name.
extern const xb::ProcTable kUnitsProcs;

}  // namespace kx
