// A small firm of pending bills: S0001 with three credit bills settled in part, C0001 with a
// credit opening; the firm's bill, settlement, posting and party tables emptied first.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/dates_text.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "print/section.h"
#include "reports/pending.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "support/demo_firm.h"
#include "support/tables.h"

namespace kxtest {

using xb::Value;

// Gives the text of the date daysBack days before today, through dateToDtos. Every fixture date is
// counted back from today, so the bills keep the same ages on any run day.
inline std::string ymd(int daysBack) { return xb::dateToDtos(xb::today() - daysBack); }

// S0001 SHARMA TRADERS with credit bills A-1 (10,000.00, T-60), A-2 (5,000.00, T-20) and A-3
// (3,000.00, T-5); receipts 2,000.00 against A-2 on T-10 and 3,000.00 against A-3 on T-3;
// C0001 opening at 4,080.00 Cr.
class PendingBills : public kxtest::DemoFirm {
protected:
    // Each table is emptied with its indexes open, so that the zap empties them too. The table is
    // then reopened under its upper-case alias. The ledger posting mirrors the bills and receipts:
    // 18,000.00 billed and 5,000.00 received leaves 13,000.00 Dr. A-3 is fully settled and A-2 has
    // 3,000.00 left.
    void SetUp() override {
        DemoFirm::SetUp();
        if (HasFatalFailure()) return;
        ::unsetenv("intr_d");
        for (const char* t : {"master", "cash1", "cash2", "btemp", "pbtemp", "bpaid", "trans", "customer"}) {
            ASSERT_TRUE(xb::dbUseArea(true, firm + "\\" + t, "EMPTY", 0)) << t;
            for (const auto& ix : kxtest::tableIndexes(t)) xb::dbSetIndex(firm + "\\" + ix.first);
            ASSERT_TRUE(xb::dbZap()) << t;
            xb::dbCloseArea();
        }
        for (const char* t : {"master", "cash1", "cash2", "btemp", "pbtemp", "bpaid", "trans", "customer"})
            open(t, xb::upper(t));
        account("S0001", "SHARMA TRADERS", 0, "JAIPUR");
        account("C0001", "GUPTA SUPPLIERS", 4080, "DELHI");
        account("H0001", "RAM AGENT", 0, "AJMER");
        bill("BTEMP", "0000001", 1, 60, 10000);
        bill("BTEMP", "0000002", 2, 20, 5000);
        bill("BTEMP", "0000003", 3, 5, 3000);
        receipt("T0000001", 10, "0000002", 2000);
        receipt("T0000002", 3, "0000003", 3000);
        post(ymd(0), "S0001", 18000, 5000);
    }
    // intr_d is cleared here as well as in SetUp, so no later test starts with it set.
    void TearDown() override {
        ::unsetenv("intr_d");
        DemoFirm::TearDown();
    }

    // Appends one record to the named area and fills only the listed fields.
    static void put(const char* alias, std::initializer_list<std::pair<const char*, Value>> values) {
        xb::dbSelectArea(std::string_view(alias));
        ASSERT_TRUE(xb::dbAppend()) << alias;
        for (const auto& [f, v] : values) xb::fieldPut(f, v);
        xb::dbCommit();
        xb::dbUnlock();
    }
    // MOB and MCB both get the same amount. A positive amount reads as credit (C0001 shows
    // 4,080.00 Cr) and a negative one as debit.
    static void account(const char* code, const char* name, double opening, const char* city) {
        put("MASTER", {{"MCE", Value::str(code)},
                       {"MNE", Value::str(name)},
                       {"CA2", Value::str(city)},
                       {"MOB", Value::num(opening, 2)},
                       {"MCB", Value::num(opening, 2)}});
    }
    // The bill shows as BTI, a dash and BNK, as in A-1. The party defaults to S0001.
    static void bill(const char* alias, const char* key, double number, int daysBack, double total,
                     const char* party = "S0001") {
        put(alias, {{"BBN", Value::str(key)},
                    {"BTI", Value::str("A")},
                    {"BNK", Value::num(number, 0)},
                    {"BDE", Value::str(ymd(daysBack))},
                    {"BSC", Value::str(party)},
                    {"BCE", Value::str("0")},
                    {"BTOT", Value::num(total, 2)}});
    }
    // A receipt voucher line of the party settled against the bill.
    static void receipt(const char* voucher, int daysBack, const char* billKey, double amount, const char* code = "A") {
        // The voucher line is always written for S0001, whatever bill it settles.
        put("TRANS", {{"TVR", Value::str(voucher)},
                      {"ENT", Value::str("001")},
                      {"TDE", Value::str(ymd(daysBack))},
                      {"TCE", Value::str("S0001")},
                      {"TAT", Value::num(amount, 2)}});
        // BPAID ties the voucher, as its reference, to the bill. The default code "A" matches the
        // BTI given to the bills.
        settle(code, billKey, voucher, amount);
    }
    static void settle(const char* code, const char* billKey, const std::string& reference, double amount) {
        put("BPAID", {{"BILLCODE", Value::str(code)},
                      {"BBN", Value::str(billKey)},
                      {"TVR", Value::str(reference)},
                      {"ENT", Value::str("001")},
                      {"TAT", Value::num(amount, 2)}});
    }
    // The same amounts are written twice: to CASH1 with the full date, and to CASH2 with only the
    // first six characters of it.
    static void post(const std::string& date, const char* account, double debit, double credit) {
        for (const char* alias : {"CASH1", "CASH2"}) {
            const bool day = std::string_view(alias) == "CASH1";
            put(alias, {{"CTE", Value::str("0")},
                        {"CDE", Value::str(account)},
                        {"DTE", Value::str(day ? date : date.substr(0, 6))},
                        {"DRAT", Value::num(debit, 2)},
                        {"CRAT", Value::num(credit, 2)}});
        }
    }
    // Searches in natural order (order 0) for the first record whose trimmed BBN matches the key.
    // If it reaches end of file, the key is missing and the test stops. The record is locked
    // before the field is written.
    static void setField(const char* alias, const char* key, const char* field, Value v) {
        xb::dbSelectArea(std::string_view(alias));
        xb::dbSetOrder(0);
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (xb::rtrim(xb::fieldGet("BBN").s()) == key) break;
        ASSERT_FALSE(xb::eof()) << key;
        ASSERT_TRUE(xb::dbRLock());
        xb::fieldPut(field, v);
        xb::dbCommit();
        xb::dbUnlock();
    }

    // The run state of printing to a disk file of the tree (drive C:), on a plain printer.
    void startDiskPrinting() {
        ::setenv("KX_DRIVE_C", root.c_str(), 1);
        // The print state is declared before the printer type and control are set on it.
        kx::declarePrintRunState();
        kx::ENG();
        kx::rs::PRNTYPE.set(Value::str("0"));
        kx::rs::PCONTROL.set(Value::str("1"));
    }

    // Covers two years back up to today. The credit cut-off is lastCrBack days back, the due date
    // equals the last date, and the firm is A.
    static kx::pending::Options options(int lastCrBack = 0) {
        kx::pending::Options o;
        o.start = ymd(730);
        o.last = ymd(0);
        o.lastCr = ymd(lastCrBack);
        o.due = o.last;
        o.today = xb::today();
        o.firm = "A";
        return o;
    }
};

}  // namespace kxtest
