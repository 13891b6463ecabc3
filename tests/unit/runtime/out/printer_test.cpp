#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "runtime/err/error.h"
#include "runtime/out/printer.h"
#include "runtime/sys/paths.h"
#include "runtime/term/headless.h"
#include "runtime/term/screen.h"
#include "runtime/value/settings.h"

namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& p) {
    // Binary mode keeps CR LF pairs and control bytes as written, so the expected strings can
    // compare byte for byte.
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct PrinterFixture : ::testing::Test {
    // This is a copy taken at construction, so SET PRINT, CONSOLE, DEVICE and MARGIN changes made
    // by a test are undone in the destructor.
    xb::Settings saved = xb::settings();
    fs::path dir;
    xb::HeadlessTerminal term;
    PrinterFixture() {
        // The process id in the name keeps test runs in separate processes from sharing one
        // folder.
        dir = fs::temp_directory_path() / ("kx_out_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "out");
        xb::setDriveMapping('C', dir);
    }
    ~PrinterFixture() override {
        xb::closePrinterFiles();
        xb::settings() = saved;
        // An empty path returns C to the host root, as the paths tests show.
        xb::setDriveMapping('C', {});
        fs::remove_all(dir);
    }
};

TEST_F(PrinterFixture, QuestionMarkLinesReachTheFileByteForByte) {
    // The name has no extension, and the file appears as bill.prn: ".prn" is added and the new
    // name is made in lower case.
    xb::setPrinterTo("C:\\OUT\\BILL");
    xb::setConsole(false);
    xb::setPrint(true);
    // qout starts a new line first, so the file opens with CR LF before "ABC".
    xb::qout("ABC");
    // The items are joined by single spaces, and numw(12.5, 8, 2) pads to width 8, giving "
    // 12.50" after the separator.
    xb::Value vals[] = {xb::Value::str("\xBA\xB3 x"), xb::Value::numw(12.5, 8, 2), xb::Value::logic(true)};
    xb::qout(vals);
    // The literal is split so the hex escape stops at \x1B; written as one literal, "\x1BE" would
    // be read as a single hex escape.
    xb::qqout(
        "\xC4\xC4\x1B"
        "E");
    // An empty list still ends the line, which gives the final CR LF.
    xb::qout(std::span<const xb::Value>{});
    xb::setPrint(false);
    xb::qout("not printed");
    xb::closePrinterFiles();
    EXPECT_EQ(slurp(dir / "out" / "bill.prn"),
              "\r\nABC\r\n\xBA\xB3 x    12.50 .T.\xC4\xC4\x1B"
              "E\r\n");
    // Each of the three qout calls made while SET PRINT was on advanced the row, and the qout
    // after SET PRINT was turned off did not.
    EXPECT_EQ(xb::prow(), 3);
    // The screen saw nothing while SET CONSOLE was off.
    EXPECT_EQ(term.dump(), std::string(24, '\n'));
}

TEST_F(PrinterFixture, AdditiveAppendsAndReplaceStartsAgain) {
    xb::setPrint(true);
    xb::setConsole(false);
    // The name has an extension, so it is kept as given. Opening without the additive flag starts
    // the file empty.
    xb::setPrinterTo("c:\\out\\log.txt");
    xb::qqout("one");
    xb::setPrinterTo("c:\\out\\log.txt", true);
    xb::qqout("two");
    // An empty name closes the file, so "onetwo" is on disk before the check.
    xb::setPrinterTo("");
    EXPECT_EQ(slurp(dir / "out" / "log.txt"), "onetwo");
    xb::setPrinterTo("c:\\out\\log.txt");
    xb::qqout("three");
    xb::closePrinterFiles();
    EXPECT_EQ(slurp(dir / "out" / "log.txt"), "three");
}

TEST_F(PrinterFixture, SayToThePrinterMovesTheHead) {
    xb::setPrinterTo("C:\\OUT\\SAY");
    xb::setDevice("PRINTER");
    // The head starts at 0,0. Reaching row 2 writes two CR LF pairs and column 5 writes five
    // spaces, so after "AB" pcol is 7.
    xb::say(2, 5, std::string_view("AB"));
    EXPECT_EQ(xb::prow(), 2);
    EXPECT_EQ(xb::pcol(), 7);
    xb::say(2, 3, std::string_view("c"));  // a column to the left: carriage return first
    // The head moves one row down with CR LF. The picture "99.99" formats 7 as " 7.00".
    xb::say(3, 0, xb::Value::numw(7, 5, 1), "99.99");
    xb::say(1, 0, std::string_view("P2"));  // a row above: a new page
    EXPECT_EQ(xb::prow(), 1);
    xb::setPrc(10, 4);
    // setPrc moves the head to 10,4 without writing anything, so only two spaces come before "z"
    // (giving "P2  z").
    xb::say(10, 6, std::string_view("z"));
    // eject writes a form feed and sets the head back to 0,0.
    xb::eject();
    EXPECT_EQ(xb::prow(), 0);
    EXPECT_EQ(xb::pcol(), 0);
    xb::setMargin(2);
    // The margin is added to the column: column 1 plus margin 2 gives three spaces before "m".
    xb::say(0, 1, std::string_view("m"));
    xb::setDevice("SCREEN");
    xb::say(4, 4, std::string_view("screen"));
    xb::closePrinterFiles();
    EXPECT_EQ(slurp(dir / "out" / "say.prn"), "\r\n\r\n     AB\r   c\r\n 7.00\f\r\nP2  z\f   m");
    EXPECT_EQ(term.text(4, 4, 6), "screen");
    // The printer SAY at 2,5 left the screen blank.
    EXPECT_EQ(term.charAt(2, 5), ' ');
}

TEST_F(PrinterFixture, DiscardedPagesMoveTheHeadButWriteNothing) {
    xb::setPrinterTo("C:\\OUT\\SKIP");
    xb::setDevice("PRINTER");
    xb::setPrinterDiscard(true);
    // While discarding, the head still moves (row 2, column 5 plus 6 characters), but no bytes
    // reach the file.
    xb::say(2, 5, std::string_view("page 1"));
    EXPECT_EQ(xb::prow(), 2);
    EXPECT_EQ(xb::pcol(), 11);
    xb::eject();
    EXPECT_EQ(xb::prow(), 0);
    xb::say(1, 0, std::string_view("page 2"));
    xb::eject();
    xb::setPrinterDiscard(false);
    EXPECT_FALSE(xb::printerDiscard());
    // Only this SAY is written: one CR LF down from row 0, then the text at column 0.
    xb::say(1, 0, std::string_view("page 3"));
    xb::setDevice("SCREEN");
    xb::closePrinterFiles();
    EXPECT_EQ(slurp(dir / "out" / "skip.prn"), "\r\npage 3");
}

TEST_F(PrinterFixture, ConsoleAndAlternateTogether) {
    xb::setAlternateTo("C:\\OUT\\ALT");
    xb::setAlternate(true);
    xb::setPos(3, 0);
    xb::qout("hello");
    xb::qqout("!");
    xb::setAlternate(false);
    xb::closePrinterFiles();
    // ".txt" is added to an alternate file name. The file gets the same CR LF and text that the
    // screen shows.
    EXPECT_EQ(slurp(dir / "out" / "alt.txt"), "\r\nhello!");
    EXPECT_EQ(term.text(4, 0, 6), "hello!");
    // "?" at the bottom row scrolls the screen up.
    xb::setPos(24, 0);
    xb::qout("last");
    EXPECT_EQ(term.text(24, 0, 4), "last");
    // The qout at row 24 scrolled the screen up by one, so "hello!" moved from row 4 to row 3.
    EXPECT_EQ(term.text(3, 0, 6), "hello!");
}

TEST_F(PrinterFixture, AFileThatCannotBeMadeIsAnError) {
    // No ErrorBlockScope is active here, and the create failure surfaces as xb::RuntimeError.
    EXPECT_THROW(xb::setPrinterTo("C:\\NOSUCH\\DIR\\X.PRN"), xb::RuntimeError);
}

// The create error names the file and may be retried: the error block's retry (once the file can
// be made) creates it; a default leaves no file and asks once.
TEST_F(PrinterFixture, ACreateErrorCanBeRetried) {
    struct Case {
        const char* what;
        // Either setPrinterTo or setAlternateTo, called with the additive flag false.
        void (*open)(std::string_view, bool);
        const char* dos;
        const char* named;  // as the error names it
        const char* made;
    } const cases[] = {
        {"SET PRINTER", xb::setPrinterTo, "C:\\LATER\\LIST", "C:\\LATER\\LIST.prn", "later/list.prn"},
        {"SET ALTERNATE", xb::setAlternateTo, "C:\\LATER\\NOTE", "C:\\LATER\\NOTE.txt", "later/note.txt"},
    };
    for (const Case& c : cases) {
        // Each opener runs once with a handler that retries and once with one that takes the
        // default.
        for (bool retry : {true, false}) {
            // The folder is removed so each round starts with the create failing.
            fs::remove_all(dir / "later");
            std::vector<xb::Error> seen;
            xb::ErrorBlockScope block([&](xb::Error& e) {
                seen.push_back(e);
                if (!retry) return xb::ErrorAnswer::byDefault();
                // The first call retries into another failure. The second call creates the folder
                // and retries, so the third attempt succeeds after two errors.
                if (seen.size() == 2) fs::create_directories(dir / "later");  // the user freed it
                return xb::ErrorAnswer::retry();
            });
            c.open(c.dos, false);
            xb::closePrinterFiles();
            ASSERT_EQ(seen.size(), retry ? 2u : 1u) << c.what;
            for (size_t i = 0; i < seen.size(); ++i) {
                EXPECT_EQ(seen[i].genCode, xb::EG_CREATE) << c.what;
                EXPECT_TRUE(seen[i].canRetry) << c.what;
                EXPECT_EQ(seen[i].filename, c.named) << c.what;
                EXPECT_EQ(seen[i].operation, c.what);
                // tries counts the attempts that have failed so far, starting at 1.
                EXPECT_EQ(seen[i].tries, int(i) + 1) << c.what;
            }
            // A retried open leaves the file behind even after closing. A default answer creates
            // nothing.
            EXPECT_EQ(fs::exists(dir / c.made), retry) << c.what;
        }
    }
}

}  // namespace
