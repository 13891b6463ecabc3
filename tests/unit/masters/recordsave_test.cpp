// Whether a figure fits its field, asked before the first write of a save: each field of the
// table names itself in the refusal, and the caller's area is kept.
#include <gtest/gtest.h>

#include <string>

#include "masters/recordsave.h"
#include "runtime/dbf/dbf.h"
#include "support/demo_firm.h"
#include "support/tables.h"

namespace {

using xb::Value;

class FigureFits : public kxtest::DemoFirm {};

// The figures of a bill line, a bill's invoice amount (INV_AMT, carried by P_AMT) and total, a
// voucher amount, a stock quantity and cost and a running balance, each at the largest value its
// field holds and just beyond it.
TEST_F(FigureFits, AFigureTooLargeForItsFieldIsRefusedByName) {
    const struct {
        const char *table, *field;
        double fits, tooLarge;
    } cases[] = {
        {"tbill", "BAT", 9899999999.90, 99999999.999 * 1250},  // a line of the largest quantity
        {"nara3", "P_AMT", 9999999999.99, 9899999999.90 * 1.18}, {"btemp", "BTOT", -999999999.99, -1000000000.00},
        {"trans", "TAT", 9999999999.99, 10000000000.00},         {"trans2", "DQY", 99999999.999, 100000000.00},
        {"trans2", "GPE", 9999999.9999, 999999999.99},  // the largest cost a stock line asks
        {"master", "MCB", -999999999.99, -999999999.995},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.table) + "." + c.field);
        const std::string alias = std::string("F") + c.table;
        if (xb::areaOf(alias) == 0) kxtest::createTable(firm, alias, kxtest::tableFields(c.table), {});
        xb::dbSelectArea("sysfirm");
        const int here = xb::currentArea();
        EXPECT_EQ(kx::fitRefusal(alias, {{c.field, Value::num(c.fits)}}), "");
        EXPECT_EQ(kx::fitRefusal(alias, {{c.field, Value::num(c.tooLarge)}}),
                  std::string("Figure too large for ") + c.field + ": nothing saved");
        EXPECT_EQ(xb::currentArea(), here);
    }
    // A table that is not open has nothing to refuse.
    EXPECT_EQ(kx::fitRefusal("NOTOPEN", {{"BAT", Value::num(1e20)}}), "");
}

}  // namespace
