// The report bodies of the main program through the report driver on the demo firm: the stock
// voucher and the voucher printed through their formats into a disk file, page breaks, lot lines,
// the switch scan the bill printer shares, and empty vouchers.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "accounts/stock_print.h"
#include "bodies_fixture.h"
#include "core/fields.h"
#include "core/narration.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "format_rows.h"
#include "pdf_tools.h"
#include "print/bodies.h"
#include "print/output.h"
#include "print/procs.h"
#include "print/report_driver.h"
#include "print/section.h"
#include "runtime/dbf/dbf.h"
#include "runtime/out/printer.h"
#include "runtime/sys/paths.h"
#include "runtime/term/headless.h"
#include "runtime/value/strings.h"
#include "runtime/value/value.h"
#include "runtime/vars/memvar.h"
#include "select/ledgerprint.h"
#include "support/demo_firm.h"

namespace {

using bodytest::Bodies;
using printtest::readAll;
namespace fs = std::filesystem;
using xb::Value;
namespace rs = kx::rs;

// The demo firm's "STOCK VOUCHER" format: a line a row with the item, its code, the movement, the
// stock head and the quantity; the count of lines in the foot.
TEST_F(Bodies, StockVoucherPrintsThroughTheDemoFormat) {
    stockVoucher("s0000099");
    const std::vector<std::string> lines = nonEmpty(print("0541"));
    ASSERT_GE(lines.size(), 5u);
    std::vector<std::string> rows;
    for (const std::string& l : lines)
        if (l.find("KEYBOARD") != std::string::npos || l.find("MOUSE") != std::string::npos) rows.push_back(l);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(xb::alltrim(rows[0].substr(0, 3)), "1");
    EXPECT_NE(rows[0].find("WIRELESS KEYBOARD"), std::string::npos);
    EXPECT_NE(rows[0].find("00003"), std::string::npos);
    EXPECT_NE(rows[0].find("RECEIPT"), std::string::npos);
    EXPECT_NE(rows[0].find("STOCK IN HAND"), std::string::npos);
    EXPECT_EQ(xb::alltrim(rows[0].substr(72)), "10");
    EXPECT_EQ(xb::alltrim(rows[1].substr(0, 3)), "2");
    EXPECT_NE(rows[1].find("OPTICAL MOUSE"), std::string::npos);
    EXPECT_NE(rows[1].find("00004"), std::string::npos);
    EXPECT_NE(rows[1].find("ISSUE"), std::string::npos);
    EXPECT_EQ(xb::alltrim(rows[1].substr(72)), "4");
    EXPECT_EQ(lines.back(), "Items: 2");
}

// An item kept by lot: a sub-detail line a lot and the sub-footer with the lots' totals.
TEST_F(Bodies, StockVoucherLotLinesAndTheirTotals) {
    stockVoucher("s0000098");
    xb::dbSelectArea("product");
    xb::dbSetOrder(1);
    ASSERT_TRUE(xb::dbSeek(Value::str("00003"), 0));
    ASSERT_TRUE(xb::dbRLock());
    xb::fieldPut("LOTDTL", Value::str("1"));
    xb::dbCommit();
    xb::dbUnlock();
    const struct {
        const char* lot;
        double pieces, length, qty;
    } lots[] = {{"LOT-A", 2, 1.5, 3}, {"LOT-B", 3, 2.25, 4}, {"LOT-C", 1, 0.25, 3}};
    for (const auto& l : lots)
        append("packing", {{"ROEN", Value::str("s0000098001")},
                           {"ACT", Value::str("R")},
                           {"IIC", Value::str("00003")},
                           {"LOTDS", Value::str(l.lot)},
                           {"PCS", Value::num(l.pieces)},
                           {"PLEN", Value::num(l.length, 2)},
                           {"IQY", Value::num(l.qty, 3)}});
    format("054", "B", 11, 11);
    line("054BH", "'VOUCHER '+H004");
    line("054BC", "C001+' '+C002");
    line("054BD", "'  '+D001+' '+D002+' '+D003+D004+D007");
    line("054BF", "'  TOTAL'+F001+F002+F003");
    line("054BB", "'LINES '+B001");
    const std::vector<std::string> lines = nonEmpty(print("054B"));
    // The sub-detail section of a stock voucher is a detail block, right-aligned in the width.
    const auto right = [](const std::string& t) { return std::string(80 - t.size(), ' ') + t; };
    const std::vector<std::string> want = {
        "VOUCHER STOCK-99",
        "1 WIRELESS KEYBOARD",
        right("  1 LOT-A       2      1.50     3.000"),
        right("  2 LOT-B       3      2.25     4.000"),
        right("  3 LOT-C       1      0.25     3.000"),
        "  TOTAL      6      4.00    10.000",
        "2 OPTICAL MOUSE",
        "LINES 2",
    };
    EXPECT_EQ(lines, want);
}

// A voucher of postings given: account, amount (debit negative), narration.
void voucher(const std::string& key, int count) {
    for (int i = 1; i <= count; ++i) {
        const std::string ent = std::string(i < 10 ? "00" : "0") + std::to_string(i);
        xb::dbSelectArea("trans");
        ASSERT_TRUE(xb::dbAppend());
        xb::fieldPut("TVR", Value::str(key));
        xb::fieldPut("ENT", Value::str(ent));
        xb::fieldPut("TDE", Value::str("20250410"));
        xb::fieldPut("TCE", Value::str(i % 2 ? "S0001" : "ACASH"));
        xb::fieldPut("TAT", Value::num(i % 2 ? 1250.5 : -1250.5, 2));
        xb::fieldPut("TTE", Value::str("0"));
        xb::fieldPut("TTE1", Value::str("1"));
        xb::fieldPut("VTYPE", Value::str("A"));
        xb::fieldPut("VNO", Value::num(7));
        xb::dbCommit();
        xb::dbUnlock();
    }
    kx::body::setVar("STVR", key);
}

// Postings that fill more than a page: the page-break section on every full page and the header
// again with the next page number; the amount with its side, the split columns, the first
// posting's mark and the footer's totals.
TEST_F(Bodies, VoucherBreaksItsPagesAndTotals) {
    voucher("T0000991", 9);
    format("014", "B", 2, 1);  // 12 lines a page, break past row 6
    line("014BH", "'PAGE '+H003+' '+H006+' '+H007+' '+H008");
    line("014BC", "C053+' '+C008+C007+'|'+C054+'|'+C055+'|'+C013");
    line("014BP", "'--break--'");
    line("014BB", "'TOTAL'+B001+B002");
    const std::vector<std::string> lines = nonEmpty(print("014B"));
    std::vector<std::string> pages, breaks;
    for (const std::string& l : lines) {
        if (l.rfind("PAGE ", 0) == 0) pages.push_back(l);
        if (l == "--break--") breaks.push_back(l);
    }
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0], "PAGE 1 Cash Voucher A-7 10/04/2025");
    EXPECT_EQ(pages[1], "PAGE 2 Cash Voucher A-7 10/04/2025");
    EXPECT_EQ(breaks.size(), 1u);
    EXPECT_EQ(lines[1], "1 Cr      1250.50|            |     1250.50|Y");
    EXPECT_EQ(lines[2], "2 Dr      1250.50|     1250.50|            |");
    EXPECT_EQ(lines.back(), "TOTAL     5002.00     6252.50");
}

