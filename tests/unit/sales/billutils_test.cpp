// The bill-list utilities on the demo firm: long texts in nara1 (write, rewrite, read, an empty
// text, through the procedure by name as the callers reach it) and the finalisation flag.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "billing/tablesets.h"
#include "core/fields.h"
#include "core/runstate_firm.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "runtime/vars/procs.h"
#include "sales/billutils.h"
#include "sales/procs.h"
#include "support/demo_firm.h"

namespace {

using kx::ftext;
using xb::Value;

class BillUtils : public kxtest::DemoFirm {
protected:
    // withSavedBills is set in the constructor, so it is in place before DemoFirm::SetUp runs.
    BillUtils() { withSavedBills = true; }
    void SetUp() override {
        DemoFirm::SetUp();
        // If the firm could not be built, SetUp stops before registering procedures or opening the
        // sale tables.
        if (HasFatalFailure()) return;
        // This registration makes NARA1 reachable by name in the tests below.
        kx::registerSalesProcs();
        std::string why;
        ASSERT_TRUE(kx::openSaleTables(&why)) << why;
    }
    // The live nara1 rows of key as "SUBT:BGC|BOA" in table order.
    static std::vector<std::string> rows(const std::string& key) {
        std::vector<std::string> out;
        xb::dbSelectArea(std::string_view("nara1"));
        // Order 0 walks the rows in record order, and deleted rows are skipped because a rewrite
        // deletes the rows it replaces. A row matches when BBN and BDC joined equal the key.
        xb::dbSetOrder(0);
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (!xb::deleted() && ftext("BBN") + ftext("BDC") == key)
                out.push_back(ftext("SUBT") + ":" + xb::rtrim(ftext("BGC")) + "|" + xb::rtrim(ftext("BOA")));
        return out;
    }
};

TEST_F(BillUtils, LongTextsAreStoredEighteenCharactersARow) {
    const std::string key =
        "s9990001"
        "70";
    const std::string forty = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd";
    ASSERT_EQ(forty.size(), 40u);
    struct Case {
        std::string text;
        std::vector<std::string> rows;
    };
    // Each row holds 18 characters: 6 in BGC and 12 in BOA. The 40-character text gives 18 + 18 +
    // 4 across rows 1 to 3. "Short note" splits after "Short ", which is then right-trimmed. A
    // blank or empty text writes no rows and reads back as "".
    const Case cases[] = {
        {forty, {"1:ABCDEF|GHIJKLMNOPQR", "2:STUVWX|YZ0123456789", "3:abcd|"}},
        {"Short note", {"1:Short|note"}},
        {"   ", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        kx::writeLongText(key, c.text);
        EXPECT_EQ(rows(key), c.rows) << "text \"" << c.text << "\"";
        EXPECT_EQ(kx::readLongText(key), xb::rtrim(c.text));
    }
    // A rewrite leaves no row of the longer text behind, and other keys are untouched.
    kx::writeLongText(key, forty);
    // A second key is written between the two writes to show that rewriting key leaves its rows
    // alone.
    kx::writeLongText("s999000271", "Other key");
    kx::writeLongText(key, "Two");
    EXPECT_EQ(rows(key), std::vector<std::string>{"1:Two|"});
    EXPECT_EQ(kx::readLongText("s999000271"), "Other key");
}

TEST_F(BillUtils, Nara1ByNameReadsIntoTheCallersText) {
    ASSERT_TRUE(xb::findProc("NARA1"));
    const std::string key = "s999000370";
    Value text = Value::str("A note of the bill kept whole");
    xb::ArgList w;
    // The first argument "1" writes the third (by-reference) argument under the key. The loop
    // below passes "0" to read it back into the referenced value.
    w.add(Value::str("1"));
    w.add(Value::str(key));
    w.addRef(text);
    xb::callProc("NARA1", w);
    // A receiving text longer than 10 characters keeps its length; a short one takes the text.
    Value wide = Value::str(std::string(40, ' ')), narrow = Value::str("");
    for (Value* v : {&wide, &narrow}) {
        xb::ArgList r;
        r.add(Value::str("0"));
        r.add(Value::str(key));
        r.addRef(*v);
        xb::callProc("NARA1", r);
    }
    // The 29-character text is padded to the 40 characters the wide receiver already had.
    EXPECT_EQ(wide.s(), xb::padr("A note of the bill kept whole", 40));
    EXPECT_EQ(narrow.s(), "A note of the bill kept whole");
}

TEST_F(BillUtils, OnlyTheAdministratorFinalises) {
    kx::rs::MUCODE.set(Value::str("1"));
    // MUCODE "1" is refused with this text, and "0" gets an empty refusal.
    EXPECT_EQ(kx::finaliseRefusal(), "Only administrator has right to execute this option");
    kx::rs::MUCODE.set(Value::str("0"));
    EXPECT_EQ(kx::finaliseRefusal(), "");
}

TEST_F(BillUtils, TheFinalisationFlagIsSetAndCleared) {
    xb::dbSelectArea(std::string_view("btemp"));
    xb::dbSetOrder(0);
    xb::dbGoTop();
    ASSERT_FALSE(xb::eof()) << "the demo has no sales bill";
    const uint32_t first = xb::recNo();
    xb::dbSkip();
    const uint32_t second = xb::recNo();
    // Only the records listed are touched. Passing false sets O_FLG to "Y" on the first bill, the
    // second stays unchanged, and passing true blanks the flag again.
    kx::setFinalFlag({first}, false);
    xb::dbGoTo(first);
    EXPECT_EQ(ftext("O_FLG"), "Y");
    xb::dbGoTo(second);
    EXPECT_NE(ftext("O_FLG"), "Y");
    kx::setFinalFlag({first}, true);
    xb::dbGoTo(first);
    EXPECT_EQ(xb::rtrim(ftext("O_FLG")), "");
}

// Vouchers moved to another series keep their numbers: every row of a voucher moves; one whose
// number the target series holds already is left and named.
TEST_F(BillUtils, VouchersMoveToAnotherSeriesUnlessTheirNumberIsTaken) {
    xb::dbSelectArea(std::string_view("trans"));
    const std::string day = xb::dateToDtos(xb::today());
    // Each row is appended, committed and unlocked on its own, and its record number is returned.
    const auto row = [&](const char* tvr, const char* ent, const char* series, double number) {
        xb::dbSelectArea(std::string_view("trans"));
        EXPECT_TRUE(xb::dbAppend());
        xb::fieldPut("TVR", Value::str(tvr));
        xb::fieldPut("ENT", Value::str(ent));
        xb::fieldPut("VTYPE", Value::str(series));
        xb::fieldPut("VNO", Value::num(number));
        xb::fieldPut("TDE", Value::str(day));
        xb::fieldPut("TCE", Value::str("ACASH"));
        xb::dbCommit();
        xb::dbUnlock();
        return xb::recNo();
    };
    // T9000001 has two rows (ENT 001 and 002), while only the record of its first row is passed.
    // Both rows still move to W, but T9000002 stays in Q because T9000003 already holds W-6.
    const uint32_t five = row("T9000001", "001", "Q", 5);
    row("T9000001", "002", "Q", 5);
    const uint32_t six = row("T9000002", "001", "Q", 6);
    row("T9000003", "001", "W", 6);
    xb::dbSelectArea(std::string_view("trans"));
    const std::vector<std::string> left = kx::moveVouchers({five, six}, "W");
    EXPECT_EQ(left, (std::vector<std::string>{"Voucher no. already exists in series W-6"}));
    std::vector<std::string> got;
    xb::dbSelectArea(std::string_view("trans"));
    xb::dbSetOrder(0);
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (!xb::deleted() && ftext("TVR").substr(0, 2) == "T9")
            got.push_back(ftext("TVR") + " " + xb::alltrim(ftext("VTYPE")));
    EXPECT_EQ(got, (std::vector<std::string>{"T9000001 W", "T9000001 W", "T9000002 Q", "T9000003 W"}));
}

}  // namespace
