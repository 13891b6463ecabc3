// The general letter driven by key scripts: a body file that cannot be read is told and asked
// again, the accounts are picked in the list, and one letter a picked account prints through the
// format of report "050".
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "backoffice/circulars.h"
#include "backoffice/orders.h"
#include "backoffice/procs.h"
#include "core/runstate.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/strings.h"
#include "screen_harness.h"
#include "support/demo_firm.h"
#include "support/format_printing.h"
#include "ui_fixture.h"
#include "unit/backoffice/format_lines.h"

namespace {

class CircularScreens : public kxtest::DemoFirm {
protected:
    void SetUp() override {
        DemoFirm::SetUp();
        if (HasFatalFailure()) return;
        for (const char* t : {"master", "customer", "area", "crforms", "chforms", "cvforms"}) open(t);
        kxtest::startFormatPrinting();
        kx::registerBackofficeProcs();
        std::ofstream(root / "body.txt", std::ios::binary) << "PLEASE NOTE\r\nOUR NEW ADDRESS\r\n";
        designertest::writeFormat("050A", "'TO '+H003+' '+TRIM(H004)+' '+TRIM(H012)", "TRIM(C001)", "'END'");
    }
    void TearDown() override {
        kxtest::endFormatPrinting();
        DemoFirm::TearDown();
    }
};

TEST_F(CircularScreens, ALetterForThePickedAccount) {
    kxtest::ScreenHarness h;
    std::vector<std::string> printed;
    const std::vector<kxtest::Answer> script = {
        {"reference", "CIR/7{Enter}"},
        {"date: today", "{Enter}"},
        {"body: a file that is not there", "C:\\NONE.TXT{Enter}"},
        {"refused", "x"},
        {"body again", "{Ctrl-Y}C:\\BODY.TXT{Enter}"},
        {"output: printer", "{Enter}"},
        // The list runs by name in two columns: SHREE GANESH STORES is the 17th of the second.
        {"the accounts: SHREE GANESH STORES marked, proceed (the one format taken)", "{Right}{Down 16}{Enter}G"},
    };
    bool ran = false;
    printed = kxtest::printToFile(root, "letters.prn", [&] { ran = h.run(script, [] { kx::generalLetters(); }); });
    ASSERT_TRUE(ran) << h.stoppedAt() << h.dump();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    for (std::string& l : printed) l = xb::ltrim(l);
    const std::vector<std::string> want = {"TO S0001 SHREE GANESH STORES CIR/7", "PLEASE NOTE", "OUR NEW ADDRESS",
                                           "END"};
    EXPECT_EQ(printed, want) << h.dump();
}

// "F=Circulars." of the pre-trade menu is the general letter.
TEST_F(CircularScreens, TheCircularsRowOfThePreTradeMenu) {
    kxtest::ScreenHarness h;
    bool ran = false;
    const std::vector<std::string> printed = kxtest::printToFile(root, "menu.prn", [&] {
        ran = h.run({{"the menu: F=Circulars.", "{Down 2}{Enter}"},
                     {"reference", "CIR/9{Enter}"},
                     {"date: today", "{Enter}"},
                     {"body", "C:\\BODY.TXT{Enter}"},
                     {"output: printer", "{Enter}"},
                     {"the accounts: SHREE GANESH STORES marked, proceed", "{Right}{Down 16}{Enter}G"},
                     {"back at the menu: leave", "{Esc}"}},
                    [] { kx::EDPRG1(); });
    });
    ASSERT_TRUE(ran) << h.stoppedAt() << h.dump();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    ASSERT_FALSE(printed.empty()) << h.dump();
    EXPECT_EQ(xb::ltrim(printed.front()), "TO S0001 SHREE GANESH STORES CIR/9");
}

// Under client variant "L" the circulars row writes the letters from letter-head texts (MAIL_X);
// Esc at its first question is back at the menu.
TEST_F(CircularScreens, ClientVariantLTakesTheCircularsRowToTheLetterHeads) {
    kxtest::ScreenHarness h;
    kxtest::KeyRecorder rec{h.term()};
    kx::rs::MVLX.set(xb::Value::str("L"));
    const bool ran = h.run({{"the menu: F=Circulars.", "{Down 2}{Enter}"},
                            {"the letter head: left", "{Esc}"},
                            {"back at the menu: leave", "{Esc}"}},
                           [] { kx::EDPRG1(); });
    kx::rs::MVLX.set(xb::Value::str(""));
    ASSERT_TRUE(ran) << h.stoppedAt() << h.dump();
    bool asked = false;
    for (const auto& shot : rec.shots)
        for (const std::string& r : shot.rows) asked |= r.find("Enter the LETTER HEAD file") != std::string::npos;
    EXPECT_TRUE(asked) << h.dump();
}

// Proceeding with no account marked and no selection prints no letter.
TEST_F(CircularScreens, NoAccountMarkedPrintsNothing) {
    kxtest::ScreenHarness h;
    bool ran = false;
    const std::vector<std::string> printed = kxtest::printToFile(root, "none.prn", [&] {
        ran = h.run({{"reference", "CIR/8{Enter}"},
                     {"date: today", "{Enter}"},
                     {"body", "C:\\BODY.TXT{Enter}"},
                     {"output: printer", "{Enter}"},
                     {"the accounts: none marked, proceed", "G"}},
                    [] { kx::generalLetters(); });
    });
    ASSERT_TRUE(ran) << h.stoppedAt() << h.dump();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_TRUE(printed.empty());
}

TEST_F(CircularScreens, ABodyFileThatIsNotThereIsTold) {
    kxtest::ScreenHarness h;
    EXPECT_FALSE(h.run({{"reference", "CIR/7{Enter}"}, {"date: today", "{Enter}"}, {"body", "C:\\NONE.TXT{Enter}"}},
                       [] { kx::generalLetters(); }));
    EXPECT_NE(h.dump().find("Letter body file not found: C:\\NONE.TXT"), std::string::npos) << h.dump();
    EXPECT_EQ(xb::areaOf("LBODY"), 0);
}

// MAIL_X: the letter head and body rows asked (a row of another kind refused), the printer
// confirmed, the account picked: its letter is the head at indent 5 in its printer mode, the
// heading, the contact and the body, through the output switch into the printer file.
TEST_F(CircularScreens, MailXPrintsTheLetterHeadTexts) {
    open("area1");
    for (const auto& [code, text] : {std::pair{"E0001", "d>>DEMO TRADERS, MUMBAI"}, {"F0001", "Rates revised."}}) {
        xb::dbSelectArea("area1");
        ASSERT_TRUE(xb::dbAppend());
        xb::fieldPut("ACE", xb::Value::str(code));
        xb::fieldPut("ANE", xb::Value::str("LETTER"));
        xb::fieldPut("ANE1", xb::Value::str(text));
        xb::dbCommit();
        xb::dbUnlock();
    }
    xb::dbSelectArea("customer");
    xb::dbSetOrder(1);
    ASSERT_TRUE(xb::dbSeek(xb::Value::str("S0001"), 0));
    ASSERT_TRUE(xb::dbRLock());
    xb::fieldPut("CCT", xb::Value::str("MR. RAO"));
    xb::dbCommit();
    xb::dbUnlock();
    kxtest::ScreenHarness h;
    bool ran = false;
    std::vector<std::string> printed = kxtest::printToFile(root, "mailx.prn", [&] {
        // A full code field moves on by itself.
        ran = h.run({{"head: a body row is refused", "F0001"},
                     {"refused", "x"},
                     {"head", "{Ctrl-Y}E0001"},
                     {"body", "F0001"},
                     {"printer ready", "Y"},
                     {"the accounts: SHREE GANESH STORES marked, proceed", "{Right}{Down 16}{Enter}G"}},
                    [] { kx::MAIL_X(); });
    });
    ASSERT_TRUE(ran) << h.stoppedAt() << h.dump();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    ASSERT_FALSE(printed.empty());
    // The head follows the page-length code on the first line.
    const std::string bytes = kxtest::readBytes(root / "mailx.prn");
    EXPECT_NE(bytes.find("\r     \x0f"
                         "DEMO TRADERS, MUMBAI\x12\r\n"),
              std::string::npos)
        << bytes;
    // One page: closing the output ejects it.
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\f'), 1) << bytes;
    EXPECT_NE(std::find(printed.begin(), printed.end(), "     Kind attention:MR. RAO"), printed.end());
    // The heading rows "001" address the letter: "To," and the account's name under it.
    const auto to = std::find_if(printed.begin(), printed.end(),
                                 [](const std::string& l) { return l.find("     To") != std::string::npos; });
    ASSERT_NE(to, printed.end()) << bytes;
    ASSERT_NE(to + 1, printed.end());
    EXPECT_NE((to + 1)->find("     SHREE GANESH STORES"), std::string::npos) << bytes;
    EXPECT_EQ(printed.back(), "     \x12Rates revised.");
}

}  // namespace
