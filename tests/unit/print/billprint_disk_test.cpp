// A bill printed to a disk file that cannot be made: the write error box names the file, and
// nothing is made of the earlier file of that name (no PDF of it, no view), on the demo firm.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "billing/tablesets.h"
#include "core/folders.h"
#include "core/runstate.h"
#include "core/runstate_firm.h"
#include "core/runstate_main.h"
#include "core/screenkit.h"
#include "print/billprint.h"
#include "runtime/dbf/dbf.h"
#include "runtime/out/printer.h"
#include "runtime/sys/paths.h"
#include "runtime/value/dates.h"
#include "screen/screen_harness.h"
#include "support/demo_firm.h"
#include "tools/dorvu/billforms.h"

namespace {

namespace fs = std::filesystem;
using xb::Value;

// The boxes shown, answered "Y".
struct Boxes : kx::ScreenKit {
    std::vector<std::string> said;
    kx::ScreenKit* before = kx::screenKit();
    Boxes() { kx::setScreenKit(this); }
    ~Boxes() override { kx::setScreenKit(before); }
    Boxes(const Boxes&) = delete;
    Boxes& operator=(const Boxes&) = delete;
    void message(int, std::string_view) override {}
    std::string box(int, std::string_view text) override {
        said.emplace_back(text);
        return "Y";
    }
};

class BillToDisk : public kxtest::DemoFirm {
protected:
    void SetUp() override {
        DemoFirm::SetUp();
        if (HasFatalFailure()) return;
        kx::rs::F_GSTSYS.set(Value::str("1"));
        std::string why;
        ASSERT_TRUE(kx::openSaleTables(&why)) << why;
        kx::rs::MVL.set(Value::str("A"));
        bill = dorvu::saveSaleBill("S0002", xb::dateToDtos(xb::today()), {{"00002", 2, 9800, "G0001"}});
        ASSERT_FALSE(bill.empty());
        kx::declareBillPrintRunState();
        kx::rs::PRNTYPE.set(Value::str("0"));
        kx::rs::PCONTROL.set(Value::str("0"));
        kx::rs::MPATH.set(Value::str("C:\\KX"));
        kx::rs::Z_NEXT.set(Value::str(" "));
        ::setenv("KX_DRIVE_C", root.c_str(), 1);
        ::setenv("KX_STANDIN_LOG", (root / "standin.log").c_str(), 1);
        fs::create_directories(root / "BILLS");
    }
    void TearDown() override {
        ::unsetenv("KX_STANDIN_LOG");
        xb::closePrinterFiles();
        DemoFirm::TearDown();
    }
    // The bill to disk in the folder C:\BILLS under its proposed name, as a PDF.
    void toDiskAsPdf() {
        xb::dbSelectArea("btemp");
        kx::SETORDER("BBN");
        ASSERT_TRUE(xb::dbSeek(Value::str(bill), 0));
        kxtest::ScreenHarness h;
        ASSERT_TRUE(h.run({{"Disk", "{Right 3}{Enter}"},
                           {"folder", "{Up}{Ctrl-Y}C:\\BILLS{Enter}"},
                           {"the name proposed", "{Enter}"},
                           {"type PDF", "{Right 3}{Enter}"}},
                          [] { kx::BILLPRNT(); }))
            << h.stoppedAt() << h.dump();
        EXPECT_EQ(h.keysLeft(), 0u);
    }
    static std::string read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // The calls of pagrel recorded so far.
    size_t pagrelCalls() const {
        const std::string log = read(root / "standin.log");
        size_t n = 0;
        for (size_t at = log.find("pagrel\t"); at != std::string::npos; at = log.find("pagrel\t", at + 1)) ++n;
        return n;
    }
    std::string bill;
};

TEST_F(BillToDisk, APrintFileThatCannotBeMadeGetsNoPdfOfTheEarlierFile) {
    Boxes boxes;
    toDiskAsPdf();
    ASSERT_EQ(pagrelCalls(), 1u);
    const fs::path prn = root / "BILLS" / "a_1.prn", pdf = root / "BILLS" / "a_1.pdf";
    const std::string earlierPdf = read(pdf);
    ASSERT_EQ(earlierPdf.substr(0, 5), "%PDF-");
    EXPECT_TRUE(boxes.said.empty());

    // A PDF's print is written to the work folder's print file first: that file lies on a full
    // disk (the full device), so the print file cannot be made, and the earlier one stays.
    const std::string earlierPrn = read(prn);
    ASSERT_FALSE(earlierPrn.empty());
    const fs::path work = xb::hostPath(kx::folders::ydi() + "\\tempfile.prn", true);
    fs::remove(work);
    fs::create_symlink("/dev/full", work);
    toDiskAsPdf();
    ASSERT_EQ(boxes.said.size(), 1u);
    EXPECT_EQ(boxes.said[0], "Write error: C:\\BILLS\\A_1.prn not written (the disk is full), the earlier file stays");
    EXPECT_EQ(pagrelCalls(), 1u);
    EXPECT_EQ(read(pdf), earlierPdf);
    EXPECT_EQ(read(prn), earlierPrn);
}

}  // namespace
