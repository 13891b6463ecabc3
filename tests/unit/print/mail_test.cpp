// The mails of bills and statements: names, subjects and bodies by kind, the attachment's
// extension by the output kind (a statement on the built-in layout always ".prn"), the mail
// settings' text, and the SMS request with the message URL-encoded.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/copies.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "print/mail.h"
#include "runtime/dbf/dbf.h"
#include "runtime/sys/paths.h"
#include "runtime/value/strings.h"
#include "support/demo_firm.h"
#include "support/local_servers.h"

namespace {

namespace fs = std::filesystem;
using xb::Value;

TEST(MailTexts, NamesSubjectsAndBodiesByKind) {
    struct Case {
        char kind;
        int statement;
        const char* file;
        const char* subject;
        const char* what;
    };
    // Kind 1 is a bill named by its number, with the date and party place in the subject; kinds 2
    // and 3 use the from and to dates, and for kind 3 the statement number picks the file prefix
    // and wording, 1 and 6 both giving the unpaid form.
    const Case cases[] = {
        {'1', 0, "A_1", "Bill no:A_1 Dtd:05/04/26 (SHREE GANESH STORES:DADAR, MUMBAI)", "bill"},
        {'2', 0, "cmpS0001", "Company Statement w.e.f.:01/04/26 to 30/04/26 (SHREE GANESH STORES)",
         "company statement"},
        {'3', 1, "unpS0001", "Unpaid Statement w.e.f.:01/04/26 to 30/04/26 (SHREE GANESH STORES)", "unpaid statement"},
        {'3', 6, "unpS0001", "Unpaid Statement w.e.f.:01/04/26 to 30/04/26 (SHREE GANESH STORES)", "unpaid statement"},
        {'3', 2, "balS0001", "Balance Statement w.e.f.:01/04/26 to 30/04/26 (SHREE GANESH STORES)",
         "balance statement"},
        {'3', 3, "cnfS0001", "Balance Confirmation w.e.f.:01/04/26 to 30/04/26 (SHREE GANESH STORES)",
         "balance confirmation"},
        {'3', 4, "stmS0001", "Statement of bills w.e.f.:01/04/26 to 30/04/26 (SHREE GANESH STORES)",
         "statement of bills"},
        {'3', 5, "ledS0001", "Ledger w.e.f.:01/04/26 to 30/04/26 (SHREE GANESH STORES)", "ledger statement"},
        {'3', 7, "supS0001", "Supply order of (SHREE GANESH STORES(", "supply order"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        kx::MailItem m;
        m.kind = c.kind;
        m.statement = c.statement;
        m.name = c.kind == '1' ? "A_1" : "S0001";
        m.date = "05/04/26";
        m.from = "01/04/26";
        m.to = "30/04/26";
        EXPECT_EQ(kx::mailFileName(m), c.file);
        EXPECT_EQ(kx::mailSubject(m, "SHREE GANESH STORES", "DADAR, MUMBAI"), c.subject);
        // The ^ marks of the body are expected as written; only the item's wording and the firm
        // name change from case to case.
        EXPECT_EQ(kx::mailBody(m, "DEMO TRADERS"),
                  std::string("Dear Sir,^^Please find above ") + c.what + " as attachment.^^For DEMO TRADERS");
    }
}

TEST(MailTexts, TheSettingsKeepNoPassword) {
    // The second field holds * in place of a password and the port is empty, so parsing supplies
    // 587, which the text written back then carries as its fifth field.
    const kx::MailSettings s = kx::parseMailSettings("billing@demo.example|*|1|smtp.demo.example|");
    EXPECT_EQ(s.sender, "billing@demo.example");
    EXPECT_EQ(s.alert, "1");
    EXPECT_EQ(s.host, "smtp.demo.example");
    EXPECT_EQ(s.port, "587");
    EXPECT_EQ(kx::mailSettingsText(s), "billing@demo.example|*|1|smtp.demo.example|587");
    // A port that is given is kept.
    EXPECT_EQ(kx::parseMailSettings("a@b|*|0|localhost|2525").port, "2525");
}

// The typed message arrives intact whatever it holds: quotes, ampersands, percent signs and
// blanks cannot break the address or the shell.
TEST(SmsRequest, TheMessageIsEncodedInItsPlace) {
    // Only the @mobile@ and @text@ placeholders are replaced; key and from stay as written.
    const std::string address = "https://sms.example/api?key=K3y&to=@mobile@&msg=@text@&from=DEMO";
    for (const std::string& message :
         {std::string(
              "Dear Customer, your billNo:A-1 dtd:05/04/26 Amount:51152.00 has been generated,Plz acknowledge."),
          std::string("Say \"hi\" & pay 100% now; rm -rf / `x` $HOME"), std::string("@text@ @mobile@")}) {
        SCOPED_TRACE(message);
        // The number loses its plus sign, blank and hyphen and becomes 919820012345, as the head
        // below expects.
        const std::string r = kx::smsRequest(address, "+91 98200-12345", message);
        const std::string head = "https://sms.example/api?key=K3y&to=919820012345&msg=";
        ASSERT_EQ(r.rfind(head, 0), 0u) << r;
        // The encoded message lies between the fixed head and the 10-character tail &from=DEMO.
        const std::string text = r.substr(head.size(), r.size() - head.size() - std::string("&from=DEMO").size());
        EXPECT_EQ(r.substr(r.size() - 10), "&from=DEMO");
        // None of these characters may appear raw; each must be percent-encoded, which is why
        // decoding gives back the message exactly.
        EXPECT_EQ(text.find_first_of("\"& ;`$/@"), std::string::npos) << text;
        EXPECT_EQ(kxtest::percentDecoded(text), message);
    }
}

// EMAILLIN on the demo firm: the line added, the print file and the attachment by output kind.
class StatementMail : public kxtest::DemoFirm {
protected:
    void SetUp() override {
        DemoFirm::SetUp();
        // A fatal failure in the base set-up stops here instead of going on with a broken firm.
        if (HasFatalFailure()) return;
        ::setenv("KX_DRIVE_C", root.c_str(), 1);
        kx::rs::XVN.set(Value::str("cA"));
    }
    // The lines of the mail parameter table.
    static std::vector<std::string> mailLines() {
        std::vector<std::string> out;
        // The current area is kept and restored so reading dvfile0 leaves the selected area as the
        // mail code left it.
        const int keep = xb::currentArea();
        // With no dvfile0 area there are no lines, and the size check in the test then fails.
        if (!xb::dbSelectArea(std::string_view("dvfile0"))) return out;
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip()) {
            // LN1 is padded to 77 and LN2 to LN5 to 65 each, so one record reads as a single line
            // split over five fields, trimmed at its ends.
            std::string l = xb::padr(xb::fieldGet("LN1").s(), 77);
            for (const char* f : {"LN2", "LN3", "LN4", "LN5"}) l += xb::padr(xb::fieldGet(f).s(), 65);
            out.push_back(xb::alltrim(l));
        }
        xb::dbSelectArea(keep);
        return out;
    }
};

TEST_F(StatementMail, TheAttachmentFollowsTheOutputKind) {
    kx::onFirmRow([] {
        // EMLPORT holds the settings in the pipe-separated form parsed above, with port 2525.
        xb::fieldPut("EMLPORT", Value::str("billing@demo.example|*|0|localhost|2525"));
        xb::dbCommit();
    });
    struct Case {
        const char* control;
        char kind;
        bool builtIn;
        const char* printed;
        const char* attached;
    };
    // Controls 0 and 3 print .prn, 1 prints .txt and 2 prints .csv; under 3 a statement on the
    // built-in layout is still attached as .prn, while a statement on another layout and a bill
    // are attached as .pdf.
    const Case cases[] = {
        {"0", '3', true, "ledS0001.prn", "ledS0001.prn"},
        {"1", '3', true, "ledS0001.txt", "ledS0001.txt"},
        {"3", '3', true, "ledS0001.prn", "ledS0001.prn"},
        {"3", '2', true, "cmpS0001.prn", "cmpS0001.prn"},
        {"3", '2', false, "cmpS0001.prn", "cmpS0001.pdf"},
        {"2", '2', false, "cmpS0001.csv", "cmpS0001.csv"},
        {"3", '1', true, "A_1.prn", "A_1.pdf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.control) + c.kind + (c.builtIn ? " DEF" : ""));
        // Every case expects exactly two lines afterwards, so the lines of the previous case must
        // not remain.
        ASSERT_TRUE(kx::EMAILGET());
        const std::string folder = kx::mailFolder();
        EXPECT_TRUE(fs::is_directory(xb::hostPath(folder)));
        kx::rs::PCONTROL.set(Value::str(c.control));
        kx::MailItem m;
        m.kind = c.kind;
        m.statement = 5;
        m.name = c.kind == '1' ? "A_1" : "S0001";
        m.party = "S0001";
        m.from = "01/04/26";
        m.to = "30/04/26";
        m.builtIn = c.builtIn;
        std::string file;
        ASSERT_TRUE(kx::EMAILLIN(m, false, file));
        EXPECT_EQ(file, folder + "\\" + c.printed);
        const std::vector<std::string> lines = mailLines();
        ASSERT_EQ(lines.size(), 2u);
        // The * of the settings comes out as an empty field between the sender and the host; after
        // these come the log file, the folder, True, 300000 and the trimmed firm name.
        EXPECT_EQ(lines[0], "billing@demo.example||localhost|2525|" + folder + "\\emaillog.txt|" + folder +
                                "|True|300000|" + xb::alltrim(kx::rs::CN.text()));
        // The recipient is 24 characters, so searching for | from position 30 skips the | after it
        // and cuts the line after the attachment path.
        EXPECT_EQ(lines[1].substr(0, lines[1].find('|', 30)), "acct@shreeganesh.example|" + folder + "\\" + c.attached);
    }
}

}  // namespace
