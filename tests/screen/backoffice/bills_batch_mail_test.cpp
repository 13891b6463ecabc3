// Batch printing of bills without a format of the firm's and by e-mail: the demo firm's two sales
// bills sent by the batch through the real sender to a local SMTP server that records them (one
// mail a bill, to its party, the bill attached), and its purchase printed to a file of its own on
// the built-in layout.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "backoffice/bills_batch.h"
#include "billing/tablesets.h"
#include "core/copies.h"
#include "core/folders.h"
#include "core/locking.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/runstate_main.h"
#include "core/secrets.h"
#include "core/workareas.h"
#include "print/billprint.h"
#include "print/diskf.h"
#include "print/mail.h"
#include "runtime/dbf/dbf.h"
#include "runtime/out/printer.h"
#include "runtime/sys/files.h"
#include "runtime/value/strings.h"
#include "screen_harness.h"
#include "support/demo_sales.h"
#include "support/local_servers.h"

namespace {

using xb::Value;

constexpr const char* kMailPassword = "Batch|Pa55word";
constexpr const char* kMailSender = "billing@demotraders.example";

// A demo sales firm whose mail settings point at a local SMTP server started for each test under
// the test root, with mail addresses given to parties S0001 and S0002.
class BillBatchMail : public kxtest::DemoSales {
protected:
    void SetUp() override {
        DemoSales::SetUp();
        if (HasFatalFailure()) return;
        kx::declareBillPrintRunState();
        kx::rs::PRNTYPE.set(Value::str("0"));
        kx::rs::PCONTROL.set(Value::str("0"));
        kx::rs::MPRINTER.set(Value::str("C:\\PRINTER.PRN"));
        kx::rs::MPATH.set(Value::str("C:\\KX"));
        kx::rs::Z_PRN.set(Value::str("Y"));
        ::setenv("KX_DRIVE_C", root.c_str(), 1);
        std::string why;
        // The same password is stored as the firm's mail secret under "cA" and handed to the local
        // server, so both sides are set from one value.
        ASSERT_TRUE(kx::storeSecret("cA", kx::kMailPasswordKind, kMailPassword, &why)) << why;
        smtp = std::make_unique<kxtest::MailServer>(root / "smtp", kMailPassword);
        // A port of 0 is taken as the server not having started, which ends SetUp here.
        ASSERT_NE(smtp->port(), 0) << "the local SMTP server did not start";
        // The lambda reads smtp by reference, so the server must already exist; EMLPORT joins the
        // sender, a fixed middle part, the loopback host and that server's port with "|".
        kx::onFirmRow([&] {
            xb::fieldPut("EMLPORT",
                         Value::str(std::string(kMailSender) + "|*|0|127.0.0.1|" + std::to_string(smtp->port())));
            xb::dbCommit();
        });
        email("S0001", "acct@shreeganesh.example");
        email("S0002", "accounts@kaveri.example");
    }
    void TearDown() override {
        xb::closePrinterFiles();
        DemoSales::TearDown();
    }
    // A failed ASSERT here returns from this helper only, not from the test; the row is locked
    // around the write of CGM and unlocked after the commit.
    static void email(const std::string& party, const std::string& address) {
        kx::areas::Keep keep;
        ASSERT_TRUE(keep.select("customer"));
        xb::dbSetOrder(1);
        ASSERT_TRUE(xb::dbSeek(Value::str(party), 0)) << party;
        kx::RECLOCK();
        xb::fieldPut("CGM", Value::str(address));
        xb::dbCommit();
        kx::UN_LOCK();
    }
    // Leaves the table selected on the found record; returns 0 when the key is absent, so the
    // caller's list then holds record 0.
    static uint32_t header(const char* table, const std::string& key) {
        xb::dbSelectArea(std::string_view(table));
        kx::SETORDER("BBN");
        return xb::dbSeek(Value::str(key), 0) ? xb::recNo() : 0;
    }
    std::unique_ptr<kxtest::MailServer> smtp;
};

TEST_F(BillBatchMail, EachBillGoesToItsPartyWithTheBillAttached) {
    kx::BillBatchRequest r;
    r.op = kx::BillBatchOp::Print;
    r.print.to = "2";
    r.print.format = kx::activeBillFormat(false);
    if (r.print.format.empty()) r.print.format = "DEF";
    const std::vector<uint32_t> recs = {header("btemp", fifth), header("btemp", tenth)};
    kx::BillBatchOutcome o;
    bool sent = false;
    kxtest::ScreenHarness h;
    ASSERT_TRUE(h.run(std::vector<kxtest::Answer>{},
                      [&] {
                          ASSERT_TRUE(kx::EMAILGET());
                          o = kx::runBillBatch(r, recs);
                          // Short-circuit: EMAILTXT is called only when the batch marked the
                          // request as mailed.
                          sent = r.print.mailed && kx::EMAILTXT();
                      }))
        << h.stoppedAt() << h.dump();
    // On a mismatch, the first refusal's reason is printed.
    EXPECT_EQ(kx::batchSummary(o), "2 done, 0 refused") << (o.refused.empty() ? "" : o.refused[0].second);
    EXPECT_TRUE(sent);
    ASSERT_EQ(smtp->count(), 2);
    EXPECT_NE(smtp->envelope(1).find("to=acct@shreeganesh.example\n"), std::string::npos) << smtp->envelope(1);
    EXPECT_NE(smtp->envelope(2).find("to=accounts@kaveri.example\n"), std::string::npos) << smtp->envelope(2);
    // Each attachment is named series_number: A_1.prn comes from the first mail and A_2.prn from
    // the second.
    const std::string first = kxtest::mimeAttachment(smtp->message(1), "A_1.prn"),
                      second = kxtest::mimeAttachment(smtp->message(2), "A_2.prn");
    EXPECT_NE(first.find("SHREE GANESH"), std::string::npos) << smtp->message(1);
    EXPECT_NE(second.find("KAVERI"), std::string::npos) << smtp->message(2);
}

// withSavedBills is set before DemoFirm::SetUp so that the base setup sees it; the purchase tables
// are opened and indexed after it.
class BillBatchBuiltIn : public kxtest::DemoFirm {
protected:
    void SetUp() override {
        withSavedBills = true;
        DemoFirm::SetUp();
        if (HasFatalFailure()) return;
        kx::rs::F_GSTSYS.set(Value::str("1"));
        kx::rs::MVL.set(Value::str("A"));
        kx::rs::Z_PRN.set(Value::str("Y"));
        kx::declareBillPrintRunState();
        std::string why;
        ASSERT_TRUE(kx::openPurchaseTables(&why)) << why;
        kx::indexBillTables();
    }
    // The printer files are closed before the base teardown runs.
    void TearDown() override {
        xb::closePrinterFiles();
        DemoFirm::TearDown();
    }
};

// The demo's purchase, its firm keeping no purchase format, goes to a text file of its own on the
// built-in layout: its series and number name the file, which holds the supplier's bill number.
TEST_F(BillBatchBuiltIn, APurchaseWithoutAFormatPrintsOnTheBuiltInLayout) {
    xb::dbSelectArea(std::string_view("pbtemp"));
    kx::SETORDER("BBN");
    const uint32_t rec = xb::dbSeek(Value::str("z000001"), 0) ? xb::recNo() : 0;
    ASSERT_NE(rec, 0u);
    // Series, number and supplier number are read off the header before the batch runs; strNum
    // with width 10 and 0 decimals, trimmed, turns 12 into "12".
    const std::string series = xb::alltrim(xb::fieldGet("VTYPE").s());
    const std::string number = xb::alltrim(xb::strNum(xb::fieldGet("VNO").n(), 10, 0));
    const std::string supplierNumber = xb::alltrim(xb::strNum(xb::fieldGet("BNK").n(), 10, 0));
    kx::BillBatchRequest r;
    r.purchase = true;
    r.op = kx::BillBatchOp::Print;
    r.print.to = "3";
    r.print.control = "1";
    r.print.format = kx::activeBillFormat(true);
    // The run continues only when the firm has no active purchase format, so that the built-in
    // layout under "DEF" is the one exercised.
    ASSERT_EQ(r.print.format, "") << "the demo keeps no purchase format";
    r.print.format = "DEF";
    kx::BillBatchOutcome o;
    kxtest::ScreenHarness h;
    ASSERT_TRUE(h.run(std::vector<kxtest::Answer>{}, [&] { o = kx::runBillBatch(r, {rec}); }))
        << h.stoppedAt() << h.dump();
    EXPECT_EQ(kx::batchSummary(o), "1 done, 0 refused") << (o.refused.empty() ? "" : o.refused[0].second);
    std::string folder = kx::printFolder();
    // The folder is the print folder, else ydi, else xdi when ydi is empty.
    if (folder.empty()) folder = kx::folders::ydi().empty() ? kx::folders::xdi() : kx::folders::ydi();
    const std::string text = xb::memoRead(folder + "\\" + series + "_" + number + ".txt");
    // The trailing space keeps "Bill No: 12" from matching inside "Bill No: 123".
    EXPECT_NE(text.find("Bill No: " + supplierNumber + " "), std::string::npos) << text;
}

}  // namespace
