// The header fields each business type keeps on a sales bill: saved from the header screens'
// variables and read back into them when the bill is reopened, for the weighbridge, the hotel,
// the workshop's vehicle sale and job card and the transport contractor; the workshop's job
// customer row taking the vehicle details.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "billing/reload.h"
#include "billing/saving.h"
#include "billing/tablesets.h"
#include "core/fields.h"
#include "core/locking.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "masters/chargeheads.h"
#include "runtime/dbf/dbf.h"
#include "runtime/sys/paths.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "support/demo_firm.h"
#include "support/nodes.h"

namespace {

using kx::fnum;
using kx::ftext;
using xb::Value;

// A screen variable: text, or a number when text is null.
struct Var {
    const char* name;
    const char* text;
    double number;
};

struct Case {
    const char* business;
    const char* saleType;  // MSALER
    std::vector<Var> vars;
    std::map<std::string, std::string> fields;  // stored header fields (text, trimmed)
};

const Case kCases[] = {
    {"f",
     "0",
     {{"MVEHTYPE", "TRUCK", 0},
      {"MVEHNO", "MH12AB1234", 0},
      {"MGROSS", nullptr, 12500},
      {"MTARE", nullptr, 4500.5},
      {"MWITEM", "STONE", 0}},
     {{"VEH_DTL", "TRUCK|MH12AB1234|12500.00|4500.50|||||STONE"}}},
    {"d",
     "0",
     {{"MIDTYPE", "9PAN", 0},
      {"MIDNO", "ABCDE1234F", 0},
      {"MD11", "A0001", 0},
      {"MD7", "A0002", 0},
      {"MB18N", nullptr, 3},
      {"MFROMCITY", "A0001", 0},
      {"MTOCITY", "A0002", 0},
      {"MMEMBER", nullptr, 3}},
     {{"VEH_DTL", "9PAN|ABCDE1234F|||||||"},
      {"D11", "A0001"},
      {"D7", "A0002"},
      {"RDT", "20250103"},
      {"B18C", "11:30"}}},
    {"g",
     "0",
     {{"MVEHNO", "CH123456", 0},
      {"MFINANCER", "S0002", 0},
      {"MFINAMT", nullptr, 250000},
      {"MRECNO", "R-77", 0},
      {"MRECDT", "20250102", 0},
      {"MTYPESALE", "1", 0},
      {"MD12", "1", 0},
      {"MCNAME1", "FIRST NOTE", 0}},
     {{"SALETYPE", "0"},
      {"BON", "CH123456"},
      {"VEH_DTL", "|CH123456|S0002|250000.00|R-77|20250102|||"},
      {"D12", "1"},
      {"D10C", "FIRST NOTE"}}},
    {"g",
     "2",
     {{"MVEHNO", "MH14XY9", 0},
      {"MLTVR", "JC-0042", 0},
      {"MRDT", "20240601", 0},
      {"MTIMEIN", "09:15", 0},
      {"MTIMEOUT", "17:40", 0},
      {"MBINSP", "RED", 0},
      {"MTIME1", "K12", 0},
      {"MD13", "BAT-9", 0}},
     {{"SALETYPE", "2"},
      {"LTVR", "JC-0042"},
      {"RDT", "20240601"},
      {"BON", "MH14XY9"},
      {"VEH_DTL", "|MH14XY9||||09:15||17:40|"},
      {"BINSP", "RED"},
      {"TIME1", "K12"}}},
    {"i",
     "0",
     {{"MDWT", nullptr, 1500.75},
      {"MD9", nullptr, 40},
      {"MD7", "A0002", 0},
      {"MB18C", "RAMU", 0},
      {"MGATEP", nullptr, 77}},
     {{"DWT", "1500.75"}, {"D7", "A0002"}, {"B18C", "RAMU"}}},
};

class BusinessFields : public kxtest::DemoFirm {
protected:
    std::string day;

