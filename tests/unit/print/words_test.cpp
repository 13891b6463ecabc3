// Amount in words, text pieces, graphic codes and letter removal.
#include <gtest/gtest.h>

#include "core/dates_text.h"
#include "core/runstate_firm.h"
#include "print/procs.h"
#include "print/words.h"
#include "runtime/expr/expr.h"
#include "runtime/runtime.h"
#include "runtime/value/value.h"
#include "runtime/vars/memvar.h"

namespace {

class Words : public ::testing::Test {
protected:
    // The runtime is started before the print procedures are registered, so that evalText can find
    // WORD0 and STRBREAK by name. ENG() runs before every test.
    void SetUp() override {
        xb::initRuntime();
        kx::registerPrintProcs();
        kx::ENG();
    }
    // Memory variables are cleared after each test, so the publics declared here (ZDI, PCONTROL)
    // do not carry over into the next test.
    void TearDown() override { xb::clearMemvars(); }
};

// The cases fix the grouping. 1234567.89 reads as 12 lacs, 34 thousand and 567, with paise 89
// taken from the two decimals. A negative amount is read by its size, and an amount under one
// rupee starts at " AND PAISE". Every result opens with a blank and ends with " ONLY".
TEST_F(Words, AmountsInWords) {
    const struct {
        double amount;
        const char* words;
    } cases[] = {
        {1234567.89, " TWELVE LACS THIRTY FOUR THOUSAND FIVE HUNDRED SIXTY SEVEN AND PAISE EIGHTY NINE ONLY"},
        {14, " FORTEEN ONLY"},
        {20, " TWENTY ONLY"},
        {90.5, " NINETY AND PAISE FIFTY ONLY"},
        {-250, " TWO HUNDRED FIFTY ONLY"},
        {0.07, " AND PAISE SEVEN ONLY"},
        {990000000, " NINETY NINE CRORES ONLY"},
        {1234567890.12,
         " ONE HUNDRED TWENTY THREE CRORES FORTY FIVE LACS SIXTY SEVEN THOUSAND EIGHT HUNDRED NINETY AND PAISE "
         "TWELVE ONLY"},
        {9999999999.99,
         " NINE HUNDRED NINETY NINE CRORES NINETY NINE LACS NINETY NINE THOUSAND NINE HUNDRED NINETY NINE AND PAISE "
         "NINETY NINE ONLY"},
    };
    for (const auto& c : cases) {
        // The text starts as "old", so each check proves that WORD0 replaces the text rather than
        // adding to it.
        std::string w = "old";
        kx::WORD0(w, c.amount);
        EXPECT_EQ(w, c.words) << c.amount;
    }
    // Zero gives no words, and the target keeps what it held before.
    std::string w = "kept";
    kx::WORD0(w, 0);
    EXPECT_EQ(w, "kept");
    // The @ passes w by reference, so WORD0 writes into the memory variable through the expression
    // engine just as it does from C++.
    EXPECT_EQ(xb::evalText("(w := 'x', WORD0(@w, 14), w)").s(), " FORTEEN ONLY");
}

// Outer blanks are dropped, and each piece ends at the last blank or comma within the width. A run
// with neither is cut hard at the width: "ABCDEFGHIJ" at 4 gives ABCD, EFGH and IJ. Empty text
// gives no pieces.
TEST_F(Words, StrbreakCutsAfterTheLastBlankOrComma) {
    EXPECT_EQ(kx::strBreak("  ONE TWO,THREE FOUR  ", 9), (std::vector<std::string>{"ONE TWO", "THREE", "FOUR"}));
    EXPECT_EQ(kx::strBreak("ABCDEFGHIJ", 4), (std::vector<std::string>{"ABCD", "EFGH", "IJ"}));
    EXPECT_EQ(kx::strBreak("", 4), std::vector<std::string>{});
    // Into QN0.. by reference; the slots not reached become empty.
    xb::Value r = xb::evalText(
        "(QN0 := 'x', QN1 := 'x', QN2 := 'x', STRBREAK('RAM NAGAR, MAIN ROAD', 10, @QN0, @QN1, @QN2), "
        "QN0 + '|' + QN1 + '|' + QN2)");
    // The text fills only two pieces, so QN2 is emptied, which leaves the trailing '|'.
    EXPECT_EQ(r.s(), "RAM NAGAR|MAIN ROAD|");
}

// ZDI is declared as a public before any code is looked up.
TEST_F(Words, GraphicCodes) {
    xb::declarePublic("ZDI", xb::Value::str("C:\\KX"));
    EXPECT_EQ(kx::GETHBCHAR("Y179"), "\x1bQ\x1b");
    EXPECT_EQ(kx::GETHBCHAR("Y197"), "\x1bY\x1b");
    EXPECT_EQ(kx::GETHBCHAR("Y217"), "\x1bZ\x1b");
    EXPECT_EQ(kx::GETHBCHAR("Y218"), "\x1b[\x1b");
    EXPECT_EQ(kx::GETHBCHAR("Y222"),
              "\x1b\x1b"
              "b");
    EXPECT_EQ(kx::GETHBCHAR("Y223"),
              "\x1b\x1b"
              "c");
    // For Y225 only the first three characters and the last one are pinned.
    EXPECT_EQ(kx::GETHBCHAR("Y225").substr(0, 3), "\x1b\x1b`");
    EXPECT_EQ(kx::GETHBCHAR("Y225").back(), '\\');
    // A code from outside the listed set gives a single blank.
    EXPECT_EQ(kx::GETHBCHAR("Y181"), " ");
}

// With PCONTROL "0", LREMOVE leaves the text alone.
TEST_F(Words, LremoveOnlyInCsv) {
    xb::declarePublic("PCONTROL", xb::Value::str("0"));
    std::string t = "Rs. 100";
    kx::LREMOVE(t, "r");
    EXPECT_EQ(t, "Rs. 100");
    // The public declared above is changed through kx::rs::PCONTROL. With "2", a lower-case "r"
    // also blanks the "R", and the length is kept: "Rs. 100" becomes " s. 100".
    kx::rs::PCONTROL.set(xb::Value::str("2"));
    kx::LREMOVE(t, "r");
    EXPECT_EQ(t, " s. 100");
}

}  // namespace
