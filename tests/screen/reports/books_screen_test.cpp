// The dialogs of the account books, the outstanding list and the statement of account deals on a
// small firm: each field only under its condition, the refusals, Esc stepping back one field and
// leaving on the first, and the stored answers proposed on the next run.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/fields.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "print/section.h"
#include "reports/answers.h"
#include "reports/books_print.h"
#include "reports/deals_print.h"
#include "reports/outstanding_print.h"
#include "reports/procs.h"
#include "runtime/value/settings.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "screen_harness.h"
#include "select/procs.h"
#include "ui_fixture.h"
#include "unit/reports/books_fixture.h"

namespace {

using xb::Value;

// Base fixture for the three dialog fixtures below: it builds on BookFirm, drives one report proc
// through ScreenHarness with scripted keys, and lets a test inspect every recorded screen and the
// answers stored under a key.
class ReportDialogs : public kxtest::BookFirm {
protected:
    // The base SetUp runs first, and the return on a fatal failure keeps the procs from being
    // registered against a firm that was never built; O_PRG and the date format are set before any
    // test so every run starts from the same state.
    void SetUp() override {
        BookFirm::SetUp();
        if (HasFatalFailure()) return;
        kx::registerReportsProcs();
        kx::registerSelectProcs();
        kx::declarePrintRunState();
        kx::rs::O_PRG.setPublic(Value::str("3"));
        xb::settings().dateFormat = "dd/mm/yy";
    }
    // Each Answer pairs a label with the keys typed for it; the tests stream h.stoppedAt()
    // whenever this returns false.
    bool run(const std::vector<kxtest::Answer>& answers, void (*proc)()) { return h.run(answers, proc); }
    // Matches if the text appears on any row of any recorded shot, at any moment of the run; a
    // false result means no row of any shot ever held it, so a message split over two rows must be
    // checked one row at a time.
    bool seen(const std::string& text) const {
        for (const auto& s : rec.shots)
            for (int r = 0; r < xb::kRows; ++r)
                if (s.has(r, text)) return true;
        return false;
    }
    // Prints only when KX_DUMP is set in the environment, each row prefixed by its two-digit row
    // number and each shot closed by a dashed line.
    void dump() const {
        if (!std::getenv("KX_DUMP")) return;
        for (const auto& sh : rec.shots) {
            for (int r = 0; r < xb::kRows; ++r) std::printf("%02d|%s\n", r, sh.rows[size_t(r)].c_str());
            std::printf("----\n");
        }
    }
    // Dumps before the check, so a failing test shows its screens first; keys left over mean the
    // proc asked for fewer fields than the script answers.
    void expectAllTyped() {
        dump();
        EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    }
    // Returns the first value read for the key, by default its CA1 field; the tests compare it
    // with an empty string to show that nothing was kept.
    static std::string stored(const char* key, const char* field = "CA1") { return kx::answers::read(key, {field})[0]; }
    // Declared before rec, whose initializer calls h.term(), so h must already be constructed when
    // rec is.
    kxtest::ScreenHarness h;
    kxtest::KeyRecorder rec{h.term()};
};

// Adds the workedExample data to the base state before each books test.
class BooksDialog : public ReportDialogs {
protected:
    void SetUp() override {
        ReportDialogs::SetUp();
        if (HasFatalFailure()) return;
        workedExample();
    }
};

// The cash book in View mode: {Right} moves a choice one place, and the fields that belong to
// printing or to the journal must never be asked.
TEST_F(BooksDialog, CashBookViewedAsksOnlyItsFields) {
    const bool ran = run({{"start", "{Ctrl-Y}10042026"},
                          {"end", "{Ctrl-Y}10042026"},
                          {"output: View", "{Enter}"},
                          {"book: CASH BOOK", "{Enter}"},
                          {"bank balances: Consolidated", "{Right}{Enter}"},
                          {"bypass nil dates: No", "{Enter}"},
                          {"vouchers: Detail", "{Right}{Enter}"},
                          {"voucher number: No", "{Enter}"},
                          {"voucher type: No", "{Enter}"},
                          {"sequence: A/c wise", "{Enter}"},
                          {"the day in the viewer", "{Esc}"}},
                         kx::books::ARPRG4);
    // EXPECT rather than ASSERT, so the screen and stored-answer checks still report when the run
    // stops early.
    EXPECT_TRUE(ran) << h.stoppedAt();
    expectAllTyped();
    EXPECT_TRUE(seen("Cash book As on: 10/04/2026 Friday"));
    EXPECT_TRUE(seen("Cash Balance C/F"));
    EXPECT_TRUE(seen("5680.00"));
    EXPECT_TRUE(seen("Bank's balances:?"));
    // Page eject and extra columns are asked only for printed output, and the register and
    // bank-entry fields only for the journal, so none may appear here.
    for (const char* absent : {"Pg Eject:", "Sales/Purchase registers summary:?", "Credit Sales:", "Bank's entries:?",
                               "Extra cols", "Page counter?: "})
        EXPECT_FALSE(seen(absent)) << absent;
    // Only the first 32 characters are compared; the first sixteen are the two dates typed,
    // 10/04/2026 twice, written year first as 20260410.
    EXPECT_EQ(stored("101D").substr(0, 32), "20260410202604100000001000100000");
    // After the proc returns, REFLAG must hold "x" again.
    EXPECT_EQ(xb::Var("REFLAG").text(), "x") << "put back";
}

// The range covers 10 to 12 April: after each day's viewer, P moves to the next date and any other
// key ends the run.
TEST_F(BooksDialog, ViewedDayByDay) {
    const bool ran = run({{"start", "{Ctrl-Y}10042026"},
                          {"end", "{Ctrl-Y}12042026"},
                          {"output: View", "{Enter}"},
                          {"book: CASH BOOK", "{Enter}"},
                          {"bank balances: none", "{Enter}"},
                          {"bypass nil dates: No", "{Enter}"},
                          {"vouchers", "{Enter}"},
                          {"voucher number", "{Enter}"},
                          {"voucher type", "{Enter}"},
                          {"sequence", "{Enter}"},
                          {"the 10th in the viewer", "{Esc}"},
                          {"next date", "P"},
                          {"the 11th in the viewer", "{Esc}"},
                          {"any other key ends", "x"}},
                         kx::books::ARPRG4);
    EXPECT_TRUE(ran) << h.stoppedAt();
    expectAllTyped();
    EXPECT_TRUE(seen("Cash book As on: 10/04/2026 Friday"));
    EXPECT_TRUE(seen("Cash book As on: 11/04/2026 Saturday"));
    // The 12th is never drawn, because "x" was pressed after the 11th.
    EXPECT_FALSE(seen("Cash book As on: 12/04/2026"));
    EXPECT_TRUE(seen("Press <P> to next date,Any key to abort"));
}

// Two runs in one test: each Esc steps back exactly one field in the reverse of the order asked,
// and Esc on the first field leaves the proc.
TEST_F(BooksDialog, JournalAndPrintAskTheirFieldsAndEscStepsBack) {
    bool ran = run({{"start", "{Ctrl-Y}10042026"},
                    {"end", "{Ctrl-Y}10042026"},
                    {"output: View", "{Enter}"},
                    {"book: JOURNAL", "{Right}{Right}{Enter}"},
                    {"registers: Yes", "{Enter}"},
                    {"credit sales", "{Enter}"},
                    {"credit purchases", "{Enter}"},
                    {"bank entries: Esc back", "{Esc}"},
                    {"credit purchases: Esc back", "{Esc}"},
                    {"credit sales: Esc back", "{Esc}"},
                    {"registers: Esc back", "{Esc}"},
                    {"book: Esc back", "{Esc}"},
                    {"output: Esc back", "{Esc}"},
                    {"start: Esc leaves", "{Esc}"}},
                   kx::books::ARPRG4);
    EXPECT_TRUE(ran) << h.stoppedAt();
    expectAllTyped();
    EXPECT_TRUE(seen("Sales/Purchase registers summary:?"));
    EXPECT_TRUE(seen("Credit Purch:"));
    EXPECT_TRUE(seen("Bank's entries:?"));
    EXPECT_FALSE(seen("Bank's balances:?"));
    // Leaving by Esc from the first field keeps no answer.
    EXPECT_EQ(stored("101D"), "") << "nothing stored when the dialog is left";

    // The shots are cleared so the checks after the second run see only its screens.
    rec.shots.clear();
    ran = run({{"start", "{Ctrl-Y}10042026"},
               {"end", "{Ctrl-Y}10042026"},
               {"output: Print", "{Right}{Enter}"},
               {"page eject", "{Enter}"},
               {"book: CASH BOOK", "{Enter}"},
               {"bank balances: Consolidated", "{Right}{Enter}"},
               {"extra columns: Esc back", "{Esc}"},
               {"bank balances: back to none", "{Left}{Enter}"},
               {"bypass: Esc back", "{Esc}"},
               {"bank balances: Esc back", "{Esc}"},
               {"book: Esc", "{Esc}"},
               {"page eject: Esc", "{Esc}"},
               {"output: Esc", "{Esc}"},
               {"start: Esc leaves", "{Esc}"}},
              kx::books::ARPRG4);
    EXPECT_TRUE(ran) << h.stoppedAt();
    expectAllTyped();
    // Pg Eject is asked only because Print was chosen, and Extra cols only after a bank-balance
    // choice other than none.
    EXPECT_TRUE(seen("Pg Eject:"));
    EXPECT_TRUE(seen("Extra cols"));
}

// Each refusal waits for one key, here "x", and then the same field is asked again: first a start
// outside the financial year, then an end before the start.
TEST_F(BooksDialog, DatesRefused) {
    const bool ran = run({{"start: outside the year", "{Ctrl-Y}01012025"},
                          {"refusal", "x"},
                          {"start", "{Ctrl-Y}12042026"},
                          {"end: before the start", "{Ctrl-Y}10042026"},
                          {"refusal", "x"},
                          {"end: Esc back to the start", "{Esc}"},
                          {"start: Esc leaves", "{Esc}"}},
                         kx::books::ARPRG4);
    EXPECT_TRUE(ran) << h.stoppedAt();
    expectAllTyped();
    EXPECT_TRUE(seen("Beyond the financial year:Press any key to acknowledge"));
    EXPECT_TRUE(seen("Starting date exceeds ending date:Press any key to acknowledge"));
    // Refused dates followed by leaving keep no answer.
    EXPECT_EQ(stored("101D"), "");
}

// M_BS is set before the run; the bank book then goes through every field and shows the refusal
// instead of any output.
TEST_F(BooksDialog, NoBankAccountRefusesBeforeAnyOutput) {
    kx::rs::M_BS.set(Value::str("Q"));
    const bool ran = run({{"start", "{Ctrl-Y}10042026"},
                          {"end", "{Ctrl-Y}10042026"},
                          {"output: View", "{Enter}"},
                          {"book: BANK BOOK", "{Right}{Right}{Right}{Enter}"},
                          {"bank balances", "{Enter}"},
                          {"bypass", "{Enter}"},
                          {"vouchers", "{Enter}"},
                          {"voucher number", "{Enter}"},
                          {"voucher type", "{Enter}"},
                          {"sequence", "{Enter}"},
                          {"refusal", "x"}},
                         kx::books::ARPRG4);
    EXPECT_TRUE(ran) << h.stoppedAt();
    // The refusal's acknowledging key is the last key scripted, so nothing is left unread.
    expectAllTyped();
    // The long refusal takes two rows of its box.
    EXPECT_TRUE(seen("No account head has been defined as a BANK,"));
    EXPECT_TRUE(seen("Please modify in ACCOUNTS option:Press any key to acknowledge"));
}

// The answer stored before the run is offered as the default of each field, so plain Enter accepts
// the dates, the output and the book.
TEST_F(BooksDialog, TheStoredAnswersAreProposed) {
    kx::answers::write("101D", {{"CA1", "20260410202604100020000000000000"}});
    const bool ran = run({{"start: proposed", "{Enter}"},
                          {"end: proposed", "{Enter}"},
                          {"output: proposed View", "{Enter}"},
                          {"book: proposed JOURNAL", "{Enter}"},
                          {"registers: Esc back", "{Esc}"},
                          {"book: Esc", "{Esc}"},
                          {"output: Esc", "{Esc}"},
                          {"start: Esc leaves", "{Esc}"}},
                         kx::books::ARPRG4);
    // The registers field appearing after Enter at the book shows that the stored answer brought
    // back the journal.
    EXPECT_TRUE(ran) << h.stoppedAt();
    expectAllTyped();
    EXPECT_TRUE(seen("10/04/2026"));
    EXPECT_TRUE(seen("Sales/Purchase registers summary:?")) << "the journal proposed";
}

// Disk output asks for a path and then a file name; Esc at the file name steps back to the path,
// and Esc there leaves.
TEST_F(BooksDialog, EscAtTheFileNameWritesNothing) {
    const bool ran = run({{"start", "{Ctrl-Y}10042026"},
                          {"end", "{Ctrl-Y}10042026"},
                          {"output: Disk", "{Right}{Right}{Enter}"},
                          {"book: CASH BOOK", "{Enter}"},
                          {"bank balances: none", "{Enter}"},
                          {"bypass nil dates", "{Enter}"},
                          {"vouchers", "{Enter}"},
                          {"voucher number", "{Enter}"},
                          {"voucher type", "{Enter}"},
                          {"sequence", "{Enter}"},
                          {"file name: Esc back to the path", "{Esc}"},
                          {"path: Esc leaves", "{Esc}"}},
                         kx::books::ARPRG4);
    EXPECT_TRUE(ran) << h.stoppedAt();
    expectAllTyped();
    EXPECT_EQ(stored("101D"), "") << "no answer kept";
    // Every file under root is checked, names lowered first, so a daybook.txt in any case or
    // subfolder fails the test.
    for (const auto& f : std::filesystem::recursive_directory_iterator(root))
        EXPECT_NE(xb::lower(f.path().filename().string()), "daybook.txt") << "no file written";
    // REFLAG reads "x" even when the dialog is left without output.
    EXPECT_EQ(xb::Var("REFLAG").text(), "x");
}

// Adds the partiesOfMay data before each outstanding-list test.
class OutstandingDialog : public ReportDialogs {
protected:
    void SetUp() override {
        ReportDialogs::SetUp();
        if (HasFatalFailure()) return;
        partiesOfMay();
    }
    // The summary by area viewed as on 31/05, receivables, up to the pick list; then the keys given.
    static std::vector<kxtest::Answer> summaryByArea(std::vector<kxtest::Answer> then) {
        std::vector<kxtest::Answer> keys = {{"option: Summary", "{Down}{Enter}"},
                                            {"debit date", "{Ctrl-Y}31052026"},
                                            {"credit date", "{Ctrl-Y}31052026"},
                                            {"output: VIEW", "{Right}{Enter}"},
                                            {"minimum", "{Enter}"},
                                            {"summary base: Area", "{Enter}"},
                                            {"list: Receivable", "{Enter}"}};
        // Appending after the prefix keeps the order in which the proc asks its fields.
        keys.insert(keys.end(), then.begin(), then.end());
        return keys;
    }
};

// The accounts-wise list viewed as on 31/05: A at the pick list takes every party, and the
// age-wise, group-heading and summary-base fields must not be asked.
TEST_F(OutstandingDialog, ViewedAccountsWise) {
    const bool ran = run({{"option: Accounts wise", "{Enter}"},
                          {"debit date", "{Ctrl-Y}31052026"},
                          {"credit date", "{Ctrl-Y}31052026"},
                          {"output: VIEW", "{Right}{Enter}"},
                          {"minimum", "{Enter}"},
                          {"sequence: Balances first", "000001000"},
                          {"list: Receivable", "{Enter}"},
                          {"pick list: all", "A"},
                          {"viewer", "{Esc}"}},
                         kx::outstanding::MRPRG9);
    EXPECT_TRUE(ran) << h.stoppedAt();
    expectAllTyped();
    EXPECT_TRUE(seen("Outstandings (Accounts wise)"));
    EXPECT_TRUE(seen("VERMA STORES"));
    EXPECT_TRUE(seen("SHARMA TRADERS"));
    for (const char* absent : {"Agewise Balances ?", "Group heading:", "Summary base:"})
        EXPECT_FALSE(seen(absent)) << absent;
    // Only the first 13 characters of the stored answer are compared.
    EXPECT_EQ(stored("101I1").substr(0, 13), "1110000001000");
    EXPECT_EQ(xb::Var("REFLAG").text(), "x") << "put back";
}

// Esc at the pick list ends the proc before any report and before any answer is kept.
TEST_F(OutstandingDialog, EscAtThePickListLeavesEveryTable) {
    const bool ran = run({{"option: Accounts wise", "{Enter}"},
                          {"debit date", "{Ctrl-Y}31052026"},
                          {"credit date", "{Ctrl-Y}31052026"},
                          {"output: VIEW", "{Right}{Enter}"},
                          {"minimum", "{Enter}"},
                          {"sequence", "100000000"},
                          {"list", "{Enter}"},
                          {"pick list: Esc", "{Esc}"}},
                         kx::outstanding::MRPRG9);
    EXPECT_TRUE(ran) << h.stoppedAt();
    expectAllTyped();
    EXPECT_EQ(stored("101I1"), "");
    EXPECT_FALSE(seen("Outstandings (Accounts wise)"));
}

// A sequence of all zeros is refused as an invalid index; slab 3 at 15, below slab 2 at 30, is
// refused only after all six slabs are entered, and the run then steps back to the debit date and
// leaves.
TEST_F(OutstandingDialog, RefusalsOfSequenceAndSlabs) {
    const bool ran = run({{"option: Accounts wise", "{Enter}"},
                          {"debit date", "{Ctrl-Y}31052026"},
                          {"credit date", "{Ctrl-Y}31052026"},
                          {"output: DISK (no format of 063: the built-in layout)", "{Right}{Right}{Enter}"},
                          {"minimum", "{Enter}"},
                          {"sequence: none", "000000000"},
                          {"refusal", "x"},
                          {"sequence: by area", "010000000"},
                          {"group heading", "{Enter}"},
                          {"list: Receivable", "{Enter}"},
                          {"age-wise: Yes", "{Left}{Enter}"},
                          {"slab 1", "{Ctrl-Y}7{Enter}"},
                          {"slab 2", "{Ctrl-Y}30{Enter}"},
                          {"slab 3: below the one before", "{Ctrl-Y}15{Enter}"},
                          {"slab 4", "{Enter}"},
                          {"slab 5", "{Enter}"},
                          {"slab 6", "{Enter}"},
                          {"refusal", "x"},
                          {"age-wise: Esc back", "{Esc}"},
                          {"list: Esc", "{Esc}"},
                          {"group heading: Esc", "{Esc}"},
                          {"sequence: Esc", "{Esc}"},
                          {"minimum: Esc", "{Esc}"},
                          {"output: Esc", "{Esc}"},
                          {"debit date: Esc leaves", "{Esc}"}},
                         kx::outstanding::MRPRG9);
    EXPECT_TRUE(ran) << h.stoppedAt();
    expectAllTyped();
    // Both refusals must appear even though the run ends with nothing stored.
    EXPECT_TRUE(seen("Invalid index :Press any key to acknowledge"));
    EXPECT_TRUE(seen("Invalid slab:Press any key to acknowledge"));
    // Group heading appears only because the second sequence was accepted.
    EXPECT_TRUE(seen("Group heading:"));
    EXPECT_EQ(stored("101I1"), "");
}

// The areas 00002 and 00003 are written and each party is given one of them before the run, so the
// summary can be filtered by the area picked.
TEST_F(OutstandingDialog, TheSummaryTakesTheAreasPicked) {
    // S0001 (1,000.00 Dr) in the area 00002, S0002 (2,500.00 Dr) in 00003; only 00002 is marked.
    for (const auto& [code, name] : {std::pair{"00002", "EAST"}, std::pair{"00003", "WEST"}})
        put("AREA", {{"ACE", Value::str(code)}, {"ANE", Value::str(name)}});
    set("S0001", "CA3", Value::str("00002"));
    set("S0002", "CA3", Value::str("00003"));
    // The prefix leads to the area pick list; the picking keys and one Esc to close the viewer
    // follow it.
    const bool ran =
        run(summaryByArea({{"pick list: the areas from 00001, mark 00002", "{Down}{Enter}G"}, {"viewer", "{Esc}"}}),
            kx::outstanding::MRPRG9);
    EXPECT_TRUE(ran) << h.stoppedAt();
    expectAllTyped();
    EXPECT_TRUE(seen("Outstandings (Summary)"));
    // Only the marked area's party is summed, so 1000.00 shows and the 2500.00 of the unmarked
    // area never does.
    EXPECT_TRUE(seen("1000.00")) << "the area picked";
    EXPECT_FALSE(seen("2500.00")) << "the area left unmarked";
}

// Esc at the group pick list leaves without a report and keeps nothing under 101I2.
TEST_F(OutstandingDialog, EscAtTheGroupPickListLeavesEveryTable) {
    const bool ran = run(summaryByArea({{"pick list: Esc", "{Esc}"}}), kx::outstanding::MRPRG9);
    EXPECT_TRUE(ran) << h.stoppedAt();
    expectAllTyped();
    EXPECT_EQ(stored("101I2"), "");
    EXPECT_FALSE(seen("Outstandings (Summary)"));
}

// The deals fixture loads the same partiesOfMay data as the outstanding list.
class DealsDialog : public ReportDialogs {
protected:
    void SetUp() override {
        ReportDialogs::SetUp();
        if (HasFatalFailure()) return;
        partiesOfMay();
    }
};

// The deals summary asks the summary base and then the scope; with the Transactions scope it goes
// on to the age-wise field, and Esc steps back to the start, which leaves.
TEST_F(DealsDialog, TheSummaryAsksItsBaseAndTheSlabsForTheFirstScopes) {
    const bool ran = run({{"option: Summary", "{Down}{Enter}"},
                          {"start", "{Ctrl-Y}01052026"},
                          {"end", "{Ctrl-Y}31052026"},
                          {"output: PRINTER (the built-in layout)", "{Enter}"},
                          {"summary base: Area", "{Enter}"},
                          {"scope: Transactions", "{Enter}"},
                          {"age-wise: Esc back", "{Esc}"},
                          {"scope: Esc back", "{Esc}"},
                          {"summary base: Esc", "{Esc}"},
                          {"output: Esc", "{Esc}"},
                          {"start: Esc leaves", "{Esc}"}},
                         kx::deals::MRPRG21);
    EXPECT_TRUE(ran) << h.stoppedAt();
    // The keys are checked directly, so no dump is printed for this test.
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_TRUE(seen("Scope:"));
    EXPECT_TRUE(seen("Agewise Balances ?"));
    // The printer's built-in layout never asks for ledger heads.
    EXPECT_FALSE(seen("Ledger heads:")) << "the built-in layout has no ledger heads";
    // Leaving from the start keeps no answer under 201I2.
    EXPECT_EQ(stored("201I2"), "");
}

}  // namespace
