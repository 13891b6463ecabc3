// The scheme structure screens driven by key scripts on the demo firm: a new all-dealers scope
// with one invoice row saved with F3, its rows repeated onto a dealer with F8, a row deleted and
// the question before leaving unsaved rows.
#include <string>
#include <vector>

#include "backoffice/scheme_screen.h"
#include "backoffice/schemes.h"
#include "core/errhandler.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "runtime/dbf/dbf.h"
#include "runtime/out/printer.h"
#include "runtime/value/strings.h"
#include "screen_harness.h"
#include "support/demo_firm.h"
#include "support/format_printing.h"
#include "unit/backoffice/format_lines.h"

namespace {

using xb::Value;

class SchemeScreen : public kxtest::DemoFirm {
protected:
    void SetUp() override {
        DemoFirm::SetUp();
        if (HasFatalFailure()) return;
        kx::ERRORSYS();
        ASSERT_TRUE(kx::openSchemeTables());
    }
    static bool shows(const kxtest::ScreenHarness& h, const std::string& text) {
        return h.dump().find(text) != std::string::npos;
    }
    // The answers that add one row: invoice mode, item 00004, its name as description, percent,
    // ledger E0002, rate, no minimum.
    static std::vector<kxtest::Answer> addRow(const std::string& rate) {
        return {{"rows: add", "{Enter}"},
                {"mode: Invoices", "{Down}{Enter}"},
                {"base: Item-wise", "{Enter}"},
                {"item", "00004{Enter}"},
                {"description: the item's name", "{Enter}"},
                {"type: Disc percent", "{Enter}"},
                {"ledger", "E0002{Enter}"},
                {"rate", rate + "{Enter}"},
                {"base: Base amt", "{Enter}"},
                {"dates", "{Enter}{Enter}"},
                {"minimum: none", "{Enter}"},
                {"less per day, free days", "{Enter}{Enter}"},
                {"confirm", "Y"}};
    }
    static std::vector<kxtest::Answer> script(std::vector<kxtest::Answer> head,
                                              const std::vector<std::vector<kxtest::Answer>>& parts) {
        for (const auto& p : parts) head.insert(head.end(), p.begin(), p.end());
        return head;
    }
};

TEST_F(SchemeScreen, AnAllDealersRowSavedWithF3) {
    kxtest::ScreenHarness h;
    ASSERT_TRUE(
        h.run(script({{"side: sale bills", "{Enter}"}, {"scopes: add", "{Enter}"}, {"scope: All Dealers", "{Enter}"}},
                     {addRow("10"), {{"rows: save", "{F3}"}, {"scopes: leave", "{Esc}"}}}),
              [] { kx::AIPRG5(); }))
        << h.stoppedAt() << h.dump();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    const std::vector<kx::SchemeRow> rows = kx::storedScope("0", "C0000");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].san, "1");
    EXPECT_EQ(rows[0].sigf, "0");
    EXPECT_EQ(rows[0].sigc, "00004");
    EXPECT_EQ(rows[0].sst, "1");
    EXPECT_EQ(rows[0].sah, "E0002");
    EXPECT_DOUBLE_EQ(rows[0].sre, 10);
    EXPECT_DOUBLE_EQ(rows[0].spp, 21);
    EXPECT_FALSE(rows[0].iin.empty());
    EXPECT_TRUE(kx::storedScope("1", "C0000").empty()) << "the purchase side is untouched";
}

// F8 on a scope copies its rows onto the dealer picked in the account list; picking all is refused.
TEST_F(SchemeScreen, F8RepeatsTheRowsOntoADealer) {
    kx::SchemeRow r;
    r.san = "1";
    r.sigf = "0";
    r.sigc = "00004";
    r.sst = "1";
    r.iin = "TEN ON 00004";
    r.sre = 10;
    kx::saveSchemeScope("0", "C0000", "ALL", {r});
    kx::saveSchemeScope("0", "S0002", "OLD", {r, r});
    kxtest::ScreenHarness h;
    EXPECT_FALSE(h.run({{"side: sale bills", "{Enter}"},
                        {"scopes: the all-dealers scope, repeat", "{Down}{F8}"},
                        {"accounts: all", "A"}},
                       [] { kx::AIPRG5(); }));
    EXPECT_TRUE(shows(h, "All option not suppoarted")) << h.dump();
    EXPECT_EQ(kx::storedScope("0", "S0002").size(), 2u);

    ASSERT_TRUE(h.run({{"side: sale bills", "{Enter}"},
                       {"scopes: the all-dealers scope, repeat", "{Down}{F8}"},
                       {"accounts: S0002 found by code and marked", "{Tab}S0002{Enter}{Enter}"},
                       {"accounts: done", "G"},
                       {"scopes: leave", "{Esc}"}},
                      [] { kx::AIPRG5(); }))
        << h.stoppedAt() << h.dump();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    const std::vector<kx::SchemeRow> copied = kx::storedScope("0", "S0002");
    ASSERT_EQ(copied.size(), 1u) << "the dealer's old rows are replaced";
    EXPECT_EQ(copied[0].iin, "TEN ON 00004");
    EXPECT_EQ(kx::storedScope("0", "C0000").size(), 1u);
}