    void SetUp() override {
        DemoFirm::SetUp();
        if (HasFatalFailure()) return;
        kx::rs::F_GSTSYS.set(Value::str("1"));
        std::string why;
        ASSERT_TRUE(kx::openSaleTables(&why)) << why;
        kx::rs::MVL.set(Value::str("A"));
        kx::rs::M_RO.set(Value::str(" "));
        day = xb::dateToDtos(xb::today());
    }
    static void put(const Var& v) { xb::Var{v.name}.setPublic(v.text ? Value::str(v.text) : Value::num(v.number)); }
    void newBill(const Case& c, const char* party) {
        kx::declareBillVariables(false);
        kx::rs::MFCODE.set(Value::str(c.business));
        kx::rs::SBBN.set(Value::str("0000001"));
        kx::rs::FONCE.set(Value::num(0));
        xb::assignMemvar("XCW", Value::str("N"));
        xb::assignMemvar("MBDE", Value::str(day));
        xb::assignMemvar("MBTI", Value::str("A"));
        xb::assignMemvar("MBNK", Value::num(0));
        xb::assignMemvar("MBSC", Value::str(party));
        xb::assignMemvar("MBCE", Value::str("0"));
        xb::assignMemvar("MBTE", Value::str("2"));
        xb::assignMemvar("MBON", Value::str(""));
        for (const char* v : {"MDOCTYPE", "MSTOCK", "MSECTION7"}) xb::assignMemvar(v, Value::str("0"));
        xb::Var{"MSALER"}.setPublic(Value::str(c.saleType));
        for (const Var& v : c.vars) put(v);
        xb::dbSelectArea("tbill");
        xb::dbZap();
        xb::dbSelectArea("nara3");
        xb::dbZap();
        // Two lines; the hotel's stay dates and times in BBH1 (characters 14-21 and 22-26).
        line("00001", "001", "20250103", "09:00");
        line("00003", "002", "20250102", "11:30");
    }
    static void line(const char* item, const char* ent, const std::string& date, const std::string& time) {
        xb::dbSelectArea("tbill");
        xb::dbAppend();
        xb::fieldPut("BBN", Value::str("0000001"));
        xb::fieldPut("ENT", Value::str(ent));
        xb::fieldPut("BIC", Value::str(item));
        xb::fieldPut("BQY", Value::num(1, 3));
        xb::fieldPut("BPE", Value::num(100, 2));
        xb::fieldPut("BAT", Value::num(100, 2));
        xb::fieldPut("BGC", Value::str("G0002"));
        xb::fieldPut("BBH1", Value::str(std::string(13, ' ') + date + time));
        xb::dbCommit();
    }
    static void onBill(const std::string& key) {
        xb::dbSelectArea("btemp");
        kx::SETORDER("BBN");
        ASSERT_TRUE(xb::dbSeek(Value::str(key), 0));
    }
    static std::string stored(const std::string& field) {
        const Value v = xb::fieldGet(field);
        if (v.isNum()) {
            char buf[40];
            std::snprintf(buf, sizeof buf, "%.2f", v.n());
            return buf;
        }
        return xb::rtrim(v.s());
    }
};

// Each business letter's fields are stored, and reopening the bill gives the screens the same
// values back, which an unchanged save stores again.
TEST_F(BusinessFields, SavedAndReloadedPerBusinessLetter) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.business) + " sale type " + c.saleType);
        newBill(c, "S0001");
        ASSERT_TRUE(kx::ETBILL());
        const std::string key = kx::rs::SBBN.text();
        onBill(key);
        for (const auto& [field, want] : c.fields) EXPECT_EQ(stored(field), want) << field;

        // Reopened with every screen variable cleared first.
        kx::declareBillVariables(false);
        for (const Var& v : c.vars) xb::Var{v.name}.setPublic(v.text ? Value::str("") : Value::num(0));
        xb::Var{"MSALER"}.setPublic(Value::str(""));
        onBill(key);
        kx::MODBILL();
        for (const Var& v : c.vars) {
            const Value* got = xb::findMemvar(v.name);
            ASSERT_NE(got, nullptr) << v.name;
            if (v.text)
                EXPECT_EQ(got->isStr() ? xb::rtrim(got->s()) : std::string("(not text)"), v.text) << v.name;
            else
                EXPECT_EQ(got->isNum() ? got->n() : -1, v.number) << v.name;
        }
        if (std::string(c.business) == "g") {
            EXPECT_EQ(xb::alltrim(xb::findMemvar("MSALER")->s()), c.saleType);
        }

        kx::ERBILL(false);
        ASSERT_TRUE(kx::ETBILL());
        onBill(key);
        for (const auto& [field, want] : c.fields) EXPECT_EQ(stored(field), want) << "saved again: " << field;
    }
}

