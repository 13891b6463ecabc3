// The fixture of the sales entry screen tests: the demo firm with its sale table set, every right
// of the user, bills saved through the save routine, the screens recorded at every key.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "billing/saving.h"
#include "billing/tablesets.h"
#include "core/fields.h"
#include "core/folders.h"
#include "core/locking.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/runstate_main.h"
#include "masters/chargeheads.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "sales/driver.h"
#include "sales/lines.h"
#include "sales/procs.h"
#include "support/demo_firm.h"
#include "support/tables.h"
#include "ui/procs.h"
#include "ui_fixture.h"

namespace kxtest {

// A case of a table of a line's fields: the variables set for it, the answers after the item, what
// the stored line holds (texts, numbers) and a message shown on the way.
struct LineFieldCase {
    const char* name;
    std::vector<std::pair<const xb::Var*, const char*>> vars;
    std::vector<Answer> keys;
    std::vector<std::pair<const char*, std::string>> texts;
    std::vector<std::pair<const char*, double>> numbers;
    const char* message = "";
    bool copied = false;  // lines of another bill were copied in ("@")
};
// The answers a, then b.
inline std::vector<Answer> answersThen(std::vector<Answer> a, const std::vector<Answer>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class SalesScreen : public DemoFirm {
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
                                 &kx::rs::Z_STK, &kx::rs::Z_PROF})
            v->set(xb::Value::str("Y"));
        day = xb::dateToDtos(xb::today());
        std::string why;
        ASSERT_TRUE(kx::openSaleTables(&why)) << why;
        kx::indexBillTables();
    }
    // Saves a bill of party with one line per (item, quantity, rate) on G0002; terms "0" credit,
    // "1" cash, "2" pending. Returns its key.
    std::string saveBill(const std::string& party, const std::string& terms,
                         const std::vector<std::tuple<const char*, double, double>>& lines) {
        startBill(party, terms);
        for (const char* t : {"tbill", "nara3"}) {
            xb::dbSelectArea(std::string_view(t));
            xb::dbZap();
        }
        int ent = 0;
        for (const auto& [item, qty, rate] : lines)
            workLine("", xb::padl(std::to_string(++ent), 3, '0'), item, qty, rate);
        EXPECT_TRUE(kx::ETBILL());
        for (const char* t : {"tbill", "nara3"}) {
            xb::dbSelectArea(std::string_view(t));
            xb::dbZap();
        }
        return kx::rs::SBBN.text();
    }
    // A work line (tbill) of the bill key (blank: the save's own) on G0002; its record.
    static uint32_t workLine(const std::string& key, const std::string& ent, const std::string& item, double qty,
                             double rate) {
        xb::dbSelectArea("tbill");
        xb::dbAppend();
        if (!key.empty()) xb::fieldPut("BBN", xb::Value::str(key));
        xb::fieldPut("ENT", xb::Value::str(ent));
        xb::fieldPut("BIC", xb::Value::str(item));
        xb::fieldPut("BQY", xb::Value::num(qty, 3));
        xb::fieldPut("BPE", xb::Value::num(rate, 2));
        xb::fieldPut("BAT", xb::Value::num(qty * rate, 2));
        xb::fieldPut("BGC", xb::Value::str("G0002"));
        xb::dbCommit();
        return xb::recNo();
    }
    // The header variables of a new bill of party today in series "A" on terms.
    void startBill(const std::string& party, const std::string& terms) const {
        kx::declareBillVariables(false);
        kx::rs::SBBN.set(xb::Value::str(""));
        kx::rs::FONCE.set(xb::Value::num(0));
        for (const auto& [name, value] : std::vector<std::pair<const char*, std::string>>{{"XCW", "N"},
                                                                                          {"MBDE", day},
                                                                                          {"MBTI", "A"},
                                                                                          {"MBSC", party},
                                                                                          {"MBCE", terms},
                                                                                          {"MBTE", "2"},
                                                                                          {"MDOCTYPE", "0"},
                                                                                          {"MSTOCK", "0"},
                                                                                          {"MSECTION7", "0"}})
            xb::assignMemvar(name, xb::Value::str(value));
        xb::assignMemvar("MBNK", xb::Value::num(0));
        // The series' options, as the header reads them.
        kx::loadScreenOptions("A");
    }
    // A new line of item typed through the line entry (KLINE) with the answers after the item:
    // every answer taken and the line written.
    void typeNewLine(const std::string& item, const std::vector<Answer>& afterItem) {
        std::vector<Answer> keys = {{"item", item}};
        keys.insert(keys.end(), afterItem.begin(), afterItem.end());
        bool written = false;
        EXPECT_TRUE(h.run(keys, [&] { written = kx::KLINE(0); })) << h.stoppedAt() << "\n" << h.dump();
        EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
        EXPECT_TRUE(written);
    }
    // The work line of record record holds the case's texts and numbers.
    void expectLineHolds(uint32_t record, const LineFieldCase& c) {
        xb::dbSelectArea("tbill");
        xb::dbGoTo(record);
        ASSERT_FALSE(xb::eof());
        for (const auto& [f, v] : c.texts) EXPECT_EQ(kx::ftextTrim(f), v) << f;
        for (const auto& [f, v] : c.numbers) EXPECT_NEAR(kx::fnum(f), v, 0.001) << f << h.dump();
    }
    // The series' option 19 at 0: the line-entry box asks the particulars.
    static void particularsAsked() { optionInHand(19, 0); }
    // The series' option n of the bill in hand (B) set to value.
    static void optionInHand(int n, double value) {
        std::vector<xb::Value> options;
        for (int i = 1; i <= 96; ++i) options.push_back(xb::Value::num(i == n ? value : kx::screenOption(i)));
        xb::Var{"B"}.setPublic(xb::Value::array(std::move(options)));
    }
    // Writes a field of an item of the product table.
    static void setItemField(const std::string& item, const char* field, const xb::Value& v) {
        xb::dbSelectArea("product");
        kx::SETORDER("IIC");
        ASSERT_TRUE(xb::dbSeek(xb::Value::str(item), 0));
        kx::RECLOCK();
        xb::fieldPut(field, v);
        xb::dbCommit();
        kx::UN_LOCK();
    }
    // Runs the module as the menu calls it through the script, every key taken, and opens the
    // sale tables again for the checks.
    void run(const std::vector<kxtest::Answer>& script) {
        EXPECT_TRUE(h.run(script, [] { kx::ASPRG1(); })) << h.stoppedAt() << "\n" << h.dump();
        EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
        kx::openSaleTables();
        kx::indexBillTables();
    }
    // The keys of a new bill for S0001 of one line, 2 x 00003, typed from the billing date up to
    // the key that finishes the lines; the line's KOT taken as offered at the counter (variant
    // "A", after the amount in the box), its packing particulars left blank in business "F".
    static std::vector<kxtest::Answer> typedBill(const std::string& finish) {
        std::vector<kxtest::Answer> s = toTheGrid("S0001");
        s.insert(s.end(), {{"grid: a new item", "{Home}{Enter}"},
                           {"item", "00003"},
                           {"goods, quantity", "{Enter}2{Enter}"},
                           {"rate, master rate kept, discount", "{Enter}N{Enter}"}});
        if (xb::alltrim(kx::rs::MVL0.text()) == "A") s.push_back({"KOT as offered", "{Enter}"});
        if (xb::alltrim(kx::rs::MFCODE.text()) == "F") s.push_back({"packing", "{Enter}"});
        s.push_back({"grid: finish", finish});
        return s;
    }
    // The keys of a new bill for party typed from the billing date up to its grid.
    static std::vector<kxtest::Answer> toTheGrid(const std::string& party) {
        return {{"billing date", "{Enter}"},
                {"list: a new bill", "{Home}{Enter}"},
                {"date, document", "{Enter}{Enter}"},
                {"party", party},
                {"payment, series, number", "{Enter}{Enter}{Enter}"}};
    }
    // Stands btemp on the bill key.
    static bool onBill(const std::string& key) {
        xb::dbSelectArea("btemp");
        kx::SETORDER("BBN");
        return xb::dbSeek(xb::Value::str(key), 0);
    }
    // Screen option n (1-based) of the series "A" set to digit.
    static void seriesOption(int n, char digit) {
        xb::dbSelectArea("customer");
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
            if (xb::alltrim(kx::ftext("CCC")) != "jjs0a") continue;
            std::string all =
                xb::padr(kx::ftext("CA1"), 35) + xb::padr(kx::ftext("CA2"), 30) + xb::padr(kx::ftext("CGM"), 15);
            for (char& c : all)
                if (c == ' ') c = '0';
            all[size_t(n - 1)] = digit;
            kx::RECLOCK();
            xb::fieldPut("CA1", xb::Value::str(all.substr(0, 35)));
            xb::fieldPut("CA2", xb::Value::str(all.substr(35, 30)));
            xb::fieldPut("CGM", xb::Value::str(all.substr(65)));
            xb::dbCommit();
            xb::dbUnlock();
            return;
        }
        FAIL() << "no configuration row of series A";
    }
    // The key of the newest bill of the day.
    std::string newestKey() {
        std::string key;
        xb::dbSelectArea("btemp");
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (xb::alltrim(kx::ftext("BDE")) == day && kx::ftext("BBN") > key && kx::ftext("BBN") != "0000000")
                key = kx::ftext("BBN");
        return key;
    }
    // A godown of the godown list (area1), the list made where the tree has none.
    static void addGodown(const std::string& code, const std::string& name) {
        if (!xb::areaOf("area1")) kxtest::createSystemTable(kx::folders::xdi(), "area1");
        xb::dbSelectArea("area1");
        kx::ADDREC();
        xb::fieldPut("ACE", xb::Value::str(code));
        xb::fieldPut("ANE", xb::Value::str(name));
        xb::dbCommit();
        kx::UN_LOCK();
    }
    // A truck of the truck list (area, kind "E").
    static void listTruck(const std::string& code, const std::string& name) {
        xb::dbSelectArea("area");
        kx::ADDREC();
        xb::fieldPut("ACE", xb::Value::str(code));
        xb::fieldPut("ANE", xb::Value::str(name));
        xb::dbCommit();
        kx::UN_LOCK();
    }
    bool shown(const std::string& text) const {
        for (const auto& s : rec.shots)
            for (const std::string& r : s.rows)
                if (r.find(text) != std::string::npos) return true;
        return false;
    }
    static double balance(const std::string& account) {
        xb::dbSelectArea("master");
        kx::SETORDER("MCE");
        return xb::dbSeek(xb::Value::str(account), 0) ? kx::fnum("MCB") : 0;
    }
};

}  // namespace kxtest
