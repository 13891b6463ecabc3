// The rest of the pending-bill reports on the small firm of pending bills: the tax forms still
// pending (the list, the built-in layout, the register body through a user format and the
// reminder letter), the order references of a bill, the older report's actual and FIFO readings
// with the monthly average, and two firms read in one run.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "backoffice/procs.h"
#include "core/dates_text.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "masters/firms.h"
#include "pending_fixture.h"
#include "print/output.h"
#include "print/section.h"
#include "reports/engine.h"
#include "reports/letters.h"
#include "reports/pending.h"
#include "reports/pending_internal.h"
#include "runtime/dbf/dbf.h"
#include "runtime/out/printer.h"
#include "runtime/sys/paths.h"
#include "runtime/term/headless.h"
#include "runtime/vars/memvar.h"
#include "support/format_printing.h"
#include "unit/print/format_rows.h"

namespace {

using kx::pending::Bill;
using kxtest::ymd;
using xb::Value;

bool has(const std::vector<std::string>& lines, const std::string& text) {
    for (const std::string& l : lines)
        if (l.find(text) != std::string::npos) return true;
    return false;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += l + "\n";
    return s;
}

class PendingRest : public kxtest::PendingBills {
protected:
    void SetUp() override {
        PendingBills::SetUp();
        if (HasFatalFailure()) return;
        startDiskPrinting();
        for (const char* t : {"forms", "nara1"}) {
            ASSERT_TRUE(xb::dbUseArea(true, firm + "\\" + t, "EMPTY", 0)) << t;
            for (const auto& ix : kxtest::tableIndexes(t)) xb::dbSetIndex(firm + "\\" + ix.first);
            ASSERT_TRUE(xb::dbZap()) << t;
            xb::dbCloseArea();
            open(t, xb::upper(t));
        }
        if (xb::areaOf("SYSFIRM") == 0) open("sysfirm", "SYSFIRM");
        put("SYSFIRM", {{"VN", Value::str("6C")}, {"VV", Value::str("C FORM")}});
        put("CUSTOMER",
            {{"CCC", Value::str("S0001")}, {"CA1", Value::str("12 MI ROAD")}, {"CDL1", Value::str("08123456789")}});
        // Two forms to receive from S0001 (one of them received), one to issue to C0001.
        form("0", "S0001", "0000001", 60, 10000, "");
        form("0", "S0001", "0000002", 20, 5000, "");
        form("0", "S0001", "0000003", 5, 3000, "CF-1");
        form("1", "C0001", "0000011", 8, 4080, "");
    }
    // Firm B: a copy of the firm in folder B0000 whose settlements are gone.
    void secondFirm() {
        const std::string secondDi = "B0000";
        const std::filesystem::path from = xb::hostPath(firm), to = from.parent_path() / secondDi;
        std::filesystem::copy(from, to, std::filesystem::copy_options::recursive);
        ASSERT_TRUE(xb::dbUseArea(true, "C:\\KX\\" + secondDi + "\\bpaid", "bpaid_b", 0));
        ASSERT_TRUE(xb::dbZap());
        xb::dbCloseArea();
        ASSERT_TRUE(xb::dbUseArea(true, "C:\\KX\\sysmain", "sysm_b", 1));
        xb::dbSetIndex("C:\\KX\\sysmain");
        ASSERT_TRUE(xb::dbAppend());
        xb::fieldPut("VN", Value::str("cB"));
        xb::fieldPut("DI", Value::str(secondDi));
        xb::dbCommit();
        xb::dbCloseArea();
        if (!kx::rs::TFIRMS.text().empty()) kx::rs::TFIRMS.set(Value::str(kx::rs::TFIRMS.text() + "B"));
        ASSERT_EQ(kx::firmFolder('B'), "C:\\KX\\" + secondDi);
    }
    // The older report over the whole of the last two years, the year having begun 90 days ago.
    static kx::pending::OldOptions oldOptions() {
        kx::pending::OldOptions o;
        o.start = ymd(730);
        o.last = ymd(0);
        o.today = xb::today();
        o.firm = "A";
        o.yearStart = ymd(90);
        return o;
    }
    static void form(const char* flag, const char* party, const char* bill, int daysBack, double amount,
                     const char* number) {
        put("FORMS", {{"FAN", Value::str(flag)},
                      {"FPC", Value::str(party)},
                      {"FBN", Value::str(bill)},
                      {"FBD", Value::str(ymd(daysBack))},
                      {"FFT", Value::str("C")},
                      {"FBA", Value::num(amount, 2)},
                      {"FBA1", Value::num(amount / 2, 2)},
                      {"FMD", Value::str(*number ? "0" : "1")},
                      {"FFN", Value::str(number)}});
    }
    // What runs between opening and closing a disk file, the file's lines.
    template <class F>
    std::vector<std::string> toFile(const char* name, F body) {
        kx::rs::SCN1.set(Value::logic(true));
        kx::rs::MFNAME.set(Value::str(std::string("C:\\") + name));
        kx::OPRINT("0");
        body();
        kx::OPRINT("1");
        kx::rs::SCN1.set(Value::logic(false));
        return kxtest::printedLines(kxtest::readBytes(root / xb::lower(name)));
    }
    std::unique_ptr<xb::HeadlessTerminal> term;
};

TEST_F(PendingRest, PendingFormsAreTheRowsWithoutANumber) {
    struct Case {
        bool issues;
        int startBack;
        std::vector<std::string> parties;
        std::vector<std::string> bills;
    } cases[] = {
        {false, 365, {}, {"0000001", "0000002"}},
        {false, 30, {}, {"0000002"}},
        {false, 365, {"C0001"}, {}},
        {true, 365, {}, {"0000011"}},
    };
    for (const Case& c : cases) {
        kx::pending::FormsQuery q;
        q.issues = c.issues;
        q.start = ymd(c.startBack);
        q.last = ymd(0);
        q.parties = c.parties;
        std::vector<std::string> got;
        for (const kx::pending::PendingForm& f : kx::pending::pendingForms(q)) got.push_back(f.bill);
        EXPECT_EQ(got, c.bills) << c.issues << " " << c.startBack;
    }
    EXPECT_EQ(kx::pending::formName("C"), "C FORM");
}

TEST_F(PendingRest, TheBuiltInListShowsSellerBuyerAndTheFormsName) {
    kx::pending::FormsQuery q;
    q.start = ymd(365);
    q.last = ymd(0);
    const auto rows = kx::pending::pendingForms(q);
    for (const bool names : {false, true}) {
        const auto out = toFile("FORMS.TXT", [&] { kx::pending::printPendingForms(rows, false, names); });
        SCOPED_TRACE(joined(out));
        EXPECT_TRUE(has(out, "PENDING TAX FORMS (RECEIPTS)"));
        EXPECT_TRUE(has(out, "Seller : " + xb::alltrim(kx::rs::CN.text())));
        EXPECT_TRUE(has(out, "Buyer  : SHARMA TRADERS (SST No.08123456789)"));
        const std::string form = names ? "C FORM" : "C";
        EXPECT_TRUE(has(out, "  A-1          " + xb::dtoc(xb::today() - 60) + "        10000.00      " + form));
        EXPECT_TRUE(has(out, "  Total :                      15000.00                         7500.00"));
        EXPECT_FALSE(has(out, "A-3"));
    }
}

TEST_F(PendingRest, TheRegisterBodyListsThePendingFormsThroughAUserFormat) {
    term = std::make_unique<xb::HeadlessTerminal>();
    for (const char* t : {"crforms", "chforms", "cvforms", "area"}) open(t);
    kxtest::startFormatPrinting();
    kx::registerBackofficeProcs();
    printtest::formatRow("028", "P", 11, 11);
    printtest::formatLine("028PH", "H005");
    printtest::formatLine("028PC", "C001+' '+C004+' '+C009+' '+C016");
    printtest::formatLine("028PB", "'TOTAL '+B001+B004");
    kx::pending::FormsQuery q;
    q.start = ymd(365);
    q.last = ymd(0);
    ASSERT_TRUE(kx::pending::copyPendingForms(kx::pending::pendingForms(q)));
    const std::vector<std::string> out = kxtest::printToFile(root, "forms028.out", [] { kx::A_PRINT3("028P"); });
    const std::vector<std::string> want = {
        "Receipt",
        "1 SHARMA TRADERS     10000.00 Pending",
        "2 SHARMA TRADERS      5000.00 Pending",
        "TOTAL 2    15000.00",
    };
    EXPECT_EQ(out, want) << term->dump();
    EXPECT_FALSE(term->dump().find("Incomplete Module") != std::string::npos);
    kxtest::endFormatPrinting();
    term.reset();
}

TEST_F(PendingRest, TheTaxFormsLetterListsTheFormsStillToCome) {
    int count = 0;
    const auto out = toFile("LETTERS.TXT", [&] {
        kx::letters::Run run;
        run.kind = kx::letters::Kind::TaxForms;
        run.start = ymd(365);
        run.last = ymd(0);
        count = kx::letters::printLetters(run, {"S0001", "C0001"});
    });
    SCOPED_TRACE(joined(out));
    EXPECT_EQ(count, 1);  // C0001 owes no form to the firm
    EXPECT_TRUE(has(out, "SUB:-REMINDER FOR SALES TAX DECLARATION FORMS."));
    EXPECT_TRUE(has(out, "your SALES TAX declaration form has not yet received:-"));
    EXPECT_TRUE(
        has(out, "  A-1          " + xb::dtoc(xb::today() - 60) + "       10000.00    C FORM             5000.00"));
    EXPECT_TRUE(has(out, "A-2"));
    EXPECT_FALSE(has(out, "A-3"));
    EXPECT_TRUE(has(out, "arrange to despatch all the pending ST Declaration forms immediately."));
}

TEST_F(PendingRest, OrderReferencesOfABillReachUnpaidTheBodyAndTheLetter) {
    for (const auto& [sub, bgc, boa] : {std::tuple{"2", "ORD-12", "/A DT 01.04 "}, {"3", ", ORD-", "15"}})
        put("NARA1", {{"BBN", Value::str("s0000001")},
                      {"BDC", Value::str("98")},
                      {"SUBT", Value::str(sub)},
                      {"BGC", Value::str(bgc)},
                      {"BOA", Value::str(boa)}});
    EXPECT_EQ(kx::pending::orderRefs("0000001"), "ORD-12/A DT 01.04 , ORD-15");
    const std::vector<Bill> bills = kx::pending::gather(options());
    ASSERT_EQ(bills.size(), 2u);
    EXPECT_EQ(bills[0].orders, "ORD-12/A DT 01.04 , ORD-15");
    EXPECT_EQ(bills[1].orders, "");
    ASSERT_TRUE(kx::pending::writeUnpaid(bills));
    xb::dbSelectArea("unpaid");
    xb::dbGoTop();
    EXPECT_EQ(xb::rtrim(xb::fieldGet("ORDNO").s()), "ORD-12/A DT 01.04 , ORD-15");
    EXPECT_EQ(xb::fieldGet("BCE").s(), "A");
    kx::pending::REPO019();
    const Value* d016 = xb::findMemvar("D016");
    ASSERT_TRUE(d016);
    EXPECT_EQ(d016->s(), "");  // the last bill listed, A-2, has none
    const auto out = toFile("LETTERS.TXT", [&] {
        kx::letters::Run run;
        run.start = ymd(365);
        run.last = ymd(0);
        kx::letters::printLetters(run, {"S0001"});
    });
    EXPECT_TRUE(has(out, "A-1              10000.00 Dr       ORD-12/A DT 01.04 , ORD-15")) << joined(out);
}

TEST_F(PendingRest, TheOldFormatReadsActualOrFifoWithTheMonthlyAverage) {
    bill("PBTEMP", "0000001", 7, 30, 4080, "C0001");
    kx::pending::OldOptions o = oldOptions();
    struct Case {
        kx::pending::Method method;
        kx::pending::Side side;
        std::vector<std::string> bills;  // number, pending, status
    } cases[] = {
        {kx::pending::Method::Actual, kx::pending::Side::Receivables, {"A-1 10000 2", "A-2 3000 1"}},
        {kx::pending::Method::Actual, kx::pending::Side::Both, {"7 4080 2", "A-1 10000 2", "A-2 3000 1"}},
        // The balance of 13,000.00 Dr from the latest bill back: A-3 is settled, A-2 takes 3,000.00
        // and A-1 the 10,000.00 left.
        {kx::pending::Method::Fifo, kx::pending::Side::Receivables, {"A-1 10000 2", "A-2 3000 1"}},
    };
    for (const Case& c : cases) {
        o.method = c.method;
        o.side = c.side;
        std::vector<std::string> got;
        for (const Bill& b : kx::pending::gatherOld(o, {}))
            got.push_back(b.invno + " " + xb::alltrim(kx::MAKESTR(b.pending, 12, 0)) + " " + b.status);
        EXPECT_EQ(got, c.bills) << int(c.method) << int(c.side);
    }
    // FIFO over a smaller balance: A-1 takes what is left after A-2 and shows part paid.
    post(ymd(0), "S0001", 0, 5000);
    o.method = kx::pending::Method::Fifo;
    o.side = kx::pending::Side::Receivables;
    const std::vector<Bill> fifo = kx::pending::gatherOld(o, {"S0001"});
    ASSERT_EQ(fifo.size(), 2u);
    EXPECT_EQ(fifo[0].invno, "A-1");
    EXPECT_DOUBLE_EQ(fifo[0].pending, 5000);
    EXPECT_EQ(fifo[0].status, "1");

    // The monthly average: 21,000.00 debited over the 60 days from the first debit.
    post(ymd(60), "S0001", 3000, 0);
    EXPECT_EQ(kx::pending::monthlyAverage("S0001", ymd(90), ymd(0)), 10500);
    kx::pending::ListStyle style;
    style.oldTexts = true;
    style.totalSuffix["S0001"] = " (M.Avg:10500)";
    o.method = kx::pending::Method::Actual;
    o.side = kx::pending::Side::Both;
    const auto lines = kx::pending::builtInLines(kx::pending::gatherOld(o, {}), kx::pending::limitsInUse(), style);
    EXPECT_TRUE(has(lines, "4080.00 Cr-Unpaid")) << joined(lines);
    EXPECT_TRUE(has(lines, " TOTAL:-13000.00 Dr (M.Avg:10500)")) << joined(lines);
}

// The scheme statement: every bill of the period, the paid A-3 too ("Paid", nothing pending), by
// either method; no party for its balance alone (C0001); the quantities of the bills' lines summed
// by the items' classes on a line after the party's total.
TEST_F(PendingRest, TheSchemeStatementListsEveryBillWithTheQuantitiesOfItsClasses) {
    if (const int a = xb::areaOf("BILLS")) {
        xb::dbSelectArea(a);
        xb::dbCloseArea();
    }
    ASSERT_TRUE(xb::dbUseArea(true, firm + "\\bills", "EMPTY", 0));
    for (const auto& ix : kxtest::tableIndexes("bills")) xb::dbSetIndex(firm + "\\" + ix.first);
    ASSERT_TRUE(xb::dbZap());
    xb::dbCloseArea();
    open("bills", "BILLS");
    if (xb::areaOf("PRODUCT") == 0) open("product", "PRODUCT");
    xb::dbSelectArea(std::string_view("PRODUCT"));
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        const std::string item = xb::rtrim(xb::fieldGet("IIC").s());
        if (item != "00003" && item != "00004") continue;
        ASSERT_TRUE(xb::dbRLock());
        xb::fieldPut("IVC", Value::str(item == "00003" ? "K" : "M"));
        xb::dbCommit();
        xb::dbUnlock();
    }
    auto line = [](const char* key, const char* ent, const char* item, double qty) {
        put("BILLS", {{"BBN", Value::str(key)},
                      {"ENT", Value::str(ent)},
                      {"BIC", Value::str(item)},
                      {"BQY", Value::num(qty, 3)}});
    };
    line("0000001", "001", "00003", 4);
    line("0000001", "002", "00004", 10);
    line("0000003", "001", "00003", 2.5);
    kx::pending::OldOptions o = oldOptions();
    o.schemes = true;
    for (const kx::pending::Method method : {kx::pending::Method::Actual, kx::pending::Method::Fifo}) {
        o.method = method;
        std::vector<std::string> got;
        for (const Bill& b : kx::pending::gatherOld(o, {}))
            got.push_back(b.party + ":" + b.invno + " " + xb::alltrim(kx::MAKESTR(b.pending, 12, 0)) + " " + b.status);
        EXPECT_EQ(got, (std::vector<std::string>{"S0001:A-1 10000 2", "S0001:A-2 3000 1", "S0001:A-3 0 0"}))
            << int(method);
    }
    o.method = kx::pending::Method::Actual;
    const std::vector<Bill> bills = kx::pending::gatherOld(o, {});
    kx::pending::SchemeQuantities q;
    for (const Bill& b : bills) kx::pending::addSchemeQuantities(b, q);
    EXPECT_EQ(kx::pending::schemeText(q), "Sch:(K0000:6.5 ) (M0000:10 ) ");
    kx::pending::ListStyle style;
    style.oldTexts = true;
    style.afterTotal["AS0001"] = kx::pending::schemeText(q);
    const auto lines = kx::pending::builtInLines(bills, kx::pending::limitsInUse(), style);
    EXPECT_TRUE(has(lines, "0.00 Paid")) << joined(lines);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_TRUE(lines[lines.size() - 2].find(" TOTAL:-13000.00 Dr") != std::string::npos) << joined(lines);
    EXPECT_EQ(lines.back(), "Sch:(K0000:6.5 ) (M0000:10 ) ");
}

