// Printed ledgers on the demo firm: the account statement's format through the report driver with
// the page counter running on and each account's start page stored for the index, a format without
// its body refused with no file left, and the ledger index through its headings.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "core/fields.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/workareas.h"
#include "print/output.h"
#include "print/section.h"
#include "runtime/dbf/dbf.h"
#include "runtime/out/printer.h"
#include "runtime/sys/paths.h"
#include "runtime/term/headless.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "runtime/vars/procs.h"
#include "select/ledger.h"
#include "select/ledgerprint.h"
#include "support/demo_firm.h"
#include "unit/select/ledger_print_fixture.h"

namespace {

using xb::Value;
namespace fs = std::filesystem;
namespace lg = kx::ledger;
namespace rs = kx::rs;

// What the statement body saw of the work tables the ledger left it.
struct Seen {
    // calls counts how often the body ran. page is the PG it saw on its last run. entries and
    // amounts count and add up the voucher rows. opening is vcash's "O" row as CRAT - DRAT, and
    // closing records whether an "F" row was there.
    int calls = 0, page = 0, entries = 0;
    double amounts = 0, opening = 0;
    bool closing = false;
} seen;

// This is the test's own REPO016. It records what the report driver left open, then prints one
// known line so the tests can find it in the output file.
Value statementBody(xb::Args&) {
    ++seen.calls;
    seen.page = int(kx::prs::PG.number());
    // The current area is saved and restored, so walking voucher and vcash does not move the
    // driver off its own area.
    const int here = xb::currentArea();
    if (xb::dbSelectArea("voucher"))
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
            ++seen.entries;
            seen.amounts += xb::fieldGet("TAT").n();
        }
    if (xb::dbSelectArea("vcash"))
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
            const std::string link = kx::ftextTrim("FLINK");
            if (link == "O") seen.opening = xb::fieldGet("CRAT").n() - xb::fieldGet("DRAT").n();
            if (link == "F") seen.closing = true;
        }
    xb::dbSelectArea(here);
    xb::qout("STATEMENT OF THE PARTY");
    return {};
}

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class LedgerPrint : public kxtest::DemoFirm {
protected:
    std::string account, first, last;

    void SetUp() override {
        DemoFirm::SetUp();
        if (HasFatalFailure()) return;
        // A headless terminal replaces the screen for the print runs and is dropped in TearDown.
        term = std::make_unique<xb::HeadlessTerminal>();
        ledgertest::printRunState(root);
        xb::declarePublic("NOEJECT", Value::logic(false));
        // seen is global, so it is reset here so that nothing from an earlier test carries over.
        seen = Seen{};
        // The ledger range is DATE1 to DATE2, turned into DTOS strings.
        first = xb::dateToDtos(xb::Var("DATE1").get().j());
        last = xb::dateToDtos(xb::Var("DATE2").get().j());
        // An account whose ledger has something to print.
        for (const char* a : {"ACASH", "S0001", "P0001", "G0001"}) {
            const lg::Ledger l = lg::build({a}, first, last);
            // An account qualifies if its ledger has more than two lines or a nonzero opening. The
            // first of the four codes that qualifies is used.
            if (l.lines.size() > 2 || l.opening != 0) {
                account = a;
                break;
            }
        }
        ASSERT_FALSE(account.empty()) << "the demo firm has no account with entries";
    }
    void TearDown() override {
        // Clearing REPO016 leaves later tests without this body, which is the state the
        // refused-format test relies on.
        xb::registerProc("REPO016", nullptr);  // the body is this test's own
        ledgertest::endPrinting();
        term.reset();
        DemoFirm::TearDown();
    }
    void statementFormat() { ledgertest::statementFormat(); }
    std::string file(const std::string& dos) { return readAll(xb::hostPath(dos)); }

    std::unique_ptr<xb::HeadlessTerminal> term;
};

