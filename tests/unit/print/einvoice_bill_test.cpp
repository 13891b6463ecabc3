// The e-invoice request of the demo's saved bills: the firm and the bill read from the tables, the
// request file JSO_mmdd.json and the error file Err_mmdd.txt.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "core/fields.h"
#include "core/folders.h"
#include "core/locking.h"
#include "core/narration.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/workareas.h"
#include "print/einvoice_bill.h"
#include "print/einvoice_eway.h"
#include "print/einvoice_irn.h"
#include "runtime/dbf/dbf.h"
#include "runtime/sys/files.h"
#include "runtime/sys/paths.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "support/demo_sales.h"

namespace {

namespace fs = std::filesystem;
using xb::Value;
using Json = nlohmann::json;

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class EInvoiceBills : public kxtest::DemoSales {
protected:
    void SetUp() override {
        DemoSales::SetUp();
        if (HasFatalFailure()) return;
        firmRowWithHsnSize(8);
        if (HasFatalFailure()) return;
        fs::create_directories(root / "out");
    }

protected:
    // Sets a field of the row of alias whose key is key.
    static void change(const std::string& alias, const std::string& key, const char* field, const std::string& v) {
        kx::areas::Keep keep;
        ASSERT_TRUE(keep.select(alias));
        if (alias == "btemp") kx::SETORDER("BBN");
        ASSERT_TRUE(xb::dbSeek(Value::str(key), 0)) << alias << " " << key;
        ASSERT_TRUE(xb::rLock());
        xb::fieldPut(field, Value::str(v));
        xb::dbCommit();
        xb::dbRUnlock(xb::recNo());
    }
    static void changeFirm(const char* field, const std::string& v) {
        kx::areas::Keep keep;
        ASSERT_TRUE(keep.select("sysmain"));
        xb::dbGoTo(uint32_t(kx::rs::I__REC.number()));
        ASSERT_TRUE(xb::rLock());
        xb::fieldPut(field, Value::str(v));
        xb::dbCommit();
        xb::dbRUnlock(xb::recNo());
    }

    // The request of the bills, or the error file's text when the request has faults: the JSON
    // file (made or not), the error file (made or not).
    struct Run {
        std::string json, errors;
        bool jsonMade = false, errorsMade = false;
    };
    Run request(const std::vector<std::string>& keys) {
        for (const char* f : {"C:\\out\\JSO_0405.json", "C:\\out\\Err_0405.txt"}) xb::fErase(f);
        std::vector<std::string> errors;
        kx::E_PART0(errors);
        for (const std::string& k : keys) kx::E_PART(k, errors);
        if (errors.empty())
            kx::ENVJSON(false, "C:\\out", day(5));
        else
            kx::ERRORMES(errors, "C:\\out", day(5), false);
        Run r;
        const fs::path json = xb::hostPath("C:\\out\\JSO_0405.json"), err = xb::hostPath("C:\\out\\Err_0405.txt");
        r.jsonMade = !json.empty() && fs::exists(json);
        r.errorsMade = !err.empty() && fs::exists(err);
        if (r.jsonMade) r.json = readAll(json);
        if (r.errorsMade) r.errors = readAll(err);
        return r;
    }
};

TEST_F(EInvoiceBills, TheSavedBillOfTheFifthIsTheHandWrittenRequest) {
    const Run r = request({fifth});
    ASSERT_TRUE(r.jsonMade) << r.errors;
    EXPECT_FALSE(r.errorsMade);
    const Json got = Json::parse(r.json);
    Json want = Json::parse(readAll(fs::path(KX_SOURCE_DIR) / "tests/unit/print/expected/einvoice_ganesh.json"));
    want["DocDtls"]["Dt"] = "05/04/" + std::to_string(year);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], want) << got[0].dump(2);
    // The text ENVJSON hands back is the file's.
    std::vector<std::string> errors;
    kx::E_PART0(errors);
    kx::E_PART(fifth, errors);
    EXPECT_EQ(Json::parse(kx::ENVJSON(true, "", "")), got);
}

