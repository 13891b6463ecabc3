// The portal's IRN answer imported: a bill matched with its series gets the acknowledgement too,
// one matched by its number alone the IRN and date, an unmatched number is listed, the heading is
// skipped, and importing twice leaves the same rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "print/einvoice_irn.h"
#include "returns/einvoice_files.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "support/demo_sales.h"

namespace {

using xb::Value;

class IrnImport : public kxtest::DemoSales {
protected:
    std::string slash(int n) const { return (n < 10 ? "0" : "") + std::to_string(n) + "/04/" + std::to_string(year); }
};

TEST_F(IrnImport, BillsMatchedWithAndWithoutTheirSeries) {
    const std::string a(64, 'a'), b(64, 'b'), c(64, 'c');
    const std::string csv =
        "\"Sl\",\"IRN\",\"Ack No\",\"Ack Date\",\"Doc No\",\"Doc Typ\",\"Doc Date\"\r\n"
        "\"1\",\"" +
        a + "\",\"112010012345678\",\"2026-04-05 10:11:12\",\"A-1\",\"INV\",\"" + slash(5) + "\"\r\n\"2\",\"" + b +
        "\",\"112010012345679\",\"2026-04-10 09:00:00\",\"2\",\"INV\",\"" + slash(10) + "\"\r\n\"3\",\"" + c +
        "\",\"1\",\"2\",\"A-99\",\"INV\",\"" + slash(10) + "\"\r\n";
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(kx::importIrns(csv), std::vector<std::string>{"A-99"});
        EXPECT_EQ(kx::irnRow(fifth), (std::vector<std::string>{a, day(5), "112010012345678", "2026-04-05 10:11:12"}));
        EXPECT_EQ(kx::irnRow(tenth), (std::vector<std::string>{b, day(10)}));
    }
    // A line of another date matches nothing.
    EXPECT_EQ(kx::importIrns("\"1\",\"" + a + "\",\"1\",\"2\",\"A-1\",\"INV\",\"" + slash(6) + "\"\r\n"),
              std::vector<std::string>{"A-1"});
}

}  // namespace
