// The item list's line on the demo firm: the Stock column is the item's balance from its day and
// month totals, in the item's quantity decimals.
#include <string>
#include <vector>

#include "billing/posting.h"
#include "core/dates_text.h"
#include "core/fields.h"
#include "core/locking.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "support/demo_firm.h"
#include "ui/browse.h"

namespace {

using xb::Value;

class ItemList : public kxtest::DemoFirm {
protected:
    void SetUp() override {
        DemoFirm::SetUp();
        if (HasFatalFailure()) return;
        for (const char* t : {"stock1", "stock2", "product"}) open(t);
    }
    // The Stock column (the text after the last separator) of the item's line.
    std::string stockColumn(const char* item) {
        xb::dbSelectArea(std::string_view("product"));
        xb::dbSetOrder(1);
        EXPECT_TRUE(xb::dbSeek(Value::str(item), 0)) << item;
        const kx::ViewLine l = kx::HVIEW1("2");
        EXPECT_EQ(l.seps.size(), 3u) << l.text;
        return l.seps.empty() ? l.text : l.text.substr(size_t(l.seps.back()) + 1);
    }
    void setDecimals(const char* item, int decimals) {
        xb::dbSelectArea(std::string_view("product"));
        xb::dbSetOrder(1);
        ASSERT_TRUE(xb::dbSeek(Value::str(item), 0));
        kx::RECLOCK();
        xb::fieldPut("NODC", Value::num(decimals));
        xb::dbCommit();
        kx::UN_LOCK();
    }
    // What the item's month totals of bills and stock vouchers hold: quantities in less out.
    static double monthTotals(const std::string& item) {
        xb::dbSelectArea(std::string_view("stock2"));
        double q = 0;
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip(1))
            if (kx::ftext("CDE") == item && (kx::ftext("CTE") == "0" || kx::ftext("CTE") == "1"))
                q += kx::fnum("CRAT") - kx::fnum("DRAT");
        return q;
    }
};

TEST_F(ItemList, TheStockColumnIsTheItemsBalanceInItsDecimals) {
    // The demo's bills of item 00001 are dated before today: its line shows what they moved.
    const double demo = monthTotals("00001");
    setDecimals("00001", 3);
    EXPECT_EQ(stockColumn("00001"), kx::MAKESTR(demo, 13, 3));
    // A stock-voucher receipt of 71 and a sale of 7.5 today move it by 63.5.
    const std::string today = xb::dateToDtos(xb::today());
    kx::RP1("0", "1",
            "00001"
            "00001",
            today, 71, 0, "C");
    kx::RP1("0", "0",
            "00001"
            "G0002",
            today, -7.5, 0, "C");
    for (const int decimals : {3, 2, 0}) {
        SCOPED_TRACE(decimals);
        setDecimals("00001", decimals);
        EXPECT_EQ(stockColumn("00001"), kx::MAKESTR(demo + 63.5, 13, decimals));
    }
    // The list's area and record are left as they were.
    EXPECT_EQ(xb::upper(xb::aliasName()), "PRODUCT");
    EXPECT_EQ(kx::ftextTrim("IIC"), "00001");
}

}  // namespace
