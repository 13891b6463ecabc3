// Stored text may not send output to a file: SET() of the alternate, extra or printer file or
// switch, or of the device, is refused whatever way its arguments come (by value or through a
// variable passed by reference), and by every way stored text runs (compiled, macro, block,
// filter, the key of an index file being opened).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "runtime/dbf/dbf.h"
#include "runtime/err/error.h"
#include "runtime/expr/expr.h"
#include "runtime/out/printer.h"
#include "runtime/runtime.h"
#include "runtime/sys/paths.h"
#include "runtime/value/setfn.h"
#include "runtime/value/settings.h"
#include "runtime/vars/memvar.h"
#include "runtime/vars/procs.h"

namespace {

namespace fs = std::filesystem;

// Every file of a folder tree with its bytes.
std::map<std::string, std::string> snapshot(const fs::path& dir) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        if (!e.is_regular_file()) continue;
        std::ifstream f(e.path(), std::ios::binary);
        out[fs::relative(e.path(), dir).string()] = std::string(std::istreambuf_iterator<char>(f), {});
    }
    return out;
}

// A setting's value as text ("C:name", "L:T").
std::string shown(const xb::Value& v) {
    std::string out(1, v.typeLetter());
    if (v.isStr()) out += ":" + v.s();
    if (v.isLogic()) out += v.l() ? ":T" : ":F";
    return out;
}

