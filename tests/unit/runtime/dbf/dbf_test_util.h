// A temporary folder mapped as drive C: with the runtime ready, and small helpers for table tests.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <exception>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "runtime/dbf/dbf.h"
#include "runtime/err/error.h"
#include "runtime/runtime.h"
#include "runtime/sys/paths.h"
#include "runtime/value/settings.h"

namespace dbftest {

class TempDrive : public ::testing::Test {
protected:
    void SetUp() override {
        xb::initRuntime();
        char tmpl[] = "/tmp/kx_dbf_XXXXXX";
        dir = mkdtemp(tmpl);
        xb::setDriveMapping('C', dir);
        xb::changeDosDir("\\");
        saved = xb::settings();
        xb::dbCloseAll();
        xb::dbSelectArea(1);
        xb::setNetErr(false);
    }
    void TearDown() override {
        xb::dbCloseAll();
        xb::settings() = saved;
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::string host(const std::string& name) const { return (std::filesystem::path(dir) / name).string(); }
    std::string readBytes(const std::string& name) const {
        std::ifstream f(host(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }
    void writeBytes(const std::string& name, const std::string& b) const {
        std::ofstream f(host(name), std::ios::binary | std::ios::trunc);
        f << b;
    }
    // Writes bytes over a file's own at `at`, the rest of the file as it was (others may have it
    // open and mapped).
    void patchBytes(const std::string& name, size_t at, const std::string& b) const {
        std::fstream f(host(name), std::ios::binary | std::ios::in | std::ios::out);
        f.seekp(std::streamoff(at));
        f << b;
    }
    std::string dir;
    xb::Settings saved;
};

// Runs fn and expects it to raise a table-layer EG_CORRUPTION error (the error block of the tests
// throws it).
template <class F>
void expectCorruption(const std::string& what, F fn) {
    try {
        fn();
        ADD_FAILURE() << what << ": no error";
    } catch (const xb::RuntimeError& e) {
        EXPECT_EQ(e.error().genCode, xb::EG_CORRUPTION) << what << ": " << e.error().description;
        EXPECT_EQ(e.error().subSystem, "DBFNTX") << what;
    }
}

// Creates a table of one NAME field (C 10) holding name(i) for i in [0, n), left open exclusive.
template <class F>
void makeNames(const char* table, int n, F name) {
    ASSERT_TRUE(xb::dbCreate(table, {{"NAME", 'C', 10, 0}}));
    ASSERT_TRUE(xb::dbUseArea(false, table, "", 0));
    for (int i = 0; i < n; ++i) {
        xb::dbAppend();
        xb::fieldPut("NAME", xb::Value::str(name(i)));
    }
}

// Runs fn in a child process, which ends with fn's result as its exit status.
template <class F>
pid_t spawn(F fn) {
    pid_t pid = fork();
    if (pid == 0) {
        int rc = 1;
        try {
            rc = fn();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "child failed: %s\n", e.what());
            rc = 3;
        } catch (...) {
            rc = 3;
        }
        _exit(rc);
    }
    return pid;
}

// Visits the table in the current order and collects one field's trimmed text (or recno).
inline std::vector<std::string> walk(const char* field = nullptr) {
    std::vector<std::string> out;
    for (xb::dbGoTop(); !xb::eof(); xb::dbSkip(1)) {
        if (!field) {
            out.push_back(std::to_string(xb::recNo()));
            continue;
        }
        std::string s = xb::fieldGet(field).s();
        while (!s.empty() && s.back() == ' ') s.pop_back();
        out.push_back(s);
    }
    return out;
}

}  // namespace dbftest