// A party with a balance and no bill listed is shown with its balance alone: with the actual
// method from the year start or for both sides, with FIFO on the side of its balance; a balance
// within 10 never.
TEST_F(PendingRest, APartyWithABalanceButNoBillsShowsItsBalanceAlone) {
    account("S0003", "ANAND STORES", -700, "KOTA");
    account("S0002", "BANSAL AND SONS", -5, "KOTA");
    kx::pending::OldOptions o = oldOptions();
    using kx::pending::Method;
    using kx::pending::Side;
    struct Case {
        Method method;
        Side side;
        int startBack;
        std::vector<std::string> rows;  // party:bill
    } cases[] = {
        {Method::Actual, Side::Receivables, 90, {"S0003:", "C0001:", "S0001:A-1", "S0001:A-2"}},
        {Method::Actual, Side::Receivables, 730, {"S0001:A-1", "S0001:A-2"}},
        {Method::Actual, Side::Both, 730, {"S0003:", "C0001:", "S0001:A-1", "S0001:A-2"}},
        {Method::Fifo, Side::Receivables, 730, {"S0003:", "S0001:A-1", "S0001:A-2"}},
        {Method::Fifo, Side::Payables, 730, {"C0001:"}},
    };
    for (const Case& c : cases) {
        o.method = c.method;
        o.side = c.side;
        o.start = ymd(c.startBack);
        std::vector<std::string> got;
        for (const Bill& b : kx::pending::gatherOld(o, {})) got.push_back(b.party + ":" + b.invno);
        EXPECT_EQ(got, c.rows) << int(c.method) << int(c.side) << c.startBack;
    }
    // The party line with its balance, no bill line, the difference on the total line; unpaid
    // holds no row for it.
    const std::vector<Bill> alone = kx::pending::gatherOld(o, {"C0001"});
    ASSERT_EQ(alone.size(), 1u);
    kx::pending::ListStyle style;
    style.oldTexts = true;
    const auto lines = kx::pending::builtInLines(alone, kx::pending::limitsInUse(), style);
    ASSERT_EQ(lines.size(), 3u) << joined(lines);
    EXPECT_TRUE(has(lines, "GUPTA SUPPLIERS:DELHI")) << joined(lines);
    EXPECT_TRUE(has(lines, "4080.00 Cr")) << joined(lines);
    EXPECT_TRUE(has(lines, "Diff:-4080.00 TOTAL:-0.00 Dr")) << joined(lines);
    ASSERT_TRUE(kx::pending::writeUnpaid(alone));
    ASSERT_TRUE(xb::dbSelectArea("unpaid"));
    EXPECT_EQ(xb::lastRec(), 0u);
}

