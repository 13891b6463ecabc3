#include "demo_firm.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "core/corelib.h"
#include "core/firm.h"
#include "core/libstate.h"
#include "core/locking.h"
#include "core/runstate.h"
#include "core/runstate_main.h"
#include "runtime/dbf/dbf.h"
#include "runtime/sys/paths.h"
#include "runtime/value/settings.h"
#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "system/system.h"
#include "tables.h"

namespace kxtest {

namespace fs = std::filesystem;
using xb::Value;

namespace {

fs::path base() { return fs::temp_directory_path() / ("kx_demo_" + std::to_string(::getpid())); }

// This program's folder of demo trees and copies, made on first use and removed at exit.
const fs::path& ownFolder() {
    static const fs::path dir = [] {
        fs::remove_all(base());
        fs::create_directories(base());
        std::atexit([] { fs::remove_all(base()); });
        return base();
    }();
    return dir;
}

// Makes the demo tree into dir (with its saved bills when bills).
fs::path makeDemoTree(const fs::path& dir, bool bills) {
    const std::string cmd = "'" + std::string(KX_BINARY_DIR) + "/tools/dorvu' demo '" + dir.string() + "' --data '" +
                            (fs::path(KX_SOURCE_DIR) / "data").string() + "'" + (bills ? "" : " --without-bills") +
                            " >/dev/null 2>&1";
    const int st = std::system(cmd.c_str());
    if (!(WIFEXITED(st) && WEXITSTATUS(st) == 0)) ADD_FAILURE() << "the demo tree was not made: " << cmd;
    return dir;
}

// The demo trees the test run made for every program (KX_DEMO_TREES, tests/support/demo_trees.sh),
// when they are whole; then their secret is this program's. Empty otherwise.
fs::path runTrees() {
    const char* dir = std::getenv("KX_DEMO_TREES");
    if (!dir || !*dir || !fs::exists(fs::path(dir) / "ready")) return {};
    ::setenv("KX_SECRET_FILE", (fs::path(dir) / "secret").c_str(), 1);
    return dir;
}

// The demo trees of this test program: the run's, or made here on first use.
const fs::path& demoTree(bool bills) {
    static const fs::path run = runTrees();
    if (!run.empty()) {
        static const fs::path tree = run / "tree", withBills = run / "tree_bills";
        return bills ? withBills : tree;
    }
    static const fs::path tree = [] {
        ::setenv("KX_SECRET_FILE", (ownFolder() / "secret").c_str(), 1);
        return makeDemoTree(ownFolder() / "tree", false);
    }();
    if (!bills) return tree;
    static const fs::path withBills = makeDemoTree(ownFolder() / "tree_bills", true);
    return withBills;
}

}  // namespace

fs::path demoTreeCopy(bool bills) {
    static int n = 0;
    const fs::path& tree = demoTree(bills);
    const fs::path dir = ownFolder() / ("copy" + std::to_string(++n));
    fs::remove_all(dir);
    // The stand-in programs (most of the tree's size) are linked, not copied, where the file
    // system allows: a test replaces one (removes it, then writes its own), never writes into it.
    fs::create_directories(dir);
    for (const auto& e : fs::recursive_directory_iterator(tree)) {
        const fs::path to = dir / e.path().lexically_relative(tree);
        std::error_code ec;
        if (e.is_directory())
            fs::create_directory(to);
        else if (e.path().extension() != ".exe" || (fs::create_hard_link(e.path(), to, ec), ec))
            fs::copy_file(e.path(), to);
    }
    return dir;
}

void DemoFirm::SetUp() {
    root = demoTreeCopy(withSavedBills);
    kx::registerSystemProcs();
    xb::dbCloseAll();
    xb::clearMemvars();
    xb::setDriveMapping('C', root);
    kx::declareRunState();
    kx::declareLibRunState();
    kx::declareFirmRunState();
    kx::declareMainRunState();
    xb::settings().exclusive = false;
    xb::settings().deleted = true;
    for (const xb::Var* v : {&kx::rs::ZDI, &kx::rs::C_ZDI}) v->set(Value::str("C:\\KX"));
    kx::rs::L_NET.set(Value::logic(true));

    ASSERT_TRUE(xb::dbUseArea(true, "C:\\KX\\sysmain", "sysmain", 1));
    ASSERT_TRUE(xb::dbCreateIndex("C:\\KX\\sysmain", "VN"));  // as the log-in makes it
    bool found = false;
    Value key = Value::str("cA");
    kx::PFND(found, key);
    ASSERT_TRUE(found) << "the demo tree has no firm A";
    kx::copyFirmRow();
    firm = xb::rtrim(kx::rs::XDI.text());
    ASSERT_FALSE(firm.empty());
    kx::rs::YDI.set(Value::str(firm));
    kx::deriveFirmSwitches();
    {
        const int here = xb::currentArea();
        ASSERT_TRUE(xb::dbUseArea(true, firm + "\\sysfirm", "sysfirm", 1));
        ASSERT_TRUE(xb::dbSetIndex(firm + "\\sysfirm"));
        kx::keepCodeBookLists();
        xb::dbSelectArea(here);
    }
    kx::goodsHeads();
}

void DemoFirm::TearDown() {
    xb::dbCloseAll();
    xb::clearMemvars();
    xb::setDriveMapping('C', fs::path());
    fs::remove_all(root);
}

void DemoFirm::open(const std::string& table, const std::string& alias) {
    const std::string name = alias.empty() ? table : alias;
    ASSERT_TRUE(xb::dbUseArea(true, firm + "\\" + table, name, 1)) << table;
    for (const auto& ix : tableIndexes(table)) ASSERT_TRUE(xb::dbSetIndex(firm + "\\" + ix.first)) << ix.first;
    if (!tableIndexes(table).empty()) xb::dbSetOrder(1);
}

void DemoFirm::addAccount(const std::string& code, const std::string& name) {
    xb::dbSelectArea("master");
    kx::ADDREC();
    xb::fieldPut("MCE", xb::Value::str(code));
    xb::fieldPut("MNE", xb::Value::str(name));
    xb::dbCommit();
    kx::UN_LOCK();
}

}  // namespace kxtest
