// Import Ledger driven by key scripts on the demo firm: the demo's bank statement format, the
// statement a0001.csv, the account A0001 the file's name offers, series A, Import: three vouchers
// and the refused line in the viewer; Esc at the account posts nothing.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "backoffice/imports.h"
#include "backoffice/procs.h"
#include "backoffice/vou_imp.h"
#include "core/fields.h"
#include "core/folders.h"
#include "core/runstate.h"
#include "runtime/dbf/dbf.h"
#include "runtime/sys/paths.h"
#include "runtime/value/dates.h"
#include "runtime/vars/procs.h"
#include "screen_harness.h"
#include "support/demo_firm.h"
#include "ui_fixture.h"

namespace {

class VouImpScreen : public kxtest::DemoFirm {
protected:
    void SetUp() override {
        DemoFirm::SetUp();
        if (HasFatalFailure()) return;
        open("master");
        open("trans");
    }
    static int vouImpVouchers() {
        int n = 0;
        xb::dbSelectArea(std::string_view("trans"));
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (!xb::deleted() && kx::ftext("ENT") == "001" && kx::ftextTrim("TCE") == "A0001") ++n;
        return n;
    }
};

TEST_F(VouImpScreen, TheStatementImportedFromTheDemoFormat) {
    const int before = vouImpVouchers();
    kxtest::ScreenHarness h;
    ASSERT_TRUE(h.run({{"format: B BANK STATEMENT", "{Enter}"},
                       {"file", "{Ctrl-Y}C:\\d\\csvfiles\\a0001.csv{Enter}"},
                       {"account: A0001 from the file's name", "{Enter}"},
                       {"series A", "{Enter}"},
                       {"Import", "{Enter}"},
                       {"the refused line in the viewer", "{Esc}"},
                       {"the summary", "{Enter}"}},
                      [] { kx::VOU_IMP(); }))
        << h.stoppedAt() << h.dump();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_EQ(vouImpVouchers() - before, 3);
    // The list the viewer showed: the summary, then the refused line.
    std::string folder = kx::folders::ydi();
    if (folder.empty()) folder = kx::folders::xdi();
    std::ifstream in(xb::hostPath(folder + "\\vou_imp.txt"));
    std::stringstream list;
    list << in.rdbuf();
    EXPECT_EQ(list.str(), "Imported 3 of 4 rows\r\n\r\nLine 5: No such account: ZZ999\r\n");
}

// Esc at any question, or "No" as the action, ends with nothing posted.
TEST_F(VouImpScreen, EscAtAnyQuestionPostsNothing) {
    const std::vector<std::vector<kxtest::Answer>> scripts = {
        {{"format: Esc", "{Esc}"}},
        {{"format", "{Enter}"}, {"file: Esc", "{Esc}"}},
        {{"format", "{Enter}"}, {"file", "{Ctrl-Y}C:\\d\\csvfiles\\a0001.csv{Enter}"}, {"account: Esc", "{Esc}"}},
        {{"format", "{Enter}"},
         {"file", "{Ctrl-Y}C:\\d\\csvfiles\\a0001.csv{Enter}"},
         {"account", "{Enter}"},
         {"series: Esc", "{Esc}"}},
        {{"format", "{Enter}"},
         {"file", "{Ctrl-Y}C:\\d\\csvfiles\\a0001.csv{Enter}"},
         {"account", "{Enter}"},
         {"series", "{Enter}"},
         {"action: No", "{Down}{Down}{Enter}"}},
    };
    const int before = vouImpVouchers();
    for (size_t i = 0; i < scripts.size(); ++i) {
        SCOPED_TRACE(i);
        kxtest::ScreenHarness h;
        ASSERT_TRUE(h.run(scripts[i], [] { kx::VOU_IMP(); })) << h.stoppedAt() << h.dump();
        EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
        EXPECT_EQ(vouImpVouchers(), before);
    }
}

// Fields-Mapping edits the cells one a line and saves them on leaving the last; a firm of variant
// MVLX1 "#" also maps the cells of a new counter account (011, 012, 013 and 017).
TEST_F(VouImpScreen, TheMappingShowsTheNewAccountCellsOfItsVariant) {
    const struct {
        const char* variant;
        size_t lines;
        bool newAccount;
    } cases[] = {{"", 9, false}, {"#", 16, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.variant);
        kx::rs::MVLX1.set(xb::Value::str(c.variant));
        std::vector<kxtest::Answer> script = {{"format", "{Enter}"},
                                              {"file", "{Ctrl-Y}C:\\d\\csvfiles\\a0001.csv{Enter}"},
                                              {"account", "{Enter}"},
                                              {"series", "{Enter}"},
                                              {"action: Fields-Mapping", "{Down}{Enter}"}};
        for (size_t i = 0; i < c.lines; ++i) script.push_back({"cell", i == 8 ? "{Ctrl-Y}7{Enter}" : "{Enter}"});
        script.push_back({"action: No", "{Down}{Down}{Enter}"});
        kxtest::ScreenHarness h;
        kxtest::KeyRecorder rec{h.term()};
        ASSERT_TRUE(h.run(script, [] { kx::VOU_IMP(); })) << h.stoppedAt() << h.dump();
        EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
        // Any screen on the way shows the new account's cells, or none does.
        bool shown = false;
        for (const auto& shot : rec.shots)
            for (const std::string& r : shot.rows) shown = shown || r.find("New Account Name:") != std::string::npos;
        EXPECT_EQ(shown, c.newAccount);
        kx::ImportFormat f;
        kx::ImportMapping m;
        ASSERT_TRUE(kx::readImportFormat("B", f));
        ASSERT_TRUE(kx::readMapping(kx::mappingKey(f, "16"), m));
        EXPECT_EQ(m.cells[10], c.newAccount ? "7" : "");
        EXPECT_EQ(m.cells[8], "6");
    }
    kx::rs::MVLX1.set(xb::Value::str(""));
}

// The bill cells of variant MVLX1 "#" typed on the mapping form: bill type (014), item (015), the
// one-quantity flag (016, "Y" offered) and the goods head (005) are saved, and the import that
// follows reads them: a one-line sale of one piece on the head typed.
TEST_F(VouImpScreen, TheBillCellsAreSavedAndReadByTheImport) {
    kx::rs::MVLX1.set(xb::Value::str("#"));
    const std::string year = xb::dateToDtos(kx::rs::DATE2.value().j()).substr(0, 4);
    std::ofstream(root / "d" / "csvfiles" / "a0001s.csv", std::ios::binary)
        << "Date,Narration,Cheque,Withdrawal,Deposit,Account,Type,Item\r\n"
        << "11/01/" << year << ",SALE TO SHREE,,,11800.00,S0001,S,00004\r\n";
    std::vector<kxtest::Answer> script = {{"format", "{Enter}"},
                                          {"file", "{Ctrl-Y}C:\\d\\csvfiles\\a0001s.csv{Enter}"},
                                          {"account: A0001 from the file's name", "{Enter}"},
                                          {"series", "{Enter}"},
                                          {"action: Fields-Mapping", "{Down}{Enter}"},
                                          {"the demo's cells up to the state code", "{Enter 11}"},
                                          {"014 bill type: column 7", "{Ctrl-Y}7{Enter}"},
                                          {"015 item: column 8", "{Ctrl-Y}8{Enter}"},
                                          {"016 one-quantity flag: as offered", "{Enter}"},
                                          {"017 city", "{Enter}"},
                                          {"005 goods head", "{Ctrl-Y}*G0002{Enter}"},
                                          {"action: Import", "{Enter}"},
                                          {"the summary", "{Enter}"}};
    // The sale lines of one piece of item 00004 on the goods head G0002.
    auto onePieceLines = [this] {
        open("bills", "ln");
        int n = 0;
        for (xb::dbGoTop(); !xb::eof(); xb::dbSkip())
            if (!xb::deleted() && kx::ftextTrim("BIC") == "00004" && kx::ftextTrim("BGC") == "G0002" &&
                kx::fnum("BQY") == 1)
                ++n;
        xb::dbCloseArea();
        return n;
    };
    const int before = onePieceLines();
    kxtest::ScreenHarness h;
    kxtest::KeyRecorder rec{h.term()};
    ASSERT_TRUE(h.run(script, [] { kx::VOU_IMP(); })) << h.stoppedAt() << h.dump();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    bool flagShown = false;
    for (const auto& shot : rec.shots)
        for (const std::string& r : shot.rows) flagShown = flagShown || r.find("One-Qty-Flag:") != std::string::npos;
    EXPECT_TRUE(flagShown);
    kx::rs::MVLX1.set(xb::Value::str(""));
    kx::ImportFormat f;
    kx::ImportMapping m;
    ASSERT_TRUE(kx::readImportFormat("B", f));
    ASSERT_TRUE(kx::readMapping(kx::mappingKey(f, "16"), m));
    EXPECT_EQ(m.cells[4], "*G0002");
    EXPECT_EQ(m.cells[13], "7");
    EXPECT_EQ(m.cells[14], "8");
    EXPECT_EQ(m.cells[15], "*Y");
    // The sale of the row: one piece of item 00004 on the head of cell 005.
    EXPECT_EQ(onePieceLines() - before, 1);
}

// The format is a code field: F1 lists the formats with "<New>", which opens the code book's entry
// of external data formats; leaving it comes back to the list, and Esc from there to the field.
TEST_F(VouImpScreen, TheFormatListOffersANewFormatThroughTheCodeBook) {
    kxtest::ScreenHarness h;
    kxtest::KeyRecorder rec{h.term()};
    ASSERT_TRUE(h.run({{"format: the list", "{F1}"},
                       {"the list: <New>", "{Down}{Enter}"},
                       {"the code book's entry: leave", "{Esc}"},
                       {"the list again: leave", "{Esc}"},
                       {"the field: leave", "{Esc}"}},
                      [] { kx::VOU_IMP(); }))
        << h.stoppedAt() << h.dump();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    bool help = false, listed = false, book = false;
    for (const auto& shot : rec.shots)
        for (const std::string& r : shot.rows) {
            help = help || r.find("Press <F1> for external data format list") != std::string::npos;
            listed = listed || r.find("<New>") != std::string::npos;
            book = book || r.find("Enter 1-9 code for externel source") != std::string::npos;
        }
    EXPECT_TRUE(help);
    EXPECT_TRUE(listed);
    EXPECT_TRUE(book);
    EXPECT_EQ(vouImpVouchers(), 0);
}

// QOPT_16A and QOPT_17A by name: the voucher or the GSTR-2A mapping of a format's key, each label
// asked in turn and saved on leaving the last (a comma refused and the cells asked again); Esc
// saves nothing; a key of no format of the option refused.
TEST_F(VouImpScreen, MappingEditedByNameThroughItsKey) {
    kx::registerBackofficeProcs();
    kx::rs::MVLX1.set(xb::Value::str(""));
    const struct {
        const char* proc;
        const char* key;
        std::vector<kxtest::Answer> script;
        bool saved;
    } cases[] = {
        {"QOPT_16A",
         "B1611",
         {{"date", "{Enter}"},
          {"value date", "{Enter}"},
          {"cheque", "{Enter}"},
          {"narration", "{Ctrl-Y}2+[ ]+3{Enter}"},
          {"amounts, counter, goods head", "{Enter}{Enter}{Enter}{Enter}{Enter}"}},
         true},
        {"QOPT_16A", "B1611", {{"date: Esc", "{Esc}"}}, false},
        {"QOPT_16A", "Z1611", {{"the refusal", "{Enter}"}}, false},
        {"QOPT_17A", "B1711", {{"date: Esc", "{Esc}"}}, false},
        {"QOPT_17A",
         "B1711",
         {{"InvoiceDt:", "{Ctrl-Y}2~~~~D2{Enter}"},
          {"InvoiceNo:", "{Ctrl-Y}1{Enter}"},
          {"Supplier GSTIN", "{Ctrl-Y}3{Enter}"},
          {"a comma refused", "{Ctrl-Y}4,5{Enter}"},
          {"the rest", "{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}"},
          {"Comma not allowed", "{Enter}"},
          {"again to InvoiceValue:", "{Enter}{Enter}{Enter}{Ctrl-Y}4{Enter}"},
          {"TaxableValue: to Cess:", "{Ctrl-Y}5{Enter}{Enter}{Ctrl-Y}7{Enter}{Enter}{Enter}{Enter}"}},
         true},
        {"QOPT_17A", "B1611", {{"the refusal", "{Enter}"}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.proc) + " " + c.key);
        bool saved = !c.saved;
        kxtest::ScreenHarness h;
        ASSERT_TRUE(h.run(c.script, [&] { saved = xb::callProc(c.proc, xb::ArgList{xb::Value::str(c.key)}).l(); }))
            << h.stoppedAt() << h.dump();
        EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
        EXPECT_EQ(saved, c.saved);
    }
    kx::ImportMapping m;
    ASSERT_TRUE(kx::readMapping("B1611", m));
    EXPECT_EQ(m.cells[3], "2+[ ]+3");
    EXPECT_EQ(m.cells[0], "1~~~~D2");
    {
        // The form stopped at its last cell shows every label.
        kxtest::ScreenHarness h;
        EXPECT_FALSE(h.run("{Enter 9}", [&] { xb::callProc("QOPT_17A", xb::ArgList{xb::Value::str("B1711")}); }));
        for (const char* label : {"InvoiceDt:", "InvoiceNo:", "Supplier GSTIN",
                                  "InvoiceValue:", "TaxableValue:", "TaxRate:", "IGST:", "CGST", "SGST:", "Cess:"})
            EXPECT_NE(h.dump().find(label), std::string::npos) << label;
    }
    ASSERT_TRUE(kx::readMapping("B1711", m));
    const std::vector<std::string> want = {"2~~~~D2", "1", "3", "4", "5", "", "7", "", "", ""};
    for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(m.cells[i], want[i]) << i;
}

// The import routines by name over the run state: S_EXTSUB saves the mapping the run state
// holds, QAPRG2B loads its files, GETVALUE gives VAL_FLD of the row in hand, QOPT_16B posts the
// rows one call each until its exit flag says "T"; loaded and posted again, no row goes in twice.
TEST_F(VouImpScreen, TheImportRoutinesByName) {
    kx::registerBackofficeProcs();
    kx::ImportMapping demo;
    ASSERT_TRUE(kx::readMapping("B1611", demo));
    std::string cells;
    for (size_t i = 0; i < demo.cells.size(); ++i) cells += (i ? "," : "") + demo.cells[i];
    const std::string statement = xb::dosPath(root / "d" / "csvfiles" / "a0001.csv");
    const int before = vouImpVouchers();
    std::vector<std::string> refusals, again;
    std::string date, exitFlag, summary;
    bool badKeySaved = true, badLoad = true;
    kxtest::ScreenHarness h;
    ASSERT_TRUE(h.run({{"S_EXTSUB of a key of no format", "{Enter}"}, {"QAPRG2B of a key of no format", "{Enter}"}},
                      [&] {
                          xb::setPublic("MKEY", xb::Value::str("B1611"));
                          xb::setPublic("MAINFILE", xb::Value::str(statement));
                          xb::setPublic("MFLDNO", xb::Value::str(cells));
                          EXPECT_TRUE(xb::callProc("S_EXTSUB").l());
                          xb::setPublic("MKEY", xb::Value::str("Q1611"));
                          badKeySaved = xb::callProc("S_EXTSUB").l();
                          badLoad = xb::callProc("QAPRG2B", xb::ArgList{xb::Value::str("Q1611")}).l();
                          ASSERT_TRUE(xb::callProc("QAPRG2B", xb::ArgList{xb::Value::str("B1611")}).l());
                          xb::setPublic("RPL_FLD", xb::Value::logic(false));
                          xb::ArgList get{xb::Value::str(""),        xb::Value::str(""), xb::Value::str(""),
                                          xb::Value::str(""),        xb::Value::str(""), xb::Value::str(""),
                                          xb::Value::str("1~~~~D2"), xb::Value::str("C")};
                          EXPECT_TRUE(xb::callProc("GETVALUE", std::move(get)).l());
                          date = xb::getMemvar("VAL_FLD").s();
                          // RPL_FLD: the value written into the first field of the target's record,
                          // the linked value into the next.
                          xb::setPublic("RPL_FLD", xb::Value::logic(true));
                          xb::dbSelectArea(std::string_view("master"));
                          xb::dbSetOrder(1);
                          ASSERT_TRUE(xb::dbSeek(xb::Value::str("E0004"), 0));
                          xb::ArgList put{xb::Value::str("master"),   xb::Value::str("MNE,CUCODE"), xb::Value::str(""),
                                          xb::Value::str(""),         xb::Value::str(""),           xb::Value::str(""),
                                          xb::Value::str("*RENAMED"), xb::Value::str("C")};
                          EXPECT_TRUE(xb::callProc("GETVALUE", std::move(put)).l());
                          xb::setPublic("RPL_FLD", xb::Value::logic(false));
                          xb::Value flag = xb::Value::str("");
                          while (flag.s() != "T" && refusals.size() < 10) {
                              xb::ArgList post{xb::Value::str("A0001"), xb::Value::str("A")};
                              post.addRef(flag);
                              refusals.push_back(xb::callProc("QOPT_16B", std::move(post)).s());
                          }
                          exitFlag = flag.s();
                          // Loaded again, the rows posted are passed over and said so; the
                          // message line sums the run up as Import Ledger does.
                          ASSERT_TRUE(xb::callProc("QAPRG2B", xb::ArgList{xb::Value::str("B1611")}).l());
                          flag = xb::Value::str("");
                          while (flag.s() != "T" && again.size() < 10) {
                              xb::ArgList post{xb::Value::str("A0001"), xb::Value::str("A")};
                              post.addRef(flag);
                              again.push_back(xb::callProc("QOPT_16B", std::move(post)).s());
                          }
                          summary = h.row(23);
                      }))
        << h.stoppedAt() << h.dump();
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_FALSE(badKeySaved);
    EXPECT_FALSE(badLoad);
    kx::ImportMapping m;
    ASSERT_TRUE(kx::readMapping("B1611", m));
    EXPECT_EQ(m.files[0], statement);
    EXPECT_EQ(m.cells, demo.cells);
    EXPECT_EQ(date.substr(4), "0111");
    xb::dbSelectArea(std::string_view("master"));
    xb::dbSetOrder(1);
    ASSERT_TRUE(xb::dbSeek(xb::Value::str("E0004"), 0));
    EXPECT_EQ(xb::alltrim(xb::fieldGet("MNE").s()), "RENAMED");
    EXPECT_EQ(xb::alltrim(xb::fieldGet("CUCODE").s()), "");
    EXPECT_EQ(exitFlag, "T");
    EXPECT_EQ(refusals, (std::vector<std::string>{"", "", "", "No such account: ZZ999"}));
    EXPECT_EQ(again, (std::vector<std::string>{"Line 2 of this file was imported before",
                                               "Line 3 of this file was imported before",
                                               "Line 4 of this file was imported before", "No such account: ZZ999"}));
    EXPECT_NE(summary.find("Imported 0 of 4 rows; 3 rows of this file were imported before"), std::string::npos)
        << summary;
    EXPECT_EQ(vouImpVouchers() - before, 3);
}

}  // namespace