TEST_F(EInvoiceBills, TheBillOfTheTenthCarriesItsTransport) {
    change("btemp", tenth, "EWAYBILL", "1");
    kx::writeNarration("n" + xb::rtrim(tenth), "000",
                       "0|980|SWIFT ROADLINES|27AAKCS4455P1ZK|LR1001|" + day(10) + "|MH12AB1234|0|0|0||29|0.00|0.00|0");
    const Run r = request({tenth});
    ASSERT_TRUE(r.jsonMade) << r.errors;
    const Json got = Json::parse(r.json);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0]["BuyerDtls"]["Gstin"], "29AAFCK5017M1Z7");
    EXPECT_EQ(got[0]["BuyerDtls"]["Stcd"], "29");
    EXPECT_EQ(got[0]["ValDtls"]["IgstVal"], 3528);
    EXPECT_EQ(got[0]["ValDtls"]["TotInvVal"], 23128);
    const Json want = {{"TransId", "27AAKCS4455P1ZK"},
                       {"TransName", "SWIFT ROADLINES"},
                       {"TransMode", "1"},
                       {"Distance", 980},
                       {"TransDocNo", "LR1001"},
                       {"TransDocDt", "10/04/" + std::to_string(year)},
                       {"VehNo", "MH12AB1234"},
                       {"VehType", "R"}};
    EXPECT_EQ(got[0]["EwbDtls"], want);
}

// The e-way bill number goes into its own field: the details' cess, other amount and transaction
// type stay; the flag of the header is set and cleared under its lock.
TEST_F(EInvoiceBills, TheEwayNumberKeepsTheDetails) {
    const std::vector<std::string> details = {
        "0", "980", "SWIFT ROADLINES", "27AAKCS4455P1ZK", "LR1001", day(10), "MH12AB1234", "0", "0", "0",
        "",  "29",  "12.50",           "40.00",           "1"};
    kx::storeEwayRow(tenth, details);
    kx::storeEwayNumber(tenth, "141000123456");
    std::vector<std::string> want = details;
    want.push_back("141000123456");
    EXPECT_EQ(kx::ewayRow(tenth), want);
    // The number again replaces it; the details stay.
    kx::storeEwayNumber(tenth, "141000999999");
    want[15] = "141000999999";
    EXPECT_EQ(kx::ewayRow(tenth), want);
    EXPECT_TRUE(kx::setEwayFlag(tenth, true));
    {
        kx::areas::Keep keep;
        ASSERT_TRUE(keep.select("btemp"));
        kx::SETORDER("BBN");
        ASSERT_TRUE(xb::dbSeek(Value::str(tenth), 0));
        EXPECT_EQ(kx::ftext("EWAYBILL"), "1");
    }
    // The request reads the details of a flagged bill.
    const Run r = request({tenth});
    ASSERT_TRUE(r.jsonMade) << r.errors;
    EXPECT_EQ(Json::parse(r.json)[0]["EwbDtls"]["Distance"], 980);
    kx::storeEwayRow(tenth, {});
    EXPECT_TRUE(kx::ewayRow(tenth).empty());
}

// Repeating the details to more bills touches only the bills the selection's filter lets through,
// from the date on.
TEST_F(EInvoiceBills, RepeatingTouchesOnlyTheBillsTheSelectionTakes) {
    const std::vector<std::string> details = {"0",
                                              "980",
                                              "SWIFT ROADLINES",
                                              "27AAKCS4455P1ZK",
                                              "LR1001",
                                              day(10),
                                              "MH12AB1234",
                                              "0",
                                              "0",
                                              "0",
                                              "",
                                              "29",
                                              "0.00",
                                              "0.00",
                                              "0",
                                              ""};
    ASSERT_TRUE(xb::dbSelectArea(std::string_view("btemp")));
    xb::dbSetFilter("BSC = 'S0002'");  // what the bill selection leaves
    EXPECT_EQ(kx::repeatEway(day(1), "", details), 1);
    EXPECT_EQ(kx::ewayRow(tenth), details);
    EXPECT_TRUE(kx::ewayRow(fifth).empty());
    const std::string number = "141000123456";
    EXPECT_EQ(kx::repeatEway(day(1), "", {}, &number), 1);
    EXPECT_EQ(kx::ewayRow(tenth).back(), number);
    EXPECT_TRUE(kx::ewayRow(fifth).empty());
    // From a later date on, none; the bill the form was on is left to the form.
    EXPECT_EQ(kx::repeatEway(day(11), "", {}), 0);
    EXPECT_EQ(kx::repeatEway(day(1), tenth, {}), 0);
    ASSERT_TRUE(xb::dbSelectArea(std::string_view("btemp")));
    xb::dbClearFilter();
    EXPECT_EQ(kx::repeatEway(day(1), tenth, details), 1);
    EXPECT_EQ(kx::ewayRow(fifth), details);
}