TEST_F(LedgerPrint, TheStatementRunsOnTheCounterAndKeepsTheStartPage) {
    statementFormat();
    xb::registerProc("REPO016", statementBody);
    const lg::Ledger l = lg::build({account}, first, last);
    double amounts = 0;
    int entries = 0;
    // Only links longer than two characters that start with 'D' count. These are the entries the
    // body should find in voucher, summed as credit - debit.
    for (const lg::Line& ln : l.lines)
        if (ln.link.size() > 2 && ln.link[0] == 'D') {
            ++entries;
            amounts += ln.credit - ln.debit;
        }
    struct Case {
        bool eject, numbers;
        int counter, page, stored;  // PG before, PG the body sees, PGNO afterwards
    };
    // With eject and page numbers, PG goes from 4 to 5, and 5 is stored. Without eject it stays at
    // 7, and 7 is stored. Without page numbers the body sees 0 + 1 = 1, and the stored page stays
    // 7 from the case before.
    for (const Case& c : {Case{true, true, 4, 5, 5}, Case{false, true, 7, 7, 7}, Case{true, false, 0, 1, 7}}) {
        seen = Seen{};
        kx::prs::PG.set(Value::num(c.counter));
        lg::PrintRun run;
        run.format = "016A";
        run.eject = c.eject;
        run.pageNumbers = c.numbers;
        run.file = "C:\\out\\LED.prn";
        // An empty return means the print went through. A failure returns a message instead, as
        // the next test shows.
        EXPECT_EQ(lg::printLedger(account, first, last, run), "");
        EXPECT_EQ(seen.calls, 1);
        EXPECT_EQ(seen.page, c.page);
        EXPECT_EQ(lg::ledgerPage(account), c.stored) << "the page the ledger starts on, kept only with page numbers";
        EXPECT_EQ(seen.entries, entries);
        EXPECT_NEAR(seen.amounts, amounts, 0.005);
        EXPECT_NEAR(seen.opening, l.opening, 0.005);
        EXPECT_TRUE(seen.closing);
        EXPECT_NE(file("C:\\out\\LED.prn").find("STATEMENT OF THE PARTY"), std::string::npos);
        // SCN1 has to be false again after each run, however it was left during printing.
        EXPECT_FALSE(rs::SCN1.isTrue());
        EXPECT_EQ(xb::areaOf("voucher"), 0) << "the work tables are closed afterwards";
    }
    EXPECT_NE(readAll(root / "standin.log").find("C:\\out\\LED.prn"), std::string::npos) << "the disk file is shown";
}

TEST_F(LedgerPrint, AFormatWithoutItsBodyIsRefusedAndLeavesNoFile) {
    statementFormat();
    // The page stored beforehand, 3, must survive the refused print.
    lg::setLedgerPage(account, 3);
    lg::PrintRun run;
    run.format = "016A";
    run.pageNumbers = true;
    run.file = "C:\\out\\NONE.prn";
    // REPO016 is not registered in this test, so the message names the missing body.
    EXPECT_EQ(lg::printLedger(account, first, last, run), "Incomplete Module :REPO016");
    EXPECT_FALSE(fs::exists(xb::hostPath("C:\\out\\NONE.prn")));
    EXPECT_EQ(lg::ledgerPage(account), 3);
    EXPECT_FALSE(rs::SCN1.isTrue());
}

TEST_F(LedgerPrint, TheIndexListsEachAccountWithItsPage) {
    lg::setLedgerPage(account, 12);
    // With stored pages the index shows the page right-aligned in five characters ("   12").
    // Without them it shows "-----".
    for (bool stored : {true, false}) {
        const std::vector<lg::IndexLine> lines = lg::indexLines("", stored);
        ASSERT_FALSE(lines.empty());
        std::string page;
        for (const lg::IndexLine& ln : lines)
            if (ln.code == account) page = ln.page;
        EXPECT_EQ(page, stored ? "   12" : "-----");
        {
            // The index is printed between OPRINT("0") and OPRINT("1") into MFNAME with SCN1 set.
            // The printer is then closed, so that the file can be read, and SCN1 is cleared.
            rs::SCN1.set(Value::logic(true));
            rs::MFNAME.set(Value::str("C:\\out\\IDX.prn"));
            kx::OPRINT("0");
            EXPECT_TRUE(lg::printIndex(lines));
            kx::OPRINT("1");
            xb::setPrinterTo("");
            rs::SCN1.set(Value::logic(false));
        }
        const std::string out = file("C:\\out\\IDX.prn");
        EXPECT_NE(out.find("LEDGER INDEX"), std::string::npos);
        const size_t at = out.find(account + ":");
        ASSERT_NE(at, std::string::npos);
        // The whole output line holding "code:" is cut out, from the newline before it to the
        // newline after it.
        const std::string row = out.substr(out.rfind('\n', at) + 1, out.find('\n', at) - out.rfind('\n', at) - 1);
        // The five characters just left of the code are blank.
        EXPECT_EQ(xb::rtrim(row).substr(row.find(account) - 5, 5), "     ") << row;
        EXPECT_NE(row.find(stored ? "   12" : "-----"), std::string::npos) << row;
    }
    // Schedule-wise: only the codes of the schedule, in code order.
    const std::vector<lg::IndexLine> cash = lg::indexLines(account.substr(0, 1), false);
    ASSERT_FALSE(cash.empty());
    for (size_t i = 0; i < cash.size(); ++i) {
        EXPECT_EQ(cash[i].code[0], account[0]);
        if (i > 0) {
            // Codes must rise strictly, so no code is listed twice.
            EXPECT_LT(cash[i - 1].code, cash[i].code);
        }
    }
}

}  // namespace

