// The small firm of the balance reports with its capital split between two partners and one item
// in stock: WIDGET, 250 opening at 120.00 on 1 April 2026, 40 sold at 250.00 on 10 April and 40
// bought at 150.00 on 15 April.
#pragma once

#include <string>

#include "balances_fixture.h"
#include "core/locking.h"
#include "core/runstate_firm.h"
#include "runtime/dbf/dbf.h"

namespace kxtest {

class FinalBooks : public SmallBooks {
protected:
    void SetUp() override {
        SmallBooks::SetUp();
        if (HasFatalFailure()) return;
        kx::rs::XVN.set(xb::Value::str("cA"));  // the firm row's key, as the firm opening leaves it
        for (const char* t :
             {"product", "godown", "stock1", "stock2", "stock4", "bills", "pbills", "btemp", "pbtemp", "bprod"}) {
            ASSERT_TRUE(xb::dbUseArea(true, firm + "\\" + t, "EMPTY", 0)) << t;
            for (const auto& ix : tableIndexes(t)) xb::dbSetIndex(firm + "\\" + ix.first);
            ASSERT_TRUE(xb::dbZap()) << t;
            xb::dbCloseArea();
        }
        for (const char* t : {"product", "godown", "stock1", "stock2", "stock4", "bills", "pbills", "btemp", "pbtemp"})
            open(t, xb::upper(t));
        // The capital of the small firm, split between two partners.
        drop("K0001");
        account("20001", "RAVI CAPITAL A/C", 30000);
        set("20001", "MTR", xb::Value::num(60, 2));
        account("20002", "MEENA CAPITAL A/C", 20000);
        set("20002", "MTR", xb::Value::num(40, 2));
        // The goods heads feed the stock head 00001.
        set("G0002", "CA2", xb::Value::str(std::string(11, ' ') + "00001"));
        set("G0004", "CA2", xb::Value::str(std::string(11, ' ') + "00001"));
        groups({{'2', "CAPITAL", "2", ""},
                {'G', "GOODS", "0", ""},
                {'E', "EXPENSES", "1", ""},
                {'S', "SUNDRY DEBTORS", "3", "1"},
                {'C', "SUNDRY CREDITORS", "3", "1"},
                {'A', "CASH & BANK", "2", "1"},
                {'T', "DUTIES & TAXES", "2", "0"}});
        put("PRODUCT", {{"IIC", xb::Value::str("00001")},
                        {"IIN", xb::Value::str("WIDGET")},
                        {"RTDC", xb::Value::num(2)},
                        {"IPE2", xb::Value::num(115, 2)}});
        // The opening stock voucher of 1 April.
        put("GODOWN", {{"GVR", xb::Value::str("s000001")},
                       {"GDE", xb::Value::str("20260401")},
                       {"GSH", xb::Value::str("00001")},
                       {"GPC", xb::Value::str("00001")},
                       {"GQY", xb::Value::num(250, 3)},
                       {"GAF", xb::Value::str("0")},
                       {"GOC", xb::Value::str("N")},
                       {"GPE", xb::Value::num(120, 4)}});
        itemTotals('1', "00001", "00001", "20260401", 250);
        // The sale of 10 April and the purchase of 15 April, saved as bills.
        put("BTEMP", {{"BBN", xb::Value::str("0000001")}, {"BDE", xb::Value::str("20260410")}});
        line("BILLS", "0000001", "20260410", "G0002", 40, 10000);
        itemTotals('0', "00001", "G0002", "20260410", -40);
        put("PBTEMP", {{"BBN", xb::Value::str("0000001")}, {"BDE", xb::Value::str("20260415")}});
        line("PBILLS", "0000001", "20260415", "G0004", 40, 6000);
        itemTotals('0', "00001", "G0004", "20260415", 40);
    }

    struct GroupRow {
        char cls;
        const char* name;
        const char* type;
        const char* ch2;
    };
    static void groups(std::initializer_list<GroupRow> rows) {
        for (const GroupRow& g : rows) {
            group(g.cls, g.name, g.type);
            xb::dbSelectArea(std::string_view("sysfirm"));
            ASSERT_TRUE(xb::dbRLock());
            xb::fieldPut("CH2", xb::Value::str(g.ch2));
            xb::dbCommit();
            xb::dbUnlock();
        }
    }
    static void drop(const char* code) {
        xb::dbSelectArea(std::string_view("MASTER"));
        xb::dbSetOrder(1);
        if (!xb::dbSeek(xb::Value::str(code), 0)) return;
        ASSERT_TRUE(xb::dbRLock());
        xb::dbDelete();
        xb::dbCommit();
        xb::dbUnlock();
    }
    // A bill line of the item 00001.
    static void line(const char* alias, const char* bill, const char* date, const char* goods, double qty,
                     double amount) {
        put(alias, {{"BBN", xb::Value::str(bill)},
                    {"ENT", xb::Value::str("001")},
                    {"BIC", xb::Value::str("00001")},
                    {"BGC", xb::Value::str(goods)},
                    {"BDE", xb::Value::str(date)},
                    {"BQY", xb::Value::num(qty, 3)},
                    {"BAT", xb::Value::num(amount, 2)}});
    }
    // An item's day and month totals: a positive quantity in, a negative one out.
    static void itemTotals(char kind, const char* item, const char* account, const char* date, double qty) {
        const std::string d(date);
        for (const char* alias : {"STOCK1", "STOCK2"}) {
            const bool day = std::string_view(alias) == "STOCK1";
            put(alias, {{"CTE", xb::Value::str(std::string(1, kind))},
                        {"CDE", xb::Value::str(item)},
                        {"CDE1", xb::Value::str(account)},
                        {"DTE", xb::Value::str(day ? d : d.substr(0, 6))},
                        {"CRAT", xb::Value::num(qty > 0 ? qty : 0, 3)},
                        {"DRAT", xb::Value::num(qty < 0 ? -qty : 0, 3)}});
        }
    }
    // A field of the item 00001 or of the account.
    static std::string text(const char* alias, const char* key, const char* field) {
        xb::dbSelectArea(std::string_view(alias));
        xb::dbSetOrder(1);
        if (!xb::dbSeek(xb::Value::str(key), 0)) return "<none>";
        return xb::fieldGet(field).isStr() ? xb::fieldGet(field).s() : std::string();
    }
    static double number(const char* alias, const char* key, const char* field) {
        xb::dbSelectArea(std::string_view(alias));
        xb::dbSetOrder(1);
        if (!xb::dbSeek(xb::Value::str(key), 0)) return -1;
        return xb::fieldGet(field).n();
    }
};

}  // namespace kxtest
