// The voucher summary of a period: postings grouped by series, account or kind of voucher.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "accounts/voucher_summary.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "runtime/vars/procs.h"
#include "settlement_fixture.h"

namespace {

using xb::Value;

class VoucherSummary : public kxtest::PartyBooks {
protected:
    void SetUp() override {
        PartyBooks::SetUp();
        if (HasFatalFailure()) return;
        receipt(100, dayOf(2));  // a cash receipt
        // A journal: 250 from the party to an expense, on a day of its own.
        emptyBuffer();
        voucher("n", dayOf(3), "B");
        line("", "001", "P9001", 250, "TRANSFER");
        line("", "002", "E0001", -250, "TRANSFER");
        kx::TTRANS();
        receipt(70, dayOf(9));  // after the period
    }
    static const kx::SummaryRow* find(const std::vector<kx::SummaryRow>& rows, const std::string& group) {
        for (const kx::SummaryRow& r : rows)
            if (xb::rtrim(r.group) == group) return &r;
        return nullptr;
    }
};

TEST_F(VoucherSummary, GroupsByKindSeriesAndAccount) {
    struct Expect {
        char by;
        const char* group;
        const char* name;
        double debit, credit;
    };
    for (const Expect& e : {Expect{'I', "Crec", "Cash receipt", 0, 100}, Expect{'I', "Jrnl", "Journal", 250, 250},
                            Expect{'S', "A0000", "Srs:-A", 0, 100}, Expect{'S', "B0000", "Srs:-B", 250, 250},
                            Expect{'A', "P9001", "P9001 PARTY P9001", 0, 350}, Expect{'A', "E0001", "", 250, 0}}) {
        const auto rows = kx::voucherSummary(dayOf(0), dayOf(5), e.by);
        const kx::SummaryRow* r = find(rows, e.group);
        ASSERT_NE(r, nullptr) << e.by << " " << e.group;
        if (*e.name) {
            EXPECT_EQ(xb::rtrim(r->name), e.name) << e.by << " " << e.group;
        }
        EXPECT_DOUBLE_EQ(r->debit, e.debit) << e.by << " " << e.group;
        EXPECT_DOUBLE_EQ(r->credit, e.credit) << e.by << " " << e.group;
    }
    // In group order, and nothing from outside the period.
    const auto kinds = kx::voucherSummary(dayOf(0), dayOf(5), 'I');
    ASSERT_EQ(kinds.size(), 2u);
    EXPECT_EQ(kinds[0].group, "Crec");
    EXPECT_TRUE(kx::voucherSummary(dayOf(10), dayOf(20), 'S').empty());
}

// The printed summary gives each row its own figures: the headings read VS_NAME and VS_NET as
// each row prints, and the totals after the last.
TEST(VoucherSummaryPrint, EachRowPrintsItsOwnFigures) {
    static std::vector<std::string> printed;
    printed.clear();
    const xb::ProcFn oldOutput = xb::findProc("OPRINT"), oldHeading = xb::findProc("PHEAD");
    xb::registerProc("OPRINT", [](xb::Args&) { return Value(); });
    xb::registerProc("PHEAD", [](xb::Args&) {
        const std::string hdr = xb::Var("HDR").value().s();
        std::string line = hdr;
        if (hdr != "s02") line += " " + xb::alltrim(xb::strValue(xb::Var("VS_NET").value()));
        if (hdr == "d02") line += " " + xb::alltrim(xb::Var("VS_NAME").value().s());
        printed.push_back(line);
        return Value();
    });
    std::vector<kx::SummaryRow> rows(2);
    rows[0].name = "CASH RECEIPTS";
    rows[0].credit = 100;
    rows[1].name = "JOURNAL";
    rows[1].debit = 250;
    kx::printVoucherSummary("Voucher figures", rows);
    xb::registerProc("OPRINT", oldOutput);
    xb::registerProc("PHEAD", oldHeading);
    EXPECT_EQ(printed,
              (std::vector<std::string>{"s02", "d02 100.00 CASH RECEIPTS", "d02 -250.00 JOURNAL", "z20 -150.00"}));
}

}  // namespace
