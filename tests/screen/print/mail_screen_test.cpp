// The bill of the 5th sent by e-mail and announced by SMS from the output choice after saving, on
// the demo firm, through the real senders: the mail to a local SMTP server that records what it
// takes (the password only on the sender's standard input, in no file of the tree), statements,
// the refusals that prepare nothing, the server down; the SMS to a local stand-in gateway with the
// message URL-encoded, the settings message and the silent flag "0".
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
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
#include "support/local_servers.h"
#include "ui_fixture.h"

namespace {

namespace fs = std::filesystem;
using xb::Value;

constexpr const char* kPassword = "Mail|Pa55\"word";
constexpr const char* kSender = "billing@demotraders.example";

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
        std::string why;
        ASSERT_TRUE(kx::storeSecret("cA", kx::kMailPasswordKind, kPassword, &why)) << why;
    }
    void TearDown() override {
        xb::closePrinterFiles();
        DemoSales::TearDown();
    }
    // The local mail server, the firm's settings sending to it.
    void mailServer() {
        smtp = std::make_unique<kxtest::MailServer>(root / "smtp", kPassword);
        ASSERT_NE(smtp->port(), 0) << "the local SMTP server did not start";
        serverSettings();
    }
    void serverSettings() const { settings(std::string(kSender) + "|*|0|127.0.0.1|" + std::to_string(smtp->port())); }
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
    std::string yy() const { return std::to_string(year).substr(2); }
    // F3's Email on the bill of the 5th; the screens as each key was taken.
    std::vector<kxtest::Shot> email(const std::string& keysAfter = {}) {
        kxtest::ScreenHarness h;
        kxtest::KeyRecorder rec(h.term());
        onBill();
        EXPECT_TRUE(h.run("{Right 5}{Enter}" + keysAfter, [] { kx::BILLPRNT(); })) << h.dump();
        return rec.shots;
    }
    // A statement of the demo party mailed as the statements' outputs do: its print file holds text.
    static bool statement(char kind, const char* control, bool builtIn) {
        if (!kx::EMAILGET()) return false;
        kx::rs::PCONTROL.set(Value::str(control));
        kx::MailItem m;
        m.kind = kind;
        m.statement = 5;
        m.name = m.party = "S0001";
        m.from = "01/04/26";
        m.to = "30/04/26";
        m.builtIn = builtIn;
        std::string file;
        if (!kx::EMAILLIN(m, false, file)) return false;
        std::ofstream(xb::hostPath(file, true), std::ios::binary) << "STATEMENT OF S0001\r\nBalance 51152.00\r\n";
        return kx::EMAILTXT();
    }

public:
    std::unique_ptr<kxtest::MailServer> smtp;
};

TEST_F(BillByMail, TheBillGoesToThePartyAndThePasswordOnlyToTheSender) {
    mailServer();
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<kxtest::Shot> shots = email();
    EXPECT_FALSE(seen(shots, "Pa55"));
    const std::string folder = kx::mailFolder();
    const std::string port = std::to_string(smtp->port());
    const std::vector<std::string> lines = linesOf(mailFile("email.txt"));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], std::string(kSender) + "||127.0.0.1|" + port + "|" + folder + "\\emaillog.txt|" + folder +
                            "|True|300000|DEMO TRADERS");
    const std::string subject = "Bill no:A_1 Dtd:05/04/" + yy() + " (SHREE GANESH STORES:DADAR, MUMBAI)";
    EXPECT_EQ(lines[1], "acct@shreeganesh.example|" + folder + "\\A_1.prn|" + subject +
                            "|Dear Sir,^^Please find above bill as attachment.^^For DEMO TRADERS");
    EXPECT_NE(readAll(mailFile("A_1.prn")).find("51152.00"), std::string::npos);
    // What the server took: one mail from the sender to the party, after a login with the stored
    // password.
    ASSERT_EQ(smtp->count(), 1);
    EXPECT_EQ(smtp->envelope(1), std::string("from=") + kSender + "\nto=acct@shreeganesh.example\nlogin=" + kSender +
                                     " password=matches\n");
    const std::string mail = smtp->message(1);
    EXPECT_NE(mail.find("\r\nFrom: " + std::string(kSender) + "\r\n"), std::string::npos) << mail;
    EXPECT_NE(mail.find("\r\nTo: acct@shreeganesh.example\r\n"), std::string::npos) << mail;
    EXPECT_NE(mail.find("\r\nSubject: " + subject + "\r\n"), std::string::npos) << mail;
    EXPECT_NE(mail.find("\r\n\r\nDear Sir,\r\n\r\nPlease find above bill as attachment.\r\n\r\nFor DEMO TRADERS\r\n"),
              std::string::npos)
        << mail;
    EXPECT_EQ(kxtest::mimeAttachment(mail, "A_1.prn"), readAll(mailFile("A_1.prn")));
    EXPECT_NE(kxtest::mimeAttachment(mail, "A_1.prn").find("51152.00"), std::string::npos);
    EXPECT_NE(readAll(mailFile("emaillog.txt")).find("acct@shreeganesh.example|" + subject + "|sent\r\n"),
              std::string::npos);
    // The password is in no file of the tree, in the clear.
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        if (!e.is_regular_file()) continue;
        EXPECT_EQ(readAll(e.path()).find("Pa55"), std::string::npos) << e.path();
    }
}

