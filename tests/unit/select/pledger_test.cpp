// The built-in printed ledger of party P for April: the general ledger's columns, running
// balances and totals as the view shows them, the Mahajani rows, the printer codes only in a
// ".prn" file, the page length, a long narration, the page foot and head, and a stopped print.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "print/section.h"
#include "runtime/term/keys.h"
#include "select/billsreport.h"
#include "select/ledger.h"
#include "select/ledgerprint.h"
#include "select/pledger.h"
#include "ui/picklist.h"
#include "unit/select/printed_ledger_fixture.h"

namespace {

using xb::Value;
namespace lg = kx::ledger;
using ledgertest::cols;
using ledgertest::lineStarting;
using ledgertest::plainLines;

// Each test builds party P0001's April ledger, prints it through print() and reads columns back by
// fixed position from the plain lines.
class Pledger : public ledgertest::PrintedLedger {
protected:
    lg::Ledger april() { return lg::build({"P0001"}, "20240401", "20240430"); }
    // The general (or Mahajani) ledger of party P printed into name.
    std::string printed(const std::string& name, const std::string& control = "0", bool twoSided = false) {
        const lg::Ledger l = april();
        // A failed ASSERT inside the body returns from the lambda only, so PLEDGER is skipped but
        // print() still ends the run and reads the file.
        return print(name, control, [&] {
            ASSERT_TRUE(lg::writeWorkTables(l, "P0001"));
            if (twoSided) {
                ASSERT_TRUE(lg::writeTwoSidedTable(l));
            }
            // The two-sided table is written only for the Mahajani form, and PLEDGER then reads
            // vcash1 instead of vcash.
            EXPECT_TRUE(lg::PLEDGER(twoSided ? "vcash1" : "vcash", "PARTY P"));
        });
    }
};

TEST_F(Pledger, TheGeneralLedgerPrintsWhatTheViewShows) {
    const std::vector<std::string> lines = plainLines(printed("P.prn"));
    const std::string bf = lineStarting(lines, "Balance B/F ");
    // The debit is at 51, the credit at 66, the side at 80 and the balance at 82, each 13 wide
    // where cols() is used.
    EXPECT_EQ(cols(bf, 51, 13), "15000.00") << bf;
    EXPECT_EQ(bf.substr(80, 2), "Dr");
    EXPECT_EQ(cols(bf, 82, 13), "15000.00");
    struct Want {
        const char* text;
        const char* debit;
        const char* credit;
        const char* balance;
    };
    // The running balance goes 15000.00 + 11800.00 = 26800.00, + 5900.00 = 32700.00, − 20000.00 =
    // 12700.00, − 1180.00 = 11520.00, all Dr.
    const Want want[] = {{"10/04/2024: To Bill no. A-101", "11800.00", "", "26800.00"},
                         {"20/04/2024: To Bill no. A-102", "5900.00", "", "32700.00"},
                         {"25/04/2024:T0000001", "", "20000.00", "12700.00"},
                         {"28/04/2024: To CrNote:A-103", "", "1180.00", "11520.00"}};
    for (const Want& w : want) {
        const std::string l = lineStarting(lines, w.text);
        ASSERT_FALSE(l.empty()) << w.text;
        EXPECT_EQ(cols(l, 51, 13), w.debit) << l;
        EXPECT_EQ(cols(l, 66, 13), w.credit) << l;
        EXPECT_EQ(l.substr(80, 2), "Dr") << l;
        EXPECT_EQ(cols(l, 82, 13), w.balance) << l;
    }
    const std::string t = lineStarting(lines, "T.Total:");
    // T.Total covers the period alone: 11800.00 + 5900.00 = 17700.00 Dr against 20000.00 + 1180.00
    // = 21180.00 Cr. A.Total adds the 15000.00 brought forward, giving 32700.00.
    EXPECT_EQ(cols(t, 8, 13), "17700.00") << t;
    EXPECT_EQ(t.substr(21, 2), "Dr");
    EXPECT_EQ(cols(t, 24, 13), "21180.00");
    EXPECT_EQ(t.substr(37, 2), "Cr");
    EXPECT_EQ(t.substr(43, 8), "A.Total:");
    EXPECT_EQ(cols(t, 51, 13), "32700.00");
    EXPECT_EQ(cols(t, 66, 13), "21180.00");
    const std::string cf = lineStarting(lines, "Balance C/F ");
    // 11520.00 is 32700.00 − 21180.00, the debit balance left; it prints in column 51 with the
    // credit column empty.
    EXPECT_EQ(cols(cf, 51, 13), "11520.00") << cf;
    EXPECT_EQ(cols(cf, 66, 13), "");
    // The heading of the firm's ledger.
    EXPECT_FALSE(lineStarting(lines, std::string(80, '-')).empty());
    bool titled = false;
    for (const std::string& l : lines) titled |= l.find("Ledger: PARTY P") != std::string::npos;
    EXPECT_TRUE(titled);
}

TEST_F(Pledger, TheMahajaniLedgerPrintsEachSideThroughItsRow) {
    const std::vector<std::string> lines = plainLines(printed("M.prn", "0", true));
    std::vector<std::string> debits, credits;
    // A cell counts only when it starts with a digit, so headings and blanks in those columns are
    // skipped.
    auto amount = [](const std::string& t) { return !t.empty() && std::isdigit(static_cast<unsigned char>(t[0])); };
    for (const std::string& l : lines) {
        // Totals rows are skipped so that only entry amounts are collected.
        if (l.find("totals") != std::string::npos) continue;
        if (const std::string d = cols(l, 50, 13); amount(d)) debits.push_back(d);
        if (const std::string c = cols(l, 116, 13); amount(c)) credits.push_back(c);
    }
    // The debit column (50) holds the brought-forward 15000.00, the two bills and 11520.00. The
    // credit column (116) holds the receipt and the credit note.
    EXPECT_EQ(debits, (std::vector<std::string>{"15000.00", "11800.00", "5900.00", "11520.00"}));
    EXPECT_EQ(credits, (std::vector<std::string>{"20000.00", "1180.00"}));
}

// Printer codes go to a printer or a ".prn" file only.
TEST_F(Pledger, ATextFileHoldsNoControlCharacter) {
    const std::string prn = printed("P.prn");
    // The .prn output keeps its ESC sequences.
    EXPECT_NE(prn.find("\x1bM"), std::string::npos);
    EXPECT_NE(prn.find("\x1bP"), std::string::npos);
    for (const char* name : {"P.txt", "P.csv"}) {
        // P.txt runs with control "1" and P.csv with "2"; the third character tells them apart.
        const std::string txt = printed(name, name[2] == 't' ? "1" : "2");
        for (char c : txt)
            EXPECT_TRUE(c == '\r' || c == '\n' || static_cast<unsigned char>(c) >= 0x20) << name << int(c);
        // The closing line is still there, so the codes were dropped, not the print.
        EXPECT_NE(txt.find("Balance C/F "), std::string::npos) << name;
    }
}

TEST_F(Pledger, PrintCases) {
    struct Case {
        const char* name;
        double inches;
        const char* lengthCode;  // "" none
    };
    // The literals are split after "\x1b" because a hex escape takes every following hex digit,
    // and C and B are hex digits. Written as "\x1bCB", it would be one out-of-range character.
    for (const Case& c : {Case{"twelve", 12, ""}, Case{"eleven", 11,
                                                       "\x1b"
                                                       "CB"}}) {
        // At 12 inches no ESC "C" may appear at all. At 11 the output must begin with ESC "CB" and
        // also hold ESC "CH".
        xb::Var("MPGL").set(Value::num(c.inches));
        const std::string out = printed(std::string(c.name) + ".prn");
        if (*c.lengthCode) {
            EXPECT_EQ(out.find(c.lengthCode), 0u) << c.name;
            EXPECT_NE(out.find("\x1b"
                               "CH"),
                      std::string::npos)
                << c.name;
        } else {
            EXPECT_EQ(out.find("\x1b"
                               "C"),
                      std::string::npos)
                << c.name;
        }
    }
}

// A narration of 49 characters prints its first eight characters and then its pieces of 40.
TEST_F(Pledger, ALongNarrationPrintsInPieces) {
    lg::Ledger l = april();
    const std::string narration = "25/04/24:RECEIVED BY CHEQUE AGAINST BILLS OF APRI";  // 49
    ASSERT_EQ(narration.size(), 49u);
    // Element 3 of April's ledger is the 20000.00 receipt, so the narration replaces that entry's
    // text.
    l.lines[3].text = narration;
    const std::vector<std::string> lines = plainLines(print("N.prn", "0", [&] {
        ASSERT_TRUE(lg::writeWorkTables(l, "P0001"));
        lg::PLEDGER("vcash", "PARTY P");
    }));
    const std::string first = lineStarting(lines, "25/04/24: (Details as under)");
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(cols(first, 66, 13), "20000.00");
    // at becomes the index of the first row, and the two pieces must follow it directly.
    size_t at = 0;
    while (at < lines.size() && lines[at] != first) ++at;
    ASSERT_LT(at + 2, lines.size());
    // The pieces split at the space after AGAINST: 35 characters, then 13, which with the dropped
    // space make the 49, each indented by 10.
    EXPECT_EQ(lines[at + 1], std::string(10, ' ') + "25/04/24:RECEIVED BY CHEQUE AGAINST");
    EXPECT_EQ(lines[at + 2], std::string(10, ' ') + "BILLS OF APRI");
}

// Past the page's end: the page total, "Contd." and on the next page the balance brought over.
TEST_F(Pledger, APageEndCarriesTheBalanceOver) {
    lg::Ledger l = april();
    // Sixty more entries of 10.00 Dr each.
    std::vector<lg::Line> more;
    // bal starts at the opening and adds credit minus debit, so debits lower it. A debit balance
    // is negative, and cf.debit = -bal makes the carried-forward amount positive.
    double bal = l.opening;
    // The entries between the brought-forward and carried-forward lines are kept. Sixty copies of
    // the first entry follow them, each with a debit of 10.00.
    for (size_t i = 1; i + 1 < l.lines.size(); ++i) more.push_back(l.lines[i]);
    for (int i = 0; i < 60; ++i) {
        lg::Line ln = l.lines[1];
        ln.text = "29/04/2024: To Bill no. X-" + std::to_string(i);
        ln.debit = 10;
        more.push_back(ln);
    }
    std::vector<lg::Line> all{l.lines.front()};
    for (lg::Line ln : more) {
        bal += ln.credit - ln.debit;
        ln.balance = bal;
        all.push_back(ln);
    }
    lg::Line cf = l.lines.back();
    cf.debit = -bal;
    all.push_back(cf);
    l.lines = all;
    // The page counter starts at 1; after the page overflow it must read 2.
    kx::prs::PG.set(Value::num(1));
    xb::Var("YN3A").setPublic(Value::str("1"));
    const std::vector<std::string> lines = plainLines(print("L.prn", "0", [&] {
        ASSERT_TRUE(lg::writeWorkTables(l, "P0001"));
        lg::PLEDGER("vcash", "PARTY P");
    }));
    const std::string total = lineStarting(lines, "Page Total:");
    ASSERT_FALSE(total.empty());
    size_t at = 0;
    while (lines[at] != total) ++at;
    // The page total sits between two 96-dash rules, and "Contd." starts at column 75 of the row
    // after them.
    EXPECT_EQ(lines[at - 1], std::string(96, '-'));
    EXPECT_EQ(lines[at + 1], std::string(96, '-'));
    EXPECT_EQ(lines[at + 2].substr(75), "Contd.");
    std::string carried;
    for (const std::string& ln : lines)
        if (ln.find("Prev. page balance B/F:") != std::string::npos) carried = ln;
    // The line brought over is exactly 80 characters and names the side, Dr, before the amount.
    ASSERT_EQ(carried.size(), 80u) << carried;
    EXPECT_NE(carried.find("Prev. page balance B/F:Dr "), std::string::npos) << carried;
    EXPECT_EQ(kx::prs::PG.number(), 2);
    bool second = false;
    for (const std::string& ln : lines) second |= ln.find("Page: 2") != std::string::npos;
    EXPECT_TRUE(second);
}

// A stock account with its closing entries prints them in the body and no "Balance C/F ".
TEST_F(Pledger, ClosingEntriesStandForTheBalance) {
    lg::Ledger l = april();
    // The carried-forward line is replaced by a closing entry whose text starts with "^^*".
    l.lines.pop_back();
    lg::Line text;
    text.date = "20240430";
    text.text = "^^*Gross Profit: Transfer to trading a/c : 100.00";
    l.lines.push_back(text);
    const std::string out = print("S.prn", "0", [&] {
        ASSERT_TRUE(lg::writeWorkTables(l, "P0001"));
        lg::PLEDGER("vcash", "PARTY P");
    });
    // With the closing entry in the body, no Balance C/F line is printed, while the totals still
    // are.
    EXPECT_EQ(out.find("Balance C/F "), std::string::npos);
    EXPECT_NE(out.find("Gross Profit: Transfer to trading a/c : 100.00"), std::string::npos);
    EXPECT_NE(out.find("T.Total:"), std::string::npos);
}

// P stops the print at once: no totals, and the page counter and the eject option as before.
TEST_F(Pledger, PStopsThePrintWithoutTotals) {
    kx::prs::PG.set(Value::num(4));
    xb::Var("NOEJECT").set(Value::logic(true));
    const std::string out = print("X.prn", "0", [&] {
        ASSERT_TRUE(lg::writeWorkTables(april(), "P0001"));
        // The P is queued before PLEDGER runs, so it is read during the print and PLEDGER returns
        // false.
        xb::keyboard("P");
        EXPECT_FALSE(lg::PLEDGER("vcash", "PARTY P"));
    });
    EXPECT_EQ(out.find("T.Total:"), std::string::npos);
    EXPECT_EQ(out.find("Balance C/F "), std::string::npos);
    // The stopped print leaves the page counter at 4 and NOEJECT true, as they were set.
    EXPECT_EQ(kx::prs::PG.number(), 4);
    EXPECT_TRUE(xb::Var("NOEJECT").isTrue());
}

// The interest list's total of minus 250 prints as a debit.
TEST_F(Pledger, TheInterestListTotalTakesItsSide) {
    // The work table is built by hand with two rows on one party. PLEDGER2 runs outside print(),
    // so the output file is set here and read back afterwards.
    ASSERT_TRUE(kx::openWorkTable("vcash000", {{"PART", 'C', 100, 0}, {"CRAT", 'N', 14, 2}, {"FLINK", 'C', 20, 0}},
                                  "vcash000", "FLINK"));
    for (double n : {-400.0, 150.0}) {
        xb::dbAppend();
        xb::fieldPut("PART", Value::str("1. PARTY P:MUMBAI"));
        xb::fieldPut("CRAT", Value::num(n, 2));
    }
    xb::dbCommit();
    kx::rs::SCN1.set(Value::logic(true));
    kx::rs::MFNAME.set(Value::str("C:\\out\\LIST.prn"));
    EXPECT_TRUE(lg::PLEDGER2());
    const std::vector<std::string> lines = plainLines(ledgertest::readFile(xb::hostPath("C:\\out\\LIST.prn")));
    bool total = false, row = false;
    for (const std::string& l : lines) {
        // −400.00 + 150.00 = −250.00, which the total prints as 250.00 Dr; the −400.00 row prints
        // as 400.00Dr, with no space.
        total |= l.find("250.00 Dr") != std::string::npos;
        row |= l.find("400.00Dr") != std::string::npos;
    }
    EXPECT_TRUE(total);
    EXPECT_TRUE(row);
}

}  // namespace

