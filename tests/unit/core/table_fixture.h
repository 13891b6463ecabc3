// A temporary data folder mapped as drive C:, with tables opened shared and deleted records hidden,
// as the programs run.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/corelib.h"
#include "core/procs.h"
#include "runtime/dbf/dbf.h"
#include "runtime/runtime.h"
#include "runtime/sys/paths.h"
#include "runtime/value/settings.h"
#include "runtime/vars/memvar.h"
#include "support/tables.h"

namespace kxtest {

class TableTest : public ::testing::Test {
protected:
    void SetUp() override {
        xb::initRuntime();
        xb::registerProcs(kx::kCoreLibProcs);
        dir_ = std::filesystem::temp_directory_path() /
               ("kx_core_" + std::to_string(::getpid()) + "_" + std::to_string(counter()++));
        std::filesystem::create_directories(dir_ / "firm");
        xb::setDriveMapping('C', dir_);
        xb::settings().exclusive = false;
        xb::settings().deleted = true;
        xb::settings().softseek = false;
        xb::clearMemvars();
        kx::declareLibRunState();
        xb::assignMemvar("XDI", xb::Value::str("C:\\FIRM"));
    }
    void TearDown() override {
        xb::dbCloseAll();
        xb::clearMemvars();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    static int& counter() {
        static int n = 0;
        return n;
    }

    // Creates the table of the system C:\FIRM\<name> (fields and indexes from the data dictionary)
    // and opens it shared in a new area under the alias name, its usual indexes attached.
    static void makeTable(const std::string& name) { createSystemTable("C:\\FIRM", name); }
    // The table of the system with other index files than its usual set: the orders a module builds
    // at run time, or attaches in its own order.
    static void makeTableWith(const std::string& name, const IndexList& indexes) {
        createTable("C:\\FIRM", name, tableFields(name), indexes);
    }
    // A table that is none of the system's, for routines that work on any table.
    static void makeOddTable(const std::string& name, const std::vector<xb::FieldDef>& fields,
                             const IndexList& indexes) {
        createTable("C:\\FIRM", name, fields, indexes);
    }
    // Appends a record with the given field values (by name) to the selected table.
    static void addRow(const std::vector<std::pair<std::string, xb::Value>>& values, bool deleted = false) {
        ASSERT_TRUE(xb::dbAppend());
        for (const auto& [f, v] : values) ASSERT_TRUE(xb::fieldPut(f, v)) << f;
        if (deleted) xb::dbDelete();
        xb::dbCommit();
        xb::dbUnlock();
    }

    std::filesystem::path dir_;
};

}  // namespace kxtest
