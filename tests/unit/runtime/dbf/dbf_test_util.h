// A temporary folder mapped as drive C: with the runtime ready, and small helpers for table tests.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <exception>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "runtime/dbf/dbf.h"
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
    std::string dir;
    xb::Settings saved;
};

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

// Runs fn (returning an exit code) in a child process; returns its pid.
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

}  // namespace dbftest
