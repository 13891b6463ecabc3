#include "sales/lines.h"

namespace kx {

double lineAmount(double, double, double, std::string_view, double, double) { return 0; }
void AITEMCALC() {}
void KITEM() {}
double itemRateFor(std::string_view, std::string_view, std::string_view) { return 0; }
std::string goodsHeadFor(std::string_view, std::string_view) { return {}; }
void SALETAX() {}
bool GST_HSN(std::string_view, std::string&, std::string_view) { return true; }
bool STOCKCH(std::string_view, double, std::string_view, std::string_view) { return false; }
bool MASTRATE() { return false; }
double CALCEXPR(std::string_view, double, double, double, double) { return 0; }
bool KLINE(uint32_t) { return false; }
bool linesFinishCheck() { return true; }

namespace {
const xb::ProcDef kProcs[] = {{"KITEM", nullptr}};
}
const xb::ProcTable kLinesProcs = std::span<const xb::ProcDef>(kProcs, 0);

}  // namespace kx
