// The firm of the scheme credit-note tests: the demo firm with a saved bill of S0001 (100 x 00004
// at 450.00 on 1 April, 45000.00 + GST = 53100.00) and the all-dealers credit-note rows: item 2 %
// on the base amount and bill 1 % on the bill amount, both booked to E0002.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "backoffice/credits.h"
#include "backoffice/schemes.h"
#include "core/fields.h"
#include "core/locking.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "support/demo_firm.h"

namespace creditstest {

inline const std::string kBill = "0009001";

class CreditFirm : public kxtest::DemoFirm {
protected:
    void SetUp() override {
        DemoFirm::SetUp();
        if (HasFatalFailure()) return;
        for (const char* t : {"btemp", "bills", "product", "master"}) open(t);
        ASSERT_TRUE(kx::openCreditTables());
        put("btemp", {{"BBN", kBill}, {"BSC", "S0001"}, {"BDE", "20260401"}, {"BTI", "A"}},
            {{"BTOT", 53100}, {"BNK", 901}});
        put("bills", {{"BBN", kBill}, {"ENT", "001"}, {"BIC", "00004"}, {"BDE", "20260401"}, {"BSC", "S0001"}},
            {{"BQY", 100}, {"BPE", 450}, {"BAT", 45000}});
        kx::SchemeRow item, bill;
        item.sigf = "0", item.sigc = "00004", item.sst = "1", item.fbase = "0", item.san = "0", item.sah = "E0002";
        item.iin = "ITEM 2", item.sre = 2, item.svy = "20260401", item.svy0 = "20270331";
        bill = item;
        bill.sigf = "3", bill.sigc = "", bill.fbase = "3", bill.iin = "BILL 1", bill.sre = 1;
        kx::saveSchemeScope("0", "C0000", "ALL", {item, bill});
    }
    static void put(const char* alias, const std::vector<std::pair<const char*, std::string>>& texts,
                    const std::vector<std::pair<const char*, double>>& nums) {
        xb::dbSelectArea(std::string_view(alias));
        kx::ADDREC();
        for (const auto& [f, v] : texts) xb::fieldPut(f, xb::Value::str(v));
        for (const auto& [f, v] : nums) xb::fieldPut(f, xb::Value::num(v, 2));
        xb::dbCommit();
        kx::UN_LOCK();
    }
    struct Note {
        int notes = 0;
        double total = 0;
        std::vector<std::string> lines;
    };
    // The live notes of the bill and their scheme lines ("kind amount account").
    static Note note() {
        Note n;
        xb::dbSelectArea(std::string_view("cbtemp"));
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (!xb::deleted() && kx::ftext("BBN") == kBill) ++n.notes, n.total += kx::fnum("BTOT");
        xb::dbSelectArea(std::string_view("cbills"));
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (!xb::deleted() && kx::ftext("BBN") == kBill)
                n.lines.push_back(kx::ftextTrim("SCHT") + " " + xb::alltrim(xb::strNum(kx::fnum("SCHA"), 13, 2)) + " " +
                                  kx::ftextTrim("SCHH"));
        return n;
    }
};

}  // namespace creditstest
