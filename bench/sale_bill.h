// The sales bill in hand for the benchmarks that save bills on the demo firm.
#pragma once

#include <string>
#include <string_view>

#include "billing/tablesets.h"
#include "core/runstate.h"
#include "masters/chargeheads.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/dates.h"
#include "runtime/vars/memvar.h"

namespace kxbench {

// The header of a new credit bill in hand for party S0001 in series A, dated by n, its work tables
// (tbill, nara3) emptied.
inline void billHeader(int n) {
    kx::rs::SBBN.set(xb::Value::str("0000000"));
    kx::rs::FONCE.set(xb::Value::num(0));
    kx::rs::CCH.set(xb::Value::str("s"));
    xb::assignMemvar("XCW", xb::Value::str("N"));
    xb::assignMemvar("MBDE", xb::Value::str(xb::dateToDtos(xb::dateEncode(2026, 4, 1) + n % 300)));
    xb::assignMemvar("MBTI", xb::Value::str("A"));
    xb::assignMemvar("MBNK", xb::Value::num(0));
    xb::assignMemvar("MBSC", xb::Value::str("S0001"));
    xb::assignMemvar("MBCE", xb::Value::str("0"));
    xb::assignMemvar("MBTE", xb::Value::str("2"));
    xb::assignMemvar("MEPMTFLAG", xb::Value::str(" "));
    for (const char* t : {"tbill", "nara3"}) {
        xb::dbSelectArea(std::string_view(t));
        xb::dbZap();
    }
}

// The bill in hand: 5 lines and 4 counted bottom rows for party S0001.
inline void fillBill(int n) {
    billHeader(n);
    xb::dbSelectArea(std::string_view("tbill"));
    for (int l = 0; l < 5; ++l) {
        xb::dbAppend();
        xb::fieldPut("ENT", xb::Value::str(std::string("00") + char('1' + l)));
        xb::fieldPut("BIC", xb::Value::str(l % 2 ? "00004" : "00002"));
        xb::fieldPut("BQY", xb::Value::num(1 + l, 3));
        xb::fieldPut("BGC", xb::Value::str("G0002"));
        xb::fieldPut("BAT", xb::Value::num(100.0 * (l + 1) + n % 7, 2));
    }
    xb::dbCommit();
    xb::dbSelectArea(std::string_view("nara3"));
    for (const char* bdc : {"3D", "3F", "3C", "3S"}) {
        xb::dbAppend();
        xb::fieldPut("BBN", xb::Value::str("s0000000"));
        xb::fieldPut("BDC", xb::Value::str(bdc));
        xb::fieldPut("BOA", xb::Value::str("          0"));
        xb::fieldPut("BNET", xb::Value::num(bdc[1] == 'D' ? -12.5 : 45.35, 2));
    }
    xb::dbCommit();
}

}  // namespace kxbench
