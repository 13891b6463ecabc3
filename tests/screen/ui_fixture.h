// Fixture of the screen-kit tests: the headless terminal, the run state with its defaults, the
// kit's procedures registered, mouse events enabled, and a recorder that keeps the screen as it
// stood each time the program took a key (so boxes that are gone afterwards can be checked).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/runstate.h"
#include "masters/procs.h"
#include "runtime/dbf/dbf.h"
#include "runtime/runtime.h"
#include "runtime/sys/paths.h"
#include "runtime/term/keys.h"
#include "runtime/term/screen.h"
#include "runtime/value/settings.h"
#include "runtime/vars/memvar.h"
#include "runtime/vars/procs.h"
#include "screen_harness.h"
#include "support/tables.h"
#include "ui/procs.h"
#include "ui/ui.h"

namespace kxtest {

// What the screen showed when a key was taken.
struct Shot {
    std::array<std::string, xb::kRows> rows;
    std::array<std::array<uint8_t, xb::kCols>, xb::kRows> attrs{};
    std::string text(int r, int c, int n) const { return rows[size_t(r)].substr(size_t(c), size_t(n)); }
    uint8_t ch(int r, int c) const { return uint8_t(rows[size_t(r)][size_t(c)]); }
    uint8_t attr(int r, int c) const { return attrs[size_t(r)][size_t(c)]; }
    bool has(int r, const std::string& s) const { return rows[size_t(r)].find(s) != std::string::npos; }
};

class KeyRecorder : public xb::KeySource {
public:
    explicit KeyRecorder(xb::HeadlessTerminal& t) : term_(t) { xb::setKeySource(this); }
    ~KeyRecorder() override { xb::setKeySource(&term_); }
    bool poll(int timeoutMs, xb::KeyEvent& ev) override {
        bool got = term_.poll(timeoutMs, ev);
        if (got && ev.code != 0) {
            Shot s;
            for (int r = 0; r < xb::kRows; ++r) {
                s.rows[size_t(r)] = xb::screen().rowText(r);
                for (int c = 0; c < xb::kCols; ++c) s.attrs[size_t(r)][size_t(c)] = xb::screen().at(r, c).attr;
            }
            shots.push_back(std::move(s));
        }
        return got;
    }
    std::vector<Shot> shots;

private:
    xb::HeadlessTerminal& term_;
};

// Replaces a procedure for the life of a test and puts the old one back.
class ProcStub {
public:
    ProcStub(const char* name, xb::ProcFn fn) : name_(name), old_(xb::findProc(name)) { xb::registerProc(name, fn); }
    ~ProcStub() { xb::registerProc(name_, old_); }
    ProcStub(const ProcStub&) = delete;
    ProcStub& operator=(const ProcStub&) = delete;

private:
    const char* name_;
    xb::ProcFn old_;
};

class UiTest : public ::testing::Test {
protected:
    UiTest() : rec(h.term()) {
        xb::initRuntime();
        kx::registerUiProcs();
        // The browser lists accounts, items and code-book rows by the masters' view codes, as the
        // program registers them.
        kx::registerViewCodes(kx::kMastersViewCodes);
        xb::clearMemvars();
        kx::declareRunState();
        xb::settings().eventMask = xb::INKEY_ALL;
        xb::settings().dateFormat = "dd/mm/yy";
        xb::clearTypeahead();
        xb::setLastKey(0);
        for (int k : {xb::K_TAB, xb::K_DEL, xb::K_RBUTTONDOWN, xb::K_F12}) xb::setKey(k, xb::Value());
    }
    ~UiTest() override {
        xb::setKeyFilter({});
        xb::dbCloseAll();
        xb::clearMemvars();
        if (!dir_.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(dir_, ec);
        }
    }

    static uint8_t attrOf(const xb::Var& colour) { return xb::colorStringAttr(colour.str(), xb::CLR_STANDARD); }

    // A temporary folder as drive C: with tables opened shared.
    void useDataFolder() {
        static int n = 0;
        dir_ = std::filesystem::temp_directory_path() /
               ("kx_ui_" + std::to_string(::getpid()) + "_" + std::to_string(n++));
        std::filesystem::create_directories(dir_);
        xb::setDriveMapping('C', dir_);
        xb::settings().exclusive = false;
        xb::settings().softseek = false;
    }
    // Creates the table of the system C:\<name> (fields and indexes from the data dictionary) and
    // opens it shared in a new area, its usual indexes attached.
    static void makeTable(const std::string& name) { createSystemTable("C:", name); }
    // The table of the system with other index files than its usual set: the orders a module builds
    // at run time, or attaches in its own order.
    static void makeTableWith(const std::string& name, const IndexList& indexes) {
        createTable("C:", name, tableFields(name), indexes);
    }
    // A table that is none of the system's (or deliberately unlike it), made the same way.
    static void makeOddTable(const std::string& name, const std::vector<xb::FieldDef>& fields,
                             const IndexList& indexes) {
        createTable("C:", name, fields, indexes);
    }
    void addRow(const std::vector<std::pair<std::string, xb::Value>>& values) {
        ASSERT_TRUE(xb::dbAppend());
        for (const auto& [f, v] : values) ASSERT_TRUE(xb::fieldPut(f, v)) << f;
        xb::dbCommit();
        xb::dbUnlock();
    }

    ScreenHarness h;
    KeyRecorder rec;
    std::filesystem::path dir_;
};

}  // namespace kxtest
