// The repeat box over a saved bill: each field in turn, Esc one field back and at the book out,
// a copy count out of range, the refusals before anything is asked, and F8 on the bill's lines in
// the day's list reaching it.
#include <string>
#include <vector>

#include "sales/repeat.h"
#include "sales_fixture.h"

namespace {

using xb::Value;

class RepeatBox : public kxtest::SalesScreen {
protected:
    std::string key;
    void SetUp() override {
        SalesScreen::SetUp();
        if (HasFatalFailure()) return;
        key = saveBill("S0001", "0", {{"00003", 2, 1250}});
        count0 = bills();
    }
    static size_t bills() {
        xb::dbSelectArea("btemp");
        size_t n = 0;
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) ++n;
        return n;
    }
    bool seen(const std::string& text) const {
        for (const auto& s : rec.shots)
            for (int r = 0; r < xb::kRows; ++r)
                if (s.has(r, text)) return true;
        return false;
    }
    void repeat(const std::vector<kxtest::Answer>& script) {
        ASSERT_TRUE(onBill(key));
        EXPECT_TRUE(h.run(script, [] { kx::REPEAT(); })) << h.stoppedAt() << "\n" << h.dump();
        EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    }
    size_t count0 = 0;
};

TEST_F(RepeatBox, CommonThreeCopies) {
    repeat({{"book", "A"}, {"customers: Common", "{Enter}"}, {"copies", "{Ctrl-Y}3{Enter}"}, {"print: no", "N"}});
    EXPECT_TRUE(seen("Bill book:"));
    EXPECT_TRUE(seen("Customers:"));
    EXPECT_TRUE(seen("Press <Y> to print all generated bills "));
    EXPECT_EQ(bills(), count0 + 3);
}

// Esc goes back one field; at the book it leaves with no bill.
TEST_F(RepeatBox, EscGoesBackOneField) {
    repeat({{"book", "A"},
            {"customers: Esc back to the book", "{Esc}"},
            {"book again", "A"},
            {"customers: Common", "{Enter}"},
            {"copies: 0", "{Ctrl-Y}0{Enter}"},
            {"refused", " "},
            {"copies: Esc back to the customers", "{Esc}"},
            {"customers: Esc back to the book", "{Esc}"},
            {"book: Esc leaves", "{Esc}"}});
    EXPECT_TRUE(seen(" Invalid copy no."));
    EXPECT_EQ(bills(), count0);
}

TEST_F(RepeatBox, RefusalsBeforeAndAtTheBook) {
    kx::rs::Z_BIL.set(Value::str("B"));
    repeat({{"book A", "A"}, {"refused", " "}, {"book: Esc", "{Esc}"}});
    EXPECT_TRUE(seen("Bill series not allowed"));
    EXPECT_EQ(bills(), count0);
    kx::rs::Z_BIL.set(Value::str(""));
    kx::rs::Z_ADD.set(Value::str("N"));
    rec.shots.clear();
    repeat({{"refused before anything is asked", " "}});
    EXPECT_TRUE(seen("Un-authorised handling"));
    EXPECT_FALSE(seen("Bill book:"));
    EXPECT_EQ(bills(), count0);
}

// F8 on the lines of a bill in the day's list.
TEST_F(RepeatBox, F8OnTheBillsLines) {
    run({{"billing date", "{Enter}"},
         {"list: F4 on the bill", "{F4}"},
         {"lines: F8", "{F8}"},
         {"book", "A"},
         {"customers: Common", "{Enter}"},
         {"copies", "{Ctrl-Y}2{Enter}"},
         {"print: no", "N"},
         {"lines: Esc", "{Esc}"},
         {"list: Esc", "{Esc}"},
         {"billing date: Esc", "{Esc}"}});
    EXPECT_TRUE(seen("<F8>=Repeat bill"));
    EXPECT_EQ(bills(), count0 + 2);
}

}  // namespace
