// The day book takes a bill's lines in the order of their entry numbers, however they were stored:
// a line saved again after later bills, or the lines of a bill stored out of their order.
#include "books_fixture.h"
#include "reports/books.h"

namespace {

using kx::books::Book;
using kx::books::Books;
using kx::books::Day;
using kx::books::Options;
using kx::books::Row;
using kx::books::Sequence;

class BookLines : public kxtest::BookFirm {
protected:
    void SetUp() override {
        BookFirm::SetUp();
        if (HasFatalFailure()) return;
        account("ACASH", "CASH", -5000);
        account("S0001", "SHARMA TRADERS", 0);
        account("G0002", "SALES 18%", 0);
        account("G0003", "SALES 5%", 0);
        account("G0004", "SALES EXEMPT", 0);
        account("T0002", "CGST", 0);
        account("T0003", "SGST", 0);
        account("EZ100", "ROUND OFF", 0);
    }
    static void head(const char* key, double number, double total) {
        saleHead(key, number, "20260410", "S0001", true, total);
    }
    static void item(const char* key, const char* ent, const char* goods, double amount) {
        saleLine(key, ent, "20260410", "S0001", goods, amount);
    }
    // The account rows of the day as entered.
    static std::vector<std::string> rows() {
        Options o;
        o.from = o.to = "20260410";
        o.book = Book::Day;
        o.sequence = Sequence::AsEntered;
        Books b(o);
        EXPECT_EQ(b.prepare(), "");
        Day d;
        std::vector<std::string> out;
        while (b.next(d))
            for (const Row& r : d.rows)
                if (r.kind == Row::Kind::Account) out.push_back(r.text);
        return out;
    }
};

TEST_F(BookLines, LinesStoredOutOfTheirOrderComeByEntryNumber) {
    head("0000001", 1, 600);
    head("0000002", 2, 50);
    item("0000001", "003", "G0004", 100);
    item("0000001", "001", "G0002", 300);
    item("0000002", "001", "G0004", 50);
    item("0000001", "002", "G0003", 200);
    EXPECT_EQ(rows(), (std::vector<std::string>{"SALES 18%", "SALES 5%", "SALES EXEMPT"}));
}

TEST_F(BookLines, LinesOfOneEntryNumberComeAsStored) {
    head("0000001", 1, 300);
    item("0000001", "001", "G0003", 200);
    item("0000001", "001", "G0002", 100);
    EXPECT_EQ(rows(), (std::vector<std::string>{"SALES 5%", "SALES 18%"}));
}

}  // namespace
