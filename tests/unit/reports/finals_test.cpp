// The trial balance's output on the small firm: its work tables, the demo firm's format "0101"
// printed through the engine, the built-in layout; and the series-wise entries on the demo firm
// from bills saved as the sale entry saves them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

#include "balances_fixture.h"
#include "billing/saving.h"
#include "billing/tablesets.h"
#include "core/fields.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "masters/chargeheads.h"
#include "print/output.h"
#include "print/section.h"
#include "reports/engine.h"
#include "reports/finals.h"
#include "runtime/dbf/dbf.h"
#include "runtime/out/printer.h"
#include "runtime/sys/paths.h"
#include "runtime/term/headless.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "support/nodes.h"

namespace {

namespace fs = std::filesystem;
using kx::trial::Options;
using kx::trial::Result;
using kx::trial::Sequence;
using kx::trial::Type;
using xb::Value;
namespace rs = kx::rs;

// Reads the file as raw bytes. A missing file opens no buffer, so the iterator range is empty and
// the result is an empty string, which the callers' ASSERT_FALSE(out.empty()) or lineWith checks
// then catch.
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Splits the printed text into lines and strips trailing carriage returns and form feeds, plus one
// leading form feed. For example "\fTOTAL\r\f" becomes "TOTAL".
std::vector<std::string> linesOf(const std::string& s) {
    std::vector<std::string> out;
    std::istringstream in(s);
    for (std::string l; std::getline(in, l);) {
        while (!l.empty() && (l.back() == '\r' || l.back() == '\f')) l.pop_back();
        // Only the first leading form feed is dropped. A page-break byte left at the start of a
        // page line would shift every column by one and break the substr(28) comparisons below.
        if (!l.empty() && l[0] == '\f') l.erase(0, 1);
        out.push_back(l);
    }
    return out;
}

// The returned pointer points into lines, so it stays valid only while that vector lives. It is
// nullptr when no line holds part, and the tests assert on that directly.
const std::string* lineWith(const std::vector<std::string>& lines, const std::string& part) {
    for (const std::string& l : lines)
        if (l.find(part) != std::string::npos) return &l;
    return nullptr;
}

class TrialOutput : public kxtest::SmallBooks {
protected:
    // Every print in these tests names a file on "C:\\", and KX_DRIVE_C points that drive at root.
    // That is why "C:\\TRIAL.TXT" is later read back as root / "trial.txt".
    void SetUp() override {
        SmallBooks::SetUp();
        // Stops when the base fixture has already failed, so nothing is opened or declared against
        // half-built books.
        if (HasFatalFailure()) return;
        term = std::make_unique<xb::HeadlessTerminal>();
        ::setenv("KX_DRIVE_C", root.c_str(), 1);
        open("crforms");
        open("chforms");
        open("cvforms");
        // Declares the print run state first, because the lines after it assign those variables.
        // Every test then starts from the same fixed print settings.
        kx::declarePrintRunState();
        rs::F_ASKPRN.set(Value::str("0"));
        rs::F_EDITOR.set(Value::str("0"));
        rs::PRNTYPE.set(Value::str("0"));
        rs::PCONTROL.set(Value::str("1"));
        rs::O_PRG.set(Value::str(" "));
        rs::MPRINTER.set(Value::str("C:\\printer.out"));
    }
    void TearDown() override {
        // Closes the printer files and restores console output, printing off and the SCREEN
        // device. This keeps a test that failed in mid-print from leaving its output routing to
        // the next test.
        xb::closePrinterFiles();
        xb::setConsole(true);
        xb::setPrint(false);
        xb::setDevice("SCREEN");
        term.reset();
        SmallBooks::TearDown();
    }
    // Builds the April 2026 balance from opening dates on the 1st to the 30th. That end date is
    // why the heading checked below reads "AS ON 30/04/2026".
    static Result month(Sequence s = Sequence::GroupWise, Type t = Type::Detail) {
        return kx::trial::build({"20260401", "20260401", "20260430", s, t});
    }
    // Prints the written tables through the format to a file and reads it back.
    std::vector<std::string> printFormat(const Result& r, Type t) {
        // Uses EXPECT rather than ASSERT because gtest's ASSERT macros need a void function, and
        // this helper returns the lines.
        EXPECT_TRUE(kx::trial::writeTrialTables(r));
        xb::Var("XMDATE").setPublic(Value::str(r.date));
        rs::SCN1.set(Value::logic(true));
        rs::MFNAME.set(Value::str("C:\\TRIAL.TXT"));
        // Always passes GroupWise as the sequence. That is why the AdditionalGroup test repeats
        // these steps by hand instead of calling this helper.
        kx::trial::setPrintedType(t, Sequence::GroupWise);
        kx::A_PRINT3("0101");
        return linesOf(readAll(root / "trial.txt"));
    }
    std::unique_ptr<xb::HeadlessTerminal> term;
};

TEST_F(TrialOutput, WorkTablesHoldSignedAccountsAndSplitGroups) {
    const Result r = month();
    ASSERT_TRUE(kx::trial::writeTrialTables(r));
    xb::dbSelectArea("mast");
    EXPECT_EQ(xb::indexKey(), "BREIF");
    xb::dbGoTop();
    // After dbGoTop on the BREIF order, the first row's MCE is "00001". The message gives the
    // expected sort: class first, then name.
    EXPECT_EQ(kx::ftextRtrim("MCE"), "00001") << "group-wise: class, then name";
    struct Case {
        const char* code;
        double mob, mcb, dr, cr;
    };
    // In each case the closing figure equals opening plus credit minus debit. For S0001: 0 + 5000
    // − 11800 = −6800. For A0001: −20000 + 3500 − 5000 = −21500. K0001 has no movement, so it
    // keeps 50000.
    const Case cases[] = {
        {"S0001", 0, -6800, 11800, 5000}, {"K0001", 50000, 50000, 0, 0}, {"A0001", -20000, -21500, 5000, 3500}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Order 0 drops the BREIF index before each locate, so every search starts from the same
        // natural record order whatever the previous case left.
        xb::dbSetOrder(0);
        ASSERT_TRUE(xb::dbLocate("MCE = '" + std::string(c.code) + "'"));
        EXPECT_DOUBLE_EQ(kx::fnum("MOB"), c.mob);
        EXPECT_DOUBLE_EQ(kx::fnum("MCB"), c.mcb);
        EXPECT_DOUBLE_EQ(kx::fnum("CDEBIT"), c.dr);
        EXPECT_DOUBLE_EQ(kx::fnum("CCREDIT"), c.cr);
        EXPECT_EQ(kx::ftext("HDF1"), "#");
    }
    xb::dbSelectArea("mast1");
    xb::dbSetOrder(0);
    ASSERT_TRUE(xb::dbLocate("MCE = 'G0000'"));
    // CA2 holds two 13-character, right-aligned amounts at offsets 0 and 15, with two spaces
    // between them. The two-node test below slices it the same way.
    EXPECT_EQ(kx::ftext("CA2").substr(0, 28), "      6000.00       10000.00");
    xb::dbSelectArea("mast2");
    xb::dbGoTop();
    // The first mast2 row carries 64800.00 on both sides of CA2. These are the figures the printed
    // "Totals:" line must repeat.
    EXPECT_EQ(kx::ftextRtrim("MCE"), "00000");
    EXPECT_DOUBLE_EQ(kx::fnum("MOB"), 50000);
    EXPECT_DOUBLE_EQ(kx::fnum("MCB"), 50000);
    EXPECT_EQ(kx::ftext("CA2").substr(0, 28), "     64800.00       64800.00");
}

TEST_F(TrialOutput, FormatTenPrintsAccountsGroupFootersAndTotals) {
    const std::vector<std::string> out = printFormat(month(), Type::Detail);
    ASSERT_FALSE(out.empty());
    ASSERT_TRUE(lineWith(out, "TRIAL BALANCE AS ON 30/04/2026"));
    // An account: name and city, the debit side filled and the credit side blank.
    const std::string* s = lineWith(out, "SHARMA TRADERS:JAIPUR");
    ASSERT_TRUE(s);
    // The first 28 characters are the name-and-city column. S0001's closing −6800 from the work
    // tables prints in the debit column only.
    EXPECT_EQ(s->substr(28), "         0.00         0.00      6800.00")
        << "opening 0.00 in both columns, closing debit only";
    const std::string* k = lineWith(out, "CAPITAL ACCOUNT");
    ASSERT_TRUE(k);
    EXPECT_EQ(k->substr(28), "                  50000.00                  50000.00");
    // The goods heads' group footer, and the firm's totals.
    const std::string* g = lineWith(out, "(G0000)");
    ASSERT_TRUE(g);
    const std::string* t = lineWith(out, "Totals:");
    ASSERT_TRUE(t);
    EXPECT_NE(t->find("64800.00      64800.00"), std::string::npos) << *t;
}

// Adds group Y0002 "BANKS" with an "@" in ANE1 and moves A0001 under it through ADLG. The
// pre-defined print must then drop that account's line but still print the group's "(Y0002) BANKS"
// line.
TEST_F(TrialOutput, PreDefinedHidesMarkedAccountsAndSummaryPrintsGroups) {
    put("AREA",
        {{"ACE", xb::Value::str("Y0002")}, {"ANE", xb::Value::str("BANKS")}, {"ANE1", xb::Value::str("          @")}});
    set("A0001", "ADLG", xb::Value::str("Y0002"));
    Result r = month(Sequence::AdditionalGroup, Type::PreDefined);
    ASSERT_TRUE(kx::trial::writeTrialTables(r));
    xb::Var("XMDATE").setPublic(Value::str(r.date));
    rs::SCN1.set(Value::logic(true));
    rs::MFNAME.set(Value::str("C:\\TRIAL.TXT"));
    kx::trial::setPrintedType(Type::PreDefined, Sequence::AdditionalGroup);
    kx::A_PRINT3("0101");
    std::vector<std::string> out = linesOf(readAll(root / "trial.txt"));
    EXPECT_FALSE(lineWith(out, "BANK:"));
    ASSERT_TRUE(lineWith(out, "(Y0002) BANKS"));

    // The summary prints group lines and totals only, so the account name SHARMA TRADERS must be
    // absent.
    const std::vector<std::string> summary = printFormat(month(), Type::Summary);
    EXPECT_FALSE(lineWith(summary, "SHARMA TRADERS"));
    ASSERT_TRUE(lineWith(summary, "(S0000)"));
    ASSERT_TRUE(lineWith(summary, "Totals:"));
}

TEST_F(TrialOutput, BuiltInLayoutBreaksPagesExceptInCsv) {
    // The 70 accounts of −1 each are balanced by K0002 at +70. Both totals therefore move from
    // 64800 to 64870, and the detail runs long enough to need a page break.
    for (int i = 0; i < 70; ++i) {
        char code[8];
        // Codes run from E1000 to E1069. Each is five characters plus the terminator, so it fits
        // the 8-byte buffer.
        std::snprintf(code, sizeof code, "E1%03d", i);
        account(code, "EXPENSE", -1);
    }
    account("K0002", "RESERVE", 70);
    const Result r = month();
    // With PCONTROL "1" the output breaks into pages, marked by "contd." and a 136-dash rule. With
    // "2", treated here as CSV, neither may appear, while the totals must appear in both.
    for (const char* control : {"1", "2"}) {
        SCOPED_TRACE(control);
        rs::PCONTROL.set(Value::str(control));
        rs::SCN1.set(Value::logic(true));
        rs::MFNAME.set(Value::str(std::string("C:\\BUILT") + control + ".TXT"));
        // The OPRINT "0" and "1" calls bracket printBuiltIn, and the file is read only after the
        // closing call.
        kx::OPRINT("0");
        kx::trial::printBuiltIn(r, Type::Detail);
        kx::OPRINT("1");
        const std::vector<std::string> out = linesOf(readAll(root / (std::string("built") + control + ".txt")));
        const bool csv = std::string(control) == "2";
        EXPECT_EQ(lineWith(out, "contd.") != nullptr, !csv);
        const std::string* total = lineWith(out, "Totals:");
        ASSERT_TRUE(total);
        EXPECT_NE(total->find("64870.00"), std::string::npos) << *total;
        if (!csv) {
            const std::string* dash = lineWith(out, std::string(136, '-'));
            EXPECT_TRUE(dash);
        }
    }
}

// Two nodes making the trial balance at once, each in its own work folder, write the same figures.
TEST_F(TrialOutput, TwoNodesAtOnceEachWithItsOwnWorkTables) {
    const std::string out = (root / "figures").string();
    kxtest::runNodes(
        2,
        [&](int n) {
            // The first callback gives each node its own work folder under the firm through YDI.
            // This keeps the two nodes' work tables apart.
            const std::string work = firm + "\\NODE" + std::to_string(n);
            std::filesystem::create_directories(xb::hostPath(work));
            rs::YDI.set(Value::str(work));
        },
        [&](int n) {
            // Five rebuilds in a row make the two nodes' table writes overlap in time, and every
            // rebuild must report success.
            for (int i = 0; i < 5; ++i) EXPECT_TRUE(kx::trial::writeTrialTables(month()));
            xb::dbSelectArea("mast2");
            xb::dbGoTop();
            const std::string ca2 = kx::ftext("CA2");
            xb::dbSelectArea("mast");
            std::ofstream(out + std::to_string(n))
                << xb::alltrim(ca2.substr(0, 13)) << " " << xb::alltrim(ca2.substr(15, 13)) << " " << xb::lastRec();
        });
    for (int n = 0; n < 2; ++n) {
        std::ifstream in(out + std::to_string(n));
        std::string line;
        std::getline(in, line);
        EXPECT_EQ(line, "64800.00 64800.00 10") << "node " << n;
    }
}

TEST(TrialDates, OutsideTheYearIsRefused) {
    const int32_t s = xb::dateEncode(2026, 4, 1), e = xb::dateEncode(2027, 3, 31);
    // The year bounds are inclusive. One day before the start or after the end gives the message,
    // which has a leading space, and the end days themselves give an empty string.
    EXPECT_EQ(kx::trial::dateError(s - 1, s, e), " Beyond the financial year");
    EXPECT_EQ(kx::trial::dateError(e + 1, s, e), " Beyond the financial year");
    EXPECT_EQ(kx::trial::dateError(s, s, e), "");
    EXPECT_EQ(kx::trial::dateError(e, s, e), "");
}

// Bills saved on the demo firm as the sale entry saves them, then the trial balance by series.
class TrialBySeries : public kxtest::DemoFirm {
protected:
    // Today's date in DTOS form. Each bill is dated on it, and each trial period ends on it.
    std::string day;
    void SetUp() override {
        DemoFirm::SetUp();
        if (HasFatalFailure()) return;
        rs::F_GSTSYS.set(Value::str("1"));
        std::string why;
        // Opens the purchase tables only after F_GSTSYS is set. On failure, why carries the reason
        // into the assertion message.
        ASSERT_TRUE(kx::openPurchaseTables(&why)) << why;
        rs::MVL.set(Value::str("A"));
        rs::M_RO.set(Value::str(" "));
        day = xb::dateToDtos(xb::today());
    }
    // Saves one bill through ETBILL: number 0000001, party S0001, one line of item 00002 at
    // quantity 1 and goods head G0002, with the given amount as both rate and value.
    void bill(double amount) {
        kx::declareBillVariables(false);
        rs::SBBN.set(Value::str("0000001"));
        rs::FONCE.set(Value::num(0));
        rs::CCH.set(Value::str("s"));
        xb::assignMemvar("XCW", Value::str("N"));
        xb::assignMemvar("MBDE", Value::str(day));
        xb::assignMemvar("MBTI", Value::str("A"));
        xb::assignMemvar("MBNK", Value::num(0));
        xb::assignMemvar("MBSC", Value::str("S0001"));
        xb::assignMemvar("MBCE", Value::str("0"));
        xb::assignMemvar("MBTE", Value::str("2"));
        // Empties tbill and nara3 first so that the saved bill holds only the single line appended
        // below.
        for (const char* t : {"tbill", "nara3"}) {
            xb::dbSelectArea(std::string_view(t));
            xb::dbZap();
        }
        xb::dbSelectArea("tbill");
        xb::dbAppend();
        xb::fieldPut("BBN", Value::str("0000001"));
        xb::fieldPut("ENT", Value::str("001"));
        xb::fieldPut("BIC", Value::str("00002"));
        xb::fieldPut("BQY", Value::num(1, 3));
        xb::fieldPut("BPE", Value::num(amount, 2));
        xb::fieldPut("BAT", Value::num(amount, 2));
        xb::fieldPut("BGC", Value::str("G0002"));
        xb::dbCommit();
        // An ASSERT failure here returns only from this helper, so the calling test runs on and
        // reports its own failures too.
        ASSERT_TRUE(kx::ETBILL());
    }
    // The period runs from DATE1, re-encoded as DTOS, to today. Without lists the balance comes
    // from the postings alone.
    Result trial(const kx::trial::SeriesLists* lists) {
        const std::string start = xb::dateToDtos(xb::dateFromDtos(xb::alltrim(rs::DATE1.text())));
        Options o{start, start, day, Sequence::GroupWise, Type::Detail};
        // m is declared outside the if because Options keeps only a pointer to it, and build reads
        // it after the block ends.
        kx::trial::MovementMap m;
        if (lists) {
            m = kx::trial::seriesMovements(start, day, *lists);
            o.series = &m;
            o.anyList = lists->any();
        }
        return kx::trial::build(o);
    }
    static kx::balances::Figures of(const Result& r, const std::string& code) {
        for (const auto& row : r.rows)
            if (row.code == code) return row.f;
        // A code with no row gives default Figures, so the before-and-after differences read a
        // missing row as zero.
        return {};
    }
};

TEST_F(TrialBySeries, TheChosenSeriesGiveWhatThePostingsGive) {
    const kx::trial::SeriesLists all{"A", "", "", ""}, other{"Z", "", "", ""};
    const Result allBefore = trial(nullptr), seriesBefore = trial(&all), otherBefore = trial(&other);
    bill(1000);
    // An erased bill posts nothing.
    xb::dbSelectArea("btemp");
    xb::dbAppend();
    xb::fieldPut("BBN", Value::str("*000009"));
    xb::fieldPut("BTI", Value::str("A"));
    xb::fieldPut("BDE", Value::str(day));
    xb::fieldPut("BSC", Value::str("S0001"));
    xb::fieldPut("BTOT", Value::num(1180, 2));
    xb::dbCommit();
    // Releases the record lock before the trial builds read btemp.
    xb::dbUnlock();
    const Result allAfter = trial(nullptr), seriesAfter = trial(&all), otherAfter = trial(&other);
    for (const char* code : {"S0001", "G0002"}) {
        SCOPED_TRACE(code);
        const double moved = of(allAfter, code).closing - of(allBefore, code).closing;
        EXPECT_NE(moved, 0);
        // The 0.005 tolerance allows half of the smallest two-decimal unit of rounding between the
        // two ways of summing.
        EXPECT_NEAR(of(seriesAfter, code).closing - of(seriesBefore, code).closing, moved, 0.005);
        EXPECT_NEAR(of(seriesAfter, code).periodDr - of(seriesBefore, code).periodDr,
                    of(allAfter, code).periodDr - of(allBefore, code).periodDr, 0.005);
        EXPECT_NEAR(of(otherAfter, code).closing, of(otherBefore, code).closing, 0.005) << "another series";
    }
}

TEST_F(TrialBySeries, NoListAtAllOpensFromTheMovementsBeforeTheStart) {
    // An empty SeriesLists selects no series. S0001's opening therefore drops from the books'
    // −15000 to 0.
    const kx::trial::SeriesLists none{};
    const Result r = trial(&none);
    // S0001 opens at 15,000.00 Dr in the books; by series with no list it opens at nothing.
    EXPECT_DOUBLE_EQ(of(trial(nullptr), "S0001").opening, -15000);
    EXPECT_DOUBLE_EQ(of(r, "S0001").opening, 0);
}

}  // namespace