// The narration in four pieces of 40 and the amount in words; a voucher without postings prints
// its header and footer only.
TEST_F(Bodies, VoucherNarrationPiecesWordsAndAnEmptyVoucher) {
    voucher("T0000992", 1);
    kx::writeNarration("T0000992", "001", std::string(40, 'A') + std::string(40, 'B') + std::string(30, 'C'));
    format("014", "C", 11, 11);
    line("014CH", "'HEAD'");
    line("014CC", "C015+'|'+C016+'|'+C017+'|'+C018+'|'");
    line("014CC", "C014");
    line("014CB", "'FOOT'");
    const std::vector<std::string> lines = nonEmpty(print("014C"));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1], std::string(40, 'A') + "|" + std::string(40, 'B') + "|" + std::string(30, 'C') +
                            std::string(10, ' ') + "|" + std::string(40, ' ') + "|");
    EXPECT_EQ(lines[2], "ONE THOUSAND TWO HUNDRED FIFTY AND PAISE FIFTY ONLY");
    kx::body::setVar("STVR", "T0000993");
    EXPECT_EQ(nonEmpty(print("014C")), (std::vector<std::string>{"HEAD", "FOOT"}));
}

// The message line as the voucher body left it (the body run through a wrapper that reads it).
xb::ProcFn realVoucherBody = nullptr;
std::string messageAfterBody;
xb::HeadlessTerminal* screen = nullptr;
Value watchedVoucherBody(xb::Args& a) {
    const Value v = realVoucherBody(a);
    messageAfterBody = screen->rowText(23);
    return v;
}

