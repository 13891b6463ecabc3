// The review screen of the closing stock table on the demo firm (godowns not kept): the edit form,
// Del, the small-balance dialog, the cost details and the second reviewer refused.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/dates_text.h"
#include "core/inuse.h"
#include "print/section.h"
#include "reports/closing.h"
#include "reports/procs.h"
#include "reports/stock_closing.h"
#include "runtime/value/settings.h"
#include "runtime/vars/memvar.h"
#include "screen_harness.h"
#include "select/procs.h"
#include "select/selection.h"
#include "startup/procs.h"
#include "ui_fixture.h"
#include "unit/accounts/stock_fixture.h"

namespace {

using xb::Value;
using Strings = std::vector<std::string>;

class StockReviewScreen : public kxtest::StockSet {
protected:
    void SetUp() override {
        StockSet::SetUp();
        if (HasFatalFailure()) return;
        kx::registerReportsProcs();
        kx::registerSelectProcs();
        kx::declarePrintRunState();
        kx::VR00();
        xb::settings().dateFormat = "dd/mm/yy";
        kx::rs::I_GOD.set(Value::str("N"));
        const std::string file = firm + "\\stock4";
        std::filesystem::remove(xb::hostPath(file + ".dbf"));
        kxtest::createTable(firm, "stock4", kxtest::tableFields("stock4"), {});
        xb::dbCloseArea();
        ASSERT_TRUE(xb::dbUseArea(true, file, "STOCK4", 1));
        date = xb::dateToDtos(xb::dateFromDtos(yearStart) + 29);
        row("00003", 14, 950, "4");
        row("00004", 20, 310, "0");
    }
    void row(const char* item, double qty, double rate, const char* method) {
        add("STOCK4", {{"CFLAG", Value::str("0")},
                       {"CDE", Value::str(item)},
                       {"CDE1", Value::str("00001")},
                       {"DTE", Value::str(date)},
                       {"CRAT", Value::num(qty, 3)},
                       {"DRAT", Value::num(rate, 4)},
                       {"METH", Value::str(method)},
                       {"INAME", Value::str(item)},
                       {"ACRAT1", Value::num(9000, 2)},
                       {"ADRAT1", Value::num(10, 3)},
                       {"CRAT1", Value::num(29000, 2)},
                       {"DRAT1", Value::num(30, 3)}});
    }
    static Strings rows() {
        Strings out;
        xb::dbSelectArea(std::string_view("STOCK4"));
        xb::dbClearFilter();
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            out.push_back(xb::alltrim(xb::fieldGet("CDE").s()) + " " +
                          xb::alltrim(kx::MAKESTR(xb::fieldGet("CRAT").n(), 12, 2)));
        return out;
    }
    bool seen(const std::string& text) const {
        for (const auto& s : rec.shots)
            for (int r = 0; r < xb::kRows; ++r)
                if (s.has(r, text)) return true;
        return false;
    }
    void dump() const {
        if (!std::getenv("KX_DUMP")) return;
        for (const auto& sh : rec.shots) {
            for (int r = 0; r < xb::kRows; ++r) std::printf("%02d|%s\n", r, sh.rows[size_t(r)].c_str());
            std::printf("----\n");
        }
    }
    bool review(const std::vector<kxtest::Answer>& script) {
        bool left = false;
        const bool ran = h.run(script, [&] { left = kx::stock::reviewStock4(); });
        dump();
        EXPECT_TRUE(ran) << h.stoppedAt();
        EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
        return left;
    }
    std::string date;
    kxtest::ScreenHarness h;
    kxtest::KeyRecorder rec{h.term()};
};

// The browser lists the table under its title; a row's quantity changed with "N" at "Stock
// voucher:" changes only the table; Esc leaves the menu.
TEST_F(StockReviewScreen, TheEditFormChangesARow) {
    const size_t godown = live("godown").size();
    EXPECT_TRUE(review({{"the first row", "{Down}{Enter}"},
                        {"closing qty", "{Ctrl-Y}12{Enter}"},
                        {"cost price", "{Enter}"},
                        {"stock voucher: no", "N"},
                        {"confirm", "{Enter}"},
                        {"leave", "{Esc}"}}));
    EXPECT_TRUE(seen("F10=Details of cost"));
    EXPECT_TRUE(seen("items:2"));
    EXPECT_TRUE(seen(" Stock:   19500.00"));
    EXPECT_TRUE(seen("<New Entry>"));
    EXPECT_TRUE(seen("<F4>=Change cost master"));
    EXPECT_TRUE(seen("Closing Qty:"));
    EXPECT_TRUE(seen("Stock voucher:"));
    EXPECT_EQ(rows(), (Strings{"00003 12.00", "00004 20.00"}));
    EXPECT_EQ(live("godown").size(), godown);
    EXPECT_EQ(kx::claimHolder(kx::closing::kStock4ClaimKind, "stock4"), "") << "the claim goes with the screen";
}

// Del with an issue voucher: the row goes and one issue of its quantity is posted.
TEST_F(StockReviewScreen, DelWithAnIssueVoucher) {
    const size_t godown = live("godown").size();
    review({{"the second row", "{Down}{Down}{Del}"},
            {"confirm deletion", "D"},
            {"issue voucher", "Y"},
            {"receipt activity", "R"},
            {"issue activity", "I"},
            {"series", "A"},
            {"voucher date", "{Enter}"},
            {"leave", "{Esc}"}});
    EXPECT_TRUE(seen("Press <D> to confirm deletion"));
    EXPECT_EQ(rows(), Strings{"00003 14.00"});
    ASSERT_EQ(live("godown").size(), godown + 1);
    EXPECT_EQ(live("godown").back().text("GNN").substr(0, 15), "Qty Adj voucher");
    EXPECT_EQ(live("godown").back().num("GQY"), 20);
}

// F5 refuses a level of -2 and asks again; level 15 removes the row of 14. F10 shows the average
// rate's breakdown.
TEST_F(StockReviewScreen, SmallBalancesAndTheCostDetails) {
    review({{"the first row's details", "{Down}{F10}"},
            {"acknowledged", "{Enter}"},
            {"small balances", "{F5}"},
            {"level -2", "{Ctrl-Y}-2{Enter}"},
            {"acknowledged", "{Enter}"},
            {"level 15", "{Ctrl-Y}15{Enter}"},
            {"stock voucher: no", "N"},
            {"confirm", "{Enter}"},
            {"leave", "{Esc}"}});
    EXPECT_TRUE(seen("Openings of item"));
    EXPECT_TRUE(seen("Invalid qty level"));
    EXPECT_EQ(rows(), Strings{"00004 20.00"});
}

// A second reviewer on another node is refused with the node that holds the table.
TEST_F(StockReviewScreen, TheSecondReviewerIsRefused) {
    const Value mine = kx::rs::YDI.get();
    kx::rs::YDI.set(Value::str(firm + "\\NODE2"));
    ASSERT_EQ(kx::closing::claimStock4(), "");
    kx::rs::YDI.set(mine);
    EXPECT_FALSE(review({{"acknowledged", "{Enter}"}}));
    EXPECT_TRUE(seen("Closing stock table is being modified at another node :2"));
    kx::rs::YDI.set(Value::str(firm + "\\NODE2"));
    kx::closing::releaseStock4();
    kx::rs::YDI.set(mine);
}

// F1 at F4's "Target :" lists the firms the user may reach other than the open one; the firm
// chosen is put in the field, and Esc there leaves without writing.
TEST_F(StockReviewScreen, F1AtTheTargetListsTheOtherFirms) {
    kx::registerViewCodes(kx::kStartupViewCodes);
    ASSERT_TRUE(xb::dbUseArea(true, "C:\\KX\\sysmain", "sysm_b", 1));
    xb::dbSetIndex("C:\\KX\\sysmain");
    ASSERT_TRUE(xb::dbAppend());
    xb::fieldPut("VN", Value::str("cB"));
    xb::fieldPut("VV", Value::str("SECOND UNIT"));
    xb::dbCommit();
    xb::dbCloseArea();
    const Value firms = kx::rs::TFIRMS.get();
    const Value open = kx::rs::XVN.get();
    kx::rs::XVN.set(Value::str("cA"));  // the open firm, as opening it sets
    struct Case {
        const char* firms;
        bool listed;
    } cases[] = {{"", true}, {"AB", true}, {"AC", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firms);
        rec.shots.clear();
        kx::rs::TFIRMS.set(Value::str(c.firms));
        std::vector<kxtest::Answer> keys = {{"cost master", "{F4}"}, {"confirmed", "Y"}, {"the firms", "{F1}"}};
        if (c.listed) keys.push_back({"the second unit", "{Enter}"});
        keys.push_back({"target left", "{Esc}"});
        keys.push_back({"leave", "{Esc}"});
        review(keys);
        EXPECT_EQ(seen("B:SECOND UNIT"), c.listed);
        EXPECT_EQ(seen("Target : B"), c.listed);
        EXPECT_FALSE(seen("Un-authorised Accessing"));
    }
    kx::rs::TFIRMS.set(firms);
    kx::rs::XVN.set(open);
}

// F7 "Qty range" refuses 100 to 50 and narrows the browser to 10 to 15; F8 "Y" then stores the
// rows shown in the price table; Tab does not find an item the selection leaves out.
TEST_F(StockReviewScreen, SelectionPriceTableAndSearch) {
    review({{"selection menu", "{F7}"},
            {"Qty range", "{Down}{Down}{Down}{Down}{Down}{Down}{Enter}"},
            {"start 100", "{Ctrl-Y}100{Enter}"},
            {"last 50", "{Ctrl-Y}50{Enter}"},
            {"acknowledged", "{Enter}"},
            {"last again: back to the start", "{Esc}"},
            {"start 10", "{Ctrl-Y}10{Enter}"},
            {"last 15", "{Ctrl-Y}15{Enter}"},
            {"menu left", "{Esc}"},
            {"price table", "{F8}"},
            {"all completely", "Y"},
            {"search", "{Tab}"},
            {"an item the selection leaves out", "{Ctrl-Y}00004{Enter}"},
            {"acknowledged", "{Enter}"},
            {"leave", "{Esc}"}});
    EXPECT_TRUE(seen("Item not found in stock file "));
    EXPECT_TRUE(seen("Last figure exceeds than start figure"));
    EXPECT_TRUE(seen("items:1"));
    EXPECT_TRUE(seen("<Y>= to update stock table for all items/stock-heads completely"));
    int rows = 0;
    for (const kxtest::Seen& r : live("cstock"))
        if (r.text("DTE") == date && r.text("CTE") == "0") {
            ++rows;
            EXPECT_EQ(xb::alltrim(r.text("IIC")), "00003");
            EXPECT_DOUBLE_EQ(r.num("AMT"), 13300.00);
        }
    EXPECT_EQ(rows, 1) << "only the row shown";
}

// A list option opened again starts with the codes chosen before: "G" at once keeps them.
TEST_F(StockReviewScreen, AListOptionKeepsItsCodesMarked) {
    review({{"selection menu", "{F7}"},
            {"Items listed", "{Down 3}{Enter}"},
            {"the first item, go", "{Enter}G"},
            {"Items listed again", "{Enter}"},
            {"go at once", "G"},
            {"menu left", "{Esc}"},
            {"leave", "{Esc}"}});
    const Value* items = xb::findMemvar("ITEM_S");
    ASSERT_TRUE(items && items->isStr());
    EXPECT_EQ(xb::alltrim(items->s()).size(), 5u) << items->s();
    const bool ours = xb::alltrim(items->s()) == "00003" || xb::alltrim(items->s()) == "00004";
    EXPECT_TRUE(seen(ours ? "items:1" : "items:0")) << items->s();
}

// An item kept in split units (DUT "1") shows its quantity in them: 20 at 12 a box.
TEST_F(StockReviewScreen, SplitUnitsOnTheLine) {
    setItem("00004", "DUT", Value::str("1"));
    setItem("00004", "NT2", Value::num(12));
    setItem("00004", "UT1", Value::str("PCS"));
    setItem("00004", "UT2", Value::str("BOX"));
    review({{"leave", "{Esc}"}});
    EXPECT_TRUE(seen("1box 8pcs"));
}

// Without stock4 the row is refused before anything is asked.
TEST_F(StockReviewScreen, WithoutTheTableTheRowIsRefused) {
    xb::dbSelectArea(std::string_view("STOCK4"));
    xb::dbCloseArea();
    std::filesystem::remove(xb::hostPath(firm + "\\stock4.dbf"));
    bool left = true;
    EXPECT_TRUE(
        h.run({{"acknowledged", "{Enter}"}}, [&] { left = kx::stock::closingMenuRow(2, "Modify Stock/Print"); }));
    dump();
    EXPECT_FALSE(left);
    EXPECT_TRUE(seen("Execute LAST LANDING COST option first"));
    EXPECT_EQ(kx::claimHolder(kx::closing::kStock4ClaimKind, "stock4"), "") << "nothing claimed";
}

// A table without rows is no processed valuation: the transfer and the opening stock refuse too.
TEST_F(StockReviewScreen, AnEmptyTableIsRefusedLikeNone) {
    xb::dbSelectArea(std::string_view("STOCK4"));
    xb::dbCloseArea();
    std::filesystem::remove(xb::hostPath(firm + "\\stock4.dbf"));
    kxtest::createTable(firm, "stock4", kxtest::tableFields("stock4"), {});
    xb::dbCloseArea();
    for (int row : {3, 4}) {
        bool left = true;
        EXPECT_TRUE(h.run({{"acknowledged", "{Enter}"}}, [&] { left = kx::stock::closingMenuRow(row, "row"); }));
        EXPECT_FALSE(left) << row;
        EXPECT_EQ(h.keysLeft(), 0u) << row;
    }
    EXPECT_TRUE(seen("Execute LAST LANDING COST option first"));
}

}  // namespace
