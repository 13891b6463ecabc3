// A small firm for the books and the outstanding lists: the demo firm's accounts, bills, vouchers
// and totals emptied and refilled by the test (year from 1 April 2026, sale series "A", bank
// class "A").
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/narration.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/runstate_main.h"
#include "print/output.h"
#include "print/section.h"
#include "runtime/dbf/dbf.h"
#include "runtime/out/printer.h"
#include "runtime/term/headless.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "support/demo_firm.h"
#include "support/format_printing.h"
#include "support/tables.h"

namespace kxtest {

class BookFirm : public DemoFirm {
protected:
    void SetUp() override {
        DemoFirm::SetUp();
        if (HasFatalFailure()) return;
        for (const char* t :
             {"master", "cash1", "cash2", "trans", "btemp", "bills", "pbtemp", "pbills", "nara1", "nara"}) {
            ASSERT_TRUE(xb::dbUseArea(true, firm + "\\" + t, "EMPTY", 0)) << t;
            for (const auto& ix : tableIndexes(t)) xb::dbSetIndex(firm + "\\" + ix.first);
            ASSERT_TRUE(xb::dbZap()) << t;
            xb::dbCloseArea();
        }
        for (const char* t :
             {"master", "cash1", "cash2", "trans", "btemp", "bills", "pbtemp", "pbills", "nara1", "customer", "area"})
            open(t, xb::upper(t));
        kx::rs::M_BS.set(xb::Value::str("A"));
        kx::rs::CN10.set(xb::Value::str("N"));
        kx::rs::CCH3.set(xb::Value::str("0"));
        kx::rs::DENTRY.set(xb::Value::str(""));
        xb::Var("REFLAG").setPublic(xb::Value::str("x"));
    }

