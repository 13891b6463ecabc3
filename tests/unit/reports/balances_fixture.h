// A small firm for the balance reports: the demo firm's accounts, totals and closing stock
// emptied and filled with a month of business (year from 1 April 2026).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "runtime/dbf/dbf.h"
#include "runtime/value/strings.h"
#include "support/demo_firm.h"
#include "support/tables.h"

namespace kxtest {

class SmallBooks : public DemoFirm {
protected:
    void SetUp() override {
        DemoFirm::SetUp();
        if (HasFatalFailure()) return;
        for (const char* t : {"master", "cash1", "cash2", "cstock"}) {
            // Emptied alone, then shared as the programs share it.
            ASSERT_TRUE(xb::dbUseArea(true, firm + "\\" + t, "EMPTY", 0)) << t;
            for (const auto& ix : tableIndexes(t)) xb::dbSetIndex(firm + "\\" + ix.first);
            ASSERT_TRUE(xb::dbZap()) << t;
            xb::dbCloseArea();
        }
        for (const char* t : {"master", "cash1", "cash2", "cstock", "area"}) open(t, xb::upper(t));
        account("K0001", "CAPITAL ACCOUNT", 50000);
        account("A0001", "BANK", -20000);
        account("00001", "STOCK", 0);
        account("S0001", "SHARMA TRADERS", 0, "JAIPUR");
        account("C0001", "GUPTA SUPPLIERS", 0, "DELHI");
        account("G0002", "SALES 18%", 0);
        account("G0004", "PURCHASE 18%", 0);
        account("T0002", "CGST", 0);
        account("T0003", "SGST", 0);
        account("E0001", "FREIGHT", 0);
        stock("00001", "20260331", 30000);
        // 10/04 a sale of 10,000.00 + CGST 900.00 + SGST 900.00 to S0001.
        post("20260410", "S0001", 11800, 0);
        post("20260410", "G0002", 0, 10000);
        post("20260410", "G0002", 0, 10000, '4');
        post("20260410", "T0002", 0, 900);
        post("20260410", "T0003", 0, 900);
        // 15/04 a purchase of 6,000.00 + CGST 540.00 + SGST 540.00 from C0001.
        post("20260415", "C0001", 0, 7080);
        post("20260415", "G0004", 6000, 0);
        post("20260415", "G0004", 6000, 0, '3');
        post("20260415", "T0002", 540, 0);
        post("20260415", "T0003", 540, 0);
        post("20260420", "S0001", 0, 5000);  // receipt into the bank
        post("20260420", "A0001", 5000, 0);
        post("20260425", "C0001", 3000, 0);  // payment from the bank
        post("20260425", "A0001", 0, 3000);
        post("20260430", "E0001", 500, 0);  // freight paid from the bank
        post("20260430", "A0001", 0, 500);
    }

    static void put(const char* alias, std::initializer_list<std::pair<const char*, xb::Value>> values) {
        xb::dbSelectArea(std::string_view(alias));
        ASSERT_TRUE(xb::dbAppend()) << alias;
        for (const auto& [f, v] : values) ASSERT_TRUE(xb::fieldPut(f, v)) << alias << "->" << f;
        xb::dbCommit();
        xb::dbUnlock();
    }
    static void account(const char* code, const char* name, double opening, const char* city = "") {
        put("MASTER", {{"MCE", xb::Value::str(code)},
                       {"MNE", xb::Value::str(name)},
                       {"CA2", xb::Value::str(city)},
                       {"MOB", xb::Value::num(opening, 2)},
                       {"MCB", xb::Value::num(opening, 2)}});
    }
    // Sets a field of an account.
    static void set(const char* code, const char* field, xb::Value v) {
        xb::dbSelectArea(std::string_view("MASTER"));
        xb::dbSetOrder(1);
        ASSERT_TRUE(xb::dbSeek(xb::Value::str(code), 0)) << code;
        ASSERT_TRUE(xb::dbRLock());
        xb::fieldPut(field, v);
        xb::dbCommit();
        xb::dbUnlock();
    }
    // A posting as the day and month totals hold it.
    static void post(const char* date, const char* account, double debit, double credit, char kind = '0') {
        const std::string d(date);
        for (const char* alias : {"CASH1", "CASH2"}) {
            const bool day = std::string_view(alias) == "CASH1";
            put(alias, {{"CTE", xb::Value::str(std::string(1, kind))},
                        {"CDE", xb::Value::str(account)},
                        {"DTE", xb::Value::str(day ? d : d.substr(0, 6))},
                        {"DRAT", xb::Value::num(debit, 2)},
                        {"CRAT", xb::Value::num(credit, 2)}});
        }
    }
    // The stock head's closing value on the day (a debit).
    static void stock(const char* head, const char* date, double value) {
        put("CSTOCK", {{"CTE", xb::Value::str("1")},
                       {"IIC", xb::Value::str("00000")},
                       {"ISH", xb::Value::str(head)},
                       {"DTE", xb::Value::str(date)},
                       {"AMT", xb::Value::num(value, 2)}});
    }
    // Code-book row of an account group: its name and type.
    static void group(char cls, const char* name, const char* type) {
        xb::dbSelectArea(std::string_view("sysfirm"));
        xb::dbSetOrder(1);
        const std::string vn = std::string("g") + cls;
        if (!xb::dbSeek(xb::Value::str(vn), 0)) {
            ASSERT_TRUE(xb::dbAppend());
            xb::fieldPut("VN", xb::Value::str(vn));
        } else {
            ASSERT_TRUE(xb::dbRLock());
        }
        xb::fieldPut("VV", xb::Value::str(name));
        xb::fieldPut("CH1", xb::Value::str(type));
        xb::dbCommit();
        xb::dbUnlock();
    }
};

}  // namespace kxtest
