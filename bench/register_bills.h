// The bills the register benchmarks print: 100,000 two-line bills of one month (May) on the demo
// firm, written straight into the firm's sale tables with their indexes rebuilt, and the demo
// register formats installed; made once a run.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "print/section.h"
#include "reports/register.h"
#include "runtime/dbf/dbf.h"
#include "runtime/sys/paths.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "tools/dorvu/registerdata.h"

#include "demo_firm.h"

namespace kxbench {

using xb::Value;
// Also the divisor that spreads the bills' dates over days 1 to 28 of May.
inline constexpr int kRegisterBills = 100000;

// Fills the firm's bill tables with the month's bills (written without their indexes, which are
// then rebuilt) and installs the register formats; once.
inline bool registerBills(std::string& why) {
    // 0 means not tried, 1 made, 2 failed. It is set to 2 before any work, so only one attempt is
    // made per run and any early return leaves it failed; later calls answer from it and leave why
    // untouched.
    static int state = 0;
    if (state) return state == 1;
    state = 2;
    if (!demoFirm(why)) return false;
    // The trimmed firm folder, prefixed to every table and index name below.
    const std::string x = xb::alltrim(kx::rs::XDI.text());
    dorvu::installRegisterFormats(xb::hostPath(x, true), true);
    struct Table {
        const char* name;
        std::vector<const char*> indexes;
    };
    // Each form table is opened under the alias "B" plus its name, its same-named index is set and
    // rebuilt, and then the table is closed.
    for (const char* f : {"crforms", "chforms", "cvforms"}) {
        xb::dbSelectArea(0);
        if (!xb::dbUseArea(true, x + "\\" + f, std::string("B") + f, 0)) {
            why = std::string("cannot open ") + f;
            return false;
        }
        xb::dbSetIndex(x + "\\" + f);
        xb::dbReindex();
        xb::dbCloseArea();
    }
    for (const Table& t : {Table{"btemp", {"bde", "bbn1", "bsc"}}, Table{"bills", {"bbn", "bic"}}}) {
        // A table that is already open is closed first, so it is opened afresh below without its
        // indexes.
        if (const int a = xb::areaOf(t.name)) {
            xb::dbSelectArea(a);
            xb::dbCloseArea();
        }
        xb::dbSelectArea(0);
        if (!xb::dbUseArea(true, x + "\\" + t.name, t.name, 0)) {
            why = std::string("cannot open ") + t.name;
            return false;
        }
        const bool header = std::string(t.name) == "btemp";
        // The year is the first four characters of DATE1 as dtos.
        const std::string year = xb::dateToDtos(kx::rs::DATE1.value().j()).substr(0, 4);
        for (int n = 1; n <= kRegisterBills; ++n) {
            char key[16], bde[16];
            std::snprintf(key, sizeof key, "%07d", n);
            // Day = 1 + (n-1)*28/100000: bill 1 gets 01, bill 3573 gets 02 and bill 100000 gets
            // 28.
            std::snprintf(bde, sizeof bde, "%s05%02d", year.c_str(), 1 + (n - 1) * 28 / kRegisterBills);
            // Every third bill is interstate: party S0002, supply type 1, tax group G0001 and IGST
            // in full; the rest split the tax into equal CGST and SGST.
            const bool inter = n % 3 == 0;
            if (header) {
                xb::dbAppend();
                xb::fieldPut("BBN", Value::str(key));
                xb::fieldPut("BTI", Value::str("A"));
                xb::fieldPut("BNK", Value::num(n));
                xb::fieldPut("BDE", Value::str(bde));
                xb::fieldPut("BSC", Value::str(inter ? "S0002" : "S0001"));
                xb::fieldPut("BCE", Value::str("0"));
                xb::fieldPut("SUPLTYPE", Value::str(inter ? "1" : "0"));
                // 4425 = 2500 + 1250 of line amounts plus 450 + 225 of tax.
                xb::fieldPut("BTOT", Value::num(4425, 2));
                continue;
            }
            for (int l = 0; l < 2; ++l) {
                xb::dbAppend();
                xb::fieldPut("BBN", Value::str(key));
                xb::fieldPut("ENT", Value::str(l ? "002" : "001"));
                xb::fieldPut("BIC", Value::str(l ? "00004" : "00003"));
                xb::fieldPut("BGC", Value::str(inter ? "G0001" : "G0002"));
                xb::fieldPut("BQY", Value::num(2 - l, 3));
                xb::fieldPut("BAT", Value::num(l ? 1250 : 2500, 2));
                const double tax = l ? 225 : 450;
                xb::fieldPut(inter ? "IGST" : "CGST", Value::num(inter ? tax : tax / 2, 2));
                if (!inter) xb::fieldPut("SGST", Value::num(tax / 2, 2));
            }
        }
        // Indexes are attached only after all rows are appended, then rebuilt in one pass.
        for (const char* i : t.indexes) xb::dbSetIndex(x + "\\" + i);
        xb::dbReindex();
        xb::dbCloseArea();
    }
    kx::declarePrintRunState();
    kx::rs::F_ASKPRN.set(Value::str("0"));
    kx::rs::PRNTYPE.set(Value::str("0"));
    kx::rs::O_PRG.set(Value::str(" "));
    // Reached only when every form table and bill table was made.
    state = 1;
    return true;
}

// The 1st to the 31st of May of the bills' year, which covers all their dates.
inline kx::reg::GatherOptions registerMonth() {
    kx::reg::GatherOptions g;
    const std::string year = xb::dateToDtos(kx::rs::DATE1.value().j()).substr(0, 4);
    g.from = year + "0501";
    g.to = year + "0531";
    return g;
}

}  // namespace kxbench
