// The fixture of the purchase entry screen tests: the demo firm with its purchase table set, every
// right of the user (the demo's supplier C0001 buys at cost price), purchases typed through the module
// as the menu calls it, the screens recorded at every key.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "billing/saving.h"
#include "billing/tablesets.h"
#include "core/dates_text.h"
#include "core/fields.h"
#include "core/locking.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/runstate_main.h"
#include "core/taxheads.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "sales/procs.h"
#include "sales/purchase.h"
#include "support/demo_firm.h"
#include "support/tables.h"
#include "ui/procs.h"
#include "ui_fixture.h"

namespace kxtest {

// Every pending document (challan) of the bill table made a credit one ("btemp" for sales,
// "pbtemp" for purchases), so that a case starts with none to pick.
inline void noPendingDocuments(const char* table) {
    xb::dbSelectArea(table);
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
        if (kx::ftextTrim("BCE1") == "1") {
            kx::RECLOCK();
            xb::fieldPut("BCE1", xb::Value::str(" "));
            xb::dbCommit();
            kx::UN_LOCK();
        }
}

class PurchaseScreen : public DemoFirm {
protected:
    ScreenHarness h{{.onEmpty = xb::HeadlessTerminal::OnEmpty::Throw}};
    KeyRecorder rec{h.term()};
    std::string day;

    void SetUp() override {
        DemoFirm::SetUp();
        if (HasFatalFailure()) return;
        kx::registerUiProcs();
        kx::registerSalesProcs();
        kx::rs::F_GSTSYS.set(xb::Value::str("1"));
        kx::rs::MVL.set(xb::Value::str("A"));
        kx::rs::M_RO.set(xb::Value::str(" "));
        kx::rs::MUCODE.set(xb::Value::str("0"));
        for (const xb::Var* v : {&kx::rs::Z_ADD, &kx::rs::Z_DEL, &kx::rs::Z_CHG, &kx::rs::Z_PRN, &kx::rs::Z_COST,
                                 &kx::rs::Z_STK, &kx::rs::Z_PROF, &kx::rs::Z_RATE, &kx::rs::Z_ITM})
            v->set(xb::Value::str("Y"));
        day = xb::dateToDtos(xb::today());
        std::string why;
        ASSERT_TRUE(kx::openPurchaseTables(&why)) << why;
        kx::indexBillTables();
    }
    // Reopens the set after the module closed every table.
    void reopen() {
        kx::openPurchaseTables();
        kx::indexBillTables();
    }
    static void setAccount(const std::string& code, const char* field, const std::string& value) {
        xb::dbSelectArea("master");
        kx::SETORDER("MCE");
        ASSERT_TRUE(xb::dbSeek(xb::Value::str(code), 0)) << code;
        kx::RECLOCK();
        xb::fieldPut(field, xb::Value::str(value));
        xb::dbCommit();
        kx::UN_LOCK();
    }
    static double balance(const std::string& account) {
        xb::dbSelectArea("master");
        kx::SETORDER("MCE");
        return xb::dbSeek(xb::Value::str(account), 0) ? kx::fnum("MCB") : 0;
    }
    // The header answers of a new purchase up to the grid: date, document, reverse charge,
    // payment (pay: the keys of the payment picker), series, number, supplier, invoice series,
    // number, date, due date, state.
    static std::vector<Answer> header(const std::string& supplier, const std::string& invoice,
                                      const std::string& pay = "{Enter}") {
        return {{"date, document, reverse charge", "{Enter}{Enter}{Enter}"},
                {"payment", pay},
                {"series, entry number", "{Enter}{Enter}"},
                {"supplier: five characters fill the field", supplier},
                {"invoice series", "{Enter}"},
                {"invoice number", invoice + "{Enter}"},
                {"invoice date, due date, state", "{Enter}{Enter}{Enter}"}};
    }
    // One line: item (five characters), purchase account kept, quantity, rate kept, no discount.
    static std::vector<Answer> line(const std::string& item, const std::string& qty) {
        return {{"grid: a new item", "{Home}{Enter}"},
                {"item", item},
                {"purchase account, quantity", "{Enter}" + qty + "{Enter}"},
                {"rate, discount", "{Enter}{Enter}"}};
    }
    // The answers of a new purchase of one line 2 x 00004 with supplier invoice invoice, up to
    // the grid's F4 (a repeated invoice then asks its question, answered by repeat).
    static std::vector<Answer> newPurchase(const std::string& invoice, const std::string& repeat = {}) {
        std::vector<Answer> s = {{"list: a new purchase", "{Home}{Enter}"}};
        for (auto& a : header("C0001", invoice)) {
            if (!repeat.empty() && a.label == std::string("invoice date, due date, state"))
                s.push_back({"repeated invoice", repeat});
            s.push_back(a);
        }
        for (auto& a : line("00004", "2")) s.push_back(a);
        s.push_back({"grid: F4 finishes", "{F4}"});
        return s;
    }
    static std::vector<Answer> module(std::vector<Answer> middle) {
        std::vector<Answer> s = {{"billing date", "{Enter}"}};
        for (auto& a : middle) s.push_back(a);
        s.push_back({"list", "{Esc}"});
        s.push_back({"billing date", "{Esc}"});
        return s;
    }
    // Runs the module through a script that starts at the billing date and ends leaving it.
    void runModule(std::vector<Answer> script) {
        EXPECT_TRUE(h.run(script, [] { kx::NPPRG1(); })) << h.stoppedAt() << "\n" << h.dump();
        EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt() << "\n" << h.dump();
        reopen();
    }
    bool shown(const std::string& text) const {
        for (const auto& s : rec.shots)
            for (const std::string& r : s.rows)
                if (r.find(text) != std::string::npos) return true;
        return false;
    }
    // The newest purchase key.
    static std::string lastKey() {
        std::string key;
        xb::dbSelectArea("pbtemp");
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (!xb::deleted() && kx::ftext("BBN").starts_with("z") && kx::ftext("BBN") > key) key = kx::ftext("BBN");
        return key;
    }
};

}  // namespace kxtest
