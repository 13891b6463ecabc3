// The item utilities menu and the price import form by key script on the demo firm: the rows of
// the menu, a row the version does not support, the warning box that guards a merge (any key but
// Y leaves), a merge of an item into itself refused, and a price list imported through the form.
#include <gtest/gtest.h>

#include <string>

#include "accounts/shots.h"
#include "core/fields.h"
#include "core/locking.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "masters/items_utils.h"
#include "masters/price_import.h"
#include "runtime/dbf/dbf.h"
#include "runtime/err/error.h"
#include "runtime/sys/files.h"
#include "runtime/value/settings.h"
#include "runtime/value/strings.h"
#include "screen_harness.h"
#include "support/demo_firm.h"
#include "support/tables.h"
#include "ui_fixture.h"

namespace {

// Each test starts from the demo firm fixture and drives one screen routine through a
// ScreenHarness script. Each step of the script pairs a label with the keys to feed, while a
// KeyRecorder keeps a shot of the terminal at each key. After the run, every test first checks
// that all scripted keys were used, printing where the script stopped and the screen dump
// otherwise. It then checks texts shown at some key and the rows or fields left in the tables,
// read back by code with seekText, seekNumber or liveRows.
class UtilityScreens : public kxtest::DemoFirm {
protected:
    void SetUp() override {
        DemoFirm::SetUp();
        // A fatal failure in the firm setup leaves no firm to work on, so the rest of the setup is
        // skipped.
        if (HasFatalFailure()) return;
        kx::rs::MVL.set(xb::Value::str("A"));
        // Every test here reads or writes the product table, so it is opened once before each
        // test.
        open("product");
    }
};

TEST_F(UtilityScreens, MenuRowsAndARowNotSupported) {
    kxtest::ScreenHarness h;
    kxtest::KeyRecorder rec(h.term());
    // {Down}{Enter} moves the bar from B to C and chooses it, and any key then dismisses its
    // message.
    h.run({{"menu: C.Recall Items", "{Down}{Enter}"}, {"the message", "x"}, {"menu: leave", "{Esc}"}},
          [] { kx::AIPRG3(); });
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt() << h.dump();
    ASSERT_FALSE(rec.shots.empty());
    // The first shot holds the menu as first drawn, before any key moved the bar.
    const kxtest::Shot& menu = rec.shots.front();
    // The rows start at screen row 5, one per row, so B is at row 5 and P, the fifteenth, is at
    // row 19.
    int row = 5;
    for (const char* r :
         {"B.Merge Items.", "C.Recall Items", "D.Change multiple fields.", "E.Define Special Group.",
          "F.Define raw materials.", "G.Other exp heads for costing.", "H.Stock activities for costing.",
          "I.Export products to KOVRA.", "J.Import products from KOVRA.", "K.Export products to others.",
          "L.Import products from others.", "M.Merge Stock groups.", "N.Merge Other groups.", "O.Price change.",
          "P.Update price from CSV/DBF."})
        EXPECT_TRUE(menu.has(row++, r)) << r << "\n" << h.dump();
    EXPECT_TRUE(kxtest::shownAtAKey(rec, "Option not supported to the version"));
}

TEST_F(UtilityScreens, TheWarningBoxGuardsAMergeAndOldEqualsNewIsRefused) {
    // The live product rows are kept so that the end can show the refused merge changed nothing.
    const kxtest::Rows items = kxtest::liveRows("product");
    kxtest::ScreenHarness h;
    kxtest::KeyRecorder rec(h.term());
    // The first "n" leaves the warning and returns to the menu, so Enter opens B a second time; a
    // five-digit code fills its field, so no Enter follows it.
    h.run({{"menu: B.Merge Items.", "{Enter}"},
           {"warning: any key but Y leaves", "n"},
           {"menu: B again", "{Enter}"},
           {"warning: accepted", "Y"},
           {"old item (a full code ends the field)", "00004"},
           {"new item: the same", "00004"},
           {"confirm", "Y"},
           {"the refusal", "x"},
           {"old item: leave", "{Esc}"},
           {"menu: leave", "{Esc}"}},
          [] { kx::AIPRG3(); });
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt() << h.dump();
    for (const char* line : {"Warning !", "Before proceeding this option ,Backup is necessary",
                             "If you are working on LAN ,Please shut-down all other Nodes",
                             "Press <Y> to accept message", "Item Merging Service", "Old and new item are the same"})
        EXPECT_TRUE(kxtest::shownAtAKey(rec, line)) << line;
    EXPECT_EQ(kxtest::liveRows("product"), items);
}

// The activities of an item's production cost: a letter the code book lacks is refused, F1 lists
// the stock activities (code-book kind "5") and the one chosen is stored.
TEST_F(UtilityScreens, ActivitiesComeFromTheActivityList) {
    kxtest::ScreenHarness h;
    kxtest::KeyRecorder rec(h.term());
    h.run({{"list: <Add activity head>", "{Enter}"},
           {"activity: a letter the book lacks", "Z"},
           {"refused", "x"},
           {"activity: F1 for the list", "{F1}"},
           {"the list: the first activity", "{Enter}"},
           {"share: 100", "{Enter}"},
           {"list: leave", "{Esc}"}},
          [] { kx::PRODACT("00001"); });
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt() << h.dump();
    EXPECT_TRUE(kxtest::shownAtAKey(rec, "Such activity does not exist"));
    EXPECT_TRUE(kxtest::shownAtAKey(rec, "<Select Activity code or create new head>"));
    // Exactly one part must be stored, since a single activity was added after the refused Z.
    const std::vector<kx::ItemPart> parts = kx::itemParts("n", "00001");
    ASSERT_EQ(parts.size(), 1u);
    const std::string letter = parts[0].part.substr(0, 1);
    // The stored part is the chosen letter padded with four zeros, so a letter B would be kept as
    // "B0000".
    EXPECT_EQ(parts[0].part, letter + "0000");
    // The code book must hold kind "5" with that letter, which shows the value came from the F1
    // list and not from the refused Z.
    EXPECT_FALSE(kx::seekText("sysfirm", "5" + letter, "VV").empty()) << parts[0].part;
    // Enter accepted the share field as offered, and it is stored as 100.
    EXPECT_DOUBLE_EQ(parts[0].qty, 100);
}

// A commission rule for one salesman: F1 lists the salesmen (code-book kind "a") and the rule
// keeps the one chosen.
TEST_F(UtilityScreens, TheSalesmanOfACommissionRuleComesFromTheList) {
    // Adds the salesman to the code book: VN joins the kind letter "a" to the code "1", and VV
    // holds the name.
    xb::dbSelectArea("sysfirm");
    kx::ADDREC();
    xb::fieldPut("VN", xb::Value::str("a1"));
    xb::fieldPut("VV", xb::Value::str("RAMESH"));
    xb::dbCommit();
    kx::UN_LOCK();
    kxtest::ScreenHarness h;
    kxtest::KeyRecorder rec(h.term());
    h.run({{"list: <Add>", "{Enter}"},
           {"products: Selective", "{Enter}"},
           {"product (a full code ends the field)", "00003"},
           {"waiters: Selective", "{Enter}"},
           {"waiter: a letter the book lacks", "Z"},
           {"refused", "x"},
           {"waiter: F1 for the list", "{F1}"},
           {"the list: the salesman", "{Enter}"},
           {"rate", "{Enter}"},
           {"method", "{Enter}"},
           {"confirm", "{Enter}"},
           {"list: leave", "{Esc}"}},
          [] { kx::AIPRG3A(); });
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt() << h.dump();
    EXPECT_TRUE(kxtest::shownAtAKey(rec, "Such waiter does not exist"));
    EXPECT_TRUE(kxtest::shownAtAKey(rec, "<Select waiter>"));
    const std::vector<kx::CommissionRule> rules = kx::commissionRules();
    ASSERT_EQ(rules.size(), 1u);
    // The rule keeps only the code after the kind letter, "1" from "a1".
    EXPECT_EQ(rules[0].salesman, "1");
    // The key pads the name to eight characters and appends VN, so "RAMESH" becomes "RAMESH  a1".
    EXPECT_EQ(kx::commissionSalesmanKey(rules[0]), "RAMESH  a1");
}

// A merge through the menu: on leaving, the rebuild is asked for and the program ends.
TEST_F(UtilityScreens, LeavingAfterAMergeEndsForTheRebuild) {
    kx::rs::XVN.set(xb::Value::str("cA"));
    kxtest::ScreenHarness h;
    kxtest::KeyRecorder rec(h.term());
    // Leaving the menu after a merge ends the program with a QuitRequest, which leaves the run, so
    // it is caught by EXPECT_THROW.
    EXPECT_THROW(h.run({{"menu: B.Merge Items.", "{Enter}"},
                        {"warning: accepted", "Y"},
                        {"old item", "00004"},
                        {"new item", "00003"},
                        {"confirm", "Y"},
                        {"old item: leave", "{Esc}"},
                        {"menu: leave", "{Esc}"},
                        {"the rebuild message", "x"}},
                       [] { kx::AIPRG3(); }),
                 xb::QuitRequest);
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt() << h.dump();
    EXPECT_TRUE(kxtest::shownAtAKey(rec, "Execute REBUILDING and REWRITE utility "));
    open("product");  // the end closed every table and put the settings back
    // Deleted rows are hidden again, so item 00004, merged into 00003, yields an empty code while
    // 00003 is still found.
    xb::settings().deleted = true;
    EXPECT_EQ(kx::seekText("product", "00004", "IIC"), "");
    EXPECT_EQ(kx::seekText("product", "00003", "IIC"), "00003");
}

TEST_F(UtilityScreens, APriceListImportedThroughTheForm) {
    xb::dbSelectArea(std::string_view("product"));
    xb::dbGoTop();
    kx::RECLOCK();
    // The first product, code 00001 as checked at the end, gets the maker code that the CSV's
    // first column matches.
    xb::fieldPut("PDCODE", xb::Value::str("PN-100"));  // the laptop
    xb::dbCommit();
    kx::UN_LOCK();
    // The price is quoted because it holds a comma, columns 3 and 4 are empty and column 5 holds
    // 36000.
    ASSERT_TRUE(xb::memoWrit("C:\\KX\\maker.csv", "PN-100,\"41,500.00\",,,36000\r\n", false));
    kxtest::ScreenHarness h;
    kxtest::KeyRecorder rec(h.term());
    // Ctrl-Y clears the file name field before the path is typed.
    h.run({{"kind: CSV File", "{Down}{Enter}"},
           {"file name", "{Ctrl-Y}C:\\KX\\maker.csv{Enter}"},
           {"product code column", "1{Enter}"},
           {"price-1 column", "2{Enter}"},
           {"price-2, list price", "{Enter}{Enter}"},
           {"cost price column", "5{Enter}"},
           {"MRP, HSN, HSN text, GST rate", "{Enter}{Enter}{Enter}{Enter}"},
           {"confirm", "Y"},
           {"the counts", "x"},
           {"kind: leave", "{Esc}"}},
          [] { kx::AIPRG1A(); });
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt() << h.dump();
    EXPECT_TRUE(kxtest::shownAtAKey(rec, "Enter column no of CostPrice value:"));
    EXPECT_TRUE(kxtest::shownAtAKey(rec, "Prices updated:1  Rows passed over:0"));
    // "41,500.00" from column 2 is read as 41500 into IPE1, and the cost price column's 36000
    // lands in IPE2.
    EXPECT_DOUBLE_EQ(kx::seekNumber("product", "00001", "IPE1"), 41500);
    EXPECT_DOUBLE_EQ(kx::seekNumber("product", "00001", "IPE2"), 36000);
}

TEST_F(UtilityScreens, EscOnTheImportFormWritesNothing) {
    // The file would change item 00001 if it were imported, so an unchanged table shows that no
    // Esc path wrote to it.
    ASSERT_TRUE(xb::memoWrit("C:\\KX\\maker.csv", "00001,5\r\n", false));
    const kxtest::Rows items = kxtest::liveRows("product");
    kxtest::ScreenHarness h;
    // Esc on the price-1 field steps back to the code column and a second Esc leaves the form; the
    // form is then opened again and left at its file name, so both ways out are tried.
    h.run({{"kind: CSV File", "{Down}{Enter}"},
           {"file name", "{Ctrl-Y}C:\\KX\\maker.csv{Enter}"},
           {"product code column", "1{Enter}"},
           {"price-1 column: Esc goes back", "{Esc}"},
           {"product code column: Esc leaves the form", "{Esc}"},
           {"kind: CSV File again", "{Down}{Enter}"},
           {"file name: Esc", "{Esc}"},
           {"kind: leave", "{Esc}"}},
          [] { kx::AIPRG1A(); });
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt() << h.dump();
    EXPECT_EQ(kxtest::liveRows("product"), items);
}

}  // namespace
