// The account books on a small firm: the worked example of 10 April and the cases around it.
#include <cctype>
#include <cmath>
#include <functional>

#include "books_fixture.h"
#include "core/fields.h"
#include "reports/answers.h"
#include "reports/books.h"
#include "reports/books_print.h"
#include "runtime/value/dates.h"
#include "support/nodes.h"

namespace {

using kx::books::BankBalances;
using kx::books::Book;
using kx::books::Books;
using kx::books::Day;
using kx::books::Options;
using kx::books::Row;
using kx::books::Sequence;

// Fixture over the firm of the worked example: SetUp builds it, book() makes the options for one
// book, days() runs prepare() and next() to collect the days, and the finders look rows up by text
// or kind.
class AccountBooks : public kxtest::BookFirm {
protected:
    // The Cases test calls TearDown() and SetUp() again for each case, so every case starts from a
    // freshly built worked example.
    void SetUp() override {
        BookFirm::SetUp();
        // On a fatal failure in the base SetUp the firm is incomplete, so the worked example is
        // not posted on top of it.
        if (HasFatalFailure()) return;
        workedExample();
    }
    // Both ends default to 20260410, so a test reads only the worked day unless it widens the
    // period.
    static Options book(Book b, const char* from = "20260410", const char* to = "20260410") {
        Options o;
        o.from = from;
        o.to = to;
        o.book = b;
        return o;
    }
    // The days of the book; the refusal of prepare() in refusal.
    static std::vector<Day> days(const Options& o, std::string* refusal = nullptr) {
        Books b(o);
        // prepare() answers with an empty string when the book can be made; any other text is its
        // refusal.
        const std::string r = b.prepare();
        // The refusal is stored before the early return, so a case can check the text even though
        // no days come back.
        if (refusal) *refusal = r;
        std::vector<Day> out;
        if (!r.empty()) return out;
        // One Day is reused: next() fills it in turn and a copy is pushed each time, until next()
        // returns false.
        Day d;
        while (b.next(d)) out.push_back(d);
        return out;
    }
    // EXPECT rather than ASSERT lets the test go on; when no day came back an empty Day is
    // returned, so callers never index an empty vector.
    static Day oneDay(const Options& o) {
        const std::vector<Day> d = days(o);
        EXPECT_EQ(d.size(), 1u);
        return d.empty() ? Day{} : d.front();
    }
    // Exact text match: the first equal row is returned, or null when none, so the result also
    // serves as a presence test.
    static const Row* row(const Day& d, const std::string& text) {
        for (const Row& r : d.rows)
            if (r.text == text) return &r;
        return nullptr;
    }
    // Substring match, for rows whose full text holds more than the part a test names.
    static const Row* rowWith(const Day& d, const std::string& part) {
        for (const Row& r : d.rows)
            if (r.text.find(part) != std::string::npos) return &r;
        return nullptr;
    }
    // The account rows as text and signed amount, in order.
    static std::vector<std::pair<std::string, double>> accounts(const Day& d) {
        std::vector<std::pair<std::string, double>> out;
        for (const Row& r : d.rows)
            if (r.kind == Row::Kind::Account) out.emplace_back(r.text, r.amount);
        return out;
    }
    using Rows = std::vector<std::pair<std::string, double>>;
};

TEST_F(AccountBooks, CashBookOfTheDay) {
    Options o = book(Book::Cash);
    // Consolidated bank balances add the single row with the banks' opening and closing for the
    // day.
    o.banks = BankBalances::Consolidated;
    const Day d = oneDay(o);
    ASSERT_FALSE(d.rows.empty());
    EXPECT_EQ(d.rows.front().text, "Cash Balance B/F");
    EXPECT_DOUBLE_EQ(d.rows.front().amount, 5000);
    EXPECT_EQ(accounts(d), (Rows{{"CGST", 90}, {"FREIGHT", -500}, {"SALES 18%", 1000}, {"SGST", 90}}));
    const Row* sales = row(d, "SALES 18%");
    ASSERT_TRUE(sales);
    // Rows is a contiguous vector, so sales + 1 is the row right after the account row, where its
    // bill numbers are listed.
    EXPECT_EQ((sales + 1)->text, "  Bill No.: A-1");
    EXPECT_TRUE(rowWith(d, "Freight paid"));
    const Row* cf = row(d, "Cash Balance C/F");
    ASSERT_TRUE(cf);
    // The closing cash is 5000 brought forward + 1180 received (1000 + 90 + 90) − 500 freight =
    // 5680, and it is carried as −5680.
    EXPECT_DOUBLE_EQ(cf->amount, -5680);
    EXPECT_DOUBLE_EQ(d.closeCash, -5680);
    EXPECT_TRUE(row(d, "Day's bals of banks (Op: 20000.00 Dr)  (Cl: 21500.00 Dr)"));
    // The credit bill A-2 and the parties' non-cash entries stay out of the cash book.
    EXPECT_FALSE(rowWith(d, "A-2"));
    EXPECT_FALSE(rowWith(d, "SHARMA"));
    EXPECT_FALSE(rowWith(d, "GUPTA"));
}

TEST_F(AccountBooks, JournalWithTheCreditBillsInSummary) {
    Options o = book(Book::Journal);
    // With registers on, the credit bills are summed: 2000 + 180 + 180 = 2360 against the single
    // SUNDRY CUSTOMERS row of −2360.
    o.registers = true;
    o.bankEntries = false;
    const Day d = oneDay(o);
    EXPECT_EQ(accounts(d), (Rows{{"CGST", 180},
                                 {"GUPTA SUPPLIERS", 100},
                                 {"SALES 18%", 2000},
                                 {"SGST", 180},
                                 {"SHARMA TRADERS", -100},
                                 {"SUNDRY CUSTOMERS", -2360}}));
    // A journal carries no cash balances and, with bankEntries off, no bank voucher text.
    EXPECT_FALSE(row(d, "Cash Balance B/F"));
    EXPECT_FALSE(row(d, "See in Cash Book"));
    EXPECT_FALSE(rowWith(d, "Cheque received"));
}

TEST_F(AccountBooks, DayBookTakesEveryEntry) {
    Options o = book(Book::Day);
    o.registers = true;
    const Day d = oneDay(o);
    const Row* sales = row(d, "SALES 18%");
    ASSERT_TRUE(sales);
    // The day book takes both sales, the cash 1000 and the credit 2000, so the bill row lists A-1
    // and A-2 together.
    EXPECT_DOUBLE_EQ(sales->amount, 3000);
    EXPECT_EQ((sales + 1)->text, "  Bill No.: A-1,A-2");
    EXPECT_DOUBLE_EQ(row(d, "Cash Balance B/F")->amount, 5000);
    EXPECT_DOUBLE_EQ(row(d, "Cash Balance C/F")->amount, -5680);
    EXPECT_TRUE(row(d, "BANK"));
    EXPECT_TRUE(row(d, "FREIGHT"));
    EXPECT_DOUBLE_EQ(row(d, "SUNDRY CUSTOMERS")->amount, -2360);
}

// The report opens the masters itself: the rows carry the accounts' names, not their codes.
TEST_F(AccountBooks, NamesWhenTheMastersAreNotOpen) {
    // Closing the MASTER area makes Books open the masters itself.
    ASSERT_TRUE(xb::dbSelectArea(std::string_view("MASTER")));
    xb::dbCloseArea();
    Options o = book(Book::Day);
    o.registers = true;
    const Day d = oneDay(o);
    EXPECT_TRUE(row(d, "SALES 18%"));
    EXPECT_TRUE(row(d, "FREIGHT"));
    EXPECT_TRUE(row(d, "SUNDRY CUSTOMERS"));
    // An account code such as 00009 is five characters with a digit at index 1; any row shaped
    // like that would mean the name lookup failed.
    for (const auto& [text, amount] : accounts(d))
        EXPECT_FALSE(text.size() == 5 && std::isdigit(static_cast<unsigned char>(text[1]))) << "a code: " << text;
}

TEST_F(AccountBooks, BankBookTakesTheBankVoucher) {
    const Day d = oneDay(book(Book::Bank));
    // The bank voucher of 1500 moves the banks from 20000 to 20000 + 1500 = 21500, as the balances
    // row shows.
    EXPECT_EQ(accounts(d), (Rows{{"BANK", -1500}, {"SHARMA TRADERS", 1500}}));
    EXPECT_TRUE(row(d, "Day's bals of banks (Op: 20000.00 Dr)  (Cl: 21500.00 Dr)"));
}

// The cases of the books, each a change of the firm or of the options.
struct Case {
    const char* name;
    // Runs after the fresh SetUp on options that start as the cash book of 10 April.
    std::function<void(AccountBooks&, Options&)> change;
    // Gets both the days and the refusal, so refusal cases can check that the days are empty and
    // the text is as expected.
    std::function<void(const std::vector<Day>&, const std::string& refusal)> check;
};

TEST_F(AccountBooks, Cases) {
    // The same exact-text finder as row(), as a lambda the checks capture by reference.
    auto find = [](const Day& d, const std::string& t) -> const Row* {
        for (const Row& r : d.rows)
            if (r.text == t) return &r;
        return nullptr;
    };
    const Case cases[] = {
        {"bank vouchers in the cash book", [](AccountBooks&, Options&) { kx::rs::CN10.set(xb::Value::str("Y")); },
         [&](const std::vector<Day>& d, const std::string&) {
             // An ASSERT inside a check returns only from the lambda, so the loop still goes on to
             // the next case.
             ASSERT_EQ(d.size(), 1u);
             EXPECT_TRUE(find(d[0], "SHARMA TRADERS"));
             EXPECT_TRUE(find(d[0], "BANK"));
             // Even with CN10 set to Y and the bank voucher shown in the cash book, the closing
             // cash stays −5680: the bank entry does not move cash.
             EXPECT_DOUBLE_EQ(find(d[0], "Cash Balance C/F")->amount, -5680);
         }},
        {"bank vouchers out of the journal",
         [](AccountBooks&, Options& o) {
             // The same flag, on a journal with bankEntries on, takes the bank voucher out of the
             // journal.
             kx::rs::CN10.set(xb::Value::str("Y"));
             o.book = Book::Journal;
             o.bankEntries = true;
         },
         [&](const std::vector<Day>& d, const std::string&) {
             ASSERT_EQ(d.size(), 1u);
             EXPECT_FALSE(find(d[0], "BANK"));
             // Only the journal entry of −100 is left on SHARMA TRADERS; the 1500 of the bank
             // voucher is gone.
             EXPECT_DOUBLE_EQ(find(d[0], "SHARMA TRADERS")->amount, -100);
         }},
        {"a sale above its lines rounds off",
         [](AccountBooks& t, Options&) { t.sale("0000003", 3, "20260410", "S0001", true, 100, 9, 9, 118.40); },
         [&](const std::vector<Day>& d, const std::string&) {
             ASSERT_EQ(d.size(), 1u);
             const Row* r = find(d[0], "ROUND OFF");
             ASSERT_TRUE(r);
             // The lines come to 100 + 9 + 9 = 118 against a bill of 118.40, so a ROUND OFF row of
             // 0.40 appears.
             EXPECT_NEAR(r->amount, 0.40, 1e-9);
         }},
        {"party-wise credit sales",
         [](AccountBooks&, Options& o) {
             o.book = Book::Journal;
             o.partyCreditSales = true;
             o.bankEntries = false;
         },
         [&](const std::vector<Day>& d, const std::string&) {
             ASSERT_EQ(d.size(), 1u);
             EXPECT_FALSE(find(d[0], "SUNDRY CUSTOMERS"));
             const Row* r = find(d[0], "SHARMA TRADERS");
             ASSERT_TRUE(r);
             // With party-wise credit sales, SHARMA TRADERS takes the 2360 credit bill besides its
             // −100 journal entry: −2360 − 100 = −2460.
             EXPECT_DOUBLE_EQ(r->amount, -2460);
             bool bill = false;
             // Walks the text rows after the party row, stopping at the first non-text row or the
             // end, to find the bill line.
             for (const Row* n = r + 1; n != d[0].rows.data() + d[0].rows.size() && n->kind == Row::Kind::Text; ++n)
                 bill = bill || n->text.find("2360.00 To Bill No.   A-2") != std::string::npos;
             EXPECT_TRUE(bill);
         }},
        {"mahajani", [](AccountBooks&, Options& o) { o.sequence = Sequence::Mahajani; },
         [&](const std::vector<Day>& d, const std::string&) {
             ASSERT_EQ(d.size(), 1u);
             // Both columns count their rows from row 3, the opening cash first on the left.
             ASSERT_GE(d[0].columns.size(), 3u);
             // Columns 0 and 1 are empty on both sides, with no amounts.
             for (size_t i = 0; i < 2; ++i) {
                 EXPECT_EQ(d[0].columns[i].left + d[0].columns[i].right, "") << i;
                 EXPECT_FALSE(d[0].columns[i].leftHas || d[0].columns[i].rightHas) << i;
             }
             EXPECT_EQ(d[0].columns[2].left, "Cash Balance B/F");
             EXPECT_DOUBLE_EQ(d[0].columns[2].leftAmount, 5000);
             EXPECT_EQ(d[0].columns[2].right, "FREIGHT");
             bool credits = false, debits = false, freightRight = false;
             for (const auto& c : d[0].columns) {
                 credits = credits || c.left == "^ Credit totals without opng.^";
                 debits = debits || c.right == "^ Debit totals without opng.^";
                 freightRight = freightRight || c.right == "FREIGHT";
                 if (c.left == "^ Credit totals without opng.^") {
                     // The credits without opening are the receipts 1000 + 90 + 90 = 1180; the
                     // debits are the 500 of freight.
                     EXPECT_DOUBLE_EQ(c.leftAmount, 1180);
                 }
                 if (c.right == "^ Debit totals without opng.^") {
                     EXPECT_DOUBLE_EQ(c.rightAmount, 500);
                 }
             }
             EXPECT_TRUE(credits && debits && freightRight);
         }},
        {"cash going credit before the start",
         [](AccountBooks& t, Options& o) {
             // An outflow of 6000 before the period is more than the cash there, so prepare()
             // refuses with the first day of the period in its text.
             t.post("20260405", "ACASH", 0, 6000);
             o.from = o.to = "20260410";
         },
         [&](const std::vector<Day>& d, const std::string& refusal) {
             EXPECT_TRUE(d.empty());
             EXPECT_EQ(refusal, "Cash outflow exceeds cash balance before 10/04/2026");
         }},
        {"no bank account",
         [](AccountBooks&, Options& o) {
             // With M_BS set to Q, prepare() finds no bank head and, since consolidated balances
             // are asked for, refuses.
             kx::rs::M_BS.set(xb::Value::str("Q"));
             o.banks = BankBalances::Consolidated;
         },
         [&](const std::vector<Day>& d, const std::string& refusal) {
             EXPECT_TRUE(d.empty());
             EXPECT_EQ(refusal, "No account head has been defined as a BANK,Please modify in ACCOUNTS option");
         }},
        {"a weekly holiday with a voucher prints",
         [](AccountBooks&, Options& o) {
             // CCH3 is set to the weekday number of 10 April, the day of the vouchers; a holiday
             // that has entries is still printed.
             kx::rs::CCH3.set(xb::Value::str(std::to_string(xb::dateDow(xb::dateFromDtos("20260410")))));
             o.from = "20260409";
             o.to = "20260411";
         },
         [&](const std::vector<Day>& d, const std::string&) {
             ASSERT_EQ(d.size(), 3u);
             EXPECT_EQ(d[1].date, "20260410");
             // Each day opens with the previous day's close, so the −5680 of 10 April carries into
             // 11 April.
             EXPECT_DOUBLE_EQ(d[1].closeCash, -5680);
             EXPECT_DOUBLE_EQ(d[2].openCash, -5680);
         }},
        {"a weekly holiday without entries is stepped over",
         [](AccountBooks&, Options& o) {
             // This time the holiday falls on 11 April, which has no entries, so only the 10th and
             // the 12th come back.
             kx::rs::CCH3.set(xb::Value::str(std::to_string(xb::dateDow(xb::dateFromDtos("20260411")))));
             o.from = "20260410";
             o.to = "20260412";
         },
         [&](const std::vector<Day>& d, const std::string&) {
             ASSERT_EQ(d.size(), 2u);
             EXPECT_EQ(d[0].date, "20260410");
             EXPECT_EQ(d[1].date, "20260412");
             EXPECT_DOUBLE_EQ(d[1].openCash, -5680);
         }},
        {"the mandi register takes the bills on a commission head",
         [](AccountBooks& t, Options& o) {
             // Adds account 00009 as a commission head.
             t.account("00009", "COMMISSION STOCK", 0, "1");
             // CA2 of G0002 gets that code after eleven blanks.
             t.set("G0002", "CA2", xb::Value::str(std::string(11, ' ') + "00009"));
             o.book = Book::Mandi;
         },
         [&](const std::vector<Day>& d, const std::string&) {
             ASSERT_EQ(d.size(), 1u);
             const Row* party = find(d[0], "SHARMA TRADERS");
             ASSERT_TRUE(party);
             // The party takes both bills with their tax: 3000 sales + 540 (90 + 90 + 180 + 180) =
             // 3540.
             EXPECT_DOUBLE_EQ(party->amount, -3540);
             EXPECT_DOUBLE_EQ(find(d[0], "SALES 18%")->amount, 3000);
             EXPECT_FALSE(find(d[0], "Cash Balance B/F"));
             EXPECT_FALSE(find(d[0], "Cash Balance C/F"));
             EXPECT_FALSE(find(d[0], "FREIGHT")) << "no commission head in the voucher";
         }},
        {"alphabetic voucher series summed",
         [](AccountBooks&, Options& o) {
             o.book = Book::Day;
             o.voucherSummary = true;
         },
         [&](const std::vector<Day>& d, const std::string&) {
             ASSERT_EQ(d.size(), 1u);
             const Row* r = find(d[0], "SUNDRY VOUCHERS");
             ASSERT_TRUE(r);
             EXPECT_DOUBLE_EQ(r->amount, 1600);  // the credits of series B and J
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // TearDown and SetUp are called directly, so one case's change of the firm or of the flags
        // never leaks into the next.
        TearDown();
        SetUp();
        ASSERT_FALSE(HasFatalFailure());
        // Every case starts from the cash book of 10 April and changes only what it needs.
        Options o = book(Book::Cash);
        c.change(*this, o);
        std::string refusal;
        const std::vector<Day> d = days(o, &refusal);
        c.check(d, refusal);
    }
}

}  // namespace

namespace {

class PrintedBooks : public kxtest::PrintingFirm {
protected:
    void SetUp() override {
        PrintingFirm::SetUp();
        if (HasFatalFailure()) return;
        workedExample();
    }
    static Options cashBook(const char* from = "20260410", const char* to = "20260410") {
        Options o;
        o.from = from;
        o.to = to;
        o.banks = BankBalances::Consolidated;
        return o;
    }
    // EXPECT lets printing still run after a refusal; printed() returns the lines of the file
    // written inside the lambda, and the function returns the count of days printBooks reports.
    int print(const Options& o, const std::string& file, std::vector<std::string>& lines) {
        Books b(o);
        EXPECT_EQ(b.prepare(), "");
        int days = 0;
        lines = printed(file, [&] { days = kx::books::printBooks(b, o, {}); });
        return days;
    }
};

TEST_F(PrintedBooks, CashBookToADiskFile) {
    std::vector<std::string> lines;
    EXPECT_EQ(print(cashBook(), "CASH.TXT", lines), 1);
    ASSERT_TRUE(lineWith(lines, "Cash book As on: 10/04/2026 Friday"));
    const std::string* cf = lineWith(lines, "Cash Balance C/F");
    ASSERT_TRUE(cf);
    ASSERT_GE(cf->size(), 79u);
    // The amounts are 13 characters wide: receipts at 51 to 64 and payments at 66 to 79. The −5680
    // of the row prints as 5680.00 on the payments side.
    EXPECT_EQ(cf->substr(66, 13), "      5680.00") << *cf;
    const std::string* bf = lineWith(lines, "Cash Balance B/F");
    ASSERT_TRUE(bf);
    EXPECT_EQ(bf->substr(51, 13), "      5000.00") << *bf;
    const std::string* heads = lineWith(lines, "Receipts");
    ASSERT_TRUE(heads);
    EXPECT_NE(heads->find("Payments"), std::string::npos);
    const std::string* banks = lineWith(lines, "Day's bals of banks (Op: 20000.00 Dr)");
    ASSERT_TRUE(banks);
    // The banks' row wraps, with the closing on the next printed line.
    EXPECT_NE((banks + 1)->find("(Cl: 21500.00 Dr)"), std::string::npos) << *(banks + 1);
}

TEST_F(PrintedBooks, NilDaysBypassed) {
    Options o = cashBook("20260409", "20260412");
    std::vector<std::string> lines;
    // All four days from 9 to 12 April print; with bypassNil on, only the day that has vouchers
    // prints.
    EXPECT_EQ(print(o, "ALL.TXT", lines), 4);
    o.bypassNil = true;
    EXPECT_EQ(print(o, "NIL.TXT", lines), 1);
    EXPECT_FALSE(lineWith(lines, "11/04/2026"));
}

TEST_F(PrintedBooks, PageTotalsAfterRow57) {
    for (int i = 0; i < 60; ++i) {
        char tvr[9];
        // %08d of 100 + i gives eight digits, for example 00000100, plus the terminating NUL in
        // nine bytes.
        std::snprintf(tvr, sizeof tvr, "%08d", 100 + i);
        line(tvr, "001", "20260410", "E0001", -10, "1", "C", 100 + i, "Freight");
    }
    Options o = cashBook();
    o.sequence = Sequence::AsEntered;
    std::vector<std::string> lines;
    print(o, "LONG.TXT", lines);
    const std::string* totals = lineWith(lines, "Cumulative page totals:");
    ASSERT_TRUE(totals);
    // Sixty lines go past the page break after row 57, so the cumulative totals and Contd. are
    // printed.
    EXPECT_TRUE(lineWith(lines, "Contd."));
    EXPECT_GE(totals->size(), 64u);
}

}  // namespace

namespace {

// Four nodes keeping their book answers at once: the row is made once, and each node's answers
// are whole in it afterwards.
class BookAnswers : public kxtest::BookFirm {};

TEST_F(BookAnswers, FourNodesAtOnceMakeOneRow) {
    // Each node opens the table itself, as a node of the LAN does.
    xb::dbCloseAll();
    kxtest::runNodes(
        4, [&](int) { open("customer", "CUSTOMER"); },
        [](int n) {
            for (int i = 0; i < 20; ++i) {
                // Sixteen fixed characters, then sixteen copies of the node's digit; for n = 2
                // that is 2026041020260410 followed by sixteen 2s. A CA1 whose tail mixes digits
                // would mean writes interleaved.
                const std::string ca1 = "2026041020260410" + std::string(16, char('0' + n));
                EXPECT_TRUE(kx::answers::write("101D", {{"CA1", ca1}}));
            }
        });
    // The main thread reopens the table after the nodes are done, to count the 101D rows.
    open("customer", "CUSTOMER");
    int rows = 0;
    std::string ca1;
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (kx::ftextRtrim("CCC") == "101D") {
            ++rows;
            ca1 = kx::ftextRtrim("CA1");
        }
    EXPECT_EQ(rows, 1);
    ASSERT_EQ(ca1.size(), 32u);
    EXPECT_EQ(ca1.substr(16), std::string(16, ca1[16])) << "one node's answers, whole";
}

}  // namespace