// Format 020 over a consolidation written as the report writes it (unpaid filled firm by firm):
// each firm's rows are there and each firm's bill lines come from its own folder (here firm B
// alone has a line, for A-2).
TEST_F(PendingRest, TheStatementReadsEachFirmsBillLinesFromItsOwnFolder) {
    secondFirm();
    if (HasFatalFailure()) return;
    for (const char* folder : {"", "C:\\KX\\B0000"}) {
        const std::string at = *folder ? std::string(folder) : firm;
        ASSERT_TRUE(xb::dbUseArea(true, at + "\\bills", "bills_z", 0)) << at;
        for (const auto& ix : kxtest::tableIndexes("bills")) xb::dbSetIndex(at + "\\" + ix.first);
        ASSERT_TRUE(xb::dbZap());
        if (*folder) {
            ASSERT_TRUE(xb::dbAppend());
            xb::fieldPut("BBN", Value::str("0000002"));
            xb::fieldPut("BIC", Value::str("X0001"));
            xb::fieldPut("BQY", Value::num(7, 3));
            xb::fieldPut("BPE", Value::num(11, 2));
            xb::dbCommit();
        }
        xb::dbCloseArea();
    }
    kx::declarePrintRunState();
    kx::pending::Options o = options();
    o.consolidated = true;
    bool written = false;
    ASSERT_TRUE(kx::pending::detail::eachFirm("AB", [&](char letter) {
        o.firm = std::string(1, letter);
        const bool ok = kx::pending::writeUnpaid(kx::pending::gather(o), written);
        written = true;
        return ok;
    }));
    xb::Var("D004").setPublic(Value::str(""));
    const std::string xdi = kx::rs::XDI.text();
    kx::pending::REPO020();
    EXPECT_EQ(xb::alltrim(xb::Var("D004").get().s()), "7.00");
    EXPECT_EQ(xb::alltrim(xb::Var("D007").get().s()), "77.00");

    EXPECT_EQ(kx::rs::XDI.text(), xdi);
}