// A format naming a variable that no body fills and the firm does not know prints it blank, told
// once; the other lines print.
TEST_F(Bodies, AnUnknownVariablePrintsBlankWithOneMessage) {
    voucher("T0000994", 3);
    format("014", "E", 11, 11);
    line("014EC", "'['+C999+']'+C053");
    realVoucherBody = xb::findProc("REPO014");
    screen = term.get();
    xb::registerProc("REPO014", watchedVoucherBody);
    const std::vector<std::string> lines = nonEmpty(print("014E"));
    EXPECT_EQ(lines, (std::vector<std::string>{"[]1", "[]2", "[]3"}));
    EXPECT_NE(messageAfterBody.find("Variable C999 is not defined in the format; its lines print blank"),
              std::string::npos)
        << messageAfterBody;
    // Told once a run of the format: a second print says nothing of it.
    messageAfterBody.clear();
    kx::body::setVar("STVR", "T0000994");
    print("014E");
    EXPECT_EQ(messageAfterBody.find("C999"), std::string::npos) << messageAfterBody;
    xb::registerProc("REPO014", realVoucherBody);
}

// The statement of party P, opening 1000.00 Dr, a sale bill of 1180.00 on 10 April and a receipt
// of 500.00 on 20 April, from the ledger's work tables; its page number runs on from the last.
TEST_F(Bodies, StatementWorkedExample) {
    for (const char* t : {"btemp", "customer"})
        if (xb::areaOf(t) == 0) open(t);
    addAccount("S0999", "PARTY P");
    append("btemp", {{"BBN", Value::str("0000099")},
                     {"BTI", Value::str("A")},
                     {"BNK", Value::num(99)},
                     {"BDE", Value::str("20250410")},
                     {"BSC", Value::str("S0999")},
                     {"BTOT", Value::num(1180, 2)}});
    append("trans", {{"TVR", Value::str("T0000995")},
                     {"ENT", Value::str("001")},
                     {"TDE", Value::str("20250420")},
                     {"TCE", Value::str("S0999")},
                     {"TAT", Value::num(500, 2)},
                     {"VTYPE", Value::str("A")},
                     {"VNO", Value::num(5)}});
    // The ledger as the ledger builder leaves it, written by the statement printing's own writer.
    kx::ledger::Ledger l;
    const auto entry = [](const char* date, const char* link, const char* source, double credit, double debit) {
        kx::ledger::Line ln;
        ln.date = date;
        ln.link = link;
        ln.source = source;
        ln.account = "S0999";
        ln.credit = credit;
        ln.debit = debit;
        return ln;
    };
    l.lines = {entry("^^^^", "O", "", 0, 1000), entry("20250410", "Ds0000099", "0000099", 0, 1180),
               entry("20250420", "Dt0000995", "T0000995", 500, 0), entry("zzzzzzzz", "F", "", 0, 1680)};
    l.lines.front().account.clear();
    l.lines.back().account.clear();
    ASSERT_TRUE(kx::ledger::writeWorkTables(l, "S0999"));
    format("016", "B", 11, 11);
    line("016BH", "H007+'|'+H009+'|'+H012+'|'+H003");
    line("016BC", "C003+'|'+C004+'|'+C013+'|'+C014+'|'+C015");
    line("016BB", "B001+'|'+B002+'|'+B003");
    kx::prs::PG.set(Value::num(3));  // the statements before it in the run took two pages
    const std::vector<std::string> lines = nonEmpty(print("016B"));
    kx::OPRINT("1");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "PARTY P|     1000.00|1000.00 Dr|3");
    EXPECT_EQ(lines[1].substr(0, 6), "Sales|");
    EXPECT_NE(lines[1].find("99|     1180.00|            |2180.00 Dr"), std::string::npos) << lines[1];
    EXPECT_EQ(lines[2], "Vou|A-5|            |      500.00|1680.00 Dr");
    EXPECT_EQ(lines[3], "     1180.00|      500.00|1680.00 Dr");
    xb::declarePublic("MH013", Value::logic(true));  // the sense of Dr and Cr reversed
    EXPECT_EQ(kx::statementBalance(-1680), "1680.00 Cr");
    EXPECT_EQ(kx::statementBalance(0), "");
}

