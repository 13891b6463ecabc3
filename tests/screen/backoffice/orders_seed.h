// A customer order saved as the order screens save one, for the tests of the order screens.
#pragma once

#include <string>
#include <vector>

#include "backoffice/orders.h"
#include "core/libstate.h"
#include "core/numbering.h"
#include "core/runstate.h"
#include "runtime/value/value.h"

namespace orderstest {

struct SeedLine {
    std::string item;
    double qty = 0, rate = 0;
};

// Saves a customer order of S0001 dated date ("yyyymmdd"), numbered next in the series "A", with
// the lines on the goods account G0002 and the reference line "01"; the refusal, "" when saved.
inline std::string seedCustomerOrder(const std::string& date, const std::vector<SeedLine>& lines,
                                     const std::string& reference = {}) {
    kx::OrderTables t(*kx::orderKind(4));
    kx::OrderEntry e;
    e.pch1 = 4;
    e.party = "S0001";
    e.date = date;
    kx::rs::MFILE.set(xb::Value::str("order"));
    e.number = kx::ADDNUM("A", date, "o");
    if (!reference.empty()) e.texts["01"] = reference;
    for (const SeedLine& s : lines) {
        kx::OrderEntryLine l;
        l.item = s.item;
        l.qty = s.qty;
        l.rate = s.rate;
        l.account = "G0002";
        e.lines.push_back(l);
    }
    return kx::saveOrderEntry(e, false).why;
}

}  // namespace orderstest
