// The demo firm for tests: the tree the setup tool makes (`dorvu demo`), made once per test
// program and copied for each test, with firm A open as the programs open it on a LAN node
// (run state declared, the firm row and its switches, the code-book lists and goods heads in the
// run state, tables shared, deleted rows hidden).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace kxtest {

// A fresh copy of the demo tree in a folder of its own (the host folder of drive C:); with bills,
// of the tree with the demo's saved bills. Its programs (*.exe) are links to the tree's: a test
// that changes one removes it first.
std::filesystem::path demoTreeCopy(bool bills = false);

class DemoFirm : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens a firm table shared under alias (the table's name when blank) in a new area with the
    // indexes data/indexes.csv lists for it (the first of each order), order 1 controlling.
    void open(const std::string& table, const std::string& alias = {});
    // Opens a work table of the firm folder (the work folder of a single machine) the same way.
    void openWork(const std::string& table, const std::string& alias = {}) { open(table, alias); }
    // Adds an account of code and name to the open master (an agent "H0001", say).
    static void addAccount(const std::string& code, const std::string& name);

    bool withSavedBills = false;  // set before SetUp: the demo tree with its saved bills
    std::filesystem::path root;   // the host folder mapped as drive C:
    std::string firm;             // the firm folder, "C:\KX\A<yy><yy>"
};

}  // namespace kxtest
