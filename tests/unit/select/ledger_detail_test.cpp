// What lies behind a ledger line: a sales bill's lines with the item names, a voucher's rows with
// their account names and types, and a bill's charge rows with their heads, units and statuses.
#include <gtest/gtest.h>

#include "runtime/dbf/dbf.h"
#include "select/ledger.h"
#include "select/ledgerdetail.h"
#include "unit/core/tax/tax_fixture.h"

namespace {

using xb::Value;
namespace lg = kx::ledger;

// Builds the detail fixture on TaxTest. It adds three accounts and two products, and sales bill
// header 0000001 (series A, number 101). It also adds bill lines, charge rows, the charge heads in
// sysfirm, and two vouchers, T0000007 and T0000008.
class LedgerDetail : public taxtest::TaxTest {
protected:
    void SetUp() override {
        TaxTest::SetUp();
        account("ACASH", "*CASH IN HAND");
        account("P0001", "PARTY P");
        account("G0001", "SALES GOODS");
        sel("product");
        addRow({{"IIC", Value::str("00001")}, {"IIN", Value::str("WIDGET")}});
        addRow({{"IIC", Value::str("00002")}, {"IIN", Value::str("GADGET")}});
        makeTable("btemp");
        addRow({{"BBN", Value::str("0000001")},
                {"BTI", Value::str("A")},
                {"BNK", Value::num(101)},
                {"BDE", Value::str("20240410")},
                {"BSC", Value::str("P0001")},
                {"BCE", Value::str("0")},
                {"BTOT", Value::num(11800, 2)}});
        makeTable("bills");
        // Bill 0000001's lines are added with 002 before 001. The first test expects them back in
        // line order, so details must sort them rather than keep the order they were added in.
        billLine("0000002", "001", "00001", 1, 500, 500);  // another bill's line, not shown
        billLine("0000001", "002", "00002", 2, 2000, 4000);
        billLine("0000001", "001", "00001", 3, 2000, 6000);
        makeTable("nara1");
        // A charge row's BBN is the bill kind followed by the bill number, as in "s0000001". BOA
        // holds the rate text. The two rows differ in BOA's trailing digits, and the charges test
        // expects them to come out with different units and statuses.
        chargeRow("s0000001", "3F", "      5.0010", 500);
        chargeRow("s0000001", "3T", "     18.0001", 1300);
        // Code 98 has no rate and no amount. The charges test expects two rows for this bill, so
        // this row is left out.
        chargeRow("s0000001", "98", "", 0);               // a text row
        chargeRow("s0000002", "3F", "      9.0010", 99);  // another bill's
        makeTable("sysfirm");
        // The charges test expects this head as "FREIGHT CHARGES", which is its first 15
        // characters.
        addRow({{"VN", Value::str("3F")}, {"VV", Value::str("FREIGHT CHARGES AND CARTAGE")}});
        addRow({{"VN", Value::str("3T")}, {"VV", Value::str("TAX")}});
        makeTable("nara");
        makeTable("trans");
        // T0000007 has TTE1 "1" and T0000008 has TTE1 "0". The voucher test expects the first as
        // receipt and payment types and the second as a journal.
        voucherRow("T0000007", "001", "P0001", 20000, "0", "1");
        voucherRow("T0000007", "002", "ACASH", -20000, "0", "1");
        voucherRow("T0000008", "001", "P0001", 5, "0", "0");
    }
    static void billLine(const char* bbn, const char* ent, const char* item, double qty, double price, double amt) {
        sel("bills");
        addRow({{"BBN", Value::str(bbn)},
                {"ENT", Value::str(ent)},
                {"BIC", Value::str(item)},
                {"BQY", Value::num(qty, 3)},
                {"BPE", Value::num(price, 6)},
                {"BAT", Value::num(amt, 2)},
                {"BBH", Value::str("LINE " + std::string(ent))}});
    }
    static void chargeRow(const char* bbn, const char* bdc, const char* boa, double net) {
        sel("nara1");
        addRow({{"BBN", Value::str(bbn)},
                {"BDC", Value::str(bdc)},
                {"BOA", Value::str(boa)},
                {"BNET", Value::num(net, 2)}});
    }
    // All voucher rows are dated 20240425. Only the TTE and TTE1 strings and the amount vary.
    static void voucherRow(const char* tvr, const char* ent, const char* acct, double tat, const char* tte,
                           const char* tte1) {
        sel("trans");
        addRow({{"TVR", Value::str(tvr)},
                {"ENT", Value::str(ent)},
                {"TCE", Value::str(acct)},
                {"TDE", Value::str("20240425")},
                {"TTE", Value::str(tte)},
                {"TTE1", Value::str(tte1)},
                {"TAT", Value::num(tat, 2)}});
    }
};

TEST_F(LedgerDetail, SalesBillLinesInLineOrderWithTheirItems) {
    // A link is "D", then the kind letter, then the number. The heading joins BTI and BNK of the
    // btemp row as "A-101".
    const lg::Detail d = lg::details("Ds0000001");
    EXPECT_EQ(d.kind, 's');
    EXPECT_EQ(d.heading, "(Bill no:A-101)");
    ASSERT_EQ(d.rows.size(), 2u);
    EXPECT_EQ(d.rows[0].text, "WIDGET:LINE 001");
    EXPECT_DOUBLE_EQ(d.rows[0].qty, 3);
    EXPECT_DOUBLE_EQ(d.rows[0].amount, 6000);
    EXPECT_EQ(d.rows[1].text, "GADGET:LINE 002");
    EXPECT_DOUBLE_EQ(d.rows[1].price, 2000);
}

TEST_F(LedgerDetail, VoucherRowsWithAccountsAndTypes) {
    struct Want {
        const char* link;
        std::vector<std::pair<std::string, std::string>> rows;  // account name, type
    };
    // P0001 is the same account in both vouchers. It is "Crec" with 20000 under TTE1 "1" and
    // "Jrnl" with 5 under TTE1 "0". The cash line of T0000007 is "Cpmt".
    for (const Want& w : {Want{"Dt0000007", {{"PARTY P", "Crec"}, {"*CASH IN HAND", "Cpmt"}}},
                          Want{"Dt0000008", {{"PARTY P", "Jrnl"}}}}) {
        const lg::Detail d = lg::details(w.link);
        EXPECT_EQ(d.kind, 't') << w.link;
        ASSERT_EQ(d.rows.size(), w.rows.size()) << w.link;
        for (size_t i = 0; i < w.rows.size(); ++i) {
            EXPECT_EQ(d.rows[i].text, w.rows[i].first) << w.link;
            EXPECT_EQ(d.rows[i].type, w.rows[i].second) << w.link;
        }
    }
}

TEST_F(LedgerDetail, NothingBehindBalanceLines) {
    // These links all give kind ' ': the opening "O", the closing "F", an empty link, and "Dq1"
    // with an unknown kind letter.
    for (const char* link : {"O", "F", "", "Dq1"}) EXPECT_EQ(lg::details(link).kind, ' ') << link;
    // A bill number with no lines gives no rows.
    EXPECT_TRUE(lg::details("Ds9999999").rows.empty());
}

TEST_F(LedgerDetail, ChargeRowsOfTheBillOnly) {
    // charges puts the kind letter before the number to match BBN. It drops the other bill's 3F
    // row and the code-98 text row.
    const std::vector<lg::ChargeRow> rows = lg::charges('s', "0000001");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].name, "FREIGHT CHARGES");
    EXPECT_EQ(rows[0].rate, "5.00");
    EXPECT_EQ(rows[0].unit, "Net    ");
    EXPECT_EQ(rows[0].status, "Sale-Incl");
    EXPECT_DOUBLE_EQ(rows[0].amount, 500);
    EXPECT_EQ(rows[1].unit, "Percent");
    EXPECT_EQ(rows[1].status, "Sale-Excl");
    EXPECT_EQ(lg::charges('x', "0000001").size(), 0u) << "a purchase bill's rows are another key";
    // A voucher kind has no charge rows.
    EXPECT_EQ(lg::charges('t', "0000001").size(), 0u);
}

}  // namespace
