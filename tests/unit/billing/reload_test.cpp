// Reopening saved sales bills on the demo firm: a bill loaded back, reversed and saved unchanged
// leaves every table as it was, for a table of bills (plain, pending, bottom charges, three manual
// challans, a long text, vehicle details whole and short); what the reload puts in the variables
// and work tables; the tax heads in force.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "billing/charges.h"
#include "billing/reload.h"
#include "billing/saving.h"
#include "billing/tablesets.h"
#include "core/fields.h"
#include "core/locking.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "masters/chargeheads.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "support/demo_firm.h"
#include "support/tables.h"

namespace {

using kx::fnum;
using kx::ftext;
using xb::Value;

using Rows = std::multiset<std::string>;

// Rows are kept as a multiset, so a row held twice must still be held twice after the round trip.
Rows rows(const char* alias) { return kxtest::liveRows(alias); }

// One bill of the round-trip table.
struct Case {
    const char* name;
    const char* terms;  // "0" credit, "1" cash, "2" pending
    bool charges;       // the GST rows and a freight row
    int challans;       // manual challans 1..3
    const char* text;   // the bill's free text
    // The vehicle details as pipe-separated values; empty means none, and the whole-bill test then
    // sets MFCODE blank instead of "f".
    const char* vehicle;
};

// "vehicle details" carries nine values and "short vehicle details" three; the long text is the
// only cash ("1") bill.
const Case kCases[] = {
    {"plain", "0", false, 0, "", ""},
    {"pending", "2", false, 0, "", ""},
    {"bottom charges", "0", true, 0, "", ""},
    {"three manual challans", "0", false, 3, "", ""},
    {"long text", "1", false, 0,
     "DELIVER BEFORE NOON AT THE BACK GATE, CALL THE STORE KEEPER FIRST AND COLLECT THE SIGNED COPY OF CHALLAN", ""},
    {"vehicle details", "0", true, 0, "", "TRUCK|MH12AB1234|12500.00|4500.00|20250101|10:05|20250101|11:40|STONE"},
    {"short vehicle details", "0", false, 0, "", "TRUCK|MH12AB1234|12500.00"},
};

// SetUp opens the sale tables with the GST system on. newBill leaves a bill in hand in the
// variables, tbill and nara3, ready for ETBILL to save.
class Reload : public kxtest::DemoFirm {
protected:
    std::string day;