// Statements through the server, each refusal told preparing no file and sending nothing, the
// server down or refusing the login told with email.txt kept; the bill's print flag never moves.
TEST_F(BillByMail, StatementsRefusalsAndFailedSends) {
    mailServer();
    ASSERT_FALSE(HasFatalFailure());
    struct Case {
        const char* name;
        std::function<void(BillByMail&)> arrange;
        bool statement;        // a statement (else F3's Email on the bill)
        const char* told;      // "": sent
        bool prepared;         // email.txt written
        const char* attached;  // what the server took ("": nothing)
    };
    const std::vector<Case> cases = {
        {"a ledger", [](BillByMail&) {}, true, "", true, "ledS0001.prn"},
        {"a company statement on DEF with PDF", [](BillByMail&) {}, true, "", true, "cmpS0001.prn"},
        {"a party without @", [](BillByMail&) { partyEmail("acct.shreeganesh.example"); }, false,
         "SHREE GANESH STORES 's Email id not or wrongly defined", false, ""},
        {"no sender", [](BillByMail&) { settings(""); }, false,
         "Define Sender's mail-id and passwords in firms mgmt. of zeb64.exe", false, ""},
        {"a sender without host", [](BillByMail&) { settings(std::string(kSender) + "|*|0||587"); }, false,
         "Define Sender's mail-id and passwords in firms mgmt. of zeb64.exe", false, ""},
        {"a wrong password", [](BillByMail&) { ASSERT_TRUE(kx::storeSecret("cA", kx::kMailPasswordKind, "other")); },
         false, "Email not sent: Login denied", true, ""},
        {"the server down", [](BillByMail& t) { t.smtp->stop(); }, false, "Email not sent: ", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange(*this);
        const int before = smtp->count();
        if (c.statement) {
            kxtest::ScreenHarness h;
            const bool ledger = std::string(c.name) == "a ledger";
            EXPECT_TRUE(h.run("", [&] { EXPECT_TRUE(statement(ledger ? '3' : '2', ledger ? "0" : "3", !ledger)); }))
                << h.dump();
        } else {
            const std::vector<kxtest::Shot> shots = email("{Enter}");
            EXPECT_TRUE(seen(shots, c.told));
            EXPECT_EQ(fs::exists(mailFile("A_1.prn")), c.prepared);
        }
        EXPECT_EQ(fs::exists(mailFile("email.txt")), c.prepared);
        if (*c.attached) {
            ASSERT_EQ(smtp->count(), before + 1);
            const std::string mail = smtp->message(before + 1);
            EXPECT_NE(kxtest::mimeAttachment(mail, c.attached).find("Balance 51152.00"), std::string::npos) << mail;
        } else {
            EXPECT_EQ(smtp->count(), before);
        }
        onBill();
        EXPECT_EQ(xb::fieldGet("PFLAG").s(), " ");
        // Back to settings that would send.
        serverSettings();
        partyEmail("acct@shreeganesh.example");
        ASSERT_TRUE(kx::storeSecret("cA", kx::kMailPasswordKind, kPassword));
        for (const char* f : {"email.txt", "A_1.prn"}) fs::remove(mailFile(f));
    }
}

// A mail goes only to its party's address with only its file: a party name holding "|", a line
// end and "É" stays inside the subject (sent as UTF-8); an address holding "|" or a line end is
// refused and nothing is prepared or sent; a line bent in the parameter table after it was written
// is refused by the sender.
TEST_F(BillByMail, OneMailToThePartysAddressWithItsFile) {
    mailServer();
    ASSERT_FALSE(HasFatalFailure());
    {
        kx::areas::Keep keep;
        ASSERT_TRUE(keep.select("master"));
        xb::dbSetOrder(1);
        ASSERT_TRUE(xb::dbSeek(Value::str("S0001"), 0));
        kx::RECLOCK();
        xb::fieldPut("MNE", Value::str("CAF\x90|C:\\KX\\SYSMAIN.DBF\nx@evil.in"));
        xb::dbCommit();
        kx::UN_LOCK();
    }
    {
        kxtest::ScreenHarness h;
        EXPECT_TRUE(h.run("", [&] { EXPECT_TRUE(statement('3', "0", true)); })) << h.dump();
    }
    ASSERT_EQ(smtp->count(), 1);
    EXPECT_EQ(smtp->envelope(1), std::string("from=") + kSender + "\nto=acct@shreeganesh.example\nlogin=" + kSender +
                                     " password=matches\n");
    const std::string mail = smtp->message(1);
    EXPECT_NE(kxtest::mimeAttachment(mail, "ledS0001.prn").find("Balance 51152.00"), std::string::npos) << mail;
    EXPECT_EQ(mail.find("SYSMAIN"), std::string::npos) << mail;
    EXPECT_EQ(mail.find("x@evil.in\r\n"), std::string::npos) << mail;
    EXPECT_NE(mail.find("Subject: =?UTF-8?B?"), std::string::npos) << mail;
    const std::vector<std::string> lines = linesOf(mailFile("email.txt"));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[1].find("(CAF\xC3\x89/C:\\KX\\SYSMAIN.DBF x@evil.in)|"), std::string::npos) << lines[1];

    // Addresses that would add a part or a line: refused before anything is prepared.
    for (const char* address :
         {"e@v.il|C:\\KX\\SYSMAIN.DBF", "acct@shreeganesh.example\nx@evil.in", "acct@shreeganesh.example\r"}) {
        SCOPED_TRACE(address);
        partyEmail(address);
        fs::remove(mailFile("email.txt"));
        kxtest::ScreenHarness h;
        kxtest::KeyRecorder rec(h.term());
        EXPECT_TRUE(h.run("{Enter}", [&] { EXPECT_FALSE(statement('3', "0", true)); })) << h.dump();
        EXPECT_TRUE(seen(rec.shots, "'s Email id not or wrongly defined"));
        EXPECT_FALSE(fs::exists(mailFile("email.txt")));
        EXPECT_EQ(smtp->count(), 1);
    }

    // A line of more parts than four, however it came into the table: the sender sends nothing.
    partyEmail("acct@shreeganesh.example");
    {
        kxtest::ScreenHarness h;
        EXPECT_TRUE(h.run("{Enter}", [&] {
            ASSERT_TRUE(kx::EMAILGET());
            kx::rs::PCONTROL.set(Value::str("0"));
            kx::MailItem m;
            m.kind = '3';
            m.name = m.party = "S0001";
            std::string file;
            ASSERT_TRUE(kx::EMAILLIN(m, false, file));
            std::ofstream(xb::hostPath(file, true), std::ios::binary) << "STATEMENT\r\n";
            kx::areas::Keep keep;
            ASSERT_TRUE(keep.select("dvfile0"));
            xb::dbGoBottom();
            xb::fieldPut("LN1", Value::str("e@v.il|C:\\KX\\SYSMAIN.DBF|" + xb::rtrim(xb::fieldGet("LN1").s())));
            xb::dbCommit();
            EXPECT_FALSE(kx::EMAILTXT());
        })) << h.dump();
    }
    EXPECT_EQ(smtp->count(), 1);
    EXPECT_NE(readAll(mailFile("emaillog.txt")).find("failed: the mail line has more than four parts"),
              std::string::npos);
}