namespace {

using ledgertest::plainLines;

// The interest sheet of a bill of 10,000.00 Dr of the 1st at 18 % from before the period and
// 12 % from the 10th: 110.13 Dr in all, left as the net interest.
TEST_F(Pledger, TheInterestSheetTotalsItsInterest) {
    lg::Ledger l;
    lg::Line bf, bill, cf;
    bf.date = "^^^^", bf.link = "O", bf.text = "BALANCE B/F";
    bill.date = "20240401", bill.link = "Ds0000001", bill.debit = 10000, bill.balance = -10000;
    bill.text = "01/04/2024: To Bill no. A-101";
    cf.date = "zzzzzzzz", cf.link = "F", cf.text = "BALANCE C/F", cf.debit = 10000;
    l.lines = {bf, bill, cf};
    l.closing = -10000;
    const kx::interest::Options o{"20240401", "20240430", '2', '0', 0};
    const kx::interest::Sheet sheet = kx::interest::compute(l, {{"20240101", 18}, {"20240410", 12}}, o);
    xb::declarePublic("MRATE1", Value::num(18));
    const std::vector<std::string> lines = plainLines(print("I.prn", "0", [&] {
        ASSERT_TRUE(lg::writeInterestTable(l, sheet));
        EXPECT_TRUE(lg::PLEDGER1("PARTY P"));
    }));
    const std::string row = lineStarting(lines, "01/04/2024: To Bill no. A-101");
    EXPECT_EQ(cols(row, 51, 13), "10000.00") << row;
    // The bill runs 29 days: 9 at 18 % (10000 × 0.18 × 9 / 365 = 44.38) and 20 at 12 % (10000 ×
    // 0.12 × 20 / 365 = 65.75), 110.13 in all.
    EXPECT_EQ(cols(row, 105, 4), "29") << row;
    EXPECT_EQ(cols(row, 115, 10), "110.13") << row;
    const std::string cf2 = lineStarting(lines, "Balance C/F ");
    EXPECT_EQ(cf2.substr(97), "Total interest: Dr 110.13  Rate @18.00") << cf2;
    // The total is left in TOTINT as a negative number for debit interest.
    EXPECT_DOUBLE_EQ(xb::Var("TOTINT").number(), -110.13);
}

TEST_F(Pledger, TheDateWiseInterestPrintsEachDate) {
    lg::Ledger l;
    lg::Line bf, bill, receipt, cf;
    bf.link = "O", bf.debit = 10000;
    bill.date = "20240411", bill.link = "Ds0000001", bill.debit = 5000;
    receipt.date = "20240421", receipt.link = "Dt0000001", receipt.credit = 3000;
    cf.link = "F";
    l.lines = {bf, bill, receipt, cf};
    // An opening of −10000 stands for 10000.00 Dr, matching the 10000 debit on the brought-forward
    // line.
    l.opening = -10000;
    const kx::interest::Options o{"20240401", "20240430", '2', '0', 0};
    const kx::interest::DateWise w = kx::interest::dateWise(l, {{"20240101", 18}}, o);
    const std::vector<std::string> lines =
        plainLines(print("D.prn", "0", [&] { EXPECT_TRUE(lg::printDateWise(w, "PARTY P", o)); }));
    // The balance goes 10000, + 5000 = 15000, − 3000 = 12000. Each product is balance × days, and
    // interest is product × 18 / 100 / 365: 100000 gives 49.32, 150000 gives 73.97 and 108000
    // gives 53.26.
    const std::vector<std::string> want = {"01/04/24      10000.00 Dr   10      100000.00 Dr        49.32 Dr",
                                           "11/04/24      15000.00 Dr   10      150000.00 Dr        73.97 Dr",
                                           "21/04/24      12000.00 Dr    9      108000.00 Dr        53.26 Dr"};
    for (const std::string& w1 : want) EXPECT_FALSE(lineStarting(lines, w1).empty()) << w1;
    const std::string total = lineStarting(lines, "Int Rate: ");
    EXPECT_EQ(total.substr(0, 17), "Int Rate: 18.00 %") << total;
    // 49.32 + 73.97 + 53.26 = 176.55 Dr.
    EXPECT_NE(total.find("176.55 Dr"), std::string::npos) << total;
}

}  // namespace

