// The bill of the 5th sent by e-mail and announced by SMS from the output choice after saving, on
// the demo firm: the mail parameter file and the message the sender stand-in receives (the
// password only on its standard input, in no file of the tree), the refusals that prepare nothing,
// the server down; the SMS request with the message URL-encoded, the settings message and the
// silent flag "0".
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "core/copies.h"
#include "core/locking.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/runstate_main.h"
#include "core/secrets.h"
#include "print/billprint.h"
#include "print/mail.h"
#include "runtime/dbf/dbf.h"
#include "runtime/out/printer.h"
#include "runtime/sys/paths.h"
#include "runtime/value/strings.h"
#include "screen_harness.h"
#include "support/demo_sales.h"
#include "ui_fixture.h"

namespace {

namespace fs = std::filesystem;
using xb::Value;

constexpr const char* kPassword = "Mail|Pa55\"word";

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> linesOf(const fs::path& p) {
    std::vector<std::string> out;
    std::ifstream in(p, std::ios::binary);
    for (std::string l; std::getline(in, l);) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        out.push_back(l);
    }
    return out;
}

bool seen(const std::vector<kxtest::Shot>& shots, const std::string& text) {
    for (const kxtest::Shot& s : shots)
        for (const std::string& r : s.rows)
            if (r.find(text) != std::string::npos) return true;
    return false;
}

class BillByMail : public kxtest::DemoSales {
protected:
    void SetUp() override {
        DemoSales::SetUp();
        if (HasFatalFailure()) return;
        kx::declareBillPrintRunState();
        kx::rs::PRNTYPE.set(Value::str("0"));
        kx::rs::PCONTROL.set(Value::str("0"));
        kx::rs::MPRINTER.set(Value::str("C:\\PRINTER.PRN"));
        kx::rs::MPATH.set(Value::str("C:\\KX"));
        kx::rs::Z_NEXT.set(Value::str(" "));
        kx::rs::MF_TYPE.set(Value::str(" "));
        ::setenv("KX_DRIVE_C", root.c_str(), 1);
        ::setenv("KX_STANDIN_LOG", (root / "standin.log").c_str(), 1);
        ::setenv("KX_ORVANE_DIR", (root / "outbox").c_str(), 1);
        ::setenv("KX_ORVANE_EXPECT", kPassword, 1);
        ::setenv("KX_LUMBAK_DIR", (root / "gateway").c_str(), 1);
        fs::create_directories(root / "outbox");
        fs::create_directories(root / "gateway");
        settings("billing@demotraders.example|*|0|smtp.demotraders.example|587");
        std::string why;
        ASSERT_TRUE(kx::storeSecret("cA", kx::kMailPasswordKind, kPassword, &why)) << why;
    }
    void TearDown() override {
        xb::closePrinterFiles();
        for (const char* v : {"KX_ORVANE_DIR", "KX_ORVANE_EXPECT", "KX_ORVANE_FAIL", "KX_LUMBAK_DIR", "KX_STANDIN_LOG"})
            ::unsetenv(v);
        DemoSales::TearDown();
    }
    static void settings(const std::string& emlport) {
        kx::onFirmRow([&] {
            xb::fieldPut("EMLPORT", Value::str(emlport));
            xb::dbCommit();
        });
    }
    static void partyEmail(const std::string& email) {
        kx::areas::Keep keep;
        ASSERT_TRUE(keep.select("customer"));
        xb::dbSetOrder(1);
        ASSERT_TRUE(xb::dbSeek(Value::str("S0001"), 0));
        kx::RECLOCK();
        xb::fieldPut("CGM", Value::str(email));
        xb::dbCommit();
        kx::UN_LOCK();
    }
    void onBill() {
        xb::dbSelectArea("btemp");
        kx::SETORDER("BBN");
        ASSERT_TRUE(xb::dbSeek(Value::str(fifth), 0));
    }
    fs::path mailFile(const std::string& name) const { return xb::hostPath(kx::mailFolder() + "\\" + name); }
    std::string log() const { return readAll(root / "standin.log"); }
    std::string yy() const { return std::to_string(year).substr(2); }
    // F3's Email on the bill of the 5th; the screens as each key was taken.
    std::vector<kxtest::Shot> email(const std::string& keysAfter = {}) {
        kxtest::ScreenHarness h;
        kxtest::KeyRecorder rec(h.term());
        onBill();
        EXPECT_TRUE(h.run("{Right 5}{Enter}" + keysAfter, [] { kx::BILLPRNT(); })) << h.dump();
        return rec.shots;
    }
};