// A due date leaves out the bills due after it: with the actual method they are not read, with
// FIFO they use up balance without being listed.
TEST_F(PendingRest, TheOldFormatsDueDateLeavesOutTheBillsDueLater) {
    kx::pending::OldOptions o = oldOptions();
    o.due = ymd(30);
    for (const kx::pending::Method m : {kx::pending::Method::Actual, kx::pending::Method::Fifo}) {
        o.method = m;
        std::vector<std::string> got;
        for (const Bill& b : kx::pending::gatherOld(o, {}))
            got.push_back(b.invno + " " + xb::alltrim(kx::MAKESTR(b.pending, 12, 0)));
        EXPECT_EQ(got, std::vector<std::string>{"A-1 10000"}) << int(m);
    }
}

// Agent-wise, a sale bill of a series digit shows the name of its series from the code book
// ("8" + digit); in party order, or with edition K's specific format, the number keeps its digit.
TEST_F(PendingRest, AgentWiseBillsOfASeriesDigitShowTheSeriesName) {
    put("SYSFIRM", {{"VN", Value::str("85")}, {"VV", Value::str("CASH SALE")}});
    setField("BTEMP", "0000001", "BTI", Value::str("5"));
    for (const char* key : {"0000001", "0000002"}) setField("BTEMP", key, "D14", Value::str("H0001"));
    kx::pending::OldOptions o = oldOptions();
    o.agents = {"H0001"};
    struct Case {
        kx::pending::Sequence sequence;
        std::vector<std::string> numbers;
        bool specific = false;
    } cases[] = {
        {kx::pending::Sequence::DalalWise, {"CASH SALE-1", "A-2"}},
        {kx::pending::Sequence::Alphabetic, {"'5-1", "A-2"}},
        // Edition K's specific format: the agent's parties in party order, numbers as they are.
        {kx::pending::Sequence::DalalWise, {"'5-1", "A-2"}, true},
    };
    for (const Case& c : cases) {
        o.sequence = c.sequence;
        o.specificFormat = c.specific;
        std::vector<std::string> got;
        for (const Bill& b : kx::pending::gatherOld(o, {})) got.push_back(b.invno);
        EXPECT_EQ(got, c.numbers) << int(c.sequence) << c.specific;
    }
}