    void SetUp() override {
        DemoFirm::SetUp();
        // A fatal failure in the demo firm's setup stops here, so no tables are opened on a
        // missing firm.
        if (HasFatalFailure()) return;
        kx::rs::F_GSTSYS.set(Value::str("1"));
        std::string why;
        ASSERT_TRUE(kx::openSaleTables(&why)) << why;
        kx::rs::MVL.set(Value::str("A"));
        kx::rs::M_RO.set(Value::str(" "));
        day = xb::dateToDtos(xb::today());
    }
    // Each call resets the bill in hand: variables declared anew, key "0000001" and FONCE 0. With
    // challans 3, MBCN1..MBCN3 are 101..103, each dated today.
    void newBill(const Case& c) {
        kx::declareBillVariables(false);
        kx::rs::SBBN.set(Value::str("0000001"));
        kx::rs::FONCE.set(Value::num(0));
        xb::assignMemvar("XCW", Value::str("N"));
        xb::assignMemvar("MBDE", Value::str(day));
        xb::assignMemvar("MBTI", Value::str("A"));
        xb::assignMemvar("MBNK", Value::num(0));
        xb::assignMemvar("MBSC", Value::str("S0001"));
        xb::assignMemvar("MBCE", Value::str(c.terms));
        xb::assignMemvar("MBTE", Value::str("2"));
        xb::assignMemvar("MBON", Value::str(c.text));
        for (const char* v : {"MDOCTYPE", "MSTOCK", "MSECTION7"}) xb::assignMemvar(v, Value::str("0"));
        for (int i = 1; i <= c.challans; ++i) {
            xb::declarePublic("MBCN" + std::to_string(i), Value::num(100 + i));
            xb::declarePublic("MBCH" + std::to_string(i), Value::str(day));
        }
        // Both work tables are emptied because one test builds several bills in turn; lines of an
        // earlier bill would otherwise be saved again.
        for (const char* t : {"tbill", "nara3"}) {
            xb::dbSelectArea(std::string_view(t));
            xb::dbZap();
        }
        line("00001", 2, 42000, "001");
        line("00003", 4, 1250, "002");
        // With charges, the bottom rows are added and the bill recalculated, in that order, before
        // the save.
        if (c.charges) {
            kx::CHARG3("s", "1");
            kx::OTHR1B("0000001", "3");
            kx::recalculateBill("s", "0000001");
        }
    }
    // BAT is derived from quantity and rate: 2 at 42000 gives 84000, and 4 at 1250 gives 5000.
    static void line(const char* item, double qty, double rate, const char* ent) {
        xb::dbSelectArea("tbill");
        xb::dbAppend();
        xb::fieldPut("BBN", Value::str("0000001"));
        xb::fieldPut("ENT", Value::str(ent));
        xb::fieldPut("BIC", Value::str(item));
        xb::fieldPut("BQY", Value::num(qty, 3));
        xb::fieldPut("BPE", Value::num(rate, 2));
        xb::fieldPut("BAT", Value::num(qty * rate, 2));
        xb::fieldPut("BGC", Value::str("G0002"));
        xb::dbCommit();
    }
    // Stands btemp on the bill key.
    static void onBill(const std::string& key) {
        xb::dbSelectArea("btemp");
        kx::SETORDER("BBN");
        // A fatal failure here returns only from onBill, not from the calling test.
        ASSERT_TRUE(xb::dbSeek(Value::str(key), 0));
    }
    // The header is changed under a record lock, committed, then unlocked.
    static void setVehicle(const std::string& key, const std::string& veh) {
        onBill(key);
        kx::RECLOCK();
        xb::fieldPut("VEH_DTL", Value::str(veh));
        xb::dbCommit();
        kx::UN_LOCK();
    }
};

TEST_F(Reload, ReopenedAndSavedUnchangedLeavesEveryTableAsItWas) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // The vehicle code is set before the save so the header can carry vehicle details.
        kx::rs::MFCODE.set(Value::str(*c.vehicle ? "f" : " "));
        newBill(c);
        ASSERT_TRUE(kx::ETBILL());
        const std::string key = kx::rs::SBBN.text();
        // The details are written straight into the saved header, so the snapshot below already
        // includes them.
        if (*c.vehicle) setVehicle(key, c.vehicle);

        const char* const tables[] = {"btemp", "bills", "nara1", "forms", "cash1", "cash2", "stock2", "master"};
        std::map<std::string, Rows> was;
        for (const char* t : tables) was[t] = rows(t);

        // Variables are declared anew and btemp is stood on the header, so what the checks read is
        // what MODBILL loaded.
        kx::declareBillVariables(false);
        onBill(key);
        kx::MODBILL();
        EXPECT_EQ(kx::rs::SBBN.text(), key);
        // A reloaded bill opens with XCW "O", where a new one starts at "N".
        EXPECT_EQ(kx::rs::XCW.text(), "O");
        // The loaded bill is reversed without cancelling, then saved again unchanged; the key must
        // survive.
        kx::ERBILL(false);
        ASSERT_TRUE(kx::ETBILL());
        EXPECT_EQ(kx::rs::SBBN.text(), key);
        for (const char* t : tables) {
            SCOPED_TRACE(t);
            const Rows now = rows(t);
            // Counts are compared both ways, so a row lost, a row added, or a change in how often
            // a row occurs is reported with its text.
            for (const std::string& r : now) EXPECT_EQ(was[t].count(r), now.count(r)) << "now: " << r;
            for (const std::string& r : was[t]) EXPECT_EQ(was[t].count(r), now.count(r)) << "was: " << r;
        }
    }
}

