// The party of the ledger tests: PARTY P (P0001) with an opening of 15,000.00 Dr, two bills, a
// cash receipt of 20,000.00 and a credit note in April 2024, and their day and month totals.
#pragma once

#include <gtest/gtest.h>

#include "runtime/dbf/dbf.h"
#include "runtime/vars/memvar.h"
#include "select/procs.h"
#include "unit/core/tax/tax_fixture.h"

namespace ledgertest {

using xb::Value;

// Builds the ledger fixture on TaxTest. It registers the select procs, sets DATE2 to 31 Mar 2025,
// and sets the DENTRY and REFLAG memvars. It then fills the btemp bills, one trans line, the day
// totals in cash1 and the month totals in cash2.
class PartyLedger : public taxtest::TaxTest {
protected:
    void SetUp() override {
        TaxTest::SetUp();
        kx::registerSelectProcs();
        xb::assignMemvar("DATE2", Value::date(xb::dateEncode(2025, 3, 31)));
        set("DENTRY", "");
        set("REFLAG", "x");
        account("ACASH", "*CASH IN HAND");
        // -15000 stands for the 15,000.00 Dr opening, so a negative balance here is a debit.
        account("P0001", "PARTY P", -15000);
        account("P0002", "PARTY Q", 0);
        makeTable("nara");
        makeTable("btemp");
        makeTable("pbtemp");
        bill("0000001", "A", 101, "20240410", 11800, "0");
        // Only this bill has something still open: 2000 of its 5900.
        bill("0000002", "A", 102, "20240420", 5900, "1", 2000);
        // A credit note is a bill with a negative total and BTE "2".
        bill("0000003", "A", 103, "20240428", -1180, "2");  // credit note
        makeTable("trans");
        // The cash receipt of 20000 takes the line defaults: dated 20240425, TTE "0", TTE1 "1",
        // series A, number 1.
        line("T0000001", "001", "P0001", 20000);
        makeTable("cash1");
        // Bills go into DRAT; the receipt and the credit note go into CRAT.
        total("P0001", "20240410", 0, 11800);
        total("P0001", "20240420", 0, 5900);
        total("P0001", "20240425", 20000, 0);
        total("P0001", "20240428", 1180, 0);
        makeTable("cash2");
        // The April month row adds up the day rows: credits 20000 + 1180 = 21180, debits 11800 +
        // 5900 = 17700.
        total("P0001", "202404", 21180, 17700);
    }
    // A credit bill of P0001 with its settlement status and what is still open.
    static void bill(const char* bbn, const char* series, int no, const char* date, double tot, const char* bte,
                     double open = 0) {
        sel("btemp");
        addRow({{"BBN", Value::str(bbn)},
                {"BTI", Value::str(series)},
                {"BNK", Value::num(no)},
                {"BDE", Value::str(date)},
                {"BSC", Value::str("P0001")},
                {"BCE", Value::str("0")},
                {"BTOT", Value::num(tot, 2)},
                {"BTE", Value::str(bte)},
                {"BTOT1", Value::num(open, 2)}});
    }
    // Every parameter after tat has a default, so a plain receipt needs only the key, the entry,
    // the account and the amount.
    static void line(const char* tvr, const char* ent, const char* acct, double tat, const char* date = "20240425",
                     const char* tte = "0", const char* tte1 = "1", const char* series = "A", double number = 1) {
        sel("trans");
        addRow({{"TVR", Value::str(tvr)},
                {"ENT", Value::str(ent)},
                {"TCE", Value::str(acct)},
                {"TDE", Value::str(date)},
                {"TTE", Value::str(tte)},
                {"TTE1", Value::str(tte1)},
                {"TAT", Value::num(tat, 2)},
                {"VTYPE", Value::str(series)},
                {"VNO", Value::num(number)}});
    }
    // total does not select a table; it appends to the current one. Callers must select cash1 or
    // cash2 first, as SetUp does with makeTable.
    static void total(const char* acct, const char* dte, double cr, double dr, double cr1 = 0, double dr1 = 0) {
        addRow({{"CTE", Value::str("0")},
                {"CDE", Value::str(acct)},
                {"DTE", Value::str(dte)},
                {"CRAT", Value::num(cr, 2)},
                {"DRAT", Value::num(dr, 2)},
                {"ACRAT1", Value::num(cr1, 2)},
                {"ADRAT1", Value::num(dr1, 2)}});
    }
};

}  // namespace ledgertest