TEST_F(EInvoiceBills, AFaultOfTheFirmOrOfABillMakesTheErrorFileAndNoRequest) {
    struct Case {
        const char* what;
        std::function<void(EInvoiceBills&)> make;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"a seller without PIN", [](EInvoiceBills&) { changeFirm("PIN", ""); },
         "PIN  must be defined of seller in firms-mgmt"},
        {"a party PIN of five digits", [](EInvoiceBills&) { change("customer", "S0001", "PIN", "12345"); },
         "Invalid pin of SHREE GANESH STORES MUMBAI"},
        {"an HSN code with a letter",
         [](EInvoiceBills&) {
             kx::areas::Keep keep;
             ASSERT_TRUE(keep.select("area"));
             xb::dbSetOrder(1);
             ASSERT_TRUE(xb::dbSeek(Value::str("%0001"), 0));
             ASSERT_TRUE(xb::rLock());
             xb::fieldPut("ANE", Value::str("84A1"));
             xb::dbCommit();
             xb::dbRUnlock(xb::recNo());
         },
         "Invalid HSN of LAPTOP 14 INCH"},
        {"a bill with an IRN",
         [](EInvoiceBills& t) {
             kx::writeNarration("p" + xb::rtrim(t.fifth), "000", std::string(64, 'a') + "|" + t.day(5));
         },
         "IRN already entered A-1 05/04/"},
        {"an unregistered party", [](EInvoiceBills&) { change("customer", "S0001", "CDL", ""); },
         "E-invoice not applicable to unregistered party SHREE GANESH STORES"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        c.make(*this);
        const Run r = request({fifth});
        EXPECT_FALSE(r.jsonMade);
        ASSERT_TRUE(r.errorsMade);
        EXPECT_NE(r.errors.find(c.message), std::string::npos) << r.errors;
    }
}

// The IRN fetched through the portal's client: stored with its acknowledgement and signed QR, the
// request file gone and the password in no file and no log; a stale or refused answer stores
// nothing.
// Edition A leaves a tax invoice's lines of negative quantity out of the request, edition K the
// lines marked hidden; the request's total is then the lines it carries and the bill's round-off.
TEST_F(EInvoiceBills, EditionsLeaveOutReturnedOrHiddenLines) {
    struct Case {
        const char* edition;
        double qty;       // of the mouse line (its amounts stay as saved)
        const char* hid;  // its hidden mark
        const char* doc;  // the bill's document type
        size_t lines;
        double total;
    };
    for (const Case& c :
         {Case{"A", -3, "", "0", 1, 49559.89}, Case{"K", 3, "1", "0", 1, 49559.89}, Case{"A", 3, "1", "0", 2, 51152},
          Case{"K", -3, "", "0", 2, 51152}, Case{"A", -3, "", "1", 2, 51152}}) {
        SCOPED_TRACE(std::string(c.edition) + " qty " + std::to_string(c.qty) + " hid " + c.hid + " doc " + c.doc);
        kx::rs::MVL.set(Value::str(c.edition));
        change("btemp", fifth, "DOCTYPE", c.doc);
        {
            kx::areas::Keep keep;
            ASSERT_TRUE(keep.select("bills"));
            kx::SETORDER("BBN");
            ASSERT_TRUE(xb::dbSeek(Value::str(fifth), 0));
            xb::dbSkip();  // the mouse line
            ASSERT_TRUE(xb::rLock());
            xb::fieldPut("BQY", Value::num(c.qty, 3));
            xb::fieldPut("HID", Value::str(c.hid));
            xb::dbCommit();
            xb::dbRUnlock(xb::recNo());
        }
        kx::EInvoiceBill bill;
        ASSERT_TRUE(kx::readEInvoiceBill(fifth, bill));
        ASSERT_EQ(bill.lines.size(), c.lines);
        EXPECT_EQ(bill.lines[0].name, "LAPTOP 14 INCH");
        EXPECT_NEAR(bill.total, c.total, 0.001);
        EXPECT_NEAR(bill.roundOff, -0.11, 0.001);
    }
}