// A transport bill's weight is the total of its weight rows, which add nothing to its amount;
// without weight rows it keeps the weight typed on the screen.
TEST_F(BusinessFields, TransportBillWeighsItsWeightRows) {
    const Case& trip = kCases[4];
    newBill(trip, "S0001");
    xb::Var{"MBWT"}.setPublic(Value::num(5));
    ASSERT_TRUE(kx::ETBILL());
    const std::string plain = kx::rs::SBBN.text();
    onBill(plain);
    EXPECT_EQ(fnum("BWT"), 5);

    newBill(trip, "S0001");
    xb::Var{"MBWT"}.setPublic(Value::num(5));
    for (const auto& [bdc, weight] : {std::pair{"3w", 12.5}, std::pair{"3x", 7.25}}) {
        xb::dbSelectArea("nara3");
        xb::dbAppend();
        xb::fieldPut("BBN", Value::str("s0000001"));  // the sale's bottom rows of the bill in hand
        xb::fieldPut("BDC", Value::str(bdc));
        xb::fieldPut("XVOU", Value::str("3"));
        xb::fieldPut("BNET", Value::num(weight, 2));
        xb::dbCommit();
    }
    ASSERT_TRUE(kx::ETBILL());
    const std::string key = kx::rs::SBBN.text();
    onBill(key);
    EXPECT_DOUBLE_EQ(fnum("BWT"), 19.75);
    EXPECT_DOUBLE_EQ(fnum("BTOT"), 200) << "weight rows carry no amount";

    kx::declareBillVariables(false);
    onBill(key);
    kx::MODBILL();
    EXPECT_DOUBLE_EQ(xb::findMemvar("MBWT")->n(), 19.75);
    kx::ERBILL(false);
    ASSERT_TRUE(kx::ETBILL());
    onBill(key);
    EXPECT_DOUBLE_EQ(fnum("BWT"), 19.75);
}

// A workshop bill writes the vehicle details into its job customer's row, leaving the details
// the bill does not carry as the row held them.
TEST_F(BusinessFields, WorkshopBillUpdatesTheJobCustomer) {
    ASSERT_GT(xb::areaOf("jobcust"), 0);
    // A customer who is also a ledger account, so that the credit bill posts to it.
    const std::string code = "S0001";
    xb::dbSelectArea("jobcust");
    kx::ADDREC();
    xb::fieldPut("MCE", Value::str(code));
    xb::fieldPut("MNE", Value::str("RAVI KUMAR"));
    xb::fieldPut("TYREMAKE", Value::str("MRF"));
    xb::dbCommit();
    kx::UN_LOCK();
    const Case& card = kCases[3];
    newBill(card, code.c_str());
    put({"MENGINE", "ENG-5511", 0});
    put({"MCHASSIS", "CHS-8899", 0});
    ASSERT_TRUE(kx::ETBILL());

    xb::dbSelectArea("jobcust");
    xb::dbSetOrder(1);
    ASSERT_TRUE(xb::dbSeek(Value::str(code), 0));
    const std::map<std::string, std::string> want = {
        {"VEHNO", "MH14XY9"}, {"ENGINE", "ENG-5511"},   {"CHASSIS", "CHS-8899"}, {"COLOUR", "RED"},    {"KEYNO", "K12"},
        {"BATTNO", "BAT-9"},  {"SALEDATE", "20240601"}, {"TYREMAKE", "MRF"},     {"MNE", "RAVI KUMAR"}};
    for (const auto& [field, value] : want) EXPECT_EQ(xb::rtrim(ftext(field)), value) << field;

    // A vehicle sale to the same customer: the vehicle and the bill's date.
    const Case& sale = kCases[2];
    newBill(sale, code.c_str());
    ASSERT_TRUE(kx::ETBILL());
    xb::dbSelectArea("jobcust");
    ASSERT_TRUE(xb::dbSeek(Value::str(code), 0));
    EXPECT_EQ(xb::rtrim(ftext("VEHNO")), "CH123456");
    EXPECT_EQ(xb::rtrim(ftext("VEHID")), "CH123456");
    EXPECT_EQ(ftext("SALEDATE"), day);
    EXPECT_EQ(xb::rtrim(ftext("COLOUR")), "RED") << "a detail the sale does not carry stays";
}

