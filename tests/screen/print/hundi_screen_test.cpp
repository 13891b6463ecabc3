// The documents menu of a sale bill (F8 in the bill list) on the demo firm: the bill's lorry
// receipt and rebate details written back, the copies of a gate pass refused at 0 and left with
// Esc, and the view answer that prints into the work folder's pfile.prn.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "billing/tablesets.h"
#include "core/folders.h"
#include "core/locking.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/runstate_main.h"
#include "masters/chargeheads.h"
#include "print/billprint.h"
#include "runtime/dbf/dbf.h"
#include "runtime/out/printer.h"
#include "runtime/sys/paths.h"
#include "runtime/value/dates.h"
#include "runtime/value/strings.h"
#include "runtime/vars/procs.h"
#include "screen_harness.h"
#include "support/demo_firm.h"
#include "tools/dorvu/billforms.h"
#include "ui_fixture.h"
#include "unit/print/format_rows.h"

namespace {

namespace fs = std::filesystem;
using xb::Value;

// Fixture that saves one sale bill dated today on the demo firm and sets print state aimed at
// C:\PRINTER.PRN. With drive C mapped to the root, that file would be root/PRINTER.PRN, which the
// tests check never appears.
class BillDocumentsMenu : public kxtest::DemoFirm {
protected:
    std::string bill;

