// The purchase side of the credit-note schemes on the demo firm: HIKE1E works out the scheme
// lines of the current purchase bill into tcbills (an item row, a payment row whose rate falls
// with the days of payment, a bill row), emptied first, and its total.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "accounts/settlement.h"
#include "core/fields.h"
#include "core/libstate.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "runtime/vars/procs.h"
#include "sales/procs.h"
#include "sales/schemes.h"
#include "support/demo_firm.h"

namespace {

using xb::Value;

class PurchaseSchemes : public kxtest::DemoFirm {
protected:
    void SetUp() override {
        DemoFirm::SetUp();
        if (HasFatalFailure()) return;
        for (const char* t : {"scheme", "scheme0", "pbtemp", "pbills", "bpaid", "trans"})
            if (!xb::areaOf(t)) open(t);
        const Value& first = kx::rs::DATE1.value();
        start = first.isDate() ? xb::dateToDtos(first.j()) : "20260401";
    }
    static void put(const char* alias, std::initializer_list<std::pair<const char*, Value>> values) {
        xb::dbSelectArea(std::string_view(alias));
        ASSERT_TRUE(xb::dbAppend());
        for (const auto& [f, v] : values) xb::fieldPut(f, v);
        xb::dbCommit();
        xb::dbUnlock();
    }
    // A purchase-side credit-note row of all suppliers.
    void row(const char* sigf, const char* sigc, const char* sst, const char* fbase, double sre,
             std::initializer_list<std::pair<const char*, Value>> more = {}) {
        put("scheme", {{"SSC", Value::str("1")},
                       {"SCC", Value::str("C0000")},
                       {"SIGF", Value::str(sigf)},
                       {"SIGC", Value::str(sigc)},
                       {"SST", Value::str(sst)},
                       {"FBASE", Value::str(fbase)},
                       {"SAN", Value::str("0")},
                       {"SAH", Value::str("E0002")},
                       {"SVY", Value::str(start)},
                       {"SVY0", Value::str(xb::dateToDtos(xb::dateFromDtos(start) + 364))},
                       {"IIN", Value::str(std::string("ROW ") + sigf)},
                       {"SRE", Value::num(sre, 4)}});
        xb::dbSelectArea(std::string_view("scheme"));
        for (const auto& [f, v] : more) {
            ASSERT_TRUE(xb::dbRLock());
            xb::fieldPut(f, v);
            xb::dbCommit();
            xb::dbUnlock();
        }
    }
    std::string day(int n) const { return xb::dateToDtos(xb::dateFromDtos(start) + n); }
    // A purchase of 100 x 00004 at 450.00 (45000.00 + 8100.00 tax) from S0001 on the year's
    // first day, paid 20000.00 forty days later (unless paid is false); left as the current
    // pbtemp row.
    void purchase(bool paid = true) {
        put("pbills", {{"BBN", Value::str("z000101")},
                       {"ENT", Value::str("001")},
                       {"BIC", Value::str("00004")},
                       {"BDE", Value::str(start)},
                       {"BQY", Value::num(100, 3)},
                       {"BPE", Value::num(450, 2)},
                       {"BAT", Value::num(45000, 2)}});
        put("trans", {{"TVR", Value::str("T0000901")},
                      {"ENT", Value::str("001")},
                      {"TDE", Value::str(day(40))},
                      {"TAT", Value::num(20000, 2)}});
        if (paid)
            put("bpaid", {{"BILLCODE", Value::str("B")},
                          {"BBN", Value::str("z000101")},
                          {"TVR", Value::str("T0000901")},
                          {"ENT", Value::str("001")},
                          {"TAT", Value::num(20000, 2)}});
        put("pbtemp", {{"BBN", Value::str("z000101")},
                       {"BDE", Value::str(start)},
                       {"BSC", Value::str("S0001")},
                       {"BTOT", Value::num(53100, 2)}});
    }
    struct Line {
        std::string kind;
        double base, rate, amount, days;
    };
    static std::vector<Line> tcbills() {
        std::vector<Line> out;
        xb::dbSelectArea(std::string_view("tcbills"));
        xb::dbSetOrder(0);
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (!xb::deleted())
                out.push_back(
                    {kx::ftextTrim("SCHT"), kx::fnum("SCHB"), kx::fnum("SCHR"), kx::fnum("SCHA"), kx::fnum("PDY")});
        return out;
    }
    std::string start;
};

// Item 2 % of the line amount, payment 2 % less 0.05 a day beyond 30 days (40 days: 1.5 %), bill
// 1 % of the bill total; called again, tcbills holds the same three lines.
TEST_F(PurchaseSchemes, ItemPaymentAndBillLinesIntoTcbills) {
    kx::registerSalesProcs();
    row("0", "00004", "1", "0", 2);
    row("2", "P0001", "1", "2", 2,
        {{"LSRE", Value::num(0.05, 4)}, {"SMV", Value::num(30, 0)}, {"SMV1", Value::str("4")}});
    row("3", "", "1", "3", 1);
    purchase();
    for (int run = 1; run <= 2; ++run) {
        Value party = Value::str(""), date = Value::str(""), bbn = Value::str(""), total = Value::num(0, 2);
        xb::dbSelectArea(std::string_view("pbtemp"));
        xb::dbGoBottom();
        xb::ArgList args;
        for (Value* v : {&party, &date, &bbn, &total}) args.addRef(*v);
        xb::callProc("HIKE1E", std::move(args));
        EXPECT_EQ(party.s(), "S0001");
        // 900.00 + 300.00 + 531.00
        EXPECT_DOUBLE_EQ(total.n(), 1731.00) << "run " << run;
        const std::vector<Line> got = tcbills();
        ASSERT_EQ(got.size(), 3u) << "run " << run;
        EXPECT_EQ(got[0].kind, "A");
        EXPECT_DOUBLE_EQ(got[0].amount, 900.00);
        EXPECT_EQ(got[1].kind, "P");
        EXPECT_DOUBLE_EQ(got[1].base, 20000.00);
        EXPECT_DOUBLE_EQ(got[1].rate, 1.5);
        EXPECT_DOUBLE_EQ(got[1].days, 40);
        EXPECT_DOUBLE_EQ(got[1].amount, 300.00);
        EXPECT_EQ(got[2].kind, "C");
        EXPECT_DOUBLE_EQ(got[2].amount, 531.00);
    }
    // The same lines for the bill by its key.
    const std::vector<kx::SchemeCredit> byKey = kx::purchaseCredits("z000101");
    ASSERT_EQ(byKey.size(), 3u);
    EXPECT_DOUBLE_EQ(byKey[0].amount + byKey[1].amount + byKey[2].amount, 1731.00);
}

// A settlement is dated by what pays: a posting by its voucher's date, a debit note used as the
// credit by the note's date, a paid part without a document by the date in its key. Each pays
// 20000.00 forty days after the bill: 1.5 %, 300.00.
TEST_F(PurchaseSchemes, EachSettlementIsDatedByWhatPaysIt) {
    row("2", "P0001", "1", "2", 2,
        {{"LSRE", Value::num(0.05, 4)}, {"SMV", Value::num(30, 0)}, {"SMV1", Value::str("4")}});
    purchase(false);
    put("pbtemp", {{"BBN", Value::str("z000102")},
                   {"BDE", Value::str(day(40))},
                   {"BSC", Value::str("S0001")},
                   {"BTOT", Value::num(-20000, 2)}});
    const kx::SettlementRow part = kx::withoutVoucher("B", day(40), 20000);
    const std::pair<std::string, std::string> payers[] = {
        {"T0000901", "001"}, {"Yz000102", "000"}, {part.tvr, part.ent}};
    for (const auto& [tvr, ent] : payers) {
        put("bpaid", {{"BILLCODE", Value::str("B")},
                      {"BBN", Value::str("z000101")},
                      {"TVR", Value::str(tvr)},
                      {"ENT", Value::str(ent)},
                      {"TAT", Value::num(20000, 2)}});
        const uint32_t paidRow = xb::recNo();
        const std::vector<kx::SchemeCredit> got = kx::purchaseCredits("z000101");
        ASSERT_EQ(got.size(), 1u) << tvr;
        EXPECT_EQ(got[0].paidOn, day(40)) << tvr;
        EXPECT_DOUBLE_EQ(got[0].days, 40) << tvr;
        EXPECT_DOUBLE_EQ(got[0].amount, 300.00) << tvr;
        EXPECT_EQ(xb::rtrim(got[0].voucher), tvr) << tvr;
        xb::dbSelectArea(std::string_view("bpaid"));
        xb::dbGoTo(paidRow);
        ASSERT_TRUE(xb::dbRLock());
        xb::fieldPut("BILLCODE", Value::str("0"));
        xb::fieldPut("BBN", Value::str("0000000"));
        xb::dbDelete();
        xb::dbCommit();
        xb::dbUnlock();
    }
}

// A supplier without rows of his own, of his area or of all suppliers earns nothing; the sale
// side's rows never count for a purchase.
TEST_F(PurchaseSchemes, OnlyThePurchaseSidesRowsCount) {
    put("scheme", {{"SSC", Value::str("0")},
                   {"SCC", Value::str("C0000")},
                   {"SIGF", Value::str("0")},
                   {"SIGC", Value::str("00004")},
                   {"SST", Value::str("1")},
                   {"FBASE", Value::str("0")},
                   {"SAN", Value::str("0")},
                   {"SRE", Value::num(5, 4)}});
    purchase();
    std::string party, date, bbn;
    double total = -1;
    xb::dbSelectArea(std::string_view("pbtemp"));
    xb::dbGoBottom();
    kx::HIKE1E(party, date, bbn, total);
    EXPECT_DOUBLE_EQ(total, 0);
    EXPECT_TRUE(tcbills().empty());
}

}  // namespace
