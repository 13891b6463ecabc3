// A small firm for the tax, formula and balance routines: account master in area 1, parties in 2,
// items in 3 (work area "c"), code lists in 4, then the other tables as a test makes them. The
// screen kit's box, message line and one-field input are stand-ins that record and answer.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "core/procs.h"
#include "core/taxheads.h"
#include "runtime/vars/procs.h"
#include "tests/unit/core/recording_kit.h"
#include "tests/unit/core/table_fixture.h"

namespace taxtest {

using xb::Value;

struct Kit {
    std::vector<std::string> boxes, warns;
    std::deque<std::string> boxAnswers;  // empty: "x"
    std::deque<std::string> gets;        // answers of GETS; "<esc>" ends with Esc; empty: Esc
    int getsCalls = 0;
    static Kit& get() {
        static Kit k;
        return k;
    }
};

// The kit's typed field answers from Kit::gets ("<esc>" leaves); its frame draws nothing.
class TaxKit : public kxtest::RecordingKit {
public:
    using RecordingKit::RecordingKit;
    void frame(int, int, int, int) override {}
    void get(int, int, Value& value, bool& back, bool& esc) override {
        Kit& k = Kit::get();
        ++k.getsCalls;
        back = false;
        esc = k.gets.empty() || k.gets.front() == "<esc>";
        if (!k.gets.empty()) {
            if (!esc) value = Value::str(k.gets.front());
            k.gets.pop_front();
        }
    }
};

class TaxTest : public kxtest::TableTest {
protected:
    void SetUp() override {
        TableTest::SetUp();
        xb::registerProcs(kx::kTaxProcs);
        static TaxKit kit(Kit::get().warns, Kit::get().boxes, Kit::get().boxAnswers);
        kx::setScreenKit(&kit);
        Kit::get() = Kit{};
        set("F_GSTSYS", "1");
        set("MVL", "A");
        set("O_PRG", "0");
        xb::assignMemvar("QMAX", Value::num(9999999999.99, 2));
        xb::assignMemvar("DATE1", Value::date(xb::dateEncode(2024, 4, 1)));
        makeTable("master");
        makeTable("customer");
        makeTable("product");
        makeTable("area");
    }

    static void set(const char* name, const std::string& v) { xb::assignMemvar(name, Value::str(v)); }
    static void sel(const char* alias) { ASSERT_TRUE(xb::dbSelectArea(std::string_view(alias))); }

    // A tax head: code, rate, kind (TAXV), GST part (GSTHEAD), abatement.
    static void taxHead(const char* code, double rate, const char* kind, const char* part, double abate = 0) {
        sel("master");
        addRow({{"MCE", Value::str(code)},
                {"MNE", Value::str(std::string("TAX ") + code)},
                {"MTR", Value::num(rate, 4)},
                {"TAXV", Value::str(kind)},
                {"GSTHEAD", Value::str(part)},
                {"MTR2", Value::num(abate, 4)}});
    }
    // A goods head with its list of tax heads (TAXSYSTEM "1") or, with an empty list, CA2's head.
    static void goodsHead(const char* code, const char* kind, const char* heads, const char* ca2 = "") {
        sel("master");
        addRow({{"MCE", Value::str(code)},
                {"MNE", Value::str(std::string("GOODS ") + code)},
                {"GP1", Value::str(kind)},
                {"TAXSYSTEM", Value::str(*heads ? "1" : "0")},
                {"TAXHEADS", Value::str(heads)},
                {"CA2", Value::str(ca2)}});
    }
    static void account(const char* code, const char* name, double mob = 0) {
        sel("master");
        addRow({{"MCE", Value::str(code)}, {"MNE", Value::str(name)}, {"MOB", Value::num(mob, 2)}});
    }
    static std::string ftext(const char* alias, const char* field) {
        int cur = xb::currentArea();
        xb::dbSelectArea(std::string_view(alias));
        std::string s = xb::fieldGet(field).s();
        xb::dbSelectArea(cur);
        return s;
    }
    static double fnum(const char* alias, const char* field) {
        int cur = xb::currentArea();
        xb::dbSelectArea(std::string_view(alias));
        double n = xb::fieldGet(field).n();
        xb::dbSelectArea(cur);
        return n;
    }
    // Calls a registered routine by name with values.
    static Value call(const char* name, std::initializer_list<Value> args) {
        return xb::callProc(name, xb::ArgList(args));
    }
};

}  // namespace taxtest
