// The account books day by day: the cash book, the day book, the journal, the bank book and the
// mandi register. Each day gathers the vouchers that belong to the book, sums the day's sales and
// purchase bills into one entry a head (or a party), and sets the rows between the opening and
// the closing cash balance, with the bank balances when asked.
#pragma once

#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/workareas.h"

namespace kx::books {

enum class Book { Cash, Day, Journal, Bank, Mandi };
enum class BankBalances { None, Consolidated, Individual };
enum class Sequence { AccountWise, AsEntered, Mahajani };

struct Options {
    std::string from, to;  // "yyyymmdd"
    Book book = Book::Cash;
    bool registers = true;  // the day's bills (day book and journal; always for the other books)
    bool partyCreditSales = false, partyCreditPurchases = false;
    BankBalances banks = BankBalances::None;
    bool bankEntries = true;  // bank vouchers in the journal
    bool extraColumns = false;
    bool bypassNil = false;
    bool voucherSummary = false;  // alphabetic voucher series summed
    bool voucherNo = false, voucherType = false;
    Sequence sequence = Sequence::AccountWise;
};

// One printed row of a day.
struct Row {
    enum class Kind { Balance, Account, Text, Bank };
    Kind kind = Kind::Text;
    std::string text;
    double amount = 0;  // credit-positive: a receipt (cash book) or a credit
    double bank = 0;    // the part from bank vouchers (extra columns)
    bool hasAmount() const { return kind == Kind::Balance || kind == Kind::Account; }
};

// A row of the two-column ("Mahajani") form: credits on the left, debits on the right.
struct TwoColumns {
    std::string left, right;
    double leftAmount = 0, rightAmount = 0;
    bool leftHas = false, rightHas = false;
};

struct Day {
    std::string date;  // "yyyymmdd"
    std::vector<Row> rows;
    std::vector<TwoColumns> columns;     // Mahajani only
    double openCash = 0, closeCash = 0;  // credit-positive
    int entries = 0;                     // vouchers and bills found on the day
};

class Books {
public:
    explicit Books(const Options& o);
    ~Books();
    // Reads the banks and the opening balances; the refusal ("" when the book can be made):
    // no bank account where one is needed, or cash going credit on a day before the start.
    std::string prepare();
    // The next day of the period (a weekly holiday without entries stepped over); false after the
    // last.
    bool next(Day& day);
    // The title of the view and of the day's heading: "Cash book", "Journal", "Day book"...
    std::string title() const;

    // The bank accounts: code and printed name.
    const std::vector<std::pair<std::string, std::string>>& banks() const { return banks_; }

private:
    struct Entry;
    struct BillLine;
    struct LinesOfBills;
    void dayEntries(const std::string& date, std::vector<Entry>& out, int& found);
    void vouchers(const std::string& date, std::vector<Entry>& out, int& found);
    void bills(const std::string& date, bool purchase, std::vector<Entry>& out, int& found);
    static void readLines(LinesOfBills& into);
    static std::span<const BillLine> linesOfBill(const LinesOfBills& all, const std::string& key);
    void rowsOf(const std::string& date, std::vector<Entry>& entries, Day& day);
    void mahajani(Day& day) const;
    bool isBank(const std::string& code) const;
    std::string accountText(const std::string& code) const;
    std::string readAccountText(const std::string& code) const;
    std::string seriesLabel(const std::string& series) const;
    std::string bankRows(const std::string& date, Day& day);
    bool holiday(const std::string& date) const;

    Options o_;
    std::vector<std::pair<std::string, std::string>> banks_;
    std::map<std::string, double> bankOpen_;  // credit-positive
    std::vector<std::string> commissionHeads_;
    mutable std::map<std::string, std::string> names_;   // the row texts of the accounts met
    mutable std::map<std::string, std::string> series_;  // the printed sale series with their "-"
    double cash_ = 0;
    std::string at_;  // the day next() gives
    // The tables the days read, opened once for the whole book (those not open already).
    std::vector<std::unique_ptr<areas::OpenIfNeeded>> held_;
    // The lines of the sale and of the purchase bills, read in one pass when first wanted.
    std::unique_ptr<LinesOfBills> lines_[2];
};

// The layouts of the books' report headings: day head, continuation head, line and foot.
struct Layouts {
    std::string head, cont, line, foot;
};
Layouts layoutsOf(const Options& o);

}  // namespace kx::books