namespace {

using ledgertest::lineStarting;

class BillsReport : public Pledger {
protected:
    void SetUp() override {
        Pledger::SetUp();
        makeTable("pbills");
        makeTable("bills");
        // Two bill lines of item I0001 at 1000.00 each: 10 units for 10000.00 and 5 for 5000.00.
        // BAX and BAX1 are each 9 % of the amount.
        for (auto [bbn, qty, amount] : {std::tuple{"0000001", 10.0, 10000.0}, std::tuple{"0000002", 5.0, 5000.0}})
            addRow({{"BBN", Value::str(bbn)},
                    {"ENT", Value::str("001")},
                    {"BIC", Value::str("I0001")},
                    {"BGC", Value::str("G0001")},
                    {"BQY", Value::num(qty, 3)},
                    {"BPE", Value::num(1000, 2)},
                    {"BAT", Value::num(amount, 2)},
                    {"BAX", Value::num(amount * 0.09, 2)},
                    {"BAX1", Value::num(amount * 0.09, 2)}});
        sel("product");
        addRow({{"IIC", Value::str("I0001")}, {"IIN", Value::str("LAPTOP")}});
        account("G0001", "SALES GST 18%");
    }
};

TEST_F(BillsReport, EachBillWithItsLinesAndTheTotals) {
    const std::vector<lg::BillRow> bills = lg::billsOf(april());
    // Bill A-101 is 10000.00 + 900.00 + 900.00 = 11800.00 with tax of 1800.00. Its item label
    // joins the product name LAPTOP with the name of account G0001.
    ASSERT_EQ(bills.size(), 3u) << "two bills and the credit note";
    EXPECT_EQ(bills[0].number, "A-101");
    EXPECT_DOUBLE_EQ(bills[0].total, 11800);
    ASSERT_EQ(bills[0].lines.size(), 1u);
    EXPECT_EQ(bills[0].lines[0].item, "LAPTOP(SALES GST 18%)");
    EXPECT_DOUBLE_EQ(bills[0].lines[0].tax, 1800);
    struct Case {
        bool detail;
        const char* row;  // the first bill's row as printed
    };
    for (const Case& c : {Case{false, "10/04/2024 A-101"}, Case{true, "10/04/2024 A-101"}}) {
        const std::vector<std::string> lines = plainLines(print(c.detail ? "BD.prn" : "BO.prn", "0", [&] {
            EXPECT_TRUE(lg::printBills(bills, c.detail, "PARTY P", "20240401", "20240430"));
        }));
        const std::string first = lineStarting(lines, c.row);
        ASSERT_FALSE(first.empty()) << c.detail;
        // The bill total sits at column 108 in the detailed form and at 68 in the short one.
        EXPECT_EQ(cols(first, c.detail ? 108 : 68, 12), "11800.00") << first;
        if (c.detail) {
            const std::string item = lineStarting(lines, "LAPTOP(SALES GST 18%)");
            EXPECT_EQ(cols(item, 71, 8), "10.0") << item;
            EXPECT_EQ(cols(item, 80, 7), "1000.00") << item;
            EXPECT_EQ(cols(item, 88, 9), "10000.00") << item;
            EXPECT_EQ(cols(item, 98, 9), "1800.00") << item;
        } else {
            EXPECT_EQ(cols(first, 47, 9), "10000.00") << first;
            EXPECT_EQ(cols(first, 57, 11), "1800.00") << first;
        }
        const std::string total = lineStarting(lines, "Total:");
        // 16520.00 = 11800.00 + 5900.00 − 1180.00; the credit note counts against the bills.
        EXPECT_EQ(cols(total, c.detail ? 108 : 68, 12), "16520.00") << total;
        bool heading = false;
        for (const std::string& l : lines)
            heading |= l.find("BILLS DETAILS w.e.f. 01/04/2024 to 30/04/2024") != std::string::npos;
        EXPECT_TRUE(heading);
    }
}

// A ledger without bills prints nothing and writes no file.
TEST_F(BillsReport, ALedgerWithoutBillsWritesNoFile) {
    set("YDI", "C:\\out");
    xb::declarePublic("LACC", Value::str("ACASH"));
    xb::declarePublic("YN4", Value::str("B"));
    xb::declarePublic("YN0", Value::str("0"));
    lg::MRP7();
    // Both spellings are checked, since the host file system may be case sensitive.
    EXPECT_FALSE(std::filesystem::exists(dir_ / "out" / "qq.prn"));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "out" / "QQ.PRN"));
}

}  // namespace