TEST_F(BillByMail, TheBillGoesToThePartyAndThePasswordOnlyToTheSender) {
    email();
    const std::string folder = kx::mailFolder();
    const std::vector<std::string> lines = linesOf(mailFile("email.txt"));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "billing@demotraders.example||smtp.demotraders.example|587|" + folder + "\\emaillog.txt|" +
                            folder + "|True|300000|DEMO TRADERS");
    EXPECT_EQ(lines[1], "acct@shreeganesh.example|" + folder + "\\A_1.prn|Bill no:A_1 Dtd:05/04/" + yy() +
                            " (SHREE GANESH STORES:DADAR, MUMBAI)|Dear Sir,^^Please find above bill as "
                            "attachment.^^For DEMO TRADERS");
    EXPECT_NE(readAll(mailFile("A_1.prn")).find("51152.00"), std::string::npos);
    // What the server received.
    const std::string mail = readAll(root / "outbox" / "mail1.txt");
    EXPECT_NE(mail.find("From: billing@demotraders.example\nTo: acct@shreeganesh.example\nSubject: Bill no:A_1 "
                        "Dtd:05/04/" +
                        yy() +
                        " (SHREE GANESH STORES:DADAR, MUMBAI)\n\nDear Sir,\n\nPlease find above bill as "
                        "attachment.\n\nFor DEMO TRADERS\n\nAttachment: "),
              std::string::npos)
        << mail;
    EXPECT_NE(xb::lower(mail).find("attachment: a_1.prn\n"), std::string::npos);
    EXPECT_NE(mail.find("51152.00"), std::string::npos);
    EXPECT_EQ(log(), "orvane\t" + folder + "\\email.txt\tmails=1\tpassword=matches\n");
    EXPECT_NE(readAll(mailFile("emaillog.txt")).find("acct@shreeganesh.example|Bill no:A_1"), std::string::npos);
    // The password is in no file of the tree, in the clear.
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        if (!e.is_regular_file()) continue;
        EXPECT_EQ(readAll(e.path()).find("Pa55"), std::string::npos) << e.path();
    }
}

// Each refusal is told, prepares no file and sends nothing; the server down keeps email.txt.
TEST_F(BillByMail, RefusalsPrepareNothingAndAFailedSendIsTold) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        const char* told;
        bool prepared;  // email.txt and the attachment written
    };
    const std::vector<Case> cases = {
        {"a party without @", [] { partyEmail("acct.shreeganesh.example"); },
         "SHREE GANESH STORES 's Email id not or wrongly defined", false},
        {"no sender", [] { settings(""); }, "Define Sender's mail-id and passwords in firms mgmt. of zeb64.exe", false},
        {"a sender without host", [] { settings("billing@demotraders.example|*|0||587"); },
         "Define Sender's mail-id and passwords in firms mgmt. of zeb64.exe", false},
        {"the server down", [] { ::setenv("KX_ORVANE_FAIL", "1", 1); },
         "Email not sent: orvane.exe ended with a failure", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        const std::vector<kxtest::Shot> shots = email("{Enter}");
        EXPECT_TRUE(seen(shots, c.told));
        EXPECT_EQ(fs::exists(mailFile("email.txt")), c.prepared);
        EXPECT_EQ(fs::exists(mailFile("A_1.prn")), c.prepared);
        EXPECT_TRUE(fs::is_empty(root / "outbox"));
        EXPECT_EQ(log().find("orvane") != std::string::npos, c.prepared);
        onBill();
        EXPECT_EQ(xb::fieldGet("PFLAG").s(), " ");
        // Back to settings that would send.
        settings("billing@demotraders.example|*|0|smtp.demotraders.example|587");
        partyEmail("acct@shreeganesh.example");
        ::unsetenv("KX_ORVANE_FAIL");
        for (const char* f : {"email.txt", "A_1.prn"}) fs::remove(mailFile(f));
        fs::remove(root / "standin.log");
    }
}

