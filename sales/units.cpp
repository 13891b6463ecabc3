#include "sales/units.h"

namespace kx {

bool UNIT5(double&, std::string&, int, int) { return false; }
bool UNIT3(double&, std::string_view, int, int) { return false; }
bool TAXPAID(double&, std::string_view, double, double) { return false; }
double sizeQuantity(char, bool, double, double, double, double, int) { return 0; }
double mixedQuantity(double, double, double) { return 0; }
void splitMixed(double, double, double& units, double& rest) { units = rest = 0; }
double grossAmountQuantity(double, double, double, double, int) { return 0; }
int hotelDays(std::string_view, std::string_view, std::string_view, std::string_view, std::string_view,
              std::string_view) {
    return -1;
}
double taxPaidRate(double, double, double, double, std::string_view, double, int) { return 0; }

namespace {
const xb::ProcDef kProcs[] = {{"UNIT5", nullptr}};
}
const xb::ProcTable kUnitsProcs = std::span<const xb::ProcDef>(kProcs, 0);

}  // namespace kx