// Two firms in one run: the second firm's folder is a copy of the first whose settlements are
// gone; each firm's bills come from its own folder, the names carry the firm letter, and the open
// firm's folder and tables are back afterwards.
TEST_F(PendingRest, TwoFirmsAreReadEachFromItsOwnFolder) {
    secondFirm();
    if (HasFatalFailure()) return;
    const std::string xdi = kx::rs::XDI.text();
    const int btempArea = xb::areaOf("BTEMP");
    kx::pending::Options o = options();
    o.consolidated = true;
    std::vector<std::string> got;
    const bool read = kx::pending::detail::eachFirm("AB", [&](char letter) {
        o.firm = std::string(1, letter);
        for (const Bill& b : kx::pending::gather(o))
            got.push_back(b.name + " " + b.invno + " " + xb::alltrim(kx::MAKESTR(b.pending, 12, 0)));
        return true;
    });
    EXPECT_TRUE(read);
    const std::vector<std::string> want = {
        "(A) SHARMA TRADERS:JAIPUR A-1 10000", "(A) SHARMA TRADERS:JAIPUR A-2 3000",
        "(B) SHARMA TRADERS:JAIPUR A-1 10000", "(B) SHARMA TRADERS:JAIPUR A-2 5000",
        "(B) SHARMA TRADERS:JAIPUR A-3 3000",
    };
    EXPECT_EQ(got, want);
    EXPECT_EQ(kx::rs::XDI.text(), xdi);
    EXPECT_EQ(xb::areaOf("BTEMP"), btempArea) << "the open firm's table is open again in its area";
    EXPECT_EQ(kx::pending::gather(options()).size(), 2u) << "and it is the open firm's";
}