class IrnFetch : public EInvoiceBills {
protected:
    void SetUp() override {
        EInvoiceBills::SetUp();
        if (HasFatalFailure()) return;
        secret_ = root / "secret";
        std::ofstream(secret_) << "0123456789abcdef0123456789abcdef\n";
        fs::permissions(secret_, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
        ::setenv("KX_SECRET_FILE", secret_.c_str(), 1);
        ::setenv("KX_STANDIN_LOG", (root / "standin.log").c_str(), 1);
        ::setenv("KX_DRIVE_C", root.c_str(), 1);
        std::string why;
        ASSERT_TRUE(kx::storePortalCredentials("DEMOUSER", "Pa55|word\"x", &why)) << why;
    }
    void TearDown() override {
        for (const char* v : {"KX_SECRET_FILE", "KX_STANDIN_LOG", "KX_OSSORY_ANSWER"}) ::unsetenv(v);
        EInvoiceBills::TearDown();
    }
    void answer(const std::string& text) {
        std::ofstream(root / "answer.txt", std::ios::binary) << text;
        ::setenv("KX_OSSORY_ANSWER", (root / "answer.txt").c_str(), 1);
    }
    fs::path work(const char* name) const { return xb::hostPath(kx::folders::ydi() + "\\" + name); }
    fs::path secret_;
};

TEST_F(IrnFetch, TheAnswerIsStoredAndThePasswordNeverWritten) {
    const std::string irn(64, 'f');
    answer("success|" + irn + "|112010012345678|2026-04-05 10:11:12|" + fifth + "|eyJhbGciOiJSUzI1NiJ9.signed.qr");
    std::vector<std::string> errors;
    std::string got;
    ASSERT_TRUE(kx::fetchIrn(fifth, errors, got)) << (errors.empty() ? "" : errors.front());
    EXPECT_EQ(got, irn);
    EXPECT_EQ(kx::irnRow(fifth), (std::vector<std::string>{irn, day(5), "112010012345678", "2026-04-05 10:11:12"}));
    EXPECT_EQ(kx::signedQr(fifth), "eyJhbGciOiJSUzI1NiJ9.signed.qr");
    EXPECT_FALSE(fs::exists(work("e_param.txt")));
    EXPECT_FALSE(fs::exists(work("get_resp.txt")));
    // The client was called with the request file alone; the password is in no file of the tree.
    const std::string log = readAll(root / "standin.log");
    EXPECT_EQ(log.rfind("ossory\t", 0), 0u) << log;
    EXPECT_NE(log.find("e_param.txt"), std::string::npos);
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        if (!e.is_regular_file()) continue;
        EXPECT_EQ(readAll(e.path()).find("Pa55|word"), std::string::npos) << e.path();
    }
    // The customer row keeps the user and no password.
    kx::areas::Keep keep;
    ASSERT_TRUE(keep.select("customer"));
    ASSERT_TRUE(xb::dbSeek(Value::str("ECRED"), 0));
    EXPECT_EQ(xb::alltrim(kx::ftext("CA1")), "DEMOUSER");
    EXPECT_EQ(xb::alltrim(kx::ftext("CA4")), "*");
    // A bill with an IRN is not fetched again; clearing removes the IRN and the signed QR.
    errors.clear();
    EXPECT_FALSE(kx::fetchIrn(fifth, errors, got));
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors[0].rfind("IRN already entered A-1", 0), 0u) << errors[0];
    kx::clearIrn(fifth);
    EXPECT_TRUE(kx::irnRow(fifth).empty());
    EXPECT_TRUE(kx::signedQr(fifth).empty());
}

TEST_F(IrnFetch, ARefusedOrStaleAnswerStoresNothing) {
    const std::string irn(64, 'f');
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"error|2150|Duplicate IRN", "2150"},
        {"success|" + irn + "|1|2026-04-05|" + tenth + "|qr", "another bill"},
        {"success|" + irn.substr(1) + "|1|2026-04-05|" + fifth + "|qr", "no IRN"},
    };
    for (const auto& [text, said] : cases) {
        SCOPED_TRACE(text);
        answer(text);
        std::vector<std::string> errors;
        std::string got;
        EXPECT_FALSE(kx::fetchIrn(fifth, errors, got));
        std::string all;
        for (const std::string& e : errors) all += e + ";";
        EXPECT_NE(all.find(said), std::string::npos) << all;
        EXPECT_TRUE(kx::irnRow(fifth).empty());
        EXPECT_TRUE(kx::signedQr(fifth).empty());
        EXPECT_FALSE(fs::exists(work("e_param.txt")));
    }
    // Without the stand-in's answer the portal cannot be reached.
    ::unsetenv("KX_OSSORY_ANSWER");
    std::vector<std::string> errors;
    std::string got;
    EXPECT_FALSE(kx::fetchIrn(fifth, errors, got));
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.back(), "E-invoice portal cannot be reached");
}

TEST_F(IrnFetch, CredentialsUnderAnotherInstallationSecretCannotBeRead) {
    std::ofstream(secret_, std::ios::trunc) << "fedcba9876543210fedcba9876543210\n";
    answer("success|" + std::string(64, 'f') + "|1|2|" + fifth + "|qr");
    std::vector<std::string> errors;
    std::string got;
    EXPECT_FALSE(kx::fetchIrn(fifth, errors, got));
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.back(), "Credentials cannot be read: enter them again");
    EXPECT_FALSE(fs::exists(root / "standin.log"));
}

}  // namespace
