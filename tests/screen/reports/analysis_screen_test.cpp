// The dialogs of the analysis and broker reports on the worked example, as key scripts: refusals
// and ways out that write nothing, and full runs to the viewer, the printer and a disk file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/runstate.h"
#include "reports/analysis.h"
#include "reports/analysis_crosstab.h"
#include "reports/broker_report.h"
#include "runtime/value/settings.h"
#include "runtime/value/value.h"
#include "screen/screen_harness.h"
#include "support/analysis_firm.h"

namespace {

// Reads the whole file as raw bytes. A file that cannot be opened gives an empty string, so a
// report that never wrote its printer file reads the same as one that wrote nothing.
std::string readAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each test drives a report procedure through its dialogs with labelled key scripts. The answers
// go to the single harness h, and the printer output is read back from root/printer.out.
class AnalysisDialogs : public kxtest::AnalysisFirm {
protected:
    // The base fixture's setup runs first. A fatal failure there returns at once, so the terminal
    // and settings below are never touched on a half-built firm.
    void SetUp() override {
        AnalysisFirm::SetUp();
        if (HasFatalFailure()) return;
        term.reset();  // the harness's terminal takes the keys
        xb::settings().eventMask = xb::INKEY_ALL;
        // Four-digit years and the dd/mm/yyyy format make each date field take the eight digits
        // that typed() produces.
        xb::settings().century = true;
        xb::settings().dateFormat = "dd/mm/yyyy";
    }
    // A date as typed: "ddmmyyyy".
    std::string typed(int month, int day) const {
        // date() gives the year-first "yyyymmdd" form, and the substrings reorder it to day,
        // month, year. For example, "20260401" becomes "{Ctrl-Y}01042026".
        const std::string d = date(month, day);
        return "{Ctrl-Y}" + d.substr(6, 2) + d.substr(4, 2) + d.substr(0, 4);
    }
    // Nothing in the fixture removes this file between runs. Tests that run more than once delete
    // it first so that printed() shows only the last run.
    std::string printed() const { return readAll(root / "printer.out"); }
    // Wraps the plain function pointer in the callable the harness takes. A true result means the
    // procedure returned. A false result means the script ran out while the program still waited
    // for keys, as the viewer and list cases expect.
    bool run(const std::vector<kxtest::Answer>& keys, void (*proc)()) {
        return h.run(keys, [proc] { proc(); });
    }
    // The keys up to the answer labelled "the refusal": the program stops there showing told.
    void expectTold(const std::vector<kxtest::Answer>& keys, void (*proc)(), const std::string& told) {
        // Copies the answers up to, but not including, the one that dismisses the refusal. The
        // rerun therefore stops with the message still on the screen.
        std::vector<kxtest::Answer> upTo;
        for (const kxtest::Answer& a : keys) {
            if (a.label == "the refusal") break;
            upTo.push_back(a);
        }
        // Every caller's script holds an answer labelled "the refusal", so this prefix always ends
        // while the program is waiting. The result must be false.
        EXPECT_FALSE(run(upTo, proc)) << told;
        // The whole dump is searched, so the message may sit on any row of the screen where the
        // run stopped.
        EXPECT_NE(h.dump().find(told), std::string::npos) << told << "\n" << h.dump();
    }
    // One harness serves every run in a test. dump(), keysLeft() and stoppedAt() describe the most
    // recent run.
    kxtest::ScreenHarness h;
};

using A = kxtest::Answer;

// The broker dialog: each refusal asks again, Esc goes back a question, and nothing is printed.
TEST_F(AnalysisDialogs, BrokerDialogRefusalsAndWaysOut) {
    // told is null for cases that only check a way out. Otherwise it holds the message expectTold
    // looks for on a second run.
    struct Case {
        const char* what;
        std::vector<A> keys;
        const char* told;  // a text the dialog showed
    };
    // The start and last answers that span 1 April to 30 June, used by every case that goes past
    // the dates.
    const std::vector<A> dates = {{"start", typed(4, 1)}, {"last", typed(6, 30)}};
    // Takes its argument by value and returns a fresh script, so each case gets its own copy of
    // the two date answers.
    auto with = [&](std::vector<A> more) {
        std::vector<A> k = dates;
        k.insert(k.end(), more.begin(), more.end());
        return k;
    };
    const Case cases[] = {
        {"Esc at the start date", {{"start", "{Esc}"}}, nullptr},
        {"a last date before the start",
         {{"start", typed(6, 30)}, {"last", typed(4, 1)}, {"the refusal", "{Enter}"}, {"start again", "{Esc}"}},
         "Last date exceeds the start date"},
        {"a code not beginning H",
         with({{"report type", "{Enter}"},
               {"dalal", "{Ctrl-Y}S0001{Enter}"},
               {"the refusal", "{Enter}"},
               {"dalal again", "{Esc}"},
               {"report type", "{Esc}"},
               {"start", "{Esc}"}}),
         "Only Dalal codes are permissible"},
        // Letters that name no account open the list of accounts; Esc there goes back.
        {"a broker code that is not an account",
         with({{"report type", "{Enter}"},
               {"dalal", "{Ctrl-Y}H0009{Enter}"},
               {"the list of accounts", "{Esc}"},
               {"report type", "{Esc}"},
               {"start", "{Esc}"}}),
         nullptr},
        {"Esc at the output goes back to the sales or purchase choice",
         with({{"report type", "{Enter}"},
               {"dalal", "{Ctrl-Y}H0001{Enter}"},
               {"sales", "{Enter}"},
               {"output", "{Esc}"},
               {"sales", "{Esc}"},
               {"dalal", "{Esc}"},
               {"report type", "{Esc}"},
               {"start", "{Esc}"}}),
         nullptr},
    };
    // The full script runs first. Its keys include the Enter after each refusal and the Escapes
    // back out, so keysLeft() of 0 shows that the dialog asked again after the refusal. It also
    // shows that each Esc went back exactly one question until the procedure returned. Only then
    // is the message itself checked on a shortened rerun.
    for (const Case& c : cases) {
        EXPECT_TRUE(run(c.keys, kx::broker::MRPRG18)) << c.what << "\n" << h.dump();
        EXPECT_EQ(h.keysLeft(), 0u) << c.what << ": " << h.stoppedAt() << "\n" << h.dump();
        EXPECT_EQ(printed(), "") << c.what;
        if (c.told) expectTold(c.keys, kx::broker::MRPRG18, c.told);
    }
}

// Dalal-Item(s) of H0001 in the viewer: the two items and the totals 16 and 12000.00.
TEST_F(AnalysisDialogs, BrokerDialogToTheViewer) {
    // "{Right}{Right}{Enter}" takes the third output choice, which the label calls view. The final
    // Esc leaves the viewer, so the procedure returns.
    EXPECT_TRUE(run({{"start", typed(4, 1)},
                     {"last", typed(6, 30)},
                     {"report type: Dalal-Item(s)", "{Enter}"},
                     {"dalal", "{Ctrl-Y}H0001{Enter}"},
                     {"sales", "{Enter}"},
                     {"output: view", "{Right}{Right}{Enter}"},
                     {"leave the viewer", "{Esc}"}},
                    kx::broker::MRPRG18));
    // Zero keys left shows that every labelled answer was asked for in this order.
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt() << "\n" << h.dump();
}

// The Format-1 statements: refusals and ways out print nothing; the full answers view and print
// S0001's products.
TEST_F(AnalysisDialogs, Format1RefusalsAndWaysOut) {
    struct Case {
        const char* what;
        std::vector<A> keys;
        const char* told;
    };
    // In "month-wise to disk", the disk choice is refused and the dialog returns to the output
    // question. Esc then backs out through the start and month-wise questions in reverse order.
    const Case cases[] = {
        {"Esc at the format menu", {{"format", "{Esc}"}}, nullptr},
        {"Esc at the statement menu", {{"format-1", "{Enter}"}, {"statement", "{Esc}"}}, nullptr},
        {"an end before the start",
         {{"format-1", "{Enter}"},
          {"statement: Dealer/Product(s)", "{Down}{Enter}"},
          {"start", typed(6, 30)},
          {"last", typed(4, 1)},
          {"the refusal", "{Enter}"},
          {"start again", "{Esc}"}},
         "Starting date exceeds ending date:"},
        {"month-wise to disk",
         {{"format-1", "{Enter}"},
          {"statement: Dealer/Product", "{Enter}"},
          {"month-wise", "M"},
          {"start", typed(4, 1)},
          {"last", typed(6, 30)},
          {"output: disk", "{Right}{Enter}"},
          {"the refusal", "{Enter}"},
          {"output again", "{Esc}"},
          {"start again", "{Esc}"},
          {"month-wise again", "{Esc}"}},
         "Only print option availlable:"},
        {"an item S0001 never bought",
         {{"format-1", "{Enter}"},
          {"statement: Dealer/Product", "{Enter}"},
          {"bill-wise", "B"},
          {"start", typed(4, 1)},
          {"last", typed(6, 30)},
          {"output: printer", "{Enter}"},
          {"sales", "N"},
          {"dealer", "{Ctrl-Y}S0001{Enter}"},
          {"product", "{Ctrl-Y}00002{Enter}"},
          {"the refusal", "{Enter}"}},
         "No entry found"},
    };
    // Same pattern as the broker loop: the full run must end with all keys taken and no printer
    // output, and a refusal's text is then checked on a shortened rerun.
    for (const Case& c : cases) {
        EXPECT_TRUE(run(c.keys, kx::analysis::MRPRG19)) << c.what << "\n" << h.dump();
        EXPECT_EQ(h.keysLeft(), 0u) << c.what << ": " << h.stoppedAt() << "\n" << h.dump();
        EXPECT_EQ(printed(), "") << c.what;
        if (c.told) expectTold(c.keys, kx::analysis::MRPRG19, c.told);
    }
}

TEST_F(AnalysisDialogs, Format1ToTheViewerAndThePrinter) {
    // The answers shared by the viewer and printer runs: Dealer/Product(s) is the second
    // statement, over the same April-to-June range.
    const std::vector<A> keys = {{"format-1", "{Enter}"},
                                 {"statement: Dealer/Product(s)", "{Down}{Enter}"},
                                 {"start", typed(4, 1)},
                                 {"last", typed(6, 30)}};
    std::vector<A> view = keys;
    view.insert(view.end(), {{"output: view", "{Right}{Right}{Enter}"},
                             {"sales", "N"},
                             {"dealer", "{Ctrl-Y}S0001{Enter}"},
                             {"the viewer", ""}});
    // The last answer has no keys, so the run stops inside the viewer. The dump then shows the
    // report's rows on screen.
    EXPECT_FALSE(run(view, kx::analysis::MRPRG19));  // stops in the viewer
    const std::string screen = h.dump();
    for (const char* want : {"WIRELESS KEYBOARD", "OPTICAL MOUSE", "     Grand Total"})
        EXPECT_NE(screen.find(want), std::string::npos) << want << "\n" << screen;

    // The same answers with the printer as output and no viewer step, so the procedure returns on
    // its own.
    std::vector<A> print = keys;
    print.insert(print.end(), {{"output: printer", "{Enter}"}, {"sales", "N"}, {"dealer", "{Ctrl-Y}S0001{Enter}"}});
    EXPECT_TRUE(run(print, kx::analysis::MRPRG19));
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt() << "\n" << h.dump();
    const std::string out = printed();
    // The spacing is part of the expected text. A quantity of 16.0 and an amount of 12000.00 must
    // sit at these exact column offsets.
    EXPECT_NE(out.find("     Grand Total                        16.0     12000.00"), std::string::npos) << out;
}

// Area/Product(s) asks the area: the sales of its parties by product, the cash bill's as cash.
TEST_F(AnalysisDialogs, Format1AreaProducts) {
    // Two Downs select the third statement, Area/Product(s). Its area question replaces the dealer
    // question asked by the dealer statements.
    EXPECT_TRUE(run({{"format-1", "{Enter}"},
                     {"statement: Area/Product(s)", "{Down}{Down}{Enter}"},
                     {"start", typed(4, 1)},
                     {"last", typed(6, 30)},
                     {"output: printer", "{Enter}"},
                     {"sales", "N"},
                     {"area", "{Ctrl-Y}00001"}},
                    kx::analysis::MRPRG19));
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt() << "\n" << h.dump();
    const std::string out = printed();
    // The area's grand total quantity is 17.0, one more than the 16.0 printed for S0001 alone in
    // the dealer statement.
    for (const char* want :
         {"Area:MUMBAI CITY", "WIRELESS KEYBOARD                        7.0      8750.00      1250.00",
          "     Grand Total                        17.0     13250.00      1250.00"})
        EXPECT_NE(out.find(want), std::string::npos) << want << "\n" << out;
}

// The cross-tab's lists: the columns leave out the row's dimension (and the party dimensions), the
// scope also the columns', the days, the months and the godowns; Esc at any list ends.
TEST_F(AnalysisDialogs, Format2Lists) {
    // Rows: dealers (all, with A); the columns list then.
    EXPECT_FALSE(run({{"lines: Dealers", "{Enter}"}, {"all dealers", "A"}, {"columns", ""}}, kx::crosstab::MRPRG25));
    // The run above stopped with the columns list waiting, so the dump shows it.
    std::string screen = h.dump();
    EXPECT_NE(screen.find("Select contents of columns of report"), std::string::npos) << screen;
    // Each search starts at the first "Columns", so entries shown earlier in the lines list do not
    // count. The trailing spaces in "Areas  " match only that text followed by padding.
    for (const char* gone : {"Dealers", "Areas  ", "District"})
        EXPECT_EQ(screen.find(gone, screen.find("Columns")), std::string::npos) << gone << "\n" << screen;
    // Columns: months (the fifth of Sales-Man, Items, Group-0, Days, Months...); the scope list then.
    EXPECT_FALSE(run({{"lines: Dealers", "{Enter}"},
                      {"all dealers", "A"},
                      {"columns: Months", "{Down}{Down}{Down}{Down}{Enter}"},
                      {"scope", ""}},
                     kx::crosstab::MRPRG25));
    // Months were taken as the columns. The scope list must now offer ALL but none of the days,
    // months, godowns or areas, again searched only after "Scope".
    screen = h.dump();
    EXPECT_NE(screen.find("ALL"), std::string::npos) << screen;
    for (const char* gone : {"Days", "Months  ", "Godowns", "Areas  "})
        EXPECT_EQ(screen.find(gone, screen.find("Scope")), std::string::npos) << gone << "\n" << screen;

    // Four ways out, each an Esc at the next list reached. Every one must return with all keys
    // taken and nothing printed.
    const std::vector<std::vector<A>> ways = {
        {{"lines", "{Esc}"}},
        {{"lines: Dealers", "{Enter}"}, {"the dealers' list", "{Esc}"}},
        {{"lines: Dealers", "{Enter}"}, {"all dealers", "A"}, {"columns", "{Esc}"}},
        {{"lines: Dealers", "{Enter}"},
         {"all dealers", "A"},
         {"columns: Months", "{Down}{Down}{Down}{Down}{Enter}"},
         {"scope", "{Esc}"}},
    };
    // Two days without bills: no dealer with sales remains.
    const std::vector<A> nil = {{"lines: Dealers", "{Enter}"},
                                {"all dealers", "A"},
                                {"columns: Months", "{Down}{Down}{Down}{Down}{Enter}"},
                                {"scope: ALL", "{Down}{Down}{Down}{Down}{Enter}"},
                                {"start", typed(4, 1)},
                                {"last", typed(4, 2)},
                                {"sales", "{Enter}"},
                                {"only non zero", "{Right}{Enter}"},
                                {"descending", "{Enter}"},
                                {"only amount", "{Right}{Enter}"},
                                {"printer", "{Enter}"},
                                {"the refusal", "{Enter}"}};
    // With only 1 and 2 April in range, no dealer has sales. The Enter after the refusal ends the
    // report, so all keys are taken; the rerun then checks the message.
    EXPECT_TRUE(run(nil, kx::crosstab::MRPRG25));
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt() << "\n" << h.dump();
    expectTold(nil, kx::crosstab::MRPRG25, "Nil entries of rows found");
    for (const std::vector<A>& w : ways) {
        EXPECT_TRUE(run(w, kx::crosstab::MRPRG25)) << w.back().label;
        EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
        EXPECT_EQ(printed(), "");
    }
}

// Dealers by months, only non-zero, only amount, to the printer: S0001's row totals 12000.
TEST_F(AnalysisDialogs, Format2Prints) {
    // The full cross-tab: dealers by months, scope ALL, the whole quarter, non-zero rows only,
    // amounts only, to the printer.
    EXPECT_TRUE(run({{"lines: Dealers", "{Enter}"},
                     {"all dealers", "A"},
                     {"columns: Months", "{Down}{Down}{Down}{Down}{Enter}"},
                     {"scope: ALL", "{Down}{Down}{Down}{Down}{Enter}"},
                     {"start", typed(4, 1)},
                     {"last", typed(6, 30)},
                     {"sales", "{Enter}"},
                     {"only non zero", "{Right}{Enter}"},
                     {"descending", "{Enter}"},
                     {"only amount", "{Right}{Enter}"},
                     {"printer", "{Enter}"}},
                    kx::crosstab::MRPRG25));
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt() << "\n" << h.dump();
    const std::string out = printed();
    // The header text is matched exactly as the report prints it.
    EXPECT_NE(out.find(" ANALYSYS REPORT (Dealers/Months)  w.e.f.:"), std::string::npos) << out;
    EXPECT_NE(out.find("Scope: All"), std::string::npos) << out;
    // The \xB3 bytes sit between the cells. In S0001's row, 9500 and 2500 with "--" for the empty
    // month add up to the 12000 that follows.
    EXPECT_NE(out.find("SHREE GANESH STORES       \xB3    9500\xB3    2500\xB3   --   \xB3   12000\xB3    4000\xB3"),
              std::string::npos)
        << out;
    // With only non-zero rows asked for, a dealer without sales in the range must not appear.
    EXPECT_EQ(out.find("NEW AGENCIES"), std::string::npos) << out;
}

// A start before the financial year asks for the firms to consolidate: Esc there ends the report
// without output.
TEST_F(AnalysisDialogs, Format2StartBeforeTheYearAsksTheFirms) {
    // Ten days are subtracted through date arithmetic and the result is turned back into
    // "yyyymmdd" form. For example, "20260401" gives "20260322", typed in the same day-month-year
    // order as typed().
    const std::string before = xb::dateToDtos(xb::dateFromDtos(date(4, 1)) - 10);
    const std::string typedBefore = "{Ctrl-Y}" + before.substr(6, 2) + before.substr(4, 2) + before.substr(0, 4);
    // The last answer has no keys, so the run stops at the firms question that a start before the
    // year brings up.
    const std::vector<A> keys = {{"lines: Dealers", "{Enter}"},
                                 {"all dealers", "A"},
                                 {"columns: Months", "{Down}{Down}{Down}{Down}{Enter}"},
                                 {"scope: ALL", "{Down}{Down}{Down}{Down}{Enter}"},
                                 {"start", typedBefore},
                                 {"last", typed(6, 30)},
                                 {"sales", "{Enter}"},
                                 {"all entries", "{Enter}"},
                                 {"descending", "{Enter}"},
                                 {"only amount", "{Right}{Enter}"},
                                 {"printer", "{Enter}"},
                                 {"the firms", ""}};
    EXPECT_FALSE(run(keys, kx::crosstab::MRPRG25));
    EXPECT_NE(h.dump().find("DEMO TRADERS"), std::string::npos) << h.dump();
    // The same script with Esc at the firms. The report must return without writing to the
    // printer.
    std::vector<A> esc = keys;
    esc.back().keys = "{Esc}";
    EXPECT_TRUE(run(esc, kx::crosstab::MRPRG25));
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt() << "\n" << h.dump();
    EXPECT_EQ(printed(), "");
}

// The stock and sales statement of client type "k": more than five items without the customer
// list are refused and nothing prints; with it the statement prints; Esc at the areas ends.
TEST_F(AnalysisDialogs, StockSalesStatement) {
    // Client type "k" makes the sixth Format-1 statement the stock and sales statement.
    kx::rs::MVLX.set(xb::Value::str("k"));
    xb::dbSelectArea(std::string_view("product"));
    // Appends two products. The answers below call the whole product file six items, one more than
    // the limit of five that the refusal names.
    for (const char* code : {"00005", "00006"}) {
        ASSERT_TRUE(xb::dbAppend());
        xb::fieldPut("IIC", xb::Value::str(code));
        xb::fieldPut("IIN", xb::Value::str(std::string("ITEM ") + code));
        xb::dbCommit();
        xb::dbUnlock();
    }
    // Five Downs reach the sixth statement. Each case below adds its own answers after the output
    // choice.
    const std::vector<A> to = {{"format-1", "{Enter}"},
                               {"statement: Stock/Sales stmt.", "{Down}{Down}{Down}{Down}{Down}{Enter}"},
                               {"start", typed(4, 1)},
                               {"last", typed(6, 30)},
                               {"output: printer", "{Enter}"}};
    // Without the customer list, choosing all six items is refused after the items are picked, and
    // nothing prints.
    std::vector<A> six = to;
    six.insert(six.end(), {{"customer list: NO", "{Right}{Enter}"},
                           {"all areas", "A"},
                           {"all six items", "A"},
                           {"the refusal", "{Enter}"}});
    EXPECT_TRUE(run(six, kx::analysis::MRPRG19)) << h.dump();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt() << "\n" << h.dump();
    EXPECT_EQ(printed(), "");
    expectTold(six, kx::analysis::MRPRG19, "Do not select more than 5 items in one time");

    // With the customer list, the areas are asked next. Esc there ends the report with no output.
    std::vector<A> esc = to;
    esc.insert(esc.end(), {{"customer list: YES", "{Enter}"}, {"the areas", "{Esc}"}});
    EXPECT_TRUE(run(esc, kx::analysis::MRPRG19));
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt() << "\n" << h.dump();
    EXPECT_EQ(printed(), "");

    // The same choice of six items passes when the customer list is chosen.
    std::vector<A> list = to;
    list.insert(list.end(), {{"customer list: YES", "{Enter}"}, {"all areas", "A"}, {"all six items", "A"}});
    EXPECT_TRUE(run(list, kx::analysis::MRPRG19)) << h.stoppedAt() << "\n" << h.dump();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt() << "\n" << h.dump();
    const std::string out = printed();
    for (const char* want : {"Stock/Sales statement of lubricants", "Area: MUMBAI CITY", "SHREE GANESH STORES"})
        EXPECT_NE(out.find(want), std::string::npos) << want << "\n" << out;

    // Client type "V": the godown statement asks the godowns after the areas.
    kx::rs::MVLX.set(xb::Value::str("V"));
    // Adds a godown record, so the godown question under client type "V" has an entry to list.
    xb::dbSelectArea(std::string_view("area1"));
    ASSERT_TRUE(xb::dbAppend());
    xb::fieldPut("ACE", xb::Value::str("D0001"));
    xb::fieldPut("ANE", xb::Value::str("MAIN GODOWN"));
    xb::dbCommit();
    xb::dbUnlock();
    // Clears the stock statement's output so the check below sees only the godown statement.
    std::filesystem::remove(root / "printer.out");
    std::vector<A> godowns = to;
    // The same five Downs now reach the godown statement, because the client type changed.
    godowns[1] = {"statement: Godown/Area stmt.", "{Down}{Down}{Down}{Down}{Down}{Enter}"};
    godowns.insert(
        godowns.end(),
        {{"customer list: YES", "{Enter}"}, {"all areas", "A"}, {"all godowns", "A"}, {"all six items", "A"}});
    EXPECT_TRUE(run(godowns, kx::analysis::MRPRG19)) << h.stoppedAt() << "\n" << h.dump();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt() << "\n" << h.dump();
    EXPECT_NE(printed().find("Godown/Area statement of lubricants"), std::string::npos) << printed();
}

// Client type "E" names the product by its part number; edition A's client type "u" takes
// Dealer/Product(s) by group, each group closed by its total.
TEST_F(AnalysisDialogs, PartNumbersAndProductGroups) {
    // Walks every product in natural order, locking and committing each record even where nothing
    // changes. It gives 00003 a part number and puts 00003 and 00004 in group C0001.
    xb::dbSelectArea(std::string_view("product"));
    xb::dbSetOrder(0);
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        const std::string code = xb::alltrim(xb::fieldGet("IIC").s());
        ASSERT_TRUE(xb::dbRLock());
        if (code == "00003") xb::fieldPut("PDCODE", xb::Value::str("KB-100"));
        if (code == "00003" || code == "00004") xb::fieldPut("IGP3", xb::Value::str("C0001"));
        xb::dbCommit();
        xb::dbUnlock();
    }
    kx::rs::MVLX.set(xb::Value::str("E"));
    // An unknown part number is refused and asked again. The known one, KB-100, then selects
    // product 00003.
    const std::vector<A> part = {{"format-1", "{Enter}"},
                                 {"statement: Dealer/Product", "{Enter}"},
                                 {"bill-wise", "B"},
                                 {"start", typed(4, 1)},
                                 {"last", typed(6, 30)},
                                 {"output: printer", "{Enter}"},
                                 {"sales", "N"},
                                 {"dealer", "{Ctrl-Y}S0001{Enter}"},
                                 {"part", "{Ctrl-Y}XX-9{Enter}"},
                                 {"the refusal", "{Enter}"},
                                 {"part again", "{Ctrl-Y}KB-100{Enter}"}};
    EXPECT_TRUE(run(part, kx::analysis::MRPRG19));
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt() << "\n" << h.dump();
    std::string out = printed();
    // Only the keyboard's sales print: 6.0 units and 7500.00, part of S0001's 16.0 and 12000.00 in
    // all.
    EXPECT_NE(out.find("Product:WIRELESS KEYBOARD"), std::string::npos) << out;
    EXPECT_NE(out.find("     Grand Total                         6.0      7500.00"), std::string::npos) << out;
    expectTold(part, kx::analysis::MRPRG19, " Part no. not found");

