// The stock-voucher set on the demo firm: godown with its orders, the item tables, the totals,
// the lot tables and the node's work tables trans2, tpacking and tbpaid2; helpers that key
// voucher lines and lot rows and post them.
#pragma once

#include <string>

#include "accounts/fifo.h"
#include "accounts/godown.h"
#include "accounts/lots.h"
#include "core/libstate.h"
#include "core/runstate_firm.h"
#include "vouchers_fixture.h"

namespace kxtest {

class StockSet : public VoucherSet {
protected:
    std::string yearStart;
    void SetUp() override {
        VoucherSet::SetUp();
        if (HasFatalFailure()) return;
        openStockTables(firm);
        kx::dropFifo();
        stockVoucher(day);
        const xb::Value d1 = kx::rs::DATE1.value();
        yearStart = d1.isDate() ? xb::dateToDtos(d1.j()) : day;
    }
    void TearDown() override {
        kx::dropFifo();
        VoucherSet::TearDown();
    }

    // The firm tables of stock vouchers and the node's lot work table (the voucher set open).
    void openStockTables(const std::string& workFolder) {
        for (const char* t : {"godown", "product", "stock1", "stock2", "packing", "sysfirm", "pbills", "pbtemp",
                              "bills", "cstock", "area1"})
            if (xb::areaOf(t) == 0) open(t);
        openBuffer(workFolder, "tpacking");
    }
    // A new stock voucher of series A dated date, number 1 proposed.
    static void stockVoucher(const std::string& date, const char* mode = "N") {
        voucher(mode, date);
        kx::rs::MVNO.set(xb::Value::num(1));
    }
    static void emptyStockBuffer() {
        for (const char* t : {"trans2", "tpacking", "tbpaid2"}) {
            xb::dbSelectArea(std::string_view(t));
            xb::dbZap();
        }
    }
    // A line of the stock buffer: activity, movement, item, stock head, quantity, rate.
    static uint32_t stockLine(const char* activity, const char* movement, const char* item, double qty, double rate = 0,
                              const char* head = "00001", Fields more = {}) {
        Fields f = {{"TTE", xb::Value::str(activity)},    {"DDT", xb::Value::str(movement)},
                    {"DIC", xb::Value::str(item)},        {"TCE", xb::Value::str(head)},
                    {"DQY", xb::Value::num(qty)},         {"GPE", xb::Value::num(rate)},
                    {"DES", xb::Value::str("BY VOUCHER")}};
        f.insert(f.end(), more.begin(), more.end());
        return add("trans2", f);
    }
    // A lot row of buffer line rect in tpacking: a receipt (description) or an issue (lot number).
    static void lotRow(uint32_t rect, const char* act, double qty, const char* item, const char* lotOrText,
                       double pcs = 0) {
        Fields f = {{"RECT", xb::Value::num(rect)},
                    {"ACT", xb::Value::str(act)},
                    {"IIC", xb::Value::str(item)},
                    {"IQY", xb::Value::num(qty)},
                    {"PCS", xb::Value::num(pcs)}};
        if (std::string(act) == "I")
            f.emplace_back("LOTNO", xb::Value::str(lotOrText));
        else
            f.emplace_back("LOTDS", xb::Value::str(lotOrText));
        add("tpacking", f);
    }
    // Posts the buffer as a new voucher (TGOD); the refusal, "" when posted. The buffer is emptied.
    static std::string post(bool keep = false) {
        const std::string why = kx::TGOD();
        if (!keep) emptyStockBuffer();
        return why;
    }
    // Sets a field of an item.
    static void setItem(const char* item, const char* field, const xb::Value& v) {
        const int here = xb::currentArea();
        xb::dbSelectArea(std::string_view("product"));
        xb::dbSetOrder(1);
        ASSERT_TRUE(xb::dbSeek(xb::Value::str(item), 0)) << item;
        kx::RECLOCK();
        xb::fieldPut(field, v);
        xb::dbCommit();
        kx::UN_LOCK();
        xb::dbSelectArea(here);
    }
    // Net quantity (credits less debits) of the item's rows of a kind in stock1 or stock2.
    static double stockOf(const char* alias, const std::string& kind, const std::string& item,
                          const std::string& head = "00001") {
        double q = 0;
        for (const Seen& s : all(alias))
            if (!s.deleted && s.text("CTE") == kind && s.text("CDE") == item && s.text("CDE1") == head)
                q += s.num("CRAT") - s.num("DRAT");
        return q;
    }
    static std::vector<Seen> live(const char* alias) {
        std::vector<Seen> out;
        for (Seen& s : all(alias))
            if (!s.deleted) out.push_back(std::move(s));
        return out;
    }
};

}  // namespace kxtest
