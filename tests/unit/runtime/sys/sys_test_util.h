// A temporary folder mapped as drive C: for the length of one test.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "runtime/sys/paths.h"

namespace xbtest {

class TempDrive : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/kx_sys_XXXXXX";
        char* d = ::mkdtemp(tmpl);
        ASSERT_NE(d, nullptr);
        root = d;
        for (char L = 'A'; L <= 'Z'; ++L) xb::setDriveMapping(L, {});  // whatever KX_DRIVE_* says
        xb::setDriveMapping('C', root);
        ASSERT_TRUE(xb::changeDosDir("C:\\"));
    }
    void TearDown() override {
        xb::setDriveMapping('C', {});
        for (char L = 'D'; L <= 'Z'; ++L) xb::setDriveMapping(L, {});
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    // Writes a host file (relative to the drive root) with the given bytes, making its folders.
    void put(const std::string& rel, const std::string& bytes = "x") {
        std::filesystem::path p = root / rel;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
    }
    std::string slurp(const std::filesystem::path& p) {
        std::ifstream f(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }
    std::filesystem::path root;
};

}  // namespace xbtest
