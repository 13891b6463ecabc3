// The table set of bill entry opened for a while.
#include "billing/billset.h"

#include "billing/saving.h"
#include "billing/tablesets.h"
#include "masters/chargeheads.h"
#include "runtime/dbf/dbf.h"

namespace kx {

BillSetOpen::BillSetOpen(bool purchase) {
    // Marks areas 1 to 250 that already hold an alias, so the destructor closes only the areas
    // opened after this point.
    for (int a = 1; a <= kAreas; ++a) used_[a] = !xb::aliasName(a).empty();
    for (const xb::Var* v : {&rs::SBBN, &rs::FONCE, &rs::FBBN, &rs::ITEMR})
        if (v->exists()) kept_.emplace_back(v, v->value());
    const int caller = xb::currentArea();
    // The bill tables are indexed even when opening fails.
    ok_ = purchase ? openPurchaseTables() : openSaleTables();
    indexBillTables();
    xb::dbSelectArea(caller);
}

BillSetOpen::~BillSetOpen() {
    const int caller = xb::currentArea();
    for (int a = 1; a <= kAreas; ++a)
        if (!used_[a] && !xb::aliasName(a).empty()) {
            xb::dbSelectArea(a);
            xb::dbCloseArea();
        }
    for (const auto& [v, value] : kept_) v->set(value);
    xb::dbSelectArea(caller);
}

}  // namespace kx
