// The round-off of a sale's total to whole rupees, as the bill is saved with it.
#pragma once

namespace kx {

// Whether a sale's total is rounded to whole rupees (the firm's round-off setting M_RO, the series
// type, the edition and variant). While the edition "K" engine saves (KEngineRun), every sale whose
// round-off kind is "0", "3" or blank and whose sale kind is below "4" is rounded, whatever the
// variant.
bool saleRoundsOff();
// Whether the firm runs edition "K" (edition letter MVL "K").
bool editionKEngine();
// The edition "K" engine of the back office (KTBILL, PKTBILL and the recalculation of edition "K")
// for a scope: saves round sales to whole rupees as above and take no freed record for a purchase
// line. Saving from the entry screens keeps the rules of the sale and purchase entry.
class KEngineRun {
public:
    KEngineRun();
    ~KEngineRun();
    KEngineRun(const KEngineRun&) = delete;
    KEngineRun& operator=(const KEngineRun&) = delete;
    static bool running();

private:
    bool was_;
};
// The round-off of a total: the whole-rupee total less the exact one.
double saleRoundOff(double total);

}  // namespace kx