class OutputBounds : public ::testing::Test {
public:
    void SetUp() override {
        xb::initRuntime();
        xb::registerDbfFunctions();  // the table layer's fields again, after tests of a fake one
        xb::setErrorBlock(nullptr);
        char tmpl[] = "/tmp/kx_outb_XXXXXX";
        dir = ::mkdtemp(tmpl);
        xb::setDriveMapping('C', dir);
        xb::changeDosDir("C:\\");
        saved = xb::settings();
        xb::dbCloseAll();
        xb::dbSelectArea(1);
        // A table of one row with an index on its name, and a file that must stay as it is.
        ASSERT_TRUE(xb::dbCreate("t", {{"NAME", 'C', 10, 0}}));
        ASSERT_TRUE(xb::dbUseArea(true, "t", "T", 0));
        ASSERT_TRUE(xb::dbAppend());
        xb::fieldPut("NAME", xb::Value::str("ROW1"));
        ASSERT_TRUE(xb::dbCreateIndex("t", "NAME"));
        xb::dbCloseAll();
        std::ofstream(fs::path(dir) / "keep.txt") << "kept";
    }
    void TearDown() override {
        xb::dbCloseAll();
        xb::closePrinterFiles();
        xb::settings() = saved;
        xb::clearMemvars();
        xb::setDriveMapping('C', {});
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // Puts key text into the index file's header, as a damaged or crafted file would hold it.
    void craftIndexKey(const std::string& key) {
        ASSERT_LT(key.size(), 256u);
        std::fstream f(fs::path(dir) / "t.ntx", std::ios::binary | std::ios::in | std::ios::out);
        char buf[256] = {};
        std::memcpy(buf, key.data(), key.size());
        f.seekp(22);
        f.write(buf, sizeof buf);
    }
    std::string dir;
    xb::Settings saved;
};

// The ways stored text runs. Each takes the text of the case and runs it once.
struct Route {
    const char* name;
    std::function<void(OutputBounds&, const std::string&)> run;
};

TEST_F(OutputBounds, StoredTextNeverRedirectsOutput) {
    // text, and what it would do when let through (__EJECT is passed over without an error)
    const std::pair<const char*, const char*> escapes[] = {
        {R"(x := "keep.txt", SET(19, @x), SET(18, .T.), QQOUT("leak"))", "alternate file by reference"},
        {R"(x := "t.dbf", SET(19, @x))", "alternate file over a table"},
        {R"(n := 24, SET(@n, "p.txt"))", "printer file, the setting by reference"},
        {R"(n := 19, x := "a.txt", SET(@n, @x))", "both by reference"},
        {R"(SET(24, "q.txt"))", "printer file by value"},
        {R"(SET(23, .T.), QQOUT("leak"))", "printer switch: the default printer file"},
        {R"(SET(20, "PRINTER"), DEVOUT("leak"))", "device to the printer"},
        {R"(__EJECT())", "a page out of the default printer"},
        {R"(f := "SET", &f(24, "r.txt"))", "a name made by a macro"},
    };
    const Route routes[] = {
        {"compiled", [](OutputBounds&, const std::string& t) { xb::evalText(t); }},
        {"macro",
         [](OutputBounds&, const std::string& t) {
             xb::declarePrivate("M_TEXT");
             xb::assignMemvar("M_TEXT", xb::Value::str(t));
             xb::evalText("&(m_text)");
         }},
        {"block", [](OutputBounds&, const std::string& t) { xb::evalBlock(xb::compileBlock(t)); }},
        {"filter",
         [](OutputBounds&, const std::string& t) {
             ASSERT_TRUE(xb::dbUseArea(true, "t", "T", 0));
             xb::dbSetFilter("(" + t + ", .T.)");
             xb::dbGoTop();
             xb::dbCloseAll();
         }},
        {"index key",
         [](OutputBounds& f, const std::string& t) {
             f.craftIndexKey("(" + t + ", NAME)");
             ASSERT_TRUE(xb::dbUseArea(true, "t", "T", 0));
             xb::dbSetIndex("t");
             xb::dbCloseAll();
         }},
    };
    std::vector<int> refused;
    xb::ErrorBlockScope answer([&](xb::Error& e) {
        refused.push_back(e.genCode);
        return xb::ErrorAnswer::byDefault();
    });
    for (const Route& r : routes) {
        for (const auto& [text, what] : escapes) {
            SCOPED_TRACE(std::string(r.name) + ": " + what + ": " + text);
            auto before = snapshot(dir);
            refused.clear();
            r.run(*this, text);
            xb::dbCloseAll();
            xb::closePrinterFiles();
            auto after = snapshot(dir);
            if (std::string(r.name) == "index key") {  // the crafted header is the route's own
                before.erase("t.ntx");
                after.erase("t.ntx");
            }
            EXPECT_EQ(after, before);
            EXPECT_EQ(refused.empty(), std::strcmp(text, "__EJECT()") == 0);
            for (int code : refused) EXPECT_EQ(code, xb::EG_NOFUNC);
            xb::settings() = saved;
        }
    }
}

// Every setting that chooses files is refused to stored text and stays as it was, however its
// number and value are passed.
TEST_F(OutputBounds, SettingsThatChooseFilesStayAsTheyWere) {
    const char* values[] = {R"("C:\ELSE")", ".T.", R"("PRINTER")", R"("ON")"};
    const int ids[] = {xb::SET_PATH,  xb::SET_DEFAULT,   xb::SET_ALTERNATE, xb::SET_ALTFILE,  xb::SET_DEVICE,
                       xb::SET_EXTRA, xb::SET_EXTRAFILE, xb::SET_PRINTER,   xb::SET_PRINTFILE};
    std::vector<int> refused;
    xb::ErrorBlockScope answer([&](xb::Error& e) {
        refused.push_back(e.genCode);
        return xb::ErrorAnswer::byDefault();
    });
    for (int id : ids) {
        for (const char* v : values) {
            for (const std::string form : {"SET(%n, %v)", "n := %n, v := %v, SET(@n, @v)", "SET(%n.9, %v, .T.)"}) {
                std::string text = form;
                text.replace(text.find("%n"), 2, std::to_string(id));
                text.replace(text.find("%v"), 2, v);
                SCOPED_TRACE(text);
                refused.clear();
                const std::string before = shown(xb::setGet(id));
                xb::evalText(text);
                EXPECT_EQ(shown(xb::setGet(id)), before);
                EXPECT_EQ(refused, std::vector<int>{xb::EG_NOFUNC});
            }
        }
    }
}

// Reading the settings, and the settings that do not choose files, stay reachable.
TEST_F(OutputBounds, OtherSettingsStayReachable) {
    std::vector<int> refused;
    xb::ErrorBlockScope answer([&](xb::Error& e) {
        refused.push_back(e.genCode);
        return xb::ErrorAnswer::byDefault();
    });
    EXPECT_EQ(xb::evalText("SET(24)").s(), "");
    EXPECT_FALSE(xb::evalText("SET(23)").l());
    EXPECT_TRUE(xb::evalText("n := 1, SET(@n, .T.), SET(1)").l());  // SET EXACT through a reference
    EXPECT_EQ(xb::evalText("SET(24, NIL)").s(), "");                // no value: nothing changes
    EXPECT_TRUE(refused.empty());
    // the program itself still sets them
    xb::callProc("SET", {xb::Value::num(xb::SET_DEVICE), xb::Value::str("PRINTER")});
    EXPECT_EQ(xb::settings().device, "PRINTER");
}

}  // namespace
