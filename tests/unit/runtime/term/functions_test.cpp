// The screen, key and output functions reached by name, as stored expressions reach them.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "runtime/out/printer.h"
#include "runtime/runtime.h"
#include "runtime/sys/paths.h"
#include "runtime/term/headless.h"
#include "runtime/term/keys.h"
#include "runtime/value/setfn.h"
#include "runtime/value/settings.h"
#include "runtime/vars/procs.h"

namespace {

using xb::Value;

// Copies the global settings before the test and writes them back in the destructor, so SET
// changes don't leak. The headless terminal is what screen output draws on and key functions read
// from.
struct FnFixture : ::testing::Test {
    xb::Settings saved = xb::settings();
    xb::HeadlessTerminal term;
    FnFixture() {
        xb::registerTermFunctions();
        xb::registerOutFunctions();
    }
    ~FnFixture() override { xb::settings() = saved; }
};

TEST_F(FnFixture, ScreenFunctionsByName) {
    xb::callProc("SETCOLOR", {Value::str("W+/B,N/W")});
    // Only the first two colour slots were given; the query still returns all five.
    EXPECT_EQ(xb::callProc("SETCOLOR").s(), "W+/B,N/W,N,N,N/W");  // the other slots stay
    xb::callProc("DEVPOS", {Value::num(2), Value::num(3)});
    xb::callProc("DEVOUT", {Value::str("hi")});
    EXPECT_EQ(term.text(2, 3, 2), "hi");
    EXPECT_EQ(term.attrAt(2, 3), 0x1F);
    EXPECT_EQ(xb::callProc("ROW").n(), 2);
    // DEVOUT moves the cursor on by the text length: column 3 plus 2 characters gives 5.
    EXPECT_EQ(xb::callProc("COL").n(), 5);
    xb::callProc("DISPBOX", {Value::num(5), Value::num(5), Value::num(7), Value::num(9), Value::num(2)});
    EXPECT_EQ(term.charAt(5, 5), 0xC9);
    Value shot = xb::callProc("SAVESCREEN", {Value::num(2), Value::num(3), Value::num(2), Value::num(4)});
    // Saving row 2, columns 3 to 4 yields a character byte and an attribute byte per cell: 2 cells
    // make 4 bytes.
    EXPECT_EQ(shot.s(), std::string("h\x1Fi\x1F"));
    // With no arguments SCROLL blanks the screen.
    xb::callProc("SCROLL");
    EXPECT_EQ(term.charAt(2, 3), ' ');
    // The saved cells are restored at another place, row 0, columns 0 to 1.
    xb::callProc("RESTSCREEN", {Value::num(0), Value::num(0), Value::num(0), Value::num(1), shot});
    EXPECT_EQ(term.text(0, 0, 2), "hi");
    EXPECT_EQ(xb::callProc("MAXROW").n(), 24);
    EXPECT_EQ(xb::callProc("MAXCOL").n(), 79);
}

TEST_F(FnFixture, KeyFunctionsByName) {
    EXPECT_EQ(xb::callProc("INKEY").n(), 0);
    term.type("{F7}a");
    // F7 is read first and gives -6; NEXTKEY then sees 'a' without removing it.
    EXPECT_EQ(xb::callProc("INKEY", {Value::num(0)}).n(), -6);
    EXPECT_EQ(xb::callProc("LASTKEY").n(), -6);
    EXPECT_EQ(xb::callProc("NEXTKEY").n(), 'a');
    xb::callProc("__KEYBOARD", {Value::str("\r")});
    EXPECT_EQ(xb::callProc("INKEY", {Value::num(0)}).n(), 13);
    xb::callProc("__KEYBOARD");  // no text: the buffer is emptied
    // The 'a' typed on the terminal survives, so emptying affects only the stuffed keys.
    EXPECT_EQ(xb::callProc("INKEY", {Value::num(0)}).n(), 'a');
    // The saved bindings let the SETKEY change be undone afterwards.
    xb::KeyBindings before = xb::saveKeyBindings();
    EXPECT_TRUE(xb::callProc("SETKEY", {Value::num(-1), Value::str("F1_")}).isNil());
    EXPECT_EQ(xb::callProc("SETKEY", {Value::num(-1)}).s(), "F1_");
    xb::restoreKeyBindings(before);
    // READEXIT returns the old value while setting the new one, and is reset to .F. at the end.
    EXPECT_FALSE(xb::callProc("READEXIT", {Value::logic(true)}).l());
    EXPECT_TRUE(xb::callProc("READEXIT").l());
    xb::callProc("READEXIT", {Value::logic(false)});
}

TEST_F(FnFixture, SetOfThePrinterFileOpensIt) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("kx_fn_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    xb::setDriveMapping('C', dir);
    // With the console off and the printer on, QOUT and QQOUT write only to list.txt under the
    // mapped folder.
    xb::setPut(xb::SET_PRINTFILE, Value::str("C:\\LIST.TXT"));
    xb::setPut(xb::SET_CONSOLE, Value::logic(false));
    xb::setPut(xb::SET_PRINTER, Value::logic(true));
    xb::callProc("QOUT", {Value::str("a"), Value::num(1)});
    xb::callProc("QQOUT", {Value::str("!")});
    EXPECT_EQ(xb::callProc("PROW").n(), 1);
    // Clearing PRINTFILE closes the file before it is read back.
    xb::setPut(xb::SET_PRINTFILE, Value::str(""));
    std::ifstream in(dir / "list.txt", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    // QOUT begins with CR LF and puts a space between values. The number 1 is right-aligned in ten
    // columns, so ten spaces follow "a"; PROW is 1 after that one line.
    EXPECT_EQ(ss.str(), "\r\na          1!");
    xb::closePrinterFiles();
    xb::setDriveMapping('C', {});
    fs::remove_all(dir);
}

}  // namespace
