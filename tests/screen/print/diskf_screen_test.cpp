// The disk-file dialogue on the demo firm: the stored folder taken at once, names refused and
// asked again, the four types, the folder made and remembered, and a folder that cannot be made.
#include <filesystem>
#include <fstream>
#include <string>

#include "core/folders.h"
#include "core/runstate_firm.h"
#include "print/diskf.h"
#include "runtime/dbf/dbf.h"
#include "runtime/out/printer.h"
#include "runtime/sys/paths.h"
#include "runtime/term/keys.h"
#include "runtime/value/strings.h"
#include "screen_harness.h"
#include "support/demo_firm.h"

namespace {

namespace fs = std::filesystem;
using xb::Value;

// Fixture on the demo firm. Each test drives the disk-file dialogue through a fresh screen harness
// and then reads back what the dialogue stored.
class DiskFile : public kxtest::DemoFirm {
protected:
    // Any printer file still open is closed before the demo firm is torn down, so no output file
    // from a test stays open when its folder goes.
    void TearDown() override {
        xb::closePrinterFiles();
        DemoFirm::TearDown();
    }
    // The folder of the "tpath" row.
    std::string storedFolder() {
        // Seeks the "tpath" row in order 1 of customer. A missing row gives "(none)", so the test
        // still has a string to compare.
        xb::dbSelectArea("customer");
        xb::dbSetOrder(1);
        if (!xb::dbSeek(Value::str("tpath"), 0)) return "(none)";
        return xb::alltrim(xb::fieldGet("CA4").s());
    }
    // ran is what the harness run returned; disk, file, control and pdf are the four values DISKF
    // writes back through its reference parameters.
    struct Result {
        bool ran, disk;
        std::string file, control, pdf;
    };
    Result diskf(kxtest::ScreenHarness& h, const std::vector<kxtest::Answer>& answers) {
        Result r{};
        // The lambda captures r by reference, so r keeps whatever DISKF had written when the
        // script ended.
        r.ran = h.run(answers, [&] { kx::DISKF(r.file, r.disk, r.control, r.pdf); });
        // Printer files are closed before the result is returned, so the checks look at the disk
        // with nothing left open.
        xb::closePrinterFiles();
        return r;
    }
};

// Each type choice gives a control code and an extension: Enter alone gives 0 and .prn, one Right
// gives 1 and .txt, two give 2 and .csv, three give 3 and .prn again.
TEST_F(DiskFile, TheFourTypes) {
    const struct {
        const char* keys;
        const char* control;
        const char* ext;
    } types[] = {{"{Enter}", "0", ".prn"},
                 {"{Right}{Enter}", "1", ".txt"},
                 {"{Right 2}{Enter}", "2", ".csv"},
                 {"{Right 3}{Enter}", "3", ".prn"}};
    for (const auto& t : types) {
        SCOPED_TRACE(t.control);
        kxtest::ScreenHarness h;
        // Up steps back to the folder field and Ctrl-Y clears it before the new folder is typed.
        // The name "bill" comes back in capitals.
        const Result r = diskf(h, {{"folder: changed after stepping back", "{Up}{Ctrl-Y}C:\\REPORTS{Enter}"},
                                   {"name", "bill{Enter}"},
                                   {"type", t.keys}});
        ASSERT_TRUE(r.ran) << h.stoppedAt() << "\n" << h.dump();
        EXPECT_EQ(h.keysLeft(), 0u);
        EXPECT_TRUE(r.disk);
        EXPECT_EQ(r.control, t.control);
        EXPECT_EQ(kx::rs::PCONTROL.text(), t.control);
        // Example: folder C:\REPORTS, name bill and type 2 give C:\REPORTS\BILL.csv, while the pdf
        // name is the same path ending in .pdf for every type.
        EXPECT_EQ(r.file, std::string("C:\\REPORTS\\BILL") + t.ext);
        EXPECT_EQ(r.pdf, "C:\\REPORTS\\BILL.pdf");
        EXPECT_TRUE(fs::is_directory(root / "reports"));
        // The file is made whole when the print closes, not by the dialogue.
        EXPECT_FALSE(fs::exists(xb::hostPath(r.file)));
        // The folder typed is written back into the tpath row.
        EXPECT_EQ(storedFolder(), "C:\\REPORTS");
    }
}

TEST_F(DiskFile, TheStoredFolderIsTakenAtOnceAndBadNamesAreAskedAgain) {
    {
        kxtest::ScreenHarness h;
        // This first run only stores C:\KEEP as the folder; its result is not checked.
        diskf(h, {{"folder", "{Up}{Ctrl-Y}C:\\KEEP{Enter}"}, {"name", "A{Enter}"}, {"type", "{Enter}"}});
    }
    // The last key is reset before the second run, which takes C:\KEEP at once and asks for the
    // name first.
    xb::setLastKey(0);
    kxtest::ScreenHarness h;
    // No folder answer is given. A name with a blank or a slash is refused, Enter dismisses the
    // refusal, and Ctrl-Y clears the refused text before the next try.
    const Result r = diskf(h, {{"name with a blank", "AB CD{Enter}"},
                               {"the refusal", "{Enter}"},
                               {"name with a slash", "{Ctrl-Y}AB/CD{Enter}"},
                               {"the refusal", "{Enter}"},
                               {"a good name", "{Ctrl-Y}GOOD_1{Enter}"},
                               {"type", "{Enter}"}});
    ASSERT_TRUE(r.ran) << h.stoppedAt() << "\n" << h.dump();
    EXPECT_EQ(h.keysLeft(), 0u);
    EXPECT_EQ(r.file, "C:\\KEEP\\GOOD_1.prn");
}

TEST_F(DiskFile, AFolderThatCannotBeMadeClearsTheFlagAndWritesNothing) {
    // A plain file named "block" at the root sits where the folder C:\BLOCK would have to be, so
    // C:\BLOCK\SUB cannot be made.
    std::ofstream(root / "block") << "a file";
    open("customer");
    // The stored folder is taken before the attempt, to show that a failed make leaves the row as
    // it was.
    const std::string before = storedFolder();
    kxtest::ScreenHarness h;
    // After the folder, the only answer is Enter on the message box; no name or type is asked.
    const Result r = diskf(h, {{"folder", "{Up}{Ctrl-Y}C:\\BLOCK\\SUB{Enter}"}, {"the box", "{Enter}"}});
    EXPECT_FALSE(r.disk);
    EXPECT_EQ(r.file, "");
    EXPECT_EQ(storedFolder(), before);
    EXPECT_NE(h.row(23).find("cannot be made"), std::string::npos) << h.dump();
}

}  // namespace
