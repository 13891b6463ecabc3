#include "sales/header.h"

#include "core/runstate.h"

namespace kx {

bool SALEHEAD() { return false; }
bool WEIGHING() { return false; }
bool SALEAUTO() { return false; }
bool SALECONT() { return false; }
bool SALEHOTL() { return false; }

bool billHeader() {
    const std::string code = rs::MFCODE.text();
    const char b = code.empty() ? ' ' : code[0];
    switch (b) {
        case 'f': return WEIGHING();
        case 'g': return SALEAUTO();
        case 'i': return SALECONT();
        case 'd': return SALEHOTL();
        default: return SALEHEAD();
    }
}

bool QWARN(std::string& answer, std::string_view, std::string_view) {
    answer = "Y";
    return true;
}
void QPHRASE(std::string&) {}

std::string billDateRefusal(std::string_view) { return {}; }
std::string partyRefusal(std::string_view) { return {}; }
std::string seriesRefusal(std::string_view, std::string_view) { return {}; }
std::string billNumberRefusal(std::string_view, double, std::string_view) { return {}; }
std::string tcsRefusal(std::string_view, std::string_view) { return {}; }
bool conversionFigure(double entered, double& stored) {
    if (entered < 0) return false;
    stored = entered == 0 ? 1 : entered;
    return true;
}
SupplyPlace supplyPlaceOf(std::string_view) { return {"L", "0"}; }
std::string netWeightText(double, double) { return {}; }

namespace {
const xb::ProcDef kProcs[] = {{"SALEHEAD", nullptr}};
}
const xb::ProcTable kHeaderProcs = std::span<const xb::ProcDef>(kProcs, 0);

}  // namespace kx