    static void put(const char* alias, const std::vector<std::pair<const char*, xb::Value>>& values) {
        xb::dbSelectArea(std::string_view(alias));
        ASSERT_TRUE(xb::dbAppend()) << alias;
        for (const auto& [f, v] : values) ASSERT_TRUE(xb::fieldPut(f, v)) << alias << "->" << f;
        xb::dbCommit();
        xb::dbUnlock();
    }
    static void account(const char* code, const char* name, double opening, const char* gp1 = "") {
        put("MASTER", {{"MCE", xb::Value::str(code)},
                       {"MNE", xb::Value::str(name)},
                       {"MOB", xb::Value::num(opening, 2)},
                       {"MCB", xb::Value::num(opening, 2)},
                       {"GP1", xb::Value::str(gp1)}});
    }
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
    static void post(const char* date, const char* account, double debit, double credit) {
        const std::string d(date);
        for (const char* alias : {"CASH1", "CASH2"}) {
            const bool day = std::string_view(alias) == "CASH1";
            put(alias, {{"CTE", xb::Value::str("0")},
                        {"CDE", xb::Value::str(account)},
                        {"DTE", xb::Value::str(day ? d : d.substr(0, 6))},
                        {"DRAT", xb::Value::num(debit, 2)},
                        {"CRAT", xb::Value::num(credit, 2)}});
        }
    }
    // A voucher line: amount credit-positive; kind "1" cash, "2" bank, " " journal.
    static void line(const char* tvr, const char* ent, const char* date, const char* account, double amount,
                     const char* kind, const char* series, double number, const char* narration = "") {
        put("TRANS", {{"TVR", xb::Value::str(tvr)},
                      {"ENT", xb::Value::str(ent)},
                      {"TDE", xb::Value::str(date)},
                      {"TCE", xb::Value::str(account)},
                      {"TAT", xb::Value::num(amount, 2)},
                      {"TTE1", xb::Value::str(kind)},
                      {"VTYPE", xb::Value::str(series)},
                      {"VNO", xb::Value::num(number, 0)}});
        if (*narration) kx::writeNarration(tvr, ent, narration);
        post(date, account, amount < 0 ? -amount : 0, amount > 0 ? amount : 0);
    }
    // A sale bill's header of series "A".
    static void saleHead(const char* key, double number, const char* date, const char* party, bool cash, double total) {
        put("BTEMP", {{"BBN", xb::Value::str(key)},
                      {"BTI", xb::Value::str("A")},
                      {"BNK", xb::Value::num(number, 0)},
                      {"BDE", xb::Value::str(date)},
                      {"BSC", xb::Value::str(party)},
                      {"BCE", xb::Value::str(cash ? "1" : "0")},
                      {"BTOT", xb::Value::num(total, 2)}});
    }
    // A line of a sale bill, with its two taxes when it has them.
    static void saleLine(const char* key, const char* ent, const char* date, const char* party, const char* goods,
                         double amount, double cgst = 0, double sgst = 0) {
        std::vector<std::pair<const char*, xb::Value>> fields = {
            {"BBN", xb::Value::str(key)},   {"ENT", xb::Value::str(ent)},   {"BDE", xb::Value::str(date)},
            {"BSC", xb::Value::str(party)}, {"BGC", xb::Value::str(goods)}, {"BAT", xb::Value::num(amount, 2)}};
        if (cgst != 0 || sgst != 0)
            fields.insert(fields.end(), {{"BTC", xb::Value::str("T0002")},
                                         {"BAX", xb::Value::num(cgst, 2)},
                                         {"BTC1", xb::Value::str("T0003")},
                                         {"BAX1", xb::Value::num(sgst, 2)}});
        put("BILLS", fields);
    }
    // A sale bill of series "A" with one line and its two taxes, posted to the totals.
    static void sale(const char* key, double number, const char* date, const char* party, bool cash, double amount,
                     double cgst, double sgst, double total = 0) {
        if (total == 0) total = amount + cgst + sgst;
        saleHead(key, number, date, party, cash, total);
        saleLine(key, "001", date, party, "G0002", amount, cgst, sgst);
        post(date, cash ? "ACASH" : party, total, 0);
        post(date, "G0002", 0, amount);
        post(date, "T0002", 0, cgst);
        post(date, "T0003", 0, sgst);
    }
    // The second firm: S0001 bills 700.00 on 21 April and 600.00 on 25 May and pays 300.00 on 10
    // May; S0002 a bill of 2,500.00 on 1 May; C0001 opens 4,080.00 Cr.
    static void partiesOfMay() {
        account("S0001", "SHARMA TRADERS", 0);
        account("S0002", "VERMA STORES", 0);
        account("C0001", "GUPTA SUPPLIERS", 4080);
        post("20260421", "S0001", 700, 0);
        post("20260525", "S0001", 600, 0);
        post("20260510", "S0001", 0, 300);
        post("20260501", "S0002", 2500, 0);
    }
    // The worked example: the opening, and on 10 April a cash sale, a credit sale, freight paid in
    // cash, a bank receipt and a journal.
    void workedExample() {
        account("ACASH", "CASH", -5000);
        account("A0001", "BANK", -20000, "1");
        account("S0001", "SHARMA TRADERS", 0);
        account("C0001", "GUPTA SUPPLIERS", 0);
        account("G0002", "SALES 18%", 0);
        account("T0002", "CGST", 0);
        account("T0003", "SGST", 0);
        account("E0001", "FREIGHT", 0);
        account("EZ100", "ROUND OFF", 0);
        sale("0000001", 1, "20260410", "S0001", true, 1000, 90, 90);
        sale("0000002", 2, "20260410", "S0001", false, 2000, 180, 180);
        line("00000001", "001", "20260410", "E0001", -500, "1", "C", 1, "Freight paid");
        post("20260410", "ACASH", 0, 500);
        line("00000002", "001", "20260410", "S0001", 1500, "2", "B", 1, "Cheque received");
        line("00000002", "002", "20260410", "A0001", -1500, "2", "B", 1);
        line("00000003", "001", "20260410", "S0001", -100, " ", "J", 1, "Rate difference");
        line("00000003", "002", "20260410", "C0001", 100, " ", "J", 1);
    }
};

// The same firm with a headless terminal and the print run state, printing to files of drive C:.
class PrintingFirm : public BookFirm {
protected:
    void SetUp() override {
        BookFirm::SetUp();
        if (HasFatalFailure()) return;
        term = std::make_unique<xb::HeadlessTerminal>();
        ::setenv("KX_DRIVE_C", root.c_str(), 1);
        open("crforms");
        open("chforms");
        open("cvforms");
        startFormatPrinting();
        kx::rs::PCONTROL.set(xb::Value::str("1"));
        kx::rs::MPRINTER.set(xb::Value::str("C:\\printer.out"));
    }
    void TearDown() override {
        endFormatPrinting();
        term.reset();
        BookFirm::TearDown();
    }
    // Prints through print to the disk file name (in drive C:) and gives back its lines.
    std::vector<std::string> printed(const std::string& name, const std::function<void()>& print) {
        kx::rs::SCN1.set(xb::Value::logic(true));
        kx::rs::MFNAME.set(xb::Value::str("C:\\" + name));
        kx::OPRINT("0");
        print();
        kx::OPRINT("1");
        std::vector<std::string> lines = printedLines(readBytes(root / xb::lower(name)));
        for (std::string& l : lines) l.erase(std::remove(l.begin(), l.end(), '\f'), l.end());
        return lines;
    }
    static const std::string* lineWith(const std::vector<std::string>& lines, const std::string& part) {
        for (const std::string& l : lines)
            if (l.find(part) != std::string::npos) return &l;
        return nullptr;
    }
    std::unique_ptr<xb::HeadlessTerminal> term;
};

}  // namespace kxtest