// Esc in the rows asks before leaving them: any key stays, Y leaves and nothing is written; Del
// asks before removing a row.
TEST_F(SchemeScreen, EscAsksBeforeLeavingUnsavedRows) {
    kxtest::ScreenHarness h;
    ASSERT_TRUE(h.run(
        script({{"side: purchase bills", "{Down}{Enter}"}, {"scopes: add", "{Ins}"}, {"scope: All Dealers", "{Enter}"}},
               {addRow("5"),
                {{"rows: leave", "{Esc}"},
                 {"exit without save? no", "N"},
                 {"rows: still there, delete the row", "{Down}{Del}"},
                 {"confirm deletion? no", "N"},
                 {"rows: leave", "{Esc}"},
                 {"exit without save? yes", "Y"},
                 {"scopes: leave", "{Esc}"}}}),
        [] { kx::AIPRG5(); }))
        << h.stoppedAt() << h.dump();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_TRUE(kx::storedScope("1", "C0000").empty());
}

// F3 on a scope prints its rows through the format of report 030 (to the printer, here a file);
// without a format of 030 the list is not printed and the user is told.
TEST_F(SchemeScreen, F3PrintsTheChosenScope) {
    for (const char* t : {"crforms", "chforms", "cvforms"})
        if (!xb::areaOf(t)) open(t);
    kxtest::startFormatPrinting();
    kx::SchemeRow r;
    r.san = "1";
    r.sigf = "0";
    r.sigc = "00004";
    r.sst = "1";
    r.sre = 10;
    r.iin = "ALL DEALERS ROW";
    kx::saveSchemeScope("0", "C0000", "ALL", {r});
    r.iin = "OWN ROW";
    kx::saveSchemeScope("0", "S0001", "SHREE", {r});
    // The scope of S0001 printed: the keys up to the output, then leave.
    auto printScopeTwo = [&](bool leave) {
        kxtest::ScreenHarness h;
        std::vector<kxtest::Answer> keys = {{"side: sale bills", "{Enter}"},
                                            {"scopes: S0001, print", "{Down}{Down}{F3}"},
                                            {"output: printer", "{Enter}"}};
        if (leave) keys.push_back({"scopes: leave", "{Esc}"});
        const bool done = h.run(keys, [] { kx::AIPRG5(); });
        return std::make_pair(done, h.dump());
    };
    const auto [none, noneScreen] = printScopeTwo(false);
    EXPECT_FALSE(none);
    EXPECT_NE(noneScreen.find("No print format of report 030 defined"), std::string::npos) << noneScreen;

    designertest::writeFormat("030A", "'SCHEMES'", "C003+' '+TRIM(C006)", "'END'");
    kx::rs::PCONTROL.set(Value::str("1"));
    kx::rs::MPRINTER.set(Value::str("C:\\SCHEMES.OUT"));
    const auto [done, screen] = printScopeTwo(true);
    ASSERT_TRUE(done) << screen;
    xb::closePrinterFiles();
    std::vector<std::string> lines;
    for (std::string l : kxtest::printedLines(kxtest::readBytes(root / "schemes.out"))) {
        std::erase(l, '\f');
        l = xb::alltrim(l);
        if (!l.empty() && l[0] != '\x1b') lines.push_back(l);
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"SCHEMES", "S0001 OWN ROW", "END"}));
    kxtest::endFormatPrinting();
}

