// A data tree made by the setup tool in a temporary folder mapped as drive C: (program folder and
// data root C:\KX, machine folder C:\CNTR_DIR), the run state of a plain start, and stand-ins for
// the screen kit's message line and warning box that record their texts and answer from a script.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/corelib.h"
#include "core/errhandler.h"
#include "core/firm.h"
#include "core/procs.h"
#include "core/runstate.h"
#include "runtime/dbf/dbf.h"
#include "runtime/err/error.h"
#include "runtime/runtime.h"
#include "runtime/sys/paths.h"
#include "runtime/term/headless.h"
#include "runtime/value/settings.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "runtime/vars/procs.h"
#include "support/tables.h"
#include "tools/dorvu/tree.h"
#include "unit/core/recording_kit.h"

namespace firmtest {

namespace fs = std::filesystem;
using xb::Value;

// What the message line and the warning box were asked to show, and the box's answers.
struct Kit {
    std::vector<std::string> warns, boxes;
    std::deque<std::string> answers;  // empty: the box answers "x"
    static Kit& get() {
        static Kit k;
        return k;
    }
};

inline std::string readFile(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

class Tree : public ::testing::Test {
public:
    fs::path dir, home, machine;
    dorvu::Tree tree;
    const dorvu::Dictionary* dict = &kxtest::dictionary();  // the installation data of data/
    std::unique_ptr<xb::HeadlessTerminal> term;

protected:
    void SetUp() override {
        xb::initRuntime();
        xb::registerProcs(kx::kCoreLibProcs);
        xb::registerProcs(kx::kFirmProcs);
        static kxtest::RecordingKit kit(Kit::get().warns, Kit::get().boxes, Kit::get().answers);
        kx::setScreenKit(&kit);
        Kit::get() = Kit{};
        dir = fs::temp_directory_path() / ("kx_firm_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        home = dir / "kx";
        machine = dir / "cntr_dir";
        xb::setDriveMapping('C', dir);
        ::setenv("KX_DRIVE_C", dir.c_str(), 1);  // the outside programs see the same drive C:
        ::setenv("KX_SECRET_FILE", (dir / "secret").c_str(), 1);
        ::setenv("KX_STANDIN_LOG", (dir / "standin.log").c_str(), 1);
        ::unsetenv("KX_FENWICK_NET");
        ::unsetenv("KX_FENWICK_PDF");
        xb::settings() = xb::Settings{};
        xb::settings().exclusive = false;
        xb::settings().deleted = true;
        xb::setErrorBlock(nullptr);
        xb::setErrorLevel(0);
        term = std::make_unique<xb::HeadlessTerminal>();

        tree = dorvu::Tree{home, home, machine};
        // Every test starts from the same tree: it is made once a process and copied.
        static const Template made{makeTemplate()};
        fs::copy(made.path, dir, fs::copy_options::recursive);

        xb::clearMemvars();
        kx::declareRunState();
        kx::declareLibRunState();
        kx::declareFirmRunState();
        set("ZDI", "C:\\KX");
        set("C_ZDI", "C:\\KX");
        set("YDI", "C:\\KX");
        set("MVL", "A");
    }
    // The tree arrange leaves (the firms and programs a fixture adds to every test's tree), made
    // by the first test of the process that asks under key and copied into the later ones. arrange
    // writes the tree only: what a fixture sets in the run state it sets in each test.
    void arrangeOnce(const std::string& key, const std::function<void()>& arrange) {
        static std::map<std::string, Template> kept;
        if (const auto it = kept.find(key); it != kept.end()) {
            xb::dbCloseAll();
            fs::remove_all(dir);
            fs::copy(it->second.path, dir, fs::copy_options::recursive);
            return;
        }
        arrange();
        xb::dbCloseAll();
        Template& t = kept[key];
        t.path = fs::temp_directory_path() / ("kx_firm_kept_" + std::to_string(::getpid()) + "_" + key);
        fs::remove_all(t.path);
        fs::copy(dir, t.path, fs::copy_options::recursive);
    }
    // A folder removed when the process ends.
    struct Template {
        fs::path path;
        ~Template() {
            std::error_code ec;
            if (!path.empty()) fs::remove_all(path, ec);
        }
    };
    // The installation every test starts from (drive C: with the tables, the printer and the
    // root indexes), made in a folder of its own.
    fs::path makeTemplate() {
        const fs::path made = fs::temp_directory_path() / ("kx_firm_template_" + std::to_string(::getpid()));
        fs::remove_all(made);
        fs::create_directories(made);
        xb::setDriveMapping('C', made);
        const fs::path th = made / "kx";
        dorvu::Tree t{th, th, made / "cntr_dir"};
        auto quiet = [](const std::string&) {};
        dorvu::initTree(*dict, t, quiet);
        dorvu::PrinterSpec p;
        p.name = "C:\\KX\\PRINTER.PRN";
        dorvu::setPrinter(t, p, quiet);
        xb::dbCloseAll();
        dorvu::reindexFolder(*dict, dorvu::Folder::Root, th, quiet);
        xb::setDriveMapping('C', dir);  // back to this test's own drive
        return made;
    }
    void TearDown() override {
        xb::setErrorBlock(nullptr);
        xb::dbCloseAll();
        term.reset();
        xb::clearMemvars();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    static void set(const char* name, const std::string& v) { xb::assignMemvar(name, Value::str(v)); }
    static void setv(const char* name, Value v) { xb::assignMemvar(name, std::move(v)); }
    static std::string text(const char* name) {
        const Value* v = xb::findMemvar(name);
        return v && v->isStr() ? v->s() : std::string("<not text>");
    }

    void addFirm(char letter, const std::string& folder, const std::string& from, const std::string& to,
                 char prev = '0') {
        dorvu::FirmSpec f;
        f.letter = letter;
        f.name = std::string("FIRM ") + letter;
        f.folder = folder;
        f.from = from;
        f.to = to;
        f.previous = prev;
        dorvu::addFirm(*dict, tree, f, [](const std::string&) {});
        reindexRoot();
    }
    // The setup tool writes sysmain without its index; the log-in rebuilds it, as here.
    void reindexRoot() {
        xb::dbCloseAll();
        dorvu::reindexFolder(*dict, dorvu::Folder::Root, home, [](const std::string&) {});
    }

    // Opens sysmain in area 36 and stands on the row whose VN is key (exact).
    static bool onRow(const std::string& key) {
        xb::dbSelectArea(36);
        if (!xb::used()) {
            EXPECT_TRUE(xb::dbUseArea(false, "C:\\KX\\sysmain", "sysmain", 1));
            EXPECT_TRUE(xb::dbSetIndex("C:\\KX\\sysmain"));
        }
        return xb::dbSeek(Value::str(key), 0);
    }
    // Writes fields of a sysmain row.
    static void putRow(const std::string& key, const std::vector<std::pair<std::string, Value>>& fields) {
        ASSERT_TRUE(onRow(key)) << key;
        ASSERT_TRUE(xb::rLock());
        for (const auto& [f, v] : fields) ASSERT_TRUE(xb::fieldPut(f, v)) << f;
        xb::dbCommit();
        xb::dbUnlock();
    }
    static std::string field(const char* name) { return xb::rtrim(xb::fieldGet(name).s()); }

    // Puts a built stand-in program into the program folder, as the installation does.
    void install(const char* program) {
        const fs::path built = fs::path(KX_BINARY_DIR) / "tools" / program;
        ASSERT_TRUE(fs::exists(built)) << built;
        fs::copy_file(built, home / (std::string(program) + ".exe"), fs::copy_options::overwrite_existing);
    }
    std::string standinLog() const { return readFile(dir / "standin.log"); }

    // Runs fn and returns the exit code it ended the program with (-1 when it did not end it).
    static int quitCode(const std::function<void()>& fn) {
        try {
            fn();
        } catch (const xb::QuitRequest& q) {
            return q.code;
        }
        return -1;
    }
};

}  // namespace firmtest