// The bill's SMS: the message in its box, then the request on lumbak's standard input with the
// mobile number and the message URL-encoded in their places.
TEST_F(BillByMail, TheSmsCarriesTheMessageEncoded) {
    const std::string address = "https://sms.example/send?key=K3y&to=@mobile@&msg=@text@";
    std::string why;
    ASSERT_TRUE(
        kx::storeSecret("cA", kx::kSmsKind, "https://sms.example/send?key=K3y&|to=@mobile@&msg=@text@||||||||1", &why))
        << why;
    {
        kxtest::ScreenHarness h;
        kxtest::KeyRecorder rec(h.term());
        onBill();
        ASSERT_TRUE(h.run({{"SMS", "{Right 4}{Enter}"}, {"the message as offered", "{Enter}"}}, [] { kx::BILLPRNT(); }))
            << h.stoppedAt() << h.dump();
        EXPECT_TRUE(seen(rec.shots, "Message:"));
    }
    const std::string message =
        "Dear Customer, your billNo:A-1 dtd:05/04/" + yy() + " Amount:51152.00 has been generated,Plz acknowledge.";
    EXPECT_EQ(readAll(root / "gateway" / "request.txt"), kx::smsRequest(address, "02224300000", message) + "\n");
    EXPECT_EQ(kx::smsRequest(address, "022-24300000", message),
              "https://sms.example/send?key=K3y&to=02224300000&msg=" + kx::urlEncode(message));
    EXPECT_EQ(log(), "lumbak\trequest=given\n");
    // Nothing else happens after an SMS: no print, no mail.
    onBill();
    EXPECT_EQ(xb::fieldGet("PFLAG").s(), " ");
    EXPECT_FALSE(fs::exists(mailFile("email.txt")));
}

// Settings whose address is under 20 characters: with flag "1" the settings message, with flag "0"
// nothing at all; no SMS in either case.
TEST_F(BillByMail, ShortOrSwitchedOffSettingsSendNoSms) {
    for (const char* flag : {"1", "0"}) {
        SCOPED_TRACE(flag);
        std::string why;
        ASSERT_TRUE(kx::storeSecret("cA", kx::kSmsKind, std::string("s/@mobile@|@text@||||||||") + flag, &why));
        kxtest::ScreenHarness h;
        kxtest::KeyRecorder rec(h.term());
        onBill();
        const bool one = std::string(flag) == "1";
        ASSERT_TRUE(h.run(one ? "{Right 4}{Enter}{Enter}" : "{Right 4}{Enter}", [] { kx::BILLPRNT(); })) << h.dump();
        EXPECT_EQ(h.keysLeft(), 0u);
        EXPECT_EQ(seen(rec.shots, "Define sms service provider details and other parameters in firms mgmt."), one);
        EXPECT_FALSE(seen(rec.shots, "Message:"));
    }
    // A long address switched off sends nothing silently too.
    std::string why;
    ASSERT_TRUE(kx::storeSecret("cA", kx::kSmsKind, "https://sms.example/send?to=@mobile@&msg=@text@|||||||||0", &why));
    kxtest::ScreenHarness h;
    onBill();
    ASSERT_TRUE(h.run("{Right 4}{Enter}", [] { kx::BILLPRNT(); })) << h.dump();
    EXPECT_EQ(h.keysLeft(), 0u);
    EXPECT_FALSE(fs::exists(root / "gateway" / "request.txt"));
    EXPECT_EQ(log(), "");
}

}  // namespace