// The checklist over the rows the checklist gathered: the value by the item master's cost or by
// the last purchase up to the last date, the voucher as series-number, and sub-totals per cost
// centre counting each row once.
TEST_F(Bodies, ChecklistValuesAndCostCentres) {
    if (xb::areaOf("pbills") == 0) open("pbills");
    stockVoucher("s0000097");
    for (const auto& [item, cost] : {std::pair{"00003", 900.0}, {"00004", 300.0}}) {
        xb::dbSelectArea("product");
        xb::dbSetOrder(1);
        ASSERT_TRUE(xb::dbSeek(Value::str(item), 0));
        ASSERT_TRUE(xb::dbRLock());
        xb::fieldPut("IPE2", Value::num(cost, 4));
        xb::dbCommit();
        xb::dbUnlock();
    }
    for (const auto& [day, qty, amount] : {std::tuple{"20250405", 5.0, 4700.0}, {"20250501", 1.0, 2000.0}})
        append("pbills", {{"BIC", Value::str("00003")},
                          {"BDE", Value::str(day)},
                          {"BQY", Value::num(qty, 3)},
                          {"BAT", Value::num(amount, 2)}});
    kx::StockChecklist c;
    c.from = "20250401";
    c.to = "20250430";
    ASSERT_EQ(kx::buildStockChecklist(c), 2);
    xb::dbSelectArea("TGODOWN");
    const char* centres[] = {"CENTRE A  C0001", "CENTRE B  C0002"};
    int i = 0;
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) xb::fieldPut("COSTC", Value::str(centres[i++]));
    xb::dbCommit();
    kx::body::setVar("MDATE1", "20250401");
    kx::body::setVar("MDATE2", "20250430");
    format("065", "B", 11, 11);
    line("065BC", "C001+'|'+C002+'|'+C016+'|'+C017+'|'+C018+'|'+C031+C032");
    line("065BB", "'N '+B001+' V'+B002");
    struct Case {
        const char* basis;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"1",
         {"1|WIRELESS KEYBOARD|    900.00|     9000.00|A-99|CENTRE A", "N 1 V     9000.00",
          "2|OPTICAL MOUSE|    300.00|     1200.00|A-99|CENTRE B", "N 1 V     1200.00", "N 2 V    10200.00"}},
        {"2",
         {"1|WIRELESS KEYBOARD|    940.00|     9400.00|A-99|CENTRE A", "N 1 V     9400.00",
          "2|OPTICAL MOUSE|      0.00|        0.00|A-99|CENTRE B", "N 1 V        0.00", "N 2 V     9400.00"}},
    };
    for (const Case& k : cases) {
        kx::body::setVar("MCOST", k.basis);
        EXPECT_EQ(nonEmpty(print("065B")), k.lines) << k.basis << term->dump();
    }
    // The demo firm's "STOCK CHECKLIST": a line a row, the count of rows.
    const std::vector<std::string> demo = nonEmpty(print("0651"));
    ASSERT_FALSE(demo.empty());
    EXPECT_EQ(demo.back(), "Rows: 2");
    EXPECT_EQ(demo[3], "10/04/2025 A-99        WIRELESS KEYBOARD              RECEIPT         10.000");
}

// A stand-in for the first-in first-out costing: 1000.00 for the 4 units of an issue, the call
// kept.
std::string fifoCall;
Value fifoStandIn(xb::Args& a) {
    fifoCall = a.text(2) + "|" + a.text(3) + "|" + a.text(4);
    a[5] = Value::num(1000, 2);
    a[7] = Value::num(4, 3);
    return Value::num(1000, 2);
}