    // Blank client type and MVLX1 "u" switch Dealer/Product(s) to the group-wise products
    // question.
    kx::rs::MVLX.set(xb::Value::str(" "));
    kx::rs::MVLX1.set(xb::Value::str("u"));
    std::filesystem::remove(root / "printer.out");
    EXPECT_TRUE(run({{"format-1", "{Enter}"},
                     {"statement: Dealer/Product(s)", "{Down}{Enter}"},
                     {"products: Group-wise", "{Right}{Enter}"},
                     {"start", typed(4, 1)},
                     {"last", typed(6, 30)},
                     {"output: printer", "{Enter}"},
                     {"sales", "N"},
                     {"dealer", "{Ctrl-Y}S0001{Enter}"}},
                    kx::analysis::MRPRG19));
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt() << "\n" << h.dump();
    out = printed();
    // Group C0001 is closed by its own total line, yet the grand total stays at S0001's 16.0 and
    // 12000.00.
    EXPECT_NE(out.find("C0001  (Total)"), std::string::npos) << out;
    EXPECT_NE(out.find("     Grand Total                        16.0     12000.00"), std::string::npos) << out;

    // Edition K: Product/Dealer(s) of the group its items carry in IIG; a group no item carries is
    // refused.
    kx::rs::MVL.set(xb::Value::str("K"));
    // Puts products 00003 and 00004 in group G1 through IIG. No item carries ZZ, so the group
    // answer ZZ below is refused.
    xb::dbSelectArea(std::string_view("product"));
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        const std::string code = xb::alltrim(xb::fieldGet("IIC").s());
        ASSERT_TRUE(xb::dbRLock());
        if (code == "00003" || code == "00004") xb::fieldPut("IIG", xb::Value::str("G1"));
        xb::dbCommit();
        xb::dbUnlock();
    }
    // The index on IIC is built after the group edits, so its keys cover the records as they
    // stand.
    ASSERT_TRUE(xb::dbCreateIndex(firm + "\\kiic", "IIC"));
    std::filesystem::remove(root / "printer.out");
    // Three Downs reach Product/Dealer(s). ZZ is refused and asked again, then G1 is accepted.
    const std::vector<A> group = {{"format-1", "{Enter}"},
                                  {"statement: Product/Dealer(s)", "{Down}{Down}{Down}{Enter}"},
                                  {"bill-wise", "B"},
                                  {"products: Product-group-2", "{Right}{Enter}"},
                                  {"start", typed(4, 1)},
                                  {"last", typed(6, 30)},
                                  {"output: printer", "{Enter}"},
                                  {"sales", "N"},
                                  {"group", "{Ctrl-Y}ZZ{Enter}"},
                                  {"the refusal", "{Enter}"},
                                  {"group again", "{Ctrl-Y}G1{Enter}"}};
    EXPECT_TRUE(run(group, kx::analysis::MRPRG19));
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt() << "\n" << h.dump();
    out = printed();
    // The heading names the group rather than a product. Its totals are 22.0 and 15499.50.
    EXPECT_NE(out.find("Product:G1 w.e.f."), std::string::npos) << out;
    EXPECT_NE(out.find("     Grand Total                        22.0     15499.50"), std::string::npos) << out;
    expectTold(group, kx::analysis::MRPRG19, "Not a valid group code:");
}

}  // namespace
