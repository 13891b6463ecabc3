// A small firm of sale bills for the selection tests: goods heads with their tax groups, parties of
// each registration type, items, and sale headers with their lines.
#pragma once

#include <string>
#include <vector>

#include "runtime/dbf/dbf.h"
#include "runtime/value/dates.h"
#include "select/procs.h"
#include "unit/core/tax/tax_fixture.h"

namespace seltest {

using xb::Value;

struct Line {
    const char* head;  // goods head
    double tax;        // IGST of the line
    const char* item = "I0001";
};

class SalesFirm : public taxtest::TaxTest {
protected:
    void SetUp() override {
        TaxTest::SetUp();
        kx::registerSelectProcs();
        xb::assignMemvar("DATE1", Value::date(xb::dateEncode(2024, 4, 1)));
        xb::assignMemvar("DATE2", Value::date(xb::dateEncode(2025, 3, 31)));
        for (const char* v : {"DR_1", "DR_2", "SAL_F", "GST_SEC"}) set(v, "");
        goodsHead("G0001", "1", "I0018");  // taxed, group "0"
        goodsHead("G0007", "1", "X0000");  // exempt, group "7"
        taxHead("I0018", 18, "0", "0");
        taxHead("X0000", 0, "0", "7");
        makeTable("btemp");
        makeTable("bills");
        sel("product");
        addRow({{"IIC", Value::str("I0001")}, {"PBASE", Value::str("0")}});
        addRow({{"IIC", Value::str("ADV01")}, {"PBASE", Value::str("5")}});
        addRow({{"IIC", Value::str("o0000")}, {"PBASE", Value::str("0")}});
    }
    static void party(const char* code, const char* type, const char* gstinDate) {
        sel("master");
        addRow({{"MCE", Value::str(code)}, {"PVAT", Value::str(type)}, {"GSTNDT", Value::str(gstinDate)}});
    }
    // A sale bill; returns its record number in btemp.
    static uint32_t bill(const char* bbn, const char* date, const char* partyCode, const char* docType, double total,
                         const std::vector<Line>& lines, const char* supply = "1", const char* ref = "") {
        sel("btemp");
        EXPECT_TRUE(xb::dbAppend());
        xb::fieldPut("BBN", Value::str(bbn));
        xb::fieldPut("BDE", Value::str(date));
        xb::fieldPut("BSC", Value::str(partyCode));
        xb::fieldPut("DOCTYPE", Value::str(docType));
        xb::fieldPut("BTOT", Value::num(total, 2));
        xb::fieldPut("SUPLTYPE", Value::str(supply));
        xb::fieldPut("REF_INV", Value::str(ref));
        xb::dbCommit();
        const uint32_t rec = xb::recNo();
        xb::dbUnlock();
        sel("bills");
        for (const Line& l : lines)
            addRow({{"BBN", Value::str(bbn)},
                    {"BGC", Value::str(l.head)},
                    {"BIC", Value::str(l.item)},
                    {"IGST", Value::num(l.tax, 2)}});
        return rec;
    }
};

}  // namespace seltest