// The bill's SMS: the message in its box, then the gateway's request with the mobile number and
// the message URL-encoded in their places, as offered and with quotes, "&" and "%" typed into it.
TEST_F(BillByMail, TheSmsCarriesTheMessageEncoded) {
    kxtest::Gateway gateway(root / "gateway");
    ASSERT_NE(gateway.port(), 0) << "the local gateway did not start";
    std::string why;
    ASSERT_TRUE(kx::storeSecret(
        "cA", kx::kSmsKind,
        "http://127.0.0.1:" + std::to_string(gateway.port()) + "/send?key=K3y&|to=@mobile@&msg=@text@||||||||1", &why))
        << why;
    const std::string offered =
        "Dear Customer, your billNo:A-1 dtd:05/04/" + yy() + " Amount:51152.00 has been generated,Plz acknowledge.";
    struct Case {
        const char* name;
        const char* keys;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"as offered", "{Enter}", offered},
        {"quotes, & and % typed", "{Home}{Ins}\"Q&A\" 100% {Enter}", "\"Q&A\" 100% " + offered},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        kxtest::ScreenHarness h;
        kxtest::KeyRecorder rec(h.term());
        onBill();
        ASSERT_TRUE(h.run({{"SMS", "{Right 4}{Enter}"}, {"the message", cases[i].keys}}, [] { kx::BILLPRNT(); }))
            << h.stoppedAt() << h.dump();
        EXPECT_TRUE(seen(rec.shots, "Message:"));
        const std::vector<std::string> got = gateway.requests();
        ASSERT_EQ(got.size(), i + 1);
        const std::string head = "GET /send?key=K3y&to=02224300000&msg=";
        ASSERT_EQ(got[i].rfind(head, 0), 0u) << got[i];
        const std::string text = got[i].substr(head.size());
        EXPECT_EQ(text.find_first_of("\"& ;`$/@"), std::string::npos) << text;
        EXPECT_EQ(kxtest::percentDecoded(text), cases[i].message);
    }
    // Nothing else happens after an SMS: no print, no mail.
    onBill();
    EXPECT_EQ(xb::fieldGet("PFLAG").s(), " ");
    EXPECT_FALSE(fs::exists(mailFile("email.txt")));
}

