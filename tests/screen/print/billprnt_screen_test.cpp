// The output choice after a sales bill is saved, on the demo firm: the series' by-pass entries
// choosing, confirming and counting copies, Esc in the second copy's format choice, the
// entry's "next" switch, the disk file with its proposed name and its PDF, Esc in the format
// choice of USPRG itself, and the paper of the bill on demand on the built-in layout.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "billing/tablesets.h"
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
#include "screen_harness.h"
#include "support/demo_firm.h"
#include "tools/dorvu/billforms.h"
#include "ui_fixture.h"

namespace {

namespace fs = std::filesystem;
using xb::Value;

class BillOutput : public kxtest::DemoFirm {
protected:
    std::string bill;

    void SetUp() override {
        DemoFirm::SetUp();
        if (HasFatalFailure()) return;
        kx::rs::F_GSTSYS.set(Value::str("1"));
        std::string why;
        ASSERT_TRUE(kx::openSaleTables(&why)) << why;
        kx::rs::MVL.set(Value::str("A"));
        kx::rs::M_RO.set(Value::str(" "));
        bill = dorvu::saveSaleBill("S0002", xb::dateToDtos(xb::today()), {{"00002", 2, 9800, "G0001"}});
        ASSERT_FALSE(bill.empty());
        for (const char* t : {"crforms", "chforms", "cvforms"})
            if (xb::dbSelectArea(std::string_view(t))) xb::dbCloseArea();
        kx::declareBillPrintRunState();
        kx::rs::PRNTYPE.set(Value::str("0"));
        kx::rs::PCONTROL.set(Value::str("0"));
        kx::rs::MPRINTER.set(Value::str("C:\\PRINTER.PRN"));
        kx::rs::MPATH.set(Value::str("C:\\KX"));
        kx::rs::Z_NEXT.set(Value::str(" "));
        kx::rs::MF_TYPE.set(Value::str(" "));
        ::setenv("KX_DRIVE_C", root.c_str(), 1);
        ::setenv("KX_STANDIN_LOG", (root / "standin.log").c_str(), 1);
    }
    void TearDown() override {
        xb::closePrinterFiles();
        DemoFirm::TearDown();
    }
    // The by-pass row of series: entries 70, 71 and 72.
    void bypass(char series, int e70, int e71, int e72) {
        std::string digits(90, '0');
        digits[69] = char('0' + e70);
        digits[70] = char('0' + e71);
        digits[71] = char('0' + e72);
        const char ch = series <= '9' ? char(series + 140) : char(std::tolower(series));
        open("customer", "by");
        // The firm's own row of the series, when it has one, takes the entries.
        const std::string key = std::string("jjs0") + ch;
        for (xb::dbGoTop(); !xb::eof() && xb::rtrim(xb::fieldGet("CCC").s()) != key;) xb::dbSkip();
        if (xb::eof())
            xb::dbAppend();
        else
            xb::dbRLock();
        xb::fieldPut("CCC", Value::str(key));
        xb::fieldPut("CA1", Value::str(digits.substr(0, 35)));
        xb::fieldPut("CA2", Value::str(digits.substr(35, 30)));
        xb::fieldPut("CGM", Value::str(digits.substr(65, 25)));
        xb::dbCommit();
        xb::dbCloseArea();
    }
    // Stands btemp on the bill, as the entry leaves it after saving.
    void onBill() {
        xb::dbSelectArea("btemp");
        kx::SETORDER("BBN");
        ASSERT_TRUE(xb::dbSeek(Value::str(bill), 0));
    }
    std::string header(const char* field) {
        xb::dbSelectArea("btemp");
        kx::SETORDER("BBN");
        return xb::dbSeek(Value::str(bill), 0) ? xb::fieldGet(field).s() : "<none>";
    }
    void setHeader(const char* field, const std::string& v) {
        onBill();
        kx::RECLOCK();
        xb::fieldPut(field, Value::str(v));
        xb::dbCommit();
        kx::UN_LOCK();
    }
    std::string printerFile() {
        xb::closePrinterFiles();
        std::ifstream in(root / "printer.prn", std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // A second active format of the sale bill, so that the format choice shows its list.
    void secondFormat() {
        open("crforms", "sf");
        xb::dbAppend();
        for (const auto& [f, v] : {std::pair{"FCO", "001"},
                                   {"FNO", "Z"},
                                   {"FNA", "SHORT BILL"},
                                   {"ACT", "Y"},
                                   {"PTR", "0"},
                                   {"FHD1", "H"},
                                   {"FHD2", "B"},
                                   {"FHD3", "L"},
                                   {"FHD4", "D"}})
            xb::fieldPut(f, Value::str(v));
        xb::fieldPut("FWD", Value::num(8, 2));
        xb::fieldPut("FLN", Value::num(12, 2));
        xb::fieldPut("FBR", Value::num(12, 2));
        xb::dbCommit();
        xb::dbCloseArea();
    }
    static size_t count(const std::string& hay, const std::string& needle) {
        size_t n = 0;
        for (size_t at = hay.find(needle); at != std::string::npos; at = hay.find(needle, at + 1)) ++n;
        return n;
    }
};

// Entries 70 = 6 and 72 = 1 print at once without a key; the print counter becomes "A" (not
// "Y"); a digit series reads the row of the character 140 places above the digit.
TEST_F(BillOutput, ThePresetPrintRunsWithoutAKey) {
    for (const char series : {'A', '1'}) {
        SCOPED_TRACE(series);
        setHeader("BTI", std::string(1, series));
        setHeader("PFLAG", " ");
        bypass(series, 6, 0, 1);
        fs::remove(root / "printer.prn");
        kxtest::ScreenHarness h;
        onBill();
        ASSERT_TRUE(h.run("", [] { kx::BILLPRNT(); })) << h.dump();
        EXPECT_EQ(header("PFLAG"), "A");
        EXPECT_EQ(count(printerFile(), "23128.00"), 1u);
    }
}

// Entry 70 of 7 or more opens on Ignore; Z_NEXT "S" turns the preset Print into Ignore.
TEST_F(BillOutput, IgnoreAndTheNextSwitch) {
    bypass('A', 7, 0, 0);
    {
        kxtest::ScreenHarness h;
        onBill();
        ASSERT_TRUE(h.run("{Enter}", [] { kx::BILLPRNT(); }));
        EXPECT_NE(h.row(23).find("Bill No: A-1 Dtd:"), std::string::npos) << h.row(23);
        EXPECT_NE(h.row(24).find("Prnt(70)"), std::string::npos);
    }
    EXPECT_EQ(header("PFLAG"), " ");
    EXPECT_FALSE(fs::exists(root / "printer.prn"));
    kx::rs::Z_NEXT.set(Value::str("S"));
    {
        kxtest::ScreenHarness h;
        onBill();
        ASSERT_TRUE(h.run("{Right 6}{Enter}", [] { kx::BILLPRNT(); }));
    }
    EXPECT_EQ(header("PFLAG"), " ");
    EXPECT_FALSE(fs::exists(root / "printer.prn"));
}

// Entry 71 gives the copies and asks for them on Print; Esc in the second copy's format choice
// leaves the first copy printed.
TEST_F(BillOutput, CopiesAndEscInTheSecondFormatChoice) {
    bypass('A', 6, 2, 0);
    {
        kxtest::ScreenHarness h;
        onBill();
        ASSERT_TRUE(h.run({{"the preset Print", "{Enter}"}, {"copies: the two offered", "{Enter}"}}, [] {
            kx::BILLPRNT();
        })) << h.stoppedAt();
        EXPECT_EQ(h.keysLeft(), 0u);
    }
    EXPECT_EQ(header("PFLAG"), "B");
    EXPECT_EQ(count(printerFile(), "23128.00"), 2u);

    secondFormat();
    setHeader("PFLAG", " ");
    fs::remove(root / "printer.prn");
    kxtest::ScreenHarness h;
    onBill();
    ASSERT_TRUE(h.run({{"the preset Print", "{Enter}"},
                       {"copies", "{Enter}"},
                       {"first copy's format", "{Enter}"},
                       {"second copy's format", "{Esc}"}},
                      [] { kx::BILLPRNT(); }))
        << h.stoppedAt();
    EXPECT_EQ(header("PFLAG"), "A");
    EXPECT_EQ(count(printerFile(), "23128.00"), 1u);
}

// Disk proposes series "_" number; with type PDF the PDF is left beside it.
TEST_F(BillOutput, DiskProposesTheBillsNameAndMakesThePdf) {
    kxtest::ScreenHarness h;
    onBill();
    ASSERT_TRUE(h.run({{"Disk", "{Right 3}{Enter}"},
                       {"folder", "{Up}{Ctrl-Y}C:\\BILLS{Enter}"},
                       {"the name proposed", "{Enter}"},
                       {"type PDF", "{Right 3}{Enter}"}},
                      [] { kx::BILLPRNT(); }))
        << h.stoppedAt() << h.dump();
    EXPECT_EQ(h.keysLeft(), 0u);
    EXPECT_TRUE(fs::exists(xb::hostPath("C:\\BILLS\\A_1.PRN")));
    EXPECT_TRUE(fs::exists(xb::hostPath("C:\\BILLS\\A_1.PDF")));
    EXPECT_EQ(header("PFLAG"), " ");

    // The PDF kind was that disk file's: Print then goes to the dot-matrix printer's own file.
    fs::remove(root / "printer.prn");
    kxtest::ScreenHarness p;
    onBill();
    ASSERT_TRUE(p.run("{Right 6}{Enter}", [] { kx::BILLPRNT(); })) << p.stoppedAt();
    EXPECT_EQ(header("PFLAG"), "A");
    EXPECT_EQ(count(printerFile(), "23128.00"), 1u);
}

// The bill on demand: a disk file as PDF, then copies to the printer go to the printer's file.
TEST_F(BillOutput, OnDemandCopiesAfterAPdfGoToThePrinter) {
    {
        kxtest::ScreenHarness h;
        onBill();
        ASSERT_TRUE(h.run({{"Diskfile", "D"},
                           {"folder", "{Up}{Ctrl-Y}C:\\BILLS{Enter}"},
                           {"name", "ONE{Enter}"},
                           {"type PDF", "{Right 3}{Enter}"}},
                          [] { kx::FPRINT(); }))
            << h.stoppedAt() << h.dump();
    }
    EXPECT_TRUE(fs::exists(xb::hostPath("C:\\BILLS\\ONE.PDF")));
    fs::remove(root / "printer.prn");
    kxtest::ScreenHarness h;
    onBill();
    ASSERT_TRUE(h.run({{"copies", "C"}, {"one", "1{Enter}"}}, [] { kx::FPRINT(); })) << h.stoppedAt() << h.dump();
    EXPECT_EQ(count(printerFile(), "23128.00"), 1u);
    EXPECT_EQ(header("PFLAG"), "A");
}

// The bill on demand on the built-in layout: edition "A" asks no paper and prints on the 6-inch
// page; the others ask for it: option 1 prints kind "1" on the 6-inch page (its page length sent,
// its own footer), option 2 the sale bill on the 12-inch page (the page length left as set, the
// document menu where the firm prints insurance declarations), a stray key asks again, Esc
// prints nothing. Each copy printed moves the print counter on.
TEST_F(BillOutput, OnDemandBuiltInLayoutAsksThePaper) {
    struct Case {
        const char* name;
        const char* edition;
        const char* insurance;  // I_FORM
        std::vector<kxtest::Answer> keys;
        bool asked, printed, sixInch;
        const char* flag;
    };
    const std::vector<Case> cases = {
        {"edition A: no question, the 6-inch page",
         "A",
         " ",
         {{"copies", "C"}, {"two", "2{Enter}"}},
         false,
         true,
         true,
         "B"},
        {"option 1: the 6-inch page",
         "K",
         " ",
         {{"paper 10 by 6", "1"}, {"copies", "C"}, {"two", "2{Enter}"}},
         true,
         true,
         true,
         "B"},
        {"option 1 offers no documents",
         "K",
         "1",
         {{"paper 10 by 6", "1"}, {"copies", "C"}, {"one", "1{Enter}"}},
         true,
         true,
         true,
         "A"},
        {"a stray key, then option 2: the 12-inch page",
         "K",
         " ",
         {{"not a choice", "X"}, {"paper 10 by 12", "2"}, {"copies", "C"}, {"one", "1{Enter}"}},
         true,
         true,
         false,
         "A"},
        {"option 2 offers the documents: the sale bill",
         "K",
         "1",
         {{"paper 10 by 12", "2"}, {"copies", "C"}, {"one", "1{Enter}"}, {"documents: Sales Bill", "{Enter}"}},
         true,
         true,
         false,
         "A"},
        {"Esc prints nothing", "K", " ", {{"paper", "{Esc}"}}, true, false, false, " "},
    };
    const Value insurance = kx::rs::I_FORM.get(), counter = kx::rs::MVL0.get();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kx::rs::MVL.set(Value::str(c.edition));
        kx::rs::MVL0.set(Value::str(" "));
        kx::rs::I_FORM.set(Value::str(c.insurance));
        setHeader("TACT", "N");
        setHeader("PFLAG", " ");
        const std::string before = header("BNET") + header("BTI") + header("TACT");
        fs::remove(root / "printer.prn");
        {
            kxtest::ScreenHarness h;
            kxtest::KeyRecorder rec(h.term());
            onBill();
            ASSERT_TRUE(h.run(c.keys, [] { kx::FPRINT(); })) << h.stoppedAt() << h.dump();
            EXPECT_EQ(h.keysLeft(), 0u) << h.stoppedAt();
            bool asked = false;
            for (const kxtest::Shot& s : rec.shots)
                asked = asked || s.has(23, "Press <1>=Paper 10 by 6 inches <2>=Paper 10 by 12 inches");
            EXPECT_EQ(asked, c.asked);
        }
        EXPECT_EQ(header("PFLAG"), c.flag);
        EXPECT_EQ(header("BNET") + header("BTI") + header("TACT"), before);
        if (!c.printed) {
            EXPECT_FALSE(fs::exists(root / "printer.prn"));
            continue;
        }
        const std::string printed = printerFile();
        EXPECT_GE(count(printed, "23128.00"), 1u) << printed;
        EXPECT_EQ(printed.find("\x1b"
                               "C$") != std::string::npos,
                  c.sixInch)
            << printed;
        // Edition "K"'s 6-inch bill ends on its own short footer, the 12-inch one on the terms.
        if (std::string(c.edition) == "K") {
            EXPECT_EQ(printed.find("Terms & Conditions:") == std::string::npos, c.sixInch) << printed;
        }
    }
    kx::rs::I_FORM.set(insurance);
    kx::rs::MVL0.set(counter);
}

// Esc in USPRG's own format choice prints nothing and leaves the header as it was.
TEST_F(BillOutput, EscAtTheFormatChoicePrintsNothing) {
    secondFormat();
    kx::rs::O_PRG.set(Value::str("1"));
    kx::rs::SBBN.set(Value::str(bill));
    kx::bps::YONC.set(Value::str("B"));
    kx::rs::MVL0.set(Value::str("A"));
    setHeader("BCS", "2");
    kxtest::ScreenHarness h;
    bool done = true;
    ASSERT_TRUE(h.run("{Esc}", [&] { done = kx::USPRG(true); }));
    EXPECT_FALSE(done);
    EXPECT_EQ(header("PFLAG"), " ");
    EXPECT_EQ(header("TIME2"), "     ");
    EXPECT_EQ(header("BCS"), "2");
    EXPECT_FALSE(fs::exists(root / "printer.prn"));
}

}  // namespace