// Two LAN nodes: one holds the job customer's row while it changes the tyre make; the other
// saves a job card for that customer meanwhile. The bill waits for the row, so neither change
// is lost.
TEST_F(BusinessFields, JobCustomerRowHeldAtAnotherNodeLosesNothing) {
    namespace fs = std::filesystem;
    xb::dbSelectArea("jobcust");
    kx::ADDREC();
    xb::fieldPut("MCE", Value::str("S0001"));
    xb::fieldPut("MNE", Value::str("RAVI KUMAR"));
    xb::dbCommit();
    kx::UN_LOCK();
    xb::dbCloseAll();
    auto workOf = [&](int n) { return firm + "\\N" + std::to_string(n + 1); };
    for (int n = 0; n < 2; ++n) {
        const fs::path host = xb::hostPath(workOf(n), true);
        fs::create_directories(host);
        for (const char* t : {"trans2.dbf", "tbpaid.dbf"})
            fs::copy_file(fs::path(xb::hostPath(firm, true)) / t, host / t, fs::copy_options::overwrite_existing);
    }
    const fs::path held = fs::path(xb::hostPath(firm, true)) / "held.flag";
    auto openAt = [&](const std::string& work) {
        kx::rs::YDI.set(Value::str(work));
        std::string why;
        if (!kx::openSaleTables(&why)) throw std::runtime_error(why);
        kx::rs::MVL.set(Value::str("A"));
        kx::rs::M_RO.set(Value::str(" "));
    };
    kxtest::runNodes(
        2, [&](int n) { openAt(workOf(n)); },
        [&](int n) {
            if (n == 0) {
                xb::dbSelectArea("jobcust");
                xb::dbSetOrder(1);
                if (!xb::dbSeek(Value::str("S0001"), 0)) throw std::runtime_error("no customer");
                kx::RECLOCK();
                std::ofstream(held) << "1";
                ::usleep(400000);  // the other node's save comes while the row is held
                xb::fieldPut("TYREMAKE", Value::str("MRF"));
                xb::dbCommit();
                kx::UN_LOCK();
                return;
            }
            while (!fs::exists(held)) ::usleep(1000);
            newBill(kCases[3], "S0001");
            if (!kx::ETBILL()) throw std::runtime_error("the bill was refused");
        });

    openAt(firm);
    xb::dbSelectArea("jobcust");
    xb::dbSetOrder(1);
    ASSERT_TRUE(xb::dbSeek(Value::str("S0001"), 0));
    EXPECT_EQ(xb::rtrim(ftext("TYREMAKE")), "MRF");
    EXPECT_EQ(xb::rtrim(ftext("VEHNO")), "MH14XY9");
    EXPECT_EQ(xb::rtrim(ftext("MNE")), "RAVI KUMAR");
}

}  // namespace