// Settings whose address is under 20 characters: with flag "1" the settings message, with flag "0"
// nothing at all; a long address switched off sends nothing silently too; a gateway refusing the
// request is told.
TEST_F(BillByMail, ShortOrSwitchedOffSettingsSendNoSms) {
    kxtest::Gateway gateway(root / "gateway", 503);
    ASSERT_NE(gateway.port(), 0) << "the local gateway did not start";
    const std::string address = "http://127.0.0.1:" + std::to_string(gateway.port()) + "/send?to=@mobile@&msg=@text@";
    struct Case {
        std::string settings;
        const char* keys;
        bool told;
    };
    const std::vector<Case> cases = {
        {"s/@mobile@|@text@||||||||1", "{Right 4}{Enter}{Enter}", true},
        {"s/@mobile@|@text@||||||||0", "{Right 4}{Enter}", false},
        {address + "|||||||||0", "{Right 4}{Enter}", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        std::string why;
        ASSERT_TRUE(kx::storeSecret("cA", kx::kSmsKind, c.settings, &why)) << why;
        kxtest::ScreenHarness h;
        kxtest::KeyRecorder rec(h.term());
        onBill();
        ASSERT_TRUE(h.run(c.keys, [] { kx::BILLPRNT(); })) << h.dump();
        EXPECT_EQ(h.keysLeft(), 0u);
        EXPECT_EQ(seen(rec.shots, "Define sms service provider details and other parameters in firms mgmt."), c.told);
        EXPECT_FALSE(seen(rec.shots, "Message:"));
    }
    EXPECT_TRUE(gateway.requests().empty());
    // Switched on, the gateway refusing: told, the request made once.
    std::string why;
    ASSERT_TRUE(kx::storeSecret("cA", kx::kSmsKind, address + "|||||||||1", &why)) << why;
    kxtest::ScreenHarness h;
    kxtest::KeyRecorder rec(h.term());
    onBill();
    ASSERT_TRUE(h.run("{Right 4}{Enter}{Enter}{Enter}", [] { kx::BILLPRNT(); })) << h.dump();
    EXPECT_TRUE(seen(rec.shots, "SMS not sent: "));
    EXPECT_EQ(gateway.requests().size(), 1u);
}

}  // namespace