// A consolidation reads a firm from "\dos\" + its folder on the data root's drive when the firm
// setting CCH4 is "0" and that folder holds the master table; otherwise from its own folder.
TEST_F(PendingRest, AConsolidatedFirmIsReadFromTheDosFolderWhenTheSettingAsks) {
    secondFirm();
    if (HasFatalFailure()) return;
    const std::filesystem::path own = xb::hostPath("C:\\KX\\B0000"), dos = xb::hostPath("C:\\dos\\B0000", true);
    const std::string xdi = kx::rs::XDI.text(), cch4 = kx::rs::CCH4.text();
    struct Case {
        const char* cch4;
        bool master;  // the dos folder holds master.dbf
        const char* read;
    } cases[] = {
        {"0", true, "C:\\dos\\B0000"},
        {"0", false, "C:\\KX\\B0000"},
        {"1", true, "C:\\KX\\B0000"},
        {" ", true, "C:\\KX\\B0000"},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(dos);
        std::filesystem::create_directories(dos);
        if (c.master) std::filesystem::copy_file(own / "master.dbf", dos / "master.dbf");
        kx::rs::CCH4.set(Value::str(c.cch4));
        std::string got;
        EXPECT_TRUE(kx::pending::detail::eachFirm("B",
                                                  [&](char) {
                                                      got = kx::rs::XDI.text();
                                                      return true;
                                                  }))
            << c.cch4 << c.master;
        EXPECT_EQ(got, c.read) << c.cch4 << c.master;
        EXPECT_EQ(kx::rs::XDI.text(), xdi);
    }
    kx::rs::CCH4.set(Value::str(cch4));
}

}  // namespace
