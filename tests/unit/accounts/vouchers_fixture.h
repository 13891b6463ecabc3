// The voucher set on the demo firm: trans with the voucher-entry orders, the buffer trans2 and the
// settlement work tables of the node, master, the totals, narrations, settlements and bill headers.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "accounts/vouchers.h"
#include "core/fields.h"
#include "core/locking.h"
#include "core/runstate_main.h"
#include "runtime/dbf/dbf.h"
#include "runtime/sys/paths.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "support/demo_firm.h"
#include "support/tables.h"

namespace kxtest {

using Fields = std::vector<std::pair<std::string, xb::Value>>;

// A row of a table as the checks read it, deleted rows included.
struct Seen {
    uint32_t rec = 0;
    bool deleted = false;
    Fields fields;
    std::string text(const std::string& f) const {
        for (const auto& [n, v] : fields)
            if (n == f) return v.isStr() ? v.s() : std::string();
        return {};
    }
    double num(const std::string& f) const {
        for (const auto& [n, v] : fields)
            if (n == f) return v.isNum() ? v.n() : 0;
        return 0;
    }
};

class VoucherSet : public DemoFirm {
protected:
    std::string day;
    void SetUp() override {
        DemoFirm::SetUp();
        if (HasFatalFailure()) return;
        openVoucherSet(firm);
        day = xb::dateToDtos(xb::today());
        voucher("n", day);
        kx::rs::ABANK.set(xb::Value::array({xb::Value::str("A0001")}));
    }

    // The tables of the voucher set; the node's work tables in workFolder (made there when
    // missing).
    void openVoucherSet(const std::string& workFolder) {
        open("trans");  // tde1, tvr, tce, tde0, tte1, tvno, rno
        for (const char* t : {"master", "cash1", "cash2", "nara", "bpaid", "btemp", "pbtemp"}) open(t);
        for (const char* t : {"trans2", "tbpaid", "tbpaid2"}) openBuffer(workFolder, t);
    }
    // A work table of the node, opened for this node alone.
    static void openBuffer(const std::string& folder, const std::string& table) {
        const std::string file = folder + "\\" + table;
        if (!std::filesystem::exists(xb::hostPath(file + ".dbf"))) {
            createTable(folder, table, tableFields(table), {});
            xb::dbCloseArea();
        }
        ASSERT_TRUE(xb::dbUseArea(true, file, table, 0)) << table;
        xb::dbZap();
    }

    // The voucher in hand: entry mode, date, series and kind.
    static void voucher(const char* mode, const std::string& date, const char* series = "A", const char* kind = "0") {
        kx::rs::XCW.setPublic(xb::Value::str(mode));
        kx::rs::XDT.setPublic(xb::Value::str(date));
        kx::rs::MTDE.setPublic(xb::Value::date(xb::dateFromDtos(date)));
        kx::rs::MVTYPE.setPublic(xb::Value::str(series));
        kx::rs::MTTE.setPublic(xb::Value::str(kind));
    }

    // Appends a row to the table under alias.
    static uint32_t add(const char* alias, const Fields& values, bool deleted = false) {
        const int here = xb::currentArea();
        xb::dbSelectArea(std::string_view(alias));
        EXPECT_TRUE(xb::dbAppend()) << alias;
        for (const auto& [f, v] : values) EXPECT_TRUE(xb::fieldPut(f, v)) << alias << "->" << f;
        if (deleted) xb::dbDelete();
        xb::dbCommit();
        xb::dbUnlock();
        const uint32_t r = xb::recNo();
        xb::dbSelectArea(here);
        return r;
    }
    // A line of the buffer.
    static uint32_t line(const char* tvr, const char* ent, const char* account, double amount, const char* text = "",
                         Fields more = {}) {
        Fields f = {{"TVR", xb::Value::str(tvr)},
                    {"ENT", xb::Value::str(ent)},
                    {"TCE", xb::Value::str(account)},
                    {"TAT", xb::Value::num(amount)},
                    {"DES", xb::Value::str(text)}};
        f.insert(f.end(), more.begin(), more.end());
        return add("trans2", f);
    }
    static void emptyBuffer() {
        for (const char* t : {"trans2", "tbpaid", "tbpaid2"}) {
            xb::dbSelectArea(std::string_view(t));
            xb::dbZap();
        }
    }

    // Every row of the table under alias, deleted ones too, in record order.
    static std::vector<Seen> all(const char* alias) {
        std::vector<Seen> out;
        const int here = xb::currentArea();
        xb::dbSelectArea(std::string_view(alias));
        kx::DeletedVisible show;
        for (uint32_t r = 1; r <= xb::lastRec(); ++r) {
            xb::dbGoTo(r);
            Seen s{r, xb::deleted(), {}};
            for (int i = 1; i <= xb::fieldCount(); ++i) s.fields.emplace_back(xb::fieldName(i), xb::fieldGet(i));
            out.push_back(std::move(s));
        }
        xb::dbSelectArea(here);
        return out;
    }
    // The live rows of alias whose field holds value (trailing blanks ignored).
    static std::vector<Seen> where(const char* alias, const std::string& field, const std::string& value) {
        std::vector<Seen> out;
        for (Seen& s : all(alias))
            if (!s.deleted && xb::rtrim(s.text(field)) == value) out.push_back(std::move(s));
        return out;
    }
    // The day (cash1) or month (cash2) row of kind + account.
    static std::vector<Seen> totals(const char* alias, const std::string& kindAccount) {
        std::vector<Seen> out;
        for (Seen& s : all(alias))
            if (!s.deleted && s.text("CTE") + s.text("CDE") == kindAccount) out.push_back(std::move(s));
        return out;
    }
    static double balance(const std::string& account) {
        const auto m = where("master", "MCE", account);
        return m.empty() ? 0 : m[0].num("MCB");
    }
};

}  // namespace kxtest