    void SetUp() override {
        DemoFirm::SetUp();
        if (HasFatalFailure()) return;
        kx::rs::F_GSTSYS.set(Value::str("1"));
        std::string why;
        // why receives the reason if the sale tables cannot be opened.
        ASSERT_TRUE(kx::openSaleTables(&why)) << why;
        kx::rs::MVL.set(Value::str("A"));
        // Saves a one-line bill for party S0001. An empty key means the save failed and stops the
        // test.
        bill = dorvu::saveSaleBill("S0001", xb::dateToDtos(xb::today()), {{"00002", 1, 1000, "G0002"}});
        ASSERT_FALSE(bill.empty());
        // The bill print run state is declared, then set: type and control 0, no printer question,
        // and C:\PRINTER.PRN as the printer.
        kx::declareBillPrintRunState();
        kx::rs::PRNTYPE.set(Value::str("0"));
        kx::rs::PCONTROL.set(Value::str("0"));
        kx::rs::F_ASKPRN.set(Value::str("0"));
        kx::rs::MPRINTER.set(Value::str("C:\\PRINTER.PRN"));
        ::setenv("KX_DRIVE_C", root.c_str(), 1);
        ::setenv("KX_STANDIN_LOG", (root / "standin.log").c_str(), 1);
    }
    void TearDown() override {
        xb::closePrinterFiles();
        DemoFirm::TearDown();
    }
    // HUNDI and the header reads both act on the current btemp record, so btemp is put in order
    // BBN and placed on the bill each time.
    void onBill() {
        xb::dbSelectArea("btemp");
        kx::SETORDER("BBN");
        ASSERT_TRUE(xb::dbSeek(Value::str(bill), 0));
    }
    // The bill is sought again before each read, so moves made by the screen cannot shift which
    // record is read.
    Value header(const char* field) {
        onBill();
        return xb::fieldGet(field);
    }
    // Static, so it can be handed to the harness run without a capture.
    static void hundi() { xb::callProc("HUNDI"); }
    // Opens a format table alone for the test's rows (the sale tables may hold it open).
    void formatTable(const char* t) {
        if (xb::areaOf(t) != 0) {
            xb::dbSelectArea(std::string_view(t));
            xb::dbCloseArea();
        }
        open(t);
    }
};

TEST_F(BillDocumentsMenu, DetailsCopiesAndView) {
    {
        kxtest::ScreenHarness h;
        onBill();
        // The first menu entry sets the L/R number to LR77, a cash rebate of 2 with its kind taken
        // by one Down, 5 packages and the balance text. Enter keeps the other answers, and Esc
        // leaves the menu.
        EXPECT_TRUE(h.run({{"menu: Define LR/BP/Desc(Bals) etc.", "{Enter}"},
                           {"L/R no.", "LR77{Enter}"},
                           {"L/R date", "{Enter}"},
                           {"cash rebate figure", "2{Enter}"},
                           {"its kind: %", "{Down}{Enter}"},
                           {"days", "{Enter}"},
                           {"interest figure", "{Enter}"},
                           {"its kind", "{Enter}"},
                           {"days", "{Enter}"},
                           {"packages", "5{Enter}"},
                           {"C-form amount", "{Enter}"},
                           {"liability", "{Enter}"},
                           {"bank purchase", "{Enter}"},
                           {"bill balance", "BAL DUE{Enter}"},
                           {"menu", "{Esc}"}},
                          hundi))
            << h.stoppedAt() << h.dump();
    }
    EXPECT_EQ(xb::alltrim(header("D2").s()), "LR77");
    EXPECT_EQ(header("CASHR").n(), 2);
    // The kind picked with one Down is stored as 1 in CASHR1.
    EXPECT_EQ(header("CASHR1").n(), 1);
    EXPECT_EQ(xb::alltrim(header("D4").s()), "5");
    EXPECT_EQ(xb::alltrim(header("D10C").s()), "BAL DUE");

    // No copies: the refusal, then Esc prints nothing.
    {
        kxtest::ScreenHarness h;
        onBill();
        // Down 2 picks the gate pass. Copies of 0 show " Invalid copies" on row 23, and the script
        // ends there, so run is false.
        EXPECT_FALSE(h.run("{Down 2}{Enter}0", hundi));
        EXPECT_NE(h.dump().find("Bill no.: A-"), std::string::npos) << h.dump();
        EXPECT_NE(h.row(23).find(" Invalid copies"), std::string::npos) << h.dump();
    }
    {
        kxtest::ScreenHarness h;
        onBill();
        // Esc leaves the copies box and then the menu, so the run completes.
        EXPECT_TRUE(h.run("{Down 2}{Enter}{Esc}{Esc}", hundi)) << h.dump();
    }
    // Neither run printed, so the printer file was never made.
    EXPECT_FALSE(fs::exists(root / "PRINTER.PRN"));
}

// Y at "Press <Y> to view ,Any key to print" prints the document into the work folder's
// pfile.prn, not to the printer.
TEST_F(BillDocumentsMenu, TheViewAnswerPrintsIntoTheWorkFolder) {
    formatTable("crforms");
    printtest::formatRow("003", "A", 11, 11);
    xb::dbCloseArea();
    formatTable("chforms");
    // The heading expression joins text with H004 and H014, printed below as "GATE PASS OF A-…"
    // and "FOR SHREE GANESH STORES".
    printtest::formatLine("003AH", "'GATE PASS OF '+H004+' FOR '+H014");
    xb::dbCloseArea();
    // pfile.prn in the ydi folder, mapped to the host. It is removed first, so a file found later
    // comes from this run.
    const fs::path view = xb::hostPath(kx::folders::ydi() + "\\pfile.prn");
    fs::remove(view);
    kxtest::ScreenHarness h;
    onBill();
    // The script ends while the system's viewer shows the file.
    EXPECT_FALSE(
        h.run({{"menu: Print Gate pass", "{Down 2}{Enter}"}, {"copies: one", "{Enter}"}, {"view", "Y"}}, hundi));
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_NE(h.row(0).find("File View service"), std::string::npos) << h.dump();
    std::ifstream in(view, std::ios::binary);
    const std::string printed{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_NE(printed.find("GATE PASS OF A-"), std::string::npos) << printed;
    EXPECT_NE(printed.find("FOR SHREE GANESH STORES"), std::string::npos) << printed;
    EXPECT_FALSE(fs::exists(root / "PRINTER.PRN"));
}

// The policy of the policy-wise statement is picked from the list of policies its first letters
// open.
TEST_F(BillDocumentsMenu, ThePolicyIsPickedFromItsList) {
    // area1, opened under alias a1, gets a policy row M0001 with an IAMT of 5000.
    open("area1", "a1");
    xb::dbAppend();
    xb::fieldPut("ACE", Value::str("M0001"));
    xb::fieldPut("ANE", Value::str("TRANSIT POLICY 9"));
    xb::fieldPut("IAMT", Value::num(5000, 2));
    xb::dbCommit();
    xb::dbCloseArea();
    onBill();
    // The bill is locked while BINSP is set to the policy code, so the statement for that policy
    // finds this bill.
    kx::RECLOCK();
    xb::fieldPut("BINSP", Value::str("M0001"));
    xb::dbCommit();
    kx::UN_LOCK();
    formatTable("crforms");
    printtest::formatRow("004", "A", 11, 11);
    xb::dbCloseArea();
    formatTable("chforms");
    printtest::formatLine("004AH", "'POLICY '+H003+' '+H004");
    // The C line prints C003, " LEFT " and C010 for each bill of the policy.
    printtest::formatLine("004AC", "C003+' LEFT '+C010");
    xb::dbCloseArea();
    const fs::path view = xb::hostPath(kx::folders::ydi() + "\\pfile.prn");
    fs::remove(view);
    kxtest::ScreenHarness h;
    onBill();
    // Down 3 picks the policy statement. "TRA" opens the list of policies whose names begin with
    // it, and Enter takes TRANSIT POLICY 9.
    EXPECT_FALSE(h.run({{"menu: Policy wise bills stmt", "{Down 3}{Enter}"},
                        {"policy: its first letters", "TRA{Enter}"},
                        {"the list, at TRANSIT POLICY 9", "{Enter}"},
                        {"view", "Y"}},
                       hundi));
    EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
    EXPECT_NE(h.row(0).find("File View service"), std::string::npos) << h.dump();
    std::ifstream in(view, std::ios::binary);
    const std::string printed{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_NE(printed.find("POLICY TRANSIT POLICY 9"), std::string::npos) << printed;
    EXPECT_NE(printed.find("5000.00"), std::string::npos) << printed;
    EXPECT_NE(printed.find("3820.00"), std::string::npos) << printed;
}

}  // namespace

namespace {

// Edition "K", a firm that prints insurance declarations: a bill on the built-in layout first
// offers its documents, and choices 2 to 5 print through their formats (the declaration and the
// gate pass of a bill on the built-in layout through the heading V02).
TEST_F(BillDocumentsMenu, EditionKOffersTheBillsDocuments) {
    // Edition K with I_FORM "1" makes FPRINT offer the bill's documents, as the offered check
    // below shows.
    kx::rs::MVL.set(Value::str("K"));
    kx::rs::I_FORM.set(Value::str("1"));
    open("area1", "a1");
    // Adds two rows, both with an IAMT of 5000: policy M0001 and Form-18 book N0001.
    for (const auto& [code, name] : {std::pair{"M0001", "TRANSIT POLICY 9"}, {"N0001", "FORM-18 BOOK 7"}}) {
        xb::dbAppend();
        xb::fieldPut("ACE", Value::str(code));
        xb::fieldPut("ANE", Value::str(name));
        xb::fieldPut("IAMT", Value::num(5000, 2));
        xb::dbCommit();
    }
    xb::dbCloseArea();
    onBill();
    kx::RECLOCK();
    // The bill points BINSP at the policy and B18C at the book, with B18N 1 and TACT "N".
    xb::fieldPut("TACT", Value::str("N"));
    xb::fieldPut("BINSP", Value::str("M0001"));
    xb::fieldPut("B18C", Value::str("N0001"));
    xb::fieldPut("B18N", Value::num(1));
    xb::dbCommit();
    kx::UN_LOCK();
    formatTable("crforms");
    // Formats 002 to 005 all use letter A; only 004 and 005 get heading lines here.
    for (const char* code : {"002", "003", "004", "005"}) printtest::formatRow(code, "A", 11, 11);
    xb::dbCloseArea();
    formatTable("chforms");
    printtest::formatLine("004AH", "'POLICY '+H003+' '+H004");
    printtest::formatLine("005AH", "'BOOK '+H003");
    printtest::formatLine("005AB", "'FORMS LEFT '+B001");
    xb::dbCloseArea();
    struct Case {
        const char* name;
        std::vector<kxtest::Answer> keys;
        std::vector<std::string> printed;
    };
    // Each case lists its menu keys and the texts expected in pfile.prn. The declaration and the
    // gate pass both print the same "DECLARATION / GATE PASS" text.
    const std::vector<Case> cases = {
        {"insurance declaration",
         {{"documents: Insurance declaration", "{Down}{Enter}"}, {"copies: one", "{Enter}"}},
         {"DECLARATION / GATE PASS", "Bill No: A-1"}},
        {"gate pass",
         {{"documents: Gate Pass", "{Down 2}{Enter}"}, {"copies: one", "{Enter}"}},
         {"DECLARATION / GATE PASS", "Bill No: A-1"}},
        {"policy-wise statement",
         {{"documents: Policy wise bills stmt", "{Down 3}{Enter}"},
          {"policy: its first letters", "TRA{Enter}"},
          {"the list", "{Enter}"}},
         {"POLICY TRANSIT POLICY 9", "5000.00"}},
        {"Form-18 statement",
         {{"documents: Form-18 wise bills stmt", "{Down 4}{Enter}"},
          {"book: its first letters", "FOR{Enter}"},
          {"the list", "{Enter}"}},
         {"BOOK FORM-18 BOOK 7", "FORMS LEFT 4999"}},
    };
    const fs::path view = xb::hostPath(kx::folders::ydi() + "\\pfile.prn");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each document as from a fresh start: the view of the one before left the output kind
        // at text.
        xb::closePrinterFiles();
        kx::rs::PCONTROL.set(Value::str("0"));
        fs::remove(view);
        // Every case begins with paper choice 2 and Y to view the bill, then its document keys,
        // and ends with Y to view the document.
        std::vector<kxtest::Answer> keys = {{"paper 10 by 12", "2"}, {"bill on demand: view", "Y"}};
        keys.insert(keys.end(), c.keys.begin(), c.keys.end());
        keys.push_back({"view", "Y"});
        kxtest::ScreenHarness h;
        kxtest::KeyRecorder rec(h.term());
        onBill();
        EXPECT_FALSE(h.run(keys, [] { kx::FPRINT(); }));
        EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
        // The documents list counts as offered when some recorded screen shows "Sales Bill" on row
        // 10 and "Form-18 wise" on row 14.
        bool offered = false;
        for (const kxtest::Shot& s : rec.shots)
            offered = offered || (s.has(10, "Sales Bill") && s.has(14, "Form-18 wise"));
        EXPECT_TRUE(offered);
        std::ifstream in(view, std::ios::binary);
        const std::string printed{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        // Every expected text must appear in the file printed for this case.
        for (const std::string& t : c.printed) EXPECT_NE(printed.find(t), std::string::npos) << t << "\n" << printed;
    }
}

}  // namespace