// Bad input in the row is refused, and nothing is written: an unknown item or ledger account opens
// its list to pick from, a blank description and a date outside the financial year are refused
// with their messages.
TEST_F(SchemeScreen, BadInputIsRefusedAndNothingIsWritten) {
    struct Case {
        const char* what;
        std::vector<kxtest::Answer> keys;
        const char* refusal;
    };
    const std::vector<kxtest::Answer> toItem = {{"side: sale bills", "{Enter}"},     {"scopes: add", "{Enter}"},
                                                {"scope: All Dealers", "{Enter}"},   {"rows: add", "{Enter}"},
                                                {"mode: Invoices", "{Down}{Enter}"}, {"base: Item-wise", "{Enter}"}};
    const std::vector<kxtest::Answer> toLedger = {
        {"item", "00004{Enter}"}, {"description", "{Enter}"}, {"type", "{Enter}"}};
    const Case cases[] = {
        {"unknown item: the item list opens", script(toItem, {{{"item", "99999{Enter}"}}}),
         "<Select Product or add New>"},
        {"blank description", script(toItem, {{{"item", "00004{Enter}"}, {"description: cleared", "{Ctrl-Y}{Enter}"}}}),
         "Invalid description"},
        {"unknown ledger: the account list opens", script(toItem, {toLedger, {{"ledger", "Z9999{Enter}"}}}),
         "PGDN=Next page"},
        {"start date outside the year",
         script(toItem, {toLedger,
                         {{"ledger", "E0002{Enter}"},
                          {"rate", "10{Enter}"},
                          {"base", "{Enter}"},
                          {"start date: the field is full", "01011990"}}}),
         " Beyond the financial year"},
        {"negative rate", script(toItem, {toLedger, {{"ledger", "E0002{Enter}"}, {"rate", "-5{Enter}"}}}),
         "Negative value not allowed"},
        {"unknown dealer: the account list opens",
         {{"side: sale bills", "{Enter}"},
          {"scopes: add", "{Enter}"},
          {"scope: Dealer-wise", "{Down}{Enter}"},
          {"dealer", "Q9999{Enter}"}},
         "PGDN=Next page"},
        {"unknown area: asked again",
         {{"side: sale bills", "{Enter}"},
          {"scopes: add", "{Enter}"},
          {"scope: Area-wise", "{Down}{Down}{Enter}"},
          {"area", "Q9999{Enter}"}},
         "Enter Area code or search letters"},
        {"unknown stock group: not taken, asked again",
         script({toItem.begin(), toItem.end() - 1},
                {{{"base: Stock-Group", "{Down}{Enter}"}, {"group", "Q9999{Enter}"}}}),
         "Enter the stock group  name"},
    };
    for (const Case& c : cases) {
        kxtest::ScreenHarness h;
        EXPECT_FALSE(h.run(c.keys, [] { kx::AIPRG5(); })) << c.what << ": " << h.stoppedAt();
        EXPECT_TRUE(shows(h, c.refusal)) << c.what << h.dump();
        EXPECT_TRUE(kx::storedScope("0", "C0000").empty()) << c.what;
        EXPECT_TRUE(kx::storedScope("0", "Q9999").empty()) << c.what;
    }
}

// Esc at any field of a new row, or at any list picked from, writes no scope and no row. The cases
// type a new row up to a field, then Esc over and over.
TEST_F(SchemeScreen, EscAtAnyFieldOrListWritesNothing) {
    const std::vector<kxtest::Answer> toRows = {
        {"side: sale bills", "{Enter}"}, {"scopes: add", "{Enter}"}, {"scope: All Dealers", "{Enter}"}};
    const std::vector<kxtest::Answer> row = addRow("10");
    struct Case {
        std::string what;
        std::vector<kxtest::Answer> keys;
    };
    std::vector<Case> cases;
    // The row typed up to each of its fields (the confirmation included), Esc there.
    for (size_t k = 0; k < row.size(); ++k)
        cases.push_back({"Esc at " + row[k].label, script(toRows, {{row.begin(), row.begin() + long(k)}})});
    const std::vector<kxtest::Answer> toLedger(row.begin(), row.begin() + 6);
    cases.push_back(
        {"Esc at the item list", script(toRows, {{row.begin(), row.begin() + 3}, {{"item", "99999{Enter}"}}})});
    cases.push_back({"Esc at the account list", script(toRows, {toLedger, {{"ledger", "Z9999{Enter}"}}})});
    cases.push_back(
        {"Esc at the minimum's item list",
         script(toRows,
                {{row.begin(), row.begin() + 10},
                 {{"minimum", "5{Enter}"}, {"minimum base", "{Enter}"}, {"press a key for the item list", "x"}}})});
    cases.push_back({"Esc at the side", {}});
    cases.push_back({"Esc at the scope kind", {{"side: sale bills", "{Enter}"}, {"scopes: add", "{Enter}"}}});
    cases.push_back({"Esc at the dealer list",
                     {{"side: sale bills", "{Enter}"},
                      {"scopes: add", "{Enter}"},
                      {"scope: Dealer-wise", "{Down}{Enter}"},
                      {"dealer", "Q9999{Enter}"}}});
    cases.push_back(
        {"Esc at the area",
         {{"side: sale bills", "{Enter}"}, {"scopes: add", "{Enter}"}, {"scope: Area-wise", "{Down}{Down}{Enter}"}}});
    std::string escOut;
    for (int i = 0; i < 40; ++i) escOut += "{Esc}";
    for (Case& c : cases) {
        c.keys.push_back({"Esc, step by step out of the screen", escOut});
        kxtest::ScreenHarness h;
        h.run(c.keys, [] { kx::AIPRG5(); });
        EXPECT_TRUE(kx::storedScope("0", "C0000").empty()) << c.what;
        EXPECT_TRUE(kx::storedScope("0", "Q9999").empty()) << c.what;
        EXPECT_TRUE(kx::storedScope("1", "C0000").empty()) << c.what;
    }
}

}  // namespace
