// The supplier's invoice number of a new purchase: a number of 0 or less (letters typed into it,
// "DS-901", leave -901) is refused with the field's message and asked again; nothing is saved
// until a number above 0 is given.
#include <string>
#include <vector>

#include "purchase_fixture.h"

namespace {

using kx::fnum;
using xb::Value;

class PurchaseInvoice : public kxtest::PurchaseScreen {};

TEST_F(PurchaseInvoice, ANumberOfZeroOrLessIsAskedAgain) {
    struct Case {
        const char* label;
        std::string typed;
        double kept;
    };
    const Case cases[] = {{"letters and a dash", "DS-901", 901}, {"nothing typed: 0", "", 902}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        rec.shots.clear();
        const std::string again = " " + std::to_string(long(c.kept)) + "{Enter}";
        runModule(module(newPurchase(c.typed, again)));
        EXPECT_TRUE(shown("Invalid invoice no.")) << h.dump();
        xb::dbSelectArea("pbtemp");
        kx::SETORDER("BBN");
        ASSERT_TRUE(xb::dbSeek(Value::str(lastKey()), 0));
        EXPECT_EQ(fnum("BNK"), c.kept);
    }
}

}  // namespace
