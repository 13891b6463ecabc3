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
    int calls = 0, page = 0, entries = 0;
    double amounts = 0, opening = 0;
    bool closing = false;
} seen;

Value statementBody(xb::Args&) {
    ++seen.calls;
    seen.page = int(kx::prs::PG.number());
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
        term = std::make_unique<xb::HeadlessTerminal>();
        ledgertest::printRunState(root);
        xb::declarePublic("NOEJECT", Value::logic(false));
        seen = Seen{};
        first = xb::dateToDtos(xb::Var("DATE1").get().j());
        last = xb::dateToDtos(xb::Var("DATE2").get().j());
        // An account whose ledger has something to print.
        for (const char* a : {"ACASH", "S0001", "P0001", "G0001"}) {
            const lg::Ledger l = lg::build({a}, first, last);
            if (l.lines.size() > 2 || l.opening != 0) {
                account = a;
                break;
            }
        }
        ASSERT_FALSE(account.empty()) << "the demo firm has no account with entries";
    }
    void TearDown() override {
        xb::registerProc("REPO016", nullptr);  // the body is this test's own
        xb::closePrinterFiles();
        xb::setConsole(true);
        xb::setPrint(false);
        xb::setDevice("SCREEN");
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
    for (const lg::Line& ln : l.lines)
        if (ln.link.size() > 2 && ln.link[0] == 'D') {
            ++entries;
            amounts += ln.credit - ln.debit;
        }
    struct Case {
        bool eject, numbers;
        int counter, page, stored;  // PG before, PG the body sees, PGNO afterwards
    };
    for (const Case& c : {Case{true, true, 4, 5, 5}, Case{false, true, 7, 7, 7}, Case{true, false, 0, 1, 7}}) {
        seen = Seen{};
        kx::prs::PG.set(Value::num(c.counter));
        lg::PrintRun run;
        run.format = "016A";
        run.eject = c.eject;
        run.pageNumbers = c.numbers;
        run.file = "C:\\out\\LED.prn";
        EXPECT_EQ(lg::printLedger(account, first, last, run), "");
        EXPECT_EQ(seen.calls, 1);
        EXPECT_EQ(seen.page, c.page);
        EXPECT_EQ(lg::ledgerPage(account), c.stored) << "the page the ledger starts on, kept only with page numbers";
        EXPECT_EQ(seen.entries, entries);
        EXPECT_NEAR(seen.amounts, amounts, 0.005);
        EXPECT_NEAR(seen.opening, l.opening, 0.005);
        EXPECT_TRUE(seen.closing);
        EXPECT_NE(file("C:\\out\\LED.prn").find("STATEMENT OF THE PARTY"), std::string::npos);
        EXPECT_FALSE(rs::SCN1.isTrue());
        EXPECT_EQ(xb::areaOf("voucher"), 0) << "the work tables are closed afterwards";
    }
    EXPECT_NE(readAll(root / "standin.log").find("C:\\out\\LED.prn"), std::string::npos) << "the disk file is shown";
}

TEST_F(LedgerPrint, AFormatWithoutItsBodyIsRefusedAndLeavesNoFile) {
    statementFormat();
    lg::setLedgerPage(account, 3);
    lg::PrintRun run;
    run.format = "016A";
    run.pageNumbers = true;
    run.file = "C:\\out\\NONE.prn";
    EXPECT_EQ(lg::printLedger(account, first, last, run), "Incomplete Module :REPO016");
    EXPECT_FALSE(fs::exists(xb::hostPath("C:\\out\\NONE.prn")));
    EXPECT_EQ(lg::ledgerPage(account), 3);
    EXPECT_FALSE(rs::SCN1.isTrue());
}

TEST_F(LedgerPrint, TheIndexListsEachAccountWithItsPage) {
    lg::setLedgerPage(account, 12);
    for (bool stored : {true, false}) {
        const std::vector<lg::IndexLine> lines = lg::indexLines("", stored);
        ASSERT_FALSE(lines.empty());
        std::string page;
        for (const lg::IndexLine& ln : lines)
            if (ln.code == account) page = ln.page;
        EXPECT_EQ(page, stored ? "   12" : "-----");
        {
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
        const std::string row = out.substr(out.rfind('\n', at) + 1, out.find('\n', at) - out.rfind('\n', at) - 1);
        EXPECT_EQ(xb::rtrim(row).substr(row.find(account) - 5, 5), "     ") << row;
        EXPECT_NE(row.find(stored ? "   12" : "-----"), std::string::npos) << row;
    }
    // Schedule-wise: only the codes of the schedule, in code order.
    const std::vector<lg::IndexLine> cash = lg::indexLines(account.substr(0, 1), false);
    ASSERT_FALSE(cash.empty());
    for (size_t i = 0; i < cash.size(); ++i) {
        EXPECT_EQ(cash[i].code[0], account[0]);
        if (i > 0) {
            EXPECT_LT(cash[i - 1].code, cash[i].code);
        }
    }
}

}  // namespace
