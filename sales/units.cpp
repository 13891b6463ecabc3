/*
 * Works out bill-line quantities and rates that the operator enters in another unit, and offers
 * the three entry screens as procedures. Small routines hold the arithmetic: sizes, mixed units,
 * gross amounts, hotel stays, tax-paid rates, bag weights and unit rates. UNIT5, UNIT3 and TAXPAID
 * ask through GETS and the picker, read the line in hand from the line:: variables and the item's
 * facts, and hand the figures to those routines. UNIT5 and UNIT3 keep the last unit picked in the
 * public variables HSP and MERATE, so the picker opens on it the next time. The procedure wrappers
 * write results back into their arguments only when entry was not left.
 */
#include "sales/units.h"

#include <cmath>
#include <string>

#include <algorithm>
#include <cstdio>
#include <vector>
#include "core/formulas_areas.h"
#include "runtime/value/strings.h"
#include "runtime/value/value.h"

#include "accounts/stock.h"
#include "core/dates_text.h"
#include "core/fields.h"
#include "core/runstate.h"
#include "core/taxheads.h"
#include "core/workareas.h"
#include "masters/areas_kit.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/dates.h"
#include "runtime/vars/memvar.h"
#include "sales/lines.h"
#include "ui/ui.h"

namespace kx {

// The size becomes a quantity through the divisor of its unit, and any unit other than '1' or '2'
// takes the default branch. Example: with sizeUnit '2', square, 24 x 36 gives 864 / 144 = 6, and a
// count of 2 gives 12.
double sizeQuantity(char sizeUnit, bool cubic, double length, double width, double height, double count, int dec) {
    double q = 0;
    switch (sizeUnit) {
    case '1':
        q = cubic ? length * width * height * 35.314667 / 1e9 : length * width * 10.76391 / 1e6;
        break;
    case '2':
        q = cubic ? length * width * height / 1728 : length * width / 144;
        break;
    default:
        q = cubic ? length * width * height / 12 : length * width;
        break;
    }
    // Rounding happens once, after the count is applied, so the figure for one piece is not
    // rounded first.
    return areas::round(q * count, dec);
}

// The inverse of splitMixed: 2 units of factor 12 plus a rest of 1 gives 25.
double mixedQuantity(double units, double rest, double factor) { return units * factor + rest; }

void splitMixed(double qty, double factor, double& units, double& rest) {
    // A zero or negative factor puts the whole quantity in rest, with no whole units.
    if (factor <= 0) {
        units = 0, rest = qty;
        return;
    }
    // Example: qty 25 with factor 12 gives floor(2.08) = 2 units and a rest of 25 - 24 = 1.
    units = std::floor(qty / factor);
    rest = areas::round(qty - units * factor, 6);
    // The division can land just under a whole number, for example qty 36 giving 2 units and a
    // rest of about 12. The rest then equals the factor within countsAsZero, so it is carried into
    // the units, giving 3 and 0.
    if (areas::countsAsZero(rest - factor)) units += 1, rest = 0;
}

double grossAmountQuantity(double amount, double rate, double t, double s, int dec) {
    // The gross price of one unit is the rate plus t% tax plus s% of that tax. Example: rate 100
    // with t 10 and s 10 gives per = 100 x 1.11 = 111, so an amount of 1110 gives 10.
    const double per = rate * (1 + t / 100 + t * s / 10000);
    // A zero rate gives a quantity of 0 instead of a division by zero.
    return per == 0 ? 0 : areas::round(amount / per, dec);
}

int minutesOf(std::string_view t) {
    std::string d;
    // Only digits are kept, so "09:30" and "0930" both read as 0930 and give 570, while "9:30" has
    // three digits and gives -1.
    for (char c : t)
        if (c >= '0' && c <= '9') d += c;
    if (d.size() != 4) return -1;
    const int h = std::stoi(d.substr(0, 2)), m = std::stoi(d.substr(2, 2));
    // An hour above 23 or a minute above 59 gives -1.
    return h > 23 || m > 59 ? -1 : h * 60 + m;
}

int hotelDays(std::string_view inDate, std::string_view inTime, std::string_view outDate, std::string_view outTime,
              std::string_view checkUnit, std::string_view checkTime) {
    const int32_t in = xb::dateFromDtos(inDate), out = xb::dateFromDtos(outDate);
    const int inMin = minutesOf(inTime), outMin = minutesOf(outTime);
    // dateFromDtos gives 0 for a date it cannot read; such a date is refused along with an
    // unreadable time.
    if (in == 0 || out == 0 || inMin < 0 || outMin < 0) return -1;
    const long minutes = long(out - in) * 24 * 60 + outMin - inMin;
    // A check-out at the same moment as the check-in, or before it, is refused with -1.
    if (minutes <= 0) return -1;
    int days = int(minutes / (24 * 60));
    // A part day counts as a whole day. Example: in at 12:00 and out two days later at 13:00 is
    // 2,940 minutes, which is 2 days and 60 minutes, so 3 days. With checkUnit "1" and checkTime
    // "12:00", the check-out minute 780 exceeds 720, which makes 4.
    if (minutes % (24 * 60) > 0) ++days;
    // An empty or unreadable checkTime gives -1, so the extra day is never added.
    const int limit = minutesOf(checkTime);
    if (xb::alltrim(std::string(checkUnit)) == "1" && limit >= 0 && outMin > limit) ++days;
    return days;
}

double taxPaidRate(double paid, double qty, double ratePct, double lessPct, std::string_view taxType, double mrp,
                   int dec) {
    // A zero quantity returns the paid rate unchanged, which avoids dividing by zero.
    if (qty == 0) return paid;
    const std::string t = xb::alltrim(std::string(taxType));
    // Tax types "1" and "2" take the tax on the MRP value; other types back the tax out of the
    // paid amount. Example: paid 118, qty 1 and a rate of 18 give a base of 118 x 100 / 118 = 100.
    const double base = t == "1" || t == "2" ? mrp * qty : qty * paid * 100 / (100 + ratePct);
    // lessPct cuts the tax by that share; continuing the example with less 0, the tax is 18.
    const double tax = areas::round(base * ratePct * (1 - lessPct / 100) / 100, 2);
    // The net rate per unit is (118 - 18) / 1 = 100.
    return areas::round((paid * qty - tax) / qty, dec);
}

// --- the entry screens ------------------------------------------------------------------------------

namespace {

using xb::Value;

// The help text goes on row 23 and n is edited at row and col under the picture. On Esc or back
// the function returns false and n is left untouched.
bool askNum(int row, int col, const std::string& help, double& n, const char* picture) {
    WARN(23, help);
    Value v = Value::num(n);
    GetsField f;
    f.row = row;
    f.col = col;
    f.mode = picture;
    GETS(v, f);
    if (f.esc || f.back) return false;
    n = v.n();
    return true;
}

bool askTextAt(int row, int col, const std::string& help, std::string& text, int width) {
    WARN(23, help);
    // The text is padded to width so the field shows its full width; what the operator types comes
    // back trimmed.
    Value v = Value::str(xb::padr(text, size_t(width)));
    GetsField f;
    f.row = row;
    f.col = col;
    f.mode = "X";
    GETS(v, f);
    if (f.esc || f.back) return false;
    text = xb::alltrim(v.s());
    return true;
}

// col is not used: the picker is placed by row alone, and its back flag is dropped.
bool pick(int row, int col, const std::string& help, const std::vector<std::string>& options, std::string& choice) {
    bool back = false;
    (void)col;
    return kit::askOption(row, "", help, options, choice, back);
}

// The number is right-aligned in 5 characters, so detail texts built from it keep a fixed layout.
std::string num5(double v, int dec) { return xb::padl(xb::alltrim(MAKESTR(v, 5, dec)), 5); }

// The date typed as "yyyymmdd" or "dd/mm/yyyy"; "" when not a date.
std::string dateText(const std::string& typed) {
    std::string digits;
    for (char c : typed)
        if (c >= '0' && c <= '9') digits += c;
    // Anything without exactly eight digits is not a date.
    if (digits.size() != 8) return {};
    // A typed separator means the form is dd/mm/yyyy, so its digits are reordered into year, month
    // and day. Eight bare digits are taken as already yyyymmdd.
    const std::string ymd = typed.find('/') != std::string::npos || typed.find('-') != std::string::npos
                                ? digits.substr(4, 4) + digits.substr(2, 2) + digits.substr(0, 2)
                                : digits;
    // dateFromDtos gives 0 for an impossible date, such as a month 13, and that makes the result
    // empty.
    return xb::dateFromDtos(ymd) != 0 ? ymd : std::string();
}

}  // namespace

namespace {

// The edition counts as K when MVL begins with "K".
bool editionKUnits() { return xb::left(rs::MVL.text(), 1) == "K"; }

// A number field of the line's item in the master; 0 when it is not there.
double itemNumber(const char* field) {
    areas::Keep keep;
    // PRODUCT is opened here when it is not already open.
    const areas::OpenIfNeeded table("PRODUCT", "xiic");
    if (!keep.select("PRODUCT")) return 0;
    xb::dbSetOrder(1);
    // The item code is padded to 5 and sought in the first index; an item that is not found gives
    // 0.
    return xb::dbSeek(Value::str(xb::padr(xb::alltrim(line::MBIC.text()), 5)), 0) ? fnum(field) : 0;
}

}  // namespace

// The factor is taken in this order: KGFU when it is not zero; else 0.001 when IQU is 1000; else 1
// under variant T when IQU is 0; else 0.01.
double bagWeightFactor(double kgfu, double iqu, bool variantT) {
    if (kgfu != 0) return kgfu;
    if (iqu == 1000) return 0.001;
    if (variantT && iqu == 0) return 1;
    return 0.01;
}

// Example: weights 50 and 50 with factor 1, bagWeight 0.5 and lessBags give 100 - 2 x 0.5 = 99.
double bagsQuantity(const std::vector<double>& weights, double factor, double bagWeight, bool lessBags) {
    double q = 0;
    for (double w : weights) q += w * factor;
    if (lessBags) q -= bagWeight * double(weights.size());
    return q;
}

std::vector<std::string> quantityUnits() {
    // Edition K always gets this fixed list of six options, whatever the item is.
    if (editionKUnits())
        return {"Bharti Dtl", "First Unit", "Second Unit", "Third Unit", "Bags Indl.", "Total Bharati"};
    const std::string mf = xb::alltrim(rs::MFCODE.text());
    const bool production = xb::alltrim(rs::MVL0.text()) == "G";
    const ItemFacts u = itemFacts(line::MBIC.text());
    // The position of each option in this list is the digit UNIT5 stores as its choice, so the
    // order matters.
    std::vector<std::string> o = {"First Unit", "Second Unit", "Third Unit"};
    // Production (MVL0 "G") adds weight and gross-quantity entry. An item with a second factor
    // adds mixed-unit and gross-amount entry instead, and any other item adds size entry.
    if (production) {
        o.push_back("Weight");
        o.push_back("Gross Qty %");
    } else if (u.secondFactor > 0) {
        o.push_back("Mixed Unit");
        o.push_back("Gross Amount");
    } else {
        o.push_back("Size dtl(CUB)");
        o.push_back("Size dtl(SQR)");
    }
    o.push_back("Thans Indl");
    o.push_back(mf == "F" || mf == "d" ? "DateTime" : "TradeSize");
    return o;
}

bool UNIT5(double& qty, std::string& details, int row, int col) {
    const ItemFacts u = itemFacts(line::MBIC.text());
    const std::vector<std::string> units = quantityUnits();
    static const xb::Var HSP{"HSP"}, M_SIZE{"M_SIZE"};
    // HSP remembers the last digit picked. It falls back to "0" when it is empty or points past
    // this list, for example a digit left over from a longer list.
    std::string choice = HSP.text().empty() ? "0" : HSP.text();
    if (choice[0] < '0' || size_t(choice[0] - '0') >= units.size()) choice = "0";
    if (!pick(row, col, "Pickup entry unit of qty in bills,To select= &e ", units, choice)) return false;
    // The choice is stored as soon as it is picked, even if the entry that follows is abandoned.
    HSP.setPublic(Value::str(choice));
    const std::string kind = units[size_t(choice[0] - '0')];
    // Each branch below rounds to the item's quantity decimals, except the DateTime branch, whose
    // day count needs none.
    const int dec = u.qtyDec;
    double q = 0;
    if (kind == "First Unit" || kind == "Bharti Dtl" || kind == "Total Bharati") {
        // The two Bharati entries take the quantity as typed in the first unit.
        q = qty;
        if (!askNum(row, col, "Enter quantity in " + u.unit, q, "99999999.999")) return false;
    } else if (kind == "Second Unit" || kind == "Third Unit") {
        const bool second = kind == "Second Unit";
        const double factor = second ? u.secondFactor : u.thirdFactor;
        // A zero factor means the item has no such unit, so the entry is refused. Otherwise, for
        // example, 5 second units of factor 12 give 60.
        if (factor <= 0) {
            kit::refuse("Unit not defined for the item");
            return false;
        }
        double entered = 0;
        if (!askNum(row, col, "Enter quantity in " + (second ? u.second : u.third), entered, "99999999.999"))
            return false;
        q = areas::round(entered * factor, dec);
    } else if (kind == "Mixed Unit") {
        double units2 = 0, rest = 0;
        // The entry starts from the current qty split into its parts, so the fields open on the
        // present figures.
        splitMixed(qty, u.secondFactor, units2, rest);
        if (!askNum(row, col, "Enter quantity in " + u.second, units2, "99999999") ||
            !askNum(row, col + 12, "Enter quantity in " + u.unit, rest, "99999999.999"))
            return false;
        q = areas::round(mixedQuantity(units2, rest, u.secondFactor), dec);
    } else if (kind == "Size dtl(CUB)" || kind == "Size dtl(SQR)") {
        const bool cubic = kind == "Size dtl(CUB)";
        // The first character of M_SIZE selects the size unit, and an empty value means '0'.
        const char sizeUnit = M_SIZE.text().empty() ? '0' : M_SIZE.text()[0];
        // The count starts at 1, so a single piece can simply be accepted.
        double l = 0, w = 0, h = 0, n = 1;
        WARN(23, "Enter size details");
        if (!askNum(row, col, "Enter size details", l, "99999.99") ||
            !askNum(row, col + 9, "Enter size details", w, "99999.99") ||
            (cubic && !askNum(row, col + 18, "Enter size details", h, "99999.99")) ||
            !askNum(row, col + 27, "Enter size details", n, "99999"))
            return false;
        q = sizeQuantity(sizeUnit, cubic, l, w, h, n, dec);
        // Unit '0' keeps 2 decimals in the details and other units keep whole numbers. A square
        // size leaves 5 blanks where the height goes, so the text is always 20 characters.
        const int d = sizeUnit == '0' ? 2 : 0;
        details = num5(l, d) + num5(w, d) + (cubic ? num5(h, d) : std::string(5, ' ')) + num5(n, 0);
    } else if (kind == "Weight") {
        double gross = 0, tare = 0, less = 0;
        if (!askNum(row, col, "Enter gross weight", gross, "9999999.999") ||
            !askNum(row, col + 12, "Enter tare weight", tare, "9999999.999") ||
            !askNum(row, col + 24, "Enter other less weight", less, "9999999.999"))
            return false;
        // The net weight is gross less tare less other weight; the details keep all three as
        // 10-wide figures.
        q = areas::round(gross - tare - less, dec);
        details = MAKESTR(gross, 10, 3) + MAKESTR(tare, 10, 3) + MAKESTR(less, 10, 3);
    } else if (kind == "Gross Amount") {
        const double rate = line::MBPE.number();
        // A zero rate cannot turn an amount into a quantity, so the entry is refused.
        if (rate <= 0) {
            kit::refuse("Rate of item is zero,gross amount can't give quantity");
            return false;
        }
        double amount = 0;
        if (!askNum(row, col, "Enter gross amount", amount, "9999999999.99")) return false;
        double t = 0, s = 0;
        {
            areas::Keep keep;
            if (keep.select("master")) {
                xb::dbSetOrder(1);
                // t and s are the MTR rates of the line's two tax heads in master; a head that is
                // not found leaves its rate at 0.
                if (xb::dbSeek(Value::str(xb::padr(line::MBTC.text(), 5)), 0)) t = fnum("MTR");
                if (xb::dbSeek(Value::str(xb::padr(line::MBTC1.text(), 5)), 0)) s = fnum("MTR");
            }
        }
        q = grossAmountQuantity(amount, rate, t, s, dec);
    } else if (kind == "Gross Qty %") {
        double pct = 0;
        if (!askNum(row, col, "Enter gross quantity %", pct, "999.99")) return false;
        // The percent applies to the line's first quantity less its second. Example: 2% of 500 is
        // 10.
        const double base = line::MBQY1.number() - line::MBQY2.number();
        q = areas::round(pct * base / 100, dec);
    } else if (kind == "DateTime") {
        std::string inDate, inTime, outDate, outTime;
        for (;;) {
            // Each of these loops asks again until the entry is valid or the operator leaves.
            if (!askTextAt(row, col, "Enter check-in date", inDate, 10)) return false;
            if (!dateText(inDate).empty()) break;
            kit::refuse("Invalid date");
        }
        for (;;) {
            if (!askTextAt(row, col + 11, "Enter check-in time", inTime, 5)) return false;
            if (minutesOf(inTime) >= 0) break;
            kit::refuse("Invalid time");
        }
        for (;;) {
            if (!askTextAt(row + 1, col, "Enter check-out date", outDate, 10)) return false;
            // The yyyymmdd texts compare in date order, so an earlier check-out date is refused.
            if (dateText(outDate).empty() || dateText(outDate) < dateText(inDate)) {
                kit::refuse("Invaild check-out date");
                continue;
            }
            break;
        }
        for (;;) {
            if (!askTextAt(row + 1, col + 11, "Enter check-out time", outTime, 5)) return false;
            char limit[8] = "";
            // checkHour becomes a "hh:00" limit, wrapped at 24. A checkHour of 0 leaves the limit
            // empty, so no extra day is added.
            if (u.checkHour > 0) std::snprintf(limit, sizeof limit, "%02d:00", u.checkHour % 24);
            const int days = hotelDays(dateText(inDate), inTime, dateText(outDate), outTime, u.checkUnit, limit);
            // hotelDays gives -1 for an unreadable time or a check-out that is not after the
            // check-in; the message names which of the two happened.
            if (days < 0) {
                kit::refuse(minutesOf(outTime) < 0 || minutesOf(inTime) < 0 ? "Invalid time" : "Invalid hrs.");
                continue;
            }
            q = days;
            break;
        }
        details = dateText(inDate) + " " + inTime + " " + dateText(outDate) + " " + outTime;
    } else {
        // Pieces or bags one by one: a column of entries. Edition K's bags count each weight times
        // the item's weight factor less the bag's own weight; elsewhere the entries are summed, each
        // a piece of the item's extra unit.
        const bool bags = kind == "Bags Indl.";
        // Thans entry applies in a non-K edition whose MVL begins with "A".
        const bool thans = !editionKUnits() && xb::left(rs::MVL.text(), 1) == "A";
        std::vector<double> weights;
        std::string text;
        // The column takes at most 96 entries. Esc or a zero ends it and keeps what was entered,
        // rather than cancelling the quantity.
        for (int i = 0; i < 96; ++i) {
            double w = 0;
            if (!askNum(row, col, thans ? "Enter mtrs of than" : "Enter weight of bags", w, "999.99") || w == 0) break;
            weights.push_back(w);
            // Each entry is appended to the details as a 6-wide figure.
            text += MAKESTR(w, 6, 2);
        }
        if (bags) {
            const double factor =
                bagWeightFactor(itemNumber("KGFU"), itemNumber("IQU"), xb::alltrim(rs::MVLX.text()) == "T");
            q = bagsQuantity(weights, factor, itemNumber("BWT"),
                             xb::alltrim(productField(line::MBIC.text(), "BAGWT")) == "1");
            // For bags, the line's BED gets the number of bags entered.
            line::MBED.setPublic(Value::str(std::to_string(weights.size())));
        } else {
            q = bagsQuantity(weights, 1, 0, false);
            // The line's extra-unit quantity is the number of pieces, set only when the item has
            // an EXTU unit.
            if (thans && !xb::alltrim(productField(line::MBIC.text(), "EXTU")).empty())
                line::MEXQT.setPublic(Value::num(double(weights.size()), 3));
        }
        q = areas::round(q, dec);
        details = text;
    }
    // qty changes only here, after every entry of the chosen kind has succeeded.
    qty = q;
    static const xb::Var MEQTY{"MEQTY"};
    // MEQTY records which unit the quantity was entered in.
    MEQTY.setPublic(Value::str(choice));
    return true;
}

bool UNIT3(double& rate, std::string_view item, int row, int col) {
    const ItemFacts u = itemFacts(item);
    std::vector<std::string> units = {"First Unit", "Second Unit", "Third Unit"};
    static const xb::Var MERATE{"MERATE"};
    // MERATE remembers the last rate unit picked in the same way HSP does for quantities.
    std::string choice = MERATE.text().empty() ? "0" : MERATE.text();
    if (choice[0] < '0' || size_t(choice[0] - '0') >= units.size()) choice = "0";
    if (!pick(row, col, "Entry unit of sale/purchase rate,To select= &e ", units, choice)) return false;
    double entered = 0;
    // A probe with 1 checks that the unit has a factor before the operator is asked for a rate.
    if (unitRate(item, choice, 1) < 0) {
        kit::refuse("Unit not defined for the item");
        return false;
    }
    // Choice "1" names the second unit, "2" the third, and anything else the item's own unit.
    const std::string unit = choice == "1" ? u.second : choice == "2" ? u.third : u.unit;
    if (!askNum(row, col, "Enter Rate per " + unit, entered, "99999999.99")) return false;
    rate = unitRate(item, choice, entered);
    MERATE.setPublic(Value::str(choice));
    return true;
}

double unitRate(std::string_view item, std::string_view unit, double entered) {
    const ItemFacts u = itemFacts(item);
    // Example: a second-unit factor of 12 with 120 entered gives 10 per first unit; the first unit
    // always has factor 1.
    const double factor = unit == "1" ? u.secondFactor : unit == "2" ? u.thirdFactor : 1;
    if (factor <= 0) return -1;
    return areas::round(entered / factor, 6);
}

double paidRateOfLine(double paid, std::string_view taxHead, double qty, double mrp) {
    // The rate keeps the item's rate decimals, but never fewer than 2.
    const int dec = std::max(itemFacts(line::MBIC.text()).rateDec, 2);
    double pct = 0, less = 0;
    std::string type;
    // Under GST, the rate and tax type come from the line's goods account. Otherwise they come
    // from the master row of taxHead: MTR is the rate, MTR2 the less percent and TAXV the type.
    if (areas::gstSystem()) {
        pct = GETTAXRATE(line::MBGC.text());
        type = GETTAXTYPE(line::MBGC.text());
    } else {
        areas::Keep keep;
        if (keep.select("master")) {
            xb::dbSetOrder(1);
            if (xb::dbSeek(Value::str(xb::padr(std::string(taxHead), 5)), 0))
                pct = fnum("MTR"), less = fnum("MTR2"), type = ftextTrim("TAXV");
        }
    }
    // A zero quantity is passed as 1, so the rate is still worked out instead of returned as paid.
    return taxPaidRate(paid, qty == 0 ? 1 : qty, pct, less, type, mrp, dec);
}

bool TAXPAID(double& rate, std::string_view taxHead, double qty, double mrp) {
    // Only edition A (MVL exactly "A" after trimming) offers the list-based rates. Other editions
    // go straight to the paid rate, without a picker.
    const bool editionA = xb::alltrim(rs::MVL.text()) == "A";
    std::vector<std::string> kinds = {"GSTPaidRate"};
    if (editionA) kinds.insert(kinds.end(), {"Sale-Price1", "Sale-Price2", "ListPrice", "M.R.P.", "CostPrice"});
    std::string choice = "0";
    if (kinds.size() > 1 && !pick(22, 10, "Pickup rate type,To select= &e ", kinds, choice)) return false;
    const int dec = std::max(itemFacts(line::MBIC.text()).rateDec, 2);
    if (choice == "0") {
        double paid = 0;
        if (!askNum(22, 10, "Enter paid rate", paid, "99999999.99")) return false;
        rate = paidRateOfLine(paid, taxHead, qty, mrp);
        return true;
    }
    // The table is indexed by the choice digit and matches the order of kinds after "GSTPaidRate".
    static const char* const kFields[] = {"", "IPE1", "IPE1A", "IPE3", "MRP", "IPE2"};
    double price = 0;
    {
        areas::Keep keep;
        if (keep.select("product")) {
            xb::dbSetOrder(1);
            if (xb::dbSeek(Value::str(xb::padr(line::MBIC.text(), 5)), 0)) price = fnum(kFields[choice[0] - '0']);
        }
    }
    double diff = 0;
    if (!askNum(22, 10, "Enter difference in %", diff, "999.99")) return false;
    // Example: a price of 200 with a difference of -10% gives 180.
    rate = areas::round(price * (1 + diff / 100), dec);
    return true;
}

namespace {

// Arguments: 0 the quantity, 1 the details, 2 and 3 the row and col, with 20 and 10 given to num
// as fallbacks.
Value unit5Proc(xb::Args& a) {
    double q = a.num(0);
    std::string d = a.text(1);
    const bool ok = UNIT5(q, d, int(a.num(2, 20)), int(a.num(3, 10)));
    if (ok) {
        // Arguments are written back only on success, with the quantity kept to 3 decimals.
        a[0] = Value::num(q, 3);
        a[1] = Value::str(d);
    }
    return Value::logic(ok);
}
Value unit3Proc(xb::Args& a) {
    double r = a.num(0);
    const bool ok = UNIT3(r, a.text(1), int(a.num(2, 20)), int(a.num(3, 10)));
    // The rate is written back only on success, kept to 6 decimals.
    if (ok) a[0] = Value::num(r, 6);
    return Value::logic(ok);
}
Value taxpaidProc(xb::Args& a) {
    double r = a.num(0);
    // Arguments: 0 the rate, 1 the tax head, 2 the quantity, 3 the MRP.
    const bool ok = TAXPAID(r, a.text(1), a.num(2), a.num(3));
    if (ok) a[0] = Value::num(r, 6);
    return Value::logic(ok);
}

// Each entry gives the procedure name under which the wrapper is reached.
const xb::ProcDef kUnitsProcDefs[] = {{"UNIT5", unit5Proc, xb::PROC_NOT_FROM_TEXT},
                                      {"UNIT3", unit3Proc, xb::PROC_NOT_FROM_TEXT},
                                      {"TAXPAID", taxpaidProc, xb::PROC_NOT_FROM_TEXT}};

}  // namespace

const xb::ProcTable kUnitsProcs = kUnitsProcDefs;

}  // namespace kx