namespace {

// The accounts of the demo firm whose ledgers have something to print.
std::vector<std::string> accountsWithLedgers(const std::string& first, const std::string& last, size_t want) {
    // Reads every MCE of MASTER in the order of mce. It keeps the codes whose ledger has more than
    // two lines or a nonzero opening, and stops once it has want of them.
    std::vector<std::string> out;
    kx::areas::OpenIfNeeded m("MASTER", "mce");
    std::vector<std::string> codes;
    if (xb::dbSelectArea("MASTER"))
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) codes.push_back(kx::ftext("MCE"));
    for (const std::string& a : codes) {
        const lg::Ledger l = lg::build({a}, first, last);
        if (l.lines.size() > 2 || l.opening != 0) out.push_back(a);
        if (out.size() == want) break;
    }
    return out;
}

// Several accounts print one after another into one disk file, the page counter running on and
// each account keeping the page it starts on; consolidated, they print as one ledger.
TEST_F(LedgerPrint, SeveralAccountsGoIntoOneFile) {
    statementFormat();
    xb::registerProc("REPO016", statementBody);
    const std::vector<std::string> two = accountsWithLedgers(first, last, 2);
    ASSERT_EQ(two.size(), 2u);
    struct Case {
        bool consolidate;
        int calls, lastPage;
    };
    // Printed separately, the two ledgers make two body calls on pages 1 and 2. Consolidated, they
    // make one call on page 1.
    for (const Case& c : {Case{false, 2, 2}, Case{true, 1, 1}}) {
        seen = Seen{};
        // PG starts at 0 each time, so the first ledger starts on page 1.
        kx::prs::PG.set(Value::num(0));
        lg::PrintRun run;
        run.format = "016A";
        run.pageNumbers = true;
        run.consolidate = c.consolidate;
        run.file = "C:\\out\\ALL.prn";
        EXPECT_EQ(lg::printLedgers(two, first, last, run), "");
        EXPECT_EQ(seen.calls, c.calls);
        EXPECT_EQ(seen.page, c.lastPage);
        const std::string out = file("C:\\out\\ALL.prn");
        size_t statements = 0;
        for (size_t at = out.find("STATEMENT OF THE PARTY"); at != std::string::npos;
             at = out.find("STATEMENT OF THE PARTY", at + 1))
            ++statements;
        EXPECT_EQ(statements, size_t(c.calls)) << "every ledger in the one file";
        EXPECT_FALSE(rs::SCN1.isTrue());
        EXPECT_EQ(xb::areaOf("voucher"), 0);
    }
    // The first account is stored as starting on page 1 and the second on page 2.
    EXPECT_EQ(lg::ledgerPage(two[0]), 1);
    EXPECT_EQ(lg::ledgerPage(two[1]), 2);
}

// The features of the statement's layout come from its heading and body rows.
TEST_F(LedgerPrint, TheStatementLayoutNamesItsFeatures) {
    statementFormat();
    struct Case {
        const char* section;  // "016AH" heading, "016AD" body
        const char* text;
        const char* flag;
    };
    // Each case puts one row into a section and names the single flag it should set. Lower-case
    // h017 sets IH017 just as upper case does, and C030 sets none.
    const Case cases[] = {{"016AD", "c024", "FC024"},  {"016AH", "H013", "MH013"}, {"016AH", "H016", "STKQTY"},
                          {"016AH", "H036", "STKQTY"}, {"016AH", "h017", "IH017"}, {"016AH", "H018", "IH018"},
                          {"016AH", "H041", "IH041"},  {"016AD", "C030", ""}};
    for (const Case& c : cases) {
        {
            kx::areas::OpenIfNeeded f("chforms", "chforms");
            ASSERT_TRUE(xb::dbSelectArea("chforms"));
            // The case's row alone: the rows of the format before it are taken away.
            for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
                if (kx::ftext("NN").rfind("016A", 0) == 0 && xb::dbRLock()) xb::dbDelete();
            xb::dbUnlock();
            ASSERT_TRUE(xb::dbAppend());
            xb::fieldPut("NN", Value::str(c.section));
            // ND1 is the expression "  " + the case's text, such as "  "+H013.
            xb::fieldPut("ND1", Value::str(std::string("\"  \"+") + c.text));
            xb::dbCommit();
            xb::dbUnlock();
        }
        lg::statementLayout("016A");
        // Each flag must be true only when it is the case's flag, so for C030 all six must be
        // false.
        for (const char* flag : {"FC024", "MH013", "STKQTY", "IH017", "IH018", "IH041"})
            EXPECT_EQ(xb::Var(flag).isTrue(), std::string(flag) == c.flag) << c.section << " " << c.text << " " << flag;
    }
}

}  // namespace