namespace {

// A sales account printed with the bills' numbers of each day asked: the day's line carries them;
// without, it does not.
TEST_F(Pledger, BillNumbersOfEachDayWhenAsked) {
    account("S1001", "SALES");
    makeTable("pbills");
    makeTable("bills");
    sel("bills");
    // One sale line of 10000.00 on account S1001 for bill 0000001 and a cash1 entry of 10000.00 on
    // 10 April give the day's line.
    addRow({{"BBN", Value::str("0000001")},
            {"ENT", Value::str("001")},
            {"BGC", Value::str("S1001")},
            {"BAT", Value::num(10000, 2)}});
    sel("cash1");
    addRow({{"CTE", Value::str("4")},
            {"CDE", Value::str("S1001")},
            {"DTE", Value::str("20240410")},
            {"CRAT", Value::num(10000, 2)}});
    // With billNos '2' the day's line must carry "Bill no: A-101"; with '0' it must not. Both keep
    // the "Sundry collection" text.
    for (const auto& [billNos, shown] : {std::pair{'2', true}, std::pair{'0', false}}) {
        lg::PrintRun run;
        run.file = std::string("C:\\out\\B") + billNos + ".prn";
        run.billNos = billNos;
        EXPECT_TRUE(lg::printBuiltInLedgers({"S1001"}, "20240401", "20240430", run, false));
        const std::string out = ledgertest::readFile(xb::hostPath(run.file));
        EXPECT_NE(out.find("10/04/2024:Sundry collection"), std::string::npos) << out;
        EXPECT_EQ(out.find("Sundry collection Bill no: A-101 :") != std::string::npos, shown) << billNos << "\n" << out;
    }
}

}  // namespace
