#include "sales/units.h"

#include <cmath>
#include <string>

#include "core/formulas_areas.h"
#include "runtime/value/strings.h"
#include "runtime/value/value.h"

namespace kx {

bool UNIT5(double&, std::string&, int, int) { return false; }
bool UNIT3(double&, std::string_view, int, int) { return false; }
bool TAXPAID(double&, std::string_view, double, double) { return false; }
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
    return areas::round(q * count, dec);
}

double mixedQuantity(double units, double rest, double factor) { return units * factor + rest; }

void splitMixed(double qty, double factor, double& units, double& rest) {
    if (factor <= 0) {
        units = 0, rest = qty;
        return;
    }
    units = std::floor(qty / factor);
    rest = areas::round(qty - units * factor, 6);
    if (areas::countsAsZero(rest - factor)) units += 1, rest = 0;
}

double grossAmountQuantity(double amount, double rate, double t, double s, int dec) {
    const double per = rate * (1 + t / 100 + t * s / 10000);
    return per == 0 ? 0 : areas::round(amount / per, dec);
}

namespace {
// Minutes of "hh:mm" (also "hhmm"); -1 when not a time of day.
int minutesOf(std::string_view t) {
    std::string d;
    for (char c : t)
        if (c >= '0' && c <= '9') d += c;
    if (d.size() != 4) return -1;
    const int h = std::stoi(d.substr(0, 2)), m = std::stoi(d.substr(2, 2));
    return h > 23 || m > 59 ? -1 : h * 60 + m;
}
}  // namespace

int hotelDays(std::string_view inDate, std::string_view inTime, std::string_view outDate, std::string_view outTime,
              std::string_view checkUnit, std::string_view checkTime) {
    const int32_t in = xb::dateFromDtos(inDate), out = xb::dateFromDtos(outDate);
    const int inMin = minutesOf(inTime), outMin = minutesOf(outTime);
    if (in == 0 || out == 0 || inMin < 0 || outMin < 0) return -1;
    const long minutes = long(out - in) * 24 * 60 + outMin - inMin;
    if (minutes <= 0) return -1;
    int days = int(minutes / (24 * 60));
    if (minutes % (24 * 60) > 0) ++days;
    const int limit = minutesOf(checkTime);
    if (xb::alltrim(std::string(checkUnit)) == "1" && limit >= 0 && outMin > limit) ++days;
    return days;
}

double taxPaidRate(double paid, double qty, double ratePct, double lessPct, std::string_view taxType, double mrp,
                   int dec) {
    if (qty == 0) return paid;
    const std::string t = xb::alltrim(std::string(taxType));
    const double base = t == "1" || t == "2" ? mrp * qty : qty * paid * 100 / (100 + ratePct);
    const double tax = areas::round(base * ratePct * (1 - lessPct / 100) / 100, 2);
    return areas::round((paid * qty - tax) / qty, dec);
}

namespace {
const xb::ProcDef kProcs[] = {{"UNIT5", nullptr}};
}
const xb::ProcTable kUnitsProcs = std::span<const xb::ProcDef>(kProcs, 0);

}  // namespace kx