// What the entry reads after the reload: the work lines, the bottom rows, pending as payment
// "2", the challans, the whole text, the records of the lines.
TEST_F(Reload, LoadsTheBillIntoTheWorkTablesAndVariables) {
    // One bill combines case 2's bottom charges with pending terms, three challans and case 4's
    // long text.
    Case c = kCases[2];
    c.terms = "2";
    c.challans = 3;
    c.text = kCases[4].text;
    newBill(c);
    ASSERT_TRUE(kx::ETBILL());
    const std::string key = kx::rs::SBBN.text();
    const double head = kx::rs::FONCE.number();

    kx::declareBillVariables(false);
    onBill(key);
    kx::MODBILL();
    // The reload must bring back the header record number the save left in FONCE.
    EXPECT_EQ(kx::rs::FONCE.number(), head);
    EXPECT_EQ(kx::rs::MBCE.text(), "2") << "a pending bill opens with payment 2";
    EXPECT_EQ(xb::rtrim(kx::rs::MBSC.text()), "S0001");
    EXPECT_EQ(kx::rs::MBON.text(), std::string(c.text));
    EXPECT_EQ(kx::rs::MSTOCK.text(), "0");
    for (int i = 1; i <= 3; ++i) {
        // These come from newBill: challan i numbered 100 + i and dated today.
        EXPECT_EQ(xb::findMemvar("MBCN" + std::to_string(i))->n(), 100 + i);
        EXPECT_EQ(xb::findMemvar("MBCH" + std::to_string(i))->s(), day);
    }
    xb::dbSelectArea("tbill");
    EXPECT_EQ(xb::lastRec(), 2u);
    xb::dbGoTo(1);
    EXPECT_EQ(ftext("BIC"), "00001");
    EXPECT_EQ(ftext("BBN"), key);
    // ITEMR holds one entry per work line, and FBBN holds only this bill's key.
    EXPECT_EQ(kx::rs::ITEMR.value().a().items.size(), 2u);
    ASSERT_EQ(kx::rs::FBBN.value().a().items.size(), 1u);
    EXPECT_EQ(kx::rs::FBBN.value().a().items[0].s(), key);
    std::set<std::string> bottom;
    xb::dbSelectArea("nara3");
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
        // Every bottom row loaded back has a code beginning with "3".
        EXPECT_EQ(ftext("BDC").substr(0, 1), "3");
        bottom.insert(xb::rtrim(ftext("BDC")));
    }
    EXPECT_TRUE(bottom.count("3C") && bottom.count("3S")) << "the GST rows come back";
    // The tax heads in force on the saved bill come back as an array holding T0002 and T0003.
    const Value& old = kx::rs::A_OLDGST.value();
    ASSERT_TRUE(old.isArray());
    std::set<std::string> heads;
    for (const Value& v : old.a().items) heads.insert(v.s());
    EXPECT_TRUE(heads.count("T0002") && heads.count("T0003"));
}

// Only a full set of nine values loads; eight values or an empty field give a blank type, zero
// gross and blank goods.
TEST_F(Reload, VehicleDetailsOfFewerThanNineValuesLoadBlank) {
    const struct {
        const char* stored;
        const char* type;
        double gross;
        const char* goods;
    } cases[] = {
        {"TRUCK|MH12AB1234|12500.00|4500.00|20250101|10:05|20250101|11:40|STONE", "TRUCK", 12500, "STONE"},
        {"TRUCK|MH12AB1234|12500.00|4500.00|20250101|10:05|20250101|11:40", "", 0, ""},
        {"", "", 0, ""},
    };
    kx::rs::MFCODE.set(Value::str("f"));
    newBill(kCases[0]);
    ASSERT_TRUE(kx::ETBILL());
    const std::string key = kx::rs::SBBN.text();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        // Each case overwrites VEH_DTL on the same saved bill and reloads it, with no reversal or
        // save in between.
        setVehicle(key, c.stored);
        kx::MODBILL();
        EXPECT_EQ(kx::rs::MVEHTYPE.text(), c.type);
        EXPECT_EQ(kx::rs::MGROSS.number(), c.gross);
        EXPECT_EQ(kx::rs::MGOODSTYP.text(), c.goods);
    }
}

}  // namespace