// Rate basis "0": a receipt at its own rate, an issue at its first-in first-out cost per unit,
// kept in the work table's row only; a line of three lots under cost-centre sub-totals counts its
// row and value once, the lots' totals in the sub-footer.
TEST_F(Bodies, ChecklistFirstInFirstOutCostAndLotsUnderCentres) {
    stockVoucher("s0000096");
    xb::dbSelectArea("godown");
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (kx::ftextTrim("GVR") == "s0000096" && kx::ftextTrim("GPC") == "00003") {
            ASSERT_TRUE(xb::dbRLock());
            xb::fieldPut("GPE", Value::num(950, 4));
            xb::dbCommit();
            xb::dbUnlock();
        }
    xb::dbSelectArea("product");
    xb::dbSetOrder(1);
    ASSERT_TRUE(xb::dbSeek(Value::str("00003"), 0));
    ASSERT_TRUE(xb::dbRLock());
    xb::fieldPut("LOTDTL", Value::str("1"));
    xb::dbCommit();
    xb::dbUnlock();
    for (const auto& [lot, qty] : {std::pair{"LOT-A", 3.0}, {"LOT-B", 4.0}, {"LOT-C", 3.0}})
        append("packing", {{"ROEN", Value::str("s0000096001")},
                           {"ACT", Value::str("R")},
                           {"IIC", Value::str("00003")},
                           {"LOTDS", Value::str(lot)},
                           {"IQY", Value::num(qty, 3)}});
    kx::StockChecklist c;
    c.from = "20250401";
    c.to = "20250430";
    ASSERT_EQ(kx::buildStockChecklist(c), 2);
    xb::dbSelectArea("TGODOWN");
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) xb::fieldPut("COSTC", Value::str("CENTRE A  C0001"));
    xb::dbCommit();
    kx::body::setVar("MDATE1", "20250401");
    kx::body::setVar("MDATE2", "20250430");
    kx::body::setVar("MCOST", "0");
    const xb::ProcFn realFifo = xb::findProc("FIFOCOST");
    xb::registerProc("FIFOCOST", fifoStandIn);
    format("065", "F", 11, 11);
    line("065FC", "C002+'|'+C016+'|'+C017+C032");
    line("065FD", "D002");
    line("065FF", "'LOTS'+F003");
    line("065FB", "'N '+B001+' V'+B002");
    const std::vector<std::string> lines = nonEmpty(print("065F"));
    if (realFifo) xb::registerProc("FIFOCOST", realFifo);
    const std::vector<std::string> want = {
        "WIRELESS KEYBOARD|    950.00|     9500.00",
        "LOT-A",
        "LOT-B",
        "LOT-C",
        "LOTS    10.000",
        "OPTICAL MOUSE|    250.00|     1000.00",
        "N 2 V    10500.00",
        "N 2 V    10500.00",
    };
    EXPECT_EQ(lines, want);
    EXPECT_EQ(fifoCall, "s|s0000096|002");
    // The cost is kept in the work table's row; the firm's godown row keeps its rate.
    xb::dbSelectArea("TGODOWN");
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (kx::ftextTrim("GPC") == "00004") {
            EXPECT_DOUBLE_EQ(xb::fieldGet("GPE").n(), 250);
        }
    xb::dbSelectArea("godown");
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (kx::ftextTrim("GVR") == "s0000096" && kx::ftextTrim("GPC") == "00004") {
            EXPECT_DOUBLE_EQ(xb::fieldGet("GPE").n(), 0);
        }
}

// The bill printer and the bodies read the names a format's sections use through one scan.
TEST_F(Bodies, FormatNamesBySection) {
    format("014", "D", 11, 11);
    line("014DH", "h003+'x'");
    line("014DC", "C040");
    line("014DB", "B001");
    const kx::FormatNames n = kx::scanFormatNames("014D", "014DH", "014DC", "014DD", "014DB");
    EXPECT_TRUE(kx::FormatNames::has(n.header, "H003"));
    EXPECT_TRUE(kx::FormatNames::has(n.detail, "C040"));
    EXPECT_FALSE(kx::FormatNames::has(n.header, "C040"));
    EXPECT_TRUE(kx::FormatNames::has(n.footer, "B001"));
    EXPECT_TRUE(kx::FormatNames::has(n.all, "B001"));
    EXPECT_TRUE(n.subDetail.empty());
}

}  // namespace
